// An uninstall, a purge above all, cut off at any step and run again: the
// second run finishes the first one's work on this folder's files, the
// rescues it kept in the home folder included, and names what it keeps
// with the true reason; a killed setup is not taken for one still running
// once it has ended, though its parent has not reaped it yet.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "../support/command_run.h"
#include "../support/shell_files.h"
#include "../support/temp_dir.h"
#include "files.h"
#include "romfile.h"

extern char** environ;

namespace {

std::string realFolder(const char* tag) {
  std::string tmpl = tempTemplate(tag);
  const char* d = mkdtemp(tmpl.data());
  if (!d) return "";
  char real[4096];
  return std::string(realpath(d, real) ? real : d) + "/";
}

const std::string kSaves(BATTERY_BYTES, 's');

// What a rescue's record says a battery file held.
std::string heldWords(const std::string& saves) {
  char held[64];
  snprintf(held, sizeof held, "%zu bytes, CRC-32 %08x", saves.size(), (unsigned)crc32((const uint8_t*)saves.data(), saves.size()));
  return held;
}

// A checkout whose build installs the game itself (the program this suite
// tests), so that an uninstall asks the real game which files are its
// folder's; and a home with setup's stand-ins on PATH. Each rm, rmdir and mv
// setup runs counts itself, and with QVZ_KILL_AT=N the Nth kills setup
// (after writing HOME/killed) before it is made.
struct Purger {
  std::string co = realFolder("purgeco"), home = realFolder("purgehome");
  std::string dir = home + ".local/share/qvz3/", count = home + "kill-count", killed = home + "killed";
  std::string env;

  Purger() {
    for (const std::string& d : {co + "scripts", co + "src", co + "src/app", home + "bin"}) mkdir(d.c_str(), 0755);
    EXPECT_EQ(system(("cp '" QVZ_SOURCE_DIR "/scripts/setup' '" QVZ_SOURCE_DIR "/scripts/test' '" QVZ_SOURCE_DIR "/scripts/qvz3.svg' '" +
                      co + "scripts/' && cp -R '" QVZ_SOURCE_DIR "/scripts/lib' '" + co + "scripts/' && cp '" QVZ_SOURCE_DIR
                      "/src/app/desktop.cmake' '" + co + "src/app/'").c_str()),
              0);
    writeFile(co + "scripts/deps", "#!/bin/sh\nexit 0\n");
    chmod((co + "scripts/deps").c_str(), 0755);
    writeFile(co + "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(checkout NONE)\nadd_custom_target(qvz3)\n"
                                     "install(PROGRAMS \"" QVZ_SHIPPED_EXE "\" DESTINATION . RENAME qvz3 COMPONENT game)\n");
    for (const char* tool : {"rm", "rmdir", "mv"}) {
      int status = -1;
      std::string real = run(std::string("command -v ") + tool, &status);
      real.erase(real.find_last_not_of('\n') + 1);
      writeFile(home + "bin/" + tool, "#!/bin/sh\n"
                                      "if [ -n \"${QVZ_KILL_AT-}\" ]; then\n"
                                      "  n=$(($(cat '" + count + "' 2>/dev/null || echo 0) + 1)); echo $n >'" + count + "'\n"
                                      "  [ $n != \"$QVZ_KILL_AT\" ] || { : >'" + killed + "'; kill -KILL $PPID; exit 1; }\nfi\n"
                                      "exec '" + real + "' \"$@\"\n");
      chmod((home + "bin/" + tool).c_str(), 0755);
    }
    // No display: setup installs and says how to start the game, starting none.
    env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PATH='" + home + "bin':\"$PATH\" HOME='" + home + "' XDG_DATA_HOME= ";
  }
  ~Purger() { EXPECT_EQ(system(("rm -rf '" + co + "' '" + home + "'").c_str()), 0); }

  std::string command(const std::string& args, const std::string& before = "") const {
    return "cd '" + home + "' && " + before + env + "'" + co + "scripts/setup' " + args;
  }
  std::string setup(const std::string& args, int* status, const std::string& before = "") const {
    return run(command(args, before), status);
  }
  // Setup killed at the Nth removal or rename (false: it ended before
  // that). With reaped false the killed setup stays unreaped, a zombie,
  // until the returned process is reaped (reap); else it is 0.
  bool killAt(const std::string& args, int at, bool reaped, pid_t* zombie, std::string* out) const {
    remove(count.c_str());
    remove(killed.c_str());
    *zombie = 0;
    const std::string before = "QVZ_KILL_AT=" + std::to_string(at) + " ";
    if (reaped) {
      int status = -1;
      *out = setup(args, &status, before);
      return exists(killed);
    }
    const std::string cmd = command(args, before + "exec ") + " >'" + home + "killed-out' 2>&1";
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
    // Ended, and left unreaped.
    siginfo_t info{};
    while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    *out = readFile(home + "killed-out");
    if (!exists(killed)) {
      waitpid(pid, nullptr, 0);
      return false;
    }
    *zombie = pid;
    return true;
  }
};

void reap(pid_t pid) {
  if (pid > 0) waitpid(pid, nullptr, 0);
}

// A process that has ended and is not reaped yet.
bool isZombie(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t at = stat.rfind(") ");
  return at != std::string::npos && stat.compare(at + 2, 1, "Z") == 0;
}

// The rescue files (and records) in the home folder.
std::set<std::string> rescuesIn(const std::string& home) {
  std::set<std::string> names;
  int status = -1;
  const std::string list = run("cd '" + home + "' && ls -A | grep '^" + std::string(RESCUE_STEM) + "' || true", &status);
  size_t at = 0;
  for (size_t end; (end = list.find('\n', at)) != std::string::npos; at = end + 1) names.insert(list.substr(at, end - at));
  return names;
}

// A purge killed at each of its removals and renames, then run again, ends
// the first one's work: this folder's files, its rescues with their records
// (the one the game plays on from, and one that holds nothing yet) are all
// gone, and nothing of them is left as another folder's. What is kept is
// kept for its true reason: another folder's rescue, and one beside a
// battery file that held other saves before the first purge touched it.
TEST(SetupPurge, APurgeCutOffAtAnyStepAndRunAgainFinishesItsWork) {
  Purger p;
  const std::string r = RESCUE_STEM, w = RESCUE_RECORD_SUFFIX;
  const std::string head = std::string(RESCUE_RECORD_HEAD) + "\n" + RESCUE_RECORD_FOLDER + " ";
  const std::string other(BATTERY_BYTES, 'o');
  auto record = [&](const std::string& folder, const std::string& held) {
    return head + folder + "\nbattery file: " + folder + BATTERY_FILE + "\nwhich held: " + held + "\n";
  };
  struct {
    const char* name;
    bool keptFirst;  // an uninstall kept the player's files, and the program is gone at the purge
  } cases[] = {
      {"the game asked", false},
      {"kept at an uninstall before, looked at again", true},
  };
  for (const auto& c : cases) {
    bool killedOnce = false;
    for (int at = 1; at < 80; at++) {
      SCOPED_TRACE(std::string(c.name) + ", killed at call " + std::to_string(at));
      int status = -1;
      std::string out = p.setup("", &status);
      ASSERT_EQ(status, 0) << out;
      writeFile(p.dir + BATTERY_FILE, kSaves);
      writeFile(p.dir + BATTERY_FILE + OLDER_SUFFIX, kSaves);
      writeFile(p.dir + SETTINGS_FILE, SETTINGS_HEADER + std::string("\n"));
      // This folder's: the rescue beside the battery file it was made for,
      // and one that holds nothing yet.
      writeFile(p.home + r + ".srm", std::string(BATTERY_BYTES, 'r'));
      writeFile(p.home + r + ".srm" + w, record(p.dir, heldWords(kSaves)));
      writeFile(p.home + r + "2.srm", "");
      writeFile(p.home + r + "2.srm" + w, record(p.dir, heldWords(kSaves)));
      // Kept: another folder's, and one whose record says the battery file
      // held other saves than it holds.
      writeFile(p.home + r + "3.srm", other);
      writeFile(p.home + r + "3.srm" + w, record(p.home + "elsewhere/", "nothing"));
      writeFile(p.home + r + "4.srm", other);
      writeFile(p.home + r + "4.srm" + w, record(p.dir, heldWords(other)));
      std::string said;  // what every run said
      if (c.keptFirst) {
        out = p.setup("--uninstall", &status);
        ASSERT_EQ(status, 0) << out;
        ASSERT_FALSE(exists(p.dir + "qvz3")) << out;
        said = out;
      }
      pid_t zombie = 0;
      if (!p.killAt("--uninstall --purge", at, true, &zombie, &out)) break;  // past the last point
      killedOnce = true;
      said += out;
      out = p.setup("--uninstall --purge", &status);
      said += out;
      EXPECT_EQ(status, 0) << out;
      EXPECT_FALSE(has(out, "not installed there") || has(out, "was there before")) << out;
      EXPECT_EQ(rescuesIn(p.home), (std::set<std::string>{r + "3.srm", r + "3.srm" + w, r + "4.srm", r + "4.srm" + w})) << out;
      for (const std::string& f : {r + ".srm", r + ".srm" + w, r + "2.srm", r + "2.srm" + w})
        EXPECT_FALSE(has(out, p.home + f + " (saved games kept for a folder at the path")) << f << "\n" << out;
      // What stays is named, with why, by a run before it or by this one.
      EXPECT_TRUE(has(said, "  " + p.home + r + "4.srm (saved games kept for a folder at the path " +
                               p.dir.substr(0, p.dir.size() - 1) + ", which may be another folder than this one"))
          << said;
      EXPECT_FALSE(exists(p.home + ".local")) << out;
      EXPECT_EQ(readFile(p.home + r + "3.srm"), other);
      EXPECT_EQ(readFile(p.home + r + "4.srm"), other);
      ASSERT_EQ(system(("rm -rf '" + p.home + ".local' '" + p.home + "'" + RESCUE_STEM + "*").c_str()), 0);
    }
    EXPECT_TRUE(killedOnce) << c.name;
  }
}

// A setup killed at any removal or rename of its uninstall has ended, though
// its parent has not reaped it yet (its process entry lingers as a zombie
// until then): the uninstall run meanwhile finishes its work, and leaves
// none of its folders, the one it renames the game's folder into on the way
// out among them.
TEST(SetupPurge, AKilledUninstallNotYetReapedIsNotTakenForOneRunning) {
  Purger p;
  for (const char* args : {"--uninstall --purge", "--uninstall"}) {
    bool killedOnce = false;
    for (int at = 1; at < 80; at++) {
      SCOPED_TRACE(std::string(args) + ", killed at call " + std::to_string(at));
      int status = -1;
      std::string out = p.setup("", &status);
      ASSERT_EQ(status, 0) << out;
      writeFile(p.dir + BATTERY_FILE, kSaves);
      pid_t zombie = 0;
      if (!p.killAt(args, at, false, &zombie, &out)) break;  // past the last point
      killedOnce = true;
      EXPECT_TRUE(isZombie(zombie)) << out;
      out = p.setup(args, &status);
      reap(zombie);
      EXPECT_EQ(status, 0) << out;
      EXPECT_FALSE(has(out, "not installed there") || has(out, "was there before")) << out;
      EXPECT_EQ(run("find '" + p.home + "' -name '.qvz3-setup*'", &status), "") << out;
      EXPECT_FALSE(exists(p.dir + "qvz3")) << out;
      if (std::string(args) == "--uninstall") {
        EXPECT_EQ(readFile(p.dir + BATTERY_FILE), kSaves) << out;
      } else {
        EXPECT_FALSE(exists(p.home + ".local")) << out;
      }
      ASSERT_EQ(system(("rm -rf '" + p.home + ".local'").c_str()), 0);
    }
    EXPECT_TRUE(killedOnce) << args;
  }
}

// A process that has ended, left unreaped (a zombie): its number, and its
// start time as /proc gives it (its stat's 22nd field).
pid_t endedUnreaped(std::string* start) {
  const char* argv[] = {"sh", "-c", "exit 0", nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
  siginfo_t info{};
  while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  size_t at = stat.rfind(") ");
  for (int field = 2; field < 22 && at != std::string::npos; field++) at = stat.find(' ', at + 1);
  *start = at == std::string::npos ? "" : stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
  return pid;
}

// The checkout's build lock held by a build that a setup killed left running
// (here this test holds it), the setup named in it ended but not yet
// reaped: setup and the test command both say that this build runs though
// the setup that started it has ended, and wait for it; neither takes the
// setup for one that still runs.
TEST(SetupPurge, ABuildOfAKilledSetupNotYetReapedIsToldAsLeftRunning) {
  Purger p;
  struct {
    const char* script;
    std::string says;
  } cases[] = {
      {"setup", "A build that ./scripts/setup (process PID) started is still running in build/ of this checkout ("},
      {"test", "scripts/test: a build that ./scripts/setup (process PID) started is still running in build/ of this checkout, "
               "though ./scripts/setup has ended; waiting until that build ends"},
  };
  mkdir((p.co + "build").c_str(), 0755);
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    std::string start;
    const pid_t ended = endedUnreaped(&start);
    ASSERT_TRUE(ended > 0 && isZombie(ended) && !start.empty());
    const std::string pid = std::to_string(ended);
    c.says.replace(c.says.find("PID"), 3, pid);
    writeFile(p.co + "build/setup.lock", "./scripts/setup (process " + pid + ")\n" + pid + "-" + start + "\n");
    const int lock = open((p.co + "build/setup.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    const std::string log = p.home + c.script + ".out";
    const std::string cmd = "cd '" + p.co + "' && " + p.env + "scripts/" + c.script + " </dev/null >'" + log + "' 2>&1";
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    pid_t runner = 0;
    ASSERT_EQ(posix_spawn(&runner, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Until it says whom it waits for, or has ended.
    int status = 0;
    bool over = false;
    while (!has(readFile(log), "ends") && !(over = waitpid(runner, &status, WNOHANG) == runner)) usleep(20000);
    close(lock);
    if (!over) waitpid(runner, &status, 0);
    reap(ended);
    const std::string out = readFile(log);
    EXPECT_TRUE(has(out, c.says)) << out;
    EXPECT_TRUE(has(out, "has ended")) << out;
  }
}

}  // namespace
