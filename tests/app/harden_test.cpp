// The program against what a careless or hostile user does to it: signals, a
// closed terminal or pipe, a second copy in the same folder, battery files
// that are links, loops or changed behind its back, stale temporary files,
// missing descriptors, devices and displays, and odd option values. Each
// suite is one subject (QuitSignals, LogFile, GameFolder ...); BatteryFileRuns
// holds the battery file's, the whole program run on it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "e2e_support.h"
#include "online_glue.h"
#include "options.h"
#include "play.h"
#include "battery.h"
#include "settings.h"
#include "files.h"
#include "../support/temp_dir.h"

namespace {

// A copy of the game that starts reads its battery file this many times:
// the first read loads it.
constexpr int kReadsAtStart = 2;

// Reads of a file by whoever opens it, counted as they end (inotify): how a
// test knows that a copy of the game has read the battery file, as it does
// as it starts, after "Loaded ". Opens are watched too: two ends in a row
// that were not read yet would come as one event.
struct FileReads {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  int seen = 0;
  explicit FileReads(const std::string& path) {
    EXPECT_GE(fd, 0);
    EXPECT_GE(inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0) << path;
  }
  ~FileReads() { close(fd); }
  FileReads(const FileReads&) = delete;
  FileReads& operator=(const FileReads&) = delete;
  // Waits until n reads in all have ended since the watch began.
  ::testing::AssertionResult waitFor(int n, int ms = kWaitSeconds * 1000) {
    for (int waited = 0; seen < n && waited < ms; waited += 20) {
      alignas(inotify_event) char buf[4096];
      ssize_t got;
      while ((got = read(fd, buf, sizeof buf)) > 0)
        for (char* p = buf; p < buf + got; p += sizeof(inotify_event) + ((inotify_event*)p)->len)
          seen += (((inotify_event*)p)->mask & IN_CLOSE_NOWRITE) != 0;
      if (seen < n) usleep(20000);
    }
    if (seen >= n) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << ms / 1000 << " s for read " << n << " of the battery file ("
                                         << seen << " seen)";
  }
};

int framesIn(const std::string& srm) {
  return (uint8_t)srm[MKROM_SRAM_FRAMES] | (uint8_t)srm[MKROM_SRAM_FRAMES + 1] << 8;
}

double secondsOf(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// What a bound from above measures is the code's own work, which a busy
// machine does not stretch: the processor time of this thread while f runs,
// or of the programs it ran and waited for.
double threadCpuSecondsOf(const std::function<void()>& f) {
  timespec a{}, b{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
  f();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
  return (double)(b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
}
double childrenCpuSecondsOf(const std::function<void()>& f) {
  auto total = [] {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (double)(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  };
  const double before = total();
  f();
  return total() - before;
}

// The time another process's main thread has had since `since` (ms): the
// wall clock less its waits for a processor (/proc/PID/schedstat), read
// also once it has ended and not yet been waited for.
struct ProcessClock {
  pid_t pid;
  uint64_t wall0 = 0, wait0 = 0;
  static uint64_t wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000 + (uint64_t)t.tv_nsec / 1000000;
  }
  uint64_t waitMs() const {
    unsigned long long run = 0, wait = 0;
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
    if (f && fscanf(f, "%llu %llu", &run, &wait) != 2) wait = 0;
    if (f) fclose(f);
    return wait / 1000000;
  }
  explicit ProcessClock(pid_t p) : pid(p), wall0(wallMs()), wait0(waitMs()) {}
  uint64_t ms() const {
    const uint64_t wall = wallMs() - wall0, wait = waitMs() - wait0;
    return wall > wait ? wall - wait : 0;
  }
  // Once the process has ended (it is not waited for here): its time then.
  uint64_t msAtEnd(int limitMs = kWaitSeconds * 1000) const {
    siginfo_t info{};
    for (int waited = 0; waited < limitMs; waited += 5) {
      info.si_pid = 0;
      if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
      usleep(5000);
    }
    return ms();
  }
};

// ---------------------------------------------------------------- signals

TEST(QuitSignals, HangUpTerminateAndInterruptEndTheGameAsEscDoes) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    Folder f;
    f.rom(f.dir + kRomFile);
    writeBytes(f.dir + "qvz3.srm", battery(41));
    pid_t pid = startGame(f, {"--bot"}, "run.txt");
    // The signal is taken from before "Loaded " on, and the loop's first
    // pass runs a frame (the game counts its start) before it ends.
    ASSERT_TRUE(waitForText(f.dir + "run.txt", "Loaded ")) << readFile(f.dir + "run.txt");
    kill(pid, sig);
    Ended e = waitEnd(pid);
    std::string out = readFile(f.dir + "run.txt");
    EXPECT_TRUE(e.exited) << "ended by signal " << e.signal << "\n" << out;
    EXPECT_EQ(e.code, 0) << out;
    std::string srm = readFile(f.dir + "qvz3.srm");
    ASSERT_EQ(srm.size(), MKROM_SRAM_SIZE);
    EXPECT_EQ((uint8_t)srm[MKROM_SRAM_STARTS], 42) << "the battery RAM was not written";
    EXPECT_TRUE(has(out, "dropped blocks in ")) << out;
  }
}

TEST(QuitSignals, AReaderThatGoesAwayIsNoReasonToQuit) {
  // As "qvz3 | head -1": the pipe's reader leaves after the first lines.
  Folder f;
  f.rom(f.dir + kRomFile);
  int p[2];
  ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);  // the game must not hold the read end itself
  pid_t pid = startGame(f, {"--hidden-test", "240"}, "", {}, p[1]);
  close(p[1]);
  std::string seen;
  char buf[256];
  while (seen.find("Loaded ") == std::string::npos) {
    ssize_t n = read(p[0], buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, (size_t)n);
  }
  close(p[0]);
  Ended e = waitEnd(pid);
  EXPECT_TRUE(e.exited) << "ended by signal " << e.signal;
  EXPECT_EQ(e.code, 0);
}

// ---------------------------------------------------------------- two copies

TEST(BatteryFileRuns, ASecondCopyInTheFolderPlaysWithoutWritingTheBatteryFile) {
  Folder f;
  f.rom(f.dir + kRomFile);
  const std::string srm = f.dir + "qvz3.srm";
  writeBytes(srm, battery(41));
  const std::string home = f.parent + "home/", rescued = home + "qvz3-rescued.srm";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  const std::vector<std::string> env = {"HOME=" + home};
  // The order is made: the first copy has read the battery file, then the
  // second one has, and only then does the first one end and save.
  FileReads reads(srm);
  pid_t first = startGame(f, {"--bot"}, "first.txt", env);
  ASSERT_TRUE(reads.waitFor(kReadsAtStart)) << readFile(f.dir + "first.txt");
  pid_t second = startGame(f, {"--bot"}, "second.txt", env);
  ASSERT_TRUE(reads.waitFor(kReadsAtStart + 1)) << readFile(f.dir + "second.txt");
  std::string out2 = readFile(f.dir + "second.txt");
  EXPECT_TRUE(has(out2, "Another copy of Quillmoor 3 is running from this folder.\n"
                        "This copy does not write the battery file while that copy runs: the saves of this session "
                        "are written to " + rescued + " instead"))
      << out2;
  EXPECT_FALSE(has(readFile(f.dir + "first.txt"), "Another copy")) << "the first copy was told";
  // The first ends first: its save must survive the second's end.
  kill(first, SIGTERM);
  ASSERT_EQ(waitEnd(first).code, 0);
  std::string saved = readFile(srm);
  ASSERT_EQ(saved.size(), MKROM_SRAM_SIZE);
  EXPECT_EQ((uint8_t)saved[MKROM_SRAM_STARTS], 42);
  // A write replaces the file: the same bytes (the two copies may have run
  // as many frames) would not show it.
  struct stat was {}, now {};
  ASSERT_EQ(stat(srm.c_str(), &was), 0);
  kill(second, SIGTERM);
  ASSERT_EQ(waitEnd(second).code, 0);
  out2 = readFile(f.dir + "second.txt");
  ASSERT_EQ(stat(srm.c_str(), &now), 0);
  EXPECT_TRUE(readFile(srm) == saved && now.st_ino == was.st_ino && now.st_mtim.tv_sec == was.st_mtim.tv_sec &&
              now.st_mtim.tv_nsec == was.st_mtim.tv_nsec)
      << "the second copy wrote over the first's battery RAM (frames " << framesIn(saved) << " -> "
      << framesIn(readFile(srm)) << ")\n"
      << out2;
  // The first copy ended, but saved after this one had loaded: this one
  // says so, and keeps its own play in its rescue.
  EXPECT_TRUE(has(out2, "free now, but the battery file changed since this copy loaded it; this copy does not write "
                        "it, and its saves go on to its rescue file"))
      << out2;
  EXPECT_EQ((uint8_t)readFile(rescued)[MKROM_SRAM_STARTS], 42) << out2;

  // With the first copy gone, the next one is the only one again: it plays
  // on from the play saved last, the second's, and keeps the first's aside.
  pid_t third = startGame(f, {"--bot"}, "third.txt", env);
  ASSERT_TRUE(waitForText(f.dir + "third.txt", "Loaded "));
  kill(third, SIGTERM);
  ASSERT_EQ(waitEnd(third).code, 0);
  EXPECT_FALSE(has(readFile(f.dir + "third.txt"), "Another copy")) << readFile(f.dir + "third.txt");
  EXPECT_EQ((uint8_t)readFile(srm)[MKROM_SRAM_STARTS], 43);
}

TEST(BatteryFileRuns, ASecondCopyPutsItsPlayInARescueOfItsOwnBesideTheOtherCopys) {
  // The battery file leads to a disk that is not mounted: the first copy's
  // saves go to a rescue file. The second, which started from the same
  // older saves, does not take over after the first ends, and keeps its own
  // play in a rescue of its own: the next start plays on from the newer,
  // and names the other with the step that plays on from it.
  Folder f;
  f.rom(f.dir + kRomFile);
  const std::string home = f.parent + "home/", rescued = home + "qvz3-rescued.srm";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(symlink((f.parent + "disk/qvz3.srm").c_str(), (f.dir + "qvz3.srm").c_str()), 0);
  const std::vector<std::string> env = {"HOME=" + home};
  pid_t first = startGame(f, {"--bot"}, "first.txt", env);
  ASSERT_TRUE(waitForText(f.dir + "first.txt", "Loaded "));
  pid_t second = startGame(f, {"--bot"}, "second.txt", env);
  // The second has looked at the battery file and the rescues before the
  // first one's last save: its start's box, shown once both were looked at,
  // is in its output.
  ASSERT_TRUE(waitForText(f.dir + "second.txt", "the game starts without saved games."));
  kill(first, SIGTERM);
  ASSERT_EQ(waitEnd(first).code, 0);
  ASSERT_EQ(readFile(rescued).size(), MKROM_SRAM_SIZE) << readFile(f.dir + "first.txt");
  const int starts = (uint8_t)readFile(rescued)[MKROM_SRAM_STARTS];
  kill(second, SIGTERM);
  ASSERT_EQ(waitEnd(second).code, 0);
  const std::string out2 = readFile(f.dir + "second.txt"), own = home + "qvz3-rescued2.srm";
  EXPECT_TRUE(has(out2, "free now, but " + rescued + " was written since this copy started; this copy does not "
                        "write the battery file, and its saves go on to its rescue file"))
      << out2;
  EXPECT_TRUE(has(out2, "They were written to " + own + " instead")) << out2;
  const int secondStarts = (uint8_t)readFile(own)[MKROM_SRAM_STARTS];
  EXPECT_EQ((uint8_t)readFile(rescued)[MKROM_SRAM_STARTS], starts) << "the first copy's rescue was written over";
  Result third = playAndQuit(f, "HOME='" + home + "' ");
  EXPECT_EQ((uint8_t)readFile(own)[MKROM_SRAM_STARTS], secondStarts + 1) << "not played on\n" << third.out;
  EXPECT_TRUE(has(third.out, "They are kept as they are: to play on from them, end the game, move ")) << third.out;
  EXPECT_TRUE(has(third.out, " elsewhere and copy " + rescued + " to ")) << third.out;
}

TEST(BatteryFileRuns, TemporaryFilesOfOtherWritersAreNeverTouched) {
  // Another copy's temporary file (of this version or an earlier one) beside
  // the file: a write of ours takes a name of its own.
  std::string tmpl = tempTemplate("tmp");
  std::string dir = std::string(mkdtemp(tmpl.data())) + "/";
  std::string path = dir + "f.bin";
  writeBytes(path + ".tmp", {1, 2, 3});
  writeBytes(path + ".1.tmp", {4, 5});
  ASSERT_TRUE(writeFileAtomic(path.c_str(), "mine", 4));
  EXPECT_EQ(readFile(path), "mine");
  EXPECT_EQ(readFile(path + ".tmp"), std::string("\1\2\3", 3));
  EXPECT_EQ(readFile(path + ".1.tmp"), std::string("\4\5", 2));
  EXPECT_FALSE(exists(path + "." + std::to_string(getpid()) + ".tmp"));
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(BatteryFileRuns, ABatteryFileChangedOnDiskSinceItWasLoadedIsKeptAside) {
  Folder f;
  f.rom(f.dir + kRomFile);
  std::string srm = f.dir + "qvz3.srm";
  writeBytes(srm, battery(41));
  FileReads reads(srm);
  pid_t pid = startGame(f, {"--bot"}, "run.txt");
  ASSERT_TRUE(reads.waitFor(kReadsAtStart)) << readFile(f.dir + "run.txt");
  // Another program puts its own file in place (as a backup tool would).
  writeBytes(srm + ".new", battery(77));
  ASSERT_EQ(rename((srm + ".new").c_str(), srm.c_str()), 0);
  kill(pid, SIGTERM);
  ASSERT_EQ(waitEnd(pid).code, 0);
  std::string out = readFile(f.dir + "run.txt");
  std::string kept = readFile(srm + ".bad");
  ASSERT_EQ(kept.size(), MKROM_SRAM_SIZE) << out;
  EXPECT_EQ((uint8_t)kept[MKROM_SRAM_STARTS], 77) << "the other program's file is lost";
  EXPECT_EQ((uint8_t)readFile(srm)[MKROM_SRAM_STARTS], 42);
  EXPECT_TRUE(has(out, "it was changed by another program since the game read it")) << out;
  EXPECT_TRUE(has(out, srm + ": kept as " + srm + ".bad\n")) << out;
}

// ---------------------------------------------------------------- odd paths

TEST(BatteryFileRuns, ABatteryPathThatIsNoFileIsRefusedAndNothingIsRenamed) {
  struct Case {
    const char* name;
    const char* target;  // of the link qvz3.srm
    bool folder;         // the target is a folder made for the case
    const char* said;
  } cases[] = {
      {"a link to a folder", "../saves", true, "a link to a folder"},
      {"a link to itself", "qvz3.srm", false, "a loop of links"},
      {"two links in a ring", "other.srm", false, "a loop of links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.rom(f.dir + kRomFile);
    if (c.folder) mkdir((f.parent + "saves").c_str(), 0755);
    if (!strcmp(c.target, "other.srm")) {
      ASSERT_EQ(symlink("qvz3.srm", (f.dir + "other.srm").c_str()), 0);
    }
    ASSERT_EQ(symlink(c.target, (f.dir + "qvz3.srm").c_str()), 0);
    const std::string home = f.parent + "home/", rescued = home + "qvz3-rescued.srm";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    Result r = playAndQuit(f, "HOME='" + home + "' ");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, std::string("qvz3.srm: ") + c.said + "")) << r.out;
    EXPECT_TRUE(has(r.out, "Your saved games could not be written: " + f.dir + "qvz3.srm is " + c.said)) << r.out;
    // The play is not lost for all that: it is kept in the home folder.
    EXPECT_EQ(readFile(rescued).size(), MKROM_SRAM_SIZE) << r.out;
    EXPECT_TRUE(has(r.out, "They were written to " + rescued + " instead")) << r.out;
    EXPECT_FALSE(has(r.out, "too long")) << r.out;
    struct stat st;
    ASSERT_EQ(lstat((f.dir + "qvz3.srm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    EXPECT_FALSE(exists(f.dir + "qvz3.srm.bad"));
    if (c.folder) {
      ASSERT_EQ(stat((f.parent + "saves").c_str(), &st), 0) << "the folder was renamed";
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_FALSE(exists(f.parent + "saves.bad"));
    }
  }
}

TEST(BatteryFileRuns, WhateverHoldsTheBatteryFilesNameThePlayBuildsUpInTheHomeFolder) {
  struct Case {
    const char* name;
    std::function<void(const std::string& srm)> make;
    const char* said;
  } cases[] = {
      {"a FIFO", [](const std::string& srm) { ASSERT_EQ(mkfifo(srm.c_str(), 0644), 0); }, "a FIFO, not a file"},
      {"a folder", [](const std::string& srm) { ASSERT_EQ(mkdir(srm.c_str(), 0755), 0); }, "a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.rom(f.dir + kRomFile);
    c.make(f.dir + "qvz3.srm");
    const std::string home = f.parent + "home/", rescued = home + "qvz3-rescued.srm";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    Result first = playAndQuit(f, "HOME='" + home + "' ");
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(has(first.out, f.dir + "qvz3.srm is " + c.said)) << first.out;
    EXPECT_FALSE(has(first.out, "not a regular file")) << first.out;
    ASSERT_EQ(readFile(rescued).size(), MKROM_SRAM_SIZE) << "the play is lost\n" << first.out;
    const int starts = (uint8_t)readFile(rescued)[MKROM_SRAM_STARTS];
    Result second = playAndQuit(f, "HOME='" + home + "' ");
    EXPECT_EQ((uint8_t)readFile(rescued)[MKROM_SRAM_STARTS], starts + 1) << "not played on\n" << second.out;
    EXPECT_FALSE(exists(home + "qvz3-rescued2.srm")) << second.out;
    struct stat st;
    ASSERT_EQ(lstat((f.dir + "qvz3.srm").c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "it was replaced";
    EXPECT_FALSE(exists(f.dir + "qvz3.srm.bad"));
  }
}

TEST(BatteryFileRuns, SavedGamesThatCannotBeLoadedAreToldWhenTheGameStarts) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void(const Folder&)> make;
    bool otherUser;  // as root the game runs as "nobody", who cannot read what root cannot
    std::function<std::string(const Folder&)> told;
  } cases[] = {
      {"a file of the wrong size", [](const Folder& f) { writeBytes(f.dir + "qvz3.srm", {1, 2, 3}); }, false,
       [](const Folder& f) {
         return "Your saved games in " + f.dir + "qvz3.srm could not be loaded (3 bytes, not the size of this game's "
                "battery RAM).\nThe game starts without them. The file is kept: the first save moves it to " +
                f.dir + "qvz3.srm.bad and writes a new " + f.dir + "qvz3.srm.";
       }},
      {"a file the player cannot read",
       [root](const Folder& f) {
         writeBytes(f.dir + "qvz3.srm", battery(41));
         ASSERT_EQ(chmod((f.dir + "qvz3.srm").c_str(), 0), 0);
         if (root) {
           ASSERT_EQ(chmod(f.parent.c_str(), 0755), 0);
           ASSERT_EQ(system(("chown -R nobody '" + f.dir + "'").c_str()), 0);
         }
       },
       true,
       [](const Folder& f) {
         return "Your saved games in " + f.dir + "qvz3.srm could not be loaded (Permission denied).\nThe game starts "
                "without them.";
       }},
      {"a link to where no file is",
       [](const Folder& f) {
         ASSERT_EQ(symlink("../saves/qvz3.srm", (f.dir + "qvz3.srm").c_str()), 0);
         ASSERT_EQ(mkdir((f.parent + "saves").c_str(), 0755), 0);
       },
       false,
       [](const Folder& f) {
         return f.dir + "qvz3.srm is a link to " + f.dir + "../saves/qvz3.srm, where there is no file: the game "
                "starts without saved games.\nWhile no file is there (a disk that is not mounted, its mount point "
                "left bare?), the saves of this session are written to " + f.parent + "home/qvz3-rescued.srm instead.";
       }},
      {"a folder", [](const Folder& f) { f.sub("qvz3.srm"); }, false,
       [](const Folder& f) {
         return "Your saved games could not be loaded: " + f.dir + "qvz3.srm is a folder, not a file.\nThe game plays, "
                "but it cannot save there; nothing there is renamed or replaced.";
       }},
  };
  // A row that cannot run here does not count as passed: the others run,
  // and the test ends as a skip that names it.
  std::string notRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherUser && root && system("command -v setpriv >/dev/null 2>&1") != 0) {
      notRun += std::string(notRun.empty() ? "" : ", ") + c.name;
      continue;
    }
    Folder f;
    f.rom(f.dir + kRomFile);
    c.make(f);
    const std::string home = f.parent + "home/";
    ASSERT_EQ(mkdir(home.c_str(), 0777), 0);
    ASSERT_EQ(chmod(home.c_str(), 0777), 0);
    Result r = playAndQuit(f, (c.otherUser && root ? "setpriv --reuid=nobody --regid=nogroup --clear-groups env " : "") +
                               std::string("HOME='") + home + "' ");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string told = c.told(f);
    size_t at = r.out.find(told);
    EXPECT_NE(at, std::string::npos) << r.out;
    // Before the session is played, not at its end.
    EXPECT_LT(at, r.out.find("audio (")) << r.out;
  }
  if (!notRun.empty()) GTEST_SKIP() << notRun << ": setpriv is needed to play as another user than root";
}

TEST(BatteryFileRuns, StaleTemporaryFilesOfOurOwnAreRemovedAtStart) {
  Folder f;
  f.rom(f.dir + kRomFile);
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string deadTmp = "settings.ini." + std::to_string(dead) + ".tmp";
  const std::string deadLog = "qvz3.log." + std::to_string(dead) + ".tmp";
  const std::string liveTmp = "qvz3.srm." + std::to_string(getpid()) + ".tmp";
  // Only under the folder's lock: while a copy holds it, nothing goes.
  pid_t holder = startGame(f, {"--bot"}, "holder.txt");
  ASSERT_TRUE(waitForText(f.dir + "holder.txt", "Loaded ")) << readFile(f.dir + "holder.txt");
  // "<name>.tmp" is not a name this program writes: another program's (as
  // setup's while it installs, copied with its old times) stays.
  for (const std::string& name : {std::string("qvz3.srm.tmp"), deadTmp, deadLog, liveTmp,
                                  std::string("qvz3.srm.12ab.tmp"), std::string(kRomFile) + ".tmp"})
    writeBytes(f.dir + name, {9});
  f.sub("settings.ini.tmp");
  Result held = run(f, "--bench 1");
  EXPECT_EQ(held.status, 0) << held.out;
  EXPECT_TRUE(exists(f.dir + deadTmp)) << "removed while another copy holds the folder\n" << held.out;
  kill(holder, SIGTERM);
  ASSERT_EQ(waitEnd(holder).code, 0);

  Result r = run(f, "--bench 1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(exists(f.dir + "qvz3.srm.tmp")) << r.out;
  EXPECT_TRUE(exists(f.dir + kRomFile + ".tmp")) << r.out;
  EXPECT_FALSE(exists(f.dir + deadTmp)) << r.out;
  EXPECT_FALSE(exists(f.dir + deadLog)) << r.out;
  EXPECT_TRUE(exists(f.dir + liveTmp)) << "a running copy's file was removed";
  EXPECT_TRUE(exists(f.dir + "qvz3.srm.12ab.tmp")) << "a file not of ours was removed";
  EXPECT_TRUE(exists(f.dir + "settings.ini.tmp")) << "a folder was removed";
  EXPECT_TRUE(has(r.out, "removed " + f.dir + deadTmp + ", left by a copy of the game that did not end\n")) << r.out;
}

TEST(BatteryFileRuns, AStaleTemporaryFileBesideALinkedBatteryFileIsRemovedAtStart) {
  // The battery file is a link into a folder of saves: a save killed there
  // left its temporary file beside the file the link leads to.
  Folder f;
  f.rom(f.dir + kRomFile);
  const std::string saves = f.parent + "saves/";
  ASSERT_EQ(mkdir(saves.c_str(), 0755), 0);
  ASSERT_EQ(symlink((saves + "mine.srm").c_str(), (f.dir + "qvz3.srm").c_str()), 0);
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string deadTmp = saves + "mine.srm." + std::to_string(dead) + ".tmp";
  const std::string liveTmp = saves + "mine.srm." + std::to_string(getpid()) + ".tmp";
  const std::string other = saves + "other.srm." + std::to_string(dead) + ".tmp";
  for (const std::string& name : {deadTmp, liveTmp, other}) writeBytes(name, {9});
  Result r = run(f, "--bench 1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(exists(deadTmp)) << r.out;
  EXPECT_TRUE(has(r.out, "removed " + deadTmp + ", left by a copy of the game that did not end\n")) << r.out;
  EXPECT_TRUE(exists(liveTmp)) << "a running copy's file was removed";
  EXPECT_TRUE(exists(other)) << "a file of another battery file was removed";
}

TEST(LogFile, ALogThatIsAFifoAndClosedStandardDescriptorsDoNotHoldTheStart) {
  Folder f;
  f.rom(f.dir + kRomFile);
  ASSERT_EQ(mkfifo((f.dir + "qvz3.log").c_str(), 0644), 0);
  std::string cmd = "cd '" + f.dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 ./qvz3 --hidden-test 10 >&- 2>/dev/null";
  int st = system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "status " << WEXITSTATUS(st) << " (124: it hung)";
  remove((f.dir + "qvz3.log").c_str());

  // All three standard descriptors closed: the log gets the output, and
  // SIGTERM ends the game with its battery RAM written.
  cmd = "cd '" + f.dir + "' && (SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./qvz3 --bot <&- >&- 2>&- & pid=$!; "
        "for i in $(seq 1200); do grep -q 'Loaded ' qvz3.log 2>/dev/null && break; sleep 0.1; done; "
        "kill -TERM $pid; for i in $(seq 1200); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
        "kill -KILL $pid 2>/dev/null; wait $pid)";
  st = system(cmd.c_str());
  std::string log = readFile(f.dir + "qvz3.log");
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "status " << WEXITSTATUS(st) << "\n" << log;
  EXPECT_TRUE(has(log, "dropped blocks in ")) << log;
  EXPECT_EQ(readFile(f.dir + "qvz3.srm").size(), MKROM_SRAM_SIZE) << log;
}

// A desktop entry starts the game with its output on /dev/null: that output
// reaches no one, so the log takes it; a pipe or a file keeps it.
TEST(LogFile, OutputThatReachesNoOneGoesToTheLog) {
  struct {
    const char* name;
    const char* redirect;
    bool log;
  } cases[] = {
      {"/dev/null", ">/dev/null", true},
      {"a pipe", "| cat > piped.txt", false},
      {"a file", "> out.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.rom(f.dir + kRomFile);
    std::string cmd = "cd '" + f.dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 ./qvz3 --hidden-test 10 2>/dev/null " +
                      c.redirect;
    int st = system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "status " << WEXITSTATUS(st);
    std::string log = readFile(f.dir + "qvz3.log");
    std::string kept = readFile(f.dir + "piped.txt") + readFile(f.dir + "out.txt");
    if (c.log) {
      EXPECT_TRUE(has(log, "dropped blocks in ")) << log;
    } else {
      EXPECT_FALSE(exists(f.dir + "qvz3.log"));
      EXPECT_TRUE(has(kept, "dropped blocks in ")) << kept;
    }
  }
}

TEST(OptionValues, ManyVirtualPadsAreClampedToTheControllerSlots) {
  Folder f;
  f.rom(f.dir + kRomFile);
  Result r;
  double s = childrenCpuSecondsOf([&] { r = run(f, "--hidden-test 30 --virtual-pads 5000"); });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_LT(s, 30.0) << "processor seconds";
  EXPECT_TRUE(has(r.out, "command line: --virtual-pads \"5000\": the game takes at most 8 controllers; that many are attached\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "controller 8 connected")) << r.out;
  EXPECT_FALSE(has(r.out, "controller 9 connected")) << r.out;
}

TEST(OptionValues, OptionValuesAreUsedWholeOrIgnoredAsTheWarningSays) {
  struct Case {
    std::vector<const char*> args;
    int hidden, delay, pads;
    const char* warning;  // "" for none
  } cases[] = {
      {{"--hidden-test", "12abc"}, 0, 0, 0, "command line: --hidden-test \"12abc\" is not a frame count; ignored"},
      {{"--hidden-test", "99999999999"}, 0, 0, 0, "command line: --hidden-test \"99999999999\" is not a frame count; ignored"},
      {{"--hidden-test", "-5"}, 0, 0, 0, "command line: --hidden-test \"-5\" is not a frame count; ignored"},
      {{"--hidden-test", "12"}, 12, 0, 0, ""},
      {{"--delay", "7x"}, 0, 0, 0, "command line: --delay \"7x\" is not 1 to 30; the delay of the settings is used"},
      {{"--delay", "31"}, 0, 0, 0, "command line: --delay \"31\" is not 1 to 30; the delay of the settings is used"},
      {{"--delay", "7"}, 0, 7, 0, ""},
      {{"--virtual-pads", "9"}, 0, 0, 8, "command line: --virtual-pads \"9\": the game takes at most 8 controllers; that many are attached"},
      {{"--virtual-pads", "8"}, 0, 0, 8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.args[0]) + " " + c.args[1]);
    resetOptions();
    std::vector<const char*> argv = {"qvz3"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CmdLine cl = parseCommandLine((int)argv.size(), argv.data());
    EXPECT_EQ(g_hiddenTest, c.hidden);
    EXPECT_EQ(g_netDelay, c.delay);
    EXPECT_EQ(g_virtualPads, c.pads);
    ASSERT_EQ(cl.warningCount, c.warning[0] ? 1 : 0);
    if (c.warning[0]) {
      EXPECT_STREQ(cl.warnings[0], c.warning);
    }
  }
  resetOptions();
}

// ---------------------------------------------------------------- devices

TEST(MissingDevices, AnAudioDriverThatCannotStartPlaysSilentlyByTheClock) {
  Folder f;
  f.rom(f.dir + kRomFile);
  pid_t pid = startGame(f, {"--hidden-test", "120"}, "run.txt", {"SDL_AUDIODRIVER=nosuchdriver"});
  double s = secondsOf([&] { EXPECT_EQ(waitEnd(pid).code, 0); });
  std::string out = readFile(f.dir + "run.txt");
  EXPECT_TRUE(has(out, "audio: no sound (")) << out;
  EXPECT_TRUE(has(out, "the game keeps its pace by the clock\n")) << out;
  EXPECT_EQ(out.find("audio: no sound"), out.rfind("audio: no sound")) << "said more than once\n" << out;
  EXPECT_TRUE(has(out, "dropped blocks in 120 frames")) << out;
  // The last line does not read as sound that played well.
  EXPECT_TRUE(has(out, "audio (new): no sound played (no sound device), 0 underruns, 0 dropped blocks in 120 frames\n"))
      << out;
  EXPECT_GT(s, 1.5) << "120 frames take 2 s at the console's pace";
}

TEST(MissingDevices, WithoutADisplayTheGameSaysSoAndEnds) {
  struct Case {
    const char* name;
    bool rom;
    const char* args;
  } cases[] = {{"with a ROM", true, "--bot"}, {"without a ROM", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    if (c.rom) f.rom(f.dir + kRomFile);
    std::vector<std::string> args;
    if (c.args[0]) args.push_back(c.args);
    pid_t pid = startGame(f, args, "run.txt", {"-SDL_VIDEODRIVER", "-DISPLAY", "-WAYLAND_DISPLAY", "-XDG_RUNTIME_DIR"});
    Ended e = waitEnd(pid);
    std::string out = readFile(f.dir + "run.txt");
    EXPECT_TRUE(e.exited) << "still running without a display\n" << out;
    EXPECT_EQ(e.code, 1) << out;
    EXPECT_TRUE(has(out, "Quillmoor 3 needs a display to show the game, and none could be opened (")) << out;
    EXPECT_EQ(has(out, "qvz3 --import PATH"), !c.rom) << out;
    // By its whole path: "qvz3" is on no PATH of root's or of a fresh login.
    EXPECT_EQ(has(out, "without a display: " + f.dir + "qvz3 --import PATH (the path of your ROM file).\n"), !c.rom)
        << out;
    // No Wayland display is set: its probe says nothing.
    EXPECT_FALSE(has(out, "XDG_RUNTIME_DIR")) << out;
    // No box can ask for the ROM here.
    EXPECT_EQ(has(out, "No ROM yet: there is no \"Quillmoor 3 (USA).sfc\" beside the program (in " + f.dir +
                           ") or in the folder above it.\n"),
              !c.rom)
        << out;
  }
}

// ---------------------------------------------------------------- small things

TEST(SettingsFile, ABigSettingsFileIsReadOnlyAsFarAsTheCap) {
  std::string tmpl = tempTemplate("set");
  std::string dir = std::string(mkdtemp(tmpl.data())) + "/";
  snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
  std::string path = dir + "settings.ini";
  writeBytes(path, std::vector<uint8_t>{'n', 'e', 't', '_', 'p', 'o', 'r', 't', ' ', '=', ' ', '6', '0', '0', '1', '\n'});
  ASSERT_EQ(truncate(path.c_str(), 300L << 20), 0);  // 300 MB, a hole after the first line
  cfgDefaults(g_settings);
  testing::internal::CaptureStdout();
  double s = threadCpuSecondsOf([] { cfgLoad(sramFolders(), g_settings); });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_settings.port, 6001);
  EXPECT_LT(s, 0.3) << "processor seconds";
  EXPECT_EQ(out, path + ": only the first 1048576 bytes are read\n");
  cfgDefaults(g_settings);
  sramFolders().base[0] = 0;
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(EscapedNames, RomNamesWithControlCharactersArePrintedEscaped) {
  Folder f;
  writeBytes(f.dir + "short\nname.sfc", {1, 2, 3});
  struct Case {
    const char* args;
    const char* said;
  } cases[] = {
      {"--rom \"$(printf 'no\\nsuch.sfc')\" --bench 1", "can't open ROM: no\\nsuch.sfc (No such file or directory)\n"},
      {"--rom \"$(printf 'short\\nname.sfc')\" --bench 1", "short\\nname.sfc is not the Quillmoor 3 (USA) ROM. It has 3 bytes;"},
      {"--rom \"$(printf 'esc\\033[2J.sfc')\" --bench 1", "can't open ROM: esc\\x1b[2J.sfc (No such file or directory)\n"},
      // The box of a play mode (printed where no box can be shown).
      {"--rom \"$(printf 'short\\nname.sfc')\" --bot", "Pick another file.\n\nshort\\nname.sfc\nIt has 3 bytes;"},
      {"--rom \"$(printf 'no\\nsuch.sfc')\" --bot", "Pick another file.\n\nno\\nsuch.sfc\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = run(f, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, c.said)) << r.out;
    EXPECT_FALSE(has(r.out, "\nsuch.sfc") || has(r.out, "\nname.sfc") || has(r.out, "\033")) << r.out;
  }
}

TEST(GameFolder, AFolderPathTooLongForTheProgramIsRefusedBeforeAnyFileIsWritten) {
  Folder f;
  std::string deep = f.parent;
  while (deep.size() < 1100) deep += std::string(200, 'd') + "/";
  ASSERT_EQ(system(("mkdir -p '" + deep + "' && cp '" + f.dir + "qvz3' '" + deep + "'").c_str()), 0);
  f.rom(f.parent + "rom.sfc");
  f.rom(deep + kRomFile);
  f.dir = deep;
  const std::string files = "cd '" + f.parent + "' && find . | sort";
  auto listing = [&] {
    FILE* p = popen(files.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    return out;
  };
  const std::string before = listing();
  for (const std::string& args : {"--import '" + f.parent + "rom.sfc'", std::string("--hidden-test 5")}) {
    SCOPED_TRACE(args);
    Result r = run(f, args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, "The game's folder is a path of " + std::to_string(deep.size()) +
                               " bytes, longer than the 1023 it can use:\n"))
        << r.out;
    EXPECT_FALSE(has(r.out, "ROM copied")) << r.out;
    EXPECT_EQ(listing(), before) << "files were written\n" << r.out;
  }
}

TEST(EscapedNames, FolderNamesWithControlCharactersArePrintedEscaped) {
  struct Case {
    const char* raw;
    const char* shown;
  } cases[] = {
      {"new\nline", "new\\nline"},
      {"esc\x1b[2J", "esc\\x1b[2J"},
      {"tab\tand\rcr", "tab\\tand\\rcr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Folder f;
    const std::string odd = f.parent + c.raw + "/";
    ASSERT_EQ(rename(f.dir.c_str(), odd.c_str()), 0);
    f.dir = odd;
    const std::string shown = f.parent + c.shown + "/";
    f.rom(f.parent + "rom.sfc");
    writeBytes(f.dir + "qvz3.srm", {1, 2, 3});
    writeBytes(f.dir + "settings.ini", {'\n'});
    ASSERT_EQ(truncate((f.dir + "settings.ini").c_str(), 2 << 20), 0);
    struct Run {
      std::string args, said;
    } runs[] = {
        {"--help", "kept beside the\nprogram, in " + shown + "\n"},
        {"--import '" + f.parent + "rom.sfc'", "ROM copied to " + shown + kRomFile + "\n"},
        {"--import '" + f.parent + "rom.sfc'", shown + "settings.ini: only the first 1048576 bytes are read\n"},
        {"--hidden-test 5", shown + "qvz3.srm: 3 bytes, not the size of this game's battery RAM; the file is not used"},
    };
    for (const Run& r : runs) {
      SCOPED_TRACE(r.args);
      Result got = run(f, r.args);
      EXPECT_TRUE(has(got.out, r.said)) << got.out;
      EXPECT_FALSE(has(got.out, c.raw)) << got.out;
    }
  }
}

TEST(CoverageList, AsRootACoverageLinkAnotherUserPutBesideTheProgramIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only a copy run as root refuses links, and this runs as another user";
  struct passwd* pw = getpwnam("nobody");
  const uid_t nobody = pw ? pw->pw_uid : 65534;
  struct {
    const char* name;
    bool linkOfNobody;
  } cases[] = {
      {"another user's link", true},
      {"root's own link", false},  // the developer's own: followed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.rom(f.dir + kRomFile);
    const std::string elsewhere = f.parent + "elsewhere/";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), (f.dir + "coverage").c_str()), 0);
    if (c.linkOfNobody) {
      ASSERT_EQ(lchown((f.dir + "coverage").c_str(), nobody, nobody), 0);
    }
    Result r = run(f, "--trace 60");
    EXPECT_EQ(r.status, 0) << r.out;
    const bool listed = system(("test -n \"$(ls '" + elsewhere + "')\"").c_str()) == 0;
    EXPECT_EQ(listed, !c.linkOfNobody) << r.out;
    if (c.linkOfNobody) {
      EXPECT_TRUE(has(r.out, "(" + f.dir + "coverage is a link that another user could have put or changed "
                             "there, which a copy run as root never follows)"))
          << r.out;
    }
  }
}

// ---------------------------------------------------------------- discovery

TEST(FindHosts, FindHostsUnderAFloodEndsOnTime) {
  Folder f;
  pid_t pid = startGame(f, {"--loopback", "--find-hosts", "2"}, "run.txt", {"QVZ3_DISCOVERY_PORT=0"});
  ASSERT_TRUE(waitForText(f.dir + "run.txt", "listening for games on UDP port ")) << readFile(f.dir + "run.txt");
  // The flood lasts until the program has ended: one that a flood can hold
  // never ends. Its time is its own, the machine busy or not.
  const ProcessClock clock(pid);
  std::string out = readFile(f.dir + "run.txt");
  int port = atoi(out.c_str() + out.find("UDP port ") + 9);
  ASSERT_GT(port, 0);
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int i = 0; i < 4; i++)
    senders.emplace_back([&] {
      int s = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons((uint16_t)port);
      a.sin_addr.s_addr = htonl(0x7F000001);
      uint8_t msg[40] = {'Q', 'V', 'Z', '3', 1, 2, 2, 1};
      while (!stop) sendto(s, msg, sizeof msg, 0, (sockaddr*)&a, sizeof a);
      close(s);
    });
  const double s = clock.msAtEnd() / 1000.0;
  Ended e = waitEnd(pid);
  stop = true;
  for (auto& t : senders) t.join();
  EXPECT_EQ(e.code, 0);
  EXPECT_LT(s, 2.8) << "find-hosts 2 took " << s << " s of its own under the flood";
  EXPECT_TRUE(has(readFile(f.dir + "run.txt"), "found: ")) << readFile(f.dir + "run.txt");
}

// ---------------------------------------------------------------- round six

// As the player runs it: an ordinary user also where the suite runs as root.
std::string asPlayer(const Folder& f) {
  if (geteuid() != 0) return "";
  EXPECT_EQ(system(("chown -R nobody: '" + f.parent + "'").c_str()), 0);
  return "setpriv --reuid=nobody --regid=nogroup --clear-groups env ";
}

TEST(BatteryFileRuns, SavesForADiskThatIsNotMountedGoToTheHomeFolder) {
  if (geteuid() == 0 && system("command -v setpriv >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "setpriv is needed to play as another user than root";
  Folder f;
  f.rom(f.dir + kRomFile);
  const std::string home = f.parent + "home/", target = f.parent + "disk/saves/qvz3.srm";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(symlink(target.c_str(), (f.dir + "qvz3.srm").c_str()), 0);
  const std::string user = asPlayer(f);
  Result r = playAndQuit(f, user + "HOME='" + home + "' ");
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string rescued = home + "qvz3-rescued.srm";
  const std::string told = f.dir + "qvz3.srm is a link to " + target +
                           ", in a folder that is not there (a disk that is not mounted?): the game starts without "
                           "saved games.\nWhile that folder is not there, the saves of this session are written to " +
                           rescued + " instead.";
  size_t at = r.out.find(told);
  EXPECT_NE(at, std::string::npos) << r.out;
  EXPECT_LT(at, r.out.find("audio (")) << "not told at start\n" << r.out;
  EXPECT_EQ(readFile(rescued).size(), MKROM_SRAM_SIZE) << r.out;
  EXPECT_FALSE(has(r.out, "Your saved games could not be written")) << r.out;
  EXPECT_FALSE(has(r.out, "They were not written")) << r.out;
  EXPECT_TRUE(has(r.out, "They were written to " + rescued + " instead: the game plays on from them, and writes them "
                         "to " + target + " once that folder is back."))
      << r.out;
  EXPECT_FALSE(exists(f.parent + "disk")) << "a folder was made where the disk belongs";
  // The next start, the disk still not there, plays on from the rescue and
  // keeps saving to it.
  const int starts = (uint8_t)readFile(rescued)[MKROM_SRAM_STARTS];
  r = playAndQuit(f, user + "HOME='" + home + "' ");
  EXPECT_TRUE(has(r.out, "The game plays on from your saved games in " + rescued)) << r.out;
  EXPECT_EQ((uint8_t)readFile(rescued)[MKROM_SRAM_STARTS], starts + 1) << r.out;
  EXPECT_FALSE(exists(home + "qvz3-rescued2.srm")) << "a new rescue file each start";
}

TEST(BatteryFileRuns, AnotherUsersInstallKeepsThatPlayersSavesAndLeavesTheOwnersAlone) {
  // The owner's install (root's folder where the suite runs as root) started
  // by "nobody", twice, the second time while the owner plays too.
  if (geteuid() != 0 || system("command -v setpriv >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "this needs root, and setpriv to play as another user";
  Folder f;
  f.rom(f.dir + kRomFile);
  writeBytes(f.dir + "qvz3.srm", battery(41));
  ASSERT_EQ(chmod(f.parent.c_str(), 0755), 0);
  const std::string home = f.parent + "home/", rescued = home + "qvz3-rescued.srm";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(system(("chown nobody: '" + home + "'").c_str()), 0);
  const std::string other = "setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME='" + home + "' ";
  Result first = playAndQuit(f, other);
  EXPECT_EQ(first.status, 0) << first.out;
  size_t told = first.out.find("This copy of Quillmoor 3 may not write in its folder " +
                               f.dir.substr(0, f.dir.size() - 1) + " (it is root's), so it keeps your saved games in a "
                               "file of your own, " + rescued + ".");
  EXPECT_NE(told, std::string::npos) << first.out;
  EXPECT_LT(told, first.out.find("audio (")) << "not told at start\n" << first.out;
  EXPECT_FALSE(has(first.out, "Another copy")) << first.out;
  ASSERT_EQ(readFile(rescued).size(), MKROM_SRAM_SIZE) << first.out;
  EXPECT_EQ((uint8_t)readFile(rescued)[MKROM_SRAM_STARTS], 42) << "not played on from the owner's saves";
  // The owner plays meanwhile: that copy holds the folder and saves.
  pid_t owner = startGame(f, {"--bot"}, "owner.txt");
  ASSERT_TRUE(waitForText(f.dir + "owner.txt", "Loaded ")) << readFile(f.dir + "owner.txt");
  Result second = playAndQuit(f, other);
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_TRUE(has(second.out, "The game plays on from them, and saves there")) << second.out;
  EXPECT_EQ((uint8_t)readFile(rescued)[MKROM_SRAM_STARTS], 43) << "the second start did not play on\n" << second.out;
  EXPECT_FALSE(exists(home + "qvz3-rescued2.srm"));
  kill(owner, SIGTERM);
  EXPECT_EQ(waitEnd(owner).code, 0);
  const std::string owners = readFile(f.dir + "owner.txt");
  EXPECT_FALSE(has(owners, "Another copy")) << owners;
  EXPECT_FALSE(has(owners, "not saved")) << owners;
  EXPECT_EQ((uint8_t)readFile(f.dir + "qvz3.srm")[MKROM_SRAM_STARTS], 42) << "the owner's copy did not save\n" << owners;
}

TEST(LogFile, ASecondCopyAddsToTheLogOfTheCopyThatPlays) {
  Folder f;
  f.rom(f.dir + kRomFile);
  int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  // Started from the menu: output on /dev/null, so each copy logs.
  const std::string home = f.parent + "home/";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  const std::vector<std::string> env = {"HOME=" + home};
  pid_t first = startGame(f, {"--bot"}, "", env, null);
  ASSERT_TRUE(waitForText(f.dir + "qvz3.log", "Loaded ")) << readFile(f.dir + "qvz3.log");
  const std::string opening = readFile(f.dir + "qvz3.log");
  pid_t second = startGame(f, {"--bot"}, "", env, null);
  close(null);
  ASSERT_TRUE(waitForText(f.dir + "qvz3.log", "Another copy of Quillmoor 3 is running from this folder."))
      << readFile(f.dir + "qvz3.log");
  kill(second, SIGTERM);
  EXPECT_EQ(waitEnd(second).code, 0);
  kill(first, SIGTERM);
  EXPECT_EQ(waitEnd(first).code, 0);
  const std::string log = readFile(f.dir + "qvz3.log");
  EXPECT_EQ(log.rfind(opening, 0), 0u) << "the opening lines of the copy that plays are gone\n" << log;
  EXPECT_TRUE(has(log, "qvz3.srm: not written, another copy of the game runs from this folder; the battery RAM is "
                       "written to " + home + "qvz3-rescued.srm"))
      << log;
  // The next copy that holds the folder starts a log of its own.
  null = open("/dev/null", O_WRONLY);
  pid_t next = startGame(f, {"--bot"}, "", env, null);
  close(null);
  bool fresh = false;
  for (int waited = 0; waited < kWaitSeconds * 1000 && !fresh; waited += 50) {
    const std::string now = readFile(f.dir + "qvz3.log");
    fresh = has(now, "Loaded ") && !has(now, "Another copy");
    if (!fresh) usleep(50000);
  }
  EXPECT_TRUE(fresh) << readFile(f.dir + "qvz3.log");
  kill(next, SIGTERM);
  EXPECT_EQ(waitEnd(next).code, 0);
}

TEST(GameFolder, AFolderPathLongerThanTheSystemTellsIsRefused) {
  Folder f;
  const std::vector<uint8_t> program = [&] {
    std::string bytes = readFile(f.dir + "qvz3");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }();
  // 22 folders of 199 bytes: more than 4,095 in all, made and entered one at
  // a time (no whole path can name them). The program is run from the
  // folder above its own, with the ROM there.
  const std::string d(199, 'd');
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(f.parent.c_str()) != 0) _exit(126);
    for (int i = 0; i < 21; i++)
      if (mkdir(d.c_str(), 0755) != 0 || chdir(d.c_str()) != 0) _exit(126);
    if (mkdir(d.c_str(), 0755) != 0) _exit(126);
    writeBytes(d + "/qvz3", program);
    writeBytes("rom.sfc", image());
    if (chmod((d + "/qvz3").c_str(), 0755) != 0) _exit(126);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string exe = "./" + d + "/qvz3";
    execl(exe.c_str(), exe.c_str(), "--import", "rom.sfc", (char*)nullptr);
    _exit(127);
  }
  close(out[1]);
  // Ended (or killed) first: a program that hung would hold the pipe open.
  Ended e = waitEnd(pid);
  std::string said;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) said.append(buf, (size_t)n);
  close(out[0]);
  EXPECT_TRUE(e.exited && e.code == 1) << "status " << e.code << "\n" << said;
  EXPECT_TRUE(has(said, "The game's folder could not be found: the system tells no path longer than 4095 bytes"))
      << said;
  EXPECT_FALSE(has(said, "ROM copied")) << said;
  // Nothing was written in the current folder either.
  int fd = open(f.parent.c_str(), O_PATH | O_DIRECTORY);
  for (int i = 0; i < 21 && fd >= 0; i++) {
    int next = openat(fd, d.c_str(), O_PATH | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  ASSERT_GE(fd, 0);
  EXPECT_NE(faccessat(fd, kRomFile, F_OK, 0), 0) << "the ROM was copied into the current folder";
  close(fd);
}

TEST(BatteryFileRuns, WhatAKilledRescueWriteLeftInTheHomeFolderIsRemovedAtStart) {
  Folder f;
  f.rom(f.dir + kRomFile);
  const std::string home = f.parent + "home/";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string pid = std::to_string(dead);
  const std::vector<std::string> ours = {"qvz3-rescued.srm." + pid + ".tmp", "qvz3-rescued7.srm." + pid + ".tmp"};
  const std::vector<std::string> others = {"qvz3-rescued.srm", "notes.txt." + pid + ".tmp",
                                           "qvz3-rescued.srm." + std::to_string(getpid()) + ".tmp"};
  for (const std::string& name : ours) writeBytes(home + name, {1});
  for (const std::string& name : others) writeBytes(home + name, {1});
  pid_t game = startGame(f, {"--bench", "1"}, "run.txt", {"HOME=" + home});
  EXPECT_EQ(waitEnd(game).code, 0);
  const std::string out = readFile(f.dir + "run.txt");
  for (const std::string& name : ours) {
    EXPECT_FALSE(exists(home + name)) << name << "\n" << out;
    EXPECT_TRUE(has(out, "removed " + home + name + ", left by a copy of the game that did not end\n")) << out;
  }
  for (const std::string& name : others) EXPECT_TRUE(exists(home + name)) << name << " was removed\n" << out;
}

}  // namespace
