#pragma once
// Runs one scenario in the interpreter and through the page functions: the
// scenario's own expectations hold on each, and both machines end in the
// same state (the page functions must reproduce the interpreter exactly).

#include <gtest/gtest.h>

#include <functional>

#include "kernel_rig.h"

namespace kern {

inline void bothPaths(const std::function<void(Rig&)>& scenario,
                      const std::function<void(Rig&)>& image = nullptr) {
  pagerig::bothPaths<Rig>(image, scenario, nullptr, false);
}

// The immediate of the instruction at insn (24-bit), for the test image.
inline void setImm16(Rig& r, uint32_t insn, uint16_t v) { r.poke16(insn + 1, v); }
inline void setImm8(Rig& r, uint32_t insn, uint8_t v) { r.poke8(insn + 1, v); }

}  // namespace kern
