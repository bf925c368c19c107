// The sanitizer build: an undefined-behaviour report ends the process, so a
// test that meets one fails instead of passing with a line in its log.
// (test_machine is one of the binaries CI runs in that build.)

#include <gtest/gtest.h>

#include <climits>

#ifdef QVZ_SANITIZE

#include <sanitizer/common_interface_defs.h>

namespace {

int addOne(int v) { return v + 1; }

TEST(SanitizerDeathTest, AnUndefinedBehaviourReportEndsTheProcess) {
  volatile int most = INT_MAX;
  // The dying child reports on its error output, where the death test reads
  // it, not in the file a run names for every report (CI's log_path).
  EXPECT_DEATH(
      {
        __sanitizer_set_report_path("stderr");
        volatile int sum = addOne(most);
        (void)sum;
      },
      "runtime error: signed integer overflow");
}

}  // namespace

#endif
