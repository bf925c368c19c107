// Object routines of bank $B6 with their immediates, tables and service stubs
// written into the image: each case runs in the interpreter and through the
// page functions and must end in the same state.
#include <gtest/gtest.h>

#include <cstdint>

#include "b6_rig.h"
#include "cpu.h"

namespace b6 {
namespace {

constexpr uint16_t kSelf = 0x1000;   // current_object_ptr
constexpr uint16_t kOther = 0x1100;  // other_object_ptr

TEST(B6Objects, DefeatLaunchSpeedFollowsTheOtherFacing) {
  const struct {
    bool facing;
    uint16_t count, vel, countAfter;
  } cases[] = {{false, 5, 0x0180, 4}, {true, 5, 0xFE80, 4}, {false, 0, 0x0180, 0xFFFF}, {true, 0, 0xFE80, 0xFFFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "facing " << c.facing << " count " << c.count);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB680AD, 0x0180);  // speed
          r.poke16(0xB680B6, 0xFE80);  // speed for the other facing
          r.poke16(0xB680BF, 0xFC00);  // vel_y
          r.poke16(0xB680C4, 0x0203);  // motion type and phase
        },
        [&](Rig& r) {
          r.setRam16(0x70, kSelf);
          r.setRam16(0x78, kOther);
          r.setRam16(kOther + 0x1E, c.facing ? 0x4000 : 0xBFFF);
          r.setRam16(0x051D, c.count);
          ASSERT_TRUE(r.call(0xB680A5, true));
          EXPECT_EQ(r.ram16(kSelf + 0x2A), c.vel);
          EXPECT_EQ(r.ram16(kSelf + 0x30), c.vel);
          EXPECT_EQ(r.ram16(kSelf + 0x2E), 0xFC00);
          EXPECT_EQ(r.ram16(kSelf + 0x5A), 0x0203);
          EXPECT_EQ(r.ram16(0x051D), c.countAfter);
          EXPECT_EQ(r.cpu->x, kSelf);
        });
  }
}

// The phase machine: a JSR (abs,X) through the phase table and a return by
// RTS from the phase routine; A, X and Y come back as they were passed.
TEST(B6Objects, AnchorPhaseDispatchThroughTheTable) {
  const struct {
    const char* name;
    uint16_t phaseWord, after;
  } cases[] = {
      {"phase 2: three sounds, the bytes exchanged", 0x0302, 0x0203},
      {"phase 1: only the touch test", 0x0501, 0x0501},
      {"phase bits masked: $0305 is phase 5 -> phase 2 routine", 0x0305, 0x0503},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6C711, 0x0007);  // phase mask
          r.poke16(0xB6C71C + 2 * 1, 0xC78C);  // obj_phase_touch_only
          r.poke16(0xB6C71C + 2 * 2, 0xC72A);  // obj_phase_sounds_swap
          r.poke16(0xB6C71C + 2 * 5, 0xC72A);
          r.poke8(0xB28018, 0x6B);  // snd_send_effect: RTL
          r.poke8(0xBCE425, 0x6B);  // obj_box_build: RTL
          r.pokeBytes(0xBEC012, {0x18, 0x6B});  // obj_contact_check: no contact
        },
        [&](Rig& r) {
          r.setRam16(kSelf + 0x5E, c.phaseWord);
          r.cpu->a = 0xA1A1;
          r.cpu->x = 0xB2B2;
          r.cpu->y = kSelf;
          ASSERT_TRUE(r.call(0xB6C70A, false));
          EXPECT_EQ(r.ram16(kSelf + 0x5E), c.after);
          EXPECT_EQ(r.cpu->a, 0xA1A1);
          EXPECT_EQ(r.cpu->x, 0xB2B2);
          EXPECT_EQ(r.cpu->y, kSelf);
        });
  }
}

TEST(B6Objects, UpwardLaunchIsSpeedPlusAQuarterNegated) {
  const struct {
    uint16_t s, vel;
  } cases[] = {{4, uint16_t(-5)}, {3, uint16_t(-3)}, {0x0100, uint16_t(-0x0140)}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "s = " << c.s);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6AC0C, 0xFFFF);
          r.poke8(0xB6F231, 0xDB);  // the exit it jumps to: stop there
        },
        [&](Rig& r) {
          r.cpu->a = c.s;
          r.cpu->x = kSelf;
          r.cpu->c = true;  // a carry the caller left set must not enter the sum
          ASSERT_TRUE(r.call(0xB6AC04, true));
          EXPECT_EQ(r.cpu->pc, 0xF232);
          EXPECT_EQ(r.ram16(kSelf + 0x2E), c.vel);
          EXPECT_EQ(r.ram16(0x1A), c.s);
        });
  }
}

TEST(B6Objects, ComparePositionGivesTheFlagsOfTheCompare) {
  const struct {
    uint16_t a, pos;
    bool c, z;
  } cases[] = {{0x0100, 0x0100, true, true}, {0x00FF, 0x0100, false, false}, {0x0101, 0x0100, true, false}, {0x8000, 0x0001, true, false}};
  for (const auto& c : cases) {
    bothPaths([&](Rig& r) {
      r.setRam16(kOther + 0x12, c.pos);
      r.cpu->a = c.a;
      r.cpu->y = kOther;
      ASSERT_TRUE(r.call(0xB6D0A0, false));
      EXPECT_EQ(r.cpu->c, c.c);
      EXPECT_EQ(r.cpu->z, c.z);
      EXPECT_EQ(r.cpu->a, c.a);
    });
  }
}

// The frame stepper's step entry: an 8-bit copy between SEP and REP when the
// frame has reached its target, else the delay count and the frame step in
// the direction the kept compare flags give. It ends through the
// continuation vector, here pointed at the stop.
TEST(B6Objects, FrameStepperStepsTowardsTheTarget) {
  const struct {
    const char* name;
    uint16_t frame, target, delay;
    uint16_t frameAfter, delayAfter;
  } cases[] = {
      {"at the target: the delay reloaded from its high byte", 7, 7, 0x0502, 7, 0x0505},
      {"delay still running", 3, 9, 0x0305, 3, 0x0304},
      {"delay runs out, below the target: one step up", 3, 9, 0x0301, 5, 0x0303},
      {"delay runs out, above the target: one step down", 9, 3, 0x0301, 7, 0x0303},
      {"the step overshoots the target", 8, 9, 0x0201, 10, 0x0202},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6DD41, 0x00FF);  // delay mask
          r.poke16(0xB6DD52, 0x0002);  // step down
          r.poke16(0xB6DD57, 0x0002);  // step up
        },
        [&](Rig& r) {
          r.setRam16(kSelf + 0x24, c.frame);
          r.setRam16(kSelf + 0x60, c.target);
          r.setRam16(kSelf + 0x5E, c.delay);
          r.setContinuation(STUB_STOP);
          r.cpu->x = kSelf;
          ASSERT_TRUE(r.call(0xB6DD35, true));
          EXPECT_EQ(r.ram16(kSelf + 0x24), c.frameAfter);
          EXPECT_EQ(r.ram16(kSelf + 0x5E), c.delayAfter);
          EXPECT_FALSE(r.cpu->mf) << "the accumulator is back to 16 bits";
        });
  }
}

}  // namespace
}  // namespace b6
