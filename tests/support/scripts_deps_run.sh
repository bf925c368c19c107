#!/usr/bin/env bash
# scripts_deps_run.sh SOURCE: scripts/deps with stand-ins for dpkg-query
# (git removed with its configuration kept, python3 never installed, make
# installed; dpkg -s describes the first and the last, as dpkg does),
# apt-get (a thousand lines of its own, and an error when asked to fail) and
# sudo, run as a user who is not root. Without sudo it must say what to run
# as root before anything is tried; with it, apt's lines must be kept to a
# few, and a failure must show apt's error and end with apt's status. Its
# --help answers and an option is never taken for a package.
#
# Everything that user reads is in a fresh folder of its own that the user
# can reach, wherever the checkout and the build are (root's home and
# mktemp -d folders are closed to others).
set -u
src=$1
fail=0
say_fail() { echo "FAIL: $*"; fail=1; }

as_user=() user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv is needed to run scripts/deps as a user who is not root"; exit 77; }
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
  user=nobody
fi
reachable() { "${as_user[@]}" /bin/sh -c 'cd "$1"' sh "$1" 2>/dev/null; }
work=$(mktemp -d "${TMPDIR:-/tmp}/qvz3deps.XXXXXX") || exit 1
chmod 755 "$work"
if ! reachable "$work"; then
  rm -rf -- "$work"
  work=$(mktemp -d /tmp/qvz3deps.XXXXXX) || exit 1
  chmod 755 "$work"
fi
trap 'rm -rf -- "$work"' EXIT

mkdir -p "$work/co/scripts" "$work/bin" "$work/sudo" "$work/tools" "$work/tmp" "$work/calls"
cp "$src/scripts/deps" "$work/co/scripts/deps"
cp -R "$src/scripts/lib" "$work/co/scripts/"
# Every command of the system but sudo, dpkg, dpkg-query and apt-get.
for dir in /usr/local/bin /usr/bin /bin /usr/sbin /sbin; do
  for f in "$dir"/*; do
    name=${f##*/}
    case $name in sudo | dpkg | dpkg-query | apt-get) continue ;; esac
    [ -e "$work/tools/$name" ] || ln -s "$f" "$work/tools/$name"
  done
done
cat >"$work/bin/dpkg-query" <<'END'
#!/bin/sh
# dpkg-query -W -f='${Status}\n' -- NAME
for p; do :; done
case $p in
  git) echo "deinstall ok config-files" ;;
  make) echo "install ok installed" ;;
  *) echo "dpkg-query: no packages found matching $p" >&2; exit 1 ;;
esac
END
cat >"$work/bin/dpkg" <<'END'
#!/bin/sh
# dpkg -s NAME: it describes a package whose configuration is kept.
[ "$1" = -s ] || exit 2
case $2 in git | make) echo "Package: $2"; exit 0 ;; esac
exit 1
END
cat >"$work/bin/apt-get" <<END
#!/bin/sh
echo "apt-get \$*" >>"$work/calls/apt"
[ "\$1" = install ] || exit 0
# A question of a package's would wait for an answer unless apt is told
# there is no one to ask, and its count is read in its English words.
echo "\$2 DEBIAN_FRONTEND=\${DEBIAN_FRONTEND-} LC_ALL=\${LC_ALL-}" >>"$work/calls/apt-env"
# An install it is told to refuse: apt's count and sizes.
if [ "\$2" = --assume-no ]; then
  printf '13 upgraded, 311 newly installed, 0 to remove and 0 not upgraded.\\nNeed to get 208 MB of archives.\\n'
  printf 'After this operation, 755 MB of additional disk space will be used.\\nAbort.\\n'
  exit 1
fi
i=0
while [ \$i -lt 1000 ]; do echo "Setting up package-\$i ..."; i=\$((i + 1)); done
[ -z "\${APT_FAIL-}" ] || { echo "E: Unable to locate package \$APT_FAIL" >&2; exit 100; }
END
# sudo (one that asks this user for no password: -n, ask nothing, goes
# through) runs the command with an environment of its own, as sudo's env_reset
# does: what the caller set before "sudo" does not reach it (but the
# stand-in apt-get's own APT_FAIL).
printf '#!/bin/sh\necho "sudo $*" >>"%s/calls/sudo"\n[ "$1" != -n ] || shift\nexec env -i PATH="$PATH" ${APT_FAIL+"APT_FAIL=$APT_FAIL"} "$@"\n' "$work" >"$work/sudo/sudo"
chmod 755 "$work/bin/"* "$work/sudo/sudo"
chmod 1777 "$work/tmp" "$work/calls"
chmod -R a+rX "$work"
chmod 1777 "$work/tmp" "$work/calls"

# run NAME PATH [VAR=VALUE...]: scripts/deps git python3 make (or ARGS),
# its output in NAME.log.
args=(git python3 make)
run() {
  local name=$1 path=$2
  shift 2
  rm -f "$work/calls/"*
  (cd "$work/co" && env -i PATH="$path" TMPDIR="$work/tmp" "$@" timeout 60 "${as_user[@]}" "$work/tools/bash" scripts/deps "${args[@]}") \
    </dev/null >"$work/$name.log" 2>&1
  rc=$?
  args=(git python3 make)
}
expect() { grep -q -x -F -- "$2" "$work/$1.log" || { say_fail "$1: no line '$2'"; cat "$work/$1.log"; }; }
lines() { wc -l <"$work/$1.log"; }

run nosudo "$work/bin:$work/tools"
[ "$rc" -eq 1 ] || say_fail "without sudo: status $rc, not 1"
expect nosudo "These Debian packages are missing: git python3"
expect nosudo "  apt-get update && apt-get install git python3"
expect nosudo "  apt-get install sudo && adduser $user sudo"
[ ! -e "$work/calls/apt" ] || say_fail "without sudo, apt-get was started: $(cat "$work/calls/apt")"

run quiet "$work/bin:$work/sudo:$work/tools"
[ "$rc" -eq 0 ] || { say_fail "with sudo: status $rc"; cat "$work/quiet.log"; }
grep -q -x -F "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq git python3" "$work/calls/sudo" 2>/dev/null ||
  say_fail "the packages were not installed through sudo: $(cat "$work/calls/sudo" 2>/dev/null)"
[ "$(cat "$work/calls/apt-env" 2>/dev/null)" = "$(printf '%s\n' "--assume-no DEBIAN_FRONTEND=noninteractive LC_ALL=C" "-y DEBIAN_FRONTEND=noninteractive LC_ALL=")" ] ||
  say_fail "through sudo, apt-get did not see what it was told: $(cat "$work/calls/apt-env" 2>/dev/null)"
expect quiet "Installing 2 Debian packages with apt-get: git python3"
# Before it fetches them, apt's own count and sizes; a line while it works.
expect quiet "With the packages they need, apt-get installs 311 packages and upgrades 13 installed ones: 208 MB to fetch, 755 MB of room once installed."
# The log of apt's lines it names is said to go once the install succeeds.
grep -q -x "apt-get updates its lists of Debian's packages, then fetches them and sets them up (a few minutes on a fresh machine; its own lines go to $work/tmp/qvz3-deps\.[A-Za-z0-9]*, which is removed when the install succeeds and kept when it fails) \.\.\." "$work/quiet.log" ||
  { say_fail "with sudo: no line naming the log and what becomes of it"; cat "$work/quiet.log"; }
expect quiet "apt-get has fetched them, and is setting them up ..."
[ "$(lines quiet)" -le 4 ] || say_fail "with sudo: $(lines quiet) lines of output, not at most 4"
[ -z "$(ls -A "$work/tmp")" ] || say_fail "a log left in the temporary folder after a success: $(ls -A "$work/tmp")"

run failing "$work/bin:$work/sudo:$work/tools" APT_FAIL=git
[ "$rc" -eq 100 ] || say_fail "apt-get failing: status $rc, not apt's 100"
expect failing "E: Unable to locate package git"
expect failing "Setting up package-999 ..."
[ "$(lines failing)" -le 30 ] || say_fail "apt-get failing: $(lines failing) lines of output, not at most 30"

# --missing names the missing ones and installs nothing.
args=(--missing git python3 make)
run missing "$work/bin:$work/sudo:$work/tools"
[ "$rc" -eq 0 ] && [ "$(cat "$work/missing.log")" = "$(printf 'git\npython3')" ] ||
  { say_fail "scripts/deps --missing: status $rc"; cat "$work/missing.log"; }
[ ! -e "$work/calls/apt" ] || say_fail "scripts/deps --missing started apt-get: $(cat "$work/calls/apt")"

# --help answers; an option is refused, never installed as a package.
for a in --help -h --yes; do
  args=(git "$a")
  run "arg$a" "$work/bin:$work/sudo:$work/tools"
  want=0
  [ "$a" = --yes ] && want=2
  [ "$rc" -eq "$want" ] || say_fail "scripts/deps git $a: status $rc, not $want"
  expect "arg$a" "  scripts/deps git python3  only these"
  [ ! -e "$work/calls/apt" ] || say_fail "scripts/deps git $a started apt-get: $(cat "$work/calls/apt")"
done
expect arg--yes "scripts/deps: unknown option --yes"

[ "$fail" -eq 0 ] && echo "scripts/deps OK"
exit "$fail"
