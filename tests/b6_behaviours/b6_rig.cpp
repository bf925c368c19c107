/*
 * Hands the shared page rig its description of the bank $B6 machine, with the $B5 listings beside
 * the $B6 ones.
 */
#include "b6_rig.h"

// The title is padded with spaces to 21 characters, the length of a LoROM header title.
b6::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB6, .title = "QVZ B6 OBJECT TEST   ",
                                .listings = {"b5/8000.s", "b5/f000.s", "b6/8000.s", "b6/8400.s", "b6/9000.s",
                                             "b6/9400.s", "b6/9c00.s", "b6/a800.s", "b6/ac00.s", "b6/b400.s",
                                             "b6/b800.s", "b6/bc00.s", "b6/c400.s", "b6/c800.s", "b6/d000.s",
                                             "b6/d800.s", "b6/dc00.s", "b6/e000.s", "b6/e800.s", "b6/ec00.s",
                                             "b6/f000.s", "b6/a000.s", "b6/a400.s"}}) {}
