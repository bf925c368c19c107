#!/bin/sh
# mkrom_args.sh MKROM: --help and -h print the usage (status 0); an option
# where the file name goes, or a digest that is not a number, is refused
# with status 2 and writes nothing; the honest call writes the image.
mkrom=$1
d=$(mktemp -d "${TMPDIR:-/tmp}/qvz3mkrom.XXXXXX") || exit 1
trap 'rm -rf -- "$d"' EXIT
cd "$d" || exit 1
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

"$mkrom" --help >help.txt || say_fail "--help: not status 0"
grep -q '^usage: mkrom OUT' help.txt || say_fail "--help printed no usage"
rm -f help.txt
"$mkrom" -h >/dev/null || say_fail "-h: not status 0"
"$mkrom" --out x.sfc 2>/dev/null
[ $? -eq 2 ] || say_fail "--out x.sfc: not status 2"
"$mkrom" x.sfc 0x12zz 2>/dev/null
[ $? -eq 2 ] || say_fail "a digest that is not a number: not status 2"
[ -z "$(ls -A)" ] || say_fail "written after a wrong argument: $(ls -A)"
if "$mkrom" ok.sfc 0x7E57C0DE --copier-header; then
  [ "$(wc -c <ok.sfc)" -eq 4194816 ] || say_fail "the image with a header is not 4 MiB + 512 bytes"
else
  say_fail "the honest call failed"
fi
exit $fail
