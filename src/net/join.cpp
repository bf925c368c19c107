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

// What came on a lingering connection: one turned away in a game whose
// first bytes are a hello of this game stands in the line.
void lingering_came(NetHost* h, NetHost::Lingering& l, const uint8_t* sink, size_t got) {
  if (std::exchange(l.in_game, false) && got >= 17 && adm_hello(sink, 17, false, h->rom_crc) == HELLO_GOOD)
    adm_line_try(&h->admit, l.ip, net_clock());
}

// What came on a lingering connection, read: how the reading stopped.
PlatIo linger_read(NetHost* h, NetHost::Lingering& l) {
  uint8_t sink[2048];
  size_t got = 0;
  PlatIo r;
  while ((r = plat_recv(l.sock, sink, sizeof sink, &got)) == PLAT_IO_OK && got) lingering_came(h, l, sink, got);
  return r;
}

// A lingering connection's goodbye, once what went is acknowledged, and
// what came: whether it lingers on (else it is closed).
bool lingers_on(NetHost* h, int i) {
  auto& l = h->linger[i];
  if (l.told && plat_send_unacked(l.sock) <= 0)
    send_bye(l.sock, std::exchange(l.told, TOLD_NOTHING), {0, 0, 0}), plat_shutdown_send(l.sock);
  const bool on = linger_read(h, l) == PLAT_IO_WOULD_BLOCK && static_cast<int32_t>(l.until - net_clock()) > 0;
  if (!on) linger_close(h, i);
  return on;
}

void linger_poll(NetHost* h) {
  for (int i = 0; i < h->linger_count;)
    if (lingers_on(h, i)) i++;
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

// Whether a read or a send found the connection ended.
bool io_ended(PlatIo r) { return r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR; }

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

// Whether the game does not wait for a place: its address asked, or the waits ran out.
bool unwaited(const NetPending& p) { return p.catch_up || p.unheld; }

// Moves a place on, and what the admission sees of it with it.
void enter(NetPending* p, NetPhase phase) {
  p->phase = phase, p->hello_done = phase >= PHASE_TURN, p->sending = phase >= PHASE_SENDING;
}

// How long one turned away keeps its place in the line for when it was told
// to come back: as long as the reserve's debt (no game begins in it).
uint32_t come_back_ms(NetHost* h, NetTold told, NetToldArgs args, uint32_t now) {
  return told == TOLD_SHORT_OF_TIME ? std::min(args.a, adm_debt_seconds(&h->admit, now)) * 1000 : 0;
}

// What the admission keeps of a place that ends. A hello not read yet is
// read as it lingers. One told when to come back keeps its place till
// then, and NET_LINE_MS after.
void place_ended(NetHost* h, const NetPending& p, PlaceEnd how, NetTold told, NetToldArgs args, uint32_t now) {
  if (how == PLACE_MISDONE) adm_misdone(&h->admit, p.ip, now);
  // One whose hello was not whole is not in the line, and its place was the
  // hello's bounds' (adm_victim).
  if (p.phase < PHASE_TURN) return;
  if (how == PLACE_TURNED_AWAY) adm_line_try(&h->admit, p.ip, now, come_back_ms(h, told, args, now));
  if (how == PLACE_GONE) adm_line_leave(&h->admit, p.ip);
  // It ends here without its game (a place whose game begins has handed its
  // connection to the game).
  if (p.sock != PLAT_NO_SOCKET) adm_place_ended(&h->admit, p.ip, now - p.came_ms, now);
}

// What a place cut off in the middle of its state is told: one told that
// another joined hears it after what went (the rest is longer than a
// goodbye: no state ends in it), any other nothing.
NetTold told_after_cut(const NetPending& p, NetTold told) {
  const bool longer = p.out_len - p.out_done > NET_REASON_MAX + 5;
  return told == TOLD_ANOTHER_JOINED && longer ? told : TOLD_NOTHING;
}

void end_place(NetHost* h, int i, PlaceEnd how, NetTold told = TOLD_NOTHING, NetToldArgs args = {0, 0, 0}) {
  NetPending& p = h->pend[i];
  place_ended(h, p, how, told, args, net_clock());
  const bool cut = p.phase >= PHASE_SENDING && p.out_done < p.out_len;
  net_hosting_end_connection(h, p.sock, p.ip, cut ? told_after_cut(p, told) : told, args, cut);
  free(p.out);
  std::copy(h->pend + i + 1, h->pend + h->pend_count--, h->pend + i);
}

// Whether an entry of the questions is an address's; whether its time is over (or it is free).
bool asked_from(const NetHost::Asked& e, uint32_t ip) { return e.ms && e.ip == ip; }
bool asked_over(const NetHost::Asked& e, uint32_t now) { return !e.ms || now - (e.ms & ~1u) >= NET_ASKED_MS; }

// Whether an address asked in the last NET_ASKED_MS (for this connection
// only), and whether it said it reads MSG_HELD.
bool take_question(NetHost* h, uint32_t ip, uint32_t now, bool* tells) {
  auto* end = h->asked + NET_ASKED;
  auto* a = std::find_if(h->asked, end, [&](auto& e) { return asked_from(e, ip) && !asked_over(e, now); });
  *tells = a != end && a->tells;
  if (a == end) return false;
  *a = {};  // the word goes with its question
  return true;
}

// The port a datagram names (the asking guest's own).
uint16_t named_port(const uint8_t* q) { return static_cast<uint16_t>(q[12] | q[13] << 8); }

// A guest's word that it reads MSG_HELD, for its own question: the one of its
// address from the port it names.
void take_tell(NetHost* h, uint32_t ip, uint16_t port) {
  for (auto& a : h->asked)
    if (asked_from(a, ip) && a.port == port) a.tells = true;
}

// Whether a datagram is of this game, its length and the ROM's digest, with the magic given.
bool a_question(const uint8_t* q, size_t got, uint32_t rom_crc, const char* magic = NET_ASK_MAGIC) {
  return got == 14 && memcmp(q, magic, 8) == 0 && net_get32(q + 8) == rom_crc;
}

// The entry a question from `from` is kept in: its address's, else one
// whose time is over; null when none is.
NetHost::Asked* question_entry(NetHost* h, uint32_t from, uint32_t now) {
  auto* end = h->asked + NET_ASKED;
  auto* a = std::find_if(h->asked, end, [&](auto& e) { return asked_from(e, from); });
  if (a == end) a = std::find_if(h->asked, end, [&](auto& e) { return asked_over(e, now); });
  return a == end ? nullptr : a;
}

// A datagram on the game's port: a good question is kept in its address's
// entry or one whose time is over (never another's within its time) and
// answered (no larger than it came); one that finds none is neither. One of
// an address known to run an earlier build is kept unanswered: it catches
// nobody up there, but tells that the connection after it is this build's.
// The word that its guest reads MSG_HELD comes after each question, from the
// port it names, and is that question's alone: another guest's question
// from the address (an earlier build that asks) is one that said no such word.
void take_datagram(NetHost* h, uint8_t* q, size_t got, uint32_t from) {
  const uint16_t port = named_port(q);
  if (a_question(q, got, h->rom_crc, NET_TELL_MAGIC)) return take_tell(h, from, port);
  if (!a_question(q, got, h->rom_crc)) return;
  const uint32_t now = net_clock();
  NetHost::Asked* a = question_entry(h, from, now);
  if (!a) return;
  *a = {from, now | 1, port, false};
  if (!adm_earlier(&h->admit, from, now)) q[7] = '!', plat_sendto(h->ask_sock, q, 12, from, port);
}

// The questions that came on the game's port.
void read_questions(NetHost* h) {
  uint8_t q[32];
  size_t got = 0;
  uint32_t from = 0;
  while (h->asking && plat_recvfrom(h->ask_sock, q, sizeof q, &got, &from)) take_datagram(h, q, got, from);
}

// What adm_victim sees of a place.
AdmPlace victim_place(NetHost* h, const NetPending& q, uint32_t now) {
  AdmPlace v = q;
  v.idle = q.phase == PHASE_SENDING && q.delivered && unwaited(q);
  v.held = q.phase < PHASE_CONFIRMED ? adm_places_held(&h->admit, q.ip, now) : 0;
  return v;
}

// What adm_victim sees of the places from `kept` on, in places.
void victim_view(NetHost* h, int kept, AdmPlace* places, uint32_t now) {
  for (int j = 0; j < h->pend_count - kept; j++) places[j] = victim_place(h, h->pend[j + kept], now);
}

// Every place is held: one is given up for the new connection c from ip
// (true), or c is refused (false). before: the places held before this
// poll's new connections.
bool make_room(NetHost* h, PlatSocket c, uint32_t ip, bool asked, int* before, uint32_t now) {
  const uint32_t mine = adm_line_at(&h->admit, ip, now);
  // One that catches up keeps its place.
  const int kept = h->pend[0].phase == PHASE_CATCHING_UP;
  AdmPlace places[NET_MAX_PENDING];
  victim_view(h, kept, places, now);
  const int victim = adm_victim(places, h->pend_count - kept, *before - kept, ip, mine, now, asked,
                                adm_places_held(&h->admit, ip, now));
  log_refused(h, REFUSED_REJECTED, "too many connections at once");
  if (victim < 0) {  // told, though its hello is not read; the host's player sees it
    adm_places_full(&h->admit, now);
    net_hosting_end_connection(h, c, ip, TOLD_PLACES_HELD);
    return false;
  }
  const NetPending& q = h->pend[victim + kept];
  end_place(h, victim + kept, PLACE_GONE, q.phase >= PHASE_TURN ? TOLD_PLACES_HELD : TOLD_NOTHING);
  --*before;
  return true;
}

// A new place for connection c from ip, its hello to come.
void add_place(NetHost* h, PlatSocket c, uint32_t ip, AdmBuild build, bool asked, bool tells, uint32_t now) {
  NetPending& p = h->pend[h->pend_count++] = NetPending{};
  p.sock = c;
  p.ip = ip;
  p.came_ms = p.hello_ms = now;  // until the hello is whole: when the connection came
  p.deadline = now + NET_HELLO_DEADLINE_MS;
  p.build = build, p.catch_up = asked, p.tells = tells;
}

// A new connection c from ip takes a place, or is refused.
void take_connection(NetHost* h, PlatSocket c, uint32_t ip, int* before) {
  net_set_mode(c, true, 0);
  const uint32_t now = net_clock();
  bool tells = false;
  const AdmBuild build = adm_build(&h->admit, ip, take_question(h, ip, now, &tells), now);
  const bool asked = build == ADM_BUILD_CATCHES_UP;
  if (h->pend_count == NET_MAX_PENDING && !make_room(h, c, ip, asked, before, now)) return;
  add_place(h, c, ip, build, asked, tells, now);
}

// Takes the connections that are waiting in the listen queue; when every
// place is held, one is given up for a new connection or it is refused.
void accept_new(NetHost* h) {
  int before = h->pend_count;
  for (int k = 0; k < NET_MAX_PENDING; k++) {
    uint32_t ip = 0;
    PlatSocket c = plat_accept(h->listen_sock, &ip);
    if (c == PLAT_NO_SOCKET) return;
    take_connection(h, c, ip, &before);
  }
}

// A place's hello as far as it has come, judged (one past its hello: HELLO_INCOMPLETE).
NetHello hello_said(const NetHost* h, NetPending* p) {
  if (p->phase != PHASE_HELLO) return HELLO_INCOMPLETE;
  const PlatIo r = read_upto(p->sock, p->hello, &p->len, 17);
  const bool late = int32_t(p->deadline - net_clock()) <= 0;
  return adm_hello(p->hello, p->len, io_ended(r), h->rom_crc, late);
}

// A good hello: it waits for its turn, its address in the line.
void take_hello(NetHost* h, NetPending* p) {
  const uint32_t now = net_clock();
  enter(p, PHASE_TURN);
  p->hello_ms = now;
  adm_peer(&h->admit, p->ip, now, true);
  p->line_at = adm_line_try(&h->admit, p->ip, now);
}

// A hello refused, by what it said: why in the log, a line after it (or
// none), and what the guest is told.
struct HelloRefusal {
  const char* why;
  const char* then;
  NetTold told;
};
static_assert(NET_HELLO_DEADLINE_MS == 5000, "the log names the hello's deadline");
constexpr HelloRefusal kHelloRefusals[] = {
    {},  // HELLO_INCOMPLETE
    {},  // HELLO_GOOD
    {"not this game", nullptr, TOLD_NOTHING},
    {"different ROM", nullptr, TOLD_DIFFERENT_ROM},
    {"not this game", "its hello did not come within 5 s", TOLD_NOTHING},  // HELLO_LATE
};

// A hello refused: logged, and its place ends.
void refuse_hello(NetHost* h, int i, NetHello said) {
  const HelloRefusal& r = kHelloRefusals[said];
  log_refused(h, REFUSED_REJECTED, r.why);
  if (r.then) net_log_line(&h->refusals, r.then);
  end_place(h, i, PLACE_GONE, r.told);
}

// Place i's hello judged: whether the place stays (its hello good, or on its way).
bool judge_hello(NetHost* h, int i) {
  const NetHello said = hello_said(h, &h->pend[i]);
  if (said == HELLO_INCOMPLETE) return true;
  if (said == HELLO_GOOD) return take_hello(h, &h->pend[i]), true;
  refuse_hello(h, i, said);
  return false;
}

// Every pending hello as far as it has come, judged: refused, still on its
// way, or good (then it waits for its turn).
void read_hellos(NetHost* h) {
  for (int i = 0; i < h->pend_count;)
    if (judge_hello(h, i)) i++;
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

// Sends buf from *done up to `whole` as far as the socket takes it now, as
// read_upto reads: PLAT_IO_OK once all went, else how the sending stopped.
PlatIo send_upto(PlatSocket s, const uint8_t* buf, uint32_t* done, uint32_t whole) {
  PlatIo r = PLAT_IO_OK;
  for (size_t sent = 0; *done < whole && (r = plat_send(s, buf + *done, whole - *done, &sent)) == PLAT_IO_OK;)
    *done += static_cast<uint32_t>(sent);
  return r;
}

// Sends what the socket takes now: TOLD_NOTHING, or why the guest is dropped (its way measured
// with the host's round trip measure).
NetTold continue_state_send(NetPending* p, NetRoundTrip measure) {
  if (p->delivered) return TOLD_NOTHING;
  if (io_ended(send_upto(p->sock, p->out, &p->out_done, p->out_len))) return TOLD_SEND_FAILED;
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

// The length an answer has whole by its head (a confirmation with the
// MSG_CATCH_ME_UP that may come with it); 0 when it begins none a guest sends.
int answer_length(const uint8_t* head) {
  if (net_msg_is(head, MSG_INPUT)) return 11;
  return net_msg_is(head, MSG_HAVE_STATE) ? 14 : 0;
}

// How a read or a send stopped, as why the guest is dropped.
NetTold io_told(PlatIo r) { return io_ended(r) ? TOLD_SEND_FAILED : TOLD_NOTHING; }

// Reads what has arrived of the answer, its head and then what its kind
// has: TOLD_NOTHING, or why the guest is dropped.
NetTold read_answer(NetPending* p) {
  const PlatIo r = read_upto(p->sock, p->answer, &p->answer_len, 5);
  if (r != PLAT_IO_OK) return io_told(r);
  const int whole = answer_length(p->answer);
  return whole ? io_told(read_upto(p->sock, p->answer, &p->answer_len, whole)) : TOLD_NOT_A_GUEST;
}

// A whole confirmation in time, judged: of the state sent (a first input:
// for the first frame after the delay), and a MSG_CATCH_ME_UP after it.
NetTold confirm(const NetHost* h, NetPending* p) {
  const bool input = p->answer[0] == MSG_INPUT;
  if (net_get32(p->answer + 5) != (input ? static_cast<uint32_t>(h->delay) : p->out_hash))
    return input ? TOLD_NOT_A_GUEST : TOLD_WRONG_GAME;
  if (p->answer_len == 14 && !(p->says = net_msg_is(p->answer + 9, MSG_CATCH_ME_UP))) return TOLD_NOT_A_GUEST;
  enter(p, PHASE_CONFIRMED);
  p->confirmed_ms = net_clock();
  return TOLD_NOTHING;
}

// An answer not whole yet, `over` ms past the state's bound. Until the state
// is delivered, its send bound is the one that counts. One never confirmed
// may still be on its way behind a relay that took it all: its guest gives
// up and hangs up when its own wait ends, and one still there after that
// holds the place as no guest does.
NetTold unconfirmed(const NetPending* p, int32_t over) {
  return !p->delivered || over < int32_t(2 * NET_JOINED_MARGIN_MS) ? TOLD_NOTHING : TOLD_CONFIRMED_LATE;
}

// The guest's answer to the state as far as it has come (while the state is
// on its way too: a guest that hangs up is dropped at once), confirmed once
// whole and in time: TOLD_NOTHING, or why the guest is dropped. A guest of
// the first handshake answers with its first input, for the first frame
// after the delay (its next ones are the lockstep's). It confirms the state sent.
NetTold judge_answer(const NetHost* h, NetPending* p) {
  const NetTold unread = read_answer(p);
  if (unread != TOLD_NOTHING) return unread;
  // A confirmation with nothing after it so far has come whole.
  const int len = p->answer_len;
  const bool complete = p->answer[0] == MSG_INPUT ? len == 11 : len == 9 || len == 14;
  // Sent before the guest's side had the whole state: it cannot have read it.
  if (p->answer_len >= 5 && !check_delivered(p)) return TOLD_ANSWERED_EARLY;
  const int32_t over = static_cast<int32_t>(net_clock() - p->state_by);
  if (!complete) return unconfirmed(p, over);
  return over > 0 ? TOLD_CONFIRMED_LATE : confirm(h, p);
}

// Whether a guest dropped on its way in sent what no guest of the game
// sends. A state not taken in time or confirmed late is a line's doing (a
// slow or lossy one, a relay), as a guest that hung up is its own.
bool misdone(NetTold why) { return why == TOLD_NOT_A_GUEST || why == TOLD_ANSWERED_EARLY || why == TOLD_WRONG_GAME; }

// A guest dropped on its way in, logged, told why, and its place ended as `how`.
void drop_as(NetHost* h, int i, NetTold why, PlaceEnd how, NetToldArgs args = {0, 0, 0}) {
  char reason[NET_REASON_MAX + 1];
  net_told_reason_text(why, args, reason, sizeof reason);
  log_refused(h, why == TOLD_SEND_FAILED ? REFUSED_LEFT : REFUSED_DROPPED, reason);
  end_place(h, i, how, why, args);
}

// A guest dropped on its way in: charged to its address only where it sent
// what no guest of the game sends.
void drop_place(NetHost* h, int i, NetTold why, NetToldArgs args = {0, 0, 0}) {
  drop_as(h, i, why, misdone(why) ? PLACE_MISDONE : PLACE_GONE, args);
}

// A guest that waited out its wait behind others' turns: let go at no cost
// (its address keeps its place in the line), told that others were ahead
// (whether or not one of their turns became a game), or in the reserve's
// debt when to come back.
void let_go(NetHost* h, int i, uint32_t now) {
  const NetPending& p = h->pend[i];
  if (adm_may_visit(&h->admit, p.ip, p.hello_ms, now)) return drop_as(h, i, TOLD_OTHERS_AHEAD, PLACE_TURNED_AWAY);
  log_refused(h, REFUSED_REJECTED, "the host is short of time for new guests");
  end_place(h, i, PLACE_TURNED_AWAY, TOLD_SHORT_OF_TIME, {adm_debt_seconds(&h->admit, now), 0, 0});
}

// Anything after the hello was sent before the state: a guest that
// answers it unread; a guest that hung up while it waited is gone. Whether
// either ended place i.
bool ended_waiting(NetHost* h, int i) {
  size_t early = 0;
  PlatIo r = plat_recv(h->pend[i].sock, h->pend[i].answer, 1, &early);
  const bool answered = r == PLAT_IO_OK && early;
  if (answered) log_refused(h, REFUSED_REJECTED, net_told_reason(TOLD_ANSWERED_EARLY));
  if (!answered && !io_ended(r)) return false;
  end_place(h, i, PLACE_GONE);
  return true;
}

// Whether a place's state is on its way to an address, or went.
bool sending_to(const NetPending& q, uint32_t ip) { return q.ip == ip && q.phase >= PHASE_SENDING; }

// What adm_turn sees of a place waiting for its turn.
AdmWaiting waiting(NetHost* h, const NetPending* p) {
  auto toAddr = [p](const NetPending& q) { return sending_to(q, p->ip); };
  const int sending = static_cast<int>(std::count_if(h->pend, h->pend + h->pend_count, toAddr));
  return {p->ip, p->hello_ms, sending, p->build};
}

// A turn refused: logged where the admission says so, and place i ends.
void refuse_turn(NetHost* h, int i, const AdmTurn& turn) {
  if (turn.logged) log_refused(h, REFUSED_REJECTED, turn.logged);
  end_place(h, i, turn.gone ? PLACE_GONE : PLACE_TURNED_AWAY, turn.told, {turn.seconds, 0, 0});
}

// A good hello that waits for its turn: still waiting (true), or its turn
// came and its state is on its way (true), or it ended (false).
bool offer_turn(NetHost* h, int i, Snes* snes) {
  if (ended_waiting(h, i)) return false;
  NetPending* p = &h->pend[i];
  const uint32_t now = net_clock();
  const AdmTurn turn = adm_turn(&h->admit, waiting(h, p), now);
  if (turn.kind == TURN_WAIT) return true;
  if (turn.kind == TURN_REFUSE) return refuse_turn(h, i, turn), false;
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

// Whether a place whose state went may still confirm it (on its way on
// pace, in time to catch up if the game does not wait for it, or whole for
// less than NET_CONFIRM_MS), and whether one before place i may.
bool may_still_confirm(const NetPending& q, uint32_t now) {
  if (q.delivered) return now - q.delivered_ms < NET_CONFIRM_MS;
  return adm_on_pace(q.came_ms, q.out_ms, q.acked, q.acked_ms, q.out_len, now, unwaited(q));
}

bool one_ahead_may_confirm(const NetHost* h, int i, uint32_t now) {
  for (int j = 0; j < h->pend_count; j++)
    if (h->pend[j].phase == PHASE_SENDING && hello_before(h, j, i) && may_still_confirm(h->pend[j], now)) return true;
  return false;
}

// The time it needs to catch up, running the frames since its state at
// four times the game's pace (0: none).
double behind_ms(const NetHost* h, const NetPending& p) { return (h->solo_count - p.out_solo) * FRAME_MS / 4; }

// Until when those before the pick in the line are waited for (0: not
// at all). Not for one told to come back after the pick's own wait is
// over (15 s from its hello, less the time it needs to catch up:
// give_game): the pick is served, and that one is next after it; not a
// pick whose own game ended within NET_MEMORY_MS: the next is for one that
// waited.
uint32_t waits_until(NetHost* h, const NetPending& p, uint32_t now) {
  const double behind = behind_ms(h, p);
  const uint32_t catching = behind ? NET_CONFIRM_MS + static_cast<uint32_t>(behind) : 0;
  return adm_had_game(&h->admit, p.ip, now) ? 0 : (p.came_ms + NET_STATE_WAIT_MS - catching) | 1;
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
  int count = 0, pick = -1;
  for (int i = 0; i < h->pend_count; i++) {
    if (h->pend[i].phase >= PHASE_SENDING) here[count++] = h->pend[i].ip;
    if (h->pend[i].phase == PHASE_CONFIRMED && (pick < 0 || hello_before(h, i, pick))) pick = i;
  }
  if (pick < 0 || one_ahead_may_confirm(h, pick, now)) return -1;
  const NetPending& p = h->pend[pick];
  return adm_line_absent_ahead(&h->admit, p.line_at, here, count, now, waits_until(h, p, now)) ? -1 : pick;
}

// A place whose state is on its way: sent on, and its answer judged.
// TOLD_NOTHING, or why its guest is dropped.
NetTold send_and_judge(NetHost* h, NetPending* p) {
  if (p->phase != PHASE_SENDING) return TOLD_NOTHING;
  const NetTold why = continue_state_send(p, h->round_trip);
  return why != TOLD_NOTHING ? why : judge_answer(h, p);
}

// Place i in its phase, its turn only where the machine is given: whether
// it is still there.
bool serve_place(NetHost* h, int i, Snes* snes, uint32_t now) {
  NetPending* p = &h->pend[i];
  // A guest that confirmed its state and waits for the game, however long
  // its wait, is still trying (one whose state or turn is still to come is
  // waited for as one not here, NET_LINE_MS at most).
  if (p->phase >= PHASE_CONFIRMED) adm_line_keep(&h->admit, p->ip, now);
  if (p->phase == PHASE_TURN && snes && !offer_turn(h, i, snes)) return false;
  const NetTold why = send_and_judge(h, p);
  if (p->phase == PHASE_CONFIRMED && int32_t(p->state_by - now) <= 0) return let_go(h, i, now), false;
  if (why == TOLD_NOTHING) return true;
  drop_place(h, i, why, p->late_args);
  return false;
}

// Every place in its phase, turns only where the machine is given: the
// place whose guest gets the game now, or -1.
int serve_places(NetHost* h, Snes* snes) {
  const uint32_t now = net_clock();
  // A place that ended is held by the next one now.
  for (int i = 0; i < h->pend_count;)
    if (serve_place(h, i, snes, now)) i++;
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
  const AdmComeback back = adm_comeback(&h->admit, p.ip, now);
  h->given = {p.sock, true, h->delay, h->first, read, p.ip, true, h->admit.reserve, h->round_trip, back.credit,
              back.again};
  if (p.says || p.probed) adm_caught_up(&h->admit, p.ip, now, true);
  h->in_game = true;
}

// A guest of an earlier build, which cannot catch up (shown: by what it did
// itself, else for what its address showed before): turned away at no cost,
// what the admission keeps of it by the time its state took. False, as the
// game is not given.
bool turn_away_earlier(NetHost* h, int i, bool shown, uint32_t now) {
  const NetPending& p = h->pend[i];
  adm_turned_away_earlier(&h->admit, p.ip, shown, p.build, p.delivered_ms - p.out_ms, now);
  drop_place(h, i, TOLD_EARLIER_BUILD);
  return false;
}

// A guest whose line brought the whole state too late to catch up: told
// what its way measured (a cut, a round trip, a pace).
void drop_late(NetHost* h, int i, uint32_t now) {
  NetPending* p = &h->pend[i];
  const AdmStateWay way{p->out_len, p->delivered_ms - p->out_ms, p->still_ms, net_trip(h->round_trip, p->sock)};
  const NetTold why = adm_late_state(now, now, way, &p->late_args);
  drop_place(h, i, why, p->late_args);
}

// Whether the guest at place i, `behind` ms to catch up, may catch up now.
// So far behind that it could not catch up within its own wait: let go at
// no cost. Where it was so already as it confirmed, its line brought the
// state too late (no other had the game meanwhile); else it waited behind
// others' turns.
bool may_catch_up(NetHost* h, int i, double behind, uint32_t now) {
  const NetPending& p = h->pend[i];
  auto outran = [&](uint32_t at) { return int32_t(p.state_by - at) < int32_t(NET_CONFIRM_MS + behind); };
  if (outran(p.confirmed_ms)) return drop_late(h, i, now), false;
  if (outran(now)) return let_go(h, i, now), false;
  return true;
}

// A guest held for the reserve's debt that reads it hears so once, with
// when its game begins.
void tell_held(NetHost* h, NetPending* p, uint32_t now) {
  if (!p->tells || p->held_told) return;
  const uint32_t seconds = std::max((adm_visit_in_ms(&h->admit, p->ip, p->hello_ms, now) + 999) / 1000, 1u);
  p->held_told = net_send(p->sock, MSG_HELD, {seconds}, plat_ticks() + 1000);
}

// Whether the guest at place i may have the game now. One the game did not
// wait for plays once the reserve has its visit; one whose own wait ends
// first is told at once when to come back, not at the end of its wait.
bool may_have_game(NetHost* h, int i, double behind, uint32_t now) {
  if (behind) return may_catch_up(h, i, behind, now);
  const NetPending& p = h->pend[i];
  if (!unwaited(p) || adm_may_visit(&h->admit, p.ip, p.hello_ms, now)) return true;
  if (!adm_visits_by(&h->admit, p.ip, p.hello_ms, p.state_by, now)) return let_go(h, i, now), false;
  tell_held(h, &h->pend[i], now);
  return false;
}

// The guest at place i has the game: it moves to place 0, as keep, those
// waiting for their turns hear that another joined (a hello on its way is
// judged as it comes), and the game waits for none of the others now.
void keep_first(NetHost* h, int i, const NetPending& keep) {
  std::rotate(h->pend, h->pend + i, h->pend + i + 1);
  h->pend[0] = keep;
  end_places(h, TOLD_ANOTHER_JOINED, PHASE_TURN, PHASE_TURN);
  for (NetPending& p : std::span(h->pend, h->pend_count)) p.unheld = true;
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
  if (ran_on && !keep.says && (input || adm_earlier(&h->admit, keep.ip, now)))
    return turn_away_earlier(h, i, input, now);
  // One that neither asked nor said it catches up (a relay that carries only
  // the connection, a guest that could not tell whether this host reads its
  // word) is caught up all the same, with no word before its first frame: a
  // guest of an earlier build hangs up there (serve_taken).
  keep.probed = ran_on && !keep.says && !keep.catch_up;
  const double behind = behind_ms(h, keep);
  if (!may_have_game(h, i, behind, now)) return false;
  if (behind) enter(&keep, PHASE_CATCHING_UP);
  // It says it caught up within the frames' time and NET_CONFIRM_MS: a
  // guest of this build runs them at twice the game's pace at the least.
  keep.catch_by = now + NET_CONFIRM_MS + static_cast<uint32_t>(behind * 4);
  keep.answer_len = 0;  // its MSG_CAUGHT_UP comes there
  keep_first(h, i, keep);
  if (!keep.probed) net_send(keep.sock, MSG_JOINED, {}, plat_ticks() + 1000);
  if (keep.phase == PHASE_CATCHING_UP) return false;
  net_send(keep.sock, MSG_START, {0}, plat_ticks() + 1000);
  return take_in(h), true;
}

// The next frame's MSG_CATCH_UP, as much as the socket takes now and the
// rest of it once begun: PLAT_IO_OK once sent, PLAT_IO_WOULD_BLOCK where
// none of it went, else the connection ended.
PlatIo send_frame(const NetHost* h, const NetPending* p, uint32_t upto) {
  uint8_t m[17];
  net_msg_put(m, MSG_CATCH_UP, {p->sent_k, h->solo[(p->out_solo + p->sent_k) % NET_SOLO_FRAMES], upto});
  size_t done = 0;
  const PlatIo r = plat_send(p->sock, m, sizeof m, &done);
  if (r != PLAT_IO_OK) return r;
  return net_send_all(p->sock, m + done, sizeof m - done, plat_ticks() + 1000) ? PLAT_IO_OK : PLAT_IO_ERROR;
}

// The frames since its state to a guest catching up, as much as the socket
// takes now (a message begun goes out whole): TOLD_NOTHING, or why it is dropped.
NetTold send_catch_up(const NetHost* h, NetPending* p, uint32_t upto) {
  for (; p->sent_k < upto; p->sent_k++)
    if (const PlatIo r = send_frame(h, p, upto); r != PLAT_IO_OK) return io_told(r);
  return TOLD_NOTHING;
}

// Whether what came from a guest catching up is not its MSG_CAUGHT_UP.
bool wrong_answer(const NetPending* p) { return p->answer_len >= 5 && !net_msg_is(p->answer, MSG_CAUGHT_UP); }

// The frames sent to a guest catching up and its answer read, unless it is
// late: TOLD_NOTHING, or why it ends (TOLD_SEND_FAILED: its connection ended;
// TOLD_NOT_A_GUEST: its answer is another).
NetTold catch_up_exchange(const NetHost* h, NetPending* p, uint32_t upto, bool late) {
  if (late) return TOLD_NOT_TAKEN;
  NetTold why = send_catch_up(h, p, upto);
  if (why == TOLD_NOTHING) why = io_told(read_upto(p->sock, p->answer, &p->answer_len, 9));
  if (why != TOLD_NOTHING) return why;
  return wrong_answer(p) ? TOLD_NOT_A_GUEST : TOLD_NOTHING;
}

// The guest catching up is dropped (caught: it said it caught up). Caught
// up unasked, it hung up, answered as no guest of this build does or said
// nothing in time (its hang-up behind a slow line): an earlier build. Else
// an input is a guest of an earlier build behind an address that asked (its
// address's questions then count for nothing a while), any other answer one
// no guest sends. One late is its line's or its machine's. False.
bool end_catching_up(NetHost* h, NetTold why, bool caught, uint32_t now) {
  const NetPending* p = &h->pend[0];
  if (p->probed && !caught) return turn_away_earlier(h, 0, true, now);
  if (p->answer_len >= 5 && p->answer[0] == MSG_INPUT && adm_earlier(&h->admit, p->ip, now, true))
    why = TOLD_EARLIER_BUILD;
  else if (wrong_answer(p))
    why = TOLD_NOT_A_GUEST;
  drop_place(h, 0, why);
  return false;
}

// Whether the guest catching up is past what it itself waits, or held the
// place as no guest does (caught: it said it caught up).
bool catching_late(const NetPending* p, uint32_t upto, bool caught, uint32_t now) {
  return upto > NET_SOLO_FRAMES || static_cast<int32_t>(p->state_by - now) < 0 ||
         (!caught && static_cast<int32_t>(p->catch_by - now) < 0);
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
  const bool late = catching_late(p, upto, caught, now);
  const bool paid = adm_may_visit(&h->admit, p->ip, p->hello_ms, now);
  const bool in_time = adm_visits_by(&h->admit, p->ip, p->hello_ms, p->state_by, now);
  if ((late || !in_time) && !paid && caught) return let_go(h, 0, now), false;
  const NetTold why = catch_up_exchange(h, p, upto, late);
  if (why != TOLD_NOTHING) return end_catching_up(h, why, caught, now);
  // Held (not late: that ended it), it hears when its game begins only where
  // that comes within its own wait.
  if (!paid && in_time) tell_held(h, p, now);
  // The start names every frame run: those behind a full connection go first.
  if (p->answer_len < 9 || p->sent_k < upto || !paid) return false;
  net_send(p->sock, MSG_START, {p->sent_k}, plat_ticks() + 1000);
  return take_in(h), true;
}

// Whether the side of a place stopped taking its state.
bool stalled(const NetPending& p, uint32_t now) {
  return p.phase == PHASE_SENDING && !p.delivered && now - p.acked_ms >= NET_STALLED_MS;
}

// Whether the game waits at the state's frame for a place.
bool holds_game(const NetPending& p) { return p.phase >= PHASE_SENDING && !unwaited(p); }

// A place that held the game holds it no longer: one known to run an
// earlier build is turned away, any other catches up if it says so.
void unhold(NetHost* h, int i, uint32_t now) {
  NetPending& p = h->pend[i];
  const bool input = p.answer[0] == MSG_INPUT;
  if (input || adm_earlier(&h->admit, p.ip, now)) return static_cast<void>(turn_away_earlier(h, i, input, now));
  p.unheld = true;
}

// The waits ran out: the places that held the game hold it no longer (where
// none did, none is touched).
void end_holds(NetHost* h, uint32_t now) {
  for (int i = h->pend_count - 1; i >= 0; i--)
    if (holds_game(h->pend[i])) unhold(h, i, now);
}

// The host's title while the game waits for a state, and once it no longer does.
void hold_title(NetHost* h, bool hold, uint32_t now) {
  if (hold)
    snprintf(h->status, sizeof h->status, "%.60s - the game waits while player 2 takes it (%u s)%s", h->wait_status,
             (now - h->hold_since_ms) / 1000, kQuits);
  else if (h->holding && strstr(h->status, "the game waits while"))
    snprintf(h->status, sizeof h->status, "%s", h->wait_status);
}

// While a guest whose address did not ask has its state, the game waits at
// the state's frame as long as the waits last; then it plays on, and such a
// guest known to run an earlier build is turned away; any other catches up
// if it says so (a whole state may still be on its way behind a relay that
// took it all), within its own wait.
void hold_for_states(NetHost* h) {
  const uint32_t now = net_clock();
  // A side that stopped taking its state holds the game no longer.
  for (NetPending& p : std::span(h->pend, h->pend_count)) p.unheld = p.unheld || stalled(p, now);
  bool hold = std::any_of(h->pend, h->pend + h->pend_count, holds_game);
  // A gap of this side's own is not the guest's.
  const int32_t left = adm_spend_waits(&h->admit, hold ? std::min(now - h->held_ms, NET_OWN_GAP_MS) : 0, now);
  if (!h->holding) h->hold_since_ms = now;
  h->held_ms = now;
  if (left <= 0) end_holds(h, now), hold = false;
  hold_title(h, hold, now);
  h->holding = hold;
}

// What a place in `phase` is told as it ends with others: one whose hello
// is not whole only that a game runs.
NetTold told_in(NetPhase phase, NetTold told) {
  return phase >= PHASE_TURN || told == TOLD_IN_A_GAME ? told : TOLD_NOTHING;
}

void end_places(NetHost* h, NetTold told, NetPhase from, NetPhase upto) {
  const PlaceEnd how = told == TOLD_NOTHING ? PLACE_GONE : PLACE_TURNED_AWAY;
  for (int i = h->pend_count - 1; i >= 0; i--) {
    const NetPhase phase = h->pend[i].phase;
    if (phase >= from && phase <= upto) end_place(h, i, how, told_in(phase, told));
  }
}

// The turns that waited NET_TURN_WAIT_MS while a game runs hear that one does.
void end_long_turns(NetHost* h) {
  for (int i = h->pend_count - 1; i >= 0; i--)
    if (h->pend[i].phase == PHASE_TURN && net_clock() - h->pend[i].hello_ms >= NET_TURN_WAIT_MS)
      end_place(h, i, PLACE_TURNED_AWAY, TOLD_IN_A_GAME);
}

// Up to 8 new connections waiting in the listen queue, told why they are not taken.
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
  const bool played = frames >= NET_PLAYED_FRAMES;
  if (played) end_places(h, TOLD_ANOTHER_JOINED);
  read_questions(h);
  // Until then a newcomer that falls silent is let go and the next in line
  // let in: new connections take places (their turns wait for the game's end).
  // One whose turn has waited NET_TURN_WAIT_MS hears that a game runs (a
  // partner that plays on at a far link's pace may take its first frames
  // longer than the guest waits).
  if (!played) accept_new(h), read_hellos(h);
  end_long_turns(h);
  serve_places(h, nullptr);
  if (played) turn_away_new(h, TOLD_IN_A_GAME, "a game is running");
}

// The box holds the loop that would send a guest the game; the player may
// read it a long while.
void net_hosting_not_yet(NetHost* h) {
  linger_poll(h);
  if (h->listen_sock != PLAT_NO_SOCKET) turn_away_new(h, TOLD_HOST_READING, "its player is reading a message");
}

namespace {

// A socket listening on the port at address `at` (false: none, said).
bool listen_at(PlatSocket* s, uint32_t at, int port) {
  if ((*s = plat_tcp_socket()) == PLAT_NO_SOCKET) return false;
  plat_set_reuse(*s);
  if (plat_bind(*s, at, port) && plat_listen(*s, NET_LISTEN_BACKLOG)) return true;
  printf("online: cannot listen on port %d (error %d)\n", port, plat_last_error());
  plat_close(*s);
  return false;
}

// The questions' socket on the host's port, where it is free.
void open_questions(NetHost* h, uint32_t at) {
  h->ask_sock = plat_udp_socket();
  h->asking = plat_bind(h->ask_sock, at, h->port) && plat_set_nonblocking(h->ask_sock, true);
  if (!h->asking) plat_close(h->ask_sock);
}

}  // namespace

bool net_hosting_open(NetHost* h, int port, int delay) {
  h->delay = delay, h->port = port;
  h->rom_crc = net_rom_crc;
  adm_begin(&h->admit, net_clock());
  const uint32_t at = net_loopback_only ? 0x7F000001 : 0;
  PlatSocket s = PLAT_NO_SOCKET;
  // Port 0 takes any free port, the same for the questions of guests that
  // catch up (datagrams on the game's port) where one is free for both.
  const int tries_max = port ? 1 : 8;
  for (int tries = 0; !h->asking && tries < tries_max; tries++) {
    plat_close(s);
    if (!listen_at(&s, at, port)) return false;
    h->port = plat_local_port(s);
    open_questions(h, at);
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
  h->solo_ran = false;
  if (playing) return *started = h->given, true;
  hold_for_states(h);
  h->solo_ran = !h->holding;
  return false;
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
