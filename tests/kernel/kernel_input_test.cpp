// kern_read_joypads with its controller check, pad assignment, hold logic and
// demo playback, entered by a long call in mode 0 like the frame handlers do.
// The immediates these paths test are set in the image by name below.

#include <gtest/gtest.h>

#include <vector>

#include "cpu.h"
#include "input.h"
#include "kernel_paths.h"
#include "snes.h"

namespace kern {
namespace {

constexpr uint32_t kReadJoypads = 0x8089CA;
constexpr uint16_t kHoldBit = 0x0040;      // state_flags
constexpr uint16_t kHoldRequest = 0x0001;  // state_flags_2
constexpr uint16_t kStart = 0x1000;        // the release button
constexpr uint16_t kBusyIdle = 0x832B;     // nmi_continuation_idle that keeps a hold

void joypadImage(Rig& r) {
  r.imm16(0x8089AA, 0x0001);  // input_source value for playback
  r.imm8(0x8089CE, 0x01);     // HVBJOY: automatic read busy
  r.imm16({
      {0x808A32, 0x0002},    // lead pad offset mask
      {0x808A70, kHoldBit},
      {0x808A75, kHoldRequest},
      {0x808A7D, 0x0080},    // remap request
      {0x808AB8, kHoldBit},  // result: non-zero while held
      {0x808AC1, 0x0100},    // release needs $04EC below this
      {0x808AC9, 0x00F0},    // sound_channel_busy bits cleared at release
      {0x808AD5, kHoldBit},
      {0x808ADC, kHoldBit},
      {0x808AEA, kBusyIdle},
      {0x808AF2, kStart},
      {0x808AFA, 0x0001},    // play_frame_count - $00000001 per hold frame
      {0x808B01, 0x0000},
      {0x808B9B, 0x0000},    // no press starts a button sequence
      {0x808B2D, 0x000F},    // signature bits: a pad has none set
      {0x808B34, 0x0010},
      {0x808B5C, 0x000F},
      {0x808B63, 0x0010},
  });
  // snd_set_channel_state stand-in: counts its calls in $0110.
  const uint8_t sound[] = {0xEE, 0x10, 0x01, 0x6B};  // INC $0110; RTL
  for (int i = 0; i < 4; i++) r.poke8(0xB2801B + uint32_t(i), sound[i]);
}

struct Pads {
  uint16_t joy1, joy2;  // auto-read words this frame
  uint16_t old1, old2;  // pad_held of the frame before
};

void setPads(Rig& r, const Pads& p) {
  r.snes->portAutoRead[0] = p.joy1;
  r.snes->portAutoRead[1] = p.joy2;
  r.setRam16(0x4CA, p.old1);
  r.setRam16(0x4CC, p.old2);
  // past the 16 bits of the automatic read: serial reads return 1
  r.snes->input1->latchedState = 0xFFFF;
  r.snes->input2->latchedState = 0xFFFF;
  r.setRam16(0x523, 0);  // live pads
  r.setRam16(0x5AF, 0);
  r.setRam16(0x5B1, 0);
  r.setRam16(0x1A, 0x5555);
}

uint16_t pressed(uint16_t now, uint16_t old) { return static_cast<uint16_t>((now ^ old) & now); }
uint16_t released(uint16_t now, uint16_t old) { return static_cast<uint16_t>((now ^ old) & old); }

struct AssignCase {
  const char* name;
  uint16_t assignMode, activePlayer, leadPlusOne;
  // which pad words land in $04D6, $04D8, $04DA, $04DC (RAM addresses; 0 = the value 0)
  uint16_t held, heldNext, press, pressNext;
};

const AssignCase kAssignCases[] = {
    {"mode 0: pad 1, second words zero", 0, 5, 5, 0x4CA, 0, 0x4CE, 0},
    {"player 0: offset 0", 2, 0, 5, 0x4CA, 0x4CC, 0x4CE, 0x4D0},
    {"player 1: offset 2 reads the next arrays", 2, 1, 5, 0x4CC, 0x4CE, 0x4D0, 0x4D2},
    {"mode 1: lead offset from $05B3", 1, 0, 2, 0x4CC, 0x4CE, 0x4D0, 0x4D2},
};

TEST(KernelJoypads, PadWordsAndAssignment) {
  const Pads pads{0x8C80, 0x4310, 0x0880, 0x4100};
  for (const AssignCase& c : kAssignCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      setPads(r, pads);
      r.setRam16(0x4C4, c.assignMode);
      r.setRam16(0x4C6, c.activePlayer);
      r.setRam16(0x5B3, c.leadPlusOne);
      r.cpu->db = 0x00;
      ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
      EXPECT_EQ(r.ram16(0x4CA), pads.joy1);
      EXPECT_EQ(r.ram16(0x4CC), pads.joy2);
      EXPECT_EQ(r.ram16(0x4CE), pressed(pads.joy1, pads.old1));
      EXPECT_EQ(r.ram16(0x4D0), pressed(pads.joy2, pads.old2));
      EXPECT_EQ(r.ram16(0x4D2), released(pads.joy1, pads.old1));
      EXPECT_EQ(r.ram16(0x4D4), released(pads.joy2, pads.old2));
      auto word = [&](uint16_t a) { return a ? r.ram16(a) : uint16_t(0); };
      EXPECT_EQ(r.ram16(0x4D6), word(c.held));
      EXPECT_EQ(r.ram16(0x4D8), word(c.heldNext));
      EXPECT_EQ(r.ram16(0x4DA), word(c.press));
      EXPECT_EQ(r.ram16(0x4DC), word(c.pressNext));
      EXPECT_EQ(r.ram16(0x1A), 0) << "both ports passed the check";
      EXPECT_EQ(r.cpu->a, 0);
      EXPECT_TRUE(r.cpu->z);
      EXPECT_EQ(r.cpu->db, 0x80) << "DB is left at $80";
    }, joypadImage);
  }
}

TEST(KernelJoypads, ControllerCheckClearsAFailingPort) {
  struct Case {
    const char* name;
    uint16_t joy1, joy2;
    bool serial1, serial2;  // bit 0 of the single serial read
    bool clear1, clear2;
    uint16_t dp1a;
  };
  const Case cases[] = {
      {"port 2 signature bits", 0x8000, 0x4003, true, true, false, true, 1},
      {"port 2 serial bit clear", 0x8000, 0x4000, true, false, false, true, 1},
      {"port 1 fails: DP $1A stays 0", 0x8001, 0x4000, true, true, true, false, 0},
      {"port 1 serial bit clear", 0x8000, 0x4000, false, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      Pads pads{c.joy1, c.joy2, 0x0180, 0x0280};
      setPads(r, pads);
      r.snes->input1->latchedState = c.serial1 ? 0xFFFF : 0xFFFE;
      r.snes->input2->latchedState = c.serial2 ? 0xFFFF : 0xFFFE;
      r.setRam16(0x4C4, 0);
      ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
      EXPECT_EQ(r.ram16(0x4CA), c.clear1 ? 0 : c.joy1);
      EXPECT_EQ(r.ram16(0x4CE), c.clear1 ? 0 : pressed(c.joy1, pads.old1));
      EXPECT_EQ(r.ram16(0x4CC), c.clear2 ? 0 : c.joy2);
      EXPECT_EQ(r.ram16(0x4D0), c.clear2 ? 0 : pressed(c.joy2, pads.old2));
      // the released words were computed before the check and stay
      EXPECT_EQ(r.ram16(0x4D2), released(c.joy1, pads.old1));
      EXPECT_EQ(r.ram16(0x4D4), released(c.joy2, pads.old2));
      EXPECT_EQ(r.ram16(0x1A), c.dp1a);
    }, joypadImage);
  }
}

TEST(KernelJoypads, OneShotRemapTakesMaskedBitsFromTheTable) {
  auto image = [](Rig& r) {
    joypadImage(r);
    r.imm16(0x808A88, 0x0003);  // index: low two bits of the held high byte
    r.imm16(0x808A94, 0x00F0);  // bits taken from the table entry
    r.imm16(0x808AA0, 0x0003);
    r.imm16(0x808AAC, 0x0F00);
    const uint16_t table[4] = {0x1111, 0x2222, 0x3333, 0x4444};
    for (int i = 0; i < 4; i++) r.poke16(0x808B8B + 2u * i, table[i]);
  };
  bothPaths([](Rig& r) {
    setPads(r, Pads{0x8D80, 0, 0x0C00, 0});  // held $8D80, pressed $8180
    r.setRam16(0x4C4, 0);
    r.setRam16(0x5AF, 0x0080);  // remap request
    ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
    // held: index ($8D AND 3) = 1, bits 4-7 from $2222
    EXPECT_EQ(r.ram16(0x4D6), 0x8D20);
    // pressed: $8180, index ($81 AND 3) = 1, bits 8-11 from $2222
    EXPECT_EQ(r.ram16(0x4DA), 0x8280);
    EXPECT_EQ(r.ram16(0x5AF), 0) << "the request is taken";
    ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
    EXPECT_EQ(r.ram16(0x4D6), 0x8D80) << "once per request";
  }, image);
}

struct HoldCase {
  const char* name;
  uint16_t flags, flags2, idle, joy1, brightness;
  uint32_t countBefore, countAfter;
  uint16_t flagsAfter;
  int soundCalls;
  uint16_t result;
};

const HoldCase kHoldCases[] = {
    {"hold step lowers the 32-bit count", kHoldBit, 0, 0x8348, 0, 0x000F, 0x00010000, 0x0000FFFF, kHoldBit, 0, kHoldBit},
    {"hold start: sound, then the step", 0, kHoldRequest, 0x8348, 0, 0x000F, 5, 4, kHoldBit, 4, kHoldBit},
    {"release", kHoldBit, 0, 0x8348, kStart, 0x000F, 5, 5, 0, 4, kHoldBit},
    {"release refused at brightness word 0", kHoldBit, 0, 0x8348, kStart, 0x0000, 5, 5, kHoldBit, 0, kHoldBit},
    {"release refused at the bound", kHoldBit, 0, 0x8348, kStart, 0x0100, 5, 5, kHoldBit, 0, kHoldBit},
    {"idle continuation keeps the hold", kHoldBit, 0, kBusyIdle, kStart, 0x000F, 5, 4, kHoldBit, 0, kHoldBit},
    {"no hold: request mask not set", 0, 0, 0x8348, kStart, 0x000F, 5, 5, 0, 0, 0},
};

TEST(KernelHold, StartStepAndRelease) {
  for (const HoldCase& c : kHoldCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      setPads(r, Pads{c.joy1, 0, 0, 0});
      r.setRam16(0x4C4, 0);
      r.setRam16(0x5AF, c.flags);
      r.setRam16(0x5B1, c.flags2);
      r.setRam16(0x4C, c.idle);
      r.setRam16(0x4EC, c.brightness);
      r.setRam32(0xC2, c.countBefore);
      r.setRam16(0x110, 0);
      r.setRam16(0x1947, 7);
      r.setRam16(0x430, 0xFFFF);
      r.setRam32(0x424, 0x44332211);
      ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
      EXPECT_EQ(r.ram32(0xC2), c.countAfter);
      EXPECT_EQ(r.ram16(0x5AF), c.flagsAfter);
      EXPECT_EQ(r.ram16(0x110), c.soundCalls);
      EXPECT_EQ(r.cpu->a, c.result);
      EXPECT_EQ(r.cpu->z, c.result == 0);
      bool released = c.flags && !c.flagsAfter;
      EXPECT_EQ(r.ram16(0x430), released ? 0xFF0F : 0xFFFF);
      EXPECT_EQ(r.ram32(0x424), released ? 0u : 0x44332211u);
      EXPECT_EQ(r.ram16(0x1947), c.flags2 ? 0 : 7) << "only the hold start resets the sequence position";
    }, joypadImage);
  }
}


// player_flag_event stand-in: counts its calls in $0112.
void putAction(Rig& r) {
  const uint8_t action[] = {0xEE, 0x12, 0x01, 0x6B};  // INC $0112; RTL
  for (int i = 0; i < 4; i++) r.poke8(0xB8807E + uint32_t(i), action[i]);
}

// Button sequences during a hold: entry 1 of button_sequence_table is the
// case's combination, entry 2 is X, then the $FFFF end.
constexpr uint16_t kB = 0x8000, kY = 0x4000, kA = 0x0080, kX = 0x0040;

struct SequenceCase {
  const char* name;
  uint16_t entry;
  std::vector<uint16_t> frames;  // JOY1 word of each frame
  uint16_t pos, acc;
  int actions;
};

const SequenceCase kSequenceCases[] = {
    {"all buttons of each entry on one frame", kB | kA, {kB | kA, 0, kX}, 3, kX, 1},
    {"two frames, the first still held", kB | kA, {kB, kB | kA, 0, kX}, 3, kX, 1},
    {"frames without new presses change nothing", kB | kA, {kB, kB, kB, kB | kA, kX}, 3, kX, 1},
    {"first buttons let go: no completion", kB | kA, {kB, kA}, 1, kA, 0},
    {"three frames do not combine", kB | kA | kX, {kB, kB | kA, kB | kA | kX}, 1, kX, 0},
    {"extra buttons are ignored", kB | kA, {kB | kA | kY, kX | kY}, 3, kX, 1},
    {"a press with none of the entry's buttons is wrong", kB | kA, {kY, kB | kA, kX}, 1, 0xFFFF, 0},
};

void sequenceImage(Rig& r, uint16_t entry) {
  joypadImage(r);
  r.imm16({
      {0x808B9B, 0xFFF0},  // any button starts a sequence
      {0x808BAA, 0x0001},  // immediate action not allowed ($0632 word is 0)
      {0x808BCF, 0x0000},
      {0x808BC9, 0x4321},  // $195B value when a sequence completes
      {0x808BD3, 0x0001},  // first position
      {0x808BEA, 0x0000},  // no held combination required
      {0x808BED, 0x0000},
      {0x808C2B, 0xFFFF},  // a wrong press ends matching for this hold
  });
  r.poke16(0x808C35, entry);
  r.poke16(0x808C37, kX);
  r.poke16(0x808C39, 0xFFFF);
  putAction(r);
}

TEST(KernelHold, ButtonSequence) {
  for (const SequenceCase& c : kSequenceCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      setPads(r, Pads{0, 0, 0, 0});
      r.setRam16({
          {0x4C4, 0},
          {0x4C, kBusyIdle},  // presses do not end the hold
          {0x5B1, kHoldRequest},
          {0x5B9, 0},
          {0x632, 0},
          {0x112, 0},
          {0x195B, 0},
      });
      // the hold starts on a frame without presses
      ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
      EXPECT_EQ(r.ram16(0x1947), 0);
      for (uint16_t joy : c.frames) {
        r.snes->portAutoRead[0] = joy;
        ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
        EXPECT_EQ(r.cpu->a, kHoldBit);
      }
      EXPECT_EQ(r.ram16(0x1947), c.pos);
      EXPECT_EQ(r.ram16(0x1949), c.acc);
      EXPECT_EQ(r.ram16(0x112), c.actions);
      EXPECT_EQ(r.ram16(0x195B), c.actions ? 0x4321 : 0);
    }, [&](Rig& r) { sequenceImage(r, c.entry); });
  }
}

// Demo playback: pairs of (button word, frame count) in a bank $FE stream.
void demoImage(Rig& r) {
  joypadImage(r);
  r.imm16(0x808E2E, 0x0001);  // $05FD mask: set, so buttons do not abort
  r.imm16(0x808E4D, 0x00FE);  // stream bank
  r.imm16(0x808E94, 0x0200);  // state_flags bits of the end exit
  r.imm16(0x808E9C, 0x000F);  // brightness at the end
  r.poke16(0xFE8406 + 6, 0x9000);  // demo_table word 3: the stream
  const uint16_t stream[] = {0x0000, 0x0000, 0x8000, 3, 0x0100, 1, 0x2200, 0, 0x0040, 9};
  for (int i = 0; i < 10; i++) r.poke16(0xFE9000 + uint32_t(2 * i), stream[i]);
  // kern_set_brightness stays itself; nothing else is called
}

TEST(KernelDemo, PlaybackFrameCounts) {
  bothPaths([](Rig& r) {
    setPads(r, Pads{0xFFF0, 0xFFF0, 0, 0x0800});
    r.setRam16({
        {0x523, 0x0001},  // playback
        {0x4C4, 0},
        {0x5FD, 0x0001},
        {0x52D, 6},
        {0x525, 0},       // demo_cursor
        {0x527, 0},       // demo_frame_count
        {0x52B, 16},      // demo_end_cursor: the pair at 16 is the last played
    });
    const uint16_t expected[] = {0x8000, 0x8000, 0x8000, 0x0100, 0x2200, 0x0040};
    uint16_t held = 0;
    for (int frame = 0; frame < 6; frame++) {
      ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
      uint16_t b = expected[frame];
      EXPECT_EQ(r.ram16(0x4CA), b) << "frame " << frame;
      EXPECT_EQ(r.ram16(0x4CC), b);
      EXPECT_EQ(r.ram16(0x4CE), pressed(b, held)) << "pressed against pad 1's held word";
      EXPECT_EQ(r.ram16(0x4D0), pressed(b, held));
      held = b;
    }
    EXPECT_EQ(r.ram16(0x5AF) & 0x0200, 0) << "the stream has not ended yet";
    // the end: the pads keep their words, the flags are set, brightness once
    r.setRam8(0x4EC, 0x00);
    ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
    EXPECT_EQ(r.ram16(0x4CA), 0x0040);
    EXPECT_EQ(r.ram16(0x5AF) & 0x0200, 0x0200);
    EXPECT_EQ(r.ram8(0x4EC), 0x0F);
    r.setRam8(0x4EC, 0x00);
    ASSERT_TRUE(r.call(kReadJoypads, kern::M16));
    EXPECT_EQ(r.ram8(0x4EC), 0x00) << "kern_set_brightness only at the first end";
    EXPECT_EQ(r.ram16(0x525), 16);
  }, demoImage);
}

}  // namespace
}  // namespace kern
