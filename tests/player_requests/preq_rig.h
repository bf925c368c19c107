#pragma once
// A machine with the player request, selection and support pages of bank $B8
// ($9800-$9FFF and $C400-$CBFF) on the shared page rig (tests/support). A
// case runs either in the interpreter or through the generated page
// functions; both must end in the same machine state.

#include <functional>

#include "page_rig.h"

namespace preq {

// Where calls return to: an STP in the unlisted top of bank $B8, so
// that both JSR (same bank) and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xB8FF00;

using Access = pagerig::Access;

extern const pagerig::Spec kSpec;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

inline void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  pagerig::bothPaths<Rig>(image, scenario);
}

}  // namespace preq
