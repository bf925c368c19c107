// The game's own guest, a friend of this build, on far lines to a host that
// is free: it joins at its first try and plays 4 minutes at the pace its line
// gives, never dropped. All on the test's clock: no real time is waited.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <memory>
#include <ostream>
#include <string>

#include "fake_clock.h"
#include "own_guest.h"

namespace {

using adv::g_now;

struct FarLine {
  const char* what;
  adv::Shape shape;
};

void PrintTo(const FarLine& l, std::ostream* os) { *os << l.what; }

adv::Shape far(uint32_t oneWayMs, uint32_t lossPct = 0, bool relay = false) {
  adv::Shape s = adv::kbits(1000, oneWayMs);  // 1 Mbit/s each way
  s.lossPct = lossPct;
  s.relay = relay;
  s.datagrams = !relay;
  return s;
}

// What a run saw of the friend.
struct FarRun {
  int tries = 0, inAt = 0;
  uint32_t frames = 0, fewest20s = 0, played = 0;  // played: the seconds of the run after it joined
  std::string dropped, told, log;
  bool hostPlaying = false;
};

constexpr uint32_t kPlayMs = 4 * 60 * 1000;

FarRun runFar(const adv::Shape& shape) {
  FarRun r;
  testing::internal::CaptureStdout();
  {
    adv::Host host;
    own::Proxy proxy(0x7F000002, host.port, shape);
    own::Friend friendly(proxy.address());
    own::g_proxy = &proxy;
    host.n->host.round_trip = own::roundTrip;
    const uint32_t t0 = g_now;
    // Passes of 17, 17 and 16 ms: 60 a second, until it has played 4 minutes
    // (or a minute has gone without it getting in).
    for (uint32_t k = 0;; k++) {
      g_now += k % 3 == 2 ? 16 : 17;
      host.frame();
      proxy.move();
      friendly.step();
      own::g_guestSock = friendly.n->lock.sock;
      if (friendly.inAt ? g_now - friendly.joinedAt >= kPlayMs : g_now - t0 >= 60000) break;
    }
    own::g_proxy = nullptr;
    own::g_guestSock = PLAT_NO_SOCKET;
    r.tries = friendly.tries;
    r.inAt = friendly.inAt;
    r.frames = friendly.frames();
    r.played = friendly.inAt ? (g_now - friendly.joinedAt) / 1000 : 0;
    const uint32_t end = (g_now - friendly.t0) / 1000;
    // Its first 20 s in the game are the join's own (the host's waits, catching up).
    r.fewest20s = friendly.inAt ? friendly.fewestIn(20, 20, end) : 0;
    r.dropped = friendly.dropped;
    for (const std::string& t : friendly.told) r.told += t + "; ";
    r.hostPlaying = host.n->state == NET_PLAYING;
  }
  r.log = testing::internal::GetCapturedStdout();
  return r;
}

// The host's and the guest's lines that say how the game went.
std::string onlineLines(const std::string& log) {
  std::string out;
  size_t at = 0;
  for (int kept = 0; kept < 40 && at < log.size();) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind("online:", 0) == 0) out += line + "\n", kept++;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// Near, 200 ms and 500 ms each way at the default delay 3, 200 ms with 3% of
// the packets lost and resent, a 1 s round trip behind a relay that carries
// only the connection (no question is answered: the game waits for it while
// it can), and a slow line of the connection alone.
const FarLine kLines[] = {
    {"Near20msEachWay", far(20)},  // the game's own pace
    {"Far200msEachWay", far(200)},
    {"Far500msEachWay", far(500)},
    {"Far750msEachWay", far(750)},
    {"Far200msEachWay3PercentLost", far(200, 3)},
    {"RoundTrip1sBehindARelay", far(500, 0, true)},
    // Round 8's slow line that carries only the connection: the state takes
    // longer than the game's waits, and the friend is caught up.
    {"Slow256kbitConnectionOnly", [] {
       adv::Shape s = adv::kbits(256, 20);
       s.datagrams = false;
       return s;
     }()},
};

class FarFriend : public testing::TestWithParam<FarLine> {};

TEST_P(FarFriend, JoinsAtItsFirstTryAndPlaysFourMinutesUndropped) {
  const FarLine& l = GetParam();
  const FarRun r = runFar(l.shape);
  const std::string said = std::string(l.what) + ": in at try " + std::to_string(r.inAt) + " of " +
                           std::to_string(r.tries) + ", " + std::to_string(r.frames) + " lockstep frames in " +
                           std::to_string(r.played) + " s (" +
                           std::to_string(r.played ? r.frames / double(r.played) : 0).substr(0, 4) +
                           " a second; the fewest in 20 s: " + std::to_string(r.fewest20s) + ")" +
                           (r.dropped.empty() ? "" : ", dropped: " + r.dropped) +
                           (r.told.empty() ? "" : "; tries that failed: " + r.told);
  printf("%s\n", said.c_str());
  EXPECT_EQ(r.inAt, 1) << said << "\n" << onlineLines(r.log);
  EXPECT_EQ(r.dropped, "") << said << "\n" << onlineLines(r.log);
  EXPECT_TRUE(r.hostPlaying) << said;
  // Never below the pace at which no game is played: 4 frames a second over 20 s.
  EXPECT_GE(r.fewest20s, 4u * 20) << said;
}

INSTANTIATE_TEST_SUITE_P(Lines, FarFriend, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<FarLine>& i) { return std::string(i.param.what); });

// Behind a relay of the connection alone, the host's TCP sees only the round
// trip to the relay. A host's newcomer whose TCP round trip is the 10 ms to
// its relay, the reserve spent, sends its first input a round trip end to
// end (900 ms) after the game began, before any pong: the longest wait of a
// link a game is played on covers it; a silence past that still draws on
// the reserve and ends the visit.
TEST(FarFriend, ANewcomersFirstInputBeforeItsFirstPongIsJudgedByTheLongestLinkNotTcpsToTheRelay) {
  struct Case {
    uint32_t firstAfterMs;
    bool plays;
  };
  for (const Case c : {Case{900, true}, Case{adm_link_wait_ms(-1) + 300, false}}) {
    SCOPED_TRACE(c.firstAfterMs);
    FakeClock clock;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    auto lock = std::make_unique<NetLockstep>();
    NetAdmit admit{};
    adm_begin(&admit, FakeClock::now);
    adm_spend_waits(&admit, NET_RESERVE_MS, FakeClock::now);
    testing::internal::CaptureStdout();
    // Its TCP round trip is the 10 ms to its relay.
    const NetRoundTrip toRelay = [](PlatSocket) { return 10; };
    net_lock_begin(lock.get(), {sv[0], true, 2, nullptr, 0, 0x7F0000AB, true, admit.reserve, toRelay});
    const uint32_t began = FakeClock::now;
    uint16_t p1, p2;
    for (bool sent = false; lock->playing && FakeClock::now - began < c.firstAfterMs + 1000; FakeClock::now += 16) {
      if (!sent && FakeClock::now - began >= c.firstAfterMs) {
        for (uint32_t f = 2; f < 40; f++) {
          uint8_t m[11];
          m[0] = MSG_INPUT, net_put32(m + 1, 6), net_put32(m + 5, f), m[9] = m[10] = 0;
          size_t done = 0;
          plat_send(sv[1], m, sizeof m, &done);
        }
        sent = true;
      }
      net_lock_next_frame(lock.get(), 0, &p1, &p2);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lock->playing, c.plays) << out;
    if (lock->playing) {
      EXPECT_GE(lock->frame, 30u) << out;
      net_lock_close(lock.get());
    } else {
      plat_close(lock->outcome.bye_sock);
    }
    plat_close(sv[1]);
  }
}

}  // namespace
