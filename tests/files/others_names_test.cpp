// What another user has at one of the game's names (a file, a FIFO, a link,
// a hard link to a file of theirs, a folder) is left byte for byte: the
// game writes, renames or removes only names that are free or hold the
// player's own regular file, and the player's play goes where the next start
// finds it. Run as root, which gives the things to user 4242.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battery.h"
#include "files.h"
#include "frame.h"
#include "logfile.h"
#include "mkrom.h"
#include "own_files.h"
#include "romfile.h"
#include "online_glue.h"
#include "settings.h"
#include "snes.h"
#include "../support/as_nobody.h"
#include "../support/temp_dir.h"

namespace {

constexpr uid_t kOther = 4242;
const std::string kTheirs = "notes of user 4242, not mine\n";

std::string fileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

enum class Kind { File, Fifo, Link, HardLink, Folder };

const Kind kKinds[] = {Kind::File, Kind::Fifo, Kind::Link, Kind::HardLink, Kind::Folder};

const char* kindName(Kind k) {
  switch (k) {
    case Kind::File: return "a file";
    case Kind::Fifo: return "a FIFO";
    case Kind::Link: return "a link to a file";
    case Kind::HardLink: return "a hard link to a file";
    case Kind::Folder: return "a folder";
  }
  return "?";
}

// What the game's lines call a thing of kind k at one of its names (a hard
// link is a file there).
const char* theirWords(Kind k) {
  return k == Kind::Fifo ? "a FIFO" : k == Kind::Link ? "a link" : k == Kind::Folder ? "a folder" : "a file";
}

// Something of user 4242's at path, as it was put there: what it is, and
// for a file (or what a link leads to) its bytes.
struct Theirs {
  std::string path, target;  // target: the file of theirs a link or hard link leads to
  struct stat was {};
  std::string text;

  // Puts one of kind k at path; elsewhere is a folder for the file a link
  // or hard link leads to. False (with a test failure) when it cannot.
  bool put(Kind k, const std::string& at, const std::string& elsewhere) {
    path = at;
    target = elsewhere + "theirs-" + std::to_string(rand()) + ".txt";
    bool made = true;
    auto theirFile = [&](const std::string& p) {
      std::ofstream(p, std::ios::binary) << kTheirs;
      return chmod(p.c_str(), 0666) == 0 && chown(p.c_str(), kOther, kOther) == 0;
    };
    switch (k) {
      case Kind::File: made = theirFile(path); break;
      case Kind::Fifo: made = mkfifo(path.c_str(), 0666) == 0 && chown(path.c_str(), kOther, kOther) == 0; break;
      case Kind::Link:
        made = theirFile(target) && symlink(target.c_str(), path.c_str()) == 0 &&
               lchown(path.c_str(), kOther, kOther) == 0;
        break;
      case Kind::HardLink: made = theirFile(target) && link(target.c_str(), path.c_str()) == 0; break;
      case Kind::Folder: made = mkdir(path.c_str(), 0777) == 0 && chown(path.c_str(), kOther, kOther) == 0; break;
    }
    EXPECT_TRUE(made) << "cannot put " << kindName(k) << " at " << path << ": " << strerror(errno);
    made = made && lstat(path.c_str(), &was) == 0;
    if (S_ISREG(was.st_mode)) text = fileText(path);
    if (S_ISLNK(was.st_mode)) text = fileText(target);
    return made;
  }

  // "" when it is as it was put, else what changed.
  std::string changed() const {
    struct stat now;
    if (lstat(path.c_str(), &now) != 0) return path + " is gone";
    if (now.st_ino != was.st_ino || now.st_dev != was.st_dev || now.st_mode != was.st_mode ||
        now.st_uid != kOther)
      return path + " is no longer what user 4242 put there";
    if (S_ISREG(now.st_mode) && fileText(path) != text) return path + " was written";
    if (S_ISLNK(now.st_mode) && fileText(target) != text) return "the file " + path + " leads to was written";
    return "";
  }
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// A game's folder and a home folder of the test's own, the machine with the
// game's cartridge, and what the game prints taken.
class OthersNames : public ::testing::Test {
 protected:
  std::vector<uint8_t> rom = mkrom_build(QVZ_TEST_DIGEST);
  uint8_t* romBefore = g_rom;  // an image a test before left there, given back at the end
  std::string top, dir, home, elsewhere, srm;
  Snes* snes = nullptr;
  uint32_t t = 100000;
  bool hadHome = false;
  std::string homeBefore;

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
    std::string tmpl = tempTemplate("others");
    top = std::string(mkdtemp(tmpl.data())) + "/";
    const char* h = getenv("HOME");
    hadHome = h != nullptr;
    homeBefore = h ? h : "";
    g_rom = rom.data();
    snes = newSnes();
    fresh();
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    if (!snes) return;
    std::string said = testing::internal::GetCapturedStdout();
    if (HasFailure()) fprintf(stderr, "%s", said.c_str());
    snes_free(snes);
    g_rom = romBefore;
    sramFolders().base[0] = 0;
    baseRelease(sramFolders());
    if (hadHome) setenv("HOME", homeBefore.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(system(("rm -rf '" + top + "'").c_str()), 0);
  }
  // A new game's folder, home folder and folder of other things, for a case.
  void fresh() {
    static int n = 0;
    const std::string at = top + std::to_string(++n) + "/";
    dir = at + "game/";
    home = at + "home/";
    elsewhere = at + "elsewhere/";
    srm = dir + "qvz3.srm";
    for (const std::string& d : {at, dir, home, elsewhere}) mkdir(d.c_str(), 0755);
    setenv("HOME", home.c_str(), 1);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
    baseRelease(sramFolders());
  }
  std::string out() {
    std::string said = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    return said;
  }
  void gameWrites(size_t at, uint8_t value) {
    std::vector<uint8_t> ram(snes_saveBattery(snes, nullptr));
    snes_saveBattery(snes, ram.data());
    ram[at] = value;
    ASSERT_TRUE(snes_loadBattery(snes, ram.data(), (int)ram.size()));
  }
  uint8_t ramAt(size_t at) {
    std::vector<uint8_t> ram(snes_saveBattery(snes, nullptr));
    snes_saveBattery(snes, ram.data());
    return ram[at];
  }
  void gameSaves(size_t at, uint8_t value) {
    gameWrites(at, value);
    for (int i = 0; i < 5; i++) sramTick(snes, t += SRAM_LOOK_MS);
  }
  std::string exitNote() {
    char note[8000];
    saveSram(snes, note, sizeof note);
    return note;
  }
  // A start whose battery file's name holds a folder of the player's: its
  // saves go to a rescue, and the next start plays on from it.
  void startWithTheBatteryFileBlocked() {
    mkdir(srm.c_str(), 0755);
    gameWrites(5, 0);
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
  }
  // A play kept in the rescue, another user's thing of kind k then put at
  // inHome, a name in the home folder (the rescue or its record), and the
  // battery file's name freed for the next saves: what those saves said, or
  // "" where this machine cannot put such a thing there (or the rescue was
  // never written).
  std::string takenWhileRescuedThenFreed(Kind k, const std::string& inHome, Theirs& theirs) {
    fresh();
    const std::string name = home + inHome;
    startWithTheBatteryFileBlocked();
    gameSaves(5, 0x66);
    const bool rescued = fileText(home + "qvz3-rescued.srm").size() == MKROM_SRAM_SIZE;
    EXPECT_TRUE(rescued) << out();
    if (!rescued) return "";
    EXPECT_EQ(unlink(name.c_str()), 0) << name;
    if (!theirs.put(k, name, elsewhere)) return "";
    EXPECT_EQ(rmdir(srm.c_str()), 0);
    gameSaves(5, 0x67);
    return out();
  }
};

// A process number no process has now: a copy of the game that had it ended.
long endedPid() {
  for (long pid = 99999; pid > 1000; pid--)
    if (kill((pid_t)pid, 0) != 0 && errno == ESRCH) return pid;
  return 0;
}

TEST_F(OthersNames, ARescueGoesToTheNextNameWhoseRecordNameIsFreeAndTheNextStartPlaysOnFromIt) {
  // Another user's thing at the first rescue's record name (or its own
  // name): the rescue and its record take the next names free together,
  // the thing stays as it is, and the next start plays on from the rescue.
  struct Row {
    const char* name;  // in the home folder
  } rows[] = {{"qvz3-rescued.srm.where"}, {"qvz3-rescued.srm"}};
  for (const Row& r : rows)
    for (Kind k : kKinds) {
      SCOPED_TRACE(std::string(r.name) + ": " + kindName(k));
      fresh();
      Theirs theirs;
      if (!theirs.put(k, home + r.name, elsewhere)) continue;
      startWithTheBatteryFileBlocked();
      gameSaves(5, 0x66);
      gameWrites(5, 0x67);
      const std::string note = exitNote();
      std::string said = out();
      EXPECT_EQ(theirs.changed(), "") << said;
      const std::string rescued = home + "qvz3-rescued2.srm";
      struct stat st;
      EXPECT_TRUE(lstat(rescued.c_str(), &st) == 0 && S_ISREG(st.st_mode) && fileText(rescued).size() > 5 &&
                  fileText(rescued)[5] == 0x67)
          << said;
      EXPECT_TRUE(lstat((rescued + ".where").c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0) << said;
      EXPECT_NE(note.find("They were written to " + rescued + " instead"), std::string::npos) << note;
      // Said once, as the list of own files says it.
      const std::string passed = home + r.name + ": " +
                                 (k == Kind::File || k == Kind::HardLink ? "a file of user 4242's, not yours"
                                  : k == Kind::Fifo                      ? "a FIFO, not a file of the game's"
                                  : k == Kind::Link                      ? "a link, not a file of the game's"
                                                                         : "a folder, not a file of the game's") +
                                 "; left as it is\n";
      EXPECT_EQ(count(said, passed), 1u) << said;
      if (std::string(r.name) != "qvz3-rescued.srm") {
        EXPECT_NE(lstat((home + "qvz3-rescued.srm").c_str(), &st), 0) << "a rescue without its record";
      }
      // The next start, the stale leftovers cleared as a start clears them.
      sramRemoveStaleRescues(sramFolders());
      gameWrites(5, 0);
      loadSram(snes);
      said = out();
      EXPECT_EQ(ramAt(5), 0x67) << "the next start does not play on from the rescue\n" << said;
      EXPECT_NE(sramStartNote().find(rescued), std::string::npos) << sramStartNote();
      EXPECT_EQ(theirs.changed(), "") << said;
      EXPECT_EQ(said.find(home + r.name + ":"), std::string::npos) << said;
    }
}

TEST_F(OthersNames, OnlyThePlayersOwnLeftoversOfACopyThatEndedAreRemoved) {
  // At the names a copy's temporary files take, beside every file of the
  // game's (the battery file behind a link too, on a disk others may share)
  // and in the home folder: the player's own files a copy that ended left
  // are removed, each with its line; another user's things stay, unnamed.
  const long pid = endedPid();
  ASSERT_GT(pid, 0);
  const std::string p = std::to_string(pid);
  auto names = [&] {
    return std::vector<std::string>{dir + "qvz3.srm." + p + ".tmp",
                                    dir + "qvz3.srm." + p + ".1.tmp",
                                    dir + "settings.ini." + p + ".tmp",
                                    dir + "qvz3.log." + p + ".tmp",
                                    home + "qvz3-rescued.srm." + p + ".tmp",
                                    home + "qvz3-rescued.srm.where." + p + ".tmp",
                                    elsewhere + "real.srm." + p + ".tmp"};
  };
  auto clear = [&] {
    // The battery file a link into another folder, as a shared disk's.
    std::ofstream(elsewhere + "real.srm") << "saves";
    ASSERT_EQ(symlink((elsewhere + "real.srm").c_str(), srm.c_str()), 0);
    const char* const ownFiles[] = {BATTERY_FILE, SETTINGS_FILE, ROM_FILE, LOG_FILE};
    removeStaleTemps(sramFolders(), ownFiles, 4);
    sramRemoveStaleLinkedTemps();
    sramRemoveStaleRescues(sramFolders());
  };
  for (Kind k : kKinds) {
    SCOPED_TRACE(kindName(k));
    fresh();
    std::vector<Theirs> all;
    for (const std::string& name : names()) {
      all.emplace_back();
      if (!all.back().put(k, name, top)) return;
    }
    clear();
    if (HasFatalFailure()) return;
    const std::string said = out();
    for (const Theirs& theirs : all) {
      EXPECT_EQ(theirs.changed(), "") << said;
      EXPECT_EQ(said.find(theirs.path), std::string::npos) << said;
    }
    EXPECT_EQ(said.find("left by a copy of the game"), std::string::npos) << said;
  }
  // The player's own leftovers, old, go as before: each with its line.
  fresh();
  for (const std::string& name : names()) {
    std::ofstream(name) << "half a write";
    const struct timespec old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), old, 0), 0);
  }
  clear();
  const std::string said = out();
  for (const std::string& name : names()) {
    EXPECT_NE(access(name.c_str(), F_OK), 0) << name << " is left\n" << said;
    EXPECT_NE(said.find("removed " + name + ", left by a copy of the game that did not end\n"), std::string::npos)
        << said;
  }
  EXPECT_EQ(count(said, "left by a copy of the game"), names().size()) << said;
}

TEST_F(OthersNames, ASavesTemporaryNameTakenByAnotherUsersThingIsPassedOver) {
  // This process's own temporary names (a container gives a program the
  // same number at each start): another user's thing there stays, and the
  // save takes the next name.
  const std::string tmp = "." + std::to_string(getpid()) + ".tmp";
  struct Row {
    const char* name;
    bool blocked;  // the battery file's name holds a folder: the saves go to the rescue
    const char* written;
  } rows[] = {
      {"qvz3.srm", false, "qvz3.srm"},
      {"qvz3-rescued.srm", true, "qvz3-rescued.srm"},
      {"qvz3-rescued.srm.where", true, "qvz3-rescued.srm.where"},
  };
  for (const Row& r : rows)
    for (Kind k : kKinds) {
      SCOPED_TRACE(std::string(r.name) + ": " + kindName(k));
      fresh();
      const std::string folder = r.blocked ? home : dir;
      Theirs theirs;
      if (!theirs.put(k, folder + r.name + tmp, elsewhere)) continue;
      if (r.blocked) {
        startWithTheBatteryFileBlocked();
      } else {
        gameWrites(5, 0);
        loadSram(snes);
        sramTick(snes, t += SRAM_LOOK_MS);
      }
      gameSaves(5, 0x66);
      const std::string said = out();
      EXPECT_EQ(theirs.changed(), "") << said;
      struct stat st;
      EXPECT_TRUE(lstat((folder + r.written).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0 &&
                  st.st_size > 5)
          << said;
    }
}

TEST_F(OthersNames, AnotherUsersThingAtTheLogsNameStaysAndTheLogGoesHomeSayingWhy) {
  // The copy that holds the lock starts the log anew, a second copy adds to
  // it: neither replaces nor writes what another user has at qvz3.log. The
  // log is the player's own qvz3.log in the home folder then, its first line
  // saying why; where that name is another user's too, there is no log.
  for (bool startsAnew : {true, false})
    for (Kind k : kKinds) {
      SCOPED_TRACE(std::string(startsAnew ? "the copy that holds the lock: " : "a second copy: ") + kindName(k));
      fresh();
      Theirs theirs;
      if (!theirs.put(k, dir + "qvz3.log", elsewhere)) continue;
      const std::string homeLog = inChild(false, [&] {
        openGameLog(sramFolders(), startsAnew, true);
        printf("a line of the log\n");
        fflush(stdout);
        return fileText(home + "qvz3.log");
      });
      EXPECT_EQ(theirs.changed(), "");
      EXPECT_EQ(homeLog, dir + "qvz3.log: " + theirWords(k) +
                             " of user 4242's, left as it is; the log is kept in " + home + "qvz3.log instead\n"
                             "a line of the log\n");
      // Named with the player's files, so that an uninstall takes it too.
      auto listed = [&] {
        for (const OwnFile& f : ownFiles(sramFolders()))
          if (f.path == home + "qvz3.log") return f.kind == OwnKind::Game;
        return false;
      };
      EXPECT_TRUE(listed());
      // The home folder's name is another user's too: no log at all.
      unlink((home + "qvz3.log").c_str());
      Theirs inHome;
      if (!inHome.put(k, home + "qvz3.log", elsewhere)) continue;
      inChild(false, [&] {
        openGameLog(sramFolders(), startsAnew, true);
        printf("a line of the log\n");
        fflush(stdout);
        return std::string();
      });
      EXPECT_EQ(theirs.changed(), "");
      EXPECT_EQ(inHome.changed(), "");
      EXPECT_FALSE(listed());
    }
}

TEST_F(OthersNames, WithBothLogsAnotherUsersTheLineThatThereIsNoLogNamesBothOnce) {
  // A start whose output reaches no one (on /dev/null) looks for its log:
  // qvz3.log in the folder and in the home folder are both user 4242's, so
  // there is none, and standard error says so once, naming both. The saves
  // that follow, finding the output still reaching no one, try the log
  // again without saying it again.
  for (size_t i = 0; i < std::size(kKinds); i++)
    for (bool startsAnew : {true, false}) {
      const Kind k = kKinds[i], inHome = kKinds[(i + 1) % std::size(kKinds)];
      SCOPED_TRACE(std::string(kindName(k)) + " and " + kindName(inHome) +
                   (startsAnew ? ", the copy that holds the lock" : ", a second copy"));
      fresh();
      Theirs theirs, theirsInHome;
      if (!theirs.put(k, dir + "qvz3.log", elsewhere) || !theirsInHome.put(inHome, home + "qvz3.log", elsewhere))
        continue;
      const std::string errors = elsewhere + "stderr.txt";
      const std::string said = inChild(false, [&] {
        const int nowhere = open("/dev/null", O_WRONLY), err = open(errors.c_str(), O_WRONLY | O_CREAT, 0600);
        if (nowhere < 0 || err < 0 || dup2(nowhere, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0)
          return std::string("could not point the output elsewhere");
        openGameLog(sramFolders(), startsAnew, true);
        gameWrites(5, 0);
        loadSram(snes);
        sramTick(snes, t += SRAM_LOOK_MS);
        gameSaves(5, 0x66);
        gameSaves(5, 0x67);
        exitNote();
        return fileText(errors);
      });
      EXPECT_EQ(said, dir + "qvz3.log: " + theirWords(k) + " of user 4242's, and " + home + "qvz3.log: " +
                          theirWords(inHome) + " of user 4242's, left as they are; no log is written\n");
      EXPECT_EQ(fileText(srm).size() > 5 ? fileText(srm)[5] : 0, 0x67) << "the game did not save";
      EXPECT_EQ(theirs.changed(), "");
      EXPECT_EQ(theirsInHome.changed(), "");
    }
}

TEST_F(OthersNames, AnotherUsersBatteryFileIsNamedAtStartNeitherPlayedFromNorReplacedAndThePlayIsKeptForTheNextStart) {
  // A save of this game's size that is user 4242's, at qvz3.srm, as a hard
  // link to their file, or behind the player's link (a disk others share):
  // the start names it and plays without it, the saves go to the player's
  // rescue, the next start plays on from that, and once the file is gone
  // the play goes back to qvz3.srm.
  struct Row {
    const char* name;
    Kind kind;
    bool behindLink;
  } rows[] = {
      {"their file", Kind::File, false},
      {"a hard link to their file", Kind::HardLink, false},
      {"the player's link to their file", Kind::File, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh();
    const std::string at = r.behindLink ? elsewhere + "real.srm" : srm;
    Theirs theirs;
    if (!theirs.put(r.kind, at, top)) continue;
    // What they saved: a whole battery RAM, byte 5 of it 0x44.
    std::string save(MKROM_SRAM_SIZE, '\0');
    save[5] = 0x44;
    std::ofstream(r.kind == Kind::HardLink ? theirs.target : at, std::ios::binary) << save;
    theirs.text = save;
    ASSERT_EQ(lstat(at.c_str(), &theirs.was), 0);
    if (r.behindLink) {
      ASSERT_EQ(symlink(at.c_str(), srm.c_str()), 0);
    }
    gameWrites(5, 0);
    loadSram(snes);
    std::string said = out();
    EXPECT_EQ(ramAt(5), 0) << "played from another user's saves\n" << said;
    const std::string rescued = home + "qvz3-rescued.srm";
    EXPECT_NE(sramStartNote().find(srm + " is " + (r.behindLink ? "a link to a file" : "a file") +
                                   " of user 4242's, not yours"),
              std::string::npos)
        << sramStartNote();
    EXPECT_NE(sramStartNote().find("While " + srm + " is another user's file, the saves of this session are written "
                                   "to " + rescued + " instead."),
              std::string::npos)
        << sramStartNote();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x66);
    gameWrites(5, 0x67);
    exitNote();
    said = out();
    EXPECT_EQ(fileText(at), save) << said;
    EXPECT_EQ(theirs.changed(), "") << said;
    EXPECT_EQ(fileText(rescued).size(), MKROM_SRAM_SIZE) << said;
    EXPECT_EQ(fileText(rescued)[5], 0x67) << said;
    // The next start plays on from the player's own saves.
    gameWrites(5, 0);
    loadSram(snes);
    said = out();
    EXPECT_EQ(ramAt(5), 0x67) << sramStartNote() << "\n" << said;
    EXPECT_NE(sramStartNote().find("saves there while " + srm + " is another user's file"), std::string::npos)
        << sramStartNote();
    EXPECT_EQ(theirs.changed(), "") << said;
    // They take their file away: the play goes to qvz3.srm, from the rescue
    // (behind a link, to the rescue still: a link to no file may be one to
    // a disk that is away).
    ASSERT_EQ(unlink(at.c_str()), 0);
    gameWrites(5, 0);
    loadSram(snes);
    said = out();
    EXPECT_EQ(ramAt(5), 0x67) << sramStartNote() << "\n" << said;
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x68);
    said = out();
    const std::string now = fileText(r.behindLink ? rescued : at);
    EXPECT_EQ(now.size(), MKROM_SRAM_SIZE) << said;
    EXPECT_EQ(now.size() > 5 ? now[5] : 0, 0x68) << said;
  }
}

TEST_F(OthersNames, ARecordReplacedByAnotherUsersThingStaysWhenTheBatteryFileTakesTheSavesBack) {
  // The rescue's record is taken in play by another user's thing: once the
  // battery file can take the saves again, the rescue goes, that thing
  // stays.
  for (Kind k : kKinds) {
    SCOPED_TRACE(kindName(k));
    Theirs theirs;
    const std::string said = takenWhileRescuedThenFreed(k, "qvz3-rescued.srm.where", theirs);
    if (said.empty()) continue;
    const std::string rescued = home + "qvz3-rescued.srm";
    EXPECT_EQ(fileText(srm).size() > 5 ? fileText(srm)[5] : 0, 0x67) << said;
    EXPECT_NE(access(rescued.c_str(), F_OK), 0) << said;
    EXPECT_EQ(theirs.changed(), "") << said;
  }
}

TEST_F(OthersNames, ARescueReplacedByAnotherUsersThingStaysWhenTheBatteryFileTakesTheSavesBack) {
  // The rescue itself is taken in play by another user's thing (their
  // file, a hard link to one, their FIFO, link or folder): once the battery
  // file can take the saves again, the play goes there and that thing stays
  // byte for byte, as no rescue of the player's is at the name any more.
  for (Kind k : kKinds) {
    SCOPED_TRACE(kindName(k));
    Theirs theirs;
    const std::string said = takenWhileRescuedThenFreed(k, "qvz3-rescued.srm", theirs);
    if (said.empty()) continue;
    EXPECT_EQ(fileText(srm).size() > 5 ? fileText(srm)[5] : 0, 0x67) << said;
    EXPECT_EQ(theirs.changed(), "") << said;
    EXPECT_NE(said.find(srm + ": written there again\n"), std::string::npos) << said;
  }
}

TEST_F(OthersNames, AnotherUsersThingAtTheLocksNameIsNamedAsTheirsWithTheWayOnAndThePlayGoesToARescue) {
  // Their file, hard link, FIFO, folder or link at qvz3.lock, whether one of
  // their processes holds it locked or not, found at start or put there in
  // play in place of the lock file: one rule for every kind. It is not the
  // game's lock, never taken for another copy of the game, and left as it
  // is; the player is told whose it is and the way on, and the play goes to
  // a rescue. Taking the way on, the next start locks a new one and plays on
  // from that rescue.
  for (bool inPlay : {false, true})
    for (Kind k : kKinds)
      for (bool held : {false, true}) {
        if (held && k == Kind::Link) continue;  // a link is not opened to be locked
        SCOPED_TRACE(std::string(inPlay ? "put there in play: " : "found at start: ") + kindName(k) +
                     (held ? ", held locked by their process" : ""));
        fresh();
        const std::string lock = dir + "qvz3.lock", rescued = home + "qvz3-rescued.srm";
        std::string save(MKROM_SRAM_SIZE, '\0');
        save[5] = 0x44;
        std::ofstream(srm, std::ios::binary) << save;
        char notice[1600] = "";
        if (inPlay) {
          ASSERT_TRUE(sramLockFolder(notice, sizeof notice)) << notice;
          ASSERT_EQ(unlink(lock.c_str()), 0);
        }
        Theirs theirs;
        if (!theirs.put(k, lock, elsewhere)) continue;
        int hold = -1;
        if (held) {
          hold = open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          ASSERT_TRUE(hold >= 0 && flock(hold, LOCK_EX | LOCK_NB) == 0) << strerror(errno);
        }
        if (!inPlay) {
          EXPECT_FALSE(sramLockFolder(notice, sizeof notice)) << "another user's thing was taken as the lock";
        }
        gameWrites(5, 0);
        loadSram(snes);
        EXPECT_EQ(ramAt(5), 0x44) << sramStartNote();
        sramTick(snes, t += SRAM_LOOK_MS);
        gameSaves(5, 0x66);
        // (In play, the lock's paragraph comes first, the rescue's after it.)
        std::string told = inPlay ? sramTakePlayNote() : std::string(notice);
        told = told.substr(0, told.find("\n\n"));
        gameWrites(5, 0x67);
        exitNote();
        if (const std::string said = out(); HasFailure()) fprintf(stderr, "%s", said.c_str());
        EXPECT_EQ(told, "The lock file " + lock + (inPlay ? " was removed while the game ran and cannot be used again"
                                                          : " cannot be used") +
                            " (it is " + theirWords(k) + " of user 4242's, left as it is; the game locks only a file "
                            "of its own), so a second copy of Quillmoor 3 in this folder could not be told from this "
                            "one.\nThis copy " + (inPlay ? "stopped writing" : "does not write") + " the battery "
                            "file: the saves of this session are written to " + rescued + " instead, and the game "
                            "plays on from them at its next start. To give this folder a lock of its own again, "
                            "rename or remove " + lock + ", or have user 4242 do so: the next start then locks a new "
                            "one.");
        EXPECT_EQ(theirs.changed(), "");
        EXPECT_EQ(fileText(srm), save) << "the battery file was written";
        EXPECT_EQ(fileText(rescued).size() > 5 ? fileText(rescued)[5] : 0, 0x67) << "the play was not kept";
        if (hold >= 0) close(hold);
        sramUnlockFolder();
        // The way on, as worded: renamed, and the next start plays on.
        ASSERT_EQ(rename(lock.c_str(), (lock + ".theirs").c_str()), 0);
        EXPECT_TRUE(sramLockFolder(notice, sizeof notice)) << notice;
        gameWrites(5, 0);
        loadSram(snes);
        EXPECT_EQ(ramAt(5), 0x67) << sramStartNote();
        sramUnlockFolder();
      }
}

TEST_F(OthersNames, AnotherUsersFilePutAtTheBatteryFilesNameInPlayIsNeitherSetAsideNorWritten) {
  // The player's qvz3.srm taken away in play and a file of user 4242's put
  // there (or a hard link to one, or their link to the player's own file):
  // the next save keeps the play in the rescue, and what they put there
  // stays where it is, byte for byte, never moved aside.
  for (Kind k : {Kind::File, Kind::HardLink, Kind::Link}) {
    SCOPED_TRACE(kindName(k));
    fresh();
    gameWrites(5, 0);
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x66);
    ASSERT_EQ(fileText(srm).size(), MKROM_SRAM_SIZE) << out();
    ASSERT_EQ(rename(srm.c_str(), (elsewhere + "mine.srm").c_str()), 0);
    Theirs theirs;
    if (!theirs.put(k, srm, top)) continue;
    // Their link leads to a file of the player's.
    if (k == Kind::Link) {
      ASSERT_EQ(chown(theirs.target.c_str(), geteuid(), getegid()), 0);
    }
    gameSaves(5, 0x67);
    gameWrites(5, 0x68);
    const std::string note = exitNote();
    const std::string said = out();
    EXPECT_EQ(theirs.changed(), "") << said;
    const std::string rescued = home + "qvz3-rescued.srm";
    EXPECT_EQ(fileText(rescued).size() > 5 ? fileText(rescued)[5] : 0, 0x68) << said;
    EXPECT_NE(access((srm + ".bad").c_str(), F_OK), 0) << said;
    if (k == Kind::Link) continue;
    EXPECT_NE(note.find(srm + " is a file of user 4242's, not yours"), std::string::npos) << note;
    EXPECT_NE(note.find("once it is no other user's file"), std::string::npos) << note;
  }
}

TEST_F(OthersNames, AUsersStartDoesNotFollowAnotherUsersLinkAtTheBatteryFilesName) {
  // As a user ("nobody"; root never follows such a link anyway): user
  // 4242's link at qvz3.srm, even one to the player's own saves, is not
  // followed, as its owner may point it at any file of the player's at any
  // time. The start names it and plays without it, and the save goes to the
  // rescue; the link and the file stay as they are.
  fresh();
  const NobodyUser nobody;
  const std::string mine = elsewhere + "mine.srm";
  std::string save(MKROM_SRAM_SIZE, '\0');
  save[5] = 0x55;
  std::ofstream(mine, std::ios::binary) << save;
  ASSERT_EQ(symlink(mine.c_str(), srm.c_str()), 0);
  ASSERT_EQ(lchown(srm.c_str(), kOther, kOther), 0);
  ASSERT_EQ(chmod(top.c_str(), 0755), 0);
  for (const std::string& path : {dir, home, elsewhere, mine})
    ASSERT_EQ(chown(path.c_str(), nobody.uid, nobody.gid), 0);
  struct stat was;
  ASSERT_EQ(lstat(srm.c_str(), &was), 0);
  const std::string seen = inChild(true, [&] {
    baseRelease(sramFolders());
    gameWrites(5, 0);
    loadSram(snes);
    const std::string start = sramStartNote(), played = std::to_string(ramAt(5));
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x66);
    return "plays from " + played + "\n" + start;
  });
  EXPECT_EQ(seen.rfind("plays from 0\n", 0), 0u) << "the link was followed\n" << seen;
  EXPECT_NE(seen.find(srm + " is a link of user 4242's, not yours"), std::string::npos) << seen;
  EXPECT_NE(seen.find("While " + srm + " is another user's link, the saves of this session are written to " + home +
                      "qvz3-rescued.srm instead."),
            std::string::npos)
      << seen;
  struct stat now;
  EXPECT_TRUE(lstat(srm.c_str(), &now) == 0 && now.st_ino == was.st_ino && now.st_uid == kOther);
  EXPECT_EQ(fileText(mine), save);
  EXPECT_EQ(fileText(home + "qvz3-rescued.srm").size() > 5 ? fileText(home + "qvz3-rescued.srm")[5] : 0, 0x66);
}

TEST_F(OthersNames, TheStartBoxTellsAnotherUsersThingAtTheBatteryFilesNameAsTheirsNotAsThePlayersSavedGames) {
  // As a user ("nobody"): what user 4242 has at qvz3.srm, or behind the
  // player's link there, holds none of the player's saved games. The box
  // says whose it is and that the game starts without saved games, not
  // that the player's could not be loaded; a folder of the player's there
  // is told as before.
  struct Row {
    const char* name;
    Kind kind;
    bool behindLink;  // the player's link at qvz3.srm leads to it
    bool folder;      // a folder of the player's at qvz3.srm instead
  } rows[] = {
      {"their file", Kind::File, false, false},
      {"a hard link to their file", Kind::HardLink, false, false},
      {"the player's link to their file", Kind::File, true, false},
      {"their link", Kind::Link, false, false},
      {"a folder of the player's", Kind::File, false, true},
  };
  const NobodyUser nobody;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh();
    ASSERT_EQ(chmod(top.c_str(), 0755), 0);
    const std::string at = r.behindLink ? elsewhere + "real.srm" : srm;
    Theirs theirs;
    if (r.folder) {
      ASSERT_EQ(mkdir(srm.c_str(), 0755), 0);
    } else if (!theirs.put(r.kind, at, elsewhere)) {
      continue;
    }
    if (r.behindLink) {
      ASSERT_EQ(symlink(at.c_str(), srm.c_str()), 0);
    }
    for (const std::string& path : {dir, home, elsewhere})
      ASSERT_EQ(chown(path.c_str(), nobody.uid, nobody.gid), 0);
    if (r.behindLink || r.folder) {
      ASSERT_EQ(lchown(srm.c_str(), nobody.uid, nobody.gid), 0);
    }
    const std::string note = inChild(true, [&] {
      baseRelease(sramFolders());
      gameWrites(5, 0);
      loadSram(snes);
      return sramStartNote();
    });
    const std::string whose = r.folder       ? "a folder, not a file"
                              : r.behindLink ? "a link to a file of user 4242's, not yours (" + at + ")"
                              : r.kind == Kind::Link ? "a link of user 4242's, not yours"
                                                     : "a file of user 4242's, not yours";
    const std::string first = r.folder ? "Your saved games could not be loaded: " + srm + " is " + whose
                                       : srm + " is " + whose + ": the game starts without saved games";
    const std::string meanwhile = r.folder ? "no file" : r.kind == Kind::Link ? "another user's link"
                                                                              : "another user's file";
    EXPECT_EQ(note, first + ".\nThe game plays, but it cannot save there; nothing there is renamed or replaced. While " +
                        srm + " is " + meanwhile + ", the saves of this session are written to " + home +
                        "qvz3-rescued.srm instead.");
    if (!r.folder) {
      EXPECT_EQ(theirs.changed(), "");
    }
  }
}

TEST_F(OthersNames, AnotherUsersSettingsFileStaysAndTheSettingsGoHomeSayingWhy) {
  // Their thing at settings.ini, or the player's link to a file of theirs:
  // never written nor replaced. The settings go to the home folder's
  // qvz3-settings.ini, a line saying why, and are read from there again.
  for (int row = 0; row <= 5; row++) {
    const bool playersLink = row == 5;
    const Kind k = playersLink ? Kind::File : kKinds[row];
    SCOPED_TRACE(playersLink ? "the player's link to their file" : kindName(k));
    fresh();
    Theirs theirs;
    if (!theirs.put(k, playersLink ? elsewhere + "their-settings.ini" : dir + SETTINGS_FILE, elsewhere)) continue;
    if (playersLink) {
      ASSERT_EQ(symlink(theirs.path.c_str(), (dir + SETTINGS_FILE).c_str()), 0);
    }
    cfgDefaults(g_settings);
    g_settings.port = 7171;
    EXPECT_TRUE(cfgSave(sramFolders(), g_settings));
    const std::string said = out();
    EXPECT_EQ(theirs.changed(), "") << said;
    const std::string what = playersLink ? "a link to a file" : theirWords(k);
    EXPECT_EQ(said, dir + SETTINGS_FILE + ": " + what + " of user 4242's, left as it is; the settings are kept in " +
                        home + "qvz3-settings.ini instead\n");
    EXPECT_NE(fileText(home + "qvz3-settings.ini").find("net_port = 7171"), std::string::npos);
    cfgDefaults(g_settings);
    cfgLoad(sramFolders(), g_settings);
    EXPECT_EQ(g_settings.port, 7171);
  }
  // The player's own file there is written as ever, with no line.
  fresh();
  cfgDefaults(g_settings);
  EXPECT_TRUE(cfgSave(sramFolders(), g_settings));
  EXPECT_EQ(out(), "");
  EXPECT_NE(fileText(dir + SETTINGS_FILE).find("net_port"), std::string::npos);
}

TEST_F(OthersNames, AnotherUsersThingAtTheHomeSettingsFileIsNeitherReplacedNorReadAndTheSettingsStayInMemory) {
  // Where the settings go to the home folder (the folder's settings.ini is
  // another user's, or the folder is another user's install), another
  // user's thing at qvz3-settings.ini there, or the player's link to a file
  // of theirs, is never replaced nor read: a save says so and keeps the
  // settings until the game ends, a start says so and keeps the defaults.
  const std::string theirSettings = "net_port = 7272\n";
  const NobodyUser nobody;
  for (bool install : {false, true})
    for (int row = 0; row <= 5; row++) {
      const bool playersLink = row == 5;
      const Kind k = playersLink ? Kind::File : kKinds[row];
      SCOPED_TRACE(std::string(install ? "another user's install, as nobody: " : "their settings.ini, as root: ") +
                   (playersLink ? "the player's link to their file" : kindName(k)));
      if (install && nobody.uid == geteuid()) GTEST_SKIP() << "no user \"nobody\" to play as";
      fresh();
      const std::string homeSettings = home + HOME_SETTINGS_FILE;
      Theirs folders;
      if (install) {
        ASSERT_EQ(chmod(top.c_str(), 0755), 0);
        ASSERT_EQ(chown(dir.c_str(), kOther, kOther), 0);
        ASSERT_EQ(chown(home.c_str(), nobody.uid, nobody.gid), 0);
      } else if (!folders.put(Kind::File, dir + SETTINGS_FILE, elsewhere)) {
        continue;
      }
      Theirs theirs;
      if (!theirs.put(k, playersLink ? elsewhere + "their-settings.ini" : homeSettings, elsewhere)) continue;
      // What they hold reads as settings.
      if (S_ISREG(theirs.was.st_mode) || S_ISLNK(theirs.was.st_mode)) {
        std::ofstream(k == Kind::File ? theirs.path : theirs.target, std::ios::binary) << theirSettings;
        theirs.text = theirSettings;
      }
      if (playersLink) {
        ASSERT_EQ(symlink(theirs.path.c_str(), homeSettings.c_str()), 0);
        ASSERT_EQ(lchown(homeSettings.c_str(), install ? nobody.uid : 0, install ? nobody.gid : 0), 0);
      }
      // What went before (a case before's failures among it) is not this
      // case's: shown where it failed, and not said again in this case's.
      if (const std::string before = out(); HasFailure()) fprintf(stderr, "%s", before.c_str());
      const std::string got = inChild(install, [&] {
        baseRelease(sramFolders());
        cfgDefaults(g_settings);
        g_settings.port = 7171;
        const bool saved = cfgSave(sramFolders(), g_settings);
        g_settings.port = 7171;
        cfgDefaults(g_settings);
        cfgLoad(sramFolders(), g_settings);
        fflush(stdout);
        return std::string(saved ? "saved" : "not saved") + ", read port " + std::to_string(g_settings.port);
      });
      const std::string said = out();
      EXPECT_EQ(got, "not saved, read port " + std::to_string(NET_DEFAULT_PORT)) << said;
      EXPECT_EQ(theirs.changed(), "") << said;
      if (!install) {
        EXPECT_EQ(folders.changed(), "") << said;
      }
      const std::string what = std::string(playersLink ? "a link to a file" : theirWords(k)) + " of user 4242's";
      EXPECT_EQ(said, (install ? "" : dir + SETTINGS_FILE + ": a file of user 4242's, left as it is\n") +
                          homeSettings + ": " + what +
                          ", left as it is; the settings are kept only until the game ends\n" + homeSettings + ": " +
                          what + ", left as it is and not read; the settings start from their defaults\n");
    }
  // Their settings.ini in the player's own folder, and none of the player's
  // at home yet: theirs is not read either.
  fresh();
  Theirs folders;
  ASSERT_TRUE(folders.put(Kind::File, dir + SETTINGS_FILE, elsewhere));
  std::ofstream(dir + SETTINGS_FILE, std::ios::binary) << theirSettings;
  cfgDefaults(g_settings);
  cfgLoad(sramFolders(), g_settings);
  EXPECT_EQ(g_settings.port, NET_DEFAULT_PORT);
  EXPECT_EQ(out(), dir + SETTINGS_FILE +
                       ": a file of user 4242's, left as it is and not read; the settings start from their defaults\n");
  // Their file put at the home folder's name after the save looked there
  // (while its temporary file is written) stays too.
  static Theirs* late = nullptr;
  static std::string lateAt, lateElsewhere;
  Theirs came;
  late = &came;
  lateAt = home + HOME_SETTINGS_FILE;
  lateElsewhere = elsewhere;
  const FileStepHook putTheirs = [](const char* step) {
    if (late && std::string(step) == "a temporary file written") late->put(Kind::File, lateAt, lateElsewhere);
    late = nullptr;
  };
  cfgDefaults(g_settings);
  const bool saved = cfgSave(sramFolders(), g_settings, putTheirs);
  EXPECT_FALSE(saved);
  EXPECT_EQ(came.changed(), "");
  EXPECT_EQ(out(), dir + SETTINGS_FILE + ": a file of user 4242's, left as it is; the settings are kept in " + lateAt +
                       " instead\n" + lateAt +
                       ": a file of user 4242's, left as it is; the settings are kept only until the game ends\n");
}

TEST_F(OthersNames, AnImportLeavesAnotherUsersThingAtTheRomsNameAndSaysWhose) {
  // Their file, FIFO, link, hard link or folder at the ROM's name is left as
  // it is and the import refused, saying whose it is; the player's own link
  // to a file of theirs is replaced, as ever, and their file stays.
  std::vector<uint8_t> image(ROM_SIZE, 0x5A);
  g_rom = image.data();
  for (int row = 0; row <= 5; row++) {
    const bool playersLink = row == 5;
    const Kind k = playersLink ? Kind::File : kKinds[row];
    SCOPED_TRACE(playersLink ? "the player's link to their file" : kindName(k));
    fresh();
    const std::string at = dir + kRomName;
    Theirs theirs;
    if (!theirs.put(k, playersLink ? elsewhere + "their.sfc" : at, elsewhere)) continue;
    if (playersLink) {
      ASSERT_EQ(symlink(theirs.path.c_str(), at.c_str()), 0);
    }
    const bool copied = importRom(sramFolders(), g_rom);
    const std::string said = out();
    EXPECT_EQ(theirs.changed(), "") << said;
    struct stat st;
    if (playersLink) {
      EXPECT_TRUE(copied) << said;
      EXPECT_TRUE(lstat(at.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == (off_t)ROM_SIZE) << said;
      continue;
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(said, "can't write " + at + " (" + theirWords(k) + " of user 4242's, left as it is)\n");
  }
  g_rom = rom.data();
}


// Whether what is at path was opened since the watch began (its readers and
// writers are told so; a look at it, lstat, is no opening).
struct OpenWatch {
  int fd;
  explicit OpenWatch(const std::string& path) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_DONT_FOLLOW), 0) << path << ": " << strerror(errno);
  }
  ~OpenWatch() { close(fd); }
  bool opened() const {
    alignas(struct inotify_event) char events[4096];
    return read(fd, events, sizeof events) > 0;
  }
};

TEST_F(OthersNames, TheRomsNameIsReadOnlyWhereItIsARegularFileAndAnotherUsersThingIsNamedAsTheirs) {
  // Their file or hard link there is read (a shared install's ROM is its
  // owner's) and named as theirs when refused; their FIFO or folder is never
  // opened, nor their link followed; the player's own link leads to what it
  // leads to, and the player's own FIFO or folder is not opened either.
  const std::string sizes = "; the ROM has 4 MiB (4194304 bytes, or 4194816 with a 512-byte copier header).";
  const std::string refused = " (a file of user 4242's) is not the Quillmoor 3 (USA) ROM. It has " +
                              std::to_string(kTheirs.size()) + " bytes" + sizes + "\n";
  enum class Whose { Theirs, PlayersLink, PlayersFifo, PlayersFolder };
  struct Row {
    Whose whose;
    Kind kind;
    const char* why;  // the reason of "can't open ROM", or null: read, and refused as theirs
  } rows[] = {
      {Whose::Theirs, Kind::File, nullptr},
      {Whose::Theirs, Kind::HardLink, nullptr},
      {Whose::Theirs, Kind::Fifo, "a FIFO of user 4242's, left as it is"},
      {Whose::Theirs, Kind::Folder, "a folder of user 4242's, left as it is"},
      {Whose::Theirs, Kind::Link, "a link of user 4242's, left as it is"},
      {Whose::PlayersLink, Kind::File, nullptr},
      {Whose::PlayersLink, Kind::Fifo, "a FIFO of user 4242's, left as it is"},
      {Whose::PlayersFifo, Kind::Fifo, "not a regular file"},
      {Whose::PlayersFolder, Kind::Folder, "a folder, not a file"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(kindName(r.kind)) + (r.whose == Whose::Theirs ? " of theirs" : " of the player's"));
    fresh();
    const std::string at = dir + kRomName;
    Theirs theirs;
    if (r.whose == Whose::Theirs || r.whose == Whose::PlayersLink) {
      if (!theirs.put(r.kind, r.whose == Whose::PlayersLink ? elsewhere + "their.sfc" : at, elsewhere)) continue;
    }
    if (r.whose == Whose::PlayersLink) {
      ASSERT_EQ(symlink(theirs.path.c_str(), at.c_str()), 0);
    } else if (r.whose == Whose::PlayersFifo) {
      ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
    } else if (r.whose == Whose::PlayersFolder) {
      ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    }
    // What a read would open: the thing at the name (what the player's link
    // leads to), and what their link leads to.
    OpenWatch atName(r.whose == Whose::PlayersLink ? theirs.path : at);
    OpenWatch linked(r.kind == Kind::Link ? theirs.target : at);
    RomLoad rom;
    rom.digest = QVZ_TEST_DIGEST;
    const bool loaded = loadRomAt(sramFolders(), rom, baseFd(sramFolders()), kRomName, at.c_str());
    const std::string said = out();
    EXPECT_FALSE(loaded);
    if (r.why) {
      EXPECT_EQ(said, "can't open ROM: " + at + " (" + r.why + ")\n");
      EXPECT_EQ(rom.problem, r.why);
      EXPECT_FALSE(atName.opened()) << "what is at the ROM's name was opened";
      EXPECT_FALSE(linked.opened()) << "their link was followed";
    } else {
      EXPECT_EQ(said, at + refused);
      EXPECT_EQ(rom.theirs, "a file of user 4242's");
      char box[1600];
      romRefusalText(rom, at.c_str(), box, sizeof box);
      EXPECT_NE(std::string(box).find(at + " (a file of user 4242's)\nIt has "), std::string::npos) << box;
    }
    if (r.whose == Whose::Theirs || r.whose == Whose::PlayersLink) {
      EXPECT_EQ(theirs.changed(), "");
    }
  }
  // A user who has a name is named by it.
  const NobodyUser nobody;
  if (nobody.uid == 0) return;
  fresh();
  const std::string at = dir + kRomName;
  std::ofstream(at, std::ios::binary) << kTheirs;
  ASSERT_EQ(chown(at.c_str(), nobody.uid, nobody.gid), 0);
  RomLoad rom;
  EXPECT_FALSE(loadRomAt(sramFolders(), rom, baseFd(sramFolders()), kRomName, at.c_str()));
  EXPECT_EQ(out(), at + " (a file of nobody's) is not the Quillmoor 3 (USA) ROM. It has " +
                       std::to_string(kTheirs.size()) + " bytes" + sizes + "\n");
}


TEST_F(OthersNames, APlayerIsToldWhoseTheThingAtTheRomsNameIsAndNeverOpensOrFollowsIt) {
  // As a player who is not root, in the player's own folder: their file the
  // player may not read is named as theirs, their FIFO is not opened, their
  // link not followed (though the player could read what it leads to).
  const NobodyUser nobody;
  ASSERT_EQ(chmod(top.c_str(), 0755), 0);
  struct Row {
    Kind kind;
    mode_t mode;  // of their file (what their link leads to)
    const char* why;
  } rows[] = {
      {Kind::File, 0600, "Permission denied: a file of user 4242's"},
      {Kind::Fifo, 0666, "a FIFO of user 4242's, left as it is"},
      {Kind::Link, 0666, "a link of user 4242's, left as it is"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(kindName(r.kind));
    fresh();
    const std::string at = dir + kRomName;
    Theirs theirs;
    if (!theirs.put(r.kind, at, elsewhere)) continue;
    if (r.kind == Kind::File) {
      ASSERT_EQ(chmod(at.c_str(), r.mode), 0);
      ASSERT_EQ(lstat(at.c_str(), &theirs.was), 0);
    }
    for (const std::string& path : {dir, home, elsewhere})
      ASSERT_EQ(chown(path.c_str(), nobody.uid, nobody.gid), 0);
    OpenWatch atName(at);
    OpenWatch linked(r.kind == Kind::Link ? theirs.target : at);
    const std::string problem = inChild(true, [&] {
      baseRelease(sramFolders());
      RomLoad rom;
      loadRomAt(sramFolders(), rom, baseFd(sramFolders()), kRomName, at.c_str());
      fflush(stdout);
      return rom.problem;
    });
    EXPECT_EQ(problem, r.why);
    EXPECT_EQ(out(), "can't open ROM: " + at + " (" + r.why + ")\n");
    if (r.kind != Kind::File) {
      EXPECT_FALSE(atName.opened()) << "what is at the ROM's name was opened";
      EXPECT_FALSE(linked.opened()) << "their link was followed";
    }
    EXPECT_EQ(theirs.changed(), "");
  }
}

}  // namespace
