/*
 * Sets up the shared page rig for bank $B3 with bus logging on.
 */
#include "scene_rig.h"

// Spaces pad the title to the 21 bytes of a SNES header title.
scene_frames::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB3, .title = "QVZ SCENE TEST       ", .logBus = true,
                                .listings = {"b3/a000.s", "b3/a400.s", "b3/a800.s", "b3/ac00.s", "b3/b000.s",
                                             "b3/b400.s", "b3/b800.s", "b3/bc00.s", "b3/c000.s"}}) {}
