#pragma once
// The page image of the machine benchmarks: the work loop of listings/
// assembled into a LoROM image whose reset code enters native mode with
// 16-bit registers and jumps to the loop at $C2:8000. Empty when the
// listings do not assemble. Shared with the identity tests, which pin its
// frames.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rcasm.h"

inline std::vector<uint8_t> rcBench_pageImage(const char* listingDir) {
  std::vector<rcgen::Diag> diags;
  rcgen::AsmImage img;
  if (!rcgen::assembleDir(listingDir, img, diags)) return {};
  std::vector<uint8_t> rom = img.rom;
  const uint8_t reset[] = {0x18, 0xFB, 0xC2, 0x30, 0x5C, 0x00, 0x80, 0xC2};  // clc; xce; rep #$30; jml $c28000
  std::copy(std::begin(reset), std::end(reset), rom.begin());
  uint8_t* h = &rom[0x7FC0];
  const char title[] = "QVZ3 RC BENCH        ";
  std::copy(title, title + 21, h);
  h[21] = 0x20;  // LoROM, slow
  h[22] = 0;
  h[23] = 0x0C;  // 4 MiB
  h[24] = 0;
  h[25] = 1;
  h[26] = h[27] = 0;
  h[28] = h[29] = 0x00;  // complement
  h[30] = h[31] = 0xFF;  // checksum
  rom[0x7FFC] = 0x00;
  rom[0x7FFD] = 0x80;
  return rom;
}
