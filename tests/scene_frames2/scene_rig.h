#pragma once
// A machine with the scene pages of bank $B3 ($B3:C000-$B3:E3FF) on the
// shared page rig (tests/support). A case runs either in the interpreter or
// through the generated page functions; both must end in the same machine
// state.

#include "page_rig.h"

namespace scene_frames2 {

using Access = pagerig::Access;

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace scene_frames2
