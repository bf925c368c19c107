#include "netplay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fnv.h"
#include "lan.h"
#include "snes.h"

uint32_t net_rom_crc = 0;
bool net_loopback_only = false;

namespace {

constexpr const char kMagic[8] = {'Q', 'V', 'Z', '3', 'N', 'E', 'T', '1'};
constexpr uint32_t kNone = 0xFFFFFFFFu;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void set_mode(PlatSocket s, bool nonblocking, int timeoutMs) {
  plat_set_nodelay(s);
  plat_set_nonblocking(s, nonblocking);
  plat_set_recv_timeout(s, timeoutMs);
}

// With a deadline (a tick count, deadline != 0) on a non-blocking socket, a
// peer that stops reading cannot hold the sender past it.
bool send_all(PlatSocket s, const uint8_t* data, size_t len, uint32_t deadline = 0) {
  while (len > 0) {
    size_t done = 0;
    PlatIo r = plat_send(s, data, len, &done);
    if (r == PLAT_IO_WOULD_BLOCK) {
      if (deadline && static_cast<int32_t>(deadline - plat_ticks()) <= 0) return false;
      plat_sleep(1);
      continue;
    }
    if (r != PLAT_IO_OK) return false;
    data += done;
    len -= done;
  }
  return true;
}

bool send_msg(PlatSocket s, uint8_t type, const uint8_t* payload, uint32_t len,
              uint32_t deadline = 0) {
  uint8_t head[5];
  head[0] = type;
  put32(head + 1, len);
  return send_all(s, head, 5, deadline) && (len == 0 || send_all(s, payload, len, deadline));
}

// Receives exactly len bytes from a blocking socket. With a deadline (a tick
// count, deadline != 0) every wait is cut to the time that is left, so a peer
// that dribbles bytes cannot stretch the handshake past it. *ended (when
// given) tells whether the peer closed the connection or reset it.
bool recv_all(PlatSocket s, uint8_t* data, size_t len, uint32_t deadline, bool* ended = nullptr) {
  while (len > 0) {
    if (deadline) {
      int32_t left = static_cast<int32_t>(deadline - plat_ticks());
      if (left <= 0) return false;
      plat_set_recv_timeout(s, left);
    }
    size_t done = 0;
    PlatIo r = plat_recv(s, data, len, &done);
    if (r != PLAT_IO_OK) {
      if (ended) *ended = r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR;
      return false;
    }
    data += done;
    len -= done;
  }
  return true;
}

// One message from a blocking socket. Only a header of the wanted type with a
// length in [minLen, maxLen] has its payload read and allocated. *closed
// (when given) tells whether the peer ended the connection before a byte.
uint8_t* recv_msg(PlatSocket s, uint8_t* type, uint32_t* len, uint8_t wantType, uint32_t minLen,
                  uint32_t maxLen, uint32_t deadline, bool* closed = nullptr) {
  uint8_t head[5];
  bool ended = false;
  if (!recv_all(s, head, 1, deadline, &ended)) {
    if (closed) *closed = ended;
    return nullptr;
  }
  if (!recv_all(s, head + 1, 4, deadline)) return nullptr;
  *type = head[0];
  *len = get32(head + 1);
  if (*type != wantType || *len < minLen || *len > maxLen || *len > NET_MAX_PAYLOAD) return nullptr;
  uint8_t* payload = static_cast<uint8_t*>(malloc(*len ? *len : 1));
  if (!payload) return nullptr;
  if (!recv_all(s, payload, *len, deadline)) {
    free(payload);
    return nullptr;
  }
  return payload;
}

void lose(Net* n, const char* why) {
  if (n->state == NET_PLAYING) printf("online: connection lost (%s) - continuing single-player\n", why);
  plat_close(n->sock);
  n->sock = PLAT_NO_SOCKET;
  if (n->is_host && n->listen_sock != PLAT_NO_SOCKET) {
    n->state = NET_HOST_WAITING;
    snprintf(n->status, sizeof n->status, "partner left - %s", n->wait_status);
  } else {
    n->state = NET_LOST;
    snprintf(n->status, sizeof n->status, "partner disconnected");
  }
}

void pump(Net* n) {
  // What arrived before a close or a reset is parsed first: a partner that
  // says goodbye and closes at once has left, not lost its connection.
  const char* broken = nullptr;
  for (;;) {
    if (n->rx_len >= NET_RX_SIZE) {
      lose(n, "receive buffer full");
      return;
    }
    size_t got = 0;
    PlatIo r = plat_recv(n->sock, n->rx + n->rx_len, NET_RX_SIZE - n->rx_len, &got);
    if (r == PLAT_IO_CLOSED) {
      broken = "partner closed the game";
      break;
    }
    if (r == PLAT_IO_ERROR) {
      broken = "network error";
      break;
    }
    if (r == PLAT_IO_WOULD_BLOCK) break;
    n->rx_len += static_cast<int>(got);
  }
  int pos = 0;
  while (n->rx_len - pos >= 5) {
    const uint8_t* m = n->rx + pos;
    uint32_t len = get32(m + 1);
    // Compared as sizes, so a length near 2^32 cannot wrap past the buffer.
    if (len > static_cast<uint32_t>(n->rx_len - pos - 5)) break;
    const uint8_t* p = m + 5;
    if (m[0] == MSG_INPUT && len == 6) {
      uint8_t slot = p[0];
      n->remote[slot] = static_cast<uint16_t>(p[4] | p[5] << 8);
      n->have_remote[slot] = true;
    } else if (m[0] == MSG_HASH && len == 8) {
      uint32_t f = get32(p);
      int s = (f / 120) & 63;
      n->their_hash_frame[s] = f;
      n->their_hash[s] = get32(p + 4);
    } else if (m[0] == MSG_BYE) {
      lose(n, "partner left");
      return;
    }
    pos += 5 + static_cast<int>(len);
  }
  memmove(n->rx, n->rx + pos, n->rx_len - pos);
  n->rx_len -= pos;
  if (broken) lose(n, broken);
}

// One line per refused connection, at most NET_LOG_BURST in a row and then
// one per NET_LOG_REFILL_MS; the lines left out are counted in the next one.
void log_refused(Net* n, const char* what, const char* why) {
  uint32_t now = plat_ticks();
  if (n->log_refill_ms == 0) {
    n->log_tokens = NET_LOG_BURST;
    n->log_refill_ms = now | 1;
  }
  while (n->log_tokens < NET_LOG_BURST && now - n->log_refill_ms >= NET_LOG_REFILL_MS) {
    n->log_tokens++;
    n->log_refill_ms += NET_LOG_REFILL_MS;
  }
  if (n->log_tokens >= NET_LOG_BURST) n->log_refill_ms = now | 1;
  if (n->log_tokens == 0) {
    n->log_skipped++;
    return;
  }
  n->log_tokens--;
  if (n->log_skipped)
    printf("online: %s a connection (%s); %u more not logged\n", what, why, n->log_skipped);
  else
    printf("online: %s a connection (%s)\n", what, why);
  n->log_skipped = 0;
}

void drop_pending(Net* n) {
  if (n->pending) plat_close(n->pend_sock);
  n->pending = false;
  n->pend_sock = PLAT_NO_SOCKET;
  n->pend_len = 0;
}

// While a game runs, a new connection is closed at once: the guest learns
// that this host is busy instead of waiting for a state that never comes.
void turn_away(Net* n) {
  if (!n->is_host || n->listen_sock == PLAT_NO_SOCKET) return;
  for (int i = 0; i < 8; i++) {
    PlatSocket c = plat_accept(n->listen_sock);
    if (c == PLAT_NO_SOCKET) return;
    plat_close(c);
    log_refused(n, "turned away", "a game is running");
  }
}

}  // namespace

uint32_t ram_hash(const uint8_t* ram) { return fnv1a32(ram, 0x20000); }

bool net_startup() { return plat_net_startup(); }

uint32_t net_state_send_ms(uint32_t bytes) {
  return NET_STATE_SEND_MARGIN_MS + static_cast<uint32_t>(uint64_t(bytes) * 1000 / NET_SLOW_LINK);
}

bool net_port_number(const char* text, int* port) {
  long value = 0;
  if (!text[0]) return false;
  for (const char* c = text; *c; c++) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > 65535) return false;
  }
  if (value < 1) return false;
  *port = static_cast<int>(value);
  return true;
}

bool net_split_address(const char* address, char* host, size_t hostSize, char* port,
                       size_t portSize) {
  char buf[256];
  if (snprintf(buf, sizeof buf, "%s", address) >= static_cast<int>(sizeof buf)) return false;
  const char* portText = "7845";
  char* colon = strrchr(buf, ':');
  if (colon) {
    *colon = 0;
    portText = colon + 1;
  }
  return snprintf(host, hostSize, "%s", buf) < static_cast<int>(hostSize) &&
         snprintf(port, portSize, "%s", portText) < static_cast<int>(portSize);
}

void net_begin_lockstep(Net* n, PlatSocket sock, bool is_host, int delay) {
  n->sock = sock;
  n->is_host = is_host;
  n->delay = delay;
  n->state = NET_PLAYING;
  n->frame = 0;
  n->rx_len = 0;
  n->desyncs = 0;
  for (int i = 0; i < 256; i++) n->have_remote[i] = false;
  for (int i = 0; i < 64; i++) n->my_hash_frame[i] = n->their_hash_frame[i] = kNone;
  for (int f = 0; f < delay; f++) {
    n->local[f & 255] = n->remote[f & 255] = 0;
    n->have_remote[f & 255] = true;
  }
  n->sent_upto = static_cast<uint32_t>(delay);
  set_mode(sock, true, 0);
  n->waiting = false;
  lan_announce_stop();
  snprintf(n->status, sizeof n->status, "online %s - player %d", is_host ? "host" : "guest",
           is_host ? 1 : 2);
  printf("online: connected, playing as player %d (input delay %d frames)\n", is_host ? 1 : 2,
         delay);
}

bool net_host_listen(Net* n, int port, int delay) {
  memset(n, 0, sizeof *n);
  n->delay = delay;
  n->is_host = true;
  n->port = port;
  n->sock = n->listen_sock = n->pend_sock = PLAT_NO_SOCKET;
  PlatSocket s = plat_tcp_socket();
  if (s == PLAT_NO_SOCKET) return false;
  plat_set_reuse(s);
  if (!plat_bind(s, net_loopback_only ? 0x7F000001 : 0, port) || !plat_listen(s, 1)) {
    printf("online: cannot listen on port %d (error %d)\n", port, plat_last_error());
    plat_close(s);
    return false;
  }
  // Port 0 takes any free port; the one the system gave is the one shown.
  if (port == 0) n->port = port = plat_local_port(s);
  plat_set_nonblocking(s, true);
  n->listen_sock = s;
  n->state = NET_HOST_WAITING;
  char addr[20] = "127.0.0.1";  // dotted IPv4; the bound one when loopback only
  if (!net_loopback_only) lan_best_address(addr, sizeof addr, nullptr);
  snprintf(n->wait_status, sizeof n->wait_status, "hosting at %s:%d - waiting for player 2", addr,
           port);
  snprintf(n->status, sizeof n->status, "%s", n->wait_status);
  printf("online: hosting on port %d, waiting for player 2\n", port);
  return true;
}

bool net_host_poll(Net* n, Snes* snes) {
  if (n->state == NET_PLAYING) return true;
  if (n->state != NET_HOST_WAITING) return false;
  lan_announce(n->port, 2, 1);
  if (!n->pending) {
    PlatSocket c = plat_accept(n->listen_sock);
    if (c == PLAT_NO_SOCKET) return false;
    set_mode(c, true, 0);
    n->pending = true;
    n->pend_sock = c;
    n->pend_len = 0;
    n->pend_deadline = plat_ticks() + NET_HELLO_DEADLINE_MS;
  }
  // Whatever of the hello has arrived; the rest is awaited in later frames.
  const int whole = static_cast<int>(sizeof n->pend_hello);
  const char* why = nullptr;
  while (n->pend_len < whole) {
    size_t got = 0;
    PlatIo r = plat_recv(n->pend_sock, n->pend_hello + n->pend_len, whole - n->pend_len, &got);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK) {
      why = "not this game";
      break;
    }
    n->pend_len += static_cast<int>(got);
  }
  const uint8_t* h = n->pend_hello;
  if (!why && n->pend_len >= 5 && (h[0] != MSG_HELLO || get32(h + 1) != 12)) why = "not this game";
  if (!why && n->pend_len < whole) {
    if (static_cast<int32_t>(n->pend_deadline - plat_ticks()) > 0) return false;
    why = "not this game";
  }
  if (!why && memcmp(h + 5, kMagic, 8) != 0) why = "not this game";
  if (!why && get32(h + 13) != net_rom_crc) why = "different ROM";
  if (why) {
    log_refused(n, "rejected", why);
    drop_pending(n);
    return false;
  }
  PlatSocket c = n->pend_sock;
  n->pending = false;
  n->pend_sock = PLAT_NO_SOCKET;
  int size = snes_saveState(snes, nullptr);
  uint8_t* payload = static_cast<uint8_t*>(malloc(static_cast<size_t>(size) + 1));
  if (!payload) {
    plat_close(c);
    return false;
  }
  payload[0] = static_cast<uint8_t>(n->delay);
  snes_saveState(snes, payload + 1);
  // A guest that sends a good hello and then stops reading would block a
  // blocking send for ever; the state goes out non-blocking, within a bound.
  bool sent = send_msg(c, MSG_STATE, payload, static_cast<uint32_t>(size) + 1,
                       plat_ticks() + net_state_send_ms(static_cast<uint32_t>(size) + 6));
  free(payload);
  if (!sent) {
    plat_close(c);
    return false;
  }
  net_begin_lockstep(n, c, true, n->delay);
  return true;
}

// The reason a join failed: printed, and kept in the status line for the
// caller's message box.
static bool join_failed(Net* n, PlatSocket s, const char* text) {
  printf("online: %s\n", text);
  snprintf(n->status, sizeof n->status, "%.127s", text);
  plat_close(s);
  return false;
}

bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms) {
  memset(n, 0, sizeof *n);
  n->sock = n->listen_sock = n->pend_sock = PLAT_NO_SOCKET;
  char host[256] = "", port[64] = "";
  char text[400];
  uint32_t ip = 0;
  int portNum = 0;
  if (!net_split_address(address, host, sizeof host, port, sizeof port)) {
    snprintf(text, sizeof text, "cannot find %s", address);
    return join_failed(n, PLAT_NO_SOCKET, text);
  }
  // The resolver would take a number beyond 65535 modulo 2^16.
  if (!net_port_number(port, &portNum)) {
    snprintf(text, sizeof text, "\"%.32s\" is not a port number (1 to 65535)", port);
    return join_failed(n, PLAT_NO_SOCKET, text);
  }
  if (!plat_resolve(host, port, &ip, &portNum)) {
    snprintf(text, sizeof text, "cannot find %s", host);
    return join_failed(n, PLAT_NO_SOCKET, text);
  }
  PlatSocket s = plat_tcp_socket();
  printf("online: connecting to %s:%s ...\n", host, port);
  if (s == PLAT_NO_SOCKET || !plat_connect(s, ip, portNum, timeout_ms)) {
    snprintf(text, sizeof text, "no answer from %s:%s", host, port);
    return join_failed(n, s, text);
  }
  set_mode(s, false, NET_STATE_WAIT_MS);
  uint8_t hello[12];
  memcpy(hello, kMagic, 8);
  put32(hello + 8, net_rom_crc);
  uint8_t type = 0;
  uint32_t len = 0;
  uint8_t* state = nullptr;
  // A host that closes the connection before a byte of the state is busy
  // with another guest or refused this one; one that answers too slowly or
  // with something else did not send the game.
  bool closed = false;
  if (send_msg(s, MSG_HELLO, hello, 12))
    state = recv_msg(s, &type, &len, MSG_STATE, 2, NET_MAX_PAYLOAD,
                     plat_ticks() + NET_STATE_WAIT_MS, &closed);
  else
    closed = true;
  if (!state)
    return join_failed(n, s,
                       closed ? "the host closed the connection (it is busy with another player, or it runs a different ROM)"
                              : "the host did not send the game (is it running this same ROM?)");
  int delay = state[0];
  if (delay < NET_MIN_DELAY || delay > NET_MAX_DELAY) {
    free(state);
    snprintf(text, sizeof text, "the host asks for an input delay of %d frames (1 to 30 work); not joining",
             delay);
    return join_failed(n, s, text);
  }
  bool loaded = snes_loadState(snes, state + 1, static_cast<int>(len - 1));
  free(state);
  if (!loaded) return join_failed(n, s, "could not load the host's game state");
  net_begin_lockstep(n, s, false, delay);
  return true;
}

bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2) {
  if (n->state != NET_PLAYING) return false;
  turn_away(n);
  pump(n);
  if (n->state != NET_PLAYING) return false;
  if (n->frame + n->delay >= n->sent_upto) {
    uint32_t f = n->sent_upto++;
    n->local[f & 255] = local;
    uint8_t msg[6];
    put32(msg, f);
    msg[4] = static_cast<uint8_t>(local);
    msg[5] = static_cast<uint8_t>(local >> 8);
    // A partner that keeps sending but stops reading fills our send buffer;
    // waiting for room is bounded like waiting for its input.
    if (!send_msg(n->sock, MSG_INPUT, msg, 6, plat_ticks() + NET_SILENCE_MS)) {
      lose(n, "send failed");
      return false;
    }
  }
  int slot = n->frame & 255;
  if (!n->have_remote[slot]) {
    // The wait starts at the first call that finds the input missing, so
    // time the caller itself spent elsewhere is not held against the partner.
    uint32_t now = plat_ticks();
    if (!n->waiting) {
      n->waiting = true;
      n->wait_since_ms = now;
    } else if (now - n->wait_since_ms > NET_SILENCE_MS) {
      lose(n, "partner not responding");
    }
    return false;
  }
  n->waiting = false;
  n->have_remote[slot] = false;
  if (n->is_host) {
    *p1 = n->local[slot];
    *p2 = n->remote[slot];
  } else {
    *p1 = n->remote[slot];
    *p2 = n->local[slot];
  }
  n->frame++;
  return true;
}

void net_after_frame(Net* n, Snes* snes) {
  if (n->state != NET_PLAYING) return;
  uint32_t f = n->frame - 1;
  if (f % 120 == 0) {
    uint32_t h = ram_hash(snes->ram);
    int s = (f / 120) & 63;
    n->my_hash_frame[s] = f;
    n->my_hash[s] = h;
    uint8_t msg[8];
    put32(msg, f);
    put32(msg + 4, h);
    send_msg(n->sock, MSG_HASH, msg, 8, plat_ticks() + NET_SILENCE_MS);
  }
  for (int s = 0; s < 64; s++) {
    if (n->my_hash_frame[s] == kNone || n->my_hash_frame[s] != n->their_hash_frame[s]) continue;
    if (n->my_hash[s] != n->their_hash[s]) {
      n->desyncs++;
      printf("online: DESYNC at frame %u (game RAM differs between the two PCs)\n",
             n->my_hash_frame[s]);
      snprintf(n->status, sizeof n->status, "online - DESYNC at frame %u", n->my_hash_frame[s]);
    }
    n->hash_frame = n->my_hash_frame[s];
    n->my_hash_frame[s] = n->their_hash_frame[s] = kNone;
  }
}

void net_close(Net* n) {
  if (n->sock != PLAT_NO_SOCKET) {
    if (n->state == NET_PLAYING) {
      set_mode(n->sock, false, 1000);
      // The goodbye gets as long as a reply would: a blocking send to a
      // partner that reads nothing would otherwise never return.
      plat_set_send_timeout(n->sock, 1000);
      send_msg(n->sock, MSG_BYE, nullptr, 0, plat_ticks() + 1000);
    }
    plat_close(n->sock);
  }
  drop_pending(n);
  plat_close(n->listen_sock);
  n->state = NET_OFF;
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  lan_announce_stop();
}
