#pragma once
// The console's 65816: register file, run state and the three bus callbacks
// through which it drives the machine. Every timing, memory and I/O effect
// goes through read, write and idle, except on the machine's own bus
// (fastBus), whose plain accesses the interpreter makes inline.

#include <cstdint>

#include "statehandler.h"

struct Snes;

typedef uint8_t (*CpuReadHandler)(void* mem, uint32_t adr);
typedef void (*CpuWriteHandler)(void* mem, uint32_t adr, uint8_t val);
typedef void (*CpuIdleHandler)(void* mem, bool waiting);

struct Cpu {
  // bus: mem is passed unchanged as the first argument of every callback
  void* mem;
  CpuReadHandler read;
  CpuWriteHandler write;
  CpuIdleHandler idle;
  // The machine when mem is one whose inline bus (snes_bus.h) may serve
  // plain accesses without the callbacks; null for any other bus.
  void* fastBus;
  // registers
  uint16_t a;
  uint16_t x;
  uint16_t y;
  uint16_t sp;
  uint16_t pc;
  uint16_t dp;
  uint8_t k;
  uint8_t db;
  // flags (P: n v mf xf d i z c from bit 7 down; no break flag)
  bool c;
  bool z;
  bool v;
  bool n;
  bool i;
  bool d;
  bool xf;
  bool mf;
  bool e;
  // run state
  bool waiting;      // WAI: until an interrupt request
  bool stopped;      // STP: until reset
  bool irqWanted;    // IRQ line level
  bool nmiWanted;    // NMI edge, cleared when taken
  bool intWanted;    // set by the poll of the last instruction
  bool resetWanted;  // reset sequence at the next step
};

// Offered every instruction boundary with no reset, stop, wait or interrupt
// due; returns true when it has run at least one instruction natively and
// left the CPU at an instruction boundary.
typedef bool (*CpuExecHook)(Cpu* cpu);
extern CpuExecHook cpu_execHook;

// Returns null only when memory is exhausted. Registers are set by cpu_reset.
Cpu* cpu_init(void* mem, CpuReadHandler read, CpuWriteHandler write, CpuIdleHandler idle);
void cpu_free(Cpu* cpu);
// hard: all registers and flags 0, IRQ line low. Both kinds schedule the
// reset sequence for the next step and clear wait, stop and pending NMI.
void cpu_reset(Cpu* cpu, bool hard);
// One step: the reset sequence, one idle cycle while stopped or waiting, an
// interrupt entry, or one instruction (through the exec hook or interpreted).
void cpu_runOpcode(Cpu* cpu);
// Steps while the machine's vertical blank is vblank and, with sameFrame,
// its frame count stays as it was at the call: the same steps as
// cpu_runOpcode in that loop. snes is the machine whose bus cpu is on.
void cpu_runWhile(Cpu* cpu, const Snes* snes, bool vblank, bool sameFrame);
void cpu_nmi(Cpu* cpu);
void cpu_setIrq(Cpu* cpu, bool state);
void cpu_handleState(Cpu* cpu, StateHandler* sh);

// The interpreter's instruction body for an opcode byte the step has just
// fetched (pc already past it). Exposed for tests and tools.
void cpu_doOpcode(Cpu* cpu, uint8_t opcode);
