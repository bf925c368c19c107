// Background layers, mode 7, the pixel walk and the line renderer.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ppu_test_util.h"

namespace {

struct Pos {
  int layer;  // 0-3 BG1-BG4, 4 sprites
  int prio;
};

// "O3" is the sprite layer at priority 3, "21" BG2 at priority 1
std::vector<Pos> parseOrder(const std::string& s) {
  std::vector<Pos> out;
  std::istringstream in(s);
  std::string tok;
  while (in >> tok) {
    if (tok[0] == 'O') {
      out.push_back({4, tok[1] - '0'});
    } else {
      out.push_back({tok[0] - '1', tok[1] - '0'});
    }
  }
  return out;
}

struct ModeCase {
  const char* name;
  int bgmode;  // $2105
  int setini;  // $2133
  const char* order;
};

const ModeCase modeCases[] = {
    {"mode 0", 0x00, 0, "O3 11 21 O2 10 20 O1 31 41 O0 30 40"},
    {"mode 1", 0x01, 0, "O3 11 21 O2 10 20 O1 31 O0 30"},
    {"mode 1 BG3 priority", 0x09, 0, "31 O3 11 21 O2 10 20 O1 O0 30"},
    {"mode 2", 0x02, 0, "O3 11 O2 21 O1 10 O0 20"},
    {"mode 3", 0x03, 0, "O3 11 O2 21 O1 10 O0 20"},
    {"mode 4", 0x04, 0, "O3 11 O2 21 O1 10 O0 20"},
    {"mode 5", 0x05, 0, "O3 11 O2 21 O1 10 O0 20"},
    {"mode 6", 0x06, 0, "O3 11 O2 O1 10 O0"},
    {"mode 7", 0x07, 0, "O3 O2 O1 10 O0"},
    {"mode 7 EXTBG", 0x07, 0x40, "O3 O2 21 O1 10 O0 20"},
};

const int bgDepth[8][4] = {{2, 2, 2, 2}, {4, 4, 2, 0}, {4, 4, 0, 0}, {8, 4, 0, 0},
                           {8, 2, 0, 0}, {4, 2, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}};

// Tilemaps at word $0000/$0400/$0800/$0C00, character data at
// $2000/$4000/$5000/$6000 for BG1-BG4.
void standardLayout(PpuFixture& f) {
  f.write(0x2107, 0x00);
  f.write(0x2108, 0x04);
  f.write(0x2109, 0x08);
  f.write(0x210A, 0x0C);
  f.write(0x210B, 0x42);
  f.write(0x210C, 0x65);
}

const int tileBase[4] = {0x2000, 0x4000, 0x5000, 0x6000};

// Every position of BG layer l shows an opaque tile of colour index 1 whose
// tilemap priority bit is prio.
void opaqueBg(PpuFixture& f, int mode, int l, int prio) {
  int d = bgDepth[mode][l];
  putSolidTile(f.ppu, tileBase[l] + 4 * d, d, 1);
  for (int i = 0; i < 0x400; i++) f.ppu->vram[0x400 * l + i] = static_cast<uint16_t>(1 | (prio << 13));
}

// Mode 7: the whole plane is tile 0 filled with pixel value px.
void opaqueMode7(PpuFixture& f, int px) {
  for (int i = 0; i < 64; i++) f.ppu->vram[i] = static_cast<uint16_t>(px << 8);
}

void opaqueSprite(PpuFixture& f, int x, int value, int prio) {
  f.ppu->objPixelBuffer[x] = static_cast<uint8_t>(value);
  f.ppu->objPriorityBuffer[x] = static_cast<uint8_t>(prio);
}

// What the walk finds at (10, 5) on either screen with only the given
// layers enabled.
void setupPositions(PpuFixture& f, const ModeCase& mc, const std::vector<Pos>& shown) {
  f.displayOn();
  standardLayout(f);
  f.write(0x2105, mc.bgmode);
  f.write(0x2133, mc.setini);
  int mode = mc.bgmode & 7;
  int enable = 0;
  int m7px = 0;
  for (const Pos& p : shown) {
    enable |= 1 << p.layer;
    if (p.layer == 4) {
      opaqueSprite(f, 10, 0xC1, p.prio);
    } else if (mode == 7) {
      m7px |= 0x01 | (p.layer == 1 ? p.prio << 7 : 0);
    } else {
      opaqueBg(f, mode, p.layer, p.prio);
    }
  }
  if (mode == 7) opaqueMode7(f, m7px);
  f.write(0x212C, enable);
  f.write(0x212D, enable);
}

}  // namespace

TEST(PpuWalk, PriorityOrderOfEveryMode) {
  for (const ModeCase& mc : modeCases) {
    std::vector<Pos> order = parseOrder(mc.order);
    for (size_t i = 0; i < order.size(); i++) {
      for (size_t j = i; j < order.size(); j++) {
        if (i != j && order[i].layer == order[j].layer) continue;
        // mode 7 BG1 and EXTBG BG2 draw the same pixel; BG1 shows it at any priority
        PpuFixture f;
        std::vector<Pos> shown = {order[i]};
        if (j != i) shown.push_back(order[j]);
        setupPositions(f, mc, shown);
        for (bool sub : {false, true}) {
          int r, g, b;
          int got = ppu_getPixel(f.ppu, 10, 5, sub, &r, &g, &b);
          EXPECT_EQ(got, order[i].layer)
              << mc.name << ": position " << i << " against " << j << (sub ? " (sub)" : "");
        }
      }
    }
  }
}

TEST(PpuWalk, LayersOutsideTheOrderNeverShow) {
  for (const ModeCase& mc : modeCases) {
    std::vector<Pos> order = parseOrder(mc.order);
    int mode = mc.bgmode & 7;
    for (int l = 0; l < 4; l++) {
      for (int prio = 0; prio < 2; prio++) {
        bool listed = false;
        for (const Pos& p : order) listed |= p.layer == l && p.prio == prio;
        if (listed || (mode == 7 && l == 0)) continue;  // mode 7 BG1 has no priority
        if (mode != 7 && bgDepth[mode][l] == 0 && prio == 1) continue;
        PpuFixture f;
        if (mode != 7 && bgDepth[mode][l] == 0) {
          // a layer the mode does not show: fill its map with any opaque tile
          setupPositions(f, mc, {});
          putSolidTile(f.ppu, tileBase[l] + 16, 4, 1);
          for (int i = 0; i < 0x400; i++) f.ppu->vram[0x400 * l + i] = 1;
          f.write(0x212C, 1 << l);
        } else {
          setupPositions(f, mc, {{l, prio}});
        }
        int r, g, b;
        EXPECT_EQ(ppu_getPixel(f.ppu, 10, 5, false, &r, &g, &b), ppu_layerBackdrop)
            << mc.name << " BG" << l + 1 << "/" << prio;
      }
    }
  }
}

TEST(PpuWalk, BackdropScreensAndSpritePalettes) {
  PpuFixture f;
  const ModeCase& mc = modeCases[1];
  setupPositions(f, mc, {{0, 0}});
  f.ppu->cgram[0] = 0x7C1F;
  f.ppu->cgram[1] = 0x03E0;
  int r, g, b;
  // BG1 on the main screen only: the sub screen shows the backdrop
  f.write(0x212D, 0x00);
  EXPECT_EQ(ppu_getPixel(f.ppu, 10, 5, false, &r, &g, &b), 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 31);
  EXPECT_EQ(ppu_getPixel(f.ppu, 10, 5, true, &r, &g, &b), ppu_layerBackdrop);
  EXPECT_EQ(r, 31);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 31);
  struct Case {
    int value;
    int layer;
  };
  const Case sprites[] = {{0x81, 6}, {0xA5, 6}, {0xBF, 6}, {0xC0 + 1, 4}, {0xCF, 4}, {0xFF, 4}};
  for (const Case& c : sprites) {
    f.write(0x212C, 0x10);
    f.ppu->cgram[c.value] = 0x1234;
    opaqueSprite(f, 10, c.value, 2);
    EXPECT_EQ(ppu_getPixel(f.ppu, 10, 5, false, &r, &g, &b), c.layer) << c.value;
    EXPECT_EQ(r, 0x14);
    EXPECT_EQ(g, 0x11);
    EXPECT_EQ(b, 0x04);
  }
}

TEST(PpuWalk, WindowedLayerIsSkippedInsideItsWindow) {
  PpuFixture f;
  setupPositions(f, modeCases[1], {{0, 1}, {1, 0}});
  f.write(0x2126, 8);
  f.write(0x2127, 12);
  f.write(0x2123, 0x02);  // BG1 window 1
  f.write(0x212E, 0x01);  // BG1 windowed on the main screen only
  int r, g, b;
  EXPECT_EQ(ppu_getPixel(f.ppu, 10, 5, false, &r, &g, &b), 1);
  EXPECT_EQ(ppu_getPixel(f.ppu, 13, 5, false, &r, &g, &b), 0);
  EXPECT_EQ(ppu_getPixel(f.ppu, 10, 5, true, &r, &g, &b), 0);
}

// ---------------------------------------------------------------------------
// tile addressing

namespace {

// A tileset of 32 tiles whose pixels say where they came from: in the row
// set the colour index is 8 t + row + 8, in the column set 8 t + col + 8
// (masked to the depth; modes with fewer bits use the palette as well).
enum class Code { Row, Col };

int encode(Code code, int depth, int t, int row, int col) {
  int v = code == Code::Row ? row : col;
  if (depth == 8) return 8 * t + v + 8;
  // 4 bpp: the position and which half of a big tile (t bit 0 or bit 4)
  int half = code == Code::Row ? (t >> 4) & 1 : t & 1;
  return v + 8 * half;  // 0 at the first pixel of an even tile: transparent
}

void putTileset(Ppu* ppu, int adr, int depth, Code code) {
  for (int t = 0; t < 32; t++) {
    uint8_t px[8][8];
    for (int row = 0; row < 8; row++)
      for (int col = 0; col < 8; col++) px[row][col] = static_cast<uint8_t>(encode(code, depth, t, row, col));
    putTile(ppu, adr + t * 4 * depth, depth, px);
  }
}

struct MapCfg {
  bool wide, high, big;
};

// Map cell contents: even tile 0-12 (so t+1, t+16, t+17 stay in the set),
// palette and flips from a hash of the cell.
uint16_t cellEntry(int cx, int cy) {
  int h = cx * 131 + cy * 71 + ((cx * cy) >> 2);
  int t = 2 * ((cx * 7 + cy * 3) % 7);
  int q = (cx + 2 * cy) & 7;
  return static_cast<uint16_t>(t | (q << 10) | (((h >> 1) & 1) << 14) | (((h >> 2) & 1) << 15));
}

// Writes the map in the console's layout: 32 x 32 screens, the right one
// after the left, the lower pair after the upper.
void putMap(Ppu* ppu, int base, MapCfg m) {
  int cw = m.wide ? 64 : 32, ch = m.high ? 64 : 32;
  for (int cy = 0; cy < ch; cy++) {
    for (int cx = 0; cx < cw; cx++) {
      int screen = (cx >= 32 ? 1 : 0) + (cy >= 32 ? (m.wide ? 2 : 1) : 0);
      ppu->vram[base + screen * 0x400 + (cy & 31) * 32 + (cx & 31)] = cellEntry(cx, cy);
    }
  }
}

// The value the layer must show at layer coordinates (lx, ly).
int expectedValue(MapCfg m, int tw, int th, int depth, Code code, int lx, int ly) {
  int cw = m.wide ? 64 : 32, ch = m.high ? 64 : 32;
  lx %= cw * tw;
  ly %= ch * th;
  uint16_t e = cellEntry(lx / tw, ly / th);
  int px = lx % tw, py = ly % th;
  if (e & 0x4000) px = tw - 1 - px;
  if (e & 0x8000) py = th - 1 - py;
  int t = (e & 0x3FF) + px / 8 + 16 * (py / 8);
  int idx = encode(code, depth, t, py % 8, px % 8);
  int q = (e >> 10) & 7;
  return idx ? idx + q * (1 << depth) : 0;
}

}  // namespace

TEST(PpuBackground, TileAddressingUnderScroll) {
  struct ModeCfg {
    int mode, depth;
    bool hires;
  };
  const ModeCfg modes[] = {{3, 8, false}, {1, 4, false}, {5, 4, true}};
  const int scrolls[] = {0, 1, 7, 8, 255, 256, 511, 1023};
  const int lines[] = {1, 8, 100, 224};
  for (const ModeCfg& mc : modes) {
    for (int cfg = 0; cfg < 8; cfg++) {
      MapCfg m{(cfg & 1) != 0, (cfg & 2) != 0, (cfg & 4) != 0};
      for (Code code : {Code::Row, Code::Col}) {
        PpuFixture f;
        f.write(0x2105, mc.mode | (m.big ? 0x10 : 0));
        f.write(0x2107, (m.wide ? 1 : 0) | (m.high ? 2 : 0));
        f.write(0x210B, 0x02);
        putMap(f.ppu, 0, m);
        putTileset(f.ppu, 0x2000, mc.depth, code);
        int tw = (m.big || mc.hires) ? 16 : 8, th = m.big ? 16 : 8;
        for (int hs : scrolls) {
          int vs = scrolls[(hs * 7 + cfg) % 8];
          f.write16(0x210D, hs);
          f.write16(0x210E, vs);
          for (int y : lines) {
            for (int x = 0; x < 256; x++) {
              for (bool sub : {false, true}) {
                if (sub && !mc.hires) continue;
                int lx = mc.hires ? 2 * (x + hs) + (sub ? 0 : 1) : x + hs;
                int want = expectedValue(m, tw, th, mc.depth, code, lx, y + vs);
                int prio = 0;
                int got = ppu_getPixelForBgLayer(f.ppu, x, y, 0, prio, sub);
                ASSERT_EQ(got, want) << "mode " << mc.mode << " cfg " << cfg << " code "
                                     << int(code) << " hs " << hs << " vs " << vs << " x " << x
                                     << " y " << y << " sub " << sub;
              }
            }
          }
        }
      }
    }
  }
}

TEST(PpuBackground, InterlacedHiresSamplesFieldLines) {
  // modes 5 and 6 with interlace: layer line 2y + 1 on odd fields, 2y on
  // even ones, and 2y (with column 2x) whenever the layer's mosaic is on
  struct Case {
    bool even, mosaic;
    int dy;  // layer line - 2 y
  };
  const Case cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}, {true, true, 0}};
  for (const Case& c : cases) {
    for (Code code : {Code::Row, Code::Col}) {
      PpuFixture f;
      MapCfg m{false, false, false};
      f.write(0x2105, 0x05);
      f.write(0x2133, 0x01);
      f.write(0x210B, 0x02);
      putMap(f.ppu, 0, m);
      putTileset(f.ppu, 0x2000, 4, code);
      f.ppu->evenFrame = c.even;
      if (c.mosaic) f.write(0x2106, 0x01);  // size 1: the layer flag alone
      f.write16(0x210E, 3);
      for (int y : {1, 2, 50, 111}) {
        for (int x = 0; x < 256; x += 3) {
          int lx = c.mosaic ? 2 * x : 2 * x + 1;
          int want = expectedValue(m, 16, 8, 4, code, lx, 2 * y + c.dy + 3);
          ASSERT_EQ(ppu_getPixelForBgLayer(f.ppu, x, y, 0, false, false), want)
              << c.even << " " << c.mosaic << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(PpuBackground, PriorityBitSelectsThePass) {
  PpuFixture f;
  standardLayout(f);
  f.write(0x2105, 0x01);
  opaqueBg(f, 1, 0, 1);
  EXPECT_EQ(ppu_getPixelForBgLayer(f.ppu, 3, 3, 0, true, false), 1);
  EXPECT_EQ(ppu_getPixelForBgLayer(f.ppu, 3, 3, 0, false, false), 0);
}

TEST(PpuBackground, ColourDepthsAndPalettes) {
  // each pixel's index uses every plane of its depth: idx = 37 (r*8+c) + 5 masked
  struct Case {
    int mode, layer, depth, paletteSize, paletteOffset;
    int tile = 3;  // all ten bits of the number count
  };
  const Case cases[] = {
      {0, 0, 2, 4, 0},  {0, 1, 2, 4, 32}, {0, 2, 2, 4, 64}, {0, 3, 2, 4, 96}, {1, 0, 4, 16, 0},
      {1, 2, 2, 4, 0},  {3, 0, 8, 256, 0}, {3, 1, 4, 16, 0}, {4, 1, 2, 4, 0},  {2, 1, 4, 16, 0},
      {1, 0, 4, 16, 0, 0x203}, {0, 3, 2, 4, 96, 0x3F1},
  };
  for (const Case& c : cases) {
    PpuFixture f;
    standardLayout(f);
    f.write(0x2105, c.mode);
    uint8_t px[8][8];
    int mask = (1 << c.depth) - 1;
    for (int r = 0; r < 8; r++)
      for (int col = 0; col < 8; col++) px[r][col] = static_cast<uint8_t>((37 * (r * 8 + col) + 5) & mask);
    putTile(f.ppu, tileBase[c.layer] + c.tile * 4 * c.depth, c.depth, px);
    for (int i = 0; i < 0x400; i++) f.ppu->vram[0x400 * c.layer + i] = static_cast<uint16_t>(c.tile | (5 << 10));
    for (int y = 1; y < 9; y++) {
      for (int x = 0; x < 8; x++) {
        int idx = px[y & 7][x];
        int want = idx ? idx + 5 * c.paletteSize + c.paletteOffset : 0;
        ASSERT_EQ(ppu_getPixelForBgLayer(f.ppu, x, y, c.layer, false, false), want)
            << "mode " << c.mode << " BG" << c.layer + 1 << " tile " << c.tile << " " << x << "," << y;
      }
    }
  }
}

TEST(PpuBackground, DirectColour) {
  PpuFixture f;
  f.displayOn();
  standardLayout(f);
  f.write(0x2105, 0x03);
  f.write(0x2130, 0x01);
  f.write(0x212C, 0x01);
  putSolidTile(f.ppu, 0x2000 + 32, 8, 0xFF);
  for (int i = 0; i < 0x400; i++) f.ppu->vram[i] = 1 | (2 << 10);
  int r, g, b;
  EXPECT_EQ(ppu_getPixel(f.ppu, 0, 1, false, &r, &g, &b), 0);
  EXPECT_EQ(r, 28);
  EXPECT_EQ(g, 30);
  EXPECT_EQ(b, 24);
  // each palette bit is the lowest bit of one component: 0 red, 1 green, 2 blue
  struct Case {
    int palette, r, g, b;
  };
  const Case palettes[] = {{0, 28, 28, 24}, {1, 30, 28, 24}, {4, 28, 28, 28}, {5, 30, 28, 28}, {7, 30, 30, 28}};
  for (const Case& c : palettes) {
    for (int i = 0; i < 0x400; i++) f.ppu->vram[i] = static_cast<uint16_t>(1 | (c.palette << 10));
    ppu_getPixel(f.ppu, 0, 1, false, &r, &g, &b);
    EXPECT_EQ((r << 10) | (g << 5) | b, (c.r << 10) | (c.g << 5) | c.b) << "palette " << c.palette;
  }
  for (int i = 0; i < 0x400; i++) f.ppu->vram[i] = 1 | (2 << 10);
  // the same value through CGRAM when direct colour is off
  f.write(0x2130, 0x00);
  f.ppu->cgram[0xFF] = 0x0421;
  ppu_getPixel(f.ppu, 0, 1, false, &r, &g, &b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(b, 1);
  // BG2 of mode 3 has 4 bits: never direct
  f.write(0x2130, 0x01);
  f.write(0x212C, 0x02);
  putSolidTile(f.ppu, 0x4000 + 16, 4, 0x3);
  for (int i = 0; i < 0x400; i++) f.ppu->vram[0x400 + i] = 1 | (2 << 10);
  f.ppu->cgram[0x23] = 0x7FFF;
  EXPECT_EQ(ppu_getPixel(f.ppu, 0, 1, false, &r, &g, &b), 1);
  EXPECT_EQ(r, 31);
}

// ---------------------------------------------------------------------------
// offset-per-tile

TEST(PpuBackground, OffsetPerTile) {
  struct Case {
    const char* what;
    int mode, layer;
    int hs, bg3hs;
    int x;
    uint16_t row0, row1;  // offset-table entries used by the column
    int wantLx, wantDy;   // layer x, and the line offset (-1: the layer's vScroll)
    int bg3vs = 0;        // BG3 vertical scroll, with BG3's map 64 high
    bool bg3wide = false;  // BG3's map also 64 wide: its lower half follows at +0x800
    bool bg3big = false;   // BG3 16 x 16 tiles: offset entries are read 16 pixels apart
  };
  // BG1 scroll 3, vScroll 20; offset entries in BG3's map at column (c - 1)
  const Case cases[] = {
      {"first column untouched", 2, 0, 3, 0, 4, 0x2010, 0x2005, 7, -1},
      {"second column, both", 2, 0, 3, 0, 6, 0x2010, 0x2005, 25, 5},
      {"fine bits kept", 2, 0, 3, 0, 11, 0x2010, 0x2005, 30, 5},
      {"BG2 ignores BG1 bits", 2, 1, 3, 0, 6, 0x2010, 0x2005, 9, -1},
      {"BG2 valid bit", 2, 1, 3, 0, 6, 0x4010, 0x4005, 25, 5},
      {"vertical only", 2, 0, 3, 0, 6, 0x0010, 0x2005, 9, 5},
      {"BG3 scroll picks the entry", 2, 0, 3, 8, 6, 0x2010, 0x2005, 25, 5},
      {"mode 4 horizontal", 4, 0, 3, 0, 6, 0x2010, 0x2005, 25, -1},
      {"mode 4 vertical", 4, 0, 3, 0, 6, 0xA007, 0x2005, 9, 7},
      {"mode 4 vertical, invalid", 4, 0, 3, 0, 6, 0x8007, 0x2005, 9, -1},
      {"mode 6 wide columns", 6, 0, 3, 0, 6, 0x2010, 0x2005, 51, 5},
      {"mode 6 keeps four fine bits", 6, 0, 3, 0, 10, 0x2010, 0x2005, 59, 5},
      {"offset table in BG3's lower half", 2, 0, 3, 0, 6, 0x2010, 0x2005, 25, 5, 256},
      {"lower half of a 64 x 64 offset table", 2, 0, 3, 0, 6, 0x2010, 0x2005, 25, 5, 256, true},
      // 264 = 16.5 big rows, still in the upper half of a 64-high map
      {"BG3 big tiles", 2, 0, 3, 0, 6, 0x2010, 0x2005, 25, 5, 264, false, true},
  };
  for (const Case& c : cases) {
    PpuFixture f;
    standardLayout(f);
    f.write(0x2105, c.mode | (c.bg3big ? 0x40 : 0));
    MapCfg m{false, false, false};
    int depth = c.mode == 4 && c.layer == 0 ? 8 : c.layer == 1 && c.mode == 4 ? 2 : 4;
    if (depth == 2) continue;
    putMap(f.ppu, 0x400 * c.layer, m);
    putTileset(f.ppu, tileBase[c.layer], depth, Code::Col);
    int reg = 0x210D + 2 * c.layer;
    f.write16(reg, c.hs);
    f.write16(reg + 1, 20);
    f.write16(0x2111, c.bg3hs);
    f.write16(0x2112, c.bg3vs);
    f.write(0x2109, 0x08 | 0x02 | (c.bg3wide ? 0x01 : 0));
    const int shift = c.bg3big ? 4 : 3;
    int col = c.bg3hs >> shift;  // the entry the first offset column reads
    int lowerHalf = c.bg3wide ? 0x800 : 0x400;
    int rows = 0x800 + (c.bg3vs & (0x20 << shift) ? lowerHalf : 0) + ((c.bg3vs >> shift) & 31) * 32;
    f.ppu->vram[rows + col] = c.row0;
    f.ppu->vram[rows + 32 + col] = c.row1;
    // the column before it holds valid offsets that the leftmost, partly
    // scrolled screen column must never read
    f.ppu->vram[rows + ((col + 31) & 31)] = 0x63F8;
    f.ppu->vram[rows + 32 + ((col + 31) & 31)] = 0x63F8;
    int y = 9;
    int ly = c.wantDy < 0 ? y + 20 : y + c.wantDy;
    if (c.mode == 6) ly = y + c.wantDy;
    int tw = c.mode == 6 ? 16 : 8;
    int want = expectedValue(m, tw, 8, depth, Code::Col, c.wantLx, ly);
    // and the same with the row-coded tileset, so the line is checked too
    EXPECT_EQ(ppu_getPixelForBgLayer(f.ppu, c.x, y, c.layer, false, false), want) << c.what;
    putTileset(f.ppu, tileBase[c.layer], depth, Code::Row);
    want = expectedValue(m, tw, 8, depth, Code::Row, c.wantLx, ly);
    EXPECT_EQ(ppu_getPixelForBgLayer(f.ppu, c.x, y, c.layer, false, false), want) << c.what;
  }
}

TEST(PpuBackground, OffsetPerTileMode4Bg2) {
  // BG2 of mode 4 (2 bpp): one solid tile whose palette names the map cell,
  // (cx + 3 cy) & 7, so the value 1 + 4 palette shows where the fetch went.
  // Screen x 6 with scroll 3 is in the second column: offset entry 0 applies.
  struct Case {
    const char* what;
    uint16_t entry;
    int cx, cy;
  };
  const Case cases[] = {
      {"horizontal, BG2's bit", 0x4010, 3, 1},
      {"horizontal, BG1's bit only", 0x2010, 1, 1},
      {"vertical, BG2's bit", 0xC008, 1, 2},
      {"vertical, BG1's bit only", 0xA008, 1, 1},
  };
  for (const Case& c : cases) {
    PpuFixture f;
    standardLayout(f);
    f.write(0x2105, 0x04);
    putSolidTile(f.ppu, tileBase[1] + 8, 2, 1);
    for (int cy = 0; cy < 32; cy++)
      for (int cx = 0; cx < 32; cx++)
        f.ppu->vram[0x400 + cy * 32 + cx] = static_cast<uint16_t>(1 | (((cx + 3 * cy) & 7) << 10));
    f.write16(0x210F, 3);
    f.ppu->vram[0x800] = c.entry;
    int want = 1 + 4 * ((c.cx + 3 * c.cy) & 7);
    EXPECT_EQ(ppu_getPixelForBgLayer(f.ppu, 6, 9, 1, false, false), want) << c.what;
  }
}

// ---------------------------------------------------------------------------
// mosaic

TEST(PpuBackground, MosaicRepeatsTheTopLeftPixelOfEachBlock) {
  // mode 7 with both flips as well: the block's first line and column are
  // taken before the flips mirror them
  struct Case {
    int mode, m7sel;
  };
  const Case cases[] = {{1, 0}, {5, 0}, {7, 0}, {7, 0x03}};
  for (const Case& c : cases) {
    const int mode = c.mode;
    for (int size : {2, 4, 16}) {
      PpuFixture mosaic, plain;
      for (PpuFixture* f : {&mosaic, &plain}) {
        std::mt19937 rng(99);
        for (auto& w : f->ppu->vram) w = static_cast<uint16_t>(rng());
        f->displayOn();
        standardLayout(*f);
        f->write(0x2105, mode);
        f->write(0x211A, c.m7sel);
        f->write16(0x211B, 0x0120);
        f->write16(0x211C, 0x0030);
        f->write16(0x211D, 0xFFD0);
        f->write16(0x211E, 0x0110);
        f->write(0x212C, 0x01);
        f->write(0x212D, 0x01);
        f->write16(0x210D, 37);
      }
      mosaic.snes->vPos = 3;  // blocks counted from line 3
      mosaic.write(0x2106, ((size - 1) << 4) | 0x01);
      for (int y = 3; y < 3 + 2 * size; y++) {
        int y0 = y - (y - 3) % size;
        if (mode == 7) {
          ppu_calculateMode7Starts(mosaic.ppu, y);
          ppu_calculateMode7Starts(plain.ppu, y0);
        }
        for (int x = 0; x < 256; x++) {
          int r1, g1, b1, r2, g2, b2;
          int l1 = ppu_getPixel(mosaic.ppu, x, y, false, &r1, &g1, &b1);
          // in mode 5 a mosaic block samples the even column, as the sub screen does
          int l2 = ppu_getPixel(plain.ppu, x - x % size, y0, mode == 5, &r2, &g2, &b2);
          ASSERT_EQ(l1, l2) << mode << "/" << c.m7sel << " " << size << " " << x << "," << y;
          ASSERT_EQ((r1 << 10) | (g1 << 5) | b1, (r2 << 10) | (g2 << 5) | b2)
              << mode << "/" << c.m7sel << " " << size << " " << x << "," << y;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// mode 7

namespace {

// Map cells hold tile (cx & 31) in the u pass and 32 + (cy & 31) in the v
// pass; tile t < 32 has pixel 8 t + px, tile 32 + t pixel 8 t + py, so a
// pixel reads back as the map coordinate modulo 256.
void putMode7(Ppu* ppu, bool vPass) {
  for (int cy = 0; cy < 128; cy++)
    for (int cx = 0; cx < 128; cx++)
      ppu->vram[cy * 128 + cx] = static_cast<uint16_t>((ppu->vram[cy * 128 + cx] & 0xFF00) |
                                                       (vPass ? 32 + (cy & 31) : cx & 31));
  for (int t = 0; t < 64; t++)
    for (int py = 0; py < 8; py++)
      for (int px = 0; px < 8; px++) {
        int v = t < 32 ? 8 * t + px : 8 * (t - 32) + py;
        uint16_t& w = ppu->vram[t * 64 + py * 8 + px];
        w = static_cast<uint16_t>((w & 0xFF) | (v << 8));
      }
}

}  // namespace

TEST(PpuMode7, PlaneTransforms) {
  struct Case {
    const char* what;
    int a, b, c, d, cx, cy, h, v;
    int flip;  // $211A bits 0-1
    // expected map coordinate as a function of screen (x, y)
    int (*u)(int x, int y);
    int (*vv)(int x, int y);
  };
  const Case cases[] = {
      {"identity", 0x100, 0, 0, 0x100, 0, 0, 0, 0, 0, [](int x, int) { return x; },
       [](int, int y) { return y; }},
      {"scroll", 0x100, 0, 0, 0x100, 0, 0, 100, 300, 0, [](int x, int) { return x + 100; },
       [](int, int y) { return y + 300; }},
      {"shrink by 2", 0x200, 0, 0, 0x200, 0, 0, 0, 0, 0, [](int x, int) { return 2 * x; },
       [](int, int y) { return 2 * y; }},
      {"zoom by 2", 0x80, 0, 0, 0x80, 0, 0, 0, 0, 0, [](int x, int) { return x / 2; },
       [](int, int y) { return y / 2; }},
      {"quarter turn about (128,112)", 0, 0x100, -0x100, 0, 128, 112, 0, 0, 0,
       [](int, int y) { return 128 + y - 112; }, [](int x, int) { return 112 - (x - 128); }},
      // products are cut to multiples of 64: C H = 100 counts as 64
      {"shear with truncated products", 0x100, 0, 1, 0x100, 0, 0, 100, 0, 0,
       [](int x, int) { return x + 100; }, [](int x, int y) { return y + (x >= 192 ? 1 : 0); }},
      {"x flip", 0x100, 0, 0, 0x100, 0, 0, 0, 0, 1, [](int x, int) { return 255 - x; },
       [](int, int y) { return y; }},
      {"y flip", 0x100, 0, 0, 0x100, 0, 0, 0, 0, 2, [](int x, int) { return x; },
       [](int, int y) { return 255 - y; }},
  };
  for (const Case& c : cases) {
    for (bool vPass : {false, true}) {
      PpuFixture f;
      putMode7(f.ppu, vPass);
      f.write(0x2105, 0x07);
      f.write(0x211A, c.flip);
      f.write16(0x211B, c.a & 0xFFFF);
      f.write16(0x211C, c.b & 0xFFFF);
      f.write16(0x211D, c.c & 0xFFFF);
      f.write16(0x211E, c.d & 0xFFFF);
      f.write16(0x211F, c.cx);
      f.write16(0x2120, c.cy);
      f.write16(0x210D, c.h);
      f.write16(0x210E, c.v);
      for (int y : {1, 50, 112, 224}) {
        ppu_calculateMode7Starts(f.ppu, y);
        for (int x = 0; x < 256; x++) {
          int want = (vPass ? c.vv(x, y) : c.u(x, y)) & 0xFF;  // the map wraps
          ASSERT_EQ(ppu_getPixelForMode7(f.ppu, x, 0, false), want)
              << c.what << (vPass ? " v" : " u") << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(PpuMode7, OutsideTheMap) {
  // identity scrolled 16 left and 8 up: columns 0-15 and line 1-7 lie outside
  struct Case {
    int sel;       // $211A
    int expectOut; // -1 wrap, -2 tile 0, -3 transparent
  };
  const Case cases[] = {{0x00, -1}, {0x40, -1}, {0xC0, -2}, {0x80, -3}};
  for (const Case& c : cases) {
    PpuFixture f;
    putMode7(f.ppu, false);
    // tile 0 in the u pass shows 8*0 + px; make it distinctive
    for (int i = 0; i < 64; i++) f.ppu->vram[i] = static_cast<uint16_t>((f.ppu->vram[i] & 0xFF) | ((0xE0 | (i & 7)) << 8));
    f.displayOn();
    f.write(0x2105, 0x07);
    f.write(0x211A, c.sel);
    f.write16(0x211B, 0x100);
    f.write16(0x211E, 0x100);
    f.write16(0x210D, 0x1FF0);  // -16
    f.write(0x212C, 0x01);
    f.ppu->cgram[0] = 0x1111;
    ppu_calculateMode7Starts(f.ppu, 20);
    for (int x = 0; x < 32; x++) {
      int u = x - 16;
      int want;
      if (u >= 0) {
        want = (u & 0xFF);
        if ((u >> 3) % 32 == 0) want = 0xE0 | (u & 7);  // cells of tile 0
      } else if (c.expectOut == -1) {
        want = ((u & 1023) >> 3) % 32 == 0 ? 0xE0 | (u & 7) : (u & 0xFF);
      } else if (c.expectOut == -2) {
        want = 0xE0 | (u & 7);
      } else {
        want = 0;
      }
      EXPECT_EQ(ppu_getPixelForMode7(f.ppu, x, 0, false), want) << c.sel << " x " << x;
      int r, g, b;
      int layer = ppu_getPixel(f.ppu, x, 20, false, &r, &g, &b);
      EXPECT_EQ(layer, want ? 0 : ppu_layerBackdrop) << c.sel << " x " << x;
    }
  }
}

TEST(PpuMode7, ScrollMinusCentreKeepsTenBits) {
  // H = 1500 - 0 reduces to 476: inside the map even with the large field
  PpuFixture f;
  putMode7(f.ppu, false);
  f.write(0x2105, 0x07);
  f.write(0x211A, 0x80);
  f.write16(0x211B, 0x100);
  f.write16(0x211E, 0x100);
  f.write16(0x210D, 1500);
  ppu_calculateMode7Starts(f.ppu, 10);
  for (int x = 0; x < 256; x++) ASSERT_EQ(ppu_getPixelForMode7(f.ppu, x, 0, false), (x + 476) & 0xFF) << x;
}

TEST(PpuMode7, EdgesOfTheMap) {
  // identity plane scrolled so that screen (100, line 100) lands on map
  // pixel (u, v): 0-1023 on both axes is the map, one pixel beyond is outside
  // (the scroll offsets themselves keep 10 bits, so the screen position
  // carries the rest). Every cell holds tile 1 (pixel 0x22) except cell
  // (127, 127) with tile 2 (0x33) and cell (63, 127) with tile 3 (0x44);
  // tile 0, the fill tile, has pixel 0x11.
  struct Case {
    int sel;  // $211A
    int u, v;
    int want;
  };
  const Case cases[] = {
      {0x80, 0, 0, 0x22},    {0x80, 1023, 1023, 0x33}, {0x80, 1023, 0, 0x22}, {0x80, 0, 1023, 0x22},
      {0x80, 1024, 0, 0},    {0x80, 0, 1024, 0},       {0x80, -1, 500, 0},    {0x80, 500, -1, 0},
      {0xC0, 1024, 0, 0x11}, {0xC0, -1, -1, 0x11},     {0xC0, 1023, 1023, 0x33},
      // without the large field the map repeats on both axes
      {0x00, -1, -1, 0x33},  {0x00, 1024, 1024, 0x22}, {0x00, -513, -1, 0x44}, {0x40, -513, -1, 0x44},
  };
  for (const Case& c : cases) {
    PpuFixture f;
    for (int i = 0; i < 0x4000; i++) f.ppu->vram[i] = 0x0001;
    f.ppu->vram[127 * 128 + 127] = 0x0002;
    f.ppu->vram[127 * 128 + 63] = 0x0003;
    const int pixels[4] = {0x11, 0x22, 0x33, 0x44};
    for (int t = 0; t < 4; t++)
      for (int i = 0; i < 64; i++) f.ppu->vram[t * 64 + i] |= static_cast<uint16_t>(pixels[t] << 8);
    f.write(0x2105, 0x07);
    f.write(0x211A, c.sel);
    f.write16(0x211B, 0x100);
    f.write16(0x211E, 0x100);
    f.write16(0x210D, (c.u - 100) & 0x1FFF);
    f.write16(0x210E, (c.v - 100) & 0x1FFF);
    ppu_calculateMode7Starts(f.ppu, 100);
    EXPECT_EQ(ppu_getPixelForMode7(f.ppu, 100, 0, false), c.want)
        << std::hex << c.sel << std::dec << " " << c.u << "," << c.v;
  }
}

TEST(PpuMode7, ExtBgSplitsThePriorityBit) {
  PpuFixture f;
  opaqueMode7(f, 0x85);
  f.write(0x2105, 0x07);
  f.write(0x2133, 0x40);
  ppu_calculateMode7Starts(f.ppu, 1);
  EXPECT_EQ(ppu_getPixelForMode7(f.ppu, 0, 0, false), 0x85);
  EXPECT_EQ(ppu_getPixelForMode7(f.ppu, 0, 0, true), 0x85);
  EXPECT_EQ(ppu_getPixelForMode7(f.ppu, 0, 1, true), 0x05);
  EXPECT_EQ(ppu_getPixelForMode7(f.ppu, 0, 1, false), 0);
  opaqueMode7(f, 0x80);  // priority set but no colour: transparent
  EXPECT_EQ(ppu_getPixelForMode7(f.ppu, 0, 1, true), 0);
  // direct colour applies to the 8-bit BG1 only
  f.displayOn();
  f.write(0x2130, 0x01);
  opaqueMode7(f, 0x07);
  f.write(0x212C, 0x01);
  int r, g, b;
  EXPECT_EQ(ppu_getPixel(f.ppu, 0, 1, false, &r, &g, &b), 0);
  EXPECT_EQ(r, 28);
  f.write(0x212C, 0x02);
  f.ppu->cgram[7] = 0x0001;
  EXPECT_EQ(ppu_getPixel(f.ppu, 0, 1, false, &r, &g, &b), 1);
  EXPECT_EQ(r, 1);
}

// ---------------------------------------------------------------------------
// the line renderer against the per-pixel stage

namespace {

void randomState(PpuFixture& f, std::mt19937& rng) {
  for (auto& w : f.ppu->vram) w = static_cast<uint16_t>(rng());
  for (auto& w : f.ppu->cgram) w = static_cast<uint16_t>(rng());
  for (auto& w : f.ppu->oam) w = static_cast<uint16_t>(rng());
  for (auto& b : f.ppu->highOam) b = static_cast<uint8_t>(rng());
  // sparse tiles so that rear layers show through
  for (int i = 0; i < 0x8000; i += 1 + static_cast<int>(rng() % 3)) f.ppu->vram[i] &= rng();
  for (int i = 0; i < 400; i++) {
    int reg = 0x2101 + static_cast<int>(rng() % 0x33);
    if (reg == 0x2104 || reg == 0x2118 || reg == 0x2119 || reg == 0x2122) continue;
    f.write(reg, static_cast<int>(rng() & 0xFF));
  }
  if (rng() % 4 == 0) f.write(0x2106, static_cast<int>(rng() & 0xFF));
  f.write(0x2100, rng() % 8 == 0 ? 0x80 : static_cast<int>(rng() & 0x0F));
  f.ppu->evenFrame = rng() & 1;
  f.ppu->pixelOutputFormat = rng() & 1;
}

}  // namespace

// Four random lines of f rendered by both forms must give the same bytes.
static void expectLinesMatch(PpuFixture& f, std::mt19937& rng, int seed) {
  std::vector<uint8_t> fast(2048);
  for (int k = 0; k < 4; k++) {
    int line = 1 + static_cast<int>(rng() % 239);
    ppu_runLine(f.ppu, line);
    int row = f.ppu->evenFrame ? line - 1 : line + 238;
    uint8_t* p = f.ppu->pixelBuffer + row * 2048;
    std::memcpy(fast.data(), p, 2048);
    std::memset(p, 0xEE, 2048);
    for (int x = 0; x < 256; x++) ppu_handlePixel(f.ppu, x, line);
    // the fourth byte of each pixel is written by neither
    for (int i = 0; i < 2048; i++) {
      int fmt = f.ppu->pixelOutputFormat;
      if ((i & 3) == (fmt ? 0 : 3)) p[i] = fast[i];
    }
    ASSERT_EQ(std::memcmp(fast.data(), p, 2048), 0)
        << "seed " << seed << " line " << line << " mode " << int(f.ppu->mode);
  }
}

TEST(PpuLine, LineRendererMatchesPerPixelStage) {
  std::mt19937 rng(2024);
  for (int seed = 0; seed < 300; seed++) {
    PpuFixture f;
    randomState(f, rng);
    expectLinesMatch(f, rng, seed);
    if (HasFatalFailure()) return;
  }
}

// With no sub screen in the math and clipping and math either always or
// never (so the colour window has no effect) the renderer takes a shorter
// path.
TEST(PpuLine, LineRendererMatchesPerPixelStageWithoutWindowOrSubScreenMath) {
  std::mt19937 rng(77);
  for (int seed = 0; seed < 300; seed++) {
    PpuFixture f;
    randomState(f, rng);
    int clip = (rng() & 1) ? 0xC0 : 0x00, prevent = (rng() & 1) ? 0x30 : 0x00;
    f.write(0x2130, clip | prevent | static_cast<int>(rng() & 0x01));  // bit 0: direct colour
    if (seed % 3 == 0) f.write(0x2131, 0);
    if (seed % 2 == 0) f.write(0x2133, 0);  // no pseudo hi-res
    expectLinesMatch(f, rng, seed);
    if (HasFatalFailure()) return;
  }
}

// Mode 7 lines with every flip, field and fill setting, and positions that
// leave the field on either side.
TEST(PpuLine, LineRendererMatchesPerPixelStageInModeSeven) {
  std::mt19937 rng(7);
  for (int seed = 0; seed < 200; seed++) {
    PpuFixture f;
    randomState(f, rng);
    f.write(0x2105, 7);
    f.write(0x211A, static_cast<int>(rng() & 0xC3));
    for (int reg = 0x211B; reg <= 0x2120; reg++) {
      f.write(reg, static_cast<int>(rng() & 0xFF));
      f.write(reg, static_cast<int>(rng() & 0xFF));
    }
    expectLinesMatch(f, rng, seed);
    if (HasFatalFailure()) return;
  }
}

// Mode 7 lines whose matrix has no rotation (C 0) keep the field's y
// position along the line: the renderer reads them as one row of the field.
// Scales of either sign, none and far past a tile per column, every flip
// and fill setting, the positions wrapping round the small field or inside
// the large one; the layer shown alone (pixel pairs straight from the row)
// or with others (line entries).
TEST(PpuLine, LineRendererMatchesPerPixelStageInModeSevenWithoutRotation) {
  std::mt19937 rng(70);
  const int scales[] = {0x100, 0x0E0, 0x060, 0x200, 0x7FF, 0x1234, 0, 1, -0x100, -0x0A0, -0x1234};
  for (int seed = 0; seed < 240; seed++) {
    PpuFixture f;
    randomState(f, rng);
    f.write(0x2105, 7);
    f.write(0x211A, static_cast<int>(rng() & 0xC3));
    const int a = scales[seed % std::size(scales)];
    f.write16(0x211B, a & 0xFFFF);
    f.write16(0x211C, static_cast<int>(rng() & 0xFFFF));
    f.write16(0x211D, 0);
    f.write16(0x211E, static_cast<int>(rng() & 0xFFFF));
    if (seed % 3 != 2) {
      // the scroll and centre near the origin, so that the large field
      // holds whole lines too
      for (int reg = 0x211F; reg <= 0x2120; reg++) f.write16(reg, static_cast<int>(rng() & 0x3F));
      f.write16(0x210D, static_cast<int>(rng() & 0x3F));
      f.write16(0x210E, static_cast<int>(rng() & 0x3F));
      if (seed % 2 == 0) f.write16(0x211E, static_cast<int>(rng() & 0x1FF));
    }
    if (seed % 2 == 0) {
      // BG1 or the EXTBG BG2 alone on the main screen, no window, no sub screen
      f.write(0x2133, static_cast<int>(rng() & 0x40));
      f.write(0x212C, f.ppu->m7extBg && (rng() & 1) ? 0x02 : 0x01);
      f.write(0x212E, 0);
      f.write(0x2130, static_cast<int>(rng() & 0x30) == 0x30 ? 0x30 : 0x00);
      if (f.ppu->forcedBlank) f.write(0x2100, 0x0F);
    }
    expectLinesMatch(f, rng, seed);
    if (HasFatalFailure()) return;
  }
}

// The renderer keeps its brightness and fixed-colour tables from line to
// line; a change of the brightness, the fixed colour or the direction of
// the math between lines must show on the next one.
TEST(PpuLine, LineRendererFollowsBrightnessAndFixedColourBetweenLines) {
  std::mt19937 rng(31);
  for (int seed = 0; seed < 100; seed++) {
    PpuFixture f;
    randomState(f, rng);
    f.write(0x2130, static_cast<int>(rng() & 0x01));
    for (int change = 0; change < 6; change++) {
      expectLinesMatch(f, rng, seed);
      if (HasFatalFailure()) return;
      switch (rng() % 3) {
        case 0: f.write(0x2100, static_cast<int>(rng() & 0x0F)); break;
        case 1: f.write(0x2132, static_cast<int>(rng() & 0xFF)); break;
        default: f.write(0x2131, static_cast<int>(rng() & 0xFF)); break;
      }
    }
  }
}

// The renderer keeps the output colour of every palette entry, and the
// results of math with the sub screen, from line to line. Each kind of
// change between two lines must show on the next one, by the per-pixel
// stage and by the renderer with its caches off (the machine's single-step
// switch): a CGRAM write through the port or into cgram[] directly
// (followed by ppu_forgetLines, as a writer of the array must), the
// brightness, the fixed colour, the math settings, the output format, a
// state load and a reset.
static void expectEveryChangeFollowed(uint32_t seedBase, bool subScreenMath) {
  enum Change { kPort, kDirect, kBrightness, kFixed, kMath, kFormat, kStateLoad, kReset, kChanges };
  std::mt19937 rng(seedBase);
  std::vector<uint8_t> fast(2048);
  for (int seed = 0; seed < 120; seed++) {
    PpuFixture f;
    randomState(f, rng);
    auto shortStage = [&] {
      if (subScreenMath) {
        // math with the sub screen, any clip and math region, hi-res or not
        f.write(0x2130, 0x02 | static_cast<int>(rng() & 0xF1));
        f.write(0x2133, static_cast<int>(rng() & 0x08));
      } else {
        // the short stage: no sub screen in the math, the colour window without effect
        f.write(0x2130, (rng() & 1 ? 0x30 : 0x00) | static_cast<int>(rng() & 0x01));
        f.write(0x2133, 0);
      }
    };
    shortStage();
    if (f.ppu->forcedBlank) f.write(0x2100, 0x0F);
    for (int step = 0; step < 12; step++) {
      const int line = 1 + static_cast<int>(rng() % 224);
      ppu_runLine(f.ppu, line);
      const int row = f.ppu->evenFrame ? line - 1 : line + 238;
      uint8_t* p = f.ppu->pixelBuffer + row * 2048;
      std::memcpy(fast.data(), p, 2048);
      f.snes->singleStep = true;
      ppu_runLine(f.ppu, line);
      f.snes->singleStep = false;
      ASSERT_EQ(std::memcmp(fast.data(), p, 2048), 0) << "seed " << seed << " step " << step;
      expectLinesMatch(f, rng, seed);
      if (::testing::Test::HasFatalFailure()) return;
      switch (static_cast<Change>(rng() % kChanges)) {
        case kPort: {
          f.write(0x2121, static_cast<int>(rng() & 0xFF));
          for (int n = 1 + static_cast<int>(rng() % 8); n > 0; n--) f.write16(0x2122, static_cast<int>(rng() & 0x7FFF));
          break;
        }
        case kDirect:
          f.ppu->cgram[rng() & 0xFF] = static_cast<uint16_t>(rng() & 0x7FFF);
          ppu_forgetLines(f.ppu);
          break;
        case kBrightness: f.write(0x2100, static_cast<int>(rng() & 0x0F)); break;
        case kFixed: f.write(0x2132, static_cast<int>(rng() & 0xFF)); break;
        case kMath: f.write(0x2131, static_cast<int>(rng() & 0xFF)); break;
        case kFormat: f.ppu->pixelOutputFormat ^= 1; break;
        case kStateLoad: {
          std::vector<uint8_t> before = saveState(f.ppu);
          f.ppu->cgram[rng() & 0xFF] ^= 0x1234;
          ppu_forgetLines(f.ppu);
          f.write(0x2100, static_cast<int>(rng() & 0x0F));
          ppu_runLine(f.ppu, line);  // the caches now hold the changed colours
          loadState(f.ppu, before);
          break;
        }
        case kReset: {
          uint16_t cgram[256];
          std::memcpy(cgram, f.ppu->cgram, sizeof(cgram));
          ppu_reset(f.ppu);
          f.write(0x2100, 0x0F);
          f.write(0x212C, 0x1F);
          std::memcpy(f.ppu->cgram, cgram, sizeof(cgram));
          shortStage();
          break;
        }
        default: break;
      }
    }
  }
}

TEST(PpuLine, PaletteColoursFollowEveryChangeBetweenLines) { expectEveryChangeFollowed(4141, false); }

TEST(PpuLine, SubScreenMathFollowsEveryChangeBetweenLines) { expectEveryChangeFollowed(4242, true); }

// The math colours are rebuilt only on lines that use math: a CGRAM write
// on a line without math, under other math settings, must still show when
// the first settings come back.
TEST(PpuLine, MathColoursFollowCgramWrittenOnALineWithoutMath) {
  PpuFixture f;
  f.displayOn();
  f.write(0x2105, 0x01);
  f.write(0x212C, 0x01);  // BG1 on the main screen, blank tiles: the backdrop shows
  f.write(0x2132, 0x3F);  // fixed red 31
  std::vector<uint8_t> fast(2048);
  auto expectSame = [&](const char* what) {
    ppu_runLine(f.ppu, 10);
    uint8_t* p = f.ppu->pixelBuffer + (f.ppu->evenFrame ? 9 : 248) * 2048;
    std::memcpy(fast.data(), p, 2048);
    f.snes->singleStep = true;
    ppu_runLine(f.ppu, 10);
    f.snes->singleStep = false;
    EXPECT_EQ(std::memcmp(fast.data(), p, 2048), 0) << what;
  };
  f.write(0x2131, 0x20);  // math on the backdrop
  expectSame("math on");
  f.write(0x2132, 0x5F);  // fixed green 31: other math settings ...
  f.write(0x2131, 0x00);  // ... on a line without math
  f.write(0x2121, 0x00);
  f.write16(0x2122, 0x001F);  // the backdrop red
  expectSame("math off");
  f.write(0x2132, 0x40);  // the first settings again: green 0, red 31
  f.write(0x2131, 0x20);
  expectSame("math on again");
}

// The math colours of each fixed colour a fade down the screen steps
// through are kept from frame to frame: frame after frame the lines must
// show the same colours as with the caches off, also after the CGRAM
// changed between two frames (through the port, directly, by a state
// load), which leaves every kept set stale.
TEST(PpuLine, FadedLinesFollowCgramChangesBetweenFrames) {
  PpuFixture f;
  f.displayOn();
  f.write(0x2105, 0x07);  // mode 7, one layer: the palette path
  f.write(0x212C, 0x01);
  for (int i = 0; i < 64; i++) f.ppu->vram[i] = static_cast<uint16_t>((i & 0x1F) << 8);
  f.write(0x211B, 0x00);
  f.write(0x211B, 0x01);  // A = 1.0
  f.write(0x211E, 0x00);
  f.write(0x211E, 0x01);  // D = 1.0
  for (int i = 0; i < 256; i++) f.ppu->cgram[i] = static_cast<uint16_t>(i * 0x0421 & 0x7FFF);
  f.write(0x2131, 0x21);  // add the fixed colour to BG1 and the backdrop
  std::vector<uint8_t> fast(2048);
  for (int frame = 0; frame < 6; frame++) {
    for (int line = 1; line <= 40; line++) {
      const int step = line / 3;
      f.write(0x2132, 0xE0 | (step & 0x1F));  // one grey per three lines
      ppu_runLine(f.ppu, line);
      uint8_t* p = f.ppu->pixelBuffer + (f.ppu->evenFrame ? line - 1 : line + 238) * 2048;
      std::memcpy(fast.data(), p, 2048);
      f.snes->singleStep = true;
      ppu_runLine(f.ppu, line);
      f.snes->singleStep = false;
      ASSERT_EQ(std::memcmp(fast.data(), p, 2048), 0) << "frame " << frame << " line " << line;
    }
    switch (frame) {
      case 0:
        f.write(0x2121, 0x05);
        f.write16(0x2122, 0x7C00);
        break;
      case 1:
        f.ppu->cgram[0x11] = 0x03E0;
        ppu_forgetLines(f.ppu);
        break;
      case 2: {
        std::vector<uint8_t> before = saveState(f.ppu);
        f.ppu->cgram[0x07] = 0x001F;
        ppu_forgetLines(f.ppu);
        loadState(f.ppu, before);
        f.ppu->cgram[0x07] ^= 0x0010;  // and then changed
        ppu_forgetLines(f.ppu);
        break;
      }
      default: break;
    }
  }
}

// Lines with a single layer on the main screen (one walk position when the
// layer's tiles or sprites hold one priority), under every math setting:
// the renderer picks their pixels by the entries alone.
TEST(PpuLine, OneLayerLinesMatchPerPixelStage) {
  std::mt19937 rng(5150);
  for (int seed = 0; seed < 400; seed++) {
    PpuFixture f;
    randomState(f, rng);
    if (seed % 2 == 0) {
      // one priority: all tiles of the maps at priority 0 or all at 1
      const uint16_t prio = (rng() & 1) ? 0x2000 : 0;
      for (auto& w : f.ppu->vram) w = static_cast<uint16_t>((w & ~0x2000) | prio);
      for (int n = 0; n < 128; n++) {
        uint16_t& attr = f.ppu->oam[2 * n + 1];
        attr = static_cast<uint16_t>((attr & ~0x3000) | prio);
      }
    }
    if (seed % 5 == 0) f.write(0x2105, 7 | static_cast<int>(rng() & 0x08));
    f.write(0x212C, 1 << (rng() % 5));
    f.write(0x212E, 0);
    f.write(0x2130, (rng() & 1 ? 0x30 : 0x00) | static_cast<int>(rng() & 0x01));
    f.write(0x2131, static_cast<int>(rng() & 0x7F));
    f.write(0x2133, static_cast<int>(rng() & 0x40));
    if (f.ppu->forcedBlank) f.write(0x2100, 0x0F);
    expectLinesMatch(f, rng, seed);
    if (HasFatalFailure()) return;
  }
}

// The filler byte of each pixel is written by no renderer: after a change
// of the output format it keeps what the other format put there. Two
// machines in the same state, one with the renderer's shortcuts off,
// render the same lines through format changes and must leave the same
// bytes, fillers included.
TEST(PpuLine, FillerBytesSurviveFormatChanges) {
  std::mt19937 rng(8080);
  for (int seed = 0; seed < 60; seed++) {
    PpuFixture fast, plain;
    const uint32_t stateSeed = rng();
    for (PpuFixture* f : {&fast, &plain}) {
      std::mt19937 same(stateSeed);
      randomState(*f, same);
      f->write(0x212C, 1 << (same() % 5));  // mostly one walk position
      f->write(0x2130, 0x00);
      f->write(0x2133, 0x00);
      f->write(0x2100, 0x0F);
      f->ppu->pixelOutputFormat = 0;
    }
    plain.snes->singleStep = true;
    for (int step = 0; step < 10; step++) {
      const int line = 1 + static_cast<int>(rng() % 224);
      switch (rng() % 3) {
        case 0: {
          int format = static_cast<int>(rng() & 1);
          ppu_setPixelOutputFormat(fast.ppu, format);
          ppu_setPixelOutputFormat(plain.ppu, format);
          break;
        }
        case 1:
          fast.ppu->pixelOutputFormat ^= 1;
          plain.ppu->pixelOutputFormat ^= 1;
          break;
        default: break;
      }
      ppu_runLine(fast.ppu, line);
      ppu_runLine(plain.ppu, line);
      ASSERT_EQ(std::memcmp(fast.ppu->pixelBuffer, plain.ppu->pixelBuffer, sizeof(fast.ppu->pixelBuffer)), 0)
          << "seed " << seed << " step " << step << " format " << int(fast.ppu->pixelOutputFormat);
    }
  }
}

// one VRAM word through the port
static void port(PpuFixture& f, int adr, int val) {
  f.write(0x2115, 0x80);
  f.writePair(0x2116, adr);
  f.writePair(0x2118, val);
}

// The renderer decodes each map entry's tile row once per line and reuses
// it for the entry's other places on the line. Every change between two
// renderings of the same line must show on the second: VRAM through the
// port (character data and map entries, their priority, palette and flip
// bits), VRAM written directly, a state load, the registers that change
// the decoding (mode and tile size, character and map bases, mosaic,
// scroll), and, since a line that shows one layer alone keeps its rows as
// output colours, the palette, the brightness and the math. Each is checked against the per-pixel stage and against
// the renderer with its shortcuts off.
TEST(PpuLine, TileRowsFollowEveryChangeBetweenLines) {
  struct Change {
    const char* what;
    void (*apply)(PpuFixture& f, std::mt19937& rng);
  };
  const Change changes[] = {
      {"character word through the port", [](PpuFixture& f, std::mt19937& rng) {
         // a row of tile 1 or 2 of BG1 (characters at $1000, 4 bits)
         port(f, 0x1000 + 16 * (1 + static_cast<int>(rng() % 2)) + static_cast<int>(rng() % 16),
              static_cast<int>(rng() & 0xFFFF));
       }},
      {"map entry through the port", [](PpuFixture& f, std::mt19937& rng) {
         port(f, 0x0400 + static_cast<int>(rng() % 0x400), static_cast<int>(rng() & 0xFFFF));
       }},
      {"priority, palette and flip bits of every entry", [](PpuFixture& f, std::mt19937& rng) {
         const uint16_t bits = static_cast<uint16_t>(rng() & 0xFC00);
         for (int a = 0x0400; a < 0x0800; a++) f.ppu->vram[a] = static_cast<uint16_t>((f.ppu->vram[a] & 0x03FF) | bits);
       }},
      {"VRAM written directly", [](PpuFixture& f, std::mt19937& rng) {
         for (int a = 0x1000; a < 0x1060; a++) f.ppu->vram[a] = static_cast<uint16_t>(rng());
       }},
      {"mode and tile size", [](PpuFixture& f, std::mt19937& rng) {
         f.write(0x2105, static_cast<int>(rng() % 7) | static_cast<int>(rng() & 0xF0));
       }},
      {"character base", [](PpuFixture& f, std::mt19937& rng) { f.write(0x210B, static_cast<int>(rng() & 0xFF)); }},
      {"map base and size", [](PpuFixture& f, std::mt19937& rng) { f.write(0x2107, static_cast<int>(rng() & 0xFF)); }},
      {"mosaic", [](PpuFixture& f, std::mt19937& rng) { f.write(0x2106, static_cast<int>(rng() & 0xF3)); }},
      {"palette entries through the port", [](PpuFixture& f, std::mt19937& rng) {
         f.write(0x2121, static_cast<int>(rng() % 128));
         for (int n = 0; n < 8; n++) f.write16(0x2122, static_cast<int>(rng() & 0x7FFF));
       }},
      {"brightness and math", [](PpuFixture& f, std::mt19937& rng) {
         f.write(0x2100, static_cast<int>(rng() & 0x0F));
         f.write(0x2131, static_cast<int>(rng() & 0x21));
         f.write(0x2132, static_cast<int>(rng() & 0xFF));
       }},
      {"scroll", [](PpuFixture& f, std::mt19937& rng) {
         f.write(0x210D, static_cast<int>(rng() & 0xFF));
         f.write(0x210D, static_cast<int>(rng() & 0x03));
         f.write(0x210E, static_cast<int>(rng() & 0xFF));
         f.write(0x210E, static_cast<int>(rng() & 0x03));
       }},
      {"state load", [](PpuFixture& f, std::mt19937& rng) {
         // the state from before a change of the characters and the map,
         // loaded after a line rendered with them changed
         std::vector<uint8_t> before = saveState(f.ppu);
         for (int a = 0x0400; a < 0x1100; a++) f.ppu->vram[a] = static_cast<uint16_t>(rng());
         ppu_runLine(f.ppu, 40);
         loadState(f.ppu, before);
       }},
  };
  std::mt19937 rng(9191);
  std::vector<uint8_t> fast(2048);
  for (const Change& change : changes) {
    for (int seed = 0; seed < 40; seed++) {
      PpuFixture f;
      f.displayOn();
      f.write(0x2105, 0x01);
      f.write(0x2107, 0x04);  // BG1 map at $0400, 32 x 32
      f.write(0x210B, 0x01);  // BG1 characters at $1000
      f.write(0x212C, 0x01);
      for (auto& w : f.ppu->cgram) w = static_cast<uint16_t>(rng() & 0x7FFF);
      for (int a = 0x1000; a < 0x1400; a++) f.ppu->vram[a] = static_cast<uint16_t>(rng());
      // a map of few entries, so that the line repeats them: tiles 0-3
      // with a few settings of priority, palette and flips
      const uint16_t few[4] = {static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
                               static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng())};
      for (int a = 0x0400; a < 0x0800; a++) {
        f.ppu->vram[a] = static_cast<uint16_t>((few[rng() % 4] & 0xFC00) | (rng() % 4));
      }
      if (seed % 2) f.write(0x2105, 0x11);  // 16 x 16 tiles
      const int line = 40;
      for (int step = 0; step < 3; step++) {
        ppu_runLine(f.ppu, line);
        const int row = f.ppu->evenFrame ? line - 1 : line + 238;
        uint8_t* p = f.ppu->pixelBuffer + row * 2048;
        std::memcpy(fast.data(), p, 2048);
        f.snes->singleStep = true;
        ppu_runLine(f.ppu, line);
        f.snes->singleStep = false;
        EXPECT_EQ(std::memcmp(fast.data(), p, 2048), 0) << change.what << ", seed " << seed << " step " << step;
        std::memset(p, 0xEE, 2048);
        for (int x = 0; x < 256; x++) ppu_handlePixel(f.ppu, x, line);
        // the fourth byte of each pixel is written by neither
        const int filler = f.ppu->pixelOutputFormat ? 0 : 3;
        for (int i = 0; i < 2048; i += 4) p[i + filler] = fast[i + filler];
        EXPECT_EQ(std::memcmp(fast.data(), p, 2048), 0) << change.what << ", seed " << seed << " step " << step;
        change.apply(f, rng);
      }
    }
  }
}

// All OAM through the port: sprites a few lines above line, anywhere across.
static void spritesNear(PpuFixture& f, std::mt19937& rng, int line) {
  const int adr = f.ppu->oamAdrWritten;
  const bool high = f.ppu->oamInHighWritten, rotation = f.ppu->objPriority;
  f.writePair(0x2102, 0);
  for (int n = 0; n < 128; n++) {
    f.write(0x2104, static_cast<int>(rng() & 0xFF));
    f.write(0x2104, line - 1 - static_cast<int>(rng() % 8));
    f.write(0x2104, static_cast<int>(rng() & 0xFF));
    f.write(0x2104, static_cast<int>(rng() & 0xFF));
  }
  for (int i = 0; i < 32; i++) f.write(0x2104, static_cast<int>(rng() & 0xFF));
  f.write(0x2102, adr);
  f.write(0x2103, (rotation ? 0x80 : 0x00) | (high ? 1 : 0));
}

// The OAM port's address and rotation as they were when made, so that a
// write through the port changes the OAM alone.
struct OamPort {
  Ppu* ppu;
  uint8_t adr, adrWritten;
  bool inHigh, inHighWritten, secondWrite, rotation;
  explicit OamPort(PpuFixture& f)
      : ppu(f.ppu), adr(ppu->oamAdr), adrWritten(ppu->oamAdrWritten), inHigh(ppu->oamInHigh),
        inHighWritten(ppu->oamInHighWritten), secondWrite(ppu->oamSecondWrite), rotation(ppu->objPriority) {}
  ~OamPort() {
    ppu->oamAdr = adr;
    ppu->oamAdrWritten = adrWritten;
    ppu->oamInHigh = inHigh;
    ppu->oamInHighWritten = inHighWritten;
    ppu->oamSecondWrite = secondWrite;
    ppu->objPriority = rotation;
  }
};

// A line drawn from the same settings, VRAM and CGRAM as its row was last
// drawn from leaves the row as it is. Every change between two drawings of
// the line must show on the second, as the renderer with its shortcuts off
// draws it: VRAM through the port, VRAM written directly (followed by
// ppu_forgetLines), CGRAM through the port and directly, the settings, the
// output format, OAM through the port and directly (the direct writes
// followed by ppu_forgetLines too), the OAM address, the row
// drawn over pixel by pixel under other settings or blanked, a state load
// and a reset; on lines with sprites and without.
TEST(PpuLine, KeptRowsFollowEveryChangeBetweenFrames) {
  struct Change {
    const char* what;
    void (*apply)(PpuFixture& f, std::mt19937& rng, int line);
  };
  const Change changes[] = {
      {"nothing", [](PpuFixture&, std::mt19937&, int) {}},
      {"VRAM through the port", [](PpuFixture& f, std::mt19937& rng, int) {
         f.write(0x2115, 0x80);
         f.writePair(0x2116, 0);
         for (int a = 0; a < 0x8000; a++) f.writePair(0x2118, static_cast<int>(rng() & 0xFFFF));
       }},
      {"VRAM written directly", [](PpuFixture& f, std::mt19937& rng, int) {
         for (auto& w : f.ppu->vram) w = static_cast<uint16_t>(w ^ rng());
         ppu_forgetLines(f.ppu);
       }},
      {"CGRAM through the port", [](PpuFixture& f, std::mt19937& rng, int) {
         f.write(0x2121, 0);
         for (int i = 0; i < 256; i++) f.write16(0x2122, static_cast<int>(rng() & 0x7FFF));
       }},
      {"one colour through the port", [](PpuFixture& f, std::mt19937& rng, int) {
         f.write(0x2121, static_cast<int>(rng() & 0xFF));
         f.write16(0x2122, (f.ppu->cgram[f.ppu->cgramPointer] ^ (1 + rng() % 0x7FFF)) & 0x7FFF);
       }},
      {"CGRAM written directly", [](PpuFixture& f, std::mt19937& rng, int) {
         f.ppu->cgram[rng() & 0xFF] ^= static_cast<uint16_t>(1 + rng() % 0x7FFF);
         ppu_forgetLines(f.ppu);
       }},
      {"settings", [](PpuFixture& f, std::mt19937& rng, int) {
         const int reg = 0x2105 + static_cast<int>(rng() % 0x2F);
         if (reg != 0x2118 && reg != 0x2119 && reg != 0x2122) f.write(reg, static_cast<int>(rng() & 0xFF));
       }},
      {"output format", [](PpuFixture& f, std::mt19937&, int) { f.ppu->pixelOutputFormat ^= 1; }},
      {"sprites onto the line or off it, through the port", [](PpuFixture& f, std::mt19937& rng, int line) {
         spritesNear(f, rng, line);
       }},
      {"every sprite moved across through the port", [](PpuFixture& f, std::mt19937& rng, int) {
         OamPort port(f);
         f.write(0x2102, 0);
         f.write(0x2103, 0);
         const int dx = 1 + static_cast<int>(rng() % 0xFF);
         for (int n = 0; n < 128; n++) {
           f.write(0x2104, (f.ppu->oam[2 * n] ^ dx) & 0xFF);
           f.write(0x2104, f.ppu->oam[2 * n] >> 8);
           f.write(0x2104, f.ppu->oam[2 * n + 1] & 0xFF);
           f.write(0x2104, f.ppu->oam[2 * n + 1] >> 8);
         }
       }},
      {"the size bits of four sprites through the port", [](PpuFixture& f, std::mt19937& rng, int) {
         const int k = static_cast<int>(rng() % 32);
         OamPort port(f);
         f.write(0x2102, k >> 1);
         f.write(0x2103, 1);
         if (k & 1) f.write(0x2104, f.ppu->highOam[k - 1]);
         f.write(0x2104, f.ppu->highOam[k] ^ static_cast<int>(1 + rng() % 0xFF));
       }},
      {"one sprite moved directly", [](PpuFixture& f, std::mt19937& rng, int) {
         f.ppu->oam[2 * (rng() % 128)] ^= static_cast<uint16_t>(1 + rng() % 0xFF);
         ppu_forgetLines(f.ppu);
       }},
      {"the size bits written directly", [](PpuFixture& f, std::mt19937& rng, int) {
         f.ppu->highOam[rng() % 32] ^= static_cast<uint8_t>(1 + rng() % 0xFF);
         ppu_forgetLines(f.ppu);
       }},
      {"the OAM address the priority rotation starts from", [](PpuFixture& f, std::mt19937& rng, int) {
         f.write(0x2102, static_cast<int>(rng() & 0xFF));
       }},
      {"the row drawn pixel by pixel", [](PpuFixture& f, std::mt19937& rng, int line) {
         const int brightness = f.ppu->brightness;
         f.write(0x2100, brightness ^ (1 + static_cast<int>(rng() % 15)));
         for (int x = 0; x < 256; x++) ppu_handlePixel(f.ppu, x, line);
         f.write(0x2100, brightness);
       }},
      {"a blank line between", [](PpuFixture& f, std::mt19937&, int line) {
         const int brightness = f.ppu->brightness;
         f.write(0x2100, 0x80);
         ppu_runLine(f.ppu, line);
         f.write(0x2100, brightness);
       }},
      {"state load", [](PpuFixture& f, std::mt19937& rng, int line) {
         // the state from before a change through the port, loaded after
         // the line was drawn with it
         std::vector<uint8_t> before = saveState(f.ppu);
         f.write(0x2115, 0x80);
         f.writePair(0x2116, 0);
         for (int a = 0; a < 0x8000; a++) f.writePair(0x2118, static_cast<int>(rng() & 0xFFFF));
         ppu_runLine(f.ppu, line);
         loadState(f.ppu, before);
       }},
      {"reset", [](PpuFixture& f, std::mt19937& rng, int) {
         const bool even = f.ppu->evenFrame;
         ppu_reset(f.ppu);
         randomState(f, rng);
         f.ppu->evenFrame = even;
         if (f.ppu->forcedBlank) f.write(0x2100, 0x0F);
       }},
  };
  std::mt19937 rng(5151);
  std::vector<uint8_t> fast(2048);
  for (const Change& change : changes) {
    for (int seed = 0; seed < 30; seed++) {
      PpuFixture f;
      randomState(f, rng);
      if (f.ppu->forcedBlank) f.write(0x2100, 0x0F);
      if (seed % 2) {
        // one layer alone, no window, no sub screen
        f.write(0x212C, 1 << (rng() % 2));
        f.write(0x212E, 0);
        f.write(0x2130, 0);
        f.write(0x2133, 0);
      }
      const int line = 100 + static_cast<int>(rng() % 100);
      if (seed % 3 == 2) {
        // sprites on the line, more than it can show, the priority rotation on or off
        f.write(0x2103, static_cast<int>(rng() & 0x80));
        f.write(0x2102, static_cast<int>(rng() & 0xFF));
        spritesNear(f, rng, line);
      } else {
        // every sprite below the picture (lines 225-256 at the largest size)
        for (int n = 0; n < 128; n++) f.ppu->oam[2 * n] = 0xE100;
        for (auto& b : f.ppu->highOam) b = 0;
      }
      const int row = f.ppu->evenFrame ? line - 1 : line + 238;
      uint8_t* p = f.ppu->pixelBuffer + row * 2048;
      ppu_runLine(f.ppu, line);
      change.apply(f, rng, line);
      ppu_runLine(f.ppu, line);
      std::memcpy(fast.data(), p, 2048);
      f.snes->singleStep = true;
      ppu_runLine(f.ppu, line);
      f.snes->singleStep = false;
      ASSERT_EQ(std::memcmp(fast.data(), p, 2048), 0) << change.what << ", seed " << seed;
    }
  }
}

// Sprite 0 through the port: at column 100, its top at y (its first line
// y + 1), large or small.
static void sprite0(PpuFixture& f, int y, bool large) {
  OamPort port(f);
  f.write(0x2102, 0);
  f.write(0x2103, 0);
  f.write(0x2104, 100);
  f.write(0x2104, y);
  f.write(0x2104, 0);     // tile 0
  f.write(0x2104, 0x30);  // priority 3, palette 0
  f.write(0x2102, 0);
  f.write(0x2103, 1);
  f.write(0x2104, large ? 0x02 : 0x00);
}

// A line that no sprite can reach skips the sprites' evaluation, by a
// summary of the lines the OAM covers, built once two lines found the same
// OAM. Every change that brings a sprite onto such a line must show on it:
// the sprite moved through the port or directly, the larger size made
// taller, object interlace turned off, a state load. Sprite 0 starts just
// above the line (the others far below the picture), the line is drawn
// twice and another line once so that the summary is built, then the
// change, then the line, which must hold the sprite and match the renderer
// with its shortcuts off.
TEST(PpuLine, SpritesFollowEveryChangeOntoALineThatHadNone) {
  constexpr int line = 120;
  struct Change {
    const char* what;
    int objsel;      // $2101: 0 sizes 8 and 16, 0x20 sizes 8 and 32
    bool interlace;  // $2133 bit 1: heights halved
    void (*apply)(PpuFixture& f);
  };
  const Change changes[] = {
      {"moved onto the line through the port", 0x00, false, [](PpuFixture& f) { sprite0(f, line - 5, true); }},
      {"moved onto the line directly", 0x00, false,
       [](PpuFixture& f) {
         f.ppu->oam[0] = static_cast<uint16_t>((line - 5) << 8 | 100);
         ppu_forgetLines(f.ppu);
       }},
      {"the larger size made taller", 0x00, false, [](PpuFixture& f) { f.write(0x2101, 0x20); }},
      {"object interlace turned off", 0x00, true, [](PpuFixture& f) { f.write(0x2133, 0x00); }},
      {"a state load", 0x00, false,
       [](PpuFixture& f) {
         sprite0(f, line - 5, true);
         const std::vector<uint8_t> on = saveState(f.ppu);
         sprite0(f, line - 17, true);
         for (int k = 0; k < 2; k++) ppu_runLine(f.ppu, line);
         loadState(f.ppu, on);
       }},
  };
  for (const Change& change : changes) {
    PpuFixture f;
    f.displayOn();
    f.write(0x212C, 0x10);  // sprites alone on the main screen
    f.write(0x2101, change.objsel);
    f.write(0x2133, change.interlace ? 0x02 : 0x00);
    f.write(0x2121, 0x81);
    f.write16(0x2122, 0x7FFF);
    for (int t = 0; t < 256; t++) putSolidTile(f.ppu, 16 * t, 4, 1);
    for (int n = 1; n < 128; n++) f.ppu->oam[2 * n] = 0xF000;
    ppu_forgetLines(f.ppu);
    // its lowest line, at the larger size of 16 (8 interlaced), just above
    sprite0(f, line - 1 - (change.interlace ? 8 : 16), true);
    ppu_runLine(f.ppu, line);
    ppu_runLine(f.ppu, line);
    ppu_runLine(f.ppu, line + 1);
    ASSERT_EQ(f.ppu->objPixelBuffer[100], 0) << change.what;
    change.apply(f);
    const int row = f.ppu->evenFrame ? line - 1 : line + 238;
    const uint8_t* p = f.ppu->pixelBuffer + row * 2048;
    ppu_runLine(f.ppu, line);
    EXPECT_EQ(f.ppu->objPixelBuffer[100], 0x81) << change.what;
    const std::vector<uint8_t> fast(p, p + 2048);
    f.snes->singleStep = true;
    ppu_runLine(f.ppu, line);
    f.snes->singleStep = false;
    EXPECT_EQ(std::memcmp(fast.data(), p, 2048), 0) << change.what;
  }
}

// A blank line over a row known to be all zero writes nothing. Blank and
// drawn lines in any order, on both fields, through format changes, pixels
// drawn one at a time and resets: two machines in the same state, one with
// the renderer's shortcuts off, must leave the same bytes.
TEST(PpuLine, BlankLinesFollowWhatTheirRowsHold) {
  std::mt19937 rng(6060);
  for (int seed = 0; seed < 60; seed++) {
    PpuFixture fast, plain;
    const uint32_t stateSeed = rng();
    for (PpuFixture* f : {&fast, &plain}) {
      std::mt19937 same(stateSeed);
      randomState(*f, same);
      f->write(0x2130, 0x00);
      f->write(0x2133, 0x00);
    }
    plain.snes->singleStep = true;
    for (int step = 0; step < 24; step++) {
      const int line = 1 + static_cast<int>(rng() % 4);  // few rows, so that they are met again
      const uint32_t what = rng() % 8;
      for (PpuFixture* f : {&fast, &plain}) {
        switch (what) {
          case 0: f->write(0x2100, 0x80); break;  // forced blank
          case 1: f->write(0x2100, 0x0F); break;
          case 2: f->ppu->evenFrame = !f->ppu->evenFrame; break;
          case 3: f->ppu->pixelOutputFormat ^= 1; break;
          case 4:
            // a pixel drawn on its own, then the line blanked over it
            f->write(0x2100, 0x0F);
            ppu_handlePixel(f->ppu, static_cast<int>(stateSeed % 256), line);
            f->write(0x2100, 0x80);
            break;
          case 5:
            if (step % 3 == 0) {
              ppu_reset(f->ppu);
              f->write(0x212C, 0x1F);
            }
            break;
          default: break;
        }
        ppu_runLine(f->ppu, line);
      }
      ASSERT_EQ(std::memcmp(fast.ppu->pixelBuffer, plain.ppu->pixelBuffer, sizeof(fast.ppu->pixelBuffer)), 0)
          << "seed " << seed << " step " << step;
    }
  }
}
