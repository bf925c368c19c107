#pragma once
// Online co-op: two PCs run the same machine in lockstep over TCP. The host
// sends its running machine as a save state and the guest confirms it; then
// both sides exchange their buttons a few frames ahead and compare a work-RAM
// hash every 120 frames.

#include <cstddef>
#include <cstdint>

#include "platform.h"

struct Snes;

enum NetState { NET_OFF = 0, NET_HOST_WAITING = 1, NET_PLAYING = 2, NET_LOST = 3 };

// MSG_HAVE_STATE (guest to host, 4 bytes: the FNV-1a of the state message's
// payload) says the guest has loaded the state. A guest of the first
// handshake (hello, state, lockstep) says it with its first input instead,
// which the host takes only under the same bounds: after the guest's side
// has acknowledged the state's last byte, and within NET_CONFIRM_MS of it.
// MSG_JOINED (host to guest, empty) says the host has taken the guest into
// the game; a guest waits for it (or, from a host of an earlier build, for
// the host's first input) before it plays. A peer of an earlier build skips
// both as unknown messages.
enum NetMsg : uint8_t {
  MSG_HELLO = 1,
  MSG_STATE = 2,
  MSG_INPUT = 3,
  MSG_HASH = 4,
  MSG_BYE = 5,
  MSG_HAVE_STATE = 6,
  MSG_JOINED = 7
};

constexpr int NET_DEFAULT_PORT = 7845;
constexpr int NET_RX_SIZE = 65536;
constexpr uint32_t NET_MAX_PAYLOAD = 0x4000000;  // 64 MiB
// A partner whose input for the awaited frame has not come this long after we
// began to wait for it is treated as gone. Other messages (hashes) do not
// count, so a peer that only keeps the line alive cannot freeze the game.
constexpr uint32_t NET_SILENCE_MS = 10000;
// A partner that sends its inputs just often enough to stay inside that
// bound is dropped too: when fewer than NET_SLOW_MIN_FPS frames a second ran
// in the last NET_SLOW_WINDOW_MS and the game spent most of that time
// waiting for the partner's input. The caller's own slowness (a busy
// machine, a dragged window) is not held against the partner. An honest
// partner on a far link plays on down to 5 frames a second (a round trip of
// 1.2 s at the default delay of 3, or a loaded PC with a lossy link), while
// one that drips a few inputs a second is ended.
constexpr uint32_t NET_SLOW_WINDOW_MS = 20000;
constexpr uint32_t NET_SLOW_MIN_FPS = 4;
// A call of net_next_frame that comes more than this after the one before
// it, while the game waits for the partner: this side itself was away (a
// dialog, a dragged window, a busy machine), and the time beyond this does
// not count as the partner's.
constexpr uint32_t NET_OWN_GAP_MS = 100;
// A partner that joined while the host's budgets below were spent gets this
// shorter bound for its silence (and, on the way in, for its whole state and
// confirmation, so its join puts the game back at most this far), until it
// has played NET_TRUSTED_FRAMES frames.
constexpr uint32_t NET_SUSPECT_WINDOW_MS = 2000;
constexpr uint32_t NET_TRUSTED_FRAMES = 600;
// How the wait for the partner shows in the status line: after this long.
constexpr uint32_t NET_HOLD_SHOWN_MS = 1000;
// The status line also says when the partner held the game over the last
// NET_PACE_WINDOW_MS, and how many frames a second ran: when fewer than
// NET_HELD_FPS ran in the time this side was there to play them and the
// waits for the partner's input make up at least half of the time lost.
// Two sound clocks that make the faster side wait a few milliseconds a frame
// are no hold: the game runs at full pace. When the round trip of the link
// alone keeps the game below full pace, the status says so and names the
// input delay that covers it.
constexpr uint32_t NET_PACE_WINDOW_MS = 5000;
constexpr double NET_HELD_FPS = 54;
// The hello of each connecting guest must arrive whole within this. Up to
// NET_MAX_PENDING hellos are read at once, a little at a time, once per
// frame, so the game never waits for them and slow connections cannot keep
// a real guest out. When all are taken, a new connection gets a slot from an
// address that holds several whose hello is still on its way (its oldest
// such slot); failing that, a connection from an address that holds none
// takes the slot whose state has gone out slowest, if it has gone slower
// than NET_SLOW_LINK; otherwise the new connection is refused.
constexpr int NET_HELLO_DEADLINE_MS = 5000;
constexpr int NET_MAX_PENDING = 16;
constexpr int NET_LISTEN_BACKLOG = 16;
// The state goes to each guest whose hello was good a piece per frame, while
// the host's game runs on (several at once, so guests that never read cannot
// queue a real one out); the first guest that confirms it has it all joins,
// the host's machine goes back to the state that guest got and the lockstep
// starts from it. That the socket took the whole state proves nothing: it
// fits into the socket buffers of a guest that reads none of it. The state
// must reach the guest within the time it takes at a slow link (NET_SLOW_LINK
// bytes a second) plus a margin, and the guest's confirmation must follow
// within NET_CONFIRM_MS (a round trip and the load) of the moment the guest's
// side acknowledged the last byte, or the guest is dropped: a guest cannot
// choose how far the host's game goes back.
constexpr uint32_t NET_SLOW_LINK = 64 * 1024;
constexpr uint32_t NET_STATE_SEND_MARGIN_MS = 3000;
constexpr uint32_t NET_CONFIRM_MS = 2000;
uint32_t net_state_send_ms(uint32_t bytes);
// Refused connections are logged at most this many in a burst, then one a
// second, so a flood of them cannot grow the log without bound.
constexpr int NET_LOG_BURST = 10;
constexpr uint32_t NET_LOG_REFILL_MS = 1000;
// Joins from one address: at most NET_JOIN_BURST in a row, then one each
// NET_JOIN_REFILL_MS; a good hello beyond that is refused before the state
// goes out. Each join may put the host's game back, and prints its lines. A
// state that went out and was never confirmed counts as a join.
constexpr int NET_JOIN_BURST = 3;
constexpr uint32_t NET_JOIN_REFILL_MS = 10000;
// States on their way to one address at a time (each holds its slot until
// the guest confirms it or its bound has passed).
constexpr int NET_SENDS_PER_ADDR = 2;
// Budgets of the whole host, over all addresses, each per
// NET_BUDGET_WINDOW_MS (spent ones come back evenly over that time): the
// time partners that have not yet played NET_TRUSTED_FRAMES frames held the
// game waiting for their input, the game time joins put the game back, and
// the joins. While one is spent, a newcomer gets the short bound, and only
// from an address that has cost the host nothing in the window and said
// hello at most NET_PEER_HELLOS times in it (a player trying again, not a
// program); while one is spent twice over, only from such an address whose
// guest has played in the window. A join whose state went out before and that would put the game
// back further than the short bound is dropped while the rewinds' budget is
// spent. The time one partner holds the game counts up to
// NET_SILENCE_MS, so that one partner cannot shut out the next for minutes.
constexpr uint32_t NET_BUDGET_WINDOW_MS = 60000;
constexpr uint32_t NET_HOST_HOLD_MS = 4000;
constexpr uint32_t NET_HOST_REWIND_MS = 6000;
constexpr uint32_t NET_HOST_JOINS = 12;
constexpr uint32_t NET_PEER_HELLOS = 10;
// The addresses the host remembers: those that said hello. A newcomer takes
// the place of one not seen in the budget window, else of the newest one
// that has said hello only once and cost nothing, so that a stream of new
// addresses makes room among itself and not by pushing out the others.
constexpr int NET_PEERS = 64;
// The input delay a host may ask for.
constexpr int NET_MIN_DELAY = 1;
constexpr int NET_MAX_DELAY = 30;
// A guest waits this long in all, once connected, for the host's state and
// for the host to take it into the game, so a host that dribbles bytes (or
// announces a game it never sends) cannot hold it longer.
constexpr int NET_STATE_WAIT_MS = 15000;
// Of that, at most this long for the host to take it in once it has the state.
constexpr int NET_JOINED_WAIT_MS = 5000;

struct NetPending {
  PlatSocket sock;
  uint32_t ip;  // the other end's address
  uint8_t hello[17];
  int len;
  uint32_t deadline;  // for the hello, then for the state once it goes out
  uint8_t* out;       // the whole state message once the hello was good
  uint32_t out_len, out_done;
  uint32_t out_hash;      // FNV-1a of the state message's payload
  uint32_t out_frames;    // the machine's frame count in the state
  uint32_t out_ms;        // when the state went out
  bool delivered;         // the guest's side has acknowledged the whole state
  bool strict;            // on the short bound (a budget of the host was spent)
  uint8_t answer[11];     // the guest's MSG_HAVE_STATE, or its first input
  int answer_len;
};

// A budget: what was spent, as of a time.
struct NetBudget {
  uint32_t spent;
  uint32_t at;
};

// What the host remembers of an address that said hello.
struct NetPeer {
  uint32_t ip;
  uint32_t first_ms;  // its first hello
  uint32_t seen_ms;   // its last hello
  int hellos;
  int join_tokens;
  uint32_t join_refill_ms;
  bool told_too_often;  // a refusal for joining too often has been logged
  bool told_short;      // a refusal for the host's budgets has been logged
  // When its guest last cost the host (held the game, put it back for a
  // guest who left, took a state and never confirmed it); 0: never.
  uint32_t cost_ms;
  uint32_t played_ms;  // when its guest last left having cost nothing; 0: never
  NetBudget hello_rate;  // its hellos, as a budget of NET_PEER_HELLOS a window
};

// Lines of one kind: at most NET_LOG_BURST in a row, then one per
// NET_LOG_REFILL_MS; the ones left out are counted in the next.
struct NetLog {
  int tokens;
  uint32_t refill_ms;
  uint32_t skipped;
};

// The last frames the lockstep ran: when, and how long the game waited for
// the partner's input before each (enough for the slow rule's window at
// full pace, so that no rate is capped by the record).
constexpr int NET_RATE_FRAMES = 2048;

struct Net {
  NetState state;
  bool is_host;
  int delay;
  uint32_t frame;
  uint32_t sent_upto;
  uint32_t remote_upto;  // the frame whose input the partner sends next
  uint16_t local[256];
  uint16_t remote[256];
  bool have_remote[256];
  uint32_t desyncs;
  uint32_t hash_frame;
  char status[128];
  char wait_status[96];
  int port;
  PlatSocket listen_sock, sock;
  uint8_t rx[NET_RX_SIZE];
  int rx_len;
  uint32_t my_hash[64], their_hash[64];
  uint32_t my_hash_frame[64], their_hash_frame[64];
  bool waiting;            // the awaited frame's input is missing (lockstep)
  uint32_t wait_since_ms;  // since when, less the time this side was away
  uint32_t last_call_ms;   // the last call of net_next_frame
  char play_status[128];   // the status line while the game is not held
  uint32_t lock_since_ms;  // when the lockstep began
  uint32_t ran_at[NET_RATE_FRAMES], waited_ms[NET_RATE_FRAMES];
  uint32_t ran_count;
  bool suspect;      // the partner is on the short bound
  uint32_t peer_ip;  // the host's partner
  uint32_t hold_charged;  // charged to the hold budget for this partner
  uint32_t wait_charged;  // of that, for the current wait
  // Frames the host's game went back when this guest joined.
  uint32_t rewound_frames;
  // The host's connections whose hello is being read or whose state is on
  // its way, oldest first.
  NetPending pend[NET_MAX_PENDING];
  int pend_count;
  NetPeer peers[NET_PEERS];
  NetBudget hold_budget, rewind_budget, join_budget;
  NetLog refusals;  // refused and dropped connections
  NetLog joins;     // "connected" and "connection lost"
};

extern uint32_t net_rom_crc;
extern bool net_loopback_only;
// The clock of the bounds above (milliseconds, wrapping); plat_ticks unless a
// test puts its own in place. Sends that wait for room use plat_ticks.
extern uint32_t (*net_clock)();
// The round trip of the partner's connection in ms (-1: unknown);
// plat_round_trip_ms unless a test puts its own in place.
extern int (*net_round_trip)(PlatSocket);

bool net_startup();
// Port 0 listens on any free port, which n->port then holds.
bool net_host_listen(Net* n, int port, int delay);
bool net_host_poll(Net* n, Snes* snes);
bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms);
bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2);
void net_after_frame(Net* n, Snes* snes);
void net_close(Net* n);

// 32-bit FNV-1a over the 131,072 bytes of work RAM.
uint32_t ram_hash(const uint8_t* ram);

// A port number: decimal digits only, 1 to 65535.
bool net_port_number(const char* text, int* port);
// Splits "host[:port]" into its parts (port "7845" when none is given).
// False when the text does not fit the buffers.
bool net_split_address(const char* address, char* host, size_t hostSize, char* port,
                       size_t portSize);
// Starts the lockstep on an already connected socket (used by the handshakes
// and by tests that build the connection themselves).
void net_begin_lockstep(Net* n, PlatSocket sock, bool is_host, int delay);
