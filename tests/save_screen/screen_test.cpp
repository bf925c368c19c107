// Routines of the save-file screen pages on an image built from the
// listings: each case runs in the interpreter and through the page
// functions, the stated results hold on both and the machines end alike.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "screen_rig.h"
#include "snes.h"

namespace screen {
namespace {

// ---- save-file check and sum ----

constexpr uint32_t REC = 0x7E2000;  // the record in work RAM

void checkImage(Rig& r) {
  r.imm16({
      {0x809141, 0x0002},  // kind word offset
      {0x809146, 0x00FF},  // kind mask
      {0x809149, 0x0011},  // the three accepted kinds
      {0x80914E, 0x0022},
      {0x809153, 0x0033},
      {0x80915B, 0x0004},  // sum word offset
      {0x809164, 0x0006},  // XOR word offset
      {0x80917B, 0x0008},  // summed words +8..+E
      {0x809187, 0x0010},
      {0x80918C, 0x0008},
      {0x809197, 0x0010},
  });
}

struct CheckCase {
  const char* name;
  uint16_t kind;
  std::vector<uint16_t> words;  // the four summed words
  int sumDelta;                 // added to the right sum word
  int xorDelta;
  bool zeroSumWord;             // store 0 as the sum word
  bool valid;
  uint16_t sum;                 // DP $3E afterwards
};

TEST(SaveFileCheck, KindSumAndXorDecideTheCarry) {
  const CheckCase cases[] = {
      {"valid", 0x1122, {0x1234, 0x4321, 0x0F0F, 0xAAAA}, 0, 0, false, true, 0x0F0E},
      {"other accepted kind", 0xFF33, {0x0001, 0x0002, 0x0003, 0x0004}, 0, 0, false, true, 0x000A},
      {"kind refused", 0x0044, {0x1234, 0x4321, 0x0F0F, 0xAAAA}, 0, 0, false, false, 0x0000},
      {"sum differs", 0x0011, {0x1234, 0x4321, 0x0F0F, 0xAAAA}, 1, 0, false, false, 0x0F0E},
      {"XOR differs", 0x0011, {0x1234, 0x4321, 0x0F0F, 0xAAAA}, 0, 1, false, false, 0x0F0E},
      {"zero sum is kept as 1", 0x0011, {0x8000, 0x8000, 0x0000, 0x0000}, 0, 0, false, true, 0x0001},
      {"a stored sum of 0 never passes", 0x0011, {0x8000, 0x8000, 0x0000, 0x0000}, 0, 0, true, false, 0x0001},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(checkImage, [&](Rig& r) {
      uint16_t sum = 0, x = 0;
      for (size_t i = 0; i < c.words.size(); i++) {
        r.setRam16(REC + 8 + 2 * uint32_t(i), c.words[i]);
        sum = static_cast<uint16_t>(sum + c.words[i]);
        x ^= c.words[i];
      }
      if (sum == 0) sum = 1;
      r.setRam16(REC + 2, c.kind);
      r.setRam16(REC + 4, c.zeroSumWord ? 0 : static_cast<uint16_t>(sum + c.sumDelta));
      r.setRam16(REC + 6, static_cast<uint16_t>(x + c.xorDelta));
      r.setRam16(0x3E, 0);
      r.setRam16(0x84, REC & 0xFFFF);
      r.setRam16(0x86, REC >> 16);
      ASSERT_TRUE(r.call(0x9141));
      EXPECT_EQ(r.carry(), c.valid);
      EXPECT_EQ(r.ram16(0x3E), c.sum);
    });
  }
}

// ---- the $05D5 count and the game flags ----

TEST(GameFlags, CountResetPicksTheSecondCountOnTheMaskedBit) {
  auto image = [](Rig& r) {
    r.imm16(0x80912F, 0x0003);  // first count
    r.imm16(0x809132, 0x0040);  // mask
    r.imm16(0x80913A, 0x0005);  // second count
  };
  const struct {
    uint16_t flags, count;
  } cases[] = {{0x0000, 3}, {0x0040, 5}, {0xFFBF, 3}, {0xFFFF, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    bothPaths(image, [&](Rig& r) {
      r.setRam16(0x053B, c.flags);
      ASSERT_TRUE(r.call(0x912F));
      EXPECT_EQ(r.ram16(0x05D5), c.count);
      EXPECT_EQ(r.cpu->x, c.count);
      EXPECT_EQ(r.cpu->a, 0x0040) << "A keeps the mask";
      EXPECT_EQ(r.ram16(0x053B), c.flags) << "game_flags is only read";
    });
  }
}

TEST(GameFlags, SettingABitOfTheGroupClearsTheGroupFirst) {
  auto image = [](Rig& r) { r.imm16(0x8099B5, 0x0F00); };  // group mask
  const struct {
    uint16_t flags, bits, after;
  } cases[] = {
      {0x0F0F, 0x0010, 0x0F1F},  // outside the group: the group stays
      {0x0F0F, 0x0100, 0x010F},  // in the group: the group is cleared first
      {0x0000, 0x0300, 0x0300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    bothPaths(image, [&](Rig& r) {
      r.setRam16(0x053B, c.flags);
      r.cpu->a = c.bits;
      ASSERT_TRUE(r.call(0x99B3));
      EXPECT_EQ(r.ram16(0x053B), c.after);
      EXPECT_EQ(r.ram16(0x1A), c.bits);
    });
  }
}

// ---- wheel steps (an 8-bit body between SEP and REP) ----

TEST(OptionWheel, EntryStepsWrapAtTheirBounds) {
  auto image = [](Rig& r) {
    r.imm8(0x809C7C, 0x02);  // bottom of the down step
    r.imm8(0x809C94, 0x02);  // bottom of the up step
  };
  const struct {
    bool up;
    uint8_t before, after;
  } cases[] = {
      {true, 0x03, 0x04}, {true, 0x06, 0x02}, {true, 0xFF, 0x00},
      {false, 0x03, 0x02}, {false, 0x02, 0x07}, {false, 0x00, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.up ? "up " : "down ") << int(c.before));
    bothPaths(image, [&](Rig& r) {
      r.setRam16(0x1A, 0x5507);  // wrap value in the low byte
      r.setRam8(0x0301, c.before);
      r.setRam8(0x0302, 0x99);
      r.cpu->x = 0x0300;
      ASSERT_TRUE(r.call(c.up ? 0x9C8B : 0x9C77));
      EXPECT_EQ(r.ram8(0x0301), c.after);
      EXPECT_EQ(r.ram8(0x0302), 0x99) << "only byte +1 changes";
      EXPECT_EQ(r.cpu->x, 0x0304);
      EXPECT_FALSE(r.cpu->mf) << "back to a 16-bit accumulator";
    });
  }
}

// ---- digits through the divider and the stack ----

TEST(NumberTiles, DigitsComeOffTheStackMostSignificantFirst) {
  auto image = [](Rig& r) {
    r.imm16(0x80A66C, 0x0000);  // digit counter start
    r.imm16(0x80A671, 0x000A);  // the base
    r.imm16(0x80A652, 0x0030);  // digit to tile
  };
  const struct {
    uint16_t value, count;
    std::vector<uint16_t> digits;
  } cases[] = {
      {305, 3, {3, 0, 5}}, {7, 3, {0, 0, 7}}, {12345, 2, {4, 5}}, {0, 1, {0}}, {65535, 5, {6, 5, 5, 3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    bothPaths(image, [&](Rig& r) {
      r.setRam16(0x36, 0x0004);  // base offset
      r.setRam16(0x38, 0x2000);  // attribute
      r.setRam16(0x42, 0x3000);  // tilemap buffer $7E:3000
      r.setRam16(0x44, 0x007E);
      uint16_t sp = r.cpu->sp;
      r.cpu->a = c.value;
      r.cpu->x = c.count;
      r.cpu->y = 0x0002;
      ASSERT_TRUE(r.call(0xA64A));
      for (size_t i = 0; i < c.digits.size(); i++)
        EXPECT_EQ(r.ram16(0x3006 + 2 * uint32_t(i)), 0x2030 + c.digits[i]) << "digit " << i;
      EXPECT_EQ(r.ram16(0x3006 + 2 * uint32_t(c.digits.size())), 0) << "nothing past the last digit";
      EXPECT_EQ(r.cpu->sp, sp) << "every pushed digit is pulled";
      EXPECT_EQ(r.cpu->x, 0);
      EXPECT_EQ(r.ram16(0x42), 0x3000) << "the pointer is not moved";
    });
  }
}


// ---- the player swap (two byte-copy loops each way) ----

void swapImage(Rig& r) {
  for (uint32_t base : {0x8093C7u, 0x8093FFu}) r.imm16(base, 0x007E);  // area bank
  r.imm16(0x8093CC, 0x4000);  // first area
  r.imm16(0x809404, 0x4000);
  r.imm16(0x8093D5, 0x0100);  // the second area's distance
  r.imm16(0x80940D, 0x0100);
  for (uint32_t at : {0x8093DCu, 0x8093DFu, 0x8093EDu, 0x809414u, 0x809417u, 0x809425u}) r.imm16(at, 0x0000);
  r.imm16(0x8093E8, 0x0004);  // direct-page block: DP $C0-$C3
  r.imm16(0x809420, 0x0004);
  r.imm16(0x8093F7, 0x0006);  // work-RAM block: $05AF-$05B4
  r.imm16(0x80942F, 0x0006);
  r.imm16(0x8093A3, 0x0001);  // toggle
}

TEST(PlayerSwap, OneSwapTradesTheCellsAndTwoRestoreThem) {
  bothPaths(swapImage, [](Rig& r) {
    for (uint32_t i = 0; i < 4; i++) {
      r.setRam8(0xC0 + i, uint8_t(0xA1 + i));      // player 0's cells
      r.setRam8(0x4100 + i, uint8_t(0xC1 + i));    // player 1's area
    }
    for (uint32_t i = 0; i < 6; i++) {
      r.setRam8(0x05AF + i, uint8_t(0xB1 + i));
      r.setRam8(0x4104 + i, uint8_t(0xD1 + i));
    }
    r.setRam16(0x04C6, 0);
    ASSERT_TRUE(r.call(0x939D));
    EXPECT_EQ(r.ram16(0x04C6), 1);
    for (uint32_t i = 0; i < 4; i++) {
      EXPECT_EQ(r.ram8(0xC0 + i), 0xC1 + i);
      EXPECT_EQ(r.ram8(0x4000 + i), 0xA1 + i);
    }
    for (uint32_t i = 0; i < 6; i++) {
      EXPECT_EQ(r.ram8(0x05AF + i), 0xD1 + i);
      EXPECT_EQ(r.ram8(0x4004 + i), 0xB1 + i);
    }
    EXPECT_EQ(r.ram8(0x05B5), 0) << "the block ends at its bound";
    EXPECT_EQ(r.ram16(0x42), 0x4100) << "DP $42 points at the new player's area";
    ASSERT_TRUE(r.call(0x939D));
    EXPECT_EQ(r.ram16(0x04C6), 0);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(r.ram8(0xC0 + i), 0xA1 + i);
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(r.ram8(0x05AF + i), 0xB1 + i);
    EXPECT_EQ(r.ram8(0x4100), 0xC1);
    EXPECT_FALSE(r.cpu->mf);
  });
}

// ---- work copy and save-file buffers (PEA/PLB around the loop) ----

TEST(SaveFileCopy, WorkCopyAndBufferMoveWholeWordsAndLeaveDb80) {
  auto image = [](Rig& r) {
    r.poke16(0x809171, 0x5000);  // save_file_table
    r.poke16(0x809173, 0x5100);
    r.poke16(0x809175, 0x5200);
    r.imm16(0x8091D6, 0x007E);   // buffer bank word
    r.imm16(0x8091F7, 0x007E);
    r.imm16(0x8091DF, 0x0006);   // eight bytes each way
    r.imm16(0x809200, 0x0006);
  };
  for (uint16_t file : {0, 2}) {
    SCOPED_TRACE(file);
    bothPaths(image, [&](Rig& r) {
      const uint32_t buf = 0x5000 + 0x100u * file;
      for (uint32_t i = 0; i < 10; i++) {
        r.setRam8(0x2AF4 + i, uint8_t(0x10 + i));
        r.setRam8(buf + i, 0xEE);
      }
      r.setRam16(0x04C8, file);
      r.cpu->db = 0x12;
      ASSERT_TRUE(r.call(0x91CB));
      EXPECT_EQ(r.cpu->db, 0x80);
      for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(r.ram8(buf + i), 0x10 + i);
      EXPECT_EQ(r.ram8(buf + 8), 0xEE) << "start immediate + 2 bytes";
      for (uint32_t i = 0; i < 8; i++) r.setRam8(buf + i, uint8_t(0x60 + i));
      ASSERT_TRUE(r.call(0x91EC));
      for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(r.ram8(0x2AF4 + i), 0x60 + i);
      EXPECT_EQ(r.ram8(0x2AF4 + 8), 0x18);
      EXPECT_EQ(r.cpu->sp, 0x1FF0) << "the pushed $80 is pulled again";
    });
  }
}

// ---- row looks in the HDMA table ----

TEST(RowLooks, ListRowsOwnAWordAndBottomItemsShareOne) {
  auto image = [](Rig& r) {
    r.imm16({
        {0x809DBA, 0x1111},  // plain
        {0x809DBD, 0x0008},  // row limit: rows 0 to 2
        {0x809DC5, 0x0010},  // the shared word
        {0x809DC8, 0x2222},  // the bottom row's plain value
        {0x809DD3, 0x3333},  // cursor
        {0x809DD6, 0x0008},
        {0x809DDB, 0x0010},
        {0x809DE6, 0x4444},  // marked
    });
  };
  const struct {
    const char* name;
    uint16_t entry, row;
    uint32_t word;
    uint16_t value;
  } cases[] = {
      {"plain row 1", 0x9DB7, 1, 0x7EA15E, 0x1111},
      {"plain item", 0x9DB7, 3, 0x7EA16A, 0x2222},
      {"cursor row 2", 0x9DD0, 2, 0x7EA160, 0x3333},
      {"cursor item", 0x9DD0, 5, 0x7EA16A, 0x3333},
      {"marked has no limit", 0x9DE3, 5, 0x7EA166, 0x4444},
      {"marked row $FFFF", 0x9DE3, 0xFFFF, 0x7EA15A, 0x4444},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(image, [&](Rig& r) {
      for (uint32_t a = 0xA15A; a < 0xA170; a += 2) r.setRam16(a, 0xBEEF);
      r.cpu->a = c.row;
      ASSERT_TRUE(r.call(c.entry));
      for (uint32_t a = 0x7EA15A; a < 0x7EA170; a += 2)
        EXPECT_EQ(r.ram16(a), a == c.word ? c.value : 0xBEEF) << std::hex << a;
    });
  }
}

// ---- the selector handler: a table dispatch, then the long indirect jump ----

TEST(SelectorHandler, RunsTheStateThroughTheTableUnlessHeldBack) {
  auto image = [](Rig& r) {
    r.imm16(0x80974E, 0x0100);      // set by the handler every frame
    r.imm16(0x809757, 0x0800);      // hold-back mask
    r.poke16(0x809762 + 2 * 3, 0x9947);  // state 3: screen_wait_flag_next_state
    r.imm16(0x809947, 0x0040);      // the awaited bit
  };
  const struct {
    const char* name;
    uint16_t flags, flagsAfter, stateAfter;
  } cases[] = {
      {"bit raised: cleared, next state", 0x0040, 0x0100, 4},
      {"bit not raised: same state", 0x0000, 0x0100, 3},
      {"held back: no state runs", 0x0840, 0x0940, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(image, [&](Rig& r) {
      r.setContinuation(0x800000 | screen::STUB_STOP);
      r.setRam16(0x1000 + 0x38, 3);  // the selector's state
      r.setRam16(0x1C35, c.flags);
      r.cpu->y = 0x1000;
      r.cpu->x = 2 * 3;
      ASSERT_TRUE(r.call(0x974E, true));
      EXPECT_EQ(r.ram16(0x1C35), c.flagsAfter);
      EXPECT_EQ(r.ram16(0x1038), c.stateAfter);
      EXPECT_EQ(r.cpu->pc, screen::STUB_STOP + 1) << "left through object_continuation_vector";
    });
  }
}

}  // namespace
}  // namespace screen
