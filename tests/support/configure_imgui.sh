#!/usr/bin/env bash
# configure_imgui.sh SOURCE: configuring where Dear ImGui's SDL2 backend
# sources are missing (a system without /usr/share/doc) stops with a message
# that names the package and the file looked for, and the dpkg line that
# allows them, rather than building a program without its menus and ROM
# picker; -DQVZ_MENUS=OFF asks for that program and configures.
set -u
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qvz3cfg.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

cmake -S "$src" -B "$work/b1" -DQVZ_IMGUI_BACKENDS="$work/none" >"$work/missing.log" 2>&1
rc=$?
[ "$rc" -ne 0 ] || say_fail "configure went on without the backend sources"
# CMake wraps the message: compare it as one line of words.
text=$(tr -s ' \n' '  ' <"$work/missing.log")
for want in "Debian's package libimgui-dev installs in /usr/share/doc/libimgui-dev/examples/backends" \
            "$work/none/imgui_impl_sdl.cpp is not there" "after the path-exclude line (in the same file)" \
            "run apt-get install --reinstall libimgui-dev."; do
  case $text in *"$want"*) ;; *) say_fail "no '$want' in what configure said" ;; esac
done
# The line that allows the package's folder, on a line of its own to be
# copied whole; and no CMake option, which ./scripts/setup would not pass on.
grep -q -x -F '   path-include=/usr/share/doc/libimgui-dev/*' "$work/missing.log" || say_fail "no line path-include=... of its own"
! grep -q -e '-DQVZ_' "$work/missing.log" || say_fail "a CMake option offered, which setup cannot pass"
[ "$fail" -eq 0 ] || cat "$work/missing.log"

cmake -S "$src" -B "$work/b2" -DQVZ_IMGUI_BACKENDS="$work/none" -DQVZ_MENUS=OFF >"$work/off.log" 2>&1 ||
  { say_fail "-DQVZ_MENUS=OFF did not configure"; cat "$work/off.log"; }
grep -q "qvz3_imgui" "$work/b2/CMakeCache.txt" "$work/b2/Makefile" 2>/dev/null && say_fail "-DQVZ_MENUS=OFF still builds the menus"
[ "$fail" -eq 0 ] && echo "configure without the ImGui backends OK"
exit "$fail"
