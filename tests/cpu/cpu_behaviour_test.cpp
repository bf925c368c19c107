// Step-level behaviour: reset, wait and stop, interrupt entry and priority,
// the exec hook, and the operations whose results are easy to get wrong
// (decimal arithmetic, block moves, XCE, JSR (abs,X)).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpu.h"
#include "cpu_primitives.h"
#include "testbus.h"

namespace {

// Owns one TestBus and frees it at the end of the test, so a Bus must not be copied. cpu is read
// from bus during construction, which is why bus has to stay declared first.
struct Bus {
  TestBus* bus = testbus_create();
  Cpu* cpu = bus->cpu;
  ~Bus() { testbus_destroy(bus); }
  // Native mode, code at $00:8000, vectors at $9000 (NMI), $A000 (IRQ),
  // $B000 (BRK), $C000 (COP), reset at $8000.
  void native(bool mf = true, bool xf = true) {
    // The cases below rely on these values: the first push lands at $1FF0, and an absolute operand
    // such as $1234 reaches $7E:1234 through the data bank. K is left alone, so cases in another
    // bank set it themselves.
    cpu->pc = 0x8000;
    cpu->sp = 0x1FF0;
    cpu->db = 0x7E;
    testbus_setMode(cpu, false, mf, xf);
    vector(0xFFEA, 0x9000);
    vector(0xFFEE, 0xA000);
    vector(0xFFE6, 0xB000);
    vector(0xFFE4, 0xC000);
    vector(0xFFFC, 0x8000);
  }
  void vector(uint32_t adr, uint16_t target) {
    bus->mem[adr] = target & 0xFF;
    bus->mem[adr + 1] = target >> 8;
  }
  void code(uint32_t adr, const std::vector<uint8_t>& bytes) { testbus_load(bus, adr, bytes); }
  // Runs single steps and returns just their bus trace, since the old cycles are dropped first. r
  // is a read, w a write, i an idle cycle and iw an idle cycle of a waiting or stopped CPU. A step
  // need not be an instruction: an interrupt entry, one byte of a block move and one waiting cycle
  // are steps too.
  std::string step(int steps = 1) {
    bus->cycles.clear();
    for (int n = 0; n < steps; n++) cpu_runOpcode(cpu);
    return testbus_format(bus->cycles);
  }
  std::string stepValues() {
    bus->cycles.clear();
    cpu_runOpcode(cpu);
    return testbus_format(bus->cycles, true);
  }
};

TEST(CpuReset, HardResetSequence) {
  Bus b;
  b.vector(0xFFFC, 0x8123);
  cpu_reset(b.cpu, true);
  // cpu_reset only asks for the reset and the next step carries it out. Its three stack accesses
  // are reads, so memory stays as it was, and SP moves from $0100 over $01FF and $01FE to $01FD,
  // wrapping inside page 1.
  EXPECT_EQ(b.step(), "r000000 i r000100 r0001FF r0001FE r00FFFC r00FFFD");
  EXPECT_TRUE(b.cpu->e);
  EXPECT_TRUE(b.cpu->mf);
  EXPECT_TRUE(b.cpu->xf);
  EXPECT_TRUE(b.cpu->i);
  EXPECT_FALSE(b.cpu->d);
  EXPECT_EQ(b.cpu->sp, 0x01FD);
  EXPECT_EQ(b.cpu->pc, 0x8123);
  EXPECT_EQ(b.cpu->k, 0);
}

TEST(CpuReset, SoftResetKeepsRegistersAndStopsTheStop) {
  Bus b;
  b.native(false, false);
  b.cpu->k = 0x05;
  b.cpu->pc = 0x4321;
  b.cpu->x = 0x1234;
  b.cpu->db = 0x7F;
  b.cpu->dp = 0x0300;
  b.cpu->d = true;
  b.cpu->irqWanted = true;
  b.code(0x054321, {0xDB});  // STP
  b.step();
  EXPECT_TRUE(b.cpu->stopped);
  EXPECT_EQ(b.step(2), "iw iw");
  cpu_reset(b.cpu, false);
  // Entering emulation mode moves SP from $1FF0 to $01F0; three reads then take it to $01ED.
  EXPECT_EQ(b.step(), "r054322 i r0001F0 r0001EF r0001EE r00FFFC r00FFFD");
  EXPECT_FALSE(b.cpu->stopped);
  EXPECT_EQ(b.cpu->sp, 0x01ED);
  EXPECT_EQ(b.cpu->x, 0x0034);  // 8-bit index registers lose their high byte
  EXPECT_EQ(b.cpu->db, 0x7F);
  EXPECT_EQ(b.cpu->dp, 0x0300);
  EXPECT_FALSE(b.cpu->d);
  EXPECT_TRUE(b.cpu->irqWanted);
  EXPECT_EQ(b.cpu->pc, 0x8000);
}

TEST(CpuInterrupt, EntryFrameAndVector) {
  Bus b;
  b.native();
  b.cpu->k = 0x12;
  b.cpu->pc = 0x3456;
  b.cpu->c = true;
  b.cpu->d = true;
  b.cpu->intWanted = true;
  b.cpu->nmiWanted = true;
  // K, the high and low byte of PC, then the flags are pushed. $39 is m, x, d and c: the flags are
  // stored before the entry sets i and clears d, so that RTI can bring the old values back.
  EXPECT_EQ(b.stepValues(),
            "r123456=00 i w001FF0=12 w001FEF=34 w001FEE=56 w001FED=39 r00FFEA=00 r00FFEB=90");
  EXPECT_EQ(b.cpu->pc, 0x9000);
  EXPECT_EQ(b.cpu->k, 0);
  EXPECT_TRUE(b.cpu->i);
  EXPECT_FALSE(b.cpu->d);
  EXPECT_FALSE(b.cpu->nmiWanted);
  EXPECT_FALSE(b.cpu->intWanted);
}

// An NMI and an IRQ wanted together: the NMI is taken, the IRQ line stays
// up, and the IRQ follows once RTI has restored i.
TEST(CpuInterrupt, NmiWinsOverIrqAndTheIrqFollowsRti) {
  Bus b;
  b.native();
  b.code(0x8000, {0xEA, 0xEA});
  b.code(0x9000, {0x40});  // RTI
  b.code(0xA000, {0x40});
  // The NMI is a request that its entry uses up, while the IRQ is a line that stays up until it is
  // lowered. That is why irqWanted is still set inside the NMI handler.
  cpu_nmi(b.cpu);
  cpu_setIrq(b.cpu, true);
  b.step();  // NOP polls both
  EXPECT_TRUE(b.cpu->intWanted);
  b.step();
  EXPECT_EQ(b.cpu->pc, 0x9000);
  EXPECT_TRUE(b.cpu->irqWanted);
  b.step();  // RTI: its poll sees the IRQ with the restored i clear
  EXPECT_EQ(b.cpu->pc, 0x8001);
  EXPECT_TRUE(b.cpu->intWanted);
  b.step();
  EXPECT_EQ(b.cpu->pc, 0xA000);
}

// A request raised during an instruction's last cycle misses that
// instruction's poll: one more instruction runs before the entry.
TEST(CpuInterrupt, NmiInTheLastCycleIsTakenOneInstructionLater) {
  Bus b;
  b.native();
  b.code(0x8000, {0xAD, 0x34, 0x12, 0xEA, 0xEA});  // LDA $1234; NOP; NOP
  // With an 8-bit accumulator the read of $7E:1234 is the last cycle of the LDA, so the NMI comes
  // just too late for its poll. A 16-bit load would read one more byte and poll later.
  b.bus->onCycle = [](TestBus& bus, const TestBusCycle& c) {
    if (c.kind == testbus_read && c.adr == 0x7E1234) cpu_nmi(bus.cpu);
  };
  b.step();
  // nmiWanted records the request, intWanted the decision of a poll to enter a handler; here the
  // first is set and the second has to wait for the NOP's poll.
  EXPECT_FALSE(b.cpu->intWanted);
  EXPECT_TRUE(b.cpu->nmiWanted);
  b.step();
  EXPECT_EQ(b.cpu->pc, 0x8004);
  EXPECT_TRUE(b.cpu->intWanted);
  b.step();
  EXPECT_EQ(b.cpu->pc, 0x9000);
  EXPECT_EQ(b.bus->mem[0x1FEF], 0x80);  // return address: the second NOP
  EXPECT_EQ(b.bus->mem[0x1FEE], 0x04);
}

// The poll of an implied instruction turns its idle cycle into a read of
// the next opcode byte, and CLI's own change comes after its poll.
TEST(CpuInterrupt, CliPollsWithTheOldFlag) {
  Bus b;
  b.native();
  b.cpu->i = true;
  cpu_setIrq(b.cpu, true);
  b.code(0x8000, {0x58, 0xEA, 0xEA});  // CLI; NOP
  EXPECT_EQ(b.step(), "r008000 i");
  EXPECT_FALSE(b.cpu->intWanted);
  EXPECT_EQ(b.step(), "r008001 r008002");
  EXPECT_TRUE(b.cpu->intWanted);
  b.step();
  EXPECT_EQ(b.cpu->pc, 0xA000);
}

TEST(CpuWait, IrqWithInterruptsDisabledResumesAfterWai) {
  Bus b;
  b.native();
  b.cpu->i = true;
  b.code(0x8000, {0xCB, 0xEA});  // WAI; NOP
  EXPECT_EQ(b.step(), "r008000 i i");
  EXPECT_EQ(b.step(3), "iw iw iw");
  cpu_setIrq(b.cpu, true);
  // The IRQ ends the wait although i is set, but no handler is entered: execution goes on with the
  // NOP behind the WAI.
  EXPECT_EQ(b.step(), "i i");
  EXPECT_FALSE(b.cpu->waiting);
  EXPECT_FALSE(b.cpu->intWanted);
  EXPECT_EQ(b.step(), "r008001 i");
  EXPECT_EQ(b.cpu->pc, 0x8002);
}

TEST(CpuWait, NmiEndsTheWaitAndIsTakenNext) {
  Bus b;
  b.native();
  b.code(0x8000, {0xCB, 0xEA});
  b.step();
  EXPECT_EQ(b.step(2), "iw iw");
  cpu_nmi(b.cpu);
  EXPECT_EQ(b.step(), "i i");
  EXPECT_TRUE(b.cpu->intWanted);
  EXPECT_EQ(b.step(), "r008001 i w001FF0 w001FEF w001FEE w001FED r00FFEA r00FFEB");
  EXPECT_EQ(b.bus->mem[0x1FEE], 0x01);  // returns after the WAI
}

// A hook that declines must leave no trace; a hook that runs instructions
// itself must see interrupts taken before it is asked again.
std::vector<uint8_t> stateBytes(Cpu* cpu) {
  // Saves the CPU into a new handler and copies the bytes before sh_free releases them. Comparing
  // such vectors covers what cpu_handleState stores.
  StateHandler* sh = sh_init(true, nullptr, 0);
  cpu_handleState(cpu, sh);
  std::vector<uint8_t> bytes(sh->data, sh->data + sh->offset);
  sh_free(sh);
  return bytes;
}

struct HookRun {
  std::string trace;
  std::vector<uint8_t> state;
};

// Runs one fixed program under interrupts with the given hook and returns the whole bus trace and
// the final CPU state. It does not use step(), which would drop earlier cycles.
HookRun runWithHook(CpuExecHook hook) {
  Bus b;
  b.native(false, false);
  // $8000: LDX #$0005; loop: LDA $10,X; ADC #$1111; STA $20,X; DEX; BNE loop; WAI; BRA $8000
  b.code(0x8000, {0xA2, 0x05, 0x00, 0xB5, 0x10, 0x69, 0x11, 0x11, 0x95, 0x20, 0xCA, 0xD0, 0xF6, 0xCB, 0x80, 0xF0});
  b.code(0x9000, {0xE6, 0x40, 0x40});  // NMI: INC $40; RTI
  b.code(0xA000, {0xC6, 0x42, 0x40});  // IRQ: DEC $42; RTI
  int cycle = 0;
  // The interrupts depend on the number of bus cycles: an NMI on every 97th and a change of the
  // IRQ line on every 61st. A hook that adds or loses one cycle shifts the interrupts that follow,
  // so the traces would differ from there on.
  b.bus->onCycle = [&](TestBus& bus, const TestBusCycle&) {
    cycle++;
    if (cycle % 97 == 0) cpu_nmi(bus.cpu);
    if (cycle % 61 == 0) cpu_setIrq(bus.cpu, !bus.cpu->irqWanted);
  };
  // The hook is global, so it has to be taken out again before other tests run a CPU.
  cpu_execHook = hook;
  for (int n = 0; n < 2000; n++) cpu_runOpcode(b.cpu);
  cpu_execHook = nullptr;
  HookRun run{testbus_format(b.bus->cycles, true), stateBytes(b.cpu)};
  return run;
}

bool declineHook(Cpu*) { return false; }

int nativeCalls = 0;
// Fetches the opcode through the bus and advances pc, as the CPU itself would, then runs it.
// Returning true reports the instruction as done; declineHook's false leaves it to the CPU.
bool runOneHook(Cpu* cpu) {
  nativeCalls++;
  cpu_doOpcode(cpu, cpu->read(cpu->mem, (uint32_t(cpu->k) << 16) | cpu->pc++));
  return true;
}

TEST(CpuHook, DecliningOrRunningHooksChangeNothing) {
  HookRun none = runWithHook(nullptr);
  HookRun declined = runWithHook(declineHook);
  HookRun native = runWithHook(runOneHook);
  // This count and the two vector reads searched for below show that the comparison was not empty:
  // the hook did run, and both NMI and IRQ were entered.
  EXPECT_GT(nativeCalls, 500);
  for (const HookRun* run : {&declined, &native}) {
    // The traces are compared as a bool, so that a failure does not print two very long strings.
    EXPECT_TRUE(run->trace == none.trace);
    EXPECT_EQ(run->state, none.state);
  }
  EXPECT_NE(none.trace.find("r00FFEA"), std::string::npos);
  EXPECT_NE(none.trace.find("r00FFEE"), std::string::npos);
}

// Decimal and binary arithmetic through ADC/SBC #imm.
struct ArithCase {
  uint8_t opcode;  // $69 ADC, $E9 SBC
  bool mf, d, carry;
  uint16_t a, m;
  uint16_t result;
  bool carryOut, overflow;
};

// With d set, a, m and the result are BCD. $58 + $46 with carry is 105, which leaves $05 and a
// carry. V is taken earlier: the sum is then $A5, and two positive values giving bit 7 count as an
// overflow. $00 - $80 is $80 at that point, so V is set, and the adjustment turns it into $20.
const ArithCase arithCases[] = {
    {0x69, true, true, false, 0x01, 0x09, 0x10, false, false},
    {0x69, true, true, false, 0x99, 0x01, 0x00, true, false},
    {0x69, true, true, true, 0x58, 0x46, 0x05, true, true},
    {0x69, true, true, false, 0x79, 0x10, 0x89, false, true},
    {0xE9, true, true, true, 0x10, 0x01, 0x09, true, false},
    {0xE9, true, true, true, 0x00, 0x01, 0x99, false, false},
    {0xE9, true, true, false, 0x50, 0x25, 0x24, true, false},
    {0x69, false, true, false, 0x9999, 0x0001, 0x0000, true, false},
    {0x69, false, true, false, 0x1234, 0x5678, 0x6912, false, false},
    {0x69, false, true, true, 0x0999, 0x0000, 0x1000, false, false},
    {0xE9, false, true, true, 0x1000, 0x0001, 0x0999, true, false},
    {0xE9, false, true, true, 0x0000, 0x0001, 0x9999, false, false},
    {0xE9, false, true, true, 0x5000, 0x1234, 0x3766, true, false},
    {0x69, true, false, false, 0x7F, 0x01, 0x80, false, true},
    {0x69, false, false, true, 0xFFFF, 0x0000, 0x0000, true, false},
    {0xE9, true, false, true, 0x80, 0x01, 0x7F, true, true},
    {0xE9, false, false, false, 0x0000, 0x0000, 0xFFFF, false, false},
    // Overflow is taken before the final decimal adjustment.
    {0x69, true, true, false, 0x50, 0x50, 0x00, true, true},
    {0xE9, true, true, true, 0x00, 0x80, 0x20, false, true},
};

TEST(CpuArithmetic, AdcSbcBinaryAndDecimal) {
  for (const ArithCase& c : arithCases) {
    Bus b;
    b.native(c.mf, true);
    // The $AB in the high byte must survive the 8-bit operations.
    b.cpu->a = c.mf ? (0xAB00 | c.a) : c.a;
    b.cpu->d = c.d;
    b.cpu->c = c.carry;
    b.code(0x8000, {c.opcode, uint8_t(c.m), uint8_t(c.m >> 8)});
    b.step();
    std::string what = std::string(c.opcode == 0x69 ? "ADC " : "SBC ") + std::to_string(c.a) + "," + std::to_string(c.m);
    EXPECT_EQ(b.cpu->a, c.mf ? (0xAB00 | c.result) : c.result) << what;
    EXPECT_EQ(b.cpu->c, c.carryOut) << what;
    EXPECT_EQ(b.cpu->v, c.overflow) << what;
    // z follows the adjusted result, so $99 + $01 = $00 sets it together with the carry.
    EXPECT_EQ(b.cpu->z, c.result == 0) << what;
  }
}

// Results of the other operations where a width or flag rule matters.
struct OpCase {
  const char* name;
  bool mf, xf, carry;
  uint16_t a, x;
  std::vector<uint8_t> code;
  uint16_t memIn;    // at $7E:1234/5
  uint16_t aOut, xOut, memOut;
  const char* flags;  // "nvzc" letters that must be set; the others clear
};

// CPX in 8 bits compares $80 with $7F and sets c, without looking at the $FF next to it. ROR of
// $01 with the carry set gives $80 and moves bit 0 out into c. TRB finds $0F & $FF not zero and
// leaves z clear, although memory ends as 0. BIT #$C0 has bits 7 and 6 set and still leaves n and
// v clear.
const OpCase opCases[] = {
    {"LDA 8-bit keeps B", true, true, false, 0x12FF, 0, {0xAD, 0x34, 0x12}, 0x0000, 0x1200, 0, 0x0000, "z"},
    {"CMP equal", false, true, false, 0x4000, 0, {0xCD, 0x34, 0x12}, 0x4000, 0x4000, 0, 0x4000, "zc"},
    {"CMP smaller", true, true, false, 0x0010, 0, {0xCD, 0x34, 0x12}, 0x0020, 0x0010, 0, 0x0020, "n"},
    {"CMP 8-bit ignores B", true, true, false, 0xAB10, 0, {0xCD, 0x34, 0x12}, 0x0020, 0xAB10, 0, 0x0020, "n"},
    {"EOR 8-bit keeps B", true, true, false, 0x12F0, 0, {0x4D, 0x34, 0x12}, 0x00FF, 0x120F, 0, 0x00FF, ""},
    {"STA 16-bit stores both bytes", false, true, false, 0x1234, 0, {0x8D, 0x34, 0x12}, 0x0000, 0x1234, 0, 0x1234, ""},
    {"STX 16-bit stores both bytes", true, false, false, 0, 0xBEEF, {0x8E, 0x34, 0x12}, 0x0000, 0, 0xBEEF, 0xBEEF, ""},
    {"CMP 16-bit one smaller", false, true, false, 0x3FFF, 0, {0xCD, 0x34, 0x12}, 0x4000, 0x3FFF, 0, 0x4000, "n"},
    {"CPX 8-bit ignores the high byte", true, true, false, 0, 0x0080, {0xEC, 0x34, 0x12}, 0xFF7F, 0, 0x0080, 0xFF7F, "c"},
    {"INC 16-bit $FFFF", false, true, false, 0, 0, {0xEE, 0x34, 0x12}, 0xFFFF, 0, 0, 0x0000, "z"},
    {"LSR clears n", true, true, true, 0, 0, {0x4E, 0x34, 0x12}, 0x00FF, 0, 0, 0x007F, "c"},
    {"ROR 8-bit with carry", true, true, true, 0, 0, {0x6E, 0x34, 0x12}, 0x0001, 0, 0, 0x0080, "nc"},
    {"ROL 16-bit", false, true, true, 0, 0, {0x2E, 0x34, 0x12}, 0x8000, 0, 0, 0x0001, "c"},
    {"ASL A 8-bit keeps B", true, true, false, 0x5581, 0, {0x0A}, 0, 0x5502, 0, 0, "c"},
    {"TSB", true, true, false, 0x000F, 0, {0x0C, 0x34, 0x12}, 0x00F0, 0x000F, 0, 0x00FF, "z"},
    {"TSB 16-bit", false, true, false, 0x0F0F, 0, {0x0C, 0x34, 0x12}, 0xF000, 0x0F0F, 0, 0xFF0F, "z"},
    {"TRB", false, true, false, 0x0F0F, 0, {0x1C, 0x34, 0x12}, 0x0FF0, 0x0F0F, 0, 0x00F0, ""},
    {"TRB clearing every bit: z from m AND A, not the result", true, true, false, 0x00FF, 0, {0x1C, 0x34, 0x12}, 0x000F,
     0x00FF, 0, 0x0000, ""},
    {"BIT abs takes n and v from memory", true, true, false, 0x0001, 0, {0x2C, 0x34, 0x12}, 0x00C0, 0x0001, 0, 0x00C0, "nvz"},
    {"BIT abs 16-bit takes v from bit 14", false, true, false, 0x0001, 0, {0x2C, 0x34, 0x12}, 0x4000, 0x0001, 0, 0x4000, "vz"},
    {"BIT #imm changes only z", true, true, true, 0x0001, 0, {0x89, 0xC0}, 0, 0x0001, 0, 0, "zc"},
    {"TAX 8-bit index clears the high byte", false, true, false, 0x8180, 0, {0xAA}, 0, 0x8180, 0x0080, 0, "n"},
    {"TXA 8-bit keeps B", true, false, false, 0x1200, 0x3456, {0x8A}, 0, 0x1256, 0x3456, 0, ""},
    {"XBA flags from the new low byte", false, true, false, 0x8000, 0, {0xEB}, 0, 0x0080, 0, 0, "n"},
    {"DEX 8-bit wraps", true, true, false, 0, 0x0000, {0xCA}, 0, 0, 0x00FF, 0, "n"},
    {"TDC 16-bit flags in 8-bit mode", true, true, false, 0x1234, 0, {0x7B}, 0, 0x0000, 0, 0, "z"},
    {"SEP #$10 drops the index high bytes", false, false, false, 0x1234, 0xBEEF, {0xE2, 0x10}, 0, 0x1234, 0x00EF, 0, ""},
    {"REP #$10 keeps the cleared high bytes", false, true, false, 0x1234, 0x00EF, {0xC2, 0x10}, 0, 0x1234, 0x00EF, 0, ""},
};

TEST(CpuOperations, Results) {
  for (const OpCase& c : opCases) {
    Bus b;
    b.native(c.mf, c.xf);
    b.cpu->a = c.a;
    b.cpu->x = c.x;
    // TDC copies this 0 over both halves of A, even in 8-bit mode.
    b.cpu->dp = 0;
    b.cpu->c = c.carry;
    // n, v and z start clear, and c starts as the case says, so a c in the expected flags may be
    // one that the instruction left alone, as with BIT #imm.
    b.cpu->n = b.cpu->v = b.cpu->z = false;
    b.bus->mem[0x7E1234] = c.memIn & 0xFF;
    b.bus->mem[0x7E1235] = c.memIn >> 8;
    b.code(0x8000, c.code);
    b.step();
    EXPECT_EQ(b.cpu->a, c.aOut) << c.name;
    EXPECT_EQ(b.cpu->x, c.xOut) << c.name;
    EXPECT_EQ(b.bus->mem[0x7E1234] | (b.bus->mem[0x7E1235] << 8), c.memOut) << c.name;
    std::string flags = c.flags;
    EXPECT_EQ(b.cpu->n, flags.find('n') != std::string::npos) << c.name;
    EXPECT_EQ(b.cpu->v, flags.find('v') != std::string::npos) << c.name;
    EXPECT_EQ(b.cpu->z, flags.find('z') != std::string::npos) << c.name;
    EXPECT_EQ(b.cpu->c, flags.find('c') != std::string::npos) << c.name;
  }
}

TEST(CpuOperations, Inc16WritesHighByteFirst) {
  Bus b;
  b.native(false, true);
  b.bus->mem[0x7E1234] = 0xFF;
  b.bus->mem[0x7E1235] = 0xFF;
  b.code(0x8000, {0xEE, 0x34, 0x12});
  // The bytes are read low first but written back high first, after an idle cycle. The order
  // matters wherever a write has an effect of its own, as on a hardware register.
  EXPECT_EQ(b.stepValues(), "r008000=EE r008001=34 r008002=12 r7E1234=FF r7E1235=FF i w7E1235=00 w7E1234=00");
}

// One byte per step, pc held on the instruction until a wraps to $FFFF;
// interrupts are taken between bytes and return to the block move.
TEST(CpuBlockMove, MvnAndMvpMoveOneBytePerStep) {
  for (bool up : {true, false}) {
    Bus b;
    b.native(false, false);
    b.cpu->a = 2;  // three bytes
    b.cpu->x = up ? 0x1000 : 0x1002;
    b.cpu->y = up ? 0x2000 : 0x2002;
    // The destination bank comes before the source bank in the code. MVN walks upwards from the
    // first byte; MVP walks downwards and therefore starts at $1002 and $2002, the last one.
    b.code(0x8000, {uint8_t(up ? 0x54 : 0x44), 0x7F, 0x7E, 0xEA});
    b.code(0x9000, {0x40});
    b.code(0x7E1000, {0x11, 0x22, 0x33});
    b.step();
    EXPECT_EQ(b.cpu->pc, 0x8000);
    EXPECT_EQ(b.cpu->db, 0x7F);
    cpu_nmi(b.cpu);
    b.step();  // second byte; its poll sees the NMI
    b.step();  // NMI entry with the block move's address pushed
    EXPECT_EQ(b.cpu->pc, 0x9000);
    b.step();  // RTI
    // A, X and Y hold the progress, so the handler returns to the same instruction and the third
    // byte follows. A then wraps from 0 to $FFFF and pc moves on to $8003.
    EXPECT_EQ(b.cpu->pc, 0x8000);
    b.step();
    EXPECT_EQ(b.cpu->pc, 0x8003);
    EXPECT_EQ(b.cpu->a, 0xFFFF);
    EXPECT_EQ(b.cpu->x, up ? 0x1003 : 0x0FFF);
    EXPECT_EQ(b.cpu->y, up ? 0x2003 : 0x1FFF);
    EXPECT_EQ(b.bus->mem[0x7F2000], 0x11);
    EXPECT_EQ(b.bus->mem[0x7F2001], 0x22);
    EXPECT_EQ(b.bus->mem[0x7F2002], 0x33);
  }
}

TEST(CpuBlockMove, EightBitIndexWrapsInThePage) {
  Bus b;
  b.native(true, true);
  b.cpu->a = 0;
  b.cpu->x = 0xFF;
  b.cpu->y = 0xFF;
  b.code(0x8000, {0x54, 0x01, 0x02});
  b.bus->mem[0x0200FF] = 0x5A;
  b.step();
  EXPECT_EQ(b.bus->mem[0x0100FF], 0x5A);
  // Both indexes go from $FF to $00 within 8 bits, while A counts in 16 bits even though the
  // accumulator is 8 bits wide: 0 becomes $FFFF.
  EXPECT_EQ(b.cpu->x, 0x00);
  EXPECT_EQ(b.cpu->y, 0x00);
  EXPECT_EQ(b.cpu->a, 0xFFFF);
}

TEST(CpuModes, XceEntersAndLeavesEmulation) {
  Bus b;
  b.native(false, false);
  b.cpu->x = 0x1234;
  b.cpu->y = 0x5678;
  b.cpu->sp = 0x1FF0;
  // XCE swaps c and e. The set carry switches emulation on and takes over the old e of 0; the
  // cleared carry later switches it off and comes back as 1.
  b.cpu->c = true;
  b.code(0x8000, {0xFB, 0x18, 0xFB});  // XCE; CLC; XCE
  b.step();
  EXPECT_TRUE(b.cpu->e);
  EXPECT_FALSE(b.cpu->c);
  EXPECT_TRUE(b.cpu->mf);
  EXPECT_TRUE(b.cpu->xf);
  EXPECT_EQ(b.cpu->x, 0x0034);
  EXPECT_EQ(b.cpu->y, 0x0078);
  EXPECT_EQ(b.cpu->sp, 0x01F0);
  b.step(2);
  EXPECT_FALSE(b.cpu->e);
  EXPECT_TRUE(b.cpu->c);
  EXPECT_TRUE(b.cpu->mf);  // leaving emulation keeps the 8-bit widths
  EXPECT_TRUE(b.cpu->xf);
}

TEST(CpuModes, FlagLoadsInEmulationKeepEightBits) {
  Bus b;
  b.native(false, false);
  b.cpu->e = true;
  b.cpu->sp = 0x01F0;
  b.code(0x8000, {0xC2, 0x30, 0x1B, 0x28});  // REP #$30; TCS; PLP
  b.cpu->a = 0x2345;
  // TCS sets SP to $2345. The pull adds 1 and stays in page 1, so PLP reads this byte at $0146.
  // Its zero would clear m and x, which emulation mode keeps set.
  b.bus->mem[0x0146] = 0x00;
  b.step();
  EXPECT_TRUE(b.cpu->mf);
  EXPECT_TRUE(b.cpu->xf);
  b.step();
  EXPECT_EQ(b.cpu->sp, 0x2345);  // TCS keeps all 16 bits
  b.step();
  EXPECT_EQ(b.cpu->sp, 0x0146);  // the pull steps within page 1
  EXPECT_TRUE(b.cpu->mf);
}

TEST(CpuJumps, JsrIndirectIndexedPushesBeforeTheHighOperandByte) {
  Bus b;
  b.native(true, true);
  b.cpu->x = 0x04;
  b.code(0x8000, {0xFC, 0x00, 0x90});
  b.code(0x9004, {0x00, 0xA0});
  b.code(0xA000, {0x60});  // RTS
  // The return address $8002 is pushed before the operand's last byte is read; RTS adds 1 and goes
  // on at $8003. The target comes from $9000 + X = $9004.
  EXPECT_EQ(b.stepValues(),
            "r008000=FC r008001=00 w001FF0=80 w001FEF=02 r008002=90 i r009004=00 r009005=A0");
  EXPECT_EQ(b.cpu->pc, 0xA000);
  b.step();
  EXPECT_EQ(b.cpu->pc, 0x8003);
}

// What the stack instructions and calls push, in write order.
struct PushCase {
  const char* name;
  bool e;
  std::vector<uint8_t> code;  // at $05:8000
  const char* writes;
};

// Words are pushed high byte first. $31 is m, x and c. PER adds $FFFD to $8003, the next
// instruction, and pushes $8000. PEI reads the word at $0300 + $40, which holds $BEEF.
const PushCase pushCases[] = {
    {"JSR abs pushes the address of its last byte", false, {0x20, 0x34, 0x12}, "w001FF0=80 w001FEF=02"},
    {"JSL pushes K, then its last byte's address", false, {0x22, 0x34, 0x12, 0x7E}, "w001FF0=05 w001FEF=80 w001FEE=03"},
    {"PER pushes the target relative to the next instruction", false, {0x62, 0xFD, 0xFF}, "w001FF0=80 w001FEF=00"},
    {"PEA", false, {0xF4, 0x34, 0x12}, "w001FF0=12 w001FEF=34"},
    {"PEI reads the word at dp", false, {0xD4, 0x40}, "w001FF0=BE w001FEF=EF"},
    {"BRK pushes K, the address after the signature, P", false, {0x00, 0xEE}, "w001FF0=05 w001FEF=80 w001FEE=02 w001FED=31"},
    {"COP in emulation mode", true, {0x02, 0xEE}, "w0001F0=05 w0001EF=80 w0001EE=02 w0001ED=31"},
    {"PHP", false, {0x08}, "w001FF0=31"},
    {"PHD", false, {0x0B}, "w001FF0=03 w001FEF=00"},
    {"PHB", false, {0x8B}, "w001FF0=7E"},
    {"PHK", false, {0x4B}, "w001FF0=05"},
};

TEST(CpuStack, PushedValues) {
  for (const PushCase& c : pushCases) {
    Bus b;
    b.native();
    b.cpu->k = 0x05;
    b.cpu->dp = 0x0300;
    b.cpu->c = true;
    testbus_setMode(b.cpu, c.e, true, true);
    b.code(0x058000, c.code);
    b.code(0x000340, {0xEF, 0xBE});
    b.step();
    std::vector<TestBusCycle> writes;
    for (const TestBusCycle& cycle : b.bus->cycles)
      if (cycle.kind == testbus_write) writes.push_back(cycle);
    EXPECT_EQ(testbus_format(writes, true), c.writes) << c.name;
  }
}

// What the pulls load, in which width, and which flags they set.
struct PullCase {
  const char* name;
  bool e, mf, xf;
  uint8_t opcode;
  uint8_t first, second;  // the bytes above sp
  char reg;               // 'a', 'x', 'b' (db), 'd' (dp), 'p'
  uint16_t value;         // the register afterwards (a starts as $ABCD, x as $1234)
  const char* flags;      // "nz" letters that must be set; the others clear
};

// The second byte shows how much is pulled: PLB and the 8-bit PLA ignore the $FF and set z from
// the 0 alone, while PLD takes both bytes in 8-bit mode. PLP loads $02 and ends as $32, because
// emulation mode forces m and x.
const PullCase pullCases[] = {
    {"PLB sets n and z from the byte", false, true, true, 0xAB, 0x80, 0x00, 'b', 0x80, "n"},
    {"PLB of zero", false, true, true, 0xAB, 0x00, 0xFF, 'b', 0x00, "z"},
    {"PLA 8-bit keeps B", false, true, true, 0x68, 0x00, 0xFF, 'a', 0xAB00, "z"},
    {"PLA 16-bit", false, false, true, 0x68, 0x00, 0x80, 'a', 0x8000, "n"},
    {"PLX 8-bit: flags from the byte", false, false, true, 0xFA, 0x80, 0x00, 'x', 0x0080, "n"},
    {"PLX 16-bit", false, false, false, 0xFA, 0x00, 0x80, 'x', 0x8000, "n"},
    {"PLD always 16-bit", false, true, true, 0x2B, 0x00, 0x01, 'd', 0x0100, ""},
    {"PLP in emulation mode keeps 8-bit widths", true, true, true, 0x28, 0x02, 0x00, 'p', 0x32, "z"},
};

TEST(CpuStack, PulledValues) {
  for (const PullCase& c : pullCases) {
    Bus b;
    b.native(c.mf, c.xf);
    // A pull raises SP before it reads, so the first byte has to lie at $01F1. Page 1 suits both
    // modes.
    b.cpu->sp = 0x01F0;
    testbus_setMode(b.cpu, c.e, c.mf, c.xf);
    b.cpu->a = 0xABCD;
    // An 8-bit index register has a high byte of 0, so x may start as $1234 only with 16-bit
    // indexes.
    b.cpu->x = c.xf || c.e ? 0x0034 : 0x1234;
    b.cpu->n = b.cpu->z = false;
    b.code(0x8000, {c.opcode});
    b.code(0x01F1, {c.first, c.second});
    b.step();
    uint16_t got = c.reg == 'a' ? b.cpu->a : c.reg == 'x' ? b.cpu->x : c.reg == 'b' ? b.cpu->db
                 : c.reg == 'd' ? b.cpu->dp : cpu_getFlags(b.cpu);
    EXPECT_EQ(got, c.value) << c.name;
    std::string flags = c.flags;
    EXPECT_EQ(b.cpu->n, flags.find('n') != std::string::npos) << c.name;
    EXPECT_EQ(b.cpu->z, flags.find('z') != std::string::npos) << c.name;
  }
}

// BRK and COP enter like an interrupt: bank 0, i set, d clear, in either mode.
TEST(CpuInterrupt, SoftwareInterruptsSetIAndClearD) {
  for (bool e : {false, true}) {
    for (uint8_t opcode : {uint8_t(0x00), uint8_t(0x02)}) {
      Bus b;
      b.native();
      testbus_setMode(b.cpu, e, true, true);
      b.cpu->k = 0x05;
      // i and d start as the opposite of what the entry must leave, so an entry that skips them is
      // noticed.
      b.cpu->i = false;
      b.cpu->d = true;
      b.code(0x058000, {opcode, 0x00});
      b.step();
      std::string what = std::string(opcode ? "COP" : "BRK") + (e ? " emulation" : " native");
      EXPECT_EQ(b.cpu->pc, opcode ? 0xC000 : 0xB000) << what;
      EXPECT_EQ(b.cpu->k, 0) << what;
      EXPECT_TRUE(b.cpu->i) << what;
      EXPECT_FALSE(b.cpu->d) << what;
      EXPECT_EQ(b.cpu->e, e) << what;
    }
  }
}

TEST(CpuState, RoundTripInTheFixedFieldOrder) {
  Bus b;
  Cpu* cpu = b.cpu;
  // The registers all have digits of their own, so swapped fields or bytes show up in the saved
  // data: $1101 must appear as $01 $11.
  cpu->a = 0x1101;
  cpu->x = 0x2202;
  cpu->y = 0x3303;
  cpu->sp = 0x4404;
  cpu->pc = 0x5505;
  cpu->dp = 0x6606;
  cpu->k = 0x77;
  cpu->db = 0x88;
  // The pointers stand in the order in which the flags are saved, one byte apiece. n % 3 != 1
  // gives 1, 0, 1, 1, 0, 1 and so on, as at the start of expected.
  bool* flags[] = {&cpu->c, &cpu->z, &cpu->v, &cpu->n, &cpu->i, &cpu->d, &cpu->xf, &cpu->mf,
                   &cpu->e, &cpu->waiting, &cpu->stopped, &cpu->irqWanted, &cpu->nmiWanted, &cpu->intWanted,
                   &cpu->resetWanted};
  for (int n = 0; n < 15; n++) *flags[n] = n % 3 != 1;
  StateHandler* sh = sh_init(true, nullptr, 0);
  cpu_handleState(cpu, sh);
  // 15 flags, K and DB, then A, X, Y, SP, PC and DP with the low byte first, 29 bytes in all. The
  // data carries no field names, so an added or moved field changes what saved states mean.
  const uint8_t expected[] = {1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0x77, 0x88, 0x01, 0x11, 0x02, 0x22,
                              0x03, 0x33, 0x04, 0x44, 0x05, 0x55, 0x06, 0x66};
  ASSERT_EQ(sh->offset, int(sizeof expected));
  EXPECT_EQ(memcmp(sh->data, expected, sizeof expected), 0);
  Bus other;
  // The loading handler is given the bytes of sh, so sh is released after it. Saving the second
  // CPU again shows that nothing was lost on the way.
  StateHandler* load = sh_init(false, sh->data, sh->offset);
  cpu_handleState(other.cpu, load);
  EXPECT_EQ(stateBytes(other.cpu), stateBytes(cpu));
  sh_free(load);
  sh_free(sh);
}

}  // namespace
