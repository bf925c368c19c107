#!/usr/bin/env bash
# ci_data_check.sh SOURCE WORK: .ci/run's first step, the check that the
# public test data is there. A copy of .ci/run runs in a checkout of its own
# whose scripts/test only notes that it was started (and then fails, so
# that nothing after it runs): without the data folder, or with one part of
# it missing, CI must fail at once, naming the folder and what it lacks,
# before the test command starts; with every part there it must start the
# test command with the folder exported and skips made failures.
set -u
src=$1
mkdir -p "$(dirname "$2")"
work=$(mktemp -d "$2.XXXXXX") || exit 1
mkdir -p "$work/clone/.ci" "$work/clone/scripts"
cp "$src/.ci/run" "$work/clone/.ci/run"
cat >"$work/clone/scripts/test" <<'END'
#!/usr/bin/env bash
echo "scripts/test started with QVZ_TESTDATA=$QVZ_TESTDATA QVZ_TESTDATA_REQUIRED=$QVZ_TESTDATA_REQUIRED QVZ_NETNS_REQUIRED=$QVZ_NETNS_REQUIRED"
exit 3
END
chmod +x "$work/clone/scripts/test"
fail=0

# run NAME EXPECTED-STATUS [VAR=VALUE]: .ci/run in the copy, within 20 s.
run() {
  local name=$1 want=$2
  shift 2
  (cd "$work" && env -u QVZ_TESTDATA "$@" timeout 20 bash clone/.ci/run) >"$work/$name.log" 2>&1
  local rc=$?
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL: $name: status $rc, not $want"
    cat "$work/$name.log"
    fail=1
  fi
}
# expect NAME PATTERN: the log of run NAME has a line matching PATTERN.
expect() {
  grep -q -- "$2" "$work/$1.log" || { echo "FAIL: $1: no line matching '$2'"; cat "$work/$1.log"; fail=1; }
}
refuse() {
  expect "$1" "^CI needs the public test data in $2, which lacks:$3"
  expect "$1" '"Test data", says how to get it'
  if grep -q "scripts/test started" "$work/$1.log"; then echo "FAIL: $1: the tests started"; fail=1; fi
}

# No folder beside the checkout, and QVZ_TESTDATA unset: shared/testdata
# next to the checkout's folder, named in full.
beside=$(realpath -m -s "$work/shared/testdata")
run absent 1
refuse absent "$beside" " 65816/v1 spc700/v1 roms/dizworld.sfc roms/SNES_13.sfc$"
# QVZ_TESTDATA naming a folder that is not there.
run elsewhere 1 QVZ_TESTDATA="$work/nowhere"
refuse elsewhere "$work/nowhere" " 65816/v1"

# The folder beside the checkout, one image short; then complete.
data=$work/shared/testdata
mkdir -p "$data/65816/v1" "$data/spc700/v1" "$data/roms"
: >"$data/roms/dizworld.sfc"
run partial 1
refuse partial "$beside" " roms/SNES_13.sfc$"
: >"$data/roms/SNES_13.sfc"
run complete 3
expect complete "^scripts/test started with QVZ_TESTDATA=$data QVZ_TESTDATA_REQUIRED=1 QVZ_NETNS_REQUIRED=1$"

[ "$fail" -eq 0 ] && rm -rf "$work"
[ "$fail" -eq 0 ] && echo "the test data check of .ci/run OK"
exit "$fail"
