#pragma once
// Online co-op: two PCs run the same machine in lockstep over TCP. The host
// sends its running machine as a save state; then both sides exchange their
// buttons a few frames ahead and compare a work-RAM hash every 120 frames.

#include <cstddef>
#include <cstdint>

#include "platform.h"

struct Snes;

enum NetState { NET_OFF = 0, NET_HOST_WAITING = 1, NET_PLAYING = 2, NET_LOST = 3 };

enum NetMsg : uint8_t { MSG_HELLO = 1, MSG_STATE = 2, MSG_INPUT = 3, MSG_HASH = 4, MSG_BYE = 5 };

constexpr int NET_DEFAULT_PORT = 7845;
constexpr int NET_RX_SIZE = 65536;
constexpr uint32_t NET_MAX_PAYLOAD = 0x4000000;  // 64 MiB
// A partner that sends nothing for this long while we wait for its input is
// treated as gone, so a silent peer cannot freeze the game.
constexpr uint32_t NET_SILENCE_MS = 10000;
// The hello of one connecting guest must arrive whole within this.
constexpr int NET_HELLO_DEADLINE_MS = 5000;
// Sending the state to an accepted guest must finish in this (as long as the
// guest itself waits for it), so a guest that stops reading cannot stall the
// host's game.
constexpr uint32_t NET_STATE_SEND_MS = 15000;
// A guest waits this long in all for the host's state, so a host that
// dribbles bytes (or announces a game it never sends) cannot hold it longer.
constexpr int NET_STATE_WAIT_MS = 15000;

struct Net {
  NetState state;
  bool is_host;
  int delay;
  uint32_t frame;
  uint32_t sent_upto;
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
  uint32_t last_rx_ms;  // when the partner was last heard from (lockstep only)
};

extern uint32_t net_rom_crc;
extern bool net_loopback_only;

bool net_startup();
bool net_host_listen(Net* n, int port, int delay);
bool net_host_poll(Net* n, Snes* snes);
bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms);
bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2);
void net_after_frame(Net* n, Snes* snes);
void net_close(Net* n);

// 32-bit FNV-1a over the 131,072 bytes of work RAM.
uint32_t ram_hash(const uint8_t* ram);

// Splits "host[:port]" into its parts (port "7845" when none is given).
// False when the text does not fit the buffers.
bool net_split_address(const char* address, char* host, size_t hostSize, char* port,
                       size_t portSize);
// Starts the lockstep on an already connected socket (used by the handshakes
// and by tests that build the connection themselves).
void net_begin_lockstep(Net* n, PlatSocket sock, bool is_host, int delay);
