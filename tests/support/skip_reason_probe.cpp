// A test that skips while its output is captured, as the fixtures that read
// what the program says capture it from SetUp to TearDown: run by
// skip_reasons_run.sh, never by the suite itself (where it would count as a
// skip).
#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct SkipProbe : testing::Test {
  void SetUp() override { testing::internal::CaptureStdout(); }
  void TearDown() override { testing::internal::GetCapturedStdout(); }
};

TEST_F(SkipProbe, SkipsWhileItsOutputIsCaptured) {
  printf("64K banks: 64, ramsize: 8192\n");
  GTEST_SKIP() << "the reason the test gives";
}

}  // namespace
