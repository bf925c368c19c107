// The full-scale rehearsal's harness: every body of the synthetic listings
// (rcgen --synth, built like the game pages into the rc_rehearsal namespace)
// against the interpreter, one test per group of pages so that ctest runs
// them in parallel. Built only with -DQVZ_RC_REHEARSAL_DIR=<listings>; see
// scripts/rehearse-pages.

#include <gtest/gtest.h>

#include <cstdio>

#include "harness.h"
#include "listing.h"

namespace rc_rehearsal {
extern const RcChunkFn* const rc_banks[256];
extern const int32_t rc_insn_count;
extern const RcBodyBytes rc_bodyBytes[];
extern uint8_t rc_bodyOff[];
}  // namespace rc_rehearsal

namespace {

RcTables rehearsalTables() {
  return RcTables{rc_rehearsal::rc_banks, rc_rehearsal::rc_insn_count, rc_rehearsal::rc_bodyBytes,
                  rc_rehearsal::rc_bodyOff};
}

}  // namespace

class RehearsalEquivalence : public testing::TestWithParam<HPageGroup> {};

TEST_P(RehearsalEquivalence, PagesMatchTheInterpreter) {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  bool ok = harnessLoadGroup(QVZ_REHEARSAL_DIR, GetParam(), pages, diags);
  for (const auto& d : diags) ADD_FAILURE() << rcgen::formatDiag(d);
  ASSERT_TRUE(ok);
  rcUseTables(rehearsalTables());
  HStats st;
  harnessPages(pages, 0x1234567, 8, 1, st);  // as the game pages are proven
  printf("%d pages, %d bodies, %llu cases, %llu bus accesses\n", st.pages, st.bodies, (unsigned long long)st.cases,
         (unsigned long long)st.events);
  for (const auto& m : st.messages) ADD_FAILURE() << m;
  EXPECT_EQ(st.failures, 0);
  rcUseTables(rcGameTables());
}

INSTANTIATE_TEST_SUITE_P(Synthetic, RehearsalEquivalence, testing::ValuesIn(harnessGroups(QVZ_REHEARSAL_DIR, 6)),
                         [](const testing::TestParamInfo<HPageGroup>& info) { return info.param.name; });
