#pragma once
// The sprite drawing pages of bank $B7 and the contact page of bank $BE on
// the shared page rig (tests/support). A case writes the immediates, tables
// and frame definitions it needs, as the cartridge would hold them. A case
// runs either in the interpreter or through the generated page functions;
// both must end in the same machine state.

#include <vector>

#include "page_rig.h"

namespace sprite {

// Calls return to an STP at $xx:FF00 of the called routine's bank (no
// listing covers it), so that JSR and JSL returns both stop the run.
constexpr uint16_t STUB_STOP = 0xFF00;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Enters target with 16-bit registers as if called by JSL (longCall) or by
  // JSR from the target's bank, returning into the STP of that bank; pushes
  // the extra words given first (the caller's pushes before a jump). Steps
  // until the CPU stops.
  bool call(uint32_t target, bool longCall, const std::vector<uint16_t>& pushed = {}, long maxSteps = 200000) {
    pushReturn(returnFor(target), longCall);
    for (uint16_t w : pushed) push16(w);
    return run(target, maxSteps);
  }
};

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace sprite
