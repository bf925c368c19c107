// Every memory-operand opcode against its addressing mode, in register states
// chosen to sit on the wrap edges: unaligned and $FFxx direct pages, 16-bit
// indexes that carry out of the bank, data bank $FF, operands of $FF, a
// stack near the top of bank 0 and emulation mode. The expected cycles come
// from the mode's address arithmetic applied to the opcode table's mode,
// width, class and write flag, not from the interpreter, so a mode wired to
// the wrong opcode, a wrap in the wrong place or an index cycle taken by the
// wrong rule shows up here even when the cycle count stays the same.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cpu_optable.h"
#include "testbus.h"

namespace {

struct ModeState {
  const char* name;
  bool e, mf, xf;
  uint16_t dp, x, y, sp;
  uint8_t db, k;
  uint8_t operand[3];  // the bytes after the opcode
};

const ModeState modeStates[] = {
    {"aligned dp, small operands", false, true, true, 0x0000, 0x0010, 0x0020, 0x1FF0, 0x7E, 0x00, {0x34, 0x12, 0x7E}},
    {"8-bit, page crossings", false, true, true, 0x0001, 0x00F0, 0x00E0, 0x1FF0, 0x7E, 0x00, {0x40, 0x12, 0x7E}},
    {"16-bit, dp $FFFF wraps in bank 0", false, false, false, 0xFFFF, 0x0001, 0x0002, 0x1FF0, 0x7E, 0x00, {0xFF, 0xFF, 0xFF}},
    {"16-bit index carries out of the bank, db $FF", false, false, false, 0xFF00, 0xFFF0, 0xFFE0, 0xFFF8, 0xFF, 0x00,
     {0xF8, 0xFF, 0xFF}},
    {"8-bit A, 16-bit index", false, true, false, 0x0180, 0x1234, 0x00FF, 0x0100, 0x00, 0x00, {0xC0, 0xFF, 0x12}},
    {"16-bit A, 8-bit index without a crossing", false, false, true, 0x2000, 0x0005, 0x0006, 0x01FF, 0x12, 0x00,
     {0x10, 0x20, 0x30}},
    {"emulation mode, stack offsets leave page 1", true, true, true, 0x01FF, 0x00FF, 0x00FF, 0x01F0, 0x00, 0x00,
     {0xFF, 0xFF, 0x00}},
    {"emulation mode, page-aligned dp still leaves the page", true, true, true, 0x0100, 0x00FF, 0x00FF, 0x01FF, 0x00, 0x00,
     {0xFF, 0x80, 0x00}},
    {"code in bank $7E at the end of the bank", false, false, true, 0x0000, 0x0080, 0x0090, 0x1FF0, 0x80, 0x7E,
     {0x80, 0x80, 0x80}},
};

// Bank 0 holds a pattern so that pointers differ per address.
uint8_t pattern(uint32_t adr) { return uint8_t(adr * 0x9D + (adr >> 8) * 0x3B + 0x17); }

struct Expect {
  std::vector<TestBusCycle> cycles;
  const TestBus* bus;
  uint8_t read(uint32_t adr) {
    cycles.push_back({testbus_read, adr, 0, false});
    return bus->mem[adr];
  }
  void write(uint32_t adr) { cycles.push_back({testbus_write, adr, 0, false}); }
  void idle() { cycles.push_back({testbus_idle, 0, 0, false}); }
};

struct Place {
  uint32_t low, high;
  uint16_t pc;  // after the operand
};

// The mode's cycles and addresses as the addressing table states them.
Place expectMode(Expect* x, const ModeState& s, CpuMode mode, bool byte, bool write, uint16_t pcStart) {
  uint32_t k = uint32_t(s.k) << 16, db = uint32_t(s.db) << 16;
  uint16_t pc = pcStart;
  auto fetch = [&]() { return x->read(k | pc++); };
  auto dpIdle = [&]() {
    if (s.dp & 0xFF) x->idle();
  };
  auto b0 = [](uint32_t adr) { return adr & 0xFFFF; };
  auto w24 = [](uint32_t adr) { return adr & 0xFFFFFF; };
  auto indexIdle = [&](uint32_t base, uint16_t index) {
    bool samePage = ((base & 0xFFFF) >> 8) == (((base & 0xFFFF) + index) >> 8);
    if (write || !s.xf || !samePage) x->idle();
  };
  uint32_t low = 0, high = 0;
  switch (mode) {
    case cpu_modeImm:
      low = k | pc;
      high = k | uint16_t(pc + 1);
      pc += byte ? 1 : 2;
      break;
    case cpu_modeDp: case cpu_modeDpx: case cpu_modeDpy: {
      uint8_t o = fetch();
      dpIdle();
      uint16_t index = mode == cpu_modeDpx ? s.x : mode == cpu_modeDpy ? s.y : 0;
      if (mode != cpu_modeDp) x->idle();
      low = b0(s.dp + o + index);
      high = b0(s.dp + o + index + 1);
      break;
    }
    case cpu_modeIdp: case cpu_modeIdx: case cpu_modeIdy: {
      uint8_t o = fetch();
      dpIdle();
      uint16_t index = 0;
      if (mode == cpu_modeIdx) {
        x->idle();
        index = s.x;
      }
      uint32_t p = s.dp + o + index;
      uint16_t pointer = x->read(b0(p)) | (x->read(b0(p + 1)) << 8);
      if (mode == cpu_modeIdy) {
        indexIdle(pointer, s.y);
        low = w24(db + pointer + s.y);
      } else {
        low = db + pointer;
      }
      high = w24(low + 1);
      break;
    }
    case cpu_modeIdl: case cpu_modeIly: {
      uint8_t o = fetch();
      dpIdle();
      uint32_t p = s.dp + o;
      uint32_t pointer = x->read(b0(p)) | (x->read(b0(p + 1)) << 8) | (uint32_t(x->read(b0(p + 2))) << 16);
      low = mode == cpu_modeIly ? w24(pointer + s.y) : pointer;
      high = w24(low + 1);
      break;
    }
    case cpu_modeSr: case cpu_modeIsy: {
      uint8_t o = fetch();
      x->idle();
      low = b0(s.sp + o);
      high = b0(s.sp + o + 1);
      if (mode == cpu_modeIsy) {
        uint16_t pointer = x->read(low) | (x->read(high) << 8);
        x->idle();
        low = w24(db + pointer + s.y);
        high = w24(low + 1);
      }
      break;
    }
    case cpu_modeAbs: case cpu_modeAbx: case cpu_modeAby: {
      uint16_t w = fetch();
      w |= fetch() << 8;
      uint16_t index = 0;
      if (mode != cpu_modeAbs) {
        index = mode == cpu_modeAbx ? s.x : s.y;
        indexIdle(w, index);
      }
      low = w24(db + w + index);
      high = w24(low + 1);
      break;
    }
    case cpu_modeAbl: case cpu_modeAlx: {
      uint32_t l = fetch();
      l |= fetch() << 8;
      l |= uint32_t(fetch()) << 16;
      low = w24(l + (mode == cpu_modeAlx ? s.x : 0));
      high = w24(low + 1);
      break;
    }
    default:
      ADD_FAILURE() << "not a data mode: " << int(mode);
  }
  return {low, high, pc};
}

void expectOperation(Expect* x, CpuKind kind, bool byte, const Place& at) {
  switch (kind) {
    case cpu_kindRead:
      x->read(at.low);
      if (!byte) x->read(at.high);
      break;
    case cpu_kindStore:
      x->write(at.low);
      if (!byte) x->write(at.high);
      break;
    case cpu_kindRmw:
      x->read(at.low);
      if (!byte) x->read(at.high);
      x->idle();
      if (!byte) x->write(at.high);
      x->write(at.low);
      break;
    default:
      ADD_FAILURE() << "not a memory class: " << int(kind);
  }
}

TEST(CpuModes, EveryMemoryOpcodeFollowsItsModeArithmetic) {
  TestBus* bus = testbus_create();
  for (uint32_t adr = 0; adr < 0x10000; adr++) bus->mem[adr] = pattern(adr);
  int checked = 0;
  for (const ModeState& s : modeStates) {
    for (int code = 0; code < 256; code++) {
      const CpuOpInfo& op = cpu_opTable[code];
      if (op.kind != cpu_kindRead && op.kind != cpu_kindStore && op.kind != cpu_kindRmw) continue;
      Cpu* cpu = bus->cpu;
      uint16_t pcStart = s.k == 0x7E ? 0xFFFE : 0x8000;  // operand bytes wrap to $7E:0000
      uint32_t opAdr = (uint32_t(s.k) << 16) | pcStart;
      bus->mem[opAdr] = uint8_t(code);
      for (int n = 0; n < 3; n++) bus->mem[(uint32_t(s.k) << 16) | uint16_t(pcStart + 1 + n)] = s.operand[n];
      cpu->a = 0x5AA5;
      cpu->x = s.x;
      cpu->y = s.y;
      cpu->sp = s.sp;
      cpu->dp = s.dp;
      cpu->db = s.db;
      cpu->k = s.k;
      cpu->pc = pcStart;
      cpu->nmiWanted = cpu->irqWanted = false;
      cpu->d = false;
      testbus_setMode(cpu, s.e, s.mf, s.xf);
      bus->cycles.clear();

      bool byte = op.width == cpu_widthX ? s.xf || s.e : s.mf || s.e;
      Expect x{{}, bus};
      x.read(opAdr);
      Place at = expectMode(&x, s, op.mode, byte, op.writeFlag, uint16_t(pcStart + 1));
      expectOperation(&x, op.kind, byte, at);

      cpu_runOpcode(cpu);
      std::string what = std::string(cpu_mnemonicNames[op.mnemonic]) + " $" + [&] {
        char hex[8];
        snprintf(hex, sizeof hex, "%02X", code);
        return std::string(hex);
      }() + " in state \"" + s.name + "\"";
      EXPECT_EQ(testbus_format(bus->cycles), testbus_format(x.cycles)) << what;
      EXPECT_EQ(cpu->pc, at.pc) << what;
      checked++;
      // Undo what the instruction wrote so the next one sees the same memory.
      for (const TestBusCycle& c : bus->cycles)
        if (c.kind == testbus_write) bus->mem[c.adr] = c.adr < 0x10000 ? pattern(c.adr) : 0;
      bus->mem[opAdr] = 0;
    }
  }
  EXPECT_GT(checked, 9 * 170);
  testbus_destroy(bus);
}

}  // namespace
