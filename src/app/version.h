#pragma once
// The program's version and the commit it was built from ("unknown" when the
// source was not a git checkout); written into the build tree at every build.
extern const char* const kProgramVersion;
extern const char* const kBuildCommit;
