// Hostile save states on a machine whose image holds the game's pages: the
// image is assembled from the listings, so the recompiled page functions run.
// Mutated copies of genuine states are loaded; every stream the loader
// accepts must run two frames through the pages without fault (the
// sanitizer build runs this too), and leave the machine exactly as the
// interpreter leaves a copy loaded from the same stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cpu.h"
#include "listing.h"
#include "rc_runtime.h"
#include "rcasm.h"
#include "snes.h"

namespace {

// Offsets in the stream (see state_test.cpp): the machine's own fields, work
// RAM, then the CPU's 29 bytes.
constexpr int kMachine = 12 + 9;
constexpr int kWram = kMachine + 11 + 2 + 24 + 8 + 16 + 8;
constexpr int kCpu = kWram + 0x20000;

void putHeader(std::vector<uint8_t>& rom) {
  uint8_t* h = &rom[0x7FC0];
  const char title[] = "QVZ3 HOSTILE STATES  ";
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

Snes* loaded(const std::vector<uint8_t>& rom) {
  Snes* s = snes_init();
  if (!s) return nullptr;
  testing::internal::CaptureStdout();
  bool ok = snes_loadRom(s, rom.data(), int(rom.size()));
  testing::internal::GetCapturedStdout();
  if (!ok) {
    snes_free(s);
    return nullptr;
  }
  return s;
}

uint32_t next(uint32_t& rng) {
  rng ^= rng << 13;
  rng ^= rng >> 17;
  rng ^= rng << 5;
  return rng;
}

}  // namespace

TEST(HostileStates, RunThroughTheGamePagesWithoutFaultAndAsTheInterpreter) {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  ASSERT_TRUE(rcgen::loadListings(QVZ_ASM_DIR, pages, diags) && rcgen::checkPages(pages, diags));
  if (pages.empty()) GTEST_SKIP() << "no game listings yet";
  rcgen::AsmImage img;
  ASSERT_TRUE(rcgen::assemble(pages, img, diags));
  putHeader(img.rom);
  testing::internal::CaptureStdout();
  rcGuardImage(rcGameTables(), img.rom.data(), img.size);
  testing::internal::GetCapturedStdout();
  rcUseTables(rcGameTables());

  // Genuine states: the CPU at the first body of a spread of routines, in
  // one of its modes, registers from the seed.
  uint32_t rng = 0x5EED15;
  std::vector<std::vector<uint8_t>> genuine;
  std::vector<std::pair<const rcgen::Page*, const rcgen::Insn*>> starts;
  for (const rcgen::Page& p : pages)
    for (const rcgen::Insn& in : p.insns)
      for (const auto& r : p.routines)
        if ((r.first & 0xFFFF) == in.addr) starts.push_back({&p, &in});
  const size_t kStarts = 12;
  Snes* m = loaded(img.rom);
  ASSERT_TRUE(m);
  for (size_t k = 0; k < std::min(starts.size(), kStarts); k++) {
    auto [p, in] = starts[k * starts.size() / std::min(starts.size(), kStarts)];
    int mode = 0;
    while (!(in->modes >> mode & 1)) mode++;
    Cpu* c = m->cpu;
    c->resetWanted = false;
    c->k = p->bank;
    c->pc = in->addr;
    c->e = false;
    c->mf = mode & 1;
    c->xf = mode >> 1 & 1;
    c->a = uint16_t(next(rng));
    c->x = c->xf ? next(rng) & 0xFF : uint16_t(next(rng));
    c->y = c->xf ? next(rng) & 0xFF : uint16_t(next(rng));
    c->dp = 0;
    c->sp = 0x1FF;
    c->db = p->bank;
    c->i = true;
    genuine.push_back(stateOf(m));
  }
  snes_free(m);

  Snes* a = loaded(img.rom);  // through the pages
  Snes* b = loaded(img.rom);  // interpreted
  ASSERT_TRUE(a && b);
  const int kMutants = 600;
  int accepted = 0, differing = 0, throughPages = 0;
  uint64_t before = rc_icount;
  for (int i = 0; i < kMutants; i++) {
    std::vector<uint8_t> s = genuine[size_t(i) % genuine.size()];
    // One to four bytes: in the CPU's registers and flags, in the machine's
    // own fields, in the stack page and direct page, or anywhere.
    int patches = 1 + int(next(rng) % 4);
    for (int k = 0; k < patches; k++) {
      uint32_t r = next(rng);
      size_t at;
      switch (r % 4) {
        case 0: at = kCpu + (r >> 8) % 29; break;
        case 1: at = kMachine + (r >> 8) % (kWram - kMachine); break;
        case 2: at = kWram + (r >> 8) % 0x200; break;
        default: at = (r >> 8) % s.size(); break;
      }
      s[at] = uint8_t(next(rng));
    }
    bool okA = snes_loadState(a, s.data(), int(s.size()));
    bool okB = snes_loadState(b, s.data(), int(s.size()));
    ASSERT_EQ(okA, okB);
    if (!okA) continue;
    accepted++;
    uint64_t runBefore = rc_icount;
    for (int f = 0; f < 2; f++) {
      cpu_execHook = hookRecomp;
      snes_runFrame(a);
      cpu_execHook = nullptr;
      snes_runFrame(b);
    }
    throughPages += rc_icount != runBefore;
    std::vector<uint8_t> sa = stateOf(a), sb = stateOf(b);
    if (sa != sb) {
      size_t at = 0;
      while (at < sa.size() && sa[at] == sb[at]) at++;
      if (differing++ < 5) ADD_FAILURE() << "mutant " << i << ": the pages left a different machine, first at byte " << at;
    }
  }
  uint64_t native = rc_icount - before;
  printf("%d of %d mutated states accepted, %d of them ran pages, %llu instructions through the pages\n", accepted,
         kMutants, throughPages, (unsigned long long)native);
  EXPECT_GT(accepted, kMutants / 4);
  // Most accepted states run pages: otherwise the test would prove little about them.
  EXPECT_GT(throughPages, accepted / 2);
  EXPECT_EQ(differing, 0);
  snes_free(a);
  snes_free(b);
  for (int i = 0; i < rc_insn_count; i++) rc_bodyOff[i] = 0;
}
