#!/bin/bash
# layers.sh OBJECT_DIR: src/files's calls run one way. Each object of
# src/files (OBJECT_DIR holds them, as NAME.cpp.o) has the level of its
# layer below; an object may reference only symbols that objects of lower
# levels define, never one of its own level or above, as nm sees their
# links. Objects of one level do not call each other. No object of the
# battery module shares state through a global of its own. Prints every
# reference that breaks this, and fails on any (or on an object not in the
# table).
set -u
dir=${1:?usage: layers.sh OBJECT_DIR}

# object       level  layer
table='
files          0  primitives: the folder held open, names, reads and writes through its fd
home           1  primitives: the home folder
romfile        1  primitives: the ROM image
battery_folder 2  primitives: which file a name leads to, whose, the folder as this copy may use it
logfile        2  primitives: the log
settings       2  primitives: settings.ini
battery_words  3  words: what the player is told, built from the values given
battery_plan   4  plan: the decisions of a start and a save, as values
battery_look   5  steps: what is at the battery file'"'"'s place
battery_older  6  steps: names aside, the older files kept
battery_rescue 7  steps: the rescue files in the home folder
battery_start  8  steps: the start
battery_lock   9  steps: the folder'"'"'s lock
battery_write 10  steps: a save
battery       11  entry points (battery.h)
own_files     11  entry points (own_files.h)
'

declare -A level
while read -r name lv _; do
  [ -n "$name" ] && level[$name]=$lv
done <<<"$table"

shopt -s nullglob
objs=("$dir"/*.cpp.o)
if [ ${#objs[@]} -eq 0 ]; then
  echo "layers.sh: no objects in $dir"
  exit 1
fi

fail=0
declare -A owner
for o in "${objs[@]}"; do
  name=$(basename "$o" .cpp.o)
  if [ -z "${level[$name]:-}" ]; then
    echo "$name.cpp: not in the table of layers"
    fail=1
    continue
  fi
  while read -r _ kind sym; do
    owner[$sym]=$name
    # Data of external linkage in a battery object: state shared by a global.
    case "$name:$kind" in
      battery*:[BDGS]) echo "$name.cpp: global $(c++filt "$sym")"; fail=1 ;;
    esac
  done < <(nm --defined-only "$o" | awk 'NF == 3 && $2 ~ /^[TDBRGSC]$/')
done

for o in "${objs[@]}"; do
  name=$(basename "$o" .cpp.o)
  [ -n "${level[$name]:-}" ] || continue
  while read -r _ sym; do
    to=${owner[$sym]:-}
    [ -n "$to" ] && [ "$to" != "$name" ] || continue
    if [ "${level[$to]}" -ge "${level[$name]}" ]; then
      echo "$name.cpp (level ${level[$name]}) calls $(c++filt "$sym") of $to.cpp (level ${level[$to]})"
      fail=1
    fi
  done < <(nm --undefined-only "$o" | awk 'NF == 2')
done

[ $fail -eq 0 ] && echo "src/files: ${#objs[@]} objects, every call down"
exit $fail
