#pragma once
// A Ppu on its own, with a Snes that exists only for the back pointer
// (beam position, open bus and PAL flag are set by the tests).

#include <cstdint>
#include <memory>
#include <vector>

#include "ppu.h"
#include "snes.h"

struct PpuFixture {
  std::unique_ptr<Snes> snes;
  Ppu* ppu;

  PpuFixture();
  ~PpuFixture();
  PpuFixture(const PpuFixture&) = delete;
  PpuFixture& operator=(const PpuFixture&) = delete;

  void write(int reg, int val) { ppu_write(ppu, static_cast<uint8_t>(reg - 0x2100), static_cast<uint8_t>(val)); }
  uint8_t read(int reg) { return ppu_read(ppu, static_cast<uint8_t>(reg - 0x2100)); }
  // a 16-bit value through a write-twice register, low byte first
  void write16(int reg, int val) {
    write(reg, val & 0xFF);
    write(reg, (val >> 8) & 0xFF);
  }
  // a 16-bit value through a low / high register pair
  void writePair(int reg, int val) {
    write(reg, val & 0xFF);
    write(reg + 1, (val >> 8) & 0xFF);
  }
  // display on at full brightness, nothing on either screen
  void displayOn() { write(0x2100, 0x0F); }
};

// Writes one 8x8 tile of depth bpp (2, 4, 8) at word address adr; px[row][col]
// is the colour index.
void putTile(Ppu* ppu, int adr, int bpp, const uint8_t px[8][8]);
// A tile whose every pixel is colour index c.
void putSolidTile(Ppu* ppu, int adr, int bpp, int c);

// The full state block of the PPU.
std::vector<uint8_t> saveState(Ppu* ppu);
void loadState(Ppu* ppu, const std::vector<uint8_t>& data);

// 64-bit FNV-1a
uint64_t hashBytes(const uint8_t* data, size_t size);
