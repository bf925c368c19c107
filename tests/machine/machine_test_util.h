#pragma once
// Shared helpers of the machine tests: synthetic cartridge images and a
// machine that frees itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "apu.h"
#include "cart.h"
#include "cpu.h"
#include "dma.h"
#include "input.h"
#include "ppu.h"
#include "snes.h"

struct HeaderFields {
  uint8_t mapByte = 0x20;   // speed 2, type 0 (LoROM); 0x21 for HiROM
  uint8_t chipsByte = 0x00; // 0x02: ROM + RAM + battery
  uint8_t romByte = 0x08;
  uint8_t ramByte = 0x00;
  uint8_t region = 0x01;    // 1 = North America (NTSC), 2 = Europe (PAL)
  uint16_t resetVector = 0x8000;
  uint8_t firstOpcode = 0x78;  // SEI
  const char* title = "QVZ TEST IMAGE";
  bool goodChecksum = true;
};

// Writes a header at location (the title's offset) of image. The first
// opcode goes where a loader that trusts this header would fetch it.
inline void writeHeader(std::vector<uint8_t>& image, int location, const HeaderFields& fields) {
  uint8_t* h = image.data() + location;
  for (int i = 0; i < 21; i++) h[i] = ' ';
  for (int i = 0; fields.title[i] && i < 21; i++) h[i] = static_cast<uint8_t>(fields.title[i]);
  h[21] = fields.mapByte;
  h[22] = fields.chipsByte;
  h[23] = fields.romByte;
  h[24] = fields.ramByte;
  h[25] = fields.region;
  h[26] = 0x01;
  h[27] = 0x00;
  uint16_t sum = 0x1234;
  uint16_t complement = fields.goodChecksum ? static_cast<uint16_t>(sum ^ 0xFFFF) : 0x0000;
  h[28] = complement & 0xFF;
  h[29] = complement >> 8;
  h[30] = sum & 0xFF;
  h[31] = sum >> 8;
  h[60] = fields.resetVector & 0xFF;
  h[61] = fields.resetVector >> 8;
  size_t opcodeAt = static_cast<size_t>(location - 0x7FC0 + (fields.resetVector & 0x7FFF));
  if (opcodeAt < image.size()) image[opcodeAt] = fields.firstOpcode;
}

// An image filled with a pattern that tells offsets apart.
inline std::vector<uint8_t> patternImage(size_t size) {
  std::vector<uint8_t> image(size);
  for (size_t i = 0; i < size; i++) image[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8) ^ (i >> 16));
  return image;
}

inline std::vector<uint8_t> makeLoRom(size_t size, HeaderFields fields = {}) {
  std::vector<uint8_t> image = patternImage(size);
  writeHeader(image, 0x7FC0, fields);
  return image;
}

inline std::vector<uint8_t> makeHiRom(size_t size, HeaderFields fields = {}) {
  fields.mapByte = 0x21;
  std::vector<uint8_t> image = patternImage(size);
  writeHeader(image, 0xFFC0, fields);
  return image;
}

// Runs fn with standard output captured and returns what it printed.
template <typename F>
std::string captureStdout(F fn) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  fn();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

struct Machine {
  Snes* snes = snes_init();
  Machine() = default;
  explicit Machine(const std::vector<uint8_t>& rom) { load(rom); }
  ~Machine() { snes_free(snes); }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  bool load(const std::vector<uint8_t>& rom) {
    bool ok = false;
    captureStdout([&] { ok = snes_loadRom(snes, rom.data(), static_cast<int>(rom.size())); });
    return ok;
  }
  Snes* operator->() const { return snes; }
  operator Snes*() const { return snes; }
  std::vector<uint8_t> save() const {
    std::vector<uint8_t> out(static_cast<size_t>(snes_saveState(snes, nullptr)));
    snes_saveState(snes, out.data());
    return out;
  }
  bool loadState(const std::vector<uint8_t>& s) { return snes_loadState(snes, s.data(), static_cast<int>(s.size())); }
  // Advances by idle CPU cycles (6 master cycles each) until the beam has
  // reached line v, position h or later within it.
  void idleUntil(int v, int h) {
    while (!(snes->vPos == v && snes->hPos >= h)) snes_cpuIdle(snes, false);
  }
};
