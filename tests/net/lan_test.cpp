#include "lan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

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

int pollFor(lan_game* out, int want, int ms = 1000) {
  int n = 0;
  for (int waited = 0; waited < ms; waited += 10) {
    n = lan_poll(out, LAN_MAX_GAMES);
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

TEST_F(LanLoopback, SeventeenthGameWaitsForRoom) {
  for (int i = 0; i < 17; i++) sendAnnounce(8000 + i, "g");
  lan_game out[LAN_MAX_GAMES];
  plat_sleep(50);
  EXPECT_EQ(pollFor(out, 16), 16);
  bool sawLast = false;
  for (int i = 0; i < 16; i++) sawLast |= out[i].port == 8016;
  EXPECT_FALSE(sawLast);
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

TEST_F(LanLoopback, APollReadsABoundedNumberOfDatagrams) {
  // Datagrams queued faster than they are read: a poll takes a bounded
  // number of them, so a game announced behind a flood shows up a few polls
  // later while no single poll waits for the flood to end.
  const int queued = 3 * LAN_MAX_DATAGRAMS_PER_POLL;
  PlatSocket s = plat_udp_socket();
  uint8_t junk[LAN_ANNOUNCE_SIZE] = {'X'};
  for (int i = 0; i < queued; i++) plat_sendto(s, junk, sizeof junk, 0x7F000001, lan_port);
  plat_close(s);
  sendAnnounce(9100, "behind");
  lan_game out[LAN_MAX_GAMES];
  plat_sleep(20);
  EXPECT_EQ(lan_poll(out, LAN_MAX_GAMES), 0) << "the first poll read the whole queue";
  int polls = 1;
  while (polls < 10 && lan_poll(out, LAN_MAX_GAMES) == 0) polls++;
  EXPECT_EQ(polls, queued / LAN_MAX_DATAGRAMS_PER_POLL);
  EXPECT_EQ(out[0].port, 9100);
}

TEST_F(LanLoopback, AFloodOfDatagramsCannotHoldAPollUp) {
  // Senders as fast as they can for a second and a half; every poll
  // meanwhile returns within a few milliseconds.
  std::atomic<bool> stop{false};
  auto flood = [&] {
    PlatSocket s = plat_udp_socket();
    uint8_t msg[LAN_ANNOUNCE_SIZE];
    lan_build_announce(msg, 9100, 2, 1, "flood");
    while (!stop) plat_sendto(s, msg, sizeof msg, 0x7F000001, lan_port);
    plat_close(s);
  };
  std::vector<std::thread> senders;
  for (int i = 0; i < 4; i++) senders.emplace_back(flood);
  lan_game out[LAN_MAX_GAMES];
  uint32_t t0 = plat_ticks(), longest = 0;
  int polls = 0;
  while (plat_ticks() - t0 < 1500) {
    uint32_t p0 = plat_ticks();
    lan_poll(out, LAN_MAX_GAMES);
    longest = std::max(longest, plat_ticks() - p0);
    polls++;
    plat_sleep(1);
  }
  stop = true;
  for (auto& t : senders) t.join();
  // Reading until nothing was pending held one poll for the flood's length;
  // the bounds leave room for a machine busy with other suites.
  EXPECT_LE(longest, 80u) << polls << " polls";
  EXPECT_GE(polls, 100);
}
