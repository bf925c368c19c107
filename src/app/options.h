#pragma once
// The command line and the process-wide values it sets, which start-up and
// the modes read.

#include <cstddef>

#include "numbers.h"

// ---- process-wide values of start-up ----
// The options set values of the folders that read them as well: the play
// loop's (play.h), the modes' (modes.h) and the online game's
// (online_glue.h).
extern int g_mpStart;            // --mp: 1 host, 2 join
extern bool g_loopback;          // --loopback (handed to the online code)

// The modes of the program, one of which the command line chooses: the
// play modes first.
enum class Mode { Play, Interp, Bot, Trace, Verify, Bench, Wav, Sprites, TestControls, NetTest, Import, FindHosts,
                  MpSelftest };
// The name of a mode: its option without the dashes ("play" for Play).
const char* modeName(Mode mode);
// The play modes write their output to the log file beside the executable.
bool isPlayMode(Mode mode);

constexpr int CMDLINE_MAX_WARNINGS = 8;
struct CmdLine {
  Mode mode;               // Mode::Play unless a mode option was given
  int frames;              // count of the last counted option (never negative)
  const char* romPath;     // --rom value, null without one
  const char* importPath;  // --import value
  bool help;               // --help: the usage text, and nothing else is done
  bool version;            // --version
  bool listOwnFiles;       // --list-own-files (for scripts/setup): this folder's files, and nothing else is done
  bool usageError;         // an option that chooses what is done lacks its value: nothing is done
  // One line per ignored argument or unusable value, for start-up to print
  // once standard output has its place.
  char warnings[CMDLINE_MAX_WARNINGS][160];
  int warningCount;
};
// Puts every option value back to its default (start of the process).
void resetOptions();
// Reads argv[1..argc-1] strictly left to right; unknown arguments and options
// whose value is missing are ignored, each with a warning line, but for an
// option that chooses what is done in place of playing (usageError).
CmdLine parseCommandLine(int argc, const char* const* argv);
// What --help prints: the options and keys in short.
const char* usageText();
