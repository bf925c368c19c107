#include "join.h"

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "fnv.h"
#include "input.h"
#include "lan.h"
#include "netplay.h"
#include "snes.h"

namespace {

// Whether a guest told so is turned away while a game runs: one that came as
// it began or ran, or waited through its first frames.
bool in_a_game(const NetHost* h, NetTold told) {
  return told == TOLD_IN_A_GAME || (told == TOLD_ANOTHER_JOINED && h->in_game);
}

// A goodbye with a reason, sent only as far as the socket takes it now.
void send_bye(PlatSocket s, NetTold told, NetToldArgs args) {
  uint8_t bye[5 + NET_REASON_MAX + 1] = {MSG_BYE};
  net_told_text(told, args, reinterpret_cast<char*>(bye + 5), NET_REASON_MAX + 1);
  const uint32_t len = static_cast<uint32_t>(strlen(reinterpret_cast<char*>(bye + 5)));
  net_put32(bye + 1, len);
  size_t done = 0;
  plat_send(s, bye, 5 + len, &done);
}

// The connections told why they end: what the other end still sends is read
// until it closes too (or NET_LINGER_MS), so the reason is not lost to a reset.
void linger_close(NetHost* h, int i) {
  plat_close(h->linger[i].sock);
  std::copy(h->linger + i + 1, h->linger + h->linger_count--, h->linger + i);
}

void linger_poll(NetHost* h) {
  for (int i = 0; i < h->linger_count;) {
    uint8_t sink[2048];
    size_t got = 0;
    PlatIo r;
    auto& l = h->linger[i];
    if (l.told && plat_send_unacked(l.sock) <= 0)
      send_bye(l.sock, std::exchange(l.told, TOLD_NOTHING), {0, 0, 0}), plat_shutdown_send(l.sock);
    // One turned away in a game whose first bytes are a hello of this game stands in the line.
    while ((r = plat_recv(l.sock, sink, sizeof sink, &got)) == PLAT_IO_OK && got)
      if (std::exchange(l.in_game, false) && got >= 17 && adm_hello(sink, 17, false, h->rom_crc) == HELLO_GOOD)
        adm_line_try(&h->admit, l.ip, net_clock());
    if (r == PLAT_IO_WOULD_BLOCK && static_cast<int32_t>(l.until - net_clock()) > 0)
      i++;
    else
      linger_close(h, i);
  }
}

}  // namespace

// Ends a connection: told why (the goodbye goes out and the connection
// lingers so that the other end reads it), or closed at once.
void net_hosting_end_connection(NetHost* h, PlatSocket s, uint32_t ip, NetTold told, NetToldArgs args, bool later) {
  if (s == PLAT_NO_SOCKET) return;
  if (told == TOLD_NOTHING) return plat_close(s);
  if (!later) send_bye(s, told, args), plat_shutdown_send(s);
  if (h->linger_count == NET_LINGER) linger_close(h, 0);
  // A goodbye after a cut state waits for what went to be taken, as long as the guest itself waits.
  const uint32_t until = net_clock() + (later ? NET_STATE_WAIT_MS : NET_LINGER_MS);
  h->linger[h->linger_count++] = {s, ip, until, later ? told : TOLD_NOTHING, in_a_game(h, told)};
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

namespace {

// ---- the host's connections on their way in

// Reads what has come into buf (*len bytes so far) up to `whole` and nothing
// after: PLAT_IO_OK once whole, else how the reading stopped.
PlatIo read_upto(PlatSocket s, uint8_t* buf, int* len, int whole) {
  PlatIo r = PLAT_IO_OK;
  for (size_t got = 0; *len < whole && (r = plat_recv(s, buf + *len, whole - *len, &got)) == PLAT_IO_OK;)
    *len += static_cast<int>(got);
  return r;
}

// How a refused or dropped connection shows in the log and the title (a
// guest that hung up is not one the host dropped), each as it happens.
enum RefusalKind { REFUSED_REJECTED, REFUSED_TURNED_AWAY, REFUSED_DROPPED, REFUSED_LEFT };

void log_refused(NetHost* h, RefusalKind kind, const char* why) {
  static constexpr const char* kLog[] = {"rejected", "turned away", "dropped", "dropped"};
  static constexpr const char* kTitle[] = {"turned away a player", "turned away a player", "dropped a player",
                                           "a player hung up"};
  char text[200];
  snprintf(text, sizeof text, "%s a connection (%s)", kLog[kind], why);
  net_log_line(&h->refusals, text);
  if (!h->in_game) net_title_refusal(h->wait_status, kTitle[kind], why, h->status, NET_TITLE_MAX + 1);
}

// Every place on its way in from phase `from` to `upto` ends (those whose state
// went out may go on while the game's guest catches up and plays its first
// frames, and one of them has the game should it not keep it).
void end_places(NetHost* h, NetTold told = TOLD_NOTHING, NetPhase from = PHASE_HELLO,
                NetPhase upto = PHASE_CATCHING_UP);

// How a place ends: a guest gone, of its own doing or its build's (or its
// place another's): its address leaves the line; one the host turned away
// at no cost: its address keeps its place in the line; one that did what no
// guest does.
enum PlaceEnd { PLACE_GONE, PLACE_TURNED_AWAY, PLACE_MISDONE };

// Moves a place on, and what the admission sees of it with it.
void enter(NetPending* p, NetPhase phase) {
  p->phase = phase, p->hello_done = phase >= PHASE_TURN, p->sending = phase >= PHASE_SENDING;
}

void end_place(NetHost* h, int i, PlaceEnd how, NetTold told = TOLD_NOTHING, NetToldArgs args = {0, 0, 0}) {
  NetPending& p = h->pend[i];
  const uint32_t now = net_clock();
  // A hello not read yet is read as it lingers.
  // One told when to come back keeps its place till then, as long as the
  // reserve's debt (no game begins in it) and NET_LINE_MS after.
  if (how == PLACE_TURNED_AWAY && p.phase >= PHASE_TURN)
    adm_line_try(&h->admit, p.ip, now,
                 told == TOLD_SHORT_OF_TIME ? std::min(args.a, adm_debt_seconds(&h->admit, now)) * 1000 : 0);
  if (how == PLACE_GONE && p.phase >= PHASE_TURN) adm_line_leave(&h->admit, p.ip);
  if (how == PLACE_MISDONE) adm_misdone(&h->admit, p.ip, now);
  // It ends here without its game (a place whose game begins has handed its
  // connection to the game); one whose hello was not whole is the hello's
  // bounds' (adm_victim).
  if (p.phase >= PHASE_TURN && p.sock != PLAT_NO_SOCKET) adm_place_ended(&h->admit, p.ip, now - p.came_ms, now);
  // In the middle of its state, one told that another joined hears it after
  // what went (the rest is longer than a goodbye: no state ends in it).
  const bool cut = p.phase >= PHASE_SENDING && p.out_done < p.out_len;
  if (cut && (told != TOLD_ANOTHER_JOINED || p.out_len - p.out_done <= NET_REASON_MAX + 5)) told = TOLD_NOTHING;
  net_hosting_end_connection(h, p.sock, p.ip, told, args, cut);
  free(p.out);
  std::copy(h->pend + i + 1, h->pend + h->pend_count--, h->pend + i);
}

// Whether an address asked in the last NET_ASKED_MS (for this connection only).
bool take_question(NetHost* h, uint32_t ip, uint32_t now, bool* tells) {
  for (auto& a : h->asked)
    if (a.ms && a.ip == ip && now - (a.ms & ~1u) < NET_ASKED_MS) return *tells = a.tells, a.ms = 0, true;
  return *tells = false;
}

// A guest's word that it reads MSG_HELD, for its address's question.
void take_tell(NetHost* h, uint32_t ip) {
  for (auto& a : h->asked)
    if (a.ms && a.ip == ip) a.tells = true;
}

// The questions on the game's port: a good one is kept in its address's
// entry or one whose time is over (never another's within its time) and
// answered (no larger than it came); one that finds none is neither. One of
// an address known to run an earlier build is kept unanswered: it catches
// nobody up there, but tells that the connection after it is this build's.
void read_questions(NetHost* h) {
  uint8_t q[32];
  size_t got = 0;
  uint32_t from = 0;
  while (h->asking && plat_recvfrom(h->ask_sock, q, sizeof q, &got, &from)) {
    if (got != 14 || net_get32(q + 8) != h->rom_crc) continue;
    if (memcmp(q, NET_TELL_MAGIC, 8) == 0) take_tell(h, from);
    if (memcmp(q, NET_ASK_MAGIC, 8) != 0) continue;
    const uint32_t now = net_clock();
    auto* a = std::find_if(h->asked, h->asked + NET_ASKED, [&](auto& e) { return e.ms && e.ip == from; });
    if (a == h->asked + NET_ASKED)
      a = std::find_if(h->asked, h->asked + NET_ASKED, [&](auto& e) { return !e.ms || now - (e.ms & ~1u) >= NET_ASKED_MS; });
    if (a == h->asked + NET_ASKED) continue;
    *a = {from, now | 1, a->ip == from && a->tells};
    if (!adm_earlier(&h->admit, from, now))
      q[7] = '!', plat_sendto(h->ask_sock, q, 12, from, static_cast<uint16_t>(q[12] | q[13] << 8));
  }
}

// Takes the connections that are waiting in the listen queue; when every
// place is held, one is given up for a new connection or it is refused.
void accept_new(NetHost* h) {
  int before = h->pend_count;
  for (int k = 0; k < NET_MAX_PENDING; k++) {
    uint32_t ip = 0;
    PlatSocket c = plat_accept(h->listen_sock, &ip);
    if (c == PLAT_NO_SOCKET) return;
    net_set_mode(c, true, 0);
    const uint32_t now = net_clock();
    // A question (none counts for an address known to run an earlier build),
    // or a guest from its address that caught up: the game does not wait for it.
    // A question at all, which only this build asks, tells this build: the
    // earlier build's penalty of its address is not this connection's.
    bool tells = false;
    const bool question = take_question(h, ip, now, &tells);
    const bool asked = (question && !adm_earlier(&h->admit, ip, now)) || adm_caught_up(&h->admit, ip, now);
    const uint32_t mine = adm_line_at(&h->admit, ip, now);
    if (h->pend_count == NET_MAX_PENDING) {
      // One that catches up keeps its place.
      const int kept = h->pend[0].phase == PHASE_CATCHING_UP;
      AdmPlace places[NET_MAX_PENDING];
      std::copy(h->pend + kept, h->pend + h->pend_count, places);
      for (int j = 0; j < h->pend_count - kept; j++) {
        const NetPending& q = h->pend[j + kept];
        places[j].idle = q.phase == PHASE_SENDING && q.delivered && (q.catch_up || q.unheld);
        places[j].held = q.phase < PHASE_CONFIRMED ? adm_places_held(&h->admit, q.ip, now) : 0;
      }
      int victim = adm_victim(places, h->pend_count - kept, before - kept, ip, mine, now, asked,
                              adm_places_held(&h->admit, ip, now));
      victim += victim >= 0 ? kept : 0;
      log_refused(h, REFUSED_REJECTED, "too many connections at once");
      if (victim < 0) {  // told, though its hello is not read; the host's player sees it
        adm_places_full(&h->admit, now);
        net_hosting_end_connection(h, c, ip, TOLD_PLACES_HELD);
        continue;
      }
      end_place(h, victim, PLACE_GONE, h->pend[victim].phase >= PHASE_TURN ? TOLD_PLACES_HELD : TOLD_NOTHING);
      before--;
    }
    NetPending& p = h->pend[h->pend_count++] = NetPending{};
    p.sock = c;
    p.ip = ip;
    p.came_ms = p.hello_ms = now;  // until the hello is whole: when the connection came
    p.deadline = now + NET_HELLO_DEADLINE_MS;
    p.catch_up = asked, p.asked = question, p.tells = tells;
  }
}

// Every pending hello as far as it has come, judged: refused, still on its
// way, or good (then it waits for its turn).
void read_hellos(NetHost* h) {
  for (int i = 0; i < h->pend_count;) {
    NetPending* p = &h->pend[i];
    const PlatIo r = p->phase == PHASE_HELLO ? read_upto(p->sock, p->hello, &p->len, 17) : PLAT_IO_OK;
    const bool ended = r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR, late = int32_t(p->deadline - net_clock()) <= 0;
    const NetHello said = p->phase != PHASE_HELLO ? HELLO_INCOMPLETE : adm_hello(p->hello, p->len, ended, h->rom_crc, late);
    if (said == HELLO_GOOD) {
      const uint32_t now = net_clock();
      enter(p, PHASE_TURN);
      p->hello_ms = now;
      adm_peer(&h->admit, p->ip, now, true);
      p->line_at = adm_line_try(&h->admit, p->ip, now);
    } else if (said != HELLO_INCOMPLETE) {
      static_assert(NET_HELLO_DEADLINE_MS == 5000, "the log names the hello's deadline");
      const bool rom = said == HELLO_DIFFERENT_ROM;
      log_refused(h, REFUSED_REJECTED, rom ? "different ROM" : "not this game");
      if (said == HELLO_LATE) net_log_line(&h->refusals, "its hello did not come within 5 s");
      end_place(h, i, PLACE_GONE, rom ? TOLD_DIFFERENT_ROM : TOLD_NOTHING);
      continue;
    }
    i++;
  }
}

// Starts sending the machine's state to a guest whose turn came.
bool begin_state_send(NetHost* h, NetPending* p, Snes* snes) {
  const uint32_t len = static_cast<uint32_t>(snes_saveState(snes, nullptr)) + 1;
  uint8_t* msg = static_cast<uint8_t*>(malloc(static_cast<size_t>(len) + 5));
  if (!msg) return false;
  msg[0] = MSG_STATE;
  net_put32(msg + 1, len);
  msg[5] = static_cast<uint8_t>(h->delay);
  snes_saveState(snes, msg + 6);
  enter(p, PHASE_SENDING);
  p->out = msg, p->out_len = len + 5, p->out_done = 0;
  p->out_hash = fnv1a32(msg + 5, len), p->out_solo = h->solo_count;
  p->out_ms = p->acked_ms = net_clock();
  p->still_ms = 0, p->flowed_ms = p->out_ms;
  p->state_by = adm_state_by(p->came_ms);
  return true;
}

// What the host measured of a state's way so far, for why it came late.
AdmStateWay state_way(const NetPending* p, uint32_t now, NetRoundTrip measure) {
  return {p->acked, now - p->out_ms, p->still_ms, net_trip(measure, p->sock)};
}

bool check_delivered(NetPending* p) {  // the guest's side acknowledged the whole state
  if (!p->delivered && p->out_done == p->out_len && plat_send_unacked(p->sock) == 0)
    p->delivered = true, p->delivered_ms = net_clock();
  return p->delivered;
}

// More of the state acknowledged. A few bytes after a second of nothing
// are what a side that stopped reading takes of a window probe: the stretch
// with nothing acknowledged ends once the state flows again.
void took_more(NetPending* p, uint32_t acked, uint32_t now) {
  const bool probe = now - p->acked_ms >= NET_STALLED_MS && acked - p->acked < NET_CUT_STEP;
  if (!probe) p->still_ms = std::max(p->still_ms, now - p->flowed_ms), p->flowed_ms = now;
  p->acked = acked, p->acked_ms = now;
}

// Sends what the socket takes now: TOLD_NOTHING, or why the guest is dropped (its way measured
// with the host's round trip measure).
NetTold continue_state_send(NetPending* p, NetRoundTrip measure) {
  if (p->delivered) return TOLD_NOTHING;
  while (p->out_done < p->out_len) {
    size_t done = 0;
    PlatIo r = plat_send(p->sock, p->out + p->out_done, p->out_len - p->out_done, &done);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK) return TOLD_SEND_FAILED;
    p->out_done += static_cast<uint32_t>(done);
  }
  // The bytes the guest's side has acknowledged.
  const int unacked = plat_send_unacked(p->sock);
  const uint32_t acked = unacked < 0 || uint32_t(unacked) > p->out_done ? 0 : p->out_done - uint32_t(unacked);
  if (acked > p->acked) took_more(p, acked, net_clock());
  // Where the system cannot tell what is unacknowledged, the send bound stands for both.
  if (check_delivered(p)) return TOLD_NOTHING;
  const uint32_t now = net_clock();
  if (static_cast<int32_t>(p->state_by - now) > 0) return TOLD_NOTHING;
  return adm_late_state(p->acked_ms, now, state_way(p, now, measure), &p->late_args);
}

// The length an answer has whole by what has come (a confirmation with the
// MSG_CATCH_ME_UP that may come with it); 0 when it begins none a guest sends.
int answer_length(const uint8_t* a, int len) {
  if (len < 5) return 5;
  return net_msg_is(a, MSG_INPUT) ? 11 : net_msg_is(a, MSG_HAVE_STATE) ? 14 : 0;
}

// Reads what has arrived of the answer: TOLD_NOTHING, or why the guest is dropped.
NetTold read_answer(NetPending* p) {
  for (;;) {
    const int whole = answer_length(p->answer, p->answer_len);
    if (!whole) return TOLD_NOT_A_GUEST;
    if (p->answer_len == whole) return TOLD_NOTHING;
    const PlatIo r = read_upto(p->sock, p->answer, &p->answer_len, whole);
    if (r == PLAT_IO_WOULD_BLOCK) return TOLD_NOTHING;
    if (r != PLAT_IO_OK) return TOLD_SEND_FAILED;
  }
}

// The guest's answer to the state as far as it has come (while the state is
// on its way too: a guest that hangs up is dropped at once), confirmed once
// whole and in time: TOLD_NOTHING, or why the guest is dropped. A guest of
// the first handshake answers with its first input, for the first frame
// after the delay (its next ones are the lockstep's). It confirms the state sent.
NetTold judge_answer(NetHost* h, NetPending* p) {
  const NetTold unread = read_answer(p);
  if (unread != TOLD_NOTHING) return unread;
  // A confirmation with nothing after it so far has come whole.
  const int len = p->answer_len;
  const bool input = p->answer[0] == MSG_INPUT, complete = input ? len == 11 : len == 9 || len == 14;
  // Sent before the guest's side had the whole state: it cannot have read it.
  if (p->answer_len >= 5 && !check_delivered(p)) return TOLD_ANSWERED_EARLY;
  const int32_t over = static_cast<int32_t>(net_clock() - p->state_by);
  // Until the state is delivered, its send bound is the one that counts. One
  // never confirmed may still be on its way behind a relay that took it all:
  // its guest gives up and hangs up when its own wait ends, and one still
  // there after that holds the place as no guest does.
  if (!complete) return !p->delivered || over < int32_t(2 * NET_JOINED_MARGIN_MS) ? TOLD_NOTHING : TOLD_CONFIRMED_LATE;
  if (over > 0) return TOLD_CONFIRMED_LATE;
  if (net_get32(p->answer + 5) != (input ? static_cast<uint32_t>(h->delay) : p->out_hash))
    return input ? TOLD_NOT_A_GUEST : TOLD_WRONG_GAME;
  if (len == 14 && !(p->says = net_msg_is(p->answer + 9, MSG_CATCH_ME_UP))) return TOLD_NOT_A_GUEST;
  enter(p, PHASE_CONFIRMED);
  p->confirmed_ms = net_clock();
  return TOLD_NOTHING;
}

// Whether a guest dropped on its way in sent what no guest of the game
// sends. A state not taken in time or confirmed late is a line's doing (a
// slow or lossy one, a relay), as a guest that hung up is its own.
bool misdone(NetTold why) { return why == TOLD_NOT_A_GUEST || why == TOLD_ANSWERED_EARLY || why == TOLD_WRONG_GAME; }

// A guest dropped on its way in: logged, and told why.
void drop_place(NetHost* h, int i, NetTold why, PlaceEnd how, NetToldArgs args = {0, 0, 0}) {
  char reason[NET_REASON_MAX + 1];
  net_told_reason_text(why, args, reason, sizeof reason);
  log_refused(h, why == TOLD_SEND_FAILED ? REFUSED_LEFT : REFUSED_DROPPED, reason);
  end_place(h, i, how, why, args);
}

// A guest that waited out its wait behind others' turns: let go at no cost
// (its address keeps its place in the line), told so, or in the reserve's
// debt when to come back.
void let_go(NetHost* h, int i, uint32_t now) {
  if (adm_may_visit(&h->admit, h->pend[i].hello_ms, now)) return drop_place(h, i, TOLD_ANOTHER_JOINED, PLACE_TURNED_AWAY);
  log_refused(h, REFUSED_REJECTED, "the host is short of time for new guests");
  end_place(h, i, PLACE_TURNED_AWAY, TOLD_SHORT_OF_TIME, {adm_debt_seconds(&h->admit, now), 0, 0});
}

// A good hello that waits for its turn: still waiting (true), or its turn
// came and its state is on its way (true), or it ended (false).
bool offer_turn(NetHost* h, int i, Snes* snes) {
  NetPending* p = &h->pend[i];
  // Anything after the hello was sent before the state: a guest that
  // answers it unread; a guest that hung up while it waited is gone.
  size_t early = 0;
  PlatIo r = plat_recv(p->sock, p->answer, 1, &early);
  const bool answered = r == PLAT_IO_OK && early;
  if (answered) log_refused(h, REFUSED_REJECTED, net_told_reason(TOLD_ANSWERED_EARLY));
  if (answered || r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR) return end_place(h, i, PLACE_GONE), false;
  auto toAddr = [p](const NetPending& q) { return q.ip == p->ip && q.phase >= PHASE_SENDING; };
  const int sending = static_cast<int>(std::count_if(h->pend, h->pend + h->pend_count, toAddr));
  const uint32_t now = net_clock();
  const bool earlier = !p->asked && adm_earlier(&h->admit, p->ip, now);  // an earlier build's, as its address's was
  const AdmWaiting w{p->ip, p->hello_ms, sending, !p->catch_up, earlier ? BUCKET_RESERVE.cap : int32_t(NET_TURN_MS),
                     p->asked};
  const AdmTurn turn = adm_turn(&h->admit, w, now);
  if (turn.kind == TURN_WAIT) return true;
  if (turn.kind == TURN_REFUSE) {
    if (turn.logged) log_refused(h, REFUSED_REJECTED, turn.logged);
    const PlaceEnd how = turn.gone ? PLACE_GONE : PLACE_TURNED_AWAY;
    return end_place(h, i, how, turn.told, {turn.seconds, 0, 0}), false;
  }
  if (!begin_state_send(h, p, snes)) return end_place(h, i, PLACE_GONE), false;
  p->unheld = turn.unheld;
  return true;
}

// Whether place a comes before place b: its address came first in the
// line, or its hello did.
bool hello_before(const NetHost* h, int a, int b) {
  const NetPending &p = h->pend[a], &q = h->pend[b];
  if (p.line_at != q.line_at) return adm_line_before(p.line_at, q.line_at);
  const int32_t d = static_cast<int32_t>(p.hello_ms - q.hello_ms);
  return d < 0 || (d == 0 && a < b);
}

// Whether a place before place i may still confirm its state (on its way
// on pace, in time to catch up if the game does not wait for it, or whole
// for less than NET_CONFIRM_MS).
bool one_ahead_may_confirm(const NetHost* h, int i, uint32_t now) {
  for (int j = 0; j < h->pend_count; j++) {
    const NetPending& q = h->pend[j];
    if (q.phase == PHASE_SENDING && hello_before(h, j, i) &&
        (q.delivered ? now - q.delivered_ms < NET_CONFIRM_MS
                     : adm_on_pace(q.came_ms, q.out_ms, q.acked, q.acked_ms, q.out_len, now, q.catch_up || q.unheld)))
      return true;
  }
  return false;
}

// The game goes in the order of the line: to the first place that has
// confirmed its state, unless one before it may still confirm its own, or
// an address before it in the line (it tried within NET_LINE_MS) has no
// state on its way here. The place, or -1.
int next_in_turn(NetHost* h) {
  const uint32_t now = net_clock();
  // The addresses whose states went out; one whose hello or turn is still to
  // come is waited for as one not here.
  uint32_t here[NET_MAX_PENDING];
  int count = 0;
  for (const NetPending& p : std::span(h->pend, h->pend_count))
    if (p.phase >= PHASE_SENDING) here[count++] = p.ip;
  int pick = -1;
  for (int i = 0; i < h->pend_count; i++)
    if (h->pend[i].phase == PHASE_CONFIRMED && (pick < 0 || hello_before(h, i, pick))) pick = i;
  if (pick < 0 || one_ahead_may_confirm(h, pick, now)) return -1;
  // Not for one told to come back after the pick's own wait is over (15 s
  // from its hello, less the time it needs to catch up: give_game): the
  // pick is served, and that one is next after it; not a pick whose own
  // game ended within NET_MEMORY_MS: the next is for one that waited.
  const NetPending& p = h->pend[pick];
  const double behind = (h->solo_count - p.out_solo) * FRAME_MS / 4;
  const uint32_t catching = behind ? NET_CONFIRM_MS + static_cast<uint32_t>(behind) : 0;
  const uint32_t last = adm_had_game(&h->admit, p.ip, now) ? 0 : (p.came_ms + NET_STATE_WAIT_MS - catching) | 1;
  return adm_line_absent_ahead(&h->admit, p.line_at, here, count, now, last) ? -1 : pick;
}

// Every place in its phase, turns only where the machine is given: the
// place whose guest gets the game now, or -1.
int serve_places(NetHost* h, Snes* snes) {
  const uint32_t now = net_clock();
  for (int i = 0; i < h->pend_count;) {
    NetPending* p = &h->pend[i];
    // A guest that confirmed its state and waits for the game, however long
    // its wait, is still trying (one whose state or turn is still to come is
    // waited for as one not here, NET_LINE_MS at most).
    if (p->phase >= PHASE_CONFIRMED) adm_line_keep(&h->admit, p->ip, now);
    // A place whose turn ended is held by the next one now.
    if (p->phase == PHASE_TURN && snes && !offer_turn(h, i, snes)) continue;
    NetTold why = p->phase == PHASE_SENDING ? continue_state_send(p, h->round_trip) : TOLD_NOTHING;
    if (p->phase == PHASE_SENDING && why == TOLD_NOTHING) why = judge_answer(h, p);
    if (p->phase == PHASE_CONFIRMED && int32_t(p->state_by - now) <= 0) let_go(h, i, now);
    else if (why == TOLD_NOTHING) i++;
    else drop_place(h, i, why, misdone(why) ? PLACE_MISDONE : PLACE_GONE, p->late_args);
  }
  return next_in_turn(h);
}

// The guest at place 0 has the game: the lockstep begins at the frame the
// host is at, from the started game left in h->given.
void take_in(NetHost* h) {
  const NetPending p = h->pend[0];
  const uint32_t now = net_clock();
  h->pend[0].sock = PLAT_NO_SOCKET;
  end_place(h, 0, PLACE_GONE);
  h->joined_ms = now;
  end_places(h, TOLD_IN_A_GAME, PHASE_HELLO, PHASE_TURN);
  h->holding = false;
  const uint32_t read = p.answer[0] == MSG_INPUT ? 11 : 0;  // a first handshake's confirmation: the first input
  memcpy(h->first, p.answer, read);
  adm_reserve(&h->admit, now);
  h->given = {p.sock, true, h->delay, h->first, read, p.ip, true, h->admit.reserve, h->round_trip,
              adm_comeback(&h->admit, p.ip, now)};
  if (p.says || p.probed) adm_caught_up(&h->admit, p.ip, now, true);
  h->in_game = true;
}

// A guest of an earlier build, which cannot catch up: turned away at no
// cost, its address then waited for (or told at once, on a line too slow to
// wait for its state, that it is). False, as the game is not given.
bool turn_away_earlier(NetHost* h, int i, uint32_t now) {
  const NetPending& p = h->pend[i];
  adm_earlier(&h->admit, p.ip, now, true);
  if (p.outran) adm_unwaitable(&h->admit, p.ip, now);
  drop_place(h, i, TOLD_EARLIER_BUILD, PLACE_GONE);
  return false;
}

// A guest whose line brought the whole state too late to catch up: told
// what its way measured (a cut, a round trip, a pace).
void drop_late(NetHost* h, int i, uint32_t now) {
  NetPending* p = &h->pend[i];
  const AdmStateWay way{p->out_len, p->delivered_ms - p->out_ms, p->still_ms, net_trip(h->round_trip, p->sock)};
  const NetTold why = adm_late_state(now, now, way, &p->late_args);
  drop_place(h, i, why, PLACE_GONE, p->late_args);
}

// A guest held for the reserve's debt that reads it hears so once, with
// when its game begins.
void tell_held(NetHost* h, NetPending* p, uint32_t now) {
  if (!p->tells || p->held_told) return;
  const uint32_t seconds = std::max((adm_visit_in_ms(&h->admit, p->hello_ms, now) + 999) / 1000, 1u);
  p->held_told = net_send(p->sock, MSG_HELD, {seconds}, plat_ticks() + 1000);
}

// The game goes to the guest at place i, the others told another joined. It
// plays once it hears so (when the word is lost, the lockstep finds the
// connection gone): at once when the game waited for it, else once it has
// caught up, if it said it would or its address asked; any other is turned
// away, its address then waiting for all the waits. True once in lockstep.
bool give_game(NetHost* h, int i) {
  NetPending keep = h->pend[i];
  const uint32_t now = net_clock();
  const bool input = keep.answer[0] == MSG_INPUT, ran_on = h->solo_count != keep.out_solo;
  if (ran_on && !keep.says && (input || adm_earlier(&h->admit, keep.ip, now))) return turn_away_earlier(h, i, now);
  // One that neither asked nor said it catches up (a relay that carries only
  // the connection, a guest that could not tell whether this host reads its
  // word) is caught up all the same, with no word before its first frame: a
  // guest of an earlier build hangs up there (serve_taken).
  keep.probed = ran_on && !keep.says && !keep.catch_up;
  // So far behind that, running the frames at four times the game's pace,
  // it could not catch up within its own wait: let go at no cost. Where it
  // was so already as it confirmed, its line brought the state too late
  // (no other had the game meanwhile); else it waited behind others' turns.
  const double behind = (h->solo_count - keep.out_solo) * FRAME_MS / 4;
  auto outran = [&](uint32_t at) { return int32_t(keep.state_by - at) < int32_t(NET_CONFIRM_MS + behind); };
  if (behind && outran(keep.confirmed_ms)) return drop_late(h, i, now), false;
  if (behind && outran(now)) return let_go(h, i, now), false;
  // One the game did not wait for plays once the reserve has its visit; one
  // whose own wait ends first is told at once when to come back, not at
  // the end of its wait.
  if (!behind && (keep.unheld || keep.catch_up) && !adm_may_visit(&h->admit, keep.hello_ms, now))
    return adm_visits_by(&h->admit, keep.hello_ms, keep.state_by, now) ? (tell_held(h, &h->pend[i], now), false)
                                                                         : (let_go(h, i, now), false);
  if (behind) enter(&keep, PHASE_CATCHING_UP);
  // It says it caught up within the frames' time and NET_CONFIRM_MS: a
  // guest of this build runs them at twice the game's pace at the least.
  keep.catch_by = now + NET_CONFIRM_MS + static_cast<uint32_t>(behind * 4);
  keep.answer_len = 0;  // its MSG_CAUGHT_UP comes there
  std::rotate(h->pend, h->pend + i, h->pend + i + 1);
  h->pend[0] = keep;
  end_places(h, TOLD_ANOTHER_JOINED, PHASE_TURN, PHASE_TURN);  // a hello on its way is judged as it comes
  for (NetPending& p : std::span(h->pend, h->pend_count)) p.unheld = true;  // the game waits for none of them now
  if (!keep.probed) net_send(keep.sock, MSG_JOINED, {}, plat_ticks() + 1000);
  if (keep.phase == PHASE_CATCHING_UP) return false;
  net_send(keep.sock, MSG_START, {0}, plat_ticks() + 1000);
  return take_in(h), true;
}

// The frames since its state to a guest catching up, as much as the socket
// takes now (a message begun goes out whole): TOLD_NOTHING, or why it is dropped.
NetTold send_catch_up(const NetHost* h, NetPending* p, uint32_t upto) {
  for (; p->sent_k < upto; p->sent_k++) {
    uint8_t m[17];
    net_msg_put(m, MSG_CATCH_UP, {p->sent_k, h->solo[(p->out_solo + p->sent_k) % NET_SOLO_FRAMES], upto});
    size_t done = 0;
    const PlatIo r = plat_send(p->sock, m, sizeof m, &done);
    if (r == PLAT_IO_WOULD_BLOCK) break;
    if (r != PLAT_IO_OK || !net_send_all(p->sock, m + done, sizeof m - done, plat_ticks() + 1000)) return TOLD_SEND_FAILED;
  }
  return TOLD_NOTHING;
}

// The frames sent to a guest catching up and its answer read, unless it is
// late: TOLD_NOTHING, or why it ends (TOLD_SEND_FAILED: its connection ended).
NetTold catch_up_exchange(const NetHost* h, NetPending* p, uint32_t upto, bool late) {
  if (late) return TOLD_NOT_TAKEN;
  const NetTold why = send_catch_up(h, p, upto);
  if (why != TOLD_NOTHING) return why;
  const PlatIo r = read_upto(p->sock, p->answer, &p->answer_len, 9);
  return r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR ? TOLD_SEND_FAILED : TOLD_NOTHING;
}

// The guest catching up is dropped: an input is a guest of an earlier build
// behind an address that asked (its address's questions then count for
// nothing a while), any other answer one no guest sends. One late is its
// line's or its machine's. False.
bool end_catching_up(NetHost* h, NetTold why, uint32_t now) {
  const NetPending* p = &h->pend[0];
  const bool earlier = p->answer_len >= 5 && p->answer[0] == MSG_INPUT && adm_earlier(&h->admit, p->ip, now, true);
  if (p->answer_len >= 5 && !net_msg_is(p->answer, MSG_CAUGHT_UP)) why = earlier ? TOLD_EARLIER_BUILD : TOLD_NOT_A_GUEST;
  drop_place(h, 0, why, misdone(why) ? PLACE_MISDONE : PLACE_GONE);
  return false;
}

// A guest catching up (see MSG_CATCH_UP): true once the lockstep begins, at
// the frame the host is at.
bool serve_taken(NetHost* h) {
  NetPending* p = &h->pend[0];
  const uint32_t upto = h->solo_count - p->out_solo, now = net_clock();
  // Caught up within what the guest itself waits, or it held the place as no
  // guest does. Its lockstep begins once the reserve has its visit: a guest
  // that caught up and waits for that is the host's doing.
  const bool caught = p->answer_len >= 9 && net_msg_is(p->answer, MSG_CAUGHT_UP);
  const bool late = upto > NET_SOLO_FRAMES || static_cast<int32_t>(p->state_by - now) < 0 ||
                    (!caught && static_cast<int32_t>(p->catch_by - now) < 0);
  const bool paid = adm_may_visit(&h->admit, p->hello_ms, now);
  if ((late || !adm_visits_by(&h->admit, p->hello_ms, p->state_by, now)) && !paid && caught) return let_go(h, 0, now), false;
  if (!paid && !late) tell_held(h, p, now);
  const NetTold why = catch_up_exchange(h, p, upto, late);
  const bool wrong = p->answer_len >= 5 && !net_msg_is(p->answer, MSG_CAUGHT_UP);
  // Caught up unasked, it hung up, answered as no guest of this build does
  // or said nothing in time (its hang-up behind a slow line): an earlier build.
  if (p->probed && !caught && (why != TOLD_NOTHING || wrong)) return turn_away_earlier(h, 0, now);
  if (why != TOLD_NOTHING || wrong) return end_catching_up(h, why, now);
  // The start names every frame run: those behind a full connection go first.
  if (p->answer_len < 9 || p->sent_k < upto || !paid) return false;
  net_send(p->sock, MSG_START, {p->sent_k}, plat_ticks() + 1000);
  return take_in(h), true;
}

// While a guest whose address did not ask has its state, the game waits at
// the state's frame as long as the waits last; then it plays on, and such a
// guest known to run an earlier build is turned away; any other catches up
// if it says so (a whole state may still be on its way behind a relay that
// took it all), within its own wait.
void hold_for_states(NetHost* h) {
  const uint32_t now = net_clock();
  // A side that stopped taking its state holds the game no longer.
  for (NetPending& p : std::span(h->pend, h->pend_count))
    p.unheld = p.unheld || (p.phase == PHASE_SENDING && !p.delivered && now - p.acked_ms >= NET_STALLED_MS);
  auto held = [](const NetPending& p) { return p.phase >= PHASE_SENDING && !p.catch_up && !p.unheld; };
  bool hold = std::any_of(h->pend, h->pend + h->pend_count, held);
  // A gap of this side's own is not the guest's.
  const int32_t left = adm_spend_waits(&h->admit, hold ? std::min(now - h->held_ms, NET_OWN_GAP_MS) : 0, now);
  if (!h->holding) h->hold_since_ms = now;
  h->held_ms = now;
  for (int i = h->pend_count - 1; hold && left <= 0 && i >= 0; i--) {
    NetPending& p = h->pend[i];
    if (!held(p)) continue;
    if (p.answer[0] == MSG_INPUT || adm_earlier(&h->admit, p.ip, now)) drop_place(h, i, TOLD_EARLIER_BUILD, PLACE_GONE);
    else p.unheld = true, p.outran = !p.delivered;
  }
  if (left <= 0) hold = false;
  if (hold)
    snprintf(h->status, sizeof h->status, "%.60s - the game waits while player 2 takes it (%u s)%s", h->wait_status,
             (now - h->hold_since_ms) / 1000, kQuits);
  else if (h->holding && strstr(h->status, "the game waits while"))
    snprintf(h->status, sizeof h->status, "%s", h->wait_status);
  h->holding = hold;
}

// Up to 8 new connections each call are told why they are not taken.
void turn_away_new(NetHost* h, NetTold told, const char* why) {
  for (int i = 0; i < 8; i++) {
    uint32_t ip = 0;
    PlatSocket c = plat_accept(h->listen_sock, &ip);
    if (c == PLAT_NO_SOCKET) return;
    net_set_mode(c, true, 0);
    net_hosting_end_connection(h, c, ip, told);
    log_refused(h, REFUSED_TURNED_AWAY, why);
  }
}

void end_places(NetHost* h, NetTold told, NetPhase from, NetPhase upto) {
  for (int i = h->pend_count - 1; i >= 0; i--)
    if (h->pend[i].phase >= from && h->pend[i].phase <= upto)
      end_place(h, i, told == TOLD_NOTHING ? PLACE_GONE : PLACE_TURNED_AWAY,
                h->pend[i].phase >= PHASE_TURN || told == TOLD_IN_A_GAME ? told : TOLD_NOTHING);
}

}  // namespace

// While a game runs, a new connection is closed at once, told why: the guest
// learns that this host is busy instead of waiting for a state that never
// comes. What it sends is read while the connection lingers, so the close is
// not a reset that could take the reason with it, and a hello of this game
// there puts its address in the line.
void net_hosting_in_game(NetHost* h, uint32_t frames) {
  linger_poll(h);
  if (h->listen_sock == PLAT_NO_SOCKET) return;
  // The game's guest has played its first frames: the guests that waited hear so.
  if (h->pend_count && frames >= NET_PLAYED_FRAMES) end_places(h, TOLD_ANOTHER_JOINED);
  read_questions(h);
  // Until then a newcomer that falls silent is let go and the next in line
  // let in: new connections take places (their turns wait for the game's end).
  // One whose turn has waited NET_TURN_WAIT_MS hears that a game runs (a
  // partner that plays on at a far link's pace may take its first frames
  // longer than the guest waits).
  if (frames < NET_PLAYED_FRAMES) accept_new(h), read_hellos(h);
  for (int i = h->pend_count - 1; i >= 0; i--)
    if (h->pend[i].phase == PHASE_TURN && net_clock() - h->pend[i].hello_ms >= NET_TURN_WAIT_MS)
      end_place(h, i, PLACE_TURNED_AWAY, TOLD_IN_A_GAME);
  if (h->pend_count) serve_places(h, nullptr);
  if (frames >= NET_PLAYED_FRAMES) turn_away_new(h, TOLD_IN_A_GAME, "a game is running");
}

// The box holds the loop that would send a guest the game; the player may
// read it a long while.
void net_hosting_not_yet(NetHost* h) {
  linger_poll(h);
  if (h->listen_sock != PLAT_NO_SOCKET) turn_away_new(h, TOLD_HOST_READING, "its player is reading a message");
}

bool net_hosting_open(NetHost* h, int port, int delay) {
  h->delay = delay, h->port = port;
  h->rom_crc = net_rom_crc;
  adm_begin(&h->admit, net_clock());
  const uint32_t at = net_loopback_only ? 0x7F000001 : 0;
  PlatSocket s = PLAT_NO_SOCKET;
  // Port 0 takes any free port, the same for the questions of guests that
  // catch up (datagrams on the game's port) where one is free for both.
  for (int tries = 0; !h->asking && tries < (port ? 1 : 8); tries++) {
    plat_close(s);
    if ((s = plat_tcp_socket()) == PLAT_NO_SOCKET) return false;
    plat_set_reuse(s);
    if (!plat_bind(s, at, port) || !plat_listen(s, NET_LISTEN_BACKLOG)) {
      printf("online: cannot listen on port %d (error %d)\n", port, plat_last_error());
      plat_close(s);
      return false;
    }
    h->port = plat_local_port(s);
    h->ask_sock = plat_udp_socket();
    h->asking = plat_bind(h->ask_sock, at, h->port) && plat_set_nonblocking(h->ask_sock, true);
    if (!h->asking) plat_close(h->ask_sock);
  }
  plat_set_nonblocking(s, true);
  h->listen_sock = s;
  char addr[20] = "127.0.0.1";  // dotted IPv4; the bound one when loopback only
  if (!net_loopback_only) lan_best_address(addr, sizeof addr, nullptr);
  snprintf(h->wait_status, sizeof h->wait_status, "hosting at %s:%d - waiting for player 2", addr, h->port);
  snprintf(h->status, sizeof h->status, "%s", h->wait_status);
  printf("online: hosting on port %d, waiting for player 2\n", h->port);
  return true;
}

void net_hosting_keep_frame(NetHost* h, const Snes* snes) {
  h->solo[h->solo_count++ % NET_SOLO_FRAMES] = snes->input1->currentState | uint32_t(snes->input2->currentState) << 16;
}

bool net_hosting_poll(NetHost* h, Snes* snes, NetStarted* started) {
  // The buttons of the frame run since the last poll, when it let one run.
  if (h->solo_ran && snes->frames != h->solo_at) net_hosting_keep_frame(h, snes);
  h->solo_at = snes->frames;
  lan_announce(h->port, 2, 1);
  linger_poll(h);
  read_questions(h);
  accept_new(h);
  read_hellos(h);
  // While the game's guest catches up, the others have their turns: the next is in should it fail.
  const int next = serve_places(h, snes);
  const bool playing = h->pend_count && h->pend[0].phase == PHASE_CATCHING_UP ? serve_taken(h)
                                                                                : next >= 0 && give_game(h, next);
  if (!playing) hold_for_states(h);
  h->solo_ran = !playing && !h->holding;
  if (playing) *started = h->given;
  return playing;
}

void net_hosting_game_ended(NetHost* h, const char* how) {
  h->in_game = false;
  snprintf(h->status, sizeof h->status, "%.170s - %.80s", how, h->wait_status);
}

bool net_hosting_sending(const NetHost* h) {
  return std::any_of(h->pend, h->pend + h->pend_count, [](auto& p) { return p.phase >= PHASE_SENDING; });
}

void net_hosting_close(NetHost* h) {
  end_places(h);
  while (h->linger_count) linger_close(h, 0);
  plat_close(h->listen_sock);
  if (h->asking) plat_close(h->ask_sock);
  h->asking = false;
  h->listen_sock = PLAT_NO_SOCKET;
  h->in_game = false;
}
