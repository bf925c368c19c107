// Save RAM check and format, the ranked entry of a result and the mode 7
// matrix, on an image built from the listings: each case runs in the
// interpreter and through the page functions, the stated results hold on
// both and the machines end alike.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cart.h"
#include "cpu.h"
#include "flow_rig.h"
#include "snes.h"

namespace flow {
namespace {

// ---- save RAM layout ----

constexpr uint32_t MAGIC1 = 10, MAGIC2 = 12, SUM = 14, XOR = 16, RECORDS = 18;  // battery bytes
constexpr uint32_t IMAGE = 0x7EA8DE;
constexpr uint16_t RECORD_BYTES = 0x40;  // four records

// The immediates of one copy (bank $00 or $80) of the save RAM routines.
void sramImage(Rig& r, uint32_t bank) {
  uint32_t b = bank << 16;
  r.imm16({
      {b | 0xBBAA, 0x1234},  // magic compare and store values
      {b | 0xBBB3, 0x5678},
      {b | 0xBBB9, 0x1234},
      {b | 0xBBC0, 0x5678},
      {b | 0xBBCF, 0x0000},  // sum over the four records
      {b | 0xBBDD, RECORD_BYTES},
      {b | 0xBBE2, 0x0002},  // XOR over all but the first word
      {b | 0xBBEF, RECORD_BYTES},
      {b | 0xBC0B, 0x0002},  // two templates
  });
  r.imm8(b | 0xBC2A, 0x01);     // pad-assignment byte
  r.imm16(b | 0xBC4A, 0x0010);  // stride
  r.imm16(b | 0xBC7E, 0x0000);  // copied offsets 0..$1F (the end one too)
  r.imm16(b | 0xBC8A, 0x001F);
  // Template pointers and templates, read through DB = $80.
  r.poke16(0x80C608, 0xC700);  // read last: image record 1
  r.poke16(0x80C60A, 0xC720);  // read first: image record 0
  const uint8_t longText[] = {'A', 'B', 'C' | 0x80, 0x11, 0x22, 0x33, 0x44, 0x55};
  const uint8_t shortText[] = {'X' | 0x80, 0x66, 0x77, 0x88, 0x99, 0xAA};
  for (uint32_t i = 0; i < sizeof longText; i++) r.poke8(0x80C700 + i, longText[i]);
  for (uint32_t i = 0; i < sizeof shortText; i++) r.poke8(0x80C720 + i, shortText[i]);
}

void bothCopies(Rig& r) {
  sramImage(r, 0x00);
  sramImage(r, 0x80);
}

uint16_t sumWords(const Rig& r, uint32_t from, uint32_t to) {
  uint16_t s = 0;
  for (uint32_t x = from; x < to; x += 2) s = static_cast<uint16_t>(s + r.sram16(RECORDS + x));
  return s;
}

uint16_t xorWords(const Rig& r, uint32_t from, uint32_t to) {
  uint16_t s = 0;
  for (uint32_t x = from; x < to; x += 2) s ^= r.sram16(RECORDS + x);
  return s;
}

void expectFormatted(const Rig& r) {
  // Image record 0 from the second template (short text), record 1 from the first.
  const uint8_t rec0[16] = {0x01, 'X' | 0x80, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                            0xEE, 0xEE, 0xEE, 0x66, 0x77, 0x88, 0x99, 0xAA};
  const uint8_t rec1[16] = {0x01, 'A', 'B', 'C' | 0x80, 0xEE, 0xEE, 0xEE, 0xEE,
                            0xEE, 0xEE, 0xEE, 0x11, 0x22, 0x33, 0x44, 0x55};
  for (uint32_t i = 0; i < 16; i++) {
    EXPECT_EQ(r.sram8(RECORDS + i), rec0[i]) << "record 0 byte " << i;
    EXPECT_EQ(r.sram8(RECORDS + 16 + i), rec1[i]) << "record 1 byte " << i;
  }
  EXPECT_EQ(r.sram8(RECORDS + 0x20), 0xC3) << "past the copied range";
  EXPECT_EQ(r.sram16(MAGIC1), 0x1234);
  EXPECT_EQ(r.sram16(MAGIC2), 0x5678);
  EXPECT_EQ(r.sram16(SUM), sumWords(r, 0, RECORD_BYTES)) << "wrapping sum read back from the save RAM";
  EXPECT_EQ(r.sram16(XOR), xorWords(r, 2, RECORD_BYTES));
  EXPECT_EQ(r.ram16(0x3E), r.sram16(SUM));
  EXPECT_EQ(r.ram16(0x40), r.sram16(XOR));
  EXPECT_EQ(r.sram8(8), 0x5A) << "option bytes survive the format";
  EXPECT_EQ(r.sram8(9), 0xA5);
}

struct SramCase {
  const char* name;
  uint32_t entry;  // called by JSR from its bank
  uint16_t magic1, magic2;
  bool formats;
};

TEST(SaveRam, CheckFormatsOnlyOnAWrongMagicWord) {
  const SramCase cases[] = {
      {"both magic words right: two reads, nothing written", 0x00BBA6, 0x1234, 0x5678, false},
      {"second magic word wrong: both rewritten, records formatted", 0x00BBA6, 0x1234, 0x0000, true},
      {"first magic word wrong", 0x00BBA6, 0x0000, 0x5678, true},
      {"cleared save RAM", 0x00BBA6, 0x0000, 0x0000, true},
      {"format from bank $80", 0x80BBF5, 0x1234, 0x5678, true},
  };
  for (const SramCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(bothCopies, [&](Rig& r) {
      for (uint32_t n = 0; n < 0x60; n++) r.setSram16(n & ~1u, static_cast<uint16_t>(0xC3C3));
      r.setSram16(8, 0xA55A);
      r.setSram16(MAGIC1, c.magic1);
      r.setSram16(MAGIC2, c.magic2);
      for (uint32_t i = 0; i < 0x40; i++) r.setRam8(IMAGE + i, 0xEE);
      std::vector<uint8_t> before(r.sramSize());
      for (uint32_t n = 0; n < r.sramSize(); n++) before[n] = r.sram8(n);
      r.cpu->db = 0x80;
      ASSERT_TRUE(r.call(c.entry));
      if (c.formats) {
        expectFormatted(r);
      } else {
        for (uint32_t n = 0; n < r.sramSize(); n++) ASSERT_EQ(r.sram8(n), before[n]) << "byte " << n;
        EXPECT_EQ(r.ram8(IMAGE), 0xEE) << "the image is not built";
      }
    });
  }
}

// ---- ranked entry ----

constexpr uint16_t STATE_FLAGS_2 = 0x05B1;

void rankImage(Rig& r) {
  sramImage(r, 0x80);
  r.poke8(0x8092EB, 0x6B);      // kern_load_player_state: RTL
  r.imm16({
      {0x80B190, 0x0002},  // marks at X = 2 and 1
      {0x80B19D, 0x0004},  // a mark with bit 2 counts once more
      {0x80B1A0, 0x0004},
      {0x80B1A8, 0x0001},
      {0x80B1C3, 0x0001},
      {0x80B1CC, 0x7FFF},  // the count that runs the $06A1 tests: never here
      {0x80B4D2, 0x0100},  // set in state_flags_2
      {0x80B4DB, 0x0200},  // gate: any of these ...
      {0x80B4E3, 0x0400},  // ... and none of these keeps the result out
      {0x80B4EA, 0xFFF0},  // move count start
      {0x80B4EF, 0x0030},  // last of four records
      {0x80B4F6, 0x00FF},  // progress key mask
      {0x80B514, 0x0010},
      {0x80B51B, 0x0010},
      {0x80B53E, 0x0040},  // place number base
      {0x80B54B, 0x6041},  // last byte of record 2
      {0x80B54E, 0x6051},  // last byte of record 3
      {0x80B55D, 0x0010},
      {0x80B57E, 0x0000},  // five state words
      {0x80B58D, 0x000A},
  });
}

struct Stored {
  uint8_t progress;
  uint16_t timeHigh, timeLow;
};

struct RankCase {
  const char* name;
  Stored records[4];
  uint16_t flags2;
  uint16_t timeHigh, timeLow;  // the new result's play time; its count is 5
  bool entered;
  int place;  // record index the new result takes
};

TEST(SaveRanking, ResultIsCountedRankedAndInserted) {
  const RankCase cases[] = {
      {"beats every record: the search runs past the first",
       {{3, 0, 9}, {3, 0, 9}, {3, 0, 9}, {3, 0, 9}}, 0, 0, 9, true, 0},
      {"equal in all three keys ranks above the stored one",
       {{9, 0, 0}, {7, 0, 0}, {5, 2, 0x100}, {3, 0, 0}}, 0, 2, 0x100, true, 2},
      {"low words compare by sign: $0100 - $9000 counts as slower stored",
       {{9, 0, 0}, {7, 0, 0}, {5, 2, 0x0100}, {3, 0, 0}}, 0, 2, 0x9000, true, 2},
      {"move count exactly zero: the last record is replaced",
       {{9, 0, 0}, {7, 0, 0}, {6, 0, 0}, {3, 0, 0}}, 0, 0, 0, true, 3},
      {"beats no record: not entered", {{9, 0, 0}, {9, 0, 0}, {9, 0, 0}, {9, 0, 0}}, 0, 0, 0, false, -1},
      {"state flag gate keeps the result out", {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}}, 0x0200, 0, 0,
       false, -1},
  };
  for (const RankCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(rankImage, [&](Rig& r) {
      for (uint32_t n = 0; n < 0x60; n += 2) r.setSram16(n, 0xC3C3);
      for (int i = 0; i < 4; i++) {
        uint32_t base = RECORDS + 16u * i;
        for (uint32_t k = 0; k < 0x0B; k++) r.setSram16(base + (k & ~1u), static_cast<uint16_t>(0x1010 * (i + 1)));
        r.setSram16(base + 0x0B, c.records[i].timeLow);
        r.setSram16(base + 0x0D, c.records[i].timeHigh);
        r.snes->cart->ram[base + 0x0F] = c.records[i].progress;
      }
      std::vector<uint8_t> before(r.sramSize());
      for (uint32_t n = 0; n < r.sramSize(); n++) before[n] = r.sram8(n);
      // Progress: marks +2 +2, less one, two progress bits: 5.
      r.setRam16({
          {0x0632, 0x0600},
          {0x0634, 0x0006},
          {0x0655, 0x0202},
          {STATE_FLAGS_2, c.flags2},
          {0xC2, c.timeLow},
          {0xC4, c.timeHigh},
          {0x04C4, 0x0003},
      });
      for (uint32_t k = 0; k < 10; k += 2) r.setRam16(0x05D9 + k, static_cast<uint16_t>(0xA100 + k));
      r.setRam16(0x053F, 0xBEEF);
      r.cpu->db = 0x80;
      ASSERT_TRUE(r.call(0x80B4C8, true));
      EXPECT_EQ(r.ram16(0x1A), 5) << "progress count";
      EXPECT_EQ(r.ram16(STATE_FLAGS_2) & 0x0100, 0x0100);
      EXPECT_EQ(r.carry(), c.entered);
      EXPECT_EQ(r.cpu->db, 0x80);
      if (!c.entered) {
        EXPECT_EQ(r.ram16(0x053F), 0);
        for (uint32_t n = 0; n < r.sramSize(); n++) ASSERT_EQ(r.sram8(n), before[n]) << "byte " << n;
        return;
      }
      uint32_t at = RECORDS + 16u * c.place;
      EXPECT_EQ(r.sram8(at + 0x0F), 5);
      EXPECT_EQ(r.sram16(at + 0x0B), c.timeLow);
      EXPECT_EQ(r.sram16(at + 0x0D), c.timeHigh);
      EXPECT_EQ(r.sram8(at), 0x03) << "pad assignment";
      for (uint32_t k = 0; k < 10; k += 2) EXPECT_EQ(r.sram16(at + 1 + k), 0xA100 + k);
      // The records from the new place on moved one down; the last dropped out.
      for (int i = c.place + 1; i < 4; i++) {
        for (uint32_t k = 0; k < 16; k++)
          EXPECT_EQ(r.sram8(RECORDS + 16u * i + k), before[RECORDS + 16u * (i - 1) + k]) << "record " << i;
      }
      for (int i = 0; i < c.place; i++) {
        for (uint32_t k = 0; k < 16; k++) EXPECT_EQ(r.sram8(RECORDS + 16u * i + k), before[RECORDS + 16u * i + k]);
      }
      uint16_t stop = static_cast<uint16_t>(16 * c.place - 16);
      EXPECT_EQ(r.ram16(0x053F), static_cast<uint16_t>(0x0040 - stop) >> 4) << "place number from the stop offset";
      EXPECT_EQ(r.sram16(SUM), sumWords(r, 0, RECORD_BYTES));
      EXPECT_EQ(r.sram16(XOR), xorWords(r, 2, RECORD_BYTES));
    });
  }
}

// ---- mode 7 matrix ----

constexpr uint8_t PHASE = 0x40, PLAIN_ANGLE = 0x80;

void matrixImage(Rig& r) {
  r.imm8(0xB288AB + 1, PHASE);        // ADC #phase (the CLC is one byte before)
  r.imm8(0xB288AE, PLAIN_ANGLE);      // the angle that takes the factor as it is
  r.imm8(0xB28853 + 1, 0xFF);         // C: both bytes inverted, then +1
  r.imm8(0xB28858 + 1, 0xFF);
  for (int i = 0; i < 256; i++) r.poke8(0xB288B9 + i, static_cast<uint8_t>(i < 128 ? i / 2 : -(i - 128) / 2));
}

int8_t tableByte(uint8_t angle) { return static_cast<int8_t>(angle < 128 ? angle / 2 : -(angle - 128) / 2); }

uint16_t term(int16_t factor, uint8_t angle) {
  if (angle == PLAIN_ANGLE) return static_cast<uint16_t>(factor);
  int32_t p = int32_t(factor) * tableByte(angle);
  return static_cast<uint16_t>(p >> 7);
}

TEST(Mode7Matrix, TermsFromTheMultiplierWithTheFactorPath) {
  struct Case {
    const char* name;
    int16_t scaleX, scaleY;
    uint8_t angle;
  };
  const Case cases[] = {
      {"positive factors", 0x0123, 0x0200, 0x10},
      {"negative factor times a positive sine is -1, not 0", -1, -1, 0x20},
      {"most negative factor", INT16_MIN, 0x7FFF, 0x30},
      {"the plain angle takes the factor for the direct terms", 0x0456, 0x0789, PLAIN_ANGLE},
      {"the plain angle after the phase for the shifted terms", 0x0456, -0x0100, PLAIN_ANGLE - PHASE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(matrixImage, [&](Rig& r) {
      r.setRam16(0x5E, static_cast<uint16_t>(c.scaleX));
      r.setRam16(0x5C, static_cast<uint16_t>(c.scaleY));
      r.setRam8(0x66, c.angle);
      ASSERT_TRUE(r.call(0xB28800, true));
      uint8_t shifted = static_cast<uint8_t>(c.angle + PHASE);
      EXPECT_EQ(r.ram16(0x68), term(c.scaleX, shifted)) << "A";
      EXPECT_EQ(r.ram16(0x64), term(c.scaleX, c.angle)) << "B";
      EXPECT_EQ(r.ram16(0x62), static_cast<uint16_t>((term(c.scaleY, c.angle) ^ 0xFFFF) + 1)) << "C";
      EXPECT_EQ(r.ram16(0x60), term(c.scaleY, shifted)) << "D";
      EXPECT_FALSE(r.cpu->mf);
      EXPECT_FALSE(r.cpu->xf);
    });
  }
}

// The sine table's bytes from $B2:8901 run as code when the game strays into
// them; the run's last instruction, the long jump at $B2:8918, is an entry of
// the page and leaves for the stray page $55:5800 with the stack untouched.
TEST(M7SineTable, ItsLongJumpAt8918LeadsIntoTheStrayPage) {
  auto image = [](Rig& r) { r.stopStub(0x55585A); };
  bothPaths(image, [](Rig& r) {
    uint16_t sp = r.cpu->sp;
    ASSERT_TRUE(r.run(0xB28918, 100));
    EXPECT_EQ(r.cpu->k, 0x55);
    EXPECT_EQ(r.cpu->sp, sp);
    EXPECT_LE(r.steps, 2) << "the jump, then the stop";
  });
}

}  // namespace
}  // namespace flow
