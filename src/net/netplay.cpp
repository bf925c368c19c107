#include "netplay.h"

#include <errno.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fnv.h"
#include "lan.h"
#include "snes.h"

uint32_t net_rom_crc = 0;
bool net_loopback_only = false;
uint32_t (*net_clock)() = plat_ticks;
int (*net_round_trip)(PlatSocket) = plat_round_trip_ms;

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
  // In place of the wanted message, a goodbye with the reason.
  const bool bye = *type == MSG_BYE && *len <= NET_REASON_MAX;
  if (!bye && (*type != wantType || *len < minLen || *len > maxLen || *len > NET_MAX_PAYLOAD)) {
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

// A reason from the other side, as this side shows it: printable ASCII only.
void reason_text(const uint8_t* p, uint32_t len, char* out, size_t size) {
  size_t k = 0;
  for (uint32_t i = 0; i < len && i < NET_REASON_MAX && k + 1 < size; i++)
    out[k++] = p[i] >= 0x20 && p[i] < 0x7F ? static_cast<char>(p[i]) : '?';
  out[k] = 0;
}

// A goodbye with a reason, sent only as far as the socket takes it now.
void send_bye(PlatSocket s, const char* told) {
  uint8_t msg[5 + NET_REASON_MAX];
  uint32_t len = static_cast<uint32_t>(std::min<size_t>(strlen(told), NET_REASON_MAX));
  msg[0] = MSG_BYE;
  put32(msg + 1, len);
  memcpy(msg + 5, told, len);
  size_t done = 0;
  plat_send(s, msg, 5 + len, &done);
}

bool within(uint32_t now, uint32_t t, uint32_t span) { return t && now - t < span; }

// Closes a connection that has been told why: its sending side ends now, and
// what the other end still sends is read until it closes too (or
// NET_LINGER_MS), so the reason is not lost to a reset.
void linger_end(Net* n, int i) {
  plat_close(n->linger[i]);
  for (int k = i + 1; k < n->linger_count; k++) {
    n->linger[k - 1] = n->linger[k];
    n->linger_until[k - 1] = n->linger_until[k];
  }
  n->linger_count--;
}

void close_told(Net* n, PlatSocket s) {
  plat_shutdown_send(s);
  if (n->linger_count == NET_LINGER) linger_end(n, 0);
  n->linger[n->linger_count] = s;
  n->linger_until[n->linger_count++] = plat_ticks() + NET_LINGER_MS;
}

void linger_poll(Net* n) {
  for (int i = 0; i < n->linger_count;) {
    uint8_t sink[2048];
    size_t got = 0;
    PlatIo r;
    do r = plat_recv(n->linger[i], sink, sizeof sink, &got);
    while (r == PLAT_IO_OK && got);
    if (r == PLAT_IO_WOULD_BLOCK && static_cast<int32_t>(n->linger_until[i] - plat_ticks()) > 0) {
      i++;
      continue;
    }
    linger_end(n, i);
  }
}

// What the host remembers of an address, or null. A hello makes an entry
// where there is none (see NET_PEERS for whose place it takes); nothing else
// does, so connections that never say hello cannot push out what is known
// of the others.
NetPeer* find_peer(Net* n, uint32_t ip, bool hello = false) {
  uint32_t now = net_clock();
  for (NetPeer& q : n->peers)
    if (q.seen_ms && q.ip == ip) {
      if (hello) q.seen_ms = now | 1;
      return &q;
    }
  if (!hello) return nullptr;
  // A free entry, else the stalest of those that tell nothing (not seen in
  // the memory, or neither played nor cost in it).
  NetPeer* p = nullptr;
  for (NetPeer& q : n->peers) {
    if (!q.seen_ms) {
      p = &q;
      break;
    }
    const bool tells = within(now, q.seen_ms, NET_MEMORY_MS) &&
                       (within(now, q.played_ms, NET_MEMORY_MS) || within(now, q.cost_ms, NET_MEMORY_MS));
    if (!tells && (!p || now - q.seen_ms > now - p->seen_ms)) p = &q;
  }
  if (!p) return nullptr;
  *p = NetPeer{};
  p->ip = ip;
  p->seen_ms = now | 1;
  return p;
}

uint8_t standing_of(const NetPeer* p) {
  if (!p) return NET_PEER_UNKNOWN;
  uint32_t now = net_clock();
  const bool cost = within(now, p->cost_ms, NET_MEMORY_MS), played = within(now, p->played_ms, NET_MEMORY_MS);
  // The later of a cost and a play counts.
  if (cost && (!played || now - p->cost_ms <= now - p->played_ms)) return NET_PEER_COST;
  if (played) return NET_PEER_PLAYED;
  return within(now, p->waited_ms, NET_MEMORY_MS) ? NET_PEER_WAITED : NET_PEER_UNKNOWN;
}

// An address whose try cost the host `ms` of game (0: it took a state and
// never confirmed it): it goes last, and waits NET_RESERVE_RATE times what
// its guests cost in the memory.
void charge_peer(Net* n, uint32_t ip, uint32_t ms) {
  NetPeer* p = find_peer(n, ip, true);
  if (!p) return;
  uint32_t now = net_clock();
  if (!within(now, p->cost_ms, NET_MEMORY_MS)) p->cost_sum = 0;
  p->cost_sum = std::min(p->cost_sum + ms, NET_MEMORY_MS / NET_RESERVE_RATE);
  p->cost_ms = now | 1;
  p->wait_until = now + p->cost_sum * NET_RESERVE_RATE;
  p->told = false;
}

// The host's reserve now (see NET_RESERVE_MS).
uint32_t reserve_now(Net* n) {
  uint32_t now = net_clock();
  uint32_t grown = (now - n->reserve_at) / NET_RESERVE_RATE;
  if (n->reserve_ms + grown >= NET_RESERVE_MS) {
    n->reserve_ms = NET_RESERVE_MS;
    n->reserve_at = now;
  } else {
    n->reserve_ms += grown;
    n->reserve_at += grown * NET_RESERVE_RATE;
  }
  return n->reserve_ms;
}

// One line of a kind, unless its rate is spent (then it is counted).
void log_line(NetLog* log, const char* text) {
  uint32_t now = net_clock();
  if (log->refill_ms == 0) {
    log->tokens = NET_LOG_BURST;
    log->refill_ms = now | 1;
  }
  while (log->tokens < NET_LOG_BURST && now - log->refill_ms >= NET_LOG_REFILL_MS) {
    log->tokens++;
    log->refill_ms += NET_LOG_REFILL_MS;
  }
  if (log->tokens >= NET_LOG_BURST) log->refill_ms = now | 1;
  if (log->tokens == 0) {
    log->skipped++;
    return;
  }
  log->tokens--;
  if (log->skipped)
    printf("online: %s; %u more not logged\n", text, log->skipped);
  else
    printf("online: %s\n", text);
  log->skipped = 0;
}

// What the host's partner cost the game and its address, as it goes: see the
// rule at NET_RESERVE_MS. left: it said goodbye or hung up; otherwise how
// it was dropped.
void settle_stay(Net* n, bool left, NetDrop kind) {
  uint32_t now = net_clock();
  NetPeer* peer = find_peer(n, n->peer_ip, true);
  const bool silent = !left && kind == NET_DROP_SILENT;
  // A first drop for silence is a laptop's lid or a lost link, not a cost
  // of the address; a second within the memory is.
  bool again = false;
  if (silent && peer) {
    again = within(now, peer->silent_ms, NET_MEMORY_MS);
    peer->silent_ms = now | 1;
  }
  if (n->frame >= NET_TRUSTED_FRAMES) {
    if (again) charge_peer(n, n->peer_ip, 0);
    else if (peer) peer->played_ms = now | 1;
    return;
  }
  // The frame that does not run as the game ends counts too.
  const uint64_t kept = uint64_t(n->frame * FRAME_MS), took = uint64_t(now - n->stay_ms + FRAME_MS);
  const uint32_t cost = took > kept ? static_cast<uint32_t>(took - kept) : 0;
  reserve_now(n);
  n->reserve_ms = n->reserve_ms > cost ? n->reserve_ms - cost : 0;
  if ((left && cost >= 1000) || (!left && (!silent || again))) charge_peer(n, n->peer_ip, cost);
  else if (left && n->frame >= NET_PLAYED_FRAMES && peer) peer->played_ms = now | 1;
}

// Why the lockstep ended. left: the partner said goodbye or hung up;
// otherwise this side dropped it (kind says how).
void lose(Net* n, const char* why, bool left = true, NetDrop kind = NET_DROP_OTHER) {
  const bool host = n->is_host && n->listen_sock != PLAT_NO_SOCKET;
  uint32_t wentBack = 0;  // seconds the host's game lost for this guest
  char line[240];
  if (n->state == NET_PLAYING) {
    // A guest's game is the host's: its battery RAM is not written, also
    // when it plays on alone, and the player is told so.
    snprintf(line, sizeof line, "connection lost (%s) - continuing single-player%s", why,
             n->is_host ? "" : "; this play is not saved (the game is the host's)");
    log_line(&n->joins, line);
    if (host) {
      // The host's player lost what the game went back for this guest when
      // the guest did not stay long enough to make up for it.
      if (n->frame < n->rewound_frames) wentBack = (n->rewound_frames + 30) / 60;
      if (wentBack) {
        snprintf(line, sizeof line, "the game went back %u s for a guest who then left", wentBack);
        log_line(&n->joins, line);
      }
      settle_stay(n, left, kind);
    }
  }
  plat_close(n->sock);
  n->sock = PLAT_NO_SOCKET;
  if (host) {
    n->state = NET_HOST_WAITING;
    if (wentBack)
      snprintf(n->status, sizeof n->status, "partner left, the game went back %u s for it - %.70s", wentBack,
               n->wait_status);
    else if (!left) {
      char title[400];
      snprintf(title, sizeof title, "dropped player 2 (%s) - %s", why, n->wait_status);
      snprintf(n->status, sizeof n->status, "%.127s", title);
    }
    else
      snprintf(n->status, sizeof n->status, "partner left - %s", n->wait_status);
  } else {
    n->state = NET_LOST;
    snprintf(n->status, sizeof n->status,
             n->is_host ? "partner disconnected" : "partner disconnected - continuing single-player, not saved");
  }
}

// A partner that sent what this side cannot play on with is dropped, told
// what it sent.
// what: what the partner hears of why, after who dropped it.
void told_drop(Net* n, const char* why, NetDrop kind = NET_DROP_OTHER, const char* what = nullptr) {
  char told[NET_REASON_MAX];
  snprintf(told, sizeof told, "%s: %s", n->is_host ? "the host dropped this player" : "player 2 dropped the game",
           what ? what : why);
  net_drop(n, kind, why, told);
}

// Handles the complete messages at the start of rx and moves the rest to its
// start. False when the lockstep has ended.
bool parse(Net* n) {
  int pos = 0;
  bool playing = true;
  while (playing && n->rx_len - pos >= 5) {
    const uint8_t* m = n->rx + pos;
    uint32_t len = get32(m + 1);
    // Compared as sizes, so a length near 2^32 cannot wrap past the buffer.
    if (len > static_cast<uint32_t>(n->rx_len - pos - 5)) break;
    const uint8_t* p = m + 5;
    pos += 5 + static_cast<int>(len);
    if (m[0] == MSG_INPUT && len == 6) {
      // The partner sends its inputs in frame order, one each, at most about
      // twice the delay ahead of us. An input for another frame, or one so
      // far ahead that its slot (the frame's low byte) still holds an
      // unplayed input, would be played on the wrong frame.
      uint32_t f = get32(p);
      uint8_t slot = static_cast<uint8_t>(f);
      char why[120];
      if (f != n->remote_upto) {
        snprintf(why, sizeof why, "partner sent the input of frame %u where frame %u was due", f, n->remote_upto);
        told_drop(n, why);
        playing = false;
      } else if (n->have_remote[slot]) {
        snprintf(why, sizeof why, "partner sent the input of frame %u while this side plays frame %u: more than 255 frames ahead",
                 f, n->frame);
        told_drop(n, why);
        playing = false;
      } else {
        n->remote_upto++;
        n->remote[slot] = static_cast<uint16_t>(p[4] | p[5] << 8);
        n->have_remote[slot] = true;
      }
    } else if (m[0] == MSG_HASH && len == 8) {
      uint32_t f = get32(p);
      int s = (f / 120) & 63;
      n->their_hash_frame[s] = f;
      n->their_hash[s] = get32(p + 4);
    } else if (m[0] == MSG_BYE) {
      // With a reason, the partner dropped this side (an earlier build
      // sends none).
      char why[NET_REASON_MAX + 1];
      reason_text(p, len, why, sizeof why);
      lose(n, len ? why : "partner left");
      playing = false;
    }
  }
  memmove(n->rx, n->rx + pos, n->rx_len - pos);
  n->rx_len -= pos;
  return playing;
}

void pump(Net* n) {
  // What has arrived is parsed as it comes, so any amount of complete
  // messages fits; only a single message longer than the buffer fills it.
  // What arrived before a close or a reset is parsed first: a partner that
  // says goodbye and closes at once has left, not lost its connection.
  for (;;) {
    if (n->rx_len >= NET_RX_SIZE) {
      lose(n, "receive buffer full");
      return;
    }
    size_t got = 0;
    PlatIo r = plat_recv(n->sock, n->rx + n->rx_len, NET_RX_SIZE - n->rx_len, &got);
    if (r == PLAT_IO_OK) n->rx_len += static_cast<int>(got);
    if (!parse(n)) return;
    if (r == PLAT_IO_WOULD_BLOCK) return;
    if (r == PLAT_IO_CLOSED) {
      lose(n, "partner closed the game");
      return;
    }
    if (r == PLAT_IO_ERROR) {
      lose(n, "network error");
      return;
    }
  }
}

// One line per refused connection, at the rate of NET_LOG_BURST and
// NET_LOG_REFILL_MS; the host's title shows each as it happens.
void log_refused(Net* n, const char* what, const char* why) {
  char text[200];
  snprintf(text, sizeof text, "%s a connection (%s)", what, why);
  log_line(&n->refusals, text);
  if (n->state == NET_HOST_WAITING) {
    char title[300];
    snprintf(title, sizeof title, "%s - %s a player (%s)", n->wait_status,
             strcmp(what, "rejected") == 0 ? "turned away" : what, why);
    snprintf(n->status, sizeof n->status, "%.127s", title);
  }
}

// A guest with a good hello that is turned away at no cost: its address
// goes before the unknown next time, as a player trying again.
void waited(Net* n, uint32_t ip) {
  NetPeer* peer = find_peer(n, ip, true);
  if (peer && standing_of(peer) != NET_PEER_COST) peer->waited_ms = net_clock() | 1;
}

void waited(Net* n, const NetPending& p) {
  if (p.hello_done) waited(n, p.ip);
}

// A pending connection may hear why it is closed: before its state or once
// the whole state has gone, not in the middle of it.
bool may_tell(const NetPending* p) { return !p->out || p->out_done == p->out_len; }

void drop_pending(Net* n, int i, const char* told = nullptr) {
  if (told && may_tell(&n->pend[i])) {
    send_bye(n->pend[i].sock, told);
    close_told(n, n->pend[i].sock);
  } else {
    plat_close(n->pend[i].sock);
  }
  free(n->pend[i].out);
  for (int k = i + 1; k < n->pend_count; k++) n->pend[k - 1] = n->pend[k];
  n->pend_count--;
}

// Refused with a line (unless why is "") and, for a guest that said a good
// hello, what it is told.
void refuse(Net* n, int i, const char* what, const char* why, const char* told) {
  if (why[0]) log_refused(n, what, why);
  if (told) waited(n, n->pend[i]);
  drop_pending(n, i, told);
}

// Dropped with a reason: for a guest that said a good hello, that the host
// took another player first, which then counts for it as a wait.
void drop_all_pending(Net* n, const char* told = nullptr) {
  while (n->pend_count > 0) {
    NetPending& p = n->pend[n->pend_count - 1];
    if (told && p.hello_done) waited(n, p);
    drop_pending(n, n->pend_count - 1, p.hello_done ? told : nullptr);
  }
}

int slots_of(const Net* n, uint32_t ip) {
  int held = 0;
  for (int i = 0; i < n->pend_count; i++) held += n->pend[i].ip == ip;
  return held;
}

// Of a state on its way, the bytes the guest's side has acknowledged.
uint32_t acked_bytes(const NetPending* p) {
  int unacked = plat_send_unacked(p->sock);
  return unacked < 0 || static_cast<uint32_t>(unacked) > p->out_done ? 0 : p->out_done - unacked;
}

// The place a new connection takes when all are: see NET_MAX_PENDING.
// Places of connections taken in this call (below `before`) are not given
// up (their hellos have not been read), nor a state that goes at a link's
// pace to an address that stands as well as the newcomer's: a flood of
// connections cannot push out a guest.
int pending_victim(Net* n, int before, uint32_t ip) {
  const uint32_t now = net_clock();
  const int upto = std::min(before, n->pend_count);
  int victim = -1, most = 1;
  for (int i = 0; i < upto; i++) {
    if (n->pend[i].hello_done) continue;
    int held = slots_of(n, n->pend[i].ip);
    if (held > most) {
      most = held;
      victim = i;
    }
  }
  if (victim >= 0) return victim;
  for (int i = 0; i < upto; i++)
    if (!n->pend[i].hello_done && now - n->pend[i].hello_ms >= NET_HELLO_GIVE_UP_MS) return i;
  const uint8_t mine = standing_of(find_peer(n, ip));
  uint8_t worst = mine;
  for (int i = 0; i < upto; i++)
    if (n->pend[i].standing > worst) {
      worst = n->pend[i].standing;
      victim = i;
    }
  if (victim >= 0 || slots_of(n, ip) > 0) return victim;
  uint64_t slowest = 0;
  for (int i = 0; i < upto; i++) {
    const NetPending* p = &n->pend[i];
    if (!p->out || p->delivered) continue;
    // Bytes a second, against what the slowest link takes.
    uint32_t age = now - p->out_ms;
    uint64_t pace = uint64_t(acked_bytes(p)) * 1000 / (age ? age : 1);
    if (pace >= NET_SLOW_LINK || uint64_t(age) * NET_SLOW_LINK / 1000 < p->out_len / 4) continue;
    if (victim < 0 || pace < slowest) {
      victim = i;
      slowest = pace;
    }
  }
  return victim;
}

void drop_state_send(Net* n, int i, const char* told = nullptr);

// Takes the connections that are waiting in the listen queue; when every
// place is taken, one is given up for a new connection or it is refused.
void accept_new(Net* n) {
  int before = n->pend_count;
  for (int k = 0; k < NET_MAX_PENDING; k++) {
    PlatSocket c = plat_accept(n->listen_sock);
    if (c == PLAT_NO_SOCKET) return;
    set_mode(c, true, 0);
    uint32_t ip = plat_peer_ip(c);
    if (n->pend_count == NET_MAX_PENDING) {
      int victim = pending_victim(n, before, ip);
      log_refused(n, "rejected", "too many connections at once");
      if (victim < 0) {
        // Its hello is not read, so it cannot be told why.
        plat_close(c);
        continue;
      }
      const char* told = "the host had too many connections at once; try again in a few seconds";
      if (n->pend[victim].out)
        drop_state_send(n, victim, told);
      else
        drop_pending(n, victim, n->pend[victim].hello_done ? told : nullptr);
      before--;
    }
    NetPending& p = n->pend[n->pend_count++];
    p = NetPending{};
    p.sock = c;
    p.ip = ip;
    p.hello_ms = net_clock();  // until the hello is whole: when the connection came
    p.deadline = p.hello_ms + NET_HELLO_DEADLINE_MS;
    p.standing = standing_of(find_peer(n, ip));
  }
}

// Reads what has arrived of one pending hello. Returns the reason to refuse
// it, "" while it is incomplete and in time, or null when it is whole and good.
const char* judge_hello(const Net* n, NetPending* p) {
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
  if (p->len < whole) return static_cast<int32_t>(p->deadline - net_clock()) > 0 ? "" : "not this game";
  if (memcmp(h + 5, kMagic, 8) != 0) return "not this game";
  if (get32(h + 13) != n->rom_crc) return "different ROM";
  return nullptr;
}

// While a game runs, a new connection is closed at once, told why: the guest
// learns that this host is busy instead of waiting for a state that never
// comes. What it sent is read first, so the close is not a reset that
// could take the reason with it.
void turn_away(Net* n) {
  if (!n->is_host || n->listen_sock == PLAT_NO_SOCKET) return;
  for (int i = 0; i < 8; i++) {
    PlatSocket c = plat_accept(n->listen_sock);
    if (c == PLAT_NO_SOCKET) return;
    set_mode(c, true, 0);
    uint8_t hello[17];
    size_t got = 0;
    if (plat_recv(c, hello, sizeof hello, &got) == PLAT_IO_OK && got == sizeof hello && hello[0] == MSG_HELLO &&
        memcmp(hello + 5, kMagic, 8) == 0)
      waited(n, plat_peer_ip(c));
    send_bye(c, "the host is in a game with another player");
    close_told(n, c);
    log_refused(n, "turned away", "a game is running");
  }
}

// Starts sending the machine's state to a guest whose hello was good.
bool begin_state_send(Net* n, NetPending* p, Snes* snes, bool strict) {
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
  p->out_frames = snes->frames;
  p->out_ms = net_clock();
  p->strict = strict;
  p->deadline = p->out_ms + (strict ? NET_SUSPECT_WINDOW_MS : net_state_send_ms(len + 5));
  return true;
}

// A state that went out and was not confirmed counts against its address:
// it goes last next time, on the short bounds.
void drop_state_send(Net* n, int i, const char* told) {
  charge_peer(n, n->pend[i].ip, 0);
  drop_pending(n, i, told);
}

// Whether the guest's side has acknowledged the whole state; from then on
// the guest has NET_CONFIRM_MS to confirm it (less on the short bound).
bool check_delivered(NetPending* p) {
  if (p->delivered) return true;
  if (p->out_done < p->out_len || plat_send_unacked(p->sock) != 0) return false;
  p->delivered = true;
  uint32_t now = net_clock();
  if (!p->strict || static_cast<int32_t>(p->deadline - (now + NET_CONFIRM_MS)) > 0) p->deadline = now + NET_CONFIRM_MS;
  return true;
}

// A guest dropped on its way in: logged, and why kept for what it is told.
void dropped(Net* n, NetPending* p, const char* why) {
  log_refused(n, "dropped", why);
  p->why = why;
}

// Sends what the socket takes now: false when the guest is to be dropped
// (logged).
bool continue_state_send(Net* n, NetPending* p) {
  if (p->delivered) return true;
  while (p->out_done < p->out_len) {
    size_t done = 0;
    PlatIo r = plat_send(p->sock, p->out + p->out_done, p->out_len - p->out_done, &done);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK) {
      dropped(n, p, "the connection failed while the game was sent");
      return false;
    }
    p->out_done += static_cast<uint32_t>(done);
  }
  // Where the system cannot tell what is unacknowledged, the send bound
  // stands for both.
  if (check_delivered(p)) return true;
  if (static_cast<int32_t>(p->deadline - net_clock()) <= 0) {
    dropped(n, p, "it did not take the game in time");
    return false;
  }
  return true;
}

// Reads what has arrived of the guest's answer to the state (while the state
// is on its way too, so that a guest that hangs up is dropped at once): 1
// when the guest has confirmed the state, 0 while the answer is incomplete
// and in time, -1 when the guest is to be dropped (logged). A guest of the
// first handshake answers with its first input (for the first frame after
// the delay), which is read whole and nothing after it: the rest of its
// inputs are the lockstep's.
int judge_answer(Net* n, NetPending* p) {
  for (;;) {
    const uint8_t* a = p->answer;
    int whole = p->answer_len < 5 ? 5 : a[0] == MSG_HAVE_STATE && get32(a + 1) == 4 ? 9
                                      : a[0] == MSG_INPUT && get32(a + 1) == 6    ? 11
                                                                                  : 0;
    if (!whole) {
      dropped(n, p, "it did not answer the game as a guest does");
      return -1;
    }
    if (p->answer_len == whole) break;
    size_t got = 0;
    PlatIo r = plat_recv(p->sock, p->answer + p->answer_len, whole - p->answer_len, &got);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK) {
      dropped(n, p, "the connection failed while the game was sent");
      return -1;
    }
    p->answer_len += static_cast<int>(got);
  }
  const uint8_t* a = p->answer;
  const bool complete = p->answer_len == (a[0] == MSG_INPUT ? 11 : 9);
  if (p->answer_len >= 5 && !check_delivered(p)) {
    // Sent before the guest's side had the whole state: it cannot have read it.
    dropped(n, p, "it answered before it had the whole game");
    return -1;
  }
  if (!complete) {
    // Until the state is delivered, its send bound is the one that counts.
    if (!p->delivered || static_cast<int32_t>(p->deadline - net_clock()) > 0) return 0;
    dropped(n, p, "it did not confirm the game in time");
    return -1;
  }
  if (static_cast<int32_t>(p->deadline - net_clock()) < 0) {
    dropped(n, p, "it did not confirm the game in time");
    return -1;
  }
  if (a[0] == MSG_INPUT) {
    if (get32(a + 5) == static_cast<uint32_t>(n->delay)) return 1;
    dropped(n, p, "it did not answer the game as a guest does");
    return -1;
  }
  if (get32(a + 5) == p->out_hash) return 1;
  dropped(n, p, "the game it got differs from the one sent");
  return -1;
}

// Whether a guest whose hello was good gets the state now (see the rule at
// NET_RESERVE_MS): null when it does; "" while it waits for its turn;
// otherwise why it is refused (logged unless its address's wait was), with
// what it is told in told.
const char* may_take_state(Net* n, NetPending* p, uint8_t best, char* told, size_t size) {
  uint32_t now = net_clock();
  NetPeer* peer = find_peer(n, p->ip);
  if (peer && within(now, peer->cost_ms, NET_MEMORY_MS) && static_cast<int32_t>(peer->wait_until - now) > 0) {
    snprintf(told, size, "the host is not taking new players from this address for %u s",
             (peer->wait_until - now + 999) / 1000);
    if (peer->told) return "-";
    peer->told = true;
    return "its guests cost the host too much lately";
  }
  int sending = 0;
  for (int i = 0; i < n->pend_count; i++) sending += n->pend[i].ip == p->ip && n->pend[i].out;
  if (sending >= NET_SENDS_PER_ADDR) {
    snprintf(told, size, "the host had too many connections from this address at once");
    return "too many connections at once";
  }
  const uint32_t reserve = reserve_now(n);
  if (reserve >= NET_TURN_MS && p->standing <= best) return nullptr;
  if (now - p->hello_ms < NET_TURN_WAIT_MS) return "";
  if (reserve >= NET_TURN_MS) {
    snprintf(told, size, "other players were ahead of this one at the host; try again in a few seconds");
    return "other players went first";
  }
  snprintf(told, size, "the host is not taking new players for %u s",
           ((NET_TURN_MS - reserve) * NET_RESERVE_RATE + 999) / 1000);
  return "the host is short of time for new guests";
}

// What the lockstep did in the last `window` ms: the frames it ran, the part
// of that time the game spent waiting for the partner's input (the current
// wait included), and the time this side itself was away, slower than two
// frame times between taking one frame and asking for the next.
struct PaceFigures {
  uint32_t frames, waited, away;
};

PaceFigures rate_in(const Net* n, uint32_t now, uint32_t window) {
  PaceFigures r{0, 0, 0};
  r.waited = n->waiting ? std::min(now - n->wait_since_ms, window) : 0;
  const uint32_t kept = std::min(n->ran_count, static_cast<uint32_t>(NET_RATE_FRAMES));
  for (uint32_t k = 1; k <= kept; k++) {
    uint32_t i = (n->ran_count - k) % NET_RATE_FRAMES;
    uint32_t age = now - n->ran_at[i];
    if (age > window) break;
    ++r.frames;
    r.waited += std::min(n->waited_ms[i], window - age);
    if (k < kept) {
      // From the frame before, as far as it lies in the window.
      uint32_t gap = std::min(n->ran_at[i] - n->ran_at[(n->ran_count - k - 1) % NET_RATE_FRAMES], window - age);
      uint32_t own = gap > n->waited_ms[i] ? gap - n->waited_ms[i] : 0;
      if (own > 2 * FRAME_MS) r.away += own - static_cast<uint32_t>(2 * FRAME_MS);
    }
  }
  return r;
}

// Whether the partner holds the game, with the reason: silent for the
// awaited frame past the bound, or below the least rate over the window
// while most of it went into waiting for the partner's input.
// *kind says which.
bool partner_holds(const Net* n, uint32_t now, char* why, size_t size, NetDrop* kind) {
  const uint32_t window = n->suspect ? NET_SUSPECT_WINDOW_MS : NET_SLOW_WINDOW_MS;
  *kind = NET_DROP_SILENT;
  if (now - n->wait_since_ms > n->hold_ms) {
    snprintf(why, size, "partner not responding");
    return true;
  }
  *kind = NET_DROP_SLOW;
  // A partner silent for most of the window is left to the silence bound: it
  // is not responding, whatever ran before.
  if (now - n->lock_since_ms < window || uint64_t(now - n->wait_since_ms) * 4 >= uint64_t(window) * 3) return false;
  const PaceFigures r = rate_in(n, now, window);
  static_assert(NET_SLOW_WINDOW_MS / 1000 * NET_SLOW_MIN_FPS <= NET_RATE_FRAMES, "the rate needs its frames");
  if (r.frames >= window / 1000 * NET_SLOW_MIN_FPS || uint64_t(r.waited) * 4 < uint64_t(window) * 3) return false;
  snprintf(why, size, "partner too slow: %u frames in the last %u s", r.frames, window / 1000);
  return true;
}

// The input delay whose frames cover a round trip of rtt ms, with a frame to
// spare: each side runs at most `delay` frames past the last input it has,
// so in one round trip the two sides together move 2 * delay frames on.
int delay_for(int rtt) { return static_cast<int>(std::ceil(rtt / (2 * FRAME_MS))) + 1; }

// The status line while the partner's input is not awaited past
// NET_HOLD_SHOWN_MS: the plain one, or who (or what) held the game over the
// last NET_PACE_WINDOW_MS and at what pace.
void pace_status(Net* n, uint32_t now) {
  const uint32_t window = std::min(now - n->lock_since_ms, NET_PACE_WINDOW_MS);
  PaceFigures r{0, 0, 0};
  if (window >= NET_PACE_WINDOW_MS / 2) r = rate_in(n, now, window);
  // The time this side was there to play: its own pauses hold nobody.
  const uint32_t there = window > r.away ? window - r.away : 0;
  const double fps = there ? r.frames * 1000.0 / there : 0;
  const double lost = there - r.frames * FRAME_MS;
  if (window < NET_PACE_WINDOW_MS / 2 || there < window / 2 || fps >= NET_HELD_FPS || r.waited * 2.0 < lost) {
    memcpy(n->status, n->play_status, sizeof n->status);
    return;
  }
  const int rtt = net_round_trip(n->sock);
  const int need = rtt > 0 ? std::min(delay_for(rtt), NET_MAX_DELAY) : 0;
  if (need > n->delay) {
    // The host sets the delay, for both sides.
    char line[256] = "";
    snprintf(line, sizeof line, "%.40s - the link holds the game to %.1f frames a second; %s %d would help%s",
             n->play_status, fps, n->is_host ? "input delay" : "the host's input delay", need,
             n->is_host ? " (Host dialog, --delay)" : "");
    memcpy(n->status, line, sizeof n->status - 1);
    n->status[sizeof n->status - 1] = 0;
    return;
  }
  // A delay that just covers the round trip has little to spare: on a far
  // link every resent packet still holds the game, however promptly the
  // partner sends, so a round trip of more than half what the delay covers
  // is named as the link's, not the partner's. (The delay is also capped at
  // NET_MAX_DELAY: beyond it no delay would help.)
  const bool far = rtt > 0 && rtt > n->delay * FRAME_MS;
  if (far) {
    snprintf(n->status, sizeof n->status, "%.60s - the link holds the game to %.1f frames a second, Esc quits",
             n->play_status, fps);
    return;
  }
  snprintf(n->status, sizeof n->status, "%.60s - player %d holds the game to %.1f frames a second, Esc quits",
           n->play_status, n->is_host ? 2 : 1, fps);
}

}  // namespace

uint32_t ram_hash(const uint8_t* ram) { return fnv1a32(ram, 0x20000); }

bool net_startup() { return plat_net_startup(); }

uint32_t net_state_send_ms(uint32_t bytes) {
  return NET_STATE_SEND_MARGIN_MS + static_cast<uint32_t>(uint64_t(bytes) * 1000 / NET_SLOW_LINK);
}

bool net_split_address(const char* address, char* host, size_t hostSize, char* port,
                       size_t portSize) {
  char buf[256];
  if (snprintf(buf, sizeof buf, "%s", address) >= static_cast<int>(sizeof buf)) return false;
  char portText[16];
  snprintf(portText, sizeof portText, "%d", NET_DEFAULT_PORT);
  char* colon = strrchr(buf, ':');
  if (colon) *colon = 0;
  return snprintf(host, hostSize, "%s", buf) < static_cast<int>(hostSize) &&
         snprintf(port, portSize, "%s", colon ? colon + 1 : portText) < static_cast<int>(portSize);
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
  n->lock_since_ms = n->last_call_ms = net_clock();
  n->ran_count = 0;
  n->suspect = false;
  n->rewound_frames = 0;
  n->hold_ms = NET_SILENCE_MS;
  lan_announce_stop();
  snprintf(n->play_status, sizeof n->play_status, "online %s - player %d", is_host ? "host" : "guest",
           is_host ? 1 : 2);
  memcpy(n->status, n->play_status, sizeof n->status);
  char line[96];
  snprintf(line, sizeof line, "connected, playing as player %d (input delay %d frames)", is_host ? 1 : 2, delay);
  log_line(&n->joins, line);
}

bool net_host_listen(Net* n, int port, int delay) {
  memset(n, 0, sizeof *n);
  n->delay = delay;
  n->is_host = true;
  n->port = port;
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  n->rom_crc = net_rom_crc;
  n->reserve_ms = NET_RESERVE_MS;
  n->reserve_at = net_clock();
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
  linger_poll(n);
  accept_new(n);
  // Every pending hello as far as it has come, every good hello waiting for
  // its turn, every state on its way and every answer to a state that has
  // gone.
  for (int i = 0; i < n->pend_count;) {
    NetPending* p = &n->pend[i];
    if (p->hello_done) {
      i++;
      continue;
    }
    const char* why = judge_hello(n, p);
    if (why && !why[0]) {
      i++;
      continue;
    }
    if (why) {
      refuse(n, i, "rejected", why,
             strcmp(why, "different ROM") == 0 ? "the host runs a different ROM" : nullptr);
      continue;
    }
    p->hello_done = true;
    p->hello_ms = net_clock();
    p->deadline = p->hello_ms + NET_TURN_WAIT_MS;
    p->standing = standing_of(find_peer(n, p->ip, true));
    i++;
  }
  // The best standing among the good hellos: the others wait.
  uint8_t best = NET_PEER_COST;
  for (int i = 0; i < n->pend_count; i++)
    if (n->pend[i].hello_done) best = std::min(best, n->pend[i].standing);
  int joined = -1;
  for (int i = 0; i < n->pend_count && joined < 0;) {
    NetPending* p = &n->pend[i];
    if (!p->hello_done) {
      i++;
      continue;
    }
    if (!p->out) {
      // Anything after the hello was sent before the state: a guest that
      // answers it unread; a guest that hung up while it waited is gone.
      size_t early = 0;
      PlatIo r = plat_recv(p->sock, p->answer, 1, &early);
      if (r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR) {
        drop_pending(n, i);
        continue;
      }
      if (r == PLAT_IO_OK && early) {
        refuse(n, i, "rejected", "it answered before it had the whole game", nullptr);
        continue;
      }
      char told[NET_REASON_MAX];
      const char* turn = may_take_state(n, p, best, told, sizeof told);
      if (turn && !turn[0]) {
        i++;
        continue;
      }
      if (turn) {
        refuse(n, i, "rejected", strcmp(turn, "-") == 0 ? "" : turn, told);
        continue;
      }
      if (!begin_state_send(n, p, snes, p->standing == NET_PEER_COST)) {
        drop_pending(n, i);
        continue;
      }
    }
    int confirmed = continue_state_send(n, p) ? judge_answer(n, p) : -1;
    if (confirmed < 0) {
      char told[NET_REASON_MAX];
      snprintf(told, sizeof told, "the host dropped this player before the game began (%s)",
               p->why ? p->why : "the connection failed");
      drop_state_send(n, i, told);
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
  uint32_t rewound = snes->frames - p->out_frames;
  snes_loadState(snes, p->out + 6, static_cast<int>(p->out_len - 6));
  PlatSocket c = p->sock;
  uint32_t ip = p->ip;
  const uint32_t stayMs = p->out_ms;
  // A guest of the first handshake confirmed with its first input, which
  // is the lockstep's first message.
  uint8_t first[11];
  const int firstLen = p->answer[0] == MSG_INPUT ? 11 : 0;
  memcpy(first, p->answer, sizeof first);
  p->sock = PLAT_NO_SOCKET;
  drop_all_pending(n, "another player joined the host first");
  // The guest plays once it hears this (one of the first handshake skips
  // it); when it does not arrive, the lockstep finds the connection gone.
  send_msg(c, MSG_JOINED, nullptr, 0, plat_ticks() + 1000);
  net_begin_lockstep(n, c, true, n->delay);
  memcpy(n->rx, first, firstLen);
  n->rx_len = firstLen;
  n->peer_ip = ip;
  n->stay_ms = stayMs;
  // Until it has played a while, it may hold the game as long as the
  // reserve holds.
  n->hold_ms = std::clamp(reserve_now(n), NET_TURN_MS, NET_RESERVE_MS);
  n->suspect = n->hold_ms < NET_RESERVE_MS;
  n->rewound_frames = rewound;
  return true;
}

// Waits for the host's MSG_JOINED, or the first input of a host of an
// earlier build (kept in first: 11 bytes).
// A goodbye instead: its reason in why (MSG_END_WRONG).
static MsgEnd recv_joined(PlatSocket s, uint8_t* first, int* firstLen, uint32_t deadline, char* why, size_t size) {
  RecvEnd r = recv_all(s, first, 5, deadline);
  if (r == RECV_OK && first[0] == MSG_JOINED && get32(first + 1) == 0) return MSG_END_OK;
  if (r == RECV_OK && first[0] == MSG_BYE && get32(first + 1) <= NET_REASON_MAX) {
    uint8_t text[NET_REASON_MAX];
    uint32_t len = get32(first + 1);
    if (recv_all(s, text, len, deadline) == RECV_OK) reason_text(text, len, why, size);
    return MSG_END_WRONG;
  }
  if (r == RECV_OK && !(first[0] == MSG_INPUT && get32(first + 1) == 6)) return MSG_END_WRONG;
  if (r == RECV_OK) r = recv_all(s, first + 5, 6, deadline);
  if (r != RECV_OK) return r == RECV_TIMEOUT ? MSG_END_TIMEOUT : MSG_END_CLOSED_AT_ONCE;
  *firstLen = 11;
  return MSG_END_OK;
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
  // The resolver would take a number beyond 65535 modulo 2^16: it is given
  // the port as read ("+7845" is 7845).
  if (!net_port_number(port, &portNum)) {
    snprintf(text, sizeof text, "\"%.32s\" is not a port number (%d to %d)", port, NET_MIN_PORT, NET_MAX_PORT);
    return join_failed(n, PLAT_NO_SOCKET, text);
  }
  snprintf(port, sizeof port, "%d", portNum);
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
  // The whole wait after the connection, state and start alike.
  const uint32_t deadline = plat_ticks() + NET_STATE_WAIT_MS;
  if (send_msg(s, MSG_HELLO, hello, 12, deadline))
    state = recv_msg(s, &type, &len, MSG_STATE, 2, NET_MAX_PAYLOAD, deadline, &end);
  if (state && type == MSG_BYE) {
    // Turned away, told why (a host of an earlier build just closes).
    reason_text(state, len, text, sizeof text);
    free(state);
    return join_failed(n, s, len ? text : "the host turned this player away");
  }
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
    snprintf(text, sizeof text, "the host asks for an input delay of %d frames (%d to %d work); not joining",
             delay, NET_MIN_DELAY, NET_MAX_DELAY);
    return join_failed(n, s, text);
  }
  // The guest's own machine comes back when the host does not take it.
  std::vector<uint8_t> own(static_cast<size_t>(snes_saveState(snes, nullptr)));
  snes_saveState(snes, own.data());
  bool loaded = snes_loadState(snes, state + 1, static_cast<int>(len - 1));
  uint8_t have[4];
  put32(have, fnv1a32(state, len));
  free(state);
  if (!loaded) return join_failed(n, s, "could not load the host's game state");
  // The host commits the join on this and says so; only then does this
  // side play. A host of an earlier build says nothing: its first input
  // comes instead, and is the lockstep's first message.
  uint8_t first[11];
  int firstLen = 0;
  MsgEnd joinedEnd = MSG_END_CLOSED_AT_ONCE;
  const uint32_t sentAt = plat_ticks();
  uint32_t joinedBy = sentAt + NET_JOINED_WAIT_MS;
  const bool cut = static_cast<int32_t>(joinedBy - deadline) > 0;
  if (cut) joinedBy = deadline;
  uint32_t sendBy = sentAt + 1000;
  if (static_cast<int32_t>(sendBy - joinedBy) > 0) sendBy = joinedBy;
  char said[NET_REASON_MAX + 1] = "";
  if (send_msg(s, MSG_HAVE_STATE, have, 4, sendBy))
    joinedEnd = recv_joined(s, first, &firstLen, joinedBy, said, sizeof said);
  if (joinedEnd != MSG_END_OK) {
    snes_loadState(snes, own.data(), static_cast<int>(own.size()));
    if (joinedEnd == MSG_END_TIMEOUT) {
      if (cut)
        snprintf(text, sizeof text, "the host did not send the game and start it within %d seconds",
                 NET_STATE_WAIT_MS / 1000);
      else
        snprintf(text, sizeof text, "the host did not start the game within %d seconds of sending it",
                 NET_JOINED_WAIT_MS / 1000);
      return join_failed(n, s, text);
    }
    if (said[0]) return join_failed(n, s, said);
    return join_failed(n, s,
                       joinedEnd == MSG_END_WRONG
                           ? "the host answered with something that is not a game of Quillmoor 3"
                           : "the host did not take this player into the game (another player joined first, or "
                             "the game arrived too late)");
  }
  net_begin_lockstep(n, s, false, delay);
  memcpy(n->rx, first, firstLen);
  n->rx_len = firstLen;
  return true;
}

bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2) {
  if (n->state != NET_PLAYING) return false;
  linger_poll(n);
  turn_away(n);
  pump(n);
  if (n->state != NET_PLAYING) return false;
  // Frame numbers wrap after 2^32 frames: only how far the inputs sent run
  // ahead of the frame counts.
  if (n->sent_upto - n->frame <= static_cast<uint32_t>(n->delay)) {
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
  uint32_t now = net_clock();
  // A wait counts from the first call that finds the input missing, and
  // only while this side keeps asking: time it spent elsewhere between two
  // calls (a dialog, a dragged window, a busy machine) is its own.
  if (n->waiting && now - n->last_call_ms > NET_OWN_GAP_MS) n->wait_since_ms += now - n->last_call_ms - NET_OWN_GAP_MS;
  n->last_call_ms = now;
  if (!n->have_remote[slot]) {
    // The wait starts at the first call that finds the input missing, so
    // time the caller itself spent elsewhere is not held against the partner.
    if (!n->waiting) {
      n->waiting = true;
      n->wait_since_ms = now;
      return false;
    }
    // A newcomer's bound grows as the reserve comes back while it plays: a
    // far friend's resent packet later in its first frames does not end it.
    if (n->suspect && n->is_host && n->listen_sock != PLAT_NO_SOCKET)
      n->hold_ms = std::max(n->hold_ms, std::min(reserve_now(n), NET_RESERVE_MS));
    char why[96];
    NetDrop kind = NET_DROP_OTHER;
    if (partner_holds(n, now, why, sizeof why, &kind)) {
      char silent[48];
      snprintf(silent, sizeof silent, "no input came from it for %u s", (now - n->wait_since_ms) / 1000);
      told_drop(n, why, kind, kind == NET_DROP_SILENT ? silent : nullptr);
    } else if (now - n->wait_since_ms >= NET_HOLD_SHOWN_MS) {
      snprintf(n->status, sizeof n->status, "%.60s - waiting for player %d's input (%u s), Esc quits",
               n->play_status, n->is_host ? 2 : 1, (now - n->wait_since_ms) / 1000);
    } else {
      pace_status(n, now);
    }
    return false;
  }
  n->ran_at[n->ran_count % NET_RATE_FRAMES] = now;
  n->waited_ms[n->ran_count % NET_RATE_FRAMES] = n->waiting ? now - n->wait_since_ms : 0;
  n->ran_count++;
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
  // The partner has played a while: the full bound.
  if (n->frame == NET_TRUSTED_FRAMES) {
    n->suspect = false;
    n->hold_ms = NET_SILENCE_MS;
  }
  pace_status(n, now);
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
      snprintf(n->play_status, sizeof n->play_status, "online - DESYNC at frame %u", n->my_hash_frame[s]);
      memcpy(n->status, n->play_status, sizeof n->status);
    }
    n->hash_frame = n->my_hash_frame[s];
    n->my_hash_frame[s] = n->their_hash_frame[s] = kNone;
  }
}

void net_drop(Net* n, NetDrop kind, const char* why, const char* told) {
  if (n->state != NET_PLAYING) return;
  if (told) {
    // Told, and closed so that the reason arrives.
    send_bye(n->sock, told);
    close_told(n, n->sock);
    n->sock = PLAT_NO_SOCKET;
  }
  lose(n, why, false, kind);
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
  for (int i = 0; i < n->linger_count; i++) plat_close(n->linger[i]);
  n->linger_count = 0;
  plat_close(n->listen_sock);
  n->state = NET_OFF;
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  lan_announce_stop();
}
