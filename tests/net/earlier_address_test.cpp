// A guest of this build from an address where an earlier build was just
// turned away (two PCs behind one address, or one player with two builds):
// the earlier build's penalty is its own, never the guest's that asks the
// catch-up question first, as only this build does.

#include <gtest/gtest.h>

#include <string>

#include "trial.h"

using namespace adv;

namespace {

constexpr uint32_t kOneAddress = 0x7F000002;

// The earlier build on a line too slow to wait for (300 kbit/s, only the
// connection passes), from 2 s: waited for once and turned away, then told
// "not taking new players from this address". The guest of this build from
// the same address on a line its question passes, 40 s later, or while the
// earlier one still tries: in at its first try, and never told that.
TEST(EarlierBuildAtTheAddress, AGuestOfThisBuildThatAsksIsNotRefusedForWhatTheEarlierOneDid) {
  for (const uint32_t friendFromMs : {40000u, 60000u}) {
    SCOPED_TRACE(friendFromMs);
    Trial t;
    Plan earlier = friendOf(EARLIER_BUILD, kbits(300), kOneAddress);
    earlier.line.datagrams = false;
    earlier.startMs = 2000;
    earlier.tries = 4;
    earlier.untilIn = false;
    earlier.retryMs = 10000;
    t.strangers.push_back(earlier);
    t.friendPlan = friendOf(THIS_BUILD, kbits(1000, 30), kOneAddress);
    t.friendPlan.startMs = friendFromMs;
    t.ms = friendFromMs + 30000;
    const Verdict v = play(t);
    printf("%s (%s)\n", summary(v).c_str(), v.friendTold.c_str());
    const size_t refusedEarlier = v.log.find("an earlier version on a line too slow to wait for");
    EXPECT_NE(refusedEarlier, std::string::npos) << "the earlier build was not refused so: the case tests nothing";
    EXPECT_EQ(v.friendIn, 1) << v.friendTold;
    EXPECT_EQ(v.friendTold.find("from this address"), std::string::npos) << v.friendTold;
  }
}

}  // namespace
