/*
 * Binds the shared page rig to bank $B7.
 */
#include "strips_rig.h"

// Both paths get identical settings; only the flag differs.
strips::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB7, .title = "QVZ STRIPS TEST      ", .pageDir = "b7", .maxSteps = 200000}) {}
