// A host's lockstep with a partner of the test's own, on the test's clock:
// what the floor's words advise, and how long a newcomer's wait for one
// input is its link's.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "online.h"

namespace {

constexpr uint32_t kPeer = 0x7F0000AC;
constexpr uint32_t kTickMs = 16;

std::vector<uint8_t> msg(uint8_t type, const std::vector<uint32_t>& words) {
  std::vector<uint8_t> m(5 + 4 * words.size(), 0);
  m[0] = type;
  net_put32(m.data() + 1, static_cast<uint32_t>(4 * words.size()));
  for (size_t i = 0; i < words.size(); i++) net_put32(m.data() + 5 + 4 * i, words[i]);
  return m;
}

std::vector<uint8_t> input(uint32_t frame) {
  std::vector<uint8_t> m = msg(MSG_INPUT, {frame, 0});
  m.resize(11);  // the frame and no buttons: 6 bytes
  net_put32(m.data() + 1, 6);
  return m;
}

void put(PlatSocket s, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  ASSERT_EQ(plat_send(s, bytes.data(), bytes.size(), &done), PLAT_IO_OK);
  ASSERT_EQ(done, bytes.size());
}

// The partner's end of the connection: it reads what the host sends, and
// answers the host's first ping, or none.
struct Partner {
  PlatSocket s;
  bool answersOnce = false;
  uint32_t answered = 0;
  uint32_t next = 0;  // the frame whose input it sends next
  std::vector<uint8_t> in;
  void read() {
    uint8_t buf[4096];
    for (size_t n = 0; plat_recv(s, buf, sizeof buf, &n) == PLAT_IO_OK && n;) in.insert(in.end(), buf, buf + n);
    size_t at = 0;
    while (in.size() - at >= 5 && in.size() - at >= 5 + net_get32(&in[at + 1])) {
      if (in[at] == MSG_PING && answersOnce && !answered) answered = 1, put(s, msg(MSG_PONG, {net_get32(&in[at + 5]), 0}));
      at += 5 + net_get32(&in[at + 1]);
    }
    in.erase(in.begin(), in.begin() + static_cast<long>(at));
  }
  void send(uint32_t count) {
    for (uint32_t k = 0; k < count; k++) put(s, input(next++));
  }
};

// A host's lockstep at the default delay against a partner that sends
// `burst` inputs each `everyMs`, run until it ends or for `forMs`.
struct LockRun {
  std::unique_ptr<NetLockstep> lock = std::make_unique<NetLockstep>();
  Partner partner{};
  uint32_t tookMs = 0;
  bool playedOn = false;  // still playing at the end
  bool hangsUp = false;   // the partner hangs up at the end, while the game plays
  std::string log;
};
void runLockstep(LockRun* r, bool newcomer, uint32_t burst, uint32_t everyMs, uint32_t forMs,
                 NetRoundTrip roundTrip = nullptr) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  plat_set_nonblocking(sv[1], true);
  r->partner.s = sv[1];
  r->partner.next = 3;  // the delay's first frames are played with no buttons
  NetAdmit admit{};
  adm_begin(&admit, FakeClock::now);
  testing::internal::CaptureStdout();
  net_lock_begin(r->lock.get(), {sv[0], true, 3, nullptr, 0, kPeer, newcomer, admit.reserve, roundTrip});
  const uint32_t began = FakeClock::now;
  uint16_t p1, p2;
  for (uint32_t last = began - everyMs; r->lock->playing && FakeClock::now - began < forMs; FakeClock::now += kTickMs) {
    if (FakeClock::now - last >= everyMs) r->partner.send(burst), last = FakeClock::now;
    net_lock_next_frame(r->lock.get(), 0, &p1, &p2);
    r->partner.read();
  }
  r->tookMs = FakeClock::now - began;
  r->playedOn = r->lock->playing;
  if (r->hangsUp && r->lock->playing) {
    plat_close(sv[1]);
    sv[1] = PLAT_NO_SOCKET;
    for (int k = 0; k < 1000 && r->lock->playing; k++, FakeClock::now += kTickMs) net_lock_next_frame(r->lock.get(), 0, &p1, &p2);
    EXPECT_FALSE(r->lock->playing) << "the host read the hang-up";
  }
  r->log = testing::internal::GetCapturedStdout();
  if (r->lock->playing) net_lock_close(r->lock.get());
  if (r->lock->outcome.bye_sock != PLAT_NO_SOCKET) plat_close(r->lock->outcome.bye_sock);  // the owner's goodbye
  if (sv[1] != PLAT_NO_SOCKET) plat_close(sv[1]);
}

}  // namespace

// The floor's words name the input delay that covers the link's round trip
// with a frame to spare (at 60.1 frames a second, delay D covers a round
// trip up to 2 x (D - 1) x 16.6 ms), wherever that is more than the game's
// delay of 3, by one frame too; a newcomer let go in its first seconds and
// a partner past them alike. A partner that answers no ping: the round trip
// is its connection's as the system knows it.
TEST(FloorWords, TheDelayThatWouldHelpIsNamedFromOneFrameMore) {
  struct Case {
    const char* what;
    int rtt;
    bool newcomer;
    const char* ends;  // how the words end
  } cases[] = {
      {"a newcomer 60 ms round, which delay 3 covers", 60, true, " s)"},
      {"a newcomer 80 ms round, which delay 4 covers", 80, true, " s); input delay 4 would help"},
      {"a newcomer 400 ms round", 400, true, " s); input delay 14 would help"},
      {"a partner 60 ms round", 60, false, " s)"},
      {"a partner 80 ms round", 80, false, " s); input delay 4 would help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    static int rtt;
    rtt = c.rtt;
    LockRun r;
    // Two inputs a second: below the floor of 4.
    runLockstep(&r, c.newcomer, 1, 500, 3 * NET_SLOW_WINDOW_MS, [](PlatSocket) { return rtt; });
    ASSERT_FALSE(r.playedOn) << r.log;
    const std::string why = r.lock->outcome.why;
    EXPECT_EQ(r.lock->outcome.kind, NET_DROP_SLOW) << why;
    EXPECT_EQ(why.find("the link held the game below 4 frames a second ("), 0u) << why;
    ASSERT_GE(why.size(), strlen(c.ends));
    EXPECT_EQ(why.substr(why.size() - strlen(c.ends)), c.ends) << why;
  }
}

// A newcomer that plays above the floor in bursts, 24 inputs every 2 s, so
// that each frame after a burst waits 1.6 s for the next: within what the
// longest link a game is played on takes (2.6 s) while no ping of the host
// has been answered, as an earlier build answers none; but one that has
// answered a ping has shown its link to be a near one, and holding its
// pongs since buys it no more: its waits are silences past its link's, the
// reserve pays them, and once it is spent the newcomer goes.
TEST(NewcomerWaits, OneAnsweredPingEndsTheAllowanceOfAnUnansweredLink) {
  struct Case {
    const char* what;
    bool answersOnce;
    bool playsOn;
  } cases[] = {
      {"answers no ping", false, true},
      {"answers the first ping, then none", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    LockRun r;
    r.partner.answersOnce = c.answersOnce;
    // 480 frames in 40 s: a newcomer all the while.
    runLockstep(&r, true, 24, 2000, 40000);
    EXPECT_EQ(r.playedOn, c.playsOn) << r.log << r.lock->outcome.why << " after " << r.tookMs;
    printf("a newcomer that %s: %s after %.1f s\n", c.what, r.playedOn ? "plays on" : "let go", r.tookMs / 1000.0);
    if (c.playsOn) continue;
    EXPECT_EQ(r.partner.answered, 1u);
    EXPECT_EQ(r.lock->outcome.kind, NET_DROP_SILENT) << r.lock->outcome.why;
    // 1.6 s waits of which 0.6 s are its link's: a second each from a
    // reserve of 4 s that comes back 0.13 s in each 2 s, so 5 waits, 10 s.
    EXPECT_LT(r.tookMs, 12000u) << r.log;
  }
}

// What the reserve pays for a partner, by the lockstep's table
// (docs/online-admission.md, rows 2 and 4), on a link that answers no ping.
// A partner past its first frames whose inputs come every 4 s, each wait
// longer than a round trip and a resend at the 1 s round trip of a link not
// yet shown (2 x 1 s + 0.2 s), hangs up after 9 s: it pays nothing, a partner's
// waits are never the reserve's. A newcomer at two inputs a second is let go
// below the floor once the reserve (4 s, full, and 1 ms back each 15 ms of
// the ~10 s it plays: under 0.7 s) is spent, and pays the round it was given
// too, into a debt: 2 x 3 frames of delay at 4 frames a second, 1.5 s. So it
// spends 5.5 s at least, and without the round 4.8 s at most.
TEST(NewcomerWaits, TheReservePaysNothingForAPartnerAndTheRoundTooForANewcomerLetGoBelowTheFloor) {
  struct Case {
    const char* what;
    bool newcomer;
    uint32_t everyMs, forMs;
    bool playsOn, hangsUp;
    uint32_t spentAtLeast, spentAtMost;
  } cases[] = {
      {"a partner whose inputs come every 4 s, which hangs up after 9 s", false, 4000, 9000, true, true, 0, 0},
      {"a newcomer at two inputs a second", true, 500, 3 * NET_SLOW_WINDOW_MS, false, false, 5500, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    LockRun r;
    r.hangsUp = c.hangsUp;
    runLockstep(&r, c.newcomer, 1, c.everyMs, c.forMs);
    EXPECT_EQ(r.playedOn, c.playsOn) << r.log << r.lock->outcome.why;
    printf("%s: spent %.1f s of the reserve\n", c.what, r.lock->spent / 1000.0);
    EXPECT_GE(r.lock->spent, c.spentAtLeast) << r.log;
    EXPECT_LE(r.lock->spent, c.spentAtMost) << r.log;
  }
}
