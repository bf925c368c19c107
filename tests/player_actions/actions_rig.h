#pragma once
// The player action pages of bank $B8 ($CC00-$DFFF) on the shared page rig
// (tests/support). A case runs either in the interpreter or through the
// generated page functions; both must end in the same state.

#include "page_rig.h"

namespace actions {

// Where calls return to: an STP in an unlisted page of bank $B8, so that a
// JSR from the bank returns there.
constexpr uint32_t STUB_STOP = 0xB8FF00;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Enters target in m0 as if called by JSR from bank $B8, returning into
  // STUB_STOP; steps until the CPU stops.
  bool call(uint32_t target, long maxSteps = 100000) { return pagerig::Rig::call(target, false, maxSteps); }
};

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace actions
