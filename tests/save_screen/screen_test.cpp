// Routines of the save-file screen pages on an image built from the
// listings: each case runs in the interpreter and through the page
// functions, the stated results hold on both and the machines end alike.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "screen_rig.h"
#include "snes.h"

using screen::bothPaths;
using screen::Rig;

namespace {

// ---- save-file check and sum ----

constexpr uint32_t REC = 0x7E2000;  // the record in work RAM

void checkImage(Rig& r) {
  r.imm16(0x809141, 0x0002);  // kind word offset
  r.imm16(0x809146, 0x00FF);  // kind mask
  r.imm16(0x809149, 0x0011);  // the three accepted kinds
  r.imm16(0x80914E, 0x0022);
  r.imm16(0x809153, 0x0033);
  r.imm16(0x80915B, 0x0004);  // sum word offset
  r.imm16(0x809164, 0x0006);  // XOR word offset
  r.imm16(0x80917B, 0x0008);  // summed words +8..+E
  r.imm16(0x809187, 0x0010);
  r.imm16(0x80918C, 0x0008);
  r.imm16(0x809197, 0x0010);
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

}  // namespace
