// The sound unit around the SPC700: boot ROM and its upload protocol,
// timers, ports, the $F0-$FF registers, catch-up and the save-state blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "apu.h"
#include "dsp.h"
#include "snes.h"
#include "spc.h"
#include "statehandler.h"

namespace {

struct ApuDeleter {
  void operator()(Apu* apu) const { apu_free(apu); }
};
using ApuPtr = std::unique_ptr<Apu, ApuDeleter>;

ApuPtr freshApu() {
  ApuPtr apu(apu_init(nullptr));
  apu_reset(apu.get());
  return apu;
}

// Runs the APU until cond holds; false after a generous cycle budget.
template <typename Cond>
bool runUntil(Apu* apu, Cond cond, int budget = 200000) {
  while (budget > 0) {
    if (cond()) return true;
    budget -= apu_runCycles(apu, 32);
  }
  return cond();
}

// The main CPU's side of the IPL protocol, as a game's upload code drives
// it: wait for $AA/$BB, send $CC with the destination, then each byte with
// its running index, and finally jump with port 1 = 0.
bool uploadAndStart(Apu* apu, uint16_t dest, const std::vector<uint8_t>& data, uint16_t entry) {
  uint8_t* in = apu->inPorts;
  const uint8_t* out = apu->outPorts;
  if (!runUntil(apu, [&] { return out[0] == 0xAA && out[1] == 0xBB; })) return false;
  in[2] = dest & 0xFF;
  in[3] = dest >> 8;
  in[1] = 1;
  in[0] = 0xCC;
  if (!runUntil(apu, [&] { return out[0] == 0xCC; })) return false;
  for (size_t i = 0; i < data.size(); i++) {
    in[1] = data[i];
    in[0] = i & 0xFF;
    if (!runUntil(apu, [&] { return out[0] == (i & 0xFF); })) return false;
  }
  uint8_t last = static_cast<uint8_t>(data.size() - 1);
  in[2] = entry & 0xFF;
  in[3] = entry >> 8;
  in[1] = 0;
  in[0] = static_cast<uint8_t>(last + 2);
  return runUntil(apu, [&] { return out[0] == static_cast<uint8_t>(last + 2); });
}

TEST(BootRom, ResetVectorClearsPageZeroAndSignalsReady) {
  ApuPtr apu = freshApu();
  EXPECT_EQ(apu_read(apu.get(), 0xFFFE), 0xC0);
  EXPECT_EQ(apu_read(apu.get(), 0xFFFF), 0xFF);
  for (int i = 0; i < 0x100; i++) apu->ram[i] = 0x55;
  ASSERT_TRUE(runUntil(apu.get(), [&] { return apu->outPorts[0] == 0xAA; }));
  EXPECT_EQ(apu->outPorts[1], 0xBB);
  for (int i = 0x01; i <= 0xEF; i++) ASSERT_EQ(apu->ram[i], 0) << i;
  EXPECT_EQ(apu->spc->sp, 0xEF);
}

TEST(BootRom, UploadsAProgramOverSeveralPagesAndStartsIt) {
  ApuPtr apu = freshApu();
  // at $0300: MOV $F6,#$5A; MOV $F7,$F8 ... then BRA to itself; padded past
  // one 256-byte page so that the IPL's page step runs too
  std::vector<uint8_t> prog = {0x8F, 0x5A, 0xF6,  // MOV $F6,#$5A
                               0xE5, 0x2B, 0x04,  // MOV A,$042B
                               0xC4, 0xF7,        // MOV $F7,A
                               0x2F, 0xFE};       // BRA *
  prog.resize(300, 0x00);
  prog[0x12B] = 0x77;  // lands at $042B, in the second page
  ASSERT_TRUE(uploadAndStart(apu.get(), 0x0300, prog, 0x0300));
  for (size_t i = 0; i < prog.size(); i++) ASSERT_EQ(apu->ram[0x300 + i], prog[i]) << i;
  ASSERT_TRUE(runUntil(apu.get(), [&] { return apu->outPorts[2] == 0x5A; }));
  EXPECT_TRUE(runUntil(apu.get(), [&] { return apu->outPorts[3] == 0x77; }));
}

TEST(BootRom, OverlayHidesRamUntilDisabledAndWritesAlwaysReachRam) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  apu_write(a, 0xFFFE, 0x12);
  apu_write(a, 0xFFC0, 0x34);
  EXPECT_EQ(apu_read(a, 0xFFFE), 0xC0);  // ROM still visible
  EXPECT_EQ(apu_read(a, 0xFFC0), 0xCD);
  apu_write(a, 0xF1, 0x00);
  EXPECT_EQ(apu_read(a, 0xFFFE), 0x12);
  EXPECT_EQ(apu_read(a, 0xFFC0), 0x34);
  apu_write(a, 0xF1, 0x80);
  EXPECT_EQ(apu_read(a, 0xFFC0), 0xCD);
}

// Steps apu_cycle n times.
void cycles(Apu* apu, int n) {
  for (int i = 0; i < n; i++) apu_cycle(apu);
}

TEST(Timers, RatesAndTargetZero) {
  struct Case {
    int timer;
    uint8_t target;
    int cyclesPerStep;
  } cases[] = {
      {0, 1, 128}, {1, 3, 384}, {2, 1, 16}, {2, 10, 160}, {0, 0, 32768}, {1, 255, 32640},
  };
  for (const Case& c : cases) {
    ApuPtr apu = freshApu();
    apu_write(apu.get(), 0xFA + c.timer, c.target);
    apu_write(apu.get(), 0xF1, static_cast<uint8_t>(1 << c.timer));
    // the prescaler ticks on the very first cycle after reset, so the first
    // step comes one prescaler period before a whole step period
    int period = c.timer == 2 ? 16 : 128;
    int first = c.cyclesPerStep - period + 1;
    cycles(apu.get(), first - 1);
    EXPECT_EQ(apu->timer[c.timer].counter, 0) << c.timer << "/" << int(c.target);
    cycles(apu.get(), 1);
    EXPECT_EQ(apu->timer[c.timer].counter, 1) << c.timer << "/" << int(c.target);
    cycles(apu.get(), 15 * c.cyclesPerStep - 1);
    EXPECT_EQ(apu->timer[c.timer].counter, 15) << c.timer << "/" << int(c.target);
    cycles(apu.get(), 1);
    EXPECT_EQ(apu->timer[c.timer].counter, 0) << "4-bit counter wraps";
  }
}

TEST(Timers, PrescalerRunsWhileDisabled) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  apu_write(a, 0xFA, 1);
  cycles(a, 100);  // disabled: the prescaler still counts down
  apu_write(a, 0xF1, 0x01);
  cycles(a, 28);  // the free-running prescaler next ticks at cycle 128
  EXPECT_EQ(a->timer[0].counter, 0);
  cycles(a, 1);
  EXPECT_EQ(a->timer[0].counter, 1);
}

TEST(Timers, EnablingClearsOnlyFromOffAndReadingClears) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  apu_write(a, 0xFA, 1);
  apu_write(a, 0xF1, 0x01);
  cycles(a, 1 + 2 * 128);  // ticks at cycles 0, 128 and 256
  EXPECT_EQ(a->timer[0].counter, 3);
  apu_write(a, 0xF1, 0x01);  // already running: kept
  EXPECT_EQ(a->timer[0].counter, 3);
  apu_write(a, 0xF1, 0x00);
  apu_write(a, 0xF1, 0x01);  // off to on: cleared
  EXPECT_EQ(a->timer[0].counter, 0);
  cycles(a, 128);
  EXPECT_EQ(apu_read(a, 0xFD), 1);
  EXPECT_EQ(apu_read(a, 0xFD), 0);
}

TEST(Timers, StoreToCounterReadsAndSoClearsIt) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  a->timer[0].counter = 5;
  a->romReadable = false;
  a->spc->resetWanted = false;
  a->spc->pc = 0x0200;
  a->ram[0x200] = 0xC4;  // MOV $FD,A
  a->ram[0x201] = 0xFD;
  apu_runCycles(a, 1);
  EXPECT_EQ(a->timer[0].counter, 0);
}

TEST(Registers, PortsAndControl) {
  struct Case {
    uint8_t f1;
    bool cleared[4];
  } cases[] = {
      {0x00, {false, false, false, false}},
      {0x10, {true, true, false, false}},
      {0x20, {false, false, true, true}},
      {0x30, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    ApuPtr apu = freshApu();
    Apu* a = apu.get();
    for (int i = 0; i < 4; i++) a->inPorts[i] = static_cast<uint8_t>(0x10 + i);
    apu_write(a, 0xF1, c.f1);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(apu_read(a, 0xF4 + i), c.cleared[i] ? 0 : 0x10 + i) << int(c.f1) << " port " << i;
    }
  }
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  apu_write(a, 0xF5, 0x99);  // SPC700 side writes go out, not back in
  EXPECT_EQ(a->outPorts[1], 0x99);
  EXPECT_EQ(apu_read(a, 0xF5), 0);
  apu_write(a, 0xF8, 0x42);
  EXPECT_EQ(apu_read(a, 0xF8), 0x42);
  apu_write(a, 0xFA, 0x80);
  EXPECT_EQ(apu_read(a, 0xFA), 0);  // targets are write-only
  EXPECT_EQ(a->ram[0xFA], 0x80);    // but the store reaches RAM
}

// Reads of $F0-$FF and the overlay against the sources they come from;
// the I/O page is the exact addresses $00F0-$00FF only.
TEST(Registers, EveryIoAddressReadsItsSource) {
  struct Case {
    uint16_t adr;
    int want;
  } cases[] = {
      {0x00F0, 0x00},   {0x00F1, 0x00},   {0x00F2, 0x2C},   {0x00F3, 0x9C},   {0x00F4, 0x11},
      {0x00F5, 0x12},   {0x00F6, 0x13},   {0x00F7, 0x14},   {0x00F8, 0x15},   {0x00F9, 0x16},
      {0x00FA, 0x00},   {0x00FB, 0x00},   {0x00FC, 0x00},   {0x00FD, 0x03},   {0x00FE, 0x04},
      {0x00FF, 0x05},   {0x00EF, 0xEE},   {0x0100, 0xEE},   {0x01F4, 0xEE},   {0x01FD, 0xEE},
      {0xFFBF, 0xEE},   {0xFFC0, 0xCD},   {0xFFFF, 0xFF},
  };
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  memset(a->ram, 0xEE, sizeof(a->ram));
  a->dspAdr = 0x2C;
  a->dsp->ram[0x2C] = 0x9C;
  for (int i = 0; i < 6; i++) a->inPorts[i] = static_cast<uint8_t>(0x11 + i);
  for (int i = 0; i < 3; i++) a->timer[i].counter = static_cast<uint8_t>(3 + i);
  for (const Case& c : cases) EXPECT_EQ(apu_read(a, c.adr), c.want) << std::hex << c.adr;
  for (int i = 0; i < 3; i++) EXPECT_EQ(apu_read(a, static_cast<uint16_t>(0xFD + i)), 0) << "read clears";
  a->dspAdr = 0xAC;  // the read mirrors the register file
  EXPECT_EQ(apu_read(a, 0xF3), 0x9C);
}

// Every write, whatever its effect, also lands in audio RAM.
TEST(Registers, EveryWriteReachesRam) {
  for (int adr = 0xF0; adr <= 0x1FF; adr++) {
    ApuPtr apu = freshApu();
    apu_write(apu.get(), static_cast<uint16_t>(adr), 0xA7);
    EXPECT_EQ(apu->ram[adr], 0xA7) << std::hex << adr;
  }
  for (int adr : {0xFFC0, 0xFFFE, 0xFFFF}) {
    ApuPtr apu = freshApu();
    apu_write(apu.get(), static_cast<uint16_t>(adr), 0xA7);
    EXPECT_EQ(apu->ram[adr], 0xA7) << std::hex << adr;
  }
}

TEST(Registers, DspAddressAboveRegisterFileIgnoredOnWrite) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  apu_write(a, 0xF2, 0x05);
  apu_write(a, 0xF3, 0x8F);
  EXPECT_EQ(a->dsp->ram[0x05], 0x8F);
  apu_write(a, 0xF2, 0x85);
  apu_write(a, 0xF3, 0x11);
  EXPECT_EQ(a->dsp->ram[0x05], 0x8F);
  EXPECT_EQ(a->ram[0xF3], 0x11);
  EXPECT_EQ(apu_read(a, 0xF3), 0x8F);  // reads mirror $00-$7F
  EXPECT_EQ(apu_read(a, 0xF2), 0x85);
}

TEST(CatchUp, WholeInstructionsAndOvershoot) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  EXPECT_EQ(apu_runCycles(a, 0), 0);
  EXPECT_EQ(apu_runCycles(a, -5), 0);
  EXPECT_EQ(a->cycles, 0u);
  EXPECT_EQ(apu_runCycles(a, 1), 8);  // the reset sequence
  a->romReadable = false;
  a->spc->pc = 0x0200;
  const uint8_t prog[] = {0x9E, 0x00, 0xEF};  // DIV YA,X (12); NOP (2); SLEEP (3)
  for (int i = 0; i < 3; i++) a->ram[0x200 + i] = prog[i];
  EXPECT_EQ(apu_runCycles(a, 1), 12);
  EXPECT_EQ(apu_runCycles(a, 3), 5);  // NOP then SLEEP: 2 + 3
  EXPECT_EQ(apu_runCycles(a, 1), 1);  // stopped: one waiting idle
  EXPECT_EQ(a->cycles, 8u + 12 + 5 + 1);
  // a machine-side balance repays the overshoot: owed 10.5 per round
  double owed = 0;
  uint32_t before = a->cycles;
  for (int i = 0; i < 100; i++) {
    owed += 10.5;
    owed -= apu_runCycles(a, static_cast<int>(owed));
  }
  EXPECT_EQ(a->cycles - before, 1050u);
}

TEST(CatchUp, DspSampleEvery32Cycles) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  cycles(a, 1);
  EXPECT_EQ(a->dsp->sampleOffset, 1);
  cycles(a, 31);
  EXPECT_EQ(a->dsp->sampleOffset, 1);
  cycles(a, 1);
  EXPECT_EQ(a->dsp->sampleOffset, 2);
  cycles(a, 32 * 1000);
  EXPECT_EQ(a->dsp->sampleOffset, 1002);
}

// ---- save state ------------------------------------------------------------

std::vector<uint8_t> save(Apu* apu) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  apu_handleState(apu, sh);
  std::vector<uint8_t> out(sh->data, sh->data + sh->offset);
  sh_free(sh);
  return out;
}

void load(Apu* apu, const std::vector<uint8_t>& data) {
  StateHandler* sh = sh_init(false, data.data(), static_cast<int>(data.size()));
  apu_handleState(apu, sh);
  sh_free(sh);
}

TEST(SaveState, BlockLayoutIsExact) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  a->romReadable = true;
  a->dspAdr = 0x11;
  for (int i = 0; i < 6; i++) a->inPorts[i] = static_cast<uint8_t>(0x20 + i);
  for (int i = 0; i < 4; i++) a->outPorts[i] = static_cast<uint8_t>(0x30 + i);
  a->cycles = 0x01020304;
  a->timer[1] = {0x41, 0x42, 0x43, 0x44, true};
  a->ram[0] = 0xA0;
  a->ram[0xFFFF] = 0xAF;
  a->spc->a = 0x51;
  a->spc->pc = 0xBEEF;
  a->spc->stopped = true;
  a->dsp->evenCycle = false;
  a->dsp->counter = 0x1234;
  a->dsp->channel[7].sampleOut = -2;
  a->dsp->ram[0x7F] = 0x66;
  std::vector<uint8_t> s = save(a);
  ASSERT_EQ(s.size(), 65567u + 16 + 681);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 0x11);
  EXPECT_EQ(s[2], 0x20);
  EXPECT_EQ(s[7], 0x25);
  EXPECT_EQ(s[8], 0x30);
  EXPECT_EQ(s[12], 0x04);  // cycles, little-endian
  EXPECT_EQ(s[15], 0x01);
  EXPECT_EQ(s[16 + 5], 1);  // timer 1: enabled, cycles, divider, target, counter
  EXPECT_EQ(s[16 + 6], 0x41);
  EXPECT_EQ(s[16 + 9], 0x44);
  EXPECT_EQ(s[31], 0xA0);
  EXPECT_EQ(s[31 + 0xFFFF], 0xAF);
  const size_t spcAt = 65567;
  EXPECT_EQ(s[spcAt + 8], 1);  // stopped
  EXPECT_EQ(s[spcAt + 10], 0x51);
  EXPECT_EQ(s[spcAt + 14], 0xEF);
  EXPECT_EQ(s[spcAt + 15], 0xBE);
  const size_t dspAt = spcAt + 16;
  EXPECT_EQ(s[dspAt + 0], 0);  // evenCycle
  EXPECT_EQ(s[dspAt + 19], 0x34);  // counter after 4 bools, 2 bytes, 13 signed bytes
  EXPECT_EQ(s[dspAt + 20], 0x12);
  const size_t voice7 = dspAt + 73 + 7 * 60;
  EXPECT_EQ(s[voice7 + 58], 0xFE);  // sampleOut, the voice's last word
  EXPECT_EQ(s[voice7 + 59], 0xFF);
  EXPECT_EQ(s[dspAt + 680], 0x66);
}

TEST(SaveState, SaveLoadSaveAndContinueIdentically) {
  ApuPtr apu = freshApu();
  Apu* a = apu.get();
  std::vector<uint8_t> prog = {0xE8, 0x6C, 0xC4, 0xF2,  // MOV A,#$6C; MOV $F2,A
                               0x8F, 0x20, 0xF3,        // MOV $F3,#$20 (unmute)
                               0x8F, 0x01, 0xFA,        // timer 0 target 1
                               0x8F, 0x01, 0xF1,        // start timer 0
                               0xE4, 0xFD, 0xC4, 0xF4,  // loop: MOV A,$FD; MOV $F4,A
                               0x3D, 0xD8, 0xF5,        // INC X; MOV $F5,X
                               0x2F, 0xF7};             // BRA loop
  ASSERT_TRUE(uploadAndStart(a, 0x0400, prog, 0x0400));
  apu_runCycles(a, 5000);
  std::vector<uint8_t> s1 = save(a);
  ApuPtr other = freshApu();
  load(other.get(), s1);
  EXPECT_EQ(save(other.get()), s1);
  apu_runCycles(a, 12345);
  apu_runCycles(other.get(), 12345);
  EXPECT_EQ(save(other.get()), save(a));
  EXPECT_EQ(memcmp(other->outPorts, a->outPorts, 4), 0);
}

TEST(SaveState, HostileBlockIsKeptInRange) {
  // a state received from a peer: every byte 0xFF
  ApuPtr apu = freshApu();
  std::vector<uint8_t> junk(65567 + 16 + 681, 0xFF);
  load(apu.get(), junk);
  const Dsp* d = apu->dsp;
  EXPECT_LT(d->firBufferIndex, 8);
  EXPECT_LT(d->noiseRate, 32);
  for (const DspChannel& c : d->channel) {
    EXPECT_TRUE(c.bufferOffset == 0 || c.bufferOffset == 4 || c.bufferOffset == 8);
    EXPECT_LE(c.pitchCounter, 0x7FFF);  // the interpolation's samples stay in the ring
    EXPECT_LT(c.adsrState, 4);
    for (uint8_t r : c.adsrRates) EXPECT_LT(r, 32);
    EXPECT_LT(c.gainMode, 4);
  }
  apu_runCycles(apu.get(), 100000);  // and it runs
  // a state this code saved loads unchanged
  ApuPtr b = freshApu();
  apu_runCycles(b.get(), 50000);
  std::vector<uint8_t> s = save(b.get());
  load(apu.get(), s);
  EXPECT_EQ(save(apu.get()), s);
}

// The timers as the chip runs them, one cycle at a time, for the tests of
// the stepping in bulk.
void referenceCycle(Timer* t, int period) {
  if (t->cycles == 0) {
    t->cycles = static_cast<uint8_t>(period);
    if (t->enabled) {
      t->divider++;
      if (t->divider == t->target) {
        t->divider = 0;
        t->counter = (t->counter + 1) & 0x0F;
      }
    }
  }
  t->cycles--;
}

// The catch-up runs the SPC700 built over the sound unit's own bus; a single
// step through its handlers runs the one built over function pointers.
// Random code (the ports, timers, S-DSP and boot ROM switch included) must
// go alike through both, cycle for cycle and byte for byte.
TEST(CatchUp, OwnBusRunsAsTheHandlers) {
  Snes single{};
  single.singleStep = true;  // no wait skip: one instruction a catch-up
  for (uint32_t seed = 1; seed <= 4; seed++) {
    std::mt19937 rng(seed);
    ApuPtr own = freshApu(), handlers = freshApu();
    own->snes = handlers->snes = &single;
    for (Apu* a : {own.get(), handlers.get()}) a->spc->resetWanted = false;
    for (int i = 0; i < 0x10000; i++) {
      uint8_t b = static_cast<uint8_t>(rng());
      if (b == 0xEF || b == 0xFF) b = 0x00;  // SLEEP and STOP would end the run
      own->ram[i] = handlers->ram[i] = b;
    }
    uint16_t pc = static_cast<uint16_t>(rng());
    own->spc->pc = handlers->spc->pc = pc;
    for (int step = 1; step <= 20000; step++) {
      apu_runCycles(own.get(), 1);
      spc_runOpcode(handlers->spc);
      apu_settleTimers(handlers.get());
      ASSERT_EQ(own->cycles, handlers->cycles) << "seed " << seed << " step " << step;
      ASSERT_EQ(own->spc->pc, handlers->spc->pc) << "seed " << seed << " step " << step;
      if (step % 1000 == 0) {
        ASSERT_EQ(save(own.get()), save(handlers.get())) << "seed " << seed << " step " << step;
      }
    }
  }
}

// Between two looks the timers are stepped in one go: from any state of
// the prescaler, divider, target and counter, and over any stretch, the
// result is that of the stretch's single cycles.
TEST(Timers, SteppedInBulkAsCycleByCycle) {
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; round++) {
    ApuPtr apu = freshApu();
    Apu* a = apu.get();
    Timer want[3];
    for (int i = 0; i < 3; i++) {
      Timer t;
      t.cycles = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : rng() % (i == 2 ? 16 : 128));
      t.divider = static_cast<uint8_t>(rng());
      t.target = static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 4 : rng());
      t.counter = static_cast<uint8_t>(rng() & 0x0F);
      t.enabled = rng() % 4 != 0;
      a->timer[i] = want[i] = t;
    }
    const uint32_t n = rng() % 3 == 0 ? rng() % 40 : rng() % 200000;
    for (int i = 0; i < 3; i++)
      for (uint32_t k = 0; k < n; k++) referenceCycle(&want[i], i == 2 ? 16 : 128);
    a->cycles += n;  // the clock moved on without the timers
    apu_settleTimers(a);
    for (int i = 0; i < 3; i++) {
      const Timer& got = a->timer[i];
      ASSERT_TRUE(got.cycles == want[i].cycles && got.divider == want[i].divider &&
                  got.counter == want[i].counter && got.target == want[i].target)
          << "round " << round << " timer " << i << " after " << n << " cycles";
    }
  }
}

// An SPC700 program that reads the three counters after waits of every
// length and changes the control and a target between reads, run in
// stretches of many instructions as the machine runs it: every counter
// read, and the timers at the end of every stretch, equal those of the run
// with the timers stepped every cycle (the machine's single-step switch),
// also across a state loaded half-way.
TEST(Timers, ReadsAfterLongStretchesMatchTheSingleStepRun) {
  const uint8_t program[] = {
      0x8F, 0x03, 0xFA,        // MOV $FA,#3
      0x8F, 0x07, 0xFB,        // MOV $FB,#7
      0x8F, 0x05, 0xFC,        // MOV $FC,#5
      0x8F, 0x07, 0xF1,        // MOV $F1,#7
      0x8D, 0x00,              // MOV Y,#0
      0xF6, 0x00, 0x08,        // loop: MOV A,$0800+Y   (the wait)
      0x5D,                    // MOV X,A
      0x1D,                    // wait: DEC X
      0xD0, 0xFD,              // BNE wait
      0xE4, 0xFD,              // MOV A,$FD
      0xD6, 0x00, 0x10,        // MOV $1000+Y,A
      0xE4, 0xFE,              // MOV A,$FE
      0xD6, 0x00, 0x11,        // MOV $1100+Y,A
      0xE4, 0xFF,              // MOV A,$FF
      0xD6, 0x00, 0x12,        // MOV $1200+Y,A
      0xF6, 0x00, 0x09,        // MOV A,$0900+Y         (timers on and off)
      0xC4, 0xF1,              // MOV $F1,A
      0xF6, 0x00, 0x0A,        // MOV A,$0A00+Y         (a new target)
      0xC4, 0xFB,              // MOV $FB,A
      0xFC,                    // INC Y
      0x2F, 0xDD,              // BRA loop
  };
  std::mt19937 rng(5);
  Snes single{}, batched{};
  single.singleStep = true;
  ApuPtr ref = freshApu(), fast = freshApu();
  ref->snes = &single;
  fast->snes = &batched;
  for (Apu* a : {ref.get(), fast.get()}) {
    a->spc->resetWanted = false;
    a->romReadable = false;
    a->spc->pc = 0x0200;
    std::memcpy(a->ram + 0x200, program, sizeof(program));
  }
  for (int i = 0; i < 256; i++) {
    uint8_t wait = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : rng() % 8);
    uint8_t control = static_cast<uint8_t>(rng() % 3 == 0 ? rng() & 0x07 : 0x07);
    uint8_t target = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : rng() % 4);
    for (Apu* a : {ref.get(), fast.get()}) {
      a->ram[0x800 + i] = wait;
      a->ram[0x900 + i] = control;
      a->ram[0xA00 + i] = target;
    }
  }
  for (int stretch = 0; stretch < 400; stretch++) {
    int cycles = 1 + static_cast<int>(rng() % 4000);
    ASSERT_EQ(apu_runCycles(ref.get(), cycles), apu_runCycles(fast.get(), cycles));
    for (int i = 0; i < 3; i++) {
      const Timer &r = ref->timer[i], &f = fast->timer[i];
      ASSERT_TRUE(r.cycles == f.cycles && r.divider == f.divider && r.counter == f.counter &&
                  r.target == f.target && r.enabled == f.enabled)
          << "stretch " << stretch << " timer " << i;
    }
    if (stretch == 200) {
      // the run goes on in another sound unit that was elsewhere in its
      // own run: a loaded state brings the timers' bookkeeping with it
      ApuPtr other = freshApu();
      other->snes = &batched;
      apu_runCycles(other.get(), 12345);
      load(other.get(), save(fast.get()));
      fast = std::move(other);
    }
  }
  int counts = 0;  // counter values read and stored
  for (int i = 0x1000; i < 0x1300; i++) counts += ref->ram[i] != 0;
  ASSERT_GT(counts, 100) << "the program ran";
  EXPECT_EQ(std::memcmp(ref->ram, fast->ram, sizeof(ref->ram)), 0);
  EXPECT_EQ(save(ref.get()), save(fast.get()));
}

}  // namespace

namespace {

// ---- busy-wait skip ----------------------------------------------------------

// Two sound units run alike: ref with the machine's single-step switch (no
// skip, timers stepped every cycle), fast as the machine runs batched.
// Every stretch of the catch-up is of a random length, the main CPU's port
// writes land between stretches, and fast is now and then carried on in
// another unit through a saved state. After every stretch the whole state
// (SPC700, timers, ports, RAM, S-DSP with ENVX, OUTX and ENDX) must agree.
struct Twin {
  Snes single{}, batched{};
  ApuPtr ref = freshApu(), fast = freshApu();
  std::mt19937 rng;
  int stretches = 0;
  uint16_t loopFrom = 0, loopTo = 0;  // the wait loop's bytes
  int loadsInLoop = 0;                // states carried over while fast waited there
  uint32_t skips = 0;                 // skips fast took, over all its units
  explicit Twin(uint32_t seed) : rng(seed) {
    single.singleStep = true;
    ref->snes = &single;
    fast->snes = &batched;
  }
  void program(const std::vector<uint8_t>& code) {
    for (Apu* a : {ref.get(), fast.get()}) {
      a->spc->resetWanted = false;
      a->romReadable = false;
      a->spc->pc = 0x0200;
      std::memcpy(a->ram + 0x200, code.data(), code.size());
    }
  }
  void poke(uint16_t adr, uint8_t val) {
    ref->ram[adr] = fast->ram[adr] = val;
  }
  void port(int i, uint8_t val) { ref->inPorts[i] = fast->inPorts[i] = val; }
  uint8_t out(int i) const { return ref->outPorts[i]; }
  // one stretch; false on the first difference
  bool run(int maxCycles) {
    int n = 1 + static_cast<int>(rng() % static_cast<uint32_t>(maxCycles));
    int a = apu_runCycles(ref.get(), n);
    int b = apu_runCycles(fast.get(), n);
    stretches++;
    if (a != b || save(ref.get()) != save(fast.get())) {
      ADD_FAILURE() << "stretch " << stretches << " of " << n << " cycles: ran " << a << " and " << b
                    << ", pc " << std::hex << ref->spc->pc << " and " << fast->spc->pc;
      return false;
    }
    if (stretches % 5 == 0) {
      uint16_t pc = fast->spc->pc;
      if (pc >= loopFrom && pc <= loopTo) loadsInLoop++;
      skips += fast->waitSkips;
      ApuPtr other = freshApu();
      other->snes = &batched;
      apu_runCycles(other.get(), 777);  // elsewhere in its own run and loop watch
      load(other.get(), save(fast.get()));
      fast = std::move(other);
    }
    return true;
  }
  template <typename Cond>
  bool runUntil(Cond cond, int maxCycles) {
    for (int budget = 0; budget < 5000; budget++) {
      if (cond()) return true;
      if (!run(maxCycles)) return false;
    }
    ADD_FAILURE() << "no progress";
    return false;
  }
};

// After a command on port 0 (answered on port 1), waits for timer 0 and
// then logs the ticks with timer 2's counter: the shape of a sound
// driver's main loop.
const std::vector<uint8_t> timerWaitProgram = {
    0x8F, 0x20, 0xFA,  // 0200 MOV $FA,#$20    timer 0: 32 x 128 cycles
    0x8F, 0x03, 0xFC,  // 0203 MOV $FC,#$03    timer 2: 3 x 16 cycles
    0x8F, 0x05, 0xF1,  // 0206 MOV $F1,#$05    timers 0 and 2 on
    0xE4, 0xF4,        // 0209 loop: MOV A,$F4
    0x64, 0xF4,        // 020B CMP A,$F4
    0xD0, 0xFA,        // 020D BNE loop
    0xFD,              // 020F MOV Y,A
    0xF0, 0x02,        // 0210 BEQ wait
    0xC4, 0xF5,        // 0212 MOV $F5,A       answer (a write: no skip)
    0xE4, 0xFD,        // 0214 wait: MOV A,$FD
    0xF0, 0xF1,        // 0216 BEQ loop
    0xAB, 0x10,        // 0218 INC $10
    0xE4, 0xFF,        // 021A MOV A,$FF
    0xF8, 0x10,        // 021C MOV X,$10
    0xD5, 0x00, 0x03,  // 021E MOV $0300+X,A
    0x2F, 0xE6,        // 0221 BRA loop
};

// The IPL's waits: for $CC, for each index of an upload, and for the next
// block; the uploaded program then waits on timer 0 and port 0.
TEST(WaitSkip, BootRomWaitsAgainstPortWritesInEveryStretch) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    Twin t(seed);
    t.loopFrom = 0xFFCF;
    t.loopTo = 0xFFEE;
    const int maxCycles = seed == 1 ? 60 : seed == 2 ? 700 : 5000;
    // idle at the ready signature for a while, the ports moving but not $CC
    ASSERT_TRUE(t.runUntil([&] { return t.out(0) == 0xAA && t.out(1) == 0xBB; }, maxCycles));
    for (int i = 0; i < 40; i++) {
      t.port(1 + static_cast<int>(t.rng() % 3), static_cast<uint8_t>(t.rng()));
      ASSERT_TRUE(t.run(maxCycles));
    }
    const std::vector<uint8_t>& data = timerWaitProgram;
    t.port(2, 0x00);
    t.port(3, 0x02);
    t.port(1, 1);
    t.port(0, 0xCC);
    ASSERT_TRUE(t.runUntil([&] { return t.out(0) == 0xCC; }, maxCycles));
    for (size_t i = 0; i < data.size(); i++) {
      t.port(1, data[i]);
      ASSERT_TRUE(t.run(maxCycles));  // the byte waits on its index
      t.port(0, static_cast<uint8_t>(i));
      ASSERT_TRUE(t.runUntil([&] { return t.out(0) == static_cast<uint8_t>(i); }, maxCycles));
    }
    t.port(2, 0x00);
    t.port(3, 0x02);
    t.port(1, 0);
    t.port(0, static_cast<uint8_t>(data.size() + 1));
    ASSERT_TRUE(t.runUntil([&] { return t.ref->spc->pc >= 0x0200 && t.ref->spc->pc < 0x0300; }, maxCycles));
    EXPECT_EQ(std::memcmp(t.ref->ram + 0x200, data.data(), data.size()), 0);
    t.port(0, 0);
    for (int i = 0; i < 300; i++) ASSERT_TRUE(t.run(maxCycles));
    EXPECT_GT(t.ref->ram[0x10], 0) << "timer 0 ticked";
    EXPECT_GT(t.skips + t.fast->waitSkips, 20u);
    EXPECT_GT(t.loadsInLoop, 0) << "states carried over inside the boot ROM's waits";
  }
}

// Waits on a timer with a port poll in the pass, against ticks at every
// offset of the pass, commands on port 0 and states carried over mid-wait.
TEST(WaitSkip, TimerWaitAgainstTicksPortWritesAndLoadedStates) {
  for (uint32_t seed : {7u, 8u, 9u}) {
    Twin t(seed);
    t.program(timerWaitProgram);
    t.loopFrom = 0x0209;
    t.loopTo = 0x0217;
    const int maxCycles = seed == 7 ? 100 : seed == 8 ? 3000 : 20000;
    for (int i = 0; i < 600; i++) {
      if (t.rng() % 16 == 0) t.port(0, t.rng() % 3 == 0 ? static_cast<uint8_t>(t.rng()) : 0);
      if (t.rng() % 64 == 0) t.port(2, static_cast<uint8_t>(t.rng()));  // read by nobody
      ASSERT_TRUE(t.run(maxCycles));
    }
    EXPECT_GT(t.ref->ram[0x10], 5) << "timer 0 ticked";
    EXPECT_GT(t.loadsInLoop, 0);
    EXPECT_GT(t.skips + t.fast->waitSkips, 20u);
    EXPECT_EQ(t.ref->waitSkips, 0u) << "single-step runs every pass";
  }
}

// Loops the skip must not jump over: a byte of audio RAM that the echo
// writes clear, ENDX, which a voice's end block sets (each re-armed after
// the loop sees it change), and a port wait that counts its passes in RAM.
TEST(WaitSkip, LoopsOnEchoWrittenRamAndDspRegistersRunInFull) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    uint16_t loopFrom, loopTo;
  };
  const Case cases[] = {
      {"echo buffer byte",
       {
           0x8F, 0x6C, 0xF2,        // 0200 MOV $F2,#$6C
           0x8F, 0x00, 0xF3,        // 0203 MOV $F3,#$00    FLG: echo writes on
           0x8F, 0x6D, 0xF2,        // 0206 MOV $F2,#$6D
           0x8F, 0x04, 0xF3,        // 0209 MOV $F3,#$04    ESA $0400
           0x8F, 0x7D, 0xF2,        // 020C MOV $F2,#$7D
           0x8F, 0x01, 0xF3,        // 020F MOV $F3,#$01    EDL 1: 512 samples
           0xE8, 0x55,              // 0212 again: MOV A,#$55
           0xC5, 0x80, 0x05,        // 0214 MOV $0580,A
           0xE5, 0x80, 0x05,        // 0217 loop: MOV A,$0580
           0xD0, 0xFB,              // 021A BNE loop       (the echo write clears it)
           0xAB, 0x10,              // 021C INC $10
           0x2F, 0xF2,              // 021E BRA again
       },
       0x0217, 0x021B},
      {"ENDX",
       {
           0x8F, 0x5D, 0xF2,        // 0200 MOV $F2,#$5D
           0x8F, 0x03, 0xF3,        // 0203 MOV $F3,#$03    DIR $0300
           0x8F, 0x03, 0xF2,        // 0206 MOV $F2,#$03
           0x8F, 0x10, 0xF3,        // 0209 MOV $F3,#$10    voice 0 pitch $1000
           0x8F, 0x6C, 0xF2,        // 020C MOV $F2,#$6C
           0x8F, 0x20, 0xF3,        // 020F MOV $F3,#$20    out of reset
           0x8F, 0x7C, 0xF2,        // 0212 again: MOV $F2,#$7C
           0x8F, 0x00, 0xF3,        // 0215 MOV $F3,#$00    clear ENDX
           0x8F, 0x4C, 0xF2,        // 0218 MOV $F2,#$4C
           0x8F, 0x01, 0xF3,        // 021B MOV $F3,#$01    key on voice 0
           0x8F, 0x7C, 0xF2,        // 021E MOV $F2,#$7C
           0xE4, 0xF3,              // 0221 loop: MOV A,$F3
           0xF0, 0xFC,              // 0223 BEQ loop       (the end block sets it)
           0xAB, 0x10,              // 0225 INC $10
           0x2F, 0xE9,              // 0227 BRA again
       },
       0x0221, 0x0224},
      {"pass counter in RAM",
       {
           0xAB, 0x20,              // 0200 loop: INC $20    (its flags overwritten next)
           0xE4, 0xF4,              // 0202 MOV A,$F4
           0xF0, 0xFA,              // 0204 BEQ loop
           0xAB, 0x10,              // 0206 INC $10
           0x8F, 0x10, 0xF1,        // 0208 MOV $F1,#$10    clear ports 0 and 1
           0x2F, 0xF3,              // 020B BRA loop
       },
       0x0200, 0x0205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Twin t(11);
    t.program(c.code);
    t.loopFrom = c.loopFrom;
    t.loopTo = c.loopTo;
    t.poke(0x0300, 0x00);  // sample 0 at $0400, one block that ends
    t.poke(0x0301, 0x04);
    t.poke(0x0302, 0x00);
    t.poke(0x0303, 0x04);
    t.poke(0x0400, 0x01);
    for (int i = 0; i < 400; i++) {
      if (t.rng() % 32 == 0) t.port(0, static_cast<uint8_t>(t.rng()));
      ASSERT_TRUE(t.run(i % 2 ? 200 : 9000));
    }
    EXPECT_GT(t.ref->ram[0x10], 3) << "the loop saw the change";
    EXPECT_GT(t.loadsInLoop, 0);
  }
}

}  // namespace
