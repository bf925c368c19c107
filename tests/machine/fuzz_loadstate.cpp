// libFuzzer target: snes_loadState on streams derived from a valid one.
// A raw stream almost never passes the header checks, so by default the
// input is a list of patches (3-byte offset, 1-byte value) applied to a
// genuine state; an input starting with 0xFF is passed on raw instead.
// An accepted stream must leave a machine that runs without fault.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cart.h"
#include "snes.h"

namespace {

std::vector<uint8_t> image() {
  std::vector<uint8_t> rom(0x10000, 0xEA);  // NOP
  uint8_t* h = rom.data() + 0x7FC0;
  memcpy(h, "QVZ FUZZ IMAGE       ", 21);
  h[21] = 0x20;
  h[22] = 0x02;  // RAM + battery
  h[23] = 0x06;
  h[24] = 0x03;  // 8 KiB
  h[25] = 0x01;
  h[28] = 0xFF;
  h[29] = 0xFF;
  h[30] = 0x00;
  h[31] = 0x00;
  h[60] = 0x00;
  h[61] = 0x80;
  rom[0] = 0x78;
  rom[1] = 0x80;  // BRA -2
  rom[2] = 0xFE;
  return rom;
}

struct Fixture {
  Snes* snes = snes_init();
  std::vector<uint8_t> good;
  Fixture() {
    std::vector<uint8_t> rom = image();
    fflush(stdout);
    FILE* devnull = freopen("/dev/null", "w", stdout);
    (void)devnull;
    snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()));
    for (int i = 0; i < 20000; i++) snes_cpuIdle(snes, false);
    good.resize(static_cast<size_t>(snes_saveState(snes, nullptr)));
    snes_saveState(snes, good.data());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  std::vector<uint8_t> stream;
  if (size > 0 && data[0] == 0xFF) {
    stream.assign(data + 1, data + size);
  } else {
    stream = f.good;
    for (size_t i = 0; i + 4 <= size; i += 4) {
      size_t at = (static_cast<size_t>(data[i]) | data[i + 1] << 8 | data[i + 2] << 16) % stream.size();
      stream[at] = data[i + 3];
    }
  }
  // Start each run from the genuine state.
  snes_loadState(f.snes, f.good.data(), static_cast<int>(f.good.size()));
  if (snes_loadState(f.snes, stream.data(), static_cast<int>(stream.size()))) {
    // Long enough for a pending DMA or HDMA line to run.
    for (int i = 0; i < 400; i++) snes_cpuIdle(f.snes, false);
    for (uint32_t i = 0; i < 16; i++) snes_cpuRead(f.snes, 0x7E0000 + i);
  }
  return 0;
}
