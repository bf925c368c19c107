#include "flow_rig.h"

namespace flow {

const pagerig::Spec kSpec = {.pages = nullptr,
                             .pageCount = 0,
                             .bank = 0x80,
                             .title = "QVZ FLOW TEST        ",
                             .breakStop = false,
                             .stop = 0x80E000,
                             .stopInCalledBank = true,
                             .moreStops = {0x00E000, 0xB2E000},
                             .reset = STUB_STOP + 0x10,
                             .hirom = true};

Rig::Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {
  poke8(STUB_STOP + 0x10, 0x78);  // SEI: a reset vector the header scoring accepts
}

}  // namespace flow
