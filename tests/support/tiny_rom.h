// A 64 KiB LoROM image whose program just spins: enough for a machine that
// can be saved, loaded and run, as the online tests and fuzzing use it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<uint8_t> tinyRom() {
  std::vector<uint8_t> rom(0x10000, 0);
  const uint8_t code[] = {0x18, 0xFB, 0x80, 0xFE};  // CLC; XCE; BRA *
  memcpy(rom.data(), code, sizeof code);
  memcpy(rom.data() + 0x7FC0, "NETPLAY TEST         ", 21);
  rom[0x7FD5] = 0x20;
  rom[0x7FD7] = 0x06;
  rom[0x7FDC] = 0xFF;
  rom[0x7FDD] = 0xFF;
  rom[0x7FFC] = 0x00;
  rom[0x7FFD] = 0x80;
  return rom;
}
