#include "mode_rig.h"

namespace mode {

namespace {

const char* const kPages[] = {"b4/8000.s", "b4/8400.s", "b4/8800.s", "b4/9800.s", "b4/9c00.s",
                              "b4/a000.s", "b4/a400.s", "b4/a800.s", "b4/ac00.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB4,
                             .title = "QVZ MODE TEST        ",
                             .breakStop = false,
                             .dataBank = 0xB4};

}  // namespace mode
