/*
 * Configures the shared page rig for bank $B3 with bus logging on.
 */
#include "scene_rig.h"

// Listing names step by $400, so b3/e000.s ends the range at $E3FF.
scene_frames2::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB3, .title = "QVZ SCENE TEST       ", .logBus = true,
                                .listings = {"b3/c000.s", "b3/c400.s", "b3/c800.s", "b3/cc00.s", "b3/d000.s",
                                             "b3/d400.s", "b3/d800.s", "b3/dc00.s", "b3/e000.s"}}) {}
