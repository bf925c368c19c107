#pragma once
// Finding hosted games: a waiting host announces itself twice a second by UDP
// broadcast on port 7847; the Join dialog and find-hosts listen and list them.

#include <cstdint>

constexpr int LAN_PORT = 7847;
// The discovery port the listener binds and the announcer sends to: LAN_PORT
// unless changed. 0 lets lan_listen take any free port, which lan_port then
// holds (so that several copies can search side by side, as tests do).
extern int lan_port;
// The listener's table. A game not listed yet takes the place of the one
// heard from least recently when the table is full; one sender address
// holds at most LAN_MAX_GAMES_PER_SENDER of it (a new game from a sender
// that has them all takes the place of its own stalest), so that a stranger
// announcing many games cannot hide the real ones. A game heard without a
// break for LAN_SETTLED_MS is not given up for a newcomer, so that many
// addresses announcing a game each cannot push out one listed for a while;
// the LAN_NEWCOMER_ROOM entries heard the shortest time always stay open to
// newcomers.
constexpr int LAN_MAX_GAMES = 16;
constexpr int LAN_MAX_GAMES_PER_SENDER = 4;
constexpr uint32_t LAN_SETTLED_MS = 3000;
constexpr int LAN_NEWCOMER_ROOM = 4;
// lan_poll reads at most this many datagrams a call, so a flood on the
// discovery port cannot hold up the dialog or the game that polls; what is
// left waits for the next call (or is dropped by the system). Where the
// system can, the listener's socket takes only datagrams that can be
// announcements, so that a flood of junk neither fills its queue nor uses
// up these reads.
constexpr int LAN_MAX_DATAGRAMS_PER_POLL = 64;
// A sender that sends more than LAN_SENDER_DATAGRAMS_PER_POLL datagrams,
// plus LAN_SENDER_DATAGRAMS_PER_S a second since the last poll, in one poll
// floods the port: its datagrams are dropped, by the socket where the
// system can, for LAN_BLOCK_MS, so that it cannot fill the queue and crowd
// out the announcements of others. At most LAN_MAX_BLOCKED senders are
// dropped at a time.
constexpr int LAN_SENDER_DATAGRAMS_PER_POLL = 24;
constexpr int LAN_SENDER_DATAGRAMS_PER_S = 64;
constexpr uint32_t LAN_BLOCK_MS = 10000;
constexpr int LAN_MAX_BLOCKED = 16;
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

int lan_best_address(char* buf, int size, int* radmin);
void lan_announce(int port, int total, int joined);
void lan_announce_stop();
int lan_listen();
int lan_poll(lan_game* out, int max);
void lan_listen_stop();

// The 40-byte announcement; exposed for tests.
constexpr int LAN_ANNOUNCE_SIZE = 40;
void lan_build_announce(uint8_t* out, int port, int total, int joined, const char* name);
// The order of the list: Radmin games, then ordinary ones, then loopback;
// within a group by address text.
void lan_sort(lan_game* games, int count);
