/*
 * Hands the shared page rig its bank, title and listings.
 */
#include "pev_rig.h"

// Spaces pad the title to 21 characters, the SNES header's title length.
pev::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB8, .title = "QVZ PLAYER EVENTS    ", .logBus = true,
                                .listings = {"b8/8000.s", "b8/8400.s", "b8/8800.s", "b8/8c00.s", "b8/9000.s",
                                             "b8/9400.s", "b8/e000.s", "b8/e400.s", "b8/ec00.s", "b8/f000.s",
                                             "b8/f400.s", "b8/f800.s"}}) {}
