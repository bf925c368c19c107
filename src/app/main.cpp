// The shipped program, which accepts the Quillmoor 3 (USA) image.
#include "program.h"
#include "romfile.h"

int main(int argc, char** argv) { return runProgram(argc, argv, kRomDigest); }
