#!/usr/bin/env bash
# Runs a test binary inside a new network namespace with two veth ends:
# v0 10.9.0.1/24 and v1 26.1.2.3/8. Skips (77) where namespaces cannot be made.
set -u
bin=$1
if ! unshare -n true 2>/dev/null; then
  echo "network namespaces are not available here"
  exit 77
fi
exec unshare -n bash -c '
  ip link set lo up &&
  ip link add v0 type veth peer name v1 &&
  ip addr add 10.9.0.1/24 dev v0 && ip addr add 26.1.2.3/8 dev v1 &&
  ip link set v0 up && ip link set v1 up || exit 77
  exec "$0"' "$bin"
