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
// that dribbles bytes cannot stretch the handshake past it.
bool recv_all(PlatSocket s, uint8_t* data, size_t len, uint32_t deadline) {
  while (len > 0) {
    if (deadline) {
      int32_t left = static_cast<int32_t>(deadline - plat_ticks());
      if (left <= 0) return false;
      plat_set_recv_timeout(s, left);
    }
    size_t done = 0;
    PlatIo r = plat_recv(s, data, len, &done);
    if (r != PLAT_IO_OK) return false;
    data += done;
    len -= done;
  }
  return true;
}

// One message from a blocking socket. Only a header of the wanted type with a
// length in [minLen, maxLen] has its payload read and allocated.
uint8_t* recv_msg(PlatSocket s, uint8_t* type, uint32_t* len, uint8_t wantType, uint32_t minLen,
                  uint32_t maxLen, uint32_t deadline) {
  uint8_t head[5];
  if (!recv_all(s, head, 5, deadline)) return nullptr;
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
  for (;;) {
    if (n->rx_len >= NET_RX_SIZE) {
      lose(n, "receive buffer full");
      return;
    }
    size_t got = 0;
    PlatIo r = plat_recv(n->sock, n->rx + n->rx_len, NET_RX_SIZE - n->rx_len, &got);
    if (r == PLAT_IO_CLOSED) {
      lose(n, "partner closed the game");
      return;
    }
    if (r == PLAT_IO_ERROR) {
      lose(n, "network error");
      return;
    }
    if (r == PLAT_IO_WOULD_BLOCK) break;
    n->rx_len += static_cast<int>(got);
    n->last_rx_ms = plat_ticks();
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
}

}  // namespace

uint32_t ram_hash(const uint8_t* ram) { return fnv1a32(ram, 0x20000); }

bool net_startup() { return plat_net_startup(); }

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
  n->last_rx_ms = plat_ticks();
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
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  PlatSocket s = plat_tcp_socket();
  if (s == PLAT_NO_SOCKET) return false;
  plat_set_reuse(s);
  if (!plat_bind(s, net_loopback_only ? 0x7F000001 : 0, port) || !plat_listen(s, 1)) {
    printf("online: cannot listen on port %d (error %d)\n", port, plat_last_error());
    plat_close(s);
    return false;
  }
  plat_set_nonblocking(s, true);
  n->listen_sock = s;
  n->state = NET_HOST_WAITING;
  char addr[20];  // dotted IPv4
  lan_best_address(addr, sizeof addr, nullptr);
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
  PlatSocket c = plat_accept(n->listen_sock);
  if (c == PLAT_NO_SOCKET) return false;
  set_mode(c, false, NET_HELLO_DEADLINE_MS);
  uint8_t type = 0;
  uint32_t len = 0;
  uint8_t* hello =
      recv_msg(c, &type, &len, MSG_HELLO, 12, 12, plat_ticks() + NET_HELLO_DEADLINE_MS);
  const char* why = nullptr;
  if (!hello || memcmp(hello, kMagic, 8) != 0)
    why = "not this game";
  else if (get32(hello + 8) != net_rom_crc)
    why = "different ROM";
  free(hello);
  if (why) {
    printf("online: rejected a connection (%s)\n", why);
    plat_close(c);
    return false;
  }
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
  plat_set_nonblocking(c, true);
  bool sent = send_msg(c, MSG_STATE, payload, static_cast<uint32_t>(size) + 1,
                       plat_ticks() + NET_STATE_SEND_MS);
  free(payload);
  if (!sent) {
    plat_close(c);
    return false;
  }
  net_begin_lockstep(n, c, true, n->delay);
  return true;
}

bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms) {
  memset(n, 0, sizeof *n);
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  char host[256] = "", port[64] = "";
  uint32_t ip = 0;
  int portNum = 0;
  if (!net_split_address(address, host, sizeof host, port, sizeof port) ||
      !plat_resolve(host, port, &ip, &portNum)) {
    printf("online: cannot find %s\n", host[0] ? host : address);
    return false;
  }
  PlatSocket s = plat_tcp_socket();
  printf("online: connecting to %s:%s ...\n", host, port);
  if (s == PLAT_NO_SOCKET || !plat_connect(s, ip, portNum, timeout_ms)) {
    printf("online: no answer from %s:%s\n", host, port);
    plat_close(s);
    return false;
  }
  set_mode(s, false, NET_STATE_WAIT_MS);
  uint8_t hello[12];
  memcpy(hello, kMagic, 8);
  put32(hello + 8, net_rom_crc);
  uint8_t type = 0;
  uint32_t len = 0;
  uint8_t* state = nullptr;
  if (send_msg(s, MSG_HELLO, hello, 12))
    state = recv_msg(s, &type, &len, MSG_STATE, 2, NET_MAX_PAYLOAD,
                     plat_ticks() + NET_STATE_WAIT_MS);
  if (!state) {
    puts("online: the host did not send the game (is it running this same ROM?)");
    plat_close(s);
    return false;
  }
  int delay = state[0];
  bool loaded = snes_loadState(snes, state + 1, static_cast<int>(len - 1));
  free(state);
  if (!loaded) {
    puts("online: could not load the host's game state");
    plat_close(s);
    return false;
  }
  net_begin_lockstep(n, s, false, delay);
  return true;
}

bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2) {
  if (n->state != NET_PLAYING) return false;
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
    if (plat_ticks() - n->last_rx_ms > NET_SILENCE_MS) lose(n, "partner not responding");
    return false;
  }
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
  plat_close(n->listen_sock);
  n->state = NET_OFF;
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  lan_announce_stop();
}
