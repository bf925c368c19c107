#include "snes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "apu.h"
#include "cart.h"
#include "cpu.h"
#include "dma.h"
#include "input.h"
#include "ppu.h"
#include "snes_bus.h"
#include "snes_other.h"
#include "spc.h"
#include "statehandler.h"

// ---- machine ----

Snes* snes_init() {
  Snes* snes = static_cast<Snes*>(calloc(1, sizeof(Snes)));
  if (!snes) return nullptr;
  snes->cpu = cpu_init(snes, snes_cpuRead, snes_cpuWrite, snes_cpuIdle);
  if (snes->cpu) snes->cpu->fastBus = snes;
  snes->apu = apu_init(snes);
  snes->dma = dma_init(snes);
  snes->ppu = ppu_init(snes);
  snes->cart = cart_init(snes);
  snes->input1 = input_init(snes);
  snes->input2 = input_init(snes);
  snes->palTiming = false;
  // Every page closed until a cartridge is loaded, and none with time 0.
  if (snes->cart) snes_mapPages(snes);
  if (!snes->cpu || !snes->apu || !snes->dma || !snes->ppu || !snes->cart || !snes->input1 || !snes->input2) {
    snes_free(snes);
    return nullptr;
  }
  return snes;
}

void snes_free(Snes* snes) {
  if (!snes) return;
  if (snes->cpu) cpu_free(snes->cpu);
  if (snes->apu) apu_free(snes->apu);
  if (snes->dma) dma_free(snes->dma);
  if (snes->ppu) ppu_free(snes->ppu);
  if (snes->cart) cart_free(snes->cart);
  if (snes->input1) input_free(snes->input1);
  if (snes->input2) input_free(snes->input2);
  free(snes);
}

void snes_reset(Snes* snes, bool hard) {
  cpu_reset(snes->cpu, hard);
  apu_reset(snes->apu);
  dma_reset(snes->dma);
  ppu_reset(snes->ppu);
  input_reset(snes->input1);
  input_reset(snes->input2);
  cart_reset(snes->cart);
  if (hard) memset(snes->ram, 0, sizeof(snes->ram));
  snes->ramAdr = 0;
  snes->hPos = 0;
  snes->vPos = 0;
  snes->frames = 0;
  snes->cycles = 0;
  snes->syncCycle = 0;
  snes->apuCatchupCycles = 0.0;
  snes->fastLimit = 0;
  snes->busyLimit = 0;
  snes->dmaLimit = 0;
  snes->apuSteps = 0;
  snes->hIrqEnabled = false;
  snes->vIrqEnabled = false;
  snes->nmiEnabled = false;
  snes->hTimer = 0x1FF;
  snes->vTimer = 0x1FF;
  snes->inNmi = false;
  snes->irqCondition = false;
  snes->inIrq = false;
  snes->inVblank = false;
  memset(snes->portAutoRead, 0, sizeof(snes->portAutoRead));
  snes->autoJoyRead = false;
  snes->autoJoyTimer = 0;
  snes->ppuLatch = false;
  snes->multiplyA = 0xFF;
  snes->multiplyResult = 0xFE01;
  snes->divideA = 0xFFFF;
  snes->divideResult = 0x0101;
  snes->openBus = 0;
  // The pages follow the cartridge (cart_load) and the ROM access time.
  if (snes->fastMem) {
    snes->fastMem = false;
    snes_mapPages(snes);
  }
}

void snes_handleMachineState(Snes* snes, StateHandler* sh) {
  if (sh->saving) snes_settleApu(snes);
  sh_handleBools(sh, &snes->palTiming, &snes->hIrqEnabled, &snes->vIrqEnabled, &snes->nmiEnabled, &snes->inNmi,
                 &snes->irqCondition, &snes->inIrq, &snes->inVblank, &snes->autoJoyRead, &snes->ppuLatch,
                 &snes->fastMem, nullptr);
  sh_handleBytes(sh, &snes->multiplyA, &snes->openBus, nullptr);
  sh_handleWords(sh, &snes->hPos, &snes->vPos, &snes->hTimer, &snes->vTimer, &snes->portAutoRead[0],
                 &snes->portAutoRead[1], &snes->portAutoRead[2], &snes->portAutoRead[3], &snes->autoJoyTimer,
                 &snes->multiplyResult, &snes->divideA, &snes->divideResult, nullptr);
  sh_handleInts(sh, &snes->ramAdr, &snes->frames, nullptr);
  sh_handleLongLongs(sh, &snes->cycles, &snes->syncCycle, nullptr);
  sh_handleDoubles(sh, &snes->apuCatchupCycles, nullptr);
  sh_handleByteArray(sh, snes->ram, sizeof(snes->ram));
  if (!sh->saving) {
    // The window is set anew by the next access through the callbacks.
    snes->fastLimit = 0;
    snes->busyLimit = 0;
    snes->dmaLimit = 0;
    snes->apuSteps = 0;
    // The port address is 17 bits wide; the timers 9.
    snes->ramAdr &= 0x1FFFF;
    snes->hTimer &= 0x1FF;
    snes->vTimer &= 0x1FF;
  }
}

void snes_handleState(Snes* snes, StateHandler* sh) {
  snes_handleMachineState(snes, sh);
  cpu_handleState(snes->cpu, sh);
  dma_handleState(snes->dma, sh);
  ppu_handleState(snes->ppu, sh);
  apu_handleState(snes->apu, sh);
  input_handleState(snes->input1, sh);
  input_handleState(snes->input2, sh);
  // Last, because its length depends on the cartridge.
  cart_handleState(snes->cart, sh);
}

// ---- scheduler ----

static void snes_startVblank(Snes* snes) {
  ppu_handleVblank(snes->ppu);
  snes->inVblank = true;
  snes->inNmi = true;
  if (snes->autoJoyRead) snes_doAutoJoypad(snes);
  if (snes->nmiEnabled) cpu_nmi(snes->cpu);
}

void snes_doAutoJoypad(Snes* snes) {
  memset(snes->portAutoRead, 0, sizeof(snes->portAutoRead));
  snes->autoJoyTimer = 4224;
  input_latch(snes->input1, true);
  input_latch(snes->input2, true);
  input_latch(snes->input1, false);
  input_latch(snes->input2, false);
  for (int b = 15; b >= 0; b--) {
    uint8_t v = input_read(snes->input1);
    uint8_t w = input_read(snes->input2);
    snes->portAutoRead[0] |= static_cast<uint16_t>((v & 1) << b);
    snes->portAutoRead[2] |= static_cast<uint16_t>(((v >> 1) & 1) << b);
    snes->portAutoRead[1] |= static_cast<uint16_t>((w & 1) << b);
    snes->portAutoRead[3] |= static_cast<uint16_t>(((w >> 1) & 1) << b);
  }
}

static void snes_endFrame(Snes* snes) {
  snes->frames++;
  snes->vPos = 0;
}

// Applied to the new hPos at the end of a step.
static void snes_lineEnd(Snes* snes) {
  Ppu* ppu = snes->ppu;
  uint16_t h = snes->hPos;
  bool longFrame = ppu->frameInterlace && ppu->evenFrame;  // one extra line
  if (!snes->palTiming) {
    if (h == 1360) {
      // Line 240 of odd non-interlaced frames is 4 cycles short.
      if (snes->vPos == 240 && !ppu->evenFrame && !ppu->frameInterlace) {
        snes->hPos = 0;
        snes->vPos = 241;
      }
    } else if (h == 1364) {
      snes->hPos = 0;
      snes->vPos++;
      if ((snes->vPos == 262 && !longFrame) || snes->vPos == 263) snes_endFrame(snes);
    }
    return;
  }
  if (h == 1364) {
    if (snes->vPos == 311) {
      // Line 311 of odd interlaced frames is 4 cycles long.
      if (!ppu->evenFrame && ppu->frameInterlace) return;
      snes->hPos = 0;
      snes->vPos = 312;
      if (!longFrame) snes_endFrame(snes);
    } else {
      snes->hPos = 0;
      snes->vPos++;
      if (snes->vPos == 313) snes_endFrame(snes);
    }
  } else if (h == 1368) {
    snes->hPos = 0;
    snes->vPos = 312;
    if (!longFrame) snes_endFrame(snes);
  }
}

// owed plus count additions of step, each rounded as one addition rounds
// it. Within one binade [2^E, 2^(E+1)) of positive doubles, adding step
// always moves by the same multiple of the binade's unit u (step rounded to
// u), unless step lies exactly halfway between two multiples, where the
// rounding goes by parity. So while the sum stays inside the binade, k
// additions are owed + k * that move, exactly (every term a multiple of u
// below 2^(E+1)); the addition that leaves the binade and those of a binade
// with a tie are made one by one; those below 4, where a binade holds too
// few steps for the shortcut to pay (the balance after a catch-up lies
// there, at or below zero when the APU ran past its debt), and from 2^30,
// where its exactness is not shown, four in a row before the next look.
static inline double snes_addSteps(double owed, double step, int count) {
  while (count >= 12) {
    // Below 2^30 the unit is far below step, so step - move is exact too.
    if (!(owed >= 4.0) || owed >= 0x1p30) {
      owed = owed + step + step + step + step;
      count -= 4;
      continue;
    }
    uint64_t exponent = std::bit_cast<uint64_t>(owed) >> 52;  // biased; the sign bit is clear
    double top = std::bit_cast<double>((exponent + 1) << 52);
    double half = std::bit_cast<double>((exponent - 53) << 52);  // u / 2
    double sum = owed + step;
    double move = sum - owed;  // exact while owed + step < top
    double off = step - move;
    if (sum >= top || off == half || off == -half) {
      owed = sum;
      count--;
      continue;
    }
    // The additions that stay below top: (top - owed) is exact, the
    // quotient only a first guess.
    double k = std::floor((top - owed) / move);
    if (k > count) k = count;
    while (k > 0 && owed + k * move >= top) k--;
    if (k < 1) k = 1;  // owed + move < top holds
    owed += k * move;
    count -= static_cast<int>(k);
  }
  // Four at a time, since an access is three or four steps.
  for (; count >= 4; count -= 4) owed = owed + step + step + step + step;
  for (; count > 0; count--) owed += step;
  return owed;
}

static inline void snes_settle(Snes* snes) {
  if (snes->apuSteps == 0) return;
  const double perStep = snes->palTiming ? 2 * apuCyclesPerMasterPal : 2 * apuCyclesPerMaster;
  snes->apuCatchupCycles = snes_addSteps(snes->apuCatchupCycles, perStep, static_cast<int>(snes->apuSteps));
  snes->apuSteps = 0;
}

void snes_settleApu(Snes* snes) { snes_settle(snes); }

static inline void snes_step(Snes* snes) {
  snes->apuSteps++;
  if (snes->singleStep) snes_settle(snes);
  snes->cycles += 2;
  uint16_t h = snes->hPos;
  if (snes->hIrqEnabled || snes->vIrqEnabled) {
    bool condition = (!snes->vIrqEnabled || snes->vPos == snes->vTimer) &&
                     (!snes->hIrqEnabled || h == snes->hTimer * 4);
    if (condition && !snes->irqCondition) {
      snes->inIrq = true;
      cpu_setIrq(snes->cpu, true);
    }
    snes->irqCondition = condition;
  } else {
    snes->irqCondition = false;
  }
  if (h == 0) {
    if (snes->vPos == 0) {
      snes->inVblank = false;
      snes->inNmi = false;
      ppu_handleFrameStart(snes->ppu);
    } else if (snes->vPos == 225) {
      if (!ppu_checkOverscan(snes->ppu)) snes_startVblank(snes);
    } else if (snes->vPos == 240) {
      if (!snes->inVblank) snes_startVblank(snes);
    }
  } else if (h == 16) {
    if (snes->vPos == 0) snes->dma->hdmaInitRequested = true;
  } else if (h == 512) {
    // Lines 1-224, or 1-239 with overscan; the bound only matters for a
    // loaded state that claims to be outside vertical blank further down.
    if (!snes->inVblank && snes->vPos != 0 && snes->vPos < 240) ppu_runLine(snes->ppu, snes->vPos);
  } else if (h == 1104) {
    if (!snes->inVblank) snes->dma->hdmaRunRequested = true;
  }
  if (snes->autoJoyTimer != 0) snes->autoJoyTimer -= 2;
  snes->hPos = static_cast<uint16_t>(h + 2);
  if (snes->hPos >= 1360) snes_lineEnd(snes);
}

void snes_runCycle(Snes* snes) {
  snes_step(snes);
  snes_settleApu(snes);
}

// The first step start position at or after h at which a step can do more
// than count time: the event positions that do something on this line
// (snes_step): the line and frame starts on lines 0, 225 and 240, the HDMA
// set-up on line 0, the line render on the visible lines and the HDMA run
// outside vertical blank; the line end always, and with the H IRQ on its
// compare position. Every other step is a plain one, however many event
// positions it passes. The line end is the step that reaches 1364, or 1360
// on NTSC line 240, which can be 4 cycles short (snes_lineEnd); the steps
// reaching 1360 and 1362 do nothing there on any other line. Past 1362 (PAL
// line 311 of odd interlaced frames) every step goes one by one.
static inline int snes_nextSpecialStep(const Snes* snes, int h) {
  int v = snes->vPos;
  int next = (snes->palTiming || v != 240) ? 1362 : 1358;
  if (!snes->inVblank && h <= 1104) next = (h <= 512 && v != 0 && v < 240) ? 512 : 1104;
  if (v == 0 && h <= 16) next = h <= 0 ? 0 : 16;
  if (h <= 0 && (v == 225 || v == 240)) next = 0;
  if (snes->hIrqEnabled) {
    int compare = snes->hTimer * 4;
    if (compare >= h && compare < next) next = compare;
  }
  return next;
}

// The auto-joypad read's busy time counted down by cycles.
static inline void snes_countJoypad(Snes* snes, int cycles) {
  if (snes->autoJoyTimer != 0) {
    snes->autoJoyTimer = snes->autoJoyTimer > cycles ? static_cast<uint16_t>(snes->autoJoyTimer - cycles) : 0;
  }
}

// The IRQ condition at a step that is not at the H compare position: with
// the H IRQ on it is false there; with V alone it holds for the whole line.
static inline bool snes_lineIrqCondition(const Snes* snes) {
  return snes->vIrqEnabled && !snes->hIrqEnabled && snes->vPos == snes->vTimer;
}

// count steps that cross no special position: the same effect as count
// calls of snes_step, with the machine's fields kept in registers.
static inline void snes_plainSteps(Snes* snes, int count) {
  snes->apuSteps += static_cast<uint32_t>(count);
  snes->cycles += static_cast<uint64_t>(2 * count);
  // No step here starts at the H compare position, so with the H IRQ on
  // the condition is false throughout; with V alone it is constant.
  bool condition = snes_lineIrqCondition(snes);
  if (condition && !snes->irqCondition) {
    snes->inIrq = true;
    cpu_setIrq(snes->cpu, true);
  }
  snes->irqCondition = condition;
  snes_countJoypad(snes, 2 * count);
  snes->hPos = static_cast<uint16_t>(snes->hPos + 2 * count);
}

// Out of line: with the event steps inlined, every bus callback would
// save and restore all registers for the rare line events.
[[gnu::noinline]] static void snes_runSteps(Snes* snes, int steps) {
  while (steps > 0) {
    // The plain steps up to the next special one, then that one.
    int h = snes->hPos;
    int plain = snes->singleStep ? 0 : std::max((snes_nextSpecialStep(snes, h) - h) >> 1, 0);
    if (plain >= steps) {
      snes_plainSteps(snes, steps);
      return;
    }
    if (plain > 0) snes_plainSteps(snes, plain);
    snes_step(snes);
    steps -= plain + 1;
  }
}

// cycles master cycles, plus the 40-cycle memory refresh when they cross
// hPos 536.
static inline void snes_runTimed(Snes* snes, int cycles) {
  int h = snes->hPos;
  if (h <= 535 && h + cycles > 535) cycles += 40;
  int steps = (cycles + 1) >> 1;
  // Most accesses end before the next event position.
  if (steps > 0 && steps <= (snes_nextSpecialStep(snes, h) - h) >> 1 && !snes->singleStep) {
    snes_plainSteps(snes, steps);
  } else {
    snes_runSteps(snes, steps);
  }
}

void snes_runCycles(Snes* snes, int cycles) {
  snes_runTimed(snes, cycles);
  snes_settleApu(snes);
}

// A DMA or HDMA slot. A transfer's slots follow one another with nothing
// in between but their transfers, which change what the window depends on
// only through the CPU registers (snes_writeReg closes it): up to the next
// event step and short of the refresh, while the IRQ condition keeps its
// value between events, a slot is its time alone. Out of line, so that a
// slot inside the window saves no registers.
[[gnu::noinline]] static void snes_slotSteps(Snes* snes, int cycles) {
  snes_runTimed(snes, cycles);
  snes->dmaLimit = 0;
  bool condition = snes_lineIrqCondition(snes);
  if (snes->singleStep || snes->irqCondition != condition) return;
  int h = snes->hPos;
  int limit = snes_nextSpecialStep(snes, h);
  if (h <= 535 && limit > 534) limit = 534;
  snes->dmaLimit = static_cast<uint16_t>(limit);
}

void snes_dmaTime(Snes* snes, int cycles) {
  snes_fastTime(snes, cycles);
  snes_countJoypad(snes, cycles);
}

static inline void snes_slotTimed(Snes* snes, int cycles) {
  if (snes->hPos + cycles <= snes->dmaLimit) {
    snes_dmaTime(snes, cycles);
    return;
  }
  snes_slotSteps(snes, cycles);
}

void snes_dmaCycles(Snes* snes, int cycles) { snes_slotTimed(snes, cycles); }

// The master cycles to the next point of a grid of syncCycles.
static inline int snes_syncCount(Snes* snes, bool start, int syncCycles) {
  uint64_t n = static_cast<uint64_t>(syncCycles);
  if (start) {
    snes->syncCycle = snes->cycles;
    return static_cast<int>(n - snes->cycles % n);
  }
  return static_cast<int>(n - (snes->cycles - snes->syncCycle) % n);
}

void snes_dmaSyncCycles(Snes* snes, bool start, int syncCycles) {
  snes_slotTimed(snes, snes_syncCount(snes, start, syncCycles));
}

void snes_syncCycles(Snes* snes, bool start, int syncCycles) {
  snes_runTimed(snes, snes_syncCount(snes, start, syncCycles));
  snes_settleApu(snes);
}

void snes_runFrame(Snes* snes) {
  snes->inFrame = true;
  cpu_runWhile(snes->cpu, snes, true, false);
  cpu_runWhile(snes->cpu, snes, false, true);
  snes->inFrame = false;
  snes_catchupApu(snes);
}

void snes_runCpuCycle(Snes* snes) { cpu_runOpcode(snes->cpu); }

void snes_runSpcCycle(Snes* snes) { spc_runOpcode(snes->apu->spc); }

void snes_catchupApu(Snes* snes) {
  snes_settle(snes);
  int ran = apu_runCycles(snes->apu, static_cast<int>(snes->apuCatchupCycles));
  snes->apuCatchupCycles -= ran;
}

// ---- memory map ----

static inline bool isWram(uint8_t bank) { return bank == 0x7E || bank == 0x7F; }

static constexpr uint8_t snes_systemAccessTime(int page) {
  return page < 0x20 ? 8 : page < 0x40 ? 6 : page < 0x42 ? 12 : page < 0x60 ? 6 : 8;
}

// Access times of $0000-$7FFF in banks $00-$3F and $80-$BF by 256-byte
// page: every boundary falls on a page.
struct SystemAccessTimes {
  uint8_t cycles[0x80];
  constexpr SystemAccessTimes() : cycles() {
    for (int page = 0; page < 0x80; page++) cycles[page] = snes_systemAccessTime(page);
  }
};
static constexpr SystemAccessTimes systemAccessTimes;

static inline int snes_accessTime(const Snes* snes, uint32_t adr) {
  uint8_t bank = static_cast<uint8_t>(adr >> 16);
  uint16_t offset = static_cast<uint16_t>(adr);
  if ((bank & 0x40) || (offset & 0x8000)) return (snes->fastMem && bank >= 0x80) ? 6 : 8;
  return systemAccessTimes.cycles[offset >> 8];
}

int snes_getAccessTime(Snes* snes, uint32_t adr) { return snes_accessTime(snes, adr); }

uint8_t snes_readBBus(Snes* snes, uint8_t adr) {
  if (adr < 0x40) return ppu_read(snes->ppu, adr);
  if (adr < 0x80) {
    snes_catchupApu(snes);
    return snes->apu->outPorts[adr & 3];
  }
  if (adr == 0x80) {
    uint8_t v = snes->ram[snes->ramAdr];
    snes->ramAdr = (snes->ramAdr + 1) & 0x1FFFF;
    return v;
  }
  return snes->openBus;
}

void snes_writeBBus(Snes* snes, uint8_t adr, uint8_t val) {
  if (adr < 0x40) {
    ppu_write(snes->ppu, adr, val);
    return;
  }
  if (adr < 0x80) {
    // The APU runs up to now first, so it sees the old value until this write.
    snes_catchupApu(snes);
    snes->apu->inPorts[adr & 3] = val;
    return;
  }
  switch (adr) {
    case 0x80:
      snes->ram[snes->ramAdr] = val;
      snes->ramAdr = (snes->ramAdr + 1) & 0x1FFFF;
      break;
    case 0x81: snes->ramAdr = (snes->ramAdr & 0x1FF00) | val; break;
    case 0x82: snes->ramAdr = (snes->ramAdr & 0x100FF) | static_cast<uint32_t>(val) << 8; break;
    case 0x83: snes->ramAdr = (snes->ramAdr & 0x0FFFF) | static_cast<uint32_t>(val & 1) << 16; break;
    default: break;
  }
}

uint8_t snes_readReg(Snes* snes, uint16_t adr) {
  switch (adr) {
    case 0x4210: {
      // Bit 1: CPU version 2.
      uint8_t v = static_cast<uint8_t>(snes->inNmi << 7 | (snes->openBus & 0x70) | 0x02);
      snes->inNmi = false;
      return v;
    }
    case 0x4211: {
      uint8_t v = static_cast<uint8_t>(snes->inIrq << 7 | (snes->openBus & 0x7F));
      snes->inIrq = false;
      cpu_setIrq(snes->cpu, false);
      return v;
    }
    case 0x4212: {
      bool hblank = snes->hPos < 4 || snes->hPos > 1095;
      return static_cast<uint8_t>(snes->inVblank << 7 | hblank << 6 | (snes->openBus & 0x3E) |
                                  (snes->autoJoyTimer != 0 ? 1 : 0));
    }
    case 0x4213: return static_cast<uint8_t>(snes->ppuLatch << 7);
    case 0x4214: return snes->divideResult & 0xFF;
    case 0x4215: return snes->divideResult >> 8;
    case 0x4216: return snes->multiplyResult & 0xFF;
    case 0x4217: return snes->multiplyResult >> 8;
    case 0x4218: case 0x4219: case 0x421A: case 0x421B:
    case 0x421C: case 0x421D: case 0x421E: case 0x421F: {
      uint16_t w = snes->portAutoRead[(adr - 0x4218) >> 1];
      return (adr & 1) ? w >> 8 : w & 0xFF;
    }
    default: return snes->openBus;
  }
}

void snes_writeReg(Snes* snes, uint16_t adr, uint8_t val) {
  // Interrupts, timers, DMA and the access times change here; the window
  // is set anew by the next access through the callbacks, that of DMA
  // slots by the next slot that runs the steps.
  snes->fastLimit = 0;
  snes->busyLimit = 0;
  snes->dmaLimit = 0;
  switch (adr) {
    case 0x4200:
      snes->autoJoyRead = val & 1;
      if (!snes->autoJoyRead) snes->autoJoyTimer = 0;
      snes->hIrqEnabled = val & 0x10;
      snes->vIrqEnabled = val & 0x20;
      if (!snes->hIrqEnabled && !snes->vIrqEnabled) {
        snes->inIrq = false;
        cpu_setIrq(snes->cpu, false);
      }
      // An NMI enabled inside vertical blank fires at once.
      if ((val & 0x80) && !snes->nmiEnabled && snes->inNmi) cpu_nmi(snes->cpu);
      snes->nmiEnabled = val & 0x80;
      break;
    case 0x4201:
      if (!(val & 0x80) && snes->ppuLatch) ppu_read(snes->ppu, 0x37);  // latches the counters
      snes->ppuLatch = val & 0x80;
      break;
    case 0x4202: snes->multiplyA = val; break;
    case 0x4203: snes->multiplyResult = static_cast<uint16_t>(snes->multiplyA * val); break;
    case 0x4204: snes->divideA = static_cast<uint16_t>((snes->divideA & 0xFF00) | val); break;
    case 0x4205: snes->divideA = static_cast<uint16_t>((snes->divideA & 0x00FF) | val << 8); break;
    case 0x4206:
      if (val != 0) {
        snes->divideResult = snes->divideA / val;
        snes->multiplyResult = snes->divideA % val;
      } else {
        snes->divideResult = 0xFFFF;
        snes->multiplyResult = snes->divideA;
      }
      break;
    case 0x4207: snes->hTimer = static_cast<uint16_t>((snes->hTimer & 0x100) | val); break;
    case 0x4208: snes->hTimer = static_cast<uint16_t>((snes->hTimer & 0xFF) | (val & 1) << 8); break;
    case 0x4209: snes->vTimer = static_cast<uint16_t>((snes->vTimer & 0x100) | val); break;
    case 0x420A: snes->vTimer = static_cast<uint16_t>((snes->vTimer & 0xFF) | (val & 1) << 8); break;
    case 0x420B: dma_startDma(snes->dma, val, false); break;
    case 0x420C: dma_startDma(snes->dma, val, true); break;
    case 0x420D:
      if (snes->fastMem != (val & 1)) {
        snes->fastMem = val & 1;
        snes_mapPages(snes);
      }
      break;
    default: break;  // $420E-$421F
  }
}

void snes_mapPages(Snes* snes) {
  for (uint32_t page = 0; page < 2048; page++) {
    uint32_t adr = page << 13;
    uint8_t bank = static_cast<uint8_t>(page >> 3);
    uint8_t* mem = nullptr;
    uint16_t readTime = snes_closedTime;
    uint16_t writeTime = snes_closedTime;
    if (isWram(bank)) {
      mem = snes->ram + (adr & 0x1FFFF);
      readTime = writeTime = 8;
    } else if (!(bank & 0x40) && (adr & 0xE000) == 0) {
      mem = snes->ram;
      readTime = writeTime = 8;
    } else if (const uint8_t* rom = cart_romByte(snes->cart, adr)) {
      // Whole 8 KiB pages only: a smaller image mirrors inside one and
      // goes through the callbacks. Never written through: the write time
      // stays closed.
      if (snes->cart->romPageMask >= 0x1FFF) {
        mem = const_cast<uint8_t*>(rom);
        readTime = static_cast<uint16_t>(snes_accessTime(snes, adr));
      }
    }
    snes->pages[page] = mem;
    snes->readTimes[page] = readTime;
    snes->writeTimes[page] = writeTime;
  }
}

uint8_t snes_rread(Snes* snes, uint32_t adr) {
  uint8_t bank = static_cast<uint8_t>(adr >> 16);
  uint16_t offset = static_cast<uint16_t>(adr);
  if (isWram(bank)) return snes->ram[adr & 0x1FFFF];
  if (const uint8_t* rom = cart_romByte(snes->cart, adr)) return *rom;
  if ((bank & 0x40) || (offset & 0x8000)) return cart_read(snes->cart, bank, offset);
  if (offset < 0x2000) return snes->ram[offset];
  if (offset >= 0x2100 && offset < 0x2200) return snes_readBBus(snes, offset & 0xFF);
  if (offset == 0x4016) return static_cast<uint8_t>(input_read(snes->input1) | (snes->openBus & 0xFC));
  if (offset == 0x4017) return static_cast<uint8_t>(input_read(snes->input2) | (snes->openBus & 0xE0) | 0x1C);
  if (offset >= 0x4200 && offset < 0x4220) return snes_readReg(snes, offset);
  if (offset >= 0x4300 && offset < 0x4380) return dma_read(snes->dma, offset);
  return cart_read(snes->cart, bank, offset);
}

uint8_t snes_read(Snes* snes, uint32_t adr) {
  uint8_t v = snes_rread(snes, adr);
  snes->openBus = v;
  return v;
}

void snes_write(Snes* snes, uint32_t adr, uint8_t val) {
  snes->openBus = val;
  uint8_t bank = static_cast<uint8_t>(adr >> 16);
  uint16_t offset = static_cast<uint16_t>(adr);
  if (isWram(bank)) {
    snes->ram[adr & 0x1FFFF] = val;
  } else if (!(bank & 0x40)) {
    if (offset < 0x2000) {
      snes->ram[offset] = val;
    } else if (offset >= 0x2100 && offset < 0x2200) {
      snes_writeBBus(snes, offset & 0xFF, val);
    } else if (offset == 0x4016) {
      input_latch(snes->input1, val & 1);
      input_latch(snes->input2, val & 1);
    } else if (offset >= 0x4200 && offset < 0x4220) {
      snes_writeReg(snes, offset, val);
    } else if (offset >= 0x4300 && offset < 0x4380) {
      dma_write(snes->dma, offset, val);
    }
  }
  // The cartridge sees every write and keeps only those to its RAM.
  cart_write(snes->cart, bank, offset, val);
}

// After an access through the callbacks: the window up to the first
// position at which an access can do more than its memory operation and
// time. Closed while a DMA or HDMA is pending, the IRQ condition has yet to
// reach the value it keeps between events, with every step one at a time,
// or when the CPU's callbacks are not the machine's (a tap must see every
// access). While the auto-joypad read counts it is busyLimit instead, which
// the callbacks serve (snes_busyTime). The APU balance's steps stay pending
// (apuSteps) until something reads the balance: added at once they give the
// same sum as added at every access, which an access crossing an event then
// need not pay for.
static inline void snes_endAccess(Snes* snes) {
  snes->fastLimit = 0;
  snes->busyLimit = 0;
  const Cpu* cpu = snes->cpu;
  if (snes->singleStep || dma_pending(snes->dma)) return;
  if (cpu->read != snes_cpuRead || cpu->write != snes_cpuWrite || cpu->idle != snes_cpuIdle) return;
  bool condition = snes_lineIrqCondition(snes);
  if (snes->irqCondition != condition) return;
  // Up to the next event step, and short of the refresh: an access that
  // ends past 535 from at or before it takes the refresh.
  int h = snes->hPos;
  int limit = snes_nextSpecialStep(snes, h);
  if (h <= 535 && limit > 534) limit = 534;
  if (snes->autoJoyTimer != 0) {
    snes->busyLimit = static_cast<uint16_t>(limit);
  } else {
    snes->fastLimit = static_cast<uint16_t>(limit);
  }
}

// The time of a plain access inside busyLimit: that of the inline bus,
// with the auto-joypad timer counted down as the steps would.
static inline void snes_busyTime(Snes* snes, int cycles) {
  snes_fastTime(snes, cycles);
  snes->autoJoyTimer = snes->autoJoyTimer > cycles ? static_cast<uint16_t>(snes->autoJoyTimer - cycles) : 0;
}

// Whether a write of adr, not plain memory, leaves what the window depends
// on as it was: every one but those of the interrupt, timer, DMA and
// access-time registers ($4200, $4207-$420D). No read changes any of it.
static inline bool snes_keepsWindow(uint32_t adr) {
  uint16_t offset = static_cast<uint16_t>(adr);
  if ((adr & 0x400000) || offset < 0x4200 || offset > 0x420D) return true;
  return offset >= 0x4201 && offset <= 0x4206;
}

// The memory operation of an access at the end of its time: work RAM and
// plain ROM (plain) without the call into the full map; work RAM, where no
// cartridge layout maps its RAM, for a plain write.
static inline uint8_t snes_readAt(Snes* snes, uint32_t page, uint32_t adr, bool plain) {
  uint8_t v = plain ? snes->pages[page][adr & 0x1FFF] : snes_rread(snes, adr);
  snes->openBus = v;
  return v;
}

static inline void snes_writeAt(Snes* snes, uint32_t page, uint32_t adr, uint8_t val, bool plain) {
  if (plain) {
    snes->openBus = val;
    snes->pages[page][adr & 0x1FFF] = val;
  } else {
    snes_write(snes, adr, val);
  }
}

uint8_t snes_cpuRead(void* mem, uint32_t adr) {
  Snes* snes = static_cast<Snes*>(mem);
  uint32_t page = snes_page(adr);
  if (snes->hPos + snes->readTimes[page] <= snes->busyLimit) {
    snes_busyTime(snes, snes->readTimes[page]);
    uint8_t v = snes->pages[page][adr & 0x1FFF];
    snes->openBus = v;
    return v;
  }
  // A plain page's time is its access time.
  bool plain = snes->readTimes[page] != snes_closedTime;
  int cycles = plain ? snes->readTimes[page] : snes_accessTime(snes, adr);
  // Inside the window an I/O read is its time and its effect, and the
  // window stays.
  if (snes->hPos + cycles <= snes->fastLimit) {
    snes_fastTime(snes, cycles);
    return snes_readAt(snes, page, adr, plain);
  }
  if (dma_pending(snes->dma)) dma_handleDma(snes->dma, cycles);
  // The read happens at the end of its cycles and sees their events.
  snes_runTimed(snes, cycles);
  uint8_t v = snes_readAt(snes, page, adr, plain);
  snes_endAccess(snes);
  return v;
}

void snes_cpuWrite(void* mem, uint32_t adr, uint8_t val) {
  Snes* snes = static_cast<Snes*>(mem);
  uint32_t page = snes_page(adr);
  if (snes->hPos + snes->writeTimes[page] <= snes->busyLimit) {
    snes_busyTime(snes, snes->writeTimes[page]);
    snes->openBus = val;
    snes->pages[page][adr & 0x1FFF] = val;
    return;
  }
  bool plain = snes->writeTimes[page] != snes_closedTime;
  int cycles = plain ? snes->writeTimes[page] : snes_accessTime(snes, adr);
  // Likewise for a write that keeps the window; a register write closes
  // it regardless (snes_writeReg), so it is put back.
  int limit = snes->fastLimit;
  if (snes->hPos + cycles <= limit && snes_keepsWindow(adr)) {
    snes_fastTime(snes, cycles);
    snes_writeAt(snes, page, adr, val, plain);
    snes->fastLimit = static_cast<uint16_t>(limit);
    return;
  }
  if (dma_pending(snes->dma)) dma_handleDma(snes->dma, cycles);
  snes_runTimed(snes, cycles);
  snes_writeAt(snes, page, adr, val, plain);
  snes_endAccess(snes);
}

// More idle cycles of a CPU in WAI or STP, as many as its own step loop
// would make before anything can change for it or for snes_runFrame: it
// stops short of a wake-up and of a pending DMA that takes time, and runs
// each event step's cycle as the CPU's next step would (snes_cpuIdle), so
// those go through the normal path on the same step as ever. HDMA requests
// with no channel on it serves where the next cycle would, first: they take
// no time. Each cycle is 6 master cycles, 46 for the one that crosses the
// refresh point.
[[gnu::noinline]] static void snes_idleOn(Snes* snes) {
  const Cpu* cpu = snes->cpu;
  Dma* dma = snes->dma;
  for (;;) {
    if (cpu->resetWanted || !(cpu->stopped || (cpu->waiting && !cpu->irqWanted && !cpu->nmiWanted))) return;
    if (dma_pending(dma)) {
      if (!dma_pendingTakesNoTime(dma)) return;
      dma_handleDma(dma, 6);
    }
    int h = snes->hPos;
    int room = (snes_nextSpecialStep(snes, h) - h) >> 1;
    // The cycles that fit before the next special step: 3 steps each, 23
    // for the one across the refresh point; those before it, that one and
    // those after it in one run when all fit. The next cycle then reaches
    // the event step.
    int steps;
    if (h <= 535) {
      int before = h <= 529 ? (529 - h) / 6 + 1 : 0;  // the cycles that end before the refresh point
      steps = 3 * std::min(before, room / 3);
      if (steps == 3 * before && steps + 23 <= room) {
        steps += 23;
        steps += 3 * ((room - steps) / 3);
      }
    } else {
      steps = 3 * (room / 3);
    }
    if (steps > 0 && steps <= room) {
      // A V IRQ that the first cycle raises wakes the CPU after that cycle.
      bool raises = snes_lineIrqCondition(snes) && !snes->irqCondition;
      if (raises && h <= 535) {
        snes_plainSteps(snes, std::min(steps, h <= 529 ? 3 : 23));
        continue;
      }
    } else {
      steps = 0;
    }
    // Those and the cycle that reaches the event step in one run; the loop
    // goes on unless the event ended the frame's loop or, tested above, woke
    // the CPU or started a DMA.
    int last = h + 2 * steps;  // where that cycle starts
    bool vblank = snes->inVblank;
    uint32_t frames = snes->frames;
    snes_runSteps(snes, steps + (last <= 535 && last > 529 ? 23 : 3));
    if (snes->inVblank != vblank || snes->frames != frames) return;
  }
}

void snes_cpuIdle(void* mem, bool waiting) {
  Snes* snes = static_cast<Snes*>(mem);
  // A waiting CPU's cycle goes on to snes_idleOn, inside the frame's loop
  // alone: elsewhere each call of cpu_runOpcode is one step.
  if (!waiting && snes->hPos + 6 <= snes->busyLimit) {
    snes_busyTime(snes, 6);
    return;
  }
  // Taken before the DMA, which can itself run into vertical blank.
  bool vblank = snes->inVblank;
  uint32_t frames = snes->frames;
  if (dma_pending(snes->dma)) dma_handleDma(snes->dma, 6);
  snes_runTimed(snes, 6);
  // After an event that can end snes_runFrame the CPU's loop must see it.
  if (waiting && snes->inFrame && !snes->singleStep && snes->inVblank == vblank && snes->frames == frames) {
    snes_idleOn(snes);
  }
  snes_endAccess(snes);
}
