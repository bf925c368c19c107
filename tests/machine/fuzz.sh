#!/usr/bin/env bash
# The machine's two libFuzzer targets (a save state, a ROM image); see
# tests/fuzz/fuzz.sh, which builds and runs them beside the others.
#   tests/machine/fuzz.sh [seconds per target, default 30]
exec "$(dirname "$0")/../fuzz/fuzz.sh" "${1:-30}" machine_loadstate machine_loadrom
