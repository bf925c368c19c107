// The bank $B5 arithmetic services through their slots: each case runs in the
// interpreter and through the page functions and must end in the same state.
#include <gtest/gtest.h>

#include <cstdint>

#include "b6_rig.h"
#include "cpu.h"

namespace b6 {
namespace {

// Callers enter through these slots, which lie three bytes apart from $B5:8000.
constexpr uint32_t kDelaySlot = 0xB58003;
constexpr uint32_t kRandomBelowSlot = 0xB58006;
constexpr uint32_t kDeltaSlot = 0xB5801E;
constexpr uint32_t kSignSlot = 0xB58021;
// Not a slot: the generator step is called at its own address, next to the random-below code
// patched at $F2BE-$F2E8.
constexpr uint32_t kRandomStep = 0xB5F2F6;

constexpr uint16_t kFirst = 0x1000;   // record in X
constexpr uint16_t kSecond = 0x1100;  // record in Y

// Positions go to +$12 (x) and +$16 (y) of each record. dx and dy are the expected distances; dir
// has bit 0 set when the first record is left of the second and bit 1 when it is above. The sign
// of the 16-bit difference decides, so x $9000 against 0 counts as left with distance $7000.
struct DeltaCase {
  const char* name;
  uint16_t x1, y1, x2, y2;
  uint16_t dx, dy, dir;
};

TEST(B5Services, ObjectDeltaGivesDistancesAndDirectionBits) {
  const DeltaCase cases[] = {
      {"equal positions", 100, 100, 100, 100, 0, 0, 0},
      {"one pixel left of and above", 99, 99, 100, 100, 1, 1, 3},
      {"right and below", 130, 90, 100, 80, 30, 10, 0},
      {"only left", 10, 50, 40, 20, 30, 30, 1},
      {"wrapped difference positive", 0x0000, 0x0000, 0x9000, 0x0000, 0x7000, 0, 0},
      {"wrapped difference negative", 0x9000, 0x0000, 0x0000, 0x0000, 0x7000, 0, 1},
  };
  for (const DeltaCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB5F1CA, 0xFFFF);  // the negations
          r.poke16(0xB5F1DA, 0xFFFF);
        },
        [&](Rig& r) {
          r.setRam16(kFirst + 0x12, c.x1);
          r.setRam16(kFirst + 0x16, c.y1);
          r.setRam16(kSecond + 0x12, c.x2);
          r.setRam16(kSecond + 0x16, c.y2);
          // Junk in the direction word shows that the service builds it afresh: the cases
          // expecting 0 would fail if old bits survived.
          r.setRam16(0x1E, 0x5555);
          r.cpu->x = kFirst;
          r.cpu->y = kSecond;
          ASSERT_TRUE(r.call(kDeltaSlot, true));
          EXPECT_EQ(r.ram16(0x1A), c.dx);
          EXPECT_EQ(r.ram16(0x1C), c.dy);
          EXPECT_EQ(r.ram16(0x1E), c.dir);
          EXPECT_EQ(r.cpu->a, c.dy);
          EXPECT_EQ(r.cpu->x, kFirst);
          EXPECT_EQ(r.cpu->y, kSecond);
        });
  }
}

TEST(B5Services, SignExtendDecidesOnBitSevenOnly) {
  // The high byte of the input has no say: $FF7F gives $007F because bit 7 is clear.
  const struct {
    uint16_t in, out;
    bool n;
  } cases[] = {{0x0080, 0xFF80, true}, {0x007F, 0x007F, false}, {0xFF7F, 0x007F, false}, {0x00FF, 0xFFFF, true}, {0x0000, 0x0000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "A = " << std::hex << c.in);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB5F1B8, 0xFF00);  // ORA: high byte set
          r.poke16(0xB5F1BC, 0x00FF);  // AND: high byte cleared
        },
        [&](Rig& r) {
          r.cpu->a = c.in;
          // Both flags go in set, so a service that extended the sign by an addition or a compare
          // could be caught clearing them.
          r.cpu->c = true;
          r.cpu->v = true;
          ASSERT_TRUE(r.call(kSignSlot, true));
          EXPECT_EQ(r.cpu->a, c.out);
          EXPECT_EQ(r.cpu->n, c.n);
          EXPECT_TRUE(r.cpu->c) << "the carry is kept";
          EXPECT_TRUE(r.cpu->v) << "v is kept";
        });
  }
}

// The generator step: returned A = m EOR ((s1 << 1) OR c), s0 := A + 1,
// s1 := old s0, carry := bit 15 of the old s1.
struct StepResult {
  uint16_t a, s0, s1;
  bool c;
};

// Lays the state out as four bytes at $02-$05, s0 then s1, low byte first. The call is checked
// with EXPECT because an ASSERT can only be used in a function returning void.
StepResult runStep(Rig& r, const uint8_t bytes[4], bool carry) {
  for (int i = 0; i < 4; i++) r.setRam8(0x02 + i, bytes[i]);
  r.cpu->c = carry;
  EXPECT_TRUE(r.call(kRandomStep, true));
  return {r.cpu->a, r.ram16(0x02), r.ram16(0x04), r.cpu->c};
}

TEST(B5Services, RandomStepTakesTheIncomingCarry) {
  const uint8_t states[][4] = {{0x34, 0x12, 0x78, 0x56}, {0x00, 0x00, 0x00, 0x80}, {0x11, 0xFD, 0x01, 0x7F}, {0xFF, 0xFF, 0xFF, 0xFF}};
  for (const auto& st : states) {
    // m is the word at $03, straddling the high byte of s0 and the low byte of s1. For the first
    // state s0 is $1234, s1 $5678 and m $7812; with the carry clear A is $7812 EOR $ACF0 = $D4E2,
    // and s0 becomes $D4E3.
    const uint16_t s0 = uint16_t(st[0] | st[1] << 8), s1 = uint16_t(st[2] | st[3] << 8), m = uint16_t(st[1] | st[2] << 8);
    for (bool carry : {false, true}) {
      SCOPED_TRACE(testing::Message() << "s0 " << std::hex << s0 << " s1 " << s1 << " carry " << carry);
      bothPaths([&](Rig& r) {
        StepResult got = runStep(r, st, carry);
        uint16_t want = uint16_t(m ^ uint16_t((s1 << 1) | (carry ? 1 : 0)));
        EXPECT_EQ(got.a, want);
        EXPECT_EQ(got.s0, uint16_t(want + 1));
        EXPECT_EQ(got.s1, s0);
        EXPECT_EQ(got.c, (s1 & 0x8000) != 0);
      });
    }
  }
  // {$11, $FD, $01, $7F} with the carry clear returns $FFFF: s0 wraps to 0.
  bothPaths([](Rig& r) {
    // Here s1 is $7F01, doubled $FE02, and m is $01FD; the two are complements, so the EOR gives
    // $FFFF.
    const uint8_t st[4] = {0x11, 0xFD, 0x01, 0x7F};
    StepResult got = runStep(r, st, false);
    EXPECT_EQ(got.a, 0xFFFF);
    EXPECT_EQ(got.s0, 0x0000);
  });
}

struct BelowCase {
  const char* name;
  // Must not be 0, or the halving loop that computes the expected value would never end.
  uint16_t limit;  // the normalising immediate
  uint16_t bound;
};

TEST(B5Services, RandomBelowNormalisesDividesAndScalesBack) {
  const BelowCase cases[] = {
      {"bound already below the limit", 0x0100, 0x0050},
      {"bound halved twice", 0x0100, 0x0200},
      {"reduced bound with a zero low byte: divisor 0", 0x0200, 0x0100},
      {"bound halved once, remainder doubled", 0x0200, 0x0300},
  };
  for (const BelowCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          // The count starts at the same value it is scaled back to below, so the remainder is
          // doubled exactly as often as the bound was halved.
          r.poke16(0xB5F2BE, 0x0000);  // starting count
          r.poke16(0xB5F2CA, c.limit);
          r.poke16(0xB5F2E8, 0x0000);  // count to scale back to
        },
        [&](Rig& r) {
          const uint8_t st[4] = {0x9D, 0x3C, 0x41, 0x27};
          for (int i = 0; i < 4; i++) r.setRam8(0x02 + i, st[i]);
          // The delta service returns dx in this word; random-below must leave it as it found it.
          r.setRam16(0x1A, 0xBEEF);
          r.cpu->a = c.bound;
          r.cpu->x = 0x1357;
          r.cpu->y = 0x2468;
          r.cpu->c = false;
          ASSERT_TRUE(r.call(kRandomBelowSlot, true));
          const uint16_t s1 = uint16_t(st[2] | st[3] << 8), m = uint16_t(st[1] | st[2] << 8);
          // These bytes give $413C EOR $4E82 = $0FBE in every case.
          const uint16_t rnd = uint16_t(m ^ uint16_t(s1 << 1));  // the carry comes in clear
          uint16_t b = c.bound;
          int shifts = 0;
          // With limit $0100, bound $0200 is halved to $0100 and again to $0080, as a value equal
          // to the limit is still halved. The remainder $3E is then shifted back twice to $F8.
          while (b >= c.limit) {
            b >>= 1;
            shifts++;
          }
          // The hardware divisor is one byte wide, so $0180 divides as $80. A zero divisor leaves
          // the dividend as the remainder: bound $0100 under limit $0200 returns the whole $0FBE,
          // which is not below the bound.
          const uint8_t d = uint8_t(b);
          uint16_t want = d ? uint16_t(rnd % d) : rnd;
          want = uint16_t(want << shifts);
          EXPECT_EQ(r.cpu->a, want);
          EXPECT_EQ(r.cpu->x, 0x1357);
          EXPECT_EQ(r.cpu->y, 0x2468);
          EXPECT_EQ(r.ram16(0x1A), 0xBEEF);
          EXPECT_TRUE(r.cpu->c);
        });
  }
}

TEST(B5Services, DividerReadBeforeAndAfterTheDelay) {
  // Interpreted caller at $B5:FE00: starts $1234 / 7, reads the quotient at
  // once into $0100, then after the delay service into $0102.
  const std::vector<uint8_t> caller = {
      0xC2, 0x30,              // rep #$30
      0xA9, 0x34, 0x12,        // lda #$1234
      0x8D, 0x04, 0x42,        // sta $4204
      0xE2, 0x20,              // sep #$20
      0xA9, 0x07,              // lda #$07
      0x8D, 0x06, 0x42,        // sta $4206
      0xC2, 0x20,              // rep #$20
      0xAD, 0x14, 0x42,        // lda $4214
      0x8D, 0x00, 0x01,        // sta $0100
      0x22, 0x03, 0x80, 0xB5,  // jsl $b58003
      0xAD, 0x14, 0x42,        // lda $4214
      0x8D, 0x02, 0x01,        // sta $0102
      0x6B,                    // rtl
  };
  bothPaths([&](Rig& r) { r.pokeBytes(0xB5FE00, caller); },
            [](Rig& r) {
              ASSERT_TRUE(r.call(0xB5FE00, true));
              // The quotient is 665 ($0299). Only the read after the delay has a fixed value here;
              // the early one in $0100 depends on how far the divider has come.
              EXPECT_EQ(r.ram16(0x0102), 0x1234 / 7);
            });
}

TEST(B5Services, DelayKeepsRegistersAndFlags) {
  bothPaths([](Rig& r) {
    r.cpu->a = 0x1111;
    r.cpu->x = 0x2222;
    r.cpu->y = 0x3333;
    r.cpu->c = true;
    // Z is set although A, X and Y are non-zero, so restoring any of them without restoring the
    // flags afterwards would clear it.
    r.cpu->z = true;
    r.cpu->n = false;
    ASSERT_TRUE(r.call(kDelaySlot, true));
    EXPECT_EQ(r.cpu->a, 0x1111);
    EXPECT_EQ(r.cpu->x, 0x2222);
    EXPECT_EQ(r.cpu->y, 0x3333);
    EXPECT_TRUE(r.cpu->c);
    EXPECT_TRUE(r.cpu->z);
  });
}

}  // namespace
}  // namespace b6
