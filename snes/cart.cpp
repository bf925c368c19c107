/*
 * Turns a CPU bank and offset into an index into one ROM image or an optional RAM block, following
 * the layout chosen at load. cart_load installs the image and derives romPages from it, a pointer
 * table that must give the same bytes as cart_read, so a mapping change belongs in both
 * romPageIndex and the read functions. Reads that reach neither chip return the machine's open-bus
 * value, and such writes are dropped. The state functions compare or copy contents and never
 * resize anything.
 */
#include "cart.h"

#include <cstdlib>
#include <cstring>

#include "snes.h"
#include "statehandler.h"

// The zeroed block leaves every romPages entry null, so until a load succeeds cart_romByte finds
// nothing and cart_read answers with open bus.
Cart* cart_init(Snes* snes) {
  Cart* cart = static_cast<Cart*>(calloc(1, sizeof(Cart)));
  if (!cart) return nullptr;
  cart->snes = snes;
  cart->type = cart_typeNone;
  return cart;
}

void cart_free(Cart* cart) {
  if (!cart) return;
  free(cart->rom);
  free(cart->ram);
  free(cart);
}

void cart_reset(Cart*) {}

// v & (v - 1) clears the lowest set bit. Zero is excluded because size - 1 would wrap to an
// all-ones mask.
static bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

static bool isSystemBank(uint8_t bank) { return (bank & 0x40) == 0; }  // $00-$3F, $80-$BF

static bool isLoromRamBank(uint8_t bank) { return (bank >= 0x70 && bank < 0x7E) || bank >= 0xF0; }

// The ROM index of offset 0 of each half bank that maps only ROM under the
// read functions below, or -1; work RAM ($7E, $7F) belongs to the machine.
static int64_t romPageIndex(const Cart* cart, uint8_t bank, bool upperHalf) {
  if (bank == 0x7E || bank == 0x7F) return -1;
  uint32_t adr = upperHalf ? 0x8000 : 0;
  uint32_t mask = cart->romSize - 1;
  switch (cart->type) {
    case cart_typeLorom:
      // Without RAM, the lower halves of the RAM banks fall through to ROM, as in cart_readLorom.
      if (!upperHalf && ((cart->ram && isLoromRamBank(bank)) || isSystemBank(bank))) return -1;
      // Both halves of a bank give the same index, since LoROM ignores address bit 15: bank $81
      // gives 0x8000 either way.
      return (static_cast<uint32_t>(bank & 0x7F) << 15) & mask;
    case cart_typeHirom:
      if (!upperHalf && isSystemBank(bank)) return -1;
      return ((static_cast<uint32_t>(bank & 0x3F) << 16) | adr) & mask;
    case cart_typeExHirom: {
      if (!upperHalf && isSystemBank(bank)) return -1;
      uint32_t upper = bank < 0x80 ? 0x400000 : 0;
      return ((static_cast<uint32_t>(bank & 0x3F) << 16) | upper | adr) & mask;
    }
    default: return -1;
  }
}

static void buildRomPages(Cart* cart) {
  // A ROM under 32 KiB repeats within the page: 16 KiB gives mask 0x3FFF, which keeps the offset
  // inside the image.
  cart->romPageMask = (cart->romSize - 1) & 0x7FFF;
  for (int page = 0; page < 512; page++) {
    int64_t index = romPageIndex(cart, static_cast<uint8_t>(page >> 1), page & 1);
    cart->romPages[page] = index < 0 ? nullptr : cart->rom + index;
  }
}

bool cart_load(Cart* cart, uint8_t type, const uint8_t* rom, uint32_t romSize, uint32_t ramSize) {
  // The masks below need power-of-two sizes, and RAM beyond what the
  // layouts address would only be dead weight in every save state.
  if (type > cart_typeExHirom || !isPowerOfTwo(romSize)) return false;
  if (ramSize != 0 && (!isPowerOfTwo(ramSize) || ramSize > cart_maxRamSize)) return false;
  // Both blocks are obtained and filled before the old ones are freed, so a failure changes
  // nothing and rom may even point into the current image.
  uint8_t* newRom = static_cast<uint8_t*>(malloc(romSize));
  uint8_t* newRam = ramSize ? static_cast<uint8_t*>(calloc(ramSize, 1)) : nullptr;
  if (!newRom || (ramSize && !newRam)) {
    free(newRom);
    free(newRam);
    return false;
  }
  memcpy(newRom, rom, romSize);
  free(cart->rom);
  free(cart->ram);
  cart->type = type;
  cart->rom = newRom;
  cart->romSize = romSize;
  cart->ram = newRam;
  cart->ramSize = ramSize;
  // Needs the new type, ROM, sizes and RAM pointer already in place, since the page choice depends
  // on them.
  buildRomPages(cart);
  // The machine's pages point into the image just freed.
  if (cart->snes && cart->snes->cart == cart) snes_mapPages(cart->snes);
  return true;
}

static uint8_t cart_readLorom(Cart* cart, uint8_t bank, uint16_t adr) {
  if (adr < 0x8000) {
    if (cart->ram && isLoromRamBank(bank)) {
      // Bank $71, offset $0123 gives 0x8123, which an 8 KiB RAM wraps to 0x0123.
      return cart->ram[((static_cast<uint32_t>(bank & 0x0F) << 15) | adr) & (cart->ramSize - 1)];
    }
    if (isSystemBank(bank)) return cart->snes->openBus;
  }
  return cart->rom[((static_cast<uint32_t>(bank & 0x7F) << 15) | (adr & 0x7FFF)) & (cart->romSize - 1)];
}

static uint32_t hiromRamIndex(Cart* cart, uint8_t bank, uint16_t adr) {
  // Each bank adds 8 KiB: bank $21, offset $6010 gives 0x42010 before the mask. Callers make sure
  // RAM exists, as ramSize 0 would mask nothing.
  return ((static_cast<uint32_t>(bank & 0x3F) << 13) | (adr & 0x1FFF)) & (cart->ramSize - 1);
}

static uint8_t cart_readHirom(Cart* cart, uint8_t bank, uint16_t adr) {
  if (isSystemBank(bank) && adr < 0x8000) {
    if (adr >= 0x6000 && cart->ram) return cart->ram[hiromRamIndex(cart, bank, adr)];
    return cart->snes->openBus;
  }
  return cart->rom[((static_cast<uint32_t>(bank & 0x3F) << 16) | adr) & (cart->romSize - 1)];
}

static uint8_t cart_readExHirom(Cart* cart, uint8_t bank, uint16_t adr) {
  if (isSystemBank(bank) && adr < 0x8000) {
    if (adr >= 0x6000 && cart->ram) return cart->ram[hiromRamIndex(cart, bank, adr)];
    return cart->snes->openBus;
  }
  // Banks $00-$7F see the upper 4 MiB, $80-$FF the lower.
  uint32_t upper = bank < 0x80 ? 0x400000 : 0;
  return cart->rom[((static_cast<uint32_t>(bank & 0x3F) << 16) | upper | adr) & (cart->romSize - 1)];
}

uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t adr) {
  switch (cart->type) {
    case cart_typeLorom: return cart_readLorom(cart, bank, adr);
    case cart_typeHirom: return cart_readHirom(cart, bank, adr);
    case cart_typeExHirom: return cart_readExHirom(cart, bank, adr);
    default: return cart->snes->openBus;
  }
}

static void cart_writeLorom(Cart* cart, uint8_t bank, uint16_t adr, uint8_t val) {
  if (adr < 0x8000 && isLoromRamBank(bank)) {
    cart->ram[((static_cast<uint32_t>(bank & 0x0F) << 15) | adr) & (cart->ramSize - 1)] = val;
  }
}

static void cart_writeHirom(Cart* cart, uint8_t bank, uint16_t adr, uint8_t val) {
  if (isSystemBank(bank) && adr >= 0x6000 && adr < 0x8000) cart->ram[hiromRamIndex(cart, bank, adr)] = val;
}

void cart_write(Cart* cart, uint8_t bank, uint16_t adr, uint8_t val) {
  // The write helpers index RAM without a check of their own and rely on this one.
  if (!cart->ram) return;
  switch (cart->type) {
    case cart_typeLorom: cart_writeLorom(cart, bank, adr, val); break;
    case cart_typeHirom:
    case cart_typeExHirom: cart_writeHirom(cart, bank, adr, val); break;
    default: break;
  }
}

bool cart_handleBattery(Cart* cart, bool save, uint8_t* data, int* size) {
  if (save) {
    *size = static_cast<int>(cart->ramSize);
    if (data && cart->ram) memcpy(data, cart->ram, cart->ramSize);
    return true;
  }
  if (*size < 0 || static_cast<uint32_t>(*size) != cart->ramSize) return false;
  // With no RAM, a load of size 0 succeeds and data may be null.
  if (cart->ram) {
    if (!data) return false;
    memcpy(cart->ram, data, cart->ramSize);
  }
  return true;
}

bool cart_handleTypeState(Cart* cart, StateHandler* sh) {
  // Loading overwrites these copies, so a mismatch leaves the cartridge intact.
  uint8_t type = cart->type;
  uint32_t romSize = cart->romSize;
  uint32_t ramSize = cart->ramSize;
  sh_handleBytes(sh, &type, nullptr);
  sh_handleInts(sh, &romSize, &ramSize, nullptr);
  return type == cart->type && romSize == cart->romSize && ramSize == cart->ramSize;
}

void cart_handleState(Cart* cart, StateHandler* sh) {
  // The length comes from this cartridge, so a state must match its ramSize, which
  // cart_handleTypeState reports. The cast fits because cart_load caps the size.
  if (cart->ram) sh_handleByteArray(sh, cart->ram, static_cast<int>(cart->ramSize));
}
