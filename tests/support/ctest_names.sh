#!/usr/bin/env bash
# ctest_names.sh BUILD: every test of the build tree has a name that says
# which case it is and stays the same from build to build, so that
# `ctest -R NAME` and a failure's name point at one row of a table: no
# printed parameter (the bytes of a case, pointers and all, change with each
# link), and no parameterised case named only by its place in the list
# (every INSTANTIATE_TEST_SUITE_P takes a name generator).
set -u
# ctest -N rewrites the tree's Testing/Temporary/LastTest.log, which the
# suite's own summary reads once this test has run beside the others: list
# the tests from a copy of the CTestTestfile.cmake files instead.
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
(cd "$1" && find . -name CTestTestfile.cmake -exec cp --parents {} "$tmp" \;) || { echo "FAIL: cannot copy the test lists of $1"; exit 1; }
list=$(ctest --test-dir "$tmp" -N) || { echo "FAIL: ctest -N in $1"; exit 1; }
names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$list")
[ -n "$names" ] || { echo "FAIL: no tests listed in $1"; exit 1; }
fail=0
printed=$(grep -e ' ' -e 'GetParam' -e 'object <' <<<"$names")
[ -z "$printed" ] || { echo "FAIL: names that hold a printed parameter:"; echo "$printed"; fail=1; }
numbered=$(grep -E '^[^/]+/[^/]+\.[^/]+/[0-9]+$' <<<"$names")
[ -z "$numbered" ] || { echo "FAIL: parameterised cases named by their number only:"; echo "$numbered"; fail=1; }
twice=$(sort <<<"$names" | uniq -d)
[ -z "$twice" ] || { echo "FAIL: names given twice:"; echo "$twice"; fail=1; }
[ "$fail" -eq 0 ] && echo "$(wc -l <<<"$names") test names OK"
exit "$fail"
