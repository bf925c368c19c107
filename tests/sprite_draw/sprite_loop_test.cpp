// The object draw loop on a synthetic image with a few frames: a static frame
// with large and small parts, X bit 8 and the size bits, the same frame
// through both mirrored writer families, a dynamic frame whose tiles are
// queued, a skipped and an off-screen record; and the bit-piece command whose
// loop crosses a page boundary on every pass. Each case runs in the
// interpreter and through the page functions; both must end in the same
// state.

#include <gtest/gtest.h>

#include <vector>

#include "cpu.h"
#include "sprite_rig.h"

namespace sprite {
namespace {

constexpr uint16_t LIST = 0x1524, OAM = 0x0200, HIGH = 0x0400;
constexpr uint16_t STATIC_FRAME = 0x0004, DYNAMIC_FRAME = 0x4008, THRESHOLD = 0x4000;

// Addresses of the unmirrored writer family, moved to the copy of a mirrored
// family (its base and the steps it inserts).
uint32_t mirrored(uint32_t a, int family) {
  uint32_t off = a & 0xFFFF;
  if (family == 1) {
    off += 0x1DA;
    if ((a & 0xFFFF) > 0x931C) off += 3;
    if ((a & 0xFFFF) >= 0x936F) off += 8;
    if ((a & 0xFFFF) > 0x9389) off += 3;
    if ((a & 0xFFFF) > 0x93EC) off += 3;
  } else if (family == 2) {
    off += 0x3C5;
    if ((a & 0xFFFF) > 0x9309) off += 2;
    if ((a & 0xFFFF) >= 0x936F) off += 8;
    if ((a & 0xFFFF) > 0x9375) off += 2;
    if ((a & 0xFFFF) > 0x93D8) off += 2;
  }
  return 0xB70000 | off;
}

struct Imm {
  uint32_t insn;
  uint16_t value;
  bool wide;
};

// The writer family's immediates: header offsets 0/2/4(/6), parts from 6 (8
// for the body), Y window 0..$DF, X bit 8 at 256, tile rows of 16.
const Imm kWriter[] = {
    {0xB79254, 0, true},      {0xB7925B, 2, true},      {0xB79262, 4, true},      {0xB79269, 6, true},
    {0xB792BC, 0, true},      {0xB792C3, 2, true},      {0xB792CA, 4, true},      {0xB792D1, 6, true},
    {0xB792D8, 8, true},      {0xB792F5, 0x1F, false},  {0xB792FA, 0x7F, false},  {0xB7930D, 0x00FF, true},
    {0xB79312, 0x00E0, true}, {0xB79317, 0x0000, true}, {0xB7931E, 0x00FF, true}, {0xB79324, 0x0100, true},
    {0xB7932F, 0xAA, false},  {0xB7933B, 0x03, false},  {0xB79358, 0x0010, true}, {0xB79367, 0x00FF, true},
    {0xB79379, 0x00FF, true}, {0xB7937F, 0x00E0, true}, {0xB79384, 0x0000, true}, {0xB7938B, 0x00FF, true},
    {0xB7939F, 0x01FC, true}, {0xB793CA, 0x00FF, true}, {0xB793DC, 0x00FF, true}, {0xB793E2, 0x00E0, true},
    {0xB793E7, 0x0000, true}, {0xB793EE, 0x00FF, true}, {0xB79402, 0x01FC, true},
};

void put(Rig& r, const Imm& i, uint32_t at) {
  if (i.wide)
    r.imm16(at, i.value);
  else
    r.imm8(at, uint8_t(i.value));
}

void loopImage(Rig& r) {
  for (const Imm& i : kWriter) {
    put(r, i, i.insn);
    // The tail of group 3 in the next page belongs to the unmirrored family only.
    if (i.insn != 0xB79402) {
      put(r, i, mirrored(i.insn, 1));
      put(r, i, mirrored(i.insn, 2));
    }
  }
  r.imm16(0xB795ED, 0x01FC);  // the mirrored families' group-3 slot masks
  r.imm16(0xB797D5, 0x01FC);
  r.imm16(0xB794F8, 0x00FF);  // mirror values and the origin moves after group 1
  r.imm16(0xB79570, 0x00FF);
  r.imm16(0xB795D6, 0x00FF);
  r.imm16(0xB7954F, 0x0008);
  r.imm8(0xB796D0, 0x0F);
  r.imm8(0xB79746, 0x0F);
  r.imm8(0xB797AB, 0x0F);
  r.imm16(0xB79739, 0x0008);
  r.poke8(0xB79800, 0x60);  // the RTS of the top-to-bottom writer, in the next page
  for (int i = 0; i < 128; i++) {
    r.poke8(0xB79154 + i, uint8_t(3 << (2 * (i & 3))));  // size and X bit 8 of the slot
    r.poke8(0xB791D4 + i, uint8_t(1 << (2 * (i & 3))));  // X bit 8 of the slot
  }
  // The loop.
  r.imm16({
      {0xB7885D, 0x001F},
      {0xB78861, HIGH},
      {0xB7886A, 0x0400},  // end of oam_shadow
      {0xB7888D, THRESHOLD},
      {0xB788B6, 4},       // header words summed for the upload size
      {0xB788BC, 6},
      {0xB788C2, 0xFF00},
      {0xB788C9, 0x0010},
      {0xB78914, 0x0000},
      {0xB7891D, 0x0020},
      {0xB78920, 0x0120},
      {0xB7892E, 0x0040},
      {0xB78931, 0x0180},
      {0xB7894A, 0x0000},
      {0xB78952, 0x0000},
      {0xB78957, THRESHOLD},
      {0xB7896B, 0x0008},
      {0xB78973, 0x0000},
      {0xB78978, THRESHOLD},
      {0xB78991, 0x0000},
      {0xB78998, THRESHOLD},
      {0xB79146, 6 * 2},   // list end: six entries
  });
  // The upload step.
  r.imm16(0xB790C8, 0x00FF);
  r.imm16(0xB790DB, 0x03FF);
  r.imm16(0xB790E7, 0x8000);
  r.imm16(0xB790EF, 8);
  r.imm16(0xB790F8, 0x00FF);
  r.imm16(0xB79136, 0x0078);
  // Frame table entries and definitions in bank $BC.
  r.poke16(0xBC8000 + STATIC_FRAME, 0x9000);
  r.poke16(0xBC8002 + STATIC_FRAME, 0x00BC);
  r.poke16(0xBC8000 + DYNAMIC_FRAME, 0x9100);
  r.poke16(0xBC8002 + DYNAMIC_FRAME, 0x00BC);
  // Static: two large parts, one small part in group 2 and one in group 3.
  r.pokeBytes(0xBC9000, {0x02, 0x01, 0x40, 0x01, 0x50, 0x00, 0x00, 0x00, 0x10, 0x00, 0xA0, 0x08, 0x00, 0x20});
  // Dynamic: one large part, a first tile block of 2 units, no second block.
  r.pokeBytes(0xBC9100, {0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x04, 0x04});
}

struct Record {
  uint16_t adr, behaviour, x, y, attr, frame;
};

const Record kRecords[] = {
    {0x1000, 1, 100, 50, 0x3000, STATIC_FRAME},    // plain
    {0x1080, 0, 10, 10, 0x3000, STATIC_FRAME},     // skipped: behaviour 0
    {0x1100, 1, 200, 80, 0x7000, STATIC_FRAME},    // mirrored left to right
    {0x1180, 1, 60, 120, 0xB000, STATIC_FRAME},    // mirrored top to bottom
    {0x1200, 1, 30, 20, 0x3200, DYNAMIC_FRAME},    // dynamic: budget, draw, upload
    {0x1280, 1, 40, 0x0300, 0x3000, STATIC_FRAME},  // off screen
};

void setUpLoop(Rig& r) {
  r.cpu->db = 0x80;
  for (uint32_t a = 0x0200; a < 0x0420; a++) r.setRam8(a, 0);
  for (uint32_t a = 0x155E; a < 0x15E2; a++) r.setRam8(a, 0);
  r.setRam16(0x82, OAM);
  r.setRam16(0x80, 0x1000);  // budget
  r.setRam16(0x196D, 0);
  r.setRam16(0x1973, 0);
  for (unsigned i = 0; i < sizeof kRecords / sizeof kRecords[0]; i++) {
    const Record& c = kRecords[i];
    for (uint16_t a = c.adr; a < c.adr + 0x80; a++) r.setRam8(a, 0);
    r.setRam16(LIST + 2 * i, c.adr);
    r.setRam16(c.adr + 0x00, c.behaviour);
    r.setRam16(c.adr + 0x12, c.x);
    r.setRam16(c.adr + 0x16, c.y);
    r.setRam16(c.adr + 0x1E, c.attr);
    r.setRam16(c.adr + 0x24, c.frame);
  }
}

TEST(SpriteLoop, DrawsEveryFamilyAndQueuesTheDynamicFrame) {
  bothPaths(loopImage, [](Rig& r) {
    setUpLoop(r);
    ASSERT_TRUE(r.call(0xB78857, true));
    EXPECT_EQ(r.cpu->db, 0x80) << "the loop returns with the data bank at $80";
    // The plain record: X one less than pos_x - camera_x, Y one less than the
    // sum, the attribute word as the tile word, tiles stepping by 2.
    EXPECT_EQ(r.ram8(OAM + 0), 99);
    EXPECT_EQ(r.ram8(OAM + 1), 49);
    EXPECT_EQ(r.ram16(OAM + 2), 0x3000);
    EXPECT_EQ(r.ram8(OAM + 4), 99 + 16);
    EXPECT_EQ(r.ram16(OAM + 6), 0x3002);
    // Group 2: X offset $A0 puts the sprite at 99 + 160 = 259: X bit 8 from
    // bit 8 of the sum; its tile byte $40 plus the attribute word.
    EXPECT_EQ(r.ram8(OAM + 8), uint8_t(99 + 0xA0));
    EXPECT_EQ(r.ram8(OAM + 9), 49 + 8);
    EXPECT_EQ(r.ram16(OAM + 10), 0x3040);
    // Group 3: tile byte $50, no X bit 8.
    EXPECT_EQ(r.ram16(OAM + 14), 0x3050);
    // High bits of slots 0-3: size of the two large slots, X bit 8 of slot 2.
    EXPECT_EQ(r.ram8(HIGH + 0), 0x02 | 0x08 | 0x10);
    // Left to right: X offsets pass through the exclusive-or ($FF - offset),
    // the X origin is 8 less for the family and 8 more after group 1; every
    // slot of this record has X bit 8.
    EXPECT_EQ(r.ram8(OAM + 16), uint8_t(191 + 255));
    EXPECT_EQ(r.ram8(OAM + 17), 79);
    EXPECT_EQ(r.ram8(OAM + 24), uint8_t(199 + (0xA0 ^ 0xFF)));
    EXPECT_EQ(r.ram8(HIGH + 1), 0x03 | 0x0C | 0x10 | 0x40);
    // Top to bottom: Y offsets pass through the exclusive-or, the Y origin is
    // one lower for the family.
    EXPECT_EQ(r.ram8(OAM + 32), 59);
    EXPECT_EQ(r.ram8(OAM + 33), 121 + 0x0F - 1);
    EXPECT_EQ(r.ram8(OAM + 41), 121 + 8 + (0x08 ^ 0x0F) - 1);
    // The skipped record is untouched.
    EXPECT_EQ(r.ram16(0x1080 + 0x22), 0);
    // The off-screen record has its frame chosen but no slots.
    EXPECT_EQ(r.ram16(0x1280 + 0x22), STATIC_FRAME);
    // The dynamic frame: bytes reserved, one record queued and terminated.
    EXPECT_EQ(r.ram16(0x1200 + 0x22), DYNAMIC_FRAME);
    EXPECT_EQ(r.ram16(0x1200 + 0x20), DYNAMIC_FRAME);
    EXPECT_EQ(r.ram16(0x155E), 8);
    EXPECT_EQ(r.ram16(0x1568), 0x80BC);
    EXPECT_EQ(r.ram16(0x1566), 0x9100 + 10) << "the tiles follow the part records";
    EXPECT_EQ(r.ram16(0x1570), 0);
    EXPECT_NE(r.ram16(0x1560), 0);
    // Four records drew four slots each, the dynamic one one slot.
    EXPECT_EQ(r.ram16(0x82), OAM + 4 * 13);
  });
}

TEST(SpriteLoop, FullSpriteListReadsNoRecord) {
  bothPaths(loopImage, [](Rig& r) {
    setUpLoop(r);
    r.setRam16(0x82, 0x0400);
    ASSERT_TRUE(r.call(0xB78857, true));
    EXPECT_EQ(r.cpu->db, 0x80);
    EXPECT_EQ(r.ram16(0x86), HIGH + ((0x0400 >> 4) & 0x1F));
    EXPECT_EQ(r.ram16(0x6E), 0);
    EXPECT_EQ(r.ram16(0x1000 + 0x22), 0) << "no record was read";
  });
}

TEST(SpriteLoop, BitPiecesCrossThePageOnEveryPass) {
  const uint16_t rec = 0x1000, attr = 0x2100, fill = 0x0240;
  bothPaths(
      [](Rig& r) {
        r.imm16(0xB78FD5, 0x000E);  // first piece index: eight passes
        r.imm16(0xB78FE7, 0x0008);  // tile threshold
        r.imm16(0xB78FED, 0x0020);  // addend above it
        for (int i = 0; i < 16; i++) r.poke16(0xB79006 + 2 * i, uint16_t(0x0101 * i + 0x00F8));
        r.imm16(0xB787E6, 0x000C);  // spr_set_slot_high_bits masks and table
        r.imm16(0xB787EF, 0x001F);
        for (int i = 0; i < 8; i++) r.poke16(0xB787FF + 2 * i, uint16_t(0x0101 << (i & 7)));
        r.imm16(0xB79146, 2);  // the list end right after this record
      },
      [](Rig& r) {
        r.cpu->db = 0xB7;
        for (uint32_t a = 0x0200; a < 0x0420; a++) r.setRam8(a, 0);
        r.setRam16({
            {LIST, rec},
            {0x6E, 0},
            {0x82, fill},
            {rec + 0x12, 0x01F0},  // low bytes only: X $F0, Y $30
            {rec + 0x16, 0x0030},
            {rec + 0x1E, attr},
            {rec + 0x5C, 0x00A5},  // pieces 0, 2, 5 and 7
            {rec + 0x20, 0x0004},
            {rec + 0x22, 0x0004},  // no upload
        });
        r.cpu->y = rec;
        ASSERT_TRUE(r.call(0xB78FBE, true, {0x1234}));
        const int bits[] = {0, 2, 5, 7};
        for (int n = 0; n < 4; n++) {
          SCOPED_TRACE(n);
          int idx = 14 - 2 * bits[n];
          uint16_t off = uint16_t(0x0101 * (idx / 2) + 0x00F8);
          EXPECT_EQ(r.ram16(fill + 4 * n), uint16_t(0x30F0 + off)) << "a carry out of the X byte reaches Y";
          EXPECT_EQ(r.ram16(fill + 4 * n + 2), uint16_t(attr + idx + (idx >= 8 ? 0x20 : 0)));
        }
        EXPECT_EQ(r.ram16(0x82), fill + 16);
        EXPECT_EQ(r.ram16(0x6E), 2);
        EXPECT_EQ(r.cpu->db, 0x80) << "left through the loop exit";
      });
}

}  // namespace
}  // namespace sprite
