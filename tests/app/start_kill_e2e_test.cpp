// The program killed (SIGKILL) at each moment of a start that plays on from
// a rescue, and of a run whose saves go to a rescue: after each change of a
// file in the game's folder or the home folder, in turn. The next run plays
// on from the newest play, the older one stays kept, and nothing is left in
// the home folder that neither that run clears nor the list a purge reads
// names.
#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>

#include <map>
#include <set>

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
// killed (SIGKILL) after the stopAt-th, or once lastName has the change
// lastMask (by default the rescue's record removed: the start's last step)
// when stopAt is 0. With quit, the game is asked to end (SIGTERM, as Esc)
// once its machine is made, and its save at the end is watched. How many
// changes there were until then; -1 when the game ended, or nothing came for
// a long while.
int runKilledAfter(KillFolder& k, int stopAt, const char* lastName = "qvz3-rescued.srm.where",
                   uint32_t lastMask = IN_DELETE, bool quit = false) {
  const int fd = inotify_init1(IN_CLOEXEC);
  if (fd < 0) return -1;
  inotify_add_watch(fd, k.f.dir.c_str(), kChanges);
  inotify_add_watch(fd, k.home.c_str(), kChanges);
  const pid_t pid = startGame(k.f, {"--bot"}, "run.txt", {"HOME=" + k.home});
  if (quit && waitForText(k.f.dir + "run.txt", "Loaded ")) kill(pid, SIGTERM);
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
      done = stopAt ? seen == stopAt : e->len && !strcmp(e->name, lastName) && (e->mask & lastMask);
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
    EXPECT_FALSE(exists(k.rescue + ".where")) << "the rescue's record stays without it\n" << r.out;
  }
}

// The files in the home folder that are neither a rescue with its record
// beside it nor named by the game's list of the player's files (what a purge
// reads: QVZ3_LIST_LEFT=1 adds what it leaves), nor (before a run) a
// temporary file, which the next run removes. One name a line.
std::string unnamedInHome(KillFolder& k, bool afterARun) {
  std::set<std::string> named;
  if (!afterARun) {
    std::string list;
    if (FILE* p = popen(("cd '" + k.f.dir + "' && HOME='" + k.home + "' QVZ3_LIST_LEFT=1 ./qvz3 --list-own-files "
                         "2>/dev/null").c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) list.append(buf, n);
      pclose(p);
    }
    for (size_t at = 0; at < list.size();) {
      const size_t end = list.find('\0', at), tab = list.rfind('\t', end);
      if (end == std::string::npos || tab == std::string::npos || tab < at) break;
      named.insert(list.substr(tab + 1, end - tab - 1));
      at = end + 1;
    }
  }
  std::vector<std::string> names;
  if (DIR* d = opendir(k.home.c_str())) {
    while (const dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  std::string unnamed;
  for (const std::string& name : names) {
    const std::string path = k.home + name;
    const bool record = name.size() > 6 && name.compare(name.size() - 6, 6, ".where") == 0;
    const std::string saves = record ? path.substr(0, path.size() - 6) : path;
    const bool whole = exists(saves + ".where") && readFile(saves).size() == MKROM_SRAM_SIZE;
    const bool temp = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    if (whole || (!afterARun && (temp || named.count(path)))) continue;
    unnamed += name + "\n";
  }
  return unnamed;
}

// A run whose battery file's name holds a folder saves to a rescue: killed
// after each change in the home folder until the rescue holds the saves, it
// leaves nothing unnamed there, and the next run plays on from the saves
// written (none, or the rescue's).
TEST(StartKilled, AtEveryChangeOfARescuesFirstWriteNothingIsLeftUnnamed) {
  KillFolder k;
  auto leave = [&] {
    ASSERT_EQ(system(("rm -rf '" + k.home + "' '" + k.f.dir + "'qvz3.srm* '" + k.f.dir + "qvz3.lock' && mkdir -p '" +
                      k.home + "' '" + k.f.dir + "qvz3.srm'")
                         .c_str()),
              0);
    k.f.rom(k.f.dir + kRomFile);
  };
  leave();
  const int changes = runKilledAfter(k, 0, "qvz3-rescued.srm", IN_MOVED_TO, true);
  ASSERT_GT(changes, 0) << "the run never wrote the rescue\n" << readFile(k.f.dir + "run.txt");
  for (int stopAt = 1; stopAt <= changes; stopAt++) {
    SCOPED_TRACE("killed after change " + std::to_string(stopAt) + " of " + std::to_string(changes));
    leave();
    ASSERT_EQ(runKilledAfter(k, stopAt, "", 0, true), stopAt) << readFile(k.f.dir + "run.txt");
    const uint8_t kept = startsIn(k.rescue);
    EXPECT_EQ(unnamedInHome(k, false), "") << "left where the list of the player's files does not name it";
    const Result r = playAndQuit(k.f, "HOME='" + k.home + "' ");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(unnamedInHome(k, true), "") << "left where the next run neither names nor clears it\n" << r.out;
    EXPECT_EQ(startsIn(k.rescue), kept + 1) << "the next run did not play on from the saves kept\n" << r.out;
  }
}

}  // namespace
