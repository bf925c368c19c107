#include "screen_rig.h"

namespace screen {

const pagerig::Spec kSpec = {.pages = nullptr,
                             .pageCount = 0,
                             .bank = 0x80,
                             .title = "QVZ SCREEN TEST      ",
                             .breakStop = false,
                             .stop = 0x800000u | STUB_STOP,
                             .reset = STUB_STOP};

}  // namespace screen
