// Every body of every listing against the interpreter: the standing proof
// that the generated pages equal the CPU core, for the game's listings as they
// land and for the sample pages that hold every opcode in every mode.

#include <gtest/gtest.h>

#include <cstdio>

#include "harness.h"
#include "listing.h"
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
  for (const auto& p : pages) n += p.bodies();
  return n;
}

}  // namespace

TEST(Equivalence, SamplePagesMatchTheInterpreter) {
  auto pages = load(QVZ_SAMPLE_DIR);
  ASSERT_FALSE(pages.empty());
  prove(pages, sampleTables(), 24, 3);
}

TEST(Equivalence, GamePagesMatchTheInterpreter) {
  auto pages = load(QVZ_ASM_DIR);
  if (pages.empty()) GTEST_SKIP() << "no game listings yet";
  prove(pages, rcGameTables(), 8, 1);
}

TEST(Equivalence, InstructionCountIsTheSumOfTheBodies) {
  EXPECT_EQ(bodies(load(QVZ_ASM_DIR)), rc_insn_count);
  EXPECT_EQ(bodies(load(QVZ_SAMPLE_DIR)), rc_samples::rc_insn_count);
}
