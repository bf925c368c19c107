// The bound on a game connection's resend time: set where the kernel takes
// it, said in the log where it does not, and a real cut of the link between
// two network namespaces that the game outlives because of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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
    "online: this system cannot bound TCP's resend time (Linux 6.15 and later can), so a cut of the link longer than 6 "
    "s may end the game\n";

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

namespace {

// A host and a guest in network namespaces of their own with a router's
// between them (10.1.0.2 - router - 10.2.0.2), as two PCs on a near line;
// root only. Each namespace is held by a child process that waits for the
// test to end, and dies with it (PR_SET_PDEATHSIG): a namespace has no name
// to outlive its holder, so a test killed at any point leaves none behind.
struct RoutedLink {
  pid_t h = -1, r = -1, g = -1;
  bool made = false;
  RoutedLink() {
    h = holder(), r = holder(), g = holder();
    made = h > 0 && r > 0 && g > 0 &&
           sh("ip link add h0 netns " + pid(h) + " type veth peer name rh netns " + pid(r)) &&
           sh("ip link add g0 netns " + pid(g) + " type veth peer name rg netns " + pid(r)) &&
           in(h, "ip addr add 10.1.0.2/24 dev h0") && in(r, "ip addr add 10.1.0.1/24 dev rh") &&
           in(g, "ip addr add 10.2.0.2/24 dev g0") && in(r, "ip addr add 10.2.0.1/24 dev rg") &&
           in(h, "ip link set h0 up") && in(r, "ip link set rh up") && in(r, "ip link set rg up") &&
           in(g, "ip link set g0 up") && in(h, "ip route add default via 10.1.0.1") &&
           in(g, "ip route add default via 10.2.0.1") && in(r, "sysctl -qw net.ipv4.ip_forward=1");
  }
  ~RoutedLink() {
    for (pid_t p : {h, r, g}) {
      if (p <= 0) continue;
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
  }
  RoutedLink(const RoutedLink&) = delete;
  RoutedLink& operator=(const RoutedLink&) = delete;
  static std::string pid(pid_t p) { return std::to_string(p); }
  static bool sh(const std::string& command) { return system(command.c_str()) == 0; }
  // A command run in the namespace that p holds.
  static bool in(pid_t p, const std::string& command) { return sh("nsenter --net=" + ns(p) + " " + command); }
  static std::string ns(pid_t p) { return "/proc/" + pid(p) + "/ns/net"; }
  // A child in a new network namespace of its own, once it is in it; -1
  // where none can be made.
  static pid_t holder() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t parent = getpid();
    const pid_t p = fork();
    if (p == 0) {
      close(ready[0]);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent || unshare(CLONE_NEWNET) != 0) _exit(1);
      const char in_it = 1;
      if (write(ready[1], &in_it, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char got = 0;
    const bool in_it = p > 0 && read(ready[0], &got, 1) == 1;
    close(ready[0]);
    if (in_it) return p;
    if (p > 0) waitpid(p, nullptr, 0);
    return -1;
  }
  // The router drops everything to either end (on), or passes it again.
  bool cut(bool on) {
    const std::string verb = on ? "ip route add blackhole " : "ip route del blackhole ";
    return in(r, verb + "10.1.0.2/32") && in(r, verb + "10.2.0.2/32");
  }
  // The game's connection: [0] the guest's, [1] the host's, each made in its
  // own namespace (a socket keeps the one it was made in).
  bool connect(PlatSocket out[2]) {
    const int here = open("/proc/thread-self/ns/net", O_RDONLY);
    PlatSocket ls = PLAT_NO_SOCKET;
    bool ok = enter(h) && (ls = plat_tcp_socket()) != PLAT_NO_SOCKET && plat_bind(ls, 0x0A010002, 0) &&
              plat_listen(ls, 1) && enter(g) && (out[0] = plat_tcp_socket()) != PLAT_NO_SOCKET &&
              plat_connect(out[0], 0x0A010002, plat_local_port(ls), 60000) && plat_wait_readable(ls, 60000) &&
              (out[1] = plat_accept(ls)) != PLAT_NO_SOCKET;
    plat_close(ls);
    ok = setns(here, CLONE_NEWNET) == 0 && ok;
    close(here);
    return ok;
  }
  static bool enter(pid_t p) {
    const int fd = open(ns(p).c_str(), O_RDONLY);
    const bool in_it = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) close(fd);
    return in_it;
  }
};

// Why a namespace test cannot run here, or "" where it can.
std::string whyNoNamespaces() {
  if (geteuid() != 0) return "not root";
  if (system("ip -V >/dev/null 2>&1") != 0) return "the command ip is missing (Debian package iproute2)";
  if (system("nsenter --version >/dev/null 2>&1") != 0) return "the command nsenter is missing (Debian package util-linux)";
  return "";
}

// Both ends play at the console's pace, each a frame when it may, until
// `done` or either game ends; whether both still play.
bool playUntil(Net* host, Net* guest, const std::function<bool()>& done) {
  Net* ends[2] = {host, guest};
  uint32_t due[2] = {plat_ticks(), plat_ticks()};
  uint16_t p1, p2;
  while (host->state == NET_PLAYING && guest->state == NET_PLAYING && !done()) {
    for (int i = 0; i < 2; i++)
      if (static_cast<int32_t>(plat_ticks() - due[i]) >= 0 && net_next_frame(ends[i], 0, &p1, &p2)) due[i] += 16;
    plat_sleep(1);
  }
  return host->state == NET_PLAYING && guest->state == NET_PLAYING;
}

}  // namespace

// A cut of the line just shorter than 10 s (9.8 s) past the game's first
// 600 frames: each end's resends come at most 1 s apart, so both are back
// within about a second of the cut's end (10.4 s after it began at most),
// within the 12 s a silent partner is waited for. (With the resend times
// doubling, 0.2 s to 6.4 s, the next resend comes 12.6 s after the cut
// began and the game is over; with the 10 s earlier builds waited, a 9.8 s
// cut ended it too.)
TEST(ResendCap, ACutJustShorterThanTenSecondsPastTheFirst600FramesLeavesTheGamePlaying) {
  const char* required = getenv("QVZ_NETNS_REQUIRED");
  const bool must = required && std::string(required) == "1";
  const std::string why = whyNoNamespaces();
  if (!why.empty()) {
    if (must) FAIL() << why << ", so no network namespaces can be made";
    GTEST_SKIP() << why << ", so no network namespaces can be made";
  }
  if (!kernelBoundsResends()) GTEST_SKIP() << "this kernel has no TCP_RTO_MAX_MS (Linux 6.15 and later)";
  RoutedLink link;
  if (!link.made) {
    if (must) FAIL() << "the namespaces and their links cannot be set up (ip, nsenter)";
    GTEST_SKIP() << "the namespaces and their links cannot be set up (ip, nsenter)";
  }
  PlatSocket ends[2] = {PLAT_NO_SOCKET, PLAT_NO_SOCKET};
  ASSERT_TRUE(link.connect(ends));
  Net host{}, guest{};
  host.host.listen_sock = guest.host.listen_sock = PLAT_NO_SOCKET;
  net_begin_lockstep(&host, ends[1], true, 3);
  net_begin_lockstep(&guest, ends[0], false, 3);
  ASSERT_TRUE(playUntil(&host, &guest, [&] { return host.lock.frame >= 660 && guest.lock.frame >= 660; }));

  ASSERT_TRUE(link.cut(true));
  const uint32_t began = plat_ticks();
  const uint32_t at = std::max(host.lock.frame, guest.lock.frame);
  EXPECT_TRUE(playUntil(&host, &guest, [&] { return plat_ticks() - began >= 9800; }));
  ASSERT_TRUE(link.cut(false));
  // Two seconds of play more, the game's own count.
  EXPECT_TRUE(playUntil(&host, &guest, [&] { return host.lock.frame >= at + 120 && guest.lock.frame >= at + 120; }))
      << "host " << host.status << ", guest " << guest.status;
  EXPECT_GE(std::min(host.lock.frame, guest.lock.frame), at + 120);
  net_close(&host);
  net_close(&guest);
}

// The bound is 1 s, or the connection's own first resend time where that is
// longer (a round trip near a second or more), up to the 120 s Linux takes.
TEST(ResendCap, TheBoundIsASecondOrTheLinesOwnResendTimeWhereLonger) {
  struct Case {
    const char* what;
    int own_ms, cap_ms;
  } cases[] = {
      {"not known yet", -1, 1000},
      {"a near line (200 ms, Linux's least)", 201, 1000},
      {"200 ms each way", 650, 1000},
      {"just a second", 1000, 1000},
      {"500 ms each way, a steady line", 1250, 1250},
      {"a round trip of 1 s, jittery", 2600, 2600},
      {"beyond what Linux takes", 200000, 120000},
  };
  for (const Case& c : cases) EXPECT_EQ(net_resend_cap_ms(c.own_ms), c.cap_ms) << c.what;
}

// Read from the connection itself: a near line's own first resend time is
// Linux's least, 200 ms, and a little; the game's bound there is 1 s.
TEST(ResendCap, ANearLinesOwnResendTimeIsLinuxsLeast) {
  TcpPair near;
  PlatSocket udp = plat_udp_socket();
  EXPECT_EQ(plat_own_resend_ms(udp), -1);
  plat_close(udp);
  EXPECT_GE(plat_own_resend_ms(near.end[0]), 200);
  if (!kernelBoundsResends()) GTEST_SKIP() << "this kernel has no TCP_RTO_MAX_MS (Linux 6.15 and later)";
  EXPECT_EQ(net_set_mode(near.end[0], true, 0), PLAT_RESEND_CAPPED);
  EXPECT_EQ(rtoMaxOf(near.end[0]), 1000);
}
