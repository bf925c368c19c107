// What ./scripts/test says first, before it builds anything: what it does
// and about how long a first build takes, as docs/developers.md measured
// the build of everything, as setup's first line says its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/command_run.h"
#include "../support/shell_files.h"
#include "../support/temp_dir.h"

namespace {

// A figure of docs/developers.md's "Build time" table, in minutes: the
// row that begins with row, in the column of 4 jobs (0) or 15 (1).
double measured(const std::string& row, int column) {
  const std::string page = readFile(QVZ_SOURCE_DIR "/docs/developers.md");
  const size_t section = page.find("\n## Build time\n");
  size_t at = section == std::string::npos ? section : page.find("\n| " + row, section);
  if (at == std::string::npos) return -1;
  at = page.find(" | ", at + 1);
  for (int c = 0; c < column && at != std::string::npos; c++) at = page.find(" | ", at + 3);
  return at == std::string::npos ? -1 : atof(page.c_str() + at + 3);
}

// The load the table was measured at ("8 to 15").
std::string measuredLoad() {
  const std::string page = readFile(QVZ_SOURCE_DIR "/docs/developers.md");
  const size_t at = page.find("(a load of ", page.find("\n## Build time\n"));
  if (at == std::string::npos) return "(no load in docs/developers.md)";
  return page.substr(at + 11, page.find(')', at) - at - 11);
}

std::string minutes(double m) { return std::to_string(std::lround(m)); }

// Its first lines come before the packages are looked at and before cmake
// runs (each a stand-in that says so, cmake failing at once), with the
// jobs it runs and the figures of the whole build: its processor time
// with every core of the machine measured on (15), its time with 4 jobs
// and with 15, and the load.
TEST(ScriptsTest, ItsFirstLineSaysWhatItDoesAndHowLongAFirstBuildTakes) {
  std::string tmpl = tempTemplate("testwords");
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string top = tmpl + "/", co = top + "co/", bin = top + "bin/";
  for (const std::string& d : {co, co + "scripts", bin}) mkdir(d.c_str(), 0755);
  ASSERT_EQ(system(("cp '" QVZ_SOURCE_DIR "/scripts/test' '" + co + "scripts/' && cp -R '" QVZ_SOURCE_DIR "/scripts/lib' '" +
                    co + "scripts/'")
                       .c_str()),
            0);
  writeFile(co + "scripts/deps", "#!/bin/sh\necho 'scripts/deps ran'\n");
  writeFile(bin + "cmake", "#!/bin/sh\necho 'cmake ran' >&2\nexit 1\n");
  for (const std::string& f : {co + "scripts/deps", bin + "cmake"}) chmod(f.c_str(), 0755);
  const std::string processor = minutes(measured("everything: processor time", 1));
  const std::string waiting = "everything (`./scripts/test`: the program, the tools, the tests and the benchmarks): waiting";
  const std::string with4 = minutes(measured(waiting, 0)), with15 = minutes(measured(waiting, 1));
  struct {
    const char* jobs;
    const char* words;
  } cases[] = {{"3", "3 jobs"}, {"1", "1 job"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("JOBS=") + c.jobs);
    int status = -1;
    const std::string out = run("cd '" + top + "' && env -u CMAKE_BUILD_PARALLEL_LEVEL JOBS=" + c.jobs + " PATH='" + bin +
                                    "':\"$PATH\" co/scripts/test </dev/null",
                                &status);
    EXPECT_NE(status, 0) << out;
    const std::string first = "scripts/test builds everything (a first build: about " + processor +
                              " minutes of processor time), then runs the tests, with " + c.words + ".\n"
                              "Where it was measured: " + with4 + " minutes with 4 jobs, " + with15 +
                              " with 15, on 15 cores at a load of " + measuredLoad() + "; longer on a busier machine.\n";
    EXPECT_EQ(out.substr(0, first.size()), first) << out;
    EXPECT_NE(out.find("cmake ran"), std::string::npos) << out;
  }
  EXPECT_EQ(system(("rm -rf '" + top + "'").c_str()), 0);
}

// The README gives the figures scripts/test's first lines give, from the
// same table.
TEST(ScriptsTest, TheReadmeGivesItsBuildTimeAsMeasured) {
  std::string text = readFile(QVZ_SOURCE_DIR "/README.md");
  for (char& ch : text)
    if (ch == '\n') ch = ' ';
  for (size_t at = 0; (at = text.find("  ", at)) != std::string::npos;) text.erase(at, 1);
  const std::string waiting = "everything (`./scripts/test`: the program, the tools, the tests and the benchmarks): waiting";
  const std::string figures = "about " + minutes(measured("everything: processor time", 1)) + " minutes of processor time, " +
                              minutes(measured(waiting, 0)) + " minutes with 4 jobs and " + minutes(measured(waiting, 1)) + " with 15";
  EXPECT_NE(text.find("./scripts/test Its first lines say what it does and about how long a first build of everything takes: " + figures),
            std::string::npos)
      << figures;
}

}  // namespace
