/*
 * Configures the shared page rig's cartridge image.
 */
#include "grid_box_rig.h"

// The tests also call into $BC and $BE.
gridbox::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xBB, .title = "QVZ GRID BOX TEST    ", .stopInCalledBank = true,
                                .moreStops = {0xBCFF00, 0xBEFF00}, .reset = 0}) {}
