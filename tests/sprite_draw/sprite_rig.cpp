/*
 * Sets up the shared page rig for seven named listings from two banks.
 */
#include "sprite_rig.h"

// The base puts an STP at $B7:FF00; moreStops adds $BE:FF00 for routines called there.
sprite::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB7, .title = "QVZ SPRITE TEST      ", .stopInCalledBank = true,
                                .moreStops = {0xBE0000 | STUB_STOP}, .listings = {"b7/8000.s", "b7/8400.s",
                                                                                  "b7/8800.s", "b7/8c00.s",
                                                                                  "b7/9000.s", "b7/9400.s",
                                                                                  "be/c400.s"}}) {}
