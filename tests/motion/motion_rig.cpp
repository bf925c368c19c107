#include "motion_rig.h"

namespace motion {

namespace {

const char* const kPages[] = {"b9/e000.s", "b9/e400.s", "b9/e800.s", "b9/ec00.s", "b9/f000.s", "b9/f400.s", "b9/f800.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB9,
                             .title = "QVZ MOTION TEST      ",
                             .breakStop = false,
                             .logBus = true};

}  // namespace motion
