// The scene frame on the whole machine: scene_frame_entry dispatches through
// the two ROM tables, the writer runs vblank_prologue, whose MDMAEN write
// starts the frame's channel-0 transfer with the machine's own DMA timing,
// and the frame handler is entered with the VRAM queue reset. Also the
// scroll raster patch's clamp and its signed split byte, and the band split
// on both sides of its range bounds. Each case runs in the interpreter and
// through the page functions; both machines must end in the same state.

#include <gtest/gtest.h>

#include <string>

#include "camera_rig.h"
#include "cpu.h"
#include "snes.h"

namespace mapcam {
namespace {

constexpr uint8_t RTL = 0x6B;
constexpr uint32_t DMA_SOURCE = 0xB3A800;  // seeded ROM bytes nobody lists

// The services the prologue calls return at once.
void serviceStubs(Rig& r) {
  for (uint32_t a : {0xB3D843u, 0xB7B00Fu, 0xB7B012u, 0x80801Eu}) r.poke8(a, RTL);
}

struct FrameCase {
  const char* name;
  uint16_t writer;  // entry of scene_vblank_table used
  uint16_t dmaEnable;
};

const FrameCase kFrameCases[] = {
    {"half-speed BG3 writer, channel 0 started", 0x810B, 0x0001},
    {"camera-Y writer, channel 0 started", 0x82EC, 0x0001},
    {"palette-band writer, nothing started", 0x8351, 0x0000},
    {"level-flip writer, runs on into the next page", 0x83F8, 0x0001},
};

TEST(SceneFrame, WriterThenPrologueDmaThenFrameHandler) {
  for (const FrameCase& c : kFrameCases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          serviceStubs(r);
          r.poke16(0xB380AC + 2 * 3, c.writer);  // scene_vblank_table[3]
          r.poke16(0xB3A62E + 2 * 5, 0xFF00);    // scene_frame_table[5]: the stop
        },
        [&](Rig& r) {
          r.setRam16({
              {0x0056, 3},  // scene_vblank_index
              {0x0058, 5},  // scene_frame_index
              {0x1560, 0x0123},
              {0x155E, 0x0030},
              {0x04E4, c.dmaEnable},
              {0x15EC, 0x0000},
              {0x050F, 0x0040},
              {0x196D, 0x0345},
              {0x1973, 0x0067},
              {0x1975, 0x0066},
          });
          r.setRam8(0x04EC, 0x0F);
          for (uint32_t a = 0x2000; a < 0x2010; a++) r.setRam8(a, 0);
          // Channel 0: 16 bytes of ROM to WMDATA, WRAM address $7E:2000.
          snes_write(r.snes, 0x002181, 0x00);
          snes_write(r.snes, 0x002182, 0x20);
          snes_write(r.snes, 0x002183, 0x00);
          snes_write(r.snes, 0x004300, 0x00);
          snes_write(r.snes, 0x004301, 0x80);
          snes_write(r.snes, 0x004302, static_cast<uint8_t>(DMA_SOURCE));
          snes_write(r.snes, 0x004303, static_cast<uint8_t>(DMA_SOURCE >> 8));
          snes_write(r.snes, 0x004304, static_cast<uint8_t>(DMA_SOURCE >> 16));
          snes_write(r.snes, 0x004305, 0x10);
          snes_write(r.snes, 0x004306, 0x00);
          ASSERT_TRUE(r.call(0xB38076, true));
          EXPECT_EQ(r.cpu->pc, 0xFF01) << "stopped in the frame handler";
          EXPECT_EQ(r.ram16(0x1560), 0u);
          EXPECT_EQ(r.ram16(0x155E), 0u);
          EXPECT_FALSE(r.cpu->mf);
          EXPECT_FALSE(r.cpu->xf);
          int copied = 0;
          for (uint32_t i = 0; i < 0x10; i++) copied += r.ram8(0x2000 + i) == r.rom[0x198000 + 0x2800 + i];
          if (c.dmaEnable) {
            EXPECT_EQ(copied, 0x10) << "the prologue's MDMAEN write ran channel 0";
          }
        });
  }
}

// ---- scene_patch_scroll_raster: the split byte R ----

struct RasterCase {
  const char* name;
  uint8_t halfLow;  // low byte of bg_half_scroll_y as the patch computes it
  bool firstBranch;
};

// With imm1 = 0, bg_half_scroll_y = bg_scroll_y / 2; imm15 = 0 and imm16 = 0
// make R its low byte.
const RasterCase kRasterCases[] = {
    {"R = 0 takes the first branch", 0x00, true},
    {"R = $80 takes the first branch", 0x80, true},
    {"R = $01 takes the second", 0x01, false},
    {"R = $7F takes the second", 0x7F, false},
};

TEST(SceneRasterPatch, SplitByteBranchesOnZeroAndSign) {
  for (const RasterCase& c : kRasterCases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB3815E, 0x0000);  // imm1
          r.poke8({
              {0xB381D4, 0x00},  // imm15
              {0xB381D7, 0x00},  // imm16
              {0xB381DE, 0x10},  // imm17
              {0xB381E4, 0x21},  // imm18
              {0xB381EA, 0x22},  // imm19
              {0xB381F6, 0x31},  // imm20
              {0xB381FC, 0x32},  // imm21
          });
        },
        [&](Rig& r) {
          r.setRam16(0x1975, static_cast<uint16_t>(c.halfLow << 1));
          r.setRam16(0x196D, 0x0100);
          ASSERT_TRUE(r.call(0xB38158, false));
          EXPECT_EQ(r.ram16(0x1B65), c.halfLow);
          if (c.firstBranch) {
            EXPECT_EQ(r.ram8(0x7EA20D), static_cast<uint8_t>(c.halfLow + 0x10));
            EXPECT_EQ(r.ram8(0x7EA20A), 0x21);
            EXPECT_EQ(r.ram8(0x7EA20B), 0x22);
          } else {
            EXPECT_EQ(r.ram8(0x7EA20A), c.halfLow);
            EXPECT_EQ(r.ram8(0x7EA20D), 0x31);
            EXPECT_EQ(r.ram8(0x7EA20B), 0x32);
          }
          EXPECT_EQ(r.ram16(0x7EA44A), 0x0100);
          EXPECT_EQ(r.ram16(0x7EA52A), 0x0040);
        });
  }
}

// ---- scene_update_band_split: range bounds ----

struct BandCase {
  const char* name;
  uint16_t level;
  int range;  // 0 none, 1 middle, 2 low
};

// imm1 = $0100 (upper bound), imm2 = $0040 (lower bound).
const BandCase kBandCases[] = {
    {"at the upper bound: nothing written", 0x0100, 0},
    {"just below it: middle range", 0x00FF, 1},
    {"at the lower bound: middle range", 0x0040, 1},
    {"just below the lower bound: low range", 0x003F, 2},
};

TEST(SceneBandSplit, RangeBoundsChooseThePath) {
  for (const BandCase& c : kBandCases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB39DA9, 0x0100);
          r.poke16(0xB39DB1, 0x0040);
          r.poke16(0xB39DB6, 0x0020);  // imm3
          r.poke8(0xB39DC4, 0x05);     // imm4
          r.poke8(0xB39DCE, 0x44);     // imm5
          r.poke8(0xB39E04, 0x55);     // imm10
        },
        [&](Rig& r) {
          r.cpu->db = 0xB3;
          for (uint32_t a = 0xA15A; a < 0xA1F3; a++) r.setRam8(0x7E0000 | a, 0xEE);
          r.setRam16(0x15EC, c.level);
          ASSERT_TRUE(r.call(0xB39DA5, false));
          uint8_t first = r.ram8(0x7EA15A);
          if (c.range == 0) {
            EXPECT_EQ(first, 0xEE);
            EXPECT_EQ(r.ram8(0x7EA160), 0xEE);
          } else if (c.range == 1) {
            uint16_t d = static_cast<uint16_t>(c.level - 0x20);
            EXPECT_EQ(first, static_cast<uint8_t>(d >> 1));
            EXPECT_EQ(r.ram8(0x7EA15D), static_cast<uint8_t>((d >> 1) + 0x05 + (d & 1)));
            EXPECT_EQ(r.ram8(0x7EA1F0), 0x44);
          } else {
            EXPECT_EQ(first, 0x55);
            EXPECT_EQ(r.ram8(0x7EA1ED), 0x55);
          }
          EXPECT_EQ(r.ram8(0x7EA1EA), first) << "both tables get the same counts";
        });
  }
}

}  // namespace
}  // namespace mapcam
