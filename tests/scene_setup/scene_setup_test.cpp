// Edge cases of the scene set-up pages: the row-table set-up across its page
// end, the masked wrapper of the four-table set-up with its data bank, the
// curve table's carries, the display reset's run through bodies without a
// case of their own, the music start's two ways out, the area parameter
// search with its handler dispatch, a whole frame of HDMA on one set-up's
// tables, and the area start's paths to the kernel. Each case runs in the
// interpreter and through the page functions; the case's own expectations
// hold on both, and both machines must end in the same state.

#include <gtest/gtest.h>

#include <vector>

#include "cpu.h"
#include "scene_rig.h"
#include "ppu.h"
#include "snes.h"

namespace scene {

namespace {

constexpr uint32_t B3 = 0xB30000;
constexpr uint32_t BB = 0xBB0000;

// ---- row tables: budget through the tail, rows at X, the run onto the next page ----

struct RowCase {
  const char* name;
  uint16_t start, end;
  int rows;
};

const RowCase kRowCases[] = {
    {"one row when the end is the start plus 3", 0x0000, 0x0003, 1},
    {"three rows from an offset", 0x0006, 0x000F, 3},
};

class RowTables : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTables, WritesEqualRowsAndRunsOnIntoTheNextPage) {
  const RowCase c = GetParam();
  bothPaths(
      [&](Rig& r) {
        r.poke16({
            {B3 | 0xECBA, 0x0480},  // the shared budget
            {B3 | 0xE74E, c.start},
            {B3 | 0xE799, c.end},
            {B3 | 0xE751, 0x5581},  // count byte (its high byte is overwritten)
            {B3 | 0xE76C, 0x1234},
            {B3 | 0xE78F, 0xBEEF},
            {B3 | 0xE82E, 0x7E00},
        });
      },
      [&](Rig& r) {
        for (uint32_t a = 0xA19A; a < 0xA1C0; a++) r.setRam8(a, 0xEE);
        ASSERT_TRUE(r.call(B3 | 0xE74A, false));
        EXPECT_EQ(r.ram16(0x80), 0x0480);
        EXPECT_EQ(r.ram16(0x04E4), 0x7E00);
        for (int i = 0; i < c.rows; i++) {
          uint32_t at = 0xA19A + c.start + 3 * i;
          EXPECT_EQ(r.ram8(at), 0x81) << "row " << i;
          EXPECT_EQ(r.ram16(at + 1), 0x1234) << "row " << i;
          EXPECT_EQ(r.ram16(0xA68B + c.start + 3 * i), 0xBEEF) << "row " << i;
        }
        EXPECT_EQ(r.ram8(0xA19A + c.end), 0xEE) << "a row past the end";
        if (c.start > 0) {
          EXPECT_EQ(r.ram8(0xA19A + c.start - 1), 0xEE) << "a byte before the start";
        }
      });
}

INSTANTIATE_TEST_SUITE_P(Scene, RowTables, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return std::string(info.param.name == kRowCases[0].name ? "OneRow" : "ThreeRows"); });

// ---- the masked wrapper: own budget, enables masked, data bank left at $80 ----

TEST(SceneSetup, MaskedWrapperReplacesTheBudgetMasksTheEnablesAndLeavesBank80) {
  bothPaths(
      [](Rig& r) {
        r.poke16({
            {B3 | 0xECC7, 0x0200},  // the four-table set-up's own budget
            {B3 | 0xECCC, 0x0000},  // copy 1: one word
            {B3 | 0xECDB, 0x0003},  // copy 2: an odd start, two words
            {B3 | 0xECEA, 0x0002},
            {B3 | 0xECF9, 0x0000},
            {B3 | 0xEE8D, 0xA1A2},
            {B3 | 0xEE9A, 0xB1B2},
            {B3 | 0xEE9C, 0xB3B4},
            {B3 | 0xED08, 0x0000},
            {B3 | 0xED2D, 0x0006},
            {B3 | 0xED36, 0x0000},
            {B3 | 0xED50, 0x0002},  // one 4-byte entry
            {B3 | 0xED39, 0x0000},
            {B3 | 0xEE87, 0x7F01},
            {B3 | 0xF92D, 0x0900},
            {B3 | 0xF932, 0x0C00},
        });
      },
      [](Rig& r) {
        r.setRam8(0xA478, 0x5A);
        r.cpu->db = 0x00;
        ASSERT_TRUE(r.call(B3 | 0xF929, false));
        EXPECT_EQ(r.ram16(0x80), 0x0900);
        EXPECT_EQ(r.ram16(0x04E4), 0x7F01 & ~0x0C00);
        EXPECT_EQ(r.cpu->db, 0x80);
        EXPECT_EQ(r.ram16(0xA46A), 0xA1A2);
        EXPECT_EQ(r.ram8(0xA478), 0x5A) << "an odd start leaves the first byte";
        EXPECT_EQ(r.ram16(0xA479), 0xB4B1) << "the pass at X = 1 reads the source bytes 1 and 2";
      });
}

// ---- the curve table: carries through the 32-bit accumulator and its leftover byte ----

struct CurveCase {
  const char* name;
  uint16_t tick;
  uint8_t leftover;  // DP $1B before the call
};

const CurveCase kCurveCases[] = {
    {"LeftoverWithoutCarry", 0x1234, 0x00},
    {"LeftoverCarryingIntoTheMiddleWord", 0x1234, 0xFF},
    {"TickBit15ShiftedOut", 0x9234, 0xFF},
};

class CurveTable : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveTable, FollowsTheAccumulatorFromTheTick) {
  const CurveCase c = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke16(B3 | 0xEA1D, 0x8001);  // step
        r.poke16(B3 | 0xEA22, 0x0140);  // accumulator middle word
        r.poke16(B3 | 0xEA2A, 0x00F0);
        r.poke16(B3 | 0xEA2E, 0x0000);
        r.poke16(B3 | 0xEA50, 0x000A);  // five entries
        r.poke16(B3 | 0xEA43, 0x0003);
      },
      [&](Rig& r) {
        r.setRam16(0x00, c.tick);
        r.setRam8(0x1B, c.leftover);
        r.setRam8(0x1E, 0x00);
        ASSERT_TRUE(r.call(B3 | 0xEA00, false));
        uint16_t v = static_cast<uint16_t>(((c.tick << 1) ^ 0x00F0) & 0xFFFF);
        v = static_cast<uint16_t>(v << 8 | v >> 8);
        // The same recurrence, step by step.
        uint32_t acc = 0x0140u << 8 | c.leftover;  // DP $1B-$1E
        uint16_t step = 0x8001;
        for (int i = 0; i < 5; i++) {
          EXPECT_EQ(r.ram16(0xA569 + 2 * i), v) << "entry " << i;
          v = static_cast<uint16_t>(v - static_cast<uint16_t>(acc >> 8));
          acc += step + (0x0003u << 16);
          step = static_cast<uint16_t>(step - 2);
        }
        EXPECT_EQ(r.ram16(0x20), step);
      });
}

INSTANTIATE_TEST_SUITE_P(Scene, CurveTable, ::testing::ValuesIn(kCurveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the display reset: its mode 1 stores run on from the SEP without cases ----

TEST(SceneSetup, DisplayResetRunsItsByteStoresNativelyFromTheSep) {
  bothPaths(
      [](Rig& r) {
        r.poke8(BB | 0x9B45, 0x00);
        r.poke8(BB | 0x9B4B, 0x01);
        r.poke8(BB | 0x9B51, 0x80);
        r.poke16(BB | 0x9B59, 0x0000);
      },
      [](Rig& r) {
        r.setRam16(0x04E4, 0x3F01);
        r.cpu->db = 0x7E;  // the stores are long: any data bank
        ASSERT_TRUE(r.call(BB | 0x9B42, true));
        EXPECT_EQ(r.ram16(0x04E4), 0x0000);
        EXPECT_FALSE(r.cpu->mf);
        if (r.recompiled) {
          EXPECT_EQ(r.nativeInsns, 11u) << "all eleven instructions in one run";
        }
      });
}

// ---- the music start: mute, ignored scene kinds, and the two sound calls ----

struct MusicCase {
  const char* name;
  uint16_t flags;     // state_flags
  uint16_t kind;      // $075C
  uint8_t setIndex;   // DP $08
  uint16_t sent;      // marker left by the sound stubs: 0 none, 1 load and play, 2 play
};

const MusicCase kMusicCases[] = {
    {"MutedSendsNothing", 0x8000, 0x0005, 0x00, 0},
    {"IgnoredKindSendsNothing", 0x0000, 0x0001, 0x00, 0},
    {"OtherSetLoadsAndPlays", 0x0000, 0x0005, 0x11, 1},
    {"SameSetPlaysWithBytesExchanged", 0x0000, 0x0005, 0x34, 2},
};

class MusicStart : public ::testing::TestWithParam<MusicCase> {};

TEST_P(MusicStart, TakesTheWayTheCommandAsks) {
  const MusicCase c = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke16(BB | 0xA1A3, 0x8000);
        r.poke16(BB | 0xA1AF, 0x0001);
        r.poke16(BB | 0xA1B4, 0x0002);
        r.poke16(BB | 0xA1B9, 0x0003);  // the kind with a variant counter: not used here
        r.poke16(BB | 0xA1F6, 0x0F00);
        r.poke8(BB | 0xA1FF, 0x3F);
        // snd_load_set_and_play and snd_play slots jump to stubs that leave a
        // marker and the command.
        r.pokeBytes(0xB2800C, {0x4C, 0x00, 0x91, 0x4C, 0x10, 0x91});
        r.pokeBytes(0xB29100, {0x8D, 0x00, 0x0F, 0xA9, 0x01, 0x00, 0x8D, 0x02, 0x0F, 0x6B});
        r.pokeBytes(0xB29110, {0x8D, 0x00, 0x0F, 0xA9, 0x02, 0x00, 0x8D, 0x02, 0x0F, 0x6B});
      },
      [&](Rig& r) {
        r.setRam16(0x05AF, c.flags);
        r.setRam16(0x075C, c.kind);
        r.setRam16(0x0765, 0x0234);
        r.setRam8(0x08, c.setIndex);
        r.setRam16(0x0F00, 0);
        r.setRam16(0x0F02, 0);
        ASSERT_TRUE(r.call(BB | 0xA19F, true));
        EXPECT_EQ(r.ram16(0x044A), c.flags & 0x8000);
        EXPECT_EQ(r.ram16(0x0F02), c.sent);
        if (c.sent == 1) {
          EXPECT_EQ(r.ram16(0x0F00), 0x0834);
        }
        if (c.sent == 2) {
          EXPECT_EQ(r.ram16(0x0F00), 0x3408);
        }
        if (c.sent) {
          EXPECT_EQ(r.ram16(0x3E), 0x0234);
        }
      });
}

INSTANTIATE_TEST_SUITE_P(Scene, MusicStart, ::testing::ValuesIn(kMusicCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- area parameters: 8-bit search, the zero test of the add, the handler table ----

struct AreaCase {
  const char* name;
  uint16_t area;
  uint8_t key;       // key byte of the second entry
  uint16_t kindWord; // word at +2 of the matched entry
  uint16_t level;    // expected $050F
  uint16_t drift;    // expected $0507
};

const AreaCase kAreaCases[] = {
    {"AreaZeroTakesNone", 0x0000, 0x02, 0x0001, 0x0077, 0x5555},
    {"NonZeroSumTakesNone", 0x0002, 0x03, 0x0001, 0x0077, 0x5555},
    {"KindOneRunsTheLevelHandler", 0x0002, 0x02, 0x0001, 0x4321, 0x0000},
    {"KindTwoRunsTheDriftHandler", 0x0102, 0x02, 0x0002, 0x4321, 0x0009},
};

class AreaParams : public ::testing::TestWithParam<AreaCase> {};

TEST_P(AreaParams, SearchesAndDispatches) {
  const AreaCase c = GetParam();
  bothPaths(
      [&](Rig& r) {
        r.poke16(BB | 0xA0D2, 0x0000);
        r.poke8(BB | 0xA0E5, 0xFF);
        r.poke8(BB | 0xB7BF, 0x00);  // first key: passed
        r.poke8(BB | 0xB7C2, c.key);
        r.poke16(BB | 0xB7C4, c.kindWord);
        r.poke8(BB | 0xB7C3, 0x00);
        r.poke16({
            {BB | 0xA0F3, 0x0003},
            {BB | 0xA0FD, 0x0000},
            {BB | 0xB831, 0x4321},
            {BB | 0xB7B4, 0x0AAA},
            {BB | 0xB7B6, 0x0BBB},
            {BB | 0xA117, 0xA121},
            {BB | 0xA119, 0xA12E},
            {BB | 0xA11B, 0xA13E},
            {BB | 0xA122, 0x0077},
            {BB | 0xA148, 0x0009},
            {BB | 0xA14E, 0x000A},
        });
        r.poke8(0x808030, 0x6B);      // kern_vram_dma: RTL
        r.poke8(BB | 0x9507, 0x60);   // obj_block_alloc: RTS
        r.poke16(BB | 0xA16B, 0x0020);
        r.poke8(BB | 0xA18E, 0x18);
        r.poke8(BB | 0xA193, 0x01);
      },
      [&](Rig& r) {
        r.setRam16(0xC0, c.area);
        r.setRam16(0x0507, 0x5555);
        r.setRam16(0x050F, 0xFFFF);
        ASSERT_TRUE(r.call(BB | 0xA0D1, false));
        EXPECT_EQ(r.ram16(0x050F), c.level);
        EXPECT_EQ(r.ram16(0x0507), c.drift);
      });
}

INSTANTIATE_TEST_SUITE_P(Scene, AreaParams, ::testing::ValuesIn(kAreaCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- a whole frame with HDMA running on the tables of one set-up ----

namespace {

// Distinct colours among the first pixel of each output row.
int rowColours(const Rig& r) {
  std::vector<uint32_t> seen;
  const uint8_t* px = r.snes->ppu->pixelBuffer;
  for (int row = 0; row < ppu_pixelBufferRows; row++) {
    const uint8_t* p = px + row * 512 * 4;
    uint32_t c = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    bool known = false;
    for (uint32_t s : seen) known = known || s == c;
    if (!known) seen.push_back(c);
  }
  return int(seen.size());
}

}  // namespace

TEST(SceneSetup, ThreeChannelTablesDriveTheFixedColourByHdmaInTheNextFrames) {
  std::vector<uint8_t> pictures[2];
  int which = 0;
  bothPaths(
      [](Rig& r) {
        r.poke16(B3 | 0xF810, 0x0300);
        r.poke16(B3 | 0xF815, 0x0030);  // 48 lines a band
        r.poke16(B3 | 0xF828, 0x3F9F);  // COLDATA: blue 31, then red 31
        r.poke16(B3 | 0xF833, 0x0020);
        r.poke16(B3 | 0xF83A, 0x5F3F);  // green 31, red 31
        r.poke16(B3 | 0xF841, 0x0000);  // end of the table
        // Channel 1: two writes to COLDATA per line from $7E:A15A.
        r.poke16(B3 | 0xF8E5, 0x3202);
        r.poke16(B3 | 0xF8EB, 0xA15A);
        r.poke8(B3 | 0xF8F1, 0x7E);
        // Channels 2 and 3 programmed but not enabled.
        r.poke16(B3 | 0xF923, 0x0200);  // HDMA on channel 1 only
        r.poke16(B3 | 0xF87D, 0x0000);
        r.poke16(B3 | 0xF888, 0x0004);
        r.poke16(B3 | 0xF8C1, 0x0000);
        r.poke16(B3 | 0xF8DE, 0x0004);
      },
      [&](Rig& r) {
        ASSERT_TRUE(r.call(B3 | 0xF80F, false));
        EXPECT_EQ(r.ram16(0x04E4), 0x0200);
        // What the scene's vertical-blank code does with the mirror, and a
        // display with colour math adding the fixed colour to the backdrop.
        snes_write(r.snes, 0x002100, 0x0F);
        snes_write(r.snes, 0x002130, 0x00);
        snes_write(r.snes, 0x002131, 0x20);
        snes_write(r.snes, 0x00420B, static_cast<uint8_t>(r.ram16(0x04E4)));
        snes_write(r.snes, 0x00420C, static_cast<uint8_t>(r.ram16(0x04E4) >> 8));
        r.runFrames(2);
        EXPECT_GE(rowColours(r), 3) << "the bands of the table show";
        const uint8_t* px = r.snes->ppu->pixelBuffer;
        pictures[which++].assign(px, px + sizeof(r.snes->ppu->pixelBuffer));
      });
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the two paths draw different pictures";
}

// ---- the area start: its selector paths, the table dispatch and the nine exits ----

namespace {

struct AreaStartCase {
  const char* name;
  uint16_t flags;       // state_flags
  uint16_t exitSel;     // $195B
  uint16_t tableWord;   // scene_area_start_table word 0 (selected by $075C = 0)
  uint16_t savedExit;   // area_saved_exit
  uint32_t stopAt;      // the kernel entry the run ends in
  uint16_t a;           // A there
};

const AreaStartCase kAreaStartCases[] = {
    {"NoRecordWhenBit15IsSet", 0x8000, 0x0001, 0xA2C8, 0, 0x808003, 0x1111},
    {"SelectorFFFE", 0x0000, 0xFFFE, 0xA2C8, 0, 0x808003, 0x2222},
    {"SelectorFFFFWithNegativeWord", 0x0000, 0xFFFF, 0xA2C8, 0, 0x808003, 0x3333},
    {"ExitThroughTheTableBelowTheFirstBound", 0x0000, 0x0002, 0xA2C8, 0, 0x808003, 0x5555},
    {"ExitFromTheSecondBoundKeepsTheOldArea", 0x0000, 0x0009, 0xA2C8, 0, 0x808003, 0x6666},
    {"RestoreOfTheResetWordStartsTheMode", 0x0000, 0x0001, 0xA36C, 0x0077, 0x80803C, 0x9999},
};

class AreaStart : public ::testing::TestWithParam<AreaStartCase> {};

TEST_P(AreaStart, EndsInTheKernelWithTheChosenRoutine) {
  const AreaStartCase c = GetParam();
  bothPaths(
      [&](Rig& r) {
        r.poke16({
            {BB | 0xA219, 0x1111},
            {BB | 0xA264, 0x2222},
            {BB | 0xA290, 0x3333},
            {BB | 0xA279, 0x0004},
            {BB | 0xA239, 0x0007},
            {BB | 0xA240, c.tableWord},
            {BB | 0xA2E9, 0x00FF},
            {BB | 0xA2F7, 0x00FF},
            {BB | 0xA302, 0x0004},
            {BB | 0xA307, 0x0008},
            {BB | 0xA30C, 0x000F},
            {BB | 0xA317, 0x6666},
            {BB | 0xA321, 0x5555},
            {BB | 0xA34E, 0x0003},  // the area whose reset starts the mode
            {BB | 0xA370, 0x0077},
            {BB | 0xA3AA, 0x0001},
            {BB | 0xA3B5, 0x8123},
            {BB | 0xA3B8, 0x00B4},
            {BB | 0xA3C1, 0x0002},
            {BB | 0xA3C6, 0x8456},
            {BB | 0xA3C9, 0x00B5},
            {BB | 0xA3D0, 0x9999},
        });
        r.poke8(BB | 0x97AE, 0x6B);  // scene_fd_list_load: RTL
        r.poke8(BB | 0xAD9E, 0x60);  // grid_copy_placement_states: RTS
        r.poke8(0x80802A, 0x6B);     // kern_store_progress: RTL
        r.poke8(0x808003, 0xDB);     // kern_set_frame_routine: STP
        r.poke8(0x80803C, 0xDB);     // kern_start_mode: STP
      },
      [&](Rig& r) {
        r.setRam16({
            {0x05AF, c.flags},
            {0x195B, c.exitSel},
            {0x075C, 0x0000},
            {0x04EA, c.savedExit},
            {0xC0, 0x0003},
            {0x05B7, 0x0101},
            {0x05D5, 0x8000},
        });
        for (uint32_t a = 0x05BB; a < 0x05C9; a++) r.setRam8(a, 0xAA);
        r.setRam16(0x0787, 0x0312);     // exit words of $195B = 2: area $12, sub $03
        r.setRam16(0x0785 + 16, 0x0034);
        r.setRam16(0x061D, 0x0000);
        r.setRam16(0x04C4, 0x0002);
        ASSERT_TRUE(r.call(BB | 0xA211, true));
        EXPECT_EQ(uint32_t(r.cpu->k) << 16 | r.cpu->pc, c.stopAt + 1);
        EXPECT_EQ(r.cpu->a, c.a);
        if (c.flags & 0x8000) {
          EXPECT_EQ(r.ram16(0x05B7), 0x0101) << "nothing written before the exit";
        }
        if (c.a == 0x5555) {
          EXPECT_EQ(r.ram16(0xC0), 0x0012);
          EXPECT_EQ(r.ram16(0x04E8), 0x0003);
          EXPECT_EQ(r.ram16(0x04E6), 0x0003);
          EXPECT_EQ(r.ram16(0x04EA), 0x0002);
        }
        if (c.a == 0x6666) {
          EXPECT_EQ(r.ram16(0xC0), 0x0003) << "the old area put back";
          EXPECT_EQ(r.ram16(0x05B7), 0x0009);
        }
        if (c.a == 0x9999) {
          EXPECT_EQ(r.ram16(0x4E), 0x8456) << "no bit of the mask was set before: the second pair";
          EXPECT_EQ(r.ram16(0x50), 0x00B5);
          EXPECT_EQ(r.ram16(0x05BB), 0x0000);
        }
      });
}

INSTANTIATE_TEST_SUITE_P(Scene, AreaStart, ::testing::ValuesIn(kAreaStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace scene
