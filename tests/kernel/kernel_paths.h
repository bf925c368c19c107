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

}  // namespace kern
