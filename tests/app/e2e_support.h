#pragma once
// What the end-to-end tests share: the synthetic image, a fresh game folder
// with the test configuration of the program in it, and runs of it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mkrom.h"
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

}  // namespace
