// Plain sums of the bank $B4 mode pages: the frame of the record drawn twice
// (v + (v >> 2) + the anchor) and the link record offset of an entry check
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
// takes the exit end (through the byte before it, a SEC in the test image):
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

}  // namespace
