#!/usr/bin/env bash
# in_netns.sh BINARY: runs a test binary inside a new network namespace (in a
# user namespace of its own when not run as root) with two veth ends:
# v0 10.9.0.1/24 and v1 26.1.2.3/8. Where that cannot be made it says why
# and ends with 77, a skip; with QVZ_NETNS_REQUIRED=1 (CI) with 1, a failure.
set -u
bin=$1
code=77
[ "${QVZ_NETNS_REQUIRED:-0}" = 1 ] && code=1
skip() {
  echo "in_netns.sh: $*, so the broadcast test cannot run here"
  [ "$code" -eq 77 ] || echo "QVZ_NETNS_REQUIRED=1: that fails the test"
  exit "$code"
}
command -v ip >/dev/null || skip "the command ip is missing (Debian package iproute2, which ./scripts/deps installs)"
command -v unshare >/dev/null || skip "the command unshare is missing (Debian package util-linux)"
userns=()
[ "$(id -u)" -eq 0 ] || userns=(--map-root-user)
err=$(unshare "${userns[@]}" --net true 2>&1) || skip "no network namespace can be made (${err:-unshare failed})"
exec unshare "${userns[@]}" --net bash -c '
  if ! err=$({ ip link set lo up &&
               ip link add v0 type veth peer name v1 &&
               ip addr add 10.9.0.1/24 dev v0 && ip addr add 26.1.2.3/8 dev v1 &&
               ip link set v0 up && ip link set v1 up; } 2>&1); then
    echo "in_netns.sh: the links of the namespace cannot be set up ($err), so the broadcast test cannot run here"
    exit "$1"
  fi
  exec "$2"' in_netns.sh "$code" "$bin"
