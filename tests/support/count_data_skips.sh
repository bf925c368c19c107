#!/usr/bin/env bash
# count_data_skips.sh LOG: how many tests of a ctest log (Testing/Temporary/
# LastTest.log) skipped for lack of the public test data. Each such test
# printed one line beginning "test data missing: " (testdata.h,
# testdata_run.sh); the log holds every test's output under a line
# "N/M Test: NAME".
awk '/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[^:]*: /, "", name) }
     /^test data missing: / && name != "" && !(name in seen) { seen[name] = 1; n++ }
     END { print n + 0 }' "$1"
