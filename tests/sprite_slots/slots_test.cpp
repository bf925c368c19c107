// Behaviours of the bank $B7 sprite slot, sprite batch and background strip
// pages that a wrong listing or a runtime fault would change: the exchange
// passes of the draw-order sort across the page seam, the area flag result in
// the flags, a tree-coded block with its entry list and the fixed block after
// it, the second-layer column writer through its flip paths in the next page
// and back, and the sprite points with a removal credited in decimal mode.
// Each case runs in the interpreter and through the page functions and must
// end in the same machine state on both.

#include <gtest/gtest.h>

#include <vector>

#include "cpu.h"
#include "slots_rig.h"
#include "snes.h"

namespace slots {
namespace {

// ---- draw-order sort ----

constexpr uint16_t LIST = 0x1524;
constexpr uint16_t REC0 = 0x0A00;
constexpr uint16_t REC_STRIDE = 0x70;

struct SortCase {
  const char* name;
  std::vector<uint16_t> keys;   // front first
  std::vector<int> afterOne;    // record index at each place after one call
  std::vector<int> afterTwo;    // after a second call (empty: not checked)
};

const SortCase kSorts[] = {
    {"a larger key at the back moves up twice, then to the front", {1, 1, 1, 9}, {0, 3, 1, 2}, {3, 0, 1, 2}},
    {"three keys 2 1 3 come out in order in one call", {2, 1, 3}, {2, 0, 1}, {}},
    {"equal keys keep their order", {5, 5, 5, 5}, {0, 1, 2, 3}, {0, 1, 2, 3}},
    {"keys compare unsigned", {1, 0x8000, 2, 0x7FFF}, {1, 3, 0, 2}, {}},
};

TEST(SpriteSlots, DrawOrderSortMakesOneForwardAndOneBackwardPass) {
  for (const SortCase& c : kSorts) {
    SCOPED_TRACE(c.name);
    const uint16_t n = static_cast<uint16_t>(c.keys.size());
    std::vector<uint16_t> order;
    bothPaths(
        [&](Rig& r) {
          r.poke16(0xB79BD6, LIST - 2);                // forward start
          r.poke16(0xB79BEE, LIST + 2 * (n - 2));      // forward end, backward start
          r.poke16(0xB79C06, LIST - 2);                // backward end
        },
        [&](Rig& r) {
          for (uint16_t i = 0; i < n; i++) {
            uint16_t rec = REC0 + REC_STRIDE * i;
            r.setRam16(LIST + 2 * i, rec);
            r.setRam16(rec + 0x0E, c.keys[i]);
          }
          ASSERT_TRUE(r.call(0xB79BCC, true));
          for (uint16_t i = 0; i < n; i++)
            EXPECT_EQ(r.ram16(LIST + 2 * i), REC0 + REC_STRIDE * c.afterOne[i]) << "place " << i << " after one call";
          if (!c.afterTwo.empty()) {
            ASSERT_TRUE(r.call(0xB79BCC, true));
            for (uint16_t i = 0; i < n; i++)
              EXPECT_EQ(r.ram16(LIST + 2 * i), REC0 + REC_STRIDE * c.afterTwo[i]) << "place " << i << " after two calls";
          }
          EXPECT_EQ(r.cpu->x, LIST - 2);  // X ends at the backward end
        });
  }
}

// ---- area flag test ----

TEST(SpriteSlots, AreaFlagTestGivesBit12InTheZeroFlag) {
  struct Case {
    uint16_t flags;
    bool z, n;
  };
  const Case cases[] = {{0x1000, false, false}, {0x8000, true, true}, {0xEFFF, true, true}, {0xF000, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    bothPaths([&](Rig& r) {
      r.setRam16(0x0777, c.flags);
      r.cpu->v = true;
      r.cpu->c = true;
      ASSERT_TRUE(r.call(0xB7A8F0, true));
      EXPECT_EQ(r.cpu->a, c.flags);
      EXPECT_EQ(r.cpu->z, c.z);
      EXPECT_EQ(r.cpu->n, c.n);
      EXPECT_TRUE(r.cpu->v);  // v and c unchanged
      EXPECT_TRUE(r.cpu->c);
    });
  }
}

// ---- tree-coded strings ----

// A code tree of three nodes: the root (6) has a 1-child "a" (12) and a
// 0-child "b" (18). Node n: symbol byte at $9EE6 + n, 1-child word at
// $9EE7 + n, 0-child word at $9EE7 + n + 2.
void treeImage(Rig& r) {
  r.poke16(0xB79D44, 0xFFFF);  // block base mask
  r.poke16(0xB79D55, 0x00B7);  // stream bank
  r.poke16(0xB79D79, 15);      // sixteen bits a word
  r.poke16(0xB79D83, 2);       // offset of the 0-child word
  r.poke8(0xB79DB1, 0x10);     // counter limit
  r.poke8(0xB79DB5, 3);        // default count
  r.poke8(0xB79DB9, 2);        // the counted symbol: "b"
  r.poke16({
      {0xB79D2E, 2},  // the fixed block
      {0xB79DE6, 0},  // tree base of option 0
      {0xB79DEC, 0},  // stream base
      {0xB79DF2, 0},  // block base
      {0xB79DF5, 3},  // block 1: three symbols
      {0xB79DF7, 0xFE00},
      {0xB79DF9, 2},  // block 2: two symbols
      {0xB79DFB, 0xFE02},
      {0xB79EE5, 6},  // the root
  });
  r.poke8(0xB79EEC, 0);
  r.poke16(0xB79EED, 12);
  r.poke16(0xB79EEF, 18);
  r.poke8(0xB79EF2, 1);  // "a"
  r.poke16(0xB79EF3, 0);
  r.poke16(0xB79EF5, 0);
  r.poke8(0xB79EF8, 2);  // "b"
  r.poke16(0xB79EF9, 0);
  r.poke16(0xB79EFB, 0);
  r.poke16(0xB7FE00, 0xA000);  // 1 0 1 0 ...: a b a
  r.poke16(0xB7FE02, 0x0000);  // 0 0 ...: b b
}

TEST(SpriteSlots, TreeCodedBlockThenTheFixedBlockAfterIt) {
  bothPaths(treeImage, [](Rig& r) {
    r.setRam16(0x06D6, 0);  // option_setting
    r.setRam16(0x20, 0);
    r.setRam16(0x1E, 0);
    r.cpu->a = 1;
    ASSERT_TRUE(r.call(0xB79D35, true));
    EXPECT_EQ(r.ram16(0x20), 2);  // the last position written
    EXPECT_EQ(r.ram8(0xA9DE), 1);
    EXPECT_EQ(r.ram8(0xA9DF), 2);
    EXPECT_EQ(r.ram8(0xA9E0), 1);
    EXPECT_EQ(r.ram16(0x1E), 2);       // one entry closed, by the "b"
    EXPECT_EQ(r.ram16(0xA7BC), 2);     // the position after it
    EXPECT_EQ(r.cpu->db, 0xB7);        // restored
    ASSERT_TRUE(r.call(0xB79D2B, true));
    EXPECT_EQ(r.ram16(0x20), 4);
    EXPECT_EQ(r.ram8(0xA9E1), 2);
    EXPECT_EQ(r.ram8(0xA9E2), 2);
    EXPECT_EQ(r.ram16(0x1E), 4);       // the second "b" of the fixed block closes one more
    EXPECT_EQ(r.ram16(0xA7BE), 5);
    EXPECT_FALSE(r.cpu->mf);
  });
}

// ---- second-layer column writer ----

constexpr uint32_t MAP = 0x3000;
constexpr uint32_t BLOCKS = 0x4000;
constexpr uint16_t STAGE = 0x1B0D;

void layer2Image(Rig& r) {
  r.poke16({
      {0xB7B762, 0xFFF8},      // column mask
      {0xB7B76F, 0x0040},      // byte count
      {0xB7B781, 0x0008},
      {0xB7B785, 0x0000},      // map column mask: the strip starts at the map's first word
      {0xB7B78E, 0x0006},
      {0xB7B799, 0x0006},
      {0xB7B79C, 0x0006},
      {0xB7B7AA, STAGE},
      {0xB7B7D8, 8},
      {0xB7B7DC, STAGE + 32},  // four blocks
      {0xB7B7E2, 6},
  });
  const uint32_t eors[] = {0xB7B7FB, 0xB7B803, 0xB7B80B, 0xB7B813, 0xB7B828, 0xB7B830,
                           0xB7B838, 0xB7B840, 0xB7B850, 0xB7B858, 0xB7B860, 0xB7B868};
  uint16_t v = 0x0101;
  for (uint32_t a : eors) {
    r.poke16(a, v);
    v = static_cast<uint16_t>(v + 0x1111);
  }
}

TEST(SpriteSlots, SecondLayerColumnRunsItsFlipPathsInTheNextPageAndBack) {
  bothPaths(layer2Image, [](Rig& r) {
    r.setRam16(0x196D, 0x0000);  // camera_x
    r.setRam16(0x197D, 0x0100);  // bg_column_done: another column
    r.setRam16(0x1989, 0x0000);  // camera_dx
    r.setRam16(0x1560, 0x0010);  // vram_queue_bytes
    r.setRam16(0x8C, MAP);
    r.setRam8(0x8E, 0x7E);
    r.setRam8(0x8F, 0x7E);
    r.setRam16(0x1967, BLOCKS);
    const uint16_t words[] = {0x0001, 0x4002, 0x8803, 0xC004};  // plain, mirrored, flipped with bit 11, both
    for (int i = 0; i < 4; i++) r.setRam16(MAP + 2 * i, words[i]);
    for (uint32_t a = 0; a < 0x200; a += 2) r.setRam16(BLOCKS + a, static_cast<uint16_t>(0x5000 + a));
    r.cpu->db = 0x80;
    uint16_t sp = r.cpu->sp;
    ASSERT_TRUE(r.call(0xB7B75E, true));
    EXPECT_EQ(r.ram16(0x1560), 0x0050);  // reserved, no budget test
    EXPECT_EQ(r.ram16(0x197D), 0x0100);  // the mark is never written here
    // Block 1, plain, tile column address DP $1C = block base: words +0, +8, +$10, +$18.
    for (int k = 0; k < 4; k++) EXPECT_EQ(r.ram16(STAGE + 2 * k), 0x5000 + 0x20 + 8 * k) << "plain word " << k;
    // Block 4 with both bits: mirrored column (DP $1E = base + 2), rows from the bottom, each word EORed.
    const uint16_t both[] = {0x8989, 0x9A9A, 0xABAB, 0xBCBC};
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(r.ram16(STAGE + 24 + 2 * k), static_cast<uint16_t>((0x5000 + 0x80 + 2 + 0x18 - 8 * k) ^ both[k]))
          << "both-bit word " << k;
    // The copy: staging + 4 .. + 10 into the upper column buffer.
    for (int k = 0; k < 4; k++) EXPECT_EQ(r.ram16(0x1A4D + 2 * k), r.ram16(STAGE + 4 + 2 * k));
    EXPECT_EQ(r.cpu->x, 0xFFFE);
    EXPECT_EQ(r.cpu->db, 0x7E);
    EXPECT_EQ(r.cpu->sp, sp);
  });
}

TEST(SpriteSlots, SecondLayerColumnAlreadySentReturnsAtOnce) {
  bothPaths(layer2Image, [](Rig& r) {
    r.setRam16(0x196D, 0x0123);
    r.setRam16(0x197D, 0x0120);  // camera_x AND $FFF8
    r.setRam16(0x1560, 0x0010);
    ASSERT_TRUE(r.call(0xB7B75E, true));
    EXPECT_EQ(r.ram16(0x1560), 0x0010);
    EXPECT_TRUE(r.cpu->z);
    if (r.recompiled) {
      EXPECT_EQ(r.nativeInsns, 5u);  // five instructions, all native
    }
  });
}

// ---- sprite points ----

constexpr uint32_t PORT = 0x0300;  // where the WRAM port writes the point's slot

void pointsImage(Rig& r) {
  r.poke16(0xB7EDFA, 0x8000);  // the removal line
  r.poke8(0xB7EE17, 0x03);     // animation mask
  r.poke8(0xB7EE24, 0x20);     // attribute bits
  r.poke8(0xB7EE43, 0x80);     // empty group
  r.poke16(0xB7EE4B, 0x0200);
  r.poke16(0xB7EE5E, 0x9999);  // upper limit of the credit
}

struct PointCase {
  const char* name;
  uint16_t arrived;          // collect_count_arrived before
  uint16_t arrivedAfter;     // and after one removal (BCD, collect_increment 0: plus one)
};

TEST(SpriteSlots, PointsMoveDrawAndCreditARemovalInDecimal) {
  const PointCase cases[] = {{"a digit carry", 0x0009, 0x0010}, {"two digit carries", 0x0099, 0x0100}, {"a word of nines", 0x0999, 0x1000}};
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(pointsImage, [&](Rig& r) {
      r.setRam16({
          {0x9780, 2},       // two entries
          {0x9782, 0x2000},  // entry 0: X 32.0, step +1.0
          {0x97C2, 0x0100},
          {0x9802, 0x3000},  // Y 48.0, step +0.5: above the line, moving down: stays
          {0x9842, 0x0080},
          {0x9784, 0x1000},  // entry 1: Y at the line with a zero step: removed
          {0x97C4, 0x0000},
          {0x9804, 0x9000},
          {0x9844, 0x0000},
          {0x18EF, 0x0000},  // collect_increment
          {0x18CD, c.arrived},
          {0x18F7, 0x3440},  // tile $40, attributes $34
          {0x00, 0x0005},    // frame_tick
      });
      r.setRam8(0x20, 0x10);          // batch_high_index
      r.setRam8(0x32, 0x80);          // batch_high_bits: an empty group
      r.busWrite(0x002181, PORT & 0xFF);
      r.busWrite(0x002182, PORT >> 8);
      r.busWrite(0x002183, 0x00);
      r.cpu->db = 0x80;
      ASSERT_TRUE(r.call(0xB7EDDA, false));
      EXPECT_EQ(r.ram16(0x9780), 0);             // one entry left
      EXPECT_EQ(r.ram16(0x18CD), c.arrivedAfter);
      EXPECT_FALSE(r.cpu->d);
      EXPECT_EQ(r.ram16(0x9782), 0x2100);
      EXPECT_EQ(r.ram16(0x9802), 0x3080);
      EXPECT_EQ(r.ram8(PORT + 0), 0x21);          // X
      EXPECT_EQ(r.ram8(PORT + 1), 0x30);          // Y
      EXPECT_EQ(r.ram8(PORT + 2), 0x41);          // tile: $40 + (5 AND 3)
      EXPECT_EQ(r.ram8(PORT + 3), 0x34 | 0x20);   // attributes
      EXPECT_EQ(r.ram8(0x32), 0xA0);              // size bit set, X bit 8 clear, marker moved down
      EXPECT_EQ(r.cpu->db, 0x80);
      EXPECT_FALSE(r.cpu->mf);
      EXPECT_FALSE(r.cpu->xf);
    });
  }
}

}  // namespace
}  // namespace slots
