#!/usr/bin/env bash
# private_checkout.sh SOURCE TEST: runs the script test TEST on a copy of
# the checkout's scripts and tests/support in a folder only its owner can
# enter (mode 0700, as root's home and every mktemp -d folder are), with
# TMPDIR inside it and TEST's second argument, its work folder of old, there
# too. A test that lets another user read something under the checkout, the
# build or TMPDIR fails here.
set -u
src=$1 test=$2
private=$(mktemp -d) || exit 1
trap 'rm -rf -- "$private"' EXIT
chmod 700 "$private"
mkdir -p "$private/co/tests" "$private/tmp" "$private/build"
chmod 700 "$private/tmp"
cp -R "$src/scripts" "$private/co/scripts"
cp -R "$src/tests/support" "$private/co/tests/support"
TMPDIR=$private/tmp "$test" "$private/co" "$private/build/work"
