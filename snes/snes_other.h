#pragma once
// ROM header candidates: decoding and the plausibility score behind
// snes_loadRom's choice of header and mapping (snes.h holds the front-end
// operations themselves).

#include <cstdint>

struct CartHeader {
  uint8_t headerVersion;  // 1, 2 (byte L+20 is 0) or 3 (maker byte 0x33)
  char name[22];          // printable ASCII, others as '.'
  uint8_t speed;
  uint8_t type;
  uint8_t coprocessor;
  uint8_t chips;
  uint32_t romSize;
  uint32_t ramSize;  // as the header states it, capped at cart_maxRamSize
  uint8_t region;
  uint8_t maker;
  uint8_t version;
  uint16_t checksumComplement;
  uint16_t checksum;
  char makerCode[3];  // version 3 only
  char gameCode[5];   // version 3 only
  uint32_t flashSize;     // version 3 only
  uint32_t exRamSize;     // version 3 only
  uint8_t specialVersion;  // version 3 only
  uint8_t exCoprocessor;  // versions 2 and 3
  int16_t score;
  bool pal;
  uint8_t cartType;  // from the location: LoROM, HiROM or ExHiROM
};

// Number of header locations tried, and where: the even ones without a
// copier header, the odd ones shifted by a 512-byte copier header.
constexpr int snes_headerCandidates = 6;
extern const int snes_headerLocations[snes_headerCandidates];

// Decodes the candidate at location (the title's offset) of an image of
// length bytes; the caller guarantees location + 0x40 <= length.
void snes_readHeader(const uint8_t* data, int length, int location, CartHeader* header);

struct Snes;
struct StateHandler;
// The machine's own block of the save state, without its components (the
// loader checks it in a scratch copy before applying a stream).
void snes_handleMachineState(Snes* snes, StateHandler* sh);
