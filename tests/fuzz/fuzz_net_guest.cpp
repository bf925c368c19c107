// libFuzzer target: a guest joining a host whose answers are the input,
// over real loopback datagrams and a connection, then playing on while the
// clock moves. The host answers the guest's question (genuinely, with raw
// bytes or not at all), then sends what the first bytes choose ahead of the
// raw rest: a genuine state of the same game (the delay byte and a few
// patches from the input), the host's word that takes the guest in (or an
// earlier host's first input), the frames it ran since the state (genuine,
// or one of them changed), whose end it awaits as a host of this build
// does, the start, and inputs of the lockstep. Everything the guest reads
// of the host goes through net_join and net_next_frame, whatever kinds of
// message they handle; none of it waits on the guest's clock but the
// question left unanswered, which a short join's time bounds.

#include <fuzzer/FuzzedDataProvider.h>
#include <poll.h>

#include <thread>

#include "fuzz_net.h"
#include "../support/game_port.h"

using namespace fuzznet;

namespace {

// The clock while a join runs: the input's clock, moving as time does.
uint32_t joinFrom = 0, joinBase = 0;
uint32_t joinClock() { return joinFrom + (plat_ticks() - joinBase); }

// The guest's machine runs on from run to run: a join replaces it with the
// host's state, or gives it back as it was.
struct Fixture {
  Snes* guest = newMachine();
  std::vector<uint8_t> state;  // the host's genuine state message, with the usual delay
  uint32_t hash = 0;           // of its payload
  PlatSocket listener = PLAT_NO_SOCKET;
  PlatSocket asks = PLAT_NO_SOCKET;  // the host's questions, on its game's port
  int port = 0;
  int joined[2] = {-1, -1};  // a pipe: a byte when the guest's join has ended
  Fixture() {
    setUp();
    atexit(reportCaughtUp);
    Snes* host = newMachine();
    for (int i = 0; i < 20000; i++) snes_cpuIdle(host, false);
    std::vector<uint8_t> payload(1 + static_cast<size_t>(snes_saveState(host, nullptr)));
    payload[0] = NET_DEFAULT_DELAY;
    snes_saveState(host, payload.data() + 1);
    state = message(MSG_STATE, payload.data(), static_cast<uint32_t>(payload.size()));
    hash = stateHash(payload.data(), static_cast<uint32_t>(payload.size()));
    snes_free(host);
    const GamePort g = openGamePort();
    listener = g.tcp, asks = g.udp, port = g.port;
    if (!port || !plat_set_nonblocking(listener, true) || !plat_set_nonblocking(asks, true)) __builtin_trap();
    if (pipe2(joined, O_CLOEXEC | O_NONBLOCK) != 0) __builtin_trap();
  }
};

enum Answer : uint8_t { ANSWER_NONE, ANSWER_GENUINE, ANSWER_RAW };

// What the host does: answers the question, sends its state where it has
// one and `before`, awaits the guest's MSG_CAUGHT_UP where `awaits`, then
// sends `after`, and says no
// more: it closes its side unless `playsOn`, where the join ends by itself
// and the lockstep runs on until the guest closes.
struct Script {
  Answer answer = ANSWER_NONE;
  std::vector<uint8_t> raw;  // ANSWER_RAW: the answer's bytes
  bool state = false;
  std::vector<uint8_t> changed;  // the state where it is not the fixture's
  std::vector<uint8_t> before, after;
  bool awaits = false, playsOn = false;
  bool caughtUp = false;  // the guest said it caught up
  uint32_t hash = 0;      // of the state's payload
  uint8_t delay = 0;      // the delay it names
  uint32_t frames = 0;    // of the catch-up
};

// The answers to the questions that came, as the script says.
void answer(const Fixture& f, const Script& s) {
  uint8_t q[64];
  sockaddr_in back{};
  socklen_t len = sizeof back;
  for (ssize_t got; (got = recvfrom(f.asks, q, sizeof q, 0, reinterpret_cast<sockaddr*>(&back), &len)) >= 0;
       len = sizeof back) {
    if (s.answer == ANSWER_GENUINE && got >= 12) {
      q[7] = '!';
      sendto(f.asks, q, 12, 0, reinterpret_cast<sockaddr*>(&back), len);
    } else if (s.answer == ANSWER_RAW) {
      sendto(f.asks, s.raw.data(), s.raw.size(), 0, reinterpret_cast<sockaddr*>(&back), len);
    }
  }
}

// Sends all of it unless the guest has gone.
void sendAll(int s, const std::vector<uint8_t>& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t r = send(s, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (r <= 0) return;
    done += static_cast<size_t>(r);
  }
}

// What the host hears of the guest, held to what a guest of this build
// sends: its hello first; a confirmation that names the state sent; once,
// the count of the frames it caught up with, no more than were sent (all
// of them, where the host awaits it); and its inputs in order from the
// first after the delay.
struct Heard {
  std::vector<uint8_t> got;
  size_t at = 0;
  uint32_t nextInput = 0;
  bool caughtUp = false;
};

// Reads and checks what came, until a whole MSG_CAUGHT_UP (true, where
// `untilCaughtUp`) or the guest's close (false).
bool hear(int c, Heard& h, const Script& s, bool untilCaughtUp) {
  uint8_t buf[4096];
  for (;;) {
    while (h.got.size() - h.at >= 5 && h.got.size() - h.at - 5 >= get32(h.got.data() + h.at + 1)) {
      const uint8_t* m = h.got.data() + h.at;
      const uint32_t len = get32(m + 1), v = len >= 4 ? get32(m + 5) : 0;
      const bool first = h.at == 0;
      h.at += 5 + len;
      if (first != (m[0] == MSG_HELLO) || (first && (len != 12 || memcmp(m + 5, "QVZ3NET1", 8) || get32(m + 13) != kRomCrc)))
        __builtin_trap();
      if (m[0] == MSG_HAVE_STATE && (len != 4 || !s.state || v != s.hash)) __builtin_trap();
      if (m[0] == MSG_INPUT && (len != 6 || v != h.nextInput++)) __builtin_trap();
      if (m[0] == MSG_CAUGHT_UP) {
        if (len != 4 || h.caughtUp || v > s.frames || (s.awaits && v != s.frames)) __builtin_trap();
        h.caughtUp = true;
        if (untilCaughtUp) return true;
      }
    }
    const ssize_t r = recv(c, buf, sizeof buf, 0);
    if (r <= 0) return false;
    h.got.insert(h.got.end(), buf, buf + r);
  }
}

// The host's side: answers the questions until the guest connects (or its
// join has ended without), then plays the script, and reads whatever the
// guest sends until it closes. Every wait is for the guest: a join that
// needs more than the script says waits only for the host's close.
void serve(const Fixture& f, Script& s) {
  int c = -1;
  while (c < 0) {
    pollfd fds[3] = {{f.listener, POLLIN, 0}, {f.asks, POLLIN, 0}, {f.joined[0], POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    if (fds[1].revents) answer(f, s);
    c = accept4(f.listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0 && fds[2].revents) return;
  }
  if (s.state) sendAll(c, s.changed.empty() ? f.state : s.changed);
  sendAll(c, s.before);
  Heard h;
  h.nextInput = s.delay;
  s.caughtUp = s.awaits && hear(c, h, s, true);
  sendAll(c, s.after);
  if (!s.playsOn) shutdown(c, SHUT_WR);
  hear(c, h, s, false);
  close(c);
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& m) { to.insert(to.end(), m.begin(), m.end()); }

void appendU32(std::vector<uint8_t>& to, uint8_t type, uint32_t v) {
  uint8_t p[4];
  put32(p, v);
  append(to, message(type, p, 4));
}

// The host's bytes, as the input chooses them.
Script scriptOf(const Fixture& f, FuzzedDataProvider& in) {
  Script s;
  const uint8_t flags = in.ConsumeIntegral<uint8_t>(), more = in.ConsumeIntegral<uint8_t>();
  // Mostly answered genuinely: otherwise the guest waits for an answer that
  // does not come.
  const int how = more >> 4;
  s.answer = how < 14 ? ANSWER_GENUINE : how == 14 ? ANSWER_NONE : ANSWER_RAW;
  if (s.answer == ANSWER_RAW) s.raw = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 16));
  uint8_t delay = NET_DEFAULT_DELAY;
  bool genuine = false;  // a whole state the guest loads, with a delay it takes
  if (flags & 1) {
    s.state = true;
    if (flags & 2) delay = in.ConsumeIntegral<uint8_t>();
    const int patches = flags & 4 ? in.ConsumeIntegralInRange<int>(0, 8) : 0;
    genuine = patches == 0 && delay >= NET_MIN_DELAY && delay <= NET_MAX_DELAY;
    s.hash = f.hash;
    if (delay != NET_DEFAULT_DELAY || patches) {
      s.changed = f.state;
      s.changed[5] = delay;
      for (int i = 0; i < patches; i++) {
        const size_t at = in.ConsumeIntegralInRange<size_t>(6, s.changed.size() - 1);
        s.changed[at] = in.ConsumeIntegral<uint8_t>();
      }
      s.hash = stateHash(s.changed.data() + 5, static_cast<uint32_t>(s.changed.size() - 5));
    }
  }
  if (flags & 8) append(s.before, message(MSG_JOINED, nullptr, 0));
  if (more & 1) {
    // An earlier host's first input, in place of (or after) its word.
    uint8_t p[6] = {};
    put32(p, delay);
    append(s.before, message(MSG_INPUT, p, 6));
  }
  // The frames the host ran since the state: each its number, both players'
  // buttons and the count sent so far; one of its fields changed where the
  // input says.
  const uint32_t frames = flags & 16 ? in.ConsumeIntegralInRange<uint32_t>(1, 8) : 0;
  s.delay = delay;
  s.frames = frames;
  const uint32_t changed = more & 2 ? in.ConsumeIntegralInRange<uint32_t>(0, frames) : frames;
  for (uint32_t k = 0; k < frames; k++) {
    uint8_t p[12];
    put32(p, k);
    put32(p + 4, in.ConsumeIntegral<uint32_t>());
    put32(p + 8, frames);
    if (k == changed) put32(p + (more & 4 ? 8 : 0), in.ConsumeIntegral<uint32_t>());
    append(s.before, message(MSG_CATCH_UP, p, 12));
  }
  // A guest that ran them all says so when nothing more has come: a host of
  // this build waits for that before the start. Only a genuine catch-up is
  // awaited: after its last frame a guest either says it or has ended its
  // join (or begun the lockstep), and never waits for more in the meantime.
  s.awaits = frames > 0 && changed == frames;
  const uint32_t start = more & 8 ? in.ConsumeIntegral<uint32_t>() : frames;
  if (flags & 32) appendU32(s.after, MSG_START, start);
  // The join ends by itself with an earlier host's first input, or with a
  // genuine start after the word.
  s.playsOn = genuine && ((more & 1) || ((flags & 40) == 40 && s.awaits == (frames > 0) && start == frames));
  // The host's inputs of the lockstep, from the first after the delay.
  const uint32_t inputs = flags & 64 ? in.ConsumeIntegralInRange<uint32_t>(1, 32) : 0;
  for (uint32_t k = 0; k < inputs; k++) {
    uint8_t p[6];
    put32(p, delay + k);
    p[4] = p[5] = 0;
    append(s.after, message(MSG_INPUT, p, 6));
  }
  return s;
}

// What the player is shown: printable text (and the lines of a box); a
// host's words show only as this side's own text, so none of its other
// bytes reach it.
void checkShown(const char* text) {
  for (const char* c = text; *c; c++)
    if ((*c < 0x20 || *c > 0x7E) && *c != '\n') __builtin_trap();
}

// Where a machine is in its frames: a join that fails gives the guest's own
// back as it was.
struct Where {
  uint32_t frames;
  uint16_t vPos, hPos;
  bool operator==(const Where&) const = default;
};
Where whereIs(const Snes* s) { return {s->frames, s->vPos, s->hPos}; }

Net g_net;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  FuzzedDataProvider in(data, size);
  Script script = scriptOf(f, in);
  const int frames = in.ConsumeIntegralInRange<int>(0, 64);
  const uint32_t tick = in.ConsumeIntegralInRange<uint32_t>(0, 3000);
  append(script.after, in.ConsumeRemainingBytes<uint8_t>());

  g_now += 1000000;
  drainDatagrams(f.asks);
  std::thread host(serve, std::cref(f), std::ref(script));
  Net* n = &g_net;
  const std::string address = "127.0.0.1:" + std::to_string(f.port);
  // Unanswered, the question is waited for half the join's time: 10 ms.
  // A little on, so that the guest's machine is never where the host's state is.
  for (int i = 0; i < 8; i++) snes_cpuIdle(f.guest, false);
  const Where own = whereIs(f.guest);
  // The join waits on its own clock a frame at a time: while it runs, the
  // clock moves as time does.
  joinFrom = g_now, joinBase = plat_ticks();
  net_clock = joinClock;
  const bool joined = net_join(n, address.c_str(), f.guest, script.answer == ANSWER_GENUINE ? 2000 : 20);
  g_now = joinClock();
  net_clock = fakeClock;
  if (write(f.joined[1], "", 1) != 1) __builtin_trap();
  if (!joined && !(whereIs(f.guest) == own)) __builtin_trap();
  if (joined) {
    for (int i = 0; i < frames && n->state == NET_PLAYING; i++) {
      g_now += tick;
      uint16_t p1, p2;
      if (net_next_frame(n, static_cast<uint16_t>(i), &p1, &p2)) net_after_frame(n, f.guest);
    }
  }
  checkShown(n->status);
  char text[512];
  net_join_failure_text(n, address.c_str(), text, sizeof text);
  checkShown(text);
  net_close(n);
  host.join();
  if (joined && script.caughtUp) g_caughtUp++;
  char sink[16];
  while (read(f.joined[0], sink, sizeof sink) > 0) {
  }
  return 0;
}
