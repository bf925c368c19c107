// Registers, memory ports, counters, open bus and the save-state block.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "ppu_test_util.h"

// Drives the PPU through its register ports and checks the bytes they return against the fields
// behind them: address steps, write latches, prefetch buffers, open bus. Most cases start from a
// new PpuFixture, so no latch or pointer leaks from one case to the next; within a case the order
// of port accesses is the thing under test. The PpuState tests then treat the saved state as a raw
// byte stream. They check it against a short table of hand-worked offsets and against
// stateOrder(), a list of the fields in stream order that fixes both the expected bytes and the
// members to compare after a load.
TEST(PpuRegisters, ResetLeavesDisplayBlankedWithUnitSteps) {
  PpuFixture f;
  // These values differ from the ones expected after the reset, so a field that the reset skips
  // shows up below.
  f.ppu->vram[5] = 0x1234;
  f.ppu->brightness = 9;
  f.ppu->pixelOutputFormat = ppu_pixelOutputFormatXBGR;
  ppu_reset(f.ppu);
  EXPECT_TRUE(f.ppu->forcedBlank);
  EXPECT_EQ(f.ppu->brightness, 0);
  EXPECT_EQ(f.ppu->vramIncrement, 1);
  EXPECT_EQ(f.ppu->mosaicSize, 1);
  EXPECT_EQ(f.ppu->mosaicStartLine, 1);
  EXPECT_EQ(f.ppu->vram[5], 0);
  EXPECT_EQ(f.ppu->snes, f.snes.get());
  EXPECT_EQ(f.ppu->pixelOutputFormat, ppu_pixelOutputFormatXBGR);  // survives reset
}

// The address write fills a read buffer. A read on the stepping port returns a byte of that
// buffer, refills it from the current address and steps last. From $1230 with step 1, the first
// read returns word $1230 and refills from $1230 again, the second returns the same byte and
// refills from $1231, which leaves the pointer at $1232.
TEST(PpuRegisters, VramReadPortPrefetchesThenSteps) {
  struct Case {
    int vmain;      // $2115
    int readReg;    // the port that refills and steps
    int otherReg;   // the port that only returns its byte
    int step;
  };
  // Bit 7 of $2115 picks the port that steps: clear for $2139, set for $213A. The low two bits
  // pick the distance: 0 gives 1, 1 gives 32, and both 2 and 3 give 128.
  const Case cases[] = {{0x00, 0x2139, 0x213A, 1},
                        {0x80, 0x213A, 0x2139, 1},
                        {0x01, 0x2139, 0x213A, 32},
                        {0x82, 0x213A, 0x2139, 128},
                        {0x03, 0x2139, 0x213A, 128}};
  for (const Case& c : cases) {
    PpuFixture f;
    // Gives the two bytes of a word different values, so a port that returns the wrong half is
    // caught. Word $1230 holds $4230 ^ $5A00 = $1830, and word $1231 holds $1931.
    for (int i = 0; i < 0x8000; i++) f.ppu->vram[i] = static_cast<uint16_t>(i * 0x0101 ^ 0x5A00);
    f.write(0x2115, c.vmain);
    const int step = c.step;
    f.writePair(0x2116, 0x1230);
    uint16_t first = f.ppu->vram[0x1230];
    bool low = c.readReg == 0x2139;
    uint8_t expect = low ? first & 0xFF : first >> 8;
    // both reads return the byte of the word prefetched at the address write
    EXPECT_EQ(f.read(c.readReg), expect) << c.vmain;
    EXPECT_EQ(f.ppu->vramPointer, 0x1230 + step);
    EXPECT_EQ(f.read(c.readReg), expect) << c.vmain;
    EXPECT_EQ(f.ppu->vramPointer, 0x1230 + 2 * step);
    // the buffer now holds the word fetched at the first stepped address
    uint16_t next = f.ppu->vram[0x1230 + step];
    // The non-stepping port reads the other half of the same buffered word and leaves both the
    // buffer and the pointer alone, as the unchanged pointer below confirms.
    EXPECT_EQ(f.read(c.otherReg), low ? next >> 8 : next & 0xFF);
    EXPECT_EQ(f.ppu->vramPointer, 0x1230 + 2 * step);
  }
}

// The prefetch uses the translated address while the pointer counts untranslated. With the low 8
// bits rotated left by 3, $30 (0011 0000) becomes $81 and $31 becomes $89, so consecutive
// addresses fetch words $1281 and $1289.
TEST(PpuRegisters, VramReadPortRemapsItsAddress) {
  PpuFixture f;
  // Each word holds its own index, so a byte read back tells which word was fetched.
  for (int i = 0; i < 0x8000; i++) f.ppu->vram[i] = static_cast<uint16_t>(i);
  f.write(0x2115, 0x04);  // remap mode 1, step after the low byte
  f.writePair(0x2116, 0x1230);
  EXPECT_EQ(f.read(0x2139), 0x81);  // $1230 reads word $1281
  EXPECT_EQ(f.read(0x213A), 0x12);
  // This read still returns $81, because the first refill happened before the step. Its own refill
  // fetches $1289 for the next read.
  f.read(0x2139);
  EXPECT_EQ(f.read(0x2139), 0x89);  // $1231 reads word $1289
  // either address byte prefetches, whichever is written last
  f.write(0x2115, 0x00);
  // High byte first, the reverse of the usual order: the write to $2116 must fetch again with the
  // full address $3456, or the low byte read below would be stale.
  f.write(0x2117, 0x34);
  f.write(0x2116, 0x56);
  EXPECT_EQ(f.read(0x2139), 0x56);
  EXPECT_EQ(f.read(0x213A), 0x34);
}

// With bit 7 of $2115 set, the low byte goes in without moving the pointer and the high byte steps
// it. Stepping past $7FFF continues at word 0, because VRAM has $8000 words and address bit 15
// does not take part in the index.
TEST(PpuRegisters, VramWritePortStepsAfterSelectedByteAndWraps) {
  PpuFixture f;
  f.write(0x2115, 0x80);
  f.writePair(0x2116, 0x7FFF);
  f.write(0x2118, 0x34);
  EXPECT_EQ(f.ppu->vramPointer, 0x7FFF);
  f.write(0x2119, 0x12);
  EXPECT_EQ(f.ppu->vram[0x7FFF], 0x1234);
  f.write(0x2118, 0x78);
  f.write(0x2119, 0x56);
  EXPECT_EQ(f.ppu->vram[0], 0x5678);
  // address $FFFF indexes the same word as $7FFF
  f.writePair(0x2116, 0xFFFF);
  f.write(0x2118, 0xAA);
  // A lone low-byte write replaces half of the word: $1234 becomes $12AA and the high byte stays.
  EXPECT_EQ(f.ppu->vram[0x7FFF], 0x12AA);
}

TEST(PpuRegisters, VramAddressRemapping) {
  // address bits before and after translation, by hand: mode 1 rotates the
  // low 8 bits left by 3 (bits 5-7 become 0-2), mode 2 the low 9, mode 3 the low 10
  struct Case {
    int mode;
    uint16_t in, out;
  };
  // For {1, $12E1}, the low byte $E1 is 1110 0001; rotated left by 3 it is 0000 1111, so the word
  // written is $120F. The bits above the rotated group pass through, as the $FE00 and $FC00 rows
  // show.
  const Case cases[] = {
      {0, 0xABCD, 0xABCD}, {1, 0x00E0, 0x0007}, {1, 0x001F, 0x00F8}, {1, 0x12E1, 0x120F},
      {2, 0x01C0, 0x0007}, {2, 0x003F, 0x01F8}, {2, 0xFE00, 0xFE00}, {3, 0x0380, 0x0007},
      {3, 0x007F, 0x03F8}, {3, 0xFC00, 0xFC00},
  };
  for (const Case& c : cases) {
    PpuFixture f;
    f.write(0x2115, 0x80 | (c.mode << 2));
    f.writePair(0x2116, c.in);
    f.write(0x2118, 0x11);
    f.write(0x2119, 0x22);
    // Outputs such as $ABCD lie above the end of VRAM, so the index drops bit 15: $ABCD lands in
    // word $2BCD.
    EXPECT_EQ(f.ppu->vram[c.out & 0x7FFF], 0x2211) << c.mode << " " << c.in;
    // The step applies to the address as written, not to its translated form; otherwise a run of
    // writes would leave the remapped sequence.
    EXPECT_EQ(f.ppu->vramPointer, static_cast<uint16_t>(c.in + 1));
  }
}

// The port addresses words but takes bytes, low byte first. Finishing word 255 of the low part
// moves it to word 0 of the high part. The steps below share one PPU on purpose, since each relies
// on the address, part and latch left by the ones before.
TEST(PpuRegisters, OamPortLowTableWrapsIntoHighTable) {
  PpuFixture f;
  f.write(0x2102, 0xFF);
  f.write(0x2103, 0x00);
  f.write(0x2104, 0x34);
  EXPECT_EQ(f.ppu->oam[255], 0);  // the low byte waits in the latch
  f.write(0x2104, 0x12);
  EXPECT_EQ(f.ppu->oam[255], 0x1234);
  EXPECT_TRUE(f.ppu->oamInHigh);
  EXPECT_EQ(f.ppu->oamAdr, 0);
  // $2102 returns the port to the part last chosen through $2103
  f.write(0x2102, 0x05);
  EXPECT_FALSE(f.ppu->oamInHigh);
  EXPECT_EQ(f.ppu->oamAdr, 5);
  // and $2103 returns it to the word last written to $2102, first byte
  f.write(0x2104, 0x01);
  f.write(0x2104, 0x02);
  f.write(0x2104, 0x03);
  f.write(0x2103, 0x00);
  EXPECT_EQ(f.ppu->oamAdr, 5);
  EXPECT_FALSE(f.ppu->oamSecondWrite);
  f.write(0x2104, 0x44);
  f.write(0x2104, 0x33);
  EXPECT_EQ(f.ppu->oam[5], 0x3344);
  // the high table repeats every 16 words: word 16 addresses bytes 0 and 1
  f.write(0x2102, 16);
  f.write(0x2103, 0x01);
  f.write(0x2104, 0xAA);
  f.write(0x2104, 0xBB);
  EXPECT_EQ(f.ppu->highOam[0], 0xAA);
  EXPECT_EQ(f.ppu->highOam[1], 0xBB);
  // The address itself keeps counting past 16; the repeat applies to the table index alone, where
  // word 16 is bytes 32 and 33 modulo 32.
  EXPECT_EQ(f.ppu->oamAdr, 17);
  // reading back: high part at word 16, then low part word 255
  f.write(0x2102, 16);
  f.write(0x2103, 0x01);
  EXPECT_EQ(f.read(0x2138), 0xAA);
  EXPECT_EQ(f.read(0x2138), 0xBB);
  // Reads wrap in the same way as writes: after both bytes of word 255 the port has moved into the
  // high part, and the last byte read stays on the PPU1 bus.
  f.write(0x2102, 0xFF);
  f.write(0x2103, 0x00);
  EXPECT_EQ(f.read(0x2138), 0x34);
  EXPECT_EQ(f.read(0x2138), 0x12);
  EXPECT_TRUE(f.ppu->oamInHigh);
  EXPECT_EQ(f.ppu->ppu1openBus, 0x12);
}

// Word 255 of the high part maps to word 15 of the table (255 modulo 16), which is bytes 30 and
// 31. The step after it wraps to word 0 of the low part.
TEST(PpuRegisters, OamHighTableWrapLeavesHighPart) {
  PpuFixture f;
  f.write(0x2102, 0xFF);
  f.write(0x2103, 0x01);
  f.write(0x2104, 0x01);
  f.write(0x2104, 0x02);
  EXPECT_EQ(f.ppu->highOam[30], 0x01);
  EXPECT_EQ(f.ppu->highOam[31], 0x02);
  EXPECT_FALSE(f.ppu->oamInHigh);
  EXPECT_EQ(f.ppu->oamAdr, 0);
}

// At vblank the port returns to the address and part last written to $2102 and $2103 and forgets a
// half-written word. Under forced blank it stays where the writes left it.
TEST(PpuRegisters, OamAddressReloadAtVblankUnlessBlanked) {
  for (bool blank : {false, true}) {
    PpuFixture f;
    f.write(0x2100, blank ? 0x80 : 0x0F);
    f.write(0x2102, 0xFF);
    f.write(0x2103, 0x00);
    // a word at 255 wraps the port into the high table, a third byte waits
    f.write(0x2104, 0x00);
    f.write(0x2104, 0x00);
    f.write(0x2104, 0x00);
    ASSERT_EQ(f.ppu->oamAdr, 0);
    ASSERT_TRUE(f.ppu->oamInHigh);
    f.write(0x2133, 0x01);
    ppu_handleVblank(f.ppu);
    EXPECT_EQ(f.ppu->oamAdr, blank ? 0 : 0xFF);
    EXPECT_EQ(f.ppu->oamInHigh, blank);
    EXPECT_EQ(f.ppu->oamSecondWrite, blank);
    // Vblank takes over the interlace bit from $2133 whether or not the screen is blanked.
    EXPECT_TRUE(f.ppu->frameInterlace);
  }
}

TEST(PpuRegisters, CgramPortStoresSixteenBitsAndReadsBit7FromOpenBus) {
  PpuFixture f;
  f.write(0x2121, 0xFF);
  f.write(0x2122, 0x34);
  f.write(0x2122, 0xD2);
  // Bit 15 is stored although a colour has 15 bits, so the entry reads back from memory as $D234
  // and not $5234.
  EXPECT_EQ(f.ppu->cgram[0xFF], 0xD234);
  EXPECT_EQ(f.ppu->cgramPointer, 0);  // wrapped
  // an address write drops a waiting low byte: the next byte is a low byte again
  f.write(0x2121, 0x20);
  f.write(0x2122, 0x11);
  f.write(0x2121, 0x21);
  f.write(0x2122, 0x78);
  f.write(0x2122, 0x56);
  EXPECT_EQ(f.ppu->cgram[0x20], 0);
  EXPECT_EQ(f.ppu->cgram[0x21], 0x5678);
  // One read leaves the port halfway through the entry; the second address write has to reset
  // that, or the next read would return the high byte.
  f.write(0x2121, 0x21);
  f.read(0x213B);
  f.write(0x2121, 0x21);
  EXPECT_EQ(f.read(0x213B), 0x78);  // and a read-back starts at the low byte
  // bit 7 of the second byte is whatever the first read left on the bus,
  // whatever the entry's bit 15 holds
  for (int low : {0x34, 0xB4}) {
    for (int high : {0x52, 0xD2}) {
      f.write(0x2121, 0x10);
      f.write(0x2122, low);
      f.write(0x2122, high);
      f.write(0x2121, 0x10);
      EXPECT_EQ(f.read(0x213B), low);
      // With low $B4 and high $52 the second read gives $80 | $52 = $D2; with low $34 and high $D2
      // it gives $52. The pointer moves once for the pair of reads.
      EXPECT_EQ(f.read(0x213B), (low & 0x80) | 0x52) << low << " " << high;
      EXPECT_EQ(f.ppu->cgramPointer, 0x11);
    }
  }
}

// A signed 16-bit factor times a signed 8-bit one gives a 24-bit product, read low byte first from
// $2134 to $2136. So -1 * 2 is $FFFFFE, and -32768 * -128 is $400000, which still fits as a
// positive value.
TEST(PpuRegisters, MultiplierProduct) {
  struct Case {
    int a, b;
    uint8_t lo, mid, hi;
  };
  const Case cases[] = {
      {-1, 2, 0xFE, 0xFF, 0xFF},
      {0x7FFF, 0x7F, 0x81, 0x7F, 0x3F},
      {-32768, -128, 0x00, 0x00, 0x40},
      {0x1234, 0x00, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PpuFixture f;
    // The masks turn negative factors into their two's complement bytes: -1 goes out as $FFFF and
    // -128 as $80.
    f.write16(0x211B, c.a & 0xFFFF);
    f.write(0x211C, c.b & 0xFF);  // the 8-bit factor is the byte last written
    EXPECT_EQ(f.read(0x2134), c.lo) << c.a << "*" << c.b;
    EXPECT_EQ(f.read(0x2135), c.mid);
    EXPECT_EQ(f.read(0x2136), c.hi);
    EXPECT_EQ(f.ppu->ppu1openBus, c.hi);
  }
}

// Reading $2137 returns the CPU bus and latches both counters. $213C and $213D then return the low
// byte first and the high bit second, and $213F resets their flip-flops.
TEST(PpuRegisters, CountersLatchAndReadBack) {
  for (bool pal : {false, true}) {
    PpuFixture f;
    f.snes->palTiming = pal;
    // The horizontal counter runs at a quarter of hPos, so this latches $155, which needs the
    // ninth bit.
    f.snes->hPos = 4 * 0x155;
    f.snes->vPos = 0x106;
    f.snes->openBus = 0x5C;
    EXPECT_EQ(f.read(0x2137), 0x5C);
    EXPECT_EQ(f.read(0x213C), 0x55);
    // The high read supplies just bit 0 of the count; bits 1-7 come from the PPU2 bus. $FE on the
    // bus with count bit 8 set gives $FF.
    f.ppu->ppu2openBus = 0xFE;
    EXPECT_EQ(f.read(0x213C), 0xFF);
    // The vertical counter is read once here, which leaves its flip-flop on the high byte. The
    // later $213D read returns $06 again because $213F cleared it.
    EXPECT_EQ(f.read(0x213D), 0x06);
    uint8_t stat = f.read(0x213F);
    EXPECT_EQ((stat >> 4) & 1, pal ? 1 : 0);
    EXPECT_EQ(stat & 0x40, 0x40);  // latched since the last read
    EXPECT_EQ(stat & 0x0F, 0x03);
    EXPECT_FALSE(f.ppu->countersLatched);
    // the flip-flops are clear again: the next reads start with the low byte
    EXPECT_EQ(f.read(0x213C), 0x55);
    EXPECT_EQ(f.read(0x213D), 0x06);
    EXPECT_EQ(f.read(0x213F) & 0x40, 0);
  }
}

TEST(PpuRegisters, StatusBitsAndOpenBusSources) {
  PpuFixture f;
  f.snes->openBus = 0x77;
  f.ppu->ppu1openBus = 0xFF;
  f.ppu->ppu2openBus = 0xFF;
  f.ppu->timeOver = true;
  ppu_handleFrameStart(f.ppu);  // clears both flags and sets evenFrame
  f.ppu->rangeOver = true;
  // Bit 6 is rangeOver and bit 4 comes from the PPU1 bus, set to $FF above. Bit 7 is clear because
  // the frame start dropped timeOver.
  EXPECT_EQ(f.read(0x213E), 0x40 | 0x10 | 0x01);
  // Bit 7 is the field flag and bit 5 comes from the PPU2 bus. Bit 6 stays clear because nothing
  // has latched the counters.
  EXPECT_EQ(f.read(0x213F), 0x80 | 0x20 | 0x03);
  // Set again because the $213E read above may have changed this bus. $A5 also differs from the
  // CPU bus value $77, so a register answering from the wrong source is caught.
  f.ppu->ppu1openBus = 0xA5;
  const int chip1[] = {0x2104, 0x2105, 0x2106, 0x2108, 0x2109, 0x210A, 0x2114, 0x2115, 0x2116,
                       0x2118, 0x2119, 0x211A, 0x2124, 0x2125, 0x2126, 0x2128, 0x2129, 0x212A};
  for (int reg : chip1) EXPECT_EQ(f.read(reg), 0xA5) << std::hex << reg;
  const int cpuBus[] = {0x2100, 0x2101, 0x2102, 0x2103, 0x2107, 0x2117, 0x2121, 0x2133, 0x2130};
  for (int reg : cpuBus) EXPECT_EQ(f.read(reg), 0x77) << std::hex << reg;
}

// One PPU runs through the whole sequence, because each expected value depends on bytes latched by
// earlier writes, some of them to other registers.
TEST(PpuRegisters, ScrollLatches) {
  PpuFixture f;
  f.write(0x210F, 0xAB);
  f.write(0x210F, 0x01);
  EXPECT_EQ(f.ppu->bgLayer[1].hScroll, 0x1AB);
  // the horizontal rule takes bits 3-7 from the shared latch, 0-2 from its own
  f.write(0x2110, 0xF5);  // vertical write: only scrollPrev
  f.write(0x2111, 0x02);
  // Both latches held $01 after the BG2 writes, and the vertical write changed the shared one to
  // $F5. The result is $200 | ($F5 & $F8) | ($01 & 7) = $2F1.
  EXPECT_EQ(f.ppu->bgLayer[2].hScroll, 0x200 | 0xF0 | 0x01);
  f.write(0x2112, 0x3C);
  f.write(0x2112, 0x03);
  EXPECT_EQ(f.ppu->bgLayer[2].vScroll, 0x33C);
  // BG1 scroll and the mode 7 offsets share the registers, not the latches
  f.write(0x211B, 0x99);  // sets the mode 7 latch only
  f.write(0x210D, 0x10);
  EXPECT_EQ(f.ppu->m7matrix[6], 0x1099);
  // The shared latch holds $03 from $2112, whose bits 3-7 are zero; the horizontal latch holds $02
  // from $2111. The written $10 lies above the 10 bits kept, so $002 remains.
  EXPECT_EQ(f.ppu->bgLayer[0].hScroll, 0x002);  // latch bits of the last scroll writes
  f.write(0x210D, 0x1F);
  EXPECT_EQ(f.ppu->m7matrix[6], 0x1F10);
  // $1F keeps its low two bits as $300, and the previous $10 supplies the rest.
  EXPECT_EQ(f.ppu->bgLayer[0].hScroll, 0x310);
}

TEST(PpuRegisters, LayoutRegisters) {
  PpuFixture f;
  // $B3 splits into size 5 (bits 5-7), name select 2 (bits 3-4) and base 3 (bits 0-2). The first
  // table is at 3 * $2000 = $6000, the second (2 + 1) * $1000 above it, at $9000.
  f.write(0x2101, 0xA3 | (2 << 3));
  EXPECT_EQ(f.ppu->objSize, 5);
  EXPECT_EQ(f.ppu->objTileAdr1, 0x6000);
  EXPECT_EQ(f.ppu->objTileAdr2, 0x9000);
  // Base 7 gives $E000, and adding 4 * $1000 makes $12000, which wraps to $2000.
  f.write(0x2101, 0x07 | (3 << 3));
  EXPECT_EQ(f.ppu->objTileAdr1, 0xE000);
  EXPECT_EQ(f.ppu->objTileAdr2, 0x2000);  // 16-bit wrap
  // $7B keeps bits 2-7 as the tilemap address, $78 << 8, and bits 0 and 1 as the two size flags.
  f.write(0x2109, 0x7B);
  EXPECT_EQ(f.ppu->bgLayer[2].tilemapAdr, 0x7800);
  EXPECT_TRUE(f.ppu->bgLayer[2].tilemapWider);
  EXPECT_TRUE(f.ppu->bgLayer[2].tilemapHigher);
  f.write(0x210C, 0x5A);
  EXPECT_EQ(f.ppu->bgLayer[2].tileAdr, 0xA000);
  EXPECT_EQ(f.ppu->bgLayer[3].tileAdr, 0x5000);
  // Above 255 on purpose: the start line keeps the low eight bits of vPos.
  f.snes->vPos = 0x123;
  // The high nibble is the size less one, so 3 gives 4. The low nibble 0101 enables BG1 and BG3.
  f.write(0x2106, 0x35);
  EXPECT_EQ(f.ppu->mosaicSize, 4);
  EXPECT_EQ(f.ppu->mosaicStartLine, 0x23);
  EXPECT_TRUE(f.ppu->bgLayer[0].mosaicEnabled);
  EXPECT_FALSE(f.ppu->bgLayer[1].mosaicEnabled);
  EXPECT_TRUE(f.ppu->bgLayer[2].mosaicEnabled);
  // Bits 5-7 choose which components take the 5-bit value: $A7 sets red and blue to 7, and $5F
  // sets green to $1F without touching the other two.
  f.write(0x2132, 0xA7);
  f.write(0x2132, 0x5F);
  EXPECT_EQ(f.ppu->fixedColorB, 7);
  EXPECT_EQ(f.ppu->fixedColorG, 0x1F);
  EXPECT_EQ(f.ppu->fixedColorR, 7);
  // The low nibble $C belongs to layer 2 and turns on window 2, inverted. The high nibble $9
  // belongs to layer 3: window 1 inverted but off, window 2 on.
  f.write(0x2124, 0x9C);
  EXPECT_TRUE(f.ppu->windowLayer[2].window2enabled);
  EXPECT_TRUE(f.ppu->windowLayer[2].window2inversed);
  EXPECT_FALSE(f.ppu->windowLayer[2].window1enabled);
  EXPECT_TRUE(f.ppu->windowLayer[3].window1inversed);
  EXPECT_TRUE(f.ppu->windowLayer[3].window2enabled);
  f.write(0x2120, 0xFF);
  f.write(0x2120, 0xFF);
  EXPECT_EQ(f.ppu->m7matrix[5], 0x1FFF);  // centre values keep 13 bits
}

TEST(PpuRegisters, ScreenDesignationBits) {
  // $212C-$212F: bit i sets one flag of layer i (BG1-BG4, sprites) and no other
  struct Case {
    int reg;
    bool Layer::*flag;
  };
  const Case cases[] = {{0x212C, &Layer::mainScreenEnabled},
                        {0x212D, &Layer::subScreenEnabled},
                        {0x212E, &Layer::mainScreenWindowed},
                        {0x212F, &Layer::subScreenWindowed}};
  for (const Case& c : cases) {
    for (int i = 0; i < 5; i++) {
      PpuFixture f;
      f.write(c.reg, 1 << i);
      for (int l = 0; l < 5; l++) {
        const Layer& ly = f.ppu->layer[l];
        // Counts the set flags of a layer. A count of 1 together with the named flag being true
        // rules out a second flag in the same layer; 0 rules out any flag elsewhere.
        int set = ly.mainScreenEnabled + ly.subScreenEnabled + ly.mainScreenWindowed + ly.subScreenWindowed;
        EXPECT_EQ(set, l == i ? 1 : 0) << std::hex << c.reg << " bit " << i << " layer " << l;
        if (l == i) {
          EXPECT_TRUE(ly.*c.flag) << std::hex << c.reg << " bit " << i;
        }
      }
    }
  }
}

// A PPU with random memories and random register writes.
static void randomise(PpuFixture& f, uint32_t seed) {
  // A fixed seed gives the same writes on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  for (auto& w : f.ppu->vram) w = static_cast<uint16_t>(rng());
  for (auto& w : f.ppu->cgram) w = static_cast<uint16_t>(rng());
  for (auto& w : f.ppu->oam) w = static_cast<uint16_t>(rng());
  for (auto& b : f.ppu->highOam) b = static_cast<uint8_t>(rng());
  for (int i = 0; i < 300; i++) {
    int reg = 0x2100 + static_cast<int>(rng() % 0x34);
    // These are the data ports of OAM, VRAM and CGRAM; skipping them keeps the random memory
    // contents as filled above.
    if (reg == 0x2104 || reg == 0x2118 || reg == 0x2119 || reg == 0x2122) continue;
    f.write(reg, static_cast<int>(rng() & 0xFF));
  }
  // A random write to $2100 may have left the screen blanked or dark, and then two different
  // states could render the same black picture.
  f.write(0x2100, 0x0F);
}

TEST(PpuState, BlockSizeAndRoundTrip) {
  PpuFixture a;
  // 196 bytes of registers, 65536 of VRAM, 512 of CGRAM, 512 + 32 of OAM and 2 * 256 of sprite
  // line buffers make 67300.
  EXPECT_EQ(saveState(a.ppu).size(), 67300u);
  randomise(a, 7);
  for (int line = 1; line <= 224; line++) ppu_runLine(a.ppu, line);
  std::vector<uint8_t> s1 = saveState(a.ppu);
  ASSERT_EQ(s1.size(), 67300u);
  PpuFixture b;
  loadState(b.ppu, s1);
  EXPECT_EQ(saveState(b.ppu), s1);
  // the next frame renders identically on both
  for (PpuFixture* f : {&a, &b}) {
    ppu_handleFrameStart(f->ppu);
    for (int line = 1; line <= 224; line++) ppu_runLine(f->ppu, line);
  }
  // A field's lines start at row 0 or row 239 of the pixel buffer, 2048 bytes to a row. The
  // comparison covers the field just rendered, because the other one was drawn on a alone and b
  // has no copy of it.
  int first = a.ppu->evenFrame ? 0 : 239;
  EXPECT_EQ(std::memcmp(a.ppu->pixelBuffer + first * 2048, b.ppu->pixelBuffer + first * 2048, 224 * 2048), 0);
}

TEST(PpuState, FieldOffsetsInTheBlock) {
  // the block is an untagged stream: each field's position is the format
  struct Case {
    const char* field;
    int offset;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*set)(Ppu*);
    std::vector<uint8_t> bytes;  // expected from offset on, little-endian
  };
  // Offsets follow from the widths before them: 35 flags and 25 byte fields put vramPointer at 60,
  // and highOam starts at 196 + 65536 + 512 + 512 = 66756.
  const Case cases[] = {
      {"vramIncrementOnHigh", 0, [](Ppu* p) { p->vramIncrementOnHigh = true; }, {1}},
      {"m7xFlip", 11, [](Ppu* p) { p->m7xFlip = true; }, {1}},
      {"m7yFlip", 12, [](Ppu* p) { p->m7yFlip = true; }, {1}},
      {"mathEnabled[0]", 17, [](Ppu* p) { p->mathEnabled[0] = true; }, {1}},
      {"directColor", 31, [](Ppu* p) { p->directColor = true; }, {1}},
      {"countersLatched", 34, [](Ppu* p) { p->countersLatched = true; }, {1}},
      {"vramRemapMode", 35, [](Ppu* p) { p->vramRemapMode = 3; }, {3}},
      {"mosaicSize", 44, [](Ppu* p) { p->mosaicSize = 9; }, {9}},
      {"ppu2openBus", 59, [](Ppu* p) { p->ppu2openBus = 0xA7; }, {0xA7}},
      {"vramPointer", 60, [](Ppu* p) { p->vramPointer = 0x1234; }, {0x34, 0x12}},
      {"vCount", 72, [](Ppu* p) { p->vCount = 0x0105; }, {0x05, 0x01}},
      {"m7matrix[0]", 74, [](Ppu* p) { p->m7matrix[0] = -2; }, {0xFE, 0xFF}},
      {"m7matrix[7]", 88, [](Ppu* p) { p->m7matrix[7] = 0x1ABC; }, {0xBC, 0x1A}},
      {"m7startX", 90, [](Ppu* p) { p->m7startX = -2; }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"m7startY", 94, [](Ppu* p) { p->m7startY = 0x7F000001; }, {0x01, 0, 0, 0x7F}},
      {"bgLayer[0].bigTiles", 100, [](Ppu* p) { p->bgLayer[0].bigTiles = true; }, {1}},
      {"bgLayer[0].tileAdr", 108, [](Ppu* p) { p->bgLayer[0].tileAdr = 0x6001; }, {0x01, 0x60}},
      {"bgLayer[3].mosaicEnabled", 137, [](Ppu* p) { p->bgLayer[3].mosaicEnabled = true; }, {1}},
      {"layer[0].mainScreenEnabled", 146, [](Ppu* p) { p->layer[0].mainScreenEnabled = true; }, {1}},
      {"layer[4].subScreenWindowed", 165, [](Ppu* p) { p->layer[4].subScreenWindowed = true; }, {1}},
      {"windowLayer[0].window1inversed", 167, [](Ppu* p) { p->windowLayer[0].window1inversed = true; }, {1}},
      {"windowLayer[0].window2enabled", 168, [](Ppu* p) { p->windowLayer[0].window2enabled = true; }, {1}},
      {"windowLayer[5].maskLogic", 195, [](Ppu* p) { p->windowLayer[5].maskLogic = 2; }, {2}},
      {"vram[0]", 196, [](Ppu* p) { p->vram[0] = 0x12AB; }, {0xAB, 0x12}},
      {"cgram[0]", 196 + 65536, [](Ppu* p) { p->cgram[0] = 0x7C01; }, {0x01, 0x7C}},
      {"oam[255]", 196 + 65536 + 512 + 510, [](Ppu* p) { p->oam[255] = 0xEE01; }, {0x01, 0xEE}},
      {"highOam[31]", 66756 + 31, [](Ppu* p) { p->highOam[31] = 0x5A; }, {0x5A}},
      {"objPriorityBuffer[255]", 67299, [](Ppu* p) { p->objPriorityBuffer[255] = 3; }, {3}},
  };
  for (const Case& c : cases) {
    PpuFixture f;
    // Zeroes the whole struct, including the snes pointer, so the one field set next supplies the
    // only non-zero bytes and a misplaced one shows at its wrong offset.
    std::memset(static_cast<void*>(f.ppu), 0, sizeof(Ppu));
    c.set(f.ppu);
    std::vector<uint8_t> s = saveState(f.ppu);
    ASSERT_EQ(s.size(), 67300u);
    std::vector<uint8_t> want(s.size(), 0);
    for (size_t i = 0; i < c.bytes.size(); i++) want[c.offset + i] = c.bytes[i];
    for (size_t i = 0; i < s.size(); i++) {
      if (s[i] != want[i]) {
        // Reports the first differing byte and leaves the inner loop, so one shifted field does
        // not flood the log and the remaining cases still run.
        ADD_FAILURE() << c.field << ": byte " << i << " is " << int(s[i]) << ", expected " << int(want[i]);
        break;
      }
    }
  }
}

namespace {

// The block's fields in stream order, each with its width in bytes; bool
// fields hold only 0 or 1.
struct StateField {
  // At most 4, because the test copies values out of a uint32_t.
  int size;
  bool isBool;
  // Takes the PPU as an argument so that one list can address the same field in two instances. It
  // is a std::function because the array entries capture their index.
  std::function<void*(Ppu*)> at;
};

// The order of the add calls is the format: a field added, dropped or moved here shifts the
// expected offset of what follows, so this list has to change together with the save and load
// code.
std::vector<StateField> stateOrder() {
  std::vector<StateField> v;
  auto add = [&](int size, bool isBool, std::function<void*(Ppu*)> at) { v.push_back({size, isBool, at}); };
#define QVZ_BOOL(f) add(1, true, [](Ppu* p) -> void* { return &p->f; })
// The width comes from the member's own type, so changing that type changes the expected block as
// well.
#define QVZ_FIELD(f) add(static_cast<int>(sizeof(Ppu::f)), false, [](Ppu* p) -> void* { return &p->f; })
  QVZ_BOOL(vramIncrementOnHigh); QVZ_BOOL(cgramSecondWrite); QVZ_BOOL(oamInHigh);
  QVZ_BOOL(oamInHighWritten); QVZ_BOOL(oamSecondWrite); QVZ_BOOL(objPriority); QVZ_BOOL(timeOver);
  QVZ_BOOL(rangeOver); QVZ_BOOL(objInterlace); QVZ_BOOL(m7largeField); QVZ_BOOL(m7charFill);
  QVZ_BOOL(m7xFlip); QVZ_BOOL(m7yFlip); QVZ_BOOL(m7extBg); QVZ_BOOL(addSubscreen);
  QVZ_BOOL(subtractColor); QVZ_BOOL(halfColor);
  // Array elements are added by hand, as the lambdas in the macros capture nothing and could not
  // see i.
  for (int i = 0; i < 6; i++) add(1, true, [i](Ppu* p) -> void* { return &p->mathEnabled[i]; });
  QVZ_BOOL(forcedBlank); QVZ_BOOL(bg3priority); QVZ_BOOL(evenFrame); QVZ_BOOL(pseudoHires);
  QVZ_BOOL(overscan); QVZ_BOOL(frameOverscan); QVZ_BOOL(interlace); QVZ_BOOL(frameInterlace);
  QVZ_BOOL(directColor); QVZ_BOOL(hCountSecond); QVZ_BOOL(vCountSecond); QVZ_BOOL(countersLatched);
  QVZ_FIELD(vramRemapMode); QVZ_FIELD(cgramPointer); QVZ_FIELD(cgramBuffer); QVZ_FIELD(oamAdr);
  QVZ_FIELD(oamAdrWritten); QVZ_FIELD(oamBuffer); QVZ_FIELD(objSize); QVZ_FIELD(scrollPrev);
  QVZ_FIELD(scrollPrev2); QVZ_FIELD(mosaicSize); QVZ_FIELD(mosaicStartLine); QVZ_FIELD(m7prev);
  QVZ_FIELD(window1left); QVZ_FIELD(window1right); QVZ_FIELD(window2left); QVZ_FIELD(window2right);
  QVZ_FIELD(clipMode); QVZ_FIELD(preventMathMode); QVZ_FIELD(fixedColorR); QVZ_FIELD(fixedColorG);
  QVZ_FIELD(fixedColorB); QVZ_FIELD(brightness); QVZ_FIELD(mode); QVZ_FIELD(ppu1openBus);
  QVZ_FIELD(ppu2openBus);
  QVZ_FIELD(vramPointer); QVZ_FIELD(vramIncrement); QVZ_FIELD(vramReadBuffer); QVZ_FIELD(objTileAdr1);
  QVZ_FIELD(objTileAdr2); QVZ_FIELD(hCount); QVZ_FIELD(vCount);
  for (int i = 0; i < 8; i++) add(2, false, [i](Ppu* p) -> void* { return &p->m7matrix[i]; });
  QVZ_FIELD(m7startX); QVZ_FIELD(m7startY);
#undef QVZ_BOOL
#undef QVZ_FIELD
  // 12 bytes per background from offset 98, so bgLayer[3].mosaicEnabled is at 98 + 3 * 12 + 3 =
  // 137, matching the offset table above.
  for (int i = 0; i < 4; i++) {
    add(1, true, [i](Ppu* p) -> void* { return &p->bgLayer[i].tilemapWider; });
    add(1, true, [i](Ppu* p) -> void* { return &p->bgLayer[i].tilemapHigher; });
    add(1, true, [i](Ppu* p) -> void* { return &p->bgLayer[i].bigTiles; });
    add(1, true, [i](Ppu* p) -> void* { return &p->bgLayer[i].mosaicEnabled; });
    add(2, false, [i](Ppu* p) -> void* { return &p->bgLayer[i].hScroll; });
    add(2, false, [i](Ppu* p) -> void* { return &p->bgLayer[i].vScroll; });
    add(2, false, [i](Ppu* p) -> void* { return &p->bgLayer[i].tilemapAdr; });
    add(2, false, [i](Ppu* p) -> void* { return &p->bgLayer[i].tileAdr; });
  }
  for (int i = 0; i < 5; i++) {
    add(1, true, [i](Ppu* p) -> void* { return &p->layer[i].mainScreenEnabled; });
    add(1, true, [i](Ppu* p) -> void* { return &p->layer[i].subScreenEnabled; });
    add(1, true, [i](Ppu* p) -> void* { return &p->layer[i].mainScreenWindowed; });
    add(1, true, [i](Ppu* p) -> void* { return &p->layer[i].subScreenWindowed; });
  }
  // 5 bytes per entry from offset 166; the last maskLogic is at 166 + 5 * 5 + 4 = 195, directly
  // before VRAM.
  for (int i = 0; i < 6; i++) {
    add(1, true, [i](Ppu* p) -> void* { return &p->windowLayer[i].window1enabled; });
    add(1, true, [i](Ppu* p) -> void* { return &p->windowLayer[i].window1inversed; });
    add(1, true, [i](Ppu* p) -> void* { return &p->windowLayer[i].window2enabled; });
    add(1, true, [i](Ppu* p) -> void* { return &p->windowLayer[i].window2inversed; });
    add(1, false, [i](Ppu* p) -> void* { return &p->windowLayer[i].maskLogic; });
  }
  for (int i = 0; i < 0x8000; i++) add(2, false, [i](Ppu* p) -> void* { return &p->vram[i]; });
  for (int i = 0; i < 256; i++) add(2, false, [i](Ppu* p) -> void* { return &p->cgram[i]; });
  for (int i = 0; i < 256; i++) add(2, false, [i](Ppu* p) -> void* { return &p->oam[i]; });
  for (int i = 0; i < 32; i++) add(1, false, [i](Ppu* p) -> void* { return &p->highOam[i]; });
  for (int i = 0; i < 256; i++) add(1, false, [i](Ppu* p) -> void* { return &p->objPixelBuffer[i]; });
  for (int i = 0; i < 256; i++) add(1, false, [i](Ppu* p) -> void* { return &p->objPriorityBuffer[i]; });
  return v;
}

}  // namespace

TEST(PpuState, EveryFieldAtItsPlace) {
  // Field k holds a value made from k, and bool k bit j of k + 1, so any two
  // fields swapped in the stream differ in at least one of the patterns.
  // The values are in range for every field, so loading keeps them.
  const std::vector<StateField> order = stateOrder();
  // The last bool has k + 1 = 158, which fits in 8 bits, so patterns 0-7 tell any two bools apart.
  // Pattern 8 is the case with every bool clear.
  for (int pattern = 0; pattern < 9; pattern++) {
    PpuFixture f;
    std::memset(static_cast<void*>(f.ppu), 0, sizeof(Ppu));
    std::vector<uint8_t> want;
    for (size_t k = 0; k < order.size(); k++) {
      const StateField& field = order[k];
      uint32_t value = field.isBool ? (((k + 1) >> pattern) & 1)
                                    : static_cast<uint32_t>((k * 2654435761u) >> (3 * pattern));
      // Never 0, because a loaded mosaicSize must be at least 1, and small enough for fields with
      // a narrow range, such as mode. A value adjusted on load would fail the comparison below.
      if (field.size == 1 && !field.isBool) value = 1 + value % 3;  // 1-3 fits every byte field
      // Copies the low bytes of value, which relies on a little-endian host; the expected stream
      // is built with shifts, low byte first, and does not depend on the host.
      std::memcpy(field.at(f.ppu), &value, field.size);
      for (int b = 0; b < field.size; b++) want.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    std::vector<uint8_t> got = saveState(f.ppu);
    // Matching sizes show that the list accounts for the whole block, and they keep the indexing
    // below in bounds.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
      ASSERT_EQ(got[i], want[i]) << "pattern " << pattern << ", byte " << i;
    }
    PpuFixture g;
    // Loads the expected bytes rather than the saved ones and compares members, so load is checked
    // on its own: a swap made alike in save and load cannot cancel out.
    loadState(g.ppu, want);
    for (size_t k = 0; k < order.size(); k++) {
      ASSERT_EQ(std::memcmp(order[k].at(g.ppu), order[k].at(f.ppu), order[k].size), 0)
          << "pattern " << pattern << ", field " << k << " loaded wrong";
    }
  }
}

TEST(PpuState, LoadKeepsRendererIndicesInRange) {
  // a corrupt stream must not leave a mode, size or divisor the renderer
  // would index or divide by out of range
  PpuFixture f;
  std::vector<uint8_t> s = saveState(f.ppu);
  // The 25 one-byte fields follow the 35 flags, at offsets 35-59.
  for (size_t i = 35; i < 35 + 25; i++) s[i] = 0xFF;  // every byte field
  // $FF would be a usable divisor, so the bad value for this field is 0.
  s[35 + 9] = 0;                                       // mosaicSize 0
  loadState(f.ppu, s);
  EXPECT_LE(f.ppu->mode, 7);
  EXPECT_LE(f.ppu->objSize, 7);
  EXPECT_GE(f.ppu->mosaicSize, 1);
  EXPECT_LE(f.ppu->brightness, 15);
  // Under forced blank the lines would come out black without exercising the loaded values, so the
  // display and the five layers are switched on.
  f.ppu->forcedBlank = false;
  for (int i = 0; i < 5; i++) f.ppu->layer[i].mainScreenEnabled = true;
  // Nothing is compared here; the check is that 224 lines render to the end with the values that
  // were loaded.
  for (int line = 1; line <= 224; line++) ppu_runLine(f.ppu, line);
}
