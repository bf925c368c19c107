// The command line: process-wide option values, read strictly left to right.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "controls.h"
#include "modes.h"
#include "online_glue.h"
#include "options.h"
#include "play.h"
#include "program_options.h"

int g_mpStart;
bool g_loopback;

void resetOptions() {
  g_romArg = nullptr;
  g_netHost = nullptr;
  g_netJoin = nullptr;
  g_netDelay = 0;
  g_mpStart = 0;
  g_hiddenTest = 0;
  g_virtualPads = 0;
  g_shots = false;
  g_audioOld = false;
  g_consoleFilter = true;
  g_loopback = false;
}

namespace {

// Every mode in the order of Mode, with its name and whether it plays.
struct ModeFacts {
  Mode mode;
  const char* name;
  bool play;
};
constexpr ModeFacts MODES[] = {
    {Mode::Play, "play", true},
    {Mode::Interp, "interp", true},
    {Mode::Bot, "bot", true},
    {Mode::Trace, "trace", false},
    {Mode::Verify, "verify", false},
    {Mode::Bench, "bench", false},
    {Mode::Wav, "wav", false},
    {Mode::Sprites, "sprites", false},
    {Mode::TestControls, "test-controls", false},
    {Mode::NetTest, "nettest", false},
    {Mode::Import, "import", false},
    {Mode::FindHosts, "find-hosts", false},
    {Mode::MpSelftest, "mp-selftest", false},
};
constexpr bool inModeOrder() {
  for (size_t i = 0; i < std::size(MODES); i++)
    if (static_cast<size_t>(MODES[i].mode) != i) return false;
  return std::size(MODES) == static_cast<size_t>(Mode::MpSelftest) + 1;
}
static_assert(inModeOrder(), "MODES lists every Mode once, in its order");

// The mode a counted option names (--trace: trace).
Mode modeNamed(const char* name) {
  for (const ModeFacts& m : MODES)
    if (!strcmp(name, m.name)) return m.mode;
  return Mode::Play;
}

}  // namespace

const char* modeName(Mode mode) { return MODES[static_cast<size_t>(mode)].name; }
bool isPlayMode(Mode mode) { return MODES[static_cast<size_t>(mode)].play; }

namespace {

void warn(CmdLine* cl, const char* fmt, const char* a, const char* b = "") {
  if (cl->warningCount >= CMDLINE_MAX_WARNINGS) return;
  snprintf(cl->warnings[cl->warningCount++], sizeof cl->warnings[0], fmt, a, b);
}

// A negative count would become a near-endless unsigned frame loop, and a
// number past int's range would wrap: both run 0 frames, with a warning.
int countArg(CmdLine* cl, const char* option, const char* text) {
  long n = 0;
  if (wholeNumber(text, &n) && n >= 0) return (int)n;
  warn(cl, "command line: %s \"%.60s\" is not a count (0 to 2147483647); 0 is used", option, text);
  return 0;
}

// One occurrence of an option: its name and the arguments after it.
struct Use {
  CmdLine* cl;
  const char* option;
  const char* const* next;  // the arguments that follow the option
  int available;            // how many follow
};

// Options that set the mode to their own name and take a frame count.
int countedMode(const Use& u) {
  u.cl->mode = modeNamed(u.option + 2);
  u.cl->frames = countArg(u.cl, u.option, u.next[0]);
  return 1;
}

int importRom(const Use& u) {
  u.cl->mode = Mode::Import;
  u.cl->importPath = u.next[0];
  return 1;
}

int findHosts(const Use& u) {
  u.cl->mode = Mode::FindHosts;
  u.cl->frames = countArg(u.cl, u.option, u.next[0]);
  return 1;
}

// The port is optional: an argument that starts with '-' is the next option.
int hostGame(const Use& u) {
  if (u.available > 0 && u.next[0][0] != '-') {
    g_netHost = u.next[0];
    return 1;
  }
  g_netHost = "";
  return 0;
}

// A value that is not wholly a number of the delay's range is not used at
// all (start-up then takes the settings' delay), as the warning says.
int inputDelay(const Use& u) {
  if (!net_delay_number(u.next[0], &g_netDelay)) {
    g_netDelay = 0;
    char range[32];
    snprintf(range, sizeof range, "%d to %d", NET_MIN_DELAY, NET_MAX_DELAY);
    warn(u.cl, "command line: --delay \"%.60s\" is not %s; the delay of the settings is used", u.next[0], range);
  }
  return 1;
}

int startDialog(const Use& u) {
  const char* v = u.next[0];
  g_mpStart = !strcmp(v, "join") ? 2 : 1;
  if (strcmp(v, "join") && strcmp(v, "host"))
    warn(u.cl, "command line: --mp \"%.60s\" is neither host nor join; host is used", v);
  return 1;
}

// Used whole or not at all: "12abc" or a number past int's range runs no
// hidden test, as the warning says.
int hiddenTest(const Use& u) {
  long number = 0;
  if (wholeNumber(u.next[0], &number) && number >= 0) {
    g_hiddenTest = (int)number;
  } else {
    g_hiddenTest = 0;
    warn(u.cl, "command line: --hidden-test \"%.60s\" is not a frame count; ignored", u.next[0]);
  }
  return 1;
}

// Each pad costs more to attach than the last; more than the game can use
// only slows the start.
int virtualPads(const Use& u) {
  g_virtualPads = countArg(u.cl, u.option, u.next[0]);
  if (g_virtualPads > CONTROLS_SLOTS) {
    g_virtualPads = CONTROLS_SLOTS;
    char limit[16];
    snprintf(limit, sizeof limit, "%d", CONTROLS_SLOTS);
    warn(u.cl, "command line: --virtual-pads \"%.20s\": the game takes at most %s controllers; that many are attached",
         u.next[0], limit);
  }
  return 1;
}

int netTest(const Use& u) {
  u.cl->mode = Mode::NetTest;
  g_netJoin = u.next[0];
  g_netHost = u.next[1];
  u.cl->frames = countArg(u.cl, u.option, u.next[2]);
  return 3;
}

constexpr const char* NEEDS_VALUE = "command line: %s needs a value; ignored";
// An option that says what the program does in place of playing ends it
// when its value is missing: playing instead would do what no one asked.
constexpr const char* NEEDS_FILE = "command line: %s needs the file to import, as in %s PATH; nothing was done";
constexpr const char* NEEDS_COUNT = "command line: %s needs a count, as in %s N; nothing was done";

struct Option {
  const char* name;
  int needs;             // arguments that must follow, or the option is ignored
  const char* missing;   // the warning when they do not
  int (*apply)(const Use&);  // returns how many of the following arguments it used
  bool endsWithout = false;  // without them the program ends (a usage error), not just ignores it
};

// Every option, in the order of the help text.
constexpr Option OPTIONS[] = {
    {"--rom", 1, NEEDS_VALUE, [](const Use& u) { g_romArg = u.cl->romPath = u.next[0]; return 1; }},
    {"--import", 1, NEEDS_FILE, importRom, true},
    {"--interp", 0, nullptr, [](const Use& u) { u.cl->mode = Mode::Interp; return 0; }},
    {"--bot", 0, nullptr, [](const Use& u) { u.cl->mode = Mode::Bot; return 0; }},
    {"--audio-old", 0, nullptr, [](const Use&) { g_audioOld = true; return 0; }},
    {"--no-console-filter", 0, nullptr, [](const Use&) { g_consoleFilter = false; return 0; }},
    {"-h", 0, nullptr, [](const Use& u) { u.cl->help = true; return 0; }},
    {"--help", 0, nullptr, [](const Use& u) { u.cl->help = true; return 0; }},
    {"--version", 0, nullptr, [](const Use& u) { u.cl->version = true; return 0; }},
    {"--list-own-files", 0, nullptr, [](const Use& u) { u.cl->listOwnFiles = true; return 0; }},
    {"--host", 0, nullptr, hostGame},
    {"--delay", 1, NEEDS_VALUE, inputDelay},
    {"--join", 1, NEEDS_VALUE, [](const Use& u) { g_netJoin = u.next[0]; return 1; }},
    {"--mp", 1, NEEDS_VALUE, startDialog},
    {"--loopback", 0, nullptr, [](const Use&) { g_loopback = true; return 0; }},
    {"--find-hosts", 1, NEEDS_COUNT, findHosts, true},
    {"--trace", 1, NEEDS_COUNT, countedMode, true},
    {"--bench", 1, NEEDS_COUNT, countedMode, true},
    {"--verify", 1, NEEDS_COUNT, countedMode, true},
    {"--wav", 1, NEEDS_COUNT, countedMode, true},
    {"--sprites", 1, NEEDS_COUNT, countedMode, true},
    {"--shots", 0, nullptr, [](const Use&) { g_shots = true; return 0; }},
    {"--hidden-test", 1, NEEDS_VALUE, hiddenTest},
    {"--virtual-pads", 1, NEEDS_VALUE, virtualPads},
    {"--test-controls", 0, nullptr, [](const Use& u) { u.cl->mode = Mode::TestControls; return 0; }},
    {"--mp-selftest", 0, nullptr, [](const Use& u) { u.cl->mode = Mode::MpSelftest; return 0; }},
    {"--nettest", 3, "command line: %s needs a role, an address and a frame count; nothing was done", netTest, true},
};

// scripts/setup passes on to the program only the options of its list,
// which program_options.h is made of: the table has those, no more, no fewer.
constexpr bool sameAsSetupsList() {
  auto inTable = [](std::string_view name) {
    for (const Option& o : OPTIONS)
      if (name == o.name) return true;
    return false;
  };
  auto inList = [](std::string_view name) {
    for (std::string_view listed : PROGRAM_OPTIONS)
      if (name == listed) return true;
    return false;
  };
  for (const Option& o : OPTIONS)
    if (!inList(o.name)) return false;
  for (std::string_view listed : PROGRAM_OPTIONS)
    if (!inTable(listed)) return false;
  return true;
}
static_assert(sameAsSetupsList(), "the options of this table and of scripts/setup's program_option differ");

const Option* findOption(const char* name) {
  for (const Option& o : OPTIONS)
    if (!strcmp(name, o.name)) return &o;
  return nullptr;
}

// Applies the option at argv[i]; returns how many arguments after it were used.
int applyOption(CmdLine* cl, int i, int argc, const char* const* argv) {
  const char* a = argv[i];
  const Option* o = findOption(a);
  if (!o) {
    warn(cl, "command line: \"%.100s\" is not an option of this program; ignored", a);
    return 0;
  }
  const Use use{cl, a, argv + i + 1, argc - i - 1};
  if (use.available < o->needs) {
    warn(cl, o->missing, a, a);
    cl->usageError = cl->usageError || o->endsWithout;
    return 0;
  }
  return o->apply(use);
}

}  // namespace

CmdLine parseCommandLine(int argc, const char* const* argv) {
  CmdLine cl{};
  cl.mode = Mode::Play;
  for (int i = 1; i < argc; i++) i += applyOption(&cl, i, argc, argv);
  return cl;
}

const char* usageText() {
  // The port and the delay's range as the online code has them.
  static char text[3000];
  if (text[0]) return text;
  snprintf(text, sizeof text,
         "Usage: qvz3 [OPTION]...\n"
         "Quillmoor 3 (USA), native. Plays the game from your own ROM image; without\n"
         "options it plays in a window, and the first start asks for the ROM.\n"
         "\n"
         "  --rom PATH              play from the ROM at PATH\n"
         "  --import PATH           check the ROM at PATH and copy it beside the program\n"
         "  --interp, --bot         play fully interpreted, or driven by the bot\n"
         "  --audio-old             the old 800-samples-a-frame audio path\n"
         "  --no-console-filter     the console DAC filter off\n"
         "  -h, --help, --version   this help; the version and the build's commit\n"
         "  --list-own-files        for scripts/setup: the files of this folder's, in\n"
         "                          the folder and in the home folder (NUL-separated)\n"
         "\n"
         "Online co-op:\n"
         "  --host [PORT] [--delay N]  host a game (TCP port %d unless given), input\n"
         "                             delay %d to %d frames\n"
         "  --join ADDRESS[:PORT]   join the game hosted at ADDRESS\n"
         "  --mp host|join          start with the Host or the Join dialog\n"
         "  --loopback              host and announce on 127.0.0.1 only\n"
         "  --find-hosts N          list the games announced in the next N seconds\n"
         "\n"
         "Developer and test modes, headless with the bot on both joypads, N frames\n"
         "(coverage/ and build/ beside the program, only when they exist):\n"
         "  --trace N, --bench N    interpreted coverage, speed (into coverage/)\n"
         "  --verify N              recompiled run against the interpreter, every frame\n"
         "  --wav N, --sprites N    audio captures, screenshots (into build/)\n"
         "  --shots                 with --trace or --bench: into build/shots_run/\n"
         "  --hidden-test N [--virtual-pads K]  play N frames in a hidden window\n"
         "  --test-controls, --mp-selftest      the controls, the Host and Join dialogs\n"
         "  --nettest host PORT N, --nettest join ADDRESS:PORT N\n"
         "                          two processes play N lockstep frames\n"
         "\n"
         "Keys: arrows D-pad; Z X A S: B A Y X; D C: L R; Return Start; Right Shift\n"
         "Select; Esc quits (the battery RAM is saved); Alt+Return full screen; F1 soft\n"
         "reset; F2 the DAC filter.\n",
         NET_DEFAULT_PORT, NET_MIN_DELAY, NET_MAX_DELAY);
  return text;
}
