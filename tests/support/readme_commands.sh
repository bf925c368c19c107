#!/usr/bin/env bash
# readme_commands.sh SOURCE: every command README.md shows, in its indented
# blocks and in the code spans that begin with a command, pasted into bash
# as written: it must be whole (no quote or bracket left open, so bash does
# not wait at a ">" prompt), hold no <...> placeholder (a redirection to
# bash), and name only scripts that are there; the line that shows a
# file's CRC-32 shows it.
set -u
src=$1
readme=${2:-$src/README.md}
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

commands=$(
  # Indented blocks: four blanks, outside a list item (whose lines go on
  # with two).
  sed -n 's/^    \([^ ].*\)$/\1/p' "$readme"
  # Code spans, which may run on over a line end, that begin with a command.
  tr '\n' ' ' <"$readme" | grep -o '`[^`]*`' | tr -d '`' |
    grep -E '^(([A-Z_]+=[^ ]+ )*(qvz3|~/\.local/bin/qvz3|(\./)?scripts/[A-Za-z0-9_-]+|git|cd|apt-get|adduser|tail|sudo)( |$))'
)
[ -n "$commands" ] || say_fail "no command found in $readme"
count=0
while IFS= read -r cmd; do
  count=$((count + 1))
  # The comment of a block's line is no part of it.
  line=${cmd%%  #*}
  if ! err=$(bash -n -c "$line" 2>&1); then
    say_fail "not a whole command: $cmd ($err)"
  fi
  if printf '%s\n' "$line" | grep -qE '<[A-Za-z]'; then
    say_fail "a <...> placeholder is a redirection to bash: $cmd"
  fi
  for script in $(printf '%s\n' "$line" | grep -oE '(^|[ ;&|])\.?/?scripts/[A-Za-z0-9_.-]+' | sed 's/^[ ;&|]//; s#^\./##'); do
    [ -x "$src/$script" ] || say_fail "$cmd: $script is not in the source"
  done
  # The line that shows a file's CRC-32, on the check value of CRC-32.
  case $line in
    tail*gzip*)
      work=$(mktemp -d "${TMPDIR:-/tmp}/qvz3readme.XXXXXX") || exit 1
      printf 123456789 >"$work/FILE"
      got=$(cd "$work" && bash -c "$line" 2>&1 | tr -d ' ')
      rm -rf -- "$work"
      [ "$got" = cbf43926 ] || say_fail "$cmd: $got for \"123456789\", not cbf43926"
      ;;
  esac
done <<<"$commands"
[ "$fail" -eq 0 ] && echo "the README's $count commands OK"
exit "$fail"
