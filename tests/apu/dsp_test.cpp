// The S-DSP: gaussian table, BRR decoding, key-on timeline, envelopes,
// pitch modulation, noise, echo with its FIR, and the output ring.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "apu.h"
#include "dsp.h"
#include "snes.h"
#include "statehandler.h"

namespace {

struct ApuDeleter {
  void operator()(Apu* apu) const { apu_free(apu); }
};

// A stand-alone sound unit whose S-DSP the test drives register by
// register and sample by sample.
struct Rig {
  std::unique_ptr<Apu, ApuDeleter> apu{apu_init(nullptr)};
  Dsp* d;
  uint8_t* ram;
  Rig() {
    apu_reset(apu.get());
    d = apu->dsp;
    ram = apu->ram;
    // two samples under the reset flag put every voice in release, as the
    // thousands of samples before a sound program's first FLG write do
    sample(2);
    w(0x6C, 0x20);  // out of reset, unmuted, echo writes off
  }
  void w(uint8_t reg, uint8_t val) { dsp_write(d, reg, val); }
  void sample(int n = 1) {
    for (int i = 0; i < n; i++) dsp_cycle(d);
  }
  DspChannel& ch(int v) { return d->channel[v]; }
  // directory at $0200; sample `srcn` starts and loops at the given blocks
  void dir(int srcn, uint16_t start, uint16_t loop) {
    w(0x5D, 0x02);
    ram[0x200 + srcn * 4] = start & 0xFF;
    ram[0x201 + srcn * 4] = start >> 8;
    ram[0x202 + srcn * 4] = loop & 0xFF;
    ram[0x203 + srcn * 4] = loop >> 8;
  }
  void block(uint16_t adr, uint8_t header, uint8_t fill) {
    ram[adr] = header;
    for (int i = 1; i < 9; i++) ram[adr + i] = fill;
  }
  int16_t left(int frameAgo = 1) const {
    return d->sampleBuffer[((d->sampleOffset - frameAgo) & 0x3FF) * 2];
  }
};

TEST(DspTables, GaussianTableProperties) {
  const int16_t* g = dsp_gaussValues;
  for (int i = 1; i < 512; i++) ASSERT_GE(g[i], g[i - 1]) << i;
  for (int i = 0; i < 256; i++) {
    int sum = g[255 - i] + g[511 - i] + g[256 + i] + g[i];
    ASSERT_GE(sum, 2047) << i;
    ASSERT_LE(sum, 2049) << i;
  }
  const int landmarks[][2] = {{0, 0},     {64, 11},   {128, 58},  {192, 171},  {255, 370},
                              {256, 374}, {320, 659}, {384, 969}, {448, 1213}, {511, 1305}};
  for (const auto& l : landmarks) EXPECT_EQ(g[l[0]], l[1]) << l[0];
}

TEST(DspTables, RatesFireOnTheirPeriodAndPhase) {
  // A GAIN linear increase from 0 shows on every sample whether the rate
  // fired (gain 32) or not (gain 0), against the counter the voice saw.
  for (int rate = 0; rate < 32; rate++) {
    Rig rig;
    rig.block(0x300, 0x00, 0x00);
    DspChannel& ch = rig.ch(0);
    ch.decodeOffset = 0x300;
    rig.w(0x05, 0x00);
    rig.w(0x07, static_cast<uint8_t>(0xC0 | rate));
    rig.d->counter = 40;  // runs through the wrap to 0x7800
    int fired = 0, wrong = 0;
    for (int i = 0; i < 3000; i++) {
      ch.adsrState = 0;
      ch.gain = 0;
      uint16_t counter = rig.d->counter;
      rig.sample();
      bool want = rate != 0 && (counter + dsp_rateOffsets[rate]) % dsp_rateValues[rate] == 0;
      fired += ch.gain == 32;
      wrong += (ch.gain == 32) != want;
    }
    EXPECT_EQ(wrong, 0) << "rate " << rate;
    if (rate == 0) {
      EXPECT_EQ(fired, 0);
    }
    if (rate == 31) {
      EXPECT_EQ(fired, 3000);
    }
  }
}

TEST(DspRegisters, WritesDecodeIntoTheirFields) {
  struct Case {
    uint8_t reg, val;
    int (*field)(const Dsp*);
    int want;
  } cases[] = {
      {0x31, 0x80, [](const Dsp* d) { return int(d->channel[3].volumeR); }, -128},
      {0x22, 0xAB, [](const Dsp* d) { return int(d->channel[2].pitch); }, 0x00AB},
      {0x23, 0xFF, [](const Dsp* d) { return int(d->channel[2].pitch); }, 0x3F00},  // 14 bits
      {0x45, 0xDA, [](const Dsp* d) { return int(d->channel[4].adsrRates[0]); }, 0x0A * 2 + 1},
      {0x45, 0xDA, [](const Dsp* d) { return int(d->channel[4].adsrRates[1]); }, 5 * 2 + 16},
      {0x45, 0xDA, [](const Dsp* d) { return int(d->channel[4].useGain); }, 0},
      {0x46, 0xB3, [](const Dsp* d) { return int(d->channel[4].sustainLevel); }, 5},
      {0x46, 0xB3, [](const Dsp* d) { return int(d->channel[4].adsrRates[2]); }, 0x13},
      {0x57, 0xC5, [](const Dsp* d) { return int(d->channel[5].directGain); }, 0},
      {0x57, 0xC5, [](const Dsp* d) { return int(d->channel[5].gainMode); }, 2},
      {0x57, 0xC5, [](const Dsp* d) { return int(d->channel[5].adsrRates[3]); }, 5},
      {0x57, 0x45, [](const Dsp* d) { return int(d->channel[5].gainValue); }, 0x450},
      {0x6F, 0x90, [](const Dsp* d) { return int(d->firValues[6]); }, -112},
      {0x4C, 0x81, [](const Dsp* d) { return d->channel[7].keyOn + 2 * d->channel[0].keyOn; }, 3},
      {0x5C, 0x02, [](const Dsp* d) { return int(d->channel[1].keyOff); }, 1},
      {0x3D, 0x10, [](const Dsp* d) { return int(d->channel[4].useNoise); }, 1},
      {0x5D, 0x3C, [](const Dsp* d) { return int(d->dirPage); }, 0x3C00},
      {0x6D, 0xE0, [](const Dsp* d) { return int(d->echoBufferAdr); }, 0xE000},
      {0x7D, 0xFF, [](const Dsp* d) { return int(d->echoDelay); }, 15 * 512},
      {0x6C, 0xDF, [](const Dsp* d) { return d->reset * 8 + d->mute * 4 + d->echoWrites * 2; }, 12 + 2},
      {0x6C, 0xDF, [](const Dsp* d) { return int(d->noiseRate); }, 0x1F},
      {0x7C, 0x55, [](const Dsp* d) { return int(d->ram[0x7C]); }, 0},  // clears every end flag
      {0x1D, 0x77, [](const Dsp* d) { return int(d->ram[0x1D]); }, 0x77},  // stored only
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.w(c.reg, c.val);
    EXPECT_EQ(c.field(rig.d), c.want) << std::hex << "reg " << int(c.reg) << " = " << int(c.val);
  }
  Rig rig;
  apu_reset(rig.apu.get());
  EXPECT_EQ(dsp_read(rig.d, 0x7C), 0xFF);  // every voice ended after reset
  EXPECT_TRUE(rig.d->mute && rig.d->reset);
}

// One decode of four samples from the voice's current block pair.
struct BrrCase {
  const char* what;
  uint8_t header;
  uint8_t bytes[2];
  int16_t older, old;  // decodeBuffer[10], [11] (stored times 2)
  int16_t want[4];     // decodeBuffer[0..3]
};
const BrrCase brrCases[] = {
    {"shift 12", 0xC0, {0x78, 0x10}, 0, 0, {28672, -32768, 4096, 0}},
    {"shift 0 halves", 0x00, {0x1F, 0x78}, 0, 0, {0, -2, 6, -8}},
    {"shift 13 keeps the sign", 0xD0, {0x7F, 0x80}, 0, 0, {0, -8192, -8192, 0}},
    {"filter 1", 0x04, {0x00, 0x00}, 0, 2000, {1874, 1756, 1646, 1542}},
    // clamp to 32767, then the doubled value wraps to -2 and feeds on
    {"filter 2 clamp and wrap", 0xC8, {0x70, 0x00}, 0, 32000, {-2, -30004, 8340, -21510}},
    {"filter 3", 0x0C, {0x00, 0x00}, 100, 200, {276, 330, 366, 386}},
};

TEST(DspBrr, FiltersShiftsClampAndWrap) {
  for (const BrrCase& c : brrCases) {
    Rig rig;
    rig.ram[0x400] = c.header;
    rig.ram[0x401] = c.bytes[0];
    rig.ram[0x402] = c.bytes[1];
    DspChannel& ch = rig.ch(0);
    ch.decodeOffset = 0x400;
    ch.blockOffset = 1;
    ch.bufferOffset = 0;
    ch.decodeBuffer[10] = c.older;
    ch.decodeBuffer[11] = c.old;
    ch.pitchCounter = 0x4000;  // four samples consumed: decode now
    rig.sample();
    for (int j = 0; j < 4; j++) EXPECT_EQ(ch.decodeBuffer[j], c.want[j]) << c.what << " sample " << j;
    EXPECT_EQ(ch.bufferOffset, 4);
    EXPECT_EQ(ch.blockOffset, 3);
  }
}

TEST(DspBrr, BlockEndLoopsOrReleases) {
  struct Case {
    uint8_t header;
    bool released;
    uint16_t nextBlock;
  } cases[] = {
      {0xC3, false, 0x0500},  // end + loop: continue at the loop address
      {0xC1, true, 0x0500},   // end without loop: release at envelope 0
      {0xC0, false, 0x0409},  // neither: the next block
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.dir(0, 0x0400, 0x0500);
    rig.block(0x400, c.header, 0x77);
    rig.block(0x409, 0xC0, 0x77);
    rig.block(0x500, 0xC0, 0x77);
    rig.w(0x7C, 0);
    DspChannel& ch = rig.ch(0);
    ch.decodeOffset = 0x400;
    ch.blockOffset = 7;
    ch.pitchCounter = 0x4000;
    ch.gain = 0x500;
    ch.adsrState = 2;
    rig.sample();
    EXPECT_EQ(ch.decodeOffset, c.nextBlock) << int(c.header);
    EXPECT_EQ(rig.d->ram[0x7C] & 1, c.header & 1) << "end flag";
    EXPECT_EQ(ch.adsrState == 3 && ch.gain == 0, c.released) << int(c.header);
  }
}

// Voice 0 on a constant, looping sample with the fastest attack.
void sounding(Rig& rig) {
  rig.dir(0, 0x0400, 0x0400);
  rig.block(0x400, 0xC3, 0x77);
  rig.w(0x00, 0x7F);
  rig.w(0x01, 0x7F);
  rig.w(0x0C, 0x7F);
  rig.w(0x1C, 0x7F);
  rig.w(0x02, 0x00);
  rig.w(0x03, 0x10);
  rig.w(0x05, 0x8F);  // ADSR, attack 15 (rate 31), decay 0
  rig.w(0x06, 0xE0);  // sustain level 7
}

TEST(DspVoice, KeyOnTimeline) {
  Rig rig;
  sounding(rig);
  rig.sample();  // now on an odd sample
  ASSERT_FALSE(rig.d->evenCycle);
  rig.w(0x4C, 0x01);
  rig.sample();  // odd: not yet taken
  EXPECT_EQ(rig.ch(0).startDelay, 0);
  rig.sample();  // T
  EXPECT_EQ(rig.ch(0).startDelay, 5);
  const int delays[] = {4, 3, 2, 1, 0};
  for (int t = 1; t <= 5; t++) {
    rig.sample();
    EXPECT_EQ(rig.ch(0).startDelay, delays[t - 1]) << "T+" << t;
    EXPECT_EQ(rig.ch(0).sampleOut, 0) << "T+" << t;
  }
  EXPECT_EQ(rig.ch(0).gain, 1024);  // first attack step on T+5
  EXPECT_EQ(rig.ch(0).bufferOffset, 0) << "three decodes: 12 samples";
  rig.sample();  // T+6 sounds
  EXPECT_GT(rig.ch(0).sampleOut, 0);
  EXPECT_EQ(rig.ch(0).gain, 0x7FF);  // 1024 + 1024 clamped
  EXPECT_EQ(rig.ch(0).adsrState, 1);
  rig.sample();
  EXPECT_EQ(rig.ch(0).adsrState, 2) << "sustain level 7 is reached on the first decay step";
  EXPECT_EQ(rig.d->ram[0x08], rig.ch(0).gain >> 4);
  EXPECT_EQ(static_cast<int8_t>(rig.d->ram[0x09]), rig.ch(0).sampleOut >> 8);
}

TEST(DspVoice, KeyOnCancelledAndKeyOffReleases) {
  Rig rig;
  sounding(rig);
  rig.sample();
  rig.w(0x4C, 0x01);
  rig.w(0x4C, 0x00);  // before the even sample: cancelled
  rig.sample(4);
  EXPECT_EQ(rig.ch(0).startDelay, 0);
  EXPECT_EQ(rig.ch(0).gain, 0);
  rig.w(0x4C, 0x01);
  rig.sample(20);
  ASSERT_GT(rig.ch(0).gain, 0x700);
  rig.w(0x5C, 0x01);
  rig.sample(2);  // taken on the next even sample
  EXPECT_EQ(rig.ch(0).adsrState, 3);
  int g = rig.ch(0).gain;
  rig.sample();
  EXPECT_EQ(rig.ch(0).gain, g - 8);
  rig.sample(400);
  EXPECT_EQ(rig.ch(0).gain, 0);
}

// One envelope step from a given state, on a sample where its rate fires.
struct EnvCase {
  const char* what;
  int rate;
  uint8_t adsr1, adsr2, gainReg;
  uint8_t state;
  uint16_t gain, preclamp;
  uint16_t wantGain;
  uint8_t wantState;
};
const EnvCase envCases[] = {
    {"attack 31 from 0", 31, 0x8F, 0x00, 0, 0, 0, 0, 1024, 0},
    {"attack 31 clamps and decays", 31, 0x8F, 0x00, 0, 0, 1024, 0, 0x7FF, 1},
    {"attack +32", 29, 0x8E, 0x00, 0, 0, 0x100, 0, 0x120, 0},
    {"attack +32 over the top", 29, 0x8E, 0x00, 0, 0, 0x7F0, 0, 0x7FF, 1},
    {"decay to sustain level 7", 30, 0xF0, 0xE0, 0, 1, 0x7FF, 0, 0x7F7, 2},
    {"decay above the level", 30, 0xF0, 0x00, 0, 1, 0x400, 0, 0x3FC, 1},
    {"sustain exponential", 31, 0x80, 0x1F, 0, 2, 0x400, 0, 0x3FC, 2},
    {"release", 31, 0x80, 0x00, 0, 3, 5, 0, 0, 3},
    {"direct gain $7F", 31, 0x00, 0x00, 0x7F, 0, 0x123, 0, 0x7F0, 0},
    {"linear decrease under 0", 31, 0x00, 0x00, 0x9F, 0, 16, 0, 0, 1},
    {"exponential decrease", 31, 0x00, 0x00, 0xBF, 0, 0x400, 0, 0x3FC, 0},
    {"linear increase over the top", 31, 0x00, 0x00, 0xDF, 0, 0x7F0, 0, 0x7FF, 1},
    {"bent increase below $600", 31, 0x00, 0x00, 0xFF, 0, 0x5F0, 0x5F0, 0x610, 0},
    {"bent increase from $600", 31, 0x00, 0x00, 0xFF, 0, 0x610, 0x610, 0x618, 0},
};

TEST(DspEnvelope, AdsrAndGainModes) {
  for (const EnvCase& c : envCases) {
    Rig rig;
    rig.block(0x300, 0x00, 0x00);
    DspChannel& ch = rig.ch(0);
    ch.decodeOffset = 0x300;
    rig.w(0x05, c.adsr1);
    rig.w(0x06, c.adsr2);
    rig.w(0x07, c.gainReg);
    ch.adsrState = c.state;
    ch.gain = c.gain;
    ch.preclampGain = c.preclamp;
    int period = dsp_rateValues[c.rate];
    rig.d->counter = static_cast<uint16_t>(0x7800 - (0x7800 + dsp_rateOffsets[c.rate]) % period);
    rig.sample();
    EXPECT_EQ(ch.gain, c.wantGain) << c.what;
    EXPECT_EQ(ch.adsrState, c.wantState) << c.what;
  }
}

TEST(DspEnvelope, BentIncreaseFollowsTheUnclampedValue) {
  Rig rig;
  rig.block(0x300, 0x00, 0x00);
  DspChannel& ch = rig.ch(0);
  ch.decodeOffset = 0x300;
  rig.w(0x05, 0x00);  // GAIN mode
  rig.w(0x07, 0xFF);
  ch.adsrState = 0;
  ch.gain = ch.preclampGain = 0x5F0;
  std::vector<int> seen;
  for (int i = 0; i < 4; i++) {
    rig.sample();
    seen.push_back(ch.gain);
  }
  EXPECT_EQ(seen, (std::vector<int>{0x610, 0x618, 0x620, 0x628}));
}

TEST(DspEnvelope, SustainEnteredWhetherOrNotTheRateFires) {
  for (uint16_t counter : {0x7800, 0x7801}) {
    Rig rig;
    rig.block(0x300, 0x00, 0x00);
    DspChannel& ch = rig.ch(0);
    ch.decodeOffset = 0x300;
    rig.w(0x05, 0x80);  // decay rate 16: fires when the counter is a multiple of 64
    rig.w(0x06, 0xE0);
    ch.adsrState = 1;
    ch.gain = 0x7FF;
    rig.d->counter = counter;
    rig.sample();
    EXPECT_EQ(ch.adsrState, 2) << counter;
    EXPECT_EQ(ch.gain, counter == 0x7800 ? 0x7F7 : 0x7FF) << counter;
  }
}

TEST(DspVoice, PitchModulationFromThePreviousVoiceInTheSameSample) {
  for (bool pmon : {false, true}) {
    Rig rig;
    rig.dir(0, 0x0400, 0x0400);
    rig.block(0x400, 0xC3, 0x77);
    for (int v = 0; v < 2; v++) {
      rig.w(v * 16 + 0x02, 0x00);
      rig.w(v * 16 + 0x03, 0x08);
      rig.w(v * 16 + 0x05, 0x00);
      rig.w(v * 16 + 0x07, 0x7F);  // direct gain
    }
    rig.w(0x2D, pmon ? 0x03 : 0x00);  // voice 0's bit does nothing
    rig.w(0x4C, 0x03);
    rig.sample(40);
    uint16_t before0 = rig.ch(0).pitchCounter & 0x3FFF;
    uint16_t before1 = rig.ch(1).pitchCounter & 0x3FFF;
    rig.sample();
    int out0 = rig.ch(0).sampleOut;
    ASSERT_GT(out0, 0x1000);
    int mod = pmon ? ((out0 >> 5) * 0x800) >> 10 : 0;
    EXPECT_EQ(rig.ch(0).pitchCounter, before0 + 0x800) << pmon;
    EXPECT_EQ(rig.ch(1).pitchCounter, before1 + 0x800 + mod) << pmon;
  }
}

TEST(DspVoice, ModulatedPitchSaturates) {
  Rig rig;
  rig.dir(0, 0x0400, 0x0400);
  rig.block(0x400, 0xC3, 0x77);
  rig.w(0x02, 0x00);
  rig.w(0x03, 0x10);
  rig.w(0x05, 0x00);
  rig.w(0x07, 0x7F);
  rig.w(0x12, 0xFF);
  rig.w(0x13, 0x3F);
  rig.w(0x2D, 0x02);
  rig.w(0x4C, 0x03);
  rig.sample(40);
  bool saturated = false;
  for (int i = 0; i < 16; i++) {
    rig.sample();
    saturated |= rig.ch(1).pitchCounter == 0x7FFF;
    ASSERT_LE(rig.ch(1).pitchCounter, 0x7FFF);
  }
  EXPECT_TRUE(saturated);
}

TEST(DspNoise, StepsAtTheRateAndHasMaximalPeriod) {
  Rig rig;
  rig.w(0x6C, 0x20 | 31);  // every sample
  int16_t start = rig.d->noiseSample;
  EXPECT_EQ(start, 0x4000);
  int period = 0;
  do {
    rig.sample();
    period++;
  } while (rig.d->noiseSample != start && period < 40000);
  EXPECT_EQ(period, 32767);  // a maximal-length 15-bit shift register

  Rig slow;
  slow.w(0x6C, 0x20 | 1);  // period 2048
  int changes = 0;
  int16_t last = slow.d->noiseSample;
  for (int i = 0; i < 2048 * 3; i++) {
    slow.sample();
    changes += slow.d->noiseSample != last;
    last = slow.d->noiseSample;
  }
  EXPECT_EQ(changes, 3);
}

// The noise steps against the counter as it is after this sample's
// decrement, while the envelopes of the same sample saw it before.
TEST(DspNoise, StepsOnTheDecrementedCounter) {
  struct Case {
    int rate;
    uint16_t counterBefore;
    bool steps;
  } cases[] = {
      {4, 1025, true},     // period 1024: the new value 1024 fires
      {4, 1024, false},    // 1024 fires only before the decrement
      {2, 497, true},      // period 1536, phase 1040: 496 + 1040 = 1536
      {2, 496, false},
      {3, 745, true},      // period 1280, phase 536: 744 + 536 = 1280
      {19, 0, true},       // 0 wraps to 0x7800 (a multiple of 32) first
      {19, 33, true},
      {19, 32, false},
      {0, 1, false},       // rate 0 never steps
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.w(0x6C, static_cast<uint8_t>(0x20 | c.rate));
    rig.d->counter = c.counterBefore;
    int16_t before = rig.d->noiseSample;
    rig.sample();
    EXPECT_EQ(rig.d->noiseSample != before, c.steps) << "rate " << c.rate << " counter " << c.counterBefore;
  }
}

// A noise voice plays the generator state doubled in 16 bits: the reset
// state 0x4000 becomes -32768.
TEST(DspNoise, VoicePlaysTheDoubledState) {
  Rig rig;
  rig.block(0x300, 0x00, 0x00);
  DspChannel& ch = rig.ch(0);
  ch.decodeOffset = 0x300;
  rig.w(0x05, 0x00);
  rig.w(0x07, 0x7F);  // direct gain 0x7F0
  rig.w(0x3D, 0x01);
  ch.adsrState = 0;
  ch.gain = 0x7F0;
  rig.sample();
  EXPECT_EQ(ch.sampleOut, ((0x7F0 * -32768) >> 11) & ~1);
  EXPECT_EQ(rig.d->ram[0x08], 0x7F);  // ENVX
  EXPECT_EQ(rig.d->ram[0x09], 0x81);  // OUTX: -32512 >> 8
}

// ---- echo -----------------------------------------------------------------

void echoVoice(Rig& rig) {
  sounding(rig);
  rig.w(0x4D, 0x01);  // voice 0 into the echo
  rig.w(0x6D, 0x80);  // echo buffer at $8000
  rig.w(0x7D, 0x01);  // 2,048 bytes
  rig.w(0x4C, 0x01);
}

TEST(DspEcho, FeedbackZeroWritesTheEchoMix) {
  Rig rig;
  echoVoice(rig);
  rig.w(0x6C, 0x00);  // echo writes on
  rig.sample(20);
  for (int i = 0; i < 8; i++) {
    uint16_t a = 0x8000 + rig.d->echoBufferIndex;
    rig.sample();
    int16_t stored = static_cast<int16_t>(rig.ram[a] | rig.ram[a + 1] << 8);
    EXPECT_EQ(stored, rig.d->echoOutL & ~1);
    EXPECT_NE(stored, 0);
  }
}

TEST(DspEcho, DelayZeroUsesFourBytesAndDelayChangesWaitForIndexZero) {
  Rig rig;
  echoVoice(rig);
  rig.w(0x7D, 0x00);
  rig.w(0x6C, 0x00);
  rig.sample(600);  // the first buffer start latches length 0
  EXPECT_EQ(rig.d->echoBufferIndex, 0);
  EXPECT_NE(rig.ram[0x8000] | rig.ram[0x8001] << 8, 0);
  for (int i = 4; i < 0x800; i++) ASSERT_EQ(rig.ram[0x8000 + i], 0) << i;

  Rig edl;
  edl.w(0x7D, 0x01);
  edl.sample(100);  // index 400 of 2,048
  edl.w(0x7D, 0x02);
  edl.sample(411);
  EXPECT_EQ(edl.d->echoBufferIndex, 2044);  // still the old length
  edl.sample();
  EXPECT_EQ(edl.d->echoBufferIndex, 0);
  edl.sample(600);
  EXPECT_EQ(edl.d->echoLength, 4096);
  EXPECT_EQ(edl.d->echoBufferIndex, 2400);
}

// FIR on a prepared echo buffer (writes off), heard through an echo volume
// of -128, which outputs -fir exactly.
std::vector<int> firOutputs(const int8_t coef[8], const std::vector<int16_t>& buffer) {
  Rig rig;
  rig.w(0x6C, 0x20);
  rig.w(0x6D, 0x80);
  rig.w(0x7D, 0x01);
  rig.w(0x2C, 0x80);
  for (int i = 0; i < 8; i++) rig.w(static_cast<uint8_t>(i * 16 + 0x0F), static_cast<uint8_t>(coef[i]));
  for (size_t i = 0; i < buffer.size(); i++) {
    rig.ram[0x8000 + i * 4] = buffer[i] & 0xFF;
    rig.ram[0x8001 + i * 4] = (buffer[i] >> 8) & 0xFF;
  }
  std::vector<int> out;
  for (size_t i = 0; i < buffer.size(); i++) {
    rig.sample();
    out.push_back(-rig.left());
  }
  return out;
}

TEST(DspEcho, FirTapsAndAccumulatorWrap) {
  std::vector<int16_t> buf = {1001, -1001, 3000, 5, 7, 9, 11, 13, 15, 17};
  const int8_t newest[8] = {0, 0, 0, 0, 0, 0, 0, 64};
  std::vector<int> out = firOutputs(newest, buf);
  EXPECT_EQ(out[0], 500);
  EXPECT_EQ(out[1], -502);  // halved history, bit 0 cleared
  EXPECT_EQ(out[2], 1500);
  const int8_t oldest[8] = {64, 0, 0, 0, 0, 0, 0, 0};
  out = firOutputs(oldest, buf);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[7], 500);  // the value read seven samples earlier
  EXPECT_EQ(out[8], -502);
  // seven full taps overflow the 16-bit accumulator before the eighth
  const int8_t seven[8] = {127, 127, 127, 127, 127, 127, 127, 0};
  std::vector<int16_t> loud(9, 32766);
  out = firOutputs(seven, loud);
  EXPECT_EQ(out[8], static_cast<int16_t>(7 * ((127 * 16383) >> 6)) & ~1);
}

TEST(DspMix, MasterVolumeScalesInvertsAndClamps) {
  // four voices at volume -128 saturate the mix at -32768
  const int cases[][2] = {{-128, 32767}, {127, -32512}, {64, -16384}, {0, 0}};
  for (const auto& c : cases) {
    Rig rig;
    sounding(rig);
    for (int v = 0; v < 4; v++) {
      rig.w(static_cast<uint8_t>(v * 16 + 0x00), 0x80);
      for (int r = 2; r < 7; r++) rig.w(static_cast<uint8_t>(v * 16 + r), rig.d->ram[r]);
    }
    rig.w(0x0C, static_cast<uint8_t>(c[0]));
    rig.w(0x4C, 0x0F);
    rig.sample(20);
    EXPECT_EQ(rig.left(), c[1]) << c[0];
  }
}

// ---- ring -----------------------------------------------------------------

TEST(DspRing, MutedFramesStillAdvanceAndTheRingWraps) {
  Rig rig;
  sounding(rig);
  rig.w(0x4C, 0x01);
  rig.w(0x6C, 0x60);  // muted
  rig.sample(30);
  EXPECT_EQ(rig.d->sampleOffset, 32);
  for (int i = 0; i < 32; i++) EXPECT_EQ(rig.d->sampleBuffer[i * 2], 0);
  rig.w(0x6C, 0x20);
  rig.sample(1024 - 32);
  EXPECT_EQ(rig.d->sampleBuffer[0], 0);
  rig.sample();  // frame 1,024 lands in slot 0
  EXPECT_NE(rig.d->sampleBuffer[0], 0);
  rig.d->sampleOffset = 0xFFFF;
  rig.sample();
  EXPECT_EQ(rig.d->sampleOffset, 0);
}

TEST(DspRing, GetSamplesStretchesTheLastFrame) {
  struct Case {
    bool pal;
    uint16_t offset;
    int count;
    int firstSlot, secondSlot, lastSlot;
  } cases[] = {
      {false, 2000, 534, (2000 - 534) & 0x3FF, (2001 - 534) & 0x3FF, 1999 & 0x3FF},
      {false, 2000, 267, (2000 - 534) & 0x3FF, (2002 - 534) & 0x3FF, 1998 & 0x3FF},
      {false, 2000, 800, (2000 - 534) & 0x3FF, (2000 - 534) & 0x3FF, 1999 & 0x3FF},
      {false, 0, 534, (0 - 534) & 0x3FF, (1 - 534) & 0x3FF, 1023},  // right after reset
      // a PAL machine's frame holds 641 samples
      {true, 2000, 641, (2000 - 641) & 0x3FF, (2001 - 641) & 0x3FF, 1999 & 0x3FF},
      // stretched: 641 / 534 per output frame; a location before frame 0
      // truncates toward zero (-539.8 reads slot -539)
      {true, 100, 534, (100 - 641) & 0x3FF, -539 & 0x3FF, 98},
  };
  for (const Case& c : cases) {
    // the frame length comes from the machine the sound unit belongs to
    Snes* snes = snes_init();
    ASSERT_NE(snes, nullptr);
    snes->palTiming = c.pal;
    Dsp* d = snes->apu->dsp;
    for (int i = 0; i < 1024; i++) {
      d->sampleBuffer[i * 2] = static_cast<int16_t>(i);
      d->sampleBuffer[i * 2 + 1] = static_cast<int16_t>(-i);
    }
    d->sampleOffset = c.offset;
    std::vector<int16_t> out(c.count * 2 + 2, 0x5555);
    dsp_getSamples(d, out.data(), c.count);
    snes_free(snes);
    EXPECT_EQ(out[0], c.firstSlot) << c.pal << " " << c.count;
    EXPECT_EQ(out[1], -c.firstSlot) << c.pal << " " << c.count;
    EXPECT_EQ(out[2], c.secondSlot) << c.pal << " " << c.count;
    EXPECT_EQ(out[(c.count - 1) * 2], c.lastSlot) << c.pal << " " << c.count;
    EXPECT_EQ(out[c.count * 2], 0x5555) << "wrote past the end";
  }
  Rig rig;
  int16_t guard = 0x1234;
  dsp_getSamples(rig.d, &guard, 0);
  EXPECT_EQ(guard, 0x1234);
}

// ---- short steps against the full ones ---------------------------------------

std::vector<uint8_t> dspState(Dsp* dsp) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  dsp_handleState(dsp, sh);
  std::vector<uint8_t> out(sh->data, sh->data + sh->offset);
  sh_free(sh);
  return out;
}

// Two S-DSPs driven alike: ref with the machine's single-step switch, every
// voice and the echo filter taking every step; fast as the machine runs
// batched. Whole state (ENVX, OUTX, ENDX and the FIR history with it),
// audio RAM (the echo writes) and output must agree after every sample.
struct DspPair {
  Snes single{};
  Rig ref, fast;
  DspPair() { single.singleStep = true; ref.apu->snes = &single; }
  void w(uint8_t reg, uint8_t val) {
    ref.w(reg, val);
    fast.w(reg, val);
  }
  void poke(uint16_t adr, uint8_t val) { ref.ram[adr] = fast.ram[adr] = val; }
  bool sample(int at) { return run(at, 1, false); }
  // n samples, fast's in one go when together
  bool run(int at, int n, bool together) {
    ref.sample(n);
    if (together) dsp_runSamples(fast.d, static_cast<uint32_t>(n));
    else fast.sample(n);
    if (dspState(ref.d) != dspState(fast.d)) {
      ADD_FAILURE() << "S-DSP state differs after sample " << at;
      return false;
    }
    if (std::memcmp(ref.ram, fast.ram, 0x10000) != 0) {
      ADD_FAILURE() << "audio RAM differs after sample " << at;
      return false;
    }
    return true;
  }
};

// The echo heard and unheard in turn: each volume turned on and off alone,
// echo writes on with both volumes 0 (the filter feeds the buffer), and a
// volume on for a single sample; the filter's history must be the one a
// full run built whenever it is heard again.
TEST(DspEcho, FilterSkippedWhileUnheardKeepsItsHistory) {
  DspPair p;
  std::mt19937 rng(3);
  for (Rig* r : {&p.ref, &p.fast}) echoVoice(*r);
  p.w(0x6C, 0x20);  // echo writes off
  p.w(0x0D, 0x50);  // feedback
  const uint8_t coef[8] = {0x7F, 0xE0, 0x30, 0xF0, 0x10, 0x08, 0xC0, 0x40};
  for (int i = 0; i < 8; i++) p.w(static_cast<uint8_t>(i * 16 + 0x0F), coef[i]);
  for (int i = 0; i < 0x800; i++) p.poke(static_cast<uint16_t>(0x8000 + i), static_cast<uint8_t>(rng()));
  struct Change {
    int at;
    uint8_t reg, val;
  };
  const Change changes[] = {
      {40, 0x2C, 0x40},  {90, 0x3C, 0xC0},  {130, 0x2C, 0x00}, {131, 0x3C, 0x00},
      {170, 0x6C, 0x00}, {260, 0x6C, 0x20}, {300, 0x3C, 0x7F}, {301, 0x3C, 0x00},
      {340, 0x2C, 0x81}, {341, 0x2C, 0x00}, {400, 0x6C, 0x00}, {401, 0x2C, 0x20},
      {450, 0x6C, 0x20}, {451, 0x2C, 0x00},
  };
  size_t next = 0;
  for (int at = 0; at < 600; at++) {
    while (next < std::size(changes) && changes[next].at == at) {
      p.w(changes[next].reg, changes[next].val);
      next++;
    }
    ASSERT_TRUE(p.sample(at));
  }
  // the echo was heard, so the comparison saw the filter's work
  int loud = 0;
  for (int i = 1; i <= 600; i++) loud += p.fast.left(i) != 0;
  EXPECT_GT(loud, 100);
}

// A state loaded mid-echo brings the whole filter history: a sound unit
// that ran elsewhere goes on from the loaded state with the same output,
// every tap reading the samples read before the save.
TEST(DspEcho, FilterHistoryComesBackWithALoadedState) {
  Rig a, b;
  for (Rig* r : {&a, &b}) {
    r->w(0x6C, 0x20);  // echo writes off: the buffer stays as prepared
    r->w(0x6D, 0x80);
    r->w(0x7D, 0x01);
    r->w(0x2C, 0x80);
    const uint8_t coef[8] = {0x10, 0xF0, 0x20, 0xE0, 0x30, 0xD0, 0x40, 0xC0};
    for (int i = 0; i < 8; i++) r->w(static_cast<uint8_t>(i * 16 + 0x0F), coef[i]);
  }
  for (int i = 0; i < 0x800; i += 2) {
    a.ram[0x8000 + i] = b.ram[0x8000 + i] = static_cast<uint8_t>(i * 37);
    a.ram[0x8001 + i] = b.ram[0x8001 + i] = static_cast<uint8_t>(i * 11);
  }
  a.sample(9);  // the history's newest entry in the middle of its ring
  b.sample(5);  // another history in b's filter
  std::vector<uint8_t> st = dspState(a.d);
  StateHandler* sh = sh_init(false, st.data(), static_cast<int>(st.size()));
  dsp_handleState(b.d, sh);
  sh_free(sh);
  for (int i = 0; i < 8; i++) {
    a.sample();
    b.sample();
    ASSERT_NE(a.left(), 0);
    ASSERT_EQ(a.left(), b.left()) << "sample " << i << " after the load";
  }
}

// Four looping samples of random blocks (some ending, with loop or not)
// and eight voices of random volume, pitch (some 0), envelope and sample.
// With echoOverSamples the echo buffer lies over the blocks, its writes on.
void voiceMix(DspPair& p, std::mt19937& rng, bool echoOverSamples) {
  p.w(0x5D, 0x02);  // directory at $0200
  const uint16_t starts[4] = {0x0400, 0x0412, 0x0424, 0x0436};
  for (int i = 0; i < 4; i++) {
    p.poke(static_cast<uint16_t>(0x200 + i * 4), starts[i] & 0xFF);
    p.poke(static_cast<uint16_t>(0x201 + i * 4), starts[i] >> 8);
    p.poke(static_cast<uint16_t>(0x202 + i * 4), starts[(i + 1) & 3] & 0xFF);
    p.poke(static_cast<uint16_t>(0x203 + i * 4), starts[(i + 1) & 3] >> 8);
  }
  for (int i = 0x400; i < 0x448; i++) p.poke(static_cast<uint16_t>(i), static_cast<uint8_t>(rng()));
  for (int b = 0; b < 8; b++) {
    uint8_t h = static_cast<uint8_t>((rng() & 0xFC) | (b % 3 == 0 ? 0x03 : b % 3 == 1 ? 0x01 : 0x00));
    p.poke(static_cast<uint16_t>(0x400 + b * 9), h);
  }
  for (int v = 0; v < 8; v++) {
    uint8_t base = static_cast<uint8_t>(v * 16);
    p.w(base + 0x00, static_cast<uint8_t>(rng()));
    p.w(base + 0x01, static_cast<uint8_t>(rng()));
    bool still = rng() % 2 == 0;
    p.w(base + 0x02, static_cast<uint8_t>(still ? 0 : rng()));
    p.w(base + 0x03, static_cast<uint8_t>(still ? 0 : rng() & 0x3F));
    p.w(base + 0x04, static_cast<uint8_t>(rng() & 3));
    p.w(base + 0x05, static_cast<uint8_t>(rng() | 0x80));  // ADSR
    p.w(base + 0x06, static_cast<uint8_t>(rng()));
    p.w(base + 0x07, static_cast<uint8_t>(rng()));
  }
  p.w(0x0C, 0x7F);
  p.w(0x1C, 0x7F);
  if (echoOverSamples) {
    p.w(0x4D, 0xFF);
    p.w(0x6D, 0x04);  // echo buffer at $0400, 2 KiB
    p.w(0x7D, 0x01);
    p.w(0x0D, 0x40);
    p.w(0x6C, 0x1F);  // echo writes on, noise at the fastest rate
  } else {
    p.w(0x6C, 0x3F);  // echo writes off
  }
}

// Now and then one of: key on, key off, pitch modulation, noise, a write
// of ENVX/OUTX, a pitch (or both bytes, to 0 or not), a block header, the
// reset flag, ENDX cleared.
void voiceEvent(DspPair& p, std::mt19937& rng) {
  uint32_t r = rng() % 64;
  int v = static_cast<int>(rng() % 8);
  uint8_t bit = static_cast<uint8_t>(1 << v);
  uint8_t flg = p.fast.d->ram[0x6C] & 0x3F;
  if (r == 0) p.w(0x4C, bit);
  if (r == 1) p.w(0x5C, bit);
  if (r == 2) p.w(0x5C, 0x00);
  if (r == 3) p.w(0x2D, static_cast<uint8_t>(rng() & 0xFE));
  if (r == 4) p.w(0x3D, static_cast<uint8_t>(rng() & rng()));
  if (r == 5) p.w(static_cast<uint8_t>(v * 16 + 8 + (rng() & 1)), static_cast<uint8_t>(rng()));
  if (r == 6) p.w(static_cast<uint8_t>(v * 16 + 3), static_cast<uint8_t>(rng() % 2 ? 0 : rng() & 0x3F));
  if (r == 7) p.poke(static_cast<uint16_t>(0x400 + (rng() % 8) * 9), static_cast<uint8_t>(rng()));
  if (r == 8) p.w(0x6C, static_cast<uint8_t>(rng() % 8 == 0 ? 0x80 | flg : flg));
  if (r == 9) p.w(0x7C, 0x00);
  if (r == 10 || r == 11) {  // pitch stopped or started, maybe mid-block
    p.w(static_cast<uint8_t>(v * 16 + 2), static_cast<uint8_t>(r == 10 ? 0 : rng()));
    p.w(static_cast<uint8_t>(v * 16 + 3), static_cast<uint8_t>(r == 10 ? 0 : rng() & 0x3F));
  }
}

// Voices keyed on and off, released to gain 0 while they decode on (end
// blocks setting ENDX and looping), modulating the next voice's pitch,
// playing noise, and with ENVX/OUTX written by the sound program: a
// released voice's short step must leave everything as the full step does.
TEST(DspVoice, ReleasedVoicesShortStepAsTheFullOne) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    DspPair p;
    std::mt19937 rng(seed);
    voiceMix(p, rng, false);
    int released = 0, ended = 0;
    for (int at = 0; at < 3000; at++) {
      voiceEvent(p, rng);
      for (int k = 0; k < 8; k++) {
        const DspChannel& c = p.fast.ch(k);
        released += c.gain == 0 && c.adsrState == 3 && c.pitch != 0;
      }
      ASSERT_TRUE(p.sample(at));
      ended += p.fast.d->ram[0x7C] != 0;
    }
    EXPECT_GT(released, 2000) << "voices spent time released while decoding";
    EXPECT_GT(ended, 100) << "end blocks were reached";
  }
}

// A state loaded mid-sound into an S-DSP that played something else: the
// run goes on as the unloaded one does, every voice interpolating the
// samples it decoded before the save and the FIR reading its history.
TEST(DspState, LoadedMidSoundGoesOnAlike) {
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    DspPair p;
    std::mt19937 rng(seed);
    voiceMix(p, rng, true);
    for (int v = 0; v < 8; v++) p.w(static_cast<uint8_t>(v * 16 + 0x0F), static_cast<uint8_t>(rng()));
    p.w(0x2C, 0x60);
    p.w(0x3C, 0xA0);
    p.w(0x4C, 0xFF);
    // past the echo buffer's first round (512 samples), the rings part-way round
    for (int at = 0; at < 810; at++) ASSERT_TRUE(p.sample(at));
    Rig other;
    echoVoice(other);
    other.w(0x6C, 0x00);
    other.sample(600);
    std::vector<uint8_t> st = dspState(p.fast.d);
    StateHandler* sh = sh_init(false, st.data(), static_cast<int>(st.size()));
    dsp_handleState(other.d, sh);
    sh_free(sh);
    std::memcpy(other.ram, p.fast.ram, 0x10000);
    int loud = 0;
    for (int at = 0; at < 200; at++) {
      p.ref.sample();
      other.sample();
      ASSERT_EQ(p.ref.left(), other.left()) << "sample " << at << " after the load";
      ASSERT_EQ(p.ref.d->sampleOutR, other.d->sampleOutR) << "sample " << at << " after the load";
      loud += other.left() != 0;
    }
    EXPECT_EQ(dspState(p.ref.d), dspState(other.d));
    EXPECT_GT(loud, 100);
  }
}

// Samples run in one go (the skipped waits of the SPC700) as one by one:
// voices frozen there (released, gain 0, pitch 0) next to voices that
// decode and modulate, and the echo writes changing the blocks' headers
// on the way; batches of every length from 0.
TEST(DspRun, SamplesInOneGoAsOneByOne) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    DspPair p;
    std::mt19937 rng(seed);
    voiceMix(p, rng, seed % 2 == 0);
    int frozen = 0;
    for (int at = 0; at < 1500; at++) {
      voiceEvent(p, rng);
      for (int k = 0; k < 8; k++) {
        const DspChannel& c = p.fast.ch(k);
        frozen += c.gain == 0 && c.adsrState == 3 && c.pitch == 0;
      }
      int n = static_cast<int>(rng() % 4 == 0 ? rng() % 3 : rng() % 64);
      ASSERT_TRUE(p.run(at, n, true));
    }
    EXPECT_GT(frozen, 1000) << "batches with frozen voices";
  }
}

}  // namespace
