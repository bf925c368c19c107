#pragma once
// The listed pages of bank $B7 on the shared page rig (tests/support). A test
// writes the immediates, tables and stubs its case needs, as the cartridge
// would hold them. A case runs either in the interpreter or through the
// generated page functions; both must end in the same machine state.

#include <functional>
#include <initializer_list>

#include "page_rig.h"

namespace strips {

// Where calls return to: an STP in the unlisted top of bank $B7, so that
// both JSR and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xB7FF00;

struct Imm {
  uint32_t at;  // the operand's address
  uint16_t v;
};

extern const pagerig::Spec kSpec;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
  // Words at the operand addresses given.
  void pokeAll(std::initializer_list<Imm> imms) {
    for (const Imm& i : imms) poke16(i.at, i.v);
  }
};

inline void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  pagerig::bothPaths<Rig>(image, scenario);
}

}  // namespace strips
