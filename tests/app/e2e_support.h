#pragma once
// What the end-to-end tests share: the synthetic image, a fresh game folder
// with the test configuration of the program in it, and runs of it.
#include <SDL.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mkrom.h"
#include "../support/game_port.h"
#include "../support/shell_files.h"
#include "../support/temp_dir.h"

namespace {

inline const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> rom = mkrom_build(QVZ_TEST_DIGEST);
  return rom;
}

const char* const kRomFile = "Quillmoor 3 (USA).sfc";

// A game folder: <tmp>/<n>/game/ with the program copied in; the parent
// folder <tmp>/<n>/ is the place of the "../" fallback.
struct Folder {
  std::string parent, dir;
  explicit Folder(const char* exe = QVZ_TESTCFG_EXE) {
    std::string tmpl = tempTemplate("e2e");
    parent = std::string(mkdtemp(tmpl.data())) + "/";
    dir = parent + "game/";
    mkdir(dir.c_str(), 0755);
    std::string cmd = std::string("cp '") + exe + "' '" + dir + "qvz3'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  ~Folder() {
    const std::string base = tempTemplate("e2e");
    if (parent.rfind(base.substr(0, base.size() - 6), 0) == 0) {
      EXPECT_EQ(system(("rm -rf '" + parent + "'").c_str()), 0);
    }
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  void rom(const std::string& where, const std::vector<uint8_t>& bytes = image()) const { writeBytes(where, bytes); }
  void sub(const char* name) const { mkdir((dir + name).c_str(), 0755); }
};

struct Result {
  int status;
  std::string out;
};

// Runs the program in its folder with the SDL dummy drivers; extra shell
// text (redirections) may follow the arguments.
inline Result run(const Folder& f, const std::string& args, const std::string& tail = " 2>&1") {
  std::string cmd = "cd '" + f.dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 ./qvz3 " + args + tail;
  Result r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a test waits for another process to do is waited for up to this
// long: only a program that hangs takes so long, on a machine however busy.
constexpr int kWaitSeconds = 120;

// Plays in the bot mode until the program has printed `until` (by default
// "Loaded ": the machine exists), then sends SIGTERM, which the program takes
// as Esc from then on: the first pass of its loop runs a frame before it
// ends, and the battery RAM is written. A program that does not print it (and
// has not ended) or does not end in kWaitSeconds is killed, and its output
// says so. before:
// shell text ahead of the command; args: more of its arguments.
inline Result playAndQuit(const Folder& f, const std::string& before = "", const std::string& args = "",
                          const std::string& until = "Loaded ") {
  const std::string polls = std::to_string(kWaitSeconds * 10), limit = std::to_string(kWaitSeconds);
  const std::string line = "'" + until + "'";  // a plain line, no quote in it
  // The output of a run before is gone before this one starts: read before
  // the new one truncates it, it would pass for this one's.
  std::string cmd = "cd '" + f.dir + "' && rm -f run.txt && (" + before +
                    "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./qvz3 --bot " + args +
                    " > run.txt 2>&1 & pid=$!; "
                    "for i in $(seq " + polls + "); do grep -qF -- " + line + " run.txt 2>/dev/null && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
                    "grep -qF -- " + line + " run.txt 2>/dev/null || echo \"test: waited " + limit + " s for the line \"" + line + " > waited.txt; "
                    "kill -TERM $pid; for i in $(seq " + polls + "); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; "
                    "kill -0 $pid 2>/dev/null && echo 'test: still running " + limit + " s after SIGTERM' >> waited.txt; "
                    "kill -KILL $pid 2>/dev/null; wait $pid)";
  int st = system(cmd.c_str());
  Result r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, readFile(f.dir + "run.txt") + readFile(f.dir + "waited.txt")};
  remove((f.dir + "waited.txt").c_str());
  return r;
}

// The program started in its folder with the dummy drivers (unless env
// says otherwise: "NAME=value" sets, "-NAME" removes), standard output and
// error going to outName there, or to outFd when it is not -1. inChild runs
// in the child just before the program (a process group or a terminal of
// its own).
inline pid_t startGame(const Folder& f, const std::vector<std::string>& args, const std::string& outName,
                       const std::vector<std::string>& env = {}, int outFd = -1,
                       const std::function<void()>& inChild = {}) {
  // A file of an earlier run, read before the child truncates it, would pass
  // for this one's output.
  if (outFd < 0) remove((f.dir + outName).c_str());
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(f.dir.c_str()) != 0) _exit(127);
  // As from a terminal: the test runner may have these ignored.
  for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) signal(sig, SIG_DFL);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const std::string& e : env) {
    if (e[0] == '-') {
      unsetenv(e.c_str() + 1);
    } else {
      size_t eq = e.find('=');
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
  }
  int fd = outFd >= 0 ? outFd : open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);
  dup2(fd, 2);
  if (fd > 2) close(fd);
  if (inChild) inChild();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("./qvz3"));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv("./qvz3", argv.data());
  _exit(127);
}

// Waits for the file to hold the text (the limit reached says what was
// waited for).
inline ::testing::AssertionResult waitForText(const std::string& path, const std::string& text, int ms = kWaitSeconds * 1000) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (readFile(path).find(text) != std::string::npos) return ::testing::AssertionSuccess();
    usleep(50000);
  }
  return ::testing::AssertionFailure() << "waited " << ms / 1000 << " s for \"" << text << "\" in " << path;
}

struct Ended {
  bool exited;
  int code;    // exit status when exited
  int signal;  // the signal that ended it otherwise (0 when still running at the limit)
};

// Waits at most ms for the process; one still running is killed, and the
// test fails saying so.
inline Ended waitEnd(pid_t pid, int ms = kWaitSeconds * 1000) {
  int st = 0;
  for (int waited = 0; waited < ms; waited += 20) {
    if (waitpid(pid, &st, WNOHANG) == pid)
      return {WIFEXITED(st), WIFEXITED(st) ? WEXITSTATUS(st) : -1, WIFSIGNALED(st) ? WTERMSIG(st) : 0};
    usleep(20000);
  }
  ADD_FAILURE() << "the game was still running after " << ms / 1000 << " s; killed";
  kill(pid, SIGKILL);
  waitpid(pid, &st, 0);
  return {false, -1, 0};
}

// A battery file of the synthetic game that has seen starts resets.
inline std::vector<uint8_t> battery(uint8_t starts) {
  std::vector<uint8_t> ram(MKROM_SRAM_SIZE, 0);
  ram[MKROM_SRAM_STARTS] = starts;
  return ram;
}

// The image and a battery file of saves put in the folder; the battery
// file's path.
inline std::string putGame(const Folder& f, const std::vector<uint8_t>& saves = battery(41)) {
  f.rom(f.dir + kRomFile);
  writeBytes(f.dir + "qvz3.srm", saves);
  return f.dir + "qvz3.srm";
}

// The environment of a game run with tests/app/game_preload.cpp preloaded,
// and vars set (its variables say what it does).
inline std::vector<std::string> withPreload(std::vector<std::string> vars) {
  vars.push_back(std::string("LD_PRELOAD=") + QVZ_GAME_PRELOAD);
  // A sanitizer's runtime would refuse to start after another library.
  const char* asan = getenv("ASAN_OPTIONS");
  vars.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan + std::string(":") : "") + "verify_asan_link_order=0");
  return vars;
}

// A port no one uses now for connections or datagrams (a host takes both on
// its game's port), let go for the game to take.
inline int freePort() {
  const GamePort g = openGamePort();
  EXPECT_NE(g.port, 0);
  plat_close(g.tcp);
  plat_close(g.udp);
  return g.port;
}

// A copy of the program in a folder of its own, ended with the test.
struct Game {
  Folder f;
  pid_t pid = -1;
  std::string log() const { return readFile(f.dir + "run.txt"); }
  ::testing::AssertionResult says(const std::string& text) const { return waitForText(f.dir + "run.txt", text); }
  void quit() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitEnd(pid);
    pid = -1;
  }
  ~Game() { quit(); }
};

}  // namespace
