// The helper family on its own, against fixed figures rather than the
// interpreter: the equivalence runs prove the pages equal the CPU core, but a
// fault shared by both (the primitives are common code) would pass them. Each
// case gives the bus sequence and the results the 65816 must produce.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "rc_helpers.h"

namespace {

// Flat memory for the whole 24-bit space and a text log that a case compares as one string.
struct Bus {
  uint8_t mem[1 << 24];
  std::string log;
};

uint8_t busRead(void* m, uint32_t adr) {
  Bus* b = static_cast<Bus*>(m);
  char t[16];
  // The address is logged before it is masked, so a helper that fails to wrap at 24 bits shows up
  // in the log.
  snprintf(t, sizeof t, "R%06x ", adr);
  b->log += t;
  return b->mem[adr & 0xFFFFFF];
}
void busWrite(void* m, uint32_t adr, uint8_t val) {
  Bus* b = static_cast<Bus*>(m);
  char t[24];
  snprintf(t, sizeof t, "W%06x=%02x ", adr, val);
  b->log += t;
  b->mem[adr & 0xFFFFFF] = val;
}
void busIdle(void* m, bool) { static_cast<Bus*>(m)->log += "I "; }

// Loaded into the CPU as it stands, with nothing adjusted: a case with e set must also set xf and
// mf, and one with xf set must keep x and y below $100.
struct Start {
  uint16_t a = 0, x = 0, y = 0, dp = 0, sp = 0x1FF0;
  bool e = false, xf = false, mf = false, c = false, d = false;
};

// For each case poke prepares memory, run calls the helper, and then the log, the addresses and
// the state are checked in that order.
struct HelperCase {
  const char* what;
  Start s;
  std::function<void(Bus&)> poke;          // memory before the call
  std::function<void(Cpu*, uint32_t*)> run;  // the helper; may store an address
  const char* bus;                         // expected log
  std::function<void(const Cpu*, const Bus&, uint32_t)> check;
  // Wider than an address, so -1 can mean that the case yields none.
  int64_t low = -1, high = -1;  // what an addressing case yields (r[0], r[1])
};

}  // namespace

TEST(Helpers, FiguresOfTheAddressingFlagAndMemoryHelpers) {
  static Bus bus;  // 16 MiB: keep it off the stack
  // Address of the first operand byte, just after an opcode at $C08000; this is why the expected
  // logs begin with a read of c08001.
  const uint32_t FA = 0xC08001;
  auto none = [](Bus&) {};
  const HelperCase cases[] = {
      {"dp $ff with D=$0001 wraps past the page of 256: one D-cycle", {.dp = 0x0001}, none,
       [&](Cpu* c, uint32_t* r) {
         uint32_t lo;
         // The helper stores the address of the low byte and returns that of the high byte. $0001
         // + $FF is $0100, and the idle cycle is there because the low byte of D is not zero.
         r[1] = rc_adrDp(c, FA, 0xFF, &lo);
         r[0] = lo;
       },
       "Rc08001 I ",
       [](const Cpu*, const Bus&, uint32_t) {}, 0x000100, 0x000101},
      {"dp,X with D=$ff00, $f0, X=$0020 wraps in bank 0", {.x = 0x0020, .dp = 0xFF00}, none,
       [&](Cpu* c, uint32_t* r) {
         uint32_t lo;
         // $FF00 + $F0 + $20 is $10010, cut to $0010. The low byte of D is zero, so the one idle
         // cycle belongs to the indexing.
         r[1] = rc_adrDpx(c, FA, 0xF0, &lo);
         r[0] = lo;
       },
       "Rc08001 I ", [](const Cpu*, const Bus&, uint32_t) {}, 0x000010, 0x000011},
      {"abs,X 8-bit index, $12f0 + $0f read: no extra cycle", {.x = 0x0F, .xf = true}, none,
       [&](Cpu* c, uint32_t* r) {
         // Set inside the call because the loop clears db just before it.
         c->db = 0x7E;
         uint32_t lo;
         // $12F0 + $0F is $12FF, still in page $12. That the high byte then lies at $1300 costs
         // nothing.
         r[1] = rc_adrAbx(c, FA, 0x12F0, &lo, false);
         r[0] = lo;
       },
       "Rc08001 Rc08002 ", [](const Cpu*, const Bus&, uint32_t) {}, 0x7e12ff, 0x7e1300},
      {"abs,X 8-bit index, $12f0 + $10 read: page crossed", {.x = 0x10, .xf = true}, none,
       [&](Cpu* c, uint32_t* r) {
         c->db = 0x7E;
         uint32_t lo;
         // $12F0 + $10 is $1300, so the page changes and the idle cycle appears.
         r[1] = rc_adrAbx(c, FA, 0x12F0, &lo, false);
         r[0] = lo;
       },
       "Rc08001 Rc08002 I ", [](const Cpu*, const Bus&, uint32_t) {}, 0x7e1300, 0x7e1301},
      {"abs,X 8-bit index, write: always the extra cycle", {.x = 0x0F, .xf = true}, none,
       [&](Cpu* c, uint32_t* r) {
         c->db = 0x7E;
         uint32_t lo;
         r[1] = rc_adrAbx(c, FA, 0x12F0, &lo, true);
         r[0] = lo;
       },
       "Rc08001 Rc08002 I ", [](const Cpu*, const Bus&, uint32_t) {}, 0x7e12ff, 0x7e1300},
      {"long $ffffff: the high byte wraps to $000000", {}, none,
       [&](Cpu* c, uint32_t* r) {
         uint32_t lo;
         // A long data address carries through all 24 bits, so the byte after $FFFFFF is in bank
         // 0.
         r[1] = rc_adrAbl(c, FA, 0xFFFFFF, &lo);
         r[0] = lo;
       },
       "Rc08001 Rc08002 Rc08003 ", [](const Cpu*, const Bus&, uint32_t) {}, 0xffffff, 0x000000},
      {"an operand at $xx:ffff has its next byte at $xx:0000", {}, none,
       [&](Cpu* c, uint32_t* r) {
         // Memory is zero here, so the result $1234 can only come from the argument; the two reads
         // are made for their place in the bus sequence.
         r[0] = rc_f16(c, 0xC0FFFF, 0x1234, false);
         // Operand bytes wrap within their bank, unlike the long data address in the case above.
         r[1] = rc_fa(0xC0FFFF, 1);
       },
       "Rc0ffff Rc00000 ", [](const Cpu*, const Bus&, uint32_t) {}, 0x001234, 0xc00000},
      {"push in emulation mode at $0100 wraps to $01ff", {.sp = 0x0100, .e = true, .xf = true, .mf = true}, none,
       [&](Cpu* c, uint32_t*) { cpu_pushByte(c, 0x5A); }, "W000100=5a ",
       [](const Cpu* c, const Bus&, uint32_t) { EXPECT_EQ(c->sp, 0x01FF); }},
      {"flags with bit 4 set in native mode clear the index high bytes", {.x = 0x1234, .y = 0xABCD}, none,
       [&](Cpu* c, uint32_t*) { cpu_setFlags(c, 0x10); }, "",
       [](const Cpu* c, const Bus&, uint32_t) {
         // In $10 bit 4 is the index width, and bit 5, the accumulator width, is clear: x drops
         // from $1234 to $34 while mf stays false.
         EXPECT_EQ(c->x, 0x34);
         EXPECT_EQ(c->y, 0xCD);
         EXPECT_TRUE(c->xf);
         EXPECT_FALSE(c->mf);
       }},
      {"flags in emulation mode keep mf and xf set", {.sp = 0x1FF0, .e = true, .xf = true, .mf = true}, none,
       [&](Cpu* c, uint32_t*) { cpu_setFlags(c, 0x00); }, "",
       [](const Cpu* c, const Bus&, uint32_t) {
         EXPECT_TRUE(c->xf);
         EXPECT_TRUE(c->mf);
         // Emulation mode also holds the stack in page 1, so $1FF0 turns into $01F0.
         EXPECT_EQ(c->sp, 0x01F0);
       }},
      {"branch not taken: the operand read only", {}, none,
       [&](Cpu* c, uint32_t*) {
         // The address after the two-byte branch, from which the offset counts.
         c->pc = 0x8002;
         rc_branch(c, false, FA, -4);
       },
       "Rc08001 ", [](const Cpu* c, const Bus&, uint32_t) { EXPECT_EQ(c->pc, 0x8002); }},
      {"branch taken: the operand read and one idle cycle", {}, none,
       [&](Cpu* c, uint32_t*) {
         c->pc = 0x8002;
         // $8002 - 4 is $7FFE. The target is in another page, but in native mode that adds no
         // second idle cycle.
         rc_branch(c, true, FA, -4);
       },
       "Rc08001 I ", [](const Cpu* c, const Bus&, uint32_t) { EXPECT_EQ(c->pc, 0x7FFE); }},
      {"8-bit lda of $00 keeps the high byte of A", {.a = 0x12FF, .mf = true},
       [](Bus& b) { b.mem[0x7E0010] = 0x00; }, [&](Cpu* c, uint32_t*) { cpu_lda(c, 0x7E0010, 0); }, "R7e0010 ",
       [](const Cpu* c, const Bus&, uint32_t) {
         // Only the low byte is replaced, and z follows that byte alone although A is $1200.
         EXPECT_EQ(c->a, 0x1200);
         EXPECT_TRUE(c->z);
       }},
      {"decimal adc $99 + $01: $00, carry", {.a = 0x0099, .mf = true, .d = true},
       [](Bus& b) { b.mem[0x7E0010] = 0x01; }, [&](Cpu* c, uint32_t*) { cpu_adc(c, 0x7E0010, 0); }, "R7e0010 ",
       [](const Cpu* c, const Bus&, uint32_t) {
         EXPECT_EQ(c->a & 0xFF, 0x00);
         EXPECT_TRUE(c->c);
       }},
      {"decimal adc $58 + $46 + 1: $05, carry", {.a = 0x0058, .mf = true, .c = true, .d = true},
       [](Bus& b) { b.mem[0x7E0010] = 0x46; }, [&](Cpu* c, uint32_t*) { cpu_adc(c, 0x7E0010, 0); }, "R7e0010 ",
       [](const Cpu* c, const Bus&, uint32_t) {
         // 58 + 46 + 1 is 105 in decimal: 05 stays and the hundred goes to the carry.
         EXPECT_EQ(c->a & 0xFF, 0x05);
         EXPECT_TRUE(c->c);
       }},
      {"decimal sbc $00 - $01: $99, borrow", {.a = 0x0000, .mf = true, .c = true, .d = true},
       [](Bus& b) { b.mem[0x7E0010] = 0x01; }, [&](Cpu* c, uint32_t*) { cpu_sbc(c, 0x7E0010, 0); }, "R7e0010 ",
       [](const Cpu* c, const Bus&, uint32_t) {
         // Carry set on entry means no borrow comes in, so 00 - 01 gives 99, and the cleared carry
         // reports the borrow.
         EXPECT_EQ(c->a & 0xFF, 0x99);
         EXPECT_FALSE(c->c);
       }},
      {"cmp of equal words sets c and z", {.a = 0x4321},
       [](Bus& b) {
         // Low byte first: the two bytes form $4321, equal to A.
         b.mem[0x7E0010] = 0x21;
         b.mem[0x7E0011] = 0x43;
       },
       [&](Cpu* c, uint32_t*) { cpu_cmp(c, 0x7E0010, 0x7E0011); }, "R7e0010 R7e0011 ",
       [](const Cpu* c, const Bus&, uint32_t) {
         EXPECT_TRUE(c->c);
         EXPECT_TRUE(c->z);
       }},
      {"cpx with the register smaller clears c", {.x = 0x10, .xf = true}, [](Bus& b) { b.mem[0x7E0010] = 0x11; },
       [&](Cpu* c, uint32_t*) { cpu_cpx(c, 0x7E0010, 0); }, "R7e0010 ",
       [](const Cpu* c, const Bus&, uint32_t) {
         EXPECT_FALSE(c->c);
         EXPECT_FALSE(c->z);
         // $10 - $11 is $FF, whose top bit sets n.
         EXPECT_TRUE(c->n);
       }},
      {"16-bit inc of $ffff writes $00 high first, then $00 low", {},
       [](Bus& b) {
         b.mem[0x7E0010] = 0xFF;
         b.mem[0x7E0011] = 0xFF;
       },
       [&](Cpu* c, uint32_t*) { cpu_inc(c, 0x7E0010, 0x7E0011); }, "R7e0010 R7e0011 I W7e0011=00 W7e0010=00 ",
       [](const Cpu* c, const Bus&, uint32_t) { EXPECT_TRUE(c->z); }},
      {"lsr clears n", {.mf = true}, [](Bus& b) { b.mem[0x7E0010] = 0xFF; },
       [&](Cpu* c, uint32_t*) {
         // The loop clears n before the call; it is set here so that the check proves lsr clears
         // it.
         c->n = true;
         cpu_lsr(c, 0x7E0010, 0);
       },
       "R7e0010 I W7e0010=7f ",
       [](const Cpu* c, const Bus&, uint32_t) {
         EXPECT_FALSE(c->n);
         EXPECT_TRUE(c->c);
       }},
      {"8-bit ror of $01 with c set: $80, n and c set", {.mf = true, .c = true},
       [](Bus& b) { b.mem[0x7E0010] = 0x01; }, [&](Cpu* c, uint32_t*) { cpu_ror(c, 0x7E0010, 0); },
       "R7e0010 I W7e0010=80 ",
       [](const Cpu* c, const Bus&, uint32_t) {
         // The old carry enters at bit 7 and makes $80, while bit 0 of $01 leaves into the carry.
         EXPECT_TRUE(c->n);
         EXPECT_TRUE(c->c);
       }},
  };
  Cpu* cpu = cpu_init(&bus, busRead, busWrite, busIdle);
  for (const HelperCase& hc : cases) {
    SCOPED_TRACE(hc.what);
    // One bus and one CPU serve all the cases, so memory, log, registers and flags are set anew
    // each time. This must come before poke, or its bytes would be wiped.
    memset(bus.mem, 0, sizeof bus.mem);
    bus.log.clear();
    cpu->a = hc.s.a;
    cpu->x = hc.s.x;
    cpu->y = hc.s.y;
    cpu->dp = hc.s.dp;
    cpu->sp = hc.s.sp;
    cpu->e = hc.s.e;
    cpu->xf = hc.s.xf;
    cpu->mf = hc.s.mf;
    cpu->c = hc.s.c;
    cpu->d = hc.s.d;
    // pc is not among the values reset; the branch cases, which depend on it, set it themselves.
    cpu->n = cpu->z = cpu->v = cpu->i = false;
    cpu->db = 0;
    cpu->k = 0xC0;
    hc.poke(bus);
    uint32_t r[2] = {0, 0};
    hc.run(cpu, r);
    EXPECT_EQ(bus.log, hc.bus);
    if (hc.low >= 0) {
      EXPECT_EQ(r[0], uint32_t(hc.low)) << std::hex << r[0];
      EXPECT_EQ(r[1], uint32_t(hc.high)) << std::hex << r[1];
    }
    // Cases that store no address pass 0 here.
    hc.check(cpu, bus, r[0]);
  }
  cpu_free(cpu);
}
