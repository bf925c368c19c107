#!/usr/bin/env bash
# in_netns_skip.sh WORK: in_netns.sh where the namespace cannot be made says
# the real cause, naming itself (not the test binary), and skips (77), or
# fails (1) with QVZ_NETNS_REQUIRED=1 as CI sets it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$(dirname "$1")"
work=$(mktemp -d "$1.XXXXXX") || exit 1
fail=0
# A PATH of bash, id and a command that must not run; then one with ip and
# an unshare that is refused as where namespaces are not allowed.
mkdir "$work/noip" "$work/refused"
for t in bash id unshare; do ln -s "$(command -v "$t")" "$work/noip/$t"; done
for t in bash id; do ln -s "$(command -v "$t")" "$work/refused/$t"; done
printf '#!/bin/sh\nexit 0\n' >"$work/refused/ip"
printf '#!/bin/sh\necho "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n' >"$work/refused/unshare"
printf '#!/bin/sh\necho the test binary ran\n' >"$work/test_bin"
chmod +x "$work/refused/ip" "$work/refused/unshare" "$work/test_bin"

# case PATH REQUIRED STATUS CAUSE
while read -r path required want cause; do
  out=$(env PATH="$work/$path" QVZ_NETNS_REQUIRED="$required" "$here/in_netns.sh" "$work/test_bin" 2>&1)
  rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -q "^in_netns.sh: .*$cause.*, so the broadcast test cannot run here$" <<<"$out" ||
     grep -q "the test binary ran" <<<"$out"; then
    echo "FAIL: $path, QVZ_NETNS_REQUIRED=$required: status $rc (not $want), output:"
    echo "$out"
    fail=1
  fi
done <<'END'
noip 0 77 the command ip is missing (Debian package iproute2
noip 1 1 the command ip is missing
refused 0 77 no network namespace can be made (unshare: unshare failed: Operation not permitted)
refused 1 1 no network namespace can be made
END
[ "$fail" -eq 0 ] && rm -rf "$work" && echo "in_netns.sh skips OK"
exit "$fail"
