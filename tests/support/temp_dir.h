// Where a test keeps its own files: a fresh folder made with mkdtemp in
// TMPDIR (scripts/test gives each run a folder of its own there, and fails
// the run on what a test leaves behind), else in /tmp. No test uses a fixed
// name in a folder that others share: a second user's run, or a second run
// side by side, would find the first one's file and fail on it.
#pragma once

#include <cstdlib>
#include <string>

// The mkdtemp template of a folder named after tag, in TMPDIR or /tmp.
inline std::string tempTemplate(const std::string& tag) {
  const char* t = getenv("TMPDIR");
  std::string dir = t && *t ? t : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir + "qvz3" + tag + "XXXXXX";
}
