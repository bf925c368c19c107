// The master-cycle scheduler: frame and line lengths, vertical blank, NMI,
// H/V IRQ edges, the automatic joypad read and the frame loop.

#include <bit>
#include <random>
#include <tuple>

#include "machine_test_util.h"

namespace {

// Runs whole steps until the frame counter moves; returns the master cycles
// the frame took and the PPU field parity seen during it.
uint64_t runOneFrame(Snes* snes, bool* evenFrame) {
  uint32_t start = snes->frames;
  uint64_t c0 = snes->cycles;
  snes_runCycle(snes);  // the first step at line 0 toggles the field
  *evenFrame = snes->ppu->evenFrame;
  while (snes->frames == start) snes_runCycle(snes);
  return snes->cycles - c0;
}

TEST(Scheduler, FrameLengthsByTimingInterlaceAndField) {
  struct Case {
    bool pal, interlace, even;
    uint64_t cycles;
  } cases[] = {
      {false, false, true, 262 * 1364},      // 357,368
      {false, false, false, 262 * 1364 - 4},  // line 240 is short
      {false, true, true, 263 * 1364},       // extra line
      {false, true, false, 262 * 1364},
      {true, false, true, 312 * 1364},
      {true, false, false, 312 * 1364},
      {true, true, true, 313 * 1364},
      {true, true, false, 312 * 1364 + 4},  // line 311 is long
  };
  for (bool pal : {false, true}) {
    for (bool interlace : {false, true}) {
      Machine m(makeLoRom(0x8000));
      m->palTiming = pal;
      m->ppu->interlace = interlace;
      // The first frame latches interlace only at its vertical blank; it
      // already counts, since the line ends come after that.
      for (int f = 0; f < 4; f++) {
        bool even = false;
        uint64_t got = runOneFrame(m, &even);
        for (const Case& c : cases) {
          if (c.pal == pal && c.interlace == interlace && c.even == even) {
            EXPECT_EQ(got, c.cycles) << "pal " << pal << " interlace " << interlace << " even " << even;
          }
        }
        EXPECT_EQ(m->vPos, 0);
        EXPECT_EQ(m->hPos, 0);
      }
    }
  }
}

TEST(Scheduler, VblankStartsAtLine225Or240WithOverscan) {
  for (bool overscan : {false, true}) {
    Machine m(makeLoRom(0x8000));
    m->ppu->overscan = overscan;
    while (!m->inVblank) snes_runCycle(m);
    EXPECT_EQ(m->vPos, overscan ? 240 : 225);
    EXPECT_EQ(m->hPos, 2) << "within the step that begins at hPos 0";
    EXPECT_TRUE(m->inNmi);
    EXPECT_FALSE(m->cpu->nmiWanted) << "NMI disabled";
    // The flag drops in the first step of the next frame, one step after
    // the frame count moves.
    uint32_t frames = m->frames;
    while (m->frames == frames) snes_runCycle(m);
    EXPECT_TRUE(m->inVblank);
    EXPECT_TRUE(m->inNmi) << "$4210 never read";
    snes_runCycle(m);
    EXPECT_FALSE(m->inVblank);
    EXPECT_FALSE(m->inNmi) << "the NMI flag ends with the frame";
  }
}

TEST(Scheduler, ResetKeepsWorkRamAndTimingUnlessHard) {
  struct Case {
    bool hard;
    uint8_t ramAfter;
  } cases[] = {{false, 0x5A}, {true, 0x00}};
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    m->palTiming = true;
    m->ram[0x1ABCD] = 0x5A;
    m->frames = 7;
    m->ramAdr = 0x123;
    snes_reset(m, c.hard);
    EXPECT_EQ(m->ram[0x1ABCD], c.ramAfter) << "hard " << c.hard;
    EXPECT_TRUE(m->palTiming) << "hard " << c.hard;
    EXPECT_EQ(m->frames, 0u);
    EXPECT_EQ(m->ramAdr, 0u);
  }
}

TEST(Scheduler, NmiAtVblankAndWhenEnabledInsideIt) {
  Machine m(makeLoRom(0x8000));
  snes_writeReg(m, 0x4200, 0x80);
  while (!m->inVblank) snes_runCycle(m);
  EXPECT_TRUE(m->cpu->nmiWanted);

  // Enabling NMI inside vertical blank (flag still set) fires at once;
  // enabling again while already enabled does not.
  Machine n(makeLoRom(0x8000));
  while (!n->inVblank) snes_runCycle(n);
  EXPECT_FALSE(n->cpu->nmiWanted);
  snes_writeReg(n, 0x4200, 0x80);
  EXPECT_TRUE(n->cpu->nmiWanted);
  n->cpu->nmiWanted = false;
  snes_writeReg(n, 0x4200, 0x80);
  EXPECT_FALSE(n->cpu->nmiWanted);
  // After $4210 has been read the flag is gone and enabling does nothing.
  snes_writeReg(n, 0x4200, 0x00);
  EXPECT_EQ(snes_readReg(n, 0x4210) & 0x80, 0x80);
  EXPECT_EQ(snes_readReg(n, 0x4210) & 0x82, 0x02) << "bit 7 once per vblank, bit 1 always";
  snes_writeReg(n, 0x4200, 0x80);
  EXPECT_FALSE(n->cpu->nmiWanted);
}

// Position (line, hPos at the start of the step) at which the IRQ first
// fires within two frames, or (-1, -1).
std::pair<int, int> firstIrq(Snes* snes) {
  for (int i = 0; i < 2 * 262 * 682; i++) {
    int v = snes->vPos, h = snes->hPos;
    snes_runCycle(snes);
    if (snes->inIrq) return {v, h};
  }
  return {-1, -1};
}

TEST(Scheduler, HvIrqPositions) {
  struct Case {
    uint8_t enables;  // $4200 bits 4 (H) and 5 (V)
    uint16_t hTimer, vTimer;
    int line, hPos;  // -1: never
  } cases[] = {
      {0x20, 0x1FF, 100, 100, 0},     // V only: first step of the line
      {0x30, 50, 100, 100, 200},      // H and V: hPos = 4 x hTimer on that line
      {0x10, 80, 0x1FF, 0, 320},      // H only: every line, first at line 0
      {0x10, 0x1FF, 0, -1, -1},       // compare position 2044 never comes
      {0x20, 0x1FF, 300, -1, -1},     // beyond the last NTSC line
      {0x00, 10, 10, -1, -1},         // disabled
  };
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    m->hTimer = c.hTimer;
    m->vTimer = c.vTimer;
    snes_writeReg(m, 0x4200, c.enables);
    auto [line, h] = firstIrq(m);
    EXPECT_EQ(line, c.line) << "enables " << int(c.enables) << " h " << c.hTimer << " v " << c.vTimer;
    EXPECT_EQ(h, c.hPos);
    if (c.line >= 0) {
      EXPECT_TRUE(m->cpu->irqWanted);
    }
  }
}

TEST(Scheduler, TimerResetValuesNeverFire) {
  // After a reset both compare values are 0x1FF: H position 2044 is beyond
  // every line and line 511 beyond every frame.
  for (uint8_t enables : {0x10, 0x20, 0x30}) {
    Machine m(makeLoRom(0x8000));
    snes_writeReg(m, 0x4200, enables);
    EXPECT_EQ(firstIrq(m), std::make_pair(-1, -1)) << "enables " << int(enables);
  }
}

TEST(Scheduler, VIrqIsEdgeTriggeredAndReadingTimeupClearsIt) {
  Machine m(makeLoRom(0x8000));
  m->vTimer = 10;
  snes_writeReg(m, 0x4200, 0x20);
  firstIrq(m);
  ASSERT_EQ(m->vPos, 10);
  EXPECT_EQ(snes_readReg(m, 0x4211) & 0x80, 0x80);
  EXPECT_FALSE(m->cpu->irqWanted);
  EXPECT_FALSE(m->inIrq);
  // The condition holds for the rest of the line without a new edge.
  while (m->vPos == 10) {
    snes_runCycle(m);
    ASSERT_FALSE(m->inIrq) << "hPos " << m->hPos;
  }
  // Disabling both enables drops the line.
  m->vTimer = 12;
  while (!m->inIrq) snes_runCycle(m);
  // Rewriting with one enable still set keeps the pending IRQ.
  snes_writeReg(m, 0x4200, 0x20);
  EXPECT_TRUE(m->inIrq);
  EXPECT_TRUE(m->cpu->irqWanted);
  snes_writeReg(m, 0x4200, 0x10);
  EXPECT_TRUE(m->inIrq);
  snes_writeReg(m, 0x4200, 0x00);
  EXPECT_FALSE(m->inIrq);
  EXPECT_FALSE(m->cpu->irqWanted);
}

TEST(Scheduler, AutoJoypadReadBitOrderAndBusyPeriod) {
  Machine m(makeLoRom(0x8000));
  // B (bit 0 of the mask) ends in bit 15, R (bit 11) in bit 4.
  snes_setButtonState(m, 1, 0, true);   // B
  snes_setButtonState(m, 1, 11, true);  // R
  snes_setButtonState(m, 2, 7, true);   // port 2: Right
  snes_setButtonState(m, 3, 8, true);   // any other player is port 2: A
  snes_writeReg(m, 0x4200, 0x01);
  while (!m->inVblank) snes_runCycle(m);
  EXPECT_EQ(m->portAutoRead[0], 0x8010);
  EXPECT_EQ(m->portAutoRead[1], 0x0180);
  EXPECT_EQ(m->portAutoRead[2], 0);
  EXPECT_EQ(m->portAutoRead[3], 0);
  EXPECT_EQ(snes_readReg(m, 0x4218), 0x10);
  EXPECT_EQ(snes_readReg(m, 0x4219), 0x80);
  EXPECT_EQ(snes_readReg(m, 0x421A), 0x80);
  EXPECT_EQ(snes_readReg(m, 0x421B), 0x01);
  // Busy (bit 0 of $4212) for 4224 master cycles, counted in steps of 2.
  uint64_t start = m->cycles;
  while (snes_readReg(m, 0x4212) & 1) snes_runCycle(m);
  EXPECT_EQ(m->cycles - start, 4224u - 2) << "the start step already counted down once";
  // Clearing bit 0 of $4200 ends the busy period at once.
  Machine n(makeLoRom(0x8000));
  snes_writeReg(n, 0x4200, 0x01);
  while (!n->inVblank) snes_runCycle(n);
  EXPECT_EQ(snes_readReg(n, 0x4212) & 1, 1);
  snes_writeReg(n, 0x4200, 0x00);
  EXPECT_EQ(snes_readReg(n, 0x4212) & 1, 0);
}

TEST(Scheduler, HblankAndVblankBitsOf4212) {
  Machine m(makeLoRom(0x8000));
  m->openBus = 0;
  struct Case {
    int hPos;
    uint8_t bit6;
  } cases[] = {{0, 0x40}, {2, 0x40}, {4, 0}, {1094, 0}, {1096, 0x40}, {1362, 0x40}};
  for (const Case& c : cases) {
    m->hPos = static_cast<uint16_t>(c.hPos);
    EXPECT_EQ(snes_readReg(m, 0x4212) & 0x40, c.bit6) << c.hPos;
  }
}

TEST(Scheduler, RunCyclesAddsRefreshOnceWhenCrossing536) {
  struct Case {
    int hPos, cycles, expected;
  } cases[] = {{530, 8, 48}, {528, 8, 48}, {526, 8, 8}, {536, 8, 8}, {534, 2, 42}, {400, 200, 240}, {536, 100, 100}};
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    m->vPos = 5;
    m->hPos = static_cast<uint16_t>(c.hPos);
    uint64_t c0 = m->cycles;
    snes_runCycles(m, c.cycles);
    EXPECT_EQ(m->cycles - c0, static_cast<uint64_t>(c.expected)) << c.hPos << "+" << c.cycles;
  }
}

TEST(Scheduler, SyncCyclesAlignsToGrid) {
  Machine m(makeLoRom(0x8000));
  m->vPos = 5;
  m->hPos = 700;
  struct Case {
    uint64_t cycles;
    int n;
    uint64_t ran;
  } cases[] = {{1000, 8, 8}, {1002, 8, 6}, {1006, 8, 2}, {1000, 6, 2}, {1002, 6, 6}};
  for (const Case& c : cases) {
    m->hPos = 700;
    m->cycles = c.cycles;
    snes_syncCycles(m, true, c.n);
    EXPECT_EQ(m->cycles - c.cycles, c.ran) << c.cycles << " mod " << c.n;
    EXPECT_EQ(m->syncCycle, c.cycles);
  }
  // The closing alignment counts from syncCycle.
  m->hPos = 700;
  m->syncCycle = 1000;
  m->cycles = 1010;
  snes_syncCycles(m, false, 6);
  EXPECT_EQ(m->cycles, 1012u);
}

// ---- frame loop (needs the interpreter) ----

// A program that enables NMI, then loops forever; the NMI handler counts
// frames in $0100 and starts a 16-byte DMA from ROM to WRAM each frame.
std::vector<uint8_t> frameLoopRom(bool wait = false) {
  std::vector<uint8_t> rom = makeLoRom(0x8000);
  const uint8_t reset[] = {
      0x78,              // 8000 SEI
      0x18,              // CLC
      0xFB,              // XCE            native mode
      0xE2, 0x30,        // SEP #$30       8-bit A, X, Y
      0xA9, 0x80,        // LDA #$80
      0x8D, 0x00, 0x42,  // STA $4200      NMI on
      0x80, 0xFE,        // 800A BRA $800A
  };
  const uint8_t nmi[] = {
      0xEE, 0x00, 0x01,  // 8100 INC $0100
      0xA9, 0x00,        // LDA #$00
      0x8D, 0x00, 0x43,  // STA $4300      mode 0, A to B
      0xA9, 0x80,        // LDA #$80
      0x8D, 0x01, 0x43,  // STA $4301      $2180 WRAM port
      0x9C, 0x02, 0x43,  // STZ $4302
      0xA9, 0x90,        // LDA #$90
      0x8D, 0x03, 0x43,  // STA $4303      source $00:9000
      0x9C, 0x04, 0x43,  // STZ $4304
      0xA9, 0x10,        // LDA #$10
      0x8D, 0x05, 0x43,  // STA $4305
      0x9C, 0x06, 0x43,  // STZ $4306      16 bytes
      0xA9, 0x01,        // LDA #$01
      0x8D, 0x0B, 0x42,  // STA $420B
      0xAD, 0x10, 0x42,  // LDA $4210      acknowledge
      0x40,              // RTI
  };
  std::copy(std::begin(reset), std::end(reset), rom.begin());
  if (wait) {
    rom[0x0A] = 0xCB;  // 800A WAI
    rom[0x0B] = 0x80;  // BRA $800A
    rom[0x0C] = 0xFD;
  }
  std::copy(std::begin(nmi), std::end(nmi), rom.begin() + 0x100);
  rom[0x7FEA] = 0x00;  // native NMI vector $8100
  rom[0x7FEB] = 0x81;
  return rom;
}

bool interpreterAvailable() {
  Machine m(frameLoopRom());
  uint64_t c0 = m->cycles;
  cpu_runOpcode(m->cpu);
  return m->cycles != c0;
}

TEST(FrameLoop, FirstCallRunsToTheFirstVblank) {
  if (!interpreterAvailable()) GTEST_SKIP() << "CPU interpreter not built yet";
  Machine m(frameLoopRom());
  snes_runFrame(m);
  EXPECT_TRUE(m->inVblank);
  EXPECT_EQ(m->vPos, 225);
  EXPECT_EQ(m->frames, 0u);
  EXPECT_TRUE(m->cpu->nmiWanted) << "returns before the NMI is taken";
  // Every further call runs one whole frame: NMI, DMA, the visible lines.
  for (int f = 1; f <= 3; f++) {
    snes_runFrame(m);
    EXPECT_EQ(m->frames, static_cast<uint32_t>(f));
    EXPECT_EQ(m->vPos, 225);
    EXPECT_EQ(m->ram[0x100], f);
  }
  EXPECT_EQ(m->ramAdr, 3u * 16) << "three 16-byte DMAs through the WRAM port";
  EXPECT_EQ(m->ram[0], m->cart->rom[0x1000]);
  EXPECT_LT(m->apuCatchupCycles, 20.0) << "the APU is caught up at the end of the frame";
}

TEST(FrameLoop, LoadedStateRunsLikeTheOriginal) {
  if (!interpreterAvailable()) GTEST_SKIP() << "CPU interpreter not built yet";
  // States taken with a DMA armed, inside a WAI and between frames.
  for (int point = 0; point < 3; point++) {
    bool wait = point == 1;
    Machine a(frameLoopRom(wait));
    for (int f = 0; f < 3; f++) snes_runFrame(a);
    if (point == 0) {
      while (a->dma->dmaState == 0) cpu_runOpcode(a->cpu);
    } else if (point == 1) {
      while (!a->cpu->waiting) cpu_runOpcode(a->cpu);
    }
    std::vector<uint8_t> state = a.save();
    Machine b(frameLoopRom(wait));
    ASSERT_TRUE(b.loadState(state));
    EXPECT_EQ(b->dma->dmaState, a->dma->dmaState);
    EXPECT_EQ(b->cpu->waiting, a->cpu->waiting);
    for (int f = 0; f < 5; f++) {
      snes_runFrame(a);
      snes_runFrame(b);
    }
    EXPECT_EQ(a->ram[0x100], 7) << "point " << point;  // the first call ends before any NMI
    EXPECT_EQ(a.save(), b.save()) << "point " << point;
  }
}

}  // namespace

namespace {

// The cycle runners take runs of steps without events in one go; they must
// end in exactly the state of the same number of single steps.
TEST(Scheduler, RunCyclesMatchesSingleSteps) {
  struct Case {
    bool pal, interlace;
    uint8_t nmitimen;
    uint16_t hTimer, vTimer;
  } cases[] = {
      {false, false, 0x81, 0x1FF, 0x1FF}, {false, false, 0x31, 100, 30}, {false, true, 0x11, 200, 0},
      {true, false, 0x21, 0, 250},         {true, true, 0x30, 339, 311},  {false, false, 0x10, 0, 0},
      // H IRQ on the line end's steps
      {false, false, 0x10, 340, 0},        {false, true, 0x10, 340, 0},   {true, true, 0x10, 340, 0},
  };
  for (const Case& c : cases) {
    Machine a(makeLoRom(0x8000)), b(makeLoRom(0x8000));
    for (Machine* m : {&a, &b}) {
      (*m)->palTiming = c.pal;
      (*m)->ppu->interlace = c.interlace;
      (*m)->hTimer = c.hTimer;
      (*m)->vTimer = c.vTimer;
      snes_writeReg(*m, 0x4200, c.nmitimen);
    }
    std::mt19937 rng(7);
    for (int chunk = 0; chunk < 6000; chunk++) {
      int cycles = 2 * static_cast<int>(1 + rng() % 300);
      bool refresh = b->hPos <= 535 && b->hPos + cycles > 535;
      snes_runCycles(b, cycles);
      for (int i = 0; i < (cycles + (refresh ? 40 : 0)) / 2; i++) snes_runCycle(a);
      auto visible = [](Snes* s) {
        return std::make_tuple(s->hPos, s->vPos, s->frames, s->cycles, s->apuCatchupCycles, s->inIrq,
                               s->irqCondition, s->inNmi, s->inVblank, s->autoJoyTimer, s->cpu->irqWanted,
                               s->cpu->nmiWanted, s->dma->hdmaInitRequested, s->dma->hdmaRunRequested);
      };
      ASSERT_EQ(visible(a), visible(b)) << "chunk " << chunk;
      if ((chunk & 7) == 0 && a->inIrq) {
        snes_readReg(a, 0x4211);
        snes_readReg(b, 0x4211);
      }
    }
    EXPECT_GT(a->frames, 2u);
    EXPECT_EQ(a.save(), b.save()) << "pal " << c.pal << " nmitimen " << int(c.nmitimen);
  }
}

}  // namespace

namespace {

// Long runs of plain steps add the APU balance in one go where that is
// exact; from balances at and around powers of two (where the rounding
// unit changes, and in [1, 2) where each step is a rounding tie), across 4
// and 2^30 (where that shortcut starts and stops) and below zero, the
// balance must come out bit for bit as from single steps.
TEST(Scheduler, LongStepRunsKeepTheApuBalanceExact) {
  const double starts[] = {-2.5,   -0.04, 0.0,     0.2,     0.9,      1.0,     1.3,       1.96,
                           3.98,   4.0,   7.99,    63.99,   64.0,     1023.95, 4096.01,   16383.9,
                           16384.0, 536870911.7, 1073741823.99, 3.0e5};
  for (bool pal : {false, true}) {
    for (double start : starts) {
      Machine a(makeLoRom(0x8000)), b(makeLoRom(0x8000));
      for (Machine* m : {&a, &b}) {
        (*m)->palTiming = pal;
        (*m)->apuCatchupCycles = start;
        (*m)->hPos = 20;  // a long run before the event at 512
      }
      for (int cycles : {24, 60, 200, 180}) {  // ending at 484
        snes_runCycles(b, cycles);
        for (int i = 0; i < cycles / 2; i++) snes_runCycle(a);
        ASSERT_EQ(a->hPos, b->hPos);
        EXPECT_EQ(std::bit_cast<uint64_t>(a->apuCatchupCycles), std::bit_cast<uint64_t>(b->apuCatchupCycles))
            << "from " << start << " pal " << pal << " after a run of " << cycles << " cycles";
      }
    }
  }
}

}  // namespace
