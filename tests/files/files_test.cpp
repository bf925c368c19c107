// The files the program writes (battery file, settings, ROM copy, log, lock,
// rescue file and their temporary files) against what may hold their names
// before they are written: a FIFO, a device, a link or a hard link to
// another file, a folder. Also the links a copy run as root refuses, and how
// names are printed.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "battery.h"
#include "frame.h"
#include "mkrom.h"
#include "logfile.h"
#include "rc_runtime.h"
#include "options.h"
#include "online_glue.h"
#include "settings.h"
#include "files.h"
#include "romfile.h"
#include "snes.h"
#include "../support/as_nobody.h"
#include "../support/shell_files.h"
#include "../support/temp_dir.h"

namespace {

std::string tempDir(const char* tag) {
  std::string tmpl = tempTemplate(tag);
  return std::string(mkdtemp(tmpl.data())) + "/";
}

// Where the suite runs as root, the writes run as "nobody": the rights of
// the folder and of the other file then count as they do for a player.
struct User : NobodyUser {
  void own(const std::string& path) const {
    if (geteuid() == 0) {
      EXPECT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
    }
  }
};

// What a case works with: the game's folder, the home folder and the pid of
// the process that writes.
struct Place {
  std::string dir, home;
  pid_t pid;
  std::string tmpOf(const std::string& path) const { return path + "." + std::to_string(pid) + ".tmp"; }
};

const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> rom = [] {
    std::vector<uint8_t> r = mkrom_build(QVZ_TEST_DIGEST);
    r.resize(ROM_BUFFER);
    return r;
  }();
  return rom;
}

// The battery RAM saved once the game changed it, as at the end of a play.
std::string saveBattery(bool removeFolderFirst, const Place& p) {
  g_rom = const_cast<uint8_t*>(image().data());
  OwnedSnes snes(newSnes());
  loadSram(snes);
  std::vector<uint8_t> ram(snes_saveBattery(snes, nullptr));
  snes_saveBattery(snes, ram.data());
  ram[5] = 0x5A;
  snes_loadBattery(snes, ram.data(), (int)ram.size());
  if (removeFolderFirst && system(("rm -rf '" + p.dir + "'").c_str()) != 0) return "the folder was not removed";
  char note[4000];
  bool ok = saveSram(snes, note, sizeof note);
  return ok ? "" : std::string("not saved: ") + note;
}

bool isRegularWith(const std::string& path, size_t size) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (size_t)st.st_size == size;
}

// One kind of file the program writes: the name that is taken, what the
// program does, and whether what it wrote is where it belongs ("" when so).
struct Kind {
  const char* name;
  std::function<std::string(const Place&)> at;
  std::function<std::string(const Place&)> write;
  // A folder at the name makes this write fail (told, never a hang); else
  // the write goes around it (a temporary file takes another name).
  bool folderStops;
  // So does anything else at the name.
  bool takenStops = false;
};

const Kind kKinds[] = {
    {"the battery file's temporary file", [](const Place& p) { return p.tmpOf(p.dir + "qvz3.srm"); },
     [](const Place& p) -> std::string {
       std::string failed = saveBattery(false, p);
       if (!failed.empty()) return failed;
       return isRegularWith(p.dir + "qvz3.srm", MKROM_SRAM_SIZE) ? "" : "qvz3.srm is not the battery RAM";
     },
     false},
    {"the settings' temporary file", [](const Place& p) { return p.tmpOf(p.dir + "settings.ini"); },
     [](const Place& p) -> std::string {
       cfgDefaults(g_settings);
       if (!cfgSave(sramFolders(), g_settings)) return std::string("not saved");
       struct stat st;
       return lstat((p.dir + "settings.ini").c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                      readFile(p.dir + "settings.ini").find("net_port") != std::string::npos
                  ? ""
                  : "settings.ini is not the settings";
     },
     false},
    {"the imported ROM's temporary file", [](const Place& p) { return p.tmpOf(p.dir + kRomName); },
     [](const Place& p) -> std::string {
       g_rom = const_cast<uint8_t*>(image().data());
       if (!importRom(sramFolders(), g_rom)) return std::string("not copied");
       return isRegularWith(p.dir + kRomName, ROM_SIZE) ? "" : "the copy is not the ROM";
     },
     false},
    {"the imported ROM", [](const Place& p) { return p.dir + kRomName; },
     [](const Place& p) -> std::string {
       g_rom = const_cast<uint8_t*>(image().data());
       if (!importRom(sramFolders(), g_rom)) return std::string("not copied");
       return isRegularWith(p.dir + kRomName, ROM_SIZE) ? "" : "the copy is not the ROM";
     },
     true},
    {"the log of the copy that holds the lock", [](const Place& p) { return p.dir + "qvz3.log"; },
     [](const Place& p) -> std::string {
       openLogFile(AT_FDCWD, (p.dir + "qvz3.log").c_str(), true);
       printf("a line of the log\n");
       fflush(stdout);
       struct stat st;
       return lstat((p.dir + "qvz3.log").c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                      readFile(p.dir + "qvz3.log") == "a line of the log\n"
                  ? ""
                  : "the log is not where it belongs";
     },
     true},
    // A second copy adds to the log, which it finds taken: its output goes
    // nowhere rather than into what holds the name.
    {"the log of a second copy", [](const Place& p) { return p.dir + "qvz3.log"; },
     [](const Place& p) -> std::string {
       openLogFile(AT_FDCWD, (p.dir + "qvz3.log").c_str(), false);
       printf("a line of the log\n");
       fflush(stdout);
       return std::string();
     },
     false},
    {"the lock file", [](const Place& p) { return p.dir + "qvz3.lock"; },
     [](const Place&) -> std::string {
       char notice[1600] = "";
       sramLockFolder(notice, sizeof notice);
       return std::string();
     },
     false},
    // Named by the time: a name that is taken is not written at all.
    {"the coverage list", [](const Place& p) { return p.dir + "coverage.txt"; },
     [](const Place& p) -> std::string {
       if (!covAlloc()) return "no memory";
       g_cov[0x8000] = 1;
       g_covNew = 1;
       covWrite((p.dir + "coverage.txt").c_str());
       struct stat st;
       if (lstat((p.dir + "coverage.txt").c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
           readFile(p.dir + "coverage.txt") == "008000 0\n")
         return "";
       return "not written";
     },
     true, true},
    {"the rescue file", [](const Place& p) { return p.home + "qvz3-rescued.srm"; },
     [](const Place& p) -> std::string {
       std::string failed = saveBattery(true, p);
       if (!failed.empty()) return failed;
       return isRegularWith(p.home + "qvz3-rescued2.srm", MKROM_SRAM_SIZE) ? "" : "no rescue file of its own";
     },
     false},
    {"the rescue file's temporary file", [](const Place& p) { return p.tmpOf(p.home + "qvz3-rescued.srm"); },
     [](const Place& p) -> std::string {
       std::string failed = saveBattery(true, p);
       if (!failed.empty()) return failed;
       return isRegularWith(p.home + "qvz3-rescued.srm", MKROM_SRAM_SIZE) ? "" : "the rescue file is not the RAM";
     },
     false},
};

struct Obstacle {
  const char* name;
  bool folder;
  // Puts it at the name; victim is another file of the same user's.
  std::function<int(const std::string& at, const std::string& victim)> put;
};

const Obstacle kObstacles[] = {
    {"a FIFO", false, [](const std::string& at, const std::string&) { return mkfifo(at.c_str(), 0666); }},
    // A device that takes whatever is written: a file that became it would
    // hold nothing.
    {"a device", false,
     [](const std::string& at, const std::string&) { return mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)); }},
    {"a link to another file", false,
     [](const std::string& at, const std::string& victim) { return symlink(victim.c_str(), at.c_str()); }},
    {"a hard link of another file", false,
     [](const std::string& at, const std::string& victim) { return link(victim.c_str(), at.c_str()); }},
    {"a folder", true, [](const std::string& at, const std::string&) { return mkdir(at.c_str(), 0755); }},
};

// The tests that run a part of the game in a forked child (as another user
// where the suite runs as root) fail when the child does not end with
// status 0, as a leak or a fault ends it.
TEST(InChild, AChildThatDoesNotEndWithStatus0FailsItsTest) {
  EXPECT_NONFATAL_FAILURE(inChild(false, []() -> std::string { childExit(3); }), "the child ended with status 3");
  EXPECT_NONFATAL_FAILURE(inChild(false, []() -> std::string {
                            raise(SIGKILL);
                            return "";
                          }),
                          "the child ended by signal 9");
  EXPECT_EQ(inChild(false, [] { return std::string("said"); }), "said");
}

TEST(CreateNew, NothingAtTheNameOfAFileTheGameWritesIsOpenedFollowedOrWrittenThrough) {
  std::string skipped;  // the last row that cannot run here, and why
  const User user;
  const bool root = geteuid() == 0;
  const std::string victimText = "another file of the player's\n";
  for (const Kind& k : kKinds) {
    for (const Obstacle& o : kObstacles) {
      SCOPED_TRACE(std::string(k.name) + ", " + o.name);
      if (!root && !strcmp(o.name, "a device")) {
        skipped = "a device at the name: only root makes one";
        continue;
      }
      const std::string base = tempDir("new");
      Place p{base + "game/", base + "home/", 0};
      const std::string victim = base + "elsewhere/victim";
      ASSERT_EQ(system(("mkdir -p '" + p.dir + "' '" + p.home + "' '" + base + "elsewhere'").c_str()), 0);
      writeFile(victim, victimText);
      for (const std::string& path : {base, p.dir, p.home, base + "elsewhere/", victim}) user.own(path);
      int go[2], said[2];
      ASSERT_EQ(pipe(go), 0);
      ASSERT_EQ(pipe(said), 0);
      pid_t pid = fork();
      if (pid == 0) {
        close(go[1]);
        close(said[0]);
        char c;
        std::string result = "could not start";
        if (read(go[0], &c, 1) == 1 && user.become()) {
          // Nothing of the child's goes to the test's output.
          int null = open("/dev/null", O_WRONLY);
          dup2(null, 1);
          close(null);
          snprintf(sramFolders().base, sizeof sramFolders().base, "%s", p.dir.c_str());
          setenv("HOME", p.home.c_str(), 1);
          p.pid = getpid();
          result = k.write(p);
        }
        if (write(said[1], result.data(), result.size()) < 0) _exit(3);
        _exit(0);
      }
      close(go[0]);
      close(said[1]);
      p.pid = pid;
      const std::string at = k.at(p);
      ASSERT_EQ(o.put(at, victim), 0) << at << ": " << strerror(errno);
      user.own(at);
      ASSERT_EQ(write(go[1], "g", 1), 1);
      close(go[1]);
      // A write that waits on the FIFO would wait for ever: it is ended.
      int st = 0;
      bool ended = false;
      for (int waited = 0; waited < 15000 && !ended; waited += 20) {
        ended = waitpid(pid, &st, WNOHANG) == pid;
        if (!ended) usleep(20000);
      }
      if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
      }
      std::string result;
      char buf[2000];
      ssize_t n;
      while ((n = read(said[0], buf, sizeof buf)) > 0) result.append(buf, (size_t)n);
      close(said[0]);
      EXPECT_TRUE(ended) << "the write hung";
      EXPECT_EQ(readFile(victim), victimText) << "the other file was written";
      struct stat vs;
      EXPECT_TRUE(lstat(victim.c_str(), &vs) == 0 && S_ISREG(vs.st_mode)) << "the other file was moved";
      if (ended) {
        if (o.folder && k.folderStops) {
          EXPECT_NE(result, "") << "a write into a folder's name succeeded";
        } else if (k.takenStops) {
          EXPECT_NE(result, "") << "written where something else is";
        } else {
          EXPECT_EQ(result, "");
        }
      }
      sramFolders().base[0] = 0;
      EXPECT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
    }
  }
  // A row that cannot run here leaves the test unfinished, not passed.
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// A copy run as root writes only where no other user could have pointed it.
TEST(CreateNew, AsRootALinkAnotherUserCouldHavePutIsNotFollowed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only a copy run as root refuses links";
  }
  const User nobody;
  struct Case {
    const char* name;
    bool linkOfNobody;  // the link is another user's
    mode_t folderMode;
    bool folderOfNobody;
    bool followed;
  } cases[] = {
      {"a link of another user's", true, 0755, false, false},
      {"root's link in another user's folder", false, 0755, true, false},
      {"root's link in a folder everyone may write", false, 0777, false, false},
      {"root's link in a folder its group may write", false, 0775, false, false},
      {"root's link in root's own folder", false, 0755, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = tempDir("root");
    const std::string victim = tempDir("rootelse") + "root-only";
    writeFile(victim, "root's\n");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.folderMode), 0);
    if (c.folderOfNobody) nobody.own(dir);
    const std::string linkPath = dir + "settings.ini";
    ASSERT_EQ(symlink(victim.c_str(), linkPath.c_str()), 0);
    if (c.linkOfNobody) nobody.own(linkPath);
    char out[1300];
    errno = 0;
    EXPECT_EQ(resolveLinks(linkPath.c_str(), out, sizeof out), c.followed);
    if (!c.followed) {
      EXPECT_EQ(errno, LINK_UNTRUSTED);
      EXPECT_FALSE(writeFileAtomic(linkPath.c_str(), "x", 1));
      // The settings, as the menus write them: another user's link is
      // theirs, and the settings go to the home folder instead; root's own
      // link, where another user could have changed it, is not followed.
      snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
      const char* const hadHome = getenv("HOME");
      const std::string homeBefore = hadHome ? hadHome : "", home = tempDir("roothome");
      setenv("HOME", home.c_str(), 1);
      cfgDefaults(g_settings);
      testing::internal::CaptureStdout();
      EXPECT_EQ(cfgSave(sramFolders(), g_settings), c.linkOfNobody);
      EXPECT_EQ(testing::internal::GetCapturedStdout(),
                c.linkOfNobody ? linkPath + ": a link of nobody's, left as it is; the settings are kept in " + home +
                                     "qvz3-settings.ini instead\n"
                               : "can't write " + linkPath + " (a link that another user could have put or changed "
                                 "there, which a copy run as root never follows)\n");
      if (hadHome) setenv("HOME", homeBefore.c_str(), 1);
      else unsetenv("HOME");
      EXPECT_EQ(system(("rm -rf '" + home + "'").c_str()), 0);
      sramFolders().base[0] = 0;
      EXPECT_EQ(readFile(victim), "root's\n") << "the root-only file was written";
    }
    EXPECT_EQ(system(("rm -rf '" + dir + "' '" + victim.substr(0, victim.rfind('/')) + "'").c_str()), 0);
  }
}

TEST(CreateNew, AsRootTheBatteryFileThroughAnotherUsersLinkIsLeftAlone) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only a copy run as root refuses links";
  }
  // The folder's owner put a link at qvz3.srm before a copy started as root.
  const User nobody;
  const std::string dir = tempDir("rootsrm"), elsewhere = tempDir("rootelse"), home = tempDir("roothome");
  const std::string victim = elsewhere + "root-only";
  const char* homeBefore = getenv("HOME");
  const std::string keptHome = homeBefore ? homeBefore : "";
  setenv("HOME", home.c_str(), 1);
  writeFile(victim, std::string(MKROM_SRAM_SIZE, 'r'));
  ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  nobody.own(dir);
  ASSERT_EQ(symlink(victim.c_str(), (dir + "qvz3.srm").c_str()), 0);
  nobody.own(dir + "qvz3.srm");
  snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
  testing::internal::CaptureStdout();
  Place p{dir, "", getpid()};
  std::string failed = saveBattery(false, p);
  const std::string note = sramStartNote();
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(readFile(victim), std::string(MKROM_SRAM_SIZE, 'r')) << said;
  struct stat st;
  EXPECT_EQ(lstat((victim + ".bad").c_str(), &st), -1) << "the root-only file was renamed";
  EXPECT_TRUE(lstat((dir + "qvz3.srm").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link was replaced";
  EXPECT_NE(note.find("is a link that another user could have put or changed there, which a copy run as root never "
                      "follows"),
            std::string::npos)
      << note;
  // The play is not lost: it goes to a rescue in the home folder.
  EXPECT_EQ(failed, "") << said;
  std::string rescued = readFile(home + "qvz3-rescued.srm");
  ASSERT_EQ(rescued.size(), MKROM_SRAM_SIZE) << said;
  EXPECT_EQ(rescued[5], 0x5A);
  EXPECT_NE(readFile(home + "qvz3-rescued.srm.where").find("battery file: " + dir + "qvz3.srm\n"), std::string::npos);
  if (homeBefore) setenv("HOME", keptHome.c_str(), 1);
  else unsetenv("HOME");
  sramFolders().base[0] = 0;
  EXPECT_EQ(system(("rm -rf '" + dir + "' '" + elsewhere + "' '" + home + "'").c_str()), 0);
}

// ---------------------------------------------------------------- one way in

// A folder removed when the case ends, also when one of its checks stops it.
struct RemovedAtEnd {
  std::string dir;
  ~RemovedAtEnd() { EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0); }
};

// Every file the game writes beside itself, written once: the settings, the
// ROM copy, the lock, the log (in a child, whose output it takes).
// Returns what went wrong, "" when each was written.
std::string writeEveryFile() {
  std::string failed;
  cfgDefaults(g_settings);
  testing::internal::CaptureStdout();
  if (!cfgSave(sramFolders(), g_settings)) failed += "settings not written; ";
  g_rom = const_cast<uint8_t*>(image().data());
  if (!importRom(sramFolders(), g_rom)) failed += "ROM not copied; ";
  char notice[1600] = "";
  if (!sramLockFolder(notice, sizeof notice)) failed += std::string("not locked: ") + notice + "; ";
  sramUnlockFolder();
  const std::string said = testing::internal::GetCapturedStdout();
  pid_t pid = fork();
  if (pid == 0) {
    openLogFile(baseFd(sramFolders()), "qvz3.log", true);
    printf("a line of the log\n");
    fflush(stdout);
    _exit(0);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return failed.empty() ? "" : failed + said;
}

TEST(OneWayIn, AFolderOnTheWaySwappedForALinkAfterTheStartChangesNothing) {
  // The game's folder is held from the start: when a folder on its path is
  // renamed and a link put in its place (by another user, or by the player
  // moving things about), every file still goes where the game started.
  const std::string base = tempDir("way");
  const std::string game = base + "games/qvz3/", moved = base + "moved/", other = base + "other/";
  ASSERT_EQ(system(("mkdir -p '" + game + "' '" + other + "qvz3'").c_str()), 0);
  snprintf(sramFolders().base, sizeof sramFolders().base, "%s", game.c_str());
  ASSERT_GE(baseFd(sramFolders()), 0) << baseProblem(sramFolders());
  ASSERT_EQ(rename((base + "games").c_str(), moved.c_str()), 0);
  ASSERT_EQ(symlink(other.c_str(), (base + "games").c_str()), 0);
  EXPECT_EQ(writeEveryFile(), "");
  for (const char* name : {"settings.ini", "Quillmoor 3 (USA).sfc", "qvz3.lock", "qvz3.log"}) {
    SCOPED_TRACE(name);
    struct stat st;
    EXPECT_EQ(lstat((other + "qvz3/" + name).c_str(), &st), -1) << "written into the folder the link leads to";
    EXPECT_TRUE(lstat((moved + "qvz3/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "not in the held folder";
  }
  EXPECT_EQ(readFile(moved + "qvz3/qvz3.log"), "a line of the log\n");
  baseRelease(sramFolders());
  sramFolders().base[0] = 0;
  EXPECT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
}

// As root, the way to the game's folder (and to the home folder of the
// rescue file) goes through no link another user could have put there.
TEST(OneWayIn, AsRootALinkOnTheWayThatAnotherUserCouldChangeIsNotFollowed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only a copy run as root refuses links on the way";
  }
  const User nobody;
  struct Case {
    const char* name;
    mode_t folderMode;    // the folder that holds the link
    bool folderOfNobody;  // ... is another user's
    bool linkOfNobody;    // the link is another user's
    bool followed;
  } cases[] = {
      {"root's link in another user's folder", 0755, true, false, false},
      {"another user's link in root's folder", 0755, false, true, false},
      {"root's link in a folder everyone may write", 0777, false, false, false},
      {"another user's link in a sticky folder everyone may write", 01777, false, true, false},
      // The honest cases: only root could have made or changed these.
      {"root's link in a sticky folder everyone may write (as /tmp)", 01777, false, false, true},
      {"root's link in root's own folder", 0755, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = tempDir("wayroot");
    const RemovedAtEnd removed{base};
    const std::string shared = base + "shared/", real = base + "real/";
    ASSERT_EQ(system(("mkdir -p '" + shared + "' '" + real + "'").c_str()), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    if (c.folderOfNobody) nobody.own(shared);
    ASSERT_EQ(symlink(real.c_str(), (shared + "game").c_str()), 0);
    if (c.linkOfNobody) nobody.own(shared + "game");
    snprintf(sramFolders().base, sizeof sramFolders().base, "%sgame/", shared.c_str());
    const std::string failed = writeEveryFile();
    struct stat st;
    if (c.followed) {
      EXPECT_EQ(failed, "");
      EXPECT_EQ(lstat((real + "settings.ini").c_str(), &st), 0);
    } else {
      EXPECT_LT(baseFd(sramFolders()), 0);
      EXPECT_NE(std::string(baseProblem(sramFolders()))
                    .find(shared + "game is a link that another user could have put or changed"),
                std::string::npos)
          << baseProblem(sramFolders());
      EXPECT_NE(failed.find("can't write " + shared + "game/settings.ini (" + shared + "game is a link that another"),
                std::string::npos)
          << failed;
      for (const char* name : {"settings.ini", "Quillmoor 3 (USA).sfc", "qvz3.lock", "qvz3.log"})
        EXPECT_EQ(lstat((real + name).c_str(), &st), -1) << name << " written where the link leads";
      // Nor do the saves of a removed game folder go to a home folder
      // reached that way.
      const char* home = getenv("HOME");
      const std::string before = home ? home : "";
      setenv("HOME", (shared + "game").c_str(), 1);
      ASSERT_EQ(mkdir((base + "gone").c_str(), 0755), 0);
      snprintf(sramFolders().base, sizeof sramFolders().base, "%sgone/", base.c_str());
      testing::internal::CaptureStdout();
      const std::string rescued = saveBattery(true, Place{base + "gone/", shared + "game/", getpid()});
      testing::internal::GetCapturedStdout();
      if (home) setenv("HOME", before.c_str(), 1);
      else unsetenv("HOME");
      EXPECT_EQ(lstat((real + "qvz3-rescued.srm").c_str(), &st), -1) << "rescued where the link leads";
      EXPECT_NE(rescued.find("the home folder " + shared + "game/ cannot keep your saved games instead (" + shared +
                             "game is a link that another user could have put or changed"),
                std::string::npos)
          << rescued;
    }
    baseRelease(sramFolders());
    sramFolders().base[0] = 0;
  }
}

TEST(Printable, NamesThatCouldPassForOthersOrReorderTheLineAreEscaped) {
  struct Case {
    const char* raw;
    const char* shown;
  } cases[] = {
      {"plain name.sfc", "plain name.sfc"},
      {"caf\xc3\xa9 \xe2\x98\x83", "caf\xc3\xa9 \xe2\x98\x83"},  // ordinary UTF-8 stays
      {"new\nline", "new\\nline"},
      {"lit\\nFAKE", "lit\\\\nFAKE"},  // a backslash of its own prints unlike a newline
      {"csi\xc2\x9b" "2J", "csi\\u009b2J"},
      {"raw\x9b" "2J", "raw\\x9b2J"},  // not UTF-8
      {"evil\xe2\x80\xaetxt.exe", "evil\\u202etxt.exe"},
      {"iso\xe2\x81\xa6late\xe2\x81\xa9", "iso\\u2066late\\u2069"},
      {"cut\xe2\x80", "cut\\xe2\\x80"},
      {"over\xc0\xaflong", "over\\xc0\\xaflong"},
      // Lead bytes F5 to FF begin no sequence: each is a byte of its own.
      {"f5\xf5\x80\x80", "f5\\xf5\\x80\\x80"},
      {"ff\xff\xbf\xbf" "end", "ff\\xff\\xbf\\xbfend"},
      {"f8\xf8\x88\x80\x80\x80", "f8\\xf8\\x88\\x80\\x80\\x80"},
      // ... also where their low bits, read as a 4-byte sequence's, would
      // make a code point of the range (U+10000, U+100000).
      {"f8\xf8\x90\x80\x80", "f8\\xf8\\x90\\x80\\x80"},
      {"fc\xfc\x80\x80\x80", "fc\\xfc\\x80\\x80\\x80"},
      {"tab\tdel\x7f", "tab\\tdel\\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(printable(c.raw), c.shown);
  }
}

}  // namespace

TEST(AnotherUsersFolder, ItsLogRomAndSettingsStayItsOwnersWhateverItsMode) {
  // Root's install made writable for others, or for nobody's group: a play
  // as nobody writes its log and its settings (the last address after a
  // join) in its own home folder, and an import replaces nothing of root's.
  if (geteuid() != 0) GTEST_SKIP() << "this needs root to play as another user in root's folder";
  const User nobody;
  struct {
    const char* name;
    mode_t mode;
    bool nobodysGroup;  // the folder's group is nobody's
  } rows[] = {{"a folder anyone may write (777)", 0777, false}, {"a folder nobody's group may write", 0775, true}};
  const std::string ownersLog = "the owner's log\n", ownersRom = "the owner's ROM", ownersSettings =
      "; the owner's settings\nlast_host = owner.example\n";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string base = tempDir("foreign"), dir = base + "game/", home = base + "home/";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    nobody.own(home);
    writeFile(dir + "qvz3.log", ownersLog);
    writeFile(dir + "Quillmoor 3 (USA).sfc", ownersRom);
    writeFile(dir + "settings.ini", ownersSettings);
    ASSERT_EQ(chmod(dir.c_str(), r.mode), 0);
    if (r.nobodysGroup) {
      ASSERT_EQ(chown(dir.c_str(), 0, nobody.gid), 0);
    }
    const std::string said = inChild(true, [&] {
      setenv("HOME", home.c_str(), 1);
      snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
      baseRelease(sramFolders());
      std::string out;
      // --import of an accepted image.
      g_rom = const_cast<uint8_t*>(image().data());
      testing::internal::CaptureStdout();
      const bool imported = importRom(sramFolders(), g_rom);
      out += testing::internal::GetCapturedStdout();
      out += imported ? "imported\n" : "not imported\n";
      // A join: the address is kept for the next one.
      cfgDefaults(g_settings);
      cfgLoad(sramFolders(), g_settings);
      out += std::string("read last_host ") + g_settings.lastHost + "\n";
      snprintf(g_settings.lastHost, sizeof g_settings.lastHost, "%s", "host.example");
      out += cfgSave(sramFolders(), g_settings) ? "settings saved\n" : "settings not saved\n";
      // The log of a play whose output reaches no one.
      const int keep = dup(STDOUT_FILENO);
      openGameLog(sramFolders(), false, true);
      printf("a line of the other user's play\n");
      fflush(stdout);
      dup2(keep, STDOUT_FILENO);
      close(keep);
      return out;
    });
    EXPECT_NE(said.find("is root's, not yours"), std::string::npos) << said;
    EXPECT_NE(said.find("not imported"), std::string::npos) << said;
    EXPECT_NE(said.find("read last_host owner.example"), std::string::npos) << "the owner's settings were not read\n"
                                                                             << said;
    EXPECT_NE(said.find("settings saved"), std::string::npos) << said;
    EXPECT_EQ(readFile(dir + "qvz3.log"), ownersLog) << "the owner's log was written";
    EXPECT_TRUE(readFile(dir + "Quillmoor 3 (USA).sfc") == ownersRom) << "the owner's ROM was replaced";
    EXPECT_EQ(readFile(dir + "settings.ini"), ownersSettings) << "the owner's settings were written";
    EXPECT_NE(readFile(home + "qvz3-settings.ini").find("last_host = host.example"), std::string::npos);
    EXPECT_NE(readFile(home + "qvz3.log").find("a line of the other user's play"), std::string::npos);
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
  }
  sramFolders().base[0] = 0;
  baseRelease(sramFolders());
  g_rom = nullptr;
}

namespace {

// A terminal of the test's own: its other end (the window) and this end.
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const char* name = ptsname(master);
    if (name) slave = open(name, O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

}  // namespace

// Where the play modes' output goes: on, or to the log when it reaches no
// one, which a reader that went away (a closed pipe, a closed terminal
// window) is as much as /dev/null.
TEST(Output, APipeOrTerminalWhoseOtherEndClosedReachesNoOne) {
  struct Row {
    const char* name;
    std::function<int()> make;  // the descriptor written to (-1: it cannot be made here)
    bool reaches;
  };
  std::vector<int> opened;
  auto keep = [&](int fd) {
    opened.push_back(fd);
    return fd;
  };
  Pty open_, closed;
  const Row rows[] = {
      {"a pipe that is read", [&] {
         int p[2];
         if (pipe(p) != 0) return -1;
         keep(p[0]);
         return keep(p[1]);
       }, true},
      {"a pipe whose reader went away", [&] {
         int p[2];
         if (pipe(p) != 0) return -1;
         close(p[0]);
         return keep(p[1]);
       }, false},
      {"a socket whose peer closed", [&] {
         int s[2];
         if (socketpair(AF_UNIX, SOCK_STREAM, 0, s) != 0) return -1;
         close(s[1]);
         return keep(s[0]);
       }, false},
      {"a terminal", [&] { return open_.slave; }, true},
      {"a terminal whose window was closed", [&] {
         close(closed.master);
         closed.master = -1;
         return closed.slave;
       }, false},
      {"/dev/null", [&] { return keep(open("/dev/null", O_WRONLY)); }, false},
      {"a closed descriptor", [&] {
         const int fd = open("/dev/null", O_WRONLY);
         close(fd);
         return fd;
       }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int fd = r.make();
    if (fd < 0 && r.reaches) {
      ADD_FAILURE() << "could not be made here";
      continue;
    }
    EXPECT_EQ(outputReachesSomeone(fd), r.reaches);
  }
  for (int fd : opened) close(fd);
}
