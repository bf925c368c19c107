#pragma once
// The test assembler: page listings -> the bytes of a synthetic LoROM image,
// so a page function can be run against the interpreter on exactly the
// instruction stream it was built for.
//
//   std::vector<rcgen::Page> pages;        // rcgen::loadListings / parseListing
//   rcgen::AsmImage img;                   // 4 MiB by default
//   std::vector<rcgen::Diag> diags;
//   if (!rcgen::assemble(pages, img, diags)) ...   // conflicts are reported
//   img.rom.data() / img.rom.size()        // feed to snes_loadRom or a flat bus
//
// Bytes: opcodes, compiled-in operands, literal immediates (`#$12`) and .fill
// are fixed; `#imm` immediates, BRK/COP/WDM signatures without a value,
// .data and every byte no listing mentions come from a seeded generator that
// depends only on the seed and the image offset (so listings of one ROM page
// seen through two banks, $00:xxxx and $80:xxxx, agree). Two listings that
// fix one image byte to different values are a conflict.

#include <cstdint>
#include <string>
#include <vector>

#include "listing.h"

namespace rcgen {

struct AsmImage {
  uint32_t size = 0x400000;
  uint32_t seed = 1;
  std::vector<uint8_t> rom;  // filled by assemble
};

// LoROM image offset of a 24-bit address (banks mirror modulo the size).
uint32_t asmRomOffset(uint32_t adr24, uint32_t size);
// The seeded filler byte of an image offset.
uint8_t asmSeedByte(uint32_t seed, uint32_t offset);

// Assembles every page into img.rom (resized to img.size); false with
// diagnostics on a conflict.
bool assemble(const std::vector<Page>& pages, AsmImage& img, std::vector<Diag>& diags);
// Parses, checks and assembles every <dir>/*/*.s.
bool assembleDir(const std::string& dir, AsmImage& img, std::vector<Diag>& diags);

}  // namespace rcgen
