/*
 * Configures the shared page rig for the animation pages and their listings.
 */
#include "anim_rig.h"

// Near calls into bank $BB return within it, hence the extra stop at $BB:FF00.
anim::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB9, .title = "QVZ ANIMATION TEST   ", .moreStops = {0xBB0000 | STUB_STOP},
                                .listings = {"b9/9400.s", "b9/a000.s", "b9/a400.s", "b9/a800.s", "b9/ac00.s",
                                             "b9/b000.s", "b9/b400.s", "b9/b800.s", "b9/bc00.s", "bb/bc00.s"}}) {}
