#pragma once
// The public test data: vectors and homebrew images that nobody on this
// project wrote, kept beside the project and never in it. The folder is the
// one the environment variable QVZ_TESTDATA names when it is set, otherwise
// the one the build was configured with (the CMake variable of the same
// name, by default ../shared/testdata beside the checkout). A test that
// reads it skips when what it needs is missing, with one line that names
// the path looked at and the README section that says how to get it;
// scripts/test counts those lines.

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#ifndef QVZ_TESTDATA
#error "QVZ_TESTDATA must name the configured data folder (link qvz3_testdata)"
#endif

// The beginning of the line a test prints when its data is missing.
inline constexpr const char* td_marker = "test data missing: ";

// The data folder.
inline std::string td_dir() {
  const char* env = std::getenv("QVZ_TESTDATA");
  return env && *env ? env : QVZ_TESTDATA;
}

// A file or folder in it, by its path below the folder ("roms/dizworld.sfc").
inline std::string td_path(const std::string& rel) { return td_dir() + "/" + rel; }

inline bool td_have(const std::string& rel) {
  struct stat st;
  return stat(td_path(rel).c_str(), &st) == 0;
}

// The line for a missing rel.
inline std::string td_missing(const std::string& rel) {
  return std::string(td_marker) + rel + " is not in " + td_dir() +
         " (README.md, \"Test data\", says how to get it; QVZ_TESTDATA names another folder)";
}

// In a test: skip it, saying so, when rel is not in the data folder.
#define QVZ_NEED_TESTDATA(rel) \
  if (td_have(rel)) {             \
  } else                          \
    GTEST_SKIP() << td_missing(rel)
