# Sourced by scripts/setup, scripts/deps and scripts/test (bash): who runs
# them, whose a thing at a name is, the one wording of another user's thing
# at a name they use, the one way they open a lock file, why sudo does not
# let this user install packages, and whether the run a checkout's build
# lock names has ended. Each of these is said here alone.

# The user a number names: the passwd file's name for it, else "the user
# N" (id prints the number alone, and fails, where it has no name: the
# number alone is no name).
user_called() {
  local n
  if n=$(id -nu -- "$1" 2>/dev/null) && [ -n "$n" ]; then
    printf '%s\n' "$n"
  else
    printf 'the user %s\n' "$1"
  fi
}
uid=$(id -u)
me=$(user_called "$uid")

# Whether a name holds anything, a link to nothing included.
present() { [ -e "$1" ] || [ -L "$1" ]; }
# Whose a thing is (not following a link), by name.
owner_of() {
  local u
  u=$(stat -c %u -- "$1" 2>/dev/null) || return 1
  user_called "$u"
}
owned() { [ "$(stat -c %u -- "$1" 2>/dev/null)" = "$uid" ]; }
# What a name holds, any kind, in a word or two ("a file", "a link", ...;
# another file's hard link is "a hard link").
kind_or_file() {
  if [ -L "$1" ]; then echo "a link"
  elif [ -f "$1" ] && [ "$(stat -c %h -- "$1" 2>/dev/null)" -gt 1 ]; then echo "a hard link"
  elif [ -f "$1" ]; then echo "a file"
  else kind_of "$1"
  fi
}
# What a name holds, when it is not a file or a link.
kind_of() {
  if [ -d "$1" ]; then echo "a folder"
  elif [ -p "$1" ]; then echo "a FIFO"
  elif [ -S "$1" ]; then echo "a socket"
  elif [ -b "$1" ] || [ -c "$1" ]; then echo "a device"
  else echo "not a file"
  fi
}

# Another user's thing at a name the scripts write, lock or remove: of any
# kind (a file, a hard link, a FIFO, a folder, a link, a link to nothing),
# it is never opened, written, locked nor removed, and is named in one
# wording. others_at PATH: PATH holds such a thing.
others_at() { present "$1" && ! owned "$1"; }
# theirs_words PATH KIND: what others_at found, "it is USER's (KIND OF
# THING), not WHAT", WHAT the thing of the scripts' own that KIND names.
theirs_words() {
  local what
  case "$2" in
    program) what="the program of this setup" ;;
    entry) what="a menu entry of this setup" ;;
    icon) what="the icon of this setup" ;;
    setup-lock) what="a lock of setup's" ;;
    lock) what="the game's lock" ;;
    checkout-lock) what="the lock of this checkout's build" ;;
    log) what="the build's log" ;;
    mark) what="the mark of a build begun" ;;
    record) what="setup's record" ;;
    *) what=$2 ;;
  esac
  printf "it is %s's (%s), not %s\n" "$(owner_of "$1")" "$(kind_or_file "$1")" "$what"
}
# theirs_way PATH [SHOWN]: the way on past it, as the game gives it for its
# own lock: the player (or the owner) renames or removes it. SHOWN is the
# path as the caller prints it (PATH itself otherwise).
theirs_way() {
  printf 'rename or remove %s, or have %s do so\n' "${2:-$1}" "$(owner_of "$1")"
}

# open_own VAR PATH: PATH opened to read and write (made, empty, where
# there is nothing), its descriptor's number in the variable named VAR,
# only where it is a regular file of this user's: looked at before it is
# opened (another user's thing, a link, a FIFO, a device or a folder is
# never opened) and, through the descriptor, after (what was opened is
# what the name holds, this user's regular file). Returns 1 where PATH
# holds another thing (it is then left as it is), 2 where it cannot be
# opened or made.
open_own() {
  local -n opened=$1
  local f=$2 own_fd
  if present "$f" && { [ -L "$f" ] || ! [ -f "$f" ] || ! owned "$f"; }; then
    return 1
  fi
  { exec {own_fd}<>"$f"; } 2>/dev/null || return 2
  if ! [ -f "/dev/fd/$own_fd" ] ||
    [ "$(stat -L -c %u:%d:%i -- "/dev/fd/$own_fd" 2>/dev/null)" != "$uid:$(stat -c %d:%i -- "$f" 2>/dev/null)" ] ||
    [ -L "$f" ]; then
    exec {own_fd}<&-
    return 1
  fi
  opened=$own_fd
}

# Why sudo does not let this user install packages, nothing when it may
# (or may well: only sudo knows a user the sudoers file names by name):
# by sudo's own words where it says so without a password (sudo -n -l),
# else by the groups a fresh sudoers lets (Debian's sudo and admin, and
# wheel elsewhere), since sudo asks every user for a password before it
# tells.
sudo_refusal() {
  local words
  words=$(LC_ALL=C sudo -n -l 2>&1 </dev/null) && return 0
  case "$words" in
    *"may not run sudo"* | *"not in the sudoers file"* | *"not allowed"*) echo "sudo says: ${words%%$'\n'*}" ;;
    *) [[ " $(id -nG 2>/dev/null) " =~ \ (sudo|admin|wheel)\  ]] ||
      echo "sudo asks for a password first, and $me is in none of the groups it lets install packages: sudo, admin, wheel" ;;
  esac
}

# When a process that still runs started (in the system's clock ticks since
# it booted), from the 22nd field of its stat; the second field, the
# program's name in brackets, may hold blanks and brackets itself. One that
# has ended fails, though its parent has not reaped it yet: its entry
# lingers until then, in the state Z (or X), its files closed and its locks
# let go.
started_at() {
  local stat fields
  { IFS= read -r stat </proc/"$1"/stat; } 2>/dev/null || return 1
  read -r -a fields <<<"${stat##*) }"
  case "${fields[0]-}" in Z | X | '') return 1 ;; esac
  [ -n "${fields[19]-}" ] || return 1
  printf '%s\n' "${fields[19]}"
}
# Whether the setup or test run the lock LOCK names has ended (the lock is
# then held by the build it left running); not when the lock names none.
holder_gone() {
  local id
  id=$(sed -n 2p -- "$1" 2>/dev/null) && [[ $id =~ ^[0-9]+-[0-9]+$ ]] &&
    [ "${id%-*}-$(started_at "${id%-*}" || true)" != "$id" ]
}
