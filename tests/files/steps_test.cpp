// The steps the game gives the player, taken as worded: each one works
// where the game names it (a read-only disk, a set-aside file the player
// could not read), and the box at the start puts first what the player
// does first, however many kept files it names beside it.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "battery.h"
#include "battery_parts.h"
#include "files.h"
#include "frame.h"
#include "mkrom.h"
#include "romfile.h"
#include "snes.h"
#include "../support/as_nobody.h"
#include "../support/temp_dir.h"

namespace {

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// A save of this game's battery RAM's size, told apart by one byte.
std::vector<uint8_t> saveWith(uint8_t value) {
  std::vector<uint8_t> s(MKROM_SRAM_SIZE, 0);
  s[5] = value;
  return s;
}

// A game's folder and a home folder of the test's own, with the game's
// machine; starts and saves as a play does.
class Steps : public ::testing::Test {
 protected:
  std::vector<uint8_t> rom = mkrom_build(QVZ_TEST_DIGEST);
  uint8_t* romBefore = g_rom;  // an image a test before left there, given back at the end
  std::string top, dir, home, srm;
  Snes* snes = nullptr;
  uint32_t t = 100000;
  std::string homeBefore;
  bool hadHome = false;
  void SetUp() override {
    std::string tmpl = tempTemplate("steps");
    top = std::string(mkdtemp(tmpl.data())) + "/";
    ASSERT_EQ(chmod(top.c_str(), 0755), 0);
    dir = top + "game/";
    home = top + "home/";
    srm = dir + "qvz3.srm";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    const char* h = getenv("HOME");
    hadHome = h != nullptr;
    homeBefore = h ? h : "";
    setenv("HOME", home.c_str(), 1);
    g_rom = rom.data();
    snes = newSnes();
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    const std::string said = testing::internal::GetCapturedStdout();
    if (HasFailure()) fprintf(stderr, "%s", said.c_str());
    snes_free(snes);
    g_rom = romBefore;
    sramFolders().base[0] = 0;
    baseRelease(sramFolders());
    if (hadHome) setenv("HOME", homeBefore.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(system(("umount -l '" + dir + "' 2>/dev/null; rm -rf '" + top + "'").c_str()), 0);
  }
  // What the game printed since the last look.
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
  void gameSaves(size_t at, uint8_t value) {
    gameWrites(at, value);
    for (int i = 0; i < 5; i++) sramTick(snes, t += SRAM_LOOK_MS);
  }
  // A start of the game in its folder: the box it opens with.
  std::string start() {
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
    baseRelease(sramFolders());
    gameWrites(5, 0);
    loadSram(snes);
    sramTick(snes, t += SRAM_LOOK_MS);
    return sramStartNote();
  }
  std::string exitNote() {
    char note[8000];
    saveSram(snes, note, sizeof note);
    return note;
  }
  // Everything made so far, the player's own: where the suite runs as
  // root, the player is another user (inChild).
  void giveToPlayer() {
    if (geteuid() != 0) return;
    const std::string who = std::to_string(NobodyUser().uid) + ":" + std::to_string(NobodyUser().gid);
    ASSERT_EQ(system(("chown -R " + who + " '" + top + "'").c_str()), 0);
  }
  // The folder a disk of the test's own (a tmpfs), which only root may
  // mount: why there is none otherwise.
  std::string mountDisk() {
    if (geteuid() != 0) return "only root mounts a disk";
    if (system(("mount -t tmpfs -o size=256k qvz3steps '" + dir + "' 2>/dev/null").c_str()) != 0)
      return "this machine lets no disk be mounted here";
    return "";
  }
};

std::string rescueAt(const std::string& home, int i) {
  return home + (i == 1 ? std::string("qvz3-rescued.srm") : "qvz3-rescued" + std::to_string(i) + ".srm");
}

// The path of a folder as the game names it: no trailing '/'.
std::string bare(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The step that plays on from the first rescue in home where the battery
// file srm of folder dir is on a mount made writable by command.
std::string remountStep(const std::string& dir, const std::string& command, const std::string& srm,
                        const std::string& home) {
  return "If they are this folder's, end the game, make the disk that holds " + bare(dir) +
         " writable again (as root: " + command + "), move " + srm + " elsewhere and copy " + rescueAt(home, 1) +
         " to " + srm + " to play on from them.";
}

TEST_F(Steps, ABatteryFileThePlayerCouldNotReadIsSetAsideReadableAndItsStepWorksAsWorded) {
  // The player (or another program) took away the player's own right to
  // read the battery file: the game cannot use it, sets it aside at its
  // first save, and gives the step that plays on from it after all. The
  // step, taken as worded by the player, puts those saves back.
  struct {
    const char* name;
    mode_t mode;       // the battery file's, as the player left it
    bool save;         // what it holds is a save of this game's size
    mode_t asideMode;  // the set-aside file's then
  } cases[] = {
      {"no rights at all", 0000, true, 0600},
      {"written but not read", 0200, true, 0600},
      {"read and written by no one but the group", 0060, true, 0660},
      {"readable, but not of this game's size", 0440, false, 0440},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()), 0);
    writeBytes(srm, c.save ? saveWith(0x61) : std::vector<uint8_t>(100, 0x61));
    giveToPlayer();
    ASSERT_EQ(chmod(srm.c_str(), c.mode), 0);
    const std::string bad = srm + ".bad";
    const std::string said = inChild(true, [&] {
      start();
      gameSaves(5, 0x42);
      const std::string end = exitNote();
      struct stat st;
      if (stat(bad.c_str(), &st) != 0) return "no " + bad + ":\n" + end;
      std::string seen = "mode " + std::to_string(st.st_mode & 0777) + "\n";
      const std::string step = "To play on from the saved games in " + bad + " instead, move " + srm +
                               " elsewhere and copy " + bad + " to " + srm + ".";
      seen += "step " + std::to_string(end.find(step) != std::string::npos) + "\n";
      if (!c.save) return seen;
      // The step, taken.
      if (rename(srm.c_str(), (top + "moved-away.srm").c_str()) != 0) return seen + "could not move it away";
      seen += "copied " + std::to_string(system(("cp '" + bad + "' '" + srm + "' 2>/dev/null").c_str()) == 0) + "\n";
      start();
      std::vector<uint8_t> ram(snes_saveBattery(snes, nullptr));
      snes_saveBattery(snes, ram.data());
      seen += "plays on from " + std::to_string(ram[5]) + "\n";
      exitNote();
      return seen;
    });
    EXPECT_EQ(said, "mode " + std::to_string(c.asideMode) + "\n" +
                        (c.save ? "step 1\ncopied 1\nplays on from 97\n" : "step 0\n"));
  }
}

TEST_F(Steps, OnAReadOnlyDiskTheStepFirstMakesTheDiskWritableWithTheCommandThatDoesIt) {
  // The game's folder is a disk mounted read-only: the step that plays on
  // from a kept file moves the battery file there, which that disk refuses
  // until it is writable again. The step says so first, with the command,
  // and taken as worded, it plays on from the kept file.
  if (const std::string why = mountDisk(); !why.empty()) GTEST_SKIP() << why;
  writeBytes(srm, saveWith(0x31));
  writeBytes(rescueAt(home, 1), saveWith(0x62));
  ASSERT_EQ(system(("mount -o remount,ro '" + dir + "'").c_str()), 0);
  const std::string note = start();
  exitNote();
  const std::string command = "mount -o remount,rw " + bare(dir);
  const std::string step = remountStep(dir, command, srm, home);
  EXPECT_NE(note.find(step), std::string::npos) << note;
  // The step, taken.
  ASSERT_EQ(system(command.c_str()), 0);
  ASSERT_EQ(system(("mv '" + srm + "' '" + top + "moved-away.srm'").c_str()), 0);
  ASSERT_EQ(system(("cp '" + rescueAt(home, 1) + "' '" + srm + "'").c_str()), 0);
  start();
  std::vector<uint8_t> ram(snes_saveBattery(snes, nullptr));
  snes_saveBattery(snes, ram.data());
  EXPECT_EQ(ram[5], 0x62);
  exitNote();
  // On a disk the player may write, the step is the move and the copy alone
  // (the file with no record is kept, and named again).
  const std::string writable = start();
  exitNote();
  EXPECT_NE(writable.find("If they are this folder's, end the game, move " + srm + " elsewhere and copy " +
                          rescueAt(home, 1) + " to " + srm + " to play on from them."),
            std::string::npos)
      << writable;
}

TEST_F(Steps, ThroughAReadOnlyBindMountTheStepRemountsThatMountAndWorksAsWorded) {
  // The game's folder is reached through a bind mount that is read-only, or
  // whose disk is: the step names that mount's point, not the disk's below,
  // and taken as worded, it plays on from the kept file. Each case mounts
  // in a mount namespace of a child's own, gone with the child.
  if (geteuid() != 0) GTEST_SKIP() << "only root makes a mount";
  struct {
    const char* name;
    std::string readOnly;  // the shell commands that make the folder read-only
  } cases[] = {
      {"the folder bound read-only on itself",
       "mount --bind '" + dir + "' '" + dir + "' && mount -o remount,ro,bind '" + dir + "'"},
      {"a folder of a read-only disk bound at the folder",
       "mkdir '" + top + "disk' && mount -t tmpfs -o size=256k qvz3steps '" + top + "disk' && mkdir '" + top +
           "disk/game' && cp -p '" + srm + "' '" + top + "disk/game/' && mount --bind '" + top + "disk/game' '" +
           dir + "' && mount -o remount,ro '" + top + "disk'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + dir + "' '" + top + "disk' '" + home + "' && mkdir '" + dir + "' '" + home + "'")
                         .c_str()),
              0);
    writeBytes(srm, saveWith(0x31));
    writeBytes(rescueAt(home, 1), saveWith(0x62));
    const std::string said = inChild(false, [&]() -> std::string {
      if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "skip: this machine lets no mount namespace be made here";
      if (system((c.readOnly + " 2>&1").c_str()) != 0) return "skip: this machine lets no such mount be made here";
      if (access(dir.c_str(), W_OK) == 0 || errno != EROFS) return "the folder is not read-only";
      const std::string note = start();
      exitNote();
      const std::string command = "mount -o remount,rw " + bare(dir);
      const std::string step = remountStep(dir, command, srm, home);
      if (note.find(step) == std::string::npos) return "no step:\n" + step + "\nin:\n" + note;
      // The step, taken.
      std::string seen = "remounted " + std::to_string(system(command.c_str()) == 0) + "\n";
      seen += "moved " + std::to_string(system(("mv '" + srm + "' '" + top + "moved-away.srm'").c_str()) == 0) + "\n";
      seen += "copied " + std::to_string(system(("cp '" + rescueAt(home, 1) + "' '" + srm + "'").c_str()) == 0) + "\n";
      start();
      std::vector<uint8_t> ram(snes_saveBattery(snes, nullptr));
      snes_saveBattery(snes, ram.data());
      exitNote();
      return seen + "plays on from " + std::to_string(ram[5]) + "\n";
    });
    if (said.rfind("skip: ", 0) == 0) GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "remounted 1\nmoved 1\ncopied 1\nplays on from 98\n");
  }
}

TEST_F(Steps, TheStartBoxPutsWhatToDoFirstAndTellsManyFilesWithNoRecordInOneParagraph) {
  // Files of saved games at the rescue names with no record of the folder
  // they are of (an earlier version's): the box names one of them whole,
  // and many by their count and folder, after what this start did with the
  // battery file; the output names each one.
  struct {
    const char* name;
    int files, unusable;  // unusable: of another size than the game's battery RAM
    const char* told;     // "@" is the home folder, "#" the battery file
  } cases[] = {
      {"one", 1, 0,
       "Your home folder holds saved games in @/qvz3-rescued.srm that were kept there with no record of the game's "
       "folder they are of (by an earlier version of Quillmoor 3, or by a save cut off before its record was "
       "written). The game does not play on from them, and keeps them as they are.\nIf they are this folder's, end "
       "the game, move # elsewhere and copy @/qvz3-rescued.srm to # to play on from them."},
      {"two", 2, 0,
       "Your home folder @ holds 2 files of saved games with no record of the game's folder they are of (by an "
       "earlier version of Quillmoor 3, or by saves cut off before their record was written); the game's output "
       "names each one. The game does not play on from them, and keeps them as they are.\nIf one of them is this "
       "folder's, end the game, move # elsewhere and copy that file to # to play on from it."},
      {"every rescue name", 99, 3,
       "Your home folder @ holds 99 files of saved games with no record of the game's folder they are of (by an "
       "earlier version of Quillmoor 3, or by saves cut off before their record was written); the game's output "
       "names each one. The game does not play on from them, and keeps them as they are (3 of them it cannot play "
       "on from: they cannot be read, or are not of the size of this game's battery RAM).\nIf one of them is this "
       "folder's, end the game, move # elsewhere and copy that file to # to play on from it."},
      {"none the game can use", 4, 4,
       "Your home folder @ holds 4 files of saved games with no record of the game's folder they are of (by an "
       "earlier version of Quillmoor 3, or by saves cut off before their record was written); the game's output "
       "names each one. The game cannot play on from any of them (they cannot be read, or are not of the size of "
       "this game's battery RAM), and keeps them as they are."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + home + "' '" + dir + "' && mkdir '" + home + "' '" + dir + "'").c_str()), 0);
    for (int i = 1; i <= c.files; i++)
      writeBytes(rescueAt(home, i), i <= c.unusable ? std::vector<uint8_t>(10, 1) : saveWith((uint8_t)i));
    // What this start does first: the battery file cannot be used.
    writeBytes(srm, std::vector<uint8_t>(100, 0x61));
    out();
    const std::string note = start();
    const std::string said = out();
    exitNote();
    std::string told = c.told;
    for (size_t at; (at = told.find('@')) != std::string::npos;) told.replace(at, 1, bare(home));
    for (size_t at; (at = told.find('#')) != std::string::npos;) told.replace(at, 1, srm);
    const std::string first = "Your saved games in " + srm + " could not be loaded (";
    EXPECT_EQ(note.compare(0, first.size(), first), 0) << note;
    EXPECT_EQ(count(note, "\n\n"), 1u) << note;
    EXPECT_NE(note.find("\n\n" + told), std::string::npos) << note;
    EXPECT_EQ(count(said, ": saved games with no record of the folder they are of"), (size_t)c.files) << said;
  }
}

TEST_F(Steps, EachStepSaysFirstWhatMakesItWorkAndTakenAsWordedItPutsTheSavesBack) {
  // The step that moves the file the saves go to elsewhere and copies other
  // saves there, for the player: a folder the player took the right to
  // write from, or a file the player took the right to read from, is made
  // so first, by the command the step names; a name with a blank is quoted
  // in the command. Taken as worded, each step puts the saves back.
  struct {
    const char* name;
    const char* folder;  // where the saves go, in the test's folder
    mode_t folderMode, fromMode;
    const char* first;  // what the step says first ("@" the folder, "#" the file copied)
  } cases[] = {
      {"nothing in the way", "plain", 0755, 0644, ""},
      {"a file the player cannot read", "unread", 0755, 0000, "make # readable (chmod u+r #), "},
      {"a folder the player cannot write", "unwritten", 0555, 0644, "make @ writable (chmod u+w @), "},
      {"both, with a blank in the names", "my games", 0555, 0200, "make @ writable (chmod u+w '@'), make # readable (chmod u+r '#'), "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = top + c.folder, own = folder + "/qvz3.srm", from = folder + "/kept.srm";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    writeBytes(own, saveWith(1));
    writeBytes(from, saveWith(2));
    giveToPlayer();
    ASSERT_EQ(chmod(from.c_str(), c.fromMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    const std::string said = inChild(true, [&] {
      const std::string step = sram::moveAndCopyStep(own, from);
      std::string seen = step + "\n";
      // The commands it names, run as they are written; then the move and
      // the copy.
      for (size_t at = step.find("(chmod "); at != std::string::npos; at = step.find("(chmod ", at + 1)) {
        const std::string command = step.substr(at + 1, step.find(')', at) - at - 1);
        seen += "ran " + std::to_string(system(command.c_str())) + "\n";
      }
      const bool moved = system(("mv '" + own + "' '" + top + "moved-away.srm' 2>/dev/null").c_str()) == 0;
      const bool copied = system(("cp '" + from + "' '" + own + "' 2>/dev/null").c_str()) == 0;
      std::vector<uint8_t> back(MKROM_SRAM_SIZE);
      FILE* f = fopen(own.c_str(), "rb");
      const bool read = f && fread(back.data(), 1, back.size(), f) == back.size();
      if (f) fclose(f);
      remove((top + "moved-away.srm").c_str());
      return seen + "moved " + std::to_string(moved) + " copied " + std::to_string(copied) + " holds " +
             std::to_string(read ? back[5] : -1) + "\n";
    });
    chmod(folder.c_str(), 0755);
    std::string first = c.first;
    for (size_t at; (at = first.find('@')) != std::string::npos;) first.replace(at, 1, folder);
    for (size_t at; (at = first.find('#')) != std::string::npos;) first.replace(at, 1, from);
    std::string ran;
    for (size_t at = first.find("(chmod "); at != std::string::npos; at = first.find("(chmod ", at + 1)) ran += "ran 0\n";
    EXPECT_EQ(said, first + "move " + own + " elsewhere and copy " + from + " to " + own + "\n" + ran +
                        "moved 1 copied 1 holds 2\n");
  }
}

}  // namespace
