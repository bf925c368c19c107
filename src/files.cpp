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
#include <string>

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

bool resolveLinksAt(int dirFd, const char* path, char* out, size_t size) {
  if (snprintf(out, size, "%s", path) >= (int)size) return false;
  // A bounded number of links, as the system itself allows, so a loop of
  // links ends.
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (fstatat(dirFd, out, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return true;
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

bool writeFileAtomicNoFollow(int dirFd, const char* path, const void* data, size_t size) {
  // The temporary file's name holds the process id: two copies of the game
  // writing the same file at once never share one.
  char tmp[1300];
  int n = snprintf(tmp, sizeof tmp, "%s.%ld.tmp", path, (long)getpid());
  if (n < 0 || (size_t)n >= sizeof tmp) {
    errno = ENAMETOOLONG;
    return false;
  }
  int fd = openat(dirFd, tmp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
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
  int removed = 0;
  for (int i = 0; i < count; i++) {
    char path[1200];
    if (!basePath(path, sizeof path, names[i])) continue;
    const char* slash = strrchr(path, '/');
    std::string dir = slash ? std::string(path, (size_t)(slash - path) + 1) : std::string("./");
    std::string base = slash ? slash + 1 : path;
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      // "<name>.tmp" (of earlier versions) or "<name>.<pid>.tmp".
      std::string entry = e->d_name;
      if (entry.size() < base.size() + 4 || entry.compare(0, base.size(), base) != 0 ||
          entry.compare(entry.size() - 4, 4, ".tmp") != 0)
        continue;
      std::string middle = entry.substr(base.size(), entry.size() - base.size() - 4);
      long pid = 0;
      if (!middle.empty()) {
        if (middle[0] != '.' || middle.size() < 2 || middle.find_first_not_of("0123456789", 1) != std::string::npos)
          continue;
        pid = strtol(middle.c_str() + 1, nullptr, 10);
        if (pid <= 0) continue;
      }
      std::string full = dir + entry;
      struct stat st;
      if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      // A copy that is still running may be writing it right now, but only
      // for as long as a write takes: a file that has not been touched for
      // longer belongs to a copy that did not end, whatever process holds its
      // number now (pid 1 in a container always runs).
      if (pid > 0 && processRuns((pid_t)pid) && !tempIsOld(st)) continue;
      if (remove(full.c_str()) == 0) {
        printf("removed %s, left by a copy of the game that did not end\n", printable(full.c_str()).c_str());
        removed++;
      }
    }
    closedir(d);
  }
  return removed;
}

std::string printable(const char* text) {
  // Control characters (a newline in a file name could forge a line of
  // output, an escape sequence move the cursor) are written as C escapes;
  // everything else as it is, so ordinary names read as before.
  std::string out;
  for (const unsigned char* c = (const unsigned char*)text; *c; c++) {
    if (*c == '\n') {
      out += "\\n";
    } else if (*c == '\t') {
      out += "\\t";
    } else if (*c == '\r') {
      out += "\\r";
    } else if (*c < 0x20 || *c == 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", *c);
      out += hex;
    } else {
      out += (char)*c;
    }
  }
  return out;
}
