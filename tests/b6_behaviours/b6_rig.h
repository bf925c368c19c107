#pragma once
// A machine with the bank $B5 service pages and the bank $B6 object pages in a synthetic 4 MiB LoROM image (the
// shared page rig of tests/support): a case runs either in the interpreter or
// through the generated page functions; both must end in the same state.

#include "page_rig.h"

namespace b6 {

// Where calls return to: an STP in an untranslated part of bank $B6, so that
// both JSR (same bank) and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xB6FF00;

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace b6
