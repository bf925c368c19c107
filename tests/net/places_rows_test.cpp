// The places' table (adm_victim), the two rows whose picks weigh one place
// against another: of the addresses that hold several places whose hellos
// are on their way, the one that holds the most goes first; of the states
// that cannot come in time the slowest goes, and an idle whole state before
// it only where it has been idle longer than that state has gone without an
// acknowledgement. Worked by hand, 16 places held.

#include <gtest/gtest.h>

#include <vector>

#include "admission.h"

namespace {

constexpr uint32_t kNow = 100000;
constexpr uint32_t kFriendIp = 0x0A000001, kStrangerIp = 0x0B000001;
constexpr uint32_t kState = 273131;  // the bytes of a state message

// A good hello waiting for its turn, from its own address.
AdmPlace waitingHello(uint32_t i) {
  return AdmPlace{kStrangerIp + i, true, kNow - 500, (kNow - 1000 + 2 * i) | 1, false, false, false, kNow - 600,
                  0, 0, 0, 0};
}

// A hello still on its way from ip, its connection 300 ms old.
AdmPlace unread(uint32_t ip) { return AdmPlace{ip, false, kNow - 300, 0, false, false, false, kNow - 300, 0, 0, 0, 0}; }

// A state on its way for 6 s, `acked` of it acknowledged, the last `sinceAck` ms ago.
AdmPlace sending(uint32_t i, uint32_t acked, uint32_t sinceAck) {
  AdmPlace p = waitingHello(i);
  p.sending = true, p.came_ms = kNow - 6100, p.out_ms = kNow - 6000, p.out_len = kState;
  p.acked = acked, p.acked_ms = kNow - sinceAck;
  return p;
}

// A whole state delivered, unconfirmed, idle `ms`, the game not waiting for it.
AdmPlace idle(uint32_t i, uint32_t ms) {
  AdmPlace p = sending(i, kState, ms);
  p.delivered = p.idle = true;
  return p;
}

TEST(PlacesRows, TheAddressThatHoldsTheMostUnreadHellosGoesFirst) {
  const uint32_t a = 0x0C000001, b = 0x0C000002;
  const struct {
    const char* what;
    std::vector<std::pair<int, uint32_t>> unreadAt;  // places whose hello is on its way, and their address
    int victim;
  } cases[] = {
      {"one address with three: its oldest", {{3, a}, {6, a}, {9, a}}, 3},
      {"three of one before four of another: the four's oldest", {{1, a}, {2, a}, {3, a}, {5, b}, {8, b}, {11, b}, {12, b}}, 5},
      {"as many of each: the oldest of them", {{4, b}, {6, a}, {7, b}, {10, a}}, 4},
      {"one unread each: none of this row; the last in the line, behind the friend", {{2, a}, {5, b}}, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AdmPlace full[16];
    for (uint32_t i = 0; i < 16; i++) full[i] = waitingHello(i);
    for (const auto& [at, ip] : c.unreadAt) full[at] = unread(ip);
    EXPECT_EQ(adm_victim(full, 16, 16, kFriendIp, (kNow - 20000) | 1, kNow), c.victim);
  }
}

TEST(PlacesRows, TheSlowestStateGoesAndAnIdleOneBeforeItOnlyWhenIdleLonger) {
  // At 75,000 bytes in 6 s the whole state takes 21.9 s, at 50,000 32.8 s:
  // both past the 14.4 s the guest's wait leaves; at 190,000 8.6 s, in time.
  const struct {
    const char* what;
    std::vector<AdmPlace> places;
    int victim;
  } cases[] = {
      {"one too slow", {sending(7, 75000, 20)}, 7},
      {"two too slow: the slower", {sending(7, 75000, 20), sending(9, 50000, 20)}, 9},
      {"one on pace stays", {sending(7, 190000, 20)}, -1},
      {"idle 2 s, the slow one acknowledged 20 ms ago: the idle one", {sending(7, 75000, 20), idle(4, NET_CONFIRM_MS)}, 4},
      {"idle 2 s, the slow one silent 3 s: the slow one", {sending(7, 75000, 3000), idle(4, NET_CONFIRM_MS)}, 7},
      {"idle 3.5 s, the slow one silent 3 s: the idle one", {sending(7, 75000, 3000), idle(4, 3500)}, 4},
      {"idle less than a confirmation takes: the slow one", {sending(7, 75000, 20), idle(4, NET_CONFIRM_MS - 1)}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AdmPlace full[16];
    for (uint32_t i = 0; i < 16; i++) full[i] = waitingHello(i);
    for (const AdmPlace& p : c.places) full[p.ip - kStrangerIp] = p;
    // A newcomer out of the line: no good hello is behind it.
    EXPECT_EQ(adm_victim(full, 16, 16, kFriendIp, 0, kNow), c.victim);
  }
}

}  // namespace
