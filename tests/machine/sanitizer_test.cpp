// The sanitizer build: an undefined-behaviour report ends the process, so a
// test that meets one fails instead of passing with a line in its log.
// (test_machine is one of the binaries CI runs in that build.)

#include <gtest/gtest.h>

#include <climits>

#ifdef QVZ_SANITIZE

namespace {

int addOne(int v) { return v + 1; }

TEST(SanitizerDeathTest, AnUndefinedBehaviourReportEndsTheProcess) {
  volatile int most = INT_MAX;
  EXPECT_DEATH(
      {
        volatile int sum = addOne(most);
        (void)sum;
      },
      "runtime error: signed integer overflow");
}

}  // namespace

#endif
