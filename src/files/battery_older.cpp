// The names a battery file is moved aside under ("qvz3.srm.bad",
// "qvz3.srm.older" ...), and the older files kept beside it.
#include "battery_parts.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "files.h"
#include "romfile.h"
#include "snes.h"

namespace sram {

// The first of "<path><suffix>", "<path><suffix>2", ... that does not
// exist.
bool freeAsideName(Folders& f, const char* path, const char* suffix, char* out, size_t size) {
  for (int i = 1; i <= ASIDE_NAMES_MAX; i++) {
    int n = i == 1 ? snprintf(out, size, "%s%s", path, suffix) : snprintf(out, size, "%s%s%d", path, suffix, i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    if (fstatat(baseFd(f), out, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return true;
  }
  // Every numbered name taken: one made of the time and this process, so
  // that no set of names there keeps a file from being set aside.
  for (int i = 0; i < 100; i++) {
    int n = snprintf(out, size, "%s%s-%lld-%d-%d", path, suffix, (long long)time(nullptr), (int)getpid(), i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    if (fstatat(baseFd(f), out, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return true;
  }
  return false;
}

// The player's own regular file at name is the very file at path (a second
// name of it: the same device and inode).
static bool secondNameOf(Folders& f, const char* path, const std::string& name) {
  struct stat file, aside;
  return fstatat(baseFd(f), path, &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode) &&
         ownRegularAt(baseFd(f), name.c_str(), &aside) && aside.st_dev == file.st_dev && aside.st_ino == file.st_ino;
}

// The file steps this file takes, as the tests' hook is told them.
constexpr const char* kSetAside = "the battery file renamed aside";
constexpr const char* kOlderRenamed = "an older file renamed";

// What is at from is renamed to to, a name nothing holds; the step, so named, done.
static bool renameStep(Folders& f, const char* from, const char* to, FileStepHook after, const char* step) {
  if (!renameNoReplaceAt(baseFd(f), from, to)) return false;
  afterFileStep(after, step);
  return true;
}

bool keepAlsoAt(Folders& f, const char* from, const char* to, FileStepHook after) {
  struct stat st;
  if (fstatat(baseFd(f), from, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // Kept there already: a save killed after it gave the file that name,
  // before its write took the battery file's.
  if (secondNameOf(f, from, to)) return true;
  // A link put at the name holds no play, and is never written through: it
  // goes, and the write takes its name.
  if (!S_ISREG(st.st_mode)) return renameStep(f, from, to, after, kSetAside);
  if (linkat(baseFd(f), from, baseFd(f), to, 0) == 0) {
    afterFileStep(after, "the battery file linked to its name aside");
    return true;
  }
  // Only a disk that keeps one name a file (FAT) is given a copy: a name
  // taken meanwhile, or a folder that refuses the write, refuses a copy too.
  if (errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP) return false;
  std::vector<uint8_t> bytes;
  char why[128];
  // What cannot be read is renamed, as nothing else keeps it.
  if (!readSmallFile(baseFd(f), from, kBatteryMax, &bytes, why, sizeof why))
    return renameStep(f, from, to, after, kSetAside);
  if (!writeFileNewBeside(baseFd(f), from, to, bytes.data(), bytes.size(), after)) return false;
  const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  utimensat(baseFd(f), to, times, AT_SYMLINK_NOFOLLOW);
  return true;
}

// The older battery files kept aside are at most two, the two newest by
// their times, one of any two that hold the same saved games: the one set
// aside last at "<path>.older", the one before at "<path>.older2". A name held by anything
// but a regular file of this user's (a folder, a link, a FIFO, another
// user's file) is passed over and never touched, and the next one taken
// instead: the player's own files are those the list of own files names
// (own_files.cpp), and nothing else is renamed or removed. Every other older
// file, an earlier version's "<path>.olderN" among them, goes once a newer
// one is set aside, each with a line.
constexpr int kOlderKept = 2;
constexpr int kOlderNames = ASIDE_NAMES_MAX;
std::string olderName(const char* path, int i) {
  return std::string(path) + OLDER_SUFFIX + (i == 1 ? std::string() : std::to_string(i));
}

// The names the kept older files take, in order: the first of "<path>.older",
// "<path>.older2", ... that hold nothing or a file of the player's.
static std::vector<std::string> olderTargets(Folders& f, const char* path) {
  std::vector<std::string> names;
  for (int i = 1; i <= kOlderNames && (int)names.size() < kOlderKept; i++) {
    const std::string name = olderName(path, i);
    struct stat st;
    if (fstatat(baseFd(f), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? ownRegularAt(baseFd(f), name.c_str(), &st)
                                                                        : errno == ENOENT)
      names.push_back(name);
  }
  return names;
}

// The name the battery file at path takes when it is set aside as older
// saves now (for the start's note).
static bool olderAsideName(Folders& f, const char* path, char* out, size_t size) {
  const std::vector<std::string> names = olderTargets(f, path);
  if (names.empty() || names[0].size() >= size) return false;
  snprintf(out, size, "%s", names[0].c_str());
  return true;
}

// A file that may be kept aside as older saves: its name, its time and what
// it holds.
struct Older {
  std::string name;
  struct timespec written;
  std::vector<uint8_t> bytes;
  bool read;
};

// The battery file at path (first: of two written at the same time, it is
// the newer) and the older files beside it, the player's own only.
static std::vector<Older> olderFiles(Folders& f, const char* path) {
  std::vector<Older> all;
  for (int i = 0; i <= kOlderNames; i++) {
    const std::string name = i == 0 ? std::string(path) : olderName(path, i);
    struct stat st;
    if (fstatat(baseFd(f), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        (i > 0 && !ownRegularAt(baseFd(f), name.c_str(), &st)))
      continue;
    Older o{name, st.st_mtim, {}, false};
    char why[128];
    o.read = readSmallFile(baseFd(f), name.c_str(), kBatteryMax, &o.bytes, why, sizeof why);
    all.push_back(std::move(o));
  }
  return all;
}

// The last of kept that holds the same saves as o, or null.
static const Older* sameSavesAs(const Older& o, const std::vector<Older*>& kept) {
  const Older* same = nullptr;
  for (const Older* k : kept)
    if (o.read && k->read && o.bytes == k->bytes) same = k;
  return same;
}

// Which of them stay: the battery file, and the newest older file that
// holds other saves than every one kept. Every other one is removed, with a
// line that says why.
static std::vector<Older*> keepNewest(Folders& f, std::vector<Older>& all, FileStepHook after) {
  std::vector<Older*> kept{&all[0]};
  std::vector<Older*> others;
  for (size_t i = 1; i < all.size(); i++) others.push_back(&all[i]);
  std::stable_sort(others.begin(), others.end(),
                   [](const Older* a, const Older* b) { return earlier(b->written, a->written); });
  for (Older* o : others) {
    const Older* same = sameSavesAs(*o, kept);
    if (!same && (int)kept.size() < kOlderKept) {
      kept.push_back(o);
      continue;
    }
    if (unlinkat(baseFd(f), o->name.c_str(), 0) != 0) continue;
    afterFileStep(after, "an older file removed");
    if (same)
      printf("%s: removed, it holds the same saved games as %s\n", shown(f, o->name.c_str()).c_str(),
             shown(f, same->name.c_str()).c_str());
    else
      printf("%s: removed, older than the two older battery files kept\n", shown(f, o->name.c_str()).c_str());
  }
  return kept;
}

// Frees the name to for kept[i]: another kept file at it moves to a spare
// name first (a pair each at the other's name is parted so).
static bool freeTarget(Folders& f, const char* path, std::vector<Older*>& kept, size_t i, const std::string& to,
                       FileStepHook after) {
  for (size_t j = 0; j < kept.size(); j++) {
    if (j == i || kept[j]->name != to) continue;
    char spare[1320];
    if (!freeAsideName(f, path, OLDER_SUFFIX, spare, sizeof spare) ||
        !renameStep(f, to.c_str(), spare, after, kOlderRenamed))
      return false;
    kept[j]->name = spare;
  }
  return true;
}

// The battery file takes the first name, the older file kept the second;
// the second first, so that the first finds its name free. out receives the
// battery file's new name.
static bool moveToTargets(Folders& f, const char* path, std::vector<Older*>& kept,
                          const std::vector<std::string>& targets, char* out, size_t size, FileStepHook after) {
  for (int i = (int)std::min(kept.size(), targets.size()) - 1; i >= 0; i--) {
    Older& o = *kept[(size_t)i];
    const std::string& to = targets[(size_t)i];
    if (o.name == to) continue;
    if (!freeTarget(f, path, kept, (size_t)i, to, after)) return false;
    const bool moved = o.name == path ? keepAlsoAt(f, path, to.c_str(), after)
                                      : renameStep(f, o.name.c_str(), to.c_str(), after, kOlderRenamed);
    if (!moved) return false;
    printf("%s: kept as %s\n", shown(f, o.name.c_str()).c_str(), shown(f, to.c_str()).c_str());
    if (o.name == path) snprintf(out, size, "%s", to.c_str());
    o.name = to;
  }
  return true;
}

bool setOlderAside(Folders& f, const char* path, char* out, size_t size, FileStepHook after) {
  const std::vector<std::string> targets = olderTargets(f, path);
  if (targets.empty() || targets[0].size() >= size) {
    errno = EEXIST;
    return false;
  }
  std::vector<Older> all = olderFiles(f, path);
  if (all.empty() || all[0].name != path) {
    errno = ENOENT;
    return false;
  }
  std::vector<Older*> kept = keepNewest(f, all, after);
  return moveToTargets(f, path, kept, targets, out, size, after);
}

// The name a file that could not be used is set aside under: the one of
// "<path>.bad", "<path>.bad2", ... that is a second name of it already (a
// save killed between giving it that name and renaming its own write onto
// path left it so), kept as the one name aside; else the first free one.
// Never a third name of the same file.
static bool badAsideName(Folders& f, const char* path, char* out, size_t size) {
  for (int i = 1; i <= ASIDE_NAMES_MAX; i++) {
    const std::string name = std::string(path) + ASIDE_SUFFIX + (i == 1 ? std::string() : std::to_string(i));
    if (name.size() >= size || !secondNameOf(f, path, name)) continue;
    snprintf(out, size, "%s", name.c_str());
    return true;
  }
  return freeAsideName(f, path, ASIDE_SUFFIX, out, size);
}

// Where a battery file is moved aside: as older saves, or as a file that
// could not be used.
bool asideName(Folders& f, const char* path, bool older, char* out, size_t size) {
  return older ? olderAsideName(f, path, out, size) : badAsideName(f, path, out, size);
}

}  // namespace sram
