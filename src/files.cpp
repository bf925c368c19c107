// Files beside the executable, and the atomic writer all of the shell's
// files go through.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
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

#include "shell.h"

bool outputReachesSomeone(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (S_ISCHR(st.st_mode)) return isatty(fd) != 0;
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool basePath(char* out, size_t size, const char* name) {
  int n = snprintf(out, size, "%s%s", g_base, name);
  return n >= 0 && (size_t)n < size;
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

int openExistingAt(int dirFd, const char* name, int flags, bool anyKind, struct stat* st) {
  // O_PATH opens the name itself (a link as a link) and starts nothing a
  // device does on open; only once it is seen for what it is, the very
  // same file is opened for use through the descriptor.
  int path = openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (path < 0) return -1;
  struct stat got;
  if (fstat(path, &got) != 0) {
    int err = errno;
    close(path);
    errno = err;
    return -1;
  }
  int err = 0;
  if (S_ISLNK(got.st_mode)) err = ELOOP;
  else if (S_ISCHR(got.st_mode) || S_ISBLK(got.st_mode) || S_ISSOCK(got.st_mode)) err = ENODEV;
  else if (!anyKind && S_ISDIR(got.st_mode)) err = EISDIR;
  else if (!anyKind && !S_ISREG(got.st_mode)) err = ENODEV;
  int fd = -1;
  if (!err) {
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", path);
    // (The /proc entry is a link to the file held: followed on purpose.)
    fd = open(self, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      // No /proc: by the name again, and only when it still leads to the
      // file looked at.
      fd = openat(dirFd, name, flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      struct stat again;
      if (fd >= 0 && (fstat(fd, &again) != 0 || again.st_dev != got.st_dev || again.st_ino != got.st_ino)) {
        close(fd);
        fd = -1;
        errno = EAGAIN;
      }
    }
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

bool linkTrusted(int dirFd, const char* link, const struct stat& st) {
  if (geteuid() != 0) return true;
  if (st.st_uid != 0) return false;
  // The folder holding the link: a user who may write there may swap the
  // link for another at any time.
  const char* slash = strrchr(link, '/');
  std::string folder = slash ? std::string(link, (size_t)(slash - link) + 1) : std::string(".");
  struct stat dir;
  if (fstatat(dirFd, folder.c_str(), &dir, 0) != 0) return false;
  return dir.st_uid == 0 && !(dir.st_mode & (S_IWGRP | S_IWOTH));
}

const char* fileProblem(int err) {
  if (err == LINK_UNTRUSTED)
    return "a link that another user could have put or changed there, which a copy run as root never follows";
  return strerror(err);
}

bool resolveLinksAt(int dirFd, const char* path, char* out, size_t size) {
  if (snprintf(out, size, "%s", path) >= (int)size) return false;
  // A bounded number of links, as the system itself allows, so a loop of
  // links ends.
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (fstatat(dirFd, out, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (!linkTrusted(dirFd, out, st)) {
      errno = LINK_UNTRUSTED;
      return false;
    }
    char target[PATH_MAX];
    ssize_t n = readlinkat(dirFd, out, target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = 0;
    if (target[0] == '/') {
      if (snprintf(out, size, "%s", target) >= (int)size) return false;
      continue;
    }
    // A relative target is relative to the folder of the link (and so, like
    // the link's own name, to dirFd).
    char joined[PATH_MAX * 2];
    const char* slash = strrchr(out, '/');
    int dirLen = slash ? (int)(slash - out) + 1 : 0;
    snprintf(joined, sizeof joined, "%.*s%s", dirLen, out, target);
    if (snprintf(out, size, "%s", joined) >= (int)size) return false;
  }
  errno = ELOOP;
  return false;
}

bool resolveLinks(const char* path, char* out, size_t size) { return resolveLinksAt(AT_FDCWD, path, out, size); }

namespace {

// The temporary file beside path that this process writes: "<path>.<pid>.tmp".
// The name holds the process id, so two copies of the game writing the same
// file at once never share one.
bool tempName(const char* path, char* out, size_t size) {
  int n = snprintf(out, size, "%s.%ld.tmp", path, (long)getpid());
  if (n < 0 || (size_t)n >= size) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

// A new temporary file of this process's. Whatever holds its name already
// is no other writer's (the name holds this process's number): the leftover
// of an earlier process that had the same number (a container's programs
// get the same ones each time), or something put there. Its name is removed,
// never what it leads to; a folder stays, and the write fails.
int createTempAt(int dirFd, const char* tmp, mode_t mode) {
  for (int tries = 0; tries < 3; tries++) {
    int fd = createNewFileAt(dirFd, tmp, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat st;
    if (fstatat(dirFd, tmp, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if (unlinkat(dirFd, tmp, 0) != 0 && errno != ENOENT) return -1;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int createReplacingAt(int dirFd, const char* name, mode_t mode) {
  char tmp[1300];
  if (!tempName(name, tmp, sizeof tmp)) return -1;
  int fd = createTempAt(dirFd, tmp, mode);
  if (fd < 0) return -1;
  if (renameat(dirFd, tmp, dirFd, name) != 0) {
    int err = errno;
    unlinkat(dirFd, tmp, 0);
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

bool writeFileAtomicNoFollow(int dirFd, const char* path, const void* data, size_t size) {
  char tmp[1300];
  if (!tempName(path, tmp, sizeof tmp)) return false;
  int fd = createTempAt(dirFd, tmp, 0666);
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
  if (ok) ok = check(renameat(dirFd, tmp, dirFd, path) == 0);
  if (!ok) {
    unlinkat(dirFd, tmp, 0);
    errno = err;
  }
  return ok;
}

bool writeFileAtomicAt(int dirFd, const char* path, const void* data, size_t size) {
  // Through a symbolic link to its target: the link stays, and the temporary
  // file sits beside the file it replaces.
  char real[1300];
  if (!resolveLinksAt(dirFd, path, real, sizeof real)) return false;
  return writeFileAtomicNoFollow(dirFd, real, data, size);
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

int removeStaleTemps(const char* const* names, int count) {
  // The folders to look in, each once, with the names of ours in it.
  std::vector<std::pair<std::string, std::vector<std::string>>> folders;
  for (int i = 0; i < count; i++) {
    char path[1200];
    if (names[i][0] == '/') {
      if (snprintf(path, sizeof path, "%s", names[i]) >= (int)sizeof path) continue;
    } else if (!basePath(path, sizeof path, names[i])) {
      continue;
    }
    const char* slash = strrchr(path, '/');
    std::string dir = slash ? std::string(path, (size_t)(slash - path) + 1) : std::string("./");
    std::string base = slash ? slash + 1 : path;
    auto at = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == dir; });
    if (at == folders.end()) folders.push_back({dir, {base}});
    else at->second.push_back(base);
  }
  int removed = 0;
  for (const auto& [dir, bases] : folders) {
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      // "<name>.<pid>.tmp" only: another program's temporary file (setup's
      // among them) is never named so, and may be written right now
      // whatever its times say.
      const std::string entry = e->d_name;
      long pid = 0;
      for (const std::string& base : bases) {
        if (entry.size() < base.size() + 6 || entry.compare(0, base.size(), base) != 0 || entry[base.size()] != '.' ||
            entry.compare(entry.size() - 4, 4, ".tmp") != 0)
          continue;
        std::string digits = entry.substr(base.size() + 1, entry.size() - base.size() - 5);
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        pid = strtol(digits.c_str(), nullptr, 10);
        break;
      }
      if (pid <= 0) continue;
      std::string full = dir + entry;
      struct stat st;
      if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      // A copy that is still running may be writing it right now, but only
      // for as long as a write takes: a file that has not been touched for
      // longer belongs to a copy that did not end, whatever process holds its
      // number now (pid 1 in a container always runs).
      if (processRuns((pid_t)pid) && !tempIsOld(st)) continue;
      if (remove(full.c_str()) == 0) {
        printf("removed %s, left by a copy of the game that did not end\n", printable(full.c_str()).c_str());
        removed++;
      }
    }
    closedir(d);
  }
  return removed;
}

namespace {

// The length of the well-formed UTF-8 sequence at c and its code point; 0
// when it is none (a stray byte, an overlong or cut-off sequence).
int utf8At(const unsigned char* c, uint32_t* cp) {
  int len = c[0] >= 0xF0 && c[0] <= 0xF4 ? 4 : c[0] >= 0xE0 ? 3 : c[0] >= 0xC2 && c[0] <= 0xDF ? 2 : 0;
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
    if (*c == '\n') {
      out += "\\n";
    } else if (*c == '\t') {
      out += "\\t";
    } else if (*c == '\r') {
      out += "\\r";
    } else if (*c == '\\') {
      out += "\\\\";
    } else if (*c < 0x20 || *c == 0x7F) {
      snprintf(hex, sizeof hex, "\\x%02x", *c);
      out += hex;
    } else if (*c >= 0x80) {
      uint32_t cp = 0;
      int len = utf8At(c, &cp);
      if (!len) {
        snprintf(hex, sizeof hex, "\\x%02x", *c);
        out += hex;
      } else if (reordersOrControls(cp)) {
        snprintf(hex, sizeof hex, "\\u%04x", (unsigned)cp);
        out += hex;
        c += len;
        continue;
      } else {
        out.append((const char*)c, (size_t)len);
        c += len;
        continue;
      }
    } else {
      out += (char)*c;
    }
    c++;
  }
  return out;
}
