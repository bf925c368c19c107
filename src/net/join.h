#pragma once
// The join: the host sends its running machine as a save state to a guest
// whose turn came and gives the game to one that confirmed it, which runs
// what it is sent until the lockstep (netplay.h) begins. docs/online.md.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "admission.h"
#include "platform.h"

struct Net;
struct NetLog;

// Every message is a type byte, a u32 length and the payload, of a length
// NET_MSGS gives its kind; a peer skips kinds it does not know.
enum NetMsg : uint8_t {
  MSG_HELLO = 1, MSG_STATE = 2, MSG_INPUT = 3, MSG_HASH = 4, MSG_BYE = 5, MSG_HAVE_STATE = 6,
  MSG_JOINED = 7, MSG_PING = 8, MSG_PONG = 9, MSG_CATCH_UP = 10, MSG_CAUGHT_UP = 11, MSG_START = 12,
  MSG_CATCH_ME_UP = 13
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
    {0, 0},                // MSG_CATCH_ME_UP (guest): it catches up, said with MSG_HAVE_STATE
};
// A guest asks with a datagram on the game's port ("QVZ3CAN?", the ROM
// digest, u16 its port) before it connects; the host keeps one question an
// address and answers it ("QVZ3CAN!", the digest), and does not wait for
// that address's guest. Once the game has run on since a guest's state, one
// that asked or said MSG_CATCH_ME_UP is sent MSG_CATCH_UP for each frame
// since (the buttons: player 1's | player 2's << 16); any other is turned away.
constexpr char NET_ASK_MAGIC[8] = {'Q', 'V', 'Z', '3', 'C', 'A', 'N', '?'};  // the answer's ends in '!'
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
  uint8_t answer[14];     // the guest's MSG_HAVE_STATE (and MSG_CATCH_ME_UP) or first input, then MSG_CAUGHT_UP
  int answer_len;
  bool unheld, says;  // the game waits no more for it; it said MSG_CATCH_ME_UP
  bool outran;  // the game's waits ran out before its state was through
  bool probed;  // caught up though it neither asked nor said so: an earlier build hangs up at the first frame
  uint32_t sent_k, catch_by;  // of the frames since the state, those sent to it; by when it says it caught up
};

// ---- the guest's side, a step at a time: each step does what has come and
// returns the phase it is in (GUEST_IN: the lockstep has begun; GUEST_FAILED:
// the join failed, said in the status line, and the guest's own machine is back)
enum NetGuestPhase : uint8_t {
  GUEST_ASK, GUEST_CONNECT, GUEST_STATE, GUEST_CONFIRM, GUEST_CATCH_UP, GUEST_IN, GUEST_FAILED
};
struct NetGuest {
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
  bool caught_said;        // MSG_CAUGHT_UP sent
  std::vector<uint8_t> in;   // read, not handled yet (what follows the start is the lockstep's)
  std::vector<uint8_t> own;  // the guest's own machine, back when the host does not take it
};
// Resolves the address and starts the join (*n zeroed): false when it failed at once (said).
bool net_join_begin(Net* n, NetGuest* g, const char* address, struct Snes* snes, int timeout_ms);
// Waits at most wait_ms for what the phase waits for (0: not at all).
NetGuestPhase net_join_step(Net* n, NetGuest* g, struct Snes* snes, int wait_ms);

// ---- shared with the lockstep
// Esc ends the program, the menu's Leave only the online game.
constexpr const char kQuits[] = ", Esc quits, Multiplayer > Leave and play offline";
void net_set_mode(PlatSocket s, bool nonblocking, int timeoutMs);
bool net_send_all(PlatSocket s, const uint8_t* data, size_t len, uint32_t deadline = 0);
bool net_send_msg(PlatSocket s, uint8_t type, const uint8_t* payload, uint32_t len, uint32_t deadline = 0);
NetTold net_partner_reason(const uint8_t* p, uint32_t len, const char* otherwise, char* out, size_t size);
// The host's title for a refusal, at most `size` - 1 characters: the hosting
// text, what happened and why; short of room the hosting text goes, and a
// reason still too long ends at a word, never in one.
constexpr size_t NET_TITLE_MAX = 127;
void net_title_refusal(const char* hosting, const char* what, const char* why, char* out, size_t size);
void net_end_connection(Net* n, PlatSocket s, NetTold told, NetToldArgs args = {0, 0, 0}, bool later = false);
void net_log_line(NetLog* log, const char* text);
void net_linger_poll(Net* n);
void net_turn_away(Net* n);  // a connection while a game runs: told so and closed
// Every place on its way in from phase `from` to `upto` ends (those whose state
// went out may go on while the game's guest catches up and plays its first
// frames, and one of them has the game should it not keep it).
void net_end_places(Net* n, NetTold told = TOLD_NOTHING, NetPhase from = PHASE_HELLO, NetPhase upto = PHASE_CATCHING_UP);
void net_keep_frame(Net* n, const struct Snes* snes);  // the frame just run, for guests that catch up
