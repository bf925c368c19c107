// The title of a guest the host holds for its reserve (MSG_HELD) counts down
// as it waits, from the seconds until its turn has the reserve's visit (its
// hello's own wait included), not the debt's alone. On the test's clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "own_guest.h"

namespace {

using adv::g_now;

// The numbers of "the game begins within N s" its title showed, in order
// (each once), and when its game began, from its first step.
struct Countdown {
  std::vector<uint32_t> shown;
  uint32_t shownAt = 0;  // when it first showed one, from its first step
  uint32_t inAt = 0;
  std::string log;
};

Countdown runCountdown(uint32_t debtMs, std::string* told = nullptr) {
  Countdown r;
  testing::internal::CaptureStdout();
  {
    adv::Host host;
    own::Proxy proxy(0x7F000002, host.port, adv::kbits(20000, 20));
    own::Friend guest(proxy.address());
    own::g_proxy = &proxy;
    host.n->host.round_trip = own::roundTrip;
    adm_spend_waits(&host.n->host.admit, NET_RESERVE_MS + debtMs, g_now);
    const uint32_t t0 = g_now;
    for (uint32_t k = 0; g_now - t0 < 30000 && !guest.playing && guest.told.empty(); k++) {
      g_now += k % 3 == 2 ? 16 : 17;
      host.frame();
      proxy.move();
      guest.step();
      const std::string status = guest.n->status;
      const size_t at = status.find("the game begins within ");
      if (at == std::string::npos) continue;
      const auto n = static_cast<uint32_t>(std::stoul(status.substr(at + 23)));
      if (r.shown.empty()) r.shownAt = g_now - t0;
      if (r.shown.empty() || r.shown.back() != n) r.shown.push_back(n);
    }
    if (guest.playing) r.inAt = guest.joinedAt - t0;
    if (told && !guest.told.empty()) *told = guest.told[0];
  }
  r.log = testing::internal::GetCapturedStdout();
  return r;
}

std::string shownText(const Countdown& r) {
  std::string s;
  for (uint32_t n : r.shown) s += std::to_string(n) + " ";
  return s + "(shown at " + std::to_string(r.shownAt) + " ms, in at " + std::to_string(r.inAt) + " ms)";
}

}  // namespace

// A debt of 20 ms is paid in 300 ms, but a turn in a debt waits for its
// hello to be NET_TURN_WAIT_MS old: "within 3 s", then 2, then 1, and the
// game begins by then. A debt of 400 ms is paid in 6 s: from 6 down.
TEST(HeldCountdown, CountsDownFromTheTurnsSecondsToTheGame) {
  struct Case {
    uint32_t debtMs, from;
  };
  for (const Case c : {Case{20, 3}, Case{400, 6}}) {
    SCOPED_TRACE(c.debtMs);
    const Countdown r = runCountdown(c.debtMs);
    printf("a debt of %u ms: %s\n", c.debtMs, shownText(r).c_str());
    ASSERT_FALSE(r.shown.empty()) << r.log;
    EXPECT_EQ(r.shown.front(), c.from) << shownText(r) << "\n" << r.log;
    std::vector<uint32_t> down;
    for (uint32_t n = c.from; n >= 1; n--) down.push_back(n);
    EXPECT_EQ(r.shown, down) << shownText(r) << "\n" << r.log;
    // In within what it was told (a pass of the loop past it at most).
    EXPECT_GT(r.inAt, r.shownAt) << r.log;
    EXPECT_LE(r.inAt - r.shownAt, c.from * 1000 + 50) << shownText(r) << "\n" << r.log;
  }
}

// A debt the guest's own wait would end in (1.3 s, paid in 19.5 s) holds no
// promise: it is told at once when to come back, never first that its game
// begins within some seconds.
TEST(HeldCountdown, AGuestWhoseWaitEndsBeforeTheDebtIsPaidIsToldWhenToComeBackNeverThatItsGameBegins) {
  std::string told;
  const Countdown r = runCountdown(NET_TURN_MS, &told);
  printf("a debt of %u ms: %s; told: %s\n", NET_TURN_MS, shownText(r).c_str(), told.c_str());
  EXPECT_TRUE(r.shown.empty()) << shownText(r) << "\n" << r.log;
  EXPECT_EQ(told.find("the host is not taking new players for "), 0u) << told << "\n" << r.log;
  EXPECT_EQ(r.log.find("the game begins within"), std::string::npos) << r.log;
}
