// The host's admission without a socket: visits, turns, bounds, places and
// what a guest is told, on a clock of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "admission.h"
#include "join.h"

namespace {

constexpr uint32_t kFriend = 0x0A000002, kStranger = 0x0A000063;
// The game's state as a real ROM makes it.
constexpr uint32_t kStateBytes = 273131;

uint32_t msAt(uint32_t bytesPerSecond) { return static_cast<uint32_t>(uint64_t(kStateBytes) * 1000 / bytesPerSecond); }

// What a visit was, and what the address's next try meets.
struct VisitCase {
  const char* name;
  uint32_t ip;
  AdmVisit visit;
  uint32_t retryMs;       // the next hello from kFriend this long after the visit ended
  bool charged;           // the visit counts against its address
  AdmTurnKind atOnce;     // the next try's turn at its hello
  uint32_t goWithinMs;    // its state gone, the game is its within this (0: at once)
};

const VisitCase kVisits[] = {
    // A friend that leaves after any game: 6 s or 90 frames on a 1 Mbit/s
    // link, a far link's game below full pace, one the host's own machine
    // stopped in, one it confirmed late and left at once, and tries again
    // 0.3 s later.
    {"AFriendBackAtOnceAfterItLeft", kFriend, {kFriend, true, NET_DROP_OTHER}, 300, false, TURN_GO, 0},
    // A stranger's guest takes the game and goes silent: its silence was the
    // reserve's as it passed, and the friend after it has its turn at once.
    {"AFriendAfterASilentStranger", kStranger, {kStranger, false, NET_DROP_SILENT}, 0, false, TURN_GO, 0},
    // A lid closed, a link cut, in the game's first frames or later: its
    // rejoin is in at once.
    {"AFriendDroppedForSilence", kFriend, {kFriend, false, NET_DROP_SILENT}, 1000, false, TURN_GO, 0},
    // A link that held the game below the floor, a newcomer's or a
    // partner's: what no game is played at was the reserve's, the words
    // named the delay that would help, and its next try is in.
    {"AFriendDroppedAtTheFloor", kFriend, {kFriend, false, NET_DROP_SLOW}, 300, false, TURN_GO, 0},
    // An input for a frame no guest sends is the address's doing.
    {"SendsTheInputOfAWrongFrame", kFriend, {kFriend, false, NET_DROP_OTHER}, 300, true, TURN_REFUSE, 0},
};

void PrintTo(const VisitCase& c, std::ostream* os) { *os << c.name; }

class Visits : public ::testing::TestWithParam<VisitCase> {};

}  // namespace

TEST_P(Visits, AVisitCostsOnlyWhatTheGuestCouldHaveSaved) {
  const VisitCase& c = GetParam();
  NetAdmit a;
  uint32_t now = 500000;
  adm_begin(&a, now);
  adm_peer(&a, c.ip, now, true);
  now += 20000;
  const AdmSettled s = adm_settle(&a, c.visit, now);
  EXPECT_EQ(s.charged, c.charged);
  now += c.retryMs;
  adm_peer(&a, kFriend, now, true);
  const uint32_t hello = now;
  AdmTurn t = adm_turn(&a, {kFriend, hello, 0}, now);
  // A charged address is out of the line while it waits; any other stands in it.
  EXPECT_EQ(adm_line_try(&a, kFriend, now) != 0, c.atOnce == TURN_GO);
  EXPECT_EQ(t.kind, c.atOnce) << "told " << t.told;
  if (c.atOnce != TURN_GO) {
    EXPECT_EQ(t.told, TOLD_ADDRESS_WAITS);
    return;
  }
  EXPECT_EQ(adm_may_visit(&a, kFriend, hello, now), c.goWithinMs == 0);
  while (!adm_may_visit(&a, kFriend, hello, now) && now - hello <= c.goWithinMs) now += 16;
  EXPECT_TRUE(adm_may_visit(&a, kFriend, hello, now)) << now - hello << " ms after its hello";
  // Its turn and the state's way at the slowest accepted line fit in what
  // the guest waits.
  const uint32_t by = adm_state_by(hello);
  EXPECT_LE(by - hello + NET_JOINED_MARGIN_MS, static_cast<uint32_t>(NET_STATE_WAIT_MS));
  EXPECT_GE(by - now, static_cast<uint32_t>(NET_STATE_WAIT_MS) / 2);
}

INSTANTIATE_TEST_SUITE_P(Admission, Visits, ::testing::ValuesIn(kVisits),
                         [](const ::testing::TestParamInfo<VisitCase>& info) { return std::string(info.param.name); });

// Whatever an honest link does, as often as it does it, never counts
// against its address: silences, drops at the floor, leaves at once, one
// after the other within the memory. Its next try stands in the line.
TEST(Admission, NothingAnHonestLinkDoesCountsAgainstItsAddressHoweverOften) {
  NetAdmit a;
  uint32_t now = 1000;
  adm_begin(&a, now);
  const AdmVisit visits[] = {{kFriend, false, NET_DROP_SILENT}, {kFriend, false, NET_DROP_SLOW},
                             {kFriend, true, NET_DROP_OTHER}, {kFriend, true, NET_DROP_SILENT}};
  for (int round = 0; round < 3; round++)
    for (const AdmVisit& v : visits) {
      SCOPED_TRACE(round * 4 + (&v - visits));
      adm_peer(&a, kFriend, now, true);
      EXPECT_FALSE(adm_settle(&a, v, now += 5000).charged);
      EXPECT_FALSE(adm_kept_out(&a, kFriend, now));
      EXPECT_NE(adm_line_try(&a, kFriend, now + 16), 0u);
      EXPECT_EQ(adm_turn(&a, {kFriend, now + 16, 0}, now + 16).kind, TURN_GO);
    }
  // A wrong input is counted, the first time as the fifth.
  EXPECT_TRUE(adm_settle(&a, {kFriend, false, NET_DROP_OTHER}, now += 5000).charged);
  EXPECT_EQ(adm_turn(&a, {kFriend, now, 0}, now).told, TOLD_ADDRESS_WAITS);
}

// What one input's wait may take on a link before it is a newcomer's
// silence: two round trips and three of TCP's least resend times (200 ms
// each), the round trip counted up to a second; before the first pong, the
// longest: 2 x 1000 + 600.
TEST(Admission, ANewcomersSilenceBeginsWhereItsLinksWaitEnds) {
  const struct {
    int rtt;
    uint32_t waitMs;
  } kLinks[] = {
      {-1, 2600},    // no pong yet: the longest link a game is played on
      {0, 600},      // a link beside the host: TCP's resends alone
      {20, 640},     // a LAN or a near town
      {400, 1400},   // across an ocean
      {1000, 2600},  // a second's round trip: the longest counted
      {5000, 2600},  // a stranger's late pings buy no more
  };
  for (const auto& k : kLinks) EXPECT_EQ(adm_link_wait_ms(k.rtt), k.waitMs) << k.rtt << " ms round trip";
}

// One line: the order of the first tries not yet served, each kept while
// its address tries again within NET_LINE_MS; the address whose game ended
// at the tail, behind every try before; an act or the host player's bar
// takes an address out of it, and a penalty keeps it out.
TEST(Admission, TheLineGoesByFirstTriesAndAGameEndsAtItsTail) {
  NetAdmit a;
  uint32_t now = 1000;
  adm_begin(&a, now);
  const uint32_t player = 0x7F000C01, other = 0x7F000C02;
  adm_line_try(&a, player, now += 29500);  // a second connection of its own, in its game
  const uint32_t friendAt = adm_line_try(&a, kFriend, now += 500);  // turned away in the player's game
  const uint32_t otherAt = adm_line_try(&a, other, now += 1000);
  EXPECT_TRUE(adm_line_before(friendAt, otherAt));
  EXPECT_FALSE(adm_line_before(otherAt, friendAt));
  EXPECT_TRUE(adm_line_before(otherAt, 0)) << "out of the line is behind all";
  EXPECT_EQ(adm_line_try(&a, kFriend, now += NET_LINE_MS - 2000), friendAt) << "tried again in time: its place is kept";
  now += 2000;
  EXPECT_EQ(adm_line_at(&a, other, now), 0u) << "not back within NET_LINE_MS";
  EXPECT_EQ(adm_line_at(&a, kFriend, now), friendAt);
  // The game ends: its player's next try stands behind the friend that tried
  // during it, though it tried in its own game before the friend.
  adm_settle(&a, {player, true, NET_DROP_OTHER}, now);
  EXPECT_EQ(adm_line_at(&a, player, now), 0u);
  const uint32_t playerAt = adm_line_try(&a, player, now + 100);
  EXPECT_TRUE(adm_line_before(friendAt, playerAt));
  // Absent from the places, the friend ahead is waited for; the player is not.
  const uint32_t here[] = {player};
  EXPECT_TRUE(adm_line_absent_ahead(&a, playerAt, here, 1, now + 100));
  const uint32_t both[] = {player, kFriend};
  EXPECT_FALSE(adm_line_absent_ahead(&a, playerAt, both, 2, now + 100));
  EXPECT_FALSE(adm_line_absent_ahead(&a, friendAt, here, 1, now + 100)) << "none before the friend";
  EXPECT_FALSE(adm_line_absent_ahead(&a, playerAt, here, 1, friendAt + 2 * NET_LINE_MS)) << "the friend's place is over";
  // Its game begins: the friend leaves the line, and a try after that is at the tail.
  adm_line_leave(&a, kFriend);
  EXPECT_EQ(adm_line_at(&a, kFriend, now + 200), 0u);
  EXPECT_TRUE(adm_line_before(playerAt, adm_line_try(&a, kFriend, now + 200)));
  // An act, or the host's player's bar: out of the line, and kept out.
  adm_misdone(&a, player, now += 300);
  EXPECT_EQ(adm_line_at(&a, player, now), 0u);
  EXPECT_EQ(adm_line_try(&a, player, now + 16), 0u);
  EXPECT_NE(adm_line_try(&a, player, now + NET_ACT_WAIT_MS), 0u) << "its wait is over";
  adm_bar(&a, kFriend);
  EXPECT_EQ(adm_line_at(&a, kFriend, now), 0u);
  EXPECT_EQ(adm_line_try(&a, kFriend, now + NET_MEMORY_MS), 0u);
}

// A try told "the host is not taking new players for N s" keeps its place
// for those N s and NET_LINE_MS after: a stranger that tries just before the
// friend is back, from a new address, does not take the game while the
// friend is on its way, and the friend's try at its time keeps its place.
// One that comes straight back from its own game is not held a place for the
// time it was told: it just had a game, and the next is for one that waited.
TEST(Admission, AnAddressToldWhenToComeBackIsWaitedForUntilThenBeforeAnyThatCameAfterIt) {
  struct Row {
    uint32_t toldS;    // what the friend was told (0: turned away at no cost, told no time)
    uint32_t atMs;     // after the friend's try, a stranger's place is looked at
    bool waitedFor;    // the friend, absent, is waited for
    uint32_t playedMs = 0;  // its own game ended this long before its try (0: none)
  } rows[] = {
      {64, 40000, true},         {64, 64500, true},         {64, 69900, true}, {64, 70100, false},
      {0, 5900, true},           {0, 6100, false},          {10, 15900, true}, {10, 16100, false},
      {20, 20000, false, 300},   {20, 5900, true, 300},     {20, 20000, true, 30000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "told " << r.toldS << " s, looked at " << r.atMs << " ms after, its game "
                                    << r.playedMs << " ms before");
    NetAdmit a;
    uint32_t now = 100000;
    adm_begin(&a, now - 60000);
    if (r.playedMs) adm_settle(&a, {kFriend, true, NET_DROP_OTHER}, now - r.playedMs);
    const uint32_t friendAt = adm_line_try(&a, kFriend, now, r.toldS * 1000);
    ASSERT_NE(friendAt, 0u);
    const uint32_t strangerIp = kStranger + r.atMs;
    const uint32_t strangerAt = adm_line_try(&a, strangerIp, now + r.atMs - 100);
    EXPECT_TRUE(adm_line_before(friendAt, strangerAt));
    const uint32_t here[] = {strangerIp};
    EXPECT_EQ(adm_line_absent_ahead(&a, strangerAt, here, 1, now + r.atMs), r.waitedFor);
    if (r.waitedFor) {
      EXPECT_EQ(adm_line_try(&a, kFriend, now + r.atMs), friendAt) << "back in time: its place is kept";
    }
  }
}

// An address told when to come back is not on its way before then: one
// here whose wait is over before that time is served, and the absent one
// keeps its place, next after it. One that tried within 6 s and was told no
// time may be on its way, and is waited for however short the wait here.
TEST(Admission, AnAddressToldWhenToComeBackIsNotWaitedForByOneWhoseWaitIsOverBeforeThen) {
  struct Row {
    uint32_t toldS;    // what the friend was told (0: turned away at no cost)
    uint32_t atMs;     // after the friend's try, a stranger's place is looked at
    uint32_t waitsMs;  // the stranger's wait is over this long after the friend's try (0: no end)
    bool waitedFor;
  } rows[] = {
      {64, 40000, 0, true},     {64, 40000, 55000, false}, {64, 40000, 63900, false},
      {64, 40000, 64100, true}, {0, 3000, 5900, true},     {10, 3000, 9900, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "told " << r.toldS << " s, looked at " << r.atMs << " ms, the stranger waits till "
                                    << r.waitsMs << " ms");
    NetAdmit a;
    const uint32_t now = 100000;
    adm_begin(&a, now - 60000);
    const uint32_t friendAt = adm_line_try(&a, kFriend, now, r.toldS * 1000);
    const uint32_t strangerAt = adm_line_try(&a, kStranger, now + r.atMs - 100);
    const uint32_t here[] = {kStranger};
    const uint32_t waitsUntil = r.waitsMs ? now + r.waitsMs : 0;
    EXPECT_EQ(adm_line_absent_ahead(&a, strangerAt, here, 1, now + r.atMs, waitsUntil), r.waitedFor);
    EXPECT_EQ(adm_line_at(&a, kFriend, now + r.atMs), friendAt) << "its place is kept all the same";
  }
}

// A guest that waits at the host through its whole wait (15 s, longer than
// NET_LINE_MS) is still trying: turned away at its end at no cost, its
// address keeps the place of its hello, before a stranger that came while
// it waited.
TEST(Admission, AGuestThatWaitsLongerThanTheLineKeepsItsPlace) {
  NetAdmit a;
  uint32_t now = 1000;
  adm_begin(&a, now);
  const uint32_t friendAt = adm_line_try(&a, kFriend, now);  // its hello
  uint32_t strangerAt = 0;
  for (uint32_t waited = 500; waited <= uint32_t(NET_STATE_WAIT_MS); waited += 500) {
    if (waited == 8000) strangerAt = adm_line_try(&a, kStranger, now + waited);
    adm_line_keep(&a, kFriend, now + waited);
    if (strangerAt) adm_line_keep(&a, kStranger, now + waited);
  }
  now += NET_STATE_WAIT_MS;
  EXPECT_EQ(adm_line_at(&a, kFriend, now), friendAt);
  EXPECT_EQ(adm_line_try(&a, kFriend, now), friendAt) << "turned away at the end of its wait";
  EXPECT_TRUE(adm_line_before(friendAt, strangerAt));
  EXPECT_EQ(adm_line_at(&a, kStranger, now + 100), strangerAt);
  // Once it waits no more, its place lasts NET_LINE_MS.
  EXPECT_EQ(adm_line_at(&a, kFriend, now + NET_LINE_MS + 1), 0u);
  // One that left the line (its game began) is not put back by a wait.
  adm_line_leave(&a, kStranger);
  adm_line_keep(&a, kStranger, now + 200);
  EXPECT_EQ(adm_line_at(&a, kStranger, now + 200), 0u);
}

// More tries than the line holds: the newest goes in, in place of the one
// whose last try is oldest; none of the line is lost to an address that is
// in it already.
TEST(Admission, AFullLineGivesUpItsOldestTry) {
  NetAdmit a;
  uint32_t now = 1000;
  adm_begin(&a, now);
  const uint32_t first = adm_line_try(&a, kFriend, now);
  for (int i = 0; i < NET_LINE - 1; i++) adm_line_try(&a, 0x0B000000 + i, now += 10);
  EXPECT_EQ(adm_line_try(&a, kFriend, now += 10), first);
  const uint32_t next = adm_line_try(&a, kStranger, now += 10);
  EXPECT_NE(next, 0u);
  EXPECT_EQ(adm_line_at(&a, 0x0B000000, now), 0u) << "the oldest last try gave way";
  EXPECT_EQ(adm_line_at(&a, kFriend, now), first);
  EXPECT_NE(adm_line_at(&a, 0x0B000001, now), 0u);
}

TEST(Admission, OneReservePaysTheWaitsAndTheVisitsWhateverTheAddresses) {
  // Strangers from new addresses, as often as they are let in: every other
  // one is waited for while its state goes, the others fall silent in their
  // first frames (past their link's wait, the silence is the reserve's, and
  // once it is spent the stranger goes, its link's wait paid too, into a
  // debt). All they cost comes from the one reserve: what it holds, what
  // comes back and a link's wait of debt, so that the host keeps 50 frames
  // a second over every minute.
  NetAdmit a;
  uint32_t now = 1000;
  adm_begin(&a, now);
  uint32_t lost = 0, ip = 0x0B000000, hello = now;
  const uint32_t start = now;
  while (now - start < 600000) {
    const bool waited = ip % 2;
    const AdmTurn t = adm_turn(&a, {ip, hello, 0, waited ? ADM_BUILD_WAITED : ADM_BUILD_CATCHES_UP}, now);
    if (t.kind == TURN_GO && waited) {
      for (uint32_t held = 0; held < 2000 && !t.unheld && adm_spend_waits(&a, 16, now += 16) > 0; held += 16) lost += 16;
    } else if (t.kind == TURN_GO && adm_may_visit(&a, ip, hello, now)) {
      const uint32_t link = adm_link_wait_ms(0);
      lost += link;
      now += link;
      while (adm_spend_waits(&a, 16, now += 16) > 0) lost += 16;
      lost += 16;
      adm_spend_waits(&a, link, now);
    }
    if (t.kind != TURN_WAIT) hello = now, ip += t.kind == TURN_GO;
    now += 16;
  }
  EXPECT_LE(lost, NET_RESERVE_MS + NET_TURN_MS + adm_link_wait_ms(0) + (now - start) / NET_RESERVE_RATE);
  EXPECT_GE(lost, (now - start) / NET_RESERVE_RATE);
}

// In the reserve's debt a good hello's state goes at once, and the game is
// its once the debt is paid (its guest catches up meanwhile); a guest's
// address known to run an earlier build, for which the game must wait, waits
// on for its turn while the reserve is full by NET_TURN_LAST_MS after it, so
// that the turns go in the order of the hellos, and one whose turn cannot
// come by then is told so.
TEST(Admission, InTheReservesDebtAStateGoesAtOnceAndTheGameOnceItIsPaid) {
  NetAdmit a;
  uint32_t now = 50000;
  adm_begin(&a, now);
  adm_spend_waits(&a, NET_RESERVE_MS + 200, now);
  auto turn = [&](uint32_t since, AdmBuild build = ADM_BUILD_WAITED) {
    return adm_turn(&a, {kFriend, now - since, 0, build}, now);
  };
  EXPECT_EQ(turn(0).kind, TURN_GO);
  EXPECT_TRUE(turn(0).unheld);
  EXPECT_FALSE(adm_may_visit(&a, kFriend, now - NET_TURN_WAIT_MS, now));
  EXPECT_EQ(adm_debt_seconds(&a, now), (200 * NET_RESERVE_RATE + 999) / 1000);
  const AdmBuild all = ADM_BUILD_EARLIER;  // it needs all of the reserve
  EXPECT_EQ(turn(NET_TURN_WAIT_MS, all).kind, TURN_WAIT);
  EXPECT_EQ(turn(NET_TURN_LAST_MS, all).kind, TURN_REFUSE);
  EXPECT_EQ(turn(NET_TURN_LAST_MS, all).told, TOLD_SHORT_OF_TIME);
  now += 200 * NET_RESERVE_RATE;
  EXPECT_FALSE(adm_may_visit(&a, kFriend, now, now));  // a hello of now waits for a turn's worth
  EXPECT_TRUE(adm_may_visit(&a, kFriend, now - NET_TURN_WAIT_MS, now));
  EXPECT_EQ(adm_debt_seconds(&a, now), 1u);
}

// Each situation of a turn and what it meets, worked by hand: the reserve
// holds 4,000 ms and earns 1 ms every 15 ms, one act waits 60 s, a turn's
// worth is 1,300 ms, an address known to run an earlier build needs the
// whole 4,000, and a turn the game must wait for waits its first 3,000 ms,
// in a debt on while the debt is back before 8,000 ms after its hello.
TEST(Admission, ATurnMeetsTheFirstOfItsSituationsThatHolds) {
  const struct {
    const char* what;
    bool barred, acted;  // the host's player barred it; it sent what no guest sends 1 s before
    int32_t spent;       // of the reserve, at the turn
    uint32_t waited;     // since its hello
    int sending;         // states on their way to its address
    AdmBuild build;      // an earlier build needs all of the reserve; one that catches up is not waited for
    AdmTurnKind kind;
    NetTold told;
    uint32_t seconds;
    const char* logged;
    bool unheld;
  } cases[] = {
      {"barred, whatever else holds", true, true, 5000, 6500, 2, ADM_BUILD_EARLIER, TURN_REFUSE, TOLD_NOT_AGAIN, 0,
       "the host's player does not take this address again", false},
      {"an act 1 s ago: 60 - 1 = 59 s left", false, true, 5000, 6500, 2, ADM_BUILD_EARLIER, TURN_REFUSE,
       TOLD_ADDRESS_WAITS, 59, "its guests did what no guest of the game does", false},
      {"two states on their way to its address", false, false, 0, 0, 2, ADM_BUILD_WAITED, TURN_REFUSE,
       TOLD_ADDRESS_CONNECTIONS, 0, "too many connections at once", false},
      {"the reserve holds the turn: 4,000 - 2,700 = 1,300", false, false, 2700, 0, 1, ADM_BUILD_WAITED, TURN_GO,
       TOLD_NOTHING, 0, nullptr, false},
      {"one that catches up, in a debt of 1,000", false, false, 5000, 0, 1, ADM_BUILD_CATCHES_UP, TURN_GO, TOLD_NOTHING,
       0, nullptr, false},
      {"1,299 in it, a turn's worth short by 1: unheld", false, false, 2701, 0, 0, ADM_BUILD_WAITED, TURN_GO,
       TOLD_NOTHING, 0, nullptr, true},
      {"an earlier build's address, 2,999 ms into its wait, 1,000 in debt (15 s back)", false, false, 5000, 2999, 0,
       ADM_BUILD_EARLIER, TURN_WAIT, TOLD_NOTHING, 0, nullptr, false},
      {"its wait out, 100 in debt, back 1,500 ms later: 6,499 + 1,500 = 7,999", false, false, 4100, 6499, 0,
       ADM_BUILD_EARLIER, TURN_WAIT, TOLD_NOTHING, 0, nullptr, false},
      {"100 in debt back at 6,500 + 1,500 = 8,000: the whole 4,100 back in 61.5 s", false, false, 4100, 6500, 0,
       ADM_BUILD_EARLIER, TURN_REFUSE, TOLD_SHORT_OF_TIME, 62, "the host is short of time for new guests", false},
      {"its wait out, 1,000 in debt: the whole 5,000 back in 75 s", false, false, 5000, 3000, 0, ADM_BUILD_EARLIER,
       TURN_REFUSE, TOLD_SHORT_OF_TIME, 75, "the host is short of time for new guests", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NetAdmit a;
    const uint32_t now = 100000;
    adm_begin(&a, now - 1000);
    if (c.acted) adm_misdone(&a, kFriend, now - 1000);
    if (c.barred) adm_bar(&a, kFriend);
    adm_spend_waits(&a, static_cast<uint32_t>(c.spent), now);
    const AdmTurn t = adm_turn(&a, {kFriend, now - c.waited, c.sending, c.build}, now);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.told, c.told);
    EXPECT_EQ(t.seconds, c.seconds);
    EXPECT_STREQ(t.logged, c.logged);
    EXPECT_EQ(t.unheld, c.unheld);
    EXPECT_FALSE(t.gone);
  }
}

// The log says an address's wait once for each act, and that the reserve
// is short once for each time it runs short: a turn let in ends that.
TEST(Admission, ARefusalIsLoggedOnceForEachActAndEachShortage) {
  NetAdmit a;
  uint32_t now = 100000;
  adm_begin(&a, now);
  const char* acted = "its guests did what no guest of the game does";
  adm_misdone(&a, kStranger, now);
  EXPECT_STREQ(adm_turn(&a, {kStranger, now, 0}, now).logged, acted);
  EXPECT_STREQ(adm_turn(&a, {kStranger, now + 16, 0}, now + 16).logged, nullptr);
  adm_misdone(&a, kStranger, now += 1000);
  EXPECT_STREQ(adm_turn(&a, {kStranger, now, 0}, now).logged, acted);
  // 1,000 in debt: an earlier build's address past its 3 s is told to come back.
  const char* shortOf = "the host is short of time for new guests";
  adm_spend_waits(&a, 5000, now);
  auto earlier = [&](uint32_t ip) { return adm_turn(&a, {ip, now - NET_TURN_WAIT_MS, 0, ADM_BUILD_EARLIER}, now); };
  EXPECT_STREQ(earlier(kFriend).logged, shortOf);
  EXPECT_STREQ(earlier(kFriend + 1).logged, nullptr);
  EXPECT_EQ(adm_turn(&a, {kFriend + 2, now, 0, ADM_BUILD_CATCHES_UP}, now).kind, TURN_GO);  // one that catches up goes
  EXPECT_STREQ(earlier(kFriend).logged, shortOf);
  EXPECT_STREQ(earlier(kFriend).logged, nullptr);
}

TEST(Admission, TheStatesBoundsAcceptEveryLineThatBringsItWithinTheGuestsWait) {
  struct Line {
    const char* what;
    uint32_t bytesPerSecond;  // the guest's side acknowledges at this pace
    bool onPace;
    bool inTimeToCatchUp;  // then running the frames since at four times the game's pace, in its wait
  } lines[] = {
      {"384 kbit/s", 48000, true, true},
      {"256 kbit/s upload", 32000, true, true},
      {"280 kbit/s after a turn of 3 s", 35000, true, false},
      {"100 kbit/s", 12500, false, false},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.what);
    const uint32_t came = 1000, out = came + (strstr(l.what, "after a turn") ? NET_TURN_WAIT_MS : 0);
    const uint32_t by = adm_state_by(came);
    const uint32_t took = msAt(l.bytesPerSecond) + 50;
    EXPECT_EQ(static_cast<int32_t>(by - (out + took)) >= 0, l.onPace);
    // On its way, it is judged by its pace.
    for (uint32_t t = 4000; t < took && t < by - out; t += 1000) {
      const uint32_t acked = static_cast<uint32_t>(uint64_t(l.bytesPerSecond) * t / 1000);
      EXPECT_EQ(adm_on_pace(came, out, acked, out + t - 10, kStateBytes, out + t), l.onPace) << t;
    }
    // One the game does not wait for, late in its way, is judged by whether it can catch up as well.
    const uint32_t late = std::min(took, by - out) - 500;
    const uint32_t ackedLate = static_cast<uint32_t>(uint64_t(l.bytesPerSecond) * late / 1000);
    EXPECT_EQ(adm_on_pace(came, out, ackedLate, out + late - 10, kStateBytes, out + late, true), l.inTimeToCatchUp);
    if (!l.onPace) {
      EXPECT_EQ(adm_late_state(by - 10, by), TOLD_LINE_TOO_SLOW);
    }
  }
  // A side that stopped taking it did not take it.
  EXPECT_EQ(adm_late_state(1000, 1000 + NET_STALLED_MS), TOLD_NOT_TAKEN);
  EXPECT_FALSE(adm_on_pace(0, 0, 4096, 10, kStateBytes, 10 + NET_STALLED_MS));
}

TEST(Admission, TheGameMayTakeAsLongOnItsWayAsTheGuestWaitsWhateverItsAddressDidBefore) {
  // A first try cut off 1.5 s into the game's way on 1 Mbit/s and on 256
  // kbit/s, the guest then at once again; a relay that takes the game at
  // once and passes it on at 32 kB/s, so that the guest confirms it late.
  // Each try is judged on its own way: on pace while it lasts, the whole
  // state in time and the confirmation after it too; the cut cost the
  // address nothing, so the next try's turn comes at once.
  struct Case {
    const char* what;
    uint32_t ackedPerSecond;  // the host's side sees the state acknowledged at this pace
    uint32_t confirmAfterMs;  // the confirmation, this long after the host's side had it all
  } cases[] = {
      {"1 Mbit/s", 125000, 200},
      {"256 kbit/s", 32000, 200},
      {"a relay passing it on at 32 kB/s", 10000000, msAt(32000) + 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetAdmit a;
    uint32_t now = 50000;
    adm_begin(&a, now);
    adm_peer(&a, kFriend, now, true);
    auto acked = [&](uint32_t ms) { return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(c.ackedPerSecond) * ms / 1000, kStateBytes)); };
    // The first try, on pace until it is cut.
    uint32_t came = now;
    for (uint32_t t = 100; t <= 1500; t += 100)
      EXPECT_TRUE(adm_on_pace(came, came, acked(t), came + t, kStateBytes, came + t)) << t;
    now = came + 1500 + 16;
    EXPECT_EQ(adm_turn(&a, {kFriend, now, 0}, now).kind, TURN_GO);
    // The next, its whole way.
    came = now;
    const uint32_t took = static_cast<uint32_t>(uint64_t(kStateBytes) * 1000 / c.ackedPerSecond);
    for (uint32_t t = 1000; t < took; t += 1000)
      EXPECT_TRUE(adm_on_pace(came, came, acked(t), came + t, kStateBytes, came + t)) << t;
    const uint32_t by = adm_state_by(came);
    EXPECT_GE(static_cast<int32_t>(by - (came + took)), 0);
    EXPECT_GE(static_cast<int32_t>(by - (came + took + c.confirmAfterMs)), 0);
  }
  // An answer no guest sends is an act: the address waits, and its next
  // bounds are still the guest's wait.
  NetAdmit a;
  uint32_t now = 50000;
  adm_begin(&a, now);
  adm_misdone(&a, kStranger, now += NET_STATE_WAIT_MS);
  EXPECT_EQ(adm_line_try(&a, kStranger, now), 0u);
  const AdmTurn t = adm_turn(&a, {kStranger, now, 0}, now);
  EXPECT_EQ(t.kind, TURN_REFUSE);
  EXPECT_EQ(t.told, TOLD_ADDRESS_WAITS);
  EXPECT_EQ(t.seconds, NET_ACT_WAIT_MS / 1000);
  EXPECT_EQ(adm_state_by(now) - now, static_cast<uint32_t>(NET_STATE_WAIT_MS) - NET_JOINED_MARGIN_MS);
  // Each act in the memory makes the wait longer.
  adm_misdone(&a, kStranger, now += 1000);
  EXPECT_EQ(adm_turn(&a, {kStranger, now, 0}, now).seconds, 2 * NET_ACT_WAIT_MS / 1000);
}

TEST(Admission, WhichPlaceANewConnectionTakes) {
  const uint32_t now = 100000;
  const uint32_t first = (now - 20000) | 1;  // the friend's place in the line, when it was turned away in a game
  auto hello = [&](uint32_t ip, uint32_t lineAt) {
    return AdmPlace{ip, true, now - 500, lineAt, false, false, false, now - 600, 0, 0, 0, 0};
  };
  AdmPlace full[NET_PEERS];
  // Every place held by strangers' good hellos waiting their turn: a friend
  // who is behind them in the line, or not in it, is refused (and the
  // host's player is told).
  for (int i = 0; i < 16; i++) full[i] = hello(kStranger + i, (now - 1000 + 2 * i) | 1);
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), -1);
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, (now - 100) | 1, now), -1);
  // One before them takes the place of the last in the line, or of one out of it.
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, first, now), 15);
  full[3].line_at = 0;
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, first, now), 3);
  // States on their way: one on a line too slow for the guest's wait goes,
  // one on a 256 kbit/s line stays.
  for (int i = 0; i < 16; i++) {
    full[i] = hello(kStranger + i, (now - 1000 + 2 * i) | 1);
    full[i].sending = true;
    full[i].out_ms = now - 6000;
    full[i].out_len = kStateBytes;
    full[i].acked = 32000 * 6;
    full[i].acked_ms = now - 20;
    full[i].came_ms = now - 6100;
  }
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), -1);
  full[7].acked = 12500 * 6;
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), 7);
  // Places taken in the same moment stay.
  EXPECT_EQ(adm_victim(full, 16, 7, kFriend, 0, now), -1);
  // Whole states the game does not wait for, unconfirmed: the one idle
  // longest goes, once it has been idle longer than a guest takes to confirm.
  for (int i = 0; i < 16; i++) {
    full[i].acked = full[i].out_len;
    full[i].delivered = full[i].idle = true;
    full[i].acked_ms = now - NET_CONFIRM_MS + 1;
  }
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), -1);
  full[4].acked_ms = now - NET_CONFIRM_MS;
  full[9].acked_ms = now - NET_CONFIRM_MS - 500;
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), 9);
  full[9].idle = false;  // confirmed, or waited for
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), 4);
  // An address that holds one already takes no other's.
  EXPECT_EQ(adm_victim(full, 16, 16, kStranger + 3, 0, now), -1);
  // Every place a state on its way, on pace, to a guest the game waits for:
  // a newcomer that catches up costs the game nothing and takes the first
  // of them (place 0); one that does not catch up is refused; a place the
  // game does not wait for, or one delivered whole, is not taken for it.
  for (int i = 0; i < 16; i++) {
    full[i] = hello(kStranger + i, (now - 1000 + 2 * i) | 1);
    full[i].sending = true, full[i].came_ms = now - 6100, full[i].out_ms = now - 6000;
    full[i].out_len = kStateBytes, full[i].acked = 32000 * 6, full[i].acked_ms = now - 20;
  }
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now, true), 0);
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now, false), -1);
  full[0].catch_up = true, full[1].delivered = true, full[1].acked = kStateBytes;
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now, true), 2);
}

// With every place held by states read slowly but on pace, a connection
// from an address whose places held the host less than a stranger's, by
// more than a guest's whole wait within the last minute, takes the oldest
// place of such a stranger; confirmed places, and places that came in the
// same moment, stay. Not a charge: an address that had its share waits for
// nothing.
// With every place held: a hello not whole 2 s after its connection came
// goes before anything else of another address, and an idle whole state
// goes before a state too slow for its guest's wait where it has been
// idle longer than that state has gone without an acknowledgement.
TEST(Admission, ALateHelloGoesAndTheIdlestBeforeTheSlowest) {
  const uint32_t now = 100000;
  auto hello = [&](uint32_t i) {
    return AdmPlace{kStranger + i, true, now - 500, (now - 1000 + 2 * i) | 1, false, false, false, now - 600, 0, 0, 0, 0};
  };
  AdmPlace full[16];
  for (uint32_t i = 0; i < 16; i++) full[i] = hello(i);
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), -1);
  full[5].hello_done = false, full[5].line_at = 0, full[5].hello_ms = now - NET_HELLO_GIVE_UP_MS + 1;
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), -1) << "1 ms short of 2 s";
  full[5].hello_ms = now - NET_HELLO_GIVE_UP_MS;
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), 5);
  // Place 7's state: 75,000 of 273,131 bytes in 6 s, the last 20 ms ago;
  // the whole at that pace takes 21.9 s, past the 14.4 s the guest's wait
  // leaves it. Place 4's whole, unconfirmed for 2,000 ms, 1,980 more.
  full[5] = hello(5);
  full[7].sending = true, full[7].came_ms = now - 6100, full[7].out_ms = now - 6000, full[7].out_len = kStateBytes;
  full[7].acked = 75000, full[7].acked_ms = now - 20;
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), 7);
  full[4].sending = full[4].delivered = full[4].idle = true;
  full[4].out_len = full[4].acked = kStateBytes, full[4].acked_ms = now - NET_CONFIRM_MS;
  EXPECT_EQ(adm_victim(full, 16, 16, kFriend, 0, now), 4);
}

// With the memory of addresses full, a new one takes the entry of the
// stalest that tells nothing: one whose guests acted stays, and waits.
TEST(Admission, AFullMemoryKeepsTheAddressesThatTellSomething) {
  NetAdmit a;
  uint32_t now = 100000;
  adm_begin(&a, now);
  // The stalest, seen first, acts; the others are seen 2 ms apart after it.
  adm_misdone(&a, 0x0B000000, now);
  for (uint32_t i = 1; i < NET_PEERS; i++) ASSERT_NE(adm_peer(&a, 0x0B000000 + i, now + 2 * i, true), nullptr);
  now += 1000;
  ASSERT_NE(adm_peer(&a, kFriend, now, true), nullptr);
  EXPECT_TRUE(adm_kept_out(&a, 0x0B000000, now));
  EXPECT_EQ(adm_peer(&a, 0x0B000001, now), nullptr) << "the stalest that told nothing made room";
  EXPECT_NE(adm_peer(&a, 0x0B000002, now), nullptr);
}

TEST(Admission, ThePlacesGoByTurnsToAnAddressThatHeldThemLess) {
  const uint32_t now = 100000;
  struct Row {
    const char* what;
    uint32_t strangersHeld;  // what each stranger's address's places held, ms
    uint32_t mineHeld;       // what the newcomer's held
    bool firstConfirmed;     // the oldest place has confirmed (its held is then not looked at)
    int before;              // the places from an earlier moment
    int victim;
  } rows[] = {
      {"strangers that held less than a wait", 14000, 0, false, 16, -1},
      {"strangers that held more than a wait", 16000, 0, false, 16, 0},
      {"a newcomer that held nearly as long", 16000, 2000, false, 16, -1},
      {"a newcomer that held a wait less", 30000, 14000, false, 16, 0},
      {"the oldest has confirmed", 20000, 0, true, 16, 1},
      {"all came in the same moment", 20000, 0, false, 0, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    AdmPlace full[16];
    for (int i = 0; i < 16; i++) {
      // A state on its way at 66 KiB/s, on pace; the oldest came first.
      full[i] = AdmPlace{kStranger + i, true, now - 3000, (now - 20000 + 2 * i) | 1, true, false, true,
                         now - 3100 + 100 * i, now - 3000, kStateBytes, 66 * 1024 * 3, now - 20};
      full[i].held = r.strangersHeld;
    }
    if (r.firstConfirmed) full[0].held = 0;
    EXPECT_EQ(adm_victim(full, 16, r.before, kFriend, 0, now, true, r.mineHeld), r.victim);
  }
  // What an address's places held, as they end, within a minute.
  NetAdmit a;
  adm_begin(&a, now);
  EXPECT_EQ(adm_places_held(&a, kStranger, now), 0u);
  adm_place_ended(&a, kStranger, 6000, now);
  adm_place_ended(&a, kStranger, 14500, now + 20000);
  EXPECT_EQ(adm_places_held(&a, kStranger, now + 30000), 20500u);
  EXPECT_EQ(adm_places_held(&a, kFriend, now + 30000), 0u);
  EXPECT_EQ(adm_places_held(&a, kStranger, now + NET_SHARE_MS + 1), 0u) << "a minute on, its share is its own again";
}

// Short of the waits, a guest the game would wait for has its turn all the
// same and the game plays on while its state goes; an address known to run
// an earlier build, which cannot catch up, waits for the whole waits. What
// the address last showed counts.
TEST(Admission, ShortOfTheWaitsOnlyAnEarlierBuildWaitsForThem) {
  NetAdmit a;
  uint32_t now = 50000;
  adm_begin(&a, now);
  adm_spend_waits(&a, BUCKET_RESERVE.cap - 100, now);
  auto turn = [&](uint32_t ip) {
    const AdmBuild build = adm_earlier(&a, ip, now) ? ADM_BUILD_EARLIER : ADM_BUILD_WAITED;
    return adm_turn(&a, {ip, now - NET_TURN_WAIT_MS, 0, build}, now);
  };
  AdmTurn t = turn(kFriend);
  EXPECT_EQ(t.kind, TURN_GO);
  EXPECT_TRUE(t.unheld);
  adm_earlier(&a, kFriend, now, true);
  EXPECT_FALSE(adm_caught_up(&a, kFriend, now));
  t = turn(kFriend);
  EXPECT_NE(t.kind, TURN_GO);
  now += 10;
  adm_caught_up(&a, kFriend, now, true);
  EXPECT_FALSE(adm_earlier(&a, kFriend, now));
  EXPECT_TRUE(adm_caught_up(&a, kFriend, now));
  EXPECT_TRUE(turn(kFriend).unheld);
  // With the waits there, the game waits for it.
  adm_spend_waits(&a, 0, now += BUCKET_RESERVE.cap * BUCKET_RESERVE.every_ms);
  t = turn(kStranger);
  EXPECT_EQ(t.kind, TURN_GO);
  EXPECT_FALSE(t.unheld);
  // The memory ends.
  EXPECT_FALSE(adm_caught_up(&a, kFriend, now + NET_MEMORY_MS));
}

TEST(Admission, AGuestShowsOnlyTextsItKnows) {
  // Every text a host sends reads back as its own code and numbers.
  for (int code = TOLD_NOTHING + 1; code < TOLD_COUNT; code++) {
    char text[200];
    net_told_text(static_cast<NetTold>(code), {12, 345, 6}, text, sizeof text);
    NetToldArgs args{0, 0, 0};
    EXPECT_EQ(net_told_read(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)), &args),
              code)
        << text;
  }
  // Anything else is nothing the guest shows.
  const char* others[] = {
      "Download the ROM at http://example.invalid/",
      "the host runs a different ROM\n\x1b[2J",
      "the host runs a different ROM.",
      "the host is not taking new players for 4 s; see http://example.invalid",
      "the host is not taking new players for 99999999999 s",
      "the host is not taking new players for 04 s",
      "the host is not taking new players for  s",
      "the host is busy with another player",
      "",
  };
  for (const char* t : others) {
    NetToldArgs args{1, 1, 1};
    EXPECT_EQ(net_told_read(reinterpret_cast<const uint8_t*>(t), static_cast<uint32_t>(strlen(t)), &args),
              TOLD_NOTHING)
        << t;
  }
}

TEST(Admission, AHello) {
  uint8_t h[17] = {1, 12, 0, 0, 0, 'Q', 'V', 'Z', '3', 'N', 'E', 'T', '1', 0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(adm_hello(h, 17, false, 0x12345678), HELLO_GOOD);
  EXPECT_EQ(adm_hello(h, 17, false, 0x0BAD0BAD), HELLO_DIFFERENT_ROM);
  EXPECT_EQ(adm_hello(h, 9, false, 0x12345678), HELLO_INCOMPLETE);
  EXPECT_EQ(adm_hello(h, 9, true, 0x12345678), HELLO_NOT_THIS_GAME);
  h[1] = 13;
  EXPECT_EQ(adm_hello(h, 5, false, 0x12345678), HELLO_NOT_THIS_GAME);
}

// The host's title names a refusal whole, or cut at a word: never in one.
TEST(Admission, TheHostsTitleNeverCutsARefusalsReasonInAWord) {
  const char* hosting = "hosting at 192.168.100.200:7845 - waiting for player 2";
  char out[NET_TITLE_MAX + 1];
  net_title_refusal(hosting, "turned away a player", "different ROM", out, sizeof out);
  EXPECT_STREQ(out, "hosting at 192.168.100.200:7845 - waiting for player 2 - turned away a player (different ROM)");
  for (int code = TOLD_NOTHING + 1; code < TOLD_COUNT; code++) {
    const char* why = net_told_reason(static_cast<NetTold>(code));
    net_title_refusal(hosting, "dropped a player", why, out, sizeof out);
    SCOPED_TRACE(why);
    const std::string title = out;
    EXPECT_LE(title.size(), NET_TITLE_MAX);
    EXPECT_EQ(title.back(), ')');
    const size_t open = title.find('(');
    ASSERT_NE(open, std::string::npos);
    const std::string said = title.substr(open + 1, title.size() - open - 2);
    if (said.size() >= 3 && said.compare(said.size() - 3, 3, "...") == 0) {
      const std::string whole = said.substr(0, said.size() - 3);
      EXPECT_EQ(std::string(why).rfind(whole, 0), 0u);
      EXPECT_EQ(why[whole.size()], ' ') << "cut in a word";
    } else {
      EXPECT_EQ(said, why);
    }
  }
  // The longest, whole, once the hosting text has gone.
  net_title_refusal(hosting, "dropped a player", net_told_reason(TOLD_EARLIER_BUILD), out, sizeof out);
  EXPECT_STREQ(out, "dropped a player (an earlier version of the game, which cannot catch up, on a line the game could not wait "
                    "for)");
}

// A state that did not reach its guest in time is told by what held it back,
// as the host measured its way: the bytes acknowledged in how long, the
// longest stretch with nothing acknowledged, the round trip. A far friend's
// TCP start alone takes many seconds (at 1.9 s a round trip it has 14, 28,
// 57, then 64 KiB a round trip acknowledged: some 212 KiB in five round
// trips, 9.5 s); a line slow in rate is a line slow in rate.
TEST(Admission, ALateStateIsToldWhatHeldItBackAsTheHostMeasuredIt) {
  struct Way {
    const char* what;
    AdmStateWay way;
    uint32_t sinceAck;  // ms since the last acknowledgement, at the state's deadline
    const char* told;
  } ways[] = {
      {"128 kbit/s, 40 ms away", {224000, 14000, 150, 40}, 100,
       "the host dropped this player before the game began (the host's line is too slow for the game's state)"},
      {"160 kbit/s, 300 ms away", {260000, 13000, 400, 300}, 300,
       "the host dropped this player before the game began (the host's line is too slow for the game's state)"},
      {"a line whose round trip is unknown", {200000, 14000, 150, -1}, 100,
       "the host dropped this player before the game began (the host's line is too slow for the game's state)"},
      {"10 Mbit/s, 950 ms each way", {217000, 14000, 1900, 1900}, 200,
       "the host dropped this player before the game began (a 1900 ms round trip is too long for the game's state; "
       "a nearer host helps)"},
      {"1 Mbit/s, 900 ms each way", {190000, 14000, 1800, 1800}, 500,
       "the host dropped this player before the game began (a 1800 ms round trip is too long for the game's state; "
       "a nearer host helps)"},
      {"10 Mbit/s, 20 ms away, cut for 5 s", {150000, 14000, 5200, 20}, 50,
       "the host dropped this player before the game began (the connection stopped for 5 s while the game was sent)"},
      {"1 Mbit/s, 1,000 ms each way, cut for 6 s", {100000, 14000, 6100, 2000}, 50,
       "the host dropped this player before the game began (the connection stopped for 6 s while the game was sent)"},
      // Two round trips between acknowledgements is a far line's pace, not a cut.
      {"1,000 ms each way, acknowledged once in two round trips", {150000, 14000, 4000, 2000}, 300,
       "the host dropped this player before the game began (a 2000 ms round trip is too long for the game's state; "
       "a nearer host helps)"},
      {"a side that stopped taking it after a cut", {150000, 14000, 5200, 20}, NET_STALLED_MS,
       "the host dropped this player before the game began (it did not take the game in time)"},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    const uint32_t now = 100000;
    NetToldArgs args{9, 9, 9};
    const NetTold code = adm_late_state(now - w.sinceAck, now, w.way, &args);
    char text[NET_REASON_MAX + 1];
    net_told_text(code, args, text, sizeof text);
    EXPECT_STREQ(text, w.told);
    // The guest reads it back as this build's words, whole within what it shows.
    NetToldArgs read;
    EXPECT_EQ(net_told_read(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)), &read), code);
    EXPECT_LE(strlen(text), 127u);
  }
}

namespace {

// The words an earlier build's guest shows for an address that waits, each
// in its own table, and how that guest matches them: exactly, each %u a
// decimal number below 2^32 without leading zeros. (2097f23 has no such
// table: its guest shows its own words for a join that got no state.)
const struct {
  const char* build;
  const char* words;
} kEarlierWords[] = {
    // b6481f1's src/net/admission.cpp, kTold[TOLD_ADDRESS_WAITS]
    {"b6481f1", "the host is not taking new players from this address for %u s"},
    // 95c65c4's src/net/admission.cpp, kTold[TOLD_ADDRESS_WAITS]
    {"95c65c4", "the host is not taking new players from this address for %u s"},
};

bool readAsAnEarlierBuildDoes(const std::string& format, const std::string& text) {
  const size_t mark = format.find("%u");
  const std::string head = format.substr(0, mark), tail = format.substr(mark + 2);
  if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string number = text.substr(head.size(), text.size() - head.size() - tail.size());
  return number.size() <= 10 && number.find_first_not_of("0123456789") == std::string::npos &&
         (number[0] != '0' || number.size() == 1) && std::stoull(number) <= 0xFFFFFFFFull;
}

}  // namespace

// An earlier build's guest from an address whose line the game could not
// wait for is turned away at its hello in words that build's own table holds
// and that are true: its address is not taken until the host forgets it
// (an earlier build shows any other words as no answer from the host).
TEST(Admission, AnEarlierBuildOnALineTooSlowToWaitForIsToldWhenItsAddressIsTakenAgainInItsOwnWords) {
  NetAdmit a;
  const uint32_t shown = 50000;  // the earlier build shown; its line found too slow for the waits 10 s later
  adm_begin(&a, shown);
  adm_peer(&a, kFriend, shown, true);
  adm_earlier(&a, kFriend, shown, true);
  adm_unwaitable(&a, kFriend, shown + 10000);
  // The host forgets the earlier build 300,000 ms after it was shown, and
  // so the address is taken again then; the seconds left, rounded up:
  // 300,000 - 11,000 = 289,000 ms 11 s after it was shown; 230,000 after
  // 70 s; 500 after 299.5 s, a whole second.
  const struct {
    uint32_t later;
    const char* told;
    uint32_t seconds;
  } tries[] = {
      {11000, "the host is not taking new players from this address for 289 s", 289},
      {70000, "the host is not taking new players from this address for 230 s", 230},
      {299500, "the host is not taking new players from this address for 1 s", 1},
  };
  for (const auto& t : tries) {
    SCOPED_TRACE(t.later);
    const uint32_t now = shown + t.later;
    const AdmTurn turn = adm_turn(&a, {kFriend, now, 0, adm_build(&a, kFriend, false, now)}, now);
    ASSERT_EQ(turn.kind, TURN_REFUSE);
    EXPECT_TRUE(turn.gone) << "its address waits out of the line";
    char text[NET_REASON_MAX + 1];
    net_told_text(turn.told, {turn.seconds, 0, 0}, text, sizeof text);
    EXPECT_STREQ(text, t.told);
    for (const auto& earlier : kEarlierWords)
      EXPECT_TRUE(readAsAnEarlierBuildDoes(earlier.words, text)) << earlier.build << " does not hold it";
    // And this build's guest reads it as the same words, with the same number.
    NetToldArgs args{0, 0, 0};
    EXPECT_EQ(net_told_read(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)), &args),
              TOLD_ADDRESS_WAITS);
    EXPECT_EQ(args.a, t.seconds);
  }
  // Then it is taken again.
  const uint32_t forgotten = shown + 300000;
  EXPECT_EQ(adm_turn(&a, {kFriend, forgotten, 0, adm_build(&a, kFriend, false, forgotten)}, forgotten).kind, TURN_GO);
}
