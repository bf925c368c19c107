// The command line: process-wide option values, read strictly left to right.
#include <cstdlib>
#include <cstring>

#include "shell.h"

// Turns the command line into a CmdLine, whose mode starts as "play", and a set of process-wide
// globals for the other settings. parseCommandLine walks argv once, so a later option overwrites
// what an earlier one stored. It writes just the globals whose options appear, so values of an
// earlier parse stay until resetOptions puts the defaults back. Text values are kept as pointers
// into argv, which therefore has to outlive their use.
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

// A negative count would become a near-endless unsigned frame loop.
static int countArg(const char* text) {
  int n = atoi(text);
  return n < 0 ? 0 : n;
}

CmdLine parseCommandLine(int argc, const char* const* argv) {
  CmdLine cl{"play", 0, nullptr, nullptr};
  // Options that set the mode to their own name and take a frame count.
  static const char* const counted[] = {"--trace", "--verify", "--bench", "--wav", "--sprites"};
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    bool hasValue = i + 1 < argc;
    const char* v = hasValue ? argv[i + 1] : nullptr;
    if (!strcmp(a, "--rom")) {
      if (hasValue) g_romArg = cl.romPath = v, i++;
    } else if (!strcmp(a, "--import")) {
      if (hasValue) cl.mode = "import", cl.importPath = v, i++;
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
      // The value is optional here: in "--host --delay 3" the next word begins with '-', so it is
      // left for the next round as an option of its own.
      if (hasValue && v[0] != '-') {
        g_netHost = v, i++;
      } else {
        g_netHost = "";
      }
    } else if (!strcmp(a, "--join")) {
      if (hasValue) g_netJoin = v, i++;
    } else if (!strcmp(a, "--delay")) {
      if (hasValue) g_netDelay = atoi(v), i++;
    } else if (!strcmp(a, "--mp")) {
      if (hasValue) g_mpStart = !strcmp(v, "join") ? 2 : 1, i++;
    } else if (!strcmp(a, "--mp-selftest")) {
      cl.mode = "mp-selftest";
    } else if (!strcmp(a, "--find-hosts")) {
      if (hasValue) cl.mode = "find-hosts", cl.frames = countArg(v), i++;
    } else if (!strcmp(a, "--hidden-test")) {
      if (hasValue) g_hiddenTest = atoi(v), i++;
    } else if (!strcmp(a, "--virtual-pads")) {
      if (hasValue) g_virtualPads = countArg(v), i++;
    } else if (!strcmp(a, "--loopback")) {
      g_loopback = true;
    } else if (!strcmp(a, "--nettest")) {
      // Takes three values or none: with fewer, the option is passed over and the words after it
      // are read as options themselves.
      if (i + 3 < argc) {
        cl.mode = "nettest";
        g_netJoin = argv[i + 1];
        g_netHost = argv[i + 2];
        cl.frames = countArg(argv[i + 3]);
        i += 3;
      }
    } else {
      for (const char* c : counted) {
        if (!strcmp(a, c)) {
          // c + 2 skips the two dashes: "--trace 60" gives mode "trace" and 60 frames. Words that
          // match no option end up in this loop and are ignored.
          if (hasValue) cl.mode = c + 2, cl.frames = countArg(v), i++;
          break;
        }
      }
    }
  }
  return cl;
}
