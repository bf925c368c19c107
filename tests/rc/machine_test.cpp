// The game's pages on the whole machine: two machines load the same image
// assembled from every listing, start at a body with the same registers, and
// run two frames, one with hookRecomp around each frame and one purely
// interpreted; their save states must be byte-identical. This adds the real
// bus (memory map, DMA, IRQ and NMI timing, the APU catch-up) to the flat-bus
// harness.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cpu.h"
#include "harness.h"
#include "listing.h"
#include "rc_runtime.h"
#include "rcasm.h"
#include "snes.h"

namespace {

// A plausible LoROM header, so the loader maps the image as the game's.
void putHeader(std::vector<uint8_t>& rom) {
  uint8_t* h = &rom[0x7FC0];
  const char title[] = "QVZ3 RC MACHINE TEST ";
  std::copy(title, title + 21, h);
  h[21] = 0x20;
  h[22] = 0;
  h[23] = 0x0C;
  h[24] = 0;
  h[25] = 1;
  h[26] = h[27] = 0;
  h[28] = h[29] = 0x00;
  h[30] = h[31] = 0xFF;
  rom[0x7FFC] = 0x00;
  rom[0x7FFD] = 0x80;
}

std::vector<uint8_t> stateOf(Snes* s) {
  std::vector<uint8_t> out(size_t(snes_saveState(s, nullptr)));
  snes_saveState(s, out.data());
  return out;
}

Snes* machineAt(const std::vector<uint8_t>& rom, uint8_t bank, uint16_t pc, int mode, const HState& st) {
  Snes* s = snes_init();
  if (!s) return nullptr;
  testing::internal::CaptureStdout();
  bool ok = snes_loadRom(s, rom.data(), int(rom.size()));
  testing::internal::GetCapturedStdout();
  if (!ok) {
    snes_free(s);
    return nullptr;
  }
  Cpu* c = s->cpu;
  c->resetWanted = false;
  c->k = bank;
  c->pc = pc;
  c->mf = mode & 1;
  c->xf = mode >> 1 & 1;
  c->e = false;
  c->a = st.a;
  c->x = c->xf ? st.x & 0xFF : st.x;
  c->y = c->xf ? st.y & 0xFF : st.y;
  c->sp = st.sp;
  c->dp = st.dp;
  c->db = st.db;
  c->c = st.c;
  c->z = st.z;
  c->v = st.v;
  c->n = st.n;
  c->i = true;  // as the game's frame routines start, inside the NMI
  c->d = false;
  return s;
}

}  // namespace

TEST(Machine, GamePagesLeaveTheMachineAsTheInterpreterDoes) {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  ASSERT_TRUE(rcgen::loadListings(QVZ_ASM_DIR, pages, diags) && rcgen::checkPages(pages, diags));
  if (pages.empty()) GTEST_SKIP() << "no game listings yet";
  rcgen::AsmImage img;
  ASSERT_TRUE(rcgen::assemble(pages, img, diags));
  putHeader(img.rom);
  testing::internal::CaptureStdout();
  rcGuardImage(rcGameTables(), img.rom.data(), img.size);  // the header bytes may cover a body
  testing::internal::GetCapturedStdout();
  rcUseTables(rcGameTables());
  uint32_t rng = 4242;
  int runs = 0;
  uint64_t native = 0;
  // the first body of every routine and every 24th line, in each of its
  // modes; at most 400 of them, evenly spread, to bound the time
  struct Start {
    const rcgen::Page* page;
    const rcgen::Insn* in;
    int mode;
  };
  std::vector<Start> all;
  for (const rcgen::Page& p : pages) {
    for (size_t i = 0; i < p.insns.size(); i++) {
      bool first = false;
      for (const auto& r : p.routines) first |= (r.first & 0xFFFF) == p.insns[i].addr;
      if (!first && i % 24 != 0) continue;
      for (int m = 0; m < 4; m++)
        if (p.insns[i].modes >> m & 1) all.push_back({&p, &p.insns[i], m});
    }
  }
  const size_t limit = 400;
  for (size_t k = 0; k < std::min(all.size(), limit); k++) {
    const Start& s = all[all.size() <= limit ? k : k * all.size() / limit];
    const rcgen::Page& p = *s.page;
    const rcgen::Insn* in = s.in;
    int m = s.mode;
    HState st = harnessRandomState(rng, m);
    Snes* a = machineAt(img.rom, p.bank, in->addr, m, st);
    Snes* b = machineAt(img.rom, p.bank, in->addr, m, st);
    ASSERT_TRUE(a && b);
    uint64_t before = rc_icount;
    for (int f = 0; f < 2; f++) {
      cpu_execHook = hookRecomp;
      snes_runFrame(a);
      cpu_execHook = nullptr;
      snes_runFrame(b);
    }
    native += rc_icount - before;
    runs++;
    std::vector<uint8_t> sa = stateOf(a), sb = stateOf(b);
    ASSERT_EQ(sa.size(), sb.size());
    size_t diff = 0;
    while (diff < sa.size() && sa[diff] == sb[diff]) diff++;
    EXPECT_EQ(diff, sa.size()) << p.name << ":" << in->line << " $" << rcgen::hex(in->addr, 4) << " m" << m
                               << ": save states differ first at byte " << diff << " from " << harnessFormat(st, m);
    snes_free(a);
    snes_free(b);
  }
  printf("%d runs of two frames, %llu instructions recompiled\n", runs, (unsigned long long)native);
  EXPECT_GT(native, 0u);
  for (int i = 0; i < rc_insn_count; i++) rc_bodyOff[i] = 0;
}
