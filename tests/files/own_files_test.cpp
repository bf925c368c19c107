// Which files the game names as the player's (qvz3 --list-own-files, and with
// QVZ3_LIST_LEFT=1 what else is at its names too): only regular files of the
// user it runs as, under the names the game gives its files. Real files in a
// folder of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "battery.h"
#include "files.h"
#include "own_files.h"
#include "romfile.h"
#include "../support/as_nobody.h"
#include "../support/temp_dir.h"

namespace {

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class OwnFiles : public ::testing::Test {
 protected:
  std::string dir, home;
  std::string homeBefore;
  bool hadHome = false;
  void SetUp() override {
    std::string tmpl = tempTemplate("own");
    dir = std::string(mkdtemp(tmpl.data())) + "/";
    home = dir + "home/";
    mkdir((dir + "game").c_str(), 0755);
    mkdir(home.c_str(), 0755);
    const char* h = getenv("HOME");
    hadHome = h != nullptr;
    homeBefore = h ? h : "";
    setenv("HOME", home.c_str(), 1);
    snprintf(sramFolders().base, sizeof sramFolders().base, "%sgame/", dir.c_str());
    baseRelease(sramFolders());
  }
  void TearDown() override {
    baseRelease(sramFolders());
    sramFolders().base[0] = 0;
    if (hadHome) setenv("HOME", homeBefore.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  std::string game(const std::string& name) { return dir + "game/" + name; }
  // What the game names, by path: the kind and the words.
  std::map<std::string, std::string> named() {
    std::map<std::string, std::string> all;
    for (const OwnFile& f : ownFiles(sramFolders()))
      all[f.path] = (f.kind == OwnKind::Player ? "player: " : "game: ") + f.words;
    for (const OwnFile& f : leftFiles(sramFolders()))
      all[f.path] = (f.kind == OwnKind::Left ? "left: " : "?: ") + f.words;
    return all;
  }
  // A rescue of the game's folder in the home folder, with its record.
  // It says the battery file held what it holds now ("saves"), as a rescue
  // of this very folder does.
  void rescueOfThisFolder(const std::string& name) {
    put(home + name, std::string(8192, 'r'));
    char held[64];
    snprintf(held, sizeof held, "5 bytes, CRC-32 %08x", (unsigned)crc32((const uint8_t*)"saves", 5));
    put(home + name + ".where", std::string("Quillmoor 3 saved games kept here for\nfolder: ") + sramFolders().base +
                                    "\nbattery file: " + sramFolders().base + "qvz3.srm\nwhich held: " + held + "\n");
  }
};

// Every entry at one of the game's names, by what it is: only the player's
// own regular files are named as the player's; everything else is named as
// what it is and left. A name the game never gives is not named at all.
TEST_F(OwnFiles, OnlyThisUsersRegularFilesUnderTheGamesNamesAreThePlayers) {
  put(game("qvz3.srm"), "saves");
  put(game("qvz3.srm.older"), "older");
  put(game("qvz3.srm.older2"), "older");
  put(game("qvz3.srm.older-1767225600-4242-0"), "older");
  put(game("qvz3.srm.bad"), "bad");
  put(game("qvz3.srm.bad17"), "bad");
  put(game("settings.ini"), "net_port = 1\n");
  // Not names the game gives: the player's own files.
  put(game("qvz3.srm.older\nnotes.txt"), "my notes");
  put(game("qvz3.srm.older1"), "mine");
  put(game("qvz3.srm.older02"), "mine");
  put(game("qvz3.srm.older1000"), "mine");
  put(game("qvz3.srm.older-theirs"), "mine");
  put(game("qvz3.srm.bad.txt"), "mine");
  // At the game's names, but no files of the player's.
  ASSERT_EQ(mkfifo(game("qvz3.srm.older3").c_str(), 0644), 0);
  ASSERT_EQ(symlink("qvz3.srm", game("qvz3.srm.older4").c_str()), 0);
  ASSERT_EQ(mkdir(game("qvz3.srm.bad2").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/nowhere", game("qvz3.log").c_str()), 0);
  rescueOfThisFolder("qvz3-rescued.srm");
  ASSERT_EQ(mkfifo((home + "qvz3-rescued2.srm").c_str(), 0644), 0);
  rescueOfThisFolder("qvz3-rescued3.srm");
  remove((home + "qvz3-rescued3.srm.where").c_str());
  // Named by this folder's path, beside a battery file that does not hold
  // what that one held: another folder's at the same path, as far as the
  // game can tell.
  put(home + "qvz3-rescued4.srm", std::string(8192, 'r'));
  const std::string base = sramFolders().base;
  put(home + "qvz3-rescued4.srm.where", "Quillmoor 3 saved games kept here for\nfolder: " + base +
                                            "\nbattery file: " + base + "qvz3.srm\nwhich held: 8192 bytes, " +
                                            "CRC-32 01234567\n");
  ASSERT_EQ(symlink((home + "qvz3-rescued.srm.where").c_str(), (home + "qvz3-rescued3.srm.where").c_str()), 0);

  const std::string folder = std::string(sramFolders().base).substr(0, strlen(sramFolders().base) - 1);
  const std::string left = "not a file of the game's; left as it is";
  const std::map<std::string, std::string> want = {
      {game("qvz3.srm"), "player: the saved games"},
      {game("qvz3.srm.older"), "player: older saved games, kept when newer ones were saved"},
      {game("qvz3.srm.older2"), "player: older saved games, kept when newer ones were saved"},
      {game("qvz3.srm.older-1767225600-4242-0"), "player: older saved games, kept when newer ones were saved"},
      {game("qvz3.srm.bad"), "player: saved games the game could not use, set aside"},
      {game("qvz3.srm.bad17"), "player: saved games the game could not use, set aside"},
      {game("settings.ini"), "player: the settings"},
      {game("qvz3.srm.older3"), "left: a FIFO, " + left},
      {game("qvz3.srm.older4"), "left: a link, " + left},
      {game("qvz3.srm.bad2"), "left: a folder, " + left},
      {game("qvz3.log"), "left: a link, " + left},
      {home + "qvz3-rescued.srm",
       "player: saved games of " + folder + ", kept in the home folder while the game could not save there"},
      {home + "qvz3-rescued.srm.where", "player: which folder the saved games in " + home + "qvz3-rescued.srm are of"},
      {home + "qvz3-rescued2.srm", "left: a FIFO, " + left},
      // A rescue whose record is a link is no rescue of this folder's: the
      // link is named, the rescue is another folder's for all the game knows.
      {home + "qvz3-rescued3.srm.where", "left: a link, " + left},
      {home + "qvz3-rescued4.srm", "left: saved games kept for a folder at the path " + folder +
                                       ", which may be another folder than this one (its battery file does not hold "
                                       "what that one held); left as it is"},
      {home + "qvz3-rescued4.srm.where",
       "left: which folder the saved games in " + home + "qvz3-rescued4.srm are of; left with them"},
  };
  EXPECT_EQ(named(), want);
}

// Another user's file at one of the game's names, in the game's folder or
// at a rescue's name in the home folder, is theirs: named by whose it is, and
// left. Giving a file away needs root.
TEST_F(OwnFiles, AnotherUsersFileAtTheGamesNamesIsNamedAsTheirsAndLeft) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user (chown) needs root";
  const NobodyUser other;
  ASSERT_NE(other.uid, geteuid()) << "no user \"nobody\" to give the files to";
  put(game("qvz3.srm.older"), "theirs");
  put(game("settings.ini"), "theirs");
  rescueOfThisFolder("qvz3-rescued.srm");
  for (const std::string& p : {game("qvz3.srm.older"), game("settings.ini"), home + "qvz3-rescued.srm",
                                home + "qvz3-rescued.srm.where"})
    ASSERT_EQ(chown(p.c_str(), other.uid, other.gid), 0) << p;
  const struct passwd* pw = getpwuid(other.uid);
  const std::string theirs = "left: a file of " + std::string(pw ? pw->pw_name : "?") + "'s, not yours; left as it is";
  const std::map<std::string, std::string> want = {
      {game("qvz3.srm.older"), theirs},
      {game("settings.ini"), theirs},
      {home + "qvz3-rescued.srm", theirs},
      {home + "qvz3-rescued.srm.where", theirs},
  };
  EXPECT_EQ(named(), want);
}

// What setup reads: --list-own-files gives only the player's and the game's
// own (an earlier setup removes every entry it is given), and with
// QVZ3_LIST_LEFT=1 in its environment the same and then what is left, each
// "KIND<tab>WORDS<tab>PATH" ended by a NUL.
TEST_F(OwnFiles, TheListsSetupReadsKeepTheirFormAndOnlyTheLongerOneNamesWhatIsLeft) {
  put(game("qvz3.srm"), "saves");
  ASSERT_EQ(mkfifo(game("qvz3.srm.older").c_str(), 0644), 0);
  auto printed = [](bool (*print)(Folders&, FILE*)) {
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    EXPECT_TRUE(print(sramFolders(), f));
    fclose(f);
    std::string s(text, size);
    free(text);
    return s;
  };
  const std::string own = "player\tthe saved games\t" + game("qvz3.srm") + std::string(1, '\0');
  EXPECT_EQ(printed(printOwnFiles), own);
  const std::string all =
      own + "left\ta FIFO, not a file of the game's; left as it is\t" + game("qvz3.srm.older") + std::string(1, '\0');
  EXPECT_EQ(printed(printGameNames), all);
  // Setup asks for the longer one by the environment.
  setenv(LIST_LEFT_VARIABLE, "1", 1);
  EXPECT_EQ(printed(printOwnFiles), all);
  unsetenv(LIST_LEFT_VARIABLE);
}

}  // namespace
