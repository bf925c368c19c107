// The parts of start-up that need no machine: the command line and the
// settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls.h"
#include "modes.h"
#include "online_glue.h"
#include "options.h"
#include "play.h"
#include "battery.h"
#include "settings.h"
#include "../support/shell_files.h"
#include "../support/temp_dir.h"

namespace {

// ---------------------------------------------------------------- command line

// "qvz3 ARGS..." parsed with every option at its default first.
CmdLine parseAfresh(const std::vector<const char*>& args) {
  // The parser takes argv[0] as the program's name and doesn't read it as an argument, so the name
  // goes in front. The array ends with this call, but the texts it points to in these tests are
  // literals, so pointers kept by the parser stay good for the checks made after it.
  std::vector<const char*> argv = {"qvz3"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The parser leaves much of its result in globals such as g_netHost and g_netDelay. Without this
  // reset a case would still see the options of the case before it.
  resetOptions();
  return parseCommandLine((int)argv.size(), argv.data());
}

// Turns a case's arguments into the label of its failures. No arguments give an empty label.
std::string joined(const std::vector<const char*>& args) {
  std::string line;
  for (const char* a : args) line += std::string(a) + " ";
  return line;
}

// One command line and the state expected after it. A null text means the option was not given,
// which is not the same as an empty one: "--host" without a port gives "" while no --host at all
// gives null. In mp, 0 is no --mp, 1 is host and 2 is join.
struct ArgCase {
  std::vector<const char*> args;
  const char* mode;
  int frames;
  const char* rom;
  const char* host;
  const char* join;
  int delay;
  int mp;
  int hidden;
  bool shots, audioOld, filter, loopback;
};

// The parser goes through the arguments once, and a later mode replaces an earlier one: "--trace
// 100 --bench 50" ends as bench with 50 frames. A mode that takes no count leaves the count
// already read, so "--bench 50 --interp" is interp with 50. The value of --host is optional: in
// "--host --delay 4" the next option is not swallowed as a port, and the delay is still read as 4.
TEST(CommandLine, LeftToRightLastWinsUnknownIgnored) {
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
  // Some rows pin the fallbacks: "--sprites -5" keeps the mode but runs with 0 frames, and "--mp
  // joins" counts as host, since only the exact word join gives 2.
  for (const ArgCase& c : cases) {
    SCOPED_TRACE(joined(c.args));
    CmdLine cl = parseAfresh(c.args);
    EXPECT_STREQ(modeName(cl.mode), c.mode);
    EXPECT_EQ(cl.frames, c.frames);
    // Tells null from empty, which a comparison of contents alone can't, and never hands a null
    // pointer to strcmp.
    auto sameText = [](const char* got, const char* want) {
      return want ? got && !strcmp(got, want) : got == nullptr;
    };
    // The path is given out twice, in the returned struct and in g_romArg. Both must name the last
    // --rom: with a.sfc and then b.sfc, b.sfc.
    EXPECT_TRUE(sameText(cl.romPath, c.rom));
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
  // The globals outlive the test, so the options of the last row are cleared for whatever runs
  // next in the same process.
  resetOptions();
}

// A value that can't be used and a value that isn't there are treated differently. "--trace -1"
// still selects trace, with 0 as its count, while a bare "--trace" selects nothing and the mode
// stays play.
TEST(CommandLine, EveryIgnoredArgumentOrUnusableCountIsNamed) {
  // An empty list of warnings is a check too: the line must be accepted in silence.
  struct Case {
    std::vector<const char*> args;
    const char* mode;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"--bench", "50", "--shots", "--host", "9000", "--delay", "4", "--mp", "join"}, "bench", {}},
      {{"--import"}, "play", {"command line: --import needs the file to import, as in --import PATH; nothing was done"}},
      {{"--trace"}, "play", {"command line: --trace needs a count, as in --trace N; nothing was done"}},
      {{"--hidden-test"}, "play", {"command line: --hidden-test needs a value; ignored"}},
      {{"--rom"}, "play", {"command line: --rom needs a value; ignored"}},
      {{"--mp"}, "play", {"command line: --mp needs a value; ignored"}},
      {{"--bogus", "--interp"}, "interp", {"command line: \"--bogus\" is not an option of this program; ignored"}},
      {{"--nettest", "host"},
       "play",
       {"command line: --nettest needs a role, an address and a frame count; nothing was done",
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
  // One mistake can give several lines. "--nettest host" lacks two of its three values, so the
  // option is named first and then "host", which is read again as an argument of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    CmdLine cl = parseAfresh(c.args);
    EXPECT_STREQ(modeName(cl.mode), c.mode);
    // Only the first warningCount entries of the array are filled in for this parse. Comparing
    // them as a whole list checks the wording, the number and the order at once.
    std::vector<std::string> got(cl.warnings, cl.warnings + cl.warningCount);
    EXPECT_EQ(got, c.warnings);
  }
  // More ignored arguments than lines: the first ones are named, nothing overflows.
  std::vector<const char*> many(40, "--x");
  // The first slot is the program's name, which leaves 39 unknown arguments. The check below thus
  // needs CMDLINE_MAX_WARNINGS to be 39 or less; raise the 40 if that limit grows beyond it.
  many[0] = "qvz3";
  // Called directly, as the list already has its program name. Options left by the last case don't
  // matter here, because only the number of warnings is looked at.
  CmdLine cl = parseCommandLine((int)many.size(), many.data());
  EXPECT_EQ(cl.warningCount, CMDLINE_MAX_WARNINGS);
  resetOptions();
}

// An option that says what to do in place of playing, without its value,
// leaves nothing to do: the program ends (usageError). One that only
// changes how the game plays is ignored, and the game plays.
TEST(CommandLine, AModeWithoutItsValueIsAUsageError) {
  // The row "--bench 5 --trace" shows that a complete mode earlier on the line does not make up
  // for a later one without its value: the program still ends.
  struct Case {
    std::vector<const char*> args;
    bool ends;
  } cases[] = {
      {{"--import"}, true},       {{"--bench", "5", "--trace"}, true}, {{"--find-hosts"}, true},
      {{"--nettest", "host"}, true}, {{"--sprites"}, true},           {{"--rom"}, false},
      {{"--mp"}, false},          {{"--delay"}, false},                {{"--hidden-test"}, false},
      {{"--import", "x.sfc"}, false}, {{"--bogus"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    // The mode can't tell these cases apart, since a bare "--import" and a bare "--rom" both leave
    // it at play. usageError is what separates them.
    EXPECT_EQ(parseAfresh(c.args).usageError, c.ends);
  }
  resetOptions();
}

// ---------------------------------------------------------------- settings

struct CfgCase {
  // The contents of settings.ini, or null for a folder without the file. That differs from a file
  // with nothing usable in it, though both end in the defaults.
  const char* text;
  int port, delay;
  const char* host;
  // Controllers are counted from 1 in the file and from 0 in pad: "controller 2" is {SRC_PAD, 1}.
  InputSource p1, p2;
};

// The rows also fix that names are matched in their own case (NET_PORT = 99 leaves 7845) and that
// the keyboard has one owner: when both players ask for it, the later line gets it and player 1
// goes back to auto.
TEST(Settings, ReadsWhatMatchesAndIgnoresTheRest) {
  // A comment line of 266 characters that ends in what looks like a port setting, then a real
  // setting. The string is kept in a variable because its row holds only a pointer into it, so it
  // must live as long as the table.
  const std::string overlong = std::string(";").append(250, 'x') + "net_port = 1234\nnet_port = 4321\n";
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
  // The folder's path ends in a separator, as file names are added straight to it. setBase has to
  // come before the loads, so that sramFolders() leads to this folder and not to a player's real
  // settings.
  std::string dir = tempDir();
  setBase(dir);
  for (const CfgCase& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    // The row without a file needs the folder empty, wherever in the table it stands.
    remove((dir + "settings.ini").c_str());
    if (c.text) writeFile(dir + "settings.ini", c.text);
    // A refused line leaves the value as it was, so the defaults must be in place before the load.
    // Otherwise "net_port = 0" would show the port of the row before it instead of 7845.
    cfgDefaults(g_settings);
    cfgLoad(sramFolders(), g_settings);
    EXPECT_EQ(g_settings.port, c.port);
    EXPECT_EQ(g_settings.delay, c.delay);
    EXPECT_STREQ(g_settings.lastHost, c.host);
    // The devices are kept in g_playerInput, outside g_settings, but must start afresh as well:
    // the last row expects auto for player 1 right after a row that gave it controller 8.
    for (int p = 0; p < 2; p++) {
      const InputSource& want = p ? c.p2 : c.p1;
      EXPECT_EQ(g_playerInput[p].kind, want.kind) << "player " << p + 1;
      EXPECT_EQ(g_playerInput[p].pad, want.pad) << "player " << p + 1;
    }
  }
  cfgDefaults(g_settings);
}

// In cutNumber the digits are characters 197 to 201 of the line. A reader that stopped after 199
// would see 123, which is a legal port, and the mistake would pass without any message.
TEST(Settings, LinesAreReadWholeAndValuesThatDoNotFitFallBack) {
  // A number cut at the 199th character would be read as its first digits.
  const std::string cutNumber = "net_port =" + std::string(186, ' ') + "12345\n";
  // 63 characters is the longest address these rows expect to be kept. One of 64 is dropped whole,
  // not shortened, since a shortened address would name another host.
  const std::string host63 = std::string(63, 'h'), host64 = std::string(64, 'h');
  // The text is a std::string because two rows hold a NUL byte. Their lengths, 35 and 36, are
  // given by hand, as a string built from the bare literal would stop at the NUL; edit the text
  // and the length together. Another row guards against wrapping: 4294967297 cut to 32 bits would
  // be port 1.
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
  // The row of 100000 semicolons ends without a line break after "net_port = 7000", so it also
  // checks that an unfinished last line is read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    writeFile(dir + "settings.ini", c.text);
    // Makes sure that the file really holds the NUL bytes and the long lines. If the helper had
    // cut the text, the checks below would be about another file.
    ASSERT_EQ(readFile(dir + "settings.ini").size(), c.text.size());
    cfgDefaults(g_settings);
    cfgLoad(sramFolders(), g_settings);
    EXPECT_EQ(g_settings.port, c.port);
    EXPECT_EQ(g_settings.delay, c.delay);
    EXPECT_EQ(std::string(g_settings.lastHost), c.host);
    // Only player 1 is compared, as no row of this table names player 2.
    EXPECT_EQ(g_playerInput[0].kind, c.p1.kind);
  }
  cfgDefaults(g_settings);
}

TEST(Settings, NumbersFollowTheCommandLinesRuleAndKeepTheirComments) {
  // One rule for a number wherever the user types it: the command line's
  // --delay and the file's net_delay take and refuse the same texts (the
  // file's blanks and comment after the value are layout, not the number).
  std::string dir = tempDir();
  setBase(dir);
  // No accepted value here is 3. That is the default delay, and the check on the file tells
  // "taken" from "refused" by whether the delay has moved away from it.
  struct { const char* value; bool taken; } numbers[] = {
      {"4", true}, {"+4", true}, {" 4", true}, {"30", true}, {"4x", false}, {"3abc", false}, {"0x4", false},
      {"4.0", false}, {"", false}, {"-4", false}, {"0", false}, {"31", false}, {"2147483652", false},
      {"4 5", false},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    const char* argv[] = {"qvz3", "--delay", c.value};
    resetOptions();
    parseCommandLine(3, argv);
    // After resetOptions a g_netDelay of 0 means that no delay was given. As 0 is not a legal
    // delay, it can't be mistaken for one that was taken.
    EXPECT_EQ(g_netDelay != 0, c.taken) << "the command line";
    writeFile(dir + "settings.ini", std::string("net_delay = ") + c.value + "\n");
    cfgDefaults(g_settings);
    // The capture starts right before the load, so that it holds the load's output alone. It has
    // to be ended by GetCapturedStdout before the next row starts another.
    testing::internal::CaptureStdout();
    cfgLoad(sramFolders(), g_settings);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_settings.delay != 3, c.taken) << "the settings file";
    // Output must appear exactly when the value is refused. An empty value counts as refused, so
    // "net_delay = " with nothing after it has to be named too.
    EXPECT_EQ(said.empty(), c.taken) << said;
  }
  resetOptions();
  // Here the whole message is compared, not just whether there is one. The escape character in the
  // last row must come out as the four visible characters \x1b, so that text from the file can't
  // control the terminal it is printed on.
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
    cfgDefaults(g_settings);
    testing::internal::CaptureStdout();
    cfgLoad(sramFolders(), g_settings);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
    EXPECT_EQ(g_settings.port, c.port);
  }
  cfgDefaults(g_settings);
}

TEST(Settings, APortFollowsTheRuleOfAPortOnTheCommandLine) {
  // --host PORT and the port of a --join address are read as net_port is:
  // one text is a port everywhere or nowhere.
  std::string dir = tempDir();
  setBase(dir);
  // port 0: not a port.
  struct { const char* value; int port; } ports[] = {
      {"7845", 7845}, {"+7845", 7845}, {" 7845", 7845}, {"07845", 7845}, {"1", 1},  {"65535", 65535},
      {"0", 0},       {"65536", 0},    {"-7845", 0},    {"7845x", 0},    {"0x1EA5", 0}, {"", 0},
      {"7845 1", 0},  {"4294975141", 0},
  };
  // Two refused rows are 7845 in disguise: 0x1EA5 is its hexadecimal form, and 4294975141 is 2^32
  // + 7845, which would become 7845 if cut to 32 bits. "07845" is accepted and is decimal, in
  // spite of its leading zero.
  for (const auto& c : ports) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    // Starts at 0 because the refused rows expect 0 afterwards: a failed call must not leave half
    // a number behind.
    int port = 0;
    EXPECT_EQ(net_port_number(c.value, &port), c.port != 0) << "--host, --join";
    EXPECT_EQ(port, c.port);
    writeFile(dir + "settings.ini", std::string("net_port = ") + c.value + "\n");
    cfgDefaults(g_settings);
    testing::internal::CaptureStdout();
    cfgLoad(sramFolders(), g_settings);
    // The messages are not compared here. The call is still needed, since it ends the capture
    // begun above.
    testing::internal::GetCapturedStdout();
    // The file has a default to fall back on where the command line's function just says no, so a
    // refused text shows as 7845 here and as 0 above.
    EXPECT_EQ(g_settings.port, c.port ? c.port : 7845) << "settings.ini";
  }
  cfgDefaults(g_settings);
}

TEST(Settings, PlayerDevicesAreReadByTheirBeginningAndWhatIsNotReadIsNamed) {
  // A device is taken from the beginning of the value, as the menus write it
  // ("controller" and the number after it, with or without a blank); a line
  // says what after it was ignored, or that nothing could be read.
  std::string dir = tempDir();
  setBase(dir);
  // The common end of the refusal messages. It begins with the quote that closes the value, so a
  // row adds only the start of the line and the value.
  const std::string refused = "\" is not auto, keyboard or controller 1 to 8; ignored\n";
  // Builds the message for a value that was read in part. For "controller 2junk" it is:
  // settings.ini: player2 "controller 2junk" is read as controller 2; "junk" after it is ignored.
  // The value is passed as it is printed, so the row with an escape character writes it out as
  // \\x1b.
  auto rest = [](const char* value, const char* as, const char* ignored) {
    return std::string("settings.ini: player2 \"") + value + "\" is read as " + as + "; \"" + ignored +
           "\" after it is ignored\n";
  };
  struct {
    const char* value;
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
  // The number is read whole before its range is checked. "controller 4294967298" is 2^32 + 2 and
  // must be refused, not taken as controller 2. In "controller  02" the extra blank and the zero
  // do no harm, and nothing is reported.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    writeFile(dir + "settings.ini", std::string("player2 = ") + c.value + "\n");
    cfgDefaults(g_settings);
    testing::internal::CaptureStdout();
    cfgLoad(sramFolders(), g_settings);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_playerInput[1].kind, c.got.kind);
    EXPECT_EQ(g_playerInput[1].pad, c.got.pad);
    EXPECT_EQ(said, c.said);
  }
  cfgDefaults(g_settings);
}

TEST(Settings, WriteThenReadReproducesEveryValue) {
  std::string dir = tempDir();
  setBase(dir);
  // The second and third rows hold the ends of the ranges, ports 1 and 65535 and delays 30 and 1,
  // and between them give both players a controller and the keyboard.
  struct { int port, delay; const char* host; InputSource p1, p2; } cases[] = {
      {7845, 3, "", {SRC_AUTO, 0}, {SRC_AUTO, 0}},
      {1, 30, "192.168.5.9:7000", {SRC_KEYBOARD, 0}, {SRC_PAD, 7}},
      {65535, 1, "host.example", {SRC_PAD, 0}, {SRC_KEYBOARD, 0}},
  };
  for (const auto& c : cases) {
    cfgDefaults(g_settings);
    g_settings.port = c.port;
    g_settings.delay = c.delay;
    snprintf(g_settings.lastHost, sizeof g_settings.lastHost, "%s", c.host);
    g_playerInput[0] = c.p1;
    g_playerInput[1] = c.p2;
    // Stops the test if the save fails, as the load would otherwise read the file of an earlier
    // row.
    ASSERT_TRUE(cfgSave(sramFolders(), g_settings));
    // Wipes the values from memory between the save and the load. Without this the checks would
    // pass even if the load read nothing.
    cfgDefaults(g_settings);
    cfgLoad(sramFolders(), g_settings);
    EXPECT_EQ(g_settings.port, c.port);
    EXPECT_EQ(g_settings.delay, c.delay);
    EXPECT_STREQ(g_settings.lastHost, c.host);
    EXPECT_EQ(g_playerInput[0].kind, c.p1.kind);
    EXPECT_EQ(g_playerInput[0].pad, c.p1.pad);
    EXPECT_EQ(g_playerInput[1].kind, c.p2.kind);
    EXPECT_EQ(g_playerInput[1].pad, c.p2.pad);
  }
  // The save goes through a temporary file beside the real one, and a finished save must have
  // moved or removed it.
  EXPECT_FALSE(access((dir + "settings.ini.tmp").c_str(), F_OK) == 0) << "temporary file left behind";
  // The file is exactly the six lines.
  cfgDefaults(g_settings);
  ASSERT_TRUE(cfgSave(sramFolders(), g_settings));
  // Compared byte for byte, including the blank after "last_host =" and the spaces that line up
  // the comments. A change to the wording or the defaults in the writer has to be made here as
  // well.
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
  cfgDefaults(g_settings);
  // Written out as it stands, this address would put a line "net_port = 1" into the file, and the
  // next load would take it as the port.
  snprintf(g_settings.lastHost, sizeof g_settings.lastHost, "%s", "1.2.3.4\nnet_port = 1");
  ASSERT_TRUE(cfgSave(sramFolders(), g_settings));
  cfgDefaults(g_settings);
  cfgLoad(sramFolders(), g_settings);
  // The address is cut at the line break and its beginning kept, while the port stays at its
  // default.
  EXPECT_STREQ(g_settings.lastHost, "1.2.3.4");
  EXPECT_EQ(g_settings.port, 7845);
}

TEST(Settings, AFailedWriteIsReportedAndKeepsThePreviousFile) {
  std::string dir = tempDir();
  setBase(dir);
  cfgDefaults(g_settings);
  // This save has to succeed before the temporary names are blocked: it makes the file that the
  // failed save must leave alone.
  ASSERT_TRUE(cfgSave(sramFolders(), g_settings));
  std::string before = readFile(dir + "settings.ini");
  // Folders at every name the temporary file may take make the write fail.
  blockTemporaryNames(dir + "settings.ini");
  // Differs from the port already in the file, so that a save which wrote in spite of the error
  // would change the contents and be noticed below.
  g_settings.port = 1234;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(cfgSave(sramFolders(), g_settings));
  std::string out = testing::internal::GetCapturedStdout();
  // The reason in brackets is the system's text for EEXIST, so the error of the failed creation
  // must still be the one reported after any cleaning up. The path is the settings file's own, not
  // that of a temporary name.
  EXPECT_EQ(out, "can't write " + dir + "settings.ini (File exists)\n");
  EXPECT_EQ(readFile(dir + "settings.ini"), before);
  cfgDefaults(g_settings);
}

}  // namespace
