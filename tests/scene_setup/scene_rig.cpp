/*
 * Gives scene cases one shared page-rig configuration, so a case differs only in its path, picked
 * by recompiled, and in what it writes into the machine.
 */
#include "scene_rig.h"

scene::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0x80, .title = "QVZ SCENE SETUP TEST ", .stopInCalledBank = true,
                                .moreStops = {0xB2FF00, 0xB3FF00, 0xB7FF00, 0xB8FF00, 0xBBFF00},
                                .maxSteps = 2000000, .listings = {"b3/e400.s", "b3/e800.s", "b3/ec00.s",
                                                                  "b3/f000.s", "b3/f800.s", "bb/9800.s",
                                                                  "bb/9c00.s", "bb/a000.s", "bb/a400.s"}}) {}
