// The word that a guest reads MSG_HELD is its own question's: a guest that
// asks from an address where a guest of this build asked before, and says
// no such word itself (an earlier build that asks and catches up, as
// b6481f1's does, which takes MSG_HELD for no game's message), is held for
// the host's reserve's debt as one that never said it, and plays.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adversary.h"
#include "settle.h"

namespace {

using namespace adv;

constexpr uint32_t kOneAddress = 0x7F000D02;

// A datagram socket of the address, saying what this build's guest says before it connects.
struct NewerAsker {
  PlatSocket u = PLAT_NO_SOCKET;
  NewerAsker() {
    u = plat_udp_socket();
    EXPECT_TRUE(plat_bind(u, kOneAddress, 0));
    plat_set_nonblocking(u, true);
  }
  ~NewerAsker() { plat_close(u); }
  NewerAsker(const NewerAsker&) = delete;
  void askAndTell(int hostPort) {
    std::vector<uint8_t> q = question(plat_local_port(u));
    plat_sendto(u, q.data(), q.size(), kHostIp, hostPort);
    memcpy(q.data(), NET_TELL_MAGIC, 8);
    plat_sendto(u, q.data(), q.size(), kHostIp, hostPort);
  }
};

// This build's guest connects after its question and hangs up at once.
void connectAndHangUp(Host* host) {
  PlatSocket s = plat_tcp_socket();
  EXPECT_TRUE(plat_bind(s, kOneAddress, 0));
  EXPECT_TRUE(plat_connect(s, kHostIp, host->port, 1000));
  const std::vector<uint8_t> hello = helloMsg();
  size_t done = 0;
  plat_send(s, hello.data(), hello.size(), &done);
  for (int k = 0; k < 6; k++) g_now += 17, host->frame();
  plat_close(s);
}

TEST(TellsOfItsQuestion, AnEarlierBuildThatAsksWhereANewerGuestAskedIsHeldAsOneThatNeverSaidItReadsTheWord) {
  const struct {
    const char* what;
    bool newerAsked, newerConnected;
  } cases[] = {
      {"no guest of this build asked before", false, false},
      {"a guest of this build asked just before", true, false},
      {"a guest of this build asked and connected before", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Try> tries;
    testing::internal::CaptureStdout();
    {
      Host host;
      const Settle settle;
      NewerAsker newer;
      if (c.newerAsked) {
        newer.askAndTell(host.port);
        for (int k = 0; k < 3; k++) g_now += 17, host.frame(), settle();
      }
      if (c.newerConnected) connectAndHangUp(&host);
      // The host's reserve in debt: a newcomer's game waits for it.
      adm_spend_waits(&host.n->host.admit, NET_RESERVE_MS + 200, g_now);
      Plan earlier = friendOf(THIS_BUILD, kbits(20000, 5), kOneAddress);  // asks; reads no MSG_HELD
      earlier.tries = 1;
      earlier.playMs = 2000;
      Guest guest(earlier, "earlier", host.port, 1);
      for (int k = 0; k < 20 * 60 && (guest.tries.empty() || guest.tries.back().told.empty()); k++) {
        g_now += 17;
        host.frame();
        settle();
        guest.step();
        settle();
      }
      tries = guest.tries;
    }
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(tries.size(), 1u) << log;
    EXPECT_TRUE(tries[0].in) << tries[0].told << "\n" << log;
    EXPECT_EQ(tries[0].told, "(played and left)") << log;
  }
}

}  // namespace
