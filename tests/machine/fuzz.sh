#!/usr/bin/env bash
# Builds the two libFuzzer targets of the machine with Clang (address and
# undefined-behaviour sanitizers) and runs each for a bounded time.
#   tests/machine/fuzz.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-30}"
build="${FUZZ_BUILD:-build-fuzz}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVZ_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzz_machine_loadstate fuzz_machine_loadrom -j"${JOBS:-$(nproc)}"
for target in loadstate loadrom; do
  corpus="$build/fuzz_corpus_$target"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  "$build/tests/machine/fuzz_machine_$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
done
