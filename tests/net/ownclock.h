#pragma once
// Time as the measuring thread itself spent it. A machine busy with other
// work keeps a thread that could run waiting for a processor, which says
// nothing about the code under test: a freeze shows as time spent working or
// blocked in a call, and that is what these clocks count. Where the system
// does not tell the wait (outside Linux) they are the wall clock.

#include <cstdint>
#include <cstdio>

#include "platform.h"

// How long this thread has waited, ready to run, for a processor (ms).
inline uint32_t threadWaitMs() {
  FILE* f = fopen("/proc/thread-self/schedstat", "r");
  if (!f) return 0;
  unsigned long long run = 0, wait = 0;
  int got = fscanf(f, "%llu %llu", &run, &wait);
  fclose(f);
  return got == 2 ? static_cast<uint32_t>(wait / 1000000) : 0;
}

// A stopwatch of the thread's own time: the wall clock less its waits for a
// processor.
struct OwnClock {
  uint32_t wall0 = plat_ticks();
  uint32_t wait0 = threadWaitMs();
  uint32_t ms() const {
    uint32_t wall = plat_ticks() - wall0, wait = threadWaitMs() - wait0;
    return wall > wait ? wall - wait : 0;
  }
};
