#pragma once
// The kernel pages on the shared page rig (tests/support): the test
// assembler's bytes of the kernel listings (seeded immediates, literal test
// values where the listing gives them), the NMI, IRQ and BRK vectors, and a
// few test stubs at $80:E000. Every scenario runs either in the interpreter or
// through the generated page functions (hookRecomp).

#include <cstdint>

#include "page_rig.h"

namespace kern {

// Test stubs in bank $80 (also visible in bank $00).
constexpr uint16_t STUB_STOP = 0xE000;        // STP: where calls return to
constexpr uint16_t STUB_FRAME_COUNT = 0xE010; // frame routine: counts in $0100, ends the frame
constexpr uint16_t STUB_FRAME_SPIN = 0xE020;  // frame routine: counts in $0102 for ever
constexpr uint16_t STUB_HOOK_COUNT = 0xE030;  // NMI hook: counts in $0104, RTL
constexpr uint16_t STUB_WAIT = 0xE040;        // WAI / BRA loop for any mode
constexpr uint16_t STUB_BRK = 0xE050;         // break handler: STP

// Processor modes of the page contract.
constexpr int M16 = 0, M8A = 1, M8X = 2, M8 = 3;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);

  void setMode(int mode);
  int mode() const;
  // Enters target (24-bit) as if called by JSL (longCall) or JSR from bank
  // target >> 16, with a return into STUB_STOP; steps until the CPU stops.
  // False when it did not return within maxSteps steps.
  bool call(uint32_t target, int mode, bool longCall = true, long maxSteps = 200000);
  // Steps from the current state until pred holds; false after maxSteps.
  template <typename Pred>
  bool stepUntil(Pred pred, long maxSteps = 2000000);
  // One snes_runFrame with this rig's hook.
  void runFrame() { runFrames(1); }
};

template <typename Pred>
bool Rig::stepUntil(Pred pred, long maxSteps) {
  for (long i = 0; i < maxSteps; i++) {
    if (pred()) return true;
    step();
  }
  return pred();
}

}  // namespace kern
