// Windows, colour math, brightness, hi-res halves and the frame copy.

#include <gtest/gtest.h>

#include <vector>

#include "ppu_test_util.h"

TEST(PpuWindow, CombinedWindowState) {
  struct Case {
    int w1l, w1r, w2l, w2r;
    int sel;    // nibble: bit 0 w1 inverted, 1 w1 on, 2 w2 inverted, 3 w2 on
    int logic;  // 0 OR, 1 AND, 2 XOR, 3 XNOR
    const char* inside;  // expected state for x = 0..15, '#' inside
  };
  const Case cases[] = {
      {2, 5, 4, 9, 0x0, 0, "................"},  // neither enabled
      {2, 5, 4, 9, 0x2, 0, "..####.........."},  // window 1, edges inclusive
      {2, 5, 4, 9, 0x3, 0, "##....##########"},  // window 1 inverted
      {2, 5, 4, 9, 0x8, 1, "....######......"},  // window 2 alone ignores the logic
      {2, 5, 4, 9, 0xA, 0, "..########......"},
      {2, 5, 4, 9, 0xA, 1, "....##.........."},
      {2, 5, 4, 9, 0xA, 2, "..##..####......"},
      {2, 5, 4, 9, 0xA, 3, "##..##....######"},
      {2, 5, 4, 9, 0xE, 1, "..##............"},  // w1 and not w2
      {10, 5, 4, 9, 0x2, 0, "................"},  // left > right: empty
      {10, 5, 4, 9, 0x3, 0, "################"},  // ...inverted covers the line
      {0, 0, 15, 15, 0xA, 0, "#..............#"},
  };
  for (const Case& c : cases) {
    for (int layer : {0, 3, 4, 5}) {
      PpuFixture f;
      f.write(0x2126, c.w1l);
      f.write(0x2127, c.w1r);
      f.write(0x2128, c.w2l);
      f.write(0x2129, c.w2r);
      int selReg = 0x2123 + layer / 2;
      f.write(selReg, c.sel << (4 * (layer & 1)));
      if (layer < 4) {
        f.write(0x212A, c.logic << (2 * layer));
      } else {
        f.write(0x212B, c.logic << (2 * (layer - 4)));
      }
      std::string got;
      for (int x = 0; x < 16; x++) got += ppu_getWindowState(f.ppu, layer, x) ? '#' : '.';
      EXPECT_EQ(got, c.inside) << "layer " << layer << " sel " << c.sel << " logic " << c.logic;
    }
  }
}

namespace {

// Mode 1: BG1 (main) shows colour 1, BG2 (sub) colour 2, both solid; the
// sprite layer shows spriteValue at x 0 when non-zero. Format 0 (B G R x).
struct MathFixture : PpuFixture {
  MathFixture() {
    ppu->pixelOutputFormat = ppu_pixelOutputFormatXBGR;
    displayOn();
    write(0x2105, 0x01);
    write(0x2107, 0x00);
    write(0x2108, 0x04);
    write(0x210B, 0x42);
    putSolidTile(ppu, 0x2000 + 16, 4, 1);
    putSolidTile(ppu, 0x4000 + 16, 4, 2);
    for (int i = 0; i < 0x400; i++) ppu->vram[i] = 1;
    for (int i = 0; i < 0x400; i++) ppu->vram[0x400 + i] = 1;
  }
  void colours(int mainR, int mainG, int subR, int subG, int backR) {
    ppu->cgram[1] = static_cast<uint16_t>(mainR | (mainG << 5));
    ppu->cgram[2] = static_cast<uint16_t>(subR | (subG << 5));
    ppu->cgram[0] = static_cast<uint16_t>(backR);
  }
  // 5-bit red and green of the left and right half of position x of line 1
  void pixel(int x, int* leftR, int* rightR, int* rightG) {
    ppu_handlePixel(ppu, x, 1);
    const uint8_t* p = ppu->pixelBuffer + (ppu->evenFrame ? 0 : 239) * 2048 + x * 8;
    *leftR = p[2] >> 3;
    *rightR = p[6] >> 3;
    *rightG = p[5] >> 3;
  }
};

}  // namespace

TEST(PpuColourMath, AddSubtractHalfAndClamp) {
  struct Case {
    const char* what;
    int tm, ts;          // $212C, $212D
    int cgwsel, cgadsub; // $2130, $2131
    int mainR, subR, fixedR, backR;
    int wantR;
  };
  const Case cases[] = {
      {"math off", 0x01, 0x02, 0x02, 0x00, 20, 10, 7, 0, 20},
      {"add fixed", 0x01, 0x02, 0x00, 0x01, 20, 10, 7, 0, 27},
      {"add fixed clamps", 0x01, 0x02, 0x00, 0x01, 20, 10, 20, 0, 31},
      {"add fixed half", 0x01, 0x02, 0x00, 0x41, 20, 10, 7, 0, 13},
      {"add sub", 0x01, 0x02, 0x02, 0x01, 20, 10, 7, 0, 30},
      {"add sub half", 0x01, 0x02, 0x02, 0x41, 20, 10, 7, 0, 15},
      {"empty sub: fixed, never halved", 0x01, 0x00, 0x02, 0x41, 20, 10, 20, 3, 31},
      {"empty sub: fixed 5 unhalved", 0x01, 0x00, 0x02, 0x41, 20, 10, 5, 3, 25},
      {"subtract sub", 0x01, 0x02, 0x02, 0x81, 20, 5, 7, 0, 15},
      {"subtract half clamps at 0", 0x01, 0x02, 0x02, 0xC1, 10, 31, 7, 0, 0},
      {"subtract fixed", 0x01, 0x02, 0x00, 0x81, 20, 10, 7, 0, 13},
      {"other layer's enable", 0x01, 0x02, 0x02, 0x02, 20, 10, 7, 0, 20},
      {"backdrop takes part", 0x00, 0x02, 0x02, 0x20, 20, 10, 7, 4, 14},
      {"clip always, math off", 0x01, 0x02, 0xC0, 0x00, 20, 10, 7, 0, 0},
      {"clip always, then add", 0x01, 0x02, 0xC2, 0x01, 20, 10, 7, 0, 10},
      {"math prevented always", 0x01, 0x02, 0x32, 0x01, 20, 10, 7, 0, 20},
  };
  for (const Case& c : cases) {
    MathFixture f;
    f.write(0x212C, c.tm);
    f.write(0x212D, c.ts);
    f.write(0x2130, c.cgwsel);
    f.write(0x2131, c.cgadsub);
    f.write(0x2132, 0x20 | c.fixedR);
    f.colours(c.mainR, 0, c.subR, 0, c.backR);
    int l, r, g;
    f.pixel(5, &l, &r, &g);
    EXPECT_EQ(r, c.wantR) << c.what;
    EXPECT_EQ(l, r) << c.what;  // no hi-res: both halves equal
  }
}

TEST(PpuColourMath, ColourWindowSelectsClipAndMath) {
  // colour window 1 covers x 10-19; clip and prevent settings by region
  struct Case {
    int cgwsel;
    int wantOutside, wantInside;  // red at x 5 and x 15
  };
  const int main = 20, fixed = 7;
  const Case cases[] = {
      {0x00, main + fixed, main + fixed},  // math everywhere
      {0x10, main, main + fixed},          // math only inside
      {0x20, main + fixed, main},          // math only outside
      {0x40, fixed, main + fixed},         // clip outside, then add
      {0x80, main + fixed, fixed},         // clip inside
      {0x60, fixed, main},                 // clip outside, math outside only
  };
  for (const Case& c : cases) {
    MathFixture f;
    f.write(0x212C, 0x01);
    f.write(0x2125, 0x20);  // colour window: window 1 enabled
    f.write(0x2126, 10);
    f.write(0x2127, 19);
    f.write(0x2130, c.cgwsel);
    f.write(0x2131, 0x01);
    f.write(0x2132, 0x20 | fixed);
    f.colours(main, 0, 0, 0, 0);
    int l, r, g;
    f.pixel(5, &l, &r, &g);
    EXPECT_EQ(r, c.wantOutside) << c.cgwsel;
    f.pixel(15, &l, &r, &g);
    EXPECT_EQ(r, c.wantInside) << c.cgwsel;
  }
}

TEST(PpuColourMath, SpritePalettesBelowFourAreExempt) {
  for (int value : {0x85, 0xB5, 0xC5, 0xF5}) {
    MathFixture f;
    f.write(0x212C, 0x10);
    f.write(0x2131, 0x10);
    f.write(0x2132, 0x20 | 5);
    f.ppu->cgram[value] = 10;
    f.ppu->objPixelBuffer[3] = static_cast<uint8_t>(value);
    f.ppu->objPriorityBuffer[3] = 2;
    int l, r, g;
    f.pixel(3, &l, &r, &g);
    EXPECT_EQ(r, value >= 0xC0 ? 15 : 10) << value;
  }
  // on the sub screen the same sprites are an ordinary operand (halved), not
  // an empty sub screen
  for (int value : {0x95, 0xD5}) {
    MathFixture f;
    f.write(0x212C, 0x01);
    f.write(0x212D, 0x10);
    f.write(0x2130, 0x02);
    f.write(0x2131, 0x41);
    f.write(0x2132, 0x20 | 5);
    f.colours(20, 0, 0, 0, 0);
    f.ppu->cgram[value] = 10;
    f.ppu->objPixelBuffer[3] = static_cast<uint8_t>(value);
    f.ppu->objPriorityBuffer[3] = 2;
    int l, r, g;
    f.pixel(3, &l, &r, &g);
    EXPECT_EQ(r, 15) << value;
  }
}

TEST(PpuOutput, HiresHalvesAndBrightness) {
  struct Case {
    const char* what;
    int bgmode, setini, cgwsel;
    int wantLeft, wantRight;
    int ts = 0x02;     // $212D
    int cgadsub = 0;   // $2131
  };
  // main BG1 red 20, sub BG2 red 10 (BG2 is 2 bpp in mode 5: colour 2 still),
  // backdrop red 5, fixed red 9. A sub screen with nothing on it shows the
  // backdrop entry CGRAM 0 in the left halves, never the fixed colour.
  const Case cases[] = {
      {"mode 1", 0x01, 0x00, 0x00, 20, 20},
      {"mode 1 pseudo hi-res", 0x01, 0x08, 0x00, 10, 20},
      {"mode 5", 0x05, 0x00, 0x00, 10, 20},
      {"mode 5 clipped", 0x05, 0x00, 0xC0, 10, 0},
      {"mode 1 clipped", 0x01, 0x00, 0xC0, 0, 0},
      {"mode 5, empty sub screen", 0x05, 0x00, 0x00, 5, 20, 0x00},
      {"pseudo hi-res, add with an empty sub screen", 0x01, 0x08, 0x02, 5, 29, 0x00, 0x01},
      {"mode 5, add the sub screen", 0x05, 0x00, 0x02, 10, 30, 0x02, 0x01},
      {"mode 6 is hi-res too", 0x06, 0x00, 0x00, 5, 20, 0x00},
  };
  for (const Case& c : cases) {
    MathFixture f;
    f.write(0x2105, c.bgmode);
    if ((c.bgmode & 7) >= 5) {  // 16-wide tiles: tiles 1 and 2, BG2 at 2 bpp
      putSolidTile(f.ppu, 0x2000 + 32, 4, 1);
      putSolidTile(f.ppu, 0x4000 + 8, 2, 2);
      putSolidTile(f.ppu, 0x4000 + 16, 2, 2);
    }
    f.write(0x2133, c.setini);
    f.write(0x2130, c.cgwsel);
    f.write(0x212C, 0x01);
    f.write(0x212D, c.ts);
    f.write(0x2131, c.cgadsub);
    f.write(0x2132, 0x20 | 9);
    f.colours(20, 0, 10, 0, 5);
    int l, r, g;
    f.pixel(7, &l, &r, &g);
    EXPECT_EQ(l, c.wantLeft) << c.what;
    EXPECT_EQ(r, c.wantRight) << c.what;
  }
  // brightness scales the 8-bit components: 255 * 8 / 15 = 136
  MathFixture f;
  f.write(0x212C, 0x01);
  f.colours(31, 16, 0, 0, 0);
  f.write(0x2100, 0x08);
  ppu_handlePixel(f.ppu, 0, 1);
  const uint8_t* p = f.ppu->pixelBuffer + (f.ppu->evenFrame ? 0 : 239) * 2048;
  EXPECT_EQ(p[2], 136);
  EXPECT_EQ(p[1], ((16 << 3) | (16 >> 2)) * 8 / 15);
  f.write(0x2100, 0x80 | 0x0F);  // forced blank: black
  ppu_handlePixel(f.ppu, 0, 1);
  EXPECT_EQ(p[2], 0);
}

TEST(PpuOutput, PixelFormatsAndFieldRows) {
  for (int format : {0, 1}) {
    for (bool even : {true, false}) {
      PpuFixture f;
      ppu_setPixelOutputFormat(f.ppu, format);
      f.displayOn();
      f.ppu->evenFrame = even;
      f.ppu->cgram[0] = 0x7C00 | (16 << 5) | 31;  // blue 31, green 16, red 31
      ppu_runLine(f.ppu, 5);
      int row = even ? 4 : 5 + 238;
      const uint8_t* p = f.ppu->pixelBuffer + row * 2048 + 9 * 8;
      EXPECT_EQ(p[format + 0], 255);
      EXPECT_EQ(p[format + 1], (16 << 3) | 4);
      EXPECT_EQ(p[format + 2], 255);
      EXPECT_EQ(p[format == 0 ? 3 : 0], 0);  // the fourth byte is never written
      EXPECT_EQ(p[4 + format + 1], (16 << 3) | 4);
    }
  }
}

TEST(PpuOutput, FrameCopyRowMapping) {
  struct Case {
    bool overscan, interlace, even;
    int firstRow, lines;
  };
  const Case cases[] = {
      {false, false, true, 16, 224}, {false, false, false, 16, 224}, {true, false, true, 2, 239},
      {true, false, false, 2, 239},  {false, true, true, 16, 224},   {true, true, false, 2, 239},
  };
  for (const Case& c : cases) {
    PpuFixture f;
    // each buffer row carries its number in every byte pair
    for (int row = 0; row < ppu_pixelBufferRows; row++) {
      for (int i = 0; i < 2048; i += 2) {
        f.ppu->pixelBuffer[row * 2048 + i] = static_cast<uint8_t>(row & 0xFF);
        f.ppu->pixelBuffer[row * 2048 + i + 1] = static_cast<uint8_t>(0x80 | (row >> 8));
      }
    }
    f.ppu->frameOverscan = c.overscan;
    f.ppu->frameInterlace = c.interlace;
    f.ppu->evenFrame = c.even;
    std::vector<uint8_t> out(ppu_outputPitch * ppu_outputHeight, 0xEE);
    ppu_putPixels(f.ppu, out.data());
    for (int row = 0; row < ppu_outputHeight; row++) {
      const uint8_t* p = out.data() + row * ppu_outputPitch;
      int y = (row - c.firstRow) / 2;
      bool lower = (row - c.firstRow) & 1;
      int want;
      if (row < c.firstRow || y >= c.lines) {
        want = -1;
      } else if (c.interlace) {
        want = lower ? y + 239 : y;
      } else {
        want = c.even ? y : y + 239;
      }
      for (int i = 0; i < ppu_outputPitch; i += 2) {
        int src = p[i + 1] & 0x80 ? ((p[i + 1] & 1) << 8) | p[i] : -1;
        if (want < 0) {
          ASSERT_TRUE(p[i] == 0 && p[i + 1] == 0) << "row " << row << " not cleared";
        } else {
          ASSERT_EQ(src, want) << "row " << row << " ov " << c.overscan << " il " << c.interlace
                               << " even " << c.even;
        }
      }
    }
  }
}
