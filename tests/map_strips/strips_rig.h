#pragma once
// The listed pages of bank $B7 on the shared page rig (tests/support). A test
// writes the immediates, tables and stubs its case needs, as the cartridge
// would hold them. A case runs either in the interpreter or through the
// generated page functions; both must end in the same machine state.

#include "page_rig.h"

namespace strips {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace strips
