// The box a player sees when a join fails: "No answer from the host, or it
// runs a different ROM." only where that may be true; where the host
// answered, what it said (or what this side saw) in that line's place.

#include <gtest/gtest.h>

#include <string>

#include "own_guest.h"

namespace {

using adv::g_now;

// A host of the test: reads the hello, sends `reply` and closes.
struct ScriptedHost {
  PlatSocket ls = PLAT_NO_SOCKET, c = PLAT_NO_SOCKET;
  int port = 0;
  std::vector<uint8_t> reply, hello;
  bool replied = false;
  explicit ScriptedHost(std::vector<uint8_t> r) : reply(std::move(r)) {
    ls = plat_tcp_socket();
    EXPECT_TRUE(plat_bind(ls, adv::kHostIp, 0));
    port = plat_local_port(ls);
    EXPECT_TRUE(plat_listen(ls, 4));
    plat_set_nonblocking(ls, true);
  }
  virtual ~ScriptedHost() {
    for (PlatSocket s : {ls, c})
      if (s != PLAT_NO_SOCKET) plat_close(s);
  }
  virtual void step() {
    if (c == PLAT_NO_SOCKET && (c = plat_accept(ls)) != PLAT_NO_SOCKET) plat_set_nonblocking(c, true);
    if (c == PLAT_NO_SOCKET || replied) return;
    uint8_t buf[32];
    size_t got = 0;
    while (hello.size() < 17 && plat_recv(c, buf, 17 - hello.size(), &got) == PLAT_IO_OK) hello.insert(hello.end(), buf, buf + got);
    if (hello.size() < 17) return;
    size_t sent = 0, done = 0;
    while (sent < reply.size() && plat_send(c, reply.data() + sent, reply.size() - sent, &done) == PLAT_IO_OK) sent += done;
    plat_close(c);
    c = PLAT_NO_SOCKET;
    replied = true;
  }
};

std::vector<uint8_t> bye(const char* words) { return adv::wireMsg(MSG_BYE, std::vector<uint8_t>(words, words + strlen(words))); }

// The box after a join of the game's guest, a step a pass on the test's clock, to `address`.
std::string boxAfterJoin(ScriptedHost* host, const std::string& address, NetRoundTrip roundTrip = nullptr) {
  uint32_t (*const oldClock)() = net_clock;
  g_now = 1000000;
  net_clock = adv::clockNow;
  Snes* machine = snes_init();
  static std::vector<uint8_t> rom = tinyRom();
  EXPECT_TRUE(snes_loadRom(machine, rom.data(), static_cast<int>(rom.size())));
  Net* n = new Net{};
  NetGuest join;
  join.round_trip = roundTrip;
  testing::internal::CaptureStdout();
  NetGuestPhase phase = GUEST_FAILED;
  if (net_join_begin(n, &join, address.c_str(), machine, 2000)) phase = GUEST_ASK;
  if (phase == GUEST_ASK)
    for (int pass = 0; pass < 40 * 60 && phase != GUEST_FAILED && phase != GUEST_IN; pass++) {
      g_now += 17;
      if (host) host->step();
      phase = net_join_step(n, &join, machine, 0);
    }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(phase, GUEST_FAILED) << out;
  char text[600];
  net_join_failure_text(n, "192.0.2.7:7845", text, sizeof text);
  net_close(n);
  delete n;
  snes_free(machine);
  net_clock = oldClock;
  return text;
}

TEST(RefusalBox, SaysNoAnswerOnlyWhereItMayBeTrueAndElseWhatTheHostSaid) {
  const std::string plain =
      "Could not join the game at 192.0.2.7:7845.\nNo answer from the host, or it runs a different ROM.\nPlaying offline.";
  auto box = [](const char* line) { return std::string("Could not join the game at 192.0.2.7:7845.\n") + line + "\nPlaying offline."; };
  std::vector<uint8_t> cutOff = adv::wireMsg(MSG_STATE, std::vector<uint8_t>(100, 3));
  adv::put32(cutOff.data() + 1, 100000);
  struct Case {
    const char* what;
    std::vector<uint8_t> reply;
    std::string shown;
  } cases[] = {
      {"closed at once", {}, plain},
      {"a different ROM", bye("the host runs a different ROM"), plain},
      {"words this build does not know", bye("go away"), plain},
      {"in a game with another", bye("the host is in a game with another player"),
       box("The host is in a game with another player.")},
      {"not taking new players", bye("the host is not taking new players for 12 s"),
       box("The host is not taking new players for 12 s.")},
      {"cut off", cutOff, box("The connection was cut off before the whole game had arrived.")},
      // The host sees only its own side: the slow line may be either.
      {"a line too slow",
       bye("the host dropped this player before the game began (the host's line is too slow for the game's state)"),
       box("The host dropped this player before the game began (the host's line is too slow for the game's state).\n"
           "The slow line may be this PC's as well as the host's.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHost host(c.reply);
    EXPECT_EQ(boxAfterJoin(&host, "127.0.0.1:" + std::to_string(host.port)), c.shown);
  }
  // Nothing listens on the port: no answer.
  int port = 0;
  {
    ScriptedHost gone({});
    port = gone.port;
  }
  EXPECT_EQ(boxAfterJoin(nullptr, "127.0.0.1:" + std::to_string(port)), plain);
  // What this side could not even try: its reason, in that line's place.
  EXPECT_EQ(boxAfterJoin(nullptr, "127.0.0.1:99999"), box("\"99999\" is not a port number (1 to 65535)."));
}

// A state that comes too slowly is told by what held it back, as this side
// saw it: a line cut for 5 s, a round trip of 1.9 s that holds TCP back
// (the round trip is what this side's TCP measured), else the host's line.
// The host sends a state of 300,000 bytes at 14 KB/s (all of it would take
// 21 s, more than the 15 s this side waits), or at 28 KB/s cut for 5 s.
TEST(RefusalBox, AStateTooSlowSaysWhetherALineCutARoundTripOrARateHeldItBack) {
  struct PacedHost : ScriptedHost {
    size_t perStep = 0, sent = 0;
    uint32_t startedAt = 0, pauseFrom = 0, pauseMs = 0;
    using ScriptedHost::ScriptedHost;
    void step() override {
      if (c == PLAT_NO_SOCKET && (c = plat_accept(ls)) != PLAT_NO_SOCKET) plat_set_nonblocking(c, true), startedAt = g_now;
      if (c == PLAT_NO_SOCKET) return;
      const uint32_t at = g_now - startedAt;
      if (at >= pauseFrom && at < pauseFrom + pauseMs) return;
      size_t done = 0;
      if (sent < reply.size() && plat_send(c, reply.data() + sent, std::min(perStep, reply.size() - sent), &done) == PLAT_IO_OK)
        sent += done;
    }
  };
  struct Case {
    const char* what;
    int roundTrip;
    size_t perStep;
    uint32_t pauseFrom, pauseMs;
    const char* shown;
  } cases[] = {
      {"14 KB/s, 20 ms away", 20, 240, 0, 0, "The host's line is too slow for the game's state ("},
      {"14 KB/s, 950 ms each way", 1900, 240, 0, 0, "A 1900 ms round trip is too long for the game's state ("},
      {"28 KB/s, cut for 5 s", 20, 480, 2000, 5000,
       "The connection stopped for 5 s while the game's state came ("},
  };
  static int roundTrip = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    roundTrip = c.roundTrip;
    std::vector<uint8_t> state = adv::wireMsg(MSG_STATE, std::vector<uint8_t>(300000, 3));
    PacedHost host(state);
    host.perStep = c.perStep, host.pauseFrom = c.pauseFrom, host.pauseMs = c.pauseMs;
    const std::string box =
        boxAfterJoin(&host, "127.0.0.1:" + std::to_string(host.port), [](PlatSocket) { return roundTrip; });
    EXPECT_NE(box.find(c.shown), std::string::npos) << box;
    if (c.roundTrip > 1000) {
      EXPECT_NE(box.find("; a nearer host helps."), std::string::npos) << box;
    }
  }
}

}  // namespace
