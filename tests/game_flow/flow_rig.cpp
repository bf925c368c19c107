#include "flow_rig.h"

flow::Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0x80, .title = "QVZ FLOW TEST        ", .stop = 0x80E000,
                                .stopInCalledBank = true, .moreStops = {0x00E000, 0xB2E000},
                                .reset = STUB_STOP + 0x10, .hirom = true}) {
  poke8(STUB_STOP + 0x10, 0x78);  // SEI: a reset vector the header scoring accepts
}
