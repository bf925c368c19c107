#include "kernel_rig.h"

#include <cstring>

#include "cpu.h"
#include "listing.h"
#include "rcasm.h"
#include "rc_runtime.h"
#include "snes.h"
#include "statehandler.h"

namespace kern {

namespace {

// The kernel pages: every listing of banks $00 and $55 and the kernel pages of bank $80.
const char* const kListings[] = {
    "00/8c00.s", "00/c800.s", "00/f800.s", "55/5800.s", "80/8000.s", "80/8400.s",
    "80/8800.s", "80/8c00.s", "80/c000.s", "80/c800.s", "80/f400.s",
};

}  // namespace

Rig::Rig(bool recompiled_) : recompiled(recompiled_) {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  for (const char* name : kListings) {
    pages.emplace_back();
    if (!rcgen::parseListing(std::string(QVZ_KERNEL_ASM_DIR) + "/" + name, pages.back(), diags)) {
      error = std::string(name) + ": " + (diags.empty() ? "unreadable" : rcgen::formatDiag(diags.front()));
      return;
    }
  }
  rcgen::AsmImage img;
  if (!rcgen::assemble(pages, img, diags)) {
    error = diags.empty() ? "assembler failed" : rcgen::formatDiag(diags.front());
    return;
  }
  rom = std::move(img.rom);
  // Test stubs (bank $80; bank $00 reads the same bytes).
  const uint8_t stop[] = {0xDB};                                            // STP
  const uint8_t frameCount[] = {0xEE, 0x00, 0x01, 0x5C, 0x06, 0x80, 0x80};  // INC $0100; JML $808006
  const uint8_t frameSpin[] = {0xEE, 0x02, 0x01, 0x80, 0xFB};               // INC $0102; BRA
  const uint8_t hookCount[] = {0xEE, 0x04, 0x01, 0x6B};                     // INC $0104; RTL
  const uint8_t wait[] = {0xCB, 0x80, 0xFD};                                // WAI; BRA
  const uint8_t reset[] = {0x78, 0xDB};                                     // SEI; STP
  auto put = [&](uint16_t at, const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; i++) poke8(0x800000u | uint32_t(at + i), b[i]);
  };
  put(STUB_STOP, stop, sizeof stop);
  put(STUB_FRAME_COUNT, frameCount, sizeof frameCount);
  put(STUB_FRAME_SPIN, frameSpin, sizeof frameSpin);
  put(STUB_HOOK_COUNT, hookCount, sizeof hookCount);
  put(STUB_WAIT, wait, sizeof wait);
  put(STUB_BRK, stop, sizeof stop);
  put(0xE060, reset, sizeof reset);
  // Header (FastROM LoROM, 4 MiB, no RAM) and vectors.
  uint8_t* h = rom.data() + 0x7FC0;
  const char title[] = "QVZ KERNEL TEST      ";
  memcpy(h, title, 21);
  h[21] = 0x30;
  h[22] = 0x00;
  h[23] = 0x0C;
  h[24] = 0x00;
  h[25] = 0x01;
  h[28] = 0xCB;  // checksum complement and checksum: $1234
  h[29] = 0xED;
  h[30] = 0x34;
  h[31] = 0x12;
  poke16(0x00FFE6, STUB_BRK);  // native BRK
  poke16(0x00FFEA, 0xCA45);    // native NMI
  poke16(0x00FFEE, 0xCA6E);    // native IRQ
  poke16(0x00FFFC, 0xE060);    // reset
}

Rig::~Rig() {
  if (snes) snes_free(snes);
  cpu_execHook = nullptr;
}

void Rig::poke8(uint32_t adr24, uint8_t v) {
  if (!rom.empty()) rom[rcgen::asmRomOffset(adr24, uint32_t(rom.size()))] = v;
}
void Rig::poke16(uint32_t adr24, uint16_t v) {
  poke8(adr24, static_cast<uint8_t>(v));
  poke8((adr24 & 0xFF0000) | ((adr24 + 1) & 0xFFFF), static_cast<uint8_t>(v >> 8));
}
uint8_t Rig::peek8(uint32_t adr24) const {
  return rom.empty() ? 0 : rom[rcgen::asmRomOffset(adr24, uint32_t(rom.size()))];
}

bool Rig::boot() {
  if (!error.empty()) return false;
  if (snes) snes_free(snes);
  snes = snes_init();
  if (!snes || !snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) return false;
  cpu = snes->cpu;
  cpu->resetWanted = false;
  cpu->e = false;
  cpu->i = true;
  cpu->d = false;
  cpu->sp = 0x1FF0;
  cpu->dp = 0;
  cpu->db = 0x80;
  cpu->k = 0x80;
  cpu->pc = STUB_STOP;
  setMode(M16);
  if (recompiled) {
    // The game pages of other areas are in the build too; the guard switches
    // off every body whose bytes this test image does not hold.
    rcUseTables(rcGameTables());
    rcGuardImage(rcGameTables(), rom.data(), uint32_t(rom.size()));
  }
  return true;
}

uint8_t Rig::ram8(uint32_t a) const { return snes->ram[a & 0x1FFFF]; }
uint16_t Rig::ram16(uint32_t a) const { return static_cast<uint16_t>(ram8(a) | ram8(a + 1) << 8); }
uint32_t Rig::ram32(uint32_t a) const { return ram16(a) | uint32_t(ram16(a + 2)) << 16; }
void Rig::setRam8(uint32_t a, uint8_t v) { snes->ram[a & 0x1FFFF] = v; }
void Rig::setRam16(uint32_t a, uint16_t v) {
  setRam8(a, static_cast<uint8_t>(v));
  setRam8(a + 1, static_cast<uint8_t>(v >> 8));
}
void Rig::setRam32(uint32_t a, uint32_t v) {
  setRam16(a, static_cast<uint16_t>(v));
  setRam16(a + 2, static_cast<uint16_t>(v >> 16));
}

void Rig::setMode(int m) {
  cpu->mf = m & 1;
  cpu->xf = (m >> 1) & 1;
  if (cpu->xf) {
    cpu->x &= 0xFF;
    cpu->y &= 0xFF;
  }
}

int Rig::mode() const { return (cpu->xf ? 2 : 0) | (cpu->mf ? 1 : 0); }

void Rig::step() {
  cpu_execHook = recompiled ? hookRecomp : nullptr;
  cpu_runOpcode(cpu);
  cpu_execHook = nullptr;
}

bool Rig::call(uint32_t target, int m, bool longCall, long maxSteps) {
  uint16_t ret = STUB_STOP - 1;
  if (longCall) setRam8(cpu->sp--, 0x80);
  setRam8(cpu->sp--, static_cast<uint8_t>(ret >> 8));
  setRam8(cpu->sp--, static_cast<uint8_t>(ret));
  cpu->k = static_cast<uint8_t>(target >> 16);
  cpu->pc = static_cast<uint16_t>(target);
  cpu->stopped = false;
  setMode(m);
  return stepUntil([&] { return cpu->stopped; }, maxSteps);
}

void Rig::runFrame() {
  cpu_execHook = recompiled ? hookRecomp : nullptr;
  snes_runFrame(snes);
  cpu_execHook = nullptr;
}

std::vector<uint8_t> Rig::state() const {
  int n = snes_saveState(snes, nullptr);
  std::vector<uint8_t> s(static_cast<size_t>(n));
  snes_saveState(snes, s.data());
  return s;
}

}  // namespace kern
