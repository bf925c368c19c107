/*
 * Sets up the shared page rig for bank $80, stopping at STUB_STOP.
 */
#include "screen_rig.h"

screen::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0x80, .title = "QVZ SCREEN TEST      ", .stop = 0x800000u | STUB_STOP,
                                .reset = STUB_STOP}) {}
