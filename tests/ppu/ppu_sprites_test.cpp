// Sprite evaluation: range and time limits, priority rotation, wrap and
// clipping at the screen edges, overlap order and interlaced rows.

#include <gtest/gtest.h>

#include "ppu_test_util.h"

namespace {

// Sprite n at (x, y), 9-bit x; size select big; tile, palette, priority, flips.
void putSprite(Ppu* ppu, int n, int x, int y, int tile, bool big = false, int palette = 4,
               int prio = 0, bool hflip = false, bool vflip = false, bool table2 = false) {
  ppu->oam[2 * n] = static_cast<uint16_t>((x & 0xFF) | ((y & 0xFF) << 8));
  ppu->oam[2 * n + 1] = static_cast<uint16_t>(tile | (table2 ? 0x100 : 0) | (palette << 9) |
                                              (prio << 12) | (hflip ? 0x4000 : 0) |
                                              (vflip ? 0x8000 : 0));
  int shift = 2 * (n & 3);
  uint8_t& hi = ppu->highOam[n >> 2];
  hi = static_cast<uint8_t>((hi & ~(3 << shift)) | ((((x >> 8) & 1) | (big ? 2 : 0)) << shift));
}

// Every sprite parked at x = -256, which no size reaches
void parkAll(Ppu* ppu) {
  for (int n = 0; n < 128; n++) putSprite(ppu, n, 0x100, 0xF0, 0);
}

// Sprite tiles in table 1 at word 0: tile t has colour (t & 15) in every
// pixel of row r... (colour = 1 + ((t + r) % 15)) so rows and tiles are visible.
int tileColour(int t, int r) { return 1 + ((t * 3 + r) % 15); }

void putSpriteTiles(Ppu* ppu) {
  for (int t = 0; t < 256; t++) {
    uint8_t px[8][8];
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) px[r][c] = static_cast<uint8_t>(tileColour(t, r));
    putTile(ppu, t * 16, 4, px);
  }
}

struct Fixture : PpuFixture {
  Fixture() {
    displayOn();
    write(0x2101, 0x00);  // 8 / 16, table at word 0
    parkAll(ppu);
    putSpriteTiles(ppu);
  }
  void line(int l) {
    for (auto& p : ppu->objPixelBuffer) p = 0;
    ppu_evaluateSprites(ppu, l);
  }
  int px(int x) { return ppu->objPixelBuffer[x]; }
};

}  // namespace

TEST(PpuSprites, VerticalRangeAndWrap) {
  struct Case {
    int objsel, y;
    bool big;
    int line;
    int wantRow;  // -1: not on this line
  };
  const Case cases[] = {
      {0x00, 0, false, 1, 0},    {0x00, 0, false, 8, 7},    {0x00, 0, false, 9, -1},
      {0x00, 10, false, 10, -1}, {0x00, 10, false, 11, 0},  {0x60, 0xF0, true, 1, 16},
      {0x60, 0xF0, true, 16, 31}, {0x60, 0xF0, true, 17, -1}, {0x60, 0xE0, true, 225 + 0, 0},
      // sizes 6 and 7 are square here: 16 / 32 like size 3
      {0xC0, 0, true, 32, 31},   {0xC0, 0, true, 33, -1},   {0xE0, 0, false, 16, 15},
      {0xE0, 0, false, 17, -1},  {0xE0, 0, true, 32, 31},   {0xE0, 0, true, 33, -1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.write(0x2101, c.objsel);
    putSprite(f.ppu, 5, 100, c.y, 0x00, c.big);
    f.line(c.line);
    if (c.wantRow < 0) {
      EXPECT_EQ(f.px(100), 0) << c.y << " line " << c.line;
    } else {
      int tile = (c.wantRow >> 3) << 4;
      EXPECT_EQ(f.px(100), 0x80 + 4 * 16 + tileColour(tile, c.wantRow & 7)) << c.y << " line " << c.line;
    }
  }
}

TEST(PpuSprites, HorizontalEdges) {
  struct Case {
    int x;
    bool big;  // 16 pixels
    int firstX, lastX;  // drawn columns, inclusive (-1: none)
    bool inRange;
  };
  const Case cases[] = {
      {0x1F8, true, 0, 7, true},       // x = -8: the right sliver only
      {0x1F8, false, -1, -1, false},   // 8-pixel sprite at -8: not in range
      {0x1F9, false, 0, 0, true},      // x = -7: one pixel
      {250, true, 250, 255, true},     // second sliver starts at 258
      {0x100, true, -1, -1, false},    // X 256 is x = -256
      {0x1C1, false, -1, -1, false},   // x = -63
      {255, true, 255, 255, true},
  };
  for (const Case& c : cases) {
    Fixture f;
    putSprite(f.ppu, 0, c.x, 0, 0x00, c.big);
    // 32 further sprites on the line after it: range overflow iff it counts
    for (int n = 1; n <= 32; n++) putSprite(f.ppu, n, 20, 0, 0x10, false, 4, 0);
    f.line(1);
    EXPECT_EQ(f.ppu->rangeOver, c.inRange) << c.x;
    f.ppu->rangeOver = false;
    for (int n = 1; n <= 32; n++) putSprite(f.ppu, n, 0x100, 0xF0, 0);
    f.line(1);
    for (int x = 0; x < 256; x++) {
      bool drawn = c.firstX >= 0 && x >= c.firstX && x <= c.lastX;
      EXPECT_EQ(f.px(x) != 0, drawn) << c.x << " at " << x;
    }
  }
}

TEST(PpuSprites, ThirtyThirdSpriteSetsRangeOverAndIsDropped) {
  Fixture f;
  for (int n = 0; n < 33; n++) putSprite(f.ppu, n, n * 7, 0, 0x01, false, n & 7 ? 4 : 5);
  f.line(1);
  EXPECT_TRUE(f.ppu->rangeOver);
  EXPECT_FALSE(f.ppu->timeOver);
  EXPECT_NE(f.px(31 * 7), 0);
  EXPECT_EQ(f.px(32 * 7 + 2), 0);  // sprite 32 (x 224..231) is not drawn
  // during forced blank the line's sprites are not evaluated at all
  f.ppu->rangeOver = false;
  f.write(0x2100, 0x80);
  ppu_runLine(f.ppu, 1);
  EXPECT_FALSE(f.ppu->rangeOver);
  EXPECT_EQ(f.px(0), 0);
}

// The flag stays set for the rest of the frame; the lines after still
// take their sprites, in range order from the rotated first one, up to 32.
TEST(PpuSprites, LinesAfterARangeOverStillTakeTheirSprites) {
  Fixture f;
  for (int n = 0; n < 33; n++) putSprite(f.ppu, n, n * 7, 0, 0x01);
  f.line(1);
  ASSERT_TRUE(f.ppu->rangeOver);
  for (int n = 40; n < 80; n++) putSprite(f.ppu, n, (n - 40) * 6, 40, 0x02, false, n == 79 ? 6 : 4);
  f.write(0x2103, 0x80);  // priority rotation: sprite 76 first (OAM address 76 * 2)
  f.write(0x2102, 76 * 2);
  f.ppu->objPriority = true;
  f.line(41);
  EXPECT_TRUE(f.ppu->rangeOver);
  // 76-79 then 40-67 are taken; 68-75 are dropped
  EXPECT_EQ(f.px(39 * 6 + 3), 0x80 + 6 * 16 + tileColour(2, 0)) << "sprite 79";
  EXPECT_NE(f.px(27 * 6 + 1), 0) << "sprite 67";
  EXPECT_EQ(f.px(30 * 6 + 1), 0) << "sprite 70";
}

TEST(PpuSprites, TimeOverCutsTheFirstCollectedSprite) {
  Fixture f;
  f.write(0x2101, 0x60);  // 16 / 32
  // nine 32-pixel sprites, four slivers each: 36 > 34
  for (int n = 0; n < 9; n++) putSprite(f.ppu, n, n * 24, 0, 0x00, true, 4, 0);
  f.line(1);
  EXPECT_TRUE(f.ppu->timeOver);
  EXPECT_FALSE(f.ppu->rangeOver);
  // sprite 0 is drawn last and loses its slivers at x 16..31, except where
  // sprite 1 (x 24..55) lies
  EXPECT_NE(f.px(0), 0);
  EXPECT_NE(f.px(15), 0);
  EXPECT_EQ(f.px(16), 0);
  EXPECT_EQ(f.px(23), 0);
  EXPECT_NE(f.px(24), 0);
  // with one sprite fewer nothing is cut
  putSprite(f.ppu, 8, 0x100, 0xF0, 0);
  f.ppu->timeOver = false;
  f.line(1);
  EXPECT_FALSE(f.ppu->timeOver);
  EXPECT_NE(f.px(20), 0);
}

TEST(PpuSprites, SliverCountAtTheEdges) {
  // fillers of known sliver counts bring the line to exactly 34 with the
  // probe's expected count (no time over) and then to 35 (time over)
  struct Case {
    int x;
    bool big;  // 16 pixels
    int slivers;
  };
  const Case cases[] = {
      {250, true, 1}, {248, true, 1}, {0x1F8, true, 1}, {0x1F9, true, 2},
      {0, true, 2},   {255, false, 1}, {0x1F9, false, 1},
  };
  for (const Case& c : cases) {
    for (int extra : {0, 1}) {
      Fixture f;
      putSprite(f.ppu, 0, c.x, 0, 0x00, c.big);
      int fill = 34 - c.slivers + extra;
      int n = 1;
      for (; fill >= 2; fill -= 2) putSprite(f.ppu, n++, 100, 0, 0x00, true);
      if (fill) putSprite(f.ppu, n++, 100, 0, 0x00, false);
      f.line(1);
      EXPECT_FALSE(f.ppu->rangeOver);
      EXPECT_EQ(f.ppu->timeOver, extra == 1) << "x " << c.x << " big " << c.big;
    }
  }
}

TEST(PpuSprites, SliversOffScreenAreNotCounted) {
  Fixture f;
  f.write(0x2101, 0xA0);  // 32 / 64
  // 64-pixel sprites at x = 0x1C8 (-56): only the last sliver is on screen
  for (int n = 0; n < 32; n++) putSprite(f.ppu, n, 0x1C8, 0, 0x00, true);
  f.line(1);
  EXPECT_FALSE(f.ppu->timeOver);
  EXPECT_NE(f.px(7), 0);
  EXPECT_EQ(f.px(8), 0);
}

TEST(PpuSprites, OverlapOrderAndPriorityRotation) {
  struct Case {
    int oamadd;     // $2102
    int objPriority;  // $2103 bit 7
    int winner;     // sprite whose pixel shows where 3, 16 and 40 overlap
  };
  const Case cases[] = {
      {0x00, 0, 3},     // lowest number wins
      {0x21, 0, 3},     // rotation off: the address does not matter
      {0x21, 0x80, 16}, // evaluation starts at sprite 16
      {0x22, 0x80, 40}, // starts at 17: 40, ..., 127, 0, ..., 3, ..., 16
  };
  for (const Case& c : cases) {
    Fixture f;
    putSprite(f.ppu, 3, 50, 0, 0x00, false, 5);
    putSprite(f.ppu, 16, 50, 0, 0x00, false, 6);
    putSprite(f.ppu, 40, 50, 0, 0x00, false, 7);
    f.write(0x2102, c.oamadd);
    f.write(0x2103, c.objPriority);
    f.line(1);
    int palette = c.winner == 3 ? 5 : c.winner == 16 ? 6 : 7;
    EXPECT_EQ(f.px(50) >> 4, 8 + palette) << c.oamadd << " " << c.objPriority;
  }
}

TEST(PpuSprites, TransparentPixelsLetLaterSpritesThrough) {
  Fixture f;
  uint8_t hole[8][8] = {};
  hole[0][7] = 3;
  putTile(f.ppu, 0x20 * 16, 4, hole);
  putSprite(f.ppu, 0, 60, 0, 0x20, false, 4, 3);
  putSprite(f.ppu, 1, 60, 0, 0x00, false, 6, 1);
  f.line(1);
  EXPECT_EQ(f.px(67), 0x80 + 4 * 16 + 3);
  EXPECT_EQ(f.ppu->objPriorityBuffer[67], 3);
  EXPECT_EQ(f.px(60), 0x80 + 6 * 16 + tileColour(0, 0));
  EXPECT_EQ(f.ppu->objPriorityBuffer[60], 1);
}

TEST(PpuSprites, TileGridWrapsAndFlips) {
  Fixture f;
  f.write(0x2101, 0xA0 | 0x08 | 0x01);  // 32 / 64, table 1 at $2000, table 2 at $4000
  // table 1: colour = tile column (column 0 transparent); table 2: tile row + 1
  for (int t = 0; t < 256; t++) {
    uint8_t px[8][8];
    for (auto& row : px)
      for (auto& p : row) p = static_cast<uint8_t>(t & 15);
    putTile(f.ppu, 0x2000 + t * 16, 4, px);
    for (auto& row : px)
      for (auto& p : row) p = static_cast<uint8_t>(((t >> 4) + 1) & 15);
    putTile(f.ppu, 0x4000 + t * 16, 4, px);
  }
  auto colour = [&](int x) { return f.px(x) ? f.px(x) - 0x80 - 4 * 16 : 0; };
  // a 64-pixel sprite with tile $FE: columns 14, 15, 0, 1, ... of row 15
  putSprite(f.ppu, 0, 0, 0, 0xFE, true);
  f.line(1);
  const int cols[8] = {14, 15, 0, 1, 2, 3, 4, 5};
  for (int s = 0; s < 8; s++) EXPECT_EQ(colour(s * 8 + 3), cols[s]) << s;
  // horizontally flipped: the columns in reverse
  putSprite(f.ppu, 0, 0, 0, 0xFE, true, 4, 0, true);
  f.line(1);
  for (int s = 0; s < 8; s++) EXPECT_EQ(colour(s * 8 + 3), cols[7 - s]) << s;
  // rows wrap within the grid of table 2: tile row 15 + 1 = 0, never table 1
  putSprite(f.ppu, 0, 0, 0, 0xF0, true, 4, 0, false, false, true);
  f.line(8);
  EXPECT_EQ(colour(0), 0);  // row 15
  f.line(9);
  EXPECT_EQ(colour(0), 1);  // row 0
  // vertically flipped: line 1 shows sprite row 63, tile row 1 + 7
  putSprite(f.ppu, 0, 0, 0, 0x10, true, 4, 0, false, true, true);
  f.line(1);
  EXPECT_EQ(colour(0), 9);
}

TEST(PpuSprites, InterlaceDrawsHalfHeightWithFieldRows) {
  struct Case {
    bool even;
    int line;
    int row;  // sprite row shown, -1: none
    bool vflip = false;
  };
  // 16-pixel sprite at Y 0: 8 lines tall, rows 2r or 2r + 1 by field; a
  // vertical flip mirrors the field row over the full 16 rows (15 - (2r + 1)),
  // not the line over the 8 lines it covers
  const Case cases[] = {{true, 1, 0},        {false, 1, 1},       {true, 4, 6},
                        {false, 8, 15},      {true, 9, -1},       {true, 1, 15, true},
                        {false, 1, 14, true}, {false, 8, 0, true}, {true, 5, 7, true}};
  for (const Case& c : cases) {
    Fixture f;
    f.write(0x2133, 0x02);
    f.ppu->evenFrame = c.even;
    putSprite(f.ppu, 0, 0, 0, 0x00, true, 4, 0, false, c.vflip);
    f.line(c.line);
    if (c.row < 0) {
      EXPECT_EQ(f.px(0), 0);
    } else {
      int tile = (c.row >> 3) << 4;
      EXPECT_EQ(f.px(0), 0x80 + 64 + tileColour(tile, c.row & 7))
          << c.even << " " << c.line << " " << c.vflip;
    }
  }
}
