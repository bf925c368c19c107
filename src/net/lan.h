#pragma once
// LAN discovery: a waiting host announces its game by UDP broadcast twice a
// second; the Join dialog and find-hosts listen and list what they hear.

#include <cstdint>

#include "bucket.h"

constexpr int LAN_PORT = 7847;
// The discovery port the listener binds and the announcer sends to: LAN_PORT
// unless changed. 0 lets lan_listen take any free port, which lan_port then
// holds (so that several copies can search side by side, as tests do).
extern int lan_port;
// The listener hears LAN_MAX_HEARD games, shares their places among the
// senders (addresses) rather than the games, so that announcing more or
// faster earns a sender no place, and lists LAN_MAX_GAMES of them.
constexpr int LAN_MAX_GAMES = 16;
constexpr int LAN_MAX_HEARD = 64;
constexpr int LAN_MAX_GAMES_PER_SENDER = 4;
// The datagrams a sender may send at once; one over the rate of
// BUCKET_LAN_SENDER floods the port.
constexpr int LAN_SENDER_BURST = BUCKET_LAN_SENDER.cap / 1000;
constexpr int LAN_MAX_PLAYERS = 2;  // the most players an announced game can have

struct lan_game {
  char addr[32], name[32];
  int port, total, joined, radmin;
  uint32_t seen;
};

extern int lan_loopback_only;
// The clock of the listener and the announcer (milliseconds, wrapping): plat_ticks unless a test
// puts its own in place.
extern uint32_t (*lan_clock)();

int lan_best_address(char* buf, int size, int* radmin);
// ip (host order) as dotted text.
void lan_format_ip(char* buf, int size, uint32_t ip);
void lan_announce(int port, int total, int joined);
void lan_announce_stop();
int lan_listen();
// Copies at most max games out: when more are heard, those a short list
// shows (one of each sender's a round, the games heard longest first).
int lan_poll(lan_game* out, int max);
// The games the last poll heard, whether or not they fitted its list.
int lan_heard();
void lan_listen_stop();

// The 40-byte announcement; exposed for tests.
constexpr int LAN_ANNOUNCE_SIZE = 40;
void lan_build_announce(uint8_t* out, int port, int total, int joined, const char* name);
// The order of the list: Radmin games, then ordinary ones, then loopback;
// within a group by address text.
void lan_sort(lan_game* games, int count);
