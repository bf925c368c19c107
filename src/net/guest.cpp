// The guest's side of the join: it asks, connects, says hello, takes and
// loads the host's state, confirms it and runs what the host sends until the
// lockstep (netplay.cpp) begins, from the started game this join hands its
// owner (online.cpp). docs/online.md.
//
// The join is a machine of phases (NetGuestPhase) taken a step at a time on
// net_clock: a step does what has come and returns where it would wait, so
// that a caller may drive it from its own loop; net_join is a loop over the
// steps that waits a frame at a time and pumps the window between.
#include <errno.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "fnv.h"
#include "join.h"
#include "netplay.h"
#include "snes.h"

namespace {

constexpr const char* kNoAnswer = "No answer from the host, or it runs a different ROM";  // closed unsaid
constexpr const char* kNotAGame = "the host answered with something that is not a game of Quillmoor 3";
constexpr const char* kClosedBeforeTaken = "the host closed the connection before it took this player into the game";

// A frame the host ran, with its buttons (player 1's | player 2's << 16).
void run_host_frame(Snes* snes, uint32_t buttons) {
  for (int b = 0; b < 12; b++) {
    snes_setButtonState(snes, 1, b, (buttons >> b) & 1);
    snes_setButtonState(snes, 2, b, (buttons >> (16 + b)) & 1);
  }
  cpu_execHook = net_frame_hook;
  snes_runFrame(snes);
  cpu_execHook = nullptr;
}

int32_t left_of(uint32_t by) { return static_cast<int32_t>(by - net_clock()); }

// A wait of a step: at most wait_ms, and not past `by`.
int wait_within(int wait_ms, uint32_t by) { return std::clamp<int32_t>(left_of(by), 0, std::max(wait_ms, 0)); }

// A time on net_clock as one on plat_ticks (the clock of sends that wait for
// room), at most `most` ms away.
uint32_t send_by(uint32_t by, uint32_t most = 0x7FFFFFFF) {
  return plat_ticks() + std::min(static_cast<uint32_t>(std::max(left_of(by), 0)), most);
}

// The seconds this side really waited since its connection, however its wait ended.
uint32_t waited_s(const NetGuest* g) { return (net_clock() - (g->deadline - NET_STATE_WAIT_MS) + 500) / 1000; }

// One read of at most 64 KiB of what is left until `upto` bytes are held.
PlatIo read_piece(NetGuest* g, size_t upto) {
  const size_t at = g->in.size();
  const size_t piece = std::min<size_t>(upto - at, 65536);
  g->in.resize(at + piece);
  size_t done = 0;
  const PlatIo r = plat_recv(g->s, g->in.data() + at, piece, &done);
  g->in.resize(at + done);
  return r;
}

// Reads what has come until `upto` bytes are held, waiting at most wait_ms
// for the first: false once the host has closed the connection (or it failed).
bool read_in(NetGuest* g, size_t upto, int wait_ms) {
  if (g->in.size() >= upto) return true;
  if (wait_ms > 0) plat_wait_readable(g->s, wait_ms);
  PlatIo r = PLAT_IO_OK;
  while (r == PLAT_IO_OK && g->in.size() < upto) r = read_piece(g, upto);
  return r == PLAT_IO_OK || r == PLAT_IO_WOULD_BLOCK;
}

// What the first message needs held: its head, and once that came the whole of it.
size_t first_wants(const NetGuest* g) { return g->in.size() < 5 ? 5 : 5 + static_cast<size_t>(net_get32(&g->in[1])); }

// The first message held whole: its length with its head, or 0.
size_t whole_first(const NetGuest* g) {
  const size_t len = first_wants(g);
  return g->in.size() >= len ? len : 0;
}

void drop_first(NetGuest* g, size_t len) { g->in.erase(g->in.begin(), g->in.begin() + static_cast<long>(len)); }

void close_socket(PlatSocket* s) {
  if (*s != PLAT_NO_SOCKET) plat_close(*s);
  *s = PLAT_NO_SOCKET;
}

void close_sockets(NetGuest* g) {
  close_socket(&g->s);
  close_socket(&g->ask);
}

// The reason a join failed: printed, and kept in the status line for the
// caller's message box. unanswered: no answer from the host, or a different
// ROM. The guest's own machine is back.
NetGuestPhase join_failed(NetGuest* g, Snes* snes, const char* text, bool unanswered = false) {
  printf("online: %s\n", text);
  snprintf(g->why, sizeof g->why, "%.127s", text);
  g->unanswered = unanswered;
  close_sockets(g);
  if (!g->own.empty()) snes_loadState(snes, g->own.data(), static_cast<int>(g->own.size()));
  g->own.clear();
  g->in.clear();
  return g->phase = GUEST_FAILED;
}

// ---- GUEST_ASK: whether the host catches this side up, asked apart from
// the connection (a host of an earlier build drops a guest that sends
// anything but its hello before the state), every 100 ms for a while

void begin_asking(NetGuest* g) {
  g->answered = false;
  g->asked_ms = net_clock();
  g->ask_sent_ms = g->asked_ms - 1000;
  g->ask = plat_udp_socket();
  if (g->ask != PLAT_NO_SOCKET && !(plat_bind(g->ask, 0, 0) && plat_set_nonblocking(g->ask, true))) close_socket(&g->ask);
  g->phase = GUEST_ASK;
}

NetGuestPhase begin_connecting(NetGuest* g, Snes* snes);

NetGuestPhase join_ask(NetGuest* g, Snes* snes, int wait_ms) {
  auto asking = [g] { return g->ask != PLAT_NO_SOCKET && !g->answered && net_clock() - g->asked_ms < g->ask_for_ms; };
  if (asking() && net_clock() - g->ask_sent_ms >= 100) {
    uint8_t q[14];
    memcpy(q, NET_ASK_MAGIC, 8);
    net_put32(q + 8, net_rom_crc);
    const int mine = plat_local_port(g->ask);
    q[12] = static_cast<uint8_t>(mine), q[13] = static_cast<uint8_t>(mine >> 8);
    plat_sendto(g->ask, q, sizeof q, g->ip, g->port_num);
    memcpy(q, NET_TELL_MAGIC, 8);
    plat_sendto(g->ask, q, sizeof q, g->ip, g->port_num);
    g->ask_sent_ms = net_clock();
  }
  uint8_t a[32];
  size_t got = 0;
  uint32_t from = 0;
  while (asking() && plat_recvfrom(g->ask, a, sizeof a, &got, &from))
    g->answered = from == g->ip && got == 12 && memcmp(a, NET_ASK_MAGIC, 7) == 0 && a[7] == '!' && net_get32(a + 8) == net_rom_crc;
  if (!asking()) return begin_connecting(g, snes);
  // Until the next question is due.
  const int next = static_cast<int>(100 - std::min<uint32_t>(net_clock() - g->ask_sent_ms, 100));
  if (wait_ms > 0) plat_wait_readable(g->ask, std::min(wait_ms, std::max(next, 1)));
  return GUEST_ASK;
}

// ---- GUEST_CONNECT: the connection, by the time to connect (the question is part of it)

NetGuestPhase begin_connecting(NetGuest* g, Snes*) {
  close_socket(&g->ask);
  g->s = plat_tcp_socket();
  printf("online: connecting to %s:%s ...\n", g->host, g->port);
  return g->phase = GUEST_CONNECT;
}

NetGuestPhase begin_state(NetGuest* g, Snes* snes);

// The connection failed, by its error (0: no socket to connect with): a
// refusal or no answer is unanswered.
NetGuestPhase connect_failed(NetGuest* g, Snes* snes, int err) {
  const bool unanswered = err == ECONNREFUSED || err == ETIMEDOUT || err == 0;
  char text[400];
  if (err == ECONNREFUSED)
    snprintf(text, sizeof text, "%s:%s refused the connection (no game is hosted on that port)", g->host, g->port);
  else if (unanswered)
    snprintf(text, sizeof text, "no answer from %s:%s", g->host, g->port);
  else
    snprintf(text, sizeof text, "cannot connect to %s:%s (%s)", g->host, g->port, strerror(err));
  return join_failed(g, snes, text, unanswered);
}

NetGuestPhase join_connect(NetGuest* g, Snes* snes, int wait_ms) {
  if (g->s == PLAT_NO_SOCKET) return connect_failed(g, snes, 0);
  if (left_of(g->connect_by) <= 0) return connect_failed(g, snes, ETIMEDOUT);
  if (plat_connect(g->s, g->ip, g->port_num, wait_within(wait_ms, g->connect_by))) return begin_state(g, snes);
  const int err = plat_last_error();
  if (err == ETIMEDOUT) return GUEST_CONNECT;
  return connect_failed(g, snes, err);
}

// ---- GUEST_STATE: the hello said, the host's state message (the input
// delay, then the state) comes by the deadline and is loaded, or the join fails

NetGuestPhase begin_state(NetGuest* g, Snes* snes) {
  net_set_mode(g->s, true, 0);
  g->deadline = net_clock() + NET_STATE_WAIT_MS;
  g->in.clear();
  g->phase = GUEST_STATE;
  uint8_t hello[12];
  memcpy(hello, NET_MAGIC, 8);
  net_put32(hello + 8, net_rom_crc);
  if (!net_send_msg(g->s, MSG_HELLO, hello, 12, send_by(g->deadline))) return join_failed(g, snes, kNoAnswer, true);
  g->came_ms = g->began_ms = 0, g->still_ms = 0;
  return GUEST_STATE;
}

// Turned away before the state: what the host said, in this side's words.
NetGuestPhase turned_away(NetGuest* g, Snes* snes) {
  char text[NET_REASON_MAX + 80];
  const uint32_t len = net_get32(&g->in[1]);
  const NetTold code = net_partner_reason(&g->in[5], len, kNoAnswer, text, sizeof text);
  const bool unanswered = code == TOLD_DIFFERENT_ROM || (len && code == TOLD_NOTHING);
  return join_failed(g, snes, len ? text : "the host turned this player away", unanswered);
}

// The state came whole: loaded in place of this side's own machine, kept to be put back.
NetGuestPhase load_state(NetGuest* g, Snes* snes) {
  const uint32_t len = net_get32(&g->in[1]);
  const uint8_t* state = &g->in[5];
  g->delay = state[0];
  if (g->delay < NET_MIN_DELAY || g->delay > NET_MAX_DELAY) {
    char text[160];
    snprintf(text, sizeof text, "the host asks for an input delay of %d frames (%d to %d work); not joining", g->delay,
             NET_MIN_DELAY, NET_MAX_DELAY);
    return join_failed(g, snes, text);
  }
  if (g->own.empty()) {
    g->own.resize(static_cast<size_t>(snes_saveState(snes, nullptr)));
    snes_saveState(snes, g->own.data());
  }
  const bool loaded = snes_loadState(snes, state + 1, static_cast<int>(len - 1));
  g->have = fnv1a32(state, len);
  drop_first(g, 5 + len);
  if (!loaded) return join_failed(g, snes, "could not load the host's game state");
  return g->phase = GUEST_CONFIRM;
}

// A good part of the state came (not a few bytes dribbled), at a pace that
// would not bring it all within this side's wait: the line is too slow for
// it, whichever side gave up.
bool came_too_slowly(const NetGuest* g, uint32_t took) {
  if (g->in.size() < 5 || g->in[0] != MSG_STATE) return false;
  const uint32_t len = net_get32(&g->in[1]), got = static_cast<uint32_t>(g->in.size() - 5);
  return got >= len / 8 && uint64_t(took) * len > uint64_t(got) * NET_STATE_WAIT_MS;
}

// A state that came too slowly: whether the host began to send it too late
// (at the pace it came, it would have come in time had it begun a round
// trip after the hello), or, from its first bytes on, the line stopped a
// while, its round trip held TCP back, or its pace was too slow, by what
// this side saw (a stop only where bytes stopped coming once they began).
void slow_state_text(const NetGuest* g, uint32_t took, char* out, size_t size) {
  const uint32_t len = net_get32(&g->in[1]), got = static_cast<uint32_t>(g->in.size() - 5);
  const uint32_t now = net_clock(), since = now - g->began_ms;
  const uint32_t kib = got / 1024, of = len / 1024, s = (took + 500) / 1000;
  const int rtt = net_trip(g->round_trip, g->s);
  const uint64_t trip = static_cast<uint64_t>(std::max(rtt, 0));
  if (trip * got + uint64_t(since) * len <= uint64_t(got) * NET_STATE_WAIT_MS) {
    const uint32_t waited = (took - since + 500) / 1000, paced = (since + 500) / 1000;
    snprintf(out, size,
             "the host began to send the game's state %u s after this side's hello (%u of %u KiB came in the %u s since)",
             waited, kib, of, paced);
    return;
  }
  const AdmStateWay way{got, since, std::max(g->still_ms, now - g->came_ms), rtt};
  NetToldArgs a;
  const NetTold why = adm_late_state(now, now, way, &a);
  if (why == TOLD_CUT)
    snprintf(out, size, "the connection stopped for %u s while the game's state came (%u of %u KiB came in %u s)", a.a,
             kib, of, s);
  else if (why == TOLD_ROUND_TRIP)
    snprintf(out, size, "a %u ms round trip is too long for the game's state (%u of %u KiB came in %u s); a nearer host helps",
             a.a, kib, of, s);
  else
    snprintf(out, size, "the host's line is too slow for the game's state (%u of %u KiB came in %u s)", kib, of, s);
}

// A host that cut the state off may say why after the part it sent: the
// length with its head of that goodbye, which ends what is held (0: none).
size_t goodbye_at_end(const NetGuest* g) {
  const size_t held = g->in.size();
  NetToldArgs a;
  // After the state's head, a goodbye's head and its k bytes.
  for (uint32_t k = 0; k <= NET_REASON_MAX && 5 + 5 + k <= held; k++) {
    const uint8_t* m = &g->in[held - k - 5];
    if (m[0] == MSG_BYE && net_get32(m + 1) == k && net_told_read(m + 5, k, &a)) return 5 + k;
  }
  return 0;
}

// The state did not come whole: why, for the user (what the host did).
NetGuestPhase state_failed(NetGuest* g, Snes* snes, bool closed) {
  if (const size_t bye = closed ? goodbye_at_end(g) : 0) {
    drop_first(g, g->in.size() - bye);
    return turned_away(g, snes);
  }
  char text[NET_REASON_MAX + 80];
  const uint32_t took = net_clock() - (g->deadline - NET_STATE_WAIT_MS);
  if (came_too_slowly(g, took)) {
    slow_state_text(g, took, text, sizeof text);
    return join_failed(g, snes, text);
  }
  if (!closed) {
    snprintf(text, sizeof text, "the host did not send the whole game within %u seconds", (took + 500) / 1000);
    return join_failed(g, snes, text);
  }
  if (g->in.empty()) return join_failed(g, snes, kNoAnswer, true);
  return join_failed(g, snes, "the connection was cut off before the whole game had arrived");
}

// The head of the host's first message came: why that message is none of
// the join's (null: a goodbye's or a state's, room made for the whole of it).
const char* first_unfit(NetGuest* g) {
  if (!net_msg_is(g->in.data(), MSG_BYE) && !net_msg_is(g->in.data(), MSG_STATE)) return kNotAGame;
  try {
    g->in.reserve(first_wants(g));
  } catch (const std::bad_alloc&) {
    return "out of memory for the host's game";
  }
  return nullptr;
}

// Bytes of the state came: the longest stretch none came since the first
// (before them the host had not begun), as long as it was.
void state_came(NetGuest* g) {
  const uint32_t now = net_clock();
  if (!g->began_ms) g->began_ms = now | 1, g->came_ms = now;
  g->still_ms = std::max(g->still_ms, now - g->came_ms), g->came_ms = now;
}

NetGuestPhase join_take_state(NetGuest* g, Snes* snes, int wait_ms) {
  // The head first; then, of the kind and length a state or a goodbye has,
  // the whole message and nothing after it.
  const size_t before = g->in.size();
  bool open = read_in(g, first_wants(g), wait_within(wait_ms, g->deadline));
  if (before < 5 && g->in.size() >= 5) {
    if (const char* unfit = first_unfit(g)) return join_failed(g, snes, unfit);
    open = open && read_in(g, first_wants(g), 0);
  }
  if (g->in.size() > before) state_came(g);
  if (whole_first(g)) return g->in[0] == MSG_BYE ? turned_away(g, snes) : load_state(g, snes);
  if (!open || left_of(g->deadline) <= 0) return state_failed(g, snes, !open);
  return GUEST_STATE;
}

// ---- GUEST_CONFIRM: the loaded state confirmed, until the host takes this
// side in (MSG_JOINED, or its first frame to catch up; or, of the first
// handshake, sends its first input: the lockstep begins). The host may give the game to a guest whose hello
// came before this one's: the word may come as late as the whole wait allows.
//
// It says MSG_CATCH_ME_UP with its confirmation only to a host that has
// shown that it reads it there. A host of an earlier build that heard the
// question (its answer lost on the way) catches this side up, and takes the
// next bytes after the confirmation for the word that it caught up: any
// other word there has this side dropped and its address charged. A host
// that reads it turns away, as an earlier build, a guest that did not say it
// when its game could not wait (TOLD_EARLIER_BUILD, which no host of that
// earlier build sends): this side then connects again at once, within the
// same join, and says it.

bool confirm(NetGuest* g) {
  uint8_t m[14];
  uint32_t len = net_msg_put(m, MSG_HAVE_STATE, {g->have});
  if (g->says) len += net_msg_put(m + len, MSG_CATCH_ME_UP, {});
  g->confirmed = true;
  return net_send_all(g->s, m, len, send_by(g->deadline, 1000));
}

// The game has begun. A host that neither heard this side's question nor
// its word waited for it at the state's frame: it hears now that this side
// catches up, so that it need not wait for this address again (every build
// skips a kind it does not know in the lockstep).
NetGuestPhase in_game(NetGuest* g) {
  if (!g->answered && !g->says) net_send(g->s, MSG_CATCH_ME_UP, {}, plat_ticks() + 1000);
  return g->phase = GUEST_IN;
}

// The host holds this side's game for its reserve's debt, and says when it begins.
void held(NetGuest* g, const uint8_t* m) {
  g->held_s = std::max(net_get32(m + 5), 1u), g->held_ms = net_clock();
  printf("online: the host is short of time for new guests: the game begins within %u s\n", g->held_s);
  drop_first(g, 9);
}

// The host's goodbye in place of its word: what it said.
NetGuestPhase told_in_confirm(NetGuest* g, Snes* snes) {
  char said[NET_REASON_MAX + 80] = "";
  const uint32_t len = net_get32(&g->in[1]);
  const NetTold code = len ? net_partner_reason(&g->in[5], len, "the host turned this player away", said, sizeof said)
                           : TOLD_NOTHING;
  if (code == TOLD_EARLIER_BUILD && !g->says) {
    printf("online: %s; connecting again, saying that this side catches up\n", said);
    g->says = true;
    close_socket(&g->s);
    g->in.clear();
    g->confirmed = false;
    g->connect_by = net_clock() + static_cast<uint32_t>(std::max(g->timeout_ms, 0));
    return begin_connecting(g, snes);
  }
  return join_failed(g, snes, said[0] ? said : kNotAGame);
}

// Nothing of the host's has come whole: the phase waits on while the
// connection is open and the wait lasts, or why not (a goodbye cut short is
// no game's).
NetGuestPhase confirm_waits(NetGuest* g, Snes* snes, bool open, bool bye) {
  if (open && left_of(g->deadline) > 0) return GUEST_CONFIRM;
  if (bye) return join_failed(g, snes, kNotAGame);
  if (left_of(g->deadline) > 0) return join_failed(g, snes, kClosedBeforeTaken);
  char text[96];  // the seconds this side really waited
  snprintf(text, sizeof text, "the host did not send the game and start it within %u seconds", waited_s(g));
  return join_failed(g, snes, text);
}

NetGuestPhase join_confirm(NetGuest* g, Snes* snes, int wait_ms) {
  if (!g->confirmed && !confirm(g)) return join_failed(g, snes, kClosedBeforeTaken);
  const bool open = read_in(g, 5, wait_within(wait_ms, g->deadline));
  if (g->in.size() < 5) return confirm_waits(g, snes, open, false);
  const uint8_t* m = g->in.data();
  if (net_msg_is(m, MSG_JOINED)) return drop_first(g, 5), g->phase = GUEST_CATCH_UP;
  // A host that neither heard this side's question nor waited for it
  // catches it up with no word first: an earlier build hangs up there.
  if (net_msg_is(m, MSG_CATCH_UP)) return g->phase = GUEST_CATCH_UP;
  if (net_msg_is(m, MSG_HELD)) {
    if (read_in(g, 9, 0) && whole_first(g)) held(g, g->in.data());
    return GUEST_CONFIRM;
  }
  const bool bye = net_msg_is(m, MSG_BYE);
  if (!bye && !net_msg_is(m, MSG_INPUT)) return join_failed(g, snes, kNotAGame);
  const bool still_open = read_in(g, first_wants(g), 0) && open;
  // A goodbye, or an earlier host's first input (the lockstep's).
  if (whole_first(g)) return bye ? told_in_confirm(g, snes) : in_game(g);
  return confirm_waits(g, snes, still_open, bye);
}

// ---- GUEST_CATCH_UP: the host's frames since the state, run as they come,
// until MSG_START; a host of an earlier build begins the lockstep at once

// One whole message of the catch-up: the phase it leads to.
NetGuestPhase catch_up_message(NetGuest* g, Snes* snes) {
  const uint8_t* m = g->in.data();
  const uint32_t len = net_get32(m + 1);
  if (net_msg_is(m, MSG_CATCH_UP) && net_get32(m + 5) == g->ran) {
    run_host_frame(snes, net_get32(m + 9));
    g->ran++, g->sent = net_get32(m + 13);
    return drop_first(g, 5 + len), GUEST_CATCH_UP;
  }
  if (net_msg_is(m, MSG_START) && net_get32(m + 5) == g->ran) return drop_first(g, 5 + len), in_game(g);
  if (net_msg_is(m, MSG_HELD)) return held(g, m), GUEST_CATCH_UP;
  if (m[0] == MSG_BYE) {
    char why[NET_REASON_MAX + 80];
    net_partner_reason(m + 5, len, "the host closed the connection before the game began", why, sizeof why);
    return join_failed(g, snes, why);
  }
  if (g->ran || len > 27 || m[0] == MSG_CATCH_UP || m[0] == MSG_START) return join_failed(g, snes, kNotAGame);
  return in_game(g);  // the lockstep's first message, from a host of an earlier build
}

// All that came has run: the host hears so, once.
void say_caught_up(NetGuest* g) {
  if (!g->caught_said && g->sent && g->ran == g->sent && g->in.empty() && !plat_wait_readable(g->s, 0))
    g->caught_said = net_send(g->s, MSG_CAUGHT_UP, {g->ran}, plat_ticks() + 1000);
}

NetGuestPhase not_started(NetGuest* g, Snes* snes, bool closed) {
  char text[80];  // the seconds this side really waited
  snprintf(text, sizeof text, "the host did not start the game within %u seconds", waited_s(g));
  return join_failed(g, snes, closed ? "the host closed the connection before the game began" : text);
}

// One read of the catch-up and the message it made whole, if any: whether
// more may have come at once (if not, the phase is where it goes).
bool caught_more(NetGuest* g, Snes* snes, int wait_ms) {
  say_caught_up(g);
  if (left_of(g->deadline) <= 0) return not_started(g, snes, false), false;
  const size_t held = g->in.size();
  const uint32_t len = held < 5 ? 0 : std::min(net_get32(&g->in[1]), NET_REASON_MAX + 1);
  const bool open = read_in(g, 5 + len, wait_ms);
  // A length no message of the join has is no game's.
  if (g->in.size() >= 5 && net_get32(&g->in[1]) > NET_REASON_MAX) return join_failed(g, snes, kNotAGame), false;
  if (whole_first(g)) return (g->phase = catch_up_message(g, snes)) == GUEST_CATCH_UP;
  if (!open) return not_started(g, snes, g->in.size() < 5), false;
  return g->in.size() > held;  // else nothing more has come
}

NetGuestPhase join_catch_up(NetGuest* g, Snes* snes, int wait_ms) {
  int wait = wait_within(wait_ms, g->deadline);
  while (caught_more(g, snes, wait)) wait = 0;
  return g->phase;
}

// The step of the phase the join is in (the join's end: none).
NetGuestPhase phase_step(NetGuest* g, Snes* snes, int wait_ms) {
  switch (g->phase) {
    case GUEST_ASK: return join_ask(g, snes, wait_ms);
    case GUEST_CONNECT: return join_connect(g, snes, wait_ms);
    case GUEST_STATE: return join_take_state(g, snes, wait_ms);
    case GUEST_CONFIRM: return join_confirm(g, snes, wait_ms);
    case GUEST_CATCH_UP: return join_catch_up(g, snes, wait_ms);
    case GUEST_IN:
    case GUEST_FAILED: break;
  }
  return g->phase;
}

}  // namespace

bool net_guest_begin(NetGuest* g, const char* address, Snes* snes, int timeout_ms) {
  const NetRoundTrip measure = g->round_trip;
  *g = NetGuest{};
  g->round_trip = measure;
  g->timeout_ms = timeout_ms;
  char text[400];
  if (!net_split_address(address, g->host, sizeof g->host, g->port, sizeof g->port)) {
    snprintf(text, sizeof text, "cannot find %s", address);
    return join_failed(g, snes, text), false;
  }
  // The resolver would take a number beyond 65535 modulo 2^16: it is given
  // the port as read ("+7845" is 7845).
  if (!net_port_number(g->port, &g->port_num)) {
    snprintf(text, sizeof text, "\"%.32s\" is not a port number (%d to %d)", g->port, NET_MIN_PORT, NET_MAX_PORT);
    return join_failed(g, snes, text), false;
  }
  snprintf(g->port, sizeof g->port, "%d", g->port_num);
  if (!plat_resolve(g->host, g->port, &g->ip, &g->port_num)) {
    snprintf(text, sizeof text, "cannot find %s", g->host);
    return join_failed(g, snes, text), false;
  }
  // The question is part of the time to connect.
  g->connect_by = net_clock() + static_cast<uint32_t>(std::max(timeout_ms, 0));
  g->ask_for_ms = static_cast<uint32_t>(std::clamp(timeout_ms / 2, 0, NET_ASK_WAIT_MS));
  begin_asking(g);
  return true;
}

NetGuestPhase net_guest_step(NetGuest* g, Snes* snes, int wait_ms) {
  // A phase that ends goes on in the next at once: a step waits once at most.
  for (int steps = 0, w = wait_ms; steps < 8; steps++, w = 0) {
    const NetGuestPhase was = g->phase;
    g->phase = phase_step(g, snes, w);
    if (g->phase == was) break;
  }
  return g->phase;
}

// GUEST_IN: what came after the start is the lockstep's own.
bool net_guest_started(const NetGuest* g, NetStarted* started) {
  if (g->phase != GUEST_IN || g->s == PLAT_NO_SOCKET) return false;
  *started = {g->s, false, g->delay, g->in.data(), static_cast<uint32_t>(g->in.size()), g->ip, false, {},
              g->round_trip};
  return true;
}

uint32_t net_guest_held_s(const NetGuest* g) {
  if (!g->held_s || (g->phase != GUEST_CONFIRM && g->phase != GUEST_CATCH_UP)) return 0;
  const uint32_t gone = (net_clock() - g->held_ms) / 1000;
  return gone < g->held_s ? g->held_s - gone : 1;
}

void net_guest_handed_over(NetGuest* g) {
  g->s = PLAT_NO_SOCKET;  // the lockstep's now
  g->in.clear();
  g->own.clear();
}
