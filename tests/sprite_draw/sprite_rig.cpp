#include "sprite_rig.h"

namespace sprite {

namespace {

const char* const kPages[] = {"b7/8000.s", "b7/8400.s", "b7/8800.s", "b7/8c00.s", "b7/9000.s", "b7/9400.s", "be/c400.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB7,
                             .title = "QVZ SPRITE TEST      ",
                             .breakStop = false,
                             .stopInCalledBank = true,
                             .moreStops = {0xBE0000 | STUB_STOP}};

}  // namespace sprite
