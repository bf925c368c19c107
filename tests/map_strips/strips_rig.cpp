#include "strips_rig.h"

namespace strips {

const pagerig::Spec kSpec = {.pages = nullptr,
                             .pageCount = 0,
                             .bank = 0xB7,
                             .title = "QVZ STRIPS TEST      ",
                             .breakStop = false,
                             .pageDir = "b7",
                             .maxSteps = 200000};

}  // namespace strips
