// libFuzzer target: the LAN listener and the announcements eight senders
// (127.0.0.1 to 127.0.0.8) send it as real datagrams while the clock moves.
// The input is a script of datagrams (raw, or behind the announcement's
// first bytes, which the socket's filter looks for), clock steps and polls;
// each poll's list must be what the listener promises whatever it heard.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

#include "fuzz_net.h"

using namespace fuzznet;

namespace {

struct Fixture {
  PlatSocket senders[8];
  Fixture() {
    setUp();
    lan_clock = fakeClock;
    for (int i = 0; i < 8; i++) {
      senders[i] = plat_udp_socket();
      if (senders[i] == PLAT_NO_SOCKET || !plat_bind(senders[i], 0x7F000001 + i, 0)) __builtin_trap();
      plat_set_nonblocking(senders[i], true);
    }
  }
};

// What a list of heard games may hold: printable names, joinable games of
// the senders there are, no sender beyond its share, no game twice.
void check(const lan_game* games, int count, int max) {
  if (count < 0 || count > max || count > LAN_MAX_HEARD || lan_heard() > LAN_MAX_HEARD || lan_heard() < count)
    __builtin_trap();
  int per[8] = {};
  for (int i = 0; i < count; i++) {
    const lan_game& g = games[i];
    if (memchr(g.name, 0, sizeof g.name) == nullptr || memchr(g.addr, 0, sizeof g.addr) == nullptr) __builtin_trap();
    for (const char* c = g.name; *c; c++)
      if (*c < 0x20 || *c > 0x7E) __builtin_trap();
    if (g.port <= 0 || g.port > 65535 || g.total < 1 || g.total > LAN_MAX_PLAYERS || g.joined < 0 || g.joined > g.total)
      __builtin_trap();
    unsigned a, b, c, d;
    if (sscanf(g.addr, "%u.%u.%u.%u", &a, &b, &c, &d) != 4 || a != 127 || b != 0 || c != 0 || d < 1 || d > 8)
      __builtin_trap();
    if (++per[d - 1] > LAN_MAX_GAMES_PER_SENDER) __builtin_trap();
    for (int k = 0; k < i; k++)
      if (!strcmp(games[k].addr, g.addr) && games[k].port == g.port) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  FuzzedDataProvider in(data, size);
  // Far past the last run: every game of it has aged out, every block run
  // out.
  g_now += 1000000;
  lan_listen_stop();
  lan_port = 0;
  if (lan_listen() != 0) __builtin_trap();
  lan_game games[LAN_MAX_HEARD + 1];
  // A poll first empties what an earlier run left in the queue.
  lan_poll(games, LAN_MAX_HEARD);
  for (int step = 0; step < 512 && in.remaining_bytes() > 0; step++) {
    const uint8_t op = in.ConsumeIntegral<uint8_t>();
    const PlatSocket from = f.senders[op & 7];
    switch (op >> 3 & 7) {
      case 0:
      case 1:
      case 2: {
        // An announcement: its first bytes, then the input's.
        uint8_t msg[LAN_ANNOUNCE_SIZE + 24] = {'Q', 'V', 'Z', '3'};
        const size_t len = in.ConsumeIntegralInRange<size_t>(4, sizeof msg);
        const size_t got = in.ConsumeData(msg + 4, len - 4);
        plat_sendto(from, msg, 4 + got, 0x7F000001, lan_port);
        break;
      }
      case 3: {
        // A game's announcement as a host sends it, said again and again.
        uint8_t msg[LAN_ANNOUNCE_SIZE];
        const int port = in.ConsumeIntegral<uint16_t>();
        const int total = in.ConsumeIntegralInRange<int>(0, 3);
        const int joined = in.ConsumeIntegralInRange<int>(0, 3);
        const std::string name = in.ConsumeRandomLengthString(40);
        lan_build_announce(msg, port, total, joined, name.c_str());
        const int times = in.ConsumeIntegralInRange<int>(1, 64);
        for (int i = 0; i < times; i++) plat_sendto(from, msg, sizeof msg, 0x7F000001, lan_port);
        break;
      }
      case 4: {
        const std::vector<uint8_t> raw = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 300));
        plat_sendto(from, raw.data(), raw.size(), 0x7F000001, lan_port);
        break;
      }
      case 5:
        g_now += in.ConsumeIntegral<uint16_t>();
        break;
      case 6: {
        const int max = in.ConsumeIntegralInRange<int>(0, LAN_MAX_HEARD);
        check(games, lan_poll(games, max), max);
        break;
      }
      case 7:
        // The Join dialog closed and opened again.
        lan_listen_stop();
        if (lan_listen() != 0) __builtin_trap();
        break;
    }
  }
  check(games, lan_poll(games, LAN_MAX_GAMES), LAN_MAX_GAMES);
  return 0;
}
