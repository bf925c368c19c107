#pragma once
// A machine with the bank $BB pages in a synthetic 4 MiB LoROM image (the
// shared page rig of tests/support): a case runs either in the interpreter or
// through the generated page functions; both must end in the same state.

#include "cpu.h"
#include "page_rig.h"

namespace bb {

// Where calls return to: an STP in an untranslated part of bank $BB, so that
// both JSR (same bank) and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xBBFF00;

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

inline constexpr pagerig::BothPaths<Rig> bothPaths{};

// The entry protocol of an object handler: Y = the record, current_object_ptr
// = the record, DB = $BB, and the continuation vector pointing at the stop.
inline void enterObject(Rig& r, uint16_t record) {
  r.setRam16(0x70, record);
  r.setContinuation(STUB_STOP);
  r.cpu->y = record;
  r.cpu->x = 0x0002;
  r.cpu->a = 0x0002;
  r.cpu->db = 0xBB;
}

}  // namespace bb
