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
  Rig interp(false), pages(true);
  if (image) {
    image(interp);
    image(pages);
  }
  ASSERT_TRUE(interp.boot()) << interp.error;
  ASSERT_TRUE(pages.boot()) << pages.error;
  {
    SCOPED_TRACE("interpreter");
    scenario(interp);
  }
  {
    SCOPED_TRACE("page functions");
    scenario(pages);
  }
  EXPECT_TRUE(interp.state() == pages.state()) << "interpreter and page functions end in different states";
}

// The immediate of the instruction at insn (24-bit), for the test image.
inline void setImm16(Rig& r, uint32_t insn, uint16_t v) { r.poke16(insn + 1, v); }
inline void setImm8(Rig& r, uint32_t insn, uint8_t v) { r.poke8(insn + 1, v); }

}  // namespace kern
