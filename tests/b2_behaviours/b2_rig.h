#pragma once
// The object-behaviour pages of bank $B2 from $C800 on, on the shared page
// rig (tests/support); a test writes the immediates, tables and service stubs
// its case needs. A case runs either in the interpreter or through the
// generated page functions; both must end in the same machine state.

#include "page_rig.h"

namespace b2beh {

// Where runs end: an STP in the page $B2:F000, which no listing fills.
constexpr uint32_t STUB_STOP = 0xB2F100;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Loads the image: native mode, m0, D = 0, DB = $B2, and the object
  // continuation vector at $04F5 pointing to STUB_STOP.
  bool boot() {
    if (!pagerig::Rig::boot()) return false;
    setContinuation(STUB_STOP);
    return true;
  }
  // Enters target in m0 by JSR from bank $B2 (returning into STUB_STOP), or
  // as the object dispatch does (handler: no return address; the handler
  // leaves through the continuation vector); steps until the CPU stops.
  bool call(uint32_t target, bool handler, long maxSteps = 200000) {
    if (!handler) pushReturn(STUB_STOP, false);
    return run(target, maxSteps);
  }
};

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace b2beh
