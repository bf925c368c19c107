#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (address and undefined-behaviour
# sanitizers) and runs each for a bounded time: the machine's two (a save
# state, a ROM image) and those of tests/fuzz (a partner's bytes to a host
# and to a guest, LAN announcements, the battery file, settings.ini).
#   tests/fuzz/fuzz.sh [seconds per target, default 30] [target...]
# FUZZ_BUILD names the build folder (build-fuzz), JOBS the build's jobs. The
# corpus of each target is kept in the build folder, so a second run goes on
# from where the first stopped; tests/fuzz/seeds/<target>, where there is
# one, adds inputs that reach far at once (the online targets' joins, each
# named by its file, as tests/fuzz/seeds.py writes them). A fault ends the
# run with the target's report and the input that found it
# ($build/<target>-crash-*, -leak-*, -timeout-*), which the target runs
# again when given it in place of the corpus.
set -euo pipefail
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//;p}' "$0"
  exit 0
fi
cd "$(dirname "$0")/../.."
seconds="${1:-30}"
shift || true
all=(machine_loadstate machine_loadrom net_host net_guest lan battery settings)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
build="${FUZZ_BUILD:-build-fuzz}"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
flags+=" -fsanitize-coverage-ignorelist=$PWD/tests/fuzz/coverage.ignore"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVZ_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j"${JOBS:-$(nproc)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:halt_on_error=1:print_stacktrace=1"
for target in "${targets[@]}"; do
  exe=$(find "$build/tests" -name "fuzz_$target" -type f -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "fuzz: no fuzz_$target in $build" >&2; exit 1; }
  corpus="$build/fuzz_corpus_$target"
  mkdir -p "$corpus"
  # The words of the input's format, where a file of them is there.
  dict=tests/fuzz/${target%%_*}.dict
  [ -f "$dict" ] || dict=tests/fuzz/$target.dict
  words=()
  [ -f "$dict" ] && words=(-dict="$dict")
  seeds=()
  if [ -d "tests/fuzz/seeds/$target" ]; then
    seeds=("tests/fuzz/seeds/$target")
    # The online targets say at their end how many joins caught up: the
    # seeds alone reach one, or the target no longer reaches what a guest
    # of this build does.
    out=$("$exe" -runs=0 -artifact_prefix="$build/$target-" "${seeds[@]}" 2>&1) || {
      printf '%s\n' "$out" >&2
      echo "fuzz: $target found a fault in its seeds (above; the input is $build/$target-*)" >&2
      exit 1
    }
    reach=$(grep -o "joins caught up: [0-9]*" <<<"$out" || true)
    [ "${reach##* }" -gt 0 ] 2>/dev/null || {
      echo "fuzz: $target's seeds catch no join up (${reach:-the target did not say})" >&2
      exit 1
    }
  fi
  echo "fuzz: $target for ${seconds}s"
  start=$SECONDS
  "$exe" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 -artifact_prefix="$build/$target-" \
    "${words[@]}" "$corpus" "${seeds[@]}" || {
    echo "fuzz: $target found a fault (above; the input is $build/$target-*)" >&2
    exit 1
  }
  echo "fuzz: $target done in $((SECONDS - start))s"
done
