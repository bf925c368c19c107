// The synthetic image of the test configuration behaves as the end-to-end
// tests assume: it counts frames from the NMI, reads both joypads into work
// RAM, finishes the sound upload, moves sprite 0 with the pad, and keeps its
// start counter in battery RAM.
#include <gtest/gtest.h>

#include "crcforce.h"
#include "mkrom.h"
#include "snes.h"

namespace {

uint16_t word(const Snes* s, uint32_t adr) { return (uint16_t)(s->ram[adr] | s->ram[adr + 1] << 8); }

struct Machine {
  Snes* s;
  explicit Machine(const std::vector<uint8_t>& rom) : s(snes_init()) {
    EXPECT_TRUE(s && snes_loadRom(s, rom.data(), (int)rom.size()));
  }
  ~Machine() { snes_free(s); }
  void press(int player, uint16_t mask) {
    for (int b = 0; b < 12; b++) snes_setButtonState(s, player, b, (mask >> b) & 1);
  }
};

TEST(SyntheticImage, HasTheDigestAndTheHeaderOfA4MiBHiRom) {
  for (uint32_t digest : {0x7E57C0DEu, 0x00000000u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> rom = mkrom_build(digest);
    ASSERT_EQ(rom.size(), 0x400000u);
    EXPECT_EQ(mkrom_crc32(rom.data(), rom.size()), digest);
    EXPECT_EQ(rom[0xFFD5], 0x21);
    EXPECT_EQ(rom[0xFFFC] | rom[0xFFFD] << 8, 0x8000);
  }
}

TEST(SyntheticImage, RunsLikeAGameTowardsTheShell) {
  Machine m(mkrom_build(0x7E57C0DE));
  ASSERT_EQ(snes_saveBattery(m.s, nullptr), (int)MKROM_SRAM_SIZE);
  for (int f = 0; f < 60; f++) snes_runFrame(m.s);
  EXPECT_NEAR(word(m.s, MKROM_FRAME_COUNT), 60, 2) << "one NMI per frame";
  EXPECT_EQ(m.s->ram[MKROM_SPC_DONE], 1) << "sound program upload finished";

  // Pad words in the console's bit order: mask bit i is bit 15 - i.
  struct { int player; uint16_t mask; uint32_t cell; uint16_t word; } pads[] = {
      {1, 0x001, MKROM_JOY1, 0x8000}, {1, 0x100, MKROM_JOY1, 0x0080},
      {2, 0x008, MKROM_JOY2, 0x1000}, {2, 0x800, MKROM_JOY2, 0x0010},
  };
  for (const auto& p : pads) {
    m.press(1, 0);
    m.press(2, 0);
    m.press(p.player, p.mask);
    snes_runFrame(m.s);
    snes_runFrame(m.s);
    EXPECT_EQ(word(m.s, p.cell), p.word) << "player " << p.player << " mask " << p.mask;
  }

  m.press(2, 0);
  m.press(1, 0x080);  // Right
  uint8_t x0 = m.s->ram[MKROM_OAM_SHADOW];
  for (int f = 0; f < 10; f++) snes_runFrame(m.s);
  EXPECT_NEAR((uint8_t)(m.s->ram[MKROM_OAM_SHADOW] - x0), 10, 2) << "sprite 0 follows the pad";

  std::vector<uint8_t> sram(MKROM_SRAM_SIZE);
  snes_saveBattery(m.s, sram.data());
  EXPECT_EQ(sram[MKROM_SRAM_STARTS], 1);
  EXPECT_EQ(sram[MKROM_SRAM_FRAMES] | sram[MKROM_SRAM_FRAMES + 1] << 8, word(m.s, MKROM_FRAME_COUNT));
}

}  // namespace
