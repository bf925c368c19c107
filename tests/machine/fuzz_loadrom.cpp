// libFuzzer target: snes_loadRom on images whose header candidates and
// length come from the input. The input's first two bytes choose the image
// length (0x7F00 to 0x10200 bytes), the next 256 fill the four header
// candidates in the first 64 KiB, the rest the start of the image. After a
// load, reads across the whole address space must stay inside the
// cartridge's buffers.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "snes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Snes* snes = [] {
    fflush(stdout);
    FILE* devnull = freopen("/dev/null", "w", stdout);
    (void)devnull;
    return snes_init();
  }();
  if (size < 2) return 0;
  size_t length = 0x7F00 + (static_cast<size_t>(data[0] | data[1] << 8) % (0x10200 - 0x7F00 + 1));
  std::vector<uint8_t> rom(length, 0);
  data += 2;
  size -= 2;
  const size_t at[4] = {0x7FC0, 0x81C0, 0xFFC0, 0x101C0};
  for (int c = 0; c < 4 && size > 0; c++) {
    size_t n = size < 64 ? size : 64;
    if (at[c] + n <= length) memcpy(rom.data() + at[c], data, n);
    data += n;
    size -= n;
  }
  if (size > 0) memcpy(rom.data(), data, size < 0x7FC0 ? size : 0x7FC0);
  if (snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) {
    for (uint32_t bank = 0; bank < 256; bank++) {
      for (uint32_t adr = 0; adr < 0x10000; adr += 0x0FFF) {
        snes_rread(snes, bank << 16 | adr);
        snes_write(snes, bank << 16 | adr, 0x5A);
      }
    }
    snes_saveBattery(snes, nullptr);
  }
  return 0;
}
