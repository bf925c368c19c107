#pragma once
// What the online fuzz targets share: a machine that can be saved and
// loaded, a clock the input moves, and the bytes of a peer on a real
// loopback connection and in datagrams.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fnv.h"
#include "lan.h"
#include "online.h"
#include "platform.h"
#include "snes.h"
#include "../support/tiny_rom.h"

namespace fuzznet {

// The CPU of the spinning image stops (STP in place of its loop): what the
// online code sees of a frame is the same, and one costs little.
inline Snes* newMachine() {
  static std::vector<uint8_t> rom = [] {
    std::vector<uint8_t> r = tinyRom();
    r[2] = 0xDB;
    return r;
  }();
  Snes* s = snes_init();
  if (!snes_loadRom(s, rom.data(), static_cast<int>(rom.size()))) __builtin_trap();
  return s;
}

// The clock of the bounds: moved only by the input.
inline uint32_t g_now = 1000000;
inline uint32_t fakeClock() { return g_now; }

constexpr uint32_t kRomCrc = 0x51A7E3C1;

// Once per process: nothing printed (the net module logs every refusal),
// the fake clock, and announcements that go only to a port of our own.
inline void setUp() {
  signal(SIGPIPE, SIG_IGN);
  fflush(stdout);
  if (!freopen("/dev/null", "w", stdout)) __builtin_trap();
  net_clock = fakeClock;
  net_rom_crc = kRomCrc;
  net_loopback_only = true;
  lan_loopback_only = 1;
  static PlatSocket sink = plat_udp_socket();
  if (!plat_bind(sink, 0x7F000001, 0)) __builtin_trap();
  lan_port = plat_local_port(sink);
}

// The joins that caught up (a guest taken after the host's frames, then
// started), said as a run ends: fuzz.sh checks that the seeds reach one.
inline int g_caughtUp = 0;
inline void reportCaughtUp() { fprintf(stderr, "fuzz: joins caught up: %d\n", g_caughtUp); }

inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t get32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline std::vector<uint8_t> message(uint8_t type, const uint8_t* payload, uint32_t len) {
  std::vector<uint8_t> m(5 + len);
  m[0] = type;
  put32(m.data() + 1, len);
  if (len) memcpy(m.data() + 5, payload, len);
  return m;
}

// The hash a guest confirms a state with, outside the coverage the fuzzer
// follows: its loop is the same for every state and would cost as much as
// the rest of a run.
__attribute__((noinline, no_sanitize("coverage"))) inline uint32_t stateHash(const uint8_t* payload, uint32_t len) {
  return fnv1a32(payload, len);
}

// A guest's question whether the host catches it up, for this ROM, with
// the port of its answer.
inline std::vector<uint8_t> question(int back) {
  std::vector<uint8_t> q = {'Q', 'V', 'Z', '3', 'C', 'A', 'N', '?', 0, 0, 0, 0,
                            static_cast<uint8_t>(back), static_cast<uint8_t>(back >> 8)};
  put32(q.data() + 8, kRomCrc);
  return q;
}

// A datagram socket on a port of its own on loopback, non-blocking.
inline PlatSocket udpSocket() {
  const PlatSocket s = plat_udp_socket();
  if (s == PLAT_NO_SOCKET || !plat_bind(s, 0x7F000001, 0) || !plat_set_nonblocking(s, true)) __builtin_trap();
  return s;
}

// Reads the datagrams that have arrived; none is kept.
inline void drainDatagrams(PlatSocket s) {
  uint8_t buf[64];
  size_t got = 0;
  uint32_t from = 0;
  while (plat_recvfrom(s, buf, sizeof buf, &got, &from)) {
  }
}

// A guest's genuine hello for this ROM.
inline std::vector<uint8_t> hello() {
  uint8_t p[12] = {'Q', 'V', 'Z', '3', 'N', 'E', 'T', '1'};
  put32(p + 8, kRomCrc);
  return message(MSG_HELLO, p, sizeof p);
}

// A loopback socket connecting to port, non-blocking: a listener whose
// queue is full leaves it on its way.
inline int connectTo(int port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(0x7F000001);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    close(s);
    return -1;
  }
  return s;
}

// Sends what the socket takes now; a peer gone or a full buffer ends it.
inline void sendSome(int s, const uint8_t* data, size_t len) {
  while (len > 0) {
    ssize_t r = send(s, data, len, MSG_NOSIGNAL);
    if (r <= 0) return;
    data += r;
    len -= static_cast<size_t>(r);
  }
}

// Reads what has arrived; appended to got when given.
inline void drain(int s, std::vector<uint8_t>* got = nullptr) {
  uint8_t buf[65536];
  for (;;) {
    ssize_t r = recv(s, buf, sizeof buf, 0);
    if (r <= 0) return;
    if (got) got->insert(got->end(), buf, buf + r);
  }
}

}  // namespace fuzznet
