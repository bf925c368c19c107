#include "preq_rig.h"

namespace preq {

namespace {

const char* const kPages[] = {"b8/9800.s", "b8/9c00.s", "b8/c400.s", "b8/c800.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB8,
                             .title = "QVZ PLAYER REQUESTS  ",
                             .breakStop = false,
                             .logBus = true};

}  // namespace preq
