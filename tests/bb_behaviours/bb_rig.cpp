/*
 * Builds the page rig for bank $BB: the bank number, a title padded with spaces to the 21
 * characters of a cartridge header, and the listings whose pages the cases run.
 */
#include "bb_rig.h"

bb::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xBB, .title = "QVZ BB OBJECT TEST   ",
                                .listings = {"bb/8000.s", "bb/8400.s", "bb/8800.s", "bb/8c00.s", "bb/9000.s",
                                             "bb/9800.s", "bb/9c00.s", "bb/a000.s", "bb/a400.s", "bb/a800.s",
                                             "bb/ac00.s", "bb/b000.s", "bb/b400.s", "bb/b800.s", "bb/bc00.s",
                                             "bb/c800.s", "bb/cc00.s", "bb/d000.s", "bb/d400.s", "bb/d800.s",
                                             "bb/dc00.s"}}) {}
