// The screen positioning entries: world to screen with the one-sided window
// tests and the packed slot word built across a SEP/REP pair, and the packed
// placement with the X-bit-8 written through the long mask table. Each case
// runs in the interpreter and through the page functions; both must end in
// the same state.

#include <gtest/gtest.h>

#include "cpu.h"
#include "sprite_rig.h"

namespace sprite {
namespace {

constexpr uint16_t SX = 0x88, SY = 0x8A, CAM_X = 0x196D, CAM_Y = 0x1973;

void placeImage(Rig& r) {
  // spr_world_to_screen: screen = world - camera, windows of 256 x 320 with
  // a 16 / 32 pixel margin above and left.
  r.imm16({
      {0xB780B9, 0x0000},
      {0xB780C1, 0x0010},
      {0xB780C4, 0x0100},
      {0xB780C9, 0x000F},
      {0xB780D4, 0x0020},
      {0xB780D7, 0x0140},
      {0xB780DC, 0x001F},
  });
  // spr_place_sprite
  r.imm16(0xB780F1, 0x00FF);
  r.imm16(0xB780F7, 0x00E0);
  r.imm16(0xB780FC, 0x0000);
  r.imm16(0xB78103, 0x00FF);
  r.imm16(0xB78117, 0x01FC);
  for (int i = 0; i < 128; i++) r.poke8(0xB791D4 + i, uint8_t(1 << (2 * (i & 3))));
}

struct W2SCase {
  const char* name;
  uint16_t x, y, camX, camY;
  bool off;
  bool yWritten;
};

const W2SCase kW2S[] = {
    {"inside", 0x0150, 0x0090, 0x0100, 0x0020, false, true},
    {"Y inside, X right of the window", 0x0300, 0x0090, 0x0100, 0x0020, true, true},
    {"Y inside, X left of the window (wraps below zero)", 0x00C0, 0x0090, 0x0100, 0x0020, true, true},
    {"above the window", 0x0150, 0x0000, 0x0100, 0x0020, true, false},
};

TEST(SpritePlace, WorldToScreenTestsBothSidesOfEachAxis) {
  bothPaths(placeImage, [](Rig& r) {
    for (const W2SCase& c : kW2S) {
      SCOPED_TRACE(c.name);
      r.cpu->db = 0x80;
      r.setRam16(CAM_X, c.camX);
      r.setRam16(CAM_Y, c.camY);
      r.setRam16(SX, 0x5555);
      r.setRam16(SY, 0x5555);
      r.cpu->a = c.y;
      r.cpu->x = c.x;
      r.cpu->y = 0x1357;
      ASSERT_TRUE(r.call(0xB7801B, true));
      EXPECT_EQ(r.cpu->c, c.off);
      uint16_t sy = uint16_t(c.y - c.camY), sx = uint16_t(c.x - c.camX);
      EXPECT_EQ(r.ram16(SY), c.yWritten ? sy : 0x5555);
      if (!c.off) {
        EXPECT_EQ(r.ram16(SX), sx);
        EXPECT_EQ(r.cpu->a, uint16_t((sx & 0xFF) | (sy & 0xFF) << 8)) << "packed slot word";
        EXPECT_FALSE(r.cpu->mf) << "back in 16-bit mode";
      } else {
        EXPECT_EQ(r.ram16(SX), 0x5555);
      }
      EXPECT_EQ(r.cpu->x, c.x);
      EXPECT_EQ(r.cpu->y, 0x1357);
    }
  });
}

struct PlaceCase {
  const char* name;
  uint16_t offsets;  // A: X offset low byte, Y offset high byte
  uint16_t sx, sy;
  bool off;
  bool xBit8;
};

const PlaceCase kPlace[] = {
    {"on screen, X below 256", 0x1008, 0x0040, 0x0030, false, false},
    {"X sum 256 to 511 sets X bit 8", 0x1020, 0x00F0, 0x0030, false, true},
    {"negative X sum sets X bit 8", 0x1004, 0xFFF0, 0x0030, false, true},
    {"below the window", 0x1008, 0x0040, 0x00D8, true, false},
};

TEST(SpritePlace, PlaceSpriteSetsXBit8OnlyFromBit8) {
  bothPaths(placeImage, [](Rig& r) {
    for (const PlaceCase& c : kPlace) {
      SCOPED_TRACE(c.name);
      r.cpu->db = 0x80;
      for (uint16_t a = 0x0400; a < 0x0420; a++) r.setRam8(a, 0);
      r.setRam16(0x82, 0x0214);  // slot 5: byte 1 of the high table, mask $04
      r.setRam16(0x86, 0x04EE);
      r.setRam16(SX, c.sx);
      r.setRam16(SY, c.sy);
      r.cpu->a = c.offsets;
      ASSERT_TRUE(r.call(0xB78021, true));
      EXPECT_EQ(r.cpu->c, c.off);
      EXPECT_EQ(r.cpu->x, 0x0214);
      EXPECT_EQ(r.ram16(0x1A), c.offsets);
      uint16_t y = uint16_t((c.offsets >> 8) + c.sy);
      if (!c.off) {
        uint16_t x = uint16_t((c.offsets & 0xFF) + c.sx);
        EXPECT_EQ(r.cpu->a, uint16_t((x & 0xFF) | ((y - 1) & 0xFF) << 8));
        EXPECT_FALSE(r.cpu->mf);
      }
      EXPECT_EQ(r.ram8(0x0401), c.xBit8 ? 0x04 : 0x00);
      EXPECT_EQ(r.ram16(0x86), c.xBit8 ? 0x0401 : 0x04EE) << "only the low byte is rewritten";
    }
  });
}

}  // namespace
}  // namespace sprite
