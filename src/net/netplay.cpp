#include "netplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "lan.h"
#include "snes.h"

uint32_t net_rom_crc = 0;
bool net_loopback_only = false;
uint32_t (*net_clock)() = plat_ticks;
int (*net_round_trip)(PlatSocket) = plat_round_trip_ms;
CpuExecHook net_frame_hook = nullptr;
void (*net_pump)() = nullptr;

constexpr uint32_t kNone = 0xFFFFFFFFu;

void net_set_mode(PlatSocket s, bool nonblocking, int timeoutMs) {
  plat_set_nodelay(s);
  plat_set_nonblocking(s, nonblocking);
  plat_set_recv_timeout(s, timeoutMs);
}

// With a deadline (a tick count, not 0), a peer that stops reading cannot hold the sender past it.
bool net_send_all(PlatSocket s, const uint8_t* data, size_t len, uint32_t deadline) {
  while (len > 0) {
    size_t done = 0;
    PlatIo r = plat_send(s, data, len, &done);
    if (r == PLAT_IO_WOULD_BLOCK && (!deadline || static_cast<int32_t>(deadline - plat_ticks()) > 0)) plat_sleep(1);
    else if (r != PLAT_IO_OK) return false;
    data += done;
    len -= done;
  }
  return true;
}

bool net_send_msg(PlatSocket s, uint8_t type, const uint8_t* payload, uint32_t len, uint32_t deadline) {
  uint8_t head[5] = {type};
  net_put32(head + 1, len);
  return net_send_all(s, head, 5, deadline) && (len == 0 || net_send_all(s, payload, len, deadline));
}

// What the other side said in a goodbye, in this side's own text of the one
// the words match (none shown), or `otherwise`; the match (TOLD_NOTHING: none).
NetTold net_partner_reason(const uint8_t* p, uint32_t len, const char* otherwise, char* out, size_t size) {
  NetToldArgs args;
  const NetTold code = net_told_read(p, len, &args);
  if (code == TOLD_NOTHING) snprintf(out, size, "%s", otherwise);
  else net_told_text(code, args, out, size);
  return code;
}

// A goodbye with a reason, sent only as far as the socket takes it now.
static void send_bye(PlatSocket s, NetTold told, NetToldArgs args) {
  uint8_t bye[5 + NET_REASON_MAX + 1] = {MSG_BYE};
  net_told_text(told, args, reinterpret_cast<char*>(bye + 5), NET_REASON_MAX + 1);
  const uint32_t len = static_cast<uint32_t>(strlen(reinterpret_cast<char*>(bye + 5)));
  net_put32(bye + 1, len);
  size_t done = 0;
  plat_send(s, bye, 5 + len, &done);
}

// The connections told why they end: what the other end still sends is read
// until it closes too (or NET_LINGER_MS), so the reason is not lost to a reset.
static void linger_close(Net* n, int i) {
  plat_close(n->linger[i].sock);
  std::copy(n->linger + i + 1, n->linger + n->linger_count--, n->linger + i);
}

void net_linger_poll(Net* n) {
  for (int i = 0; i < n->linger_count;) {
    uint8_t sink[2048];
    size_t got = 0;
    PlatIo r;
    auto& l = n->linger[i];
    if (l.told && plat_send_unacked(l.sock) <= 0)
      send_bye(l.sock, std::exchange(l.told, TOLD_NOTHING), {0, 0, 0}), plat_shutdown_send(l.sock);
    // One turned away in a game whose first bytes are a hello of this game stands in the line.
    while ((r = plat_recv(l.sock, sink, sizeof sink, &got)) == PLAT_IO_OK && got)
      if (std::exchange(l.game_ms, 0u) && got >= 17 && adm_hello(sink, 17, false, n->rom_crc) == HELLO_GOOD)
        adm_line_try(&n->admit, plat_peer_ip(l.sock), net_clock());
    if (r == PLAT_IO_WOULD_BLOCK && static_cast<int32_t>(l.until - net_clock()) > 0)
      i++;
    else
      linger_close(n, i);
  }
}

// Ends a connection: told why (the goodbye goes out and the connection
// lingers so that the other end reads it), or closed at once.
void net_end_connection(Net* n, PlatSocket s, NetTold told, NetToldArgs args, bool later) {
  if (s == PLAT_NO_SOCKET) return;
  if (told == TOLD_NOTHING) return plat_close(s);
  if (!later) send_bye(s, told, args), plat_shutdown_send(s);
  if (n->linger_count == NET_LINGER) linger_close(n, 0);
  // A goodbye after a cut state waits for what went to be taken, as long as the guest itself waits.
  n->linger[n->linger_count++] = {s, net_clock() + (later ? NET_STATE_WAIT_MS : NET_LINGER_MS), later ? told : TOLD_NOTHING, net_game_of(n, told)};
}

void net_title_refusal(const char* hosting, const char* what, const char* why, char* out, size_t size) {
  if (snprintf(out, size, "%s - %s (%s)", hosting, what, why) < static_cast<int>(size)) return;
  const int len = snprintf(out, size, "%s (%s)", what, why);
  if (len < static_cast<int>(size) || size < 8) return;
  // Cut after the last whole word that leaves room for "...)".
  char* end = out + size - 5;
  while (end > out && *end != ' ') end--;
  snprintf(end, size - (end - out), "...)");
}

// One line of a kind, unless its rate is spent (then it is counted).
void net_log_line(NetLog* log, const char* text) {
  bucket_level(&log->bucket, BUCKET_LOG_LINES, net_clock());
  if (!bucket_take(&log->bucket, 1))
    log->skipped++;
  else if (log->skipped)
    printf("online: %s; %u more not logged\n", text, std::exchange(log->skipped, 0u));
  else
    printf("online: %s\n", text);
}

namespace {

// The pings (exchange_pings): the answers of NET_LINK_MEMORY_MS give the link's usual round trip, and it
// resends when NET_LATE_ANSWERS of them came later than that by half of it and at least NET_LATE_MS.
constexpr uint32_t NET_PING_MS = 250;
constexpr uint32_t NET_LINK_MEMORY_MS = 30000;
constexpr int NET_LATE_ANSWERS = 3;
constexpr int NET_LATE_MS = 100;

// Why the lockstep ended. left: the partner said goodbye or hung up, else
// this side dropped it (kind says how). dropped: the partner's goodbye said
// it dropped this side, for what it saw over the last lookedMs.
void end_lockstep(Net* n, const char* why, bool left = true, NetDrop kind = NET_DROP_OTHER, bool dropped = false,
                  uint32_t lookedMs = 0) {
  const bool host = n->is_host && n->listen_sock != PLAT_NO_SOCKET;
  const uint32_t now = net_clock();
  // This side's last stop of its own, when it lies in what the partner
  // looked at: a machine that was away (suspended, swapping) is the likely
  // reason its partner gave up, and a silence the partner counted over it
  // was this side's own stop, however long ago this side came back.
  const uint32_t away = dropped && n->own_gap_len && now - n->own_gap_ms <= lookedMs ? n->own_gap_len / 1000 : 0;
  if (n->state == NET_PLAYING) {
    // A guest's game is the host's: its battery RAM is not written, also
    // when it plays on alone, and the player is told so.
    char awayNote[40] = "", line[320];
    if (away) snprintf(awayNote, sizeof awayNote, "; this PC was away %u s", away);
    snprintf(line, sizeof line, "connection lost (%s%s) - continuing single-player%s", why, awayNote,
             n->is_host ? "" : "; this play is not saved (the game is the host's)");
    net_log_line(&n->joins, line);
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
  const uint32_t now = net_clock(), token = net_get32(p), sent = now - token;
  if (static_cast<int32_t>(sent) < 0 || sent > NET_SILENCE_MS || now - n->lock_since_ms < sent) return;
  if (now - n->last_call_ms > NET_RHYTHM_MS) return;
  n->rtt_at[n->rtt_count % NET_PINGS] = now;
  n->rtt_ms[n->rtt_count % NET_PINGS] = sent;
  n->rtt_count++;
  n->partner_waited = static_cast<int>(std::min<uint32_t>(net_get32(p + 4), 1000));
  n->partner_said_ms = now;
}

// Ends the lockstep with a partner this side gives up on, told `told`; this
// side logs `why` (null: the reason told); the admission settles the visit.
void net_drop(Net* n, NetDrop kind, const char* why, NetTold told, NetToldArgs args) {
  if (n->state != NET_PLAYING) return;
  char text[NET_REASON_MAX + 1];
  net_told_text(told, args, text, sizeof text);
  net_end_connection(n, n->sock, told, args);
  n->sock = PLAT_NO_SOCKET;
  end_lockstep(n, why ? why : strchr(text, ':') + 2, false, kind);  // after "<who>: "
}

// The partner's input. It sends its inputs in frame order, one each, about
// twice the delay ahead at most: one for another frame, or so far ahead that
// its slot (the frame's low byte) holds an unplayed one, would be misplayed.
void take_input(Net* n, const uint8_t* p) {
  const uint32_t f = net_get32(p);
  const uint8_t slot = static_cast<uint8_t>(f);
  const bool wrong = f != n->remote_upto, ahead = !wrong && n->have_remote[slot];
  if (wrong || ahead)
    return net_drop(n, NET_DROP_OTHER, nullptr, net_told_drop(n->is_host, wrong ? TOLD_HOST_WRONG_FRAME : TOLD_HOST_AHEAD),
                    {f, wrong ? n->remote_upto : n->frame, 0});
  n->remote_upto++;
  n->remote[slot] = static_cast<uint16_t>(p[4] | p[5] << 8);
  n->have_remote[slot] = true;
}

// The partner's goodbye. With a reason the partner dropped this side (an
// earlier build sends none); what it says shows only as this side's own
// words, and only words this build knows for a drop say it dropped this
// side, for what it looked at: the seconds of silence it names, or the slow
// rule's window.
void take_bye(Net* n, const uint8_t* p, uint32_t len) {
  char why[NET_REASON_MAX + 80];
  const NetTold code = net_partner_reason(p, len, "partner left", why, sizeof why);
  NetToldArgs a{0, 0, 0};
  net_told_read(p, len, &a);
  const bool dropped = code >= TOLD_HOST_SILENT && code < TOLD_COUNT;
  const NetTold kind = code >= TOLD_GUEST_SILENT ? net_told_host_kind(code) : code;
  const bool framed = kind == TOLD_HOST_WRONG_FRAME || kind == TOLD_HOST_AHEAD;
  const uint32_t looked = kind == TOLD_HOST_SILENT ? (a.a + 1) * 1000 : framed ? 0 : a.b * 1000;
  end_lockstep(n, why, true, NET_DROP_OTHER, dropped, dropped ? looked : 0);
}

// Handles the complete messages at the start of rx and moves the rest to its
// start. False when the lockstep has ended.
bool take_messages(Net* n) {
  int pos = 0;
  while (n->state == NET_PLAYING && n->rx_len - pos >= 5) {
    const uint8_t* m = n->rx + pos;
    uint32_t len = net_get32(m + 1);
    // Compared as sizes, so a length near 2^32 cannot wrap past the buffer.
    if (len > static_cast<uint32_t>(n->rx_len - pos - 5)) break;
    const uint8_t* p = m + 5;
    pos += 5 + static_cast<int>(len);
    if (net_msg_is(m, MSG_INPUT)) {
      take_input(n, p);
    } else if (net_msg_is(m, MSG_HASH)) {
      n->theirs[(net_get32(p) / 120) & 63] = {net_get32(p), net_get32(p + 4)};
    } else if (net_msg_is(m, MSG_PING)) {
      // Read after a stall (NET_RHYTHM_MS), its answer would be the stall's.
      n->ping_asked = net_clock() - n->last_call_ms <= NET_RHYTHM_MS;
      n->ping_token = net_get32(p);
    } else if (net_msg_is(m, MSG_PONG)) {
      take_pong(n, p);
    } else if (m[0] == MSG_BYE) {
      take_bye(n, p, len);
    }
  }
  memmove(n->rx, n->rx + pos, n->rx_len - pos);
  n->rx_len -= pos;
  return n->state == NET_PLAYING;
}

void receive_messages(Net* n) {
  // What has arrived is parsed as it comes: only a single message longer than
  // the buffer fills it. What arrived before a close or a reset is parsed
  // first: a partner that says goodbye and closes at once has left.
  for (;;) {
    if (n->rx_len >= NET_RX_SIZE) return end_lockstep(n, "receive buffer full");
    size_t got = 0;
    PlatIo r = plat_recv(n->sock, n->rx + n->rx_len, NET_RX_SIZE - n->rx_len, &got);
    if (r == PLAT_IO_OK) n->rx_len += static_cast<int>(got);
    if (!take_messages(n) || r == PLAT_IO_WOULD_BLOCK) return;
    if (r != PLAT_IO_OK) return end_lockstep(n, r == PLAT_IO_CLOSED ? "partner closed the game" : "network error");
  }
}

// The frames the lockstep ran in the last `window` ms (at most the record's), the part
// of that time the game spent waiting for the partner's input (the current
// wait included), and the time this side itself was away, slower than two
// frame times between taking one frame and asking for the next.
NetPaceFigures rate_in(const Net* n, uint32_t now, uint32_t window) {
  NetPaceFigures r{};
  r.window = window;
  r.waited = n->waiting ? std::min(now - n->wait_since_ms, window) : 0;
  const uint32_t kept = std::min(n->ran_count, static_cast<uint32_t>(NET_RATE_FRAMES));
  for (uint32_t k = 1; k <= kept; k++) {
    const uint32_t i = (n->ran_count - k) % NET_RATE_FRAMES, age = now - n->ran_at[i];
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

// The link's usual round trip and whether it resends, from the answers (see NET_PING_MS); -1, and
// *resends as it was, when no answer came in the pace window.
int round_trips(const Net* n, uint32_t now, bool* resends = nullptr) {
  const uint32_t kept = std::min(n->rtt_count, static_cast<uint32_t>(NET_PINGS));
  if (!kept || now - n->rtt_at[(n->rtt_count - 1) % NET_PINGS] > NET_PACE_WINDOW_MS) return -1;
  int rtts[NET_PINGS], count = 0;
  for (uint32_t k = 1; k <= kept && now - n->rtt_at[(n->rtt_count - k) % NET_PINGS] <= NET_LINK_MEMORY_MS; k++)
    rtts[count++] = static_cast<int>(n->rtt_ms[(n->rtt_count - k) % NET_PINGS]);
  const int usual = *std::min_element(rtts, rtts + count), lateBy = std::max(usual / 2, NET_LATE_MS);
  if (resends)
    *resends = std::count_if(rtts, rtts + count, [&](int rtt) { return rtt >= usual + lateBy; }) >= NET_LATE_ANSWERS;
  return usual;
}

// The input delay whose frames cover a round trip of rtt ms, with a frame to
// spare: each side runs at most `delay` frames past the last input it has,
// so in one round trip the two sides together move 2 * delay frames on.
int delay_for(int rtt) { return static_cast<int>(std::ceil(rtt / (2 * FRAME_MS))) + 1; }

// Whether this side hosts a partner that has not played NET_TRUSTED_FRAMES yet.
bool newcomer(const Net* n) { return n->is_host && n->listen_sock != PLAT_NO_SOCKET && n->frame < NET_TRUSTED_FRAMES; }

// A newcomer's silence: what a wait for its input takes beyond its link's
// (adm_link_wait_ms, its round trip the longer of its pings' and TCP's) is
// paid from the reserve as it passes; once the reserve is spent, it is let
// go, and the link's wait it took is paid too, into a debt: a game with a
// newcomer begins only with the reserve out of debt (adm_may_visit), so
// that newcomers one after the other cost the game no more than the
// reserve pays.
bool newcomer_silent(Net* n, uint32_t now) {
  const uint32_t wait = now - n->wait_since_ms;
  const uint32_t link = adm_link_wait_ms(std::max(round_trips(n, now), net_round_trip(n->sock)));
  if (wait <= link) return false;
  if (wait - link > n->wait_paid) adm_spend_waits(&n->admit, wait - link - n->wait_paid, now), n->wait_paid = wait - link;
  if (adm_reserve(&n->admit, now) > 0) return false;
  adm_spend_waits(&n->admit, link, now);
  return true;
}

// Whether the partner holds the game past the silence or the slow bound;
// *kind says which, *told and *args what the partner is told.
bool partner_holds(Net* n, uint32_t now, NetDrop* kind, NetTold* told, NetToldArgs* args) {
  *kind = NET_DROP_SILENT, *told = TOLD_HOST_SILENT;
  if (newcomer(n) ? newcomer_silent(n, now) : now - n->wait_since_ms > NET_SILENCE_MS) return true;
  // A partner silent for most of the window is left to the silence bound: it
  // is not responding, whatever ran before.
  const uint32_t window = NET_SLOW_WINDOW_MS;
  *kind = NET_DROP_SLOW;
  if (now - n->lock_since_ms < window || uint64_t(now - n->wait_since_ms) * 4 >= uint64_t(window) * 3) return false;
  const NetPaceFigures r = rate_in(n, now, window);
  static_assert(NET_SLOW_WINDOW_MS / 1000 * NET_SLOW_MIN_FPS <= NET_RATE_FRAMES, "the rate needs its frames");
  static_assert(NET_SLOW_MIN_FPS == 4, "the words name the floor");
  if (r.frames >= window / 1000 * NET_SLOW_MIN_FPS || uint64_t(r.waited) * 4 < uint64_t(window) * 3) return false;
  // The words name the link, and the input delay that would cover its round trip.
  const int rtt = std::max(round_trips(n, now), net_round_trip(n->sock));
  const int helps = rtt > 0 ? std::min(delay_for(rtt), NET_MAX_DELAY) : 0;
  *told = helps > n->delay ? TOLD_HOST_LINK_DELAY : TOLD_HOST_LINK;
  *args = {r.frames, window / 1000, static_cast<uint32_t>(helps)};
  return true;
}

// The pace window since the lockstep settled, and what ran in it once half of it has.
NetPaceFigures settled_rate(const Net* n, uint32_t now) {
  const uint32_t since = now - n->lock_since_ms;
  NetPaceFigures f{};
  f.window = since > NET_SETTLE_MS ? std::min(since - NET_SETTLE_MS, NET_PACE_WINDOW_MS) : 0;
  return f.window >= NET_PACE_WINDOW_MS / 2 ? rate_in(n, now, f.window) : f;
}

// The status line while the partner's input is not awaited past
// NET_HOLD_SHOWN_MS: the plain one, or who (or what) held the game over the
// pace window and at what pace; unless mayName, no hold newly named.
void pace_status(Net* n, uint32_t now, bool mayName = true) {
  NetPaceFigures f = settled_rate(n, now);
  f.rtt = round_trips(n, now, &f.resends);
  // A partner of an earlier build answers no ping: the round trip is then
  // what this side's own TCP connection knows (to the next relay at most),
  // and its resends are not seen.
  if (f.rtt < 0) f.rtt = net_round_trip(n->sock);
  f.partner_waited = n->partner_waited >= 0 && now - n->partner_said_ms <= NET_PACE_WINDOW_MS ? n->partner_waited : -1;
  f.delay = n->delay;
  f.held = n->pace_held;
  const NetPace p = net_pace(f);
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

// This side's MSG_PING every NET_PING_MS, and the MSG_PONG to the partner's in
// the call that read it (one at most every half of that, however often it
// asks): the round trip through every relay, and whether the partner waits
// too. A peer of an earlier build answers none.
void exchange_pings(Net* n, uint32_t now) {
  if (now - n->ping_ms >= NET_PING_MS) n->ping_ms = now, net_send(n->sock, MSG_PING, {now}, plat_ticks() + NET_SILENCE_MS);
  if (!std::exchange(n->ping_asked, false) || now - n->pong_ms < NET_PING_MS / 2) return;
  // Its figure: the thousandths of the time this side was there to play that it waited.
  const NetPaceFigures r = settled_rate(n, now);
  const uint32_t there = r.window > r.away ? r.window - r.away : 0;
  const uint32_t share = there ? std::min<uint32_t>(1000, static_cast<uint32_t>(uint64_t(r.waited) * 1000 / there)) : 0;
  n->pong_ms = now;
  net_send(n->sock, MSG_PONG, {n->ping_token, share}, plat_ticks() + NET_SILENCE_MS);
}

}  // namespace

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
  const bool far = f.rtt > 0 && (f.rtt > f.delay * FRAME_MS || delay_for(f.rtt) > f.delay);
  const bool bothWait = f.partner_waited >= 0 && uint64_t(f.partner_waited) * there * 4 >= uint64_t(f.waited) * 1000;
  if (!far && !bothWait) return {NET_PACE_PARTNER, fps, 0};
  // With resends, half a resend more than one: resends come on both ways, and
  // one may follow another before the game has made up the first.
  p.cause = NET_PACE_LINK;
  const int resend = f.rtt + NET_RESEND_MS;  // what one resend adds to a round trip
  const int need = f.rtt <= 0 ? 0 : delay_for(f.resends ? f.rtt + resend * 3 / 2 : f.rtt);
  p.delay = need <= f.delay ? 0 : std::min(need, NET_MAX_DELAY + 1);
  return p;
}

bool net_split_address(const char* address, char* host, size_t hostSize, char* port, size_t portSize) {
  char buf[256];
  if (snprintf(buf, sizeof buf, "%s", address) >= static_cast<int>(sizeof buf)) return false;
  char* colon = strrchr(buf, ':');
  if (colon) *colon = 0;
  if (snprintf(host, hostSize, "%s", buf) >= static_cast<int>(hostSize)) return false;
  const int len = colon ? snprintf(port, portSize, "%s", colon + 1) : snprintf(port, portSize, "%d", NET_DEFAULT_PORT);
  return len < static_cast<int>(portSize);
}

void net_begin_lockstep(Net* n, PlatSocket sock, bool is_host, int delay) {
  n->sock = sock;
  n->is_host = is_host;
  n->delay = delay;
  n->state = NET_PLAYING;
  n->rx_len = 0;
  for (int f = 0; f < 256; f++) n->have_remote[f] = f < delay, n->local[f] = n->remote[f] = 0;
  for (int i = 0; i < 64; i++) n->mine[i].frame = n->theirs[i].frame = kNone;
  n->sent_upto = n->remote_upto = static_cast<uint32_t>(delay);
  net_set_mode(sock, true, 0);
  n->waiting = n->pace_held = n->ping_asked = false;
  n->lock_since_ms = n->last_call_ms = net_clock();
  n->frame = n->desyncs = n->ran_count = n->rtt_count = n->own_gap_ms = n->own_gap_len = 0;
  n->ping_ms = n->pong_ms = n->lock_since_ms - NET_PING_MS;
  n->partner_waited = -1;
  lan_announce_stop();
  snprintf(n->play_status, sizeof n->play_status, "online %s - player %d", is_host ? "host" : "guest", is_host ? 1 : 2);
  snprintf(n->status, sizeof n->status, "%s", n->play_status);
  char line[96];
  snprintf(line, sizeof line, "connected, playing as player %d (input delay %d frames)", is_host ? 1 : 2, delay);
  net_log_line(&n->joins, line);
}

static void discount_own_gap(Net* n, uint32_t now) {  // see NET_OWN_GAP_MS
  if (now - n->last_call_ms <= NET_OWN_GAP_MS) return;
  const uint32_t own = now - n->last_call_ms - NET_OWN_GAP_MS;
  n->away_ms += own;
  n->own_gap_ms = now;
  n->own_gap_len = now - n->last_call_ms;
  if (n->waiting) n->wait_since_ms += own;
}

// Sends this side's input for the next frame it has not sent, no more than
// the delay ahead. False when the partner is lost.
static bool send_local(Net* n, uint16_t local) {
  // Frame numbers wrap after 2^32 frames: only how far the inputs sent run
  // ahead of the frame counts.
  if (n->sent_upto - n->frame > static_cast<uint32_t>(n->delay)) return true;
  uint32_t f = n->sent_upto++;
  n->local[f & 255] = local;
  uint8_t msg[6];
  net_put32(msg, f);
  msg[4] = static_cast<uint8_t>(local);
  msg[5] = static_cast<uint8_t>(local >> 8);
  // A partner that keeps sending but stops reading fills our send buffer;
  // waiting for room is bounded like waiting for its input.
  if (net_send_msg(n->sock, MSG_INPUT, msg, 6, plat_ticks() + NET_SILENCE_MS)) return true;
  return end_lockstep(n, "send failed"), false;
}

// The partner's input for this frame has not come: the wait starts, or goes
// on (said in the status line), or has lasted beyond the partner's bound.
static void wait_for_partner(Net* n, uint32_t now) {
  if (!n->waiting) {
    n->waiting = true;
    n->wait_since_ms = now;
    n->wait_paid = 0;
    return;
  }
  NetDrop kind = NET_DROP_OTHER;
  NetTold told = TOLD_NOTHING;
  NetToldArgs args{(now - n->wait_since_ms) / 1000, 0, 0};
  if (partner_holds(n, now, &kind, &told, &args)) {
    const bool silent = kind == NET_DROP_SILENT;
    net_drop(n, kind, silent ? "partner not responding" : nullptr, net_told_drop(n->is_host, told), args);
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
  pace_status(n, now);
}

bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2) {
  if (n->state != NET_PLAYING) return false;
  const uint32_t now = net_clock();
  discount_own_gap(n, now);
  net_linger_poll(n);
  net_turn_away(n);
  receive_messages(n);
  // After receiving: a partner that dropped this side during a gap of its
  // own is told with that gap.
  n->last_call_ms = now;
  if (n->state != NET_PLAYING || !send_local(n, local)) return false;
  const int slot = n->frame & 255;
  exchange_pings(n, now);
  if (!n->have_remote[slot]) return wait_for_partner(n, now), false;
  run_frame(n, slot, now, p1, p2);
  return true;
}

void net_after_frame(Net* n, Snes* snes) {
  if (n->state != NET_PLAYING) return;
  // Guests waiting to have the game should this one not keep it catch up with these frames too.
  if (n->pend_count) net_keep_frame(n, snes);
  if (const uint32_t f = n->frame - 1; f % 120 == 0) {
    auto& mine = n->mine[(f / 120) & 63];
    mine = {f, ram_hash(snes->ram)};
    net_send(n->sock, MSG_HASH, {f, mine.hash}, plat_ticks() + NET_SILENCE_MS);
  }
  for (int s = 0; s < 64; s++) {
    auto &mine = n->mine[s], &theirs = n->theirs[s];
    if (mine.frame == kNone || mine.frame != theirs.frame) continue;
    if (mine.hash != theirs.hash) {
      n->desyncs++;
      printf("online: DESYNC at frame %u (game RAM differs between the two PCs)\n", mine.frame);
      snprintf(n->play_status, sizeof n->play_status, "online - DESYNC at frame %u", mine.frame);
      snprintf(n->status, sizeof n->status, "%s", n->play_status);
    }
    n->hash_frame = mine.frame;
    mine.frame = theirs.frame = kNone;
  }
}

void net_end_partner(Net* n) {
  if (!n->is_host || n->state != NET_PLAYING) return;
  adm_bar(&n->admit, n->peer_ip);
  char ip[16], line[120];
  lan_format_ip(ip, sizeof ip, n->peer_ip);
  snprintf(line, sizeof line, "the host's player ended the game with player 2 (%s), not let in again", ip);
  net_log_line(&n->joins, line);
  net_end_connection(n, n->sock, TOLD_ENDED_BY_HOST);
  n->sock = PLAT_NO_SOCKET;
  end_lockstep(n, "the host's player ended it", true);
}

void net_partner_text(const Net* n, char* out, size_t size) {
  const uint32_t now = net_clock();
  const NetPaceFigures f = settled_rate(n, now);
  const uint32_t there = f.window > f.away ? f.window - f.away : 0;
  char ip[16];
  lan_format_ip(ip, sizeof ip, n->peer_ip);
  const int len = snprintf(out, size, "player 2 at %s", ip);
  if (there >= NET_PACE_WINDOW_MS / 2 && len >= 0 && static_cast<size_t>(len) < size)
    snprintf(out + len, size - len, ", %.1f frames a second", std::round(f.frames * 10000.0 / there) / 10);
}

void net_close(Net* n) {
  if (n->sock != PLAT_NO_SOCKET && n->state == NET_PLAYING) {
    net_set_mode(n->sock, false, 1000);
    // The goodbye gets as long as a reply would: a blocking send to a
    // partner that reads nothing would otherwise never return.
    plat_set_send_timeout(n->sock, 1000);
    // Then the partner's bytes are read until it closes too (a close with them
    // unread would reset the connection, and the goodbye with it).
    const uint32_t by = plat_ticks() + NET_LINGER_MS;
    if (net_send_msg(n->sock, MSG_BYE, nullptr, 0, plat_ticks() + 1000)) {
      plat_shutdown_send(n->sock);
      for (int32_t left; (left = static_cast<int32_t>(by - plat_ticks())) > 0 && plat_set_recv_timeout(n->sock, left);)
        if (size_t got = 0; plat_recv(n->sock, n->rx, sizeof n->rx, &got) != PLAT_IO_OK) break;
    }
  }
  plat_close(n->sock);
  net_end_places(n);
  while (n->linger_count) linger_close(n, 0);
  plat_close(n->listen_sock);
  if (n->asking) plat_close(n->ask_sock);
  n->asking = false;
  n->state = NET_OFF;
  n->sock = n->listen_sock = PLAT_NO_SOCKET;
  lan_announce_stop();
}
