// Quit signals as they come in life: in bursts. A closed terminal sends
// SIGHUP twice (the shell's and the kernel's), timeout signals the game and
// then its group, Ctrl-C is pressed twice. Every burst ends the game as Esc
// does, with its play in the battery file; only a save that has hung for a
// while is given up at a quit signal, and the game says so.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

// Whether the mask of /proc/PID/status named field ("SigCgt:", "SigIgn:")
// holds sig.
bool statusHas(pid_t pid, const char* field, int sig) {
  const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find(field);
  return at != std::string::npos && (strtoull(status.c_str() + at + strlen(field), nullptr, 16) >> (sig - 1) & 1);
}

// Whether the program has taken SIGTERM over: from then on it takes every
// quit signal as Esc.
bool catchesSigterm(pid_t pid) { return statusHas(pid, "SigCgt:", SIGTERM); }

// The game's standard output and error: a file of its folder, or the
// master side of a terminal of its own (read as it comes, so that the game
// never waits for room in it).
struct Output {
  std::string file;
  int master = -1;
  std::string seen;
  std::string text() {
    if (master < 0) return readFile(file);
    char buf[4096];
    while (poll(std::vector<pollfd>{{master, POLLIN, 0}}.data(), 1, 0) > 0) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, (size_t)n);
    }
    return seen;
  }
  // The terminal closed, as a terminal window is.
  void hangUp() {
    if (master >= 0) close(master);
    master = -1;
  }
};

::testing::AssertionResult waitUntil(const std::function<bool()>& ready, const std::string& what) {
  for (int waited = 0; waited < kWaitSeconds * 1000; waited += 20) {
    if (ready()) return ::testing::AssertionSuccess();
    usleep(20000);
  }
  return ::testing::AssertionFailure() << "waited " << kWaitSeconds << " s for " << what;
}

// One signal of a burst: to the game, or to its process group.
struct Send {
  int sig;
  bool group;
};

struct Burst {
  const char* name;
  std::vector<Send> sends;
  bool terminalCloses;  // the game runs in a terminal that closes after the sends
};

// The moment of the game the burst comes at.
enum class Moment { Starting, Playing, StartNote, Hosting };

// The game started in a process group of its own, in a terminal of its own
// when the burst closes one (it is then the terminal's session, as a shell's
// job is in it).
pid_t startForBurst(const Folder& f, const Burst& b, const std::vector<std::string>& args, Output* out) {
  const std::vector<std::string> env = {"QVZ3_DISCOVERY_PORT=0"};
  if (!b.terminalCloses) {
    out->file = f.dir + "run.txt";
    return startGame(f, args, "run.txt", env, -1, [] { setpgid(0, 0); });
  }
  out->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(out->master, 0);
  EXPECT_EQ(grantpt(out->master), 0);
  EXPECT_EQ(unlockpt(out->master), 0);
  const int slave = open(ptsname(out->master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  EXPECT_GE(slave, 0);
  const pid_t pid = startGame(f, args, "", env, slave, [] {
    setsid();
    ioctl(1, TIOCSCTTY, 0);
    dup2(1, 0);
  });
  close(slave);
  return pid;
}

TEST(QuitSignals, EveryBurstOfQuitSignalsEndsTheGameWithItsPlaySaved) {
  const Burst bursts[] = {
      {"two SIGHUPs back to back", {{SIGHUP, false}, {SIGHUP, false}}, false},
      {"SIGTERM to the game, then to its group (timeout)", {{SIGTERM, false}, {SIGTERM, true}}, false},
      {"Ctrl-C twice", {{SIGINT, true}, {SIGINT, true}}, false},
      {"one of each kind", {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, true}}, false},
      {"the terminal closed (the shell's SIGHUP, then the terminal's own)", {{SIGHUP, false}}, true},
  };
  const struct {
    Moment moment;
    const char* name;
  } moments[] = {
      {Moment::Starting, "as the game starts"},
      {Moment::Playing, "in play"},
      {Moment::StartNote, "as the start tells that the saves could not be loaded"},
      {Moment::Hosting, "while the game waits for a second player"},
  };
  // Each burst races the game's own steps: it is sent several times.
  constexpr int kRuns = 5;
  for (const Burst& b : bursts) {
    for (const auto& m : moments) {
      for (int run = 0; run < kRuns; run++) {
        SCOPED_TRACE(std::string(b.name) + ", " + m.name + ", run " + std::to_string(run + 1));
        Folder f;
        // Saves that cannot be loaded are told as the game starts (in a box
        // where one can be shown); the battery file is then put aside at the
        // save, and a new one written.
        const std::string srm =
            putGame(f, m.moment == Moment::StartNote ? std::vector<uint8_t>(100, 7) : battery(41));
        std::vector<std::string> args = {"--bot"};
        if (m.moment == Moment::Hosting) args.insert(args.end(), {"--host", std::to_string(freePort()), "--loopback"});
        Output out;
        const pid_t pid = startForBurst(f, b, args, &out);
        if (m.moment == Moment::Starting) {
          EXPECT_TRUE(waitUntil([&] { return catchesSigterm(pid); }, "the game to take SIGTERM")) << out.text();
        } else {
          const std::string sign = m.moment == Moment::Playing     ? "Loaded "
                                   : m.moment == Moment::Hosting ? "waiting for player 2"
                                                                 : "could not be loaded";
          EXPECT_TRUE(waitUntil([&] { return has(out.text(), sign); }, "\"" + sign + "\"")) << out.text();
        }
        for (const Send& s : b.sends) kill(s.group ? -pid : pid, s.sig);
        if (b.terminalCloses) out.hangUp();
        const Ended e = waitEnd(pid);
        const std::string said = out.text();
        EXPECT_TRUE(e.exited && e.code == 0) << "ended by signal " << e.signal << ", status " << e.code << "\n" << said;
        const std::string saved = readFile(srm);
        if (saved.size() != MKROM_SRAM_SIZE) {
          ADD_FAILURE() << "the battery file holds " << saved.size() << " bytes\n" << said;
          continue;
        }
        const int starts = (uint8_t)saved[MKROM_SRAM_STARTS];
        if (m.moment == Moment::Playing || m.moment == Moment::Hosting) {
          EXPECT_EQ(starts, 42) << "the play is not in the battery file\n" << said;
        } else if (m.moment == Moment::StartNote) {
          EXPECT_EQ(starts, 1) << "the play is not in the battery file\n" << said;
          EXPECT_EQ(readFile(srm + ".bad").size(), 100u) << said;
        } else {
          // Asked to end before the play loop began, the game ends with
          // nothing played; asked as it began, with its first frame saved.
          EXPECT_TRUE(starts == 41 || starts == 42) << starts << "\n" << said;
        }
      }
    }
  }
}

// A quit signal ignored when the game starts (as nohup ignores SIGHUP) stays
// ignored; the others end the game as before.
TEST(QuitSignals, OneIgnoredAtTheStartStaysIgnored) {
  for (int ignored : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(ignored));
    Folder f;
    const std::string srm = putGame(f);
    const pid_t pid = startGame(f, {"--bot"}, "run.txt", {}, -1, [ignored] { signal(ignored, SIG_IGN); });
    EXPECT_TRUE(waitForText(f.dir + "run.txt", "Loaded "));
    EXPECT_TRUE(statusHas(pid, "SigIgn:", ignored)) << "taken over";
    const int quit = ignored == SIGTERM ? SIGINT : SIGTERM;
    EXPECT_TRUE(statusHas(pid, "SigCgt:", quit));
    kill(pid, quit);
    const Ended e = waitEnd(pid);
    EXPECT_TRUE(e.exited && e.code == 0) << readFile(f.dir + "run.txt");
    EXPECT_EQ((uint8_t)readFile(srm)[MKROM_SRAM_STARTS], 42);
  }
}

// The disk of the saves stops answering in a save (see game_preload.cpp):
// the one at the end, or one in play (the game's folder removed: the
// battery RAM goes to a rescue in the home folder at once). Quit signals in
// its first seconds change nothing, as the save may yet finish; one once it
// has gone on for a while ends the game, which says what is lost. So whether
// the thread that waits runs no handler (a network disk) or runs them: the
// signals are taken by a thread of their own.
TEST(QuitSignals, ASaveThatHangsIsGivenUpOnlyAtAQuitSignalAfterAWhile) {
  const struct {
    const char* name;
    bool inPlay;
    std::vector<std::string> env;
    // The words' own output hangs too: the game ends all the same, at the
    // alarm that bounds them, its words never written.
    bool wordsHang = false;
  } rows[] = {{"the save at the end, a wait that runs no handler", false, {}},
              {"the save at the end, a wait that runs handlers", false, {"QVZ_TEST_HANG_TAKES_SIGNALS=1"}},
              {"a save in play", true, {}},
              {"the save at the end, and the output its words go to", false, {"QVZ_TEST_HANG_WORDS=1"}, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const bool inPlay = r.inPlay;
    Folder f;
    const std::string srm = putGame(f), mark = f.parent + "hanging", home = f.parent + "home/", out = f.parent + "run.txt";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> env = r.env;
    const std::string alarms = f.parent + "alarms";
    env.push_back("QVZ_TEST_ALARMS=" + alarms);
    env.push_back("QVZ_TEST_HANG_MARK=" + mark);
    env.push_back("HOME=" + home);
    const pid_t pid = startGame(f, {"--bot"}, "", withPreload(env), outFd);
    close(outFd);
    EXPECT_TRUE(waitForText(out, "Loaded "));
    if (inPlay) {
      EXPECT_EQ(system(("rm -rf '" + f.dir + "'").c_str()), 0);
    } else {
      kill(pid, SIGTERM);
    }
    EXPECT_TRUE(waitUntil([&] { return exists(mark); }, "the save to hang")) << readFile(out);
    // The player asks again and again, from the moment the save hangs on.
    const auto hung = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - hung).count(); };
    int st = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid, &st, WNOHANG)) == 0 && seconds() < kWaitSeconds) {
      kill(pid, SIGTERM);
      usleep(100000);
    }
    const double took = seconds();
    const std::string said = readFile(out);
    if (ended != pid) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      ADD_FAILURE() << "still running after " << kWaitSeconds << " s of quit signals\n" << said;
      continue;
    }
    EXPECT_GE(took, 4.5) << "given up before it had gone on for a while\n" << said;
    if (r.wordsHang) {
      EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGALRM) << "status " << st << "\n" << said;
      // The words get the README's 3 s, set once they are to be written.
      EXPECT_EQ(readFile(alarms), "alarm 3\n") << said;
      EXPECT_TRUE(exists(mark + "-words")) << "the words were never written\n" << said;
      EXPECT_FALSE(has(said, "The game's save had been going on for ")) << said;
      EXPECT_EQ((uint8_t)readFile(srm)[MKROM_SRAM_STARTS], 41) << said;
      continue;
    }
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) << "status " << st << "\n" << said;
    // The seconds are the game's own count (5 unless it was slow to see the
    // signal).
    EXPECT_TRUE(has(said, "The game's save had been going on for ")) << said;
    // Standard output is the same file as the error output here: told once.
    EXPECT_EQ(said.find("The game's save had been going on for "), said.rfind("The game's save had been going on for "))
        << said;
    EXPECT_TRUE(has(said, " s without finishing (does the disk of its files "
                          "answer?), and the game ended without it at a quit signal.\n"
                          "What was played since the last save that finished is in no file; what was saved before it "
                          "is kept.\n"))
        << said;
    if (!inPlay) {
      EXPECT_EQ((uint8_t)readFile(srm)[MKROM_SRAM_STARTS], 41) << said;
    }
  }
}

// A save in play that has hung for a while when the first quit signal
// comes: that one asks the game to end, as any first one does; only a
// further one gives the save up.
TEST(QuitSignals, TheFirstQuitSignalNeverGivesUpASaveThatHangs) {
  Folder f;
  const std::string mark = f.parent + "hanging", home = f.parent + "home/", out = f.parent + "run.txt";
  putGame(f);
  ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
  const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid =
      startGame(f, {"--bot"}, "", withPreload({"QVZ_TEST_HANG_MARK=" + mark, "HOME=" + home}), outFd);
  close(outFd);
  EXPECT_TRUE(waitForText(out, "Loaded "));
  EXPECT_EQ(system(("rm -rf '" + f.dir + "'").c_str()), 0);
  EXPECT_TRUE(waitUntil([&] { return exists(mark); }, "the save to hang")) << readFile(out);
  // Past the while after which a further signal gives it up (counted by the
  // game from before the mark).
  const auto hung = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - hung < std::chrono::milliseconds(5500)) usleep(50000);
  kill(pid, SIGINT);
  EXPECT_TRUE(waitUntil([&] { return !statusHas(pid, "ShdPnd:", SIGINT); }, "the first signal to be taken"));
  int st = 0;
  pid_t ended = 0;
  for (int i = 0; (ended = waitpid(pid, &st, WNOHANG)) == 0 && i < kWaitSeconds * 10; i++) {
    kill(pid, SIGTERM);
    usleep(100000);
  }
  const std::string said = readFile(out);
  if (ended != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    FAIL() << "still running after " << kWaitSeconds << " s of quit signals\n" << said;
  }
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) << "not ended by a further signal: status " << st << "\n"
                                                          << said;
  EXPECT_TRUE(has(said, "The game's save had been going on for ")) << said;
}

}  // namespace
