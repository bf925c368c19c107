// The game's own guest held for the host's reserve's debt hears so at once,
// with when its game begins, and its title says it while it waits; a guest
// that did not say it reads that word (an earlier build) hears nothing of it
// and is held as before. All on the test's clock.

#include <gtest/gtest.h>

#include <string>

#include "own_guest.h"

namespace {

using adv::g_now;

struct Held {
  std::string firstStatus;  // the guest's status when it first named the hold
  uint32_t namedAt = 0;     // then, from its first step
  uint32_t inAt = 0;        // when its game began, from its first step
  std::string log;
};

// The game's own guest on a near line (20 ms each way, 20 Mbit/s) to a host that has
// just spent `spentMs` of its reserve as it comes.
Held runHeld(uint32_t spentMs, bool saysItReads) {
  Held r;
  testing::internal::CaptureStdout();
  {
    adv::Host host;
    own::Proxy proxy(0x7F000002, host.port, adv::kbits(20000, 20));
    own::Friend guest(proxy.address());
    own::g_proxy = &proxy;
    host.n->host.round_trip = own::roundTrip;
    if (!saysItReads) proxy.tellsDropped = true;
    adm_spend_waits(&host.n->host.admit, spentMs, g_now);
    const uint32_t t0 = g_now;
    for (uint32_t k = 0; g_now - t0 < 20000 && !guest.playing; k++) {
      g_now += k % 3 == 2 ? 16 : 17;
      host.frame();
      proxy.move();
      guest.step();
      const std::string status = guest.n->status;
      if (!r.namedAt && status.find("short of time") != std::string::npos) r.firstStatus = status, r.namedAt = g_now - t0;
    }
    if (guest.playing) r.inAt = guest.joinedAt - t0;
  }
  r.log = testing::internal::GetCapturedStdout();
  return r;
}

}  // namespace

TEST(HeldForTheDebt, TheGuestIsToldAtOnceWhenItsGameBeginsAndItsTitleSaysSo) {
  // 200 ms of debt comes back at 1 ms each 15 ms of play: in 3,000 ms. The
  // guest's state and confirmation take well under a second on this line,
  // so the host tells it "within 3 s" and its game begins 3 s after it came.
  const Held r = runHeld(NET_RESERVE_MS + 200, true);
  EXPECT_EQ(r.firstStatus, "connecting ... - the host is short of time for new guests; the game begins within 3 s")
      << r.log;
  EXPECT_LT(r.namedAt, 1000u) << r.log;
  EXPECT_NE(r.log.find("online: the host is short of time for new guests: the game begins within 3 s"),
            std::string::npos)
      << r.log;
  EXPECT_GE(r.inAt, 3000u) << r.log;
  EXPECT_LE(r.inAt, 3500u) << r.log;
}

TEST(HeldForTheDebt, AGuestThatDidNotSayItReadsTheWordIsHeldAsBeforeAndHearsNothing) {
  const Held r = runHeld(NET_RESERVE_MS + 200, false);
  EXPECT_EQ(r.namedAt, 0u) << r.firstStatus << "\n" << r.log;
  EXPECT_EQ(r.log.find("short of time"), std::string::npos) << r.log;
  EXPECT_GE(r.inAt, 3000u) << r.log;
  EXPECT_LE(r.inAt, 3500u) << r.log;
}

TEST(HeldForTheDebt, WithTheReserveFullNothingIsSaidAndTheGameBeginsAtOnce) {
  const Held r = runHeld(0, true);
  EXPECT_EQ(r.namedAt, 0u) << r.firstStatus << "\n" << r.log;
  EXPECT_GT(r.inAt, 0u) << r.log;
  EXPECT_LT(r.inAt, 1000u) << r.log;
}
