#pragma once
// Every page listing on the shared page rig (tests/support), with an STP at
// $80:E000 that calls return to. A case writes the immediates and table words
// it needs, then runs one routine of the save-file screen either in the
// interpreter or through the generated page functions.

#include "page_rig.h"

namespace screen {

constexpr uint16_t STUB_STOP = 0xE000;  // STP in untranslated ROM of bank $80

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Enters target in bank $80 as if called by JSR (or JSL when longCall) with
  // 16-bit registers, returning into STUB_STOP; false when it does not return.
  bool call(uint16_t target, bool longCall = false, long maxSteps = 200000) {
    return pagerig::Rig::call(0x800000u | target, longCall, maxSteps);
  }
};

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace screen
