#pragma once
// A machine with the scene pages of bank $B3 ($B3:A000-$B3:C3FF) on the
// shared page rig (tests/support). A case runs either in the interpreter or
// through the generated page functions; both must end in the same machine
// state.

#include "page_rig.h"

namespace scene_frames {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace scene_frames
