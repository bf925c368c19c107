// The loaders of bank $BB: RAM presets stored through the direct page, the
// graphics-set loader sending a plain block to VRAM and, for the entry type
// that unpacks nothing, running its count step with the 16-bit accumulator
// into a BRK; and the palette loaders with and without a colour transform.
#include <gtest/gtest.h>

#include "cpu.h"
#include "ppu.h"
#include "snes.h"
#include "so_rig.h"

namespace so {
namespace {

constexpr uint32_t GFX_APPLY_RAM_PRESET = 0xBB8CC4;
constexpr uint32_t GFX_LOAD_SET = 0xBB8CF6;
constexpr uint32_t GFX_LOAD_PALETTE_FROM = 0xBB8DFE;
constexpr uint32_t RAM_PRESET_TABLE = 0xFD294E;
constexpr uint32_t GFX_SET_TABLE = 0xFD1B03;
constexpr uint32_t UNPACK_TABLE = 0xBB8D88;

struct PresetCase {
  const char* name;
  uint16_t number;
  std::vector<uint8_t> list;
  std::vector<std::pair<uint16_t, uint8_t>> expect;  // RAM cell, value
};

TEST(Loaders, RamPresetsStoreTheirBytes) {
  const std::vector<PresetCase> cases = {
      {"two bytes at $0000 from $8000", 0, {0x00, 0x80, 0x11, 0x22, 0x00, 0x00}, {{0x0000, 0x11}, {0x0001, 0x22}}},
      {"one byte, then two", 0, {0x00, 0x03, 0x5A, 0x10, 0x83, 0x33, 0x44, 0x00, 0x00},
       {{0x0300, 0x5A}, {0x0301, 0xEE}, {0x0310, 0x33}, {0x0311, 0x44}}},
      {"number $81 selects preset 1", 0x81, {0x20, 0x03, 0x77, 0x00, 0x00}, {{0x0320, 0x77}, {0x0321, 0xEE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          uint16_t slot = static_cast<uint16_t>((c.number & 0x7F) * 2);
          r.poke16(RAM_PRESET_TABLE + slot, 0x0100);
          r.pokeBytes(RAM_PRESET_TABLE + 0x0100, c.list);
        },
        [&](Rig& r) {
          for (auto [cell, v] : c.expect) r.setRam8(cell, 0xEE);
          r.cpu->db = 0x80;
          ASSERT_TRUE(r.call(GFX_APPLY_RAM_PRESET, true, c.number, 0x1111, 0x2222));
        },
        [&](Rig& r) {
          for (auto [cell, v] : c.expect) EXPECT_EQ(r.ram8(cell), v) << std::hex << cell;
          EXPECT_EQ(r.cpu->db, 0x80);
          EXPECT_FALSE(r.cpu->mf);
        });
  }
}

void vramReady(Rig& r) {
  r.snes->ppu->forcedBlank = true;
  r.snes->ppu->vramIncrementOnHigh = true;
  r.snes->ppu->vramIncrement = 1;
}

// A plain entry of 5 bytes from bank $C0 (byte +0 = $40): words 6, 4, 2 and 0
// of the source go into the buffer, 5 bytes to VRAM word $1000 on.
TEST(Loaders, PlainBlockGoesThroughTheBufferToVram) {
  const std::vector<uint8_t> src = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  bothPaths(
      [&](Rig& r) {
        r.poke16(GFX_SET_TABLE + 2 * 3, 0x0200);
        r.pokeBytes(GFX_SET_TABLE + 0x0200, {0x40, 0x00, 0x90, 0x00, 0x10, 0x05, 0x00, 0x00});
        r.pokeBytes(0xC09000, src);
      },
      [&](Rig& r) {
        vramReady(r);
        for (uint32_t i = 0; i < 10; i++) r.snes->ram[0x10000 + i] = 0xEE;
        r.cpu->db = 0x80;
        ASSERT_TRUE(r.call(GFX_LOAD_SET, true, 3, 0, 0));
      },
      [&](Rig& r) {
        for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(r.snes->ram[0x10000 + i], src[i]) << i;
        EXPECT_EQ(r.snes->ram[0x10008], 0xEE);
        EXPECT_EQ(r.snes->ppu->vram[0x1000], 0x0201);
        EXPECT_EQ(r.snes->ppu->vram[0x1001], 0x0403);
        EXPECT_EQ(r.snes->ppu->vram[0x1002] & 0xFF, 0x05);
        EXPECT_EQ(r.cpu->db, 0x80);
        EXPECT_EQ(r.cpu->x, 0x0207);  // the end mark's offset
        EXPECT_FALSE(r.cpu->mf);
      });
}

// The third unpack handler enters the count step with the 16-bit accumulator:
// two word stores, LDA #$8F18, ORA ($43,X), then BRK through $00:FFE6.
TEST(Loaders, ThirdHandlerRunsTheCountStepInto16BitBrk) {
  bothPaths(
      [&](Rig& r) {
        r.pokeBytes(UNPACK_TABLE, {0x90, 0x8D, 0xCC, 0x8D, 0xE4, 0x8D, 0x90, 0x8D});
        r.poke16(GFX_SET_TABLE + 2 * 1, 0x0010);
        r.pokeBytes(GFX_SET_TABLE + 0x0010, {0x80, 0x00, 0x90, 0x00, 0x90, 0x34, 0x12, 0x00});
        r.poke16(0x00FFE6, 0xFF10);
        r.poke8(0x00FF10, 0xDB);  // STP
      },
      [&](Rig& r) {
        vramReady(r);
        r.cpu->db = 0x80;
        ASSERT_TRUE(r.call(GFX_LOAD_SET, true, 1, 0, 0, 2000));  // the STP behind the vector
      },
      [&](Rig& r) {
        EXPECT_EQ(r.cpu->k, 0x00);
        EXPECT_EQ(r.cpu->pc, 0xFF11);
        EXPECT_EQ(r.cpu->db, 0xFD);
        EXPECT_FALSE(r.cpu->mf);
      });
}

struct PaletteCase {
  const char* name;
  uint16_t flags;        // $0775
  uint16_t colour;       // every colour of the run
  uint16_t blend;        // expected at $7E:2D80.. (0 = none written)
  uint8_t db;            // data bank after
};

TEST(Loaders, PaletteRunsToCgramAndTransformsIntoTheBlendSource) {
  const std::vector<PaletteCase> cases = {
      {"no transform", 0x0000, 0x7FFF, 0, 0x80},
      {"tint: 31s against tone 0 give 23s", 0x0008, 0x7FFF, 0x5EF7, 0x8E},
      {"both bits: the remap, sum 93 less 8", 0x4008, 0x7FFF, 0x1357, 0x8E},
      {"remap: $0200 sums to 17", 0x4000, 0x0200, 0x2468, 0x8E},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          for (uint32_t i = 0; i < 4; i++) r.poke16(0xFD8000 + 2 * i, c.colour);
          for (uint32_t s = 0; s < 94; s++) r.poke16(0xFD41D7 + 2 * s, 0x0000);
          r.poke16(0xFD41D7 + 2 * (93 - 8), 0x1357);
          r.poke16(0xFD41D7 + 2 * (17 - 8), 0x2468);
          // The blend routine's masks and limit as the game has them (the
          // image seeds them); those bodies then run in the interpreter.
          r.poke8(0xBBBD3C, 0x1F);
          r.poke8(0xBBBD5B, 0x1F);
          r.poke16(0xBBBD6F, 0x0020);
          r.poke16(0xBBBD74, 0x001F);
        },
        [&](Rig& r) {
          r.snes->ppu->forcedBlank = true;
          r.setRam16(0x0775, c.flags);
          for (uint32_t i = 0; i < 4; i++) r.snes->ram[0x2D80 + 2 * i] = 0xEE;
          r.cpu->db = 0x80;
          ASSERT_TRUE(r.call(GFX_LOAD_PALETTE_FROM, true, 0x8000, 1, 0x7C));
        },
        [&](Rig& r) {
          for (int i = 0; i < 4; i++) EXPECT_EQ(r.snes->ppu->cgram[0x7C + i], c.colour) << i;
          for (uint32_t i = 0; i < 4; i++) {
            uint16_t w = r.ram16(0x2D80 + 2 * i);
            if (c.blend) EXPECT_EQ(w, c.blend) << i;
            else EXPECT_EQ(w, 0x00EE) << i;
          }
          EXPECT_EQ(r.cpu->db, c.db);
          EXPECT_EQ(r.cpu->x, 1);
          EXPECT_EQ(r.cpu->y, 0x7C);
        });
  }
}

}  // namespace
}  // namespace so
