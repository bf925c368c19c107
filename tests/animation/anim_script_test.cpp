// The animation-script interpreter on small streams in bank $F9: frame entries
// with durations (taken, held, skipped), the command dispatch through the
// command table, the flow commands (restart, subroutine call and return
// through a record word, a branch on a routine's carry), a counting command
// whose repeats run within one step, the random frame with its 8-bit
// multiplier stretches, the slow-area rate, the frame commands that set the
// carry and mount offsets, the stop command and a wait under the repeating
// call. Each case runs in the interpreter and through the page functions and
// must end in the same machine state; the frames shown after each call are
// the ones the streams describe.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "anim_rig.h"
#include "cpu.h"
#include "snes.h"

namespace anim {
namespace {

constexpr uint16_t REC = 0x0A00;        // the record whose script runs
constexpr uint32_t STREAM = 0xF99000;   // where each case puts its stream
constexpr uint16_t SCRIPT = 2;          // its script number
constexpr uint32_t SCRIPT_START = 0xB9A000;
constexpr uint32_t SCRIPT_STEP = 0xB9A006;

// Record fields.
constexpr uint16_t FRAME = 0x24, STATE = 0x38, TIMER = 0x42, RATE = 0x44, POS = 0x46, CALLBACK = 0x48;

// The command numbers of the cases' table (lead byte $80 + n).
enum : uint8_t {
  RESTART = 0x80,
  GOSUB,
  RETURN,
  FRAMES_UP,
  CALL_BRANCH,
  RANDOM,
  SET_FIELD,
  FRAME_CARRY,
  FRAME_CARRIED_FRAME,
  FRAME_MOUNT,
  FRAME_MOUNT_CARRY,
  STOP,
  CALL_REPEAT,
};

// The immediates and tables of the interpreter, as a cartridge would hold
// them: starting rate $0100, durations in the lead byte, seven command bits.
void interpreterImage(Rig& r) {
  r.poke16(0xB9A0CA, 0x0000);  // no flags survive a start
  r.poke16(0xB9A0D8, 0x0100);  // starting rate
  r.poke16(0xB9A123, 0xFF00);  // duration: the lead byte
  r.poke16(0xB9A153, 0x007F);  // command index
  const uint16_t handlers[] = {0xA190, 0xA2B6, 0xA2CE, 0xA257, 0xA1C0, 0xA393, 0xA33F,
                               0xA462, 0xA4A5, 0xA4E9, 0xA52F, 0xA589, 0xA1A0};
  for (size_t i = 0; i < std::size(handlers); i++) r.poke16(static_cast<uint32_t>(0xB9A15A + 2 * i), handlers[i]);
  r.poke16({
      {0xB9A2BA, 0x00FF},  // gosub field mask
      {0xB9A2D2, 0x00FF},  // return field mask
      {0xB9A25E, 0xFF00},  // frames_up: the duration byte
      {0xB9A269, 0x0001},  // frames_up: one frame per run
      {0xB9A27F, 0x0002},  // frames_up: the entry after the operands (plus the carry)
      {0xB9B966, 0x0005},  // script_test_state: carry set from state 5 up
      {0xB9A3B7, 0x00FF},  // random duration: the low byte
  });
  r.poke8(0xB9A3DD, 0x02);     // random frame: two frame numbers per step
  r.poke16(0xB9A3F1, 0x0005);  // random frame: the entry after the operands
  r.pokeBytes(0x808018, {0xA9, 0x40, 0xC0, 0x6B});  // kern_random: LDA #$C040, RTL
  r.poke16(0xF90100 + 4 * SCRIPT, static_cast<uint16_t>(STREAM));
  r.poke16(0xF90102 + 4 * SCRIPT, 0x0000);
}

void enterRecord(Rig& r, uint16_t state, uint16_t slow) {
  r.setRam16(0x70, REC);  // current_object_ptr
  r.setRam16(0xF8, slow); // area_slow_flag
  r.setRam16(REC + STATE, state);
  r.setRam16(REC + CALLBACK, 0x1234);  // a start clears it
}

struct StreamCase {
  const char* name;
  std::vector<uint8_t> stream;
  uint16_t state;        // the record's state word (the branch test reads it)
  uint16_t slow;         // area_slow_flag
  uint16_t rate;         // rate set after the start (0: the starting rate)
  std::vector<uint16_t> frames;  // frame after the start, then after each step
  std::vector<uint16_t> timers;  // timer at the same points (empty: not checked)
};

const StreamCase kStreams[] = {
    {"held, taken at 0 and skipped while negative",
     // $10 for 2, $11 for 0, $12 for 0 (skipped: the timer stays negative), $13 for 1, restart
     {0x02, 0x10, 0x00, 0x00, 0x11, 0x00, 0x00, 0x12, 0x00, 0x01, 0x13, 0x00, RESTART},
     0, 0, 0,
     {0x10, 0x10, 0x11, 0x13, 0x10, 0x11},
     {0x0200, 0x0100, 0x0000, 0x0000, 0x0100, 0x0000}},
    {"slow area takes three quarters of the rate",
     {0x02, 0x10, 0x00, 0x02, 0x11, 0x00, RESTART},
     0, 1, 0,
     {0x10, 0x10, 0x10, 0x11},
     {0x0200, 0x0140, 0x0080, 0x01C0}},
    {"gosub, a branch taken on the carry, return",
     // $9000 gosub field $4C -> $9008; $9004 frame $21; $9007 restart;
     // $9008 branch on script_test_state to $900F; $900D return; $900F frame $22; $9012 return
     {GOSUB, 0x4C, 0x08, 0x90, 0x01, 0x21, 0x00, RESTART, CALL_BRANCH, 0x63, 0xB9, 0x0F, 0x90, RETURN, 0x4C,
      0x01, 0x22, 0x00, RETURN, 0x4C},
     5, 0, 0,
     {0x22, 0x21, 0x22, 0x21},
     {}},
    {"gosub, a branch not taken, return",
     {GOSUB, 0x4C, 0x08, 0x90, 0x01, 0x21, 0x00, RESTART, CALL_BRANCH, 0x63, 0xB9, 0x0F, 0x90, RETURN, 0x4C,
      0x01, 0x22, 0x00, RETURN, 0x4C},
     4, 0, 0,
     {0x21, 0x21, 0x21},
     {}},
    {"counting up several frames in one step, then reading on one byte early",
     // $9000 frame 1 for 1; $9003 count up to 5 with durations of 1; $9007 restart
     // (read as the frame number of the entry that starts one byte early); $9009 frame $30 for 2
     {0x01, 0x01, 0x00, FRAMES_UP, 0x01, 0x05, 0x00, RESTART, 0x00, 0x02, 0x30, 0x00, RESTART},
     0, 0, 0x0300,
     {0x01, 0x03, 0x30},
     {0x0100, 0x0000, 0x0100}},
    {"random duration and frame through the multiplier",
     // durations 2..6, base frame $0100, 4 frames: R = $C040 gives 3 and $0106
     {RANDOM, 0x02, 0x06, 0x00, 0x01, 0x04, RESTART},
     0, 0, 0,
     {0x0106},
     {0x0300}},
};

TEST(AnimationScript, StreamsShowTheirFramesAlikeOnBothPaths) {
  for (const StreamCase& c : kStreams) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          interpreterImage(r);
          r.pokeBytes(STREAM, c.stream);
        },
        [&](Rig& r) {
          enterRecord(r, c.state, c.slow);
          r.cpu->a = SCRIPT;
          ASSERT_TRUE(r.call(SCRIPT_START, true));
          EXPECT_EQ(r.ram16(REC + 0x40), SCRIPT);
          EXPECT_EQ(r.ram16(REC + CALLBACK), 0) << "a start clears the callback";
          EXPECT_EQ(r.cpu->db, 0x80) << "the caller's data bank comes back";
          EXPECT_EQ(r.cpu->x, REC);
          if (c.rate) r.setRam16(REC + RATE, c.rate);
          for (size_t i = 0; i < c.frames.size(); i++) {
            SCOPED_TRACE("call " + std::to_string(i));
            if (i > 0) {
              ASSERT_TRUE(r.call(SCRIPT_STEP, true));
            }
            EXPECT_EQ(r.ram16(REC + FRAME), c.frames[i]);
            if (!c.timers.empty()) {
              EXPECT_EQ(r.ram16(REC + TIMER), c.timers[i]);
            }
          }
        });
  }
}

// script_step_keep_state undoes whatever the step's commands wrote into the
// state word; script_start_new_object runs the script on the record at
// slot_ptr and leaves current_object_ptr as it found it.
TEST(AnimationScript, WrappersKeepTheStateWordAndTheCurrentRecord) {
  bothPaths(
      [](Rig& r) {
        interpreterImage(r);
        // $9000 frame 1 for 1; $9003 set_field +$38 := $0077; $9008 frame 2 for 1
        r.pokeBytes(STREAM, {0x01, 0x01, 0x00, SET_FIELD, 0x38, 0x00, 0x77, 0x00, 0x01, 0x02, 0x00, RESTART});
      },
      [](Rig& r) {
        enterRecord(r, 0x1234, 0);
        r.cpu->a = SCRIPT;
        ASSERT_TRUE(r.call(SCRIPT_START, true));
        ASSERT_TRUE(r.call(0xB9A00C, true));  // script_step_keep_state
        EXPECT_EQ(r.ram16(REC + FRAME), 2);
        EXPECT_EQ(r.ram16(REC + STATE), 0x1234);
        constexpr uint16_t SLOT = 0x0B00;
        r.setRam16(0x76, SLOT);  // slot_ptr
        r.cpu->a = SCRIPT;
        ASSERT_TRUE(r.call(0xB9A003, true));  // script_start_new_object
        EXPECT_EQ(r.ram16(0x70), REC);
        EXPECT_EQ(r.cpu->x, REC);
        EXPECT_EQ(r.ram16(SLOT + FRAME), 1);
        EXPECT_EQ(r.ram16(SLOT + POS), static_cast<uint16_t>(STREAM + 3));
      });
}

// ---- frame commands with carry and mount offsets, the stop command, and a
// wait under the repeating call ----

constexpr uint16_t LEAD = 0x0C00, CARRIED = 0x0D00, MOUNT = 0x0E00, OTHER = 0x0F00;
constexpr uint16_t CARRY_X = 0x186D, CARRY_Y = 0x186F, MOUNT_X = 0x188D, MOUNT_Y = 0x188F;

void offsetImage(Rig& r) {
  interpreterImage(r);
  // Duration masks (the duration byte), then skip lengths and advances (the
  // operand bytes after the lead byte).
  const uint32_t masks[] = {0xB9A468, 0xB9A4AB, 0xB9A4EF, 0xB9A535};
  const uint16_t lengths[] = {7, 9, 7, 11};
  const uint32_t skips[] = {0xB9A475, 0xB9A4B8, 0xB9A4FC, 0xB9A542};
  const uint32_t advances[] = {0xB9A49E, 0xB9A4E2, 0xB9A528, 0xB9A582};
  for (int i = 0; i < 4; i++) {
    r.poke16(masks[i], 0x00FF);
    r.poke16(skips[i], lengths[i]);
    r.poke16(advances[i], lengths[i]);
  }
  r.poke8(0xBB8591, 0x6B);  // obj_delete: RTL
}

struct OffsetCase {
  const char* name;
  uint16_t record, carried, mount;
  std::vector<uint8_t> stream;
  std::function<void(Rig&)> check;  // after the start
};

const OffsetCase kOffsets[] = {
    {"the lead carrying sets the carry offsets", LEAD, CARRIED, 0,
     {FRAME_CARRY, 0x02, 0x40, 0x00, 0x11, 0x00, 0x22, 0x00, RESTART},
     [](Rig& r) {
       EXPECT_EQ(r.ram16(LEAD + FRAME), 0x40);
       EXPECT_EQ(r.ram16(CARRY_X), 0x0011);
       EXPECT_EQ(r.ram16(CARRY_Y), 0x0022);
       EXPECT_EQ(r.ram16(LEAD + POS), static_cast<uint16_t>(STREAM + 8));
     }},
    {"another object leaves the carry offsets", OTHER, CARRIED, 0,
     {FRAME_CARRY, 0x02, 0x40, 0x00, 0x11, 0x00, 0x22, 0x00, RESTART},
     [](Rig& r) {
       EXPECT_EQ(r.ram16(OTHER + FRAME), 0x40);
       EXPECT_EQ(r.ram16(CARRY_X), 0xAAAA);
       EXPECT_EQ(r.ram16(CARRY_Y), 0xAAAA);
     }},
    {"a skipped entry writes nothing of its own", LEAD, CARRIED, 0,
     // frame $41 for 0 is skipped (the step began negative through the rate), then frame $42 for 2
     {0x01, 0x40, 0x00, FRAME_CARRY, 0x00, 0x41, 0x00, 0x11, 0x00, 0x22, 0x00, 0x02, 0x42, 0x00, RESTART},
     [](Rig& r) {
       r.setRam16(LEAD + RATE, 0x0200);
       ASSERT_TRUE(r.call(SCRIPT_STEP, true));
       EXPECT_EQ(r.ram16(LEAD + FRAME), 0x42);
       EXPECT_EQ(r.ram16(CARRY_X), 0xAAAA);
       EXPECT_EQ(r.ram16(LEAD + TIMER), 0x0100);
     }},
    {"the carried object's frame, nothing carried", OTHER, 0, 0,
     {FRAME_CARRIED_FRAME, 0x01, 0x50, 0x00, 0x51, 0x00, 0x11, 0x00, 0x22, 0x00, RESTART},
     [](Rig& r) {
       EXPECT_EQ(r.ram16(OTHER + FRAME), 0x50);
       EXPECT_EQ(r.ram16(CARRIED + FRAME), 0xAAAA);
       EXPECT_EQ(r.ram16(CARRY_X), 0xAAAA);
     }},
    {"the carried object's frame, whoever runs it", OTHER, CARRIED, 0,
     {FRAME_CARRIED_FRAME, 0x01, 0x50, 0x00, 0x51, 0x00, 0x11, 0x00, 0x22, 0x00, RESTART},
     [](Rig& r) {
       EXPECT_EQ(r.ram16(CARRIED + FRAME), 0x51);
       EXPECT_EQ(r.ram16(CARRY_X), 0x0011);
       EXPECT_EQ(r.ram16(CARRY_Y), 0x0022);
     }},
    {"mount offsets are the base plus the entry's, wrapping", LEAD, CARRIED, MOUNT,
     {FRAME_MOUNT_CARRY, 0x01, 0x60, 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x11, 0x00, 0x22, 0x00, RESTART},
     [](Rig& r) {
       EXPECT_EQ(r.ram16(MOUNT_X), 0x0100 - 1);
       EXPECT_EQ(r.ram16(MOUNT_Y), 0x0200 + 3);
       EXPECT_EQ(r.ram16(CARRY_X), 0x0011);
       EXPECT_EQ(r.ram16(CARRY_Y), 0x0022);
     }},
    {"no mount leaves the mount offsets", LEAD, 0, 0,
     {FRAME_MOUNT, 0x01, 0x60, 0x00, 0x05, 0x00, 0x03, 0x00, RESTART},
     [](Rig& r) {
       EXPECT_EQ(r.ram16(LEAD + FRAME), 0x60);
       EXPECT_EQ(r.ram16(MOUNT_X), 0xAAAA);
       EXPECT_EQ(r.ram16(MOUNT_Y), 0xAAAA);
     }},
    {"stop deletes through the caller's data bank and runs no callback", OTHER, 0, 0,
     {STOP},
     [](Rig& r) {
       EXPECT_EQ(r.cpu->db, 0x80);
       EXPECT_EQ(r.ram16(OTHER + CALLBACK), 0);
       EXPECT_EQ(r.ram16(OTHER + POS), static_cast<uint16_t>(STREAM));
     }},
    {"a repeating call waits until its condition, then reads on", OTHER, 0, 0,
     // frame 1 for 1, then repeat script_wait_anchor_y, then frame 2 for 1
     {0x01, 0x01, 0x00, CALL_REPEAT, 0x4D, 0xB9, 0x01, 0x02, 0x00, RESTART},
     [](Rig& r) {
       for (int i = 0; i < 3; i++) {
         ASSERT_TRUE(r.call(SCRIPT_STEP, true));
         EXPECT_EQ(r.ram16(OTHER + FRAME), 1) << "waiting";
         EXPECT_EQ(r.ram16(OTHER + TIMER), 0);
         EXPECT_EQ(r.ram16(OTHER + POS), static_cast<uint16_t>(STREAM + 3));
       }
       r.setRam16(OTHER + 0x5E, 1);  // motion_anchor_y
       ASSERT_TRUE(r.call(SCRIPT_STEP, true));
       EXPECT_EQ(r.ram16(OTHER + FRAME), 2) << "done: the entry after it in the same step";
       EXPECT_EQ(r.ram16(OTHER + POS), static_cast<uint16_t>(STREAM + 9));
     }},
};

TEST(AnimationScript, OffsetsStopAndWaitsAlikeOnBothPaths) {
  for (const OffsetCase& c : kOffsets) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          offsetImage(r);
          r.pokeBytes(STREAM, c.stream);
        },
        [&](Rig& r) {
          r.setRam16(0x70, c.record);
          r.setRam16(0x04F9, LEAD);
          r.setRam16(0x186B, c.carried);
          r.setRam16(0x7C, c.mount);
          r.setRam16(0x1885, 0x0100);
          r.setRam16(0x1889, 0x0200);
          for (uint16_t cell : {CARRY_X, CARRY_Y, MOUNT_X, MOUNT_Y}) r.setRam16(cell, 0xAAAA);
          r.setRam16(CARRIED + FRAME, 0xAAAA);
          r.setRam16(c.record + 0x5E, 0);
          r.cpu->a = SCRIPT;
          ASSERT_TRUE(r.call(SCRIPT_START, true));
          c.check(r);
        });
  }
}

// The two mount starts read their offset tables from bank $B9 whatever data
// bank the caller runs with (the rig calls with $80, whose $B1xx is another
// ROM bank): a table word taken from the caller's bank starts another script.
TEST(AnimationScript, MountStartsReadTheirTablesFromBankB9) {
  constexpr uint16_t BLOCK = 0x0300;
  bothPaths(
      [](Rig& r) {
        interpreterImage(r);
        r.pokeBytes(STREAM, {0x01, 0x05, 0x00, RESTART});
        r.poke16({
            {0xB9A0B2, BLOCK},   // this block takes no character offset
            {0xB9A06C, 0x0002},  // mount kind base
            {0xB9A04E, 0x0002},  // mount behaviour base
            {0xB9B1BD, 0x0001},  // script_player_mount_table, kind 6
            {0xB9B1B5, 0x0001},  // script_mount_base_table, behaviour 6
            {0x80B1BD, 0x0005},  // the same offsets in the caller's bank
            {0x80B1B5, 0x0005},
        });
      },
      [](Rig& r) {
        // script_start_player_mount on the current record.
        r.setRam16(0x70, REC);
        r.setRam16(0x72, BLOCK);
        r.setRam16(0x7E, 6);  // player_mount_kind
        r.cpu->a = SCRIPT - 1;
        ASSERT_TRUE(r.call(0xB9A015, true));
        EXPECT_EQ(r.ram16(REC + 0x40), SCRIPT);
        EXPECT_EQ(r.ram16(BLOCK), SCRIPT);  // the action with the rider's offset
        EXPECT_EQ(r.ram16(REC + FRAME), 5);
        // script_start_mount: the ridden record runs the script, the lead's
        // block keeps its action word.
        constexpr uint16_t RIDDEN = 0x0E00;
        r.setRam16(0x04FB, BLOCK);   // player_lead_block_ptr
        r.setRam16(BLOCK, 0x0077);
        r.setRam16(0x7C, RIDDEN);    // player_mount_ptr
        r.setRam16(RIDDEN + 0x00, 6);  // its behaviour
        r.cpu->a = SCRIPT - 1;
        ASSERT_TRUE(r.call(0xB9A012, true));
        EXPECT_EQ(r.ram16(RIDDEN + 0x40), SCRIPT);
        EXPECT_EQ(r.ram16(RIDDEN + FRAME), 5);
        EXPECT_EQ(r.ram16(BLOCK), 0x0077);
        EXPECT_EQ(r.ram16(0x70), REC);
      });
}

}  // namespace
}  // namespace anim
