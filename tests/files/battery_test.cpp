// The battery-RAM file, one suite a subject: PeriodicSave (written once the
// game has changed its battery RAM and then left it alone, never while it
// keeps changing, not again for the same bytes; what the last box tells; a
// host's join that takes the machine back), RescueFile (saves the folder
// cannot take kept in the home folder and brought back), BatteryFileName
// (links, non-files and files other programs touch at the file's name, and
// the older files kept aside), FolderLock and FolderLockInPlay (the lock
// against a second copy), OtherUsersFolder (whose saves go where), StartPlan
// and SavePlan (the decisions alone, as tables).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fnv.h"
#include "battery.h"
#include "frame.h"
#include "mkrom.h"
#include "online.h"
#include "online_glue.h"
#include "options.h"
#include "settings.h"
#include "files.h"
#include "romfile.h"
#include "snes.h"
#include "../support/as_nobody.h"
#include "../support/temp_dir.h"

namespace {

std::string fileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

bool becomeNobodyIfRoot() { return NobodyUser().become(); }

struct Copy;

// Google Test prints a failure where standard output goes, and the fixture
// below captures that to see what the game prints: each failure goes to
// standard error as well, at once, with its line and why.
class FailuresToStderr : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& r) override {
    if (!r.failed()) return;
    fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "(unknown file)", r.line_number(),
            r.message());
  }
};

class PeriodicSave : public ::testing::Test {
 protected:
  std::vector<uint8_t> rom = mkrom_build(QVZ_TEST_DIGEST);
  uint8_t* romBefore = g_rom;  // an image a test before left there, given back at the end
  std::string dir, srm;
  Snes* snes = nullptr;
  void SetUp() override {
    std::string tmpl = tempTemplate("srm");
    dir = std::string(mkdtemp(tmpl.data())) + "/";
    srm = dir + "qvz3.srm";
    // A home folder of the test's own: a start names every rescue there.
    const char* h = getenv("HOME");
    hadHome = h != nullptr;
    homeBefore = h ? h : "";
    mkdir((dir + "home").c_str(), 0755);
    setenv("HOME", (dir + "home/").c_str(), 1);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
    g_rom = rom.data();
    snes = newSnes();
    testing::UnitTest::GetInstance()->listeners().Append(failures = new FailuresToStderr);
    testing::internal::CaptureStdout();
    loadSram(snes);
  }
  testing::TestEventListener* failures = nullptr;
  void TearDown() override {
    if (held) sramUnlockFolder();
    // What the game printed, for the failures (told at once, above).
    std::string said = testing::internal::GetCapturedStdout();
    if (HasFailure()) fprintf(stderr, "%s", said.c_str());
    snes_free(snes);
    g_rom = romBefore;
    sramFolders().base[0] = 0;
    if (hadHome) setenv("HOME", homeBefore.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    delete testing::UnitTest::GetInstance()->listeners().Release(failures);
  }
  bool hadHome = false;
  std::string homeBefore;
  // The game writes one byte of its battery RAM.
  void gameWrites(size_t at, uint8_t value) {
    std::vector<uint8_t> ram(snes_saveBattery(snes, nullptr));
    snes_saveBattery(snes, ram.data());
    ram[at] = value;
    ASSERT_TRUE(snes_loadBattery(snes, ram.data(), (int)ram.size()));
  }
  bool written() { return access(srm.c_str(), F_OK) == 0; }
  std::vector<uint8_t> ram() {
    std::vector<uint8_t> r(snes_saveBattery(snes, nullptr));
    snes_saveBattery(snes, r.data());
    return r;
  }
  // The game changes one byte and leaves it alone: a periodic save is due.
  uint32_t t = 100000;
  // A start of the game in the folder at (its path with a trailing '/').
  void startIn(const std::string& at) {
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
    baseRelease(sramFolders());
    gameWrites(5, 0);
    loadSram(snes);
  }
  // This copy's start while another copy holds the folder, until the copy
  // returned is let go.
  std::unique_ptr<Copy> startBesideAnotherCopy();
  // A start without a battery file, the game's first change seen at a look.
  void startWithoutBatteryFile() {
    remove(srm.c_str());
    gameWrites(5, 0);
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
  }
  void gameSaves(size_t at, uint8_t value) {
    gameWrites(at, value);
    for (int i = 0; i < 5; i++) sramTick(snes, t += SRAM_LOOK_MS);
  }
  // This copy locks its folder, as a play does, and the game saves once.
  bool held = false;
  void holdTheFolderAndSave() {
    char notice[1600] = "";
    ASSERT_TRUE(held = sramLockFolder(notice, sizeof notice)) << notice;
    sramTick(snes, t);
    gameSaves(5, 1);
    ASSERT_TRUE(written());
  }
  std::string exitNote() {
    char note[8000];
    saveSram(snes, note, sizeof note);
    return note;
  }
  // Makes the next writes of the battery file fail: its temporary file's
  // name is taken by a folder.
  std::string blocker() { return srm + "." + std::to_string(getpid()) + ".tmp"; }
  std::string out() {
    std::string said = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    return said;
  }
  // A session that saved once in its folder (at), then lost it as lose says,
  // and saved twice more in the home folder's rescue file: what the battery
  // file held before the loss.
  std::string sessionEndedInARescue(const std::string& at, const std::function<void()>& lose) {
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 1);
    const std::string before = fileText(at + "qvz3.srm");
    lose();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 2);
    gameWrites(5, 3);
    exitNote();
    return before;
  }
};

// The subjects below share the game and its folder with the periodic save.
class RescueFile : public PeriodicSave {};
class BatteryFileName : public PeriodicSave {
 protected:
  // One start in folder at whose battery file holds saves with value and whose
  // rescue in home holds newer ones: the start sets the battery file aside as
  // older saves and plays on from the rescue; what it said is added to *said.
  void setAsideOnce(const std::string& home, const std::string& at, const std::string& file, uint8_t value,
                    std::string* said);
};
class FolderLockInPlay : public PeriodicSave {};
class OtherUsersFolder : public PeriodicSave {};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

TEST_F(PeriodicSave, WrittenOnceTheGameLeftItsBatteryRamAlone) {
  uint32_t t = 100000;
  sramTick(snes, t);
  sramTick(snes, t += SRAM_LOOK_MS);
  EXPECT_FALSE(written()) << "nothing changed, nothing to write";
  gameWrites(5, 0x66);
  sramTick(snes, t += SRAM_LOOK_MS);  // the change is seen
  for (uint32_t waited = SRAM_LOOK_MS; waited < SRAM_SETTLE_MS; waited += SRAM_LOOK_MS) {
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_FALSE(written()) << waited << " ms after the change";
  }
  sramTick(snes, t += SRAM_LOOK_MS);
  ASSERT_TRUE(written());
  std::string saved = fileText(srm);
  ASSERT_EQ(saved.size(), MKROM_SRAM_SIZE);
  EXPECT_EQ((uint8_t)saved[5], 0x66);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "battery RAM saved (the game changed it)\n");
  testing::internal::CaptureStdout();
  // The same bytes are not written again.
  remove(srm.c_str());
  for (int i = 0; i < 10; i++) sramTick(snes, t += SRAM_LOOK_MS);
  EXPECT_FALSE(written());
}

TEST_F(PeriodicSave, NotWrittenWhileTheGameKeepsChangingIt) {
  uint32_t t = 5;
  sramTick(snes, t);
  for (int i = 0; i < 20; i++) {
    gameWrites(0, (uint8_t)i);
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_FALSE(written()) << i;
  }
  // Looks come no more often than SRAM_LOOK_MS, so a loop calling every
  // frame costs one look a second.
  gameWrites(0, 0xEE);
  for (int i = 0; i < 200; i++) sramTick(snes, t += 10);
  EXPECT_FALSE(written());
  for (int i = 0; i < 5; i++) sramTick(snes, t += SRAM_LOOK_MS);
  EXPECT_TRUE(written());
}

TEST_F(PeriodicSave, SavesFollowARenamedFolder) {
  sramTick(snes, t);
  std::string moved = dir.substr(0, dir.size() - 1) + "-moved/";
  ASSERT_EQ(rename(dir.c_str(), moved.c_str()), 0);
  dir = moved;
  srm = dir + "qvz3.srm";
  gameSaves(5, 0x66);
  ASSERT_TRUE(written()) << out();
  EXPECT_EQ((uint8_t)fileText(srm)[5], 0x66);
  EXPECT_EQ(out(), "battery RAM saved (the game changed it)\n");
  // A folder at the temporary file's name (in a container the process
  // number, and so that name, is the same at every start) is gone around.
  ASSERT_EQ(mkdir(blocker().c_str(), 0755), 0);
  gameSaves(5, 0x67);
  EXPECT_EQ(out(), "battery RAM saved (the game changed it)\n");
  EXPECT_EQ((uint8_t)fileText(srm)[5], 0x67);
  ASSERT_EQ(rmdir(blocker().c_str()), 0);
  gameWrites(5, 0x68);
  EXPECT_EQ(exitNote(), "");
  EXPECT_EQ((uint8_t)fileText(srm)[5], 0x68);
}

TEST_F(PeriodicSave, WithStandardOutputReachingNoOneASaveIsToldInTheLog) {
  // Standard output a pipe whose reader went away (a terminal whose window
  // was closed is the same, Output.*): what a save tells, a failed one
  // above all, goes to the log, in play and at the end.
  const std::string log = inChild(false, [&] {
    int p[2];
    if (pipe(p) != 0 || dup2(p[1], STDOUT_FILENO) < 0) return std::string("no pipe");
    close(p[0]);
    close(p[1]);
    sramTick(snes, t);
    // The battery file's name taken by a folder in play: the save cannot go there.
    if (mkdir(srm.c_str(), 0755) != 0) return std::string("no folder");
    gameSaves(5, 0x41);
    gameWrites(5, 0x42);
    exitNote();
    return fileText(dir + "qvz3.log");
  });
  EXPECT_NE(log.find(srm + ": a folder, not a file; the battery RAM is written to " + dir + "home/qvz3-rescued.srm"),
            std::string::npos)
      << log;
  EXPECT_EQ((uint8_t)fileText(dir + "home/qvz3-rescued.srm")[5], 0x42);
}

// A home folder of the test's own, put back and removed however it ends.
struct ScopedHome {
  std::string dir, before;
  bool had;
  ScopedHome() {
    std::string tmpl = tempTemplate("home");
    dir = std::string(mkdtemp(tmpl.data())) + "/";
    const char* h = getenv("HOME");
    had = h != nullptr;
    before = h ? h : "";
    setenv("HOME", dir.c_str(), 1);
  }
  ~ScopedHome() {
    if (had) setenv("HOME", before.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }
};

TEST_F(RescueFile, ARemovedFolderIsNoticedAtOnceAndTheSavesGoToTheHomeFolder) {
  ScopedHome scoped;
  const std::string& home = scoped.dir;
  writeBytes(home + "qvz3-rescued.srm", {1, 2, 3});  // of an earlier session: kept
  sramTick(snes, t);
  gameSaves(5, 0x66);
  ASSERT_TRUE(written());
  out();
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  // The battery RAM is the only copy of the saved games now.
  sramTick(snes, t += SRAM_LOOK_MS);
  const std::string rescued = home + "qvz3-rescued2.srm";
  ASSERT_TRUE(exists(rescued)) << out();
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x66);
  EXPECT_EQ(out(), dir.substr(0, dir.size() - 1) + ": removed; the battery RAM is written to " + rescued + "\n");
  gameSaves(5, 0x77);
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x77);
  gameWrites(5, 0x78);
  std::string note = exitNote();
  EXPECT_EQ(note, "The game's folder " + dir.substr(0, dir.size() - 1) +
                      " was removed while the game ran, so your saved games could not be written there.\n"
                      "They were written to " + rescued + " instead: the game plays on from them when it is started "
                      "from that folder again.");
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x78);
  EXPECT_EQ(fileText(home + "qvz3-rescued.srm"), std::string("\1\2\3", 3));
}

TEST_F(RescueFile, ARescueTakesItsRecordsNameAndOnlyThenItsOwnWithTheSaves) {
  // Cut off at any point, a rescue is either not there or has its record
  // beside it, and is never an empty file: the record's name is taken first,
  // and the rescue's only by its saves, as the home folder's own events tell.
  ScopedHome scoped;
  sramTick(snes, t);
  gameSaves(5, 0x66);
  ASSERT_TRUE(written());
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, scoped.dir.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  sramTick(snes, t += SRAM_LOOK_MS);
  ASSERT_TRUE(exists(scoped.dir + "qvz3-rescued.srm")) << out();
  std::vector<std::string> made;  // the names made or renamed onto, in order
  alignas(struct inotify_event) char buf[8192];
  for (ssize_t n; (n = read(watch, buf, sizeof buf)) > 0;)
    for (char* at = buf; at < buf + n;) {
      const struct inotify_event* e = (const struct inotify_event*)at;
      const std::string name = e->len ? e->name : "";
      if (name.find(".tmp") == std::string::npos) made.push_back(name);
      at += sizeof *e + e->len;
    }
  close(watch);
  const std::vector<std::string> inOrder = {"qvz3-rescued.srm.where", "qvz3-rescued.srm"};
  EXPECT_EQ(made, inOrder);
}

TEST_F(RescueFile, EveryRescueWriteGoesToAFileOfItsOwn) {
  // After the first rescue, something else is put at the rescue file's name:
  // the next saves neither follow it nor write over it.
  ScopedHome scoped;
  const std::string& home = scoped.dir;
  const std::string rescued = home + "qvz3-rescued.srm", next = home + "qvz3-rescued2.srm";
  const std::string elsewhere = home + "elsewhere.txt";
  struct Case {
    const char* name;
    std::function<void()> put;  // at the rescue file's name
    bool elsewhereStays;        // the file the link leads to, when there is one
  } cases[] = {
      {"a link to another file",
       [&] {
         writeBytes(elsewhere, {7, 7, 7});
         ASSERT_EQ(symlink(elsewhere.c_str(), rescued.c_str()), 0);
       },
       true},
      {"a link to where no file is", [&] { ASSERT_EQ(symlink(elsewhere.c_str(), rescued.c_str()), 0); }, false},
      {"another program's file", [&] { writeBytes(rescued, {7, 7, 7}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + home + "'* '" + dir + "'; mkdir -p '" + dir + "'").c_str()), 0);
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x66);
    ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    sramTick(snes, t += SRAM_LOOK_MS);
    ASSERT_EQ((uint8_t)fileText(rescued)[5], 0x66) << out();
    ASSERT_EQ(remove(rescued.c_str()), 0);
    c.put();
    out();
    gameSaves(5, 0x77);
    std::string said = out();
    EXPECT_EQ(fileText(next).size(), MKROM_SRAM_SIZE) << said;
    EXPECT_EQ((uint8_t)fileText(next)[5], 0x77) << said;
    if (c.elsewhereStays) {
      EXPECT_EQ(fileText(elsewhere), std::string("\7\7\7", 3)) << "the link's target was written";
    } else {
      EXPECT_FALSE(exists(elsewhere)) << "a file was made where the link leads";
    }
    struct stat st;
    ASSERT_EQ(lstat(rescued.c_str(), &st), 0);
    if (S_ISREG(st.st_mode)) {
      EXPECT_EQ(fileText(rescued), std::string("\7\7\7", 3)) << "another program's file was written over";
    }
    EXPECT_TRUE(said.find(next) != std::string::npos) << said;
    // The box sends the player to the file that holds the last save.
    gameWrites(5, 0x78);
    std::string note = exitNote();
    EXPECT_TRUE(note.find("They were written to " + next + " instead") != std::string::npos) << note;
    EXPECT_TRUE(note.find(rescued + " ") == std::string::npos) << note;
    EXPECT_EQ((uint8_t)fileText(next)[5], 0x78);
  }
}

TEST_F(RescueFile, ARescueThatCannotBeWrittenLeavesNoEmptyFile) {
  ScopedHome scoped;
  const std::string rescued = scoped.dir + "qvz3-rescued.srm";
  // Every name its temporary file could take is taken by a folder, as a
  // full disk would make the write fail once the file was made.
  for (int i = 0; i < 100; i++) {
    std::string tmp = rescued + "." + std::to_string(getpid());
    if (i) tmp += '.';
    if (i) tmp += std::to_string(i);
    tmp += ".tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
  }
  sramTick(snes, t);
  gameSaves(5, 0x66);
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 0x67);
  EXPECT_FALSE(exists(rescued)) << "an empty file is left in the home folder";
  std::string note = exitNote();
  EXPECT_TRUE(note.find("could not be written to " + rescued + " either (File exists)") != std::string::npos)
      << note;
}

TEST_F(BatteryFileName, ALinkPutInPlaceOfTheBatteryFileIsSetAsideItselfNeverWhatItLeadsTo) {
  std::string skipped;  // the last row that cannot run here, and why
  std::string tmpl = tempTemplate("else");
  const std::string elsewhere = std::string(mkdtemp(tmpl.data())) + "/";
  const std::string target = elsewhere + "target";
  struct Case {
    const char* name;
    std::function<bool()> make;  // the link's target; false: the case cannot be made here
    const char* kind;            // what the target is afterwards: "folder", "fifo", "device", "file", "none"
  } cases[] = {
      {"a link to a folder", [&] { return mkdir(target.c_str(), 0755) == 0; }, "folder"},
      {"a link to a FIFO", [&] { return mkfifo(target.c_str(), 0644) == 0; }, "fifo"},
      // As /dev/null is: made here, so that a fault renames no device of the system's.
      {"a link to a device node (only as root)",
       [&] { return geteuid() == 0 && mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, "device"},
      {"a link to another file",
       [&] {
         writeBytes(target, {7, 7, 7});
         return true;
       },
       "file"},
      {"a link to where no file is", [&] { return true; }, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + elsewhere + "'* '" + srm + "'*").c_str()), 0);
    if (!c.make()) {
      skipped = std::string(c.name) + ": a device node can be made only as root";
      continue;
    }
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x42);
    ASSERT_TRUE(written());
    // While the game runs, qvz3.srm becomes the link.
    ASSERT_EQ(remove(srm.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), srm.c_str()), 0);
    gameSaves(5, 0x43);
    struct stat st;
    EXPECT_TRUE(lstat((srm + ".bad").c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        << "the link was not what was set aside\n" << out();
    EXPECT_TRUE(lstat(srm.c_str(), &st) == 0 && S_ISREG(st.st_mode)) << "no battery file of its own was written";
    EXPECT_EQ((uint8_t)fileText(srm)[5], 0x43);
    EXPECT_FALSE(exists(target + ".bad")) << "what the link leads to was renamed";
    bool there = lstat(target.c_str(), &st) == 0;
    const std::string kind = c.kind;
    if (kind == "none") {
      EXPECT_FALSE(there) << "a file was made where the link leads";
    } else {
      ASSERT_TRUE(there) << "what the link leads to is gone";
      const bool same = kind == "folder" ? S_ISDIR(st.st_mode)
                        : kind == "fifo"   ? S_ISFIFO(st.st_mode)
                        : kind == "device" ? S_ISCHR(st.st_mode)
                                           : fileText(target) == std::string("\7\7\7", 3);
      EXPECT_TRUE(same) << "what the link leads to was changed";
    }
    std::string note = exitNote();
    EXPECT_TRUE(note.find("It was kept as " + srm + ".bad, and a new " + srm + " was written.") != std::string::npos)
        << note;
    EXPECT_TRUE(note.find("became a link to " + target) != std::string::npos) << note;
  }
  // The link the file was at the start is the player's own: followed.
  ASSERT_EQ(system(("rm -rf '" + elsewhere + "'* '" + srm + "'*").c_str()), 0);
  writeBytes(target, std::vector<uint8_t>(MKROM_SRAM_SIZE, 0));
  ASSERT_EQ(symlink(target.c_str(), srm.c_str()), 0);
  loadSram(snes);
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 0x44);
  EXPECT_EQ((uint8_t)fileText(target)[5], 0x44);
  EXPECT_FALSE(exists(srm + ".bad"));
  EXPECT_EQ(exitNote(), "");
  EXPECT_EQ(system(("rm -rf '" + elsewhere + "'").c_str()), 0);
  // A row that cannot run here leaves the test unfinished, not passed.
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(BatteryFileName, AFileOnlyTouchedOrWrittenAsItWasIsNotSetAside) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    bool aside;
  } cases[] = {
      {"its time changed (touch)",
       [](const std::string& path) {
         struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       false},
      {"the same bytes put in its place (a backup restored)",
       [](const std::string& path) {
         std::string same = fileText(path);
         writeBytes(path + ".new", std::vector<uint8_t>(same.begin(), same.end()));
         ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
       },
       false},
      {"other bytes of the same size",
       [](const std::string& path) {
         std::string other = fileText(path);
         other[7] ^= 0x5A;
         writeBytes(path, std::vector<uint8_t>(other.begin(), other.end()));
       },
       true},
      {"other bytes of the same size written in place, its times put back (rsync --inplace -t, a save editor)",
       [](const std::string& path) {
         struct stat st;
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         usleep(20000);  // the editor comes a while after the game's write
         std::string other = fileText(path);
         other[7] ^= 0x5A;
         writeBytes(path, std::vector<uint8_t>(other.begin(), other.end()));
         struct timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         ASSERT_EQ(stat(path.c_str(), &st), 0);
       },
       true},
  };
  for (bool afterAPeriodicSave : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (afterAPeriodicSave ? ", after a periodic save" : ", after the load"));
      ASSERT_EQ(system(("rm -f '" + srm + "'*").c_str()), 0);
      std::vector<uint8_t> start(MKROM_SRAM_SIZE, 0);
      start[5] = 0x41;
      writeBytes(srm, start);
      loadSram(snes);
      sramTick(snes, t += SRAM_LOOK_MS);
      if (afterAPeriodicSave) gameSaves(5, 0x42);
      c.change(srm);
      gameWrites(5, 0x43);
      std::string note = exitNote();
      EXPECT_EQ(exists(srm + ".bad"), c.aside) << note;
      EXPECT_EQ(note.find("changed by another program") != std::string::npos, c.aside) << note;
      EXPECT_EQ((uint8_t)fileText(srm)[5], 0x43);
    }
  }
}

TEST_F(BatteryFileName, SavesSetAsideAsChangedAreNamedAtEachLaterStartWithTheStepThatPlaysOnFromThem) {
  // Another program (or another copy of the game) saved in the battery file
  // while the game ran: its saves are set aside, and named in the end box
  // and at each later start with the step that plays on from them; the step
  // taken, the start plays on from them and names them no more.
  std::vector<uint8_t> theirs(MKROM_SRAM_SIZE, 0);
  theirs[5] = 0x61;
  const std::string bad = srm + ".bad", step = "move " + srm + " elsewhere and copy " + bad + " to " + srm + ".";
  loadSram(snes);
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 0x42);
  writeBytes(srm, theirs);
  gameWrites(5, 0x43);
  const std::string end = exitNote();
  ASSERT_TRUE(fileText(bad) == std::string(theirs.begin(), theirs.end())) << end;
  EXPECT_NE(end.find("It was kept as " + bad + ", and a new " + srm + " was written. To play on from the saved games "
                     "in " + bad + " instead, " + step),
            std::string::npos)
      << end;
  for (int start = 0; start < 2; start++) {
    startIn(dir);
    EXPECT_EQ(ram()[5], 0x43) << out();
    const std::string note = sramStartNote();
    EXPECT_NE(note.find("Your saved games in " + bad + " were set aside by an earlier session rather than written "
                        "over"),
              std::string::npos)
        << note;
    EXPECT_NE(note.find("keeps them as they are: to play on from them, end the game, " + step), std::string::npos)
        << note;
    exitNote();
  }
  // The step, taken.
  ASSERT_EQ(rename(srm.c_str(), (dir + "moved-away.srm").c_str()), 0);
  ASSERT_EQ(system(("cp '" + bad + "' '" + srm + "'").c_str()), 0);
  startIn(dir);
  EXPECT_EQ(ram()[5], 0x61);
  EXPECT_EQ(sramStartNote().find(bad), std::string::npos) << sramStartNote();
}

TEST_F(PeriodicSave, TheLastBoxDropsFailuresThatALaterSaveMadeGood) {
  // A user who may not write the folder for a while: as the suite may run
  // as root, the saves run in a child as another user who owns the folder
  // and takes away its own right to write there.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir.c_str(), NobodyUser().uid, NobodyUser().gid), 0);
  }
  // A home folder that cannot keep the saves either, whoever runs the suite:
  // the rescue never reaches the real home of the user who runs it.
  ScopedHome home;
  ASSERT_EQ(chmod(home.dir.c_str(), 0555), 0);
  struct {
    const char* name;
    bool rightsComeBack;
    size_t failuresTold;
  } cases[] = {
      {"the rights come back: two saves and the save at the end succeed", true, 0},
      // Six failed saves for one reason are one paragraph.
      {"the rights stay away", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove(srm.c_str());
    std::string note = inChild(true, [&] {
      loadSram(snes);
      sramTick(snes, t += SRAM_LOOK_MS);
      chmod(dir.c_str(), 0555);
      for (uint8_t i = 1; i <= 3; i++) gameSaves(5, i);
      if (c.rightsComeBack) chmod(dir.c_str(), 0755);
      gameSaves(5, 9);
      gameSaves(5, 10);
      gameWrites(5, 11);
      std::string said = exitNote();
      chmod(dir.c_str(), 0755);
      return said;
    });
    EXPECT_EQ(count(note, "could not be written"), c.failuresTold) << note;
    if (c.rightsComeBack) {
      EXPECT_EQ((uint8_t)fileText(srm)[5], 11);
    } else {
      // Nor could the home folder of the test's user keep them.
      EXPECT_TRUE(note.find("The battery file " + srm + " could not be written (Permission denied), and the home folder ") !=
                  std::string::npos)
          << note;
    }
  }
  chmod(home.dir.c_str(), 0755);
}

// Back offline at the end of a test that hosts.
struct OfflineAtTheEnd {
  Snes* host;
  ~OfflineAtTheEnd() {
    onlineFinish(host);
    g_netHost = nullptr;
    g_settings.port = 7845;
    g_netDelay = 0;
    onlineSetLoopback(false);
  }
};

// The play loop's host is the one that listens: a host whose port is no
// number plays offline, told why, and is no host.
TEST_F(PeriodicSave, OnlyAHostThatListensIsThePlayLoopsHost) {
  OfflineAtTheEnd atTheEnd{snes};
  onlineSetLoopback(true);
  char fail[300] = "";
  g_netHost = "70000x";
  EXPECT_FALSE(onlineStart(snes, nullptr, true, fail, sizeof fail));
  EXPECT_NE(std::string(fail).find("\"70000x\" is not a port number"), std::string::npos) << fail;
  EXPECT_EQ(onlineState(), ONLINE_OFF);
  EXPECT_FALSE(onlineIsHost());
  g_netHost = "";
  g_settings.port = 0;  // any free port
  fail[0] = 0;
  EXPECT_FALSE(onlineStart(snes, nullptr, true, fail, sizeof fail));
  EXPECT_STREQ(fail, "");
  EXPECT_EQ(onlineState(), ONLINE_WAITING);
  EXPECT_TRUE(onlineIsHost());
}

TEST_F(PeriodicSave, AHostsJoinDoesNotPutOlderBatteryRamOverANewerFile) {
  // A guest of an earlier build: the host's game waits at the state's frame
  // while the state goes out, after periodic saves wrote the file; the join
  // undoes none of them.
  OfflineAtTheEnd atTheEnd{snes};
  onlineSetLoopback(true);
  onlineSetRomDigest(QVZ_TEST_DIGEST);
  g_netHost = "";
  g_settings.port = 0;  // any free port
  g_netDelay = 2;
  char fail[300] = "";
  ASSERT_FALSE(onlineStart(snes, nullptr, true, fail, sizeof fail)) << fail;
  ASSERT_EQ(onlineState(), ONLINE_WAITING) << fail;
  std::string status = onlineStatus();
  int port = atoi(status.substr(status.rfind(':') + 1).c_str());
  ASSERT_GT(port, 0) << status;
  // A small send buffer (which the guest's connection takes from the
  // listening socket) and a guest that stops reading for a while spread the
  // state over many passes, as a slow link does.
  int listenFd = -1;
  for (int fd = 3; fd < 1024 && listenFd < 0; fd++) {
    int listening = 0;
    socklen_t len = sizeof listening;
    sockaddr_in a{};
    socklen_t alen = sizeof a;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) == 0 && listening &&
        getsockname(fd, (sockaddr*)&a, &alen) == 0 && ntohs(a.sin_port) == port)
      listenFd = fd;
  }
  ASSERT_GE(listenFd, 0);
  int size = 4096;
  ASSERT_EQ(setsockopt(listenFd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size), 0);
  // The guest, on a slow link: a small receive buffer, and a few KiB taken
  // a pass. It speaks the handshake itself so that it can read that slowly.
  int guest = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(guest, 0);
  int small = 2048;
  setsockopt(guest, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in host{};
  host.sin_family = AF_INET;
  host.sin_port = htons((uint16_t)port);
  host.sin_addr.s_addr = htonl(0x7F000001);
  ASSERT_EQ(connect(guest, (sockaddr*)&host, sizeof host), 0);
  uint8_t hello[17] = {MSG_HELLO, 12, 0, 0, 0, 'Q', 'V', 'Z', '3', 'N', 'E', 'T', '1'};
  for (int i = 0; i < 4; i++) hello[13 + i] = (uint8_t)(QVZ_TEST_DIGEST >> (8 * i));
  ASSERT_EQ(send(guest, hello, sizeof hello, 0), (ssize_t)sizeof hello);
  fcntl(guest, F_SETFL, fcntl(guest, F_GETFL) | O_NONBLOCK);
  std::vector<uint8_t> got;
  bool guestPlays = false, confirmed = false;
  size_t stateEnd = 0;
  Net g{};  // as a guest's is before it joins
  sramTick(snes, t);
  std::vector<uint8_t> lastWritten;
  uint8_t value = 1;
  for (int i = 0; i < 5; i++) {  // saves before the host hears of the guest
    runFrame(snes, nullptr);
    gameSaves(100, value++);
    lastWritten = ram();
  }
  for (int pass = 0; pass < 3000 && onlineState() == ONLINE_WAITING; pass++) {
    const bool held = onlineHostPoll(snes);
    if (onlineState() != ONLINE_WAITING) break;
    if (!guestPlays) {
      uint8_t buf[4096];
      ssize_t n = recv(guest, buf, sizeof buf, 0);
      if (n > 0) got.insert(got.end(), buf, buf + n);
      size_t whole = got.size() >= 5 ? 5 + (size_t)(got[1] | got[2] << 8 | got[3] << 16 | got[4] << 24) : 0;
      if (!confirmed && whole && got.size() >= whole) {
        // The whole state: the guest confirms it, as a guest of an earlier
        // version does (it asks for no catching up) ...
        uint32_t h = fnv1a32(got.data() + 5, whole - 5);
        uint8_t have[9] = {MSG_HAVE_STATE, 4, 0, 0, 0};
        for (int i = 0; i < 4; i++) have[5 + i] = (uint8_t)(h >> (8 * i));
        ASSERT_EQ(send(guest, have, sizeof have, 0), (ssize_t)sizeof have);
        confirmed = true;
        stateEnd = whole;
      }
      if (confirmed && got.size() >= stateEnd + 5 && got[stateEnd] == MSG_JOINED) {
        // ... and starts playing once the host has taken it (its first
        // input goes out).
        net_begin_lockstep(&g, guest, false, got[5]);
        uint16_t p1, p2;
        net_next_frame(&g, 0, &p1, &p2);
        guestPlays = true;
      }
    }
    if (held) continue;  // the host's frame waits
    runFrame(snes, nullptr);
    gameSaves(100, value++);
    lastWritten = ram();
  }
  close(guest);
  ASSERT_EQ(onlineState(), ONLINE_PLAYING);
  EXPECT_GT(value, 2) << "no save before the state went out";
  EXPECT_EQ(ram(), lastWritten) << "the join took the machine back";
  ASSERT_EQ(fileText(srm), std::string(lastWritten.begin(), lastWritten.end()));
  for (int i = 0; i < 10; i++) sramTick(snes, t += SRAM_LOOK_MS);
  EXPECT_EQ(fileText(srm), std::string(lastWritten.begin(), lastWritten.end())) << "older battery RAM was written";
  EXPECT_EQ(exitNote(), "");
  EXPECT_EQ(fileText(srm), std::string(lastWritten.begin(), lastWritten.end())) << "older battery RAM was written";
  // Once the game changes it again, it is what the player did last.
  gameSaves(100, 0xEE);
  EXPECT_EQ((uint8_t)fileText(srm)[100], 0xEE);
}

// ---------------------------------------------------------------- a place for the saves

// A small disk of the test's own (a tmpfs), for a place that turns
// read-only, fills up or is unmounted while the game holds it. Only root
// may mount one: why says why there is none.
struct Disk {
  std::string at, why;
  bool mounted = false;
  explicit Disk(const std::string& where, const char* size = "256k") : at(where) {
    if (geteuid() != 0) {
      why = "only root mounts a disk";
      return;
    }
    mkdir(at.c_str(), 0755);
    mounted = system(("mount -t tmpfs -o size=" + std::string(size) + " qvz3test '" + at + "' 2>/dev/null").c_str()) == 0;
    if (!mounted) why = "this machine lets no disk be mounted here";
  }
  ~Disk() {
    if (mounted) {
      EXPECT_EQ(system(("umount -l '" + at + "' 2>/dev/null || true").c_str()), 0);
    }
  }
  void readOnly() const { ASSERT_EQ(system(("mount -o remount,ro '" + at + "'").c_str()), 0); }
  void fill() const {
    ASSERT_EQ(system(("dd if=/dev/zero of='" + at + "fill' bs=4096 2>/dev/null; true").c_str()), 0);
  }
  void unmountLazily() const { ASSERT_EQ(system(("umount -l '" + at + "'").c_str()), 0); }
};

TEST_F(RescueFile, ASaveTheBatteryFilesPlaceRefusesGoesHomeAndIsToldAtOnce) {
  struct {
    const char* name;
    void (Disk::*refuse)() const;
    const char* told;  // how the place's refusal is told ("@" is the disk)
    bool fileKept;     // the battery file there still holds the last save
  } cases[] = {
      {"a disk that turned read-only", &Disk::readOnly,
       "The battery file @qvz3.srm could not be written (Read-only file system).\nThey were written to ", true},
      {"a full disk", &Disk::fill,
       "The battery file @qvz3.srm could not be written (No space left on device).\nThey were written to ", true},
      {"a disk unmounted while the game held it", &Disk::unmountLazily, "can no longer be reached", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own each time: the game holds the one it started in.
    const std::string at = dir + "disk" + std::to_string(++n) + "/";
    Disk disk(at);
    if (!disk.mounted) {
      GTEST_SKIP() << "a disk that refuses the saves: " << disk.why;
    }
    ScopedHome scoped;
    const std::string rescued = scoped.dir + "qvz3-rescued.srm";
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 1);
    ASSERT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 1) << out();
    EXPECT_EQ(sramTakePlayNote(), "");
    (disk.*c.refuse)();
    gameSaves(5, 2);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 2) << out();
    // Told during play, at the first failure, once.
    const std::string told = sramTakePlayNote();
    std::string expected = c.told;
    if (expected.find('@') != std::string::npos) expected.replace(expected.find('@'), 1, at);
    EXPECT_NE(told.find(expected), std::string::npos) << told;
    EXPECT_NE(told.find("They were written to " + rescued + " instead"), std::string::npos) << told;
    EXPECT_EQ(sramTitleNote(), "saved games kept in " + rescued);
    gameSaves(5, 3);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 3);
    EXPECT_EQ(sramTakePlayNote(), "") << "told twice";
    if (c.fileKept) {
      EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 1);
    }
    gameWrites(5, 4);
    const std::string note = exitNote();
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 4);
    EXPECT_NE(note.find(rescued), std::string::npos) << note;
    EXPECT_EQ(note.find("battery RAM saved"), std::string::npos) << note;
  }
}

TEST_F(RescueFile, NoRescueIsPromisedWhereTheHomeFolderCannotKeepOne) {
  std::string skipped;  // the last row that cannot run here, and why
  // The battery file is a link to a disk that is not there: the start note
  // says where the saves go meanwhile, and only when they can go there.
  struct {
    const char* name;
    std::function<void(const std::string& home, Disk* disk)> make;  // home is a path without '/'
    bool needsDisk;
    const char* why;
  } cases[] = {
      {"a home that is a link to nowhere",
       [](const std::string& home, Disk*) { ASSERT_EQ(symlink("/nonexistent/qvz3home", home.c_str()), 0); }, false,
       "No such file or directory"},
      {"a home on a read-only disk", [](const std::string&, Disk* disk) { disk->readOnly(); }, true,
       "Read-only file system"},
      {"a home on a full disk", [](const std::string&, Disk* disk) { disk->fill(); }, true, "No space left on device"},
  };
  ASSERT_EQ(symlink((dir + "missing/qvz3.srm").c_str(), srm.c_str()), 0);
  uint8_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A home of its own each time: the game holds the one it first used.
    const std::string home = dir + "home" + std::to_string(++n);
    std::unique_ptr<Disk> disk;
    if (c.needsDisk) {
      disk = std::make_unique<Disk>(home + "/", "64k");
      if (!disk->mounted) {
        skipped = "a home folder on a disk that refuses files: " + disk->why;
        continue;
      }
    }
    c.make(home, disk.get());
    const char* before = getenv("HOME");
    const std::string kept = before ? before : "";
    setenv("HOME", home.c_str(), 1);
    loadSram(snes);
    const std::string start = sramStartNote();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, (uint8_t)(0x50 + n));
    const std::string told = sramTakePlayNote();
    EXPECT_EQ(sramTitleNote(), "saved games NOT saved");
    if (before) setenv("HOME", kept.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(start.find("are written to"), std::string::npos) << start;
    // The one step that keeps the play, told while it can still be taken.
    const std::string step = "To keep them, make the home folder " + home + "/ one this user may write, with room "
                             "for a file, before you end the game: its end writes them there then.";
    EXPECT_NE(start.find("the home folder " + home + "/ cannot keep them instead (" + c.why + "). " + step),
              std::string::npos)
        << start;
    EXPECT_NE(told.find("cannot keep your saved games instead (" + std::string(c.why) + ").\nThey were not written. " +
                        step),
              std::string::npos)
        << told;
    setenv("HOME", home.c_str(), 1);
    const std::string end = exitNote();
    if (before) setenv("HOME", kept.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_NE(end.find("cannot keep your saved games instead (" + std::string(c.why) + ").\nThey were not written."),
              std::string::npos)
        << end;
    EXPECT_EQ(end.find("before you end the game"), std::string::npos) << end;
    disk.reset();
    EXPECT_EQ(system(("rm -rf '" + home + "'").c_str()), 0);
  }
  // A row that cannot run here leaves the test unfinished, not passed.
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(BatteryFileName, ABatteryFileWhoseNameLeavesNoRoomForATemporaryOneIsWritten) {
  // A link to a file whose name is as long as the system allows: its
  // temporary file's name is cut to fit, and the reason of a failure is
  // never the temporary name's.
  const std::string target = dir + std::string(NAME_MAX, 'q');
  writeBytes(target, std::vector<uint8_t>(MKROM_SRAM_SIZE, 0x21));
  ASSERT_EQ(symlink(target.c_str(), srm.c_str()), 0);
  loadSram(snes);
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 0x22);
  const std::string said = out();
  EXPECT_EQ((uint8_t)fileText(target)[5], 0x22) << said;
  EXPECT_EQ(said.find("File name too long"), std::string::npos) << said;
}

// ---------------------------------------------------------------- the lock

// A copy of the game in a child: takes the folder's lock, tells whether it
// got it (and what it would tell the player), and holds it until released.
struct Copy {
  pid_t pid = -1;
  int release = -1;
  bool locked = false;
  std::string notice;
  explicit Copy(bool asUser) {
    int result[2], hold[2];
    if (pipe(result) != 0 || pipe(hold) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(result[0]);
      close(hold[1]);
      char text[1600] = "-";
      if (asUser && !becomeNobodyIfRoot()) snprintf(text, sizeof text, "-could not become another user");
      else if (sramLockFolder(text + 1, sizeof text - 1)) snprintf(text, sizeof text, "+");
      std::string said = text;
      if (write(result[1], said.data(), said.size()) < 0) _exit(1);
      close(result[1]);
      char c;
      while (read(hold[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(result[1]);
    close(hold[0]);
    release = hold[1];
    std::string said;
    char buf[2000];
    ssize_t n;
    while ((n = read(result[0], buf, sizeof buf)) > 0) said.append(buf, (size_t)n);
    close(result[0]);
    locked = said == "+";
    notice = said.empty() ? "" : said.substr(1);
  }
  ~Copy() {
    if (release >= 0) close(release);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

std::unique_ptr<Copy> PeriodicSave::startBesideAnotherCopy() {
  auto other = std::make_unique<Copy>(false);
  EXPECT_TRUE(other->locked) << other->notice;
  char notice[1600] = "";
  EXPECT_FALSE(sramLockFolder(notice, sizeof notice));
  gameWrites(5, 0);
  loadSram(snes);
  return other;
}

TEST(FolderLock, OnlyOneCopyWritesWhateverTheLockFileIs) {
  struct {
    const char* name;
    std::function<void(const std::string&)> make;
    bool asUser;   // the copies run as a user other than the file's owner
    bool oneLocks; // else neither writes the battery file
    const char* secondSays;
  } cases[] = {
      {"an ordinary lock file", [](const std::string&) {}, false, true, "Another copy of Quillmoor 3 is running"},
      {"a folder of that name", [](const std::string& lock) { ASSERT_EQ(mkdir(lock.c_str(), 0755), 0); }, false, true,
       "Another copy of Quillmoor 3 is running"},
      {"a lock file the user may not write (one a start as root left)",
       [](const std::string& lock) {
         writeBytes(lock, {});
         ASSERT_EQ(chmod(lock.c_str(), geteuid() == 0 ? 0644 : 0444), 0);
       },
       true, true, "Another copy of Quillmoor 3 is running"},
      {"a FIFO", [](const std::string& lock) { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); }, false, true,
       "Another copy of Quillmoor 3 is running"},
      // A link is never followed: folders whose lock files lead to one file
      // would lock each other out.
      {"a link to where no file can be made",
       [](const std::string& lock) { ASSERT_EQ(symlink("missing/qvz3.lock", lock.c_str()), 0); }, false, false,
       "(it is a link; the game locks only a file of its own), so a second copy of Quillmoor 3 in this folder could "
       "not be told from this one.\nThis copy does not write the battery file: the saves of this session are written "
       "to "},
      {"a link to /dev/null", [](const std::string& lock) { ASSERT_EQ(symlink("/dev/null", lock.c_str()), 0); }, false,
       false, "(it is a link; the game locks only a file of its own)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string tmpl = tempTemplate("lock");
    std::string dir = std::string(mkdtemp(tmpl.data())) + "/";
    chmod(dir.c_str(), 0755);
    // The player's own folder: only the lock file is not theirs.
    if (c.asUser && geteuid() == 0) {
      ASSERT_EQ(chown(dir.c_str(), NobodyUser().uid, NobodyUser().gid), 0);
    }
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
    c.make(dir + "qvz3.lock");
    {
      Copy first(c.asUser);
      Copy second(c.asUser);
      EXPECT_EQ(first.locked, c.oneLocks) << first.notice;
      EXPECT_FALSE(second.locked) << "two copies write the battery file";
      EXPECT_NE(second.notice.find(c.secondSays), std::string::npos) << second.notice;
      if (!c.oneLocks) {
        EXPECT_NE(first.notice.find("The lock file " + dir + "qvz3.lock cannot be used"), std::string::npos)
            << first.notice;
      }
    }
    // With both ended, the next copy gets the folder.
    if (c.oneLocks) {
      Copy next(c.asUser);
      EXPECT_TRUE(next.locked) << next.notice;
    }
    sramFolders().base[0] = 0;
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }
}

TEST(FolderLock, ABoxLeftUpByAGameThatEndedDoesNotKeepTheFolder) {
  // SDL's X11 message box runs in a forked child; a game killed while one
  // is up leaves the child showing it.
  std::string tmpl = tempTemplate("lock");
  std::string dir = std::string(mkdtemp(tmpl.data())) + "/";
  snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
  int boxOpen[2], told[2];
  ASSERT_EQ(pipe(boxOpen), 0);
  ASSERT_EQ(pipe(told), 0);
  pid_t game = fork();
  if (game == 0) {
    close(boxOpen[1]);
    close(told[0]);
    char notice[1600];
    if (!sramLockFolder(notice, sizeof notice)) _exit(2);
    pid_t box = fork();
    if (box == 0) {
      // Up once it runs: it tells so itself.
      pid_t self = getpid();
      if (write(told[1], &self, sizeof self) != sizeof self) _exit(3);
      close(told[1]);
      char c;
      while (read(boxOpen[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(told[1]);
    _exit(0);  // the game ends with its box up
  }
  close(boxOpen[0]);
  close(told[1]);
  pid_t box = 0;
  ASSERT_EQ(read(told[0], &box, sizeof box), (ssize_t)sizeof box);
  close(told[0]);
  int st = 0;
  waitpid(game, &st, 0);
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the game did not get the lock";
  EXPECT_EQ(kill(box, 0), 0) << "the stand-in box lives on";
  char notice[1600] = "";
  EXPECT_TRUE(sramLockFolder(notice, sizeof notice)) << notice;
  sramUnlockFolder();
  close(boxOpen[1]);  // the box is closed
  sramFolders().base[0] = 0;
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(FolderLock, TwoFoldersWhoseLockFilesLeadToOneFileDoNotLockEachOtherOut) {
  std::string dirs[2];
  for (std::string& d : dirs) {
    std::string tmpl = tempTemplate("lock");
    d = std::string(mkdtemp(tmpl.data())) + "/";
    ASSERT_EQ(symlink("/dev/null", (d + "qvz3.lock").c_str()), 0);
  }
  {
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dirs[0].c_str());
    Copy first(false);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dirs[1].c_str());
    Copy second(false);
    EXPECT_EQ(second.notice.find("Another copy"), std::string::npos) << second.notice;
    EXPECT_NE(second.notice.find("The lock file " + dirs[1] + "qvz3.lock cannot be used (it is a link"),
              std::string::npos)
        << second.notice;
  }
  sramFolders().base[0] = 0;
  for (const std::string& d : dirs) EXPECT_EQ(system(("rm -rf '" + d + "'").c_str()), 0);
}

TEST_F(FolderLockInPlay, ALockFileRemovedWhileTheGameRunsIsTakenAgainAtTheNextSave) {
  ASSERT_NO_FATAL_FAILURE(holdTheFolderAndSave());
  const std::string lock = dir + "qvz3.lock";
  // Removed, and no copy came meanwhile: the save locks the folder again.
  ASSERT_EQ(remove(lock.c_str()), 0);
  gameSaves(5, 2);
  EXPECT_EQ((uint8_t)fileText(srm)[5], 2);
  {
    Copy later(false);
    EXPECT_FALSE(later.locked) << "a copy started now writes the battery file too";
  }
  // Removed, and another copy locked a new one before this one saved: that
  // copy is the one that writes.
  ASSERT_EQ(remove(lock.c_str()), 0);
  Copy other(false);
  ASSERT_TRUE(other.locked) << other.notice;
  gameSaves(5, 3);
  gameSaves(5, 4);
  EXPECT_EQ((uint8_t)fileText(srm)[5], 2) << "both copies write the battery file";
  EXPECT_NE(sramTakePlayNote().find("The lock file " + lock +
                                    " was removed while the game ran, and another copy of Quillmoor 3 in this folder "
                                    "has locked a new one since."),
            std::string::npos);
  gameWrites(5, 5);
  std::string note = exitNote();
  EXPECT_EQ((uint8_t)fileText(srm)[5], 2) << "both copies write the battery file";
  EXPECT_NE(note.find(": another copy of the game took the folder after its lock file was removed.\nThey were written "
                      "to " + dir + "home/qvz3-rescued.srm instead"),
            std::string::npos)
      << note;
}

// Setup's hold on a folder it changes: qvz3.lock and, beside it,
// .qvz3-setup.lock, both locked (as flock locks: another open of the file
// conflicts, also in this process). Its line says what setup does there
// (none: an earlier setup's empty file, which installs).
struct SetupHolds {
  int lock = -1, setup = -1;
  explicit SetupHolds(const std::string& dir, const std::string& doing = "") {
    lock = open((dir + "qvz3.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    setup = open((dir + ".qvz3-setup.lock").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string line = doing.empty() ? "" : doing + "\n";
    EXPECT_EQ(write(setup, line.data(), line.size()), (ssize_t)line.size());
    EXPECT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(flock(setup, LOCK_EX | LOCK_NB), 0);
  }
  ~SetupHolds() {
    close(lock);
    close(setup);
  }
};

// The folder held by another copy of the game, or by setup, until reset.
struct Holder {
  std::unique_ptr<Copy> copy;
  std::unique_ptr<SetupHolds> setup;
  Holder(bool bySetup, const std::string& dir, const std::string& doing = "") {
    if (bySetup) setup = std::make_unique<SetupHolds>(dir, doing);
    else copy = std::make_unique<Copy>(false);
  }
  void reset() {
    copy.reset();
    setup.reset();
  }
};

TEST_F(FolderLockInPlay, AFolderLockedAtStartIsTriedAgainAtEachSave) {
  // Another copy (or setup) held the folder when this one started, and at
  // its first save: a later save takes the folder over once the other is
  // gone, unless it wrote the battery file meanwhile (it then played on
  // from newer saved games). The box at the end says what became of the
  // play.
  struct {
    const char* name;
    bool setup, otherEnds, otherWrites, saved;
    const char* notice;  // told at the start
    const char* end;     // told at the end
    bool fifoAtSetupsName = false;  // no setup runs; something else has its lock's name
    const char* setupDoes = "";     // the line of setup's lock
  } cases[] = {
      {"the other copy ended later without writing", false, true, false, true, "Another copy of Quillmoor 3 is running",
       "The other copy of Quillmoor 3 in this folder had ended by "},
      {"the other copy still runs at the end", false, false, false, false, "Another copy of Quillmoor 3 is running",
       ": another copy of the game runs from this folder.\nThey were written to "},
      {"the other copy wrote the battery file, then ended", false, true, true, false,
       "Another copy of Quillmoor 3 is running", ": another copy of the game runs from this folder.\nThey were written to "},
      // Setup's copy is no other copy of the game: this one's play is kept
      // in a rescue meanwhile.
      {"setup installs until the end", true, false, false, false,
       "Setup is installing Quillmoor 3 in this folder right now.",
       ": setup is installing the game in this folder.\nThey were written to "},
      {"setup is done before a later save", true, true, false, true,
       "Setup is installing Quillmoor 3 in this folder right now.",
       "Setup had finished installing Quillmoor 3 in this folder by "},
      // Never opened for use, so it holds nothing up, and it is not setup.
      {"a FIFO at the name of setup's lock", false, false, false, false, "Another copy of Quillmoor 3 is running",
       ": another copy of the game runs from this folder.\nThey were written to ", true},
      // After an uninstall no program is left to take the folder over for,
      // and the folder may go as setup ends: the play stays in the rescue.
      {"setup uninstalls, and is done before a later save", true, true, false, false,
       "Setup is uninstalling Quillmoor 3 from this folder right now.\n",
       ": setup is uninstalling the game from this folder.\nThey were written to ", false, SETUP_LOCK_UNINSTALL},
      {"setup purges, and is done before a later save", true, true, false, false,
       "Setup is uninstalling Quillmoor 3 from this folder right now, and the player's files with it.\n",
       ": setup is uninstalling the game and the player's files from this folder.\nThey were written to ", false,
       SETUP_LOCK_PURGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startWithoutBatteryFile();
    std::unique_ptr<Copy> other;
    std::unique_ptr<SetupHolds> setup;
    if (c.setup) setup = std::make_unique<SetupHolds>(dir, c.setupDoes);
    else other = std::make_unique<Copy>(false);
    if (c.fifoAtSetupsName) {
      ASSERT_EQ(mkfifo((dir + ".qvz3-setup.lock").c_str(), 0644), 0);
    }
    ASSERT_TRUE(c.setup || other->locked) << other->notice;
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    EXPECT_NE(std::string(notice).find(c.notice), std::string::npos) << notice;
    gameSaves(5, 0x44);
    EXPECT_FALSE(written()) << "written while the other held the folder";
    if (c.otherWrites) writeBytes(srm, std::vector<uint8_t>(MKROM_SRAM_SIZE, 0x33));
    if (c.otherEnds) {
      other.reset();
      setup.reset();
    }
    gameSaves(5, 0x46);
    gameWrites(5, 0x47);
    std::string note = exitNote();
    if (c.saved) {
      EXPECT_EQ((uint8_t)fileText(srm)[5], 0x47) << note;
    } else if (c.otherWrites) {
      EXPECT_EQ(fileText(srm), std::string(MKROM_SRAM_SIZE, 0x33)) << "the other copy's saves were written over";
    } else {
      EXPECT_FALSE(written()) << "two copies write the battery file";
    }
    EXPECT_NE(note.find(c.end), std::string::npos) << note;
    EXPECT_EQ(note.find("Quillmoor 3 is running from this folder"), std::string::npos) << note;
    // While the other held the folder the play went to a rescue, which the
    // battery file took back once this copy took the folder over.
    const std::string rescued = dir + "home/qvz3-rescued.srm";
    EXPECT_EQ(exists(rescued), !c.saved) << note;
    if (exists(rescued)) {
      EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x47) << note;
    }
    ASSERT_EQ(system(("rm -f '" + rescued + "'*").c_str()), 0);
    other.reset();
    setup.reset();
    sramUnlockFolder();
    remove((dir + ".qvz3-setup.lock").c_str());
  }
}

TEST(FolderLock, ALockFileSharedWithACopiedFolderIsToldAsSuch) {
  // cp -al: the copy's lock file is the same file under a second name.
  ScopedHome home;
  std::string dirs[2];
  for (std::string& d : dirs) {
    std::string tmpl = tempTemplate("lock");
    d = std::string(mkdtemp(tmpl.data())) + "/";
  }
  writeBytes(dirs[0] + "qvz3.lock", {});
  ASSERT_EQ(link((dirs[0] + "qvz3.lock").c_str(), (dirs[1] + "qvz3.lock").c_str()), 0);
  {
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dirs[0].c_str());
    Copy first(false);
    ASSERT_TRUE(first.locked) << first.notice;
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dirs[1].c_str());
    Copy second(false);
    EXPECT_FALSE(second.locked);
    EXPECT_EQ(second.notice.find("running from this folder"), std::string::npos) << second.notice;
    EXPECT_NE(second.notice.find("The lock file " + dirs[1] + "qvz3.lock is also another folder's"), std::string::npos)
        << second.notice;
    EXPECT_EQ(second.notice,
              "The lock file " + dirs[1] + "qvz3.lock is also another folder's (a copy of the folder made with hard "
              "links shares it), and another copy of Quillmoor 3 holds it: one in this folder or in that one.\nThis "
              "copy does not write the battery file while that copy runs: the saves of this session are written to " +
                  home.dir + "qvz3-rescued.srm instead, and the next start plays on from whichever of them and the "
                  "battery file was saved last, and keeps the other. Should that copy end while this one plays, and "
                  "the saved games not change meanwhile, this copy saves there from its next save on. Remove " +
                  dirs[1] + "qvz3.lock to give this folder a lock of its own.");
  }
  sramFolders().base[0] = 0;
  for (const std::string& d : dirs) EXPECT_EQ(system(("rm -rf '" + d + "'").c_str()), 0);
}

TEST_F(FolderLockInPlay, ALockReplacedByALinkToTheHeldFileKeepsTheSavesAndAStopIsToldDuringPlay) {
  ASSERT_NO_FATAL_FAILURE(holdTheFolderAndSave());
  const std::string lock = dir + "qvz3.lock";
  // Every copy started now refuses the link: this one still holds the folder.
  ASSERT_EQ(rename(lock.c_str(), (dir + "held.lock").c_str()), 0);
  ASSERT_EQ(symlink("held.lock", lock.c_str()), 0);
  gameSaves(5, 2);
  EXPECT_EQ((uint8_t)fileText(srm)[5], 2) << out();
  EXPECT_EQ(sramTakePlayNote(), "");
  // Removed, and another copy took the folder: saving stops, and the player
  // is told while playing, not only in the last box.
  ASSERT_EQ(remove(lock.c_str()), 0);
  Copy other(false);
  ASSERT_TRUE(other.locked) << other.notice;
  gameSaves(5, 3);
  EXPECT_EQ((uint8_t)fileText(srm)[5], 2);
  const std::string told = sramTakePlayNote();
  EXPECT_NE(told.find("This copy stopped writing the battery file"), std::string::npos) << told;
  EXPECT_EQ(sramTakePlayNote(), "") << "told twice";
}

TEST_F(RescueFile, EveryRescueNameTakenIsSaidSo) {
  ScopedHome scoped;
  for (int i = 1; i <= 99; i++)
    writeBytes(scoped.dir + (i == 1 ? std::string("qvz3-rescued.srm") : "qvz3-rescued" + std::to_string(i) + ".srm"),
               {1});
  sramTick(snes, t);
  gameSaves(5, 0x66);
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  sramTick(snes, t += SRAM_LOOK_MS);
  std::string note = exitNote();
  EXPECT_NE(note.find("every name from " + scoped.dir + "qvz3-rescued.srm to " + scoped.dir +
                      "qvz3-rescued99.srm is taken already"),
            std::string::npos)
      << note;
  EXPECT_EQ(note.find("File exists"), std::string::npos) << note;
}

TEST_F(RescueFile, WhereEveryRescueNameIsTakenTheStepIsToMoveOneAwayAndTakenItKeepsThePlay) {
  std::string skipped;  // the last row that cannot run here, and why
  struct {
    const char* name;
    bool readOnlyDisk;  // the game's folder is on a disk that turns read-only, else its battery file is a link
                        // into a folder that is not there
  } cases[] = {{"a link into a folder that is not there", false}, {"the game's folder read-only", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string at = dir + "taken" + std::to_string(++n) + "/";
    std::unique_ptr<Disk> disk;
    if (c.readOnlyDisk) {
      disk = std::make_unique<Disk>(at);
      if (!disk->mounted) {
        skipped = "a game's folder on a disk that turns read-only: " + disk->why;
        continue;
      }
      disk->readOnly();
    } else {
      ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
      ASSERT_EQ(symlink((dir + "missing/qvz3.srm").c_str(), (at + "qvz3.srm").c_str()), 0);
    }
    for (int i = 1; i <= 99; i++)
      writeBytes(scoped.dir + (i == 1 ? std::string("qvz3-rescued.srm") : "qvz3-rescued" + std::to_string(i) + ".srm"),
                 {1});
    const std::string step = "To keep them, move one of the files " + scoped.dir + "qvz3-rescued.srm to " + scoped.dir +
                             "qvz3-rescued99.srm elsewhere before you end the game: its end writes them there then.";
    startIn(at);
    const std::string start = sramStartNote();
    EXPECT_NE(start.find("(every rescue name there is taken). " + step), std::string::npos) << start;
    EXPECT_EQ(start.find("one this user may write"), std::string::npos) << start;
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x31);
    const std::string told = sramTakePlayNote();
    EXPECT_NE(told.find("is taken already, by the saves of earlier sessions or by other files.\nThey were not "
                        "written. " + step),
              std::string::npos)
        << told;
    // The step, taken.
    const std::string freed = scoped.dir + "qvz3-rescued7.srm";
    ASSERT_EQ(rename(freed.c_str(), (scoped.dir + "moved-away").c_str()), 0);
    gameWrites(5, 0x32);
    exitNote();
    EXPECT_EQ((uint8_t)fileText(freed)[5], 0x32) << "the step did not keep the play\n" << out();
    EXPECT_NE(fileText(freed + ".where").find("folder: " + at + "\n"), std::string::npos);
    if (disk) {
      ASSERT_EQ(system(("mount -o remount,rw '" + at + "'").c_str()), 0);
    }
  }
  // A row that cannot run here leaves the test unfinished, not passed.
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(RescueFile, SavesForAMissingDiskGoHomeUntilItIsBack) {
  ScopedHome scoped;
  const std::string disk = dir + "disk/", rescued = scoped.dir + "qvz3-rescued.srm";
  ASSERT_EQ(symlink((disk + "qvz3.srm").c_str(), srm.c_str()), 0);
  loadSram(snes);
  EXPECT_NE(sramStartNote().find("the saves of this session are written to " + rescued + " instead."),
            std::string::npos)
      << sramStartNote();
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 0x61);
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x61) << out();
  // The disk is mounted again: the next save goes there.
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  gameSaves(5, 0x62);
  EXPECT_EQ((uint8_t)fileText(disk + "qvz3.srm")[5], 0x62) << out();
  EXPECT_EQ(sramTitleNote(), "") << "the title still sends the player elsewhere";
  // The battery file holds the rescue's saves now: the rescue goes, with
  // its record.
  EXPECT_FALSE(exists(rescued)) << "the rescue stays beside newer saves";
  EXPECT_FALSE(exists(rescued + ".where"));
  gameWrites(5, 0x63);
  std::string note = exitNote();
  EXPECT_EQ((uint8_t)fileText(disk + "qvz3.srm")[5], 0x63);
  EXPECT_EQ(note.find(rescued), std::string::npos) << "the box sends the player to older saves\n" << note;
}

// ---------------------------------------------------------------- a rescue is a save

TEST(StartPlan, APlayIsNeverPutOverANewerOneNorOnePlayersOverAnothers) {
  using F = SramStartFrom;
  const struct {
    const char* name;
    SramStartLook look;
    SramStartPlan plan;
  } cases[] = {
      {"no rescue", {.filePresent = true, .fileUsable = true}, {.from = F::TheFile}},
      {"a rescue that is not this game's battery RAM",
       {.rescueFound = true, .filePresent = true, .fileUsable = true, .fileAsRecorded = true},
       {.from = F::TheFile}},
      {"the folder set up again without saves", {.rescueFound = true, .rescueUsable = true}, {.from = F::TheRescue}},
      {"the file as the rescue left it",
       {.rescueFound = true, .rescueUsable = true, .filePresent = true, .fileUsable = true, .fileAsRecorded = true},
       {.from = F::TheRescue, .fileAside = true}},
      // A backup copied back (cp gives it a new time) that holds what the
      // record says: its bytes tell it was not played on since.
      {"the file as the rescue left it, touched or copied back since",
       {.rescueFound = true, .rescueUsable = true, .filePresent = true, .fileUsable = true, .fileAsRecorded = true,
        .fileWrittenLater = true},
       {.from = F::TheRescue, .fileAside = true}},
      {"the file holds the rescue's bytes",
       {.rescueFound = true, .rescueUsable = true, .filePresent = true, .fileUsable = true, .sameBytes = true,
        .fileWrittenLater = true},
       {.from = F::TheRescue}},
      {"the file changed by another play after the rescue",
       {.rescueFound = true, .rescueUsable = true, .filePresent = true, .fileUsable = true, .fileWrittenLater = true},
       {.from = F::TheFile, .rescueOlderKept = true}},
      // The record says what the file held at the rescue's last write: a file
      // that holds another save, not written since, is not the one the
      // rescue was made beside (a disk mounted over the game's path, with
      // another copy of the game on it).
      {"a disk mounted over the path, another copy's older file on it",
       {.rescueFound = true, .rescueUsable = true, .filePresent = true, .fileUsable = true, .recordHeld = true},
       {.from = F::TheFile, .rescueNotAsRecorded = true}},
      {"a new copy of the game at a moved copy's path, no file there yet",
       {.rescueFound = true, .rescueUsable = true, .recordHeld = true, .nothingThere = true},
       {.from = F::TheFile, .rescueNotAsRecorded = true}},
      // A start that set the file aside to write the rescue there, and was
      // cut off before it did: the older file holds what the record says.
      {"no file, the older file as the rescue left it",
       {.rescueFound = true, .rescueUsable = true, .recordHeld = true, .nothingThere = true, .olderAsRecorded = true},
       {.from = F::TheRescue}},
      {"a folder that never held saves, set up again", {.rescueFound = true, .rescueUsable = true, .nothingThere = true},
       {.from = F::TheRescue}},
      {"a link to a disk that is not there, the record holding a save",
       {.rescueFound = true, .rescueUsable = true, .recordHeld = true}, {.from = F::TheRescue}},
      // The disk was away when the rescue began (no file behind the link),
      // and is back with its own, older, file: kept aside, never lost.
      {"a link to a disk back since a rescue that found no file there",
       {.rescueFound = true, .rescueUsable = true, .filePresent = true, .fileUsable = true, .fileCameBack = true},
       {.from = F::TheRescue, .fileAside = true}},
      // A file that cannot be a save (empty, the wrong size, unreadable)
      // holds no play, however new it is: the rescue's play goes on.
      {"an empty or wrong-sized file written after the rescue",
       {.rescueFound = true, .rescueUsable = true, .filePresent = true, .fileWrittenLater = true},
       {.from = F::TheRescue}},
      {"an unusable file as the record says",
       {.rescueFound = true, .rescueUsable = true, .filePresent = true, .fileAsRecorded = true},
       {.from = F::TheRescue}},
      // Another user's install: the owner's saves are the owner's, whatever
      // their age, and are never moved.
      {"another user's install, the owner played since",
       {.rescueFound = true, .rescueUsable = true, .notOurs = true, .filePresent = true, .fileUsable = true,
        .fileWrittenLater = true},
       {.from = F::TheRescue}},
      {"another user's install, no rescue yet", {.notOurs = true, .filePresent = true, .fileUsable = true},
       {.from = F::TheFile}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SramStartPlan got = sramPlanStart(c.look);
    EXPECT_EQ((int)got.from, (int)c.plan.from);
    EXPECT_EQ(got.fileAside, c.plan.fileAside);
    EXPECT_EQ(got.rescueOlderKept, c.plan.rescueOlderKept);
    EXPECT_EQ(got.rescueNotAsRecorded, c.plan.rescueNotAsRecorded);
  }
}

TEST(SavePlan, NothingIsWrittenOverThatMayHoldAPlayNorRenamedThatIsNoFile) {
  using S = SramSaveStep;
  const std::string changed = "it was changed by another program since the game read it",
                    older = "it holds older saved games than those the game played on from";
  const struct {
    const char* name;
    SramSaveLook look;
    S step;
    std::string aside;  // why the file there is moved aside, "" when it is not
    bool older;
  } cases[] = {
      {"nothing there yet", {}, S::Write, "", false},
      {"the file as this copy wrote it", {.present = true, .holdsWritten = true}, S::Write, "", false},
      {"the file changed by another program", {.present = true}, S::Write, changed, false},
      // Another copy may have locked a new lock file and saved: not told
      // as another program's.
      {"the file changed while the lock file was gone", {.present = true, .lockWasGone = true}, S::Write,
       "it was changed since the game read it, while the folder's lock file was gone: by another copy of Quillmoor 3 "
       "that played from this folder meanwhile, or by another program",
       false},
      {"the unusable file found at start", {.present = true, .refused = true, .refusedWhy = "3 bytes"}, S::Write,
       "3 bytes", false},
      {"the unusable file gone since", {.refused = true, .refusedWhy = "3 bytes"}, S::Write, "", false},
      {"the older file beside a rescue played on from", {.present = true, .holdsWritten = true, .olderAside = true},
       S::Write, older, true},
      {"a link put there in play", {.linkAside = "it became a link", .present = true, .holdsWritten = true}, S::Write,
       "it became a link", false},
      // Whatever else is at the name stays as it is: the play goes home.
      {"a FIFO", {.noFile = "a FIFO, not a file", .present = true}, S::Rescue, "", false},
      {"a folder that was a refused file", {.noFile = "a folder, not a file", .present = true, .refused = true},
       S::Rescue, "", false},
      {"a loop of links", {.noFile = "a loop of links"}, S::Rescue, "", false},
      // A file made on a bare mount point is hidden once the disk is back;
      // one written on another disk mounted there is not the player's.
      {"its folder not the one the game read it in, a file there", {.present = true, .away = true}, S::Away, "", false},
      {"no file behind the link since the start", {.away = true}, S::Away, "", false},
      {"the file behind the link back since a start that found none", {.present = true, .cameBack = true}, S::Write,
       "it was not there when the game started (its disk was away?), and holds saved games the game did not play on "
       "from",
       true},
      // Unread, it may hold another copy's play: neither renamed nor written.
      {"the file unreadable to this user", {.present = true, .unreadable = "Permission denied"}, S::Unreadable, "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SramSavePlan got = sramPlanSave(c.look);
    EXPECT_EQ((int)got.step, (int)c.step);
    EXPECT_EQ(got.aside ? std::string(got.aside) : std::string(), c.aside);
    EXPECT_EQ(got.older, c.older);
  }
}

TEST(SavePlan, AFailedWriteGoesHomeUnlessALinkWasSetAside) {
  using A = SramAfterFailure;
  const struct {
    const char* name;
    int err;
    bool linkAside, folderThere;
    A then;
  } cases[] = {
      {"a read-only disk", EROFS, false, true, A::RescueRefused},
      {"a full disk", ENOSPC, false, true, A::RescueRefused},
      {"a link into a folder that is not there", ENOENT, false, false, A::RescueMissing},
      {"a link through a file where a folder belongs", ENOTDIR, false, false, A::RescueMissing},
      {"no such file, its folder there", ENOENT, false, true, A::RescueRefused},
      {"a link set aside, then the write failed", EROFS, true, true, A::Fail},
      {"a link set aside, its folder not there", ENOENT, true, false, A::Fail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((int)sramPlanAfterFailure(c.err, c.linkAside, c.folderThere), (int)c.then);
  }
}

TEST_F(RescueFile, TheNextStartPlaysOnFromARescueAndPutsItBack) {
  // The folder was removed in play (a cleaned checkout) and set up again
  // with the battery file it held: the next start from it plays on from the
  // rescue, writes it to the battery file at its first look and removes it.
  // The battery file found there is kept aside, never written over. Set up
  // again without it, the folder cannot be told from another one at the same
  // path (a new copy of the game where one was moved away, whose battery
  // file is still there): the rescue is named with the step that plays on
  // from it, and once that is done, played on from.
  struct {
    const char* name;
    bool olderPutBack;  // setup put back the battery file the folder held
  } cases[] = {{"the folder set up again without saves", false},
               {"the folder set up again with the older battery file", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string at = dir + "game" + std::to_string(++n) + "/", rescued = scoped.dir + "qvz3-rescued.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    const std::string older =
        sessionEndedInARescue(at, [&] { ASSERT_EQ(system(("rm -rf '" + at + "'").c_str()), 0); });
    ASSERT_EQ((uint8_t)fileText(rescued)[5], 3) << out();
    EXPECT_NE(fileText(rescued + ".where").find("folder: " + at + "\n"), std::string::npos) << fileText(rescued + ".where");
    // Set up again: a new folder at the same path, which the next start
    // opens.
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    baseRelease(sramFolders());
    if (c.olderPutBack) writeBytes(at + "qvz3.srm", std::vector<uint8_t>(older.begin(), older.end()));
    gameWrites(5, 0);  // a machine just made
    out();
    loadSram(snes);
    if (!c.olderPutBack) {
      EXPECT_EQ(ram()[5], 0) << "the start played on from a rescue that may be another folder's\n" << out();
      EXPECT_NE(sramStartNote().find("to play on from them, end the game, move " + at + "qvz3.srm elsewhere and copy " +
                                     rescued + " to " + at + "qvz3.srm."),
                std::string::npos)
          << sramStartNote();
      exitNote();
      EXPECT_EQ((uint8_t)fileText(rescued)[5], 3) << "the rescue was written over";
      // The step, done.
      ASSERT_EQ(rename((at + "qvz3.srm").c_str(), (dir + "moved-away.srm").c_str()), 0);
      ASSERT_EQ(system(("cp '" + rescued + "' '" + at + "qvz3.srm'").c_str()), 0);
      gameWrites(5, 0);
      loadSram(snes);
    }
    EXPECT_EQ(ram()[5], 3) << "the start did not play on from the rescue\n" << out();
    const std::string start = sramStartNote();
    EXPECT_NE(start.find("Your saved games in " + rescued + " were kept there by an earlier session"), std::string::npos)
        << start;
    if (c.olderPutBack) {
      EXPECT_NE(start.find("The game plays on from them and writes them to " + at + "qvz3.srm at its first save"),
                std::string::npos)
          << start;
    }
    EXPECT_EQ(start.find("put that file"), std::string::npos) << start;
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 3) << out();
    EXPECT_FALSE(exists(rescued)) << "the rescue stays beside the battery file that holds its saves";
    EXPECT_FALSE(exists(rescued + ".where"));
    EXPECT_EQ(sramTitleNote(), "");
    if (c.olderPutBack) {
      EXPECT_TRUE(fileText(at + "qvz3.srm.older") == older) << "the older battery file is lost";
    } else {
      EXPECT_FALSE(exists(at + "qvz3.srm.older"));
    }
    gameSaves(5, 4);
    gameWrites(5, 5);
    EXPECT_EQ(exitNote(), "");
    EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 5);
    EXPECT_FALSE(exists(scoped.dir + "qvz3-rescued2.srm"));
  }
}

TEST_F(RescueFile, ABatteryFileSavedAfterTheRescueIsPlayedFromAndTheRescueKept) {
  ScopedHome scoped;
  const std::string at = dir + "game/", rescued = scoped.dir + "qvz3-rescued.srm";
  ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
  sessionEndedInARescue(at, [&] { ASSERT_EQ(system(("rm -rf '" + at + "'").c_str()), 0); });
  // Another play saved in the folder after the rescue's last save.
  ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
  baseRelease(sramFolders());
  std::vector<uint8_t> later(MKROM_SRAM_SIZE, 0);
  later[5] = 9;
  writeBytes(at + "qvz3.srm", later);
  struct timespec past[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, rescued.c_str(), past, 0), 0);
  gameWrites(5, 0);
  loadSram(snes);
  EXPECT_EQ(ram()[5], 9) << out();
  // The rescue set aside is told in the box, with what to do that loses
  // nothing, and by what is known: the file changed, not that it was saved.
  const std::string start = sramStartNote();
  EXPECT_NE(start.find("Your saved games in " + rescued + " were kept there by an earlier session"), std::string::npos)
      << start;
  EXPECT_NE(start.find("as " + at + "qvz3.srm was changed since"), std::string::npos) << start;
  EXPECT_NE(start.find("move " + at + "qvz3.srm elsewhere and copy " + rescued + " to " + at + "qvz3.srm"),
            std::string::npos)
      << start;
  EXPECT_EQ(start.find("saved since"), std::string::npos) << start;
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 10);
  EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 10);
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 3) << "the rescue was written over or removed";
  EXPECT_FALSE(exists(at + "qvz3.srm.older"));
}

TEST_F(RescueFile, ADiskReadOnlyForAWhileGetsAllThePlayBackOnceWritable) {
  ScopedHome scoped;
  const std::string at = dir + "disk/", rescued = scoped.dir + "qvz3-rescued.srm";
  Disk disk(at);
  if (!disk.mounted) {
    GTEST_SKIP() << "a disk that turns read-only and back: " << disk.why;
  }
  auto writable = [&] { ASSERT_EQ(system(("mount -o remount,rw '" + at + "'").c_str()), 0); };
  // In one session: the save after the disk is writable again goes to the
  // battery file and removes the rescue; the box sends the player nowhere.
  snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
  loadSram(snes);
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 1);
  disk.readOnly();
  gameSaves(5, 2);
  ASSERT_EQ((uint8_t)fileText(rescued)[5], 2) << out();
  writable();
  gameSaves(5, 3);
  EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 3) << out();
  EXPECT_FALSE(exists(rescued)) << "the older rescue stays";
  gameWrites(5, 4);
  std::string note = exitNote();
  EXPECT_EQ(note.find(rescued), std::string::npos) << note;
  EXPECT_EQ(note.find("put that file"), std::string::npos) << note;
  // Over sessions: a disk that stays read-only builds up one play in one
  // rescue file, which the first start on the writable disk puts back.
  const std::string older = fileText(at + "qvz3.srm");
  disk.readOnly();
  gameSaves(5, 5);
  exitNote();
  for (uint8_t session : {6, 7}) {
    gameWrites(5, 0);
    loadSram(snes);
    EXPECT_EQ(ram()[5], session - 1) << "session " << (int)session << " did not play on\n" << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, session);
    exitNote();
    EXPECT_EQ((uint8_t)fileText(rescued)[5], session);
    EXPECT_FALSE(exists(scoped.dir + "qvz3-rescued2.srm")) << "a new rescue file each start";
  }
  writable();
  gameWrites(5, 0);
  loadSram(snes);
  EXPECT_EQ(ram()[5], 7);
  sramTick(snes, t += SRAM_LOOK_MS);
  EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 7) << out();
  EXPECT_TRUE(fileText(at + "qvz3.srm.older") == older) << "the older battery file is lost";
  EXPECT_FALSE(exists(rescued));
}

TEST_F(RescueFile, ARescueGoesWhereItIsFoundAfterTheGameAndIsNamedSo) {
  std::string skipped;  // the last row that cannot run here, and why
  // The home folder held since the start changes in play, then the game's
  // folder is removed: the rescue is written where the home folder's path
  // leads after the game, or, renamed, where it is now, by that name.
  struct {
    const char* name;
    bool onDisk;
    // Changes the home folder at home; returns where its files are now.
    std::function<std::string(const std::string& home, Disk* disk)> change;
  } cases[] = {
      {"its disk unmounted lazily", true,
       [](const std::string& home, Disk* disk) {
         disk->unmountLazily();
         return home;
       }},
      {"renamed", false,
       [](const std::string& home, Disk*) {
         const std::string to = home.substr(0, home.size() - 1) + "-renamed/";
         EXPECT_EQ(rename(home.c_str(), to.c_str()), 0);
         return to;
       }},
  };
  const char* before = getenv("HOME");
  const std::string kept = before ? before : "";
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = dir + "home" + std::to_string(++n) + "/", at = dir + "game" + std::to_string(n) + "/";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    std::unique_ptr<Disk> disk;
    if (c.onDisk) {
      disk = std::make_unique<Disk>(home);
      if (!disk->mounted) {
        skipped = "a home folder on a disk of its own: " + disk->why;
        continue;
      }
    } else {
      ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    }
    setenv("HOME", home.c_str(), 1);
    sramRemoveStaleRescues(sramFolders());  // as at start: the home folder is held from then on
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 1);
    const std::string now = c.change(home, disk.get());
    ASSERT_EQ(system(("rm -rf '" + at + "'").c_str()), 0);
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_EQ((uint8_t)fileText(now + "qvz3-rescued.srm")[5], 1) << out();
    EXPECT_EQ(sramTitleNote(), "saved games kept in " + now + "qvz3-rescued.srm");
    EXPECT_NE(sramTakePlayNote().find("They were written to " + now + "qvz3-rescued.srm instead"), std::string::npos);
    exitNote();
    disk.reset();
  }
  if (before) setenv("HOME", kept.c_str(), 1);
  else unsetenv("HOME");
  // A row that cannot run here leaves the test unfinished, not passed.
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(OtherUsersFolder, AUserWhoMayNotWriteTheFolderKeepsTheirOwnSaves) {
  // Another user's install: where the suite runs as root the sessions run
  // as "nobody" in root's folder; otherwise the folder is made one this user
  // may not write.
  ScopedHome scoped;
  const std::string rescued = scoped.dir + "qvz3-rescued.srm";
  std::vector<uint8_t> owners(MKROM_SRAM_SIZE, 0);
  owners[5] = 0x41;
  writeBytes(srm, owners);
  writeBytes(dir + "qvz3.lock", {});
  if (geteuid() == 0) {
    ASSERT_EQ(chown(scoped.dir.c_str(), NobodyUser().uid, NobodyUser().gid), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  } else {
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  }
  // One session: what it was told, what it loaded, and whether the owner's
  // copy could still lock the folder meanwhile.
  auto session = [&](uint8_t saves) {
    return inChild(true, [&] {
      char notice[1600] = "x";
      const bool locked = sramLockFolder(notice, sizeof notice);
      int fd = open((dir + "qvz3.lock").c_str(), O_RDONLY | O_CLOEXEC);
      const bool ownerLocks = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
      if (fd >= 0) close(fd);
      gameWrites(5, 0);
      loadSram(snes);
      const std::string start = sramStartNote();
      const int loaded = ram()[5];
      sramTick(snes, t += SRAM_LOOK_MS);
      gameSaves(5, saves);
      gameWrites(5, saves + 1);
      const std::string end = exitNote();
      sramUnlockFolder();
      return std::string(locked ? "locked" : "not locked") + (notice[0] ? " with a notice" : "") +
             (ownerLocks ? "" : ", the owner locked out") + "\nloaded " + std::to_string(loaded) + "\n" + start +
             "\nend: " + end;
    });
  };
  std::string first = session(0x51);
  EXPECT_EQ(first.rfind("not locked\nloaded 65\n", 0), 0u) << first;
  EXPECT_NE(first.find("may not write in its folder " + dir.substr(0, dir.size() - 1)), std::string::npos) << first;
  EXPECT_NE(first.find("keeps your saved games in a file of your own, " + rescued), std::string::npos) << first;
  EXPECT_EQ(first.substr(first.rfind("\nend: ")), "\nend: ") << "said again at the end";
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x52) << first;
  std::string second = session(0x61);
  EXPECT_EQ(second.rfind("not locked\nloaded 82\n", 0), 0u) << second;
  EXPECT_NE(second.find("The game plays on from them, and saves there"), std::string::npos) << second;
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x62) << second;
  EXPECT_FALSE(exists(scoped.dir + "qvz3-rescued2.srm"));
  EXPECT_EQ(fileText(srm), std::string(owners.begin(), owners.end())) << "the owner's saves were written";
  chmod(dir.c_str(), 0755);
}

TEST_F(OtherUsersFolder, WhereTheHomeCannotKeepTheirSavesTheStartSaysTheStepThatKeepsThemAndTakenItDoes) {
  // Another user's install (as root, the sessions run as "nobody" in root's
  // folder), with a home folder that cannot take this user's rescue: the
  // start names the step that keeps the play, and the player takes it in
  // play.
  struct {
    const char* name;
    bool namesTaken;  // every rescue name is taken, else the home folder may not be written
    std::string (*step)(const std::string& home);
  } cases[] = {
      {"a home folder this user may not write", false,
       [](const std::string& home) {
         return "To keep them, make the home folder " + home + " one this user may write, with room for a file, "
                "before you end the game: its end writes them there then.";
       }},
      {"every rescue name taken", true,
       [](const std::string& home) {
         return "To keep them, move one of the files " + home + "qvz3-rescued.srm to " + home + "qvz3-rescued99.srm "
                "elsewhere before you end the game: its end writes them there then.";
       }},
  };
  writeBytes(srm, std::vector<uint8_t>(MKROM_SRAM_SIZE, 0x41));
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  } else {
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string kept = scoped.dir + (c.namesTaken ? "qvz3-rescued7.srm" : "qvz3-rescued.srm");
    if (c.namesTaken)
      for (int i = 1; i <= 99; i++)
        writeBytes(scoped.dir + (i == 1 ? std::string("qvz3-rescued.srm") : "qvz3-rescued" + std::to_string(i) + ".srm"),
                   {1});
    if (geteuid() == 0) {
      const std::string who = std::to_string(NobodyUser().uid) + ":" + std::to_string(NobodyUser().gid);
      ASSERT_EQ(system(("chown -R " + who + " '" + scoped.dir + "'").c_str()), 0);
    }
    ASSERT_EQ(chmod(scoped.dir.c_str(), c.namesTaken ? 0755 : 0555), 0);
    const std::string seen = inChild(true, [&] {
      gameWrites(5, 0);
      loadSram(snes);
      const std::string start = sramStartNote();
      sramTick(snes, t += SRAM_LOOK_MS);
      gameSaves(5, 0x51);
      // The step, taken before the end.
      if (c.namesTaken) rename(kept.c_str(), (scoped.dir + "moved-away").c_str());
      else chmod(scoped.dir.c_str(), 0755);
      gameWrites(5, 0x52);
      exitNote();
      return start + "\nkept " + std::to_string(exists(kept) ? (int)(uint8_t)fileText(kept)[5] : -1);
    });
    EXPECT_NE(seen.find("\nThe game plays, but it does not save. " + c.step(scoped.dir) + "\n"), std::string::npos)
        << seen;
    EXPECT_EQ(seen.substr(seen.rfind('\n')), "\nkept 82") << "the step did not keep the play";
  }
  chmod(dir.c_str(), 0755);
}

}  // namespace

namespace {

// A rescue of the battery file in folder at, as an earlier session leaves
// one: its bytes (byte 5 = value) and its record, which says the battery
// file held held when the rescue began ("" for nothing).
void leaveRescue(const std::string& home, const std::string& at, uint8_t value, const std::string& held,
                 const std::string& name = "qvz3-rescued.srm") {
  std::vector<uint8_t> bytes(MKROM_SRAM_SIZE, 0);
  bytes[5] = value;
  writeBytes(home + name, bytes);
  char heldText[64] = "nothing";
  if (!held.empty())
    snprintf(heldText, sizeof heldText, "%zu bytes, CRC-32 %08x", held.size(),
             (unsigned)crc32((const uint8_t*)held.data(), held.size()));
  std::ofstream(home + name + ".where") << "Quillmoor 3 saved games kept here for\nfolder: " << at
                                        << "\nbattery file: " << at << "qvz3.srm\nwhich held: " << heldText << "\n";
}

std::vector<uint8_t> saveWith(uint8_t value) {
  std::vector<uint8_t> bytes(MKROM_SRAM_SIZE, 0);
  bytes[5] = value;
  return bytes;
}

}  // namespace

void BatteryFileName::setAsideOnce(const std::string& home, const std::string& at, const std::string& file,
                                   uint8_t value, std::string* said) {
  const std::vector<uint8_t> held = saveWith(value);
  writeBytes(file, held);
  leaveRescue(home, at, 0x80, std::string(held.begin(), held.end()));
  startIn(at);
  ASSERT_EQ(ram()[5], 0x80) << out();
  sramTick(snes, t += SRAM_LOOK_MS);
  ASSERT_EQ((uint8_t)fileText(file)[5], 0x80) << out();
  exitNote();
  *said += out();
}

namespace {

}  // namespace

// A battery file behind a link, on a disk whose mount point stays when the
// disk is away. Without root no disk is mounted: the disk is away while its
// folder is renamed aside and another, empty, stands at its path (a folder
// of another device and inode, as a bare mount point is).
struct LinkedDisk {
  std::string disk, aside;  // the disk's folder, and where it is while away
  explicit LinkedDisk(const std::string& dir) : disk(dir + "disk/"), aside(dir + "disk-away/") {}
  std::string file() const { return disk + "real.srm"; }
  // A new game folder whose battery file links to the disk's, which holds saves with 4.
  void linkFrom(const std::string& game) const {
    ASSERT_EQ(system(("rm -rf '" + disk + "' '" + aside + "'").c_str()), 0);
    ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    writeBytes(file(), saveWith(4));
    ASSERT_EQ(symlink(file().c_str(), (game + "qvz3.srm").c_str()), 0);
  }
  void away(bool bare) const {
    ASSERT_EQ(rename(disk.c_str(), aside.c_str()), 0);
    if (bare) {
      ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    }
  }
  void back() const {
    rmdir(disk.c_str());
    ASSERT_EQ(rename(aside.c_str(), disk.c_str()), 0);
  }
  // Nothing was made at the bare mount point.
  bool bareLeftEmpty() const {
    const int fd = open(disk.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const size_t n = folderEntriesAt(fd).size();
    close(fd);
    return n == 2;
  }
};

std::string heldText(const std::vector<uint8_t>& bytes) {
  char text[64];
  snprintf(text, sizeof text, "%zu bytes, CRC-32 %08x", bytes.size(), (unsigned)crc32(bytes.data(), bytes.size()));
  return text;
}

TEST_F(RescueFile, ASaveBehindALinkIsKeptWhereThePlayerFindsItWhileItsDiskIsAway) {
  // The disk goes in play: its saves go to a rescue whose record says what
  // the game last read there, never to the bare mount point; they are played
  // on from, and put on the disk once it is back, in the same session or at
  // a later start (one while it is still away plays on from the rescue).
  struct {
    const char* name;
    bool bare;        // the mount point stays
    bool backInPlay;  // the disk is back before the game ends
  } cases[] = {
      {"the mount point left bare, the disk back at a later start", true, false},
      {"the mount point left bare, the disk back in play", true, true},
      {"the mount point removed, the disk back at a later start", false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string game = dir + "linked" + std::to_string(++n) + "/", rescued = scoped.dir + "qvz3-rescued.srm";
    const LinkedDisk disk(dir);
    disk.linkFrom(game);
    if (HasFatalFailure()) return;
    startIn(game);
    ASSERT_EQ(ram()[5], 4) << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 1);
    const std::string lastRead = fileText(disk.file());
    ASSERT_EQ((uint8_t)lastRead[5], 1) << out();
    disk.away(c.bare);
    gameSaves(5, 2);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 2) << out();
    EXPECT_TRUE(disk.bareLeftEmpty()) << "a file was made on the bare mount point\n" << out();
    const std::string record = fileText(rescued + ".where");
    EXPECT_NE(record.find("battery file: " + disk.file() + "\nwhich held: " +
                          heldText(std::vector<uint8_t>(lastRead.begin(), lastRead.end())) + "\n"),
              std::string::npos)
        << record;
    const std::string told = sramTakePlayNote();
    EXPECT_NE(told.find("The battery file " + game + "qvz3.srm leads to " + disk.file()), std::string::npos) << told;
    EXPECT_NE(told.find("They were written to " + rescued + " instead: the game plays on from them, and writes them "
                        "to " + disk.file() + " once"),
              std::string::npos)
        << told;
    if (c.backInPlay) {
      disk.back();
      gameSaves(5, 3);
      EXPECT_EQ((uint8_t)fileText(disk.file())[5], 3) << out();
      EXPECT_FALSE(exists(rescued)) << "the rescue stays beside the disk's file that holds its saves";
      EXPECT_EQ(exitNote().find(rescued), std::string::npos);
      continue;
    }
    gameWrites(5, 3);
    EXPECT_NE(exitNote().find("They were written to " + rescued + " instead"), std::string::npos);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 3);
    // A start while the disk is still away plays on from the rescue, saves
    // there, and keeps its record.
    startIn(game);
    EXPECT_EQ(ram()[5], 3) << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 5);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 5) << out();
    EXPECT_TRUE(disk.bareLeftEmpty()) << out();
    exitNote();
    EXPECT_EQ(fileText(rescued + ".where"), record);
    // The disk is back: the next start plays on from the rescue and puts it
    // there, the disk's file kept aside.
    disk.back();
    startIn(game);
    EXPECT_EQ(ram()[5], 5) << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_EQ((uint8_t)fileText(disk.file())[5], 5) << out();
    EXPECT_TRUE(fileText(disk.file() + ".older") == lastRead) << "the disk's own file is lost";
    EXPECT_FALSE(exists(rescued));
    exitNote();
  }
}

TEST_F(RescueFile, AStartThatFindsTheDiskBehindALinkAwayWritesNothingOnItsMountPoint) {
  struct {
    const char* name;
    bool backInPlay;
  } cases[] = {{"the disk back at the next start", false}, {"the disk back in play", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string game = dir + "linked" + std::to_string(++n) + "/", rescued = scoped.dir + "qvz3-rescued.srm";
    const LinkedDisk disk(dir);
    disk.linkFrom(game);
    if (HasFatalFailure()) return;
    disk.away(true);
    startIn(game);
    const std::string start = sramStartNote();
    EXPECT_EQ(start.find("written there"), std::string::npos) << start;
    EXPECT_NE(start.find(game + "qvz3.srm is a link to " + disk.file() + ", where there is no file: the game starts "
                         "without saved games.\nWhile no file is there (a disk that is not mounted, its mount point "
                         "left bare?), the saves of this session are written to " + rescued + " instead."),
              std::string::npos)
        << start;
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 1);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 1) << out();
    EXPECT_TRUE(disk.bareLeftEmpty()) << "a file was made on the bare mount point\n" << out();
    disk.back();
    if (c.backInPlay) {
      gameSaves(5, 2);
      EXPECT_EQ((uint8_t)fileText(disk.file())[5], 2) << out();
      EXPECT_EQ((uint8_t)fileText(disk.file() + ".older")[5], 4) << "the disk's own file is lost";
      EXPECT_FALSE(exists(rescued));
      EXPECT_NE(exitNote().find("what it held was kept as " + disk.file() + ".older"), std::string::npos);
      continue;
    }
    exitNote();
    startIn(game);
    EXPECT_EQ(ram()[5], 1) << "the start did not play on from the rescue\n" << sramStartNote() << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_EQ((uint8_t)fileText(disk.file())[5], 1) << out();
    EXPECT_EQ((uint8_t)fileText(disk.file() + ".older")[5], 4) << "the disk's own file is lost";
    EXPECT_FALSE(exists(rescued));
    exitNote();
  }
}

TEST_F(RescueFile, WhatBecameUnreadableInPlayIsLeftAsItIsAndItsRescueIsPlayedOnFromOnceItIsReadable) {
  // As a user (where the suite runs as root, the session runs as "nobody"):
  // the battery file behind a link, or its folder, made unreadable in play.
  // The rescue's record says what the game last read there, the file is
  // neither written over nor set aside, the box says what happened and the
  // step; with the file readable again the next start plays on from the
  // rescue.
  struct {
    const char* name;
    bool folder;       // the folder is made unreadable, else the file
    const char* told;  // a part of what the player is told in play ("@" is the file)
  } cases[] = {
      {"the battery file made unreadable", false,
       "The battery file @ cannot be read by this user now (Permission denied), so the game cannot tell whether "
       "another program changed it since the game read it, and it was left as it is."},
      {"its folder made unreadable", true, "The battery file @ could not be written (Permission denied)."},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string game = dir + "unread" + std::to_string(++n) + "/", rescued = scoped.dir + "qvz3-rescued.srm";
    const LinkedDisk disk(dir);
    ASSERT_EQ(system(("rm -rf '" + disk.disk + "'").c_str()), 0);
    ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(disk.disk.c_str(), 0755), 0);
    writeBytes(disk.file(), saveWith(4));
    ASSERT_EQ(symlink(disk.file().c_str(), (game + "qvz3.srm").c_str()), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    if (geteuid() == 0) {
      const std::string who = std::to_string(NobodyUser().uid) + ":" + std::to_string(NobodyUser().gid);
      ASSERT_EQ(system(("chown -hR " + who + " '" + game + "' '" + disk.disk + "' '" + scoped.dir + "'").c_str()), 0);
    }
    const std::string unreadable = c.folder ? disk.disk : disk.file();
    const std::string seen = inChild(true, [&] {
      std::string said;
      startIn(game);
      sramTick(snes, t += SRAM_LOOK_MS);
      gameSaves(5, 1);
      const std::string lastRead = fileText(disk.file());
      chmod(unreadable.c_str(), 0);
      gameSaves(5, 2);
      said += "rescued " + std::to_string(exists(rescued) ? (int)(uint8_t)fileText(rescued)[5] : -1) + "\n";
      std::string told = sramTakePlayNote();
      const size_t at = told.find("\nThey were written to ");
      said += told.substr(0, at) + "\n";
      said += "step " + std::to_string(told.find(c.folder ? "" : "make " + disk.file() + " readable to this user "
                                                                  "again") != std::string::npos) + "\n";
      gameWrites(5, 3);
      exitNote();
      said += fileText(rescued + ".where").substr(fileText(rescued + ".where").find("which held: ")) +
              "read " + heldText(std::vector<uint8_t>(lastRead.begin(), lastRead.end())) + "\n";
      chmod(unreadable.c_str(), c.folder ? 0755 : 0644);
      said += "file " + std::to_string((uint8_t)fileText(disk.file())[5]) + " bad " + std::to_string(exists(disk.file() + ".bad")) + "\n";
      startIn(game);
      said += "plays on from " + std::to_string(ram()[5]) + "\n";
      sramTick(snes, t += SRAM_LOOK_MS);
      said += "file " + std::to_string((uint8_t)fileText(disk.file())[5]) + " older " +
              std::to_string((uint8_t)fileText(disk.file() + ".older")[5]) + " rescue " + std::to_string(exists(rescued));
      exitNote();
      return said;
    });
    std::string told = c.told;
    told.replace(told.find('@'), 1, disk.file());
    const std::string crc = heldText(saveWith(1));
    EXPECT_EQ(seen, "rescued 2\n" + told + "\nstep 1\nwhich held: " + crc + "\nread " + crc + "\nfile 1 bad 0\nplays on from 3\n"
                        "file 3 older 1 rescue 0");
  }
}

TEST_F(BatteryFileName, WhateverHoldsTheBatteryFilesNameThePlayGoesToARescueAndTheThingStays) {
  struct {
    const char* name;
    std::function<void(const std::string& srm)> make;
    bool isFolder;       // what is there is a folder (with a file of the player's in it)
    const char* told;    // what the start calls it
  } cases[] = {
      {"a FIFO", [](const std::string& srm) { ASSERT_EQ(mkfifo(srm.c_str(), 0644), 0); }, false, "a FIFO, not a file"},
      {"a folder",
       [](const std::string& srm) {
         ASSERT_EQ(mkdir(srm.c_str(), 0755), 0);
         std::ofstream(srm + "/notes.txt") << "mine";
       },
       true, "a folder, not a file"},
      {"a link to a folder",
       [](const std::string& srm) {
         ASSERT_EQ(mkdir((srm + "-saves").c_str(), 0755), 0);
         std::ofstream(srm + "-saves/notes.txt") << "mine";
         ASSERT_EQ(symlink((srm + "-saves").c_str(), srm.c_str()), 0);
       },
       true, "a link to a folder"},
      {"a loop of links", [](const std::string& srm) { ASSERT_EQ(symlink(srm.c_str(), srm.c_str()), 0); }, false,
       "a loop of links"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string at = dir + "game" + std::to_string(++n) + "/", name = at + "qvz3.srm",
                      rescued = scoped.dir + "qvz3-rescued.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    c.make(name);
    struct stat before;
    ASSERT_EQ(lstat(name.c_str(), &before), 0);
    startIn(at);
    const std::string start = sramStartNote();
    EXPECT_NE(start.find(name + " is " + c.told), std::string::npos) << start;
    EXPECT_NE(start.find("the saves of this session are written to " + rescued + " instead"), std::string::npos)
        << start;
    EXPECT_EQ(start.find("not a regular file"), std::string::npos) << start;
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 1);
    gameWrites(5, 2);
    const std::string end = exitNote();
    EXPECT_EQ(fileText(rescued).size(), MKROM_SRAM_SIZE) << "the play is lost\n" << out();
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 2) << out();
    EXPECT_NE(end.find("They were written to " + rescued + " instead"), std::string::npos) << end;
    EXPECT_EQ(end.find("changed by another program"), std::string::npos) << end;
    // Left as it is: the same thing at the name, nothing renamed.
    struct stat after;
    ASSERT_EQ(lstat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    EXPECT_FALSE(exists(name + ".bad"));
    if (c.isFolder) {
      EXPECT_EQ(fileText(name + "/notes.txt"), "mine");
    }
    // The next start plays on from the rescue and keeps saving to it; once
    // the name is free again the play goes back to the battery file.
    gameWrites(5, 0);
    loadSram(snes);
    EXPECT_EQ(ram()[5], 2) << "the next start did not play on\n" << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 3);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 3) << out();
    EXPECT_FALSE(exists(scoped.dir + "qvz3-rescued2.srm")) << "a new rescue file each start";
    exitNote();
    ASSERT_EQ(system(("rm -rf '" + name + "'").c_str()), 0);
    gameWrites(5, 0);
    loadSram(snes);
    EXPECT_EQ(ram()[5], 3) << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_EQ((uint8_t)fileText(name)[5], 3) << out();
    EXPECT_FALSE(exists(rescued));
    exitNote();
  }
}

TEST_F(RescueFile, ABatteryFileThatCannotBeASaveNeverWinsOverARescue) {
  struct {
    const char* name;
    std::function<void(const std::string& srm)> make;
  } cases[] = {
      {"an empty file", [](const std::string& srm) { writeBytes(srm, {}); }},
      {"a file of the wrong size", [](const std::string& srm) { writeBytes(srm, {1, 2, 3}); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string at = dir + "unusable" + std::to_string(++n) + "/", rescued = scoped.dir + "qvz3-rescued.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    leaveRescue(scoped.dir, at, 7, "");
    // Made after the rescue's last save: its time says newer, its bytes
    // say it holds no play.
    c.make(at + "qvz3.srm");
    struct timespec past[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, rescued.c_str(), past, 0), 0);
    const std::string unusable = fileText(at + "qvz3.srm");
    startIn(at);
    EXPECT_EQ(ram()[5], 7) << "a new game in place of the rescue's\n" << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 7) << out();
    EXPECT_EQ(fileText(at + "qvz3.srm.bad"), unusable) << "the unusable file was not kept as it was";
    EXPECT_FALSE(exists(rescued));
    exitNote();
  }
}

TEST_F(BatteryFileName, OlderFilesKeptAsideAreTheNewestTwoWhateverNamesAreTaken) {
  struct {
    const char* name;
    std::function<void(const std::string& at)> take;
    int olderAfter;       // older files beside the battery file after the save
    bool newestKept;      // the newest older file there before is one of them
  } cases[] = {
      {"every name up to older999 taken by older files",
       [](const std::string& at) {
         for (int i = 1; i <= 999; i++) {
           const std::string name = at + "qvz3.srm.older" + (i == 1 ? std::string() : std::to_string(i));
           writeBytes(name, saveWith((uint8_t)(i % 200)));
           // older500 is the newest of them.
           struct timespec when[2] = {{1000000 + (i == 500 ? 5000 : i), 0}, {1000000 + (i == 500 ? 5000 : i), 0}};
           ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), when, 0), 0);
         }
       },
       2, true},
      {"the two names taken by folders",
       [](const std::string& at) {
         ASSERT_EQ(mkdir((at + "qvz3.srm.older").c_str(), 0755), 0);
         ASSERT_EQ(mkdir((at + "qvz3.srm.older2").c_str(), 0755), 0);
       },
       1, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string at = dir + "older" + std::to_string(++n) + "/", rescued = scoped.dir + "qvz3-rescued.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    const std::vector<uint8_t> older = saveWith(4);
    writeBytes(at + "qvz3.srm", older);
    leaveRescue(scoped.dir, at, 8, std::string(older.begin(), older.end()));
    c.take(at);
    const std::string newestBefore = fileText(at + "qvz3.srm.older500");
    startIn(at);
    EXPECT_EQ(ram()[5], 8) << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    // The saves came back to the folder, whatever names were taken.
    EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 8) << out();
    EXPECT_FALSE(exists(rescued)) << out();
    int files = 0;
    bool keptThis = false, keptNewest = false;
    for (int i = 1; i <= 999; i++) {
      const std::string name = at + "qvz3.srm.older" + (i == 1 ? std::string() : std::to_string(i));
      struct stat st;
      if (lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      files++;
      const std::string held = fileText(name);
      keptThis |= held == std::string(older.begin(), older.end());
      keptNewest |= !newestBefore.empty() && held == newestBefore;
    }
    EXPECT_EQ(files, c.olderAfter) << out();
    EXPECT_EQ(keptThis, c.olderAfter > 0) << "the file set aside is not among those kept";
    EXPECT_EQ(keptNewest, c.newestKept);
    const std::string end = exitNote();
    EXPECT_EQ(end.find("could not be moved aside"), std::string::npos) << end;
    struct stat st;
    if (c.olderAfter == 1) {
      EXPECT_TRUE(stat((at + "qvz3.srm.older").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << "a folder was moved";
    }
  }
}

TEST_F(RescueFile, ARescueOfAnEarlierVersionWithoutARecordIsNamedAtStartAndKept) {
  ScopedHome scoped;
  const std::string at = dir + "norecord/", rescued = scoped.dir + "qvz3-rescued.srm";
  ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
  writeBytes(rescued, saveWith(6));
  writeBytes(at + "qvz3.srm", saveWith(2));
  startIn(at);
  // Not played on from: it may be another folder's.
  EXPECT_EQ(ram()[5], 2) << out();
  const std::string start = sramStartNote();
  EXPECT_NE(start.find(rescued), std::string::npos) << start;
  EXPECT_NE(start.find("move " + at + "qvz3.srm elsewhere and copy " + rescued + " to " + at + "qvz3.srm"),
            std::string::npos)
      << start;
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 3);
  exitNote();
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 6) << "the earlier version's rescue was changed or removed";
  EXPECT_EQ((uint8_t)fileText(at + "qvz3.srm")[5], 3);
}

TEST_F(OtherUsersFolder, AnotherUsersFolderStaysItsOwnersEvenWhereThisUserMayWriteIt) {
  // The owner (root, where the suite runs as root) made the install
  // writable for others; "nobody" plays from it with a rescue of its own.
  if (geteuid() != 0) {
    GTEST_SKIP() << "this needs root to play as another user in root's folder";
  }
  ScopedHome scoped;
  const std::string rescued = scoped.dir + "qvz3-rescued.srm";
  const std::vector<uint8_t> owners = saveWith(0x41);
  writeBytes(srm, owners);
  leaveRescue(scoped.dir, dir, 0x51, std::string(owners.begin(), owners.end()));
  ASSERT_EQ(system(("chown -R nobody '" + scoped.dir + "'").c_str()), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod(srm.c_str(), 0666), 0);
  const std::string said = inChild(true, [&] {
    char notice[1600] = "";
    const bool locked = sramLockFolder(notice, sizeof notice);
    gameWrites(5, 0);
    loadSram(snes);
    const std::string start = sramStartNote();
    const int loaded = ram()[5];
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x52);
    gameWrites(5, 0x53);
    exitNote();
    sramUnlockFolder();
    return std::string(locked ? "locked" : "not locked") + "\nloaded " + std::to_string(loaded) + "\n" + start;
  });
  EXPECT_EQ(said.rfind("not locked\nloaded 81\n", 0), 0u) << said;
  EXPECT_NE(said.find("does not write in its folder " + dir.substr(0, dir.size() - 1) + " (it is root's)"),
            std::string::npos)
      << said;
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x53) << said;
  EXPECT_EQ(fileText(srm), std::string(owners.begin(), owners.end())) << "the owner's file was written";
  EXPECT_FALSE(exists(srm + ".older")) << "the owner's file was moved aside";
  EXPECT_FALSE(exists(dir + "qvz3.lock")) << "the other user locked the owner's folder";
  chmod(dir.c_str(), 0700);
}

TEST_F(RescueFile, AReadOnlyFolderWithoutALockFileMakesOnePromise) {
  ScopedHome scoped;
  const std::string at = dir + "ro/", rescued = scoped.dir + "qvz3-rescued.srm";
  Disk disk(at);
  if (!disk.mounted) {
    GTEST_SKIP() << "a read-only folder: " << disk.why;
  }
  struct {
    const char* name;
    bool rescue;  // an earlier session left a rescue of the folder
  } cases[] = {{"no rescue yet", false}, {"a rescue of the folder", true}};
  ASSERT_EQ(system(("mount -o remount,rw '" + at + "'").c_str()), 0);
  const std::vector<uint8_t> older = saveWith(4);
  writeBytes(at + "qvz3.srm", older);
  disk.readOnly();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rescue) leaveRescue(scoped.dir, at, 9, std::string(older.begin(), older.end()));
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
    baseRelease(sramFolders());
    char notice[1600] = "";
    const bool locked = sramLockFolder(notice, sizeof notice);
    EXPECT_TRUE(locked) << notice;
    EXPECT_STREQ(notice, "");
    gameWrites(5, 0);
    loadSram(snes);
    EXPECT_EQ(ram()[5], c.rescue ? 9 : 4) << out();
    const std::string start = sramStartNote();
    EXPECT_EQ(start.find("does not save"), std::string::npos) << start;
    EXPECT_EQ(start.find("at its first save"), std::string::npos) << start;
    EXPECT_NE(start.find("read-only"), std::string::npos) << start;
    EXPECT_NE(start.find(rescued), std::string::npos) << start;
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 0x20);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x20) << out();
    // Told once, at the start: no second box in play.
    EXPECT_EQ(sramTakePlayNote(), "");
    exitNote();
    sramUnlockFolder();
    // A second copy there is told apart from this one.
    ASSERT_TRUE(sramLockFolder(notice, sizeof notice));
    EXPECT_EQ(inChild(false, [&] {
                char second[1600] = "";
                return std::string(sramLockFolder(second, sizeof second) ? "locked" : second);
              }).find("Another copy of Quillmoor 3 is running from this folder"),
              0u);
    sramUnlockFolder();
    EXPECT_FALSE(exists(scoped.dir + "qvz3-rescued2.srm"));
  }
}

TEST_F(BatteryFileName, ABatteryFileReplacedInPlayByAFolderOrAFifoIsLeftAsItIs) {
  struct {
    const char* name;
    std::function<void(const std::string& srm)> make;
    const char* told;
  } cases[] = {
      {"a folder",
       [](const std::string& srm) {
         ASSERT_EQ(mkdir(srm.c_str(), 0755), 0);
         std::ofstream(srm + "/notes.txt") << "mine";
       },
       "is a folder, not a file"},
      {"a FIFO", [](const std::string& srm) { ASSERT_EQ(mkfifo(srm.c_str(), 0644), 0); }, "is a FIFO, not a file"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string at = dir + "replaced" + std::to_string(++n) + "/", name = at + "qvz3.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
    baseRelease(sramFolders());
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 1);
    ASSERT_EQ((uint8_t)fileText(name)[5], 1) << out();
    ASSERT_EQ(unlink(name.c_str()), 0);
    c.make(name);
    gameSaves(5, 2);
    const std::string end = exitNote();
    EXPECT_EQ((uint8_t)fileText(scoped.dir + "qvz3-rescued.srm")[5], 2) << "the play is lost\n" << out();
    EXPECT_NE(end.find(name + " " + c.told), std::string::npos) << end;
    EXPECT_EQ(end.find("changed by another program"), std::string::npos) << end;
    EXPECT_FALSE(exists(name + ".bad")) << "it was renamed";
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "it was replaced";
  }
}

namespace {

void setWritten(const std::string& path, time_t when) {
  struct timespec at[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), at, 0), 0);
}

}  // namespace

TEST_F(RescueFile, EveryRescueOfTheFolderIsToldAndItsStepLosesNothing) {
  // Two rescues of one folder (two sessions lost it in turn): the newer is
  // weighed against the battery file, the older is named in the box and the
  // log with a step that keeps every play; taking that step plays it.
  struct {
    const char* name;
    bool fileChangedSince;  // the battery file changed after both rescues
    uint8_t plays;          // what the start plays on from
  } cases[] = {{"the newer rescue wins", false, 8}, {"the battery file wins", true, 4}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string at = dir + "several" + std::to_string(++n) + "/", file = at + "qvz3.srm",
                      newer = scoped.dir + "qvz3-rescued.srm", older = scoped.dir + "qvz3-rescued2.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    const std::vector<uint8_t> before = saveWith(4);
    writeBytes(file, before);
    const std::string held =
        c.fileChangedSince ? std::string("other bytes") : std::string(before.begin(), before.end());
    leaveRescue(scoped.dir, at, 8, held, "qvz3-rescued.srm");
    leaveRescue(scoped.dir, at, 6, held, "qvz3-rescued2.srm");
    setWritten(newer, 2000000);
    setWritten(older, 1000000);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
    baseRelease(sramFolders());
    gameWrites(5, 0);
    out();
    loadSram(snes);
    EXPECT_EQ(ram()[5], c.plays) << out();
    const std::string start = sramStartNote(), said = out();
    EXPECT_NE(start.find("Your saved games in " + older + " were kept there by an earlier session, as " + file +
                         " could not be written then. The game does not play on from them, as they are older than "
                         "those in " + newer + ".\nThey are kept as they are: to play on from them, end the game, "
                         "move " + file + " elsewhere and copy " + older + " to " + file + "."),
              std::string::npos)
        << start;
    EXPECT_NE(said.find(older + ": not played on from, as they are older than those in " + newer + "; kept as it is"),
              std::string::npos)
        << said;
    // The newer one is told too where it is not played on from.
    EXPECT_EQ(start.find("copy " + newer + " to " + file) != std::string::npos, c.fileChangedSince) << start;
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, (uint8_t)(c.plays + 1));
    exitNote();
    const std::string olderBytes = fileText(older);
    const std::vector<uint8_t> six = saveWith(6);
    EXPECT_TRUE(olderBytes == std::string(six.begin(), six.end())) << "the older rescue was changed or removed";
    EXPECT_EQ(exists(newer), c.fileChangedSince) << "a rescue that was played on from stayed, or one not played went";
    // The step the box names: nothing of this session's play is lost, and
    // the next start plays on from the older rescue.
    ASSERT_EQ(rename(file.c_str(), (at + "mine.srm").c_str()), 0);
    writeBytes(file, std::vector<uint8_t>(olderBytes.begin(), olderBytes.end()));
    gameWrites(5, 0);
    loadSram(snes);
    EXPECT_EQ(ram()[5], 6) << out();
    EXPECT_EQ((uint8_t)fileText(at + "mine.srm")[5], c.plays + 1);
    exitNote();
  }
}

TEST_F(OtherUsersFolder, SavesNotPlayedOnFromAreToldWithAStepIntoThisUsersOwnFile) {
  // Another user's install: the saved games this user is told of are put in
  // place in this user's own rescue file, never in the owner's battery file.
  struct {
    const char* name;
    bool recorded;     // the kept saves are an older rescue of this folder (else an earlier version's)
    const char* kept;  // the file holding the saves not played on from
    const char* own;   // this user's own file
    int firstLoads;    // what the first session plays
  } cases[] = {
      {"saves an earlier version kept without a record", false, "qvz3-rescued.srm", "qvz3-rescued2.srm", 0x41},
      {"an older rescue beside the newer one", true, "qvz3-rescued2.srm", "qvz3-rescued.srm", 0x44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string kept = scoped.dir + c.kept, own = scoped.dir + c.own;
    const std::vector<uint8_t> owners = saveWith(0x41);
    chmod(dir.c_str(), 0755);
    writeBytes(srm, owners);
    if (c.recorded) {
      leaveRescue(scoped.dir, dir, 0x44, std::string(owners.begin(), owners.end()), c.own);
      leaveRescue(scoped.dir, dir, 0x33, std::string(owners.begin(), owners.end()), c.kept);
      setWritten(own, 2000000);
      setWritten(kept, 1000000);
    } else {
      writeBytes(kept, saveWith(0x33));
    }
    auto asThePlayer = [&] {
      if (geteuid() == 0) {
        ASSERT_EQ(system(("chown -R nobody '" + scoped.dir + "'").c_str()), 0);
      }
      ASSERT_EQ(chmod(dir.c_str(), geteuid() == 0 ? 0755 : 0555), 0);
    };
    asThePlayer();
    auto session = [&](uint8_t saves) {
      return inChild(true, [&] {
        gameWrites(5, 0);
        loadSram(snes);
        const std::string start = sramStartNote();
        const int loaded = ram()[5];
        sramTick(snes, t += SRAM_LOOK_MS);
        gameSaves(5, saves);
        exitNote();
        return "loaded " + std::to_string(loaded) + "\n" + start;
      });
    };
    const std::string first = session(0x51);
    EXPECT_EQ(first.rfind("loaded " + std::to_string(c.firstLoads) + "\n", 0), 0u) << first;
    EXPECT_NE(first.find("end the game, move " + own + " elsewhere and copy " + kept + " to " + own), std::string::npos)
        << first;
    EXPECT_EQ(first.find("to " + srm), std::string::npos) << "a step into the owner's file\n" << first;
    EXPECT_EQ((uint8_t)fileText(own)[5], 0x51) << first;
    // The step as told: this session's play is kept, the next start plays
    // on from the saves that were not played on from.
    ASSERT_EQ(rename(own.c_str(), (scoped.dir + "mine.srm").c_str()), 0);
    const std::string keptBytes = fileText(kept);
    writeBytes(own, std::vector<uint8_t>(keptBytes.begin(), keptBytes.end()));
    asThePlayer();
    const std::string second = session(0x61);
    EXPECT_EQ(second.rfind("loaded 51\n", 0), 0u) << second;
    EXPECT_EQ((uint8_t)fileText(scoped.dir + "mine.srm")[5], 0x51);
    EXPECT_EQ(fileText(srm), std::string(owners.begin(), owners.end())) << "the owner's saves were written";
    chmod(dir.c_str(), 0755);
  }
}

TEST_F(FolderLockInPlay, EachTextOfTheLockIsWordForWord) {
  // What a copy that may not write is told, at start, in play, in the log
  // and at the end, for each reason, whole.
  const std::string lock = dir + "qvz3.lock";
  // Whoever holds the folder, the play is kept in a rescue: where another
  // copy of the game writes the battery file, the next start weighs the two.
  const std::string rescued = dir + "home/qvz3-rescued.srm";
  const std::string meanwhile = "the saves of this session are written to " + rescued +
                                " instead, and the game plays on from them at its next start.";
  const std::string weighed = "the saves of this session are written to " + rescued + " instead, and the next start "
                              "plays on from whichever of them and the battery file was saved last, and keeps the "
                              "other.";
  const std::string other = "Another copy of Quillmoor 3 is running from this folder.\nThis copy does not write the "
                            "battery file while that copy runs: " + weighed + " Should that copy end while this one "
                            "plays, and the saved games not change meanwhile, this copy saves there from its next "
                            "save on.";
  const std::string setupRuns = "Setup is installing Quillmoor 3 in this folder right now.\nThis copy does not write "
                                "the battery file while setup runs: " + meanwhile + " Once setup is done, this copy "
                                "saves there from its next save on, unless the saved games changed meanwhile.";
  const std::string unlockable = "The lock file " + lock + " cannot be used (it is a link; the game locks only a file "
                                 "of its own), so a second copy of Quillmoor 3 in this folder could not be told from "
                                 "this one.\nThis copy does not write the battery file: " + meanwhile;
  // After an uninstall the game plays on from them once installed again;
  // after a purge, whose new install finds no battery file, it names them.
  const std::string uninstalled = "the game plays on from them at its first start once it is installed in this folder "
                                  "again.";
  const std::string purged = "a new install of the game in this folder names them at its first start.";
  auto uninstalling = [&](const std::string& after, const char* withFiles) {
    return "Setup is uninstalling Quillmoor 3 from this folder right now" + std::string(withFiles) + ".\nThis copy "
           "does not write the battery file: the saves of this session are written to " + rescued + " instead, and " +
           after;
  };
  auto keptIn = [&](const std::string& why, bool byAnotherCopy = false, const std::string& after = "") {
    return "Your saved games could not be written to " + srm + ": " + why + ".\nThey were written to " + rescued +
           " instead: " +
           (byAnotherCopy ? "the next start plays on from whichever of them and " + srm + " was saved last, and keeps "
                            "the other."
                          : !after.empty() ? after : "the game plays on from them at its next start.");
  };
  auto keptLine = [&](const std::string& why) {
    return srm + ": not written, " + why + "; the battery RAM is written to " + rescued + "\n";
  };
  struct {
    const char* name;
    bool setup;           // setup holds the folder, else another copy, else (neither) a link at the lock's name
    bool otherWrites;     // the other one changes the battery file, then ends
    std::string notice;   // at the start
    std::string end;      // the box at the end
    const char* setupDoes = "";  // the line of setup's lock
  } atStart[] = {
      {"another copy runs to the end", false, false, other,
       keptIn("another copy of the game runs from this folder", true)},
      {"setup runs to the end", true, false, setupRuns, keptIn("setup is installing the game in this folder")},
      // Told as it was first kept: the rescue's note is told once.
      {"the other copy saved meanwhile", false, true, other,
       keptIn("another copy of the game runs from this folder", true)},
      {"setup changed the saved games", true, true, setupRuns,
       keptIn("setup is installing the game in this folder")},
      {"setup uninstalls", true, false, uninstalling(uninstalled, ""),
       keptIn("setup is uninstalling the game from this folder", false, uninstalled), SETUP_LOCK_UNINSTALL},
      {"setup uninstalls with the player's files", true, false,
       uninstalling(purged, ", and the player's files with it"),
       keptIn("setup is uninstalling the game and the player's files from this folder", false, purged),
       SETUP_LOCK_PURGE},
  };
  for (const auto& c : atStart) {
    SCOPED_TRACE(c.name);
    startWithoutBatteryFile();
    Holder holder(c.setup, dir, c.setupDoes);
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    EXPECT_EQ(std::string(notice), c.notice);
    gameSaves(5, 0x44);
    if (c.otherWrites) {
      writeBytes(srm, std::vector<uint8_t>(MKROM_SRAM_SIZE, 0x33));
      holder.reset();
      gameSaves(5, 0x45);
    }
    out();
    gameWrites(5, 0x47);
    EXPECT_EQ(exitNote(), c.end);
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x47);
    holder.reset();
    sramUnlockFolder();
    remove((dir + ".qvz3-setup.lock").c_str());
    ASSERT_EQ(system(("rm -f '" + rescued + "'*").c_str()), 0);
  }
  {
    SCOPED_TRACE("a link at the lock file's name");
    remove(lock.c_str());
    ASSERT_EQ(symlink("/dev/null", lock.c_str()), 0);
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    EXPECT_EQ(std::string(notice), unlockable);
    loadSram(snes);
    out();
    gameWrites(5, 0x48);
    EXPECT_EQ(exitNote(), keptIn("the folder could not be locked against a second copy"));
    EXPECT_EQ(out(), keptLine("the folder could not be locked against a second copy"));
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x48);
    sramUnlockFolder();
    ASSERT_EQ(remove(lock.c_str()), 0);
    ASSERT_EQ(system(("rm -f '" + rescued + "'*").c_str()), 0);
  }
  // The lock file removed in play, and then locked by another, or no longer
  // to be had: told in play and at the end.
  struct {
    const char* name;
    bool setup, link;  // setup locks a new one; else a link is put at its name, else another copy locks it
    std::string told, log;
    const char* setupDoes = "";  // the line of setup's lock
    std::string after = "";      // what becomes of the rescue's saves, where not the usual
  } inPlay[] = {
      {"another copy took it", false, false,
       "The lock file " + lock + " was removed while the game ran, and another copy of Quillmoor 3 in this folder "
       "has locked a new one since.\nThis copy stopped writing the battery file: " + weighed,
       "another copy of the game took the folder after its lock file was removed"},
      {"setup took it", true, false,
       "The lock file " + lock + " was removed while the game ran, and setup, installing the game in this folder, "
       "has locked a new one since.\nThis copy stopped writing the battery file: " + meanwhile,
       "setup took the folder after its lock file was removed"},
      {"setup took it to uninstall", true, false,
       "The lock file " + lock + " was removed while the game ran, and setup, uninstalling the game from this "
       "folder, has locked a new one since.\nThis copy stopped writing the battery file: the saves of this session "
       "are written to " + rescued + " instead, and " + uninstalled,
       "setup took the folder after its lock file was removed, to uninstall the game", SETUP_LOCK_UNINSTALL,
       uninstalled},
      {"setup took it to uninstall with the player's files", true, false,
       "The lock file " + lock + " was removed while the game ran, and setup, uninstalling the game and the player's "
       "files from this folder, has locked a new one since.\nThis copy stopped writing the battery file: the saves "
       "of this session are written to " + rescued + " instead, and " + purged,
       "setup took the folder after its lock file was removed, to uninstall the game and the player's files",
       SETUP_LOCK_PURGE, purged},
      {"a link put in its place", false, true,
       "The lock file " + lock + " was removed while the game ran and cannot be used again (it is a link; the game "
       "locks only a file of its own), so a second copy of Quillmoor 3 in this folder could not be told from this "
       "one.\nThis copy stopped writing the battery file: " + meanwhile,
       "the folder could not be locked again after its lock file was removed"},
  };
  for (const auto& c : inPlay) {
    SCOPED_TRACE(c.name);
    remove(srm.c_str());
    gameWrites(5, 0);
    loadSram(snes);
    ASSERT_NO_FATAL_FAILURE(holdTheFolderAndSave());
    ASSERT_EQ(remove(lock.c_str()), 0);
    std::unique_ptr<Copy> copy;
    std::unique_ptr<SetupHolds> setup;
    if (c.setup) setup = std::make_unique<SetupHolds>(dir, c.setupDoes);
    else if (c.link) {
      ASSERT_EQ(symlink("/dev/null", lock.c_str()), 0);
    } else {
      copy = std::make_unique<Copy>(false);
    }
    out();
    gameSaves(5, 2);
    // Whoever took it, the play goes on in a rescue.
    const bool byAnotherCopy = !c.setup && !c.link;
    EXPECT_EQ(sramTakePlayNote(), c.told + "\n\n" + keptIn(c.log, byAnotherCopy, c.after));
    EXPECT_EQ(out(), lock + ": removed or replaced while the game ran; the battery file is not written: " + c.log +
                         "\n" + keptLine(c.log) + "battery RAM saved (the game changed it)\n");
    EXPECT_EQ(exitNote(), keptIn(c.log, byAnotherCopy, c.after));
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 2);
    ASSERT_EQ(system(("rm -f '" + rescued + "'*").c_str()), 0);
    copy.reset();
    setup.reset();
    sramUnlockFolder();
    held = false;
    remove(lock.c_str());
    remove((dir + ".qvz3-setup.lock").c_str());
  }
  // Another copy or setup held the folder at start and let go before a
  // later save: this copy took over.
  struct {
    const char* name;
    bool setup;
    const char* end;  // the box at the end, around the time it took over
  } tookOver[] = {
      {"the other copy ended", false,
       "The other copy of Quillmoor 3 in this folder had ended by [0-9][0-9]:[0-9][0-9]:[0-9][0-9], so this copy "
       "saved the battery RAM from then on, with all of its play\\."},
      {"setup finished", true,
       "Setup had finished installing Quillmoor 3 in this folder by [0-9][0-9]:[0-9][0-9]:[0-9][0-9], so this copy "
       "saved the battery RAM from then on, with all of its play\\."},
  };
  for (const auto& c : tookOver) {
    SCOPED_TRACE(c.name);
    startWithoutBatteryFile();
    Holder holder(c.setup, dir);
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    holder.reset();
    gameSaves(5, 0x49);
    const std::string end = exitNote();
    EXPECT_TRUE(std::regex_match(end, std::regex(c.end))) << end;
    sramUnlockFolder();
    remove((dir + ".qvz3-setup.lock").c_str());
  }
}

TEST_F(RescueFile, TheStartSaysWhatTheBatteryFileBesideARescueHolds) {
  // Told by its bytes, not its time: the file beside the rescue played on
  // from is older saves, holds none the game can use, or holds the same.
  const std::vector<uint8_t> before = saveWith(4);
  struct {
    const char* name;
    std::vector<uint8_t> file;  // the battery file there at start
    const char* said;           // what the box says of it, after the folder's path
  } cases[] = {
      {"the older saves the rescue began from", before, "; they are newer than "},
      {"an empty file", {}, "; {file} cannot be used (0 bytes, not the size of this game's battery RAM)"},
      {"the rescue's own saves", saveWith(7), "; {file} holds the same saved games"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    const std::string at = dir + "beside" + std::to_string(++n) + "/", file = at + "qvz3.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    leaveRescue(scoped.dir, at, 7, std::string(before.begin(), before.end()));
    writeBytes(file, c.file);
    startIn(at);
    EXPECT_EQ(ram()[5], 7) << out();
    std::string said = c.said;
    if (said.find("{file}") != std::string::npos) said.replace(said.find("{file}"), 6, file);
    const std::string start = sramStartNote();
    EXPECT_NE(start.find(" could not be written then" + said), std::string::npos) << start;
    EXPECT_EQ(start.find("newer than") != std::string::npos, c.file == before) << start;
    exitNote();
  }
}

TEST_F(FolderLockInPlay, ASecondCopyDoesNotTakeOverWhereTheOtherSavedToARescue) {
  // The other copy's saves went to a rescue file (its battery file's disk
  // not mounted): it saved all the same, so this copy, which started from
  // older saved games, never writes over them.
  struct {
    const char* name;
    bool thisFolders;  // the rescue made meanwhile stands in for this folder's battery file
    bool takesOver;
  } cases[] = {{"a rescue of this folder made meanwhile", true, false},
               {"a rescue of another folder made meanwhile", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    startWithoutBatteryFile();
    auto other = std::make_unique<Copy>(false);
    ASSERT_TRUE(other->locked) << other->notice;
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    gameSaves(5, 0x44);
    // This copy's own play is in the first rescue; the other's is the next.
    const std::string own = scoped.dir + "qvz3-rescued.srm", others = scoped.dir + "qvz3-rescued2.srm";
    EXPECT_EQ((uint8_t)fileText(own)[5], 0x44);
    leaveRescue(scoped.dir, c.thisFolders ? dir : dir + "elsewhere/", 0x55, "", "qvz3-rescued2.srm");
    other.reset();
    out();
    gameSaves(5, 0x46);
    gameWrites(5, 0x47);
    const std::string end = exitNote(), said = out();
    EXPECT_EQ(written(), c.takesOver) << said << end;
    if (!c.takesOver) {
      EXPECT_NE(said.find("free now, but " + others + " was written since this copy started; this copy does not "
                          "write the battery file, and its saves go on to its rescue file"),
                std::string::npos)
          << said;
      EXPECT_EQ((uint8_t)fileText(own)[5], 0x47) << "this copy's play is not kept";
    } else {
      EXPECT_FALSE(exists(own)) << "the rescue stays beside the battery file that took its play";
    }
    EXPECT_EQ((uint8_t)fileText(others)[5], 0x55) << "the other copy's saves were written over";
    sramUnlockFolder();
  }
}

TEST_F(BatteryFileName, ASecondCopyIsPromisedNothingOfWhereItsSavesGo) {
  // It does not save while the other copy runs: the start says what it
  // found, and no place its saves would go to.
  struct {
    const char* name;
    std::function<void(const std::string& srm)> make;
    bool rescue;  // an earlier session left a rescue of the folder
    const char* told;
  } cases[] = {
      {"a FIFO", [](const std::string& srm) { ASSERT_EQ(mkfifo(srm.c_str(), 0644), 0); }, false,
       " is a FIFO, not a file"},
      {"a link into a folder that is not there",
       [](const std::string& srm) { ASSERT_EQ(symlink((srm + "-disk/qvz3.srm").c_str(), srm.c_str()), 0); }, false,
       ", in a folder that is not there"},
      {"a link to no file",
       [](const std::string& srm) {
         ASSERT_EQ(mkdir((srm + "-disk").c_str(), 0755), 0);
         ASSERT_EQ(symlink((srm + "-disk/qvz3.srm").c_str(), srm.c_str()), 0);
       },
       false, ", where there is no file"},
      {"a file of the wrong size", [](const std::string& srm) { writeBytes(srm, {1, 2, 3}); }, false,
       "could not be loaded"},
      {"a rescue of the folder, no battery file", [](const std::string&) {}, true,
       " were kept there by an earlier session"},
      {"a rescue of the folder, a FIFO at the name",
       [](const std::string& srm) { ASSERT_EQ(mkfifo(srm.c_str(), 0644), 0); }, true,
       ", so your saved games are kept in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome scoped;
    ASSERT_EQ(system(("rm -rf '" + srm + "' '" + srm + "-disk'").c_str()), 0);
    c.make(srm);
    if (c.rescue) leaveRescue(scoped.dir, dir, 7, "");
    const std::unique_ptr<Copy> other = startBesideAnotherCopy();
    EXPECT_EQ(ram()[5], c.rescue ? 7 : 0) << out();
    const std::string start = sramStartNote();
    EXPECT_NE(start.find(c.told), std::string::npos) << start;
    for (const char* promise : {"written to", "writes them", "first save", "saves there"})
      EXPECT_EQ(start.find(promise), std::string::npos) << promise << "\n" << start;
    sramUnlockFolder();
  }
}

TEST_F(RescueFile, AnOlderRescueThatCannotBePlayedOnFromIsToldWhy) {
  ScopedHome scoped;
  const std::string at = dir + "unplayable/", newer = scoped.dir + "qvz3-rescued.srm",
                    older = scoped.dir + "qvz3-rescued2.srm";
  ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
  leaveRescue(scoped.dir, at, 8, "", "qvz3-rescued.srm");
  leaveRescue(scoped.dir, at, 6, "", "qvz3-rescued2.srm");
  writeBytes(older, {1, 2, 3});
  setWritten(newer, 2000000);
  setWritten(older, 1000000);
  startIn(at);
  EXPECT_EQ(ram()[5], 8) << out();
  const std::string start = sramStartNote();
  EXPECT_NE(start.find("Your saved games in " + older + " were kept there by an earlier session, as " + at +
                       "qvz3.srm could not be written then. The game does not play on from them, as they are 3 bytes, "
                       "not the size of this game's battery RAM."),
            std::string::npos)
      << start;
  EXPECT_EQ(start.find("older than those in"), std::string::npos) << start;
  // Copied to the battery file it would put a file the game cannot load in
  // place of one it can: no step says to.
  EXPECT_EQ(start.find("copy " + older), std::string::npos) << start;
  exitNote();
  EXPECT_EQ(fileText(older), std::string("\x01\x02\x03")) << "the unusable rescue was changed or removed";
}

namespace {

// A rescue as an earlier session of folder leaves it, standing in for the
// battery file battery, which held held then (byte 5 of the rescue = value).
void leaveRescueOf(const std::string& home, const std::string& folder, const std::string& battery, uint8_t value,
                   const std::vector<uint8_t>& held, const std::string& name = "qvz3-rescued.srm") {
  writeBytes(home + name, saveWith(value));
  char heldText[64];
  snprintf(heldText, sizeof heldText, "%zu bytes, CRC-32 %08x", held.size(), (unsigned)crc32(held.data(), held.size()));
  std::ofstream(home + name + ".where") << "Quillmoor 3 saved games kept here for\nfolder: " << folder
                                        << "\nbattery file: " << battery << "\nwhich held: " << heldText << "\n";
}

}  // namespace

TEST_F(RescueFile, ARescueIsFoundWhereverTheSavesPlaceMovedAndEveryOtherIsNamed) {
  // A session lost its battery file's place and kept its play in a rescue;
  // then the player moved things. Wherever the battery file's name leads
  // now, the rescue whose record is this folder's or this battery file's is
  // played on from; one of another place is named with a step that loses
  // nothing.
  struct Row {
    const char* name;
    // Makes the folder as the earlier session had it (at: the game's folder
    // then, disk: another place) and returns the record's battery file.
    std::function<std::string(const std::string& at, const std::string& disk)> before;
    // What the player did since; returns the folder the game starts from.
    std::function<std::string(const std::string& at, const std::string& disk)> move;
    uint8_t plays;      // what the start plays on from: 8 the rescue, 4 the battery file
    const char* named;  // a part of the start's note about the rescue ("" for none)
    SramRescueOf of;    // whose the rule says it is (as setup is told too)
    // The record's folder and battery file as that session spelled them
    // (by default as the test names them).
    std::function<std::pair<std::string, std::string>(const std::string& folder, const std::string& battery)>
        spelled = nullptr;
  };
  const std::vector<uint8_t> saved = saveWith(4);
  auto linkToDisk = [&](const std::string& at, const std::string& disk) {
    writeBytes(disk + "qvz3.srm", saved);
    EXPECT_EQ(symlink((disk + "qvz3.srm").c_str(), (at + "qvz3.srm").c_str()), 0);
    return disk + "qvz3.srm";
  };
  auto fileInFolder = [&](const std::string& at, const std::string&) {
    writeBytes(at + "qvz3.srm", saved);
    return at + "qvz3.srm";
  };
  auto linkReplacedByACopy = [&](const std::string& at, const std::string& disk) {
    EXPECT_EQ(remove((at + "qvz3.srm").c_str()), 0);
    writeBytes(at + "qvz3.srm", saved);
    EXPECT_EQ(system(("rm -rf '" + disk + "'").c_str()), 0);
    return at;
  };
  auto folderMoved = [&](const std::string& at, const std::string&) {
    const std::string moved = at.substr(0, at.size() - 1) + "-moved/";
    EXPECT_EQ(rename(at.c_str(), moved.c_str()), 0);
    return moved;
  };
  const char* const notAsRecorded =
      " held when they were kept: it was changed since, or this is another folder at that path (a disk mounted "
      "there, or a new copy of the game where one was moved away).\nThey are kept as they are: to play on from "
      "them, end the game, move ";
  // A folder in place whose name holds a tab: a record prints it escaped,
  // a name no path leads to.
  auto tabbed = [](const std::string& place) {
    const std::string folder = place + "tab\there/";
    EXPECT_EQ(mkdir(folder.c_str(), 0755), 0);
    return folder;
  };
  const Row rows[] = {
      {"the link replaced by a copy of its file", linkToDisk,
       linkReplacedByACopy,
       8, "", SramRescueOf::ThisFolder},
      {"the link pointed at another place", linkToDisk,
       [&](const std::string& at, const std::string& disk) {
         const std::string other = disk.substr(0, disk.size() - 1) + "-new/";
         EXPECT_EQ(rename(disk.c_str(), other.c_str()), 0);
         EXPECT_EQ(remove((at + "qvz3.srm").c_str()), 0);
         EXPECT_EQ(symlink((other + "qvz3.srm").c_str(), (at + "qvz3.srm").c_str()), 0);
         return at;
       },
       8, "", SramRescueOf::ThisFolder},
      {"the file moved elsewhere and linked back", fileInFolder,
       [&](const std::string& at, const std::string& disk) {
         EXPECT_EQ(rename((at + "qvz3.srm").c_str(), (disk + "qvz3.srm").c_str()), 0);
         EXPECT_EQ(symlink((disk + "qvz3.srm").c_str(), (at + "qvz3.srm").c_str()), 0);
         return at;
       },
       8, "", SramRescueOf::ThisFolder},
      // A moved folder cannot be told from a copy that holds the same
      // saves while the original is away: neither takes the rescue.
      {"the game's folder moved, or copied with the original away", fileInFolder,
       folderMoved,
       4, "qvz3.srm holds what that folder's battery file held when they were kept: this folder may be that one "
          "moved here, or a copy of it. The game does not play on from them, as they may be that folder's, and keeps "
          "them as they are: to play on from them here, end the game, move ", SramRescueOf::CouldBeOther},
      {"a copy made with hard links beside the folder", fileInFolder,
       [&](const std::string& at, const std::string&) {
         const std::string copy = at.substr(0, at.size() - 1) + "-copy/";
         EXPECT_EQ(mkdir(copy.c_str(), 0755), 0);
         EXPECT_EQ(link((at + "qvz3.srm").c_str(), (copy + "qvz3.srm").c_str()), 0);
         return copy;
       },
       4, "The game started from that folder plays on from them; this one keeps them as they are.", SramRescueOf::OtherFolder},
      {"this folder by another path, the file that was its battery file gone", linkToDisk,
       linkReplacedByACopy,
       8, "", SramRescueOf::ThisFolder,
       [&](const std::string& folder, const std::string& battery) {
         // A link to the folder above, and a step down and up again.
         const std::string above = folder.substr(0, folder.rfind('/', folder.size() - 2) + 1);
         const std::string name = folder.substr(above.size()), via = above + "via-" + name;
         EXPECT_EQ(symlink(above.c_str(), via.substr(0, via.size() - 1).c_str()), 0);
         return std::make_pair(via + name + "../" + name, battery);
       }},
      {"this battery file by another path, the folder moved", linkToDisk,
       folderMoved,
       8, "", SramRescueOf::ThisFolder,
       [&](const std::string& folder, const std::string& battery) {
         const std::string disk = battery.substr(0, battery.rfind('/') + 1);
         return std::make_pair(folder, disk + "../" + disk.substr(disk.rfind('/', disk.size() - 2) + 1) + "qvz3.srm");
       }},
      {"a folder this user cannot look at (a loop of links on its path)", fileInFolder,
       folderMoved,
       4, "which this user cannot reach now (Too many levels of symbolic links). The game started from that folder "
          "plays on from them; this one does not, and keeps them as they are: to play on from them here, end the "
          "game, move ",
       SramRescueOf::OtherFolder,
       [&](const std::string& folder, const std::string&) {
         const std::string loop = folder.substr(0, folder.size() - 1) + "-loop";
         EXPECT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
         return std::make_pair(loop + "/game/", loop + "/game/qvz3.srm");
       }},
      {"the game's folder moved, its battery file a link to a disk", linkToDisk,
       folderMoved,
       8, "", SramRescueOf::ThisFolder},
      {"another folder's rescue, that folder there", fileInFolder,
       [&](const std::string&, const std::string& disk) {
         // A second install of the game, started instead of the first.
         const std::string other = disk.substr(0, disk.size() - 1) + "-game/";
         EXPECT_EQ(mkdir(other.c_str(), 0755), 0);
         writeBytes(other + "qvz3.srm", saved);
         return other;
       },
       4, "The game started from that folder plays on from them; this one keeps them as they are.", SramRescueOf::OtherFolder},
      {"another folder's rescue, that folder there, its file's disk not", linkToDisk,
       [&](const std::string&, const std::string& disk) {
         EXPECT_EQ(system(("rm -rf '" + disk + "'").c_str()), 0);
         const std::string other = disk.substr(0, disk.size() - 1) + "-game/";
         EXPECT_EQ(mkdir(other.c_str(), 0755), 0);
         writeBytes(other + "qvz3.srm", saved);
         return other;
       },
       4, "The game started from that folder plays on from them; this one keeps them as they are.",
       SramRescueOf::OtherFolder},
      {"this folder, a tab in its name, as the record prints it, its battery file's place gone",
       [&](const std::string& at, const std::string& disk) {
         writeBytes(tabbed(at) + "qvz3.srm", saved);
         return disk + "gone/qvz3.srm";
       },
       [&](const std::string& at, const std::string&) { return at + "tab\there/"; },
       8, "", SramRescueOf::ThisFolder,
       [&](const std::string& folder, const std::string& battery) {
         return std::make_pair(printable((folder + "tab\there/").c_str()), battery);
       }},
      {"this battery file, a tab in its folder's name, as the record prints it, the folder moved",
       [&](const std::string& at, const std::string& disk) {
         const std::string file = tabbed(disk) + "qvz3.srm";
         writeBytes(file, saved);
         EXPECT_EQ(symlink(file.c_str(), (at + "qvz3.srm").c_str()), 0);
         return file;
       },
       folderMoved,
       8, "", SramRescueOf::ThisFolder,
       [&](const std::string& folder, const std::string& battery) {
         return std::make_pair(folder, printable(battery.c_str()));
       }},
      {"a folder not there any more whose battery file is still elsewhere, holding what this one holds", linkToDisk,
       [&](const std::string& at, const std::string& disk) {
         const std::string moved = folderMoved(at, disk);
         EXPECT_EQ(remove((moved + "qvz3.srm").c_str()), 0);
         writeBytes(moved + "qvz3.srm", saved);
         return moved;
       },
       4, "which is not there any more. The game does not play on from them, and keeps them as they are: to play on "
          "from them here, end the game, move ", SramRescueOf::OtherFolder},
      // The same path, another folder: the battery file there is not the
      // one the record says, nor written since.
      {"a disk mounted over the game's folder's path, another copy of the game on it", fileInFolder,
       [&](const std::string& at, const std::string&) {
         EXPECT_EQ(rename(at.c_str(), (at.substr(0, at.size() - 1) + "-unmounted").c_str()), 0);
         EXPECT_EQ(mkdir(at.c_str(), 0755), 0);
         writeBytes(at + "qvz3.srm", saveWith(3));
         const struct timespec past[2] = {{1000000, 0}, {1000000, 0}};
         EXPECT_EQ(utimensat(AT_FDCWD, (at + "qvz3.srm").c_str(), past, 0), 0);
         return at;
       },
       3, notAsRecorded, SramRescueOf::NotAsRecorded},
      {"a new copy of the game at the path of one moved away", fileInFolder,
       [&](const std::string& at, const std::string& disk) {
         folderMoved(at, disk);
         EXPECT_EQ(mkdir(at.c_str(), 0755), 0);
         return at;
       },
       0, notAsRecorded, SramRescueOf::NotAsRecorded},
      {"a folder not there any more whose file did not come here", fileInFolder,
       [&](const std::string& at, const std::string&) {
         const std::string moved = at.substr(0, at.size() - 1) + "-moved/";
         EXPECT_EQ(rename(at.c_str(), moved.c_str()), 0);
         writeBytes(moved + "qvz3.srm", saveWith(3));
         return moved;
       },
       3, "which is not there any more. The game does not play on from them, and keeps them as they are: to play on "
          "from them here, end the game, move ", SramRescueOf::OtherFolder},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScopedHome scoped;
    const std::string at = dir + "game" + std::to_string(++n) + "/", disk = dir + "disk" + std::to_string(n) + "/";
    const std::string rescued = scoped.dir + "qvz3-rescued.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    const std::string battery = r.before(at, disk);
    const auto [folder, file] = r.spelled ? r.spelled(at, battery) : std::make_pair(at, battery);
    leaveRescueOf(scoped.dir, folder, file, 8, saved);
    const std::string from = r.move(at, disk);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", from.c_str());
    baseRelease(sramFolders());
    const std::vector<SramHomeRescue> seen = sramHomeRescues(sramFolders());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, rescued);
    EXPECT_EQ(seen[0].record, rescued + ".where");
    EXPECT_EQ((int)seen[0].of, (int)r.of);
    gameWrites(5, 0);
    out();
    loadSram(snes);
    const std::string start = sramStartNote(), said = out();
    EXPECT_EQ(ram()[5], r.plays) << start << said;
    if (r.plays == 8) {
      EXPECT_NE(start.find("Your saved games in " + rescued + " were kept there by an earlier session"),
                std::string::npos)
          << start;
      // Played on from: the battery file gets the rescue's play and the
      // rescue goes.
      sramTick(snes, t += SRAM_LOOK_MS);
      EXPECT_EQ((uint8_t)fileText(from + "qvz3.srm")[5], 8) << out();
      EXPECT_FALSE(exists(rescued));
    } else {
      EXPECT_NE(start.find(rescued), std::string::npos) << "the rescue was not named:\n" << start;
      EXPECT_NE(start.find(r.named), std::string::npos) << start;
      EXPECT_EQ((uint8_t)fileText(rescued)[5], 8) << "the rescue not played on from was changed";
    }
    exitNote();
  }
}

// A home renamed since (mv h1 h1b) took along the game's folder in it and
// the rescue beside it: the record names the folder by its path in the old
// home, which is gone. Where the battery file holds what the record says,
// the rescue is this folder's and played on from; where it holds other
// saves, it may be another folder's; where the old home is still there (a
// copy of the home was made), that home's folder is the one it names.
TEST_F(RescueFile, ARescueOfAHomeRenamedSinceIsThisFoldersByWhatItsBatteryFileHolds) {
  const std::vector<uint8_t> saved = saveWith(4);
  struct {
    const char* name;
    const char* move;       // how the home came to its new name
    uint8_t battery;        // what the battery file there holds (4: what the record says)
    SramRescueOf of;
    uint8_t plays;          // 8 the rescue, else the battery file's
  } rows[] = {
      {"renamed, the battery file as the record says", "mv", 4, SramRescueOf::ThisFolder, 8},
      {"renamed, the battery file changed since", "mv", 3, SramRescueOf::NotAsRecorded, 3},
      {"copied, the old home still there", "cp -a", 4, SramRescueOf::OtherFolder, 4},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScopedHome scoped;
    const std::string h1 = scoped.dir + "h" + std::to_string(++n) + "/", h1b = scoped.dir + "h" + std::to_string(n) + "b/";
    const std::string down = ".local/share/qvz3/";
    ASSERT_EQ(system(("mkdir -p '" + h1 + down + "'").c_str()), 0);
    writeBytes(h1 + down + "qvz3.srm", saved);
    leaveRescueOf(h1, h1 + down, h1 + down + "qvz3.srm", 8, saved);
    ASSERT_EQ(system((std::string(r.move) + " '" + h1.substr(0, h1.size() - 1) + "' '" + h1b.substr(0, h1b.size() - 1) + "'").c_str()), 0);
    writeBytes(h1b + down + "qvz3.srm", saveWith(r.battery));
    setenv("HOME", h1b.c_str(), 1);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", (h1b + down).c_str());
    baseRelease(sramFolders());
    const std::vector<SramHomeRescue> seen = sramHomeRescues(sramFolders());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, h1b + "qvz3-rescued.srm");
    EXPECT_EQ((int)seen[0].of, (int)r.of);
    gameWrites(5, 0);
    out();
    loadSram(snes);
    const std::string start = sramStartNote(), said = out();
    EXPECT_EQ(ram()[5], r.plays) << start << said;
    if (r.plays == 8) {
      sramTick(snes, t += SRAM_LOOK_MS);
      EXPECT_EQ((uint8_t)fileText(h1b + down + "qvz3.srm")[5], 8) << out();
      EXPECT_FALSE(exists(h1b + "qvz3-rescued.srm"));
    } else {
      EXPECT_EQ((uint8_t)fileText(h1b + "qvz3-rescued.srm")[5], 8) << "the rescue not played on from was changed";
    }
    exitNote();
  }
}

namespace {

// The game's folder and the home folder made a user's ("nobody"'s where the
// suite runs as root, with a link of the game's folder's), and a folder
// beside them (locked, its contents made already) that this user may not
// look into.
void aUserBesideALockedFolder(const std::string& top, const std::string& game, const std::string& home,
                              const std::string& locked) {
  ASSERT_EQ(chmod(top.c_str(), 0755), 0);
  if (geteuid() == 0) {
    struct stat st;
    if (lstat((game + "qvz3.srm").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      ASSERT_EQ(lchown((game + "qvz3.srm").c_str(), NobodyUser().uid, NobodyUser().gid), 0);
    }
    ASSERT_EQ(chown(game.c_str(), NobodyUser().uid, NobodyUser().gid), 0);
    ASSERT_EQ(chown(home.c_str(), NobodyUser().uid, NobodyUser().gid), 0);
    // The rescues there are that user's: only a user's own file is a rescue of theirs.
    const int fd = open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::vector<std::string> names = folderEntriesAt(fd);
    close(fd);
    for (const std::string& name : names) {
      if (name != "." && name != "..") {
        ASSERT_EQ(lchown((home + name).c_str(), NobodyUser().uid, NobodyUser().gid), 0);
      }
    }
  }
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
}

}  // namespace

TEST_F(RescueFile, ARescueOfAFolderThisUserCannotReachIsAnotherFoldersAndNotCalledGone) {
  // The folder the record names is there, in a folder this user may not
  // look into: that folder's, whatever this folder's battery file holds, and
  // named as out of reach (as a user: where the suite runs as root, the start
  // runs as "nobody").
  ScopedHome scoped;
  const std::string game = dir + "reach/", locked = dir + "locked/", rescued = scoped.dir + "qvz3-rescued.srm";
  ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((locked + "game/").c_str(), 0755), 0);
  writeBytes(locked + "game/qvz3.srm", saveWith(4));
  writeBytes(game + "qvz3.srm", saveWith(4));
  leaveRescueOf(scoped.dir, locked + "game/", locked + "game/qvz3.srm", 8, saveWith(4));
  ASSERT_NO_FATAL_FAILURE(aUserBesideALockedFolder(dir, game, scoped.dir, locked));
  const std::string seen = inChild(true, [&] {
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", game.c_str());
    baseRelease(sramFolders());
    const std::vector<SramHomeRescue> all = sramHomeRescues(sramFolders());
    gameWrites(5, 0);
    loadSram(snes);
    return std::string(all.size() == 1 && all[0].of == SramRescueOf::OtherFolder ? "another folder's" : "not that") +
           "\nplays " + std::to_string(ram()[5]) + "\n" + sramStartNote();
  });
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(seen.rfind("another folder's\nplays 4\n", 0), 0u) << seen;
  EXPECT_NE(seen.find("Your home folder holds saved games in " + rescued + ", kept there by an earlier session of the "
                      "game's folder " + locked + "game, which this user cannot reach now (Permission denied). The "
                      "game started from that folder plays on from them; this one does not, and keeps them as they "
                      "are: to play on from them here, end the game, move " + game + "qvz3.srm elsewhere and copy " +
                      rescued + " to " + game + "qvz3.srm."),
            std::string::npos)
      << seen;
  EXPECT_EQ(seen.find("not there"), std::string::npos) << seen;
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 8);
}

TEST_F(RescueFile, ARescueWithoutAWholeRecordIsNamedByWhatItHolds) {
  // What the home folder may hold at a rescue's name besides a whole
  // rescue: each is named as what it is, and only one the game can use is
  // given a step to play on from it; an empty one holds no play and is not
  // named at all.
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* record;  // the text beside it (null: none)
    time_t written;      // 0: now
    const char* named;   // a part of the start's note (null: the rescue is not named)
    bool step;           // the note names a step that copies it to the battery file
    bool stays;          // the rescue is there after the start
  } rows[] = {
      {"no record, the size of the battery RAM", saveWith(6), nullptr, 0,
       "that were kept there with no record of the game's folder they are of (by an earlier version of Quillmoor 3, "
       "or by a save cut off before its record was written). The game does not play on from them",
       true, true},
      {"a record that is not one", saveWith(6), "some other text\n", 0, "with no record of the game's folder", true,
       true},
      {"a record with a line after its own", saveWith(6), "Quillmoor 3 saved games kept here for\nfolder: /x/\n"
       "battery file: /x/qvz3.srm\nwhich held: nothing\nfolder: /y/\n", 0, "with no record of the game's folder",
       true, true},
      {"no record, another size", {1, 2, 3}, nullptr, 0,
       "The game cannot play on from them, as they are 3 bytes, not the size of this game's battery RAM, and keeps "
       "them as they are.",
       false, true},
      {"empty, with its record, just made", {}, "Quillmoor 3 saved games kept here for\nfolder: /x/\nbattery file: "
       "/x/qvz3.srm\nwhich held: nothing\n", 0, nullptr, false, true},
      {"empty, with its record, untouched for an hour", {}, "Quillmoor 3 saved games kept here for\nfolder: /x/\n"
       "battery file: /x/qvz3.srm\nwhich held: nothing\n", 3600, nullptr, false, false},
      // A copy cut off while it writes may still be writing for ten minutes.
      {"empty, with its record, untouched for just under ten minutes", {}, "Quillmoor 3 saved games kept here for\n"
       "folder: /x/\nbattery file: /x/qvz3.srm\nwhich held: nothing\n", 590, nullptr, false, true},
      {"empty, with its record, untouched for just over ten minutes", {}, "Quillmoor 3 saved games kept here for\n"
       "folder: /x/\nbattery file: /x/qvz3.srm\nwhich held: nothing\n", 610, nullptr, false, false},
      // The game writes whole paths only: one that is not would lead to
      // whatever folder the game is started from (here, this one).
      {"a record whose folder is not a whole path", saveWith(6), "Quillmoor 3 saved games kept here for\nfolder: ./\n"
       "battery file: ./qvz3.srm\nwhich held: nothing\n", 0,
       "with no record of the game's folder they are of: its record names the folder ./, not a whole path, which the "
       "game never writes. The game does not play on from them",
       true, true},
      // A whole record of a folder where no game ever played.
      {"a record of the root folder", saveWith(6), "Quillmoor 3 saved games kept here for\nfolder: /\n"
       "battery file: /qvz3.srm\nwhich held: nothing\n", 0,
       "kept there by an earlier session of the game's folder /, which holds no copy of the game that played there (no "
       "lock file, no battery file). The game does not play on from them, and keeps them as they are: to play on from "
       "them here, end the game, move ",
       true, true},
  };
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScopedHome scoped;
    const std::string at = dir + "unrecorded" + std::to_string(++n) + "/", rescued = scoped.dir + "qvz3-rescued.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    writeBytes(rescued, r.bytes);
    if (r.record) std::ofstream(rescued + ".where") << r.record;
    if (r.written) setWritten(rescued, time(nullptr) - r.written);
    writeBytes(at + "qvz3.srm", saveWith(2));
    ASSERT_EQ(chdir(at.c_str()), 0);
    startIn(at);
    ASSERT_EQ(chdir(before), 0);
    EXPECT_EQ(ram()[5], 2) << out();
    const std::string start = sramStartNote();
    if (r.named) {
      EXPECT_NE(start.find(r.named), std::string::npos) << start;
    } else {
      EXPECT_EQ(start.find(rescued), std::string::npos) << start;
    }
    EXPECT_EQ(start.find("copy " + rescued + " to " + at + "qvz3.srm") != std::string::npos, r.step) << start;
    EXPECT_EQ(exists(rescued), r.stays);
    if (!r.stays) {
      EXPECT_FALSE(exists(rescued + ".where"));
    }
    exitNote();
  }
}

TEST_F(BatteryFileName, TheTwoNewestOlderFilesStayUnderTheirNamesAndNoneGoesWithoutALine) {
  // Each round the game plays on from a rescue and sets the battery file
  // there aside as older saves. Files at the older names before (value and
  // time, 0 for a folder) and what each name holds after (0: nothing there
  // or not a file, -1: a folder).
  struct Older {
    const char* name;
    int value;  // byte 5, or 0 for a folder
    time_t written;
  };
  struct Row {
    const char* name;
    std::vector<Older> before;
    std::vector<uint8_t> rounds;  // the battery file's byte 5 at each round
    std::vector<std::pair<const char*, int>> after;
    std::vector<const char*> removed;  // names told as removed
  };
  const Row rows[] = {
      {"two rounds, nothing there", {}, {4, 5}, {{".older", 5}, {".older2", 4}, {".older3", 0}}, {}},
      {"two rounds, a folder at .older2", {{".older2", 0, 0}}, {4, 5}, {{".older", 5}, {".older2", -1}, {".older3", 4}},
       {}},
      {"two rounds, a folder at .older", {{".older", 0, 0}}, {4, 5}, {{".older", -1}, {".older2", 5}, {".older3", 4}},
       {}},
      {"the newer of .older and .older2 stays", {{".older", 30, 2000000}, {".older2", 20, 1000000}}, {4},
       {{".older", 4}, {".older2", 30}, {".older3", 0}}, {".older2"}},
      // Two that hold the same saves count as one: the older other stays.
      {"an older file that holds the saves set aside now", {{".older", 4, 2000000}, {".older2", 20, 1000000}}, {4},
       {{".older", 4}, {".older2", 20}, {".older3", 0}}, {".older"}},
      {"an earlier version's four older files",
       {{".older", 11, 1000000}, {".older2", 12, 1100000}, {".older3", 13, 1300000}, {".older4", 14, 1200000}},
       {4},
       {{".older", 4}, {".older2", 13}, {".older3", 0}, {".older4", 0}},
       {".older", ".older2", ".older4"}},
      // The earlier version's file is the second newest at the first round
      // and goes at the second; the first round's at the third.
      {"three rounds beside an earlier version's .older9", {{".older9", 19, 1000000}}, {4, 5, 6},
       {{".older", 6}, {".older2", 5}, {".older9", 0}}, {".older2", ".older2"}},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScopedHome scoped;
    const std::string at = dir + "older" + std::to_string(++n) + "/", file = at + "qvz3.srm";
    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
    for (const Older& o : r.before) {
      if (!o.value) {
        ASSERT_EQ(mkdir((file + o.name).c_str(), 0755), 0);
        continue;
      }
      writeBytes(file + o.name, saveWith((uint8_t)o.value));
      setWritten(file + o.name, o.written);
    }
    std::string said;
    for (uint8_t value : r.rounds) {
      setAsideOnce(scoped.dir, at, file, value, &said);
      if (HasFatalFailure()) return;
    }
    for (const auto& [name, holds] : r.after) {
      struct stat st;
      const bool there = lstat((file + name).c_str(), &st) == 0;
      if (holds == -1) {
        EXPECT_TRUE(there && S_ISDIR(st.st_mode)) << name << " is no longer the folder that was there";
      } else if (holds == 0) {
        EXPECT_FALSE(there && S_ISREG(st.st_mode)) << name << " holds a file\n" << said;
      } else {
        EXPECT_TRUE(there && S_ISREG(st.st_mode) && fileText(file + name).size() > 5 &&
                    (uint8_t)fileText(file + name)[5] == holds)
            << name << " does not hold the saves of " << holds << "\n" << said;
      }
    }
    // Nothing gone without a line.
    for (const char* name : r.removed)
      EXPECT_NE(said.find(file + name + ": removed"), std::string::npos) << name << "\n" << said;
    EXPECT_EQ(count(said, ": removed"), r.removed.size()) << said;
  }
}

TEST_F(BatteryFileName, TheOlderFilesSetAsideAreOnlyThePlayersOwn) {
  // At the older names, files the list of own files leaves (another user's
  // text file, the newest of all there): two rounds of setting the battery
  // file aside as older saves rename and remove only the player's own files.
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  ScopedHome scoped;
  const std::string at = dir + "others/", file = at + "qvz3.srm", theirs = "notes of user 4242, not mine\n";
  ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
  writeBytes(file + ".older", saveWith(11));
  setWritten(file + ".older", 1000000);
  writeBytes(file + ".older2", saveWith(12));
  setWritten(file + ".older2", 1100000);
  for (const char* name : {".older3", ".older4"}) {
    std::ofstream(file + name) << theirs;
    ASSERT_EQ(chown((file + name).c_str(), 4242, 4242), 0);
    setWritten(file + name, 2000000);
  }
  std::string said;
  for (uint8_t value : {4, 5}) {
    setAsideOnce(scoped.dir, at, file, value, &said);
    if (HasFatalFailure()) return;
  }
  for (const char* name : {".older3", ".older4"}) {
    struct stat st;
    EXPECT_TRUE(lstat((file + name).c_str(), &st) == 0 && st.st_uid == 4242 && fileText(file + name) == theirs)
        << name << " is not the other user's file that was there\n" << said;
    EXPECT_EQ(said.find(file + name + ":"), std::string::npos) << said;
  }
  EXPECT_EQ((uint8_t)fileText(file + ".older")[5], 5) << said;
  EXPECT_EQ((uint8_t)fileText(file + ".older2")[5], 4) << said;
}

TEST_F(FolderLockInPlay, WhereTheLockKeepsThisCopyFromTheBatteryFileItsPlayGoesToARescue) {
  // Whoever holds the lock, or whatever is at its name, this copy's play is
  // kept in the home folder, told at once (at start, or in play when the
  // lock is lost then), and the next start that holds the folder weighs it
  // against the battery file: it plays on from the rescue, or from a battery
  // file the other copy saved later, and then names the rescue.
  const std::string lock = dir + "qvz3.lock", rescued = dir + "home/qvz3-rescued.srm";
  const std::string copied = dir + "copied/";
  struct Row {
    const char* name;
    std::function<bool()> make;  // false: this row cannot be made here
    const char* told;            // a part of the start's notice (or of the play's, inPlay)
    bool inPlay = false;         // this copy held the folder at start, and lost its lock file in play to make
    bool otherSavesLater = false;  // the other copy writes the battery file after this copy ended
    // ... or while this copy plays, before its last save to the rescue: the
    // rescue is the newer play, and its record says so.
    bool otherSavesMeanwhile = false;
  };
  std::unique_ptr<SetupHolds> setup;
  std::unique_ptr<Copy> other;
  const Row rows[] = {
      {"a lock file shared with a copy of the folder made with hard links, held there",
       [&] {
         mkdir(copied.c_str(), 0755);
         writeBytes(copied + "qvz3.lock", {});
         if (link((copied + "qvz3.lock").c_str(), lock.c_str()) != 0) return false;
         snprintf(sramFolders().base, sizeof sramFolders().base, "%s", copied.c_str());
         other = std::make_unique<Copy>(false);
         snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
         return other->locked;
       },
       "is also another folder's (a copy of the folder made with hard links shares it)"},
      {"a second copy of this folder",
       [&] {
         other = std::make_unique<Copy>(false);
         return other->locked;
       },
       "Another copy of Quillmoor 3 is running from this folder."},
      {"a second copy of this folder, which saves after this one ended",
       [&] {
         other = std::make_unique<Copy>(false);
         return other->locked;
       },
       "Another copy of Quillmoor 3 is running from this folder.", false, true},
      {"a second copy of this folder, which saved while this one played",
       [&] {
         other = std::make_unique<Copy>(false);
         return other->locked;
       },
       "Another copy of Quillmoor 3 is running from this folder.", false, false, true},
      {"the lock file removed in play, and locked by a copy started since that runs on",
       [&] {
         if (remove(lock.c_str()) != 0) return false;
         other = std::make_unique<Copy>(false);
         return other->locked;
       },
       "and another copy of Quillmoor 3 in this folder has locked a new one since.", true},
      {"a link to a file at the lock's name",
       [&] {
         writeBytes(dir + "elsewhere.lock", {});
         return symlink((dir + "elsewhere.lock").c_str(), lock.c_str()) == 0;
       },
       "(it is a link; the game locks only a file of its own)"},
      {"a link to nothing", [&] { return symlink((dir + "missing/qvz3.lock").c_str(), lock.c_str()) == 0; },
       "(it is a link; the game locks only a file of its own)"},
      {"a device at the lock's name (only as root)",
       [&] { return geteuid() == 0 && mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       "(it is a device; the game locks only a file of its own)"},
      {"setup holds the folder",
       [&] {
         setup = std::make_unique<SetupHolds>(dir);
         return true;
       },
       "Setup is installing Quillmoor 3 in this folder right now."},
  };
  std::string skipped;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    writeBytes(srm, saveWith(4));
    char notice[1600] = "";
    if (r.inPlay) {
      ASSERT_TRUE(sramLockFolder(notice, sizeof notice)) << notice;
      gameWrites(5, 0);
      loadSram(snes);
      sramTick(snes, t += SRAM_LOOK_MS);
    }
    if (!r.make()) {
      skipped = std::string(r.name) + ": a device node can be made only as root";
      continue;
    }
    if (!r.inPlay) {
      ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
      gameWrites(5, 0);
      loadSram(snes);
      sramTick(snes, t += SRAM_LOOK_MS);
    }
    gameSaves(5, 9);
    const std::string told = r.inPlay ? sramTakePlayNote() : std::string(notice);
    EXPECT_NE(told.find(r.told), std::string::npos) << told;
    EXPECT_NE(told.find("the saves of this session are written to " + rescued + " instead"), std::string::npos)
        << told;
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 9) << "the play was not kept at once\n" << out();
    if (r.otherSavesMeanwhile) {
      writeBytes(srm, saveWith(6));
      setWritten(srm, time(nullptr) - 60);
    }
    gameWrites(5, 10);
    const std::string end = exitNote();
    EXPECT_NE(end.find("They were written to " + rescued + " instead"), std::string::npos) << end;
    EXPECT_EQ((uint8_t)fileText(srm)[5], r.otherSavesMeanwhile ? 6 : 4) << "the battery file was written";
    EXPECT_EQ((uint8_t)fileText(rescued)[5], 10) << "the last play was not kept";
    sramUnlockFolder();
    setup.reset();
    other.reset();
    if (r.otherSavesLater) {
      writeBytes(srm, saveWith(7));
      setWritten(srm, time(nullptr) + 60);
    }
    remove((dir + ".qvz3-setup.lock").c_str());
    ASSERT_EQ(remove(lock.c_str()), 0);
    // The next start holds the folder and plays on from the last play saved.
    ASSERT_TRUE(sramLockFolder(notice, sizeof notice)) << notice;
    gameWrites(5, 0);
    loadSram(snes);
    const uint8_t last = r.otherSavesLater ? 7 : 10;
    EXPECT_EQ(ram()[5], last) << sramStartNote() << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_EQ((uint8_t)fileText(srm)[5], last) << out();
    if (r.otherSavesLater) {
      EXPECT_NE(sramStartNote().find("The game does not play on from them, as " + srm + " was changed since.\nThey "
                                     "are kept as they are: to play on from them, end the game, move " + srm +
                                     " elsewhere and copy " + rescued + " to " + srm + "."),
                std::string::npos)
          << sramStartNote();
      EXPECT_EQ((uint8_t)fileText(rescued)[5], 10);
    } else {
      EXPECT_FALSE(exists(rescued));
    }
    if (r.otherSavesMeanwhile) {
      EXPECT_EQ((uint8_t)fileText(srm + ".older")[5], 6) << "the other copy's play is lost";
    }
    exitNote();
    sramUnlockFolder();
    remove(lock.c_str());
    system(("rm -rf '" + srm + "'.older* '" + dir + "elsewhere.lock' '" + rescued + "'* '" + copied + "'").c_str());
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(FolderLockInPlay, SavesOfACopyThatPlayedWhileTheLockFileWasGoneAreToldAsSuch) {
  // The lock file is removed while this copy plays; a second copy locks a
  // new one, saves and ends; this copy's next save locks the folder again.
  // The second copy's saves are kept aside, and told as what they may be.
  startWithoutBatteryFile();
  ASSERT_NO_FATAL_FAILURE(holdTheFolderAndSave());
  ASSERT_EQ(remove((dir + "qvz3.lock").c_str()), 0);
  {
    Copy second(false);
    ASSERT_TRUE(second.locked) << second.notice;
    writeBytes(srm, saveWith(0x61));
  }
  out();
  gameSaves(5, 0x62);
  EXPECT_EQ((uint8_t)fileText(srm)[5], 0x62) << out();
  EXPECT_EQ((uint8_t)fileText(srm + ".bad")[5], 0x61) << "the second copy's saves were not kept";
  const std::string end = exitNote();
  EXPECT_NE(end.find("while the folder's lock file was gone: by another copy of Quillmoor 3 that played from this "
                     "folder meanwhile, or by another program"),
            std::string::npos)
      << end;
  EXPECT_EQ(end.find("changed by another program since"), std::string::npos) << end;
}

TEST_F(FolderLockInPlay, WhereNoRescueCanBeMadeThePlayGoesToABatteryFileThatIsNotThereOrIsToldWithTheStepThatKeepsIt) {
  // A lock that cannot be used, and a home folder that is not there: a
  // battery file that is not there either takes the play (and, made by this
  // copy, the later saves); one that is there is left as it is, and the
  // player is told the step that keeps the play. Taking it, the end keeps it.
  const std::string lock = dir + "qvz3.lock", home = dir + "nohome/", rescued = home + "qvz3-rescued.srm";
  struct {
    const char* name;
    bool batteryThere;
    bool movedAway = false;  // the player then takes the step (the battery file moved away) in play
    bool notTaken = false;   // ... or takes no step at all
  } rows[] = {{"no battery file there", false},
              {"a battery file there", true},
              {"a battery file there, moved away in play", true, true},
              {"a battery file there, no step taken", true, false, true}};
  const std::string step = "To keep them, make the home folder " + home + " one this user may write, with room for a "
                           "file, before you end the game: its end writes them there then.";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    setenv("HOME", home.c_str(), 1);
    remove(srm.c_str());
    if (r.batteryThere) writeBytes(srm, saveWith(4));
    ASSERT_EQ(symlink("missing/qvz3.lock", lock.c_str()), 0);
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    EXPECT_NE(std::string(notice).find("the saves of this session cannot be kept elsewhere either: the home folder " +
                                       home + " cannot keep them (No such file or directory). " +
                                       (r.batteryThere ? step : "While no file is at " + srm + ", they are written there.")),
              std::string::npos)
        << notice;
    gameWrites(5, 0);
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 9);
    const std::string told = sramTakePlayNote();
    if (!r.batteryThere) {
      EXPECT_EQ((uint8_t)fileText(srm)[5], 9) << told << out();
      EXPECT_EQ(told, "This copy does not write " + srm + " (the folder could not be locked against a second copy), and "
                      "no rescue file can be made (No such file or directory).\nAs there was no file at " + srm +
                      ", your saved games were written there.");
      gameWrites(5, 10);
      exitNote();
      EXPECT_EQ((uint8_t)fileText(srm)[5], 10) << "a later save of the file this copy made was not written";
    } else {
      EXPECT_EQ((uint8_t)fileText(srm)[5], 4) << "the battery file there was written";
      EXPECT_NE(told.find("They were not written. " + step), std::string::npos) << told;
      if (r.notTaken) {
        // Once the game has ended, there is no step left to take.
        gameWrites(5, 12);
        const std::string end = exitNote();
        EXPECT_NE(end.find("cannot keep your saved games instead (No such file or directory).\nThey were not written."),
                  std::string::npos)
            << end;
        EXPECT_EQ(end.find("before you end the game"), std::string::npos) << end;
        EXPECT_EQ((uint8_t)fileText(srm)[5], 4);
        sramUnlockFolder();
        ASSERT_EQ(remove(lock.c_str()), 0);
        continue;
      }
      if (r.movedAway) {
        // The next save takes the name left free, and the end no longer
        // says that the play was not written.
        ASSERT_EQ(rename(srm.c_str(), (srm + ".moved").c_str()), 0);
        gameSaves(5, 11);
        EXPECT_EQ((uint8_t)fileText(srm)[5], 11) << sramTakePlayNote() << out();
        const std::string end = exitNote();
        EXPECT_EQ(end.find("not written"), std::string::npos) << end;
        EXPECT_EQ(end.find("NOT saved"), std::string::npos) << end;
        EXPECT_EQ((uint8_t)fileText(srm + ".moved")[5], 4);
        remove((srm + ".moved").c_str());
        sramUnlockFolder();
        ASSERT_EQ(remove(lock.c_str()), 0);
        continue;
      }
      // The end writes the play the last save could not, changed since or not.
      ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
      const std::string end = exitNote();
      EXPECT_EQ((uint8_t)fileText(rescued)[5], 9) << end << out();
      EXPECT_EQ((uint8_t)fileText(srm)[5], 4);
    }
    sramUnlockFolder();
    ASSERT_EQ(remove(lock.c_str()), 0);
    system(("rm -rf '" + home + "'").c_str());
  }
}

TEST_F(FolderLockInPlay, AStartThatMayNotWriteTheBatteryFileNamesTheRescueItsSavesGoTo) {
  // Setup holds the folder, and the home folder holds a rescue of it: the
  // start plays on from it and saves there, or (the battery file saved since)
  // plays from the file and saves to a new rescue; the notice names the one.
  const std::string first = dir + "home/qvz3-rescued.srm", second = dir + "home/qvz3-rescued2.srm";
  const std::vector<uint8_t> held = saveWith(4);
  struct {
    const char* name;
    bool fileChangedSince;
    uint8_t plays;
    std::string savesTo, notMade;
  } rows[] = {{"the rescue is played on from", false, 8, first, second},
              {"the battery file is newer", true, 4, second, ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    writeBytes(srm, held);
    leaveRescue(dir + "home/", dir, 8, r.fileChangedSince ? "other bytes" : std::string(held.begin(), held.end()));
    if (r.fileChangedSince) setWritten(first, time(nullptr) - 60);
    SetupHolds setup(dir);
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    EXPECT_NE(std::string(notice).find("the saves of this session are written to " + r.savesTo + " instead"),
              std::string::npos)
        << notice;
    gameWrites(5, 0);
    loadSram(snes);
    EXPECT_EQ(ram()[5], r.plays) << sramStartNote() << out();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 9);
    EXPECT_EQ((uint8_t)fileText(r.savesTo)[5], 9) << out();
    if (!r.notMade.empty()) {
      EXPECT_FALSE(exists(r.notMade));
    }
    exitNote();
    sramUnlockFolder();
    remove((dir + ".qvz3-setup.lock").c_str());
    system(("rm -f '" + dir + "home/'qvz3-rescued*").c_str());
  }
}

TEST_F(OtherUsersFolder, RootPlaysFromAnotherUsersFolderAsItsOwnerWould) {
  // Root may write any folder: it locks the folder and saves to its battery
  // file, not to a rescue of its own.
  if (geteuid() != 0) GTEST_SKIP() << "only root may play from a folder it does not own and write there";
  ASSERT_EQ(chown(dir.c_str(), NobodyUser().uid, NobodyUser().gid), 0);
  baseRelease(sramFolders());
  std::string home, owner;
  EXPECT_FALSE(sramKeptInHome(&home, &owner));
  writeBytes(srm, saveWith(4));
  char notice[1600] = "";
  ASSERT_TRUE(held = sramLockFolder(notice, sizeof notice)) << notice;
  gameWrites(5, 0);
  loadSram(snes);
  EXPECT_EQ(ram()[5], 4) << sramStartNote();
  EXPECT_EQ(sramStartNote(), "");
  sramTick(snes, t += SRAM_LOOK_MS);
  gameSaves(5, 9);
  EXPECT_EQ((uint8_t)fileText(srm)[5], 9) << out();
  EXPECT_FALSE(exists(dir + "home/qvz3-rescued.srm"));
}

TEST_F(FolderLockInPlay, ACopyKeptOutWhosePlayChangedNothingLeavesNoRescue) {
  // Such a rescue, written after the other copy's last save, would win over
  // that copy's newer play at the next start.
  const std::string rescued = dir + "home/qvz3-rescued.srm";
  writeBytes(srm, saveWith(4));
  {
    const std::unique_ptr<Copy> other = startBesideAnotherCopy();
    sramTick(snes, t += SRAM_LOOK_MS);
    for (int i = 0; i < 5; i++) sramTick(snes, t += SRAM_LOOK_MS);
    writeBytes(srm, saveWith(7));  // the other copy saves
    const std::string end = exitNote();
    EXPECT_EQ(end, "Another copy of Quillmoor 3 still ran from this folder when this copy ended, so this copy did not "
                   "save the battery RAM: the saved games are as that copy wrote them.\nIts play had not changed the "
                   "saved games.");
    EXPECT_FALSE(exists(rescued)) << end;
    sramUnlockFolder();
  }
  char notice[1600] = "";
  ASSERT_TRUE(held = sramLockFolder(notice, sizeof notice)) << notice;
  gameWrites(5, 0);
  loadSram(snes);
  EXPECT_EQ(ram()[5], 7) << sramStartNote();
}

TEST_F(FolderLockInPlay, ACopyThatOutlivesAPurgeKeepsItsPlayInARescueNamedByTheFolderItStartedIn) {
  // Setup's purge removes the saved games, lets the folder go, moves it into
  // a folder of its own and removes it there: the play is in the rescue,
  // named by the folder the game was started in (where a new install goes),
  // never by setup's folder on the way out, nor as played on from at a
  // next start there is no program for.
  const std::string game = dir + "game/", rescued = dir + "home/qvz3-rescued.srm";
  const std::string staging = dir + ".qvz3-setup.1-2.abcdef/";
  ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
  writeBytes(game + "qvz3.srm", saveWith(4));
  auto setup = std::make_unique<SetupHolds>(game, SETUP_LOCK_PURGE);
  startIn(game);
  char notice[1600] = "";
  ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
  EXPECT_EQ(std::string(notice).rfind("Setup is uninstalling Quillmoor 3 from this folder right now, and the player's "
                                      "files with it.\n", 0), 0u) << notice;
  sramTick(snes, t += SRAM_LOOK_MS);
  // The purge, before this copy's first save.
  ASSERT_EQ(remove((game + "qvz3.srm").c_str()), 0);
  ASSERT_EQ(remove((game + "qvz3.lock").c_str()), 0);
  setup.reset();
  ASSERT_EQ(remove((game + ".qvz3-setup.lock").c_str()), 0);
  ASSERT_EQ(mkdir(staging.c_str(), 0700), 0);
  ASSERT_EQ(rename(game.c_str(), (staging + "gone").c_str()), 0);
  gameSaves(5, 0x45);
  EXPECT_FALSE(exists(staging + "gone/qvz3.srm")) << "written into the folder setup removes";
  ASSERT_EQ((uint8_t)fileText(rescued)[5], 0x45) << out();
  EXPECT_EQ(sramTakePlayNote().find(".qvz3-setup."), std::string::npos);
  ASSERT_EQ(system(("rm -rf '" + staging + "'").c_str()), 0);
  gameWrites(5, 0x47);
  const std::string end = exitNote();
  EXPECT_EQ(end, "Your saved games could not be written to " + game + "qvz3.srm: setup is uninstalling the game and "
                 "the player's files from this folder.\nThey were written to " + rescued + " instead: a new install of "
                 "the game in this folder names them at its first start.");
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x47) << out();
  EXPECT_NE(fileText(rescued + ".where").find("folder: " + game + "\n"), std::string::npos)
      << fileText(rescued + ".where");
  sramUnlockFolder();
  // A new install in the folder names them.
  ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
  out();
  startIn(game);
  EXPECT_NE(sramStartNote().find(rescued), std::string::npos) << sramStartNote();
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x47);
}

TEST_F(FolderLockInPlay, WhereNoRescueCanBeMadeACopyKeptOutByAnUninstallWritesNothingInTheFolder) {
  // The folder may go as setup ends, with whatever is written there: the
  // step named is the home folder's, also where no battery file is there.
  const std::string home = dir + "nohome/";
  const std::string step = "To keep them, make the home folder " + home + " one this user may write, with room for a "
                           "file, before you end the game: its end writes them there then.";
  for (const char* doing : {SETUP_LOCK_UNINSTALL, SETUP_LOCK_PURGE}) {
    SCOPED_TRACE(doing);
    setenv("HOME", home.c_str(), 1);
    startWithoutBatteryFile();
    SetupHolds setup(dir, doing);
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    EXPECT_NE(std::string(notice).find("This copy does not write the battery file: the saves of this session cannot "
                                       "be kept elsewhere either: the home folder " + home + " cannot keep them (No "
                                       "such file or directory). " + step),
              std::string::npos)
        << notice;
    gameSaves(5, 9);
    EXPECT_FALSE(written()) << "written into the folder setup uninstalls";
    const std::string told = sramTakePlayNote();
    EXPECT_NE(told.find("They were not written. " + step), std::string::npos) << told;
    sramUnlockFolder();
    remove((dir + ".qvz3-setup.lock").c_str());
  }
}

TEST_F(FolderLockInPlay, ACopyWaitingForAnotherThatFindsSetupUninstallingNeverTakesTheFolderOver) {
  // The other copy ends, and setup's uninstall takes the folder before this
  // copy's next save: once setup is done, no save goes to the folder.
  const std::string rescued = dir + "home/qvz3-rescued.srm";
  startWithoutBatteryFile();
  auto other = std::make_unique<Copy>(false);
  ASSERT_TRUE(other->locked) << other->notice;
  char notice[1600] = "";
  ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
  other.reset();
  auto setup = std::make_unique<SetupHolds>(dir, SETUP_LOCK_UNINSTALL);
  gameSaves(5, 0x44);
  setup.reset();
  remove((dir + ".qvz3-setup.lock").c_str());
  gameSaves(5, 0x45);
  gameWrites(5, 0x47);
  const std::string end = exitNote();
  EXPECT_FALSE(written()) << end;
  EXPECT_NE(end.find(srm + ": setup is uninstalling the game from this folder.\nThey were written to " + rescued),
            std::string::npos)
      << end;
  EXPECT_EQ((uint8_t)fileText(rescued)[5], 0x47);
  sramUnlockFolder();
}

TEST_F(FolderLockInPlay, ACopyThatFoundSetupUninstallingAndChangedNothingSaysWhyItDidNotSave) {
  // Such a copy never tries the folder again, so it says what it found, not
  // what setup was doing at its end.
  struct {
    const char* doing;
    const char* end;
  } cases[] = {
      {SETUP_LOCK_UNINSTALL, "Setup was uninstalling Quillmoor 3 from this folder while this copy ran, so this copy "
                             "did not save the battery RAM.\nIts play had not changed the saved games."},
      {SETUP_LOCK_PURGE, "Setup was uninstalling Quillmoor 3 and the player's files from this folder while this copy "
                         "ran, so this copy did not save the battery RAM.\nIts play had not changed the saved games."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doing);
    startWithoutBatteryFile();
    Holder holder(true, dir, c.doing);
    char notice[1600] = "";
    ASSERT_FALSE(sramLockFolder(notice, sizeof notice));
    holder.reset();
    for (int i = 0; i < 5; i++) sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_EQ(exitNote(), c.end);
    EXPECT_FALSE(written());
    EXPECT_FALSE(exists(dir + "home/qvz3-rescued.srm"));
    sramUnlockFolder();
    remove((dir + ".qvz3-setup.lock").c_str());
  }
}

TEST_F(BatteryFileName, ALinkIntoAFolderThisUserCannotReachIsNotCalledGoneAndItsPlayIsKept) {
  // As a user (where the suite runs as root, the start runs as "nobody").
  ScopedHome scoped;
  const std::string game = dir + "reach/", locked = dir + "locked/", rescued = scoped.dir + "qvz3-rescued.srm";
  ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  writeBytes(locked + "qvz3.srm", saveWith(4));
  ASSERT_EQ(symlink((locked + "qvz3.srm").c_str(), (game + "qvz3.srm").c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(aUserBesideALockedFolder(dir, game, scoped.dir, locked));
  const std::string seen = inChild(true, [&] {
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", game.c_str());
    baseRelease(sramFolders());
    gameWrites(5, 0);
    loadSram(snes);
    const std::string start = sramStartNote();
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 9);
    return start + "\nrescued " + std::to_string(exists(rescued) ? (int)(uint8_t)fileText(rescued)[5] : -1);
  });
  chmod(locked.c_str(), 0755);
  EXPECT_EQ(seen, game + "qvz3.srm is a link to " + locked + "qvz3.srm, in a folder this user cannot reach "
                  "(Permission denied): the game starts without saved games.\nWhile that folder cannot be reached, "
                  "the saves of this session are written to " + rescued + " instead.\nrescued 9");
  EXPECT_EQ((uint8_t)fileText(locked + "qvz3.srm")[5], 4);
}

TEST_F(FolderLockInPlay, WithNoHomeFolderKnownTheStepThatKeepsThePlayIsToMoveTheBatteryFileAside) {
  // A user with no home folder at all (no HOME, no entry of its own): where
  // the battery file is there, the step is to move it elsewhere, and the end
  // then writes the play in its place.
  if (geteuid() != 0) GTEST_SKIP() << "only root can become a user that has no entry, and so no home folder";
  const uid_t nobodyKnown = 54321;
  ASSERT_EQ(getpwuid(nobodyKnown), nullptr) << "user " << nobodyKnown << " has an entry here";
  writeBytes(srm, saveWith(4));
  ASSERT_EQ(symlink("missing/qvz3.lock", (dir + "qvz3.lock").c_str()), 0);
  ASSERT_EQ(chown(dir.c_str(), nobodyKnown, nobodyKnown), 0);
  ASSERT_EQ(chown(srm.c_str(), nobodyKnown, nobodyKnown), 0);
  const std::string seen = inChild(false, [&] {
    if (setgroups(0, nullptr) != 0 || setgid(nobodyKnown) != 0 || setuid(nobodyKnown) != 0) return std::string("no");
    unsetenv("HOME");
    baseRelease(sramFolders());
    char notice[1600] = "";
    if (sramLockFolder(notice, sizeof notice)) return std::string("locked");
    gameWrites(5, 0);
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    gameSaves(5, 9);
    const std::string told = sramTakePlayNote();
    // The step taken.
    if (rename(srm.c_str(), (srm + ".mine").c_str()) != 0) return std::string("not moved");
    exitNote();
    return told + "\nthere " + std::to_string(exists(srm) ? (int)(uint8_t)fileText(srm)[5] : -1);
  });
  EXPECT_NE(seen.find("and no home folder is known to keep your saved games in instead.\nThey were not written. To "
                      "keep them, move " + srm + " elsewhere before you end the game: its end writes them to " + srm +
                      " then.\nthere 9"),
            std::string::npos)
      << seen;
  EXPECT_EQ((uint8_t)fileText(srm + ".mine")[5], 4);
}
