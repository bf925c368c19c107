// Every body of the seven motion pages against the interpreter: random
// machine states, and an IRQ, an NMI, a vertical-blank flip and a frame flip
// injected at every bus access of some of them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness.h"
#include "listing.h"
#include "rc_runtime.h"

namespace {

const char* const kPages[] = {"e000.s", "e400.s", "e800.s", "ec00.s", "f000.s", "f400.s", "f800.s"};

std::vector<rcgen::Page> loadMotionPages() {
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  for (const char* f : kPages) {
    rcgen::Page p;
    if (rcgen::parseListing(std::string(QVZ_MOTION_ASM_DIR) + "/" + f, p, diags)) pages.push_back(p);
  }
  EXPECT_TRUE(rcgen::checkPages(pages, diags));
  for (const auto& d : diags) ADD_FAILURE() << rcgen::formatDiag(d);
  return pages;
}

TEST(MotionEquivalence, EveryBodyMatchesTheInterpreter) {
  auto pages = loadMotionPages();
  ASSERT_EQ(pages.size(), std::size(kPages));
  rcUseTables(rcGameTables());
  HStats st;
  harnessPages(pages, 0x1234567, 8, 1, st);
  printf("%d pages, %d bodies, %llu cases, %llu bus accesses\n", st.pages, st.bodies,
         (unsigned long long)st.cases, (unsigned long long)st.events);
  for (const auto& m : st.messages) ADD_FAILURE() << m;
  EXPECT_EQ(st.failures, 0);
  EXPECT_EQ(st.bodies, 2584);
}

}  // namespace
