#!/bin/bash
# layers_test.sh CXX LAYERS_SH: layers.sh fails on each kind of reference
# and state it is there to see, and passes what is allowed. Each case below
# is a few small objects named as src/files's are, built with CXX into a
# folder of their own; layers.sh is run on that folder, and its lines must
# hold the case's words (a case with none must pass).
set -u
cxx=${1:?usage: layers_test.sh CXX LAYERS_SH}
layers=${2:?usage: layers_test.sh CXX LAYERS_SH}
work=$(mktemp -d "${TMPDIR:-/tmp}/qvz3layers.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What each case's objects share: a function of files.cpp's that the others
# may call, and an inline function that several of them emit.
common='
int fileStep(int n);
inline int shared(int n) { return n * 3 + 1; }
'
files_base='
#include "common.h"
int fileStep(int n) { return shared(n) + 1; }
'

# case | the words layers.sh must print ("" : it passes) | object=source ...
# (sources are the variables below; each object NAME is built as
# NAME.cpp.o).
cases=(
  "read-only data and inline functions pass|-|files=files_const battery_look=look_calls_down"
  "an upward call|files.cpp (level 0) calls lookUp() of battery_look.cpp (level 5)|files=files_calls_up battery_look=look_defines"
  "a call within one level|logfile.cpp (level 2) calls settingsStep(int) of settings.cpp (level 2)|files=files_base logfile=logfile_calls settings=settings_defines"
  "an external global in a battery object|battery_look.cpp: state of static storage g_seen (.bss)|files=files_base battery_look=look_global"
  "a static global in a battery object|battery_look.cpp: state of static storage g_count (.bss)|files=files_base battery_look=look_static"
  "an anonymous-namespace global in a battery object|battery_look.cpp: state of static storage (anonymous namespace)::g_last (.data)|files=files_base battery_look=look_anonymous"
  "an inline variable in a battery object|battery_look.cpp: state of static storage g_inline (.bss.g_inline)|files=files_base battery_look=look_inline"
  "a function's static in a battery object|battery_look.cpp: state of static storage lookCount()::n (.bss)|files=files_base battery_look=look_local"
  "a function's static set at its first call|battery_look.cpp: state of static storage guard variable for lookFirst()::first (.bss)|files=files_base battery_look=look_guarded"
  "thread-local data|battery_look.cpp: state of static storage g_perThread (.tbss)|files=files_base battery_look=look_tls"
  "a global in files|files.cpp: state of static storage g_state (.bss)|files=files_global"
  "a global in home|home.cpp: state of static storage g_state (.bss)|files=files_base home=other_global"
  "a global in romfile|romfile.cpp: state of static storage g_state (.bss)|files=files_base romfile=other_global"
  "a global in logfile|logfile.cpp: state of static storage g_state (.bss)|files=files_base logfile=other_global"
  "a global in settings|settings.cpp: state of static storage g_state (.bss)|files=files_base settings=other_global"
  "a global in own_files|own_files.cpp: state of static storage g_state (.bss)|files=files_base own_files=other_global"
  "an upward call to a template instantiated explicitly (weak)|battery_words.cpp (level 3) calls int raise<int>(int) of battery.cpp (level 11)|files=files_base battery_words=words_calls_template battery=battery_template"
  "a hook battery.cpp sets in files.cpp and files.cpp calls|files.cpp: state of static storage g_afterStep (.bss)|files=files_hook battery=battery_sets_hook"
  "the game's folder held at file scope|files.cpp: state of static storage (anonymous namespace)::g_baseHeld (.data)|files=files_held"
  "the home folder held at file scope|home.cpp: state of static storage g_homeHeldFolder (.data)|files=files_base home=home_held"
  "a holder's name in an object it is not allowed in|battery_look.cpp: state of static storage sram::programState()::held (.bss)|files=files_base battery_look=look_holders_name"
  "the game's folder's path at file scope|files.cpp: state of static storage g_base (.bss)|files=files_path"
  "an object not in the table|extra.cpp: not in the table of layers|files=files_base extra=other_global"
)

# The sources.
files_const='
#include "common.h"
// Tables and names the program only reads: no state.
constexpr int kSteps[] = {1, 2, 3, 5, 8};
const char* const kNames[] = {"one", "two"};
static const struct { const char* name; int value; } kPairs[] = {{"a", 1}, {"b", 2}};
int fileStep(int n) { return shared(kSteps[n % 5]) + kNames[n % 2][0] + kPairs[n % 2].value; }
'
look_calls_down='
#include "common.h"
int look(int n) { return fileStep(n) + shared(n + 1); }
'
files_calls_up='
#include "common.h"
int lookUp();
int fileStep(int n) { return n + lookUp(); }
'
look_defines='
int lookUp() { return 7; }
'
logfile_calls='
int settingsStep(int n);
int logStep(int n) { return settingsStep(n) + 1; }
'
settings_defines='
int settingsStep(int n) { return n * 2; }
'
look_global='
int g_seen;
int look(int n) { return g_seen += n; }
'
look_static='
static int g_count;
int look(int n) { return g_count += n; }
'
look_anonymous='
namespace {
int g_last = 5;
}
int look(int n) { int was = g_last; g_last = n; return was; }
'
look_inline='
inline int g_inline = 0;
int look(int n) { return g_inline += n; }
'
look_local='
int lookCount() {
  static int n;
  return ++n;
}
'
look_guarded='
#include <cstdlib>
int lookFirst() {
  static int first = rand();
  return first;
}
'
look_tls='
thread_local int g_perThread;
int look(int n) { return g_perThread += n; }
'
files_global='
#include "common.h"
char g_state[64];
int fileStep(int n) { g_state[n % 64]++; return shared(n); }
'
other_global='
int g_state;
int otherStep(int n) { return g_state += n; }
'
look_holders_name='
namespace sram {
int& programState() {
  static int held;
  return held;
}
}  // namespace sram
'
files_path='
#include "common.h"
char g_base[1024];
int fileStep(int n) { return shared(g_base[n % 1024]); }
'
files_held='
#include "common.h"
namespace {
struct Held { int fd = -1; } g_baseHeld;
}
int fileStep(int n) { return g_baseHeld.fd < 0 ? g_baseHeld.fd = shared(n) : g_baseHeld.fd; }
'
home_held='
struct Held { int fd = -1; };
static Held g_homeHeldFolder;
int homeFd(int fd) { return g_homeHeldFolder.fd < 0 ? g_homeHeldFolder.fd = fd : g_homeHeldFolder.fd; }
'
battery_template='
template <class T> T raise(T n) { return n + 1; }
template int raise<int>(int);
'
words_calls_template='
template <class T> T raise(T n);
int wordsStep(int n) { return raise(n); }
'
files_hook='
#include "common.h"
void (*g_afterStep)(const char* step);
int fileStep(int n) {
  if (g_afterStep) g_afterStep("a file written");
  return shared(n);
}
'
battery_sets_hook='
extern void (*g_afterStep)(const char* step);
void sramSetAfterFileStep(void (*after)(const char*)) { g_afterStep = after; }
'

failed=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r title words objects <<<"$c"
  n=$((n + 1))
  d="$work/$n"
  mkdir -p "$d/src" "$d/obj"
  printf '%s' "$common" >"$d/src/common.h"
  built=1
  for pair in $objects; do
    obj=${pair%%=*}
    src=${pair#*=}
    printf '%s' "${!src}" >"$d/src/$obj.cpp"
    if ! "$cxx" -std=c++20 -O2 -Wall -Wextra -c "$d/src/$obj.cpp" -o "$d/obj/$obj.cpp.o" 2>"$d/cc.txt"; then
      echo "FAIL $title: $obj.cpp does not build"
      cat "$d/cc.txt"
      built=0
    fi
  done
  if [ $built -eq 0 ]; then
    failed=1
    continue
  fi
  said=$(bash "$layers" "$d/obj")
  status=$?
  if [ "$words" = "-" ]; then
    if [ $status -ne 0 ]; then
      echo "FAIL $title: layers.sh failed where it should pass:"
      printf '%s\n' "$said"
      failed=1
    else
      echo "ok   $title"
    fi
    continue
  fi
  if [ $status -eq 0 ] || ! grep -qxF -- "$words" <<<"$said"; then
    echo "FAIL $title: layers.sh (status $status) did not say: $words"
    printf '%s\n' "$said"
    failed=1
  else
    echo "ok   $title"
  fi
done
exit $failed
