// The two-way choice input and its confirm test: which side a press selects,
// when a sound plays, when the choice is taken at once, and when a confirm is
// accepted. Each case runs in the interpreter and through the page functions;
// both must end in the same state.

#include <gtest/gtest.h>

#include "cpu.h"
#include "mode_rig.h"

namespace mode {
namespace {

constexpr uint16_t FLAGS = 0x1C35, TIMER = 0x1C39, INDEX = 0x1C3B, CURSOR = 0x1C49, OBJ_A = 0x1C4F, OBJ_B = 0x1C45;
constexpr uint16_t PAD = 0x04DA, FLAGS2 = 0x05B1, SCRIPT = 0x0547, SOUND = 0x1D00;
constexpr uint16_t BUSY = 0x0001, SIDE = 0x0040, ADVANCE = 0x0800, SILENT = 0x0010, STEP_LIMIT = 0x0003;
constexpr uint16_t SOUND_FIRST = 0x00A1, SOUND_SECOND = 0x00A2, SECOND = 0x0002, TAKE_TIMER = 0x0020;
constexpr uint16_t A_FIRST = 0x0011, B_FIRST = 0x0022, B_SECOND = 0x0033, SKIP_SCRIPT = 0x0009;
constexpr uint16_t RECORD_A = 0x1D80, RECORD_B = 0x1E00;

// The imm16 keys are instruction addresses, not operand addresses: $B4:9C06 is also the entry the
// input test calls. The planted operands are the constants the tables expect back.
void choiceImage(Rig& r) {
  // A is stored as 16 bits, so SOUND receives the whole effect number and stays 0 when nothing is
  // queued.
  r.pokeBytes(0xB28012, {0x8D, SOUND & 0xFF, SOUND >> 8, 0x6B});  // snd_queue_effect: sta $1D00; rtl
  r.rtlStub(0xBCF8AC);
  r.imm16({
      {0xB49C06, BUSY},
      {0xB49C11, STEP_LIMIT},
      {0xB49C27, A_FIRST},
      {0xB49C2C, B_FIRST},
      {0xB49C32, SIDE},
      {0xB49C3A, SILENT},
      {0xB49C42, SOUND_FIRST},
      {0xB49C4F, B_SECOND},
      {0xB49C55, SECOND},
      {0xB49C5D, SIDE},
      {0xB49C65, SOUND_SECOND},
      {0xB49C7C, 0x0100},
      {0xB49C8B, SKIP_SCRIPT},  // no list entry for this actor
      {0xB49C9E, TAKE_TIMER},
      {0xB49BF3, ADVANCE},      // mode_step_advance
      {0xB49BFF, 0x0005},
      {0xB49CB4, 0x0004},       // confirm: step index
      {0xB49CBC, 0x0007},       // and actor script
      {0xB49CC9, 0x0030},       // confirm timer
  });
}

struct InputCase {
  const char* name;
  uint16_t flags, pad, index, objA, flags2;
  uint16_t cursorAfter, flagsAfter, sound;
  bool taken;
};

// Pad bit $0200 selects the first side, $0100 the second. Below the step limit, the first side is
// taken only if SIDE was already set and OBJ_A is 0: flags $0040 become $0840, while flags 0
// become $0040 with a sound. At index 3 SIDE stays clear and the choice is taken at once.
const InputCase kInput[] = {
    {"busy: nothing", BUSY, 0x0200, 0, 0, 0, 7, BUSY, 0, false},
    {"first side chosen: sound, back at once", 0, 0x0200, 0, 0, 0, 0, SIDE, SOUND_FIRST, false},
    {"first side silenced", 0, 0x0200, 0, 0, SILENT, 0, SIDE, 0, false},
    {"first side again: taken", SIDE, 0x0200, 0, 0, 0, 0, SIDE | ADVANCE, 0, true},
    {"first side again, objects present: not taken", SIDE, 0x0200, 0, RECORD_A, 0, 0, SIDE, 0, false},
    {"second side chosen: sound", SIDE, 0x0100, 0, 0, 0, SECOND, 0, SOUND_SECOND, false},
    {"second side again: silent", 0, 0x0100, 0, 0, 0, SECOND, 0, 0, false},
    {"both bits: the first side", 0, 0x0300, 0, 0, 0, 0, SIDE, SOUND_FIRST, false},
    {"index at the limit: only the take test", 0, 0x0200, STEP_LIMIT, 0, 0, 0, ADVANCE, 0, true},
};

TEST(ModeChoice, InputSidesSoundsAndTake) {
  bothPaths(choiceImage, [](Rig& r) {
    for (const InputCase& c : kInput) {
      SCOPED_TRACE(c.name);
      // The rows share one rig, so each cell is set again. CURSOR 7 and TIMER $0099 match no value
      // the routine should store, so an unwanted or missing store shows.
      r.setRam16({
          {FLAGS, c.flags},
          {PAD, c.pad},
          {INDEX, c.index},
          {TIMER, 0x0099},
          {CURSOR, 7},
          {OBJ_A, c.objA},
          {OBJ_B, RECORD_B},
          {FLAGS2, c.flags2},
          {SCRIPT, SKIP_SCRIPT},
          {SOUND, 0},
          {RECORD_B + 0x60, 0},
      });
      ASSERT_TRUE(r.call(0xB49C06, true));
      EXPECT_EQ(r.ram16(CURSOR), c.cursorAfter);
      EXPECT_EQ(r.ram16(FLAGS), c.flagsAfter);
      EXPECT_EQ(r.ram16(SOUND), c.sound);
      EXPECT_EQ(r.ram16(TIMER), c.taken ? TAKE_TIMER : 0x0099);
      if (c.taken) {
        // The row at the limit proves the reset, 3 to 0; the other taken row starts at 0.
        EXPECT_EQ(r.ram16(INDEX), 0);
      }
      // The side's value reaches object B's word at offset $60 even on a repeated press; busy
      // calls and the step limit are left out.
      if (c.flags != BUSY && c.index < STEP_LIMIT) {
        bool first = (c.pad & 0x0200) != 0;
        EXPECT_EQ(r.ram16(RECORD_B + 0x60), first ? B_FIRST : B_SECOND);
      }
    }
  });
}

struct ConfirmCase {
  const char* name;
  uint16_t pad, index, script, ramp;
  bool confirmed;
};

// The first row has an ended ramp, so only the pad can reject it. The last three keep the ramp
// running, so acceptance rests on index 4 and script 7 together.
const ConfirmCase kConfirm[] = {
    {"no confirming bit", 0x0200, 0, 0, 0xFFFE, false},
    {"ramp ended ($FFFE + 2 = 0)", 0x1000, 0, 0, 0xFFFE, true},
    {"ramp running ($7FFE + 2 negative)", 0x8000, 0, 0, 0x7FFE, false},
    {"index and script both match", 0x8000, 0x0004, 0x0007, 0x7FFE, true},
    {"only the index matches", 0x8000, 0x0004, 0x0001, 0x7FFE, false},
};

TEST(ModeChoice, ConfirmTest) {
  bothPaths(choiceImage, [](Rig& r) {
    for (const ConfirmCase& c : kConfirm) {
      SCOPED_TRACE(c.name);
      r.setRam16(PAD, c.pad);
      r.setRam16(INDEX, c.index);
      r.setRam16(SCRIPT, c.script);
      r.setRam16(0x7EA171, c.ramp);
      r.setRam16(TIMER, 0x0099);
      ASSERT_TRUE(r.call(0xB49CA9, true));
      // Carry set is the answer yes; the timer is loaded only then.
      EXPECT_EQ(r.cpu->c, c.confirmed);
      EXPECT_EQ(r.ram16(TIMER), c.confirmed ? 0x0030 : 0x0099);
    }
  });
}

}  // namespace
}  // namespace mode
