// I/O accesses inside the fast window: the callbacks serve them with their
// time and effect alone and keep the window, except for writes of the
// registers the window depends on (interrupt enables, timers, DMA starts,
// the ROM speed), after which it is set anew. A loop reads and writes I/O
// registers between its work RAM arithmetic while IRQs land on it; one of
// those writes moves what the window depends on every pass. A machine with
// single steps must agree on the whole state after every frame.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "machine_test_util.h"

namespace {

struct IoCase {
  const char* name;
  uint8_t nmitimen;  // $4200
  uint16_t hTimer;
  uint16_t vTimer;
  uint16_t moved;   // the register the loop writes to every pass: counter x 181
  uint8_t andMask;  // applied to the counter first
  uint8_t orMask;   // and then
};

constexpr uint16_t irqAt = 0x8180;
constexpr uint32_t irqCount = 0x0022;  // 16-bit

std::vector<uint8_t> ioRom(const IoCase& c) {
  std::vector<uint8_t> rom = makeLoRom(0x8000);
  std::vector<uint8_t> code;
  auto put = [&code](std::initializer_list<int> bytes) {
    for (int b : bytes) code.push_back(static_cast<uint8_t>(b));
  };
  auto store = [&put](int value, int adr) { put({0xA9, value & 0xFF, 0x8D, adr & 0xFF, adr >> 8}); };
  put({0x78, 0x18, 0xFB, 0xC2, 0x10, 0xE2, 0x20});  // SEI CLC XCE REP #$10 SEP #$20
  put({0xA2, 0xFF, 0x1F, 0x9A});                    // LDX #$1FFF TXS
  store(c.hTimer & 0xFF, 0x4207);
  store(c.hTimer >> 8, 0x4208);
  store(c.vTimer & 0xFF, 0x4209);
  store(c.vTimer >> 8, 0x420A);
  store(0x01, 0x4300);  // channel 0: $2118/$2119 from $00:9000, 16 bytes
  store(0x18, 0x4301);
  store(0x00, 0x4302);
  store(0x90, 0x4303);
  store(0x00, 0x4304);
  store(0x0F, 0x2100);
  store(c.nmitimen, 0x4200);
  put({0x58});  // CLI
  size_t loop = code.size();
  put({0xE6, 0x30});                          // INC $30
  put({0xA5, 0x30, 0x8D, 0x02, 0x42});        // LDA $30 STA $4202
  put({0xA9, 0xB5, 0x8D, 0x03, 0x42});        // LDA #181 STA $4203
  put({0xAD, 0x16, 0x42, 0x85, 0x31});        // LDA $4216 STA $31: jumps 181 a pass
  put({0x29, c.andMask, 0x09, c.orMask});     // AND #m ORA #o
  put({0x8D, c.moved & 0xFF, c.moved >> 8});  // STA moved
  put({0xA9, 0x10, 0x8D, 0x05, 0x43});        // LDA #$10 STA $4305 (DMA length)
  put({0x8D, 0x21, 0x21, 0x8D, 0x22, 0x21});  // STA $2121 STA $2122
  put({0xAD, 0x12, 0x42, 0x85, 0x32});        // LDA $4212 STA $32
  put({0xC2, 0x20, 0xE6, 0x34, 0xE2, 0x20});  // REP #$20 INC $34 SEP #$20
  put({0x80, static_cast<int>(loop) - static_cast<int>(code.size() + 2)});  // BRA loop
  std::copy(code.begin(), code.end(), rom.begin());
  // The handler: acknowledge, latch the beam and keep H and V by the count
  // (whose low byte indexes rings at $1000 and $1100).
  const uint8_t handler[] = {
      0x08, 0xE2, 0x30, 0x48, 0xDA,           // PHP SEP #$30 PHA PHX: the loop may be in 16 bits
      0xAD, 0x11, 0x42,                       // LDA $4211
      0xAD, 0x37, 0x21,                       // LDA $2137
      0xA6, 0x22,                             // LDX $22
      0xAD, 0x3C, 0x21, 0x9D, 0x00, 0x10,     // LDA $213C STA $1000,X
      0xAD, 0x3D, 0x21, 0x9D, 0x00, 0x11,     // LDA $213D STA $1100,X
      0xAD, 0x3F, 0x21,                       // LDA $213F    resets the read toggles
      0xC2, 0x20, 0xE6, 0x22, 0xE2, 0x20,     // REP #$20 INC $22 SEP #$20
      0xFA, 0x68, 0x28, 0x40,                 // PLX PLA PLP RTI
  };
  std::copy(std::begin(handler), std::end(handler), rom.begin() + (irqAt - 0x8000));
  rom[0x7FEE] = irqAt & 0xFF;
  rom[0x7FEF] = irqAt >> 8;
  return rom;
}

TEST(IoWindow, WritesThatMoveTheWindowSetItAnew) {
  const IoCase cases[] = {
      // The compare position jumps over the line, back and forth.
      {"H timer rewritten", 0x11, 100, 0, 0x4207, 0xFF, 0x00},
      {"H timer high bit rewritten", 0x11, 0x20, 0, 0x4208, 0x01, 0x00},
      {"V timer rewritten", 0x21, 0, 10, 0x4209, 0x7F, 0x00},
      {"V timer high bit rewritten", 0x21, 0, 0x105, 0x420A, 0x01, 0x00},
      // The H IRQ switched on and off; and the V IRQ left on.
      {"IRQ enables rewritten", 0x11, 60, 0, 0x4200, 0x10, 0x21},
      // A DMA of the loop's length started every pass.
      {"DMA started", 0x11, 300, 0, 0x420B, 0x00, 0x01},
      // The ROM speed toggled: the loop runs in bank $00, the pages move.
      {"ROM speed toggled", 0x11, 200, 0, 0x420D, 0x01, 0x00},
      // Registers that keep the window: the divider and a DMA channel's length.
      {"divider", 0x11, 150, 0, 0x4206, 0xFF, 0x01},
      {"DMA registers", 0x11, 250, 0, 0x4306, 0x00, 0x00},
  };
  for (const IoCase& c : cases) {
    std::vector<uint8_t> rom = ioRom(c);
    Machine batched(rom), single(rom);
    single->singleStep = true;
    for (int frame = 1; frame <= 4; frame++) {
      snes_runFrame(batched);
      snes_runFrame(single);
      if (batched.save() != single.save()) {
        ADD_FAILURE() << c.name << ": the states differ after frame " << frame;
        break;
      }
    }
    uint16_t irqs = static_cast<uint16_t>(batched->ram[irqCount] | batched->ram[irqCount + 1] << 8);
    EXPECT_GE(irqs, 2) << c.name << ": the IRQs do not land as planned";
  }
}

}  // namespace
