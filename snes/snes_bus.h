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

// The page of adr in the machine's tables (Snes::pages).
static inline uint32_t snes_page(uint32_t adr) { return (adr >> 13) & 0x7FF; }

// The byte a plain read of adr returns, with its access time in *cycles;
// null when adr is not work RAM or plain ROM. As snes_cpuRead decodes it.
[[gnu::always_inline]] static inline const uint8_t* snes_plainRead(const Snes* snes, uint32_t adr, int* cycles) {
  uint32_t page = snes_page(adr);
  *cycles = snes->readTimes[page];
  return *cycles != snes_closedTime ? snes->pages[page] + (adr & 0x1FFF) : nullptr;
}

// The work RAM byte a plain write of adr stores to (8 master cycles), or
// null. As snes_cpuWrite decodes it: no cartridge layout maps RAM there.
[[gnu::always_inline]] static inline uint8_t* snes_plainWrite(Snes* snes, uint32_t adr) {
  uint32_t page = snes_page(adr);
  return snes->writeTimes[page] != snes_closedTime ? snes->pages[page] + (adr & 0x1FFF) : nullptr;
}

// A closed page's time fails the window test, so one test serves both.
static inline uint8_t snes_busRead(Cpu* cpu, uint32_t adr) {
  if (Snes* snes = snes_fastMachine(cpu)) {
    uint32_t page = snes_page(adr);
    int cycles = snes->readTimes[page];
    if (snes_fastRoom(snes, cycles)) {
      snes_fastTime(snes, cycles);
      uint8_t v = snes->pages[page][adr & 0x1FFF];
      snes->openBus = v;
      return v;
    }
  }
  return cpu->read(cpu->mem, adr);
}

static inline void snes_busWrite(Cpu* cpu, uint32_t adr, uint8_t val) {
  if (Snes* snes = snes_fastMachine(cpu)) {
    uint32_t page = snes_page(adr);
    int cycles = snes->writeTimes[page];
    if (snes_fastRoom(snes, cycles)) {
      snes_fastTime(snes, cycles);
      snes->openBus = val;
      snes->pages[page][adr & 0x1FFF] = val;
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

// ---- the interpreter's accesses --------------------------------------------
// The interpreter's run of instructions with the time kept in locals, as a
// span keeps it but in registers: the interpreter inlines every access into
// its loop, and the slow cases take the time by value, so nothing else
// holds the time's address. Inside the window an access adds its time to
// pos alone; the time goes back to the machine before any access through
// the callbacks (which may read or move any of it) and when the run ends,
// and is taken up again after such an access.
struct SnesTime {
  Snes* snes;
  int pos;       // hPos with the run's accesses
  int start;     // hPos when the time was last written back
  int limit;     // the window
  uint8_t last;  // the value of the last access (the open bus)
  bool synced;   // taken up again since the run last looked: the callbacks may have changed anything
};

[[gnu::always_inline]] static inline void snes_timeSync(SnesTime* t) {
  const Snes* snes = t->snes;
  t->pos = t->start = snes->hPos;
  t->limit = snes->fastLimit;
  t->last = snes->openBus;
  t->synced = true;
}

[[gnu::always_inline]] static inline void snes_timeFlushTo(Snes* snes, int pos, int start, uint8_t last) {
  int cycles = pos - start;
  snes->hPos = static_cast<uint16_t>(pos);
  snes->cycles += static_cast<uint64_t>(cycles);
  snes->apuSteps += static_cast<uint32_t>(cycles >> 1);
  snes->openBus = last;
}

[[gnu::always_inline]] static inline void snes_timeFlush(SnesTime* t) {
  snes_timeFlushTo(t->snes, t->pos, t->start, t->last);
  t->start = t->pos;
}

// The callbacks with the time written back first; out of line, each site
// keeps only the call and the sync after it.
[[gnu::noinline]] static inline uint8_t snes_timeReadSlow(Cpu* cpu, uint32_t adr, int pos, int start, uint8_t last) {
  snes_timeFlushTo(snes_fastMachine(cpu), pos, start, last);
  return cpu->read(cpu->mem, adr);
}

[[gnu::noinline]] static inline void snes_timeWriteSlow(Cpu* cpu, uint32_t adr, uint8_t val, int pos, int start,
                                                        uint8_t last) {
  snes_timeFlushTo(snes_fastMachine(cpu), pos, start, last);
  cpu->write(cpu->mem, adr, val);
}

[[gnu::noinline]] static inline void snes_timeIdleSlow(Cpu* cpu, int pos, int start, uint8_t last) {
  snes_timeFlushTo(snes_fastMachine(cpu), pos, start, last);
  cpu->idle(cpu->mem, false);
}

[[gnu::always_inline]] static inline uint8_t snes_timeRead(SnesTime* t, Cpu* cpu, uint32_t adr) {
  uint32_t page = snes_page(adr);
  int cycles = t->snes->readTimes[page];
  if (t->pos + cycles <= t->limit) {
    t->pos += cycles;
    t->last = t->snes->pages[page][adr & 0x1FFF];
    return t->last;
  }
  uint8_t v = snes_timeReadSlow(cpu, adr, t->pos, t->start, t->last);
  snes_timeSync(t);
  return v;
}

[[gnu::always_inline]] static inline void snes_timeWrite(SnesTime* t, Cpu* cpu, uint32_t adr, uint8_t val) {
  uint32_t page = snes_page(adr);
  int cycles = t->snes->writeTimes[page];
  if (t->pos + cycles <= t->limit) {
    t->pos += cycles;
    t->last = val;
    t->snes->pages[page][adr & 0x1FFF] = val;
    return;
  }
  snes_timeWriteSlow(cpu, adr, val, t->pos, t->start, t->last);
  snes_timeSync(t);
}

[[gnu::always_inline]] static inline void snes_timeIdle(SnesTime* t, Cpu* cpu) {
  if (t->pos + 6 <= t->limit) {
    t->pos += 6;
    return;
  }
  snes_timeIdleSlow(cpu, t->pos, t->start, t->last);
  snes_timeSync(t);
}

// ---- spans ---------------------------------------------------------------
// A run of accesses with the time kept in locals: the recompiled pages run
// every access of a page function through one. Inside the window an access
// adds its time to pos alone; the time goes back to the machine
// (snes_spanFlush) before any access through the callbacks and when the
// page function returns, and is taken up again after one (snes_spanSync).
// The interrupt lines cannot change inside the window, so the pages' polls
// see what single accesses would show them.
//
// What can end a run (an interrupt line, WAI or STP, vertical blank or the
// frame moving) changes only in the callbacks and in the bodies that end
// the run anyway, so each sync notes whether any of it is up (quiet): while
// it is not, every poll finds nothing due and the run goes on, whatever the
// I flag says.
struct SnesSpan {
  Cpu* cpu;
  Snes* snes;           // null for another bus: every access through the callbacks
  const uint8_t* code;  // the ROM bytes of base's 32 KiB half, null unless plain ROM
  uint32_t base;        // the page's first address; fetches from its 32 KiB half
  int start;            // hPos when the time was last written back
  int pos;              // hPos with the span's accesses
  int limit;            // the window
  int fetchEnd;         // the last pos at which a fetch fits the window, negative without code
  int fetchTime;        // master cycles of a fetch from the page
  uint8_t last;         // the value of the span's last access (the open bus)
  bool quiet;           // no line up, no interrupt due, no wait or stop, no vertical blank or frame change
  bool vblank0;         // vertical blank and the frame count as the span began
  uint32_t frames0;
};

[[gnu::always_inline]] static inline void snes_spanSync(SnesSpan* span) {
  const Snes* snes = span->snes;
  if (!snes) return;
  span->start = span->pos = snes->hPos;
  span->limit = snes->fastLimit;
  // The open bus as the callbacks left it, should only idle cycles follow.
  span->last = snes->openBus;
  span->fetchTime = (span->base >= 0x800000 && snes->fastMem) ? 6 : 8;
  span->fetchEnd = span->code ? span->limit - span->fetchTime : -1;
  const Cpu* cpu = span->cpu;
  span->quiet = !(cpu->nmiWanted | cpu->irqWanted | cpu->intWanted | cpu->waiting | cpu->stopped) &&
                snes->inVblank == span->vblank0 && snes->frames == span->frames0;
}

[[gnu::always_inline]] static inline void snes_spanBegin(SnesSpan* span, Cpu* cpu, uint32_t base) {
  span->cpu = cpu;
  span->snes = snes_fastMachine(cpu);
  span->code = nullptr;
  span->base = base;
  span->start = span->pos = span->limit = 0;
  span->fetchEnd = -1;
  span->fetchTime = 8;
  span->last = 0;
  span->quiet = false;
  if (!span->snes) return;
  span->vblank0 = span->snes->inVblank;
  span->frames0 = span->snes->frames;
  const Cart* cart = span->snes->cart;
  // Whole 32 KiB halves only, so that a byte's offset in the half is its
  // offset in the image.
  if (cart->romPageMask == 0x7FFF) span->code = cart->romPages[(base >> 15) & 0x1FF];
  snes_spanSync(span);
}

[[gnu::always_inline]] static inline void snes_spanFlush(SnesSpan* span) {
  if (span->pos == span->start) return;
  Snes* snes = span->snes;
  int cycles = span->pos - span->start;
  snes->hPos = static_cast<uint16_t>(span->pos);
  snes->cycles += static_cast<uint64_t>(cycles);
  snes->apuSteps += static_cast<uint32_t>(cycles >> 1);
  snes->openBus = span->last;
  span->start = span->pos;
}

// Accesses through the callbacks, with the span's time written back first
// and taken up again after; out of line, so that every access of a page
// inlines only its fast case.
[[gnu::noinline]] static inline uint8_t snes_spanReadSlow(SnesSpan* span, uint32_t adr) {
  snes_spanFlush(span);
  uint8_t v = snes_busRead(span->cpu, adr);
  snes_spanSync(span);
  return v;
}

[[gnu::noinline]] static inline void snes_spanWriteSlow(SnesSpan* span, uint32_t adr, uint8_t val) {
  snes_spanFlush(span);
  snes_busWrite(span->cpu, adr, val);
  snes_spanSync(span);
}

[[gnu::noinline]] static inline void snes_spanIdleSlow(SnesSpan* span) {
  snes_spanFlush(span);
  snes_busIdle(span->cpu);
  snes_spanSync(span);
}

[[gnu::always_inline]] static inline uint8_t snes_spanRead(SnesSpan* span, uint32_t adr) {
  if (span->pos + snes_plainAccessMax <= span->limit) {
    int cycles;
    if (const uint8_t* p = snes_plainRead(span->snes, adr, &cycles)) {
      span->pos += cycles;
      span->last = *p;
      return span->last;
    }
  }
  return snes_spanReadSlow(span, adr);
}

// An instruction or operand byte of the span's page; base is the span's
// base, given again so that a page function can pass it as a constant.
[[gnu::always_inline]] static inline uint8_t snes_spanFetch(SnesSpan* span, uint32_t base, uint32_t adr) {
  if (((adr ^ base) & 0xFF8000) == 0 && span->pos <= span->fetchEnd) {
    span->pos += span->fetchTime;
    span->last = span->code[adr & 0x7FFF];
    return span->last;
  }
  // Outside the window, or without the code pointer, the access through the
  // callbacks: it serves a plain byte inside the window just as
  // snes_spanRead would, with the same time.
  return snes_spanReadSlow(span, adr);
}

[[gnu::always_inline]] static inline void snes_spanWrite(SnesSpan* span, uint32_t adr, uint8_t val) {
  if (span->pos + snes_plainAccessMax <= span->limit) {
    if (uint8_t* p = snes_plainWrite(span->snes, adr)) {
      span->pos += snes_plainAccessMax;
      span->last = val;
      *p = val;
      return;
    }
  }
  snes_spanWriteSlow(span, adr, val);
}

[[gnu::always_inline]] static inline void snes_spanIdle(SnesSpan* span) {
  if (span->pos + 6 <= span->limit) {
    span->pos += 6;
    return;
  }
  snes_spanIdleSlow(span);
}
