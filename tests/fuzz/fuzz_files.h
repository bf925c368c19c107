#pragma once
// What the fuzz targets of the files share: a game's folder (and a home
// folder) of their own, emptied before each run, and nothing printed.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battery.h"
#include "files.h"

namespace fuzzfiles {

inline std::string g_root;

// Removes what name (relative to dir) holds, folders with all they hold,
// links as links.
inline void removeAll(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    chmod(path.c_str(), 0700);
    if (DIR* d = opendir(path.c_str())) {
      std::vector<std::string> names;
      while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
      closedir(d);
      for (const std::string& n : names) removeAll(path + "/" + n);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Empties a folder, keeping the folder itself (the game holds it open).
inline void empty(const std::string& dir) {
  chmod(dir.c_str(), 0755);
  if (DIR* d = opendir(dir.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
    for (const std::string& n : names) removeAll(dir + n);
  }
}

// A fresh folder in TMPDIR (else /tmp) with game/ and home/ in it, removed
// at exit; the game's folder is game/ and HOME is home/.
inline void setUp(const char* tag) {
  const char* t = getenv("TMPDIR");
  std::string tmpl = std::string(t && *t ? t : "/tmp") + "/qvz3fuzz" + tag + "XXXXXX";
  if (!mkdtemp(tmpl.data())) __builtin_trap();
  g_root = tmpl + "/";
  mkdir((g_root + "game").c_str(), 0755);
  mkdir((g_root + "home").c_str(), 0755);
  snprintf(sramFolders().base, sizeof sramFolders().base, "%sgame/", g_root.c_str());
  setenv("HOME", (g_root + "home").c_str(), 1);
  atexit([] { removeAll(g_root.substr(0, g_root.size() - 1)); });
  fflush(stdout);
  if (!freopen("/dev/null", "w", stdout)) __builtin_trap();
}

inline std::string game() { return g_root + "game/"; }
inline std::string home() { return g_root + "home/"; }

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) __builtin_trap();
  fclose(f);
}

inline std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  return bytes;
}

}  // namespace fuzzfiles
