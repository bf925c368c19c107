// The guest's side of the join: it asks, connects, says hello, takes and
// loads the host's state, confirms it and runs what the host sends until the
// lockstep (netplay.cpp) begins. docs/online.md.
#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fnv.h"
#include "join.h"
#include "netplay.h"
#include "snes.h"

namespace {

constexpr const char kAsk[8] = {'Q', 'V', 'Z', '3', 'C', 'A', 'N', '?'};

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

// How a receive on a blocking socket ended. A reset counts as a close: a
// host that closes with our hello unread resets the connection.
enum RecvEnd { RECV_OK, RECV_TIMEOUT, RECV_CLOSED };

// Receives exactly len bytes from a blocking socket by the deadline (on
// net_clock), so a peer that dribbles bytes cannot stretch the handshake past
// it; it waits a frame at a time, the window pumped between.
// *got (when given) counts what arrived.
RecvEnd recv_all(PlatSocket s, uint8_t* data, size_t len, uint32_t deadline, size_t* got = nullptr) {
  while (len > 0) {
    const int32_t left = static_cast<int32_t>(deadline - net_clock());
    if (left <= 0) return RECV_TIMEOUT;
    if (net_pump) net_pump();
    plat_set_recv_timeout(s, std::min<int32_t>(left, NET_JOIN_SLICE_MS));
    size_t done = 0;
    PlatIo r = plat_recv(s, data, len, &done);
    if (r == PLAT_IO_WOULD_BLOCK) continue;
    if (r != PLAT_IO_OK) return RECV_CLOSED;
    data += done;
    len -= done;
    if (got) *got += done;
  }
  return RECV_OK;
}

// Why a message could not be received, for the user: what the peer did.
enum MsgEnd { MSG_END_OK, MSG_END_CLOSED_AT_ONCE, MSG_END_CUT_OFF, MSG_END_TIMEOUT, MSG_END_NO_MEMORY, MSG_END_WRONG };

// One message from a blocking socket. Only a header of the wanted kind with a
// length the table allows has its payload read and allocated; *got (when
// given) counts the bytes of it that arrived.
uint8_t* recv_msg(PlatSocket s, uint8_t* type, uint32_t* len, NetMsg want, uint32_t deadline, MsgEnd* end,
                  size_t* got = nullptr) {
  auto fail = [end](MsgEnd e) { return *end = e, static_cast<uint8_t*>(nullptr); };
  auto failed = [&](RecvEnd r, bool started) {
    return fail(r == RECV_TIMEOUT ? MSG_END_TIMEOUT : started ? MSG_END_CUT_OFF : MSG_END_CLOSED_AT_ONCE);
  };
  uint8_t head[5];
  RecvEnd r = recv_all(s, head, 1, deadline);
  if (r != RECV_OK) return failed(r, false);
  if ((r = recv_all(s, head + 1, 4, deadline)) != RECV_OK) return failed(r, true);
  *type = head[0];
  *len = net_get32(head + 1);
  // In place of the wanted message, a goodbye with the reason.
  if (!net_msg_is(head, MSG_BYE) && !net_msg_is(head, want)) return fail(MSG_END_WRONG);
  uint8_t* payload = static_cast<uint8_t*>(malloc(*len ? *len : 1));
  if (!payload) return fail(MSG_END_NO_MEMORY);
  if ((r = recv_all(s, payload, *len, deadline, got)) != RECV_OK) {
    // A host that cut it off may say why after the part it sent: that goodbye.
    NetToldArgs a;
    for (uint32_t k = 0, at; r == RECV_CLOSED && got && k <= NET_REASON_MAX && k + 5 <= *got; k++)
      if (payload[at = *got - k - 5] == MSG_BYE && net_get32(payload + at + 1) == k && net_told_read(payload + at + 5, k, &a))
        return memmove(payload, payload + at + 5, k), *type = MSG_BYE, *len = k, *end = MSG_END_OK, payload;
    free(payload);
    return failed(r, true);
  }
  return *end = MSG_END_OK, payload;
}

}  // namespace

// ---- the guest's side of the handshake

static constexpr const char* kNoAnswer = "No answer from the host, or it runs a different ROM";  // closed unsaid
static constexpr const char* kNotAGame = "the host answered with something that is not a game of Quillmoor 3";

// Waits for the host's MSG_JOINED, or an earlier host's first input (kept in
// first: 11 bytes). A goodbye instead: what it said in why (MSG_END_WRONG).
static MsgEnd recv_joined(PlatSocket s, uint8_t* first, int* firstLen, uint32_t deadline, char* why, size_t size) {
  RecvEnd r = recv_all(s, first, 5, deadline);
  if (r == RECV_OK && net_msg_is(first, MSG_JOINED)) return MSG_END_OK;
  if (r == RECV_OK && net_msg_is(first, MSG_BYE)) {
    uint8_t text[NET_REASON_MAX];
    uint32_t len = net_get32(first + 1);
    if (recv_all(s, text, len, deadline) == RECV_OK && len)
      net_partner_reason(text, len, "the host turned this player away", why, size);
    return MSG_END_WRONG;
  }
  if (r == RECV_OK && !net_msg_is(first, MSG_INPUT)) return MSG_END_WRONG;
  if (r == RECV_OK) r = recv_all(s, first + 5, 6, deadline);
  if (r != RECV_OK) return r == RECV_TIMEOUT ? MSG_END_TIMEOUT : MSG_END_CLOSED_AT_ONCE;
  *firstLen = 11;
  return MSG_END_OK;
}

// The reason a join failed: printed, and kept in the status line for the
// caller's message box. unanswered: no answer from the host, or a different ROM.
static NetGuestPhase join_failed(Net* n, PlatSocket s, const char* text, bool unanswered = false) {
  printf("online: %s\n", text);
  snprintf(n->status, sizeof n->status, "%.127s", text);
  n->join_unanswered = unanswered;
  plat_close(s);
  return GUEST_FAILED;
}

// Asks the host at ip:port whether it catches this side up, apart from the
// connection: a host of an earlier build drops a guest that sends anything
// but its hello before the state. Whether it answered.
static bool ask_catch_up(uint32_t ip, int port, int waitMs) {
  PlatSocket u = plat_udp_socket();
  uint8_t q[14], a[32];
  memcpy(q, kAsk, 8);
  net_put32(q + 8, net_rom_crc);
  bool answered = false;
  if (u != PLAT_NO_SOCKET && plat_bind(u, 0, 0) && plat_set_nonblocking(u, true)) {
    const int mine = plat_local_port(u);
    q[12] = static_cast<uint8_t>(mine), q[13] = static_cast<uint8_t>(mine >> 8);
    for (uint32_t t0 = net_clock(), at = t0 - 1000; !answered && net_clock() - t0 < static_cast<uint32_t>(waitMs); plat_sleep(2)) {
      if (net_pump) net_pump();
      if (net_clock() - at >= 100) plat_sendto(u, q, sizeof q, ip, port), at = net_clock();
      size_t got = 0;
      uint32_t from = 0;
      while (!answered && plat_recvfrom(u, a, sizeof a, &got, &from))
        answered = from == ip && got == 12 && memcmp(a, kAsk, 7) == 0 && a[7] == '!' && net_get32(a + 8) == net_rom_crc;
    }
  }
  plat_close(u);
  return answered;
}

// Resolves and connects to "host[:port]": the connected socket, or
// PLAT_NO_SOCKET when the join has failed (said); *answered: the question.
static PlatSocket join_connect(Net* n, const char* address, int timeout_ms, bool* answered) {
  char host[256] = "", port[64] = "", text[400];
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
  const uint32_t by = net_clock() + static_cast<uint32_t>(std::max(timeout_ms, 0));
  *answered = ask_catch_up(ip, portNum, std::min(NET_ASK_WAIT_MS, timeout_ms / 2));
  PlatSocket s = plat_tcp_socket();
  printf("online: connecting to %s:%s ...\n", host, port);
  // A frame at a time, the window pumped between.
  int err = s == PLAT_NO_SOCKET ? 0 : ETIMEDOUT;
  for (int32_t left; err == ETIMEDOUT && (left = static_cast<int32_t>(by - net_clock())) > 0;) {
    if (net_pump) net_pump();
    if (plat_connect(s, ip, portNum, std::min<int32_t>(left, NET_JOIN_SLICE_MS))) return s;
    err = plat_last_error();
  }
  if (err == ECONNREFUSED)
    snprintf(text, sizeof text, "%s:%s refused the connection (no game is hosted on that port)", host, port);
  else if (err == ETIMEDOUT || err == 0)
    snprintf(text, sizeof text, "no answer from %s:%s", host, port);
  else
    snprintf(text, sizeof text, "cannot connect to %s:%s (%s)", host, port, strerror(err));
  return join_failed(n, s, text, err == ECONNREFUSED || err == ETIMEDOUT || err == 0), PLAT_NO_SOCKET;
}

// What a guest keeps through its join once connected.
struct GuestJoin {
  PlatSocket s;
  uint32_t deadline;  // of the whole wait after the connection, state and start alike
  int delay;
  uint32_t have;             // the FNV-1a of the state message's payload
  bool answered;             // the host answered the question
  std::vector<uint8_t> own;  // the guest's own machine, back when the host does not take it
  uint8_t first[32];         // the lockstep's first message, where an earlier host sent it in the join
  int first_len;
};

// GUEST_STATE: says hello; the host's state message (the input delay, then
// the state) comes by the deadline and is loaded, or the join fails.
static NetGuestPhase join_take_state(Net* n, GuestJoin* g, Snes* snes) {
  const PlatSocket s = g->s;
  uint8_t hello[12];
  memcpy(hello, NET_MAGIC, 8);
  net_put32(hello + 8, net_rom_crc);
  uint8_t type = 0, *state = nullptr;
  uint32_t len = 0;
  MsgEnd end = MSG_END_CLOSED_AT_ONCE;
  size_t got = 0;
  if (net_send_msg(s, MSG_HELLO, hello, 12, g->deadline)) state = recv_msg(s, &type, &len, MSG_STATE, g->deadline, &end, &got);
  char text[NET_REASON_MAX + 80];
  if (state && type == MSG_BYE) {
    // Turned away: what the host said, in this side's words.
    const NetTold code = net_partner_reason(state, len, kNoAnswer, text, sizeof text);
    free(state);
    return join_failed(n, s, len ? text : "the host turned this player away",
                       code == TOLD_DIFFERENT_ROM || (len && code == TOLD_NOTHING));
  }
  if (!state) {
    static constexpr const char* kWhy[] = {"", kNoAnswer, "the connection was cut off before the whole game had arrived",
                                           "", "out of memory for the host's game", kNotAGame};
    const char* why = kWhy[end];
    // The seconds this side really waited, however its wait ended.
    const uint32_t took = net_clock() - (g->deadline - NET_STATE_WAIT_MS);
    if (end == MSG_END_TIMEOUT)
      why = text, snprintf(text, sizeof text, "the host did not send the whole game within %u seconds", (took + 500) / 1000);
    // A good part of the state came (not a few bytes dribbled), at a pace
    // that would not bring it all within this side's wait: the line is too
    // slow for it, whichever side gave up.
    if ((end == MSG_END_TIMEOUT || end == MSG_END_CUT_OFF) && type == MSG_STATE && got >= len / 8 &&
        uint64_t(took) * len > uint64_t(got) * NET_STATE_WAIT_MS)
      why = text, snprintf(text, sizeof text, "the host's line is too slow for the game's state (%u of %u KiB came in %u s)",
                           static_cast<unsigned>(got / 1024), static_cast<unsigned>(len / 1024), (took + 500) / 1000);
    return join_failed(n, s, why, why == kNoAnswer);
  }
  g->delay = state[0];
  if (g->delay < NET_MIN_DELAY || g->delay > NET_MAX_DELAY) {
    free(state);
    snprintf(text, sizeof text, "the host asks for an input delay of %d frames (%d to %d work); not joining", g->delay,
             NET_MIN_DELAY, NET_MAX_DELAY);
    return join_failed(n, s, text);
  }
  g->own.resize(static_cast<size_t>(snes_saveState(snes, nullptr)));
  snes_saveState(snes, g->own.data());
  const bool loaded = snes_loadState(snes, state + 1, static_cast<int>(len - 1));
  g->have = fnv1a32(state, len);
  free(state);
  if (!loaded) return g->own.clear(), join_failed(n, s, "could not load the host's game state");
  return GUEST_CONFIRM;
}

// GUEST_CONFIRM: the loaded state confirmed, until the host takes this side in
// (or, of an earlier build, sends its first input: the lockstep begins).
static NetGuestPhase join_confirm(Net* n, GuestJoin* g, Snes*) {
  // The host may give the game to a guest whose hello came before this
  // one's: the word may come as late as the whole wait allows.
  MsgEnd end = MSG_END_CLOSED_AT_ONCE;
  const uint32_t sendBy = plat_ticks() + static_cast<uint32_t>(std::clamp<int32_t>(int32_t(g->deadline - net_clock()), 0, 1000));
  char said[NET_REASON_MAX + 80] = "";
  // Unasked, it says it catches up: a host of this build that did not
  // hear the question hears it so, and any other skips it.
  uint8_t m[14];
  const uint32_t len = net_msg_put(m, MSG_HAVE_STATE, {g->have});
  if (net_send_all(g->s, m, g->answered ? len : len + net_msg_put(m + len, MSG_CATCH_ME_UP, {}), sendBy))
    end = recv_joined(g->s, g->first, &g->first_len, g->deadline, said, sizeof said);
  if (end == MSG_END_OK) return g->first_len ? GUEST_IN : GUEST_CATCH_UP;
  char text[NET_REASON_MAX + 80];
  if (end == MSG_END_TIMEOUT)  // the seconds this side really waited
    snprintf(text, sizeof text, "the host did not send the game and start it within %u seconds",
             (net_clock() - (g->deadline - NET_STATE_WAIT_MS) + 500) / 1000);
  else
    snprintf(text, sizeof text, "%s", said[0] ? said : end == MSG_END_WRONG ? kNotAGame
                                    : "the host closed the connection before it took this player into the game");
  return join_failed(n, g->s, text);
}

// GUEST_CATCH_UP: the host's frames since the state, run as they come, until
// MSG_START; a host of an earlier build begins the lockstep at once.
static NetGuestPhase join_catch_up(Net* n, GuestJoin* g, Snes* snes) {
  const PlatSocket s = g->s;
  const uint32_t deadline = g->deadline;  // the join's one wait, as the host bounds it too
  uint32_t ran = 0, sent = 0;  // frames run; frames the host had sent
  bool said = false;
  for (;;) {
    // All that came has run: the host hears so, once.
    if (!said && sent && ran == sent && !plat_wait_readable(s, 0)) said = net_send(s, MSG_CAUGHT_UP, {ran}, plat_ticks() + 1000);
    uint8_t m[5 + NET_REASON_MAX];
    const RecvEnd r = recv_all(s, m, 5, deadline);
    const uint32_t len = net_get32(m + 1);
    // A length no message of the join has is no game's.
    if (r == RECV_OK && len > NET_REASON_MAX) return join_failed(n, s, kNotAGame);
    if (r != RECV_OK || recv_all(s, m + 5, len, deadline) != RECV_OK) {
      char text[80];  // the seconds this side really waited
      snprintf(text, sizeof text, "the host did not start the game within %u seconds",
               (net_clock() - (deadline - NET_STATE_WAIT_MS) + 500) / 1000);
      return join_failed(n, s, r == RECV_OK || r == RECV_TIMEOUT ? text : "the host closed the connection before the game began");
    }
    if (net_msg_is(m, MSG_CATCH_UP) && net_get32(m + 5) == ran) {
      run_host_frame(snes, net_get32(m + 9));
      ran++, sent = net_get32(m + 13);
      continue;
    }
    if (net_msg_is(m, MSG_START) && net_get32(m + 5) == ran) return GUEST_IN;
    if (m[0] == MSG_BYE) {
      char why[NET_REASON_MAX + 80];
      net_partner_reason(m + 5, len, "the host closed the connection before the game began", why, sizeof why);
      return join_failed(n, s, why);
    }
    if (ran || len > 27 || m[0] == MSG_CATCH_UP || m[0] == MSG_START) return join_failed(n, s, kNotAGame);
    memcpy(g->first, m, 5 + len);
    return g->first_len = static_cast<int>(5 + len), GUEST_IN;
  }
}

void net_join_failure_text(const Net* n, const char* address, char* out, size_t size) {
  const int plain = snprintf(out, size, "Could not join the game at %.64s.\nNo answer from the host, or it runs a different ROM.\n"
                             "Playing offline.", address);
  // Either side's line may be the one too slow for the state: a line beside says so.
  const bool slow = strstr(n->status, net_told_reason(TOLD_LINE_TOO_SLOW));
  if (!n->join_unanswered && plain >= 0 && static_cast<size_t>(plain) < size)
    snprintf(out + plain, size - plain, "\n(%.127s)%s", n->status, slow ? "\nThe slow line may be this PC's as well as the host's." : "");
}

bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms) {
  *n = Net{};
  GuestJoin g{};
  if ((g.s = join_connect(n, address, timeout_ms, &g.answered)) == PLAT_NO_SOCKET) return false;
  net_set_mode(g.s, false, NET_STATE_WAIT_MS);
  g.deadline = net_clock() + NET_STATE_WAIT_MS;
  static NetGuestPhase (*const kSteps[])(Net*, GuestJoin*, Snes*) = {join_take_state, join_confirm, join_catch_up};
  for (NetGuestPhase phase = GUEST_STATE; phase != GUEST_IN;) {
    phase = kSteps[phase](n, &g, snes);
    if (phase == GUEST_FAILED) return g.own.empty() || snes_loadState(snes, g.own.data(), int(g.own.size())), false;
  }
  net_begin_lockstep(n, g.s, false, g.delay);
  memcpy(n->rx, g.first, g.first_len);
  n->rx_len = g.first_len;
  return true;
}
