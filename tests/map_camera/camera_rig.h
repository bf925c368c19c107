#pragma once
// Every listing on the shared page rig (tests/support); a test writes the
// immediates, table words and stubs its case needs before boot. A case runs
// either in the interpreter or through the generated page functions; both
// must end in the same machine state.

#include <functional>

#include "page_rig.h"

namespace mapcam {

// Calls return to an STP at $FF00 of the called routine's own bank (banks
// $B3 and $B7; no listing covers it), so that both JSR and JSL returns stop
// the run.
constexpr uint16_t STUB_STOP = 0xFF00;

extern const pagerig::Spec kSpec;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

inline void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  pagerig::bothPaths<Rig>(image, scenario);
}

}  // namespace mapcam
