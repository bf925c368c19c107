#include "actions_rig.h"

namespace actions {

namespace {

const char* const kPages[] = {"b8/cc00.s", "b8/d000.s", "b8/d400.s", "b8/d800.s", "b8/dc00.s"};

}  // namespace

const pagerig::Spec kSpec = {.pages = kPages,
                             .pageCount = sizeof kPages / sizeof kPages[0],
                             .bank = 0xB8,
                             .title = "QVZ ACTIONS TEST     ",
                             .breakStop = false};

}  // namespace actions
