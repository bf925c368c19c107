// Bus sequences of every kind of instruction, pinned cycle by cycle over the
// flat test bus, and the interrupt poll position of every opcode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu_optable.h"
#include "testbus.h"

namespace {

// One row of the table: a starting state and code in, the expected bus trace out. prepare() puts
// the state into the CPU and memory, then the Cycles test runs one instruction and checks cycles
// and pcAfter. Rows are filled by position, so swapping two fields silently changes the meaning of
// the whole table; a new field belongs at the end with a default.
struct BusCase {
  const char* name;
  // True for mf and xf means 8-bit registers. Rows give mf, xf, e in this order, while
  // testbus_setMode takes e first.
  bool mf, xf, e;
  // Added to the operand within 16 bits: dp $FFFF with operand $01 gives $10000, which the row
  // expects at $000000, after the extra cycle for the low byte $FF.
  uint16_t dp;
  std::vector<uint8_t> code;  // at k:8000
  // Pairs of a 24-bit address and a byte. A pointer takes one entry per byte, low byte first:
  // {0x12, 0x34}, {0x13, 0x12} makes $1234 at $000012.
  std::vector<std::pair<uint32_t, uint8_t>> memory;
  // One item per cycle, separated by single spaces: r or w with a six-digit address, or i for a
  // cycle without an access. A trace holds no data values, so a row pins where and when the bus is
  // used, not which byte is moved.
  const char* cycles;
  // Any value below zero skips the check. A row that overrides x, y, sp or k must still write this
  // field first, with -1 if it has no pc to check.
  int64_t pcAfter = -1;  // (k << 16) | pc after the instruction, -1: not checked
  // The small defaults for x and y fit in 8 bits, so they suit either setting of xf. Emulation
  // rows that keep sp $1FF0 expect their stack in page 1, starting at $01F0.
  uint16_t x = 0x0010, y = 0x0020, sp = 0x1FF0;
  uint8_t k = 0;
};

// Registers unless a case says otherwise: db $7E, dp as given, x $10, y $20,
// sp $1FF0, code at $00:8000.
const BusCase busCases[] = {
    // Direct page: the extra cycle only when the low byte of dp is not 0.
    {"LDA dp", true, true, false, 0x0000, {0xA5, 0x12}, {}, "r008000 r008001 r000012"},
    {"LDA dp 16-bit, page-aligned dp", false, true, false, 0x0100, {0xA5, 0x12}, {}, "r008000 r008001 r000112 r000113"},
    {"LDA dp, unaligned dp", true, true, false, 0x0001, {0xA5, 0x12}, {}, "r008000 r008001 i r000013"},
    {"LDA dp wraps in bank 0", true, true, false, 0xFFFF, {0xA5, 0x01}, {}, "r008000 r008001 i r000000"},
    {"LDA dp 16-bit high byte wraps", false, true, false, 0xFF00, {0xA5, 0xFF}, {}, "r008000 r008001 r00FFFF r000000"},
    {"LDA dp,X", true, true, false, 0x0000, {0xB5, 0x12}, {}, "r008000 r008001 i r000022"},
    {"LDA dp,X wraps in bank 0", true, false, false, 0xFF00, {0xB5, 0xF0}, {}, "r008000 r008001 i r000010", -1, 0x0020},
    {"LDX dp,Y", true, true, false, 0x0000, {0xB6, 0x12}, {}, "r008000 r008001 i r000032"},
    {"STX dp,Y 16-bit", true, false, false, 0x0000, {0x96, 0x12}, {}, "r008000 r008001 i w000032 w000033"},
    {"LDA (dp)", true, true, false, 0x0000, {0xB2, 0x12}, {{0x12, 0x34}, {0x13, 0x12}}, "r008000 r008001 r000012 r000013 r7E1234"},
    {"LDA (dp) 16-bit crosses into the next bank", false, true, false, 0x0000, {0xB2, 0x12}, {{0x12, 0xFF}, {0x13, 0xFF}},
     "r008000 r008001 r000012 r000013 r7EFFFF r7F0000"},
    {"LDA (dp,X)", true, true, false, 0x0000, {0xA1, 0x12}, {{0x22, 0x00}, {0x23, 0x90}}, "r008000 r008001 i r000022 r000023 r7E9000"},
    {"LDA (dp),Y no page cross", true, true, false, 0x0000, {0xB1, 0x12}, {{0x12, 0x34}, {0x13, 0x12}}, "r008000 r008001 r000012 r000013 r7E1254"},
    {"LDA (dp),Y page cross", true, true, false, 0x0000, {0xB1, 0x12}, {{0x12, 0xF0}, {0x13, 0x12}}, "r008000 r008001 r000012 r000013 i r7E1310"},
    {"LDA (dp),Y 16-bit index", true, false, false, 0x0000, {0xB1, 0x12}, {{0x12, 0x34}, {0x13, 0x12}}, "r008000 r008001 r000012 r000013 i r7E1254"},
    {"STA (dp),Y always indexes", true, true, false, 0x0000, {0x91, 0x12}, {{0x12, 0x34}, {0x13, 0x12}}, "r008000 r008001 r000012 r000013 i w7E1254"},
    {"LDA [dp]", true, true, false, 0x0000, {0xA7, 0x12}, {{0x12, 0x56}, {0x13, 0x34}, {0x14, 0x12}}, "r008000 r008001 r000012 r000013 r000014 r123456"},
    {"LDA [dp],Y 16-bit wraps at 24 bits", false, true, false, 0x0000, {0xB7, 0x12}, {{0x12, 0xEF}, {0x13, 0xFF}, {0x14, 0xFF}},
     "r008000 r008001 r000012 r000013 r000014 rFFFFFF r000000", -1, 0x0010, 0x0010},
    {"LDA sr,S", true, true, false, 0x0000, {0xA3, 0x05}, {}, "r008000 r008001 i r001FF5"},
    {"LDA (sr,S),Y", true, true, false, 0x0000, {0xB3, 0x05}, {{0x1FF5, 0x00}, {0x1FF6, 0x90}}, "r008000 r008001 i r001FF5 r001FF6 i r7E9020"},
    {"LDA abs", true, true, false, 0x0000, {0xAD, 0x34, 0x12}, {}, "r008000 r008001 r008002 r7E1234"},
    {"LDA abs 16-bit at $FFFF", false, true, false, 0x0000, {0xAD, 0xFF, 0xFF}, {}, "r008000 r008001 r008002 r7EFFFF r7F0000"},
    {"LDA abs,X no page cross", true, true, false, 0x0000, {0xBD, 0xF0, 0x12}, {}, "r008000 r008001 r008002 r7E12FF", -1, 0x000F},
    {"LDA abs,X page cross", true, true, false, 0x0000, {0xBD, 0xF0, 0x12}, {}, "r008000 r008001 r008002 i r7E1300"},
    {"LDA abs,X 16-bit index", true, false, false, 0x0000, {0xBD, 0x00, 0x12}, {}, "r008000 r008001 r008002 i r7E1210"},
    {"LDA abs,X carry out of 16 bits counts as a cross", true, true, false, 0x0000, {0xBD, 0xFF, 0xFF}, {}, "r008000 r008001 r008002 i r7F000F"},
    {"LDX abs,Y page cross", true, true, false, 0x0000, {0xBE, 0xF0, 0x12}, {}, "r008000 r008001 r008002 i r7E1310"},
    {"STA abs,X always indexes", true, true, false, 0x0000, {0x9D, 0x00, 0x12}, {}, "r008000 r008001 r008002 i w7E1210"},
    {"STZ abs,X always indexes", true, true, false, 0x0000, {0x9E, 0x00, 0x12}, {}, "r008000 r008001 r008002 i w7E1210"},
    {"STA abs,Y always indexes", true, true, false, 0x0000, {0x99, 0x00, 0x12}, {}, "r008000 r008001 r008002 i w7E1220"},
    {"BIT abs,X reads without the cycle", true, true, false, 0x0000, {0x3C, 0x00, 0x12}, {}, "r008000 r008001 r008002 r7E1210"},
    {"LDA long", true, true, false, 0x0000, {0xAF, 0x56, 0x34, 0x12}, {}, "r008000 r008001 r008002 r008003 r123456"},
    {"LDA long 16-bit at $FF:FFFF", false, true, false, 0x0000, {0xAF, 0xFF, 0xFF, 0xFF}, {}, "r008000 r008001 r008002 r008003 rFFFFFF r000000"},
    {"LDA long,X", true, true, false, 0x0000, {0xBF, 0xF8, 0xFF, 0x12}, {}, "r008000 r008001 r008002 r008003 r130008"},
    {"LDA #imm 8-bit", true, false, false, 0x0000, {0xA9, 0x12}, {}, "r008000 r008001", 0x8002},
    {"LDA #imm 16-bit", false, true, false, 0x0000, {0xA9, 0x34, 0x12}, {}, "r008000 r008001 r008002", 0x8003},
    {"LDX #imm follows xf, not mf", true, false, false, 0x0000, {0xA2, 0x34, 0x12}, {}, "r008000 r008001 r008002", 0x8003},
    {"CPY #imm 8-bit", false, true, false, 0x0000, {0xC0, 0x12}, {}, "r008000 r008001", 0x8002},
    {"BIT #imm 16-bit", false, true, false, 0x0000, {0x89, 0x34, 0x12}, {}, "r008000 r008001 r008002", 0x8003},
    // Stores and read-modify-writes; 16-bit read-modify-writes write high first.
    {"STA dp 16-bit", false, true, false, 0x0000, {0x85, 0x12}, {}, "r008000 r008001 w000012 w000013"},
    {"STZ abs", true, true, false, 0x0000, {0x9C, 0x34, 0x12}, {}, "r008000 r008001 r008002 w7E1234"},
    {"ASL dp", true, true, false, 0x0000, {0x06, 0x12}, {}, "r008000 r008001 r000012 i w000012"},
    {"INC dp 16-bit", false, true, false, 0x0000, {0xE6, 0x12}, {}, "r008000 r008001 r000012 r000013 i w000013 w000012"},
    {"TSB abs 16-bit", false, true, false, 0x0000, {0x0C, 0x34, 0x12}, {}, "r008000 r008001 r008002 r7E1234 r7E1235 i w7E1235 w7E1234"},
    {"TRB dp", true, true, false, 0x0000, {0x14, 0x12}, {}, "r008000 r008001 r000012 i w000012"},
    {"DEC abs,X always indexes", true, true, false, 0x0000, {0xDE, 0x00, 0x12}, {}, "r008000 r008001 r008002 i r7E1210 i w7E1210"},
    {"ROR dp,X", true, true, false, 0x0000, {0x76, 0x12}, {}, "r008000 r008001 i r000022 i w000022"},
    // Implied and the other written-out instructions.
    {"INX", true, true, false, 0x0000, {0xE8}, {}, "r008000 i", 0x8001},
    {"ASL A", false, false, false, 0x0000, {0x0A}, {}, "r008000 i"},
    {"XCE", false, false, false, 0x0000, {0xFB}, {}, "r008000 i"},
    {"XBA", true, true, false, 0x0000, {0xEB}, {}, "r008000 i i"},
    {"WDM fetches its operand", true, true, false, 0x0000, {0x42, 0x00}, {}, "r008000 r008001", 0x8002},
    {"REP", true, true, false, 0x0000, {0xC2, 0x30}, {}, "r008000 r008001 i"},
    {"SEP", false, false, false, 0x0000, {0xE2, 0x30}, {}, "r008000 r008001 i"},
    {"PHP", false, false, false, 0x0000, {0x08}, {}, "r008000 i w001FF0"},
    {"PHA 16-bit", false, false, false, 0x0000, {0x48}, {}, "r008000 i w001FF0 w001FEF"},
    {"PHX 8-bit", false, true, false, 0x0000, {0xDA}, {}, "r008000 i w001FF0"},
    {"PHD", true, true, false, 0x0000, {0x0B}, {}, "r008000 i w001FF0 w001FEF"},
    {"PLP", false, false, false, 0x0000, {0x28}, {}, "r008000 i i r001FF1"},
    {"PLA 16-bit", false, false, false, 0x0000, {0x68}, {}, "r008000 i i r001FF1 r001FF2"},
    {"PLB", false, false, false, 0x0000, {0xAB}, {}, "r008000 i i r001FF1"},
    {"PLD", true, true, false, 0x0000, {0x2B}, {}, "r008000 i i r001FF1 r001FF2"},
    {"PEA", true, true, false, 0x0000, {0xF4, 0x34, 0x12}, {}, "r008000 r008001 r008002 w001FF0 w001FEF"},
    {"PEI, unaligned dp", true, true, false, 0x0001, {0xD4, 0x12}, {}, "r008000 r008001 i r000013 r000014 w001FF0 w001FEF"},
    {"PER", true, true, false, 0x0000, {0x62, 0x34, 0x12}, {}, "r008000 r008001 r008002 i w001FF0 w001FEF"},
    {"JMP abs", true, true, false, 0x0000, {0x4C, 0x34, 0x12}, {}, "r008000 r008001 r008002", 0x1234},
    {"JML long", true, true, false, 0x0000, {0x5C, 0x34, 0x12, 0x05}, {}, "r008000 r008001 r008002 r008003", 0x051234},
    {"JMP (abs) reads its pointer in bank 0", true, true, false, 0x0000, {0x6C, 0x00, 0x90}, {{0x9000, 0x78}, {0x9001, 0x56}},
     "r008000 r008001 r008002 r009000 r009001", 0x5678, 0x0010, 0x0020, 0x1FF0, 0x00},
    {"JMP (abs,X) reads its pointer in bank k", true, false, false, 0x0000, {0x7C, 0xFF, 0xFF}, {{0x05000F, 0x78}, {0x050010, 0x56}},
     "r058000 r058001 r058002 i r05000F r050010", 0x055678, 0x0010, 0x0020, 0x1FF0, 0x05},
    {"JMP (abs) wraps its pointer in bank 0", true, true, false, 0x0000, {0x6C, 0xFF, 0xFF}, {{0xFFFF, 0x78}, {0x0000, 0x56}},
     "r008000 r008001 r008002 r00FFFF r000000", 0x5678},
    {"JML [abs] wraps its pointer in bank 0", true, true, false, 0x0000, {0xDC, 0xFE, 0xFF},
     {{0xFFFE, 0x78}, {0xFFFF, 0x56}, {0x0000, 0x03}}, "r008000 r008001 r008002 r00FFFE r00FFFF r000000", 0x035678},
    {"JML [abs]", true, true, false, 0x0000, {0xDC, 0x00, 0x90}, {{0x9000, 0x78}, {0x9001, 0x56}, {0x9002, 0x03}},
     "r008000 r008001 r008002 r009000 r009001 r009002", 0x035678},
    {"JSR abs", true, true, false, 0x0000, {0x20, 0x34, 0x12}, {}, "r008000 r008001 r008002 i w001FF0 w001FEF", 0x1234},
    {"JSL", true, true, false, 0x0000, {0x22, 0x34, 0x12, 0x05}, {}, "r008000 r008001 r008002 w001FF0 i r008003 w001FEF w001FEE",
     0x051234},
    {"JSR (abs,X) pushes between its operand bytes", true, true, false, 0x0000, {0xFC, 0x00, 0x90}, {{0x9010, 0x78}, {0x9011, 0x56}},
     "r008000 r008001 w001FF0 w001FEF r008002 i r009010 r009011", 0x5678},
    {"RTS", true, true, false, 0x0000, {0x60}, {{0x1FF1, 0x33}, {0x1FF2, 0x12}}, "r008000 i i r001FF1 r001FF2 i", 0x1234},
    {"RTL", true, true, false, 0x0000, {0x6B}, {{0x1FF1, 0x33}, {0x1FF2, 0x12}, {0x1FF3, 0x04}}, "r008000 i i r001FF1 r001FF2 r001FF3",
     0x041234},
    {"RTI", true, true, false, 0x0000, {0x40}, {{0x1FF1, 0x30}, {0x1FF2, 0x34}, {0x1FF3, 0x12}, {0x1FF4, 0x04}},
     "r008000 i i r001FF1 r001FF2 r001FF3 r001FF4", 0x041234},
    {"RTI in emulation mode pulls K as well", true, true, true, 0x0000, {0x40},
     {{0x01F1, 0x30}, {0x01F2, 0x34}, {0x01F3, 0x12}, {0x01F4, 0x04}}, "r008000 i i r0001F1 r0001F2 r0001F3 r0001F4", 0x041234},
    {"BRK", true, true, false, 0x0000, {0x00, 0xEE}, {{0xFFE6, 0x00}, {0xFFE7, 0x90}},
     "r008000 r008001 w001FF0 w001FEF w001FEE w001FED r00FFE6 r00FFE7", 0x9000},
    {"COP in emulation mode uses the native frame and vector", true, true, true, 0x0000, {0x02, 0xEE}, {{0xFFE4, 0x00}, {0xFFE5, 0x90}},
     "r008000 r008001 w0001F0 w0001EF w0001EE w0001ED r00FFE4 r00FFE5", 0x9000},
    {"BRA", true, true, false, 0x0000, {0x80, 0x10}, {}, "r008000 r008001 i", 0x8012},
    {"BRA backwards across a page in emulation mode: no extra cycle", true, true, true, 0x0000, {0x80, 0x80}, {}, "r008000 r008001 i", 0x7F82},
    {"BEQ not taken", true, true, false, 0x0000, {0xF0, 0x10}, {}, "r008000 r008001", 0x8002},
    {"BRL", true, true, false, 0x0000, {0x82, 0x00, 0x10}, {}, "r008000 r008001 r008002 i", 0x9003},
    {"MVN", true, true, false, 0x0000, {0x54, 0x7F, 0x7E}, {}, "r008000 r008001 r008002 r7E0010 w7F0020 i i"},
    {"MVP", true, true, false, 0x0000, {0x44, 0x7F, 0x7E}, {}, "r008000 r008001 r008002 r7E0010 w7F0020 i i"},
    {"WAI", true, true, false, 0x0000, {0xCB}, {}, "r008000 i i"},
    {"STP", true, true, false, 0x0000, {0xDB}, {}, "r008000 i i"},
    // Stack steps stay in page 1 in emulation mode, for words as well.
    {"PHD in emulation mode wraps in page 1", true, true, true, 0x0000, {0x0B}, {}, "r008000 i w000100 w0001FF", -1, 0x0010, 0x0020, 0x0100},
    {"PLA in emulation mode wraps in page 1", true, true, true, 0x0000, {0x68}, {}, "r008000 i i r000100", -1, 0x0010, 0x0020, 0x01FF},
};

// Empty on purpose: it only carries the BusCase parameter. Each case creates and destroys its own
// bus in the test body, so no state passes from one row to the next.
class CpuBus : public ::testing::TestWithParam<BusCase> {};

// Expects a newly created bus. Condition flags are not set here, so the row "BEQ not taken"
// depends on the zero flag being clear already.
void prepare(TestBus* bus, const BusCase& c) {
  Cpu* cpu = bus->cpu;
  // For the block moves, A holds the number of bytes minus one, so 0 makes the MVN and MVP rows
  // move a single byte.
  cpu->a = 0x0000;
  cpu->x = c.x;
  cpu->y = c.y;
  cpu->sp = c.sp;
  cpu->dp = c.dp;
  // Differs from the code bank and from bank 0, so a trace shows which bank an access used: STZ
  // abs $1234 must appear as w7E1234, not w001234.
  cpu->db = 0x7E;
  cpu->k = c.k;
  cpu->pc = 0x8000;
  // Follows the register writes because those store plain 16-bit values whatever the mode: the COP
  // row stores sp $1FF0 and expects its first push at $01F0.
  testbus_setMode(cpu, c.e, c.mf, c.xf);
  // Code goes into the row's own bank: k 5 gives $058000, which is why that row's trace starts
  // with r058000.
  testbus_load(bus, (uint32_t(c.k) << 16) | 0x8000, c.code);
  // Written after the code, so an entry at an address the code occupies would replace that code
  // byte.
  for (auto [adr, val] : c.memory) bus->mem[adr] = val;
}

// Uses EXPECT throughout, so a wrong trace still lets the pc check and the final destroy run.
TEST_P(CpuBus, Cycles) {
  const BusCase& c = GetParam();
  TestBus* bus = testbus_create();
  prepare(bus, c);
  // Runs exactly one instruction, and its opcode fetch is the first item of the trace.
  cpu_runOpcode(bus->cpu);
  // Compared as text, so a failure prints both sequences in full. The row's name is added because
  // the generated test name loses its punctuation.
  EXPECT_EQ(testbus_format(bus->cycles), c.cycles) << c.name;
  if (c.pcAfter >= 0) {
    // Joins bank and pc to check both at once: after JSL, k 5 and pc $1234 give 0x051234. A jump
    // within the bank thereby also proves that k did not change.
    EXPECT_EQ((uint32_t(bus->cpu->k) << 16) | bus->cpu->pc, uint32_t(c.pcAfter)) << c.name;
  }
  testbus_destroy(bus);
}

// GoogleTest wants unique names made of letters, digits and underscores. "LDA (dp)" and "LDA [dp]"
// both turn into LDA__dp_, so the index keeps them apart: 9_LDA__dp_ and 16_LDA__dp_. Inserting a
// row therefore renames all the rows after it.
std::string caseName(const ::testing::TestParamInfo<BusCase>& info) {
  std::string name = std::to_string(info.index) + "_";
  // The cast matters because isalnum is undefined for negative values, which a plain char may
  // hold.
  for (const char* p = info.param.name; *p; p++) name += isalnum(uint8_t(*p)) ? *p : '_';
  return name;
}

// The first row runs as Kinds/CpuBus.Cycles/0_LDA_dp, which is the form a test filter needs.
INSTANTIATE_TEST_SUITE_P(Kinds, CpuBus, ::testing::ValuesIn(busCases), caseName);

// Every opcode in every width combination polls for interrupts exactly
// before its last bus cycle (WAI and STP do not poll: the wake-up step does).
// An NMI raised during cycle n is seen by the instruction if and only if its
// poll comes after cycle n.
TEST(CpuPoll, EveryOpcodePollsBeforeItsLastCycle) {
  // Emulation mode appears once, with both widths at 8 bits, since it allows no 16-bit registers.
  // The four native entries cover each pair of mf and xf.
  const struct {
    bool e, mf, xf;
  } modes[] = {{false, false, false}, {false, true, false}, {false, false, true}, {false, true, true}, {true, true, true}};
  // One bus serves all the runs, so the run lambda has to restore whatever an earlier instruction
  // may have changed.
  TestBus* bus = testbus_create();
  Cpu* cpu = bus->cpu;
  // Cycles count from 0, so a raiseAt of -1 never matches and the run gets no NMI.
  int cycle = 0, raiseAt = -1;
  // Captures cycle and raiseAt by reference, so each run can rearm the hook by setting them. Both
  // must outlive the bus, which is destroyed at the end of this scope.
  bus->onCycle = [&](TestBus& b, const TestBusCycle&) {
    // The increment happens on each call, whether or not the NMI is raised; number 0 is the opcode
    // fetch.
    if (cycle++ == raiseAt) cpu_nmi(b.cpu);
  };
  for (int op = 0; op < 256; op++) {
    if (op == 0xCB || op == 0xDB) continue;
    for (auto m : modes) {
      // Executes the opcode once from a fixed state with an NMI raised in cycle at, and returns
      // the cycle count and whether the poll saw an interrupt. The state must be identical each
      // time, because the count from the first run selects the cycles for the next two.
      auto run = [&](int at) {
        // Stores and pushes of the previous run could otherwise alter the operands or pointers
        // this run reads.
        testbus_clearWritten(bus);
        cpu->pc = 0x8000;
        // Lies in page 1, so the same value is valid in native and emulation mode.
        cpu->sp = 0x01F0;
        cpu->dp = 0x0001;  // take the optional direct-page cycle too
        // Fits in 8 bits yet crosses a page when added to the absolute operand: $3020 + $F0 =
        // $3110, so indexed reads take their optional cycle.
        cpu->x = 0x00F0;
        cpu->y = 0x00F0;
        cpu->a = 0x0001;  // block moves: two bytes left
        cpu->db = cpu->k = 0;
        // An NMI left pending by the previous run would make the last check fail, as that run must
        // end without one seen.
        cpu->nmiWanted = cpu->irqWanted = false;
        cpu->i = cpu->d = false;
        // Needed on every run, since instructions such as REP, SEP and XCE change the mode
        // themselves.
        testbus_setMode(cpu, m.e, m.mf, m.xf);
        // Three operand bytes are enough for the longest instructions, the four-byte long forms. A
        // shorter instruction leaves the rest unused.
        testbus_load(bus, 0x8000, {uint8_t(op), 0x20, 0x30, 0x40});
        // Reset after all the setup and just before execution, so that cycle numbers match
        // positions in bus->cycles.
        cycle = 0;
        raiseAt = at;
        cpu_runOpcode(cpu);
        return std::pair<int, bool>{int(bus->cycles.size()), cpu->intWanted};
      };
      // A run without an NMI, only to learn how many cycles this opcode takes in this mode.
      int total = run(-1).first;
      // Has to be an ASSERT: with a total of 1, total - 2 would be -1, the value that raises
      // nothing, and the next check would be meaningless.
      ASSERT_GE(total, 2) << "opcode " << op << " makes no cycle after its fetch";
      // In a four-cycle instruction, numbered 0 to 3, an NMI in cycle 2 must be seen. A poll that
      // comes too early fails here.
      EXPECT_TRUE(run(total - 2).second) << "opcode " << std::hex << op << ": NMI in the second-last cycle missed";
      // The other bound: an NMI in cycle 3 of those four must go unseen, so a poll that comes too
      // late fails here. Only a poll between the two cycles passes both checks.
      EXPECT_FALSE(run(total - 1).second) << "opcode " << std::hex << op << ": NMI in the last cycle seen";
    }
  }
  testbus_destroy(bus);
}

// The opcode table's operand lengths agree with how far the interpreter
// moves pc for every instruction that falls through.
TEST(CpuOpTable, LengthsMatchTheInterpreter) {
  for (int op = 0; op < 256; op++) {
    const CpuOpInfo& info = cpu_opTable[op];
    // Skips the special instructions except the eight named here, which continue with the next
    // instruction, so the distance pc moves is their length.
    if (info.kind == cpu_kindSpecial && info.mnemonic != cpu_mnREP && info.mnemonic != cpu_mnSEP &&
        info.mnemonic != cpu_mnWDM && info.mnemonic != cpu_mnPEA && info.mnemonic != cpu_mnPEI &&
        info.mnemonic != cpu_mnPER && info.mnemonic != cpu_mnPHA && info.mnemonic != cpu_mnPLA)
      continue;
    // Where pc ends after a branch depends on the condition and the offset, so it is no measure of
    // the length.
    if (info.kind == cpu_kindBranch) continue;
    for (int mode = 0; mode < 4; mode++) {
      // Bit 0 of mode is mf and bit 1 is xf: mode 2 means a 16-bit accumulator with 8-bit index
      // registers, where LDA #imm takes three bytes and LDX #imm two.
      bool mf = mode & 1, xf = mode & 2;
      // A new bus for each combination, so nothing an instruction wrote or switched reaches the
      // next one.
      TestBus* bus = testbus_create();
      Cpu* cpu = bus->cpu;
      cpu->pc = 0x8000;
      cpu->sp = 0x1F00;
      testbus_setMode(cpu, false, mf, xf);
      bus->mem[0x8000] = uint8_t(op);
      bus->mem[0x8001] = 0x00;  // SEP/REP #0: no mode change
      cpu_runOpcode(cpu);
      // pc starts on the opcode itself, so the length compared here includes the opcode byte: 1
      // for an instruction without operands. The mode in the message is the number whose bits give
      // mf and xf.
      EXPECT_EQ(cpu->pc - 0x8000, cpu_opLength(uint8_t(op), mf, xf))
          << cpu_mnemonicNames[info.mnemonic] << " opcode " << std::hex << op << " mode " << mode;
      testbus_destroy(bus);
    }
  }
}

}  // namespace
