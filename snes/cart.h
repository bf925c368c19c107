#pragma once
// Cart: the ROM image and the battery-backed cartridge RAM, mapped by one of
// three layouts chosen at load time from the ROM header. Every ROM index is
// masked with romSize - 1 and every RAM index with ramSize - 1 (both powers
// of two), so smaller chips mirror through their address ranges.

#include <cstdint>

struct Snes;
struct StateHandler;

enum : uint8_t {
  cart_typeNone = 0,
  cart_typeLorom = 1,
  cart_typeHirom = 2,
  cart_typeExHirom = 3,
};

// The largest cartridge RAM the layouts can address: 16 LoROM banks of
// 32 KiB, or 64 HiROM banks of 8 KiB.
constexpr uint32_t cart_maxRamSize = 0x80000;

struct Cart {
  Snes* snes;  // for the open-bus value
  uint8_t type;
  uint8_t* rom;
  uint32_t romSize;
  uint8_t* ram;  // null when there is none
  uint32_t ramSize;
  // Read shortcut, rebuilt by cart_load: for each 32 KiB half bank
  // (CPU address >> 15) that holds nothing but ROM, the ROM byte its offset
  // 0 reads, else null; a byte of such a half bank is
  // romPages[adr >> 15][adr & romPageMask]. Not part of the save state.
  const uint8_t* romPages[512];
  uint32_t romPageMask;
};

Cart* cart_init(Snes* snes);
void cart_free(Cart* cart);
// Nothing: the cartridge RAM survives resets.
void cart_reset(Cart* cart);
// Replaces the image with a copy of romSize bytes of rom (a power of two)
// and a fresh zeroed RAM of ramSize bytes (0: none). False, with the old
// contents kept, when the sizes are unusable or memory is exhausted.
bool cart_load(Cart* cart, uint8_t type, const uint8_t* rom, uint32_t romSize, uint32_t ramSize);

// bank = bits 16-23 of the CPU address, adr = bits 0-15. The memory map
// passes every write here; only mapped RAM changes.
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t adr);
// The ROM byte at a CPU address through romPages, or null when its half
// bank is not plain ROM and cart_read must decide.
inline const uint8_t* cart_romByte(const Cart* cart, uint32_t adr) {
  const uint8_t* page = cart->romPages[(adr >> 15) & 0x1FF];
  return page ? page + (adr & cart->romPageMask) : nullptr;
}
void cart_write(Cart* cart, uint8_t bank, uint16_t adr, uint8_t val);

// save: *size = ramSize and, when data is not null, the RAM is copied out.
// Load: accepted only when *size equals ramSize.
bool cart_handleBattery(Cart* cart, bool save, uint8_t* data, int* size);
// Saving writes type, romSize and ramSize. Loading reads them and returns
// whether they match this cartridge; the cartridge is never changed.
bool cart_handleTypeState(Cart* cart, StateHandler* sh);
// The RAM contents, when there is RAM.
void cart_handleState(Cart* cart, StateHandler* sh);
