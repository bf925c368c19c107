#pragma once
// The machine's bus as the CPU core and the recompiled pages call it. Most
// accesses touch work RAM or ROM and cross no scheduled event: inside the
// machine's fast window (Snes::fastLimit) such an access is the memory
// operation and its time, inline. Everything else, and every access of a
// CPU whose bus is not this machine's (Cpu::fastBus null), goes through the
// CPU's callbacks, whose exact path also sets the window anew.
//
// Internal linkage, as cpu_primitives.h: each including file inlines its
// own copy.

#include <cstdint>

#include "cart.h"
#include "cpu.h"
#include "snes.h"

// The longest plain access: every plain access takes 6 or 8 master cycles.
constexpr int snes_plainAccessMax = 8;

// The machine behind cpu when its inline bus may serve accesses, else null.
static inline Snes* snes_fastMachine(const Cpu* cpu) { return static_cast<Snes*>(cpu->fastBus); }

// Whether accesses taking cycles master cycles in all may start now and
// stay inside the window.
static inline bool snes_fastRoom(const Snes* snes, int cycles) { return snes->hPos + cycles <= snes->fastLimit; }

// The time of accesses inside the window: the steps of their master cycles.
static inline void snes_fastTime(Snes* snes, int cycles) {
  snes->hPos = static_cast<uint16_t>(snes->hPos + cycles);
  snes->cycles += static_cast<uint64_t>(cycles);
  snes->apuSteps += static_cast<uint32_t>(cycles >> 1);
}

// The byte a plain read of adr returns, with its access time in *cycles;
// null when adr is not work RAM or plain ROM. As snes_cpuRead decodes it.
static inline const uint8_t* snes_plainRead(const Snes* snes, uint32_t adr, int* cycles) {
  uint8_t bank = static_cast<uint8_t>(adr >> 16);
  if ((bank & 0xFE) == 0x7E) {
    *cycles = 8;
    return snes->ram + (adr & 0x1FFFF);
  }
  if (!(bank & 0x40) && (adr & 0xE000) == 0) {
    *cycles = 8;
    return snes->ram + (adr & 0x1FFF);
  }
  const uint8_t* rom = cart_romByte(snes->cart, adr);
  *cycles = (snes->fastMem && bank >= 0x80) ? 6 : 8;
  return rom;
}

// The work RAM byte a plain write of adr stores to (8 master cycles), or
// null. As snes_cpuWrite decodes it: no cartridge layout maps RAM there.
static inline uint8_t* snes_plainWrite(Snes* snes, uint32_t adr) {
  uint8_t bank = static_cast<uint8_t>(adr >> 16);
  if ((bank & 0xFE) == 0x7E) return snes->ram + (adr & 0x1FFFF);
  if (!(bank & 0x40) && (adr & 0xE000) == 0) return snes->ram + (adr & 0x1FFF);
  return nullptr;
}

static inline uint8_t snes_busRead(Cpu* cpu, uint32_t adr) {
  if (Snes* snes = snes_fastMachine(cpu)) {
    int cycles;
    const uint8_t* p = snes_plainRead(snes, adr, &cycles);
    if (p && snes_fastRoom(snes, cycles)) {
      snes_fastTime(snes, cycles);
      uint8_t v = *p;
      snes->openBus = v;
      return v;
    }
  }
  return cpu->read(cpu->mem, adr);
}

static inline void snes_busWrite(Cpu* cpu, uint32_t adr, uint8_t val) {
  if (Snes* snes = snes_fastMachine(cpu)) {
    uint8_t* p = snes_plainWrite(snes, adr);
    if (p && snes_fastRoom(snes, 8)) {
      snes_fastTime(snes, 8);
      snes->openBus = val;
      *p = val;
      return;
    }
  }
  cpu->write(cpu->mem, adr, val);
}

// An idle cycle of a running CPU (not one in WAI or STP) is 6 master cycles.
static inline void snes_busIdle(Cpu* cpu) {
  if (Snes* snes = snes_fastMachine(cpu)) {
    if (snes_fastRoom(snes, 6)) {
      snes_fastTime(snes, 6);
      return;
    }
  }
  cpu->idle(cpu->mem, false);
}
