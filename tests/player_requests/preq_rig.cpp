/*
 * Sets up the shared page rig with four listings, bus logging on.
 */
#include "preq_rig.h"

preq::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB8, .title = "QVZ PLAYER REQUESTS  ", .logBus = true,
                                .listings = {"b8/9800.s", "b8/9c00.s", "b8/c400.s", "b8/c800.s"}}) {}
