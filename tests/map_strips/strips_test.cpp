// The strip update entry of family a: column writer a, the column store,
// row writer a (whose flip paths run in the next page and come back) and the
// row store, over one map word per case, interpreted and through the page
// functions. The tiles of block 3 lie at $7E:4060; the immediates place the
// column and the row at the map words $7E:2200-$2207.

#include <gtest/gtest.h>

#include "cpu.h"
#include "strips_rig.h"

namespace strips {
namespace {

constexpr uint16_t MAP = 0x2000, TILES = 0x4000;
constexpr uint16_t EOR_LR = 0x4000, EOR_TB = 0x8000, EOR_BOTH = 0xC000;

void stripImage(Rig& r) {
  // Column writer a.
  r.poke16({{0xB7BE3B, 0xFFF8}, {0xB7BE48, 0x0040}, {0xB7BE5A, 0x0008}, {0xB7BE5E, 0x01F0}, {0xB7BE6B, 0x0000},
            {0xB7BE6E, 0x01F0}, {0xB7BE7B, 0x0018}, {0xB7BE86, 0x0018}, {0xB7BE89, 0x0018}, {0xB7BE97, 0x1B0D},
            {0xB7BEC5, 0x0008}, {0xB7BEC9, 0x1B2D}});
  for (uint32_t a : {0xB7BEDDu, 0xB7BEE5u, 0xB7BEEDu, 0xB7BEF5u}) r.poke16(a, EOR_LR);
  for (uint32_t a : {0xB7BF0Au, 0xB7BF12u, 0xB7BF1Au, 0xB7BF22u}) r.poke16(a, EOR_TB);
  for (uint32_t a : {0xB7BF32u, 0xB7BF3Au, 0xB7BF42u, 0xB7BF4Au}) r.poke16(a, EOR_BOTH);
  // The column store: 16 words from the start of the staging area.
  r.poke16({{0xB7B733, 0x0078}, {0xB7B73C, 0x0000}, {0xB7B741, 0x0020}, {0xB7B74E, 0x0002}, {0xB7B751, 0x003E}});
  // Row writer a, its blocks adjacent.
  r.poke16({{0xB7BF53, 0xFFF8}, {0xB7BF60, 0x0040}, {0xB7BF6A, 0x0000}, {0xB7BF6D, 0x01F0}, {0xB7BF7A, 0x0000},
            {0xB7BF83, 0x0008}, {0xB7BF87, 0x01F0}, {0xB7BF93, 0x0018}, {0xB7BF9C, 0x0018}, {0xB7BF9F, 0x0018},
            {0xB7BFAB, 0x1B0D}, {0xB7BFD6, 0x0002}, {0xB7BFDD, 0x0008}, {0xB7BFE1, 0x1B2D}});
  for (uint32_t a : {0xB7BFF5u, 0xB7BFFDu, 0xB7C005u, 0xB7C00Du}) r.poke16(a, EOR_LR);
  for (uint32_t a : {0xB7C022u, 0xB7C02Au, 0xB7C032u, 0xB7C03Au}) r.poke16(a, EOR_TB);
  for (uint32_t a : {0xB7C04Au, 0xB7C052u, 0xB7C05Au, 0xB7C062u}) r.poke16(a, EOR_BOTH);
  // The row store.
  r.poke16({{0xB7BAB8, 0x00F8}, {0xB7BABE, 0x0000}, {0xB7BAC3, 0x0020}, {0xB7BAD0, 0x0002}, {0xB7BAD3, 0x003E}});
}

struct StripCase {
  const char* name;
  uint16_t mapWord, cameraDx, columnDone, rowDone;
  bool expectWork;
  // The first committed column word and row word: the tile address and the
  // value it is combined with.
  uint16_t colFrom, colEor, rowFrom, rowEor;
};

// Block 3 is at TILES + $60; the mirrored tile column starts 6 bytes on and
// the mirrored tile row $18 bytes on. A set bit 11 moves the block one byte up.
const StripCase kCases[] = {
    {"plain block", 0x0003, 0x0001, 0xFFFF, 0xFFFF, true, TILES + 0x60, 0, TILES + 0x60, 0},
    {"left-right mirror", 0x4003, 0x0001, 0xFFFF, 0xFFFF, true, TILES + 0x66, EOR_LR, TILES + 0x66, EOR_LR},
    {"top-bottom mirror", 0x8003, 0x0001, 0xFFFF, 0xFFFF, true, TILES + 0x78, EOR_TB, TILES + 0x78, EOR_TB},
    {"both mirrors", 0xC003, 0x0001, 0xFFFF, 0xFFFF, true, TILES + 0x7E, EOR_BOTH, TILES + 0x7E, EOR_BOTH},
    {"bit 11 carries into the block address", 0x3803, 0x0000, 0xFFFF, 0xFFFF, true, TILES + 0x61, 0, TILES + 0x61, 0},
    {"leftward scroll takes the left edge", 0x0003, 0xFFFF, 0xFFFF, 0xFFFF, true, 0, 0, 0, 0},
    {"both strips already sent", 0x0003, 0x0001, 0x0100, 0x0000, false, 0, 0, 0, 0},
};

class StripUpdate : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripUpdate, ColumnThenRowOnBothPaths) {
  const StripCase& c = GetParam();
  strips::bothPaths(stripImage, [&](Rig& r) {
    for (uint16_t i = 0; i < 0x2000; i++) r.setRam8(0x7E0000u + TILES + i, uint8_t(i * 7 + 3));
    for (uint16_t i = 0; i < 0x40; i += 2) r.setRam16(0x7E0000u + MAP + 0x1E0 + i, c.mapWord);
    r.setRam16({
        {0x8C, MAP},
        {0x8E, 0x7E7E},    // map bank, exit bank
        {0x1967, TILES},
        {0x196D, 0x0100},  // camera_x
        {0x1973, 0x0000},  // camera_y
        {0x1989, c.cameraDx},
        {0x1985, 0x0000},
        {0x197D, c.columnDone},
        {0x1981, c.rowDone},
        {0x197B, 0x0004},  // left by mode code
        {0x1560, 0x0100},
    });
    ASSERT_TRUE(r.call(0xB7BE2C, true));
    EXPECT_EQ(r.ram16(0x197B), 0u);
    if (!c.expectWork) {
      EXPECT_EQ(r.cpu->db, 0x80);
      EXPECT_EQ(r.ram16(0x1560), 0x0100u);
      return;
    }
    EXPECT_EQ(r.cpu->db, 0x7E);  // bg_exit_bank
    EXPECT_EQ(r.ram16(0x1560), 0x0180u);
    if (c.colFrom) {
      EXPECT_EQ(r.ram16(0x1A0D), uint16_t(r.ram16(0x7E0000u + c.colFrom) ^ c.colEor));
      EXPECT_EQ(r.ram16(0x198D), uint16_t(r.ram16(0x7E0000u + c.rowFrom) ^ c.rowEor));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Family, StripUpdate, ::testing::ValuesIn(kCases), pagerig::caseName<StripCase>);

}  // namespace
}  // namespace strips
