#pragma once
// Every listing on the shared page rig (tests/support); a test writes the
// immediates, table words and stubs its case needs before boot. A case runs
// either in the interpreter or through the generated page functions; both
// must end in the same machine state.

#include "page_rig.h"

namespace mapcam {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace mapcam
