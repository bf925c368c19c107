#include "scene_rig.h"

namespace scene_frames {

namespace {

const char* const kPages[] = {"b3/a000.s", "b3/a400.s", "b3/a800.s", "b3/ac00.s", "b3/b000.s", "b3/b400.s", "b3/b800.s", "b3/bc00.s", "b3/c000.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB3,
                             .title = "QVZ SCENE TEST       ",
                             .breakStop = false,
                             .logBus = true};

}  // namespace scene_frames
