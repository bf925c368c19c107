/*
 * Hands the shared page rig its bank, title and page listings, and adds no state of its own.
 */
#include "actions_rig.h"

// Spaces pad the title to 21 characters, the length of a SNES header title.
actions::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB8, .title = "QVZ ACTIONS TEST     ", .listings = {"b8/cc00.s",
                                                                                             "b8/d000.s",
                                                                                             "b8/d400.s",
                                                                                             "b8/d800.s",
                                                                                             "b8/dc00.s"}}) {}
