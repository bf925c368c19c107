#include "flow_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cart.h"
#include "cpu.h"
#include "rc_rt.h"
#include "rc_runtime.h"
#include "rcasm.h"
#include "snes.h"

namespace flow {

namespace {

constexpr uint32_t kRomSize = 0x400000;

uint32_t hiromOffset(uint32_t adr24) { return ((adr24 >> 16 & 0x3F) << 16 | (adr24 & 0xFFFF)) & (kRomSize - 1); }

}  // namespace

Rig::Rig(bool recompiled_) : recompiled(recompiled_) {
  rcgen::AsmImage img;
  std::vector<rcgen::Diag> diags;
  if (!rcgen::assembleDir(QVZ_FLOW_ASM_DIR, img, diags)) {
    error = diags.empty() ? "assembler failed" : rcgen::formatDiag(diags.front());
    return;
  }
  rom.assign(kRomSize, 0);
  // Banks $80-$BF at $8000-$FFFF: the halves the listings describe.
  for (uint32_t bank = 0x80; bank < 0xC0; bank++) {
    for (uint32_t adr = 0x8000; adr < 0x10000; adr++) {
      uint32_t a = bank << 16 | adr;
      rom[hiromOffset(a)] = img.rom[rcgen::asmRomOffset(a, uint32_t(img.rom.size()))];
    }
  }
  for (uint32_t bank : {0x00u, 0x80u, 0xB2u}) poke8(bank << 16 | STUB_STOP, 0xDB);  // STP
  uint8_t* h = rom.data() + 0xFFC0;  // header: FastROM HiROM, 4 MiB, 8 KiB battery RAM
  const char title[] = "QVZ FLOW TEST        ";
  memcpy(h, title, 21);
  h[21] = 0x31;
  h[22] = 0x02;
  h[23] = 0x0C;
  h[24] = 0x03;
  h[25] = 0x01;
  h[28] = 0xCB;
  h[29] = 0xED;
  h[30] = 0x34;
  h[31] = 0x12;
  poke16(0x00FFFC, STUB_STOP + 0x10);
  poke8(STUB_STOP + 0x10, 0x78);  // SEI: a reset vector the header scoring accepts
}

Rig::~Rig() {
  if (snes) snes_free(snes);
  cpu_execHook = nullptr;
}

void Rig::poke8(uint32_t adr24, uint8_t v) {
  if (!rom.empty()) rom[hiromOffset(adr24)] = v;
}

void Rig::poke16(uint32_t adr24, uint16_t v) {
  poke8(adr24, static_cast<uint8_t>(v));
  poke8((adr24 & 0xFF0000) | ((adr24 + 1) & 0xFFFF), static_cast<uint8_t>(v >> 8));
}

bool Rig::boot() {
  if (!error.empty()) return false;
  if (snes) snes_free(snes);
  snes = snes_init();
  if (!snes || !snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) {
    error = "the image did not load";
    return false;
  }
  if (snes->cart->type != cart_typeHirom || snes->cart->ramSize != 0x2000) {
    error = "the image did not load as HiROM with 8 KiB of RAM";
    return false;
  }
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
  cpu->mf = false;
  cpu->xf = false;
  if (recompiled) {
    // The guard compares each body with the bytes the CPU fetches at its
    // address, given here in the 32 KiB-half layout it reads.
    std::vector<uint8_t> seen(kRomSize, 0);
    for (uint32_t half = 0; half < 0x80; half++) {
      for (uint32_t adr = 0x8000; adr < 0x10000; adr++) seen[half << 15 | (adr & 0x7FFF)] = rom[hiromOffset((half | 0x80) << 16 | adr)];
    }
    rcUseTables(rcGameTables());
    rcGuardImage(rcGameTables(), seen.data(), uint32_t(seen.size()));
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

uint8_t Rig::sram8(uint32_t n) const { return snes->cart->ram[n & (snes->cart->ramSize - 1)]; }
uint16_t Rig::sram16(uint32_t n) const { return static_cast<uint16_t>(sram8(n) | sram8(n + 1) << 8); }
void Rig::setSram16(uint32_t n, uint16_t v) {
  snes->cart->ram[n & (snes->cart->ramSize - 1)] = static_cast<uint8_t>(v);
  snes->cart->ram[(n + 1) & (snes->cart->ramSize - 1)] = static_cast<uint8_t>(v >> 8);
}
uint32_t Rig::sramSize() const { return snes->cart->ramSize; }

bool Rig::call(uint32_t target, bool longCall, long maxSteps) {
  uint8_t bank = static_cast<uint8_t>(target >> 16);
  uint16_t ret = STUB_STOP - 1;
  if (longCall) setRam8(cpu->sp--, bank);
  setRam8(cpu->sp--, static_cast<uint8_t>(ret >> 8));
  setRam8(cpu->sp--, static_cast<uint8_t>(ret));
  cpu->k = bank;
  cpu->pc = static_cast<uint16_t>(target);
  cpu->stopped = false;
  cpu->mf = false;
  cpu->xf = false;
  uint64_t before = rc_icount;
  cpu_execHook = recompiled ? hookRecomp : nullptr;
  long i = 0;
  for (; i < maxSteps && !cpu->stopped; i++) cpu_runOpcode(cpu);
  cpu_execHook = nullptr;
  nativeInsns = rc_icount - before;
  return cpu->stopped;
}

bool Rig::carry() const { return cpu->c; }

std::vector<uint8_t> Rig::state() const {
  int n = snes_saveState(snes, nullptr);
  std::vector<uint8_t> s(static_cast<size_t>(n));
  snes_saveState(snes, s.data());
  return s;
}

void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario) {
  Rig interp(false), pages(true);
  if (image) {
    image(interp);
    image(pages);
  }
  ASSERT_TRUE(interp.boot()) << interp.error;
  ASSERT_TRUE(pages.boot()) << pages.error;
  {
    SCOPED_TRACE("interpreter");
    scenario(interp);
  }
  {
    SCOPED_TRACE("page functions");
    scenario(pages);
  }
  EXPECT_GT(pages.nativeInsns, 0u) << "the page functions did not run";
  EXPECT_TRUE(interp.state() == pages.state()) << "interpreter and page functions end in different states";
}

}  // namespace flow
