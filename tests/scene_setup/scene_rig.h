#pragma once
// The scene set-up pages on the shared page rig (tests/support); a test
// writes the immediates, table words and stub routines its case needs before
// boot. A case runs either in the interpreter or through the page functions;
// both must end in the same state.

#include "page_rig.h"

namespace scene {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace scene
