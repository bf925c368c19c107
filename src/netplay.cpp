#include "netplay.h"

#include <errno.h>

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

// How a receive on a blocking socket ended.
enum RecvEnd { RECV_OK, RECV_TIMEOUT, RECV_CLOSED, RECV_ERROR };

// Receives exactly len bytes from a blocking socket. With a deadline (a tick
// count, deadline != 0) every wait is cut to the time that is left, so a peer
// that dribbles bytes cannot stretch the handshake past it.
RecvEnd recv_all(PlatSocket s, uint8_t* data, size_t len, uint32_t deadline) {
  while (len > 0) {
    if (deadline) {
      int32_t left = static_cast<int32_t>(deadline - plat_ticks());
      if (left <= 0) return RECV_TIMEOUT;
      plat_set_recv_timeout(s, left);
    }
    size_t done = 0;
    PlatIo r = plat_recv(s, data, len, &done);
    if (r == PLAT_IO_WOULD_BLOCK) return RECV_TIMEOUT;
    if (r == PLAT_IO_CLOSED) return RECV_CLOSED;
    if (r != PLAT_IO_OK) return RECV_ERROR;
    data += done;
    len -= done;
  }
  return RECV_OK;
}

// Why a message could not be received, for the user: what the peer did.
enum MsgEnd { MSG_END_OK, MSG_END_CLOSED_AT_ONCE, MSG_END_CUT_OFF, MSG_END_TIMEOUT, MSG_END_NO_MEMORY, MSG_END_WRONG };

// One message from a blocking socket. Only a header of the wanted type with a
// length in [minLen, maxLen] has its payload read and allocated.
uint8_t* recv_msg(PlatSocket s, uint8_t* type, uint32_t* len, uint8_t wantType, uint32_t minLen,
                  uint32_t maxLen, uint32_t deadline, MsgEnd* end) {
  auto failed = [end](RecvEnd r, bool started) {
    // A reset counts as a close: a host that closes with our hello unread
    // resets the connection.
    *end = r == RECV_TIMEOUT ? MSG_END_TIMEOUT : started ? MSG_END_CUT_OFF : MSG_END_CLOSED_AT_ONCE;
    return nullptr;
  };
  uint8_t head[5];
  RecvEnd r = recv_all(s, head, 1, deadline);
  if (r != RECV_OK) return failed(r, false);
  if ((r = recv_all(s, head + 1, 4, deadline)) != RECV_OK) return failed(r, true);
  *type = head[0];
  *len = get32(head + 1);
  if (*type != wantType || *len < minLen || *len > maxLen || *len > NET_MAX_PAYLOAD) {
    *end = MSG_END_WRONG;
    return nullptr;
  }
  uint8_t* payload = static_cast<uint8_t*>(malloc(*len ? *len : 1));
  if (!payload) {
    *end = MSG_END_NO_MEMORY;
    return nullptr;
  }
  if ((r = recv_all(s, payload, *len, deadline)) != RECV_OK) {
    free(payload);
    return failed(r, true);
  }
  *end = MSG_END_OK;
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
      // The partner sends its inputs in frame order, one each, at most about
      // twice the delay ahead of us. An input for another frame, or one so
      // far ahead that its slot (the frame's low byte) still holds an
      // unplayed input, would be played on the wrong frame.
      uint32_t f = get32(p);
      uint8_t slot = static_cast<uint8_t>(f);
      if (f != n->remote_upto || n->have_remote[slot]) {
        char why[96];
        snprintf(why, sizeof why, "partner sent the input of frame %u where frame %u was due", f,
                 n->remote_upto);
        lose(n, why);
        return;
      }
      n->remote_upto++;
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

void drop_pending(Net* n, int i) {
  plat_close(n->pend[i].sock);
  free(n->pend[i].out);
  for (int k = i + 1; k < n->pend_count; k++) n->pend[k - 1] = n->pend[k];
  n->pend_count--;
}

void drop_all_pending(Net* n) {
  while (n->pend_count > 0) drop_pending(n, n->pend_count - 1);
}

// Takes the connections that are waiting in the listen queue. When every
// slot is taken, the oldest connection whose hello has not come makes room
// (the one most likely to be a dribbler: a real guest's hello comes within a
// round trip), so that connections which send nothing cannot push out a
// guest that is taking the state; only when every slot has had its hello,
// the oldest of all.
void accept_new(Net* n) {
  for (int i = 0; i < NET_MAX_PENDING; i++) {
    PlatSocket c = plat_accept(n->listen_sock);
    if (c == PLAT_NO_SOCKET) return;
    set_mode(c, true, 0);
    if (n->pend_count == NET_MAX_PENDING) {
      log_refused(n, "rejected", "too many connections at once");
      int oldest = 0;
      while (oldest < n->pend_count && n->pend[oldest].out) oldest++;
      drop_pending(n, oldest < n->pend_count ? oldest : 0);
    }
    NetPending& p = n->pend[n->pend_count++];
    p = NetPending{};
    p.sock = c;
    p.deadline = plat_ticks() + NET_HELLO_DEADLINE_MS;
  }
}

// Reads what has arrived of one pending hello. Returns the reason to refuse
// it, "" while it is incomplete and in time, or null when it is whole and good.
const char* judge_hello(NetPending* p) {
  const int whole = static_cast<int>(sizeof p->hello);
  while (p->len < whole) {
    size_t got = 0;
    PlatIo r = plat_recv(p->sock, p->hello + p->len, whole - p->len, &got);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK) return "not this game";
    p->len += static_cast<int>(got);
  }
  const uint8_t* h = p->hello;
  if (p->len >= 5 && (h[0] != MSG_HELLO || get32(h + 1) != 12)) return "not this game";
  if (p->len < whole) return static_cast<int32_t>(p->deadline - plat_ticks()) > 0 ? "" : "not this game";
  if (memcmp(h + 5, kMagic, 8) != 0) return "not this game";
  if (get32(h + 13) != net_rom_crc) return "different ROM";
  return nullptr;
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

// Starts sending the machine's state to a guest whose hello was good.
bool begin_state_send(Net* n, NetPending* p, Snes* snes) {
  int size = snes_saveState(snes, nullptr);
  uint32_t len = static_cast<uint32_t>(size) + 1;
  uint8_t* msg = static_cast<uint8_t*>(malloc(static_cast<size_t>(len) + 5));
  if (!msg) return false;
  msg[0] = MSG_STATE;
  put32(msg + 1, len);
  msg[5] = static_cast<uint8_t>(n->delay);
  snes_saveState(snes, msg + 6);
  p->out = msg;
  p->out_len = len + 5;
  p->out_done = 0;
  p->out_hash = fnv1a32(msg + 5, len);
  p->deadline = plat_ticks() + net_state_send_ms(len + 5);
  return true;
}

// Sends what the socket takes now: 1 once the whole state has gone, 0 while
// it is on its way, -1 when the guest is to be dropped (logged).
int continue_state_send(Net* n, NetPending* p) {
  while (p->out_done < p->out_len) {
    size_t done = 0;
    PlatIo r = plat_send(p->sock, p->out + p->out_done, p->out_len - p->out_done, &done);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK) {
      log_refused(n, "dropped", "the connection failed while the game was sent");
      return -1;
    }
    p->out_done += static_cast<uint32_t>(done);
  }
  if (p->out_done == p->out_len) return 1;
  if (static_cast<int32_t>(p->deadline - plat_ticks()) <= 0) {
    log_refused(n, "dropped", "it did not take the game in time");
    return -1;
  }
  return 0;
}

// The size of the answer to the state that a 5-byte header begins, 0 when
// it begins none.
int answer_size(const uint8_t* head) {
  uint32_t len = get32(head + 1);
  if (head[0] == MSG_HAVE_STATE && len == 4) return 9;
  if (head[0] == MSG_INPUT && len == 6) return 11;
  return 0;
}

// Reads what has arrived of the guest's answer once the whole state has
// gone: 1 when the guest has confirmed the state, 0 while the answer is
// incomplete and in time, -1 when the guest is to be dropped (logged).
int judge_answer(Net* n, NetPending* p) {
  for (;;) {
    int whole = p->answer_len < 5 ? 5 : answer_size(p->answer);
    if (whole == 0) {
      log_refused(n, "dropped", "it did not answer the game as a guest does");
      return -1;
    }
    if (p->answer_len == whole) break;
    size_t got = 0;
    PlatIo r = plat_recv(p->sock, p->answer + p->answer_len, whole - p->answer_len, &got);
    if (r == PLAT_IO_WOULD_BLOCK) {
      if (static_cast<int32_t>(p->deadline - plat_ticks()) > 0) return 0;
      log_refused(n, "dropped", "it did not take the game in time");
      return -1;
    }
    if (r != PLAT_IO_OK) {
      log_refused(n, "dropped", "the connection failed while the game was sent");
      return -1;
    }
    p->answer_len += static_cast<int>(got);
  }
  uint32_t v = get32(p->answer + 5);
  if (p->answer[0] == MSG_HAVE_STATE) {
    if (v == p->out_hash) return 1;
    log_refused(n, "dropped", "the game it got differs from the one sent");
    return -1;
  }
  // A guest of an earlier build: its first input is for the first frame
  // after the delay.
  if (v == static_cast<uint32_t>(n->delay)) return 1;
  log_refused(n, "dropped", "it did not answer the game as a guest does");
  return -1;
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
  n->sent_upto = n->remote_upto = static_cast<uint32_t>(delay);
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
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  PlatSocket s = plat_tcp_socket();
  if (s == PLAT_NO_SOCKET) return false;
  plat_set_reuse(s);
  if (!plat_bind(s, net_loopback_only ? 0x7F000001 : 0, port) || !plat_listen(s, NET_LISTEN_BACKLOG)) {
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
  accept_new(n);
  // Every pending hello as far as it has come, every state on its way and
  // every answer to a state that has gone.
  int joined = -1;
  for (int i = 0; i < n->pend_count && joined < 0;) {
    NetPending* p = &n->pend[i];
    if (!p->out) {
      const char* why = judge_hello(p);
      if (why && why[0]) log_refused(n, "rejected", why);
      if (why && !why[0]) {
        i++;
        continue;
      }
      if (why || !begin_state_send(n, p, snes)) {
        drop_pending(n, i);
        continue;
      }
    }
    int confirmed = continue_state_send(n, p);
    if (confirmed > 0) confirmed = judge_answer(n, p);
    if (confirmed < 0) {
      drop_pending(n, i);
      continue;
    }
    if (confirmed > 0) joined = i;
    i++;
  }
  if (joined < 0) return false;
  // The guest has confirmed the whole state: the host's machine goes back to
  // it (it ran on while the state was on its way and the guest loaded it),
  // so both start from one state.
  NetPending* p = &n->pend[joined];
  snes_loadState(snes, p->out + 6, static_cast<int>(p->out_len - 6));
  PlatSocket c = p->sock;
  p->sock = PLAT_NO_SOCKET;
  uint8_t firstInput[sizeof p->answer];
  int firstInputLen = p->answer[0] == MSG_INPUT ? p->answer_len : 0;
  memcpy(firstInput, p->answer, sizeof firstInput);
  drop_all_pending(n);
  net_begin_lockstep(n, c, true, n->delay);
  // The first input of an earlier build's guest is the lockstep's first message.
  memcpy(n->rx, firstInput, firstInputLen);
  n->rx_len = firstInputLen;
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
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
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
    int err = s == PLAT_NO_SOCKET ? 0 : plat_last_error();
    if (err == ECONNREFUSED)
      snprintf(text, sizeof text, "%s:%s refused the connection (no game is hosted on that port)", host, port);
    else if (err == ETIMEDOUT || err == 0)
      snprintf(text, sizeof text, "no answer from %s:%s", host, port);
    else
      snprintf(text, sizeof text, "cannot connect to %s:%s (%s)", host, port, strerror(err));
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
  // with another guest or refused this one; the other ends are told as they
  // happened.
  MsgEnd end = MSG_END_CLOSED_AT_ONCE;
  if (send_msg(s, MSG_HELLO, hello, 12))
    state = recv_msg(s, &type, &len, MSG_STATE, 2, NET_MAX_PAYLOAD, plat_ticks() + NET_STATE_WAIT_MS, &end);
  if (!state) {
    const char* why = "";
    switch (end) {
      case MSG_END_CLOSED_AT_ONCE:
        why = "the host closed the connection (it is busy with another player, or it runs a different ROM)";
        break;
      case MSG_END_CUT_OFF:
        why = "the connection was cut off before the whole game had arrived";
        break;
      case MSG_END_TIMEOUT:
        snprintf(text, sizeof text, "the host did not send the whole game within %d seconds",
                 NET_STATE_WAIT_MS / 1000);
        why = text;
        break;
      case MSG_END_WRONG:
        why = "the host answered with something that is not a game of Quillmoor 3";
        break;
      default:
        why = "out of memory for the host's game";
        break;
    }
    return join_failed(n, s, why);
  }
  int delay = state[0];
  if (delay < NET_MIN_DELAY || delay > NET_MAX_DELAY) {
    free(state);
    snprintf(text, sizeof text, "the host asks for an input delay of %d frames (1 to 30 work); not joining",
             delay);
    return join_failed(n, s, text);
  }
  bool loaded = snes_loadState(snes, state + 1, static_cast<int>(len - 1));
  uint8_t have[4];
  put32(have, fnv1a32(state, len));
  free(state);
  if (!loaded) return join_failed(n, s, "could not load the host's game state");
  // The host commits the join on this. When it does not arrive, the host has
  // dropped the connection, which the lockstep then finds.
  send_msg(s, MSG_HAVE_STATE, have, 4, plat_ticks() + 1000);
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
  drop_all_pending(n);
  plat_close(n->listen_sock);
  n->state = NET_OFF;
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  lan_announce_stop();
}
