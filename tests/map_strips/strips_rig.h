#pragma once
// The listed pages of bank $B7 on the shared page rig (tests/support). A test
// writes the immediates, tables and stubs its case needs, as the cartridge
// would hold them. A case runs either in the interpreter or through the
// generated page functions; both must end in the same machine state.

#include <initializer_list>

#include "page_rig.h"

namespace strips {

struct Imm {
  uint32_t at;  // the operand's address
  uint16_t v;
};

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled);
  // Words at the operand addresses given.
  void pokeAll(std::initializer_list<Imm> imms) {
    for (const Imm& i : imms) poke16(i.at, i.v);
  }
};

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace strips
