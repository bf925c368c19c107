#include "netplay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "lan.h"
#include "snes.h"

constexpr uint32_t kNone = 0xFFFFFFFFu;

namespace {

// The pings (exchange_pings): the answers of NET_LINK_MEMORY_MS give the link's usual round trip;
// whether it resends, the share of all answers that came late (NET_LATE_MS).
constexpr uint32_t NET_PING_MS = 250;
constexpr uint32_t NET_LINK_MEMORY_MS = 30000;

void pay_newcomer_leave(NetLockstep* l, uint32_t now);

// The time from `at` to now, 0 where `at` is later: an answer is stamped as
// it is read, in the call, a moment after the call's own now, and is then
// the newest there is, not one older than every memory.
uint32_t age_at(uint32_t now, uint32_t at) { return static_cast<int32_t>(now - at) > 0 ? now - at : 0; }

// The ms of the window looked at that this side was there to play: its own pauses hold nobody.
uint32_t there_ms(const NetPaceFigures& f) { return f.window - std::min(f.window, f.away); }

// A pace as the status line shows it, with one decimal: the frames run in `there` ms.
double shown_fps(uint32_t frames, uint32_t there) { return std::round(frames * 10000.0 / there) / 10; }

// The wait for the partner's input so far (0: none).
uint32_t current_wait(const NetLockstep* l, uint32_t now) { return l->waiting ? now - l->wait_since_ms : 0; }

// A time as the words name it: to the nearest second (4.6 s is 5).
uint32_t nearest_s(uint32_t ms) { return (ms + 500) / 1000; }

// A silence of ms as its words name it: to the nearest second, and a newcomer's, which may be let go
// within its first second, as one, never as "0 s".
uint32_t silence_s(uint32_t ms) { return std::max<uint32_t>(nearest_s(ms), 1); }

// The connection closes and the lockstep stops.
void close_lockstep(NetLockstep* l) {
  plat_close(l->sock);
  l->sock = PLAT_NO_SOCKET;
  l->playing = false;
}

// Why the lockstep ended, logged and left in the outcome. left: the partner
// said goodbye or hung up, else this side dropped it (kind says how).
// dropped: the partner's goodbye said it dropped this side, for what it saw
// over the last lookedMs.
void end_lockstep(NetLockstep* l, const char* why, bool left = true, NetDrop kind = NET_DROP_OTHER, bool dropped = false,
                  uint32_t lookedMs = 0) {
  const uint32_t now = net_clock();
  // This side's last stop of its own, when it lies in what the partner
  // looked at: a machine that was away (suspended, swapping) is the likely
  // reason its partner gave up, and a silence the partner counted over it
  // was this side's own stop, however long ago this side came back.
  const uint32_t away =
      dropped && l->own_gap_len >= 1000 && now - l->own_gap_ms <= lookedMs ? nearest_s(l->own_gap_len) : 0;
  if (l->playing) {
    // A guest's game is the host's: its battery RAM is not written, also
    // when it plays on alone, and the player is told so.
    char awayNote[40] = "", line[320];
    if (away) snprintf(awayNote, sizeof awayNote, "; this PC was away %u s", away);
    snprintf(line, sizeof line, "connection lost (%s%s) - continuing single-player%s", why, awayNote,
             l->is_host ? "" : "; this play is not saved (the game is the host's)");
    net_log_line(&l->joins, line);
    NetOutcome& o = l->outcome;
    o.left = left, o.kind = kind, o.dropped = dropped, o.away_s = away;
    o.frames = l->frame, o.at_ms = now;
    snprintf(o.why, sizeof o.why, "%s", why);
  }
  close_lockstep(l);
}

// The partner's answer to one of this side's pings: a token this side sent
// lately and not read after a stall (NET_RHYTHM_MS), else nothing is taken.
void take_pong(NetLockstep* l, const uint8_t* p) {
  const uint32_t now = net_clock(), token = net_get32(p), sent = now - token;
  if (static_cast<int32_t>(sent) < 0 || sent > NET_SILENCE_MS || now - l->lock_since_ms < sent) return;
  if (now - l->last_call_ms > NET_RHYTHM_MS) return;
  l->rtt_at[l->rtt_count % NET_PINGS] = now;
  l->rtt_ms[l->rtt_count % NET_PINGS] = sent;
  l->rtt_count++;
  l->answered_token = token;
  l->partner_waited = static_cast<int>(std::min<uint32_t>(net_get32(p + 4), 1000));
  l->partner_said_ms = token;  // its figure is of a time after this ping went out, no earlier
}

// The partner is to be told `told` as the lockstep ends: the connection goes to the owner with it.
void leave_goodbye(NetLockstep* l, NetTold told, NetToldArgs args) {
  l->outcome.bye_sock = std::exchange(l->sock, PLAT_NO_SOCKET);
  l->outcome.bye = told, l->outcome.bye_args = args;
}

// Ends the lockstep with a partner this side gives up on, told `told`; this
// side logs `why` (null: the reason told); the owner settles the visit.
void net_drop(NetLockstep* l, NetDrop kind, const char* why, NetTold told, NetToldArgs args) {
  if (!l->playing) return;
  char text[NET_REASON_MAX + 1];
  net_told_text(told, args, text, sizeof text);
  leave_goodbye(l, told, args);
  end_lockstep(l, why ? why : strchr(text, ':') + 2, false, kind);  // after "<who>: "
}

// When the partner's input for frame f could first have come, less a round
// trip: it sends that input once it has run frame f - delay - 1, so once it
// has this side's input for that frame; kNone where that input has not gone
// out (an input sooner than that shows no round trip at all), and the
// lockstep's start for its first frames, which need none of this side's.
uint32_t input_base(const NetLockstep* l, uint32_t f) {
  const uint32_t d = static_cast<uint32_t>(l->delay);
  if (f < 2 * d + 1) return l->lock_since_ms;
  const uint32_t k = f - d - 1;
  return static_cast<int32_t>(l->sent_upto - k) > 0 ? l->local_at[k & 255] : kNone;
}

// A partner whose input for frame f would be misplayed is dropped, told why: it is for another
// frame than the one awaited (wrong), or so far ahead that its slot holds an unplayed one.
void drop_misplaced(NetLockstep* l, uint32_t f, bool wrong) {
  net_drop(l, NET_DROP_OTHER, nullptr, net_told_drop(l->is_host, wrong ? TOLD_HOST_WRONG_FRAME : TOLD_HOST_AHEAD),
           {f, wrong ? l->remote_upto : l->frame, 0});
}

// The partner's input. It sends its inputs in frame order, one each, about
// twice the delay ahead at most: one for another frame, or so far ahead that
// its slot (the frame's low byte) holds an unplayed one, would be misplayed.
void take_input(NetLockstep* l, const uint8_t* p) {
  const uint32_t f = net_get32(p);
  const uint8_t slot = static_cast<uint8_t>(f);
  const bool wrong = f != l->remote_upto, ahead = !wrong && l->have_remote[slot];
  if (wrong || ahead) return drop_misplaced(l, f, wrong);
  l->remote_upto++;
  l->remote[slot] = static_cast<uint16_t>(p[4] | p[5] << 8);
  l->have_remote[slot] = true;
  // The round trip it shows, from its first input that answers one of this side's on.
  if (f < 2 * static_cast<uint32_t>(l->delay) + 1) return;
  const uint32_t base = input_base(l, f), now = net_clock();
  const uint32_t trip = base == kNone ? 0 : age_at(now, base);
  l->quickest_trip = std::min(l->quickest_trip, trip);
}

// What a partner that dropped this side for `kind` looked at, in ms: the seconds of silence it
// names, nothing for a misplaced input, or the slow rule's window.
uint32_t looked_ms(NetTold kind, const NetToldArgs& a) {
  if (kind == TOLD_HOST_SILENT) return (a.a + 1) * 1000;
  if (kind == TOLD_HOST_WRONG_FRAME || kind == TOLD_HOST_AHEAD) return 0;
  return a.b * 1000;
}

// The partner's goodbye. With a reason the partner dropped this side (an
// earlier build sends none); what it says shows only as this side's own
// words, and only words this build knows for a drop say it dropped this
// side, for what it looked at (looked_ms).
void take_bye(NetLockstep* l, const uint8_t* p, uint32_t len) {
  char why[NET_REASON_MAX + 80];
  const NetTold code = net_partner_reason(p, len, "partner left", why, sizeof why);
  NetToldArgs a{0, 0, 0};
  net_told_read(p, len, &a);
  const bool dropped = code >= TOLD_HOST_SILENT && code < TOLD_COUNT;
  const NetTold kind = code >= TOLD_GUEST_SILENT ? net_told_host_kind(code) : code;
  pay_newcomer_leave(l, net_clock());
  end_lockstep(l, why, true, NET_DROP_OTHER, dropped, looked_ms(kind, a));
}

// One complete message m, its payload of len bytes at p.
void take_message(NetLockstep* l, const uint8_t* m, const uint8_t* p, uint32_t len) {
  if (net_msg_is(m, MSG_INPUT)) {
    take_input(l, p);
  } else if (net_msg_is(m, MSG_HASH)) {
    l->theirs[(net_get32(p) / 120) & 63] = {net_get32(p), net_get32(p + 4)};
  } else if (net_msg_is(m, MSG_PING)) {
    // Read after a stall (NET_RHYTHM_MS), its answer would be the stall's.
    l->ping_asked = net_clock() - l->last_call_ms <= NET_RHYTHM_MS;
    l->ping_token = net_get32(p);
  } else if (net_msg_is(m, MSG_PONG)) {
    take_pong(l, p);
  } else if (net_msg_is(m, MSG_CATCH_ME_UP)) {
    l->outcome.catches_up = true;
  } else if (m[0] == MSG_BYE) {
    take_bye(l, p, len);
  }
}

// Handles the complete messages at the start of rx and moves the rest to its
// start. False when the lockstep has ended.
bool take_messages(NetLockstep* l) {
  int pos = 0;
  while (l->playing && l->rx_len - pos >= 5) {
    const uint8_t* m = l->rx + pos;
    uint32_t len = net_get32(m + 1);
    // Compared as sizes, so a length near 2^32 cannot wrap past the buffer.
    if (len > static_cast<uint32_t>(l->rx_len - pos - 5)) break;
    pos += 5 + static_cast<int>(len);
    take_message(l, m, m + 5, len);
  }
  memmove(l->rx, l->rx + pos, l->rx_len - pos);
  l->rx_len -= pos;
  return l->playing;
}

// The words of a connection that closed or failed (otherwise: as it failed). Just after a stop of this side's own longer
// than a partner of some build waits for a silent one (NET_SILENCE_LEAST_MS), the partner has ended
// the game while this side was away: its goodbye, if any, was lost with the line, and the
// connection is found ended only now. One that ends while this side waits for the partner's
// input through a silence (NET_HOLD_SHOWN_MS or more, as the title says) ended after the partner
// stopped answering: a cut it dropped this side in (its goodbye lost with the line, its end then
// refusing the resends), or a program that stopped.
const char* lost_words(const NetLockstep* l, const char* otherwise, char* out, size_t size) {
  const uint32_t now = net_clock();
  const char* who = l->is_host ? "player 2" : "the host";
  if (l->own_gap_len > NET_SILENCE_LEAST_MS && now - l->own_gap_ms <= NET_SILENCE_MS) {
    snprintf(out, size, "%s ended the game while this PC was away %u s", who, nearest_s(l->own_gap_len));
    return out;
  }
  // Or just after such a silence: the inputs that ended it were the partner's from before it, which
  // the resends brought once the line was whole again.
  uint32_t silent = current_wait(l, now);
  if (silent < NET_HOLD_SHOWN_MS && l->silence_ms && now - l->silence_end_ms <= 2 * NET_RESEND_CAP_MS)
    silent = l->silence_ms;
  if (silent >= NET_HOLD_SHOWN_MS) {
    snprintf(out, size, "%s stopped answering (no input came from it for %u s), then the connection ended", who,
             silence_s(silent));
    return out;
  }
  return otherwise;
}

// The connection closed (hungUp: by the partner) or failed.
void connection_ended(NetLockstep* l, bool hungUp) {
  char why[120];
  pay_newcomer_leave(l, net_clock());
  end_lockstep(l, lost_words(l, hungUp ? "partner closed the game" : "network error", why, sizeof why));
}

// One read of the connection, and the messages it completes; true when it may hold more.
bool receive_some(NetLockstep* l) {
  if (l->rx_len >= NET_RX_SIZE) return end_lockstep(l, "receive buffer full"), false;
  size_t got = 0;
  const PlatIo r = plat_recv(l->sock, l->rx + l->rx_len, NET_RX_SIZE - l->rx_len, &got);
  // A reset is the partner's end closed with bytes of this side's unread: a hang-up too.
  const bool hungUp = r == PLAT_IO_CLOSED || (r == PLAT_IO_ERROR && plat_last_error() == ECONNRESET);
  if (r == PLAT_IO_OK) l->rx_len += static_cast<int>(got);
  if (!take_messages(l) || r == PLAT_IO_WOULD_BLOCK) return false;
  if (r == PLAT_IO_OK) return true;
  connection_ended(l, hungUp);
  return false;
}

// What has arrived is parsed as it comes: only a single message longer than
// the buffer fills it. What arrived before a close or a reset is parsed
// first: a partner that says goodbye and closes at once has left.
void receive_messages(NetLockstep* l) {
  while (receive_some(l)) continue;
}

// Of the time from the frame run before (record `before`) to frame record i, as far as it lies in
// the window (the window's `in` ms up to i), this side's own beyond two frame times: the part not
// spent waiting for the partner's input.
uint32_t own_time(const NetLockstep* l, uint32_t i, uint32_t before, uint32_t in) {
  const uint32_t gap = std::min(l->ran_at[i] - l->ran_at[before], in);
  const uint32_t own = gap > l->waited_ms[i] ? gap - l->waited_ms[i] : 0;
  return own > 2 * FRAME_MS ? own - static_cast<uint32_t>(2 * FRAME_MS) : 0;
}

// The frames the lockstep ran in the last `window` ms (at most the record's), the part
// of that time the game spent waiting for the partner's input (the current
// wait included), and the time this side itself was away, slower than two
// frame times between taking one frame and asking for the next.
NetPaceFigures rate_in(const NetLockstep* l, uint32_t now, uint32_t window) {
  NetPaceFigures r{};
  r.window = window;
  const uint32_t current = current_wait(l, now);
  r.waited = r.longest = std::min(current, window);
  r.whole = current;
  const uint32_t kept = std::min(l->ran_count, static_cast<uint32_t>(NET_RATE_FRAMES));
  for (uint32_t k = 1; k <= kept; k++) {
    const uint32_t i = (l->ran_count - k) % NET_RATE_FRAMES, age = now - l->ran_at[i];
    if (age > window) break;
    const uint32_t waited = std::min(l->waited_ms[i], window - age);
    ++r.frames;
    r.waited += waited;
    r.longest = std::max(r.longest, waited);
    r.whole = std::max(r.whole, l->waited_ms[i]);
    if (k < kept) r.away += own_time(l, i, (l->ran_count - k - 1) % NET_RATE_FRAMES, window - age);
  }
  return r;
}

// The link's round trips from the answers of NET_LINK_MEMORY_MS (see NET_PING_MS): the usual one, -1
// when none came; the slowest of the pace window's, -1 when none came in it. The usual one is the
// quickest answer of the memory, the best the line did; but where each of the last
// NET_USUAL_ANSWERS took longer than a late one would (NET_LATE_MS, or half the quickest), the
// line has grown slower and the quickest of those is its usual now: its earlier answers say
// nothing of it, and a cut or a resend holds a few answers, never all of them.
constexpr uint32_t NET_USUAL_ANSWERS = 8;  // two seconds of answers
struct Trips {
  int usual, slowest;
};
Trips round_trips(const NetLockstep* l, uint32_t now) {
  Trips t{-1, -1};
  int quickest = -1, lately = -1;
  for (uint32_t k = 1; k <= std::min(l->rtt_count, static_cast<uint32_t>(NET_PINGS)); k++) {
    const uint32_t i = (l->rtt_count - k) % NET_PINGS, age = age_at(now, l->rtt_at[i]);
    if (age > NET_LINK_MEMORY_MS) break;
    const int rtt = static_cast<int>(l->rtt_ms[i]);
    quickest = quickest < 0 ? rtt : std::min(quickest, rtt);
    if (k == NET_USUAL_ANSWERS) lately = quickest;
    if (age <= NET_PACE_WINDOW_MS) t.slowest = std::max(t.slowest, rtt);
  }
  t.usual = lately >= quickest + std::max(quickest / 2, NET_LATE_MS) ? lately : quickest;
  return t;
}

// The round trip the line takes at least now: the usual one, or, where a ping of this side's has
// waited longer for its answer, that wait. The partner answers the last ping it read, so the
// pings sent after the last one answered are on their way: the first went out a ping's time
// after it at the earliest. An earlier build answers none: only the usual round trip is known.
int round_trip_now(const NetLockstep* l, uint32_t now, int usual) {
  if (!l->rtt_count) return usual;
  const uint32_t next = l->answered_token + NET_PING_MS;
  const bool waits = static_cast<int32_t>(l->ping_ms - next) >= 0 && static_cast<int32_t>(now - next) > 0;
  return waits ? std::max(usual, static_cast<int>(now - next)) : usual;
}

// The input delay whose frames cover a round trip of rtt ms, with a frame to
// spare: each side runs at most `delay` frames past the last input it has,
// so in one round trip the two sides together move 2 * delay frames on.
int delay_for(int rtt) { return static_cast<int>(std::ceil(rtt / (2 * FRAME_MS))) + 1; }

// The input delay the link calls for (net_link_need) as this side knows it now, kept as its need (0:
// none known). A partner of an earlier build answers no ping: the round trip is then what this
// side's own TCP connection knows (to the next relay at most), and its resends are not seen. The
// first answers are too few to tell the usual round trip: the need, which once risen stands, is
// judged from the time a hold may first be named (settled_rate).
int link_need(NetLockstep* l, uint32_t now) {
  if (now - l->lock_since_ms < NET_SETTLE_MS + NET_PACE_WINDOW_MS / 2) return l->need;
  const Trips t = round_trips(l, now);
  const int rtt = t.usual >= 0 ? t.usual : net_trip(l->round_trip, l->sock);
  // The answers since the last call join the share, each as late or not against the usual round
  // trip now; the first ones make a plain share of all so far.
  const int lateBy = std::max(t.usual / 2, NET_LATE_MS);
  for (l->late_upto = std::max(l->late_upto, l->rtt_count - std::min(l->rtt_count, uint32_t(NET_PINGS)));
       l->late_upto < l->rtt_count; l->late_upto++) {
    const int64_t late = int(l->rtt_ms[l->late_upto % NET_PINGS]) >= t.usual + lateBy ? 1000000 : 0;
    l->late_share += static_cast<int32_t>((late - l->late_share) / std::min(l->late_upto + 1, NET_LATE_MEMORY));
  }
  if (rtt >= 0) l->need = net_link_need(rtt, static_cast<int>(l->late_share / 10000), l->need);
  return l->need;
}

// Whether the partner is a host's newcomer, which has not played NET_TRUSTED_FRAMES yet.
bool is_newcomer(const NetLockstep* l) { return l->newcomer && l->frame < NET_TRUSTED_FRAMES; }

// The floor's words: the frames of the window looked at, and the input delay that would cover
// the link's round trip where it is larger than the game's: the title's need, or, before the need
// is judged (a newcomer let go in its first seconds), the one that covers its round trip as known.
void floor_words(NetLockstep* l, uint32_t now, uint32_t frames, uint32_t windowMs, NetTold* told,
                 NetToldArgs* args) {
  int helps = link_need(l, now);
  // A ping waiting longer than the need's round trip tells a line that has grown slower since.
  const int usual = std::max(round_trips(l, now).usual, net_trip(l->round_trip, l->sock));
  const int rtt = round_trip_now(l, now, usual);
  if (!helps || rtt > usual) helps = std::max(helps, rtt > 0 ? delay_for(rtt) : 0);
  helps = std::min(helps, NET_MAX_DELAY);
  *told = helps > l->delay ? TOLD_HOST_LINK_DELAY : TOLD_HOST_LINK;
  *args = {frames, (windowMs + 999) / 1000, static_cast<uint32_t>(helps)};
}

// What a newcomer's waits and pace show: whether it is silent (its wait for one input outlasts its
// link's) or slow (its game, since it began and over 20 s at most, ran below the floor less one
// round of the delay's frames), what it was given (its link's wait, or the round), the window
// judged, and the time beyond what it was given that the reserve has not paid yet (unpaid).
// Its link's wait stands on its round trip end to end, as its pongs tell (adm_link_wait_ms),
// never on TCP's, which behind a relay is only the one to the relay; before its first pong a
// wait up to the longest of a link a game is played on is the link's, and one longer, still
// unanswered, is judged as a near link's from its start. Once a pong has come, the round trips
// it measured stand (none recent: a near link's), so that holding the pongs after one buys no
// more.
struct NewcomerJudged {
  uint8_t facts;  // AdmFact
  uint32_t given, window, due;
  NetPaceFigures r;
};

// What the reserve has paid is a stretch of time, [paid_from, paid_to]: of the time past `since`,
// what it has not paid yet. A silence judged, once long enough, from its start pays the part of
// this wait before the stretch too (the window's claim may have begun paying later in it); no
// time is paid twice.
uint32_t unpaid(NetLockstep* l, uint32_t since, bool silent, uint32_t now) {
  if (static_cast<int32_t>(now - since) <= 0) return 0;
  uint32_t due = now - l->paid_to;
  if (static_cast<int32_t>(since - l->paid_to) > 0) {
    due = now - since, l->paid_from = since;
  } else if (silent && static_cast<int32_t>(l->paid_from - since) > 0 &&
             static_cast<int32_t>(l->paid_from - l->wait_since_ms) >= 0) {
    due += l->paid_from - since, l->paid_from = since;
  }
  l->paid_to = now;
  return due;
}

NewcomerJudged judge_newcomer(NetLockstep* l, uint32_t now) {
  NewcomerJudged j{};
  const uint32_t wait = now - l->wait_since_ms;
  const int rtt = l->rtt_count ? std::max(round_trips(l, now).usual, 0) : -1;
  const uint32_t link = rtt >= 0 || wait > adm_link_wait_ms(-1) ? adm_link_wait_ms(std::max(rtt, 0)) : wait;
  j.window = std::min(now - l->lock_since_ms, NET_SLOW_WINDOW_MS);
  j.r = rate_in(l, now, j.window);
  const uint32_t there = there_ms(j.r);
  // A link at the floor brings the delay's frames of both sides at once, one round of them each
  // round trip: the time of one round at the floor's pace is its own.
  const uint32_t round = 2 * static_cast<uint32_t>(l->delay) * 1000 / NET_SLOW_MIN_FPS;
  const bool silent = wait > link;
  // One none of whose inputs has come is not slow but silent (a cut as its game began, say), and
  // is judged as a silence. So is the part of its longest wait beyond its link's, never its pace's
  // too: a cut of a far link's line, paid as a silence, does not make it slow once its inputs come
  // again.
  const bool heard = l->remote_upto != static_cast<uint32_t>(l->delay);
  const uint32_t silence = j.r.longest - std::min(j.r.longest, link);
  const bool slow = heard && uint64_t(j.r.frames) * 1000 / NET_SLOW_MIN_FPS + round + silence < there;
  j.facts = static_cast<uint8_t>(ADM_SILENT * silent | ADM_SLOW * slow);
  if (!j.facts) return j;
  j.given = silent ? link : round;
  j.due = unpaid(l, (silent ? l->wait_since_ms : now - there) + j.given, silent, now);
  j.facts |= static_cast<uint8_t>(ADM_SPENT * (bucket_level(&l->reserve, BUCKET_RESERVE, now) <= int32_t(j.due)));
  return j;
}

void pay_reserve(NetLockstep* l, uint32_t due) {
  const uint32_t credit = std::min(due, l->credit);
  l->credit -= credit, l->credit_spent += credit;
  l->spent += due - credit, l->paid_all += due;
  l->reserve.level -= static_cast<int32_t>(due);
}

// Of one wait of `waited` ms that ended at `end`, the part past its input's base (input_base) and
// the slack its link is given: what it held the game beyond its link.
uint32_t held_part(uint32_t base, uint32_t end, uint32_t waited, uint32_t slack) {
  const int32_t beyond = static_cast<int32_t>(end - (base + slack));
  return base == kNone || beyond <= 0 ? 0u : std::min(static_cast<uint32_t>(beyond), waited);
}

// What the partner's waits for its inputs held this side's game beyond what
// its link explains, all told (the current wait too): an input is its link's
// until a round trip and a resend on it after this side's input it answers
// went out (input_base), at the quickest round trip its inputs showed, or
// before they showed one at the longest of a link a game is played on. A
// far link's waits, each within a round trip, and a lossy one's resends are
// its own; a partner whose inputs came at once and then slowly, or that
// holds the game where its link would not, held the game the rest.
uint32_t held_beyond_link(const NetLockstep* l, uint32_t now) {
  const uint32_t q = std::min(l->quickest_trip, static_cast<uint32_t>(NET_FAR_RTT_MS));
  const uint32_t slack = 2 * q + NET_RESEND_MS;
  uint32_t held = l->waiting ? held_part(input_base(l, l->frame), now, now - l->wait_since_ms, slack) : 0;
  const uint32_t kept = std::min(l->ran_count, static_cast<uint32_t>(NET_RATE_FRAMES));
  for (uint32_t k = 1; k <= kept; k++) {
    const uint32_t i = (l->ran_count - k) % NET_RATE_FRAMES;
    held += held_part(l->input_by[i], l->ran_at[i], l->waited_ms[i], slack);
  }
  return held;
}

// A newcomer that leaves (a goodbye, a hang-up, a cut) before it is a
// partner pays what its stay held the host's game beyond its link
// (held_beyond_link) and the reserve has not paid as it passed, so that
// newcomers that each play above the floor for a while and leave before
// they are judged cost the host's game no more than the reserve pays; into
// a debt of a whole reserve at most. Nothing of it is charged to its address
// (a leave is what an honest link does); a friend far away or on a lossy
// link held nothing beyond its link, and pays nothing, so that its next try
// is not kept waiting for a debt; a partner that stays pays nothing.
void pay_newcomer_leave(NetLockstep* l, uint32_t now) {
  const uint8_t facts = static_cast<uint8_t>(ADM_LEFT | ADM_NEWCOMER * (l->playing && is_newcomer(l)));
  if (adm_partner_rule(facts).pay != ADM_PAY_HELD) return;
  const uint32_t held = held_beyond_link(l, now);
  if (held <= l->paid_all) return;
  const int32_t most = bucket_level(&l->reserve, BUCKET_RESERVE, now) + static_cast<int32_t>(NET_RESERVE_MS);
  pay_reserve(l, std::min(held - l->paid_all, static_cast<uint32_t>(std::max(most, 0))));
}

// A newcomer let go for its waits whose inputs still came (the last one no longer ago than a link
// a game is played on takes to bring one) is named as the floor's, where its game ran below the
// floor's pace over the last seconds: the longest stretch of whole seconds that did, from when the
// line held it there. A newcomer silent longer, or one that played at pace until it fell silent,
// is named as silent.
void newcomer_words(NetLockstep* l, uint32_t now, NetTold* told, NetToldArgs* args) {
  if (now - l->wait_since_ms > adm_link_wait_ms(-1)) return;
  for (uint32_t s = std::min(now - l->lock_since_ms, NET_SLOW_WINDOW_MS) / 1000; s >= 1; s--) {
    const NetPaceFigures r = rate_in(l, now, s * 1000);
    const uint32_t there = there_ms(r);
    // No frame at all in it is a silence, however the game ran before, and is named as one.
    if (uint64_t(r.frames) * 1000 / NET_SLOW_MIN_FPS < there)
      return r.frames ? floor_words(l, now, r.frames, s * 1000, told, args) : void();
  }
}

// Whether the partner holds the game past the silence or the slow bound, by the row of
// adm_partner_rule its facts make; *kind says which, *told and *args what the partner is told.
// A newcomer silent or slow pays the reserve as it passes, whichever row decides. No wait reaches
// three quarters of the window here: a partner's silence is let go at NET_SILENCE_MS, a
// newcomer's once the reserve, far smaller, is spent.
bool partner_holds(NetLockstep* l, uint32_t now, NetDrop* kind, NetTold* told, NetToldArgs* args) {
  static_assert(NET_SILENCE_MS < NET_SLOW_WINDOW_MS * 3 / 4, "a silence is let go before the floor looks at it");
  static_assert(NET_SLOW_WINDOW_MS / 1000 * NET_SLOW_MIN_FPS <= NET_RATE_FRAMES, "the rate needs its frames");
  static_assert(NET_SLOW_MIN_FPS == 4, "the words name the floor");
  const uint32_t window = NET_SLOW_WINDOW_MS;
  const bool newcomer = is_newcomer(l);
  const NewcomerJudged j = newcomer ? judge_newcomer(l, now) : NewcomerJudged{};
  // The pace of the whole window counts once the lockstep has run that long (a newcomer's own
  // judgement has walked it then).
  const bool full = now - l->lock_since_ms >= window;
  const NetPaceFigures r = !full ? NetPaceFigures{} : newcomer ? j.r : rate_in(l, now, window);
  // The longest wait is the silence bound's to judge, not the floor's: a stop of the partner's or a
  // cut shorter than NET_SILENCE_MS plays on, also on a far link.
  const bool floor = full && r.frames < window / 1000 * NET_SLOW_MIN_FPS &&
                     uint64_t(r.waited - r.longest) * 4 >= uint64_t(window) * 3;
  const uint8_t facts = static_cast<uint8_t>(j.facts | ADM_NEWCOMER * newcomer | ADM_FLOOR * floor |
                                             ADM_LONG_SILENT * (now - l->wait_since_ms > NET_SILENCE_MS) |
                                             ADM_AGAIN * l->again);
  const AdmPartnerRule& rule = adm_partner_rule(facts);
  pay_reserve(l, j.due + j.given * (rule.pay == ADM_PAY_ROUND));
  *kind = rule.kind, *told = TOLD_HOST_SILENT;
  switch (rule.words) {
    case ADM_WORDS_NEWCOMER: newcomer_words(l, now, told, args); break;
    case ADM_WORDS_FLOOR_SO_FAR: floor_words(l, now, j.r.frames, j.window, told, args); break;
    // The words name the link, and the input delay that would cover its round trips, as the title's.
    case ADM_WORDS_FLOOR: floor_words(l, now, r.frames, window, told, args); break;
    default: break;
  }
  return rule.drop;
}

// The pace window since the lockstep settled, and what ran in it once half of it has.
// The pace window once the lockstep settled: the time since, NET_PACE_WINDOW_MS at most.
uint32_t settled_window(const NetLockstep* l, uint32_t now) {
  const uint32_t since = now - l->lock_since_ms;
  return since > NET_SETTLE_MS ? std::min(since - NET_SETTLE_MS, NET_PACE_WINDOW_MS) : 0;
}

NetPaceFigures settled_rate(const NetLockstep* l, uint32_t now) {
  NetPaceFigures f{};
  f.window = settled_window(l, now);
  return f.window >= NET_PACE_WINDOW_MS / 2 ? rate_in(l, now, f.window) : f;
}

// The partner's player number.
int partner_player(const NetLockstep* l) { return l->is_host ? 2 : 1; }

// The status line for a hold the link makes, and the delay that would help (NetPace).
void link_line(NetLockstep* l, const NetPace& p) {
  if (p.delay > NET_MAX_DELAY) {
    snprintf(l->status, sizeof l->status,
             "%.40s - the link holds the game to %.1f frames a second; no input delay brings it to full pace",
             l->play_status, p.fps);
    return;
  }
  if (!p.delay) {
    snprintf(l->status, sizeof l->status, "%.60s - the link holds the game to %.1f frames a second%s",
             l->play_status, p.fps, kQuits);
    return;
  }
  // The host sets the delay, for both sides.
  snprintf(l->status, sizeof l->status, "%.40s - the link holds the game to %.1f frames a second; %s %d would help%s",
           l->play_status, p.fps, l->is_host ? "input delay" : "the host's input delay", p.delay,
           l->is_host ? " (Host dialog, --delay)" : "");
}

// The status line for a pace: the plain one, or who (or what) holds the game and at what pace.
void pace_line(NetLockstep* l, const NetPace& p) {
  switch (p.cause) {
    case NET_PACE_FULL: snprintf(l->status, sizeof l->status, "%s", l->play_status); break;
    case NET_PACE_CUT:
      snprintf(l->status, sizeof l->status, "%.60s - the link stopped for %u s, then went on%s", l->play_status,
               (p.stopped_ms + 500) / 1000, kQuits);
      break;
    case NET_PACE_PARTNER:
      snprintf(l->status, sizeof l->status, "%.60s - player %d holds the game to %.1f frames a second%s",
               l->play_status, partner_player(l), p.fps, kQuits);
      break;
    default: link_line(l, p); break;
  }
}

// The link named stays named, at the pace it runs, until that has been full NET_CLEAR_MS on end:
// a pace that wavers about the bounds, some windows above and the next below, would make the
// advice come and go. A delay that would help is named only below NET_CLEAR_FPS: at that pace a
// game is played, and no delay helps it much. A line that names no delay has no advice to keep: at
// full pace it would only say that the link holds the game to more frames than the game has.
// Whether the line is kept (it is then shown), with f the pace window's figures.
bool keep_link_line(NetLockstep* l, const NetPaceFigures& f, uint32_t now) {
  if (!l->full_since_ms) l->full_since_ms = now | 1;  // 0 is none: a ms later at most
  const uint32_t there = there_ms(f);
  if (there >= f.window / 2 && there) l->named_fps = shown_fps(f.frames, there);
  const bool helps = l->named_delay > 0 && l->named_delay <= NET_MAX_DELAY;
  const bool kept = l->named_delay || l->named_fps < NET_FULL_FPS;
  if (!kept || static_cast<int32_t>(now - l->full_since_ms) >= static_cast<int32_t>(NET_CLEAR_MS)) return false;
  pace_line(l, {NET_PACE_LINK, l->named_fps, helps && l->named_fps >= NET_CLEAR_FPS ? 0 : l->named_delay, 0});
  return true;
}

// The partner's waits as its MSG_PONGs tell them (NetPaceFigures's partner_waited): unheard where
// the ping its last one answered went out before the pace window, or before the end of this side's
// last silence (what it said before that, even where the answer came after, held by a cut, tells
// nothing of whether it waited through it).
int partner_waits(const NetLockstep* l, uint32_t now) {
  if (l->partner_waited < 0) return -1;
  const uint32_t since = std::min(NET_PACE_WINDOW_MS, now - l->silence_end_ms);
  return age_at(now, l->partner_said_ms) <= since ? l->partner_waited : NET_PARTNER_UNHEARD;
}

// The pace window's figures (settled_rate), with what this side knows of the link and the partner.
NetPaceFigures pace_figures(NetLockstep* l, uint32_t now) {
  NetPaceFigures f = settled_rate(l, now);
  const Trips t = round_trips(l, now);
  // An answer of the pace window tells the link's round trip now; else what TCP knows (link_need).
  f.rtt = t.slowest >= 0 ? t.usual : net_trip(l->round_trip, l->sock), f.slowest = t.slowest;
  f.need = link_need(l, now);
  f.partner_waited = partner_waits(l, now);
  f.delay = l->delay;
  f.held = l->pace_held;
  return f;
}

// The status line while the partner's input is not awaited past
// NET_HOLD_SHOWN_MS: the plain one, or who (or what) held the game over the
// pace window and at what pace; unless mayName, no hold newly named.
// A stop is named as the partner's first answer after it judged it, the
// link's (a cut) or the partner's, while the window holds it: the partner's
// figure moves with a window of its own, which leaves the stop before or
// after this side's does, and after a stop of the partner's own counts the
// waits of its way back, so that a later answer would name a cut as the
// partner's for a moment, or a partner's stop as a cut.
// A window that still holds a stop's end (the backlog after a cut) shows the
// stop, not the link as it is: until a window after it all, the link is
// named as it was before the stop, with the delay named then, or not at all
// (the stop stays named). Whether the line stays as it is.
bool after_a_stop(NetLockstep* l, NetPace* p, uint32_t now) {
  const bool recent = l->stop_named_ms && now - l->stop_named_ms < NET_PACE_WINDOW_MS;
  if (p->stopped_ms) {
    if (!recent) l->cut_before = l->pace_held && l->link_named ? l->named_delay : -1, l->stop_cause = p->cause;
    l->stop_named_ms = now | 1;
    p->cause = l->stop_cause;
    return false;
  }
  if (p->cause != NET_PACE_LINK || !recent) return false;
  if (l->cut_before < 0) return true;
  p->delay = l->cut_before;
  return false;
}

void pace_status(NetLockstep* l, uint32_t now, bool mayName = true) {
  const NetPaceFigures f = pace_figures(l, now);
  NetPace p = net_pace(f);
  if (p.cause == NET_PACE_UNHEARD) return;  // the line stays as it is until the partner is heard
  if (!mayName && !l->pace_held && p.cause != NET_PACE_FULL) return;
  if (p.cause == NET_PACE_FULL && l->pace_held && l->link_named && keep_link_line(l, f, now)) return;
  if (after_a_stop(l, &p, now)) return;
  l->full_since_ms = 0;
  l->pace_held = p.cause != NET_PACE_FULL;
  l->link_named = p.cause == NET_PACE_LINK, l->named_delay = p.delay, l->named_fps = p.fps;
  pace_line(l, p);
}

// This side's MSG_PING every NET_PING_MS, and the MSG_PONG to the partner's in
// the call that read it (one at most every half of that, however often it
// asks): the round trip through every relay, and whether the partner waits
// too. A peer of an earlier build answers none.
void exchange_pings(NetLockstep* l, uint32_t now) {
  if (now - l->ping_ms >= NET_PING_MS) l->ping_ms = now, net_send(l->sock, MSG_PING, {now}, plat_ticks() + NET_SILENCE_MS);
  if (!std::exchange(l->ping_asked, false) || now - l->pong_ms < NET_PING_MS / 2) return;
  // Its figure: the thousandths of the window that it waited since its own last stop. The partner's
  // wait through this side's stop is this side's doing, whatever this side waited before or after
  // it: counted, those waits (on a far link, its way back waits a round trip or more) would make
  // the partner's wait read as one both sides waited through, a cut.
  const uint32_t window = settled_window(l, now);
  const NetPaceFigures r = rate_in(l, now, std::min(window, now - l->own_gap_ms));
  const uint32_t share = window ? std::min<uint32_t>(1000, static_cast<uint32_t>(uint64_t(r.waited) * 1000 / window)) : 0;
  l->pong_ms = now;
  net_send(l->sock, MSG_PONG, {l->ping_token, share}, plat_ticks() + NET_SILENCE_MS);
}

// The delay nearest full pace on a link that holds the game: what the round trips call for, or
// the largest the game takes where they call for more (NetPace's delay).
int delay_nearest_full(const NetPaceFigures& f) {
  const int named = std::min(f.need, NET_MAX_DELAY);
  if (named > f.delay) return named;
  return f.need > f.delay ? NET_MAX_DELAY + 1 : 0;
}

// What holds a game below full pace, at fps, `there` ms of the window this side was there to play.
NetPace hold_of(const NetPaceFigures& f, double fps, uint32_t there) {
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
  // A link known to resend (its need covers a resend: more than the round trip's and the step it
  // may stand above it) holds one side at a time, whichever a resent input is for: at a delay that
  // covers the rest, the partner then waits for nothing, and the waits are still the link's.
  const bool resends = f.rtt > 0 && f.need > delay_for(f.rtt) + 1;
  // One wait longer than the slowest answer and two resends' round trips
  // more is no link's: a link that stops holds the pings too, and their
  // answers come as late, where a partner whose program stopped (paused,
  // its PC busy) answers none it read after its stop. More input delay
  // would not have helped.
  const int slowest = std::max(f.slowest, f.rtt), resent = 2 * (std::max(f.rtt, 0) + NET_RESEND_MS);
  // Where the partner waited through it as well, the stop was the link's (a cut): both sides were
  // there, and nothing of it calls for more input delay, so the delay named stays as it was.
  // The wait is taken whole: the part of it still in the window shrinks as the window moves on,
  // below the bound sooner the farther the link, where the stop it was is the same.
  const uint32_t wait = std::max(f.longest, f.whole);
  const bool stopped = wait > static_cast<uint32_t>(std::max(slowest + resent, 0));
  // A cut holds the pings as it holds the inputs, and the first answer after it, to a ping of its
  // start, may come as late as the wait: a wait that is more than all the others together and far
  // longer than the usual round trip, which the partner waited through too, is still the link's
  // stop. Whether it did is known only from its first answer after the stop.
  const bool oneStop = f.longest > static_cast<uint32_t>(std::max(f.rtt, 0) + resent) && f.longest * 2 >= f.waited;
  const bool stop = stopped || oneStop;
  if (stop && f.partner_waited == NET_PARTNER_UNHEARD) return {NET_PACE_UNHEARD, fps, 0, 0};
  if (stop && bothWait) return {NET_PACE_CUT, fps, 0, wait};
  if (stopped) return {NET_PACE_PARTNER, fps, 0, wait};
  if (!far && !bothWait && !resends) return {NET_PACE_PARTNER, fps, 0, 0};
  return {NET_PACE_LINK, fps, delay_nearest_full(f), 0};
}

}  // namespace

NetPace net_pace(const NetPaceFigures& f) {
  const NetPace full{NET_PACE_FULL, 0, 0, 0};
  const uint32_t there = there_ms(f);
  if (f.window < NET_PACE_WINDOW_MS || there < f.window / 2) return full;
  // The rate as the line shows it, with one decimal, is the one compared:
  // a figure shown never reads as being on the other side of a bound.
  const double fps = shown_fps(f.frames, there), lost = there - f.frames * FRAME_MS;
  // Two sound clocks that make the faster side wait a few milliseconds a
  // frame are no hold, nor a pace this side kept below full by itself.
  if (fps >= (f.held ? NET_CLEAR_FPS : NET_HELD_FPS) || f.waited * 2.0 < lost) return full;
  return hold_of(f, fps, there);
}

int net_link_need(int rtt, int late_percent, int was) {
  // With resends, half a resend more than one: resends come on both ways, and
  // one may follow another before the game has made up the first.
  const int plain = delay_for(rtt), resent = delay_for(rtt + (rtt + NET_RESEND_MS) * 3 / 2);
  const bool resends = late_percent >= NET_RESENDS_ON || (late_percent >= NET_RESENDS_OFF && was >= resent);
  const int need = resends ? resent : plain;
  return need > was || need + 1 < was ? need : was;
}

void net_lock_begin(NetLockstep* l, const NetStarted& g) {
  l->sock = g.sock;
  l->is_host = g.is_host;
  l->delay = g.delay;
  l->playing = true;
  l->outcome = NetOutcome{};
  l->peer_ip = g.peer_ip;
  l->round_trip = g.round_trip;
  l->newcomer = g.newcomer, l->reserve = g.reserve, l->spent = l->paid_all = 0;
  l->credit = g.credit, l->credit_spent = 0, l->again = g.again;
  l->reserve.level += static_cast<int32_t>(g.credit);
  l->quickest_trip = NET_NO_TRIP;
  l->rx_len = static_cast<int>(std::min<uint32_t>(g.read_len, NET_RX_SIZE));
  if (l->rx_len) memcpy(l->rx, g.read, l->rx_len);
  for (int f = 0; f < 256; f++) l->have_remote[f] = f < g.delay, l->local[f] = l->remote[f] = 0;
  for (int i = 0; i < 64; i++) l->mine[i].frame = l->theirs[i].frame = kNone;
  l->sent_upto = l->remote_upto = static_cast<uint32_t>(g.delay);
  if (net_set_mode(g.sock, true, 0) == PLAT_RESEND_UNBOUNDED)
    net_log_line(&l->joins, "this system cannot bound TCP's resend time (Linux 6.15 and later can), "
                            "so a cut of the link longer than 6 s may end the game");
  l->waiting = l->pace_held = l->ping_asked = false;
  l->silence_ms = l->silence_end_ms = 0;
  l->full_since_ms = l->stop_named_ms = 0, l->link_named = false;
  l->need = 0, l->late_share = l->late_upto = l->answered_token = 0;
  l->lock_since_ms = l->last_call_ms = l->paid_from = l->paid_to = net_clock();
  l->frame = l->desyncs = l->ran_count = l->rtt_count = l->own_gap_ms = l->own_gap_len = 0;
  l->ping_ms = l->pong_ms = l->lock_since_ms - NET_PING_MS;
  l->partner_waited = -1;
  const int player = g.is_host ? 1 : 2;
  snprintf(l->play_status, sizeof l->play_status, "online %s - player %d", g.is_host ? "host" : "guest", player);
  snprintf(l->status, sizeof l->status, "%s", l->play_status);
  char line[96];
  snprintf(line, sizeof line, "connected, playing as player %d (input delay %d frames)", player, g.delay);
  net_log_line(&l->joins, line);
}

static void discount_own_gap(NetLockstep* l, uint32_t now) {  // see NET_OWN_GAP_MS
  if (now - l->last_call_ms <= NET_OWN_GAP_MS) return;
  const uint32_t own = now - l->last_call_ms - NET_OWN_GAP_MS;
  l->own_gap_ms = now;
  l->own_gap_len = now - l->last_call_ms;
  l->paid_from += own, l->paid_to += own;
  if (l->waiting) l->wait_since_ms += own;
}

// Sends this side's input for the next frame it has not sent, no more than
// the delay ahead. False when the partner is lost.
static bool send_local(NetLockstep* l, uint16_t local) {
  // Frame numbers wrap after 2^32 frames: only how far the inputs sent run
  // ahead of the frame counts.
  if (l->sent_upto - l->frame > static_cast<uint32_t>(l->delay)) return true;
  uint32_t f = l->sent_upto++;
  l->local[f & 255] = local;
  l->local_at[f & 255] = net_clock();
  uint8_t msg[6];
  net_put32(msg, f);
  msg[4] = static_cast<uint8_t>(local);
  msg[5] = static_cast<uint8_t>(local >> 8);
  // A partner that keeps sending but stops reading fills our send buffer;
  // waiting for room is bounded like waiting for its input.
  if (net_send_msg(l->sock, MSG_INPUT, msg, 6, plat_ticks() + NET_SILENCE_MS)) return true;
  pay_newcomer_leave(l, net_clock());
  char why[120];
  return end_lockstep(l, lost_words(l, "send failed", why, sizeof why)), false;
}

// A partner that holds the game past its bound is dropped (partner_holds): a silent one as not
// responding, another in the words it is told.
static void drop_holder(NetLockstep* l, NetDrop kind, NetTold told, const NetToldArgs& args) {
  const bool silent = told == TOLD_HOST_SILENT;
  net_drop(l, kind, silent ? "partner not responding" : nullptr, net_told_drop(l->is_host, told), args);
}

// The partner's input for this frame has not come: the wait starts, or goes
// on (said in the status line), or has lasted beyond the partner's bound.
static void wait_for_partner(NetLockstep* l, uint32_t now) {
  if (!l->waiting) {
    l->waiting = true;
    l->wait_since_ms = now;
    return;
  }
  NetDrop kind = NET_DROP_OTHER;
  NetTold told = TOLD_NOTHING;
  NetToldArgs args{silence_s(now - l->wait_since_ms), 0, 0};
  if (partner_holds(l, now, &kind, &told, &args)) return drop_holder(l, kind, told, args);
  if (now - l->wait_since_ms >= NET_HOLD_SHOWN_MS) {
    snprintf(l->status, sizeof l->status, "%.60s - waiting for player %d's input (%u s)%s", l->play_status,
             partner_player(l), (now - l->wait_since_ms) / 1000, kQuits);
    return;
  }
  pace_status(l, now, false);  // a partner that has stopped outright holds no pace, it is waited for
}

// Both inputs of the frame are in: it runs, with the host's as player 1's.
static void run_frame(NetLockstep* l, int slot, uint32_t now, uint16_t* p1, uint16_t* p2) {
  l->ran_at[l->ran_count % NET_RATE_FRAMES] = now;
  const uint32_t waited = current_wait(l, now);
  l->waited_ms[l->ran_count % NET_RATE_FRAMES] = waited;
  l->input_by[l->ran_count % NET_RATE_FRAMES] = input_base(l, l->frame);
  if (waited >= NET_HOLD_SHOWN_MS) l->silence_ms = waited, l->silence_end_ms = now;
  l->ran_count++;
  l->waiting = false;
  l->have_remote[slot] = false;
  *p1 = l->is_host ? l->local[slot] : l->remote[slot];
  *p2 = l->is_host ? l->remote[slot] : l->local[slot];
  l->frame++;
  pace_status(l, now);
}

bool net_lock_next_frame(NetLockstep* l, uint16_t local, uint16_t* p1, uint16_t* p2) {
  if (!l->playing) return false;
  const uint32_t now = net_clock();
  discount_own_gap(l, now);
  receive_messages(l);
  // After receiving: a partner that dropped this side during a gap of its
  // own is told with that gap.
  l->last_call_ms = now;
  if (!l->playing || !send_local(l, local)) return false;
  const int slot = l->frame & 255;
  exchange_pings(l, now);
  if (!l->have_remote[slot]) return wait_for_partner(l, now), false;
  run_frame(l, slot, now, p1, p2);
  return true;
}

// The work-RAM hashes of one slot, once both sides' are of one frame: a desync where they differ.
static void compare_hashes(NetLockstep* l, int s) {
  auto &mine = l->mine[s], &theirs = l->theirs[s];
  if (mine.frame == kNone || mine.frame != theirs.frame) return;
  if (mine.hash != theirs.hash) {
    l->desyncs++;
    printf("online: DESYNC at frame %u (game RAM differs between the two PCs)\n", mine.frame);
    snprintf(l->play_status, sizeof l->play_status, "online - DESYNC at frame %u", mine.frame);
    snprintf(l->status, sizeof l->status, "%s", l->play_status);
  }
  l->hash_frame = mine.frame;
  mine.frame = theirs.frame = kNone;
}

void net_lock_after_frame(NetLockstep* l, Snes* snes) {
  if (!l->playing) return;
  if (const uint32_t f = l->frame - 1; f % 120 == 0) {
    auto& mine = l->mine[(f / 120) & 63];
    mine = {f, ram_hash(snes->ram)};
    net_send(l->sock, MSG_HASH, {f, mine.hash}, plat_ticks() + NET_SILENCE_MS);
  }
  for (int s = 0; s < 64; s++) compare_hashes(l, s);
}

void net_lock_end(NetLockstep* l, NetTold told, const char* why) {
  if (!l->playing) return;
  leave_goodbye(l, told, {0, 0, 0});
  end_lockstep(l, why, true);
}

void net_lock_partner_text(const NetLockstep* l, char* out, size_t size) {
  const uint32_t now = net_clock();
  const NetPaceFigures f = settled_rate(l, now);
  const uint32_t there = there_ms(f);
  char ip[16];
  lan_format_ip(ip, sizeof ip, l->peer_ip);
  const int len = snprintf(out, size, "player 2 at %s", ip);
  if (there >= NET_PACE_WINDOW_MS / 2 && len >= 0 && static_cast<size_t>(len) < size)
    snprintf(out + len, size - len, ", %.1f frames a second", shown_fps(f.frames, there));
}

// Reads the partner's bytes until it closes too, or until `by` (a tick count).
static void drain_until(NetLockstep* l, uint32_t by) {
  for (int32_t left; (left = static_cast<int32_t>(by - plat_ticks())) > 0 && plat_set_recv_timeout(l->sock, left);)
    if (size_t got = 0; plat_recv(l->sock, l->rx, sizeof l->rx, &got) != PLAT_IO_OK) return;
}

// The goodbye as the program leaves. It gets as long as a reply would: a blocking send to a
// partner that reads nothing would otherwise never return. Then the partner's bytes are read
// until it closes too (a close with them unread would reset the connection, and the goodbye with it).
static void say_goodbye(NetLockstep* l) {
  net_set_mode(l->sock, false, 1000);
  plat_set_send_timeout(l->sock, 1000);
  const uint32_t by = plat_ticks() + NET_LINGER_MS;
  if (!net_send_msg(l->sock, MSG_BYE, nullptr, 0, plat_ticks() + 1000)) return;
  plat_shutdown_send(l->sock);
  drain_until(l, by);
}

void net_lock_close(NetLockstep* l) {
  if (l->sock != PLAT_NO_SOCKET && l->playing) say_goodbye(l);
  close_lockstep(l);
}
