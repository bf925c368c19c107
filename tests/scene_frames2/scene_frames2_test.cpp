// Scene routines of bank $B3 from $C000 on, run once in the interpreter and
// once through the page functions on the same image: byte-identical machine
// states, and the results the routines are meant to leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "scene_rig.h"

namespace scene_frames2 {
namespace {

constexpr uint32_t kWindowEdges = 0xB3C0F4;
constexpr uint32_t kWaveStep = 0xB3C1F4;
constexpr uint32_t kTilesStep = 0xB3CB76;
constexpr uint32_t kLevelCrossing = 0xB3CADC;
constexpr uint32_t kLoadAreaGrid = 0xB3D9A9;
constexpr uint32_t kFindSegment = 0xB3DE89;
constexpr uint32_t kLayerShear = 0xB3C4E0;
constexpr uint32_t kSineTable = 0xB9F278;
constexpr uint32_t kQueueVramDma = 0xB78012;
constexpr uint32_t kObjSpawn = 0xBB8585;
constexpr uint32_t kSndSendEffect = 0xB28018;

// The last byte written to a register (bank bits ignored), or -1.
int lastWrite(const Rig& r, uint16_t reg) {
  int v = -1;
  for (const Access& a : r.log)
    if (a.kind == 'w' && (a.adr & 0xFFFF) == reg) v = a.val;
  return v;
}

int callsTo(const Rig& r, uint32_t adr) {
  int n = 0;
  for (const Access& a : r.log)
    if (a.kind == 'r' && a.adr == adr) n++;
  return n;
}

// The four window edges against the camera: WH0 has no upper limit, WH1 and
// WH2 are held to 0..$FF, WH3 has no lower limit; $98 has its own set before
// the $96-$98 range.
struct EdgeCase {
  uint16_t area, cameraX;
  uint8_t wh0, wh1, wh2, wh3;
};

class WindowEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(WindowEdges, ClampsEachEdgeItsOwnWay) {
  const EdgeCase c = GetParam();
  bothPaths([&](Rig& r) {
    r.setRam16(0x00C0, c.area);
    r.setRam16(0x196D, c.cameraX);
    r.setRam16(0x0760, 6);  // no wave step
    ASSERT_TRUE(r.call(kWindowEdges, false));
    EXPECT_EQ(lastWrite(r, 0x2126), c.wh0);
    EXPECT_EQ(lastWrite(r, 0x2127), c.wh1);
    EXPECT_EQ(lastWrite(r, 0x2128), c.wh2);
    EXPECT_EQ(lastWrite(r, 0x2129), c.wh3);
    EXPECT_FALSE(r.cpu->mf) << "returns with a 16-bit accumulator";
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowEdges,
                         ::testing::Values(EdgeCase{0x10, 0x0100, 0x58, 0xFF, 0xFF, 0xFF},
                                           EdgeCase{0x10, 0x0010, 0x48, 0xFF, 0xFF, 0xFF},  // WH0: low byte of $0148
                                           EdgeCase{0x10, 0x0200, 0x00, 0x27, 0xD8, 0xFF},
                                           EdgeCase{0x10, 0x03B0, 0x00, 0x00, 0x00, 0xF7},  // WH3: low byte of -9
                                           EdgeCase{0x98, 0x0000, 0x58, 0xFF, 0xFF, 0xFF},  // $98: $0058 ...
                                           EdgeCase{0x97, 0x0100, 0x00, 0x47, 0xF8, 0xFF},  // $96-$98: $0078 ...
                                           EdgeCase{0x31, 0x0300, 0x00, 0x00, 0x18, 0xE7}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"area", i.param.area}, {"cameraX", i.param.cameraX}});
                         });

// The wave step: the offset is the sine / 8 with the sign kept (towards minus
// infinity), the level the sine / 64 rounded by the last bit shifted out, + $1B.
struct WaveCase {
  uint16_t tick, sine1, sine2;
  uint16_t offset, level;
};

class WaveStep : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveStep, ShiftsWithSignAndRounds) {
  const WaveCase c = GetParam();
  const uint16_t i1 = static_cast<uint16_t>((c.tick * 8) & 0x1FE);
  const uint16_t i2 = static_cast<uint16_t>((c.tick * 0x10 + 0x1A0) & 0x1FE);
  bothPaths(
      [&](Rig& r) {
        r.poke16(kSineTable + i1, c.sine1);
        r.poke16(kSineTable + i2, c.sine2);
      },
      [&](Rig& r) {
        r.setRam16(0x0000, c.tick);
        r.setRam16(0x18A5, 0x1234);
        r.setRam16(0x18A7, 0x0056);
        ASSERT_TRUE(r.call(kWaveStep, false));
        EXPECT_EQ(r.ram16(0x18A1), 0x1234);
        EXPECT_EQ(r.ram16(0x18A3), 0x0056);
        EXPECT_EQ(r.ram16(0x18A5), c.offset);
        EXPECT_EQ(r.ram16(0x18A7), c.level);
        EXPECT_EQ(r.cpu->x, i2);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveStep,
                         ::testing::Values(WaveCase{0x0001, 0xFFF7, 0x0060, 0xFFFE, 0x001D},  // -9 / 8 -> -2; $60: 1 + 1 + $1B
                                           WaveCase{0x0002, 0x0047, 0x005F, 0x0008, 0x001C},  // bit 5 of $5F clear
                                           WaveCase{0x0013, 0x8000, 0x3FC0, 0xF000, 0x001A},  // $FF + $1B wraps to $1A
                                           WaveCase{0x0000, 0x0007, 0x001F, 0x0000, 0x001B}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"tick", i.param.tick}, {"sine1", i.param.sine1},
                                                       {"sine2", i.param.sine2}});
                         });

// The tile animation: the 8-bit accumulator's carry steps the phase (six, then
// back to 0) and queues the phase's block; a refused block stays pending and
// steps the phase again on the next call.
struct TilesCase {
  uint8_t accum, phase;
  uint16_t speed, target, pending;
  bool accepts;
  uint8_t expectAccum, expectPhase;
  uint16_t expectSpeed, expectPending;
};

class TilesStep : public ::testing::TestWithParam<TilesCase> {};

TEST_P(TilesStep, StepsOnTheCarryAndKeepsARefusedBlock) {
  const TilesCase c = GetParam();
  bothPaths(
      [&](Rig& r) {
        // The queue service: CLC or SEC, then RTL.
        r.poke8(kQueueVramDma, c.accepts ? 0x18 : 0x38);
        r.poke8(kQueueVramDma + 1, 0x6B);
      },
      [&](Rig& r) {
        r.setRam8(0x7EA160, c.accum);
        r.setRam8(0x7EA161, c.phase);
        r.setRam16(0x7EA162, c.speed);
        r.setRam16(0x7EA164, c.pending);
        r.setRam16(0x7EA166, c.target);
        ASSERT_TRUE(r.call(kTilesStep, false));
        EXPECT_EQ(r.ram8(0x7EA160), c.expectAccum);
        EXPECT_EQ(r.ram8(0x7EA161), c.expectPhase);
        EXPECT_EQ(r.ram16(0x7EA162), c.expectSpeed);
        EXPECT_EQ(r.ram16(0x7EA164), c.expectPending);
        EXPECT_FALSE(r.cpu->mf);
      });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TilesStep,
    ::testing::Values(TilesCase{0x10, 2, 0x20, 0x20, 0, true, 0x30, 2, 0x20, 0},        // no carry: nothing else
                      TilesCase{0xF0, 2, 0x20, 0x20, 0, true, 0x10, 3, 0x20, 0},        // carry: next phase, queued
                      TilesCase{0xF0, 5, 0x1F, 0x20, 0, true, 0x10, 0, 0x20, 0},        // speed up first; phase 5 -> 0
                      TilesCase{0xF0, 1, 0x21, 0x20, 0xAB00, false, 0x10, 2, 0x20, 0xAB01},  // refused: low byte 1 only
                      TilesCase{0x00, 4, 0x00, 0x00, 0x0001, true, 0x00, 5, 0x00, 0}),   // pending alone steps
    [](const auto& i) {
      return pagerig::valuesName({{"accum", i.param.accum}, {"phase", i.param.phase}, {"speed", i.param.speed},
                                  {"target", i.param.target}, {"pending", i.param.pending},
                                  {"accepts", i.param.accepts}});
    });

// The lead against the level line: the count holds at $FFFF, a change of side
// spawns the object (unless the area forbids it) and sends the sound, a lead
// above the top of the area changes nothing.
struct CrossCase {
  uint16_t posY, level, frames, flags, area;
  uint16_t expectFrames, expectFlags;
  bool crossing, spawn;
};

class LevelCrossing : public ::testing::TestWithParam<CrossCase> {};

TEST_P(LevelCrossing, CountsAndCrossesOnce) {
  const CrossCase c = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke8(kObjSpawn, 0x6B);       // RTL
        r.poke8(kSndSendEffect, 0x6B);  // RTL
      },
      [&](Rig& r) {
        r.setRam16({
            {0x04F9, 0x0878},
            {0x0878 + 0x16, c.posY},
            {0x050F, c.level},
            {0x0517, c.frames},
            {0x05AF, c.flags},
            {0x0777, c.area},
            {0x0070, 0x1234},
        });
        ASSERT_TRUE(r.call(kLevelCrossing, false));
        EXPECT_EQ(r.ram16(0x0517), c.expectFrames);
        EXPECT_EQ(r.ram16(0x05AF), c.expectFlags);
        EXPECT_EQ(callsTo(r, kSndSendEffect), c.crossing ? 1 : 0);
        EXPECT_EQ(callsTo(r, kObjSpawn), c.spawn ? 1 : 0);
        EXPECT_EQ(r.ram16(0x0070), c.spawn ? 0x0878 : 0x1234);
      });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCrossing,
    ::testing::Values(CrossCase{0x0100, 0x0100, 0, 0x0001, 0, 1, 0x0011, true, true},          // on the line: below
                      CrossCase{0x0100, 0x0100, 0xFFFE, 0x0011, 0, 0xFFFF, 0x0011, false, false},
                      CrossCase{0x0100, 0x0100, 0xFFFF, 0x0011, 0, 0xFFFF, 0x0011, false, false},  // held
                      CrossCase{0x00FF, 0x0100, 7, 0x0011, 0, 0, 0x0001, true, true},              // up across
                      CrossCase{0x00FF, 0x8000, 7, 0x0011, 0x2000, 0, 0x0001, true, false},        // no object
                      CrossCase{0x8100, 0x0100, 7, 0x0011, 0, 7, 0x0011, false, false}),          // above the area
    [](const auto& i) {
      return pagerig::valuesName({{"posY", i.param.posY}, {"level", i.param.level}, {"frames", i.param.frames},
                                  {"flags", i.param.flags}, {"area", i.param.area}});
    });

// The area grid size in screens: the layout type of the room entry at
// area_rooms_ptr + 4 + 10 x the room (in bank $B7) picks a word pair of the
// dimension table, each shifted down to screens; the layout type itself is
// not stored, and the map pointer is copied with its bank byte alone.
struct GridSizeCase {
  uint16_t room, type, width, height;  // the type's table words, in blocks
  uint16_t screensX, screensY;
};

class LoadAreaGrid : public ::testing::TestWithParam<GridSizeCase> {};

TEST_P(LoadAreaGrid, TakesTheScreensOfTheRoomsType) {
  const GridSizeCase c = GetParam();
  bothPaths(
      [&](Rig& r) {
        r.poke16(0xB79004 + 10 * c.room + 8, c.type);
        r.poke16(0xB3DB31 + 4 * c.type, c.width);
        r.poke16(0xB3DB33 + 4 * c.type, c.height);
      },
      [&](Rig& r) {
        r.setRam16({{0x1B59, 0x9000}, {0x076F, c.room}, {0x008C, 0x1234}, {0x008E, 0xC17F}, {0x0470, 0x5555}});
        r.cpu->db = 0x7E;  // the tables are read long
        ASSERT_TRUE(r.call(kLoadAreaGrid, true));
        EXPECT_EQ(r.ram16(0x15FA), c.screensX);
        EXPECT_EQ(r.ram16(0x15FC), c.screensY);
        EXPECT_EQ(r.ram16(0x0020), 0x1234);
        EXPECT_EQ(r.ram16(0x0022), 0x007F);
        EXPECT_EQ(r.ram16(0x001A), 2 * c.room);
        EXPECT_EQ(r.ram16(0x001C), 0x9004);
        EXPECT_EQ(r.ram16(0x0470), 0x5555) << "the layout type is left to the grid build";
        EXPECT_EQ(r.cpu->db, 0x7E);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadAreaGrid,
                         ::testing::Values(GridSizeCase{0, 0, 0x0040, 0x0010, 8, 2},
                                           GridSizeCase{3, 9, 0x0100, 0x0018, 0x20, 3},  // last type, cut to screens
                                           GridSizeCase{12, 5, 0x0007, 0xFFFF, 0, 0x1FFF}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"room", i.param.room}, {"type", i.param.type},
                                                       {"width", i.param.width}, {"height", i.param.height}});
                         });

// The layer shear line counts: below two sheared lines the one-line tables
// (the BG1HOFS table ends at $A16D, the byte after it is left alone), from two
// on the halves h and h + c with the first address from the whole count.
struct ShearCase {
  uint16_t lineRef;
  std::vector<uint8_t> bg1hofs;  // $7E:A16A on
  std::vector<uint8_t> cgadsub;  // $7E:A37A on
};

class LayerShear : public ::testing::TestWithParam<ShearCase> {};

TEST_P(LayerShear, WritesTheCountsOfTheShearedLines) {
  const ShearCase c = GetParam();
  bothPaths([](Rig& r) { r.poke8(kQueueVramDma, 0x6B); },  // RTL
            [&](Rig& r) {
              for (uint32_t a = 0x7EA16A; a < 0x7EA176; a++) r.setRam8(a, 0x5A);
              r.setRam16(0x1B79, c.lineRef);
              r.setRam16(0x1B77, 0x0040);
              r.setRam16(0x7EA388, 0x0040);
              r.setRam16(0x1B67, 2);
              r.setRam16(0x1B69, 2);  // no patch asked for
              ASSERT_TRUE(r.call(kLayerShear, false));
              for (size_t i = 0; i < c.bg1hofs.size(); i++)
                EXPECT_EQ(r.ram8(0x7EA16A + i), c.bg1hofs[i]) << "BG1HOFS table byte " << i;
              for (size_t i = 0; i < c.cgadsub.size(); i++)
                EXPECT_EQ(r.ram8(0x7EA37A + i), c.cgadsub[i]) << "CGADSUB table byte " << i;
              EXPECT_EQ(r.ram8(0x7EA15B), c.lineRef >= 0x0100 ? 0x16 : 0x17);
              EXPECT_FALSE(r.cpu->mf);
            });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerShear,
    ::testing::Values(ShearCase{0x013E,  // one line: [1, $A378], end, $A16E kept
                                {0x01, 0x78, 0xA3, 0x00, 0x5A, 0x5A},
                                {0x01, 0x20, 0x00, 0x00}},
                      ShearCase{0x013D,  // two lines: h = 1
                                {0x81, 0x74, 0xA3, 0x81, 0x76, 0xA3, 0x01, 0x78, 0xA3, 0x00, 0x5A},
                                {0x01, 0x21, 0x01, 0x21, 0x01, 0x20, 0x00, 0x00}},
                      ShearCase{0x005E,  // $E1 lines: counts held to $E0, first address from $E1
                                {0xF0, 0xB6, 0xA1, 0xF0, 0x98, 0xA2, 0x01, 0x78, 0xA3, 0x00},
                                {0x70, 0x21, 0x70, 0x21, 0x01, 0x20, 0x00, 0x00}}),
    [](const auto& i) {
      return pagerig::valuesName({{"lineRef", i.param.lineRef}});
    });

// The segment lookup: the first entry whose end word is not below the
// position, Y at that entry's first byte.
struct SegmentCase {
  uint16_t position;
  uint16_t value, y;
};

class FindSegment : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(FindSegment, TakesTheFirstEndNotBelow) {
  const SegmentCase c = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke16(0xFF9E08 + 4, 0xA000);  // the list of selector 4
        r.pokeBytes(0xFFA000, {0x03, 0x00, 0x01, 0x05, 0x00, 0x02, 0x07, 0xFF, 0xFF});
      },
      [&](Rig& r) {
        r.setRam16(0x0793, 4);
        r.cpu->a = c.position;
        ASSERT_TRUE(r.call(kFindSegment, false));
        EXPECT_EQ(r.cpu->a, c.value);
        EXPECT_EQ(r.ram16(0x15E8), c.value);
        EXPECT_EQ(r.cpu->y, c.y);
        EXPECT_EQ(r.cpu->x, 4);
        EXPECT_EQ(r.ram16(0x0450), c.position);
        EXPECT_EQ(r.ram16(0x15EC), 0xA000);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, FindSegment,
                         ::testing::Values(SegmentCase{0x0000, 3, 0}, SegmentCase{0x0100, 3, 0},  // on the first end
                                           SegmentCase{0x0101, 5, 3}, SegmentCase{0x0200, 5, 3},
                                           SegmentCase{0x0201, 7, 6}, SegmentCase{0xFFFF, 7, 6}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"position", i.param.position}});
                         });

}  // namespace
}  // namespace scene_frames2
