#pragma once
// The program: start-up, then exactly one mode. Its executables differ only
// in the ROM digest they accept (main.cpp, testcfg_main.cpp).

#include <cstdint>

// Returns the process exit status.
int runProgram(int argc, char** argv, uint32_t romDigest);
