#pragma once
// The mode program pages of bank $B4 on the shared page rig (tests/support):
// a case runs either in the interpreter or through the generated page
// functions; both must end in the same machine state.

#include "page_rig.h"

namespace mode {

// Calls return to an STP at $B4:FF00 (no listing covers it).
constexpr uint32_t STUB_STOP = 0xB4FF00;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Enters target with 16-bit registers as if called by JSR from bank $B4
  // (sub) or entered by a jump (frame routine: nothing pushed), returning into
  // STUB_STOP; steps until the CPU stops.
  bool call(uint32_t target, bool sub, long maxSteps = 400000) {
    if (sub) pushReturn(STUB_STOP, false);
    return run(target, maxSteps);
  }
};

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace mode
