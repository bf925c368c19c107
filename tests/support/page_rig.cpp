#include "page_rig.h"

#include <cstring>

#include "cpu.h"
#include "listing.h"
#include "rc_rt.h"
#include "rc_runtime.h"
#include "rcasm.h"
#include "snes.h"

namespace pagerig {

Rig::Rig(bool recompiled_, const Spec& spec)
    : recompiled(recompiled_), stubStop(uint32_t(spec.bank) << 16 | 0xFF00), bank_(spec.bank) {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  for (size_t i = 0; i < spec.pageCount; i++) {
    const char* name = spec.pages[i];
    rcgen::Page page;
    if (!rcgen::parseListing(std::string(QVZ_PAGE_RIG_ASM_DIR) + "/" + name, page, diags)) {
      error = std::string(name) + ": " + (diags.empty() ? "unreadable" : rcgen::formatDiag(diags.front()));
      return;
    }
    pages.push_back(page);
  }
  rcgen::AsmImage img;
  if (!rcgen::checkPages(pages, diags) || !rcgen::assemble(pages, img, diags)) {
    error = diags.empty() ? "assembly failed" : rcgen::formatDiag(diags.front());
    return;
  }
  rom = img.rom;
  poke8(stubStop, 0xDB);  // STP
  // Header: FastROM LoROM, 4 MiB, no RAM, checksum pair $1234 / $EDCB.
  uint8_t* h = rom.data() + 0x7FC0;
  memcpy(h, spec.title, 21);
  h[21] = 0x30;
  h[22] = 0x00;
  h[23] = 0x0C;
  h[24] = 0x00;
  h[25] = 0x01;
  h[26] = 0x00;
  h[27] = 0x00;
  h[28] = 0xCB;
  h[29] = 0xED;
  h[30] = 0x34;
  h[31] = 0x12;
  poke16(0x00FFFC, 0xFF00);  // reset: never taken (the rig skips the reset sequence)
  if (spec.breakStop) {
    poke8(0x00FF00, 0xDB);     // STP where a break or co-processor call lands
    poke16(0x00FFE6, 0xFF00);  // BRK vector
    poke16(0x00FFE4, 0xFF00);  // COP vector
  }
}

Rig::~Rig() {
  if (snes) snes_free(snes);
  cpu_execHook = nullptr;
}

void Rig::poke8(uint32_t adr24, uint8_t v) { rom[rcgen::asmRomOffset(adr24, uint32_t(rom.size()))] = v; }
void Rig::poke16(uint32_t adr24, uint16_t v) {
  poke8(adr24, static_cast<uint8_t>(v));
  poke8((adr24 & 0xFF0000) | ((adr24 + 1) & 0xFFFF), static_cast<uint8_t>(v >> 8));
}
void Rig::pokeBytes(uint32_t adr24, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) poke8((adr24 & 0xFF0000) | ((adr24 + i) & 0xFFFF), bytes[i]);
}

bool Rig::boot() {
  if (!error.empty()) return false;
  if (snes) snes_free(snes);
  snes = snes_init();
  if (!snes || !snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) {
    error = "the image did not load";
    return false;
  }
  cpu = snes->cpu;
  cpu->resetWanted = false;
  cpu->e = false;
  cpu->i = true;
  cpu->d = false;
  cpu->mf = false;
  cpu->xf = false;
  cpu->sp = 0x1FF0;
  cpu->dp = 0;
  cpu->db = 0x80;
  cpu->k = bank_;
  cpu->pc = 0xFF00;
  if (recompiled) {
    // The game pages of other areas are in the build too; the guard switches
    // off every body whose bytes this test image does not hold (the stubs).
    rcUseTables(rcGameTables());
    rcGuardImage(rcGameTables(), rom.data(), uint32_t(rom.size()));
  }
  return true;
}

uint8_t Rig::ram8(uint32_t a) const { return snes->ram[a & 0x1FFFF]; }
uint16_t Rig::ram16(uint32_t a) const { return static_cast<uint16_t>(ram8(a) | ram8(a + 1) << 8); }
void Rig::setRam8(uint32_t a, uint8_t v) { snes->ram[a & 0x1FFFF] = v; }
void Rig::setRam16(uint32_t a, uint16_t v) {
  setRam8(a, static_cast<uint8_t>(v));
  setRam8(a + 1, static_cast<uint8_t>(v >> 8));
}

bool Rig::call(uint32_t target, bool longCall, long maxSteps) {
  uint16_t ret = static_cast<uint16_t>(stubStop - 1);
  if (longCall) setRam8(cpu->sp--, static_cast<uint8_t>(stubStop >> 16));
  setRam8(cpu->sp--, static_cast<uint8_t>(ret >> 8));
  setRam8(cpu->sp--, static_cast<uint8_t>(ret));
  cpu->k = static_cast<uint8_t>(target >> 16);
  cpu->pc = static_cast<uint16_t>(target);
  cpu->stopped = false;
  uint64_t before = rc_icount;
  for (long i = 0; i < maxSteps && !cpu->stopped; i++) {
    cpu_execHook = recompiled ? hookRecomp : nullptr;
    cpu_runOpcode(cpu);
    cpu_execHook = nullptr;
  }
  nativeInsns = rc_icount - before;
  return cpu->stopped;
}

std::vector<uint8_t> Rig::state() const {
  int n = snes_saveState(snes, nullptr);
  std::vector<uint8_t> s(static_cast<size_t>(n));
  snes_saveState(snes, s.data());
  return s;
}

}  // namespace pagerig
