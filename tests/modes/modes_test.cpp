// The developer modes in process, with page tables of the test's own: verify
// must find the first frame and state byte at which recompiled execution
// leaves the interpreter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "bot.h"
#include "cpu.h"
#include "mkrom.h"
#include "frame.h"
#include "modes.h"
#include "battery.h"
#include "files.h"
#include "options.h"
#include "rc_runtime.h"
#include "romfile.h"
#include "snes.h"

namespace {

// A wrong page: claims the reset code's first instruction (SEI at $00:8000)
// as done without its bus cycles or its effect.
bool skipSei(Cpu* cpu) {
  if (cpu->k != 0 || cpu->pc != 0x8000) return false;
  cpu->pc = 0x8001;
  rc_icount++;
  return true;
}

// A page that never holds a body: everything stays interpreted.
bool declines(Cpu*) { return false; }

struct Pages {
  RcChunkFn page00[64] = {};
  const RcChunkFn* banks[256] = {};
  explicit Pages(RcChunkFn f) {
    page00[0x8000 >> 10] = f;
    banks[0] = page00;
  }
  RcTables tables() const { return RcTables{banks, 0, nullptr, nullptr}; }
};

class Modes : public testing::Test {
 protected:
  void SetUp() override {
    static std::vector<uint8_t> rom = mkrom_build(0x7E57C0DE);
    g_rom = rom.data();
    sramFolders().base[0] = 0;
    botReset(12345);
  }
  void TearDown() override {
    g_rom = nullptr;
    rcUseTables(rcGameTables());
  }
};

TEST_F(Modes, VerifyReportsTheFirstDifference) {
  struct { const char* name; RcChunkFn page; int status; const char* pattern; } cases[] = {
      {"faithful page", declines, 0, "verify OK: 3 frames identical to the interpreter \\(full machine state\\)\n"},
      {"wrong page", skipSei, 1,
       "MISMATCH after frame 0 at state offset [0-9]+ \\(cpu a: k=[0-9a-f]{2} pc=[0-9a-f]{4}  b: k=[0-9a-f]{2} pc=[0-9a-f]{4}\\)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages(c.page);
    rcUseTables(pages.tables());
    testing::internal::CaptureStdout();
    int status = modeVerify(3);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.status) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex(c.pattern))) << out;
  }
}

TEST_F(Modes, TheMismatchOffsetIsTheFirstDifferingStateByte) {
  // The same two runs by hand: frame 0 interpreted, and with the wrong page.
  Snes* a = snes_init();
  Snes* b = snes_init();
  ASSERT_TRUE(snes_loadRom(a, g_rom, (int)ROM_SIZE) && snes_loadRom(b, g_rom, (int)ROM_SIZE));
  Pages pages(skipSei);
  rcUseTables(pages.tables());
  for (Snes* s : {a, b}) {
    uint16_t mask = botButtons(0);
    for (int i = 0; i < 12; i++) {
      snes_setButtonState(s, 1, i, (mask >> i) & 1);
      snes_setButtonState(s, 2, i, (mask >> i) & 1);
    }
  }
  snes_runFrame(a);
  cpu_execHook = hookRecomp;
  snes_runFrame(b);
  cpu_execHook = nullptr;
  int size = snes_saveState(a, nullptr);
  std::vector<uint8_t> sa((size_t)size), sb((size_t)size);
  snes_saveState(a, sa.data());
  snes_saveState(b, sb.data());
  int first = 0;
  while (first < size && sa[(size_t)first] == sb[(size_t)first]) first++;
  ASSERT_LT(first, size);
  snes_free(a);
  snes_free(b);

  testing::internal::CaptureStdout();
  EXPECT_EQ(modeVerify(5), 1);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("MISMATCH after frame 0 at state offset " + std::to_string(first) + " "), std::string::npos) << out;
}

}  // namespace
