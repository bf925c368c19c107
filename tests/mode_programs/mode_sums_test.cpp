// Plain sums of the bank $B4 mode pages: the frame of the record drawn twice
// (v + (v >> 2) + the anchor), the frame of a stamp instance (w + the range),
// and the link record offsets of an entry check and of the reachable walk
// (the table pointer + 6 x (k - 1)), with operands where a stray carry would
// show. Each case runs in the interpreter and through the page functions;
// both must end in the same state.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "cpu.h"
#include "page_rig.h"

namespace {

const char* const kPages[] = {"b4/b400.s", "b4/b800.s"};
const pagerig::Spec kSpec = {kPages, sizeof kPages / sizeof kPages[0], 0xB4, "QVZ MODE SUMS TEST   ", false};

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  pagerig::bothPaths<Rig>(image, scenario);
}

constexpr uint16_t kRecord = 0x1200;  // the object record at $1C5D

// mode_draw_record_twice: frame_tick AND 3 = 0 sets the frame to
// v + (v >> 2) + motion_anchor_x with v = frame_tick AND the mask; the
// anchor goes in without the carry out of the first sum.
TEST(ModeSums, RecordFrameAddsTheAnchorPlainly) {
  const struct {
    const char* name;
    uint16_t tick, mask, anchor, frameBefore, frameAfter;
  } cases[] = {
      {"a small tick", 0x0008, 0xFFFC, 0x0010, 0x7777, 0x0008 + 0x0002 + 0x0010},
      {"v + (v >> 2) carries out", 0xFFFC, 0xFFFC, 0x0010, 0x7777, 0x3FFB + 0x0010},
      {"the mask keeps the low byte", 0xFF40, 0x00FC, 0x0100, 0x7777, 0x0040 + 0x0010 + 0x0100},
      {"not on a fourth frame: the frame stays", 0xFFFD, 0xFFFC, 0x0010, 0x7777, 0x7777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.poke16(0xB4B4F4, c.mask);  // v's mask
          r.poke8(0xB78018, 0x6B);     // spr_draw_object_world: RTL
        },
        [&](Rig& r) {
          r.setRam16(0x0000, c.tick);  // frame_tick
          r.setRam16(0x1C5D, kRecord);
          r.setRam16(kRecord + 0x5C, c.anchor);
          r.setRam16(kRecord + 0x24, c.frameBefore);
          ASSERT_TRUE(r.call(0xB4B4EB, false));
          EXPECT_EQ(r.ram16(kRecord + 0x24), c.frameAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x5C), c.anchor);
        });
  }
}

// mode_entry_check: DP $1A := mode_link_table_ptr + 6 x ((A AND mask) - 1),
// X := DP $1A + e. The end word there has bit 7 set, so mode_link_test_end
// takes the exit end (through the SEC at its branch target):
// Y := an immediate, mode_arm_countdown (called from $B4:BA9C), carry set.
TEST(ModeSums, EntryCheckOffsetIsSixTimesKMinusOne) {
  const struct {
    const char* name;
    uint16_t code, offset;
  } cases[] = {
      {"k = 0 wraps to -6", 0x0000, 0xFFFA},
      {"k = 1", 0x0001, 0x0000},
      {"k = 3", 0x0003, 0x000C},
      {"k = 15", 0x000F, 0x0054},
  };
  constexpr uint16_t kTable = 0x1400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t record = static_cast<uint16_t>(kTable + c.offset);
    bothPaths(
        [&](Rig& r) {
          r.poke16(0xB4BA3D, 0x000F);  // k's mask
          r.poke16(0xB4BA51, 0x0000);  // e's mask: e = 0
          r.poke16(0xB4BA66, 0x00FF);  // the end word's mask
          // mode_arm_countdown: notes its return address, RTS.
          r.pokeBytes(0xB4CC42, {0xA3, 0x01, 0x8D, 0x00, 0x03, 0x60});
        },
        [&](Rig& r) {
          r.setRam16(0x1C4F, kTable);   // mode_link_table_ptr
          r.setRam16(record, 0x0080);   // the end word: an exit end
          r.cpu->a = c.code;
          ASSERT_TRUE(r.call(0xB4BA36, true));
          EXPECT_EQ(r.ram16(0x1A), record);
          EXPECT_EQ(r.cpu->x, record);
          EXPECT_EQ(r.ram16(0x1C59), c.code);  // mode_link_code
          EXPECT_TRUE(r.cpu->c);
          EXPECT_EQ(r.ram16(0x0300), 0xBA9E) << "the call is the JSR at $BA9C";
          EXPECT_EQ(r.cpu->db, 0x80);  // the caller's data bank again
        });
  }
}


// mode_draw_stamp_instances: frame := w + motion_range_x, whatever carry the
// caller leaves; the draw gets X = world X, A = world Y, Y = the stamp record.
TEST(ModeSums, StampFrameIgnoresTheCallersCarry) {
  constexpr uint16_t kStamp = 0x1300;
  const struct {
    const char* name;
    bool carryIn;
    uint16_t word, range;
  } cases[] = {
      {"carry set by the caller", true, 0x0006, 0x0010},
      {"carry clear", false, 0x0006, 0x0010},
      {"the sum wraps", true, 0x0004, 0xFFFE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.imm16({{0xB4B60B, 0x0000}, {0xB4B617, 0x00FF}});  // instance 0 only; the frame mask
          // spr_draw_object_world: notes X, A and Y, RTL.
          r.pokeBytes(0xB78018, {0x8E, 0x00, 0x03, 0x8D, 0x02, 0x03, 0x8C, 0x04, 0x03, 0x6B});
        },
        [&](Rig& r) {
          r.setRam16(0x1C8F, kStamp);
          r.setRam16(kStamp + 0x60, c.range);
          r.setRam16(kStamp + 0x24, 0x7777);
          r.setRam16({{0x7EA248, c.word}, {0x7EA228, 0x0123}, {0x7EA22A, 0x0456}});
          r.cpu->c = c.carryIn;
          ASSERT_TRUE(r.call(0xB4B60B, false));
          EXPECT_EQ(r.ram16(kStamp + 0x24), uint16_t(c.word + c.range));
          EXPECT_EQ(r.ram16(0x0300), 0x0123);  // world X
          EXPECT_EQ(r.ram16(0x0302), 0x0456);  // world Y
          EXPECT_EQ(r.ram16(0x0304), kStamp);
        });
  }
}

// mode_entry_flag_reachable: r := mode_link_table_ptr + 6 x ((b AND mask) - 1)
// + DP $1C; a masked 0 reaches 6 bytes below the table, where a far end
// numbered above the current entry gets its flag bit. The entry locator and
// the flag reader stand in stubs (X := the entry, Y := the flag offset).
TEST(ModeSums, ReachableWalkOffsetIsSixTimesBMinusOne) {
  constexpr uint16_t kTable = 0x1400, kEntry = 0x1300;
  const struct {
    const char* name;
    uint16_t link, farAt;
  } cases[] = {
      {"b = 0 reaches -6", 0x0000, kTable - 6},
      {"b = 3", 0x0003, kTable + 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.pokeBytes(0xB4B804, {0xA2, kEntry & 0xFF, kEntry >> 8, 0x60});    // mode_entry_locate: ldx; rts
          r.pokeBytes(0xB4B9F3, {0xA0, 0x10, 0x00, 0xA9, 0x00, 0x00, 0x60});  // get_flags: ldy #$10; lda #0; rts
          r.imm16({{0xB4B90C, 0x0001}, {0xB4B922, 0x003F}, {0xB4B937, 0x00FF}, {0xB4B947, 0x0040},
                   {0xB4B950, 0x00FF}, {0xB4B953, 0x0000}});
        },
        [&](Rig& r) {
          r.setRam16({{0x05E7, 0x0002}, {0x1C4F, kTable}, {kEntry + 0x06, c.link}, {kEntry + 0x01, 0x0010}});
          // Far ends: 5 (above the current entry) where the sum lands, 0 at
          // the neighbouring words a carry would reach.
          for (int d = -8; d <= 14; d += 2) r.setRam16(uint32_t(kTable + d), 0x0000);
          r.setRam16(c.farAt, 0x0005);
          r.setRam16(0x0642, 0x0000);
          ASSERT_TRUE(r.call(0xB4B906, false));
          EXPECT_EQ(r.ram16(0x0642), 0x0040) << "the far end's flag word";
        });
  }
}

}  // namespace
