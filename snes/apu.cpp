#include "apu.h"

#include <cstdlib>
#include <cstring>

#include "dsp.h"
#include "snes.h"
#include "spc.h"
#include "spc_exec.h"
#include "statehandler.h"

// The console's sound-unit IPL ROM. Disassembly (all 64 bytes are code
// apart from the reset vector):
//   FFC0  MOV X,#$EF / MOV SP,X / MOV A,#0     stack at $01EF
//   FFC5  MOV (X),A / DEC X / BNE FFC5         clear $01-$EF
//   FFC9  MOV $F4,#$AA / MOV $F5,#$BB          ready signature
//   FFCF  CMP $F4,#$CC / BNE FFCF / BRA FFEF   wait for the first $CC
//   FFD6  MOV Y,$F4 / BNE FFD6                 wait for index 0
//   FFDA  CMP Y,$F4 / BNE FFE9                 next index?
//   FFDE  MOV A,$F5 / MOV $F4,Y / MOV [$00]+Y,A / INC Y / BNE FFDA
//   FFE7  INC $01                              next 256-byte page
//   FFE9  BPL FFDA / CMP Y,$F4 / BPL FFDA      a jump of 2+ ends the block
//   FFEF  MOVW YA,$F6 / MOVW $00,YA            destination from ports 2-3
//   FFF3  MOVW YA,$F4 / MOV $F4,A / MOV A,Y / MOV X,A
//   FFF9  BNE FFD6                             port 1 != 0: another block
//   FFFB  JMP [$0000+X]                        port 1 == 0: start the code
//   FFFE  reset vector $FFC0
// The bytes are the documented IPL contents; the handshake test in
// tests/apu drives this protocol exactly as a game's upload code does.
const uint8_t apu_bootRom[64] = {
    0xCD, 0xEF, 0xBD, 0xE8, 0x00, 0xC6, 0x1D, 0xD0, 0xFC, 0x8F, 0xAA, 0xF4, 0x8F, 0xBB, 0xF5, 0x78,
    0xCC, 0xF4, 0xD0, 0xFB, 0x2F, 0x19, 0xEB, 0xF4, 0xD0, 0xFC, 0x7E, 0xF4, 0xD0, 0x0B, 0xE4, 0xF5,
    0xCB, 0xF4, 0xD7, 0x00, 0xFC, 0xD0, 0xF3, 0xAB, 0x01, 0x10, 0xEF, 0x7E, 0xF4, 0x10, 0xEB, 0xBA,
    0xF6, 0xDA, 0x00, 0xBA, 0xF4, 0xC4, 0xF4, 0xDD, 0x5D, 0xD0, 0xDB, 0x1F, 0x00, 0x00, 0xC0, 0xFF,
};

Apu* apu_init(Snes* snes) {
  Apu* apu = static_cast<Apu*>(malloc(sizeof(Apu)));
  if (!apu) return nullptr;
  apu->snes = snes;
  apu->spc = spc_init(apu, apu_spcRead, apu_spcWrite, apu_spcIdle);
  apu->dsp = dsp_init(apu);
  if (!apu->spc || !apu->dsp) {
    apu_free(apu);
    return nullptr;
  }
  return apu;
}

void apu_free(Apu* apu) {
  if (!apu) return;
  spc_free(apu->spc);
  dsp_free(apu->dsp);
  free(apu);
}

void apu_reset(Apu* apu) {
  spc_reset(apu->spc, true);
  dsp_reset(apu->dsp);
  memset(apu->ram, 0, sizeof(apu->ram));
  apu->cycles = 0;
  apu->romReadable = true;
  apu->dspAdr = 0;
  memset(apu->inPorts, 0, sizeof(apu->inPorts));
  memset(apu->outPorts, 0, sizeof(apu->outPorts));
  memset(apu->timer, 0, sizeof(apu->timer));
  apu->timerSync = 0;
  apu->timersEachCycle = false;
  apu->eventMask = 31;
  apu->loopHead = 0;
  apu->loopSeen = 0;
  apu->watchSpoiled = false;
  apu->watchTimers = 0;
  apu->waitSkips = 0;
}

void apu_handleState(Apu* apu, StateHandler* sh) {
  sh_handleBools(sh, &apu->romReadable, nullptr);
  sh_handleBytes(sh, &apu->dspAdr, &apu->inPorts[0], &apu->inPorts[1], &apu->inPorts[2],
                 &apu->inPorts[3], &apu->inPorts[4], &apu->inPorts[5], &apu->outPorts[0],
                 &apu->outPorts[1], &apu->outPorts[2], &apu->outPorts[3], nullptr);
  sh_handleInts(sh, &apu->cycles, nullptr);
  for (Timer& t : apu->timer) {
    sh_handleBools(sh, &t.enabled, nullptr);
    sh_handleBytes(sh, &t.cycles, &t.divider, &t.target, &t.counter, nullptr);
  }
  sh_handleByteArray(sh, apu->ram, 0x10000);
  spc_handleState(apu->spc, sh);
  dsp_handleState(apu->dsp, sh);
  if (!sh->saving) {
    apu->timerSync = apu->cycles;
    apu->loopHead = 0;
    apu->loopSeen = 0;
  }
}

// n APU cycles of one timer. Every cycle its prescaler (cycles) counts
// down; a cycle that finds it at 0 reloads it with the period and, with the
// timer on, ticks the divider, whose reaching the target (an 8-bit compare:
// target 0 after 256 ticks) steps the 4-bit counter.
[[gnu::noinline]] static void timerRun(Timer* t, uint32_t period, uint32_t n) {
  if (n <= t->cycles) {
    t->cycles = static_cast<uint8_t>(t->cycles - n);
    return;
  }
  n -= t->cycles;  // from here the first cycle reloads
  uint32_t ticks = 1 + (n - 1) / period;
  t->cycles = static_cast<uint8_t>(period - 1 - (n - 1) % period);
  if (!t->enabled) return;
  // ticks to the next counter step, 1 to 256
  uint32_t toStep = ((t->target - t->divider - 1) & 0xFF) + 1;
  if (ticks < toStep) {
    t->divider = static_cast<uint8_t>(t->divider + ticks);
    return;
  }
  ticks -= toStep;
  uint32_t every = t->target == 0 ? 256 : t->target;
  t->counter = static_cast<uint8_t>((t->counter + 1 + ticks / every) & 0x0F);
  t->divider = static_cast<uint8_t>(ticks % every);
}

void apu_settleTimers(Apu* apu) {
  uint32_t n = apu->cycles - apu->timerSync;
  if (n == 0) return;
  apu->timerSync = apu->cycles;
  for (int i = 0; i < 3; i++) {
    Timer* t = &apu->timer[i];
    if (n <= t->cycles) {  // the common short stretch: no reload
      t->cycles = static_cast<uint8_t>(t->cycles - n);
    } else {
      timerRun(t, i == 2 ? 16 : 128, n);
    }
  }
}

// One APU cycle of the SPC700's bus: the S-DSP's sample every 32 cycles;
// the timers wait to be seen. True when the cycle has events: then the
// caller runs clockEvents, out of line, so that a bus cycle without them
// saves no registers.
static inline bool apu_clock(Apu* apu) {
  uint32_t c = apu->cycles++;
  return (c & apu->eventMask) == 0;
}

static void clockEvents(Apu* apu) {
  if (((apu->cycles - 1) & 31) == 0) dsp_cycle(apu->dsp);
  if (apu->timersEachCycle) apu_settleTimers(apu);
}

void apu_cycle(Apu* apu) {
  apu_settleTimers(apu);
  if ((apu->cycles & 31) == 0) dsp_cycle(apu->dsp);
  apu->cycles++;
  apu_settleTimers(apu);
}

[[gnu::noinline]] static uint8_t readCounter(Apu* apu, int i) {
  apu_settleTimers(apu);
  uint8_t val = apu->timer[i].counter;
  apu->timer[i].counter = 0;
  return val;
}

uint8_t apu_read(Apu* apu, uint16_t adr) {
  switch (adr) {
    case 0xF0:
    case 0xF1:
    case 0xFA:
    case 0xFB:
    case 0xFC:
      return 0;
    case 0xF2:
      return apu->dspAdr;
    case 0xF3:
      return dsp_read(apu->dsp, apu->dspAdr & 0x7F);
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF7:
    case 0xF8:
    case 0xF9:
      return apu->inPorts[adr - 0xF4];
    case 0xFD:
    case 0xFE:
    case 0xFF:
      return readCounter(apu, adr - 0xFD);
  }
  if (adr >= 0xFFC0 && apu->romReadable) return apu_bootRom[adr - 0xFFC0];
  return apu->ram[adr];
}

// $F0-$FF: the registers, each backed by its RAM byte as well
[[gnu::noinline]] static void writeRegister(Apu* apu, uint16_t adr, uint8_t val) {
  switch (adr) {
    case 0xF1:
      apu_settleTimers(apu);
      for (int i = 0; i < 3; i++) {
        bool on = (val >> i) & 1;
        if (on && !apu->timer[i].enabled) {
          apu->timer[i].divider = 0;
          apu->timer[i].counter = 0;
        }
        apu->timer[i].enabled = on;
      }
      if (val & 0x10) apu->inPorts[0] = apu->inPorts[1] = 0;
      if (val & 0x20) apu->inPorts[2] = apu->inPorts[3] = 0;
      apu->romReadable = (val & 0x80) != 0;
      break;
    case 0xF2:
      apu->dspAdr = val;
      break;
    case 0xF3:
      if (apu->dspAdr < 0x80) dsp_write(apu->dsp, apu->dspAdr, val);
      break;
    case 0xF4:
    case 0xF5:
    case 0xF6:
    case 0xF7:
      apu->outPorts[adr - 0xF4] = val;
      break;
    case 0xF8:
    case 0xF9:
      apu->inPorts[adr - 0xF4] = val;
      break;
    case 0xFA:
    case 0xFB:
    case 0xFC:
      apu_settleTimers(apu);
      apu->timer[adr - 0xFA].target = val;
      break;
  }
  apu->ram[adr] = val;
}

void apu_write(Apu* apu, uint16_t adr, uint8_t val) {
  if ((adr & 0xFFF0) == 0x00F0) return writeRegister(apu, adr, val);
  apu->ram[adr] = val;
}

[[gnu::noinline]] static uint8_t readWithEvents(Apu* apu, uint16_t adr) {
  clockEvents(apu);
  return apu_read(apu, adr);
}

[[gnu::noinline]] static void writeWithEvents(Apu* apu, uint16_t adr, uint8_t val) {
  clockEvents(apu);
  apu_write(apu, adr, val);
}

[[gnu::always_inline]] static inline uint8_t spcRead(Apu* apu, uint16_t adr) {
  if (apu_clock(apu)) return readWithEvents(apu, adr);
  // plain audio RAM: below the boot ROM and outside $F0-$FF
  if (adr < 0xFFC0 && static_cast<uint16_t>(adr - 0xF0) >= 0x10) return apu->ram[adr];
  return apu_read(apu, adr);
}

[[gnu::always_inline]] static inline void spcWrite(Apu* apu, uint16_t adr, uint8_t val) {
  if (apu_clock(apu)) return writeWithEvents(apu, adr, val);
  apu_write(apu, adr, val);
}

[[gnu::always_inline]] static inline void spcIdle(Apu* apu) {
  if (apu_clock(apu)) clockEvents(apu);
}

uint8_t apu_spcRead(void* mem, uint16_t adr) { return spcRead(static_cast<Apu*>(mem), adr); }

void apu_spcWrite(void* mem, uint16_t adr, uint8_t val) {
  spcWrite(static_cast<Apu*>(mem), adr, val);
}

void apu_spcIdle(void* mem, bool) { spcIdle(static_cast<Apu*>(mem)); }

// ---- catch-up -----------------------------------------------------------------

// The sound unit's own bus, inlined into the interpreter built over it.
struct ApuBus {
  [[gnu::always_inline]] static uint8_t read(Spc* s, uint16_t adr) {
    return spcRead(static_cast<Apu*>(s->mem), adr);
  }
  [[gnu::always_inline]] static void write(Spc* s, uint16_t adr, uint8_t val) {
    spcWrite(static_cast<Apu*>(s->mem), adr, val);
  }
  [[gnu::always_inline]] static void idle(Spc* s, bool) { spcIdle(static_cast<Apu*>(s->mem)); }
};

static void noteBackwardJump(Apu* apu, uint32_t start, int wantedCycles);

// the 32-bit counter is free running: the unsigned difference stays exact
template <void (*step)(Spc*)>
static void runInstructions(Apu* apu, uint32_t start, int wantedCycles) {
  Spc* spc = apu->spc;
  if (apu->timersEachCycle) {
    while (static_cast<int>(apu->cycles - start) < wantedCycles) step(spc);
  } else {
    while (static_cast<int>(apu->cycles - start) < wantedCycles) {
      uint16_t pc = spc->pc;
      step(spc);
      if (spc->pc < pc) noteBackwardJump(apu, start, wantedCycles);
    }
  }
}

int apu_runCycles(Apu* apu, int wantedCycles) {
  if (wantedCycles <= 0) return 0;
  uint32_t start = apu->cycles;
  apu->timersEachCycle = apu->snes && apu->snes->singleStep;
  apu->eventMask = apu->timersEachCycle ? 0 : 31;
  const Spc* spc = apu->spc;
  if (spc->read == apu_spcRead && spc->write == apu_spcWrite && spc->idle == apu_spcIdle) {
    runInstructions<SpcExec<ApuBus>::step>(apu, start, wantedCycles);
  } else {
    runInstructions<spc_runOpcode>(apu, start, wantedCycles);
  }
  apu_settleTimers(apu);
  return static_cast<int>(apu->cycles - start);
}

// ---- busy-wait skip ---------------------------------------------------------

// Between two catch-ups nothing outside the sound unit touches it: the
// ports hold still, and a timer's counter stays 0 until its next step. A
// loop that only reads the ports, the counters (finding 0), the boot ROM or
// audio RAM that no echo write can reach, and writes nothing, leaves the
// SPC700 exactly as it found it: every further pass is the same pass,
// until the catch-up ends or a counter it reads steps. Such a loop is run
// once with its bus watched and then jumped over in whole passes, the
// S-DSP taking its samples on the way (none of them can change what the
// loop reads). The rest of the catch-up runs as usual, so that it ends on
// the same instruction and cycle.

// The longest pass watched, in cycles.
constexpr uint32_t watchedPassLimit = 128;

// Whether an echo write of the S-DSP may reach adr before its registers
// change: the write offsets run below the buffer length in force, the one
// a new delay will set, and the current index.
static bool echoMayWrite(const Dsp* dsp, uint16_t adr) {
  if (!dsp->echoWrites) return false;
  uint32_t span = dsp->echoLength;
  if (dsp->echoDelay * 4u > span) span = dsp->echoDelay * 4u;
  if (dsp->echoBufferIndex + 4u > span) span = dsp->echoBufferIndex + 4u;
  return static_cast<uint16_t>(adr - dsp->echoBufferAdr) < span + 4;
}

static uint8_t watchRead(void* mem, uint16_t adr) {
  Apu* apu = static_cast<Apu*>(mem);
  uint8_t val = apu_spcRead(mem, adr);
  if ((adr & 0xFFF0) == 0x00F0) {
    if (adr == 0xF3) {
      apu->watchSpoiled = true;  // ENVX, OUTX and ENDX move with the samples
    } else if (adr >= 0xFD) {
      if (val != 0) apu->watchSpoiled = true;
      apu->watchTimers |= static_cast<uint8_t>(1 << (adr - 0xFD));
    }
  } else if (!(adr >= 0xFFC0 && apu->romReadable) && echoMayWrite(apu->dsp, adr)) {
    apu->watchSpoiled = true;
  }
  return val;
}

static void watchWrite(void* mem, uint16_t adr, uint8_t val) {
  static_cast<Apu*>(mem)->watchSpoiled = true;
  apu_spcWrite(mem, adr, val);
}

static void watchIdle(void* mem, bool waiting) {
  if (waiting) static_cast<Apu*>(mem)->watchSpoiled = true;
  apu_spcIdle(mem, waiting);
}

static bool sameCpuState(const Spc& a, const Spc& b) {
  return a.a == b.a && a.x == b.x && a.y == b.y && a.sp == b.sp && a.pc == b.pc && a.c == b.c &&
         a.z == b.z && a.v == b.v && a.n == b.n && a.i == b.i && a.h == b.h && a.p == b.p &&
         a.b == b.b && a.stopped == b.stopped && a.resetWanted == b.resetWanted;
}

// Cycles from now that timer i can run with its counter still 0 (all of
// them when it is off); 0 when the counter is not 0 now.
static uint32_t counterStillZero(Apu* apu, int i) {
  apu_settleTimers(apu);
  const Timer* t = &apu->timer[i];
  if (t->counter != 0) return 0;
  if (!t->enabled) return UINT32_MAX;
  uint32_t period = i == 2 ? 16 : 128;
  uint32_t toStep = ((t->target - t->divider - 1) & 0xFF) + 1;
  return t->cycles + (toStep - 1) * period;
}

// One pass from the loop head at pc, watched; then the skip when the pass
// was a pure wait.
static void watchPass(Apu* apu, uint32_t start, int wantedCycles) {
  Spc* s = apu->spc;
  // only over the sound unit's own bus
  if (s->read != apu_spcRead || s->write != apu_spcWrite || s->idle != apu_spcIdle) return;
  const Spc before = *s;
  const uint32_t from = apu->cycles;
  apu->watchSpoiled = false;
  apu->watchTimers = 0;
  s->read = watchRead;
  s->write = watchWrite;
  s->idle = watchIdle;
  // the catch-up's own end still holds
  while (static_cast<int>(apu->cycles - start) < wantedCycles) {
    spc_runOpcode(s);
    if (apu->watchSpoiled || s->pc == before.pc || apu->cycles - from >= watchedPassLimit) break;
  }
  s->read = before.read;
  s->write = before.write;
  s->idle = before.idle;
  if (apu->watchSpoiled || !sameCpuState(before, *s)) return;
  const uint32_t pass = apu->cycles - from;
  const int left = wantedCycles - static_cast<int>(apu->cycles - start);
  if (left <= 0) return;
  // whole passes that end by the catch-up's end, all their counter reads
  // before the next step
  uint32_t passes = static_cast<uint32_t>(left) / pass;
  for (int i = 0; i < 3; i++) {
    if (!((apu->watchTimers >> i) & 1)) continue;
    uint32_t room = counterStillZero(apu, i);
    if (room / pass < passes) passes = room / pass;
  }
  if (passes == 0) return;
  const uint32_t n = passes * pass;
  const uint32_t first = (0u - apu->cycles) & 31;  // the first sample's cycle
  dsp_runSamples(apu->dsp, n > first ? (n - first + 31) / 32 : 0);
  apu->cycles += n;
  apu->waitSkips++;
}

// After a jump back: a second jump back to the same place within a short
// pass makes it a loop worth watching.
[[gnu::noinline]] static void noteBackwardJump(Apu* apu, uint32_t start, int wantedCycles) {
  uint16_t head = apu->spc->pc;
  if (head == apu->loopHead && apu->cycles - apu->loopSeen <= watchedPassLimit) {
    watchPass(apu, start, wantedCycles);
  }
  apu->loopHead = apu->spc->pc;
  apu->loopSeen = apu->cycles;
}
