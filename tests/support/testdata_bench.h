#pragma once
// The main() of a benchmark that reads the public test data: a benchmark
// that was asked for but could not run for lack of its data (missing, or
// not loadable) sets td_benchCannotRun, and the run then ends with status 1.

#include <benchmark/benchmark.h>

#include "testdata.h"

inline bool td_benchCannotRun = false;

inline int td_benchMain(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return td_benchCannotRun ? 1 : 0;
}
