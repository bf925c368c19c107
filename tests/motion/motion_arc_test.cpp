// Timed arc to a point: the set-up divisions and the gravity product, the
// frame step, and the snap with the carry when the count runs out.
// util_divider_wait is a bare RTL here.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "motion_rig.h"
#include "snes.h"

namespace motion {
namespace {

constexpr uint16_t REC = 0x0A00;
constexpr int ARC_TYPE = 4;

void arcImage(Rig& r) {
  r.poke8(0xB58003, 0x6B);  // RTL
  r.poke16(0xB9E030, 0x007F);
  r.poke16(0xB9E037, 0x00FF);
  r.poke16(0xB9E042 + 2 * ARC_TYPE, 0xE7B6);  // motion_arc_to_point
  for (uint32_t a : {0xB9E728u, 0xB9E736u, 0xB9E76Au, 0xB9E77Cu, 0xB9E7B0u}) r.poke16(a, 0xFFFF);
  r.poke16(0xB9E0ED, 0x0000);
  r.poke16(0xB9E109, 0x0000);
}

struct ArcCase {
  const char* name;
  uint16_t count;
  bool ended;
  uint16_t velX, velY, posX, posY, countAfter;
};

// From ($0100, $0200) to ($0130, $01D0) with gravity $0010.
const ArcCase kArcCases[] = {
    {"count 1: set up, counted out and put on the target in one call", 1, true, 0x3000, 0xD000 - 0x08, 0x0130,
     0x01D0, 0},
    {"count 3: set up and the first step", 3, false, 0x1000, 0xF000 - 0x18 + 0x10, 0x0110, 0x01F0 - 1, 2},
};

TEST(MotionArc, ToPointSetUpStepAndSnap) {
  for (const ArcCase& c : kArcCases) {
    SCOPED_TRACE(c.name);
    bothPaths(arcImage, [&](Rig& r) {
      r.setRam16(0x70, REC);
      r.setRam16(REC + 0x11, 0x0000);
      r.setRam8(REC + 0x13, 0x01);  // pos_x $0100.00
      r.setRam16(REC + 0x15, 0x0000);
      r.setRam8(REC + 0x17, 0x02);  // pos_y $0200.00
      r.setRam16(REC + 0x5A, ARC_TYPE);
      r.setRam16(REC + 0x62, 0x0130);  // target X
      r.setRam16(REC + 0x64, 0x01D0);  // target Y
      r.setRam16(REC + 0x66, 0x0010);  // gravity
      r.setRam16(REC + 0x6A, c.count);
      r.cpu->db = 0x80;
      r.cpu->a = ARC_TYPE;
      uint16_t sp = r.cpu->sp;
      ASSERT_TRUE(r.call(0xB9E003, true));
      EXPECT_EQ(r.cpu->c, c.ended);
      EXPECT_EQ(r.cpu->sp, sp);
      EXPECT_EQ(r.ram16(REC + 0x2A), c.velX) << "48 pixels over T frames in 8.8";
      EXPECT_EQ(r.ram16(REC + 0x2E), c.velY) << "-(g T / 2) + the Y distance over T, then the frame's gravity";
      EXPECT_EQ(r.ram16(REC + 0x12), c.posX);
      EXPECT_EQ(r.ram16(REC + 0x16), c.posY);
      EXPECT_EQ(r.ram16(REC + 0x6A), c.countAfter);
      EXPECT_EQ(r.ram8(REC + 0x5B), 1) << "phase advanced by the set-up";
    });
  }
}

}  // namespace
}  // namespace motion
