#include "be_rig.h"

namespace be {

namespace {

const char* const kPages[] = {
    "be/9800.s", "be/a400.s", "be/ac00.s", "be/b000.s", "be/b400.s", "be/bc00.s", "be/c000.s", "be/c400.s", "be/c800.s",
    "be/cc00.s", "be/d000.s", "be/d400.s", "be/d800.s", "be/dc00.s", "be/e000.s", "be/e400.s", "be/e800.s", "bf/f000.s",
};

}  // namespace

const pagerig::Spec kSpec = {kPages, sizeof kPages / sizeof kPages[0], 0xBE, "QVZ BE OBJECT TEST   ", true};

}  // namespace be
