/*
 * Builds the page rig for bank $BE from its object page listings plus the bank $BF lookup page,
 * and switches on breakStop; one of the cases runs into a BRK.
 */
#include "be_rig.h"

be::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xBE, .title = "QVZ BE OBJECT TEST   ", .breakStop = true,
                                .listings = {"be/9800.s", "be/a400.s", "be/ac00.s", "be/b000.s", "be/b400.s",
                                             "be/bc00.s", "be/c000.s", "be/c400.s", "be/c800.s", "be/cc00.s",
                                             "be/d000.s", "be/d400.s", "be/d800.s", "be/dc00.s", "be/e000.s",
                                             "be/e400.s", "be/e800.s", "bf/f000.s"}}) {}
