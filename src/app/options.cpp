// The command line: process-wide option values, read strictly left to right.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "options.h"

char g_base[1024];
const char* g_romArg;
const char* g_netHost;
const char* g_netJoin;
int g_netDelay;
int g_mpStart;
int g_hiddenTest;
int g_virtualPads;
bool g_shots;
bool g_audioOld;
bool g_consoleFilter = true;
bool g_loopback;
volatile sig_atomic_t g_quitSignal;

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

bool isPlayMode(const char* mode) {
  return !strcmp(mode, "play") || !strcmp(mode, "interp") || !strcmp(mode, "bot");
}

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

}  // namespace

CmdLine parseCommandLine(int argc, const char* const* argv) {
  CmdLine cl{};
  cl.mode = "play";
  // Options that set the mode to their own name and take a frame count.
  static const char* const counted[] = {"--trace", "--verify", "--bench", "--wav", "--sprites"};
  // Options that need a value; as the last argument they are ignored.
  static const char* const valued[] = {"--rom", "--import", "--join", "--delay", "--mp",
                                       "--find-hosts", "--hidden-test", "--virtual-pads"};
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    bool hasValue = i + 1 < argc;
    const char* v = hasValue ? argv[i + 1] : nullptr;
    bool needsValue = false;
    for (const char* o : valued) needsValue |= !strcmp(a, o);
    for (const char* o : counted) needsValue |= !strcmp(a, o);
    if (needsValue && !hasValue) {
      warn(&cl, "command line: %s needs a value; ignored", a);
      continue;
    }
    long number = 0;
    if (!strcmp(a, "--help") || !strcmp(a, "-h")) {
      cl.help = true;
    } else if (!strcmp(a, "--version")) {
      cl.version = true;
    } else if (!strcmp(a, "--rom")) {
      g_romArg = cl.romPath = v, i++;
    } else if (!strcmp(a, "--import")) {
      cl.mode = "import", cl.importPath = v, i++;
    } else if (!strcmp(a, "--interp")) {
      cl.mode = "interp";
    } else if (!strcmp(a, "--bot")) {
      cl.mode = "bot";
    } else if (!strcmp(a, "--test-controls")) {
      cl.mode = "test-controls";
    } else if (!strcmp(a, "--shots")) {
      g_shots = true;
    } else if (!strcmp(a, "--audio-old")) {
      g_audioOld = true;
    } else if (!strcmp(a, "--no-console-filter")) {
      g_consoleFilter = false;
    } else if (!strcmp(a, "--host")) {
      if (hasValue && v[0] != '-') {
        g_netHost = v, i++;
      } else {
        g_netHost = "";
      }
    } else if (!strcmp(a, "--join")) {
      g_netJoin = v, i++;
    } else if (!strcmp(a, "--delay")) {
      // A value that is not wholly a number of the delay's range is not
      // used at all (start-up then takes the settings' delay), as the
      // warning says.
      i++;
      if (!net_delay_number(v, &g_netDelay)) {
        g_netDelay = 0;
        char range[32];
        snprintf(range, sizeof range, "%d to %d", NET_MIN_DELAY, NET_MAX_DELAY);
        warn(&cl, "command line: --delay \"%.60s\" is not %s; the delay of the settings is used", v, range);
      }
    } else if (!strcmp(a, "--mp")) {
      g_mpStart = !strcmp(v, "join") ? 2 : 1, i++;
      if (strcmp(v, "join") && strcmp(v, "host"))
        warn(&cl, "command line: --mp \"%.60s\" is neither host nor join; host is used", v);
    } else if (!strcmp(a, "--mp-selftest")) {
      cl.mode = "mp-selftest";
    } else if (!strcmp(a, "--find-hosts")) {
      cl.mode = "find-hosts", cl.frames = countArg(&cl, a, v), i++;
    } else if (!strcmp(a, "--hidden-test")) {
      // Used whole or not at all: "12abc" or a number past int's range runs
      // no hidden test, as the warning says.
      i++;
      if (wholeNumber(v, &number) && number >= 0) {
        g_hiddenTest = (int)number;
      } else {
        g_hiddenTest = 0;
        warn(&cl, "command line: --hidden-test \"%.60s\" is not a frame count; ignored", v);
      }
    } else if (!strcmp(a, "--virtual-pads")) {
      g_virtualPads = countArg(&cl, a, v), i++;
      // Each pad costs more to attach than the last; more than the game can
      // use only slows the start.
      if (g_virtualPads > CONTROLS_SLOTS) {
        g_virtualPads = CONTROLS_SLOTS;
        char limit[16];
        snprintf(limit, sizeof limit, "%d", CONTROLS_SLOTS);
        warn(&cl, "command line: --virtual-pads \"%.20s\": the game takes at most %s controllers; that many are attached", v,
             limit);
      }
    } else if (!strcmp(a, "--loopback")) {
      g_loopback = true;
    } else if (!strcmp(a, "--nettest")) {
      if (i + 3 < argc) {
        cl.mode = "nettest";
        g_netJoin = argv[i + 1];
        g_netHost = argv[i + 2];
        cl.frames = countArg(&cl, a, argv[i + 3]);
        i += 3;
      } else {
        warn(&cl, "command line: %s needs a role, an address and a frame count; ignored", a);
      }
    } else {
      bool known = false;
      for (const char* c : counted) {
        if (!strcmp(a, c)) {
          cl.mode = c + 2, cl.frames = countArg(&cl, a, v), i++;
          known = true;
          break;
        }
      }
      if (!known) warn(&cl, "command line: \"%.100s\" is not an option of this program; ignored", a);
    }
  }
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
