/*
 * Sets up the shared page rig for bank $B4, passing the interpreter-or-generated choice through.
 */
#include "display_rig.h"

// Spaces pad the title to 21 characters, the SNES header's title length.
display::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB4, .title = "QVZ DISPLAY TEST     ", .logBus = true,
                                .listings = {"b4/b000.s", "b4/b400.s", "b4/b800.s", "b4/bc00.s", "b4/c000.s",
                                             "b4/c400.s", "b4/c800.s", "b4/cc00.s", "b4/e400.s", "b4/fc00.s"}}) {}
