// The mode 7 screen set-up on the whole machine: the characters go to the
// high VRAM bytes, the tilemap block row by row to the low bytes, then the
// mode 7 offset and centre registers. A frame drawn afterwards in mode 7
// must be the same picture interpreted and through the page functions.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "flow_rig.h"
#include "ppu.h"
#include "snes.h"

namespace flow {
namespace {

constexpr uint32_t kSetup = 0xB2861F;
constexpr uint16_t kBlock = 0x4000;  // the tilemap block, in work RAM
constexpr int kWidth = 16, kRows = 12;

void m7Image(Rig& r) {
  // Services of other areas return at once; the frame routine's set-up
  // (the routine's last jump) stops the run.
  for (uint32_t slot : {0xBB8564u, 0x808009u, 0x80801Bu, 0x80800Cu, 0x808030u, 0xBB857Fu, 0xBB8567u, 0xBB856Au,
                        0xBB857Cu, 0xBB856Du, 0xBB8588u, 0xBB8585u, 0xB28009u, 0xBB85E2u}) {
    r.poke8(slot, 0x6B);  // RTL
  }
  r.poke8(0x808003, 0xDB);  // STP
  // The seven bytes before the call at $86D4 that no listing holds run in
  // the interpreter; here they do nothing.
  for (uint32_t a = 0xB286CD; a <= 0xB286D3; a++) r.poke8(a, 0xEA);
  r.imm16({
      {0xB28660, 0x0000},  // the characters: bytes 0 to $0FFF of bank $7F
      {0xB2866B, 0x1000},
      {0xB28672, 0x0000},  // VRAM word of the first tilemap row
      {0xB28677, kBlock},
      {0xB2867C, 0x007E},
      {0xB2868A, 0x0000},  // header offset
      {0xB2869A, 0x00FF},  // width mask
      {0xB286AE, 0x0080},  // a mode 7 row is 128 words
  });
  r.imm8(0xB286B9, 0x80);                                                   // VMAIN afterwards
  r.imm16(0xB28521, 0x0800);                                                // budget
  r.imm16(0xB28526, 0x0000);                                                // no DMA or HDMA
  const uint8_t regs[] = {0x18, 0x00, 0x0C, 0x00, 0x40, 0x00, 0x50, 0x00};  // HOFS, VOFS, M7X, M7Y (low)
  const uint32_t at[] = {0xB286D9, 0xB286DE, 0xB286E3, 0xB286E8, 0xB286ED, 0xB286F2, 0xB286F7};
  for (int i = 0; i < 7; i++) r.imm8(at[i], regs[i]);
  r.imm8(0xB286FF, 0x00);     // M7SEL
  r.imm16(0xB28737, 0x000F);  // full brightness, no fade
}

TEST(Mode7Screen, SetUpDrawsTheSamePicture) {
  std::vector<uint8_t> pictures[2];
  int which = 0;
  bothPaths(m7Image, [&](Rig& r) {
    // The unpacked characters (64 tiles of 8 x 8 bytes) and the tilemap block.
    for (uint32_t i = 0; i < 0x1000; i++) r.setRam8(0x7F0000 + i, static_cast<uint8_t>(((i >> 3) ^ (i >> 7)) & 7));
    r.setRam8(kBlock, kWidth);
    r.setRam8(kBlock + 1, kRows);
    for (int i = 0; i < kWidth * kRows; i++) r.setRam8(kBlock + 2 + i, static_cast<uint8_t>((i * 7) & 0x3F));
    snes_write(r.snes, 0x2100, 0x80);  // forced blank while VRAM is written
    snes_write(r.snes, 0x2115, 0x80);
    r.cpu->db = 0xB2;
    ASSERT_TRUE(r.call(kSetup, false, 200000)) << "the set-up did not reach the frame routine";
    EXPECT_EQ(r.cpu->pc, 0x8004) << "stopped in kern_set_frame_routine";
    EXPECT_EQ(r.ram16(0x04E4), 0x0000);
    // A mode 7 frame: identity matrix, eight colours.
    snes_write(r.snes, 0x2105, 0x07);
    snes_write(r.snes, 0x212C, 0x01);
    for (uint16_t reg : {0x211B, 0x211E}) {
      snes_write(r.snes, reg, 0x00);
      snes_write(r.snes, reg, 0x01);
    }
    for (uint16_t reg : {0x211C, 0x211D}) {
      snes_write(r.snes, reg, 0x00);
      snes_write(r.snes, reg, 0x00);
    }
    snes_write(r.snes, 0x2121, 0x00);
    const uint16_t colours[] = {0x0000, 0x001F, 0x03E0, 0x7C00, 0x7FFF, 0x4210, 0x03FF, 0x7C1F};
    for (uint16_t c : colours) {
      snes_write(r.snes, 0x2122, static_cast<uint8_t>(c));
      snes_write(r.snes, 0x2122, static_cast<uint8_t>(c >> 8));
    }
    snes_write(r.snes, 0x2100, 0x0F);
    snes_runFrame(r.snes);
    snes_runFrame(r.snes);
    EXPECT_EQ(r.snes->ppu->vram[0] >> 8, r.ram8(0x7F0000)) << "characters in the high bytes";
    EXPECT_EQ(r.snes->ppu->vram[1] & 0xFF, r.ram8(kBlock + 3)) << "tilemap in the low bytes";
    EXPECT_EQ(r.snes->ppu->vram[0x80] & 0xFF, r.ram8(kBlock + 2 + kWidth)) << "the second row one stride on";
    const uint8_t* px = r.snes->ppu->pixelBuffer;
    std::vector<uint32_t> seen;
    for (int row = 0; row < 200; row++) {
      const uint8_t* p = px + row * 512 * 4 + 40 * 4;
      seen.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
    }
    bool varies = false;
    for (uint32_t v : seen) varies = varies || v != seen[0];
    EXPECT_TRUE(varies) << "the picture shows the tilemap";
    pictures[which++].assign(px, px + sizeof(r.snes->ppu->pixelBuffer));
  });
  EXPECT_TRUE(pictures[0] == pictures[1]) << "the two paths draw different pictures";
}

}  // namespace
}  // namespace flow
