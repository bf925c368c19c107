#!/bin/bash
# layers.sh OBJECT_DIR: src/files's calls run one way, and its state is
# handed down. Each object of src/files (OBJECT_DIR holds them, as
# NAME.cpp.o) has the level of its layer below; an object may reference
# only symbols that objects of lower levels define, never one of its own
# level or above, as nm sees their links: a weak definition (an inline
# function, a template instantiated explicitly) is a definition too.
# Objects of one level do not call each other. No object keeps state of
# static storage (a global, a static or anonymous-namespace variable, an
# inline variable, a function's static, thread-local data, a global hook):
# its data is read-only (.rodata, .data.rel.ro: const and constexpr
# objects), but for the holders named below. Prints every reference and
# every piece of state that breaks this, and fails on any (or on an object
# not in the table).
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

# The state of static storage that is allowed, as c++filt names it, each
# with its object: the program's one battery State, which the entry points
# hand down to the steps (and the guard of its first use), with the game's
# folder (its path, and the folder held open) and the home folder held open,
# which the program hands down too. Nothing else.
holders='
battery   sram::programState()::held
battery   guard variable for sram::programState()::held
'

declare -A level allowed
while read -r name lv _; do
  [ -n "$name" ] && level[$name]=$lv
done <<<"$table"
while read -r name sym; do
  [ -n "$name" ] && allowed["$name $sym"]=1
done <<<"$holders"

shopt -s nullglob
objs=("$dir"/*.cpp.o)
if [ ${#objs[@]} -eq 0 ]; then
  echo "layers.sh: no objects in $dir"
  exit 1
fi

# The data objects of o that are not read-only, one "SECTION SYMBOL" a line:
# objdump's table, whatever a symbol's binding (local, global, weak,
# unique); the compiler's own reference to the unwinder's personality
# routine is none of the program's.
state_of() {
  objdump -t "$1" | awk '
    substr($0, 17, 1) != " " || length($0) < 27 { next }
    {
      flags = substr($0, 18, 7); rest = substr($0, 26)
      tab = index(rest, "\t"); if (!tab) next
      sect = substr(rest, 1, tab - 1)
      n = split(substr(rest, tab + 1), f, " "); sym = f[n]
      kind = substr(flags, 7, 1)
      if (substr(flags, 6, 1) ~ /[dD]/ || kind ~ /[Ff]/) next
      if (kind != "O" && sect !~ /^\.(t?bss|t?data)/ && sect != "*COM*") next
      if (sect ~ /^\.(rodata|data\.rel\.ro)/) next
      if (sym == "DW.ref.__gxx_personality_v0") next
      print sect, sym
    }'
}

fail=0
# Every object that defines a symbol, strong or weak: a symbol defined in
# several (an inline function each emits) counts at the lowest of them.
declare -A owner
for o in "${objs[@]}"; do
  name=$(basename "$o" .cpp.o)
  if [ -z "${level[$name]:-}" ]; then
    echo "$name.cpp: not in the table of layers"
    fail=1
    continue
  fi
  while read -r _ _ sym; do
    was=${owner[$sym]:-}
    if [ -z "$was" ] || [ "${level[$name]}" -lt "${level[$was]}" ]; then owner[$sym]=$name; fi
  done < <(nm --defined-only "$o" | awk 'NF == 3 && $2 ~ /^[TDBRGSCWVuiv]$/')
  while read -r sect sym; do
    shown=$(c++filt "$sym")
    [ -n "${allowed["$name $shown"]:-}" ] && continue
    echo "$name.cpp: state of static storage $shown ($sect)"
    fail=1
  done < <(state_of "$o")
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

[ $fail -eq 0 ] && echo "src/files: ${#objs[@]} objects, every call down, no state but the holders named"
exit $fail
