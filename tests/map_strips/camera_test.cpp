// The per-frame camera update: the follow clamp, the two step modes taken
// from their tables, the first part of the region tracking, and the area
// set-up, interpreted and through the page functions. The scroll step, the
// region search, the region crossing, the left-link test and the rest of the
// tracking are stand-ins that return at once.

#include <gtest/gtest.h>

#include "cpu.h"
#include "strips_rig.h"

namespace strips {
namespace {

constexpr uint16_t LEAD = 0x0A00, HOLD_Y = 0x0123, FIXED_LOW = 0x2000;

enum : uint16_t {
  X_LEAD = 0xD99B, X_FIXED = 0xD9DB, X_SWAY = 0xDB00,
  Y_LOOK = 0xD9E6, Y_FOLLOW = 0xDAB9, Y_LEVEL = 0xDAC5, Y_FIXED_OFFSET = 0xDACF, Y_HOLD = 0xDAF4, Y_SWAY = 0xDB31,
};

struct CameraCase {
  const char* name;
  uint16_t xMode, yMode;
  uint16_t flags, attr, field1a, field1c, biasX, region;
};

void cameraImage(Rig& r, const CameraCase& c) {
  r.pokeBytes(0xB7E13F, {0x60});        // the scroll step: RTS
  r.pokeBytes(0xB7E109, {0x60});        // the region search: RTS
  r.pokeBytes(0xB7E032, {0x18, 0x60});  // the region crossing: CLC, RTS
  r.pokeBytes(0xB7DCC3, {0x18, 0x60});  // the left-link test: CLC, RTS
  r.pokeBytes(0xB7DC01, {0x60});        // the rest of the tracking: RTS
  r.poke16({
      {0xB7D909, 0x0400},  // the camera's direct page
      {0xB7D916, 0x0007},
      {0xB7D921, 0x0007},
      {0xB7D97F, c.xMode},
      {0xB7D98D, c.yMode},
      {0xB7D9DC, FIXED_LOW},
      {0xB7D9E1, 0x0000},
      {0xB7DAD6, 0x00F0},  // field_1c mask of the fixed-offset mode
  });
}

const CameraCase kCases[] = {
    {"lead from the flags with a negative bias, direct follow", X_LEAD, Y_FOLLOW, 0xC000, 0x0000, 0, 0, 0xFFF0, 0},
    {"lead from the record's facing, look with no amount", X_LEAD, Y_LOOK, 0x0000, 0x4000, 0, 0, 0x0004, 0},
    {"fixed X, look downward", X_FIXED, Y_LOOK, 0x0000, 0x0000, 0x0030, 0, 0, 0},
    {"fixed X, look upward", X_FIXED, Y_LOOK, 0x0000, 0x0000, 0xFFD0, 0, 0, 0},
    {"fixed X, look following directly", X_FIXED, Y_LOOK, 0x2000, 0x0000, 0x0010, 0, 0, 0},
    {"fixed X, level line reached", X_FIXED, Y_LEVEL, 0x0000, 0x0000, 0, 0, 0, 0},
    {"fixed X, fixed offset", X_FIXED, Y_FIXED_OFFSET, 0x0000, 0x0000, 0, 0x0010, 0, 0},
    {"fixed X, fixed offset falls back to the look", X_FIXED, Y_FIXED_OFFSET, 0x0000, 0x0000, 0, 0x0001, 0, 2},
    {"fixed X, hold", X_FIXED, Y_HOLD, 0x0000, 0x0000, 0, 0, 0, 0},
    {"sway on both axes", X_SWAY, Y_SWAY, 0x0000, 0x4000, 0, 0, 0, 2},
};

class CameraUpdate : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraUpdate, StepModesOnBothPaths) {
  const CameraCase& c = GetParam();
  strips::bothPaths([&](Rig& r) { cameraImage(r, c); }, [&](Rig& r) {
    r.setRam16({
        {0x0000, 0x0135},    // frame_tick
        {0x078F, 0x0000},    // camera_mode
        {0x04A4, 0x0000},    // camera_target_ptr: follow the lead
        {0x04F9, LEAD},
        {LEAD + 0x10, 0x4000},
        {LEAD + 0x12, 0x0180},
        {LEAD + 0x14, 0x8000},
        {LEAD + 0x16, 0x0100},
        {LEAD + 0x1A, c.field1a},
        {LEAD + 0x1C, c.field1c},
        {LEAD + 0x1E, c.attr},
        {0x7E995A, 0x0000},  // entry 0: the whole map
        {0x7E9A5A, 0x0400},
        {0x7E9B5A, 0x0000},
        {0x7E9C5A, 0x0300},
        {0x7E995C, 0x0100},  // entry 1
        {0x7E9A5C, 0x0300},
        {0x7E9B5C, 0x0080},
        {0x7E9C5C, 0x0200},
        {0x7E9E5C, 0x0201},  // left links of entry 1
        {0x0474, c.flags},
        {0x0476, 0x0002},    // cam_region_last
        {0x0478, c.region},
        {0x04A2, 0x0090},    // cam_rest_y
        {0x04A6, 0x0300},
        {0x04A8, 0x0500},
        {0x04AA, c.biasX},
        {0x04AC, 0x0400},
        {0x04AE, 0x0002},
        {0x04B0, 0x0100},
        {0x04BC, 0x0300},    // cam_limit_x_max
        {0x04BE, 0x0200},    // cam_limit_y_max
        {0x050F, 0x0100},    // area_level_y: equal to the followed Y
        {0x189F, HOLD_Y},
    });
    r.cpu->dp = 0x1234;
    ASSERT_TRUE(r.call(0xB7D8DE, true));
    EXPECT_EQ(r.cpu->dp, 0x1234);
    EXPECT_EQ(r.cpu->db, 0x80);
    EXPECT_EQ(r.ram16(0x0456), LEAD);
    if (c.xMode != X_SWAY) {
      EXPECT_EQ(r.ram16(0x047B), 0x0180u);  // inside the map: copied; the sway moves it
    }
    if (c.xMode == X_FIXED) {
      EXPECT_EQ(r.ram16(0x049B), uint16_t(FIXED_LOW >> 8));
    }
    if (c.yMode == Y_HOLD) {
      EXPECT_EQ(r.ram16(0x04BE), HOLD_Y);
      EXPECT_EQ(r.ram16(0x049F), HOLD_Y);  // $FFFF lowered to the limit
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Modes, CameraUpdate, ::testing::ValuesIn(kCases), pagerig::caseName<CameraCase>);

// The area set-up: both probe-handler overrides and a carry from the low word
// of the map address into its bank, through the 8-bit stretches.
TEST(AreaSetup, OverridesAndTheMapAddressCarry) {
  auto image = [](Rig& r) {
    r.poke16(0xB7B01B + 4 * 3, 0xA000);  // area 3: its record
    r.poke16(0xB7B01D + 4 * 3, 0xCB2B);  // and its map handler
    r.poke16({{0xB7F2A3, 0x0010}, {0xB7F2A8, 0x1111}, {0xB7F2B1, 0x0020}, {0xB7F2B6, 0xC76D}, {0xB7F2C2, 0x9000},
              {0xB7F2E1, 0x0005}, {0xB7F2E7, 0x0004}, {0xB7F305, 0x00FF}, {0xB7F308, 0x0000}});
    r.poke8(0xB7F2CC, 0x00);
    r.poke8(0xB7F2D3, 0x80);
    r.poke8(0xB7F2F6, 0x80);
    r.poke8(0xB7F31B, 0x00);
    // The record: header at $B7:8000 + the carry of $8000 + $9000.
    r.pokeBytes(0xB7A000, {0x00, 0x80, 0xB7, 0x00, 0x58});
    // The header in bank $B8 (the carry moved it there): tiles base, and at
    // n = 4 the bank byte, the attribute table start and end.
    r.pokeBytes(0xB88000, {0x34, 0x12, 0, 0, 0x7E, 0x00, 0x30, 0x7E, 0x40, 0x30, 0x7E});
  };
  strips::bothPaths(image, [](Rig& r) {
    r.setRam16(0x0775, 0x0010);
    r.setRam16(0x0777, 0x0020);
    r.cpu->a = 3;
    ASSERT_TRUE(r.call(0xB7F28D, true, 1000));
    EXPECT_EQ(r.cpu->db, 0x80);
    EXPECT_EQ(r.ram16(0x1963), 0xC76Du);  // the second override stays
    EXPECT_EQ(r.ram16(0x1965), 0xCB2Bu);
    EXPECT_EQ(r.ram16(0x8C), 0x1000u);    // $8000 + $9000, carried
    EXPECT_EQ(r.ram8(0x1B5B), 0xB8u);
    EXPECT_EQ(r.ram8(0x8E), 0xB8u);
    EXPECT_EQ(r.ram16(0x1967), 0x1234u);
    EXPECT_EQ(r.ram16(0x1969), 0x5800u);
    EXPECT_EQ(r.ram8(0x8F), 0xFEu);
    EXPECT_EQ(r.ram16(0x90), 0x3000u);
    EXPECT_EQ(r.ram16(0x94), 0x0010u);    // $40 bytes of 4-byte entries
  });
}

}  // namespace
}  // namespace strips
