#include "display_rig.h"

namespace display {

namespace {

const char* const kPages[] = {"b4/b000.s", "b4/b400.s", "b4/b800.s", "b4/bc00.s", "b4/c000.s", "b4/c400.s", "b4/c800.s", "b4/cc00.s", "b4/e400.s", "b4/fc00.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB4,
                             .title = "QVZ DISPLAY TEST     ",
                             .breakStop = false,
                             .logBus = true};

}  // namespace display
