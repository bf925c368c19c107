#pragma once
// A whole machine (CPU, PPU, APU with the SPC700 and its boot ROM) on the
// shared page rig (tests/support), with every page listing. The sound and
// unpacker pages of banks $B2 and $BB are called directly; a case writes the
// ROM data it needs (tables, packed data, a sound receiver) over the seeded
// bytes before boot, and runs either in the interpreter or through the page
// functions.

#include "page_rig.h"

namespace so {

// STP bytes in ROM that no listing compiles: calls return there.
constexpr uint32_t STOP_B2 = 0xB28060;
constexpr uint32_t STOP_BB = 0xBB8500;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  uint8_t apuIn(int port) const;  // what the CPU last wrote to $2140 + port
  // Enters target in m0 as if by JSL (longCall) or JSR from the target's bank;
  // registers A, X, Y as given; steps until the STP in that bank stops the CPU.
  // nativeInsns adds up over the calls of a case.
  bool call(uint32_t target, bool longCall, uint16_t a, uint16_t x, uint16_t y, long maxSteps = 4000000);
};

// Runs the case on two machines built from the same image: in the interpreter
// and through the page functions; both must end in the same state, and the
// page functions must have run natively. check() runs on both afterwards.
inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace so
