/*
 * Sets up the Ppu that the tests run on, and converts tiles and state for them. The constructor
 * links Ppu and Snes before the reset. Tiles go straight into vram, without register writes.
 */
#include "ppu_test_util.h"

#include "statehandler.h"

PpuFixture::PpuFixture() : snes(new Snes{}) {
  ppu = ppu_init(snes.get());
  snes->ppu = ppu;
  ppu_reset(ppu);
}

PpuFixture::~PpuFixture() { ppu_free(ppu); }

void putTile(Ppu* ppu, int adr, int bpp, const uint8_t px[8][8]) {
  for (int pair = 0; pair < bpp / 2; pair++) {
    for (int row = 0; row < 8; row++) {
      uint16_t w = 0;
      for (int col = 0; col < 8; col++) {
        int c = px[row][col];
        int bit = 7 - col;
        // Bitplane 2 * pair fills the low byte and the next plane the high byte, column 0 in the
        // top bit: colour 6 at column 0 gives 0x8000 in pair 0 and 0x0080 in pair 1.
        w |= ((c >> (2 * pair)) & 1) << bit;
        w |= ((c >> (2 * pair + 1)) & 1) << (bit + 8);
      }
      ppu->vram[(adr + pair * 8 + row) & 0x7FFF] = w;
    }
  }
}

void putSolidTile(Ppu* ppu, int adr, int bpp, int c) {
  uint8_t px[8][8];
  for (auto& row : px)
    for (auto& p : row) p = static_cast<uint8_t>(c);
  putTile(ppu, adr, bpp, px);
}

std::vector<uint8_t> saveState(Ppu* ppu) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  ppu_handleState(ppu, sh);
  std::vector<uint8_t> out(sh->data, sh->data + sh->offset);
  sh_free(sh);
  return out;
}

void loadState(Ppu* ppu, const std::vector<uint8_t>& data) {
  StateHandler* sh = sh_init(false, data.data(), static_cast<int>(data.size()));
  ppu_handleState(ppu, sh);
  sh_free(sh);
}

uint64_t hashBytes(const uint8_t* data, size_t size) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 0x100000001B3ull;
  return h;
}
