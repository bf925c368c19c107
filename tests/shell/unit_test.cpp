// The shell's parts that need no machine: command line, settings file, ROM
// check and import, resampler, WAV header, bot input and controls resolution.
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio.h"
#include "controls.h"
#include "crcforce.h"
#include "shell.h"
#include "../support/temp_dir.h"

namespace {

// Folders of this process, removed when it ends.
struct TempDirs {
  // Paths as mkdtemp returned them, without the slash that tempDir adds for its callers.
  std::vector<std::string> dirs;
  ~TempDirs() {
    // This runs when the static list in tempDir is destroyed at a normal exit. A child that leaves
    // with _exit skips it and so cannot remove its parent's folders. A failed removal is printed
    // and the loop goes on to the next folder.
    for (const std::string& d : dirs)
      if (system(("rm -rf '" + d + "'").c_str()) != 0) fprintf(stderr, "could not remove %s\n", d.c_str());
  }
};

// Gives each caller a new, empty folder, so that tests do not see each other's files. The result
// ends in a slash, because callers append file names directly; it is an empty string if the folder
// could not be made.
std::string tempDir() {
  static TempDirs temps;
  std::string tmpl = tempTemplate("shell");
  // mkdtemp writes the final name into the buffer it is given, so tmpl must be writable, and d
  // points into it. The list and the return value hold copies, which outlive tmpl.
  const char* d = mkdtemp(tmpl.data());
  if (!d) return std::string();
  temps.dirs.push_back(d);
  return std::string(d) + "/";
}

// Points the shell's base folder at dir. File names are appended to it as it stands, so dir must
// end in a slash, as the result of tempDir does.
void setBase(const std::string& dir) { snprintf(g_base, sizeof g_base, "%s", dir.c_str()); }

// Folders at every name a temporary file of path may take: its write fails.
void blockTemporaryNames(const std::string& path) {
  // The first name has no counter and the other 99 do: for process 77 and settings.ini they are
  // settings.ini.77.tmp, settings.ini.77.1.tmp and so on up to settings.ini.77.99.tmp. This must
  // stay in step with the names that writeFileAtomic tries, or a name would stay free and the
  // write would succeed.
  for (int i = 0; i < 100; i++) {
    std::string tmp = path + "." + std::to_string(getpid());
    if (i) tmp += '.';
    if (i) tmp += std::to_string(i);
    tmp += ".tmp";
    // A name that already exists makes mkdir fail, so the helper works once per path and needs the
    // names free beforehand. A failed assertion leaves this helper but not the test that called
    // it.
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0) << tmp;
  }
}

// Binary mode keeps carriage returns and NUL bytes as they are. A file that cannot be opened reads
// as an empty string, so a comparison with expected text fails instead of crashing.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The text goes out by its length and not up to the first NUL, which the settings cases with an
// embedded NUL depend on. The stream closes on return, so the file is complete before the code
// under test opens it.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// ---------------------------------------------------------------- command line

struct ArgCase {
  // What follows the program name; the test puts the name in front.
  std::vector<const char*> args;
  const char* mode;
  int frames;
  // A null pointer in rom, host or join means that the option must leave its variable null.
  const char* rom;
  // Three outcomes are told apart: null when not hosting, an empty string when hosting without a
  // port given, and otherwise the text of the port.
  const char* host;
  const char* join;
  int delay;
  // 0 when --mp is absent, 1 for host and 2 for join. An unknown word counts as host, so "joins"
  // gives 1.
  int mp;
  int hidden;
  // These are the expected final values and not whether the option was typed. The filter is on by
  // default, so filter is true in each row without --no-console-filter.
  bool shots, audioOld, filter, loopback;
};

TEST(CommandLine, LeftToRightLastWinsUnknownIgnored) {
  // A later mode replaces an earlier one, but a mode without a count of its own keeps the count
  // already read: "--bench 50 --interp" ends as interp with 50 frames. An optional value is taken
  // only if it does not look like another option, so in "--host --delay 4" the host text stays
  // empty and the delay becomes 4.
  const ArgCase cases[] = {
      {{}, "play", 0, nullptr, nullptr, nullptr, 0, 0, 0, false, false, true, false},
      {{"--trace", "100", "--bench", "50"}, "bench", 50, nullptr, nullptr, nullptr, 0, 0, 0, false, false, true, false},
      {{"--bench", "50", "--interp"}, "interp", 50, nullptr, nullptr, nullptr, 0, 0, 0, false, false, true, false},
      {{"--host", "--delay", "4"}, "play", 0, nullptr, "", nullptr, 4, 0, 0, false, false, true, false},
      {{"--host", "9000"}, "play", 0, nullptr, "9000", nullptr, 0, 0, 0, false, false, true, false},
      {{"--host"}, "play", 0, nullptr, "", nullptr, 0, 0, 0, false, false, true, false},
      // Three values are required; with two the option is ignored and its
      // would-be values are unknown arguments.
      {{"--nettest", "host", "7850"}, "play", 0, nullptr, nullptr, nullptr, 0, 0, 0, false, false, true, false},
      {{"--nettest", "join", "127.0.0.1:7850", "300", "--shots"}, "nettest", 300, nullptr, "127.0.0.1:7850", "join", 0, 0, 0, true, false, true, false},
      {{"--mp", "join", "--join", "10.0.0.2"}, "play", 0, nullptr, nullptr, "10.0.0.2", 0, 2, 0, false, false, true, false},
      {{"--mp", "joins"}, "play", 0, nullptr, nullptr, nullptr, 0, 1, 0, false, false, true, false},
      {{"--rom", "a.sfc", "--rom", "b.sfc"}, "play", 0, "b.sfc", nullptr, nullptr, 0, 0, 0, false, false, true, false},
      {{"--verify"}, "play", 0, nullptr, nullptr, nullptr, 0, 0, 0, false, false, true, false},
      {{"--import", "x.sfc", "--wav", "30"}, "wav", 30, nullptr, nullptr, nullptr, 0, 0, 0, false, false, true, false},
      {{"--frobnicate", "--audio-old", "--no-console-filter", "--loopback"}, "play", 0, nullptr, nullptr, nullptr, 0, 0, 0, false, true, false, true},
      {{"--hidden-test", "90", "--virtual-pads", "2", "--bot"}, "bot", 0, nullptr, nullptr, nullptr, 0, 0, 90, false, false, true, false},
      {{"--sprites", "-5"}, "sprites", 0, nullptr, nullptr, nullptr, 0, 0, 0, false, false, true, false},
      {{"--find-hosts", "3", "--test-controls"}, "test-controls", 3, nullptr, nullptr, nullptr, 0, 0, 0, false, false, true, false},
  };
  for (const ArgCase& c : cases) {
    // The parser skips the first entry as the program name. Without it, the first option of each
    // row would go unread.
    std::vector<const char*> argv = {"qvz3"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    // The parser stores most results in globals and sets just those its arguments name, so the
    // values of the row before would otherwise show up in this one.
    resetOptions();
    CmdLine cl = parseCommandLine((int)argv.size(), argv.data());
    EXPECT_STREQ(cl.mode, c.mode);
    EXPECT_EQ(cl.frames, c.frames);
    // Compares texts that may be null: null matches only null, so an option given without a value
    // (empty text) is not mistaken for one that was absent.
    auto sameText = [](const char* got, const char* want) {
      return want ? got && !strcmp(got, want) : got == nullptr;
    };
    EXPECT_TRUE(sameText(cl.romPath, c.rom));
    // The ROM path is reported twice, in the returned structure and in the global, and both must
    // agree.
    EXPECT_TRUE(sameText(g_romArg, c.rom));
    EXPECT_TRUE(sameText(g_netHost, c.host)) << (g_netHost ? g_netHost : "(null)");
    EXPECT_TRUE(sameText(g_netJoin, c.join)) << (g_netJoin ? g_netJoin : "(null)");
    EXPECT_EQ(g_netDelay, c.delay);
    EXPECT_EQ(g_mpStart, c.mp);
    EXPECT_EQ(g_hiddenTest, c.hidden);
    EXPECT_EQ(g_shots, c.shots);
    EXPECT_EQ(g_audioOld, c.audioOld);
    EXPECT_EQ(g_consoleFilter, c.filter);
    EXPECT_EQ(g_loopback, c.loopback);
  }
  // Later tests in this process share these globals and expect the defaults.
  resetOptions();
}

TEST(CommandLine, EveryIgnoredArgumentOrUnusableCountIsNamed) {
  struct Case {
    std::vector<const char*> args;
    const char* mode;
    // Expected messages in the order of the arguments that cause them. One mistake can give two:
    // with "--nettest host" the option is refused, and then "host" is met as an argument of its
    // own.
    std::vector<std::string> warnings;
  } cases[] = {
      {{"--bench", "50", "--shots", "--host", "9000", "--delay", "4", "--mp", "join"}, "bench", {}},
      {{"--import"}, "play", {"command line: --import needs a value; ignored"}},
      {{"--trace"}, "play", {"command line: --trace needs a value; ignored"}},
      {{"--hidden-test"}, "play", {"command line: --hidden-test needs a value; ignored"}},
      {{"--rom"}, "play", {"command line: --rom needs a value; ignored"}},
      {{"--mp"}, "play", {"command line: --mp needs a value; ignored"}},
      {{"--bogus", "--interp"}, "interp", {"command line: \"--bogus\" is not an option of this program; ignored"}},
      {{"--nettest", "host"},
       "play",
       {"command line: --nettest needs a role, an address and a frame count; ignored",
        "command line: \"host\" is not an option of this program; ignored"}},
      {{"--trace", "-1"}, "trace", {"command line: --trace \"-1\" is not a count (0 to 2147483647); 0 is used"}},
      {{"--trace", "99999999999999999999"},
       "trace",
       {"command line: --trace \"99999999999999999999\" is not a count (0 to 2147483647); 0 is used"}},
      {{"--bench", "abc"}, "bench", {"command line: --bench \"abc\" is not a count (0 to 2147483647); 0 is used"}},
      {{"--verify", "-5"}, "verify", {"command line: --verify \"-5\" is not a count (0 to 2147483647); 0 is used"}},
      {{"--bench", "12x"}, "bench", {"command line: --bench \"12x\" is not a count (0 to 2147483647); 0 is used"}},
      {{"--delay", "50"}, "play", {"command line: --delay \"50\" is not 1 to 30; the delay of the settings is used"}},
      {{"--hidden-test", "ten"}, "play", {"command line: --hidden-test \"ten\" is not a frame count; ignored"}},
      {{"--mp", "joins"}, "play", {"command line: --mp \"joins\" is neither host nor join; host is used"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"qvz3"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    resetOptions();
    CmdLine cl = parseCommandLine((int)argv.size(), argv.data());
    EXPECT_STREQ(cl.mode, c.mode);
    // Only the first warningCount entries are valid. Comparing whole vectors checks the number,
    // the order and the wording at once.
    std::vector<std::string> got(cl.warnings, cl.warnings + cl.warningCount);
    EXPECT_EQ(got, c.warnings);
  }
  // More ignored arguments than lines: the first ones are named, nothing overflows.
  std::vector<const char*> many(40, "--x");
  // That leaves 39 unknown options after the program name, more than the fixed list of warnings
  // holds. The count must stop at the limit, as it is also the number of entries a reader may use.
  many[0] = "qvz3";
  CmdLine cl = parseCommandLine((int)many.size(), many.data());
  EXPECT_EQ(cl.warningCount, CMDLINE_MAX_WARNINGS);
  resetOptions();
}

// ---------------------------------------------------------------- settings

struct CfgCase {
  // Null means that no settings file exists, which differs from an empty file.
  const char* text;
  int port, delay;
  const char* host;
  // The pad number counts from 0 while the file counts from 1, so "controller 2" is expected as
  // pad 1.
  InputSource p1, p2;
};

TEST(Settings, ReadsWhatMatchesAndIgnoresTheRest) {
  // The first line is one comment of 266 characters: a semicolon, 250 times x and the 15
  // characters of "net_port = 1234". A reader that took it in pieces could find the 1234 in a
  // later piece, so 4321 must win.
  const std::string overlong = std::string(";").append(250, 'x') + "net_port = 1234\nnet_port = 4321\n";
  // Values out of range, unknown keys and keys in another case leave the default in place:
  // NET_PORT = 99 keeps 7845. Two players cannot both hold the keyboard; the later line gets it
  // and the earlier player falls back to automatic.
  const CfgCase cases[] = {
      {nullptr, 7845, 3, "", {SRC_AUTO, 0}, {SRC_AUTO, 0}},
      {"net_port = 0\nnet_delay = 31\n", 7845, 3, "", {SRC_AUTO, 0}, {SRC_AUTO, 0}},
      {"net_port = 65535\nnet_delay=30\n", 65535, 30, "", {SRC_AUTO, 0}, {SRC_AUTO, 0}},
      {"  net_delay\t=\t7   ; comment\nNET_PORT = 99\nvolume = 3\n", 7845, 7, "", {SRC_AUTO, 0}, {SRC_AUTO, 0}},
      {"last_host = 10.1.2.3:7845 ; the last one\n", 7845, 3, "10.1.2.3:7845", {SRC_AUTO, 0}, {SRC_AUTO, 0}},
      {"player1 = controller 2      ; comment\nplayer3 = keyboard\n", 7845, 3, "", {SRC_PAD, 1}, {SRC_AUTO, 0}},
      {"player1 = keyboard\nplayer2 = keyboard\n", 7845, 3, "", {SRC_AUTO, 0}, {SRC_KEYBOARD, 0}},
      {"player2 = controller 9\nplayer1 = controller 8\n", 7845, 3, "", {SRC_PAD, 7}, {SRC_AUTO, 0}},
      // The tail of an overlong line is not read as a line of its own.
      {overlong.c_str(), 4321, 3, "", {SRC_AUTO, 0}, {SRC_AUTO, 0}},
  };
  std::string dir = tempDir();
  setBase(dir);
  for (const CfgCase& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    // Without this the row that stands for a missing file could find a file left in the folder.
    remove((dir + "settings.ini").c_str());
    if (c.text) writeFile(dir + "settings.ini", c.text);
    // Loading changes only what it can read and leaves the rest as it was, so the defaults have to
    // be set first, here as in the other settings tests.
    cfgDefaults();
    cfgLoad();
    EXPECT_EQ(g_cfgPort, c.port);
    EXPECT_EQ(g_cfgDelay, c.delay);
    EXPECT_STREQ(g_lastHost, c.host);
    for (int p = 0; p < 2; p++) {
      const InputSource& want = p ? c.p2 : c.p1;
      EXPECT_EQ(g_playerInput[p].kind, want.kind) << "player " << p + 1;
      EXPECT_EQ(g_playerInput[p].pad, want.pad) << "player " << p + 1;
    }
  }
  cfgDefaults();
}

// In the cut number, "net_port =" and 186 blanks fill 196 characters, so the digits stand at 197
// to 201 and a cut after 199 would leave 123 instead of 12345. The value 4294967297 is 2^32 + 1,
// which would pass as port 1 if it were kept in 32 bits.
TEST(Settings, LinesAreReadWholeAndValuesThatDoNotFitFallBack) {
  // A number cut at the 199th character would be read as its first digits.
  const std::string cutNumber = "net_port =" + std::string(186, ' ') + "12345\n";
  // The longest host that is kept and the first that is not. One of 64 characters is dropped as a
  // whole, because a shortened address would name a different host.
  const std::string host63 = std::string(63, 'h'), host64 = std::string(64, 'h');
  // Texts with a NUL inside are built with an explicit length (35 and 36 bytes); built from the
  // bare literal they would end at the NUL, and the line after it would not be tested. The last
  // row also shows that a final line without a line break is read.
  struct { std::string text; int port, delay; std::string host; InputSource p1; } cases[] = {
      {"net_port = 4294967297\n", 7845, 3, "", {SRC_AUTO, 0}},
      {"net_port = 99999999999999999999999\nnet_delay = 4\n", 7845, 4, "", {SRC_AUTO, 0}},
      {"net_delay = -4294967293\n", 7845, 3, "", {SRC_AUTO, 0}},
      {"net_port = 5\n", 5, 3, "", {SRC_AUTO, 0}},
      // The line with the NUL byte is not read, the next one is.
      {std::string("net_port = 1234\0junk\nnet_delay = 5\n", 35), 7845, 5, "", {SRC_AUTO, 0}},
      {std::string("player1 = keyboard\0\nnet_port = 6000\n", 36), 6000, 3, "", {SRC_AUTO, 0}},
      {cutNumber, 12345, 3, "", {SRC_AUTO, 0}},
      {"last_host = " + host63 + "\n", 7845, 3, host63, {SRC_AUTO, 0}},
      {"last_host = " + host64 + "\nnet_delay = 2\n", 7845, 2, "", {SRC_AUTO, 0}},
      // A device is read by its beginning; what follows is named as ignored.
      {"player1 = keyboard" + std::string(60, ' ') + "x\n", 7845, 3, "", {SRC_KEYBOARD, 0}},
      {"player1 = keyboard   ; " + std::string(300, '-') + "\n", 7845, 3, "", {SRC_KEYBOARD, 0}},
      {std::string(100000, ';') + "\nnet_port = 7000", 7000, 3, "", {SRC_AUTO, 0}},
  };
  std::string dir = tempDir();
  setBase(dir);
  for (const auto& c : cases) {
    // One row is over 100000 characters long, so a failure message shows just its beginning.
    SCOPED_TRACE(c.text.substr(0, 80));
    writeFile(dir + "settings.ini", c.text);
    // Makes sure the bytes after a NUL reached the disk, since a row could otherwise give a result
    // for a shorter file than it describes.
    ASSERT_EQ(readFile(dir + "settings.ini").size(), c.text.size());
    cfgDefaults();
    cfgLoad();
    EXPECT_EQ(g_cfgPort, c.port);
    EXPECT_EQ(g_cfgDelay, c.delay);
    EXPECT_EQ(std::string(g_lastHost), c.host);
    // The kind is enough here: no row chooses a controller, so the pad number plays no part.
    EXPECT_EQ(g_playerInput[0].kind, c.p1.kind);
  }
  cfgDefaults();
}

TEST(Settings, NumbersFollowTheCommandLinesRuleAndKeepTheirComments) {
  // One rule for a number wherever the user types it: the command line's
  // --delay and the file's net_delay take and refuse the same texts (the
  // file's blanks and comment after the value are layout, not the number).
  std::string dir = tempDir();
  setBase(dir);
  // No accepted row may have the value 3, because the check below takes any delay other than the
  // default of 3 as proof that the file's value was used.
  struct { const char* value; bool taken; } numbers[] = {
      {"4", true}, {"+4", true}, {" 4", true}, {"30", true}, {"4x", false}, {"3abc", false}, {"0x4", false},
      {"4.0", false}, {"", false}, {"-4", false}, {"0", false}, {"31", false}, {"2147483652", false},
      {"4 5", false},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    const char* argv[] = {"qvz3", "--delay", c.value};
    // Sets the delay back to 0, which stands for no delay given. A nonzero value after parsing
    // therefore means that this text was accepted.
    resetOptions();
    parseCommandLine(3, argv);
    EXPECT_EQ(g_netDelay != 0, c.taken) << "the command line";
    writeFile(dir + "settings.ini", std::string("net_delay = ") + c.value + "\n");
    cfgDefaults();
    // Only one capture can be open at a time, so each one has to be ended before the next row
    // starts its own.
    testing::internal::CaptureStdout();
    cfgLoad();
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_cfgDelay != 3, c.taken) << "the settings file";
    // Output and acceptance go together: an accepted number is silent and a refused one is
    // reported, so a user's typing error does not pass unnoticed.
    EXPECT_EQ(said.empty(), c.taken) << said;
  }
  resetOptions();
  // A comment may touch the number and the line may end in a carriage return, as in
  // "net_port=3333;x". A second number after a blank spoils the value. An escape byte is printed
  // as the four characters \x1b, so a settings file cannot send control sequences to the terminal.
  struct { const char* text; int port; const char* said; } ports[] = {
      {"net_port = 3333abc\n", 7845, "settings.ini: net_port \"3333abc\" is not a port number (1 to 65535); ignored\n"},
      {"net_port = 3333    ; TCP port a hosted game listens on\n", 3333, ""},
      {"net_port=3333;x\r\n", 3333, ""},
      {"net_port = 3333 3\n", 7845, "settings.ini: net_port \"3333 3\" is not a port number (1 to 65535); ignored\n"},
      {"net_port = \x1b[2J\n", 7845, "settings.ini: net_port \"\\x1b[2J\" is not a port number (1 to 65535); ignored\n"},
  };
  for (const auto& c : ports) {
    SCOPED_TRACE(c.text);
    writeFile(dir + "settings.ini", c.text);
    cfgDefaults();
    testing::internal::CaptureStdout();
    cfgLoad();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
    EXPECT_EQ(g_cfgPort, c.port);
  }
  cfgDefaults();
}

TEST(Settings, PlayerDevicesAreReadByTheirBeginningAndWhatIsNotReadIsNamed) {
  // A device is taken from the beginning of the value, as the menus write it
  // ("controller" and the number after it, with or without a blank); a line
  // says what after it was ignored, or that nothing could be read.
  std::string dir = tempDir();
  setBase(dir);
  // Starts with the closing quote, since each row puts it straight after the value.
  const std::string refused = "\" is not auto, keyboard or controller 1 to 8; ignored\n";
  // The value and the ignored part are passed as they appear on the screen, so a row with an
  // escape byte in its file text hands over the spelled-out form here.
  auto rest = [](const char* value, const char* as, const char* ignored) {
    return std::string("settings.ini: player2 \"") + value + "\" is read as " + as + "; \"" + ignored +
           "\" after it is ignored\n";
  };
  struct {
    const char* value;
    // Numbered from 0, one less than in the text; refused values leave the default, automatic with
    // pad 0.
    InputSource got;
    std::string said;  // the whole output
  } cases[] = {
      {"controller 2", {SRC_PAD, 1}, ""},
      {"controller 2      ; a comment", {SRC_PAD, 1}, ""},
      {"controller\t8", {SRC_PAD, 7}, ""},
      {"controller2", {SRC_PAD, 1}, ""},
      {"controller  02", {SRC_PAD, 1}, ""},
      {"keyboard", {SRC_KEYBOARD, 0}, ""},
      {"  keyboard  ", {SRC_KEYBOARD, 0}, ""},
      {"auto", {SRC_AUTO, 0}, ""},
      {"controller 2junk", {SRC_PAD, 1}, rest("controller 2junk", "controller 2", "junk")},
      {"controller 3 4", {SRC_PAD, 2}, rest("controller 3 4", "controller 3", "4")},
      {"keyboardXYZ", {SRC_KEYBOARD, 0}, rest("keyboardXYZ", "keyboard", "XYZ")},
      {"keyboard\x1b[2J", {SRC_KEYBOARD, 0}, rest("keyboard\\x1b[2J", "keyboard", "\\x1b[2J")},
      {"automatic", {SRC_AUTO, 0}, rest("automatic", "auto", "matic")},
      {"controller 0", {SRC_AUTO, 0}, "settings.ini: player2 \"controller 0" + refused},
      {"controller 9", {SRC_AUTO, 0}, "settings.ini: player2 \"controller 9" + refused},
      {"controller 4294967298", {SRC_AUTO, 0}, "settings.ini: player2 \"controller 4294967298" + refused},
      {"controller", {SRC_AUTO, 0}, "settings.ini: player2 \"controller" + refused},
      {"controller x2", {SRC_AUTO, 0}, "settings.ini: player2 \"controller x2" + refused},
      {"Keyboard", {SRC_AUTO, 0}, "settings.ini: player2 \"Keyboard" + refused},
      {"", {SRC_AUTO, 0}, "settings.ini: player2 \"" + refused},
  };
  // The value 4294967298 is 2^32 + 2 and must not come out as controller 2. Leading zeros are
  // harmless, so "02" is 2. Blanks between the device and the ignored rest are not part of the
  // rest: "controller 3 4" names just "4".
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    writeFile(dir + "settings.ini", std::string("player2 = ") + c.value + "\n");
    cfgDefaults();
    testing::internal::CaptureStdout();
    cfgLoad();
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_playerInput[1].kind, c.got.kind);
    EXPECT_EQ(g_playerInput[1].pad, c.got.pad);
    // A refused value and "auto" leave the player with the same setting, so only the message tells
    // them apart. The comparison is exact, which also catches a warning on a value that was read
    // in full.
    EXPECT_EQ(said, c.said);
  }
  cfgDefaults();
}

TEST(Settings, WriteThenReadReproducesEveryValue) {
  std::string dir = tempDir();
  setBase(dir);
  // The rows cover both ends of each range, ports 1 and 65535 and delays 1 and 30, and the first
  // and last controller. No row gives both players the same device, as reading it back would
  // change one of them.
  struct { int port, delay; const char* host; InputSource p1, p2; } cases[] = {
      {7845, 3, "", {SRC_AUTO, 0}, {SRC_AUTO, 0}},
      {1, 30, "192.168.5.9:7000", {SRC_KEYBOARD, 0}, {SRC_PAD, 7}},
      {65535, 1, "host.example", {SRC_PAD, 0}, {SRC_KEYBOARD, 0}},
  };
  for (const auto& c : cases) {
    cfgDefaults();
    g_cfgPort = c.port;
    g_cfgDelay = c.delay;
    snprintf(g_lastHost, sizeof g_lastHost, "%s", c.host);
    g_playerInput[0] = c.p1;
    g_playerInput[1] = c.p2;
    ASSERT_TRUE(cfgSave());
    // Clears what was set above, so the values checked next must have come from the file.
    cfgDefaults();
    cfgLoad();
    EXPECT_EQ(g_cfgPort, c.port);
    EXPECT_EQ(g_cfgDelay, c.delay);
    EXPECT_STREQ(g_lastHost, c.host);
    EXPECT_EQ(g_playerInput[0].kind, c.p1.kind);
    EXPECT_EQ(g_playerInput[0].pad, c.p1.pad);
    EXPECT_EQ(g_playerInput[1].kind, c.p2.kind);
    EXPECT_EQ(g_playerInput[1].pad, c.p2.pad);
  }
  EXPECT_FALSE(access((dir + "settings.ini.tmp").c_str(), F_OK) == 0) << "temporary file left behind";
  // The file is exactly the six lines.
  cfgDefaults();
  // Saved from the defaults, so the text is fixed down to the blanks that line up the comments. A
  // change to the wording or the layout of the file has to be made in this test too.
  ASSERT_TRUE(cfgSave());
  EXPECT_EQ(readFile(dir + "settings.ini"),
            "; Quillmoor 3 - native: settings (Multiplayer and Controllers menus)\n"
            "net_port = 7845    ; TCP port a hosted game listens on\n"
            "net_delay = 3      ; frames of input delay (2 = same city, 3-4 = far away)\n"
            "last_host = \n"
            "player1 = auto      ; auto (keyboard + first free controller), keyboard, controller N\n"
            "player2 = auto      ; auto (next free controller), keyboard, controller N\n");
}

TEST(Settings, AnAddressWithALineBreakCannotAddLines) {
  std::string dir = tempDir();
  setBase(dir);
  cfgDefaults();
  // Written as it stands, this text would make two lines, and the second would set the port to 1.
  // The save has to end the address at the line break.
  snprintf(g_lastHost, sizeof g_lastHost, "%s", "1.2.3.4\nnet_port = 1");
  ASSERT_TRUE(cfgSave());
  // Without the reset, the old values in memory would pass for values that were read.
  cfgDefaults();
  cfgLoad();
  EXPECT_STREQ(g_lastHost, "1.2.3.4");
  EXPECT_EQ(g_cfgPort, 7845);
}

TEST(Settings, AFailedWriteIsReportedAndKeepsThePreviousFile) {
  std::string dir = tempDir();
  setBase(dir);
  cfgDefaults();
  ASSERT_TRUE(cfgSave());
  std::string before = readFile(dir + "settings.ini");
  // Folders at every name the temporary file may take make the write fail.
  blockTemporaryNames(dir + "settings.ini");
  // Gives the failing save something different to write, so an overwritten file would show. The
  // expected reason is the system's text for a name that is taken.
  g_cfgPort = 1234;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(cfgSave());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "can't write " + dir + "settings.ini (File exists)\n");
  EXPECT_EQ(readFile(dir + "settings.ini"), before);
  cfgDefaults();
}

// ---------------------------------------------------------------- ROM files

std::vector<uint8_t> withCopierHeader(const std::vector<uint8_t>& img) {
  // The 512 header bytes are 0xEE while the image starts with 0, so a loader that kept the header
  // would already differ at the first byte.
  std::vector<uint8_t> h(512 + img.size(), 0xEE);
  memcpy(h.data() + 512, img.data(), img.size());
  return h;
}

// Builds an image that passes the check without a real ROM: it has the right size and a computed
// pattern, and then its CRC-32 is forced to the expected digest.
std::vector<uint8_t> acceptedImage() {
  std::vector<uint8_t> img(ROM_SIZE);
  // Multiplication comes before the shift, so each byte is taken from bits 24 to 31 of the
  // product: 0x00 for i = 0, 0x9E for i = 1 and 0x3C for i = 2. The content varies but is the same
  // on each run.
  for (size_t i = 0; i < img.size(); i++) img[i] = (uint8_t)(i * 2654435761u >> 24);
  // This must come after the filling; any byte changed afterwards would change the checksum again.
  mkrom_forceCrc(img.data(), img.size(), 0x1000, kRomDigest);
  return img;
}

// Stops at once if the file cannot be opened, instead of passing a null stream to fwrite.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

TEST(RomFile, AcceptsOnlyTheExpectedImage) {
  std::string dir = tempDir();
  std::vector<uint8_t> img = acceptedImage();
  // Checks the test's own image first. Should the forcing fail, the test ends here and not with a
  // misleading refusal by the loader.
  ASSERT_EQ(crc32(img.data(), img.size()), kRomDigest);
  std::vector<uint8_t> headered = withCopierHeader(img);
  std::vector<uint8_t> longer = img;
  // One byte too many, and the added byte is zero, so the size alone has to be enough for a
  // refusal.
  longer.push_back(0);
  std::vector<uint8_t> changed = img;
  // One flipped bit in the middle of the 4 MiB. The size stays right, so the file can only be
  // caught by its checksum, and the message then quotes both checksums instead of the byte count.
  changed[0x200000] ^= 1;
  std::vector<uint8_t> shorter(img.begin(), img.end() - 1);
  char changedCrc[80];
  snprintf(changedCrc, sizeof changedCrc, " Its CRC-32 is 0x%08X; the ROM's is 0x%08X.", crc32(changed.data(), changed.size()),
           kRomDigest);
  const std::string sizes = "; the ROM has 4 MiB (4194304 bytes, or 4194816 with a 512-byte copier header).";
  struct { const char* name; const std::vector<uint8_t>* bytes; bool ok; std::string why; } cases[] = {
      {"plain.sfc", &img, true, ""},
      {"headered.smc", &headered, true, ""},
      {"longer.sfc", &longer, false, " It has 4194305 bytes" + sizes},
      {"changed.sfc", &changed, false, changedCrc},
      {"shorter.sfc", &shorter, false, " It has 4194303 bytes" + sizes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + c.name;
    writeBytes(path, *c.bytes);
    testing::internal::CaptureStdout();
    bool ok = loadRom(path.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(out, "");
      // Both accepted files, with and without a header, must leave the same bytes in g_rom.
      EXPECT_EQ(memcmp(g_rom, img.data(), ROM_SIZE), 0) << "copier header not dropped";
    } else {
      EXPECT_EQ(out, path + " is not the Quillmoor 3 (USA) ROM." + c.why + "\n");
    }
  }
  EXPECT_STREQ(romProblem(), "") << "a file that was read but is not the image";
}

TEST(RomFile, WhatCannotBeReadIsRefusedAtOnceWithTheReason) {
  // A FIFO without a writer would hold a plain fopen for ever.
  std::string dir = tempDir();
  ASSERT_EQ(mkfifo((dir + "fifo.sfc").c_str(), 0644), 0);
  mkdir((dir + "folder.sfc").c_str(), 0755);
  // The content is a valid image, so a refusal can come only from the permissions.
  writeBytes(dir + "locked.sfc", acceptedImage());
  chmod((dir + "locked.sfc").c_str(), 0);
  struct { const char* name; const char* why; } cases[] = {
      {"missing.sfc", "No such file or directory"},
      {"fifo.sfc", "not a regular file"},
      {"folder.sfc", "a folder, not a file"},
      {"locked.sfc", geteuid() == 0 ? nullptr : "Permission denied"},  // root reads it anyway
  };
  for (const auto& c : cases) {
    // A row without a reason does not apply to this user and is skipped.
    if (!c.why) continue;
    SCOPED_TRACE(c.name);
    std::string path = dir + c.name;
    testing::internal::CaptureStdout();
    // The limit of one second catches a slow refusal; a load that blocked for good would hang here
    // instead of failing. The unsigned difference stays right even if the tick counter wraps in
    // between.
    uint32_t t0 = SDL_GetTicks();
    EXPECT_FALSE(loadRom(path.c_str()));
    EXPECT_LT(SDL_GetTicks() - t0, 1000u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't open ROM: " + path + " (" + c.why + ")\n");
    // The reason is kept for other parts of the shell as well as printed, and both must be the
    // same text.
    EXPECT_STREQ(romProblem(), c.why);
  }
}

TEST(RomFile, ImportWritesTheImageWithoutHeader) {
  std::string dir = tempDir();
  setBase(dir);
  std::vector<uint8_t> img = acceptedImage();
  std::vector<uint8_t> headered = withCopierHeader(img);
  writeBytes(dir + "in.smc", headered);
  // The import takes no path: it writes the image that the last successful load left in memory, so
  // this has to come first. The source carries a copier header, which shows that the copy is made
  // from the image and not from the file.
  ASSERT_TRUE(loadRom((dir + "in.smc").c_str()));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(importRom());
  std::string target = dir + kRomName;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ROM copied to " + target + "\n");
  std::string copied = readFile(target);
  ASSERT_EQ(copied.size(), ROM_SIZE);
  EXPECT_EQ(memcmp(copied.data(), img.data(), ROM_SIZE), 0);
  // An unwritable folder.
  setBase(dir + "no/such/folder/");
  // The image is still loaded, so only the target can fail. Missing folders are not created, and
  // the message gives the full path and the system's reason.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(importRom());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "can't write " + dir + "no/such/folder/" + kRomName + " (No such file or directory)\n");
}

TEST(RomFile, AtomicWriteReplacesWholeOrNotAtAll) {
  std::string dir = tempDir();
  std::string path = dir + "f.bin";
  ASSERT_TRUE(writeFileAtomic(path.c_str(), "first", 5));
  ASSERT_TRUE(writeFileAtomic(path.c_str(), "second!", 7));
  EXPECT_EQ(readFile(path), "second!");
  // A folder at the temporary file's name: another name is taken.
  ASSERT_EQ(mkdir((path + "." + std::to_string(getpid()) + ".tmp").c_str(), 0755), 0);
  // The first name of the series is taken by a folder, so the write must move on to the next and
  // still succeed.
  ASSERT_TRUE(writeFileAtomic(path.c_str(), "second!", 7));
  EXPECT_EQ(readFile(path), "second!");
  // Shows that the write left the folder alone, and frees the name again: blockTemporaryNames
  // creates it itself and would fail on an existing one.
  EXPECT_EQ(rmdir((path + "." + std::to_string(getpid()) + ".tmp").c_str()), 0);
  blockTemporaryNames(path);
  EXPECT_FALSE(writeFileAtomic(path.c_str(), "third", 5));
  EXPECT_EQ(readFile(path), "second!");
  // With no parent folder there is no place for a temporary file under any name, so the call must
  // report failure.
  EXPECT_FALSE(writeFileAtomic((dir + "nope/f.bin").c_str(), "x", 1));
}

TEST(RomFile, AStaleTemporaryFileIsRemovedOnceItIsOldWhateverHoldsItsNumber) {
  // A copy that is writing its file holds the temporary file's number and
  // touches it within the write; pid 1 (or any reused number) runs for
  // ever, so the number alone would keep a crashed copy's file for good.
  std::string dir = tempDir();
  setBase(dir);
  // Yields a process number that was real and is now free. The child has to be waited for, because
  // an ended child that was not collected still holds its number and would look alive.
  pid_t dead = fork();
  // _exit skips the destructors of static objects; a normal exit would remove the folders this
  // test is using.
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  // Read once, so that all ages are measured from the same moment.
  const time_t now = time(nullptr);
  // Three things decide: the name, whether the process lives and the age. A dead process's file
  // goes even when it is new, and a live one's stays while it is fresh. Past the limit it goes
  // too, even with our own number, and so does one dated in the future.
  struct { std::string name; time_t mtime; bool kept; } cases[] = {
      {"settings.ini." + std::to_string(dead) + ".tmp", now, false},
      {"settings.ini." + std::to_string(getpid()) + ".tmp", now - 5, true},
      {"qvz3.srm.1.tmp", now, true},
      {"qvz3.srm.1.tmp.x", now - 3600, true},  // not a name of ours
      {"settings.ini.1.tmp", now - TEMP_FRESH_SECONDS - 60, false},
      {"qvz3.srm." + std::to_string(getpid()) + ".tmp", now - 86400, false},
      {std::string(kRomName) + ".1.tmp", now + 86400, false},  // another computer's clock
  };
  for (const auto& c : cases) {
    writeFile(dir + c.name, "x");
    // The times are set after the writing, because writing stamps the file with the present time.
    struct timespec times[2] = {{c.mtime, 0}, {c.mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir + c.name).c_str(), times, 0), 0);
  }
  const char* const names[] = {"qvz3.srm", "settings.ini", kRomName};
  testing::internal::CaptureStdout();
  int removed = removeStaleTemps(names, 3);
  // The text is not checked here, but the capture has to be ended before another test can start
  // one.
  testing::internal::GetCapturedStdout();
  int expected = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(access((dir + c.name).c_str(), F_OK) == 0, c.kept) << c.name;
    // Counts the rows that should disappear, four of the seven. The comparison with the returned
    // number then shows that each removal was counted once.
    expected += !c.kept;
  }
  EXPECT_EQ(removed, expected);
}

// ---------------------------------------------------------------- resampler

struct Ring {
  // Interleaved stereo: frame k has its left sample at 2k and its right one at 2k + 1.
  int16_t s[2 * RS_RING_FRAMES] = {};
  // Counts frames modulo 2^16 and is not a position in the ring; the low 10 bits give the slot.
  // Frame 1025 lands in slot 1, that is s[2] and s[3]. As 65536 is a multiple of 1024, the slots
  // run on without a jump when the count wraps.
  uint16_t offset = 0;
  // Appends n frames made by f(position) as the S-DSP would.
  template <class F> void produce(int n, F f) {
    // The callback gets the running frame number and the channel, 0 for left and 1 for right.
    // Older frames are overwritten once the ring is full.
    for (int i = 0; i < n; i++, offset++) {
      s[2 * (offset & 0x3FF)] = f(offset, 0);
      s[2 * (offset & 0x3FF) + 1] = f(offset, 1);
    }
  }
};

TEST(Resampler, NothingUntilANewSourceFrameExists) {
  Ring ring;
  ring.produce(1000, [](uint16_t, int) { return (int16_t)100; });
  Resampler rs;
  // Starting at the present offset makes the 1000 frames already in the ring old. The first pull
  // therefore returns 0 frames rather than repeating them.
  rs_initRing(&rs, ring.offset, 48000);
  int16_t out[64];
  EXPECT_EQ(rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 32), 0);
  ring.produce(1, [](uint16_t, int) { return (int16_t)100; });
  EXPECT_GT(rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 32), 0);
}

TEST(Resampler, ConstantInput) {
  // Filter off: exactly the constant. On: the taps sum to 0.999998, so the
  // result truncates one step towards zero (and zero stays zero).
  struct { int16_t left, right; bool console; int16_t wantL, wantR; } cases[] = {
      {1000, -1000, false, 1000, -1000}, {1000, -1000, true, 999, -999},
      {32767, -32768, false, 32767, -32768}, {32767, -32768, true, 32766, -32767},
      {0, 1, true, 0, 0},
  };
  for (const auto& c : cases) {
    Ring ring;
    auto f = [&](uint16_t, int ch) { return ch ? c.right : c.left; };
    // These frames come before the start and give the interpolation a constant past. With an empty
    // ring behind it, the first outputs would climb from zero and miss the exact values.
    ring.produce(100, f);
    Resampler rs;
    rs_initRing(&rs, ring.offset, 48000);
    rs.console = c.console;
    // At 32040 source frames a second, 534 frames make 534 × 48000 / 32040 = 800 output frames,
    // which fits the buffer of 1000 and explains the lower limit of 700.
    ring.produce(534, f);
    int16_t out[2 * 1000];
    int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 1000);
    ASSERT_GT(n, 700);
    for (int i = 0; i < n; i++) {
      ASSERT_EQ(out[2 * i], c.wantL) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], c.wantR) << "frame " << i;
    }
  }
}

TEST(Resampler, OvershootIsClampedNotWrapped) {
  // Two frames at +full scale, two at -full scale: the cubic overshoots
  // beyond 16 bits between equal neighbours.
  Ring ring;
  // Bit 1 of the position gives the pattern high, high, low, low. A cubic with weights -1, 9, 9
  // and -1 over 16 gives 1.25 times full scale halfway between two highs that have lows around
  // them, about 40958.
  auto f = [](uint16_t pos, int) { return (int16_t)((pos & 2) ? -32768 : 32767); };
  ring.produce(16, f);
  Resampler rs;
  rs_initRing(&rs, ring.offset, 64080);  // step 0.5: every other point is a midpoint
  rs.console = false;
  ring.produce(200, f);
  int16_t out[2 * 512];
  int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 512);
  ASSERT_GT(n, 300);
  // Each 4 source frames give 8 outputs: 2 on high samples, 1 clamped midpoint between highs, the
  // same for lows, and 2 midpoints near zero. Clamping thus makes 3/8 of the outputs full high,
  // and wrapping would leave 2/8. With about 400 outputs that is 150 against 100, and the limit of
  // n / 4 + 10 = 110 lies between.
  int clampedHigh = 0, clampedLow = 0;
  for (int i = 0; i < n; i++) {
    clampedHigh += out[2 * i] == 32767;
    clampedLow += out[2 * i] == -32768;
  }
  // Without clamping the midpoints between +A,+A come out near -24578
  // (40958 wrapped) and those between -A,-A near +24577.
  EXPECT_GT(clampedHigh, n / 4 + 10);
  EXPECT_GT(clampedLow, n / 4 + 10);
}

TEST(Resampler, BacklogResumesFromTheNewest900Frames) {
  Ring ring;
  // Each sample carries its own slot number, negated on the right, so an output value tells which
  // source frame it came from.
  auto ramp = [](uint16_t pos, int ch) { return (int16_t)(ch ? -(pos & 0x3FF) : (pos & 0x3FF)); };
  Resampler rs;
  rs_initRing(&rs, ring.offset, 48000);
  rs.console = false;
  ring.produce(1000, ramp);  // more than the ring after a long pause... of the pull
  int16_t out[2 * 4096];
  int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 4096);
  // The first output frame is the source frame 900 back from the newest.
  uint16_t first = (uint16_t)(ring.offset - 900);
  // With 1000 frames produced from offset 0, the first is frame 100, so the left sample is 100 and
  // the right one -100.
  EXPECT_EQ(out[0], (int16_t)(first & 0x3FF));
  EXPECT_EQ(out[1], (int16_t)-(first & 0x3FF));
  // The step is 32040 / 48000 = 0.6675 source frames per output. The interpolation needs
  // neighbours, so about 895 of the 900 frames can be used, which makes about 1341 outputs.
  EXPECT_NEAR(n, (900 - 5) / (32040.0 / 48000), 2);
}

TEST(Resampler, SampleCounterWrapsAt16Bits) {
  Ring ring;
  // After the 16 frames below, the count stands at 0xFFD0, and 64 more take it through zero to
  // 0x0010.
  ring.offset = 0xFFC0;
  ring.produce(16, [](uint16_t, int) { return (int16_t)7; });
  Resampler rs;
  rs_initRing(&rs, ring.offset, 48000);
  ring.produce(0x40, [](uint16_t, int) { return (int16_t)7; });  // crosses 0xFFFF -> 0
  ASSERT_LT(ring.offset, 0x100);
  int16_t out[2 * 512];
  int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 512);
  // The resampler's own count starts at 10 and grows by the difference of two 16-bit offsets, so
  // crossing zero adds 64 and not a huge or negative number. Those 64 frames give about 96
  // outputs.
  EXPECT_EQ(rs.write, 10u + 0x40);
  EXPECT_NEAR(n, 0x40 / (32040.0 / 48000), 2);
}

TEST(Resampler, ConsumesWhatIsProducedAt48k) {
  Ring ring;
  Resampler rs;
  rs_initRing(&rs, ring.offset, 48000);
  int16_t out[2 * 4096];
  long total = 0, produced = 0;
  for (int frame = 0; frame < 600; frame++) {
    // Two pulls of 534 for each one of 535. They give about 800 and 801.5 output frames, well
    // inside the limits checked below.
    int k = frame % 3 ? 534 : 535;  // ~32040 / 60.0988
    ring.produce(k, [](uint16_t p, int) { return (int16_t)(p * 37); });
    produced += k;
    int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 4096);
    EXPECT_GT(n, 790);
    EXPECT_LT(n, 810);
    total += n;
  }
  // The tolerance of 3 frames is for the whole run of about 480300 outputs, not for each pull. A
  // fraction lost at each pull would add up over 600 pulls and be heard as drift.
  EXPECT_NEAR(total, produced * 48000.0 / 32040, 3);
  // With no room in the output the pull must return 0 and write nothing.
  EXPECT_EQ(rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 0), 0);
}

// The running counts wrap after 2^32 source frames (37 hours of play): the
// pulls across the wrap give what the same pulls give far from it, frame for
// frame, pulled as the play loop pulls.
TEST(Resampler, RunningCountsGiveTheSameSoundAcrossTheirWrap) {
  struct {
    const char* what;
    uint32_t shortOfWrap;  // write's distance from 2^32 at the start
    int pause;             // frames produced before the first pull, as after a stall
  } cases[] = {
      {"the wrap a few seconds into play", 67296, 534},
      {"the wrap in the first pull", 300, 534},
      {"the wrap in a pull after a stall", 300, 1000},
      {"read just short of the wrap too", 6, 534},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ring ring;
    // Both read the same ring and differ only in where their counts stand, so any difference in
    // the output comes from the wrap.
    Resampler far, near;
    rs_initRing(&far, ring.offset, 48000);
    rs_initRing(&near, ring.offset, 48000);
    // Unsigned arithmetic places near.write exactly shortOfWrap below 2^32. Read is moved by the
    // same amount, because the distance between the two is the backlog still to be played.
    const uint32_t shift = 0u - c.shortOfWrap - near.write;
    near.read += shift;
    near.write += shift;
    int16_t outFar[2 * 4096], outNear[2 * 4096];
    bool wrapped = false;
    for (int frame = 0; frame < 200; frame++) {
      // The first round may bring in a longer piece. With 1000 frames it exceeds the 900 that a
      // pull keeps, so the jump ahead is tested across the wrap as well.
      int k = frame ? (frame % 3 ? 534 : 535) : c.pause;
      ring.produce(k, [](uint16_t p, int ch) { return (int16_t)(p * (ch ? 37 : -91)); });
      const uint32_t before = near.write;
      int n = rs_pullRing(&far, ring.s, ring.offset, 1.0, outFar, 4096);
      ASSERT_EQ(rs_pullRing(&near, ring.s, ring.offset, 1.0, outNear, 4096), n) << "frame " << frame;
      ASSERT_EQ(memcmp(outFar, outNear, sizeof(int16_t) * 2 * n), 0) << "frame " << frame;
      ASSERT_GT(n, frame ? 790 : 0) << "frame " << frame;
      // An unsigned count that has become smaller has passed 2^32. In the first row this takes
      // about 126 rounds of some 534 frames, within the 200 played.
      wrapped |= near.write < before;
    }
    // Guards the test itself: without a wrap, equal output would prove nothing.
    EXPECT_TRUE(wrapped) << "the counts did not reach the wrap";
  }
}

// ---- sound while no frame makes any ----------------------------------------

namespace {

// The game's sound at 48 kHz: a chord, as music is.
int16_t chord(uint32_t i, int ch) {
  // i counts output frames, so consecutive calls give a continuous wave. The channels share one
  // tone and differ in the second, which would reveal swapped channels. The peaks add up to 9000
  // at most, far from the 16-bit limits.
  const double t = i / 48000.0;
  return (int16_t)(6000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * (ch ? 660 : 550) * t));
}

// The largest step between two neighbouring output frames of a channel.
int largestStep(const std::vector<int16_t>& s) {
  int most = 0;
  // The samples are interleaved, so the previous sample of the same channel is two places back. An
  // input of less than two frames gives 0.
  for (size_t i = 2; i < s.size(); i++) most = std::max(most, std::abs(s[i] - s[i - 2]));
  return most;
}

}  // namespace

TEST(SoundFill, AWaitIsFilledWithSoundThatJoinsTheGamesWithoutAStep) {
  struct Case {
    const char* name;
    int frameSound;  // output frames a frame makes
    int wait;        // output frames between two frames' sound
  };
  const Case cases[] = {
      {"held to 30 frames a second", 800, 800},
      {"held to 15 frames a second", 800, 2400},
      {"a wait of a device buffer", 800, 512},
      {"a wait of a second", 800, 48000},
  };
  std::vector<int16_t> own;
  for (uint32_t i = 0; i < 48000; i++) own.insert(own.end(), {chord(i, 0), chord(i, 1)});
  // The measure for the joins: how far the chord moves between neighbouring frames when nothing
  // interrupts it.
  const int natural = largestStep(own);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundFill f;
    sf_init(&f);
    std::vector<int16_t> out, buf(2 * 48000);
    // Not advanced during a wait, so the chord resumes at the phase where it stopped. The fill
    // therefore has to meet the next frame's sound at a point it could not know beforehand.
    uint32_t made = 0;  // the game's sound goes on where it stopped
    uint64_t filled = 0;
    for (int frame = 0; frame < 12; frame++) {
      for (int i = 0; i < c.frameSound; i++, made++) {
        buf[2 * i] = chord(made, 0);
        buf[2 * i + 1] = chord(made, 1);
      }
      // The frame's sound may be changed in place to join the fill before it, so it has to be
      // collected after this call.
      sf_frame(&f, buf.data(), c.frameSound);
      out.insert(out.end(), buf.begin(), buf.begin() + 2 * c.frameSound);
      // The wait is filled in pieces of up to 512 frames, so the fill has to carry its state from
      // call to call: 800 becomes 512 + 288, and 2400 becomes four times 512 + 352.
      for (int left = c.wait; left > 0; left -= 512) {
        const int k = std::min(left, 512);
        sf_fill(&f, buf.data(), k);
        out.insert(out.end(), buf.begin(), buf.begin() + 2 * k);
        filled += k;
      }
    }
    // Silence between the frames would step by the sound's whole height.
    EXPECT_LE(largestStep(out), natural * 3 / 2) << "the sound's own largest step is " << natural;
    EXPECT_EQ(f.filled, filled);
    // Each round ends with a wait, so the last frame collected belongs to the fill.
    if (c.wait >= SF_FADE_FRAMES) {
      // A long wait fades to silence, rather than repeating a note for ever.
      const size_t end = out.size() - 2;
      EXPECT_EQ(out[end], 0);
      EXPECT_EQ(out[end + 1], 0);
    }
  }
}

TEST(SoundFill, TheGamesOwnSoundPassesUnchanged) {
  SoundFill f;
  sf_init(&f);
  uint32_t made = 0;
  for (int frame = 0; frame < 10; frame++) {
    int16_t buf[2 * 801];
    for (int i = 0; i < 801; i++, made++) buf[2 * i] = chord(made, 0), buf[2 * i + 1] = chord(made, 1);
    int16_t before[2 * 801];
    // sf_frame works on the buffer itself, so the comparison needs a copy made before the call.
    memcpy(before, buf, sizeof buf);
    sf_frame(&f, buf, 801);
    ASSERT_EQ(memcmp(buf, before, sizeof buf), 0) << "frame " << frame;
  }
  // Frames that follow each other without a wait need no joining, and the count of filled frames
  // must stay at 0.
  EXPECT_EQ(f.filled, 0u);
}

// ---------------------------------------------------------------- WAV header

TEST(Wav, HeaderBytes) {
  uint8_t h[44];
  // 800 frames of 4 bytes make 3200 data bytes (0x0C80), and the RIFF size is 36 more, 3236
  // (0x0CA4). The byte rate is 48000 × 4 = 192000 (0x2EE00). All numbers are stored low byte
  // first.
  wavHeaderRate(h, 800, 48000);
  const uint8_t want[44] = {'R', 'I', 'F', 'F', 0xA4, 0x0C, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0,
                            4, 0, 16, 0, 'd', 'a', 't', 'a', 0x80, 0x0C, 0, 0};
  EXPECT_EQ(memcmp(h, want, 44), 0);
  wavHeaderRate(h, 0, 32040);
  // With no sound the RIFF size is still 36, the part of the header that follows the size field.
  EXPECT_EQ(h[4] | h[5] << 8, 36);
  EXPECT_EQ(h[24] | h[25] << 8 | h[26] << 16, 32040);
  EXPECT_EQ(h[40] | h[41] << 8, 0);
}

// ---------------------------------------------------------------- bot input

constexpr uint16_t M(int b) { return (uint16_t)(1u << b); }

TEST(Bot, ScriptedPartsArePureFunctionsOfTheFrame) {
  // Most presses are checked at their edges: START is down at 600 and 601 and up at 602, and B is
  // down from 3900 + 460 to 3900 + 463 and up one frame later. The last two rows go backwards,
  // from 7516 to 7502, so an answer cannot depend on the calls before it.
  struct { uint32_t frame; uint16_t want; } cases[] = {
      {0, 0}, {599, 0}, {600, M(BTN_START)}, {601, M(BTN_START)}, {602, 0},
      {660, M(BTN_B)}, {720, M(BTN_START)}, {1499, 0}, {1500, M(BTN_B)}, {1501, M(BTN_B)},
      {1502, 0}, {1699, 0}, {3900, 0}, {3900 + 460, M(BTN_B)}, {3900 + 463, M(BTN_B)},
      {3900 + 464, 0}, {3900 + 1708, M(BTN_RIGHT)}, {3900 + 1767, M(BTN_RIGHT)},
      {3900 + 1768, M(BTN_DOWN)}, {3900 + 1900, M(BTN_DOWN) | M(BTN_RIGHT)},
      {3900 + 2623, M(BTN_B)}, {6923, 0},
      {7400, M(BTN_START)}, {7440, M(BTN_START)},
      {7500, M(BTN_B)}, {7516, M(BTN_A)}, {7502, 0},
  };
  // Two passes with different seeds must give the same buttons, which shows that these stretches
  // do not draw on the random numbers.
  for (int pass = 0; pass < 2; pass++) {
    botReset(pass ? 999 : 12345);
    for (const auto& c : cases) EXPECT_EQ(botButtons(c.frame), c.want) << "frame " << c.frame;
  }
}

TEST(Bot, RandomRunsFollowTheSeed) {
  auto run = [](uint32_t seed) {
    botReset(seed);
    std::vector<uint16_t> v;
    // Covers the stretch between the scripted parts, one call per frame in rising order. The
    // random state moves on with the calls, so runs can only be compared when they ask for the
    // same frames in the same order.
    for (uint32_t f = 1700; f < 3900; f++) v.push_back(botButtons(f));
    return v;
  };
  std::vector<uint16_t> a = run(12345), b = run(12345), c = run(777);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (size_t i = 0; i < a.size(); i++) {
    uint32_t f = 1700 + (uint32_t)i;
    // Leaves out the frames in which the bot does something other than run: the first 120 of each
    // 1500 and two single frames in each 3000. In the stretch tested here, that means frames 3000
    // to 3119.
    bool run = f % 1500 >= 120 && f % 3000 != 1400 && f % 3000 != 1440;
    if (!run) continue;
    EXPECT_TRUE(a[i] & M(BTN_Y)) << "a run always holds Y, frame " << f;
    // B must be up for the first 4 of each 24 frames, for example 1704 to 1707, so that a later
    // jump is a new press and not one long hold.
    if (f % 24 < 4) {
      EXPECT_FALSE(a[i] & M(BTN_B)) << "B not released at frame " << f;
    }
  }
}

// ---------------------------------------------------------------- controls

struct Devices { bool kb; int slot; };

TEST(Controls, ResolutionFollowsTheChoices) {
  // Each step makes a choice (player -1: none) with a number of connected
  // controllers and checks what both players then use.
  struct { int player; InputKind kind; int pad; int connected; Devices p1, p2; } steps[] = {
      {-1, SRC_AUTO, 0, 1, {true, 0}, {false, -1}},
      {-1, SRC_AUTO, 0, 2, {true, 0}, {false, 1}},
      {0, SRC_PAD, 1, 2, {false, 1}, {false, 0}},
      {1, SRC_PAD, 1, 2, {true, 0}, {false, 1}},
      {0, SRC_KEYBOARD, 0, 2, {true, -1}, {false, 1}},
      {1, SRC_KEYBOARD, 0, 2, {false, 0}, {true, -1}},
      {1, SRC_PAD, 9, 2, {false, 0}, {true, -1}},   // out of range: ignored
      {2, SRC_KEYBOARD, 0, 2, {false, 0}, {true, -1}},  // no such player
      {1, SRC_PAD, 1, 0, {true, -1}, {false, 1}},   // chosen pad unplugged: choice stays
      {-1, SRC_AUTO, 0, 0, {true, -1}, {false, 1}},
  };
  // The steps build on each other, as each one keeps the choices made before, so their order
  // matters and the first needs a known start.
  g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    // Only -1 means no choice. Player 2 is passed on deliberately, to show that a number outside 0
    // and 1 changes nothing.
    if (s.player >= 0 || s.player < -1) controls_choose(s.player, s.kind, s.pad);
    bool open[CONTROLS_SLOTS] = {};
    // Controllers fill the slots from 0 upwards, so 2 connected means that slots 0 and 1 are open.
    for (int k = 0; k < s.connected; k++) open[k] = true;
    for (int p = 0; p < 2; p++) {
      bool kb;
      int slot;
      // The open slots are passed in, so no real controller is needed. A device taken by one
      // player is lost to the other: when player 2 picks controller 2, which player 1 had chosen,
      // player 1 returns to automatic and gets the keyboard and slot 0. Slot -1 means no
      // controller.
      controls_resolveWith(g_playerInput, open, p, &kb, &slot);
      const Devices& want = p ? s.p2 : s.p1;
      EXPECT_EQ(kb, want.kb) << "player " << p + 1;
      EXPECT_EQ(slot, want.slot) << "player " << p + 1;
    }
  }
  g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
}

TEST(Controls, TextsReadBackAndOppositeDirectionsCancel) {
  const InputSource choices[][2] = {
      {{SRC_AUTO, 0}, {SRC_AUTO, 0}},    {{SRC_KEYBOARD, 0}, {SRC_PAD, 7}},
      {{SRC_PAD, 0}, {SRC_PAD, 1}},      {{SRC_PAD, 3}, {SRC_KEYBOARD, 0}},
  };
  for (const auto& c : choices) {
    g_playerInput[0] = c[0];
    g_playerInput[1] = c[1];
    char t1[32], t2[32];
    // Both texts are made before the reset below, which wipes the choices they describe.
    controls_toText(0, t1, sizeof t1);
    controls_toText(1, t2, sizeof t2);
    g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
    controls_fromText(0, t1);
    controls_fromText(1, t2);
    for (int p = 0; p < 2; p++) {
      EXPECT_EQ(g_playerInput[p].kind, c[p].kind) << t1 << " / " << t2;
      EXPECT_EQ(g_playerInput[p].pad, c[p].pad) << t1 << " / " << t2;
    }
  }
  g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
  controls_fromText(0, "controller 9");
  // Both players are automatic at this point, so if either text were accepted, the kind would no
  // longer be automatic.
  controls_fromText(0, "gamepad");
  EXPECT_EQ(g_playerInput[0].kind, SRC_AUTO);

  const uint16_t L = M(BTN_LEFT), R = M(BTN_RIGHT), U = M(BTN_UP), D = M(BTN_DOWN), B = M(BTN_B);
  // Each axis is treated by itself: left and right with up leaves up. A diagonal is no
  // contradiction and stays. With all 12 buttons down both pairs cancel, and the other 8 remain.
  struct { uint16_t in, out; } masks[] = {
      {L | R, 0}, {U | D, 0}, {L | R | U, U}, {L | R | U | D | B, B}, {L | U, L | U}, {0xFFF, 0xFFF & ~(L | R | U | D)},
  };
  for (const auto& m : masks) EXPECT_EQ(controls_clean(m.in), m.out) << std::hex << m.in;
}

}  // namespace
