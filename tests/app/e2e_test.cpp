// The test configuration of the program, run as a user would run it: in a
// fresh folder of its own, headless, on the synthetic image of tools/mkrom.
#include <SDL.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "crcforce.h"
#include "files.h"
#include "mkrom.h"
#include "mpmenu.h"
#include "romfile.h"

#include "e2e_support.h"

namespace {

// The runs under Xvfb draw with Mesa, which would keep its compiled shaders
// in the cache folder of the user running the suite (found through the
// passwd entry, so a test's own HOME does not keep it off). Set before any
// test starts, so that every program a test starts inherits it.
[[maybe_unused]] const bool kNoShaderCache = setenv("MESA_SHADER_CACHE_DISABLE", "true", 1) == 0;

// ---------------------------------------------------------------- start-up

TEST(Program, FindsChecksOrRejectsTheRom) {
  std::vector<uint8_t> changed = image();
  changed[0x123456] ^= 0x40;
  std::vector<uint8_t> headered(512 + image().size(), 0);
  memcpy(headered.data() + 512, image().data(), image().size());
  enum Where { NONE, BESIDE, PARENT, ELSEWHERE, WRONG_BESIDE, HEADERED_BESIDE, FOLDER_BESIDE };
  // Each place tried that cannot be opened has its line, a file that is
  // there and cannot be used says why; with no file in either place, one
  // line more says that there is none yet.
  const std::string noRom =
      "No ROM yet: there is no \"Quillmoor 3 (USA).sfc\" beside the program (in @game/) or in the folder above it.\n";
  struct { const char* name; Where where; const char* args; int status; std::vector<std::string> out; } cases[] = {
      {"no ROM anywhere", NONE, "--bench 1", 1, {noRom}},
      {"beside the executable", BESIDE, "--bench 1", 0, {"1 frames in "}},
      {"in the parent folder", PARENT, "--bench 1", 0, {"1 frames in "}},
      {"with --rom", ELSEWHERE, "--rom ../elsewhere.smc --bench 1", 0, {"1 frames in "}},
      {"--rom that is missing", BESIDE, "--rom nothing.sfc --bench 1", 1, {"can't open ROM: nothing.sfc (No such file or directory)\n"}},
      {"one changed byte", WRONG_BESIDE, "--bench 1", 1,
       {"@game/Quillmoor 3 (USA).sfc is not the Quillmoor 3 (USA) ROM. Its CRC-32 is 0x"}},
      {"copier header", HEADERED_BESIDE, "--bench 1", 0, {"1 frames in "}},
      {"a folder by the ROM's name", FOLDER_BESIDE, "--bench 1", 1,
       {"can't open ROM: @game/Quillmoor 3 (USA).sfc (a folder, not a file)\n"}},
      {"hidden test without a ROM: no picker", NONE, "--hidden-test 5", 1, {noRom}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    if (c.where == BESIDE) f.rom(f.dir + kRomFile);
    if (c.where == PARENT) f.rom(f.parent + kRomFile);
    if (c.where == ELSEWHERE) f.rom(f.parent + "elsewhere.smc", headered);
    if (c.where == WRONG_BESIDE) f.rom(f.dir + kRomFile, changed);
    if (c.where == HEADERED_BESIDE) f.rom(f.dir + kRomFile, headered);
    if (c.where == FOLDER_BESIDE) mkdir((f.dir + kRomFile).c_str(), 0755);
    Result r = run(f, c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    for (std::string want : c.out) {
      for (size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, f.parent);
      EXPECT_TRUE(has(r.out, want)) << "missing: " << want << "\nin:\n" << r.out;
    }
    // A file found and refused is no missing ROM.
    EXPECT_EQ(has(r.out, "No ROM yet"), c.where == NONE) << r.out;
    // Without --rom the place beside the program is tried first, the one
    // above it only when that gave no accepted image; each that holds no
    // file says so, before the line that there is none yet.
    if (!strstr(c.args, "--rom")) {
      const std::string beside = "can't open ROM: " + f.dir + kRomFile + " (No such file or directory)\n",
                        above = "can't open ROM: " + f.dir + "../" + kRomFile + " (No such file or directory)\n";
      const bool besideTried = c.where == NONE || c.where == PARENT;
      const bool aboveTried = c.where == NONE || c.where == WRONG_BESIDE || c.where == FOLDER_BESIDE;
      EXPECT_EQ(has(r.out, beside), besideTried) << r.out;
      EXPECT_EQ(has(r.out, above), aboveTried) << r.out;
      if (c.where == NONE) {
        EXPECT_LT(r.out.find(beside), r.out.find(above)) << r.out;
        EXPECT_LT(r.out.find(above), r.out.find("No ROM yet")) << r.out;
      }
    }
  }
}

// SIGTERM while the --mp start dialog waits ends the program there, as
// Esc in play would: the dialog closes and no game starts. The signal goes
// once the program catches it (SigCgt of /proc/PID/status, SIGTERM's bit),
// as it does from before the dialog on.
TEST(Program, ASignalDuringTheStartDialogEndsTheProgram) {
  Folder f;
  f.rom(f.dir + kRomFile);
  const std::string polls = std::to_string(kWaitSeconds * 10);
  std::string cmd = "cd '" + f.dir + "' && (QVZ3_DISCOVERY_PORT=0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./qvz3 --mp host "
                    "--loopback > run.txt 2>&1 & pid=$!; for i in $(seq " + polls + "); do "
                    "m=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/$pid/status 2>/dev/null); "
                    "[ -n \"$m\" ] && [ $((0x$m >> 14 & 1)) = 1 ] && break; sleep 0.1; done; kill -TERM $pid; "
                    "for i in $(seq " + polls + "); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
                    "if kill -0 $pid 2>/dev/null; then echo running > state.txt; kill -KILL $pid; fi; wait $pid)";
  int st = system(cmd.c_str());
  std::string out = readFile(f.dir + "run.txt");
  EXPECT_FALSE(exists(f.dir + "state.txt")) << "still running " << kWaitSeconds << " s after the signal\n" << out;
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
  EXPECT_FALSE(has(out, "joystick device(s) at start")) << "the game started\n" << out;
}

TEST(Program, TheShippedBinaryRejectsTheSyntheticImage) {
  Folder f(QVZ_SHIPPED_EXE);
  f.rom(f.dir + kRomFile);
  Result r = run(f, "--bench 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.out, "is not the Quillmoor 3 (USA) ROM")) << r.out;
}

TEST(Program, ImportCopiesTheImageWithoutHeader) {
  std::vector<uint8_t> headered(512 + image().size(), 0xAB);
  memcpy(headered.data() + 512, image().data(), image().size());
  std::vector<uint8_t> wrong = image();
  wrong.pop_back();
  struct { const char* name; const std::vector<uint8_t>* bytes; bool blockTarget; int status; const char* out; } cases[] = {
      {"headered image", &headered, false, 0, "ROM copied to @game/Quillmoor 3 (USA).sfc\n"},
      {"wrong size", &wrong, false, 1, "../in.smc is not the Quillmoor 3 (USA) ROM. It has 4194303 bytes; the ROM has 4 MiB"},
      {"folder refuses the copy", &headered, true, 1, "can't write @game/Quillmoor 3 (USA).sfc (Is a directory)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.rom(f.parent + "in.smc", *c.bytes);
    // A folder in the copy's place: the copy cannot replace it.
    if (c.blockTarget) mkdir((f.dir + kRomFile).c_str(), 0755);
    Result r = run(f, "--import ../in.smc");
    EXPECT_EQ(r.status, c.status) << r.out;
    std::string want = c.out;
    size_t at = want.find('@');
    if (at != std::string::npos) want.replace(at, 1, f.parent);
    EXPECT_TRUE(has(r.out, want)) << r.out;
    if (c.status == 0) {
      std::string copied = readFile(f.dir + kRomFile);
      ASSERT_EQ(copied.size(), image().size());
      EXPECT_EQ(memcmp(copied.data(), image().data(), image().size()), 0);
    } else {
      struct stat st;
      EXPECT_FALSE(stat((f.dir + kRomFile).c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "a copy was made";
    }
  }
}

// --help and --version print and end before anything else happens: no ROM
// is looked for, no mode runs, no file is written beside the program.
TEST(Program, HelpAndVersionPrintAndEndWithoutStartingTheGame) {
  Folder f;
  f.rom(f.dir + kRomFile);
  for (const char* args : {"--help", "--bench 1 --help", "--help --rom nothing.sfc", "--bench 1 -h"}) {
    SCOPED_TRACE(args);
    Result r = run(f, args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("Usage: qvz3 [OPTION]...\n", 0), 0u) << r.out;
    for (const char* option : {"--rom PATH", "--import PATH", "--interp", "--bot", "--audio-old", "--no-console-filter",
                               "--host [PORT]", "--delay N", "--join ADDRESS[:PORT]", "--mp host|join", "--loopback",
                               "--find-hosts N", "--trace N", "--bench N", "--verify N", "--wav N", "--sprites N",
                               "--shots", "--hidden-test N", "--virtual-pads K", "--test-controls", "--mp-selftest",
                               "--nettest host PORT N", "--version", "Esc quits"})
      EXPECT_TRUE(has(r.out, option)) << option;
    EXPECT_TRUE(has(r.out, "kept beside the\nprogram, in " + f.dir + "\n")) << r.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << line;
    }
    EXPECT_FALSE(has(r.out, "rc: ") || has(r.out, "can't open ROM") || has(r.out, "Loaded ")) << r.out;
  }
  Result v = run(f, "--version");
  EXPECT_EQ(v.status, 0) << v.out;
  EXPECT_TRUE(std::regex_match(v.out, std::regex("qvz3 [0-9]+\\.[0-9]+\\.[0-9]+ \\(commit ([0-9A-Za-z._+-]+|unknown)\\)\n")))
      << v.out;
  // A help that cannot be written is no success.
  if (exists("/dev/full")) {
    EXPECT_EQ(run(f, "--help", " >/dev/full 2>&1").status, 1);
  }
  Result listing = run(f, "--version >/dev/null; ls -A", "");
  EXPECT_EQ(listing.out, std::string(kRomFile) + "\nqvz3\n");
}

// An option that chooses what the program does, given without its value,
// ends it with the usage status, before anything is looked for or written.
TEST(Program, AModeOptionWithoutItsValueEndsWithoutStartingTheGame) {
  Folder f;
  f.rom(f.dir + kRomFile);
  for (const auto& [args, line] :
       {std::pair<const char*, const char*>{"--import", "command line: --import needs the file to import, as in --import PATH; nothing was done\n"},
        {"--interp --trace", "command line: --trace needs a count, as in --trace N; nothing was done\n"}}) {
    SCOPED_TRACE(args);
    Result r = run(f, args);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(r.out, line + f.dir + "qvz3 --help lists the options.\n");
  }
  Result listing = run(f, "--import >/dev/null 2>&1; ls -A", "");
  EXPECT_EQ(listing.out, std::string(kRomFile) + "\nqvz3\n");
}

// Another user's install, as that user sees it: --help names the home
// folder where this user's saves are kept, and a refused --import says whose
// the folder is and whether the game there has its ROM.
TEST(Program, AnotherUsersInstallIsToldAsThatUsersToOthers) {
  if (geteuid() != 0 || system("command -v setpriv >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "this needs root, and setpriv to run as another user";
  struct {
    const char* name;
    bool romThere;  // the owner imported the ROM already
    const char* said;
  } cases[] = {
      {"the ROM in place", true, "; it has the ROM already, so the game starts from it as it is\n"},
      {"no ROM yet", false, "; it has no ROM yet, which root can import there\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    if (c.romThere) f.rom(f.dir + kRomFile);
    f.rom(f.parent + "mine.sfc");
    const std::string home = f.parent + "home/";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(system(("chown nobody '" + home + "' && chmod 755 '" + f.parent + "' && chmod 644 '" + f.parent +
                      "mine.sfc'").c_str()),
              0);
    const std::string as = "cd '" + f.dir + "' && setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME='" +
                           home + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 ./qvz3 ";
    Result help{-1, ""};
    {
      FILE* p = popen((as + "--help 2>&1").c_str(), "r");
      ASSERT_NE(p, nullptr);
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) help.out.append(buf, n);
      help.status = pclose(p);
    }
    EXPECT_EQ(help.status, 0) << help.out;
    const std::string folder = f.dir.substr(0, f.dir.size() - 1);
    EXPECT_TRUE(has(help.out, "kept beside the program, in\n" + folder + ", root's folder.\n")) << help.out;
    const std::string last = "Your saved games are kept in your home folder,\n" + home + "\n";
    EXPECT_EQ(help.out.substr(help.out.size() - std::min(help.out.size(), last.size())), last) << help.out;
    std::string imported;
    {
      FILE* p = popen((as + "--import ../mine.sfc 2>&1").c_str(), "r");
      ASSERT_NE(p, nullptr);
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) imported.append(buf, n);
      EXPECT_NE(pclose(p), 0) << imported;
    }
    EXPECT_TRUE(has(imported, "can't write " + f.dir + kRomFile + " (Permission denied): the game's folder " + folder +
                                  " is root's, not yours" + c.said))
        << imported;
  }
  // The owner's own --help is as it was.
  Folder f;
  Result own = run(f, "--help");
  EXPECT_TRUE(has(own.out, "kept beside the\nprogram, in " + f.dir + "\n")) << own.out;
}

// The version script takes the commit from the checkout that holds the
// source, and says "unknown" for a source outside one, also for a source
// unpacked inside another checkout.
TEST(Program, TheVersionNamesTheCommitOfTheSourceOrUnknown) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  std::string tmpl = tempTemplate("version");
  std::string dir = std::string(mkdtemp(tmpl.data())) + "/";
  auto versionOf = [&](const std::string& source) {
    std::string cmd = "cmake -DSOURCE_DIR='" + source + "' -DOUT='" + dir + "version.cpp' -DVERSION=1.2.3 -DGIT=git -P '"
                      QVZ_SOURCE_DIR "/src/app/version.cmake' 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0);
    return readFile(dir + "version.cpp");
  };
  mkdir((dir + "plain").c_str(), 0755);
  std::string plain = versionOf(dir + "plain");
  EXPECT_TRUE(has(plain, "kProgramVersion = \"1.2.3\";")) << plain;
  EXPECT_TRUE(has(plain, "kBuildCommit = \"unknown\";")) << plain;

  std::string git = "git -C '" + dir + "repo' -c user.name=t -c user.email=t@t ";
  ASSERT_EQ(system(("git init -q '" + dir + "repo' && mkdir '" + dir + "repo/inner' && " + git +
                    "commit -q --allow-empty -m one").c_str()),
            0);
  Result head{0, ""};
  FILE* p = popen((git + "rev-parse --short=12 HEAD").c_str(), "r");
  char buf[64] = "";
  if (p) {
    if (fgets(buf, sizeof buf, p)) head.out = buf;
    pclose(p);
  }
  head.out.erase(head.out.find_last_not_of('\n') + 1);
  ASSERT_EQ(head.out.size(), 12u);
  EXPECT_TRUE(has(versionOf(dir + "repo"), "kBuildCommit = \"" + head.out + "\";"));
  EXPECT_TRUE(has(versionOf(dir + "repo/inner"), "kBuildCommit = \"unknown\";"));
  // Unchanged, the file is not written again (nothing is rebuilt).
  struct stat before, after;
  ASSERT_EQ(system(("touch -d '2001-01-01' '" + dir + "version.cpp'").c_str()), 0);
  stat((dir + "version.cpp").c_str(), &before);
  versionOf(dir + "repo/inner");
  stat((dir + "version.cpp").c_str(), &after);
  EXPECT_EQ(before.st_mtime, after.st_mtime);
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A refused file says why, on the command line as in the picker's box: the
// size against 4 MiB, or the CRC-32 against the ROM's.
TEST(Program, ARefusedRomSaysWhy) {
  const std::string sizes = "; the ROM has 4 MiB (4194304 bytes, or 4194816 with a 512-byte copier header).";
  std::vector<uint8_t> zeros(0x400000, 0);
  std::vector<uint8_t> headered(512 + image().size(), 0);
  memcpy(headered.data() + 512, image().data(), image().size());
  headered[512 + 0x1000] ^= 1;
  char zerosCrc[80], headeredCrc[120], testDigest[16];
  snprintf(testDigest, sizeof testDigest, "0x%08X", (unsigned)QVZ_TEST_DIGEST);
  snprintf(zerosCrc, sizeof zerosCrc, "Its CRC-32 is 0x%08X; the ROM's is ", crc32(zeros.data(), zeros.size()));
  snprintf(headeredCrc, sizeof headeredCrc, "Its CRC-32 is 0x%08X (without its 512-byte copier header); the ROM's is ",
           crc32(headered.data() + 512, image().size()));
  struct {
    const char* name;
    const char* exe;
    std::vector<uint8_t> bytes;
    std::string why;
  } cases[] = {
      {"a short file", QVZ_TESTCFG_EXE, std::vector<uint8_t>(100, 0xFF), "It has 100 bytes" + sizes},
      {"4 MiB of zeros", QVZ_TESTCFG_EXE, zeros, zerosCrc + std::string(testDigest) + "."},
      {"a headered file with a wrong CRC", QVZ_TESTCFG_EXE, headered, headeredCrc + std::string(testDigest) + "."},
      {"the shipped program", QVZ_SHIPPED_EXE, zeros, zerosCrc + std::string("0x448EEC19.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f(c.exe);
    f.rom(f.dir + "in.sfc", c.bytes);
    Result r = run(f, "--import in.sfc");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, "in.sfc is not the Quillmoor 3 (USA) ROM. " + c.why + "\n");
    EXPECT_FALSE(exists(f.dir + kRomFile));
    // --rom in the window shows the picker's box (printed where none can be
    // shown, as with the dummy driver) before the picker asks again.
    r = run(f, "--rom in.sfc");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, "That file is not Quillmoor 3 (USA).\nPick another file.\n\nin.sfc\n" + c.why + "\n")) << r.out;
    EXPECT_TRUE(has(r.out, "needs your own game ROM")) << r.out;
  }
}

// A downloaded ROM still in its zip or gzip file is told as one to unpack,
// on the command line as in the picker's box.
TEST(Program, APackedRomIsToldAsOneToUnpackFirst) {
  struct { const char* name; std::vector<uint8_t> head; const char* kind; } cases[] = {
      {"game.zip", {'P', 'K', 3, 4, 20, 0, 8, 0}, "a zip archive"},
      {"game.sfc.gz", {0x1F, 0x8B, 8, 8}, "a gzip-compressed file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    std::vector<uint8_t> bytes = c.head;
    bytes.resize(4820, 0x33);
    f.rom(f.dir + c.name, bytes);
    Result r = run(f, std::string("--import ") + c.name);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, std::string(c.name) + " is not the Quillmoor 3 (USA) ROM. It is " + c.kind +
                         ": unpack it first and use the ROM file that comes out of it.\n");
    r = run(f, std::string("--rom ") + c.name);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, std::string("That file is ") + c.kind +
                               ".\nUnpack it first, then pick the ROM file that comes out of it.\n\n" + c.name + "\n"))
        << r.out;
  }
}

TEST(Program, AFifoForARomIsRefusedAtOnce) {
  Folder f;
  ASSERT_EQ(mkfifo((f.dir + "f.sfc").c_str(), 0644), 0);
  for (const char* args : {"--import f.sfc", "--rom f.sfc --bench 1"}) {
    SCOPED_TRACE(args);
    Result r = run(f, args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, "can't open ROM: f.sfc (not a regular file)\n")) << r.out;
  }
}

// ---------------------------------------------------------------- play loop

TEST(Program, HiddenTestWithVirtualPadsRunsItsFramesAndWritesNothing) {
  Folder f;
  f.rom(f.dir + kRomFile);
  f.sub("coverage");
  Result r = run(f, "--hidden-test 90 --virtual-pads 2");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "joystick device(s) at start\n")) << r.out;
  EXPECT_TRUE(has(r.out, "controller 1 connected: ")) << r.out;
  EXPECT_TRUE(has(r.out, "controller 2 connected: ")) << r.out;
  EXPECT_TRUE(has(r.out, "audio (new): 0 underruns, 0 dropped blocks in 90 frames\n")) << r.out;
  EXPECT_FALSE(exists(f.dir + "qvz3.srm"));
  EXPECT_FALSE(exists(f.dir + "settings.ini")) << "a hidden test saves no menu choice";
  EXPECT_EQ(system(("test -z \"$(ls '" + f.dir + "coverage')\"").c_str()), 0) << "coverage list written";
}

TEST(Program, PlayModesWriteTheLogFileWhenStandardOutputIsClosed) {
  Folder f;
  f.rom(f.dir + kRomFile);
  struct { const char* args; bool log; } cases[] = {
      {"--hidden-test 10 --audio-old", true},
      {"--hidden-test 10 --interp", true},
      {"--bench 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    remove((f.dir + "qvz3.log").c_str());
    Result r = run(f, c.args, " >&- 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(exists(f.dir + "qvz3.log"), c.log);
    if (c.log) {
      EXPECT_TRUE(has(readFile(f.dir + "qvz3.log"), "dropped blocks in 10 frames")) << readFile(f.dir + "qvz3.log");
    }
  }
}

TEST(Program, BatteryRamIsLoadedAtStartAndSavedAtExit) {
  Folder f;
  f.rom(f.dir + kRomFile);
  f.sub("coverage");
  std::string srm = f.dir + "qvz3.srm";
  struct { const char* name; int fileSize; uint8_t startsBefore; uint8_t startsAfter; } cases[] = {
      {"no file yet", -1, 0, 1},
      {"the file of the last run", (int)MKROM_SRAM_SIZE, 41, 42},
      {"a file of the wrong size is ignored", 100, 41, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove(srm.c_str());
    if (c.fileSize >= 0) {
      std::vector<uint8_t> ram((size_t)c.fileSize, 0);
      ram[MKROM_SRAM_STARTS] = c.startsBefore;
      writeBytes(srm, ram);
    }
    // Until the game's first audio report, at frame 600: its frame count
    // is then far past 10.
    Result r = playAndQuit(f, "", "", "audio queue: ");
    EXPECT_EQ(r.status, 0) << r.out;
    std::string saved = readFile(srm);
    ASSERT_EQ(saved.size(), MKROM_SRAM_SIZE) << r.out;
    EXPECT_EQ((uint8_t)saved[MKROM_SRAM_STARTS], c.startsAfter);
    int frames = (uint8_t)saved[MKROM_SRAM_FRAMES] | (uint8_t)saved[MKROM_SRAM_FRAMES + 1] << 8;
    EXPECT_GT(frames, 10) << "the game's frame count reached battery RAM";
    EXPECT_FALSE(exists(srm + ".tmp"));
  }
  // Every one of those runs interpreted ROM code, so each left a list.
  EXPECT_EQ(system(("test $(ls '" + f.dir + "coverage' | grep -c '^play_[0-9]*\\.txt$') -ge 1").c_str()), 0)
      << "no coverage list after a play run";
}

TEST(Program, APlayRunWithoutTheCoverageFolderIsQuietAndItsFirstAudioReportCounts) {
  // Until the first audio report, at frame 600. Its figures count from its
  // first frame, so they are at least what the whole run gives by the test's
  // own clock (599 frames, about 798 samples each, in all the time the run
  // took), the machine fast or busy; counted from 0 they would be near 0.
  Folder f;
  f.rom(f.dir + kRomFile);
  const auto t0 = std::chrono::steady_clock::now();
  Result r = playAndQuit(f, "", "", "audio queue: ");
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(has(r.out, "can't write")) << r.out;
  EXPECT_FALSE(exists(f.dir + "coverage"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("audio queue: [^\n]*\\| ([0-9.]+) video fps, ([0-9.]+) samples/s")))
      << r.out;
  EXPECT_GT(std::stod(m[1]), 0.8 * 599 / took) << m[0] << " in a run of " << took << " s";
  EXPECT_GT(std::stod(m[2]), 0.8 * 599 * 798 / took) << m[0] << " in a run of " << took << " s";
}

TEST(Program, ACartridgeWithoutRamWritesNoBatteryFile) {
  // The same program with a header that declares no cartridge RAM.
  std::vector<uint8_t> noRam = image();
  noRam[0xFFD6] = 0x00;  // ROM only
  noRam[0xFFD8] = 0;
  mkrom_forceCrc(noRam.data(), noRam.size(), noRam.size() - 4, QVZ_TEST_DIGEST);
  Folder f;
  f.rom(f.dir + kRomFile, noRam);
  Result r = playAndQuit(f);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "dropped blocks in ")) << r.out;
  EXPECT_FALSE(exists(f.dir + "qvz3.srm")) << r.out;
  EXPECT_FALSE(exists(f.dir + "qvz3.srm.tmp"));
}

TEST(Program, ABatteryFileThatCannotBeUsedIsKeptAside) {
  Folder f;
  f.rom(f.dir + kRomFile);
  std::string srm = f.dir + "qvz3.srm";
  struct { const char* name; long size; bool earlierBad; const char* why; } cases[] = {
      {"empty", 0, false, "0 bytes, not the size"},
      {"one byte short", (long)MKROM_SRAM_SIZE - 1, false, "8191 bytes, not the size"},
      {"one byte long", (long)MKROM_SRAM_SIZE + 1, true, "8193 bytes, not the size"},
      {"128 KiB", 131072, false, "131072 bytes, not the size"},
      {"100 MiB", 100L << 20, false, "more than 131072 bytes, not the size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(system(("rm -f '" + srm + "'*").c_str()), 0);
    {
      std::vector<uint8_t> head(std::min<long>(c.size, 4096), 0x5A);
      writeBytes(srm, head);
      // The rest as a hole: a 100 MiB file costs nothing.
      ASSERT_EQ(truncate(srm.c_str(), c.size), 0);
    }
    if (c.earlierBad) writeBytes(srm + ".bad", {1, 2, 3});
    Result r = playAndQuit(f);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string kept = srm + (c.earlierBad ? ".bad2" : ".bad");
    EXPECT_TRUE(has(r.out, srm + ": " + c.why)) << r.out;
    EXPECT_TRUE(has(r.out, srm + ": kept as " + kept + "\n")) << r.out;
    EXPECT_TRUE(has(r.out, "It was kept as " + kept + ", and a new " + srm + " was written.")) << "the box's text\n"
                                                                                                << r.out;
    struct stat st;
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, c.size) << "the player's file is kept whole";
    if (c.size > 0) {
      EXPECT_EQ((uint8_t)readFile(kept)[0], 0x5A);
    }
    if (c.earlierBad) {
      EXPECT_EQ(readFile(srm + ".bad"), std::string("\1\2\3", 3)) << "an earlier one is kept";
    }
    EXPECT_EQ(readFile(srm).size(), MKROM_SRAM_SIZE) << "this session's battery RAM is written";
  }
}

TEST(Program, ABatteryFileThatIsALinkIsWrittenAtItsTarget) {
  Folder f;
  f.rom(f.dir + kRomFile);
  mkdir((f.parent + "saves").c_str(), 0755);
  std::vector<uint8_t> ram(MKROM_SRAM_SIZE, 0);
  ram[MKROM_SRAM_STARTS] = 41;
  writeBytes(f.parent + "saves/mine.srm", ram);
  ASSERT_EQ(symlink("../saves/mine.srm", (f.dir + "qvz3.srm").c_str()), 0);
  Result r = playAndQuit(f);
  EXPECT_EQ(r.status, 0) << r.out;
  struct stat st;
  ASSERT_EQ(lstat((f.dir + "qvz3.srm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  std::string saved = readFile(f.parent + "saves/mine.srm");
  ASSERT_EQ(saved.size(), MKROM_SRAM_SIZE);
  EXPECT_EQ((uint8_t)saved[MKROM_SRAM_STARTS], 42) << "the target was not updated";
  EXPECT_FALSE(exists(f.parent + "saves/mine.srm.tmp"));
  EXPECT_FALSE(exists(f.dir + "qvz3.srm.tmp"));
}

TEST(Program, ABatteryFileThatCannotBeWrittenIsReportedWithItsPath) {
  // A file size limit below the battery RAM's: the write fails as in a full
  // folder (and the tests may run as root, for whom no folder is read-only).
  // The home folder, where the saves go when their own place refuses them,
  // is the test's own; the limit holds there too.
  Folder f;
  f.rom(f.dir + kRomFile);
  const std::string home = f.parent + "home/";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  Result r = playAndQuit(f, "trap '' XFSZ; ulimit -f 6; HOME='" + home + "' ");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "can't write " + f.dir + "qvz3.srm (File too large); can't write " + home +
                             "qvz3-rescued.srm (File too large)\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "The battery file " + f.dir + "qvz3.srm could not be written (File too large), and your saved "
                         "games could not be written to " + home + "qvz3-rescued.srm either (File too large)."))
      << "the box's text\n"
      << r.out;
  EXPECT_FALSE(exists(f.dir + "qvz3.srm"));
  EXPECT_FALSE(exists(home + "qvz3-rescued.srm")) << "an empty rescue file is left";
}

// The online failure is logged once, as "online: " and its text, also when
// its box is tried (and says why it could not be shown).
TEST(Program, AnOnlineFailureIsLoggedOnceWithItsBox) {
  Folder f;
  f.rom(f.dir + kRomFile);
  Result r = playAndQuit(f, "QVZ3_DISCOVERY_PORT=0 ", "--host 70000x");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string said = "Could not host: \"70000x\" is not a port number (1 to 65535).\nPlaying offline.\n";
  size_t at = r.out.find(said);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(said, at + 1), std::string::npos) << "said twice:\n" << r.out;
  EXPECT_TRUE(has(r.out, "online: " + said + "window: no box could be shown (the dummy video driver shows no windows)\n"))
      << r.out;
}

#if __has_include(<X11/Xlib.h>)
}  // namespace
#include <X11/Xlib.h>
#include <X11/keysym.h>
namespace {

// libX11, loaded at run time (the test build does not link it).
struct Xlib {
  void* lib = SDL_LoadObject("libX11.so.6");
  Display* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(Display*) = nullptr;
  int (*getInputFocus)(Display*, Window*, int*) = nullptr;
  Status (*fetchName)(Display*, Window, char**) = nullptr;
  int (*freeMem)(void*) = nullptr;
  KeyCode (*keysymToKeycode)(Display*, KeySym) = nullptr;
  Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*flush)(Display*) = nullptr;
  Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
  Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
  int (*setInputFocus)(Display*, Window, int, Time) = nullptr;
  int (*(*setErrorHandler)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*) = nullptr;
  Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                           unsigned char**) = nullptr;
  // The test's own window, whose property changes tell the server's time.
  Window (*createSimpleWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                               unsigned long) = nullptr;
  int (*selectInput)(Display*, Window, long) = nullptr;
  int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
  int (*windowEvent)(Display*, Window, long, XEvent*) = nullptr;
  // XTest: keys pressed and released through the server, as a keyboard
  // does (with the server's key repeat while one is held).
  void* tst = SDL_LoadObject("libXtst.so.6");
  int (*fakeKey)(Display*, unsigned, Bool, unsigned long) = nullptr;
  // The pointer moved (to a place on the screen) and its buttons pressed.
  int (*fakeMotion)(Display*, int, int, int, unsigned long) = nullptr;
  int (*fakeButton)(Display*, unsigned, Bool, unsigned long) = nullptr;
  Xlib() {
    if (!lib) return;
    openDisplay = (Display * (*)(const char*)) SDL_LoadFunction(lib, "XOpenDisplay");
    closeDisplay = (int (*)(Display*))SDL_LoadFunction(lib, "XCloseDisplay");
    getInputFocus = (int (*)(Display*, Window*, int*))SDL_LoadFunction(lib, "XGetInputFocus");
    fetchName = (Status(*)(Display*, Window, char**))SDL_LoadFunction(lib, "XFetchName");
    freeMem = (int (*)(void*))SDL_LoadFunction(lib, "XFree");
    keysymToKeycode = (KeyCode(*)(Display*, KeySym))SDL_LoadFunction(lib, "XKeysymToKeycode");
    sendEvent = (Status(*)(Display*, Window, Bool, long, XEvent*))SDL_LoadFunction(lib, "XSendEvent");
    flush = (int (*)(Display*))SDL_LoadFunction(lib, "XFlush");
    internAtom = (Atom(*)(Display*, const char*, Bool))SDL_LoadFunction(lib, "XInternAtom");
    queryTree = (Status(*)(Display*, Window, Window*, Window*, Window**, unsigned*))SDL_LoadFunction(lib, "XQueryTree");
    setInputFocus = (int (*)(Display*, Window, int, Time))SDL_LoadFunction(lib, "XSetInputFocus");
    setErrorHandler = (int (*(*)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*))SDL_LoadFunction(
        lib, "XSetErrorHandler");
    getWindowAttributes = (Status(*)(Display*, Window, XWindowAttributes*))SDL_LoadFunction(lib, "XGetWindowAttributes");
    getWindowProperty = (int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                 unsigned long*, unsigned char**))SDL_LoadFunction(lib, "XGetWindowProperty");
    createSimpleWindow = (Window(*)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                    unsigned long))SDL_LoadFunction(lib, "XCreateSimpleWindow");
    selectInput = (int (*)(Display*, Window, long))SDL_LoadFunction(lib, "XSelectInput");
    changeProperty = (int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int))SDL_LoadFunction(
        lib, "XChangeProperty");
    windowEvent = (int (*)(Display*, Window, long, XEvent*))SDL_LoadFunction(lib, "XWindowEvent");
    if (tst) fakeKey = (int (*)(Display*, unsigned, Bool, unsigned long))SDL_LoadFunction(tst, "XTestFakeKeyEvent");
    if (tst) fakeMotion = (int (*)(Display*, int, int, int, unsigned long))SDL_LoadFunction(tst, "XTestFakeMotionEvent");
    if (tst) fakeButton = (int (*)(Display*, unsigned, Bool, unsigned long))SDL_LoadFunction(tst, "XTestFakeButtonEvent");
  }
  ~Xlib() {
    if (tst) SDL_UnloadObject(tst);
    if (lib) SDL_UnloadObject(lib);
  }
  // A top-level window whose title begins with prefix (None when there is none).
  Window find(Display* d, const std::string& prefix) {
    Window root = DefaultRootWindow(d), parent = None, *kids = nullptr, found = None;
    unsigned n = 0;
    if (!queryTree(d, root, &root, &parent, &kids, &n)) return None;
    for (unsigned i = 0; i < n && found == None; i++) {
      char* name = nullptr;
      if (fetchName(d, kids[i], &name) && name && std::string(name).rfind(prefix, 0) == 0) found = kids[i];
      if (name) freeMem(name);
    }
    if (kids) freeMem(kids);
    return found;
  }
  bool ok() const {
    return openDisplay && closeDisplay && getInputFocus && fetchName && freeMem && keysymToKeycode && sendEvent && flush &&
           internAtom && queryTree && setInputFocus && setErrorHandler && getWindowAttributes && getWindowProperty && fakeKey &&
           fakeMotion && fakeButton && createSimpleWindow && selectInput && changeProperty && windowEvent;
  }
  // The title of the window that has the keyboard ("" for none).
  std::string focused(Display* d, Window* w) {
    int revert = 0;
    getInputFocus(d, w, &revert);
    if (*w == None || *w == PointerRoot) return "";
    char* name = nullptr;
    std::string title;
    if (fetchName(d, *w, &name) && name) title = name;
    if (name) freeMem(name);
    return title;
  }
};

// A display of its own (Xvfb, no window manager) and a copy of the program
// on it, in a fresh folder.
struct BareDisplay {
  Xlib& x;
  Folder f;
  Display* d = nullptr;
  std::string display;
  explicit BareDisplay(Xlib& lib) : x(lib) {
    // Xvfb picks a free display and writes its number into a file.
    std::string cmd = "cd '" + f.dir + "' && (Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt "
                      ">/dev/null 2>&1 & echo $! > xvfb.pid)";
    EXPECT_EQ(system(cmd.c_str()), 0);
    for (int i = 0; i < kWaitSeconds * 10 && display.empty(); i++) {
      SDL_Delay(100);
      display = readFile(f.dir + "display.txt");
      if (!display.empty() && display.back() != '\n') display.clear();
    }
    if (display.empty()) return;
    display = ":" + display.substr(0, display.size() - 1);
    // A window can go away between finding it and acting on it (SDL makes a
    // window again when its renderer needs other settings): Xlib's own
    // handler would end the test process at that error, without clean-up.
    x.setErrorHandler([](Display*, XErrorEvent*) { return 0; });
    for (int i = 0; i < kWaitSeconds * 10 && !d; i++) {
      d = x.openDisplay(display.c_str());
      if (!d) SDL_Delay(100);
    }
  }
  ~BareDisplay() {
    if (d) x.closeDisplay(d);
    EXPECT_EQ(system(("cd '" + f.dir + "' && kill $(cat qvz3.pid) $(cat xvfb.pid) 2>/dev/null; for i in $(seq 100); do "
                      "kill -0 $(cat qvz3.pid) $(cat xvfb.pid) 2>/dev/null || break; sleep 0.1; done; "
                      "kill -9 $(cat qvz3.pid) $(cat xvfb.pid) 2>/dev/null; true")
                         .c_str()),
              0);
  }
  void start(const std::string& args, const std::string& before = "") {
    EXPECT_EQ(system(("cd '" + f.dir + "' && (" + before + "DISPLAY=" + display +
                      " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./qvz3 " + args + " > run.txt 2>&1 & echo $! > qvz3.pid)")
                         .c_str()),
              0);
  }
  // Waits for a window of this title, other than not, to have the keyboard.
  Window waitForFocus(const std::string& title, Window other = None) {
    Window w = None;
    for (int i = 0; i < kWaitSeconds * 10; i++) {
      if (x.focused(d, &w) == title && w != other) return w;
      SDL_Delay(100);
    }
    return None;
  }
  // When the program last read a key press for window w from the server
  // (SDL keeps it in the window's _NET_WM_USER_TIME), 0 before the first.
  unsigned long userTime(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0, t = 0;
    unsigned char* data = nullptr;
    if (x.getWindowProperty(d, w, x.internAtom(d, "_NET_WM_USER_TIME", False), 0, 1, False, AnyPropertyType, &type,
                            &format, &n, &left, &data) == Success &&
        data && n == 1 && format == 32)
      t = *(unsigned long*)data;
    if (data) x.freeMem(data);
    return t;
  }
  // The server's time now (ms, wrapping): that of a change of a property of
  // the test's own window, which the server tells with it.
  Window clockWindow = None;
  unsigned long serverTime() {
    if (clockWindow == None) {
      clockWindow = x.createSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
      x.selectInput(d, clockWindow, PropertyChangeMask);
    }
    const Atom atom = x.internAtom(d, "QVZ3_TEST_CLOCK", False);
    const unsigned char none = 0;
    x.changeProperty(d, clockWindow, atom, atom, 8, PropModeReplace, &none, 0);
    XEvent e{};
    do x.windowEvent(d, clockWindow, PropertyChangeMask, &e);
    while (e.type != PropertyNotify || e.xproperty.atom != atom);
    return e.xproperty.time;
  }
  // Shift (which answers nothing) down and up, and a wait until the
  // program's loop for window w has read it: the loop runs, and has looked
  // at what came before. It is told from a key sent earlier (which the loop
  // may read only now) by its time, which is later than the server's time
  // before it.
  bool pumped(Window w) {
    const unsigned long before = serverTime();
    while (serverTime() == before) SDL_Delay(1);
    key(XK_Shift_L, true);
    key(XK_Shift_L, false);
    for (int i = 0; i < kWaitSeconds * 100; i++) {
      const uint32_t since = static_cast<uint32_t>(userTime(w) - before);  // the times wrap
      if (since != 0 && since < 0x80000000u) return true;
      SDL_Delay(10);
    }
    // A window found with the keyboard that the program then made anew has
    // no loop reading it: say which it was.
    XWindowAttributes a{};
    ADD_FAILURE() << "the program's loop read no key in " << kWaitSeconds << " s"
                  << (x.getWindowAttributes(d, w, &a) ? "" : " (the window it was sent to is gone)");
    return false;
  }
  // As a person does, on the keyboard, once the box (which has the keyboard,
  // as the caller waited for) has been read: a box takes a key that it has
  // not seen let go only MP_BOX_SETTLE_MS after it opened, as one held from
  // before comes as a fresh press at its first repeat. Its loop runs (it has
  // opened), that time passes by the clock it counts in, its loop has looked
  // at its keys since; then Return down and up.
  void pressReturn(Window box) {
    if (!pumped(box)) return;
    SDL_Delay(MP_BOX_SETTLE_MS + 100);
    if (!pumped(box)) return;
    key(XK_Return, true);
    key(XK_Return, false);
  }
  // What a window manager sends when the window's close button is pressed.
  void close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = x.internAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)x.internAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    x.sendEvent(d, w, False, NoEventMask, &e);
    x.flush(d);
  }
  bool running() { return system(("kill -0 $(cat '" + f.dir + "qvz3.pid') 2>/dev/null").c_str()) == 0; }
  // Waits for the program to write text.
  ::testing::AssertionResult waitForOutput(const std::string& text) {
    for (int i = 0; i < kWaitSeconds * 10; i++) {
      if (has(readFile(f.dir + "run.txt"), text)) return ::testing::AssertionSuccess();
      SDL_Delay(100);
    }
    return ::testing::AssertionFailure() << "waited " << kWaitSeconds << " s for \"" << text << "\"";
  }
  // Waits for a window of this title to be shown, and to stay
  // the same window for half a second, so that it is not one SDL is about
  // to replace.
  Window waitForWindow(const std::string& prefix) {
    Window last = None;
    int same = 0;
    for (int i = 0; i < kWaitSeconds * 10; i++) {
      Window w = x.find(d, prefix);
      XWindowAttributes a{};
      bool shown = w != None && x.getWindowAttributes(d, w, &a) && a.map_state == IsViewable;
      same = shown && w == last ? same + 1 : 0;
      last = shown ? w : None;
      if (same == 5) return w;
      SDL_Delay(100);
    }
    return None;
  }
  // A key of the keyboard goes down or up, to whichever window has the keyboard.
  void key(KeySym sym, bool down) {
    x.fakeKey(d, x.keysymToKeycode(d, sym), down ? True : False, 0);
    x.flush(d);
  }
  // Types lower-case letters, digits and dots (their keysyms are their
  // characters), then Return, into the picker w once its File box has the
  // keyboard: the picker gives it the box at its first frames, and again
  // after a change of folder. Its loop has run three times since (a frame
  // each, as it reads its keys and then draws).
  void typeLine(Window w, const std::string& text) {
    for (int i = 0; i < 3; i++)
      if (!pumped(w)) return;
    for (char c : text) {
      key((KeySym)c, true);
      key((KeySym)c, false);
    }
    key(XK_Return, true);
    key(XK_Return, false);
  }
  // A click of the first button at (px, py) of window w (whose loop reads the
  // keyboard), as a person does. The UI looks at the pointer where it is
  // when it draws: each step waits until the loop has read what came before
  // (the last click too), the pointer's move, the button held, and then it
  // is let go.
  bool click(Window w, int px, int py) {
    XWindowAttributes a{};
    if (!x.getWindowAttributes(d, w, &a) || !pumped(w) || !pumped(w)) return false;
    x.fakeMotion(d, -1, a.x + px, a.y + py, 0);  // no window manager: a is its place on the screen
    x.flush(d);
    for (bool down : {true, false}) {
      if (!pumped(w) || !pumped(w)) return false;
      x.fakeButton(d, 1, down ? True : False, 0);
      x.flush(d);
    }
    return true;
  }
  // The box "Quillmoor 3" that has the keyboard answered with Return, and
  // the picker that follows; None, with a failure that says so, where one
  // does not come.
  Window pickerAfterBox() {
    Window box = waitForFocus("Quillmoor 3");
    if (box == None) {
      ADD_FAILURE() << "no box came\n" << readFile(f.dir + "run.txt");
      return None;
    }
    pressReturn(box);
    Window picker = waitForFocus("Pick your Quillmoor 3 (USA) ROM");
    if (picker == None) ADD_FAILURE() << "no picker came\n" << readFile(f.dir + "run.txt");
    return picker;
  }
  // Waits for the program to have written text twice.
  ::testing::AssertionResult waitForSecond(const std::string& text) {
    for (int i = 0; i < kWaitSeconds * 10; i++) {
      const std::string out = readFile(f.dir + "run.txt");
      if (out.find(text) != out.rfind(text)) return ::testing::AssertionSuccess();
      SDL_Delay(100);
    }
    return ::testing::AssertionFailure() << "waited " << kWaitSeconds << " s for \"" << text << "\" a second time\n"
                                         << readFile(f.dir + "run.txt");
  }
  // As start, and the program's exit status goes to status.txt.
  void startWatched(const std::string& args, const std::string& before = "") {
    EXPECT_EQ(system(("cd '" + f.dir + "' && (" + before + "DISPLAY=" + display +
                      " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./qvz3 " + args +
                      " > run.txt 2>&1 & echo $! > qvz3.pid.new; mv qvz3.pid.new qvz3.pid; wait $!; echo $? > status.txt)"
                      " </dev/null >/dev/null 2>&1 &")
                         .c_str()),
              0);
    for (int i = 0; i < kWaitSeconds * 20 && readFile(f.dir + "qvz3.pid").empty(); i++) SDL_Delay(50);
  }
  // The exit status of a program started by startWatched, once it has
  // ended; -1 when it has not.
  int exitStatus() {
    for (int i = 0; i < kWaitSeconds * 10; i++) {
      std::string s = readFile(f.dir + "status.txt");
      if (!s.empty() && s.back() == '\n') return atoi(s.c_str());
      SDL_Delay(100);
    }
    return -1;
  }
};

// A home folder beside the game's folder holding `file` (under a folder of
// it, made too), three bytes that are not the ROM: the home's path and real
// path, and the start of the line the game refuses the file with. False
// when the real path cannot be had.
struct HomeWithAFile {
  std::string home, real, refused;
};
bool homeWithAFileThatIsNotTheRom(const BareDisplay& b, const std::string& folder, const std::string& file,
                                  HomeWithAFile* h) {
  h->home = b.f.parent + "home";
  mkdir(h->home.c_str(), 0755);
  const std::string in = folder.empty() ? h->home : h->home + "/" + folder;
  mkdir(in.c_str(), 0755);
  writeBytes(in + "/" + file, {1, 2, 3});
  char real[PATH_MAX];
  if (!realpath(h->home.c_str(), real)) return false;
  h->real = real;
  const std::string rel = folder.empty() ? file : folder + "/" + file;
  h->refused = h->real + "/" + rel + " is not the Quillmoor 3 (USA) ROM. It has 3 bytes;";
  return true;
}

// Why the tests on a display of their own cannot run here ("" when they can).
std::string noBareDisplay(const Xlib& x) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) return "Xvfb is not installed";
  if (!x.ok()) return "libX11 or libXtst cannot be loaded";
  return "";
}

// Without a window manager nothing gives a new window the keyboard: the
// first box takes it itself, and Return answers it (the picker opens).
TEST(Program, TheFirstBoxTakesTheKeyboardWithoutAWindowManager) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  b.start("");
  Window box = b.waitForFocus("Quillmoor 3");
  ASSERT_NE(box, (Window)None) << readFile(b.f.dir + "run.txt");
  EXPECT_TRUE(has(readFile(b.f.dir + "run.txt"), "beside the program (in " + b.f.dir +
                                                     ") or in the folder above it; a box will ask for it.\n"))
      << readFile(b.f.dir + "run.txt");
  b.pressReturn(box);
  EXPECT_NE(b.waitForFocus("Pick your Quillmoor 3 (USA) ROM"), (Window)None) << "Return did not answer the box";
}

// On a busy machine SDL takes long to give a window its renderer, and makes
// the window anew for it: the box and the picker are shown only then, so
// that the window found with the keyboard is the one whose loop reads it
// (the first one used to be shown meanwhile, and the keys typed into it
// went with it).
TEST(Program, TheWindowShownWithTheKeyboardIsTheOneThatReadsIt) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  const char* asan = getenv("ASAN_OPTIONS");
  b.start("", std::string("LD_PRELOAD='") + QVZ_GAME_PRELOAD + "' QVZ_TEST_SLOW_RENDERER_MS=1000 ASAN_OPTIONS='" +
                  (asan ? asan + std::string(":") : "") + "verify_asan_link_order=0' ");
  Window box = b.waitForFocus("Quillmoor 3");
  ASSERT_NE(box, (Window)None) << readFile(b.f.dir + "run.txt");
  b.pressReturn(box);
  Window picker = b.waitForFocus("Pick your Quillmoor 3 (USA) ROM");
  ASSERT_NE(picker, (Window)None) << readFile(b.f.dir + "run.txt");
  EXPECT_TRUE(b.pumped(picker)) << readFile(b.f.dir + "run.txt");
}

// The refusal of --rom comes first; closing it by the window's close button
// only dismisses it, and the picker's first box follows with the keyboard.
TEST(Program, ClosingTheRefusalBoxLeadsToThePicker) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  writeBytes(b.f.dir + "in.sfc", {1, 2, 3});
  b.start("--rom in.sfc");
  Window refusal = b.waitForFocus("Quillmoor 3");
  ASSERT_NE(refusal, (Window)None) << readFile(b.f.dir + "run.txt");
  b.close(refusal);
  Window intro = b.waitForFocus("Quillmoor 3", refusal);
  ASSERT_NE(intro, (Window)None) << readFile(b.f.dir + "run.txt");
  b.pressReturn(intro);
  EXPECT_NE(b.waitForFocus("Pick your Quillmoor 3 (USA) ROM"), (Window)None) << readFile(b.f.dir + "run.txt");
  EXPECT_TRUE(has(readFile(b.f.dir + "run.txt"), "in.sfc is not the Quillmoor 3 (USA) ROM. It has 3 bytes;"));
}

// The picker opens in the home folder (not the game's, where no one keeps a
// ROM), and again in the folder it showed last after a refused file; closing
// it ends the game with one line that says what to do, and a status of its
// own (3) for a launcher to tell from a failure.
TEST(Program, ThePickerStartsAtHomeAndACancelEndsWithALineAndStatus3) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  HomeWithAFile h;
  ASSERT_TRUE(homeWithAFileThatIsNotTheRom(b, "roms", "bad.sfc", &h));
  const std::string& refused = h.refused;
  b.startWatched("", "HOME='" + h.home + "' ");
  Window picker = b.pickerAfterBox();
  ASSERT_NE(picker, (Window)None);
  b.typeLine(picker, "roms");  // a folder of the one shown: the home folder
  b.typeLine(picker, "bad.sfc");
  ASSERT_TRUE(b.waitForOutput(refused)) << readFile(b.f.dir + "run.txt");
  picker = b.pickerAfterBox();
  ASSERT_NE(picker, (Window)None);
  b.typeLine(picker, "bad.sfc");  // in the folder shown last
  ASSERT_TRUE(b.waitForSecond(refused)) << "the picker did not open again in roms/";
  picker = b.pickerAfterBox();
  ASSERT_NE(picker, (Window)None);
  // Its loop runs and reads this window's events: the close goes to it.
  ASSERT_TRUE(b.pumped(picker)) << readFile(b.f.dir + "run.txt");
  b.close(picker);
  EXPECT_EQ(b.exitStatus(), 3) << readFile(b.f.dir + "run.txt");
  const std::string out = readFile(b.f.dir + "run.txt");
  // By its whole path: "qvz3" alone is on no PATH here.
  EXPECT_TRUE(has(out, "\nno ROM chosen: start the game again to pick one, or run " + b.f.dir + "qvz3 --import FILE\n"))
      << out;
  EXPECT_FALSE(exists(b.f.dir + kRomFile));
}

// "All files" chosen with the mouse: what is typed next goes to the File
// box, and after the refused file the picker opens again with all files
// shown (it used to go back to ROM files).
TEST(Program, ThePickerKeepsTheFilterChosenWithTheMouseAfterARefusedFile) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  HomeWithAFile h;
  ASSERT_TRUE(homeWithAFileThatIsNotTheRom(b, "", "notes.txt", &h));
  // The places clicked are those of the picker's lines with the folder's
  // name on one line.
  ASSERT_LT(h.real.size(), 70u) << "a folder this long takes two lines in the picker";
  const std::string& refused = h.refused;
  b.startWatched("", "HOME='" + h.home + "' ");
  Window picker = b.pickerAfterBox();
  ASSERT_NE(picker, (Window)None);
  ASSERT_TRUE(b.click(picker, 100, 53));  // the filter, below the folder's name
  ASSERT_TRUE(b.click(picker, 100, 93));  // its second line: "All files"
  b.typeLine(picker, "notes.txt");
  ASSERT_TRUE(b.waitForOutput(refused)) << "the File box did not have the keyboard\n" << readFile(b.f.dir + "run.txt");
  picker = b.pickerAfterBox();
  ASSERT_NE(picker, (Window)None);
  // The list's second line (after [..]) is notes.txt only with all files
  // shown; a click puts it in the File box, and Open chooses it.
  ASSERT_TRUE(b.click(picker, 100, 92));
  ASSERT_TRUE(b.click(picker, 30, 443));
  EXPECT_TRUE(b.waitForSecond(refused)) << "the picker did not show notes.txt again";
}

// Closing the --mp start dialog by the window manager is Cancel: the game
// then plays offline (it used to end at its first frame).
TEST(Program, ClosingTheStartDialogsWindowPlaysOffline) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  b.f.rom(b.f.dir + kRomFile);
  b.start("--mp host --loopback", "QVZ3_DISCOVERY_PORT=0 ");
  Window dialog = b.waitForWindow("Multiplayer - Host a game");
  ASSERT_NE(dialog, (Window)None) << readFile(b.f.dir + "run.txt");
  // The dialog's loop runs (a key of its own read): the close goes to it.
  x.setInputFocus(b.d, dialog, RevertToParent, CurrentTime);
  x.flush(b.d);
  ASSERT_EQ(b.waitForFocus("Multiplayer - Host a game"), dialog) << readFile(b.f.dir + "run.txt");
  ASSERT_TRUE(b.pumped(dialog)) << readFile(b.f.dir + "run.txt");
  b.close(dialog);
  ASSERT_TRUE(b.waitForOutput("joystick device(s) at start")) << readFile(b.f.dir + "run.txt");
  // Played on past its first frames: up to its first audio report, at frame
  // 600, or until it ends.
  for (int i = 0; i < kWaitSeconds * 10 && b.running() && !has(readFile(b.f.dir + "run.txt"), "audio queue: "); i++)
    SDL_Delay(100);
  std::string out = readFile(b.f.dir + "run.txt");
  EXPECT_TRUE(b.running()) << "the game ended:\n" << out;
  EXPECT_TRUE(has(out, "audio queue: ")) << out;
  EXPECT_FALSE(has(out, "online:")) << out;
}

// The Join dialog's own box (Return with no address typed) is a box as every
// other: it takes the keyboard, gives it back to the dialog when answered,
// and ends at a quit signal (SDL's box held the game until it was answered).
TEST(Program, AQuitSignalEndsTheJoinDialogsBox) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  b.f.rom(b.f.dir + kRomFile);
  b.start("--mp join --loopback", "QVZ3_DISCOVERY_PORT=0 ");
  Window dialog = b.waitForWindow("Multiplayer - Join a game");
  ASSERT_NE(dialog, (Window)None) << readFile(b.f.dir + "run.txt");
  x.setInputFocus(b.d, dialog, RevertToParent, CurrentTime);
  x.flush(b.d);
  ASSERT_EQ(b.waitForFocus("Multiplayer - Join a game"), dialog) << readFile(b.f.dir + "run.txt");
  b.key(XK_Return, true);
  b.key(XK_Return, false);
  Window box = b.waitForFocus("Join a game");
  ASSERT_NE(box, (Window)None) << readFile(b.f.dir + "run.txt");
  // Answered, the box gives the keyboard back to the dialog, which goes on:
  // Return there shows the box again.
  b.pressReturn(box);
  EXPECT_EQ(b.waitForFocus("Multiplayer - Join a game"), dialog) << readFile(b.f.dir + "run.txt");
  b.pressReturn(dialog);
  ASSERT_NE(b.waitForFocus("Join a game"), (Window)None) << readFile(b.f.dir + "run.txt");
  ASSERT_TRUE(b.running()) << readFile(b.f.dir + "run.txt");
  EXPECT_EQ(system(("kill -TERM $(cat '" + b.f.dir + "qvz3.pid')").c_str()), 0);
  for (int i = 0; i < kWaitSeconds * 10 && b.running(); i++) SDL_Delay(100);
  EXPECT_FALSE(b.running()) << "the box held the game after the signal\n" << readFile(b.f.dir + "run.txt");
}

// The game's window is shown only once it has its renderer: SDL makes a
// window anew for an OpenGL renderer, and a first window shown meanwhile
// (for a second here, as on a slow machine) would take keys that go nowhere.
TEST(Program, TheGamesWindowIsShownOnlyAsTheOneThatStays) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  b.f.rom(b.f.dir + kRomFile);
  const char* asan = getenv("ASAN_OPTIONS");
  b.start("--bot", std::string("LD_PRELOAD='") + QVZ_GAME_PRELOAD + "' QVZ_TEST_SLOW_RENDERER_MS=1000 ASAN_OPTIONS='" +
                       (asan ? asan + std::string(":") : "") + "verify_asan_link_order=0' ");
  Window first = None;
  for (int i = 0; i < kWaitSeconds * 100 && first == None; i++) {
    Window w = x.find(b.d, "Quillmoor 3 - native");
    XWindowAttributes a{};
    if (w != None && x.getWindowAttributes(b.d, w, &a) && a.map_state == IsViewable) first = w;
    else SDL_Delay(10);
  }
  ASSERT_NE(first, (Window)None) << readFile(b.f.dir + "run.txt");
  ASSERT_TRUE(b.waitForOutput("joystick device(s) at start")) << readFile(b.f.dir + "run.txt");
  EXPECT_EQ(b.waitForWindow("Quillmoor 3 - native"), first)
      << "the window first shown was replaced\n" << readFile(b.f.dir + "run.txt");
}

// Esc held about a second to quit, with the saved games unwritable: the
// exit box that says so stays open through the key's repeats and release,
// and a later Return answers it.
TEST(Program, TheExitBoxOutlastsAHeldEsc) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  b.f.rom(b.f.dir + kRomFile);
  // The home folder, where the saves would go instead, is the test's own.
  const std::string home = b.f.parent + "home/";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  b.start("--bot", "trap '' XFSZ; ulimit -f 6; HOME='" + home + "' ");
  ASSERT_TRUE(b.waitForOutput("Loaded ")) << readFile(b.f.dir + "run.txt");
  Window game = b.waitForWindow("Quillmoor 3 - native");
  ASSERT_NE(game, (Window)None);
  x.setInputFocus(b.d, game, RevertToParent, CurrentTime);
  x.flush(b.d);
  ASSERT_EQ(b.waitForFocus("Quillmoor 3 - native"), game) << readFile(b.f.dir + "run.txt");
  b.key(XK_Escape, true);
  Window box = b.waitForFocus("Quillmoor 3");
  ASSERT_NE(box, (Window)None) << readFile(b.f.dir + "run.txt");
  // The key repeats meanwhile: held until the box has read two of its
  // repeats (each a press of its own), let go, and read once more.
  unsigned long seen = b.userTime(box);
  for (int changes = 0, i = 0; changes < 2 && i < kWaitSeconds * 100; i++) {
    const unsigned long now = b.userTime(box);
    if (now != seen) changes++, seen = now;
    else SDL_Delay(10);
  }
  ASSERT_NE(seen, 0u) << "no repeat of Esc reached the box";
  b.key(XK_Escape, false);
  ASSERT_TRUE(b.pumped(box));
  ASSERT_TRUE(b.running()) << "the box closed by itself";
  EXPECT_EQ(b.waitForFocus("Quillmoor 3"), box);
  EXPECT_TRUE(has(readFile(b.f.dir + "run.txt"), "qvz3.srm could not be written (File too large)"))
      << "the box's text is not in the log";
  b.pressReturn(box);
  for (int i = 0; i < kWaitSeconds * 10 && b.running(); i++) SDL_Delay(100);
  EXPECT_FALSE(b.running()) << "Return did not answer the box";
}

// An X server with no other client resets when its last client leaves: the
// first box must come on the connection that the display check made. Eight
// starts, one after the other, each on a server of its own, without a ROM:
// each shows the box and waits (three in ten used to print its text and end).
// The test connects to the server only once the box's text is printed, after
// the display check.
TEST(Program, TheFirstBoxShowsOnAServerWithNoOtherClient) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  x.setErrorHandler([](Display*, XErrorEvent*) { return 0; });
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    Folder f;
    // The video driver is SDL's choice, as on a desktop: on a failed
    // connection it falls back to one that shows nothing.
    std::string cmd = "cd '" + f.dir + "' && (Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt "
                      ">/dev/null 2>&1 & echo $! > xvfb.pid); for i in $(seq " + std::to_string(kWaitSeconds * 10) +
                      "); do grep -q . display.txt 2>/dev/null && break; sleep 0.1; done; (DISPLAY=:$(cat display.txt) "
                      "SDL_AUDIODRIVER=dummy env -u SDL_VIDEODRIVER ./qvz3 > run.txt 2>&1 & echo $! > qvz3.pid)";
    EXPECT_EQ(system(cmd.c_str()), 0);
    auto running = [&] { return system(("kill -0 $(cat '" + f.dir + "qvz3.pid') 2>/dev/null").c_str()) == 0; };
    for (int k = 0; k < kWaitSeconds * 10 && running() && !has(readFile(f.dir + "run.txt"), "needs your own game ROM");
         k++)
      SDL_Delay(100);
    // The box shown (a window of its title, mapped), or the program ended.
    std::string display = readFile(f.dir + "display.txt");
    Display* d = display.empty() ? nullptr : x.openDisplay((":" + display.substr(0, display.size() - 1)).c_str());
    bool shown = false;
    for (int k = 0; d && k < kWaitSeconds * 10 && running() && !shown; k++) {
      Window w = x.find(d, "Quillmoor 3");
      XWindowAttributes a{};
      shown = w != None && x.getWindowAttributes(d, w, &a) && a.map_state == IsViewable;
      if (!shown) SDL_Delay(100);
    }
    const bool waiting = shown && running();
    if (d) x.closeDisplay(d);
    EXPECT_EQ(system(("cd '" + f.dir + "' && kill $(cat qvz3.pid) 2>/dev/null; for i in $(seq 100); do "
                      "kill -0 $(cat qvz3.pid) 2>/dev/null || break; sleep 0.1; done; kill -9 $(cat qvz3.pid) 2>/dev/null; "
                      "kill $(cat xvfb.pid)").c_str()),
              0);
    std::string out = readFile(f.dir + "run.txt");
    EXPECT_TRUE(waiting) << "no box was shown:\n" << out;
    EXPECT_FALSE(has(out, "no box could be shown")) << out;
  }
}


// A home folder holding a rescue of a game folder that is gone: every start
// with that home has a box to show about it.
std::string homeWithAGoneFoldersRescue(const std::string& parent) {
  const std::string home = parent + "home/", rescue = home + RESCUE_STEM + ".srm";
  mkdir(home.c_str(), 0755);
  writeBytes(rescue, battery(7));
  writeFile(rescue + RESCUE_RECORD_SUFFIX, std::string(RESCUE_RECORD_HEAD) + "\n" + RESCUE_RECORD_FOLDER + " " + parent +
                                                "gone/\nbattery file: " + parent + "gone/qvz3.srm\nwhich held: nothing\n");
  return home;
}

// Host and guest started with one home, which holds such a rescue. The
// host's box holds the loop that sends a guest the game: a guest that came
// while it was open waited its whole wait in vain, or was refused as if no
// game were hosted. The host listens as its box shows, a guest that comes
// then is told at once that the host's player is reading a message, and one
// whose own start has the box to show gets into the game once it is answered.
TEST(Program, AJoinWhoseStartHasABoxGetsIntoTheGame) {
  Xlib x;
  if (std::string why = noBareDisplay(x); !why.empty()) GTEST_SKIP() << why;
  BareDisplay b(x);
  ASSERT_NE(b.d, nullptr) << "Xvfb did not start";
  b.f.rom(b.f.dir + kRomFile);
  const std::string home = homeWithAGoneFoldersRescue(b.f.parent), port = std::to_string(freePort());
  b.start("--host " + port + " --loopback", "QVZ3_DISCOVERY_PORT=0 HOME='" + home + "' ");
  const Window box = b.waitForFocus("Quillmoor 3");
  ASSERT_NE(box, (Window)None) << readFile(b.f.dir + "run.txt");
  ASSERT_TRUE(has(readFile(b.f.dir + "run.txt"), "which is not there any more")) << readFile(b.f.dir + "run.txt");

  Game early, guest;
  for (Game* g : {&early, &guest}) g->f.rom(g->f.dir + kRomFile);
  const std::vector<std::string> env = {"QVZ3_DISCOVERY_PORT=0", "HOME=" + home};
  early.pid = startGame(early.f, {"--join", "127.0.0.1:" + port, "--hidden-test", "100000000"}, "run.txt", env);
  ASSERT_TRUE(early.says("online: Could not join")) << early.log();
  EXPECT_TRUE(has(early.log(), "Could not join the game at 127.0.0.1:" + port +
                                   ".\nThe host's player is reading a message at the game's start; try again in a few "
                                   "seconds.\nPlaying offline."))
      << early.log() << "\nhost:\n" << readFile(b.f.dir + "run.txt");
  EXPECT_TRUE(has(readFile(b.f.dir + "run.txt"), "online: turned away a connection (its player is reading a message)"))
      << readFile(b.f.dir + "run.txt");

  b.pressReturn(box);
  ASSERT_TRUE(b.waitForOutput("online: hosting on port " + port)) << readFile(b.f.dir + "run.txt");
  std::vector<std::string> shown = env;
  shown.insert(shown.end(), {"SDL_VIDEODRIVER=x11", "DISPLAY=" + b.display});
  // A second window on the display, ended by SIGTERM: in the sanitizer build
  // the leak check is off for it, as in the real window's run, since the
  // system's X11 libraries keep a few allocations past exit in modules
  // already unloaded.
  const char* asan = getenv("ASAN_OPTIONS");
  shown.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan + std::string(":") : "") + "detect_leaks=0");
  guest.pid = startGame(guest.f, {"--join", "127.0.0.1:" + port}, "run.txt", shown);
  // In, or the join has given up.
  for (int i = 0; i < kWaitSeconds * 10 && !has(guest.log(), "online: connected") && !has(guest.log(), "Could not join"); i++)
    SDL_Delay(100);
  EXPECT_TRUE(has(guest.log(), "online: connected, playing as player 2"))
      << guest.log() << "\nhost:\n" << readFile(b.f.dir + "run.txt");
  EXPECT_TRUE(has(guest.log(), "which is not there; not played on from, and kept")) << guest.log();
}
#endif

TEST(Program, RealWindowUnderXvfb) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  Folder f;
  f.rom(f.dir + kRomFile);
  // The X11 video driver with a visible window; quit by SIGTERM once running.
  // Xvfb picks a free display itself (-displayfd), so that tests running side
  // by side never race for one. In the sanitizer build the leak check is off
  // for the program in this run only: the system's X11, GL and D-Bus
  // libraries keep a few allocations past exit, in modules already unloaded;
  // the play loop's own are checked by the hidden runs under the dummy
  // driver.
  std::string cmd = "cd '" + f.dir + "' && SDL_AUDIODRIVER=dummy timeout 240 "
                    "sh -c '(Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 &"
                    " echo $! > xvfb.pid); for i in $(seq 1100); do grep -q . display.txt 2>/dev/null && break; sleep 0.1; done; "
                    "DISPLAY=:$(cat display.txt) SDL_VIDEODRIVER=x11 XDG_CACHE_HOME=\"$PWD/../cache\" "
                    "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ./qvz3 --bot > run.txt 2>&1 & pid=$!; "
                    "for i in $(seq 1100); do grep -q \"Loaded \" run.txt && break; sleep 0.1; done; "
                    "kill -TERM $pid; wait $pid; st=$?; kill $(cat xvfb.pid); exit $st'";
  int st = system(cmd.c_str());
  std::string out = readFile(f.dir + "run.txt");
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
  EXPECT_TRUE(has(out, "dropped blocks in ")) << out;
  EXPECT_EQ(readFile(f.dir + "qvz3.srm").size(), MKROM_SRAM_SIZE) << out;
  // Drawing with GL, Mesa keeps compiled shaders in the user's own cache
  // folder (the home folder of the passwd entry, whatever HOME says), where
  // the suite must leave nothing: pointed at a folder of the test's, the
  // cache shows whether the suite's environment keeps it off.
  DIR* cache = opendir((f.parent + "cache").c_str());
  std::vector<std::string> made;
  for (dirent* e; cache && (e = readdir(cache));)
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) made.push_back(e->d_name);
  if (cache) closedir(cache);
  EXPECT_TRUE(made.empty()) << "a shader cache was written: " << made[0];
}

TEST(Program, TestControlsPasses) {
  Folder f;
  f.rom(f.dir + kRomFile);
  Result r = run(f, "--test-controls");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "controls test passed\n")) << r.out;
  EXPECT_FALSE(has(r.out, "FAIL")) << r.out;
}

// ---------------------------------------------------------------- developer modes

TEST(Program, TraceAndBenchWriteCoverageLists) {
  Folder f;
  f.rom(f.dir + kRomFile);
  f.sub("coverage");
  // No instruction ran, so no new entry: no list and no line about one.
  for (const char* none : {"--trace 0", "--bench 0"}) {
    Result z = run(f, none);
    EXPECT_EQ(z.status, 0) << z.out;
    EXPECT_FALSE(has(z.out, "coverage entries to")) << none << "\n" << z.out;
    EXPECT_EQ(system(("test -z \"$(ls '" + f.dir + "coverage')\"").c_str()), 0) << none << ": a list was written";
  }
  Result r = run(f, "--trace 200");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "frame 0, ")) << r.out;
  EXPECT_TRUE(has(r.out, "traced 200 frames in ")) << r.out;
  const std::string to = " coverage entries to ";
  size_t at = r.out.find(to);
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string path = r.out.substr(at + to.size(), r.out.find('\n', at) - at - to.size());
  EXPECT_EQ(path.rfind(f.dir + "coverage/trace_bot_", 0), 0u) << path;
  std::string list = readFile(path);
  // "%06x %d" lines in address order; the reset code starts at $00:8000 in
  // emulation mode (7), then runs native with 16-bit index registers.
  ASSERT_GE(list.size(), 9u);
  EXPECT_EQ(list.substr(0, 9), "008000 7\n");
  unsigned prev = 0;
  std::istringstream lines(list);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    unsigned adr = 0, mode = 9;
    ASSERT_EQ(sscanf(line.c_str(), "%6x %u", &adr, &mode), 2) << line;
    ASSERT_LE(mode, 7u);
    ASSERT_GE(adr * 8 + mode, prev) << line;
    prev = adr * 8 + mode;
    count++;
  }
  EXPECT_TRUE(has(r.out, "wrote " + std::to_string(count) + " coverage entries")) << r.out;

  Result b = run(f, "--bench 120");
  EXPECT_EQ(b.status, 0) << b.out;
  EXPECT_TRUE(has(b.out, "120 frames in ")) << b.out;
  EXPECT_TRUE(has(b.out, "recompiled bodies built in\ninstructions executed: ")) << b.out;
}

TEST(Program, VerifyOfNoFramesIsNoSuccess) {
  Folder f;
  f.rom(f.dir + kRomFile);
  for (const char* count : {"0", "-5", "abc"}) {
    SCOPED_TRACE(count);
    Result r = run(f, std::string("--verify ") + count);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_FALSE(has(r.out, "verify OK")) << r.out;
    EXPECT_TRUE(has(r.out, "verify: no frames to compare (the count must be 1 or more)\n")) << r.out;
    if (strcmp(count, "0") != 0) {
      EXPECT_TRUE(has(r.out, std::string("command line: --verify \"") + count + "\" is not a count")) << r.out;
    }
  }
}

TEST(Program, VerifyReportsIdenticalStates) {
  Folder f;
  f.rom(f.dir + kRomFile);
  for (int n : {1, 150}) {
    Result r = run(f, "--verify " + std::to_string(n));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "verify OK: " + std::to_string(n) + " frames identical to the interpreter (full machine state)\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, std::to_string(n) + " frames in ")) << r.out;
    EXPECT_FALSE(has(r.out, "inf") || has(r.out, "nan")) << "a run of no time divided by zero:\n" << r.out;
  }
}

uint32_t le32(const std::string& s, size_t at) {
  return (uint8_t)s[at] | (uint8_t)s[at + 1] << 8 | (uint8_t)s[at + 2] << 16 | (uint32_t)(uint8_t)s[at + 3] << 24;
}

TEST(Program, WavCapturesTheThreeAudioPaths) {
  Folder f;
  f.rom(f.dir + kRomFile);
  Result missing = run(f, "--wav 10");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(has(missing.out, "can't write wav files\n")) << missing.out;

  f.sub("build");
  Result r = run(f, "--wav 120");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "wrote " + f.dir + "build/audio_old.wav (96000 samples) and " + f.dir + "build/audio_new.wav (")) << r.out;
  struct { const char* name; uint32_t rate; uint32_t minFrames, maxFrames; } files[] = {
      {"audio_old.wav", 48000, 96000, 96000}, {"audio_new.wav", 48000, 95000, 96500}, {"audio_raw.wav", 32040, 63500, 64500}};
  for (const auto& w : files) {
    SCOPED_TRACE(w.name);
    std::string data = readFile(f.dir + "build/" + w.name);
    ASSERT_GE(data.size(), 44u);
    EXPECT_EQ(data.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(data, 24), w.rate);
    uint32_t bytes = le32(data, 40);
    EXPECT_EQ(bytes, data.size() - 44);
    EXPECT_EQ(le32(data, 4), bytes + 36);
    EXPECT_GE(bytes / 4, w.minFrames);
    EXPECT_LE(bytes / 4, w.maxFrames);
    // The sound program plays a square wave: not silent.
    int peak = 0;
    for (size_t i = 44; i + 1 < data.size(); i += 2) {
      int v = (int16_t)((uint8_t)data[i] | (uint8_t)data[i + 1] << 8);
      peak = std::max(peak, v < 0 ? -v : v);
    }
    EXPECT_GT(peak, 1000);
  }

  // The statistics line: per video frame, the machine's master cycles and
  // S-DSP frames, and what a real console's S-DSP makes in that many cycles;
  // all of them 0 when no video frame ran.
  const std::regex stats(
      "([0-9]+) video frames in ([0-9]+) runFrame calls; per video frame: ([0-9.]+) master cycles "
      "\\(real NTSC ~357366\\), ([0-9.]+) S-DSP samples \\(real ([0-9.]+)\\)\n");
  const uint32_t rawFrames = (uint32_t)(readFile(f.dir + "build/audio_raw.wav").size() - 44) / 4;
  struct { int frames; const std::string* out; uint32_t raw; } lines[] = {
      {120, &r.out, rawFrames},
      {0, nullptr, 0},
  };
  Result none = run(f, "--wav 0");
  EXPECT_EQ(none.status, 0) << none.out;
  lines[1].out = &none.out;
  for (const auto& l : lines) {
    SCOPED_TRACE("--wav " + std::to_string(l.frames));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(*l.out, m, stats)) << *l.out;
    uint32_t video = (uint32_t)std::stoul(m[1]);
    double cycles = std::stod(m[3]), samples = std::stod(m[4]), real = std::stod(m[5]);
    EXPECT_EQ(std::stoi(m[2]), l.frames);
    if (l.frames == 0) {
      EXPECT_EQ(m[0].str(), "0 video frames in 0 runFrame calls; per video frame: 0.0 master cycles (real NTSC ~357366), "
                            "0.000 S-DSP samples (real 0.000)\n");
      EXPECT_TRUE(has(*l.out, "(0 samples, 0.00 per frame)\n")) << *l.out;
      continue;
    }
    ASSERT_GT(video, 0u);
    EXPECT_NEAR(samples, (double)l.raw / video, 0.0006);
    EXPECT_NEAR(real, 32040 * cycles / 21477272.7, 0.0006);
  }
}

// Share of pixels of a BMP with the given RGB value.
double share(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
  SDL_Surface* s = SDL_LoadBMP(path.c_str());
  if (!s) return -1;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return -1;
  long hits = 0;
  for (int y = 0; y < c->h; y++) {
    const uint8_t* row = (const uint8_t*)c->pixels + y * c->pitch;
    for (int x = 0; x < c->w; x++)
      hits += row[4 * x] >= r - 8 && row[4 * x] <= r + 8 && row[4 * x + 1] >= g - 8 && row[4 * x + 1] <= g + 8 &&
              row[4 * x + 2] >= b - 8 && row[4 * x + 2] <= b + 8;
  }
  double total = (double)c->w * c->h;
  EXPECT_EQ(c->w, 512);
  EXPECT_EQ(c->h, 480);
  SDL_FreeSurface(c);
  return hits / total;
}

TEST(Program, SpritesModeShotsFromFrame600) {
  Folder f;
  f.rom(f.dir + kRomFile);
  f.sub("build");
  f.sub("build/shots_full");
  f.sub("build/shots_obj");
  Result r = run(f, "--sprites 661");
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* tag : {"full", "obj"}) {
    std::string dir = f.dir + "build/shots_" + tag + "/";
    EXPECT_TRUE(exists(dir + "f000600.bmp")) << tag;
    EXPECT_TRUE(exists(dir + "f000660.bmp")) << tag;
    EXPECT_FALSE(exists(dir + "f000540.bmp")) << tag;
    EXPECT_EQ(system(("test $(ls '" + dir + "' | wc -l) -eq 2").c_str()), 0) << tag;
  }
  // Full picture: the dark blue backdrop with the sprites; sprites alone: the
  // same sprites over magenta. Four 16 x 16 sprites take ~1,024 of 61,440
  // visible pixels (each shown 2 x 2 in the 512 x 480 frame).
  std::string full = f.dir + "build/shots_full/f000600.bmp", obj = f.dir + "build/shots_obj/f000600.bmp";
  EXPECT_GT(share(full, 0, 0, 0xA5), 0.8);
  EXPECT_GT(share(obj, 0xFF, 0, 0xFF), 0.8);
  for (const std::string& shot : {full, obj}) {
    double red = share(shot, 0xFF, 0, 0);
    EXPECT_GT(red, 0.002) << shot;
    EXPECT_LT(red, 0.01) << shot;
  }
}

TEST(Program, SpritesModeLayerMaskInAnyBase) {
  Folder f;
  f.rom(f.dir + kRomFile);
  f.sub("build");
  f.sub("build/shots_full");
  f.sub("build/shots_obj");
  // Bit 4 is the sprite layer; the synthetic picture has nothing else, so
  // the sprites-only shot shows them exactly when the mask holds bit 4.
  struct { const char* mask; bool sprites; } cases[] = {
      {nullptr, true}, {"16", true}, {"0x10", true}, {"017", false}, {"0", false}, {"15", false}, {"0x1F", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask ? c.mask : "(unset)");
    if (c.mask) setenv("QVZ_SHOT_LAYERS", c.mask, 1);
    else unsetenv("QVZ_SHOT_LAYERS");
    Result r = run(f, "--sprites 601");
    unsetenv("QVZ_SHOT_LAYERS");
    EXPECT_EQ(r.status, 0) << r.out;
    std::string obj = f.dir + "build/shots_obj/f000600.bmp";
    double red = share(obj, 0xFF, 0, 0);
    if (c.sprites) EXPECT_GT(red, 0.002);
    else EXPECT_EQ(red, 0.0);
    EXPECT_GT(share(obj, 0xFF, 0, 0xFF), 0.8) << "backdrop";
    EXPECT_GT(share(f.dir + "build/shots_full/f000600.bmp", 0xFF, 0, 0), 0.002) << "the full shot keeps every layer";
  }
}

TEST(Program, TraceShotsGoToTheRunFolder) {
  Folder f;
  f.rom(f.dir + kRomFile);
  Result quiet = run(f, "--trace 2 --shots");  // no folder: silently no file
  EXPECT_EQ(quiet.status, 0) << quiet.out;
  f.sub("build");
  f.sub("build/shots_run");
  Result r = run(f, "--trace 601 --shots");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(exists(f.dir + "build/shots_run/f000000.bmp"));
  EXPECT_TRUE(exists(f.dir + "build/shots_run/f000600.bmp"));
}

}  // namespace

TEST(Program, ScreenshotsIntoAMissingFolderSayWhichOnceEach) {
  Folder f;
  f.rom(f.dir + kRomFile);
  f.sub("build");
  f.sub("build/shots_full");
  Result r = run(f, "--sprites 721");
  EXPECT_EQ(r.status, 0) << r.out;
  std::string line = "no screenshots: the folder " + f.dir + "build/shots_obj/ does not exist\n";
  size_t at = r.out.find(line);
  EXPECT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << "said once, not at every shot";
  EXPECT_EQ(r.out.find("shots_full/ does not exist"), std::string::npos) << r.out;
  EXPECT_TRUE(exists(f.dir + "build/shots_full/f000720.bmp"));
}
