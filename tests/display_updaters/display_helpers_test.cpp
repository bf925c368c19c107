// Shared helpers of the entry-list mode: the pad release window, the
// frame-tick phase writers (the slower one joins the faster one's body in
// 8-bit mode) and the map block copy with its bank switch and kept X.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "display_rig.h"
#include "snes.h"

namespace display {
namespace {

// mode_test_release_window: a stamp of the last frame with bits 15 or 12 set,
// carry set for fewer than FIRST frames after it, a new stamp SECOND frames
// back when the window has passed.
constexpr uint16_t FIRST = 0x0010, SECOND = 0x0004;

void windowImage(Rig& r) {
  r.poke16(0xB4B06F, FIRST);
  r.poke16(0xB4B079, SECOND);
}

struct WindowCase {
  const char* name;
  uint16_t pad, tick, stamp;
  bool carry;
  uint16_t stampAfter;
};

const WindowCase kWindow[] = {
    {"a held bit 15 stamps the frame", 0x8000, 0x0123, 0x0100, false, 0x0123},
    {"a held bit 12 stamps the frame", 0x1000, 0x0123, 0x0100, false, 0x0123},
    {"inside the window", 0x0080, 0x0105, 0x0100, true, 0x0100},
    {"the last frame of the window", 0x0000, 0x010F, 0x0100, true, 0x0100},
    {"the window has passed", 0x0000, 0x0110, 0x0100, false, 0x0110 - SECOND},
    {"a stamp ahead of the frame is far behind", 0x0000, 0x0100, 0x0105, false, 0x0100 - SECOND},
};

TEST(DisplayHelpers, ReleaseWindowCarryAndStamp) {
  for (const WindowCase& c : kWindow) {
    SCOPED_TRACE(c.name);
    display::bothPaths(windowImage, [&](Rig& r) {
      r.setRam16(0x0000, c.tick);
      r.setRam16(0x1C47, c.stamp);
      r.cpu->a = c.pad;
      r.cpu->c = !c.carry;
      ASSERT_TRUE(r.call(0xB4B063, false));
      EXPECT_EQ(r.cpu->c, c.carry);
      EXPECT_EQ(r.ram16(0x1C47), c.stampAfter);
    });
  }
}

// mode_set_a15a_tick4 / mode_set_a15a_tick8: phase := (low byte of
// frame_tick >> 2 or >> 3) AND MASK into DP $1A, $7E:A15A := phase + ADD.
constexpr uint8_t MASK = 0x1F, ADD = 0x40;

void tickImage(Rig& r) {
  r.poke8(0xB4C8EC, MASK);
  r.poke8(0xB4C8F1, ADD);
}

struct TickCase {
  const char* name;
  uint32_t entry;
  uint16_t tick;
  uint8_t phase;
};

const TickCase kTicks[] = {
    {"every fourth frame", 0xB4C8E5, 0x00A7, uint8_t((0xA7 >> 2) & MASK)},
    {"every eighth frame", 0xB4C8DD, 0x00A7, uint8_t((0xA7 >> 3) & MASK)},
    {"only the low byte counts", 0xB4C8DD, 0xFF5C, uint8_t((0x5C >> 3) & MASK)},
};

TEST(DisplayHelpers, TickPhaseBytes) {
  for (const TickCase& c : kTicks) {
    SCOPED_TRACE(c.name);
    display::bothPaths(tickImage, [&](Rig& r) {
      r.setRam16(0x0000, c.tick);
      r.setRam8(0x1B, 0x5A);
      r.cpu->a = 0xC300;
      ASSERT_TRUE(r.call(c.entry, false));
      EXPECT_EQ(r.ram8(0x1A), c.phase);
      EXPECT_EQ(r.ram8(0x1B), 0x5A) << "the byte after the phase is not written";
      EXPECT_EQ(r.ram8(0x7EA15A), uint8_t(c.phase + ADD));
      EXPECT_EQ(r.cpu->a, 0xC300 | uint8_t(c.phase + ADD)) << "the caller's high byte stays";
      EXPECT_FALSE(r.cpu->mf) << "back in 16-bit mode";
    });
  }
}

// mode_copy_map_block: block 2 of the descriptor table, 3 words by 2 rows,
// from the block store at $7E:8180 into the map at $7E:6180.
constexpr uint16_t SRC = 0x0010, DST = 0x0104, STRIDE = 0x0040;

void blockImage(Rig& r) {
  r.poke16(0xB4C9F6, 0x00FF);  // width mask
  r.poke16(0xB4CA00, 0x00FF);  // height mask
  r.poke16(0xB4CA1E, STRIDE);
  const uint32_t d = 0xB4CA2F + 2 * 6;
  r.poke16(d, SRC);
  r.poke16(d + 2, DST);
  r.poke8(d + 4, 3);
  r.poke8(d + 5, 2);
}

TEST(DisplayHelpers, MapBlockCopyKeepsXAndEndsInBankB4) {
  display::bothPaths(blockImage, [](Rig& r) {
    for (int i = 0; i < 8; i++) r.setRam16(0x7E8180u + SRC + 2u * uint32_t(i), uint16_t(0x1100 + i));
    r.setRam16(0x7E6180u + DST + 6, 0);
    r.cpu->db = 0xB4;  // the descriptor table is read through the data bank
    r.cpu->x = 0x4321;
    r.cpu->a = 2;
    ASSERT_TRUE(r.call(0xB4C9DD, false));
    EXPECT_EQ(r.cpu->x, 0x4321) << "the caller's X survives";
    EXPECT_EQ(r.cpu->db, 0xB4) << "the work-RAM bank is left again";
    for (int row = 0; row < 2; row++)
      for (int col = 0; col < 3; col++)
        EXPECT_EQ(r.ram16(0x7E6180u + DST + STRIDE * uint32_t(row) + 2u * uint32_t(col)), 0x1100 + 3 * row + col)
            << "row " << row << " column " << col << ": the store is read straight on";
    EXPECT_EQ(r.ram16(0x7E6180u + DST + 6), 0) << "nothing past the width";
  });
}

}  // namespace
}  // namespace display
