/*
 * Binds the shared page rig to bank $B2, leaving only the choice of execution path to the caller.
 */
#include "b2_rig.h"

// The list goes from ec00 to f400 on purpose: a listing for $F000 would claim the page that holds
// STUB_STOP.
b2beh::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB2, .title = "QVZ B2 BEHAVIOURS    ", .stop = STUB_STOP, .dataBank = 0xB2,
                                .maxSteps = 200000, .listings = {"b2/c800.s", "b2/cc00.s", "b2/d000.s", "b2/d400.s",
                                                                 "b2/d800.s", "b2/dc00.s", "b2/e000.s", "b2/e400.s",
                                                                 "b2/e800.s", "b2/ec00.s", "b2/f400.s", "b2/f800.s",
                                                                 "b2/fc00.s"}}) {}
