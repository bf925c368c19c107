#pragma once
// A machine with the bank $BE object pages and the bank $BF lookup page in a synthetic 4 MiB LoROM image (the
// shared page rig of tests/support): a case runs either in the interpreter or
// through the generated page functions; both must end in the same state.

#include <functional>

#include "page_rig.h"

namespace be {

// Where calls return to: an STP in an untranslated part of bank $BE, so that
// both JSR (same bank) and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xBEFF00;

extern const pagerig::Spec kSpec;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

inline void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  pagerig::bothPaths<Rig>(image, scenario);
}

}  // namespace be
