// The group displacement objects and the flag member of the lower bank:
// the platform's push, ceiling, floor and rate paths, the animator's range
// test, the group search that stops the processor, and the flag member's
// countdown, flag count and slow-down. Each case runs in the interpreter and
// through the page functions and must end in the same state.
#include <gtest/gtest.h>

#include <cstdint>

#include "b6_rig.h"
#include "cpu.h"

namespace b6 {
namespace {

constexpr uint16_t kSelf = 0x1000;    // current_object_ptr
constexpr uint16_t kMember = 0x1100;  // the group member the search returns
constexpr uint16_t kDisp = 0x1B6F + 2;  // group 2's displacement word
constexpr uint16_t kSoundLog = 0x0040;  // count word, then the effects queued
constexpr uint16_t kStepCount = 0x0056;  // script_step calls
constexpr uint16_t kChannel = 0x0050;    // last channel request
constexpr uint16_t kDeferred = 0x0052;   // last deferred routine
constexpr uint16_t kDeletedPtr = 0x0054;  // current_object_ptr seen by obj_delete

// snd_queue_effect: appends A to the log at $0042 and counts in $0040.
void soundLogStub(Rig& r) {
  r.pokeBytes(0xB28012, {0xAE, 0x40, 0x00, 0x9D, 0x42, 0x00, 0xE8, 0xE8, 0x8E, 0x40, 0x00, 0x6B});
}

// script_step: counts its calls and returns X = current_object_ptr.
void scriptStepStub(Rig& r) { r.pokeBytes(0xB9A006, {0xA6, 0x70, 0xEE, 0x56, 0x00, 0x6B}); }

// The common exit's despawn check: nothing is removed.
void despawnKeeps(Rig& r) { r.pokeBytes(0xBBAB52, {0x18, 0x6B}); }

// The group search answers with `member` and X = current_object_ptr.
void searchStub(Rig& r, uint16_t member) {
  r.pokeBytes(0xB6F2E8, {0xA0, static_cast<uint8_t>(member), static_cast<uint8_t>(member >> 8), 0xA6, 0x70, 0x60});
}

// Group 2: placement flags $02xx with the group mask $00FF.
void groupTwo(Rig& r) {
  r.setRam16(0x70, kSelf);
  r.setRam16(kSelf + 0x0A, 0x0280);
  r.cpu->db = 0xB6;
}

// The platform's run state over the push and the lowering step: the ceiling
// keeps the push, a step below zero takes the floor and leaves the member
// alone, a frame without an overflow counts on the member.
TEST(B6Group, PlatformPushCeilingFloorAndRate) {
  const struct {
    const char* name;
    uint16_t push, disp, accu, rangeY, stepX;
    uint16_t dispAfter, pushAfter, memberDir, memberCount, accuAfter;
  } cases[] = {
      {"pushed below the ceiling", 0x0010, 0x0020, 0, 0, 0x0004, 0x0030, 0, 0xD111, 0x0007, 0},
      {"pushed to the ceiling: the push stays", 0x0030, 0x0020, 0, 0, 0x0004, 0x0048, 0x0030, 0x0DDD, 0x0007, 0},
      {"overflow, a step that stays at or above 0", 0, 0x0004, 0x00F0, 0x0020, 0x0004, 0x0000, 0, 0xD222, 0x0007,
       0x0110},
      {"overflow, a step below 0: the floor", 0, 0x0003, 0x00F0, 0x0020, 0x0004, 0x0002, 0, 0x0DDD, 0x0007, 0x0110},
      {"no overflow: the member counts the frame", 0, 0x0020, 0x0010, 0x0020, 0x0004, 0x0020, 0, 0xD222, 0x0008,
       0x0030},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6F2E3, 0x00FF);   // group number mask
          r.poke8(0xBEC048, 0x6B);      // obj_solid_register: RTL
          searchStub(r, kMember);
          r.poke16({
              {0xB69396, 0x00FF},  // product mask
              {0xB693B0, 0x0040},  // ceiling
              {0xB693B5, 0x0048},  // the displacement at the ceiling
              {0xB693C2, 0xD111},  // first direction
              {0xB693CD, 0x00FF},  // accumulator mask
              {0xB693D5, 0x0100},  // overflow threshold
              {0xB693E2, 0x0002},  // floor
              {0xB693ED, 0xD222},  // second direction
          });
          despawnKeeps(r);
        },
        [&](Rig& r) {
          r.setContinuation(STUB_STOP);
          groupTwo(r);
          r.setRam16({
              {kDisp, c.disp},
              {kSelf + 0x6A, 0},        // no sound pending
              {kSelf + 0x60, c.push},   // motion_range_x
              {kSelf + 0x62, c.stepX},  // motion_speed_x
              {kSelf + 0x64, c.rangeY},
              {kSelf + 0x66, c.accu},
              {kSelf + 0x5C, 0x0100},   // rest Y
              {kMember + 0x5C, 0x0DDD},
              {kMember + 0x60, 0x0007},
              {kSelf + 0x5E, 0x0203},   // the platform's multiplier: 3
          });
          r.cpu->y = kSelf;
          r.cpu->x = 2;
          ASSERT_TRUE(r.call(0xB69350, true));
          EXPECT_EQ(r.cpu->pc, (STUB_STOP & 0xFFFF) + 1);
          EXPECT_EQ(r.ram16(kDisp), c.dispAfter);
          EXPECT_EQ(r.ram16(kSelf + 0x60), c.pushAfter);
          EXPECT_EQ(r.ram16(kMember + 0x5C), c.memberDir);
          EXPECT_EQ(r.ram16(kMember + 0x60), c.memberCount);
          EXPECT_EQ(r.ram16(kSelf + 0x66), c.accuAfter);
          // The member takes the push, or the lowering step when not pushed.
          EXPECT_EQ(r.ram16(kMember + 0x5E), c.push ? c.push : c.stepX);
          // pos_y follows the displacement as it stood: rest Y - high byte
          // of (multiplier x displacement), swapped and masked.
          uint16_t product = static_cast<uint16_t>(3 * (c.disp & 0xFF));
          EXPECT_EQ(r.ram16(kSelf + 0x16), static_cast<uint16_t>(0x0100 - (product >> 8)));
        });
  }
}

// The animator steps its script only while the displacement lies strictly
// inside its range and nothing held it this frame; the hold is cleared.
TEST(B6Group, AnimatorStepsOnlyInsideTheRange) {
  const struct {
    const char* name;
    uint16_t hold, disp;
    bool steps;
  } cases[] = {
      {"inside the range", 0, 0x0010, true},
      {"displacement 0", 0, 0x0000, false},
      {"displacement at the far end", 0, 0x0040, false},
      {"held by the platform", 1, 0x0010, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6F2E3, 0x00FF);
          r.poke16(0xB6941C, 0x0040);  // the far end
          r.poke8(0xB69423, 0x05);     // rate multiplier (8-bit)
          scriptStepStub(r);
          despawnKeeps(r);
        },
        [&](Rig& r) {
          r.setContinuation(STUB_STOP);
          groupTwo(r);
          r.setRam16(kDisp, c.disp);
          r.setRam16(kSelf + 0x60, c.hold);
          r.setRam16(kSelf + 0x5E, 0x0107);  // factor 7 in the low byte
          r.setRam16(kSelf + 0x44, 0xAAAA);
          r.cpu->y = kSelf;
          ASSERT_TRUE(r.call(0xB6940D, true));
          EXPECT_EQ(r.ram16(kSelf + 0x44), c.steps ? 35 : 0);
          EXPECT_EQ(r.ram16(kStepCount), c.steps ? 1 : 0);
          EXPECT_EQ(r.ram16(kSelf + 0x60), 0);
        });
  }
}

// The driver's member search accepts no absent member: Y = 0 stops the
// processor at the STP instead of returning.
TEST(B6Group, RequireGroupObjectStopsWithoutAMember) {
  for (uint16_t member : {kMember, uint16_t(0)}) {
    SCOPED_TRACE(testing::Message() << "member " << member);
    bothPaths([&](Rig& r) { searchStub(r, member); },
              [&](Rig& r) {
                r.setRam16(0x70, kSelf);
                r.cpu->a = 0x0042;
                ASSERT_TRUE(r.call(0xB692F9, false));
                EXPECT_EQ(r.cpu->y, member);
                EXPECT_EQ(r.cpu->pc, member ? (STUB_STOP & 0xFFFF) + 1 : 0x9300);
              });
  }
}

// The driver's target: field_32 := rest Y + the product's high byte, with
// the multiplier taken from the record in X and the displacement's low byte.
TEST(B6Group, TargetYFromTheMultiplier) {
  const struct {
    uint16_t mult, disp, rest;
  } cases[] = {{0x0080, 0x0002, 0x0100}, {0x00FF, 0x00FF, 0xFFF0}, {0x1203, 0x0540, 0x0010}, {0, 0x00FF, 0x0050}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mult " << c.mult << " disp " << c.disp);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6F2E3, 0x00FF);
          r.poke16(0xB6945D, 0x00FF);  // mask of the product's high byte
        },
        [&](Rig& r) {
          groupTwo(r);
          r.setRam16(kDisp, c.disp);
          r.setRam16(kSelf + 0x66, c.mult);
          r.setRam16(kSelf + 0x64, c.rest);
          r.cpu->x = kSelf;
          ASSERT_TRUE(r.call(0xB69441, false));
          uint16_t high = static_cast<uint16_t>(((c.mult & 0xFF) * (c.disp & 0xFF)) >> 8);
          EXPECT_EQ(r.ram16(kSelf + 0x32), static_cast<uint16_t>(c.rest + high));
          EXPECT_EQ(r.cpu->x, kSelf);
        });
  }
}

// The driver's hold state: while hit the member takes the push and the
// camera cells are pointed only when work_68 holds a position; on release
// the cells are cleared (even if never set), the countdown starts and the
// member's push is cleared, with a sound only when the member is in view.
TEST(B6Group, DriverHoldPointsTheCameraAndReleases) {
  const struct {
    const char* name;
    uint16_t hits, cam;
    bool outside;
  } cases[] = {
      {"hit, no camera position", 0x0001, 0x0000, false},
      {"hit, camera position", 0x0001, 0x1234, false},
      {"released in view", 0x0000, 0x1234, false},
      {"released out of view", 0x0000, 0x0000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.poke16({
              {0xB6F2E3, 0x00FF},
              {0xB6945D, 0x00FF},
              {0xB69306, 0x000F},  // hit mask
              {0xB692A7, 0x0100},  // camera flag
              {0xB69316, 0x00FF},  // cell masks and bases
              {0xB6931A, 0x0010},
              {0xB6932B, 0x00FF},
              {0xB6932F, 0x0020},
              {0xB692C9, 0x0030},  // countdown
              {0xB692DF, 0x0077},  // the release sound
          });
          r.pokeBytes(0xB6F186, {uint8_t(c.outside ? 0x38 : 0x18), 0x6B});  // obj_test_outside_view
          searchStub(r, kMember);
          soundLogStub(r);
          despawnKeeps(r);
        },
        [&](Rig& r) {
          r.setContinuation(STUB_STOP);
          groupTwo(r);
          r.setRam16({
              {kDisp, 0x0010},
              {kSelf + 0x32, 0x0123},  // last frame's target
              {kSelf + 0x3C, c.hits},
              {kSelf + 0x68, c.cam},
              {kSelf + 0x60, 0x0005},  // the push
              {kSelf + 0x66, 0x0080},  // multiplier
              {kSelf + 0x64, 0x0100},  // rest Y
              {kSelf + 0x38, 0x0002},
              {kMember + 0x60, 0x0009},
              {0x0474, 0x0001},
              {0x04AC, 0x0051},
              {0x04A6, 0x0301},
              {0x04AA, 0xAAAA},
              {0x04AE, 0xEEEE},
          });
          r.cpu->y = kSelf;
          r.cpu->x = 4;
          ASSERT_TRUE(r.call(0xB69295, true));
          EXPECT_EQ(r.ram16(kSelf + 0x16), 0x0123);
          EXPECT_EQ(r.ram16(kSelf + 0x3C), 0);
          if (c.hits) {
            EXPECT_EQ(r.ram16(kMember + 0x60), 0x0005);
            EXPECT_EQ(r.ram16(kSelf + 0x32), 0x0100 + 0x08);  // 0x80 x 0x10 = $0800
            EXPECT_EQ(r.ram16(kSelf + 0x38), 0x0002);
            EXPECT_EQ(r.ram16(0x0474), c.cam ? 0x0101 : 0x0001);
            if (c.cam) {
              EXPECT_EQ(r.ram16(0x04AE), 0x34 + 0x10 - 0x28);  // (Y & mask) + base - ($04AC >> 1)
              // The word at $1B: the high byte of $04A6 >> 1 ($0180), then Y's low byte.
              EXPECT_EQ(r.ram16(0x04AA), static_cast<uint16_t>((0x3401 & 0x00FF) + 0x20 - 0x0180));
            } else {
              EXPECT_EQ(r.ram16(0x04AA), 0xAAAA);
              EXPECT_EQ(r.ram16(0x04AE), 0xEEEE);
            }
          } else {
            pagerig::expectRam16(r, {
                {kMember + 0x60, 0},
                {0x04AA, 0},
                {0x04AE, 0},
                {kSelf + 0x5C, 0x0030},
                {kSelf + 0x38, 0x0003},
                {kSelf + 0x32, 0x0123},  // not recomputed
                {kSoundLog, c.outside ? 0 : 2},
            });
          }
        });
  }
}

// Flag set 1 at $0300: the member's own byte is at +(motion_anchor_x & 7).
void flagSetImage(Rig& r, uint8_t length) {
  r.poke16(0xB696F8, 0x0007);   // set index mask (count)
  r.poke8(0xB69709, length);    // set length, 0 = 256
  r.poke16(0xB69720, 0x0007);   // set index mask (address)
  r.poke16(0xB6972D, 0x0007);   // byte offset mask
  r.poke16(0xB6947C + 2, 0x0300);
}

// The count is 8 bits wide: 256 set bytes read as 0.
TEST(B6Flag, CountIsEightBitsWide) {
  const struct {
    const char* name;
    uint8_t length;
    int set;
    uint16_t count;
  } cases[] = {
      {"three of five", 5, 3, 3},
      {"none of five", 5, 0, 0},
      {"length 0 is 256, all set", 0, 256, 0},
      {"length 0, 255 set", 0, 255, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) { flagSetImage(r, c.length); },
              [&](Rig& r) {
                r.cpu->db = 0xB6;
                r.setRam16(kSelf + 0x5C, 0x0100);  // set 1 in the high byte
                r.setRam16(kSelf + 0x5E, 0xFF00);
                for (int i = 0; i < 256; i++) r.setRam8(0x0300 + i, i < c.set ? uint8_t(i * 2 + 1) : 0);
                r.setRam8(0x0300 + 256, 0x55);  // past the set: not counted
                r.cpu->x = kSelf;
                ASSERT_TRUE(r.call(0xB696F5, false));
                EXPECT_EQ(r.cpu->a, c.count);
                EXPECT_EQ(r.cpu->z, c.count == 0);
                EXPECT_FALSE(r.cpu->mf);
              });
  }
}

// The handler entry: frame_tick cleared, no countdown in state index 0, the
// flag byte cleared when the countdown ends, two effects for the last flag
// of the set and one otherwise, then the state table.
TEST(B6Flag, HandlerCountdownClearsTheFlagAndQueuesEffects) {
  const struct {
    const char* name;
    uint16_t index, countdown, countdownAfter;
    bool othersSet, cleared;
    uint16_t effects;
  } cases[] = {
      {"state index 0: no countdown", 0, 1, 1, false, false, 0},
      {"counting", 2, 5, 4, false, false, 0},
      {"ends, flags left: one effect", 2, 1, 0, true, true, 1},
      {"ends, the last flag: two effects", 4, 1, 0, false, true, 2},
      {"countdown 0 wraps", 2, 0, 0xFFFF, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          flagSetImage(r, 4);
          soundLogStub(r);
          r.poke16(0xB6951E, 0x0020);  // effect countdown
          r.poke16(0xB69531, 0x0011);  // the last flag's effects
          r.poke16(0xB69538, 0x0012);
          r.poke16(0xB6953D, 0x0013);  // one of several
          for (int i = 0; i < 5; i++) r.poke16(0xB69548 + 2 * i, static_cast<uint16_t>(STUB_STOP));
        },
        [&](Rig& r) {
          r.cpu->db = 0xB6;
          r.setRam16(0x70, kSelf);
          r.setRam16(0x00, 0x1234);
          r.setRam16(kSelf + 0x5C, 0x0102);  // set 1, byte 2
          r.setRam16(kSelf + 0x64, c.countdown);
          r.setRam16(0x1C15, 0);
          r.setRam8(0x0302, 0x01);
          r.setRam8(0x0300, c.othersSet ? 0x80 : 0);
          r.cpu->x = c.index;
          r.cpu->y = kSelf;
          r.cpu->z = c.index == 0;
          ASSERT_TRUE(r.call(0xB6950E, true));
          EXPECT_EQ(r.cpu->pc, (STUB_STOP & 0xFFFF) + 1);
          EXPECT_EQ(r.ram16(0x00), 0);
          EXPECT_EQ(r.ram16(kSelf + 0x64), c.countdownAfter);
          EXPECT_EQ(r.ram8(0x0302), c.cleared ? 0 : 1);
          EXPECT_EQ(r.ram8(0x0303), 0);  // only the byte is written
          EXPECT_EQ(r.ram16(0x15EA), c.cleared ? 0x0020 : 0);
          EXPECT_EQ(r.ram16(kSoundLog) / 2, c.effects);
          if (c.effects == 2) {
            EXPECT_EQ(r.ram16(0x42), 0x0011);
            EXPECT_EQ(r.ram16(0x44), 0x0012);
          } else if (c.effects == 1) {
            EXPECT_EQ(r.ram16(0x42), 0x0013);
          }
          EXPECT_EQ(r.cpu->x, c.index);
          EXPECT_EQ(r.cpu->y, kSelf);
          EXPECT_EQ(r.ram16(0x1C15), c.cleared ? 0x0300 : 0);  // obj_query_word: the set's base
        });
  }
}

// The slow-down state lowers the script rate until the next value would fall
// below the floor; the finish tail then deletes the child of a member that
// is gone, or queues the deferred call for one that stays.
TEST(B6Flag, SlowDownToTheFloorAndTheFinishTail) {
  const struct {
    const char* name;
    uint16_t rate;
    bool gone;
    uint16_t child;
    uint16_t rateAfter, state, steps;
  } cases[] = {
      {"above the floor", 0x0100, false, 0, 0x00F0, 0x0003, 1},
      {"exactly onto the floor", 0x0090, false, 0, 0x0080, 0x0003, 1},
      {"below the floor: stops", 0x008F, false, 0, 0x008F, 0x0005, 0},
      {"gone with a child", 0x0100, true, 0x1200, 0x00F0, 0x0003, 1},
      {"gone without a child", 0x0100, true, 0, 0x00F0, 0x0003, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.poke16({
              {0xB6963B, 0x0003},  // state
              {0xB69641, 0x0009},  // countdown reload
              {0xB6964B, 0x0010},  // rate step
              {0xB6964E, 0x0080},  // floor
              {0xB69653, 0x0005},  // the state after the floor
              {0xB69660, 0x0A01},  // channel and state
              {0xB69621, 0x9999},  // deferred routine
          });
          scriptStepStub(r);
          r.pokeBytes(0xB28024, {0x8D, 0x50, 0x00, 0x6B});  // snd_request_channel_state
          r.pokeBytes(0xBBAB52, {uint8_t(c.gone ? 0x38 : 0x18), 0x6B});
          r.pokeBytes(0xBB85D6, {0x8D, 0x52, 0x00, 0x6B});  // obj_defer_call
          r.pokeBytes(0xBB8591, {0xA5, 0x70, 0x8D, 0x54, 0x00, 0x6B});  // obj_delete
        },
        [&](Rig& r) {
          r.setContinuation(STUB_STOP);
          r.cpu->db = 0xB6;
          r.setRam16(0x70, kSelf);
          r.setRam16(kSelf + 0x44, c.rate);
          r.setRam16(kSelf + 0x5E, c.child);
          r.cpu->y = kSelf;
          r.cpu->x = 6;
          ASSERT_TRUE(r.call(0xB6963A, true));
          pagerig::expectRam16(r, {
              {kSelf + 0x44, c.rateAfter},
              {kSelf + 0x38, c.state},
              {kSelf + 0x64, 0x0009},
              {kStepCount, c.steps},
              {kChannel, c.steps ? 0x0A01 : 0},
              {kDeferred, c.gone ? 0 : 0x9999},
              {kDeletedPtr, c.gone ? c.child : 0},
              {0x70, kSelf},
          });
        });
  }
}

}  // namespace
}  // namespace b6
