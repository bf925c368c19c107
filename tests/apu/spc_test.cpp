// SPC700 behaviour the single-step vectors do not reach: DIV over every
// input, the decimal adjusts, the reset sequence and the halted CPU.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "spc.h"

namespace {

struct Bus {
  uint8_t mem[0x10000];
  std::string trace;  // r, w or i per cycle
  // Counts only the idles flagged as waiting, and unlike the trace it is not cleared by run().
  int waiting = 0;
};
uint8_t busRead(void* m, uint16_t adr) {
  Bus* b = static_cast<Bus*>(m);
  b->trace += 'r';
  return b->mem[adr];
}
void busWrite(void* m, uint16_t adr, uint8_t val) {
  Bus* b = static_cast<Bus*>(m);
  b->trace += 'w';
  b->mem[adr] = val;
}
void busIdle(void* m, bool waiting) {
  Bus* b = static_cast<Bus*>(m);
  b->trace += 'i';
  b->waiting += waiting;
}

struct Fixture {
  Bus bus{};
  Spc* spc;
  Fixture() {
    spc = spc_init(&bus, busRead, busWrite, busIdle);
    spc_reset(spc, true);
    // With the request still pending, the first step would run the reset sequence instead of the
    // code under test.
    spc->resetWanted = false;
  }
  ~Fixture() { spc_free(spc); }
  // Executes a single instruction; registers and flags set beforehand stay as they are, and the
  // trace then holds that instruction's cycles alone.
  void run(uint16_t pc, std::initializer_list<uint8_t> code) {
    int i = 0;
    for (uint8_t b : code) bus.mem[pc + i++] = b;
    spc->pc = pc;
    bus.trace.clear();
    spc_runOpcode(spc);
  }
};

TEST(SpcDiv, MatchesTheClosedFormForEveryInput) {
  Fixture f;
  f.bus.mem[0x1000] = 0x9E;
  long mismatches = 0;
  for (int x = 0; x < 256; x++) {
    for (int ya = 0; ya < 0x10000; ya++) {
      f.spc->pc = 0x1000;
      f.spc->a = ya & 0xFF;
      f.spc->y = ya >> 8;
      f.spc->x = static_cast<uint8_t>(x);
      f.spc->pc = 0x1000;
      spc_runOpcode(f.spc);
      // The published closed form of the hardware divider: an ordinary
      // quotient and remainder while it fits in 9 bits, else the values the
      // shift-subtract circuit leaves behind.
      int y = ya >> 8, q, r;
      // Y < 2X means YA < 512X, so the quotient fits in 9 bits. X = 0 can never pass this test,
      // which keeps the division below from dividing by zero.
      if (y < (x << 1)) {
        q = ya / x;
        r = ya % x;
      } else {
        // For YA=0xFFFF, X=1: 65535 - 512 = 65023, which is 254 * 255 + 253, so q = 255 - 254 = 1
        // and r = 1 + 253 = 0xFE. The divisor is at least 1 because X is at most 255.
        q = 255 - (ya - (x << 9)) / (256 - x);
        r = x + (ya - (x << 9)) % (256 - x);
      }
      // Y >= X is the same as a true quotient of 256 or more, so V stands for the bit that A
      // cannot hold. H compares only the low digits of the operands.
      bool v = y >= x, h = (y & 15) >= (x & 15);
      // Z and N follow the low 8 bits: YA=0x0100 with X=1 gives quotient 256, so A is 0 with both
      // Z and V set.
      if (f.spc->a != (q & 0xFF) || f.spc->y != (r & 0xFF) || f.spc->v != v || f.spc->h != h ||
          f.spc->z != ((q & 0xFF) == 0) || f.spc->n != ((q & 0x80) != 0)) {
        if (mismatches++ < 5) ADD_FAILURE() << "YA=" << ya << " X=" << x;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(SpcDiv, NamedCases) {
  Fixture f;
  struct Case {
    uint16_t ya;
    uint8_t x, a, y;
    bool v;
  } cases[] = {
      {0x1234, 0, 0xED, 0x34, true},  // division by zero
      {100, 7, 14, 2, false},
      {0xFFFF, 1, 0x01, 0xFE, true},  // overflow: what the divider leaves
      {0x01FF, 2, 0xFF, 0x01, false},
  };
  for (const Case& c : cases) {
    f.spc->a = c.ya & 0xFF;
    f.spc->y = c.ya >> 8;
    f.spc->x = c.x;
    f.run(0x200, {0x9E});
    EXPECT_EQ(f.spc->a, c.a) << c.ya << "/" << int(c.x);
    EXPECT_EQ(f.spc->y, c.y) << c.ya << "/" << int(c.x);
    EXPECT_EQ(f.spc->v, c.v) << c.ya << "/" << int(c.x);
    EXPECT_EQ(f.bus.trace, "rriiiiiiiiii");  // 12 cycles
  }
}

TEST(SpcDecimal, DaaAndDasTables) {
  // The c and h fields are the flags going in. For 0xBE a clear flag means a borrow: A=0x00 with
  // both clear loses 0x60 and then 6, giving 0x9A, and carry stays clear.
  struct Case {
    uint8_t op, a;
    bool c, h;
    uint8_t result;
    bool cOut;
  } cases[] = {
      {0xDF, 0x9A, false, false, 0x00, true},  // > $99: +$60, then low digit: +6
      {0xDF, 0x09, false, false, 0x09, false},
      {0xDF, 0x0A, false, false, 0x10, false},
      {0xDF, 0x15, false, true, 0x1B, false},  // half carry alone adds 6
      {0xDF, 0x99, false, false, 0x99, false},
      {0xDF, 0xA0, false, false, 0x00, true},
      {0xDF, 0x00, true, false, 0x60, true},
      {0xDF, 0xFF, false, false, 0x65, true},  // second test sees the changed A
      {0xBE, 0x00, true, true, 0x00, true},
      {0xBE, 0x0F, true, true, 0x09, true},
      {0xBE, 0x10, true, false, 0x0A, true},
      {0xBE, 0x00, false, true, 0xA0, false},
      {0xBE, 0x9A, true, true, 0x34, false},
      {0xBE, 0x00, false, false, 0x9A, false},
  };
  Fixture f;
  for (const Case& c : cases) {
    f.spc->a = c.a;
    f.spc->c = c.c;
    f.spc->h = c.h;
    f.run(0x300, {c.op});
    EXPECT_EQ(f.spc->a, c.result) << std::hex << int(c.op) << " " << int(c.a);
    EXPECT_EQ(f.spc->c, c.cOut) << std::hex << int(c.op) << " " << int(c.a);
    EXPECT_EQ(f.spc->z, c.result == 0);
    EXPECT_EQ(f.spc->n, (c.result & 0x80) != 0);
    EXPECT_EQ(f.bus.trace, "rri");
  }
}

TEST(SpcRun, ResetSequenceThenSleepHaltsForGood) {
  Fixture f;
  // The reset vector is stored low byte first, giving 0x0800.
  f.bus.mem[0xFFFE] = 0x00;
  f.bus.mem[0xFFFF] = 0x08;
  f.bus.mem[0x0800] = 0xEF;  // SLEEP
  f.spc->sp = 0x10;
  f.spc->i = true;
  spc_reset(f.spc, false);  // soft: registers kept
  EXPECT_EQ(f.spc->sp, 0x10);
  f.bus.trace.clear();
  spc_runOpcode(f.spc);
  // SP drops by three below, yet the trace shows no write: the stack cycles of a reset are reads.
  EXPECT_EQ(f.bus.trace, "rrrrrirr");
  EXPECT_EQ(f.spc->pc, 0x0800);
  EXPECT_EQ(f.spc->sp, 0x0D);
  EXPECT_FALSE(f.spc->i);
  f.bus.trace.clear();
  spc_runOpcode(f.spc);
  EXPECT_EQ(f.bus.trace, "rri");
  EXPECT_TRUE(f.spc->stopped);
  f.bus.trace.clear();
  for (int i = 0; i < 10; i++) spc_runOpcode(f.spc);
  EXPECT_EQ(f.bus.trace, "iiiiiiiiii");
  // The count covers the whole test, so exactly 10 also shows that the idles of the reset and of
  // SLEEP itself were not flagged as waiting.
  EXPECT_EQ(f.bus.waiting, 10);
  EXPECT_EQ(f.spc->pc, 0x0801);
  spc_reset(f.spc, true);
  EXPECT_FALSE(f.spc->stopped);
  // PC is 0 and not 0x0800, since the vector is fetched only when the next step runs the reset
  // sequence.
  EXPECT_EQ(f.spc->pc, 0);
}

TEST(SpcRun, StatusByteRoundTrips) {
  Fixture f;
  for (int v = 0; v < 256; v++) {
    spc_setFlags(f.spc, static_cast<uint8_t>(v));
    ASSERT_EQ(spc_getFlags(f.spc), v);
  }
  spc_setFlags(f.spc, 0x20);
  EXPECT_TRUE(f.spc->p);
  // Address 0x0034 still holds 0, so a read from page 0 would fail the check.
  f.bus.mem[0x0134] = 0x77;
  f.run(0x400, {0xE4, 0x34});  // MOV A,$34 reads page 1 with P set
  EXPECT_EQ(f.spc->a, 0x77);
}

}  // namespace
