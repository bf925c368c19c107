// libFuzzer target: a guest joining a host whose bytes are the input, over a
// real loopback connection, then playing on while the clock moves. The
// first bytes choose what comes ahead of the raw rest: a genuine state of
// the same game (the delay byte and a few patches from the input), and the
// host's word that takes the guest in. Everything the guest reads of the
// host goes through net_join and net_next_frame, whatever kinds of message
// they handle.

#include <fuzzer/FuzzedDataProvider.h>

#include <thread>

#include "fuzz_net.h"

using namespace fuzznet;

namespace {

struct Fixture {
  Snes* guest = newMachine();
  std::vector<uint8_t> hostState;
  PlatSocket listener = plat_tcp_socket();
  int port = 0;
  Fixture() {
    setUp();
    Snes* host = newMachine();
    for (int i = 0; i < 20000; i++) snes_cpuIdle(host, false);
    hostState.resize(static_cast<size_t>(snes_saveState(host, nullptr)));
    snes_saveState(host, hostState.data());
    snes_free(host);
    if (!plat_bind(listener, 0x7F000001, 0) || !plat_listen(listener, 4)) __builtin_trap();
    port = plat_local_port(listener);
    // A guest that never connects leaves the host's side waiting this long.
    plat_set_recv_timeout(listener, 5000);
  }
};

// The host's side: takes the connection, sends the script, says no more,
// and reads whatever the guest sends until it closes.
void serve(PlatSocket listener, const std::vector<uint8_t>* script) {
  const int s = accept(listener, nullptr, nullptr);
  if (s < 0) return;
  size_t done = 0;
  while (done < script->size()) {
    ssize_t r = send(s, script->data() + done, script->size() - done, MSG_NOSIGNAL);
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  shutdown(s, SHUT_WR);
  uint8_t buf[4096];
  while (recv(s, buf, sizeof buf, 0) > 0) {
  }
  close(s);
}

Net g_net;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  FuzzedDataProvider in(data, size);
  const uint8_t flags = in.ConsumeIntegral<uint8_t>();
  std::vector<uint8_t> script;
  if (flags & 1) {
    std::vector<uint8_t> payload(1 + f.hostState.size());
    payload[0] = flags & 2 ? in.ConsumeIntegral<uint8_t>() : static_cast<uint8_t>(NET_DEFAULT_DELAY);
    memcpy(payload.data() + 1, f.hostState.data(), f.hostState.size());
    const int patches = flags & 4 ? in.ConsumeIntegralInRange<int>(0, 8) : 0;
    for (int i = 0; i < patches; i++) {
      const size_t at = in.ConsumeIntegralInRange<size_t>(1, payload.size() - 1);
      payload[at] = in.ConsumeIntegral<uint8_t>();
    }
    script = message(MSG_STATE, payload.data(), static_cast<uint32_t>(payload.size()));
    if (flags & 8) {
      const std::vector<uint8_t> joined = message(MSG_JOINED, nullptr, 0);
      script.insert(script.end(), joined.begin(), joined.end());
    }
  }
  const int frames = in.ConsumeIntegralInRange<int>(0, 64);
  const uint32_t tick = in.ConsumeIntegralInRange<uint32_t>(0, 3000);
  const std::vector<uint8_t> rest = in.ConsumeRemainingBytes<uint8_t>();
  script.insert(script.end(), rest.begin(), rest.end());

  g_now += 1000000;
  std::thread host(serve, f.listener, &script);
  Net* n = &g_net;
  const std::string address = "127.0.0.1:" + std::to_string(f.port);
  if (net_join(n, address.c_str(), f.guest, 2000)) {
    for (int i = 0; i < frames && n->state == NET_PLAYING; i++) {
      g_now += tick;
      uint16_t p1, p2;
      if (net_next_frame(n, static_cast<uint16_t>(i), &p1, &p2)) net_after_frame(n, f.guest);
    }
  }
  char text[512];
  net_join_failure_text(n, address.c_str(), text, sizeof text);
  net_close(n);
  host.join();
  return 0;
}
