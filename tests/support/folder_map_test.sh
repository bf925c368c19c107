#!/usr/bin/env bash
# folder_map_test.sh SOURCE BUILD WORK: the front end's folders use each
# other one way only and compile each source once (tools/folder_map.py
# --check on the checkout and its build), and the check does fail on a tree
# whose folders use each other, naming them.
set -u
src=$1 build=$2 work=$3
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }
map=$src/tools/folder_map.py

out=$(python3 "$map" --check --build "$build" "$src" 2>&1) || say_fail "the checkout's src/: $out"

# tree NAME FILE=INCLUDES...: a src/ of folders whose files include the
# headers named.
tree() {
  local root=$work/$1
  shift
  rm -rf "$root"
  for spec in "$@"; do
    local file=${spec%%=*} includes=${spec#*=}
    mkdir -p "$root/src/$(dirname "$file")"
    : >"$root/src/$file"
    for h in ${includes//,/ }; do echo "#include \"$h\"" >>"$root/src/$file"; done
  done
  echo "$root"
}

# Lower used by upper only: passes.
one=$(tree oneway app/app.cpp=app.h,files.h app/app.h= files/files.h= files/files.cpp=files.h,numbers.h common/numbers.h=)
out=$(python3 "$map" --check "$one" 2>&1) || say_fail "a tree used one way was refused: $out"

# A header of the lower folder reaching up, as a declaration moved to the
# wrong folder would: refused, the pair and the headers named.
two=$(tree twoway app/app.cpp=app.h,files.h app/app.h= files/files.h=app.h files/files.cpp=files.h)
if out=$(python3 "$map" --check "$two" 2>&1); then
  say_fail "a tree whose folders use each other passed"
else
  grep -q "^app and files use each other: app includes files.h, files includes app.h$" <<<"$out" ||
    say_fail "the refusal does not name the pair and its headers: $out"
fi
[ "$fail" -eq 0 ] && echo "src/ folders used one way, each source compiled once"
exit "$fail"
