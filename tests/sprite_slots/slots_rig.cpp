#include "slots_rig.h"

namespace slots {

const pagerig::Spec kSpec = {.pages = nullptr,
                             .pageCount = 0,
                             .bank = 0xB7,
                             .title = "QVZ SLOTS TEST       ",
                             .breakStop = false,
                             .dataBank = 0xB7,
                             .reset = 0,
                             .maxSteps = 200000};

}  // namespace slots
