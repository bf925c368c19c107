// Where a test keeps its own files: a fresh folder made with mkdtemp in
// TMPDIR (scripts/test gives each run a folder of its own there, and fails
// the run on what a test leaves behind), else in /tmp. No test uses a fixed
// name in a folder that others share: a second user's run, or a second run
// side by side, would find the first one's file and fail on it.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

// Some tests run the program as another user, who must pass through every
// folder above theirs. A TMPDIR of the user's own (pam_tmpdir's
// /tmp/user/UID, a folder in a home of mode 0700) is not used then.
inline bool othersCanPass(const std::string& dir) {
  char real[PATH_MAX];
  if (!realpath(dir.c_str(), real)) return false;
  // From the folder itself up to the one below the root, each cut off at
  // its last slash in turn.
  for (char* end = real + strlen(real); end > real;) {
    *end = 0;
    struct stat st;
    if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH)) return false;
    end = strrchr(real, '/');
  }
  return true;
}

// The mkdtemp template of a folder named after tag, in TMPDIR or /tmp.
inline std::string tempTemplate(const std::string& tag) {
  const char* t = getenv("TMPDIR");
  std::string dir = t && *t && othersCanPass(t) ? t : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir + "qvz3" + tag + "XXXXXX";
}
