#!/usr/bin/env bash
# scripts_help.sh SOURCE: scripts/rehearse-pages and scripts/testdata, in a
# checkout of their own with stand-ins for the tools they start (cmake,
# git, python3, curl, uptime) that note every call: --help and -h print the
# usage and do nothing else; an option they do not know is refused with the
# usage and status 2, before anything starts.
set -u
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qvz3help.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

mkdir -p "$work/co/scripts" "$work/bin"
cp "$src/scripts/rehearse-pages" "$src/scripts/testdata" "$work/co/scripts/"
for tool in cmake git python3 curl uptime; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

# check SCRIPT ARG STATUS LINE: the status, a line of its usage, nothing started.
check() {
  local script=$1 arg=$2 want=$3 line=$4
  rm -f "$work/calls"
  (cd "$work/co" && PATH="$work/bin:$PATH" timeout 30 "scripts/$script" "$arg") </dev/null >"$work/out" 2>&1
  local rc=$?
  [ "$rc" -eq "$want" ] || say_fail "$script $arg: status $rc, not $want"
  grep -q -x -F -- "$line" "$work/out" || { say_fail "$script $arg: no line '$line'"; cat "$work/out"; }
  [ ! -e "$work/calls" ] || say_fail "$script $arg started: $(cat "$work/calls")"
  local made
  made=$(cd "$work/co" && ls -A | grep -v '^scripts$')
  [ -z "$made" ] || { say_fail "$script $arg made $made"; (cd "$work/co" && rm -rf -- $made); }
}
for script in rehearse-pages testdata; do
  case $script in
    rehearse-pages) line="  scripts/rehearse-pages [BUILD_DIR] [-- rcgen --synth options]" ;;
    testdata) line="scripts/testdata [FOLDER]: assembles the public test data the tests read" ;;
  esac
  check "$script" --help 0 "$line"
  check "$script" -h 0 "$line"
  check "$script" --frobnicate 2 "$line"
done
[ "$fail" -eq 0 ] && echo "--help of the scripts OK"
exit "$fail"
