// The comeback pool (BUCKET_COMEBACK, adm_comeback): what pays an address's
// next game after its own silence pays it once for each interruption, so
// that a stranger that plays and falls silent again and again from one
// address costs the host's game what the reserve and the pool's one
// comeback pay, no more; the pool's budget over minutes; and the turn that
// counts an address's credit. All on the test's clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "admission.h"
#include "trial.h"

using namespace adv;

namespace {

constexpr uint32_t kStrangers = 0x7F000A00;  // 127.0.10.0 and up
constexpr uint32_t kFriendIp = 0x7F000002;

struct Case {
  const char* name;
  std::function<void(Trial&)> make;
  uint32_t minute;  // the frames its worst minute has at least
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A stranger of this build that plays `inputs` inputs at full pace and then
// falls silent, again 10 ms after each drop, from `ips` addresses in turn;
// the friend on a clean line once the strangers have come a while, its
// tries until it is in.
void playsThenFallsSilent(Trial& t, uint32_t inputs, uint32_t ips) {
  Plan p;
  p.ip = kStrangers;
  p.ips = ips;
  p.tries = 0;
  p.retryMs = 10;
  p.playMs = 0;
  p.stopAfterInputs = inputs;
  t.strangers.push_back(p);
  t.friendPlan = friendOf(THIS_BUILD, clean(), kFriendIp);
  t.friendPlan.startMs = 100000;
  t.ms = 150000;
}

// From one address, what its silences cost the host in a minute is what the
// reserve pays (4 s full, 4 s back in a minute), the pool's (2.5 s full, 1 s
// back) for its one comeback, and its first silence's link's wait (twice,
// for the passes' rounding), as an honest friend's lid and a cut in its next
// game cost: 2,838 frames (47.3 a second; 2,512 and 2,326 when each silence
// drew the comeback again). From a new address each visit each silence is a
// first one, its link's wait its own: the host's figure of today (2,714
// frames) less a tenth, as the goal's list holds a case that misses it.
constexpr uint32_t kOneAddressMinute = 60 * (60000 - 4000 - 4000 - 2500 - 1000 - 2 * 600) / 1000;

const Case kCases[] = {
    {"AStrangerPlaysTwoSecondsAndFallsSilentFromOneAddress", [](Trial& t) { playsThenFallsSilent(t, 120, 1); },
     kOneAddressMinute},
    {"AStrangerSilentAtOnceFromOneAddress", [](Trial& t) { playsThenFallsSilent(t, 1, 1); }, kOneAddressMinute},
    {"AStrangerPlaysTwoSecondsAndFallsSilentFromANewAddressEachVisit",
     [](Trial& t) { playsThenFallsSilent(t, 120, 250); }, 2440},
};

class Comeback : public testing::TestWithParam<Case> {};

// The host's game keeps its bound in every minute, and the friend is in
// within two tries, never charged.
TEST_P(Comeback, StrangersThatFallSilentAgainAndAgainCostTheHostNoMoreThanTheirBudget) {
  Trial t;
  GetParam().make(t);
  const Verdict v = play(t);
  printf("%s: %s (%s)\n", GetParam().name, summary(v).c_str(), v.friendTold.c_str());
  if (getenv("QVZ_ADVERSARY_LOG")) printf("%s\n", v.log.c_str());
  const std::string tail = v.log.substr(v.log.size() > 3000 ? v.log.size() - 3000 : 0);
  EXPECT_GE(v.worstMinute, GetParam().minute) << summary(v) << "\n" << tail;
  EXPECT_TRUE(v.friendIn && v.friendIn <= 2) << summary(v) << "\n" << tail;
  EXPECT_FALSE(v.friendCharged) << v.friendTold << "\n" << tail;
}

INSTANTIATE_TEST_SUITE_P(Strangers, Comeback, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

constexpr uint32_t kOne = 0x0A000002;

// How a newcomer's first game ended, what its address's next game then has
// back from the pool, and the game after that (no silence between).
struct FirstEnd {
  const char* what;
  AdmVisit visit;
  uint32_t credit;      // its next game's
  bool again;           // its next game is back from a silence
};

const FirstEnd kFirstEnds[] = {
    // A silence is owed what the reserve paid, as far as the pool holds it;
    // one that cost nothing is an interruption all the same.
    {"ASilenceThatCostOneSecond", {kOne, false, NET_DROP_SILENT, 1000}, 1000, true},
    {"ASilenceThatCostTheWholeReserve", {kOne, false, NET_DROP_SILENT, NET_RESERVE_MS}, 2500, true},
    {"ASilenceThatCostNothing", {kOne, false, NET_DROP_SILENT, 0}, 0, true},
    // Anything else ends owed nothing: a pace below the floor is a link's.
    {"ADropBelowTheFloor", {kOne, false, NET_DROP_SLOW, 3000}, 0, false},
    {"ALeave", {kOne, true, NET_DROP_OTHER, 3000}, 0, false},
    {"AHangUpAfterASilence", {kOne, true, NET_DROP_SILENT, 3000}, 0, false},
};

void PrintTo(const FirstEnd& c, std::ostream* os) { *os << c.what; }

class FirstGameEnd : public testing::TestWithParam<FirstEnd> {};

TEST_P(FirstGameEnd, OwesTheNextGameWhatItsSilencePaidAndTheGameAfterNothing) {
  const FirstEnd& c = GetParam();
  NetAdmit a;
  uint32_t now = 100000;
  adm_begin(&a, now);
  adm_peer(&a, kOne, now, true);
  now += 20000;
  adm_settle(&a, c.visit, now);
  now += 3000;
  const AdmComeback next = adm_comeback(&a, kOne, now);
  EXPECT_EQ(next.credit, c.credit);
  EXPECT_EQ(next.again, c.again);
  // Taken once: the game after it, without a silence of its own, has nothing.
  now += 30000;
  adm_settle(&a, {kOne, true, NET_DROP_OTHER, 0}, now);
  EXPECT_EQ(adm_comeback(&a, kOne, now + 3000).credit, 0u);
}

INSTANTIATE_TEST_SUITE_P(Comeback, FirstGameEnd, testing::ValuesIn(kFirstEnds),
                         [](const testing::TestParamInfo<FirstEnd>& i) { return std::string(i.param.what); });

// Once for each interruption: an address back from its own silence that
// falls silent again is owed nothing for it, until the host forgets the
// first (NET_MEMORY_MS).
TEST(Comeback, AnAddressSilentAgainInItsComebackIsOwedNothingWhileTheHostRemembers) {
  NetAdmit a;
  uint32_t now = 100000;
  adm_begin(&a, now);
  adm_peer(&a, kOne, now, true);
  adm_settle(&a, {kOne, false, NET_DROP_SILENT, 2000}, now += 10000);
  EXPECT_EQ(adm_comeback(&a, kOne, now += 100).credit, 2000u);
  adm_spend_comeback(&a, 2000, now += 2000);
  adm_settle(&a, {kOne, false, NET_DROP_SILENT, 2000}, now += 1000);
  const AdmComeback again = adm_comeback(&a, kOne, now += 100);
  EXPECT_EQ(again.credit, 0u);
  EXPECT_TRUE(again.again);
  // Its last silence forgotten, a silence is a first one again.
  now += NET_MEMORY_MS;
  adm_peer(&a, kOne, now, true);
  adm_settle(&a, {kOne, false, NET_DROP_SILENT, 2000}, now += 10000);
  EXPECT_EQ(adm_comeback(&a, kOne, now += 100).credit, 2000u);
}

// The pool's budget over minutes, on the test's clock: a new address every
// 3 s falls silent after the reserve paid 4 s for it and comes back at once,
// its game spending all its credit. What they all draw is the pool's fill
// and 1 ms every 60 ms after it, no more, and the pool pays that much.
TEST(Comeback, ThePoolPaysAtMostItsFillAndASecondAMinuteWhateverTheAddresses) {
  NetAdmit a;
  uint32_t now = 100000;
  adm_begin(&a, now);
  const uint32_t start = now;
  uint64_t drawn = 0;
  for (uint32_t ip = 0x0B000000; now - start < 5 * 60000; ip++) {
    adm_peer(&a, ip, now, true);
    adm_settle(&a, {ip, false, NET_DROP_SILENT, NET_RESERVE_MS}, now += 2000);
    const uint32_t credit = adm_comeback(&a, ip, now += 100).credit;
    drawn += credit;
    adm_spend_comeback(&a, credit, now += 900);
  }
  const uint64_t most = 2500 + (now - start) / 60;  // 2.5 s, then 1 s a minute
  EXPECT_LE(drawn, most);
  EXPECT_GE(drawn, most - 3000);  // a visit's worth of what came back, at most, not drawn yet
}

// A credit not spent stays in the pool for the next address.
TEST(Comeback, WhatAGameDidNotSpendOfItsCreditStaysInThePool) {
  NetAdmit a;
  uint32_t now = 100000;
  adm_begin(&a, now);
  for (uint32_t ip : {kOne, kOne + 1}) {
    adm_peer(&a, ip, now, true);
    adm_settle(&a, {ip, false, NET_DROP_SILENT, NET_RESERVE_MS}, now);
  }
  EXPECT_EQ(adm_comeback(&a, kOne, now).credit, 2500u);
  adm_spend_comeback(&a, 300, now);
  EXPECT_EQ(adm_comeback(&a, kOne + 1, now).credit, 2200u);
}

// The reserve a newcomer's turn counts has its address's credit beside it:
// back from its silence with the reserve spent, it is let in at once.
TEST(Comeback, ATurnCountsTheCreditOfItsAddress) {
  NetAdmit a;
  uint32_t now = 100000;
  adm_begin(&a, now);
  adm_peer(&a, kOne, now, true);
  adm_spend_waits(&a, NET_RESERVE_MS, now);
  adm_settle(&a, {kOne, false, NET_DROP_SILENT, NET_RESERVE_MS}, now += 100);
  EXPECT_TRUE(adm_may_visit(&a, kOne, now, now));
  // Another address has no such credit: its turn waits.
  EXPECT_FALSE(adm_may_visit(&a, kOne + 1, now, now));
  // Once the game that had its credit has ended, its next turn has none.
  adm_comeback(&a, kOne, now);
  adm_settle(&a, {kOne, true, NET_DROP_OTHER, 0}, now += 20000);
  adm_spend_waits(&a, NET_RESERVE_MS, now);
  EXPECT_FALSE(adm_may_visit(&a, kOne, now, now));
}

}  // namespace
