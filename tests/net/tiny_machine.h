// A machine of the spinning image with its first frame run: what the online
// tests host and join with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "snes.h"
#include "../support/tiny_rom.h"

inline Snes* tinyMachine() {
  static std::vector<uint8_t> rom = tinyRom();
  Snes* s = snes_init();
  EXPECT_TRUE(snes_loadRom(s, rom.data(), static_cast<int>(rom.size())));
  snes_runFrame(s);
  return s;
}
