#include "so_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "apu.h"
#include "cpu.h"
#include "rc_rt.h"
#include "rc_runtime.h"
#include "rcasm.h"
#include "snes.h"

namespace so {

Rig::Rig(bool recompiled_) : recompiled(recompiled_) {
  rcgen::AsmImage img;
  std::vector<rcgen::Diag> diags;
  if (!rcgen::assembleDir(QVZ_ASM_DIR, img, diags)) {
    error = diags.empty() ? "assembly failed" : rcgen::formatDiag(diags.front());
    return;
  }
  rom = img.rom;
  poke8(STOP_B2, 0xDB);  // STP
  poke8(STOP_BB, 0xDB);
  uint8_t* h = rom.data() + 0x7FC0;
  const char title[] = "QVZ SOUND OBJ TEST   ";
  memcpy(h, title, 21);
  h[21] = 0x30;  // FastROM LoROM
  h[22] = 0x00;
  h[23] = 0x0C;  // 4 MiB
  h[24] = 0x00;
  h[25] = 0x01;
  h[26] = 0x00;
  h[27] = 0x00;
  h[28] = 0xCB;
  h[29] = 0xED;
  h[30] = 0x34;
  h[31] = 0x12;
  poke16(0x00FFFC, 0xFF00);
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
  for (size_t i = 0; i < bytes.size(); i++)
    poke8((adr24 & 0xFF0000) | ((adr24 + i) & 0xFFFF), bytes[i]);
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
  cpu->k = 0xB2;
  cpu->pc = 0xFF00;
  if (recompiled) {
    // As the shell does: bodies whose bytes differ from this image (the stubs a
    // case writes over listed code) stay off and run in the interpreter.
    rcGuardImage(rcGameTables(), rom.data(), uint32_t(rom.size()));
    rcUseTables(rcGameTables());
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
uint8_t Rig::apuIn(int port) const { return snes->apu->inPorts[port & 3]; }

bool Rig::call(uint32_t target, bool longCall, uint16_t a, uint16_t x, uint16_t y, long maxSteps) {
  uint32_t stop = (target >> 16) == 0xBB ? STOP_BB : STOP_B2;
  uint16_t ret = static_cast<uint16_t>(stop - 1);
  if (longCall) setRam8(cpu->sp--, static_cast<uint8_t>(stop >> 16));
  setRam8(cpu->sp--, static_cast<uint8_t>(ret >> 8));
  setRam8(cpu->sp--, static_cast<uint8_t>(ret));
  cpu->k = static_cast<uint8_t>(target >> 16);
  cpu->pc = static_cast<uint16_t>(target);
  cpu->stopped = false;
  cpu->mf = false;
  cpu->xf = false;
  cpu->a = a;
  cpu->x = x;
  cpu->y = y;
  uint64_t before = rc_icount;
  long i = 0;
  for (; i < maxSteps && !cpu->stopped; i++) {
    cpu_execHook = recompiled ? hookRecomp : nullptr;
    cpu_runOpcode(cpu);
    cpu_execHook = nullptr;
  }
  nativeInsns += rc_icount - before;
  steps = i;
  return cpu->stopped;
}

std::vector<uint8_t> Rig::state() const {
  int n = snes_saveState(snes, nullptr);
  std::vector<uint8_t> s(static_cast<size_t>(n));
  snes_saveState(snes, s.data());
  return s;
}

void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario,
               const std::function<void(Rig&)>& check) {
  Rig interp(false), pages(true);
  ASSERT_TRUE(interp.error.empty()) << interp.error;
  image(interp);
  image(pages);
  ASSERT_TRUE(interp.boot()) << interp.error;
  ASSERT_TRUE(pages.boot()) << pages.error;
  {
    SCOPED_TRACE("interpreter");
    scenario(interp);
    check(interp);
  }
  {
    SCOPED_TRACE("page functions");
    scenario(pages);
    check(pages);
    EXPECT_GT(pages.nativeInsns, 0u) << "no instruction ran natively";
  }
  EXPECT_TRUE(interp.state() == pages.state()) << "interpreter and page functions end in different states";
}

}  // namespace so
