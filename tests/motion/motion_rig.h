#pragma once
// A machine with the seven motion-library pages of bank $B9 on the shared
// page rig (tests/support). A case runs either in the interpreter or through
// the generated page functions; both must end in the same machine state.

#include "page_rig.h"

namespace motion {

// Where calls return to: an STP in the untranslated top of bank $B9, so
// that both JSR (same bank) and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xB9FF00;

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace motion
