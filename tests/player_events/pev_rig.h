#pragma once
// A machine with the twelve player-object pages of bank $B8 on the shared
// page rig (tests/support). A case runs either in the interpreter or through
// the generated page functions; both must end in the same machine state.

#include "page_rig.h"

namespace pev {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace pev
