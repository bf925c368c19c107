// The ripple line tables rebuilt on a running machine: HDMA channel 1 walks
// block A of the tables (an indirect table of line records into BG1's
// scroll registers) over every displayed line while the builder rewrites
// them, frame after frame. HDMA takes bus cycles from the CPU in the middle
// of the builder's run, so the tables, the picture and the whole machine
// must come out the same interpreted and through the page functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "dma.h"
#include "ppu.h"
#include "scene_rig.h"
#include "snes.h"

namespace scene_frames {
namespace {

constexpr uint32_t kRippleTables = 0xB3B971;
constexpr uint16_t kBlockA = 0xA1DA, kBlockB = 0xA2DA, kBlockC = 0xA3DA;
constexpr uint16_t kIndirect = 0x2000;  // the channel's table of line records

void reg(Rig& r, uint16_t adr, uint8_t v) { snes_write(r.snes, adr, v); }

// BG1 in mode 1 with a checkerboard of a striped tile, so that every pixel
// of scroll shows in the picture; HDMA channel 1 indirect, two registers
// written twice (BG1HOFS, BG1VOFS), three lines per record of block A.
void setUpDisplay(Rig& r) {
  reg(r, 0x2100, 0x8F);  // forced blank while VRAM and CGRAM are written
  reg(r, 0x2105, 0x01);
  reg(r, 0x2107, 0x00);  // BG1 map at word 0
  reg(r, 0x210B, 0x01);  // BG1 tiles at word $1000
  reg(r, 0x2115, 0x80);
  reg(r, 0x2116, 0x00);
  reg(r, 0x2117, 0x00);
  for (int y = 0; y < 32; y++) {
    for (int x = 0; x < 32; x++) {
      reg(r, 0x2118, static_cast<uint8_t>(1 + ((x + y) & 1)));
      reg(r, 0x2119, 0x00);
    }
  }
  reg(r, 0x2116, 0x10);  // tile 1 at $1010, tile 2 at $1020
  reg(r, 0x2117, 0x10);
  for (int tile = 1; tile <= 2; tile++) {
    for (int row = 0; row < 8; row++) {
      reg(r, 0x2118, tile == 1 ? 0xC3 : 0x3C);                  // plane 0
      reg(r, 0x2119, static_cast<uint8_t>(0x11 << (row & 3)));  // plane 1
    }
    for (int row = 0; row < 8; row++) {
      reg(r, 0x2118, static_cast<uint8_t>(row * 0x21));
      reg(r, 0x2119, 0x00);
    }
  }
  const uint16_t colours[] = {0x0000, 0x001F, 0x03E0, 0x7C00, 0x7FFF, 0x4210, 0x0210, 0x7C1F};
  reg(r, 0x2121, 0x00);
  for (int i = 0; i < 16; i++) {
    reg(r, 0x2122, static_cast<uint8_t>(colours[i & 7]));
    reg(r, 0x2122, static_cast<uint8_t>(colours[i & 7] >> 8));
  }
  reg(r, 0x212C, 0x01);
  for (uint16_t k = 0; k < 32; k++) {
    uint16_t rec = static_cast<uint16_t>(kBlockA + 4 * k);
    r.setRam8(kIndirect + 3 * k, 3);
    r.setRam16(kIndirect + 3 * k + 1, rec);
  }
  r.setRam8(kIndirect + 96, 0);
  reg(r, 0x4310, 0x43);
  reg(r, 0x4311, 0x0D);
  reg(r, 0x4312, static_cast<uint8_t>(kIndirect));
  reg(r, 0x4313, static_cast<uint8_t>(kIndirect >> 8));
  reg(r, 0x4314, 0x7E);
  reg(r, 0x4317, 0x7E);
  reg(r, 0x420C, 0x02);
  reg(r, 0x2100, 0x0F);
}

// Distinct pictures among the output rows (the first 64 pixels of each).
int distinctRows(const Rig& r) {
  std::vector<std::vector<uint8_t>> seen;
  const uint8_t* px = r.snes->ppu->pixelBuffer;
  for (int row = 0; row < ppu_pixelBufferRows; row++) {
    std::vector<uint8_t> line(px + row * 512 * 4, px + row * 512 * 4 + 64 * 4);
    bool known = false;
    for (const auto& s : seen) known = known || s == line;
    if (!known) seen.push_back(line);
  }
  return int(seen.size());
}

struct Frame {
  uint16_t cameraX, cameraY, tick;
};

TEST(RippleTablesOnTheMachine, HdmaReadsTheTablesWhileTheyAreRebuilt) {
  const Frame frames[] = {
      {0x0120, 0x0040, 0x0004}, {0x0123, 0x003E, 0x0005}, {0xFFFF, 0x0001, 0x0008}, {0x0002, 0xFFFE, 0x000C}};
  std::vector<uint8_t> tables[2], pictures[2];
  int which = 0;
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB3B9E5, 0x0000);  // the entry loop: from 0
        r.poke16(0xB3B9EE, 0x0060);  // to 32 entries
      },
      [&](Rig& r) {
        setUpDisplay(r);
        r.runFrames(1);
        for (const Frame& f : frames) {
          SCOPED_TRACE(f.cameraX);
          r.setRam16(0x196D, f.cameraX);
          r.setRam16(0x1973, f.cameraY);
          r.setRam16(0x0000, f.tick);
          r.setRam16(0x15EC, 0);
          r.cpu->db = 0x80;
          r.cpu->sp = 0x1FF0;
          // On into the displayed lines (the CPU idles, stopped): the builder
          // then runs with the channel transferring on each of its lines.
          while (r.snes->vPos != 20) cpu_runOpcode(r.cpu);
          EXPECT_TRUE(r.snes->dma->channel[1].hdmaActive) << "HDMA is running";
          ASSERT_TRUE(r.call(kRippleTables, false));
          EXPECT_GT(r.snes->vPos, 20) << "the build took some lines";
          EXPECT_LT(r.snes->vPos, 200) << "and ended before the blank";
          EXPECT_EQ(r.ram16(kBlockA), f.cameraX);
          EXPECT_EQ(r.ram16(kBlockA + 2), static_cast<uint16_t>(f.cameraY - 2));
          EXPECT_EQ(r.ram16(kBlockB), static_cast<uint16_t>(f.cameraX + (f.tick >> 2)));
          EXPECT_EQ(r.ram16(kBlockC + 16), static_cast<uint16_t>(f.cameraX + 1));
          r.runFrames(1);
        }
        // The last record that the channel read stays in the scroll register.
        EXPECT_EQ(r.snes->ppu->bgLayer[0].hScroll & 0x3FF, (frames[3].cameraX + 1) & 0x3FF);
        std::vector<uint8_t>& t = tables[which];
        for (uint16_t block : {kBlockA, kBlockB, kBlockC}) {
          for (uint16_t i = 0; i < 128; i++) t.push_back(r.ram8(0x7E0000 | uint32_t(block + i)));
        }
        EXPECT_GE(distinctRows(r), 8) << "the scrolled rows show";
        const uint8_t* px = r.snes->ppu->pixelBuffer;
        pictures[which++].assign(px, px + sizeof(r.snes->ppu->pixelBuffer));
      });
  EXPECT_TRUE(tables[0] == tables[1]) << "the two paths build different tables";
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the two paths draw different pictures";
}

}  // namespace
}  // namespace scene_frames
