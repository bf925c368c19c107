#pragma once
// A machine with the bank $BE object pages and the bank $BF lookup page in a synthetic 4 MiB LoROM image (the
// shared page rig of tests/support): a case runs either in the interpreter or
// through the generated page functions; both must end in the same state.

#include "page_rig.h"

namespace be {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace be
