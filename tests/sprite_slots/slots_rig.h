#pragma once
// Every listed page on the shared page rig (tests/support). A test writes the
// immediates and tables its case needs, as the cartridge would hold them,
// then runs the case either in the interpreter or through the page functions;
// both must end in the same machine state.

#include "page_rig.h"

namespace slots {

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace slots
