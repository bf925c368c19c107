/*
 * Sets up the shared page rig for bank $B4, also as data bank, with its page listings.
 */
#include "mode_rig.h"

mode::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB4, .title = "QVZ MODE TEST        ", .dataBank = 0xB4,
                                .listings = {"b4/8000.s", "b4/8400.s", "b4/8800.s", "b4/9800.s", "b4/9c00.s",
                                             "b4/a000.s", "b4/a400.s", "b4/a800.s", "b4/ac00.s"}}) {}
