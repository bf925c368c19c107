#pragma once
// The player-state pages of bank $B8 ($A000-$BFFF) and the behaviour pages of
// bank $B2 ($A000-$C7FF) on the shared page rig (tests/support); a test
// writes the immediates, tables and stubs its case needs before boot. A case
// runs either in the interpreter or through the generated page functions;
// both must end in the same machine state.

#include "page_rig.h"

namespace ps {

// The STP that calls return to, in banks $B2 and $B8.
constexpr uint16_t STOP = 0xFF00;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Enters target in mode 0 as if called by JSR (from the target's bank) or
  // by JSL; the return lands on an STP at $FF00 of the target's bank (or of
  // bank $B8 for a long call). Steps until the CPU stops there.
  bool call(uint32_t target, bool longCall, long maxSteps = 200000);
};

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace ps
