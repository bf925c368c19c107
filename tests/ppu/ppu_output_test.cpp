// Windows, colour math, brightness and the frame copy.
#include <gtest/gtest.h>

#include "ppu_test_util.h"
