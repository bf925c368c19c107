// The opcode table against the interpreter, and its disassembly syntax.

#include <gtest/gtest.h>

#include <string>

#include "cpu_optable.h"
#include "testbus.h"

namespace {

// Runs one opcode in native mode on a bus of its own, so no run sees another's writes, and returns
// the number of recorded cycles, opcode fetch included. Only the opcode byte is set; mf and xf
// pick 8-bit when true.
int cyclesOf(uint8_t opcode, bool mf, bool xf, std::string* trace = nullptr) {
  TestBus* bus = testbus_create();
  Cpu* cpu = bus->cpu;
  cpu->pc = 0x8000;
  cpu->sp = 0x1F00;
  cpu->db = 0x7E;
  testbus_setMode(cpu, false, mf, xf);
  bus->mem[0x8000] = opcode;
  cpu_runOpcode(cpu);
  int n = int(bus->cycles.size());
  // The text has to be taken before the bus and its cycle list are destroyed.
  if (trace) *trace = testbus_format(bus->cycles);
  testbus_destroy(bus);
  return n;
}

// Modes whose index cycle depends on the index width: a read skips it with an 8-bit index and no
// page crossing, while an instruction with the write flag takes it at either width, so its count
// does not change.
bool conditionalIndex(const CpuOpInfo& op) {
  return !op.writeFlag && (op.mode == cpu_modeAbx || op.mode == cpu_modeAby || op.mode == cpu_modeIdy);
}

// What the generator takes from the table (class, width flag, write flag)
// must be what the interpreter does: with zeroed memory and x = y = 0 no
// index crosses a page, so every cycle difference comes from those facts.
TEST(CpuOpTable, ClassesAndWidthsMatchTheInterpreter) {
  for (int code = 0; code < 256; code++) {
    const CpuOpInfo& op = cpu_opTable[code];
    if (op.kind != cpu_kindRead && op.kind != cpu_kindStore && op.kind != cpu_kindRmw) continue;
    const char* name = cpu_mnemonicNames[op.mnemonic];
    std::string trace;
    int narrow = cyclesOf(code, true, true, &trace);
    // Cycles are separated by spaces, so this is the start of the last one, whose first character
    // is its kind.
    size_t last = trace.rfind(' ') + 1;
    char lastKind = trace[last];
    if (op.kind == cpu_kindRead) {
      EXPECT_EQ(lastKind, 'r') << name << " $" << std::hex << code;
      EXPECT_EQ(trace.find('w'), std::string::npos) << name << " $" << std::hex << code;
    } else if (op.kind == cpu_kindStore) {
      EXPECT_EQ(lastKind, 'w') << name << " $" << std::hex << code;
      // The first write being the last cycle also proves that it is the only one.
      EXPECT_EQ(trace.find('w'), last) << name << " $" << std::hex << code;
    } else {
      EXPECT_EQ(trace.substr(last - 2, 2), "i ") << name << " $" << std::hex << code;
      EXPECT_EQ(lastKind, 'w') << name << " $" << std::hex << code;
    }
    // Extra cycles for 16-bit data: one more read or write, but both for a read-modify-write.
    int data = op.kind == cpu_kindRmw ? 2 : 1;
    int wideM = cyclesOf(code, false, true) - narrow;
    int wideX = cyclesOf(code, true, false) - narrow;
    int indexCycle = conditionalIndex(op) ? 1 : 0;
    if (op.width == cpu_widthM) {
      EXPECT_EQ(wideM, data) << name << " $" << std::hex << code;
      EXPECT_EQ(wideX, indexCycle) << name << " $" << std::hex << code;
    } else {
      ASSERT_EQ(op.width, cpu_widthX) << name << " $" << std::hex << code;
      EXPECT_EQ(wideM, 0) << name << " $" << std::hex << code;
      // LDX $1234,Y takes 4 cycles with 8-bit indexes and 6 with 16-bit ones: one for the high
      // byte, one for the index.
      EXPECT_EQ(wideX, data + indexCycle) << name << " $" << std::hex << code;
    }
  }
}

// The bytes must cover the whole instruction, since the disassembler gets no length for them;
// extra bytes show that an 8-bit immediate stops early.
struct DisCase {
  std::vector<uint8_t> bytes;
  bool mf, xf;
  const char* text;
};

// Branch targets count from the next instruction: BNE at $8000 with $FE gives $8002 - 2 = $8000.
// MVN stores the destination bank first but prints the source first.
const DisCase disCases[] = {
    {{0xA5, 0x12}, true, true, "LDA $12"},
    {{0xA9, 0x34, 0x12}, false, true, "LDA #$1234"},
    {{0xA9, 0x34, 0x12}, true, false, "LDA #$34"},
    {{0xA2, 0x34, 0x12}, true, false, "LDX #$1234"},
    {{0xC2, 0x30}, false, false, "REP #$30"},
    {{0x0A}, true, true, "ASL A"},
    {{0xB3, 0x05}, true, true, "LDA ($05,S),Y"},
    {{0xB7, 0x05}, true, true, "LDA [$05],Y"},
    {{0xA1, 0x05}, true, true, "LDA ($05,X)"},
    {{0xBF, 0x56, 0x34, 0x12}, true, true, "LDA $123456,X"},
    {{0xBE, 0x34, 0x12}, true, true, "LDX $1234,Y"},
    {{0xFC, 0x00, 0x90}, true, true, "JSR ($9000,X)"},
    {{0xDC, 0x00, 0x90}, true, true, "JML [$9000]"},
    {{0x6C, 0x00, 0x90}, true, true, "JMP ($9000)"},
    {{0xD0, 0xFE}, true, true, "BNE $8000"},
    {{0x82, 0xFD, 0xFF}, true, true, "BRL $8000"},
    {{0x54, 0x7F, 0x7E}, true, true, "MVN $7E,$7F"},
    {{0xF4, 0x34, 0x12}, true, true, "PEA $1234"},
    {{0xD4, 0x12}, true, true, "PEI ($12)"},
};

TEST(CpuOpTable, Disassembly) {
  for (const DisCase& c : disCases) {
    char text[32];
    int length = cpu_disassemble(text, sizeof text, 0x8000, c.bytes.data(), c.mf, c.xf);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(length, cpu_opLength(c.bytes[0], c.mf, c.xf)) << c.text;
  }
}

}  // namespace
