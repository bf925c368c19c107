#include "grid_box_rig.h"

namespace gridbox {

const pagerig::Spec kSpec = {.pages = nullptr,
                             .pageCount = 0,
                             .bank = 0xBB,
                             .title = "QVZ GRID BOX TEST    ",
                             .breakStop = false,
                             .stopInCalledBank = true,
                             .moreStops = {0xBCFF00, 0xBEFF00},
                             .reset = 0};

}  // namespace gridbox
