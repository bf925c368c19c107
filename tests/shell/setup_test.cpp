// Where a player's copy of the program lives: scripts/setup builds only the
// program, installs it into game/ of the checkout (which no build touches)
// and starts it there; the program keeps its files beside itself.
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

TEST(Setup, BuildsOnlyTheProgramInstallsItIntoGameAndStartsItThere) {
  // A checkout of the same shape: a program target, another target that
  // does not compile, and no packages to install.
  std::string co = tempDir("setup");
  for (const char* sub : {"scripts", "src", "build", "build/src"}) mkdir((co + sub).c_str(), 0755);
  ASSERT_EQ(system(("cp '" QVZ_SOURCE_DIR "/scripts/setup' '" + co + "scripts/setup'").c_str()), 0);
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
  // Saved games of a copy that an earlier setup started in build/src/.
  writeFile(co + "build/src/qvz3.srm", "saved games");
  writeFile(co + "build/src/settings.ini", "net_port = 9000\n");

  int status = -1;
  std::string out = run("'" + co + "scripts/setup' --rom 'my rom.sfc'", &status);
  EXPECT_EQ(status, 0) << out;
  char real[4096];
  ASSERT_NE(realpath(co.c_str(), real), nullptr);
  EXPECT_NE(out.find(std::string("started ") + real + "/game/qvz3 with --rom my rom.sfc\n"), std::string::npos) << out;
  EXPECT_NE(out.find("moved build/src/qvz3.srm to game/qvz3.srm\n"), std::string::npos) << out;
  EXPECT_EQ(readFile(co + "game/qvz3.srm"), "saved games");
  EXPECT_EQ(readFile(co + "game/settings.ini"), "net_port = 9000\n");
  EXPECT_FALSE(exists(co + "build/src/qvz3.srm"));

  // A rebuild from nothing keeps them, and a later copy left in build/src/
  // does not replace them.
  ASSERT_EQ(system(("rm -rf '" + co + "build' && mkdir -p '" + co + "build/src'").c_str()), 0);
  writeFile(co + "build/src/qvz3.srm", "older");
  out = run("'" + co + "scripts/setup'", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(readFile(co + "game/qvz3.srm"), "saved games");
  EXPECT_EQ(out.find("moved"), std::string::npos) << out;
  EXPECT_EQ(system(("rm -rf '" + co + "'").c_str()), 0);
}
