// The X shuttle's running phase: the stops on either side, the arrival latch
// and its effect, and a turn on a switch change with its two effects. The
// sound service is a stand-in that counts its calls and keeps the last
// command.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "motion_rig.h"
#include "snes.h"

namespace motion {
namespace {

constexpr uint16_t REC = 0x0A00;
constexpr int SHUTTLE_TYPE = 6;
constexpr uint16_t TURN_1 = 0x00A1, TURN_2 = 0x00A2, ARRIVE = 0x00A3;
constexpr uint16_t LAST_EFFECT = 0x1F10, EFFECTS = 0x1F12;

void shuttleImage(Rig& r) {
  r.pokeBytes(0xB28012, {0x8D, 0x10, 0x1F, 0xEE, 0x12, 0x1F, 0x6B});  // STA $1F10; INC $1F12; RTL
  r.poke16({
      {0xB9E030, 0x007F}, {0xB9E037, 0x00FF}, {0xB9E042 + 2 * SHUTTLE_TYPE, 0xE9FD},
      {0xB9EA01, 0x00FF}, {0xB9EA13, 0xEA17}, {0xB9EA15, 0xEA30},
      {0xB9EA27, 0xFFFF}, {0xB9EA3A, 0xFFFF}, {0xB9EA65, 0xFFFF},
      {0xB9EA42, TURN_1}, {0xB9EA49, TURN_2}, {0xB9EA73, ARRIVE},
      {0xB9EA5A, 0x0010},                          // distance while the switch is 0
      {0xB9EE6F, 0x0000}, {0xB9F4F0 + 6, 0xF5BB},  // X rate 3: motion_frac_1_2
      {0xB9F4C2, 0xFFFF}, {0xB9F4CB, 0xFFFF}, {0xB9E0ED, 0x0000},
  });
}

struct ShuttleCase {
  const char* name;
  uint16_t sw, seen, target, pos, latch;
  bool held;
  uint16_t targetAfter, latchAfter, posAfter;
  int effects;
  uint16_t lastEffect;
};

// Anchor $0100; distance $10 while the switch is 0, $20 otherwise; vel_x +1 pixel.
const ShuttleCase kShuttleCases[] = {
    {"negative: on the stop is arrived, one arrival effect", 0, 0, 0xFF00, 0x00F0, 0, true, 0xFF00, ARRIVE, 0x00F0,
     1, ARRIVE},
    {"negative: arrived again with the latch set, no effect", 0, 0, 0xFF00, 0x00F0, ARRIVE, true, 0xFF00, ARRIVE,
     0x00F0, 0, 0},
    {"positive: on the stop is still travelling", 0, 0, 0x0100, 0x0110, ARRIVE, false, 0x0100, 0, 0x0111, 0, 0},
    {"switch change: turn, two effects, travelling toward the new stop", 1, 0, 0x0100, 0x0110, 0, false, 0xFF00, 0,
     0x0111, 2, TURN_2},
    {"switch change beyond the new stop: held without an arrival effect", 1, 0, 0x0100, 0x00D0, 0, true, 0xFF00, 1,
     0x00D0, 2, TURN_2},
};

TEST(MotionShuttle, StopsLatchAndTurns) {
  for (const ShuttleCase& c : kShuttleCases) {
    SCOPED_TRACE(c.name);
    bothPaths(shuttleImage, [&](Rig& r) {
      r.setRam16(LAST_EFFECT, 0);
      r.setRam16(EFFECTS, 0);
      r.setRam16(0x70, REC);
      r.setRam16(0x6A, 0x1C00);
      r.setRam8(0x6C, 0x7E);
      r.setRam16(0x1C00, 3);
      r.setRam8(REC + 0x11, 0x00);
      r.setRam16({
          {REC + 0x12, c.pos},
          {REC + 0x2A, 0x0100},
          {REC + 0x30, c.target},
          {REC + 0x36, 0},
          {REC + 0x42, c.latch},
          {REC + 0x5A, 0x0100 | SHUTTLE_TYPE},  // running phase
          {REC + 0x5C, 0x0100},
          {REC + 0x60, 0x0020},
          {REC + 0x62, c.seen},
          {REC + 0x68, c.sw},
      });
      r.cpu->db = 0x80;
      ASSERT_TRUE(r.call(0xB9E000, true));
      // A held frame ends with the carry set; after a travelling frame the
      // carry is whatever the approach left.
      if (c.held) {
        EXPECT_TRUE(r.cpu->c) << "carry set = held";
      }
      EXPECT_EQ(r.ram16(REC + 0x30), c.targetAfter);
      EXPECT_EQ(r.ram16(REC + 0x42), c.latchAfter);
      EXPECT_EQ(r.ram16(REC + 0x12), c.posAfter);
      EXPECT_EQ(r.ram16(REC + 0x62), c.sw) << "the switch value is remembered";
      EXPECT_EQ(r.ram16(EFFECTS), c.effects);
      EXPECT_EQ(r.ram16(LAST_EFFECT), c.lastEffect);
      EXPECT_EQ(r.cpu->x, REC);
    });
  }
}

}  // namespace
}  // namespace motion
