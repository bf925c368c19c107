#pragma once
// Every page listing on the shared page rig (tests/support) in its HiROM form
// with 8 KiB of battery RAM, so that $B0:6000 + n is byte n of the cartridge
// RAM. Calls return to an STP at $E000 of the called bank (listed code in
// bank $B8: a call there names a stop of its own). A case runs either in the
// interpreter or through the generated page functions; both must end in the
// same machine state.

#include "page_rig.h"

namespace flow {

constexpr uint16_t STUB_STOP = 0xE000;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Enters target (24-bit) as if called by JSR from its bank (or by JSL when
  // longCall) with 16-bit registers, returning into an STP at stop of that
  // bank; false when it does not return.
  bool call(uint32_t target, bool longCall = false, long maxSteps = 400000, uint16_t stop = STUB_STOP) {
    pushReturn((target & 0xFF0000) | stop, longCall);
    return run(target, maxSteps);
  }
};

// Builds the image twice (image runs before boot), runs the case in the
// interpreter and through the page functions; the case's own expectations
// hold on both, the machines end in the same state, and the page functions
// ran natively.
inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace flow
