// Files and folders of the front end's unit tests: fresh folders removed when
// the test binary ends, the executable's folder pointed at one, and whole
// files read and written.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battery.h"
#include "files.h"
#include "temp_dir.h"

// Folders of this process, removed when it ends.
struct TempDirs {
  std::vector<std::string> dirs;
  ~TempDirs() {
    for (const std::string& d : dirs)
      if (system(("rm -rf '" + d + "'").c_str()) != 0) fprintf(stderr, "could not remove %s\n", d.c_str());
  }
};

inline std::string tempDir() {
  static TempDirs temps;
  std::string tmpl = tempTemplate("shell");
  const char* d = mkdtemp(tmpl.data());
  if (!d) return std::string();
  temps.dirs.push_back(d);
  return std::string(d) + "/";
}

inline void setBase(const std::string& dir) {
  snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
}

// Folders at every name a temporary file of path may take: its write fails.
inline void blockTemporaryNames(const std::string& path) {
  for (int i = 0; i < 100; i++) {
    std::string tmp = path + "." + std::to_string(getpid());
    if (i) tmp += '.';
    if (i) tmp += std::to_string(i);
    tmp += ".tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0) << tmp;
  }
}

inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
