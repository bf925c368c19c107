#pragma once
// Every listed page on the shared page rig (tests/support). A test writes the
// immediates and tables its case needs, as the cartridge would hold them,
// then runs the case either in the interpreter or through the page functions;
// both must end in the same machine state.

#include <functional>

#include "page_rig.h"

namespace slots {

// Where calls return to: an STP in an unlisted part of bank $B7, so that
// both JSR and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xB7FF00;

extern const pagerig::Spec kSpec;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

inline void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  pagerig::bothPaths<Rig>(image, scenario);
}

}  // namespace slots
