// Behaviours of the bank $B2 object pages: each case runs once in the
// interpreter and once through the page functions, with byte-identical end
// states, and checks the result the behaviour must produce.
#include <gtest/gtest.h>

#include "b2_rig.h"
#include "cpu.h"

namespace b2beh {
namespace {

constexpr uint16_t REC = 0x1000;  // the record the cases work on

void stubs(Rig& r) {
  r.poke8(0xB9A00C, 0x6B);  // script_step_keep_state: RTL
  r.poke8(0xB9A006, 0x6B);  // script_step: RTL
  r.poke8(0xBB8591, 0x6B);  // obj_delete: RTL
}

// Track-mark ageing: the countdown in the high byte is stored in 8-bit mode
// between SEP and REP, a count of 1 is stamped again, a free entry (low byte
// 0) is skipped, and the loop runs down to offset 0.
TEST(B2Behaviours, TrackMarksAgeOverTheModeSwitch) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB2CC0B, 0x0006);  // offset of the last entry
        r.poke16(0xB2CC18, 0x00FF);  // countdown mask
        r.poke16(0xB2CC2E, 0x00FF);  // stamp: entry mask
        r.poke16(0xB2CC32, 0x0001);  // stamp: subtrahend
        r.poke16(0xB2CC37, 0x0400);  // stamp: new countdown
      },
      [](Rig& r) {
        r.setRam16(0xA24E, 0x0301);
        r.setRam16(0xA24C, 0x0500);
        r.setRam16(0xA24A, 0x0101);
        r.setRam16(0xA248, 0x0000);
        ASSERT_TRUE(r.call(0xB2CC0A, false));
        EXPECT_EQ(r.ram16(0xA24E), 0x0201);
        EXPECT_EQ(r.ram16(0xA24C), 0x0500);
        EXPECT_EQ(r.ram16(0xA24A), 0x0400);
        EXPECT_EQ(r.ram16(0xA248), 0x0000);
        EXPECT_FALSE(r.cpu->mf);
      });
}

// The speed step whose direction test fails goes on into the slow-down
// routine (a return by the next routine's RTS): below zero the speed becomes
// 0 and the travel direction takes the heading.
TEST(B2Behaviours, SpeedStepFallsIntoSlowDown) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB2D51F, 0x0100);  // magnitude threshold
        r.poke16(0xB2D527, 0xFFFF);  // negation
        r.poke16(0xB2D4E2, 0x0001);  // direction limit
      },
      [](Rig& r) {
        r.setRam16(REC + 0x60, 0x0040);
        r.setRam16(0x26, 0x0040);
        r.setRam16(REC + 0x62, 0x0003);
        r.setRam16(REC + 0x66, 0x0005);
        r.setRam16(REC + 0x4E, 0x0077);
        r.cpu->x = REC;
        ASSERT_TRUE(r.call(0xB2D4D9, false));
        EXPECT_EQ(r.ram16(REC + 0x62), 0x0000);
        EXPECT_EQ(r.ram16(REC + 0x60), 0x0077);
      });
}

// The magnitude test by bit 15 of the difference: a negative input below the
// threshold is negated, a positive one at or above it gives 0.
TEST(B2Behaviours, MagnitudeUnderLimit) {
  struct Case {
    uint16_t in, out;
  };
  for (Case c : {Case{0xFFF0, 0x0010}, Case{0x0200, 0x0000}, Case{0x0030, 0x0030}}) {
    SCOPED_TRACE(c.in);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB2D51F, 0x0100);
          r.poke16(0xB2D527, 0xFFFF);
        },
        [c](Rig& r) {
          r.cpu->a = c.in;
          ASSERT_TRUE(r.call(0xB2D51D, false));
          EXPECT_EQ(r.cpu->a, c.out);
          EXPECT_EQ(r.cpu->y, c.in);
        });
  }
}

// The entry-region search reads the region table long from bank $B4 and
// returns carry set with the number of the region that holds the position.
TEST(B2Behaviours, EntryRegionFoundInSecondEntry) {
  bothPaths(
      [](Rig& r) {
        r.poke16({
            {0xB2CF61, 0x0000},  // first region
            {0xB2CF72, 0x9000},  // table base
            {0xB2CF7E, 0x0010},  // left
            {0xB2CF87, 0x0020},  // width
            {0xB2CF97, 0x0010},  // top
            {0xB2CFA0, 0x0020},  // height
            {0xB2CFB2, 0x0002},  // region count
            {0xB49002, 0x0050},
            {0xB49004, 0x0000},
            {0xB4900D, 0x0110},
            {0xB4900F, 0x0088},
        });
      },
      [](Rig& r) {
        r.setRam16(REC + 0x12, 0x0105);
        r.setRam16(REC + 0x16, 0x0080);
        r.cpu->y = REC;
        ASSERT_TRUE(r.call(0xB2CF60, false));
        EXPECT_TRUE(r.cpu->c);
        EXPECT_EQ(r.cpu->a, 0x0001);
        EXPECT_EQ(r.ram16(0x05E7), 0x0001);
        EXPECT_EQ(r.ram16(0x05ED), 0x0110);
      });
}

// The signal input state entered as the dispatch does: the pressed button is
// posted, compared with the expected signal, and the outcome bit is posted
// before the object deletes itself.
TEST(B2Behaviours, SignalInputPostsOutcome) {
  struct Case {
    uint8_t expected;
    uint16_t bits, index;
  };
  for (Case c : {Case{0x01, 0x8011, 0xFFFF}, Case{0x02, 0x8021, 0x0000}}) {
    SCOPED_TRACE(c.expected);
    bothPaths(
        [](Rig& r) {
          stubs(r);
          r.poke16(0xB2E042, 0xFFFF);  // pad mask
          r.poke16(0xB2E060, 0x0001);  // X button signal
          r.poke16(0xB2E015, 0xFFFF);  // "no button" value
          r.poke16(0xB2E02E, 0x0010);  // success bit
          r.poke16(0xB2E033, 0x0020);  // failure bit
        },
        [c](Rig& r) {
          r.setRam16(0x1C71, 0x8000);
          r.setRam16(0x04DA, 0x0040);
          r.setRam16(REC + 0x5C, 0x0000);
          r.setRam8(0xA8DE, c.expected);
          r.setRam8(0xA8DF, 0x00);
          r.cpu->y = REC;
          ASSERT_TRUE(r.call(0xB2E00C, true));
          EXPECT_EQ(r.ram16(0x1C71), c.bits);
          EXPECT_EQ(r.ram16(REC + 0x5C), c.index);
        });
  }
}

// The play clock counts in packed decimal between SEP #$28 and REP #$20; a
// digit pair that reaches its compare value wraps and carries into the next.
TEST(B2Behaviours, PlayClockCountsInDecimal) {
  struct Case {
    uint16_t low, newLow, newMid;
  };
  for (Case c : {Case{0x09, 0x10, 0x00}, Case{0x59, 0x00, 0x01}}) {
    SCOPED_TRACE(c.low);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB2E5F4, 0x9999);  // clock limit
          r.poke16(0xB2E5FB, 0x00FF);  // frame mask
          r.poke16(0xB2E604, 0x0010);  // frames per step
          r.poke8(0xB2E60E, 0x01);     // step of the low pair
          r.poke8(0xB2E613, 0x60);     // its compare value
          r.poke8(0xB2E61E, 0x01);
          r.poke8(0xB2E623, 0x60);
        },
        [c](Rig& r) {
          r.setRam8(0x0535, static_cast<uint8_t>(c.low));
          r.setRam16(0x0536, 0x0000);
          r.setRam16(REC + 0x62, 0x0001);
          r.cpu->x = REC;
          ASSERT_TRUE(r.call(0xB2E5F0, false));
          EXPECT_EQ(r.ram8(0x0535), c.newLow);
          EXPECT_EQ(r.ram8(0x0536), c.newMid);
          EXPECT_EQ(r.ram16(REC + 0x62), 0x0010);
          EXPECT_FALSE(r.cpu->d);
          EXPECT_FALSE(r.cpu->mf);
        });
  }
}

// The signal mover's handler dispatches through its state table; the
// countdown state leaves through the shared exit on the next page.
TEST(B2Behaviours, MoverHandlerDispatchesToCountdown) {
  bothPaths(
      [](Rig& r) {
        stubs(r);
        r.poke16(0xB2DC93, 0xDCBD);  // state 1: the countdown
      },
      [](Rig& r) {
        r.setRam16(REC + 0x60, 0x0005);
        r.cpu->y = REC;
        r.cpu->x = 2;
        ASSERT_TRUE(r.call(0xB2DC8E, true));
        EXPECT_EQ(r.ram16(REC + 0x60), 0x0004);
      });
}

}  // namespace
}  // namespace b2beh
