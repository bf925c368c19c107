#pragma once
// The scene set-up pages on the shared page rig (tests/support); a test
// writes the immediates, table words and stub routines its case needs before
// boot. A case runs either in the interpreter or through the page functions;
// both must end in the same state.

#include <functional>

#include "page_rig.h"

namespace scene {

// Calls return to an STP at $xx:FF00 of the called routine's bank (no listed
// page holds those bytes).
constexpr uint16_t STOP_OFFSET = 0xFF00;

extern const pagerig::Spec kSpec;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

inline void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  pagerig::bothPaths<Rig>(image, scenario);
}

}  // namespace scene
