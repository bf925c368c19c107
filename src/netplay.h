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
// payload) says the guest has loaded the state. A host of an earlier build
// skips it as an unknown message; a guest of an earlier build does not send
// it, and its first input (which it sends only once it has loaded the state)
// confirms the state instead.
enum NetMsg : uint8_t {
  MSG_HELLO = 1,
  MSG_STATE = 2,
  MSG_INPUT = 3,
  MSG_HASH = 4,
  MSG_BYE = 5,
  MSG_HAVE_STATE = 6
};

constexpr int NET_DEFAULT_PORT = 7845;
constexpr int NET_RX_SIZE = 65536;
constexpr uint32_t NET_MAX_PAYLOAD = 0x4000000;  // 64 MiB
// A partner whose input for the awaited frame has not come this long after we
// began to wait for it is treated as gone. Other messages (hashes) do not
// count, so a peer that only keeps the line alive cannot freeze the game.
constexpr uint32_t NET_SILENCE_MS = 10000;
// The hello of each connecting guest must arrive whole within this. Up to
// NET_MAX_PENDING hellos are read at once, a little at a time, once per
// frame, so the game never waits for them and slow connections cannot keep
// a real guest out; when all are taken, the oldest makes room for a new one.
constexpr int NET_HELLO_DEADLINE_MS = 5000;
constexpr int NET_MAX_PENDING = 16;
constexpr int NET_LISTEN_BACKLOG = 16;
// The state goes to each guest whose hello was good a piece per frame, while
// the host's game runs on (several at once, so guests that never read cannot
// queue a real one out); the first guest that confirms it has it all joins,
// the host's machine goes back to the state that guest got and the lockstep
// starts from it. That the socket took the whole state proves nothing: it
// fits into the socket buffers of a guest that reads none of it. The send
// and the guest's confirmation must come within the time the state takes at
// a slow link (NET_SLOW_LINK bytes a second) plus a margin, or the guest is
// dropped.
constexpr uint32_t NET_SLOW_LINK = 64 * 1024;
constexpr uint32_t NET_STATE_SEND_MARGIN_MS = 3000;
uint32_t net_state_send_ms(uint32_t bytes);
// Refused connections are logged at most this many in a burst, then one a
// second, so a flood of them cannot grow the log without bound.
constexpr int NET_LOG_BURST = 10;
constexpr uint32_t NET_LOG_REFILL_MS = 1000;
// The input delay a host may ask for.
constexpr int NET_MIN_DELAY = 1;
constexpr int NET_MAX_DELAY = 30;
// A guest waits this long in all for the host's state, so a host that
// dribbles bytes (or announces a game it never sends) cannot hold it longer.
constexpr int NET_STATE_WAIT_MS = 15000;

struct NetPending {
  PlatSocket sock;
  uint8_t hello[17];
  int len;
  uint32_t deadline;  // for the hello, then for the state once it goes out
  uint8_t* out;       // the whole state message once the hello was good
  uint32_t out_len, out_done;
  uint32_t out_hash;  // FNV-1a of the state message's payload
  // The guest's answer to the state: MSG_HAVE_STATE, or the first MSG_INPUT
  // of a guest of an earlier build (which the lockstep then takes over).
  uint8_t answer[11];
  int answer_len;
};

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
  uint32_t wait_since_ms;  // since when
  // The host's connections whose hello is being read or whose state is on
  // its way, oldest first.
  NetPending pend[NET_MAX_PENDING];
  int pend_count;
  // Logging of refused connections.
  int log_tokens;
  uint32_t log_refill_ms;
  uint32_t log_skipped;
};

extern uint32_t net_rom_crc;
extern bool net_loopback_only;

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
