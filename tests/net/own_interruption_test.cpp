// The game's own guest, a friend far away at the default delay, interrupted
// by its own side in its first 600 frames (its lid closed, its player quit,
// its line cut), with the host's reserve full or just out of a debt: it
// tries again at once and is in at that try, never told to wait for the
// reserve, and plays on. All on the test's clock: no real time is waited.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "own_guest.h"

namespace {

using adv::g_now;

enum Interruption { LID, QUIT, CUT };

struct Case {
  const char* what;
  uint32_t oneWayMs;
  Interruption how;
  uint32_t forMs;   // a lid's or a cut's length
  bool inDebt;      // the reserve was spent into a debt just before the friend came
  uint32_t thenCutMs = 0;  // a cut of its line as long, as far into the game it is in again in
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// What a run saw of the friend.
struct Outcome {
  int triesBefore = 0;  // its tries before the interruption
  int tries = 0, inAt = 0;
  uint32_t framesBefore = 0;  // its lockstep frames when it was interrupted
  uint32_t framesAfter = 0;   // those of its game after it, and the time it ran
  uint32_t playedAfterMs = 0;
  std::string told, dropped, log;
  std::string droppedAgain;  // how its next game ended in its cut (thenCutMs)
  bool cutAgain = false;     // that cut came
  bool playing = false;
  uint32_t firstJoinMs = 0;  // from its first try to its game
  uint32_t rejoinMs = 0;     // from the end of its interrupted game to its next one
  std::string heldAfter;     // the host's hold its title named after the interruption, if any
};

constexpr uint32_t kInterruptAfterMs = 5000;  // of its game: 75 frames at 200 ms, 30 at 500 ms
constexpr uint32_t kPlayAfterMs = 40000;      // its next game, looked at so long
constexpr uint32_t kJoinSlackMs = 500;        // a join's own spread, well under a turn's wait (NET_TURN_WAIT_MS)

// The game's own guest on a line `oneWayMs` away (1 Mbit/s each way) to a
// free host at the default delay 3.
Outcome runInterrupted(const Case& c) {
  Outcome r;
  testing::internal::CaptureStdout();
  {
    adv::Host host;
    adv::Shape shape = adv::kbits(1000, c.oneWayMs);
    own::Proxy proxy(0x7F000002, host.port, shape);
    own::Friend guest(proxy.address());
    guest.retryMs = 0;  // each try that fails is followed by the next at once
    own::g_proxy = &proxy;
    host.n->host.round_trip = own::roundTrip;
    // Another's visit just spent the reserve, 200 ms into a debt: the friend's
    // first try waits 3 s for it, and its game begins with nothing in it.
    if (c.inDebt) adm_spend_waits(&host.n->host.admit, NET_RESERVE_MS + 200, g_now);
    const uint32_t t0 = g_now;
    uint32_t stoppedUntil = 0, interruptedAt = 0, againAt = 0, cutAgainAt = 0, endedAt = 0;
    // Passes of 17, 17 and 16 ms: 60 a second.
    for (uint32_t k = 0; g_now - t0 < 240000; k++) {
      g_now += k % 3 == 2 ? 16 : 17;
      host.frame();
      proxy.move();
      if (static_cast<int32_t>(g_now - stoppedUntil) >= 0) guest.step();
      own::g_guestSock = guest.n->lock.sock;
      const bool playing = guest.playing && guest.n->state == NET_PLAYING;
      if (!r.firstJoinMs && playing) r.firstJoinMs = guest.joinedAt - t0;
      if (interruptedAt && r.heldAfter.empty() && strstr(guest.n->status, "the game begins within"))
        r.heldAfter = guest.n->status;
      if (!interruptedAt && playing && g_now - guest.joinedAt >= kInterruptAfterMs) {
        interruptedAt = g_now;
        r.triesBefore = guest.tries;
        r.framesBefore = guest.n->lock.frame;
        if (c.how == LID) stoppedUntil = g_now + c.forMs;
        if (c.how == CUT) proxy.cutUntil = g_now + c.forMs;
        if (c.how == QUIT) {
          // The game's goodbye as it quits (net_lock_close), the connection then closed.
          NetLockstep& l = guest.n->lock;
          EXPECT_TRUE(net_send_msg(l.sock, MSG_BYE, nullptr, 0, plat_ticks() + 1000));
          plat_shutdown_send(l.sock);
          plat_close(l.sock);
          l.sock = PLAT_NO_SOCKET, l.playing = false;
          guest.n->state = NET_OFF;
        }
      }
      // Its next game, as far into it: its line is cut again.
      if (c.thenCutMs && againAt && !cutAgainAt && playing && guest.tries > r.triesBefore &&
          g_now - guest.joinedAt >= kInterruptAfterMs) {
        cutAgainAt = g_now;
        proxy.cutUntil = g_now + c.thenCutMs;
      }
      // Its game ended: it tries again at once.
      if (interruptedAt && guest.playing && guest.n->state != NET_PLAYING) {
        if (cutAgainAt && r.droppedAgain.empty()) r.droppedAgain = guest.n->status;
        if (r.dropped.empty()) r.dropped = guest.n->status, endedAt = g_now;
        guest.playing = false, guest.inAt = 0, guest.nextTry = g_now;
      }
      // In again, or still in the game it had once a silence of it would have ended that.
      const bool survived = g_now - interruptedAt >= c.forMs + NET_SILENCE_MS;
      if (interruptedAt && !againAt && playing && (guest.tries > r.triesBefore || survived)) {
        againAt = g_now;
        if (endedAt) r.rejoinMs = guest.joinedAt - endedAt;
      }
      if (againAt && g_now - againAt >= kPlayAfterMs + (cutAgainAt ? c.thenCutMs + kInterruptAfterMs : 0)) break;
    }
    r.tries = guest.tries, r.inAt = guest.inAt, r.cutAgain = cutAgainAt != 0;
    r.playing = guest.playing && guest.n->state == NET_PLAYING;
    if (r.playing) r.framesAfter = guest.n->lock.frame;
    r.playedAfterMs = againAt ? g_now - againAt : 0;
    for (const std::string& t : guest.told) r.told += t + "; ";
    own::g_proxy = nullptr;
    own::g_guestSock = PLAT_NO_SOCKET;
  }
  r.log = testing::internal::GetCapturedStdout();
  return r;
}

std::string said(const Case& c, const Outcome& r) {
  return std::string(c.what) + ": in at try " + std::to_string(r.inAt) + " of " + std::to_string(r.tries) + " (" +
         std::to_string(r.triesBefore) + " before it, in " + std::to_string(r.firstJoinMs) +
         " ms, interrupted at frame " + std::to_string(r.framesBefore) + ", in again " +
         std::to_string(r.rejoinMs) + " ms after its game ended" +
         "), then " + std::to_string(r.framesAfter) + " frames in " + std::to_string(r.playedAfterMs / 1000) + " s" +
         (r.dropped.empty() ? "" : "; its game ended: " + r.dropped) + (r.told.empty() ? "" : "; told: " + r.told);
}

// The online lines of the log, for a failure's message.
std::string onlineLines(const std::string& log) {
  std::string out;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind("online:", 0) == 0) out += line + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

class OwnInterruption : public testing::TestWithParam<Case> {};

// In at its first try, interrupted inside its first 600 frames, in again at
// the try it makes at once after (or still in the game it had), and playing
// on 40 s later at its link's pace.
TEST_P(OwnInterruption, CostsTheFriendNothing) {
  const Case& c = GetParam();
  const Outcome r = runInterrupted(c);
  const std::string s = said(c, r);
  printf("%s\n", s.c_str());
  ASSERT_EQ(r.triesBefore, 1) << s << "\n" << onlineLines(r.log);
  EXPECT_LT(r.framesBefore, NET_TRUSTED_FRAMES) << s;
  EXPECT_EQ(r.told.find("not taking new players"), std::string::npos) << s << "\n" << onlineLines(r.log);
  EXPECT_EQ(r.inAt, r.tries) << s << "\n" << onlineLines(r.log);
  EXPECT_LE(r.tries, 2) << s << "\n" << onlineLines(r.log);
  // Its next join as fast as its first (on the test's clock); from a full
  // reserve never held for what its own silence cost: its credit back from
  // it stands beside the reserve for its turn as for its game.
  EXPECT_LE(r.rejoinMs, r.firstJoinMs + kJoinSlackMs) << s << "\n" << onlineLines(r.log);
  if (!c.inDebt) {
    EXPECT_EQ(r.heldAfter, "") << s << "\n" << onlineLines(r.log);
  }
  EXPECT_TRUE(r.playing) << s << "\n" << onlineLines(r.log);
  EXPECT_GE(r.playedAfterMs, kPlayAfterMs) << s << "\n" << onlineLines(r.log);
  // A cut in the game it is in again in ends it no sooner than in a first one.
  EXPECT_EQ(r.cutAgain, c.thenCutMs != 0) << s << "\n" << onlineLines(r.log);
  EXPECT_EQ(r.droppedAgain, "") << s << "\n" << onlineLines(r.log);
  // A game ended in a silence (a lid, a cut) is told as one: no frame came, and no input delay
  // would have helped.
  EXPECT_EQ(r.dropped.find("would help"), std::string::npos) << s;
  EXPECT_EQ(r.dropped.find("(0 frames in"), std::string::npos) << s;
}

const Case kCases[] = {
    {"Lid8sAt5msEachWay", 5, LID, 8000, false},
    {"Cut5sAt5msEachWay", 5, CUT, 5000, false},
    {"Cut7sAt5msEachWay", 5, CUT, 7000, false},
    {"Lid8sAt200msEachWay", 200, LID, 8000, false},
    {"Lid8sAt200msEachWayInDebt", 200, LID, 8000, true},
    {"Lid8sAt500msEachWay", 500, LID, 8000, false},
    {"Lid8sAt500msEachWayInDebt", 500, LID, 8000, true},
    {"QuitAt200msEachWay", 200, QUIT, 0, false},
    {"QuitAt200msEachWayInDebt", 200, QUIT, 0, true},
    {"QuitAt500msEachWay", 500, QUIT, 0, false},
    {"QuitAt500msEachWayInDebt", 500, QUIT, 0, true},
    {"Cut5sAt200msEachWay", 200, CUT, 5000, false},
    {"Cut5sAt200msEachWayInDebt", 200, CUT, 5000, true},
    {"Cut5sAt500msEachWay", 500, CUT, 5000, false},
    {"Cut5sAt500msEachWayInDebt", 500, CUT, 5000, true},
    {"Cut3sAt200msEachWayInDebt", 200, CUT, 3000, true},
    // Let go for its silence, then cut in the game it is in again in as long
    // as a first game outlives (200 ms: 3 s; 500 ms: 5 s).
    {"Lid8sThenACut3sInItsNextGameAt200msEachWay", 200, LID, 8000, false, 3000},
    {"Cut7sThenACut3sInItsNextGameAt200msEachWay", 200, CUT, 7000, false, 3000},
    {"Lid8sThenACut5sInItsNextGameAt500msEachWay", 500, LID, 8000, false, 5000},
    {"Cut7sThenACut5sInItsNextGameAt500msEachWay", 500, CUT, 7000, false, 5000},
};

INSTANTIATE_TEST_SUITE_P(FarFriend, OwnInterruption, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace

namespace {

// A cut of the line during the join, with the reserve just out of a debt (the
// host holds the friend's turn 3 s for it): the host gives the game while the
// line is cut, and the friend never hears of it. What the host says of it, and
// the friend's next tries.
struct CutJoin {
  std::string hostLog, told;
  int tries = 0, inAt = 0;
};
CutJoin cutDuringTheJoin(uint32_t oneWayMs, uint32_t cutFromMs, uint32_t cutMs) {
  CutJoin r;
  testing::internal::CaptureStdout();
  {
    adv::Host host;
    own::Proxy proxy(0x7F000002, host.port, adv::kbits(1000, oneWayMs));
    own::Friend guest(proxy.address());
    guest.retryMs = 0;
    own::g_proxy = &proxy;
    host.n->host.round_trip = own::roundTrip;
    adm_spend_waits(&host.n->host.admit, NET_RESERVE_MS + 200, g_now);
    const uint32_t t0 = g_now;
    for (uint32_t k = 0; g_now - t0 < 120000 && !(guest.inAt && g_now - guest.joinedAt > 20000); k++) {
      g_now += k % 3 == 2 ? 16 : 17;
      if (g_now - t0 >= cutFromMs && !proxy.cutUntil) proxy.cutUntil = g_now + cutMs;
      host.frame();
      proxy.move();
      guest.step();
      own::g_guestSock = guest.n->lock.sock;
      // Its game ended: it tries again at once.
      if (guest.playing && guest.n->state != NET_PLAYING) guest.playing = false, guest.inAt = 0, guest.nextTry = g_now;
    }
    r.tries = guest.tries, r.inAt = guest.inAt;
    for (const std::string& t : guest.told) r.told += t + "; ";
    own::g_proxy = nullptr;
    own::g_guestSock = PLAT_NO_SOCKET;
  }
  r.hostLog = testing::internal::GetCapturedStdout();
  return r;
}

}  // namespace

// Dropped, it is named for its silence, never as a slow link: none of its
// inputs came. (Its next try still waits for the debt its silence left.)
TEST(FarFriendCutDuringItsJoin, IsDroppedForItsSilenceNeverAsASlowLink) {
  for (const uint32_t oneWayMs : {20u, 200u}) {
    SCOPED_TRACE(oneWayMs);
    const CutJoin r = cutDuringTheJoin(oneWayMs, 2500, 5000);
    const std::string s = "in at try " + std::to_string(r.inAt) + " of " + std::to_string(r.tries) + "; told: " + r.told;
    printf("%u ms each way, cut 5 s during the join: %s\n", oneWayMs, s.c_str());
    EXPECT_EQ(r.hostLog.find("the link held the game below"), std::string::npos) << s << "\n" << onlineLines(r.hostLog);
    if (r.tries > 1) {
      EXPECT_NE(r.hostLog.find("online: connection lost (partner not responding)"), std::string::npos)
          << s << "\n" << onlineLines(r.hostLog);
    }
    EXPECT_TRUE(r.inAt) << s << "\n" << onlineLines(r.hostLog);
  }
}
