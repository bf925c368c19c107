// libFuzzer target: a host waiting for a guest while its game runs, catching
// one up, then playing with it, and what up to eight peers send it over real
// loopback connections and datagrams. The input is a script: each step
// connects a peer (of a kind the input chooses: one that asks to be caught
// up first, answers its state and says it caught up by itself, as a guest
// of this build does), asks with a genuine or a raw datagram, sends a
// genuine hello, raw bytes, a genuine answer to the state, its count of the
// frames caught up or a genuine input, runs a few frames of the host's game,
// moves the clock, or closes a peer; after each the host polls (or plays a
// frame once a guest is in), as the play loop does between its frames.
// Every connection, datagram and byte goes through net_host_poll and
// net_next_frame, whatever kinds of message they handle.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "fuzz_net.h"

using namespace fuzznet;

namespace {

// What a peer does by itself, as a guest of this build does.
enum PeerWays : uint8_t {
  ASKS = 1,        // asks to be caught up before it connects
  ANSWERS = 2,     // confirms its state once it is whole
  CATCHES_UP = 4,  // says it caught up once it has every frame the host sent
};

// A peer's end: what it has received and read of it, and of the lockstep,
// the frame of its next input.
struct Peer {
  int sock = -1;
  uint8_t ways = 0;
  std::vector<uint8_t> got;
  size_t read = 0;  // the whole messages of got read so far
  bool state = false, joined = false;
  uint32_t hash = 0;  // of the state message's payload
  uint8_t delay = 0;  // the delay the state names
  uint32_t ran = 0, sent = 0;  // catch-up frames received, and the count the last one names
  uint32_t nextFrame = 0;
  bool answered = false, caughtUp = false;
};

// Reads the whole messages that came since the last look. What a guest of
// this build takes from a host must hold: the state names the host's
// delay, the frames of the catch-up come in order, each naming no fewer
// sent than came, and the start names the frames that came.
void hear(Peer& p, int delay) {
  while (p.got.size() - p.read >= 5) {
    const uint8_t* m = p.got.data() + p.read;
    const uint32_t len = get32(m + 1);
    if (p.got.size() - p.read - 5 < len) return;
    if (m[0] == MSG_STATE && p.read == 0 && len) {
      p.state = true;
      p.hash = stateHash(m + 5, len);
      p.delay = m[5];
      if (p.delay != delay) __builtin_trap();
    } else if (m[0] == MSG_JOINED) {
      p.joined = true;
    } else if (m[0] == MSG_CATCH_UP && len == 12) {
      if (get32(m + 5) != p.ran || get32(m + 13) <= p.ran) __builtin_trap();
      p.ran++;
      p.sent = get32(m + 13);
    } else if (m[0] == MSG_START && len == 4 && get32(m + 5) != p.ran) {
      __builtin_trap();
    }
    p.read += 5 + len;
  }
}

// The host's answers to a peer's questions: each names this game and is no
// larger than an answer, and none comes without a question of this game.
void hearAnswers(PlatSocket s, int* questions) {
  uint8_t a[64];
  size_t got = 0;
  uint32_t from = 0;
  while (plat_recvfrom(s, a, sizeof a, &got, &from))
    if (got != 12 || memcmp(a, "QVZ3CAN!", 8) != 0 || get32(a + 8) != kRomCrc || --*questions < 0) __builtin_trap();
}

void sendMessage(Peer& p, uint8_t type, const uint8_t* payload, uint32_t len) {
  const std::vector<uint8_t> m = message(type, payload, len);
  sendSome(p.sock, m.data(), m.size());
}

// The state's confirmation, or (a guest of the first handshake) the first
// input.
void answerState(Peer& p, bool firstInput) {
  if (p.sock < 0 || p.answered || !p.state) return;
  uint8_t payload[6] = {};
  if (firstInput) {
    put32(payload, p.delay);
    sendMessage(p, MSG_INPUT, payload, 6);
    p.nextFrame = p.delay + 1u;
  } else {
    put32(payload, p.hash);
    sendMessage(p, MSG_HAVE_STATE, payload, 4);
    p.nextFrame = p.delay;
  }
  p.answered = true;
}

void sayCaughtUp(Peer& p) {
  if (p.sock < 0 || p.caughtUp || !p.joined) return;
  uint8_t payload[4];
  put32(payload, p.ran);
  sendMessage(p, MSG_CAUGHT_UP, payload, 4);
  p.caughtUp = true;
}

// The host's machine runs on from run to run: what the host does depends
// only on whether a frame ran between two polls, and on the buttons.
struct Host {
  Snes* snes = newMachine();
  PlatSocket asks[8];  // each peer's datagrams
  Host() {
    setUp();
    atexit(reportCaughtUp);
    for (PlatSocket& s : asks) s = udpSocket();
  }
};

Net g_net;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host h;
  FuzzedDataProvider in(data, size);
  Net* n = &g_net;
  // Far past the last run: every bound of it has run out.
  g_now += 1000000;
  // The host's answers (a full socket drops the rest of a run's).
  for (PlatSocket s : h.asks) drainDatagrams(s);
  const int delay = in.ConsumeIntegralInRange<int>(NET_MIN_DELAY, NET_MAX_DELAY);
  if (!net_host_listen(n, 0, delay)) __builtin_trap();
  Peer peers[8];
  std::vector<int> crowd;  // connections that never say a word
  int questions[8] = {};  // of this game, from each peer's datagrams
  bool sent[8] = {};       // a datagram at all
  auto datagram = [&](int i, const std::vector<uint8_t>& d) {
    const std::vector<uint8_t> q = question(plat_local_port(h.asks[i]));
    if (d == q) questions[i]++;
    sent[i] = true;
    plat_sendto(h.asks[i], d.data(), d.size(), 0x7F000001, n->host.port);
  };
  auto ask = [&](int i) { datagram(i, question(plat_local_port(h.asks[i]))); };
  // What the peers received, their own answers, and the host's poll or
  // lockstep frame.
  auto pump = [&](uint16_t step) {
    for (int k = 0; k < 8; k++)
      if (sent[k]) hearAnswers(h.asks[k], &questions[k]);
    for (Peer& q : peers) {
      if (q.sock < 0) continue;
      drain(q.sock, &q.got);
      hear(q, delay);
      if (q.ways & ANSWERS) answerState(q, false);
      if (q.ways & CATCHES_UP && q.ran && q.ran == q.sent) sayCaughtUp(q);
    }
    for (int s : crowd)
      if (s >= 0) drain(s);
    if (n->state == NET_HOST_WAITING) {
      auto said = [](const Peer& q) { return q.caughtUp; };
      if (net_host_poll(n, h.snes) && std::any_of(peers, peers + 8, said)) g_caughtUp++;
    } else if (n->state == NET_PLAYING) {
      uint16_t p1, p2;
      if (net_next_frame(n, step, &p1, &p2)) net_after_frame(n, h.snes);
    }
  };
  for (int step = 0; step < 256 && in.remaining_bytes() > 0; step++) {
    const uint8_t op = in.ConsumeIntegral<uint8_t>();
    const int i = op & 7;
    Peer& p = peers[i];
    switch (op >> 3) {
      case 0:
      case 1:
        if (p.sock < 0) {
          p = Peer{};
          // A byte of 0: all a guest of this build does by itself.
          p.ways = static_cast<uint8_t>(~in.ConsumeIntegral<uint8_t>());
          if (p.ways & ASKS) ask(i);
          p.sock = connectTo(n->host.port);
        }
        break;
      case 2:
      case 3:
        if (p.sock >= 0) {
          const std::vector<uint8_t> m = hello();
          sendSome(p.sock, m.data(), m.size());
        }
        break;
      case 4:
      case 5:
      case 6:
      case 7: {
        const std::vector<uint8_t> raw = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
        if (p.sock >= 0) sendSome(p.sock, raw.data(), raw.size());
        break;
      }
      case 8:
      case 9:
        answerState(p, op >> 3 == 9);
        break;
      case 10:
      case 11: {
        // The lockstep's next input.
        if (p.sock < 0 || !p.answered) break;
        uint8_t payload[6];
        put32(payload, p.nextFrame++);
        const uint16_t buttons = in.ConsumeIntegral<uint16_t>();
        payload[4] = static_cast<uint8_t>(buttons);
        payload[5] = static_cast<uint8_t>(buttons >> 8);
        sendMessage(p, MSG_INPUT, payload, 6);
        break;
      }
      case 12:
        g_now += in.ConsumeIntegralInRange<uint32_t>(0, 1000);
        break;
      case 13:
        g_now += in.ConsumeIntegralInRange<uint32_t>(0, 30000);
        break;
      case 14:
        if (p.sock >= 0) shutdown(p.sock, SHUT_WR);
        break;
      case 15:
        if (p.sock >= 0) close(p.sock);
        p = Peer{};
        break;
      case 16:
        // A crowd that takes every place and says nothing.
        for (int k = 0; k < NET_MAX_PENDING && crowd.size() < 40; k++) crowd.push_back(connectTo(n->host.port));
        break;
      case 17:
        ask(i);
        break;
      case 18: {
        // A raw datagram; as long as a question, it names this peer's port for
        // the answer, so that none goes to a stranger's.
        std::vector<uint8_t> raw = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 32));
        const int back = plat_local_port(h.asks[i]);
        if (raw.size() >= 14) raw[12] = static_cast<uint8_t>(back), raw[13] = static_cast<uint8_t>(back >> 8);
        datagram(i, raw);
        break;
      }
      case 19:
        sayCaughtUp(p);
        break;
      case 20:
      case 21:
      case 22:
      case 23: {
        // A few of the host's frames at the console's pace, polled between
        // them; none while the game waits at a state's frame.
        const int frames = in.ConsumeIntegralInRange<int>(1, 4);
        for (int f = 0; f < frames && n->state == NET_HOST_WAITING; f++) {
          const uint16_t p1 = in.ConsumeIntegral<uint16_t>(), p2 = in.ConsumeIntegral<uint16_t>();
          if (!net_host_holds(n)) {
            for (int b = 0; b < 12; b++) {
              snes_setButtonState(h.snes, 1, b, (p1 >> b) & 1);
              snes_setButtonState(h.snes, 2, b, (p2 >> b) & 1);
            }
            snes_runFrame(h.snes);
          }
          g_now += 16;
          pump(static_cast<uint16_t>(step));
        }
        break;
      }
      default:
        break;
    }
    pump(static_cast<uint16_t>(step));
  }
  // The peers are done: a host that says goodbye reads its partner's bytes
  // until the partner closes its side.
  for (Peer& q : peers)
    if (q.sock >= 0) shutdown(q.sock, SHUT_WR);
  net_close(n);
  for (Peer& q : peers)
    if (q.sock >= 0) close(q.sock);
  for (int s : crowd)
    if (s >= 0) close(s);
  return 0;
}
