// What the game's own guest says of a state that came too slowly: what held
// it, a host that began to send it late or the line from its first bytes on,
// and a stopped connection only where bytes stopped coming once they began.
// A host of the test sends a state of 300,000 bytes, on the test's clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adversary.h"
#include "tiny_machine.h"
#include "../support/game_port.h"

namespace {

using adv::g_now;

struct LateHost {
  PlatSocket ls = PLAT_NO_SOCKET, us = PLAT_NO_SOCKET, c = PLAT_NO_SOCKET;
  int port = 0;
  std::vector<uint8_t> state = adv::wireMsg(MSG_STATE, std::vector<uint8_t>(300000, 3));
  uint32_t waitMs = 0;          // after the hello, before the first byte
  size_t perPass = 0;           // then this much every 17 ms
  uint32_t stopFrom = 0, stopMs = 0;  // a stop this long, this far into the state
  uint32_t helloAt = 0;
  size_t sent = 0, hello = 0;
  LateHost() {
    const GamePort g = openGamePort(adv::kHostIp);
    ls = g.tcp, us = g.udp, port = g.port;
    plat_set_nonblocking(ls, true);
  }
  ~LateHost() {
    for (PlatSocket s : {ls, us, c})
      if (s != PLAT_NO_SOCKET) plat_close(s);
  }
  void step() {
    if (c == PLAT_NO_SOCKET && (c = plat_accept(ls)) != PLAT_NO_SOCKET) plat_set_nonblocking(c, true);
    if (c == PLAT_NO_SOCKET) return;
    uint8_t buf[64];
    size_t got = 0;
    if (hello < 17 && plat_recv(c, buf, std::min<size_t>(sizeof buf, 17 - hello), &got) == PLAT_IO_OK &&
        (hello += got) == 17)
      helloAt = g_now;
    if (hello < 17 || g_now - helloAt < waitMs) return;
    const uint32_t into = g_now - helloAt - waitMs;
    if (into >= stopFrom && into < stopFrom + stopMs) return;
    size_t done = 0;
    if (sent < state.size() && plat_send(c, state.data() + sent, std::min(perPass, state.size() - sent), &done) == PLAT_IO_OK)
      sent += done;
  }
};

int twentyMs(PlatSocket) { return 40; }

// The guest's words for its join, failed at the end of its wait.
std::string joinedWith(LateHost* host) {
  uint32_t (*oldClock)() = net_clock;
  const uint32_t oldRom = net_rom_crc;
  g_now = 1000000;
  net_clock = adv::clockNow;
  net_rom_crc = adv::kRom;
  Snes* machine = tinyMachine();
  NetGuest g;
  g.round_trip = twentyMs;
  std::string why = "(not failed)";
  testing::internal::CaptureStdout();
  if (net_guest_begin(&g, ("127.0.0.1:" + std::to_string(host->port)).c_str(), machine, NET_CONNECT_MS))
    for (int pass = 0; pass < 30 * 60; pass++) {
      g_now += 17;
      host->step();
      const NetGuestPhase phase = net_guest_step(&g, machine, 0);
      if (phase == GUEST_FAILED) why = g.why;
      if (phase == GUEST_FAILED || phase == GUEST_IN) break;
    }
  const std::string out = testing::internal::GetCapturedStdout();
  snes_free(machine);
  net_clock = oldClock;
  net_rom_crc = oldRom;
  return why;
}

// 28 KB/s brings the 293 KiB in some 10.5 s, in time from a hello; 14 KB/s
// in 21 s, never.
TEST(StateWords, AStateThatCameTooSlowlyIsToldByWhatHeldItAndAStopOnlyOnceBytesCame) {
  const struct {
    const char* what;
    uint32_t waitMs;
    size_t perPass;
    uint32_t stopFrom, stopMs;
    const char* told;  // how the words begin
  } cases[] = {
      {"the host waits 7 s, then 28 KB/s", 7000, 480, 0, 0,
       "the host began to send the game's state 7 s after this side's hello ("},
      {"the host waits 3 s, then 14 KB/s", 3000, 240, 0, 0, "the host's line is too slow for the game's state ("},
      {"at once, 14 KB/s", 0, 240, 0, 0, "the host's line is too slow for the game's state ("},
      {"the host waits 2 s, then 28 KB/s stopped for 6 s after 2 s", 2000, 480, 2000, 6000,
       "the connection stopped for 6 s while the game's state came ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LateHost host;
    host.waitMs = c.waitMs, host.perPass = c.perPass, host.stopFrom = c.stopFrom, host.stopMs = c.stopMs;
    const std::string why = joinedWith(&host);
    EXPECT_EQ(why.rfind(c.told, 0), 0u) << why;
  }
}

}  // namespace
