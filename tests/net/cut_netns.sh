#!/usr/bin/env bash
# cut_netns.sh [-b] [-t] [-l] [-d MS] [-k] SECONDS...: a host and a guest of the test build
# play in two network namespaces with a router namespace between them; 15 s
# into the game the router drops both ways (a blackhole route to each end)
# for each SECONDS in turn, one game per cut. Each line says whether the game
# played on, when traffic came through again both ways after the cut ended,
# and the resend times the guest's connection showed from the cut's start
# to 1 s after its end. Run by hand, as root (ip netns), from the source
# folder after a build:
#     tests/net/cut_netns.sh 3 5 7 9 3 5 7 9 3 5 7 9
# -b  as a kernel without the resend bound: the game's TCP_RTO_MAX_MS is
#     refused (ENOPROTOOPT), as before Linux 6.15
# -t  with Linux's thin-stream setting (TCP_THIN_LINEAR_TIMEOUTS) set on the
#     game's connections too, as builds before the bound did; -b -t is such
#     a build
# -l  a closed lid: the guest's program is stopped for the cut too; the
#     line says how long after the cut's end the guest told its game's end,
#     and in which words
# -d  MS of delay each way through the router (netem, where the kernel has
#     it), for a line that is not a near one
# -k  keep the folder of the runs (logs, traffic, titles) and say where it is
# Each line says too which input delays the two titles named as helping
# from the cut's end on, in their order.
# QVZ_BUILD names the build folder (default build); QVZ_CUT_AT the seconds
# into the game of the cut (default 15); QVZ_CUT_PLAY how long the guest
# plays on from the cut's start (default 10 s).
set -u
build=${QVZ_BUILD:-build}
at=${QVZ_CUT_AT:-15}
play=${QVZ_CUT_PLAY:-10}
drop="" thin=0 keep=0 lid=0 delay=0 label="as built"
while getopts btld:k o; do
  case $o in
    b) drop="$drop 44:unbounded"; label="no resend bound" ;;
    t) thin=1; label="$label, thin stream" ;;
    l) lid=1; label="$label, lid" ;;
    d) delay=$OPTARG; label="$label, $delay ms each way" ;;
    k) keep=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-b] [-t] [-l] [-d MS] [-k] SECONDS..."; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "cut_netns.sh: needs root (network namespaces)"; exit 77; }
exe=$build/src/testcfg/qvz3 mkrom=$build/tools/mkrom/mkrom
[ -x "$exe" ] && [ -x "$mkrom" ] || { echo "cut_netns.sh: build qvz3_testcfg and mkrom first"; exit 2; }
work=$(mktemp -d /tmp/cut_netns.XXXXXX) || exit 1
tag=c$$
H=${tag}h R=${tag}r G=${tag}g
cleanup() {
  for p in $(jobs -p); do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  for n in $H $R $G; do ip netns del "$n" 2>/dev/null; done
  [ "$keep" = 1 ] && echo "cut_netns.sh: the runs are in $work" || rm -rf "$work"
}
trap cleanup EXIT

# Options the game sets that are answered in its place, as optname:how
# (unbounded: refused as an earlier kernel does), the thin-stream setting
# beside TCP_NODELAY, and the host's address.
cat >"$work/drop.c" <<'END'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
// Each title the window is given, with the time, into the file CUT_TITLES
// names.
void SDL_SetWindowTitle(void* w, const char* t) {
  static void (*real)(void*, const char*);
  if (!real) real = (void (*)(void*, const char*))dlsym(RTLD_NEXT, "SDL_SetWindowTitle");
  const char* to = getenv("CUT_TITLES");
  FILE* f = to && t ? fopen(to, "a") : NULL;
  if (f) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    fprintf(f, "%ld.%06ld %s\n", (long)ts.tv_sec, ts.tv_nsec / 1000, t);
    fclose(f);
  }
  real(w, t);
}
int setsockopt(int s, int level, int name, const void* v, socklen_t len) {
  static int (*real)(int, int, int, const void*, socklen_t);
  if (!real) real = (int (*)(int, int, int, const void*, socklen_t))dlsym(RTLD_NEXT, "setsockopt");
  const char* d = getenv("CUT_DROP");
  char want[32];
  snprintf(want, sizeof want, " %d:", name);
  const char* at = level == IPPROTO_TCP && d ? strstr(d, want) : NULL;
  if (level == IPPROTO_TCP && name == TCP_NODELAY && getenv("CUT_THIN")) {
    int on = 1;
    real(s, IPPROTO_TCP, TCP_THIN_LINEAR_TIMEOUTS, &on, sizeof on);
  }
  if (!at) return real(s, level, name, v, len);
  return errno = ENOPROTOOPT, -1;
}
// The test mode hosts on 127.0.0.1 only; here the host's end is its own
// namespace's, reached through the router.
int bind(int s, const struct sockaddr* a, socklen_t len) {
  static int (*real)(int, const struct sockaddr*, socklen_t);
  if (!real) real = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "bind");
  struct sockaddr_in any;
  if (a->sa_family == AF_INET && len >= sizeof any) {
    memcpy(&any, a, sizeof any);
    if (any.sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
      any.sin_addr.s_addr = htonl(INADDR_ANY);
      return real(s, (const struct sockaddr*)&any, sizeof any);
    }
  }
  return real(s, a, len);
}
END
cc -shared -fPIC -o "$work/drop.so" "$work/drop.c" -ldl || exit 1
"$mkrom" "$work/syn.sfc" >/dev/null || exit 1

ip netns add $H && ip netns add $R && ip netns add $G || exit 1
ip link add h0 netns $H type veth peer name rh netns $R &&
  ip link add g0 netns $G type veth peer name rg netns $R || exit 1
ip -n $H addr add 10.1.0.2/24 dev h0 && ip -n $R addr add 10.1.0.1/24 dev rh &&
  ip -n $G addr add 10.2.0.2/24 dev g0 && ip -n $R addr add 10.2.0.1/24 dev rg || exit 1
for l in "$H lo" "$H h0" "$R lo" "$R rh" "$R rg" "$G lo" "$G g0"; do ip -n ${l% *} link set ${l#* } up || exit 1; done
ip -n $H route add default via 10.1.0.1 && ip -n $G route add default via 10.2.0.1 || exit 1
ip netns exec $R sysctl -qw net.ipv4.ip_forward=1 || exit 1
if [ "$delay" != 0 ]; then
  for dev in rh rg; do ip netns exec $R tc qdisc add dev $dev root netem delay "${delay}ms" limit 100000 || exit 1; done
fi

now() { echo "$EPOCHREALTIME"; }
# Waits up to 60 s for text $2 in file $1.
wait_for() {
  for _ in $(seq 600); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# One game with a cut of $1 s; prints its line.
run() {
  local cut=$1 d=$work/run$2
  mkdir -p "$d/h" "$d/g"
  cp "$exe" "$d/h/qvz3" && cp "$exe" "$d/g/qvz3" || return 1
  local env=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QVZ3_DISCOVERY_PORT=0 LD_PRELOAD="$work/drop.so" CUT_DROP="$drop ")
  [ "$thin" = 1 ] && env+=(CUT_THIN=1)
  (cd "$d/h" && exec ip netns exec $H env "${env[@]}" CUT_TITLES="$d/h/titles" ./qvz3 --rom "$work/syn.sfc" --host 47300 --hidden-test 100000000 >run.txt 2>&1) &
  local host=$!
  wait_for "$d/h/run.txt" "online: hosting on port" || { echo "cut $cut s: the host did not start"; kill $host; return 1; }
  # The guest plays on from the cut's start, then ends.
  local frames=$(((at + play) * 60))
  (cd "$d/g" && exec ip netns exec $G env "${env[@]}" CUT_TITLES="$d/g/titles" ./qvz3 --rom "$work/syn.sfc" --join 10.1.0.2:47300 --hidden-test $frames >run.txt 2>&1) &
  local guest=$!
  wait_for "$d/g/run.txt" "connected, playing as player 2" || { echo "cut $cut s: the guest did not join"; kill $host $guest; return 1; }
  # The packets the router passed on to each end, with their times.
  ip netns exec $R bash -c 'p=""; while :; do read a </sys/class/net/rh/statistics/tx_packets; read b </sys/class/net/rg/statistics/tx_packets
    [ "$a $b" != "$p" ] && echo "$EPOCHREALTIME $a $b" && p="$a $b"; sleep 0.005; done' >"$d/traffic" &
  local watch=$!
  # The guest's resend time, as the kernel reports it.
  ip netns exec $G bash -c 'while :; do echo "$EPOCHREALTIME $(ss -tin dst 10.1.0.2 | grep -o "rto:[0-9.]*")"; sleep 0.05; done' >"$d/rto" 2>/dev/null &
  local rto=$!
  sleep "$at"
  local t0 t1
  t0=$(now)
  ip -n $R route add blackhole 10.1.0.2/32 && ip -n $R route add blackhole 10.2.0.2/32
  [ "$lid" = 1 ] && kill -STOP $guest
  sleep "$cut"
  ip -n $R route del blackhole 10.1.0.2/32; ip -n $R route del blackhole 10.2.0.2/32
  [ "$lid" = 1 ] && kill -CONT $guest
  t1=$(now)
  local told=""
  if [ "$lid" = 1 ]; then
    told="; told no end in 30 s after waking"
    for _ in $(seq 3000); do
      grep -q "connection lost" "$d/g/run.txt" || { sleep 0.01; continue; }
      told=$(awk -v t1="$t1" -v t="$(now)" 'BEGIN { printf "; told its end %.2f s after waking", t - t1 }')
      break
    done
  fi
  wait $guest
  kill $host $watch $rto 2>/dev/null
  wait $host $watch $rto 2>/dev/null
  local last
  last=$(grep "lockstep frames" "$d/g/run.txt" | tail -1)
  local verdict="played on"
  grep -q "connection lost" "$d/g/run.txt" && verdict="ENDED ($(grep -o 'connection lost ([^)]*)' "$d/g/run.txt" | head -1))"
  grep -q ", $frames lockstep frames" <<<"$last" || [ "${verdict#ENDED}" != "$verdict" ] || verdict="ended early: $last"
  # The first packet each way after the cut's end (the traffic file's
  # counters go up), as seconds after it.
  local back
  back=$(awk -v t1="$t1" '
    $1 < t1 { a = $2; b = $3; next }
    !ha && $2 > a { ha = $1 - t1 }
    !hb && $3 > b { hb = $1 - t1 }
    END { if (!ha || !hb) print "never"; else printf "%.2f s (to host %.2f, to guest %.2f)", (ha > hb ? ha : hb), ha, hb }' "$d/traffic")
  local rtos
  rtos=$(awk -v t0="$t0" -v t1="$t1" '$1 >= t0 && $1 < t1 + 1 { sub("rto:", "", $2); print $2 }' "$d/rto" | uniq | tr '\n' ' ')
  local named="" side
  for side in h g; do
    named+=$(awk -v t1="$t1" -v who="$side" '$1 >= t1 && match($0, /delay [0-9]+ would help/) {
        n = substr($0, RSTART + 6, RLENGTH - 17); if (n != last) { list = list " " n; last = n } }
      END { printf "; %s named%s", who == "h" ? "host" : "guest", list == "" ? " no delay" : list }' "$d/$side/titles" 2>/dev/null)
  done
  printf 'cut %s s (%s): %s%s%s; both ways back %s after its end; guest rto ms: %s\n' "$cut" "$label" "$verdict" "$told" "$named" "$back" "$rtos"
}

i=0
for cut in "$@"; do
  i=$((i + 1))
  run "$cut" $i
done
