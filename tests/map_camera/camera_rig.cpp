#include "camera_rig.h"

namespace mapcam {

const pagerig::Spec kSpec = {.pages = nullptr,
                             .pageCount = 0,
                             .bank = 0xB3,
                             .title = "QVZ CAMERA TEST      ",
                             .breakStop = false,
                             .stopInCalledBank = true,
                             .moreStops = {0xB7FF00},
                             .reset = 0,
                             .maxSteps = 200000};

}  // namespace mapcam
