#pragma once
// A machine with the scene pages of bank $B3 ($B3:C000-$B3:E3FF) on the
// shared page rig (tests/support). A case runs either in the interpreter or
// through the generated page functions; both must end in the same machine
// state.

#include <functional>

#include "page_rig.h"

namespace scene_frames2 {

// Where calls return to: an STP in the untranslated top of bank $B3, so
// that both JSR (from the scene pages) and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xB3FF00;

using Access = pagerig::Access;

extern const pagerig::Spec kSpec;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

inline void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  pagerig::bothPaths<Rig>(image, scenario);
}

}  // namespace scene_frames2
