// DMA and HDMA: the dmaState sequence, transfer patterns, the blocked
// combinations, cycle costs and HDMA tables.

#include <algorithm>
#include <cstring>
#include <tuple>

#include "machine_test_util.h"

namespace {

// Programs channel ch for a general DMA.
void setupDma(Snes* snes, int ch, uint8_t dmap, uint8_t bAdr, uint32_t src, uint16_t size) {
  uint16_t base = static_cast<uint16_t>(0x4300 + ch * 0x10);
  snes_write(snes, base + 0, dmap);
  snes_write(snes, base + 1, bAdr);
  snes_write(snes, base + 2, src & 0xFF);
  snes_write(snes, base + 3, (src >> 8) & 0xFF);
  snes_write(snes, base + 4, (src >> 16) & 0xFF);
  snes_write(snes, base + 5, size & 0xFF);
  snes_write(snes, base + 6, size >> 8);
}

// Starts the DMA with a timed write of $420B and lets it run at the second
// following access, as the CPU would.
void runDma(Snes* snes, uint8_t channels) {
  snes_cpuWrite(snes, 0x00420B, channels);
  snes_cpuIdle(snes, false);
  snes_cpuIdle(snes, false);
}

void setWramPort(Snes* snes, uint32_t adr) {
  snes_writeBBus(snes, 0x81, adr & 0xFF);
  snes_writeBBus(snes, 0x82, (adr >> 8) & 0xFF);
  snes_writeBBus(snes, 0x83, (adr >> 16) & 1);
}

TEST(Dma, StateSequenceRunsAtTheSecondAccess) {
  Machine m(makeLoRom(0x8000));
  setupDma(m, 0, 0x00, 0x80, 0x008000, 4);
  setWramPort(m, 0x100);
  snes_cpuWrite(m, 0x00420B, 0x01);
  EXPECT_EQ(m->dma->dmaState, 1);
  snes_cpuRead(m, 0x7E0000);
  EXPECT_EQ(m->dma->dmaState, 2);
  EXPECT_EQ(m->ramAdr, 0x100u) << "nothing moved yet";
  snes_cpuRead(m, 0x7E0000);
  EXPECT_EQ(m->dma->dmaState, 0);
  EXPECT_EQ(m->ramAdr, 0x104u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(m->ram[0x100 + i], m->cart->rom[i]);
  EXPECT_FALSE(m->dma->channel[0].dmaActive);
  EXPECT_EQ(m->dma->channel[0].size, 0);
  EXPECT_EQ(m->dma->channel[0].aAdr, 0x8004);
}

TEST(Dma, SecondWriteOfZeroCancels) {
  Machine m(makeLoRom(0x8000));
  setupDma(m, 3, 0x00, 0x80, 0x008000, 4);
  snes_cpuWrite(m, 0x00420B, 0x08);
  snes_cpuWrite(m, 0x00420B, 0x00);
  EXPECT_EQ(m->dma->dmaState, 0);
  for (int i = 0; i < 4; i++) snes_cpuIdle(m, false);
  EXPECT_EQ(m->ramAdr, 0u);
  for (const DmaChannel& ch : m->dma->channel) EXPECT_FALSE(ch.dmaActive);
}

TEST(Dma, SizeZeroMovesFullBankAndFixedFills) {
  Machine m(makeLoRom(0x8000));
  setupDma(m, 0, 0x08, 0x80, 0x008010, 0);  // fixed source
  m->ram[0x10000] = 0xEE;
  runDma(m, 0x01);
  uint8_t fill = m->cart->rom[0x10];
  int wrong = 0;
  for (int i = 0; i < 0x10000; i++) wrong += m->ram[i] != fill;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(m->ram[0x10000], 0xEE);
  EXPECT_EQ(m->ramAdr, 0x10000u);
  EXPECT_EQ(m->dma->channel[0].aAdr, 0x8010);
}

TEST(Dma, DecrementAndBankWrap) {
  Machine m(makeLoRom(0x8000));
  setupDma(m, 0, 0x10, 0x80, 0x008005, 4);  // decrement
  runDma(m, 0x01);
  for (int i = 0; i < 4; i++) EXPECT_EQ(m->ram[i], m->cart->rom[5 - i]);
  EXPECT_EQ(m->dma->channel[0].aAdr, 0x8001);
  // The A address wraps within its bank.
  m->ram[0xFFFE] = 0xA1;
  m->ram[0xFFFF] = 0xA2;
  m->ram[0x0000] = 0xA3;
  // WRAM to $2140 (an APU port), since the WRAM port cannot take WRAM.
  setupDma(m, 1, 0x00, 0x40, 0x7EFFFE, 3);
  runDma(m, 0x02);
  EXPECT_EQ(m->dma->channel[1].aAdr, 0x0001);
  EXPECT_EQ(m->dma->channel[1].aBank, 0x7E);
  EXPECT_EQ(m->apu->inPorts[0], 0xA3) << "last byte came from $7E:0000";
}

TEST(Dma, BAddressPatternsByMode) {
  // Four bytes to $2140-$2143 (the APU input ports): the last byte that
  // reached each port shows the pattern.
  struct Case {
    uint8_t mode;
    uint8_t ports[4];
  } cases[] = {
      {0, {0x44, 0, 0, 0}},       {1, {0x33, 0x44, 0, 0}}, {2, {0x44, 0, 0, 0}},    {3, {0x22, 0x44, 0, 0}},
      {4, {0x11, 0x22, 0x33, 0x44}}, {5, {0x33, 0x44, 0, 0}}, {6, {0x44, 0, 0, 0}}, {7, {0x22, 0x44, 0, 0}},
  };
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    const uint8_t data[4] = {0x11, 0x22, 0x33, 0x44};
    std::copy(data, data + 4, m->ram + 0x400);
    setupDma(m, 2, c.mode, 0x40, 0x7E0400, 4);
    runDma(m, 0x04);
    for (int p = 0; p < 4; p++) EXPECT_EQ(m->apu->inPorts[p], c.ports[p]) << "mode " << int(c.mode) << " port " << p;
  }
}

TEST(Dma, BlockedCombinations) {
  struct Case {
    const char* what;
    uint8_t dmap;
    uint8_t bAdr;
    uint32_t aAdr;
    uint32_t checkAdr;  // WRAM index to check
    bool expectOpenBus; // the byte there is the open-bus value
    uint32_t ramAdrAfter;
  } cases[] = {
      {"WRAM to WRAM port moves nothing", 0x00, 0x80, 0x7E0600, 0x0800, false, 0x800},
      {"WRAM port to WRAM writes open bus", 0x80, 0x80, 0x7E0600, 0x0600, true, 0x800},
      {"DMA registers as source give open bus", 0x00, 0x80, 0x004300, 0x0800, true, 0x801},
      {"PPU registers as source give open bus", 0x00, 0x80, 0x002100, 0x0800, true, 0x801},
      {"WRAM mirror against WRAM port is not usable", 0x80, 0x80, 0x000600, 0x0600, true, 0x800},
      {"WRAM mirror to WRAM port moves nothing", 0x00, 0x80, 0x800600, 0x0800, false, 0x800},
      {"MDMAEN as destination takes nothing", 0x80, 0x80, 0x00420B, 0x0800, false, 0x801},
      {"HDMAEN as destination takes nothing", 0x80, 0x80, 0x80420C, 0x0800, false, 0x801},
      {"PPU registers as destination: the B side is still read", 0x80, 0x80, 0x0021FF, 0x0800, false, 0x801},
  };
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    m->ram[0x600] = 0x5A;
    m->ram[0x800] = 0x5B;
    m->ram[0x50] = 0xC3;  // becomes the open-bus value before the DMA
    setupDma(m, 0, c.dmap, c.bAdr, c.aAdr, 1);
    setWramPort(m, 0x800);
    uint64_t c0 = m->cycles;
    snes_cpuWrite(m, 0x00420B, 0x01);
    snes_cpuRead(m, 0x000050);
    snes_cpuIdle(m, false);
    EXPECT_EQ(m->dma->dmaState, 0) << c.what;
    EXPECT_LT(m->cycles - c0, 200u) << c.what << ": one byte, no further transfers";
    EXPECT_EQ(m->ramAdr, c.ramAdrAfter) << c.what;
    uint8_t before = c.checkAdr == 0x600 ? 0x5A : 0x5B;
    EXPECT_EQ(m->ram[c.checkAdr], c.expectOpenBus ? 0xC3 : before) << c.what;
    for (const DmaChannel& ch : m->dma->channel) {
      EXPECT_FALSE(ch.hdmaActive) << c.what << ": no channel enabled by the transfer";
    }
  }
}

TEST(Dma, CycleCosts) {
  // Master cycles of the access that runs the DMA, from the alignment to
  // the end of the access itself. Far from the refresh point and from HDMA.
  struct Case {
    int channels;
    int bytes;  // per channel
    int residue;  // cycles mod 8 before the access
    int access;   // 0 read $7E0000 (8), 1 idle (6), 2 read $004000 (12)
    uint64_t cycles;
  } cases[] = {
      {1, 1, 0, 0, 48}, {1, 1, 2, 0, 40}, {1, 3, 0, 1, 60}, {1, 2, 4, 1, 48},
      {2, 1, 0, 0, 64}, {1, 1, 6, 2, 48}, {3, 2, 0, 0, 104},
  };
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    uint8_t mask = 0;
    for (int ch = 0; ch < c.channels; ch++) {
      setupDma(m, ch, 0x00, 0x40, 0x7E0000, static_cast<uint16_t>(c.bytes));
      mask |= static_cast<uint8_t>(1 << ch);
    }
    snes_writeReg(m, 0x420B, mask);
    snes_cpuIdle(m, false);
    ASSERT_EQ(m->dma->dmaState, 2);
    m->vPos = 20;
    m->hPos = 600;
    m->cycles = 8000 + static_cast<uint64_t>(c.residue);
    uint64_t c0 = m->cycles;
    switch (c.access) {
      case 0: snes_cpuRead(m, 0x7E0000); break;
      case 1: snes_cpuIdle(m, false); break;
      default: snes_cpuRead(m, 0x004000); break;
    }
    EXPECT_EQ(m->cycles - c0, c.cycles) << c.channels << " x " << c.bytes << " residue " << c.residue;
    EXPECT_EQ(m->dma->dmaState, 0);
  }
}

TEST(Dma, RegistersReadBack) {
  Machine m(makeLoRom(0x8000));
  // Reset values.
  EXPECT_EQ(snes_read(m, 0x004370), 0xFF);
  EXPECT_EQ(snes_read(m, 0x004375), 0xFF);
  EXPECT_EQ(m->dma->channel[7].mode, 7);
  for (int reg = 0; reg < 16; reg++) snes_write(m, static_cast<uint16_t>(0x4350 + reg), static_cast<uint8_t>(0x10 + reg));
  m->openBus = 0x99;
  uint8_t expected[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                          0x18, 0x19, 0x1A, 0x1F, 0x99, 0x99, 0x99, 0x1F};
  for (int reg = 0; reg < 16; reg++) {
    m->openBus = 0x99;
    EXPECT_EQ(snes_rread(m, static_cast<uint16_t>(0x4350 + reg)), expected[reg]) << "$435" << std::hex << reg;
  }
  snes_write(m, 0x004350, 0xE5);
  const DmaChannel& ch = m->dma->channel[5];
  EXPECT_EQ(ch.mode, 5);
  EXPECT_FALSE(ch.fixed);
  EXPECT_FALSE(ch.decrement);
  EXPECT_TRUE(ch.unusedBit);
  EXPECT_TRUE(ch.indirect);
  EXPECT_TRUE(ch.fromB);
  EXPECT_EQ(snes_rread(m, 0x004350), 0xE5);
  // The last register of the block, in a mirror bank.
  snes_write(m, 0xBF437F, 0x3C);
  EXPECT_EQ(m->dma->channel[7].unusedByte, 0x3C);
  EXPECT_EQ(snes_rread(m, 0x80437B), 0x3C);
}

// ---- HDMA ----

void setupHdma(Snes* snes, int ch, uint8_t dmap, uint8_t bAdr, uint32_t table, uint8_t indBank = 0) {
  uint16_t base = static_cast<uint16_t>(0x4300 + ch * 0x10);
  snes_write(snes, base + 0, dmap);
  snes_write(snes, base + 1, bAdr);
  snes_write(snes, base + 2, table & 0xFF);
  snes_write(snes, base + 3, (table >> 8) & 0xFF);
  snes_write(snes, base + 4, (table >> 16) & 0xFF);
  snes_write(snes, base + 7, indBank);
}

// Runs lines 0 to lines-1 and records, per line, what the line's HDMA wrote
// to APU port p (0 when nothing).
std::vector<uint8_t> portPerLine(Machine& m, int port, int lines) {
  std::vector<uint8_t> seen;
  for (int v = 0; v < lines; v++) {
    m.idleUntil(v, 600);
    m->apu->inPorts[port] = 0;
    m.idleUntil(v, 1200);
    seen.push_back(m->apu->inPorts[port]);
  }
  return seen;
}

TEST(Hdma, DirectTableWithPlainAndRepeatEntries) {
  Machine m(makeLoRom(0x8000));
  const uint8_t table[] = {0x02, 0xA1, 0x83, 0xB1, 0xB2, 0xB3, 0x01, 0xC1, 0x00};
  std::copy(std::begin(table), std::end(table), m->ram + 0x2000);
  setupHdma(m, 1, 0x00, 0x40, 0x7E2000);
  snes_write(m, 0x00420C, 0x02);
  std::vector<uint8_t> expected = {0xA1, 0x00, 0xB1, 0xB2, 0xB3, 0xC1, 0x00, 0x00};
  EXPECT_EQ(portPerLine(m, 0, 8), expected);
  EXPECT_TRUE(m->dma->channel[1].terminated);
  EXPECT_EQ(m->dma->channel[1].tableAdr, 0x2009);
  // The next frame starts the table again.
  while (m->vPos != 0) snes_cpuIdle(m, false);
  EXPECT_EQ(portPerLine(m, 0, 3), (std::vector<uint8_t>{0xA1, 0x00, 0xB1}));
}

TEST(Hdma, IndirectTable) {
  Machine m(makeLoRom(0x8000));
  const uint8_t table[] = {0x82, 0x00, 0x31, 0x01, 0x10, 0x31, 0x00};
  const uint8_t data[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  std::copy(std::begin(table), std::end(table), m->ram + 0x3000);
  std::copy(std::begin(data), std::end(data), m->ram + 0x3100);
  m->ram[0x3110] = 0x77;
  m->ram[0x3111] = 0x88;
  setupHdma(m, 2, 0x41, 0x42, 0x7E3000, 0x7E);  // indirect, mode 1: ports 2 and 3
  snes_write(m, 0x00420C, 0x04);
  std::vector<uint8_t> expected = {0x11, 0x33, 0x77, 0x00};
  EXPECT_EQ(portPerLine(m, 2, 4), expected);
  EXPECT_TRUE(m->dma->channel[2].terminated);
  // The last active channel's terminator skips the address's low byte.
  EXPECT_EQ(m->dma->channel[2].tableAdr, 0x3007 + 1);
  EXPECT_EQ(m->dma->channel[2].size & 0xFF, 0);
}

TEST(Hdma, EmptyTableTerminatesAtInitialisation) {
  Machine m(makeLoRom(0x8000));
  m->ram[0x2000] = 0x00;
  m->ram[0x2001] = 0x99;
  setupHdma(m, 0, 0x00, 0x40, 0x7E2000);
  snes_write(m, 0x00420C, 0x01);
  EXPECT_EQ(portPerLine(m, 0, 3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_TRUE(m->dma->channel[0].terminated);
}

TEST(Hdma, TakesOverAChannelEnabledForDma) {
  Machine m(makeLoRom(0x8000));
  m->ram[0x2000] = 0x01;
  setupHdma(m, 4, 0x00, 0x40, 0x7E2000);
  snes_write(m, 0x00420C, 0x10);
  m->dma->channel[4].dmaActive = true;
  m.idleUntil(0, 100);  // past the initialisation at hPos 16
  EXPECT_FALSE(m->dma->channel[4].dmaActive);
}

TEST(Hdma, LineCost) {
  // One channel, one byte per line from a repeat entry, triggered by an idle
  // cycle with cycles aligned to 8: align 8, 8, one byte 8, table step 8,
  // then align the 32 cycles to the 6-cycle access (4), then the access.
  Machine m(makeLoRom(0x8000));
  const uint8_t table[] = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::copy(std::begin(table), std::end(table), m->ram + 0x2000);
  setupHdma(m, 0, 0x00, 0x40, 0x7E2000);
  snes_write(m, 0x00420C, 0x01);
  m.idleUntil(3, 0);
  while (!m->dma->hdmaRunRequested) snes_cpuIdle(m, false);
  m->cycles = (m->cycles + 7) & ~7ull;
  uint64_t c0 = m->cycles;
  snes_cpuIdle(m, false);
  EXPECT_EQ(m->cycles - c0, 8u + 8 + 8 + 8 + 4 + 6);
  EXPECT_EQ(m->apu->inPorts[0], 4) << "line 3's byte";
}


TEST(Hdma, IndirectTerminatorsAndTheLastActiveChannel) {
  // Two indirect channels whose tables end on the same line. Only the
  // highest-numbered channel still running skips the low address byte of
  // its terminator; the other reads both bytes. Cycles from an aligned idle
  // access: align 8, 8, two bytes 8 + 8, table steps 8 + 8 + 8 (channel 1)
  // and 8 + 8 (channel 3), close the 72 cycles on the 6-cycle grid (6), then
  // the access.
  Machine m(makeLoRom(0x8000));
  const uint8_t table[] = {0x01, 0x00, 0x31, 0x00, 0xAB, 0xCD};
  std::copy(std::begin(table), std::end(table), m->ram + 0x3000);
  std::copy(std::begin(table), std::end(table), m->ram + 0x3040);
  m->ram[0x3041] = 0x10;
  m->ram[0x3100] = 0x11;
  m->ram[0x3110] = 0x22;
  setupHdma(m, 1, 0x40, 0x40, 0x7E3000, 0x7E);
  setupHdma(m, 3, 0x40, 0x41, 0x7E3040, 0x7E);
  // Channel 5's table is empty: it ended at the frame's start and does not
  // count as the last active channel.
  m->ram[0x3080] = 0x00;
  setupHdma(m, 5, 0x40, 0x42, 0x7E3080, 0x7E);
  snes_write(m, 0x00420C, 0x2A);
  m.idleUntil(0, 200);
  while (!m->dma->hdmaRunRequested) snes_cpuIdle(m, false);
  m->cycles = (m->cycles + 7) & ~7ull;
  uint64_t c0 = m->cycles;
  snes_cpuIdle(m, false);
  EXPECT_EQ(m->cycles - c0, 8u + 8 + 8 + 8 + 24 + 16 + 6 + 6);
  EXPECT_EQ(m->apu->inPorts[0], 0x11);
  EXPECT_EQ(m->apu->inPorts[1], 0x22);
  struct Expect {
    int ch;
    uint16_t tableAdr, size;
  } expects[] = {{1, 0x3006, 0xCDAB}, {3, 0x3045, 0xAB00}};
  for (const Expect& e : expects) {
    const DmaChannel& ch = m->dma->channel[e.ch];
    EXPECT_TRUE(ch.terminated) << "channel " << e.ch;
    EXPECT_EQ(ch.tableAdr, e.tableAdr) << "channel " << e.ch;
    EXPECT_EQ(ch.size, e.size) << "channel " << e.ch;
  }
}

TEST(Hdma, LineTransferInsideADmaServesHdmaAndEndsTheDmaOnItsChannel) {
  // A general DMA long enough to cross hPos 1104: the HDMA line transfer
  // runs in one of its wait cycles, and since channel 0 is also enabled for
  // HDMA it clears dmaActive, ending the DMA after the byte in progress.
  Machine m(makeLoRom(0x8000));
  m->ram[0x2000] = 0x8A;  // channel 1: repeat entry, one byte for each of 10 lines
  for (int n = 0; n < 10; n++) m->ram[0x2001 + n] = static_cast<uint8_t>(0x50 + n);
  setupHdma(m, 1, 0x00, 0x40, 0x7E2000);
  snes_write(m, 0x00420C, 0x02);
  m.idleUntil(5, 100);
  snes_write(m, 0x00420C, 0x03);  // channel 0 joins after the frame's start
  setupDma(m, 0, 0x00, 0x80, 0x008000, 0x2000);
  m->apu->inPorts[0] = 0;
  runDma(m, 0x01);
  const DmaChannel& ch = m->dma->channel[0];
  EXPECT_EQ(m->dma->dmaState, 0);
  EXPECT_FALSE(ch.dmaActive);
  EXPECT_EQ(m->vPos, 5) << "stopped at the first line transfer, not after 8 KiB";
  EXPECT_GT(m->hPos, 1104);
  ASSERT_GT(ch.size, 0);
  uint32_t moved = 0x2000u - ch.size;
  EXPECT_EQ(m->ramAdr, moved);
  EXPECT_GT(moved, 50u);
  EXPECT_EQ(memcmp(m->ram, m->cart->rom, moved), 0);
  EXPECT_EQ(m->apu->inPorts[0], 0x55) << "channel 1's line transfer ran during the DMA";
}

TEST(Dma, FromBBusIntoCartridgeRam) {
  // The WRAM port read out into cartridge RAM, in a system bank (HiROM
  // $20:6000) and in a bank with bit 6 set (LoROM $70:0010).
  struct Case {
    bool hirom;
    uint32_t aAdr;
    uint32_t ramIndex;
  } cases[] = {{true, 0x206000, 0x0000}, {true, 0xBF7FF0, 0x1FF0}, {false, 0x700010, 0x0010}};
  HeaderFields fields;
  fields.chipsByte = 0x02;
  fields.ramByte = 0x03;  // 8 KiB
  for (const Case& c : cases) {
    Machine m(c.hirom ? makeHiRom(0x10000, fields) : makeLoRom(0x10000, fields));
    const uint8_t data[4] = {0x91, 0x92, 0x93, 0x94};
    std::copy(data, data + 4, m->ram + 0x1234);
    setWramPort(m, 0x1234);
    setupDma(m, 0, 0x80, 0x80, c.aAdr, 4);
    runDma(m, 0x01);
    EXPECT_EQ(m->ramAdr, 0x1238u) << std::hex << c.aAdr;
    EXPECT_EQ(memcmp(m->cart->ram + c.ramIndex, data, 4), 0) << std::hex << c.aAdr;
  }
}

TEST(Hdma, InitialisationCost) {
  // Cycles of the idle access that serves the frame's initialisation
  // request, with cycles aligned to 8: align 8, 8, then 8 per enabled
  // channel and 16 more for each indirect one, closed on the 6-cycle grid,
  // then the access. Without an enabled channel the request costs nothing.
  struct Case {
    uint8_t direct, indirect;  // channel masks
    uint64_t cycles;
  } cases[] = {
      {0x00, 0x00, 6},                      // nothing enabled
      {0x01, 0x00, 8 + 8 + 8 + 6 + 6},      // 24, closed to 30
      {0x00, 0x04, 8 + 8 + 24 + 2 + 6},     // 40, closed to 42
      {0x81, 0x10, 8 + 8 + 8 + 8 + 24 + 4 + 6},  // 56, closed to 60
  };
  for (const Case& c : cases) {
    Machine m(makeLoRom(0x8000));
    m->ram[0x2000] = 0x01;
    for (int ch = 0; ch < 8; ch++) {
      if ((c.direct | c.indirect) >> ch & 1) setupHdma(m, ch, (c.indirect >> ch & 1) ? 0x40 : 0x00, 0x40, 0x7E2000, 0x7E);
    }
    snes_write(m, 0x00420C, c.direct | c.indirect);
    while (!m->dma->hdmaInitRequested) snes_runCycle(m);
    m->cycles = (m->cycles + 7) & ~7ull;
    uint64_t c0 = m->cycles;
    snes_cpuIdle(m, false);
    EXPECT_EQ(m->cycles - c0, c.cycles) << "direct " << int(c.direct) << " indirect " << int(c.indirect);
    EXPECT_FALSE(m->dma->hdmaInitRequested);
  }
}

TEST(Hdma, FrameInitialisationInsideADma) {
  // An 8 KiB DMA started late in the frame runs across line 0: the
  // initialisation and line 0's transfer happen in its wait cycles.
  Machine m(makeLoRom(0x8000));
  const uint8_t table[] = {0x01, 0x77, 0x00};
  std::copy(std::begin(table), std::end(table), m->ram + 0x2000);
  m.idleUntil(250, 100);
  setupHdma(m, 1, 0x00, 0x40, 0x7E2000);
  snes_write(m, 0x00420C, 0x02);
  setupDma(m, 0, 0x00, 0x80, 0x008000, 0x2000);
  runDma(m, 0x01);
  EXPECT_EQ(m->frames, 1u);
  EXPECT_GT(m->vPos, 0);
  EXPECT_EQ(m->ramAdr, 0x2000u) << "the DMA ran to its end";
  EXPECT_EQ(m->apu->inPorts[0], 0x77);
  EXPECT_TRUE(m->dma->channel[1].terminated);
  EXPECT_EQ(m->dma->channel[1].tableAdr, 0x2003);
}

struct SlotCase {
  const char* what;
  int v, h;  // where the transfer is started
  uint8_t nmitimen;
  uint16_t hTimer, vTimer;
  uint16_t bytes;  // of a DMA on channel 0 with the WRAM port at $1000; 0 for none
  uint8_t dmap, bAdr;
  uint32_t source;
  bool intoNmitimen;  // then a DMA into $4200 that turns the H IRQ on
  uint32_t hdmaTable;  // of four bytes a line from the frame's start; 0 for none
  uint8_t hdmaDmap = 0x04, hdmaBAdr = 0x20;  // on channel 2
};

constexpr uint32_t fourBytes = 0x7E2000;  // 256 lines of 4 bytes, then the end

// The case on s, phase idle cycles after its position.
void runSlotCase(Snes* s, const SlotCase& c, int phase) {
  s->hTimer = c.hTimer;
  s->vTimer = c.vTimer;
  snes_writeReg(s, 0x4200, c.nmitimen);
  if (c.hdmaTable) {
    uint8_t* table = s->ram + (c.hdmaTable & 0x7FFF);
    for (int e = 0; e < 2; e++) {
      table[e * 513] = 0xFF;
      for (int i = 1; i <= 512; i++) table[e * 513 + i] = static_cast<uint8_t>(i * 3 + e);
    }
    table[2 * 513] = 0x00;
    setupHdma(s, 2, c.hdmaDmap, c.hdmaBAdr, c.hdmaTable, 0x7E);
    snes_write(s, 0x00420C, 0x04);
  }
  while (!(s->vPos == c.v && s->hPos >= c.h)) snes_cpuIdle(s, false);
  for (int i = 0; i < phase; i++) snes_cpuIdle(s, false);
  if (c.bytes) {
    for (int i = 0; i < 0x2000; i++) s->ram[i] = static_cast<uint8_t>(i * 5 + 1);
    setWramPort(s, 0x1000);
    setupDma(s, 0, c.dmap, c.bAdr, c.source, c.bytes);
    runDma(s, 0x01);
  }
  if (c.intoNmitimen) {
    // $4200 from the WRAM port: the H IRQ comes on with the third of 16
    // bytes, ahead of its compare position inside the transfer.
    std::fill(s->ram + 0x1000, s->ram + 0x1010, 0x10);
    s->ram[0x1000] = s->ram[0x1001] = 0x00;
    setWramPort(s, 0x1000);
    setupDma(s, 1, 0x88, 0x80, 0x004200, 16);
    runDma(s, 0x02);
  }
}

// DMA and HDMA slots inside their window are the time alone: against a
// machine that steps every slot, transfers that start just short of each
// event (the line render, the refresh, the HDMA run, the line end, the
// start of vertical blank and of the frame) at each residue of 8, with an
// H IRQ falling inside a transfer, a V IRQ that a DMA of TIMEUP records,
// the APU caught up to each write of its ports,
// the auto-joypad count and a DMA into $4200 that turns the H IRQ on
// halfway must leave both machines alike, and so must the HDMA of the
// lines and the frame that follow (one of them with its table at TIMEUP,
// so that the initialisation records the H IRQ after a DMA in vertical
// blank).
TEST(Dma, SlotsMatchSingleSteps) {
  constexpr uint8_t mode1 = 0x01, fixed = 0x08, down = 0x10, fromB = 0x80;
  const SlotCase cases[] = {
      {"render", 20, 470, 0x00, 0x1FF, 0x1FF, 24, mode1, 0x18, 0x008000, false, 0},
      {"refresh", 20, 500, 0x01, 0x1FF, 0x1FF, 16, mode1, 0x18, 0x008000, false, 0},
      {"hdma run", 20, 1040, 0x00, 0x1FF, 0x1FF, 40, mode1, 0x18, 0x008000, false, fourBytes},
      {"line end", 20, 1300, 0x00, 0x1FF, 0x1FF, 40, mode1, 0x18, 0x008000, false, 0},
      {"vblank", 224, 1200, 0x81, 0x1FF, 0x1FF, 200, mode1, 0x18, 0x008000, false, 0},
      {"frame", 261, 1100, 0x00, 0x1FF, 0x1FF, 400, mode1, 0x18, 0x008000, false, fourBytes},
      {"h irq", 30, 600, 0x10, 180, 0x1FF, 32, mode1, 0x18, 0x008000, false, 0},
      {"h irq in hdma", 40, 900, 0x10, 283, 0x1FF, 0, 0, 0, 0, false, fourBytes},
      {"h irq late in hdma", 40, 900, 0x10, 287, 0x1FF, 0, 0, 0, 0, false, fourBytes},
      {"v irq", 49, 1300, 0x20, 0x1FF, 50, 64, fixed, 0x80, 0x004211, false, fourBytes},
      {"h irq after a vblank dma", 230, 600, 0x30, 8, 0, 64, mode1, 0x18, 0x008000, false, 0x004211},
      {"joypad", 225, 100, 0x01, 0x1FF, 0x1FF, 300, mode1, 0x18, 0x008000, false, 0},
      {"into $4200", 60, 300, 0x00, 90, 0x1FF, 0, 0, 0, 0, true, 0},
      {"apu ports", 70, 900, 0x00, 0x1FF, 0x1FF, 64, 0x04, 0x40, 0x008000, false, fourBytes},
      // Runs of bytes: to the WRAM port, fixed, down, across the end of the
      // bank and out of the work RAM mirror, past $213F, around $21FF, and
      // into work RAM from the PPU.
      {"port", 80, 200, 0x00, 0x1FF, 0x1FF, 400, 0x00, 0x80, 0x009000, false, 0},
      {"port from the mirror", 80, 200, 0x00, 0x1FF, 0x1FF, 40, 0x00, 0x80, 0x001000, false, 0},
      {"fixed", 80, 200, 0x00, 0x1FF, 0x1FF, 40, mode1 | fixed, 0x18, 0x008123, false, 0},
      {"bank end", 80, 200, 0x00, 0x1FF, 0x1FF, 48, mode1, 0x18, 0x00FFF0, false, 0},
      {"down from the mirror", 80, 200, 0x00, 0x1FF, 0x1FF, 48, mode1 | down, 0x18, 0x000010, false, 0},
      {"out of the mirror", 80, 200, 0x00, 0x1FF, 0x1FF, 48, mode1, 0x18, 0x001FF0, false, 0},
      {"past $213F", 80, 200, 0x00, 0x1FF, 0x1FF, 24, mode1, 0x3F, 0x008000, false, 0},
      {"around $21FF", 80, 200, 0x00, 0x1FF, 0x1FF, 24, 0x04, 0xFE, 0x7E0100, false, 0},
      {"from the PPU", 80, 200, 0x00, 0x1FF, 0x1FF, 24, mode1 | fromB, 0x39, 0x7E0100, false, 0},
      // HDMA units: out of the work RAM mirror, past $213F, from the PPU and
      // through indirect addresses.
      {"hdma out of the mirror", 90, 200, 0x00, 0x1FF, 0x1FF, 0, 0, 0, 0, false, 0x001F00},
      {"hdma past $213F", 90, 200, 0x00, 0x1FF, 0x1FF, 0, 0, 0, 0, false, fourBytes, 0x04, 0x3E},
      {"hdma from the PPU", 90, 200, 0x00, 0x1FF, 0x1FF, 0, 0, 0, 0, false, fourBytes, 0x84, 0x34},
      {"indirect hdma", 90, 200, 0x00, 0x1FF, 0x1FF, 0, 0, 0, 0, false, fourBytes, 0x44, 0x20},
  };
  auto visible = [](Snes* s) {
    return std::make_tuple(s->hPos, s->vPos, s->frames, s->cycles, s->inIrq, s->irqCondition, s->inNmi,
                           s->inVblank, s->autoJoyTimer, s->cpu->irqWanted, s->cpu->nmiWanted);
  };
  for (const SlotCase& c : cases) {
    for (int phase = 0; phase < 4; phase++) {
      Machine batched(makeLoRom(0x8000)), single(makeLoRom(0x8000));
      single->singleStep = true;
      runSlotCase(batched, c, phase);
      runSlotCase(single, c, phase);
      EXPECT_EQ(visible(batched), visible(single)) << c.what << " phase " << phase;
      // Idle cycles, each IRQ acknowledged, so that each must come alike.
      for (int i = 0; i < 600; i++) {
        snes_cpuIdle(batched, false);
        snes_cpuIdle(single, false);
        ASSERT_EQ(visible(batched), visible(single)) << c.what << " phase " << phase << ", idle cycle " << i;
        if (batched->inIrq) {
          snes_readReg(batched, 0x4211);
          snes_readReg(single, 0x4211);
        }
      }
      EXPECT_EQ(batched.save(), single.save()) << c.what << " phase " << phase;
      // On into the next frame, through its HDMA initialisation.
      batched.idleUntil(2, 0);
      single.idleUntil(2, 0);
      EXPECT_EQ(visible(batched), visible(single)) << c.what << " phase " << phase << ", next frame";
      EXPECT_EQ(batched.save(), single.save()) << c.what << " phase " << phase << ", next frame";
    }
  }
}

}  // namespace
