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
bool freeAsideName(const char* path, const char* suffix, char* out, size_t size) {
  for (int i = 1; i < 1000; i++) {
    int n = i == 1 ? snprintf(out, size, "%s%s", path, suffix) : snprintf(out, size, "%s%s%d", path, suffix, i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    if (fstatat(baseFd(), out, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return true;
  }
  // Every numbered name taken: one made of the time and this process, so
  // that no set of names there keeps a file from being set aside.
  for (int i = 0; i < 100; i++) {
    int n = snprintf(out, size, "%s%s-%lld-%d-%d", path, suffix, (long long)time(nullptr), (int)getpid(), i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    if (fstatat(baseFd(), out, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return true;
  }
  return false;
}

// The older battery files kept aside are at most two, the newest: a third
// takes the name of the older of the two ("<path>.older", "<path>.older2"),
// and any other "<path>.olderN" an earlier version kept goes once a newer
// one is set aside.
constexpr int kOlderKept = 2;
constexpr int kOlderNames = 999;
std::string olderName(const char* path, int i) {
  return std::string(path) + OLDER_SUFFIX + (i == 1 ? std::string() : std::to_string(i));
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The name the older battery file takes: a free one of the two names kept,
// else the one of them that holds the older file (it is replaced); where
// neither is free nor a file (a folder, a link: never replaced), the first
// free name after them.
static bool olderAsideName(const char* path, char* out, size_t size) {
  int pick = -1;
  struct timespec pickTime {};
  for (int i = 1; i <= kOlderKept; i++) {
    const std::string name = olderName(path, i);
    struct stat st;
    if (fstatat(baseFd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) continue;
      pick = i;
      break;
    }
    if (!S_ISREG(st.st_mode)) continue;
    if (pick < 0 || earlier(st.st_mtim, pickTime)) {
      pick = i;
      pickTime = st.st_mtim;
    }
  }
  if (pick < 0) return freeAsideName(path, OLDER_SUFFIX, out, size);
  const std::string name = olderName(path, pick);
  if (name.size() >= size) return false;
  snprintf(out, size, "%s", name.c_str());
  return true;
}

// Once the file at kept was set aside as older saves: of the other older
// files beside it (regular files only), the newest stays, and the rest go.
void keepNewestOlder(const char* path, const char* kept) {
  struct Older {
    std::string name;
    struct timespec written;
  };
  std::vector<Older> others;
  for (int i = 1; i <= kOlderNames; i++) {
    const std::string name = olderName(path, i);
    struct stat st;
    if (name == kept || fstatat(baseFd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    others.push_back({name, st.st_mtim});
  }
  if ((int)others.size() < kOlderKept) return;
  size_t newest = 0;
  for (size_t i = 1; i < others.size(); i++)
    if (earlier(others[newest].written, others[i].written)) newest = i;
  for (size_t i = 0; i < others.size(); i++) {
    if (i == newest || unlinkat(baseFd(), others[i].name.c_str(), 0) != 0) continue;
    printf("%s: removed, older than the two older battery files kept\n", shown(others[i].name.c_str()).c_str());
  }
}

// Where a battery file is moved aside: as older saves, or as a file that
// could not be used (the first free "<path>.bad", "<path>.bad2", ...).
bool asideName(const char* path, bool older, char* out, size_t size) {
  return older ? olderAsideName(path, out, size) : freeAsideName(path, ASIDE_SUFFIX, out, size);
}

}  // namespace sram
