#pragma once
// The host's admission, as docs/online-admission.md states it: what a visit
// costs, whose turn it is, which place a newcomer takes and what a guest is
// told. Plain state and functions over it that return decisions; no socket
// and no clock of its own (every function is given the time), so that its
// tests drive it by a table of cases.

#include <cstddef>
#include <cstdint>

#include "bucket.h"
#include "numbers.h"

// The bounds of a visit, in ms unless named otherwise.
constexpr uint32_t NET_RESERVE_MS = static_cast<uint32_t>(BUCKET_RESERVE.cap);
constexpr uint32_t NET_RESERVE_RATE = BUCKET_RESERVE.every_ms;  // ms of play that bring 1 ms back
constexpr uint32_t NET_TURN_MS = 1300;  // in the reserve for a turn at once
// A good hello waits at most this long for its turn: then the state goes
// out unless the reserve is in debt, so that the turn and the state's way
// fit in what the guest waits.
constexpr uint32_t NET_TURN_WAIT_MS = 3000;
constexpr uint32_t NET_MEMORY_MS = 300000;
constexpr uint32_t NET_TRUSTED_FRAMES = 600;
constexpr uint32_t NET_PLAYED_FRAMES = 120;
// A guest waits this long in all, once connected, for the host's state and
// for the host to take it into the game.
constexpr int NET_STATE_WAIT_MS = 15000;
// Of that, at most this long for the host to take it in once it has the state.
constexpr int NET_JOINED_WAIT_MS = 5000;
// The guest's confirmation comes this long after it has the state at most
// (a round trip and the load), and the host's word back takes up to
// NET_JOINED_MARGIN_MS of what is left of the guest's wait.
constexpr uint32_t NET_CONFIRM_MS = 2000;
constexpr uint32_t NET_JOINED_MARGIN_MS = 500;
// The whole state and confirmation of a guest whose address's last try
// cost the host, and the slow rule's window for a partner that joined with
// less than a full reserve.
constexpr uint32_t NET_SUSPECT_WINDOW_MS = 2000;
constexpr uint32_t NET_HELLO_GIVE_UP_MS = 2000;
constexpr int NET_SENDS_PER_ADDR = 2;
constexpr int NET_PEERS = 64;

// How an address's last try ended, best first.
enum NetStanding : uint8_t { NET_PEER_PLAYED = 0, NET_PEER_WAITED = 1, NET_PEER_UNKNOWN = 2, NET_PEER_COST = 3 };

// What the host remembers of an address that said hello.
struct NetPeer {
  uint32_t ip;
  uint32_t seen_ms;    // its last hello; 0: the entry is free
  uint32_t played_ms;  // when its guest last played; 0: never
  uint32_t cost_ms;    // when its last try cost the host; 0: never
  uint32_t cost_sum;   // what its guests cost since NET_MEMORY_MS before cost_ms
  uint32_t silent_ms;  // when its guest was last dropped for silence; 0: never
  uint32_t waited_ms;  // when its guest was last turned away at no cost
  uint32_t wait_until; // no turn before this (with cost_ms)
  bool told;           // its wait has been logged
};

struct NetAdmit {
  NetPeer peers[NET_PEERS];
  Bucket reserve;  // ms of game time
  // The last time, and how many times since hosting began, a connection
  // could not be taken because every place was held by others.
  uint32_t full_ms;
  uint32_t full_count;
};

void adm_begin(NetAdmit* a, uint32_t now);
// The entry of an address, or null. A hello makes one where there is none.
NetPeer* adm_peer(NetAdmit* a, uint32_t ip, uint32_t now, bool hello = false);
NetStanding adm_standing(const NetPeer* p, uint32_t now);
int32_t adm_reserve(NetAdmit* a, uint32_t now);
// What a newcomer may hold the game for one input until it has played
// NET_TRUSTED_FRAMES frames.
uint32_t adm_hold_ms(int32_t reserve);
// A guest with a good hello turned away at no cost.
void adm_waited(NetAdmit* a, uint32_t ip, uint32_t now);
// A state that went out and was never confirmed.
void adm_unconfirmed(NetAdmit* a, uint32_t ip, uint32_t now);
// A connection that found every place held.
void adm_places_full(NetAdmit* a, uint32_t now);

// ---- a hello

enum NetHello : uint8_t { HELLO_INCOMPLETE, HELLO_GOOD, HELLO_NOT_THIS_GAME, HELLO_DIFFERENT_ROM };
// The first `len` bytes of a hello (at most 17); ended: the connection closed
// or failed, or its deadline passed.
NetHello adm_hello(const uint8_t* h, int len, bool ended, uint32_t rom_crc);

// ---- what a guest is told

// Each text a host sends a guest, by code. The host sends the text; a guest
// shows its own copy of the one that the host's words match exactly (with
// numbers in place of %u), and nothing of anything else.
enum NetTold : uint8_t {
  TOLD_NOTHING,
  TOLD_DIFFERENT_ROM,
  TOLD_IN_A_GAME,
  TOLD_SHORT_OF_TIME,
  TOLD_ADDRESS_WAITS,
  TOLD_ANOTHER_JOINED,
  TOLD_PLACES_HELD,
  TOLD_ADDRESS_CONNECTIONS,
  TOLD_OTHERS_AHEAD,
  TOLD_LINE_TOO_SLOW,
  TOLD_NOT_TAKEN,
  TOLD_SEND_FAILED,
  TOLD_NOT_A_GUEST,
  TOLD_ANSWERED_EARLY,
  TOLD_CONFIRMED_LATE,
  TOLD_WRONG_GAME,
  // In a game, by either side ("the host dropped this player: ...", "player
  // 2 dropped the game: ...").
  TOLD_HOST_SILENT,
  TOLD_HOST_SLOW,
  TOLD_HOST_WRONG_FRAME,
  TOLD_HOST_AHEAD,
  TOLD_GUEST_SILENT,
  TOLD_GUEST_SLOW,
  TOLD_GUEST_WRONG_FRAME,
  TOLD_GUEST_AHEAD,
  TOLD_COUNT
};
// The numbers a text carries.
struct NetToldArgs {
  uint32_t a, b;
};
// The text of a code; "" for TOLD_NOTHING.
void net_told_text(NetTold code, NetToldArgs args, char* out, size_t size);
// The code whose text `p` is exactly, with its numbers; TOLD_NOTHING for
// anything else.
NetTold net_told_read(const uint8_t* p, uint32_t len, NetToldArgs* args);
// The code for a drop in a game, by the side that drops and its reason.
NetTold net_told_drop(bool by_host, NetTold host_kind);

// ---- whose turn

struct AdmWaiting {
  uint32_t ip;
  uint8_t standing;      // its address's, as the hello came
  uint8_t best;          // the best standing among the good hellos waiting
  uint32_t hello_ms;     // when its hello was good
  int sending_to_addr;   // states on their way to its address
};
enum AdmTurnKind : uint8_t { TURN_GO, TURN_WAIT, TURN_REFUSE };
struct AdmTurn {
  AdmTurnKind kind;
  NetTold told;          // TURN_REFUSE: what the guest is told
  uint32_t seconds;      // the number in it
  const char* logged;    // TURN_REFUSE: the log's reason, null: not logged
};
AdmTurn adm_turn(NetAdmit* a, const AdmWaiting& w, uint32_t now);

// ---- the state's bounds

// A state goes out at out_ms to a guest whose connection came at came_ms:
// it must reach the guest (its side acknowledge the last byte) by
// deliver_by, and the guest confirm it by confirm_by, both within what the
// guest waits. On the short bound (strict) both come within
// NET_SUSPECT_WINDOW_MS of out_ms.
struct AdmBounds {
  uint32_t deliver_by, confirm_by;
};
AdmBounds adm_bounds(uint32_t came_ms, uint32_t out_ms, bool strict);
// A side that acknowledges the state may be a relay that holds it and passes
// it on at a link's pace: once the state is delivered (at delivered_ms), the
// guest may confirm it until NET_CONFIRM_MS after it could have it all at
// NET_RELAY_PACE bytes a second, or after the delivery when that is later,
// within the bounds above.
constexpr uint32_t NET_RELAY_PACE = 64 * 1024;
uint32_t adm_confirm_by(const AdmBounds& b, uint32_t out_ms, uint32_t len, uint32_t delivered_ms, bool strict);
// Whether, at the pace its acknowledged bytes have come so far, the state
// reaches the guest within what it waits from came_ms.
// A guest's side that acknowledged nothing more in NET_STALLED_MS has stopped
// taking it.
constexpr uint32_t NET_STALLED_MS = 1000;
bool adm_on_pace(uint32_t came_ms, uint32_t out_ms, uint32_t acked, uint32_t acked_ms, uint32_t len, uint32_t now);

// Why a state that did not reach its guest in time failed: a guest's side
// that still takes what comes (it last acknowledged more at acked_ms) is on
// a line too slow for the state; one that stopped did not take it.
NetTold adm_late_state(uint32_t acked_ms, uint32_t now);

// ---- which place goes

// A connection on its way in, as the admission sees it.
struct AdmPlace {
  uint32_t ip;
  bool hello_done;
  uint32_t hello_ms;  // until the hello is whole: when the connection came
  uint8_t standing;
  bool sending;       // its state is on its way
  bool delivered;
  uint32_t came_ms, out_ms, out_len, acked, acked_ms;
};
// The place a new connection from `ip` takes when all are held: -1 when
// it is refused. Places below `before` came in the same moment and stay.
int adm_victim(const AdmPlace* places, int count, int before, uint32_t ip, NetStanding mine, uint32_t now);

// ---- what a visit cost

enum NetDrop { NET_DROP_SILENT, NET_DROP_SLOW, NET_DROP_OTHER };
struct AdmVisit {
  uint32_t ip;
  bool left;           // it said goodbye or hung up; otherwise it was dropped
  NetDrop kind;        // how it was dropped
  uint32_t frames;     // lockstep frames it played
  uint32_t rewound;    // frames the host's game went back for it
  uint32_t game_ms;    // from the join to its end
  uint32_t away_ms;    // of that, the host's own gaps (its machine stopped or busy)
  uint32_t confirm_ms; // from the state's delivery to its confirmation
};
struct AdmSettled {
  uint32_t loss;  // game time the host lost (the reserve pays it)
  uint32_t cost;  // of that, the time the guest could have saved
  bool charged;   // its address goes last and waits
  bool played;    // its address goes first
};
AdmSettled adm_settle(NetAdmit* a, const AdmVisit& v, uint32_t now);
// The reason alone, as the log gives it: the words in parentheses of a drop
// before the game, after "<who>: " of a drop in it, the whole text otherwise.
const char* net_told_reason(NetTold code);
