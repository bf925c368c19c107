// Every body of every listing against the interpreter: the standing proof
// that the generated pages equal the CPU core, for the game's listings as they
// land and for the sample pages that hold every opcode in every mode.

#include <gtest/gtest.h>

#include <cstdio>

#include "harness.h"
#include "listing.h"
#include "rcasm.h"
#include "samples.h"

namespace {

std::vector<rcgen::Page> load(const char* dir) {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  bool ok = rcgen::loadListings(dir, pages, diags) && rcgen::checkPages(pages, diags);
  for (const auto& d : diags) ADD_FAILURE() << rcgen::formatDiag(d);
  EXPECT_TRUE(ok);
  return pages;
}

void prove(const std::vector<rcgen::Page>& pages, const RcTables& tables, int states, int sweeps) {
  rcUseTables(tables);
  HStats st;
  harnessPages(pages, 0x1234567, states, sweeps, st);
  printf("%d pages, %d bodies, %llu cases, %llu bus accesses\n", st.pages, st.bodies,
         (unsigned long long)st.cases, (unsigned long long)st.events);
  for (const auto& m : st.messages) ADD_FAILURE() << m;
  EXPECT_EQ(st.failures, 0);
  rcUseTables(rcGameTables());
}

int bodies(const std::vector<rcgen::Page>& pages) {
  int n = 0;
  for (const auto& p : pages) n += p.generatedBodies();
  return n;
}

}  // namespace

TEST(Equivalence, SamplePagesMatchTheInterpreter) {
  auto pages = load(QVZ_SAMPLE_DIR);
  ASSERT_FALSE(pages.empty());
  prove(pages, sampleTables(), 24, 3);
}

// The game pages in groups of at most six pages of one bank, one test per
// group, so that ctest proves them in parallel.
class GameEquivalence : public testing::TestWithParam<HPageGroup> {};

TEST_P(GameEquivalence, PagesMatchTheInterpreter) {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  bool ok = harnessLoadGroup(QVZ_ASM_DIR, GetParam(), pages, diags);
  for (const auto& d : diags) ADD_FAILURE() << rcgen::formatDiag(d);
  ASSERT_TRUE(ok);
  prove(pages, rcGameTables(), 8, 1);
}

INSTANTIATE_TEST_SUITE_P(Listed, GameEquivalence, testing::ValuesIn(harnessGroups(QVZ_ASM_DIR, 6)),
                         [](const testing::TestParamInfo<HPageGroup>& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GameEquivalence);

TEST(Equivalence, InstructionCountIsTheSumOfTheBodies) {
  EXPECT_EQ(bodies(load(QVZ_ASM_DIR)), rc_insn_count);
  EXPECT_EQ(bodies(load(QVZ_SAMPLE_DIR)), rc_samples::rc_insn_count);
}

// The helpers against the interpreter on a fixed grid rather than random
// states: every opcode in every mode (listings/c0), native and emulation,
// direct page with low byte zero and not (and wrapping at $FFFF), index
// values that stay in the page or cross it with the samples' operands
// ($12f0,x / $80f0,y / ($fe),y / $f0,x), and the stack at both ends of page 1.
TEST(Equivalence, EveryOpcodeOverModeEmulationDirectPageAndPageCross) {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  ASSERT_TRUE(rcgen::loadListings(QVZ_SAMPLE_DIR, pages, diags));
  HMemory mem(31);
  rcgen::AsmImage img;
  img.seed = 31;
  ASSERT_TRUE(rcgen::assemble(pages, img, diags));
  for (const auto& p : pages) mem.loadPage(p, img.rom);
  rcUseTables(sampleTables());
  const uint16_t dps[] = {0x0000, 0x0001, 0x1200, 0xFFF0};
  const uint16_t indexes[] = {0x0000, 0x000F, 0x0010, 0x00FF, 0xFFFF};
  const uint16_t stacks[] = {0x01FF, 0x0100};
  int cases = 0, failures = 0;
  for (const auto& p : pages) {
    if (p.bank != 0xC0) continue;
    for (const auto& in : p.insns) {
      for (int m = 0; m < 4; m++) {
        if (!(in.modes >> m & 1)) continue;
        for (int e = 0; e < (m == 3 ? 2 : 1); e++)
          for (uint16_t dp : dps)
            for (uint16_t ix : indexes)
              for (uint16_t sp : stacks) {
                HState st;
                st.e = e;
                st.dp = dp;
                st.x = ix;
                st.y = uint16_t(ix ^ 0x0001);
                st.sp = sp;
                st.a = 0x8001;
                st.c = ix & 1;
                st.d = dp == 0x0001;
                st.memKey = uint8_t(ix);
                HResult r = harnessRun(mem, p.bank, in.addr, m, st, HInject{});
                cases++;
                if ((!r.ran || !r.mismatch.empty()) && ++failures < 6)
                  ADD_FAILURE() << p.name << ":" << in.line << " " << in.text << " from " << harnessFormat(st, m)
                                << "\n  " << r.mismatch;
              }
      }
    }
  }
  printf("%d cases\n", cases);
  EXPECT_EQ(failures, 0);
  rcUseTables(rcGameTables());
}
