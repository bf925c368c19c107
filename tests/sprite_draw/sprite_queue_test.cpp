// The VRAM transfer queue entries of the sprite service table: the charge
// with the caller's carry, the budget test on a 16-bit sum, the record and its
// terminator, and the queue-full pin. Each case runs in the interpreter and
// through the page functions; both must end in the same state.

#include <gtest/gtest.h>

#include "cpu.h"
#include "sprite_rig.h"

namespace sprite {
namespace {

constexpr uint16_t TAIL = 0x155E, BYTES = 0x1560, REC = 0x1562, BUDGET = 0x80;
constexpr uint16_t OVERHEAD = 0x0010, STRIDE = 8, CAPACITY = 0x0078;

void queueImage(Rig& r) {
  r.imm16(0xB78057, OVERHEAD);
  r.imm16(0xB7806B, 0x00FF);  // bank mask
  r.imm16(0xB7806E, 0x8000);  // valid bit
  r.imm16(0xB78076, STRIDE);
  r.imm16(0xB78080, CAPACITY);
  r.imm16(0xB7804E, 0xFF04);  // count mask of the tiles variant
}

struct QueueCase {
  const char* name;
  bool tiles;        // slot $B7:8009 instead of $B7:8012
  bool carryIn;
  uint16_t tail, bytes, budget;
  uint16_t vram, src, word1c, count;  // A, DP $1A, DP $1C, DP $1D
  bool queued;
  uint16_t bytesAfter;
};

const QueueCase kQueue[] = {
    {"carry clear", false, false, 0, 0x0000, 0x1000, 0x6000, 0x8000, 0x007E, 0x0100, true, 0x0110},
    {"carry set: one byte more", false, true, 0, 0x0000, 0x1000, 0x6000, 0x8000, 0x007E, 0x0100, true, 0x0111},
    {"over budget", false, false, 0x0010, 0x0F00, 0x1000, 0x6000, 0x8000, 0x007E, 0x0100, false, 0x0F00},
    {"sum wraps past $FFFF and fits", false, false, 0, 0xFFF0, 0x1000, 0x6000, 0x8000, 0x007E, 0x0008, true, 0x0008},
    {"the append that fills the queue", false, false, CAPACITY - STRIDE, 0x0000, 0x1000, 0x6000, 0x8000, 0x007E, 0x0020,
     true, 0x1000},
    {"tiles variant: the bit shifted out is charged", true, false, 0, 0x0000, 0x1000, 0x0600, 0x8000, 0x1204, 0x0000,
     true, 0x0240 + OVERHEAD + 1},
};

TEST(SpriteQueue, ChargesBudgetAndTerminator) {
  bothPaths(queueImage, [](Rig& r) {
    for (const QueueCase& c : kQueue) {
      SCOPED_TRACE(c.name);
      for (uint16_t a = TAIL; a < 0x15E2; a++) r.setRam8(a, 0);
      r.cpu->db = 0x80;
      r.setRam16(TAIL, c.tail);
      r.setRam16(BYTES, c.bytes);
      r.setRam16(BUDGET, c.budget);
      r.setRam16(0x1A, c.src);
      r.setRam16(0x1C, c.word1c);
      if (!c.tiles) r.setRam16(0x1D, c.count);
      r.cpu->a = c.vram;
      r.cpu->x = 0x4321;
      r.cpu->c = c.carryIn;
      ASSERT_TRUE(r.call(c.tiles ? 0xB78009 : 0xB78012, true));
      EXPECT_EQ(r.cpu->x, 0x4321) << "X is preserved";
      EXPECT_EQ(r.cpu->c, !c.queued);
      EXPECT_EQ(r.ram16(BYTES), c.bytesAfter);
      uint16_t rec = REC + c.tail;
      uint16_t count = c.tiles ? uint16_t((c.word1c & 0xFF04) >> 3) : c.count;
      EXPECT_EQ(r.ram16(rec), count) << "the byte count is stored also when the append fails";
      EXPECT_EQ(r.ram16(rec + 2), c.tiles ? uint16_t(c.vram << 4) : c.vram);
      if (c.queued) {
        EXPECT_EQ(r.ram16(TAIL), c.tail + STRIDE);
        EXPECT_EQ(r.ram16(rec + 4), c.src);
        EXPECT_EQ(r.ram16(rec + 6), 0x8000 | (c.word1c & 0xFF));
        EXPECT_EQ(r.ram16(rec + STRIDE + 6), 0) << "terminator";
      } else {
        EXPECT_EQ(r.ram16(TAIL), c.tail);
        EXPECT_EQ(r.ram16(rec + 6), 0) << "the record stays invalid";
      }
    }
  });
}

}  // namespace
}  // namespace sprite
