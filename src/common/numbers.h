#pragma once
// The numbers the front end's parts share: the console's frame time, the
// online game's port and input delay with their ranges, and the one rule by
// which a number the player gives is read, on the command line, in
// settings.ini, in the Host and Join dialogs and in a join address.

#include <cerrno>
#include <climits>
#include <cstdlib>

// The NTSC console's frame rate, and its frame time in ms.
constexpr double FRAME_RATE = 60.0988;
constexpr double FRAME_MS = 1000 / FRAME_RATE;

// The TCP port a hosted game listens on unless another is given.
constexpr int NET_DEFAULT_PORT = 7845;
constexpr int NET_MIN_PORT = 1;
constexpr int NET_MAX_PORT = 65535;
// Frames of input delay, the host's choice: 2 suits a partner in the same
// city, 3-4 one far away; 30, the largest, is the one named for a line that
// would need more (the nearest full pace it comes to).
constexpr int NET_DEFAULT_DELAY = 3;
constexpr int NET_MIN_DELAY = 1;
constexpr int NET_MAX_DELAY = 30;

// A number of lo..hi, read whole or not at all: blanks around it, an
// optional sign and decimal digits, nothing else ("3333abc" is not port
// 3333, and a number past long's range cannot wrap into the range).
inline bool numberIn(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  errno = 0;
  const long n = strtol(text, &end, 10);
  if (end == text || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') end++;
  if (*end || n < lo || n > hi) return false;
  *out = n;
  return true;
}

// A number in int's range.
inline bool wholeNumber(const char* text, long* out) { return numberIn(text, INT_MIN, INT_MAX, out); }

// A TCP port, and an input delay, of their ranges.
inline bool net_port_number(const char* text, int* port) {
  long n = 0;
  if (!numberIn(text, NET_MIN_PORT, NET_MAX_PORT, &n)) return false;
  *port = static_cast<int>(n);
  return true;
}
inline bool net_delay_number(const char* text, int* delay) {
  long n = 0;
  if (!numberIn(text, NET_MIN_DELAY, NET_MAX_DELAY, &n)) return false;
  *delay = static_cast<int>(n);
  return true;
}
