#include "anim_rig.h"

namespace anim {

namespace {

const char* const kPages[] = {"b9/9400.s", "b9/a000.s", "b9/a400.s", "b9/a800.s", "b9/ac00.s", "b9/b000.s", "b9/b400.s", "b9/b800.s", "b9/bc00.s", "bb/bc00.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB9,
                             .title = "QVZ ANIMATION TEST   ",
                             .breakStop = false,
                             .moreStops = {0xBB0000 | STUB_STOP}};

}  // namespace anim
