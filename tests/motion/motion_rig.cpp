/*
 * Gives the shared page rig its fixed settings, leaving a test to choose just the execution path.
 */
#include "motion_rig.h"

motion::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB9, .title = "QVZ MOTION TEST      ", .logBus = true,
                                .listings = {"b9/e000.s", "b9/e400.s", "b9/e800.s", "b9/ec00.s", "b9/f000.s",
                                             "b9/f400.s", "b9/f800.s"}}) {}
