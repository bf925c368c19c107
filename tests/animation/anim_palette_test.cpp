// The bank $BB page of palette variants and frame records: the colour blend
// (field masks, the hardware multiplier read between 8- and 16-bit
// stretches, the limit), the frame record measurement in its two header
// formats (8-bit sums whose carries run on, the data bank switched to the
// record's bank and back), and the variant dispatcher's choice and data bank.
// Each case runs in the interpreter and through the page functions and must
// end in the same machine state; the results are the ones the routines
// define.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim_rig.h"
#include "cpu.h"
#include "snes.h"

namespace anim {
namespace {

// ---- colour blend ----

constexpr uint32_t BLEND = 0xBBBD04;
constexpr uint16_t LIMIT = 0x0020, AT_LIMIT = 0x001F;

void blendImage(Rig& r) {
  r.poke8(0xBBBD3C, 0x1F);  // field mask for S
  r.poke8(0xBBBD5B, 0x1F);  // field mask for T
  r.poke16(0xBBBD6F, LIMIT);
  r.poke16(0xBBBD74, AT_LIMIT);
}

uint16_t blendField(unsigned s, unsigned t, unsigned ws, unsigned wt) {
  unsigned f = (((s & 0x1F) * (ws & 0xFF) + (t & 0x1F) * (wt & 0xFF)) & 0xFFFF) >> 5;
  return static_cast<uint16_t>(f >= LIMIT ? AT_LIMIT : f);
}

struct BlendCase {
  const char* name;
  uint16_t s, t, ws, wt;
};

const BlendCase kBlends[] = {
    {"half and half", 0x7FFF, 0x0000, 16, 16},
    {"a field at the limit is replaced", 0x4210, 0x4210, 32, 32},  // 16 * 32 + 16 * 32 = 1024: 32
    {"a field just below the limit passes", 0x3DEF, 0x3DEF, 32, 32},  // 15 per field: 30
    {"only the weights' low bytes count", 0x1234, 0x6543, 0x7F0A, 0x0116},
    {"mixed fields", 0x03E0, 0x7C1F, 24, 8},
};

TEST(AnimationPalette, BlendMixesEachFieldWithTheMultiplier) {
  bothPaths(blendImage, [](Rig& r) {
    for (const BlendCase& c : kBlends) {
      SCOPED_TRACE(c.name);
      r.setRam16(0x22, c.s);
      r.setRam16(0x24, c.t);
      r.setRam16(0x3E, c.ws);
      r.setRam16(0x40, c.wt);
      r.cpu->y = 0x5A5A;
      ASSERT_TRUE(r.call(BLEND, false));
      uint16_t red = blendField(c.s, c.t, c.ws, c.wt);
      uint16_t green = blendField(c.s >> 5, c.t >> 5, c.ws, c.wt);
      uint16_t blue = blendField(c.s >> 10, c.t >> 10, c.ws, c.wt);
      uint16_t want = static_cast<uint16_t>(red | green << 5 | blue << 10);
      EXPECT_EQ(r.cpu->a, want);
      EXPECT_EQ(r.ram16(0x26), want);
      EXPECT_EQ(r.cpu->y, 0x5A5A) << "Y is kept";
      EXPECT_FALSE(r.cpu->mf) << "returns with a 16-bit accumulator";
    }
  });
}

// ---- frame record size ----

constexpr uint32_t RECORD_SIZE = 0xBBBC03;  // entered from the page before, accumulator 8 bits
constexpr uint32_t RECORDS = 0xC89000;      // a record in ROM
constexpr uint16_t CONST_A = 0x0011, CONST_B = 0x0203;

struct RecordCase {
  const char* name;
  bool formatB;
  std::vector<uint8_t> header;  // b0 .. b12
  bool inLimits;                // the closed formula holds
};

const RecordCase kRecords[] = {
    {"format A", false, {3, 5, 0, 7, 0, 0, 0, 0, 9, 0, 11, 0, 13}, true},
    {"format A, counts of 0", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    {"format A, a sum past 255 carries on", false, {0x70, 0xF0, 0, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    {"format B", true, {3, 5, 0, 7, 0, 0, 0, 0, 9, 0, 11, 0, 13}, true},
    {"format B, the plain sum's carry enters the weighted sum", true,
     {0x20, 0x80, 0, 0x80, 0, 0, 0, 0, 0x10, 0, 0x40, 0, 0x40}, false},
};

TEST(AnimationPalette, FrameRecordSizeInBothFormats) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xBBBC31, CONST_A);
        r.poke16(0xBBBC6F, CONST_B);
        for (size_t i = 0; i < std::size(kRecords); i++) r.pokeBytes(RECORDS + 0x20 * i, kRecords[i].header);
      },
      [](Rig& r) {
        for (size_t i = 0; i < std::size(kRecords); i++) {
          const RecordCase& c = kRecords[i];
          SCOPED_TRACE(c.name);
          r.setRam16(0x0452, static_cast<uint16_t>(RECORDS + 0x20 * i));
          r.setRam8(0x0454, RECORDS >> 16);
          r.setRam16(0x3A, c.formatB ? 0x8000 : 0x7FFF);  // only bit 15 counts
          r.setRam16(0x045E, 0xEEEE);
          r.cpu->db = 0xB9;
          r.cpu->a = RECORDS >> 16;
          // The head pushed Y (high byte first) and the caller's data bank.
          ASSERT_TRUE(r.call(RECORD_SIZE, false, {0x12, 0x34, 0xB9}, true));
          const std::vector<uint8_t>& b = c.header;
          unsigned len;
          if (c.formatB)
            len = 32 * (4 * (b[0] + b[8]) + b[1] + b[3] + b[10] + b[12]) +
                  2 * (b[0] + b[1] + b[3] + b[8] + b[10] + b[12]) + CONST_B;
          else
            len = 32 * (4 * b[0] + b[1] + b[3]) + 2 * (b[0] + b[1] + b[3]) + CONST_A;
          if (c.inLimits) {
            EXPECT_EQ(r.cpu->a, static_cast<uint16_t>(len));
          }
          EXPECT_EQ(r.cpu->y, 0x1234) << "Y comes back";
          EXPECT_EQ(r.cpu->db, 0xB9) << "the caller's data bank comes back";
          EXPECT_FALSE(r.cpu->mf);
          EXPECT_EQ(r.ram16(0x045E), c.formatB ? 0xEEEE : r.cpu->a) << "only format A stores the length";
        }
      });
}

// ---- variant dispatcher ----

constexpr uint32_t APPLY_VARIANT = 0xBBBC73;
constexpr uint16_t SELECTOR = 0x0042;

struct VariantCase {
  const char* name;
  uint16_t flags, selector;
  bool writes;
};

const VariantCase kVariants[] = {
    {"no variant bit", 0x0000, 0, false},
    {"bit 15 with another mode selector", 0x8000, SELECTOR + 1, false},
    {"bit 15 with the mode selector", 0x8000, SELECTOR, true},
    {"bit 14 before bit 13", 0x6000, 0, true},
    {"bits 13 and 12: halve and replace", 0x3000, 0, true},
    {"bit 12: invert", 0x1000, 0, true},
};

TEST(AnimationPalette, VariantChoiceAndDataBank) {
  bothPaths(
      [](Rig& r) {
        blendImage(r);
        r.poke16(0xBBBC8E, SELECTOR);
        const uint32_t starts[] = {0xBBBCBB, 0xBBBD78, 0xBBBD8B, 0xBBBDA4, 0xBBBE01};
        for (uint32_t s : starts) r.poke16(s, 0x0006);  // four colours
        r.poke16(0xBBBE11, 0xFFFF);                     // offset variant: no clamp
        r.poke16(0xBBBE1B, 0x7FFF);
      },
      [](Rig& r) {
        for (const VariantCase& c : kVariants) {
          SCOPED_TRACE(c.name);
          r.setRam16(0x0775, c.flags);
          r.setRam16(0x05E5, c.selector);
          for (uint32_t i = 0; i < 8; i += 2) r.setRam16(0x3180 + i, 0xBEEF);
          r.cpu->db = 0x80;
          ASSERT_TRUE(r.call(APPLY_VARIANT, true));
          EXPECT_EQ(r.cpu->db, c.writes ? 0xBC : 0x80);
          bool written = false;
          for (uint32_t i = 0; i < 8; i += 2) written |= r.ram16(0x3180 + i) != 0xBEEF;
          EXPECT_EQ(written, c.writes);
        }
      });
}

}  // namespace
}  // namespace anim
