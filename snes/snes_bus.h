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
// page function returns, and is taken up again after one.
// The interrupt lines cannot change inside the window, so the pages' polls
// see what single accesses would show them.
//
// What can end a run (an interrupt line, WAI or STP, vertical blank or the
// frame moving) changes only in the callbacks and in the bodies that end
// the run anyway, so each access through the callbacks notes whether any of
// it is up (quiet): while it is not, every poll finds nothing due and the
// run goes on, whatever the I flag says.
//
// The span itself (SnesSpan) is a local of the page function whose address
// goes to no call (its accesses are inlined), so that the compiler keeps
// pos and last in registers: no store to memory can touch them. What the
// accesses through the callbacks need, and the window they set, is in a
// SnesSpanRun; the window changes only there, and reading it where it is
// costs the accesses no more than a copy would, and the calls nothing.

// The window.
struct SnesSpanWindow {
  int pos;        // hPos after an access through the callbacks
  int limit;      // the window
  int fetchEnd;   // the last pos at which a fetch fits the window, negative without code
  int fetchTime;  // master cycles of a fetch from the page
  uint8_t last;   // the open bus after an access through the callbacks
  bool quiet;     // no line up, no interrupt due, no wait or stop, no vertical blank or frame change
};

// What stays with the run, for the accesses through the callbacks, and the
// window they hand back.
struct SnesSpanRun {
  Cpu* cpu;
  Snes* snes;           // null for another bus: every access through the callbacks
  const uint8_t* code;  // the ROM bytes of base's 32 KiB half, null unless plain ROM
  uint32_t base;        // the page's first address; fetches from its 32 KiB half
  int start;            // hPos when the time was last written back
  bool vblank0;         // vertical blank and the frame count as the span began
  uint32_t frames0;
  SnesSpanWindow w;     // the window after an access through the callbacks
};

// The run's constants again, for the accesses, with the span's time.
struct SnesSpan {
  SnesSpanRun* run;
  Cpu* cpu;
  Snes* snes;
  const uint8_t* code;
  int pos;       // hPos with the span's accesses
  uint8_t last;  // the value of the span's last access (the open bus)
};

// The window after an access through the callbacks (or at the start), in
// run->w.
[[gnu::always_inline]] static inline void snes_spanTake(SnesSpanRun* run) {
  SnesSpanWindow& w = run->w;
  const Snes* snes = run->snes;
  if (!snes) {
    w = SnesSpanWindow{0, 0, -1, 8, 0, false};
    return;
  }
  run->start = w.pos = snes->hPos;
  w.limit = snes->fastLimit;
  // The open bus as the callbacks left it, should only idle cycles follow.
  w.last = snes->openBus;
  w.fetchTime = (run->base >= 0x800000 && snes->fastMem) ? 6 : 8;
  w.fetchEnd = run->code ? w.limit - w.fetchTime : -1;
  const Cpu* cpu = run->cpu;
  w.quiet = !(cpu->nmiWanted | cpu->irqWanted | cpu->intWanted | cpu->waiting | cpu->stopped) &&
            snes->inVblank == run->vblank0 && snes->frames == run->frames0;
}

// The span's time back to the machine.
[[gnu::always_inline]] static inline void snes_spanPut(SnesSpanRun* run, int pos, uint8_t last) {
  if (pos == run->start) return;
  snes_timeFlushTo(run->snes, pos, run->start, last);
  run->start = pos;
}

[[gnu::always_inline]] static inline SnesSpan snes_spanBegin(SnesSpanRun* run, Cpu* cpu, uint32_t base) {
  run->cpu = cpu;
  run->snes = snes_fastMachine(cpu);
  run->code = nullptr;
  run->base = base;
  run->start = 0;
  run->vblank0 = false;
  run->frames0 = 0;
  if (Snes* snes = run->snes) {
    run->vblank0 = snes->inVblank;
    run->frames0 = snes->frames;
    const Cart* cart = snes->cart;
    // Whole 32 KiB halves only, so that a byte's offset in the half is its
    // offset in the image.
    if (cart->romPageMask == 0x7FFF) run->code = cart->romPages[(base >> 15) & 0x1FF];
  }
  snes_spanTake(run);
  return SnesSpan{run, cpu, run->snes, run->code, run->w.pos, run->w.last};
}

[[gnu::always_inline]] static inline void snes_spanFlush(SnesSpan* span) {
  snes_spanPut(span->run, span->pos, span->last);
}

// After an access through the callbacks.
[[gnu::always_inline]] static inline void snes_spanResume(SnesSpan* span) {
  span->pos = span->run->w.pos;
  span->last = span->run->w.last;
}

// Accesses through the callbacks, with the span's time written back first
// and taken up again after; out of line, so that every access of a page
// inlines only its fast case.
[[gnu::noinline]] static inline uint8_t snes_spanReadSlow(SnesSpanRun* run, int pos, uint8_t last,
                                                         uint32_t adr) {
  snes_spanPut(run, pos, last);
  uint8_t v = snes_busRead(run->cpu, adr);
  snes_spanTake(run);
  return v;
}

[[gnu::noinline]] static inline void snes_spanWriteSlow(SnesSpanRun* run, int pos, uint8_t last, uint32_t adr,
                                                       uint8_t val) {
  snes_spanPut(run, pos, last);
  snes_busWrite(run->cpu, adr, val);
  snes_spanTake(run);
}

[[gnu::noinline]] static inline void snes_spanIdleSlow(SnesSpanRun* run, int pos, uint8_t last) {
  snes_spanPut(run, pos, last);
  snes_busIdle(run->cpu);
  snes_spanTake(run);
}

// The time back to the machine at the end of a run (out of line: once a
// run, from many places).
[[gnu::noinline]] static inline void snes_spanEnd(SnesSpanRun* run, int pos, uint8_t last) {
  snes_spanPut(run, pos, last);
}

// The window test comes first: it is what holds without a machine. The
// page's test is on its time rather than on the pointer, which would cost
// a test of the byte's address as well.
[[gnu::always_inline]] static inline uint8_t snes_spanRead(SnesSpan* span, uint32_t adr) {
  if (__builtin_expect(span->pos + snes_plainAccessMax <= span->run->w.limit, 1)) {
    int cycles;
    const uint8_t* p = snes_plainRead(span->snes, adr, &cycles);
    if (cycles != snes_closedTime) {
      span->pos += cycles;
      span->last = *p;
      return span->last;
    }
  }
  uint8_t v = snes_spanReadSlow(span->run, span->pos, span->last, adr);
  snes_spanResume(span);
  return v;
}

// An instruction or operand byte of the span's page; base is the span's
// base, given again so that a page function can pass it as a constant.
// known is the byte when the page was built with it (the image guard keeps
// such a page's bytes those of the image), so that it needs no read; -1
// reads it.
[[gnu::always_inline]] static inline uint8_t snes_spanFetch(SnesSpan* span, uint32_t base, uint32_t adr,
                                                            int known = -1) {
  if (__builtin_expect(((adr ^ base) & 0xFF8000) == 0 && span->pos <= span->run->w.fetchEnd, 1)) {
    span->pos += span->run->w.fetchTime;
    span->last = known >= 0 ? uint8_t(known) : span->code[adr & 0x7FFF];
    return span->last;
  }
  // Outside the window, or without the code pointer, the access through the
  // callbacks: it serves a plain byte inside the window just as
  // snes_spanRead would, with the same time.
  uint8_t v = snes_spanReadSlow(span->run, span->pos, span->last, adr);
  snes_spanResume(span);
  return v;
}

[[gnu::always_inline]] static inline void snes_spanWrite(SnesSpan* span, uint32_t adr, uint8_t val) {
  if (__builtin_expect(span->pos + snes_plainAccessMax <= span->run->w.limit, 1)) {
    if (uint8_t* p = snes_plainWrite(span->snes, adr)) {
      span->pos += snes_plainAccessMax;
      span->last = val;
      *p = val;
      return;
    }
  }
  snes_spanWriteSlow(span->run, span->pos, span->last, adr, val);
  snes_spanResume(span);
}

[[gnu::always_inline]] static inline void snes_spanIdle(SnesSpan* span) {
  if (__builtin_expect(span->pos + 6 <= span->run->w.limit, 1)) {
    span->pos += 6;
    return;
  }
  snes_spanIdleSlow(span->run, span->pos, span->last);
  snes_spanResume(span);
}
