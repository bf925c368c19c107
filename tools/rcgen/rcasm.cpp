/*
 * Builds image bytes in two layers: seeded filler over the whole image first, then the bytes that
 * the page listings fix. A single Writer takes those fixed bytes for all pages and remembers which
 * page and line set each offset, so that contradictions become diagnostics. assembleDir puts
 * loading and checking in front of this.
 */
#include "rcasm.h"

#include <unordered_map>

#include "emit.h"

namespace rcgen {

uint32_t asmRomOffset(uint32_t adr24, uint32_t size) {
  // Bit 15 of the address and bit 7 of the bank drop out: $80:8000 gives 0 and $01:8000 gives
  // $8000. The final mask is a modulo just for a power of two, which assemble checks first.
  return (((adr24 >> 16) & 0x7F) << 15 | (adr24 & 0x7FFF)) & (size - 1);
}

uint8_t asmSeedByte(uint32_t seed, uint32_t offset) {
  uint32_t h = seed * 0x9E3779B1u ^ offset * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return uint8_t(h);
}

namespace {

struct Owner {
  uint8_t val;
  const Page* page;
  int line;
};

struct Writer {
  AsmImage& img;
  std::vector<Diag>& diags;
  std::unordered_map<uint32_t, Owner> fixed;
  bool ok = true;

  void put(const Page& p, int line, uint32_t adr24, uint8_t val) {
    uint32_t off = asmRomOffset(adr24, img.size);
    auto [it, fresh] = fixed.emplace(off, Owner{val, &p, line});
    if (!fresh && it->second.val != val) {
      diags.push_back({p.path, line,
                       "image byte $" + hex(adr24 >> 16, 2) + ":" + hex(adr24 & 0xFFFF, 4) + " is $" + hex(val, 2) +
                           " here but $" + hex(it->second.val, 2) + " on " + it->second.page->path + ":" +
                           std::to_string(it->second.line)});
      ok = false;
      // The first value stays in the image, and the run goes on so that later conflicts are
      // reported too.
      return;
    }
    img.rom[off] = val;
  }
};

}  // namespace

bool assemble(const std::vector<Page>& pages, AsmImage& img, std::vector<Diag>& diags) {
  if (img.size == 0 || (img.size & (img.size - 1)) != 0) {
    diags.push_back({"<image>", 0, "image size must be a power of two"});
    return false;
  }
  img.rom.resize(img.size);
  for (uint32_t i = 0; i < img.size; i++) img.rom[i] = asmSeedByte(img.seed, i);
  Writer w{img, diags, {}};
  for (const Page& p : pages) {
    uint32_t bank = uint32_t(p.bank) << 16;
    for (const Range& f : p.fills)
      for (uint32_t a = f.first; a <= f.last; a++) w.put(p, f.line, a, uint8_t(f.fill));
    for (const Insn& in : p.insns) {
      if (in.unknown) continue;  // its bytes are whatever the image holds
      for (int m = 0; m < 4; m++) {
        if (!(in.modes >> m & 1)) continue;
        RcBytes b = bodyBytes(p, in, m);
        for (int i = 0; i < b.length && i < 4; i++) {
          // The cast wraps inside the bank: the byte after $FFFF is $0000 of the same bank.
          uint32_t a = bank | uint16_t(in.addr + i);
          if (b.mask >> i & 1) {
            w.put(p, in.line, a, b.bytes[i]);
          } else if (in.hasValue && i <= in.valueBytes) {
            // a literal immediate or signature given for the test image
            w.put(p, in.line, a, uint8_t(in.value >> (8 * (i - 1))));
          }
        }
      }
    }
  }
  return w.ok;
}

bool assembleDir(const std::string& dir, AsmImage& img, std::vector<Diag>& diags) {
  std::vector<Page> pages;
  bool ok = loadListings(dir, pages, diags);
  // checkPages stands left of the && so that it runs, and adds its diagnostics, even after a
  // failed load.
  ok = checkPages(pages, diags) && ok;
  if (!ok) return false;
  return assemble(pages, img, diags);
}

}  // namespace rcgen
