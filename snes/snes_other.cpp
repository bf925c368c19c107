#include "snes_other.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu.h"
#include "cart.h"
#include "cpu.h"
#include "dma.h"
#include "dsp.h"
#include "input.h"
#include "ppu.h"
#include "snes.h"
#include "statehandler.h"

const int snes_headerLocations[snes_headerCandidates] = {0x7FC0, 0x81C0, 0xFFC0, 0x101C0, 0x40FFC0, 0x4101C0};
// Image length needed before each candidate is looked at.
static const int headerMinLength[snes_headerCandidates] = {0x8000, 0x8200, 0x10000, 0x10200, 0x410000, 0x410200};

static const uint32_t stateMagic = 0x4653534C;  // "LSSF"
static const uint32_t stateVersion = 2;

static char printable(uint8_t c) { return (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '.'; }

// 1024 << n for the 5-bit size fields; large exponents would not fit.
static uint32_t kibShift(uint8_t n, uint32_t cap) {
  uint64_t v = 1024ull << (n & 0x1F);
  return v > cap ? cap : static_cast<uint32_t>(v);
}

void snes_readHeader(const uint8_t* data, int length, int location, CartHeader* header) {
  const uint8_t* h = data + location;
  memset(header, 0, sizeof(*header));
  header->headerVersion = 1;
  if (h[26] == 0x33) {
    header->headerVersion = 3;
  } else if (h[20] == 0) {
    header->headerVersion = 2;
  }
  for (int i = 0; i < 21; i++) header->name[i] = printable(h[i]);
  header->name[21] = 0;
  header->speed = h[21] >> 4;
  header->type = h[21] & 0xF;
  header->coprocessor = h[22] >> 4;
  header->chips = h[22] & 0xF;
  header->romSize = kibShift(h[23], 0x80000000u);
  // No mapping reaches more RAM than this; a larger claim would only cost
  // memory and save-state size.
  header->ramSize = kibShift(h[24], cart_maxRamSize);
  header->region = h[25];
  header->maker = h[26];
  header->version = h[27];
  header->checksumComplement = static_cast<uint16_t>(h[28] | h[29] << 8);
  header->checksum = static_cast<uint16_t>(h[30] | h[31] << 8);
  if (header->headerVersion == 3) {
    header->makerCode[0] = printable(h[-16]);
    header->makerCode[1] = printable(h[-15]);
    header->makerCode[2] = 0;
    for (int i = 0; i < 4; i++) header->gameCode[i] = printable(h[-14 + i]);
    header->gameCode[4] = 0;
    header->flashSize = kibShift(h[-4], 0x80000000u);
    header->exRamSize = kibShift(h[-3], 0x80000000u);
    header->specialVersion = h[-2];
  }
  if (header->headerVersion >= 2) header->exCoprocessor = h[-1];
  header->pal = (header->region >= 2 && header->region <= 12) || header->region == 17;
  if (location <= 0x8FFF) {
    header->cartType = cart_typeLorom;
  } else if (location > 0x400000) {
    header->cartType = cart_typeExHirom;
  } else {
    header->cartType = cart_typeHirom;
  }

  int score = 0;
  score += (header->speed == 2 || header->speed == 3) ? 5 : -4;
  score += (header->type <= 3 || header->type == 5) ? 5 : -2;
  score += (header->coprocessor >= 6 && header->coprocessor <= 13) ? -2 : 5;
  score += (header->chips <= 6 || header->chips == 9 || header->chips == 10) ? 5 : -2;
  score += header->region < 21 ? 5 : -2;
  score += (static_cast<uint16_t>(header->checksum + header->checksumComplement) == 0xFFFF) ? 8 : -6;
  uint16_t resetVector = static_cast<uint16_t>(h[60] | h[61] << 8);
  score += resetVector >= 0x8000 ? 8 : -20;
  int opcodeAt = location - 0x7FC0 + (resetVector & 0x7FFF);
  if (opcodeAt >= length) {
    score -= 20;
  } else {
    switch (data[opcodeAt]) {
      case 0x78: case 0x18: score += 6; break;              // SEI, CLC
      case 0x4C: case 0x5C: case 0x9C: score += 3; break;   // JMP, JML, STZ
      case 0x00: case 0xFF: case 0xDB: score -= 6; break;   // BRK, SBC long, STP
      default: break;
    }
  }
  header->score = static_cast<int16_t>(score);
}

static const char* const typeNames[4] = {"(none)", "LoROM", "HiROM", "ExHiROM"};

bool snes_loadRom(Snes* snes, const uint8_t* data, int length) {
  if (!data) length = 0;
  if (length < 0x8000) {
    printf("Failed to load rom: rom to small (%d bytes)\n", length);
    return false;
  }
  CartHeader headers[snes_headerCandidates];
  for (CartHeader& h : headers) {
    memset(&h, 0, sizeof(h));
    h.score = -50;
  }
  for (int i = 0; i < snes_headerCandidates && length >= headerMinLength[i]; i++) {
    snes_readHeader(data, length, snes_headerLocations[i], &headers[i]);
  }
  int used = 0;
  int best = 0;
  for (int i = snes_headerCandidates - 1; i >= 0; i--) {
    if (headers[i].score > best) {
      best = headers[i].score;
      used = i;
    }
  }
  if (used & 1) {
    data += 512;
    length -= 512;
  }
  // Mirror the image up to a power of two: each set bit of the length, from
  // the lowest, repeats the block that ends at the current length.
  uint32_t size = 0x8000;
  while (size < static_cast<uint32_t>(length)) size <<= 1;
  uint8_t* image = static_cast<uint8_t*>(malloc(size));
  if (!image) {
    printf("Failed to load rom: out of memory (%d bytes)\n", length);
    return false;
  }
  memcpy(image, data, static_cast<size_t>(length));
  uint32_t current = static_cast<uint32_t>(length);
  for (uint32_t t = 1; t < size; t <<= 1) {
    if (current & t) {
      memcpy(image + current, image + current - t, t);
      current += t;
    }
  }
  const CartHeader& header = headers[used];
  uint32_t ramSize = header.chips != 0 ? header.ramSize : 0;
  printf("Loaded %s rom (%s)\n", typeNames[header.cartType], header.pal ? "PAL" : "NTSC");
  printf("\"%s\"\n", header.name);
  printf("%s banks: %d, ramsize: %d\n", used < 2 ? "32K" : "64K", static_cast<int>(used < 2 ? size >> 15 : size >> 16),
         static_cast<int>(ramSize));
  bool loaded = cart_load(snes->cart, header.cartType, image, size, ramSize);
  free(image);
  if (!loaded) {
    printf("Failed to load rom: out of memory (%d bytes)\n", length);
    return false;
  }
  snes_reset(snes, true);
  snes->palTiming = header.pal;
  return true;
}

void snes_setButtonState(Snes* snes, int player, int button, bool pressed) {
  if (button < 0 || button > 15) return;
  Input* input = player == 1 ? snes->input1 : snes->input2;
  uint16_t bit = static_cast<uint16_t>(1u << button);
  if (pressed) {
    input->currentState |= bit;
  } else {
    input->currentState &= static_cast<uint16_t>(~bit);
  }
}

void snes_setPixelFormat(Snes* snes, int pixelFormat) { ppu_setPixelOutputFormat(snes->ppu, pixelFormat != 0); }

void snes_setPixels(Snes* snes, uint8_t* pixelData) { ppu_putPixels(snes->ppu, pixelData); }

void snes_setSamples(Snes* snes, int16_t* sampleData, int samplesPerFrame) {
  dsp_getSamples(snes->apu->dsp, sampleData, samplesPerFrame);
}

int snes_saveBattery(Snes* snes, uint8_t* data) {
  int size = 0;
  cart_handleBattery(snes->cart, true, data, &size);
  return size;
}

bool snes_loadBattery(Snes* snes, const uint8_t* data, int size) {
  return cart_handleBattery(snes->cart, false, const_cast<uint8_t*>(data), &size);
}

// ---- save states ----

static void handleHeader(StateHandler* sh, uint32_t* magic, uint32_t* version, uint32_t* length) {
  sh_handleInts(sh, magic, version, length, nullptr);
}

int snes_saveState(Snes* snes, uint8_t* data) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  if (!sh) return 0;
  uint32_t magic = stateMagic, version = stateVersion, length = 0;
  handleHeader(sh, &magic, &version, &length);
  cart_handleTypeState(snes->cart, sh);
  snes_handleState(snes, sh);
  int size = sh->offset;
  sh_placeInt(sh, 8, static_cast<uint32_t>(size));
  if (data) memcpy(data, sh->data, static_cast<size_t>(size));
  sh_free(sh);
  return size;
}

// Bounds on what a running machine can hold, used to refuse streams that
// would put this one in a state it could never reach: the beam position
// steers the scheduler and the APU balance becomes a loop count.
static bool machineFieldsPlausible(const Snes* s, const Dma* d) {
  if (s->hPos & 1) return false;
  // The longest line (PAL line 311 of odd interlaced frames) is 1368 cycles.
  uint16_t lineEnd = (s->palTiming && s->vPos == 311) ? 1368 : 1364;
  if (s->hPos >= lineEnd) return false;
  if (s->vPos > (s->palTiming ? 312 : 262)) return false;
  // Vertical blank starts at line 240 at the latest.
  if (!s->inVblank && s->vPos > 240) return false;
  if (!std::isfinite(s->apuCatchupCycles)) return false;
  // The balance stays within about one frame of APU time; a second's worth
  // is far beyond anything real.
  if (s->apuCatchupCycles < -1024.0 || s->apuCatchupCycles > apu_cyclesPerSecond) return false;
  if ((s->autoJoyTimer & 1) || s->autoJoyTimer > 4224) return false;
  if (d->dmaState > 2) return false;
  return true;
}

bool snes_loadState(Snes* snes, const uint8_t* data, int size) {
  if (!data || size <= 0) return false;
  // This machine's own stream length: a stream of any other length cannot
  // have been made by a machine with this cartridge.
  int expected = snes_saveState(snes, nullptr);
  if (expected == 0 || size != expected) return false;
  StateHandler* sh = sh_init(false, data, size);
  if (!sh) return false;
  uint32_t magic = 0, version = 0, length = 0;
  handleHeader(sh, &magic, &version, &length);
  bool ok = magic == stateMagic && version == stateVersion && length == static_cast<uint32_t>(size) &&
            cart_handleTypeState(snes->cart, sh);
  int machineStart = sh->offset;
  if (ok) {
    // Dry run of the machine, CPU and DMA blocks into scratch copies, so that
    // a refused stream leaves the machine exactly as it was.
    // Zeroed: the handler looks at the old value of every field it fills.
    Snes* scratch = static_cast<Snes*>(calloc(1, sizeof(Snes)));
    Cpu* scratchCpu = static_cast<Cpu*>(calloc(1, sizeof(Cpu)));
    Dma* scratchDma = static_cast<Dma*>(calloc(1, sizeof(Dma)));
    ok = scratch && scratchCpu && scratchDma;
    if (ok) {
      snes_handleMachineState(scratch, sh);
      cpu_handleState(scratchCpu, sh);
      dma_handleState(scratchDma, sh);
      ok = machineFieldsPlausible(scratch, scratchDma);
    }
    free(scratch);
    free(scratchCpu);
    free(scratchDma);
  }
  if (ok) {
    sh->offset = machineStart;
    snes_handleState(snes, sh);
    snes_mapPages(snes);
  }
  sh_free(sh);
  return ok;
}
