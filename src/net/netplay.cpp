#include "netplay.h"

#include <errno.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "fnv.h"
#include "input.h"
#include "lan.h"
#include "snes.h"

uint32_t net_rom_crc = 0;
bool net_loopback_only = false;
uint32_t (*net_clock)() = plat_ticks;
int (*net_round_trip)(PlatSocket) = plat_round_trip_ms;
CpuExecHook net_frame_hook = nullptr;
static void run_host_frame(Snes* snes, uint16_t p1, uint16_t p2) {
  for (int b = 0; b < 12; b++) {
    snes_setButtonState(snes, 1, b, (p1 >> b) & 1);
    snes_setButtonState(snes, 2, b, (p2 >> b) & 1);
  }
  cpu_execHook = net_frame_hook;
  snes_runFrame(snes);
  cpu_execHook = nullptr;
}

namespace {

constexpr const char kMagic[8] = {'Q', 'V', 'Z', '3', 'N', 'E', 'T', '1'};
constexpr const char kAsk[8] = {'Q', 'V', 'Z', '3', 'C', 'A', 'N', '?'};
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Esc ends the program, the menu's Leave only the online game.
constexpr const char kQuits[] = ", Esc quits, Multiplayer > Leave and play offline";

void put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i)); }
uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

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
    if (r == PLAT_IO_WOULD_BLOCK && (!deadline || static_cast<int32_t>(deadline - plat_ticks()) > 0)) {
      plat_sleep(1);
      continue;
    }
    if (r != PLAT_IO_OK) return false;
    data += done;
    len -= done;
  }
  return true;
}

bool send_msg(PlatSocket s, uint8_t type, const uint8_t* payload, uint32_t len, uint32_t deadline = 0) {
  uint8_t head[5] = {type};
  put32(head + 1, len);
  return send_all(s, head, 5, deadline) && (len == 0 || send_all(s, payload, len, deadline));
}

// A message whose payload is one u32.
bool send_u32(PlatSocket s, uint8_t type, uint32_t v, uint32_t deadline) {
  uint8_t m[4];
  put32(m, v);
  return send_msg(s, type, m, 4, deadline);
}

// How a receive on a blocking socket ended. A reset counts as a close: a
// host that closes with our hello unread resets the connection.
enum RecvEnd { RECV_OK, RECV_TIMEOUT, RECV_CLOSED };

// Receives exactly len bytes from a blocking socket. With a deadline (a tick
// count, deadline != 0) every wait is cut to the time that is left, so a peer
// that dribbles bytes cannot stretch the handshake past it.
// *got (when given) counts what arrived.
RecvEnd recv_all(PlatSocket s, uint8_t* data, size_t len, uint32_t deadline, size_t* got = nullptr) {
  while (len > 0) {
    if (deadline) {
      int32_t left = static_cast<int32_t>(deadline - plat_ticks());
      if (left <= 0) return RECV_TIMEOUT;
      plat_set_recv_timeout(s, left);
    }
    size_t done = 0;
    PlatIo r = plat_recv(s, data, len, &done);
    if (r == PLAT_IO_WOULD_BLOCK) return RECV_TIMEOUT;
    if (r != PLAT_IO_OK) return RECV_CLOSED;
    data += done;
    len -= done;
    if (got) *got += done;
  }
  return RECV_OK;
}

// Why a message could not be received, for the user: what the peer did.
enum MsgEnd { MSG_END_OK, MSG_END_CLOSED_AT_ONCE, MSG_END_CUT_OFF, MSG_END_TIMEOUT, MSG_END_NO_MEMORY, MSG_END_WRONG };

// One message from a blocking socket. Only a header of the wanted type with a
// length in [minLen, maxLen] has its payload read and allocated; *got (when
// given) counts the bytes of it that arrived.
uint8_t* recv_msg(PlatSocket s, uint8_t* type, uint32_t* len, uint8_t wantType, uint32_t minLen,
                  uint32_t maxLen, uint32_t deadline, MsgEnd* end, size_t* got = nullptr) {
  auto fail = [end](MsgEnd e) {
    *end = e;
    return static_cast<uint8_t*>(nullptr);
  };
  auto failed = [&](RecvEnd r, bool started) {
    return fail(r == RECV_TIMEOUT ? MSG_END_TIMEOUT : started ? MSG_END_CUT_OFF : MSG_END_CLOSED_AT_ONCE);
  };
  uint8_t head[5];
  RecvEnd r = recv_all(s, head, 1, deadline);
  if (r != RECV_OK) return failed(r, false);
  if ((r = recv_all(s, head + 1, 4, deadline)) != RECV_OK) return failed(r, true);
  *type = head[0];
  *len = get32(head + 1);
  // In place of the wanted message, a goodbye with the reason.
  const bool bye = *type == MSG_BYE && *len <= NET_REASON_MAX;
  if (!bye && (*type != wantType || *len < minLen || *len > maxLen || *len > NET_MAX_PAYLOAD))
    return fail(MSG_END_WRONG);
  uint8_t* payload = static_cast<uint8_t*>(malloc(*len ? *len : 1));
  if (!payload) return fail(MSG_END_NO_MEMORY);
  if ((r = recv_all(s, payload, *len, deadline, got)) != RECV_OK) {
    // A host that cut it off may say why after the part it sent: that goodbye.
    NetToldArgs a;
    for (uint32_t k = 0, at; r == RECV_CLOSED && got && k <= NET_REASON_MAX && k + 5 <= *got; k++)
      if (payload[at = *got - k - 5] == MSG_BYE && get32(payload + at + 1) == k && net_told_read(payload + at + 5, k, &a))
        return memmove(payload, payload + at + 5, k), *type = MSG_BYE, *len = k, *end = MSG_END_OK, payload;
    free(payload);
    return failed(r, true);
  }
  *end = MSG_END_OK;
  return payload;
}

// What the other side said in a goodbye, as this side shows it: its own
// text of the one the words match, or `otherwise`. No byte of the words
// is shown. Returns which text the words match (TOLD_NOTHING: none).
NetTold partner_reason_text(const uint8_t* p, uint32_t len, const char* otherwise, char* out, size_t size) {
  NetToldArgs args;
  const NetTold code = net_told_read(p, len, &args);
  if (code == TOLD_NOTHING)
    snprintf(out, size, "%s", otherwise);
  else
    net_told_text(code, args, out, size);
  return code;
}

// A goodbye with a reason, sent only as far as the socket takes it now.
void send_bye(PlatSocket s, NetTold told, NetToldArgs args) {
  uint8_t bye[5 + NET_REASON_MAX + 1] = {MSG_BYE};
  net_told_text(told, args, reinterpret_cast<char*>(bye + 5), NET_REASON_MAX + 1);
  const uint32_t len = static_cast<uint32_t>(strlen(reinterpret_cast<char*>(bye + 5)));
  put32(bye + 1, len);
  size_t done = 0;
  plat_send(s, bye, 5 + len, &done);
}

// The connections that were told why they end: their sending side has
// ended, and what the other end still sends is read until it closes too (or
// NET_LINGER_MS), so the reason is not lost to a reset.
void linger_close(Net* n, int i) {
  plat_close(n->linger[i]);
  for (int k = i + 1; k < n->linger_count; k++) {
    n->linger[k - 1] = n->linger[k];
    n->linger_until[k - 1] = n->linger_until[k];
    n->linger_told[k - 1] = n->linger_told[k];
  }
  n->linger_count--;
}

void linger_poll(Net* n) {
  for (int i = 0; i < n->linger_count;) {
    uint8_t sink[2048];
    size_t got = 0;
    PlatIo r;
    if (n->linger_told[i] && plat_send_unacked(n->linger[i]) <= 0)
      send_bye(n->linger[i], std::exchange(n->linger_told[i], TOLD_NOTHING), {0, 0}), plat_shutdown_send(n->linger[i]);
    do r = plat_recv(n->linger[i], sink, sizeof sink, &got);
    while (r == PLAT_IO_OK && got);
    if (r == PLAT_IO_WOULD_BLOCK && static_cast<int32_t>(n->linger_until[i] - plat_ticks()) > 0)
      i++;
    else
      linger_close(n, i);
  }
}

// Ends a connection: told why (the goodbye goes out and the connection
// lingers so that the other end reads it), or closed at once.
void end_connection(Net* n, PlatSocket s, NetTold told, NetToldArgs args = {0, 0}, bool later = false) {
  if (s == PLAT_NO_SOCKET) return;
  if (told == TOLD_NOTHING) {
    plat_close(s);
    return;
  }
  if (!later) send_bye(s, told, args), plat_shutdown_send(s);
  if (n->linger_count == NET_LINGER) linger_close(n, 0);
  n->linger_told[n->linger_count] = later ? told : TOLD_NOTHING;
  n->linger[n->linger_count] = s;
  n->linger_until[n->linger_count++] = plat_ticks() + NET_LINGER_MS;
}

// One line of a kind, unless its rate is spent (then it is counted).
void log_line(NetLog* log, const char* text) {
  const uint32_t now = net_clock();
  if (!log->begun) {
    log->bucket = bucket_full(BUCKET_LOG_LINES, now);
    log->begun = true;
  }
  bucket_level(&log->bucket, BUCKET_LOG_LINES, now);
  if (!bucket_take(&log->bucket, 1)) {
    log->skipped++;
    return;
  }
  if (log->skipped)
    printf("online: %s; %u more not logged\n", text, log->skipped);
  else
    printf("online: %s\n", text);
  log->skipped = 0;
}

// Why the lockstep ended. left: the partner said goodbye or hung up;
// otherwise this side dropped it (kind says how). dropped: the partner's
// goodbye said why, it dropped this side, for what it saw over the last
// lookedMs.
void end_lockstep(Net* n, const char* why, bool left = true, NetDrop kind = NET_DROP_OTHER, bool dropped = false,
                  uint32_t lookedMs = 0) {
  const bool host = n->is_host && n->listen_sock != PLAT_NO_SOCKET;
  // This side's last stop of its own, when it lies in what the partner
  // looked at: a machine that was away (suspended, swapping) is the likely
  // reason its partner gave up, and a silence the partner counted over it
  // was this side's own stop, however long ago this side came back.
  const bool stopped = n->own_gap_len && net_clock() - n->own_gap_ms <= lookedMs;
  const uint32_t away = dropped && stopped ? n->own_gap_len / 1000 : 0;
  if (n->state == NET_PLAYING) {
    // A guest's game is the host's: its battery RAM is not written, also
    // when it plays on alone, and the player is told so.
    char awayNote[40] = "", line[320];
    if (away) snprintf(awayNote, sizeof awayNote, "; this PC was away %u s", away);
    snprintf(line, sizeof line, "connection lost (%s%s) - continuing single-player%s", why, awayNote,
             n->is_host ? "" : "; this play is not saved (the game is the host's)");
    log_line(&n->joins, line);
    // What the partner's visit cost (adm_settle).
    const uint32_t now = net_clock();
    if (host) adm_settle(&n->admit, {n->peer_ip, left, kind, n->frame, now - n->joined_ms, n->away_ms}, now);
  }
  plat_close(n->sock);
  n->sock = PLAT_NO_SOCKET;
  if (host) {
    n->state = NET_HOST_WAITING;
    // Any loss reads as the partner having left, as the log says why; only
    // the guest's own words that it dropped this side, in a text this build
    // knows, name that.
    char awayNote[40] = "";
    if (away) snprintf(awayNote, sizeof awayNote, " (this PC was away %u s)", away);
    if (dropped)
      snprintf(n->status, sizeof n->status, "player 2 dropped the game%s - %.70s", awayNote, n->wait_status);
    else
      snprintf(n->status, sizeof n->status, "partner left - %s", n->wait_status);
  } else {
    n->state = NET_LOST;
    snprintf(n->status, sizeof n->status,
             n->is_host ? "partner disconnected" : "partner disconnected - continuing single-player, not saved");
  }
}

// The partner's answer to one of this side's pings: a token this side sent
// lately and not read after a stall (NET_RHYTHM_MS), else nothing is taken.
void take_pong(Net* n, const uint8_t* p) {
  const uint32_t now = net_clock(), token = get32(p), sent = now - token;
  if (static_cast<int32_t>(sent) < 0 || sent > NET_SILENCE_MS || now - n->lock_since_ms < sent) return;
  if (now - n->last_call_ms > NET_RHYTHM_MS) return;
  n->rtt_at[n->rtt_count % NET_PINGS] = now;
  n->rtt_ms[n->rtt_count % NET_PINGS] = sent;
  n->rtt_count++;
  n->partner_waited = static_cast<int>(std::min<uint32_t>(get32(p + 4), 1000));
  n->partner_said_ms = now;
}

// Ends the lockstep with a partner this side gives up on: the partner is
// told `told` with its numbers, this side logs `why`; on the host the
// partner's address pays as the admission says.
void net_drop(Net* n, NetDrop kind, const char* why, NetTold told, NetToldArgs args) {
  if (n->state != NET_PLAYING) return;
  end_connection(n, n->sock, told, args);
  n->sock = PLAT_NO_SOCKET;
  end_lockstep(n, why, false, kind);
}

// Handles the complete messages at the start of rx and moves the rest to its
// start. False when the lockstep has ended.
bool take_messages(Net* n) {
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
      const bool wrong = f != n->remote_upto, ahead = !wrong && n->have_remote[slot];
      char why[120];
      if (wrong)
        snprintf(why, sizeof why, "partner sent the input of frame %u where frame %u was due", f, n->remote_upto);
      else if (ahead)
        snprintf(why, sizeof why, "partner sent the input of frame %u while this side plays frame %u: more than 255 frames ahead",
                 f, n->frame);
      if (wrong || ahead) {
        net_drop(n, NET_DROP_OTHER, why, net_told_drop(n->is_host, wrong ? TOLD_HOST_WRONG_FRAME : TOLD_HOST_AHEAD),
                 {f, wrong ? n->remote_upto : n->frame});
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
    } else if (m[0] == MSG_PING && len == 4) {
      // Read after a stall (NET_RHYTHM_MS), its answer would be the stall's.
      n->ping_asked = net_clock() - n->last_call_ms <= NET_RHYTHM_MS;
      n->ping_token = get32(p);
    } else if (m[0] == MSG_PONG && len == 8) {
      take_pong(n, p);
    } else if (m[0] == MSG_BYE) {
      // With a reason the partner dropped this side (an earlier build
      // sends none); what it says shows only as this side's own words, and
      // only words this build knows for a drop say it dropped this side.
      char why[NET_REASON_MAX + 80];
      const NetTold code = partner_reason_text(p, len, "partner left", why, sizeof why);
      NetToldArgs a{0, 0};  // what it looked at: a.a whole seconds of silence, or the slow rule's a.b s
      net_told_read(p, len, &a);
      const bool silent = code == TOLD_HOST_SILENT || code == TOLD_GUEST_SILENT;
      end_lockstep(n, why, true, NET_DROP_OTHER, code >= TOLD_HOST_SILENT && code < TOLD_COUNT,
                   silent ? (a.a + 1) * 1000 : code == TOLD_HOST_SLOW || code == TOLD_GUEST_SLOW ? a.b * 1000 : 0);
      playing = false;
    }
  }
  memmove(n->rx, n->rx + pos, n->rx_len - pos);
  n->rx_len -= pos;
  return playing;
}

void receive_messages(Net* n) {
  // What has arrived is parsed as it comes, so any amount of complete
  // messages fits; only a single message longer than the buffer fills it.
  // What arrived before a close or a reset is parsed first: a partner that
  // says goodbye and closes at once has left, not lost its connection.
  for (;;) {
    if (n->rx_len >= NET_RX_SIZE) return end_lockstep(n, "receive buffer full");
    size_t got = 0;
    PlatIo r = plat_recv(n->sock, n->rx + n->rx_len, NET_RX_SIZE - n->rx_len, &got);
    if (r == PLAT_IO_OK) n->rx_len += static_cast<int>(got);
    if (!take_messages(n) || r == PLAT_IO_WOULD_BLOCK) return;
    if (r != PLAT_IO_OK) return end_lockstep(n, r == PLAT_IO_CLOSED ? "partner closed the game" : "network error");
  }
}

// ---- the host's connections on their way in

// How a refused or dropped connection shows in the log and the title.
// A guest that hung up itself is not one the host dropped.
enum RefusalKind { REFUSED_REJECTED, REFUSED_TURNED_AWAY, REFUSED_DROPPED, REFUSED_LEFT };

// One line per refused connection, at the log's rate; the host's title shows
// each as it happens.
void log_refused(Net* n, RefusalKind kind, const char* why) {
  static constexpr const char* kLog[] = {"rejected", "turned away", "dropped", "dropped"};
  static constexpr const char* kTitle[] = {"turned away a player", "turned away a player", "dropped a player",
                                           "a player hung up"};
  char text[200];
  snprintf(text, sizeof text, "%s a connection (%s)", kLog[kind], why);
  log_line(&n->refusals, text);
  if (n->state == NET_HOST_WAITING) {
    char title[300];
    snprintf(title, sizeof title, "%s - %s (%s)", n->wait_status, kTitle[kind], why);
    snprintf(n->status, sizeof n->status, "%.127s", title);
  }
}

// How a place on the way in ends, by what differs: a guest that hung up or
// whose place went to another; one turned away at no cost (with a good
// hello its address goes before the unknown next time, as a player trying
// again); one that did what no honest guest does (its address waits).
enum PlaceEnd { PLACE_GONE, PLACE_TURNED_AWAY, PLACE_MISDONE };

void end_place(Net* n, int i, PlaceEnd how, NetTold told = TOLD_NOTHING, NetToldArgs args = {0, 0}) {
  NetPending& p = n->pend[i];
  const uint32_t now = net_clock();
  if (how == PLACE_TURNED_AWAY && p.hello_done) adm_waited(&n->admit, p.ip, now);
  if (how == PLACE_MISDONE) adm_misdone(&n->admit, p.ip, now);
  // In the middle of its state, one told that another joined hears it after
  // what went (the rest is longer than a goodbye: no state ends in it).
  const bool cut = p.out && p.out_done < p.out_len;
  if (cut && (told != TOLD_ANOTHER_JOINED || p.out_len - p.out_done <= NET_REASON_MAX + 5)) told = TOLD_NOTHING;
  end_connection(n, p.sock, told, args, cut);
  free(p.out);
  for (int k = i + 1; k < n->pend_count; k++) n->pend[k - 1] = n->pend[k];
  n->pend_count--;
}

void end_all_places(Net* n, NetTold told = TOLD_NOTHING) {
  while (n->pend_count > 0)
    end_place(n, n->pend_count - 1, told == TOLD_NOTHING ? PLACE_GONE : PLACE_TURNED_AWAY,
              n->pend[n->pend_count - 1].hello_done ? told : TOLD_NOTHING);
}

// Whether an address asked to be caught up in the last NET_ASKED_MS (its
// question then counts for this connection only).
bool asked(Net* n, uint32_t ip, uint32_t now) {
  for (int i = 0; i < NET_MAX_PENDING; i++)
    if (n->asked_ms[i] && n->asked_ip[i] == ip && now - (n->asked_ms[i] & ~1u) < NET_ASKED_MS) {
      n->asked_ms[i] = 0;
      return true;
    }
  return false;
}

// The questions on the game's port: a good one is answered (no larger than
// it came) and its address remembered for the connection that follows.
void read_questions(Net* n) {
  uint8_t q[32];
  size_t got = 0;
  uint32_t from = 0;
  while (n->asking && plat_recvfrom(n->ask_sock, q, sizeof q, &got, &from)) {
    if (got != 14 || memcmp(q, kAsk, 8) != 0 || get32(q + 8) != n->rom_crc) continue;
    const uint32_t now = net_clock();
    // The entry of this guest (its address and port: it asks again until
    // it hears), else the stalest.
    const uint16_t back = static_cast<uint16_t>(q[12] | q[13] << 8);
    int k = 0;
    for (int i = 0; i < NET_MAX_PENDING; i++) {
      if (n->asked_ip[i] == from && n->asked_port[i] == back) k = i;
      if (n->asked_ip[i] == from && n->asked_port[i] == back) break;
      if (now - n->asked_ms[i] > now - n->asked_ms[k]) k = i;
    }
    n->asked_ip[k] = from;
    n->asked_port[k] = back;
    n->asked_ms[k] = now | 1;
    q[7] = '!';
    plat_sendto(n->ask_sock, q, 12, from, back);
  }
}

// Takes the connections that are waiting in the listen queue; when every
// place is held, one is given up for a new connection or it is refused.
void accept_new(Net* n) {
  int before = n->pend_count;
  for (int k = 0; k < NET_MAX_PENDING; k++) {
    PlatSocket c = plat_accept(n->listen_sock);
    if (c == PLAT_NO_SOCKET) return;
    set_mode(c, true, 0);
    const uint32_t ip = plat_peer_ip(c), now = net_clock();
    const bool catches = asked(n, ip, now);
    const NetStanding standing = adm_standing(adm_peer(&n->admit, ip, now), now);
    if (n->pend_count == NET_MAX_PENDING) {
      AdmPlace places[NET_MAX_PENDING];
      for (int i = 0; i < n->pend_count; i++) places[i] = n->pend[i];
      const int victim = adm_victim(places, n->pend_count, before, ip, standing, now, catches);
      log_refused(n, REFUSED_REJECTED, "too many connections at once");
      if (victim < 0) {
        // Told, though its hello is not read; the host's player sees it.
        adm_places_full(&n->admit, now);
        end_connection(n, c, TOLD_PLACES_HELD);
        continue;
      }
      end_place(n, victim, PLACE_GONE,
                n->pend[victim].hello_done || n->pend[victim].out ? TOLD_PLACES_HELD : TOLD_NOTHING);
      before--;
    }
    NetPending& p = n->pend[n->pend_count++];
    p = NetPending{};
    p.sock = c;
    p.ip = ip;
    p.came_ms = p.hello_ms = now;  // until the hello is whole: when the connection came
    p.deadline = now + NET_HELLO_DEADLINE_MS;
    p.standing = standing;
    p.catch_up = catches;
  }
}

// Reads what has arrived of a pending hello and judges it.
NetHello read_hello(const Net* n, NetPending* p) {
  const int whole = static_cast<int>(sizeof p->hello);
  bool ended = false;
  while (p->len < whole && !ended) {
    size_t got = 0;
    PlatIo r = plat_recv(p->sock, p->hello + p->len, whole - p->len, &got);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    ended = r != PLAT_IO_OK;
    if (!ended) p->len += static_cast<int>(got);
  }
  const bool late = static_cast<int32_t>(p->deadline - net_clock()) <= 0;
  return adm_hello(p->hello, p->len, ended, n->rom_crc, late);
}

// Every pending hello as far as it has come: refused, still on its way, or
// good (then it waits for its turn).
void read_hellos(Net* n) {
  for (int i = 0; i < n->pend_count;) {
    NetPending* p = &n->pend[i];
    const NetHello h = p->hello_done ? HELLO_INCOMPLETE : read_hello(n, p);
    if (h == HELLO_GOOD) {
      const uint32_t now = net_clock();
      p->hello_done = true;
      p->hello_ms = now;
      p->deadline = now + NET_TURN_WAIT_MS;
      p->standing = adm_standing(adm_peer(&n->admit, p->ip, now, true), now);
    } else if (h != HELLO_INCOMPLETE) {
      static_assert(NET_HELLO_DEADLINE_MS == 5000, "the log names the hello's deadline");
      const bool rom = h == HELLO_DIFFERENT_ROM;
      log_refused(n, REFUSED_REJECTED, rom ? "different ROM" : "not this game");
      if (h == HELLO_LATE) log_line(&n->refusals, "its hello did not come within 5 s");
      end_place(n, i, PLACE_GONE, rom ? TOLD_DIFFERENT_ROM : TOLD_NOTHING);
      continue;
    }
    i++;
  }
}

// While a game runs, a new connection is closed at once, told why: the guest
// learns that this host is busy instead of waiting for a state that never
// comes. What it sent is read first, so the close is not a reset that
// could take the reason with it.
void turn_away(Net* n) {
  if (!n->is_host || n->listen_sock == PLAT_NO_SOCKET) return;
  read_questions(n);
  for (int i = 0; i < 8; i++) {
    PlatSocket c = plat_accept(n->listen_sock);
    if (c == PLAT_NO_SOCKET) return;
    set_mode(c, true, 0);
    uint8_t hello[17];
    size_t got = 0;
    if (plat_recv(c, hello, sizeof hello, &got) == PLAT_IO_OK && got == sizeof hello &&
        adm_hello(hello, 17, false, n->rom_crc) != HELLO_NOT_THIS_GAME)
      adm_waited(&n->admit, plat_peer_ip(c), net_clock());
    end_connection(n, c, TOLD_IN_A_GAME);
    log_refused(n, REFUSED_TURNED_AWAY, "a game is running");
  }
}

// Starts sending the machine's state to a guest whose turn came.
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
  p->sending = true;
  p->out_len = len + 5;
  p->out_done = 0;
  p->out_hash = fnv1a32(msg + 5, len);
  p->out_solo = n->solo_count;
  p->out_ms = p->acked_ms = net_clock();
  p->bounds = adm_bounds(p->came_ms);
  return true;
}

// Whether the guest's side has acknowledged the whole state.
bool check_delivered(NetPending* p) {
  if (p->delivered) return true;
  if (p->out_done < p->out_len || plat_send_unacked(p->sock) != 0) return false;
  p->delivered = true;
  p->delivered_ms = net_clock();
  return true;
}

// Of a state on its way, the bytes the guest's side has acknowledged.
void count_acked(NetPending* p) {
  const int unacked = plat_send_unacked(p->sock);
  const uint32_t acked =
      unacked < 0 || static_cast<uint32_t>(unacked) > p->out_done ? 0 : p->out_done - static_cast<uint32_t>(unacked);
  if (acked > p->acked) {
    p->acked = acked;
    p->acked_ms = net_clock();
  }
}

// Sends what the socket takes now. TOLD_NOTHING while all is well, else why
// the guest is dropped.
NetTold continue_state_send(NetPending* p) {
  if (p->delivered) return TOLD_NOTHING;
  while (p->out_done < p->out_len) {
    size_t done = 0;
    PlatIo r = plat_send(p->sock, p->out + p->out_done, p->out_len - p->out_done, &done);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK) return TOLD_SEND_FAILED;
    p->out_done += static_cast<uint32_t>(done);
  }
  count_acked(p);
  // Where the system cannot tell what is unacknowledged, the send bound
  // stands for both.
  if (check_delivered(p)) return TOLD_NOTHING;
  const uint32_t now = net_clock();
  if (static_cast<int32_t>(p->bounds.deliver_by - now) > 0) return TOLD_NOTHING;
  return adm_late_state(p->acked_ms, now);
}

// The length an answer has whole, by what of it has come: its first 5 bytes
// until they are in, then the message they begin; 0 when they begin none a
// guest sends.
int answer_length(const uint8_t* a, int len) {
  if (len < 5) return 5;
  if (a[0] == MSG_HAVE_STATE && get32(a + 1) == 4) return 9;
  if (a[0] == MSG_INPUT && get32(a + 1) == 6) return 11;
  return 0;
}

// Reads what has arrived of the answer, and nothing after it: TOLD_NOTHING
// while all is well, else why the guest is dropped.
NetTold read_answer(NetPending* p) {
  for (;;) {
    const int whole = answer_length(p->answer, p->answer_len);
    if (!whole) return TOLD_NOT_A_GUEST;
    if (p->answer_len == whole) return TOLD_NOTHING;
    size_t got = 0;
    PlatIo r = plat_recv(p->sock, p->answer + p->answer_len, whole - p->answer_len, &got);
    if (r == PLAT_IO_WOULD_BLOCK) return TOLD_NOTHING;
    if (r != PLAT_IO_OK) return TOLD_SEND_FAILED;
    p->answer_len += static_cast<int>(got);
  }
}

// Reads what has arrived of the guest's answer to the state (while the state
// is on its way too, so that a guest that hangs up is dropped at once), and
// sets confirmed once it is whole and in time: TOLD_NOTHING while all is
// well, else why the guest is dropped. A guest of the first handshake
// answers with its first input, which must be for the first frame after the
// delay and is read whole and nothing after it: the rest of its inputs are
// the lockstep's. A confirmed state must be the one sent.
NetTold judge_answer(Net* n, NetPending* p) {
  const NetTold unread = read_answer(p);
  if (unread != TOLD_NOTHING) return unread;
  const bool input = p->answer[0] == MSG_INPUT, complete = p->answer_len == (input ? 11 : 9);
  // Sent before the guest's side had the whole state: it cannot have read it.
  if (p->answer_len >= 5 && !check_delivered(p)) return TOLD_ANSWERED_EARLY;
  const bool late = static_cast<int32_t>(p->bounds.confirm_by - net_clock()) < 0;
  // Until the state is delivered, its send bound is the one that counts.
  if (!complete) return !p->delivered || !late ? TOLD_NOTHING : TOLD_CONFIRMED_LATE;
  if (late) return TOLD_CONFIRMED_LATE;
  if (get32(p->answer + 5) != (input ? static_cast<uint32_t>(n->delay) : p->out_hash))
    return input ? TOLD_NOT_A_GUEST : TOLD_WRONG_GAME;
  p->confirmed = true;
  return TOLD_NOTHING;
}

// Whether a guest dropped on its way in did what no honest guest does: a
// state not confirmed (nor taken) within what the guest itself waits, an
// answer no guest sends. A guest that hung up, or whose line brings the
// state too slowly for its own wait, did nothing of the kind.
bool misdone(NetTold why) {
  return why == TOLD_NOT_TAKEN || why == TOLD_NOT_A_GUEST || why == TOLD_ANSWERED_EARLY || why == TOLD_CONFIRMED_LATE ||
         why == TOLD_WRONG_GAME;
}

// A guest dropped on its way in: logged, and told why.
void drop_place(Net* n, int i, NetTold why, PlaceEnd how) {
  log_refused(n, why == TOLD_SEND_FAILED ? REFUSED_LEFT : REFUSED_DROPPED, net_told_reason(why));
  end_place(n, i, how, why);
}

int sending_to(const Net* n, uint32_t ip) {
  auto to = [ip](const NetPending& p) { return p.ip == ip && p.out; };
  return static_cast<int>(std::count_if(n->pend, n->pend + n->pend_count, to));
}

// A good hello that waits for its turn: still waiting (true), or its turn
// came and its state is on its way (true), or it ended (false).
bool offer_turn(Net* n, int i, uint8_t best, Snes* snes) {
  NetPending* p = &n->pend[i];
  // Anything after the hello was sent before the state: a guest that
  // answers it unread; a guest that hung up while it waited is gone.
  size_t early = 0;
  PlatIo r = plat_recv(p->sock, p->answer, 1, &early);
  const bool answered = r == PLAT_IO_OK && early;
  if (answered) log_refused(n, REFUSED_REJECTED, net_told_reason(TOLD_ANSWERED_EARLY));
  if (answered || r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR) return end_place(n, i, PLACE_GONE), false;
  const AdmWaiting w{p->ip, p->standing, best, p->hello_ms, sending_to(n, p->ip), !p->catch_up};
  const AdmTurn turn = adm_turn(&n->admit, w, net_clock());
  if (turn.kind == TURN_WAIT) return true;
  if (turn.kind == TURN_REFUSE) {
    if (turn.logged) log_refused(n, REFUSED_REJECTED, turn.logged);
    return end_place(n, i, PLACE_TURNED_AWAY, turn.told, {turn.seconds, 0}), false;
  }
  if (!begin_state_send(n, p, snes)) return end_place(n, i, PLACE_GONE), false;
  return true;
}

// Whether place a comes before place b: its address stands better, or as
// well and its hello came first.
bool hello_before(const Net* n, int a, int b) {
  const NetPending &p = n->pend[a], &q = n->pend[b];
  const int32_t d = static_cast<int32_t>(p.hello_ms - q.hello_ms);
  return p.standing != q.standing ? p.standing < q.standing : d < 0 || (d == 0 && a < b);
}

// The game goes in the order of the good hellos: to the first that has
// confirmed its state, unless one before it may still confirm its own (its
// state on its way at a pace that brings it in time, or whole for less than
// a guest of this build takes to confirm it). The place, or -1.
int next_in_turn(const Net* n) {
  const uint32_t now = net_clock();
  int pick = -1;
  for (int i = 0; i < n->pend_count; i++) {
    if (!n->pend[i].confirmed || (pick >= 0 && hello_before(n, pick, i))) continue;
    bool ahead = false;
    for (int j = 0; j < n->pend_count && !ahead; j++) {
      const NetPending& q = n->pend[j];
      ahead = q.out && !q.confirmed && hello_before(n, j, i) &&
              (q.delivered ? now - q.delivered_ms < NET_CONFIRM_MS
                           : adm_on_pace(q.came_ms, q.out_ms, q.acked, q.acked_ms, q.out_len, now));
    }
    if (!ahead) pick = i;
  }
  return pick;
}

// Every good hello waiting for its turn, every state on its way and every
// answer to a state that has gone: the place whose guest gets the game now,
// or -1.
int serve_good_hellos(Net* n, Snes* snes) {
  // The best standing among the good hellos: the others wait.
  uint8_t best = NET_PEER_COST;
  for (int i = 0; i < n->pend_count; i++)
    if (n->pend[i].hello_done) best = std::min(best, n->pend[i].standing);
  for (int i = 0; i < n->pend_count;) {
    NetPending* p = &n->pend[i];
    // A place whose turn ended is held by the next one now.
    if (p->hello_done && !p->confirmed && !p->out && !offer_turn(n, i, best, snes)) continue;
    NetTold why = TOLD_NOTHING;
    if (p->hello_done && !p->confirmed && p->out && (why = continue_state_send(p)) == TOLD_NOTHING)
      why = judge_answer(n, p);
    if (why == TOLD_NOTHING)
      i++;
    else
      drop_place(n, i, why, misdone(why) ? PLACE_MISDONE : PLACE_GONE);
  }
  return next_in_turn(n);
}

// The guest at place 0 has the game: the lockstep begins at the frame the
// host is at.
void take_in(Net* n) {
  const NetPending p = n->pend[0];
  const uint32_t now = net_clock();
  n->pend[0].sock = PLAT_NO_SOCKET;
  end_all_places(n);
  net_begin_lockstep(n, p.sock, true, n->delay);
  n->holding = false;
  // A guest of the first handshake confirmed with its first input, which
  // is the lockstep's first message.
  n->rx_len = p.answer[0] == MSG_INPUT ? 11 : 0;
  memcpy(n->rx, p.answer, n->rx_len);
  n->peer_ip = p.ip;
  n->joined_ms = now;
  n->away_ms = 0;
  // Until it has played a while, it may hold the game as long as the
  // reserve holds.
  n->hold_ms = adm_hold_ms(adm_reserve(&n->admit, now));
  n->suspect = n->hold_ms < NET_RESERVE_MS;
}

// The game goes to the guest at place i, and the others are told another
// joined. It plays once it hears so (one of the first handshake skips it;
// when it does not arrive, the lockstep finds the connection gone): at
// once when the host's game waited for it, else once it has caught up.
// True when the lockstep begins.
bool give_game(Net* n, int i) {
  NetPending keep = n->pend[i];
  keep.taken = n->solo_count != keep.out_solo;
  keep.taken_ms = net_clock();
  keep.answer_len = 0;  // its MSG_CAUGHT_UP comes there
  n->pend[i].sock = PLAT_NO_SOCKET;
  n->pend[i].out = nullptr;
  n->pend[i].hello_done = false;
  end_all_places(n, TOLD_ANOTHER_JOINED);
  n->pend[0] = keep;
  n->pend_count = 1;
  send_msg(keep.sock, MSG_JOINED, nullptr, 0, plat_ticks() + 1000);
  if (keep.taken) return false;
  send_u32(keep.sock, MSG_START, 0, plat_ticks() + 1000);
  take_in(n);
  return true;
}

// A guest catching up (see MSG_CATCH_UP): true once the lockstep begins, at
// the frame the host is at.
bool serve_taken(Net* n) {
  NetPending* p = &n->pend[0];
  const uint32_t upto = n->solo_count - p->out_solo;
  NetTold why = upto > NET_SOLO_FRAMES || net_clock() - p->taken_ms > NET_CATCH_UP_MS ? TOLD_NOT_TAKEN : TOLD_NOTHING;
  // As much as the socket takes now; a message begun goes out whole.
  for (; why == TOLD_NOTHING && p->sent_k < upto; p->sent_k++) {
    uint8_t m[17] = {MSG_CATCH_UP, 12};
    put32(m + 5, p->sent_k);
    put32(m + 9, n->solo[(p->out_solo + p->sent_k) % NET_SOLO_FRAMES]);
    put32(m + 13, upto);
    size_t done = 0;
    const PlatIo r = plat_send(p->sock, m, sizeof m, &done);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK || !send_all(p->sock, m + done, sizeof m - done, plat_ticks() + 1000)) why = TOLD_SEND_FAILED;
  }
  size_t got = 0;
  PlatIo r = why == TOLD_NOTHING ? plat_recv(p->sock, p->answer + p->answer_len, 9 - p->answer_len, &got) : PLAT_IO_OK;
  if (r == PLAT_IO_OK) p->answer_len += static_cast<int>(got);
  if (r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR) why = TOLD_SEND_FAILED;
  // An input: a guest of an earlier build behind the address that asked, which plays from the state at once.
  if (p->answer_len >= 5 && (p->answer[0] != MSG_CAUGHT_UP || get32(p->answer + 1) != 4))
    why = p->answer[0] == MSG_INPUT ? TOLD_NOT_TAKEN : TOLD_NOT_A_GUEST;
  if (why != TOLD_NOTHING) return drop_place(n, 0, why, why == TOLD_NOT_A_GUEST ? PLACE_MISDONE : PLACE_GONE), false;
  if (p->answer_len < 9) return false;
  send_u32(p->sock, MSG_START, p->sent_k, plat_ticks() + 1000);
  take_in(n);
  return true;
}

// While a guest that does not catch up has its state, the host's game
// waits at the state's frame, for as long as the time for such waits lasts;
// then their states are given up.
void hold_for_states(Net* n) {
  bool hold = std::any_of(n->pend, n->pend + n->pend_count, [](auto& p) { return p.out && !p.catch_up; });
  const uint32_t now = net_clock();
  adm_waits(&n->admit, now);
  // A gap of this side's own is not the guest's.
  if (hold) n->admit.waits.level -= static_cast<int32_t>(std::min(now - n->held_ms, NET_OWN_GAP_MS));
  if (!n->holding) n->hold_since_ms = now;
  n->held_ms = now;
  for (int i = n->pend_count - 1; hold && n->admit.waits.level <= 0 && i >= 0; i--) {
    const NetPending& p = n->pend[i];
    if (!p.out || p.catch_up) continue;
    const NetTold why = p.delivered ? TOLD_CONFIRMED_LATE : adm_late_state(p.acked_ms, now);
    drop_place(n, i, why, misdone(why) ? PLACE_MISDONE : PLACE_GONE);
  }
  if (n->admit.waits.level <= 0) hold = false;
  if (hold)
    snprintf(n->status, sizeof n->status, "%.70s - the game waits while player 2 takes it (%u s)", n->wait_status,
             (now - n->hold_since_ms) / 1000);
  else if (n->holding && strstr(n->status, "the game waits while"))
    snprintf(n->status, sizeof n->status, "%s", n->wait_status);
  n->holding = hold;
}

// What the lockstep did in the last `window` ms: the frames it ran, the part
// of that time the game spent waiting for the partner's input (the current
// wait included), and the time this side itself was away, slower than two
// frame times between taking one frame and asking for the next.
NetPaceFigures rate_in(const Net* n, uint32_t now, uint32_t window) {
  NetPaceFigures r{};
  r.window = window;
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

void round_trips(const Net* n, uint32_t now, int* usual, bool* resends);

// Whether the partner holds the game past the silence or the slow bound,
// with the reason; *kind says which.
bool partner_holds(const Net* n, uint32_t now, char* why, size_t size, NetDrop* kind, NetToldArgs* args) {
  const uint32_t window = n->suspect ? NET_SUSPECT_WINDOW_MS : NET_SLOW_WINDOW_MS;
  *kind = NET_DROP_SILENT;
  if (now - n->wait_since_ms > n->hold_ms) return snprintf(why, size, "partner not responding"), true;
  // A newcomer's holds in all: silent since its first frames, or slow. Its
  // round trip is the longer of its pings' (through every relay) and TCP's.
  int rtt = -1;
  bool resends = false;
  if (n->is_host && n->listen_sock != PLAT_NO_SOCKET) round_trips(n, now, &rtt, &resends);
  if (n->is_host && n->listen_sock != PLAT_NO_SOCKET &&
      adm_held_too_long(adm_loss(now - n->joined_ms, n->away_ms, n->frame), n->frame,
                        std::max(rtt, net_round_trip(n->sock)), n->delay, n->hold_ms)) {
    if (now - n->wait_since_ms >= NET_TURN_MS) return snprintf(why, size, "partner not responding"), true;
    *args = {n->frame, (now - n->joined_ms + 999) / 1000};
    return *kind = NET_DROP_SLOW, snprintf(why, size, "partner too slow: %u frames in the last %u s", args->a, args->b), true;
  }
  *kind = NET_DROP_SLOW;
  // A partner silent for most of the window is left to the silence bound: it
  // is not responding, whatever ran before.
  if (now - n->lock_since_ms < window || uint64_t(now - n->wait_since_ms) * 4 >= uint64_t(window) * 3) return false;
  const NetPaceFigures r = rate_in(n, now, window);
  static_assert(NET_SLOW_WINDOW_MS / 1000 * NET_SLOW_MIN_FPS <= NET_RATE_FRAMES, "the rate needs its frames");
  if (r.frames >= window / 1000 * NET_SLOW_MIN_FPS || uint64_t(r.waited) * 4 < uint64_t(window) * 3) return false;
  snprintf(why, size, "partner too slow: %u frames in the last %u s", r.frames, window / 1000);
  *args = {r.frames, window / 1000};
  return true;
}

// The round trips the partner's answers took: the shortest of
// NET_LINK_MEMORY_MS (the link's own; -1 when no answer came in the pace
// window), and whether NET_LATE_ANSWERS of them came a resend late beside it.
void round_trips(const Net* n, uint32_t now, int* usual, bool* resends) {
  *usual = -1;
  *resends = false;
  const uint32_t kept = std::min(n->rtt_count, static_cast<uint32_t>(NET_PINGS));
  if (!kept || now - n->rtt_at[(n->rtt_count - 1) % NET_PINGS] > NET_PACE_WINDOW_MS) return;
  int rtts[NET_PINGS], count = 0;
  for (uint32_t k = 1; k <= kept && now - n->rtt_at[(n->rtt_count - k) % NET_PINGS] <= NET_LINK_MEMORY_MS; k++)
    rtts[count++] = static_cast<int>(n->rtt_ms[(n->rtt_count - k) % NET_PINGS]);
  *usual = *std::min_element(rtts, rtts + count);
  const int lateBy = std::max(*usual / 2, NET_LATE_MS);
  *resends = std::count_if(rtts, rtts + count, [&](int rtt) { return rtt >= *usual + lateBy; }) >= NET_LATE_ANSWERS;
}

uint32_t pace_window(const Net* n, uint32_t now) {
  const uint32_t since = now - n->lock_since_ms;
  return since > NET_SETTLE_MS ? std::min(since - NET_SETTLE_MS, NET_PACE_WINDOW_MS) : 0;
}

// The figure of this side's MSG_PONG, over the time it was there to play.
uint32_t waited_share(const Net* n, uint32_t now) {
  const uint32_t window = pace_window(n, now);
  if (window < NET_PACE_WINDOW_MS / 2) return 0;
  const NetPaceFigures r = rate_in(n, now, window);
  const uint32_t there = window > r.away ? window - r.away : 0;
  return there ? std::min<uint32_t>(1000, static_cast<uint32_t>(uint64_t(r.waited) * 1000 / there)) : 0;
}

NetPaceFigures pace_figures(const Net* n, uint32_t now) {
  NetPaceFigures f{};
  f.window = pace_window(n, now);
  if (f.window >= NET_PACE_WINDOW_MS / 2) f = rate_in(n, now, f.window);
  round_trips(n, now, &f.rtt, &f.resends);
  // A partner of an earlier build answers no ping: the round trip is then
  // what this side's own TCP connection knows (to the next relay at most),
  // and its resends are not seen.
  if (f.rtt < 0) f.rtt = net_round_trip(n->sock);
  f.partner_waited = n->partner_waited >= 0 && now - n->partner_said_ms <= NET_PACE_WINDOW_MS ? n->partner_waited : -1;
  f.delay = n->delay;
  f.held = n->pace_held;
  return f;
}

// The status line while the partner's input is not awaited past
// NET_HOLD_SHOWN_MS: the plain one, or who (or what) held the game over the
// pace window and at what pace. Unless mayName, a hold not named yet is
// not named now (the line stays as it was).
void pace_status(Net* n, uint32_t now, bool mayName = true) {
  const NetPace p = net_pace(pace_figures(n, now));
  if (!mayName && !n->pace_held && p.cause != NET_PACE_FULL) return;
  n->pace_held = p.cause != NET_PACE_FULL;
  if (p.cause == NET_PACE_FULL)
    snprintf(n->status, sizeof n->status, "%s", n->play_status);
  else if (p.cause == NET_PACE_PARTNER)
    snprintf(n->status, sizeof n->status, "%.60s - player %d holds the game to %.1f frames a second%s",
             n->play_status, n->is_host ? 2 : 1, p.fps, kQuits);
  else if (p.delay > NET_MAX_DELAY)
    snprintf(n->status, sizeof n->status,
             "%.40s - the link holds the game to %.1f frames a second; no input delay brings it to full pace",
             n->play_status, p.fps);
  else if (p.delay)  // the host sets the delay, for both sides
    snprintf(n->status, sizeof n->status, "%.40s - the link holds the game to %.1f frames a second; %s %d would help%s",
             n->play_status, p.fps, n->is_host ? "input delay" : "the host's input delay", p.delay,
             n->is_host ? " (Host dialog, --delay)" : "");
  else
    snprintf(n->status, sizeof n->status, "%.60s - the link holds the game to %.1f frames a second%s",
             n->play_status, p.fps, kQuits);
}

// The lockstep's own messages beside the inputs: this side's ping every
// NET_PING_MS, and the answer to the partner's, in the call that read it
// (one at most every half of that, however often it asks).
void exchange_pings(Net* n, uint32_t now) {
  if (now - n->ping_ms >= NET_PING_MS) {
    n->ping_ms = now;
    send_u32(n->sock, MSG_PING, now, plat_ticks() + NET_SILENCE_MS);
  }
  if (std::exchange(n->ping_asked, false) && now - n->pong_ms >= NET_PING_MS / 2) {
    n->pong_ms = now;
    uint8_t msg[8];
    put32(msg, n->ping_token);
    put32(msg + 4, waited_share(n, now));
    send_msg(n->sock, MSG_PONG, msg, 8, plat_ticks() + NET_SILENCE_MS);
  }
}

}  // namespace

int net_delay_for(int rtt) { return static_cast<int>(std::ceil(rtt / (2 * FRAME_MS))) + 1; }

NetPace net_pace(const NetPaceFigures& f) {
  NetPace p{NET_PACE_FULL, 0, 0};
  // The time this side was there to play: its own pauses hold nobody.
  const uint32_t there = f.window > f.away ? f.window - f.away : 0;
  if (f.window < NET_PACE_WINDOW_MS || there < f.window / 2) return p;
  // The rate as the line shows it, with one decimal, is the one compared:
  // a figure shown never reads as being on the other side of a bound.
  const double fps = std::round(f.frames * 10000.0 / there) / 10, lost = there - f.frames * FRAME_MS;
  // Two sound clocks that make the faster side wait a few milliseconds a
  // frame are no hold, nor a pace this side kept below full by itself.
  if (fps >= (f.held ? NET_CLEAR_FPS : NET_HELD_FPS) || f.waited * 2.0 < lost) return p;
  p.fps = fps;
  // A delay that just covers the round trip has little to spare: on a far
  // link every resent packet still holds the game, however promptly the
  // partner sends, so a round trip of more than half what the delay covers
  // is the link's. So is a hold while the partner waits for this side's
  // inputs as well (a quarter of this side's share will do): both sides'
  // inputs are on their way, as resends or a relay keep them. A partner
  // that waits for nothing holds the game itself; its answers may come a
  // pass late, so only the usual round trip is held against the link then.
  const bool far = f.rtt > 0 && (f.rtt > f.delay * FRAME_MS || net_delay_for(f.rtt) > f.delay);
  const bool bothWait = f.partner_waited >= 0 && uint64_t(f.partner_waited) * there * 4 >= uint64_t(f.waited) * 1000;
  if (!far && !bothWait) return {NET_PACE_PARTNER, fps, 0};
  // The delay that covers the usual round trip, or with resends one with a
  // packet resent and half a resend more: resends come on both ways, and one
  // may follow another before the game has made up the first.
  p.cause = NET_PACE_LINK;
  const int resend = f.rtt + NET_RESEND_MS;  // what one resend adds to a round trip
  const int need = f.rtt <= 0 ? 0 : net_delay_for(f.resends ? f.rtt + resend * 3 / 2 : f.rtt);
  p.delay = need <= f.delay ? 0 : std::min(need, NET_MAX_DELAY + 1);
  return p;
}

uint32_t ram_hash(const uint8_t* ram) { return fnv1a32(ram, 0x20000); }

bool net_split_address(const char* address, char* host, size_t hostSize, char* port, size_t portSize) {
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
  n->frame = n->desyncs = 0;
  n->rx_len = 0;
  for (int i = 0; i < 256; i++) n->have_remote[i] = false;
  for (int i = 0; i < 64; i++) n->my_hash_frame[i] = n->their_hash_frame[i] = kNone;
  for (int f = 0; f < delay; f++) {
    n->local[f & 255] = n->remote[f & 255] = 0;
    n->have_remote[f & 255] = true;
  }
  n->sent_upto = n->remote_upto = static_cast<uint32_t>(delay);
  set_mode(sock, true, 0);
  n->waiting = n->suspect = n->pace_held = n->ping_asked = false;
  n->lock_since_ms = n->last_call_ms = net_clock();
  n->ran_count = n->rtt_count = n->own_gap_ms = n->own_gap_len = 0;
  n->hold_ms = NET_SILENCE_MS;
  n->ping_ms = n->pong_ms = n->lock_since_ms - NET_PING_MS;
  n->partner_waited = -1;
  lan_announce_stop();
  snprintf(n->play_status, sizeof n->play_status, "online %s - player %d", is_host ? "host" : "guest", is_host ? 1 : 2);
  snprintf(n->status, sizeof n->status, "%s", n->play_status);
  char line[96];
  snprintf(line, sizeof line, "connected, playing as player %d (input delay %d frames)", is_host ? 1 : 2, delay);
  log_line(&n->joins, line);
}

bool net_host_listen(Net* n, int port, int delay) {
  *n = Net{};
  n->delay = delay;
  n->is_host = true;
  n->port = port;
  n->rom_crc = net_rom_crc;
  adm_begin(&n->admit, net_clock());
  const uint32_t at = net_loopback_only ? 0x7F000001 : 0;
  PlatSocket s = PLAT_NO_SOCKET;
  // Port 0 takes any free port, the same for the questions of guests that
  // catch up (datagrams on the game's port) where one is free for both.
  for (int tries = 0; !n->asking && tries < (port ? 1 : 8); tries++) {
    plat_close(s);
    if ((s = plat_tcp_socket()) == PLAT_NO_SOCKET) return false;
    plat_set_reuse(s);
    if (!plat_bind(s, at, port) || !plat_listen(s, NET_LISTEN_BACKLOG)) {
      printf("online: cannot listen on port %d (error %d)\n", port, plat_last_error());
      plat_close(s);
      return false;
    }
    n->port = plat_local_port(s);
    n->ask_sock = plat_udp_socket();
    n->asking = plat_bind(n->ask_sock, at, n->port) && plat_set_nonblocking(n->ask_sock, true);
    if (!n->asking) plat_close(n->ask_sock);
  }
  port = n->port;
  plat_set_nonblocking(s, true);
  n->listen_sock = s;
  n->state = NET_HOST_WAITING;
  char addr[20] = "127.0.0.1";  // dotted IPv4; the bound one when loopback only
  if (!net_loopback_only) lan_best_address(addr, sizeof addr, nullptr);
  snprintf(n->wait_status, sizeof n->wait_status, "hosting at %s:%d - waiting for player 2", addr, port);
  snprintf(n->status, sizeof n->status, "%s", n->wait_status);
  printf("online: hosting on port %d, waiting for player 2\n", port);
  return true;
}

bool net_host_poll(Net* n, Snes* snes) {
  if (n->state == NET_PLAYING) return true;
  if (n->state != NET_HOST_WAITING) return false;
  // The buttons of the frame run since the last poll, when it let one run.
  if (n->solo_ran && snes->frames != n->solo_at)
    n->solo[n->solo_count++ % NET_SOLO_FRAMES] = snes->input1->currentState | uint32_t(snes->input2->currentState) << 16;
  n->solo_at = snes->frames;
  lan_announce(n->port, 2, 1);
  linger_poll(n);
  read_questions(n);
  bool playing = false;
  if (n->pend_count && n->pend[0].taken) {
    turn_away(n);
    playing = serve_taken(n);
  } else {
    accept_new(n);
    read_hellos(n);
    const int next = serve_good_hellos(n, snes);
    playing = next >= 0 && give_game(n, next);
  }
  if (!playing) hold_for_states(n);
  n->solo_ran = !playing && !n->holding;
  return playing;
}

bool net_host_holds(const Net* n) { return n->state == NET_HOST_WAITING && n->holding; }
bool net_may_reset(const Net* n) {
  return n->state != NET_PLAYING && std::none_of(n->pend, n->pend + n->pend_count, [](auto& p) { return p.out; });
}

bool net_places_were_full(const Net* n) { return n->admit.full_ms && net_clock() - n->admit.full_ms < NET_FULL_SHOWN_MS; }

// ---- the guest's side of the handshake

// What a guest shows for a connection the host closed before the state
// without a word: all it knows.
static constexpr const char* kNoAnswer = "No answer from the host, or it runs a different ROM";

// Waits for the host's MSG_JOINED, or the first input of a host of an
// earlier build (kept in first: 11 bytes). A goodbye instead: what it said
// in why (MSG_END_WRONG).
static MsgEnd recv_joined(PlatSocket s, uint8_t* first, int* firstLen, uint32_t deadline, char* why, size_t size) {
  RecvEnd r = recv_all(s, first, 5, deadline);
  if (r == RECV_OK && first[0] == MSG_JOINED && get32(first + 1) == 0) return MSG_END_OK;
  if (r == RECV_OK && first[0] == MSG_BYE && get32(first + 1) <= NET_REASON_MAX) {
    uint8_t text[NET_REASON_MAX];
    uint32_t len = get32(first + 1);
    if (recv_all(s, text, len, deadline) == RECV_OK && len)
      partner_reason_text(text, len, "the host turned this player away", why, size);
    return MSG_END_WRONG;
  }
  if (r == RECV_OK && !(first[0] == MSG_INPUT && get32(first + 1) == 6)) return MSG_END_WRONG;
  if (r == RECV_OK) r = recv_all(s, first + 5, 6, deadline);
  if (r != RECV_OK) return r == RECV_TIMEOUT ? MSG_END_TIMEOUT : MSG_END_CLOSED_AT_ONCE;
  *firstLen = 11;
  return MSG_END_OK;
}

// The reason a join failed: printed, and kept in the status line for the
// caller's message box. unanswered: no answer from the host, or a different ROM.
static bool join_failed(Net* n, PlatSocket s, const char* text, bool unanswered = false) {
  printf("online: %s\n", text);
  snprintf(n->status, sizeof n->status, "%.127s", text);
  n->join_unanswered = unanswered;
  plat_close(s);
  return false;
}

// Asks the host at ip:port whether it catches this side up, apart from the
// connection: a host of an earlier build drops a guest that sends anything
// but its hello before the state. Without an answer it is waited for.
static void ask_catch_up(uint32_t ip, int port, int waitMs) {
  PlatSocket u = plat_udp_socket();
  uint8_t q[14], a[32];
  memcpy(q, kAsk, 8);
  put32(q + 8, net_rom_crc);
  if (u != PLAT_NO_SOCKET && plat_bind(u, 0, 0) && plat_set_nonblocking(u, true)) {
    const int mine = plat_local_port(u);
    q[12] = static_cast<uint8_t>(mine);
    q[13] = static_cast<uint8_t>(mine >> 8);
    bool answered = false;
    for (uint32_t t0 = plat_ticks(), at = t0 - 1000; !answered && plat_ticks() - t0 < static_cast<uint32_t>(waitMs); plat_sleep(2)) {
      if (plat_ticks() - at >= 250) plat_sendto(u, q, sizeof q, ip, port), at = plat_ticks();
      size_t got = 0;
      uint32_t from = 0;
      while (!answered && plat_recvfrom(u, a, sizeof a, &got, &from))
        answered = from == ip && got == 12 && memcmp(a, kAsk, 7) == 0 && a[7] == '!' && get32(a + 8) == net_rom_crc;
    }
  }
  plat_close(u);
}

// Resolves and connects to "host[:port]": the connected socket, or
// PLAT_NO_SOCKET when the join has failed (said).
static PlatSocket join_connect(Net* n, const char* address, int timeout_ms) {
  char host[256] = "", port[64] = "";
  char text[400];
  uint32_t ip = 0;
  int portNum = 0;
  auto failed = [&] { return join_failed(n, PLAT_NO_SOCKET, text), PLAT_NO_SOCKET; };
  if (!net_split_address(address, host, sizeof host, port, sizeof port))
    return snprintf(text, sizeof text, "cannot find %s", address), failed();
  // The resolver would take a number beyond 65535 modulo 2^16: it is given
  // the port as read ("+7845" is 7845).
  if (!net_port_number(port, &portNum))
    return snprintf(text, sizeof text, "\"%.32s\" is not a port number (%d to %d)", port, NET_MIN_PORT, NET_MAX_PORT),
           failed();
  snprintf(port, sizeof port, "%d", portNum);
  if (!plat_resolve(host, port, &ip, &portNum)) return snprintf(text, sizeof text, "cannot find %s", host), failed();
  // The question is part of the time to connect.
  const uint32_t asked = plat_ticks();
  ask_catch_up(ip, portNum, std::min(NET_ASK_WAIT_MS, timeout_ms / 2));
  PlatSocket s = plat_tcp_socket();
  printf("online: connecting to %s:%s ...\n", host, port);
  if (s != PLAT_NO_SOCKET && plat_connect(s, ip, portNum, timeout_ms - static_cast<int>(plat_ticks() - asked))) return s;
  int err = s == PLAT_NO_SOCKET ? 0 : plat_last_error();
  if (err == ECONNREFUSED)
    snprintf(text, sizeof text, "%s:%s refused the connection (no game is hosted on that port)", host, port);
  else if (err == ETIMEDOUT || err == 0)
    snprintf(text, sizeof text, "no answer from %s:%s", host, port);
  else
    snprintf(text, sizeof text, "cannot connect to %s:%s (%s)", host, port, strerror(err));
  return join_failed(n, s, text, err == ECONNREFUSED || err == ETIMEDOUT || err == 0), PLAT_NO_SOCKET;
}

// Says hello and receives the host's state message (payload: the delay byte,
// then the state) by the deadline; null when the join has failed (said).
static uint8_t* join_receive_state(Net* n, PlatSocket s, uint32_t deadline, uint32_t* len) {
  uint8_t hello[12];
  memcpy(hello, kMagic, 8);
  put32(hello + 8, net_rom_crc);
  uint8_t type = 0;
  uint8_t* state = nullptr;
  MsgEnd end = MSG_END_CLOSED_AT_ONCE;
  size_t got = 0;
  if (send_msg(s, MSG_HELLO, hello, 12, deadline))
    state = recv_msg(s, &type, len, MSG_STATE, 2, NET_MAX_PAYLOAD, deadline, &end, &got);
  char text[NET_REASON_MAX + 80];
  if (state && type == MSG_BYE) {
    // Turned away: what the host said, in this side's words.
    const NetTold code = partner_reason_text(state, *len, kNoAnswer, text, sizeof text);
    const bool said = *len > 0;
    free(state);
    return join_failed(n, s, said ? text : "the host turned this player away",
                       code == TOLD_DIFFERENT_ROM || (said && code == TOLD_NOTHING)),
           nullptr;
  }
  if (state) return state;
  const char* why = "out of memory for the host's game";
  if (end == MSG_END_CLOSED_AT_ONCE) why = kNoAnswer;
  if (end == MSG_END_CUT_OFF) why = "the connection was cut off before the whole game had arrived";
  if (end == MSG_END_WRONG) why = "the host answered with something that is not a game of Quillmoor 3";
  // The seconds this side really waited, however its wait ended.
  const uint32_t took = plat_ticks() - (deadline - NET_STATE_WAIT_MS);
  if (end == MSG_END_TIMEOUT) {
    snprintf(text, sizeof text, "the host did not send the whole game within %u seconds", (took + 500) / 1000);
    why = text;
  }
  // A good part of the state came (not a few bytes dribbled), at a pace
  // that would not bring it all within this side's wait: the line is too
  // slow for it, whichever side gave up.
  if ((end == MSG_END_TIMEOUT || end == MSG_END_CUT_OFF) && type == MSG_STATE && got >= *len / 8 &&
      uint64_t(took) * *len > uint64_t(got) * NET_STATE_WAIT_MS) {
    snprintf(text, sizeof text, "the host's line is too slow for the game's state (%u of %u KiB came in %u s)",
             static_cast<unsigned>(got / 1024), static_cast<unsigned>(*len / 1024), (took + 500) / 1000);
    why = text;
  }
  return join_failed(n, s, why, why == kNoAnswer), nullptr;
}

// Confirms the loaded state and waits for the host to take this side in (a
// host of an earlier build says nothing: its first input comes instead, in
// first). False when the join has failed (said).
static bool join_confirm(Net* n, PlatSocket s, const uint8_t* have, uint32_t deadline, uint8_t* first, int* firstLen) {
  // The host may give the game to a guest whose hello came before this
  // one's: the word may come as late as the whole wait allows.
  MsgEnd end = MSG_END_CLOSED_AT_ONCE;
  uint32_t sendBy = plat_ticks() + 1000;
  if (static_cast<int32_t>(sendBy - deadline) > 0) sendBy = deadline;
  char said[NET_REASON_MAX + 80] = "";
  if (send_msg(s, MSG_HAVE_STATE, have, 4, sendBy)) end = recv_joined(s, first, firstLen, deadline, said, sizeof said);
  if (end == MSG_END_OK) return true;
  char text[120];
  // The seconds this side really waited.
  if (end == MSG_END_TIMEOUT)
    snprintf(text, sizeof text, "the host did not send the game and start it within %u seconds",
             (plat_ticks() - (deadline - NET_STATE_WAIT_MS) + 500) / 1000);
  if (end == MSG_END_TIMEOUT) return join_failed(n, s, text);
  if (said[0]) return join_failed(n, s, said);
  return join_failed(n, s,
                     end == MSG_END_WRONG ? "the host answered with something that is not a game of Quillmoor 3"
                                          : "the host closed the connection before it took this player into the game");
}

// Once the host took this side in: the frames it ran since the state, run
// as fast as they come, until MSG_START; a host of an earlier build begins
// the lockstep at once, its first message kept in first (32 bytes). False
// when the join failed (said).
static bool join_catch_up(Net* n, PlatSocket s, Snes* snes, uint8_t* first, int* firstLen) {
  const uint32_t deadline = plat_ticks() + NET_CATCH_UP_MS;
  uint32_t ran = 0, sent = 0;  // frames run; frames the host had sent
  bool said = false;
  for (;;) {
    // All that came has run: the host hears so, once.
    if (!said && sent && ran == sent && !plat_wait_readable(s, 0)) said = send_u32(s, MSG_CAUGHT_UP, ran, deadline);
    uint8_t m[5 + NET_REASON_MAX];
    const RecvEnd r = recv_all(s, m, 5, deadline);
    const uint32_t len = get32(m + 1);
    if (r != RECV_OK || len > NET_REASON_MAX || recv_all(s, m + 5, len, deadline) != RECV_OK)
      return join_failed(n, s, r == RECV_OK || r == RECV_TIMEOUT ? "the host did not start the game in time"
                                                                 : "the host closed the connection before the game began");
    if (m[0] == MSG_CATCH_UP && len == 12 && get32(m + 5) == ran) {
      run_host_frame(snes, static_cast<uint16_t>(m[9] | m[10] << 8), static_cast<uint16_t>(m[11] | m[12] << 8));
      ran++;
      sent = get32(m + 13);
      continue;
    }
    if (m[0] == MSG_START && len == 4 && get32(m + 5) == ran) return true;
    if (m[0] == MSG_BYE) {
      char why[NET_REASON_MAX + 80];
      partner_reason_text(m + 5, len, "the host closed the connection before the game began", why, sizeof why);
      return join_failed(n, s, why);
    }
    if (ran || len > 27 || m[0] == MSG_CATCH_UP || m[0] == MSG_START)
      return join_failed(n, s, "the host answered with something that is not a game of Quillmoor 3");
    memcpy(first, m, 5 + len);
    *firstLen = static_cast<int>(5 + len);
    return true;
  }
}

void net_join_failure_text(const Net* n, const char* address, char* out, size_t size) {
  const int plain = snprintf(out, size,
                             "Could not join the game at %.64s.\nNo answer from the host, or it runs a different ROM.\n"
                             "Playing offline.",
                             address);
  if (!n->join_unanswered && plain >= 0 && static_cast<size_t>(plain) < size)
    snprintf(out + plain, size - plain, "\n(%.127s)", n->status);
}

bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms) {
  *n = Net{};
  PlatSocket s = join_connect(n, address, timeout_ms);
  if (s == PLAT_NO_SOCKET) return false;
  set_mode(s, false, NET_STATE_WAIT_MS);
  // The whole wait after the connection, state and start alike.
  const uint32_t deadline = plat_ticks() + NET_STATE_WAIT_MS;
  uint32_t len = 0;
  uint8_t* state = join_receive_state(n, s, deadline, &len);
  if (!state) return false;
  const int delay = state[0];
  if (delay < NET_MIN_DELAY || delay > NET_MAX_DELAY) {
    free(state);
    char text[120];
    snprintf(text, sizeof text, "the host asks for an input delay of %d frames (%d to %d work); not joining", delay,
             NET_MIN_DELAY, NET_MAX_DELAY);
    return join_failed(n, s, text);
  }
  // The guest's own machine comes back when the host does not take it.
  std::vector<uint8_t> own(static_cast<size_t>(snes_saveState(snes, nullptr)));
  snes_saveState(snes, own.data());
  const bool loaded = snes_loadState(snes, state + 1, static_cast<int>(len - 1));
  uint8_t have[4];
  put32(have, fnv1a32(state, len));
  free(state);
  if (!loaded) return join_failed(n, s, "could not load the host's game state");
  uint8_t first[32];
  int firstLen = 0;
  if (!join_confirm(n, s, have, deadline, first, &firstLen) ||
      (!firstLen && !join_catch_up(n, s, snes, first, &firstLen))) {
    snes_loadState(snes, own.data(), static_cast<int>(own.size()));
    return false;
  }
  net_begin_lockstep(n, s, false, delay);
  memcpy(n->rx, first, firstLen);
  n->rx_len = firstLen;
  return true;
}

// A gap of this side's own (see NET_OWN_GAP_MS).
static void discount_own_gap(Net* n, uint32_t now) {
  if (now - n->last_call_ms <= NET_OWN_GAP_MS) return;
  const uint32_t own = now - n->last_call_ms - NET_OWN_GAP_MS;
  n->away_ms += own;
  n->own_gap_ms = now;
  n->own_gap_len = now - n->last_call_ms;
  if (n->waiting) n->wait_since_ms += own;
}

// Sends this side's input for the next frame it has not sent, while the
// inputs sent run no more than the delay ahead. False when the partner is
// lost.
static bool send_local(Net* n, uint16_t local) {
  // Frame numbers wrap after 2^32 frames: only how far the inputs sent run
  // ahead of the frame counts.
  if (n->sent_upto - n->frame > static_cast<uint32_t>(n->delay)) return true;
  uint32_t f = n->sent_upto++;
  n->local[f & 255] = local;
  uint8_t msg[6];
  put32(msg, f);
  msg[4] = static_cast<uint8_t>(local);
  msg[5] = static_cast<uint8_t>(local >> 8);
  // A partner that keeps sending but stops reading fills our send buffer;
  // waiting for room is bounded like waiting for its input.
  if (send_msg(n->sock, MSG_INPUT, msg, 6, plat_ticks() + NET_SILENCE_MS)) return true;
  return end_lockstep(n, "send failed"), false;
}

// The partner's input for this frame has not come: the wait starts, or goes
// on (said in the status line), or has lasted beyond the partner's bound.
static void wait_for_partner(Net* n, uint32_t now) {
  // The wait starts at the first call that finds the input missing.
  if (!n->waiting) {
    n->waiting = true;
    n->wait_since_ms = now;
    return;
  }
  // A newcomer's bound grows as the reserve comes back while it plays: a
  // far friend's resent packet later in its first frames does not end it.
  if (n->suspect && n->is_host && n->listen_sock != PLAT_NO_SOCKET)
    n->hold_ms = std::max(n->hold_ms, adm_hold_ms(adm_reserve(&n->admit, now)));
  char why[96];
  NetDrop kind = NET_DROP_OTHER;
  NetToldArgs args{0, 0};
  if (partner_holds(n, now, why, sizeof why, &kind, &args)) {
    const NetTold told = kind == NET_DROP_SILENT ? TOLD_HOST_SILENT : TOLD_HOST_SLOW;
    if (kind == NET_DROP_SILENT) args = {(now - n->wait_since_ms) / 1000, 0};
    net_drop(n, kind, why, net_told_drop(n->is_host, told), args);
  } else if (now - n->wait_since_ms >= NET_HOLD_SHOWN_MS) {
    snprintf(n->status, sizeof n->status, "%.60s - waiting for player %d's input (%u s)%s", n->play_status,
             n->is_host ? 2 : 1, (now - n->wait_since_ms) / 1000, kQuits);
  } else {
    pace_status(n, now, false);  // a partner that has stopped outright holds no pace, it is waited for
  }
}

// Both inputs of the frame are in: it runs, with the host's as player 1's.
static void run_frame(Net* n, int slot, uint32_t now, uint16_t* p1, uint16_t* p2) {
  n->ran_at[n->ran_count % NET_RATE_FRAMES] = now;
  n->waited_ms[n->ran_count % NET_RATE_FRAMES] = n->waiting ? now - n->wait_since_ms : 0;
  n->ran_count++;
  n->waiting = false;
  n->have_remote[slot] = false;
  *p1 = n->is_host ? n->local[slot] : n->remote[slot];
  *p2 = n->is_host ? n->remote[slot] : n->local[slot];
  n->frame++;
  // The partner has played a while: the full bound.
  if (n->frame == NET_TRUSTED_FRAMES) {
    n->suspect = false;
    n->hold_ms = NET_SILENCE_MS;
  }
  pace_status(n, now);
}

bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2) {
  if (n->state != NET_PLAYING) return false;
  const uint32_t now = net_clock();
  discount_own_gap(n, now);
  linger_poll(n);
  turn_away(n);
  receive_messages(n);
  // After receiving: a partner that dropped this side during a gap of its
  // own is told with that gap.
  n->last_call_ms = now;
  if (n->state != NET_PLAYING) return false;
  if (!send_local(n, local)) return false;
  const int slot = n->frame & 255;
  exchange_pings(n, now);
  if (!n->have_remote[slot]) return wait_for_partner(n, now), false;
  run_frame(n, slot, now, p1, p2);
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
      printf("online: DESYNC at frame %u (game RAM differs between the two PCs)\n", n->my_hash_frame[s]);
      snprintf(n->play_status, sizeof n->play_status, "online - DESYNC at frame %u", n->my_hash_frame[s]);
      snprintf(n->status, sizeof n->status, "%s", n->play_status);
    }
    n->hash_frame = n->my_hash_frame[s];
    n->my_hash_frame[s] = n->their_hash_frame[s] = kNone;
  }
}

void net_close(Net* n) {
  if (n->sock != PLAT_NO_SOCKET && n->state == NET_PLAYING) {
    set_mode(n->sock, false, 1000);
    // The goodbye gets as long as a reply would: a blocking send to a
    // partner that reads nothing would otherwise never return.
    plat_set_send_timeout(n->sock, 1000);
    // Then the partner's bytes are read until it closes too: a close with
    // them unread would reset the connection, and the goodbye with it. A
    // goodbye that did not go out has nothing to keep.
    const uint32_t by = plat_ticks() + NET_LINGER_MS;
    if (send_msg(n->sock, MSG_BYE, nullptr, 0, plat_ticks() + 1000)) {
      plat_shutdown_send(n->sock);
      for (int32_t left; (left = static_cast<int32_t>(by - plat_ticks())) > 0 && plat_set_recv_timeout(n->sock, left);)
        if (size_t got = 0; plat_recv(n->sock, n->rx, sizeof n->rx, &got) != PLAT_IO_OK) break;
    }
  }
  plat_close(n->sock);
  end_all_places(n);
  for (int i = 0; i < n->linger_count; i++) plat_close(n->linger[i]);
  n->linger_count = 0;
  plat_close(n->listen_sock);
  if (n->asking) plat_close(n->ask_sock);
  n->asking = false;
  n->state = NET_OFF;
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  lan_announce_stop();
}
