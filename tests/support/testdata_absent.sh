#!/usr/bin/env bash
# testdata_absent.sh WORK ROMRUN BINARY...: a checkout without the public
# test data. Every test binary that reads it, run whole with QVZ_TESTDATA
# naming an empty folder, must pass, with each test it skips printing the
# one line that says what is missing and where it was looked for; then a
# small ctest run of such tests (in a folder of its own, so that the log of
# the suite's own run is left alone) must pass with its skips counted in
# the summary scripts/test ends with.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$1 romrun=$2
shift 2
mkdir -p "$(dirname "$work")"
work=$(mktemp -d "$work.XXXXXX") || exit 1
mkdir "$work/empty"
export QVZ_TESTDATA=$work/empty
fail=0

for bin in "$@"; do
  log=$work/$(basename "$bin").log
  "$bin" >"$log" 2>&1
  rc=$?
  # gtest names each skipped test twice: when it runs and in the summary.
  skips=$(($(grep -c '^\[  SKIPPED \] [A-Za-z]' "$log") / 2))
  lines=$(grep -c "^test data missing: .* is not in $QVZ_TESTDATA (README.md, \"Test data\"" "$log")
  echo "$(basename "$bin"): status $rc, $skips skipped, $lines saying what is missing"
  if [ "$rc" -ne 0 ] || [ "$skips" -eq 0 ] || [ "$skips" -ne "$lines" ]; then
    echo "FAIL: $(basename "$bin") without the data"
    tail -20 "$log"
    fail=1
  fi
done

# The ctest run: two gtest cases that skip, a command through
# testdata_run.sh that skips, one that runs, and a test that passes.
first=$1
mkdir "$work/ctest"
cat >"$work/ctest/CTestTestfile.cmake" <<END
add_test(vectors "$first" --gtest_filter=*Vectors*:RomMusic.*)
set_tests_properties(vectors PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(demo "$here/testdata_run.sh" /nowhere roms/dizworld.sfc "$romrun" @TESTDATA@/roms/dizworld.sfc)
set_tests_properties(demo PROPERTIES SKIP_RETURN_CODE 77)
add_test(present "$here/testdata_run.sh" /nowhere . /bin/echo data in @TESTDATA@)
set_tests_properties(present PROPERTIES SKIP_RETURN_CODE 77)
add_test(plain /bin/true)
END
ctest --test-dir "$work/ctest" >"$work/ctest.log" 2>&1
rc=$?
"$here/ctest_summary.sh" "$work/ctest.log" "$work/ctest/Testing/Temporary/LastTest.log" "$QVZ_TESTDATA" >"$work/summary.log"
summary=$?
echo "ctest: status $rc; summary: status $summary, $(head -1 "$work/summary.log")"
grep -q "^100% tests passed, 0 tests failed out of 4" "$work/ctest.log" && [ "$rc" -eq 0 ] && [ "$summary" -eq 2 ] &&
  grep -q "^4 tests: 2 passed, 0 failed, 2 skipped.$" "$work/summary.log" &&
  grep -q "^Skipped for lack of the test data: 2, which goes in$" "$work/summary.log" &&
  ! grep -q "^Skipped for another reason" "$work/summary.log" ||
  { echo "FAIL: the ctest run"; cat "$work/ctest.log" "$work/summary.log"; fail=1; }
grep -q "data in $QVZ_TESTDATA$" "$work/ctest/Testing/Temporary/LastTest.log" ||
  { echo "FAIL: @TESTDATA@ is not the folder QVZ_TESTDATA names"; fail=1; }

[ "$fail" -eq 0 ] && rm -rf "$work"
exit "$fail"
