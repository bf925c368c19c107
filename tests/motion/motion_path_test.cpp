// The path follower on a stream in work RAM: a command and a waypoint read in
// the start call, the major and minor target velocities from the multiplier
// and divider, the steering and the move; and the end of a path.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "motion_rig.h"
#include "snes.h"

namespace motion {
namespace {

constexpr uint16_t REC = 0x0A00;
constexpr uint16_t STREAM = 0x1E00;  // in bank $7E, the bank byte of object_data_ptr
constexpr uint16_t END_FLAG = 0x8000;
constexpr int PATH_TYPE = 9, RATE_HALF = 3;

void pathImage(Rig& r) {
  r.poke16({
      {0xB9E030, 0x007F}, {0xB9E037, 0x00FF},                      // dispatch masks
      {0xB9E042 + 2 * PATH_TYPE, 0xE216},                          // motion_path
      {0xB9E21D, 0xE221}, {0xB9E21F, 0xE230},                      // its phases
      {0xB9E225, 0x0303},                                          // default rates: both RATE_HALF
      {0xB9E25C, 0x00FF}, {0xB9E265, 0x00FF},                      // rate masks
      {0xB9E2B9, END_FLAG},
      {0xB9E2CA, 0x0004},                                          // S: an entry is two words
      {0xB9E2D3, 0xF000},                                          // T: commands from $F000
      {0xB9E2DE, 0xFFFF},
      {0xB9E308, 0xFFFF}, {0xB9E312, 0xFFFF}, {0xB9E32A, 0xFFFF}, {0xB9E33B, 0xFFFF},
      {0xB9E3ED, 0xFFFF}, {0xB9E3FE, 0xFFFF},
      {0xB9E323, 0x7FFF}, {0xB9E3E6, 0x7FFF}, {0xB9E41D, 0x7FFF},  // speed masks
      {0xB9E345, 0x2001},                                          // K: $F000 -> index 2
      {0xB9E34C + 2, 0xE395},                                      // command 1: motion_path_cmd_state
      {0xB9E408, 0x0000},                                          // shift balance
      {0xB9E40B, 0x0100}, {0xB9E420, 0x0100}, {0xB9E43C, 0x0100},  // no halving
      {0xB9F4F0 + 2 * RATE_HALF, 0xF5BB},                          // motion_frac_1_2
      {0xB9F486, 0xFFFF}, {0xB9F48F, 0xFFFF}, {0xB9F4C2, 0xFFFF}, {0xB9F4CB, 0xFFFF},
      {0xB9E0ED, 0x0000}, {0xB9E109, 0x0000},                      // move extension values
  });
}

void bothPaths(const std::function<void(Rig&)>& scenario) { motion::bothPaths(pathImage, scenario); }

void startPath(Rig& r, uint16_t cursor, uint16_t end) {
  const uint16_t stream[] = {0xF000, 0x1234,   // command 1: state := $1234
                             0x0240, 0x0220};  // waypoint ($0240, $0220)
  for (int i = 0; i < 4; i++) r.setRam16(STREAM + 2 * i, stream[i]);
  r.setRam16(0x70, REC);
  r.setRam16(0x6A, 0x0000);
  r.setRam8(0x6C, 0x7E);
  r.setRam16(REC + 0x11, 0x0000);
  r.setRam8(REC + 0x13, 0x02);  // pos_x $0200.00
  r.setRam16(REC + 0x15, 0x0000);
  r.setRam8(REC + 0x17, 0x02);  // pos_y $0200.00
  r.setRam16({
      {REC + 0x2A, 0},
      {REC + 0x2E, 0},
      {REC + 0x36, 0},
      {REC + 0x38, 0x0001},
      {REC + 0x5A, PATH_TYPE},  // phase 0
      {REC + 0x5C, cursor},
      {REC + 0x5E, 0x0080},     // absolute waypoints, speed $80
      {REC + 0x6A, end},
  });
  r.cpu->db = 0x80;
  r.cpu->a = 0xFFFF;
  ASSERT_TRUE(r.call(0xB9E000, true));  // motion_run
}

TEST(MotionPath, StartReadsACommandAndAWaypoint) {
  bothPaths([](Rig& r) {
    startPath(r, STREAM, STREAM + 16);
    EXPECT_EQ(r.ram16(REC + 0x38), 0x1234) << "the state command ran in the same call";
    EXPECT_EQ(r.ram16(REC + 0x5C), STREAM + 8) << "the cursor stands behind the waypoint";
    EXPECT_EQ(r.ram8(REC + 0x5B), 1) << "phase 1";
    EXPECT_EQ(r.ram16(REC + 0x60), 0x0240) << "X is the major axis";
    EXPECT_EQ(r.ram16(REC + 0x62), 0x0000) << "the minor axis target is cleared";
    EXPECT_EQ(r.ram16(REC + 0x30), 0x0080) << "major: the speed";
    // The X delta takes the borrow of the compare with the immediate before
    // it: an X word below that immediate gives dx one short, $3F.
    EXPECT_EQ(r.ram16(0x1E), 0x003F) << "|dx|";
    EXPECT_EQ(r.ram16(0x20), 0x0020) << "|dy|";
    EXPECT_EQ(r.ram16(REC + 0x34), 0x0041) << "minor: speed * dy / dx = $1000 / $3F";
    EXPECT_EQ(r.ram16(REC + 0x64), 0x0303) << "default rates";
    EXPECT_EQ(r.ram16(REC + 0x2A), 0x0040) << "vel_x steered half way";
    EXPECT_EQ(r.ram16(REC + 0x2E), 0x0020) << "vel_y steered half way";
    EXPECT_EQ(r.ram8(REC + 0x11), 0x40) << "moved by the new velocities";
    EXPECT_EQ(r.ram8(REC + 0x15), 0x20);
    EXPECT_EQ(r.cpu->db, 0xB9) << "the stream read leaves DB = $B9";
    EXPECT_EQ(r.cpu->x, REC);
  });
}

TEST(MotionPath, EndOfStreamEndsTheTypeAndStillMoves) {
  bothPaths([](Rig& r) {
    r.setRam16(REC + 0x2A, 0);
    startPath(r, STREAM, STREAM);
    EXPECT_EQ(r.ram16(REC + 0x38), 0x0001 | END_FLAG);
    EXPECT_EQ(r.ram16(REC + 0x5A), 0x0000) << "type and phase cleared";
    EXPECT_EQ(r.ram16(REC + 0x5C), 0x0000) << "cursor cleared";
    EXPECT_EQ(r.ram16(REC + 0x30), 0x0000) << "no target set";
    EXPECT_EQ(r.cpu->db, 0xB9);
  });
}

}  // namespace
}  // namespace motion
