// A CPU in WAI or STP idles in batches up to the next event step; every
// wake-up, DMA and frame end must land on the step it lands on when every
// step is taken alone. A small program waits in a loop and records the
// latched beam position at each wake-up, with the H and V timers, the NMI,
// a DMA started just before the WAI and HDMA placed inside, at and around
// the edges of the batches (the event positions 0, 16, 512 and 1104, the
// refresh at 536, the line end) or running into vertical blank; two
// machines, one with single steps, must agree on the whole state after
// every frame.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "machine_test_util.h"

namespace {

struct WaitCase {
  const char* name;
  bool pal;
  bool interlace;
  uint8_t nmitimen;  // $4200
  uint16_t hTimer;
  uint16_t vTimer;
  bool cli;   // IRQs taken through the handler (else they only end the wait)
  bool dma;   // a general DMA to VRAM started right before each WAI
  bool hdma;  // HDMA on channel 1 to BG1's scroll
  bool stop;  // STP instead of WAI
  // HDMA of four bytes a line on all eight channels, in place of channel
  // 1's: each line's transfer runs past the line's end, the one on the
  // last line before vertical blank into it.
  bool longHdma = false;
};

constexpr uint16_t recordAt = 0x8100;
constexpr uint16_t irqAt = 0x8180;
constexpr uint16_t nmiAt = 0x8190;
constexpr uint32_t wakeCount = 0x0022;  // 16-bit, wake-ups recorded

std::vector<uint8_t> waitRom(const WaitCase& c) {
  HeaderFields fields;
  fields.region = c.pal ? 0x02 : 0x01;
  std::vector<uint8_t> rom = makeLoRom(0x8000, fields);
  std::vector<uint8_t> code;
  auto put = [&code](std::initializer_list<int> bytes) {
    for (int b : bytes) code.push_back(static_cast<uint8_t>(b));
  };
  auto store = [&put](int value, int adr) { put({0xA9, value & 0xFF, 0x8D, adr & 0xFF, adr >> 8}); };
  put({0x78, 0x18, 0xFB, 0xC2, 0x10, 0xE2, 0x20});  // SEI CLC XCE REP #$10 SEP #$20
  put({0xA2, 0xFF, 0x1F, 0x9A});                    // LDX #$1FFF TXS
  store(c.hTimer & 0xFF, 0x4207);
  store(c.hTimer >> 8, 0x4208);
  store(c.vTimer & 0xFF, 0x4209);
  store(c.vTimer >> 8, 0x420A);
  if (c.interlace) store(0x01, 0x2133);
  store(0x80, 0x2115);  // VRAM address steps after the high byte
  store(0x01, 0x4300);  // channel 0: two registers, $2118/$2119, from $00:9000
  store(0x18, 0x4301);
  store(0x00, 0x4302);
  store(0x90, 0x4303);
  store(0x00, 0x4304);
  if (c.hdma) {
    store(0x00, 0x4310);  // channel 1: one register, $210D, table at $00:A000
    store(0x0D, 0x4311);
    store(0x00, 0x4312);
    store(0xA0, 0x4313);
    store(0x00, 0x4314);
    store(0x02, 0x420C);
  }
  if (c.longHdma) {
    // channels 0-7: four registers from $210D, table at $00:B000
    put({0xA2, 0x00, 0x00});  // LDX #$0000
    size_t channel = code.size();
    const int regs[] = {0x04, 0x0D, 0x00, 0xB0, 0x00};
    for (int r = 0; r < 5; r++) put({0xA9, regs[r], 0x9D, r, 0x43});  // LDA #regs[r] STA $4300+r,X
    put({0xC2, 0x20, 0x8A, 0x18, 0x69, 0x10, 0x00, 0xAA, 0xE2, 0x20});  // REP #$20 TXA CLC ADC #$0010 TAX SEP #$20
    put({0xE0, 0x80, 0x00});                                            // CPX #$0080
    put({0xD0, static_cast<int>(channel) - static_cast<int>(code.size() + 2)});  // BNE
    store(0xFF, 0x420C);
  }
  store(0x0F, 0x2100);
  store(c.nmitimen, 0x4200);
  if (c.cli) put({0x58});
  size_t loop = code.size();
  if (c.dma) {
    store(0x40, 0x4305);
    store(0x00, 0x4306);
    store(0x01, 0x420B);
  }
  put({c.stop ? 0xDB : 0xCB});                            // WAI or STP
  put({0x20, recordAt & 0xFF, recordAt >> 8});            // JSR record
  put({0x80, static_cast<int>(loop) - static_cast<int>(code.size() + 2)});  // BRA loop
  std::copy(code.begin(), code.end(), rom.begin());
  // record: acknowledge both, latch the beam, keep H (two bytes) and V in a
  // ring at $1000 and count the wake-up.
  const uint8_t record[] = {
      0x48, 0xDA,              // PHA PHX
      0xAD, 0x10, 0x42,        // LDA $4210
      0xAD, 0x11, 0x42,        // LDA $4211
      0xAD, 0x37, 0x21,        // LDA $2137
      0xA6, 0x20,              // LDX $20
      0xAD, 0x3C, 0x21, 0x9D, 0x00, 0x10, 0xE8,  // LDA $213C STA $1000,X INX
      0xAD, 0x3C, 0x21, 0x9D, 0x00, 0x10, 0xE8,  // the high bit
      0xAD, 0x3D, 0x21, 0x9D, 0x00, 0x10, 0xE8,  // LDA $213D STA $1000,X INX
      0xAD, 0x3F, 0x21,        // LDA $213F       resets the read toggles
      0xE0, 0x00, 0x0C,        // CPX #$0C00
      0x90, 0x03,              // BCC +3
      0xA2, 0x00, 0x00,        // LDX #$0000
      0x86, 0x20,              // STX $20
      0xC2, 0x20, 0xE6, 0x22, 0xE2, 0x20,  // REP #$20 INC $22 SEP #$20
      0xFA, 0x68, 0x60,        // PLX PLA RTS
  };
  std::copy(std::begin(record), std::end(record), rom.begin() + (recordAt - 0x8000));
  const uint8_t handler[] = {0x20, recordAt & 0xFF, recordAt >> 8, 0x40};  // JSR record RTI
  std::copy(std::begin(handler), std::end(handler), rom.begin() + (irqAt - 0x8000));
  std::copy(std::begin(handler), std::end(handler), rom.begin() + (nmiAt - 0x8000));
  rom[0x7FEA] = nmiAt & 0xFF;
  rom[0x7FEB] = nmiAt >> 8;
  rom[0x7FEE] = irqAt & 0xFF;
  rom[0x7FEF] = irqAt >> 8;
  // HDMA table: 100 lines of one entry, then 112 lines with a byte each.
  uint8_t* table = rom.data() + 0x2000;
  table[0] = 100;
  table[1] = 0x10;
  table[2] = 0x80 | 112;
  for (int i = 0; i < 112; i++) table[3 + i] = static_cast<uint8_t>(i);
  table[115] = 0x00;
  // Long HDMA table: twice 127 lines of four bytes each.
  uint8_t* longTable = rom.data() + 0x3000;
  for (int part = 0; part < 2; part++) {
    uint8_t* entry = longTable + part * (1 + 4 * 127);
    entry[0] = 0x80 | 127;
    for (int i = 0; i < 4 * 127; i++) entry[1 + i] = static_cast<uint8_t>(i);
  }
  longTable[2 * (1 + 4 * 127)] = 0x00;
  if (code.size() > recordAt - 0x8000) ADD_FAILURE() << c.name << ": the program runs into its subroutine";
  return rom;
}

TEST(WaitBatch, WakeUpsDmaAndFrameEndsLandOnTheSameStep) {
  // hTimer * 4 is the compare position: 0, 16, 512 and 1104 are event
  // steps, 528-536 straddle the refresh, 1356 and 1360 the line end.
  const WaitCase cases[] = {
      {"NMI", false, false, 0x80, 0x1FF, 0x1FF, false, false, false, false},
      {"NMI, DMA, HDMA", false, false, 0x81, 0x1FF, 0x1FF, false, true, true, false},
      {"H IRQ inside a batch", false, false, 0x10, 50, 0, true, false, false, false},
      {"H IRQ at 0", false, false, 0x10, 0, 0, true, false, false, false},
      {"H IRQ at 16", false, false, 0x10, 4, 0, false, false, false, false},
      {"H IRQ at 512", false, false, 0x10, 128, 0, true, false, true, false},
      {"H IRQ at 528", false, false, 0x10, 132, 0, true, false, false, false},
      {"H IRQ at 532", false, false, 0x10, 133, 0, false, false, false, false},
      {"H IRQ at 536", false, false, 0x10, 134, 0, true, false, false, false},
      {"H IRQ at 1104", false, false, 0x10, 276, 0, true, true, true, false},
      {"H IRQ at 1356", false, false, 0x10, 339, 0, true, false, false, false},
      {"H IRQ at 1360", false, false, 0x10, 340, 0, false, false, false, false},
      {"H IRQ and DMA", false, false, 0x90, 70, 0, true, true, false, false},
      {"V IRQ", false, false, 0x20, 0, 100, true, false, false, false},
      {"V IRQ masked", false, false, 0x20, 0, 224, false, false, false, false},
      {"V IRQ in vertical blank", false, false, 0xA0, 0, 230, true, false, true, false},
      {"H and V IRQ", false, false, 0x30, 200, 50, true, true, false, false},
      {"V IRQ at line 0", false, true, 0x20, 0, 0, true, false, false, false},
      {"PAL H IRQ at 1360", true, false, 0x10, 340, 0, true, false, false, false},
      {"PAL interlaced NMI and V IRQ", true, true, 0xA0, 0, 311, true, false, true, false},
      {"NTSC interlaced line 262", false, true, 0x30, 10, 262, true, false, false, false},
      {"STP", false, false, 0x80, 0x1FF, 0x1FF, false, true, true, true},
      // The first and last cycles a wait runs through an event step: compare
      // positions just before and just after 16, 512, 1104 and the line end.
      {"H IRQ at 12", false, false, 0x10, 3, 0, true, false, false, false},
      {"H IRQ at 20", false, false, 0x10, 5, 0, false, false, false, false},
      {"H IRQ at 508", false, false, 0x10, 127, 0, true, false, true, false},
      {"H IRQ at 516", false, false, 0x10, 129, 0, false, false, true, false},
      {"H IRQ at 1100", false, false, 0x10, 275, 0, true, false, true, false},
      {"H IRQ at 1108", false, false, 0x10, 277, 0, true, false, false, false},
      {"H IRQ inside the HDMA", false, false, 0x10, 280, 0, true, false, true, false},
      {"H IRQ at 1352", false, false, 0x10, 338, 0, false, false, false, false},
      {"H IRQ at 4", false, false, 0x10, 1, 0, true, false, false, false},
      {"V IRQ on the last line", false, false, 0x20, 0, 261, true, false, false, false},
      {"V IRQ on the line after the NMI", false, false, 0xA0, 0, 226, true, false, false, false},
      {"H and V IRQ at the line end", false, false, 0x30, 339, 100, true, false, true, false},
      {"PAL NMI and H IRQ at 508", true, false, 0x90, 127, 0, true, false, true, false},
      // A waiting CPU's HDMA that runs into vertical blank ends the frame
      // there, with no NMI to wake it; a V IRQ wakes it once a frame.
      {"HDMA into vertical blank", false, false, 0x20, 0, 100, true, false, false, false, true},
      {"PAL HDMA into vertical blank", true, false, 0x20, 0, 100, true, false, false, false, true},
      {"Interlaced HDMA into vertical blank", false, true, 0x20, 0, 100, true, false, false, false, true},
  };
  for (const WaitCase& c : cases) {
    std::vector<uint8_t> rom = waitRom(c);
    Machine batched(rom), single(rom);
    ASSERT_EQ(batched->palTiming, c.pal) << c.name;
    single->singleStep = true;
    for (int frame = 1; frame <= 8; frame++) {
      snes_runFrame(batched);
      snes_runFrame(single);
      ASSERT_EQ(batched.save(), single.save()) << c.name << ": frame " << frame;
    }
    uint16_t wakes = static_cast<uint16_t>(batched->ram[wakeCount] | batched->ram[wakeCount + 1] << 8);
    if (c.stop) {
      EXPECT_TRUE(batched->cpu->stopped) << c.name;
    } else {
      EXPECT_GE(wakes, 7) << c.name << ": the program does not wake as planned";
    }
  }
}

// One call of cpu_runOpcode is one step, also for a CPU in WAI or STP: the
// batching belongs to the frame's loop alone. A caller that steps until a
// line (a test, a tool) must stop on that line, each of its steps no longer
// than an idle cycle with the refresh or an instruction, and where a
// single-stepping machine's steps would leave it.
TEST(WaitBatch, SingleStepsOfAWaitingCpuStopOnTheirLine) {
  struct StepCase {
    WaitCase wait;
    int line;  // stepped until the beam reaches it
  };
  const StepCase cases[] = {
      {{"NMI, to line 100", false, false, 0x80, 0x1FF, 0x1FF, false, false, false, false}, 100},
      {{"NMI, to line 240 in vertical blank", false, false, 0x80, 0x1FF, 0x1FF, false, false, false, false}, 240},
      {{"NMI, to line 0 of the next frame", false, false, 0x80, 0x1FF, 0x1FF, false, false, false, false}, 0},
      {{"V IRQ at 200, to line 150", false, false, 0x20, 0, 200, true, false, false, false}, 150},
      {{"PAL NMI, to line 290", true, false, 0x80, 0x1FF, 0x1FF, false, false, false, false}, 290},
      {{"STP, to line 20", false, false, 0x80, 0x1FF, 0x1FF, false, false, false, true}, 20},
  };
  // An instruction of the program, or an idle cycle that takes the refresh.
  constexpr uint64_t longestStep = 160;
  for (const StepCase& c : cases) {
    std::vector<uint8_t> rom = waitRom(c.wait);
    Machine stepped(rom), single(rom);
    single->singleStep = true;
    for (int frame = 0; frame < 2; frame++) {
      snes_runFrame(stepped);
      snes_runFrame(single);
    }
    // The frame's loop leaves the beam at the start of vertical blank.
    ASSERT_TRUE(stepped->cpu->waiting || stepped->cpu->stopped) << c.wait.name << ": not waiting at the frame's end";
    uint32_t frames = stepped->frames;
    long steps = 0;
    while (steps < 200000) {
      uint64_t before = stepped->cycles;
      int from = stepped->vPos;
      cpu_runOpcode(stepped->cpu);
      steps++;
      ASSERT_LE(stepped->cycles - before, longestStep) << c.wait.name << ": step " << steps << " from line " << from;
      if (stepped->vPos == c.line) break;
    }
    EXPECT_EQ(stepped->vPos, c.line) << c.wait.name;
    EXPECT_LT(stepped->hPos, longestStep) << c.wait.name << ": the line's start was overshot";
    // From the start of vertical blank (line 225) on into the next frame.
    EXPECT_EQ(stepped->frames, frames + (c.line < 225 ? 1 : 0)) << c.wait.name;
    for (long i = 0; i < steps; i++) cpu_runOpcode(single->cpu);
    EXPECT_EQ(stepped.save(), single.save()) << c.wait.name << ": after " << steps << " steps";
  }
}

}  // namespace
