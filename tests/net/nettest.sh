#!/usr/bin/env bash
# Two processes of the test configuration play N lockstep frames over the
# loopback network; a third lists the waiting host with find-hosts first.
# Both must end with the same RAM hash and N frames. Every port is one the
# system picks (TCP and the discovery port alike), so copies of the suite can
# run side by side.
set -u
exe=$1 mkrom=$2 frames=300
# A folder of this run's own beside the given one.
mkdir -p "$(dirname "$3")"
work=$(mktemp -d "$3.XXXXXX") || exit 1
"$mkrom" "$work/syn.sfc" >/dev/null || exit 1
export QVZ3_DISCOVERY_PORT=0

# The value that follows "$2" in the first line of file $1 matching "$2",
# waited for up to 60 s (only a hung program takes that long).
value_after() {
  local v=""
  for _ in $(seq 600); do
    v=$(sed -n "s/^$2\([0-9][0-9]*\).*/\1/p" "$1" 2>/dev/null | head -1)
    [ -n "$v" ] && break
    sleep 0.1
  done
  echo "$v"
}

"$exe" --rom "$work/syn.sfc" --find-hosts 0 >"$work/none.log" 2>&1
grep -q "^no games found$" "$work/none.log" || { echo "find-hosts 0:"; cat "$work/none.log"; exit 1; }
# A negative count ends at once; a count whose tenths pass 2^31 still listens.
"$exe" --loopback --find-hosts -5 >"$work/neg.log" 2>&1 &&
  grep -q "^no games found$" "$work/neg.log" || { echo "find-hosts -5:"; cat "$work/neg.log"; exit 1; }
timeout 2 "$exe" --loopback --find-hosts 429496730 >"$work/huge.log" 2>&1
[ $? -eq 124 ] || { echo "find-hosts 429496730 ended early:"; cat "$work/huge.log"; exit 1; }

"$exe" --loopback --find-hosts 4 >"$work/find.log" 2>&1 &
finder=$!
dport=$(value_after "$work/find.log" "listening for games on UDP port ")
[ -n "$dport" ] || { echo "FAIL: find-hosts names no port"; cat "$work/find.log"; exit 1; }
QVZ3_DISCOVERY_PORT=$dport "$exe" --rom "$work/syn.sfc" --nettest host 0 "$frames" >"$work/host.log" 2>&1 &
host=$!
port=$(value_after "$work/host.log" "online: hosting on port ")
[ -n "$port" ] || { echo "FAIL: the host names no port"; cat "$work/host.log"; exit 1; }
wait $finder
"$exe" --rom "$work/syn.sfc" --nettest join "127.0.0.1:$port" "$frames" >"$work/join.log" 2>&1
jrc=$?
wait $host
hrc=$?
cat "$work/find.log" "$work/host.log" "$work/join.log"
grep -q "^found: .* at 127.0.0.1:$port, 1 of 2 players$" "$work/find.log" || { echo "FAIL: host not found"; exit 1; }
[ $jrc -eq 0 ] && [ $hrc -eq 0 ] || { echo "FAIL: exit statuses $hrc $jrc"; exit 1; }
h=$(sed -n "s/^nettest host: $frames lockstep frames, 0 desyncs, final RAM hash \([0-9a-f]*\)$/\1/p" "$work/host.log")
j=$(sed -n "s/^nettest join: $frames lockstep frames, 0 desyncs, final RAM hash \([0-9a-f]*\)$/\1/p" "$work/join.log")
[ -n "$h" ] && [ "$h" = "$j" ] || { echo "FAIL: hashes '$h' '$j'"; exit 1; }

# A guest whose host vanished mid-game must not report success.
"$exe" --rom "$work/syn.sfc" --nettest host 0 100000 >"$work/host2.log" 2>&1 &
host=$!
port2=$(value_after "$work/host2.log" "online: hosting on port ")
[ -n "$port2" ] || { echo "FAIL: the second host names no port"; cat "$work/host2.log"; kill $host; exit 1; }
"$exe" --rom "$work/syn.sfc" --nettest join "127.0.0.1:$port2" 100000 >"$work/join2.log" 2>&1 &
guest=$!
# The host goes once the guest plays with it.
for _ in $(seq 600); do
  grep -q "^online: connected, playing as player 2" "$work/join2.log" 2>/dev/null && break
  kill -0 $guest 2>/dev/null || break
  sleep 0.1
done
grep -q "^online: connected, playing as player 2" "$work/join2.log" ||
  { echo "FAIL: the second guest did not say it plays within 60 s"; cat "$work/host2.log" "$work/join2.log"; kill $host $guest 2>/dev/null; exit 1; }
kill $host
wait $guest
jrc=$?
wait $host 2>/dev/null
[ $jrc -ne 0 ] || { echo "FAIL: cut-short nettest returned 0"; cat "$work/join2.log"; exit 1; }
# A --host value that is not a port is refused with a clear message; the game plays offline.
"$exe" --rom "$work/syn.sfc" --hidden-test 20 --host 70000x >"$work/badport.log" 2>&1
brc=$?
grep -q 'Could not host: "70000x" is not a port number (1 to 65535).' "$work/badport.log" &&
  [ $brc -eq 0 ] || { echo "FAIL: bad --host value"; cat "$work/badport.log"; exit 1; }
# A --join port beyond 65535 is refused too, before any connection (it would wrap).
"$exe" --rom "$work/syn.sfc" --hidden-test 20 --join 127.0.0.1:99999 >"$work/badjoin.log" 2>&1
grep -q '"99999" is not a port number (1 to 65535)' "$work/badjoin.log" &&
  ! grep -q "connecting to" "$work/badjoin.log" || { echo "FAIL: bad --join port"; cat "$work/badjoin.log"; exit 1; }
"$exe" --rom "$work/syn.sfc" --nettest host 70000 10 >"$work/badport2.log" 2>&1 &&
  { echo "FAIL: nettest on port 70000 succeeded"; exit 1; }
grep -q "is not a port number" "$work/badport2.log" || { cat "$work/badport2.log"; exit 1; }
# The dialog self-test from the command line, headless.
"$exe" --mp-selftest >"$work/selftest.log" 2>&1 &&
  grep -q "^  Host pressed: mode 1 (1 = host), port [0-9]*, delay [0-9]*$" "$work/selftest.log" ||
  { echo "FAIL: --mp-selftest"; cat "$work/selftest.log"; exit 1; }
echo "nettest pair OK ($h)"
rm -rf "$work"
