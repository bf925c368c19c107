// A copy of the game killed at any moment of a start that plays on from a
// rescue and keeps the battery file aside as older saves, of a save that
// sets a changed battery file aside, or of a rescue's writes and its
// removal: the next start plays on from the newest play, says so, loses
// none of the older ones, and leaves nothing in the home folder that it does
// not name; and what an earlier version's start left when it was killed so.
// Each kill is real: the start runs in a child process that ends with _exit
// after the chosen step (nothing flushed, nothing put back), and the next
// start is made on what it left. Beside them, what a record that says the
// battery file held nothing tells of a battery file that holds saves now,
// and a rescue that cannot be removed once the battery file took its play.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battery.h"
#include "files.h"
#include "frame.h"
#include "mkrom.h"
#include "own_files.h"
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

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> saveWith(uint8_t value) {
  std::vector<uint8_t> bytes(MKROM_SRAM_SIZE, 0);
  bytes[5] = value;
  return bytes;
}

// A file written at a time long past (seconds ago), as saves of an earlier
// session are.
void writeSave(const std::string& path, uint8_t value, int secondsAgo) {
  const std::vector<uint8_t> bytes = saveWith(value);
  std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  const struct timespec when = {time(nullptr) - secondsAgo, 0};
  const struct timespec times[2] = {when, when};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The play a file holds, by the byte the tests change (0 when there is no
// file of a save's size).
int playIn(const std::string& path) {
  const std::string text = fileText(path);
  return exists(path) && text.size() == MKROM_SRAM_SIZE ? (uint8_t)text[5] : 0;
}

// The plays the game's folder holds, by name.
std::map<std::string, int> playsIn(const std::string& at) {
  std::map<std::string, int> plays;
  for (const char* name : {"qvz3.srm", "qvz3.srm.older", "qvz3.srm.older2", "qvz3.srm.older3"})
    if (exists(at + name)) plays[name] = playIn(at + name);
  return plays;
}

// The temporary files in the folder at, one name a line.
std::string tempFilesIn(const std::string& at) {
  std::string names;
  const int fd = open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::string& name : folderEntriesAt(fd))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names += name + "\n";
  if (fd >= 0) close(fd);
  return names;
}

// The plays of the cases: the battery file's (older), the older file kept
// beside it by an earlier start (oldest), and the rescue's (newest), whose
// record says the battery file held the older play when it was kept.
constexpr uint8_t kOldest = 0x22, kOlder = 0x11, kNewest = 0x33;

class StartKill : public ::testing::Test {
 protected:
  std::vector<uint8_t> rom = mkrom_build(QVZ_TEST_DIGEST);
  uint8_t* romBefore = g_rom;  // an image a test before left there, given back at the end
  std::string dir, at, home, rescue;
  Snes* snes = nullptr;
  std::string homeBefore;
  bool hadHome = false;
  void SetUp() override {
    std::string tmpl = tempTemplate("kill");
    dir = std::string(mkdtemp(tmpl.data())) + "/";
    at = dir + "game/";
    home = dir + "home/";
    rescue = home + "qvz3-rescued.srm";
    mkdir(at.c_str(), 0755);
    mkdir(home.c_str(), 0755);
    const char* h = getenv("HOME");
    hadHome = h != nullptr;
    homeBefore = h ? h : "";
    setenv("HOME", home.c_str(), 1);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", at.c_str());
    baseRelease(sramFolders());
    g_rom = rom.data();
    snes = newSnes();
  }
  void TearDown() override {
    sramSetAfterFileStep(nullptr);
    snes_free(snes);
    g_rom = romBefore;
    baseRelease(sramFolders());
    sramFolders().base[0] = 0;
    if (hadHome) setenv("HOME", homeBefore.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  // The rescue an earlier session left, with its record: the battery file
  // held held when it was kept.
  void leaveRescue(uint8_t value, uint8_t held) {
    writeSave(rescue, value, 100);
    const std::vector<uint8_t> was = saveWith(held);
    char heldText[64];
    snprintf(heldText, sizeof heldText, "%zu bytes, CRC-32 %08x", was.size(), (unsigned)crc32(was.data(), was.size()));
    std::ofstream(rescue + ".where") << "Quillmoor 3 saved games kept here for\nfolder: " << at
                                     << "\nbattery file: " << at << "qvz3.srm\nwhich held: " << heldText << "\n";
  }
  // The folder as the killed starts find it.
  void leaveFolder() {
    writeSave(at + "qvz3.srm.older", kOldest, 3000);
    writeSave(at + "qvz3.srm", kOlder, 2000);
    leaveRescue(kNewest, kOlder);
  }
  std::vector<uint8_t> ram() {
    std::vector<uint8_t> r((size_t)snes_saveBattery(snes, nullptr));
    snes_saveBattery(snes, r.data());
    return r;
  }
  // A start as the program makes it: the leftovers of killed copies are
  // removed, the battery file (or the rescue) loaded into a machine just
  // made, and the first look taken, which writes a rescue played on from to
  // the battery file. What the start said is in *note.
  void start(std::string* note) {
    baseRelease(sramFolders());
    const char* names[] = {"qvz3.srm"};
    removeStaleTemps(sramFolders(), names, 1);
    sramRemoveStaleRescues(sramFolders());
    const std::vector<uint8_t> blank = saveWith(0);
    ASSERT_TRUE(snes_loadBattery(snes, blank.data(), (int)blank.size()));
    loadSram(snes);
    *note = sramStartNote();
    sramTick(snes, 100000);
  }
  // A start killed after its step stopAt (counted from 1): the name of that
  // step, or "" when the start ended before it.
  std::string startKilledAfter(int stopAt) {
    return killedAfter(stopAt, [this] {
      std::string note;
      start(&note);
    });
  }
  // The same for any play of the game.
  std::string killedAfter(int stopAt, const std::function<void()>& play) {
    int names[2];
    if (pipe(names) != 0) return "pipe: " + std::string(strerror(errno));
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      close(names[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      static int step = 0, stop = 0, out = -1;
      stop = stopAt;
      out = names[1];
      sramSetAfterFileStep([](const char* what) {
        if (++step < stop) return;
        (void)!write(out, what, strlen(what));
        _exit(0);
      });
      play();
      _exit(0);
    }
    close(names[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = read(names[0], buf, sizeof buf)) > 0;) said.append(buf, (size_t)n);
    close(names[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the start did not end as asked";
    return said;
  }
};

// At every step of the start that changes a file, in order: the next start
// plays on from the newest play and says what it finds, the battery file's
// name holds a play throughout (an earlier build, or a backup taken then,
// finds it there), and once that start has looked, the battery file holds
// the newest play, the two older ones are kept aside, and the rescue is gone.
TEST_F(StartKill, AKillAtAnyStepLeavesTheNewestPlayWhereTheNextStartPlaysOnFromIt) {
  // What the next start says ("": nothing, as no rescue is left and it plays
  // from the battery file).
  const std::string file = at + "qvz3.srm";
  const std::string kept = "Your saved games in " + rescue + " were kept there by an earlier session, as " + file +
                           " could not be written then";
  const std::string newer = kept + "; they are newer than " + file + ".\nThe game plays on from them and writes them "
                            "to " + file + " at its first save, keeping the older " + file + " as " + file +
                            ".older, and removes " + rescue + " then.";
  const std::string same = kept + "; " + file + " holds the same saved games.\nThe game plays on from them and "
                           "writes them to " + file + " at its first save, and removes " + rescue + " then.";
  struct {
    const char* step;
    int batteryFileHolds;  // the play at the battery file's name right after the kill
    std::string said;
  } steps[] = {
      {"an older file renamed", kOlder, newer},
      {"the battery file linked to its name aside", kOlder, newer},
      {"a temporary file written", kOlder, newer},
      {"the temporary file renamed onto its name", kNewest, same},
      {"the rescue removed", kNewest, ""},
      {"the rescue's record removed", kNewest, ""},
  };
  const std::map<std::string, int> keptAtTheEnd = {
      {"qvz3.srm", kNewest}, {"qvz3.srm.older", kOlder}, {"qvz3.srm.older2", kOldest}};
  const int count = (int)(sizeof steps / sizeof steps[0]);
  for (int i = 0; i <= count; i++) {
    const bool whole = i == count;
    SCOPED_TRACE(whole ? std::string("a start not killed") : std::string("killed after: ") + steps[i].step);
    ASSERT_EQ(system(("rm -rf '" + at + "' '" + home + "' && mkdir '" + at + "' '" + home + "'").c_str()), 0);
    leaveFolder();
    const std::string step = startKilledAfter(i + 1);
    ASSERT_EQ(step, whole ? "" : steps[i].step) << "the start's steps are not those of the table";
    if (!whole) {
      EXPECT_EQ(playIn(at + "qvz3.srm"), steps[i].batteryFileHolds) << "the battery file's name lost its play";
    }
    std::string note;
    testing::internal::CaptureStdout();
    start(&note);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ram()[5], kNewest) << "the next start did not play on from the newest play\n" << note;
    EXPECT_EQ(note, whole ? "" : steps[i].said);
    EXPECT_EQ(playsIn(at), keptAtTheEnd);
    EXPECT_FALSE(exists(rescue)) << "the rescue stays beside the battery file that holds its play";
    EXPECT_EQ(tempFilesIn(at), "") << "a killed start's temporary file is left";
    if (HasFailure()) fprintf(stderr, "the next start printed:\n%s", printed.c_str());
  }
}

// A save that finds the battery file changed by another program sets it
// aside as saves the game could not use, and writes the game's play: killed
// at any step, the battery file's name holds a play (the other program's
// until the game's own is renamed onto it), and the next start plays from
// what it holds and names what was set aside with the step that plays on
// from it.
TEST_F(StartKill, AKillAtAnyStepOfASaveThatSetsAChangedFileAsideLeavesAPlayAtItsName) {
  constexpr uint8_t kRead = 0x11, kOthers = 0x44, kGames = 0x55;
  const std::string file = at + "qvz3.srm", bad = file + ".bad";
  const std::string named = "Your saved games in " + bad + " were set aside by an earlier session rather than "
                            "written over: " + file + " held them in place of those the game had read there, or "
                            "could not be read then. The game does not play on from them, and keeps them as they "
                            "are: to play on from them, end the game, move " + file + " elsewhere and copy " + bad +
                            " to " + file + ".";
  struct {
    const char* step;
    int batteryFileHolds;  // right after the kill, and what the next start plays
    std::string said;
  } steps[] = {
      {"the battery file linked to its name aside", kOthers, ""},
      {"a temporary file written", kOthers, ""},
      {"the temporary file renamed onto its name", kGames, named},
  };
  const int count = (int)(sizeof steps / sizeof steps[0]);
  for (int i = 0; i <= count; i++) {
    const bool whole = i == count;
    SCOPED_TRACE(whole ? std::string("a save not killed") : std::string("killed after: ") + steps[i].step);
    ASSERT_EQ(system(("rm -rf '" + at + "' && mkdir '" + at + "'").c_str()), 0);
    writeSave(file, kRead, 2000);
    const std::string step = killedAfter(i + 1, [&] {
      std::string note;
      start(&note);
      const std::vector<uint8_t> games = saveWith(kGames);
      ASSERT_TRUE(snes_loadBattery(snes, games.data(), (int)games.size()));
      writeSave(file, kOthers, 0);  // another program, meanwhile
      for (uint32_t t = 101000; t < 110000; t += SRAM_LOOK_MS) sramTick(snes, t);
    });
    ASSERT_EQ(step, whole ? "" : steps[i].step) << "the save's steps are not those of the table";
    const int holds = whole ? kGames : steps[i].batteryFileHolds;
    EXPECT_EQ(playIn(file), holds) << "the battery file's name lost its play";
    EXPECT_EQ(playIn(bad), kOthers) << "the other program's play was not kept aside";
    std::string note;
    testing::internal::CaptureStdout();
    start(&note);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ram()[5], holds) << "the next start did not play from the battery file";
    EXPECT_EQ(note, whole ? named : steps[i].said);
    EXPECT_EQ(tempFilesIn(at), "") << "a killed save's temporary file is left";
    if (HasFailure()) fprintf(stderr, "the next start printed:\n%s", printed.c_str());
  }
}

// A save that sets an unusable battery file aside, or a start that plays on
// from a rescue over one, gives it its second name first: killed at any
// step, the next start finds the file at both names (or the new play at the
// battery file's), and keeps it under the one name it has aside, never under
// a third. The start says that name.
TEST_F(StartKill, AKillAtAnyStepThatSetsAnUnusableFileAsideLeavesItUnderOneNameAside) {
  constexpr uint8_t kGames = 0x55, kLater = 0x66;
  const std::string file = at + "qvz3.srm", bad = file + ".bad";
  const std::string unusable = "not a save of this game's\n";
  const std::string why = std::to_string(unusable.size()) + " bytes, not the size of this game's battery RAM";
  struct {
    const char* name;
    bool fromRescue;  // a start that plays on from a rescue, whose first look sets the file aside
    std::vector<std::string> steps;
    std::string told;  // what the next start says of the name aside, while the file is still at both
  } cases[] = {
      {"a save", false,
       {"the battery file linked to its name aside", "a temporary file written",
        "the temporary file renamed onto its name"},
       "Your saved games in " + file + " could not be loaded (" + why + ").\nThe game starts without them. The file "
       "is kept: the first save moves it to " + bad + " and writes a new " + file + "."},
      {"a start that plays on from a rescue", true,
       {"the battery file linked to its name aside", "a temporary file written",
        "the temporary file renamed onto its name", "the rescue removed", "the rescue's record removed"},
       "Your saved games in " + rescue + " were kept there by an earlier session, as " + file + " could not be "
       "written then; " + file + " cannot be used (" + why + ").\nThe game plays on from them and writes them to " +
       file + " at its first save, keeping the unusable " + file + " as " + bad + ", and removes " + rescue +
       " then."},
  };
  // A start, and a save of the play: the start's note.
  auto startAndSave = [&](uint8_t play) {
    std::string note;
    start(&note);
    const std::vector<uint8_t> games = saveWith(play);
    EXPECT_TRUE(snes_loadBattery(snes, games.data(), (int)games.size()));
    for (uint32_t t = 101000; t < 110000; t += SRAM_LOOK_MS) sramTick(snes, t);
    return note;
  };
  for (const auto& c : cases) {
    const int count = (int)c.steps.size();
    for (int i = 0; i <= count; i++) {
      const bool whole = i == count;
      SCOPED_TRACE(std::string(c.name) + (whole ? ", not killed" : ", killed after: " + c.steps[(size_t)i]));
      ASSERT_EQ(system(("rm -rf '" + at + "' '" + home + "' && mkdir '" + at + "' '" + home + "'").c_str()), 0);
      std::ofstream(file, std::ios::binary) << unusable;
      if (c.fromRescue) leaveRescue(kNewest, kOlder);
      const std::string step = killedAfter(i + 1, [&] {
        std::string note;
        if (c.fromRescue) start(&note);
        else startAndSave(kGames);
      });
      ASSERT_EQ(step, whole ? "" : c.steps[(size_t)i]) << "the steps are not those of the table";
      EXPECT_EQ(fileText(bad), unusable) << "the unusable file was not kept aside";
      // The next start, and its save.
      testing::internal::CaptureStdout();
      const std::string note = startAndSave(kLater);
      const std::string printed = testing::internal::GetCapturedStdout();
      if (i == 0) {
        EXPECT_EQ(note, c.told);
      }
      EXPECT_EQ(playIn(file), kLater) << "the next save did not write the battery file";
      EXPECT_EQ(fileText(bad), unusable) << "the unusable file is not kept at " << bad;
      EXPECT_FALSE(exists(bad + "2")) << "the unusable file was kept aside under a second name";
      struct stat st;
      EXPECT_TRUE(stat(bad.c_str(), &st) == 0 && st.st_nlink == 1) << "the file aside has another name";
      EXPECT_FALSE(exists(rescue));
      EXPECT_EQ(tempFilesIn(at), "") << "a killed start's temporary file is left";
      if (HasFailure()) fprintf(stderr, "the next start printed:\n%s", printed.c_str());
    }
  }
}

// An earlier version's start renamed the battery file to its older name
// before it wrote the rescue's play in its place: one killed between the two
// left no battery file, the older one, a temporary file with the rescue's
// play, and the rescue. The next start finishes that step where the older
// file holds what the rescue's record says the battery file held (the game
// set it aside itself), and says so; where it holds other saves, or is not
// there, this may be another folder at the same path, and the rescue is kept
// as it is.
TEST_F(StartKill, ABatteryFileAnEarlierStartSetAsideBeforeItWasKilledIsTakenAsSetAsideByTheGame) {
  const std::string file = at + "qvz3.srm", older = file + ".older";
  const std::string kept = "Your saved games in " + rescue + " were kept there by an earlier session, as " + file +
                           " could not be written then";
  struct {
    const char* name;
    int olderHolds;  // 0: no older file
    bool played;     // the next start plays on from the rescue
    std::string said;
  } cases[] = {
      {"the older file holds what the record says", kOlder, true,
       kept + "; " + file + " is not there, as a start of the game kept it as " + older + " to write them in its "
       "place, and was cut off before it did.\nThe game plays on from them and writes them to " + file + " at its "
       "first save, and removes " + rescue + " then."},
      {"the older file holds other saves", kOldest, false,
       kept + ". The game does not play on from them, as " + file + " does not hold what the battery file of " +
       at.substr(0, at.size() - 1) + " held when they were kept: it was changed since, or this is another folder at "
       "that path (a disk mounted there, or a new copy of the game where one was moved away).\nThey are kept as they "
       "are: to play on from them, end the game, move " + file + " elsewhere and copy " + rescue + " to " + file + "."},
      {"no older file", 0, false,
       kept + ". The game does not play on from them, as " + file + " does not hold what the battery file of " +
       at.substr(0, at.size() - 1) + " held when they were kept: it was changed since, or this is another folder at "
       "that path (a disk mounted there, or a new copy of the game where one was moved away).\nThey are kept as they "
       "are: to play on from them, end the game, move " + file + " elsewhere and copy " + rescue + " to " + file + "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + at + "' '" + home + "' && mkdir '" + at + "' '" + home + "'").c_str()), 0);
    if (c.olderHolds) writeSave(older, (uint8_t)c.olderHolds, 2000);
    writeSave(file + ".999999.tmp", kNewest, 1000);  // a process number no copy runs as
    leaveRescue(kNewest, kOlder);
    std::string note;
    testing::internal::CaptureStdout();
    start(&note);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ram()[5], c.played ? kNewest : 0);
    EXPECT_EQ(note, c.said);
    std::map<std::string, int> plays;
    if (c.played) plays["qvz3.srm"] = kNewest;
    if (c.olderHolds) plays["qvz3.srm.older"] = c.olderHolds;
    EXPECT_EQ(playsIn(at), plays);
    EXPECT_EQ(exists(rescue), !c.played) << "the rescue goes once the battery file holds its play, and only then";
    EXPECT_EQ(playIn(rescue), c.played ? 0 : kNewest);
    EXPECT_EQ(tempFilesIn(at), "");
    if (HasFailure()) fprintf(stderr, "the start printed:\n%s", printed.c_str());
  }
}

// A record that says the battery file held nothing, beside a battery file
// that holds saves now, is no sign that this is the folder it was kept for:
// another folder at this path (a new copy of the game where one was moved
// away) holds saves of its own. The rescue is neither played on from nor
// named as the player's (a purge would remove it), whether the battery file
// was saved to after the rescue or not; it is kept, and named as maybe
// another folder's.
TEST_F(StartKill, ARescueOfAnEmptyBatteryFileBesideOneThatHoldsSavesIsNotTakenAsThisFolders) {
  const std::string file = at + "qvz3.srm";
  struct {
    const char* name;
    int fileSecondsAgo;  // the rescue was written 100 seconds ago
  } cases[] = {{"the battery file saved to before the rescue", 2000}, {"the battery file saved to since", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + at + "' '" + home + "' && mkdir '" + at + "' '" + home + "'").c_str()), 0);
    writeSave(file, kOlder, c.fileSecondsAgo);
    writeSave(rescue, kNewest, 100);
    std::ofstream(rescue + ".where") << "Quillmoor 3 saved games kept here for\nfolder: " << at << "\nbattery file: "
                                     << at << "qvz3.srm\nwhich held: nothing\n";
    baseRelease(sramFolders());
    std::map<std::string, std::string> listed;
    for (const OwnFile& f : ownFiles(sramFolders())) listed[f.path] = "player";
    for (const OwnFile& f : leftFiles(sramFolders())) listed[f.path] = "left";
    const std::map<std::string, std::string> want = {
        {file, "player"}, {rescue, "left"}, {rescue + ".where", "left"}};
    EXPECT_EQ(listed, want);
    std::string note;
    testing::internal::CaptureStdout();
    start(&note);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ram()[5], kOlder) << note;
    EXPECT_EQ(playIn(file), kOlder);
    EXPECT_EQ(playIn(rescue), kNewest) << "the rescue was not kept as it is";
    EXPECT_NE(note.find("Your saved games in " + rescue + " were kept there by an earlier session"), std::string::npos)
        << note;
  }
}

// Where the battery file cannot be given a second name (a disk that keeps one
// name a file, or as here another user's file this player may read but not
// write, which the system links for its owner only), a copy of it with its
// time is kept aside instead, and the file stays at its name until the
// rescue's play is renamed onto it: killed at any step of that, the next
// start plays on from the newest play and the older ones stay.
TEST_F(StartKill, ABatteryFileThatTakesNoSecondNameIsCopiedAsideAndAKillAtAnyStepLosesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the battery file to another user (chown) needs root";
  if (fileText("/proc/sys/fs/protected_hardlinks") != "1\n")
    GTEST_SKIP() << "the system links another user's file for anyone";
  const NobodyUser player;
  ASSERT_NE(player.uid, geteuid()) << "no user \"nobody\" to play as";
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  struct {
    const char* step;
    int batteryFileHolds;  // the play at the battery file's name right after the kill
  } steps[] = {
      {"an older file renamed", kOlder},
      {"a temporary file written", kOlder},  // the copy
      {"the temporary file renamed onto its name", kOlder},
      {"a temporary file written", kOlder},
      {"the temporary file renamed onto its name", kNewest},
      {"the rescue removed", kNewest},
      {"the rescue's record removed", kNewest},
  };
  const std::map<std::string, int> keptAtTheEnd = {
      {"qvz3.srm", kNewest}, {"qvz3.srm.older", kOlder}, {"qvz3.srm.older2", kOldest}};
  const int count = (int)(sizeof steps / sizeof steps[0]);
  for (int i = 0; i <= count; i++) {
    const bool whole = i == count;
    SCOPED_TRACE(whole ? std::string("a start not killed") : std::string("killed after: ") + steps[i].step);
    ASSERT_EQ(system(("rm -rf '" + at + "' '" + home + "' && mkdir '" + at + "' '" + home + "'").c_str()), 0);
    leaveFolder();
    // The player's folder and files, but a battery file of root's, as a
    // start as root leaves it: the player may read it, and replace it.
    ASSERT_EQ(system(("chown -R " + std::to_string(player.uid) + ":" + std::to_string(player.gid) + " '" + at +
                      "' '" + home + "' && chown 0:0 '" + at + "qvz3.srm' && chmod 0644 '" + at + "qvz3.srm'")
                         .c_str()),
              0);
    struct stat was;
    ASSERT_EQ(stat((at + "qvz3.srm").c_str(), &was), 0);
    const std::string step = killedAfter(i + 1, [&] {
      if (!player.become()) return;
      std::string note;
      start(&note);
    });
    ASSERT_EQ(step, whole ? "" : steps[i].step) << "the start's steps are not those of the table";
    if (!whole) {
      EXPECT_EQ(playIn(at + "qvz3.srm"), steps[i].batteryFileHolds) << "the battery file's name lost its play";
    }
    const std::string next = inChild(true, [&] {
      std::string note;
      testing::internal::CaptureStdout();
      start(&note);
      testing::internal::GetCapturedStdout();
      return std::to_string(ram()[5]) + "\n" + note;
    });
    EXPECT_EQ(next.substr(0, next.find('\n')), std::to_string(kNewest))
        << "the next start did not play on from the newest play\n" << next;
    EXPECT_EQ(playsIn(at), keptAtTheEnd);
    struct stat older;
    ASSERT_EQ(stat((at + "qvz3.srm.older").c_str(), &older), 0);
    EXPECT_EQ(older.st_uid, player.uid) << "the older play is not the player's own copy";
    EXPECT_EQ(older.st_mtim.tv_sec, was.st_mtim.tv_sec) << "the older play's copy does not keep its time";
    EXPECT_FALSE(exists(rescue));
    EXPECT_EQ(tempFilesIn(at), "") << "a killed start's temporary file is left";
  }
}

}  // namespace

namespace {

// What the home folder holds that nothing names, one name a line. After a
// start, each file there is a rescue with its record beside it (a start
// removes the rest); before one, a file may also be one that the game's list
// of the player's files (what a purge reads) names, or a temporary file
// (which the next start removes).
std::string unnamedIn(const std::string& home, bool afterAStart) {
  std::set<std::string> named;
  for (const OwnFile& f : ownFiles(sramFolders())) named.insert(f.path);
  for (const OwnFile& f : leftFiles(sramFolders())) named.insert(f.path);
  std::string unnamed;
  const int fd = open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const std::string& name : folderEntriesAt(fd)) {
    if (name == "." || name == "..") continue;
    const std::string path = home + name;
    const bool temp = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    const bool record = name.size() > 6 && name.compare(name.size() - 6, 6, ".where") == 0;
    struct stat st;
    const bool whole = record ? lstat(path.substr(0, path.size() - 6).c_str(), &st) == 0 && st.st_size > 0
                              : lstat((path + ".where").c_str(), &st) == 0 && lstat(path.c_str(), &st) == 0 &&
                                    st.st_size > 0;
    if (whole || (!afterAStart && (temp || named.count(path)))) continue;
    unnamed += name + "\n";
  }
  if (fd >= 0) close(fd);
  return unnamed;
}

}  // namespace

namespace {

// A session whose battery file's folder refuses a write saves twice to a
// rescue (the first write takes its name, the second writes over it), and
// once the folder takes files again saves there and removes the rescue:
// killed after any step of it, nothing is left in the home folder that
// neither the game's list of the player's files (what a purge removes)
// names nor the next start clears, and the next start plays on from the last
// play saved, and names no step that would put an older play in its place.
TEST_F(StartKill, AKillAtAnyStepOfARescuesWritesOrItsRemovalLeavesNothingUnnamedAndNoPlayLost) {
  if (geteuid() != 0) GTEST_SKIP() << "the player's folder refusing a write needs a player who is not root";
  const NobodyUser player;
  ASSERT_NE(player.uid, geteuid()) << "no user \"nobody\" to play as";
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  constexpr uint8_t kFirst = 0x44, kSecond = 0x55, kBack = 0x66;
  struct {
    const char* step;
    int played;  // the last play saved: what the next start plays
  } steps[] = {
      // The first rescue: its saves to a temporary file, its record, the saves onto its name.
      {"a temporary file written", kOlder},
      {"a temporary file written", kOlder},
      {"the temporary file renamed onto its name", kOlder},
      {"the temporary file renamed onto its name", kFirst},
      // The second save, over it.
      {"a temporary file written", kFirst},
      {"the temporary file renamed onto its name", kSecond},
      // The folder takes files again: the rescue first, then the battery file,
      // then the rescue and its record go.
      {"a temporary file written", kSecond},
      {"the temporary file renamed onto its name", kBack},
      {"a temporary file written", kBack},
      {"the temporary file renamed onto its name", kBack},
      {"the rescue removed", kBack},
      {"the rescue's record removed", kBack},
  };
  const int count = (int)(sizeof steps / sizeof steps[0]);
  for (int i = 0; i <= count; i++) {
    const bool whole = i == count;
    SCOPED_TRACE(whole ? std::string("a session not killed")
                       : "killed after step " + std::to_string(i + 1) + ": " + steps[i].step);
    ASSERT_EQ(system(("rm -rf '" + at + "' '" + home + "' && mkdir '" + at + "' '" + home + "'").c_str()), 0);
    writeSave(at + "qvz3.srm", kOlder, 2000);
    ASSERT_EQ(system(("chown -R " + std::to_string(player.uid) + ":" + std::to_string(player.gid) + " '" + at +
                      "' '" + home + "'")
                         .c_str()),
              0);
    const std::string step = killedAfter(i + 1, [&] {
      if (!player.become()) return;
      std::string note;
      start(&note);
      uint32_t t = 101000;
      auto play = [&](uint8_t value) {
        const std::vector<uint8_t> games = saveWith(value);
        EXPECT_TRUE(snes_loadBattery(snes, games.data(), (int)games.size()));
        for (const uint32_t end = t + 9000; t < end; t += SRAM_LOOK_MS) sramTick(snes, t);
      };
      chmod(at.c_str(), 0555);
      play(kFirst);
      play(kSecond);
      chmod(at.c_str(), 0755);
      play(kBack);
    });
    ASSERT_EQ(step, whole ? "" : steps[i].step) << "the session's steps are not those of the table";
    ASSERT_EQ(chmod(at.c_str(), 0755), 0);  // as the player finds the folder again
    const int played = whole ? kBack : steps[i].played;
    // What a purge would find now, before any start.
    const std::string listed = inChild(true, [&] {
      baseRelease(sramFolders());
      return unnamedIn(home, false);
    });
    EXPECT_EQ(listed, "") << "left where the list of the player's files does not name it";
    const std::string next = inChild(true, [&] {
      std::string note;
      testing::internal::CaptureStdout();
      start(&note);
      const std::string printed = testing::internal::GetCapturedStdout();
      return std::to_string(ram()[5]) + "\n" + unnamedIn(home, true) + "--\n" + note + "\n--\n" + printed;
    });
    const size_t line = next.find('\n'), mark = next.find("--\n"), noteEnd = next.find("\n--\n", mark + 3);
    EXPECT_EQ(next.substr(0, line), std::to_string(played)) << "the next start did not play the last play saved\n"
                                                           << next;
    EXPECT_EQ(next.substr(line + 1, mark - line - 1), "") << "left where the next start neither names nor clears it\n"
                                                          << next;
    EXPECT_EQ(next.substr(mark, noteEnd - mark).find(" and copy "), std::string::npos)
        << "a step that puts an older play in place of the last one\n" << next;
  }
}

}  // namespace

namespace {

// A start that plays on from a rescue writes its play to the battery file at
// its first look, and then cannot remove the rescue (here its home folder
// refuses it for that one call, as an immutable file or an interrupted call
// would): the rescue keeps its record, and every later start, whatever was
// played since, plays the last play saved and never names a step that would
// put the rescue's older one in its place. A later start removes the rescue
// with its record; where it cannot either, it names it, with no step. Where
// the home folder refuses every write from then on, the record stays as it
// was, and the rescue is named as one the battery file was saved after, with
// the step that plays on from it (as the README's limits say).
TEST_F(StartKill, ARescueThatCannotBeRemovedKeepsItsRecordAndNoStepGoesBackToIt) {
  if (geteuid() != 0) GTEST_SKIP() << "the home folder refusing a removal needs a player who is not root";
  const NobodyUser player;
  ASSERT_NE(player.uid, geteuid()) << "no user \"nobody\" to play as";
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  constexpr uint8_t kLater = 0x66;
  struct {
    const char* name;
    int playedSince;     // 0: nothing played after the take-back
    bool refusedAgain;   // the next start cannot remove it either
    bool refusesAll;     // the home folder takes no write either, from the take-back on
  } cases[] = {
      {"nothing played since", 0, false, false},
      {"played on since", kLater, false, false},
      {"played on since, and the next start cannot remove it either", kLater, true, false},
      {"played on since, the home folder taking no write from then on", kLater, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + at + "' '" + home + "' && mkdir '" + at + "' '" + home + "'").c_str()), 0);
    leaveFolder();
    ASSERT_EQ(system(("chown -R " + std::to_string(player.uid) + ":" + std::to_string(player.gid) + " '" + at +
                      "' '" + home + "'")
                         .c_str()),
              0);
    const std::string session = inChild(true, [&] {
      // Once the battery file holds the rescue's play, the home folder
      // refuses the next call, and takes files again after it.
      static std::string homeDir, file;
      static int refused = 0;
      homeDir = home;
      file = at + "qvz3.srm";
      refused = c.refusesAll ? -1 : 0;
      sramSetAfterFileStep([](const char*) {
        if (refused == -1 && playIn(file) == kNewest) {
          chmod(homeDir.c_str(), 0555);
          refused = 2;
        } else if (refused == 1) {
          chmod(homeDir.c_str(), 0755);
          refused = 2;
        } else if (refused == 0 && playIn(file) == kNewest) {
          chmod(homeDir.c_str(), 0555);
          refused = 1;
        }
      });
      std::string note;
      testing::internal::CaptureStdout();
      start(&note);
      if (c.playedSince) {
        const std::vector<uint8_t> games = saveWith((uint8_t)c.playedSince);
        EXPECT_TRUE(snes_loadBattery(snes, games.data(), (int)games.size()));
        for (uint32_t t = 101000; t < 110000; t += SRAM_LOOK_MS) sramTick(snes, t);
      }
      sramSetAfterFileStep(nullptr);
      return testing::internal::GetCapturedStdout();
    });
    ASSERT_EQ(chmod(home.c_str(), 0755), 0);
    ASSERT_TRUE(exists(rescue)) << "the rescue was removed after all\n" << session;
    EXPECT_TRUE(exists(rescue + ".where")) << "the rescue stands, and its record is gone\n" << session;
    const int last = c.playedSince ? c.playedSince : kNewest;
    EXPECT_EQ(playIn(at + "qvz3.srm"), last);
    const std::string listed = inChild(true, [&] {
      baseRelease(sramFolders());
      return unnamedIn(home, false);
    });
    EXPECT_EQ(listed, "") << "left where the list of the player's files does not name it";
    if (c.refusedAgain) {
      ASSERT_EQ(chmod(home.c_str(), 0555), 0);
    }
    const std::string next = inChild(true, [&] {
      std::string note;
      testing::internal::CaptureStdout();
      start(&note);
      const std::string printed = testing::internal::GetCapturedStdout();
      return std::to_string(ram()[5]) + "\n" + note + "\n--\n" + printed;
    });
    ASSERT_EQ(chmod(home.c_str(), 0755), 0);
    const std::string note = next.substr(0, next.find("\n--\n"));
    EXPECT_EQ(next.substr(0, next.find('\n')), std::to_string(last)) << "the next start lost the last play\n" << next;
    EXPECT_EQ(playIn(at + "qvz3.srm"), last);
    const bool stays = c.refusedAgain || c.refusesAll;
    EXPECT_EQ(exists(rescue), stays) << next;
    EXPECT_EQ(exists(rescue + ".where"), stays) << "a rescue's record went without it, or stays without it\n"
                                                << next;
    if (c.refusesAll) {
      EXPECT_NE(note.find("Your saved games in " + rescue + " were kept there by an earlier session, as " + at +
                          "qvz3.srm could not be written then. The game does not play on from them, as " + at +
                          "qvz3.srm was changed since."),
                std::string::npos)
          << next;
      continue;
    }
    EXPECT_EQ(note.find(" and copy "), std::string::npos) << "a step that puts the rescue's play back\n" << next;
    if (c.refusedAgain) {
      EXPECT_NE(note.find("Your saved games in " + rescue + " were written to " + at + "qvz3.srm by an earlier "
                          "session, which could not remove " + rescue + " then, nor can this start"),
                std::string::npos)
          << next;
    }
  }
}

}  // namespace

namespace {

// A record with no rescue beside it is removed by the next start at once,
// unless a copy that runs has a temporary file of the rescue beside it (it
// puts its record in place before its saves); a record beside a rescue stays.
TEST_F(StartKill, ARecordWithNoRescueGoesAtTheNextStartUnlessACopyIsWritingItsRescue) {
  struct {
    const char* name;
    long tempOf;  // the process whose temporary file of the rescue is beside the record (0: none)
    bool rescue;  // a rescue beside it
    bool kept;
  } cases[] = {
      {"no rescue, no temporary file", 0, false, false},
      {"no rescue, the temporary file of a copy that ended", 999999, false, false},
      {"no rescue, the temporary file of a copy that runs", (long)getpid(), false, true},
      {"a rescue beside it", 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + home + "' && mkdir '" + home + "'").c_str()), 0);
    leaveRescue(kNewest, kOlder);
    if (!c.rescue) {
      ASSERT_EQ(unlink(rescue.c_str()), 0);
    }
    if (c.tempOf) writeSave(rescue + "." + std::to_string(c.tempOf) + ".tmp", kNewest, 0);
    testing::internal::CaptureStdout();
    sramRemoveStaleRescues(sramFolders());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(exists(rescue + ".where"), c.kept) << printed;
  }
}

}  // namespace
