#pragma once
// A machine with the entry-list mode pages of bank $B4 on the shared page rig
// (tests/support). A case runs either in the interpreter or through the
// generated page functions; both must end in the same machine state.

#include "page_rig.h"

namespace display {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace display
