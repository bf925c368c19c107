#!/usr/bin/env bash
# skip_reasons_run.sh PROBE WORK: a ctest run of a test that skips while
# its output is captured (skip_reason_probe). Both summaries of a run, the
# one scripts/test ends with and ctest's own "Why tests skipped:", must give
# the reason the test gave, not a line of the program's output before it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
probe=$1
mkdir -p "$(dirname "$2")"
work=$(mktemp -d "$2.XXXXXX") || exit 1
fail=0
cat >"$work/CTestTestfile.cmake" <<END
add_test(probe "$probe")
set_tests_properties(probe PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
END
ctest --test-dir "$work" >"$work/ctest.log" 2>&1
"$here/ctest_summary.sh" "$work/ctest.log" "$work/Testing/Temporary/LastTest.log" "$work/data" >"$work/summary.log"
"$here/ctest_skips.sh" "$work/Testing/Temporary/LastTest.log" >"$work/why.log"
grep -q '^1 tests: 0 passed, 0 failed, 1 skipped.$' "$work/summary.log" &&
  grep -q '^  probe: the reason the test gives$' "$work/summary.log" ||
  { echo "FAIL: scripts/test's summary"; cat "$work/ctest.log" "$work/summary.log"; fail=1; }
grep -q '^  probe: the reason the test gives$' "$work/why.log" ||
  { echo "FAIL: Why tests skipped:"; cat "$work/why.log"; fail=1; }
[ "$fail" -eq 0 ] && rm -rf "$work" && echo "skip reasons OK"
exit "$fail"
