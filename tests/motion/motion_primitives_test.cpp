// The arithmetic the motion types are built from: the fraction routines, the
// velocity approach with the surface drift, the patrol turning points and the
// drift limits. Each case runs in the interpreter and through the page
// functions and must end in the same machine state on both.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "motion_rig.h"
#include "snes.h"

namespace motion {
namespace {

constexpr uint16_t REC = 0x0A00;
constexpr uint8_t DATA = 0x80;


// ---- fraction routines ----

constexpr uint16_t NEG = 0xFFFF;  // complement operand used for the two subtracting routines

// A row pairs the entry address of a routine with a host function that computes what the routine
// must leave in A. The name is used just for the failure trace.
struct Fraction {
  const char* name;
  uint32_t entry;
  // Each shift truncates on its own before the sum, so the low bits are lost term by term. For 7/8
  // of 7 that is 0 + 1 + 3 = 4, where 7 * 7 / 8 would give 6. A simplified formula would therefore
  // fail. The cast wraps the sum to 16 bits like the accumulator.
  uint16_t (*f)(uint32_t v);
};

// The two complemented rows negate by XOR with NEG plus 1. For v = $00FF the first gives $0F - $3F
// = $FFD0, negated to $0030, so it is (v>>2) - (v>>4). The last row is v - (v>>4): $1234 - $0123 =
// $1111.
const Fraction kFractions[] = {
    {"5/128", 0xB9F524, [](uint32_t v) { return uint16_t((v >> 7) + (v >> 5)); }},
    {"3/64", 0xB9F531, [](uint32_t v) { return uint16_t((v >> 6) + (v >> 5)); }},
    {"7/128", 0xB9F53D, [](uint32_t v) { return uint16_t((v >> 7) + (v >> 5) + (v >> 6)); }},
    {"5/64", 0xB9F54F, [](uint32_t v) { return uint16_t((v >> 6) + (v >> 4)); }},
    {"3/32", 0xB9F55B, [](uint32_t v) { return uint16_t((v >> 5) + (v >> 4)); }},
    {"7/64", 0xB9F566, [](uint32_t v) { return uint16_t((v >> 6) + (v >> 4) + (v >> 5)); }},
    {"1/256", 0xB9F57B, [](uint32_t v) { return uint16_t(v >> 8); }},
    {"1/8", 0xB9F584, [](uint32_t v) { return uint16_t(v >> 3); }},
    {"3/16", 0xB9F588, [](uint32_t v) { return uint16_t((v >> 4) + (v >> 3)); }},
    {"1/4", 0xB9F592, [](uint32_t v) { return uint16_t(v >> 2); }},
    {"(v>>4)-(v>>2), complemented", 0xB9F595, [](uint32_t v) { return uint16_t((((v >> 4) - (v >> 2)) ^ NEG) + 1); }},
    {"3/8", 0xB9F5A3, [](uint32_t v) { return uint16_t((v >> 3) + (v >> 2)); }},
    {"7/16", 0xB9F5AC, [](uint32_t v) { return uint16_t((v >> 4) + (v >> 3) + (v >> 2)); }},
    {"1/2", 0xB9F5BB, [](uint32_t v) { return uint16_t(v >> 1); }},
    {"9/16", 0xB9F5BD, [](uint32_t v) { return uint16_t((v >> 4) + (v >> 1)); }},
    {"5/8", 0xB9F5C7, [](uint32_t v) { return uint16_t((v >> 3) + (v >> 1)); }},
    {"11/16", 0xB9F5D0, [](uint32_t v) { return uint16_t((v >> 4) + (v >> 1) + (v >> 3)); }},
    {"3/4", 0xB9F5DF, [](uint32_t v) { return uint16_t((v >> 2) + (v >> 1)); }},
    {"13/16", 0xB9F5E7, [](uint32_t v) { return uint16_t((v >> 4) + (v >> 2) + (v >> 1)); }},
    {"7/8", 0xB9F5F6, [](uint32_t v) { return uint16_t((v >> 3) + (v >> 2) + (v >> 1)); }},
    {"v + complemented v>>4", 0xB9F604, [](uint32_t v) { return uint16_t(v + ((v >> 4) ^ NEG) + 1); }},
};

// Small values lose their bits in the shifts and often reach 0, which exercises the Z check. $8000
// and $FFFF show that the shifts are logical: half of $8000 is $4000, not $C000.
const uint16_t kValues[] = {0x0000, 0x0001, 0x0007, 0x00FF, 0x1234, 0x8000, 0xFFFF};

TEST(MotionFraction, EveryRoutineScalesByItsShiftsAndAdds) {
  bothPaths(
      [](Rig& r) {
        // These two operands lie inside the routines entered at $F595 and $F604. They must hold
        // the same NEG that the expected functions XOR with, or the two sides compute different
        // things.
        r.poke16(0xB9F59F, NEG);
        r.poke16(0xB9F60B, NEG);
      },
      [](Rig& r) {
        for (const Fraction& fr : kFractions) {
          for (uint16_t v : kValues) {
            SCOPED_TRACE(std::string(fr.name) + " of " + std::to_string(v));
            r.cpu->a = v;
            ASSERT_TRUE(r.call(fr.entry, false));
            uint16_t want = fr.f(v);
            EXPECT_EQ(r.cpu->a, want);
            EXPECT_EQ(r.cpu->z, want == 0) << "Z tells the approach whether to snap";
          }
        }
      });
}

// ---- velocity approach ----

constexpr int RATE_HALF = 3;  // table index this test gives motion_frac_1_2

// All values are 16-bit words, and negative velocities are in two's complement. The routine aims
// at target + drift, so velAfter is the new velocity with the drift already in it.
struct ApproachCase {
  const char* name;
  uint16_t vel, target, drift, velAfter;
};

// The step is half of (target + drift - vel), and a step of 0 writes the goal itself. Without that
// snap a difference of 1 would halve to 0 and never close. For the $8000 case the difference has
// bit 15 set, so it is negated (still $8000), halved to $4000 and subtracted: 0 - $4000 = $C000.
const ApproachCase kApproachCases[] = {
    {"on the target: written with the target", 0x0100, 0x0100, 0x0000, 0x0100},
    {"a difference of 1 rounds to 0 and snaps", 0x0000, 0x0001, 0x0000, 0x0001},
    {"half the difference upward", 0x0000, 0x0100, 0x0000, 0x0080},
    {"the drift is part of the target", 0x0000, 0x0100, 0x0100, 0x0100},
    {"half the difference downward", 0x0100, 0x0000, 0x0000, 0x0080},
    {"a difference of $8000 takes the complement path", 0x0000, 0x8000, 0x0000, 0xC000},
    {"the snap includes the drift", 0x0100, 0x0000, 0x0101, 0x0101},
};

TEST(MotionApproach, VelocityXStepsTowardTargetPlusDrift) {
  for (const ApproachCase& c : kApproachCases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          // Entry 3 of the word table at $F4F0 is at $F4F6. It is pointed at $F5BB, the 1/2
          // routine tested above, so the expected velocities hold just for that rate.
          r.poke16(0xB9F4F0 + 2 * RATE_HALF, 0xF5BB);
          r.poke16(0xB9F4C2, NEG);
          r.poke16(0xB9F4CB, NEG);
        },
        [&](Rig& r) {
          r.setRam16(0x70, REC);
          r.setRam16(REC + 0x2A, c.vel);
          r.setRam16(REC + 0x30, c.target);
          r.setRam16(REC + 0x36, c.drift);
          r.cpu->a = RATE_HALF;
          // A marker that differs from REC, so the check on Y after the call proves that the
          // routine loaded it.
          r.cpu->y = 0x3333;
          // Bank $80 mirrors the first 8 KB of work RAM, so REC names the same bytes there as in
          // bank $7E.
          r.cpu->db = DATA;
          ASSERT_TRUE(r.call(0xB9F4B0, true));
          EXPECT_EQ(r.ram16(REC + 0x2A), c.velAfter);
          EXPECT_EQ(r.cpu->a, c.velAfter);
          EXPECT_EQ(r.cpu->x, REC);
          EXPECT_EQ(r.cpu->y, REC) << "the caller's Y is replaced by current_object_ptr";
        });
  }
}

// ---- patrol turning points ----

struct TurnCase {
  const char* name;
  bool negative;  // direction of the target velocity
  // In position units: with the negative point at $03D0, an offset of -1 places the object at
  // $03CF, just outside.
  int offset;     // position minus the turning point
  // The axes are kept apart because they differ when the position is exactly on the negative
  // point.
  bool turnsX, turnsY;
};

const TurnCase kTurnCases[] = {
    {"negative side, on the point: X turns, Y does not", true, 0, true, false},
    {"negative side, one beyond", true, -1, true, true},
    {"negative side, still inside", true, 1, false, false},
    {"positive side, on the point: no turn", false, 0, false, false},
    {"positive side, one beyond", false, 1, true, true},
};

constexpr uint16_t ANCHOR = 0x0400, POS_EXT = 0x20, NEG_EXT = 0x30, SPEED = 0x0180;

TEST(MotionPatrol, TurningPointsOnBothAxes) {
  for (const TurnCase& c : kTurnCases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          // The extents are packed as bytes, so a word read at +60 would give $3020. The mask
          // $00FF cuts such a word down to a single extent.
          for (uint32_t mask : {0xB9E157u, 0xB9E177u, 0xB9E1ADu, 0xB9E1CFu}) r.poke16(mask, 0x00FF);
          for (uint32_t neg : {0xB9E15Au, 0xB9E169u, 0xB9E1B0u, 0xB9E1C1u}) r.poke16(neg, NEG);
        },
        [&](Rig& r) {
          // The sign of the speed selects the bound: $0400 - $30 = $03D0 when negative, $0400 +
          // $20 = $0420 when positive. Both axes get the same numbers, so any difference in
          // outcome comes from the routines.
          uint16_t point = c.negative ? ANCHOR - NEG_EXT : ANCHOR + POS_EXT;
          uint16_t speed = c.negative ? uint16_t(-SPEED) : SPEED;
          uint16_t pos = uint16_t(point + c.offset);
          // X: extents in +60/+61, speed in +62; Y: extents in +64/+65, speed in +66.
          r.setRam16(REC + 0x5C, ANCHOR);
          r.setRam16(REC + 0x5E, ANCHOR);
          r.setRam8(REC + 0x60, POS_EXT);
          r.setRam8(REC + 0x61, NEG_EXT);
          r.setRam8(REC + 0x64, POS_EXT);
          r.setRam8(REC + 0x65, NEG_EXT);
          r.setRam16(REC + 0x62, speed);
          r.setRam16(REC + 0x66, speed);
          r.setRam16(REC + 0x30, speed);
          r.setRam16(REC + 0x34, speed);
          r.setRam16(REC + 0x12, pos);
          r.setRam16(REC + 0x16, pos);
          r.cpu->y = REC;
          r.cpu->db = DATA;
          ASSERT_TRUE(r.call(0xB9E14E, false));
          // Y is not reloaded between the calls, so this one depends on the X test having kept the
          // record pointer.
          ASSERT_TRUE(r.call(0xB9E1A4, false));
          // A turn negates both the target velocity and the saved speed, $0180 to $FE80 or back,
          // and the two must stay equal.
          uint16_t turned = uint16_t(-speed);
          EXPECT_EQ(r.ram16(REC + 0x30), c.turnsX ? turned : speed);
          EXPECT_EQ(r.ram16(REC + 0x62), c.turnsX ? turned : speed);
          EXPECT_EQ(r.ram16(REC + 0x34), c.turnsY ? turned : speed);
          EXPECT_EQ(r.ram16(REC + 0x66), c.turnsY ? turned : speed);
          EXPECT_EQ(r.cpu->y, REC) << "the turn tests keep Y";
        });
  }
}

// ---- terrain patrol, phase 1 ----

struct PatrolRunCase {
  const char* name;
  // The speed is the saved one at +62 and the target is the velocity at +30. The wall cases start
  // with target 0, which shows that the saved speed picks the side and that its negation is
  // written to both.
  uint16_t contact, speed, target, pos;
  uint16_t anchorAfter, speedAfter, targetAfter;
  uint8_t phaseAfter;
};

// Anchor $0400; extents $20 on the positive and $30 on the negative side; a
// wall is contact bit 0; the negative-side wall anchor may not go below $0420.
const PatrolRunCase kPatrolRunCases[] = {
    {"wall while walking right: its positive bound moves onto the wall", 0x0001, 0x0100, 0x0000, 0x0500, 0x04E0,
     0xFF00, 0xFF00, 1},
    {"wall with the saved speed 0: the not-negative side", 0x0001, 0x0000, 0x0000, 0x0500, 0x04E0, 0x0000, 0x0000,
     1},
    {"wall while walking left: its negative bound moves onto the wall", 0x0001, 0xFF00, 0x0000, 0x0500, 0x0530,
     0x0100, 0x0100, 1},
    {"wall on the left below the anchor floor", 0x0001, 0xFF00, 0x0000, 0x03E0, 0x0420, 0x0100, 0x0100, 1},
    {"negative bound reached exactly: turns", 0x0000, 0xFF00, 0xFF00, 0x03D0, 0x0400, 0x0100, 0x0100, 1},
    {"positive bound reached exactly: no turn", 0x0000, 0x0100, 0x0100, 0x0420, 0x0400, 0x0100, 0x0100, 1},
    {"on the tested surface: phase 2, nothing else", 0x0001, 0x0100, 0x0100, 0x0420, 0x0400, 0x0100, 0x0100, 2},
};

// A wall moves the anchor so that the bound lands on the object: $0500 - $20 = $04E0 going right,
// $0500 + $30 = $0530 going left. From $03E0 the left formula gives $0410, which is raised to the
// floor $0420. The surface case also has the wall bit set, so it proves that the surface test
// comes first.
TEST(MotionTerrainPatrol, BoundsWallsAndSurface) {
  for (const PatrolRunCase& c : kPatrolRunCases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          // The anchor floor $0420 is placed in two operands, which have to be changed together
          // with the expected anchor of the floor case.
          r.poke16({
              {0xB9EC76, 0x00F0}, {0xB9EC79, 0x0050},  // surface: field_1c & $F0 == $50
              {0xB9EC81, 0x0001},                      // wall: contact bit 0
              {0xB9EC8E, 0x00FF}, {0xB9EC91, NEG}, {0xB9ECA0, NEG}, {0xB9ECAE, 0x00FF},
              {0xB9ECC6, 0xFF00}, {0xB9ECCD, 0x0420}, {0xB9ECD2, 0x0420}, {0xB9ECD9, NEG},
              {0xB9ECE0, 0x00FF}, {0xB9ECE3, NEG}, {0xB9ECF2, NEG},
          });
        },
        [&](Rig& r) {
          // The case name is an input here: a name containing "surface" selects $57, where $57 &
          // $F0 = $50 matches, and others get $07, which masks to 0. Renaming a case can change
          // what it tests.
          bool surface = std::string(c.name).find("surface") != std::string::npos;
          r.setRam16(REC + 0x1C, surface ? 0x0057 : 0x0007);
          r.setRam16(REC + 0x28, c.contact);
          r.setRam16(REC + 0x12, c.pos);
          r.setRam16(REC + 0x30, c.target);
          r.setRam16(REC + 0x5B, 0x0001);
          r.setRam8(REC + 0x5D, 0x04);  // anchor $0400 (its low byte is the phase word's high byte)
          r.setRam8(REC + 0x60, 0x20);
          r.setRam8(REC + 0x61, 0x30);
          r.setRam16(REC + 0x62, c.speed);
          r.cpu->y = REC;
          r.cpu->db = DATA;
          ASSERT_TRUE(r.call(0xB9EC72, false));
          EXPECT_EQ(r.ram16(REC + 0x5C), c.anchorAfter);
          EXPECT_EQ(r.ram16(REC + 0x62), c.speedAfter);
          EXPECT_EQ(r.ram16(REC + 0x30), c.targetAfter);
          // Read as a byte because +5C already belongs to the anchor: with anchor $04E0 a word
          // read here would give $E001.
          EXPECT_EQ(r.ram8(REC + 0x5B), c.phaseAfter);
        });
  }
}

// ---- drift limits ----

struct LimitCase {
  const char* name;
  uint16_t v, lower, upper, result;
};

// A limit of 0 means none. The other results follow from limit - v in 16 bits. The lower limit
// applies when bit 15 of the difference is clear: $7000 - $F000 = $8000 keeps v. The upper one
// needs a borrow and bit 15 together: $0300 - $0301 = $FFFF limits, while $F000 - $1000 = $E000
// has no borrow and $1000 - $9001 = $7FFF has no bit 15.
const LimitCase kLimitCases[] = {
    {"no limits", 0x1234, 0x0000, 0x0000, 0x1234},
    {"equal to the lower limit: the limit", 0x0100, 0x0100, 0x0000, 0x0100},
    {"below the lower limit", 0x0080, 0x0100, 0x0000, 0x0100},
    {"above the lower limit", 0x0200, 0x0100, 0x0000, 0x0200},
    {"equal to the upper limit: unchanged", 0x0300, 0x0000, 0x0300, 0x0300},
    {"above the upper limit", 0x0301, 0x0000, 0x0300, 0x0300},
    {"bit 15 decides, not a signed compare", 0xF000, 0x7000, 0x0000, 0xF000},
    {"upper: bit 15 set without a borrow leaves v", 0x1000, 0x0000, 0xF000, 0x1000},
    {"upper: a borrow without bit 15 leaves v", 0x9001, 0x0000, 0x1000, 0x9001},
};

TEST(MotionDrift, LimitVelocity) {
  for (const LimitCase& c : kLimitCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      constexpr uint16_t ROW = 0x1D00;
      // The row's first word is its drift. The velocity is passed in A instead, so this filler
      // must not show up in a result.
      r.setRam16(ROW, 0x5555);
      r.setRam16(ROW + 2, c.lower);
      r.setRam16(ROW + 4, c.upper);
      r.cpu->a = c.v;
      r.cpu->y = ROW;
      // The row is addressed by Y within the data bank, and here it lies in work RAM, bank $7E.
      r.cpu->db = 0x7E;
      ASSERT_TRUE(r.call(0xB9F6C1, false));
      EXPECT_EQ(r.cpu->a, c.result);
      EXPECT_EQ(r.ram16(0x1A), c.v) << "DP $1A holds the velocity given";
    });
  }
}

}  // namespace
}  // namespace motion
