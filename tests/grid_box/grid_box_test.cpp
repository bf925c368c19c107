// Behaviours of the grid, placement, particle and box pages that a wrong
// listing or a runtime fault would change: edge comparisons, a lost carry, a
// mode switch to 8 bits and back, a jump-table dispatch and the direct-page
// register moved to a box group. Every case runs interpreted and through the
// page functions and must end in byte-identical machine states.
#include <gtest/gtest.h>

#include "cpu.h"
#include "grid_box_rig.h"
#include "snes.h"

namespace gridbox {
namespace {

constexpr uint32_t kViewTestPoint = 0xBBAAD4;
constexpr uint32_t kMarginTable = 0xBBA8BE;
constexpr uint32_t kCameraX = 0x196D;
constexpr uint32_t kCameraY = 0x1973;

// view_test_point: left and top edges exclusive, right and bottom inclusive,
// and a left edge that wraps below 0 when the camera is left of the margin.
TEST(GridBox, ViewWindowEdges) {
  struct Case {
    uint16_t camX, camY, px, py;
    bool inside;
  };
  // Margin set 1: L = 16, W = 64, T = 8, H = 32; the window is
  // camX - 16 < px <= camX + 48 and camY - 8 < py <= camY + 24.
  const Case cases[] = {
      {100, 50, 84, 60, false},  // px on the left edge
      {100, 50, 85, 60, true},   // just right of it
      {100, 50, 148, 60, true},  // px on the right edge
      {100, 50, 149, 60, false}, // past it
      {100, 50, 120, 42, false}, // py on the top edge
      {100, 50, 120, 43, true},
      {100, 50, 120, 74, true},  // py on the bottom edge
      {100, 50, 120, 75, false},
      {10, 50, 0, 60, false},    // the left edge wraps to $FFFA: px 0 is outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << c.camX << "," << c.camY << " point " << c.px << "," << c.py);
    bothPaths(
        [](Rig& r) {
          r.poke16(kMarginTable + 8, 16);
          r.poke16(kMarginTable + 10, 64);
          r.poke16(kMarginTable + 12, 8);
          r.poke16(kMarginTable + 14, 32);
        },
        [&](Rig& r) {
          r.setRam16(kCameraX, c.camX);
          r.setRam16(kCameraY, c.camY);
          r.setRam16(0x88, c.px);
          r.setRam16(0x8A, c.py);
          r.cpu->x = 8;
          r.cpu->c = !c.inside;
          ASSERT_TRUE(r.call(kViewTestPoint, false));
        },
        [&](Rig& r) { EXPECT_EQ(r.cpu->c, c.inside); });
  }
}

// box_group_combine: D moves to the group, an empty second or first box
// copies the other one, otherwise the bounding box; D is left at the group.
TEST(GridBox, BoxGroupCombine) {
  struct Box {
    uint16_t l, t, r, b;
  };
  struct Case {
    Box first, second, combined;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, {5, 25, 0, 60}, {10, 20, 30, 40}},     // second empty
      {{10, 20, 0, 40}, {5, 25, 50, 60}, {5, 25, 50, 60}},      // first empty
      {{10, 20, 30, 40}, {5, 25, 50, 35}, {5, 20, 50, 40}},     // both
      {{10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}},   // equal edges
  };
  constexpr uint16_t kGroup = 0x0300;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first right " << c.first.r << ", second right " << c.second.r);
    bothPaths(
        [](Rig&) {},
        [&](Rig& r) {
          const Box* boxes[] = {&c.first, &c.second};
          for (int i = 0; i < 2; i++) {
            r.setRam16(kGroup + i * 8 + 0, boxes[i]->l);
            r.setRam16(kGroup + i * 8 + 2, boxes[i]->t);
            r.setRam16(kGroup + i * 8 + 4, boxes[i]->r);
            r.setRam16(kGroup + i * 8 + 6, boxes[i]->b);
          }
          r.cpu->a = kGroup;
          ASSERT_TRUE(r.call(0xBCE4C7, false));
        },
        [&](Rig& r) {
          EXPECT_EQ(r.cpu->dp, kGroup);
          EXPECT_EQ(r.ram16(kGroup + 0x10), c.combined.l);
          EXPECT_EQ(r.ram16(kGroup + 0x12), c.combined.t);
          EXPECT_EQ(r.ram16(kGroup + 0x14), c.combined.r);
          EXPECT_EQ(r.ram16(kGroup + 0x16), c.combined.b);
        });
  }
}

// obj_despawn_check on an unplaced object: its test comes from
// despawn_test_table (here obj_view_test_fixed); in view the reload runs in
// 8-bit accumulator mode and switches back; out of view the step is taken
// off the whole word.
TEST(GridBox, DespawnTimerThroughTestTable) {
  struct Case {
    uint16_t posX, timer, after;
  };
  constexpr uint16_t kRecord = 0x1000;
  const Case cases[] = {
      {120, 0x0305, 0x0505},  // in view: running count := reload count
      {120, 0x0000, 0x0000},  // in view with 0: left alone
      {400, 0x0305, 0x0205},  // out of view: less the step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.posX << " timer " << c.timer);
    bothPaths(
        [](Rig& r) {
          r.poke16({
              {0xBBAB5C, 0x0007},      // test selector mask
              {0xBBA958 + 2, 0xAA1C},  // selector 1: obj_view_test_fixed
              {0xBBAA26, 0x0000},      // its margin set 0
              {kMarginTable + 0, 16},
              {kMarginTable + 2, 64},
              {kMarginTable + 4, 8},
              {kMarginTable + 6, 32},
              {0xBBAB71, 0x0100},      // timer step
          });
        },
        [&](Rig& r) {
          r.setRam16({
              {0x70, kRecord},
              {kRecord + 0x08, 0},       // unplaced
              {kRecord + 0x0A, 0x0001},  // selector 1
              {kRecord + 0x0C, c.timer},
              {kRecord + 0x12, c.posX},
              {kRecord + 0x16, 60},
              {kCameraX, 100},
              {kCameraY, 50},
          });
          ASSERT_TRUE(r.call(0xBBAB52, true));
        },
        [&](Rig& r) {
          EXPECT_EQ(r.ram16(kRecord + 0x0C), c.after);
          EXPECT_FALSE(r.cpu->c);
          EXPECT_FALSE(r.cpu->mf);
        });
  }
}

// spr_particle_step with a running sway sequence: the 8-bit stretch (both
// widths) counts the frames down or moves to the next pair, and ends with a
// zero duration; the step of the pair is widened and added to X.
TEST(GridBox, ParticleSwaySequence) {
  struct Case {
    uint16_t sway, swayAfter;
    int16_t dx;
  };
  constexpr uint32_t kSwayTable = 0xBBB506;
  const Case cases[] = {
      {0x0203, 0x0202, 3},   // frames left: p stays 2, step of pair 2 (+3)
      {0x0200, 0x0405, -2},  // pair ends: p := 4 with duration 5, step of pair 4 (-2)
      {0x0600, 0x0000, 1},   // next duration 0: p := 0, step of pair 0 (+1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sway " << std::hex << c.sway);
    bothPaths(
        [](Rig& r) {
          r.pokeBytes(kSwayTable, {1, 9, 3, 9, 0xFE, 5, 7, 9, 7, 0});  // (step, duration) pairs
          r.poke16(0xBBB466, 0x0020);  // vertical window offset
          r.poke16(0xBBB469, 0x0100);  // vertical window height
          r.poke16(0xBBB48B, 0x0010);  // horizontal margin
          r.poke16(0xBBB490, 0x0120);  // horizontal width
          r.poke16(0xBBB517, 0xFF00);  // widening of a negative byte
          r.poke16(0xBBB51B, 0x00FF);  // and of a positive one
        },
        [&](Rig& r) {
          r.setRam16({
              {0x7E9882, 0x2040},   // tile
              {0x7E9892, 200 * 4},  // x
              {0x7E98A2, 100 * 4},  // y
              {0x7E98B2, c.sway},
              {0x7E98C2, 4},        // rise one pixel
              {0x7E98D2, 0},
              {0x050F, 20},         // level line above
              {0x0509, 0},          // no drift
              {kCameraX, 150},
              {kCameraY, 60},
          });
          r.cpu->db = 0xBB;
          r.cpu->x = 0;
          ASSERT_TRUE(r.call(0xBBB440, false));
        },
        [&](Rig& r) {
          EXPECT_EQ(r.ram16(0x7E98B2), c.swayAfter);
          EXPECT_EQ(r.ram16(0x7E9892), static_cast<uint16_t>(200 * 4 + c.dx));
          EXPECT_EQ(r.ram16(0x7E98A2), 99 * 4);
          EXPECT_FALSE(r.cpu->mf);
          EXPECT_FALSE(r.cpu->xf);
        });
  }
}

// obj_set_contact_point: the nearer pair of edges on each axis, summed in 16
// bits and halved, so a carry out of the sum is lost.
TEST(GridBox, ContactPointHalvesWithoutCarry) {
  struct Case {
    uint16_t a[4], b[4];  // left, top, right, bottom
    uint16_t x, y;
  };
  const Case cases[] = {
      {{20, 30, 60, 70}, {10, 10, 40, 50}, (20 + 40) / 2, (30 + 50) / 2},  // A right of and below B
      {{10, 10, 40, 50}, {20, 30, 60, 70}, (40 + 20) / 2, (50 + 30) / 2},  // A left of and above B
      {{20, 30, 60, 70}, {20, 30, 40, 50}, (20 + 40) / 2, (30 + 50) / 2},  // equal edges
      {{0x9000, 0x8000, 0xA000, 0x9000}, {0x8000, 0x7000, 0x9800, 0x8800},
       static_cast<uint16_t>((0x9000 + 0x9800) & 0xFFFF) / 2, static_cast<uint16_t>((0x8000 + 0x8800) & 0xFFFF) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "A left " << c.a[0] << " B left " << c.b[0]);
    bothPaths(
        [](Rig&) {},
        [&](Rig& r) {
          for (int i = 0; i < 4; i++) {
            r.setRam16(0xD0 + 2 * i, c.a[i]);
            r.setRam16(0xD8 + 2 * i, c.b[i]);
          }
          ASSERT_TRUE(r.call(0xBEC237, true));
        },
        [&](Rig& r) {
          EXPECT_EQ(r.ram16(0x1867), c.x);
          EXPECT_EQ(r.ram16(0x1869), c.y);
        });
  }
}

}  // namespace

// grid_group_add runs with the data bank at $FE (the area list's bank): the
// entry number comes from spawn_entry_count in work RAM, not from the ROM
// word at $FE:177E, and lands in the first free word of the group's row,
// however many words are taken before it.
TEST(GridBox, GroupAddTakesTheEntryCountFromWorkRam) {
  struct Case {
    uint16_t group;  // g, 1-based, in the high byte of A
    int taken;       // words of the row already holding numbers
  };
  const Case cases[] = {{1, 0}, {1, 3}, {4, 7}};
  constexpr uint32_t kStaging = 0x7E6580;
  constexpr uint16_t kEntryCount = 0x0123;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "group " << c.group << ", " << c.taken << " words taken");
    const uint32_t row = kStaging + (c.group - 1) * 16u;
    bothPaths(
        [](Rig& r) { r.poke16(0xFE177E, 0xBEEF); },
        [&](Rig& r) {
          for (int i = 0; i < 8; ++i) r.setRam16(row + 2u * i, i < c.taken ? static_cast<uint16_t>(0x40 + i) : 0);
          r.setRam16(0x177E, kEntryCount);
          r.cpu->db = 0xFE;
          r.cpu->a = static_cast<uint16_t>(c.group << 8);
          ASSERT_TRUE(r.call(0xBBA581, false));
        },
        [&](Rig& r) {
          for (int i = 0; i < c.taken; ++i) EXPECT_EQ(r.ram16(row + 2u * i), 0x40 + i);
          EXPECT_EQ(r.ram16(row + 2u * c.taken), kEntryCount);
          if (c.taken < 7) {
            EXPECT_EQ(r.ram16(row + 2u * (c.taken + 1)), 0);
          }
        });
  }
}

}  // namespace gridbox
