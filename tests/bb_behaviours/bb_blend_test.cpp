// The palette blend through its long-call slot: each case runs in the
// interpreter and through the page functions and must end in the same state,
// with the blended colours the blend rule gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bb_rig.h"
#include "cpu.h"

namespace bb {
namespace {

constexpr uint32_t kBlendSlot = 0xBBC80F;
constexpr uint32_t kSource = 0x7E2000;
constexpr uint32_t kDest = 0x7E3000;

void setList(Rig& r) {
  r.setRam16(0x42, uint16_t(kSource));
  r.setRam8(0x44, uint8_t(kSource >> 16));
  r.setRam16(0x1A, uint16_t(kDest));
  r.setRam8(0x1C, uint8_t(kDest >> 16));
  r.setRam16(0x00, 0x0100);  // frame_tick: the multiplier's delay read lands in work RAM
}

struct BlendCase {
  const char* name;
  uint16_t weight, fixed, source, expected;
};

TEST(BbBlend, OneColourFollowsTheWeight) {
  const BlendCase cases[] = {
      {"weight 0 keeps the list colour", 0, 0x7FFF, 0x1234, 0x1234},
      {"weight 0 drops bit 15", 0, 0x0000, 0x9234, 0x1234},
      {"weight 32 gives the fixed colour", 32, 0x7C1F, 0x03E0, 0x7C1F},
      {"weight 16 halves each component", 16, 0x7C1F, 0x03E0, 0x3DEF},
      {"only bits 0-5 of the weight count", 64, 0x7FFF, 0x1234, 0x1234},
      {"weights above 32 are clamped per component", 40, 0x7FFF, 0x7FFF, 0x7FFF},
      {"weight 8 on one red step", 8, 0x001F, 0x0000, 0x0007},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      setList(r);
      r.setRam16(kSource, c.source);
      r.setRam16(kDest + 2, 0xA5A5);
      r.cpu->a = c.weight;
      r.cpu->x = c.fixed;
      r.cpu->y = 0;
      ASSERT_TRUE(r.call(kBlendSlot, true));
      EXPECT_EQ(r.ram16(kDest), c.expected);
      EXPECT_EQ(r.ram16(kDest + 2), 0xA5A5) << "Y = 0 blends one colour only";
      EXPECT_FALSE(r.cpu->mf) << "the blend returns with a 16-bit accumulator";
    });
  }
}

TEST(BbBlend, SixteenColoursFromTheHighestOffsetDown) {
  bothPaths([&](Rig& r) {
    setList(r);
    for (int k = 0; k < 16; k++) r.setRam16(kSource + 2 * k, uint16_t(k | k << 5 | (31 - k) << 10));
    r.cpu->a = 0x0018;  // 24 of 32 toward black
    r.cpu->x = 0;
    r.cpu->y = 0x001E;
    ASSERT_TRUE(r.call(kBlendSlot, true));
    for (int k = 0; k < 16; k++) {
      uint16_t want = uint16_t((k * 8) >> 5 | ((k * 8) >> 5) << 5 | (((31 - k) * 8) >> 5) << 10);
      EXPECT_EQ(r.ram16(kDest + 2 * k), want) << "colour " << k;
    }
    EXPECT_EQ(r.ram16(0x3E), 0x0018);
    EXPECT_EQ(r.ram16(0x40), 0x0008);
  });
}

}  // namespace
}  // namespace bb
