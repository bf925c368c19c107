// Files beside the executable, and the atomic writer all of the shell's
// files go through.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "shell.h"

bool basePath(char* out, size_t size, const char* name) {
  int n = snprintf(out, size, "%s%s", g_base, name);
  return n >= 0 && (size_t)n < size;
}

FILE* openRegularFile(const char* path, char* why, size_t whySize) {
  // Opened without waiting, so a FIFO or a device cannot hold the program up
  // before it is seen for what it is.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

bool resolveLinks(const char* path, char* out, size_t size) {
  if (snprintf(out, size, "%s", path) >= (int)size) return false;
  // A bounded number of links, as the system itself allows, so a loop of
  // links ends.
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char target[PATH_MAX];
    ssize_t n = readlink(out, target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = 0;
    if (target[0] == '/') {
      if (snprintf(out, size, "%s", target) >= (int)size) return false;
      continue;
    }
    // A relative target is relative to the folder of the link.
    char joined[PATH_MAX * 2];
    const char* slash = strrchr(out, '/');
    int dirLen = slash ? (int)(slash - out) + 1 : 0;
    snprintf(joined, sizeof joined, "%.*s%s", dirLen, out, target);
    if (snprintf(out, size, "%s", joined) >= (int)size) return false;
  }
  errno = ELOOP;
  return false;
}

bool writeFileAtomic(const char* path, const void* data, size_t size) {
  // Through a symbolic link to its target: the link stays, and the temporary
  // file sits beside the file it replaces.
  char real[1300];
  if (!resolveLinks(path, real, sizeof real)) return false;
  char tmp[1300];
  int n = snprintf(tmp, sizeof tmp, "%s.tmp", real);
  if (n < 0 || (size_t)n >= sizeof tmp) {
    errno = ENAMETOOLONG;
    return false;
  }
  FILE* f = fopen(tmp, "wb");
  if (!f) return false;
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
  if (ok) ok = check(rename(tmp, real) == 0);
  if (!ok) {
    remove(tmp);
    errno = err;
  }
  return ok;
}
