// Linked into the test binaries that open SDL (or start the program): their
// tests run on SDL's dummy drivers, however ctest or a user starts them.
// ctest's per-test environment cannot carry both variables through the
// discovery of Google Test cases, and without SDL_AUDIODRIVER a test would
// open the machine's real sound device. Set before any test starts, so
// every program a test starts inherits them too.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool kHeadless =
    setenv("SDL_VIDEODRIVER", "dummy", 1) == 0 && setenv("SDL_AUDIODRIVER", "dummy", 1) == 0;
}  // namespace
