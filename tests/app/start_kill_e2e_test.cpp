// The program killed (SIGKILL) at each moment of a start that plays on from
// a rescue: after each change of a file in the game's folder or the home
// folder, in turn. The next run plays on from the newest play, and the older
// one stays kept.
#include <poll.h>
#include <sys/inotify.h>

#include <map>

#include "e2e_support.h"
#include "romfile.h"

namespace {

// The plays of the case, by the resets the synthetic game has counted in
// each: each run counts one more in the play it started from.
constexpr uint8_t kOldest = 5, kOlder = 10, kNewest = 20;

struct KillFolder {
  Folder f;
  std::string home = f.parent + "home/", rescue = home + "qvz3-rescued.srm";
  // The battery file holds the older play, its older file the oldest, and
  // the rescue the newest, with a record of the battery file's older play.
  // Nothing else of an earlier run is left: each run makes the same changes.
  void leave() {
    ASSERT_EQ(system(("rm -rf '" + home + "' '" + f.dir + "'qvz3.srm* '" + f.dir + "qvz3.lock' '" + f.dir +
                      "run.txt' && mkdir -p '" + home + "'")
                         .c_str()),
              0);
    putGame(f, battery(kOlder));
    writeBytes(f.dir + "qvz3.srm.older", battery(kOldest));
    writeBytes(rescue, battery(kNewest));
    const std::vector<uint8_t> held = battery(kOlder);
    char text[64];
    snprintf(text, sizeof text, "%zu bytes, CRC-32 %08x", held.size(), (unsigned)crc32(held.data(), held.size()));
    std::ofstream(rescue + ".where") << "Quillmoor 3 saved games kept here for\nfolder: " << f.dir
                                     << "\nbattery file: " << f.dir << "qvz3.srm\nwhich held: " << text << "\n";
  }
};

// Names made, renamed onto or removed in the watched folders, one event each.
constexpr uint32_t kChanges = IN_CREATE | IN_MOVED_TO | IN_DELETE;

// Starts the game and waits for changes in its folder and the home folder:
// killed (SIGKILL) after the stopAt-th, or once the rescue's record is
// removed (the start's last step) when stopAt is 0. How many changes there
// were until then; -1 when the game ended, or nothing came for a long while.
int runKilledAfter(KillFolder& k, int stopAt) {
  const int fd = inotify_init1(IN_CLOEXEC);
  if (fd < 0) return -1;
  inotify_add_watch(fd, k.f.dir.c_str(), kChanges);
  inotify_add_watch(fd, k.home.c_str(), kChanges);
  const pid_t pid = startGame(k.f, {"--bot"}, "run.txt", {"HOME=" + k.home});
  int seen = 0;
  bool done = false;
  while (!done) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, kWaitSeconds * 1000) <= 0) break;
    alignas(struct inotify_event) char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    for (ssize_t at = 0; at < n && !done;) {
      const auto* e = (const struct inotify_event*)(buf + at);
      at += (ssize_t)(sizeof *e + e->len);
      seen++;
      done = stopAt ? seen == stopAt : e->len && !strcmp(e->name, "qvz3-rescued.srm.where") && (e->mask & IN_DELETE);
    }
  }
  kill(pid, SIGKILL);
  int st = 0;
  waitpid(pid, &st, 0);
  close(fd);
  return done && WIFSIGNALED(st) ? seen : -1;
}

uint8_t startsIn(const std::string& path) {
  const std::string text = readFile(path);
  return text.size() == MKROM_SRAM_SIZE ? (uint8_t)text[MKROM_SRAM_STARTS] : 0;
}

TEST(StartKilled, AtEveryChangeOfAFileTheNextRunPlaysOnFromTheNewestPlay) {
  KillFolder k;
  k.leave();
  const int changes = runKilledAfter(k, 0);
  ASSERT_GT(changes, 0) << "the start never removed the rescue's record\n" << readFile(k.f.dir + "run.txt");
  for (int stopAt = 1; stopAt <= changes; stopAt++) {
    SCOPED_TRACE("killed after change " + std::to_string(stopAt) + " of " + std::to_string(changes));
    k.leave();
    ASSERT_EQ(runKilledAfter(k, stopAt), stopAt) << readFile(k.f.dir + "run.txt");
    // The battery file's name holds a play throughout: the older one, or
    // the newest one the killed run wrote there (as it loaded it, or with
    // its own start counted).
    const uint8_t left = startsIn(k.f.dir + "qvz3.srm");
    EXPECT_TRUE(left == kOlder || left == kNewest || left == kNewest + 1) << "the battery file holds " << (int)left;
    const Result r = playAndQuit(k.f, "HOME='" + k.home + "' ");
    EXPECT_EQ(r.status, 0) << r.out;
    const uint8_t played = startsIn(k.f.dir + "qvz3.srm");
    EXPECT_TRUE(played == kNewest + 1 || played == kNewest + 2)
        << "the next run did not play on from the newest play: " << (int)played << "\n" << r.out;
    std::map<uint8_t, int> older;
    for (const char* name : {"qvz3.srm.older", "qvz3.srm.older2"}) older[startsIn(k.f.dir + name)]++;
    EXPECT_EQ(older[kOlder], 1) << "the older play is not kept\n" << r.out;
    EXPECT_FALSE(exists(k.rescue)) << r.out;
  }
}

}  // namespace
