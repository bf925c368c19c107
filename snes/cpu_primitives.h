#pragma once
// Bus, stack and flag primitives of the 65816. Every bus cycle of an
// instruction goes through one of these, in the interpreter and in the
// recompiled pages alike, so both paths make the same access sequence: on
// the machine's bus (snes_bus.h) plain accesses inside its fast window
// inline, every other access through the callbacks.
// Internal linkage on purpose: each including file gets its own inlined copy
// and no definition can clash between the interpreter and generated files.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu.h"
#include "snes_bus.h"

static inline uint8_t cpu_read(Cpu* cpu, uint32_t adr) { return snes_busRead(cpu, adr); }

static inline void cpu_write(Cpu* cpu, uint32_t adr, uint8_t val) { snes_busWrite(cpu, adr, val); }

static inline void cpu_idle(Cpu* cpu) { snes_busIdle(cpu); }

static inline void cpu_idleWait(Cpu* cpu) { cpu->idle(cpu->mem, true); }

// Both interrupt lines in one load: the poll finds nothing wanted at once on
// most instructions.
static_assert(offsetof(Cpu, nmiWanted) == offsetof(Cpu, irqWanted) + 1);
static inline void cpu_checkInt(Cpu* cpu) {
  uint16_t lines;
  std::memcpy(&lines, reinterpret_cast<const unsigned char*>(cpu) + offsetof(Cpu, irqWanted), sizeof(lines));
  cpu->intWanted = lines != 0 && (cpu->nmiWanted || !cpu->i);
}

template <class C>
static inline uint8_t cpu_readOpcode(C cpu) {
  uint8_t val = cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  cpu->pc++;
  return val;
}

template <class C>
static inline uint16_t cpu_readOpcodeWord(C cpu, bool intCheck) {
  uint8_t low = cpu_readOpcode(cpu);
  if (intCheck) cpu_checkInt(cpu);
  return low | (cpu_readOpcode(cpu) << 8);
}

static inline uint8_t cpu_getFlags(Cpu* cpu) {
  return (cpu->n << 7) | (cpu->v << 6) | (cpu->mf << 5) | (cpu->xf << 4) | (cpu->d << 3) | (cpu->i << 2) |
         (cpu->z << 1) | uint8_t(cpu->c);
}

static inline void cpu_setFlags(Cpu* cpu, uint8_t val) {
  cpu->n = val & 0x80;
  cpu->v = val & 0x40;
  cpu->mf = val & 0x20;
  cpu->xf = val & 0x10;
  cpu->d = val & 8;
  cpu->i = val & 4;
  cpu->z = val & 2;
  cpu->c = val & 1;
  if (cpu->e) {
    cpu->mf = true;
    cpu->xf = true;
    cpu->sp = (cpu->sp & 0xFF) | 0x100;
  }
  if (cpu->xf) {
    cpu->x &= 0xFF;
    cpu->y &= 0xFF;
  }
}

static inline void cpu_setZN(Cpu* cpu, uint16_t value, bool byte) {
  if (byte) {
    cpu->z = (value & 0xFF) == 0;
    cpu->n = value & 0x80;
  } else {
    cpu->z = value == 0;
    cpu->n = value & 0x8000;
  }
}

template <class C>
static inline void cpu_pushByte(C cpu, uint8_t val) {
  cpu_write(cpu, cpu->sp, val);
  cpu->sp--;
  if (cpu->e) cpu->sp = (cpu->sp & 0xFF) | 0x100;
}

template <class C>
static inline uint8_t cpu_pullByte(C cpu) {
  cpu->sp++;
  if (cpu->e) cpu->sp = (cpu->sp & 0xFF) | 0x100;
  return cpu_read(cpu, cpu->sp);
}

template <class C>
static inline void cpu_pushWord(C cpu, uint16_t val, bool intCheck) {
  cpu_pushByte(cpu, val >> 8);
  if (intCheck) cpu_checkInt(cpu);
  cpu_pushByte(cpu, val & 0xFF);
}

template <class C>
static inline uint16_t cpu_pullWord(C cpu, bool intCheck) {
  uint8_t low = cpu_pullByte(cpu);
  if (intCheck) cpu_checkInt(cpu);
  return low | (cpu_pullByte(cpu) << 8);
}

template <class C>
[[gnu::always_inline]] static inline uint16_t cpu_readWord(C cpu, uint32_t adrl, uint32_t adrh, bool intCheck) {
  uint8_t low = cpu_read(cpu, adrl);
  if (intCheck) cpu_checkInt(cpu);
  return low | (cpu_read(cpu, adrh) << 8);
}

template <class C>
[[gnu::always_inline]] static inline void cpu_writeWord(C cpu, uint32_t adrl, uint32_t adrh, uint16_t value, bool reversed,
                                 bool intCheck) {
  if (reversed) {
    cpu_write(cpu, adrh, value >> 8);
    if (intCheck) cpu_checkInt(cpu);
    cpu_write(cpu, adrl, value & 0xFF);
  } else {
    cpu_write(cpu, adrl, value & 0xFF);
    if (intCheck) cpu_checkInt(cpu);
    cpu_write(cpu, adrh, value >> 8);
  }
}

// The one internal cycle of a two-cycle implied instruction. With an
// interrupt due the cycle is a read of the next opcode byte, not an idle.
template <class C>
static inline void cpu_adrImp(C cpu) {
  cpu_checkInt(cpu);
  if (cpu->intWanted) {
    cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  } else {
    cpu_idle(cpu);
  }
}
