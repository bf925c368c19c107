#include "lan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ownclock.h"
#include "platform.h"

namespace {

lan_game game(const char* addr, int radmin) {
  lan_game g{};
  snprintf(g.addr, sizeof g.addr, "%s", addr);
  g.radmin = radmin;
  return g;
}

// Sends a datagram to the loopback listener from a fresh socket.
void sendRaw(const uint8_t* data, size_t len) {
  PlatSocket s = plat_udp_socket();
  ASSERT_NE(s, PLAT_NO_SOCKET);
  plat_sendto(s, data, len, 0x7F000001, lan_port);
  plat_close(s);
}

void sendAnnounce(int port, const char* name, int joined = 1) {
  uint8_t msg[LAN_ANNOUNCE_SIZE];
  lan_build_announce(msg, port, 2, joined, name);
  sendRaw(msg, sizeof msg);
}

int pollFor(lan_game* out, int want, int ms = 1000, int max = LAN_MAX_GAMES) {
  int n = 0;
  for (int waited = 0; waited < ms; waited += 10) {
    n = lan_poll(out, max);
    if (n >= want) break;
    plat_sleep(10);
  }
  return n;
}

}  // namespace

TEST(Lan, AnnouncementLayout) {
  uint8_t msg[LAN_ANNOUNCE_SIZE];
  lan_build_announce(msg, 0x1EA5, 2, 1, "a-computer-name-longer-than-thirty-one-chars");
  EXPECT_EQ(memcmp(msg, "QVZ3", 4), 0);
  EXPECT_EQ(msg[4], 0xA5);
  EXPECT_EQ(msg[5], 0x1E);
  EXPECT_EQ(msg[6], 2);
  EXPECT_EQ(msg[7], 1);
  EXPECT_EQ(strnlen(reinterpret_cast<char*>(msg + 8), 32), 31u);  // cut, zero-filled
  EXPECT_EQ(msg[39], 0);
}

TEST(Lan, SortsRadminThenOrdinaryThenLoopbackByAddressText) {
  lan_game g[5] = {game("127.0.0.1", 0), game("192.168.1.20", 0), game("26.1.2.3", 1),
                   game("10.0.0.5", 0), game("192.168.1.3", 0)};
  lan_sort(g, 5);
  const char* want[5] = {"26.1.2.3", "10.0.0.5", "192.168.1.20", "192.168.1.3", "127.0.0.1"};
  for (int i = 0; i < 5; i++) EXPECT_STREQ(g[i].addr, want[i]) << i;
}

TEST(Lan, BestAddressAlwaysGivesAnAddress) {
  char buf[32];
  int radmin = -1;
  int found = lan_best_address(buf, sizeof buf, &radmin);
  EXPECT_TRUE(found == 0 || found == 1);
  if (!found) {
    EXPECT_STREQ(buf, "127.0.0.1");
  }
  EXPECT_TRUE(radmin == 0 || radmin == 1);
}

// Everything below talks to 127.0.0.1 only.
class LanLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    lan_loopback_only = 1;
    lan_port = 0;  // any free port, so suites can run side by side
    ASSERT_EQ(lan_listen(), 0);
    ASSERT_NE(lan_port, 0);
  }
  void TearDown() override {
    lan_listen_stop();
    lan_announce_stop();
  }
};

TEST_F(LanLoopback, ListsGamesIgnoresBadDatagramsAndKeysByAddressAndPort) {
  uint8_t shortMsg[39] = {'Q', 'V', 'Z', '3'};
  sendRaw(shortMsg, sizeof shortMsg);
  uint8_t bad[LAN_ANNOUNCE_SIZE];
  lan_build_announce(bad, 9000, 2, 1, "bad");
  bad[0] = 'X';
  sendRaw(bad, sizeof bad);
  sendAnnounce(7850, "first");
  sendAnnounce(7851, "second");
  sendAnnounce(7850, "first-again", 2);  // same key: updates the entry
  lan_game out[LAN_MAX_GAMES];
  plat_sleep(50);
  int n = pollFor(out, 2);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < n; i++) {
    EXPECT_STREQ(out[i].addr, "127.0.0.1");
    if (out[i].port == 7850) {
      EXPECT_STREQ(out[i].name, "first-again");
      EXPECT_EQ(out[i].joined, 2);
    } else {
      EXPECT_EQ(out[i].port, 7851);
    }
  }
  EXPECT_EQ(lan_poll(out, 1), 1);  // max limits the copy
}

namespace {

// A socket that sends from the given loopback address (all of 127.0.0.0/8
// is the loopback), so that tests can play several PCs.
PlatSocket senderAt(uint32_t ip) {
  PlatSocket s = plat_udp_socket();
  EXPECT_TRUE(plat_bind(s, ip, 0));
  return s;
}

void announceFrom(PlatSocket s, int port, const char* name = "g") {
  uint8_t msg[LAN_ANNOUNCE_SIZE];
  lan_build_announce(msg, port, 2, 1, name);
  plat_sendto(s, msg, sizeof msg, 0x7F000001, lan_port);
}

bool listed(const lan_game* out, int n, const char* addr, int port) {
  for (int i = 0; i < n; i++)
    if (out[i].port == port && strcmp(out[i].addr, addr) == 0) return true;
  return false;
}

}  // namespace

TEST_F(LanLoopback, AFullTableMakesRoomByTheGameHeardFromLeastRecently) {
  // A full table of games, four from each PC; all but one are heard again,
  // then a new game comes: it takes the place of the one not heard since.
  constexpr int kPcs = LAN_MAX_HEARD / LAN_MAX_GAMES_PER_SENDER;
  static_assert(LAN_MAX_GAMES_PER_SENDER == 4);
  PlatSocket pcs[kPcs];
  for (int k = 0; k < kPcs; k++) pcs[k] = senderAt(0x7F000002 + k);
  for (int k = 0; k < kPcs; k++)
    for (int i = 0; i < 4; i++) announceFrom(pcs[k], 8000 + i);
  lan_game out[LAN_MAX_HEARD];
  plat_sleep(20);
  ASSERT_EQ(pollFor(out, LAN_MAX_HEARD, 1000, LAN_MAX_HEARD), LAN_MAX_HEARD);
  plat_sleep(30);
  for (int k = 0; k < kPcs; k++)
    for (int i = 0; i < 4; i++)
      if (k != 2 || i != 1) announceFrom(pcs[k], 8000 + i);
  plat_sleep(20);
  lan_poll(out, LAN_MAX_HEARD);
  plat_sleep(30);
  PlatSocket newcomer = senderAt(0x7F0000F0);
  announceFrom(newcomer, 8100);
  plat_sleep(20);
  int n = lan_poll(out, LAN_MAX_HEARD);
  EXPECT_EQ(n, LAN_MAX_HEARD);
  EXPECT_TRUE(listed(out, n, "127.0.0.240", 8100));
  EXPECT_FALSE(listed(out, n, "127.0.0.4", 8001));
  EXPECT_TRUE(listed(out, n, "127.0.0.4", 8000));
  for (PlatSocket s : pcs) plat_close(s);
  plat_close(newcomer);
}

TEST_F(LanLoopback, OneSenderHoldsAFewEntriesAtMost) {
  // A PC that announces more games than that has its own stalest replaced:
  // after ports 8000 to 8009 in turn, the last few are listed.
  PlatSocket pc = senderAt(0x7F000002);
  lan_game out[LAN_MAX_GAMES];
  for (int i = 0; i < 10; i++) {
    announceFrom(pc, 8000 + i);
    plat_sleep(3);  // one poll each, so that each entry is a little newer
    lan_poll(out, LAN_MAX_GAMES);
  }
  int n = lan_poll(out, LAN_MAX_GAMES);
  ASSERT_EQ(n, LAN_MAX_GAMES_PER_SENDER);
  for (int i = 10 - LAN_MAX_GAMES_PER_SENDER; i < 10; i++) EXPECT_TRUE(listed(out, n, "127.0.0.2", 8000 + i)) << i;
  plat_close(pc);
}

namespace {

// Polls as the find-hosts mode does (ten times a second) for ms while this
// PC hosts a game on port 7890 and attack() runs in a thread; returns the
// share of polls after the first second that list the game. The attacker
// is first, or, with a hostLead, the game has been listed that long when the
// attack begins.
double visibleShare(uint32_t ms, const std::function<void(std::atomic<bool>&)>& attack, uint32_t* longest,
                    uint32_t hostLead = 0) {
  std::atomic<bool> stop{false};
  lan_game out[LAN_MAX_GAMES];
  for (uint32_t t0 = plat_ticks(); plat_ticks() - t0 < hostLead;) {
    lan_announce(7890, 2, 1);
    lan_poll(out, LAN_MAX_GAMES);
    plat_sleep(100);
  }
  std::thread attacker([&] { attack(stop); });
  if (!hostLead) plat_sleep(300);
  uint32_t t0 = plat_ticks();
  int polls = 0, seen = 0;
  *longest = 0;
  while (plat_ticks() - t0 < ms) {
    lan_announce(7890, 2, 1);
    OwnClock poll;
    int n = lan_poll(out, LAN_MAX_GAMES);
    *longest = std::max(*longest, poll.ms());
    if (plat_ticks() - t0 >= 1000) {
      polls++;
      seen += listed(out, n, "127.0.0.1", 7890);
    }
    plat_sleep(100);
  }
  stop = true;
  attacker.join();
  lan_announce_stop();
  return polls ? static_cast<double>(seen) / polls : 0;
}

// Sends `rate` datagrams a second in all, in even steps of a millisecond or
// so, until stop; send(i) sends the i-th.
void atRate(std::atomic<bool>& stop, int rate, const std::function<void(long)>& send) {
  uint32_t t0 = plat_ticks();
  long sent = 0;
  while (!stop) {
    long due = static_cast<long>(plat_ticks() - t0) * rate / 1000;
    for (; sent < due; sent++) send(sent);
    plat_sleep(1);
  }
}

// 200 PCs (as a LAN that does not check source addresses lets one machine
// play) announcing a game each, twice a second like a real host.
void manyAddresses(std::atomic<bool>& stop) {
  const int count = 200;
  std::vector<PlatSocket> pcs;
  for (int k = 0; k < count; k++) pcs.push_back(senderAt(0x7F000002 + k));
  atRate(stop, 2 * count, [&](long i) { announceFrom(pcs[i % count], 9000, "lure"); });
  for (PlatSocket s : pcs) plat_close(s);
}

}  // namespace

TEST_F(LanLoopback, ARealGameStaysListedWhileAStrangerAnnouncesSixteenFakes) {
  uint32_t longest = 0;
  double share = visibleShare(
      3000,
      [](std::atomic<bool>& stop) {
        PlatSocket s = senderAt(0x7F000002);
        while (!stop) {
          for (int i = 0; i < 16; i++) announceFrom(s, 9000 + i, "fake");
          for (int t = 0; t < 50 && !stop; t++) plat_sleep(10);
        }
        plat_close(s);
      },
      &longest);
  EXPECT_EQ(share, 1.0);
}

TEST_F(LanLoopback, ARealGameStaysListedUnderAFloodOfJunk) {
  // 10,000 junk datagrams a second, from another address and from this
  // PC's own, and polls that stay short meanwhile.
  uint32_t longest = 0;
  double share = visibleShare(
      3000,
      [](std::atomic<bool>& stop) {
        PlatSocket other = senderAt(0x7F000002), own = senderAt(0x7F000001);
        uint8_t junk[LAN_ANNOUNCE_SIZE] = {'Q', 'V', 'Z'};
        // A whole announcement, sent one byte short.
        uint8_t shortOne[LAN_ANNOUNCE_SIZE];
        lan_build_announce(shortOne, 9000, 2, 1, "short");
        while (!stop) {
          for (int i = 0; i < 5; i++) {
            plat_sendto(other, junk, sizeof junk, 0x7F000001, lan_port);
            plat_sendto(own, shortOne, sizeof shortOne - 1, 0x7F000001, lan_port);
          }
          plat_sleep(1);
        }
        plat_close(other);
        plat_close(own);
      },
      &longest);
  EXPECT_GE(share, 0.9);
  EXPECT_LE(longest, 50u);
}

TEST_F(LanLoopback, AnnouncerReachesTheListenerAndGamesExpire) {
  lan_announce(7855, 2, 1);
  lan_game out[LAN_MAX_GAMES];
  ASSERT_EQ(pollFor(out, 1), 1);
  EXPECT_EQ(out[0].port, 7855);
  EXPECT_EQ(out[0].total, 2);
  lan_announce_stop();
  plat_sleep(4100);
  EXPECT_EQ(lan_poll(out, LAN_MAX_GAMES), 0);
}

TEST_F(LanLoopback, AnnouncementsOutOfRangeAreDroppedAndNamesArePrintable) {
  struct { int port, total, joined; } bad[] = {{0, 2, 1}, {7860, 0, 0}, {7861, 255, 200}, {7862, 3, 1}, {7863, 2, 3}};
  for (const auto& b : bad) {
    uint8_t msg[LAN_ANNOUNCE_SIZE];
    lan_build_announce(msg, b.port, b.total, b.joined, "forged");
    sendRaw(msg, sizeof msg);
  }
  uint8_t msg[LAN_ANNOUNCE_SIZE];
  lan_build_announce(msg, 7870, 2, 1, "pc\nfound: evil at 6.6.6.6\x1b[2J\x7f\xff");
  sendRaw(msg, sizeof msg);
  lan_game out[LAN_MAX_GAMES];
  plat_sleep(50);
  int n = pollFor(out, 1);
  plat_sleep(50);
  n = lan_poll(out, LAN_MAX_GAMES);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0].port, 7870);
  EXPECT_STREQ(out[0].name, "pc?found: evil at 6.6.6.6?[2J??");
}

TEST_F(LanLoopback, APollEmptiesTheQueue) {
  // A poll read 64 datagrams and left the rest: under a flood the queue
  // stayed full and the real hosts' announcements found no room. A game
  // announced behind three times that many is listed at the first poll.
  // (Announcements of another game, from several PCs, none of which sends
  // enough to be taken for a flood: junk does not reach the queue.)
  const int pcsCount = 8;
  const int queued = pcsCount * LAN_SENDER_BURST;
  ASSERT_GE(queued, 3 * 64);
  PlatSocket pcs[pcsCount];
  for (int k = 0; k < pcsCount; k++) pcs[k] = senderAt(0x7F000002 + k);
  for (int i = 0; i < queued; i++) announceFrom(pcs[i % pcsCount], 9101, "ahead");
  for (PlatSocket s : pcs) plat_close(s);
  sendAnnounce(9100, "behind");
  lan_game out[LAN_MAX_GAMES];
  plat_sleep(20);
  int n = lan_poll(out, LAN_MAX_GAMES);
  EXPECT_TRUE(listed(out, n, "127.0.0.1", 9100)) << "the first poll left the queue unread";
  EXPECT_EQ(n, pcsCount + 1);
}

TEST_F(LanLoopback, AFloodOfDatagramsCannotHoldAPollUp) {
  // Senders as fast as they can until the listener has polled 100 times (or
  // for 10 s); every poll meanwhile returns within a few milliseconds.
  std::atomic<bool> stop{false};
  auto flood = [&] {
    PlatSocket s = plat_udp_socket();
    uint8_t msg[LAN_ANNOUNCE_SIZE];
    lan_build_announce(msg, 9100, 2, 1, "flood");
    for (uint32_t t0 = plat_ticks(); !stop && plat_ticks() - t0 < 10000;)
      plat_sendto(s, msg, sizeof msg, 0x7F000001, lan_port);
    plat_close(s);
  };
  std::vector<std::thread> senders;
  for (int i = 0; i < 4; i++) senders.emplace_back(flood);
  lan_game out[LAN_MAX_GAMES];
  uint32_t t0 = plat_ticks(), longest = 0;
  int polls = 0;
  while (polls < 100 && plat_ticks() - t0 < 10000) {
    OwnClock poll;
    lan_poll(out, LAN_MAX_GAMES);
    longest = std::max(longest, poll.ms());
    polls++;
    plat_sleep(1);
  }
  stop = true;
  for (auto& t : senders) t.join();
  // Reading until nothing was pending held one poll for the flood's length.
  EXPECT_LE(longest, 80u) << polls << " polls";
  EXPECT_EQ(polls, 100);
}

TEST_F(LanLoopback, ARealGameStaysListedWhileManyAddressesAnnounceAGameEach) {
  // 200 addresses announcing a game each twice a second, as a real host
  // does, begin once the real game has been listed for a while: a new game
  // then took the place of the one heard from least recently, which with
  // 400 newcomers a second was soon the real one.
  uint32_t longest = 0;
  double quiet = visibleShare(2000, [](std::atomic<bool>&) {}, &longest);
  lan_listen_stop();
  ASSERT_EQ(lan_listen(), 0);
  double attacked = visibleShare(4000, manyAddresses, &longest, 4000);
  EXPECT_EQ(quiet, 1.0);
  EXPECT_GE(attacked, 0.9 * quiet) << "listed in " << attacked << " of the polls";
}

TEST_F(LanLoopback, OneAddressFloodingThePortCannotHideARealGame) {
  // 15,000 datagrams a second from one address filled the socket's queue,
  // and the real game's announcements found no room: announcements no host
  // sends (port 0) are dropped before the queue, and a sender that floods
  // with well-formed ones is no longer heard.
  struct Case {
    const char* what;
    int port;
  } cases[] = {{"port 0", 0}, {"a game one could join", 9000}};
  uint32_t longest = 0;
  double quiet = visibleShare(2000, [](std::atomic<bool>&) {}, &longest);
  EXPECT_EQ(quiet, 1.0);
  for (const Case& c : cases) {
    lan_listen_stop();
    ASSERT_EQ(lan_listen(), 0);
    double attacked = visibleShare(
        4000,
        [&](std::atomic<bool>& stop) {
          PlatSocket s = senderAt(0x7F000002);
          uint8_t msg[LAN_ANNOUNCE_SIZE];
          lan_build_announce(msg, c.port, 2, 1, "flood");
          atRate(stop, 15000, [&](long) { plat_sendto(s, msg, sizeof msg, 0x7F000001, lan_port); });
          plat_close(s);
        },
        &longest);
    EXPECT_GE(attacked, 0.9 * quiet) << c.what << ": listed in " << attacked << " of the polls";
  }
}

namespace {

// A clock the test moves, so that polls are driven in simulated time and the
// outcome does not hang on how busy the machine is.
uint32_t simNow = 0;
uint32_t simClock() { return simNow; }

struct Attack {
  const char* name;
  int addresses;   // senders, each from a loopback address of its own
  int games;       // games each one announces, in turn
  int rate;        // datagrams a second from each
  bool hostFirst;  // the host is listed before the attack, else it starts 2 s into it
  int pollMs;      // 100 as find-hosts polls, 300 as the Join dialog does
  int listMax = LAN_MAX_GAMES;  // the Join list's lines, or all that find-hosts lists
};

class LanAttack : public LanLoopback, public ::testing::WithParamInterface<Attack> {
 protected:
  void TearDown() override {
    lan_clock = plat_ticks;
    LanLoopback::TearDown();
  }
};

}  // namespace

TEST_P(LanAttack, TheRealHostIsListedInNineOfTenPolls) {
  // Four addresses re-announcing sixteen games twenty times a second hid a
  // host that started after them (each new game took the place of the
  // stalest, always the host's), and twenty addresses at 500 a second kept
  // the socket queue full (none was blocked, each one taking under a
  // flooder's share of the reads), so that a host listed first was lost.
  const Attack& a = GetParam();
  lan_clock = simClock;
  std::vector<PlatSocket> pcs;
  for (int k = 0; k < a.addresses; k++) pcs.push_back(senderAt(0x7F010002 + k));
  PlatSocket host = senderAt(0x7F000001);
  std::vector<long> sent(a.addresses, 0);
  const int hostStart = a.hostFirst ? -4000 : 2000, attackStart = 0, end = 12000;
  lan_game out[LAN_MAX_HEARD];
  int polls = 0, seen = 0;
  simNow = 100000;
  for (int t = std::min(hostStart, attackStart); t < end; t += 10) {
    simNow = static_cast<uint32_t>(100000 + t);
    for (int k = 0; k < a.addresses && t >= attackStart; k++)
      for (long due = static_cast<long>(t - attackStart) * a.rate / 1000; sent[k] < due; sent[k]++)
        announceFrom(pcs[k], 9000 + static_cast<int>(sent[k] % a.games), "lure");
    if (t >= hostStart && (t - hostStart) % 500 == 0) announceFrom(host, 7890, "host");
    if ((t - hostStart) % a.pollMs == 0) {
      int n = lan_poll(out, a.listMax);
      if (t >= std::max(hostStart, attackStart) + 1000) {
        polls++;
        seen += listed(out, n, "127.0.0.1", 7890);
      }
    }
  }
  for (PlatSocket s : pcs) plat_close(s);
  plat_close(host);
  ASSERT_GT(polls, 0);
  EXPECT_GE(seen, polls * 9 / 10) << "listed in " << seen << " of " << polls << " polls";
}

INSTANTIATE_TEST_SUITE_P(
    Lan, LanAttack,
    ::testing::Values(Attack{"FourAddressesSixteenGamesEach_FindHosts", 4, 16, 320, false, 100},
                      Attack{"FourAddressesSixteenGamesEach_JoinDialog", 4, 16, 320, false, 300},
                      Attack{"FourAddressesFourGamesEachUnderTheRate", 4, 4, 40, false, 100},
                      Attack{"SixteenAddressesAGameEachAfterTheHost", 16, 1, 40, true, 300},
                      Attack{"TwentyAddressesFlooding_FindHosts", 20, 1, 500, true, 100},
                      Attack{"TwentyAddressesFlooding_JoinDialog", 20, 1, 500, true, 300},
                      Attack{"TwentyAddressesFloodingBeforeTheHost", 20, 1, 500, false, 300},
                      // As many real hosts would: the Join list is full, but
                      // find-hosts lists a host that starts after them.
                      Attack{"SixteenAddressesAGameEachBeforeTheHost_FindHosts", 16, 1, 2, false, 100,
                             LAN_MAX_HEARD}),
    [](const ::testing::TestParamInfo<Attack>& info) { return std::string(info.param.name); });

namespace {

struct Pause {
  const char* name;
  int hostDatagrams;  // what the host's announcement brings every 500 ms (one a network, and the loopback one)
  int pauseMs;        // the listener polls every 300 ms, but not for this long from 2 s on
  int floodRate;      // datagrams a second another address sends from the pause on, or 0
  int floodGoneFrom, floodGoneTo;  // the flooder's game is listed in none of the polls in this span
};

class LanPause : public LanLoopback, public ::testing::WithParamInterface<Pause> {
 protected:
  void TearDown() override {
    lan_clock = plat_ticks;
    LanLoopback::TearDown();
  }
};

}  // namespace

TEST_P(LanPause, APausedListenerKeepsTheHostAndStillRefusesAFlood) {
  // A poll weighed all it read against a burst of 24, so the Join dialog
  // that stopped polling while its message box was open found the host's
  // announcements of those seconds, took them for a flood, stopped hearing
  // the host for 10 s and dropped its game.
  const Pause& p = GetParam();
  lan_clock = simClock;
  simNow = 100000;
  lan_listen_stop();
  ASSERT_EQ(lan_listen(), 0);
  PlatSocket host = senderAt(0x7F000001), flooder = senderAt(0x7F010002);
  const int pauseStart = 2000, pauseEnd = pauseStart + p.pauseMs, end = pauseEnd + 12000;
  long flooded = 0;
  lan_game out[LAN_MAX_GAMES];
  int pollsAfter = 0, hostSeen = 0, floodSeen = 0;
  for (int t = 0; t < end; t += 10) {
    simNow = static_cast<uint32_t>(100000 + t);
    if (t % 500 == 0)
      for (int i = 0; i < p.hostDatagrams; i++) announceFrom(host, 7890, "host");
    if (p.floodRate && t >= pauseStart)
      for (long due = static_cast<long>(t - pauseStart) * p.floodRate / 1000; flooded < due; flooded++)
        announceFrom(flooder, 9000, "flood");
    if (t % 300 != 0 || (t >= pauseStart && t < pauseEnd)) continue;
    int n = lan_poll(out, LAN_MAX_GAMES);
    if (t >= pauseEnd) {
      pollsAfter++;
      hostSeen += listed(out, n, "127.0.0.1", 7890);
    }
    if (t >= p.floodGoneFrom && t < p.floodGoneTo && listed(out, n, "127.1.0.2", 9000)) floodSeen++;
  }
  plat_close(host);
  plat_close(flooder);
  ASSERT_GT(pollsAfter, 0);
  EXPECT_EQ(hostSeen, pollsAfter) << "listed in " << hostSeen << " of the " << pollsAfter << " polls after the pause";
  EXPECT_EQ(floodSeen, 0) << "the flooder's game was listed in " << floodSeen << " polls";
}

INSTANTIATE_TEST_SUITE_P(
    Lan, LanPause,
    ::testing::Values(Pause{"SevenSecondsOneNetwork", 2, 7000, 0, 0, 0},
                      Pause{"HalfAMinuteThreeNetworks", 4, 30000, 0, 0, 0},
                      // Sent while the listener did not look: 70 a second
                      // over the pause is more than a sender may send in
                      // that time, and it is no longer heard after it; its
                      // game drops out 4 s later. (Under 520 datagrams in
                      // all, which the smallest socket queue still holds.)
                      Pause{"AFloodDuringTheSevenSeconds", 2, 7000, 70, 2000 + 7000 + 4500, 2000 + 7000 + 9500},
                      // The same flood where the listener does not pause is
                      // found within a few polls.
                      Pause{"AFloodWithoutAPause", 2, 0, 75, 2000 + 7000, 2000 + 11000}),
    [](const ::testing::TestParamInfo<Pause>& info) { return std::string(info.param.name); });

// A listen whose bind fails keeps no socket: once the port is free, the next
// listen binds it and hears the games.
TEST(Lan, AListenWhoseBindFailsKeepsNoSocketAndTheNextOneHears) {
  lan_loopback_only = 1;
  PlatSocket holder = plat_udp_socket();
  ASSERT_TRUE(plat_bind(holder, 0x7F000001, 0));
  lan_port = plat_local_port(holder);
  EXPECT_EQ(lan_listen(), -1);
  plat_close(holder);
  ASSERT_EQ(lan_listen(), 0);
  sendAnnounce(7901, "after");
  lan_game out[LAN_MAX_GAMES];
  EXPECT_EQ(pollFor(out, 1), 1);
  lan_listen_stop();
}

// The announcer sends one announcement each 500 ms at most, however often
// it is called.
TEST(Lan, TheAnnouncerSendsOnceEach500Ms) {
  lan_loopback_only = 1;
  PlatSocket ear = plat_udp_socket();
  ASSERT_TRUE(plat_bind(ear, 0x7F000001, 0));
  plat_set_nonblocking(ear, true);
  lan_port = plat_local_port(ear);
  lan_clock = simClock;
  const struct { uint32_t at; int sent; } calls[] = {{0, 1}, {100, 1}, {499, 1}, {500, 2}, {999, 2}, {1000, 3}, {6000, 4}};
  int heard = 0;
  for (const auto& c : calls) {
    simNow = 50000 + c.at;
    lan_announce(7902, 2, 1);
    uint8_t buf[256];
    size_t got = 0;
    uint32_t from = 0;
    for (int waited = 0; waited < 1000 && heard < c.sent; waited++) {
      while (plat_recvfrom(ear, buf, sizeof buf, &got, &from)) heard++;
      if (heard < c.sent) plat_sleep(1);
    }
    plat_sleep(5);
    while (plat_recvfrom(ear, buf, sizeof buf, &got, &from)) heard++;
    EXPECT_EQ(heard, c.sent) << "called at " << c.at << " ms";
  }
  lan_announce_stop();
  lan_clock = plat_ticks;
  plat_close(ear);
}

class LanSenders : public LanLoopback {
 protected:
  void TearDown() override {
    lan_clock = plat_ticks;
    LanLoopback::TearDown();
  }
};

// When every sender's record is taken, a new sender takes that of the one
// heard from least recently: that one starts afresh with a whole burst, and
// the others keep what they spent (one that then sends a burst more is not
// heard, and its game drops out).
TEST_F(LanSenders, AFullListOfSendersForgetsTheOneHeardFromLeastRecently) {
  lan_clock = simClock;
  simNow = 200000;
  lan_game out[LAN_MAX_HEARD];
  lan_poll(out, LAN_MAX_HEARD);
  PlatSocket oldest = senderAt(0x7F030001), kept = senderAt(0x7F030002);
  std::vector<PlatSocket> others;
  auto othersAnnounce = [&](int count) {
    for (int k = 0; k < count; k++) others.push_back(senderAt(0x7F030010 + others.size())), announceFrom(others.back(), 9300);
    plat_sleep(20);
    simNow++, lan_poll(out, LAN_MAX_HEARD);
  };
  // The oldest, then others, then the one kept fill the list; one more takes the oldest's record.
  announceFrom(oldest, 9201);
  simNow++, lan_poll(out, LAN_MAX_HEARD);
  othersAnnounce(64 - 2);  // the listener follows 64 senders
  announceFrom(kept, 9202);
  simNow++, lan_poll(out, LAN_MAX_HEARD);
  othersAnnounce(1);
  for (int i = 0; i < LAN_SENDER_BURST; i++) announceFrom(oldest, 9201), announceFrom(kept, 9202);
  plat_sleep(20);
  simNow++, lan_poll(out, LAN_MAX_HEARD);
  // Both announce twice a second, as a host does, for longer than a game is kept unheard.
  int n = 0;
  for (int t = 0; t <= 4500; t += 500) {
    simNow += 500;
    announceFrom(oldest, 9201), announceFrom(kept, 9202);
    plat_sleep(2);
    n = lan_poll(out, LAN_MAX_HEARD);
  }
  EXPECT_TRUE(listed(out, n, "127.3.0.1", 9201)) << "the sender heard from least recently was not forgotten";
  EXPECT_FALSE(listed(out, n, "127.3.0.2", 9202)) << "a sender heard since was forgotten";
  plat_close(oldest), plat_close(kept);
  for (PlatSocket s : others) plat_close(s);
}
