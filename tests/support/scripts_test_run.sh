#!/usr/bin/env bash
# scripts_test_run.sh SOURCE WORK: scripts/test in a checkout of its own, a
# small CMake project whose tests pass, fail, skip for lack of the test
# data and skip for other reasons (one with a name as long as the longest
# of the suite). Its lines must fit a terminal, a failure must come with its
# output, and it must end with the summary; JOBS and
# CMAKE_BUILD_PARALLEL_LEVEL must reach the build and ctest; in CI any skip
# must fail the run. ctest -j finishes the tests in any order: only the
# counts of the lines run in order, not the names (the first test listed
# ends after the second here, to show it).
set -u
src=$1
mkdir -p "$(dirname "$2")"
work=$(mktemp -d "$2.XXXXXX") || exit 1
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

co=$work/co
mkdir -p "$co/scripts" "$co/tests/support"
cp "$src/scripts/test" "$co/scripts/test"
cp -R "$src/scripts/lib" "$co/scripts/"
cp "$src/tests/support/ctest_summary.sh" "$co/tests/support/"
printf '#!/bin/sh\nexit 0\n' >"$co/scripts/deps"
chmod +x "$co/scripts/deps"
long="f_$(printf 'x%.0s' {1..180})  # GetParam() = 88-byte object <A0-47 DB-E1 F1-55 00-00 01-01>"
cat >"$co/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(small NONE)
enable_testing()
set(QVZ_TESTDATA $work/data CACHE PATH "")
add_test(NAME a_passes COMMAND sh $work/a.sh)
add_test(NAME b_fails COMMAND sh -c "echo the reason it failed; test -e $work/b_passes")
add_test(NAME c_needs_data COMMAND sh -c "test -e $work/data/roms/x.sfc && exit 0; echo 'test data missing: roms/x.sfc is not in $work/data (README.md)'; exit 77")
add_test(NAME d_script_skips COMMAND sh -c "echo 'in_netns.sh: no network namespace can be made'; exit 77")
add_test(NAME e_gtest_skips COMMAND sh -c "printf 'x.cpp:3: Skipped\\\\nno controller is plugged in\\\\n\\\\n[  SKIPPED ] T.t (0 ms)\\\\n'")
add_test(NAME "$long" COMMAND true)
set_tests_properties(c_needs_data d_script_skips PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(e_gtest_skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
END

# The first test notes its temporary folder and its home; asked to (a file
# "leave"), it leaves a file in each and one in the checkout.
cat >"$work/a.sh" <<END
sleep 0.5
echo "\$TMPDIR" >"$work/tmpdir.seen"
echo "\$HOME" >"$work/home.seen"
[ ! -e "$work/leave" ] || touch "\$TMPDIR/left-behind" "\$HOME/qvz3-rescued.srm" "$co/settings.ini"
# Asked to (a file "leave-again"), it writes again what the checkout holds
# already: a stray file and a committed one, each as it was.
[ ! -e "$work/leave-again" ] || { echo stray >"$co/stray.txt"; echo "last_host = 127.0.0.64" >"$co/committed.ini"; }
END

# Stand-ins for cmake and ctest that note their arguments; the build fails
# when there is a file "build-fails".
mkdir "$work/bin"
for tool in cmake ctest; do
  printf '#!/bin/sh\necho "$*" >>"%s/%s.args"\n' "$work" "$tool" >"$work/bin/$tool"
  [ $tool = ctest ] || printf '[ "$1" != --build ] || [ ! -e "%s/build-fails" ] || { echo "make: *** [all] Error 2"; exit 2; }\n' "$work" >>"$work/bin/$tool"
  printf 'exec %s "$@"\n' "$(command -v "$tool")" >>"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
args=()  # scripts/test's own arguments, for the next run
run() { # run NAME [VAR=VALUE...]
  local name=$1
  shift
  rm -f "$work/cmake.args" "$work/ctest.args"
  (cd "$work" && env -u QVZ_TESTDATA -u JOBS -u CMAKE_BUILD_PARALLEL_LEVEL -u CI -u QVZ_TESTDATA_REQUIRED PATH="$work/bin:$PATH" "$@" \
     timeout 120 co/scripts/test "${args[@]}") </dev/null >"$work/$name.log" 2>&1
  rc=$?
  args=()
}
expect() { grep -q -- "$2" "$work/$1.log" || { say_fail "$1: no line matching '$2'"; cat "$work/$1.log"; }; }

run plain JOBS=2
[ "$rc" -eq 1 ] || say_fail "a failing test: status $rc, not 1"
# One line per test, its status and time in columns of their own.
expect plain '^\[[1-6]/6\] Passed  [ 0-9.]\{6\} s  a_passes$'
expect plain '^\[[1-6]/6\] FAILED (Failed) [ 0-9.]\{6\} s  b_fails$'
expect plain '^\[[1-6]/6\] Skipped [ 0-9.]\{6\} s  c_needs_data$'
expect plain '^\[[1-6]/6\] Skipped [ 0-9.]\{6\} s  d_script_skips$'
expect plain '^\[[1-6]/6\] Skipped [ 0-9.]\{6\} s  e_gtest_skips$'
expect plain '^\[[1-6]/6\] Passed  [ 0-9.]\{6\} s  f_x*$'
counts=$(sed -n 's/^\[\([0-9]*\)\/6\] .*/\1/p' "$work/plain.log" | tr '\n' ' ')
[ "$counts" = "1 2 3 4 5 6 " ] || say_fail "the lines are counted $counts, not 1 to 6 once each in order"
expect plain '^the reason it failed$'
expect plain '^6 tests: 2 passed, 1 failed, 3 skipped.$'
expect plain '^FAILED: b_fails$'
expect plain '^Skipped for lack of the test data: 1, which goes in$'
expect plain "^  $work/data (./scripts/testdata puts it there)$"
# Each such skip with the line it gave, as the README says.
expect plain "^  c_needs_data: test data missing: roms/x.sfc is not in $work/data (README.md)$"
expect plain '^Skipped for another reason: 2$'
expect plain '^  d_script_skips: in_netns.sh: no network namespace can be made$'
expect plain '^  e_gtest_skips: no controller is plugged in$'
# ctest run alone names a skip, not why: the build ends each ctest run with
# "Why tests skipped:" (ctest_skips.sh, from ctest's log), with the reasons
# the tests gave, and no test that ran.
"$src/tests/support/ctest_skips.sh" "$co/build/Testing/Temporary/LastTest.log" >"$work/why.log" 2>&1
expect why '^Why tests skipped:$'
expect why "^  c_needs_data: test data missing: roms/x.sfc is not in $work/data (README.md)$"
expect why '^  e_gtest_skips: no controller is plugged in$'
! grep -q '^  \(a_passes\|b_fails\|f_x\)' "$work/why.log" || say_fail "ctest_skips.sh listed tests that ran: $(cat "$work/why.log")"
# Only a name as long as that one, or a path, may be wider than 120 columns.
wide=$(awk 'length($0) > 120 && !/^  /' "$work/plain.log" | grep -v "^\[[0-9]/6\] Passed .*  f_x*$")
[ -z "$wide" ] && ! grep -q "GetParam\|did not run\|tests FAILED" "$work/plain.log" ||
  { say_fail "lines over 120 columns or ctest's own lists:"; echo "$wide"; }
grep -q -- "--build build -j2$" "$work/cmake.args" || say_fail "JOBS=2 did not reach the build: $(cat "$work/cmake.args")"
grep -q -- "-j2 " "$work/ctest.args" || say_fail "JOBS=2 did not reach ctest: $(cat "$work/ctest.args")"

# In CI every test must run: a skip fails, whatever its reason, and says so.
mkdir -p "$work/data/roms"
touch "$work/b_passes" "$work/data/roms/x.sfc"
ci_line="^In CI (CI=true or QVZ_TESTDATA_REQUIRED=1) a run in which a test skipped fails"
for strict in "" CI=true QVZ_TESTDATA_REQUIRED=1; do
  run skips JOBS=2 $strict
  want=0 said=0
  [ -n "$strict" ] && want=1
  grep -q "$ci_line" "$work/skips.log" && said=1
  [ "$rc" -eq "$want" ] && [ "$said" -eq "$want" ] || { say_fail "${strict:-outside CI} with only other skips: status $rc, not $want"; cat "$work/skips.log"; }
  expect skips '^6 tests: 4 passed, 0 failed, 2 skipped.$'
done
rm "$work/data/roms/x.sfc"
run data_skips JOBS=2 QVZ_TESTDATA_REQUIRED=1
[ "$rc" -eq 1 ] || say_fail "QVZ_TESTDATA_REQUIRED=1 without the data: status $rc, not 1"
expect data_skips "$ci_line"
rm "$work/b_passes"

run level CMAKE_BUILD_PARALLEL_LEVEL=3
grep -q -- "--build build -j3$" "$work/cmake.args" || say_fail "CMAKE_BUILD_PARALLEL_LEVEL=3 did not reach the build"
run bad JOBS=many
[ "$rc" -eq 2 ] || say_fail "JOBS=many: status $rc, not 2"
expect bad "JOBS (or CMAKE_BUILD_PARALLEL_LEVEL) must be a number of jobs, 1 or more, not 'many'"
run huge JOBS=99999999999999999999
grep -q -- "--build build -j1024$" "$work/cmake.args" || say_fail "JOBS=99999999999999999999 was not capped: $(cat "$work/cmake.args")"
grep -q -- "-j1024 " "$work/ctest.args" || say_fail "JOBS=99999999999999999999 was not capped for ctest: $(cat "$work/ctest.args")"

# --help and -h answer at once and do nothing else; an argument it does
# not take is refused with the usage.
for a in --help -h --rerun-failed; do
  args=("$a")
  run "arg$a" JOBS=2
  want=0
  [ "$a" = --rerun-failed ] && want=2
  [ "$rc" -eq "$want" ] || say_fail "scripts/test $a: status $rc, not $want"
  expect "arg$a" '^  JOBS=4 ./scripts/test$'
  [ ! -e "$work/cmake.args" ] && [ ! -e "$work/ctest.args" ] || say_fail "scripts/test $a built or ran tests"
done
expect arg--rerun-failed '^scripts/test: unknown argument --rerun-failed'

# A step that fails before the tests run is named, whatever the tool said.
touch "$work/build-fails"
run build_fails JOBS=2
rm "$work/build-fails"
[ "$rc" -eq 2 ] || say_fail "a failing build: status $rc, not 2"
expect build_fails '^scripts/test: the tests did not run: building (cmake --build build) failed (status 2)$'

# The tests' temporary folder is a fresh one, removed at the end; what a
# test leaves there, or writes into the checkout outside build/, fails the
# run and is named.
git -C "$co" init -q && git -C "$co" add -A && git -C "$co" -c user.name=t -c user.email=t@t commit -qm co || say_fail "git init"
touch "$work/leave"
# The TMPDIR it is given must be one that other users can pass through (as
# the tests need), which a checkout in a private folder is not: in /tmp.
outer=$(mktemp -d /tmp/qvz3outer.XXXXXX) || exit 1
trap 'rm -rf -- "$outer"' EXIT
chmod 711 "$outer"
run leaves JOBS=2 TMPDIR="$outer"
rm -f "$work/leave" "$co/settings.ini"
seen=$(cat "$work/tmpdir.seen" 2>/dev/null)
case $seen in "$outer"/?*) ;; *) say_fail "the tests' TMPDIR was '$seen', not a fresh folder in $outer" ;; esac
[ -z "$(ls -A "$outer")" ] || say_fail "the tests' temporary folder was left: $(ls -A "$outer")"
home_seen=$(cat "$work/home.seen" 2>/dev/null)
case $home_seen in "$outer"/?*) ;; *) say_fail "the tests' HOME was '$home_seen', not a fresh folder in $outer" ;; esac
[ ! -e "$HOME/qvz3-rescued.srm" ] || say_fail "a test wrote into the real home folder $HOME"
[ "$rc" -eq 1 ] || say_fail "files left behind: status $rc, not 1"
expect leaves '^Tests left files in their temporary folder .* (removed now); a test removes what it makes:$'
expect leaves '^  left-behind$'
expect leaves '^Tests wrote into the home folder they were given in place of .*, .* (removed now):$'
expect leaves '^  qvz3-rescued.srm$'
expect leaves '^The tests wrote into the checkout outside build/ (git status):$'
expect leaves '^  ?? settings.ini$'
grep -q "^ *build" "$work/leaves.log" && say_fail "build/ was counted as written: $(grep '^ *build' "$work/leaves.log")"
# What git status names the same before and after (a stray file from before
# the run, written again; a committed file rewritten with what it held) is
# found by its change during the run, and named once.
echo "last_host = 127.0.0.64" >"$co/committed.ini"
git -C "$co" add committed.ini && git -C "$co" -c user.name=t -c user.email=t@t commit -qm ini || say_fail "git commit"
echo stray >"$co/stray.txt"
touch "$work/leave-again"
run again JOBS=2 TMPDIR="$outer"
rm -f "$work/leave-again" "$co/stray.txt"
[ "$rc" -eq 1 ] || say_fail "files written again in the checkout: status $rc, not 1"
expect again '^The tests changed files in the checkout outside build/ while they ran (a test writes only in its own temporary folder):$'
expect again '^  committed.ini$'
expect again '^  stray.txt$'
! grep -q "^ *build\|git status" "$work/again.log" || say_fail "more than the two files was named: $(grep "^ *build\|git status" "$work/again.log")"
[ "$(grep -c '^  \(committed.ini\|stray.txt\)$' "$work/again.log")" -eq 2 ] || say_fail "the two files were not named once each"
rm -rf "$co/.git" "$co/committed.ini"

# Without a controlling terminal (setsid, su -c from a terminal) but with a
# terminal of 60 columns for output, the tests run all the same, their
# lines cut to its width.
if command -v script >/dev/null && command -v setsid >/dev/null; then
  (cd "$work" && env -u QVZ_TESTDATA -u CI -u QVZ_TESTDATA_REQUIRED -u COLUMNS PATH="$work/bin:$PATH" JOBS=1 \
     timeout 120 script -qec "stty cols 60 rows 20; setsid -w co/scripts/test" /dev/null) </dev/null >"$work/nottyctl.log" 2>&1
  expect nottyctl '6 tests: 2 passed, 1 failed, 3 skipped.'
  grep -q $'\r\x1b\\[K\\[[1-6]/6\\] Passed' "$work/nottyctl.log" || say_fail "no progress line without a controlling terminal"
  tr '\r' '\n' <"$work/nottyctl.log" | sed 's/\x1b\[K//g' | grep 'Passed' | awk 'length($0) > 59' >"$work/nottyctl.wide"
  [ -s "$work/nottyctl.wide" ] && { say_fail "progress lines over 59 columns in a terminal of 60:"; cat "$work/nottyctl.wide"; }
fi

# In a terminal of 80 columns the passing tests share one line, cut to fit.
if command -v script >/dev/null; then
  (cd "$work" && env -u QVZ_TESTDATA -u CI -u QVZ_TESTDATA_REQUIRED PATH="$work/bin:$PATH" COLUMNS=80 JOBS=1 \
     timeout 120 script -qec co/scripts/test /dev/null) </dev/null >"$work/tty.log" 2>&1
  tr '\r' '\n' <"$work/tty.log" | sed 's/\x1b\[K//g' | awk 'length($0) > 79 && !/^  /' >"$work/tty.wide"
  [ -s "$work/tty.wide" ] && { say_fail "lines over 79 columns in a terminal of 80:"; cat "$work/tty.wide"; }
  grep -q $'\r\x1b\\[K\\[[1-6]/6\\] Passed' "$work/tty.log" || say_fail "no progress line in a terminal"
fi

# A user with no name in the passwd file, in a checkout it cannot write in:
# the refusal names the user by number, as setup does, on one line.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  uid=4242
  while getent passwd "$uid" >/dev/null; do uid=$((uid + 1)); done
  mkdir -p "$outer/nameless/scripts"
  cp -R "$co/scripts/test" "$co/scripts/deps" "$co/scripts/lib" "$outer/nameless/scripts/"
  chmod 755 "$outer/nameless" "$outer/nameless/scripts"
  (cd / && setpriv --reuid="$uid" --regid="$uid" --clear-groups -- env HOME=/ "$outer/nameless/scripts/test") </dev/null >"$work/nameless.log" 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || say_fail "a checkout the user cannot write in: status $rc, not 1"
  expect nameless "^scripts/test: cannot write in $outer/nameless/build, where it builds and runs the tests: the user $uid may not change it. Run it in a checkout of your own.\$"
  [ "$(wc -l <"$work/nameless.log")" -eq 1 ] || { say_fail "the refusal is not one line:"; cat "$work/nameless.log"; }
else
  echo "not root (or no setpriv): a user with no name in the passwd file is not tried"
fi

[ "$fail" -eq 0 ] && rm -rf "$work" && echo "scripts/test OK"
exit "$fail"
