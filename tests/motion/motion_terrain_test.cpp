// The terrain step against a stand-in map probe: contact generations, the
// landing rules of the falling branch, the no-ground values, the terrain
// flags, the caller's data bank, and the level step's quarter velocities.
// The stand-in at $B7:C766 sets DB = $B7 as the real probe does, reports the
// cell and point flags held in $1F02/$1F04 and answers with the word in $1F00.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "motion_rig.h"
#include "snes.h"

namespace motion {
namespace {

constexpr uint16_t REC = 0x0A00;
constexpr uint16_t NO_GROUND = 0x7777, AIR_DISTANCE = 0x0055, LEVEL_LANDING = 0x0011, TABLE_LANDING = 0x0040;
constexpr uint16_t WALL_BIT = 0x0001, INSIDE_BIT = 0x0002, SIDE_BIT = 0x0008, BLOCKED_VEL = 0x0033;
constexpr uint16_t LANDED_BIT = 0x0040, CELL_FLAGS = 0x0034, POINT_FLAGS = 0x1200, FLAG_MASK = 0xFF00;

void terrainImage(Rig& r) {
  const uint8_t probe[] = {0x4B, 0xAB,              // PHK; PLB
                           0xAD, 0x02, 0x1F, 0x85, 0xA0,  // LDA $1F02; STA $A0
                           0xAD, 0x04, 0x1F, 0x85, 0xA2,  // LDA $1F04; STA $A2
                           0xAD, 0x00, 0x1F, 0x6B};       // LDA $1F00; RTL
  for (size_t i = 0; i < sizeof probe; i++) r.poke8(0xB7C766 + uint32_t(i), probe[i]);
  r.poke16({
      {0xB9EEBC, 0x0080},  // branch A for an old contact bit 7
      {0xB9EECE, 0xFFF8},  // a rise of up to 8 pixels is climbed
      {0xB9EED5, 0x0000},  // no point flag lets a wall through
      {0xB9F194, WALL_BIT}, {0xB9F19B, 0x0000},
      {0xB9F0B6, INSIDE_BIT}, {0xB9F0E4, SIDE_BIT}, {0xB9F0F1, 0xFFFF}, {0xB9F0FA, BLOCKED_VEL},
      {0xB9F1E5, 0x0000}, {0xB9F1EA, 0x0000},  // not carried; X extension
      {0xB9F22B, 0x0000}, {0xB9F230, 0x0000},  // not carried; Y extension
      {0xB9F13F, 0x0000},  // answers with bit 15 set mean no ground
      {0xB9F144, 0x0000}, {0xB9F148, 0xFFFF},  // surface Y = the answer
      {0xB9F15F, NO_GROUND}, {0xB9F16B, 0x0000},
      {0xB9F01C, 0x0000},  // landing test: no flag vetoes
      {0xB9F02A, 0x0007}, {0xB9F126 + 2 * (CELL_FLAGS & 7), TABLE_LANDING},
      {0xB9F03F, LANDED_BIT}, {0xB9F04B, 0xFFFF}, {0xB9F052, LEVEL_LANDING},
      {0xB9F05C, AIR_DISTANCE},
      {0xB9F086, 0x0000}, {0xB9F089, 0x0001}, {0xB9F092, 0x0000}, {0xB9F095, 0x0001},
      {0xB9F11E, FLAG_MASK},
      {0xB9EC17, 0x0000},  // level margin
  });
}

void bothPaths(const std::function<void(Rig&)>& scenario) { motion::bothPaths(terrainImage, scenario); }

void probeAnswers(Rig& r, uint16_t answer) {
  r.setRam16(0x1F00, answer);
  r.setRam16(0x1F02, CELL_FLAGS);
  r.setRam16(0x1F04, POINT_FLAGS);
}

struct FallCase {
  const char* name;
  uint8_t contact;
  uint16_t answer, level;
  uint16_t posYAfter, velYAfter, field18, field1a;
  uint8_t contactAfter;
};

// The object stands on pixel row $0100 with vel_y +1 pixel: it moves into
// the row below and the falling branch decides.
const FallCase kFallCases[] = {
    {"lands with the table speed above the level line", 0xF0, 0x0100, 0xFFFF, 0x0100, TABLE_LANDING, 0x0100, 0,
     0x0F | LANDED_BIT},
    {"lands with the immediate speed at or below the level line", 0x0F, 0x0100, 0x00F0, 0x0100, LEVEL_LANDING,
     0x0100, 0, LANDED_BIT},
    {"no ground: in the air with the no-ground values", 0xF0, 0x8000, 0xFFFF, 0x0101, 0x0100, NO_GROUND,
     AIR_DISTANCE, 0x0F},
};

TEST(MotionTerrain, FallingBranch) {
  for (const FallCase& c : kFallCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      probeAnswers(r, c.answer);
      r.setRam16(0x70, REC);
      r.setRam16(0x050F, c.level);
      r.setRam16(REC + 0x11, 0x0000);
      r.setRam8(REC + 0x13, 0x02);  // pos_x pixel $0200
      r.setRam16(REC + 0x14, 0x9900);
      r.setRam16(REC + 0x16, 0x0100);
      r.setRam8(REC + 0x28, c.contact);
      r.setRam16(REC + 0x2A, 0x0000);
      r.setRam16(REC + 0x2E, 0x0100);
      r.cpu->db = 0x80;
      ASSERT_TRUE(r.call(0xB9EEA0, true));
      EXPECT_EQ(r.ram16(REC + 0x16), c.posYAfter);
      EXPECT_EQ(r.ram16(REC + 0x2E), c.velYAfter);
      EXPECT_EQ(r.ram16(REC + 0x18), c.field18);
      EXPECT_EQ(r.ram16(REC + 0x1A), c.field1a);
      EXPECT_EQ(r.ram8(REC + 0x28), c.contactAfter);
      EXPECT_EQ(r.ram8(REC + 0x29), c.contact) << "contact_prev is the contact byte from before the step";
      EXPECT_EQ(r.ram16(REC + 0x54), 0x0200) << "prev_x";
      EXPECT_EQ(r.ram16(REC + 0x56), 0x0100) << "prev_y";
      if (c.velYAfter != 0x0100) {
        EXPECT_EQ(r.ram16(REC + 0x14), 0x0000) << "a landing clears field_14 and the Y fraction";
      }
      uint16_t flags = ((POINT_FLAGS ^ CELL_FLAGS) & FLAG_MASK) ^ CELL_FLAGS;
      EXPECT_EQ(r.ram16(REC + 0x1C), flags);
      EXPECT_EQ(r.cpu->a, flags);
      EXPECT_EQ(r.cpu->x, REC);
      EXPECT_EQ(r.cpu->db, 0x80) << "the caller's data bank comes back";
    });
  }
}

// A surface 16 pixels above the feet after the X move: a wall. The object is
// put back to its previous X, its horizontal speeds are saved and cleared,
// and the blocked vertical phase finds it inside the ground.
TEST(MotionTerrain, WallStopInBranchA) {
  bothPaths([](Rig& r) {
    probeAnswers(r, 0x00F0);
    r.setRam16(0x70, REC);
    r.setRam16(0x050F, 0xFFFF);
    r.setRam8(REC + 0x10, 0x77);
    r.setRam8(REC + 0x11, 0x80);
    r.setRam16(REC + 0x12, 0x0200);
    r.setRam16(REC + 0x16, 0x0100);
    r.setRam8(REC + 0x28, 0x80);
    r.setRam16(REC + 0x2A, 0x0300);
    r.setRam16(REC + 0x30, 0x0400);
    r.setRam16(REC + 0x2E, 0x0000);
    r.setRam16(0xAE, 0x1111);
    r.setRam16(0xB0, 0x2222);
    r.cpu->db = 0x80;
    ASSERT_TRUE(r.call(0xB9EEA0, true));
    EXPECT_EQ(r.ram16(REC + 0x12), 0x0200) << "back at prev_x";
    EXPECT_EQ(r.ram16(REC + 0x10), 0x0000) << "field_10 and the X fraction cleared";
    EXPECT_EQ(r.ram16(REC + 0x2A), 0x0000);
    EXPECT_EQ(r.ram16(REC + 0x30), 0x0000);
    EXPECT_EQ(r.ram16(0xAE), 0x0400) << "wall_saved_target_vel_x";
    EXPECT_EQ(r.ram16(0xB0), 0x0300) << "wall_saved_vel_x";
    EXPECT_EQ(r.ram8(REC + 0x28), 0x08 | WALL_BIT | INSIDE_BIT | SIDE_BIT);
    EXPECT_EQ(r.ram16(REC + 0x16), 0x0100);
    EXPECT_EQ(r.ram16(REC + 0x18), 0x0100);
    EXPECT_EQ(r.ram16(REC + 0x1A), 0x0000);
    EXPECT_EQ(r.ram16(REC + 0x2E), BLOCKED_VEL);
    EXPECT_EQ(r.cpu->db, 0x80);
  });
}

struct SlowCase {
  const char* name;
  uint16_t posY;   // the level line is at $0100 (margin 0)
  uint16_t velX;
  int32_t moved;   // change of the 24-bit X position, in 1/256 pixel
};

const SlowCase kSlowCases[] = {
    {"on the level line: full speed", 0x0100, 0x0400, 0x0400},
    {"one pixel below: a quarter", 0x0101, 0x0400, 0x0100},
    {"-1 stays -1", 0x0101, 0xFFFF, -1},
    {"3 becomes 0", 0x0101, 0x0003, 0},
    {"-4 becomes -1", 0x0101, 0xFFFC, -1},
    {"$4000 becomes $9000 (bit 14 shifted into bit 15)", 0x0101, 0x4000, int32_t(int16_t(0x9000))},
};

TEST(MotionTerrain, LevelStepQuarterVelocities) {
  for (const SlowCase& c : kSlowCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      probeAnswers(r, c.posY);  // standing on the ground
      r.setRam16(0x70, REC);
      r.setRam16(0x050F, 0x0100);
      r.setRam8(REC + 0x11, 0x80);
      r.setRam16(REC + 0x12, 0x1000);
      r.setRam16(REC + 0x16, c.posY);
      r.setRam8(REC + 0x28, 0x00);
      r.setRam16(REC + 0x2A, c.velX);
      r.setRam16(REC + 0x2E, 0x0000);
      r.cpu->db = 0x80;
      ASSERT_TRUE(r.call(0xB9EC09, false));
      int32_t before = 0x100080;
      int32_t after = r.ram8(REC + 0x11) | r.ram16(REC + 0x12) << 8;
      EXPECT_EQ((after - before) & 0xFFFFFF, c.moved & 0xFFFFFF);
      EXPECT_EQ(r.ram16(REC + 0x2A), c.velX) << "vel_x as it was before the step";
      EXPECT_EQ(r.ram16(REC + 0x2E), 0x0000) << "vel_y as it was, whatever the landing wrote";
      EXPECT_EQ(r.cpu->x, REC);
    });
  }
}

}  // namespace
}  // namespace motion
