// Scene routines of bank $B3 run once in the interpreter and once through the
// page functions on the same image: byte-identical machine states, and the
// results the routines are meant to leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "scene_rig.h"

namespace scene_frames {
namespace {

constexpr uint32_t kLevelTiles = 0xB3B6D6;
constexpr uint32_t kMapCellStep = 0xB3B58A;
constexpr uint32_t kRippleTables = 0xB3B971;
constexpr uint32_t kQueueVramDma = 0xB78012;

// The level moves toward four times the target: the first call steps until the
// distance is below the window (here 4), later calls one step each; a target
// below the level steps down first and writes the lower level's words.
struct LevelCase {
  uint16_t target, level;
  int calls;
  uint16_t expectLevel;
};

class LevelTiles : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelTiles, StepsTowardFourTimesTheTarget) {
  const LevelCase c = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke8(kQueueVramDma, 0x6B);  // RTL: the queue service
        r.poke16(0xB3B792, 4);         // the step window
        r.poke16(0xB3B78E, 0xFFFF);    // the negation of a negative distance
      },
      [&](Rig& r) {
        r.setRam16(0x15E6, c.target);
        r.setRam16(0x15E4, c.level);
        for (int i = 0; i < c.calls; i++) {
          r.setRam16(0x15EA, 0);  // no upload pending
          r.cpu->sp = 0x1FF0;
          ASSERT_TRUE(r.call(kLevelTiles, false)) << "call " << i << " did not return";
        }
        EXPECT_EQ(r.ram16(0x15E4), c.expectLevel);
        // A call that steps has set the data bank to $B3; one at the target leaves it.
        EXPECT_EQ(r.cpu->db, c.expectLevel != c.level ? 0xB3 : 0x80);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelTiles,
                         ::testing::Values(LevelCase{2, 0, 1, 5},   // eight below: five steps at once
                                           LevelCase{2, 0, 2, 6},   // then one per call
                                           LevelCase{2, 0, 4, 8},   // and it stops at the target
                                           LevelCase{1, 10, 1, 7},  // down: from six above to below the window
                                           LevelCase{3, 12, 1, 12}  // at the target: nothing moves
                                           ),
                         [](const auto& i) {
                           return pagerig::valuesName({{"target", i.param.target}, {"level", i.param.level},
                                                       {"calls", i.param.calls}});
                         });

// The map cell animation counts $15E2 down; a count that reaches a multiple of
// 4 queues two transfers (a stub here) and writes two map words.
struct CellCase {
  uint16_t count, expectCount;
  bool writes;
};

class MapCellStep : public ::testing::TestWithParam<CellCase> {};

TEST_P(MapCellStep, CountsDownAndStepsOnMultiplesOfFour) {
  const CellCase c = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke8(kQueueVramDma, 0x6B);  // RTL: the queue service takes everything
        r.poke16(0xB3B61E, 0x0040);    // record 0: map offset
      },
      [&](Rig& r) {
        r.setRam16(0x15E2, c.count);
        r.setRam16(0x15E8, 0);
        r.setRam16(0x008C, 0x8000);  // bg_map_ptr = $7F:8000
        r.setRam8(0x008E, 0x7F);
        r.setRam16(0x1F8040, 0x1234);
        r.cpu->sp = 0x1FF0;
        ASSERT_TRUE(r.call(kMapCellStep, false));
        EXPECT_EQ(r.ram16(0x15E2), c.expectCount);
        EXPECT_EQ(r.ram16(0x1F8040) != 0x1234, c.writes);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, MapCellStep,
                         ::testing::Values(CellCase{0, 0, false}, CellCase{1, 0, true}, CellCase{3, 2, false},
                                           CellCase{5, 4, true}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"count", i.param.count}});
                         });

// The ripple tables follow the camera with small per-line offsets; the +1 and
// +2 values wrap at 16 bits. The routine runs across two pages and leaves the
// data bank at $B3 whatever it was.
struct RippleCase {
  uint16_t cameraX, cameraY, tick, enable;
};

class RippleTables : public ::testing::TestWithParam<RippleCase> {};

TEST_P(RippleTables, LineRecordsFollowTheCamera) {
  const RippleCase c = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB3B9E5, 0x0000);  // the entry loop: from 0
        r.poke16(0xB3B9EE, 0x0060);  // to 32 entries
      },
      [&](Rig& r) {
        r.setRam16(0x196D, c.cameraX);
        r.setRam16(0x1973, c.cameraY);
        r.setRam16(0x0000, c.tick);
        r.setRam16(0x15EC, c.enable);
        r.cpu->db = 0x80;
        r.cpu->sp = 0x1FF0;
        ASSERT_TRUE(r.call(kRippleTables, false));
        EXPECT_EQ(r.cpu->db, 0xB3);
        const uint16_t x = c.cameraX, y = c.cameraY;
        pagerig::expectRam16(r, {
            {0xA3DA, x},                            // block C, record 0
            {0xA3DA + 16, uint16_t(x + 1)},         // block C, record 4
            {0xA1DA + 12, uint16_t(x + 1)},         // block A, record 3
            {0xA1DA + 16, uint16_t(x + 2)},         // block A, record 4
            {0xA2DA, uint16_t(x + (c.tick >> 2))},  // block B, record 0
            {0xA1DC, uint16_t(y - 2)},              // block A, record 0
            {0xA1DC + 4 * 31, uint16_t(y - 1)},     // block A, record 31 (next page)
            {0xA3DC + 4 * 2, uint16_t(y - 1)},      // block C, record 2
        });
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, RippleTables,
                         ::testing::Values(RippleCase{0x0120, 0x0040, 0x0007, 0}, RippleCase{0xFFFF, 0x0001, 0xFFFF, 1},
                                           RippleCase{0xFFFE, 0x0000, 0x0100, 1}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"cameraX", i.param.cameraX}, {"cameraY", i.param.cameraY},
                                                       {"tick", i.param.tick}, {"enable", i.param.enable}});
                         });

}  // namespace
}  // namespace scene_frames
