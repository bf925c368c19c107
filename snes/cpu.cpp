/*
 * Emulates the 65816 CPU of the SNES, one step at a time, on a bus reached through handlers. A
 * step is either special work (reset, stop, wait, interrupt entry), chosen from flags in Cpu, or
 * an instruction: its opcode is fetched, an addressing function turns the operand into a low and
 * high address, and an operation reads or writes there. Instructions are templates over the bus
 * type, so one body serves both the plain Cpu pointer and the timed loop. Interrupt polls sit at
 * set points among the bus cycles, so the order of calls inside an instruction is part of its
 * behaviour.
 */
#include "cpu.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "cpu_primitives.h"

// Optional callback tried by cpu_runOpcode before an instruction; a true result consumes the step.
// The timed loop does not look at it, so a hook installed while that loop runs is first noticed at
// the next cpu_runWhile call.
CpuExecHook cpu_execHook = nullptr;

// ---------------------------------------------------------------------------
// Lifecycle

Cpu* cpu_init(void* mem, CpuReadHandler read, CpuWriteHandler write, CpuIdleHandler idle) {
  // The zeroed block leaves resetWanted false and k:pc at 00:0000. Call cpu_reset before the first
  // step, or execution starts there without the reset vector being loaded.
  Cpu* cpu = static_cast<Cpu*>(calloc(1, sizeof(Cpu)));
  if (!cpu) return nullptr;
  cpu->mem = mem;
  cpu->read = read;
  cpu->write = write;
  cpu->idle = idle;
  return cpu;
}

// Releases the structure alone; mem stays with whoever passed it to cpu_init.
void cpu_free(Cpu* cpu) { free(cpu); }

// Only requests the reset: the bus cycles and the vector load happen in cpu_doReset on the next
// step. A soft reset keeps the registers and also irqWanted, which mirrors the state of a line
// rather than an event.
void cpu_reset(Cpu* cpu, bool hard) {
  if (hard) {
    cpu->a = cpu->x = cpu->y = cpu->sp = cpu->pc = cpu->dp = 0;
    cpu->k = cpu->db = 0;
    cpu->c = cpu->z = cpu->v = cpu->n = cpu->i = cpu->d = cpu->xf = cpu->mf = false;
    cpu->e = false;
    cpu->irqWanted = false;
  }
  cpu->resetWanted = true;
  // Clearing stopped here is what ends an STP, since no step clears it.
  cpu->waiting = cpu->stopped = cpu->nmiWanted = cpu->intWanted = false;
}

// Latches a request that stays set until an interrupt entry takes it or cpu_reset drops it.
// Repeated calls before then merge into one NMI.
void cpu_nmi(Cpu* cpu) { cpu->nmiWanted = true; }

// Follows a level: interrupt entry does not clear it, so the source must lower it, or the IRQ is
// due again as soon as i is cleared.
void cpu_setIrq(Cpu* cpu, bool state) { cpu->irqWanted = state; }

// The handlers and mem are not part of the state, so a Cpu must have gone through cpu_init before
// a state is loaded into it. Run-state flags are included, which keeps a pending reset, a wait or
// a polled interrupt across save and load.
void cpu_handleState(Cpu* cpu, StateHandler* sh) {
  sh_handleBools(sh, &cpu->c, &cpu->z, &cpu->v, &cpu->n, &cpu->i, &cpu->d, &cpu->xf, &cpu->mf, &cpu->e,
                 &cpu->waiting, &cpu->stopped, &cpu->irqWanted, &cpu->nmiWanted, &cpu->intWanted,
                 &cpu->resetWanted, nullptr);
  sh_handleBytes(sh, &cpu->k, &cpu->db, nullptr);
  sh_handleWords(sh, &cpu->a, &cpu->x, &cpu->y, &cpu->sp, &cpu->pc, &cpu->dp, nullptr);
}

// ---------------------------------------------------------------------------
// Step: reset, stop, wait, exec hook, interrupt entry

[[gnu::noinline]] static void cpu_doReset(Cpu* cpu) {
  cpu->resetWanted = false;
  cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  cpu_idle(cpu);
  // The three stack cycles of the reset sequence read instead of writing.
  for (int n = 0; n < 3; n++) {
    cpu_read(cpu, 0x100 | (cpu->sp & 0xFF));
    // The stack pointer drops by three although nothing is stored. Starting from 0, the reads hit
    // 0x100, 0x1FF and 0x1FE, and the line after the loop leaves sp at 0x1FD.
    cpu->sp--;
  }
  cpu->sp = (cpu->sp & 0xFF) | 0x100;
  cpu->e = true;
  // Bit 0x04 is the interrupt disable and 0x08 is decimal mode. e is set first so that
  // cpu_setFlags already works in emulation mode.
  cpu_setFlags(cpu, (cpu_getFlags(cpu) | 0x04) & ~0x08);
  cpu->k = 0;
  cpu->pc = cpu_readWord(cpu, 0xFFFC, 0xFFFD, false);
}

// Hardware NMI or IRQ. K is pushed and the native vectors are used in
// emulation mode too: one frame layout for every mode, which RTI undoes.
[[gnu::noinline]] static void cpu_doInterrupt(Cpu* cpu) {
  // The opcode at pc is read and dropped without moving pc, so the pushed address is that of the
  // instruction that has not run yet.
  cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  cpu_idle(cpu);
  cpu_pushByte(cpu, cpu->k);
  cpu_pushWord(cpu, cpu->pc, false);
  // The flags must be pushed before i and d change below, otherwise RTI would restore the
  // handler's flags instead of the interrupted program's.
  cpu_pushByte(cpu, cpu_getFlags(cpu));
  cpu->k = 0;
  // Without this, cpu_specialStep would stay true and the entry would repeat on every step.
  cpu->intWanted = false;
  cpu->i = true;
  cpu->d = false;
  // The source is chosen here, not at the poll. An NMI arriving after an IRQ was polled takes this
  // entry, and the IRQ line stays pending for later. An IRQ line that dropped after the poll still
  // goes through the IRQ vector.
  if (cpu->nmiWanted) {
    cpu->nmiWanted = false;
    cpu->pc = cpu_readWord(cpu, 0xFFEA, 0xFFEB, false);
  } else {
    cpu->pc = cpu_readWord(cpu, 0xFFEE, 0xFFEF, false);
  }
}

// Whether the next step is one of those below rather than an instruction,
// asked before every instruction: waiting, stopped, intWanted and
// resetWanted in one load, as bytes 0, 1, 4 and 5 of the run state (2 and
// 3, the interrupt lines, are only requests until the poll sets intWanted).
static_assert(std::endian::native == std::endian::little);
// The word test in cpu_specialStep depends on the order of these fields. Moving one in the
// structure stops the build here instead of letting the wrong flag be tested; the size condition
// keeps the eight-byte load inside Cpu.
static_assert(offsetof(Cpu, stopped) == offsetof(Cpu, waiting) + 1 &&
              offsetof(Cpu, intWanted) == offsetof(Cpu, waiting) + 4 &&
              offsetof(Cpu, resetWanted) == offsetof(Cpu, waiting) + 5 && offsetof(Cpu, waiting) + 8 <= sizeof(Cpu));
static inline bool cpu_specialStep(const Cpu* cpu) {
  uint64_t run;
  std::memcpy(&run, reinterpret_cast<const unsigned char*>(cpu) + offsetof(Cpu, waiting), sizeof(run));
  // With little-endian order, intWanted alone loads as 0x0000000100000000 and passes the mask,
  // while byte 2 alone loads as 0x00010000 and is masked out. Bytes 6 and 7 are loaded but
  // ignored.
  return (run & 0x0000FFFF0000FFFFull) != 0;
}

// The steps other than an instruction: the reset sequence, a stopped or
// waiting CPU's cycle, the wake-up and the interrupt entry. Out of line, so
// that the instruction step keeps its registers to itself.
[[gnu::noinline]] static void cpu_runSpecial(Cpu* cpu) {
  // Reset outranks stop, and stop outranks wait. Call this only when cpu_specialStep is true: the
  // last line enters an interrupt without checking intWanted again.
  if (cpu->resetWanted) {
    cpu_doReset(cpu);
    return;
  }
  if (cpu->stopped) {
    cpu_idleWait(cpu);
    return;
  }
  if (cpu->waiting) {
    if (!cpu->irqWanted && !cpu->nmiWanted) {
      cpu_idleWait(cpu);
      return;
    }
    // An IRQ with i set ends the wait too; the poll then finds nothing due
    // and execution continues after the WAI.
    cpu->waiting = false;
    cpu_idle(cpu);
    cpu_checkInt(cpu);
    cpu_idle(cpu);
    return;
  }
  cpu_doInterrupt(cpu);
}

// The interpreter on the machine's bus: the accesses keep their time in a
// SnesTime (snes_bus.h).
struct CpuTimed {
  // The pointer operator and the conversion let template code use a CpuTimed like a Cpu pointer,
  // while bus calls pick the overloads below by exact type. A helper that takes a plain Cpu
  // pointer receives the converted pointer and loses t, so the helpers here that touch the bus are
  // templates, and the plain ones only change registers and flags.
  Cpu* cpu;
  SnesTime* t;
  Cpu* operator->() const { return cpu; }
  operator Cpu*() const { return cpu; }
};

[[gnu::always_inline]] static inline uint8_t cpu_read(CpuTimed bus, uint32_t adr) {
  return snes_timeRead(bus.t, bus.cpu, adr);
}
[[gnu::always_inline]] static inline void cpu_write(CpuTimed bus, uint32_t adr, uint8_t val) {
  snes_timeWrite(bus.t, bus.cpu, adr, val);
}
[[gnu::always_inline]] static inline void cpu_idle(CpuTimed bus) { snes_timeIdle(bus.t, bus.cpu); }

// Declared early because cpu_runTimed calls it before its definition.
template <class C>
static void cpu_execute(C cpu, uint8_t opcode);

// The machine's frame loop on its bus, with the time kept in registers
// across the instructions: between two of them only this loop looks at the
// machine, so the time goes back to it before every step other than an
// instruction (the generic path) and when the loop ends. The steps go on
// while vertical blank is vblank and, with sameFrame, the frame count
// stays. Flattened: every primitive inlined (not under the address
// sanitizer, where one flattened function takes GCC minutes to build and
// speed does not count).
#if defined(__SANITIZE_ADDRESS__)
#define CPU_FLATTEN
#else
#define CPU_FLATTEN gnu::flatten
#endif
// Runs at least one step before looking at the end condition, so the caller must have checked that
// vertical blank equals vblank. The special step and the instruction step both finish before the
// loop can end, so it stops on a step boundary.
[[gnu::noinline, CPU_FLATTEN]] static void cpu_runTimed(Cpu* cpu, Snes* snes, bool vblank, bool sameFrame) {
  SnesTime t;
  t.snes = snes;
  snes_timeSync(&t);
  CpuTimed bus{cpu, &t};
  uint32_t frames = snes->frames;
  for (;;) {
    if (cpu_specialStep(cpu)) {
      // cpu_runSpecial works on the plain Cpu, whose accesses keep time in the machine itself. The
      // local time must be written back before it and loaded again after it, or one of the two
      // clocks would be stale.
      snes_timeFlush(&t);
      cpu_runSpecial(cpu);
      snes_timeSync(&t);
    } else {
      cpu_execute(bus, cpu_readOpcode(bus));
    }
    // Vertical blank and the frame count move only in the callbacks.
    if (t.synced) {
      // Cleared before the test, so the machine is examined again only after a later sync and
      // ordinary instructions skip the two loads.
      t.synced = false;
      if (snes->inVblank != vblank || (sameFrame && snes->frames != frames)) break;
    }
  }
  // The break leaves the latest time in t alone; this hands it back to the machine before the
  // caller sees it.
  snes_timeFlush(&t);
}

// One step, each access exact as it is made (snes_bus.h).
void cpu_runOpcode(Cpu* cpu) {
  // Special steps come first and are not offered to the hook, which sees instruction boundaries
  // only.
  if (cpu_specialStep(cpu)) {
    cpu_runSpecial(cpu);
    return;
  }
  if (cpu_execHook && cpu_execHook(cpu)) return;
  cpu_doOpcode(cpu, cpu_readOpcode(cpu));
}

// Returns at once when vertical blank already differs from vblank. With sameFrame false the frame
// count is ignored, and only a change of vertical blank ends the run.
void cpu_runWhile(Cpu* cpu, const Snes* snes, bool vblank, bool sameFrame) {
  uint32_t frames = snes->frames;
  if (snes->inVblank != vblank) return;
  // The exec hook is offered every instruction boundary, step by step.
  if (cpu_execHook || snes_fastMachine(cpu) != snes) {
    while (snes->inVblank == vblank && (!sameFrame || snes->frames == frames)) cpu_runOpcode(cpu);
    return;
  }
  // The pointer equals snes at this point; it is fetched again because the parameter is const and
  // the timed loop changes the machine.
  cpu_runTimed(cpu, snes_fastMachine(cpu), vblank, sameFrame);
}

// ---------------------------------------------------------------------------
// Addressing: each makes its mode's bus cycles, stores the 24-bit address of
// the operand's low byte in *low and returns that of its high byte.

static inline uint32_t wrap24(uint32_t adr) { return adr & 0xFFFFFF; }

// Direct page modes cost one more cycle when the page is not aligned: dp 0x2100 costs nothing
// extra, dp 0x2101 does.
template <class C>
static inline void cpu_dpIdle(C cpu) {
  if (cpu->dp & 0xFF) cpu_idle(cpu);
}

// Indexed reads skip their extra cycle only with 8-bit index registers and
// no carry out of the low byte (a 17-bit sum, so a wrap past $FFFF counts).
template <class C>
static inline void cpu_indexIdle(C cpu, uint32_t base, uint16_t index, bool write) {
  // Base 0x12F0 with index 0x20 goes from page 0x12 to 0x13 and idles. Base 0xFFF0 with index 0x20
  // gives 0x10010, page 0x100 against 0xFF, and idles too; in 16 bits that sum would have looked
  // like page 0.
  if (write || !cpu->xf || ((base & 0xFFFF) >> 8) != (((base & 0xFFFF) + index) >> 8)) cpu_idle(cpu);
}

// Makes no bus cycle: it points at the operand in the program bank and moves pc past it, and the
// operation then reads it. xFlag selects which width flag sizes the operand. The high address
// wraps inside the bank, so an operand starting at 0xFFFF continues at 0x0000 of the same bank.
static uint32_t cpu_adrImm(Cpu* cpu, uint32_t* low, bool xFlag) {
  uint32_t bank = uint32_t(cpu->k) << 16;
  *low = bank | cpu->pc;
  bool byte = xFlag ? cpu->xf : cpu->mf;
  uint32_t high = bank | uint16_t(cpu->pc + 1);
  cpu->pc += byte ? 1 : 2;
  return high;
}

// Both bytes stay in bank 0, because the sums are cut to 16 bits: dp 0xFFF0 plus offset 0x20 gives
// 0x0010.
template <class C>
static uint32_t cpu_adrDp(C cpu, uint32_t* low) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_dpIdle(cpu);
  *low = uint16_t(cpu->dp + o);
  return uint16_t(cpu->dp + o + 1);
}

template <class C>
static uint32_t cpu_adrDpx(C cpu, uint32_t* low) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_dpIdle(cpu);
  cpu_idle(cpu);
  *low = uint16_t(cpu->dp + o + cpu->x);
  return uint16_t(cpu->dp + o + cpu->x + 1);
}

template <class C>
static uint32_t cpu_adrDpy(C cpu, uint32_t* low) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_dpIdle(cpu);
  cpu_idle(cpu);
  *low = uint16_t(cpu->dp + o + cpu->y);
  return uint16_t(cpu->dp + o + cpu->y + 1);
}

// The pointer is read from bank 0 with 16-bit wrap, but the data it names lies in bank db and may
// run into the next one: db 0x7E and pointer 0xFFFF give 0x7EFFFF and 0x7F0000.
template <class C>
static uint32_t cpu_adrIdp(C cpu, uint32_t* low) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_dpIdle(cpu);
  uint16_t pointer = cpu_readWord(cpu, uint16_t(cpu->dp + o), uint16_t(cpu->dp + o + 1), false);
  *low = (uint32_t(cpu->db) << 16) + pointer;
  return wrap24(*low + 1);
}

// X is added before the pointer is read, so it selects the pointer. In cpu_adrIdy, Y is added
// afterwards and moves the data address, which can carry into the next bank.
template <class C>
static uint32_t cpu_adrIdx(C cpu, uint32_t* low) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_dpIdle(cpu);
  cpu_idle(cpu);
  uint16_t pointer =
      cpu_readWord(cpu, uint16_t(cpu->dp + o + cpu->x), uint16_t(cpu->dp + o + cpu->x + 1), false);
  *low = (uint32_t(cpu->db) << 16) + pointer;
  return wrap24(*low + 1);
}

template <class C>
static uint32_t cpu_adrIdy(C cpu, uint32_t* low, bool write) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_dpIdle(cpu);
  uint16_t pointer = cpu_readWord(cpu, uint16_t(cpu->dp + o), uint16_t(cpu->dp + o + 1), false);
  cpu_indexIdle(cpu, pointer, cpu->y, write);
  *low = wrap24((uint32_t(cpu->db) << 16) + pointer + cpu->y);
  return wrap24(*low + 1);
}

// The three pointer bytes supply the bank as well, so db plays no part. Each byte address wraps in
// bank 0 separately.
template <class C>
static uint32_t cpu_readLongPointer(C cpu) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_dpIdle(cpu);
  uint32_t pointer = cpu_read(cpu, uint16_t(cpu->dp + o));
  pointer |= cpu_read(cpu, uint16_t(cpu->dp + o + 1)) << 8;
  pointer |= uint32_t(cpu_read(cpu, uint16_t(cpu->dp + o + 2))) << 16;
  return pointer;
}

template <class C>
static uint32_t cpu_adrIdl(C cpu, uint32_t* low) {
  *low = cpu_readLongPointer(cpu);
  return wrap24(*low + 1);
}

template <class C>
static uint32_t cpu_adrIly(C cpu, uint32_t* low) {
  *low = wrap24(cpu_readLongPointer(cpu) + cpu->y);
  return wrap24(*low + 1);
}

template <class C>
static uint32_t cpu_adrSr(C cpu, uint32_t* low) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_idle(cpu);
  *low = uint16_t(cpu->sp + o);
  return uint16_t(cpu->sp + o + 1);
}

// The second idle is unconditional, unlike cpu_indexIdle, so reads and writes take the same time
// and no write argument is needed.
template <class C>
static uint32_t cpu_adrIsy(C cpu, uint32_t* low) {
  uint8_t o = cpu_readOpcode(cpu);
  cpu_idle(cpu);
  uint16_t pointer = cpu_readWord(cpu, uint16_t(cpu->sp + o), uint16_t(cpu->sp + o + 1), false);
  cpu_idle(cpu);
  *low = wrap24((uint32_t(cpu->db) << 16) + pointer + cpu->y);
  return wrap24(*low + 1);
}

template <class C>
static uint32_t cpu_adrAbs(C cpu, uint32_t* low) {
  uint16_t w = cpu_readOpcodeWord(cpu, false);
  *low = (uint32_t(cpu->db) << 16) | w;
  return wrap24(*low + 1);
}

template <class C>
static uint32_t cpu_adrAbx(C cpu, uint32_t* low, bool write) {
  uint16_t w = cpu_readOpcodeWord(cpu, false);
  cpu_indexIdle(cpu, w, cpu->x, write);
  *low = wrap24((uint32_t(cpu->db) << 16) + w + cpu->x);
  return wrap24(*low + 1);
}

template <class C>
static uint32_t cpu_adrAby(C cpu, uint32_t* low, bool write) {
  uint16_t w = cpu_readOpcodeWord(cpu, false);
  cpu_indexIdle(cpu, w, cpu->y, write);
  *low = wrap24((uint32_t(cpu->db) << 16) + w + cpu->y);
  return wrap24(*low + 1);
}

template <class C>
static uint32_t cpu_readOpcodeLong(C cpu) {
  // Separate statements fix the fetch order as low, high, bank; joined in one expression, the
  // calls could run in any order. Bytes 34 12 7E give 0x7E1234.
  uint32_t adr = cpu_readOpcode(cpu);
  adr |= cpu_readOpcode(cpu) << 8;
  adr |= uint32_t(cpu_readOpcode(cpu)) << 16;
  return adr;
}

template <class C>
static uint32_t cpu_adrAbl(C cpu, uint32_t* low) {
  *low = cpu_readOpcodeLong(cpu);
  return wrap24(*low + 1);
}

template <class C>
static uint32_t cpu_adrAlx(C cpu, uint32_t* low) {
  *low = wrap24(cpu_readOpcodeLong(cpu) + cpu->x);
  return wrap24(*low + 1);
}

// ---------------------------------------------------------------------------
// Operations on a memory operand at (low, high); high is used for 16 bits.

template <class C>
static inline uint16_t cpu_readOperand(C cpu, uint32_t low, uint32_t high, bool byte) {
  // The interrupt poll belongs just before the last bus access. A byte has a single access, so the
  // poll comes first; for a word the final true passes the poll on to cpu_readWord. The byte
  // result has a zero high half, which callers rely on.
  if (byte) {
    cpu_checkInt(cpu);
    return cpu_read(cpu, low);
  }
  return cpu_readWord(cpu, low, high, true);
}

template <class C>
static inline void cpu_writeOperand(C cpu, uint32_t low, uint32_t high, uint16_t value, bool byte) {
  if (byte) {
    cpu_checkInt(cpu);
    cpu_write(cpu, low, value & 0xFF);
  } else {
    cpu_writeWord(cpu, low, high, value, false, true);
  }
}

// In 8-bit mode the high half of A survives: A 0x1234 with value 0xFF56 becomes 0x1256. Callers
// may therefore pass values with leftover high bits, as cpu_ora and cpu_eor do.
static inline void cpu_setA(Cpu* cpu, uint16_t value) {
  if (cpu->mf) {
    cpu->a = (cpu->a & 0xFF00) | (value & 0xFF);
  } else {
    cpu->a = value;
  }
  cpu_setZN(cpu, cpu->a, cpu->mf);
}

// The mask matters to cpu_shiftRight, which does not trim its input: unmasked, bit 8 of A would
// slide into bit 7 of an 8-bit result.
static inline uint16_t cpu_accValue(Cpu* cpu) { return cpu->mf ? (cpu->a & 0xFF) : cpu->a; }

// Leaves the flags alone, as the shift and step helpers have set them from the result.
static inline void cpu_accStore(Cpu* cpu, uint16_t value) {
  cpu->a = cpu->mf ? ((cpu->a & 0xFF00) | (value & 0xFF)) : value;
}

// Keeps the rule that X and Y have a zero high byte while xf is set; the addressing functions add
// them unmasked and depend on it. X at 0xFF plus 1 arrives as 0x100 and becomes 0 with z set.
static inline uint16_t cpu_indexValue(Cpu* cpu, uint16_t value) {
  if (cpu->xf) value &= 0xFF;
  cpu_setZN(cpu, value, cpu->xf);
  return value;
}

template <class C>
static void cpu_and(C cpu, uint32_t low, uint32_t high) {
  cpu_setA(cpu, cpu->a & cpu_readOperand(cpu, low, high, cpu->mf));
}

template <class C>
static void cpu_ora(C cpu, uint32_t low, uint32_t high) {
  cpu_setA(cpu, cpu->a | cpu_readOperand(cpu, low, high, cpu->mf));
}

template <class C>
static void cpu_eor(C cpu, uint32_t low, uint32_t high) {
  cpu_setA(cpu, cpu->a ^ cpu_readOperand(cpu, low, high, cpu->mf));
}

// Adds value and carry to A in binary or decimal. Decimal works digit by digit: 0x58 + 0x46 with
// carry in has low digits 8 + 6 + 1 = 0x0F, corrected to 0x15; the sum is 0xA5, and adding 0x60
// gives 0x105, so A is 0x05 with carry out.
static void cpu_addValue(Cpu* cpu, uint16_t value) {
  int c = cpu->c;
  if (cpu->mf) {
    int a = cpu->a & 0xFF, m = value & 0xFF, r;
    if (cpu->d) {
      r = (a & 0x0F) + (m & 0x0F) + c;
      if (r > 0x09) r = ((r + 0x06) & 0x0F) + 0x10;
      r = (a & 0xF0) + (m & 0xF0) + r;
    } else {
      r = a + m + c;
    }
    // Overflow means both inputs have the same sign and the sum has another. In decimal mode it is
    // taken before the top digit is corrected, so this line must stay ahead of the next one.
    cpu->v = (~(a ^ m) & (m ^ r) & 0x80) != 0;
    if (cpu->d && r > 0x9F) r += 0x60;
    cpu->c = r > 0xFF;
    cpu->a = (cpu->a & 0xFF00) | (r & 0xFF);
    cpu_setZN(cpu, cpu->a, true);
  } else {
    int a = cpu->a, m = value, r;
    if (cpu->d) {
      r = (a & 0x000F) + (m & 0x000F) + c;
      // The correction keeps one decimal digit and passes exactly one carry to the next. For
      // 0x0999 + 0x0001 the running value goes 0x0010, 0x0100, 0x1000, and A ends as 0x1000.
      if (r > 0x0009) r = ((r + 0x0006) & 0x000F) + 0x0010;
      r = (a & 0x00F0) + (m & 0x00F0) + r;
      if (r > 0x009F) r = ((r + 0x0060) & 0x00FF) + 0x0100;
      r = (a & 0x0F00) + (m & 0x0F00) + r;
      if (r > 0x09FF) r = ((r + 0x0600) & 0x0FFF) + 0x1000;
      r = (a & 0xF000) + (m & 0xF000) + r;
    } else {
      r = a + m + c;
    }
    cpu->v = (~(a ^ m) & (m ^ r) & 0x8000) != 0;
    if (cpu->d && r > 0x9FFF) r += 0x6000;
    cpu->c = r > 0xFFFF;
    cpu->a = r & 0xFFFF;
    cpu_setZN(cpu, cpu->a, false);
  }
}

static void cpu_subtractValue(Cpu* cpu, uint16_t value) {
  if (!cpu->d) {
    // Binary subtraction is addition of the complement, with carry meaning no borrow: 8-bit 5 - 3
    // with carry set is 0x05 + 0xFC + 1 = 0x102, so A is 2 and carry stays set.
    cpu_addValue(cpu, cpu->mf ? (~value & 0xFF) : uint16_t(~value));
    return;
  }
  int c = cpu->c;
  if (cpu->mf) {
    int a = cpu->a & 0xFF, m = ~value & 0xFF;
    int r = (a & 0x0F) + (m & 0x0F) + c;
    // A low sum under 0x10 means the digit borrowed. Taking 6 away makes it decimal, and the mask
    // stops the borrow from being counted twice. For 0x42 - 0x15 with carry set: 2 + 0xA + 1 =
    // 0x0D becomes 7, then 0x40 + 0xE0 + 7 = 0x127, so A is 0x27.
    if (r < 0x10) r = (r - 0x06) & 0x0F;
    r = (a & 0xF0) + (m & 0xF0) + r;
    cpu->v = (~(a ^ m) & (m ^ r) & 0x80) != 0;
    // No carry from the top digit means the result went below zero: 0x10 - 0x20 gives 0xF0,
    // corrected to 0x90 with carry clear. As in the addition, v is taken before this step.
    if (r < 0x100) r -= 0x60;
    cpu->c = r > 0xFF;
    cpu->a = (cpu->a & 0xFF00) | (r & 0xFF);
    cpu_setZN(cpu, cpu->a, true);
  } else {
    int a = cpu->a, m = ~value & 0xFFFF;
    int r = (a & 0x000F) + (m & 0x000F) + c;
    // The same digit rule, applied upwards: 0x1000 - 0x0001 with carry set runs through 0x0009,
    // 0x0099 and 0x0999 to 0x10999, leaving A at 0x0999 and carry set.
    if (r < 0x0010) r = (r - 0x0006) & 0x000F;
    r = (a & 0x00F0) + (m & 0x00F0) + r;
    if (r < 0x0100) r = (r - 0x0060) & 0x00FF;
    r = (a & 0x0F00) + (m & 0x0F00) + r;
    if (r < 0x1000) r = (r - 0x0600) & 0x0FFF;
    r = (a & 0xF000) + (m & 0xF000) + r;
    cpu->v = (~(a ^ m) & (m ^ r) & 0x8000) != 0;
    if (r < 0x10000) r -= 0x6000;
    cpu->c = r > 0xFFFF;
    cpu->a = r & 0xFFFF;
    cpu_setZN(cpu, cpu->a, false);
  }
}

template <class C>
static void cpu_adc(C cpu, uint32_t low, uint32_t high) {
  cpu_addValue(cpu, cpu_readOperand(cpu, low, high, cpu->mf));
}

template <class C>
static void cpu_sbc(C cpu, uint32_t low, uint32_t high) {
  cpu_subtractValue(cpu, cpu_readOperand(cpu, low, high, cpu->mf));
}

// Subtracts without storing and ignores both the incoming carry and d. Carry ends up set when reg
// is at least value, unsigned: equal bytes sum to 0x100, while 0x10 against 0x20 sums to 0xF0 and
// clears it. v is not touched.
static inline void cpu_compare(Cpu* cpu, uint16_t reg, uint16_t value, bool byte) {
  int r;
  if (byte) {
    r = (reg & 0xFF) + (~value & 0xFF) + 1;
    cpu->c = r > 0xFF;
  } else {
    r = reg + (~value & 0xFFFF) + 1;
    cpu->c = r > 0xFFFF;
  }
  cpu_setZN(cpu, r, byte);
}

template <class C>
static void cpu_cmp(C cpu, uint32_t low, uint32_t high) {
  cpu_compare(cpu, cpu->a, cpu_readOperand(cpu, low, high, cpu->mf), cpu->mf);
}

template <class C>
static void cpu_cpx(C cpu, uint32_t low, uint32_t high) {
  cpu_compare(cpu, cpu->x, cpu_readOperand(cpu, low, high, cpu->xf), cpu->xf);
}

template <class C>
static void cpu_cpy(C cpu, uint32_t low, uint32_t high) {
  cpu_compare(cpu, cpu->y, cpu_readOperand(cpu, low, high, cpu->xf), cpu->xf);
}

// z tests A against the operand, but n and v copy the operand's top two bits whatever A holds.
template <class C>
static void cpu_bit(C cpu, uint32_t low, uint32_t high) {
  uint16_t m = cpu_readOperand(cpu, low, high, cpu->mf);
  if (cpu->mf) {
    cpu->z = (cpu->a & m & 0xFF) == 0;
    cpu->n = m & 0x80;
    cpu->v = m & 0x40;
  } else {
    cpu->z = (cpu->a & m) == 0;
    cpu->n = m & 0x8000;
    cpu->v = m & 0x4000;
  }
}

template <class C>
static void cpu_lda(C cpu, uint32_t low, uint32_t high) { cpu_setA(cpu, cpu_readOperand(cpu, low, high, cpu->mf)); }

template <class C>
static void cpu_ldx(C cpu, uint32_t low, uint32_t high) {
  cpu->x = cpu_indexValue(cpu, cpu_readOperand(cpu, low, high, cpu->xf));
}

template <class C>
static void cpu_ldy(C cpu, uint32_t low, uint32_t high) {
  cpu->y = cpu_indexValue(cpu, cpu_readOperand(cpu, low, high, cpu->xf));
}

template <class C>
static void cpu_sta(C cpu, uint32_t low, uint32_t high) { cpu_writeOperand(cpu, low, high, cpu->a, cpu->mf); }
template <class C>
static void cpu_stx(C cpu, uint32_t low, uint32_t high) { cpu_writeOperand(cpu, low, high, cpu->x, cpu->xf); }
template <class C>
static void cpu_sty(C cpu, uint32_t low, uint32_t high) { cpu_writeOperand(cpu, low, high, cpu->y, cpu->xf); }
template <class C>
static void cpu_stz(C cpu, uint32_t low, uint32_t high) { cpu_writeOperand(cpu, low, high, 0, cpu->mf); }

// Read-modify-write: the cycle between read and write is an idle here (the
// hardware repeats a write there). 16-bit results are written high first.
template <class C, typename Modify>
static inline void cpu_rmw(C cpu, uint32_t low, uint32_t high, Modify modify) {
  if (cpu->mf) {
    // The byte widens to a uint16_t with a zero high half when passed to modify, which is the
    // masked input cpu_shiftRight needs.
    uint8_t value = cpu_read(cpu, low);
    cpu_idle(cpu);
    uint8_t result = modify(value);
    // The poll comes after the idle and directly before the final write. In the 16-bit path it is
    // left to cpu_writeWord, whose last two arguments ask for high byte first and for the poll.
    cpu_checkInt(cpu);
    cpu_write(cpu, low, result);
  } else {
    uint16_t value = cpu_readWord(cpu, low, high, false);
    cpu_idle(cpu);
    uint16_t result = modify(value);
    cpu_writeWord(cpu, low, high, result, true, true);
  }
}

// carryIn is passed by value, so a rotate gets the old carry although c is overwritten first. In
// 8-bit mode 0x81 with carry in gives 0x03 and sets c.
static inline uint16_t cpu_shiftLeft(Cpu* cpu, uint16_t value, bool carryIn) {
  uint16_t top = cpu->mf ? 0x80 : 0x8000;
  cpu->c = value & top;
  uint16_t result = (value << 1) | carryIn;
  if (cpu->mf) result &= 0xFF;
  cpu_setZN(cpu, result, cpu->mf);
  return result;
}

// value must already be limited to the current width. In 8-bit mode 0x01 with carry in gives 0x80,
// with c and n set.
static inline uint16_t cpu_shiftRight(Cpu* cpu, uint16_t value, bool carryIn) {
  uint16_t top = cpu->mf ? 0x80 : 0x8000;
  cpu->c = value & 1;
  uint16_t result = (value >> 1) | (carryIn ? top : 0);
  cpu_setZN(cpu, result, cpu->mf);
  return result;
}

// Wraps at the width chosen by mf and leaves c alone: 0 stepped by -1 is 0xFF or 0xFFFF. X and Y
// go through cpu_indexValue instead, because xf sets their width.
static inline uint16_t cpu_step(Cpu* cpu, uint16_t value, int delta) {
  uint16_t result = value + delta;
  if (cpu->mf) result &= 0xFF;
  cpu_setZN(cpu, result, cpu->mf);
  return result;
}

template <class C>
static void cpu_asl(C cpu, uint32_t low, uint32_t high) {
  cpu_rmw(cpu, low, high, [cpu](uint16_t v) { return cpu_shiftLeft(cpu, v, false); });
}

template <class C>
static void cpu_rol(C cpu, uint32_t low, uint32_t high) {
  cpu_rmw(cpu, low, high, [cpu](uint16_t v) { return cpu_shiftLeft(cpu, v, cpu->c); });
}

template <class C>
static void cpu_lsr(C cpu, uint32_t low, uint32_t high) {
  cpu_rmw(cpu, low, high, [cpu](uint16_t v) { return cpu_shiftRight(cpu, v, false); });
}

template <class C>
static void cpu_ror(C cpu, uint32_t low, uint32_t high) {
  cpu_rmw(cpu, low, high, [cpu](uint16_t v) { return cpu_shiftRight(cpu, v, cpu->c); });
}

template <class C>
static void cpu_inc(C cpu, uint32_t low, uint32_t high) {
  cpu_rmw(cpu, low, high, [cpu](uint16_t v) { return cpu_step(cpu, v, 1); });
}

template <class C>
static void cpu_dec(C cpu, uint32_t low, uint32_t high) {
  cpu_rmw(cpu, low, high, [cpu](uint16_t v) { return cpu_step(cpu, v, -1); });
}

template <class C>
static void cpu_tsb(C cpu, uint32_t low, uint32_t high) {
  cpu_rmw(cpu, low, high, [cpu](uint16_t v) {
    uint16_t a = cpu->mf ? (cpu->a & 0xFF) : cpu->a;
    // z reports the overlap before the write, and n and v keep their values. With A 0x0F and
    // memory 0x31 the overlap is 0x01, so z is clear; cpu_tsb writes 0x3F and cpu_trb writes 0x30.
    cpu->z = (v & a) == 0;
    return uint16_t(v | a);
  });
}

template <class C>
static void cpu_trb(C cpu, uint32_t low, uint32_t high) {
  cpu_rmw(cpu, low, high, [cpu](uint16_t v) {
    uint16_t a = cpu->mf ? (cpu->a & 0xFF) : cpu->a;
    cpu->z = (v & a) == 0;
    return uint16_t(v & ~a);
  });
}

// ---------------------------------------------------------------------------
// Branches, stack, jumps

// No extra cycle for a page crossing in emulation mode: the poll and idle
// positions are the same for every taken branch.
template <class C>
static void cpu_doBranch(C cpu, bool check) {
  if (!check) {
    cpu_checkInt(cpu);
    // The offset is fetched even when the branch is not taken, as that moves pc to the next
    // instruction. It is the last cycle here, so the poll precedes it.
    cpu_readOpcode(cpu);
    return;
  }
  uint8_t offset = cpu_readOpcode(cpu);
  cpu_checkInt(cpu);
  cpu_idle(cpu);
  // The offset is signed and counts from the next instruction: at 0x8000, offset 0xFE gives 0x8002
  // - 2 = 0x8000, a branch to itself. pc wraps within its bank.
  cpu->pc += int8_t(offset);
}

template <class C>
static inline void cpu_pushReg(C cpu, uint16_t value, bool byte) {
  cpu_idle(cpu);
  if (byte) {
    cpu_checkInt(cpu);
    cpu_pushByte(cpu, value & 0xFF);
  } else {
    cpu_pushWord(cpu, value, true);
  }
}

// Sets z and n, so it serves the register pulls but not PLP, which must load the flags untouched.
// A byte arrives with a zero high half, which keeps X and Y valid in 8-bit index mode.
template <class C>
static inline uint16_t cpu_pullReg(C cpu, bool byte) {
  cpu_idle(cpu);
  cpu_idle(cpu);
  uint16_t value;
  if (byte) {
    cpu_checkInt(cpu);
    value = cpu_pullByte(cpu);
  } else {
    value = cpu_pullWord(cpu, true);
  }
  cpu_setZN(cpu, value, byte);
  return value;
}

// Skips the byte after the opcode, so a BRK at 0x8000 pushes 0x8002 and RTI resumes behind that
// byte. The frame matches cpu_doInterrupt, letting one RTI undo both. i is set before the vector
// read polls, so an IRQ cannot cut in ahead of the handler.
template <class C>
static void cpu_doSoftwareInterrupt(C cpu, uint32_t vector) {
  cpu_readOpcode(cpu);
  cpu_pushByte(cpu, cpu->k);
  cpu_pushWord(cpu, cpu->pc, false);
  cpu_pushByte(cpu, cpu_getFlags(cpu));
  cpu->k = 0;
  cpu->i = true;
  cpu->d = false;
  cpu->pc = cpu_readWord(cpu, vector, vector + 1, true);
}

// Moves one byte per step and rewinds pc to run again, so interrupts can enter between bytes. A
// holds the count minus one: A = 2 moves three bytes, passing through 1 and 0 to 0xFFFF. All 16
// bits of A count regardless of mf, and db is left at the destination bank, whose operand comes
// first.
template <class C>
static void cpu_doBlockMove(C cpu, int step) {
  cpu->db = cpu_readOpcode(cpu);
  uint8_t source = cpu_readOpcode(cpu);
  uint8_t value = cpu_read(cpu, (uint32_t(source) << 16) | cpu->x);
  cpu_write(cpu, (uint32_t(cpu->db) << 16) | cpu->y, value);
  cpu->a--;
  cpu->x += step;
  cpu->y += step;
  // Three bytes back is the opcode itself, after its fetch and the two operand fetches.
  if (cpu->a != 0xFFFF) cpu->pc -= 3;
  if (cpu->xf) {
    cpu->x &= 0xFF;
    cpu->y &= 0xFF;
  }
  cpu_idle(cpu);
  cpu_checkInt(cpu);
  cpu_idle(cpu);
}

// ---------------------------------------------------------------------------
// Instructions

#define OP_M(fn, mode) \
  do {                 \
    uint32_t low;      \
    uint32_t high = cpu_adr##mode(cpu, &low); \
    cpu_##fn(cpu, low, high); \
  } while (0)
// write reaches cpu_indexIdle and must be true for stores and read-modify-write, which take the
// index cycle unconditionally.
#define OP_W(fn, mode, write) \
  do {                        \
    uint32_t low;             \
    uint32_t high = cpu_adr##mode(cpu, &low, write); \
    cpu_##fn(cpu, low, high); \
  } while (0)
// xFlag must name the width flag that fn itself uses. If they differed, pc would advance by a
// different number of bytes than the operation reads.
#define OP_I(fn, xFlag) \
  do {                  \
    uint32_t low;       \
    uint32_t high = cpu_adrImm(cpu, &low, xFlag); \
    cpu_##fn(cpu, low, high); \
  } while (0)

// The eight accumulator/memory operations share one column layout.
#define OP_GROUP(base, fn, imm)                  \
  case base + 0x01: OP_M(fn, Idx); break;        \
  case base + 0x03: OP_M(fn, Sr); break;         \
  case base + 0x05: OP_M(fn, Dp); break;         \
  case base + 0x07: OP_M(fn, Idl); break;        \
  case base + 0x0D: OP_M(fn, Abs); break;        \
  case base + 0x0F: OP_M(fn, Abl); break;        \
  case base + 0x11: OP_W(fn, Idy, false); break; \
  case base + 0x12: OP_M(fn, Idp); break;        \
  case base + 0x13: OP_M(fn, Isy); break;        \
  case base + 0x15: OP_M(fn, Dpx); break;        \
  case base + 0x17: OP_M(fn, Ily); break;        \
  case base + 0x19: OP_W(fn, Aby, false); break; \
  case base + 0x1D: OP_W(fn, Abx, false); break; \
  case base + 0x1F: OP_M(fn, Alx); break;        \
  imm

// base plus column is the opcode: 0xE0 + 0x1E = 0xFE is INC abs,X. The accumulator forms do not
// touch memory and have their own cases further down.
#define OP_RMW_GROUP(base, fn)                 \
  case base + 0x06: OP_M(fn, Dp); break;       \
  case base + 0x0E: OP_M(fn, Abs); break;      \
  case base + 0x16: OP_M(fn, Dpx); break;      \
  case base + 0x1E: OP_W(fn, Abx, true); break;

// Expects the opcode to be fetched already, with pc on the first operand byte. A case polls for
// interrupts once at most, and the result is acted on at the next step through intWanted.
template <class C>
static void cpu_execute(C cpu, uint8_t opcode) {
  switch (opcode) {
    // The immediate case is passed in as an argument. STA has no such form, 0x89 being BIT, and
    // needs write set to true, so its cases are spelled out instead of using OP_GROUP.
    OP_GROUP(0x00, ora, case 0x09 : OP_I(ora, false); break;)
    OP_GROUP(0x20, and, case 0x29 : OP_I(and, false); break;)
    OP_GROUP(0x40, eor, case 0x49 : OP_I(eor, false); break;)
    OP_GROUP(0x60, adc, case 0x69 : OP_I(adc, false); break;)
    OP_GROUP(0xA0, lda, case 0xA9 : OP_I(lda, false); break;)
    OP_GROUP(0xC0, cmp, case 0xC9 : OP_I(cmp, false); break;)
    OP_GROUP(0xE0, sbc, case 0xE9 : OP_I(sbc, false); break;)
    // STA: the stores through (dp),Y, abs,Y and abs,X always take the index cycle.
    case 0x81: OP_M(sta, Idx); break;
    case 0x83: OP_M(sta, Sr); break;
    case 0x85: OP_M(sta, Dp); break;
    case 0x87: OP_M(sta, Idl); break;
    case 0x8D: OP_M(sta, Abs); break;
    case 0x8F: OP_M(sta, Abl); break;
    case 0x91: OP_W(sta, Idy, true); break;
    case 0x92: OP_M(sta, Idp); break;
    case 0x93: OP_M(sta, Isy); break;
    case 0x95: OP_M(sta, Dpx); break;
    case 0x97: OP_M(sta, Ily); break;
    case 0x99: OP_W(sta, Aby, true); break;
    case 0x9D: OP_W(sta, Abx, true); break;
    case 0x9F: OP_M(sta, Alx); break;

    OP_RMW_GROUP(0x00, asl)
    OP_RMW_GROUP(0x20, rol)
    OP_RMW_GROUP(0x40, lsr)
    OP_RMW_GROUP(0x60, ror)
    OP_RMW_GROUP(0xC0, dec)
    OP_RMW_GROUP(0xE0, inc)
    case 0x04: OP_M(tsb, Dp); break;
    case 0x0C: OP_M(tsb, Abs); break;
    case 0x14: OP_M(trb, Dp); break;
    case 0x1C: OP_M(trb, Abs); break;

    case 0x24: OP_M(bit, Dp); break;
    case 0x2C: OP_M(bit, Abs); break;
    case 0x34: OP_M(bit, Dpx); break;
    case 0x3C: OP_W(bit, Abx, false); break;
    case 0x89: {  // BIT #imm: only z
      uint32_t low;
      uint32_t high = cpu_adrImm(cpu, &low, false);
      uint16_t m = cpu_readOperand(cpu, low, high, cpu->mf);
      cpu->z = (cpu->a & m & (cpu->mf ? 0xFF : 0xFFFF)) == 0;
      break;
    }

    case 0x64: OP_M(stz, Dp); break;
    case 0x74: OP_M(stz, Dpx); break;
    case 0x9C: OP_M(stz, Abs); break;
    case 0x9E: OP_W(stz, Abx, true); break;
    case 0x84: OP_M(sty, Dp); break;
    case 0x8C: OP_M(sty, Abs); break;
    case 0x94: OP_M(sty, Dpx); break;
    case 0x86: OP_M(stx, Dp); break;
    case 0x8E: OP_M(stx, Abs); break;
    // X is the register being stored, so the indexed form uses Y; the indexed LDX forms do the
    // same.
    case 0x96: OP_M(stx, Dpy); break;
    case 0xA0: OP_I(ldy, true); break;
    case 0xA4: OP_M(ldy, Dp); break;
    case 0xAC: OP_M(ldy, Abs); break;
    case 0xB4: OP_M(ldy, Dpx); break;
    case 0xBC: OP_W(ldy, Abx, false); break;
    case 0xA2: OP_I(ldx, true); break;
    case 0xA6: OP_M(ldx, Dp); break;
    case 0xAE: OP_M(ldx, Abs); break;
    case 0xB6: OP_M(ldx, Dpy); break;
    case 0xBE: OP_W(ldx, Aby, false); break;
    case 0xC0: OP_I(cpy, true); break;
    case 0xC4: OP_M(cpy, Dp); break;
    case 0xCC: OP_M(cpy, Abs); break;
    case 0xE0: OP_I(cpx, true); break;
    case 0xE4: OP_M(cpx, Dp); break;
    case 0xEC: OP_M(cpx, Abs); break;

    // Implied and accumulator: one cpu_adrImp cycle, then the change, so a
    // flag change of CLI/SEI comes after the poll.
    case 0x0A: cpu_adrImp(cpu); cpu_accStore(cpu, cpu_shiftLeft(cpu, cpu_accValue(cpu), false)); break;
    case 0x2A: cpu_adrImp(cpu); cpu_accStore(cpu, cpu_shiftLeft(cpu, cpu_accValue(cpu), cpu->c)); break;
    case 0x4A: cpu_adrImp(cpu); cpu_accStore(cpu, cpu_shiftRight(cpu, cpu_accValue(cpu), false)); break;
    case 0x6A: cpu_adrImp(cpu); cpu_accStore(cpu, cpu_shiftRight(cpu, cpu_accValue(cpu), cpu->c)); break;
    case 0x1A: cpu_adrImp(cpu); cpu_accStore(cpu, cpu_step(cpu, cpu_accValue(cpu), 1)); break;
    case 0x3A: cpu_adrImp(cpu); cpu_accStore(cpu, cpu_step(cpu, cpu_accValue(cpu), -1)); break;
    case 0xE8: cpu_adrImp(cpu); cpu->x = cpu_indexValue(cpu, cpu->x + 1); break;
    case 0xC8: cpu_adrImp(cpu); cpu->y = cpu_indexValue(cpu, cpu->y + 1); break;
    case 0xCA: cpu_adrImp(cpu); cpu->x = cpu_indexValue(cpu, cpu->x - 1); break;
    case 0x88: cpu_adrImp(cpu); cpu->y = cpu_indexValue(cpu, cpu->y - 1); break;
    // The destination sets the width: with 8-bit A and 16-bit X, all 16 bits of A are copied, high
    // half included. The transfers to A follow mf through cpu_setA instead.
    case 0xAA: cpu_adrImp(cpu); cpu->x = cpu_indexValue(cpu, cpu->a); break;
    case 0xA8: cpu_adrImp(cpu); cpu->y = cpu_indexValue(cpu, cpu->a); break;
    case 0x9B: cpu_adrImp(cpu); cpu->y = cpu_indexValue(cpu, cpu->x); break;
    case 0xBB: cpu_adrImp(cpu); cpu->x = cpu_indexValue(cpu, cpu->y); break;
    case 0xBA: cpu_adrImp(cpu); cpu->x = cpu_indexValue(cpu, cpu->sp); break;
    case 0x8A: cpu_adrImp(cpu); cpu_setA(cpu, cpu->x); break;
    case 0x98: cpu_adrImp(cpu); cpu_setA(cpu, cpu->y); break;
    // TCS/TXS keep all 16 bits in emulation mode as well; the next flag load
    // or stack step puts sp back into page 1.
    case 0x1B: cpu_adrImp(cpu); cpu->sp = cpu->a; break;
    case 0x9A: cpu_adrImp(cpu); cpu->sp = cpu->x; break;
    // Transfers between A and sp or dp use 16 bits whatever mf says, so the high half of A is
    // replaced too.
    case 0x3B: cpu_adrImp(cpu); cpu->a = cpu->sp; cpu_setZN(cpu, cpu->a, false); break;
    case 0x7B: cpu_adrImp(cpu); cpu->a = cpu->dp; cpu_setZN(cpu, cpu->a, false); break;
    case 0x5B: cpu_adrImp(cpu); cpu->dp = cpu->a; cpu_setZN(cpu, cpu->dp, false); break;
    case 0x18: cpu_adrImp(cpu); cpu->c = false; break;
    case 0x38: cpu_adrImp(cpu); cpu->c = true; break;
    case 0x58: cpu_adrImp(cpu); cpu->i = false; break;
    case 0x78: cpu_adrImp(cpu); cpu->i = true; break;
    case 0xB8: cpu_adrImp(cpu); cpu->v = false; break;
    case 0xD8: cpu_adrImp(cpu); cpu->d = false; break;
    case 0xF8: cpu_adrImp(cpu); cpu->d = true; break;
    case 0xEA: cpu_adrImp(cpu); break;
    case 0xFB: {  // XCE
      cpu_adrImp(cpu);
      bool carry = cpu->c;
      cpu->c = cpu->e;
      cpu->e = carry;
      // Reloading unchanged flags makes cpu_setFlags apply its mode-dependent rules under the new
      // e.
      cpu_setFlags(cpu, cpu_getFlags(cpu));
      break;
    }

    case 0xEB:  // XBA
      // The flags describe the new low byte at 8 bits even with a 16-bit A: 0x12F0 becomes 0xF012,
      // and z and n come from 0x12.
      cpu->a = (cpu->a >> 8) | (cpu->a << 8);
      cpu_setZN(cpu, cpu->a, true);
      cpu_idle(cpu);
      cpu_checkInt(cpu);
      cpu_idle(cpu);
      break;
    case 0x42:  // WDM: fetches and ignores its operand byte
      cpu_checkInt(cpu);
      cpu_readOpcode(cpu);
      break;
    case 0xC2:
    case 0xE2: {  // REP, SEP
      uint8_t mask = cpu_readOpcode(cpu);
      // Polling before the flags change means a new i counts only from the next instruction's
      // poll. With flags 0x34 and mask 0x30, REP leaves 0x04 and SEP leaves 0x34.
      cpu_checkInt(cpu);
      cpu_setFlags(cpu, opcode == 0xC2 ? (cpu_getFlags(cpu) & ~mask) : (cpu_getFlags(cpu) | mask));
      cpu_idle(cpu);
      break;
    }

    case 0x08: cpu_pushReg(cpu, cpu_getFlags(cpu), true); break;
    case 0x8B: cpu_pushReg(cpu, cpu->db, true); break;
    case 0x4B: cpu_pushReg(cpu, cpu->k, true); break;
    case 0x0B: cpu_pushReg(cpu, cpu->dp, false); break;
    case 0x48: cpu_pushReg(cpu, cpu->a, cpu->mf); break;
    case 0xDA: cpu_pushReg(cpu, cpu->x, cpu->xf); break;
    case 0x5A: cpu_pushReg(cpu, cpu->y, cpu->xf); break;
    case 0x28:  // PLP
      cpu_idle(cpu);
      cpu_idle(cpu);
      // The poll precedes the pull, so it still uses the old i; RTI below does it the other way
      // round.
      cpu_checkInt(cpu);
      cpu_setFlags(cpu, cpu_pullByte(cpu));
      break;
    case 0xAB: cpu->db = cpu_pullReg(cpu, true); break;
    case 0x2B: cpu->dp = cpu_pullReg(cpu, false); break;
    case 0x68: {
      uint16_t value = cpu_pullReg(cpu, cpu->mf);
      cpu->a = cpu->mf ? ((cpu->a & 0xFF00) | value) : value;
      break;
    }
    case 0xFA: cpu->x = cpu_pullReg(cpu, cpu->xf); break;
    case 0x7A: cpu->y = cpu_pullReg(cpu, cpu->xf); break;
    case 0xF4:  // PEA
      cpu_pushWord(cpu, cpu_readOpcodeWord(cpu, false), true);
      break;
    case 0xD4: {  // PEI
      uint32_t low;
      uint32_t high = cpu_adrDp(cpu, &low);
      cpu_pushWord(cpu, cpu_readWord(cpu, low, high, false), true);
      break;
    }
    case 0x62: {  // PER
      uint16_t w = cpu_readOpcodeWord(cpu, false);
      cpu_idle(cpu);
      // pc already points behind the operand: at 0x8000 with operand 0x0010 the pushed address is
      // 0x8013.
      cpu_pushWord(cpu, cpu->pc + w, true);
      break;
    }

    case 0x4C:  // JMP abs
      cpu->pc = cpu_readOpcodeWord(cpu, true);
      break;
    case 0x5C: {  // JML long
      uint16_t w = cpu_readOpcodeWord(cpu, false);
      cpu_checkInt(cpu);
      cpu->k = cpu_readOpcode(cpu);
      // pc is replaced last, since the bank byte still has to be fetched through the old k and pc.
      cpu->pc = w;
      break;
    }
    case 0x6C: {  // JMP (abs): pointer in bank 0
      uint16_t w = cpu_readOpcodeWord(cpu, false);
      cpu->pc = cpu_readWord(cpu, w, uint16_t(w + 1), true);
      break;
    }
    case 0x7C: {  // JMP (abs,X): pointer in bank k
      uint16_t w = cpu_readOpcodeWord(cpu, false);
      cpu_idle(cpu);
      uint32_t bank = uint32_t(cpu->k) << 16;
      cpu->pc = cpu_readWord(cpu, bank | uint16_t(w + cpu->x), bank | uint16_t(w + cpu->x + 1), true);
      break;
    }
    case 0xDC: {  // JML [abs]
      uint16_t w = cpu_readOpcodeWord(cpu, false);
      uint16_t target = cpu_readWord(cpu, w, uint16_t(w + 1), false);
      cpu_checkInt(cpu);
      // The third pointer byte is the bank. Its address wraps in bank 0 like the other two.
      cpu->k = cpu_read(cpu, uint16_t(w + 2));
      cpu->pc = target;
      break;
    }
    case 0x20: {  // JSR abs
      uint16_t w = cpu_readOpcodeWord(cpu, false);
      cpu_idle(cpu);
      // Pushes the address of the instruction's last byte, not of the next one. A JSR at 0x8000
      // pushes 0x8002, and RTS adds 1 to continue at 0x8003.
      cpu_pushWord(cpu, cpu->pc - 1, true);
      cpu->pc = w;
      break;
    }
    case 0x22: {  // JSL
      uint16_t w = cpu_readOpcodeWord(cpu, false);
      // The old bank goes on the stack first, so RTL finds it after the address. k itself changes
      // only at the end, because the bank operand is still fetched from the old bank.
      cpu_pushByte(cpu, cpu->k);
      cpu_idle(cpu);
      uint8_t bank = cpu_readOpcode(cpu);
      cpu_pushWord(cpu, cpu->pc - 1, true);
      cpu->pc = w;
      cpu->k = bank;
      break;
    }
    case 0xFC: {  // JSR (abs,X): the return address is pushed between the operand bytes
      uint8_t low = cpu_readOpcode(cpu);
      // With one operand byte fetched, pc stands on the instruction's last byte, which is the form
      // RTS expects, so nothing is subtracted: 0x8002 for an instruction at 0x8000.
      cpu_pushWord(cpu, cpu->pc, false);
      uint16_t w = low | (cpu_readOpcode(cpu) << 8);
      cpu_idle(cpu);
      uint32_t bank = uint32_t(cpu->k) << 16;
      cpu->pc = cpu_readWord(cpu, bank | uint16_t(w + cpu->x), bank | uint16_t(w + cpu->x + 1), true);
      break;
    }
    case 0x60:  // RTS
      cpu_idle(cpu);
      cpu_idle(cpu);
      cpu->pc = cpu_pullWord(cpu, false) + 1;
      cpu_checkInt(cpu);
      cpu_idle(cpu);
      break;
    case 0x6B:  // RTL
      cpu_idle(cpu);
      cpu_idle(cpu);
      cpu->pc = cpu_pullWord(cpu, false) + 1;
      cpu_checkInt(cpu);
      cpu->k = cpu_pullByte(cpu);
      break;
    case 0x40:  // RTI: pulls K in emulation mode too, matching the entry frame
      cpu_idle(cpu);
      cpu_idle(cpu);
      // The flags lie on top of the frame and must come off first. The poll below then uses the
      // restored i, so a waiting IRQ can be taken right after this instruction.
      cpu_setFlags(cpu, cpu_pullByte(cpu));
      cpu->pc = cpu_pullWord(cpu, false);
      cpu_checkInt(cpu);
      cpu->k = cpu_pullByte(cpu);
      break;
    case 0x00: cpu_doSoftwareInterrupt(cpu, 0xFFE6); break;  // BRK
    case 0x02: cpu_doSoftwareInterrupt(cpu, 0xFFE4); break;  // COP

    case 0x80: cpu_doBranch(cpu, true); break;
    case 0x10: cpu_doBranch(cpu, !cpu->n); break;
    case 0x30: cpu_doBranch(cpu, cpu->n); break;
    case 0x50: cpu_doBranch(cpu, !cpu->v); break;
    case 0x70: cpu_doBranch(cpu, cpu->v); break;
    case 0x90: cpu_doBranch(cpu, !cpu->c); break;
    case 0xB0: cpu_doBranch(cpu, cpu->c); break;
    case 0xD0: cpu_doBranch(cpu, !cpu->z); break;
    case 0xF0: cpu_doBranch(cpu, cpu->z); break;
    case 0x82: {  // BRL
      uint16_t w = cpu_readOpcodeWord(cpu, false);
      // A 16-bit offset needs no sign extension, as pc wraps: at 0x8000, operand 0xFFFD gives
      // 0x8003 + 0xFFFD = 0x8000.
      cpu->pc += w;
      cpu_checkInt(cpu);
      cpu_idle(cpu);
      break;
    }
    case 0x54: cpu_doBlockMove(cpu, 1); break;   // MVN
    case 0x44: cpu_doBlockMove(cpu, -1); break;  // MVP

    case 0xCB:  // WAI: no poll; the wake-up step polls
      cpu->waiting = true;
      cpu_idle(cpu);
      cpu_idle(cpu);
      break;
    case 0xDB:  // STP
      // From the next step on, cpu_runSpecial only idles; interrupts do not end this state, but
      // cpu_reset does.
      cpu->stopped = true;
      cpu_idle(cpu);
      cpu_idle(cpu);
      break;
  }
}

// The instantiation on the plain bus, used by cpu_runOpcode; the caller must already have fetched
// opcode through cpu_readOpcode.
void cpu_doOpcode(Cpu* cpu, uint8_t opcode) { cpu_execute(cpu, opcode); }
