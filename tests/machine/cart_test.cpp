// Cartridge mapping, battery RAM and ROM image detection and loading.

#include "machine_test_util.h"
#include "snes_other.h"

namespace {

// Checks the cartridge from address decoding up to whole image loading. The mapping tests install
// a pattern ROM with cart_load and compare reads against tables of expected offsets; the battery
// and loading tests go through the snes_ functions with images built by makeLoRom, makeHiRom and
// writeHeader. Header scoring decides which map type a raw image gets, so the score tests pin the
// numbers that the candidate tests depend on. Images are changed in memory before loading, and a
// test that needs an untouched cartridge builds a new Machine.
constexpr int openBus = -1;

// One read and where its byte must come from. A single signed number covers three sources: zero
// and up is a ROM offset, -1 is open bus, and -2 and below is a RAM index.
struct MapCase {
  uint8_t bank;
  uint16_t adr;
  int romOffset;  // openBus: the open-bus value; -2 - n: RAM byte n
};

// Encodes a RAM index below the openBus value, so ram(0) is -2 and ram(5) is -7; checkMapping
// undoes it with the same subtraction.
int ram(int n) { return -2 - n; }

// Loads a cartridge of the given type and checks every row with cart_read. romSize and ramSize
// must be sizes that cart_load accepts. The ASSERT returns from this helper only, so a caller's
// later checkMapping calls still run.
void checkMapping(uint8_t type, uint32_t romSize, uint32_t ramSize, const std::vector<MapCase>& cases) {
  Machine m;
  std::vector<uint8_t> rom = patternImage(romSize);
  ASSERT_TRUE(cart_load(m->cart, type, rom.data(), romSize, ramSize));
  for (uint32_t i = 0; i < ramSize; i++) m->cart->ram[i] = static_cast<uint8_t>(i * 13 + 5);
  for (const MapCase& c : cases) {
    // Set again before each read, so an unmapped address has one known answer whatever the
    // previous row did.
    m->openBus = 0xA7;
    int expected;
    if (c.romOffset == openBus) {
      expected = 0xA7;
    } else if (c.romOffset <= -2) {
      expected = m->cart->ram[-2 - c.romOffset];
    } else {
      expected = rom[static_cast<size_t>(c.romOffset)];
    }
    EXPECT_EQ(cart_read(m->cart, c.bank, c.adr), expected)
        << "type " << int(type) << " " << std::hex << int(c.bank) << ":" << c.adr;
  }
}

// The offset is the low seven bank bits times 32 KiB plus the low 15 address bits, wrapped to the
// ROM size. $C1:1234 gives 0x41 * 0x8000 + 0x1234 = 0x209234, which wraps to 0x009234 in 1 MiB.
// The lower half of banks $00-$3F and $80-$BF is not cartridge space here.
TEST(CartMapping, LoRom) {
  checkMapping(cart_typeLorom, 0x100000, 0x2000,
               {
                   {0x80, 0x8000, 0x000000}, {0x00, 0x8000, 0x000000}, {0x00, 0xFFFF, 0x007FFF},
                   {0x01, 0x8000, 0x008000}, {0x1F, 0xFFFF, 0x0FFFFF}, {0x20, 0x8000, 0x000000},  // mirrored
                   {0x40, 0x0000, 0x000000}, {0x40, 0x8000, 0x000000}, {0xC1, 0x1234, 0x009234},
                   {0x00, 0x2000, openBus},  {0x00, 0x6000, openBus},  {0x80, 0x7FFF, openBus},
                   {0x70, 0x0000, ram(0)},   {0x70, 0x1FFF, ram(0x1FFF)}, {0x70, 0x2000, ram(0)},  // 8 KiB mirrors
                   {0x7D, 0x0005, ram(5)},   {0xF0, 0x0007, ram(7)},   {0xFF, 0x7FFF, ram(0x1FFF)},
                   {0x70, 0x8000, 0x080000},
               });
  // Without RAM the RAM banks read ROM.
  checkMapping(cart_typeLorom, 0x100000, 0, {{0x70, 0x0000, 0x080000}, {0xF1, 0x0123, 0x088123}});
}

// The offset is the low six bank bits times 64 KiB plus the full address. RAM shows only at
// $6000-$7FFF of the banks with bit 6 clear.
TEST(CartMapping, HiRom) {
  checkMapping(cart_typeHirom, 0x400000, 0x2000,
               {
                   {0xC0, 0x0000, 0x000000}, {0x00, 0x8000, 0x008000}, {0x40, 0x8000, 0x008000},
                   {0xC0, 0x8000, 0x008000}, {0xFF, 0xFFFF, 0x3FFFFF}, {0x3F, 0x8000, 0x3F8000},
                   {0x80, 0x8000, 0x008000}, {0x00, 0x5FFF, openBus},   {0x00, 0x2000, openBus},
                   {0x20, 0x6000, ram(0)},   {0xA0, 0x6000, ram(0)},    {0x30, 0x7000, ram(0x1000)},
                   {0x00, 0x7FFF, ram(0x1FFF)}, {0xB0, 0x6123, ram(0x123)},
               });
  // Unlike LoROM, an absent RAM leaves its window as open bus instead of exposing ROM.
  checkMapping(cart_typeHirom, 0x400000, 0, {{0x20, 0x6000, openBus}});
  // 32 KiB of RAM: consecutive banks hold consecutive 8 KiB pieces.
  checkMapping(cart_typeHirom, 0x400000, 0x8000,
               {{0x00, 0x6000, ram(0)}, {0x01, 0x6000, ram(0x2000)}, {0x03, 0x7FFF, ram(0x7FFF)},
                {0x04, 0x6000, ram(0)}, {0xB1, 0x6001, ram(0x2001)}});
}

// Bank bit 7 picks the half of the image: banks from $80 read the first 4 MiB and banks below $80
// the second. So $80:8000 is 0x008000 while $00:8000 is 0x408000.
TEST(CartMapping, ExHiRom) {
  checkMapping(cart_typeExHirom, 0x800000, 0x2000,
               {
                   {0xC0, 0x0000, 0x000000}, {0x80, 0x8000, 0x008000}, {0x40, 0x0000, 0x400000},
                   {0x00, 0x8000, 0x408000}, {0x7D, 0xFFFF, 0x7DFFFF}, {0xFF, 0xFFFF, 0x3FFFFF},
                   {0x00, 0x5FFF, openBus},  {0x80, 0x6000, ram(0)},   {0x20, 0x7FFF, ram(0x1FFF)},
               });
}

TEST(CartMapping, WritesReachOnlyMappedRam) {
  Machine m;
  std::vector<uint8_t> rom = patternImage(0x100000);
  ASSERT_TRUE(cart_load(m->cart, cart_typeHirom, rom.data(), 0x100000, 0x2000));
  // Through the memory map, as the CPU writes.
  snes_write(m, 0xB06000, 0x11);
  snes_write(m, 0x207FFF, 0x22);
  snes_write(m, 0xC00000, 0x33);  // ROM
  snes_write(m, 0x008000, 0x44);  // ROM
  snes_write(m, 0x7E6000, 0x55);  // work RAM, not the cartridge
  snes_write(m, 0x405000, 0x66);
  EXPECT_EQ(m->cart->ram[0], 0x11);
  EXPECT_EQ(m->cart->ram[0x1FFF], 0x22);
  EXPECT_EQ(m->cart->rom[0], rom[0]);
  EXPECT_EQ(m->cart->rom[0x8000], rom[0x8000]);
  // Only the two end bytes were written on purpose, so the bytes between them must still be zero.
  // A stray write from $40:5000 would land at 0x1000 under the RAM mask.
  int changed = 0;
  for (uint32_t i = 1; i < 0x1FFF; i++) changed += m->cart->ram[i] != 0;
  EXPECT_EQ(changed, 0);

  ASSERT_TRUE(cart_load(m->cart, cart_typeLorom, rom.data(), 0x100000, 0x8000));
  EXPECT_EQ(m->cart->ram[0], 0) << "a new load brings fresh RAM";
  // With 32 KiB of RAM, bank $71 repeats bank $70, so this reaches the last byte, 0x7FFF.
  snes_write(m, 0x717FFF, 0x77);  // bank 1 of 2 mirrored pieces
  snes_write(m, 0x006000, 0x88);  // HiROM RAM area: nothing in LoROM
  snes_write(m, 0x708000, 0x89);  // ROM half of a RAM bank
  snes_write(m, 0xFF8000, 0x8A);
  // Byte 0 is where the three writes after the first would end up if their addresses were merely
  // masked into RAM, so it proves that they were dropped.
  EXPECT_EQ(m->cart->ram[0], 0);
  EXPECT_EQ(m->cart->ram[0x7FFF], 0x77);
  EXPECT_EQ(snes_read(m, 0xF17FFF), 0x77);
}

// Neither 0x6000 nor 0x3000 is a power of two, the third call exceeds the RAM limit, and 7 is no
// known type. After these refusals the cartridge must still be empty.
TEST(CartLoad, RefusesUnusableSizes) {
  Machine m;
  std::vector<uint8_t> rom = patternImage(0x10000);
  EXPECT_FALSE(cart_load(m->cart, cart_typeLorom, rom.data(), 0x6000, 0));
  EXPECT_FALSE(cart_load(m->cart, cart_typeLorom, rom.data(), 0x10000, 0x3000));
  EXPECT_FALSE(cart_load(m->cart, cart_typeLorom, rom.data(), 0x10000, cart_maxRamSize * 2));
  EXPECT_FALSE(cart_load(m->cart, 7, rom.data(), 0x10000, 0));
  EXPECT_EQ(m->cart->type, cart_typeNone);
  EXPECT_EQ(m->cart->rom, nullptr);
}

TEST(Battery, RoundTripAndWrongSizes) {
  HeaderFields fields;
  fields.chipsByte = 0x02;
  fields.ramByte = 0x03;  // 8 KiB
  Machine m(makeLoRom(0x8000, fields));
  // A null buffer asks only for the size: 0x400 << 3 = 0x2000 bytes.
  ASSERT_EQ(snes_saveBattery(m, nullptr), 0x2000);
  std::vector<uint8_t> image(0x2000);
  for (size_t i = 0; i < image.size(); i++) image[i] = static_cast<uint8_t>(i ^ 0x5A);
  EXPECT_TRUE(snes_loadBattery(m, image.data(), 0x2000));
  EXPECT_EQ(snes_read(m, 0x700010), image[0x10]) << "byte n of the file is RAM byte n";
  std::vector<uint8_t> out(0x2000);
  EXPECT_EQ(snes_saveBattery(m, out.data()), 0x2000);
  EXPECT_EQ(out, image);
  // Any other size is refused and changes nothing.
  std::vector<uint8_t> other(0x2001, 0xFF);
  EXPECT_FALSE(snes_loadBattery(m, other.data(), 0x2001));
  EXPECT_FALSE(snes_loadBattery(m, other.data(), 0x1FFF));
  EXPECT_FALSE(snes_loadBattery(m, other.data(), -1));
  // The refused buffer was filled with 0xFF, so reading the RAM back would reveal even a partial
  // copy.
  snes_saveBattery(m, out.data());
  EXPECT_EQ(out, image);
  // RAM survives a reset.
  snes_reset(m, true);
  snes_saveBattery(m, out.data());
  EXPECT_EQ(out, image);

  // No RAM: size 0, and only an empty image fits.
  Machine n(makeLoRom(0x8000));
  EXPECT_EQ(snes_saveBattery(n, nullptr), 0);
  EXPECT_TRUE(snes_loadBattery(n, nullptr, 0));
  EXPECT_FALSE(snes_loadBattery(n, image.data(), 0x2000));
}

// ---- ROM detection and loading ----

struct LoadResult {
  bool ok;
  // Text that snes_loadRom printed on standard output.
  std::string out;
  uint8_t type;
  uint32_t romSize, ramSize;
  bool pal;
};

// Loads an image into a temporary machine and copies out the results, since the machine is gone on
// return. The cartridge fields are read after a refusal too, which lets callers check that the
// type is still cart_typeNone.
LoadResult loadImage(const std::vector<uint8_t>& image) {
  Machine m;
  LoadResult r{};
  r.out = captureStdout([&] { r.ok = snes_loadRom(m, image.data(), static_cast<int>(image.size())); });
  r.type = m->cart->type;
  r.romSize = m->cart->romSize;
  r.ramSize = m->cart->ramSize;
  r.pal = m->palTiming;
  return r;
}

TEST(RomLoad, Messages) {
  HeaderFields fields;
  // The hex escape ends at T, which is not a hex digit. The control character is printed as a dot,
  // and the title is padded with spaces to its 21 bytes.
  fields.title = "QUILL\x01TEST";
  fields.chipsByte = 0x02;
  fields.ramByte = 0x03;
  LoadResult lo = loadImage(makeLoRom(0x20000, fields));
  EXPECT_TRUE(lo.ok);
  EXPECT_EQ(lo.out, "Loaded LoROM rom (NTSC)\n\"QUILL.TEST           \"\n32K banks: 4, ramsize: 8192\n");

  // The same fields object is reused, so ramByte is still 3; only the chips byte turns the RAM
  // off.
  fields.region = 2;
  fields.chipsByte = 0x00;  // no RAM chip: the RAM byte does not count
  LoadResult hi = loadImage(makeHiRom(0x400000, fields));
  EXPECT_EQ(hi.out, "Loaded HiROM rom (PAL)\n\"QUILL.TEST           \"\n64K banks: 64, ramsize: 0\n");
  EXPECT_TRUE(hi.pal);
  EXPECT_EQ(hi.ramSize, 0u);

  // One byte short of 32 KiB, the smallest image accepted.
  std::vector<uint8_t> tiny(0x7FFF);
  LoadResult small = loadImage(tiny);
  EXPECT_FALSE(small.ok);
  EXPECT_EQ(small.out, "Failed to load rom: rom to small (32767 bytes)\n");
  EXPECT_EQ(small.type, cart_typeNone);
  EXPECT_EQ(loadImage({}).out, "Failed to load rom: rom to small (0 bytes)\n");
}

// Builds images in which different header positions compete. Candidates 0, 2 and 4 are at 0x7FC0,
// 0xFFC0 and 0x40FFC0; 1, 3 and 5 are the same places 512 bytes later, behind a copier header.
TEST(RomLoad, CandidateChoice) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    uint8_t type;
    uint32_t romSize;
  };
  // A header meant to fail the scoring tests, used to overwrite pattern bytes that might score by
  // chance.
  HeaderFields bad;
  bad.mapByte = 0xFF;
  bad.chipsByte = 0xFF;
  bad.region = 0xFF;
  bad.goodChecksum = false;
  bad.resetVector = 0x0000;
  bad.firstOpcode = 0x00;
  std::vector<Case> cases;
  cases.push_back({"32 KiB: only candidate 0", makeLoRom(0x8000), cart_typeLorom, 0x8000});
  cases.push_back({"HiROM header wins", makeHiRom(0x400000), cart_typeHirom, 0x400000});
  {
    // Equal scores at $7FC0 and $FFC0: the higher candidate wins.
    std::vector<uint8_t> image = makeLoRom(0x20000);
    HeaderFields hi;
    hi.mapByte = 0x21;
    writeHeader(image, 0xFFC0, hi);
    cases.push_back({"tie goes to the higher candidate", image, cart_typeHirom, 0x20000});
  }
  {
    // A weaker but positive header at $FFC0 loses to a better one at $7FC0.
    std::vector<uint8_t> image = makeLoRom(0x20000);
    HeaderFields hi;
    hi.mapByte = 0x21;
    // A wrong checksum pair costs 14 points, so this header scores 33 against 47 for the intact
    // one at $7FC0.
    hi.goodChecksum = false;
    writeHeader(image, 0xFFC0, hi);
    cases.push_back({"higher score wins over the higher candidate", image, cart_typeLorom, 0x20000});
  }
  {
    std::vector<uint8_t> image = patternImage(0x20000);
    for (int at : {0x7FC0, 0x81C0, 0xFFC0, 0x101C0}) writeHeader(image, at, bad);
    cases.push_back({"no positive score: LoROM", image, cart_typeLorom, 0x20000});
  }
  {
    std::vector<uint8_t> image = makeHiRom(0x400000);
    // Moves the header from 0xFFC0 to 0x101C0. The expected romSize stays 0x400000 because the 512
    // bytes are not part of the ROM.
    image.insert(image.begin(), 512, 0x00);  // copier header
    cases.push_back({"copier header: candidate 3", image, cart_typeHirom, 0x400000});
  }
  {
    std::vector<uint8_t> image = makeLoRom(0x40000);
    image.insert(image.begin(), 512, 0x00);
    cases.push_back({"copier header: candidate 1", image, cart_typeLorom, 0x40000});
  }
  {
    // 6 MiB is not a power of two, so the loaded size is rounded up to 8 MiB. The two low
    // positions get bad headers so that the one at 0x40FFC0 decides.
    std::vector<uint8_t> image = patternImage(0x600000);
    writeHeader(image, 0x7FC0, bad);
    writeHeader(image, 0xFFC0, bad);
    HeaderFields ex;
    ex.mapByte = 0x25;
    writeHeader(image, 0x40FFC0, ex);
    cases.push_back({"ExHiROM at $40FFC0", image, cart_typeExHirom, 0x800000});
    // The case above holds its own copy of the image, so shifting this one by 512 bytes does not
    // affect it.
    image.insert(image.begin(), 512, 0x00);
    cases.push_back({"ExHiROM with copier header: candidate 5", image, cart_typeExHirom, 0x800000});
  }
  for (const Case& c : cases) {
    LoadResult r = loadImage(c.image);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.type, c.type) << c.what;
    EXPECT_EQ(r.romSize, c.romSize) << c.what;
  }
}

TEST(RomLoad, CopierHeaderLoadsIdentically) {
  std::vector<uint8_t> plain = makeHiRom(0x400000);
  std::vector<uint8_t> copier = plain;
  copier.insert(copier.begin(), 512, 0xEE);
  Machine a(plain), b(copier);
  // Equal sizes are a precondition for memcmp, which reads that many bytes from both ROMs.
  ASSERT_EQ(a->cart->romSize, b->cart->romSize);
  EXPECT_EQ(memcmp(a->cart->rom, b->cart->rom, a->cart->romSize), 0);
}

TEST(RomLoad, MirroringToAPowerOfTwo) {
  struct Case {
    size_t length;
    uint32_t size;
  } cases[] = {{0x8000, 0x8000}, {0xC000, 0x10000}, {0x8001, 0x10000}, {0x300000, 0x400000}, {0x400000, 0x400000}};
  for (const Case& c : cases) {
    std::vector<uint8_t> image = makeLoRom(c.length);
    Machine m(image);
    ASSERT_EQ(m->cart->romSize, c.size) << c.length;
    // Reference: each set bit of the length, lowest first, repeats the
    // block that ends at the length so far.
    std::vector<uint8_t> expected = image;
    // Grown to full size first, so that the copies below have room to write and need no
    // reallocation.
    expected.resize(c.size);
    size_t current = c.length;
    for (size_t t = 1; t < c.size; t <<= 1) {
      // Adding t to a length that has bit t set clears the bit and carries upward, until a power
      // of two is left. For 0xC000, t = 0x4000 copies 0x8000-0xBFFF to 0xC000 and the length
      // becomes 0x10000. For 0x8001 the last byte is doubled again and again until it fills the
      // upper 32 KiB.
      if (current & t) {
        std::copy(expected.begin() + static_cast<long>(current - t), expected.begin() + static_cast<long>(current),
                  expected.begin() + static_cast<long>(current));
        current += t;
      }
    }
    EXPECT_EQ(memcmp(m->cart->rom, expected.data(), c.size), 0) << c.length;
  }
  // 3 MiB: the last MiB repeats the third.
  Machine m(makeLoRom(0x300000));
  EXPECT_EQ(memcmp(m->cart->rom + 0x300000, m->cart->rom + 0x200000, 0x100000), 0);
}

// The size is 0x400 shifted left by the RAM byte, but only if the chips byte announces RAM: 5
// gives 0x8000 and 9 gives 0x80000, the cap. Shifting by 0x1F would not fit in 32 bits, yet such
// values must also end at the cap.
TEST(RomLoad, RamSizeFromHeader) {
  struct Case {
    uint8_t chips, ramByte;
    uint32_t ramSize;
  } cases[] = {
      {0x00, 0x05, 0},       {0x02, 0x00, 0x400}, {0x02, 0x05, 0x8000},
      {0x02, 0x09, 0x80000}, {0x02, 0x1F, 0x80000},  // capped at what the map reaches
      {0x01, 0xFF, 0x80000},
  };
  for (const Case& c : cases) {
    HeaderFields fields;
    fields.chipsByte = c.chips;
    fields.ramByte = c.ramByte;
    LoadResult r = loadImage(makeLoRom(0x8000, fields));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.ramSize, c.ramSize) << int(c.chips) << " " << int(c.ramByte);
    // The newline in the searched text makes the number match in full, so 8192 could not pass for
    // 81920.
    EXPECT_NE(r.out.find("ramsize: " + std::to_string(c.ramSize) + "\n"), std::string::npos) << r.out;
  }
}

TEST(RomLoad, ReloadReplacesTheCartridgeAndResets) {
  Machine m(makeLoRom(0x8000));
  m->ram[0x1234] = 0x77;
  m->frames = 99;
  std::vector<uint8_t> pal = makeHiRom(0x10000, [] { HeaderFields s; s.region = 17; return s; }());
  ASSERT_TRUE(m.load(pal));
  EXPECT_EQ(m->ram[0x1234], 0) << "hard reset clears work RAM";
  EXPECT_EQ(m->frames, 0u);
  EXPECT_TRUE(m->palTiming);
  EXPECT_EQ(m->cart->type, cart_typeHirom);
  // A refused image leaves everything as it was.
  m->frames = 5;
  std::vector<uint8_t> tiny(100);
  EXPECT_FALSE(m.load(tiny));
  EXPECT_EQ(m->frames, 5u);
  EXPECT_EQ(m->cart->type, cart_typeHirom);
  EXPECT_TRUE(m->palTiming);
}

TEST(RomLoad, HeaderFields) {
  std::vector<uint8_t> image = makeLoRom(0x8000);
  // Points at the header inside the image, so writes through h change it directly. Negative
  // indices reach the extended fields just before it and stay within the image.
  uint8_t* h = image.data() + 0x7FC0;
  h[26] = 0x33;  // version 3 header with the extended fields before it
  h[-16] = 'Q';
  // 0x7F is not printable and comes back as a dot in makerCode.
  h[-15] = 0x7F;
  h[-14] = 'A';
  h[-13] = 'B';
  h[-12] = 'C';
  h[-11] = 'D';
  h[-1] = 0x42;
  CartHeader header;
  snes_readHeader(image.data(), static_cast<int>(image.size()), 0x7FC0, &header);
  EXPECT_EQ(header.headerVersion, 3);
  EXPECT_STREQ(header.makerCode, "Q.");
  EXPECT_STREQ(header.gameCode, "ABCD");
  EXPECT_EQ(header.exCoprocessor, 0x42);
  EXPECT_EQ(header.cartType, cart_typeLorom);
  // speed +5, type +5, coprocessor +5, chips +5, region +5, checksum +8,
  // vector +8, SEI +6
  EXPECT_EQ(header.score, 47);
  // A reset vector below $8000 costs 28 points against one at $8000 (the
  // first instruction byte is the same SEI at image offset 0).
  h[60] = 0x00;
  h[61] = 0x00;
  snes_readHeader(image.data(), static_cast<int>(image.size()), 0x7FC0, &header);
  EXPECT_EQ(header.score, 19);
}


TEST(RomLoad, HeaderScoreByField) {
  // One field changed at a time against a header that passes every test
  // (47 points): each row of the score table with its pass and fail values.
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*change)(HeaderFields&);
    // Expected total, from which a row's penalty follows. Speed 1 gives 38, so that test swings by
    // 9 points, from +5 to -4. The first opcode has four grades: 47, 44, 41 and 35 stand for +6,
    // +3, 0 and -6.
    int score;
  } cases[] = {
      {"all pass", [](HeaderFields&) {}, 47},
      {"speed 3", [](HeaderFields& f) { f.mapByte = 0x30; }, 47},
      {"speed 1", [](HeaderFields& f) { f.mapByte = 0x10; }, 38},
      {"type 3", [](HeaderFields& f) { f.mapByte = 0x23; }, 47},
      {"type 5", [](HeaderFields& f) { f.mapByte = 0x25; }, 47},
      {"type 4", [](HeaderFields& f) { f.mapByte = 0x24; }, 40},
      {"coprocessor 5", [](HeaderFields& f) { f.chipsByte = 0x50; }, 47},
      {"coprocessor 6", [](HeaderFields& f) { f.chipsByte = 0x60; }, 40},
      {"coprocessor 13", [](HeaderFields& f) { f.chipsByte = 0xD0; }, 40},
      {"coprocessor 14", [](HeaderFields& f) { f.chipsByte = 0xE0; }, 47},
      {"chips 6", [](HeaderFields& f) { f.chipsByte = 0x06; }, 47},
      {"chips 7", [](HeaderFields& f) { f.chipsByte = 0x07; }, 40},
      {"chips 9", [](HeaderFields& f) { f.chipsByte = 0x09; }, 47},
      {"chips 10", [](HeaderFields& f) { f.chipsByte = 0x0A; }, 47},
      {"chips 11", [](HeaderFields& f) { f.chipsByte = 0x0B; }, 40},
      {"region 20", [](HeaderFields& f) { f.region = 20; }, 47},
      {"region 21", [](HeaderFields& f) { f.region = 21; }, 40},
      {"checksum pair wrong", [](HeaderFields& f) { f.goodChecksum = false; }, 33},
      {"first byte CLC", [](HeaderFields& f) { f.firstOpcode = 0x18; }, 47},
      {"first byte JMP", [](HeaderFields& f) { f.firstOpcode = 0x4C; }, 44},
      {"first byte JML", [](HeaderFields& f) { f.firstOpcode = 0x5C; }, 44},
      {"first byte STZ", [](HeaderFields& f) { f.firstOpcode = 0x9C; }, 44},
      {"first byte BRK", [](HeaderFields& f) { f.firstOpcode = 0x00; }, 35},
      {"first byte $FF", [](HeaderFields& f) { f.firstOpcode = 0xFF; }, 35},
      {"first byte STP", [](HeaderFields& f) { f.firstOpcode = 0xDB; }, 35},
      {"first byte NOP", [](HeaderFields& f) { f.firstOpcode = 0xEA; }, 41},
      {"vector $7FFF", [](HeaderFields& f) { f.resetVector = 0x7FFF; }, 19},
  };
  for (const Case& c : cases) {
    // Fresh fields for each row, so that changes do not add up across the table.
    HeaderFields fields;
    c.change(fields);
    std::vector<uint8_t> image = makeLoRom(0x8000, fields);
    CartHeader header;
    snes_readHeader(image.data(), static_cast<int>(image.size()), 0x7FC0, &header);
    EXPECT_EQ(header.score, c.score) << c.what;
  }
}

// Rows sit on both sides of each PAL boundary: 1 and 2, 12 and 13, then 16, 17 and 18. Version 3
// comes from maker byte 0x33 and version 2 from a zero last title byte; the final row has both,
// and 3 wins.
TEST(RomLoad, RegionsAndHeaderVersions) {
  struct Case {
    uint8_t region, maker, lastTitleByte;
    bool pal;
    int version;
  } cases[] = {
      {0, 0x01, ' ', false, 1}, {1, 0x01, ' ', false, 1}, {2, 0x01, ' ', true, 1},  {12, 0x01, ' ', true, 1},
      {13, 0x01, ' ', false, 1}, {16, 0x01, 0, false, 2},  {17, 0x01, 0, true, 2},  {18, 0x33, 0, false, 3},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = makeLoRom(0x8000);
    uint8_t* h = image.data() + 0x7FC0;
    // Offset 20 is the last of the 21 title bytes, 25 the region and 26 the maker byte.
    h[20] = c.lastTitleByte;
    h[25] = c.region;
    h[26] = c.maker;
    CartHeader header;
    snes_readHeader(image.data(), static_cast<int>(image.size()), 0x7FC0, &header);
    EXPECT_EQ(header.pal, c.pal) << "region " << int(c.region);
    EXPECT_EQ(header.headerVersion, c.version) << "region " << int(c.region);
  }
}

}  // namespace
