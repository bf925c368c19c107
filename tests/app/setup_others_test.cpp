// Another user's things at setup's own names: in the checkout's build
// folder (the build's lock, its log, the mark of a build begun, which
// ./scripts/test's lock is too) and at the installed folder's lock. Of any
// kind, a FIFO or a file anyone may write, they are never opened (no FIFO
// holds setup), written, locked nor removed, and each is named with whose
// it is and the way on. The words setup shares with scripts/deps (why sudo
// does not let a user) are one wording for both, a user with no name too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/command_run.h"
#include "../support/shell_files.h"
#include "../support/temp_dir.h"

namespace {

void executable(const std::string& path, const std::string& text) {
  writeFile(path, text);
  chmod(path.c_str(), 0755);
}

bool ran(const std::string& cmd) { return system(cmd.c_str()) == 0; }

// What is at a name, as lstat sees it: its inode, owner, kind and bytes,
// so that a thing replaced, chowned or written is told from the one put there.
std::string at(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) return "nothing";
  std::string what = std::to_string(st.st_ino) + " of " + std::to_string(st.st_uid) + " mode " + std::to_string(st.st_mode);
  if (S_ISREG(st.st_mode)) what += ": " + readFile(name);
  return what;
}

// A checkout of the real scripts, small: a program that builds in a
// moment, no packages to install, the rules of the menu entry and the icon;
// a home of its own. In a folder others may pass, so that it can be handed
// to another user (owned()).
struct Checkout {
  std::string top, co, home, dir;
  Checkout() {
    std::string tmpl = tempTemplate("others");
    top = std::string(mkdtemp(tmpl.data())) + "/";
    chmod(top.c_str(), 0755);
    co = top + "co/";
    home = top + "home/";
    dir = home + ".local/share/qvz3/";
    EXPECT_TRUE(ran("mkdir -p '" + co + "scripts' '" + co + "src/app' '" + home + "bin' && cp '" QVZ_SOURCE_DIR "/scripts/setup' '" QVZ_SOURCE_DIR
                    "/scripts/test' '" QVZ_SOURCE_DIR "/scripts/deps' '" QVZ_SOURCE_DIR "/scripts/qvz3.svg' '" + co +
                    "scripts/' && cp -R '" QVZ_SOURCE_DIR "/scripts/lib' '" + co + "scripts/' && cp '" QVZ_SOURCE_DIR
                    "/src/app/desktop.cmake' '" + co + "src/app/'"));
    stubDeps("");
    writeFile(co + "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(checkout C)\nadd_subdirectory(src)\n");
    writeFile(co + "src/CMakeLists.txt",
              "add_executable(qvz3 main.c)\ninstall(TARGETS qvz3 RUNTIME DESTINATION . COMPONENT game)\ninclude(app/desktop.cmake)\n");
    writeFile(co + "src/main.c", "int main(void) { return 0; }\n");
    EXPECT_TRUE(ran("cd '" + co + "' && git init -q && git add -A && git -c user.name=t -c user.email=t@t commit -q -m checkout"));
  }
  ~Checkout() { EXPECT_TRUE(ran("rm -rf '" + top + "'")); }
  // deps as a stub: these packages missing (of 18), and nothing installed.
  void stubDeps(const std::string& missing) const {
    executable(co + "scripts/deps",
               "#!/bin/sh\ncase \"${1-}\" in\n"
               "  --missing) for p in " + missing + "; do echo \"$p\"; done ;;\n"
               "  --list) for i in $(seq 18); do echo \"p$i\"; done ;;\n"
               "esac\n");
  }
  // The whole place made USER's (as root, to run setup as that user).
  void owned(const std::string& user) const { EXPECT_TRUE(ran("chown -R " + user + " '" + top + "'")); }
  // Setup (or another script of the checkout), run as AS (a setpriv
  // command, or nothing), from the home folder. One that would wait on a
  // FIFO is ended after a time only a hung one reaches, and says so.
  std::string script(const std::string& name, const std::string& args, int* status, const std::string& as = "") const {
    std::string out = run("cd '" + home + "' && timeout 600 env PATH='" + home + "bin':\"$PATH\" SDL_VIDEODRIVER=dummy HOME='" + home +
                              "' XDG_DATA_HOME= XDG_CURRENT_DESKTOP=test " + as + "'" + co + "scripts/" + name + "' " + args + " </dev/null",
                          status);
    if (*status == 124) out += "\n(it did not end within 600 s: it hangs, waiting on something in its way)\n";
    return out;
  }
  std::string setup(const std::string& args, int* status, const std::string& as = "") const { return script("setup", args, status, as); }
};

const char* kAsNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";

bool othersCanBeMade() { return geteuid() == 0 && ran("id nobody >/dev/null 2>&1 && command -v setpriv git flock >/dev/null 2>&1"); }

}  // namespace

// Another user's thing at each of setup's names in build/, put there by
// root for a player (nobody) or by nobody for root: setup stops before it
// says or builds anything, naming it with whose it is and the way on, and
// leaves it as it was; ./scripts/test, which takes the same lock, does the
// same at the lock.
TEST(SetupOthers, AnotherUsersThingInTheBuildFolderIsNamedAndLeft) {
  if (!othersCanBeMade()) GTEST_SKIP() << "root, the user nobody, setpriv, git and flock are needed to put another user's things there";
  struct {
    const char* name;
    const char* file;   // in build/
    const char* make;   // run in build/, by root
    bool asNobody;      // setup runs as nobody, the thing is root's; else the other way round
    const char* kind;
    const char* where;  // the words of what setup does at that name
  } cases[] = {
      {"a FIFO anyone may write at the log", "setup.log", "mkfifo -m 666 setup.log", false, "a FIFO", "where setup writes the build's output"},
      {"a file anyone may write at the log", "setup.log", "echo theirs >setup.log && chmod 666 setup.log", false, "a file",
       "where setup writes the build's output"},
      {"root's FIFO at the log, for a player", "setup.log", "mkfifo -m 644 setup.log", true, "a FIFO", "where setup writes the build's output"},
      {"a FIFO anyone may write at the mark", "setup.building", "mkfifo -m 666 setup.building", false, "a FIFO",
       "where setup marks a build begun"},
      {"a file at the mark", "setup.building", "echo theirs >setup.building", false, "a file", "where setup marks a build begun"},
      {"a file anyone may write at the lock", "setup.lock", "echo theirs >setup.lock && chmod 666 setup.lock", false, "a file",
       "where setup takes the lock that builds one at a time in this checkout"},
      {"root's FIFO at the lock, for a player", "setup.lock", "mkfifo -m 644 setup.lock", true, "a FIFO",
       "where setup takes the lock that builds one at a time in this checkout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Checkout k;
    const std::string owner = c.asNobody ? "root" : "nobody", as = c.asNobody ? kAsNobody : "";
    if (c.asNobody) k.owned("nobody");
    const std::string build = k.co + "build/", path = build + c.file;
    ASSERT_TRUE(ran("mkdir -p '" + build + "' && cd '" + build + "' && " + c.make + " && chown -h " + owner + " " + c.file));
    if (c.asNobody) {
      ASSERT_TRUE(ran("chown nobody '" + build + "'"));
    }
    const std::string before = at(path);
    int status = -1;
    const std::string out = k.setup("", &status, as);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, path + ", " + c.where + ": it is " + owner + "'s (" + c.kind + "), not ")) << out;
    EXPECT_TRUE(has(out, ", and setup opens, writes and removes nothing of another user's, so it builds nothing. Rename or remove " + path +
                             ", or have " + owner + " do so, then run ./scripts/setup again.\n"))
        << out;
    EXPECT_FALSE(has(out, "Building the game") || has(out, "Permission denied") || has(out, "chmod")) << out;
    EXPECT_EQ(at(path), before) << out;
    if (std::string(c.file) != "setup.lock") continue;
    // The test command's lock is the same, opened the same way.
    const std::string said = k.script("test", "", &status, as);
    EXPECT_EQ(status, 1) << said;
    EXPECT_TRUE(has(said, "scripts/test: " + path + ", where it takes the lock that builds one at a time in this checkout: it is " + owner +
                              "'s (" + c.kind + "), not the lock of this checkout's build, and it opens, writes and removes nothing of "
                              "another user's, so it builds nothing. Rename or remove " + path + ", or have " + owner + " do so"))
        << said;
    EXPECT_EQ(at(path), before) << said;
  }
}

// A setup that built, its mark and its log its own: a later one writes the
// log anew over an earlier log of the player's and a FIFO of the player's
// alike (replaced, never opened), and removes the mark it made.
TEST(SetupOthers, ItsOwnThingsInTheBuildFolderAreReplacedWithoutBeingOpened) {
  if (!ran("command -v git >/dev/null 2>&1")) GTEST_SKIP() << "git is not installed";
  Checkout k;
  const std::string build = k.co + "build/";
  ASSERT_TRUE(ran("mkdir -p '" + build + "' && mkfifo '" + build + "setup.log' && mkfifo '" + build + "setup.building'"));
  int status = -1;
  std::string out = k.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  struct stat st;
  ASSERT_EQ(lstat((build + "setup.log").c_str(), &st), 0);
  ASSERT_TRUE(S_ISREG(st.st_mode)) << out;
  EXPECT_TRUE(has(readFile(build + "setup.log"), "Configuring done")) << out;
  EXPECT_FALSE(exists(build + "setup.building")) << out;
  out = k.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(run("ls -A '" + build + "' | grep -c '^\\.setup\\.'", &status), "0\n") << "a temporary name was left";
}

// Another user's lock (a file of mode 644 or 666, a FIFO) in the installed
// folder: neither an uninstall nor an install opens, locks or removes it;
// each stops, naming it with whose it is and the way on, as root and as a
// player alike, and the copy there stays whole.
TEST(SetupOthers, AnotherUsersLockInTheInstalledFolderIsNamedAndLeft) {
  if (!othersCanBeMade()) GTEST_SKIP() << "root, the user nobody, setpriv, git and flock are needed to put another user's things there";
  struct {
    const char* name;
    const char* make;  // run in the installed folder, by root
    bool asNobody;     // setup runs as nobody, the lock is root's; else the other way round
    const char* kind;
  } cases[] = {
      {"a file of mode 644", "echo theirs >qvz3.lock && chmod 644 qvz3.lock", false, "a file"},
      {"a file anyone may write", "echo theirs >qvz3.lock && chmod 666 qvz3.lock", false, "a file"},
      {"a FIFO", "mkfifo -m 666 qvz3.lock", false, "a FIFO"},
      {"root's file, for a player", "echo theirs >qvz3.lock && chmod 666 qvz3.lock", true, "a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Checkout k;
    const std::string owner = c.asNobody ? "root" : "nobody", as = c.asNobody ? kAsNobody : "";
    if (c.asNobody) k.owned("nobody");
    int status = -1;
    std::string out = k.setup("", &status, as);
    ASSERT_EQ(status, 0) << out;
    const std::string lock = k.dir + "qvz3.lock";
    ASSERT_TRUE(ran("cd '" + k.dir + "' && rm -f qvz3.lock && " + c.make + " && chown -h " + owner + " qvz3.lock"));
    const std::string before = at(lock);
    for (const std::string args : {"--uninstall", "--uninstall --purge", ""}) {
      SCOPED_TRACE(args);
      out = k.setup(args, &status, as);
      const std::string again = args.empty() ? "./scripts/setup" : "./scripts/setup " + args.substr(0, 11);
      EXPECT_EQ(status, 1) << out;
      EXPECT_TRUE(has(out, lock + ": it is " + owner + "'s (" + c.kind + "), not the game's lock, left as it is: setup, as the game, locks "
                               "only a file of its own, so it cannot tell whether a copy of the game runs from " +
                               k.dir.substr(0, k.dir.size() - 1) + ", and changes nothing there. To give this folder a lock of its own "
                               "again, rename or remove " + lock + ", or have " + owner + " do so, then run " + again + " again.\n"))
          << out;
      EXPECT_FALSE(has(out, "removed") || has(out, "Building the game")) << out;
      EXPECT_EQ(at(lock), before) << out;
      EXPECT_TRUE(exists(k.dir + "qvz3")) << out;
    }
  }
}

// Each kind of another user's thing setup leaves is named in one wording,
// the same where the install leaves it and where the uninstall does.
TEST(SetupOthers, AnotherUsersThingIsNamedInOneWordingAtTheInstallAndTheUninstall) {
  if (!othersCanBeMade()) GTEST_SKIP() << "root, the user nobody, setpriv, git and flock are needed to put another user's things there";
  struct {
    const char* name;
    std::string (*path)(const Checkout&);
    const char* words;
    bool beforeInstall;  // put there before the install (which then stops), else after it
  } cases[] = {
      {"the icon", [](const Checkout& k) { return k.home + ".local/share/icons/hicolor/scalable/apps/qvz3.svg"; },
       "it is nobody's (a link), not the icon of this setup", true},
      {"the program, at the install", [](const Checkout& k) { return k.dir + "qvz3"; },
       "it is nobody's (a link), not the program of this setup", true},
      {"the program, at the uninstall", [](const Checkout& k) { return k.dir + "qvz3"; },
       "it is nobody's (a link), not the program of this setup", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Checkout k;
    const std::string path = c.path(k);
    const std::string put = "mkdir -p \"$(dirname '" + path + "')\" && rm -f '" + path + "' && ln -s /nowhere/theirs '" + path +
                            "' && chown -h nobody '" + path + "'";
    int status = -1;
    std::string out;
    if (c.beforeInstall) {
      ASSERT_TRUE(ran(put));
      out = k.setup("", &status);
      EXPECT_TRUE(has(out, c.words)) << out;
    } else {
      out = k.setup("", &status);
      ASSERT_EQ(status, 0) << out;
      ASSERT_TRUE(ran(put));
    }
    if (status != 0) continue;  // an install that left it stopped: nothing to uninstall
    out = k.setup("--uninstall", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, path + " as it is: " + c.words)) << out;
  }
}

// Why sudo does not let a user install packages is said by setup and by
// scripts/deps in one wording: for a user the passwd file has no name for,
// "the user N" in both, with nothing of id's on standard error. Setup run
// by a path relative to where it is started finds what it shares with deps.
TEST(SetupOthers, SetupAndDepsGiveOneReasonWhySudoDoesNotLetAUserWithoutAName) {
  if (geteuid() != 0 || !ran("command -v setpriv git >/dev/null 2>&1")) GTEST_SKIP() << "root, setpriv and git are needed to run as user 4242";
  int uid = 4242;
  while (ran("getent passwd " + std::to_string(uid) + " >/dev/null")) uid++;
  const std::string u = std::to_string(uid);
  Checkout k;
  k.stubDeps("libfoo");
  // sudo as a stub that asks for a password it has no terminal for.
  executable(k.home + "bin/sudo", "#!/bin/sh\necho 'sudo: a password is required' >&2\nexit 1\n");
  k.owned(u + ":" + u);
  const std::string as = "setsid -w setpriv --reuid=" + u + " --regid=" + u + " --clear-groups ";
  const std::string why = "(sudo asks for a password first, and the user " + u +
                          " is in none of the groups it lets install packages: sudo, admin, wheel)";
  int status = -1;
  const std::string setup = run("cd '" + k.top + "' && env PATH='" + k.home + "bin':\"$PATH\" HOME='" + k.home + "' " + as +
                                    "co/scripts/setup </dev/null",
                                &status);
  EXPECT_EQ(setup.rfind("Setup needs 1 Debian package that is missing here (of 18), and the user " + u + " is not allowed to use sudo here " +
                            why + ": ",
                        0),
            0u)
      << setup;
  executable(k.co + "scripts/deps", readFile(QVZ_SOURCE_DIR "/scripts/deps"));
  const std::string deps = run("cd / && env PATH='" + k.home + "bin':\"$PATH\" " + as + "'" + k.co + "scripts/deps' qvz3-no-such-package </dev/null",
                               &status);
  EXPECT_EQ(status, 1) << deps;
  EXPECT_TRUE(has(deps, "Installing them needs root, and the user " + u + " is not allowed to use sudo here " + why + ". ")) << deps;
  for (const std::string& said : {setup, deps}) EXPECT_FALSE(has(said, "id: ")) << said;
}

// Another user's record at setup's name in a folder that was there before
// the install: it records nothing of this setup's, and the uninstall changes
// nothing there, naming whose it is.
TEST(SetupOthers, AnotherUsersRecordInAFolderThatWasThereIsLeftAtTheUninstall) {
  if (!othersCanBeMade()) GTEST_SKIP() << "root, the user nobody, setpriv, git and flock are needed to put another user's things there";
  Checkout k;
  const std::string prefix = k.home + "games/", record = prefix + "qvz3.installed";
  ASSERT_TRUE(ran("mkdir -p '" + prefix + "'"));
  int status = -1;
  std::string out = k.setup("--prefix '" + prefix + "'", &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(ran("cd '" + prefix + "' && cp qvz3.installed theirs && rm qvz3.installed && mv theirs qvz3.installed && chown nobody qvz3.installed"));
  const std::string before = at(record);
  out = k.setup("--uninstall --prefix '" + prefix + "'", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(at(record), before) << out;
  EXPECT_TRUE(has(out, record + ": it is nobody's (a file), not setup's record. To uninstall the game there, rename or remove " +
                           record + ", or have nobody do so")) << out;
  EXPECT_TRUE(exists(prefix + "qvz3")) << out;
}
