// Ppu renderer: one line at a time, at hPos 512 of each visible line.
//
// Two forms of the same picture live here. The per-pixel functions
// (ppu_getPixel, ppu_handlePixel and the fetches below them) compute one
// screen position from the registers alone; they are the readable statement
// of the rules and what the tests and developer tools call. ppu_runLine
// renders the whole line at once: registers cannot change while it runs, so
// it decodes each layer's line once, shares 8-pixel tile rows, and works
// out the windows once per line. Its bytes must equal those of the per-pixel
// form; the renderer tests compare the two over many random register states.

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "ppu.h"
#include "snes.h"

// The line renderer reads VRAM and OAM words as bytes, low byte first.
static_assert(std::endian::native == std::endian::little);

// Eight columns as one vector: VRAM words, bytes, and ranked entries (see
// rankNone), so that a row of eight comes out in a few instructions.
typedef uint16_t Words8 __attribute__((vector_size(16)));
typedef uint8_t Bytes8 __attribute__((vector_size(8)));
typedef int16_t Ranks8 __attribute__((vector_size(16)));
typedef uint8_t Bytes16 __attribute__((vector_size(16)));

// ---------------------------------------------------------------------------
// tables

// Effective modes 8 (mode 1 with the BG3 priority bit) and 9 (mode 7 with
// EXTBG) extend the register mode. Front to back; layer 4 is the sprites.
static const uint8_t layersPerMode[10][12] = {
    {4, 0, 1, 4, 0, 1, 4, 2, 3, 4, 2, 3},
    {4, 0, 1, 4, 0, 1, 4, 2, 4, 2, 5, 5},
    {4, 0, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5},
    {4, 0, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5},
    {4, 0, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5},
    {4, 0, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5},
    {4, 0, 4, 4, 0, 4, 5, 5, 5, 5, 5, 5},
    {4, 4, 4, 0, 4, 5, 5, 5, 5, 5, 5, 5},
    {2, 4, 0, 1, 4, 0, 1, 4, 4, 2, 5, 5},
    {4, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5, 5},
};
static const uint8_t prioritysPerMode[10][12] = {
    {3, 1, 1, 2, 0, 0, 1, 1, 1, 0, 0, 0},
    {3, 1, 1, 2, 0, 0, 1, 1, 0, 0, 5, 5},
    {3, 1, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5},
    {3, 1, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5},
    {3, 1, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5},
    {3, 1, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5},
    {3, 1, 2, 1, 0, 0, 5, 5, 5, 5, 5, 5},
    {3, 2, 1, 0, 0, 5, 5, 5, 5, 5, 5, 5},
    {1, 3, 1, 1, 2, 0, 0, 1, 0, 0, 5, 5},
    {3, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5, 5},
};
// positions used per row; the rest hold the backdrop (5) and are never reached
static const uint8_t layerCountPerMode[10] = {12, 10, 8, 8, 8, 8, 6, 5, 10, 7};

// 5: the mode does not show the layer; 7: EXTBG BG2 (7 bits plus priority)
static const uint8_t bitDepthsPerMode[10][4] = {
    {2, 2, 2, 2}, {4, 4, 2, 5}, {4, 4, 5, 5}, {8, 4, 5, 5}, {8, 2, 5, 5},
    {4, 2, 5, 5}, {4, 5, 5, 5}, {8, 5, 5, 5}, {4, 4, 2, 5}, {8, 7, 5, 5},
};

// Sides of square sprites by objSize and size select. On the console sizes
// 6 and 7 select rectangular sprites; they are kept square here on purpose.
// Unverified: whether the game ever selects them.
static const uint8_t spriteSizes[8][2] = {
    {8, 16}, {8, 32}, {8, 64}, {16, 32}, {16, 64}, {32, 64}, {16, 32}, {16, 32},
};

static inline int effectiveMode(const Ppu* ppu) {
  if (ppu->mode == 1 && ppu->bg3priority) return 8;
  if (ppu->mode == 7 && ppu->m7extBg) return 9;
  return ppu->mode;
}

static inline bool hiresOutput(const Ppu* ppu) {
  return ppu->pseudoHires || ppu->mode == 5 || ppu->mode == 6;
}

// low 13 bits as a signed number
static inline int s13(int v) { return ((v & 0x1FFF) ^ 0x1000) - 0x1000; }

// ---------------------------------------------------------------------------
// windows

bool ppu_getWindowState(Ppu* ppu, int layer, int x) {
  const WindowLayer& wl = ppu->windowLayer[layer];
  if (!wl.window1enabled && !wl.window2enabled) return false;
  bool in1 = (x >= ppu->window1left && x <= ppu->window1right) != wl.window1inversed;
  bool in2 = (x >= ppu->window2left && x <= ppu->window2right) != wl.window2inversed;
  if (!wl.window2enabled) return in1;
  if (!wl.window1enabled) return in2;
  switch (wl.maskLogic) {
    case 0: return in1 || in2;
    case 1: return in1 && in2;
    case 2: return in1 != in2;
    default: return in1 == in2;
  }
}

// ---------------------------------------------------------------------------
// backgrounds, modes 0-6

uint16_t ppu_getOffsetValue(Ppu* ppu, int col, int row) {
  const BgLayer& bg3 = ppu->bgLayer[2];
  int ox = bg3.hScroll + 8 * col;
  int oy = bg3.vScroll + 8 * row;
  int shift = bg3.bigTiles ? 4 : 3;
  int half = bg3.bigTiles ? 0x200 : 0x100;
  int adr = bg3.tilemapAdr + (((oy >> shift) << 5) & 0x3E0) + ((ox >> shift) & 0x1F);
  if ((ox & half) && bg3.tilemapWider) adr += 0x400;
  if ((oy & half) && bg3.tilemapHigher) adr += bg3.tilemapWider ? 0x800 : 0x400;
  return ppu->vram[adr & 0x7FFF];
}

void ppu_handleOPT(Ppu* ppu, int layer, int* lx, int* ly) {
  const BgLayer& bg = ppu->bgLayer[layer];
  int x = *lx;
  int unscrolledY = *ly - bg.vScroll;
  int c = ppu->mode == 6 ? ((x & ~15) - ((2 * bg.hScroll) & 0xFFF0)) >> 4
                         : ((x & ~7) - (bg.hScroll & 0xFFF8)) >> 3;
  if (c <= 0) return;  // the leftmost, partly scrolled column has no entry
  int valid = layer == 0 ? 0x2000 : 0x4000;
  int h = ppu_getOffsetValue(ppu, c - 1, 0);
  if (ppu->mode == 4) {
    if (h & 0x8000) {
      if (h & valid) *ly = unscrolledY + (h & 0x3FF);
    } else if (h & valid) {
      *lx = ((h & 0x3F8) + 8 * c) | (x & 7);
    }
    return;
  }
  int v = ppu_getOffsetValue(ppu, c - 1, 1);
  if (h & valid) {
    *lx = ppu->mode == 6 ? (((h & 0x3F8) + 8 * c) * 2) | (x & 15) : ((h & 0x3F8) + 8 * c) | (x & 7);
  }
  if (v & valid) *ly = unscrolledY + (v & 0x3FF);
}

// A line entry of a transparent position: its priority field (15) never
// matches a walk position.
constexpr uint16_t lineNone = 0xF000;

// One bit plane byte (bit 7 the leftmost pixel) spread to bit 0 of bytes
// 0-7 of a word, so that the planes of a tile row combine with shifts.
static constexpr std::array<uint64_t, 256> planeSpread = [] {
  std::array<uint64_t, 256> t{};
  for (int v = 0; v < 256; v++)
    for (int k = 0; k < 8; k++)
      if (v & (0x80 >> k)) t[v] |= 1ull << (8 * k);
  return t;
}();

// Byte order reversed: a tile row's columns mirrored (compilers emit bswap).
static inline uint64_t reverseBytes(uint64_t v) {
  v = ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
  v = ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
  return (v << 32) | (v >> 32);
}

// Layer position after scroll, hi-res doubling and offset-per-tile, 10 bits.
static inline void bgPosition(Ppu* ppu, int l, int* px, int* py, bool sub) {
  const BgLayer& bg = ppu->bgLayer[l];
  int x = *px + bg.hScroll;
  int y = *py;
  if (ppu->mode == 5 || ppu->mode == 6) {
    x = bg.mosaicEnabled ? 2 * x : 2 * x + (sub ? 0 : 1);
    if (ppu->interlace) y = bg.mosaicEnabled ? 2 * y : 2 * y + (ppu->evenFrame ? 0 : 1);
  }
  y += bg.vScroll;
  if (ppu->mode == 2 || ppu->mode == 4 || ppu->mode == 6) ppu_handleOPT(ppu, l, &x, &y);
  *px = x & 0x3FF;
  *py = y & 0x3FF;
}

// A layer's tile settings, taken once per line.
struct BgRows {
  const uint16_t* vram;
  int mapAdr;             // word address of the tile map
  int shiftX, halfX;      // tile width 8 or 16: shift and the 32-tile half
  int shiftY, halfY;
  int rightAdd, downAdd;  // the second map across and down, when there is one
  bool wide, high;        // 16 pixels across (large tiles, 512-wide modes); large tiles
  int depth;              // bits per pixel
  int tileAdr;
  int paletteSize;
  int paletteAdd;         // mode 0: each layer its own 8 palettes
};

static BgRows bgRows(const Ppu* ppu, int l) {
  const BgLayer& bg = ppu->bgLayer[l];
  BgRows r;
  r.vram = ppu->vram;
  r.mapAdr = bg.tilemapAdr;
  r.wide = bg.bigTiles || ppu->mode == 5 || ppu->mode == 6;
  r.high = bg.bigTiles;
  r.shiftX = r.wide ? 4 : 3;
  r.halfX = r.wide ? 0x200 : 0x100;
  r.shiftY = r.high ? 4 : 3;
  r.halfY = r.high ? 0x200 : 0x100;
  r.rightAdd = bg.tilemapWider ? 0x400 : 0;
  r.downAdd = bg.tilemapHigher ? (bg.tilemapWider ? 0x800 : 0x400) : 0;
  r.depth = bitDepthsPerMode[ppu->mode][l];
  r.tileAdr = bg.tileAdr;
  r.paletteSize = r.depth == 2 ? 4 : r.depth == 4 ? 16 : 256;
  r.paletteAdd = ppu->mode == 0 ? 8 * l : 0;
  return r;
}

// The tile row that holds layer position (x, y): its 8 pixels as line
// entries (see the line renderer below): the colour index plus palette times
// palette size, with the tile's priority bit at bit 12, or lineNone where
// transparent. x only matters down to 8-pixel steps.
static inline int bgMapAdr(const BgRows& b, int x, int y) {
  int adr = b.mapAdr + (((y >> b.shiftY) << 5) & 0x3E0) + ((x >> b.shiftX) & 0x1F);
  if (x & b.halfX) adr += b.rightAdd;
  if (y & b.halfY) adr += b.downAdd;
  return adr & 0x7FFF;
}

// The colour indices of the tile row of map entry e at layer position
// (x, y), columns 0-7 in bytes 0-7.
static inline uint64_t bgTileIndices(const BgRows& b, uint16_t e, int x, int y) {
  bool hflip = e & 0x4000, vflip = e & 0x8000;
  int row = vflip ? 7 - (y & 7) : y & 7;
  int t = e & 0x3FF;
  if (b.wide) t += ((x >> 3) & 1) ^ (hflip ? 1 : 0);
  if (b.high && (((y >> 3) & 1) ^ (vflip ? 1 : 0))) t += 16;
  const int d = b.depth;
  int base = b.tileAdr + row + (t & 0x3FF) * 4 * d;
  uint16_t p01 = b.vram[base & 0x7FFF];
  uint64_t idx = planeSpread[p01 & 0xFF] | (planeSpread[p01 >> 8] << 1);
  if (d > 2) {
    uint16_t p23 = b.vram[(base + 8) & 0x7FFF];
    idx |= (planeSpread[p23 & 0xFF] << 2) | (planeSpread[p23 >> 8] << 3);
  }
  if (d > 4) {
    uint16_t p45 = b.vram[(base + 16) & 0x7FFF];
    uint16_t p67 = b.vram[(base + 24) & 0x7FFF];
    idx |= (planeSpread[p45 & 0xFF] << 4) | (planeSpread[p45 >> 8] << 5) |
           (planeSpread[p67 & 0xFF] << 6) | (planeSpread[p67 >> 8] << 7);
  }
  if (hflip) idx = reverseBytes(idx);
  return idx;
}

// The palette of map entry e: its number plus the layer's offset, times the
// palette size.
static inline int bgPaletteBase(const BgRows& b, uint16_t e) {
  return (((e >> 10) & 7) + b.paletteAdd) * b.paletteSize;
}

// The tile row of map entry e at layer position (x, y).
static void bgTileRowOf(const BgRows& b, uint16_t e, int x, int y, uint16_t out[8]) {
  const uint64_t idx = bgTileIndices(b, e, x, y);
  const uint16_t add = static_cast<uint16_t>(bgPaletteBase(b, e) + ((e & 0x2000) ? 0x1000 : 0));
  // as 8 lanes, so that the compiler takes the row at once
  uint8_t c[8];
  std::memcpy(c, &idx, 8);
  uint16_t v[8];
  for (int k = 0; k < 8; k++) v[k] = c[k] ? static_cast<uint16_t>(c[k] + add) : lineNone;
  std::memcpy(out, v, sizeof(v));
}

static void bgTileRow(const BgRows& b, int x, int y, uint16_t out[8]) {
  bgTileRowOf(b, b.vram[bgMapAdr(b, x, y)], x, y, out);
}

int ppu_getPixelForBgLayer(Ppu* ppu, int x, int y, int layer, bool priority, bool sub) {
  bgPosition(ppu, layer, &x, &y, sub);
  uint16_t row[8];
  bgTileRow(bgRows(ppu, layer), x, y, row);
  uint16_t v = row[x & 7];
  if ((v >> 12) != (priority ? 1 : 0)) return 0;  // also 0 for transparent
  return v & 0x0FFF;
}

// ---------------------------------------------------------------------------
// mode 7

void ppu_calculateMode7Starts(Ppu* ppu, int y) {
  auto reduce = [](int v) { return (v & 0x2000) ? (v | ~0x3FF) : (v & 0x3FF); };
  const int16_t* m = ppu->m7matrix;
  int h = reduce(s13(m[6]) - s13(m[4]));
  int v = reduce(s13(m[7]) - s13(m[5]));
  int yy = y;
  if (ppu->bgLayer[0].mosaicEnabled && ppu->mosaicSize > 1) {
    yy = y - (y - ppu->mosaicStartLine) % ppu->mosaicSize;
  }
  yy &= 0xFF;
  if (ppu->m7yFlip) yy = 255 - yy;
  int a = m[0], b = m[1], c = m[2], d = m[3];
  ppu->m7startX = (s13(m[4]) << 8) + ((a * h) & ~63) + ((b * v) & ~63) + ((b * yy) & ~63);
  ppu->m7startY = (s13(m[5]) << 8) + ((c * h) & ~63) + ((d * v) & ~63) + ((d * yy) & ~63);
}

// The 8-bit mode 7 pixel at screen column x of the current line, or -1
// where the large field leaves it transparent.
static inline int mode7Pixel(const Ppu* ppu, int x) {
  int xx = x & 0xFF;
  if (ppu->m7xFlip) xx = 255 - xx;
  int px = ppu->m7matrix[0] * xx + ppu->m7startX;
  int py = ppu->m7matrix[2] * xx + ppu->m7startY;
  int tx = px >> 8, ty = py >> 8;
  int tile;
  if ((tx | ty) >= 0 && tx < 1024 && ty < 1024) {
    tile = ppu->vram[(py >> 11) * 128 + (px >> 11)] & 0xFF;
  } else if (!ppu->m7largeField) {
    tile = ppu->vram[((py >> 11) & 0x7F) * 128 + ((px >> 11) & 0x7F)] & 0xFF;
  } else if (ppu->m7charFill) {
    tile = 0;
  } else {
    return -1;
  }
  return ppu->vram[tile * 64 + (ty & 7) * 8 + (tx & 7)] >> 8;
}

int ppu_getPixelForMode7(Ppu* ppu, int x, int layer, bool priority) {
  int p = mode7Pixel(ppu, x);
  if (p < 0) return 0;
  if (layer == 0) return p;
  if (((p & 0x80) != 0) != priority) return 0;
  return p & 0x7F;
}

// ---------------------------------------------------------------------------
// sprites

// The range test of sprite n: false when it is off the line whatever its
// size, else whether it is on the line (its height and its x position).
static inline bool spriteOnLine(const Ppu* ppu, int n, int line) {
  int y = ppu->oam[2 * n] >> 8;
  int hi = ppu->highOam[n >> 2] >> (2 * (n & 3));
  int side = spriteSizes[ppu->objSize][(hi >> 1) & 1];
  int height = ppu->objInterlace ? side / 2 : side;
  int r = (line - 1 - y) & 0xFF;  // non-negative residue mod 256
  if (r >= height) return false;
  int x = (ppu->oam[2 * n] & 0xFF) | ((hi & 1) << 8);
  return !(x >= 256 && x - 512 <= -side);
}

static int tallestSprite(const Ppu* ppu) {
  return ppu->objInterlace ? spriteSizes[ppu->objSize][1] / 2 : spriteSizes[ppu->objSize][1];
}

// False when no sprite can be on the line (see Ppu::spriteLines).
static bool spritesNearLine(Ppu* ppu, int line) {
  const int tallest = tallestSprite(ppu);
  if (ppu->spriteLinesTallest != tallest || ppu->spriteLinesChanges != ppu->oamChanges) {
    if (ppu->spriteLinesSeen != ppu->oamChanges) {
      ppu->spriteLinesSeen = ppu->oamChanges;
      return true;
    }
    // the lines y to y + tallest - 1 of every sprite, mod 256 (tallest <= 64)
    uint64_t bits[5] = {};
    const uint64_t run = tallest == 64 ? ~0ull : (1ull << tallest) - 1;
    for (int n = 0; n < 128; n++) {
      const int y = ppu->oam[2 * n] >> 8, shift = y & 63;
      bits[y >> 6] |= run << shift;
      bits[(y >> 6) + 1] |= shift ? run >> (64 - shift) : 0;
    }
    bits[0] |= bits[4];
    std::memcpy(ppu->spriteLines, bits, sizeof(ppu->spriteLines));
    ppu->spriteLinesChanges = ppu->oamChanges;
    ppu->spriteLinesTallest = static_cast<uint8_t>(tallest);
  }
  const int above = (line - 1) & 0xFF;
  return (ppu->spriteLines[above >> 6] >> (above & 63)) & 1;
}

void ppu_evaluateSprites(Ppu* ppu, int line) {
  uint8_t found[32];
  int count = 0;
  int first = ppu->objPriority ? (ppu->oamAdr & 0xFE) / 2 : 0;
  // The larger size of every pair is the larger: a sprite below that height
  // from the line is off it whatever its own size. That first test for all
  // 128 at once (the compiler takes many at a time), 8 zero bytes past the
  // end so that the walk below can skip 8 sprites with one load.
  const int tallest = tallestSprite(ppu);
  const uint8_t above = static_cast<uint8_t>(line - 1);
  uint8_t near[128 + 8];
  const uint8_t* ys = reinterpret_cast<const uint8_t*>(ppu->oam) + 1;  // y: the high byte of word 0
  const uint8_t limit = static_cast<uint8_t>(tallest - 1);
  for (int n = 0; n < 128; n++) near[n] = static_cast<uint8_t>(above - ys[4 * n]) <= limit;
  std::memset(near + 128, 0, 8);
  // in range order: first to 127, then 0 to first - 1
  bool full = false;
  for (int part = 0; part < 2 && !full; part++) {
    const int end = part == 0 ? 128 : first;
    for (int n = part == 0 ? first : 0; n < end;) {
      uint64_t eight;
      std::memcpy(&eight, near + n, 8);
      if (eight == 0) {
        n += 8;
        continue;
      }
      if (near[n] && spriteOnLine(ppu, n, line)) {
        if (count == 32) {
          ppu->rangeOver = full = true;
          break;
        }
        found[count++] = static_cast<uint8_t>(n);
      }
      n++;
    }
  }
  int slivers = 0;
  for (int j = count - 1; j >= 0; j--) {
    int n = found[j];
    uint16_t w0 = ppu->oam[2 * n], attr = ppu->oam[2 * n + 1];
    int hi = ppu->highOam[n >> 2] >> (2 * (n & 3));
    int side = spriteSizes[ppu->objSize][(hi >> 1) & 1];
    int x = (w0 & 0xFF) | ((hi & 1) << 8);
    if (x > 255) x -= 512;
    int r = (line - 1 - (w0 >> 8)) & 0xFF;
    if (ppu->objInterlace) r = 2 * r + (ppu->evenFrame ? 0 : 1);
    bool hflip = attr & 0x4000, vflip = attr & 0x8000;
    if (vflip) r = side - 1 - r;
    int tile = attr & 0xFF;
    int tileRow = ((tile >> 4) + (r >> 3)) & 0xF;
    int base = (attr & 0x100) ? ppu->objTileAdr2 : ppu->objTileAdr1;
    uint8_t colourBase = static_cast<uint8_t>(0x80 + ((attr >> 9) & 7) * 16);
    uint8_t prio = (attr >> 12) & 3;
    for (int c = 0; c < side; c += 8) {
      int sx = x + c;
      if (sx < -7 || sx > 255) continue;
      if (++slivers > 34) {
        ppu->timeOver = true;
        return;
      }
      int cc = hflip ? side - 1 - c : c;
      int tileCol = ((tile & 0xF) + cc / 8) & 0xF;
      int a = ((tileRow << 4) | tileCol) * 16 + (r & 7) + base;
      uint16_t p01 = ppu->vram[a & 0x7FFF], p23 = ppu->vram[(a + 8) & 0x7FFF];
      // colour indices of columns 0-7 in bytes 0-7, as for the backgrounds
      uint64_t idx = planeSpread[p01 & 0xFF] | (planeSpread[p01 >> 8] << 1) | (planeSpread[p23 & 0xFF] << 2) |
                     (planeSpread[p23 >> 8] << 3);
      if (idx == 0) continue;
      if (hflip) idx = reverseBytes(idx);
      if (sx >= 0 && sx <= 248) {
        // all 8 columns on the line: the opaque ones written at once, bit 7
        // of each byte of seen set where the index is not 0 (the index and
        // the palette's base, below 16 and a multiple of 16, never carry)
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, ones = 0x0101010101010101ull;
        const uint64_t seen = (idx | ((idx & low7) + low7)) & ~low7;
        const uint64_t opaque = (seen >> 7) * 0xFF;
        uint64_t pixels, priorities;
        std::memcpy(&pixels, ppu->objPixelBuffer + sx, 8);
        std::memcpy(&priorities, ppu->objPriorityBuffer + sx, 8);
        pixels = (pixels & ~opaque) | ((idx + ones * colourBase) & opaque);
        priorities = (priorities & ~opaque) | (ones * prio & opaque);
        std::memcpy(ppu->objPixelBuffer + sx, &pixels, 8);
        std::memcpy(ppu->objPriorityBuffer + sx, &priorities, 8);
        continue;
      }
      for (int k = 0; k < 8; k++, idx >>= 8) {
        const int px = sx + k;
        const uint8_t p = idx & 0xFF;
        if (p && px >= 0 && px <= 255) {
          ppu->objPixelBuffer[px] = static_cast<uint8_t>(colourBase + p);
          ppu->objPriorityBuffer[px] = prio;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// the pixel walk and the per-pixel stage

static inline int pixelColour(const Ppu* ppu, int m, int l, int v, int* r, int* g, int* b) {
  if (ppu->directColor && l < 4 && bitDepthsPerMode[m][l] == 8) {
    *r = ((v & 0x07) << 2) | ((v >> 7) & 0x02);
    *g = ((v >> 1) & 0x1C) | ((v >> 8) & 0x02);
    *b = ((v >> 3) & 0x18) | ((v >> 8) & 0x04);
  } else {
    uint16_t c = ppu->cgram[v & 0xFF];
    *r = c & 0x1F;
    *g = (c >> 5) & 0x1F;
    *b = (c >> 10) & 0x1F;
  }
  return (l == ppu_layerObj && v < 0xC0) ? ppu_layerObjNoMath : l;
}

int ppu_getPixel(Ppu* ppu, int x, int y, bool sub, int* r, int* g, int* b) {
  int m = effectiveMode(ppu);
  for (int i = 0; i < layerCountPerMode[m]; i++) {
    int l = layersPerMode[m][i];
    int p = prioritysPerMode[m][i];
    const Layer& ly = ppu->layer[l];
    if (!(sub ? ly.subScreenEnabled : ly.mainScreenEnabled)) continue;
    if ((sub ? ly.subScreenWindowed : ly.mainScreenWindowed) && ppu_getWindowState(ppu, l, x)) {
      continue;
    }
    int v;
    if (l == ppu_layerObj) {
      v = ppu->objPriorityBuffer[x] == p ? ppu->objPixelBuffer[x] : 0;
    } else {
      int lx = x, lyy = y;
      if (ppu->bgLayer[l].mosaicEnabled && ppu->mosaicSize > 1) {
        lx = x - x % ppu->mosaicSize;
        lyy = y - (y - ppu->mosaicStartLine) % ppu->mosaicSize;
      }
      v = ppu->mode == 7 ? ppu_getPixelForMode7(ppu, lx, l, p != 0)
                         : ppu_getPixelForBgLayer(ppu, lx, lyy, l, p != 0, sub);
    }
    if (v > 0) return pixelColour(ppu, m, l, v, r, g, b);
  }
  uint16_t c = ppu->cgram[0];
  *r = c & 0x1F;
  *g = (c >> 5) & 0x1F;
  *b = (c >> 10) & 0x1F;
  return ppu_layerBackdrop;
}

// The row of pixelBuffer that holds line (1-239) of this field.
static inline int pixelRow(const Ppu* ppu, int line) { return ppu->evenFrame ? line - 1 : line + 238; }

static inline uint8_t* pixelAt(Ppu* ppu, int x, int line) {
  return ppu->pixelBuffer + ((pixelRow(ppu, line) * 256) + x) * 8 + ppu->pixelOutputFormat;
}

static inline int expand5(int c) { return (c << 3) | (c >> 2); }

// clip: clipMode 0 never, 1 outside, 2 inside the colour window, 3 always;
// math allowed: preventMathMode 0 always, 1 inside, 2 outside, 3 never
static inline bool clipApplies(int clipMode, bool w) {
  return clipMode == 3 || (clipMode == 1 && !w) || (clipMode == 2 && w);
}
static inline bool mathAllowed(int preventMode, bool w) {
  return preventMode == 0 || (preventMode == 1 && w) || (preventMode == 2 && !w);
}

static inline int mathComponent(int main, int operand, bool subtract, bool half) {
  int v = subtract ? main - operand : main + operand;
  if (half) v >>= 1;
  return v < 0 ? 0 : v > 31 ? 31 : v;
}

void ppu_handlePixel(Ppu* ppu, int x, int y) {
  if (x < 0 || x > 255 || y < 1 || y > 239) return;
  ppu->fillerZero &= 1 << ppu->pixelOutputFormat;
  ppu->rowBlank[pixelRow(ppu, y)] = 0;
  ppu->lineKept[pixelRow(ppu, y)] = 0;
  int r = 0, g = 0, b = 0, r2 = 0, g2 = 0, b2 = 0;
  bool hires = hiresOutput(ppu);
  if (!ppu->forcedBlank) {
    int mainLayer = ppu_getPixel(ppu, x, y, false, &r, &g, &b);
    bool w = ppu_getWindowState(ppu, 5, x);
    if (clipApplies(ppu->clipMode, w)) r = g = b = 0;
    bool math = mainLayer <= ppu_layerBackdrop && ppu->mathEnabled[mainLayer] &&
                mathAllowed(ppu->preventMathMode, w);
    if (math) {
      int or_ = ppu->fixedColorR, og = ppu->fixedColorG, ob = ppu->fixedColorB;
      bool half = ppu->halfColor;
      if (ppu->addSubscreen) {
        int subLayer = ppu_getPixel(ppu, x, y, true, &r2, &g2, &b2);
        if (subLayer == ppu_layerBackdrop) {
          half = false;  // an empty sub screen adds the fixed colour, unhalved
        } else {
          or_ = r2, og = g2, ob = b2;
        }
      } else if (hires) {
        ppu_getPixel(ppu, x, y, true, &r2, &g2, &b2);
      }
      r = mathComponent(r, or_, ppu->subtractColor, half);
      g = mathComponent(g, og, ppu->subtractColor, half);
      b = mathComponent(b, ob, ppu->subtractColor, half);
    } else if (hires) {
      ppu_getPixel(ppu, x, y, true, &r2, &g2, &b2);
    }
  }
  if (!hires) r2 = r, g2 = g, b2 = b;
  int bright = ppu->brightness;
  uint8_t* p = pixelAt(ppu, x, y);
  p[0] = static_cast<uint8_t>(expand5(b2) * bright / 15);
  p[1] = static_cast<uint8_t>(expand5(g2) * bright / 15);
  p[2] = static_cast<uint8_t>(expand5(r2) * bright / 15);
  p[4] = static_cast<uint8_t>(expand5(b) * bright / 15);
  p[5] = static_cast<uint8_t>(expand5(g) * bright / 15);
  p[6] = static_cast<uint8_t>(expand5(r) * bright / 15);
}

// ---------------------------------------------------------------------------
// the line renderer
//
// Each layer's line is decoded once per screen into entries of
// value | priority << 12, with value the pixel value (at most 11 bits) and
// priority 0-3; positions where the layer is transparent or masked by its
// window hold lineNone, whose priority never matches. A walk position then
// costs one load and one compare.

namespace {

struct LineRender {
  int m;
  uint16_t bg[2][4][256];  // [sub][layer]
  uint16_t obj[2][256];
  uint8_t window[6][256];
  // per screen: the enabled positions of the mode's order
  int count[2];
  uint8_t layer[2][12];
  uint8_t priority[2][12];
  const uint16_t* line[2][12];
};

}  // namespace

// ppu_getWindowState for every column, by mask logic (4: window 1 alone,
// 5: window 2 alone) and without a branch per column, so that the compiler
// takes many columns at a time.
template <int logic>
static void windowColumns(const Ppu* ppu, const WindowLayer& wl, uint8_t out[256]) {
  const uint8_t l1 = ppu->window1left, r1 = ppu->window1right, l2 = ppu->window2left, r2 = ppu->window2right;
  const uint8_t i1 = wl.window1inversed ? 1 : 0, i2 = wl.window2inversed ? 1 : 0;
  for (int x = 0; x < 256; x++) {
    const uint8_t c = static_cast<uint8_t>(x);
    const uint8_t in1 = static_cast<uint8_t>(((c >= l1) & (c <= r1)) ^ i1);
    const uint8_t in2 = static_cast<uint8_t>(((c >= l2) & (c <= r2)) ^ i2);
    out[x] = logic == 0 ? in1 | in2 : logic == 1 ? in1 & in2 : logic == 2 ? in1 ^ in2 : logic == 3 ? 1 ^ in1 ^ in2
           : logic == 4 ? in1 : in2;
  }
}

static void windowLine(Ppu* ppu, int l, uint8_t out[256]) {
  const WindowLayer& wl = ppu->windowLayer[l];
  const int logic = !wl.window1enabled ? 5 : !wl.window2enabled ? 4 : wl.maskLogic > 3 ? 3 : wl.maskLogic;
  if (!wl.window1enabled && !wl.window2enabled) {
    std::memset(out, 0, 256);
    return;
  }
  switch (logic) {
    case 0: windowColumns<0>(ppu, wl, out); break;
    case 1: windowColumns<1>(ppu, wl, out); break;
    case 2: windowColumns<2>(ppu, wl, out); break;
    case 3: windowColumns<3>(ppu, wl, out); break;
    case 4: windowColumns<4>(ppu, wl, out); break;
    default: windowColumns<5>(ppu, wl, out); break;
  }
}

// Line entries of the 8-bit mode 7 pixel values: BG1 ignores priority (its
// one position is 0); the EXTBG BG2 takes bit 7 as its priority.
static constexpr std::array<uint16_t, 256> mode7Entries = [] {
  std::array<uint16_t, 256> t{};
  for (int p = 0; p < 256; p++) t[p] = p ? static_cast<uint16_t>(p) : lineNone;
  return t;
}();
static constexpr std::array<uint16_t, 256> mode7ExtEntries = [] {
  std::array<uint16_t, 256> t{};
  for (int p = 0; p < 256; p++) t[p] = (p & 0x7F) ? static_cast<uint16_t>((p & 0x7F) | ((p >> 7) << 12)) : lineNone;
  return t;
}();

// A mode 7 line as line entries: mode7Pixel for every size-th column, with
// the flip, field and fill settings taken once and the layer position
// stepped from column to column (the products a * xx and c * xx move by a
// and c as xx moves by one; they stay far inside int). One instance per
// layer, for mosaic, and for lines that stay inside the 1024 x 1024 field
// (or repeat it), so that the common line tests none of these per column.
template <bool bg1, bool mosaic, bool inside>
static void mode7Columns(const Ppu* ppu, int px, int py, int dx, int dy, int size, uint16_t out[256]) {
  const int step = mosaic ? size : 1;
  const bool charFill = ppu->m7charFill;
  const uint16_t* entries = bg1 ? mode7Entries.data() : mode7ExtEntries.data();
  // VRAM as bytes: the map in the low byte of each word, the characters in
  // the high byte
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ppu->vram);
  // Both positions in one word, y above x, so that a column costs one
  // add. x is below 2^28 in size all along the line (the start is below
  // 2^27, 256 steps of at most 2^15 move it below 2^24), so with 2^31
  // added it never leaves the low half and y above stays exact; the bias
  // is a multiple of 2^18 and leaves the bits used below alone.
  constexpr uint32_t bias = 0x80000000u;
  uint64_t pos = (static_cast<uint64_t>(static_cast<uint32_t>(py)) << 32) + (static_cast<uint32_t>(px) ^ bias);
  const uint64_t move =
      (static_cast<uint64_t>(static_cast<int64_t>(dy)) << 32) + static_cast<uint64_t>(static_cast<int64_t>(dx));
#pragma GCC unroll 4
  for (int x = 0; x < 256; x += step, pos += move) {
    const uint32_t ux = static_cast<uint32_t>(pos), uy = static_cast<uint32_t>(pos >> 32);
    // Inside the field both positions are 0 to 2^18 - 1; the small field
    // repeats it, which the masks make of any position. The map byte of
    // tile (x >> 11, y >> 11) and the character byte of pixel
    // ((x >> 8) & 7, (y >> 8) & 7), the shifts and masks merged.
    const uint32_t inTile = ((uy >> 4) & 0x70) | ((ux >> 7) & 0x0E);
    int p;
    if (inside || (((ux ^ bias) | uy) >> 18) == 0) {
      const uint32_t tile = bytes[((uy >> 3) & 0x7F00) | ((ux >> 10) & 0xFE)];
      p = bytes[((tile << 7) | inTile) + 1];
    } else if (charFill) {
      p = bytes[inTile + 1];
    } else {
      p = 0;
    }
    const uint16_t v = entries[p];
    if (mosaic) {
      for (int k = x; k < x + size && k < 256; k++) out[k] = v;
    } else {
      out[x] = v;
    }
  }
}

// A mode 7 position's texel column or row along a line: bits 8-17 of
// p + x * d for x 0-255 (as (uint32_t(p + x * d) >> 8) & 0x3FF), eight
// columns at a time in 16-bit lanes. p and d split at bit 8 (p = h * 256 +
// l, l 0-255), so that those bits are h + x * dh + ((l + x * dl) >> 8):
// the low sum stays below 2^16 (255 + 255 * 255), and the high one is
// needed only modulo 1024, which 16-bit lanes keep.
struct Mode7Steps {
  Words8 high, low, highStep, lowStep;
  Mode7Steps(int p, int d) {
    const uint16_t h = static_cast<uint16_t>(p >> 8), l = static_cast<uint16_t>(p & 0xFF);
    const uint16_t dh = static_cast<uint16_t>(d >> 8), dl = static_cast<uint16_t>(d & 0xFF);
    for (int k = 0; k < 8; k++) {
      high[k] = static_cast<uint16_t>(h + k * dh);
      low[k] = static_cast<uint16_t>(l + k * dl);
    }
    highStep = Words8{} + static_cast<uint16_t>(8 * dh);
    lowStep = Words8{} + static_cast<uint16_t>(8 * dl);
  }
  // the next eight columns' values
  Words8 next() {
    const Words8 v = (high + (low >> 8)) & 0x3FF;
    high += highStep;
    low += lowStep;
    return v;
  }
};

// The common mode 7 line, one column per pixel and every position inside
// the field (or the small field repeating it), in two passes: first the
// byte addresses of every column's map entry and character pixel without
// the tile (plain arithmetic on whole rows, eight columns at a time), then
// the two loads per column. The addresses are those of mode7Columns above,
// from the texel columns and rows of the same positions.
// Out of line, so that the loop is compiled the same wherever the line is
// drawn from (inlined into the line renderer the compiler has been seen to
// give up on taking many columns at a time, or on unrolling).
// The character addresses kept in 32 bits, so that the second pass takes
// each straight from memory into its sum.
typedef uint32_t Longs8 __attribute__((vector_size(32)));
[[gnu::noinline]] static void mode7Addresses(int px, int py, int dx, int dy, uint16_t mapAt[256],
                                              uint32_t charAt[256]) {
  Mode7Steps xs(px, dx), ys(py, dy);
#pragma GCC unroll 4
  for (int x = 0; x < 256; x += 8) {
    const Words8 tx = xs.next(), ty = ys.next();
    const Words8 map = ((ty & 0x3F8) << 5) | ((tx & 0x3F8) >> 2);
    const Longs8 chr = __builtin_convertvector(((ty & 7) << 4) | ((tx & 7) << 1) | 1, Longs8);
    std::memcpy(mapAt + x, &map, sizeof(map));
    std::memcpy(charAt + x, &chr, sizeof(chr));
  }
}

// A common line whose matrix keeps the field's y position along it (C is
// 0: no rotation, as for a plane seen in perspective straight ahead) reads
// one row of the field: 128 tiles of 8 pixels, the x position's bits 8-17
// naming one of its 1024. So first the pixels of that row the line reaches
// into texel (by their place in the row), each tile's 8 at once, then the
// place of every column into at (plain arithmetic again); the caller then
// loads one byte per column.
[[gnu::noinline]] static void mode7LevelRow(const uint8_t* bytes, int px, int py, int dx, uint8_t texel[1024],
                                             uint16_t at[256]) {
  Mode7Steps xs(px, dx);
  for (int x = 0; x < 256; x += 8) {
    const Words8 tx = xs.next();
    std::memcpy(at + x, &tx, sizeof(tx));
  }
  // the tiles from the first column's to the last's (the positions move
  // in a straight line and stay far inside int, see mode7Columns)
  const int end = px + 255 * dx;
  const int lo = (px < end ? px : end) >> 11, hi = (px < end ? end : px) >> 11;
  const int tiles = hi - lo < 128 ? hi - lo + 1 : 128;
  const uint32_t uy = static_cast<uint32_t>(py);
  const uint8_t* map = bytes + ((uy >> 3) & 0x7F00);
  const uint8_t* chars = bytes + ((uy >> 4) & 0x70) + 1;
  for (int k = 0; k < tiles; k++) {
    const unsigned t = static_cast<unsigned>(lo + k) & 0x7F;
    const uint8_t* c = chars + (static_cast<unsigned>(map[2 * t]) << 7);
    Words8 w;
    std::memcpy(&w, c - 1, sizeof(w));
    const Bytes8 high = __builtin_convertvector(w >> 8, Bytes8);
    std::memcpy(texel + 8 * t, &high, sizeof(high));
  }
}

template <bool bg1>
static void mode7Plain(const Ppu* ppu, int px, int py, int dx, int dy, uint16_t out[256]) {
  const uint16_t* entries = bg1 ? mode7Entries.data() : mode7ExtEntries.data();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ppu->vram);
  if (dy == 0) {
    uint8_t texel[1024];
    uint16_t at[256];
    mode7LevelRow(bytes, px, py, dx, texel, at);
#pragma GCC unroll 8
    for (int x = 0; x < 256; x++) out[x] = entries[texel[at[x]]];
    return;
  }
  uint16_t mapAt[256];
  uint32_t charAt[256];
  mode7Addresses(px, py, dx, dy, mapAt, charAt);
#pragma GCC unroll 8
  for (int x = 0; x < 256; x++) out[x] = entries[bytes[(uint32_t{bytes[mapAt[x]]} << 7) | charAt[x]]];
}

// The same line straight as pixel pairs of list, for a line that shows
// this layer alone (see oneLayerLine): the low byte of a line entry is the
// pixel value, 0 where transparent. Out of line for the same reason.
template <bool bg1>
[[gnu::noinline]] static void mode7PlainPairs(const Ppu* ppu, int px, int py, int dx, int dy, const uint64_t* list,
                                               uint8_t* row) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ppu->vram);
  const uint8_t valueMask = bg1 ? 0xFF : 0x7F;
  if (dy == 0) {
    uint8_t texel[1024];
    uint16_t at[256];
    mode7LevelRow(bytes, px, py, dx, texel, at);
#pragma GCC unroll 8
    for (int x = 0; x < 256; x++) std::memcpy(row + 8 * x, &list[texel[at[x]] & valueMask], 8);
    return;
  }
  uint16_t mapAt[256];
  uint32_t charAt[256];
  mode7Addresses(px, py, dx, dy, mapAt, charAt);
#pragma GCC unroll 8
  for (int x = 0; x < 256; x++)
    std::memcpy(row + 8 * x, &list[bytes[(uint32_t{bytes[mapAt[x]]} << 7) | charAt[x]] & valueMask], 8);
}

// The first position of a mode 7 line and its step per column; true when
// every column is inside the field or the small field repeats it.
static bool mode7Walk(const Ppu* ppu, int step, int* px, int* py, int* dx, int* dy) {
  const int a = ppu->m7matrix[0], c = ppu->m7matrix[2];
  const int first = ppu->m7xFlip ? 255 : 0;  // xx of column 0
  const int dir = ppu->m7xFlip ? -1 : 1;
  *px = a * first + ppu->m7startX;
  *py = c * first + ppu->m7startY;
  *dx = dir * a * step;
  *dy = dir * c * step;
  // The positions move in a straight line: when the first and the last
  // column are inside the field, every column is.
  const int last = 255 / step;  // index of the last column stepped to
  const int lx = *px + last * *dx, ly = *py + last * *dy;
  return !ppu->m7largeField || (((*px | *py | lx | ly) >> 18) == 0);
}

template <bool bg1, bool mosaic>
static void mode7Columns(const Ppu* ppu, int size, uint16_t out[256]) {
  int px, py, dx, dy;
  if (mode7Walk(ppu, mosaic ? size : 1, &px, &py, &dx, &dy)) {
    if (!mosaic && !ppu->snes->singleStep) {
      mode7Plain<bg1>(ppu, px, py, dx, dy, out);
      return;
    }
    mode7Columns<bg1, mosaic, true>(ppu, px, py, dx, dy, size, out);
  } else {
    mode7Columns<bg1, mosaic, false>(ppu, px, py, dx, dy, size, out);
  }
}

static void mode7Line(const Ppu* ppu, int l, int size, uint16_t out[256]) {
  if (l == 0) {
    size == 1 ? mode7Columns<true, false>(ppu, 1, out) : mode7Columns<true, true>(ppu, size, out);
  } else {
    size == 1 ? mode7Columns<false, false>(ppu, 1, out) : mode7Columns<false, true>(ppu, size, out);
  }
}

// A line of whole tile rows (one column per layer pixel, no offset-per-
// tile), the first and last cut, from layer position (px, py), as line
// entries. Screens repeat tiles (blank ones, borders, text), so the decoded
// rows of the line are kept by map entry: along one line the entry, and for
// 16-wide tiles which half, decide the row. The rows live for this line
// only; nothing outside it can change under them. One instance per tile
// width, so that the walk along the map row shifts by constants. Out of
// line, as the mode 7 passes are: inlined into the line renderer the copies
// of whole tile rows have been seen compiled as string moves (as for code
// the compiler takes to be rarely run), slow for so few bytes.
template <bool wide>
[[gnu::noinline]] static void bgRowsCells(const BgRows& b, int px, int py, uint16_t out[256]) {
  constexpr int slots = 64;
  uint32_t tag[slots];
  uint16_t kept[slots][8];
  std::memset(tag, 0xFF, sizeof(tag));
  const uint16_t* vram = b.vram;
  constexpr int wideBit = wide ? 1 : 0;
  constexpr int shiftX = wide ? 4 : 3, halfX = wide ? 0x200 : 0x100;
  // the map row of the line: bgMapAdr without its x part
  const int mapRow = b.mapAdr + (((py >> b.shiftY) << 5) & 0x3E0) + ((py & b.halfY) ? b.downAdd : 0);
  const int rightAdd = b.rightAdd;
  auto rowAt = [&](int x) -> const uint16_t* {
    const uint16_t e = vram[(mapRow + ((x >> shiftX) & 0x1F) + ((x & halfX) ? rightAdd : 0)) & 0x7FFF];
    const uint32_t key = e | static_cast<uint32_t>((x >> 3) & wideBit) << 16;
    const int slot = (e ^ (e >> 7)) & (slots - 1);
    if (tag[slot] != key) {
      tag[slot] = key;
      bgTileRowOf(b, e, x, py, kept[slot]);
    }
    return kept[slot];
  };
  int x = 0;
  const int off = px & 7;
  if (off) {
    // the first tile row, its columns from off on
    std::memcpy(out, rowAt(px) + off, (8 - off) * sizeof(uint16_t));
    x = 8 - off;
    px = (px + x) & 0x3FF;
  }
  for (; x <= 248; x += 8, px = (px + 8) & 0x3FF) std::memcpy(out + x, rowAt(px), 8 * sizeof(uint16_t));
  // the last, its columns up to off
  if (x < 256) std::memcpy(out + x, rowAt(px), (256 - x) * sizeof(uint16_t));
}

static void bgRowsLine(const BgRows& b, int px, int py, uint16_t out[256]) {
  b.wide ? bgRowsCells<true>(b, px, py, out) : bgRowsCells<false>(b, px, py, out);
}

// Ranked entries, for the composition of a line by its walk positions'
// ranks (see composeLine): rank << 8 | the low byte of the pixel value for
// an opaque pixel, the rank the position of the layer and the tile's
// priority bit takes in the mode's order, front first; rankNone where
// transparent or masked, and at least noRank << 8 for a priority without a
// position. The backdrop is rank 15, so that the smallest entry of a column
// across the layers is its walk's result.
constexpr int16_t rankNone = 0x7FFF;
constexpr int noRank = 0x70;

// A line of whole tile rows as bgRowsCells walks it, as ranked entries:
// rankAdd holds the rank << 8 of the layer's two priorities, none stands
// where transparent (rankNone, or 0 for a line that shows the layer alone,
// where the low byte 0 picks the backdrop: see oneLayerLine). The depth a
// template parameter too, so that the decode of a tile row tests nothing.
template <bool wide, int depth>
[[gnu::noinline]] static void bgRankedCells(const BgRows& rows, int px, int py, const uint16_t rankAdd[2],
                                             int16_t none, int16_t out[256]) {
  // the settings in locals, which no store below can reach: through the
  // reference they were loaded again for every tile
  const BgRows b = rows;
  constexpr int slots = 64;
  uint32_t tag[slots];
  int16_t kept[slots][8];
  std::memset(tag, 0xFF, sizeof(tag));
  const uint16_t* vram = b.vram;
  constexpr int wideBit = wide ? 1 : 0;
  constexpr int shiftX = wide ? 4 : 3, halfX = wide ? 0x200 : 0x100;
  const int mapRow = b.mapAdr + (((py >> b.shiftY) << 5) & 0x3E0) + ((py & b.halfY) ? b.downAdd : 0);
  const int rightAdd = b.rightAdd;
  // what a map entry's bits 10-13 (palette, priority) add to its indices:
  // the rank and the palette's base (at 8 bits a multiple of 256, its low
  // byte 0)
  uint16_t addOf[16];
  for (int k = 0; k < 16; k++) {
    const int base = ((k & 7) + b.paletteAdd) * b.paletteSize;
    addOf[k] = static_cast<uint16_t>(rankAdd[k >> 3] + static_cast<uint8_t>(base));
  }
  // by vertical flip: the character row of the line or its mirror, and
  // the lower half of a 16-high tile as tile + 16
  const int fine = py & 7;
  const bool lowerHalf = (py >> 3) & 1;
  const int rowOf[2] = {b.tileAdr + fine, b.tileAdr + 7 - fine};
  const int halfOf[2] = {b.high && lowerHalf ? 16 : 0, b.high && !lowerHalf ? 16 : 0};
  auto rowAt = [&](int x) -> const int16_t* {
    const uint16_t e = vram[(mapRow + ((x >> shiftX) & 0x1F) + ((x & halfX) ? rightAdd : 0)) & 0x7FFF];
    const uint32_t key = e | static_cast<uint32_t>((x >> 3) & wideBit) << 16;
    const int slot = (e ^ (e >> 7)) & (slots - 1);
    if (tag[slot] != key) {
      tag[slot] = key;
      const bool hflip = e & 0x4000;
      int t = e & 0x3FF;
      if (wide) t += ((x >> 3) & 1) ^ (hflip ? 1 : 0);
      t += halfOf[e >> 15];
      const int base = rowOf[e >> 15] + (t & 0x3FF) * 4 * depth;
      const uint16_t p01 = vram[base & 0x7FFF];
      uint64_t idx = planeSpread[p01 & 0xFF] | (planeSpread[p01 >> 8] << 1);
      if (depth > 2) {
        const uint16_t p23 = vram[(base + 8) & 0x7FFF];
        idx |= (planeSpread[p23 & 0xFF] << 2) | (planeSpread[p23 >> 8] << 3);
      }
      if (depth > 4) {
        const uint16_t p45 = vram[(base + 16) & 0x7FFF];
        const uint16_t p67 = vram[(base + 24) & 0x7FFF];
        idx |= (planeSpread[p45 & 0xFF] << 4) | (planeSpread[p45 >> 8] << 5) | (planeSpread[p67 & 0xFF] << 6) |
               (planeSpread[p67 >> 8] << 7);
      }
      if (hflip) idx = reverseBytes(idx);
      Bytes8 c;
      std::memcpy(&c, &idx, 8);
      const Ranks8 w = __builtin_convertvector(c, Ranks8);
      const Ranks8 v = w != 0 ? w + static_cast<int16_t>(addOf[(e >> 10) & 15]) : none;
      std::memcpy(kept[slot], &v, sizeof(v));
    }
    return kept[slot];
  };
  int x = 0;
  const int off = px & 7;
  if (off) {
    std::memcpy(out, rowAt(px) + off, (8 - off) * sizeof(int16_t));
    x = 8 - off;
    px = (px + x) & 0x3FF;
  }
#pragma GCC unroll 2
  for (; x <= 248; x += 8, px = (px + 8) & 0x3FF) std::memcpy(out + x, rowAt(px), 8 * sizeof(int16_t));
  if (x < 256) std::memcpy(out + x, rowAt(px), (256 - x) * sizeof(int16_t));
}

static void bgRankedLine(const BgRows& b, int px, int py, const uint16_t rankAdd[2], int16_t none,
                         int16_t out[256]) {
  switch ((b.wide ? 16 : 0) | b.depth) {
    case 2: bgRankedCells<false, 2>(b, px, py, rankAdd, none, out); break;
    case 4: bgRankedCells<false, 4>(b, px, py, rankAdd, none, out); break;
    case 8: bgRankedCells<false, 8>(b, px, py, rankAdd, none, out); break;
    case 16 | 2: bgRankedCells<true, 2>(b, px, py, rankAdd, none, out); break;
    case 16 | 4: bgRankedCells<true, 4>(b, px, py, rankAdd, none, out); break;
    default: bgRankedCells<true, 8>(b, px, py, rankAdd, none, out); break;
  }
}

static void bgLine(Ppu* ppu, int l, int y, bool sub, uint16_t out[256]) {
  const BgLayer& bg = ppu->bgLayer[l];
  bool mosaic = bg.mosaicEnabled && ppu->mosaicSize > 1;
  int size = mosaic ? ppu->mosaicSize : 1;
  int ly = mosaic ? y - (y - ppu->mosaicStartLine) % size : y;
  if (ppu->mode == 7) {
    mode7Line(ppu, l, size, out);
    return;
  }
  const BgRows rows = bgRows(ppu, l);
  uint16_t row[8];
  int lastKey = -1;
  bool opt = ppu->mode == 2 || ppu->mode == 4 || ppu->mode == 6;
  if (!opt) {
    // without offset-per-tile the layer position moves by a fixed step
    // (2 in the 512-wide modes) along a line
    int px0 = 0, py = ly;
    bgPosition(ppu, l, &px0, &py, sub);
    int step = (ppu->mode == 5 || ppu->mode == 6) ? 2 : 1;
    if (step == 1 && size == 1) {
      // one column per layer pixel: the line is whole tile rows, the
      // first and last cut
      if (!ppu->snes->singleStep) {
        bgRowsLine(rows, px0 & 0x3FF, py, out);
        return;
      }
      uint16_t cut[8];
      for (int x = 0, px = px0 & 0x3FF; x < 256;) {
        int off = px & 7;
        int n = 8 - off < 256 - x ? 8 - off : 256 - x;
        if (n == 8) {
          bgTileRow(rows, px, py, out + x);
        } else {
          bgTileRow(rows, px, py, cut);
          std::memcpy(out + x, cut + off, n * sizeof(uint16_t));
        }
        x += n;
        px = (px + n) & 0x3FF;
      }
      return;
    }
    for (int x = 0; x < 256; x += size) {
      int px = (px0 + step * x) & 0x3FF;
      int key = px & 0x3F8;
      if (key != lastKey) {
        bgTileRow(rows, px, py, row);
        lastKey = key;
      }
      uint16_t v = row[px & 7];
      if (size == 1) {
        out[x] = v;
      } else {
        for (int k = x; k < x + size && k < 256; k++) out[k] = v;
      }
    }
    return;
  }
  for (int x = 0; x < 256; x += size) {
    int px = x, py = ly;
    bgPosition(ppu, l, &px, &py, sub);
    int key = (px & 0x3F8) | (py << 10);
    if (key != lastKey) {
      bgTileRow(rows, px, py, row);
      lastKey = key;
    }
    uint16_t v = row[px & 7];
    for (int k = x; k < x + size && k < 256; k++) out[k] = v;
  }
}

static void maskLine(uint16_t* line, const uint8_t* window) {
  for (int x = 0; x < 256; x++)
    if (window[x]) line[x] = lineNone;
}

// Bit p set when some entry of the line has priority p (0 to priorities - 1);
// one pass with a 16-bit flag per priority, so that the compiler takes many
// columns at a time.
template <int priorities>
static uint8_t linePriorities(const uint16_t* line) {
  uint16_t any[priorities] = {};
  for (int x = 0; x < 256; x++) {
    const uint16_t h = line[x] & 0xF000;
    for (int p = 0; p < priorities; p++) any[p] |= static_cast<uint16_t>(-static_cast<int>(h == (p << 12)));
  }
  uint8_t mask = 0;
  for (int p = 0; p < priorities; p++) mask = static_cast<uint8_t>(mask | (any[p] & 1) << p);
  return mask;
}

static bool anySpritePixel(const Ppu* ppu) {
  uint64_t any = 0;
  for (int x = 0; x < 256; x += 8) {
    uint64_t w;
    std::memcpy(&w, ppu->objPixelBuffer + x, 8);
    any |= w;
  }
  return any != 0;
}

static void prepareScreen(Ppu* ppu, LineRender* lr, int line, int s) {
  bool sub = s == 1;
  int m = lr->m;
  bool decoded[5] = {};
  uint8_t present[5] = {};
  lr->count[s] = 0;
  for (int i = 0; i < layerCountPerMode[m]; i++) {
    int l = layersPerMode[m][i];
    const Layer& ly = ppu->layer[l];
    if (!(sub ? ly.subScreenEnabled : ly.mainScreenEnabled)) continue;
    uint16_t* buf = l == ppu_layerObj ? lr->obj[s] : lr->bg[s][l];
    if (!decoded[l]) {
      decoded[l] = true;
      if (l == ppu_layerObj && !ppu->lineSprites) {
        // No sprite on the line: no position of the layer can take a column.
        continue;
      }
      if (l == ppu_layerObj) {
        // masks instead of a branch, so that the compiler takes many columns at a time
        const uint8_t* pixel = ppu->objPixelBuffer;
        const uint8_t* priority = ppu->objPriorityBuffer;
        for (int x = 0; x < 256; x++) {
          uint16_t opaque = static_cast<uint16_t>(-static_cast<int>(pixel[x] != 0));
          uint16_t v = static_cast<uint16_t>(pixel[x] | priority[x] << 12);
          buf[x] = static_cast<uint16_t>((v & opaque) | (lineNone & ~opaque));
        }
      } else if (sub && ly.mainScreenEnabled && !ly.mainScreenWindowed &&
                 !((ppu->mode == 5 || ppu->mode == 6) && !ppu->bgLayer[l].mosaicEnabled)) {
        // outside the 512-wide modes both screens sample the same columns
        std::memcpy(buf, lr->bg[0][l], sizeof(lr->bg[0][l]));
      } else {
        bgLine(ppu, l, line, sub, buf);
      }
      if (sub ? ly.subScreenWindowed : ly.mainScreenWindowed) maskLine(buf, lr->window[l]);
      // The sprites have four positions, a background layer two (its
      // tiles' priority bit; mode 7 has only its one).
      present[l] = l == ppu_layerObj ? linePriorities<4>(buf) : ppu->mode == 7 ? 0x0F : linePriorities<2>(buf);
    }
    // A position whose priority the line does not hold never takes a
    // column: the walk goes without it (on lines without sprites, without
    // all four sprite positions).
    int priority = prioritysPerMode[m][i];
    if (!((present[l] >> priority) & 1)) continue;
    int n = lr->count[s]++;
    lr->layer[s][n] = static_cast<uint8_t>(l);
    lr->priority[s][n] = static_cast<uint8_t>(priority);
    lr->line[s][n] = buf;
  }
}

// The walk of a whole screen line: the positions front to back, each
// taking the columns that no position before it has taken; which[x] is the
// winning position (noPosition for the backdrop) and value[x] its value.
constexpr uint16_t noPosition = 0xFF;

static void walkScreen(const LineRender& lr, int s, uint16_t which[256], uint16_t value[256]) {
  for (int x = 0; x < 256; x++) which[x] = noPosition;
  std::memset(value, 0, 256 * sizeof(uint16_t));
  const int count = lr.count[s];
  for (int i = 0; i < count; i++) {
    const uint16_t* src = lr.line[s][i];
    const uint16_t p = lr.priority[s][i];
    // Masks instead of branches, so that the compiler takes many columns
    // at a time.
    for (int x = 0; x < 256; x++) {
      uint16_t e = src[x];
      uint16_t take = static_cast<uint16_t>(-static_cast<int>(((e >> 12) == p) & (which[x] == noPosition)));
      which[x] = static_cast<uint16_t>((which[x] & ~take) | (i & take));
      value[x] = static_cast<uint16_t>((value[x] & ~take) | (e & 0x0FFF & take));
    }
  }
}

static inline int walkResult(const Ppu* ppu, const LineRender& lr, int s, uint16_t which, uint16_t value, int* r,
                             int* g, int* b) {
  if (which != noPosition) return pixelColour(ppu, lr.m, lr.layer[s][which], value, r, g, b);
  uint16_t c = ppu->cgram[0];
  *r = c & 0x1F;
  *g = (c >> 5) & 0x1F;
  *b = (c >> 10) & 0x1F;
  return ppu_layerBackdrop;
}

// The short pixel stage, for lines with one column per pixel, math with
// the fixed colour at most, and a colour window without effect (clipping
// and math each always or never): both halves of a pixel are the main
// screen's colour, through the brightness or the fixed-colour table. One
// instance per setting, so that a line without math or clipping tests
// neither per pixel.
struct ShortStage {
  const Ppu* ppu;
  const LineRender* lr;
  const uint16_t* which;
  const uint16_t* value;
  const bool* mathOn;       // by layer 0-6
  const uint8_t* bright;    // [component]
  const uint8_t (*fixedOut)[32];  // [blue, green, red][component]
};

template <bool withMath, bool clipAll>
static void shortLine(const ShortStage& st, uint8_t* out) {
  const uint16_t backdrop = st.ppu->cgram[0];
  for (int x = 0; x < 256; x++, out += 8) {
    int r, g, b, l;
    if (st.which[x] != noPosition) {
      l = pixelColour(st.ppu, st.lr->m, st.lr->layer[0][st.which[x]], st.value[x], &r, &g, &b);
    } else {
      l = ppu_layerBackdrop;
      r = backdrop & 0x1F;
      g = (backdrop >> 5) & 0x1F;
      b = (backdrop >> 10) & 0x1F;
    }
    if (clipAll) r = g = b = 0;
    uint8_t outB, outG, outR;
    if (withMath && st.mathOn[l]) {
      outB = st.fixedOut[0][b];
      outG = st.fixedOut[1][g];
      outR = st.fixedOut[2][r];
    } else {
      outB = st.bright[b];
      outG = st.bright[g];
      outR = st.bright[r];
    }
    out[0] = out[4] = outB;
    out[1] = out[5] = outG;
    out[2] = out[6] = outR;
  }
}

// An output colour as the 8-byte pixel pair of the line buffer: blue,
// green and red in both halves at the format's offset, the filler bytes 0.
static inline uint64_t pixelPair(int format, uint8_t b, uint8_t g, uint8_t r) {
  uint64_t c = static_cast<uint64_t>(b | g << 8 | r << 16);
  return (c | c << 32) << (8 * format);
}

// The bytes of a pixel pair that the renderer leaves alone (formats 0, 1).
static inline uint64_t fillerMask(int format) { return ~(0x00FFFFFF00FFFFFFull << (8 * format)); }

static void plainEntry(Ppu* ppu, int i) {
  const uint16_t c = ppu->cgram[i];
  const uint8_t* bright = ppu->brightTable;
  ppu->plainColour[i] =
      pixelPair(ppu->pixelOutputFormat, bright[(c >> 10) & 0x1F], bright[(c >> 5) & 0x1F], bright[c & 0x1F]);
  if (i >= 0x80 && i < 0xC0) ppu->objMathColour[i] = ppu->plainColour[i];
}

static void mathEntry(Ppu* ppu, int i, const uint8_t (*fixedOut)[32]) {
  const uint16_t c = ppu->cgram[i];
  ppu->mathColour[i] = pixelPair(ppu->pixelOutputFormat, fixedOut[0][(c >> 10) & 0x1F], fixedOut[1][(c >> 5) & 0x1F],
                                 fixedOut[2][c & 0x1F]);
  if (i >= 0xC0) ppu->objMathColour[i] = ppu->mathColour[i];
}

// The slot of a math setting among the kept sets: the fixed colour's
// components and the brightness folded, so that a fade of one grey (or of
// one component) down the screen takes a slot per step.
static inline int mathSlot(uint32_t mathKey) {
  return static_cast<int>((mathKey ^ mathKey >> 4 ^ mathKey >> 9 ^ mathKey >> 14 ^ mathKey >> 19) & 31);
}

// The fixed-colour tables of the settings in tablesKey (updateTables has
// run for the line), built when a line first asks for them: one that finds
// its math colours kept needs none.
static const uint8_t (*fixedTables(Ppu* ppu))[3][32] {
  if (ppu->fixedKey == ppu->tablesKey) return ppu->fixedTable;
  ppu->fixedKey = ppu->tablesKey;
  const bool subtract = ppu->subtractColor;
  const int fixed[3] = {ppu->fixedColorB, ppu->fixedColorG, ppu->fixedColorR};
  for (int half = 0; half < 2; half++)
    for (int k = 0; k < 3; k++)
      for (int c = 0; c < 32; c++)
        ppu->fixedTable[half][k][c] = ppu->brightTable[mathComponent(c, fixed[k], subtract, half)];
  return ppu->fixedTable;
}

// Brings the palette colours up to the CGRAM and the settings of this line
// (the brightness table already is): a CGRAM write rebuilds the four
// entries around it, a change of the brightness or the format all of them,
// one of the math settings all the math colours (and only on a line that
// uses them; kept from an earlier line when their set is).
static void refreshColours(Ppu* ppu, bool withMath) {
  const uint32_t plainKey = 0x80000000u | ppu->brightness | ppu->pixelOutputFormat << 4;
  const uint32_t mathKey = ppu->tablesKey | (ppu->halfColor ? 1u << 20 : 0) | ppu->pixelOutputFormat << 21;
  // the whole CGRAM compared only after a change, not on every line
  if (ppu->coloursAt != ppu->cgramChanges) {
    ppu->coloursAt = ppu->cgramChanges;
    if (std::memcmp(ppu->cgram, ppu->colourSource, sizeof(ppu->cgram)) != 0) {
      // math colours of other settings are not worth mending: they are
      // rebuilt whole when next used
      const bool mathCurrent = ppu->mathKey == mathKey;
      if (!mathCurrent) ppu->mathKey = 0;
      std::memset(ppu->mathSetKey, 0, sizeof(ppu->mathSetKey));
      for (int i = 0; i < 256; i += 4) {
        uint64_t now, then;
        std::memcpy(&now, ppu->cgram + i, 8);
        std::memcpy(&then, ppu->colourSource + i, 8);
        if (now == then) continue;
        std::memcpy(ppu->colourSource + i, ppu->cgram + i, 8);
        for (int k = i; k < i + 4; k++) {
          plainEntry(ppu, k);
          if (mathCurrent) mathEntry(ppu, k, fixedTables(ppu)[ppu->halfColor ? 1 : 0]);
        }
      }
    }
  }
  if (ppu->plainKey != plainKey) {
    ppu->plainKey = plainKey;
    for (int i = 0; i < 256; i++) plainEntry(ppu, i);
  }
  if (withMath && ppu->mathKey != mathKey) {
    ppu->mathKey = mathKey;
    const int slot = mathSlot(mathKey);
    uint32_t& setKey = ppu->mathSetKey[slot];
    uint64_t* set = ppu->mathSet[slot];
    if (setKey == mathKey) {
      std::memcpy(ppu->mathColour, set, sizeof(ppu->mathColour));
      std::memcpy(ppu->objMathColour + 0xC0, set + 0xC0, 0x40 * sizeof(uint64_t));
    } else {
      const uint8_t(*fixedOut)[32] = fixedTables(ppu)[ppu->halfColor ? 1 : 0];
      for (int i = 0; i < 256; i++) mathEntry(ppu, i, fixedOut);
      std::memcpy(set, ppu->mathColour, sizeof(ppu->mathColour));
      setKey = mathKey;
    }
  }
}

// The short pixel stage through the palette colours, for lines without
// direct colour and without the clip-always setting: per walk position the
// colour list its math selects (the backdrop at index 15, value 0).
static void paletteLine(const Ppu* ppu, const LineRender& lr, const bool* mathOn, uint8_t* row) {
  const uint64_t* list[16];
  for (int i = 0; i < lr.count[0]; i++) {
    int l = lr.layer[0][i];
    if (l == ppu_layerObj) {
      list[i] = mathOn[l] ? ppu->objMathColour : ppu->plainColour;
    } else {
      list[i] = mathOn[l] ? ppu->mathColour : ppu->plainColour;
    }
  }
  list[noPosition & 15] = mathOn[ppu_layerBackdrop] ? ppu->mathColour : ppu->plainColour;
  const uint64_t keep = fillerMask(ppu->pixelOutputFormat);
  const bool fillersZero = (ppu->fillerZero >> ppu->pixelOutputFormat) & 1;
  if (lr.count[0] == 1) {
    // one position (a layer, no sprites on the line): the walk is one
    // compare per column
    const uint16_t* src = lr.line[0][0];
    const uint16_t p = lr.priority[0][0];
    const uint64_t* front = list[0];
    const uint64_t backdrop = list[noPosition & 15][0];
    if (fillersZero && front == list[noPosition & 15]) {
      // With one position every entry of the line is either that
      // position's (its priority p) or transparent (lineNone), and an
      // opaque entry's low byte is never 0 (colour index 0 is transparent
      // at every depth; the palette offsets keep the sum below 256 at 2
      // and 4 bits and for sprites, and are whole multiples of 256 at 8
      // bits), while that of lineNone is. With the backdrop's colours
      // from the same list, entry 0 of the list is the backdrop: the low
      // byte alone picks the pixel pair, and the filler bytes, 0 already,
      // need no keeping.
      const uint8_t* low = reinterpret_cast<const uint8_t*>(src);
#pragma GCC unroll 4
      for (int x = 0; x < 256; x++) std::memcpy(row + 8 * x, &front[low[2 * x]], 8);
      return;
    }
    for (int x = 0; x < 256; x++, row += 8) {
      uint64_t pair;
      std::memcpy(&pair, row, 8);
      const uint16_t e = src[x];
      pair = (pair & keep) | ((e >> 12) == p ? front[e & 0xFF] : backdrop);
      std::memcpy(row, &pair, 8);
    }
    return;
  }
  uint16_t which[256], value[256];
  walkScreen(lr, 0, which, value);
  if (fillersZero) {
    for (int x = 0; x < 256; x++) std::memcpy(row + 8 * x, &list[which[x] & 15][value[x] & 0xFF], 8);
    return;
  }
  for (int x = 0; x < 256; x++, row += 8) {
    uint64_t pair;
    std::memcpy(&pair, row, 8);
    pair = (pair & keep) | list[which[x] & 15][value[x] & 0xFF];
    std::memcpy(row, &pair, 8);
  }
}

// The long pixel stage: the colour window, hi-res output and math with
// the sub screen. One instance per use of the sub screen, so that a line
// tests neither per pixel.
struct LongStage {
  const Ppu* ppu;
  const LineRender* lr;
  const uint16_t* mainWhich;
  const uint16_t* mainValue;
  const uint16_t* subWhich;
  const uint16_t* subValue;
  const uint8_t* bright;
  const uint8_t (*fixedOut)[3][32];  // [halved][blue, green, red][component]
};

template <bool hires, bool addSubscreen>
static void longLine(const LongStage& st, uint8_t* out) {
  const Ppu* ppu = st.ppu;
  const LineRender& lr = *st.lr;
  const uint8_t* bright = st.bright;
  // clipping and math allowed, outside and inside the colour window
  const bool clipFor[2] = {clipApplies(ppu->clipMode, false), clipApplies(ppu->clipMode, true)};
  const bool mathFor[2] = {mathAllowed(ppu->preventMathMode, false), mathAllowed(ppu->preventMathMode, true)};
  const uint8_t(*fixedHalf)[32] = st.fixedOut[ppu->halfColor ? 1 : 0];
  for (int x = 0; x < 256; x++, out += 8) {
    int r, g, b, r2 = 0, g2 = 0, b2 = 0;
    int mainLayer = walkResult(ppu, lr, 0, st.mainWhich[x], st.mainValue[x], &r, &g, &b);
    const int w = lr.window[5][x];
    if (clipFor[w]) r = g = b = 0;
    uint8_t outB, outG, outR;
    if (mainLayer <= ppu_layerBackdrop && ppu->mathEnabled[mainLayer] && mathFor[w]) {
      if (addSubscreen &&
          walkResult(ppu, lr, 1, st.subWhich[x], st.subValue[x], &r2, &g2, &b2) != ppu_layerBackdrop) {
        outB = ppu->subMathTable[b][b2];
        outG = ppu->subMathTable[g][g2];
        outR = ppu->subMathTable[r][r2];
      } else {
        if (hires && !addSubscreen) walkResult(ppu, lr, 1, st.subWhich[x], st.subValue[x], &r2, &g2, &b2);
        // an empty sub screen adds the fixed colour, unhalved
        const uint8_t(*fixed)[32] = addSubscreen ? st.fixedOut[0] : fixedHalf;
        outB = fixed[0][b];
        outG = fixed[1][g];
        outR = fixed[2][r];
      }
    } else {
      if (hires) walkResult(ppu, lr, 1, st.subWhich[x], st.subValue[x], &r2, &g2, &b2);
      outB = bright[b];
      outG = bright[g];
      outR = bright[r];
    }
    if (hires) {
      out[0] = bright[b2];
      out[1] = bright[g2];
      out[2] = bright[r2];
    } else {
      out[0] = outB;
      out[1] = outG;
      out[2] = outR;
    }
    out[4] = outB;
    out[5] = outG;
    out[6] = outR;
  }
}

// The tables change only with the brightness, the fixed colour and the
// direction of the math, which games rarely touch between lines.
static void updateTables(Ppu* ppu) {
  const bool subtract = ppu->subtractColor;
  const uint32_t key = 0x80000000u | ppu->brightness | ppu->fixedColorR << 4 | ppu->fixedColorG << 9 |
                       ppu->fixedColorB << 14 | static_cast<uint32_t>(subtract) << 19;
  if (ppu->tablesKey == key) return;
  ppu->tablesKey = key;
  for (int c = 0; c < 32; c++) ppu->brightTable[c] = static_cast<uint8_t>(expand5(c) * ppu->brightness / 15);
}

// A line that shows one background layer alone on the main screen (no
// sprite pixel, no window on it, no sub screen, the colour window without
// effect, math with the fixed colour the same for the layer and the
// backdrop, no direct colour) is the palette path's walk reduced to its
// result: every opaque entry wins, whatever its priority, since the layer
// holds the positions of both, and both take their colours from the one
// list; a transparent one leaves the backdrop, entry 0 of that list (see
// paletteLine). So the layer's line goes straight into pixel pairs: mode 7
// columns at once, tile rows through entries whose low byte alone picks the
// pair (0 where transparent). Returns false for any other line.
static bool oneLayerLine(Ppu* ppu, int line, uint8_t* row) {
  const int m = effectiveMode(ppu);
  const int pm = ppu->preventMathMode;
  if (hiresOutput(ppu) || ppu->addSubscreen || ppu->clipMode != 0 || pm == 1 || pm == 2) return false;
  if (ppu->pixelOutputFormat > 1 || !((ppu->fillerZero >> ppu->pixelOutputFormat) & 1) || ppu->snes->singleStep) {
    return false;
  }
  int l = -1;
  for (int k = 0; k < 5; k++) {
    if (!ppu->layer[k].mainScreenEnabled) continue;
    if (k == ppu_layerObj ? !ppu->lineSprites : bitDepthsPerMode[m][k] == 5) continue;  // shows nothing
    if (l >= 0 || k == ppu_layerObj) return false;
    l = k;
  }
  if (l < 0 || ppu->layer[l].mainScreenWindowed) return false;
  if (ppu->directColor && bitDepthsPerMode[m][l] == 8) return false;
  bool mathOn[6];
  bool withMath = false;
  for (int k = 0; k <= ppu_layerBackdrop; k++) withMath |= mathOn[k] = ppu->mathEnabled[k] && pm == 0;
  if (mathOn[l] != mathOn[ppu_layerBackdrop]) return false;
  updateTables(ppu);
  refreshColours(ppu, withMath);
  const uint64_t* list = mathOn[l] ? ppu->mathColour : ppu->plainColour;

  const BgLayer& bg = ppu->bgLayer[l];
  if (!(bg.mosaicEnabled && ppu->mosaicSize > 1)) {
    if (ppu->mode == 7) {
      int px, py, dx, dy;
      if (mode7Walk(ppu, 1, &px, &py, &dx, &dy)) {
        l == 0 ? mode7PlainPairs<true>(ppu, px, py, dx, dy, list, row)
               : mode7PlainPairs<false>(ppu, px, py, dx, dy, list, row);
        return true;
      }
    } else if (ppu->mode != 2 && ppu->mode != 4) {
      // modes 5 and 6 are hi-res: not here
      // the line's entries without ranks, then the pairs by their low byte
      int px = 0, py = line;
      bgPosition(ppu, l, &px, &py, false);
      const BgRows rows = bgRows(ppu, l);
      const uint16_t noRanks[2] = {0, 0};
      int16_t entries[256];
      bgRankedLine(rows, px & 0x3FF, py, noRanks, 0, entries);
      const uint8_t* low = reinterpret_cast<const uint8_t*>(entries);
#pragma GCC unroll 8
      for (int x = 0; x < 256; x++) std::memcpy(row + 8 * x, &list[low[2 * x]], 8);
      return true;
    }
  }
  uint16_t entries[256];
  bgLine(ppu, l, line, false, entries);
  for (int x = 0; x < 256; x++) std::memcpy(row + 8 * x, &list[entries[x] & 0xFF], 8);
  return true;
}

// The column's smallest entry of the ranked layers: a walk of all the
// positions at once (see rankNone).
static void mergeRanked(int16_t best[256], const int16_t* layer, const uint8_t* window) {
  for (int x = 0; x < 256; x += 8) {
    Ranks8 b, v;
    std::memcpy(&b, best + x, sizeof(b));
    std::memcpy(&v, layer + x, sizeof(v));
    if (window) {
      Bytes8 w;
      std::memcpy(&w, window + x, sizeof(w));
      v = __builtin_convertvector(w, Ranks8) != 0 ? rankNone : v;
    }
    b = v < b ? v : b;
    std::memcpy(best + x, &b, sizeof(b));
  }
}

// The palette path's line (see paletteLine) for any number of layers on
// the main screen: each layer's line decoded once straight into ranked
// entries, the tile rows with their rank added once per row, then the
// layers merged by the smallest entry per column (several columns at a
// time) in place of a pass per walk position, and the pixel pairs looked
// up from the winning rank's colour list. For lines that paletteLine
// would draw: the short stage without clipping, no direct colour, pixel
// pairs, the shortcuts on.
static void composeLine(Ppu* ppu, int line, int m, uint8_t* row) {
  const int pm = ppu->preventMathMode;
  bool mathOn[6];
  bool withMath = false;
  for (int l = 0; l <= ppu_layerBackdrop; l++) withMath |= mathOn[l] = ppu->mathEnabled[l] && pm == 0;
  // the rank of each layer's priorities on the main screen, and the colour
  // list of each rank
  uint16_t rankAdd[5][4];
  for (auto& r : rankAdd)
    for (uint16_t& v : r) v = noRank << 8;
  const uint64_t* list[16];
  // the backdrop's, also for the ranks no entry takes
  for (auto& l : list) l = mathOn[ppu_layerBackdrop] ? ppu->mathColour : ppu->plainColour;
  for (int i = 0; i < layerCountPerMode[m]; i++) {
    const int l = layersPerMode[m][i];
    if (l > ppu_layerObj || !ppu->layer[l].mainScreenEnabled) continue;
    rankAdd[l][prioritysPerMode[m][i]] = static_cast<uint16_t>(i << 8);
    list[i] = !mathOn[l] ? ppu->plainColour : l == ppu_layerObj ? ppu->objMathColour : ppu->mathColour;
  }
  bool oneList = true;
  for (const uint64_t* l : list) oneList &= l == list[15];
  updateTables(ppu);
  refreshColours(ppu, withMath);

  int16_t best[256], layer[256];
  for (int16_t& v : best) v = 15 << 8;
  uint8_t window[256];
  for (int l = 0; l < 4; l++) {
    const Layer& ly = ppu->layer[l];
    if (!ly.mainScreenEnabled || bitDepthsPerMode[m][l] == 5) continue;
    const BgLayer& bg = ppu->bgLayer[l];
    if (ppu->mode != 7 && ppu->mode != 2 && ppu->mode != 4 && !(bg.mosaicEnabled && ppu->mosaicSize > 1)) {
      // modes 5 and 6 are hi-res: not here
      int px = 0, py = line;
      bgPosition(ppu, l, &px, &py, false);
      const BgRows rows = bgRows(ppu, l);
      bgRankedLine(rows, px & 0x3FF, py, rankAdd[l], rankNone, layer);
    } else {
      uint16_t entries[256];
      bgLine(ppu, l, line, false, entries);
      const int16_t r0 = static_cast<int16_t>(rankAdd[l][0]), r1 = static_cast<int16_t>(rankAdd[l][1]);
      for (int x = 0; x < 256; x += 8) {
        Words8 e;
        std::memcpy(&e, entries + x, sizeof(e));
        const Ranks8 p = reinterpret_cast<Ranks8>(e >> 12), low = reinterpret_cast<Ranks8>(e & 0xFF);
        const Ranks8 v = p == 0 ? (low | r0) : p == 1 ? (low | r1) : rankNone;
        std::memcpy(layer + x, &v, sizeof(v));
      }
    }
    if (ly.mainScreenWindowed) windowLine(ppu, l, window);
    mergeRanked(best, layer, ly.mainScreenWindowed ? window : nullptr);
  }
  if (ppu->layer[ppu_layerObj].mainScreenEnabled && ppu->lineSprites) {
    // 16 columns at a time in bytes: the rank by the priority, then pixel
    // and rank bytes interleaved, which is the entry's low and high byte
    // (transparent: 0xFF and 0x7F, rankNone)
    const uint16_t* r = rankAdd[ppu_layerObj];
    const uint8_t r0 = static_cast<uint8_t>(r[0] >> 8), r1 = static_cast<uint8_t>(r[1] >> 8),
                  r2 = static_cast<uint8_t>(r[2] >> 8), r3 = static_cast<uint8_t>(r[3] >> 8);
    for (int x = 0; x < 256; x += 16) {
      Bytes16 pixel, p;
      std::memcpy(&pixel, ppu->objPixelBuffer + x, sizeof(pixel));
      std::memcpy(&p, ppu->objPriorityBuffer + x, sizeof(p));
      const Bytes16 clear = pixel == 0;
      const Bytes16 rank = (p == 0 ? r0 : p == 1 ? r1 : p == 2 ? r2 : r3) | (clear & 0x7F);
      const Bytes16 low = pixel | clear;
      const Bytes16 first = __builtin_shufflevector(low, rank, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const Bytes16 second =
          __builtin_shufflevector(low, rank, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
      std::memcpy(layer + x, &first, sizeof(first));
      std::memcpy(layer + x + 8, &second, sizeof(second));
    }
    const bool windowed = ppu->layer[ppu_layerObj].mainScreenWindowed;
    if (windowed) windowLine(ppu, ppu_layerObj, window);
    mergeRanked(best, layer, windowed ? window : nullptr);
  }
  // the pairs made in a local row first: stored straight into the frame
  // the compiler took every store to possibly change the lists, and
  // loaded them again for each column
  uint64_t pairs[256];
  if (oneList) {
    // one list for every rank and the backdrop, whose value 0 picks its
    // colour (see paletteLine): the low byte alone picks the pixel pair
    const uint64_t* only = list[15];
    const uint8_t* low = reinterpret_cast<const uint8_t*>(best);
#pragma GCC unroll 8
    for (int x = 0; x < 256; x++) pairs[x] = only[low[2 * x]];
  } else {
    // an entry's high byte is its rank, its low byte the value
    const uint8_t* key = reinterpret_cast<const uint8_t*>(best);
#pragma GCC unroll 8
    for (int x = 0; x < 256; x++) pairs[x] = list[key[2 * x + 1]][key[2 * x]];
  }
  if ((ppu->fillerZero >> ppu->pixelOutputFormat) & 1) {
    std::memcpy(row, pairs, sizeof(pairs));
    return;
  }
  const uint64_t keep = fillerMask(ppu->pixelOutputFormat);
  for (int x = 0; x < 256; x++, row += 8) {
    uint64_t pair;
    std::memcpy(&pair, row, 8);
    pair = (pair & keep) | pairs[x];
    std::memcpy(row, &pair, 8);
  }
}

// The settings a line is drawn with, in the order of Ppu.
constexpr size_t settingsBegin = offsetof(Ppu, objPriority);
constexpr size_t settingsSize = offsetof(Ppu, directColor) + sizeof(bool) - settingsBegin;
static_assert(settingsSize <= ppu_lineSettingsBytes);

// True when row (of line) holds what the line would draw now: its record
// is of the same settings, format, VRAM and CGRAM, and, when the line has
// sprite pixels, of the same OAM and OAM address (see Ppu::lineRecord), else
// of no sprite pixels either. Otherwise the record becomes that of the line
// about to be drawn.
static bool keepRow(Ppu* ppu, int row) {
  const bool sprites = ppu->lineSprites;
  const uint64_t oamChanges = sprites ? ppu->oamChanges : 0;
  uint8_t& kept = ppu->lineKept[row];
  Ppu::LineRecord& rec = ppu->lineRecord[row];
  const uint8_t* settings = reinterpret_cast<const uint8_t*>(ppu) + settingsBegin;
  if (kept && rec.vramWrites == ppu->vramWrites && rec.cgramChanges == ppu->cgramChanges &&
      rec.sprites == sprites && rec.oamChanges == oamChanges && (!sprites || rec.oamAdr == ppu->oamAdr) &&
      rec.format == ppu->pixelOutputFormat && std::memcmp(rec.settings, settings, settingsSize) == 0) {
    return true;
  }
  kept = 1;
  rec.vramWrites = ppu->vramWrites;
  rec.cgramChanges = ppu->cgramChanges;
  rec.oamChanges = oamChanges;
  rec.sprites = sprites;
  rec.oamAdr = ppu->oamAdr;
  rec.format = ppu->pixelOutputFormat;
  std::memcpy(rec.settings, settings, settingsSize);
  return false;
}

void ppu_runLine(Ppu* ppu, int line) {
  if (line < 1 || line > 239) return;  // the frame buffer holds lines 1-239 of each field
  ppu->fillerZero &= 1 << ppu->pixelOutputFormat;
  // 16 bytes a store: a fill of the whole went to a string store, a step
  // of 8 bytes at a time
  const Bytes16 zero = {};
#pragma GCC unroll 16
  for (int x = 0; x < 256; x += 16) std::memcpy(ppu->objPixelBuffer + x, &zero, sizeof(zero));
  ppu->lineSprites = false;
  if (!ppu->forcedBlank && (ppu->snes->singleStep || spritesNearLine(ppu, line))) {
    ppu_evaluateSprites(ppu, line);
    ppu->lineSprites = anySpritePixel(ppu);
  }
  if (ppu->mode == 7) ppu_calculateMode7Starts(ppu, line);

  uint8_t* out = pixelAt(ppu, 0, line);
  const bool pairFormat = ppu->pixelOutputFormat <= 1;  // a pixel pair is 8 aligned bytes
  uint8_t* const pairs = out - ppu->pixelOutputFormat;
  uint8_t& rowBlank = ppu->rowBlank[pixelRow(ppu, line)];
  if (ppu->forcedBlank || ppu->snes->singleStep) ppu->lineKept[pixelRow(ppu, line)] = 0;
  if (ppu->forcedBlank) {
    if (rowBlank && !ppu->snes->singleStep) return;
    // all zero bytes once the colours are, if the fillers are
    rowBlank = pairFormat && ((ppu->fillerZero >> ppu->pixelOutputFormat) & 1);
    if (pairFormat) {
      const uint64_t keep = fillerMask(ppu->pixelOutputFormat);
      for (int x = 0; x < 256; x++) {
        uint64_t pair;
        std::memcpy(&pair, pairs + 8 * x, 8);
        pair &= keep;
        std::memcpy(pairs + 8 * x, &pair, 8);
      }
    } else {
      for (int x = 0; x < 256; x++, out += 8) {
        out[0] = out[1] = out[2] = out[4] = out[5] = out[6] = 0;
      }
    }
    return;
  }
  rowBlank = 0;
  if (!ppu->snes->singleStep && keepRow(ppu, pixelRow(ppu, line))) return;
  if (oneLayerLine(ppu, line, pairs)) return;
  {
    const int m = effectiveMode(ppu);
    bool direct = false;
    for (int l = 0; l < 4; l++) direct |= ppu->layer[l].mainScreenEnabled && bitDepthsPerMode[m][l] == 8;
    direct &= ppu->directColor;
    const int pm = ppu->preventMathMode;
    if (pairFormat && !hiresOutput(ppu) && !ppu->addSubscreen && ppu->clipMode == 0 && (pm == 0 || pm == 3) &&
        !direct && !ppu->snes->singleStep) {
      composeLine(ppu, line, m, pairs);
      return;
    }
  }

  LineRender lr;
  lr.m = effectiveMode(ppu);
  const bool hires = hiresOutput(ppu);
  for (int l = 0; l < 5; l++) {
    const Layer& ly = ppu->layer[l];
    if ((ly.mainScreenEnabled && ly.mainScreenWindowed) ||
        (ly.subScreenEnabled && ly.subScreenWindowed)) {
      windowLine(ppu, l, lr.window[l]);
    }
  }
  // the colour window matters only to the region-dependent clip and math settings
  int cm = ppu->clipMode, pm = ppu->preventMathMode;
  if (cm == 1 || cm == 2 || pm == 1 || pm == 2) {
    windowLine(ppu, 5, lr.window[5]);
  } else {
    std::memset(lr.window[5], 0, sizeof(lr.window[5]));
  }
  prepareScreen(ppu, &lr, line, 0);
  // the sub screen is needed for hi-res output and for colour math with it
  bool needSub = hires || ppu->addSubscreen;
  if (needSub) prepareScreen(ppu, &lr, line, 1);

  updateTables(ppu);
  const bool subtract = ppu->subtractColor;
  const uint8_t* const bright = ppu->brightTable;
  const int fixedHalf = ppu->halfColor ? 1 : 0;
  const bool shortStage = !hires && !ppu->addSubscreen && (cm == 0 || cm == 3) && (pm == 0 || pm == 3);
  uint16_t mainWhich[256], subWhich[256], mainValue[256], subValue[256];
  if (shortStage) {
    bool mathOn[7] = {};
    bool withMath = false;
    for (int l = 0; l <= ppu_layerBackdrop; l++) withMath |= mathOn[l] = ppu->mathEnabled[l] && pm == 0;
    bool direct = false;
    for (int i = 0; i < lr.count[0]; i++) {
      int l = lr.layer[0][i];
      direct |= ppu->directColor && l < 4 && bitDepthsPerMode[lr.m][l] == 8;
    }
    if (pairFormat && cm != 3 && !direct && !ppu->snes->singleStep) {
      refreshColours(ppu, withMath);
      paletteLine(ppu, lr, mathOn, pairs);
      return;
    }
    walkScreen(lr, 0, mainWhich, mainValue);
    const ShortStage stage = {ppu, &lr, mainWhich, mainValue, mathOn, bright, fixedTables(ppu)[fixedHalf]};
    if (cm == 3) {
      withMath ? shortLine<true, true>(stage, out) : shortLine<false, true>(stage, out);
    } else {
      withMath ? shortLine<true, false>(stage, out) : shortLine<false, false>(stage, out);
    }
    return;
  }
  walkScreen(lr, 0, mainWhich, mainValue);
  if (needSub) walkScreen(lr, 1, subWhich, subValue);
  if (ppu->addSubscreen) {
    const uint32_t key = 0x80000000u | ppu->brightness | subtract << 4 | ppu->halfColor << 5;
    if (ppu->subMathKey != key || ppu->snes->singleStep) {
      ppu->subMathKey = key;
      for (int m = 0; m < 32; m++)
        for (int c = 0; c < 32; c++) ppu->subMathTable[m][c] = bright[mathComponent(m, c, subtract, ppu->halfColor)];
    }
  }
  const LongStage stage = {ppu, &lr, mainWhich, mainValue, subWhich, subValue, bright, fixedTables(ppu)};
  if (hires) {
    ppu->addSubscreen ? longLine<true, true>(stage, out) : longLine<true, false>(stage, out);
  } else {
    ppu->addSubscreen ? longLine<false, true>(stage, out) : longLine<false, false>(stage, out);
  }
}
