#pragma once
// The interface between the front end and the generated page functions.
// The tables and the instruction count are generated (gen/table.cpp in the
// build tree); rc_icount is defined by the front end (rc_runtime.cpp) and
// counted by the pages.

#include <cstdint>

struct Cpu;

// One recompiled 1 KiB ROM page: false when it holds no body for the current
// (mode, pc) and nothing was done; true after at least one instruction.
typedef bool (*RcChunkFn)(Cpu* cpu);

// Indexed by the program bank; each present entry is a table of 64 page
// functions indexed by pc >> 10. Null where nothing is recompiled.
extern const RcChunkFn* const rc_banks[256];
// Bodies (mode, address) held by all page functions together.
extern const int32_t rc_insn_count;
// Instructions completed by page functions.
extern uint64_t rc_icount;

// What the image guard needs: for every body, its address and mode and the
// bytes it was built for (opcode and every compiled-in operand byte; mask bit
// i set = byte i is checked). The pages index rc_bodyOff by the same order.
struct RcBodyBytes {
  uint32_t adr;      // 24-bit address of the opcode
  uint8_t mode;      // xf * 2 + mf
  uint8_t length;    // instruction bytes
  uint8_t mask;      // bytes that must match the image
  uint8_t bytes[4];
};
extern const RcBodyBytes rc_bodyBytes[];
extern uint8_t rc_bodyOff[];
