// The text object's pages and the object subroutine library of the upper
// bank: sprite rows, palette fades through the multiplier, the byte-wide
// moves, the group search and the rectangle test. Each case runs in the
// interpreter and through the page functions and must end in the same state.
#include <gtest/gtest.h>

#include <cstdint>

#include "b6_rig.h"
#include "cpu.h"

namespace b6 {
namespace {

constexpr uint16_t kSelf = 0x1000;   // current_object_ptr
constexpr uint16_t kOther = 0x1100;  // the record under test
constexpr uint16_t kDeleted = 0x0040;  // the obj_delete stub marks its calls here

// obj_delete: marks the call and returns.
void deleteStub(Rig& r) { r.pokeBytes(0xBB8591, {0xA9, 0xEF, 0xBE, 0x8D, 0x40, 0x00, 0x6B}); }

// The point test: left and top inclusive, right and bottom exclusive; the two
// position bits are rotated in pos_y first, and X is the current object after.
TEST(B6Text, PointInRectangleEdgesAndPositionBits) {
  const struct {
    const char* name;
    uint16_t x, y, selfX, selfY;
    bool inside;
    uint16_t bits;
  } cases[] = {
      {"top-left corner, on the current object", 0x40, 0x20, 0x40, 0x20, true, 3},
      {"bottom-right inside, left of and below the current object", 0x7F, 0x5F, 0x90, 0x10, true, 2},
      {"above and right of the current object", 0x70, 0x30, 0x10, 0x50, true, 1},
      {"on the right edge", 0x80, 0x30, 0, 0, false, 0},
      {"on the bottom edge", 0x50, 0x60, 0, 0, false, 0},
      {"left of the rectangle", 0x3F, 0x30, 0, 0, false, 0},
      {"above the rectangle", 0x50, 0x1F, 0, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      r.setRam16({
          {0x0300, 0x40},  // left, right, top, bottom
          {0x0302, 0x80},
          {0x0304, 0x20},
          {0x0306, 0x60},
          {0x70, kSelf},
          {kSelf + 0x12, c.selfX},
          {kSelf + 0x16, c.selfY},
          {kOther + 0x12, c.x},
          {kOther + 0x16, c.y},
          {0x1C15, 0xFFFF},
      });
      r.cpu->a = 0x0300;
      r.cpu->y = kOther;
      ASSERT_TRUE(r.call(0xB6F3AB, true));
      EXPECT_EQ(r.cpu->c, c.inside);
      EXPECT_EQ(r.ram16(0x1C15), c.bits);
      EXPECT_EQ(r.cpu->x, kSelf);
    });
  }
}

// Two listed rows, newest first: an odd cell count, the tile-row skip, the X
// byte carrying into the Y byte, and the high-table masks ORed in per slot.
TEST(B6Text, SpriteListRowsNewestFirst) {
  bothPaths(
      [](Rig& r) {
        r.poke16({
            {0xB6F111, 0x1E00},  // lowest entry address
            {0xB6F12B, 0x01FF},  // X mask
            {0xB6F13B, 0x0008},  // X step
            {0xB6F140, 0x000F},  // tile-skip mask
            {0xB6F147, 0x0010},  // tile-skip step
            {0xB6F14C, 0x01FC},  // slot mask
            {0xB6F155, 0x0400},  // oam_high_table
            {0xB6F15B, 0x000C},  // position in the byte
            {0xB6F177, 0x1E00},  // list start
            {0xB6F17E, 0x0002},
            {0xB6F180, 0x0008},
            {0xB6F182, 0x0020},
            {0xB6F184, 0x0080},
        });
      },
      [](Rig& r) {
        // A: five cells (two sprites), B: six cells (three sprites) near X 256.
        r.setRam16({
            {kSelf + 0x12, 0x0080},
            {kSelf + 0x16, 0x0040},
            {kSelf + 0x1E, 0x3020},
            {kSelf + 0x5C, 5},
            {kOther + 0x12, 0x0108},
            {kOther + 0x16, 0x0050},
            {kOther + 0x1E, 0x300E},
            {kOther + 0x5C, 6},
            {0x1E00, kSelf},
            {0x1E02, kOther},
            {0x0541, 0x1E04},
            {0x82, 0x0200},
        });
        r.setRam8(0x0402, 0x55);
        r.cpu->db = 0x80;
        ASSERT_TRUE(r.call(0xB6F108, true));
        EXPECT_EQ(r.ram16(0x82), 0x0214);
        EXPECT_EQ(r.ram16(0x0541), 0x1E00);
        EXPECT_EQ(r.cpu->db, 0x80);
        // B's row: X $F0, $F8, then $100 raises the Y byte.
        EXPECT_EQ(r.ram16(0x0200), 0x50F0);
        EXPECT_EQ(r.ram16(0x0202), 0x300E);
        EXPECT_EQ(r.ram16(0x0204), 0x50F8);
        EXPECT_EQ(r.ram16(0x0206), 0x3020);  // $3010 has no bit of the mask: skipped
        EXPECT_EQ(r.ram16(0x0208), 0x5100);
        EXPECT_EQ(r.ram16(0x020A), 0x3022);
        // A's row starts 20 pixels left of its position.
        EXPECT_EQ(r.ram16(0x020C), 0x406C);
        EXPECT_EQ(r.ram16(0x020E), 0x3020);
        EXPECT_EQ(r.ram16(0x0210), 0x4074);
        EXPECT_EQ(r.ram16(0x0212), 0x3022);
        EXPECT_EQ(r.ram8(0x0400), 0xAA);
        EXPECT_EQ(r.ram8(0x0401), 0x02);
        EXPECT_EQ(r.ram8(0x0402), 0x55);
      });
}

TEST(B6Text, EmptySpriteListWritesNothing) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB6F111, 0x1E00);
        r.poke16(0xB6F177, 0x1E00);
      },
      [](Rig& r) {
        r.setRam16(0x0541, 0x1E01);  // below the lowest entry + 2
        r.setRam16(0x82, 0x0200);
        ASSERT_TRUE(r.call(0xB6F108, true));
        EXPECT_EQ(r.ram16(0x82), 0x0200);
        EXPECT_EQ(r.ram16(0x0541), 0x1E00);
        EXPECT_EQ(r.ram16(0x0200), 0);
      });
}

// The byte-wide moves run with an 8-bit accumulator: only the low byte of
// pos_y changes, and the rise deletes the object once past its line.
TEST(B6Text, ByteWideMovesKeepTheHighByte) {
  const struct {
    const char* name;
    uint32_t routine, lineOperand;
    uint8_t line;
    uint16_t pos, after;
    bool deleted;
  } cases[] = {
      {"drop: $FF + 2 wraps in the low byte", 0xB6F09F, 0xB6F0A5, 0x10, 0x01FF, 0x0101, false},
      {"drop: above the line", 0xB6F09F, 0xB6F0A5, 0x30, 0x0220, 0x0222, false},
      {"drop: on the line stays", 0xB6F09F, 0xB6F0A5, 0x30, 0x0230, 0x0230, false},
      {"rise: past the line, deleted", 0xB6F0AF, 0xB6F0B5, 0x80, 0x0301, 0x0301, true},
      {"rise: two up", 0xB6F0AF, 0xB6F0B5, 0x10, 0x0380, 0x037E, false},
      {"rise: $01 - 2 wraps in the low byte", 0xB6F0AF, 0xB6F0B5, 0x00, 0x0401, 0x04FF, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.poke8(c.lineOperand, c.line);
          deleteStub(r);
        },
        [&](Rig& r) {
          r.setRam16(kOther + 0x16, c.pos);
          r.cpu->y = kOther;
          ASSERT_TRUE(r.call(c.routine, false));
          EXPECT_EQ(r.ram16(kOther + 0x16), c.after);
          EXPECT_EQ(r.ram16(kDeleted), c.deleted ? 0xBEEF : 0);
          EXPECT_FALSE(r.cpu->mf) << "the accumulator is back to 16 bits";
          EXPECT_EQ(r.cpu->x, kOther);
        });
  }
}

// The late sink: four pixels down on the whole pixel word (a carry reaches
// the high byte), only while a limited lifetime is below its limit and the
// text is above its line; an unlimited lifetime never moves it.
TEST(B6Text, LateSinkFourPixelsOnTheWord) {
  const struct {
    const char* name;
    uint16_t life, pos, after;
  } cases[] = {
      {"sinks four", 0x0010, 0x0040, 0x0044},
      {"the carry reaches the high byte", 0x0001, 0x00FE, 0x0102},
      {"unlimited lifetime", 0x0000, 0x0040, 0x0040},
      {"lifetime at the limit", 0x0020, 0x0040, 0x0040},
      {"on the line", 0x0010, 0x0180, 0x0180},
      {"below the line", 0x0010, 0x0200, 0x0200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.poke16(0xB6F08D, 0x0020);  // lifetime limit
          r.poke16(0xB6F094, 0x0180);  // the line
        },
        [&](Rig& r) {
          r.setRam16(kOther + 0x6C, c.life);
          r.setRam16(kOther + 0x16, c.pos);
          r.cpu->y = kOther;
          ASSERT_TRUE(r.call(0xB6F087, false));
          EXPECT_EQ(r.ram16(kOther + 0x16), c.after);
          EXPECT_EQ(r.ram16(kOther + 0x6C), c.life) << "the lifetime is only read";
          EXPECT_EQ(r.cpu->x, kOther);
        });
  }
}

// The fade: each colour's three fields scaled through the hardware
// multiplier (read right after its delay), the colour kept on the stack, the
// queue entry and index; a factor with a bit of the end mask sends the
// unscaled colours and ends the fade instead.
TEST(B6Text, FadeScalesEveryFieldOrEnds) {
  const struct {
    const char* name;
    uint16_t factor, c0, c1;
    uint16_t out0, out1;
    bool ended;
  } cases[] = {
      {"half", 0x0080, 0x7FFF, 0x001F, 0x3DEF, 0x000F, false},
      {"fields apart", 0x0080, 0x7C00, 0x03E0, 0x3C00, 0x01E0, false},
      {"factor 0: black", 0x0000, 0x7FFF, 0x1234, 0x0000, 0x0000, false},
      {"the end mask", 0x0100, 0x7FFF, 0x001F, 0x0000, 0x0000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.poke16({
              {0xB6EFD5, 0xFF00},  // end mask
              {0xB6EFDA, 2},       // colours
              {0xB6EFDF, 0xB600},  // the colours' bank in the high byte
              {0xB6EFE8, 0x1E80},  // fade buffer
              {0xB6EFEB, 0x0000},  // first colour
              {0xB6F0E4, 0x001F},  // field mask
              {0xB6F0F3, 0x00FF},  // product's high byte
              {0xB6F026, 0x1E80},
              {0xB6F035, 0x001F},  // queue wrap
              {0xB6F04C, 0x8000},
              {0xB6F054, 0xF1FF},
              {0xB6F057, 0x0400},
              {0xB6FE00, c.c0},
              {0xB6FE02, c.c1},
          });
        },
        [&](Rig& r) {
          r.setRam16(0x70, kOther);
          r.setRam16(kOther + 0x1E, 0x3E00);
          r.setRam16(kOther + 0x60, 3);
          r.setRam16(kOther + 0x66, 0xFE00);
          r.setRam16(kOther + 0x68, 0x80B6);
          r.setRam16(0xE8, 0x001F);
          r.cpu->a = c.factor;
          r.cpu->x = kOther;
          r.cpu->y = kOther;
          ASSERT_TRUE(r.call(0xB6EFCB, false));
          EXPECT_EQ(r.ram16(kOther + 0x64), c.factor);
          EXPECT_FALSE(r.cpu->mf);
          if (c.ended) {
            EXPECT_EQ(r.ram16(0x06FC + 4 * 0x1F), 0xFE00);
            EXPECT_EQ(r.ram16(0x06FE + 4 * 0x1F), 0x80B6);
            EXPECT_EQ(r.ram16(0xE8), 0x001F) << "the end leaves the write index";
            EXPECT_EQ(r.ram16(kOther + 0x1E), 0x3400);
            EXPECT_EQ(r.ram16(kOther + 0x60), 0);
          } else {
            EXPECT_EQ(r.ram16(0x1E80), c.out0);
            EXPECT_EQ(r.ram16(0x1E82), c.out1);
            EXPECT_EQ(r.ram16(0x06FC + 4 * 0x1F), 0x1E80);
            EXPECT_EQ(r.ram16(0x06FE + 4 * 0x1F), 0x80B6);
            EXPECT_EQ(r.ram16(0xE8), 0x0000) << "the write index wraps";
            EXPECT_EQ(r.ram16(kOther + 0x60), 3);
          }
        });
  }
}

// The group search: list order, an excluded entry skipped although its
// record matches, an entry without a record, and the failed search's registers.
TEST(B6Text, GroupSearchByBehaviour) {
  const struct {
    const char* name;
    uint16_t sought, excluded;
    bool found;
    uint16_t y, x;
  } cases[] = {
      {"the first match in list order", 0x0042, 0x9100, true, kOther, kSelf},
      {"the excluded entry's record is not taken", 0x0044, 0x9200, false, 0x0000, 0x2106},
      {"nothing matches", 0x0043, 0x9100, false, 0x0000, 0x2106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6F2E3, 0x00FF);  // group number mask
          r.poke16(0xB6F30D, 0x1FFF);  // record address bits
          r.poke16(0xB6F324, 0x0000);  // nothing found
        },
        [&](Rig& r) {
          r.setRam16({
              {0x70, kSelf},
              {kSelf + 0x0A, 0x0280},  // group 2
              {0x1780, 0x2000},
              {0x2002, 0x2100},        // group 2's list: 3, 1, 2, end
              {0x2100, 3},
              {0x2102, 1},
              {0x2104, 2},
              {0x2106, 0},
              {0x6184, c.excluded},    // entry 3: bit 15 set
              {0x6180, 0x0000},        // entry 1: no record
              {0x6182, kOther},        // entry 2
              {0x1200, 0x0044},
              {kOther, 0x0042},
          });
          r.cpu->a = c.sought;
          ASSERT_TRUE(r.call(0xB6F2E8, false));
          EXPECT_EQ(r.cpu->y, c.y);
          EXPECT_EQ(r.cpu->x, c.x);
          EXPECT_EQ(r.cpu->a, c.found ? c.sought : 0);
          EXPECT_EQ(r.ram16(0x1C15), c.sought);
        });
  }
}

// The run state: lifetime, the push onto the sprite list, the sub-state
// through its table and the return through the continuation vector.
TEST(B6Text, RunStatePushesAndRunsItsSubState) {
  const struct {
    const char* name;
    uint16_t life, lifeAfter, subState;
    bool deleted;
    uint16_t pos, posAfter;
  } cases[] = {
      {"unlimited, idle", 0, 0, 0, false, 0x0220, 0x0220},
      {"counting, dropping", 3, 2, 1, false, 0x0220, 0x0222},
      {"the last frame: deleted, not pushed", 1, 0, 1, true, 0x0220, 0x0220},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6EF7B, 0xEF8F);  // obj_text_substate_idle
          r.poke16(0xB6EF7D, 0xF09F);  // obj_text_drop_to_line
          r.poke8(0xB6F0A5, 0x30);
          r.poke8(0xB9E000, 0x6B);  // motion_run: RTL
          deleteStub(r);
        },
        [&](Rig& r) {
          r.setContinuation(STUB_STOP);
          r.setRam16(0x70, kOther);
          r.setRam16(kOther + 0x6C, c.life);
          r.setRam16(kOther + 0x60, c.subState);
          r.setRam16(kOther + 0x16, c.pos);
          r.setRam16(0x0541, 0x1E00);
          r.cpu->y = kOther;
          ASSERT_TRUE(r.call(0xB6EF56, true));
          EXPECT_EQ(r.ram16(kOther + 0x6C), c.lifeAfter);
          EXPECT_EQ(r.ram16(kDeleted), c.deleted ? 0xBEEF : 0);
          EXPECT_EQ(r.ram16(0x0541), c.deleted ? 0x1E00 : 0x1E02);
          EXPECT_EQ(r.ram16(0x1E00), c.deleted ? 0 : kOther);
          EXPECT_EQ(r.ram16(kOther + 0x16), c.posAfter);
        });
  }
}

}  // namespace
}  // namespace b6
