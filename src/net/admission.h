#pragma once
// The host's admission (docs/online-admission.md): what a visit costs, whose
// turn it is, which place a newcomer takes and what a guest is told. No
// socket and no clock of its own, so that a table of cases drives it.

#include <cstddef>
#include <cstdint>

#include "bucket.h"
#include "numbers.h"

// The bounds of a visit, in ms unless named otherwise.
constexpr uint32_t NET_RESERVE_MS = static_cast<uint32_t>(BUCKET_RESERVE.cap);
constexpr uint32_t NET_RESERVE_RATE = BUCKET_RESERVE.every_ms;  // ms of play that bring 1 ms back
constexpr uint32_t NET_TURN_MS = 1300;  // in the reserve for a newcomer's game at once
constexpr uint32_t NET_TURN_WAIT_MS = 3000;  // its game may begin by then unless the reserve is in debt
constexpr uint32_t NET_TURN_LAST_MS = 8000;  // a turn that waits for the whole waits, by then if they are back
constexpr uint32_t NET_MEMORY_MS = 300000;
// A partner in its first NET_TRUSTED_FRAMES frames is a newcomer: what it
// holds the host's game below the floor is the reserve's (netplay.h).
constexpr uint32_t NET_TRUSTED_FRAMES = 600;
constexpr uint32_t NET_PLAYED_FRAMES = 120;
// A guest waits NET_STATE_WAIT_MS in all once connected, for the state and
// the host's word that it has the game. The state may take all of that on
// its way and the confirmation may come as late, but for
// NET_JOINED_MARGIN_MS that the host's word back takes. A guest of this
// build confirms within NET_CONFIRM_MS of having the whole state.
constexpr int NET_STATE_WAIT_MS = 15000;
constexpr uint32_t NET_CONFIRM_MS = 2000;
constexpr uint32_t NET_JOINED_MARGIN_MS = 500;
// What no guest of the game sends (a wrong message, bytes that are not the
// game's) costs its address: no turn for NET_ACT_WAIT_MS for each such act
// within NET_MEMORY_MS, at most NET_MAX_ACTS of them. Nothing an honest
// link does is one: not a silence, a slow pace, a slow or paused state, nor
// a late confirmation.
constexpr uint32_t NET_ACT_WAIT_MS = 60000;
constexpr uint32_t NET_MAX_ACTS = 5;
constexpr int NET_RESEND_MS = 200;  // TCP's least retransmission timeout
constexpr uint32_t NET_HELLO_GIVE_UP_MS = 2000;
constexpr int NET_SENDS_PER_ADDR = 2;
constexpr int NET_PEERS = 64;

// What the host remembers of an address that said hello.
struct NetPeer {
  uint32_t ip;
  uint32_t seen_ms;    // its last hello; 0: the entry is free
  uint32_t cost_ms;    // when its guests last sent what no guest of the game sends; 0: never
  uint32_t acts;       // how many such acts since NET_MEMORY_MS before cost_ms
  uint32_t earlier_ms; // when its guest last showed it runs an earlier build, which cannot catch up
  uint32_t caught_ms;  // when its guest last said it catches up and did
  uint32_t unwaitable_ms;  // when its earlier build's state last took longer than the whole reserve waits
  uint32_t ended_ms;   // when its last game ended (0: none in the memory)
  uint32_t held;       // ms its places held at the host and ended without its game, since held_ms
  uint32_t held_ms;    // the end of the first of them within NET_SHARE_MS (0: none)
  uint32_t owed;       // what the reserve paid for its newcomer let go for its silence (adm_comeback)
  uint32_t owed_ms;    // when its first game so ended that the memory holds (0: none)
  uint32_t wait_until; // no turn before this (with cost_ms)
  bool told;           // its wait has been logged
};

// One line of addresses decides whose game is next: an address enters it
// with a good hello, or with a try turned away while a game runs, in the
// order of its first try not yet served, and leaves it NET_LINE_MS after its
// last try (a try told when to come back, NET_LINE_MS after that time). Its
// game begins or ends: it leaves, and its next try is at the tail.
// A try that ends by the guest's doing (it hung up, its line was too slow,
// it runs an earlier build) or gives its place to a newcomer leaves it too;
// a try the host turned away at no cost keeps its place. An address under a
// penalty, or barred, is not in it.
constexpr uint32_t NET_LINE_MS = 6000;
constexpr int NET_LINE = 64;
struct AdmInLine {
  uint32_t ip;
  uint32_t first_ms;  // its place: its first try not yet served (odd; 0: the entry is free)
  uint32_t last_ms;   // its last try
  uint32_t until_ms;  // it leaves then
};

// The addresses the host's player ended a game with, not let in again while the program runs.
constexpr int NET_BARRED = 32;
struct NetAdmit {
  NetPeer peers[NET_PEERS];
  AdmInLine line[NET_LINE];
  uint32_t barred[NET_BARRED];
  int barred_count;
  Bucket reserve;  // ms of game time
  Bucket comeback;  // ms of game time for newcomers back from a silence (adm_comeback)
  uint32_t full_ms;  // the last time a connection found every place held by others
  bool short_told;  // the log has said the reserve is short since the last turn
};

void adm_begin(NetAdmit* a, uint32_t now);
// The entry of an address, or null. A hello makes one where there is none.
NetPeer* adm_peer(NetAdmit* a, uint32_t ip, uint32_t now, bool hello = false);
int32_t adm_reserve(NetAdmit* a, uint32_t now);
// Spends ms of the reserve on the game's waits (into a debt); what is left.
int32_t adm_spend_waits(NetAdmit* a, uint32_t ms, uint32_t now);
// What one input's wait may take on a partner's link: two round trips and
// three of TCP's least resend times (rtt: its usual round trip end to end in
// ms, as its pongs tell, counted up to NET_FAR_RTT_MS; -1: the longest of a
// link a game is played on, what a wait before its first pong may be, as
// TCP's own round trip is only the one to the next relay). A newcomer's
// wait beyond it is below the floor (netplay.h).
constexpr int NET_FAR_RTT_MS = 1000;
uint32_t adm_link_wait_ms(int rtt);
// A try from ip (a good hello, or one turned away while a game runs, or at
// no cost, told to come back in back_ms): into the line at its tail, or its
// place kept. Its place, 0 when it is not let into the line (a penalty, or
// barred). An address that came straight back from its own game (its place
// taken within NET_LINE_MS of its end) is not held a place for the time it
// was told: it just had a game, and the next is for one that waited.
uint32_t adm_line_try(NetAdmit* a, uint32_t ip, uint32_t now, uint32_t back_ms = 0);
// Whether a game of the address ended within NET_MEMORY_MS.
bool adm_had_game(NetAdmit* a, uint32_t ip, uint32_t now);
// An address whose guest confirmed its state and still waits at the host for
// the game keeps its place: it leaves the line no sooner than NET_LINE_MS
// after now, however long that guest's wait.
void adm_line_keep(NetAdmit* a, uint32_t ip, uint32_t now);
// Whether an address is kept out of the line now: barred, or under a penalty.
bool adm_kept_out(NetAdmit* a, uint32_t ip, uint32_t now);
// Its place in the line now; 0 when it is not in it.
uint32_t adm_line_at(const NetAdmit* a, uint32_t ip, uint32_t now);
void adm_line_leave(NetAdmit* a, uint32_t ip);
// Whether an address none of `here` (count of them) that tried within
// NET_LINE_MS, or was told to come back less than NET_LINE_MS ago, stands in
// the line before place `at` (0: behind all): the game waits for it. Not
// one told to come back after waits_until, when the wait of the one at `at`
// is over (0: no end): that one is served, and the absent one is next after
// it.
bool adm_line_absent_ahead(const NetAdmit* a, uint32_t at, const uint32_t* here, int count, uint32_t now,
                           uint32_t waits_until = 0);
// Whether place x comes before place y (0: not in the line, behind all).
// Places are times of the last NET_LINE_MS and more: within 24 days of each other.
inline bool adm_line_before(uint32_t x, uint32_t y) { return x && (!y || static_cast<int32_t>(x - y) < 0); }
// What no guest of the game sends, against its address (on its way in: an
// answer that is not a guest's, one before the whole state, a game that
// differs from the one sent).
void adm_misdone(NetAdmit* a, uint32_t ip, uint32_t now);
// A connection that found every place held.
void adm_places_full(NetAdmit* a, uint32_t now);
// The host's player does not take this address again (the oldest bar goes when all are held).
void adm_bar(NetAdmit* a, uint32_t ip);
bool adm_barred(const NetAdmit* a, uint32_t ip);
// Whether the address's guest last showed, in the memory, that it runs an
// earlier build or that it catches up (mark: it does now).
bool adm_earlier(NetAdmit* a, uint32_t ip, uint32_t now, bool mark = false);
bool adm_caught_up(NetAdmit* a, uint32_t ip, uint32_t now, bool mark = false);
// Its guest, of an earlier build, is on a line too slow for the game's waits
// to pay its state: its next turns are refused at once, no time promised.
void adm_unwaitable(NetAdmit* a, uint32_t ip, uint32_t now);
// What the host knows of a connection's build as it comes, from whether it
// asked the catch-up question (only this build's guest and b6481f1's ask)
// and what its address's guests showed in the memory.
enum AdmBuild : uint8_t {
  ADM_BUILD_CATCHES_UP,  // its question counts (its address showed no earlier build), or its address's
                         // guest last caught up: the game does not wait for it
  ADM_BUILD_WAITED,      // waited for at the state's frame, what it says with its confirmation decides
  ADM_BUILD_EARLIER,     // it asked nothing, and its address last showed an earlier build, which cannot
                         // catch up: its state goes once the game's waits hold all of it
};
AdmBuild adm_build(NetAdmit* a, uint32_t ip, bool asked, uint32_t now);
// A guest turned away as an earlier build, which cannot catch up. shown: by
// what it did itself (its first input, a hang-up at the first frame sent to
// catch it up): its address is known to run one, and on a line too slow to
// wait for where its state took (took_ms, to the last byte acknowledged)
// longer than a full reserve's waits last, whether they held the game for
// it or not.
// Otherwise it was turned away for what its address showed alone: where that
// was shown before it came (it came as ADM_BUILD_EARLIER), as a guest of
// this build behind a relay of the connection alone is turned away too,
// which connects again at once saying that it catches up, the address is no
// longer held to it; what another connection showed since it came stands.
void adm_turned_away_earlier(NetAdmit* a, uint32_t ip, bool shown, AdmBuild came, uint32_t took_ms, uint32_t now);
// The places are shared by turns: with every place held, a place not
// confirmed goes for a connection from an address whose places held the
// host less, by more than a guest's whole wait (NET_STATE_WAIT_MS), within
// NET_SHARE_MS, each ended without its game (a state read slowly and never
// confirmed, a try turned away). Not a charge: it waits for nothing, and
// takes any place left free.
constexpr uint32_t NET_SHARE_MS = 60000;
// A place of the address held `ms` and ended without its game.
void adm_place_ended(NetAdmit* a, uint32_t ip, uint32_t ms, uint32_t now);
// What its places so ended held within NET_SHARE_MS, in ms.
uint32_t adm_places_held(NetAdmit* a, uint32_t ip, uint32_t now);

// ---- a hello (MSG_HELLO: its payload NET_MAGIC and the ROM's digest), and the wire's u32s

constexpr char NET_MAGIC[8] = {'Q', 'V', 'Z', '3', 'N', 'E', 'T', '1'};
inline void net_put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i)); }
inline uint32_t net_get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
enum NetHello : uint8_t { HELLO_INCOMPLETE, HELLO_GOOD, HELLO_NOT_THIS_GAME, HELLO_DIFFERENT_ROM, HELLO_LATE };
// The first `len` bytes of a hello (at most 17); ended: the connection closed
// or failed; late: its deadline passed (a hello right so far is then late,
// not another game's).
NetHello adm_hello(const uint8_t* h, int len, bool ended, uint32_t rom_crc, bool late = false);

// ---- what a guest is told

// Each text a host sends a guest, by code: the wire carries the text, and a
// guest shows its own copy of the one the words match exactly.
enum NetTold : uint8_t {
  TOLD_NOTHING,
  // Turned away. (TOLD_EARLIER_TOO_SLOW is read, no longer sent: an earlier
  // build's guest, which it was for, knows none of its words.)
  TOLD_DIFFERENT_ROM, TOLD_IN_A_GAME, TOLD_SHORT_OF_TIME, TOLD_ADDRESS_WAITS, TOLD_ANOTHER_JOINED, TOLD_PLACES_HELD,
  TOLD_ADDRESS_CONNECTIONS, TOLD_OTHERS_AHEAD, TOLD_ENDED_BY_HOST, TOLD_NOT_AGAIN, TOLD_EARLIER_TOO_SLOW,
  TOLD_HOST_READING,
  // Dropped before the game began ("the host dropped this player before the game began (...)").
  TOLD_LINE_TOO_SLOW, TOLD_NOT_TAKEN, TOLD_SEND_FAILED, TOLD_NOT_A_GUEST, TOLD_ANSWERED_EARLY, TOLD_CONFIRMED_LATE,
  TOLD_WRONG_GAME, TOLD_EARLIER_BUILD, TOLD_ROUND_TRIP, TOLD_CUT,
  // In a game, by either side ("the host dropped this player: ...", "player
  // 2 dropped the game: ..."), in the same order for both. The slow ones
  // are an earlier build's words, read and never sent: the link's are sent.
  TOLD_HOST_SILENT, TOLD_HOST_SLOW, TOLD_HOST_WRONG_FRAME, TOLD_HOST_AHEAD, TOLD_HOST_LINK, TOLD_HOST_LINK_DELAY,
  TOLD_GUEST_SILENT, TOLD_GUEST_SLOW, TOLD_GUEST_WRONG_FRAME, TOLD_GUEST_AHEAD, TOLD_GUEST_LINK, TOLD_GUEST_LINK_DELAY,
  TOLD_COUNT
};
// The numbers a text carries.
struct NetToldArgs {
  uint32_t a, b, c;
};
// The text of a code; "" for TOLD_NOTHING.
void net_told_text(NetTold code, NetToldArgs args, char* out, size_t size);
// The code whose text `p` is exactly, with its numbers; TOLD_NOTHING for
// anything else.
NetTold net_told_read(const uint8_t* p, uint32_t len, NetToldArgs* args);
// The code for a drop in a game, by the side that drops and its reason (a
// TOLD_HOST_ code); and the TOLD_HOST_ code of a guest's.
NetTold net_told_drop(bool by_host, NetTold host_kind);
inline NetTold net_told_host_kind(NetTold guest_kind) {
  return static_cast<NetTold>(guest_kind - TOLD_GUEST_SILENT + TOLD_HOST_SILENT);
}

// ---- whose turn

// A good hello's state goes at once (adm_may_visit decides when its game
// begins; the line, whose it is), to an earlier build's once the game's
// waits are full.
struct AdmWaiting {
  uint32_t ip;
  uint32_t hello_ms;     // when its hello was good
  int sending_to_addr;   // states on their way to its address
  AdmBuild build = ADM_BUILD_CATCHES_UP;  // as the connection came (adm_build)
};
enum AdmTurnKind : uint8_t { TURN_GO, TURN_WAIT, TURN_REFUSE };
struct AdmTurn {
  AdmTurnKind kind;
  NetTold told;          // TURN_REFUSE: what the guest is told
  uint32_t seconds;      // the number in it
  const char* logged;    // TURN_REFUSE: the log's reason, null: not logged
  bool unheld = false;   // TURN_GO: the waits cannot pay, and the game plays on while its state goes
  bool gone = false;     // TURN_REFUSE: its address leaves the line (it is not taken while it would wait)
};
// What the turn meets: the first row of a table of its situations that fits
// (kTurnRules, docs/online-admission.md "The turn's table").
AdmTurn adm_turn(NetAdmit* a, const AdmWaiting& w, uint32_t now);
// Whether the reserve has a newcomer's visit now: a turn's worth, or for a
// hello NET_TURN_WAIT_MS old anything but a debt.
// The reserve counts the credit of the newcomer's address back from its own
// silence (adm_comeback), which its game has beside it.
bool adm_may_visit(NetAdmit* a, uint32_t ip, uint32_t hello_ms, uint32_t now);
// For one that has it not now: whether it has by then, as the reserve comes
// back; and in how many ms it has.
bool adm_visits_by(NetAdmit* a, uint32_t ip, uint32_t hello_ms, uint32_t by, uint32_t now);
uint32_t adm_visit_in_ms(NetAdmit* a, uint32_t ip, uint32_t hello_ms, uint32_t now);
// The seconds until the reserve's debt is paid (1 at the least), which a
// guest that waited out its wait in it is told.
uint32_t adm_debt_seconds(NetAdmit* a, uint32_t now);

// ---- the state's bounds

// A state that goes out to a guest whose connection came at came_ms must be
// delivered (its last byte acknowledged) and confirmed by then: what the
// guest itself waits, whatever the line, a relay on the way or what its
// address did before.
uint32_t adm_state_by(uint32_t came_ms);
// Whether, at the pace of its acknowledged bytes so far, the state reaches
// the guest in time (catches_up: to catch up in its wait as well); a side
// that acknowledged nothing for NET_STALLED_MS has stopped taking it.
constexpr uint32_t NET_STALLED_MS = 1000;
bool adm_on_pace(uint32_t came_ms, uint32_t out_ms, uint32_t acked, uint32_t acked_ms, uint32_t len, uint32_t now,
                 bool catches_up = false);

// What the host measured of a state on its way: the bytes acknowledged, in
// how long since it went out, the longest stretch in which nothing but
// window probes was acknowledged, and the connection's round trip (-1:
// unknown). A guest measures the same of the bytes that came.
struct AdmStateWay {
  uint32_t acked, took_ms, still_ms;
  int rtt_ms = -1;
};
// A stretch of this long with nothing acknowledged is a cut, not a pace: a
// far line's acknowledgements come at least once a round trip or two.
constexpr uint32_t NET_CUT_MS = 3000;
// Less than this acknowledged after NET_STALLED_MS of nothing is a window
// probe's, which a side that stopped reading still takes.
constexpr uint32_t NET_CUT_STEP = 8192;
// Why a state did not reach its guest in time: a side that stopped taking
// it (nothing acknowledged since acked_ms), a cut on the way
// (TOLD_CUT, args.a its seconds), a round trip whose TCP start alone would
// take half the time the state took (TOLD_ROUND_TRIP, args.a its ms), else a
// line too slow in rate.
NetTold adm_late_state(uint32_t acked_ms, uint32_t now, const AdmStateWay& way = {}, NetToldArgs* args = nullptr);
// The least time TCP takes to have `bytes` acknowledged at a round trip of
// rtt ms: its start window of ten segments doubling each round trip, up to
// 64 KiB, the window any receiver offers.
uint32_t adm_round_trips_ms(uint32_t bytes, int rtt);

// ---- which place goes

// A connection on its way in, as the admission sees it.
struct AdmPlace {
  uint32_t ip;        // the other end's address
  bool hello_done;    // the hello was whole and good
  uint32_t hello_ms;  // when; until the hello is whole: when the connection came
  uint32_t line_at;   // its address's place in the line (0: not in it, or its hello is not whole)
  bool sending;       // its state is on its way
  bool delivered;     // the guest's side has acknowledged the whole state
  bool catch_up;      // its address asked to be caught up: the game does not wait for it
  // When the connection came and when the state went out, its length, the
  // bytes of it the guest's side has acknowledged and when that last grew.
  uint32_t came_ms, out_ms, out_len, acked, acked_ms;
  bool idle = false;  // its whole state delivered and not confirmed, and the game does not wait for it
  uint32_t held = 0;  // not confirmed: what its address's places held the host (adm_places_held)
};
// The place a new connection from `ip` (its address's place in the line:
// mine, 0 none) takes when all are held: -1 when it is refused. Places below
// `before` came in the same moment and stay. A newcomer that catches up
// takes one of a guest the game would wait for; one from an address that
// holds none, at the last, the longest idle for NET_CONFIRM_MS or more, else
// the oldest of an address that had more than its share of the places
// (mine_held: what its own address's places held, adm_places_held).
int adm_victim(const AdmPlace* places, int count, int before, uint32_t ip, uint32_t mine, uint32_t now,
               bool catches_up = false, uint32_t mine_held = 0);

// ---- what a visit cost

// How this side dropped a partner: for silence, below the floor, or for an
// input no guest sends (a frame other than the one due, or too far ahead).
enum NetDrop { NET_DROP_SILENT, NET_DROP_SLOW, NET_DROP_OTHER };
// What becomes of the lockstep's partner, and what the reserve pays for it:
// one row of a table (adm_partner_rule, docs/online-admission.md) for what
// the lockstep saw. The lockstep measures; the row decides.
enum AdmFact : uint8_t {
  ADM_NEWCOMER = 1,     // a host's partner in its first NET_TRUSTED_FRAMES frames
  ADM_SILENT = 2,       // a newcomer's wait for one input outlasts its link's (adm_link_wait_ms)
  ADM_SLOW = 4,         // a newcomer's game ran below the floor, less one round of the delay's frames
  ADM_SPENT = 8,        // the reserve does not cover what that held the game
  ADM_LONG_SILENT = 16, // a wait for one input past NET_SILENCE_MS
  ADM_FLOOR = 32,       // the game below the floor over NET_SLOW_WINDOW_MS, waiting 3/4 of it
  ADM_LEFT = 64,        // it left (a goodbye, a hang-up, a cut)
  ADM_AGAIN = 128,      // its address is back from its own silence (adm_comeback)
};
enum AdmWords : uint8_t {
  ADM_WORDS_NONE,
  ADM_WORDS_SILENT,      // "partner not responding", the silence's seconds
  ADM_WORDS_NEWCOMER,    // silent, or the floor's where its inputs still came (its last seconds)
  ADM_WORDS_FLOOR_SO_FAR,  // the floor's, over its game so far (20 s at most)
  ADM_WORDS_FLOOR,       // the floor's, over NET_SLOW_WINDOW_MS
};
enum AdmPay : uint8_t {
  ADM_PAY_NOTHING,  // beyond what a silent or slow newcomer pays as it passes, in every row
  ADM_PAY_ROUND,    // what it was given too (the round, or its link's wait), into a debt
  ADM_PAY_HELD,     // what its stay held the game beyond its link, into a debt of a whole reserve at most
};
struct AdmPartnerRule {
  uint8_t all_of, none_of;  // AdmFact: the row is the first whose facts all hold and none of the others
  bool drop;                // let go; otherwise it plays on (or has left)
  NetDrop kind;
  AdmWords words;
  AdmPay pay;
};
const AdmPartnerRule& adm_partner_rule(uint8_t facts);

struct AdmVisit {
  uint32_t ip;
  bool left;           // it said goodbye or hung up; otherwise it was dropped
  NetDrop kind;        // how it was dropped
  uint32_t paid = 0;   // what its game had the reserve pay (a newcomer's), the comeback's credit in it too
};
struct AdmSettled {
  bool charged;   // its address waits, out of the line
};
// A visit's end: its address goes to the line's tail, or waits for an input
// no guest sends. What its game cost the host was the reserve's as it passed.
// A newcomer let go for its silence (a lid, a cut) is owed what it paid,
// once for each interruption: where its address is back from such a silence
// within NET_MEMORY_MS, nothing.
AdmSettled adm_settle(NetAdmit* a, const AdmVisit& v, uint32_t now);
// A newcomer's game that begins: the credit of its address back from a
// silence, what it is owed within NET_MEMORY_MS as far as the shared pool
// holds it, so that a friend's cut in its next game ends it no sooner than
// in a first game; strangers back from theirs draw on one pool, never on
// the reserve (the pool pays only what is spent: adm_spend_comeback). The
// game's end settles it: the address is owed nothing more. A silence of the
// game of an address so back (again) pays what its link was given, as any
// newcomer's did before the comeback: one address's silences, one after the
// other, cost the host no more.
struct AdmComeback {
  uint32_t credit;
  bool again;
};
AdmComeback adm_comeback(NetAdmit* a, uint32_t ip, uint32_t now);
void adm_spend_comeback(NetAdmit* a, uint32_t ms, uint32_t now);
// The reason alone, as the log gives it: the words in parentheses of a drop
// before the game, after "<who>: " of a drop in it, the whole text otherwise.
const char* net_told_reason(NetTold code);
// It with its numbers.
void net_told_reason_text(NetTold code, NetToldArgs args, char* out, size_t size);
