#pragma once
// Finding hosted games: a waiting host announces itself twice a second by UDP
// broadcast on port 7847; the Join dialog and find-hosts listen and list them.

#include <cstdint>

#include "bucket.h"

constexpr int LAN_PORT = 7847;
// The discovery port the listener binds and the announcer sends to: LAN_PORT
// unless changed. 0 lets lan_listen take any free port, which lan_port then
// holds (so that several copies can search side by side, as tests do).
extern int lan_port;
// The listener's table of the games it hears, LAN_MAX_HEARD of them, several
// times the LAN_MAX_GAMES lines of the Join list: a few addresses announcing
// a game each (as many real hosts would) fill that list, but a new host is
// still heard, find-hosts lists it, and the Join dialog says that more games
// are announced than it shows. The table's places are shared among the
// senders (addresses), not among the games: one sender holds at most
// LAN_MAX_GAMES_PER_SENDER (a new game from a sender that has them all takes
// the place of its own stalest), and a new game comes into a full table
// only in place of a game of a sender that holds at least two more than its
// own. How often, or how many games, a sender announces thus earns it no
// place another sender needs, and a game that is heard is not pushed out by
// senders that hold no more than it; between senders that hold as many
// each, a full table takes no new game (as many addresses announcing a game
// each look like as many hosts).
constexpr int LAN_MAX_GAMES = 16;
constexpr int LAN_MAX_HEARD = 64;
constexpr int LAN_MAX_GAMES_PER_SENDER = 4;
// lan_poll reads at most this many datagrams a call, enough to empty the
// listener's socket queue (of LAN_RECV_BUFFER bytes where the system allows
// it), so that a flood finds no queue full of its own datagrams where the
// real hosts' would go; the bound keeps a flood from holding up the dialog
// or the game that polls. Where the system can, the listener's socket takes
// only datagrams that can be announcements, so that a flood of junk neither
// fills its queue nor uses up these reads.
constexpr int LAN_MAX_DATAGRAMS_PER_POLL = 2048;
constexpr int LAN_RECV_BUFFER = 512 * 1024;
// Each sender may send LAN_SENDER_DATAGRAMS_PER_S datagrams a second, and
// LAN_SENDER_BURST at once: several times what a PC announcing its games
// twice a second from several adapters sends. One that sends more floods
// the port: its datagrams are dropped, by the socket where the system can,
// for LAN_BLOCK_MS, so that it cannot fill the queue and crowd out the
// announcements of others, and its games give up their places to any new
// game. The rate is measured over time, not per poll: however many senders
// share a poll's reads, each one that sends faster than that is found, and
// what a poll finds queued is weighed against the time since the poll
// before, so that a listener that paused keeps the hosts it heard while it
// did not look. LAN_MAX_SENDERS senders are followed at a time (the
// one heard from least recently gives up its record), and at most
// LAN_MAX_BLOCKED are dropped at a time (a full list gives up its oldest).
constexpr int LAN_SENDER_BURST = BUCKET_LAN_SENDER.cap / 1000;
constexpr int LAN_SENDER_DATAGRAMS_PER_S = BUCKET_LAN_SENDER.gain * 1000 / static_cast<int>(BUCKET_LAN_SENDER.every_ms);
constexpr int LAN_MAX_SENDERS = 64;
constexpr uint32_t LAN_BLOCK_MS = 10000;
constexpr int LAN_MAX_BLOCKED = 64;
constexpr int LAN_MAX_PLAYERS = 2;  // the most players an announced game can have

struct lan_game {
  char addr[32];
  char name[32];
  int port;
  int total;
  int joined;
  int radmin;
  uint32_t seen;
};

extern int lan_loopback_only;
// The listener's clock (milliseconds, wrapping): plat_ticks unless a test
// puts its own in place.
extern uint32_t (*lan_clock)();

int lan_best_address(char* buf, int size, int* radmin);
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
