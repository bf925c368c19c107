#pragma once
// The join: the host sends its running machine as a save state to a guest
// whose turn came and gives the game to one that confirmed it, which runs
// what it is sent until the lockstep (netplay.h) begins. Either side's join
// ends in a started game (NetStarted), which its owner (online.h) hands to
// the lockstep; the join never starts the lockstep itself. docs/online.md.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "admission.h"
#include "cpu.h"
#include "platform.h"

// Lines of one kind (refused connections, joins), at the rate of
// BUCKET_LOG_LINES, so that a flood cannot grow the log without bound.
constexpr int NET_LOG_BURST = BUCKET_LOG_LINES.cap;
constexpr uint32_t NET_LOG_REFILL_MS = BUCKET_LOG_LINES.every_ms;
struct NetLog {
  Bucket bucket = {BUCKET_LOG_LINES.cap, 0};  // full (the first line brings its time up to date)
  uint32_t skipped = 0;
};
void net_log_line(NetLog* log, const char* text);

// Every message is a type byte, a u32 length and the payload, of a length
// NET_MSGS gives its kind; a peer skips kinds it does not know.
enum NetMsg : uint8_t {
  MSG_HELLO = 1, MSG_STATE = 2, MSG_INPUT = 3, MSG_HASH = 4, MSG_BYE = 5, MSG_HAVE_STATE = 6,
  MSG_JOINED = 7, MSG_PING = 8, MSG_PONG = 9, MSG_CATCH_UP = 10, MSG_CAUGHT_UP = 11, MSG_START = 12,
  MSG_CATCH_ME_UP = 13, MSG_HELD = 14
};
constexpr uint32_t NET_MAX_PAYLOAD = 0x4000000;  // 64 MiB
constexpr uint32_t NET_REASON_MAX = 160;
struct NetMsgKind { uint32_t min, max; };  // the payload's length
constexpr NetMsgKind NET_MSGS[] = {
    {0, 0},
    {12, 12},              // MSG_HELLO: "QVZ3NET1", the ROM digest
    {2, NET_MAX_PAYLOAD},  // MSG_STATE: the input delay (a byte), the save state
    {6, 6},                // MSG_INPUT: frame, u16 buttons
    {8, 8},                // MSG_HASH: frame, the work-RAM hash of it
    {0, NET_REASON_MAX},   // MSG_BYE: why, in printable ASCII
    {4, 4},                // MSG_HAVE_STATE (guest; or its first input): the FNV-1a of the state message's payload
    {0, 0},                // MSG_JOINED (host; an earlier host's first input says it too)
    {4, 4},                // MSG_PING: a token
    {8, 8},                // MSG_PONG: the token, the thousandths of NET_PACE_WINDOW_MS waited
    {12, 12},              // MSG_CATCH_UP (host): frame k after the state, its buttons, the frames sent so far
    {4, 4},                // MSG_CAUGHT_UP (guest): the frames it ran
    {4, 4},                // MSG_START (host): the frame after the state that is the lockstep's frame 0
    // MSG_CATCH_ME_UP (guest): it catches up, said with MSG_HAVE_STATE, or as its
    // lockstep begins where the host neither heard its question nor its word
    {0, 0},
    // MSG_HELD (host): its game begins within this many seconds, once the host has the time
    // for a new guest; only to a guest that said it reads it (NET_TELL_MAGIC)
    {4, 4},
};
// A guest asks with a datagram on the game's port ("QVZ3CAN?", the ROM
// digest, u16 its port) before it connects; the host keeps one question an
// address and answers it ("QVZ3CAN!", the digest), and does not wait for
// that address's guest. Once the game has run on since a guest's state, one
// that asked or said MSG_CATCH_ME_UP is sent MSG_CATCH_UP for each frame
// since (the buttons: player 1's | player 2's << 16); any other is turned away.
constexpr char NET_ASK_MAGIC[8] = {'Q', 'V', 'Z', '3', 'C', 'A', 'N', '?'};  // the answer's ends in '!'
// With its question a guest of this build says, in a datagram of the same
// form, that it reads MSG_HELD; a host held for its reserve's debt tells it
// so at once, with when. No earlier build reads either: an earlier guest
// would take that message for one no host sends, and an earlier host skips
// the datagram.
constexpr char NET_TELL_MAGIC[8] = {'Q', 'V', 'Z', '3', 'T', 'E', 'L', '?'};
constexpr int NET_SOLO_FRAMES = 2048;  // the host's frames kept for a guest catching up
constexpr int NET_ASKED = 64;
constexpr int NET_CONNECT_MS = 10000;   // a guest's question and connection together
constexpr uint32_t NET_ASKED_MS = NET_CONNECT_MS;  // an address's question counts for its connection this long
constexpr int NET_ASK_WAIT_MS = 500;     // the guest waits this long for an answer
constexpr int NET_JOIN_SLICE_MS = 16;    // the guest's waits, a frame at a time
// A guest's hello must be whole within NET_HELLO_DEADLINE_MS. The host reads
// NET_MAX_PENDING connections and sends their states a piece per frame, so
// its game never waits for them.
constexpr int NET_HELLO_DEADLINE_MS = 5000;
constexpr int NET_MAX_PENDING = 16;
constexpr int NET_LISTEN_BACKLOG = 16;

// Whether the 5 bytes at m head a message of kind `type`, of a length it may have.
bool net_msg_is(const uint8_t* m, NetMsg type);
// A message of u32 fields framed in out; its length.
uint32_t net_msg_put(uint8_t* out, NetMsg type, std::initializer_list<uint32_t> fields);
bool net_send(PlatSocket s, NetMsg type, std::initializer_list<uint32_t> fields, uint32_t deadline);

// ---- the host's side: a connection on its way in

// Where a connection on its way in stands: it moves only forward, and ends at any phase.
enum NetPhase : uint8_t {
  PHASE_HELLO,        // its hello is read as it comes: a good one moves it on, any other ends it
  PHASE_TURN,         // a good hello waits for its turn (adm_turn): its state goes out, or it is refused
  PHASE_SENDING,      // its state is on its way and its answer read: a good one in time confirms it
  PHASE_CONFIRMED,    // the game is its in the order of the hellos (next_in_turn, give_game)
  PHASE_CATCHING_UP,  // the game is its and the host ran on since the state: until MSG_CAUGHT_UP
};
// What adm_victim sees of it, and the rest.
struct NetPending : AdmPlace {
  NetPhase phase;
  AdmBuild build;  // as it came: whether its question counts, or it is an earlier build's (adm_build)
  bool tells, held_told;  // it reads MSG_HELD; it has been sent one
  PlatSocket sock = PLAT_NO_SOCKET;
  uint8_t hello[17];
  int len;  // of it so far
  uint32_t deadline;  // for the hello
  uint8_t* out;       // the whole state message once its turn came (sending)
  uint32_t out_done;
  uint32_t out_hash;      // FNV-1a of the state message's payload
  uint32_t out_solo;      // the host's frames (solo_count) when the state was taken
  uint32_t state_by;      // for the state and the confirmation (adm_state_by)
  uint32_t delivered_ms;  // when it was delivered
  uint32_t confirmed_ms;  // when its confirmation was whole
  uint32_t still_ms;      // the longest stretch in which its side acknowledged nothing of it but probes
  uint32_t flowed_ms;     // when it last acknowledged more than a probe
  NetToldArgs late_args;  // the numbers in why it is dropped (adm_late_state)
  uint8_t answer[14];     // the guest's MSG_HAVE_STATE (and MSG_CATCH_ME_UP) or first input, then MSG_CAUGHT_UP
  int answer_len;
  bool unheld, says;  // the game waits no more for it; it said MSG_CATCH_ME_UP
  bool probed;  // caught up though it neither asked nor said so: an earlier build hangs up at the first frame
  uint32_t sent_k, catch_by;  // of the frames since the state, those sent to it; by when it says it caught up
};

// ---- what either join hands over: a started game

// How a side measures a connection's round trip in ms (-1: unknown): a
// measure of the state that holds the connection (NetHost, NetGuest, and
// with the started game the lockstep's), the system's (plat_round_trip_ms)
// where it holds none, so that a test puts its own line's in that state.
using NetRoundTrip = int (*)(PlatSocket);
inline int net_trip(NetRoundTrip measure, PlatSocket s) { return (measure ? measure : plat_round_trip_ms)(s); }

// The lockstep's beginning, as the join leaves it: the connection, the side,
// the delay, what has been read of the lockstep's own messages, the partner
// and, for a host's newcomer, the reserve as it stands; and the join's round
// trip measure, the lockstep's then.
struct NetStarted {
  PlatSocket sock = PLAT_NO_SOCKET;
  bool is_host;
  int delay;
  const uint8_t* read;  // bytes already read that are the lockstep's (a first handshake's first input; what
  uint32_t read_len;    // followed the guest's start), valid until the join's next call
  uint32_t peer_ip;     // the partner's address (0: unknown)
  bool newcomer;        // the partner is a host's newcomer, whose time below the floor the reserve pays
  Bucket reserve;       // then the host's reserve at the join, which the lockstep spends and hands back
  NetRoundTrip round_trip = nullptr;
  uint32_t credit = 0;  // the reserve's, its address's credit back from a silence (adm_comeback), spent first
  bool again = false;   // its address is back from such a silence: a silence of this game pays its link's wait
};

// ---- the host's join: its listening sockets, the places on the way in, the
// admission, its frames kept while it waits, and the goodbyes still lingering

constexpr int NET_LINGER = 8;
constexpr uint32_t NET_LINGER_MS = 2000;
struct NetHost {
  NetRoundTrip round_trip;  // its connections' round trip (null: the system's)
  int port, delay;
  uint32_t rom_crc;  // the digest the host takes (net_rom_crc when it began)
  bool in_game;      // its guest plays (from the started game it gave until net_hosting_game_ended)
  uint32_t joined_ms;  // when the game was given
  char status[256];       // the host's title while no game runs
  char wait_status[96];   // its plain one
  PlatSocket listen_sock = PLAT_NO_SOCKET;
  NetPending pend[NET_MAX_PENDING];  // the connections on their way in, oldest first
  int pend_count;
  PlatSocket ask_sock = PLAT_NO_SOCKET;  // the questions of guests that catch up, on the game's port
  bool asking;      // ask_sock is open
  // ms: when (0: none); port: the one the question names, its guest's; tells: that guest reads MSG_HELD
  struct Asked { uint32_t ip, ms; uint16_t port; bool tells; } asked[NET_ASKED];
  // The buttons of the host's frames while it waits for a guest (player 1's
  // | player 2's << 16), by solo_count; solo_ran: the last poll let one run.
  uint32_t solo[NET_SOLO_FRAMES];
  uint32_t solo_count, solo_at;  // solo_at: the machine's frame count at the last poll
  bool solo_ran;
  bool holding;     // the host's game waits at a state's frame for a guest
  uint32_t held_ms, hold_since_ms;  // the last poll that held it, and since when
  NetAdmit admit;
  uint8_t first[14];  // the guest's answer given with the game (a first handshake's: its first input)
  NetStarted given;   // the last game given, as net_hosting_poll hands it over
  // Told why, closing; told: a goodbye after a state cut off, once what went is acknowledged.
  // in_game: turned away while a game runs, so that a hello of this game read there puts its address in the line;
  // ip: the other end's, as the accept had it (the system forgets it once the other end resets).
  struct Lingering { PlatSocket sock; uint32_t ip, until; NetTold told; bool in_game; } linger[NET_LINGER];
  int linger_count;
  NetLog refusals;  // refused and dropped connections
};
// Listens on the port (0: any free port, which h->port then holds), the host's title said. False: not hosting.
bool net_hosting_open(NetHost* h, int port, int delay);
// While no game runs: the places served. True once a guest has the game, *started then the lockstep's beginning.
bool net_hosting_poll(NetHost* h, struct Snes* snes, NetStarted* started);
// While the game runs, beside the lockstep (frames: those it has played): the lingering goodbyes,
// the questions, the places kept for guests waiting behind a newcomer, new connections turned away.
void net_hosting_in_game(NetHost* h, uint32_t frames);
// While the host's player reads a box at its start (the host listens, and nothing sends the game
// yet): a new connection is told so at once, not left to wait in vain.
void net_hosting_not_yet(NetHost* h);
void net_hosting_keep_frame(NetHost* h, const struct Snes* snes);  // the frame just run, for guests that catch up
// The game ended (its visit settled by the owner): the host waits for player 2 again, its title
// saying how it ended (how: the owner's words, as the log gives them).
void net_hosting_game_ended(NetHost* h, const char* how);
bool net_hosting_sending(const NetHost* h);  // a state is on its way to a guest
void net_hosting_close(NetHost* h);
// Ends a connection from ip: told why (the goodbye goes out and it lingers
// in h's goodbyes, so that the other end reads it), or closed at once.
void net_hosting_end_connection(NetHost* h, PlatSocket s, uint32_t ip, NetTold told, NetToldArgs args = {0, 0, 0},
                                bool later = false);

// ---- the guest's side, a step at a time: each step does what has come and
// returns the phase it is in (GUEST_IN: the game has begun, net_guest_started
// hands it over; GUEST_FAILED: the join failed, why in `why`, and the guest's
// own machine is back)
enum NetGuestPhase : uint8_t {
  GUEST_ASK, GUEST_CONNECT, GUEST_STATE, GUEST_CONFIRM, GUEST_CATCH_UP, GUEST_IN, GUEST_FAILED
};
struct NetGuest {
  NetRoundTrip round_trip = nullptr;  // its connection's round trip (null: the system's); a join keeps it
  NetGuestPhase phase = GUEST_FAILED;
  PlatSocket s = PLAT_NO_SOCKET, ask = PLAT_NO_SOCKET;  // the connection; the question's socket
  char host[256], port[64];
  uint32_t ip;
  int port_num, timeout_ms;
  uint32_t asked_ms, ask_sent_ms, ask_for_ms;  // the question: since, last sent, for how long
  uint32_t connect_by, deadline;  // the connection's; the whole wait's once connected, state and start alike
  bool answered;  // the host answered the question
  bool says;      // it says MSG_CATCH_ME_UP with its confirmation
  int delay;
  uint32_t have;           // the FNV-1a of the state message's payload
  uint32_t ran, sent;      // frames caught up with; frames the host had sent
  bool confirmed;          // MSG_HAVE_STATE sent
  // Of the state: when its first bytes came (0: none yet), when bytes last came, the longest stretch none
  // came between them
  uint32_t began_ms, came_ms, still_ms;
  bool caught_said;        // MSG_CAUGHT_UP sent
  uint32_t held_s, held_ms;  // the host's MSG_HELD: its seconds (0: none came), when it came
  std::vector<uint8_t> in;   // read, not handled yet (what follows the start is the lockstep's)
  std::vector<uint8_t> own;  // the guest's own machine, back when the host does not take it
  char why[128];           // a failed join's reason
  bool unanswered;         // it was no answer from the host, or a different ROM
};
// Resolves the address and starts the join (*g zeroed but its round trip measure): false when it failed at once (said).
bool net_guest_begin(NetGuest* g, const char* address, struct Snes* snes, int timeout_ms);
// Waits at most wait_ms for what the phase waits for (0: not at all).
NetGuestPhase net_guest_step(NetGuest* g, struct Snes* snes, int wait_ms);
// In GUEST_IN, the game begun: the lockstep's beginning (false: handed over already, or not in).
bool net_guest_started(const NetGuest* g, NetStarted* started);
// Once the lockstep has begun from it: the connection and what was read are the lockstep's, the own machine goes.
void net_guest_handed_over(NetGuest* g);
// While the host holds its game for the reserve's debt (MSG_HELD): the seconds until it begins, 1
// at the least; 0: not held.
uint32_t net_guest_held_s(const NetGuest* g);

// ---- shared with the lockstep

extern uint32_t net_rom_crc;
extern bool net_loopback_only;
// The clock of the bounds (milliseconds, wrapping); plat_ticks unless a
// test puts its own in place. Sends that wait for room use plat_ticks.
extern uint32_t (*net_clock)();
// The hook the frames a guest catches up with run under (null: the interpreter alone).
extern CpuExecHook net_frame_hook;
// Splits "host[:port]" into its parts (NET_DEFAULT_PORT when none is given).
// False when the text does not fit the buffers.
bool net_split_address(const char* address, char* host, size_t hostSize, char* port, size_t portSize);
// A gap between two calls beyond NET_OWN_GAP_MS is this side's own (a
// dialog, a dragged window, a busy or suspended machine), not the other
// side's: neither the lockstep nor the host's waits for a state count it.
constexpr uint32_t NET_OWN_GAP_MS = 100;
// Esc ends the program, the menu's Leave only the online game.
constexpr const char kQuits[] = ", Esc quits, Multiplayer > Leave and play offline";
// A connection's resends come at most NET_RESEND_CAP_MS apart (the least
// Linux takes; net_resend_cap_ms), so that once a cut of its link ends the
// game plays again within about that: a cut up to the partner's wait
// (NET_SILENCE_MS, netplay.h) less that and a round trip plays on. Where
// the system refuses it (net_set_mode gives PLAT_RESEND_UNBOUNDED) the
// resend times double from about 0.2 s, the next one 6.4 s after the one
// at 6.2 s: a longer cut is over only past the partner's wait.
constexpr int NET_RESEND_CAP_MS = 1000;
// The bound for a connection whose own first resend time is own_ms (-1:
// not known): never below it, so that on a line whose round trip nears a
// second or more a segment is not resent each time before its
// acknowledgement can come; 120 s at most, as Linux takes.
int net_resend_cap_ms(int own_ms);
PlatResendCap net_set_mode(PlatSocket s, bool nonblocking, int timeoutMs);
bool net_send_all(PlatSocket s, const uint8_t* data, size_t len, uint32_t deadline = 0);
bool net_send_msg(PlatSocket s, uint8_t type, const uint8_t* payload, uint32_t len, uint32_t deadline = 0);
NetTold net_partner_reason(const uint8_t* p, uint32_t len, const char* otherwise, char* out, size_t size);
// The host's title for a refusal, at most `size` - 1 characters: the hosting
// text, what happened and why; short of room the hosting text goes, and a
// reason still too long ends at a word, never in one.
constexpr size_t NET_TITLE_MAX = 127;
void net_title_refusal(const char* hosting, const char* what, const char* why, char* out, size_t size);
