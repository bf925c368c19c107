// Save states: the exact layout, round trips, and refusal of streams that
// do not fit the machine or would put it in an impossible state.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "machine_test_util.h"
#include "statehandler.h"

namespace {

// Offsets in the stream, from the field sizes of each block.
constexpr int kMachine = 12 + 9;              // after header and cartridge type
// Each offset builds on the one before it, so a field added to a block moves everything after it.
// In numbers: kMachine 21, kHPos 34, kRamAdr 58, kApuCatchup 82, kWram 90.
constexpr int kInVblank = kMachine + 7;
constexpr int kHPos = kMachine + 11 + 2;      // after 11 bools and 2 bytes
constexpr int kVPos = kHPos + 2;
constexpr int kAutoJoyTimer = kHPos + 2 * 8;
constexpr int kRamAdr = kHPos + 24;
constexpr int kApuCatchup = kRamAdr + 8 + 16;
constexpr int kWram = kApuCatchup + 8;
constexpr int kCpu = kWram + 0x20000;
constexpr int kDma = kCpu + 29;
constexpr int kDmaState = kDma + 2;
// The DMA block is 3 leading bytes and eight channel records of 21 bytes, 3 + 8 * 21 = 171; the
// mode is byte 14 of a record.
constexpr int kDmaMode0 = kDma + 3 + 9 + 5;  // channel 0's mode byte
constexpr int kPpu = kDma + 171;

static_assert(kPpu == 131362);

std::vector<uint8_t> batteryRom() {
  HeaderFields fields;
  fields.chipsByte = 0x02;
  fields.ramByte = 0x03;  // 8 KiB
  return makeLoRom(0x10000, fields);
}

// Runs a component's handler on a saving StateHandler and reads how far its offset moved, so the
// tests need no fixed size for the PPU and APU blocks.
int blockSize(void (*fn)(void*, StateHandler*), void* component) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  fn(component, sh);
  int n = sh->offset;
  sh_free(sh);
  return n;
}

// Overwrites bytes in host order without growing the stream; at + sizeof v must stay inside it.
// Give T explicitly: put(s, kHPos, 101) would deduce int and write four bytes, clearing vPos too.
template <typename T>
void put(std::vector<uint8_t>& s, int at, T v) {
  memcpy(s.data() + at, &v, sizeof v);
}

// Puts a machine into a busy, non-trivial state: HDMA running, buttons
// held, cartridge RAM written, a DMA armed.
void makeBusy(Machine& m) {
  // HDMA table at $7E2000: a count of 5 lines, then the byte 0x3C for $2140, the register channel
  // 1 is pointed at below.
  m->ram[0x2000] = 0x05;
  m->ram[0x2001] = 0x3C;
  snes_write(m, 0x004310, 0x00);
  snes_write(m, 0x004311, 0x40);
  snes_write(m, 0x004312, 0x00);
  snes_write(m, 0x004313, 0x20);
  snes_write(m, 0x004314, 0x7E);
  snes_write(m, 0x00420C, 0x02);
  snes_setButtonState(m, 1, 4, true);
  snes_setButtonState(m, 2, 9, true);
  snes_write(m, 0x700123, 0x99);
  m.idleUntil(3, 700);
  // Channel 0: mode 0 to $2180, the WRAM port, 0x0010 bytes. The write to $420B comes last, since
  // it starts the channel with whatever the registers hold.
  snes_write(m, 0x004300, 0x00);
  snes_write(m, 0x004301, 0x80);
  snes_write(m, 0x004305, 0x10);
  snes_write(m, 0x004306, 0x00);
  snes_cpuWrite(m, 0x00420B, 0x01);
  snes_cpuIdle(m, false);  // dmaState 2: runs at the next access
  m->apuCatchupCycles = 1.25;
}

TEST(SaveState, LayoutAndSize) {
  Machine m(batteryRom());
  std::vector<uint8_t> s = m.save();
  int ppu = blockSize([](void* p, StateHandler* sh) { ppu_handleState(static_cast<Ppu*>(p), sh); }, m->ppu);
  int apu = blockSize([](void* p, StateHandler* sh) { apu_handleState(static_cast<Apu*>(p), sh); }, m->apu);
  // Two controller blocks of 6 bytes and the cartridge RAM close the stream. A wrong size ends the
  // test here, before fixed offsets are read from it.
  ASSERT_EQ(static_cast<int>(s.size()), 131362 + ppu + apu + 2 * 6 + 0x2000);
  EXPECT_EQ(snes_saveState(m, nullptr), static_cast<int>(s.size()));
  EXPECT_EQ(memcmp(s.data(), "LSSF", 4), 0);
  uint32_t version, length, romSize, ramSize;
  memcpy(&version, s.data() + 4, 4);
  memcpy(&length, s.data() + 8, 4);
  memcpy(&romSize, s.data() + 13, 4);
  memcpy(&ramSize, s.data() + 17, 4);
  EXPECT_EQ(version, 2u);
  EXPECT_EQ(length, s.size());
  EXPECT_EQ(s[12], cart_typeLorom);
  EXPECT_EQ(romSize, 0x10000u);
  EXPECT_EQ(ramSize, 0x2000u);

  // Fields land where the format puts them.
  m->palTiming = true;
  m->hPos = 0x0234;
  m->vPos = 0x0105;
  m->ramAdr = 0x1ABCD;
  m->apuCatchupCycles = 2.5;
  m->ram[0] = 0xA1;
  m->ram[0x1FFFF] = 0xA2;
  m->cpu->k = 0x5C;
  m->dma->dmaState = 2;
  m->dma->channel[0].mode = 5;
  m->input1->currentState = 0x0ABC;
  m->cart->ram[0x1FFF] = 0xA3;
  s = m.save();
  double d;
  memcpy(&d, s.data() + kApuCatchup, 8);
  uint32_t ramAdr;
  memcpy(&ramAdr, s.data() + kRamAdr, 4);
  EXPECT_EQ(s[kMachine], 1);
  EXPECT_EQ(s[kHPos] | s[kHPos + 1] << 8, 0x0234);
  EXPECT_EQ(s[kVPos] | s[kVPos + 1] << 8, 0x0105);
  EXPECT_EQ(ramAdr, 0x1ABCDu);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(s[kWram], 0xA1);
  EXPECT_EQ(s[kCpu - 1], 0xA2);
  EXPECT_EQ(s[kCpu + 15], 0x5C);
  EXPECT_EQ(s[kDmaState], 2);
  EXPECT_EQ(s[kDmaMode0], 5);
  // Counted from the end, because the PPU and APU blocks in between have no fixed size here:
  // 0x2000 bytes of RAM, then 12 for both ports.
  size_t port1 = s.size() - 0x2000 - 12;
  EXPECT_EQ(s[port1], 1) << "pad type";
  EXPECT_EQ(s[port1 + 2] | s[port1 + 3] << 8, 0x0ABC);
  EXPECT_EQ(s.back(), 0xA3);
}

// Equal streams speak only for the fields that are in the stream; PendingDmaAndHdmaResume runs
// both machines on to compare their behaviour.
TEST(SaveState, SaveLoadSaveIsIdentical) {
  Machine a(batteryRom());
  makeBusy(a);
  std::vector<uint8_t> first = a.save();
  Machine b(batteryRom());
  ASSERT_TRUE(b.loadState(first));
  EXPECT_EQ(b.save(), first);
  // Loading into the same machine changes nothing either.
  ASSERT_TRUE(a.loadState(first));
  EXPECT_EQ(a.save(), first);
}

TEST(SaveState, PendingDmaAndHdmaResume) {
  Machine a(batteryRom());
  makeBusy(a);
  ASSERT_EQ(a->dma->dmaState, 2);
  Machine b(batteryRom());
  ASSERT_TRUE(b.loadState(a.save()));
  for (Machine* m : {&a, &b}) {
    snes_cpuIdle(*m, false);
    EXPECT_EQ((*m)->dma->dmaState, 0);
    (*m).idleUntil(100, 0);
  }
  EXPECT_EQ(a.save(), b.save());
  // Sixteen bytes through $2180 move the WRAM address by one each, from 0 to 0x10.
  EXPECT_EQ(b->ramAdr, 0x10u) << "the armed DMA ran after the load";
}

TEST(SaveState, PalTimingComesWithTheState) {
  Machine a(batteryRom());
  a->palTiming = true;
  a->inVblank = true;
  a->vPos = 300;
  Machine b(batteryRom());
  ASSERT_FALSE(b->palTiming);
  ASSERT_TRUE(b.loadState(a.save()));
  EXPECT_TRUE(b->palTiming);
  EXPECT_EQ(b->vPos, 300);
}

TEST(SaveState, RefusedStreamsLeaveTheMachineUnchanged) {
  Machine src(batteryRom());
  makeBusy(src);
  const std::vector<uint8_t> good = src.save();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each mutation is applied to a fresh copy of the good stream. The two "length patched" cases
  // keep the header's length equal to the real size, so the refusal has to come from the blocks:
  // one runs out a byte early, the other leaves a byte over.
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> mutate;
  } cases[] = {
      {"magic", [](auto& s) { s[0] = 'X'; }},
      {"version", [](auto& s) { s[4] = 3; }},
      {"length field", [](auto& s) { put<uint32_t>(s, 8, static_cast<uint32_t>(s.size() + 1)); }},
      {"truncated by one byte", [](auto& s) { s.pop_back(); }},
      {"truncated, length patched", [](auto& s) { s.pop_back(); put<uint32_t>(s, 8, static_cast<uint32_t>(s.size())); }},
      {"one byte extra, length patched", [](auto& s) { s.push_back(0); put<uint32_t>(s, 8, static_cast<uint32_t>(s.size())); }},
      {"cartridge type", [](auto& s) { s[12] = cart_typeHirom; }},
      {"ROM size", [](auto& s) { put<uint32_t>(s, 13, 0x20000); }},
      {"RAM size", [](auto& s) { put<uint32_t>(s, 17, 0x4000); }},
      {"odd hPos", [](auto& s) { put<uint16_t>(s, kHPos, 101); }},
      {"hPos at the line end", [](auto& s) { put<uint16_t>(s, kHPos, 1364); }},
      {"hPos far out", [](auto& s) { put<uint16_t>(s, kHPos, 0xFFFE); }},
      {"vPos past NTSC frame", [](auto& s) { put<uint16_t>(s, kVPos, 263); }},
      {"vPos past PAL frame", [](auto& s) { s[kMachine] = 1; put<uint16_t>(s, kVPos, 313); }},
      {"outside vblank past line 240", [](auto& s) { s[kInVblank] = 0; put<uint16_t>(s, kVPos, 241); }},
      {"PAL long line elsewhere", [](auto& s) { s[kMachine] = 1; put<uint16_t>(s, kVPos, 310); put<uint16_t>(s, kHPos, 1366); }},
      {"NaN APU balance", [nan](auto& s) { put<double>(s, kApuCatchup, nan); }},
      {"infinite APU balance", [inf](auto& s) { put<double>(s, kApuCatchup, -inf); }},
      {"huge APU balance", [](auto& s) { put<double>(s, kApuCatchup, 1e300); }},
      {"odd joypad busy count", [](auto& s) { put<uint16_t>(s, kAutoJoyTimer, 3); }},
      {"joypad busy count too long", [](auto& s) { put<uint16_t>(s, kAutoJoyTimer, 4226); }},
      {"dmaState 3", [](auto& s) { s[kDmaState] = 3; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.mutate(bad);
    Machine m(batteryRom());
    // The idle cycle and the marked byte make the machine differ from a fresh one and from the
    // stream, so a partial load or a reset on refusal shows up in the comparison.
    snes_cpuIdle(m, false);
    m->ram[0x55] = 0x66;
    std::vector<uint8_t> before = m.save();
    EXPECT_FALSE(m.loadState(bad)) << c.what;
    EXPECT_EQ(m.save(), before) << c.what;
  }
  // Other cartridges refuse the stream as well.
  Machine other(makeLoRom(0x10000));
  EXPECT_FALSE(other.loadState(good));
  Machine none;
  EXPECT_FALSE(none.loadState(good));
  EXPECT_FALSE(snes_loadState(other, nullptr, 0));
}

TEST(SaveState, BoundaryPositionsAreAccepted) {
  Machine src(batteryRom());
  const std::vector<uint8_t> good = src.save();
  struct Case {
    bool pal;
    uint16_t vPos, hPos;
  } cases[] = {{false, 262, 1362}, {false, 240, 1358}, {true, 312, 1362}, {true, 311, 1366}, {false, 0, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> s = good;
    s[kMachine] = c.pal;
    s[kInVblank] = c.vPos > 224;
    put<uint16_t>(s, kVPos, c.vPos);
    put<uint16_t>(s, kHPos, c.hPos);
    Machine m(batteryRom());
    EXPECT_TRUE(m.loadState(s)) << c.vPos << ":" << c.hPos;
    // The frame still ends normally.
    uint32_t frames = m->frames;
    // A line is 682 steps of two positions, 1364 in all. The bound allows two PAL frames of 313
    // lines, so a frame counter that never moves fails the test rather than hanging it.
    for (int i = 0; i < 2 * 313 * 682 && m->frames == frames; i++) snes_runCycle(m);
    EXPECT_EQ(m->frames, frames + 1);
  }
}

TEST(SaveState, IndexLikeFieldsAreMasked) {
  Machine src(batteryRom());
  std::vector<uint8_t> s = src.save();
  // Values out of range are cut down here, not refused: 0xFFFFFFFF & 0x1FFFF gives 0x1FFFF, and a
  // mode of 0xFF & 7 gives 7.
  put<uint32_t>(s, kRamAdr, 0xFFFFFFFF);
  for (int ch = 0; ch < 8; ch++) s[kDmaMode0 + ch * 21] = 0xFF;
  Machine m(batteryRom());
  ASSERT_TRUE(m.loadState(s));
  EXPECT_EQ(m->ramAdr, 0x1FFFFu);
  for (const DmaChannel& ch : m->dma->channel) EXPECT_EQ(ch.mode, 7);
  // Both are used at once: a DMA through the WRAM port.
  snes_write(m, 0x004301, 0x80);
  snes_write(m, 0x004302, 0x00);
  snes_write(m, 0x004303, 0x80);
  snes_write(m, 0x004304, 0x00);
  snes_write(m, 0x004305, 0x08);
  snes_write(m, 0x004306, 0x00);
  snes_write(m, 0x004300, snes_read(m, 0x004300) & 0xE7);  // step upwards
  snes_cpuWrite(m, 0x00420B, 0x01);
  // The first idle brings dmaState to 2, the second runs the transfer.
  snes_cpuIdle(m, false);
  snes_cpuIdle(m, false);
  EXPECT_EQ(m->dma->dmaState, 0);
  // Mode 7 reaches $2181, part of the address port, as well as $2180, so only the 17-bit range is
  // checked.
  EXPECT_LE(m->ramAdr, 0x1FFFFu);
}

TEST(SaveState, RandomCorruptionNeverEscapes) {
  // Mutated streams, accepted or not, must leave a machine that runs: this
  // is the sanitizer build's main target.
  Machine src(batteryRom());
  makeBusy(src);
  const std::vector<uint8_t> good = src.save();
  std::mt19937 rng(12345);
  int accepted = 0;
  for (int iter = 0; iter < 150; iter++) {
    std::vector<uint8_t> s = good;
    int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips; f++) {
      // Mostly the small blocks, where every byte matters.
      size_t at;
      // An even spread over the stream would mostly hit the 131072 bytes of WRAM. Three of the
      // four picks go to the 90 bytes before it, the 200 of CPU and DMA, and the part from the PPU
      // on.
      switch (rng() % 4) {
        case 0: at = rng() % static_cast<size_t>(kWram); break;
        case 1: at = static_cast<size_t>(kCpu) + rng() % static_cast<size_t>(kPpu - kCpu); break;
        case 2: at = static_cast<size_t>(kPpu) + rng() % (s.size() - static_cast<size_t>(kPpu)); break;
        default: at = rng() % s.size(); break;
      }
      s[at] = static_cast<uint8_t>(rng());
    }
    Machine m(batteryRom());
    if (!m.loadState(s)) continue;
    accepted++;
    for (int i = 0; i < 3000; i++) snes_cpuIdle(m, false);
    // Starts channel 0 with its possibly corrupted registers; the reads after it give the transfer
    // accesses to run at.
    snes_cpuWrite(m, 0x00420B, 0x01);
    for (int i = 0; i < 20; i++) snes_cpuRead(m, 0x7E0000 + static_cast<uint32_t>(i));
    EXPECT_EQ(m->hPos & 1, 0);
    EXPECT_LE(m->ramAdr, 0x1FFFFu);
  }
  // Without this floor the test would pass with every stream refused and nothing run.
  EXPECT_GT(accepted, 10) << "most corruptions hit plain data and load";
}

}  // namespace
