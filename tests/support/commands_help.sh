#!/usr/bin/env bash
# commands_help.sh SOURCE [PROGRAM...]: every command of the project answers
# --help with its usage on standard output and status 0, doing nothing
# else: the scripts of SOURCE/scripts and each PROGRAM built (the game, the
# tools, the benchmarks). Each runs in an empty folder of its own, headless,
# with a home folder of its own, and must leave both empty.
set -u
src=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/qvz3cmdhelp.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
fail=0
commands=("$src/scripts/setup" "$src/scripts/test" "$src/scripts/deps" "$src/scripts/testdata" "$src/scripts/rehearse-pages")
for p in "$@"; do [ -z "$p" ] || commands+=("$p"); done
for c in "${commands[@]}"; do
  name=${c##*/} why=""
  rm -rf -- "$work/run" "$work/home" && mkdir "$work/run" "$work/home"
  (cd "$work/run" && HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$c" --help) \
    </dev/null >"$work/out" 2>"$work/err"
  rc=$?
  left=$(ls -A "$work/run")$(ls -A "$work/home")
  if [ "$rc" -ne 0 ]; then
    why="status $rc, not 0"
  elif ! [ -s "$work/out" ]; then
    why="no usage on standard output"
  elif [ -n "$left" ]; then
    why="it left files: $left"
  fi
  [ -n "$why" ] || continue
  echo "FAIL: $c --help: $why"
  sed 's/^/  out: /' "$work/out" | head -5
  sed 's/^/  err: /' "$work/err" | head -5
  fail=1
done
[ "$fail" -eq 0 ] && echo "--help of ${#commands[@]} commands OK"
exit "$fail"
