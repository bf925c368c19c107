#!/usr/bin/env bash
# ctest_skips.sh LOG: every test of the ctest run just ended that skipped,
# with its reason, from ctest's log of it (LOG,
# Testing/Temporary/LastTest.log). ctest names a skip but never says why;
# the build has ctest run this at the end of each run (CTestCustom.cmake in
# build/), so that the reason shows wherever ctest is run, one test or all.
# Nothing is printed when no test skipped; the status is always 0.
# While ctest runs (this command too) its log is LOG.tmp, renamed at the end.
log=${1:-}
[ -r "$log.tmp" ] && log=$log.tmp
[ -r "$log" ] || exit 0
awk '
  function shown(name) { sub(/  # GetParam\(\) = .*/, "", name); return name }
  function close_test() {
    if (name != "" && skipped) {
      why = missing != "" ? missing : said != "" ? said : last != "" ? last : "no reason given"
      if (!count++) print "Why tests skipped:"
      print "  " shown(name) ": " why
    }
    name = ""; skipped = 0; missing = ""; said = ""; last = ""; after = 0; out = 0
  }
  /^[0-9]+\/[0-9]+ Test: / { close_test(); name = $0; sub(/^[^:]*: /, "", name); next }
  /^Output:$/ { out = 1; getline; next }
  /^<end of output>$/ { out = 0; next }
  out {
    if (/^test data missing: / && missing == "") { missing = $0; skipped = 1 }
    if (/^\[  SKIPPED \] /) skipped = 1
    if (after && $0 != "" && said == "") said = $0
    after = /: Skipped$/
    if ($0 != "" && !/^(\[|Running main\(\) from |Note: Google Test filter|.*: Skipped$)/) last = $0
    next
  }
  /^Skip regular expression found in output/ { skipped = 1 }
  END { close_test() }' "$log"
exit 0
