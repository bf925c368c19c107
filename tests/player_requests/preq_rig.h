#pragma once
// A machine with the player request, selection and support pages of bank $B8
// ($9800-$9FFF and $C400-$CBFF) on the shared page rig (tests/support). A
// case runs either in the interpreter or through the generated page
// functions; both must end in the same machine state.

#include "page_rig.h"

namespace preq {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace preq
