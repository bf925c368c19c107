/*
 * Configures the shared page rig with code and data bank $B7.
 */
#include "slots_rig.h"

slots::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB7, .title = "QVZ SLOTS TEST       ", .dataBank = 0xB7, .reset = 0,
                                .maxSteps = 200000}) {}
