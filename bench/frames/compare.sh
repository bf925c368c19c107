#!/bin/sh
# compare.sh BEFORE AFTER [PAIRS] [FRAMES] [CORE]: two bench_frames builds
# interleaved (before, after, before, after ...) on the still images and
# the moving ones (dizworld with Right and with Up held, the level screen),
# one core, then per workload the median frames per second of each, the
# ratio of the medians and the median of the pair ratios, by wall clock and
# by processor time.
set -e
before=$1
after=$2
pairs=${3:-5}
frames=${4:-3000}
core=${5:-2}
# The public demos: in $QVZ_TESTDATA, or ../shared/testdata beside the checkout.
roms=${QVZ_TESTDATA:-$(dirname "$0")/../../../shared/testdata}/roms
for image in dizworld.sfc SNES_13.sfc; do
  [ -f "$roms/$image" ] || {
    echo "compare.sh: $image is not in $roms (README.md, \"Test data\", says how to get it; QVZ_TESTDATA names another folder)" >&2
    exit 1
  }
done
out=$(mktemp)
i=0
while [ $i -lt "$pairs" ]; do
  for which in before after; do
    eval bin=\$$which
    taskset -c "$core" "$bin" --frames "$frames" "$roms/dizworld.sfc" "$roms/SNES_13.sfc" synthetic level |
      sed "s/^/$i $which /" >>"$out"
    for held in Right Up; do
      taskset -c "$core" "$bin" --frames "$frames" --input "0=$held" "$roms/dizworld.sfc" | sed "s/^/$i $which /" >>"$out"
    done
  done
  i=$((i + 1))
done
median='sort -n | awk "{v[NR]=\$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}"'
for image in dizworld.sfc SNES_13.sfc synthetic level dizworld.sfc@0=Right dizworld.sfc@0=Up; do
  for clock in wall cpu; do
    # field 9: wall frames/s, field 12: processor-time frames/s
    f=$([ $clock = wall ] && echo 9 || echo 12)
    b=$(grep " before $image " "$out" | awk "{print \$$f}" | eval "$median")
    a=$(grep " after $image " "$out" | awk "{print \$$f}" | eval "$median")
    r=$(grep " $image " "$out" | awk -v f=$f '{v[$1 " " $2] = $f} END {for (k in v) {split(k, p, " "); if (p[2] == "after") print v[k] / v[p[1] " before"]}}' | eval "$median")
    printf '%-20s %-4s before %7.1f after %7.1f  ratio of medians %.3f  median pair ratio %.3f\n' \
      "$image" "$clock" "$b" "$a" "$(echo "$a $b" | awk '{print $1 / $2}')" "$r"
  done
done
# RAW=file keeps the single runs.
if [ -n "$RAW" ]; then mv "$out" "$RAW"; else rm -f "$out"; fi
