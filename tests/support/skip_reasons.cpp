// Linked into every test binary (qvz3_discover_tests): a test that skips
// while its standard output is captured (testing::internal::CaptureStdout,
// as the fixtures that read what the program says do) would give its reason
// only into the capture, which the test then drops. The reason goes to the
// error output as well there, as Google Test prints it, so that ctest's log
// and the summaries made from it hold it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

struct stat outputAtStart() {
  struct stat st{};
  fstat(1, &st);
  return st;
}
const struct stat kOutput = outputAtStart();

bool outputCaptured() {
  struct stat st{};
  return fstat(1, &st) == 0 && (st.st_dev != kOutput.st_dev || st.st_ino != kOutput.st_ino);
}

class SkipReasons : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& r) override {
    if (!r.skipped() || !outputCaptured()) return;
    fprintf(stderr, "%s:%d: Skipped\n%s\n\n", r.file_name() ? r.file_name() : "unknown file", r.line_number(),
            r.message());
  }
};

[[maybe_unused]] const bool kListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new SkipReasons);
  return true;
}();

}  // namespace
