// The hooks' miss classification, the coverage bitmap and its list file, and
// the run report.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cpu.h"
#include "rc_runtime.h"
#include "samples.h"
#include "snes.h"
#include "../support/temp_dir.h"

namespace {

// A bus that reads as zero, drops writes and does nothing on idle cycles, so the hooks can be
// called without a loaded ROM.
uint8_t zeroRead(void*, uint32_t) { return 0; }
void noWrite(void*, uint32_t, uint8_t) {}
void noIdle(void*, bool) {}

struct BareCpu {
  Snes snes{};  // the pages read inVblank and frames through mem
  Cpu* cpu = cpu_init(&snes, zeroRead, noWrite, noIdle);
  ~BareCpu() { cpu_free(cpu); }
  // The flags come in the order of the mode's bits: e counts 4, xf 2 and mf 1, so false, true,
  // true is mode 3. Other registers keep their values.
  void at(uint8_t k, uint16_t pc, bool e, bool xf, bool mf) {
    cpu->k = k;
    cpu->pc = pc;
    cpu->e = e;
    cpu->xf = xf;
    cpu->mf = mf;
  }
};

// The bitmap has one byte per address and one bit per mode in it. For $C24321 in mode 3 the key is
// $612190B: shifted right by 3 it gives byte $C24321, and its low three bits pick bit 3.
bool covBit(uint32_t adr, int mode) {
  uint32_t key = adr << 3 | uint32_t(mode);
  return g_cov[key >> 3] >> (key & 7) & 1;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// The cases sit at the edges of the map: $80:7FFF against $80:8000, and banks $40 and $C0, ROM
// from $0000 on, against $7E and $7F, which are work RAM.
TEST(Runtime, RomAddresses) {
  struct {
    uint8_t bank;
    uint16_t adr;
    bool rom;
  } cases[] = {
      {0x7E, 0x2000, false}, {0x7F, 0x9000, false}, {0x00, 0x1234, false}, {0x80, 0x7FFF, false},
      {0xBF, 0x6000, false}, {0x80, 0x8000, true},  {0x00, 0xFFFF, true},  {0x40, 0x0000, true},
      {0x7D, 0x1000, true},  {0xC0, 0x0000, true},  {0xFF, 0x0000, true},  {0x3F, 0x8000, true},
  };
  for (const auto& c : cases) EXPECT_EQ(isRomAddress(c.bank, c.adr), c.rom) << std::hex << int(c.bank) << ":" << c.adr;
}

TEST(Runtime, HookMissesAreClassifiedAndRomMissesRecorded) {
  ASSERT_TRUE(covAlloc());
  rcUseTables(sampleTables());
  BareCpu b;
  // no table ($7E, $00, $80, $B0), no page function (C0:0000, C1:A000), a
  // page that declines (C1:9011 starts no body)
  struct {
    uint8_t k;
    uint16_t pc;
    bool rom;
  } cases[] = {{0x7E, 0x2000, false}, {0x00, 0x1234, false}, {0x80, 0x8000, true}, {0xC0, 0x0000, true},
               {0xB0, 0x9000, true},  {0xC1, 0xA000, true},  {0xC1, 0x9011, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.k) << ":" << c.pc);
    b.at(c.k, c.pc, false, false, true);
    uint64_t rom = g_missRom, ram = g_missRam, icount = rc_icount;
    // An earlier test may have set the bit already. A RAM miss must leave it as it was; a ROM miss
    // must leave it set.
    bool hadBit = covBit(uint32_t(c.k) << 16 | c.pc, 1);
    EXPECT_FALSE(hookRecomp(b.cpu));
    EXPECT_EQ(g_missRom - rom, c.rom ? 1u : 0u);
    EXPECT_EQ(g_missRam - ram, c.rom ? 0u : 1u);
    EXPECT_EQ(rc_icount, icount);
    EXPECT_EQ(covBit(uint32_t(c.k) << 16 | c.pc, 1), c.rom || hadBit);
  }
  // The tables are global, so the game's are put back to keep the sample pages out of later tests.
  rcUseTables(rcGameTables());
}

TEST(Runtime, CoverageCountsEachAddressAndModeOnce) {
  ASSERT_TRUE(covAlloc());
  BareCpu b;
  // New entries can be counted exactly because no other test here visits $C2:4321; an address and
  // mode already in the bitmap would not raise g_covNew.
  uint64_t fresh = g_covNew, rom = g_missRom;
  // $C2 has no page functions in any table
  b.at(0xC2, 0x4321, false, false, true);  // mode 1
  hookRecomp(b.cpu);
  hookRecomp(b.cpu);
  EXPECT_EQ(g_missRom - rom, 2u);
  EXPECT_EQ(g_covNew - fresh, 1u);
  b.at(0xC2, 0x4321, true, true, true);  // emulation: mode 7
  hookTrace(b.cpu);
  b.at(0xC2, 0x4321, false, true, true);  // mode 3
  EXPECT_FALSE(hookTrace(b.cpu));
  EXPECT_EQ(g_covNew - fresh, 3u);
  EXPECT_EQ(g_missRom - rom, 2u);  // hookTrace counts no misses

  std::string dir = tempTemplate("rccov");
  // mkdtemp fills in the template in place, so the path can be built from dir only after this
  // call.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string path = dir + "/cov.txt";
  testing::internal::CaptureStdout();
  covWrite(path.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  std::string list = readFile(path);
  size_t m1 = list.find("c24321 1\n"), m3 = list.find("c24321 3\n"), m7 = list.find("c24321 7\n");
  ASSERT_NE(m1, std::string::npos);
  ASSERT_NE(m3, std::string::npos);
  ASSERT_NE(m7, std::string::npos);
  // Mode 7 was recorded before mode 3, so this order shows that the list goes by mode and not by
  // time of recording.
  EXPECT_LT(m1, m3);
  EXPECT_LT(m3, m7);
  // Entries from earlier tests may be in the file as well, so the expected count is taken from its
  // lines, not fixed at three.
  int lines = 0;
  for (char ch : list) lines += ch == '\n';
  EXPECT_EQ(out, "wrote " + std::to_string(lines) + " coverage entries to " + path + "\n");
  std::filesystem::remove_all(dir);
}

TEST(Runtime, CovWriteWritesNothingWhenNothingIsNew) {
  ASSERT_TRUE(covAlloc());
  std::string dir = tempTemplate("rccov");
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string path = dir + "/cov.txt";
  uint64_t saved = g_covNew;
  g_covNew = 0;
  testing::internal::CaptureStdout();
  covWrite(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(std::filesystem::exists(path));
  // The count must not be zero here, or covWrite would stay silent as above and never report the
  // failed open.
  g_covNew = saved == 0 ? 1 : saved;
  testing::internal::CaptureStdout();
  covWrite("/nonexistent-dir/qvz3/cov.txt");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't write /nonexistent-dir/qvz3/cov.txt\n");
  g_covNew = saved;
  std::filesystem::remove_all(dir);
}

TEST(Runtime, ReportWithNothingExecutedShowsZeroShares) {
  uint64_t i = rc_icount, r = g_missRom, m = g_missRam, c = g_covNew;
  // The shares are parts of the sum of these three counters, so zeroing them makes that sum empty.
  rc_icount = g_missRom = g_missRam = 0;
  g_covNew = 5;
  testing::internal::CaptureStdout();
  report(nullptr, 2.0, 120);
  std::string out = testing::internal::GetCapturedStdout();
  char expect[300];
  snprintf(expect, sizeof expect,
           "120 frames in 2.00s (60.0 fps); %d recompiled bodies built in\ninstructions executed: 0.000%% recompiled, "
           "0.000%% interpreted from ROM, 0.000%% interpreted from RAM; 5 new coverage entries\n",
           int(rc_insn_count));
  EXPECT_EQ(out, expect);
  // Three recompiled and one from ROM make four instructions: 3/4 is 75% and 1/4 is 25%.
  rc_icount = 3;
  g_missRom = 1;
  g_missRam = 0;
  testing::internal::CaptureStdout();
  report(nullptr, 1.0, 1);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("instructions executed: 75.000% recompiled, 25.000% interpreted from ROM, 0.000% interpreted from RAM"),
            std::string::npos)
      << out;
  testing::internal::CaptureStdout();
  report(nullptr, 0.0, 10);  // a run too short to time: no division by zero
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("10 frames in 0.00s (0.0 fps);", 0), 0u) << out;
  rc_icount = i;
  g_missRom = r;
  g_missRam = m;
  g_covNew = c;
}

TEST(Runtime, PageThatRunsCountsNoMiss) {
  rcUseTables(sampleTables());
  // The pages read inVblank and frames through mem; give them a Snes.
  static Snes snes{};
  Cpu* cpu = cpu_init(&snes, [](void*, uint32_t) -> uint8_t { return 0xEA; }, noWrite, noIdle);
  cpu->k = 0xC1;
  cpu->pc = 0x93FE;  // lda $12, the page's last instruction
  cpu->mf = cpu->xf = cpu->e = false;
  uint64_t rom = g_missRom, ram = g_missRam, icount = rc_icount;
  EXPECT_TRUE(hookRecomp(cpu));
  EXPECT_EQ(g_missRom, rom);
  EXPECT_EQ(g_missRam, ram);
  // lda $12 is two bytes long, so pc goes from $93FE to $9400, the start of the next 1 KB page,
  // and the native run ends after one instruction.
  EXPECT_EQ(rc_icount - icount, 1u);
  EXPECT_EQ(cpu->pc, 0x9400);
  // pc $8000 is page $20: the all-opcodes sample's brk there runs natively
  cpu->k = 0xC0;
  cpu->pc = 0x8000;
  rom = g_missRom;
  EXPECT_TRUE(hookRecomp(cpu));
  EXPECT_EQ(g_missRom, rom);
  // BRK clears the program bank and loads pc from its vector, here two $EA bytes.
  EXPECT_EQ(cpu->k, 0x00);
  EXPECT_EQ(cpu->pc, 0xEAEA);  // the vector as this bus reads it
  cpu_free(cpu);
  rcUseTables(rcGameTables());
}
