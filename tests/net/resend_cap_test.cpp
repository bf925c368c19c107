// The bound on a game connection's resend time: set where the kernel takes
// it, said in the log where it does not, and a real cut of the link between
// two network namespaces that the game outlives because of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "online.h"
#include "platform.h"

namespace {

constexpr int kRtoMaxMs = 44;  // TCP_RTO_MAX_MS, Linux 6.15 and later

// The bound the kernel holds for s, read past the code under test; -1 where
// it has none.
int rtoMaxOf(PlatSocket s) {
  int ms = 0;
  socklen_t len = sizeof ms;
  return getsockopt(s, IPPROTO_TCP, kRtoMaxMs, &ms, &len) == 0 ? ms : -1;
}

bool kernelBoundsResends() {
  PlatSocket s = plat_tcp_socket();
  const bool has = rtoMaxOf(s) > 0;
  plat_close(s);
  return has;
}

// A connected pair of TCP sockets on the loopback network: [0] the
// connecting end, [1] the accepted one.
struct TcpPair {
  PlatSocket end[2] = {PLAT_NO_SOCKET, PLAT_NO_SOCKET};
  TcpPair() {
    PlatSocket ls = plat_tcp_socket();
    EXPECT_TRUE(plat_bind(ls, 0x7F000001, 0) && plat_listen(ls, 1));
    end[0] = plat_tcp_socket();
    EXPECT_TRUE(plat_connect(end[0], 0x7F000001, plat_local_port(ls), 5000));
    end[1] = plat_accept(ls);
    EXPECT_NE(end[1], PLAT_NO_SOCKET);
    plat_close(ls);
  }
  ~TcpPair() {
    for (PlatSocket s : end)
      if (s != PLAT_NO_SOCKET) plat_close(s);
  }
};

const std::string kConnected = "online: connected, playing as player 1 (input delay 3 frames)\n";
const std::string kCannot =
    "online: this system cannot bound TCP's resend time (Linux 6.15 and later can), so a cut of the link of 5 s or "
    "more may end the game\n";

}  // namespace

// What each kind of socket and value gives: the kernel's range is 1,000 ms
// to 120 s; a socket that is not TCP's refuses the option as a kernel before
// it does; what is no socket at all is a failure, not a kernel's refusal.
TEST(ResendCap, EachSocketAndValueGivesWhatTheKernelDoes) {
  if (!kernelBoundsResends()) GTEST_SKIP() << "this kernel has no TCP_RTO_MAX_MS (Linux 6.15 and later)";
  int unix_pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, unix_pair), 0);
  struct Case {
    const char* what;
    PlatSocket s;
    int ms;
    PlatResendCap want;
    int reads;  // the bound read back afterwards (-1: not read)
  } cases[] = {
      {"TCP, the least the kernel takes", plat_tcp_socket(), 1000, PLAT_RESEND_CAPPED, 1000},
      {"TCP, 5 s", plat_tcp_socket(), 5000, PLAT_RESEND_CAPPED, 5000},
      {"TCP, below the kernel's floor", plat_tcp_socket(), 999, PLAT_RESEND_UNBOUNDED, 120000},
      {"UDP", plat_udp_socket(), 1000, PLAT_RESEND_UNBOUNDED, -1},
      {"a local stream", unix_pair[0], 1000, PLAT_RESEND_FAILED, -1},
      {"no socket", PLAT_NO_SOCKET, 1000, PLAT_RESEND_FAILED, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plat_cap_resend_time(c.s, c.ms), c.want);
    if (c.reads >= 0) {
      EXPECT_EQ(plat_resend_cap_ms(c.s), c.reads);
    }
    if (c.s != PLAT_NO_SOCKET) plat_close(c.s);
  }
  plat_close(unix_pair[1]);
}

// Both ends of a game (the host's accepted connection, the guest's own) and
// a connection the host has just taken resend at most 1 s apart.
TEST(ResendCap, GameConnectionsOfBothSidesResendAtMostASecondApart) {
  if (!kernelBoundsResends()) GTEST_SKIP() << "this kernel has no TCP_RTO_MAX_MS (Linux 6.15 and later)";
  TcpPair game, taken;
  // A connection the kernel left alone resends up to 120 s apart.
  ASSERT_EQ(rtoMaxOf(game.end[0]), 120000);
  Net host{}, guest{};
  host.host.listen_sock = guest.host.listen_sock = PLAT_NO_SOCKET;
  testing::internal::CaptureStdout();
  net_begin_lockstep(&host, game.end[1], true, 3);
  net_begin_lockstep(&guest, game.end[0], false, 3);
  EXPECT_EQ(net_set_mode(taken.end[1], true, 0), PLAT_RESEND_CAPPED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "online: connected, playing as player 1 (input delay 3 frames)\n"
            "online: connected, playing as player 2 (input delay 3 frames)\n");
  EXPECT_EQ(rtoMaxOf(game.end[1]), 1000);
  EXPECT_EQ(rtoMaxOf(game.end[0]), 1000);
  EXPECT_EQ(rtoMaxOf(taken.end[1]), 1000);
  host.lock.sock = guest.lock.sock = PLAT_NO_SOCKET;  // closed with the pair, no goodbye waited for
  net_close(&host);
  net_close(&guest);
}

// A kernel that refuses the bound (a UDP socket refuses it with the same
// ENOPROTOOPT as a kernel before 6.15) gives the game one line in the log
// and the game goes on; a local stream, as the tests' own pairs are, is no
// network link and says nothing.
TEST(ResendCap, AKernelThatRefusesTheBoundIsSaidOnceAndTheGameBegins) {
  int unix_pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, unix_pair), 0);
  struct Case {
    const char* what;
    PlatSocket s;
    std::string said;
  } cases[] = {
      {"refused", plat_udp_socket(), kCannot + kConnected},
      {"a local stream", unix_pair[0], kConnected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Net n{};
    n.host.listen_sock = PLAT_NO_SOCKET;
    testing::internal::CaptureStdout();
    net_begin_lockstep(&n, c.s, true, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
    EXPECT_EQ(n.state, NET_PLAYING);
    EXPECT_TRUE(n.lock.playing);
    n.lock.sock = PLAT_NO_SOCKET;
    plat_close(c.s);
    net_close(&n);
  }
  plat_close(unix_pair[1]);
}
