// The test configuration: the same program accepting the synthetic image of
// tools/mkrom instead (QVZ_TEST_DIGEST, from the build).
#include "program.h"

int main(int argc, char** argv) { return runProgram(argc, argv, QVZ_TEST_DIGEST); }
