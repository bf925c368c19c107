#pragma once
// A token bucket: a level that earns `gain` units every `every_ms`
// milliseconds, up to `cap`, and is spent by what it limits. The online code
// has three, whose rates stand here side by side.

#include <cstdint>

struct BucketRate {
  int32_t cap;        // the most it holds
  int32_t gain;       // units earned ...
  uint32_t every_ms;  // ... every this many ms
};

// The host's reserve of game time for newcomers, in ms: what the game waits
// at a state's frame for guests that do not catch up and newcomers' time
// below the floor of a game, all of it, whoever's address; 4 s full, 1 ms
// back every 15 ms (8 s in a minute, and a turn's debt: the game keeps 50
// frames a second).
constexpr BucketRate BUCKET_RESERVE = {4000, 1, 15};
// What a newcomer let go for its silence had the reserve pay, given its
// address's next game back from one shared pool (admission.h), in ms: 2.5 s
// full (what a far friend's next game needs to outlive the cut a first game
// does), 1 ms back every 60 ms (1 s in a minute).
constexpr BucketRate BUCKET_COMEBACK = {2500, 1, 60};
// The lines of one kind in the online log: 10 in a row, then one a second.
constexpr BucketRate BUCKET_LOG_LINES = {10, 1, 1000};
// A sender of LAN announcements, in thousandths of a datagram: 24 at once,
// 64 a second.
constexpr BucketRate BUCKET_LAN_SENDER = {24 * 1000, 64, 1};

struct Bucket {
  int32_t level;  // below 0: a debt that is paid back before anything more is taken
  uint32_t at;    // when `level` was last brought up to date (ms, wrapping)
};

inline Bucket bucket_full(const BucketRate& r, uint32_t now) { return {r.cap, now}; }

// The level at `now`; the part of a step not yet earned is kept for later.
inline int32_t bucket_level(Bucket* b, const BucketRate& r, uint32_t now) {
  const uint32_t steps = (now - b->at) / r.every_ms;
  const int64_t level = b->level + int64_t(steps) * r.gain;
  if (level >= r.cap) {
    b->level = r.cap;
    b->at = now;
  } else {
    b->level = static_cast<int32_t>(level);
    b->at += steps * r.every_ms;
  }
  return b->level;
}

// Takes `units` when the level holds them.
inline bool bucket_take(Bucket* b, int32_t units) {
  if (b->level < units) return false;
  b->level -= units;
  return true;
}
