// The battery module's ground floor: which file a name leads to and whose,
// the game's folder as this copy may use it, and a small file read whole.
// Every other file of the module calls down to these, and these call only
// files.cpp and home.cpp.
#include "battery_parts.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "files.h"

namespace sram {

// flags: 0 for the file a name leads to, AT_SYMLINK_NOFOLLOW for the name.
FileId fileIdAt(int dirFd, const char* name, int flags) {
  FileId id{};
  struct stat st;
  if (fstatat(dirFd, name, &st, flags) != 0) return id;
  id.present = true;
  id.link = S_ISLNK(st.st_mode);
  id.regular = S_ISREG(st.st_mode);
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.ctime = st.st_ctim;
  return id;
}

bool sameFile(const FileId& a, const FileId& b) {
  if (a.present != b.present) return false;
  return !a.present || (a.dev == b.dev && a.ino == b.ino && a.ctime.tv_sec == b.ctime.tv_sec &&
                        a.ctime.tv_nsec == b.ctime.tv_nsec);
}

// Removed while the game runs (with the battery file in it), or no longer
// reached by any name (its disk unmounted while the game held it).
bool folderGone(Folders& f) { return baseFolderUnreachable(f); }

bool folderRemovedForGood(Folders& f) {
  struct stat st;
  return baseFd(f) >= 0 && (fstat(baseFd(f), &st) != 0 || st.st_nlink == 0);
}

// The game's folder is another user's (writable by this one or not), or
// this user may not make files in it (one no user but root may change): the
// battery file there is its owner's, and this copy never writes it nor
// moves it. Not so for a read-only disk, which may be writable again at the
// next start, nor for root.
bool folderNotOurs(Folders& f) {
  const int fd = baseFd(f);
  if (fd < 0 || geteuid() == 0) return false;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_uid != geteuid()) return true;
  if (faccessat(fd, ".", W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EPERM;
}

// The game's folder is on a disk that is read-only now.
bool folderReadOnly(Folders& f) {
  const int fd = baseFd(f);
  return fd >= 0 && faccessat(fd, ".", W_OK, AT_EACCESS) != 0 && errno == EROFS;
}

// At most max bytes of the regular file at name (relative to dirFd); false
// when it cannot be read, or holds more.
bool readSmallFile(int dirFd, const char* name, size_t max, std::vector<uint8_t>* out, char* why, size_t whySize) {
  FILE* f = openRegularFileAt(dirFd, name, why, whySize);
  if (!f) return false;
  out->resize(max + 1);
  size_t n = fread(out->data(), 1, out->size(), f);
  const bool ok = !ferror(f) && n <= max;
  fclose(f);
  out->resize(n);
  if (!ok) snprintf(why, whySize, "%s", n > max ? "it is too big" : "it could not be read");
  return ok;
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A regular file of this user's at name (never through a link): only such a
// file is a rescue or a record of this player's.
bool ownRegularAt(int dir, const char* name, struct stat* st) {
  return fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW) == 0 && ownRegularFile(*st);
}

// Whose the link at the battery file's name is when it is another user's
// ("" when it is the player's, or no link): its owner may point it at any
// file of the player's at any time.
std::string othersLink(Folders& f) {
  struct stat st;
  if (fstatat(baseFd(f), kBatteryName, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return "";
  return othersOwner(f, st);
}

std::string othersAt(Folders& f, const char* real) {
  if (!othersLink(f).empty()) return "link";
  struct stat st;
  return fstatat(baseFd(f), real, &st, 0) == 0 && S_ISREG(st.st_mode) && !othersOwner(f, st).empty() ? "file" : "";
}

}  // namespace sram
