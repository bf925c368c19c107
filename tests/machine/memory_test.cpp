// The CPU's view of the machine: access times with the memory refresh,
// routing, open bus, the WRAM port, the CPU-side registers and the joypad
// serial ports.

#include "machine_test_util.h"

namespace {

TEST(MemoryMap, AccessTimes) {
  struct Case {
    uint32_t adr;
    bool fastMem;
    int cycles;
  } cases[] = {
      {0x000000, false, 8},  {0x001FFF, false, 8},  {0x002000, false, 6},  {0x003FFF, false, 6},
      {0x004000, false, 12}, {0x0041FF, false, 12}, {0x004200, false, 6},  {0x005FFF, false, 6},
      {0x006000, false, 8},  {0x007FFF, false, 8},  {0x008000, false, 8},  {0x008000, true, 8},
      {0x808000, false, 8},  {0x808000, true, 6},   {0x800000, true, 8},   {0x804016, true, 12},
      {0x7E0000, true, 8},   {0x400000, true, 8},   {0xC00000, true, 6},   {0xFFFFFF, true, 6},
      {0x3F8000, true, 8},   {0xBF2100, true, 6},
  };
  Machine m(makeLoRom(0x8000));
  for (const Case& c : cases) {
    m->fastMem = c.fastMem;
    EXPECT_EQ(snes_getAccessTime(m, c.adr), c.cycles) << std::hex << c.adr << " fast " << c.fastMem;
  }
}

TEST(MemoryMap, BusCallbacksTakeAccessTimePlusRefresh) {
  struct Case {
    int hPos;
    int kind;  // 0 read $7E0000 (8), 1 write $002000 (6), 2 idle (6), 3 read $004016 (12)
    int cycles;
  } cases[] = {
      {530, 0, 48}, {536, 0, 8}, {526, 0, 8}, {530, 1, 46}, {528, 2, 6},
      {530, 2, 46}, {534, 2, 46}, {536, 2, 6}, {524, 3, 52}, {522, 3, 12},
  };
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    m->vPos = 20;
    m->hPos = static_cast<uint16_t>(c.hPos);
    uint64_t c0 = m->cycles;
    switch (c.kind) {
      case 0: snes_cpuRead(m, 0x7E0000); break;
      case 1: snes_cpuWrite(m, 0x002000, 0); break;
      case 2: snes_cpuIdle(m, false); break;
      default: snes_cpuRead(m, 0x004016); break;
    }
    EXPECT_EQ(m->cycles - c0, static_cast<uint64_t>(c.cycles)) << "hPos " << c.hPos << " kind " << c.kind;
  }
}

TEST(MemoryMap, ReadHappensAfterItsCycles) {
  // A read of $4212 that ends inside hblank sees it although it started
  // before.
  Machine m(makeLoRom(0x8000));
  m->vPos = 20;
  m->hPos = 1090;
  m->openBus = 0;
  EXPECT_EQ(snes_cpuRead(m, 0x004212) & 0x40, 0x40);
}

TEST(MemoryMap, WorkRamAndMirrors) {
  Machine m(makeLoRom(0x8000));
  snes_write(m, 0x7E1234, 0x5A);
  EXPECT_EQ(snes_read(m, 0x001234), 0x5A);
  EXPECT_EQ(snes_read(m, 0xBF1234), 0x5A);
  snes_write(m, 0x801FFF, 0xA5);
  EXPECT_EQ(m->ram[0x1FFF], 0xA5);
  snes_write(m, 0x7FFFFF, 0x11);
  EXPECT_EQ(m->ram[0x1FFFF], 0x11);
  // Bank $7F is not mirrored below $2000 of the system banks.
  snes_write(m, 0x7F0010, 0x22);
  EXPECT_NE(snes_read(m, 0x000010), 0x22);
}

TEST(MemoryMap, OpenBus) {
  Machine m(makeLoRom(0x8000));
  struct Case {
    uint32_t adr;
    uint8_t bus;
    uint8_t expected;
  } cases[] = {
      {0x002000, 0xAB, 0xAB},  // LoROM: unclaimed I/O area
      {0x006000, 0xCD, 0xCD},  // LoROM without RAM below $8000
      {0x002181, 0x3C, 0x3C},  // WRAM port address is write-only
      {0x002184, 0x3D, 0x3D},
      {0x004200, 0x77, 0x77},  // write-only CPU registers
      {0x00420F, 0x78, 0x78},
      {0x00430C, 0x79, 0x79},  // DMA $43xC-$43xE
      {0x00437E, 0x7A, 0x7A},
      {0x004016, 0xFF, 0xFC},  // bits 2-7 from the bus, no button held
      {0x004017, 0xFF, 0xFC},  // bits 2-4 always set
      {0x004017, 0x00, 0x1C},
      {0x004211, 0x55, 0x55},  // bits 0-6 from the bus
      {0x004210, 0xFF, 0x72},
      {0x004212, 0xFF, 0x7E},  // hblank at hPos 0; bits 1-5 from the bus
      {0x004212, 0x00, 0x40},
      {0x004213, 0xFF, 0x00},  // the latch line, not the bus
  };
  for (const Case& c : cases) {
    m->openBus = c.bus;
    EXPECT_EQ(snes_rread(m, c.adr), c.expected) << std::hex << c.adr;
  }
  // Every completed transfer becomes the open-bus value.
  snes_cpuWrite(m, 0x7E0000, 0x42);
  EXPECT_EQ(m->openBus, 0x42);
  m->ram[5] = 0x99;
  snes_cpuRead(m, 0x000005);
  EXPECT_EQ(m->openBus, 0x99);
  EXPECT_EQ(snes_cpuRead(m, 0x002000), 0x99);
}

TEST(MemoryMap, WramPort) {
  Machine m(makeLoRom(0x8000));
  snes_writeBBus(m, 0x81, 0xFF);
  snes_writeBBus(m, 0x82, 0xFF);
  snes_writeBBus(m, 0x83, 0x01);
  EXPECT_EQ(m->ramAdr, 0x1FFFFu);
  snes_write(m, 0x002180, 0x12);
  EXPECT_EQ(m->ram[0x1FFFF], 0x12);
  EXPECT_EQ(m->ramAdr, 0u) << "wraps to the start of WRAM";
  snes_write(m, 0x002180, 0x34);
  EXPECT_EQ(m->ram[0], 0x34);
  // Bit 0 of $2183 alone selects the upper 64 KiB.
  snes_writeBBus(m, 0x81, 0x10);
  snes_writeBBus(m, 0x82, 0x00);
  snes_writeBBus(m, 0x83, 0xFE);
  EXPECT_EQ(m->ramAdr, 0x00010u);
  snes_writeBBus(m, 0x83, 0x03);
  EXPECT_EQ(m->ramAdr, 0x10010u);
  m->ram[0x10010] = 0x56;
  m->ram[0x10011] = 0x78;
  EXPECT_EQ(snes_read(m, 0x002180), 0x56);
  EXPECT_EQ(snes_read(m, 0x002180), 0x78);
  EXPECT_EQ(m->ramAdr, 0x10012u);
}

TEST(MemoryMap, ApuPortsCatchTheApuUpFirst) {
  Machine m(makeLoRom(0x8000));
  for (int i = 0; i < 2000; i++) snes_cpuIdle(m, false);
  snes_settleApu(m);
  ASSERT_GT(m->apuCatchupCycles, 500.0);
  uint32_t apuBefore = m->apu->cycles;
  double owedBefore = m->apuCatchupCycles;
  uint64_t masterBefore = m->cycles;
  snes_cpuWrite(m, 0x002141, 0x5E);
  EXPECT_LT(m->apuCatchupCycles, 1.0) << "owed cycles run before the port changes";
  EXPECT_GT(m->apu->cycles - apuBefore, 500u);
  // Whatever the APU ran beyond or short of the debt stays in the balance.
  double owed = owedBefore + static_cast<double>(m->cycles - masterBefore) * apuCyclesPerMaster;
  EXPECT_NEAR(static_cast<double>(m->apu->cycles - apuBefore) + m->apuCatchupCycles, owed, 1e-6);
  EXPECT_EQ(m->apu->inPorts[1], 0x5E);
  // $2140-$217F mirror the four ports.
  snes_write(m, 0x00217E, 0x6F);
  EXPECT_EQ(m->apu->inPorts[2], 0x6F);
  for (int i = 0; i < 200; i++) snes_cpuIdle(m, false);
  m->apu->outPorts[3] = 0x71;
  EXPECT_EQ(snes_cpuRead(m, 0x00217F), 0x71);
  EXPECT_LT(m->apuCatchupCycles, 1.0);
}

TEST(CpuRegisters, MultiplyAndDivide) {
  struct Case {
    bool divide;
    uint16_t a;  // multiplicand or dividend
    uint8_t b;   // multiplier or divisor
    uint16_t quotient, result;  // $4214 and $4216 words
  } cases[] = {
      {false, 0xFF, 0xFF, 0x0101, 0xFE01}, {false, 0x00, 0x80, 0x0101, 0x0000},
      {false, 0x12, 0x34, 0x0101, 0x03A8}, {true, 0xFFFF, 0x01, 0xFFFF, 0x0000},
      {true, 1000, 7, 142, 6},             {true, 0x1234, 0x00, 0xFFFF, 0x1234},
      {true, 0x0000, 0x00, 0xFFFF, 0x0000}, {true, 5, 200, 0, 5},
  };
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    if (c.divide) {
      snes_write(m, 0x004204, c.a & 0xFF);
      snes_write(m, 0x004205, c.a >> 8);
      snes_write(m, 0x004206, c.b);
    } else {
      snes_write(m, 0x004202, static_cast<uint8_t>(c.a));
      snes_write(m, 0x004203, c.b);
    }
    // The result is there for the very next read, and reads do not disturb it.
    for (int i = 0; i < 2; i++) {
      uint16_t q = static_cast<uint16_t>(snes_read(m, 0x804214) | snes_read(m, 0x804215) << 8);
      uint16_t r = static_cast<uint16_t>(snes_read(m, 0x004216) | snes_read(m, 0x004217) << 8);
      EXPECT_EQ(q, c.quotient) << c.a << (c.divide ? " / " : " * ") << int(c.b);
      EXPECT_EQ(r, c.result) << c.a << (c.divide ? " / " : " * ") << int(c.b);
    }
  }
  // The multiplicand stays for several products; a division replaces the
  // product with its remainder.
  Machine m(makeLoRom(0x8000));
  snes_write(m, 0x004202, 10);
  snes_write(m, 0x004203, 3);
  EXPECT_EQ(m->multiplyResult, 30);
  snes_write(m, 0x004203, 4);
  EXPECT_EQ(m->multiplyResult, 40);
  snes_write(m, 0x004204, 9);
  snes_write(m, 0x004205, 0);
  snes_write(m, 0x004206, 4);
  EXPECT_EQ(m->multiplyResult, 1);
}

TEST(CpuRegisters, TimersAndFastRom) {
  Machine m(makeLoRom(0x8000));
  snes_write(m, 0x004207, 0x34);
  snes_write(m, 0x004208, 0xFF);
  snes_write(m, 0x004209, 0x56);
  snes_write(m, 0x00420A, 0x00);
  EXPECT_EQ(m->hTimer, 0x134);
  EXPECT_EQ(m->vTimer, 0x056);
  snes_write(m, 0x00420D, 0x03);
  EXPECT_TRUE(m->fastMem);
  EXPECT_EQ(snes_getAccessTime(m, 0x808000), 6);
  EXPECT_EQ(snes_getAccessTime(m, 0x008000), 8);
  snes_write(m, 0x00420D, 0x02);
  EXPECT_FALSE(m->fastMem);
  // $420E-$421F ignore writes.
  uint16_t product = m->multiplyResult;
  snes_write(m, 0x004216, 0x00);
  EXPECT_EQ(m->multiplyResult, product);
}

TEST(CpuRegisters, CounterLatchOnFallingEdgeOf4201) {
  Machine m(makeLoRom(0x8000));
  // Bit 7 low without a preceding high is no falling edge.
  snes_write(m, 0x004201, 0x00);
  EXPECT_FALSE(m->ppu->countersLatched);
  snes_write(m, 0x004201, 0x80);
  m->openBus = 0x11;
  EXPECT_EQ(snes_read(m, 0x004213), 0x80);
  m->vPos = 50;
  m->hPos = 400;
  snes_write(m, 0x004201, 0x00);
  m->openBus = 0xFF;
  EXPECT_EQ(snes_read(m, 0x004213), 0x00);
  EXPECT_TRUE(m->ppu->countersLatched);
}

TEST(Joypad, SerialReadThroughTheMemoryMap) {
  Machine m(makeLoRom(0x8000));
  const uint16_t held = 0x0A53;  // B, Y, Up, Left, A, R
  for (int b = 0; b < 12; b++) snes_setButtonState(m, 1, b, (held >> b) & 1);
  snes_setButtonState(m, 2, 3, true);  // Start on port 2
  m->openBus = 0;
  snes_write(m, 0x004016, 1);
  snes_write(m, 0x004016, 0);
  for (int i = 0; i < 20; i++) {
    int expected = i < 16 ? (held >> i) & 1 : 1;  // after 16 bits, 1s
    m->openBus = 0;
    EXPECT_EQ(snes_rread(m, 0x004016) & 3, expected) << "read " << i;
    m->openBus = 0;
    int expected2 = i < 16 ? (i == 3) : 1;
    EXPECT_EQ(snes_rread(m, 0x004017) & 3, expected2) << "port 2 read " << i;
  }
  // A write to $4017 latches nothing.
  snes_write(m, 0x004017, 1);
  snes_write(m, 0x004017, 0);
  m->openBus = 0;
  EXPECT_EQ(snes_rread(m, 0x004016) & 1, 1);
}

TEST(Joypad, LatchHeldHighAndReset) {
  Input* in = input_init(nullptr);
  input_reset(in);
  in->currentState = 0x0001;  // B
  input_latch(in, true);
  for (int i = 0; i < 5; i++) EXPECT_EQ(input_read(in), 1);
  EXPECT_EQ(in->latchedState, 0x8000) << "reloaded from the pad on every read";
  in->currentState = 0x0002;
  EXPECT_EQ(input_read(in), 0);
  input_latch(in, false);
  EXPECT_EQ(input_read(in), 1) << "Y after the reload";
  input_reset(in);
  EXPECT_EQ(in->currentState, 0x0002) << "reset does not release buttons";
  EXPECT_FALSE(in->latchLine);
  input_free(in);

  Machine m(makeLoRom(0x8000));
  snes_setButtonState(m, 1, 11, true);
  EXPECT_EQ(m->input1->currentState, 1 << 11);
  snes_setButtonState(m, 1, 15, true);
  EXPECT_EQ(m->input1->currentState, (1 << 11) | (1 << 15));
  snes_setButtonState(m, 1, 11, false);
  snes_setButtonState(m, 1, 40, true);  // out of range: ignored
  EXPECT_EQ(m->input1->currentState, 1 << 15);
  EXPECT_EQ(m->input2->currentState, 0);
}

}  // namespace
