// libFuzzer target: a host waiting for a guest, then playing with one, and
// what up to eight peers send it over real loopback connections. The input
// is a script: each step connects a peer, sends a genuine hello, raw bytes,
// a genuine answer to the state or a genuine input, moves the clock, or
// closes a peer; after each the host polls (or plays a frame once a guest is
// in). Every connection and every byte goes through net_host_poll and
// net_next_frame, whatever kinds of message they handle.

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_net.h"

using namespace fuzznet;

namespace {

// A peer's end: what it has received, and of the lockstep, the frame of its
// next input.
struct Peer {
  int sock = -1;
  std::vector<uint8_t> got;
  uint32_t nextFrame = 0;
  bool answered = false;
};

// The state message at the start of what a peer received, once whole: its
// payload's hash and the delay it names.
bool stateOf(const Peer& p, uint32_t* hash, uint8_t* delay) {
  if (p.got.size() < 6 || p.got[0] != MSG_STATE) return false;
  const uint32_t len = get32(p.got.data() + 1);
  if (p.got.size() - 5 < len || len == 0) return false;
  *hash = fnv1a32(p.got.data() + 5, len);
  *delay = p.got[5];
  return true;
}

Net g_net;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setUp(), true);
  (void)ready;
  static Snes* snes = newMachine();
  FuzzedDataProvider in(data, size);
  Net* n = &g_net;
  // Far past the last run: every bound of it has run out.
  g_now += 1000000;
  if (!net_host_listen(n, 0, in.ConsumeIntegralInRange<int>(NET_MIN_DELAY, NET_MAX_DELAY))) __builtin_trap();
  Peer peers[8];
  std::vector<int> crowd;  // connections that never say a word
  for (int step = 0; step < 256 && in.remaining_bytes() > 0; step++) {
    const uint8_t op = in.ConsumeIntegral<uint8_t>();
    Peer& p = peers[op & 7];
    switch (op >> 3) {
      case 0:
      case 1:
        if (p.sock < 0) {
          p = Peer{};
          p.sock = connectTo(n->port);
        }
        break;
      case 2:
      case 3:
        if (p.sock >= 0) {
          const std::vector<uint8_t> h = hello();
          sendSome(p.sock, h.data(), h.size());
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
      case 9: {
        // The state's confirmation, or (a guest of the first handshake) the
        // first input.
        uint32_t hash;
        uint8_t delay;
        if (p.sock < 0 || p.answered || !stateOf(p, &hash, &delay)) break;
        uint8_t payload[6];
        std::vector<uint8_t> m;
        if (op >> 3 == 8) {
          put32(payload, hash);
          m = message(MSG_HAVE_STATE, payload, 4);
          p.nextFrame = delay;
        } else {
          put32(payload, delay);
          payload[4] = payload[5] = 0;
          m = message(MSG_INPUT, payload, 6);
          p.nextFrame = delay + 1u;
        }
        p.answered = true;
        sendSome(p.sock, m.data(), m.size());
        break;
      }
      case 10:
      case 11: {
        // The lockstep's next input.
        if (p.sock < 0 || !p.answered) break;
        uint8_t payload[6];
        put32(payload, p.nextFrame++);
        const uint16_t buttons = in.ConsumeIntegral<uint16_t>();
        payload[4] = static_cast<uint8_t>(buttons);
        payload[5] = static_cast<uint8_t>(buttons >> 8);
        const std::vector<uint8_t> m = message(MSG_INPUT, payload, 6);
        sendSome(p.sock, m.data(), m.size());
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
        for (int k = 0; k < NET_MAX_PENDING && crowd.size() < 40; k++) crowd.push_back(connectTo(n->port));
        break;
      default:
        break;
    }
    for (Peer& q : peers)
      if (q.sock >= 0) drain(q.sock, &q.got);
    for (int s : crowd)
      if (s >= 0) drain(s);
    if (n->state == NET_HOST_WAITING) {
      net_host_poll(n, snes);
    } else if (n->state == NET_PLAYING) {
      uint16_t p1, p2;
      if (net_next_frame(n, static_cast<uint16_t>(step), &p1, &p2)) net_after_frame(n, snes);
    }
  }
  net_close(n);
  for (Peer& q : peers)
    if (q.sock >= 0) close(q.sock);
  for (int s : crowd)
    if (s >= 0) close(s);
  return 0;
}
