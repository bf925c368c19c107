// Whole frames of a few synthetic scenes, rendered line by line as the
// machine does, written as PNG files for a person to look at
// (build/tests/ppu/pictures/). Their hashes in pictures.txt only guard
// against unintended change; the rules themselves are proven by the
// per-pixel tests. After an intended change: look at the new pictures, then
// replace the lines the failure prints.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ppu_test_util.h"
#ifdef QVZ_HAVE_PNG
#include "pngout.h"
#endif

namespace {

uint16_t rgb(int r, int g, int b) { return static_cast<uint16_t>(r | (g << 5) | (b << 10)); }

void setColour(Ppu* ppu, int i, uint16_t c) { ppu->cgram[i] = c; }

// Mode 1: a checkered BG1 with a window cut out, diagonal stripes on BG2
// added to it at half strength through the sub screen, a framed BG3 with
// priority tiles, and sprites of two sizes with flips and priorities.
void sceneLayers(PpuFixture& f, std::vector<int>*) {
  Ppu* p = f.ppu;
  f.write(0x2105, 0x09);  // mode 1, BG3 priority
  f.write(0x2107, 0x00);
  f.write(0x2108, 0x04);
  f.write(0x2109, 0x08);
  f.write(0x210B, 0x42);
  f.write(0x210C, 0x05);
  uint8_t px[8][8];
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) px[r][c] = static_cast<uint8_t>(1 + ((r + c) & 7));
  putTile(p, 0x2000 + 16, 4, px);
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) px[r][c] = static_cast<uint8_t>(((r + c) & 4) ? 1 + (c & 3) : 0);
  putTile(p, 0x4000 + 16, 4, px);
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) px[r][c] = static_cast<uint8_t>((r == 0 || c == 0) ? 3 : (r == c ? 1 : 0));
  putTile(p, 0x5000 + 8, 2, px);
  for (int i = 0; i < 0x400; i++) {
    int cx = i & 31, cy = i >> 5;
    p->vram[i] = static_cast<uint16_t>(((cx ^ cy) & 1 ? 1 : 0) | (((cx / 4 + cy / 4) & 3) << 10) |
                                       ((cx & 2) ? 0x4000 : 0));
    p->vram[0x400 + i] = static_cast<uint16_t>(1 | ((cy & 1) << 10) | ((cy & 4) ? 0x8000 : 0));
    p->vram[0x800 + i] = static_cast<uint16_t>((cy > 20 ? 1 : 0) | ((cx & 1) << 13) | (1 << 10));
  }
  for (int pal = 0; pal < 8; pal++)
    for (int c = 1; c < 16; c++) setColour(p, pal * 16 + c, rgb((c * 2) & 31, (pal * 4 + c) & 31, (31 - c * 2) & 31));
  for (int c = 0; c < 4; c++) setColour(p, 4 + c, rgb(31, 31, c * 8));  // BG3 palette 1
  for (int i = 128; i < 256; i++) setColour(p, i, rgb(31 - (i & 15), (i >> 1) & 31, i & 31));
  setColour(p, 0, rgb(2, 4, 10));
  f.write16(0x210D, 3);
  f.write16(0x210F, 20);
  f.write16(0x2110, 5);
  // sprites: 8/16 pixels, table at $6000
  f.write(0x2101, 0x03);
  for (int t = 0; t < 4; t++) {
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) px[r][c] = static_cast<uint8_t>((r * 8 + c + t * 5) % 16);
    putTile(p, 0x6000 + (t == 2 ? 16 : t == 3 ? 17 : t) * 16, 4, px);
  }
  for (int n = 0; n < 128; n++) {
    p->oam[2 * n] = static_cast<uint16_t>(((n * 37) & 0xFF) | (((n * 53) % 200) << 8));
    p->oam[2 * n + 1] = static_cast<uint16_t>((n & 1) | ((n & 7) << 9) | ((n & 3) << 12) |
                                              ((n & 8) ? 0x4000 : 0) | ((n & 16) ? 0x8000 : 0));
    p->highOam[n >> 2] |= static_cast<uint8_t>(((n % 3) == 0 ? 2 : 0) << (2 * (n & 3)));
  }
  f.write(0x212C, 0x15);  // BG1, BG3, sprites on the main screen
  f.write(0x212D, 0x02);  // BG2 on the sub screen
  f.write(0x2130, 0x02);
  f.write(0x2131, 0x41);  // half add to BG1
  f.write(0x2126, 60);
  f.write(0x2127, 120);
  f.write(0x2123, 0x02);
  f.write(0x212E, 0x01);
  f.displayOn();
}

// Mode 7: a two-colour chequered plane with a border tile, turned and shrunk
// toward the horizon line by line as a perspective effect would.
void sceneMode7(PpuFixture& f, std::vector<int>* perLine) {
  Ppu* p = f.ppu;
  for (int cy = 0; cy < 128; cy++)
    for (int cx = 0; cx < 128; cx++) p->vram[cy * 128 + cx] = static_cast<uint16_t>(((cx ^ cy) & 1) + ((cx % 16 == 0 || cy % 16 == 0) ? 2 : 0));
  for (int t = 0; t < 3; t++)
    for (int i = 0; i < 64; i++) {
      int v = t == 2 ? 0x30 + (i & 7) : t == 0 ? 0x10 + ((i >> 3) & 3) : 0x20 + (i & 3);
      p->vram[t * 64 + i] = static_cast<uint16_t>((p->vram[t * 64 + i] & 0xFF) | (v << 8));
    }
  for (int i = 0; i < 256; i++) setColour(p, i, rgb((i * 3) & 31, (i >> 2) & 31, (i * 7) & 31));
  setColour(p, 0, rgb(10, 16, 31));
  f.write(0x2105, 0x07);
  f.write(0x211A, 0x00);
  f.write16(0x211F, 512);
  f.write16(0x2120, 512);
  f.write16(0x210D, 512 - 128);
  f.write16(0x210E, 512 - 112);
  f.write(0x212C, 0x11);
  perLine->assign(240, 0);
  for (int y = 0; y < 240; y++) (*perLine)[y] = y;
  f.displayOn();
}

void mode7Line(PpuFixture& f, int line) {
  double scale = line < 40 ? 0 : 48.0 / (line - 30);
  double a = 0.5;
  int m[4] = {static_cast<int>(256 * scale * std::cos(a)), static_cast<int>(256 * scale * std::sin(a)),
              static_cast<int>(-256 * scale * std::sin(a)), static_cast<int>(256 * scale * std::cos(a))};
  for (int i = 0; i < 4; i++) f.write16(0x211B + i, m[i] & 0xFFFF);
  f.write(0x2100, line < 40 ? 0x8F : 0x0F);
}

// Mode 5: 16-wide tiles in 512-pixel output with a fixed-colour subtract
// and master brightness 11.
void sceneHires(PpuFixture& f, std::vector<int>*) {
  Ppu* p = f.ppu;
  f.write(0x2105, 0x05);
  f.write(0x2107, 0x00);
  f.write(0x2108, 0x04);
  f.write(0x210B, 0x42);
  uint8_t px[8][8];
  for (int t = 0; t < 2; t++) {
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) px[r][c] = static_cast<uint8_t>(((c + 8 * t) % 5 == 0 || r == 7) ? 1 + t * 7 : 0);
    putTile(p, 0x2000 + (2 + t) * 32, 4, px);
  }
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) px[r][c] = static_cast<uint8_t>(1 + ((r ^ c) & 1) * 2);
  putTile(p, 0x4000 + 2 * 8, 2, px);
  putTile(p, 0x4000 + 3 * 8, 2, px);
  for (int i = 0; i < 0x400; i++) {
    p->vram[i] = static_cast<uint16_t>(2 | (((i >> 5) & 3) << 10));
    p->vram[0x400 + i] = static_cast<uint16_t>(2 | ((i & 1) << 10));
  }
  for (int i = 0; i < 64; i++) setColour(p, i, rgb((i * 5) & 31, (i * 9) & 31, 31 - (i & 31)));
  setColour(p, 0, rgb(0, 8, 4));
  f.write(0x212C, 0x01);
  f.write(0x212D, 0x02);
  f.write(0x2131, 0x81);
  f.write(0x2132, 0x20 | 6);
  f.write(0x2100, 0x0B);
}

// Mode 1 mosaic of size 4 over a diagonal gradient, starting at line 1.
void sceneMosaic(PpuFixture& f, std::vector<int>*) {
  Ppu* p = f.ppu;
  f.write(0x2105, 0x01);
  f.write(0x2107, 0x00);
  f.write(0x210B, 0x02);
  for (int t = 0; t < 16; t++) {
    uint8_t px[8][8];
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 8; c++) px[r][c] = static_cast<uint8_t>(1 + ((r + c + t) % 15));
    putTile(p, 0x2000 + t * 16, 4, px);
  }
  for (int i = 0; i < 0x400; i++) p->vram[i] = static_cast<uint16_t>(((i + (i >> 5)) & 15) | (((i >> 6) & 7) << 10));
  for (int i = 0; i < 128; i++) setColour(p, i, rgb(i & 31, (i * 2) & 31, (i / 4) & 31));
  f.write(0x2106, 0x31);
  f.write(0x212C, 0x01);
  f.displayOn();
}

struct Scene {
  const char* name;
  void (*setup)(PpuFixture&, std::vector<int>*);
  void (*perLine)(PpuFixture&, int line);
};

std::map<std::string, std::string> readExpected() {
  std::map<std::string, std::string> out;
  std::ifstream in(QVZ_PPU_PICTURES_FILE);
  std::string name, hash;
  while (in >> name >> hash) out[name] = hash;
  return out;
}

}  // namespace

TEST(PpuPictures, SyntheticScenes) {
  const Scene scenes[] = {
      {"layers", sceneLayers, nullptr},
      {"mode7", sceneMode7, mode7Line},
      {"hires", sceneHires, nullptr},
      {"mosaic", sceneMosaic, nullptr},
  };
  std::map<std::string, std::string> expected = readExpected();
  std::string updates;
  for (const Scene& s : scenes) {
    PpuFixture f;
    std::vector<int> lines;
    s.setup(f, &lines);
    ppu_handleFrameStart(f.ppu);
    for (int line = 1; line <= 224; line++) {
      if (s.perLine) s.perLine(f, line);
      ppu_runLine(f.ppu, line);
    }
    ppu_checkOverscan(f.ppu);
    ppu_handleVblank(f.ppu);
    std::vector<uint8_t> pixels(ppu_outputPitch * ppu_outputHeight);
    ppu_putPixels(f.ppu, pixels.data());
    char hash[32];
    std::snprintf(hash, sizeof(hash), "%016llx",
                  static_cast<unsigned long long>(hashBytes(pixels.data(), pixels.size())));
#ifdef QVZ_HAVE_PNG
    std::string path = std::string(QVZ_PPU_PICTURES_DIR) + "/" + s.name + ".png";
    EXPECT_TRUE(png_writeFrame(path.c_str(), pixels.data(), ppu_outputWidth, ppu_outputHeight,
                               f.ppu->pixelOutputFormat));
#endif
    if (expected[s.name] != hash) updates += std::string(s.name) + " " + hash + "\n";
  }
  EXPECT_TRUE(updates.empty()) << "pictures changed; after looking at them, pictures.txt should read:\n"
                               << updates;
}
