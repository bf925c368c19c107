#pragma once
// Online co-op: two PCs run the same machine in lockstep over TCP. The host
// sends its running machine as a save state and the guest confirms it; then
// both sides exchange their buttons a few frames ahead and compare a work-RAM
// hash every 120 frames.

#include <cstddef>
#include <cstdint>

#include "numbers.h"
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
// both as unknown messages. MSG_BYE may carry a reason, up to NET_REASON_MAX
// printable ASCII bytes: why the host turns a guest away (sent instead of
// the state) or why a side drops its partner; an earlier build takes it as
// a plain goodbye in a game, and as a wrong answer instead of the state.
enum NetMsg : uint8_t {
  MSG_HELLO = 1,
  MSG_STATE = 2,
  MSG_INPUT = 3,
  MSG_HASH = 4,
  MSG_BYE = 5,
  MSG_HAVE_STATE = 6,
  MSG_JOINED = 7
};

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
// Who gets in, and what a newcomer may cost: see docs/online-admission.md.
// Guests that do not stay may cost the host's game at most a seventh of its
// time, beyond a first NET_RESERVE_MS. The host keeps a reserve of game time, full at NET_RESERVE_MS, that
// grows by 1 ms every NET_RESERVE_RATE ms and pays for what a guest that
// leaves or is dropped before it has played NET_TRUSTED_FRAMES frames cost
// the game: the time from its state going out to its end, less the frames
// the game kept meanwhile. A newcomer's state goes out while the reserve
// holds NET_TURN_MS (a good hello waits in its place for that); until the
// newcomer has played NET_TRUSTED_FRAMES frames it may hold the game for one
// input as long as the reserve holds (NET_TURN_MS to NET_RESERVE_MS: what it
// held at the join, growing as it comes back while the newcomer plays). Its
// address pays too: it waits NET_RESERVE_RATE times what its guests cost in
// the last NET_MEMORY_MS (a first drop for silence excepted), and among the
// guests waiting, those whose address's last try ended in play go first,
// then those turned away at no cost (a player trying again), then the
// unknown, then those whose last try cost the host.
constexpr uint32_t NET_RESERVE_MS = NET_SILENCE_MS;
constexpr uint32_t NET_RESERVE_RATE = 6;
constexpr uint32_t NET_TURN_MS = 1300;
constexpr uint32_t NET_MEMORY_MS = 300000;
constexpr uint32_t NET_TRUSTED_FRAMES = 600;
// A guest that left after this many frames, having cost less than a second,
// played: its address goes first the next time.
constexpr uint32_t NET_PLAYED_FRAMES = 120;
// A good hello waits for its turn at most this long (the reserve fills to
// NET_TURN_MS within it, so it is only reached while better guests go first).
constexpr uint32_t NET_TURN_WAIT_MS = NET_TURN_MS * NET_RESERVE_RATE + 2000;
// The short bounds: the slow rule's window for a partner that joined with
// less than a full reserve, and the whole state and confirmation of a guest
// whose address's last try cost the host.
constexpr uint32_t NET_SUSPECT_WINDOW_MS = 2000;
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
// NET_MAX_PENDING connections are read at once, a little at a time, once per
// frame, so the game never waits for them. When all places are taken, a new
// connection takes one: from an address that holds several whose hello is
// still on its way (its oldest), else one whose hello has not come whole
// within NET_HELLO_GIVE_UP_MS (an honest one is whole in a round trip),
// else one whose address stands worse than the newcomer's (see the rule
// above), else, for an address that holds none, the state that has gone out
// slowest if it has gone slower than NET_SLOW_LINK; otherwise the new
// connection is refused.
constexpr int NET_HELLO_DEADLINE_MS = 5000;
constexpr uint32_t NET_HELLO_GIVE_UP_MS = 2000;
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
// second, so a flood of them cannot grow the log without bound; the host's
// title shows each as it happens.
constexpr int NET_LOG_BURST = 10;
constexpr uint32_t NET_LOG_REFILL_MS = 1000;
// States on their way to one address at a time (each holds its place until
// the guest confirms it or its bound has passed).
constexpr int NET_SENDS_PER_ADDR = 2;
// The addresses the host remembers: those that said hello. A newcomer takes
// the place of one not seen in NET_MEMORY_MS or whose last try neither
// played nor cost, so addresses that cost nothing make room among
// themselves and cannot push out what is known of the others.
constexpr int NET_PEERS = 64;
// The longest reason a goodbye carries (a peer of an earlier build sends
// none, and takes any as a plain goodbye).
constexpr uint32_t NET_REASON_MAX = 160;
// A connection told why it is closed is kept this long at most, reading
// what still comes, so that its close is not a reset that loses the reason.
constexpr int NET_LINGER = 8;
constexpr uint32_t NET_LINGER_MS = 2000;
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
  bool strict;            // on the short bound (its address's last try cost the host)
  bool hello_done;        // the hello was whole and good
  uint32_t hello_ms;      // when
  uint8_t standing;       // its address's NetStanding
  const char* why;        // why it was dropped on its way in
  uint8_t answer[11];     // the guest's MSG_HAVE_STATE, or its first input
  int answer_len;
};

// How an address's last try ended, best first.
enum NetStanding : uint8_t { NET_PEER_PLAYED = 0, NET_PEER_WAITED = 1, NET_PEER_UNKNOWN = 2, NET_PEER_COST = 3 };

// What the host remembers of an address that said hello.
struct NetPeer {
  uint32_t ip;
  uint32_t seen_ms;    // its last hello; 0: the entry is free
  uint32_t played_ms;  // when its guest last played (see NET_PLAYED_FRAMES); 0: never
  uint32_t cost_ms;    // when its last try cost the host; 0: never
  uint32_t cost_sum;   // what its guests cost the game since NET_MEMORY_MS before cost_ms
  uint32_t silent_ms;  // when its guest was last dropped for silence; 0: never
  uint32_t waited_ms;  // when its guest was last turned away at no cost (it goes before the unknown)
  uint32_t wait_until; // no turn before this (with cost_ms)
  bool told;           // its wait has been logged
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
  bool suspect;  // the partner joined with less than a full reserve
  // How long the partner may hold the game for one input: NET_SILENCE_MS, or
  // for a newcomer on the host what the reserve holds, until it has played
  // NET_TRUSTED_FRAMES frames.
  uint32_t hold_ms;
  uint32_t peer_ip;  // the host's partner
  uint32_t stay_ms;  // when the partner's state went out
  // Frames the host's game went back when this guest joined.
  uint32_t rewound_frames;
  uint32_t rom_crc;  // the digest the host takes (net_rom_crc when it began)
  // The host's connections whose hello is being read or whose state is on
  // its way, oldest first.
  NetPending pend[NET_MAX_PENDING];
  int pend_count;
  NetPeer peers[NET_PEERS];
  uint32_t reserve_ms, reserve_at;  // the host's reserve, as of a time
  PlatSocket linger[NET_LINGER];     // told why, closing
  uint32_t linger_until[NET_LINGER];
  int linger_count;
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

// How a drop ended the lockstep: the partner was silent for its bound, too
// slow, or did something else this side does not play on with.
enum NetDrop { NET_DROP_SILENT, NET_DROP_SLOW, NET_DROP_OTHER };
// Ends the lockstep with a partner this side gives up on: the partner is
// told `told` (what it shows, e.g. "the host dropped this player: ..."), this
// side logs `why`; on the host the partner's address pays as the rule says.
void net_drop(Net* n, NetDrop kind, const char* why, const char* told);

// 32-bit FNV-1a over the 131,072 bytes of work RAM.
uint32_t ram_hash(const uint8_t* ram);

// Splits "host[:port]" into its parts (NET_DEFAULT_PORT when none is given).
// False when the text does not fit the buffers.
bool net_split_address(const char* address, char* host, size_t hostSize, char* port,
                       size_t portSize);
// Starts the lockstep on an already connected socket (used by the handshakes
// and by tests that build the connection themselves).
void net_begin_lockstep(Net* n, PlatSocket sock, bool is_host, int delay);
