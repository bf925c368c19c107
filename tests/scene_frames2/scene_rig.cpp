#include "scene_rig.h"

namespace scene_frames2 {

namespace {

const char* const kPages[] = {"b3/c000.s", "b3/c400.s", "b3/c800.s", "b3/cc00.s", "b3/d000.s", "b3/d400.s", "b3/d800.s", "b3/dc00.s", "b3/e000.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB3,
                             .title = "QVZ SCENE TEST       ",
                             .breakStop = false,
                             .logBus = true};

}  // namespace scene_frames2
