// The test configuration of the program, run as a user would run it: in a
// fresh folder of its own, headless, on the synthetic image of tools/mkrom.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "crcforce.h"
#include "mkrom.h"

#include "e2e_support.h"

namespace {

// ---------------------------------------------------------------- start-up

TEST(Program, FindsChecksOrRejectsTheRom) {
  // One flipped bit leaves size and header as they were, so only a check of the content itself can
  // turn this image down.
  std::vector<uint8_t> changed = image();
  changed[0x123456] ^= 0x40;
  // The copier-header layout: 512 extra bytes in front, with the unchanged image starting at
  // offset 512.
  std::vector<uint8_t> headered(512 + image().size(), 0);
  memcpy(headered.data() + 512, image().data(), image().size());
  // Where the loop below puts an image before the run. The last two values use the same path as
  // BESIDE but with other bytes in the file, and NONE leaves the folders without a ROM.
  enum Where { NONE, BESIDE, PARENT, ELSEWHERE, WRONG_BESIDE, HEADERED_BESIDE };
  // An '@' in an expected text stands for the parent folder, whose path is known only at run time.
  // An empty list checks the exit status alone.
  struct { const char* name; Where where; const char* args; int status; std::vector<std::string> out; } cases[] = {
      {"no ROM anywhere", NONE, "--bench 1", 1,
       {"can't open ROM: @game/Quillmoor 3 (USA).sfc (No such file or directory)\n",
        "can't open ROM: @game/../Quillmoor 3 (USA).sfc (No such file or directory)\n"}},
      {"beside the executable", BESIDE, "--bench 1", 0, {"1 frames in "}},
      {"in the parent folder", PARENT, "--bench 1", 0, {"can't open ROM: @game/Quillmoor 3 (USA).sfc (No such file or directory)\n", "1 frames in "}},
      {"with --rom", ELSEWHERE, "--rom ../elsewhere.smc --bench 1", 0, {"1 frames in "}},
      {"--rom that is missing", BESIDE, "--rom nothing.sfc --bench 1", 1, {"can't open ROM: nothing.sfc (No such file or directory)\n"}},
      {"one changed byte", WRONG_BESIDE, "--bench 1", 1, {"@game/Quillmoor 3 (USA).sfc is not the Quillmoor 3 (USA) ROM\n"}},
      {"copier header", HEADERED_BESIDE, "--bench 1", 0, {"1 frames in "}},
      {"hidden test without a ROM: no picker", NONE, "--hidden-test 5", 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case: the program also looks in the parent folder, so a ROM left by
    // one case could be found by the next.
    Folder f;
    if (c.where == BESIDE) f.rom(f.dir + kRomFile);
    if (c.where == PARENT) f.rom(f.parent + kRomFile);
    // The headered bytes are used here, so --rom is tried with a copier header too. The program is
    // started in the game folder, from where "../elsewhere.smc" names this file.
    if (c.where == ELSEWHERE) f.rom(f.parent + "elsewhere.smc", headered);
    if (c.where == WRONG_BESIDE) f.rom(f.dir + kRomFile, changed);
    if (c.where == HEADERED_BESIDE) f.rom(f.dir + kRomFile, headered);
    Result r = run(f, c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    // Taken by value because the '@' is replaced in place. With a parent of "/tmp/x/", "@game/"
    // becomes "/tmp/x/game/". One replacement is enough, as no text holds a second '@'.
    for (std::string want : c.out) {
      size_t at = want.find('@');
      if (at != std::string::npos) want.replace(at, 1, f.parent);
      EXPECT_TRUE(has(r.out, want)) << "missing: " << want << "\nin:\n" << r.out;
    }
  }
}

TEST(Program, TheShippedBinaryRejectsTheSyntheticImage) {
  // The other tests use the default executable, which accepts this same image beside it. The
  // refusal here therefore shows that the two programs expect different ROMs.
  Folder f(QVZ_SHIPPED_EXE);
  f.rom(f.dir + kRomFile);
  Result r = run(f, "--bench 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.out, "is not the Quillmoor 3 (USA) ROM")) << r.out;
}

TEST(Program, ImportCopiesTheImageWithoutHeader) {
  // The header is filled with 0xAB instead of zeros, so header bytes that reached the copy would
  // stand out in the comparison below.
  std::vector<uint8_t> headered(512 + image().size(), 0xAB);
  memcpy(headered.data() + 512, image().data(), image().size());
  // One byte short, with no other difference from the accepted image.
  std::vector<uint8_t> wrong = image();
  wrong.pop_back();
  struct { const char* name; const std::vector<uint8_t>* bytes; bool blockTarget; int status; const char* out; } cases[] = {
      {"headered image", &headered, false, 0, "ROM copied to @game/Quillmoor 3 (USA).sfc\n"},
      {"wrong size", &wrong, false, 1, "../in.smc is not the Quillmoor 3 (USA) ROM\n"},
      {"folder refuses the copy", &headered, true, 1, "can't write @game/Quillmoor 3 (USA).sfc (Is a directory)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    // The source lies in the parent folder under another name, so the game folder has no ROM until
    // the import makes one.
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
      // Must stop the test on a mismatch: memcmp reads image().size() bytes and would run past the
      // end of a shorter copy.
      ASSERT_EQ(copied.size(), image().size());
      EXPECT_EQ(memcmp(copied.data(), image().data(), image().size()), 0);
    } else {
      // In the blocked case a folder still stands at this path, so existence alone proves nothing.
      // Only a regular file counts as a copy.
      struct stat st;
      EXPECT_FALSE(stat((f.dir + kRomFile).c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "a copy was made";
    }
  }
}

TEST(Program, AFifoForARomIsRefusedAtOnce) {
  Folder f;
  // Nothing ever writes to this pipe. A plain open for reading would wait for a writer without
  // end, so the program has to look at the file's type before it reads.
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
  // The folder has to exist for the last check to mean something: without it no list could be
  // written, whatever the program decided.
  f.sub("coverage");
  Result r = run(f, "--hidden-test 90 --virtual-pads 2");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "joystick device(s) at start\n")) << r.out;
  EXPECT_TRUE(has(r.out, "controller 1 connected: ")) << r.out;
  EXPECT_TRUE(has(r.out, "controller 2 connected: ")) << r.out;
  EXPECT_TRUE(has(r.out, "audio (new): 0 underruns, 0 dropped blocks in 90 frames\n")) << r.out;
  EXPECT_FALSE(exists(f.dir + "qvz3.srm"));
  EXPECT_FALSE(exists(f.dir + "settings.ini")) << "a hidden test saves no menu choice";
  // ls prints nothing for an empty folder, and test -z then exits with 0.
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
    // A log left by the case before would hide a missing one here, and would fail the --bench
    // case, which expects none.
    remove((f.dir + "qvz3.log").c_str());
    // The redirection closes descriptor 1 and discards standard error, so the run's closing report
    // can be looked for only in the log file.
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
  // The game adds one to its start counter on each run: 41 in a usable file becomes 42. The
  // 100-byte file also holds 41, so a result of 1 shows that its content was not used. A fileSize
  // of -1 means no file is made.
  struct { const char* name; int fileSize; uint8_t startsBefore; uint8_t startsAfter; } cases[] = {
      {"no file yet", -1, 0, 1},
      {"the file of the last run", (int)MKROM_SRAM_SIZE, 41, 42},
      {"a file of the wrong size is ignored", 100, 41, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each run leaves a save behind, which would otherwise become the input of the next case.
    remove(srm.c_str());
    if (c.fileSize >= 0) {
      std::vector<uint8_t> ram((size_t)c.fileSize, 0);
      // The counter's offset has to lie below 100, the size of the smallest file built here.
      ram[MKROM_SRAM_STARTS] = c.startsBefore;
      writeBytes(srm, ram);
    }
    Result r = playAndQuit(f, 1.0);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string saved = readFile(srm);
    ASSERT_EQ(saved.size(), MKROM_SRAM_SIZE) << r.out;
    EXPECT_EQ((uint8_t)saved[MKROM_SRAM_STARTS], c.startsAfter);
    // A 16-bit count with the low byte first: bytes 0x2C 0x01 are 0x012C, or 300 frames. The casts
    // keep a byte of 0x80 or more from turning negative.
    int frames = (uint8_t)saved[MKROM_SRAM_FRAMES] | (uint8_t)saved[MKROM_SRAM_FRAMES + 1] << 8;
    EXPECT_GT(frames, 10) << "the game's frame count reached battery RAM";
    EXPECT_FALSE(exists(srm + ".tmp"));
  }
  // Every one of those runs interpreted ROM code, so each left a list.
  EXPECT_EQ(system(("test $(ls '" + f.dir + "coverage' | grep -c '^play_[0-9]*\\.txt$') -ge 1").c_str()), 0)
      << "no coverage list after a play run";
}

TEST(Program, APlayRunWithoutTheCoverageFolderIsQuietAndItsFirstAudioReportCounts) {
  // Long enough for the first audio report at frame 600 (the audio queue
  // paces the game at 60 frames a second).
  Folder f;
  f.rom(f.dir + kRomFile);
  // At 60 frames a second, 10.8 seconds give 648 frames, 48 past the report at frame 600.
  Result r = playAndQuit(f, 10.8);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(has(r.out, "can't write")) << r.out;
  EXPECT_FALSE(exists(f.dir + "coverage"));
  std::smatch m;
  // The search stops at the first match, so the values come from the first report of the run even
  // if others follow.
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("audio queue: [^\n]*\\| ([0-9.]+) video fps, ([0-9.]+) samples/s")))
      << r.out;
  // Lower bounds only. The nominal rate is 60 frames a second, and 50 leaves room for a busy
  // machine while still catching a first report whose counts or time span are wrong.
  EXPECT_GT(std::stod(m[1]), 50.0) << m[0];
  EXPECT_GT(std::stod(m[2]), 40000.0) << m[0];
}

TEST(Program, ACartridgeWithoutRamWritesNoBatteryFile) {
  // The same program with a header that declares no cartridge RAM.
  std::vector<uint8_t> noRam = image();
  noRam[0xFFD6] = 0x00;  // ROM only
  noRam[0xFFD8] = 0;
  // The two header edits change the image's checksum, and the program rejects an image that does
  // not match its digest. The last four bytes are given up to bring the digest back, so this call
  // has to come after every other edit.
  mkrom_forceCrc(noRam.data(), noRam.size(), noRam.size() - 4, QVZ_TEST_DIGEST);
  Folder f;
  f.rom(f.dir + kRomFile, noRam);
  Result r = playAndQuit(f, 0.5);
  EXPECT_EQ(r.status, 0) << r.out;
  // The closing audio line shows that the play loop really ran. Without it, a program that stopped
  // early would also leave no battery file and pass.
  EXPECT_TRUE(has(r.out, "dropped blocks in ")) << r.out;
  EXPECT_FALSE(exists(f.dir + "qvz3.srm")) << r.out;
  EXPECT_FALSE(exists(f.dir + "qvz3.srm.tmp"));
}

TEST(Program, ABatteryFileThatCannotBeUsedIsKeptAside) {
  Folder f;
  f.rom(f.dir + kRomFile);
  std::string srm = f.dir + "qvz3.srm";
  // The sizes lie around the right one, 8192, and around 131072, the largest size that is reported
  // exactly: the 100 MiB file is only said to have more. With earlierBad a ".bad" file is already
  // there, so the new one has to take the name ".bad2".
  struct { const char* name; long size; bool earlierBad; const char* why; } cases[] = {
      {"empty", 0, false, "0 bytes, not the size"},
      {"one byte short", (long)MKROM_SRAM_SIZE - 1, false, "8191 bytes, not the size"},
      {"one byte long", (long)MKROM_SRAM_SIZE + 1, true, "8193 bytes, not the size"},
      {"128 KiB", 131072, false, "131072 bytes, not the size"},
      {"100 MiB", 100L << 20, false, "more than 131072 bytes, not the size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The star stands outside the quotes so that the shell expands it, which removes the ".bad"
    // files as well. One left over from the case before would push the next kept file to ".bad2".
    EXPECT_EQ(system(("rm -f '" + srm + "'*").c_str()), 0);
    {
      // At most 4096 marked bytes are really written. For 8191 bytes that is 4096 of 0x5A followed
      // by a hole of 4095 that reads as zeros; for size 0 the file stays empty.
      std::vector<uint8_t> head(std::min<long>(c.size, 4096), 0x5A);
      writeBytes(srm, head);
      // The rest as a hole: a 100 MiB file costs nothing.
      ASSERT_EQ(truncate(srm.c_str(), c.size), 0);
    }
    if (c.earlierBad) writeBytes(srm + ".bad", {1, 2, 3});
    Result r = playAndQuit(f, 0.5);
    EXPECT_EQ(r.status, 0) << r.out;
    std::string kept = srm + (c.earlierBad ? ".bad2" : ".bad");
    EXPECT_TRUE(has(r.out, srm + ": " + c.why)) << r.out;
    EXPECT_TRUE(has(r.out, srm + ": kept as " + kept + "\n")) << r.out;
    EXPECT_TRUE(has(r.out, "It was kept as " + kept + ", and a new " + srm + " was written.")) << "the box's text\n"
                                                                                                << r.out;
    struct stat st;
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, c.size) << "the player's file is kept whole";
    // An empty file has no first byte to compare.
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
  // A count of 41 going to 42 proves both directions: the save was read through the link and
  // written back through it.
  ram[MKROM_SRAM_STARTS] = 41;
  writeBytes(f.parent + "saves/mine.srm", ram);
  // A relative link target is resolved from the folder that holds the link, so this leads from the
  // game folder to the parent's "saves".
  ASSERT_EQ(symlink("../saves/mine.srm", (f.dir + "qvz3.srm").c_str()), 0);
  Result r = playAndQuit(f, 0.5);
  EXPECT_EQ(r.status, 0) << r.out;
  struct stat st;
  // lstat describes the link itself. stat would follow it and report a regular file whether or not
  // the link had survived.
  ASSERT_EQ(lstat((f.dir + "qvz3.srm").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  std::string saved = readFile(f.parent + "saves/mine.srm");
  ASSERT_EQ(saved.size(), MKROM_SRAM_SIZE);
  EXPECT_EQ((uint8_t)saved[MKROM_SRAM_STARTS], 42) << "the target was not updated";
  // A temporary file may be left neither beside the target nor beside the link.
  EXPECT_FALSE(exists(f.parent + "saves/mine.srm.tmp"));
  EXPECT_FALSE(exists(f.dir + "qvz3.srm.tmp"));
}

TEST(Program, ABatteryFileThatCannotBeWrittenIsReportedWithItsPath) {
  // A file size limit below the battery RAM's: the write fails as in a full
  // folder (and the tests may run as root, for whom no folder is read-only).
  Folder f;
  f.rom(f.dir + kRomFile);
  // An ignored XFSZ signal stays ignored in the started program, so the write returns an error
  // instead of the process being killed. Shells count ulimit -f in blocks of 512 or 1024 bytes: 6
  // blocks are 3072 or 6144 bytes, both below the 8192 needed.
  Result r = playAndQuit(f, 0.5, "trap '' XFSZ; ulimit -f 6; ");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "can't write " + f.dir + "qvz3.srm (File too large)\n")) << r.out;
  EXPECT_TRUE(has(r.out, "Your saved games could not be written to " + f.dir + "qvz3.srm (File too large).")) << "the box's text\n"
                                                                                                        << r.out;
  // A failed save must not leave a shortened file that the next start would find.
  EXPECT_FALSE(exists(f.dir + "qvz3.srm"));
}

TEST(Program, RealWindowUnderXvfb) {
  if (system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  Folder f;
  f.rom(f.dir + kRomFile);
  // The X11 video driver with a visible window; quit by SIGTERM once running.
  // In the sanitizer build the leak check is off for this run only: the
  // system's X11, GL and D-Bus libraries keep a few allocations past exit,
  // in modules already unloaded; the play loop's own are checked by the
  // hidden runs under the dummy driver.
  std::string cmd = "cd '" + f.dir + "' && SDL_AUDIODRIVER=dummy "
                    "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" timeout 120 "
                    "xvfb-run -a -s '-screen 0 1280x1024x24' "
                    "sh -c 'SDL_VIDEODRIVER=x11 ./qvz3 --bot > run.txt 2>&1 & pid=$!; "
                    "for i in $(seq 300); do grep -q \"Loaded \" run.txt && break; sleep 0.1; done; "
                    "sleep 1; kill -TERM $pid; wait $pid'";
  // The inner shell waits up to 300 x 0.1 = 30 seconds for the "Loaded " line before it sends the
  // signal. It ends with wait, so the status handed up is the program's own; a run that hangs past
  // 120 seconds gives timeout's 124 instead.
  int st = system(cmd.c_str());
  std::string out = readFile(f.dir + "run.txt");
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
  EXPECT_TRUE(has(out, "dropped blocks in ")) << out;
  // The battery file shows that SIGTERM led through the normal exit with its save, not to a sudden
  // end.
  EXPECT_EQ(readFile(f.dir + "qvz3.srm").size(), MKROM_SRAM_SIZE) << out;
}

TEST(Program, TestControlsPasses) {
  Folder f;
  f.rom(f.dir + kRomFile);
  Result r = run(f, "--test-controls");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "controls test passed\n")) << r.out;
  // The closing line alone is not enough: a FAIL printed anywhere before it also fails the test.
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
  // The path is what lies between the end of the marker text and the end of its line, hence the
  // newline's position less the start and length of the marker.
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
    // A mode has to fit in three bits, or it would spill into the address part of the key built
    // next.
    ASSERT_LE(mode, 7u);
    // Address and mode form one sort key. $008000 in mode 7 gives 32768 x 8 + 7 = 262151, and
    // $008001 in mode 0 gives 262152, so entries are ordered by address first and by mode within
    // an address.
    ASSERT_GE(adr * 8 + mode, prev) << line;
    prev = adr * 8 + mode;
    count++;
  }
  // The number announced has to be the number of lines found in the file.
  EXPECT_TRUE(has(r.out, "wrote " + std::to_string(count) + " coverage entries")) << r.out;

  Result b = run(f, "--bench 120");
  EXPECT_EQ(b.status, 0) << b.out;
  EXPECT_TRUE(has(b.out, "120 frames in ")) << b.out;
  EXPECT_TRUE(has(b.out, "instructions recompiled\nexecuted: ")) << b.out;
}

TEST(Program, VerifyOfNoFramesIsNoSuccess) {
  Folder f;
  f.rom(f.dir + kRomFile);
  // "0" is a proper count of no frames, while the other two are not counts at all. All three must
  // end in the same refusal, so a mistyped count can't look like a passed comparison.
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
  // One frame is the shortest run allowed and the one most likely to measure no elapsed time,
  // which is what the check for "inf" and "nan" is about.
  for (int n : {1, 150}) {
    Result r = run(f, "--verify " + std::to_string(n));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, "verify OK: " + std::to_string(n) + " frames identical to the interpreter (full machine state)\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, std::to_string(n) + " frames in ")) << r.out;
    EXPECT_FALSE(has(r.out, "inf") || has(r.out, "nan")) << "a run of no time divided by zero:\n" << r.out;
  }
}

// Reads four bytes, low byte first: 80 BB 00 00 gives 0xBB80, or 48000. The top byte is widened to
// unsigned before the shift, since a value of 0x80 or more would not fit in an int. The caller
// makes sure that at + 4 lies within the string.
uint32_t le32(const std::string& s, size_t at) {
  return (uint8_t)s[at] | (uint8_t)s[at + 1] << 8 | (uint8_t)s[at + 2] << 16 | (uint32_t)(uint8_t)s[at + 3] << 24;
}

TEST(Program, WavCapturesTheThreeAudioPaths) {
  Folder f;
  f.rom(f.dir + kRomFile);
  // Has to run before the build folder is made below: the missing folder is what makes the files
  // impossible to write.
  Result missing = run(f, "--wav 10");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(has(missing.out, "can't write wav files\n")) << missing.out;

  f.sub("build");
  Result r = run(f, "--wav 120");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "wrote " + f.dir + "build/audio_old.wav (96000 samples) and " + f.dir + "build/audio_new.wav (")) << r.out;
  // 120 frames are about two seconds: 2 x 48000 = 96000, which the old path must meet exactly, and
  // 2 x 32040 = 64080 for the raw S-DSP output. The other two ranges leave room for what is still
  // buffered and for the console's true frame rate.
  struct { const char* name; uint32_t rate; uint32_t minFrames, maxFrames; } files[] = {
      {"audio_old.wav", 48000, 96000, 96000}, {"audio_new.wav", 48000, 95000, 96500}, {"audio_raw.wav", 32040, 63500, 64500}};
  for (const auto& w : files) {
    SCOPED_TRACE(w.name);
    std::string data = readFile(f.dir + "build/" + w.name);
    // The fixed header offsets below are read without further checks, so the file must hold at
    // least the 44 bytes of a plain WAV header.
    ASSERT_GE(data.size(), 44u);
    EXPECT_EQ(data.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(data, 24), w.rate);
    uint32_t bytes = le32(data, 40);
    EXPECT_EQ(bytes, data.size() - 44);
    // The RIFF size leaves out its own first 8 bytes, so it is the data plus 36. For 96000 frames
    // of 4 bytes: 384000 of data, 384036 here, and a file of 384044.
    EXPECT_EQ(le32(data, 4), bytes + 36);
    // Four bytes make one frame: two channels of 16 bits.
    EXPECT_GE(bytes / 4, w.minFrames);
    EXPECT_LE(bytes / 4, w.maxFrames);
    // The sound program plays a square wave: not silent.
    int peak = 0;
    for (size_t i = 44; i + 1 < data.size(); i += 2) {
      int v = (int16_t)((uint8_t)data[i] | (uint8_t)data[i + 1] << 8);
      // The sample is held in an int, so even -32768 can be negated without overflow.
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
  // Read before the --wav 0 run below, which works in the same build folder and could replace the
  // file.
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
      // The whole line is compared, because averages over no frames must be printed as zeros and
      // not as the result of a division by zero.
      EXPECT_EQ(m[0].str(), "0 video frames in 0 runFrame calls; per video frame: 0.0 master cycles (real NTSC ~357366), "
                            "0.000 S-DSP samples (real 0.000)\n");
      EXPECT_TRUE(has(*l.out, "(0 samples, 0.00 per frame)\n")) << *l.out;
      continue;
    }
    ASSERT_GT(video, 0u);
    // The line prints three decimals, so rounding alone accounts for up to 0.0005.
    EXPECT_NEAR(samples, (double)l.raw / video, 0.0006);
    // The S-DSP rate times the frame's length in seconds at the NTSC master clock: 357366 cycles
    // give about 533.12 samples. The cycles are printed to one decimal, which adds under 0.0001 to
    // the rounding error, so the total still fits in 0.0006.
    EXPECT_NEAR(real, 32040 * cycles / 21477272.7, 0.0006);
  }
}

// Share of pixels of a BMP with the given RGB value.
double share(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
  SDL_Surface* s = SDL_LoadBMP(path.c_str());
  // -1 lies outside the 0 to 1 of a real share, so a missing shot fails the callers' lower bounds
  // and their comparison with 0, instead of passing as a picture without that colour.
  if (!s) return -1;
  // In this format the bytes lie in memory as R, G, B, A on any machine, which the indexing below
  // relies on. The result is a separate surface, so the loaded one can be freed at once.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) return -1;
  long hits = 0;
  for (int y = 0; y < c->h; y++) {
    // Rows are stepped by pitch, in bytes, since a surface may pad its rows beyond 4 x width.
    const uint8_t* row = (const uint8_t*)c->pixels + y * c->pitch;
    // Each channel may differ by 8: blue 0xA5, or 165, accepts 157 to 173. The limits are computed
    // as int, so 0 - 8 and 255 + 8 do not wrap.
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
  // 661 frames are numbers 0 to 660. Shots are 60 frames apart from 600 on, which gives exactly
  // two in each folder and none at 540.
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
    // One full 16 x 16 sprite is 256 / 61,440 = 0.0042 of the picture, and all four are 0.0167.
    // The bounds ask for red to be present but for less than all the sprites' area.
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
  // The mask "017" tells the bases apart: read as octal it is 15, without bit 4, while a decimal
  // 17 would have it. The unset case checks that sprites are shown by default.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask ? c.mask : "(unset)");
    // The started program inherits the variable. The unset case removes it explicitly, so a value
    // from the tester's own shell can't decide the result.
    if (c.mask) setenv("QVZ_SHOT_LAYERS", c.mask, 1);
    else unsetenv("QVZ_SHOT_LAYERS");
    Result r = run(f, "--sprites 601");
    // Cleared right after the run, so that later tests don't start the program with this mask.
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
  // 601 frames are numbers 0 to 600, so the last one is just reached. Unlike --sprites, this mode
  // takes its first shot at frame 0.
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
  // Only one of the two folders is made: the notice must name the missing one and leave the other
  // out.
  f.sub("build/shots_full");
  // Frames 0 to 720 include three shots, at 600, 660 and 720, so a notice given at every shot
  // would appear three times.
  Result r = run(f, "--sprites 721");
  EXPECT_EQ(r.status, 0) << r.out;
  std::string line = "no screenshots: the folder " + f.dir + "build/shots_obj/ does not exist\n";
  size_t at = r.out.find(line);
  EXPECT_NE(at, std::string::npos) << r.out;
  // Searches on from just behind the first match. If there was none, npos + 1 wraps to 0 and the
  // whole text is searched again, which finds nothing and adds no second failure.
  EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << "said once, not at every shot";
  EXPECT_EQ(r.out.find("shots_full/ does not exist"), std::string::npos) << r.out;
  // The missing folder must not stop the shots that go to the other one, up to the last.
  EXPECT_TRUE(exists(f.dir + "build/shots_full/f000720.bmp"));
}
