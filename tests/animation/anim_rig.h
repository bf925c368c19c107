#pragma once
// The animation-script pages of bank $B9 and the palette variant page of bank
// $BB on the shared page rig (tests/support). A test writes the immediates,
// tables and script streams its case needs, as the cartridge would hold them.
// A case runs either in the interpreter or through the generated page
// functions; both must end in the same machine state.

#include <vector>

#include "page_rig.h"

namespace anim {

// Calls return to an STP at $FF00 of the called bank (banks $B9 and $BB):
// a near call returns within its bank, a long call to $B9:FF00.
constexpr uint16_t STUB_STOP = 0xFF00;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Enters target as if called by JSL (longCall) or by JSR from the target's
  // bank, with the bytes of `above` pushed after the return address (first
  // byte first) and the accumulator 8 bits wide when a8; steps until the CPU
  // stops at the return stub. nativeInsns adds up over the calls of a case.
  bool call(uint32_t target, bool longCall, const std::vector<uint8_t>& above = {}, bool a8 = false,
            long maxSteps = 100000) {
    pushReturn(stubStop, longCall);
    for (uint8_t b : above) push8(b);
    uint64_t before = nativeInsns;
    bool stopped = run(target, maxSteps, a8);
    nativeInsns += before;
    return stopped;
  }
};

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace anim
