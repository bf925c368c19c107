#pragma once
// The online code's clock (net_clock) as a test moves it: it starts at
// 100000 ms and stands still between the test's steps. Read by a guest's
// thread too.

#include <atomic>
#include <cstdint>

#include "join.h"
#include "platform.h"

struct FakeClock {
  static inline std::atomic<uint32_t> now{0};
  static uint32_t read() { return now; }
  FakeClock() {
    now = 100000;
    net_clock = read;
  }
  ~FakeClock() { net_clock = plat_ticks; }
};
