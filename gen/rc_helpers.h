#pragma once
// The helper family of the recompiled pages, included by every generated bank
// file. Each helper makes exactly the bus reads, writes and idle cycles of its
// interpreter twin, with the interrupt poll (cpu_checkInt) in the same place:
// just before the instruction's last bus cycle. The one difference from the
// interpreter is that operand values are compiled into the page: addressing
// helpers take the operand value as an argument and read the operand bytes
// only for their timing. Immediates are the exception: their value comes from
// the ROM at run time, through the memory operation's own reads.
//
// Everything here has internal linkage; the copies in the bank files are
// identical and inlined. The pages compile at -O1, where a helper called from
// many bodies would stay a call: the ones that make most of a body's
// accesses (operand fetches, the common addressing modes, operand reads and
// stores, the loads, stores, logic and compares, branches) are always
// inlined, so that each access is decided with the page's constants (the
// base of RcBus) in place and the span's time stays in registers; the rest
// (the decimal-capable arithmetic, read-modify-write, the stack, long
// pointers) stays as the compiler chooses, which keeps the compile time.

#include <cstdint>

#include "cpu_primitives.h"
#include "rc_rt.h"
#include "snes.h"

// ---- per-body switch of the image guard (table.cpp) ------------------------
// rc_bodyOff[i] is set for a body whose bytes differ from the loaded image;
// such a body behaves as if it had no entry.
extern uint8_t rc_bodyOff[];
// Called before every body when the pages were generated with --trace.
extern void (*rc_traceHook)(Cpu* cpu, uint32_t adr, int mode);

// ---- the bus of a page function ------------------------------------------
// A page function runs every access through one span of the machine's bus
// (snes_bus.h): RcBus stands for the Cpu in the bodies and the helpers, and
// its accesses keep their time in the span until rc_leave or an access
// through the callbacks writes it back. With a plain Cpu* the helpers make
// single accesses (the tests call them so). Base is the page's first
// address, a constant of the page function, so that a fetch's test of its
// 32 KiB half folds away.
//
// The span's time stays in registers only while no call out of line takes
// its address: the accesses themselves pass the values (snes_span*Slow,
// rc_leave), and each body runs on a copy of the page's span (emit.cpp), so
// that a helper the compiler leaves out of line takes the copy's address.
template <uint32_t Base>
struct RcBus {
  SnesSpan* span;
  [[gnu::always_inline]] Cpu* operator->() const { return span->cpu; }
  [[gnu::always_inline]] operator Cpu*() const { return span->cpu; }
};

template <uint32_t B>
[[gnu::always_inline]] static inline uint8_t cpu_read(RcBus<B> bus, uint32_t adr) {
  return snes_spanRead(bus.span, adr);
}
template <uint32_t B>
[[gnu::always_inline]] static inline void cpu_write(RcBus<B> bus, uint32_t adr, uint8_t val) {
  snes_spanWrite(bus.span, adr, val);
}
template <uint32_t B>
[[gnu::always_inline]] static inline void cpu_idle(RcBus<B> bus) {
  snes_spanIdle(bus.span);
}

// The poll: with nothing up since the last access through the callbacks
// (SnesSpanWindow::quiet) it finds nothing due, and intWanted is already
// false. Otherwise out of line, as the rare case.
[[gnu::noinline]] static inline void rc_poll(Cpu* cpu) { cpu_checkInt(cpu); }
template <uint32_t B>
[[gnu::always_inline]] static inline void cpu_checkInt(RcBus<B> bus) {
  if (!bus.span->run->w.quiet) rc_poll(bus.span->cpu);
}

// An instruction or operand byte (a read of the body's own bytes): byte is
// its value when the image guard covers it (every byte but those of most
// immediates), which the span then need not read.
template <uint32_t B>
[[gnu::always_inline]] static inline uint8_t rc_fetch(RcBus<B> bus, uint32_t adr) {
  return snes_spanFetch(bus.span, B, adr);
}
template <uint32_t B>
[[gnu::always_inline]] static inline void rc_fetch(RcBus<B> bus, uint32_t adr, uint8_t byte) {
  snes_spanFetch(bus.span, B, adr, byte);
}

// The one internal cycle of a two-cycle implied instruction (cpu_adrImp):
// quiet, no interrupt is due and the cycle is an idle.
template <uint32_t B>
[[gnu::always_inline]] static inline void cpu_adrImp(RcBus<B> bus) {
  if (bus.span->run->w.quiet) {
    cpu_idle(bus);
    return;
  }
  rc_poll(bus.span->cpu);
  if (bus->intWanted) {
    cpu_read(bus, (uint32_t(bus->k) << 16) | bus->pc);
  } else {
    cpu_idle(bus);
  }
}
static inline uint8_t rc_fetch(Cpu* cpu, uint32_t adr) { return cpu_read(cpu, adr); }
static inline void rc_fetch(Cpu* cpu, uint32_t adr, uint8_t) { cpu_read(cpu, adr); }

// Every return of a page function: the span's time back to the machine.
template <uint32_t B>
[[gnu::always_inline]] static inline bool rc_leave(RcBus<B> bus, bool ran) {
  snes_spanEnd(bus.span->run, bus.span->pos, bus.span->last);
  return ran;
}

// ---- operand fetches and branches ------------------------------------------

// Address of the i-th byte after fa, wrapping within the bank like pc.
static inline uint32_t rc_fa(uint32_t fa, uint32_t i) { return (fa & 0xFF0000) | ((fa + i) & 0xFFFF); }

template <class C>
[[gnu::always_inline]] static inline uint8_t rc_f8(C cpu, uint32_t fa, uint8_t v) {
  rc_fetch(cpu, fa, v);
  return v;
}

template <class C>
[[gnu::always_inline]] static inline uint16_t rc_f16(C cpu, uint32_t fa, uint16_t v, bool intCheck) {
  rc_fetch(cpu, fa, uint8_t(v));
  if (intCheck) cpu_checkInt(cpu);
  rc_fetch(cpu, rc_fa(fa, 1), uint8_t(v >> 8));
  return v;
}

// pc is already at the following instruction, so pc + off is the target.
template <class C>
[[gnu::always_inline]] static inline void rc_branch(C cpu, bool check, uint32_t fa, int8_t off) {
  if (!check) {
    cpu_checkInt(cpu);
    rc_fetch(cpu, fa, uint8_t(off));
    return;
  }
  rc_fetch(cpu, fa, uint8_t(off));
  cpu_checkInt(cpu);
  cpu_idle(cpu);
  cpu->pc = uint16_t(cpu->pc + off);
}

// The run ends after an instruction at which an interrupt is due, the CPU
// waits or stops, or snes_runFrame would stop (vertical blank or frame moved).
static inline bool rc_exit(const Cpu* cpu, const Snes* s, bool v0, uint32_t f0) {
  return cpu->intWanted | cpu->waiting | cpu->stopped | (s->inVblank != v0) | (s->frames != f0);
}
// In a span none of it can have changed while it stays quiet; the test
// itself out of line, as the rare case.
[[gnu::noinline]] static inline bool rc_exitTest(const Cpu* cpu, const Snes* s, bool v0, uint32_t f0) {
  return rc_exit(cpu, s, v0, f0);
}
template <uint32_t B>
[[gnu::always_inline]] static inline bool rc_exit(RcBus<B> bus, const Snes* s, bool v0, uint32_t f0) {
  return __builtin_expect(!bus.span->run->w.quiet && rc_exitTest(bus.span->cpu, s, v0, f0), 0);
}

static inline int rc_mode(const Cpu* cpu) { return cpu->xf * 2 + cpu->mf; }

// ---- addressing ------------------------------------------------------------
// Each returns the address of the operand's high byte and stores that of its
// low byte in *low. Direct-page and stack addresses are in bank 0 and wrap at
// $FFFF; data-bank and long addresses are 24-bit and wrap at $FFFFFF.

template <class C>
[[gnu::always_inline]] static inline void rc_dpCycle(C cpu) {
  if (cpu->dp & 0xFF) cpu_idle(cpu);
}

static inline uint32_t rc_adrImm(Cpu* cpu, uint32_t fa, uint32_t* low, bool xFlag) {
  *low = fa;
  return (xFlag ? cpu->xf : cpu->mf) ? 0 : rc_fa(fa, 1);
}

template <class C>
[[gnu::always_inline]] static inline uint32_t rc_adrDp(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_dpCycle(cpu);
  *low = (cpu->dp + (v & 0xFF)) & 0xFFFF;
  return (cpu->dp + (v & 0xFF) + 1) & 0xFFFF;
}

template <class C>
static inline uint32_t rc_adrDpx(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_dpCycle(cpu);
  cpu_idle(cpu);
  *low = (cpu->dp + (v & 0xFF) + cpu->x) & 0xFFFF;
  return (cpu->dp + (v & 0xFF) + cpu->x + 1) & 0xFFFF;
}

template <class C>
static inline uint32_t rc_adrDpy(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_dpCycle(cpu);
  cpu_idle(cpu);
  *low = (cpu->dp + (v & 0xFF) + cpu->y) & 0xFFFF;
  return (cpu->dp + (v & 0xFF) + cpu->y + 1) & 0xFFFF;
}

template <class C>
static inline uint32_t rc_adrIdp(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_dpCycle(cpu);
  uint32_t p = cpu->dp + (v & 0xFF);
  uint16_t ptr = cpu_readWord(cpu, p & 0xFFFF, (p + 1) & 0xFFFF, false);
  *low = (uint32_t(cpu->db) << 16) + ptr;
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
static inline uint32_t rc_adrIdx(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_dpCycle(cpu);
  cpu_idle(cpu);
  uint32_t p = cpu->dp + (v & 0xFF) + cpu->x;
  uint16_t ptr = cpu_readWord(cpu, p & 0xFFFF, (p + 1) & 0xFFFF, false);
  *low = (uint32_t(cpu->db) << 16) + ptr;
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
static inline uint32_t rc_adrIdy(C cpu, uint32_t fa, uint32_t v, uint32_t* low, bool write) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_dpCycle(cpu);
  uint32_t p = cpu->dp + (v & 0xFF);
  uint32_t ptr = cpu_readWord(cpu, p & 0xFFFF, (p + 1) & 0xFFFF, false);
  if (write || !cpu->xf || (ptr >> 8) != ((ptr + cpu->y) >> 8)) cpu_idle(cpu);
  *low = ((uint32_t(cpu->db) << 16) + ptr + cpu->y) & 0xFFFFFF;
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
static inline uint32_t rc_readLongPtr(C cpu, uint32_t v) {
  uint32_t p = cpu->dp + (v & 0xFF);
  uint32_t ptr = cpu_read(cpu, p & 0xFFFF);
  ptr |= uint32_t(cpu_read(cpu, (p + 1) & 0xFFFF)) << 8;
  ptr |= uint32_t(cpu_read(cpu, (p + 2) & 0xFFFF)) << 16;
  return ptr;
}

template <class C>
static inline uint32_t rc_adrIdl(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_dpCycle(cpu);
  *low = rc_readLongPtr(cpu, v);
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
static inline uint32_t rc_adrIly(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_dpCycle(cpu);
  *low = (rc_readLongPtr(cpu, v) + cpu->y) & 0xFFFFFF;
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
static inline uint32_t rc_adrSr(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  cpu_idle(cpu);
  *low = (cpu->sp + (v & 0xFF)) & 0xFFFF;
  return (cpu->sp + (v & 0xFF) + 1) & 0xFFFF;
}

template <class C>
static inline uint32_t rc_adrIsy(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  cpu_idle(cpu);
  uint32_t p = cpu->sp + (v & 0xFF);
  uint16_t ptr = cpu_readWord(cpu, p & 0xFFFF, (p + 1) & 0xFFFF, false);
  cpu_idle(cpu);
  *low = ((uint32_t(cpu->db) << 16) + ptr + cpu->y) & 0xFFFFFF;
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
[[gnu::always_inline]] static inline uint32_t rc_adrAbs(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_fetch(cpu, rc_fa(fa, 1), uint8_t(v >> 8));
  *low = (uint32_t(cpu->db) << 16) + (v & 0xFFFF);
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
[[gnu::always_inline]] static inline uint32_t rc_adrAbx(C cpu, uint32_t fa, uint32_t v, uint32_t* low, bool write) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_fetch(cpu, rc_fa(fa, 1), uint8_t(v >> 8));
  v &= 0xFFFF;
  if (write || !cpu->xf || (v >> 8) != ((v + cpu->x) >> 8)) cpu_idle(cpu);
  *low = ((uint32_t(cpu->db) << 16) + v + cpu->x) & 0xFFFFFF;
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
[[gnu::always_inline]] static inline uint32_t rc_adrAby(C cpu, uint32_t fa, uint32_t v, uint32_t* low, bool write) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_fetch(cpu, rc_fa(fa, 1), uint8_t(v >> 8));
  v &= 0xFFFF;
  if (write || !cpu->xf || (v >> 8) != ((v + cpu->y) >> 8)) cpu_idle(cpu);
  *low = ((uint32_t(cpu->db) << 16) + v + cpu->y) & 0xFFFFFF;
  return (*low + 1) & 0xFFFFFF;
}

template <class C>
static inline uint32_t rc_adrAbl(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_fetch(cpu, rc_fa(fa, 1), uint8_t(v >> 8));
  rc_fetch(cpu, rc_fa(fa, 2), uint8_t(v >> 16));
  *low = v & 0xFFFFFF;
  return (v + 1) & 0xFFFFFF;
}

template <class C>
static inline uint32_t rc_adrAlx(C cpu, uint32_t fa, uint32_t v, uint32_t* low) {
  rc_fetch(cpu, fa, uint8_t(v));
  rc_fetch(cpu, rc_fa(fa, 1), uint8_t(v >> 8));
  rc_fetch(cpu, rc_fa(fa, 2), uint8_t(v >> 16));
  *low = (v + cpu->x) & 0xFFFFFF;
  return (v + cpu->x + 1) & 0xFFFFFF;
}

// ---- memory operations -----------------------------------------------------
// (low, high): the operand's two addresses; high is unused at 8 bits.

template <bool byte, class C>
[[gnu::always_inline]] static inline uint16_t rc_readOperandW(C cpu, uint32_t low, uint32_t high) {
  if (byte) {
    cpu_checkInt(cpu);
    return cpu_read(cpu, low);
  }
  uint8_t l = cpu_read(cpu, low);
  cpu_checkInt(cpu);
  return uint16_t(l | cpu_read(cpu, high) << 8);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_storeOperandW(C cpu, uint32_t low, uint32_t high, uint16_t v) {
  if (byte) {
    cpu_checkInt(cpu);
    cpu_write(cpu, low, uint8_t(v));
  } else {
    cpu_writeWord(cpu, low, high, v, false, true);
  }
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opAnd(C cpu, uint32_t low, uint32_t high) {
  if (byte) {
    uint8_t v = uint8_t(rc_readOperandW<true>(cpu, low, high));
    cpu->a = (cpu->a & 0xFF00) | ((cpu->a & v) & 0xFF);
  } else {
    cpu->a &= rc_readOperandW<false>(cpu, low, high);
  }
  cpu_setZN(cpu, cpu->a, byte);
}
template <class C>
static inline void cpu_and(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opAnd<true>(cpu, low, high);
  else rc_opAnd<false>(cpu, low, high);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opOra(C cpu, uint32_t low, uint32_t high) {
  if (byte) {
    uint8_t v = uint8_t(rc_readOperandW<true>(cpu, low, high));
    cpu->a = (cpu->a & 0xFF00) | ((cpu->a | v) & 0xFF);
  } else {
    cpu->a |= rc_readOperandW<false>(cpu, low, high);
  }
  cpu_setZN(cpu, cpu->a, byte);
}
template <class C>
static inline void cpu_ora(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opOra<true>(cpu, low, high);
  else rc_opOra<false>(cpu, low, high);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opEor(C cpu, uint32_t low, uint32_t high) {
  if (byte) {
    uint8_t v = uint8_t(rc_readOperandW<true>(cpu, low, high));
    cpu->a = (cpu->a & 0xFF00) | ((cpu->a ^ v) & 0xFF);
  } else {
    cpu->a ^= rc_readOperandW<false>(cpu, low, high);
  }
  cpu_setZN(cpu, cpu->a, byte);
}
template <class C>
static inline void cpu_eor(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opEor<true>(cpu, low, high);
  else rc_opEor<false>(cpu, low, high);
}

// Binary and decimal addition of v (already complemented for SBC's binary
// path) with the carry; the decimal digit steps follow the CPU core.
template <bool byte, class C>
static inline void rc_opAdc(C cpu, uint32_t low, uint32_t high) {
  if (byte) {
    int v = rc_readOperandW<true>(cpu, low, high);
    int a = cpu->a & 0xFF;
    int r;
    if (cpu->d) {
      r = (a & 0x0F) + (v & 0x0F) + cpu->c;
      if (r > 0x09) r = ((r + 0x06) & 0x0F) + 0x10;
      r = (a & 0xF0) + (v & 0xF0) + r;
    } else {
      r = a + v + cpu->c;
    }
    cpu->v = (a & 0x80) == (v & 0x80) && (v & 0x80) != (r & 0x80);
    if (cpu->d && r > 0x9F) r += 0x60;
    cpu->c = r > 0xFF;
    cpu->a = (cpu->a & 0xFF00) | (r & 0xFF);
  } else {
    int v = rc_readOperandW<false>(cpu, low, high);
    int a = cpu->a;
    int r;
    if (cpu->d) {
      r = (a & 0x000F) + (v & 0x000F) + cpu->c;
      if (r > 0x0009) r = ((r + 0x0006) & 0x000F) + 0x0010;
      r = (a & 0x00F0) + (v & 0x00F0) + r;
      if (r > 0x009F) r = ((r + 0x0060) & 0x00FF) + 0x0100;
      r = (a & 0x0F00) + (v & 0x0F00) + r;
      if (r > 0x09FF) r = ((r + 0x0600) & 0x0FFF) + 0x1000;
      r = (a & 0xF000) + (v & 0xF000) + r;
    } else {
      r = a + v + cpu->c;
    }
    cpu->v = (a & 0x8000) == (v & 0x8000) && (v & 0x8000) != (r & 0x8000);
    if (cpu->d && r > 0x9FFF) r += 0x6000;
    cpu->c = r > 0xFFFF;
    cpu->a = uint16_t(r);
  }
  cpu_setZN(cpu, cpu->a, byte);
}
template <class C>
static inline void cpu_adc(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opAdc<true>(cpu, low, high);
  else rc_opAdc<false>(cpu, low, high);
}

template <bool byte, class C>
static inline void rc_opSbc(C cpu, uint32_t low, uint32_t high) {
  if (byte) {
    int v = rc_readOperandW<true>(cpu, low, high) ^ 0xFF;
    int a = cpu->a & 0xFF;
    int r;
    if (cpu->d) {
      r = (a & 0x0F) + (v & 0x0F) + cpu->c;
      if (r < 0x10) r = (r - 0x06) & 0x0F;
      r = (a & 0xF0) + (v & 0xF0) + r;
    } else {
      r = a + v + cpu->c;
    }
    cpu->v = (a & 0x80) == (v & 0x80) && (v & 0x80) != (r & 0x80);
    if (cpu->d && r < 0x100) r -= 0x60;
    cpu->c = r > 0xFF;
    cpu->a = (cpu->a & 0xFF00) | (r & 0xFF);
  } else {
    int v = rc_readOperandW<false>(cpu, low, high) ^ 0xFFFF;
    int a = cpu->a;
    int r;
    if (cpu->d) {
      r = (a & 0x000F) + (v & 0x000F) + cpu->c;
      if (r < 0x0010) r = (r - 0x0006) & 0x000F;
      r = (a & 0x00F0) + (v & 0x00F0) + r;
      if (r < 0x0100) r = (r - 0x0060) & 0x00FF;
      r = (a & 0x0F00) + (v & 0x0F00) + r;
      if (r < 0x1000) r = (r - 0x0600) & 0x0FFF;
      r = (a & 0xF000) + (v & 0xF000) + r;
    } else {
      r = a + v + cpu->c;
    }
    cpu->v = (a & 0x8000) == (v & 0x8000) && (v & 0x8000) != (r & 0x8000);
    if (cpu->d && r < 0x10000) r -= 0x6000;
    cpu->c = r > 0xFFFF;
    cpu->a = uint16_t(r);
  }
  cpu_setZN(cpu, cpu->a, byte);
}
template <class C>
static inline void cpu_sbc(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opSbc<true>(cpu, low, high);
  else rc_opSbc<false>(cpu, low, high);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_compare(C cpu, uint32_t low, uint32_t high, uint16_t reg) {
  int v = rc_readOperandW<byte>(cpu, low, high);
  int r = byte ? (reg & 0xFF) + (v ^ 0xFF) + 1 : reg + (v ^ 0xFFFF) + 1;
  cpu->c = r > (byte ? 0xFF : 0xFFFF);
  cpu_setZN(cpu, uint16_t(r), byte);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opCmp(C cpu, uint32_t low, uint32_t high) {
  rc_compare<byte>(cpu, low, high, cpu->a);
}
template <class C>
static inline void cpu_cmp(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opCmp<true>(cpu, low, high);
  else rc_opCmp<false>(cpu, low, high);
}
template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opCpx(C cpu, uint32_t low, uint32_t high) {
  rc_compare<byte>(cpu, low, high, cpu->x);
}
template <class C>
static inline void cpu_cpx(C cpu, uint32_t low, uint32_t high) {
  if (cpu->xf) rc_opCpx<true>(cpu, low, high);
  else rc_opCpx<false>(cpu, low, high);
}
template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opCpy(C cpu, uint32_t low, uint32_t high) {
  rc_compare<byte>(cpu, low, high, cpu->y);
}
template <class C>
static inline void cpu_cpy(C cpu, uint32_t low, uint32_t high) {
  if (cpu->xf) rc_opCpy<true>(cpu, low, high);
  else rc_opCpy<false>(cpu, low, high);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opBit(C cpu, uint32_t low, uint32_t high) {
  uint16_t v = rc_readOperandW<byte>(cpu, low, high);
  if (byte) {
    cpu->z = ((cpu->a & 0xFF) & v) == 0;
    cpu->n = v & 0x80;
    cpu->v = v & 0x40;
  } else {
    cpu->z = (cpu->a & v) == 0;
    cpu->n = v & 0x8000;
    cpu->v = v & 0x4000;
  }
}
template <class C>
static inline void cpu_bit(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opBit<true>(cpu, low, high);
  else rc_opBit<false>(cpu, low, high);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opLda(C cpu, uint32_t low, uint32_t high) {
  uint16_t v = rc_readOperandW<byte>(cpu, low, high);
  cpu->a = byte ? uint16_t((cpu->a & 0xFF00) | v) : v;
  cpu_setZN(cpu, v, byte);
}
template <class C>
static inline void cpu_lda(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opLda<true>(cpu, low, high);
  else rc_opLda<false>(cpu, low, high);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opLdx(C cpu, uint32_t low, uint32_t high) {
  cpu->x = rc_readOperandW<byte>(cpu, low, high);
  cpu_setZN(cpu, cpu->x, byte);
}
template <class C>
static inline void cpu_ldx(C cpu, uint32_t low, uint32_t high) {
  if (cpu->xf) rc_opLdx<true>(cpu, low, high);
  else rc_opLdx<false>(cpu, low, high);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opLdy(C cpu, uint32_t low, uint32_t high) {
  cpu->y = rc_readOperandW<byte>(cpu, low, high);
  cpu_setZN(cpu, cpu->y, byte);
}
template <class C>
static inline void cpu_ldy(C cpu, uint32_t low, uint32_t high) {
  if (cpu->xf) rc_opLdy<true>(cpu, low, high);
  else rc_opLdy<false>(cpu, low, high);
}

template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opSta(C cpu, uint32_t low, uint32_t high) {
  rc_storeOperandW<byte>(cpu, low, high, cpu->a);
}
template <class C>
static inline void cpu_sta(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opSta<true>(cpu, low, high);
  else rc_opSta<false>(cpu, low, high);
}
template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opStx(C cpu, uint32_t low, uint32_t high) {
  rc_storeOperandW<byte>(cpu, low, high, cpu->x);
}
template <class C>
static inline void cpu_stx(C cpu, uint32_t low, uint32_t high) {
  if (cpu->xf) rc_opStx<true>(cpu, low, high);
  else rc_opStx<false>(cpu, low, high);
}
template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opSty(C cpu, uint32_t low, uint32_t high) {
  rc_storeOperandW<byte>(cpu, low, high, cpu->y);
}
template <class C>
static inline void cpu_sty(C cpu, uint32_t low, uint32_t high) {
  if (cpu->xf) rc_opSty<true>(cpu, low, high);
  else rc_opSty<false>(cpu, low, high);
}
template <bool byte, class C>
[[gnu::always_inline]] static inline void rc_opStz(C cpu, uint32_t low, uint32_t high) {
  rc_storeOperandW<byte>(cpu, low, high, 0);
}
template <class C>
static inline void cpu_stz(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opStz<true>(cpu, low, high);
  else rc_opStz<false>(cpu, low, high);
}

// Read-modify-write: 8-bit R I U W; 16-bit R R I W(high) U W(low).
template <bool byte, typename Op, class C>
static inline void rc_rmw(C cpu, uint32_t low, uint32_t high, Op op) {
  if (byte) {
    uint16_t v = cpu_read(cpu, low);
    cpu_idle(cpu);
    uint16_t r = op(v);
    cpu_checkInt(cpu);
    cpu_write(cpu, low, uint8_t(r));
  } else {
    uint16_t v = cpu_read(cpu, low);
    v |= uint16_t(cpu_read(cpu, high) << 8);
    cpu_idle(cpu);
    uint16_t r = op(v);
    cpu_writeWord(cpu, low, high, r, true, true);
  }
}

// Register-and-memory shift and step operations, shared by the memory forms
// and the accumulator forms; they set c, z and n.
static inline uint16_t rc_asl(Cpu* cpu, uint16_t v, bool byte) {
  cpu->c = v & (byte ? 0x80 : 0x8000);
  uint16_t r = uint16_t((v << 1) & (byte ? 0xFF : 0xFFFF));
  cpu_setZN(cpu, r, byte);
  return r;
}
static inline uint16_t rc_lsr(Cpu* cpu, uint16_t v, bool byte) {
  cpu->c = v & 1;
  uint16_t r = uint16_t(v >> 1);
  cpu_setZN(cpu, r, byte);
  return r;
}
static inline uint16_t rc_rol(Cpu* cpu, uint16_t v, bool byte) {
  uint16_t r = uint16_t(((v << 1) | cpu->c) & (byte ? 0xFF : 0xFFFF));
  cpu->c = v & (byte ? 0x80 : 0x8000);
  cpu_setZN(cpu, r, byte);
  return r;
}
static inline uint16_t rc_ror(Cpu* cpu, uint16_t v, bool byte) {
  uint16_t r = uint16_t((v >> 1) | (cpu->c ? (byte ? 0x80 : 0x8000) : 0));
  cpu->c = v & 1;
  cpu_setZN(cpu, r, byte);
  return r;
}
static inline uint16_t rc_incv(Cpu* cpu, uint16_t v, bool byte) {
  uint16_t r = uint16_t((v + 1) & (byte ? 0xFF : 0xFFFF));
  cpu_setZN(cpu, r, byte);
  return r;
}
static inline uint16_t rc_decv(Cpu* cpu, uint16_t v, bool byte) {
  uint16_t r = uint16_t((v - 1) & (byte ? 0xFF : 0xFFFF));
  cpu_setZN(cpu, r, byte);
  return r;
}

template <bool byte, class C>
static inline void rc_opAsl(C cpu, uint32_t low, uint32_t high) {
  rc_rmw<byte>(cpu, low, high, [cpu](uint16_t v) { return rc_asl(cpu, v, byte); });
}
template <class C>
static inline void cpu_asl(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opAsl<true>(cpu, low, high);
  else rc_opAsl<false>(cpu, low, high);
}
template <bool byte, class C>
static inline void rc_opLsr(C cpu, uint32_t low, uint32_t high) {
  rc_rmw<byte>(cpu, low, high, [cpu](uint16_t v) { return rc_lsr(cpu, v, byte); });
}
template <class C>
static inline void cpu_lsr(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opLsr<true>(cpu, low, high);
  else rc_opLsr<false>(cpu, low, high);
}
template <bool byte, class C>
static inline void rc_opRol(C cpu, uint32_t low, uint32_t high) {
  rc_rmw<byte>(cpu, low, high, [cpu](uint16_t v) { return rc_rol(cpu, v, byte); });
}
template <class C>
static inline void cpu_rol(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opRol<true>(cpu, low, high);
  else rc_opRol<false>(cpu, low, high);
}
template <bool byte, class C>
static inline void rc_opRor(C cpu, uint32_t low, uint32_t high) {
  rc_rmw<byte>(cpu, low, high, [cpu](uint16_t v) { return rc_ror(cpu, v, byte); });
}
template <class C>
static inline void cpu_ror(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opRor<true>(cpu, low, high);
  else rc_opRor<false>(cpu, low, high);
}
template <bool byte, class C>
static inline void rc_opInc(C cpu, uint32_t low, uint32_t high) {
  rc_rmw<byte>(cpu, low, high, [cpu](uint16_t v) { return rc_incv(cpu, v, byte); });
}
template <class C>
static inline void cpu_inc(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opInc<true>(cpu, low, high);
  else rc_opInc<false>(cpu, low, high);
}
template <bool byte, class C>
static inline void rc_opDec(C cpu, uint32_t low, uint32_t high) {
  rc_rmw<byte>(cpu, low, high, [cpu](uint16_t v) { return rc_decv(cpu, v, byte); });
}
template <class C>
static inline void cpu_dec(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opDec<true>(cpu, low, high);
  else rc_opDec<false>(cpu, low, high);
}
template <bool byte, class C>
static inline void rc_opTsb(C cpu, uint32_t low, uint32_t high) {
  rc_rmw<byte>(cpu, low, high, [cpu](uint16_t v) {
    uint16_t a = byte ? (cpu->a & 0xFF) : cpu->a;
    cpu->z = (v & a) == 0;
    return uint16_t(v | a);
  });
}
template <class C>
static inline void cpu_tsb(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opTsb<true>(cpu, low, high);
  else rc_opTsb<false>(cpu, low, high);
}
template <bool byte, class C>
static inline void rc_opTrb(C cpu, uint32_t low, uint32_t high) {
  rc_rmw<byte>(cpu, low, high, [cpu](uint16_t v) {
    uint16_t a = byte ? (cpu->a & 0xFF) : cpu->a;
    cpu->z = (v & a) == 0;
    return uint16_t(v & ~a);
  });
}
template <class C>
static inline void cpu_trb(C cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) rc_opTrb<true>(cpu, low, high);
  else rc_opTrb<false>(cpu, low, high);
}

// ---- register changes of the implied instructions (after cpu_adrImp) ------

static inline void rc_setA(Cpu* cpu, uint16_t v) {
  if (cpu->mf) cpu->a = (cpu->a & 0xFF00) | (v & 0xFF);
  else cpu->a = v;
}
static inline void rc_aslA(Cpu* cpu) { rc_setA(cpu, rc_asl(cpu, cpu->mf ? cpu->a & 0xFF : cpu->a, cpu->mf)); }
static inline void rc_lsrA(Cpu* cpu) { rc_setA(cpu, rc_lsr(cpu, cpu->mf ? cpu->a & 0xFF : cpu->a, cpu->mf)); }
static inline void rc_rolA(Cpu* cpu) { rc_setA(cpu, rc_rol(cpu, cpu->mf ? cpu->a & 0xFF : cpu->a, cpu->mf)); }
static inline void rc_rorA(Cpu* cpu) { rc_setA(cpu, rc_ror(cpu, cpu->mf ? cpu->a & 0xFF : cpu->a, cpu->mf)); }
static inline void rc_incA(Cpu* cpu) { rc_setA(cpu, rc_incv(cpu, cpu->mf ? cpu->a & 0xFF : cpu->a, cpu->mf)); }
static inline void rc_decA(Cpu* cpu) { rc_setA(cpu, rc_decv(cpu, cpu->mf ? cpu->a & 0xFF : cpu->a, cpu->mf)); }

// Index-width destination: 8-bit values have a zero high byte.
static inline uint16_t rc_index(Cpu* cpu, uint16_t v) {
  v = cpu->xf ? (v & 0xFF) : v;
  cpu_setZN(cpu, v, cpu->xf);
  return v;
}
static inline void rc_inx(Cpu* cpu) { cpu->x = rc_index(cpu, uint16_t(cpu->x + 1)); }
static inline void rc_iny(Cpu* cpu) { cpu->y = rc_index(cpu, uint16_t(cpu->y + 1)); }
static inline void rc_dex(Cpu* cpu) { cpu->x = rc_index(cpu, uint16_t(cpu->x - 1)); }
static inline void rc_dey(Cpu* cpu) { cpu->y = rc_index(cpu, uint16_t(cpu->y - 1)); }
static inline void rc_tax(Cpu* cpu) { cpu->x = rc_index(cpu, cpu->a); }
static inline void rc_tay(Cpu* cpu) { cpu->y = rc_index(cpu, cpu->a); }
static inline void rc_txy(Cpu* cpu) { cpu->y = rc_index(cpu, cpu->x); }
static inline void rc_tyx(Cpu* cpu) { cpu->x = rc_index(cpu, cpu->y); }
static inline void rc_tsx(Cpu* cpu) { cpu->x = rc_index(cpu, cpu->sp); }
static inline void rc_txa(Cpu* cpu) {
  rc_setA(cpu, cpu->x);
  cpu_setZN(cpu, cpu->a, cpu->mf);
}
static inline void rc_tya(Cpu* cpu) {
  rc_setA(cpu, cpu->y);
  cpu_setZN(cpu, cpu->a, cpu->mf);
}
static inline void rc_tcs(Cpu* cpu) { cpu->sp = cpu->a; }
static inline void rc_txs(Cpu* cpu) { cpu->sp = cpu->x; }
static inline void rc_tsc(Cpu* cpu) {
  cpu->a = cpu->sp;
  cpu_setZN(cpu, cpu->a, false);
}
static inline void rc_tdc(Cpu* cpu) {
  cpu->a = cpu->dp;
  cpu_setZN(cpu, cpu->a, false);
}
static inline void rc_tcd(Cpu* cpu) {
  cpu->dp = cpu->a;
  cpu_setZN(cpu, cpu->dp, false);
}
static inline void rc_xce(Cpu* cpu) {
  bool t = cpu->c;
  cpu->c = cpu->e;
  cpu->e = t;
  cpu_setFlags(cpu, cpu_getFlags(cpu));
}

// ---- block moves -----------------------------------------------------------
// One byte per pass, as the interpreter's step; pc goes back to the
// instruction (at `self`) while A has not wrapped to $FFFF.
template <class C>
static inline void rc_blockMove(C cpu, uint32_t fa, uint8_t srcBank, uint8_t dstBank, int step, uint16_t self) {
  rc_fetch(cpu, fa, dstBank);
  cpu->db = dstBank;
  rc_fetch(cpu, rc_fa(fa, 1), srcBank);
  uint8_t v = cpu_read(cpu, (uint32_t(srcBank) << 16) | cpu->x);
  cpu_write(cpu, (uint32_t(dstBank) << 16) | cpu->y, v);
  cpu->a--;
  cpu->x = uint16_t(cpu->x + step);
  cpu->y = uint16_t(cpu->y + step);
  if (cpu->a != 0xFFFF) cpu->pc = self;
  if (cpu->xf) {
    cpu->x &= 0xFF;
    cpu->y &= 0xFF;
  }
  cpu_idle(cpu);
  cpu_checkInt(cpu);
  cpu_idle(cpu);
}
