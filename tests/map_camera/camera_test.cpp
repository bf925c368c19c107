// Edge cases of the camera pages of bank $B7: the ratio on the multiplier and
// divider (both shift directions, the zero exit, Y kept), the scroll step's
// freeze bits, step clamps and bounds, the region search, the follow
// velocity against its reach, and the shake step. Each case runs
// in the interpreter and through the page functions; the case's own
// expectations hold on both, and both machines must end in the same state.

#include <gtest/gtest.h>

#include <string>

#include "camera_rig.h"
#include "cpu.h"

namespace mapcam {
namespace {

constexpr uint16_t CAMERA_DP = 0x0400;
constexpr uint8_t WORK_BANK = 0x7E;

void cameraRegisters(Rig& r) {
  r.cpu->dp = CAMERA_DP;
  r.cpu->db = WORK_BANK;
}

void clearCameraBlock(Rig& r) {
  for (uint32_t a = 0x0450; a < 0x04C2; a++) r.setRam8(a, 0);
}

// ---- cam_scale_ratio: P x Q / R ----

struct RatioCase {
  const char* name;
  uint16_t p, q, r;
  uint16_t result;
};

const RatioCase kRatioCases[] = {
    {"large P: halved eight times, product moved back up", 0x8000, 0x0001, 0x0002, 0x4000},
    {"small operands: no scaling", 100, 50, 25, 200},
    {"large R: the quotient shifted right", 0x0400, 0x0080, 0x1000, 0x0020},
    {"P = 0 leaves by the zero exit", 0, 0x1234, 0x0100, 0},
    {"Q = 0 leaves by the zero exit", 0x1234, 0, 0x0100, 0},
    {"R = 0 leaves without dividing", 0x1234, 0x0010, 0, 0},
};

TEST(CameraRatio, ScalesIntoTheEightBitHardwareAndBack) {
  for (const RatioCase& c : kRatioCases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB7DFB5, 0x0000);  // the starting shift count
          r.poke16(0xB7DFBD, 0x0100);  // the three scaling bounds
          r.poke16(0xB7DFD3, 0x0100);
          r.poke16(0xB7DFFF, 0x0100);
        },
        [&](Rig& r) {
          cameraRegisters(r);
          r.setRam16(0x1B5D, c.p);
          r.setRam16(0x1B5F, c.q);
          r.setRam16(0x1B61, c.r);
          r.cpu->y = 0x1234;
          r.cpu->x = 0x0006;
          ASSERT_TRUE(r.call(0xB7DFB3, false));
          EXPECT_EQ(r.cpu->a, c.result);
          EXPECT_EQ(r.cpu->y, 0x1234) << "Y is pulled back on every exit";
          EXPECT_EQ(r.cpu->x, 0x0006);
          EXPECT_FALSE(r.cpu->mf) << "returns with a 16-bit accumulator";
        });
  }
}

// ---- cam_step_scroll: freeze bits, step clamps, bounds ----

struct ScrollCase {
  const char* name;
  uint16_t freeze;
  uint16_t kY;      // the step's high-word constant of the Y axis
  uint16_t posY;    // integer word of pos_y
  uint32_t posX;    // the whole 32-bit pos_x
  uint16_t cameraY, bgScrollY, dy;  // expected
  uint8_t x0, x1, x2;               // expected $196C-$196E
  uint16_t dx;
};

// Old cells: camera_y $0050, bg_scroll_y $004F, camera_dy $0007, camera_x
// $196C-$196E = $11 $22 $00, camera_dx $0009. Bounds: Y $0010-$0100, X
// $0008-$0300. Velocities come out 0 (goal = last goal = position); the
// shake is off; a positive step high word is replaced by the pair (0, $0200).
const ScrollCase kScrollCases[] = {
    {"inside the bounds", 0, 0, 0x0040, 0x00012380, 0x0040, 0x003F, 0xFFF0, 0x80, 0x23, 0x01, 0x0101},
    {"Y below the lower bound", 0, 0, 0x0005, 0x00012380, 0x0010, 0x000F, 0xFFC0, 0x80, 0x23, 0x01, 0x0101},
    {"Y above the limit", 0, 0, 0x0200, 0x00012380, 0x0100, 0x00FF, 0x00B0, 0x80, 0x23, 0x01, 0x0101},
    {"Y gone negative is held at the limit", 0, 0, 0x9000, 0x00012380, 0x0100, 0x00FF, 0x00B0, 0x80, 0x23, 0x01,
     0x0101},
    {"a positive step high word takes the upper pair", 0, 1, 0x0040, 0x00012380, 0x0042, 0x0041, 0xFFF2, 0x80, 0x23,
     0x01, 0x0101},
    {"X gone negative is cleared, then held at the lower bound", 0, 0, 0x0040, 0xFF001234, 0x0040, 0x003F, 0xFFF0,
     0x00, 0x08, 0x00, 0xFFE6},
    {"Y frozen", 0x0002, 0, 0x0040, 0x00012380, 0x0050, 0x004F, 0x0007, 0x80, 0x23, 0x01, 0x0101},
    {"X frozen", 0x0001, 0, 0x0040, 0x00012380, 0x0040, 0x003F, 0xFFF0, 0x11, 0x22, 0x00, 0x0009},
    {"both frozen", 0x0003, 0, 0x0040, 0x00012380, 0x0050, 0x004F, 0x0007, 0x11, 0x22, 0x00, 0x0009},
};

void scrollImage(Rig& r, uint16_t kY) {
  r.poke16({
      {0xB7E154, kY},
      {0xB7E163, 0x0100},
      {0xB7E168, 0x0000},
      {0xB7E16B, 0x0200},
      {0xB7E173, 0xFF00},
      {0xB7E178, 0xFFFF},
      {0xB7E17B, 0xFE00},
      {0xB7E189, 0x0010},
      {0xB7E1BB, 0x0000},
      {0xB7E1CA, 0x0100},
      {0xB7E1CF, 0x0000},
      {0xB7E1D2, 0x0200},
      {0xB7E1DA, 0xFF00},
      {0xB7E1DF, 0xFFFF},
      {0xB7E1E2, 0xFE00},
      {0xB7E1F6, 0x0008},
      {0xB7E21D, 0xFFFF},  // frame_tick AND this is not 0: no shake
      {0xB7E2D2, 0xFFFF},  // the follow steps leave a positive distance alone
      {0xB7E408, 0xFFFF},
  });
  for (uint32_t a : {0xB7E360u, 0xB7E362u, 0xB7E38Au, 0xB7E38Cu}) r.poke8(a, 0);  // counts of the two sets
}

TEST(CameraScroll, FreezeBitsStepClampsAndBounds) {
  for (const ScrollCase& c : kScrollCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) { scrollImage(r, c.kY); },
              [&](Rig& r) {
                cameraRegisters(r);
                clearCameraBlock(r);
                r.setRam16(0x0000, 0x0001);  // frame_tick
                r.setRam16(0x194B, c.freeze);
                for (uint32_t base : {0x0496u, 0x0462u, 0x049Eu}) {  // pos_y, last goal, goal
                  r.setRam8(base, 0x00);
                  r.setRam16(base + 1, c.posY);
                  r.setRam8(base + 3, c.posY & 0x8000 ? 0xFF : 0x00);
                }
                for (uint32_t base : {0x0492u, 0x045Eu, 0x049Au}) {  // pos_x, last goal, goal
                  r.setRam16(base, static_cast<uint16_t>(c.posX));
                  r.setRam16(base + 2, static_cast<uint16_t>(c.posX >> 16));
                }
                r.setRam16({
                    {0x047F, c.posY},  // followed object where the camera is
                    {0x045C, c.posY},
                    {0x04BE, 0x0100},  // limit_y
                    {0x04BC, 0x0300},  // limit_x
                    {0x1973, 0x0050},
                    {0x1975, 0x004F},
                    {0x1985, 0x0007},
                });
                r.setRam8(0x196C, 0x11);
                r.setRam16(0x196D, 0x0022);
                r.setRam16(0x1989, 0x0009);
                ASSERT_TRUE(r.call(0xB7E13F, false));
                EXPECT_EQ(r.ram16(0x1973), c.cameraY);
                EXPECT_EQ(r.ram16(0x1975), c.bgScrollY);
                EXPECT_EQ(r.ram16(0x1985), c.dy);
                EXPECT_EQ(r.ram8(0x196C), c.x0);
                EXPECT_EQ(r.ram8(0x196D), c.x1);
                EXPECT_EQ(r.ram8(0x196E), c.x2);
                EXPECT_EQ(r.ram16(0x1989), c.dx);
                EXPECT_FALSE(r.cpu->xf) << "the follow steps switch the index registers back";
              });
  }
}

// ---- cam_region_find: downward scan, exclusive upper bounds ----

struct FindCase {
  const char* name;
  uint16_t x, y;
  uint16_t region;
};

// Region 0: the whole map; region 1: (0,0)-(400,400); region 2: (100,100)-(200,200).
const FindCase kFindCases[] = {
    {"inside the highest region", 150, 150, 4},
    {"on region 2's right edge: outside it", 200, 150, 2},
    {"on region 2's bottom edge: outside it", 150, 200, 2},
    {"outside every region but the map", 500, 150, 0},
};

TEST(CameraRegionFind, ScansDownFromTheHighestRegion) {
  for (const FindCase& c : kFindCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      cameraRegisters(r);
      clearCameraBlock(r);
      const uint16_t box[3][4] = {{0, 0x1000, 0, 0x1000}, {0, 400, 0, 400}, {100, 200, 100, 200}};
      for (int n = 0; n < 3; n++)
        for (int k = 0; k < 4; k++) r.setRam16(0x995A + 0x100 * k + 2 * n, box[n][k]);
      r.setRam16(0x0476, 4);  // region_last: regions 1 and 2
      r.setRam16(0x047B, c.x);
      r.setRam16(0x047F, c.y);
      ASSERT_TRUE(r.call(0xB7E109, false));
      EXPECT_EQ(r.cpu->x, c.region);
      EXPECT_EQ(r.cpu->a, c.y);
    });
  }
}

// ---- cam_follow_step_x: the velocity against the reach R (8-bit index registers) ----

struct FollowCase {
  const char* name;
  uint32_t pos, goal;  // the last goal equals the goal: the goal did not move
  uint32_t vel;
  uint16_t accelMax;
  uint32_t velAfter;
};

// No acceleration shift and no distance shaping: G = R = goal - position,
// G's low word limited by accel_max.
const FollowCase kFollowCases[] = {
    {"R = 0 stops the camera", 0x00002000, 0x00002000, 0x00000500, 0xFFFF, 0x00000000},
    {"a velocity past R is cut to R", 0x00000000, 0x00001000, 0x00000800, 0xFFFF, 0x00001000},
    {"a velocity against R is halved, sign kept", 0x00000000, 0x00000800, 0xFFFFF000, 0xFFFF, 0xFFFFFC00},
    {"a velocity short of R keeps the limited acceleration", 0x00000000, 0x00001000, 0x00000000, 0x0100,
     0x00000100},
};

TEST(CameraFollow, VelocityNeverPassesTheReach) {
  for (const FollowCase& c : kFollowCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      cameraRegisters(r);
      clearCameraBlock(r);
      auto set32 = [&](uint32_t a, uint32_t v) {
        r.setRam16(a, static_cast<uint16_t>(v));
        r.setRam16(a + 2, static_cast<uint16_t>(v >> 16));
      };
      set32(0x0492, c.pos);
      set32(0x045E, c.goal);
      set32(0x049A, c.goal);
      set32(0x048A, c.vel);
      r.setRam16(0x0482, c.accelMax);
      ASSERT_TRUE(r.call(0xB7E25E, false));
      EXPECT_EQ(r.ram16(0x048A) | uint32_t(r.ram16(0x048C)) << 16, c.velAfter);
      EXPECT_FALSE(r.cpu->xf) << "returns with 16-bit index registers";
    });
  }
}

// ---- cam_shake_step ----

TEST(CameraShake, HalvesTheAmplitudesAndFlipsTheSigns) {
  for (uint16_t tick : {0, 1}) {
    SCOPED_TRACE(tick ? "a frame without shake" : "a shaking frame");
    bothPaths(
        [](Rig& r) {
          r.poke16({
              {0xB7E21D, 0x0001},
              {0xB7E226, 0x0010},
              {0xB7E22F, 0xFFFF},
              {0xB7E235, 0x0003},
              {0xB7E23E, 0x0010},
              {0xB7E247, 0xFFFF},
              {0xB7E24D, 0x0003},
              {0xB7E254, 0xC000},
          });
        },
        [&](Rig& r) {
          cameraRegisters(r);
          clearCameraBlock(r);
          r.setRam16(0x0000, tick);
          r.setRam16(0x0458, 0x1111);
          r.setRam16(0x045A, 0x2222);
          r.setRam16(0x04B2, 0x0100);
          r.setRam16(0x04B4, 0x0008);
          r.setRam16(0x04B6, 0x4000);
          ASSERT_TRUE(r.call(0xB7E218, false));
          if (tick) {
            EXPECT_EQ(r.ram16(0x0458), 0u);
            EXPECT_EQ(r.ram16(0x045A), 0u);
            EXPECT_EQ(r.ram16(0x04B2), 0x0100);
            EXPECT_EQ(r.ram16(0x04B6), 0x4000);
          } else {
            EXPECT_EQ(r.ram16(0x0458), 0xFF00) << "bit 14: the X offset negated";
            EXPECT_EQ(r.ram16(0x045A), 0x0003) << "below the threshold: the replacement, not 0";
            EXPECT_EQ(r.ram16(0x04B2), 0x0080);
            EXPECT_EQ(r.ram16(0x04B4), 0x0004);
            EXPECT_EQ(r.ram16(0x04B6), 0x8000);
          }
        });
  }
}

}  // namespace
}  // namespace mapcam
