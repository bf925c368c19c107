/*
 * Builds the shared page rig from fixed settings; only the recompiled flag varies.
 */
#include "camera_rig.h"

mapcam::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB3, .title = "QVZ CAMERA TEST      ", .stopInCalledBank = true,
                                .moreStops = {0xB7FF00}, .reset = 0, .maxSteps = 200000}) {}
