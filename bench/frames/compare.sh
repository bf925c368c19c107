#!/bin/sh
# compare.sh BEFORE AFTER [PAIRS] [FRAMES] [CORE]: two bench_frames builds
# interleaved (before, after, before, after ...) on the three images, one
# core, then the median frames per second of each and their ratio.
set -e
before=$1
after=$2
pairs=${3:-5}
frames=${4:-3000}
core=${5:-2}
roms=$(dirname "$0")/../../../shared/testdata/roms
[ -d "$roms" ] || roms=/work/shared/testdata/roms
out=$(mktemp)
i=0
while [ $i -lt "$pairs" ]; do
  for which in before after; do
    eval bin=\$$which
    taskset -c "$core" "$bin" --frames "$frames" "$roms/dizworld.sfc" "$roms/SNES_13.sfc" synthetic |
      sed "s/^/$which /" >>"$out"
  done
  i=$((i + 1))
done
for image in dizworld.sfc SNES_13.sfc synthetic; do
  b=$(grep "^before $image " "$out" | awk '{print $(NF-1)}' | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
  a=$(grep "^after $image " "$out" | awk '{print $(NF-1)}' | sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
  echo "$image before $b after $a ratio $(echo "$a $b" | awk '{printf "%.3f", $1/$2}')"
done
rm -f "$out"
