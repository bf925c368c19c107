// The room grid of bank $B3: the room's rectangle cut out of the area map into
// $7F:0000 by the run routine of its layout type, and the block definitions
// placed behind it, run once in the interpreter and once through the page
// functions on the same image. The multiplier is the machine's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cpu.h"
#include "scene_rig.h"

namespace scene_frames2 {
namespace {

constexpr uint32_t kBuildAreaGrid = 0xB3D9EB;
constexpr uint32_t kLoadBlockDefs = 0xB3DAD3;
constexpr uint16_t kRunsByColumn = 0xDB6D;
constexpr uint16_t kRunsByRow = 0xDB9A;
constexpr uint32_t kUnpackTo7f = 0xBB857C;
constexpr uint16_t kRooms = 0x9000;  // area_rooms_ptr, in bank $B7
constexpr uint16_t kRoom = 1;

// A word of the source as the bus shows it: work RAM in banks $7E/$7F, the
// image elsewhere.
uint16_t sourceWord(const Rig& r, uint32_t a24) {
  a24 &= 0xFFFFFF;
  const uint32_t b = a24 >> 16;
  if (b == 0x7E || b == 0x7F) return r.ram16(a24 - 0x7E0000);
  return static_cast<uint16_t>(r.peek8(a24) | r.peek8((a24 + 1) & 0xFFFFFF) << 8);
}

// Area 64 x 16 blocks; the room, its layout type's grid size and run routine;
// the map pointer; and what the cut leaves: the first block's byte offset,
// the run geometry and the grid end.
struct GridCase {
  const char* name;
  uint16_t left, right, top, bottom;
  uint16_t type, gridW, gridH, runRoutine;
  uint32_t map;  // bg_map_ptr
  uint32_t offset;
  uint16_t runBytes, runs, srcStride, dstStride, gridEnd;
  uint16_t blockLeft, blockTop, blockW, blockH;
};

class BuildAreaGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(BuildAreaGrid, CutsTheRoomsRunsOutOfTheMap) {
  const GridCase c = GetParam();
  bothPaths(
      [&](Rig& r) {
        r.poke16({{0xB70000 + kRooms, 2048}, {0xB70002 + kRooms, 512}});
        const uint32_t e = 0xB70000 + kRooms + 4 + 10 * kRoom;
        r.poke16({{e, c.left}, {e + 2, c.right}, {e + 4, c.top}, {e + 6, c.bottom}, {e + 8, c.type}});
        r.poke16({{0xB3DB31 + 4 * c.type, c.gridW}, {0xB3DB33 + 4 * c.type, c.gridH}});
        r.poke16(0xB3DB59 + 2 * c.type, c.runRoutine);
      },
      [&](Rig& r) {
        // A map in work RAM gets a pattern of its own; one in ROM is the image's.
        if ((c.map >> 16) == 0x7F)
          for (uint32_t i = 0; i < 64 * 16; i++)
            r.setRam16((c.map - 0x7E0000) + 2 * i, static_cast<uint16_t>(0xA000 + 7 * i));
        for (uint32_t a = 0; a < 0x0200; a += 2) r.setRam16(0x10000 + a, 0xEEEE);
        r.setRam16({{0x1B59, kRooms}, {0x076F, kRoom}, {0x0470, 0x5555}});
        r.setRam16({{0x008C, static_cast<uint16_t>(c.map)}, {0x008E, static_cast<uint16_t>(0xC100 | c.map >> 16)}});
        const uint16_t sp = r.cpu->sp;
        ASSERT_TRUE(r.call(kBuildAreaGrid, false, 400000));
        EXPECT_EQ(r.cpu->db, 0x80);
        EXPECT_EQ(r.cpu->sp, sp);
        EXPECT_EQ(r.ram16(0x0470), c.type);
        pagerig::expectRam16(r, {{0x002E, 64}, {0x0030, 16}, {0x0032, c.gridW}, {0x0034, c.gridH},
                                 {0x0036, c.blockW}, {0x0038, c.blockH}, {0x003A, c.blockLeft},
                                 {0x003C, c.blockTop}, {0x001A, c.offset & 0xFFFF}, {0x001C, c.offset >> 16},
                                 {0x002A, c.runBytes}, {0x002C, 0}, {0x0026, c.srcStride},
                                 {0x0028, c.dstStride}, {0x0024, c.gridEnd}, {0x0084, 0}, {0x0086, 0x7F00},
                                 {0x076F, kRoom}});
        // The source ends behind the last run, the bank carried.
        const uint32_t first = c.map + c.offset;
        const uint32_t end = first + uint32_t(c.runs) * c.srcStride;
        EXPECT_EQ(r.ram16(0x0020), end & 0xFFFF);
        EXPECT_EQ(r.ram16(0x0022), end >> 16);
        for (uint16_t k = 0; k < c.runs; k++)
          for (uint16_t i = 0; i < c.runBytes; i += 2)
            ASSERT_EQ(r.ram16(0x10000 + k * c.dstStride + i), sourceWord(r, first + k * c.srcStride + i))
                << "run " << k << " byte " << i;
        EXPECT_EQ(r.ram16(0x10000 + c.gridEnd), 0xEEEE) << "nothing behind the grid end";
      });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildAreaGrid,
    ::testing::Values(
        // Rows: 2 x (4 x 64 + 16); 8 rows of 16 words.
        GridCase{"rows", 512, 1024, 128, 384, 3, 16, 12, kRunsByRow, 0x7F1000, 544, 32, 8, 128, 32, 0x0100, 16,
                 4, 16, 8},
        // Columns: 2 x (16 x 16 + 4); 16 columns of 8 words.
        GridCase{"columns", 512, 1024, 128, 384, 9, 20, 8, kRunsByColumn, 0x7F1000, 520, 16, 16, 32, 16,
                 0x0100, 16, 4, 16, 8},
        // Edges off the blocks: the width is taken from the pixels, (100 - 40) >> 5 = 1, not 3 - 1.
        GridCase{"rows cut down", 40, 100, 0, 64, 0, 16, 8, kRunsByRow, 0x7F1000, 2, 2, 2, 128, 32, 0x0040, 1, 0,
                 1, 2},
        // A map in ROM whose first block lies in the next bank: the offset carries into the bank.
        GridCase{"offset into the next bank", 512, 1024, 128, 384, 3, 16, 12, kRunsByRow, 0xC4FE00, 544, 32, 8,
                 128, 32, 0x0100, 16, 4, 16, 8},
        // The second run crosses the bank inside itself, the third starts in the next bank.
        GridCase{"runs across the bank", 512, 1024, 128, 384, 3, 16, 12, kRunsByRow, 0xC4FD50, 544, 32, 8, 128,
                 32, 0x0100, 16, 4, 16, 8}),
    pagerig::caseName<GridCase>);

// The block definitions behind a grid ending at `gridEnd`, stored plain in
// ROM bank $C5: copied up to $7F:9FFF whatever their length; the source and
// the bank byte at DP $8F are taken before DP $8F is made $80, one byte only.
class PlainBlockDefs : public ::testing::TestWithParam<uint16_t> {};

TEST_P(PlainBlockDefs, CopiesUpToA000) {
  const uint16_t gridEnd = GetParam();
  bothPaths([&](Rig& r) {
    r.setRam16(0x10000 + gridEnd - 2, 0xEEEE);
    r.setRam16(0x1A000, 0xEEEE);
    r.setRam16({{0x1967, 0x8000}, {0x1B5B, 0xC545}, {0x0024, gridEnd}, {0x008E, 0xC57F}, {0x0090, 0x1234}});
    ASSERT_TRUE(r.call(kLoadBlockDefs, false, 400000));
    EXPECT_EQ(r.cpu->db, 0x80);
    pagerig::expectRam16(r, {{0x1967, gridEnd}, {0x0020, 0x8000}, {0x0022, 0x00C5}, {0x008E, 0x807F},
                             {0x0090, 0x1234}});
    const uint32_t bytes = 0xA000u - gridEnd;
    for (uint32_t i = 0; i < bytes; i += 2)
      ASSERT_EQ(r.ram16(0x10000 + gridEnd + i), sourceWord(r, 0xC58000 + i)) << "byte " << i;
    EXPECT_EQ(r.ram16(0x10000 + gridEnd - 2), 0xEEEE) << "the grid is left alone";
    EXPECT_EQ(r.ram16(0x1A000), 0xEEEE) << "the copy stops at $A000";
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainBlockDefs, ::testing::Values(uint16_t{0x9F00}, uint16_t{0x1000}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"gridEnd", i.param}});
                         });

// Packed block definitions go to the unpacker with A = the grid end, X and Y
// the source, data bank $B3; the caller's data bank comes back, and nothing
// in bank $7F is written here.
TEST(PackedBlockDefs, UnpacksToTheGridEnd) {
  const auto inputs = [](Rig& r) {
    r.setRam16(0x10100, 0xEEEE);
    r.setRam16({{0x1967, 0x9234}, {0x1B5B, 0x4545}, {0x0024, 0x0100}, {0x008E, 0xC67F}});
  };
  bothPaths([](Rig& r) { r.stopStub(kUnpackTo7f); },
            [&](Rig& r) {
              inputs(r);
              ASSERT_TRUE(r.call(kLoadBlockDefs, false));
              EXPECT_EQ(r.cpu->k, 0xBB);
              EXPECT_EQ(r.cpu->a, 0x0100);
              EXPECT_EQ(r.cpu->x, 0x9234);
              EXPECT_EQ(r.cpu->y, 0x00C6);
              EXPECT_EQ(r.cpu->db, 0xB3);
            });
  bothPaths([](Rig& r) { r.rtlStub(kUnpackTo7f); },
            [&](Rig& r) {
              inputs(r);
              ASSERT_TRUE(r.call(kLoadBlockDefs, false));
              EXPECT_EQ(r.cpu->db, 0x80);
              pagerig::expectRam16(r, {{0x1967, 0x0100}, {0x008E, 0x807F}, {0x10100, 0xEEEE}});
            });
}

// The first set-up dispatcher up to the grid: the scene's set-up routine (an
// RTS here), the one graphics set the scene record and bit 0 of $053B choose,
// area_layout_type cleared, then the scene without a grid returning at once.
constexpr uint32_t kSetupDispatchA = 0xB3D87A;
constexpr uint32_t kLoadSet = 0xBB8567;
constexpr uint32_t kSetupRts = 0xB3FFF0;  // the set-up routine the table names

void setupImage(Rig& r) {
  r.rtsStub(kSetupRts);
  r.poke16(0xB38012 + 2 * 3, static_cast<uint16_t>(kSetupRts));
  r.stopStub(kLoadSet);
}

struct SetCase {
  const char* name;
  uint16_t record0, record2, flags053b;
  int set;  // the set number loaded, -1 for none
};

class SetupDispatchSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetupDispatchSets, LoadsTheChosenSetOnce) {
  const SetCase c = GetParam();
  bothPaths(setupImage, [&](Rig& r) {
    r.setRam16({{0x0761, 3}, {0x075C, c.record0}, {0x075E, c.record2}, {0x053B, c.flags053b},
                {0x0775, 0x0001}, {0x0470, 0x5555}, {0x0088, 0x1111}, {0x008A, 0x2222}});
    ASSERT_TRUE(r.call(kSetupDispatchA, true));
    EXPECT_EQ(r.ram16(0x0088), 0) << "the hook words are cleared before the set-up routine";
    EXPECT_EQ(r.ram16(0x008A), 0);
    if (c.set >= 0) {
      EXPECT_EQ(r.cpu->k, 0xBB) << "gfx_load_set is called";
      EXPECT_EQ(r.cpu->a, c.set);
      EXPECT_EQ(r.ram16(0x0470), 0x5555) << "the set comes before area_layout_type is cleared";
    } else {
      EXPECT_NE(r.cpu->k, 0xBB) << "no set is loaded";
      EXPECT_EQ(r.ram16(0x0470), 0) << "area_layout_type is cleared and the scene without a grid returns";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupDispatchSets,
    ::testing::Values(SetCase{"b3", 2, 0x0003, 0, 0x08}, SetCase{"b3 bit 0", 2, 0x0003, 1, 0x16},
                      SetCase{"b3 high byte ignored", 2, 0xFF03, 0xFFFF, 0x16},
                      SetCase{"b4 bit 0", 2, 0x0004, 0x8001, 0x15}, SetCase{"b4", 2, 0x0004, 0xFFFE, -1},
                      SetCase{"b2", 2, 0x0002, 1, -1}, SetCase{"b5", 2, 0x0005, 1, -1},
                      SetCase{"b0", 2, 0x0000, 1, -1}, SetCase{"record not 2", 3, 0x0003, 1, -1}),
    pagerig::caseName<SetCase>);

// With a grid: a packed map (bit 7 of area_map_bank clear) goes to the
// unpacker with A = $1000, X = the map address, Y = its bank byte, and
// bg_map_ptr then points at $7F:1000 with DP $8F kept; a plain map is left
// where it is. Either way the room grid build comes next.
TEST(SetupDispatchGrid, UnpacksAPackedMapFirst) {
  const auto inputs = [](Rig& r, uint16_t mapBank) {
    r.setRam16({{0x0761, 3}, {0x075C, 0}, {0x0775, 0xFFFE}, {0x1B5B, mapBank}, {0x008C, 0x8123},
                {0x008E, 0xA9C4}});
  };
  bothPaths(
      [](Rig& r) {
        setupImage(r);
        r.stopStub(kUnpackTo7f);
      },
      [&](Rig& r) {
        inputs(r, 0xFF45);
        ASSERT_TRUE(r.call(kSetupDispatchA, true));
        EXPECT_EQ(r.cpu->k, 0xBB);
        EXPECT_EQ(r.cpu->a, 0x1000);
        EXPECT_EQ(r.cpu->x, 0x8123);
        EXPECT_EQ(r.cpu->y, 0x00C4);
      });
  for (const uint16_t mapBank : {uint16_t{0x0045}, uint16_t{0x00C5}}) {
    SCOPED_TRACE(mapBank);
    bothPaths(
        [](Rig& r) {
          setupImage(r);
          r.rtlStub(kUnpackTo7f);
          r.stopStub(kBuildAreaGrid);
        },
        [&](Rig& r) {
          inputs(r, mapBank);
          ASSERT_TRUE(r.call(kSetupDispatchA, true));
          EXPECT_EQ(r.cpu->k, 0xB3);
          EXPECT_EQ(r.cpu->pc, (kBuildAreaGrid & 0xFFFF) + 1) << "on to the room grid build (past its stop)";
          EXPECT_EQ(r.ram16(0x0470), 0);
          if (mapBank & 0x80)
            pagerig::expectRam16(r, {{0x008C, 0x8123}, {0x008E, 0xA9C4}});
          else
            pagerig::expectRam16(r, {{0x008C, 0x1000}, {0x008E, 0xA97F}});
        });
  }
}

}  // namespace
}  // namespace scene_frames2
