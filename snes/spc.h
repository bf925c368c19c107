#pragma once
// Spc: the SPC700 sound CPU. One spc_runOpcode runs one whole instruction;
// every callback invocation is one APU cycle, so an instruction's timing is
// exactly its sequence of reads, writes and idle cycles.

#include <cstdint>

struct StateHandler;

typedef uint8_t (*SpcReadHandler)(void* mem, uint16_t adr);
typedef void (*SpcWriteHandler)(void* mem, uint16_t adr, uint8_t val);
typedef void (*SpcIdleHandler)(void* mem, bool waiting);

struct Spc {
  // bus
  void* mem;
  SpcReadHandler read;
  SpcWriteHandler write;
  SpcIdleHandler idle;
  // registers
  uint8_t a;
  uint8_t x;
  uint8_t y;
  uint8_t sp;
  uint16_t pc;
  // flags
  bool c;
  bool z;
  bool v;
  bool n;
  bool i;
  bool h;
  bool p;
  bool b;
  // run state
  bool stopped;
  bool resetWanted;
};

// lifecycle
Spc* spc_init(void* mem, SpcReadHandler read, SpcWriteHandler write, SpcIdleHandler idle);
void spc_free(Spc* spc);
void spc_reset(Spc* spc, bool hard);

// execution
void spc_runOpcode(Spc* spc);

// status byte: bit 7 n, 6 v, 5 p, 4 b, 3 h, 2 i, 1 z, 0 c
uint8_t spc_getFlags(const Spc* spc);
void spc_setFlags(Spc* spc, uint8_t val);

// serialization (16 bytes)
void spc_handleState(Spc* spc, StateHandler* sh);
