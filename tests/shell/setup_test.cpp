// Where a player's copy of the program lives: scripts/setup builds only the
// program, installs it into the player's data folder (outside the checkout,
// which no build, git clean or deletion of the checkout reaches), writes a
// launcher and a menu entry, and starts it there; the program keeps its
// files beside itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string tempDir(const char* tag) {
  std::string tmpl = std::string("/tmp/qvz3") + tag + "XXXXXX";
  return std::string(mkdtemp(tmpl.data())) + "/";
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

std::string run(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string realPath(const std::string& p) {
  char real[4096];
  return realpath(p.c_str(), real) ? std::string(real) : p;
}

// A checkout of the same shape: a program target, another target that does
// not compile, no packages to install, and the icon; a git repository with
// all of it committed. Returns the checkout's folder (with a '/' at the end).
std::string makeCheckout() {
  std::string co = tempDir("setup");
  for (const char* sub : {"scripts", "src"}) mkdir((co + sub).c_str(), 0755);
  EXPECT_EQ(system(("cp '" QVZ_SOURCE_DIR "/scripts/setup' '" QVZ_SOURCE_DIR "/scripts/qvz3.svg' '" + co + "scripts/'").c_str()),
            0);
  writeFile(co + "scripts/deps", "#!/bin/sh\nexit 0\n");
  chmod((co + "scripts/deps").c_str(), 0755);
  writeFile(co + "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(checkout C)\nadd_subdirectory(src)\n");
  writeFile(co + "src/CMakeLists.txt",
            "add_executable(qvz3 main.c)\n"
            "install(TARGETS qvz3 RUNTIME DESTINATION . COMPONENT game)\n"
            "add_executable(tests broken.c)\n");
  writeFile(co + "src/main.c",
            "#include <stdio.h>\n#include <stdlib.h>\n"
            "int main(int argc, char** argv) {\n"
            "  char* exe = realpath(\"/proc/self/exe\", NULL);\n"
            "  printf(\"started %s with\", exe);\n"
            "  for (int i = 1; i < argc; i++) printf(\" %s\", argv[i]);\n"
            "  printf(\"\\n\");\n  return 0;\n}\n");
  writeFile(co + "src/broken.c", "#error \"setup builds only the program\"\n");
  writeFile(co + ".gitignore", "/build*/\n/game/\n");
  EXPECT_EQ(system(("cd '" + co + "' && git init -q && git add -A && "
                    "git -c user.name=t -c user.email=t@t commit -q -m checkout").c_str()),
            0);
  return co;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
  const std::string env = "HOME='" + home + "' XDG_DATA_HOME='" + data + "' ";

  int status = -1;
  std::string out = run(env + "'" + co + "scripts/setup' --rom 'my rom.sfc'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "started " + dir + "qvz3 with --rom my rom.sfc\n")) << out;
  EXPECT_TRUE(has(out, "moved game/qvz3.srm to " + dir + "qvz3.srm\n")) << out;
  EXPECT_TRUE(has(out, "moved build/src/settings.ini to " + dir + "settings.ini\n")) << out;
  EXPECT_TRUE(has(out, "left build/src/qvz3.srm where it is: " + dir + "qvz3.srm is there already\n")) << out;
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
  // replaces them.
  ASSERT_EQ(system(("cd '" + co + "' && git clean -q -fdx").c_str()), 0);
  EXPECT_FALSE(exists(co + "build"));
  EXPECT_EQ(readFile(dir + "qvz3.srm"), "saved games");
  mkdir((co + "game").c_str(), 0755);
  writeFile(co + "game/qvz3.srm", "other");
  out = run(env + "'" + co + "scripts/setup'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(readFile(dir + "qvz3.srm"), "saved games");
  EXPECT_EQ(readFile(co + "game/qvz3.srm"), "other");
  EXPECT_TRUE(has(out, "left game/qvz3.srm where it is: " + dir + "qvz3.srm is there already\n")) << out;
  EXPECT_FALSE(has(out, "moved")) << out;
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
      {"--prefix DIR, relative to where setup is started", "", "--prefix 'my games' --prefix-is-the-programs",
       home + "my games/", " --prefix-is-the-programs"},
      {"--prefix=DIR", "", "--prefix='" + home + "other/' --interp", home + "other/", " --interp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    std::string out = run("cd '" + home + "' && " + c.env + "HOME='" + home + "' '" + co + "scripts/setup' " + c.args, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "started " + c.dir + "qvz3 with" + c.started + "\n")) << out;
    // The launcher and the menu start the copy set up last.
    out = run("'" + home + ".local/bin/qvz3'", &status);
    EXPECT_EQ(out, "started " + c.dir + "qvz3 with\n");
  }
  EXPECT_TRUE(exists(home + ".local/share/applications/qvz3.desktop"));

  int status = -1;
  std::string out = run("HOME='" + home + "' '" + co + "scripts/setup' --prefix", &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_TRUE(has(out, "usage: ./scripts/setup [--prefix DIR] [--] [ARGUMENT...]\n")) << out;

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
  out = run("HOME='" + home + "' XDG_DATA_HOME='" + home + "d' '" + co + "scripts/setup'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "left " + home + ".local/bin/qvz3 as it is: it is not a launcher of this setup\n")) << out;
  EXPECT_EQ(readFile(home + ".local/bin/qvz3"), "#!/bin/sh\necho mine\n");
  EXPECT_TRUE(has(readFile(home + "d/applications/qvz3.desktop"), "\nExec=\"" + home + "d/qvz3/qvz3\"\n"));
  EXPECT_EQ(system(("rm -rf '" + co + "' '" + home + "'").c_str()), 0);
}
