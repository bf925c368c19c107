// Files beside the executable, and the atomic writer all of the shell's
// files go through.
#include <unistd.h>

#include <cstdio>

#include "shell.h"

bool basePath(char* out, size_t size, const char* name) {
  int n = snprintf(out, size, "%s%s", g_base, name);
  return n >= 0 && (size_t)n < size;
}

bool writeFileAtomic(const char* path, const void* data, size_t size) {
  char tmp[1300];
  int n = snprintf(tmp, sizeof tmp, "%s.tmp", path);
  if (n < 0 || (size_t)n >= sizeof tmp) return false;
  FILE* f = fopen(tmp, "wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, size, f) == size;
  ok = fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = fclose(f) == 0 && ok;
  if (ok) ok = rename(tmp, path) == 0;
  if (!ok) remove(tmp);
  return ok;
}
