// Where a player's copy of the program lives: scripts/setup builds only the
// program, installs it into the player's data folder (outside the checkout,
// which no build, git clean or deletion of the checkout reaches), writes a
// launcher and a menu entry, and starts it there; the program keeps its
// files beside itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/command_run.h"
#include "../support/shell_files.h"
#include "../support/temp_dir.h"
#include "files.h"
#include "romfile.h"

namespace {

std::string tempDir(const char* tag) {
  std::string tmpl = tempTemplate(tag);
  return std::string(mkdtemp(tmpl.data())) + "/";
}

std::string realPath(const std::string& p) {
  char real[4096];
  return realpath(p.c_str(), real) ? std::string(real) : p;
}

// A checkout of the same shape: a program target, another target that does
// not compile, no packages to install, the rules of the launcher, the menu
// entry and the icon; a git repository with all of it committed. Returns the checkout's folder (with a '/' at the end).
std::string makeCheckout() {
  std::string co = tempDir("setup");
  for (const char* sub : {"scripts", "src", "src/app"}) mkdir((co + sub).c_str(), 0755);
  EXPECT_EQ(system(("cp '" QVZ_SOURCE_DIR "/scripts/setup' '" QVZ_SOURCE_DIR "/scripts/test' '" QVZ_SOURCE_DIR "/scripts/qvz3.svg' '" +
                    co + "scripts/' && "
                    "cp -R '" QVZ_SOURCE_DIR "/scripts/lib' '" + co + "scripts/' && "
                    "cp '" QVZ_SOURCE_DIR "/src/app/desktop.cmake' '" + co + "src/app/'").c_str()),
            0);
  writeFile(co + "scripts/deps", "#!/bin/sh\nexit 0\n");
  chmod((co + "scripts/deps").c_str(), 0755);
  // QVZ_FAIL_CONFIGURE makes configure stop as it does when a package is
  // missing: a note of what it looked for on standard output, the error on
  // standard error.
  writeFile(co + "CMakeLists.txt",
            "cmake_minimum_required(VERSION 3.25)\nproject(checkout C)\n"
            "if(DEFINED ENV{QVZ_FAIL_CONFIGURE})\n"
            "  message(STATUS \"Looking for the backend sources in /usr/share/doc/libimgui-dev/examples - not found\")\n"
            "  message(FATAL_ERROR \"the menus need the package libimgui-dev\")\n"
            "endif()\n"
            "add_subdirectory(src)\n");
  writeFile(co + "src/CMakeLists.txt",
            "add_executable(qvz3 main.c)\n"
            "if(DEFINED ENV{QVZ_FAIL_BUILD})\n  target_compile_definitions(qvz3 PRIVATE FAIL_BUILD)\nendif()\n"
            "install(TARGETS qvz3 RUNTIME DESTINATION . COMPONENT game)\n"
            "include(app/desktop.cmake)\n"
            "add_executable(tests broken.c)\n");
  writeFile(co + "src/main.c",
            "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
            "#ifdef FAIL_BUILD\n#error \"the build broke here\"\n#endif\n"
            "int main(int argc, char** argv) {\n"
            // QVZ_STUB_OWN_FILES names a file of what it prints for
            // --list-own-files, which its help then names; its status is
            // QVZ_STUB_STATUS. QVZ_STUB_LEFT names a file of the entries
            // that are not the player's, which it prints after those when
            // QVZ3_LIST_LEFT=1 asks for them.
            "  const char* own = getenv(\"QVZ_STUB_OWN_FILES\"); const char* left = getenv(\"QVZ_STUB_LEFT\");\n"
            "  if (own && argc == 2 && !strcmp(argv[1], \"--help\")) { printf(\"  --list-own-files\\n\"); return 0; }\n"
            "  const char* asked = getenv(\"QVZ3_LIST_LEFT\");\n"
            "  const int all = left && asked && !strcmp(asked, \"1\");\n"
            "  if (own && argc == 2 && !strcmp(argv[1], \"--list-own-files\")) {\n"
            "    for (int i = 0; i <= all; i++) {\n"
            "      FILE* f = fopen(i ? left : own, \"rb\"); int c;\n"
            "      while (f && (c = fgetc(f)) != EOF) putchar(c);\n"
            "    }\n"
            "    return getenv(\"QVZ_STUB_STATUS\") ? atoi(getenv(\"QVZ_STUB_STATUS\")) : 0;\n"
            "  }\n"
            "  char* exe = realpath(\"/proc/self/exe\", NULL);\n"
            "  printf(\"started %s with\", exe);\n"
            "  for (int i = 1; i < argc; i++) printf(\" %s\", argv[i]);\n"
            "  printf(\"\\n\");\n"
            // QVZ_STUB_RUN is a command it runs while it plays.
            "  if (getenv(\"QVZ_STUB_RUN\")) { fflush(stdout); if (system(getenv(\"QVZ_STUB_RUN\"))) {} }\n"
            // Where it runs, an --import FILE is read.
            "  if (argc > 2 && !strcmp(argv[1], \"--import\")) printf(fopen(argv[2], \"r\") ? \"read %s\\n\" : \"can't open %s\\n\", argv[2]);\n"
            // QVZ_STUB_STATUS=3 ends it as a picker closed without a ROM does.
            "  const char* st = getenv(\"QVZ_STUB_STATUS\");\n"
            "  if (st && atoi(st) == 3) printf(\"no ROM chosen: start the game again to pick one\\n\");\n"
            "  return st ? atoi(st) : 0;\n}\n");
  writeFile(co + "src/broken.c", "#error \"setup builds only the program\"\n");
  writeFile(co + ".gitignore", "/build*/\n/game/\n");
  EXPECT_EQ(system(("cd '" + co + "' && git init -q && git add -A && "
                    "git -c user.name=t -c user.email=t@t commit -q -m checkout").c_str()),
            0);
  return co;
}

// The first build of the program as docs/developers.md measured it, in the
// words setup, the README and docs/setup.md give it: its processor time
// and its time with 4 jobs, rounded to minutes, and the load it was
// measured at.
std::string measuredBuildTime() {
  const std::string page = readFile(QVZ_SOURCE_DIR "/docs/developers.md");
  const size_t section = page.find("\n## Build time\n");
  auto after = [&](const std::string& key, const std::string& end) {
    const size_t at = page.find(key, section);
    if (section == std::string::npos || at == std::string::npos) return std::string("(not in docs/developers.md: ") + key + ")";
    return page.substr(at + key.size(), page.find(end, at + key.size()) - at - key.size());
  };
  const std::string load = after("(a load of ", ")");
  const long waiting = std::lround(atof(after("builds): waiting | ", " ").c_str()));
  const long cpu = std::lround(atof(after("the program alone: processor time | ", " ").c_str()));
  return "about " + std::to_string(cpu) + " minutes of processor time, " + std::to_string(waiting) +
         " minutes with 4 jobs where it was measured, on 15 cores at a load of " + load;
}

}  // namespace

TEST(Setup, TheInstallRulePutsTheProgramAloneInAFolderWhereItKeepsItsFiles) {
  std::string dir = tempDir("install");
  int status = -1;
  std::string out = run("cmake --install '" QVZ_BINARY_DIR "' --prefix '" + dir + "' --component game", &status);
  ASSERT_EQ(status, 0) << out;
  std::string listing = run("ls -A '" + dir + "'", &status);
  EXPECT_EQ(listing, "qvz3\n");
  EXPECT_EQ(access((dir + "qvz3").c_str(), X_OK), 0);
  // Started from elsewhere with standard output closed and no ROM, the play
  // mode still writes its log beside the installed executable.
  int st = system(("cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + dir + "qvz3' --hidden-test 1 2>/dev/null >&-").c_str());
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << st;
  EXPECT_TRUE(exists(dir + "qvz3.log"));
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(Setup, BuildsOnlyTheProgramInstallsItIntoTheDataFolderAndStartsItThere) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  std::string co = makeCheckout();
  std::string home = realPath(tempDir("home")) + "/";
  std::string data = home + "data/";
  std::string dir = data + "qvz3/";
  // What earlier setups left: a copy in game/ of the checkout, and before
  // that one started in build/src/.
  for (const char* sub : {"game", "build", "build/src"}) mkdir((co + sub).c_str(), 0755);
  writeFile(co + "game/qvz3", "old program");
  writeFile(co + "game/qvz3.log", "old log");
  writeFile(co + "game/qvz3.srm", "saved games");
  writeFile(co + "build/src/qvz3.srm", "older saved games");
  writeFile(co + "build/src/settings.ini", "net_port = 9000\n");
  // Saved within one tenth of a second: the times say which is which all
  // the same, with as many digits as tell them apart.
  ASSERT_EQ(system(("touch -d '2024-04-01 09:00:00.25' '" + co + "build/src/qvz3.srm' && touch -d '2024-04-01 09:00:00.2875' '" +
                    co + "game/qvz3.srm'").c_str()),
            0);
  const std::string env = "SDL_VIDEODRIVER=dummy HOME='" + home + "' XDG_DATA_HOME='" + data + "' ";

  int status = -1;
  std::string out = run(env + "'" + co + "scripts/setup' --rom 'my rom.sfc'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "started " + dir + "qvz3 with --rom my rom.sfc\n")) << out;
  EXPECT_TRUE(has(out, "moved game/qvz3.srm to " + dir + "qvz3.srm\n")) << out;
  EXPECT_TRUE(has(out, "moved build/src/settings.ini to " + dir + "settings.ini\n")) << out;
  EXPECT_TRUE(has(out, "left build/src/qvz3.srm where it is: " + dir + "qvz3.srm is there already, and it is another battery file, "
                          "saved 2024-04-01 09:00:00.28, this one 2024-04-01 09:00:00.25; the game plays the one in " +
                          dir.substr(0, dir.size() - 1) + "\n"))
      << out;
  EXPECT_EQ(readFile(dir + "qvz3.srm"), "saved games");
  EXPECT_EQ(readFile(dir + "settings.ini"), "net_port = 9000\n");
  EXPECT_EQ(readFile(co + "build/src/qvz3.srm"), "older saved games");
  EXPECT_FALSE(exists(co + "game")) << "the old folder holds nothing of the player's any more";

  // The launcher starts the installed program from anywhere; the menu entry
  // starts the launcher.
  out = run("cd / && '" + home + ".local/bin/qvz3' --version", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "started " + dir + "qvz3 with --version\n");
  std::string entry = readFile(data + "applications/qvz3.desktop");
  for (const char* line : {"[Desktop Entry]\n", "Type=Application\n", "Name=Quillmoor 3\n", "Categories=Game;\n",
                           "Icon=qvz3\n", "Comment="})
    EXPECT_TRUE(has(entry, line)) << line << "\n" << entry;
  EXPECT_TRUE(has(entry, "\nExec=\"" + home + ".local/bin/qvz3\"\n")) << entry;
  EXPECT_TRUE(exists(data + "icons/hicolor/scalable/apps/qvz3.svg"));

  // Nothing of the player's is in the checkout: git clean and a rebuild
  // from nothing keep the saves, and a later file of an old folder never
  // writes over them: saved after them, it takes their place, and they are
  // kept beside it.
  ASSERT_EQ(system(("cd '" + co + "' && git clean -q -fdx").c_str()), 0);
  EXPECT_FALSE(exists(co + "build"));
  EXPECT_EQ(readFile(dir + "qvz3.srm"), "saved games");
  mkdir((co + "game").c_str(), 0755);
  writeFile(co + "game/qvz3.srm", "other");
  out = run(env + "'" + co + "scripts/setup'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(readFile(dir + "qvz3.srm"), "other");
  EXPECT_EQ(readFile(dir + "qvz3.srm.older"), "saved games");
  EXPECT_TRUE(has(out, "moved game/qvz3.srm to " + dir + "qvz3.srm: it was saved ")) << out;
  EXPECT_FALSE(exists(co + "game")) << out;
  EXPECT_EQ(system(("rm -rf '" + co + "' '" + home + "'").c_str()), 0);
}

TEST(Setup, TheFolderComesFromTheEnvironmentOrFromPrefix) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  std::string co = makeCheckout();
  std::string home = realPath(tempDir("home")) + "/";
  struct {
    const char* name;
    std::string env, args, dir, started;
  } cases[] = {
      {"no XDG_DATA_HOME", "env -u XDG_DATA_HOME ", "", home + ".local/share/qvz3/", ""},
      {"a relative XDG_DATA_HOME does not count", "XDG_DATA_HOME=rel ", "-- --bot", home + ".local/share/qvz3/",
       " --bot"},
      {"--prefix DIR, relative to where setup is started", "", "--prefix 'my games' -- --prefix-is-the-programs",
       home + "my games/", " --prefix-is-the-programs"},
      {"--prefix=DIR", "", "--prefix='" + home + "other/' --interp", home + "other/", " --interp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out =
        run("cd '" + home + "' && " + c.env + "SDL_VIDEODRIVER=dummy HOME='" + home + "' '" + co + "scripts/setup' " + c.args,
            &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "started " + c.dir + "qvz3 with" + c.started + "\n")) << out;
    // The launcher and the menu start the copy set up last.
    out = run("'" + home + ".local/bin/qvz3'", &status);
    EXPECT_EQ(out, "started " + c.dir + "qvz3 with\n");
  }
  EXPECT_TRUE(exists(home + ".local/share/applications/qvz3.desktop"));

  // --prefix without its folder is told why, before the usage.
  int status = -1;
  std::string out;
  for (const auto& [args, why] : {std::pair<const char*, const char*>{"--prefix", "nothing follows it"},
                                  {"--prefix ''", "the name after it is empty"},
                                  {"--prefix=", "the name after it is empty"}}) {
    SCOPED_TRACE(args);
    out = run("HOME='" + home + "' '" + co + "scripts/setup' " + args, &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_EQ(out, "./scripts/setup: --prefix names the folder to install the game into (or uninstall it from), and " +
                       std::string(why) + ": give the folder, as in --prefix DIR.\n"
                       "usage: ./scripts/setup [--prefix DIR] [--] [ARGUMENT...]\n"
                       "       ./scripts/setup --uninstall [--purge] [--prefix DIR]\n"
                       "       ./scripts/setup --help\n");
  }

  // A copy playing from the folder keeps it locked: the program is not
  // replaced under it.
  if (system("command -v flock >/dev/null 2>&1") == 0) {
    out = run("flock '" + home + "other/qvz3.lock' env HOME='" + home + "' '" + co + "scripts/setup' --prefix '" + home +
                  "other'",
              &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, "Quillmoor 3 is running from " + home + "other; end it first")) << out;
    EXPECT_FALSE(has(out, "started ")) << out;
  }

  // A launcher that is not this setup's stays, and the menu entry starts
  // the program itself.
  writeFile(home + ".local/bin/qvz3", "#!/bin/sh\necho mine\n");
  out = run("SDL_VIDEODRIVER=dummy HOME='" + home + "' XDG_DATA_HOME='" + home + "d' '" + co + "scripts/setup'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "left " + home + ".local/bin/qvz3 as it is: it is not a launcher of this setup\n")) << out;
  EXPECT_EQ(readFile(home + ".local/bin/qvz3"), "#!/bin/sh\necho mine\n");
  EXPECT_TRUE(has(readFile(home + "d/applications/qvz3.desktop"), "\nExec=\"" + home + "d/qvz3/qvz3\"\n"));
  EXPECT_EQ(system(("rm -rf '" + co + "' '" + home + "'").c_str()), 0);
}

namespace {

// A player's folder set-up: a home of its own, the checkout, and a stand-in
// cmake on the PATH that notes each call (its arguments and the job
// settings it was given) and then runs the real one. QVZ_DURING_BUILD is a
// command the stand-in runs before the build; QVZ_NO_CMAKE makes it refuse
// to run at all.
struct Player {
  std::string co = makeCheckout();
  std::string home = realPath(tempDir("home")) + "/";
  std::string dir = home + ".local/share/qvz3/";
  std::string calls = home + "cmake-calls";
  std::string env;

  Player() {
    int status = -1;
    std::string real = run("command -v cmake", &status);
    real.erase(real.find_last_not_of('\n') + 1);
    mkdir((home + "bin").c_str(), 0755);
    writeFile(home + "bin/cmake",
              "#!/bin/sh\n"
              "echo \"$* | JOBS=${JOBS-} CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL-}\" >>'" + calls + "'\n"
              "[ -z \"${QVZ_NO_CMAKE-}\" ] || exit 1\n"
              "[ \"$1\" != --build ] || [ -z \"${QVZ_DURING_BUILD-}\" ] || sh -c \"$QVZ_DURING_BUILD\"\n"
              "exec '" + real + "' \"$@\"\n");
    chmod((home + "bin/cmake").c_str(), 0755);
    env = "PATH='" + home + "bin':\"$PATH\" SDL_VIDEODRIVER=dummy HOME='" + home + "' XDG_DATA_HOME= XDG_CURRENT_DESKTOP=test ";
  }
  ~Player() { EXPECT_EQ(system(("rm -rf '" + co + "' '" + home + "'").c_str()), 0); }

  std::string setup(const std::string& args, int* status, const std::string& before = "") const {
    remove(calls.c_str());
    return run("cd '" + home + "' && " + before + env + "'" + co + "scripts/setup' " + args, status);
  }
  // A setup that could wait on what a case puts in its way (a FIFO) is
  // ended after a time only a hung one reaches, and the output says so.
  std::string setupUnlessHung(const std::string& args, int* status, const std::string& before = "") const {
    std::string out = setup(args, status, before + "timeout 600 env ");
    if (*status == 124) out += "\n(setup did not end within 600 s: it hangs, waiting on something in its way)\n";
    return out;
  }
  // The game itself in place of the stand-in setup installed in DIR (the
  // player's folder unless named), to name its files at an uninstall.
  void realGame(const std::string& in = "") const {
    const std::string to = (in.empty() ? dir : in) + "qvz3";
    EXPECT_EQ(system(("ln -f '" QVZ_SHIPPED_EXE "' '" + to + "' 2>/dev/null || cp '" QVZ_SHIPPED_EXE "' '" + to + "'").c_str()), 0);
  }
  // The build's own call of cmake, as the stand-in saw it.
  std::string buildCall() const {
    std::istringstream lines(readFile(calls));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("--build ", 0) == 0) return line;
    return "";
  }
};

// A copy of the game playing from FOLDER: it holds FOLDER/qvz3.lock locked
// (whatever kind of file that is) until it is ended. holdCommand starts one
// in the background and waits until it holds the lock (LOCK.holder then
// names its process) or has ended without it; a Holder ends it when it goes.
std::string holdCommand(const std::string& lock) {
  return "bash -c 'exec 3<>\"$0\" && flock -n 3 && echo $$ >\"$0.holder.tmp\" && mv \"$0.holder.tmp\" \"$0.holder\" && "
         "exec sleep 600' '" + lock + "' </dev/null >/dev/null 2>&1 & "
         "while ! [ -e '" + lock + ".holder' ] && kill -0 $! 2>/dev/null; do sleep 0.01; done";
}

struct Holder {
  std::string pidFile;
  explicit Holder(const std::string& lock, bool start = true) : pidFile(lock + ".holder") {
    if (!start) return;
    EXPECT_EQ(system(holdCommand(lock).c_str()), 0);
    EXPECT_TRUE(exists(pidFile)) << "the lock of " << lock << " could not be taken";
  }
  ~Holder() {
    int pid = atoi(readFile(pidFile).c_str());
    if (pid > 0) kill(pid, SIGTERM);
    remove(pidFile.c_str());
  }
};

// The command line of a menu entry's Exec value, read back as a desktop
// reads it: the string escapes first, then the quoting of the argument,
// then the field codes. Only one quoted argument is expected.
std::string execArgument(const std::string& entry) {
  size_t at = entry.find("\nExec=");
  if (at == std::string::npos) return "";
  std::string value = entry.substr(at + 6, entry.find('\n', at + 6) - at - 6);
  std::string unescaped;
  for (size_t i = 0; i < value.size(); i++) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      unescaped += value[i];
      continue;
    }
    char c = value[++i];
    unescaped += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"') return "not one quoted argument: " + value;
  std::string arg;
  for (size_t i = 1; i + 1 < unescaped.size(); i++) {
    char c = unescaped[i];
    if (c == '\\' && strchr("\"`$\\", unescaped[i + 1])) c = unescaped[++i];
    else if (c == '"' || c == '`' || c == '$' || c == '\\') return "unquoted " + std::string(1, c) + " in " + value;
    if (c == '%' && unescaped[i + 1] == '%') i++;
    else if (c == '%') return "a field code in " + value;
    arg += c;
  }
  return arg;
}

}  // namespace

TEST(Setup, RefusesAHomeOrAFolderItCannotUseBeforeBuilding) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home;
  writeFile(h + "file", "a file of the player's");
  mkdir((h + "pf").c_str(), 0755);
  mkdir((h + "pf/qvz3").c_str(), 0755);
  for (const char* sub : {"de", "de/applications", "de/applications/qvz3.desktop"}) mkdir((h + sub).c_str(), 0755);
  mkdir((h + "otherapp").c_str(), 0755);
  writeFile(h + "otherapp/settings.ini", "another program's settings");
  struct {
    const char* name;
    std::string env, args, says;
    int status;  // 2 for a wrong way of starting it, as for a wrong option
  } cases[] = {
      {"HOME unset", "env -u HOME ", "", "HOME is unset or empty: setup puts the launcher in ~/.local/bin", 1},
      {"HOME empty", "HOME= ", "--prefix '" + h + "x'", "HOME is unset or empty: setup puts the launcher in ~/.local/bin", 1},
      {"HOME relative", "HOME=rel ", "", "HOME is \"rel\", not an absolute path", 1},
      {"a newline in HOME", "HOME=\"$(printf '" + h + "nl\\nExec=touch " + h + "PWN\\nX-Junk=')\" ", "",
       "The home folder (HOME) " + h + "nl\\nExec=touch " + h + "PWN\\nX-Junk= holds a control character", 1},
      {"a tab in XDG_DATA_HOME", "XDG_DATA_HOME=\"$(printf '" + h + "t\\tab')\" ", "",
       "The data folder (XDG_DATA_HOME) " + h + "t\\tab holds a control character", 1},
      {"a CR in the prefix", "", "--prefix \"$(printf '" + h + "cr\\r')\"", "The folder " + h + "cr\\r holds a control character",
       1},
      {"JOBS that is no number", "JOBS=x2 ", "", "JOBS=x2 is not a number of build jobs (1 or more).", 2},
      {"JOBS=0", "JOBS=0 ", "", "JOBS=0 is not a number of build jobs (1 or more).", 2},
      {"a prefix that is a file", "", "--prefix '" + h + "file'",
       h + "file is a file, not a folder: setup installs the game into a folder.", 1},
      {"a prefix below a file", "", "--prefix '" + h + "file/games'",
       "Setup cannot make the folder " + h + "file/games: " + h + "file is a file, not a folder.", 1},
      {"a folder where the program goes", "", "--prefix '" + h + "pf'",
       h + "pf/qvz3 is a folder, where setup puts a file. Move it away", 1},
      {"a folder where the menu entry goes", "XDG_DATA_HOME='" + h + "de' ", "",
       h + "de/applications/qvz3.desktop is a folder, where setup puts a file. Move it away", 1},
      {"a folder that holds another program's settings.ini", "", "--prefix '" + h + "otherapp'",
       h + "otherapp holds files named like the game's that setup did not put there:\n  settings.ini (its first line is not the one "
           "the game writes at the top of its settings)\nThe game would write", 1},
      {"a backslash in the prefix", "", "--prefix '" + h + "back\\slash/games'",
       "The folder " + h + "back\\\\slash/games holds a backslash (\\), which the build's install step reads as a folder separator", 1},
      {"a home that is not UTF-8", "HOME=\"$(printf '" + h + "\\377')\" ", "--prefix '" + h + "x'",
       "The home folder (HOME) " + h + "\\xff is not UTF-8 text", 1},
      {"a prefix that is not UTF-8", "", "--prefix \"$(printf '" + h + "g\\351')\"", "The folder " + h + "g\\xe9 is not UTF-8 text", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    // After the player's own settings, so that they win over the ones of
    // the rig; the stand-in refuses to build anything.
    std::string out = run("cd '" + h + "' && " + p.env + "QVZ_NO_CMAKE=1 " + c.env + "'" + p.co + "scripts/setup' " + c.args,
                          &status);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_TRUE(has(out, c.says)) << out;
    EXPECT_FALSE(exists(p.calls)) << "setup went on to build:\n" << readFile(p.calls);
    remove(p.calls.c_str());
  }
  EXPECT_FALSE(exists(h + "PWN"));
  EXPECT_EQ(readFile(h + "file"), "a file of the player's");
  int status = -1;
  EXPECT_EQ(run("ls -A '" + h + "otherapp'", &status), "settings.ini\n") << "setup wrote in another program's folder";
  EXPECT_EQ(readFile(h + "otherapp/settings.ini"), "another program's settings");
  EXPECT_EQ(run("cd '" + h + "' && { ls -d back* x g* 2>/dev/null; }", &status), "") << "setup made a folder it refused";
}

TEST(Setup, TheMenuEntryStartsTheLauncherOrTheProgramWhateverTheirFoldersAreCalled) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string odd = "a %b\"c$d`e'f \xc3\xa9;g";
  struct {
    const char* name;
    std::string home, prefix, start;  // start: what the entry starts
    bool foreignLauncher;
  } cases[] = {
      {"the launcher", p.home + odd + "\\h/", p.home + "game", p.home + odd + "\\h/.local/bin/qvz3", false},
      {"the program, when the launcher is someone else's", p.home, p.home + odd, p.home + odd + "/qvz3", true},
  };
  bool validated = system("command -v desktop-file-validate >/dev/null 2>&1") == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.foreignLauncher) {
      mkdir((c.home + ".local").c_str(), 0755);
      mkdir((c.home + ".local/bin").c_str(), 0755);
      writeFile(c.home + ".local/bin/qvz3", "#!/bin/sh\necho mine\n");
    }
    std::string data = p.home + "data/";
    int status = -1;
    // Through the environment, so that no quoting of the test's own gets in
    // the way of the odd names.
    setenv("QVZ_HOME", c.home.c_str(), 1);
    setenv("QVZ_PREFIX", c.prefix.c_str(), 1);
    std::string out = run("cd '" + p.home + "' && " + p.env + "HOME=\"$QVZ_HOME\" XDG_DATA_HOME='" + data + "' '" + p.co +
                  "scripts/setup' --prefix \"$QVZ_PREFIX\"",
              &status);
    EXPECT_EQ(status, 0) << out;
    std::string entry = readFile(data + "applications/qvz3.desktop");
    EXPECT_EQ(execArgument(entry), c.start) << entry;
    EXPECT_NE(entry.find("\nExec=\""), std::string::npos) << entry;
    if (validated) {
      std::string why = run("desktop-file-validate '" + data + "applications/qvz3.desktop'", &status);
      EXPECT_EQ(status, 0) << why << entry;
      EXPECT_EQ(why, "") << entry;
    }
    unsetenv("QVZ_HOME");
    unsetenv("QVZ_PREFIX");
  }
  if (!validated) GTEST_SKIP() << "desktop-file-validate is not installed (Debian: desktop-file-utils): the entries were read back but not validated";
}

TEST(Setup, TakesTheFolderLockOfAnyKindWithoutWaitingAndHoldsItToTheEnd) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock is not installed";
  Player p;
  enum Kind { FIFO, FOLDER, LINK_TO_DEVICE };
  struct {
    const char* name;
    Kind kind;
    bool held;
    int status;
    std::string says;
  } cases[] = {
      {"a FIFO no copy holds", FIFO, false, 0, "started " + p.dir + "qvz3 with\n"},
      {"a FIFO a copy holds", FIFO, true, 1, "Quillmoor 3 is running from " + p.dir.substr(0, p.dir.size() - 1) + "; end it first"},
      {"a folder no copy holds", FOLDER, false, 0, "started " + p.dir + "qvz3 with\n"},
      {"a link to a device", LINK_TO_DEVICE, false, 1,
       p.dir + "qvz3.lock is not a file (a link, a device?): setup cannot tell whether a copy of the game runs from"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + p.dir + "' && mkdir -p '" + p.dir + "'").c_str()), 0);
    std::string lock = p.dir + "qvz3.lock";
    if (c.kind == FIFO) { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); }
    if (c.kind == FOLDER) { ASSERT_EQ(mkdir(lock.c_str(), 0755), 0); }
    if (c.kind == LINK_TO_DEVICE) { ASSERT_EQ(symlink("/dev/null", lock.c_str()), 0); }
    std::unique_ptr<Holder> holder(c.held ? new Holder(lock) : nullptr);
    int status = -1;
    std::string out = p.setupUnlessHung("", &status);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_TRUE(has(out, c.says)) << out;
  }

  // A copy started while setup builds: the saves are not moved under it.
  ASSERT_EQ(system(("rm -rf '" + p.dir + "'").c_str()), 0);
  mkdir((p.co + "game").c_str(), 0755);
  writeFile(p.co + "game/qvz3.srm", "saved games");
  std::string lock = p.dir + "qvz3.lock";
  std::string out;
  int status = -1;
  {
    Holder copy(lock, false);  // started by the stand-in, ended here
    setenv("QVZ_DURING_BUILD", ("mkdir -p '" + p.dir + "' && " + holdCommand(lock)).c_str(), 1);
    out = p.setupUnlessHung("", &status);
    unsetenv("QVZ_DURING_BUILD");
  }
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(has(out, "Quillmoor 3 is running from " + p.dir.substr(0, p.dir.size() - 1) + "; end it first")) << out;
  EXPECT_EQ(readFile(p.co + "game/qvz3.srm"), "saved games");
  EXPECT_FALSE(exists(p.dir + "qvz3.srm"));

  // A copy that plays from the old game/ keeps its folder, even when
  // nothing of the player's is left in it.
  ASSERT_EQ(system(("rm -f '" + p.co + "game/qvz3.srm' && cp /bin/true '" + p.co + "game/qvz3'").c_str()), 0);
  {
    Holder copy(p.co + "game/qvz3.lock");
    out = p.setup("", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "left game/ as it is: a copy of the game is running from there\n")) << out;
    EXPECT_TRUE(exists(p.co + "game/qvz3"));
  }
  out = p.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(exists(p.co + "game")) << out;
}

TEST(Setup, MovesAFileWholeOrNotAtAllAndSaysWhatItLeaves) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  // The new folder is one setup installed into (its record is there), as a
  // move cut short leaves it.
  auto oldGame = [&](const char* what) {
    ASSERT_EQ(system(("rm -rf '" + p.co + "game' '" + p.dir + "' && mkdir -p '" + p.co + "game' '" + p.dir + "'").c_str()), 0) << what;
    writeFile(p.dir + "qvz3.installed", "# Quillmoor 3, installed in this folder by scripts/setup\n");
  };
  int status = -1;

  // A relative link would point elsewhere from the new folder.
  oldGame("link");
  mkdir((p.co + "saves").c_str(), 0755);
  writeFile(p.co + "saves/mine.srm", "saved games");
  ASSERT_EQ(symlink("../saves/mine.srm", (p.co + "game/qvz3.srm").c_str()), 0);
  std::string out = p.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "left game/qvz3.srm where it is: it is a link to ../saves/mine.srm, which would point elsewhere from " +
                           p.dir.substr(0, p.dir.size() - 1) + "; copy the file it points to to " + p.dir +
                           "qvz3.srm by hand\n"))
      << out;
  struct stat st;
  EXPECT_NE(lstat((p.dir + "qvz3.srm").c_str(), &st), 0) << "a dangling link in the new folder";
  EXPECT_EQ(readFile(p.co + "game/qvz3.srm"), "saved games");

  // The same file in both (a move cut short after its copy): the old one goes.
  oldGame("same");
  writeFile(p.co + "game/qvz3.srm", "saved games");
  writeFile(p.dir + "qvz3.srm", "saved games");
  out = p.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "removed game/qvz3.srm: " + p.dir + "qvz3.srm is the same file\n")) << out;
  EXPECT_FALSE(exists(p.co + "game"));
  EXPECT_EQ(readFile(p.dir + "qvz3.srm"), "saved games");

  // Another file of the same size is not the same; two battery files,
  // always of one size, are told apart by when they were saved, and the
  // game plays the newer: the one there is kept as the first older file
  // whose name holds nothing.
  struct {
    const char* name;
    const char* file;
    bool earlierIsNewer;
    bool olderTaken;  // a folder holds the name qvz3.srm.older
  } cases[] = {
      {"another settings.ini", "settings.ini", false, false},
      {"the new folder's battery file saved last", "qvz3.srm", false, false},
      {"the earlier folder's battery file saved last", "qvz3.srm", true, false},
      {"saved last, the first older name taken", "qvz3.srm", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    oldGame(c.name);
    const std::string from = p.co + "game/" + c.file, to = p.dir + c.file;
    writeFile(from, "saved gameZ");
    writeFile(to, "saved games");
    if (c.olderTaken) mkdir((p.dir + "qvz3.srm.older").c_str(), 0755);
    ASSERT_EQ(system(("touch -d '2024-05-01 10:00:00' '" + (c.earlierIsNewer ? to : from) + "' && touch -d '2024-05-02 11:30:00' '" +
                      (c.earlierIsNewer ? from : to) + "'").c_str()),
              0);
    out = p.setup("", &status);
    EXPECT_EQ(status, 0) << out;
    const std::string aside = p.dir + (c.olderTaken ? "qvz3.srm.older2" : "qvz3.srm.older");
    if (std::string(c.file) == "settings.ini") {
      EXPECT_TRUE(has(out, "left game/settings.ini where it is: " + to + " is there already, and it is another file (11 bytes there, 11 here)\n"))
          << out;
    } else if (!c.earlierIsNewer) {
      EXPECT_TRUE(has(out, "left game/qvz3.srm where it is: " + to + " is there already, and it is another battery file, saved "
                           "2024-05-02 11:30:00, this one 2024-05-01 10:00:00; the game plays the one in " +
                           p.dir.substr(0, p.dir.size() - 1) + "\n"))
          << out;
    } else {
      EXPECT_TRUE(has(out, "moved game/qvz3.srm to " + to + ": it was saved 2024-05-02 11:30:00, after the battery file there, which "
                           "is kept as " + aside + " (saved 2024-05-01 10:00:00)\n"))
          << out;
    }
    EXPECT_EQ(readFile(to), c.earlierIsNewer ? "saved gameZ" : "saved games") << out;
    EXPECT_EQ(exists(from), !c.earlierIsNewer) << out;
    if (c.earlierIsNewer) {
      EXPECT_EQ(readFile(aside), "saved games") << out;
    }
  }

  // Battery files a copy set aside are named.
  oldGame("set aside");
  ASSERT_EQ(system(("mkdir -p '" + p.co + "build/src'").c_str()), 0);
  writeFile(p.co + "build/src/qvz3.srm.bad", "older");
  writeFile(p.co + "build/src/qvz3.srm.bad2", "oldest");
  out = p.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "left these where they are: battery files a copy of the game set aside, which may hold saved games; copy one "
                       "into " + p.dir.substr(0, p.dir.size() - 1) + " by hand if you want it:\n  build/src/qvz3.srm.bad\n"
                       "  build/src/qvz3.srm.bad2\n"))
      << out;
  EXPECT_EQ(readFile(p.co + "build/src/qvz3.srm.bad2"), "oldest");
}

TEST(Setup, AMoveToAnotherFileSystemCutShortLeavesNoPartOfTheFile) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  struct stat a, b;
  std::string other = "/dev/shm/";
  if (stat(p.co.c_str(), &a) != 0 || stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev || access(other.c_str(), W_OK) != 0)
    GTEST_SKIP() << "no second file system to move to (" << other << ")";
  std::string dir = tempDir("shm");  // in /tmp: moved below
  rmdir(dir.c_str());
  std::string prefix = other + dir.substr(dir.rfind('/', dir.size() - 2) + 1);
  mkdir((p.co + "game").c_str(), 0755);
  std::string saves(256 * 1024, '\0');
  for (size_t i = 0; i < saves.size(); i++) saves[i] = (char)(i * 7 + i / 251);
  writeFile(p.co + "game/qvz3.srm", saves);
  int status = -1;
  // Files of more than 64 KiB cannot be written: the copy of the battery
  // file fails part-way, as on a full disk.
  std::string out = p.setup("--prefix '" + prefix + "'", &status, "ulimit -f 64 && ");
  EXPECT_NE(status, 0) << out;
  EXPECT_FALSE(exists(prefix + "qvz3.srm")) << "a partial file: " << readFile(prefix + "qvz3.srm").size() << " bytes\n" << out;
  EXPECT_EQ(run("ls -A '" + prefix + "' | grep -c tmp", &status), "0\n") << "a temporary file is left";
  EXPECT_EQ(readFile(p.co + "game/qvz3.srm"), saves);
  EXPECT_FALSE(has(out, "started ")) << out;
  EXPECT_FALSE(has(out, "your saved games are kept there")) << out;
  out = p.setup("--prefix '" + prefix + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "moved game/qvz3.srm to " + prefix + "qvz3.srm\n")) << out;
  EXPECT_EQ(readFile(prefix + "qvz3.srm"), saves);
  EXPECT_FALSE(exists(p.co + "game"));
  EXPECT_EQ(system(("rm -rf '" + prefix + "'").c_str()), 0);
}

TEST(Setup, WarnsWhenTheFolderIsInsideTheCheckout) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  for (std::string prefix : {".", "build/src"}) {
    SCOPED_TRACE(prefix);
    int status = -1;
    std::string out = run("cd '" + p.co + "' && " + p.env + "scripts/setup --prefix " + prefix, &status);
    EXPECT_EQ(status, 0) << out;
    std::string dir = p.co + prefix;
    EXPECT_TRUE(has(out, "Warning: " + dir + " is inside the checkout: git clean, a rebuild from nothing or deleting the checkout can "
                         "delete the saved games kept there.")) << out;
  }
  int status = -1;
  EXPECT_FALSE(has(p.setup("", &status), "Warning"));
}

// A setup killed in its build, with the checkout for its folder, leaves
// nothing there that git sees: the lock it took to look whether a copy
// plays there goes with the look.
TEST(Setup, ASetupKilledInItsBuildLeavesNothingInTheCheckout) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock is not installed";
  Player p;
  int status = -1;
  // The stand-in cmake's parent is setup.
  std::string out = run("cd '" + p.co + "' && " + p.env +
                            "QVZ_DURING_BUILD='set -- $(cat /proc/$PPID/stat); kill -KILL $4' scripts/setup --prefix .",
                        &status);
  EXPECT_NE(status, 0) << out;
  EXPECT_TRUE(has(out, "Building the game")) << out;
  // The build it left goes on, holding the checkout's lock, until it ends.
  ASSERT_EQ(system(("flock '" + p.co + "build/setup.lock' true").c_str()), 0);
  EXPECT_EQ(run("cd '" + p.co + "' && git status --porcelain", &status), "");
}

TEST(Setup, BuildsWithTheJobsItIsGiven) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  int status = -1;
  std::string cores = run("nproc", &status);
  cores.erase(cores.find_last_not_of('\n') + 1);
  struct {
    const char* name;
    std::string env, call;
  } cases[] = {
      {"JOBS=2", "JOBS=2 ", "--build build --target qvz3 -j 2 | JOBS=2 CMAKE_BUILD_PARALLEL_LEVEL="},
      {"CMake's own setting", "CMAKE_BUILD_PARALLEL_LEVEL=3 ", "--build build --target qvz3 | JOBS= CMAKE_BUILD_PARALLEL_LEVEL=3"},
      {"JOBS before CMake's", "JOBS=2 CMAKE_BUILD_PARALLEL_LEVEL=3 ", "--build build --target qvz3 -j 2 | JOBS=2"},
      {"neither: every core", "", "--build build --target qvz3 -j " + cores + " | JOBS= CMAKE_BUILD_PARALLEL_LEVEL=\n"},
      {"more than setup runs, even too many for the shell's numbers", "JOBS=99999999999999999999 ",
       "--build build --target qvz3 -j 1024 | JOBS=99999999999999999999"},
      {"one more than setup runs", "JOBS=1025 ", "--build build --target qvz3 -j 1024 | JOBS=1025"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = p.setup("", &status, "env -u JOBS -u CMAKE_BUILD_PARALLEL_LEVEL " + c.env);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(p.buildCall() + "\n", c.call)) << p.buildCall();
  }
}

TEST(Setup, UninstallRemovesTheProgramAndWhatStartsItAndKeepsThePlayersFiles) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string dir = p.dir.substr(0, p.dir.size() - 1);
  const std::string entry = p.home + ".local/share/applications/qvz3.desktop";
  const std::string icon = p.home + ".local/share/icons/hicolor/scalable/apps/qvz3.svg";
  const std::string launcher = p.home + ".local/bin/qvz3";
  int status = -1;
  std::string out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  p.realGame();
  for (const char* f : {"qvz3.srm", "qvz3.srm.bad", "qvz3.srm.older", "settings.ini", "Quillmoor 3 (USA).sfc", "qvz3.log"})
    writeFile(p.dir + f, f);

  if (system("command -v flock >/dev/null 2>&1") == 0) {
    Holder copy(p.dir + "qvz3.lock");
    out = p.setup("--uninstall", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, "Quillmoor 3 is running from " + dir + "; end it first, then run ./scripts/setup --uninstall again.\n")) << out;
    EXPECT_TRUE(exists(p.dir + "qvz3") && exists(launcher) && exists(entry));
  }

  out = p.setup("--uninstall", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(has(out, "started ")) << out;
  EXPECT_TRUE(p.buildCall().empty()) << "an uninstall builds nothing";
  for (const std::string& gone : {p.dir + "qvz3", launcher, entry, icon, p.dir + "qvz3.log"})
    EXPECT_FALSE(exists(gone)) << gone << "\n" << out;
  for (const char* f : {"qvz3.srm", "qvz3.srm.bad", "qvz3.srm.older", "settings.ini", "Quillmoor 3 (USA).sfc"})
    EXPECT_EQ(readFile(p.dir + f), f);
  // Named as the game names them, each with what it is.
  const std::string named = "\n  " + p.dir + "qvz3.srm (the saved games)\n  " + p.dir +
                            "qvz3.srm.bad (saved games the game could not use, set aside)\n  " + p.dir +
                            "qvz3.srm.older (older saved games, kept when newer ones were saved)\n  " + p.dir +
                            "settings.ini (the settings)\n  " + p.dir + "Quillmoor 3 (USA).sfc (the ROM)\n";
  EXPECT_TRUE(has(out, "Your saved games, settings and ROM of " + dir +
                           " stay, as the game names them (./scripts/setup --uninstall --purge removes them too):" + named))
      << out;

  // What the record names stays the player's choice: a name there of a
  // file outside the folder and the home folder is not removed by a purge.
  mkdir((p.home + "precious").c_str(), 0755);
  writeFile(p.home + "precious/qvz3.srm", "mine");
  ASSERT_EQ(system(("printf 'own player\\tthe saved games\\t%s\\n' '" + p.home + "precious/qvz3.srm' >>'" + p.dir + "qvz3.installed'").c_str()), 0);

  // A launcher and an entry that start another copy stay.
  out = p.setup("--prefix '" + p.home + "other'", &status);
  ASSERT_EQ(status, 0) << out;
  out = p.setup("--uninstall", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(exists(launcher) && exists(entry) && exists(icon)) << out;
  EXPECT_TRUE(has(out, "\n  " + p.home + "precious/qvz3.srm (kept at an earlier uninstall, but it is neither in " + dir +
                       " nor in the home folder; left as it is)\n"))
      << out;
  EXPECT_EQ(run("'" + launcher + "'", &status), "started " + p.home + "other/qvz3 with\n");

  out = p.setup("--uninstall --purge --prefix '" + p.home + "other'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(exists(launcher) || exists(entry) || exists(icon) || exists(p.home + "other")) << out;

  // The folder went with the launcher: setup had made it.
  EXPECT_FALSE(exists(p.home + ".local/bin")) << out;
  ASSERT_EQ(system(("mkdir -p '" + p.home + ".local/bin'").c_str()), 0);
  writeFile(launcher, "#!/bin/sh\necho mine\n");
  out = p.setup("--uninstall --purge", &status);
  EXPECT_EQ(status, 0) << out;
  // The program went with the first uninstall: the record names them as
  // the game did then, and the line says so (the name outside was told as
  // left at the uninstall before).
  EXPECT_TRUE(has(out, "removing your saved games, settings and ROM of " + dir + " that an earlier uninstall kept, as the game named "
                       "them then (there is no program to ask now, so setup looked at each again: still a file of yours, under a "
                       "name of the game's, " + dir + "'s):" + named))
      << out;
  EXPECT_EQ(readFile(p.home + "precious/qvz3.srm"), "mine") << out;
  EXPECT_TRUE(has(out, "removed " + dir + "\n")) << out;
  EXPECT_FALSE(exists(p.dir));
  EXPECT_EQ(readFile(launcher), "#!/bin/sh\necho mine\n") << "someone else's launcher stays";

  for (const char* wrong : {"--purge", "--uninstall --rom x.sfc"}) {
    out = p.setup(wrong, &status);
    EXPECT_EQ(status, 2) << wrong << "\n" << out;
    EXPECT_TRUE(has(out, "       ./scripts/setup --uninstall [--purge] [--prefix DIR]\n")) << out;
    if (!strcmp(wrong, "--purge")) {
      EXPECT_TRUE(has(out, "./scripts/setup: --purge goes with --uninstall")) << out;
    }
  }
}

TEST(Setup, WithoutADisplayItSaysHowToStartTheGameInsteadOfStartingIt) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  int status = -1;
  std::string none = "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY ";
  // The rig's own SDL_VIDEODRIVER goes too: it is placed after the prefix.
  std::string out = run("cd '" + p.home + "' && " + p.env + none + "'" + p.co + "scripts/setup'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(has(out, "started ")) << out;
  // Its first line says so already.
  const std::string first = out.substr(0, out.find('\n'));
  EXPECT_TRUE(has(first, " and says how to start it (there is no display here to start it on)") && !has(first, "starts it")) << out;
  EXPECT_TRUE(has(out, "Quillmoor 3 is installed in " + p.dir.substr(0, p.dir.size() - 1))) << out;
  EXPECT_TRUE(has(out, "There is no display here, so setup does not start it: start it in a desktop session. To put your ROM "
                       "beside it now: " + p.home + ".local/bin/qvz3 --import PATH (the path of your ROM file).\n"))
      << out;
  // Arguments are a request to start it all the same (--import needs no display),
  // of a file the game can open: setup refuses one it could not before it builds.
  writeFile(p.home + "x.sfc", "a ROM");
  out = run("cd '" + p.home + "' && " + p.env + none + "'" + p.co + "scripts/setup' --import x.sfc", &status);
  EXPECT_TRUE(has(out, "started " + p.dir + "qvz3 with --import x.sfc\n")) << out;
  out = run("cd '" + p.home + "' && " + p.env + none + "DISPLAY=:5 '" + p.co + "scripts/setup'", &status);
  EXPECT_TRUE(has(out, "started " + p.dir + "qvz3 with\n")) << out;
  EXPECT_TRUE(has(out.substr(0, out.find('\n')), " and starts it")) << out;
}

TEST(Setup, WritesEachFileNewWhateverHoldsItsNameOrAnEarlierTemporaryName) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string bin = p.home + ".local/bin/", apps = p.home + ".local/share/applications/",
                    icons = p.home + ".local/share/icons/hicolor/scalable/apps/";
  enum Kind { LINK, HARD_LINK, FIFO };
  struct {
    const char* name;
    std::string at;
    Kind kind;
  } cases[] = {
      {"a link at the launcher's temporary name", bin + "qvz3.tmp", LINK},
      {"a hard link at the launcher's temporary name", bin + "qvz3.tmp", HARD_LINK},
      {"a FIFO at the launcher's temporary name", bin + "qvz3.tmp", FIFO},
      {"a link at the menu entry's temporary name", apps + "qvz3.desktop.tmp", LINK},
      {"a hard link at the menu entry's temporary name", apps + "qvz3.desktop.tmp", HARD_LINK},
      {"a FIFO at the menu entry's temporary name", apps + "qvz3.desktop.tmp", FIFO},
      {"a link at the icon", icons + "qvz3.svg", LINK},
      {"a hard link at the icon", icons + "qvz3.svg", HARD_LINK},
      {"a FIFO at the icon", icons + "qvz3.svg", FIFO},
      {"a link at the program", p.dir + "qvz3", LINK},
      {"a hard link at the program", p.dir + "qvz3", HARD_LINK},
      {"a hard link at the menu entry", apps + "qvz3.desktop", HARD_LINK},
  };
  const std::string victim = p.home + "private";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + p.home + ".local' && mkdir -p '" + bin + "' '" + apps + "' '" + icons + "' '" + p.dir + "'").c_str()),
              0);
    writeFile(victim, "private\n");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    if (c.kind == LINK) { ASSERT_EQ(symlink(victim.c_str(), c.at.c_str()), 0); }
    if (c.kind == HARD_LINK) { ASSERT_EQ(link(victim.c_str(), c.at.c_str()), 0); }
    if (c.kind == FIFO) { ASSERT_EQ(mkfifo(c.at.c_str(), 0644), 0); }
    int status = -1;
    std::string out = p.setupUnlessHung("", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(readFile(victim), "private\n");
    struct stat st;
    EXPECT_TRUE(stat(victim.c_str(), &st) == 0 && (st.st_mode & 07777) == 0600) << "the private file's mode changed";
    // Each file setup writes is one of its own, whole (read only once it is
    // known to be a file: a FIFO left there would not return).
    bool own = true;
    for (const std::string& f : {bin + "qvz3", apps + "qvz3.desktop", icons + "qvz3.svg", p.dir + "qvz3"}) {
      bool file = lstat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
      EXPECT_TRUE(file) << f;
      own = own && file;
    }
    if (!own) continue;
    EXPECT_EQ(readFile(icons + "qvz3.svg"), readFile(QVZ_SOURCE_DIR "/scripts/qvz3.svg"));
    EXPECT_TRUE(has(readFile(apps + "qvz3.desktop"), "\nExec=\"" + bin + "qvz3\"\n"));
    EXPECT_EQ(run("'" + bin + "qvz3'", &status), "started " + p.dir + "qvz3 with\n");
  }
}

TEST(Setup, UninstallRemovesOnlyACopySetupInstalledFoundByItsRealPath) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home, launcher = h + ".local/bin/qvz3", entry = h + ".local/share/applications/qvz3.desktop";
  int status = -1;
  std::string out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  writeFile(p.dir + "qvz3.srm", "saved games");

  // Folders that hold no copy setup installed: nothing in them, and nothing
  // that starts the real copy, is removed.
  for (const char* sub : {"otherapp", "notgame"}) mkdir((h + sub).c_str(), 0755);
  writeFile(h + "otherapp/settings.ini", "another program's settings");
  writeFile(h + "otherapp/qvz3.srm", "another program's data");
  writeFile(h + "qvz3", "#!/bin/sh\necho the player's own script\n");
  ASSERT_EQ(system(("cp /bin/true '" + h + "notgame/qvz3'").c_str()), 0);
  struct {
    const char* name;
    std::string args, stays;
  } refused[] = {
      {"another program's folder, with --purge", "--purge --prefix '" + h + "otherapp'", h + "otherapp/settings.ini"},
      {"the home folder, with a script of the player's named qvz3", "--prefix '" + h + "'", h + "qvz3"},
      {"the folder of the launcher", "--purge --prefix '" + h + ".local/bin'", launcher},
      {"a folder whose program is not the game", "--prefix '" + h + "notgame'", h + "notgame/qvz3"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    out = p.setup("--uninstall " + c.args, &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, "Quillmoor 3 is not installed there: ")) << out;
    EXPECT_FALSE(has(out, "removed the")) << out;
    EXPECT_TRUE(exists(c.stays)) << out;
  }
  EXPECT_EQ(readFile(h + "otherapp/settings.ini"), "another program's settings");
  EXPECT_EQ(readFile(h + "otherapp/qvz3.srm"), "another program's data");
  EXPECT_TRUE(exists(entry));
  EXPECT_EQ(run("'" + launcher + "'", &status), "started " + p.dir + "qvz3 with\n");

  // A folder named like one of the game's files is named and left; the rest
  // goes.
  p.realGame();
  ASSERT_EQ(system(("cd '" + p.dir + "' && rm qvz3.lock && mkdir qvz3.lock settings.ini").c_str()), 0);
  // An empty folder elsewhere that the record names is not setup's to remove.
  std::string outside = tempDir("outside");
  outside.pop_back();
  ASSERT_EQ(system(("echo 'made " + outside + "' >>'" + p.dir + "qvz3.installed'").c_str()), 0);
  out = p.setup("--uninstall --purge", &status);
  EXPECT_TRUE(exists(outside)) << out;
  rmdir(outside.c_str());
  EXPECT_EQ(status, 0) << out;
  {
    // Told as left, as the game or setup words it.
    const size_t at = out.find("\n  " + p.dir + "settings.ini (");
    const std::string line = at == std::string::npos ? "" : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    const std::string end = "a folder, not a file of the game's; left as it is)";
    EXPECT_TRUE(line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) << out;
    EXPECT_LT(out.find("left these as they are: they are not files of yours that the game keeps\n"), at) << out;
  }
  EXPECT_TRUE(exists(p.dir + "settings.ini")) << out;
  EXPECT_FALSE(exists(p.dir + "qvz3.srm") || exists(launcher) || exists(entry)) << out;
  EXPECT_TRUE(has(out, "Quillmoor 3 is uninstalled from ")) << out;
  // Where the program is a folder, no program names the player's files:
  // they stay, and the uninstall says why.
  ASSERT_EQ(system(("rm -rf '" + p.dir + "'").c_str()), 0);
  out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  writeFile(p.dir + "qvz3.srm", "saved games");
  ASSERT_EQ(system(("cd '" + p.dir + "' && rm qvz3 && mkdir qvz3").c_str()), 0);
  out = p.setup("--uninstall --purge", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "left " + p.dir + "qvz3: it is a folder, not the program\n")) << out;
  EXPECT_TRUE(has(out, "The game cannot name the files of " + p.dir.substr(0, p.dir.size() - 1) + " (" + p.dir +
                           "qvz3 is no program of ")) << out;
  EXPECT_EQ(readFile(p.dir + "qvz3.srm"), "saved games") << out;
  EXPECT_FALSE(exists(launcher) || exists(entry)) << out;
  ASSERT_EQ(system(("rm -rf '" + p.dir + "'").c_str()), 0);

  // A copy of an earlier setup, which wrote no record: its program answers
  // --version as this game's.
  mkdir((h + "earlier").c_str(), 0755);
  ASSERT_EQ(system(("cp '" QVZ_SHIPPED_EXE "' '" + h + "earlier/qvz3'").c_str()), 0);
  out = p.setup("--uninstall --prefix '" + h + "earlier'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(exists(h + "earlier")) << out;

  // Installed through a linked home, uninstalled by its real path: the
  // launcher, the menu entry and the icon go too, and the folders setup made
  // for them; one the player had made stays.
  const std::string real = h + "real/", linked = h + "linked/";
  mkdir(real.c_str(), 0755);
  ASSERT_EQ(symlink(real.c_str(), (h + "linked").c_str()), 0);
  ASSERT_EQ(system(("mkdir -p '" + real + ".local/bin'").c_str()), 0);
  const std::string asLinked = "cd '" + h + "' && " + p.env + "HOME='" + linked + "' '" + p.co + "scripts/setup'";
  const std::string asReal = "cd '" + h + "' && " + p.env + "HOME='" + real + "' '" + p.co + "scripts/setup'";
  out = run(asLinked, &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(has(readFile(real + ".local/bin/qvz3"), linked + ".local/share/qvz3/qvz3"));
  out = run(asReal + " --uninstall", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(run("cd '" + real + "' && find . | sort", &status), ".\n./.local\n./.local/bin\n") << out;
  // And the other way round.
  out = run(asReal, &status);
  ASSERT_EQ(status, 0) << out;
  out = run(asLinked + " --uninstall", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(run("cd '" + real + "' && find . | sort", &status), ".\n./.local\n./.local/bin\n") << out;

  // A --prefix that is a link to the folder.
  out = p.setup("--prefix '" + h + "games'", &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(symlink((h + "games").c_str(), (h + "games-link").c_str()), 0);
  out = p.setup("--uninstall --prefix '" + h + "games-link'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(exists(h + "games") || exists(launcher) || exists(entry)) << out;
}

TEST(Setup, TheGamesStartUpCleanupLeavesTheFileSetupMovesAlone) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  // The saves of an earlier folder, last written hours ago: setup copies
  // them keeping that time. While the copy is under way (the stand-in sync)
  // a copy of the game starts from the new folder.
  mkdir((p.co + "game").c_str(), 0755);
  writeFile(p.co + "game/qvz3.srm", "saved games");
  ASSERT_EQ(system(("touch -d '3 hours ago' '" + p.co + "game/qvz3.srm'").c_str()), 0);
  ASSERT_EQ(system(("mkdir -p '" + p.dir + "' && cp '" QVZ_SHIPPED_EXE "' '" + p.dir + "game'").c_str()), 0);
  writeFile(p.home + "bin/sync", "#!/bin/sh\n'" + p.dir + "game' --import '" + p.home + "no.sfc' >>'" + p.home +
                                      "game-started' 2>&1\nexit 0\n");
  ASSERT_EQ(chmod((p.home + "bin/sync").c_str(), 0755), 0);
  int status = -1;
  std::string out = p.setup("", &status);
  EXPECT_TRUE(exists(p.home + "game-started")) << out;
  EXPECT_EQ(status, 0) << out << readFile(p.home + "game-started");
  EXPECT_TRUE(has(out, "moved game/qvz3.srm to " + p.dir + "qvz3.srm\n")) << out;
  EXPECT_EQ(readFile(p.dir + "qvz3.srm"), "saved games");
  EXPECT_FALSE(has(readFile(p.home + "game-started"), "removed ")) << readFile(p.home + "game-started");
}

TEST(Setup, AFolderItCannotWriteInIsToldAsSuchBeforeBuilding) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  const bool root = geteuid() == 0;
  if (root && system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is needed to run setup as a user who is not root";
  Player p;
  // Setup runs as a user who may not write in the folder (as root: nobody,
  // who may still read the checkout).
  ASSERT_EQ(chmod(p.co.c_str(), 0755), 0);
  const std::string locked = p.home + "locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  ASSERT_EQ(chmod(p.home.c_str(), 0755), 0);
  const std::string as = root ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
  int status = -1;
  std::string out = run("cd / && " + p.env + "QVZ_NO_CMAKE=1 " + as + "'" + p.co + "scripts/setup' --prefix '" + locked + "'", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(has(out, "Setup cannot write in " + locked + ", where it puts " + locked + ".")) << out;
  EXPECT_FALSE(has(out, "qvz3.lock is not a file")) << out;
  EXPECT_FALSE(exists(p.calls)) << "setup went on to build:\n" << readFile(p.calls);
  chmod(locked.c_str(), 0755);
}

TEST(Setup, AnswersHelpAtOnceAndRefusesAnOptionItDoesNotKnow) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  struct {
    const char* args;
    int status;
  } cases[] = {
      {"--help", 0}, {"-h", 0}, {"--uninstall --help", 0}, {"--unistall", 2}, {"-x", 2}, {"--prefx=games", 2}, {"--prefix games --bogus", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    int status = -1;
    // Help on standard output, a refusal on standard error.
    std::string shown = c.status == 0 ? "2>/dev/null" : ">/dev/null";
    std::string out = run("{ cd '" + p.home + "' && " + p.env + "'" + p.co + "scripts/setup' " + c.args + " " + shown + "; }", &status);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_TRUE(has(out, "usage: ./scripts/setup [--prefix DIR] [--] [ARGUMENT...]\n")) << out;
    if (c.status == 0) {
      EXPECT_EQ(out.rfind("usage: ", 0), 0u) << out;
      EXPECT_TRUE(has(out, "--purge")) << out;
    } else {
      EXPECT_TRUE(has(out, "is neither an option of setup's nor one of the game's")) << out;
    }
    EXPECT_FALSE(exists(p.calls)) << "setup went on to build:\n" << readFile(p.calls);
    EXPECT_FALSE(exists(p.dir)) << out;
    remove(p.calls.c_str());
  }
  // An uninstall passes nothing on: each argument after it is refused by
  // name, and "--" is not offered as a way to pass one.
  struct {
    const char* args;
    std::string says;
  } uninstalls[] = {
      {"--uninstall -- --bogus", "--bogus is an argument for the game"},
      {"--uninstall --import x", "--import is an option of the game's"},
      {"--uninstall --bogus", "--bogus is not an option of setup's"},
      {"--uninstall --purge 'my rom.sfc'", "my rom.sfc is an argument for the game"},
  };
  for (const auto& c : uninstalls) {
    SCOPED_TRACE(c.args);
    int status = -1;
    std::string out = run("{ cd '" + p.home + "' && " + p.env + "'" + p.co + "scripts/setup' " + c.args + " >/dev/null; }", &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_TRUE(has(out, "./scripts/setup: " + c.says + ", and --uninstall takes only setup's options --purge and --prefix DIR: an "
                         "uninstall starts no game to pass it to.\nusage: "))
        << out;
    EXPECT_FALSE(has(out, "to pass it to the game")) << out;
  }
  // Every option the game lists is passed on without "--".
  writeFile(p.home + "options.sh",
            "eval \"$(sed -n '/^program_option() {/,/^}/p' '" QVZ_SOURCE_DIR "/scripts/setup')\"\n"
            "for o in $('" QVZ_SHIPPED_EXE "' --help 2>&1 | grep -o -- '--[a-z][a-z-]*' | sort -u); do\n"
            "  program_option \"$o\" || echo \"$o is refused\"\ndone\n");
  {
    int status = -1;
    EXPECT_EQ(run("bash '" + p.home + "options.sh'", &status), "");
    EXPECT_EQ(status, 0);
  }
  // After "--" everything is the game's, even an option of setup's.
  for (const char* args : {"-- --help", "-- --unistall -h"}) {
    int status = -1;
    std::string out = p.setup(args, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "started " + p.dir + "qvz3 with " + std::string(args + 3) + "\n")) << out;
  }
  // Once the game is installed, its own help is shown at once, without a
  // setup first.
  for (const char* args : {"-- --help", "-- -h"}) {
    SCOPED_TRACE(args);
    int status = -1;
    std::string out = p.setup(args, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "started " + p.dir + "qvz3 with " + std::string(args + 3) + "\n");
    EXPECT_FALSE(exists(p.calls)) << "setup went on to build:\n" << readFile(p.calls);
  }
}

TEST(Setup, SaysWhatItBuildsShowsAFailedConfigureAndTellsAGameEndedWithoutARom) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  int status = -1;
  std::string out = p.setup("", &status, "QVZ_FAIL_CONFIGURE=1 ");
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(has(out, "Looking for the backend sources in /usr/share/doc/libimgui-dev/examples - not found")) << out;
  EXPECT_TRUE(has(out, "the menus need the package libimgui-dev")) << out;
  EXPECT_TRUE(has(out, "Configuring the build failed")) << out;
  EXPECT_TRUE(p.buildCall().empty()) << out;
  EXPECT_FALSE(exists(p.dir)) << out;

  struct {
    const char* name;
    std::string env;
    int status;
    bool noRom;
  } cases[] = {
      {"the picker closed without a ROM", "QVZ_STUB_STATUS=3 ", 0, true},
      {"the game failed", "QVZ_STUB_STATUS=1 ", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    out = p.setup("", &status, c.env);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_TRUE(has(out, "started " + p.dir + "qvz3 with\n")) << out;
    // One command for one step: the game's line names the one that
    // imports a ROM.
    EXPECT_EQ(has(out, "The game ended without a ROM, as none was chosen. Start it again with " + p.home +
                           ".local/bin/qvz3 or from the application menu and pick your ROM file, or put it beside the game with "
                           "the --import command the game named above.\n"),
              c.noRom)
        << out;
    // At its start: what it does, and about how long the build takes.
    EXPECT_EQ(out.rfind("Setup builds the game (", 0), 0u) << out;
    EXPECT_TRUE(has(out, "), installs it into " + p.dir.substr(0, p.dir.size() - 1) + " and starts it")) << out;
    EXPECT_TRUE(has(out, "Building the game (the program only")) << out;
    EXPECT_EQ(has(out, "(a first build: " + measuredBuildTime() + "; longer on a busier machine), installs"), &c == &cases[0]) << out;
    EXPECT_FALSE(has(out, "docs/developers.md")) << out;
    EXPECT_LT(out.find("Building the game"), out.find("started ")) << out;
  }
  EXPECT_TRUE(exists(p.co + "build/setup.log"));

  // In a terminal the build's progress is one line, written over.
  if (system("command -v script >/dev/null 2>&1") == 0) {
    ASSERT_EQ(system(("rm -rf '" + p.co + "build'").c_str()), 0);
    setenv("QVZ_SETUP_COMMAND", ("cd '" + p.home + "' && " + p.env + "'" + p.co + "scripts/setup'").c_str(), 1);
    out = run("script -qec \"$QVZ_SETUP_COMMAND\" /dev/null </dev/null", &status);
    unsetenv("QVZ_SETUP_COMMAND");
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "\r\033[K[100%] Built target qvz3")) << out;
    EXPECT_FALSE(has(out, "\n[100%]")) << out;
    EXPECT_TRUE(has(readFile(p.co + "build/setup.log"), "\n[100%] Built target qvz3\n"));
    // A build that fails shows what went wrong.
    setenv("QVZ_SETUP_COMMAND", ("cd '" + p.home + "' && QVZ_FAIL_BUILD=1 " + p.env + "'" + p.co + "scripts/setup'").c_str(), 1);
    out = run("script -qec \"$QVZ_SETUP_COMMAND\" /dev/null </dev/null", &status);
    unsetenv("QVZ_SETUP_COMMAND");
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, "the build broke here")) << out;
    EXPECT_TRUE(has(out, "The build failed: what went wrong is above, and the build's whole output is in " + p.co + "build/setup.log.")) << out;
    EXPECT_FALSE(has(out, "started ")) << out;
  }
}

TEST(Setup, NamesAndLeavesTheSavesItCannotMoveAndSaysSo) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock is not installed";
  Player p;
  enum Kind { FIFO, PLAYING };
  struct {
    const char* name;
    Kind kind;
    std::string says;
  } cases[] = {
      {"a FIFO named like the battery file", FIFO, "left game/qvz3.srm where it is: it is a FIFO, not a file\n"},
      {"a copy still playing from game/", PLAYING, "left game/ as it is: a copy of the game is running from there\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + p.co + "game' '" + p.dir + "' && mkdir -p '" + p.co + "game'").c_str()), 0);
    std::unique_ptr<Holder> copy;
    if (c.kind == FIFO) { ASSERT_EQ(mkfifo((p.co + "game/qvz3.srm").c_str(), 0644), 0); }
    if (c.kind == PLAYING) {
      writeFile(p.co + "game/qvz3.srm", "saved games");
      copy.reset(new Holder(p.co + "game/qvz3.lock"));
    }
    int status = -1;
    std::string out = p.setupUnlessHung("", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, c.says)) << out;
    EXPECT_FALSE(has(out, "your saved games are kept there")) << out;
    EXPECT_TRUE(has(out, "the files of an earlier folder named above were not moved there.\n")) << out;
    struct stat st;
    EXPECT_TRUE(lstat((p.co + "game/qvz3.srm").c_str(), &st) == 0 && (c.kind == FIFO ? S_ISFIFO(st.st_mode) : S_ISREG(st.st_mode)));
    EXPECT_NE(lstat((p.dir + "qvz3.srm").c_str(), &st), 0) << out;
  }
}

TEST(Setup, LeavesALauncherOrMenuEntryOfSomeoneElsesAndNeverNamesIt) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string bin = p.home + ".local/bin/", apps = p.home + ".local/share/applications/";
  const std::string mine = "[Desktop Entry]\nType=Application\nName=My Quillmoor\nExec=/opt/q3/run\n";
  const std::string onPath = "export PATH='" + bin.substr(0, bin.size() - 1) + "':\"$PATH\" && ";
  enum What { LAUNCHER, ENTRY, LINKED_ENTRY };
  struct {
    const char* name;
    What what;
    std::string left, start;
  } cases[] = {
      {"a launcher of the player's on the PATH", LAUNCHER, "left " + bin + "qvz3 as it is: it is not a launcher of this setup\n",
       "Start it with " + p.dir + "qvz3 or from the application menu.\n"},
      {"a menu entry of the player's", ENTRY, "left " + apps + "qvz3.desktop as it is: it is not a menu entry of this setup",
       "Start it with qvz3.\n"},
      {"a link to a menu entry of the player's", LINKED_ENTRY,
       "left " + apps + "qvz3.desktop as it is: it is not a menu entry of this setup", "Start it with qvz3.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + p.home + ".local' && mkdir -p '" + bin + "' '" + apps + "'").c_str()), 0);
    if (c.what == LAUNCHER) writeFile(bin + "qvz3", "#!/bin/sh\necho mine\n");
    if (c.what == ENTRY) writeFile(apps + "qvz3.desktop", mine);
    if (c.what == LINKED_ENTRY) {
      writeFile(p.home + "my.desktop", mine);
      ASSERT_EQ(symlink((p.home + "my.desktop").c_str(), (apps + "qvz3.desktop").c_str()), 0);
    }
    int status = -1;
    std::string out = p.setup("", &status, onPath);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, c.left)) << out;
    EXPECT_TRUE(has(out, c.start)) << out;
    if (c.what == LAUNCHER) {
      EXPECT_FALSE(has(out, "Start it with qvz3")) << out;
      EXPECT_EQ(readFile(bin + "qvz3"), "#!/bin/sh\necho mine\n");
      EXPECT_EQ(execArgument(readFile(apps + "qvz3.desktop")), p.dir + "qvz3");
    } else {
      EXPECT_FALSE(has(out, "or from the application menu")) << out;
      EXPECT_EQ(readFile(apps + "qvz3.desktop"), mine);
      // Nor does the uninstall take it for setup's.
      out = p.setup("--uninstall", &status);
      EXPECT_EQ(status, 0) << out;
      EXPECT_EQ(readFile(apps + "qvz3.desktop"), mine) << out;
      EXPECT_FALSE(exists(bin + "qvz3")) << out;
    }
  }
}

// How to start the game, as this machine allows: the menu only where a
// desktop is (this session's, or one a display manager offers), and the
// launcher's whole path while its folder is not on the PATH, with what puts
// it there.
TEST(Setup, SaysHowToStartTheGameAsThisMachineAllowsIt) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string bin = p.home + ".local/bin", launcher = bin + "/qvz3";
  const std::string debianProfile = "if [ -d \"$HOME/.local/bin\" ] ; then\n    PATH=\"$HOME/.local/bin:$PATH\"\nfi\n";
  mkdir((p.home + "sessions").c_str(), 0755);
  mkdir((p.home + "sessions/xsessions").c_str(), 0755);
  writeFile(p.home + "sessions/xsessions/desktop.desktop", "[Desktop Entry]\nName=A desktop\n");
  struct {
    const char* name;
    std::string env, profile, says;
  } cases[] = {
      {"a desktop session, a profile that adds the folder", "XDG_CURRENT_DESKTOP=GNOME ", debianProfile,
       "Start it with " + launcher + " or from the application menu (" + bin + " is not on your PATH yet: your next login puts it "
       "there, as " + p.home + ".profile says, and then qvz3 starts it).\n"},
      {"no desktop, no profile", "XDG_CURRENT_DESKTOP= XDG_DATA_DIRS='" + p.home + "none' ", "",
       "Start it with " + launcher + " (" + bin + " is not on your PATH, and no login puts it there: add the line "
       "PATH=\"$HOME/.local/bin:$PATH\" to " + p.home + ".profile, and from your next login on qvz3 starts it).\n"},
      {"a display manager's sessions, the launcher on the PATH",
       "XDG_CURRENT_DESKTOP= XDG_DATA_DIRS='" + p.home + "none:" + p.home + "sessions' PATH='" + bin + "':\"$PATH\" ", "",
       "Start it with qvz3 or from the application menu.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove((p.home + ".profile").c_str());
    if (!c.profile.empty()) writeFile(p.home + ".profile", c.profile);
    int status = -1;
    std::string out = run("cd '" + p.home + "' && " + p.env + c.env + "'" + p.co + "scripts/setup'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, c.says)) << out;
  }
}

TEST(Setup, UninstallLeavesAFolderThatWasThereBeforeAndNamesWhatItRemoves) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home;
  auto play = [&](const std::string& dir) {
    for (const char* f : {"qvz3.srm", "settings.ini", "qvz3.log"}) writeFile(dir + "/" + f, f);
  };
  int status = -1;
  struct stat st;

  // A folder of the player's: the game's files go, the folder stays.
  mkdir((h + "mine").c_str(), 0755);
  std::string out = p.setup("--prefix '" + h + "mine'", &status);
  ASSERT_EQ(status, 0) << out;
  p.realGame(h + "mine/");
  play(h + "mine");
  out = p.setup("--uninstall --purge --prefix '" + h + "mine'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(run("ls -A '" + h + "mine'", &status), "") << out;
  EXPECT_TRUE(has(out, "left " + h + "mine: the folder was there before setup installed the game\n")) << out;

  // With a file of the player's beside them: the folder and that file
  // stay, and setup's record goes with the game's files, as nothing of
  // the game's is left there to find.
  out = p.setup("--prefix '" + h + "mine'", &status);
  ASSERT_EQ(status, 0) << out;
  p.realGame(h + "mine/");
  play(h + "mine");
  writeFile(h + "mine/notes.txt", "mine");
  out = p.setup("--uninstall --purge --prefix '" + h + "mine'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(run("ls -A '" + h + "mine'", &status), "notes.txt\n") << out;
  EXPECT_TRUE(has(out, "left " + h + "mine: it holds other files, and was there before setup installed the game:\n  notes.txt\n"))
      << out;
  EXPECT_FALSE(has(out, "record")) << out;
  ASSERT_EQ(remove((h + "mine/notes.txt").c_str()), 0);

  // A link to a folder of the player's: both stay.
  ASSERT_EQ(symlink((h + "mine").c_str(), (h + "mine-link").c_str()), 0);
  out = p.setup("--prefix '" + h + "mine-link'", &status);
  ASSERT_EQ(status, 0) << out;
  p.realGame(h + "mine/");
  play(h + "mine");
  out = p.setup("--uninstall --purge --prefix '" + h + "mine-link'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(lstat((h + "mine-link").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << out;
  EXPECT_EQ(run("ls -A '" + h + "mine'", &status), "") << out;
  EXPECT_TRUE(has(out, "left " + h + "mine, the folder the link " + h + "mine-link leads to, and the link: the folder was there before")) << out;

  // A link to the folder setup made: the folder goes, and the link, which
  // would lead nowhere; setup through that name works again.
  out = p.setup("--prefix '" + h + "games'", &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(symlink((h + "games").c_str(), (h + "games-link").c_str()), 0);
  out = p.setup("--uninstall --prefix '" + h + "games-link'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(lstat((h + "games").c_str(), &st), 0) << out;
  EXPECT_NE(lstat((h + "games-link").c_str(), &st), 0) << out;
  EXPECT_TRUE(has(out, "removed the folder " + h + "games and the link " + h + "games-link that led to it\n")) << out;
  out = p.setup("--prefix '" + h + "games-link'", &status);
  EXPECT_EQ(status, 0) << out;
}

// What setup does in the folder is the one line of its lock there, so that
// a copy of the game started meanwhile is told it: an install, an
// uninstall, or one that takes the player's files too.
TEST(Setup, ItsLockSaysWhetherItInstallsOrUninstalls) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock is not installed";
  Player p;
  const std::string lock = p.dir + ".qvz3-setup.lock", seen = p.home + "seen";
  int status = -1;
  std::string real = run("command -v timeout", &status);
  real.erase(real.find_last_not_of('\n') + 1);
  // sync runs while setup moves a save in, timeout while an uninstall asks
  // the program which files are the player's: both while it holds the lock.
  for (const std::string& tool : {std::string("sync"), std::string("timeout")}) {
    writeFile(p.home + "bin/" + tool, "#!/bin/sh\ncat '" + lock + "' >>'" + seen + "' 2>/dev/null\n" +
                                          (tool == "sync" ? std::string("exit 0\n") : "exec '" + real + "' \"$@\"\n"));
    ASSERT_EQ(chmod((p.home + "bin/" + tool).c_str(), 0755), 0);
  }
  struct {
    const char* args;
    const char* says;
  } cases[] = {{"", SETUP_LOCK_INSTALL}, {"--uninstall", SETUP_LOCK_UNINSTALL}, {"--uninstall --purge", SETUP_LOCK_PURGE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    if (!*c.args) {
      ASSERT_EQ(system(("mkdir -p '" + p.co + "game'").c_str()), 0);
      writeFile(p.co + "game/qvz3.srm", std::string(BATTERY_BYTES, 's'));
    } else {
      ASSERT_EQ(p.setup("", &status).empty(), false);
    }
    remove(seen.c_str());
    std::string out = p.setup(c.args, &status, "QVZ_STUB_OWN_FILES=/dev/null ");
    EXPECT_EQ(status, 0) << out;
    const std::string line = std::string(c.says) + "\n", lines = readFile(seen);
    EXPECT_TRUE(!lines.empty() && lines.size() % line.size() == 0 && lines.find_first_not_of(line) == std::string::npos &&
                lines.rfind(line, 0) == 0)
        << lines << out;
  }
}

TEST(Setup, HoldsALockOfItsOwnBesideTheFoldersLockWhateverHeldItsName) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock is not installed";
  Player p;
  const std::string lock = p.dir + ".qvz3-setup.lock", seen = p.home + "seen", victim = p.home + "private";
  // The stand-in sync runs while setup moves a save into the folder, and
  // so holds its lock: it notes what it finds there.
  writeFile(p.home + "bin/sync", "#!/bin/sh\nl='" + lock + "'\n{\n"
                                 "  if [ -f \"$l\" ] && ! [ -L \"$l\" ]; then echo file; flock -n \"$l\" true || echo held; fi\n"
                                 "  flock -n '" + p.dir + "qvz3.lock' true || echo folder-held\n} >>'" + seen + "'\nexit 0\n");
  ASSERT_EQ(chmod((p.home + "bin/sync").c_str(), 0755), 0);
  enum Kind { NOTHING, LINK, FIFO };
  struct {
    const char* name;
    Kind kind;
  } cases[] = {{"nothing at its name", NOTHING}, {"a link to a file of the player's", LINK}, {"a FIFO", FIFO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + p.dir + "' '" + seen + "' && mkdir -p '" + p.co + "game' '" + p.dir + "'").c_str()), 0);
    writeFile(p.dir + "qvz3.installed", "# Quillmoor 3, installed in this folder by scripts/setup\n");
    writeFile(p.co + "game/qvz3.srm", "saved games");
    writeFile(victim, "private\n");
    if (c.kind == LINK) { ASSERT_EQ(symlink(victim.c_str(), lock.c_str()), 0); }
    if (c.kind == FIFO) { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); }
    int status = -1;
    std::string out = p.setupUnlessHung("", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "moved game/qvz3.srm")) << out;
    EXPECT_EQ(readFile(seen), "file\nheld\nfolder-held\n") << out;
    struct stat st;
    EXPECT_NE(lstat(lock.c_str(), &st), 0) << "left after setup";
    EXPECT_EQ(readFile(victim), "private\n");
  }

  // A setup ended by a signal while it holds them leaves no name behind.
  ASSERT_EQ(system(("rm -rf '" + p.dir + "' && mkdir -p '" + p.co + "game' '" + p.dir + "'").c_str()), 0);
  writeFile(p.dir + "qvz3.installed", "# Quillmoor 3, installed in this folder by scripts/setup\n");
  writeFile(p.co + "game/qvz3.srm", "saved games");
  writeFile(p.home + "bin/sync", "#!/bin/sh\nkill -TERM $PPID\nexit 0\n");
  {
    int status = -1;
    std::string out = p.setupUnlessHung("", &status);
    EXPECT_EQ(status, 143) << out;
    struct stat st;
    EXPECT_NE(lstat(lock.c_str(), &st), 0) << "left by a setup that was ended";
    EXPECT_EQ(run("ls -A '" + p.dir + "' | grep -c setup", &status), "0\n");
  }

  // The folder's lock and setup's lock held: another setup is at work, and
  // is told as such.
  Holder folder(p.dir + "qvz3.lock"), other(lock);
  int status = -1;
  std::string out = p.setup("", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(has(out, "Another ./scripts/setup is changing " + p.dir.substr(0, p.dir.size() - 1) + " (it holds the folder's lock)")) << out;
}

TEST(Setup, LeavesAnotherUsersThingAtEachOfItsOwnNamesAndSaysSo) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "only root puts another user's things in its own folders";
  if (system("id nobody >/dev/null 2>&1") != 0) GTEST_SKIP() << "there is no user nobody to own them";
  Player p;
  const std::string dir = p.dir.substr(0, p.dir.size() - 1), data = p.home + ".local/share/";
  const std::string entry = data + "applications/qvz3.desktop", icon = data + "icons/hicolor/scalable/apps/qvz3.svg";
  auto sh = [](const std::string& cmd) { ASSERT_EQ(system(cmd.c_str()), 0) << cmd; };
  // What is at a name, as lstat sees it, and where a link leads.
  auto at = [](const std::string& name) {
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) return std::string("nothing");
    char to[4096];
    const ssize_t n = readlink(name.c_str(), to, sizeof to);
    return std::to_string(st.st_ino) + " of " + std::to_string(st.st_uid) + (n > 0 ? " to " + std::string(to, (size_t)n) : "");
  };
  // Another user's file, hard link or link at setup's lock: left, named
  // once, and setup goes on without its own lock.
  struct {
    const char* name;
    const char* make;  // run in the folder, then chown -h nobody
    const char* kind;
  } locks[] = {
      {"a file", "echo theirs >.qvz3-setup.lock", "a file"},
      {"a hard link", "echo theirs >../their-file && ln ../their-file .qvz3-setup.lock", "a hard link"},
      {"a link", "ln -s ../their-file .qvz3-setup.lock", "a link"},
  };
  for (const auto& c : locks) {
    SCOPED_TRACE(c.name);
    sh("rm -rf '" + p.dir + "' '" + data + "' && mkdir -p '" + p.dir + "'");
    sh("cd '" + p.dir + "' && " + c.make + " && chown -h nobody .qvz3-setup.lock && { ! [ -e ../their-file ] || chown nobody ../their-file; }");
    const std::string before = at(p.dir + ".qvz3-setup.lock");
    int status = -1;
    const std::string out = p.setup("", &status);
    EXPECT_EQ(status, 0) << out;
    const std::string told = "left " + p.dir + ".qvz3-setup.lock as it is: it is nobody's (" + c.kind + "), not a lock of setup's";
    EXPECT_TRUE(has(out, told)) << out;
    EXPECT_EQ(out.find(told), out.rfind(told)) << "told more than once:\n" << out;
    EXPECT_EQ(at(p.dir + ".qvz3-setup.lock"), before) << out;
    EXPECT_TRUE(has(out, "started " + p.dir + "qvz3 with")) << out;
  }

  // Another user's link at the menu entry's name, or at its icon's: left at
  // the install, named, and left by the uninstall.
  struct {
    const char* name;
    std::string link, told, toldAtUninstall;
  } names[] = {
      {"the menu entry", entry,
       "left " + entry + " as it is: it is nobody's (a link), not a menu entry of this setup", ""},
      {"the icon", icon, "left " + icon + " as it is: it is nobody's (a link), not the icon of this setup",
       "removed the menu entry " + entry + ", and left its icon's name " + icon + " as it is: it is nobody's (a link)"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    sh("rm -rf '" + p.dir + "' '" + data + "' && mkdir -p \"$(dirname '" + c.link + "')\" && ln -s /nowhere/theirs '" + c.link +
       "' && chown -h nobody '" + c.link + "'");
    const std::string before = at(c.link);
    int status = -1;
    std::string out = p.setup("", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, c.told)) << out;
    EXPECT_EQ(at(c.link), before) << out;
    out = p.setup("--uninstall", &status);
    EXPECT_EQ(status, 0) << out;
    if (!c.toldAtUninstall.empty()) {
      EXPECT_TRUE(has(out, c.toldAtUninstall)) << out;
    }
    EXPECT_EQ(at(c.link), before) << out;
    EXPECT_FALSE(exists(p.dir + "qvz3")) << out;
  }

  // Another user's file at the program's name, in a folder with no record:
  // refused before the build, and kept.
  sh("rm -rf '" + p.dir + "' '" + data + "' && mkdir -p '" + p.dir + "' && echo theirs >'" + p.dir + "qvz3' && chown nobody '" +
     p.dir + "qvz3'");
  int status = -1;
  std::string out = p.setup("", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(has(out, p.dir + "qvz3, where setup puts the program: it is nobody's (a file), not the program of this setup, and "
                       "setup replaces nothing of another user's, so it installs nothing there.")) << out;
  EXPECT_EQ(readFile(p.dir + "qvz3"), "theirs\n");
  EXPECT_FALSE(has(out, "Building the game")) << out;

  // An installed folder whose program became another user's file: the
  // uninstall leaves it, and the folder with it, and says so.
  sh("rm -rf '" + p.dir + "' '" + data + "'");
  out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  sh("rm '" + p.dir + "qvz3' && echo theirs >'" + p.dir + "qvz3' && chown nobody '" + p.dir + "qvz3'");
  out = p.setup("--uninstall", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "left " + p.dir + "qvz3 as it is: it is nobody's (a file), not the program of this setup")) << out;
  EXPECT_FALSE(has(out, "removed the program")) << out;
  EXPECT_EQ(readFile(p.dir + "qvz3"), "theirs\n");
  EXPECT_TRUE(has(out, "left " + dir + ": it holds other files:\n  qvz3\n")) << out;
  EXPECT_FALSE(exists(p.home + ".local/bin/qvz3")) << "the launcher would start another user's program\n" << out;

  // A battery file that links to another user's file holds no saved games
  // of the player's: the folder is not said to keep them.
  sh("rm -rf '" + p.dir + "' '" + data + "'");
  out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  writeFile(p.home + "their.srm", std::string(BATTERY_BYTES, 't'));
  sh("chown nobody '" + p.home + "their.srm' && ln -s '" + p.home + "their.srm' '" + p.dir + "qvz3.srm'");
  out = p.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(has(out, "your saved games are kept there")) << out;
  EXPECT_TRUE(has(out, "Quillmoor 3 is installed in " + dir + ", where it will keep your saved games.\n")) << out;
}

// A folder on a read-only mount (here the data folder bound onto itself
// read-only, in a mount namespace of the test's own): setup says that the
// disk is read-only and names the mount's own point in the step that makes
// it writable, and that step, taken as worded, works.
TEST(Setup, OnAReadOnlyDiskItSaysSoWithTheStepThatWorks) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts";
  int status = -1;
  run("unshare -m true", &status);
  if (status != 0) GTEST_SKIP() << "no mount namespace here";
  Player p;
  std::string out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  const std::string data = p.home + ".local/share", said = p.home + "said/";
  ASSERT_EQ(mkdir(said.c_str(), 0755), 0);
  // In the namespace: an install into the read-only folder, an uninstall
  // from it, the step the uninstall named, and the uninstall again.
  const std::string script =
      "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && ! touch \"$1/x\" 2>/dev/null || exit 99\n"
      "\"$2\" --prefix \"$1/games\" >\"$3install\" 2>&1; echo $? >\"$3install.status\"\n"
      "\"$2\" --uninstall >\"$3first\" 2>&1; echo $? >\"$3first.status\"\n"
      "step=$(sed -n 's/.*(as root: \\(mount [^)]*\\)).*/\\1/p' \"$3first\")\n"
      "echo \"$step\" >\"$3step\"\n"
      "[ -n \"$step\" ] && eval \"$step\" && \"$2\" --uninstall >\"$3second\" 2>&1; echo $? >\"$3second.status\"\n";
  writeFile(said + "script", script);
  out = run("cd '" + p.home + "' && " + p.env + "unshare -m sh '" + said + "script' '" + data + "' '" + p.co + "scripts/setup' '" +
                said + "'",
            &status);
  ASSERT_NE(status, 99) << "the folder could not be made read-only: " << out;
  const std::string install = readFile(said + "install"), first = readFile(said + "first");
  EXPECT_EQ(readFile(said + "install.status"), "1\n") << install;
  EXPECT_TRUE(has(install, "its disk, mounted at " + data + ", is read-only. Make it writable (as root: mount -o remount,rw " +
                               data + "), or install into a folder on another disk")) << install;
  EXPECT_EQ(readFile(said + "first.status"), "1\n") << first;
  EXPECT_TRUE(has(first, "Setup cannot remove files from " + p.dir.substr(0, p.dir.size() - 1) + ": its disk, mounted at " + data +
                             ", is read-only, so nothing was removed. Make it writable (as root: mount -o remount,rw " + data +
                             "), then run ./scripts/setup --uninstall again.")) << first;
  EXPECT_FALSE(has(first, "chmod")) << first;
  EXPECT_EQ(readFile(said + "step"), "mount -o remount,rw " + data + "\n");
  EXPECT_EQ(readFile(said + "second.status"), "0\n") << readFile(said + "second");
  EXPECT_TRUE(has(readFile(said + "second"), "Quillmoor 3 is uninstalled from")) << readFile(said + "second");
  EXPECT_FALSE(exists(p.dir + "qvz3"));
}

TEST(Setup, AsRootWritesThroughNoFolderAnotherUserCanChangeAndMovesOnlyRootsSaves) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "only root's setup judges the folders on its way by their owners";
  if (system("id nobody >/dev/null 2>&1") != 0) GTEST_SKIP() << "there is no user nobody to own a folder";
  Player p;
  const std::string h = p.home;
  auto sh = [](const std::string& cmd) { ASSERT_EQ(system(cmd.c_str()), 0) << cmd; };
  sh("cd '" + h + "' && mkdir theirs open target sticky sticky/mine sticky/theirs theirhome rootreal && "
     "chown nobody theirs sticky/theirs theirhome && chmod 0777 open && chmod 1777 sticky && ln -s '" + h + "target' open/way && "
     "ln -s '" + h + "rootreal' rootlink");
  struct {
    const char* name;
    std::string env, args, where, who;
  } refused[] = {
      {"a folder of another user's on the way", "", "--prefix '" + h + "theirs/games'", h + "theirs", "nobody"},
      {"a link in a folder every user may write in", "", "--prefix '" + h + "open/way/games'", h + "open", "every user"},
      {"another user's folder in a sticky folder", "", "--prefix '" + h + "sticky/theirs/games'", h + "sticky/theirs", "nobody"},
      {"a home of another user's", "HOME='" + h + "theirhome' ", "--prefix '" + h + "rootgames'", h + "theirhome", "nobody"},
      {"an uninstall from another user's folder", "", "--uninstall --prefix '" + h + "theirs'", h + "theirs", "nobody"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = run("cd '" + h + "' && " + p.env + "QVZ_NO_CMAKE=1 " + c.env + "'" + p.co + "scripts/setup' " + c.args, &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, "Setup runs as root, and " + c.where + " (on the way to ")) << out;
    EXPECT_TRUE(has(out, ") can be changed by " + c.who + ": they could turn the way elsewhere")) << out;
    EXPECT_FALSE(exists(p.calls)) << "setup went on to build:\n" << readFile(p.calls);
    remove(p.calls.c_str());
  }
  int status = -1;
  for (const char* untouched : {"target", "theirs", "sticky/theirs", "theirhome"})
    EXPECT_EQ(run("ls -A '" + h + untouched + "'", &status), "") << untouched;

  // Root's own folders, in a sticky folder or through a link of root's: the
  // way is root's. The saves of another user's in the checkout stay theirs.
  sh("mkdir '" + p.co + "game' && echo saved >'" + p.co + "game/qvz3.srm' && echo port >'" + p.co + "game/settings.ini' && "
     "chown nobody '" + p.co + "game/qvz3.srm' '" + p.co + "game/settings.ini'");
  for (const std::string& prefix : {h + "sticky/mine/games", h + "rootlink"}) {
    SCOPED_TRACE(prefix);
    std::string out = p.setup("--prefix '" + prefix + "'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "started " + realPath(prefix) + "/qvz3 with\n")) << out;
    for (const char* f : {"qvz3.srm", "settings.ini"}) {
      EXPECT_TRUE(has(out, std::string("left game/") + f + " where it is: it is nobody's, and setup runs as root")) << out;
      EXPECT_TRUE(exists(p.co + "game/" + f));
      EXPECT_FALSE(exists(prefix + "/" + f)) << out;
    }
    EXPECT_FALSE(has(out, "your saved games are kept there")) << out;
  }
}

namespace {

// A file the game takes for its ROM by its size and CRC-32 (the game's
// own bytes are nobody's to ship): zeros, the last four bytes chosen so
// that the CRC-32 of the whole is the game's. Four bytes at the end set the
// CRC's register whatever came before, so they are found from the goal
// backwards, a byte of the table at a time.
std::string aRomByItsDigest() {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  std::vector<uint8_t> rom(ROM_SIZE, 0);
  uint8_t index[4];
  uint32_t r = kRomDigest ^ 0xFFFFFFFFu;
  for (int k = 3; k >= 0; k--) {
    for (uint32_t i = 0; i < 256; i++)
      if (table[i] >> 24 == r >> 24) index[k] = static_cast<uint8_t>(i);
    r = (r ^ table[index[k]]) << 8;
  }
  r = crc32(rom.data(), rom.size() - 4) ^ 0xFFFFFFFFu;
  for (int k = 0; k < 4; k++) {
    rom[rom.size() - 4 + k] = static_cast<uint8_t>((r ^ index[k]) & 0xFF);
    r = (r >> 8) ^ table[index[k]];
  }
  EXPECT_EQ(crc32(rom.data(), rom.size()), kRomDigest);
  return std::string(rom.begin(), rom.end());
}

// A battery file the game reads: its battery RAM's size.
const std::string kSaves(BATTERY_BYTES, 's');
const std::string kSettings = std::string(SETTINGS_HEADER) + "\nnet_port = 9000\n";

}  // namespace

TEST(Setup, InstallsIntoAFolderAnEarlierSetupLeftAndKeepsThePlayersFilesThere) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string settings = kSettings;
  // What an earlier setup's uninstall left in the default folder: the
  // player's files, no program and no record, each the game's by what it
  // holds.
  struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      {"saved games, settings and the ROM",
       {{"qvz3.srm", kSaves}, {"settings.ini", settings}, {"Quillmoor 3 (USA).sfc", aRomByItsDigest()}}},
      {"only the settings the game wrote", {{"settings.ini", settings}}},
      {"only the ROM, with a copier header", {{"Quillmoor 3 (USA).sfc", std::string(512, 'h') + aRomByItsDigest()}}},
      {"an older battery file and an empty lock", {{"qvz3.srm.older2", kSaves}, {"qvz3.lock", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + p.dir + "' && mkdir -p '" + p.dir + "'").c_str()), 0);
    for (const auto& [name, text] : c.files) writeFile(p.dir + name, text);
    int status = -1;
    std::string out = p.setup("", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "started " + p.dir + "qvz3 with\n")) << out;
    EXPECT_FALSE(has(out, "did not put there")) << out;
    for (const auto& [name, text] : c.files) EXPECT_EQ(readFile(p.dir + name), text) << name;
    p.realGame();
    // It is the game's folder again: a purge leaves none of its files. No
    // record showed that setup made the folder, so the folder stays.
    out = p.setup("--uninstall --purge", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(run("ls -A '" + p.dir + "'", &status), "") << out;
    EXPECT_TRUE(has(out, "left " + p.dir.substr(0, p.dir.size() - 1) + ": the folder was there before setup installed the game\n")) << out;
  }
}

// A folder is taken back as an earlier setup's only when everything in it
// is the game's, and the home folder never is.
TEST(Setup, ADirectoryWithAnythingElseInItOrTheHomeFolderIsNotTakenBack) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  // Files at the game's names that another program may keep there: by
  // what they hold, none is the game's, and beside a file that is they
  // still keep the folder from being taken (a later purge would remove them).
  const std::string why2 = " (2 bytes, and the game's battery files are " + std::to_string(BATTERY_BYTES) + ")";
  const std::string whySettings = " (its first line is not the one the game writes at the top of its settings)";
  const std::string whyAside = " (what it holds cannot show that it is the game's: the game's log, and a battery file it set "
                               "aside as one it could not use, may hold anything)";
  struct {
    const char* name;
    std::string folder;
    std::vector<std::pair<std::string, std::string>> files;
    std::string says;
  } cases[] = {
      {"a battery file beside a file of the player's", p.home + "games/", {{"qvz3.srm", kSaves}, {"notes.txt", "mine"}},
       "  qvz3.srm\nbeside files that are none of the game's, so it is no folder an earlier setup left:\n  notes.txt\n"},
      {"the home folder with a battery file", p.home, {{"qvz3.srm", kSaves}}, "  qvz3.srm\n"},
      {"a battery file of 2 bytes and settings that are not the game's", p.home + "other/",
       {{"qvz3.srm", "ab"}, {"settings.ini", "x"}}, "  qvz3.srm" + why2 + "\n  settings.ini" + whySettings + "\n"},
      {"the settings the game writes beside a battery file of 2 bytes", p.home + "other2/",
       {{"qvz3.srm", "ab"}, {"settings.ini", kSettings}}, "  qvz3.srm" + why2 + "\n  settings.ini\n"},
      {"a battery file beside a file at the name of one set aside", p.home + "other3/",
       {{"qvz3.srm", kSaves}, {"qvz3.srm.bad", "x"}}, "  qvz3.srm.bad" + whyAside + "\n"},
      {"a ROM that is not the game's", p.home + "other4/", {{"Quillmoor 3 (USA).sfc", "rom"}},
       "  Quillmoor 3 (USA).sfc (not the ROM the game accepts: another file of 3 bytes)\n"},
      {"a lock that holds something", p.home + "other5/", {{"settings.ini", kSettings}, {"qvz3.lock", "pid"}},
       "  settings.ini\n  qvz3.lock (3 bytes: the game's lock file holds nothing)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("mkdir -p '" + c.folder + "'").c_str()), 0);
    for (const auto& [name, text] : c.files) writeFile(c.folder + name, text);
    int status = -1;
    std::string out = p.setup("--prefix '" + c.folder + "'", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, "that setup did not put there:\n")) << out;
    EXPECT_TRUE(has(out, c.says)) << out;
    EXPECT_FALSE(has(out, "an earlier setup left there") || has(out, "started ")) << out;
    EXPECT_FALSE(exists(c.folder + "qvz3.installed")) << out;
    for (const auto& [name, text] : c.files) EXPECT_EQ(readFile(c.folder + name), text) << name;
  }
}

TEST(Setup, TheRecordNamesEachFolderAsItIsAndIsThereBeforeTheFolder) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home;
  int status = -1;

  // Folders whose names begin or end in blanks are started from and
  // removed as they were made, with what starts them.
  const std::string launcher = h + ".local/bin/qvz3", entry = h + ".local/share/applications/qvz3.desktop",
                    icon = h + ".local/share/icons/hicolor/scalable/apps/qvz3.svg";
  std::string out;
  for (const char* prefix : {"my games /q3 ", " q3", "  q3 "}) {
    SCOPED_TRACE(prefix);
    const std::string dir = h + prefix;
    std::string quoted = "'";
    quoted.append(prefix).append("'");
    out = p.setup("--prefix " + quoted, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "started " + dir + "/qvz3 with\n")) << out;
    EXPECT_EQ(run("cd / && '" + launcher + "'", &status), "started " + dir + "/qvz3 with\n");
    EXPECT_EQ(execArgument(readFile(entry)), launcher);
    out = p.setup("--uninstall --prefix " + quoted, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_FALSE(exists(dir) || exists(h + "my games ")) << out;
    EXPECT_FALSE(exists(launcher) || exists(entry) || exists(icon)) << out;
  }

  // A line of the record edited by hand names no folder of the player's
  // but the one it names, blanks and all.
  out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  mkdir((h + "keep").c_str(), 0755);
  ASSERT_EQ(system(("printf 'made %s \\n' '" + h + "keep' >>'" + p.dir + "qvz3.installed'").c_str()), 0);
  out = p.setup("--uninstall", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(exists(h + "keep")) << out;

  // Setup killed right after it made the folder: the next one still knows
  // the folder as its own, and a purge removes it.
  int real = -1;
  std::string mkdirPath = run("command -v mkdir", &real);
  mkdirPath.erase(mkdirPath.find_last_not_of('\n') + 1);
  writeFile(h + "bin/mkdir", "#!/bin/sh\n'" + mkdirPath + "' \"$@\" || exit $?\n"
                             "case \"$*\" in *q3) [ -z \"${QVZ_KILL_AT_MKDIR-}\" ] || kill -KILL $PPID ;; esac\n");
  ASSERT_EQ(chmod((h + "bin/mkdir").c_str(), 0755), 0);
  out = p.setup("--prefix games/q3", &status, "QVZ_KILL_AT_MKDIR=1 ");
  EXPECT_EQ(status, 128 + SIGKILL) << out;
  out = p.setup("--prefix games/q3", &status);
  ASSERT_EQ(status, 0) << out;
  out = p.setup("--uninstall --purge --prefix games/q3", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(has(out, "was there before")) << out;
  EXPECT_FALSE(exists(h + "games")) << out;
  EXPECT_EQ(run("ls -A '" + h + "' | grep -c setup", &status), "0\n") << "a folder of the setup that was killed is left";
}

TEST(Setup, AUserWhoMayNotUninstallACopyIsToldWhyAndNothingGoes) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  const bool root = geteuid() == 0;
  if (root && system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is needed to run setup as another user";
  Player p;
  const std::string dir = p.home + "theirs";
  int status = -1;
  std::string out = p.setup("--prefix '" + dir + "'", &status);
  ASSERT_EQ(status, 0) << out;
  // As root, another user uninstalls root's copy; as another user, one
  // whose folder is not writable.
  ASSERT_EQ(chmod(p.co.c_str(), 0755), 0);
  ASSERT_EQ(chmod(p.home.c_str(), 0755), 0);
  std::string as;
  // The owner's folder, as the owner made it, or open to every user: the
  // other user removes nothing from it either way, and is told why.
  struct {
    mode_t mode;
    std::string says;
  } cases[] = {
      {0755, "Quillmoor 3 in " + dir + " is root's install, and setup runs as nobody, who may not remove files from that folder: "
             "nothing was removed."},
      {0777, "Quillmoor 3 in " + dir + " is root's install, and setup runs as nobody: it uninstalls only a copy of nobody's own, "
             "though that folder lets nobody change it, so nothing was removed."},
  };
  if (root) {
    mkdir((p.home + "nobody").c_str(), 0755);
    ASSERT_EQ(system(("chown nobody '" + p.home + "nobody'").c_str()), 0);
    as = "HOME='" + p.home + "nobody' setpriv --reuid=nobody --regid=nogroup --clear-groups ";
  } else {
    for (auto& c : cases) c = {0555, "Setup cannot remove files from " + dir + ": the folder is not writable"};
  }
  for (const auto& c : cases) {
    const mode_t mode = c.mode;
    const std::string& says = c.says;
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(dir.c_str(), mode), 0);
    out = run("cd / && " + p.env + as + "'" + p.co + "scripts/setup' --uninstall --purge --prefix '" + dir + "'", &status);
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, says)) << out;
    EXPECT_FALSE(has(out, "rm:") || has(out, "Permission denied") || has(out, "removed the") || has(out, "removing")) << out;
    EXPECT_TRUE(exists(dir + "/qvz3") && exists(dir + "/qvz3.installed")) << out;
    EXPECT_EQ(run("'" + p.home + ".local/bin/qvz3'", &status), "started " + dir + "/qvz3 with\n");
  }
}

TEST(Setup, ASecondCopySaysWhereTheSavesAreAndItsUninstallHandsTheLauncherBack) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string first = p.dir.substr(0, p.dir.size() - 1), second = p.home + "Spiele/Quill moor";
  const std::string launcher = p.home + ".local/bin/qvz3", entry = p.home + ".local/share/applications/qvz3.desktop";
  // The uninstall names the packages that stay: the real list.
  writeFile(p.co + "scripts/deps", "#!/bin/sh\n[ \"${1-}\" != --list ] || exec '" QVZ_SOURCE_DIR "/scripts/deps' --list\nexit 0\n");
  int status = -1;
  std::string packages = run("'" QVZ_SOURCE_DIR "/scripts/deps' --list", &status);
  ASSERT_EQ(status, 0);
  struct {
    const char* name;
    bool foreignLauncher;
    std::string handed;  // what now starts the first copy
  } cases[] = {
      {"the launcher of this setup", false, "the launcher " + launcher + " now starts the copy in " + first + "\n"},
      {"a launcher of the player's: the menu entry starts the program", true,
       "the menu entry " + entry + " now starts the copy in " + first + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(system(("rm -rf '" + p.home + ".local' '" + p.home + "Spiele'").c_str()), 0);
    if (c.foreignLauncher) {
      ASSERT_EQ(system(("mkdir -p '" + p.home + ".local/bin'").c_str()), 0);
      writeFile(launcher, "#!/bin/sh\necho mine\n");
    }
    std::string out = p.setup("", &status);
    ASSERT_EQ(status, 0) << out;
    writeFile(p.dir + "qvz3.srm", "saved games");

    out = p.setup("--prefix 'Spiele/Quill moor'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "started " + second + "/qvz3 with\n")) << out;
    EXPECT_FALSE(has(out, "your saved games are kept there")) << out;
    EXPECT_TRUE(has(out, "Quillmoor 3 is installed in " + second + ", a folder with no saved games yet. Yours are in " + first +
                             ", with the copy installed there: start that one with " + first + "/qvz3"))
        << out;

    // With no cmake to be had: the uninstall builds nothing and writes what
    // it hands over itself.
    out = p.setup("--uninstall --prefix 'Spiele/Quill moor'", &status, "QVZ_NO_CMAKE=1 ");
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, c.handed)) << out;
    EXPECT_FALSE(exists(p.calls)) << readFile(p.calls);
    // Words about the packages that fit the user: root needs no sudo, and
    // apt-get remove takes what depends on a package too.
    const char* advice = geteuid() == 0 ? ". apt-get remove PACKAGE... removes each PACKAGE named and every installed package that depends on it"
                                        : "apt-get remove PACKAGE...";
    EXPECT_TRUE(has(out, advice)) << out;
    EXPECT_FALSE(has(out, "nothing else needs")) << out;
    // Setup cannot tell who installed them: root may have, before setup ran.
    EXPECT_TRUE(has(out, "The Debian packages the game needs stay installed, whoever installed them: ")) << out;
    if (geteuid() == 0 || system("command -v sudo >/dev/null 2>&1") != 0) {
      EXPECT_FALSE(has(out, "sudo")) << out;
    }
    EXPECT_FALSE(exists(second)) << out;
    if (c.foreignLauncher) {
      EXPECT_EQ(readFile(launcher), "#!/bin/sh\necho mine\n");
      EXPECT_EQ(execArgument(readFile(entry)), first + "/qvz3");
    } else {
      EXPECT_EQ(run("'" + launcher + "'", &status), "started " + first + "/qvz3 with\n");
      EXPECT_EQ(execArgument(readFile(entry)), launcher);
    }
    EXPECT_EQ(readFile(p.dir + "qvz3.srm"), "saved games");
    std::istringstream names(packages);
    for (std::string name; std::getline(names, name);) EXPECT_TRUE(has(out, " " + name + " ") || has(out, " " + name + ".")) << name;
    EXPECT_FALSE(has(out, "scripts/deps lists them")) << out;
  }
}

// Two copies uninstalled in the order they were set up: the folders setup
// made for the launcher and the menu entry go with the last one, the
// folders that were there before stay.
TEST(Setup, TheLastUninstallOfTwoCopiesRemovesTheFoldersSetupMade) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  ASSERT_EQ(system(("mkdir -p '" + p.home + ".local/share'").c_str()), 0);
  int status = -1;
  std::string out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  out = p.setup("--prefix '" + p.home + "games/q3'", &status);
  ASSERT_EQ(status, 0) << out;
  out = p.setup("--uninstall", &status);
  EXPECT_EQ(status, 0) << out;
  out = p.setup("--uninstall --prefix '" + p.home + "games/q3'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(run("cd '" + p.home + "' && find .local | sort", &status), ".local\n.local/share\n") << out;
  EXPECT_FALSE(exists(p.home + "games")) << out;
}

TEST(Setup, UninstallFindsTheLauncherAndMenuEntryWhereSetupPutThemThoughTheDataFolderChanged) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home, data = h + "olddata/", entry = data + "applications/qvz3.desktop",
                    icon = data + "icons/hicolor/scalable/apps/qvz3.svg";
  int status = -1;
  std::string out = run("cd '" + h + "' && " + p.env + "XDG_DATA_HOME='" + data + "' '" + p.co + "scripts/setup' --prefix games", &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(exists(entry) && exists(icon)) << out;
  // Uninstalled with the data folder back at its default.
  out = p.setup("--uninstall --prefix games", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "removed the menu entry " + entry + " and its icon\n")) << out;
  EXPECT_FALSE(exists(entry) || exists(icon) || exists(h + ".local/bin/qvz3") || exists(h + "games")) << out;
  EXPECT_FALSE(exists(data)) << "the folders setup made for them stay:\n" << out;

  // A launcher of setup's where HOME points now, which the record does not
  // name (the player's files copied into another home), goes too when it
  // starts the copy removed; so does the one the record names.
  const std::string other = h + "other/";
  out = p.setup("--prefix games", &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(system(("mkdir -p '" + other + ".local/bin' && cp -p '" + h + ".local/bin/qvz3' '" + other + ".local/bin/'").c_str()), 0);
  out = run("cd '" + h + "' && " + p.env + "HOME='" + other + "' '" + p.co + "scripts/setup' --uninstall --prefix games", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "removed the launcher " + other + ".local/bin/qvz3\n")) << out;
  EXPECT_TRUE(has(out, "removed the launcher " + h + ".local/bin/qvz3\n")) << out;
  EXPECT_FALSE(exists(other + ".local/bin/qvz3") || exists(h + ".local/bin/qvz3")) << out;
}

// Setup reads the names of the game's files from the list the program's
// header is made of: what it reads there is what the program has.
TEST(Setup, ReadsTheGamesFileNamesAsTheProgramHasThem) {
  std::string home = tempDir("shared");
  writeFile(home + "shared.sh",
            "eval \"$(sed -n '/^read_shared() {/,/^}/p; /^fail() {/,/^}/p' '" QVZ_SOURCE_DIR "/scripts/setup')\"\n"
            "checkout='" QVZ_SOURCE_DIR "' && cd / && read_shared && printf '%s\\n' \"$battery_file\" \"$aside_file\" \"$older_file\" \"$settings_file\" "
            "\"$settings_header\" \"$rom_file\" \"$log_file\" \"$lock_file\" \"$setup_lock_file\" \"$link_hops_max\" "
            "\"$no_rom_status\" \"$record_name\" \"$record_marker\" \"$launcher_place\" \"$launcher_marker\" \"$entry_place\" "
            "\"$entry_marker\" \"$icon_place\" \"$battery_bytes\" \"$rom_digest\" \"$setup_installs\" \"$setup_uninstalls\" \"$setup_purges\"\n");
  int status = -1;
  std::string out = run("bash '" + home + "shared.sh'", &status);
  EXPECT_EQ(status, 0) << out;
  const std::string program[] = {BATTERY_FILE,  std::string(BATTERY_FILE) + ASIDE_SUFFIX,
                                 std::string(BATTERY_FILE) + OLDER_SUFFIX,
                                 SETTINGS_FILE, SETTINGS_HEADER,
                                 ROM_FILE,      LOG_FILE,
                                 LOCK_FILE,     SETUP_LOCK_FILE,
                                 std::to_string(LINK_HOPS_MAX),
                                 std::to_string(NO_ROM_STATUS),
                                 RECORD_FILE,   RECORD_MARKER,
                                 LAUNCHER_PLACE, LAUNCHER_MARKER,
                                 ENTRY_PLACE,   ENTRY_MARKER,
                                 ICON_PLACE,    std::to_string(BATTERY_BYTES),
                                 ROM_DIGEST,    SETUP_LOCK_INSTALL,
                                 SETUP_LOCK_UNINSTALL, SETUP_LOCK_PURGE};
  std::string expected;
  for (const std::string& value : program) expected += value + "\n";
  EXPECT_EQ(out, expected);
  // The ROM setup takes for the game's is the one the game accepts.
  char digest[9];
  snprintf(digest, sizeof digest, "%08x", kRomDigest);
  EXPECT_STREQ(ROM_DIGEST, digest);
  EXPECT_EQ(system(("rm -rf '" + home + "'").c_str()), 0);
}

// Setup prints a name as the game does: nothing in it reaches the
// terminal as a control, a forged line or a turn of the text's direction.
TEST(Setup, PrintsNamesAsTheGamePrintsThem) {
  std::string dir = tempDir("shown");
  const char* names[] = {
      "plain name",         "a\nline break",      "tab\there",        "cr\r",          "back\\slash",     "esc\x1b[31m",
      "del\x7f",            "not utf-8 \xff\xe9",  "cut \xe2\x80",      "surrogate \xed\xa0\x80",  "overlong \xe0\x80\xaf",
      "right-to-left mark \xe2\x80\x8f", "override \xe2\x80\xae", "isolate \xe2\x81\xa6", "arabic mark \xd8\x9c",
      "C1 \xc2\x9b",       "\xc3\x9c" "n" "\xc3\xaf" "c" "\xc3\xb6" "d" "\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x8e\xae",
  };
  for (const char* name : names) {
    SCOPED_TRACE(printable(name));
    writeFile(dir + "name", name);
    writeFile(dir + "shown.sh", "eval \"$(sed -n '/^utf8_re=/,/^## The folders/p' '" QVZ_SOURCE_DIR "/scripts/setup')\"\n"
                                "IFS= read -r -d '' n <'" + dir + "name'; shown \"$n\"\n");
    int status = -1;
    EXPECT_EQ(run("bash '" + dir + "shown.sh'", &status), printable(name));
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A name holding a line break or bytes that are not text is one name,
// printed escaped, so that no piece forges a line of its own. Neither is a
// name the game gives its files: named so by the game (as an earlier
// version did), they are told as left, and no purge removes them, nor a
// file whose name is a piece of one.
TEST(Setup, UninstallTakesEachNameWholeAndPrintsItEscaped) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string list = p.home + "own-files", lines = p.dir + "qvz3.srm.older\nnotes.txt", bytes = p.dir + "qvz3.srm.older\xff";
  std::string named;
  for (const std::string& f : {lines, bytes}) named += "player\tolder saved games, kept when newer ones were saved\t" + f + std::string(1, '\0');
  writeFile(list, named);
  for (const char* args : {"--uninstall", "--uninstall --purge"}) {
    SCOPED_TRACE(args);
    int status = -1;
    std::string out = p.setup("", &status);
    ASSERT_EQ(status, 0) << out;
    writeFile(lines, "older");
    writeFile(bytes, "oldest");
    writeFile(p.dir + "notes.txt", "the player's own");
    out = p.setup(args, &status, "QVZ_STUB_OWN_FILES='" + list + "' ");
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(readFile(p.dir + "notes.txt"), "the player's own") << out;
    EXPECT_EQ(readFile(lines), "older") << out;
    EXPECT_EQ(readFile(bytes), "oldest") << out;
    for (const std::string& shown : {p.dir + "qvz3.srm.older\\nnotes.txt", p.dir + "qvz3.srm.older\\xff"})
      EXPECT_TRUE(has(out, "\n  " + shown + " (named by the game as older saved games, kept when newer ones were saved, but its name is "
                                            "not one the game gives its files; left as it is)\n"))
          << out;
    EXPECT_FALSE(has(out, "\nnotes.txt") || has(out, "\xff")) << out;
    ASSERT_EQ(system(("rm -rf '" + p.dir + "'").c_str()), 0);
  }
}

// One setup at a time builds in a checkout; a lock that no setup holds any
// more (its setup was killed) stops nothing.
TEST(Setup, ASecondSetupInTheSameCheckoutStopsBeforeItBuilds) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock is not installed";
  Player p;
  mkdir((p.co + "build").c_str(), 0755);
  const std::string lock = p.co + "build/setup.lock";
  struct {
    const char* name;
    bool held;
    int status;
  } cases[] = {
      {"another setup runs", true, 1},
      {"a setup that was killed left its lock", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(lock, "");
    Holder holder(lock, c.held);
    int status = -1;
    std::string out = p.setup("", &status);
    EXPECT_EQ(status, c.status) << out;
    EXPECT_EQ(has(out, "Another ./scripts/setup is running in this checkout"), c.held) << out;
    EXPECT_EQ(has(out, "started "), !c.held) << out;
    if (c.held) {
      EXPECT_FALSE(exists(p.calls)) << "configured or built: " << readFile(p.calls);
    }
  }
  // The game a setup started does not hold the checkout: a second setup
  // runs while it plays.
  int status = -1;
  std::string out = p.setup("", &status,
                            "QVZ_STUB_RUN=\"env -u QVZ_STUB_RUN '" + p.co + "scripts/setup' --prefix '" + p.home + "second'\" ");
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "started " + p.home + "second/qvz3 with\n")) << out;
  EXPECT_FALSE(has(out, "Another ./scripts/setup is running")) << out;
}

// A checkout setup may not write in (another user's, or one whose build/
// is not writable) is told in setup's own words, before it configures.
TEST(Setup, ACheckoutItMayNotWriteInIsToldInItsOwnWords) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  const bool root = geteuid() == 0;
  if (root && system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is needed to run setup as another user";
  Player p;
  ASSERT_EQ(mkdir((p.co + "build").c_str(), 0755), 0);
  struct User {
    std::string as, says, prefix;  // how setup is run, what it says, where it installs
  };
  std::vector<User> users;
  if (root) {
    // Root's checkout, set up by another user: one with a name, and one the
    // passwd file has no name for, who is named in one piece.
    ASSERT_EQ(chmod(p.co.c_str(), 0755), 0);
    ASSERT_EQ(chmod(p.home.c_str(), 0755), 0);
    for (const auto& [user, named] : {std::pair<std::string, std::string>{"nobody", "nobody"}, {"4242", "the user 4242"}}) {
      mkdir((p.home + user).c_str(), 0755);
      ASSERT_EQ(system(("chown " + user + " '" + p.home + user + "'").c_str()), 0);
      users.push_back({"HOME='" + p.home + user + "' setpriv --reuid=" + user + " --regid=" + (user == "nobody" ? "nogroup" : user) +
                           " --clear-groups ",
                       "Setup cannot write in " + p.co + "build, where it builds the game: it is root's, and setup runs as " + named +
                           ". Run ./scripts/setup as root, or in a checkout of your own",
                       p.home + user + "/q3"});
    }
  } else {
    // A build/ whose mode forbids writing.
    ASSERT_EQ(chmod((p.co + "build").c_str(), 0555), 0);
    users.push_back({"", "Setup cannot write in " + p.co + "build, where it builds the game (its mode is dr-xr-xr-x). Make it writable",
                     p.home + "q3"});
  }
  for (const auto& [as, says, prefix] : users) {
    SCOPED_TRACE(as);
    int status = -1;
    std::string out = run("cd / && " + p.env + as + "'" + p.co + "scripts/setup' --prefix '" + prefix + "'", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(has(out, says)) << out;
    EXPECT_FALSE(has(out, "Permission denied") || has(out, "line ")) << out;
    EXPECT_FALSE(exists(p.calls)) << "configured or built: " << readFile(p.calls);
  }
  chmod((p.co + "build").c_str(), 0755);
}

// A user who cannot install packages (not root, and no sudo) is told so in
// setup's first line, which promises no install, build or start that will
// not come.
TEST(Setup, AUserWhoCannotInstallTheMissingPackagesIsToldSoFirst) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v sudo >/dev/null 2>&1") == 0) GTEST_SKIP() << "sudo is installed here, which lets a user install packages";
  const bool root = geteuid() == 0;
  if (root && system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is needed to run setup as another user";
  Player p;
  writeFile(p.co + "scripts/deps",
            "#!/bin/sh\ncase \"${1-}\" in\n"
            "  --missing) printf 'libfoo-dev\\nlibbar-dev\\n' ;;\n"
            "  --list) printf 'libfoo-dev\\nlibbar-dev\\nmake\\n' ;;\n"
            "  *) echo 'These Debian packages are missing: libfoo-dev libbar-dev' >&2; exit 1 ;;\nesac\n");
  // As root: a user the passwd file has no name for, whose checkout and home it is.
  int status = -1;
  std::string as, me = run("id -nu", &status);
  me.erase(me.find_last_not_of('\n') + 1);
  if (root) {
    ASSERT_EQ(system(("chown -R 4242:4242 '" + p.co + "' '" + p.home + "'").c_str()), 0);
    as = "setpriv --reuid=4242 --regid=4242 --clear-groups ";
    me = "the user 4242";
  }
  std::string out = run("cd '" + p.home + "' && " + p.env + as + "'" + p.co + "scripts/setup'", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out.rfind("Setup needs 2 Debian packages that are missing here (of 3), and " + me + " cannot install them (only root can, "
                      "and sudo, which would let " + me + ", is not installed): it says what to run as root, and stops there, "
                      "building and installing nothing. Then run ./scripts/setup again.\n",
                      0),
            0u)
      << out;
  EXPECT_FALSE(has(out, "Setup installs")) << out;
  EXPECT_FALSE(exists(p.calls)) << "configured or built: " << readFile(p.calls);
}

namespace {

// Waits until a file is there, for a time only a program that hangs takes.
bool waitForFile(const std::string& path, const std::string& what) {
  for (int i = 0; i < 60000; i++) {
    if (exists(path)) return true;
    usleep(10000);
  }
  ADD_FAILURE() << "waited 600 s for " << what << " (" << path << ")";
  return false;
}

// A command started in the background: its output goes to NAME.out, and
// NAME.done appears once it and everything it left running have ended.
void startInBackground(const std::string& cmd, const std::string& name) {
  EXPECT_EQ(system(("(" + cmd + " 2>&1 | cat >'" + name + ".out'; touch '" + name + ".done') </dev/null >/dev/null 2>&1 &").c_str()),
            0);
}

// A build step of the stand-in cmake that notes it began (in FILE) and
// then waits for GO.
std::string buildUntil(const std::string& file, const std::string& go) {
  return "QVZ_DURING_BUILD=\"touch '" + file + "'; while ! [ -e '" + go + "' ]; do sleep 0.01; done\" ";
}

}  // namespace

// One build at a time in a checkout: ./scripts/test waits while setup
// builds, saying for whom, and setup stops while ./scripts/test builds. A
// build left running by a setup that was killed is waited for by both.
TEST(Setup, SetupAndTheTestCommandBuildOneAtATimeInACheckout) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (system("command -v flock >/dev/null 2>&1") != 0) GTEST_SKIP() << "flock is not installed";
  Player p;
  const std::string at = "cd '" + p.home + "' && " + p.env, h = p.home;
  startInBackground(at + buildUntil(h + "setup.building", h + "setup.go") + "'" + p.co + "scripts/setup'", h + "setup");
  ASSERT_TRUE(waitForFile(h + "setup.building", "setup's build"));
  startInBackground(at + buildUntil(h + "test.building", h + "test.go") + "'" + p.co + "scripts/test'", h + "test");
  bool waits = false;
  for (int i = 0; i < 60000 && !waits && !exists(h + "test.done") && !exists(h + "test.building"); i++) {
    waits = has(readFile(h + "test.out"), "is building in build/ of this checkout; waiting until it ends");
    if (!waits) usleep(10000);
  }
  EXPECT_TRUE(waits) << readFile(h + "test.out");
  EXPECT_TRUE(has(readFile(h + "test.out"), "scripts/test: ./scripts/setup (process ")) << readFile(h + "test.out");
  EXPECT_FALSE(has(readFile(p.calls), "QVZ_ASSERTS")) << "the test command configured while setup built: " << readFile(p.calls);
  writeFile(h + "setup.go", "");
  ASSERT_TRUE(waitForFile(h + "setup.done", "setup's end"));
  EXPECT_TRUE(has(readFile(h + "setup.out"), "started " + p.dir + "qvz3 with\n")) << readFile(h + "setup.out");
  ASSERT_TRUE(waitForFile(h + "test.building", "the test command's build"));
  int status = -1;
  std::string out = p.setup("", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(has(out, "./scripts/test is running in this checkout (" + p.co.substr(0, p.co.size() - 1) + ", process ")) << out;
  EXPECT_FALSE(exists(p.calls)) << "configured or built: " << readFile(p.calls);
  writeFile(h + "test.go", "");
  ASSERT_TRUE(waitForFile(h + "test.done", "the test command's end"));

  // Setup or the test command killed in its build; the build goes on
  // without it, and holds the lock: the next setup and the test command
  // each wait until it ends, saying so, and neither configures meanwhile.
  for (const char* killed : {"setup", "test"}) {
    SCOPED_TRACE(std::string("./scripts/") + killed + " killed");
    const std::string k = h + killed + "-killed", go = k + ".go", holder = std::string("./scripts/") + killed + " (process ";
    const std::string ended = std::string("the build of the killed ") + killed + " ended";
    startInBackground(at + "QVZ_DURING_BUILD=\"set -- \\$(cat /proc/\\$PPID/stat); kill -KILL \\$4; touch '" + k +
                          "'; while ! [ -e '" + go + "' ]; do sleep 0.01; done; echo '" + ended + "' >>'" + p.calls + "'\" '" + p.co +
                          "scripts/" + killed + "'",
                      k);
    ASSERT_TRUE(waitForFile(k, "the build of the one killed"));
    const std::string configured = run("grep -c -e '-S . -B build' '" + p.calls + "'", &status);
    struct {
      const char* name;
      std::string waits, goesOn;
    } waiting[] = {
        {"setup", "A build that " + holder, "That build ended; setup goes on.\n"},
        {"test", "scripts/test: a build that " + holder, "scripts/test: that build ended; this run goes on.\n"},
    };
    for (const auto& w : waiting) {
      const std::string name = k + "-" + w.name;
      startInBackground(at + "'" + p.co + "scripts/" + w.name + "'", name);
      bool said = false;
      for (int i = 0; i < 60000 && !said && !exists(name + ".done"); i++) {
        said = has(readFile(name + ".out"), w.waits);
        if (!said) usleep(10000);
      }
      const std::string out = readFile(name + ".out");
      EXPECT_TRUE(said && has(out, ") started is still running in build/ of this checkout")) << w.name << ": " << out;
      EXPECT_EQ(run("grep -c -e '-S . -B build' '" + p.calls + "'", &status), configured) << w.name << " configured beside the build";
    }
    writeFile(go, "");
    ASSERT_TRUE(waitForFile(k + ".done", "the build of the one killed"));
    for (const auto& w : waiting) {
      const std::string name = k + "-" + w.name;
      ASSERT_TRUE(waitForFile(name + ".done", name));
      EXPECT_TRUE(has(readFile(name + ".out"), w.goesOn)) << readFile(name + ".out");
    }
    EXPECT_TRUE(has(readFile(k + "-setup.out"), "started " + p.dir + "qvz3 with\n")) << readFile(k + "-setup.out");
    // Neither configured before the build it waited for had ended.
    const std::string calls = readFile(p.calls);
    const size_t end = calls.find(ended);
    ASSERT_NE(end, std::string::npos) << calls;
    int before = 0;
    for (size_t at = calls.find("-S . -B build"); at < end; at = calls.find("-S . -B build", at + 1)) before++;
    EXPECT_EQ(std::to_string(before) + "\n", configured) << "configured before the build it waited for ended:\n" << calls;
  }
}

// The game is started where setup was, so that a FILE named relative to
// there is read from there.
TEST(Setup, ReadsAFileItIsGivenWhereSetupWasStarted) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  mkdir((p.home + "roms").c_str(), 0755);
  writeFile(p.home + "roms/mine.sfc", "rom");
  int status = -1;
  std::string out = run("cd '" + p.home + "roms' && " + p.env + "'" + p.co + "scripts/setup' --import mine.sfc", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "started " + p.dir + "qvz3 with --import mine.sfc\nread mine.sfc\n")) << out;
}

// On a full disk setup stops with its own words before it installs or
// moves anything: the saves of an earlier folder stay where they are.
TEST(Setup, AFullDiskStopsItBeforeAnythingIsMoved) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts the small disk";
  Player p;
  const std::string disk = p.home + "disk";
  mkdir(disk.c_str(), 0755);
  if (system(("mount -t tmpfs -o size=256k tmpfs '" + disk + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  mkdir((p.co + "game").c_str(), 0755);
  writeFile(p.co + "game/qvz3.srm", "saved games");
  // Filled up but for a few bytes, as a disk the player filled.
  system(("head -c 1M /dev/zero >'" + disk + "/fill' 2>/dev/null").c_str());
  int status = -1;
  std::string out = p.setup("--prefix '" + disk + "/q3'", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(has(out, "Nothing was installed or moved; make room, then run ./scripts/setup again.")) << out;
  EXPECT_FALSE(has(out, "write error") || has(out, "moved ")) << out;
  EXPECT_FALSE(exists(disk + "/q3")) << out;
  EXPECT_EQ(readFile(p.co + "game/qvz3.srm"), "saved games");
  EXPECT_EQ(system(("umount '" + disk + "'").c_str()), 0);
}

// The saved games the game kept in the home folder for the uninstalled
// folder, while it could not save there, are named; a purge removes them,
// and never one kept for another folder.
TEST(Setup, UninstallNamesTheRescuesOfItsFolderAndAPurgeRemovesThem) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string head = RESCUE_RECORD_HEAD, folderKey = RESCUE_RECORD_FOLDER + std::string(" ");
  struct {
    const char* name;
    const char* args;
    bool removed;
  } cases[] = {
      {"kept", "--uninstall", false},
      {"purged", "--uninstall --purge", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = p.setup("", &status);
    ASSERT_EQ(status, 0) << out;
    p.realGame();
    const std::string mine = p.home + RESCUE_STEM + ".srm", theirs = p.home + RESCUE_STEM + "2.srm";
    writeFile(mine, "play");
    writeFile(mine + RESCUE_RECORD_SUFFIX, head + "\n" + folderKey + p.dir + "\nbattery file: " + p.dir + "qvz3.srm\nwhich held: nothing\n");
    writeFile(theirs, "other play");
    writeFile(theirs + RESCUE_RECORD_SUFFIX, head + "\n" + folderKey + p.home + "elsewhere/\nbattery file: x\nwhich held: nothing\n");
    out = p.setup(c.args, &status);
    EXPECT_EQ(status, 0) << out;
    const std::string dir = p.dir.substr(0, p.dir.size() - 1);
    EXPECT_TRUE(has(out, "  " + mine + " (saved games of " + dir + ", kept in the home folder while the game could not save there)\n  " +
                             mine + RESCUE_RECORD_SUFFIX + " (which folder the saved games in " + mine + " are of)\n"))
        << out;
    EXPECT_TRUE(has(out, c.removed ? "removing your saved games, settings and ROM of " + dir + ", as the game names them:\n"
                                   : "./scripts/setup --uninstall --purge removes them too"))
        << out;
    EXPECT_EQ(exists(mine), !c.removed) << out;
    EXPECT_EQ(exists(mine + RESCUE_RECORD_SUFFIX), !c.removed) << out;
    EXPECT_FALSE(has(out, theirs)) << out;
    EXPECT_EQ(readFile(theirs), "other play");
    ASSERT_EQ(system(("rm -rf '" + p.dir + "' '" + mine + "' '" + mine + RESCUE_RECORD_SUFFIX + "'").c_str()), 0);
  }
}

// The uninstall removes what the game names as its folder's and nothing
// else, each file named whole (a line break in it too) and told with the
// game's words; where the game cannot say, the player's files stay.
TEST(Setup, UninstallRemovesExactlyWhatTheGameNamesInItsWords) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home, list = h + "own-files", odd = h + "odd\nname.srm", rescue = h + RESCUE_STEM + ".srm";
  std::string named;
  for (const auto& [kind, words, path] : std::vector<std::array<std::string, 3>>{
           {"player", "the saved games", p.dir + "qvz3.srm"},
           {"player", "saves with a \\n in their name", odd},
           {"game", "the game's log", p.dir + "qvz3.log"}})
    named += kind + "\t" + words + "\t" + path + std::string(1, '\0');
  writeFile(list, named);
  struct {
    const char* name;
    const char* args;
    const char* status;  // the game's, as it names its files ("": a game that knows no such option)
    bool removed;        // the player's files it named are gone
    const char* why;     // why the game cannot name them
  } cases[] = {
      {"kept", "--uninstall", "0", false, ""},
      {"purged", "--uninstall --purge", "0", true, ""},
      {"the game fails", "--uninstall --purge", "1", false, "the program there failed, with status 1"},
      {"an earlier version", "--uninstall --purge", "", false,
       "the program there is an earlier version of the game, which cannot name them; ./scripts/setup installs this checkout's "
       "there, which can"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = p.setup("", &status);
    ASSERT_EQ(status, 0) << out;
    for (const std::string& f : {p.dir + "qvz3.srm", odd, p.dir + "qvz3.log", p.dir + "settings.ini", rescue, rescue + RESCUE_RECORD_SUFFIX})
      writeFile(f, "kept");
    writeFile(rescue + RESCUE_RECORD_SUFFIX, std::string(RESCUE_RECORD_HEAD) + "\n" + RESCUE_RECORD_FOLDER + " " + p.dir +
                                                 "\nbattery file: " + p.dir + "qvz3.srm\nwhich held: nothing\n");
    out = p.setup(c.args, &status, *c.status ? "QVZ_STUB_OWN_FILES='" + list + "' QVZ_STUB_STATUS=" + c.status + " " : "");
    EXPECT_EQ(status, 0) << out;
    const std::string dir = p.dir.substr(0, p.dir.size() - 1);
    if (!*c.why) {
      const std::string heading = c.removed ? "removing your saved games, settings and ROM of " + dir + ", as the game names them:\n"
                                            : "Your saved games, settings and ROM of " + dir +
                                                  " stay, as the game names them (./scripts/setup --uninstall --purge removes them too):\n";
      EXPECT_TRUE(has(out, heading + "  " + p.dir + "qvz3.srm (the saved games)\n  " +
                               printable(odd.c_str()) + " (saves with a \\n in their name)\n"))
          << out;
      EXPECT_FALSE(exists(p.dir + "qvz3.log")) << out;
    } else {
      EXPECT_TRUE(has(out, "The game cannot name the files of " + dir + " (" + c.why + "), so setup removes none of your saved games, "
                           "settings and ROM: they stay where they are, in " + dir + " and in your home folder.\n"))
          << out;
    }
    EXPECT_EQ(exists(p.dir + "qvz3.srm"), !c.removed) << out;
    EXPECT_EQ(exists(odd), !c.removed) << out;
    EXPECT_FALSE(has(out, "\nname.srm")) << out;
    // Files the game does not name stay, and are not told as the game's.
    for (const std::string& f : {p.dir + "settings.ini", rescue, rescue + RESCUE_RECORD_SUFFIX}) {
      EXPECT_EQ(readFile(f), f == rescue + RESCUE_RECORD_SUFFIX ? readFile(f) : "kept") << f << "\n" << out;
      EXPECT_FALSE(has(out, "  " + f + " (")) << out;
    }
    EXPECT_TRUE(exists(rescue) && exists(p.dir + "settings.ini")) << out;
    ASSERT_EQ(system(("rm -rf '" + p.dir + "' '" + odd + "' '" + rescue + "' '" + rescue + RESCUE_RECORD_SUFFIX + "'").c_str()), 0);
  }
}

// The uninstall finds the rescues of its folder by the game's own rule,
// wherever the record's names lead now; it names and purges those and no
// other, and prints every name as the game does.
TEST(Setup, UninstallFindsTheRescuesOfItsFolderAsTheGameDoes) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string rlm = "\xe2\x80\x8f", h = p.home, rescue = h + RESCUE_STEM + ".srm", record = rescue + RESCUE_RECORD_SUFFIX;
  const std::string saves = "saved games";
  char held[64];
  snprintf(held, sizeof held, "%zu bytes, CRC-32 %08x", saves.size(), (unsigned)crc32((const uint8_t*)saves.data(), saves.size()));
  enum Battery { FILE_THERE, LINKED };
  struct {
    const char* name;
    std::string dir;  // installed into
    Battery battery;
    std::string folder, file, which;  // the record's lines (the folder's, the battery file's, what it held)
    std::string extra;                // after the record's four lines
    bool empty;                       // the rescue holds nothing yet
    bool theirs;                      // the game would not take it for this folder's
  } cases[] = {
      // The record names the folder and its battery file as the game wrote
      // them, and what that file held when the saves went to the rescue:
      // the battery file there holds it still.
      {"the folder by its name", h + "q3/", FILE_THERE, printable((h + "q3/").c_str()), printable((h + "q3/qvz3.srm").c_str()), held, "",
       false, false},
      {"a folder whose name holds a right-to-left mark", h + "q3" + rlm + "x/", FILE_THERE, printable((h + "q3" + rlm + "x/").c_str()),
       printable((h + "q3" + rlm + "x/qvz3.srm").c_str()), held, "", false, false},
      {"the battery file a link leads to", h + "q3/", LINKED, h + "gone/", h + "disk/qvz3.srm", held, "", false, false},
      // A folder gone whose file came here could as well be a copy of it
      // holding the same saves: the game does not take it for this one's.
      {"the folder moved, its file here", h + "q3/", FILE_THERE, h + "old/", h + "old/qvz3.srm", held, "", false, true},
      {"another folder's, which is there", h + "q3/", FILE_THERE, h + "disk/", h + "disk/qvz3.srm", held, "", false, true},
      {"a place gone, but another file", h + "q3/", FILE_THERE, h + "old/", h + "old/qvz3.srm", "3 bytes, CRC-32 00000000", "", false, true},
      {"no rescue yet", h + "q3/", FILE_THERE, printable((h + "q3/").c_str()), "x", "nothing", "", true, true},
      {"a record of five lines", h + "q3/", FILE_THERE, printable((h + "q3/").c_str()), "x", "nothing", "more\n", false, true},
  };
  mkdir((h + "disk").c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = p.setup("--prefix '" + c.dir + "'", &status);
    ASSERT_EQ(status, 0) << out;
    p.realGame(c.dir);
    if (c.battery == LINKED) {
      writeFile(h + "disk/qvz3.srm", saves);
      ASSERT_EQ(symlink((h + "disk/qvz3.srm").c_str(), (c.dir + "qvz3.srm").c_str()), 0);
    } else {
      writeFile(c.dir + "qvz3.srm", saves);
    }
    writeFile(rescue, c.empty ? "" : "play");
    writeFile(record, std::string(RESCUE_RECORD_HEAD) + "\n" + RESCUE_RECORD_FOLDER + " " + c.folder + "\nbattery file: " + c.file +
                          "\nwhich held: " + c.which + "\n" + c.extra);
    out = p.setup("--uninstall --purge --prefix '" + c.dir + "'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_FALSE(has(out, rlm)) << out;
    const std::string dir = printable(c.dir.substr(0, c.dir.size() - 1).c_str());
    EXPECT_EQ(has(out, "\n  " + rescue + " (saved games of " + dir + ", kept in the home folder while the game could not save there)\n  " +
                           record + " (which folder the saved games in " + rescue + " are of)\n"),
              !c.theirs)
        << out;
    EXPECT_EQ(exists(rescue), c.theirs) << out;
    EXPECT_EQ(exists(record), c.theirs) << out;
    ASSERT_EQ(system(("rm -rf '" + c.dir + "' '" + rescue + "' '" + record + "' '" + h + "disk/qvz3.srm'").c_str()), 0);
  }
}

// Every name the game gives a file of its folder or a rescue of it is one a
// purge removes, the highest numbers too: a battery file set aside as
// older or as one the game could not use, numbered up to 999, and a rescue
// in the home folder numbered up to 99, whether the game is asked or, with
// the program gone, what an earlier uninstall kept is looked at again.
TEST(Setup, APurgeRemovesEveryNumberedNameOfTheGamesFiles) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::vector<std::string> aside = {"qvz3.srm.older", "qvz3.srm.older2", "qvz3.srm.older10", "qvz3.srm.older100",
                                          "qvz3.srm.older999", "qvz3.srm.bad", "qvz3.srm.bad9", "qvz3.srm.bad100",
                                          "qvz3.srm.bad999"};
  const std::vector<std::string> rescues = {RESCUE_STEM + std::string(".srm"), RESCUE_STEM + std::string("9.srm"),
                                            RESCUE_STEM + std::string("10.srm"), RESCUE_STEM + std::string("99.srm")};
  struct {
    const char* name;
    bool keptFirst;  // an uninstall kept them, then the program was gone at the purge
  } cases[] = {
      {"the game names them", false},
      {"kept at an uninstall, looked at again", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = p.setup("", &status);
    ASSERT_EQ(status, 0) << out;
    p.realGame();
    std::vector<std::string> files;
    for (const std::string& name : aside) files.push_back(p.dir + name);
    for (const std::string& name : rescues) {
      files.push_back(p.home + name);
      files.push_back(p.home + name + RESCUE_RECORD_SUFFIX);
    }
    for (const std::string& name : aside) writeFile(p.dir + name, kSaves);
    for (const std::string& name : rescues) {
      writeFile(p.home + name, kSaves);
      writeFile(p.home + name + RESCUE_RECORD_SUFFIX, std::string(RESCUE_RECORD_HEAD) + "\n" + RESCUE_RECORD_FOLDER + " " + p.dir +
                                                          "\nbattery file: " + p.dir + "qvz3.srm\nwhich held: nothing\n");
    }
    if (c.keptFirst) {
      out = p.setup("--uninstall", &status);
      ASSERT_EQ(status, 0) << out;
      ASSERT_FALSE(exists(p.dir + "qvz3")) << out;
      for (const std::string& f : files) ASSERT_TRUE(exists(f)) << f << "\n" << out;
    }
    out = p.setup("--uninstall --purge", &status);
    EXPECT_EQ(status, 0) << out;
    for (const std::string& f : files) {
      EXPECT_FALSE(exists(f)) << f << "\n" << out;
      EXPECT_TRUE(has(out, "\n  " + f + " (")) << f << "\n" << out;
    }
    EXPECT_FALSE(has(out, "left these as they are")) << out;
    EXPECT_FALSE(exists(p.dir)) << out;
    ASSERT_EQ(system(("rm -rf '" + p.dir + "'").c_str()), 0);
  }
}

// The rescues of the folder are named and purged wherever the game takes
// them for the folder's: one kept before the home was renamed (its record
// names the folder by its path in the old home), and one that holds nothing
// yet (a save cut off before it was written), whether the game is asked or,
// with the program gone, what an uninstall kept is looked at again.
TEST(Setup, APurgeRemovesTheFoldersRescuesOfARenamedHomeAndAnEmptyOne) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  char held[64];
  snprintf(held, sizeof held, "%zu bytes, CRC-32 %08x", kSaves.size(), (unsigned)crc32((const uint8_t*)kSaves.data(), kSaves.size()));
  struct {
    const char* name;
    bool renamed;    // the home is renamed after the rescue was kept
    bool empty;      // the rescue holds nothing yet
    bool keptFirst;  // an uninstall before the rename kept it, and the program is gone at the purge
    bool heldNothing = false;  // its record says the battery file held nothing, and it holds saves now
  } cases[] = {
      {"a home renamed, the game asked", true, false, false},
      {"a home renamed, kept at an uninstall before", true, false, true},
      {"an empty rescue, the game asked", false, true, false},
      {"an empty rescue, kept at an uninstall before", false, true, true},
      {"an empty rescue whose record says the battery file held nothing, the game asked", false, true, false, true},
      {"an empty rescue whose record says the battery file held nothing, kept before", false, true, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string h1 = p.home + "h" + std::to_string(++n) + "/", h1b = c.renamed ? p.home + "h" + std::to_string(n) + "b/" : h1;
    const std::string down = ".local/share/qvz3/";
    mkdir(h1.c_str(), 0755);
    auto setupIn = [&](const std::string& home, const std::string& args, int* status) {
      return run("cd '" + p.home + "' && " + p.env + "HOME='" + home + "' '" + p.co + "scripts/setup' " + args, status);
    };
    int status = -1;
    std::string out = setupIn(h1, "", &status);
    ASSERT_EQ(status, 0) << out;
    p.realGame(h1 + down);
    writeFile(h1 + down + "qvz3.srm", kSaves);
    writeFile(h1 + RESCUE_STEM + ".srm", c.empty ? "" : kSaves);
    writeFile(h1 + RESCUE_STEM + ".srm" + RESCUE_RECORD_SUFFIX, std::string(RESCUE_RECORD_HEAD) + "\n" + RESCUE_RECORD_FOLDER + " " + h1 +
                                                                    down + "\nbattery file: " + h1 + down + "qvz3.srm\nwhich held: " +
                                                                    (c.heldNothing ? "nothing" : held) + "\n");
    if (c.keptFirst) {
      out = setupIn(h1, "--uninstall", &status);
      ASSERT_EQ(status, 0) << out;
    }
    if (c.renamed) {
      ASSERT_EQ(rename(h1.substr(0, h1.size() - 1).c_str(), h1b.substr(0, h1b.size() - 1).c_str()), 0);
    }
    out = setupIn(h1b, "--uninstall --purge", &status);
    EXPECT_EQ(status, 0) << out;
    const std::string rescue = h1b + RESCUE_STEM + ".srm", record = rescue + RESCUE_RECORD_SUFFIX;
    const std::string gone = out.substr(0, out.find("left these as they are"));
    for (const std::string& f : {rescue, record}) {
      EXPECT_FALSE(exists(f)) << f << "\n" << out;
      EXPECT_TRUE(has(gone, "\n  " + f + " (")) << f << "\n" << out;
    }
    EXPECT_EQ(run("find '" + h1b + "' -mindepth 1", &status), "") << out;
  }
}

// A folder no record of setup's names, made by hand, that holds only files
// the game takes for its own by what they hold: setup says what it found
// and installs there, but takes the folder for one that was there before
// (it records no "made" line for it), so a purge removes the game's files
// and leaves the folder. Another user's file at the game's name is theirs,
// whatever it holds: that folder is refused.
TEST(Setup, AFolderNoRecordNamesIsToldAsFoundAndAPurgeLeavesIt) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string random(BATTERY_BYTES, 'r');
  const std::string settings = std::string(SETTINGS_HEADER) + "\n# my notes\nnet_port = 9000\n";
  // What the game does with them, as the words after "which stay as they
  // are" say it: it plays on from the battery file, the settings and the
  // ROM, and only keeps an older battery file.
  struct {
    const char* name;
    std::string file, text, file2, text2;
    bool otherUsers;  // the file is another user's (as root only)
    std::string plays;
  } cases[] = {
      {"a battery file of the game's size", "qvz3.srm", random, "", "", false, " and which the game plays on from ("},
      {"an older battery file", "qvz3.srm.older2", random, "", "", false,
       ": the game keeps qvz3.srm.older2 without playing on from it (with no qvz3.srm there, it starts without saved games) ("},
      {"settings whose first line is the game's, with the player's notes", "settings.ini", settings, "", "", false,
       " and which the game plays on from ("},
      {"an older battery file and the settings", "qvz3.srm.older2", random, "settings.ini", settings, false,
       ": the game plays on from settings.ini, and keeps qvz3.srm.older2 without playing on from it (with no qvz3.srm there, "
       "it starts without saved games) ("},
      {"another user's battery file of the game's size", "qvz3.srm", random, "", "", true, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherUsers && geteuid() != 0) continue;  // only root can give a file to another user
    const std::string folder = p.home + "byhand" + std::to_string(++n);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    writeFile(folder + "/" + c.file, c.text);
    if (!c.file2.empty()) {
      writeFile(folder + "/" + c.file2, c.text2);
    }
    if (c.otherUsers) {
      ASSERT_EQ(chown((folder + "/" + c.file).c_str(), 65534, 65534), 0);
    }
    int status = -1;
    std::string out = p.setup("--prefix '" + folder + "'", &status);
    EXPECT_FALSE(has(out, "an earlier setup left there")) << out;
    if (c.otherUsers) {
      EXPECT_EQ(status, 1) << out;
      // Root runs the suite here; the passwd file names user 65534 nobody.
      EXPECT_TRUE(has(out, "that setup did not put there:\n  " + c.file + " (it is nobody's, not root's)\n")) << out;
      // The game writes over no file of another user's: that is not why.
      EXPECT_FALSE(has(out, "The game would write over")) << out;
      EXPECT_TRUE(has(out, "\nThe game writes over no file of another user's: it would name them at each start and keep your "
                           "saved games and settings away from them, in your home folder, not in " + folder +
                           ", so setup installs nothing there.")) << out;
      EXPECT_FALSE(exists(folder + "/qvz3.installed")) << out;
      EXPECT_EQ(readFile(folder + "/" + c.file), c.text);
      continue;
    }
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, folder + " holds no record of setup's, but files of the game's, each the game's by what it holds, "
                                  "which stay as they are" + c.plays)) << out;
    EXPECT_TRUE(has(out, "\n  " + c.file + "\n")) << out;
    EXPECT_EQ(readFile(folder + "/" + c.file), c.text);
    const std::string record = readFile(folder + "/qvz3.installed");
    EXPECT_TRUE(has(record, "\nfolder " + folder + "\n")) << record;
    EXPECT_FALSE(has(record, "\nmade " + folder + "\n")) << record;
    p.realGame(folder + "/");
    out = p.setup("--uninstall --purge --prefix '" + folder + "'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_FALSE(exists(folder + "/" + c.file)) << out;
    if (!c.file2.empty()) {
      EXPECT_FALSE(exists(folder + "/" + c.file2)) << out;
    }
    EXPECT_EQ(run("ls -A '" + folder + "'", &status), "") << out;
    EXPECT_TRUE(has(out, "left " + folder + ": the folder was there before setup installed the game\n")) << out;
    EXPECT_FALSE(has(out, "removed " + folder + "\n")) << out;
  }
  // A folder that holds only an empty lock (a copy of anything may have
  // made it) holds none of the game's files: it is no folder of the
  // game's, nor refused.
  const std::string locked = p.home + "onlylock";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  writeFile(locked + "/qvz3.lock", "");
  int status = -1;
  std::string out = p.setup("--prefix '" + locked + "'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(has(out, "files of the game's")) << out;
  EXPECT_FALSE(has(out, "named like the game's")) << out;
  EXPECT_TRUE(has(out, "started " + locked + "/qvz3 with")) << out;

  // The home folder is never taken so, though it held only the game's
  // files (here a home of its own, holding only a battery file).
  const std::string home = p.home + "purehome";
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  writeFile(home + "/qvz3.srm", random);
  out = run("cd '" + p.home + "' && " + p.env + "HOME='" + home + "' QVZ_NO_CMAKE=1 '" + p.co + "scripts/setup' --prefix '" + home + "'",
            &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_TRUE(has(out, home + " holds files named like the game's that setup did not put there:\n  qvz3.srm\n")) << out;
  EXPECT_TRUE(has(out, "\nThe home folder is never taken for the game's folder, whatever it holds: a purge there would remove "
                       "files of the home folder, so setup installs nothing there.")) << out;
  EXPECT_FALSE(has(out, "files of the game's")) << out;
  EXPECT_EQ(run("ls -A '" + home + "'", &status), "qvz3.srm\n") << out;
}

// The battery file a link to the player's own file elsewhere (on another
// disk), which the game reads and writes through: an uninstall names the
// saves behind it as the player's and where they are, and leaves both,
// with a purge too; the folder then holds the link, and keeps the record
// and the folders setup made, so that a purge and a setup there again find
// it the game's. A folder made by hand that holds only such a link is
// taken as one holding the game's files; a link to a file that cannot be
// a battery file is not.
TEST(Setup, ABatteryFileLinkedToThePlayersOwnFileIsNamedAndKeptWithItsFolder) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string disk = p.home + "disk/", mine = disk + "mine.srm", dir = p.dir.substr(0, p.dir.size() - 1);
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  writeFile(mine, kSaves);
  int status = -1;
  std::string out = p.setup("", &status);
  ASSERT_EQ(status, 0) << out;
  p.realGame();
  ASSERT_EQ(symlink(mine.c_str(), (p.dir + "qvz3.srm").c_str()), 0);
  const std::string says = "Your saved games stay in " + mine + ", where " + p.dir + "qvz3.srm links to: the game read and wrote them there";
  out = p.setup("--uninstall", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, says)) << out;
  EXPECT_FALSE(has(out, "left these as they are")) << out;
  const std::string record = readFile(p.dir + "qvz3.installed");
  EXPECT_TRUE(has(record, "\nmade " + dir + "\n")) << out << record;
  EXPECT_TRUE(exists(p.dir + "qvz3.srm")) << out;
  // The folders the uninstall removed are named in the record no more.
  const std::string bin = p.home + ".local/bin", apps = p.home + ".local/share/applications";
  for (const std::string& gone : {bin, apps}) {
    EXPECT_FALSE(exists(gone)) << out;
    EXPECT_FALSE(has(record, "\nmade " + gone + "\n")) << gone << "\n" << record;
  }

  out = p.setup("--uninstall --purge", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(has(out, "holds no copy of the game")) << out;
  EXPECT_TRUE(has(out, says)) << out;
  EXPECT_TRUE(has(out, "with --purge too")) << out;
  EXPECT_EQ(readFile(mine), kSaves);
  EXPECT_EQ(readFile(p.dir + "qvz3.srm"), kSaves) << "the link leads to the player's file still";

  // The player makes those folders again: they are the player's now.
  for (const std::string& again : {bin, apps}) ASSERT_EQ(mkdir(again.c_str(), 0755), 0);
  out = p.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "started " + p.dir + "qvz3 with\n")) << out;
  EXPECT_FALSE(has(out, "did not put there")) << out;
  // Its uninstall removes the folders setup made once the link is gone,
  // and leaves those the player made.
  ASSERT_EQ(remove((p.dir + "qvz3.srm").c_str()), 0);
  out = p.setup("--uninstall --purge", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_FALSE(exists(p.dir)) << out;
  EXPECT_TRUE(has(out, "removed " + dir + "\n")) << out;
  for (const std::string& again : {bin, apps}) EXPECT_TRUE(exists(again)) << again << " was the player's\n" << out;

  struct {
    const char* name;
    std::string to;
    bool taken;
  } cases[] = {
      {"a link to the player's battery file", mine, true},
      {"a link to a file of 2 bytes", disk + "small", false},
  };
  writeFile(disk + "small", "ab");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = p.home + "byhand" + std::to_string(++n);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(symlink(c.to.c_str(), (folder + "/qvz3.srm").c_str()), 0);
    out = p.setup("--prefix '" + folder + "'", &status);
    EXPECT_EQ(status, c.taken ? 0 : 1) << out;
    EXPECT_EQ(has(out, "started " + folder + "/qvz3 with\n"), c.taken) << out;
    EXPECT_EQ(has(out, "did not put there:\n  qvz3.srm (it is a link, not a file of the game's)\n"), !c.taken) << out;
    EXPECT_EQ(readFile(c.to), c.taken ? kSaves : "ab");
  }
}

// The build reads the program's options from setup's list: every option the
// program may have (digits and capitals too) is taken, and a word that is no
// option stops the configure, naming it.
TEST(Setup, TheBuildReadsEveryOptionOfSetupsListOrSaysWhatItFound) {
  struct {
    const char* name;
    const char* list;
    bool configures;
    const char* says;  // in the header, or in the configure's error
  } cases[] = {
      {"letters, digits and capitals", "    --rom -h --x2\n    --Big-Mode", true, "\"--rom\",\n    \"-h\",\n    \"--x2\",\n    \"--Big-Mode\",\n"},
      {"a word that is no option", "    --rom --a,b", false, "program_option lists \"--a,b\""},
      {"no list", "", false, "holds no list of the program's options"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = tempDir("options");
    writeFile(dir + "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(options NONE)\n"
                                      "include(\"" QVZ_SOURCE_DIR "/src/app/desktop.cmake\")\n"
                                      "qvz_program_options(${CMAKE_SOURCE_DIR}/setup ${CMAKE_BINARY_DIR}/options.h)\n");
    writeFile(dir + "setup", std::string("#!/bin/bash\n") +
                                 (c.list[0] ? std::string("program_option() {\n  local o options=(\n") + c.list + "\n  )\n}\n" : ""));
    int status = -1;
    std::string out = run("cmake -S '" + dir + "' -B '" + dir + "b'", &status);
    EXPECT_EQ(status == 0, c.configures) << out;
    if (c.configures) {
      EXPECT_TRUE(has(readFile(dir + "b/options.h"), c.says)) << readFile(dir + "b/options.h");
    } else {
      // CMake wraps an error's words to its width, at blanks that depend
      // on the length of the folder's name.
      auto words = [](const std::string& text) {
        std::string one;
        for (char ch : text) {
          const bool blank = ch == ' ' || ch == '\n';
          if (!blank || (!one.empty() && one.back() != ' ')) one += blank ? ' ' : ch;
        }
        return one;
      };
      EXPECT_TRUE(has(words(out), words(c.says))) << out;
    }
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }
}

// An uninstall killed at any point is finished by the next one: nothing of
// the game's is left, and the rerun never takes the folder for one that was
// there before setup. Each removal and rename is a point to be killed at
// (before it is made). At every second point the killed setup's process
// number is taken by a process that runs (this test's own), as the system
// gives a number again on a busy machine: what that setup left is still
// known as the leftovers of one that ended.
TEST(Setup, AnUninstallKilledAtAnyPointIsFinishedByTheNext) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string count = p.home + "kill-count";
  for (const char* tool : {"rm", "rmdir", "mv"}) {
    int status = -1;
    std::string real = run(std::string("command -v ") + tool, &status);
    real.erase(real.find_last_not_of('\n') + 1);
    // Setup is killed just before the call, which is then not made.
    writeFile(p.home + "bin/" + tool, "#!/bin/sh\n"
                                      "if [ -n \"${QVZ_KILL_AT-}\" ]; then\n"
                                      "  n=$(($(cat '" + count + "' 2>/dev/null || echo 0) + 1)); echo $n >'" + count + "'\n"
                                      "  [ $n != \"$QVZ_KILL_AT\" ] || { kill -KILL $PPID; exit 1; }\nfi\n"
                                      "exec '" + real + "' \"$@\"\n");
    ASSERT_EQ(chmod((p.home + "bin/" + tool).c_str(), 0755), 0);
  }
  struct {
    const char* name;
    const char* args;
    bool folderGoes;
  } cases[] = {
      {"--purge", "--uninstall --purge", true},
      {"the player's files kept", "--uninstall", false},
  };
  for (const auto& c : cases) {
    bool killedOnce = false;
    for (int at = 1; at < 60; at++) {
      SCOPED_TRACE(std::string(c.name) + ", killed at call " + std::to_string(at));
      int status = -1;
      std::string out = p.setup("", &status);
      ASSERT_EQ(status, 0) << out;
      p.realGame();
      writeFile(p.dir + "qvz3.srm", "saved games");
      remove(count.c_str());
      out = p.setup(c.args, &status, "QVZ_KILL_AT=" + std::to_string(at) + " ");
      if (status == 0) break;  // past the last point
      ASSERT_EQ(status, 128 + SIGKILL) << out;
      killedOnce = true;
      if (at % 2) {
        const std::string reused = run("find '" + p.home + "' -name '.qvz3-setup.[0-9]*' -prune | while IFS= read -r d; do "
                                       "b=${d##*/}; rest=${b#.qvz3-setup.}; rest=${rest#\"${rest%%[!0-9]*}\"}; "
                                       "mv -- \"$d\" \"${d%/*}/.qvz3-setup." + std::to_string(getpid()) + "$rest\" || echo failed; done",
                                       &status);
        ASSERT_EQ(reused, "");
      }
      out = p.setup(c.args, &status);
      EXPECT_EQ(status, 0) << out;
      EXPECT_FALSE(has(out, "was there before") || has(out, "not installed there")) << out;
      EXPECT_FALSE(exists(p.home + ".local/bin/qvz3") || exists(p.home + ".local/share/applications/qvz3.desktop") ||
                   exists(p.home + ".local/share/icons/hicolor/scalable/apps/qvz3.svg"))
          << out;
      EXPECT_FALSE(exists(p.dir + "qvz3")) << out;
      if (c.folderGoes) {
        EXPECT_FALSE(exists(p.home + ".local")) << out << run("find '" + p.home + ".local'", &status);
      } else {
        EXPECT_EQ(readFile(p.dir + "qvz3.srm"), "saved games") << out;
        ASSERT_EQ(system(("rm -rf '" + p.home + ".local'").c_str()), 0);
      }
      EXPECT_EQ(run("find '" + p.home + "' -name '.qvz3-setup*' | wc -l", &status), "0\n");
    }
    EXPECT_TRUE(killedOnce) << c.name;
    ASSERT_EQ(system(("rm -rf '" + p.home + ".local'").c_str()), 0);
  }
}

// A home renamed after the install (mv h1 h1b) took along all that setup
// put in it: the uninstall with HOME at its new name removes the copy,
// the launcher and the menu entry there (which start the old path) and the
// folders setup made, and says the folder moved rather than that it was
// there before.
TEST(Setup, AnInstallInAHomeRenamedSinceIsUninstalledWhole) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h1 = p.home + "h1/", h1b = p.home + "h1b/";
  mkdir(h1.c_str(), 0755);
  auto setupIn = [&](const std::string& home, const std::string& args, int* status) {
    return run("cd '" + p.home + "' && " + p.env + "HOME='" + home + "' '" + p.co + "scripts/setup' " + args, status);
  };
  int status = -1;
  std::string out = setupIn(h1, "", &status);
  ASSERT_EQ(status, 0) << out;
  p.realGame(h1 + ".local/share/qvz3/");
  writeFile(h1 + ".local/share/qvz3/qvz3.srm", kSaves);
  ASSERT_EQ(rename(h1.substr(0, h1.size() - 1).c_str(), h1b.substr(0, h1b.size() - 1).c_str()), 0);
  out = setupIn(h1b, "--uninstall --purge", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, h1b + ".local/share/qvz3 was " + h1 + ".local/share/qvz3 when setup installed the game there, and " +
                           h1.substr(0, h1.size() - 1) + " is gone: what setup put in it is taken to be in " +
                           h1b.substr(0, h1b.size() - 1) + " now\n"))
      << out;
  EXPECT_TRUE(has(out, "removed the launcher " + h1b + ".local/bin/qvz3\n")) << out;
  EXPECT_TRUE(has(out, "removed the menu entry " + h1b + ".local/share/applications/qvz3.desktop and its icon\n")) << out;
  EXPECT_FALSE(has(out, "was there before")) << out;
  EXPECT_EQ(run("find '" + h1b + "' -mindepth 1", &status), "") << out;

  // The player's files an uninstall kept, named in the record by their old
  // paths: a purge after the rename finds them where they are now.
  const std::string h3 = p.home + "h3/", h3b = p.home + "h3b/";
  mkdir(h3.c_str(), 0755);
  out = setupIn(h3, "", &status);
  ASSERT_EQ(status, 0) << out;
  p.realGame(h3 + ".local/share/qvz3/");
  writeFile(h3 + ".local/share/qvz3/qvz3.srm", kSaves);
  out = setupIn(h3, "--uninstall", &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(rename(h3.substr(0, h3.size() - 1).c_str(), h3b.substr(0, h3b.size() - 1).c_str()), 0);
  out = setupIn(h3b, "--uninstall --purge", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "  " + h3b + ".local/share/qvz3/qvz3.srm (the saved games)\n")) << out;
  EXPECT_EQ(run("find '" + h3b + "' -mindepth 1", &status), "") << out;

  // The game's folder moved into another folder, which stays: what setup
  // put in the folder moved with it, and what it put elsewhere is where it was.
  const std::string h2 = p.home + "h2/";
  mkdir(h2.c_str(), 0755);
  out = setupIn(h2, "--prefix '" + h2 + "games'", &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_EQ(system(("mkdir '" + h2 + "old' && mv '" + h2 + "games' '" + h2 + "old/games'").c_str()), 0);
  out = setupIn(h2, "--uninstall --prefix '" + h2 + "old/games'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, h2 + "old/games was " + h2 + "games when setup installed the game there: what setup put in it is taken "
                       "to be in " + h2 + "old/games now\n"))
      << out;
  EXPECT_TRUE(has(out, "removed the launcher " + h2 + ".local/bin/qvz3\n")) << out;
  EXPECT_FALSE(has(out, "was there before")) << out;
  EXPECT_EQ(run("find '" + h2 + "' -mindepth 1", &status), h2 + "old\n") << out;
}

// The scripts run with pipefail, and a command that ends before it has read
// all it is given (grep -q at its first match, head) makes the one writing
// into it fail with SIGPIPE when it writes on: the pipe's status then says
// the match was not there, now and then, as the two happen to be scheduled
// (an uninstall under load took its own folder for one that was there
// before, so). None of them reads a pipe so.
TEST(Setup, NoScriptPipesIntoACommandThatEndsBeforeItsInput) {
  const std::regex early(R"((^|[^|])\|\s*(head\b|grep\s+(-[A-Za-z]+\s+)*-[A-Za-z]*[qm]|sed\s+-n\s+'[^']*q))");
  for (const char* script : {"scripts/setup", "scripts/deps", "scripts/test", "scripts/testdata", ".ci/run"}) {
    std::istringstream lines(readFile(std::string(QVZ_SOURCE_DIR "/") + script));
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
      n++;
      const size_t code = line.find_first_not_of(" \t");
      if (code == std::string::npos || line[code] == '#') continue;
      EXPECT_FALSE(std::regex_search(line, early)) << script << ":" << n << ": " << line;
    }
  }
}

// How an uninstall tells the player to remove the packages fits the user:
// root needs no sudo, a user who may use sudo is told to, anyone else that
// only root can; each says what apt-get remove takes with a package.
TEST(Setup, ThePackageAdviceFitsTheUser) {
  std::string dir = tempDir("advice");
  mkdir((dir + "bin").c_str(), 0755);
  int status = -1;
  for (const char* tool : {"tr", "grep"}) {
    std::string real = run(std::string("command -v ") + tool, &status);
    real.erase(real.find_last_not_of('\n') + 1);
    ASSERT_EQ(symlink(real.c_str(), (dir + "bin/" + tool).c_str()), 0);
  }
  struct {
    const char* name;
    const char* uid;
    const char* groups;  // what id -nG says
    bool sudo;           // sudo is installed
    const char* says;
  } cases[] = {
      {"root", "0", "root", true, "apt-get remove PACKAGE... removes"},
      {"a user of the group sudo", "1000", "player sudo", true, "sudo apt-get remove PACKAGE... removes"},
      {"a user not allowed sudo", "1000", "player audio", true, "Only root can remove them: apt-get remove PACKAGE..., run as root,"},
      {"a user where sudo is not installed", "1000", "player sudo", false, "Only root can remove them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir + "bin/id", std::string("#!/bin/sh\necho '") + c.groups + "'\n");
    chmod((dir + "bin/id").c_str(), 0755);
    remove((dir + "bin/sudo").c_str());
    if (c.sudo) {
      writeFile(dir + "bin/sudo", "#!/bin/sh\nexit 1\n");
      chmod((dir + "bin/sudo").c_str(), 0755);
    }
    writeFile(dir + "advice.sh", "eval \"$(sed -n '/^remove_advice() {/,/^}/p' '" QVZ_SOURCE_DIR "/scripts/setup')\"\n"
                                 "PATH='" + dir + "bin' uid=" + c.uid + " remove_advice\n");
    std::string out = run("bash '" + dir + "advice.sh'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.rfind(c.says, 0), 0u) << out;
    EXPECT_TRUE(has(out, "every installed package that depends on it")) << out;
    if (std::string(c.says).rfind("sudo", 0) != 0) {
      EXPECT_FALSE(has(out, "sudo")) << out;
    }
  }
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A purge with the program gone removes what an earlier uninstall kept only
// once it has asked about each again: still a regular file of the player's,
// under a name the game gives, and, for saved games kept in the home
// folder, still this folder's by the record beside them, which must say
// what the battery file there holds now (a record whose saved games are
// gone needs only to name this folder). Anything else is named with why,
// and left; the line over what goes names only what goes.
TEST(Setup, APurgeWithTheProgramGoneAsksAboutEachKeptFileAgain) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home, dir = p.dir.substr(0, p.dir.size() - 1), battery = p.dir + "qvz3.srm", settings = p.dir + "settings.ini";
  const std::string rescue = h + RESCUE_STEM + ".srm", record = rescue + RESCUE_RECORD_SUFFIX, list = h + "own-files";
  const std::string saves = "saved games";
  char held[64];
  snprintf(held, sizeof held, "%zu bytes, CRC-32 %08x", saves.size(), (unsigned)crc32((const uint8_t*)saves.data(), saves.size()));
  auto recordOf = [](const std::string& folder, const std::string& which) {
    return std::string(RESCUE_RECORD_HEAD) + "\n" + RESCUE_RECORD_FOLDER + " " + folder + "\nbattery file: " + folder +
           "qvz3.srm\nwhich held: " + which + "\n";
  };
  // What the game names at the first uninstall, which keeps them.
  std::string named;
  for (const auto& [words, path] : std::vector<std::array<std::string, 2>>{
           {"the saved games", battery},
           {"the settings", settings},
           {"saved games of " + dir + ", kept in the home folder while the game could not save there", rescue},
           {"which folder the saved games in " + rescue + " are of", record}})
    named += "player\t" + words + "\t" + path + std::string(1, '\0');
  writeFile(list, named);
  const std::string keptBut = " (kept at an earlier uninstall, but ";
  const std::string stamped = p.dir + "qvz3.srm.older-1767225600-4242-0";  // the time has ten digits
  struct {
    const char* name;
    std::string change;             // what happens between the two uninstalls
    std::vector<std::string> stay;  // what the purge leaves
    std::string says;               // the line that names what is left
  } cases[] = {
      {"nothing changed: all of it goes", "", {}, ""},
      {"the player took the rescue, and another folder's came at its name",
       "rm '" + rescue + "' '" + record + "' && printf 'their play' >'" + rescue + "' && printf '%s' '" + recordOf(h + "y/", "nothing") +
           "' >'" + record + "'",
       {rescue, record},
       "  " + rescue + keptBut + "its record, " + record + ", says it holds the saved games of " + h + "y/, not of " + dir +
           "; left as it is)\n"},
      {"the battery file holds other saves than the record says: another folder may be at the path",
       "printf 'other games' >'" + battery + "'",
       {rescue, record},
       "  " + rescue + keptBut + "its record, " + record + ", says the battery file of " + dir + " held " + held +
           " when these saves went there, and it holds 11 bytes, CRC-32 "},
      {"a FIFO at the settings' name", "rm '" + settings + "' && mkfifo '" + settings + "'", {settings},
       "  " + settings + keptBut + "it is a FIFO, not a file of the game's; left as it is)\n"},
      {"a link at the battery file's name", "mv '" + battery + "' '" + h + "mine.srm' && ln -s '" + h + "mine.srm' '" + battery + "'",
       {battery, h + "mine.srm"},
       "  " + battery + keptBut + "it is a link, not a file of the game's; left as it is)\n"},
      {"a name in the record that the game never gives",
       "printf 'own player\\tnotes\\t%s\\n' '" + p.dir + "notes.txt' >>'" + p.dir + "qvz3.installed' && echo mine >'" + p.dir + "notes.txt'",
       {p.dir + "notes.txt"},
       "  " + p.dir + "notes.txt" + keptBut + "its name is not one the game gives its files; left as it is)\n"},
      {"an older file stamped when every number was taken: it goes",
       "printf 'own player\\told\\t%s\\n' '" + stamped + "' >>'" + p.dir + "qvz3.installed' && echo old >'" + stamped + "'",
       {},
       ""},
      // It holds no play, and still names this folder: it goes (a purge
      // stopped between the rescue and its record leaves it so).
      {"the record of a rescue that is gone", "rm '" + rescue + "'", {}, ""},
      {"the record of a rescue that is gone, naming another folder",
       "rm '" + rescue + "' && printf '%s' '" + recordOf(h + "y/", "nothing") + "' >'" + record + "'",
       {record},
       "  " + record + keptBut + "its record, " + record + ", says it holds the saved games of " + h + "y/, not of " + dir +
           "; left as it is)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = p.setup("", &status);
    ASSERT_EQ(status, 0) << out;
    writeFile(battery, saves);
    writeFile(settings, "net_port = 9000\n");
    writeFile(rescue, "play");
    writeFile(record, recordOf(p.dir, held));
    out = p.setup("--uninstall", &status, "QVZ_STUB_OWN_FILES='" + list + "' ");
    ASSERT_EQ(status, 0) << out;
    ASSERT_FALSE(exists(p.dir + "qvz3")) << out;
    if (!c.change.empty()) {
      ASSERT_EQ(system(c.change.c_str()), 0) << c.change;
    }
    // What each name held before the purge (a link: where it leads).
    std::map<std::string, std::string> before;
    for (const std::string& f : {battery, settings, rescue, record, p.dir + "notes.txt", h + "mine.srm", stamped}) {
      struct stat st;
      if (lstat(f.c_str(), &st) != 0) continue;
      char to[4096];
      const ssize_t n = S_ISLNK(st.st_mode) ? readlink(f.c_str(), to, sizeof to) : -1;
      before[f] = n >= 0 ? std::string(to, (size_t)n) : S_ISREG(st.st_mode) ? readFile(f) : "not a file";
    }

    out = p.setupUnlessHung("--uninstall --purge", &status);
    EXPECT_EQ(status, 0) << out;
    const std::string gone = out.substr(0, out.find("left these as they are"));
    for (const auto& [f, was] : before) {
      const bool stays = std::find(c.stay.begin(), c.stay.end(), f) != c.stay.end();
      struct stat st;
      EXPECT_EQ(lstat(f.c_str(), &st) == 0, stays) << f << "\n" << out;
      // What goes is named under the line that says it goes, and nothing else is.
      EXPECT_EQ(has(gone, "\n  " + f + " ("), !stays && f != h + "mine.srm") << f << "\n" << out;
      if (stays && S_ISLNK(st.st_mode)) {
        char to[4096];
        const ssize_t n = readlink(f.c_str(), to, sizeof to);
        EXPECT_EQ(std::string(to, n < 0 ? 0 : (size_t)n), was) << f;
      } else if (stays && S_ISREG(st.st_mode)) {
        EXPECT_EQ(readFile(f), was) << f;
      }
    }
    EXPECT_TRUE(has(out, "removing your saved games, settings and ROM of " + dir + " that an earlier uninstall kept")) << out;
    if (!c.says.empty()) {
      EXPECT_TRUE(has(out, "left these as they are: they are not files of yours that the game keeps\n")) << out;
      EXPECT_TRUE(has(out, c.says)) << out;
    }
    ASSERT_EQ(system(("rm -rf '" + p.dir + "' '" + rescue + "' '" + record + "' '" + h + "mine.srm'").c_str()), 0);
  }
}

// Each copy's menu entry and icon go with the last uninstall that could
// start them, whatever XDG_DATA_HOME is then: a copy set up with it set
// and one without, uninstalled in either order, with it set or not. After
// each uninstall every entry and launcher left starts a copy that is
// there; after the last nothing of setup's is left.
TEST(Setup, EveryCopysMenuEntryGoesWhateverTheDataFolderIsAtItsUninstall) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home, xdg = h + "x/", launcher = h + ".local/bin/qvz3";
  const std::string withXdg = "XDG_DATA_HOME='" + xdg + "' ", first = p.dir + "qvz3", second = xdg + "qvz3/qvz3";
  const std::vector<std::string> entries = {h + ".local/share/applications/qvz3.desktop", xdg + "applications/qvz3.desktop"};
  struct Step {
    std::string env;  // "" or XDG_DATA_HOME set
    std::string prefix;
  };
  struct {
    const char* name;
    std::vector<Step> uninstalls;
  } cases[] = {
      {"the second with it set, then the first without", {{withXdg, ""}, {"", ""}}},
      {"the second without it, then the first", {{"", "--prefix '" + xdg + "qvz3'"}, {"", ""}}},
      {"the first, then the second without it", {{"", ""}, {"", "--prefix '" + xdg + "qvz3'"}}},
      {"the first with it set, then the second with it set", {{withXdg, "--prefix '" + p.dir + "'"}, {withXdg, ""}}},
  };
  // The player's environment, and then XDG_DATA_HOME as the step has it.
  auto setup = [&](const std::string& args, const std::string& xdgEnv, int* status) {
    return run("cd '" + h + "' && " + p.env + xdgEnv + "'" + p.co + "scripts/setup' " + args, status);
  };
  ASSERT_EQ(system(("mkdir -p '" + h + ".local/share'").c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = setup("", "", &status);
    ASSERT_EQ(status, 0) << out;
    out = setup("", withXdg, &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(exists(entries[1]) && exists(xdg + "icons/hicolor/scalable/apps/qvz3.svg")) << out;
    for (const Step& u : c.uninstalls) {
      out = setup("--uninstall " + u.prefix, u.env, &status);
      EXPECT_EQ(status, 0) << out;
      for (const std::string& e : entries) {
        if (!exists(e)) continue;
        std::string starts = execArgument(readFile(e));
        if (starts == launcher) {
          EXPECT_TRUE(exists(launcher)) << e << " starts a launcher that is gone\n" << out;
          starts = run("'" + launcher + "' 2>&1", &status);
          starts = starts.substr(starts.find(' ') + 1, starts.find(" with") - starts.find(' ') - 1);
        }
        EXPECT_TRUE(starts == first || starts == second) << e << " starts " << starts << "\n" << out;
        EXPECT_TRUE(exists(starts)) << e << " starts " << starts << ", which is gone\n" << out;
      }
    }
    EXPECT_EQ(run("cd '" + h + "' && find .local x 2>/dev/null | sort", &status), ".local\n.local/share\n") << out;
    ASSERT_EQ(system(("rm -rf '" + xdg + "'").c_str()), 0);
  }
}

// The README and docs/setup.md give the first build's time as setup does:
// the one figure docs/developers.md measured, with the load it was
// measured at, and no other.
// The README's apt figures hold for a sources list: each set says for
// which one (the installer's, with updates and security, and a minimal
// debootstrap root's, the release alone), and both are given.
TEST(Setup, TheReadmesAptFiguresSayForWhichSourcesListTheyHold) {
  std::string text = readFile(QVZ_SOURCE_DIR "/README.md");
  for (char& ch : text)
    if (ch == '\n') ch = ' ';
  for (size_t at = 0; (at = text.find("  ", at)) != std::string::npos;) text.erase(at, 1);
  const size_t installer = text.find("sources list names the release with its updates and security");
  const size_t minimal = text.find("`debootstrap --variant=minbase`, whose sources list names the release alone");
  ASSERT_NE(installer, std::string::npos);
  ASSERT_NE(minimal, std::string::npos);
  struct {
    const char* figure;
    size_t after;  // the sources it holds for come before it
  } figures[] = {{"upgrades 13 installed ones", installer}, {"about 208 MB to download", installer},
                 {"about 139 MB after `apt-get install git`", installer}, {"upgrades none and fetches 202 MB", minimal},
                 {"129.5 MB after `apt-get install git` and 337.6 MB after setup", minimal}};
  for (const auto& f : figures) {
    SCOPED_TRACE(f.figure);
    const size_t at = text.find(f.figure);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, f.after);
    EXPECT_TRUE(f.after == minimal || at < minimal) << "an installer's figure after the minimal root's sources";
  }
}

TEST(Setup, TheBuildTimeOfEveryPageIsTheOneMeasured) {
  const std::string figure = measuredBuildTime();
  const std::string load = figure.substr(figure.find("at a load of "));
  for (const char* page : {"README.md", "docs/setup.md"}) {
    SCOPED_TRACE(page);
    std::string text = readFile(std::string(QVZ_SOURCE_DIR "/") + page);
    for (char& ch : text)
      if (ch == '\n') ch = ' ';
    for (size_t at = 0; (at = text.find("  ", at)) != std::string::npos;) text.erase(at, 1);
    EXPECT_TRUE(has(text, load)) << load;
    for (size_t at = 0; (at = text.find("at a load of ", at)) != std::string::npos; at++)
      EXPECT_EQ(text.compare(at, load.size(), load), 0) << text.substr(at, 40);
    EXPECT_TRUE(has(text, figure.substr(0, figure.find(',')))) << figure;
  }
}

// What the game names as not the player's (a FIFO, a link, another user's
// file at one of its names: asked for with QVZ3_LIST_LEFT=1), or names by a
// kind setup does not know, or names as the player's though it is no
// regular file of this user's (as an earlier version did), is named with
// the game's words and never removed, by a purge either.
TEST(Setup, WhatTheGameNamesAsNotThePlayersIsNamedAndLeft) {
  if (system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  Player p;
  const std::string h = p.home, own = h + "own-files", left = h + "left-files", fifo = p.dir + "qvz3.srm.older",
                    link = h + RESCUE_STEM + ".srm", odd = p.dir + "qvz3.srm.bad";
  auto entries = [](const std::vector<std::array<std::string, 3>>& list) {
    std::string text;
    for (const auto& [kind, words, path] : list) text += kind + "\t" + words + "\t" + path + std::string(1, '\0');
    return text;
  };
  struct {
    const char* name;
    std::string own, left;  // what --list-own-files prints, and what it adds when asked for what is left
    std::vector<std::string> lines;
  } cases[] = {
      {"named as left when asked for",
       entries({{"player", "the saved games", p.dir + "qvz3.srm"}}),
       entries({{"left", "a FIFO, not a file of the game's; left as it is", fifo},
                {"left", "a link, not a file of the game's; left as it is", link}}),
       {"  " + fifo + " (a FIFO, not a file of the game's; left as it is)", "  " + link + " (a link, not a file of the game's; left as it is)"}},
      {"an earlier version names a FIFO as the player's",
       entries({{"player", "the saved games", p.dir + "qvz3.srm"}, {"player", "older saved games, kept when newer ones were saved", fifo}}),
       "",
       {"  " + fifo + " (named by the game as older saved games, kept when newer ones were saved, but it is a FIFO, not a file of the "
                      "game's; left as it is)"}},
      {"a kind setup does not know",
       entries({{"player", "the saved games", p.dir + "qvz3.srm"}, {"someone's", "a file of bob's, not yours", odd}}), "",
       {"  " + odd + " (a file of bob's, not yours)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = p.setup("", &status);
    ASSERT_EQ(status, 0) << out;
    writeFile(own, c.own);
    writeFile(left, c.left);
    writeFile(p.dir + "qvz3.srm", "saved games");
    writeFile(odd, "bob's");
    ASSERT_EQ(system(("mkfifo '" + fifo + "' && ln -s '" + p.dir + "qvz3.srm' '" + link + "'").c_str()), 0);
    out = p.setupUnlessHung("--uninstall --purge", &status,
                            "QVZ_STUB_OWN_FILES='" + own + "' " + (c.left.empty() ? "" : "QVZ_STUB_LEFT='" + left + "' "));
    EXPECT_EQ(status, 0) << out;
    std::string says = "left these as they are: they are not files of yours that the game keeps\n";
    for (const std::string& line : c.lines) says += line + "\n";
    EXPECT_TRUE(has(out, says)) << out;
    EXPECT_TRUE(has(out, "removing your saved games, settings and ROM of " + p.dir.substr(0, p.dir.size() - 1) +
                             ", as the game names them:\n  " + p.dir + "qvz3.srm (the saved games)\nleft these"))
        << out;
    EXPECT_FALSE(exists(p.dir + "qvz3.srm")) << out;
    struct stat st;
    EXPECT_TRUE(lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << out;
    EXPECT_TRUE(lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << out;
    EXPECT_EQ(readFile(odd), "bob's") << out;
    ASSERT_EQ(system(("rm -rf '" + p.dir + "' '" + link + "'").c_str()), 0);
  }
}
