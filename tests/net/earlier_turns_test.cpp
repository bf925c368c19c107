// An earlier build's guest, which cannot catch up, and this build's guest
// from the same address: the earlier one turned away in words its own table
// holds wherever the host knows before it sends its state that it would turn
// it away, and this build's guest never held to what the earlier one did.

#include <gtest/gtest.h>

#include <string>

#include "trial.h"

using namespace adv;

namespace {

constexpr uint32_t kOneAddress = 0x7F000E02;

// The host's words for a turn that an earlier build (b6481f1, 95c65c4) holds
// in its own table, as its src/net/admission.cpp's kTold has them.
bool inAnEarlierBuildsTable(const std::string& told) {
  NetToldArgs a;
  const NetTold code = net_told_read(reinterpret_cast<const uint8_t*>(told.data()), static_cast<uint32_t>(told.size()), &a);
  return code == TOLD_SHORT_OF_TIME || code == TOLD_ADDRESS_WAITS;
}

size_t count(const std::string& log, const std::string& what) {
  size_t n = 0;
  for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
  return n;
}

// An earlier build on a line too slow for the game's waits to pay its state
// (256 kbit/s, the state some 8 s), the reserve full or spent as it comes:
// its first try is turned away once its state came (the host could not know
// its build before), and every try after it is told at once, before any
// state, in words its own table holds.
TEST(EarlierBuildsTurns, OnALineTooSlowForTheWaitsTheTriesAfterTheFirstAreToldAtOnceInTheirOwnWords) {
  for (const uint32_t spent : {0u, 2000u, 4000u, 6000u}) {
    SCOPED_TRACE("the reserve spent by " + std::to_string(spent) + " ms");
    Trial t;
    t.friendPlan = friendOf(EARLIER_BUILD, kbits(256), kOneAddress);
    t.friendPlan.tries = 4;
    t.earlierGetsIn = false;
    t.ms = 100000;
    bool paid = false;
    t.hostPlayer = [&paid, spent](Net* n, uint32_t) {
      if (!std::exchange(paid, true)) adm_spend_waits(&n->host.admit, spent, g_now);
    };
    const Verdict v = play(t);
    EXPECT_EQ(count(v.log, "dropped a connection (an earlier version of the game"), 1u) << v.friendTold << "\n" << v.log;
    EXPECT_GE(v.friendTries, 2) << v.friendTold;
    // Its tries' words after the first, in the order they came.
    size_t at = v.friendTold.find("; ");
    ASSERT_NE(at, std::string::npos) << v.friendTold;
    for (size_t next; (next = v.friendTold.find("; ", at + 2)) != std::string::npos; at = next) {
      const std::string told = v.friendTold.substr(at + 2, next - at - 2);
      EXPECT_TRUE(inAnEarlierBuildsTable(told)) << told << "\n" << v.friendTold;
    }
  }
}

// Behind a relay of the connection alone (256 kbit/s), where an earlier
// build from the same address was turned away: this build's guest, taken for
// an earlier build and turned away as one once the game's waits ran out,
// connects again at once saying that it catches up, and that connection's
// state goes at once, not once the waits are full again: it is in at that
// try, and no word of its tries names a stopped connection.
TEST(EarlierBuildsTurns, BehindARelayAfterAnEarlierBuildTheRetryThatSaysItCatchesUpGetsItsStateAtOnce) {
  Trial t;
  Shape relay = kbits(256, 20);
  relay.relay = true;
  relay.datagrams = false;
  Plan earlier = friendOf(EARLIER_BUILD, relay, kOneAddress);
  earlier.tries = 1;
  earlier.untilIn = false;
  t.strangers.push_back(earlier);
  t.friendPlan = friendOf(THIS_BUILD, relay, kOneAddress);
  t.friendPlan.startMs = 20000;
  t.ms = 140000;
  const Verdict v = play(t);
  printf("%s (%s)\n", summary(v).c_str(), v.friendTold.c_str());
  ASSERT_NE(v.log.find("connecting again, saying that this side catches up"), std::string::npos)
      << "the case tests nothing: " << v.friendTold << "\n" << v.log;
  EXPECT_GT(v.friendIn, 0) << v.friendTold << "\n" << v.log;
  EXPECT_EQ(v.friendTold.find("stopped"), std::string::npos) << v.friendTold;
}

// What a turn-away as an earlier build leaves of its address, and what its
// next connection that asks nothing then is, worked by hand: shown by the
// guest itself, the address runs an earlier build, on a line too slow to
// wait for where its state took longer than a full reserve's waits last
// (4,000 ms and 1 in 15 back: 4,285); turned away for what its address
// showed alone, the address is as before that showing where it came after
// it, and keeps a showing of another connection since it came.
TEST(EarlierBuildsTurns, ATurnAwayLeavesItsAddressWhatItsGuestShowedAndNothingOfWhatItDidNot) {
  const struct {
    const char* what;
    bool shown;
    AdmBuild came;
    uint32_t tookMs;
    AdmBuild next;
    AdmTurnKind nextTurn;  // with the reserve full
  } cases[] = {
      {"shown, its state 8 s", true, ADM_BUILD_WAITED, 8000, ADM_BUILD_EARLIER, TURN_REFUSE},
      {"shown, its state 4,286 ms", true, ADM_BUILD_WAITED, 4286, ADM_BUILD_EARLIER, TURN_REFUSE},
      {"shown, its state 4,285 ms", true, ADM_BUILD_WAITED, 4285, ADM_BUILD_EARLIER, TURN_GO},
      {"for its address alone, shown before it came", false, ADM_BUILD_EARLIER, 8000, ADM_BUILD_WAITED, TURN_GO},
      {"for its address alone, shown by another since it came", false, ADM_BUILD_WAITED, 8000, ADM_BUILD_EARLIER,
       TURN_GO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NetAdmit a;
    uint32_t now = 100000;
    adm_begin(&a, now);
    adm_peer(&a, kOneAddress, now, true);
    adm_earlier(&a, kOneAddress, now, true);  // the address's earlier showing
    adm_turned_away_earlier(&a, kOneAddress, c.shown, c.came, c.tookMs, now += 1000);
    const AdmBuild next = adm_build(&a, kOneAddress, false, now += 1000);
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(adm_turn(&a, {kOneAddress, now, 0, next}, now).kind, c.nextTurn);
  }
}

}  // namespace
