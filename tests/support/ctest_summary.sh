#!/usr/bin/env bash
# ctest_summary.sh OUTPUT LOG DATA: the closing lines of scripts/test, from
# ctest's standard output (OUTPUT: one result line per test) and its log
# (LOG, Testing/Temporary/LastTest.log: every test's name and output):
# how many tests passed, the names of those that failed, how many skipped
# for lack of the public test data (a test that printed a line beginning
# "test data missing: ", testdata.h and testdata_run.sh) and where it goes
# (DATA), each of them with that line, and every test that skipped for
# another reason with its reason.
# Status 1 when a test failed, else 2 when one skipped for lack of the data,
# else 3 when one skipped for another reason.
awk -v data="$3" '
  function shown(name) { sub(/  # GetParam\(\) = .*/, "", name); return name }
  FNR == 1 { file++ }
  # ctest: "  12/1326 Test  #406: NAME .....   Passed    0.02 sec"
  file == 1 && match($0, /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: /) {
    k = substr($0, 1, RLENGTH); sub(/^.*#/, "", k); sub(/: $/, "", k)
    rest = substr($0, RLENGTH + 1)
    sub(/ +[0-9.]+ sec$/, "", rest)
    # The name as ctest printed it, for a test the log does not hold.
    listed[k] = rest; sub(/ .*$/, "", listed[k])
    if (rest ~ / Passed$/) status[k] = "passed"
    else if (rest ~ /\*\*\*Skipped$/) status[k] = "skipped"
    else if (rest ~ /\*\*\*Not Run \(Disabled\)$/) { status[k] = "skipped"; reason[k] = "disabled" }
    else status[k] = "failed"
    next
  }
  # The log: "406/1326 Test: NAME", then the output between "Output:" and
  # "<end of output>".
  file == 2 && /^[0-9]+\/[0-9]+ Test: / {
    t = $0; sub(/\/.*/, "", t); n = $0; sub(/^[^:]*: /, "", n); name[t] = n
    next
  }
  file == 2 && /^Output:$/ { out = 1; getline; after = 0; next }
  file == 2 && /^<end of output>$/ { out = 0; next }
  file == 2 && out {
    if (/^test data missing: / && !(t in nodata)) nodata[t] = $0
    if (after && $0 != "" && !(t in said)) said[t] = $0
    after = / Skipped$/
    # What else a skipping command said last, gtest chatter left out.
    if ($0 != "" && !/^(\[|Running main\(\) from |Note: Google Test filter)/) last[t] = $0
  }
  END {
    for (k in status) {
      total++
      if (status[k] == "passed") passed++
      else if (status[k] == "failed") failed[++nf] = k
      else if (k in nodata) nodatas[++nd] = k
      else other[++no] = k
    }
    # Numerical order, as ctest numbers them.
    for (i = 2; i <= nf; i++) for (j = i; j > 1 && failed[j - 1] + 0 > failed[j] + 0; j--) { x = failed[j]; failed[j] = failed[j - 1]; failed[j - 1] = x }
    for (i = 2; i <= no; i++) for (j = i; j > 1 && other[j - 1] + 0 > other[j] + 0; j--) { x = other[j]; other[j] = other[j - 1]; other[j - 1] = x }
    for (i = 2; i <= nd; i++) for (j = i; j > 1 && nodatas[j - 1] + 0 > nodatas[j] + 0; j--) { x = nodatas[j]; nodatas[j] = nodatas[j - 1]; nodatas[j - 1] = x }
    printf "%d tests: %d passed, %d failed, %d skipped.\n", total, passed, nf, nd + no
    for (i = 1; i <= nf; i++) print "FAILED: " shown(failed[i] in name ? name[failed[i]] : listed[failed[i]])
    if (nd) printf "Skipped for lack of the test data: %d, which goes in\n  %s (./scripts/testdata puts it there)\n", nd, data
    # Each with the line it skipped with.
    for (i = 1; i <= nd; i++) print "  " shown(nodatas[i] in name ? name[nodatas[i]] : listed[nodatas[i]]) ": " nodata[nodatas[i]]
    if (no) printf "Skipped for another reason: %d\n", no
    for (i = 1; i <= no; i++) {
      k = other[i]
      why = k in reason ? reason[k] : k in said ? said[k] : k in last ? last[k] : "no reason given"
      print "  " shown(k in name ? name[k] : listed[k]) ": " why
    }
    exit nf ? 1 : nd ? 2 : no ? 3 : 0
  }' "$1" "$2"
