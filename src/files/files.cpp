// Files beside the executable, and the atomic writer all of the shell's
// files go through.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "files.h"

bool outputReachesSomeone(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  if (S_ISCHR(st.st_mode) && !isatty(fd)) return false;
  if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return false;
  // A pipe whose reader went away, a socket its peer shut, a terminal whose
  // other end was closed (a closed window): written to, they take nothing.
  struct pollfd p = {fd, POLLOUT, 0};
  return poll(&p, 1, 0) >= 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
}

bool basePath(Folders& folders, char* out, size_t size, const char* name) {
  int n = snprintf(out, size, "%s%s", folders.base, name);
  return n >= 0 && (size_t)n < size;
}

const char* noFileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  return "something else";
}

FILE* openRegularFileAt(int dirFd, const char* name, char* why, size_t whySize) {
  // Opened without waiting, so a FIFO or a device cannot hold the program up
  // before it is seen for what it is.
  int fd = openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    snprintf(why, whySize, "%s", strerror(errno));
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    snprintf(why, whySize, "%s", strerror(errno));
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    snprintf(why, whySize, "%s", S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    snprintf(why, whySize, "%s", strerror(errno));
    close(fd);
  }
  return f;
}

FILE* openRegularFile(const char* path, char* why, size_t whySize) {
  return openRegularFileAt(AT_FDCWD, path, why, whySize);
}

int createNewFileAt(int dirFd, const char* name, mode_t mode) {
  // O_EXCL makes the name's owner this call: whatever holds the name already
  // (a FIFO that would block the open, a device, a link to anywhere, another
  // file's hard link) is never opened, and a link is never followed.
  int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Why a file of the kind mode is not opened (0: it is): a link, a device
// or a socket never; a folder or a FIFO only where any kind is asked for.
static int kindProblem(mode_t mode, bool anyKind) {
  if (S_ISLNK(mode)) return ELOOP;
  if (S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode)) return ENODEV;
  if (anyKind) return 0;
  if (S_ISDIR(mode)) return EISDIR;
  return S_ISREG(mode) ? 0 : ENODEV;
}

// The file that the O_PATH descriptor path holds (got, found at name in
// dirFd), opened for use with flags.
static int reopenHeld(int path, int dirFd, const char* name, int flags, const struct stat& got) {
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", path);
  // (The /proc entry is a link to the file held: followed on purpose.)
  int fd = open(self, flags | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  // No /proc: by the name again, and only when it still leads to the file
  // looked at.
  fd = openat(dirFd, name, flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  struct stat again;
  if (fd >= 0 && (fstat(fd, &again) != 0 || again.st_dev != got.st_dev || again.st_ino != got.st_ino)) {
    close(fd);
    errno = EAGAIN;
    return -1;
  }
  return fd;
}

int openExistingAt(int dirFd, const char* name, int flags, bool anyKind, struct stat* st) {
  // O_PATH opens the name itself (a link as a link) and starts nothing a
  // device does on open; only once it is seen for what it is, the very
  // same file is opened for use through the descriptor.
  int path = openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (path < 0) return -1;
  struct stat got;
  int err = fstat(path, &got) == 0 ? kindProblem(got.st_mode, anyKind) : errno;
  int fd = -1;
  if (!err) {
    fd = reopenHeld(path, dirFd, name, flags, got);
    if (fd < 0) err = errno;
  }
  close(path);
  if (fd < 0) {
    errno = err;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (st) *st = got;
  return fd;
}

bool ownRegularFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid(); }

bool removeOwnFileAt(int dirFd, const char* name) {
  struct stat st;
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !ownRegularFile(st)) return false;
  return unlinkat(dirFd, name, 0) == 0;
}

namespace {

// Whether a user other than root may replace the entry of root's in this
// folder: its owner may, and so may anyone allowed to write there, unless
// the sticky bit keeps them to their own entries.
bool othersMayReplace(const struct stat& dir) {
  return dir.st_uid != 0 || ((dir.st_mode & (S_IWGRP | S_IWOTH)) && !(dir.st_mode & S_ISVTX));
}

}  // namespace

bool LinkWalk::follow(int at, const char* name, const struct stat& link, const struct stat& folder,
                      std::string* target) {
  if (geteuid() == 0 && (link.st_uid != 0 || othersMayReplace(folder))) {
    errno = LINK_UNTRUSTED;
    return false;
  }
  if (++hops > LINK_HOPS_MAX) {
    errno = ELOOP;
    return false;
  }
  char to[PATH_MAX];
  ssize_t n = readlinkat(at, name, to, sizeof to - 1);
  if (n < 0) return false;
  target->assign(to, (size_t)n);
  return true;
}

std::string heldName(int fd) {
  if (fd == AT_FDCWD) {
    char name[PATH_MAX];
    return getcwd(name, sizeof name) ? std::string(name) : std::string();
  }
  char link[64], name[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, name, sizeof name - 1);
  return n > 0 ? std::string(name, (size_t)n) : std::string();
}

bool reachedByName(int fd, std::string* name) {
  struct stat held, named;
  if (fstat(fd, &held) != 0 || held.st_nlink == 0) return false;
  *name = heldName(fd);
  return !name->empty() && stat(name->c_str(), &named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

namespace {

// Puts the components of path p on the stack, its first one last (next).
void pushComponents(std::vector<std::string>* left, const std::string& p) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= p.size();) {
    size_t end = p.find('/', at);
    if (end == std::string::npos) end = p.size();
    if (end > at) parts.push_back(p.substr(at, end - at));
    at = end + 1;
  }
  left->insert(left->end(), parts.rbegin(), parts.rend());
}

void tell(char* why, size_t whySize, int err, const std::string& text) {
  if (why) snprintf(why, whySize, "%s", text.empty() ? strerror(err) : text.c_str());
}

// A user's own links lead where that user chose; only the folder found now
// is held.
int openFolderAsUser(int dirFd, const char* path, char* why, size_t whySize) {
  int fd = openat(dirFd, path[0] ? path : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) tell(why, whySize, errno, "");
  return fd;
}

// A walk of a folder path as root: the folder held so far, the components
// still to walk (the next one last), the whole path walked so far (what a
// message names, also of a folder reached from dirFd), the links followed.
struct RootWalk {
  int cur = -1;
  std::vector<std::string> left;
  std::string walked;
  LinkWalk links;
};

// Why a step of the walk failed: err 0 when it did not; text empty for
// err's own words.
struct WalkError {
  int err = 0;
  std::string text;
};

std::string walkedFrom(int dirFd, const char* path) {
  if (path[0] == '/') return "/";
  std::string walked = heldName(dirFd);
  if (!walked.empty() && walked.back() != '/') walked += '/';
  return walked;
}

// The link `name` (held by link, in the folder described by here) followed
// when no other user could have put it there or changed it: its target's
// components are walked next, from the top for an absolute target.
WalkError followLink(RootWalk& w, int link, const std::string& name, const struct stat& st, const struct stat& here) {
  std::string target;
  const bool followed = w.links.follow(link, "", st, here, &target);
  const int err = errno;
  close(link);
  if (!followed && err == LINK_UNTRUSTED)
    return {err, printable((w.walked + name).c_str()) + " is " + fileProblem(LINK_UNTRUSTED)};
  if (!followed) return {err, ""};
  pushComponents(&w.left, target);
  if (target[0] == '/') {
    close(w.cur);
    w.cur = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (w.cur < 0) return {errno, ""};
    w.walked.assign(1, '/');
  }
  return {};
}

// The next component: a folder becomes the one held, a link is followed,
// anything else ends the walk.
WalkError walkStep(RootWalk& w) {
  const std::string name = w.left.back();
  w.left.pop_back();
  if (name == ".") return {};
  int next = openat(w.cur, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (next < 0) return {errno, ""};
  struct stat st, here;
  if (fstat(next, &st) != 0 || fstat(w.cur, &here) != 0) {
    int err = errno;
    close(next);
    return {err, ""};
  }
  if (S_ISLNK(st.st_mode)) return followLink(w, next, name, st, here);
  if (!S_ISDIR(st.st_mode)) {
    close(next);
    return {ENOTDIR, ""};
  }
  close(w.cur);
  w.cur = next;
  w.walked += name + "/";
  return {};
}

// As root, one folder at a time, each held while the next is looked at: a
// link on the way is followed only when no other user could have put it
// there or changed it, so no folder is reached that another user chose.
int openFolderAsRoot(int dirFd, const char* path, char* why, size_t whySize) {
  RootWalk w;
  w.cur = openat(path[0] == '/' ? AT_FDCWD : dirFd, path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (w.cur < 0) {
    tell(why, whySize, errno, "");
    return -1;
  }
  pushComponents(&w.left, path);
  w.walked = walkedFrom(dirFd, path);
  while (!w.left.empty()) {
    const WalkError e = walkStep(w);
    if (e.err) {
      if (w.cur >= 0) close(w.cur);
      tell(why, whySize, e.err, e.text);
      errno = e.err;
      return -1;
    }
  }
  return w.cur;
}

}  // namespace

int openFolderAt(int dirFd, const char* path, char* why, size_t whySize) {
  if (why && whySize) why[0] = 0;
  return geteuid() != 0 ? openFolderAsUser(dirFd, path, why, whySize) : openFolderAsRoot(dirFd, path, why, whySize);
}

int holdFolder(HeldFolder* held, const std::string& path) {
  if (held->fd >= 0 && held->heldFor == path) return held->fd;
  releaseFolder(held);
  held->heldFor = path;
  char why[600];
  held->fd = openFolderAt(AT_FDCWD, path.c_str(), why, sizeof why);
  held->why = held->fd >= 0 ? "" : why;
  return held->fd;
}

void releaseFolder(HeldFolder* held) {
  if (held->fd >= 0) close(held->fd);
  held->fd = -1;
  held->heldFor.clear();
}

// The folder folders.base names, held since it was first needed (at start).
int baseFd(Folders& folders) { return holdFolder(&folders.baseHeld, folders.base[0] ? folders.base : "."); }

const char* baseProblem(Folders& folders) {
  baseFd(folders);
  return folders.baseHeld.why.c_str();
}

void baseRelease(Folders& folders) { releaseFolder(&folders.baseHeld); }

bool baseIsAnotherUsers(Folders& folders) { return !folderOwnerOther(baseFd(folders)).empty(); }

std::string folderOwnerOther(int fd) {
  struct stat st;
  if (fd < 0 || geteuid() == 0 || fstat(fd, &st) != 0 || st.st_uid == geteuid()) return "";
  const struct passwd* pw = getpwuid(st.st_uid);
  return pw && pw->pw_name ? printable(pw->pw_name) : "user " + std::to_string(st.st_uid);
}

std::string othersOwner(Folders& f, const struct stat& st) {
  if (st.st_uid == geteuid() || st.st_uid == 0) return "";
  struct stat folder;
  if (geteuid() == 0 && fstat(baseFd(f), &folder) == 0 && folder.st_uid == st.st_uid) return "";
  const struct passwd* pw = getpwuid(st.st_uid);
  return pw && pw->pw_name ? printable(pw->pw_name) : "user " + std::to_string(st.st_uid);
}

std::string othersThingAt(Folders& f, int dirFd, const char* name, bool throughLink) {
  struct stat st;
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
  const std::string what = S_ISREG(st.st_mode) ? "a file" : noFileKind(st.st_mode);
  if (const std::string whose = othersOwner(f, st); !whose.empty()) return what + " of " + whose + "'s";
  if (!throughLink || !S_ISLNK(st.st_mode) || fstatat(dirFd, name, &st, 0) != 0) return "";
  const std::string whose = othersOwner(f, st);
  return whose.empty() ? "" : std::string("a link to ") + (S_ISREG(st.st_mode) ? "a file" : noFileKind(st.st_mode)) +
                                  " of " + whose + "'s";
}

bool baseFolderUnreachable(Folders& f) {
  int fd = baseFd(f);
  if (fd < 0) return false;
  struct stat held;
  if (fstat(fd, &held) != 0 || held.st_nlink == 0) return true;
  // The name the system knows the folder by: a folder renamed is reached by
  // its new one; one whose disk was unmounted while held (lazily) or whose
  // name went with its parent leads nowhere, or to another folder.
  if (heldName(fd).empty()) return false;  // no /proc: nothing to tell
  std::string name;
  return !reachedByName(fd, &name);
}

const char* fileProblem(int err) {
  if (err == LINK_UNTRUSTED)
    return "a link that another user could have put or changed there, which a copy run as root never follows";
  return strerror(err);
}

// Puts in out (of size bytes) what the link at out (st) leads to, as a
// path relative to dirFd as out's own is; false where it is not followed.
static bool followLink(int dirFd, LinkWalk& walk, char* out, size_t size, const struct stat& st) {
  // The folder holding the link: a user who may write there may swap the
  // link for another at any time.
  struct stat folder{};
  const char* slash = strrchr(out, '/');
  const int dirLen = slash ? (int)(slash - out) + 1 : 0;
  const std::string linkFolder = slash ? std::string(out, (size_t)dirLen) : std::string(".");
  if (geteuid() == 0 && fstatat(dirFd, linkFolder.c_str(), &folder, 0) != 0) {
    errno = LINK_UNTRUSTED;
    return false;
  }
  std::string target;
  if (!walk.follow(dirFd, out, st, folder, &target)) return false;
  // A relative target is relative to the folder of the link (and so, like
  // the link's own name, to dirFd).
  const std::string joined = target[0] == '/' ? target : std::string(out, (size_t)dirLen) + target;
  return snprintf(out, size, "%s", joined.c_str()) < (int)size;
}

bool resolveLinksAt(int dirFd, const char* path, char* out, size_t size) {
  if (snprintf(out, size, "%s", path) >= (int)size) return false;
  LinkWalk walk;
  for (;;) {
    struct stat st;
    if (fstatat(dirFd, out, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (!followLink(dirFd, walk, out, size, st)) return false;
  }
}

bool resolveLinks(const char* path, char* out, size_t size) { return resolveLinksAt(AT_FDCWD, path, out, size); }

namespace {

// The temporary file beside path that this process writes:
// "<path>.<pid>.tmp", or "<path>.<pid>.<n>.tmp" when that name is taken by
// something that cannot be cleared (a folder). The name holds the process
// id, so two copies of the game writing the same file at once never share
// one. A file name near the system's limit is cut so that its temporary
// name still fits: the file itself (a link's long target) is written all
// the same.
bool tempName(const char* path, int attempt, char* out, size_t size) {
  char suffix[48];
  if (attempt == 0) snprintf(suffix, sizeof suffix, ".%ld.tmp", (long)getpid());
  else snprintf(suffix, sizeof suffix, ".%ld.%d.tmp", (long)getpid(), attempt);
  const char* slash = strrchr(path, '/');
  const size_t dirLen = slash ? (size_t)(slash - path) + 1 : 0;
  size_t baseLen = strlen(path) - dirLen;
  const size_t room = NAME_MAX - strlen(suffix);
  if (baseLen > room) baseLen = room;
  int n = snprintf(out, size, "%.*s%.*s%s", (int)dirLen, path, (int)baseLen, path + dirLen, suffix);
  if (n < 0 || (size_t)n >= size) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

// A new temporary file of this process's, its name in tmp. Whatever holds
// its name already is no other writer's (the name holds this process's
// number): the leftover of an earlier process that had the same number (a
// container's programs get the same ones each time), or something put
// there. Only a regular file of this user's is removed (its name, never
// what it leads to); anything else, another user's file above all, stays
// as it is, and the next name is taken.
// A new file at the temporary name tmp, in place of a leftover of this
// user's there (EEXIST: the name stays taken).
int createAtTempName(int dirFd, const char* tmp, mode_t mode) {
  for (int tries = 0; tries < 3; tries++) {
    int fd = createNewFileAt(dirFd, tmp, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat st;
    if (fstatat(dirFd, tmp, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!ownRegularFile(st)) break;
    if (unlinkat(dirFd, tmp, 0) != 0 && errno != ENOENT) break;
  }
  errno = EEXIST;
  return -1;
}

int createTempAt(int dirFd, const char* path, char* tmp, size_t tmpSize, mode_t mode) {
  for (int attempt = 0; attempt < 100; attempt++) {
    if (!tempName(path, attempt, tmp, tmpSize)) return -1;
    int fd = createAtTempName(dirFd, tmp, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

namespace {

// A new file made beside name and put at it by put (false with errno set:
// the new file is removed again and nothing is at name that was not).
int createThenPut(int dirFd, const char* name, mode_t mode, bool (*put)(int dirFd, const char* tmp, const char* name)) {
  char tmp[1300];
  int fd = createTempAt(dirFd, name, tmp, sizeof tmp, mode);
  if (fd < 0) return -1;
  if (!put(dirFd, tmp, name)) {
    int err = errno;
    unlinkat(dirFd, tmp, 0);
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

bool renameOver(int dirFd, const char* tmp, const char* name) { return renameat(dirFd, tmp, dirFd, name) == 0; }

// Puts the new file at tmp in place of what holds name, only where that is
// this user's and no folder: the two are swapped at once (RENAME_EXCHANGE),
// what came out is looked at, and anything else is swapped back. No moment
// stands between a look and the replacing in which another user could put
// something there. False with errno set (EEXIST: what is there stays).
bool swapInOwn(int dirFd, const char* tmp, const char* name) {
  if (renameat2(dirFd, tmp, dirFd, name, RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT) return renameNoReplaceAt(dirFd, tmp, name);
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot swap: looked at first.
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (st.st_uid != geteuid() || S_ISDIR(st.st_mode))) {
      errno = EEXIST;
      return false;
    }
    return renameat(dirFd, tmp, dirFd, name) == 0;
  }
  struct stat out;
  const bool ours =
      fstatat(dirFd, tmp, &out, AT_SYMLINK_NOFOLLOW) == 0 && out.st_uid == geteuid() && !S_ISDIR(out.st_mode);
  if (!ours) {
    renameat2(dirFd, tmp, dirFd, name, RENAME_EXCHANGE);
    errno = EEXIST;
    return false;
  }
  unlinkat(dirFd, tmp, 0);
  return true;
}

}  // namespace

int createReplacingAt(int dirFd, const char* name, mode_t mode) { return createThenPut(dirFd, name, mode, renameOver); }

int createReplacingOwnAt(int dirFd, const char* name, mode_t mode) { return createThenPut(dirFd, name, mode, swapInOwn); }

bool renameNoReplaceAt(int dirFd, const char* from, const char* to) {
  if (renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot tell: looked at first.
  struct stat st;
  if (fstatat(dirFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
    errno = EEXIST;
    return false;
  }
  return renameat(dirFd, from, dirFd, to) == 0;
}

bool writeTempFileAt(int dirFd, const char* tempFor, const void* data, size_t size, char* tmp, size_t tmpSize,
                     FileStepHook after) {
  int fd = createTempAt(dirFd, tempFor, tmp, tmpSize, 0666);
  if (fd < 0) return false;
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    int err = errno;
    close(fd);
    unlinkat(dirFd, tmp, 0);
    errno = err;
    return false;
  }
  int err = 0;
  auto check = [&err](bool ok) {
    if (!ok && !err) err = errno ? errno : EIO;
    return ok;
  };
  errno = 0;
  bool ok = check(fwrite(data, 1, size, f) == size);
  ok = check(fflush(f) == 0) && ok;
  ok = check(fsync(fileno(f)) == 0) && ok;
  ok = check(fclose(f) == 0) && ok;
  if (!ok) {
    unlinkat(dirFd, tmp, 0);
    errno = err;
    return false;
  }
  afterFileStep(after, "a temporary file written");
  return true;
}

// The temporary file takes its name from tempFor, so that one left by a
// copy that was killed is one the next start knows to remove; put puts it
// at path.
static bool writeAtomic(int dirFd, const char* tempFor, const char* path, const void* data, size_t size,
                        bool (*put)(int dirFd, const char* tmp, const char* name), FileStepHook after) {
  char tmp[1300];
  if (!writeTempFileAt(dirFd, tempFor, data, size, tmp, sizeof tmp, after)) return false;
  if (!put(dirFd, tmp, path)) {
    const int err = errno;
    unlinkat(dirFd, tmp, 0);
    errno = err;
    return false;
  }
  afterFileStep(after, "the temporary file renamed onto its name");
  return true;
}

bool writeFileAtomicNoFollow(int dirFd, const char* path, const void* data, size_t size, FileStepHook after) {
  return writeAtomic(dirFd, path, path, data, size, renameOver, after);
}

bool writeFileAtomicOwn(int dirFd, const char* path, const void* data, size_t size, FileStepHook after) {
  return writeAtomic(dirFd, path, path, data, size, swapInOwn, after);
}

bool writeFileAtomicNew(int dirFd, const char* path, const void* data, size_t size, FileStepHook after) {
  return writeAtomic(dirFd, path, path, data, size, renameNoReplaceAt, after);
}

bool writeFileNewBeside(int dirFd, const char* beside, const char* path, const void* data, size_t size,
                        FileStepHook after) {
  return writeAtomic(dirFd, beside, path, data, size, renameNoReplaceAt, after);
}

bool writeFileAtomicAt(int dirFd, const char* path, const void* data, size_t size, FileStepHook after) {
  // Through a symbolic link to its target: the link stays, and the temporary
  // file sits beside the file it replaces.
  char real[1300];
  if (!resolveLinksAt(dirFd, path, real, sizeof real)) return false;
  return writeFileAtomicNoFollow(dirFd, real, data, size, after);
}

bool writeFileAtomic(const char* path, const void* data, size_t size) {
  return writeFileAtomicAt(AT_FDCWD, path, data, size);
}

namespace {

bool processRuns(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

// Modified longer ago than any write of the game's files takes (or as far in
// the future, by another computer's clock on a shared folder).
bool tempIsOld(const struct stat& st) {
  time_t now = time(nullptr);
  time_t at = st.st_mtim.tv_sec;
  return at < now - TEMP_FRESH_SECONDS || at > now + TEMP_FRESH_SECONDS;
}

}  // namespace

namespace {

bool allDigits(const std::string& text, size_t most) {
  return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string::npos;
}

// The process number in "<base>.<pid>.tmp" or "<base>.<pid>.<n>.tmp" (base
// cut to fit the system's limit on a name, as tempName cuts it); 0 when
// entry is no such name.
long tempOwner(const std::string& entry, const std::string& base) {
  if (entry.size() < 6 || entry.compare(entry.size() - 4, 4, ".tmp") != 0) return 0;
  const std::string head = entry.substr(0, entry.size() - 4);
  // The base itself, or cut as tempName cuts it to fit the limit.
  auto isBase = [&](size_t len) {
    if (len == base.size()) return head.compare(0, len, base) == 0;
    return entry.size() == NAME_MAX && len < base.size() && base.compare(0, len, head, 0, len) == 0;
  };
  const size_t dot = head.rfind('.');
  if (dot == std::string::npos) return 0;
  const std::string last = head.substr(dot + 1);
  if (allDigits(last, 9) && isBase(dot)) return strtol(last.c_str(), nullptr, 10);
  const size_t before = dot > 0 ? head.rfind('.', dot - 1) : std::string::npos;
  if (before == std::string::npos) return 0;
  const std::string pid = head.substr(before + 1, dot - before - 1);
  if (allDigits(pid, 9) && allDigits(last, 3) && isBase(before)) return strtol(pid.c_str(), nullptr, 10);
  return 0;
}

}  // namespace

std::vector<std::string> folderEntriesAt(int dirFd) {
  std::vector<std::string> names;
  const int listFd = dirFd >= 0 ? openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  DIR* d = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!d) {
    if (listFd >= 0) close(listFd);
    return names;
  }
  while (const dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

// Removes entry of dirFd where it is a leftover temporary file of one of
// names, said so; true when it was.
static bool removeIfStale(int dirFd, const char* shownDir, const std::string& entry, const char* const* names, int count) {
  // Names of ours only: another program's temporary file (setup's among
  // them) is never named so, and may be written right now whatever its
  // times say.
  long pid = 0;
  for (int i = 0; i < count && pid <= 0; i++) pid = tempOwner(entry, names[i]);
  if (pid <= 0) return false;
  // Only this user's own regular file is a copy's leftover: anything else
  // at such a name (another user's file, on a disk others share) is left
  // as it is, and named as nothing of the game's.
  struct stat st;
  if (fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !ownRegularFile(st)) return false;
  // A copy that is still running may be writing it right now, but only
  // for as long as a write takes: a file that has not been touched for
  // longer belongs to a copy that did not end, whatever process holds its
  // number now (pid 1 in a container always runs).
  if (processRuns((pid_t)pid) && !tempIsOld(st)) return false;
  if (unlinkat(dirFd, entry.c_str(), 0) != 0) return false;
  printf("removed %s, left by a copy of the game that did not end\n",
         printable((std::string(shownDir) + entry).c_str()).c_str());
  return true;
}

bool tempBeingWritten(int dirFd, const char* name) {
  for (const std::string& entry : folderEntriesAt(dirFd)) {
    const long pid = tempOwner(entry, name);
    struct stat st;
    if (pid > 0 && fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && ownRegularFile(st) &&
        processRuns((pid_t)pid) && !tempIsOld(st))
      return true;
  }
  return false;
}

int removeStaleTempsAt(int dirFd, const char* shownDir, const char* const* names, int count) {
  int removed = 0;
  for (const std::string& entry : folderEntriesAt(dirFd))
    if (removeIfStale(dirFd, shownDir, entry, names, count)) removed++;
  return removed;
}

int removeStaleTemps(Folders& f, const char* const* names, int count) {
  return removeStaleTempsAt(baseFd(f), f.base, names, count);
}

namespace {

// The length of the UTF-8 sequence that the byte lead begins; 0 for one
// that begins none (F5 to FF would lead past U+10FFFF).
int sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 0;
}

// The length of the well-formed UTF-8 sequence at c and its code point; 0
// when it is none (a stray byte, an overlong or cut-off sequence).
int utf8At(const unsigned char* c, uint32_t* cp) {
  const int len = sequenceLength(c[0]);
  if (!len) return 0;
  uint32_t v = c[0] & (0x7F >> len);
  for (int i = 1; i < len; i++) {
    if ((c[i] & 0xC0) != 0x80) return 0;
    v = v << 6 | (c[i] & 0x3F);
  }
  if ((len == 3 && v < 0x800) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

// Characters that change how the rest of a line shows: the C1 controls (a
// terminal takes U+009B for the start of an escape sequence) and the marks,
// embeddings, overrides and isolates of bidirectional text (U+202E shows
// what follows it backwards).
bool reordersOrControls(uint32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// The C escape a character is written as, or null: the ones that have a
// letter of their own, and the backslash itself.
const char* escapeOf(unsigned char c) {
  switch (c) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

// The character at c (a byte from 0x80 up) written to out: as it is, as
// "\uNNNN" where it changes how the rest of the line shows, or as "\xNN"
// where it is no UTF-8; the bytes it took.
int appendNonAscii(std::string& out, const unsigned char* c) {
  char hex[16];
  uint32_t cp = 0;
  const int len = utf8At(c, &cp);
  if (!len) {
    snprintf(hex, sizeof hex, "\\x%02x", *c);
    out += hex;
    return 1;
  }
  if (reordersOrControls(cp)) {
    snprintf(hex, sizeof hex, "\\u%04x", (unsigned)cp);
    out += hex;
  } else {
    out.append((const char*)c, (size_t)len);
  }
  return len;
}

}  // namespace

std::string printable(const char* text) {
  // Control characters (a newline in a file name could forge a line of
  // output, an escape sequence move the cursor) are written as C escapes,
  // and so the backslash itself, so that no name prints like an escaped
  // other one; bytes that are not UTF-8 as "\xNN". Everything else is
  // written as it is, so ordinary names read as before.
  std::string out;
  for (const unsigned char* c = (const unsigned char*)text; *c;) {
    char hex[16];
    const char* escape = escapeOf(*c);
    if (escape) {
      out += escape;
    } else if (*c < 0x20 || *c == 0x7F) {
      snprintf(hex, sizeof hex, "\\x%02x", *c);
      out += hex;
    } else if (*c >= 0x80) {
      c += appendNonAscii(out, c);
      continue;
    } else {
      out += (char)*c;
    }
    c++;
  }
  return out;
}
