#include "online.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/wait.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fake_clock.h"
#include "fnv.h"
#include "lan.h"
#include "ownclock.h"
#include "platform.h"
#include "settle.h"
#include "snes.h"
#include "../support/game_port.h"
#include "../support/tiny_rom.h"

namespace {

Snes* newMachine() {
  static std::vector<uint8_t> rom = tinyRom();
  Snes* s = snes_init();
  EXPECT_TRUE(snes_loadRom(s, rom.data(), static_cast<int>(rom.size())));
  return s;
}

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void sendBytes(PlatSocket s, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  ASSERT_EQ(plat_send(s, bytes.data(), bytes.size(), &done), PLAT_IO_OK);
  ASSERT_EQ(done, bytes.size());
}

std::vector<uint8_t> message(uint8_t type, std::vector<uint8_t> payload) {
  std::vector<uint8_t> m(5);
  m[0] = type;
  put32(m.data() + 1, static_cast<uint32_t>(payload.size()));
  for (uint8_t b : payload) m.push_back(b);
  return m;
}

std::vector<uint8_t> inputMsg(uint32_t frame, uint16_t mask) {
  std::vector<uint8_t> p(6);
  put32(p.data(), frame);
  p[4] = static_cast<uint8_t>(mask);
  p[5] = static_cast<uint8_t>(mask >> 8);
  return message(MSG_INPUT, p);
}

// A listening socket on a free loopback port; *port receives the port.
PlatSocket listenAnyPort(int* port) {
  PlatSocket ls = plat_tcp_socket();
  EXPECT_TRUE(plat_bind(ls, 0x7F000001, 0) && plat_listen(ls, 1));
  *port = plat_local_port(ls);
  EXPECT_NE(*port, 0);
  return ls;
}

std::string loopbackAddress(int port) { return "127.0.0.1:" + std::to_string(port); }

// A host's state message's payload: the input delay (2 frames), then the
// machine's save state.
std::vector<uint8_t> statePayload(Snes* host) {
  std::vector<uint8_t> payload(snes_saveState(host, nullptr) + 1);
  payload[0] = 2;
  snes_saveState(host, payload.data() + 1);
  return payload;
}

// A host's listener and datagram socket (the guests' questions, not
// blocking) on one free port.
GamePort listenWithQuestions() {
  const GamePort g = openGamePort(0x7F000001, 1);
  EXPECT_NE(g.port, 0);
  plat_set_nonblocking(g.udp, true);
  return g;
}

// The connection that comes to ls within 5 s (or none), each question on us
// answered meanwhile as a host of this build does when `answers`.
PlatSocket acceptAnswering(PlatSocket ls, PlatSocket us, bool answers) {
  for (int i = 0; i < 5000; i++) {
    uint8_t q[32];
    size_t got = 0;
    uint32_t from = 0;
    if (answers && plat_recvfrom(us, q, sizeof q, &got, &from) && got == 14)
      q[7] = '!', plat_sendto(us, q, 12, from, static_cast<uint16_t>(q[12] | q[13] << 8));
    if (plat_wait_readable(ls, 1)) return plat_accept(ls);
  }
  return PLAT_NO_SOCKET;
}

// The end of a guest's line when its game goes on alone: that play is not kept.
const std::string kGuestAlone = " - continuing single-player; this play is not saved (the game is the host's)\n";

// Two lockstep ends joined by a socket pair.
struct Pair {
  Net* host = new Net{};
  Net* guest = new Net{};
  Pair(int delay) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    host->host.listen_sock = guest->host.listen_sock = PLAT_NO_SOCKET;
    net_begin_lockstep(host, sv[0], true, delay);
    net_begin_lockstep(guest, sv[1], false, delay);
  }
  ~Pair() {
    net_close(host);
    net_close(guest);
    delete host;
    delete guest;
  }
  // Runs one frame on both sides; returns false when one side held it back too long.
  bool step(uint16_t hostButtons, uint16_t guestButtons, uint16_t out[4]) {
    bool h = false, g = false;
    for (int i = 0; i < 1000 && !(h && g); i++) {
      if (!h) h = net_next_frame(host, hostButtons, &out[0], &out[1]);
      if (!g) g = net_next_frame(guest, guestButtons, &out[2], &out[3]);
      if (host->state != NET_PLAYING || guest->state != NET_PLAYING) return false;
      if (!(h && g)) plat_sleep(1);
    }
    return h && g;
  }
};

// A raw peer that talks to one end of a pair by hand.
struct RawPeer {
  Net* n = new Net{};
  PlatSocket peer;
  explicit RawPeer(bool is_host = false, int delay = 2) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    n->host.listen_sock = PLAT_NO_SOCKET;
    net_begin_lockstep(n, sv[0], is_host, delay);
    peer = sv[1];
  }
  ~RawPeer() {
    net_close(n);
    plat_close(peer);
    delete n;
  }
};

// Moves a lockstep end that has just begun to frame start, as if it had
// played that long: the first delay frames' inputs empty, as at frame 0.
void startAt(Net* n, uint32_t start) {
  for (bool& have : n->lock.have_remote) have = false;
  for (uint32_t f = start; f != start + n->lock.delay; f++) {
    n->lock.local[f & 255] = n->lock.remote[f & 255] = 0;
    n->lock.have_remote[f & 255] = true;
  }
  n->lock.frame = start;
  n->lock.sent_upto = n->lock.remote_upto = start + n->lock.delay;
}

// The frame numbers of the input messages waiting on s, in order.
std::vector<uint32_t> inputsSent(PlatSocket s) {
  std::vector<uint8_t> bytes;
  uint8_t buf[4096];
  for (ssize_t got; (got = recv(s, buf, sizeof buf, MSG_DONTWAIT)) > 0;) bytes.insert(bytes.end(), buf, buf + got);
  std::vector<uint32_t> frames;
  // The lockstep's pings and their answers go between the inputs.
  for (size_t at = 0, len; at + 5 <= bytes.size(); at += 5 + len) {
    len = bytes[at + 1] | bytes[at + 2] << 8 | bytes[at + 3] << 16 | size_t(bytes[at + 4]) << 24;
    if (bytes[at] == MSG_PING || bytes[at] == MSG_PONG) continue;
    EXPECT_EQ(bytes[at], MSG_INPUT);
    EXPECT_EQ(len, 6u);
    if (at + 11 <= bytes.size()) frames.push_back(bytes[at + 5] | bytes[at + 6] << 8 | bytes[at + 7] << 16 | uint32_t(bytes[at + 8]) << 24);
  }
  return frames;
}

}  // namespace

// The frame numbers run on across 2^32 (two years of lockstep): an end held
// back there, asked again and again as the play loop asks, sends each frame's
// input once and in order, as anywhere else.
TEST(Netplay, EachInputGoesOutOnceAcrossTheWrapOfTheFrameNumbers) {
  RawPeer r(true, 2);
  const uint32_t start = 0u - 5;
  startAt(r.n, start);
  uint16_t p1, p2;
  ASSERT_TRUE(net_next_frame(r.n, 0x11, &p1, &p2));
  ASSERT_TRUE(net_next_frame(r.n, 0x12, &p1, &p2));
  for (int i = 0; i < 50; i++) ASSERT_FALSE(net_next_frame(r.n, 0x13, &p1, &p2)) << i;  // frame 2^32 - 3 waits
  std::vector<uint8_t> inputs;
  for (uint32_t f = start + 2; f != 2; f++) {
    std::vector<uint8_t> m = inputMsg(f, 0x200);
    inputs.insert(inputs.end(), m.begin(), m.end());
  }
  sendBytes(r.peer, inputs);
  for (int i = 0; i < 2000 && r.n->lock.frame != 2 && r.n->state == NET_PLAYING; i++)
    if (!net_next_frame(r.n, 0x14, &p1, &p2)) plat_sleep(1);
  ASSERT_EQ(r.n->state, NET_PLAYING);
  EXPECT_EQ(r.n->lock.frame, 2u);
  std::vector<uint32_t> want;
  for (uint32_t f = start + 2; f != 4; f++) want.push_back(f);
  EXPECT_EQ(inputsSent(r.peer), want);
}

TEST(Netplay, DelayThreeRunsThreeEmptyFramesThenTheFirstButtons) {
  Pair p(3);
  uint16_t out[4];
  for (uint32_t f = 0; f < 8; f++) {
    // Host presses 0x100 + f, guest 0x200 + f at the frame they are asked for.
    ASSERT_TRUE(p.step(static_cast<uint16_t>(0x100 + f), static_cast<uint16_t>(0x200 + f), out)) << f;
    uint16_t want1 = f < 3 ? 0 : static_cast<uint16_t>(0x100 + f - 3);
    uint16_t want2 = f < 3 ? 0 : static_cast<uint16_t>(0x200 + f - 3);
    EXPECT_EQ(out[0], want1) << f;  // host's p1
    EXPECT_EQ(out[1], want2) << f;  // host's p2
    EXPECT_EQ(out[2], want1) << f;  // guest's p1
    EXPECT_EQ(out[3], want2) << f;
  }
  EXPECT_EQ(p.host->lock.frame, 8u);
  EXPECT_EQ(p.guest->lock.frame, 8u);
}

TEST(Netplay, ParserSkipsUnknownTypesAndWrongLengths) {
  RawPeer r(true);
  std::vector<uint8_t> junk = message(9, {1, 2, 3});
  std::vector<uint8_t> shortInput = message(MSG_INPUT, {2, 0, 0, 0, 0x55});
  std::vector<uint8_t> good = inputMsg(2, 0x0ABC);
  std::vector<uint8_t> all;
  for (auto* m : {&junk, &shortInput, &good}) all.insert(all.end(), m->begin(), m->end());
  sendBytes(r.peer, all);
  uint16_t p1, p2;
  for (int f = 0; f < 3; f++) {
    bool ran = false;
    for (int i = 0; i < 100 && !ran; i++) {
      ran = net_next_frame(r.n, 0x11, &p1, &p2);
      if (!ran) plat_sleep(1);
    }
    ASSERT_TRUE(ran) << f;
  }
  EXPECT_EQ(p2, 0x0ABC);  // frame 2 carries the partner's mask
  EXPECT_EQ(r.n->state, NET_PLAYING);
}

TEST(Netplay, LossReasons) {
  uint16_t p1, p2;
  {
    RawPeer r;
    sendBytes(r.peer, message(MSG_BYE, {}));
    plat_sleep(5);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(net_next_frame(r.n, 0, &p1, &p2) && r.n->state == NET_PLAYING);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "online: connection lost (partner left)" + kGuestAlone);
    EXPECT_EQ(r.n->state, NET_LOST);
    // The title says so while it lasts.
    EXPECT_STREQ(r.n->status, "partner left - continuing single-player, not saved");
  }
  {
    RawPeer r;
    plat_close(r.peer);
    r.peer = PLAT_NO_SOCKET;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5 && r.n->state == NET_PLAYING; i++) net_next_frame(r.n, 0, &p1, &p2);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("(partner closed the game)"), std::string::npos);
  }
  {
    // A header whose length does not fit: the buffer fills and the
    // connection is dropped; a length near 2^32 must not wrap the parser.
    for (uint32_t len : {0x4000001u, 0xFFFFFFFFu}) {
      RawPeer r;
      std::vector<uint8_t> head(5);
      head[0] = MSG_STATE;
      put32(head.data() + 1, len);
      std::vector<uint8_t> filler(NET_RX_SIZE, 0xAA);
      std::thread writer([&] {
        sendBytes(r.peer, head);
        size_t sent = 0;
        while (sent < filler.size()) {
          size_t done = 0;
          if (plat_send(r.peer, filler.data() + sent, filler.size() - sent, &done) != PLAT_IO_OK) break;
          sent += done;
        }
      });
      testing::internal::CaptureStdout();
      for (int i = 0; i < 2000 && r.n->state == NET_PLAYING; i++) {
        net_next_frame(r.n, 0, &p1, &p2);
        plat_sleep(1);
      }
      writer.join();
      EXPECT_NE(testing::internal::GetCapturedStdout().find("(receive buffer full)"), std::string::npos) << len;
    }
  }
  {
    // The host keeps its listening socket: a lost guest sends it back to waiting.
    RawPeer r(true);
    r.n->host.listen_sock = plat_tcp_socket();
    snprintf(r.n->host.wait_status, sizeof r.n->host.wait_status, "hosting at 1.2.3.4:7845 - waiting for player 2");
    sendBytes(r.peer, message(MSG_BYE, {}));
    plat_sleep(5);
    testing::internal::CaptureStdout();
    net_next_frame(r.n, 0, &p1, &p2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.n->state, NET_HOST_WAITING);
    EXPECT_STREQ(r.n->status, "partner left - hosting at 1.2.3.4:7845 - waiting for player 2");
  }
}

TEST(Netplay, SilentOrKeepAlivePartnerIsDroppedAfterTheWait) {
  // Hash messages keep arriving from the keep-alive peer, but only the input
  // of the awaited frame lets the game go on: both peers are dropped the same
  // way. The wait is moved back to 200 ms before its end instead of sleeping.
  // The side's clock is the test's, 5 ms a call, and every hash sent is in
  // before the next call: the drop comes at the first call past the wait.
  struct Case {
    bool host, keepAlive;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host ? "host" : "guest") + (c.keepAlive ? ", keep-alive peer" : ", silent peer"));
    FakeClock clock;
    RawPeer r(c.host, 1);
    uint16_t p1, p2;
    ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));   // frame 0 needs nothing from the partner
    FakeClock::now += 5;
    ASSERT_FALSE(net_next_frame(r.n, 0, &p1, &p2));  // the wait for frame 1 begins
    r.n->lock.wait_since_ms = FakeClock::now - NET_SILENCE_MS + 200;
    const std::vector<uint8_t> hash = message(MSG_HASH, std::vector<uint8_t>(8, 0));
    const Settle settle;
    testing::internal::CaptureStdout();
    const uint32_t t0 = FakeClock::now;
    while (r.n->state == NET_PLAYING && FakeClock::now - t0 < 2000) {
      if (c.keepAlive && (FakeClock::now - t0) % 20 == 0) sendBytes(r.peer, hash);
      settle();
      FakeClock::now += 5;
      EXPECT_FALSE(net_next_frame(r.n, 0, &p1, &p2));
    }
    const uint32_t ms = FakeClock::now - t0;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "online: connection lost (partner not responding)" +
                       (c.host ? std::string(" - continuing single-player\n") : kGuestAlone));
    EXPECT_EQ(r.n->state, NET_LOST);
    EXPECT_GT(ms, 200u);
    EXPECT_LE(ms, 205u) << "not at the first call past the wait";
  }
}

TEST(Netplay, TimeAwayFromTheLoopIsNotHeldAgainstThePartner) {
  // The caller itself was held up (a dialog, a dragged window) past the wait:
  // the wait for the partner's input begins only at the next call.
  RawPeer r(false, 1);
  uint16_t p1, p2;
  ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
  sendBytes(r.peer, inputMsg(1, 0));  // the partner's input for frame 1
  plat_sleep(5);
  ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
  // Long after (a stale time from an earlier wait): the partner's input for
  // frame 2 is on its way.
  r.n->lock.wait_since_ms = plat_ticks() - NET_SILENCE_MS - 5000;
  EXPECT_FALSE(net_next_frame(r.n, 0, &p1, &p2));
  EXPECT_EQ(r.n->state, NET_PLAYING);
  sendBytes(r.peer, inputMsg(2, 0x0123));
  plat_sleep(5);
  EXPECT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
  EXPECT_EQ(p1, 0x0123);
}

// A side that was away (a closed lid: its program stopped, its line cut)
// longer than its partner waits for a silent one comes back to a
// connection its partner has ended meanwhile: it says that the partner
// ended the game while this PC was away, and how long it was away, however
// the connection then fails. One away for less than the partner's wait was
// not dropped for it: its connection's end is told as it came.
TEST(Netplay, ASideBackFromBeingAwayHearsThatThePartnerEndedTheGameMeanwhile) {
  // sendFails: the end is found by this side's first send (a reset that
  // came just after it read), not by a read.
  const struct {
    const char* what;
    bool host;
    uint32_t awayMs;
    bool sendFails;
    const char* words;  // in the line of the end
  } cases[] = {
      {"a guest away 30 s", false, 30000, false, "(the host ended the game while this PC was away 30 s)"},
      {"a guest away 11 s", false, 11000, false, "(the host ended the game while this PC was away 11 s)"},
      {"a host away 30 s", true, 30000, false, "(player 2 ended the game while this PC was away 30 s)"},
      {"a guest away 30 s whose send fails first", false, 30000, true,
       "(the host ended the game while this PC was away 30 s)"},
      {"a guest away 2 s", false, 2000, false, "(partner closed the game)"},
      {"a guest away 2 s whose send fails", false, 2000, true, "(send failed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    RawPeer r(c.host, 2);
    uint16_t p1, p2;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
    FakeClock::now += c.awayMs;
    // The partner's end, gone while this side was away.
    shutdown(c.sendFails ? r.n->lock.sock : r.peer, SHUT_WR);
    plat_sleep(5);
    for (int i = 0; i < 5 && r.n->state == NET_PLAYING; i++) {
      net_next_frame(r.n, 0, &p1, &p2);
      FakeClock::now += 16;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(r.n->state, NET_PLAYING);
    EXPECT_NE(out.find(std::string("connection lost ") + c.words), std::string::npos) << out;
  }
}

namespace {

// A guest's lockstep on a real TCP connection from the loopback address;
// *partner: the host's end (blocking), with a receive buffer of that size (0:
// the system's). The log is captured from here.
Net* guestOnTcp(PlatSocket* partner, int receiveBuffer = 0) {
  int port = 0;
  PlatSocket ls = listenAnyPort(&port);
  *partner = plat_tcp_socket();
  if (receiveBuffer) setsockopt(*partner, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  EXPECT_TRUE(plat_connect(*partner, 0x7F000001, port, 1000));
  plat_wait_readable(ls, 1000);
  PlatSocket mine = plat_accept(ls);
  EXPECT_NE(mine, PLAT_NO_SOCKET);
  plat_close(ls);
  Net* n = new Net{};
  n->host.listen_sock = PLAT_NO_SOCKET;
  testing::internal::CaptureStdout();
  net_begin_lockstep(n, mine, false, 2);
  plat_set_nonblocking(*partner, false);
  return n;
}

}  // namespace

TEST(Netplay, GoodbyeBeforeAResetIsALeaveNotANetworkError) {
  // A real TCP connection: the partner says goodbye and closes with a reset
  // (what a process that ends with unread data does). The goodbye is read
  // before the reset counts.
  PlatSocket a = PLAT_NO_SOCKET;
  Net* n = guestOnTcp(&a);
  sendBytes(a, inputMsg(2, 0));
  sendBytes(a, message(MSG_BYE, {}));
  linger hard{1, 0};
  setsockopt(a, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  plat_close(a);
  plat_sleep(20);
  uint16_t p1, p2;
  for (int i = 0; i < 5 && n->state == NET_PLAYING; i++) net_next_frame(n, 0, &p1, &p2);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: connection lost (partner left)" + kGuestAlone), std::string::npos)
      << out;
  EXPECT_EQ(out.find("network error"), std::string::npos) << out;
  net_close(n);
  delete n;
}

TEST(Netplay, ALeavingSideReadsThePartnersBytesUntilItsGoodbyeIsThrough) {
  // The partner has sent bytes this side has not read, and reads nothing
  // itself for a while, so the goodbye waits in this side's queue: a close
  // then would reset the connection and drop it. The partner reads the
  // goodbye and then the end, never a reset.
  PlatSocket partner = PLAT_NO_SOCKET;
  Net* n = guestOnTcp(&partner, 4096);
  const PlatSocket mine = n->lock.sock;
  sendBytes(partner, inputMsg(2, 0));
  // Fill the way to the partner with hashes of frame 0, which it skips.
  std::vector<uint8_t> hashes;
  for (int i = 0; i < 64; i++) {
    const std::vector<uint8_t> h = message(MSG_HASH, std::vector<uint8_t>(8, 0));
    hashes.insert(hashes.end(), h.begin(), h.end());
  }
  size_t done = 0;
  while (plat_send(mine, hashes.data(), hashes.size(), &done) == PLAT_IO_OK && done == hashes.size()) {
  }
  std::thread leaving([&] { net_close(n); });
  plat_set_recv_timeout(partner, 0);
  std::vector<uint8_t> got;
  PlatIo r;
  for (;;) {
    uint8_t buf[4096];
    size_t k = 0;
    if ((r = plat_recv(partner, buf, sizeof buf, &k)) != PLAT_IO_OK) break;
    got.insert(got.end(), buf, buf + k);
  }
  plat_close(partner);
  leaving.join();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(r, PLAT_IO_CLOSED) << "the connection was reset";
  const std::vector<uint8_t> bye = message(MSG_BYE, {});
  ASSERT_GE(got.size(), bye.size());
  EXPECT_TRUE(std::equal(bye.begin(), bye.end(), got.end() - static_cast<long>(bye.size()))) << "no goodbye last";
  delete n;
}

TEST(Netplay, PartnerThatStopsReadingCannotFreezeTheGame) {
  // The partner reads nothing, so once the socket buffers are full no send
  // can go through. Each case must give up within its bound; the partner
  // hangs up on its own a few seconds later, so an unbounded send shows up
  // as a long stall instead of a hung test.
  struct Case {
    const char* what;
    uint32_t boundMs;
    const char* printed;
  } cases[] = {
      {"input of the next frame", NET_SILENCE_MS, "(send failed)"},
      {"goodbye when leaving", 1000, nullptr},
  };
  for (const Case& c : cases) {
    RawPeer r(false, 1);
    std::vector<uint8_t> junk(4096, 0);
    size_t done = 0;
    while (plat_send(r.n->lock.sock, junk.data(), junk.size(), &done) == PLAT_IO_OK) {
    }
    std::atomic<bool> stop{false};
    std::thread partner([&] {
      uint32_t t0 = plat_ticks();
      while (!stop && plat_ticks() - t0 < c.boundMs + 3000) plat_sleep(10);
      plat_close(r.peer);
      r.peer = PLAT_NO_SOCKET;
    });
    testing::internal::CaptureStdout();
    uint32_t t0 = plat_ticks();
    OwnClock own;
    uint16_t p1, p2;
    if (c.printed) {
      EXPECT_FALSE(net_next_frame(r.n, 0, &p1, &p2));  // the input for frame 1 finds no room
    } else {
      net_close(r.n);
    }
    uint32_t ms = plat_ticks() - t0;
    std::string out = testing::internal::GetCapturedStdout();
    stop = true;
    partner.join();
    EXPECT_LE(own.ms(), c.boundMs + 500) << c.what;
    EXPECT_GE(ms, c.boundMs - 100) << c.what;
    EXPECT_NE(r.n->state, NET_PLAYING) << c.what;
    if (c.printed) {
      EXPECT_NE(out.find(c.printed), std::string::npos) << c.what << ": " << out;
    }
  }
}

TEST(Netplay, OneDifferingByteAfterFrame120GivesOneDesync) {
  Pair p(2);
  Snes* a = newMachine();
  Snes* b = newMachine();
  uint16_t out[4];
  testing::internal::CaptureStdout();
  for (uint32_t f = 0; f < 300; f++) {
    ASSERT_TRUE(p.step(0, 0, out)) << f;
    if (f == 120) b->ram[0x1234] ^= 0x40;  // differs in the hash of frame 120 only
    net_after_frame(p.host, a);
    net_after_frame(p.guest, b);
    if (f == 120) b->ram[0x1234] ^= 0x40;
  }
  // Let the last hashes arrive.
  for (int i = 0; i < 5; i++) {
    p.step(0, 0, out);
    net_after_frame(p.host, a);
    net_after_frame(p.guest, b);
  }
  std::string out_text = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.host->lock.desyncs, 1u) << out_text;
  EXPECT_EQ(p.guest->lock.desyncs, 1u);
  EXPECT_NE(out_text.find("online: DESYNC at frame 120 (game RAM differs between the two PCs)\n"),
            std::string::npos);
  EXPECT_STREQ(p.host->status, "online - DESYNC at frame 120");
  EXPECT_EQ(p.host->lock.hash_frame, 240u);
  snes_free(a);
  snes_free(b);
}

TEST(Netplay, RamHashIsFnv1a) {
  std::vector<uint8_t> ram(0x20000, 0);
  uint32_t h = 0x811C9DC5u;
  for (int i = 0; i < 0x20000; i++) h *= 16777619u;
  EXPECT_EQ(ram_hash(ram.data()), h);
  ram[5] = 1;
  EXPECT_NE(ram_hash(ram.data()), h);
}

TEST(Netplay, JoinAddressSplitting) {
  struct Case {
    const char* in;
    const char* host;
    const char* port;
  } cases[] = {{"192.168.1.4", "192.168.1.4", "7845"},
               {"example.org:9000", "example.org", "9000"},
               {"a:b:9001", "a:b", "9001"}};
  for (const Case& c : cases) {
    char host[256], port[64];
    ASSERT_TRUE(net_split_address(c.in, host, sizeof host, port, sizeof port));
    EXPECT_STREQ(host, c.host);
    EXPECT_STREQ(port, c.port);
  }
  std::string longText(300, 'x');
  char host[256], port[64];
  EXPECT_FALSE(net_split_address(longText.c_str(), host, sizeof host, port, sizeof port));
}

// ---- a real host on the loopback address ----------------------------------

namespace {

class Hosting : public ::testing::Test {
 protected:
  Net* n = new Net{};
  Snes* snes = nullptr;
  int kPort = 0;  // the free port the host was given
  PlatSocket sink = PLAT_NO_SOCKET;  // takes the host's announcements
  void SetUp() override {
    net_loopback_only = true;
    lan_loopback_only = 1;
    net_rom_crc = 0x12345678;
    sink = plat_udp_socket();
    ASSERT_TRUE(plat_bind(sink, 0x7F000001, 0));
    lan_port = plat_local_port(sink);
    snes = newMachine();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(net_host_listen(n, 0, 3));
    testing::internal::GetCapturedStdout();
    kPort = n->host.port;
    ASSERT_NE(kPort, 0);
  }
  void TearDown() override {
    net_close(n);
    snes_free(snes);
    delete n;
    plat_close(sink);
  }
  // From 127.0.0.1, or from another loopback address.
  PlatSocket connectRaw(uint32_t from = 0) {
    PlatSocket s = plat_tcp_socket();
    if (from) {
      EXPECT_TRUE(plat_bind(s, from, 0));
    }
    EXPECT_TRUE(plat_connect(s, 0x7F000001, kPort, 1000));
    plat_set_nonblocking(s, false);
    return s;
  }
};

std::vector<uint8_t> hello(const char* magic, uint32_t crc) {
  std::vector<uint8_t> p(12);
  memcpy(p.data(), magic, 8);
  put32(p.data() + 8, crc);
  return message(MSG_HELLO, p);
}

// A guest of this build asks to be caught up, from the address of the
// connection it then opens; the host reads the question before it takes the
// connection.
void askToCatchUp(uint32_t from, int port) {
  PlatSocket u = plat_udp_socket();
  EXPECT_TRUE(plat_bind(u, from, 0));
  uint8_t q[14] = {'Q', 'V', 'Z', '3', 'C', 'A', 'N', '?'};
  put32(q + 8, 0x12345678);
  q[12] = static_cast<uint8_t>(plat_local_port(u));
  q[13] = static_cast<uint8_t>(plat_local_port(u) >> 8);
  EXPECT_TRUE(plat_sendto(u, q, sizeof q, 0x7F000001, port));
  plat_close(u);
}

}  // namespace

TEST_F(Hosting, RejectsHostilePeersWithinTheDeadline) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"wrong magic", hello("QVZ3NET2", 0x12345678), "not this game"},
      {"wrong digest", hello("QVZ3NET1", 0x12345679), "different ROM"},
      {"huge length", [] { std::vector<uint8_t> m(5); m[0] = MSG_HELLO; put32(m.data() + 1, 0x4000001); return m; }(), "not this game"},
      {"length 2^32-1", [] { std::vector<uint8_t> m(5); m[0] = MSG_HELLO; put32(m.data() + 1, 0xFFFFFFFF); return m; }(), "not this game"},
      {"wrong type", message(MSG_INPUT, std::vector<uint8_t>(12, 0)), "not this game"},
  };
  for (const Case& c : cases) {
    PlatSocket s = connectRaw();
    sendBytes(s, c.bytes);
    // The connection is complete in the backlog, so one poll accepts and
    // judges it.
    testing::internal::CaptureStdout();
    bool playing = net_host_poll(n, snes);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(playing) << c.what;
    EXPECT_EQ(out, std::string("online: rejected a connection (") + c.reason + ")\n") << c.what;
    EXPECT_EQ(n->state, NET_HOST_WAITING);
    plat_close(s);
  }
}

TEST_F(Hosting, SilentAndDribblingClientsAreRefusedAtTheDeadlineWithoutStallingAPoll) {
  for (bool dribble : {false, true}) {
    PlatSocket s = connectRaw();
    std::atomic<bool> stop{false};
    std::thread t([&] {
      std::vector<uint8_t> h = hello("QVZ3NET1", 0x12345678);
      for (size_t i = 0; dribble && i < h.size() && !stop; i++) {
        size_t done;
        plat_send(s, &h[i], 1, &done);
        plat_sleep(700);  // 17 bytes at this pace take 12 s
      }
    });
    plat_sleep(20);
    testing::internal::CaptureStdout();
    uint32_t t0 = plat_ticks(), longest = 0, lastQuiet = 0;
    bool ok = false;
    std::string out;
    while (out.empty() && plat_ticks() - t0 < NET_HELLO_DEADLINE_MS + 2000) {
      OwnClock poll;
      uint32_t p0 = plat_ticks();
      ok = ok || net_host_poll(n, snes);
      longest = std::max(longest, poll.ms());
      out = testing::internal::GetCapturedStdout();
      if (out.empty()) lastQuiet = p0 - t0;
      testing::internal::CaptureStdout();
      plat_sleep(5);
    }
    uint32_t ms = plat_ticks() - t0;
    testing::internal::GetCapturedStdout();
    stop = true;
    t.join();
    plat_close(s);
    EXPECT_FALSE(ok);
    // The handshake's own words, and a line beside them that says more.
    EXPECT_EQ(out, "online: rejected a connection (not this game)\nonline: its hello did not come within 5 s\n")
        << dribble;
    EXPECT_LE(longest, 50u) << dribble;
    // Refused at the first poll after the deadline, however late a busy
    // machine made that poll.
    EXPECT_LE(lastQuiet, static_cast<uint32_t>(NET_HELLO_DEADLINE_MS + 100)) << dribble;
    EXPECT_GE(ms, static_cast<uint32_t>(NET_HELLO_DEADLINE_MS - 100)) << dribble;
  }
}

namespace {

// A hosted run of frames as the play loop makes them: poll, one frame of the
// machine, a short pause for the rest of the loop. Returns the time taken and
// the longest poll, both as the thread's own time.
uint32_t hostedRun(Net* n, Snes* snes, int frames, uint32_t* longest) {
  OwnClock run;
  *longest = 0;
  for (int f = 0; f < frames; f++) {
    OwnClock poll;
    net_host_poll(n, snes);
    *longest = std::max(*longest, poll.ms());
    if (!net_host_holds(n)) snes_runFrame(snes);
    plat_sleep(2);
  }
  return run.ms();
}

}  // namespace

TEST_F(Hosting, ClientsThatNeverFinishTheirHelloDoNotSlowTheGame) {
  const int frames = 200;
  uint32_t longest = 0;
  testing::internal::CaptureStdout();
  uint32_t quiet = hostedRun(n, snes, frames, &longest);
  // A silent client that reconnects whenever it is dropped, and one that
  // dribbles a hello, both during the whole run.
  std::atomic<bool> stop{false};
  auto attacker = [&](bool dribble) {
    while (!stop) {
      PlatSocket s = plat_tcp_socket();
      if (!plat_connect(s, 0x7F000001, kPort, 200)) {
        plat_close(s);
        plat_sleep(5);
        continue;
      }
      std::vector<uint8_t> h = hello("QVZ3NET1", 0x12345678);
      for (size_t i = 0; !stop && i < 10; i++) {
        size_t done;
        if (dribble && i < h.size() - 1 && plat_send(s, &h[i], 1, &done) != PLAT_IO_OK) break;
        plat_sleep(25);
      }
      plat_close(s);
    }
  };
  std::thread silent(attacker, false), dribbling(attacker, true);
  plat_sleep(50);
  uint32_t attacked = hostedRun(n, snes, frames, &longest);
  stop = true;
  silent.join();
  dribbling.join();
  std::string out = testing::internal::GetCapturedStdout();
  // A host that waited for a dribbled hello would lose 250 ms in one frame
  // (ten bytes 25 ms apart) and seconds over the run; the bounds leave room
  // for a machine busy with other suites.
  EXPECT_LE(longest, 150u) << out;
  EXPECT_LE(attacked, 2 * quiet + 200) << "quiet run " << quiet << " ms, attacked run " << attacked << " ms";
  EXPECT_NE(out.find("online: rejected a connection (not this game)"), std::string::npos) << out;

  // A real guest after them joins.
  Snes* guestMachine = newMachine();
  Net* g = new Net{};
  std::atomic<bool> joined{false};
  std::thread guest([&] {
    char where[32];
    snprintf(where, sizeof where, "127.0.0.1:%d", kPort);
    joined = net_join(g, where, guestMachine, 2000);
  });
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3000 && !net_host_poll(n, snes); i++) plat_sleep(2);
  guest.join();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(joined);
  EXPECT_EQ(n->state, NET_PLAYING);
  net_close(g);
  delete g;
  snes_free(guestMachine);
}

TEST_F(Hosting, TenDribblingConnectionsDoNotKeepARealGuestOut) {
  // Ten connections that each send a byte of a hello a second, held for the
  // whole test; a real guest then joins as fast as without them.
  auto joinTime = [&](Net* g, Snes* m, bool* joined) {
    std::atomic<bool> done{false};
    std::thread guest([&] {
      *joined = net_join(g, loopbackAddress(kPort).c_str(), m, 3000);
      done = true;
    });
    // The host commits the join on the guest's confirmation, which comes
    // once the guest has loaded the state.
    uint32_t t0 = plat_ticks();
    OwnClock own;
    bool playing = false;
    while (!(done && playing) && plat_ticks() - t0 < 20000) {
      playing = net_host_poll(n, snes);
      plat_sleep(2);
    }
    guest.join();
    return own.ms();
  };
  testing::internal::CaptureStdout();
  Snes* m = newMachine();
  Net* g = new Net{};
  bool joined = false;
  const uint32_t quiet = joinTime(g, m, &joined);
  ASSERT_TRUE(joined);
  net_close(g);
  // Back to waiting: the partner left.
  uint16_t p1, p2;
  for (int i = 0; i < 500 && n->state == NET_PLAYING; i++) {
    net_next_frame(n, 0, &p1, &p2);
    plat_sleep(1);
  }
  ASSERT_EQ(n->state, NET_HOST_WAITING);
  std::atomic<bool> stop{false};
  std::vector<std::thread> dribblers;
  for (int k = 0; k < 10; k++)
    dribblers.emplace_back([&] {
      PlatSocket s = plat_tcp_socket();
      if (!plat_connect(s, 0x7F000001, kPort, 1000)) return;
      std::vector<uint8_t> h = hello("QVZ3NET1", 0x12345678);
      for (size_t i = 0; i < h.size() - 1 && !stop; i++) {
        size_t done;
        plat_send(s, &h[i], 1, &done);
        for (int t = 0; t < 100 && !stop; t++) plat_sleep(10);
      }
      while (!stop) plat_sleep(10);
      plat_close(s);
    });
  for (int i = 0; i < 50; i++) {  // the host takes them in first
    net_host_poll(n, snes);
    plat_sleep(2);
  }
  const uint32_t attacked = joinTime(g, m, &joined);
  stop = true;
  for (auto& t : dribblers) t.join();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(joined) << out;
  EXPECT_EQ(n->state, NET_PLAYING);
  // Taken one at a time, they held the guest until their hellos' deadline.
  EXPECT_LE(attacked, quiet + 1000) << "without them " << quiet << " ms, with them " << attacked << " ms\n" << out;
  net_close(g);
  delete g;
  snes_free(m);
}

TEST_F(Hosting, AFloodOfRefusedConnectionsIsLoggedAtARate) {
  auto refuse = [&](int count) {
    testing::internal::CaptureStdout();
    for (int i = 0; i < count; i++) {
      PlatSocket s = connectRaw();
      sendBytes(s, hello("QVZ3NET2", 0));
      plat_set_nonblocking(s, true);
      // Until the host has closed it.
      uint8_t b;
      size_t done;
      for (int k = 0; k < 500 && plat_recv(s, &b, 1, &done) == PLAT_IO_WOULD_BLOCK; k++) {
        net_host_poll(n, snes);
        plat_sleep(1);
      }
      plat_close(s);
    }
    return testing::internal::GetCapturedStdout();
  };
  auto lines = [](const std::string& t) { return std::count(t.begin(), t.end(), '\n'); };
  std::string burst = refuse(NET_LOG_BURST + 15);
  EXPECT_EQ(lines(burst), NET_LOG_BURST) << burst;
  plat_sleep(NET_LOG_REFILL_MS + 100);
  std::string later = refuse(1);
  EXPECT_EQ(later, "online: rejected a connection (not this game); 15 more not logged\n");
}

TEST_F(Hosting, LoopbackOnlyShowsTheBoundAddress) {
  EXPECT_EQ(std::string(n->host.wait_status), "hosting at " + loopbackAddress(kPort) + " - waiting for player 2");
}

namespace {

// A guest that sends a good hello and then reads nothing, with a receive
// buffer so small that the state cannot fit into the socket buffers. It
// hangs up on its own after holdMs (so a host that waits for it shows up as
// a stall rather than a hung test).
// from: the loopback address it connects from.
struct NonReader {
  PlatSocket s = PLAT_NO_SOCKET;
  // A guest of this build unless asks is false.
  bool connect(Net* n, int port, uint32_t from = 0x7F000001, bool asks = true) {
    s = plat_tcp_socket();
    if (!plat_bind(s, from, 0)) return false;
    if (asks) askToCatchUp(from, port);
    int small = 2048;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // The accepted connection takes its send buffer size from the listener.
    setsockopt(n->host.listen_sock, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    if (!plat_connect(s, 0x7F000001, port, 1000)) return false;
    plat_set_nonblocking(s, false);
    std::vector<uint8_t> h = hello("QVZ3NET1", 0x12345678);
    size_t done = 0;
    return plat_send(s, h.data(), h.size(), &done) == PLAT_IO_OK && done == h.size();
  }
  void hangUp() {
    linger hard{1, 0};  // a reset, which ends even a blocked send on the host
    setsockopt(s, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    plat_close(s);
    s = PLAT_NO_SOCKET;
  }
};

}  // namespace

TEST_F(Hosting, GuestThatNeverReadsTheStateCannotStallTheHost) {
  // The state goes out a piece per poll: the host's frames keep their pace
  // while a guest that reads nothing holds it, and that guest is dropped
  // once the guest's own wait has passed.
  for (int i = 0; i < 5; i++) snes_runFrame(snes);
  const uint32_t bound = NET_STATE_WAIT_MS - NET_JOINED_MARGIN_MS;
  uint32_t longest = 0;
  testing::internal::CaptureStdout();
  const uint32_t quiet = hostedRun(n, snes, 600, &longest);
  NonReader guest;
  ASSERT_TRUE(guest.connect(n, kPort));
  plat_sleep(20);
  uint32_t t0 = plat_ticks();
  const uint32_t attacked = hostedRun(n, snes, 600, &longest);
  std::string out = testing::internal::GetCapturedStdout();
  // Sent in one go, the state held one frame for seconds; the slack is for
  // a machine busy with other suites.
  EXPECT_LE(attacked, quiet + quiet / 4 + 150) << "quiet run " << quiet << " ms, attacked run " << attacked << " ms";
  EXPECT_LE(longest, 150u);
  EXPECT_EQ(n->state, NET_HOST_WAITING);
  // Dropped at the bound, with a line that says why.
  testing::internal::CaptureStdout();
  uint32_t lastQuiet = 0;
  while (out.empty() && plat_ticks() - t0 < bound + 2000) {
    uint32_t p0 = plat_ticks();
    hostedRun(n, snes, 1, &longest);
    out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    if (out.empty()) lastQuiet = p0 - t0;
  }
  uint32_t ms = plat_ticks() - t0;
  testing::internal::GetCapturedStdout();
  guest.hangUp();
  EXPECT_EQ(out, "online: dropped a connection (it did not take the game in time)\n");
  EXPECT_LE(lastQuiet, bound + 100);  // at the first poll after the bound
  EXPECT_GE(ms, bound - 100);
  EXPECT_EQ(n->state, NET_HOST_WAITING);
  // Short of the 15 s the guest waits, by the time the host's word back
  // takes.
  EXPECT_LE(bound + NET_JOINED_MARGIN_MS, static_cast<uint32_t>(NET_STATE_WAIT_MS));
}

TEST_F(Hosting, TheHostsGameRunsOnWhileTheStateGoesOutAndTheGuestCatchesUpWithIt) {
  // A guest of this build that reads slowly: the host runs frames with both
  // players' buttons while the state is on its way and after; the guest runs
  // them from the state, says so, and the lockstep begins where the host
  // is. The host never goes back.
  for (int i = 0; i < 3; i++) snes_runFrame(snes);
  snes->ram[0x200] = 0x11;
  const uint32_t atState = snes->frames;
  Snes* guestMachine = newMachine();
  std::atomic<bool> joined{false};
  std::atomic<uint32_t> caughtUp{0};
  NonReader slow;
  ASSERT_TRUE(slow.connect(n, kPort));
  testing::internal::CaptureStdout();
  for (int i = 0; i < 500 && !(n->host.pend_count == 1 && n->host.pend[0].out); i++) {
    EXPECT_FALSE(net_host_poll(n, snes));
    plat_sleep(1);
  }
  ASSERT_EQ(n->host.pend_count, 1);
  ASSERT_NE(n->host.pend[0].out, nullptr) << "the state is not on its way";
  ASSERT_LT(n->host.pend[0].out_done, n->host.pend[0].out_len) << "the state fit into the socket buffers";
  uint32_t hostFrames = 0;
  auto hostFrame = [&] {
    // Both ports, different each frame: the guest must run them as they were.
    const uint16_t p1 = static_cast<uint16_t>(hostFrames * 37 & 0xFFF), p2 = static_cast<uint16_t>(hostFrames * 91 & 0xFFF);
    for (int b = 0; b < 12; b++) {
      snes_setButtonState(snes, 1, b, (p1 >> b) & 1);
      snes_setButtonState(snes, 2, b, (p2 >> b) & 1);
    }
    snes_runFrame(snes);
    hostFrames++;
  };
  for (int i = 0; i < 5; i++) {
    EXPECT_FALSE(net_host_poll(n, snes));
    EXPECT_FALSE(net_host_holds(n)) << "the host's game waited for a guest that catches up";
    hostFrame();
  }
  std::thread reader([&] {
    plat_set_recv_timeout(slow.s, 5000);
    auto recvAll = [&](uint8_t* p, size_t len) {
      for (size_t got = 0, part = 0; got < len; got += part)
        if (plat_recv(slow.s, p + got, len - got, &part) != PLAT_IO_OK) return false;
      return true;
    };
    uint8_t head[5];
    if (!recvAll(head, 5)) return;
    std::vector<uint8_t> payload(head[1] | head[2] << 8 | head[3] << 16 | static_cast<uint32_t>(head[4]) << 24);
    if (!recvAll(payload.data(), payload.size()) ||
        !snes_loadState(guestMachine, payload.data() + 1, static_cast<int>(payload.size() - 1)))
      return;
    std::vector<uint8_t> have(4);
    put32(have.data(), fnv1a32(payload.data(), payload.size()));
    sendBytes(slow.s, message(MSG_HAVE_STATE, have));
    // The host's word, its frames, then where the lockstep begins.
    uint32_t ran = 0;
    bool said = false;
    while (recvAll(head, 5)) {
      std::vector<uint8_t> body(head[1]);
      if (!recvAll(body.data(), body.size())) return;
      if (head[0] == MSG_CATCH_UP) {
        EXPECT_EQ(body[0] | body[1] << 8, static_cast<int>(ran));
        const int p1 = body[4] | body[5] << 8, p2 = body[6] | body[7] << 8;
        for (int b = 0; b < 12; b++) {
          snes_setButtonState(guestMachine, 1, b, (p1 >> b) & 1);
          snes_setButtonState(guestMachine, 2, b, (p2 >> b) & 1);
        }
        snes_runFrame(guestMachine);
        ran++;
        if (!said && ran == static_cast<uint32_t>(body[8] | body[9] << 8) && !plat_wait_readable(slow.s, 0)) {
          std::vector<uint8_t> k(4);
          put32(k.data(), ran);
          sendBytes(slow.s, message(MSG_CAUGHT_UP, k));
          said = true;
        }
      } else if (head[0] == MSG_START) {
        EXPECT_EQ(body[0] | body[1] << 8, static_cast<int>(ran));
        caughtUp = ran;
        joined = true;
        return;
      }
    }
  });
  bool playing = false;
  for (int i = 0; i < 4000 && !playing; i++) {
    playing = net_host_poll(n, snes);
    EXPECT_FALSE(net_host_holds(n));
    if (!playing) {
      hostFrame();
      plat_sleep(1);
    }
  }
  reader.join();
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(playing) << out;
  ASSERT_TRUE(joined);
  EXPECT_EQ(caughtUp, hostFrames) << "the guest ran every frame the host ran since the state";
  std::vector<uint8_t> host(snes_saveState(snes, nullptr)), guest(snes_saveState(guestMachine, nullptr));
  snes_saveState(snes, host.data());
  snes_saveState(guestMachine, guest.data());
  EXPECT_EQ(host, guest) << "the guest is not where the host is";
  EXPECT_EQ(snes->frames, atState + hostFrames) << "the host's game went back";
  EXPECT_EQ(guestMachine->ram[0x200], 0x11);
  plat_close(slow.s);
  snes_free(guestMachine);
}

namespace {

// A guest of this build that joins the host in a thread of its own.
struct JoiningGuest {
  Snes* machine = newMachine();
  Net* net = new Net{};
  std::atomic<bool> joined{false};
  std::thread thread;
  explicit JoiningGuest(int port)
      : thread([this, port] { joined = net_join(net, loopbackAddress(port).c_str(), machine, 3000); }) {}
  ~JoiningGuest() {
    wait();
    net_close(net);
    delete net;
    snes_free(machine);
  }
  void wait() {
    if (thread.joinable()) thread.join();
  }
  // Whether its machine is where the host's is.
  bool whereHostIs(Snes* host) const {
    std::vector<uint8_t> theirs(snes_saveState(host, nullptr)), mine(snes_saveState(machine, nullptr));
    snes_saveState(host, theirs.data());
    snes_saveState(machine, mine.data());
    return theirs == mine;
  }
};

}  // namespace

// A guest whose state went out while the game went to a stranger with an
// earlier hello keeps its place while the stranger plays its first frames;
// the stranger leaves after 30, and the guest has the game, runs every frame
// the host ran since its state (the lockstep's too) and is where the host is.
TEST_F(Hosting, AGuestKeptWhileAnotherPlaysItsFirstFramesHasTheGameWhenItLeaves) {
  testing::internal::CaptureStdout();
  PlatSocket stranger = connectRaw(0x7F000003);
  sendBytes(stranger, hello("QVZ3NET1", 0x12345678));
  for (int i = 0; i < 2000 && !(n->host.pend_count == 1 && n->host.pend[0].out); i++, plat_sleep(1)) net_host_poll(n, snes);
  ASSERT_TRUE(n->host.pend_count == 1 && n->host.pend[0].out) << "the stranger's state did not go out";
  plat_set_nonblocking(stranger, true);
  JoiningGuest guest(n->host.port);
  std::vector<uint8_t> in;
  bool confirmed = false, sent = false, left = false;
  uint32_t frames = 0, lockstep = 0;
  auto run = [&](uint16_t p1, uint16_t p2) {
    for (int b = 0; b < 12; b++) snes_setButtonState(snes, 1, b, (p1 >> b) & 1), snes_setButtonState(snes, 2, b, (p2 >> b) & 1);
    snes_runFrame(snes);
    net_after_frame(n, snes);
    frames++;
  };
  auto guestIn = [&] { return n->state == NET_PLAYING && n->lock.peer_ip != 0x7F000003; };
  for (uint32_t t0 = plat_ticks(); !guestIn() && plat_ticks() - t0 < 15000; plat_sleep(1)) {
    uint8_t buf[65536];
    size_t got = 0;
    if (plat_recv(stranger, buf, sizeof buf, &got) == PLAT_IO_OK) in.insert(in.end(), buf, buf + got);
    const size_t whole = in.size() >= 5 ? 5 + net_get32(&in[1]) : SIZE_MAX;
    // It confirms once the guest's state is on its way too, however slow the guest's thread is to connect.
    const bool guestSent = std::any_of(n->host.pend, n->host.pend + n->host.pend_count, [](const NetPending& p) { return p.ip != 0x7F000003 && p.out; });
    if (!confirmed && in.size() >= whole && guestSent) {
      std::vector<uint8_t> have(4);
      put32(have.data(), fnv1a32(in.data() + 5, whole - 5));
      sendBytes(stranger, message(MSG_HAVE_STATE, have));
      confirmed = true;
    }
    // Its game began (the host's word and the start): 30 inputs, and
    // goodbye once the host has run them.
    if (confirmed && !sent && in.size() >= whole + 5 + 9) {
      for (uint32_t f = 3; f < 33; f++) sendBytes(stranger, inputMsg(f, static_cast<uint16_t>(f * 53 & 0xFFF)));
      sent = true;
    }
    if (sent && !left && lockstep == 30) sendBytes(stranger, message(MSG_BYE, {})), left = true;
    uint16_t p1 = 0, p2 = 0;
    if (n->state == NET_PLAYING) {
      if (net_next_frame(n, static_cast<uint16_t>(frames * 37 & 0xFFF), &p1, &p2)) run(p1, p2), lockstep++;
    } else if (!net_host_poll(n, snes) && !net_host_holds(n)) {
      run(static_cast<uint16_t>(frames * 37 & 0xFFF), static_cast<uint16_t>(frames * 91 & 0xFFF));
    }
  }
  guest.wait();
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(left) << out;
  EXPECT_EQ(lockstep, 30u) << out;
  ASSERT_TRUE(guest.joined) << out;
  EXPECT_EQ(n->state, NET_PLAYING) << out;
  EXPECT_NE(n->lock.peer_ip, 0x7F000003u) << out;
  EXPECT_TRUE(guest.whereHostIs(snes)) << "the guest is not where the host is";
  plat_close(stranger);
}

// F1 pressed on every pass of the host's loop while a guest joins: the
// machine resets until the state is taken, never after it (the guest's game
// would not have the reset), whether the guest catches up or is waited for.
TEST_F(Hosting, F1ResetsTheHostOnlyUntilAGuestsStateIsTaken) {
  const struct {
    const char* what;
    bool asks;
  } cases[] = {{"a guest that catches up", true}, {"a guest waited for (its question did not pass)", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    net_close(n);
    ASSERT_TRUE(net_host_listen(n, 0, 3));
    if (!c.asks) n->host.asking = false;
    // A pass before any guest came: F1 resets. (The guest's thread may have
    // its state taken before the loop below first looks.)
    int resets = 0, frames = 0;
    ASSERT_FALSE(net_host_poll(n, snes));
    if (net_may_reset(n)) {
      snes_reset(snes, false);
      resets++;
    }
    JoiningGuest guest(n->host.port);
    bool playing = false;
    for (uint32_t t0 = plat_ticks(); !playing && plat_ticks() - t0 < 10000; plat_sleep(1)) {
      const bool held = !(playing = net_host_poll(n, snes)) && net_host_holds(n);
      if (playing) break;
      if (net_may_reset(n)) {
        snes_reset(snes, false);
        resets++;
      }
      if (!held) {
        snes_runFrame(snes);
        frames++;
      }
    }
    guest.wait();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(playing) << "the host did not take the guest in within 10 s\n" << out;
    ASSERT_TRUE(guest.joined) << out;
    EXPECT_GT(resets, 0) << "F1 did nothing before any guest came";
    EXPECT_FALSE(net_may_reset(n)) << "F1 resets in the lockstep";
    EXPECT_TRUE(guest.whereHostIs(snes)) << "the guest is not where the host is (" << resets << " resets in " << frames
                                         << " frames)";
  }
}

// A guest whose state is on its way when the game goes to one whose hello
// came first hears why after the part that went, and never a whole state.
TEST_F(Hosting, AGuestCutOffInItsStateHearsThatAnotherJoinedFirst) {
  // The host plays on with its first guest, which plays past its first
  // frames: the one cut off waits until then.
  PlatSocket first = PLAT_NO_SOCKET;
  uint32_t firstNext = 3;
  auto hostPass = [&] {
    uint16_t p1, p2;
    if (n->state == NET_PLAYING && firstNext < n->lock.frame + 6) sendBytes(first, inputMsg(firstNext++, 0));
    if (n->state != NET_PLAYING || !net_next_frame(n, 0, &p1, &p2)) net_host_poll(n, snes);
  };
  for (uint32_t readAfterMs : {0u, NET_LINGER_MS + 1000}) {
    SCOPED_TRACE(readAfterMs);
    if (readAfterMs) {
      net_close(n);
      ASSERT_TRUE(net_host_listen(n, 0, 3));
      kPort = n->host.port;
    }
    testing::internal::CaptureStdout();
    first = connectRaw();
    firstNext = 3;
    sendBytes(first, hello("QVZ3NET1", 0x12345678));
    for (int i = 0; i < 2000 && !(n->host.pend_count == 1 && n->host.pend[0].out); i++, plat_sleep(1)) net_host_poll(n, snes);
    ASSERT_TRUE(n->host.pend_count == 1 && n->host.pend[0].out) << "the first guest's state did not go out";
    NonReader cut;
    ASSERT_TRUE(cut.connect(n, kPort, 0x7F000002));
    for (int i = 0; i < 2000 && !(n->host.pend_count == 2 && n->host.pend[1].out); i++, plat_sleep(1)) net_host_poll(n, snes);
    ASSERT_TRUE(n->host.pend_count == 2 && n->host.pend[1].out) << "the second guest's state did not go out";
    ASSERT_LT(n->host.pend[1].out_done, n->host.pend[1].out_len) << "the state fit into the socket buffers";
    // The first reads its state and confirms it: the game is its.
    plat_set_nonblocking(first, true);
    std::vector<uint8_t> in;
    for (uint32_t t0 = plat_ticks(); n->state != NET_PLAYING && plat_ticks() - t0 < 10000; plat_sleep(1)) {
      net_host_poll(n, snes);
      uint8_t buf[65536];
      size_t got = 0;
      const size_t whole = in.size() >= 5 ? 5 + (in[1] | in[2] << 8 | in[3] << 16 | size_t(in[4]) << 24) : 0;
      if (whole && in.size() >= whole) {
        std::vector<uint8_t> have(4);
        put32(have.data(), fnv1a32(in.data() + 5, whole - 5));
        sendBytes(first, message(MSG_HAVE_STATE, have));
        in.clear();
      } else if (plat_recv(first, buf, sizeof buf, &got) == PLAT_IO_OK) {
        in.insert(in.end(), buf, buf + got);
      }
    }
    ASSERT_EQ(n->state, NET_PLAYING) << "the first guest was not taken in within 10 s";
    // The second reads all that comes until the host closes it: at once, or
    // after longer than a goodbye lingers (a slow line's part of the state
    // still on its way).
    for (uint32_t t0 = plat_ticks(); plat_ticks() - t0 < readAfterMs; plat_sleep(1)) {
      hostPass();
    }
    plat_set_nonblocking(cut.s, true);
    std::vector<uint8_t> heard;
    bool closed = false;
    for (uint32_t t0 = plat_ticks(); !closed && plat_ticks() - t0 < 10000; plat_sleep(1)) {
      hostPass();
      uint8_t buf[4096];
      size_t got = 0;
      const PlatIo r = plat_recv(cut.s, buf, sizeof buf, &got);
      heard.insert(heard.end(), buf, buf + (r == PLAT_IO_OK ? got : 0));
      closed = r == PLAT_IO_CLOSED || r == PLAT_IO_ERROR || (r == PLAT_IO_OK && !got);
    }
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed) << "the host did not close the guest it cut off within 10 s";
    ASSERT_GE(heard.size(), 5u);
    const std::string words = "another player joined the host first";
    std::vector<uint8_t> bye = message(MSG_BYE, std::vector<uint8_t>(words.begin(), words.end()));
    EXPECT_EQ(heard[0], MSG_STATE);
    EXPECT_LT(heard.size(), 5 + (heard[1] | heard[2] << 8 | heard[3] << 16 | size_t(heard[4]) << 24)) << "a whole state";
    ASSERT_GT(heard.size(), bye.size());
    EXPECT_EQ(std::vector<uint8_t>(heard.end() - bye.size(), heard.end()), bye) << "no goodbye after the part that went";
    plat_close(first);
    cut.hangUp();
  }
}

// Two guests behind one address: one of this build asks, and one of an
// earlier build connects first and is taken for it. It plays from the state
// at once, so it is dropped, at no cost to the address: the one that asked
// joins at its next try, and neither game goes on from a wrong frame.
TEST_F(Hosting, AnEarlierGuestTakenForOneThatAskedIsDroppedAtNoCost) {
  testing::internal::CaptureStdout();
  askToCatchUp(0x7F000001, kPort);
  for (int i = 0; i < 20; i++, plat_sleep(1)) net_host_poll(n, snes);  // the question is read
  PlatSocket old = connectRaw();
  sendBytes(old, hello("QVZ3NET1", 0x12345678));
  plat_set_nonblocking(old, true);
  std::vector<uint8_t> in;
  bool confirmed = false, joined = false;
  for (uint32_t t0 = plat_ticks(); plat_ticks() - t0 < 10000 && (!joined || n->host.pend_count); plat_sleep(1)) {
    if (!net_host_poll(n, snes) && !net_host_holds(n)) snes_runFrame(snes);
    ASSERT_NE(n->state, NET_PLAYING) << "the lockstep began with a guest that did not catch up";
    uint8_t buf[65536];
    size_t got = 0;
    if (plat_recv(old, buf, sizeof buf, &got) == PLAT_IO_OK) in.insert(in.end(), buf, buf + got);
    const size_t whole = in.size() >= 5 ? 5 + (in[1] | in[2] << 8 | in[3] << 16 | size_t(in[4]) << 24) : 0;
    if (!confirmed && whole && in.size() >= whole) {
      std::vector<uint8_t> have(4);
      put32(have.data(), fnv1a32(in.data() + 5, whole - 5));
      sendBytes(old, message(MSG_HAVE_STATE, have));
      confirmed = true;
      in.erase(in.begin(), in.begin() + static_cast<long>(whole));
    }
    // Taken in, it begins its lockstep: its first input, for the frame after the delay.
    if (confirmed && !joined && in.size() >= 5 && in[0] == MSG_JOINED) {
      sendBytes(old, inputMsg(3, 0));
      joined = true;
    }
  }
  plat_close(old);
  ASSERT_TRUE(joined) << "the earlier guest was not taken in";
  EXPECT_EQ(n->host.pend_count, 0) << "the earlier guest was not dropped";
  // The one that asked, at its next try.
  Snes* guestMachine = newMachine();
  Net* g = new Net{};
  std::atomic<bool> ok{false};
  std::thread guest([&] { ok = net_join(g, loopbackAddress(kPort).c_str(), guestMachine, 3000); });
  bool playing = false;
  for (uint32_t t0 = plat_ticks(); !playing && plat_ticks() - t0 < 10000; plat_sleep(1))
    if (!(playing = net_host_poll(n, snes)) && !net_host_holds(n)) snes_runFrame(snes);
  guest.join();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: dropped a connection (an earlier version of the game, which cannot catch up"),
            std::string::npos)
      << out;
  ASSERT_TRUE(ok) << g->status << "\n" << out;
  ASSERT_TRUE(playing) << out;
  std::vector<uint8_t> host(snes_saveState(snes, nullptr)), mine(snes_saveState(guestMachine, nullptr));
  snes_saveState(snes, host.data());
  snes_saveState(guestMachine, mine.data());
  EXPECT_EQ(host, mine) << "the guest is not where the host is";
  net_close(g);
  delete g;
  snes_free(guestMachine);
}

TEST_F(Hosting, GuestsThatNeverReadTheStateDoNotKeepARealGuestOut) {
  // Five connections with a good hello that read nothing, each from an
  // address of its own, hold their states on the way; a real guest gets its
  // own at once and joins.
  for (int i = 0; i < 3; i++) snes_runFrame(snes);
  std::vector<NonReader> stalled(5);
  for (size_t i = 0; i < stalled.size(); i++) ASSERT_TRUE(stalled[i].connect(n, kPort, 0x7F000002 + i));
  testing::internal::CaptureStdout();
  for (int i = 0; i < 20; i++) {
    EXPECT_FALSE(net_host_poll(n, snes));
    plat_sleep(2);
  }
  EXPECT_EQ(n->host.pend_count, 5);
  Snes* m = newMachine();
  Net* g = new Net{};
  std::atomic<bool> done{false};
  bool joined = false;
  std::thread guest([&] {
    joined = net_join(g, loopbackAddress(kPort).c_str(), m, 2000);
    done = true;
  });
  uint32_t t0 = plat_ticks();
  OwnClock own;
  bool playing = false;
  while (!(done && playing) && plat_ticks() - t0 < 20000) {
    playing = playing || net_host_poll(n, snes);
    if (!playing) snes_runFrame(snes);
    plat_sleep(2);
  }
  guest.join();
  uint32_t ms = own.ms();
  std::string out = testing::internal::GetCapturedStdout();
  for (NonReader& r : stalled) r.hangUp();
  EXPECT_TRUE(joined) << out;
  EXPECT_TRUE(playing);
  // Behind their states for as long as they may still take them.
  EXPECT_LE(ms, NET_STALLED_MS + 1000u) << out;
  EXPECT_EQ(ram_hash(m->ram), ram_hash(snes->ram));
  net_close(g);
  delete g;
  snes_free(m);
}

TEST_F(Hosting, GuestJoinsLoadsTheHostStateAndPlaysInLockstep) {
  // Move the host's machine on so the state it sends is not a fresh one.
  for (int i = 0; i < 3; i++) snes_runFrame(snes);
  snes->ram[0x100] = 0x5A;
  Snes* guestMachine = newMachine();
  Net* g = new Net{};
  std::atomic<bool> hostDone{false};
  std::thread hostSide([&] {
    for (int i = 0; i < 2000 && !net_host_poll(n, snes); i++) plat_sleep(2);
    hostDone = true;
  });
  char where[32];
  snprintf(where, sizeof where, "127.0.0.1:%d", kPort);
  bool joined = net_join(g, where, guestMachine, 2000);
  hostSide.join();
  ASSERT_TRUE(joined);
  ASSERT_TRUE(hostDone);
  EXPECT_EQ(n->state, NET_PLAYING);
  EXPECT_EQ(g->lock.delay, 3);
  EXPECT_STREQ(g->status, "online guest - player 2");
  EXPECT_EQ(ram_hash(guestMachine->ram), ram_hash(snes->ram));
  int size = snes_saveState(snes, nullptr);
  std::vector<uint8_t> a(size), b(size);
  snes_saveState(snes, a.data());
  snes_saveState(guestMachine, b.data());
  EXPECT_EQ(a, b);
  for (int f = 0; f < 130; f++) {
    uint16_t hp1 = 0, hp2 = 0, gp1 = 0, gp2 = 0;
    bool h = false, gg = false;
    for (int i = 0; i < 2000 && !(h && gg); i++) {
      if (!h) h = net_next_frame(n, static_cast<uint16_t>(f & 0xFFF), &hp1, &hp2);
      if (!gg) gg = net_next_frame(g, static_cast<uint16_t>((f * 7) & 0xFFF), &gp1, &gp2);
      if (!(h && gg)) plat_sleep(1);
    }
    ASSERT_TRUE(h && gg) << f;
    EXPECT_EQ(hp1, gp1);
    EXPECT_EQ(hp2, gp2);
    snes_runFrame(snes);
    snes_runFrame(guestMachine);
    net_after_frame(n, snes);
    net_after_frame(g, guestMachine);
  }
  EXPECT_EQ(n->lock.desyncs, 0u);
  EXPECT_EQ(g->lock.desyncs, 0u);
  // The guest leaves: the host goes back to waiting for a new partner.
  testing::internal::CaptureStdout();
  net_close(g);
  uint16_t p1, p2;
  for (int i = 0; i < 200 && n->state == NET_PLAYING; i++) {
    net_next_frame(n, 0, &p1, &p2);
    plat_sleep(1);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(n->state, NET_HOST_WAITING);
  delete g;
  snes_free(guestMachine);
}

TEST(NetJoin, RefusedConnectAndUnknownHost) {
  Net* g = new Net{};
  Snes* s = newMachine();
  // A port bound for the test and not listened on: connections are refused.
  PlatSocket bound = plat_tcp_socket();
  ASSERT_TRUE(plat_bind(bound, 0x7F000001, 0));
  const std::string where = loopbackAddress(plat_local_port(bound));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(net_join(g, where.c_str(), s, 500));
  EXPECT_FALSE(net_join(g, "no-such-host.invalid", s, 500));
  std::string out = testing::internal::GetCapturedStdout();
  plat_close(bound);
  EXPECT_NE(out.find("online: " + where + " refused the connection (no game is hosted on that port)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("online: cannot find no-such-host.invalid\n"), std::string::npos) << out;
  snes_free(s);
  delete g;
}

TEST(NetJoin, HostileStateFromTheHostIsRefusedAndChangesNothing) {
  Snes* host = newMachine();
  snes_runFrame(host);
  int size = snes_saveState(host, nullptr);
  std::vector<uint8_t> state(size);
  snes_saveState(host, state.data());
  // Stream layout: 12 header bytes, 9 cartridge bytes, 11 bools, 2 bytes, then hPos.
  state[12 + 9 + 11 + 2] |= 1;  // an odd hPos cannot happen
  std::vector<uint8_t> payload(state.size() + 1);
  payload[0] = 3;
  memcpy(payload.data() + 1, state.data(), state.size());

  int port = 0;
  PlatSocket ls = listenAnyPort(&port);
  std::thread fakeHost([&] {
    plat_wait_readable(ls, 5000);
    PlatSocket c = plat_accept(ls);
    if (c == PLAT_NO_SOCKET) return;
    plat_set_nonblocking(c, false);
    uint8_t hello[17];
    size_t got = 0, done = 0;
    while (got < sizeof hello && plat_recv(c, hello + got, sizeof hello - got, &done) == PLAT_IO_OK) got += done;
    std::vector<uint8_t> m = message(MSG_STATE, payload);
    size_t sent = 0;
    while (sent < m.size() && plat_send(c, m.data() + sent, m.size() - sent, &done) == PLAT_IO_OK) sent += done;
    plat_sleep(200);
    plat_close(c);
  });
  Snes* guest = newMachine();
  uint32_t before = ram_hash(guest->ram);
  std::vector<uint8_t> guestBefore(snes_saveState(guest, nullptr));
  snes_saveState(guest, guestBefore.data());
  Net* g = new Net{};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(net_join(g, loopbackAddress(port).c_str(), guest, 2000));
  std::string out = testing::internal::GetCapturedStdout();
  fakeHost.join();
  plat_close(ls);
  EXPECT_NE(out.find("online: could not load the host's game state\n"), std::string::npos) << out;
  EXPECT_EQ(g->state, NET_OFF);
  EXPECT_EQ(ram_hash(guest->ram), before);
  std::vector<uint8_t> guestAfter(snes_saveState(guest, nullptr));
  snes_saveState(guest, guestAfter.data());
  EXPECT_EQ(guestAfter, guestBefore);
  delete g;
  snes_free(guest);
  snes_free(host);
}

TEST(NetJoin, DribblingHostIsGivenUpWithinTheWait) {
  // The host answers the hello with a state header and then one byte every
  // 0.7 s: each byte is well inside a single receive's time-out, so only an
  // overall wait ends the join. The host stops on its own later, so a join
  // without one shows up as a long stall instead of a hung test.
  int port = 0;
  PlatSocket ls = listenAnyPort(&port);
  std::atomic<bool> stop{false};
  std::thread fakeHost([&] {
    plat_wait_readable(ls, 5000);
    PlatSocket c = plat_accept(ls);
    if (c == PLAT_NO_SOCKET) return;
    plat_set_nonblocking(c, false);
    uint8_t hello[17];
    size_t got = 0, done = 0;
    while (got < sizeof hello && plat_recv(c, hello + got, sizeof hello - got, &done) == PLAT_IO_OK) got += done;
    std::vector<uint8_t> head = message(MSG_STATE, {});
    put32(head.data() + 1, 100000);
    plat_send(c, head.data(), head.size(), &done);
    uint32_t t0 = plat_ticks();
    uint8_t b = 0;
    while (!stop && plat_ticks() - t0 < NET_STATE_WAIT_MS + 3000 &&
           plat_send(c, &b, 1, &done) == PLAT_IO_OK)
      plat_sleep(700);
    plat_close(c);
  });
  Snes* guest = newMachine();
  Net* g = new Net{};
  testing::internal::CaptureStdout();
  uint32_t t0 = plat_ticks();
  OwnClock own;
  EXPECT_FALSE(net_join(g, loopbackAddress(port).c_str(), guest, 2000));
  uint32_t ms = plat_ticks() - t0;
  std::string out = testing::internal::GetCapturedStdout();
  stop = true;
  fakeHost.join();
  plat_close(ls);
  EXPECT_NE(out.find("online: the host did not send the whole game within 15 seconds\n"), std::string::npos) << out;
  // The wait ends with the first byte after it: a byte comes every 700 ms.
  EXPECT_LE(own.ms(), static_cast<uint32_t>(NET_STATE_WAIT_MS + 1500));
  EXPECT_GE(ms, static_cast<uint32_t>(NET_STATE_WAIT_MS - 100));
  EXPECT_EQ(g->state, NET_OFF);
  delete g;
  snes_free(guest);
}

TEST_F(Hosting, ASecondGuestIsTurnedAwayAtOnceWhileAGameRuns) {
  Snes* firstMachine = newMachine();
  Snes* secondMachine = newMachine();
  Net* first = new Net{};
  Net* second = new Net{};
  char where[32];
  snprintf(where, sizeof where, "127.0.0.1:%d", kPort);
  testing::internal::CaptureStdout();
  std::atomic<bool> joined{false};
  std::thread guest([&] { joined = net_join(first, where, firstMachine, 2000); });
  for (int i = 0; i < 2000 && !net_host_poll(n, snes); i++) plat_sleep(2);
  guest.join();
  ASSERT_TRUE(joined);
  // Both ends of the running game go on while the second guest knocks.
  std::atomic<bool> stop{false}, pastFirstFrames{false};
  std::thread game([&] {
    uint16_t p1, p2;
    while (!stop) {
      net_next_frame(n, 0, &p1, &p2);
      net_next_frame(first, 0, &p1, &p2);
      pastFirstFrames = pastFirstFrames || n->lock.frame >= NET_PLAYED_FRAMES || n->state != NET_PLAYING;
      plat_sleep(2);
    }
  });
  // Past its first frames (till then a new guest waits in its place).
  while (!pastFirstFrames) plat_sleep(2);
  OwnClock own;
  bool second_joined = net_join(second, where, secondMachine, 2000);
  uint32_t ms = own.ms();
  stop = true;
  game.join();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(second_joined);
  EXPECT_LE(ms, 1000u);
  // Told why, in words that fit.
  EXPECT_NE(out.find("online: the host is in a game with another player\n"), std::string::npos) << out;
  EXPECT_NE(out.find("online: turned away a connection (a game is running)\n"), std::string::npos) << out;
  EXPECT_EQ(n->state, NET_PLAYING);
  EXPECT_EQ(first->state, NET_PLAYING);
  net_close(first);
  delete first;
  delete second;
  snes_free(firstMachine);
  snes_free(secondMachine);
}

namespace {

// A host on the loopback address that answers one hello with the given bytes
// and closes the connection soon after.
std::thread fakeHost(PlatSocket ls, std::vector<uint8_t> reply) {
  return std::thread([ls, reply] {
    plat_wait_readable(ls, 5000);
    PlatSocket c = plat_accept(ls);
    if (c == PLAT_NO_SOCKET) return;
    plat_set_nonblocking(c, false);
    uint8_t hello[17];
    size_t got = 0, done = 0;
    while (got < sizeof hello && plat_recv(c, hello + got, sizeof hello - got, &done) == PLAT_IO_OK) got += done;
    size_t sent = 0;
    while (sent < reply.size() && plat_send(c, reply.data() + sent, reply.size() - sent, &done) == PLAT_IO_OK)
      sent += done;
    plat_sleep(200);
    plat_close(c);
  });
}

// What a guest shows and prints when a fake host answers its hello with
// reply and the join fails, as it must.
struct RefusedJoin {
  std::string status, out;
  std::string text;  // the player's text, for the address 192.0.2.7:7845
};
RefusedJoin joinRefusedBy(const std::vector<uint8_t>& reply, const char* what) {
  int port = 0;
  PlatSocket ls = listenAnyPort(&port);
  std::thread fake = fakeHost(ls, reply);
  Snes* guest = newMachine();
  Net* g = new Net{};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(net_join(g, loopbackAddress(port).c_str(), guest, 2000)) << what;
  RefusedJoin r{g->status, testing::internal::GetCapturedStdout(), ""};
  char text[400];
  net_join_failure_text(g, "192.0.2.7:7845", text, sizeof text);
  r.text = text;
  fake.join();
  plat_close(ls);
  delete g;
  snes_free(guest);
  return r;
}

}  // namespace

TEST(NetJoin, AHostAskingForADelayOutside1To30IsRefused) {
  Snes* host = newMachine();
  int size = snes_saveState(host, nullptr);
  for (int delay : {0, 31, 255}) {
    std::vector<uint8_t> payload(size + 1);
    payload[0] = static_cast<uint8_t>(delay);
    snes_saveState(host, payload.data() + 1);
    int port = 0;
    PlatSocket ls = listenAnyPort(&port);
    std::thread fake = fakeHost(ls, message(MSG_STATE, payload));
    Snes* guest = newMachine();
    guest->ram[7] = 0x77;  // differs from the host's machine
    uint32_t before = ram_hash(guest->ram);
    Net* g = new Net{};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(net_join(g, loopbackAddress(port).c_str(), guest, 2000)) << delay;
    std::string out = testing::internal::GetCapturedStdout();
    fake.join();
    plat_close(ls);
    char want[120];
    snprintf(want, sizeof want, "online: the host asks for an input delay of %d frames (1 to 30 work); not joining\n",
             delay);
    EXPECT_NE(out.find(want), std::string::npos) << out;
    EXPECT_EQ(g->state, NET_OFF);
    EXPECT_EQ(ram_hash(guest->ram), before) << "the state was loaded";
    delete g;
    snes_free(guest);
  }
  snes_free(host);
}

TEST(NetJoin, APortBeyond65535IsRefusedBeforeConnecting) {
  struct Case {
    const char* address;
    const char* port;
  } cases[] = {{"127.0.0.1:99999", "99999"}, {"127.0.0.1:0", "0"}, {"127.0.0.1:80x", "80x"},
               {"127.0.0.1:", ""}, {"127.0.0.1:-1", "-1"}, {"127.0.0.1:4294967297", "4294967297"}};
  Snes* s = newMachine();
  for (const Case& c : cases) {
    Net* g = new Net{};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(net_join(g, c.address, s, 500));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("online: \"") + c.port + "\" is not a port number (1 to 65535)\n") << c.address;
    delete g;
  }
  snes_free(s);
}

TEST(NetJoin, EachWayAJoinEndsIsToldAsItHappened) {
  // A host that closes at once, one that cuts the state off, one that sends
  // another message: each gives the guest its own reason.
  std::vector<uint8_t> cutOff = message(MSG_STATE, std::vector<uint8_t>(100, 3));
  put32(cutOff.data() + 1, 100000);
  // Cut off, and then the host's goodbye: one this build knows, or words it
  // does not.
  auto cutThen = [&](const char* words) {
    std::vector<uint8_t> r = cutOff, bye = message(MSG_BYE, std::vector<uint8_t>(words, words + strlen(words)));
    r.insert(r.end(), bye.begin(), bye.end());
    return r;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> reply;
    const char* said;
  } cases[] = {
      {"closed at once", {}, "No answer from the host, or it runs a different ROM"},
      {"cut off", cutOff, "the connection was cut off before the whole game had arrived"},
      {"cut off, another joined", cutThen("another player joined the host first"), "another player joined the host first"},
      {"cut off, words unknown", cutThen("go away"), "the connection was cut off before the whole game had arrived"},
      {"another message", message(MSG_INPUT, std::vector<uint8_t>(6, 0)),
       "the host answered with something that is not a game of Quillmoor 3"},
      // Taken in, and then a length no message of the join has.
      {"an absurd length", [] {
         Snes* host = newMachine();
         std::vector<uint8_t> payload = statePayload(host);
         snes_free(host);
         std::vector<uint8_t> r = message(MSG_STATE, payload), joined = message(MSG_JOINED, {}), huge(5, 0);
         huge[0] = MSG_CATCH_UP;
         put32(huge.data() + 1, 0x7FFFFFF0);
         r.insert(r.end(), joined.begin(), joined.end());
         r.insert(r.end(), huge.begin(), huge.end());
         return r;
       }(), "the host answered with something that is not a game of Quillmoor 3"},
  };
  for (const Case& c : cases) {
    const RefusedJoin r = joinRefusedBy(c.reply, c.what);
    EXPECT_NE(r.out.find(std::string("online: ") + c.said + "\n"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.status, c.said) << c.what;
  }
}

// A failed join is told in the plain text where "No answer from the host,
// or it runs a different ROM." may be true; where the host said why, its
// words stand in that line's place.
TEST(NetJoin, AFailedJoinIsToldInThePlainTextOrInTheHostsWords) {
  const std::string plain =
      "Could not join the game at 192.0.2.7:7845.\nNo answer from the host, or it runs a different ROM.\nPlaying "
      "offline.";
  auto bye = [](const char* words) { return message(MSG_BYE, std::vector<uint8_t>(words, words + strlen(words))); };
  std::vector<uint8_t> cutOff = message(MSG_STATE, std::vector<uint8_t>(100, 3));
  put32(cutOff.data() + 1, 100000);
  struct Case {
    const char* what;
    std::vector<uint8_t> reply;
    const char* said;  // the lines in place of the plain one (null: the plain text)
  } cases[] = {
      {"closed at once", {}, nullptr},
      {"a different ROM", bye("the host runs a different ROM"), nullptr},
      {"words this build does not know", bye("go away"), nullptr},
      {"in a game with another", bye("the host is in a game with another player"),
       "The host is in a game with another player."},
      {"cut off", cutOff, "The connection was cut off before the whole game had arrived."},
      // The host sees only its own side: the slow line may be either.
      {"a line too slow", bye("the host dropped this player before the game began (the host's line is too slow for the game's state)"),
       "The host dropped this player before the game began (the host's line is too slow for the game's state).\n"
       "The slow line may be this PC's as well as the host's."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RefusedJoin r = joinRefusedBy(c.reply, c.what);
    EXPECT_EQ(r.text, c.said ? "Could not join the game at 192.0.2.7:7845.\n" + std::string(c.said) + "\nPlaying offline." : plain);
  }
  // Nothing listens on the port.
  int port = 0;
  PlatSocket ls = listenAnyPort(&port);
  plat_close(ls);
  Snes* guest = newMachine();
  Net* g = new Net{};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(net_join(g, loopbackAddress(port).c_str(), guest, 2000));
  testing::internal::GetCapturedStdout();
  char text[400];
  net_join_failure_text(g, "192.0.2.7:7845", text, sizeof text);
  EXPECT_EQ(text, plain);
  delete g;
  snes_free(guest);
}

TEST(Netplay, InputsAreMatchedOnTheWholeFrameNumber) {
  // With delay 2 the partner's first input is for frame 2. Any other frame
  // number, even one whose low byte is 2, ends the game with a line that
  // says so instead of playing the input on another frame.
  auto inputs = [](std::vector<uint32_t> frames) {
    std::vector<uint8_t> all;
    for (uint32_t f : frames) {
      std::vector<uint8_t> m = inputMsg(f, 0x0F0F);
      all.insert(all.end(), m.begin(), m.end());
    }
    return all;
  };
  std::vector<uint32_t> runsAhead;
  for (uint32_t f = 2; f <= 256; f++) runsAhead.push_back(f);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"high bytes set", inputs({2 | 0xFFFFFF00u}), "frame 4294967042 where frame 2 was due"},
      {"256 frames on", inputs({258}), "frame 258 where frame 2 was due"},
      {"a frame skipped", inputs({2, 4}), "frame 4 where frame 3 was due"},
      {"a frame sent twice", inputs({2, 2}), "frame 2 where frame 3 was due"},
      {"more than 255 frames ahead", inputs(runsAhead), "frame 256 while this side plays frame 0: more than 255 frames ahead"},
  };
  for (const Case& c : cases) {
    RawPeer r(false, 2);
    sendBytes(r.peer, c.bytes);
    plat_sleep(5);
    uint16_t p1 = 0, p2 = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5 && r.n->state == NET_PLAYING; i++) net_next_frame(r.n, 0, &p1, &p2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("online: connection lost (partner sent the input of ") + c.why + ")" + kGuestAlone)
        << c.what;
    EXPECT_EQ(r.n->state, NET_LOST) << c.what;
    EXPECT_NE(p1, 0x0F0F) << c.what << ": the input was played";
  }
}

// ---- a join is committed on the guest's confirmation ----------------------

namespace {

// What a connection does after its good hello.
enum class After { NeverReads, ReadsSlowly, ClosesMidState, ReadsAllNeverAnswers };

// A connection with a good hello and the system's usual socket buffers, into
// which the whole state fits at once: the host's send of it ends at once
// whatever the other end does with it.
struct Stranger {
  PlatSocket s = PLAT_NO_SOCKET;
  std::atomic<bool> stop{false};
  std::thread t;
  bool connect(int port, After after) {
    s = plat_tcp_socket();
    askToCatchUp(0x7F000001, port);
    if (!plat_connect(s, 0x7F000001, port, 1000)) return false;
    plat_set_nonblocking(s, false);
    plat_set_recv_timeout(s, 20);
    std::vector<uint8_t> h = hello("QVZ3NET1", 0x12345678);
    size_t done = 0;
    if (plat_send(s, h.data(), h.size(), &done) != PLAT_IO_OK || done != h.size()) return false;
    t = std::thread([this, after] {
      static uint8_t buf[4096];
      size_t total = 0;
      while (!stop) {
        if (after == After::NeverReads) {
          plat_sleep(5);
          continue;
        }
        size_t got = 0;
        PlatIo r = plat_recv(s, buf, after == After::ReadsSlowly ? 1 : sizeof buf, &got);
        if (r != PLAT_IO_OK && r != PLAT_IO_WOULD_BLOCK) break;
        total += got;
        if (after == After::ReadsSlowly) plat_sleep(20);
        if (after == After::ClosesMidState && total >= 1000) {
          hangUpNow();
          return;
        }
      }
    });
    return true;
  }
  void hangUpNow() {
    linger hard{1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    plat_close(s);
    s = PLAT_NO_SOCKET;
  }
  void hangUp() {
    stop = true;
    if (t.joinable()) t.join();
    if (s != PLAT_NO_SOCKET) hangUpNow();
  }
  ~Stranger() { hangUp(); }
};

// The host's side of the play loop for up to ms milliseconds, or until done
// says so: a waiting host polls and runs its frame; in a game, a frame runs
// once the partner's input is there.
// Times other than ms are the thread's own (see ownclock.h).
struct Passes {
  uint32_t frames = 0;    // frames the host's machine ran
  uint32_t longest = 0;   // the longest pass, ms
  uint32_t joinedAt = 0;  // the frame before which the join was committed (0: not)
  uint32_t held = 0;      // passes the host's game waited at a state's frame
  uint32_t ms = 0;
  uint32_t own = 0;
  double perSecond() const { return own ? frames * 1000.0 / own : 0; }
};
Passes playFor(Net* n, Snes* snes, uint32_t ms, const std::function<bool()>& done = nullptr) {
  Passes r;
  uint32_t t0 = plat_ticks();
  OwnClock run;
  while (plat_ticks() - t0 < ms && !(done && done())) {
    OwnClock pass;
    if (n->state == NET_HOST_WAITING && net_host_poll(n, snes) && !r.joinedAt) r.joinedAt = r.frames + 1;
    uint16_t p1 = 0, p2 = 0;
    if (net_host_holds(n)) {
      r.held++;
    } else if (n->state != NET_PLAYING || net_next_frame(n, 0, &p1, &p2)) {
      snes_runFrame(snes);
      net_after_frame(n, snes);
      r.frames++;
    }
    r.longest = std::max(r.longest, pass.ms());
    plat_sleep(2);
  }
  r.ms = plat_ticks() - t0;
  r.own = run.ms();
  return r;
}

// A guest in a thread: joins, then plays `frames` lockstep frames.
struct PlayingGuest {
  Net* g = new Net{};
  Snes* m = newMachine();
  std::atomic<bool> done{false};
  std::atomic<bool> joined{false};
  std::atomic<uint32_t> played{0};
  std::thread t;
  void start(int port, uint32_t frames) {
    t = std::thread([this, port, frames] {
      joined = net_join(g, loopbackAddress(port).c_str(), m, 2000);
      uint16_t p1, p2;
      while (joined && g->state == NET_PLAYING && played < frames) {
        if (net_next_frame(g, 0, &p1, &p2)) {
          snes_runFrame(m);
          net_after_frame(g, m);
          played++;
        } else {
          plat_sleep(1);
        }
      }
      done = true;
    });
  }
  ~PlayingGuest() {
    if (t.joinable()) t.join();
    net_close(g);
    delete g;
    snes_free(m);
  }
};

}  // namespace

TEST_F(Hosting, StrangersThatDoNotConfirmTheStateNeitherPauseTheHostNorKeepARealGuestOut) {
  // Each stranger gets the whole state into its socket buffers at once. The
  // host plays on for a second with it pending, then a real guest joins and
  // plays, and the stranger's connection is closed.
  struct Case {
    const char* what;
    After after;
    bool droppedAtOnce;
  } cases[] = {
      {"never reads", After::NeverReads, false},
      {"reads a byte every 20 ms", After::ReadsSlowly, false},
      {"closes after 1000 bytes of the state", After::ClosesMidState, true},
      {"reads the whole state and never answers", After::ReadsAllNeverAnswers, false},
  };
  testing::internal::CaptureStdout();
  const Passes quiet = playFor(n, snes, 1000);
  testing::internal::GetCapturedStdout();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stranger stranger;
    ASSERT_TRUE(stranger.connect(kPort, c.after));
    testing::internal::CaptureStdout();
    const Passes pending = playFor(n, snes, 1000);
    EXPECT_EQ(pending.joinedAt, 0u) << "joined after " << pending.frames << " frames";
    EXPECT_EQ(n->state, NET_HOST_WAITING);
    EXPECT_GE(pending.perSecond(), quiet.perSecond() / 2) << "without it " << quiet.perSecond() << " frames a second";
    EXPECT_LE(pending.longest, 150u);
    EXPECT_EQ(n->host.pend_count, c.droppedAtOnce ? 0 : 1);
    if (c.droppedAtOnce) {
      // It hung up itself: the host's title does not say it dropped it.
      EXPECT_NE(strstr(n->status, "a player hung up (the connection failed while the game was sent)"), nullptr)
          << n->status;
    }

    PlayingGuest guest;
    guest.start(kPort, 30);
    const Passes joining = playFor(n, snes, 10000, [&] { return guest.done.load(); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(guest.joined) << out;
    EXPECT_NE(joining.joinedAt, 0u) << out;
    EXPECT_EQ(guest.played, 30u) << out;
    EXPECT_EQ(n->state, NET_PLAYING);
    // A stranger whose state went keeps its place only while the game's
    // guest plays its first frames.
    EXPECT_EQ(n->host.pend_count, c.droppedAtOnce ? 0 : 1);
    if (n->host.pend_count) {
      EXPECT_GE(n->host.pend[0].phase, PHASE_SENDING);
    }
    if (c.droppedAtOnce) {
      EXPECT_NE(out.find("online: dropped a connection (the connection failed while the game was sent)\n"),
                std::string::npos)
          << out;
    }
    stranger.hangUp();

    // A fresh host for the next case.
    net_close(n);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(net_host_listen(n, 0, 3));
    testing::internal::GetCapturedStdout();
    kPort = n->host.port;
  }
}

TEST_F(Hosting, StrangersThatNeverConfirmAreDroppedAtTheBoundWhileTheHostPlaysOn) {
  const uint32_t bound = NET_STATE_WAIT_MS - NET_JOINED_MARGIN_MS;
  testing::internal::CaptureStdout();
  const Passes quiet = playFor(n, snes, 1000);
  testing::internal::GetCapturedStdout();
  Stranger silent, reader;
  ASSERT_TRUE(silent.connect(kPort, After::NeverReads));
  ASSERT_TRUE(reader.connect(kPort, After::ReadsAllNeverAnswers));
  testing::internal::CaptureStdout();
  for (int i = 0; i < 500 && n->host.pend_count < 2; i++) {
    net_host_poll(n, snes);
    plat_sleep(1);
  }
  ASSERT_EQ(n->host.pend_count, 2);
  const Passes pending = playFor(n, snes, bound + 2000, [&] { return n->host.pend_count == 0; });
  std::string out = testing::internal::GetCapturedStdout();
  silent.hangUp();
  reader.hangUp();
  // The one that read nothing did not take the state, within what a guest
  // waits; the one that read it had it delivered at once and did not
  // confirm it, and held its connection past its own wait.
  EXPECT_EQ(out.size(), strlen("online: dropped a connection (it did not take the game in time)\n"
                               "online: dropped a connection (it did not confirm the game in time)\n"));
  EXPECT_NE(out.find("online: dropped a connection (it did not take the game in time)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("online: dropped a connection (it did not confirm the game in time)\n"), std::string::npos) << out;
  EXPECT_EQ(pending.joinedAt, 0u);
  EXPECT_EQ(n->state, NET_HOST_WAITING);
  EXPECT_GE(pending.ms, bound - 100);
  EXPECT_LE(pending.own, bound + 2 * NET_JOINED_MARGIN_MS + 300);
  EXPECT_LE(pending.longest, 150u);
  // The host's frames kept their pace the whole time.
  EXPECT_GE(pending.perSecond(), quiet.perSecond() / 2)
      << "in " << pending.ms << " ms; " << quiet.perSecond() << " frames a second without them";
}

namespace {

// A hand-made guest: reads the whole state (a piece every `pauseMs`, while
// the host plays on) and returns its payload.
std::vector<uint8_t> readState(PlatSocket s, Net* n, Snes* snes, size_t piece, int pauseMs, Passes* run) {
  std::vector<uint8_t> got;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    uint8_t head[5];
    size_t have = 0, part = 0;
    while (have < 5 && plat_recv(s, head + have, 5 - have, &part) == PLAT_IO_OK) have += part;
    uint32_t len = head[1] | head[2] << 8 | head[3] << 16 | static_cast<uint32_t>(head[4]) << 24;
    if (have == 5 && head[0] == MSG_STATE && len < NET_MAX_PAYLOAD) {
      got.resize(len);
      have = 0;
      while (have < len &&
             plat_recv(s, got.data() + have, std::min(piece, len - have), &part) == PLAT_IO_OK) {
        have += part;
        plat_sleep(pauseMs);
      }
      got.resize(have);
    }
    done = true;
  });
  *run = playFor(n, snes, 20000, [&] { return done.load(); });
  reader.join();
  return got;
}

}  // namespace

TEST_F(Hosting, AGuestOfAnEarlierBuildIsWaitedForAndBothStartFromTheStateSent) {
  // 16 KiB every 50 ms from a guest that does not ask to be caught up: the
  // state takes about a second to arrive, the host's game waits at its
  // frame meanwhile (the loop goes on), and goes on from there when the
  // guest confirms it; nothing is undone.
  for (int i = 0; i < 3; i++) snes_runFrame(snes);
  testing::internal::CaptureStdout();
  playFor(n, snes, 1000);
  PlatSocket s = connectRaw();
  sendBytes(s, hello("QVZ3NET1", 0x12345678));
  Passes download;
  std::vector<uint8_t> payload = readState(s, n, snes, 16384, 50, &download);
  ASSERT_GT(payload.size(), 1u);
  EXPECT_EQ(download.joinedAt, 0u) << "committed before the guest had the state";
  EXPECT_GE(download.ms, 500u);
  EXPECT_LE(download.frames, 1u) << "the host's game ran on from the state sent";
  EXPECT_GT(download.held, 0u);
  EXPECT_NE(strstr(n->status, "the game waits while player 2 takes it"), nullptr) << n->status;
  // With the ways out every title of a wait names.
  EXPECT_NE(strstr(n->status, " s), Esc quits, Multiplayer > Leave and play offline"), nullptr) << n->status;
  Snes* guest = newMachine();
  ASSERT_TRUE(snes_loadState(guest, payload.data() + 1, static_cast<int>(payload.size() - 1)));
  std::vector<uint8_t> have(4);
  put32(have.data(), fnv1a32(payload.data(), payload.size()));
  sendBytes(s, message(MSG_HAVE_STATE, have));
  bool playing = false;
  for (int i = 0; i < 1000 && !playing; i++) {
    playing = net_host_poll(n, snes);
    if (!playing) plat_sleep(1);
  }
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(playing);
  std::vector<uint8_t> a(snes_saveState(snes, nullptr)), b(a.size());
  snes_saveState(snes, a.data());
  snes_saveState(guest, b.data());
  EXPECT_EQ(a, b) << "the host's machine is not the one the guest got";
  plat_close(s);
  snes_free(guest);
}

TEST_F(Hosting, TheGuestsAnswerToTheStateDecidesTheJoin) {
  // The guest has read the whole state and then answers it.
  auto have = [](uint32_t h) {
    std::vector<uint8_t> p(4);
    put32(p.data(), h);
    return message(MSG_HAVE_STATE, p);
  };
  auto behind = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> answer;
    bool rightHash;       // an acknowledgement's hash, filled in once the state is known
    const char* dropped;  // null: joins
  } cases[] = {
      {"its hash of the state", have(0), true, nullptr},
      {"the first input, from a guest of the first handshake", inputMsg(3, 0x0456), false, nullptr},
      {"another hash", have(0), false, "the game it got differs from the one sent"},
      {"an input for another frame", inputMsg(4, 0), false, "it did not answer the game as a guest does"},
      {"a goodbye", message(MSG_BYE, {}), false, "it did not answer the game as a guest does"},
      {"a RAM hash", message(MSG_HASH, std::vector<uint8_t>(8, 0)), false,
       "it did not answer the game as a guest does"},
      // A guest says nothing after its confirmation until the host takes it
      // in, but that it catches up.
      {"its hash with a goodbye behind it", behind(have(0), message(MSG_BYE, {})), true,
       "it did not answer the game as a guest does"},
  };
  uint32_t from = 0x7F000100;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    // Each from an address of its own: a state not confirmed counts against
    // its address.
    PlatSocket s = connectRaw(from++);
    sendBytes(s, hello("QVZ3NET1", 0x12345678));
    Passes download;
    std::vector<uint8_t> payload = readState(s, n, snes, 1 << 20, 0, &download);
    ASSERT_GT(payload.size(), 1u);
    uint32_t h = fnv1a32(payload.data(), payload.size());
    if (c.answer[0] == MSG_HAVE_STATE) put32(c.answer.data() + 5, c.rightHash ? h : h ^ 1);
    sendBytes(s, c.answer);
    playFor(n, snes, 2000, [&] { return n->state == NET_PLAYING || n->host.pend_count == 0; });
    std::string out = testing::internal::GetCapturedStdout();
    if (c.dropped) {
      EXPECT_EQ(out, std::string("online: dropped a connection (") + c.dropped + ")\n");
      EXPECT_EQ(n->state, NET_HOST_WAITING);
      EXPECT_EQ(n->host.pend_count, 0);
      // Each is what no guest of the game sends: its address waits.
      EXPECT_TRUE(adm_kept_out(&n->host.admit, from - 1, net_clock())) << "not charged";
    } else {
      ASSERT_EQ(n->state, NET_PLAYING) << out;
      if (c.answer[0] == MSG_INPUT) {
        // That input is the lockstep's first: frame 3 plays it.
        uint16_t p1 = 0, p2 = 0;
        while (n->lock.frame < 4 && n->state == NET_PLAYING) net_next_frame(n, 0, &p1, &p2);
        EXPECT_EQ(p2, 0x0456);
      }
      net_close(n);
      testing::internal::CaptureStdout();
      ASSERT_TRUE(net_host_listen(n, 0, 3));
      testing::internal::GetCapturedStdout();
      kPort = n->host.port;
    }
    plat_close(s);
  }
}

TEST(NetJoin, TheGuestConfirmsTheStateWithItsHashAndPlaysOnlyOnceTheHostHasTakenIt) {
  // A host of this build says it has taken the guest; one of an earlier
  // build just sends its first input, which the guest's lockstep then plays;
  // one that closes instead (another guest was quicker) leaves the guest
  // with its own game, and it never said it was playing.
  Snes* host = newMachine();
  snes_runFrame(host);
  std::vector<uint8_t> payload = statePayload(host);
  enum Reply { JOINED, EARLIER_INPUT, CLOSES };
  for (Reply reply : {JOINED, EARLIER_INPUT, CLOSES}) {
    SCOPED_TRACE(reply == JOINED ? "a host of this build" : reply == EARLIER_INPUT ? "a host of an earlier build"
                                                                                    : "a host that closes");
    int port = 0;
    PlatSocket ls = listenAnyPort(&port);
    std::vector<uint8_t> answer;
    std::atomic<bool> played{false};
    std::thread fake([&] {
      plat_wait_readable(ls, 5000);
      PlatSocket c = plat_accept(ls);
      if (c == PLAT_NO_SOCKET) return;
      plat_set_nonblocking(c, false);
      plat_set_recv_timeout(c, 2000);
      uint8_t hello[17];
      size_t got = 0, done = 0;
      while (got < sizeof hello && plat_recv(c, hello + got, sizeof hello - got, &done) == PLAT_IO_OK) got += done;
      sendBytes(c, message(MSG_STATE, payload));
      uint8_t buf[9];
      got = 0;
      while (got < sizeof buf && plat_recv(c, buf + got, sizeof buf - got, &done) == PLAT_IO_OK) got += done;
      answer.assign(buf, buf + got);
      if (reply == EARLIER_INPUT) sendBytes(c, inputMsg(2, 0x0321));
      // A host of this build that waited for it: the lockstep at the state's frame.
      if (reply == JOINED) sendBytes(c, message(MSG_JOINED, {}));
      if (reply == JOINED) sendBytes(c, message(MSG_START, std::vector<uint8_t>(4, 0)));
      for (int i = 0; i < 2000 && !played && reply != CLOSES; i++) plat_sleep(1);
      plat_close(c);
    });
    Snes* guest = newMachine();
    guest->ram[9] = 0x99;
    std::vector<uint8_t> before(snes_saveState(guest, nullptr));
    snes_saveState(guest, before.data());
    Net* g = new Net{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(net_join(g, loopbackAddress(port).c_str(), guest, 2000), reply != CLOSES);
    // Frames 0 and 1 need nothing from the host; its input for frame 2 is
    // there already when it sent one.
    uint16_t p1 = 0, p2 = 0;
    for (int f = 0; f < 3 && reply != CLOSES; f++)
      EXPECT_EQ(net_next_frame(g, 0, &p1, &p2), f < 2 || reply == EARLIER_INPUT) << f;
    played = true;
    fake.join();
    std::string out = testing::internal::GetCapturedStdout();
    plat_close(ls);
    std::vector<uint8_t> want(4);
    put32(want.data(), fnv1a32(payload.data(), payload.size()));
    EXPECT_EQ(answer, message(MSG_HAVE_STATE, want));
    if (reply == EARLIER_INPUT) {
      EXPECT_EQ(p1, 0x0321);
    }
    if (reply == CLOSES) {
      EXPECT_EQ(out.find("connected, playing as player 2"), std::string::npos) << out;
      // What it knows, and no guess at why.
      EXPECT_NE(out.find("online: the host closed the connection before it took this player into the game\n"),
                std::string::npos)
          << out;
      std::vector<uint8_t> after(snes_saveState(guest, nullptr));
      snes_saveState(guest, after.data());
      EXPECT_EQ(after, before) << "the guest's own game was not kept";
    }
    net_close(g);
    delete g;
    snes_free(guest);
  }
  snes_free(host);
}

TEST_F(Hosting, AFloodOfConnectionsDoesNotPushOutAGuestThatIsTakingTheState) {
  // While a guest takes the state (about a second), a stranger opens a
  // connection every 5 ms and sends nothing on it: those make room for each
  // other, not for the guest, which confirms the state and joins.
  testing::internal::CaptureStdout();
  PlatSocket s = connectRaw();
  sendBytes(s, hello("QVZ3NET1", 0x12345678));
  std::atomic<bool> stop{false};
  std::thread stranger([&] {
    std::vector<PlatSocket> held;
    while (!stop) {
      PlatSocket c = plat_tcp_socket();
      if (plat_connect(c, 0x7F000001, kPort, 200))
        held.push_back(c);
      else
        plat_close(c);
      plat_sleep(5);
    }
    for (PlatSocket c : held) plat_close(c);
  });
  Passes download;
  std::vector<uint8_t> payload = readState(s, n, snes, 16384, 50, &download);
  ASSERT_GT(payload.size(), 1u);
  std::vector<uint8_t> have(4);
  put32(have.data(), fnv1a32(payload.data(), payload.size()));
  sendBytes(s, message(MSG_HAVE_STATE, have));
  playFor(n, snes, 2000, [&] { return n->state == NET_PLAYING; });
  stop = true;
  stranger.join();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(n->state, NET_PLAYING) << out;
  EXPECT_NE(out.find("online: rejected a connection (too many connections at once)"), std::string::npos) << out;
  plat_close(s);
}

// ---- attacks on a host, measured in the host's frames ----------------------
//
// The host's bounds run on a clock the test moves by hand: each pass of the
// loop below is 16 ms of it, and the guests are stepped in the same passes,
// so what is measured is what the code did (frames run per pass), not how
// fast the machine is.

namespace {

constexpr uint32_t kPassMs = 16;

uint32_t passesIn(uint32_t ms) { return ms / kPassMs; }

// A guest by hand, from a loopback address of its own, acting once per pass.
struct RawGuest {
  // After its confirmation: its first input and then nothing; a goodbye; an
  // input each dripMs; an input each pass.
  enum Then { SILENT, LEAVE, DRIP, PLAY };
  // What it does.
  uint32_t from = 0x7F000002;
  uint32_t fromCount = 1;     // each connection from the next of this many addresses
  bool oldInput = false;      // sends an earlier build's first input with the hello, reads nothing
  bool firstInputConfirms = false;  // speaks only the first handshake: its first input says it has the state
  size_t readPerPass = 1 << 20;
  int receiveBuffer = 0;        // a receive buffer of this size (0: the system's)
  uint32_t confirmAfterMs = 0;  // after the whole state has arrived
  Then then = SILENT;
  uint32_t dripMs = 9000;
  uint32_t playFrames = 0;   // PLAY: says goodbye after this many inputs (0: plays on)
  uint32_t pauseAfter = 0;   // PLAY: after this many inputs, sends none for pauseMs
  uint32_t pauseMs = 0;
  bool reconnect = true;  // comes again whenever the host closed it
  uint32_t retryMs = 0;   // after this long
  uint32_t reopenMs = 0;  // hangs up and comes again after this long on a connection (0: never)
  uint32_t cutFirstMs = 0;    // hangs up this long into its first connection, to come again as it does (0: never)
  uint32_t playFps = 0;       // PLAY: inputs at most at this pace (a game below full pace; 0: one a pass)
  uint32_t stoppedOf100 = 0;  // its machine stops this many ms of every 100 (a busy or throttled PC)
  bool noHello = false;       // opens its connections and sends nothing on them
  bool neverConfirm = false;  // reads the state and never answers it
  int maxConnections = 0;     // comes at most this many times (0: no limit)
  bool mayGoUnanswered = false;  // one of a flood: its connection may not be answered
  bool catchUp = false;       // a guest of this build: asks to be caught up before each connection
  // What happened.
  int connections = 0, confirmed = 0, joined = 0;
  int firstJoinTry = 0;  // the try (connection) of its first join
  uint32_t firstTryAt = 0, joinedAt = 0;  // its first try and its last join, on the test's clock (0: not yet)
  // State of the current connection.
  PlatSocket s = PLAT_NO_SOCKET;
  std::vector<uint8_t> in;
  size_t stateLen = 0;
  bool haveState = false, sentConfirm = false, sawJoined = false;
  // Catching up: the host's frames it has run, its word that it did, the lockstep begun.
  std::vector<uint8_t> after;
  uint32_t ran = 0, caughtUps = 0;
  bool saidCaught = false, started = false, begun = false;
  int startedWith = -1;  // the frame after the state its last lockstep began at
  uint32_t stateAt = 0, lastInputAt = 0, nextFrame = 0, closedAt = 0, sent = 0, pausedAt = 0, openedAt = 0;
  int delay = 3;

  ~RawGuest() { close(); }
  void close() {
    if (s != PLAT_NO_SOCKET) plat_close(s);
    s = PLAT_NO_SOCKET;
    closedAt = FakeClock::now;
  }
  void open(int port) {
    s = plat_tcp_socket();
    if (receiveBuffer) setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const uint32_t at = from + static_cast<uint32_t>(connections) % fromCount;
    EXPECT_TRUE(plat_bind(s, at, 0));
    if (catchUp) askToCatchUp(at, port);
    // Only a flood of them may fill the host's listen queue (and then a
    // connection is not answered, as with any host); any other is answered
    // once the kernel gets to it, however busy the machine.
    const bool connected = plat_connect(s, 0x7F000001, port, mayGoUnanswered ? 1000 : 60000);
    if (!mayGoUnanswered) {
      EXPECT_TRUE(connected);
    }
    plat_set_nonblocking(s, true);
    connections++;
    openedAt = FakeClock::now;
    if (!firstTryAt) firstTryAt = FakeClock::now;
    if (!connected) {
      close();
      return;
    }
    in.clear();
    stateLen = 0;
    haveState = sentConfirm = sawJoined = false;
    sent = pausedAt = 0;
    after.clear();
    ran = 0;
    saidCaught = started = begun = false;
    if (noHello) return;
    send(hello("QVZ3NET1", 0x12345678));
    if (oldInput) send(inputMsg(static_cast<uint32_t>(delay), 0));
  }
  // What came after the host's word that it took this guest: the frames to
  // run, then the frame the lockstep begins at.
  void catchUpWith(const uint8_t* p, size_t len) {
    after.insert(after.end(), p, p + len);
    size_t at = 0;
    while (!started && after.size() - at >= 5) {
      const size_t mlen = after[at + 1] | after[at + 2] << 8;
      if (after.size() - at < 5 + mlen) break;
      if (after[at] == MSG_CATCH_UP) ran++;
      if (after[at] == MSG_START) {
        EXPECT_EQ(after[at + 5] | after[at + 6] << 8 | after[at + 7] << 16, static_cast<int>(ran));
        started = true;
        startedWith = static_cast<int>(ran);
      }
      at += 5 + mlen;
    }
    after.erase(after.begin(), after.begin() + static_cast<long>(at));
    if (!started && ran && !saidCaught && after.empty()) {
      std::vector<uint8_t> k(4);
      put32(k.data(), ran);
      send(message(MSG_CAUGHT_UP, k));
      saidCaught = true;
      caughtUps++;
    }
  }
  // The lockstep has begun (at once for a guest that is waited for).
  bool inLockstep() const { return !catchUp || started; }
  void send(const std::vector<uint8_t>& m) {
    size_t done = 0;
    if (s != PLAT_NO_SOCKET) plat_send(s, m.data(), m.size(), &done);
  }
  void sendInput() {
    send(inputMsg(nextFrame++, 0));
    sent++;
  }
  // One pass.
  void step(int port) {
    if (FakeClock::now % 100 < stoppedOf100) return;
    if (s == PLAT_NO_SOCKET) {
      if ((reconnect || connections == 0) && (!maxConnections || connections < maxConnections) &&
          FakeClock::now - closedAt >= retryMs)
        open(port);
      return;
    }
    if (reopenMs && FakeClock::now - openedAt >= reopenMs) {
      close();
      open(port);
      return;
    }
    if (cutFirstMs && connections == 1 && !sawJoined && FakeClock::now - openedAt >= cutFirstMs) {
      close();
      return;
    }
    if (oldInput || readPerPass == 0 || noHello) {
      // Reads nothing, and learns only that the host has closed; one that
      // never says hello is back at once.
      pollfd pf{s, POLLRDHUP, 0};
      if (poll(&pf, 1, 0) == 1 && (pf.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
        close();
        if (noHello && reconnect) open(port);
      }
      return;
    }
    // Reads what this pass allows (what comes after the state and the
    // host's word that it took this guest is dropped); a closed connection
    // ends this round.
    for (size_t want = readPerPass; want > 0;) {
      uint8_t buf[16384];
      size_t got = 0;
      PlatIo r = plat_recv(s, buf, std::min(want, sizeof buf), &got);
      if (r == PLAT_IO_WOULD_BLOCK) break;
      if (r != PLAT_IO_OK) {
        close();
        return;
      }
      if (!sawJoined) in.insert(in.end(), buf, buf + got);
      else if (catchUp) catchUpWith(buf, got);
      want -= got;
    }
    if (!haveState && in.size() >= 5) {
      stateLen = in[1] | in[2] << 8 | in[3] << 16 | static_cast<size_t>(in[4]) << 24;
      if (in.size() >= 5 + stateLen) {
        haveState = true;
        stateAt = FakeClock::now;
      }
    }
    if (haveState && !sawJoined && in.size() >= stateLen + 10 && in[stateLen + 5] == MSG_JOINED) {
      sawJoined = true;
      joined++;
      joinedAt = FakeClock::now;
      if (!firstJoinTry) firstJoinTry = connections;
      if (catchUp) catchUpWith(in.data() + stateLen + 10, in.size() - stateLen - 10);
    }
    if (haveState && !sentConfirm && !neverConfirm && FakeClock::now - stateAt >= confirmAfterMs) {
      sentConfirm = true;
      confirmed++;
      nextFrame = static_cast<uint32_t>(delay);
      lastInputAt = FakeClock::now;
      if (firstInputConfirms) {
        sendInput();
      } else {
        std::vector<uint8_t> have(4);
        put32(have.data(), fnv1a32(in.data() + 5, stateLen));
        send(message(MSG_HAVE_STATE, have));
      }
      return;
    }
    if (!sentConfirm || !inLockstep()) return;
    if (!begun) {
      // Its lockstep begins: its first input, then nothing (SILENT) or one
      // each dripMs; or its goodbye. A pass after its confirmation at the
      // soonest, so that the host has read that alone. Sent right behind
      // it, the two would reach the host in one read or in two by the
      // kernel's timing (the second waits for the first's acknowledgement,
      // which a busy machine brings sooner than the host's next read), and
      // the host takes a confirmation with anything but MSG_CATCH_ME_UP
      // behind it for no guest's.
      begun = true;
      if ((then == DRIP || then == SILENT) && !firstInputConfirms) sendInput(), lastInputAt = FakeClock::now;
      if (then == LEAVE) send(message(MSG_BYE, {}));
      if (then != PLAY) return;
    }
    if (then == PLAY) {
      // One a pass, as fast as the host plays, but for its pause (on its
      // first connection).
      if (pauseMs && connections == 1 && sent == pauseAfter && !pausedAt) pausedAt = FakeClock::now;
      if (pausedAt && FakeClock::now - pausedAt < pauseMs) return;
      if (playFrames && sent >= playFrames) {
        send(message(MSG_BYE, {}));
        close();
        return;
      }
      if (playFps && uint64_t(sent) * 1000 >= uint64_t(FakeClock::now - stateAt) * playFps) return;
      sendInput();
      // Back from a stop, it runs the frames its pace owes, as far as the delay lets it.
      for (int k = 1; stoppedOf100 && k < 2 * delay && uint64_t(sent) * 1000 < uint64_t(FakeClock::now - stateAt) * 60; k++)
        sendInput();
    }
    if (then == DRIP && FakeClock::now - lastInputAt >= dripMs) {
      sendInput();
      lastInputAt = FakeClock::now;
    }
  }
};

// The host's side of the play loop for a number of passes: a waiting host
// polls and runs its frame; in a game, a frame runs once the partner's
// input is there. A partner that plays (PLAY) sends its input for each
// frame the host runs. Counts frames run, and passes spent in a game.
struct HostRun {
  uint32_t frames = 0, held = 0, joins = 0;
  uint32_t waited = 0;       // passes the host's game waited at a state's frame for a guest
  bool back = false;         // the host's machine went back to an earlier frame
  uint32_t longestHold = 0;  // passes, the longest stretch of a game without a frame
  uint32_t progress = 0;     // the host machine's frames at the end minus at the start
};
HostRun hostPasses(Net* n, Snes* snes, uint32_t passes, std::vector<RawGuest*> guests, int port,
                   const std::function<void()>& eachPass = nullptr) {
  HostRun r;
  uint32_t start = snes->frames, hold = 0;
  const Settle settle;
  for (uint32_t k = 0; k < passes; k++) {
    FakeClock::now += kPassMs;
    bool ran = true;
    const uint32_t before = snes->frames;
    if (n->state == NET_HOST_WAITING) r.joins += net_host_poll(n, snes) ? 1 : 0;
    r.back = r.back || snes->frames < before;
    if (net_host_holds(n)) {
      ran = false;
      r.waited++;
    } else if (n->state == NET_PLAYING) {
      uint16_t p1, p2;
      ran = net_next_frame(n, 0, &p1, &p2);
      r.held += ran ? 0 : 1;
    }
    if (ran) {
      snes_runFrame(snes);
      r.frames++;
      hold = 0;
    } else {
      r.longestHold = std::max(r.longestHold, ++hold);
    }
    settle();
    for (RawGuest* g : guests) g->step(port);
    if (eachPass) eachPass();
    settle();
    plat_sleep(0);
  }
  r.progress = snes->frames - start;
  return r;
}

double fps(const HostRun& r, uint32_t passes) { return 1000.0 * r.frames / (passes * kPassMs); }

// A host whose bounds run on the test's clock, and what it did in a minute
// with no guest, to measure an attack against.
class AttackedHost : public Hosting {
 protected:
  FakeClock clock;
  const uint32_t passes = passesIn(60000);
  HostRun quiet;
  void SetUp() override {
    Hosting::SetUp();
    testing::internal::CaptureStdout();
    quiet = hostPasses(n, snes, passes, {}, kPort);
    testing::internal::GetCapturedStdout();
  }
};

}  // namespace

TEST_F(AttackedHost, AFirstInputWithoutTheStateDoesNotJoinAndAStallingAddressHoldsTheGameOnlyWhatTheReserveHolds) {
  testing::internal::CaptureStdout();
  // An earlier build's first input sent with the hello, nothing read.
  RawGuest early;
  early.oldInput = true;
  const HostRun a = hostPasses(n, snes, passes, {&early}, kPort);
  early.reconnect = false;
  early.close();
  // A guest that confirms the state, sends its first input and then nothing,
  // and comes again each time it is dropped.
  RawGuest ghost;
  const HostRun b = hostPasses(n, snes, passes, {&ghost}, kPort);
  std::string out = testing::internal::GetCapturedStdout();
  printf("host frames a second: quiet %.1f, first input without the state %.1f, silent after its first input %.1f\n",
         fps(quiet, passes), fps(a, passes), fps(b, passes));
  EXPECT_EQ(a.joins, 0u) << out;
  EXPECT_EQ(a.frames, quiet.frames);
  EXPECT_NE(out.find("online: rejected a connection (it answered before it had the whole game)"), std::string::npos)
      << out;
  // Held for what the host's reserve held, then for what it had saved
  // again: no silence is held against the address (a laptop's lid, a cut
  // link), however often; the reserve alone bounds what it costs.
  EXPECT_EQ(out.find("its guests did what no guest of the game does"), std::string::npos) << out;
  EXPECT_FALSE(adm_kept_out(&n->host.admit, ghost.from, FakeClock::now));
  // Its silence past its link's wait spends the reserve, which comes back 1 ms in 15 meanwhile.
  EXPECT_LE(b.longestHold, passesIn((NET_RESERVE_MS + adm_link_wait_ms(0)) * 16 / 15) + 2);
  EXPECT_LE(b.held, passesIn(NET_RESERVE_MS + 60000 / (NET_RESERVE_RATE + 1)) + 2 * b.joins) << b.joins << " joins";
  EXPECT_GE(b.frames, quiet.frames * 2 / 3) << out;
}

TEST_F(AttackedHost, APartnerThatDripsInputsIsDroppedAndTheHostPlaysOn) {
  testing::internal::CaptureStdout();
  // Confirms the state, then sends an input each 9 s (inside the silence
  // bound), and comes again each time it is dropped.
  RawGuest drip;
  drip.then = RawGuest::DRIP;
  drip.dripMs = 9000;
  const HostRun a = hostPasses(n, snes, passes, {&drip}, kPort);
  std::string out = testing::internal::GetCapturedStdout();
  printf("host frames a second: quiet %.1f, a partner sending an input each 9 s %.1f\n", fps(quiet, passes),
         fps(a, passes));
  // Its first input came and no other in its first frames: silent as a
  // newcomer, let go once its silence has spent the reserve; its address
  // is not charged for it, and its next game waits for the reserve.
  EXPECT_NE(out.find("online: connection lost (partner not responding) - continuing single-player\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("its guests did what no guest of the game does"), std::string::npos) << out;
  const uint32_t paid = (NET_RESERVE_MS + adm_link_wait_ms(0)) * 16 / 15;  // the reserve comes back meanwhile
  EXPECT_LE(a.longestHold, passesIn(paid) + 5);
  EXPECT_GE(a.frames, quiet.frames - passesIn(paid) - passesIn(1000)) << out;
}

TEST_F(AttackedHost, ALateOrBriefGuestNeverPutsTheHostsGameBack) {
  testing::internal::CaptureStdout();
  // Of an earlier build, it confirms the state 7 s after it has it all,
  // then says goodbye; again and again. The game waits for it only as long
  // as such waits may take, and never goes back: it plays on, and the guest
  // that cannot catch up is told so.
  RawGuest late;
  late.confirmAfterMs = 7000;
  late.then = RawGuest::LEAVE;
  const HostRun a = hostPasses(n, snes, passes, {&late}, kPort);
  late.reconnect = false;
  late.close();
  std::string lateOut = testing::internal::GetCapturedStdout();
  // Confirms soon and leaves at once, from another address, as often as
  // the host lets it. A leave is no act, however early: what bounds its
  // games is the reserve, which pays each one's hold of the host's game
  // while it confirms, 1.5 s at the least. The reserve holds 4 s and comes
  // back 1 ms in 15, 4 s in the minute: 8 s, 5 games at the most.
  testing::internal::CaptureStdout();
  RawGuest storm;
  storm.from = 0x7F000003;
  storm.confirmAfterMs = 1500;
  storm.then = RawGuest::LEAVE;
  bool titleSaidSo = false;
  const HostRun b = hostPasses(n, snes, passes, {&storm}, kPort, [&] {
    titleSaidSo = titleSaidSo || strstr(n->status, "partner left - hosting at ");
  });
  std::string stormOut = testing::internal::GetCapturedStdout();
  printf("host progress (frames of game kept) in 60 s: quiet %u, late confirmations %u, join-and-leave storm %u (%d "
         "connections, %u joins, %zd log lines)\n",
         quiet.progress, a.progress, b.progress, storm.connections, b.joins,
         std::count(stormOut.begin(), stormOut.end(), '\n'));
  EXPECT_EQ(a.joins, 0u) << lateOut;
  EXPECT_FALSE(a.back);
  EXPECT_GE(a.progress * 1000.0 / 60000, 50.0) << lateOut;
  EXPECT_NE(lateOut.find("online: dropped a connection (an earlier version of the game, which cannot catch up, on a line "
                         "the game could not wait for)\n"),
            std::string::npos)
      << lateOut;
  EXPECT_FALSE(b.back);
  EXPECT_TRUE(titleSaidSo);
  EXPECT_GE(b.progress * 1000.0 / 60000, 50.0) << stormOut;
  EXPECT_LE(b.joins, 5u) << stormOut;
  EXPECT_LE(std::count(stormOut.begin(), stormOut.end(), '\n'), 4 * b.joins + 1) << stormOut;
}

TEST_F(Hosting, AFullPendingTableNeverPushesOutAGuestTakingTheState) {
  FakeClock clock;
  const uint32_t passes = passesIn(10000);
  testing::internal::CaptureStdout();
  const HostRun quiet = hostPasses(n, snes, passes, {}, kPort);
  // From one address, a connection each pass with a good hello that reads
  // nothing; from another, one each pass that sends nothing. Both keep
  // their connections open.
  std::vector<PlatSocket> flood;
  auto floodPass = [&] {
    if (flood.size() >= 400) return;
    for (uint32_t from : {0x7F000002u, 0x7F000003u}) {
      PlatSocket c = plat_tcp_socket();
      if (!plat_bind(c, from, 0) || !plat_connect(c, 0x7F000001, kPort, 100)) {
        plat_close(c);
        continue;
      }
      if (from == 0x7F000002u) sendBytes(c, hello("QVZ3NET1", 0x12345678));
      flood.push_back(c);
    }
  };
  for (uint32_t k = 0; k < 100; k++) {  // the table fills first (and stays full)
    floodPass();
    FakeClock::now += kPassMs;
    net_host_poll(n, snes);
    plat_sleep(0);
  }
  // The guest reads 16 KiB a pass (the state takes about 17 passes), then
  // plays.
  RawGuest guest;
  guest.from = 0x7F000001;
  guest.readPerPass = 16384;
  guest.then = RawGuest::PLAY;
  guest.reconnect = false;
  guest.catchUp = true;
  const HostRun a = hostPasses(n, snes, passes, {&guest}, kPort, floodPass);
  std::string out = testing::internal::GetCapturedStdout();
  for (PlatSocket c : flood) plat_close(c);
  printf("host frames a second: quiet %.1f, with a full pending table %.1f; the guest joined %u time(s) of 1\n",
         fps(quiet, passes), fps(a, passes), a.joins);
  EXPECT_EQ(a.joins, 1u) << out;
  EXPECT_EQ(guest.connections, 1);
  EXPECT_EQ(n->state, NET_PLAYING) << out;
  // The game waited at a state's frame for the flood's states only as long
  // as such waits may take in all.
  EXPECT_GE(a.frames + a.waited, quiet.frames * 9 / 10) << out;
  EXPECT_LE(a.waited * kPassMs, static_cast<uint32_t>(BUCKET_RESERVE.cap) + 10000 / BUCKET_RESERVE.every_ms + kPassMs);
  EXPECT_NE(out.find("online: rejected a connection (too many connections at once)"), std::string::npos) << out;
}

TEST_F(Hosting, ALateConfirmationCostsItsAddressNothingAndItsNextTryIsInAtOnce) {
  // A guest of this build on a slow line confirms its state after its wait:
  // read just after it (judged late), or not come a second after it (the
  // host gives up on it first). Either is the line's doing: the address's
  // next try, as soon as it is dropped, has its state at its hello and the
  // game.
  FakeClock clock;
  struct Case {
    const char* what;
    uint32_t confirmAfterMs;
    int confirmed;  // the late confirmation went out before the drop
  } cases[] = {
      {"read after its wait", NET_STATE_WAIT_MS - NET_JOINED_MARGIN_MS / 2, 1},
      {"not come a second after its wait", NET_STATE_WAIT_MS + 2 * NET_JOINED_MARGIN_MS, 0},
  };
  uint32_t from = 0x7F000400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawGuest late;
    late.from = from;
    late.catchUp = true;
    late.confirmAfterMs = c.confirmAfterMs;
    late.reconnect = false;
    testing::internal::CaptureStdout();
    const HostRun a = hostPasses(n, snes, passesIn(NET_STATE_WAIT_MS + 3000), {&late}, kPort);
    RawGuest next;
    next.from = from++;
    next.catchUp = true;
    next.then = RawGuest::PLAY;
    next.reconnect = false;
    const HostRun b = hostPasses(n, snes, passesIn(3000), {&next}, kPort);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(a.joins, 0u) << out;
    EXPECT_EQ(late.confirmed, c.confirmed) << out;
    EXPECT_EQ(late.s, PLAT_NO_SOCKET) << out;
    EXPECT_NE(out.find("online: dropped a connection (it did not confirm the game in time)\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("its guests did what no guest of the game does"), std::string::npos) << out;
    EXPECT_EQ(b.joins, 1u) << out;
    EXPECT_EQ(next.connections, 1) << out;
    EXPECT_LE(next.joinedAt - next.firstTryAt, NET_CONFIRM_MS) << out;
    EXPECT_EQ(n->state, NET_PLAYING) << out;
    net_close(n);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(net_host_listen(n, 0, 3));
    testing::internal::GetCapturedStdout();
    kPort = n->host.port;
  }
}

TEST(Netplay, TheStatusSaysWhoTheGameWaitsForAndWhatEscDoes) {
  FakeClock clock;
  RawPeer r(true, 1);
  uint16_t p1, p2;
  ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));  // frame 0 needs nothing from the partner
  uint32_t held = 0;
  while (held < passesIn(8500)) {
    FakeClock::now += kPassMs;
    ASSERT_FALSE(net_next_frame(r.n, 0, &p1, &p2));
    held++;
  }
  // Esc ends the program; the menu's Leave ends only the online game.
  EXPECT_STREQ(r.n->status,
               "online host - player 1 - waiting for player 2's input (8 s), Esc quits, Multiplayer > Leave and play "
               "offline");
  sendBytes(r.peer, inputMsg(1, 0));
  EXPECT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
  // The wait is over, and the title says who held the game most of the time:
  // one frame in the whole 5 s window after the lockstep settled.
  EXPECT_STREQ(r.n->status,
               "online host - player 1 - player 2 holds the game to 0.2 frames a second, Esc quits, Multiplayer > "
               "Leave and play offline");
  // The guest's side names player 1.
  RawPeer guest(false, 1);
  ASSERT_TRUE(net_next_frame(guest.n, 0, &p1, &p2));
  for (uint32_t k = 0; k < passesIn(1500); k++) {
    FakeClock::now += kPassMs;
    net_next_frame(guest.n, 0, &p1, &p2);
  }
  EXPECT_STREQ(guest.n->status,
               "online guest - player 2 - waiting for player 1's input (1 s), Esc quits, Multiplayer > Leave and play "
               "offline");
}

TEST(Netplay, MoreThan64KiBOfCompleteMessagesAtOnceAreAllRead) {
  // 80 KiB of hashes and then the input of the awaited frame, written at
  // once; the game goes on as without them.
  auto framesRun = [](bool flood) {
    RawPeer r(true, 2);
    std::vector<uint8_t> all;
    for (int i = 0; flood && all.size() < 80 * 1024; i++) {
      std::vector<uint8_t> m = message(MSG_HASH, std::vector<uint8_t>(8, static_cast<uint8_t>(i)));
      all.insert(all.end(), m.begin(), m.end());
    }
    for (uint32_t f = 2; f < 40; f++) {
      std::vector<uint8_t> m = inputMsg(f, 0);
      all.insert(all.end(), m.begin(), m.end());
    }
    std::thread writer([&] { sendBytes(r.peer, all); });
    writer.join();
    uint16_t p1, p2;
    uint32_t frames = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 40 && r.n->state == NET_PLAYING; i++) frames += net_next_frame(r.n, 0, &p1, &p2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "") << flood;
    return frames;
  };
  const uint32_t quiet = framesRun(false), flooded = framesRun(true);
  printf("host frames: %u without the hashes, %u with 80 KiB of hashes at once\n", quiet, flooded);
  EXPECT_EQ(quiet, 40u);
  EXPECT_EQ(flooded, quiet);
}

// ---- attacks from many addresses, with a real guest trying to join ---------

namespace {

// An attack: some guests by hand, set up by `make`, with the host running
// for a minute, while a real guest at 127.0.0.1 tries every 10 s (it plays
// 2 s and leaves each time it gets in). `each` runs once a pass.
struct Attack {
  const char* name;
  std::function<void(std::vector<RawGuest>& attackers, size_t stateBytes)> make;
  bool bareConnections = false;  // a bare connection a pass from an address of its own
  // Whether the real guest gets in within the minute. A stranger at the
  // real guest's own address cannot be told from it: the host keeps its
  // pace, and the address waits while the budgets are spent.
  bool guestJoins = true;
  // Partners that send their inputs at a pace a game is played at, as on a
  // far link: the host's player ends each one's game once it has run this
  // long (0: none do), and the host's pace while they play is theirs.
  uint32_t hostEndsAfterMs = 0;
};

RawGuest realGuest() {
  RawGuest g;
  g.from = 0x7F000001;
  g.catchUp = true;
  g.then = RawGuest::PLAY;
  g.playFrames = 120;
  g.retryMs = 10000;
  // Its first try 5 s into the attack.
  g.closedAt = FakeClock::now - 5000;
  g.connections = 0;
  g.reconnect = true;
  return g;
}

// One stranger that comes from forty addresses in turn, of this build or an
// earlier one, and then plays at `fps` (PLAY) or falls silent.
std::function<void(std::vector<RawGuest>&, size_t)> fortyAddresses(uint32_t from, bool thisBuild, RawGuest::Then then,
                                                                  uint32_t fps) {
  return [=](std::vector<RawGuest>& a, size_t) {
    a.resize(1);
    a[0].from = from;
    a[0].fromCount = 40;
    a[0].catchUp = thisBuild;
    a[0].then = then;
    a[0].playFps = fps;
  };
}

const Attack kAttacks[] = {
    {"FortyAddressesConfirmThenFallSilent",
     [](std::vector<RawGuest>& a, size_t) {
       a.resize(1);
       a[0].from = 0x7F000A00;
       a[0].fromCount = 40;
     }},
    {"FortyAddressesConfirmWithTheirFirstInputThenFallSilent",
     [](std::vector<RawGuest>& a, size_t) {
       a.resize(1);
       a[0].from = 0x7F000A00;
       a[0].fromCount = 40;
       a[0].firstInputConfirms = true;
     }},
    {"AddressesThatConfirmAtTheLateBoundThenLeave",
     [](std::vector<RawGuest>& a, size_t) {
       // Eight at once, each from five addresses of its own.
       a.resize(8);
       for (size_t i = 0; i < a.size(); i++) {
         a[i].from = 0x7F000B00 + 8 * static_cast<uint32_t>(i);
         a[i].fromCount = 5;
         // The confirmation just inside its bound.
         a[i].confirmAfterMs = NET_CONFIRM_MS - 100;
         a[i].then = RawGuest::LEAVE;
       }
     }},
    {"JoinAndLeaveStormFromNewAddresses",
     [](std::vector<RawGuest>& a, size_t) {
       a.resize(1);
       a[0].from = 0x7F100000;
       a[0].fromCount = 1 << 20;
       a[0].then = RawGuest::LEAVE;
     }},
    {"SilentAddressWhileBareConnectionsComeFromOthers",
     [](std::vector<RawGuest>& a, size_t) {
       a.resize(1);
       a[0].from = 0x7F000C00;
     },
     true},
    {"EightAddressesTwiceEachSayHelloAndNeverRead",
     [](std::vector<RawGuest>& a, size_t) {
       a.resize(16);
       for (size_t i = 0; i < a.size(); i++) {
         a[i].from = 0x7F000D00 + static_cast<uint32_t>(i / 2);
         a[i].readPerPass = 0;
         a[i].receiveBuffer = 1024;
         a[i].reopenMs = 3000 + 100 * static_cast<uint32_t>(i);
       }
     }},
    {"EightAddressesTwiceEachAcknowledgeTheStateWithoutReading",
     [](std::vector<RawGuest>& a, size_t) {
       a.resize(16);
       for (size_t i = 0; i < a.size(); i++) {
         a[i].from = 0x7F000E00 + static_cast<uint32_t>(i / 2);
         a[i].readPerPass = 0;
         a[i].receiveBuffer = 4 << 20;
       }
     }},
    {"StrangerAtTheRealGuestsAddressFallsSilent",
     [](std::vector<RawGuest>& a, size_t) {
       a.resize(1);
       a[0].from = 0x7F000001;
     },
     false, false},
    // Below the pace at which a game is played: dropped after 20 s.
    {"PartnerSendsThreeInputsASecond",
     [](std::vector<RawGuest>& a, size_t) {
       a.resize(1);
       a[0].from = 0x7F000F00;
       a[0].then = RawGuest::DRIP;
       a[0].dripMs = 310;
     },
     false, true, 10000},
    // At a far link's pace, from forty addresses.
    {"FortyAddressesSendFiveInputsASecond", fortyAddresses(0x7F001000, false, RawGuest::PLAY, 5), false, true, 3000},
    {"FortyAddressesOfThisBuildSendFiveInputsASecond", fortyAddresses(0x7F001100, true, RawGuest::PLAY, 5), false, true,
     3000},
    {"FortyAddressesOfThisBuildFallSilentOnceCaughtUp", fortyAddresses(0x7F001200, true, RawGuest::SILENT, 0)},
};

// ctest shows a case by its name.
void PrintTo(const Attack& a, std::ostream* os) { *os << a.name; }

class AttackTable : public Hosting, public ::testing::WithParamInterface<Attack> {
 protected:
  FakeClock clock;
};

}  // namespace

TEST_P(AttackTable, TheHostKeepsItsPaceAndARealGuestJoins) {
  const Attack& attack = GetParam();
  const uint32_t passes = passesIn(60000);
  std::vector<RawGuest> attackers;
  attack.make(attackers, static_cast<size_t>(snes_saveState(snes, nullptr)) + 6);
  RawGuest real = realGuest();
  // Turned away while another plays, it is back within the line's 6 s.
  if (attack.hostEndsAfterMs) real.retryMs = 3000;
  std::vector<RawGuest*> all{&real};
  for (RawGuest& a : attackers) all.push_back(&a);
  std::vector<PlatSocket> bare;
  uint32_t bareFrom = 0x7F200000;
  testing::internal::CaptureStdout();
  const HostRun run = hostPasses(n, snes, passes, all, kPort, [&] {
    if (attack.hostEndsAfterMs && n->state == NET_PLAYING && n->lock.peer_ip != real.from &&
        FakeClock::now - n->host.joined_ms >= attack.hostEndsAfterMs)
      net_end_partner(n);
    for (PlatSocket c : bare) plat_close(c);
    bare.clear();
    if (!attack.bareConnections) return;
    PlatSocket c = plat_tcp_socket();
    if (plat_bind(c, bareFrom++, 0) && plat_connect(c, 0x7F000001, kPort, 100)) bare.push_back(c);
    else plat_close(c);
  });
  for (PlatSocket c : bare) plat_close(c);
  std::string out = testing::internal::GetCapturedStdout();
  const double progress = run.progress * 1000.0 / 60000;
  const long lines = std::count(out.begin(), out.end(), '\n');
  printf("%s: host progress %.1f frames a second, the real guest joined %d of %d tries, %d attacker connections, "
         "%u joins, %ld log lines\n",
         attack.name, progress, real.joined, real.connections, attackers[0].connections, run.joins, lines);
  if (!attack.hostEndsAfterMs) {
    EXPECT_GE(progress, 40.0) << out.substr(0, 4000);
  }
  if (attack.guestJoins) {
    EXPECT_GE(real.joined, 1) << out.substr(0, 4000);
  }
  // A few lines a second at most, whatever the attackers do.
  EXPECT_LE(lines, 400) << out.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Netplay, AttackTable, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<Attack>& info) { return std::string(info.param.name); });

// ---- the guest of the first handshake: hello, state, lockstep -------------

TEST_F(Hosting, AGuestOfTheFirstHandshakeJoinsAndPlays) {
  // By hand, as that guest does it: the hello, the whole state read with
  // blocking receives, then the lockstep at once (its first input is for
  // the frame after the delay); nothing else.
  constexpr uint32_t kFrames = 40;
  std::atomic<bool> done{false};
  std::atomic<uint32_t> played{0};
  std::atomic<uint16_t> hostsFirst{0xFFFF};
  std::thread guest([&] {
    PlatSocket s = plat_tcp_socket();
    if (!plat_connect(s, 0x7F000001, kPort, 1000)) {
      done = true;
      return;
    }
    plat_set_nonblocking(s, false);
    plat_set_recv_timeout(s, 15000);
    auto recvAll = [&](uint8_t* p, size_t len) {
      for (size_t got = 0, part = 0; got < len; got += part)
        if (plat_recv(s, p + got, len - got, &part) != PLAT_IO_OK) return false;
      return true;
    };
    std::vector<uint8_t> h = hello("QVZ3NET1", 0x12345678);
    size_t sent = 0;
    uint8_t head[5];
    if (plat_send(s, h.data(), h.size(), &sent) == PLAT_IO_OK && recvAll(head, 5) && head[0] == MSG_STATE) {
      std::vector<uint8_t> state(head[1] | head[2] << 8 | head[3] << 16 | static_cast<uint32_t>(head[4]) << 24);
      int delay = recvAll(state.data(), state.size()) ? state[0] : 0;
      // Inputs for frames delay, delay + 1, ...; the host's come back for the
      // same frames, after anything it sends that this guest skips.
      for (uint32_t f = 0; delay && f < kFrames; f++) {
        std::vector<uint8_t> in = inputMsg(f + delay, static_cast<uint16_t>(0x0100 + f));
        if (plat_send(s, in.data(), in.size(), &sent) != PLAT_IO_OK) break;
        if (f + delay < static_cast<uint32_t>(2 * delay)) {
          played++;
          continue;  // frames 0 .. delay - 1 need nothing from the host
        }
        bool got = false;
        while (!got && recvAll(head, 5)) {
          std::vector<uint8_t> body(head[1] | head[2] << 8);
          if (!recvAll(body.data(), body.size())) break;
          if (head[0] == MSG_INPUT && body.size() == 6) {
            got = true;
            if (hostsFirst == 0xFFFF) hostsFirst = static_cast<uint16_t>(body[4] | body[5] << 8);
          }
        }
        if (!got) break;
        played++;
      }
    }
    done = true;
    plat_close(s);
  });
  testing::internal::CaptureStdout();
  uint16_t guestsMask[kFrames + 8] = {};
  Passes run;
  uint32_t t0 = plat_ticks();
  while (!done && plat_ticks() - t0 < 20000) {
    if (n->state == NET_HOST_WAITING && net_host_poll(n, snes) && !run.joinedAt) run.joinedAt = run.frames + 1;
    uint16_t p1 = 0, p2 = 0;
    if (n->state != NET_PLAYING) {
      snes_runFrame(snes);
    } else if (net_next_frame(n, 0x0200, &p1, &p2)) {
      if (n->lock.frame - 1 < kFrames + 8) guestsMask[n->lock.frame - 1] = p2;
      snes_runFrame(snes);
      net_after_frame(n, snes);
    }
    plat_sleep(1);
  }
  guest.join();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(run.joinedAt, 0u) << out;
  EXPECT_EQ(played, kFrames) << out;
  EXPECT_EQ(out.find("dropped"), std::string::npos) << out;
  // Its first input is played at the frame it was for, the host's reach it.
  EXPECT_EQ(guestsMask[3], 0x0100);
  EXPECT_EQ(guestsMask[4], 0x0101);
  EXPECT_EQ(hostsFirst, 0x0200);
}

TEST_F(AttackedHost, TheFirstInputConfirmsOnlyUnderTheBoundsOfTheHash) {
  // As the hash does: after the whole state is acknowledged and within
  // NET_CONFIRM_MS of the time it could have it through a relay; one sent
  // with the hello is refused.
  struct Case {
    const char* what;
    bool withHello;
    uint32_t afterMs;
    bool joins;
    const char* line;
  } cases[] = {
      {"at once", false, 0, true, "online: connected, playing as player 1"},
      {"just inside the bound", false, NET_CONFIRM_MS - 100, true, "online: connected, playing as player 1"},
      {"past the guest's own wait", false, NET_STATE_WAIT_MS, false, "(it did not confirm the game in time)"},
      {"with the hello", true, 0, false, "(it answered before it had the whole game)"},
  };
  uint32_t from = 0x7F000300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawGuest g;
    g.from = from++;
    g.firstInputConfirms = true;
    g.oldInput = c.withHello;
    g.confirmAfterMs = c.afterMs;
    g.then = RawGuest::PLAY;
    g.reconnect = false;
    testing::internal::CaptureStdout();
    const HostRun r = hostPasses(n, snes, passesIn(4000 + c.afterMs), {&g}, kPort);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.joins, c.joins ? 1u : 0u) << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    // A confirmation, however late, is never charged: a late one is a slow
    // line's or a busy PC's.
    if (!c.withHello) {
      EXPECT_FALSE(adm_kept_out(&n->host.admit, g.from, FakeClock::now)) << out;
    }
    if (c.joins) {
      // It played on: the host ran about as many frames as without it.
      EXPECT_EQ(n->state, NET_PLAYING) << out;
      // It played on: the host ran about as many frames as without it, but
      // for its wait at the state's frame (it does not catch up).
      EXPECT_GE(r.frames + r.waited, passesIn(4000 + c.afterMs) * 9 / 10) << out;
      EXPECT_LE(r.waited, passesIn(c.afterMs) + 10) << out;
    }
    net_close(n);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(net_host_listen(n, 0, 3));
    testing::internal::GetCapturedStdout();
    kPort = n->host.port;
  }
}

// ---- an address shared with a stranger ------------------------------------

TEST_F(AttackedHost, AGuestAtTheAddressOfAStrangerWhoStalledJoinsAndMayPause) {
  // A stranger at 127.0.0.1 confirms, sends its first input and falls
  // silent, once. Later a real guest at the same address joins and plays,
  // and pauses 2.5 s (a loaded PC) after 300 frames: under the full bound,
  // it plays on.
  testing::internal::CaptureStdout();
  RawGuest stranger;
  stranger.from = 0x7F000001;
  stranger.reconnect = false;
  const HostRun a = hostPasses(n, snes, passesIn(100000), {&stranger}, kPort);
  RawGuest guest;
  guest.from = 0x7F000001;
  guest.then = RawGuest::PLAY;
  guest.pauseAfter = 300;
  guest.pauseMs = 2500;
  guest.playFrames = 700;
  guest.reconnect = false;
  const HostRun b = hostPasses(n, snes, passesIn(20000), {&guest}, kPort);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(a.joins, 1u) << out;
  EXPECT_EQ(b.joins, 1u) << out;
  EXPECT_EQ(guest.sent, 700u) << out;
  EXPECT_NE(out.find("online: connection lost (partner left)"), std::string::npos) << out;
  // Only the stranger was dropped as silent.
  EXPECT_EQ(out.find("not responding"), out.rfind("not responding")) << out;
}

// ---- who holds the game, and when it ends ----------------------------------

namespace {

struct PaceCase {
  const char* name;
  uint32_t fps;        // the partner's inputs a second (0: none)
  uint32_t playMs;     // at full pace first, this long
  const char* lost;    // the reason the game ends within the minute (null: it goes on)
  const char* title;   // how the status line begins 15 s in ("": the game had ended)
  uint32_t lostAtMs = 0;  // about when it ends
};

const PaceCase kPaces[] = {
    {"ThreeInputsASecond", 3, 0, "the link held the game below 4 frames a second (",
     "online host - player 1 - player 2 holds the game to 3.",
     NET_SLOW_WINDOW_MS},
    {"AnHonestGuestOnABusyPcAt15", 15, 0, nullptr, "online host - player 1 - player 2 holds the game to 15."},
    {"AnHonestGuestAt5", 5, 0, nullptr, "online host - player 1 - player 2 holds the game to 5."},
    {"AnHonestGuestAt33", 33, 0, nullptr, "online host - player 1 - player 2 holds the game to 33."},
    {"AtFullPace", 60, 0, nullptr, "online host - player 1"},
    {"StopsAfterPlayingAWhile", 0, 12000, "partner not responding",
     "online host - player 1 - waiting for player 2's input (", 12000 + NET_SILENCE_MS},
    {"SendsNothing", 0, 0, "partner not responding", "", NET_SILENCE_MS},
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PartnerPace : public ::testing::TestWithParam<PaceCase> {};

}  // namespace

TEST_P(PartnerPace, TheTitleSaysWhoHoldsTheGameAndTooSlowMeansBelowFourFor20s) {
  const PaceCase& c = GetParam();
  FakeClock clock;
  RawPeer r(true, 2);
  uint32_t next = 2, sentAt = FakeClock::now, frames = 0;
  const uint32_t start = FakeClock::now;
  std::string title;
  uint32_t lostAt = 0;
  plat_set_nonblocking(r.peer, true);
  testing::internal::CaptureStdout();
  for (uint32_t k = 0; k < passesIn(60000) && r.n->state == NET_PLAYING; k++) {
    FakeClock::now += kPassMs;
    uint8_t sink[4096];
    size_t got = 0;
    while (plat_recv(r.peer, sink, sizeof sink, &got) == PLAT_IO_OK && got) {
    }
    const uint32_t t = FakeClock::now - start;
    // The partner keeps two inputs ahead of the host at full pace, or
    // sends one each 1000 / fps ms.
    if (t < c.playMs) {
      while (next < frames + 4) sendBytes(r.peer, inputMsg(next++, 0));
    } else if (c.fps && FakeClock::now - sentAt >= 1000 / c.fps) {
      sendBytes(r.peer, inputMsg(next++, 0));
      sentAt += 1000 / c.fps;
    }
    uint16_t p1, p2;
    frames += net_next_frame(r.n, 0, &p1, &p2) ? 1 : 0;
    if (t / kPassMs == 15000 / kPassMs) title = r.n->status;
    if (r.n->state != NET_PLAYING) lostAt = t;
  }
  std::string out = testing::internal::GetCapturedStdout();
  if (c.lost) {
    EXPECT_NE(out.find(std::string("online: connection lost (") + c.lost), std::string::npos) << out;
    EXPECT_NEAR(lostAt, c.lostAtMs, 1000.0);
  } else {
    EXPECT_EQ(r.n->state, NET_PLAYING) << out << " at " << lostAt << " ms";
  }
  EXPECT_EQ(title.rfind(c.title, 0), 0u) << title;
  if (!c.title[0]) {
    EXPECT_EQ(title, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Netplay, PartnerPace, ::testing::ValuesIn(kPaces),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

namespace {

// A partner that plays honestly at the far end of a link, driven a
// millisecond at a time on the test's clock: it runs a frame once it has
// this side's input for it and its own pace allows, and sends its input for
// the frame `delay` on as it starts each one, as a lockstep end does. Each
// message reaches the other end oneWayMs later; a lost one (lossPercent in
// a hundred, fixed by a seed) comes a retransmission later, and the ones
// behind it wait for it, as on a TCP connection. A partner of this build
// answers pings as it reads them, with the share of the last 5 s it waited
// for this side's input, but none it read after a stop of its own (as the
// lockstep does: the answer would be the stop's); one of an earlier build
// skips them.
struct FarPartner {
  struct Msg {
    uint32_t at;  // when it arrives
    uint8_t type;
    uint32_t value;  // the frame of an input, the token of a ping
  };
  PlatSocket s = PLAT_NO_SOCKET;
  int delay = 3;
  double fps = 60.0988;  // its own pace
  double fps2 = 0;       // where non-zero, its pace alternates with this every switchMs
  uint32_t switchMs = 0;
  uint32_t oneWayMs = 0;
  uint32_t lossPercent = 0;
  uint32_t seed = 12345;
  uint32_t startAt = 0;  // its loop starts then (a window that takes a while to open)
  uint32_t stallAt = 0, stallMs = 0;  // from stallAt after its start it stops this long (reads nothing, runs nothing)
  bool answersPings = false;
  std::vector<uint32_t> lateAt;  // the first answer to a ping from each of these (ms into its loop) comes 200 ms late
  uint32_t frame = 0;  // the next frame it runs
  double nextDue = 0;  // when its pace lets it run that
  bool started = false;
  std::vector<uint8_t> in;
  std::vector<Msg> fromUs, toUs;
  uint32_t lastFromUs = 0, lastToUs = 0, lastTick = 0;
  std::vector<bool> have;
  std::deque<uint32_t> waitedAt;  // the ms it spent waiting for this side's input, in the last 5 s

  uint32_t arrival(uint32_t now, uint32_t* last) {
    seed = seed * 1103515245 + 12345;
    uint32_t at = now + oneWayMs + ((seed >> 16) % 100 < lossPercent ? 2 * oneWayMs + 200 : 0);
    *last = std::max(at, *last);
    return *last;
  }
  double paceNow(uint32_t now) const {
    return fps2 && switchMs && (now - startAt) / switchMs % 2 ? fps2 : fps;
  }
  void tick(uint32_t now) {
    uint8_t buf[4096];
    size_t got = 0;
    if (stallMs && now >= startAt + stallAt && now - (startAt + stallAt) < stallMs) return;
    const bool afterStop = lastTick && now - lastTick > 2 * 1000 / 60.0988;
    lastTick = now;
    while (plat_recv(s, buf, sizeof buf, &got) == PLAT_IO_OK && got) in.insert(in.end(), buf, buf + got);
    while (in.size() >= 5) {
      const uint32_t len = in[1] | in[2] << 8;
      if (in.size() < 5 + len) break;
      // A partner of an earlier build takes nothing but inputs from the stream.
      if (len >= 4 && (in[0] == MSG_INPUT || (in[0] == MSG_PING && answersPings && !afterStop)))
        fromUs.push_back({arrival(now, &lastFromUs), in[0], in[5] | in[6] << 8 | in[7] << 16 | uint32_t(in[8]) << 24});
      in.erase(in.begin(), in.begin() + 5 + len);
    }
    for (auto it = fromUs.begin(); it != fromUs.end() && it->at <= now;) {
      if (it->type == MSG_INPUT) {
        if (have.size() <= it->value) have.resize(it->value + 1000);
        have[it->value] = true;
      } else if (it->type == MSG_PING && answersPings) {
        uint32_t at = arrival(now, &lastToUs);
        if (!lateAt.empty() && now >= startAt + lateAt.front()) {
          lateAt.erase(lateAt.begin());
          at = lastToUs = at + 200;
        }
        toUs.push_back({at, MSG_PONG, it->value});
      }
      it = fromUs.erase(it);
    }
    if (now < startAt) return;
    // Its first input goes out as it starts frame 0.
    if (!started) {
      started = true;
      nextDue = now;
      toUs.push_back({arrival(now, &lastToUs), MSG_INPUT, frame + delay});
    }
    const bool mayRun = frame < static_cast<uint32_t>(delay) || (frame < have.size() && have[frame]);
    if (now >= nextDue && !mayRun) waitedAt.push_back(now);
    while (!waitedAt.empty() && now - waitedAt.front() >= 5000) waitedAt.pop_front();
    if (now >= nextDue && mayRun) {
      frame++;
      nextDue = std::max(nextDue + 1000 / paceNow(now), now - 100.0);
      toUs.push_back({arrival(now, &lastToUs), MSG_INPUT, frame + delay});
    }
    while (!toUs.empty() && toUs.front().at <= now) {
      const Msg m = toUs.front();
      toUs.erase(toUs.begin());
      if (m.type == MSG_INPUT) {
        sendBytes(s, inputMsg(m.value, 0));
      } else {
        std::vector<uint8_t> pong(8);
        put32(pong.data(), m.value);
        put32(pong.data() + 4, static_cast<uint32_t>(waitedAt.size() * 1000 / 5000));
        sendBytes(s, message(MSG_PONG, pong));
      }
    }
  }
};

struct LinkCase {
  const char* name;
  bool host;
  double partnerFps;
  uint32_t oneWayMs, lossPercent;
  uint32_t pauseAtMs, pauseMs;  // this side itself stops asking for frames (0: never)
  uint32_t titleAtMs;           // when the title is read
  const char* title;            // how it begins then
  double rate;                  // the rate it names (0: none)
  const char* tail;             // how it ends ("": any way)
  int delay = 3;                // the host's input delay
  bool pings = false;           // the partner is of this build: it answers pings
  int tcpRoundTrip = -1;        // what TCP knows of the round trip (-1: the link's; a relay's own is short)
  uint32_t startAfterMs = 0;    // the partner's loop starts this late
  double fps2 = 0;              // the partner's pace alternates with this every 2 s (0: it does not)
  uint32_t stallAtMs = 0, stallMs = 0;  // the partner stops this long from stallAtMs into its loop
  uint32_t seed = 12345;                // its line's losses
  std::vector<uint32_t> lateAt = {};    // see FarPartner
};

// How a line that names a hold or a wait ends: Esc ends the program, the
// menu's Leave only the online game.
constexpr const char* kQuits = ", Esc quits, Multiplayer > Leave and play offline";

uint32_t g_roundTrip = 0;
int fakeRoundTrip(PlatSocket) { return static_cast<int>(g_roundTrip); }

const LinkCase kLinks[] = {
    // The far friends of the report: 200 ms each way and 3% loss at the
    // default delay, and a farther one at 6 frames a second, play on, and
    // the title names the delay that covers the round trip.
    {"AFriend200msAwayWith3PercentLoss", true, 60.0988, 200, 3, 0, 0, 30000,
     "online host - player 1 - the link holds the game to ", 12, "; input delay 14 would help (Host dialog, --delay)"},
    {"AGuest450msAwayWith3PercentLoss", false, 60.0988, 450, 3, 0, 0, 30000,
     "online guest - player 2 - the link holds the game to ", 5.5, "; the host's input delay 29 would help"},
    // At the delay the title named, the round trip takes all of it but the
    // frame to spare, so each resent packet still holds the game: the link,
    // not the partner, which sends every input at once.
    {"AFriend200msAwayAtTheDelayThatCoversTheRoundTrip", true, 60.0988, 200, 3, 0, 0, 30000,
     "online host - player 1 - the link holds the game to ", 36, kQuits, 14},
    {"AGuest200msAwayAtTheDelayThatCoversTheRoundTrip", false, 60.0988, 200, 3, 0, 0, 30000,
     "online guest - player 2 - the link holds the game to ", 36, kQuits, 14},
    // Two sound clocks: the faster side waits for every input, at full pace.
    {"APartnerAFewMsSlowerAFrame", true, 59.5, 2, 0, 0, 0, 15000, "online host - player 1", 0, ""},
    // A partner that really holds the game: its true rate, over 51.2.
    {"APartnerAt53", true, 53, 2, 0, 0, 0, 15000, "online host - player 1 - player 2 holds the game to ", 53,
     kQuits},
    {"APartnerAt30", true, 30, 2, 0, 0, 0, 15000, "online host - player 1 - player 2 holds the game to ", 30,
     kQuits},
    // This side stops for 2 s while it waits for an input (a dialog, a
    // dragged window): not the partner's doing.
    {"ThisSidePausedWhileWaiting", false, 59.5, 5, 0, 10000, 2000, 13000, "online guest - player 2", 0, ""},
    // A relay that delays each way 100 ms: TCP's round trip is the relay's
    // own, the pings' the whole way's.
    {"AFriendThroughARelayThatDelays", true, 60.0988, 100, 0, 0, 0, 15000,
     "online host - player 1 - the link holds the game to ", 36, "; input delay 8 would help (Host dialog, --delay)", 3,
     true, 1},
    {"AGuestThroughARelayThatDelays", false, 60.0988, 100, 0, 0, 0, 15000,
     "online guest - player 2 - the link holds the game to ", 36, "; the host's input delay 8 would help", 3, true, 1},
    // At the delay that covers the round trip alone, the resends of a lossy
    // link hold the game: both sides wait for each other, and the delay
    // named covers a resend's round trip too.
    {"AtTheDelayOfTheRoundTripTheResendsAreTheLinks", true, 60.0988, 100, 1, 0, 0, 30000,
     "online host - player 1 - the link holds the game to ", 50, "; input delay 26 would help (Host dialog, --delay)", 8,
     true},
    {"AtALongerDelayTheResendsAreStillTheLinksOnTheHost", true, 60.0988, 100, 2, 0, 0, 30000,
     "online host - player 1 - the link holds the game to ", 55, "", 14, true},
    {"AtALongerDelayTheResendsAreStillTheLinksOnTheGuest", false, 60.0988, 100, 2, 0, 0, 30000,
     "online guest - player 2 - the link holds the game to ", 55, "", 14, true},
    // A partner of this build that really holds the game waits for nothing:
    // its own rate.
    {"APartnerOfThisBuildAt40", true, 40, 2, 0, 0, 0, 15000, "online host - player 1 - player 2 holds the game to ", 40,
     kQuits, 3, true},
    // The partner's program stops 5 s (paused, its PC busy) on a line 50 ms
    // each way, where delay 3 falls just short of the round trip: a second
    // after, the game's pace is the partner's doing, not the link's, however
    // far the line, and more input delay would not help. The same for a
    // partner of an earlier build, whose link only TCP knows, and for the
    // host's stop as its guest tells it.
    {"APartnerThatStops5sOnALine50msAway", true, 60.0988, 50, 0, 0, 0, 16000,
     "online host - player 1 - player 2 holds the game to ", 12, kQuits, 3, true, -1, 0, 0, 10000, 5000},
    {"AnEarlierBuildsPartnerThatStops5sOnALine50msAway", true, 60.0988, 50, 0, 0, 0, 16000,
     "online host - player 1 - player 2 holds the game to ", 12, kQuits, 3, false, -1, 0, 0, 10000, 5000},
    {"AHostThatStops5sOnALine50msAway", false, 60.0988, 50, 0, 0, 0, 16000,
     "online guest - player 2 - player 1 holds the game to ", 12, kQuits, 3, true, -1, 0, 0, 10000, 5000},
    {"APartnerThatStops5sOnALine5msAway", true, 60.0988, 5, 0, 0, 0, 16000,
     "online host - player 1 - player 2 holds the game to ", 12, kQuits, 3, true, -1, 0, 0, 10000, 5000},
    // The join itself: the guest's window takes 0.6 s to open, then it plays
    // at full pace. Nothing is said of it then or after.
    {"TheGuestsFirstInputComes600msLate", true, 60.0988, 2, 0, 0, 0, 3000, "online host - player 1", 0, "", 3, true, -1,
     600},
    {"TheGuestsFirstInputCame600msLate", true, 60.0988, 2, 0, 0, 0, 4000, "online host - player 1", 0, "", 3, true, -1,
     600},
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PartnerLink : public ::testing::TestWithParam<LinkCase> {};

}  // namespace

// What one run of a link case shows: the status at the case's moment, the
// frames run, and how often the status went from the plain line to one
// naming a hold or back.
struct LinkRun {
  std::string title, out;
  std::vector<std::pair<uint32_t, std::string>> titles;  // each line the status showed, from when
  std::vector<uint32_t> ranAt;  // when each frame ran
  NetState state;
  uint32_t pausedAt = 0;
  int switches = 0;
};

LinkRun runLink(const LinkCase& c, int delay) {
  LinkRun run;
  FakeClock clock;
  RawPeer r(c.host, delay);
  g_roundTrip = c.tcpRoundTrip >= 0 ? c.tcpRoundTrip : 2 * c.oneWayMs;
  r.n->lock.round_trip = fakeRoundTrip;
  plat_set_nonblocking(r.peer, true);
  FarPartner partner;
  partner.s = r.peer;
  partner.delay = delay;
  partner.fps = c.partnerFps;
  partner.fps2 = c.fps2;
  partner.switchMs = 2000;
  partner.oneWayMs = c.oneWayMs;
  partner.lossPercent = c.lossPercent;
  partner.answersPings = c.pings;
  partner.stallAt = c.stallAtMs;
  partner.stallMs = c.stallMs;
  partner.seed = c.seed;
  partner.lateAt = c.lateAt;
  const uint32_t start = FakeClock::now;
  partner.startAt = start + c.startAfterMs;
  double due = start;  // this side's own pace: the clock's
  bool lastRan = true, held = false;
  testing::internal::CaptureStdout();
  for (uint32_t t = 0; t < 40000 && r.n->state == NET_PLAYING; t++) {
    FakeClock::now = start + t;
    partner.tick(FakeClock::now);
    if (c.pauseMs && !run.pausedAt && t >= c.pauseAtMs && !lastRan) run.pausedAt = t;
    const bool paused = run.pausedAt && t < run.pausedAt + c.pauseMs;
    if (!paused && FakeClock::now >= due) {
      uint16_t p1, p2;
      lastRan = net_next_frame(r.n, 0, &p1, &p2);
      if (lastRan) {
        due = std::max(due + 1000 / 60.0988, FakeClock::now - 100.0);
        run.ranAt.push_back(t);
      }
    }
    if (t == c.titleAtMs) run.title = r.n->status;
    if (run.titles.empty() || run.titles.back().second != r.n->status) run.titles.push_back({t, r.n->status});
    const bool holds = strstr(r.n->status, " holds the game to ") != nullptr;
    run.switches += holds != held;
    held = holds;
  }
  run.out = testing::internal::GetCapturedStdout();
  run.state = r.n->state;
  return run;
}

// The frames a second that ran in the 5 s before `at`.
double rateBefore(const LinkRun& run, uint32_t at) {
  return std::count_if(run.ranAt.begin(), run.ranAt.end(), [&](uint32_t t) { return t <= at && t + 5000 >= at; }) /
         5.0;
}

TEST_P(PartnerLink, AnHonestPartnerPlaysOnAndTheTitleSaysWhatHoldsTheGame) {
  const LinkCase& c = GetParam();
  const LinkRun run = runLink(c, c.delay);
  const std::string& title = run.title;
  EXPECT_EQ(run.state, NET_PLAYING) << run.out;
  if (c.pauseMs) {
    EXPECT_NE(run.pausedAt, 0u);
  }
  EXPECT_EQ(title.rfind(c.title, 0), 0u) << title;
  if (c.rate) {
    // The rate the title names is the one that ran in the 5 s before.
    const double ran = rateBefore(run, c.titleAtMs);
    const double shown = atof(title.c_str() + strlen(c.title));
    EXPECT_NEAR(shown, ran, ran * 0.03 + 0.1) << title;
    EXPECT_NEAR(shown, c.rate, c.rate * 0.4) << title;
    EXPECT_EQ(title.substr(title.size() - std::min(title.size(), strlen(c.tail))), c.tail) << title;
  } else {
    EXPECT_EQ(title, c.title);
  }
}

INSTANTIATE_TEST_SUITE_P(Netplay, PartnerLink, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The delay the title names is one that brings the game to full pace: the
// same link hosted again at it runs 60 frames a second and the title names
// nothing.
TEST(PartnerLinkAdvice, TheDelayNamedBringsTheGameToFullPace) {
  const LinkCase links[] = {
      {"ARelayThatDelays100msEachWay", true, 60.0988, 100, 0, 0, 0, 15000, "", 0, "", 3, true, 1},
      {"ALink30msAwayWith1PercentLoss", true, 60.0988, 30, 1, 0, 0, 30000, "", 0, "", 3, true},
      {"AGuestOnALink30msAwayWith1PercentLoss", false, 60.0988, 30, 1, 0, 0, 30000, "", 0, "", 3, true},
  };
  for (const LinkCase& c : links) {
    SCOPED_TRACE(c.name);
    const LinkRun first = runLink(c, c.delay);
    const char* named = strstr(first.title.c_str(), "input delay ");
    ASSERT_NE(named, nullptr) << first.title;
    const int delay = atoi(named + strlen("input delay "));
    EXPECT_GT(delay, c.delay) << first.title;
    const LinkRun again = runLink(c, delay);
    EXPECT_EQ(again.title, c.host ? "online host - player 1" : "online guest - player 2") << "at delay " << delay;
    EXPECT_GT(rateBefore(again, c.titleAtMs), 59.5) << "at delay " << delay;
  }
}

// A link that holds the game below the floor is dropped with the words that
// name it and the input delay that would help, on either side (the host sets
// it for both): the same link hosted again at that delay plays on, above the
// floor. 1,100 ms away each way at the default delay runs 3.7 frames a
// second, and 30, the longest delay, is named; 300 ms away with 40% of the
// packets resent, at delay 1, 2.1, and the round trip its resends make
// names 23.
TEST(PartnerLinkAdvice, TheFloorsDropNamesTheDelayThatWouldHelp) {
  struct Floor {
    const char* name;
    bool host;
    uint32_t oneWayMs, lossPercent;
    int delay;
    const char* help;  // how the words of the drop end
  } floors[] = {
      {"TheHost1100msAway", true, 1100, 0, 3, "); input delay 30 would help)"},
      {"TheGuest1100msAway", false, 1100, 0, 3, "); input delay 30 would help)"},
      // A link that resends this often needs the largest delay the game takes, as its title names.
      {"TheHost300msAwayWith40PercentLoss", true, 300, 40, 1, "); input delay 30 would help)"},
  };
  for (const Floor& f : floors) {
    SCOPED_TRACE(f.name);
    const LinkCase c{f.name, f.host, 60.0988, f.oneWayMs, f.lossPercent, 0, 0, 30000, "", 0, "", f.delay, true};
    const LinkRun slow = runLink(c, f.delay);
    const std::string lost = "connection lost (the link held the game below 4 frames a second (";
    const size_t at = slow.out.find(lost);
    ASSERT_NE(at, std::string::npos) << slow.out;
    const size_t end = slow.out.find(") - continuing single-player", at);
    ASSERT_NE(end, std::string::npos) << slow.out;
    const std::string words = slow.out.substr(at, end + 1 - at);
    EXPECT_EQ(words.substr(words.size() - std::min(words.size(), strlen(f.help))), f.help) << words;
    const int delay = atoi(words.c_str() + words.rfind("input delay ") + strlen("input delay "));
    const LinkRun again = runLink(c, delay);
    EXPECT_EQ(again.state, NET_PLAYING) << "at delay " << delay << "\n" << again.out;
    EXPECT_GE(again.ranAt.size(), 40000 / 1000 * NET_SLOW_MIN_FPS) << "at delay " << delay;
  }
}

// A partner whose pace goes to and fro about the rate where a hold is named
// (52.5 and 55.5 frames a second, 2 s each): the line names the hold once
// and keeps it, rather than going back and forth with each crossing.
TEST(PartnerLinkAdvice, APaceAboutTheBoundDoesNotMakeTheLineGoBackAndForth) {
  for (bool thisBuild : {false, true}) {
    LinkCase c{"", true, 52.5, 2, 0, 0, 0, 30000, "", 0, "", 3, thisBuild};
    c.fps2 = 55.5;
    const LinkRun run = runLink(c, c.delay);
    EXPECT_NE(run.title.find("player 2 holds the game to 5"), std::string::npos) << run.title;
    EXPECT_LE(run.switches, 2) << (thisBuild ? "a partner of this build" : "a partner of an earlier build");
  }
}

// The delay a line names: the number, NET_MAX_DELAY + 1 for "no input
// delay brings it to full pace", 0 where the link is named without one, -1
// where the link is not named.
int delayNamed(const std::string& title) {
  if (title.find("the link holds the game to ") == std::string::npos) return -1;
  if (title.find("no input delay brings it to full pace") != std::string::npos) return NET_MAX_DELAY + 1;
  const size_t at = title.find("input delay ");
  return at == std::string::npos ? 0 : atoi(title.c_str() + at + strlen("input delay "));
}

// Both sides of one link name the same delay at the same moment: each
// side's pings meet other resends, but the delay named stands on what both
// measure alike (the link's usual round trip, the game's pace, the delay),
// not on the longest answer one side happened to get.
TEST(PartnerLinkAdvice, BothSidesOfALinkNameTheSameDelay) {
  struct Link {
    const char* what;
    uint32_t oneWayMs, lossPercent;
    int delay;
    int named;  // what both sides name (0: no delay, whether the link is named or not)
  } links[] = {
      {"200 ms round trip, 1% loss, delay 8", 100, 1, 8, 26},
      {"200 ms round trip, 3% loss, delay 3", 100, 3, 3, 26},
      {"200 ms round trip, 3% loss, delay 8", 100, 3, 8, 26},
      {"200 ms round trip, no loss, delay 3", 100, 0, 3, 8},
      {"60 ms round trip, 3% loss, delay 3", 30, 3, 3, 15},
      // Beyond what the game takes: the largest it takes.
      {"300 ms round trip, 2% loss, delay 3", 150, 2, 3, NET_MAX_DELAY},
      {"400 ms round trip, 1% loss, delay 3", 200, 1, 3, NET_MAX_DELAY},
      {"1000 ms round trip, no loss, delay 3", 500, 0, 3, NET_MAX_DELAY},
      {"200 ms round trip, 3% loss, delay 26", 100, 3, 26, 0},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.what);
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      LinkCase host{"", true, 60.0988, l.oneWayMs, l.lossPercent, 0, 0, 30000, "", 0, "", l.delay, true};
      LinkCase guest = host;
      guest.host = false;
      host.seed = seed * 7919;
      guest.seed = seed * 104729 + 1;
      const LinkRun h = runLink(host, l.delay), g = runLink(guest, l.delay);
      EXPECT_EQ(std::max(delayNamed(h.title), 0), l.named) << h.title;
      EXPECT_EQ(std::max(delayNamed(g.title), 0), l.named) << g.title;
    }
  }
}

namespace {

// Two lockstep ends of this build joined by a line of the test's making,
// driven a millisecond at a time on the test's clock: each way, a message
// comes oneWayMs later (and after the bytes before it, at bytesPerMs); a lost
// one (lossPercent in a hundred, by a seed) comes a retransmission later, and
// the ones behind it wait for it, as on a TCP connection. Each end asks for
// its frames at 60 a second, as a play loop does, and on a busy machine
// stops now and then for 20 to 99 ms (a stop begins in one ms of 100).
struct TwoEnds {
  struct Way {
    PlatSocket from, to;
    std::vector<uint8_t> in;
    std::deque<std::pair<uint32_t, std::vector<uint8_t>>> on;  // when each message comes, and it
    uint32_t last = 0, free = 0;
    bool cutHeld = false;  // a message is held by the cut
  };
  uint32_t oneWayMs = 100, lossPercent = 0, seed = 1;
  double bytesPerMs = 0;  // 0: no limit
  bool busy = false;
  int stopEnd = -1;                 // this end's program stops (asks for no frame) ...
  uint32_t stopAtMs = 0, stopMs = 0;  // ... from stopAtMs into the game, this long
  uint32_t cutAtMs = 0, cutMs = 0;    // the line carries nothing from cutAtMs into the game, this long (0: never)
  uint32_t riseAtMs = 0, risenOneWayMs = 0;  // from riseAtMs into the game, the line takes this long each way ...
  uint32_t fallAtMs = 0;                     // ... until fallAtMs (0: to the end)
  uint32_t begin = 0;                        // when the game began, on the test's clock
  // With runningClock(), the clock moves on a millisecond within each end's call, after its first
  // read, as a real one may between the call's start and a message it reads.
  static inline int reads = -1;  // the reads in the call so far (-1: the clock stands in a call)
  static uint32_t runningRead() { return FakeClock::now + (reads >= 0 && reads++ > 0 ? 1 : 0); }
  static void runningClock() { reads = 0, net_clock = runningRead; }
  Net* ends[2] = {new Net{}, new Net{}};
  Way ways[2];
  PlatSocket relay[2];

  // newcomer: the host's partner is a newcomer of its admission, its reserve full.
  explicit TwoEnds(int delay, bool newcomer = false) {
    for (int i = 0; i < 2; i++) {
      int sv[2];
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
      ends[i]->host.listen_sock = PLAT_NO_SOCKET;
      const bool host = i == 0;
      net_begin_lockstep(ends[i], NetStarted{sv[0], host, delay, nullptr, 0, 0, host && newcomer,
                                             bucket_full(BUCKET_RESERVE, FakeClock::now)});
      relay[i] = sv[1];
      plat_set_nonblocking(relay[i], true);
    }
    ways[0].from = ways[1].to = relay[0];
    ways[1].from = ways[0].to = relay[1];
  }
  ~TwoEnds() {
    reads = -1;
    for (int i = 0; i < 2; i++) {
      net_close(ends[i]);
      plat_close(relay[i]);
      delete ends[i];
    }
  }
  uint32_t random() {
    seed = seed * 1103515245 + 12345;
    return seed >> 16;
  }
  void carry(Way& w, uint32_t now) {
    uint8_t buf[4096];
    size_t got = 0;
    while (plat_recv(w.from, buf, sizeof buf, &got) == PLAT_IO_OK && got) w.in.insert(w.in.end(), buf, buf + got);
    while (w.in.size() >= 5) {
      const size_t len = 5 + (w.in[1] | w.in[2] << 8 | w.in[3] << 16 | size_t(w.in[4]) << 24);
      if (w.in.size() < len) break;
      uint32_t at = now;
      const bool risen = risenOneWayMs && now - begin >= riseAtMs && (!fallAtMs || now - begin < fallAtMs);
      const uint32_t oneWay = risen ? risenOneWayMs : oneWayMs;
      if (bytesPerMs > 0) at = w.free = std::max(w.free, now) + static_cast<uint32_t>(std::ceil((len + 40) / bytesPerMs));
      at += oneWay + (random() % 100 < lossPercent ? 2 * oneWay + 200 : 0);
      // What would be on the line while it is cut goes on once it is whole again, as TCP resends
      // it: the first segment alone, the rest once that is acknowledged, a round trip later.
      const uint32_t cutFrom = begin + cutAtMs, cutTo = cutFrom + cutMs;
      if (cutMs && at > cutFrom && now < cutTo) at = std::max(at, cutTo + (std::exchange(w.cutHeld, true) ? 3 : 1) * oneWay);
      w.last = std::max(w.last, at);
      w.on.emplace_back(w.last, std::vector<uint8_t>(w.in.begin(), w.in.begin() + len));
      w.in.erase(w.in.begin(), w.in.begin() + len);
    }
    while (!w.on.empty() && w.on.front().first <= now) {
      sendBytes(w.to, w.on.front().second);
      w.on.pop_front();
    }
  }
  // What both ends showed: their titles at each of `at`, and when their
  // frames ran.
  struct Seen {
    std::vector<uint32_t> at;
    std::vector<std::string> titles[2];
    std::vector<uint32_t> ranAt[2];
  };
  // Plays until `to`, the titles looked at from `from` every `step` ms (what
  // the ends print is not shown).
  Seen titlesEvery(uint32_t from, uint32_t to, uint32_t step) {
    Seen seen;
    for (uint32_t t = from; t <= to; t += step) seen.at.push_back(t);
    testing::internal::CaptureStdout();
    play(seen.at.back() + 1, seen.at, seen.titles, seen.ranAt);
    testing::internal::GetCapturedStdout();
    return seen;
  }
  // Plays ms milliseconds; titles[i] receives end i's status at each of
  // `at`, ranAt[i] when its frames ran.
  void play(uint32_t ms, const std::vector<uint32_t>& at, std::vector<std::string> titles[2],
            std::vector<uint32_t> ranAt[2]) {
    const uint32_t start = FakeClock::now;
    if (!begin) begin = start;
    double due[2] = {double(start), double(start)};
    uint32_t stopUntil[2] = {0, 0};
    bool lastRan[2] = {true, true};
    for (uint32_t t = 0; t < ms && ends[0]->state == NET_PLAYING && ends[1]->state == NET_PLAYING; t++) {
      FakeClock::now = start + t;
      for (Way& w : ways) carry(w, FakeClock::now);
      for (int i = 0; i < 2; i++) {
        if (busy && FakeClock::now >= stopUntil[i] && random() % 100 == 0)
          stopUntil[i] = FakeClock::now + 20 + random() % 80;
        if (FakeClock::now < stopUntil[i] || (lastRan[i] && FakeClock::now < due[i])) continue;
        if (i == stopEnd && t >= stopAtMs && t < stopAtMs + stopMs) continue;
        uint16_t p1, p2;
        if (reads >= 0) reads = 0;
        lastRan[i] = net_next_frame(ends[i], 0, &p1, &p2);
        if (lastRan[i]) {
          due[i] = std::max(due[i] + 1000 / 60.0988, FakeClock::now - 100.0);
          ranAt[i].push_back(t);
        }
      }
      for (int i = 0; i < 2; i++)
        if (std::find(at.begin(), at.end(), t) != at.end()) titles[i].push_back(ends[i]->status);
    }
  }
};

}  // namespace

// Both programs of a clean far link, each on a busy machine: their own
// stops, short or long, are no resends of the link, and both windows name
// the delay of the link's round trip, the same one, all the time.
TEST(PartnerLinkAdvice, BothEndsOnBusyMachinesNameTheSameDelay) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    FakeClock clock;
    TwoEnds link(3);
    link.seed = seed;
    link.busy = true;
    const auto [at, titles, ranAt] = link.titlesEvery(10000, 40000, 1000);
    ASSERT_EQ(titles[0].size(), at.size());
    for (size_t k = 0; k < at.size(); k++) {
      SCOPED_TRACE(testing::Message() << at[k] << " ms");
      EXPECT_EQ(delayNamed(titles[0][k]), 8) << titles[0][k];
      EXPECT_EQ(delayNamed(titles[1][k]), 8) << titles[1][k];
    }
  }
}

// A link is said to resend only when 8 in 100 of the answers came a resend
// late: on a clean link 200 ms round, a few late
// answers (a passing queue, a busy relay) leave the delay named at what the
// round trip needs, the same through the game; every other one late makes
// it one that covers a resend.
TEST(PartnerLinkAdvice, AFewLateAnswersLeaveTheDelayNamedAsItWas) {
  const struct {
    const char* what;
    std::vector<uint32_t> lateAt;
    int named;
  } cases[] = {
      {"none late", {}, 8},
      {"one late", {12000}, 8},
      {"three late", {12000, 18000, 24000}, 8},
      {"five late", {11000, 14000, 18000, 21000, 24000}, 8},
      {"every other one late", {}, 26},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    LinkCase c{"", true, 60.0988, 100, 0, 0, 0, 30000, "", 0, "", 3, true};
    c.lateAt = k.lateAt;
    if (k.named == 26)
      for (uint32_t t = 1000; t < 40000; t += 500) c.lateAt.push_back(t);
    const LinkRun run = runLink(c, c.delay);
    EXPECT_EQ(delayNamed(run.title), k.named) << run.title;
    // From the first named on, every line that names the link names that delay.
    for (const auto& [at, line] : run.titles)
      if (at >= 12000 && delayNamed(line) >= 0) {
        EXPECT_EQ(delayNamed(line), k.named) << "at " << at << " ms: " << line;
      }
  }
}

// The input delay a link's round trips call for rises at once, falls only
// by more than one, and covers resends from 8 in 100 of the answers late, no
// longer below 6 in 100. A frame is 16.64 ms, so the two sides move a pair
// of frames on each 33.3 ms: a 200 ms round trip takes 6.01 pairs, so 7
// frames each, 8 with the one to spare; a resend on it too (200 ms more each
// way, half of one again) is a round of 200 + 600 = 800 ms: 24.04 pairs, so
// 25 frames, 26 with the one to spare.
TEST(PartnerLinkAdvice, TheNeedRisesAtOnceAndFallsOnlyByMoreThanOne) {
  const int plain = 8, resent = 26;  // a 200 ms round trip, without and with a resend
  const struct {
    int rtt, late, was, need;
  } cases[] = {
      {200, 0, 0, plain},                       // the first figure
      {200, 0, plain + 1, plain + 1},           // a step lower stands
      {200, 0, plain + 2, plain},               // two steps lower falls
      {200, 0, plain - 1, plain},               // higher rises at once
      {200, NET_RESENDS_ON - 1, plain, plain},  // a few late answers
      {200, NET_RESENDS_ON, plain, resent},     // enough late: the link resends
      {200, NET_RESENDS_OFF, resent, resent},   // and goes on resending until ...
      {200, NET_RESENDS_OFF - 1, resent, plain},  // ... fewer are late than the bound to stop
      // The edge of a pair: 199 ms is 5.98 pairs (6 frames, 7 to spare), 201 ms 6.04 (8 as 200 ms).
      {199, 0, 0, 7},
      {201, 0, 0, 8},
      {60, 0, 0, 3},  // 1.8 pairs: 2 frames, 3
      {2400, 0, 0, 74},  // 72.1 pairs: 73 frames, 74 (more than the game takes)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rtt << " ms, " << c.late << "% late, was " << c.was);
    EXPECT_EQ(net_link_need(c.rtt, c.late, c.was), c.need);
  }
}

// Both programs of this build on one line, each with its own pings: through
// the whole game, every title of either that names the link (a wait of a
// second or more on a lossy line is said as such) names one delay, the
// same on both, the one nearest full pace (a line 500 ms each
// way needs 31: the largest the game takes is named), and at that delay the
// line plays at 57 frames a second or more where any delay brings it there.
TEST(PartnerLinkAdvice, BothEndsNameOneDelayTheWholeGame) {
  const struct {
    const char* what;
    uint32_t oneWayMs, lossPercent;
    int named;
    double pace;  // the least at the delay named, 15 to 40 s in
  } lines[] = {
      {"100 ms each way", 100, 0, 8, 59.5},
      {"200 ms each way", 200, 0, 14, 59.5},
      {"500 ms each way", 500, 0, NET_MAX_DELAY, 57},
      {"100 ms each way, 3% loss", 100, 3, 26, 57},
      {"200 ms each way, 3% loss", 200, 3, NET_MAX_DELAY, 45},
  };
  std::vector<uint32_t> at;
  for (uint32_t t = 10000; t <= 40000; t += 500) at.push_back(t);
  for (const auto& l : lines) {
    SCOPED_TRACE(l.what);
    auto run = [&](int delay, std::vector<std::string> titles[2]) {
      FakeClock clock;
      TwoEnds link(delay);
      link.oneWayMs = l.oneWayMs;
      link.lossPercent = l.lossPercent;
      std::vector<uint32_t> ranAt[2];
      testing::internal::CaptureStdout();
      link.play(40001, at, titles, ranAt);
      testing::internal::GetCapturedStdout();
      return std::count_if(ranAt[0].begin(), ranAt[0].end(), [](uint32_t t) { return t >= 15000; }) / 25.0;
    };
    std::vector<std::string> titles[2];
    run(3, titles);
    ASSERT_EQ(titles[0].size(), at.size());
    int namings = 0;
    for (size_t k = 0; k < at.size(); k++) {
      SCOPED_TRACE(testing::Message() << at[k] << " ms");
      for (int i = 0; i < 2; i++) {
        if (delayNamed(titles[i][k]) < 0) continue;
        EXPECT_EQ(delayNamed(titles[i][k]), l.named) << titles[i][k];
        namings++;
      }
    }
    EXPECT_GT(namings, static_cast<int>(at.size()));
    std::vector<std::string> again[2];
    EXPECT_GE(run(l.named, again), l.pace) << "at delay " << l.named;
  }
}

// A line cut 5 s (both ways, as a cable pulled and put back) while the game
// runs: during the cut both ends wait, and after it the titles of both
// name the delay they named before it, the one the line as it is needs: a
// cut is no resend and no longer round trip, nor a partner's stop: it is
// named as the link's stop, whole, also where the first answer after it is
// to a ping of its start. A link's line that names no delay says how far
// the link holds the game below full pace; at full pace it goes.
TEST(PartnerLinkAdvice, ACutLeavesTheDelayNamedAsItWasOnBothEnds) {
  const struct {
    const char* what;
    uint32_t oneWayMs;
    int named;  // what both name before and after (0: no delay)
  } lines[] = {
      {"60 ms round trip", 30, 0},   // delay 3 covers it: 6 frames are 100 ms
      {"200 ms round trip", 100, 8},  // 6.01 pairs of frames: 7 each, 8 with one to spare
  };
  for (const auto& l : lines) {
    for (uint32_t cutAt : {15000u, 15130u, 15260u}) {
      SCOPED_TRACE(testing::Message() << l.what << ", cut at " << cutAt << " ms");
      FakeClock clock;
      TwoEnds link(3);
      link.oneWayMs = l.oneWayMs;
      link.cutAtMs = cutAt, link.cutMs = 5000;
      const auto [at, titles, ranAt] = link.titlesEvery(10000, 45000, 250);
      ASSERT_EQ(titles[1].size(), at.size());
      int cutNamed[2] = {0, 0};
      for (size_t k = 0; k < at.size(); k++) {
        SCOPED_TRACE(testing::Message() << at[k] << " ms");
        for (int i = 0; i < 2; i++) {
          const std::string& t = titles[i][k];
          const bool partner = t.find(" holds the game to ") != std::string::npos && delayNamed(t) < 0;
          EXPECT_FALSE(partner) << t;
          // The cut is named as one, whole, on both sides, until it leaves the 5 s looked at.
          if (t.find("the link stopped for ") != std::string::npos) {
            EXPECT_NE(t.find("the link stopped for 5 s, then went on"), std::string::npos) << t;
            cutNamed[i]++;
          }
          // A line that held nothing before holds nothing after: the cut is no link's hold.
          if (!l.named && at[k] >= cutAt + 5000 + 1000 && at[k] <= cutAt + 5000 + NET_PACE_WINDOW_MS - 1000) {
            EXPECT_EQ(t.find(" holds the game to "), std::string::npos) << t;
          }
          // Once the game runs at its full 60 frames a second again, nothing holds it.
          if (delayNamed(t) == 0) {
            EXPECT_LT(atof(t.c_str() + t.find("holds the game to ") + strlen("holds the game to ")), 60.0) << t;
          }
          if (delayNamed(t) > 0) {
            EXPECT_EQ(delayNamed(t), l.named) << t;
          }
          // Within seconds of the cut's end, the plain line again or the delay named before.
          if (at[k] >= cutAt + 5000 + NET_PACE_WINDOW_MS + 1000) {
            if (l.named) {
              EXPECT_EQ(delayNamed(t), l.named) << t;
            } else {
              EXPECT_LE(delayNamed(t), 0) << t;
            }
          }
        }
      }
      EXPECT_GT(cutNamed[0], 0) << "the host never named the cut";
      EXPECT_GT(cutNamed[1], 0) << "the guest never named the cut";
    }
  }
}

// A cut of 5 s on a near line and on a far one, each end's clock moving on
// within its calls as a real one does, and TCP's own round trip (which
// counts its resent segments, a cut's whole) above the pings' and far above
// it after the cut: both ends name the delay they named before the cut, the
// one the pings' round trip calls for (none where the game's covers it).
// And a near line that is far for 10 s: the delay it needed then is named,
// and once the game runs at 57 frames a second or more, no delay is named
// as helping, on either side.
TEST(PartnerLinkAdvice, AfterACutTheDelayNamedIsTheOneBeforeItAndNoneAtAPlayedPace) {
  static int tcpBefore, tcpAfter;  // TCP's round trip, as the kernel reports it, before 15 s and from then on
  static uint32_t changeAt;
  const struct {
    const char* what;
    uint32_t oneWayMs;
    bool cut;                 // a 5 s cut 15 s into the game; else 150 ms each way from 15 to 25 s
    int tcpBefore, tcpAfter;  // TCP's round trip before 15 s and from then on
    int named;                // what both name (0: no delay; -1: not one)
  } lines[] = {
      {"30 ms round trip, TCP's 70", 15, true, 70, 70, 0},
      {"30 ms round trip, TCP's 70, then 600 after the cut", 15, true, 70, 600, 0},
      {"200 ms round trip, TCP's 260", 100, true, 260, 260, 8},
      {"120 ms round trip, TCP's 160", 60, true, 160, 160, 0},
      {"30 ms round trip, 300 ms for 10 s", 15, false, 40, 40, -1},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.what);
    FakeClock clock;
    TwoEnds link(3);
    TwoEnds::runningClock();
    for (Net* end : link.ends)
      end->lock.round_trip = [](PlatSocket) { return FakeClock::now < changeAt ? tcpBefore : tcpAfter; };
    link.oneWayMs = l.oneWayMs;
    if (l.cut) link.cutAtMs = 15000, link.cutMs = 5000;
    if (!l.cut) link.riseAtMs = 15000, link.risenOneWayMs = 150, link.fallAtMs = 25000;
    tcpBefore = l.tcpBefore, tcpAfter = l.tcpAfter, changeAt = FakeClock::now + 15000;
    const auto [at, titles, ranAt] = link.titlesEvery(1000, 50000, 250);
    ASSERT_EQ(titles[1].size(), at.size());
    int helped = 0;
    for (size_t k = 0; k < at.size(); k++) {
      for (int i = 0; i < 2; i++) {
        const std::string& t = titles[i][k];
        SCOPED_TRACE(testing::Message() << at[k] << " ms, " << (i ? "the guest" : "the host") << ": " << t);
        if (delayNamed(t) > 0 && l.named >= 0) {
          EXPECT_EQ(delayNamed(t), l.named);
        }
        const size_t shown = t.find("the link holds the game to ");
        if (t.find(" would help") != std::string::npos) {
          ASSERT_NE(shown, std::string::npos);
          EXPECT_LT(atof(t.c_str() + shown + strlen("the link holds the game to ")), NET_CLEAR_FPS);
          helped++;
        }
      }
    }
    if (l.named) {
      EXPECT_GT(helped, 0) << "no delay was named";
    }
  }
}

// A far line played at the delay its title named, 3 minutes: the advice
// line, once named, stays or stays away; it does not come and go every few
// seconds as the pace wavers about the bound (a few times in 3 minutes at
// most, as losses come in bunches).
TEST(PartnerLinkAdvice, AtTheDelayNamedTheAdviceDoesNotComeAndGo) {
  const struct {
    const char* what;
    uint32_t oneWayMs, lossPercent;
    int delay;
  } lines[] = {
      {"500 ms each way at delay 30", 500, 0, 30},
      {"200 ms each way, 1% loss, at delay 30", 200, 1, 30},
      {"200 ms each way, 1% loss, at delay 14", 200, 1, 14},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.what);
    FakeClock clock;
    TwoEnds link(l.delay);
    link.oneWayMs = l.oneWayMs, link.lossPercent = l.lossPercent;
    const TwoEnds::Seen seen = link.titlesEvery(10000, 190000, 100);
    const std::vector<uint32_t>& at = seen.at;
    const auto& titles = seen.titles;
    const auto& ranAt = seen.ranAt;
    ASSERT_EQ(titles[1].size(), at.size());
    for (int i = 0; i < 2; i++) {
      SCOPED_TRACE(i ? "the guest" : "the host");
      int switches = 0;
      for (size_t k = 1; k < at.size(); k++)
        switches += (delayNamed(titles[i][k]) >= 0) != (delayNamed(titles[i][k - 1]) >= 0);
      EXPECT_LE(switches, 4) << "last: " << titles[i].back();
      // A line kept names the pace as it is: about the frames of the 5 s before (a line set as
      // a wait began shows the pace its last frame left).
      for (size_t k = 0; k < at.size(); k += 10) {
        const size_t named = titles[i][k].find("the link holds the game to ");
        if (named == std::string::npos) continue;
        const double shown = atof(titles[i][k].c_str() + named + strlen("the link holds the game to "));
        const double ran = std::count_if(ranAt[i].begin(), ranAt[i].end(),
                                         [&](uint32_t t) { return t <= at[k] && t + 5000 > at[k]; }) / 5.0;
        EXPECT_NEAR(shown, ran, ran * 0.05 + 0.5) << at[k] << " ms: " << titles[i][k];
      }
    }
  }
}

// A line 30 ms each way that rises to 1,200 ms each way 20 s into the game
// (1,200 frames): at delay 3 six frames cross it each 2.4 s round trip, 2.5
// a second, below the floor; the drop names the delay for the line as it
// is then, not as it was: 2.4 s needs more than the 30 the game takes (1 s
// is 30 pairs of frames), so 30 is named, on whichever side drops, and a
// title that names a delay after the rise names no smaller one.
TEST(PartnerLinkAdvice, AFloorDropAfterTheLineRoseNamesTheDelayOfTheLineAsItIsNow) {
  FakeClock clock;
  TwoEnds link(3);
  link.oneWayMs = 30;
  link.riseAtMs = 20000, link.risenOneWayMs = 1200;
  std::vector<uint32_t> at;
  for (uint32_t t = 20000; t <= 80000; t += 500) at.push_back(t);
  std::vector<std::string> titles[2];
  std::vector<uint32_t> ranAt[2];
  testing::internal::CaptureStdout();
  link.play(80001, at, titles, ranAt);
  const std::string out = testing::internal::GetCapturedStdout();
  const size_t lost = out.find("connection lost (the link held the game below 4 frames a second (");
  ASSERT_NE(lost, std::string::npos) << out;
  const std::string words = out.substr(lost, out.find('\n', lost) - lost);
  EXPECT_NE(words.find("); input delay 30 would help)"), std::string::npos) << words;
  for (int i = 0; i < 2; i++)
    for (size_t k = 0; k < titles[i].size(); k++)
      if (at[k] >= 20000 + NET_PACE_WINDOW_MS && delayNamed(titles[i][k]) > 0) {
        EXPECT_GE(delayNamed(titles[i][k]), NET_MAX_DELAY) << at[k] << " ms: " << titles[i][k];
      }
}

// A line 100 ms each way that is 1,000 ms each way for 12 s, 20 s into the
// game (a queue behind a download), then as it was: within seconds of its
// return, both ends name the delay they named before, 8 (a 200 ms round
// trip is 6.01 pairs of frames: 7 each, 8 with one to spare), all the way
// after; the slow answers of its rise were no resends.
TEST(PartnerLinkAdvice, ALineBackToItsRoundTripIsNamedAsItIsAgain) {
  FakeClock clock;
  TwoEnds link(3);
  link.oneWayMs = 100;
  link.riseAtMs = 20000, link.risenOneWayMs = 1000, link.fallAtMs = 32000;
  const auto [at, titles, ranAt] = link.titlesEvery(15000, 90000, 500);
  ASSERT_EQ(titles[1].size(), at.size());
  for (size_t k = 0; k < at.size(); k++) {
    if (at[k] >= 20000 && at[k] < 32000 + 2000 + NET_PACE_WINDOW_MS) continue;
    for (int i = 0; i < 2; i++) EXPECT_EQ(delayNamed(titles[i][k]), 8) << at[k] << " ms: " << titles[i][k];
  }
}

// A host's newcomer whose line grows to 1,500 ms each way 2 s into its
// game: its inputs still come, a few a second at most, each one after a
// wait longer than its line took before. It is let go as the floor's, not
// as a silent partner's, with the delay its line as it is now would need
// (30, the largest: a 3 s round trip is 90 pairs of frames), whether the
// reserve lasts until its pings tell the new round trip or is short (spent
// by strangers before it) and lets it go while its pings are still on their
// way. The host's title, waiting for player 2 again, says so.
TEST(PartnerLinkAdvice, ANewcomerWhoseLineGrowsIsLetGoWithTheFloorsWordsNotASilences) {
  for (int32_t reserve : {int32_t(NET_RESERVE_MS), 700}) {
    SCOPED_TRACE(testing::Message() << "a reserve of " << reserve << " ms");
    FakeClock clock;
    TwoEnds link(3, true);
    link.ends[0]->host.listen_sock = plat_tcp_socket();
    snprintf(link.ends[0]->host.wait_status, sizeof link.ends[0]->host.wait_status,
             "hosting at 1.2.3.4:7845 - waiting for player 2");
    link.ends[0]->lock.reserve = Bucket{reserve, FakeClock::now};
    link.oneWayMs = 30;
    link.riseAtMs = 2000, link.risenOneWayMs = 1500;
    std::vector<std::string> titles[2];
    std::vector<uint32_t> ranAt[2];
    testing::internal::CaptureStdout();
    link.play(40001, {}, titles, ranAt);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(link.ends[0]->state, NET_PLAYING) << out;
    EXPECT_EQ(out.find("partner not responding"), std::string::npos) << out;
    EXPECT_NE(out.find("connection lost (the link held the game below 4 frames a second ("), std::string::npos) << out;
    EXPECT_NE(out.find("); input delay 30 would help)"), std::string::npos) << out;
    const std::string title = link.ends[0]->status;
    EXPECT_EQ(title.rfind("the link held the game below 4 frames a second (", 0), 0u) << title;
    EXPECT_NE(title.find("); input delay 30 would help - hosting at 1.2.3.4:7845 - waiting for player 2"),
              std::string::npos)
        << title;
  }
}

// A host's newcomer 500 ms away each way at delay 3 (6 frames a second,
// above the floor) whose line is cut 4 to 5 s, 4 s into its game: where the
// reserve pays its silence it plays on, and where it does not it is let go
// for its silence, never as a slow link once its inputs come again: the cut
// is a silence, paid as one, and no part of its pace.
TEST(PartnerLinkAdvice, AFarNewcomerCutInItsFirstFramesIsNeverLetGoAsSlow) {
  for (uint32_t cutMs : {4000u, 4500u, 5000u}) {
    for (int32_t reserve : {int32_t(NET_RESERVE_MS), 3000}) {
      SCOPED_TRACE(testing::Message() << "a cut of " << cutMs << " ms, a reserve of " << reserve << " ms");
      FakeClock clock;
      TwoEnds link(3, true);
      link.ends[0]->lock.reserve = Bucket{reserve, FakeClock::now};
      link.oneWayMs = 500;
      link.cutAtMs = 4000, link.cutMs = cutMs;
      std::vector<std::string> titles[2];
      std::vector<uint32_t> ranAt[2];
      testing::internal::CaptureStdout();
      link.play(30000, {}, titles, ranAt);
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(out.find("the link held the game below"), std::string::npos) << out;
      if (link.ends[0]->state != NET_PLAYING) {
        EXPECT_EQ(link.ends[0]->lock.outcome.kind, NET_DROP_SILENT) << link.ends[0]->lock.outcome.why;
      }
    }
  }
}

// A newcomer that played at full pace and then fell silent, once the
// reserve is spent (by strangers before it): it is let go within its first
// second of silence, 30 ms away, and told so as a silence of one second,
// never of "0 s"; its game ran at pace until then, so neither the floor nor
// the link is named.
TEST(PartnerLinkAdvice, ANewcomerSilentUnderASecondIsToldASecondsSilence) {
  FakeClock clock;
  TwoEnds link(3, true);
  link.oneWayMs = 30;
  std::vector<std::string> titles[2];
  std::vector<uint32_t> ranAt[2];
  testing::internal::CaptureStdout();
  link.play(8000, {}, titles, ranAt);
  link.ends[0]->lock.reserve = Bucket{0, FakeClock::now};  // spent
  link.stopEnd = 1, link.stopAtMs = 0, link.stopMs = 30000;  // the guest's program stops from now
  link.play(20000, {}, titles, ranAt);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(link.ends[0]->state, NET_PLAYING) << out;
  const NetOutcome& o = link.ends[0]->lock.outcome;
  EXPECT_LT(o.at_ms - link.begin, 8000u + 1000) << "let go within its first second of silence";
  char told[NET_REASON_MAX + 1];
  net_told_text(o.bye, o.bye_args, told, sizeof told);
  EXPECT_STREQ(told, "the host dropped this player: no input came from it for 1 s");
}

// The partner's program stops 3 to 11 s, with the link up (paused, its PC
// busy): while the stop lies in the pace window, the other end's title
// names the partner, never the link (neither its hold nor a stop of it),
// whether its line is 5 ms or 50 ms away (where delay 3 falls just short of
// the round trip, and the link's own hold of a few frames a second is named
// before and after) or farther, at a delay that covers the line or one that
// does not: the partner's answers after its stop tell no wait through it,
// whatever it waited before it or on its way back, however far the line
// moves the window's part of the wait. And the game plays on: a stop under
// the 12 s a silence is waited for is no pace below the floor, on a line
// 500 ms each way at delay 3 too (6 frames a second before and after it).
TEST(PartnerLinkTitle, APartnersStopIsNamedAsThePartners) {
  struct Case {
    uint32_t oneWayMs;
    int delay;
    uint32_t stopMs;
  } cases[] = {
      {5, 3, 5000}, {50, 3, 5000}, {60, 3, 3000}, {60, 3, 11000}, {200, 3, 6000},
      {200, 14, 3000}, {500, 30, 6000}, {500, 3, 11000},
  };
  for (const Case& c : cases) {
    for (int stops : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (stops ? "the guest" : "the host") << " stops " << c.stopMs << " ms, "
                                      << c.oneWayMs << " ms away, delay " << c.delay);
      FakeClock clock;
      TwoEnds link(c.delay);
      link.oneWayMs = c.oneWayMs;
      link.stopEnd = stops, link.stopAtMs = 15000, link.stopMs = c.stopMs;
      // While a second of it or more lies in the window, and on past the floor's window.
      const uint32_t from = 15000 + c.stopMs, to = from + NET_PACE_WINDOW_MS - 1000;
      const auto [at, titles, ranAt] = link.titlesEvery(from, 15000 + NET_SLOW_WINDOW_MS + 5000, 100);
      const std::string holder = std::string("player ") + (stops ? "2" : "1") + " holds the game to ";
      int named = 0;
      for (size_t k = 0; k < at.size() && at[k] <= to; k++) {
        const std::string& t = titles[1 - stops][k];
        EXPECT_EQ(t.find("the link holds"), std::string::npos) << at[k] << " ms: " << t;
        EXPECT_EQ(t.find("the link stopped"), std::string::npos) << at[k] << " ms: " << t;
        named += t.find(holder) != std::string::npos;
      }
      EXPECT_GT(named, 0) << titles[1 - stops].back();
      EXPECT_EQ(link.ends[0]->state, NET_PLAYING) << link.ends[1]->status;
      EXPECT_EQ(link.ends[1]->state, NET_PLAYING) << link.ends[0]->status;
    }
  }
}

// A cut of the line (both ways, 2 to 3 s, a near line's, clean or with 2%
// loss): from its start until it has left the pace window, neither end's
// title names the partner as holding the game, before the cut is named
// (the partner's answers from before the cut say nothing of it) or after
// (its answers, as its own window leaves the cut first, tell less of it),
// and both name the cut.
TEST(PartnerLinkTitle, ACutIsNeverNamedAsThePartner) {
  struct Line {
    uint32_t oneWayMs, lossPercent, cutMs;
  } lines[] = {{5, 0, 3000}, {30, 0, 2000}, {5, 2, 2500}, {30, 2, 3000}};
  for (const Line& l : lines) {
    for (uint32_t cutAt : {15000u, 15150u}) {
      SCOPED_TRACE(testing::Message() << l.oneWayMs << " ms each way, " << l.lossPercent << "% loss, cut "
                                      << l.cutMs << " ms at " << cutAt << " ms");
      FakeClock clock;
      TwoEnds link(3);
      link.oneWayMs = l.oneWayMs, link.lossPercent = l.lossPercent;
      link.cutAtMs = cutAt, link.cutMs = l.cutMs;
      const auto [at, titles, ranAt] = link.titlesEvery(cutAt, cutAt + l.cutMs + NET_PACE_WINDOW_MS + 1000, 50);
      for (int i = 0; i < 2; i++) {
        int cut = 0;
        for (size_t k = 0; k < at.size(); k++) {
          const std::string& t = titles[i][k];
          EXPECT_EQ(t.find(i ? "player 1 holds" : "player 2 holds"), std::string::npos) << at[k] << " ms: " << t;
          cut += t.find("the link stopped for ") != std::string::npos;
        }
        EXPECT_GT(cut, 0) << (i ? "the guest" : "the host") << " never named the cut";
      }
    }
  }
}

// A cut of 5 s on a line 200 ms each way at delay 3, where the link's hold
// is named with delay 14 before it: from the wait the title shows until the
// cut is named, and in the second after, no title names a delay as helping
// (the pace of a window that holds a cut is no link's).
TEST(PartnerLinkTitle, NoDelayIsNamedAsHelpingAroundACut) {
  for (uint32_t cutAt : {15000u, 15130u, 15260u}) {
    SCOPED_TRACE(testing::Message() << "cut at " << cutAt << " ms");
    FakeClock clock;
    TwoEnds link(3);
    link.oneWayMs = 200;
    link.cutAtMs = cutAt, link.cutMs = 5000;
    const auto [at, titles, ranAt] = link.titlesEvery(cutAt, cutAt + 5000 + NET_PACE_WINDOW_MS, 50);
    for (int i = 0; i < 2; i++) {
      SCOPED_TRACE(i ? "the guest" : "the host");
      uint32_t waitedAt = 0, namedAt = 0;
      for (size_t k = 0; k < at.size(); k++) {
        const std::string& t = titles[i][k];
        if (!waitedAt && t.find("waiting for player") != std::string::npos) waitedAt = at[k];
        if (!namedAt && t.find("the link stopped for ") != std::string::npos) namedAt = at[k];
        if (waitedAt && (!namedAt || at[k] <= namedAt + 1000)) {
          EXPECT_EQ(t.find(" would help"), std::string::npos) << at[k] << " ms: " << t;
        }
      }
      EXPECT_GT(namedAt, 0u) << "the cut was never named: " << titles[i].back();
    }
  }
}

// A partner that holds the game from the start is named only once a whole
// window has been measured after the join settled, never on a part of one.
TEST(PartnerLinkTitle, AHolderIsNamedOnlyOverAWholeWindow) {
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "on the host" : "on the guest");
    LinkCase c{"", host, 20, 2, 0, 0, 0, 0, "", 0, "", 3, true};
    const LinkRun run = runLink(c, c.delay);
    const auto named = std::find_if(run.titles.begin(), run.titles.end(),
                                    [](const auto& t) { return t.second.find(" holds the game to ") != std::string::npos; });
    ASSERT_NE(named, run.titles.end()) << run.titles.back().second;
    EXPECT_GE(named->first, NET_SETTLE_MS + NET_PACE_WINDOW_MS) << named->second;
    EXPECT_LE(named->first, NET_SETTLE_MS + NET_PACE_WINDOW_MS + 1000) << named->second;
  }
}

// The delay both ends name brings the game to full pace, or the title says
// that no delay will: at the delay named, a hold is named only with "no
// input delay brings it to full pace", never with a larger delay.
TEST(PartnerLinkAdvice, AtTheDelayNamedBothEndsPlayAtFullPace) {
  struct Line {
    const char* what;
    uint32_t oneWayMs, lossPercent;
    double bytesPerMs;
  } lines[] = {
      {"200 ms round trip", 100, 0, 0},
      {"60 ms round trip, 1% loss", 30, 1, 0},
      {"60 ms round trip, 3% loss", 30, 3, 0},
      {"200 ms round trip, 1% loss", 100, 1, 0},
      {"200 ms round trip, 3% loss", 100, 3, 0},
      {"a mobile line: 300 ms round trip, 2% loss, 512 kbit/s", 150, 2, 64},
  };
  std::vector<uint32_t> at;
  for (uint32_t t = 15000; t <= 40000; t += 1000) at.push_back(t);
  for (const Line& l : lines) {
    SCOPED_TRACE(l.what);
    for (uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      auto run = [&](int delay, std::vector<std::string> titles[2]) {
        FakeClock clock;
        TwoEnds link(delay);
        link.oneWayMs = l.oneWayMs;
        link.lossPercent = l.lossPercent;
        link.bytesPerMs = l.bytesPerMs;
        link.seed = seed;
        std::vector<uint32_t> ranAt[2];
        testing::internal::CaptureStdout();
        link.play(40001, at, titles, ranAt);
        testing::internal::GetCapturedStdout();
      };
      std::vector<std::string> titles[2];
      run(3, titles);
      int named = 0;
      for (int i = 0; i < 2; i++)
        for (const std::string& t : titles[i]) named = std::max(named, delayNamed(t));
      if (named <= 0 || named > NET_MAX_DELAY) continue;
      std::vector<std::string> again[2];
      run(named, again);
      for (int i = 0; i < 2; i++)
        for (const std::string& t : again[i])
          EXPECT_TRUE(t.find(" holds ") == std::string::npos || delayNamed(t) == NET_MAX_DELAY + 1)
              << "at delay " << named << ": " << t;
    }
  }
}

// A holder is named only on a settled measure: never over the join's first
// seconds (a partner whose window or sound takes a while to start), and
// never in the second before a partner that stopped outright is told as
// waited for.
TEST(PartnerLinkTitle, AHolderIsNamedOnlyOnASettledMeasure) {
  struct Case {
    const char* what;
    bool host;
    uint32_t stallAtMs, stallMs;
    const char* waiting;  // the line a second into the stop ("": none)
  } cases[] = {
      {"the guest stops 0.6 s in its first seconds", true, 1600, 600, ""},
      {"the host stops 0.6 s in its first seconds", false, 1600, 600, ""},
      {"the guest stops 0.8 s, 2.2 s in", true, 2200, 800, ""},
      {"the guest stops outright 20 s in", true, 20000, 60000,
       "online host - player 1 - waiting for player 2's input (1 s), Esc quits, Multiplayer > Leave and play offline"},
      {"the host stops outright 20 s in", false, 20000, 60000,
       "online guest - player 2 - waiting for player 1's input (1 s), Esc quits, Multiplayer > Leave and play offline"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (bool pings : {false, true}) {
      SCOPED_TRACE(pings ? "a partner of this build" : "a partner of an earlier build");
      LinkCase c{"", k.host, 60.0988, 2, 0, 0, 0, 0, "", 0, "", 3, pings};
      c.stallAtMs = k.stallAtMs;
      c.stallMs = k.stallMs;
      const LinkRun run = runLink(c, c.delay);
      for (const auto& [at, line] : run.titles)
        EXPECT_EQ(line.find(" holds the game to "), std::string::npos) << "at " << at << " ms: " << line;
      if (k.waiting[0]) {
        const auto shown = std::find_if(run.titles.begin(), run.titles.end(),
                                        [&](const auto& t) { return t.second == k.waiting; });
        ASSERT_NE(shown, run.titles.end()) << run.titles.back().second;
        EXPECT_NEAR(shown->first, k.stallAtMs + NET_HOLD_SHOWN_MS, 100.0);
      }
    }
  }
}

// The rate the line names is the one compared with the bounds, as shown:
// 53.96 frames a second reads "54.0" and is not below 54; 56.96 reads
// "57.0" and ends a hold named.
TEST(PartnerLinkTitle, TheRateShownIsTheOneCompared) {
  struct Case {
    uint32_t frames, away;
    bool held;
    NetPaceCause cause;
    double fps;
  } cases[] = {
      {269, 0, false, NET_PACE_PARTNER, 53.8},  // 53.80
      {269, 15, false, NET_PACE_FULL, 0},       // 53.96
      {270, 0, false, NET_PACE_FULL, 0},        // 54.00
      {284, 9, true, NET_PACE_PARTNER, 56.9},   // 56.90
      {284, 15, true, NET_PACE_FULL, 0},        // 56.97
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.away << " ms away" << (c.held ? ", held" : ""));
    NetPaceFigures f{};
    f.window = NET_PACE_WINDOW_MS;
    f.frames = c.frames;
    f.waited = 600;
    f.away = c.away;
    f.rtt = 2;
    f.partner_waited = -1;
    f.delay = 3;
    f.held = c.held;
    const NetPace p = net_pace(f);
    EXPECT_EQ(p.cause, c.cause);
    EXPECT_DOUBLE_EQ(p.fps, c.fps);
  }
}

// A host whose machine stopped, so that its guest dropped it: the title
// says that the guest dropped the game, and why it likely did, whether the
// goodbye is read as the host comes back or a moment later (it was on its
// way); a stop that lies before what the guest looked at is not named.
TEST(Netplay, AHostWhoseGuestDroppedItAfterItsOwnStallSaysSo) {
  const char* silent = "player 2 dropped the game: no input came from it for 10 s";
  const char* slow = "player 2 dropped the game: partner too slow: 3 frames in the last 20 s";
  struct Case {
    const char* what;
    uint32_t stallMs;  // the host's stop after its first frame
    uint32_t backMs;   // how long it plays on after it before the goodbye comes
    const char* bye;
    uint32_t away;     // the seconds named (0: none)
  } cases[] = {
      {"no stop", 0, 0, silent, 0},
      {"a 30 s stop, the goodbye read as the host comes back", 30000, 0, silent, 30},
      {"a 10 s stop, the goodbye 300 ms after it", 10000, 300, silent, 10},
      {"a 12 s stop, a drop for slowness 15 s after it", 12000, 15000, slow, 12},
      {"a 10 s stop, a drop for silence 20 s after it", 10000, 20000, silent, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    RawPeer r(true, 2);
    r.n->host.listen_sock = plat_tcp_socket();
    snprintf(r.n->host.wait_status, sizeof r.n->host.wait_status, "hosting at 1.2.3.4:7845 - waiting for player 2");
    uint16_t p1, p2;
    ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
    FakeClock::now += c.stallMs;
    // Back, the host plays on with the guest's inputs coming.
    uint32_t next = 2;
    for (uint32_t t = 0; t < c.backMs; t += kPassMs) {
      while (next < r.n->lock.frame + 3) sendBytes(r.peer, inputMsg(next++, 0));
      inputsSent(r.peer);  // what the host sends is read
      net_next_frame(r.n, 0, &p1, &p2);
      ASSERT_EQ(r.n->state, NET_PLAYING) << r.n->status;
      FakeClock::now += kPassMs;
    }
    sendBytes(r.peer, message(MSG_BYE, std::vector<uint8_t>(c.bye, c.bye + strlen(c.bye))));
    plat_sleep(5);
    testing::internal::CaptureStdout();
    net_next_frame(r.n, 0, &p1, &p2);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string note = c.away ? "this PC was away " + std::to_string(c.away) + " s" : "";
    EXPECT_NE(out.find("online: connection lost (" + std::string(c.bye) + (c.away ? "; " + note : "") + ")"),
              std::string::npos)
        << out;
    EXPECT_EQ(r.n->state, NET_HOST_WAITING);
    // The title says what the log says.
    EXPECT_EQ(r.n->status, std::string(c.bye) + (c.away ? "; " + note : "") +
                               " - hosting at 1.2.3.4:7845 - waiting for player 2");
    plat_close(r.n->host.listen_sock);
    r.n->host.listen_sock = PLAT_NO_SOCKET;
  }
}

// One side stops 60 s (a suspended machine, a debugger) while its partner
// plays on: the partner, which went on asking, drops it after 12 s of its
// own; the side that stopped counts none of its stop as the partner's
// silence, and its log tells the partner's drop as what came of its stop.
TEST(Netplay, ASilenceOverThisSidesOwnStopIsNotThePartners) {
  struct Case {
    bool hostStops;
    const char* runningLog;  // what the side that went on logs
    const char* stoppedLog;  // what the side that stopped logs
  } cases[] = {
      {true, "online: connection lost (partner not responding) - continuing single-player; this play is not saved",
       "online: connection lost (player 2 dropped the game: no input came from it for 12 s; this PC was away 60 s) - "
       "continuing single-player\n"},
      {false, "online: connection lost (partner not responding) - continuing single-player\n",
       "online: connection lost (the host dropped this player: no input came from it for 12 s; this PC was away 60 s) "
       "- continuing single-player; this play is not saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostStops ? "the host stops" : "the guest stops");
    FakeClock clock;
    Pair p(3);
    Net* stopping = c.hostStops ? p.host : p.guest;
    Net* running = c.hostStops ? p.guest : p.host;
    testing::internal::CaptureStdout();
    const uint32_t start = FakeClock::now;
    uint32_t runningLost = 0;
    for (uint32_t t = 0; t < 90000; t += 16) {
      FakeClock::now = start + t;
      uint16_t a, b;
      if (t < 20000 || t >= 80000) net_next_frame(stopping, 0, &a, &b);
      net_next_frame(running, 0, &a, &b);
      if (!runningLost && running->state != NET_PLAYING) runningLost = t;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.runningLog), std::string::npos) << out;
    EXPECT_NE(out.find(c.stoppedLog), std::string::npos) << out;
    // The side that went on waited its own 12 s; the one that stopped
    // dropped nobody.
    EXPECT_NEAR(runningLost, 20000 + NET_SILENCE_MS, 200.0);
    EXPECT_EQ(out.find("not responding"), out.rfind("not responding")) << out;
  }
}

// A side that stops 60 s while it waits for its partner's input (the
// partner waits for it too, so the input comes only once this side sends
// again): its stop is no silence of the partner's, and the input that comes
// a round trip after it is back is played.
TEST(Netplay, AStopWhileWaitingIsNotThePartnersSilence) {
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "the host stops" : "the guest stops");
    FakeClock clock;
    RawPeer r(host, 2);
    uint16_t p1, p2;
    ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
    ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
    FakeClock::now += kPassMs;
    ASSERT_FALSE(net_next_frame(r.n, 0, &p1, &p2));  // frame 2's input is awaited
    FakeClock::now += 60000;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(net_next_frame(r.n, 0, &p1, &p2));
    FakeClock::now += 100;
    sendBytes(r.peer, inputMsg(2, 0x0042));
    plat_sleep(5);
    const bool ran = net_next_frame(r.n, 0, &p1, &p2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.n->state, NET_PLAYING) << out;
    EXPECT_TRUE(ran);
    EXPECT_EQ(host ? p2 : p1, 0x0042);
  }
}

// The host's title after its game ended says what happened: a partner that
// left (its goodbye's words, which this build does not show but as its own,
// or a hang-up), one the host dropped for its silence, the host player's own
// step, or the guest's words that it dropped the host.
TEST(Netplay, AfterTheGameTheHostsTitleSaysHowItEnded) {
  constexpr const char* kLeft = "partner left - hosting at 1.2.3.4:7845 - waiting for player 2";
  struct Case {
    const char* what;
    const char* bye;      // the guest's goodbye (null: it falls silent; "": a goodbye without words)
    bool hangUp;          // it hangs up without a goodbye
    const char* status;
    bool step = false;    // the host's player ends the game (Multiplayer > End the game with player 2)
  } cases[] = {
      {"a goodbye without words", "", false, kLeft},
      {"a goodbye whose words this build does not know", "player 2 got bored", false, kLeft},
      {"words of a drop with a byte too many", "player 2 dropped the game: no input came from it for 10 s.", false,
       kLeft},
      {"a hang-up", nullptr, true, "partner closed the game - hosting at 1.2.3.4:7845 - waiting for player 2"},
      {"silence the host drops it for", nullptr, false,
       "partner not responding - hosting at 1.2.3.4:7845 - waiting for player 2"},
      {"the host player's step", nullptr, false,
       "ended the game with player 2, not let in again - hosting at 1.2.3.4:7845 - waiting for player 2", true},
      {"a drop this build knows", "player 2 dropped the game: partner too slow: 3 frames in the last 20 s", false,
       "player 2 dropped the game: partner too slow: 3 frames in the last 20 s - hosting at 1.2.3.4:7845 - waiting for "
       "player 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    RawPeer r(true, 2);
    r.n->host.listen_sock = plat_tcp_socket();
    snprintf(r.n->host.wait_status, sizeof r.n->host.wait_status, "hosting at 1.2.3.4:7845 - waiting for player 2");
    uint16_t p1, p2;
    ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
    if (c.bye) sendBytes(r.peer, message(MSG_BYE, std::vector<uint8_t>(c.bye, c.bye + strlen(c.bye))));
    if (c.hangUp) {
      plat_close(r.peer);
      r.peer = PLAT_NO_SOCKET;
    }
    plat_sleep(5);
    testing::internal::CaptureStdout();
    if (c.step) net_end_partner(r.n);
    for (int i = 0; i < 2000 && r.n->state == NET_PLAYING; i++) {
      FakeClock::now += 16;
      net_next_frame(r.n, 0, &p1, &p2);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.n->state, NET_HOST_WAITING);
    EXPECT_STREQ(r.n->status, c.status);
    plat_close(r.n->host.listen_sock);
    r.n->host.listen_sock = PLAT_NO_SOCKET;
  }
}

TEST(Netplay, ARoundTripOverWhichThisSideStoppedIsNotTheLinks) {
  // A ping goes out, and its answer comes 200 ms later; this side reads it
  // only when it asks for a frame again. Read after a stop of its own of
  // 5 s, the answer tells nothing of the link; read as it plays on, it does.
  for (uint32_t stop : {0u, 5000u}) {
    SCOPED_TRACE(stop);
    FakeClock clock;
    RawPeer r(true, 2);
    uint16_t p1, p2;
    ASSERT_TRUE(net_next_frame(r.n, 0, &p1, &p2));
    // The ping among what this side sent.
    std::vector<uint8_t> got(4096);
    size_t len = 0;
    ASSERT_EQ(plat_recv(r.peer, got.data(), got.size(), &len), PLAT_IO_OK);
    uint32_t token = 0;
    bool pinged = false;
    auto word = [&](size_t at) { return got[at] | got[at + 1] << 8 | got[at + 2] << 16 | uint32_t(got[at + 3]) << 24; };
    for (size_t at = 0; at + 5 <= len; at += 5 + word(at + 1))
      if (got[at] == MSG_PING) {
        token = word(at + 5);
        pinged = true;
      }
    ASSERT_TRUE(pinged);
    // This side asks for frames every 20 ms, or stops.
    for (uint32_t t = 0; t < (stop ? stop : 200); t += 20) {
      FakeClock::now += 20;
      if (!stop) net_next_frame(r.n, 0, &p1, &p2);
      if (t + 20 != 200) continue;
      std::vector<uint8_t> pong(8);
      put32(pong.data(), token);
      sendBytes(r.peer, message(MSG_PONG, pong));
      plat_sleep(5);
    }
    net_next_frame(r.n, 0, &p1, &p2);
    EXPECT_EQ(r.n->lock.rtt_count, stop ? 0u : 1u);
    if (!stop) {
      EXPECT_EQ(r.n->lock.rtt_ms[0], 200u);
    }
  }
}

// The figure of a MSG_PONG: the thousandths of the pace window this side
// waited for the partner's inputs; nothing while the inputs come ahead.
TEST(Netplay, APongSaysTheShareOfThePaceWindowThisSideWaited) {
  for (uint32_t everyCalls : {1u, 2u}) {
    SCOPED_TRACE(everyCalls);
    FakeClock clock;
    RawPeer r(false, 2);
    uint16_t p1, p2;
    // Past the settling time and a whole pace window, one input from the
    // partner every `everyCalls` calls of 16 ms.
    uint32_t next = 2;
    for (uint32_t call = 0; call < (NET_SETTLE_MS + NET_PACE_WINDOW_MS) / kPassMs + 10; call++) {
      if (call % everyCalls == 0) sendBytes(r.peer, inputMsg(next++, 0));
      inputsSent(r.peer);
      net_next_frame(r.n, 0, &p1, &p2);
      ASSERT_EQ(r.n->state, NET_PLAYING) << r.n->status;
      FakeClock::now += kPassMs;
    }
    inputsSent(r.peer);
    std::vector<uint8_t> ping(4);
    put32(ping.data(), 0xC0FFEE);
    sendBytes(r.peer, message(MSG_PING, ping));
    net_next_frame(r.n, 0, &p1, &p2);
    std::vector<uint8_t> got(4096);
    size_t len = 0;
    ASSERT_EQ(plat_recv(r.peer, got.data(), got.size(), &len), PLAT_IO_OK);
    auto word = [&](size_t at) { return got[at] | got[at + 1] << 8 | got[at + 2] << 16 | uint32_t(got[at + 3]) << 24; };
    int share = -1;
    for (size_t at = 0; at + 5 <= len; at += 5 + word(at + 1))
      if (got[at] == MSG_PONG && word(at + 5) == 0xC0FFEE) share = static_cast<int>(word(at + 9));
    if (everyCalls == 1) {
      EXPECT_EQ(share, 0);
    } else {
      EXPECT_GE(share, 450);
      EXPECT_LE(share, 550);
    }
  }
}

// A log of one kind is full at any time of its clock, and a line after some
// were not logged counts them once.
TEST(Netplay, ALogLineCountsTheLinesNotLoggedBeforeItOnce) {
  FakeClock clock;
  FakeClock::now = 5;
  NetLog log{};
  testing::internal::CaptureStdout();
  for (int i = 0; i < NET_LOG_BURST + 3; i++) net_log_line(&log, "refused");
  FakeClock::now += NET_LOG_REFILL_MS;
  net_log_line(&log, "joined");
  FakeClock::now += NET_LOG_REFILL_MS;
  net_log_line(&log, "left");
  std::string want;
  for (int i = 0; i < NET_LOG_BURST; i++) want += "online: refused\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), want + "online: joined; 3 more not logged\nonline: left\n");
}

// What a partner sends after its goodbye is not read: a second goodbye that
// says it dropped this side changes nothing.
TEST(Netplay, NothingAfterAGoodbyeIsRead) {
  RawPeer r(true);
  r.n->host.listen_sock = plat_tcp_socket();
  snprintf(r.n->host.wait_status, sizeof r.n->host.wait_status, "hosting at 1.2.3.4:7845 - waiting for player 2");
  const std::string drop = "player 2 dropped the game: no input came from it for 10 s";
  std::vector<uint8_t> both = message(MSG_BYE, {});
  for (uint8_t b : message(MSG_BYE, std::vector<uint8_t>(drop.begin(), drop.end()))) both.push_back(b);
  sendBytes(r.peer, both);
  plat_sleep(5);
  uint16_t p1, p2;
  testing::internal::CaptureStdout();
  net_next_frame(r.n, 0, &p1, &p2);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.n->state, NET_HOST_WAITING);
  EXPECT_STREQ(r.n->status, "partner left - hosting at 1.2.3.4:7845 - waiting for player 2");
  plat_close(r.n->host.listen_sock);
  r.n->host.listen_sock = PLAT_NO_SOCKET;
}

// ---- the guest's whole wait ------------------------------------------------

TEST(NetJoin, TheWholeJoinFitsInTheConnectTimePlus15s) {
  // The host sends the state 12 s after the hello and then never takes the
  // guest in: the guest gives up 15 s after it connected, not 5 s after the
  // state.
  Snes* host = newMachine();
  std::vector<uint8_t> payload = statePayload(host);
  int port = 0;
  PlatSocket ls = listenAnyPort(&port);
  std::atomic<bool> stop{false};
  std::thread fake([&] {
    plat_wait_readable(ls, 5000);
    PlatSocket c = plat_accept(ls);
    if (c == PLAT_NO_SOCKET) return;
    plat_set_nonblocking(c, false);
    // 12 s by the clock the guest waits by, not by a count of sleeps: a busy
    // machine makes each sleep longer and would send it past the guest's wait.
    const uint32_t sendAt = plat_ticks() + 12000;
    while (!stop && static_cast<int32_t>(sendAt - plat_ticks()) > 0) plat_sleep(10);
    if (!stop) sendBytes(c, message(MSG_STATE, payload));
    while (!stop) plat_sleep(10);
    plat_close(c);
  });
  Snes* guest = newMachine();
  Net* g = new Net{};
  testing::internal::CaptureStdout();
  uint32_t t0 = plat_ticks();
  OwnClock own;
  EXPECT_FALSE(net_join(g, loopbackAddress(port).c_str(), guest, 2000));
  uint32_t ms = plat_ticks() - t0, ownMs = own.ms();
  std::string out = testing::internal::GetCapturedStdout();
  stop = true;
  fake.join();
  plat_close(ls);
  EXPECT_NE(out.find("online: the host did not send the game and start it within 15 seconds\n"), std::string::npos)
      << out;
  // The connect time given (its question to the host included), then 15 s:
  // at most that of the thread's own time (a busy machine's waits for a
  // processor are not the join's), and never less by the clock.
  EXPECT_LE(ownMs, static_cast<uint32_t>(2000 + NET_STATE_WAIT_MS));
  EXPECT_GE(ms, static_cast<uint32_t>(NET_STATE_WAIT_MS - 100));
  net_close(g);
  delete g;
  snes_free(guest);
  snes_free(host);
}

// The guest's machine stops (suspended, stopped in a terminal) while it
// waits for each of three hosts: one that sends nothing, two that send the
// game 9 s and 10.5 s in and never start it (the guest waits for the start
// until its whole wait ends: another guest may have gone first). Each failed join names the seconds it really waited, stop and
// all, not the bound it waited for.
namespace {

// A host by hand, a step each time the joining guest pumps its window, on
// the test's clock: it sends the state over `stateMs` after the hello, takes
// the guest in, and then sends frames to catch up with, always more to come
// and never the start.
struct SlowHost {
  PlatSocket ls, c = PLAT_NO_SOCKET;
  std::vector<uint8_t> state, out;
  uint32_t stateMs, at = 0, pumps = 0, k = 0;
  size_t given = 0;
  static inline SlowHost* running = nullptr;
  static void pump() { running->step(); }
  void step() {
    FakeClock::now += kPassMs;
    pumps++;
    if (c == PLAT_NO_SOCKET && (c = plat_accept(ls)) != PLAT_NO_SOCKET) plat_set_nonblocking(c, true), at = FakeClock::now;
    if (c == PLAT_NO_SOCKET) return;
    uint8_t sink[256];
    for (size_t got = 0; plat_recv(c, sink, sizeof sink, &got) == PLAT_IO_OK && got;) {
    }
    // The state's share of the time so far, then one frame a step.
    const size_t due = std::min<size_t>(state.size(), uint64_t(state.size()) * (FakeClock::now - at) / stateMs);
    out.insert(out.end(), state.begin() + static_cast<long>(given), state.begin() + static_cast<long>(due));
    given = due;
    if (given == state.size()) {
      const std::vector<uint8_t> m = k++ ? [this] {
        std::vector<uint8_t> p(12);
        put32(p.data(), k - 2);
        put32(p.data() + 8, k + 1000);
        return message(MSG_CATCH_UP, p);
      }() : message(MSG_JOINED, {});
      out.insert(out.end(), m.begin(), m.end());
    }
    size_t done = 0;
    if (!out.empty() && plat_send(c, out.data(), out.size(), &done) == PLAT_IO_OK) out.erase(out.begin(), out.begin() + static_cast<long>(done));
  }
};

}  // namespace

TEST(NetJoin, AWholeJoinCatchingUpIncludedEndsWithinTheConnectTimePlus15sAndKeepsTheWindowAlive) {
  FakeClock clock;
  Snes* host = newMachine();
  std::vector<uint8_t> payload = statePayload(host);
  int port = 0;
  SlowHost h{listenAnyPort(&port), PLAT_NO_SOCKET, message(MSG_STATE, payload), {}, 13000};
  plat_set_nonblocking(h.ls, true);
  SlowHost::running = &h;
  net_pump = SlowHost::pump;
  Snes* guest = newMachine();
  Net* g = new Net{};
  testing::internal::CaptureStdout();
  const uint32_t t0 = FakeClock::now;
  EXPECT_FALSE(net_join(g, loopbackAddress(port).c_str(), guest, 2000));
  const uint32_t ms = FakeClock::now - t0;
  const std::string out = testing::internal::GetCapturedStdout();
  net_pump = nullptr;
  EXPECT_GT(h.k, 100u) << "it did not catch up\n" << out;
  EXPECT_NE(out.find("online: the host did not start the game within 15 seconds\n"), std::string::npos) << out;
  EXPECT_LE(ms, 2000u + NET_STATE_WAIT_MS + 2 * kPassMs) << out;
  EXPECT_GE(ms, static_cast<uint32_t>(NET_STATE_WAIT_MS)) << out;
  // A frame at a time all through.
  EXPECT_GE(h.pumps, ms / kPassMs - 2);
  plat_close(h.c);
  plat_close(h.ls);
  net_close(g);
  delete g;
  snes_free(guest);
  snes_free(host);
}

TEST(NetJoin, AFailedJoinNamesTheSecondsItReallyWaited) {
  Snes* host = newMachine();
  std::vector<uint8_t> payload = statePayload(host);
  struct Case {
    const char* said;    // the text, up to the seconds
    const char* after;   // and after them
    uint32_t stateAtMs;  // when the host sends the game (0: never)
    int bound;           // the seconds of the bound
  } cases[] = {
      {"the host did not send the whole game within ", " seconds", 0, NET_STATE_WAIT_MS / 1000},
      {"the host did not send the game and start it within ", " seconds", 9000, NET_STATE_WAIT_MS / 1000},
      {"the host did not send the game and start it within ", " seconds", 10500, NET_STATE_WAIT_MS / 1000},
  };
  constexpr int kCases = 3;
  PlatSocket ls[kCases];
  int port[kCases];
  std::atomic<int> seen{0};           // hosts that have had what they wait for
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> confirmedAt[kCases] = {};
  std::vector<std::thread> hosts, guests;
  std::string status[kCases];
  uint32_t began[kCases], ended[kCases];
  for (int i = 0; i < kCases; i++) {
    ls[i] = listenAnyPort(&port[i]);
    hosts.emplace_back([&, i] {
      plat_wait_readable(ls[i], 5000);
      PlatSocket c = plat_accept(ls[i]);
      if (c == PLAT_NO_SOCKET) return;
      plat_set_nonblocking(c, false);
      uint8_t buf[17];
      size_t got = 0, done = 0;
      while (got < sizeof buf && plat_recv(c, buf + got, sizeof buf - got, &done) == PLAT_IO_OK) got += done;
      if (cases[i].stateAtMs) {
        for (const uint32_t t0 = plat_ticks(); !stop && plat_ticks() - t0 < cases[i].stateAtMs;) plat_sleep(10);
        sendBytes(c, message(MSG_STATE, payload));
        got = 0;
        while (got < 9 && plat_recv(c, buf + got, 9 - got, &done) == PLAT_IO_OK) got += done;
        confirmedAt[i] = plat_ticks();
      }
      seen++;
      while (!stop) plat_sleep(10);
      plat_close(c);
    });
  }
  testing::internal::CaptureStdout();
  for (int i = 0; i < kCases; i++) {
    guests.emplace_back([&, i] {
      Snes* m = newMachine();
      Net* g = new Net{};
      began[i] = plat_ticks();
      EXPECT_FALSE(net_join(g, loopbackAddress(port[i]).c_str(), m, 2000));
      ended[i] = plat_ticks();
      status[i] = g->status;
      delete g;
      snes_free(m);
    });
  }
  // Once every host has had what it waits for, this process stops for 8 s,
  // over the end of every guest's wait.
  for (uint32_t t0 = plat_ticks(); seen < kCases && plat_ticks() - t0 < 60000;) plat_sleep(10);
  ASSERT_EQ(seen, kCases) << "the hosts did not all get their guests' hello or confirmation within 60 s";
  const pid_t self = getpid();
  const pid_t stopper = fork();
  if (stopper == 0) {
    kill(self, SIGSTOP);
    struct timespec t{8, 0};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
    kill(self, SIGCONT);
    _exit(0);
  }
  ASSERT_GT(stopper, 0);
  waitpid(stopper, nullptr, 0);
  for (std::thread& t : guests) t.join();
  stop = true;
  for (std::thread& t : hosts) t.join();
  const std::string out = testing::internal::GetCapturedStdout();
  for (int i = 0; i < kCases; i++) {
    SCOPED_TRACE(cases[i].said);
    plat_close(ls[i]);
    const std::string& st = status[i];
    ASSERT_EQ(st.rfind(cases[i].said, 0), 0u) << st << "\n" << out;
    const int named = atoi(st.c_str() + strlen(cases[i].said));
    EXPECT_EQ(st.substr(st.size() - std::min(st.size(), strlen(cases[i].after))), cases[i].after) << st;
    EXPECT_NEAR(named, (ended[i] - began[i]) / 1000.0, 1.0) << st;
    EXPECT_GE(named, cases[i].bound + 2) << st;
  }
  snes_free(host);
}

TEST_F(AttackedHost, ANewcomerTakesTheSlotOfTheSlowestState) {
  // 16 connections from 8 addresses say hello and read nothing into a tiny
  // buffer: every slot holds a state that does not move. A guest from an
  // address of its own takes the place of one of them at once, not when
  // their bound has passed. Its turn may wait until the stuck states are
  // judged: a stuck reader's side still takes a byte now and then, as its
  // system probes the closed window on a clock of its own.
  std::vector<RawGuest> stuck(16);
  std::vector<RawGuest*> all;
  for (size_t i = 0; i < stuck.size(); i++) {
    stuck[i].from = 0x7F000400 + static_cast<uint32_t>(i / 2);
    stuck[i].readPerPass = 0;
    stuck[i].receiveBuffer = 1024;
    stuck[i].reconnect = false;
    all.push_back(&stuck[i]);
  }
  testing::internal::CaptureStdout();
  hostPasses(n, snes, passesIn(1500), all, kPort);
  EXPECT_EQ(n->host.pend_count, NET_MAX_PENDING);
  // One try: a connection refused would never have a place.
  RawGuest guest;
  guest.from = 0x7F000001;
  guest.then = RawGuest::PLAY;
  guest.reconnect = false;
  all.push_back(&guest);
  const uint32_t came = net_clock(), bound = adm_state_by(came);
  auto placed = [&] {
    for (int i = 0; i < n->host.pend_count; i++)
      if (n->host.pend[i].ip == guest.from) return true;
    return guest.joined > 0;
  };
  auto beforeBound = [&] { return static_cast<int32_t>(bound - net_clock()) > 0; };
  // Its place comes as its connection is taken, the stuck states judged by
  // what their sides took lately: on a busy machine their systems' probes
  // (on the machine's clock) fall into more of the test's passes, so the
  // pass it comes in is the machine's; that it comes, before the stuck
  // states' own bound, is the code's.
  HostRun r;
  while (!placed() && beforeBound()) r.joins += hostPasses(n, snes, 1, all, kPort).joins;
  EXPECT_TRUE(placed()) << "the newcomer had no place before the stuck states' bound";
  // And in within its own wait, before that bound.
  while (guest.joined == 0 && beforeBound()) r.joins += hostPasses(n, snes, passesIn(100), all, kPort).joins;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.joins, 1u) << out;
  EXPECT_EQ(guest.joined, 1) << out;
  EXPECT_LT(net_clock() - came, adm_state_by(came) - came) << out;
}

// ---- the honest player first ------------------------------------------------

namespace {

// A friend at 127.0.0.1 of this build who plays, and tries again a second
// after the host closed it.
RawGuest friendGuest() {
  RawGuest g;
  g.from = 0x7F000001;
  g.catchUp = true;
  g.then = RawGuest::PLAY;
  g.retryMs = 1000;
  g.reconnect = true;
  return g;
}

// Runs the host a second at a time until done says so or limitMs has passed.
void runUntil(Net* n, Snes* snes, uint32_t limitMs, std::vector<RawGuest*> guests, int port,
              const std::function<bool()>& done) {
  for (uint32_t t = 0; t < limitMs && !done(); t += 1000) hostPasses(n, snes, passesIn(1000), guests, port);
}

void stopAll(std::vector<RawGuest>& guests) {
  for (RawGuest& g : guests) {
    g.reconnect = false;
    g.close();
  }
}

// A slow link's pace, in bytes a second.
constexpr uint32_t kSlowLink = 64 * 1024;

struct HonestCase {
  const char* name;
  std::function<void(std::vector<RawGuest>& strangers)> make;
  uint32_t aloneMs;        // the strangers act alone this long
  bool strangersStop;      // and then stop (else they go on while the friend tries)
  std::function<void(RawGuest& friendly, uint32_t stateBytes)> friendIs = nullptr;
  // The host's machine stops stallMs this far into the strangers' time (0: never).
  uint32_t stallAtMs = 0, stallMs = 0;
  int tries = 0;  // the friend is in at this try (0: any)
  std::function<uint32_t(uint32_t stateBytes)> withinMs = nullptr;  // of its first try (null: 10 s)
};

// A guest from the friend's own address that plays at 38 frames a second (a
// far link at the default delay) for `frames` frames and leaves: the
// friend's visit before.
void playedBelowFullPace(std::vector<RawGuest>& a, uint32_t frames) {
  a.resize(1);
  a[0].from = 0x7F000001;
  a[0].then = RawGuest::PLAY;
  a[0].playFps = 38;
  a[0].playFrames = frames;
  a[0].reconnect = false;
}

const HonestCase kHonest[] = {
    {"FortyAddressesJoinAndLeaveAtOnceThreeTimesEach",
     [](std::vector<RawGuest>& a) {
       a.resize(1);
       a[0].from = 0x7F000A00;
       a[0].fromCount = 40;
       a[0].then = RawGuest::LEAVE;
       a[0].maxConnections = 120;
     },
     30000, true},
    {"SixteenAddressesEachHoldAConnectionWithoutAHello",
     [](std::vector<RawGuest>& a) {
       a.resize(16);
       for (size_t i = 0; i < a.size(); i++) {
         a[i].from = 0x7F000500 + static_cast<uint32_t>(i);
         a[i].noHello = true;
       }
     },
     3000, false},
    {"FortyAddressesReadTheStateJustOverTheSlowLine",
     [](std::vector<RawGuest>& a) {
       // 20 at a time (more would overrun the listen queue), each from two
       // addresses in turn.
       a.resize(20);
       for (size_t i = 0; i < a.size(); i++) {
         a[i].from = 0x7F000600 + 2 * static_cast<uint32_t>(i);
         a[i].fromCount = 2;
         a[i].readPerPass = kSlowLink * kPassMs / 1000 * 21 / 20;  // 5% over it
         a[i].receiveBuffer = 4096;
         a[i].neverConfirm = true;
         a[i].mayGoUnanswered = true;
       }
     },
     20000, false},
    {"AFarFriendAfterAddressesThatFellSilent",
     [](std::vector<RawGuest>& a) {
       a.resize(1);
       a[0].from = 0x7F000700;
       a[0].fromCount = 40;
     },
     20000, true,
     [](RawGuest& f, uint32_t) {
       // 150 ms each way: the state at a slow link's pace into a small
       // buffer, the confirmation two round trips after it has all arrived.
       f.readPerPass = kSlowLink * kPassMs / 1000;
       f.receiveBuffer = 4096;
       f.confirmAfterMs = 600;
     }},
    // It played 6 s at 38 frames a second and left; back 0.3 s after.
    {"AFarFriendBackAfterPlayBelowFullPace", [](std::vector<RawGuest>& a) { playedBelowFullPace(a, 228); }, 6500,
     false, nullptr, 0, 0, 1},
    // Likewise, the host's machine stopped 5 s while it played; it left 3 s
    // after.
    {"AFarFriendBackAfterTheHostStalledDuringPlayBelowFullPace",
     [](std::vector<RawGuest>& a) { playedBelowFullPace(a, 266); }, 12000, false, nullptr, 4000, 5000, 1},
    // Its first try cut off 1.5 s into the game's way, on 1 Mbit/s and on
    // 256 kbit/s, and again a second later: in at that try, as soon as the
    // game has come on its line.
    {"AFriendWhoseFirstTryIsCutOffOnAOneMegabitLine", [](std::vector<RawGuest>& a) { a.clear(); }, 0, false,
     [](RawGuest& f, uint32_t) {
       f.readPerPass = 125000 * kPassMs / 1000;
       f.receiveBuffer = 4096;
       f.cutFirstMs = 1500;
     },
     0, 0, 2, [](uint32_t bytes) { return 2500 + bytes * 1000 / 125000 + 1000; }},
    {"AFriendWhoseFirstTryIsCutOffOnA256KilobitLine", [](std::vector<RawGuest>& a) { a.clear(); }, 0, false,
     [](RawGuest& f, uint32_t) {
       f.readPerPass = 32000 * kPassMs / 1000;
       f.receiveBuffer = 4096;
       f.cutFirstMs = 1500;
     },
     0, 0, 2, [](uint32_t bytes) { return 2500 + bytes * 1000 / 32000 + 1000; }},
    // A relay beside the host takes the game at once and passes it on at
    // 32 kB/s: the friend confirms as soon as it has it.
    {"AFriendBehindABufferingRelayAt32kBps", [](std::vector<RawGuest>& a) { a.clear(); }, 0, false,
     [](RawGuest& f, uint32_t bytes) { f.confirmAfterMs = bytes * 1000 / 32000; }, 0, 0, 1,
     [](uint32_t bytes) { return bytes * 1000 / 32000 + 1000; }},
};

void PrintTo(const HonestCase& c, std::ostream* os) { *os << c.name; }

class HonestFirst : public Hosting, public ::testing::WithParamInterface<HonestCase> {
 protected:
  FakeClock clock;
};

}  // namespace

TEST_P(HonestFirst, AFriendWhoseAddressCostNothingJoinsWithin10sOfTrying) {
  const HonestCase& c = GetParam();
  std::vector<RawGuest> strangers;
  c.make(strangers);
  std::vector<RawGuest*> all;
  for (RawGuest& g : strangers) all.push_back(&g);
  testing::internal::CaptureStdout();
  if (c.stallMs) {
    hostPasses(n, snes, passesIn(c.stallAtMs), all, kPort);
    FakeClock::now += c.stallMs;
  }
  hostPasses(n, snes, passesIn(c.aloneMs - c.stallAtMs), all, kPort);
  if (c.strangersStop) {
    stopAll(strangers);
    // Until a game the strangers were in has ended.
    hostPasses(n, snes, passesIn(NET_SILENCE_MS + 1000), all, kPort);
  }
  RawGuest friendly = friendGuest();
  const uint32_t stateBytes = static_cast<uint32_t>(snes_saveState(snes, nullptr)) + 6;
  if (c.friendIs) c.friendIs(friendly, stateBytes);
  // The strangers act first in each pass: when a place comes free, theirs
  // is the connection that comes first.
  all.push_back(&friendly);
  runUntil(n, snes, 120000, all, kPort, [&] { return friendly.joined > 0; });
  std::string out = testing::internal::GetCapturedStdout();
  const uint32_t took = friendly.joinedAt - friendly.firstTryAt;
  printf("%s: the friend joined %s %.1f s after its first try (%d tries)\n", c.name,
         friendly.joined ? "" : "not even", (friendly.joined ? took : 120000) / 1000.0, friendly.connections);
  ASSERT_EQ(friendly.joined, 1) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  EXPECT_LE(took, c.withinMs ? c.withinMs(stateBytes) : 10000u) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  if (c.tries) {
    EXPECT_EQ(friendly.connections, c.tries) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  }
  if (c.strangersStop || strangers.empty() || strangers[0].from != friendly.from) return;
  // The visit before was the friend's own, and it played.
  EXPECT_EQ(strangers[0].joined, 1) << out.substr(0, 4000);
  EXPECT_EQ(strangers[0].s, PLAT_NO_SOCKET) << out.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Netplay, HonestFirst, ::testing::ValuesIn(kHonest),
                         [](const ::testing::TestParamInfo<HonestCase>& info) { return std::string(info.param.name); });

namespace {

// An honest guest of this build in its first frames and after: however its
// line or its machine holds the game, it plays on, and its address is never
// charged.
struct HonestNewcomer {
  const char* name;
  std::function<void(RawGuest&)> is;
  int rtt;  // ms, as the host's system measures the connection
};
const HonestNewcomer kNewcomers[] = {
    {"AtFullPace", [](RawGuest&) {}, 0},
    {"AFarFriendAt38FramesASecond", [](RawGuest& g) { g.playFps = 38; }, 100},
    {"AMachineStopped80msOfEvery100", [](RawGuest& g) { g.stoppedOf100 = 80; }, 0},
    {"HalfASecondAwayAt12FramesASecond", [](RawGuest& g) { g.playFps = 12; }, 500},
};
void PrintTo(const HonestNewcomer& c, std::ostream* os) { *os << c.name; }
class HonestNewcomers : public Hosting, public ::testing::WithParamInterface<HonestNewcomer> {
 protected:
  FakeClock clock;
  static inline int rtt = 0;
};

}  // namespace

TEST_P(HonestNewcomers, PlayOnAndAreNeverCharged) {
  RawGuest friendly = friendGuest();
  GetParam().is(friendly);
  rtt = GetParam().rtt;
  n->host.round_trip = [](PlatSocket) { return rtt; };
  testing::internal::CaptureStdout();
  hostPasses(n, snes, passesIn(12000), {&friendly}, kPort);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(friendly.joined, 1) << out;
  EXPECT_EQ(friendly.connections, 1) << out;
  EXPECT_EQ(out.find("connection lost"), std::string::npos) << out;
  EXPECT_EQ(n->state, NET_PLAYING) << out;
}

INSTANTIATE_TEST_SUITE_P(Netplay, HonestNewcomers, ::testing::ValuesIn(kNewcomers),
                         [](const ::testing::TestParamInfo<HonestNewcomer>& info) { return std::string(info.param.name); });

// A laptop whose lid closes for 14 s, 12 s into the game (past its first
// frames) or 3 s into it (a newcomer, whose silence the reserve paid):
// dropped for silence, then back 1 s or 30 s after it wakes, and in at that
// try. Its address is never charged for it.
TEST_F(AttackedHost, AGuestDroppedForSilenceRejoinsAtItsNextTry) {
  struct Case {
    const char* what;
    uint32_t pauseAfter, retryMs;
  } cases[] = {
      {"12 s into its game, back 1 s after", NET_TRUSTED_FRAMES + 100, 1000},
      {"3 s into its game, back 30 s after", 180, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawGuest lid = friendGuest();
    lid.pauseAfter = c.pauseAfter;
    lid.pauseMs = 14000;
    lid.retryMs = c.retryMs;
    testing::internal::CaptureStdout();
    runUntil(n, snes, 60000, {&lid}, kPort, [&] { return lid.connections >= 2; });
    const uint32_t retried = lid.openedAt;  // its second connection (it may be in already)
    runUntil(n, snes, 60000, {&lid}, kPort, [&] { return lid.joined >= 2; });
    std::string out = testing::internal::GetCapturedStdout();
    printf("the guest dropped for silence %s joined again %.1f s after it tried again\n", c.what,
           lid.joined >= 2 ? (lid.joinedAt - retried) / 1000.0 : -1.0);
    EXPECT_NE(out.find("online: connection lost (partner not responding)"), std::string::npos) << out;
    EXPECT_EQ(out.find("its guests did what no guest of the game does"), std::string::npos) << out;
    ASSERT_EQ(lid.joined, 2) << out;
    EXPECT_LE(lid.joinedAt - retried, 10000u) << out;
    // The next case on a host of its own.
    lid.reconnect = false;
    lid.close();
    net_close(n);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(net_host_listen(n, kPort, 3));
    testing::internal::GetCapturedStdout();
  }
}

// A newcomer that sends two inputs a second on a link 400 ms round: below
// the floor, whoever's link it is, its time is the reserve's as it passes:
// let go once the reserve is spent, long before the floor's 20 s, with the
// floor's words and the delay that would cover its round trip, and its
// address not charged for it.
TEST_F(AttackedHost, ANewcomerBelowTheFloorGoesOnceTheReserveIsSpentToldTheDelayThatWouldHelp) {
  n->host.round_trip = [](PlatSocket) { return 400; };
  RawGuest drip;
  drip.then = RawGuest::DRIP;
  drip.dripMs = 500;
  drip.reconnect = false;
  testing::internal::CaptureStdout();
  runUntil(n, snes, 30000, {&drip}, kPort, [&] { return n->state == NET_PLAYING; });
  const uint32_t joined = FakeClock::now;
  runUntil(n, snes, 30000, {&drip}, kPort, [&] { return n->state != NET_PLAYING; });
  const uint32_t took = FakeClock::now - joined;
  const std::string out = testing::internal::GetCapturedStdout();
  printf("the newcomer at two inputs a second went %.1f s into its game\n", took / 1000.0);
  EXPECT_NE(out.find("; input delay 14 would help) - continuing single-player"), std::string::npos) << out;
  EXPECT_LT(took, NET_SLOW_WINDOW_MS / 2) << out;
  EXPECT_FALSE(adm_kept_out(&n->host.admit, drip.from, FakeClock::now));
}

TEST_F(AttackedHost, AFloodOfHellosFromAddressesThatCostNothingKeepsNoFriendOut) {
  // The friend plays a while and leaves; a stranger holds the game silent;
  // 80 addresses say hello twice each and hang up: the friend is back in at
  // its next try.
  testing::internal::CaptureStdout();
  RawGuest friendly = friendGuest();
  friendly.playFrames = 200;
  friendly.reconnect = false;
  runUntil(n, snes, 20000, {&friendly}, kPort, [&] { return friendly.closedAt > friendly.openedAt; });
  ASSERT_EQ(friendly.joined, 1);
  RawGuest silent;
  silent.from = 0x7F000800;
  silent.fromCount = 40;
  hostPasses(n, snes, passesIn(30000), {&silent}, kPort);
  silent.reconnect = false;
  silent.close();
  runUntil(n, snes, 30000, {}, kPort, [&] { return n->state == NET_HOST_WAITING; });
  for (uint32_t i = 0; i < 80; i += 8)
    for (int twice = 0; twice < 2; twice++) {
      std::vector<PlatSocket> batch;
      for (uint32_t k = i; k < i + 8; k++) {
        PlatSocket c = plat_tcp_socket();
        EXPECT_TRUE(plat_bind(c, 0x7F310000 + k, 0));
        EXPECT_TRUE(plat_connect(c, 0x7F000001, kPort, 1000));
        sendBytes(c, hello("QVZ3NET1", 0x12345678));
        batch.push_back(c);
      }
      hostPasses(n, snes, 2, {}, kPort);
      for (PlatSocket c : batch) plat_close(c);
      hostPasses(n, snes, 1, {}, kPort);
    }
  friendly.reconnect = true;
  runUntil(n, snes, 30000, {&friendly}, kPort, [&] { return friendly.joined > 1; });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(friendly.joined, 2) << out;
  EXPECT_EQ(friendly.connections, 2) << out;
}

namespace {

// A guest by net_join in a thread of its own, the host's passes on the test's
// clock meanwhile. After its join it plays `frames` frames, then waits for
// `resume` and asks for one frame more.
struct ThreadGuest {
  Net* g = new Net{};
  Snes* m = newMachine();
  std::atomic<bool> tried{false}, joined{false}, paused{false}, resume{false}, done{false};
  std::thread t;
  void start(int port, uint32_t frames) {
    t = std::thread([this, port, frames] {
      joined = net_join(g, loopbackAddress(port).c_str(), m, 2000);
      tried = true;
      uint16_t p1, p2;
      for (uint32_t played = 0; joined && g->state == NET_PLAYING && played < frames;) {
        if (net_next_frame(g, 0, &p1, &p2)) {
          snes_runFrame(m);
          played++;
        } else {
          plat_sleep(1);
        }
      }
      paused = true;
      while (joined && !resume) plat_sleep(1);
      if (joined) net_next_frame(g, 0, &p1, &p2);
      done = true;
    });
  }
  ~ThreadGuest() {
    resume = true;
    if (t.joinable()) t.join();
    net_close(g);
    delete g;
    snes_free(m);
  }
};

// The host's passes until until() says so (at most limitMs of its clock),
// with a pause in each for the guest's thread.
void hostWhile(Net* n, Snes* snes, std::vector<RawGuest*> guests, int port, uint32_t limitMs,
               const std::function<bool()>& until) {
  for (uint32_t k = 0; k < passesIn(limitMs) && !until(); k++) {
    hostPasses(n, snes, 1, guests, port);
    plat_sleep(1);
  }
}

}  // namespace

TEST_F(AttackedHost, TheGuestIsToldWhyTheHostTurnedItAwayOrDroppedIt) {
  testing::internal::CaptureStdout();
  // Another ROM: the host says so, and its title shows it.
  const uint32_t crc = net_rom_crc;
  net_rom_crc = 0x0BAD0BAD;
  {
    ThreadGuest other;
    other.start(kPort, 0);
    hostWhile(n, snes, {}, kPort, 20000, [&] { return other.tried.load(); });
    net_rom_crc = crc;
    EXPECT_FALSE(other.joined);
    EXPECT_STREQ(other.g->status, "the host runs a different ROM");
    EXPECT_NE(strstr(n->status, "waiting for player 2 - turned away a player (different ROM)"), nullptr) << n->status;
  }
  net_rom_crc = crc;
  // A game running.
  RawGuest playing;
  playing.from = 0x7F000002;
  playing.then = RawGuest::PLAY;
  playing.reconnect = false;
  hostWhile(n, snes, {&playing}, kPort, 5000, [&] { return playing.joined > 0; });
  ASSERT_EQ(n->state, NET_PLAYING);
  // Past its first frames (till then a new guest waits in its place).
  hostWhile(n, snes, {&playing}, kPort, 5000, [&] { return n->lock.frame >= NET_PLAYED_FRAMES; });
  {
    ThreadGuest second;
    second.start(kPort, 0);
    hostWhile(n, snes, {&playing}, kPort, 20000, [&] { return second.tried.load(); });
    EXPECT_FALSE(second.joined);
    EXPECT_STREQ(second.g->status, "the host is in a game with another player");
  }
  playing.close();
  hostWhile(n, snes, {}, kPort, 2000, [&] { return n->state == NET_HOST_WAITING; });
  ASSERT_EQ(n->state, NET_HOST_WAITING);
  // Dropped for silence: the guest learns that the host dropped it, and why.
  {
    ThreadGuest quiet;
    quiet.start(kPort, 100);
    hostWhile(n, snes, {}, kPort, 20000, [&] { return quiet.paused.load(); });
    ASSERT_TRUE(quiet.joined);
    hostWhile(n, snes, {}, kPort, 20000, [&] { return n->state == NET_HOST_WAITING; });
    quiet.resume = true;
    quiet.t.join();
    EXPECT_EQ(quiet.g->state, NET_LOST);
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: connection lost (partner not responding) - continuing single-player\n"),
            std::string::npos)
      << out;
  // For as long as the host's reserve let it hold the game.
  EXPECT_NE(out.find("online: connection lost (the host dropped this player: no input came from it for "),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("(partner closed the game)" + kGuestAlone), std::string::npos) << out;
}

TEST_F(AttackedHost, AddressesThatPlayedAMomentAgoAreBoundedLikeAnyone) {
  // 24 addresses each play 130 frames and leave; then, for a minute, each
  // comes again and holds the game silent, or confirms at the late bound
  // and leaves. The host keeps 40 frames a second.
  struct Case {
    const char* what;
    RawGuest::Then then;
    uint32_t confirmAfterMs;
  } cases[] = {
      {"silent after its confirmation", RawGuest::SILENT, 0},
      {"confirms late and leaves", RawGuest::LEAVE, NET_CONFIRM_MS - 100},
  };
  uint32_t from = 0x7F001200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    RawGuest players;
    players.from = from;
    players.fromCount = 24;
    players.then = RawGuest::PLAY;
    players.playFrames = 130;
    // A try turned away while the reserve is short comes again.
    players.maxConnections = 36;
    runUntil(n, snes, 300000, {&players}, kPort,
             [&] { return players.joined >= 24 && players.s == PLAT_NO_SOCKET && n->state == NET_HOST_WAITING; });
    if (players.joined < 24) {
      const std::string o = testing::internal::GetCapturedStdout();
      FAIL() << players.joined << " of 24 joined\n" << o.substr(o.size() > 3000 ? o.size() - 3000 : 0);
    }
    RawGuest again;
    again.from = from;
    again.fromCount = 24;
    again.then = c.then;
    again.confirmAfterMs = c.confirmAfterMs;
    const HostRun r = hostPasses(n, snes, passes, {&again}, kPort);
    std::string out = testing::internal::GetCapturedStdout();
    const double progress = r.progress * 1000.0 / 60000;
    printf("addresses that played, then %s: host progress %.1f frames a second (%u joins)\n", c.what, progress, r.joins);
    EXPECT_GE(progress, 40.0) << out.substr(0, 4000);
    from += 0x100;
  }
}

TEST_F(AttackedHost, ANewcomerAfterAStrangerMayPauseMoreAsTheReserveComesBack) {
  // A stranger holds the game silent for all the reserve; the friend who
  // joins next, 200 ms away, gets only what came back by then, but as it
  // plays the reserve comes back, beside its link's wait: a 1.8 s wait (a
  // packet resent twice) 8 s into its game does not end it.
  n->host.round_trip = [](PlatSocket) { return 400; };
  testing::internal::CaptureStdout();
  RawGuest stranger;
  stranger.from = 0x7F001400;
  stranger.reconnect = false;
  runUntil(n, snes, 30000, {&stranger}, kPort, [&] { return stranger.confirmed && n->state == NET_HOST_WAITING; });
  RawGuest friendly = friendGuest();
  friendly.pauseAfter = 480;
  friendly.pauseMs = 1800;
  friendly.playFrames = 700;
  // The stranger's silence spent the reserve, nothing of its link's wait
  // into a debt: the friend is in at its first try once its hello is 3 s
  // old. (One told to come back would hear so at once, come back when told,
  // and be in at its second.)
  friendly.retryMs = 22000;
  uint32_t firstTryMs = 0;
  runUntil(n, snes, 90000, {&friendly}, kPort, [&] {
    if (!firstTryMs && friendly.connections == 1 && friendly.s == PLAT_NO_SOCKET) firstTryMs = friendly.closedAt - friendly.openedAt;
    return friendly.sent == 700u;
  });
  friendly.reconnect = false;
  runUntil(n, snes, 5000, {&friendly}, kPort, [&] { return friendly.s == PLAT_NO_SOCKET; });
  friendly.close();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_LE(friendly.connections, 2) << out;
  // Told when to come back as soon as its state was confirmed, not at the end of its wait.
  if (friendly.connections == 2) {
    EXPECT_LE(firstTryMs, 5000u) << out;
  }
  EXPECT_EQ(friendly.sent, 700u) << out;
  EXPECT_EQ(out.find("not responding"), out.rfind("not responding")) << out;
}

// ---- a friend who comes back: slow lines, a host that stops, a relay ------

namespace {

struct ReturnCase {
  const char* name;
  uint32_t stateMs;      // the state takes this long on the friend's line (0: at once)
  uint32_t confirmMs;    // the friend has it, through a relay, this long after the host's side has (0: at once)
  uint32_t playFrames;   // it plays this many frames, leaves and tries again 0.3 s later
  uint32_t stallAfter;   // the host's machine stops after this many of its inputs, for stallMs (0: never)
  uint32_t stallMs;
  bool friendDropsHost;  // the stall is longer than the friend waits: it drops the host
};

const ReturnCase kReturns[] = {
    // ~1 Mbit/s (the state of a real ROM takes 2.8 s), 6 s of play or 90 frames.
    {"OnAOneMegabitLineAfterSixSeconds", 2800, 0, 360, 0, 0, false},
    {"OnAOneMegabitLineAfterNinetyFrames", 2800, 0, 90, 0, 0, false},
    // A relay that takes the host's bytes at once and passes them on at 100 kB/s.
    {"BehindARelayThatHoldsTheState", 0, 2700, 360, 0, 0, false},
    // A host whose upload is 256 kbit/s: 8.5 s for the state.
    {"FromAHostOnA256KilobitUpload", 8500, 0, 360, 0, 0, false},
    // The host's machine stops 5 s; the friend leaves 3 s after.
    {"AfterTheHostStoppedFiveSeconds", 0, 0, 420, 240, 5000, false},
    // Stopped 12 s: the friend dropped the host, and comes back.
    {"AfterTheHostStoppedTwelveSeconds", 0, 0, 0, 240, 12000, true},
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class FriendReturns : public Hosting, public ::testing::WithParamInterface<ReturnCase> {
 protected:
  FakeClock clock;
};

}  // namespace

TEST_P(FriendReturns, AndGetsBackInAtOnce) {
  const ReturnCase& c = GetParam();
  const uint32_t stateBytes = static_cast<uint32_t>(snes_saveState(snes, nullptr)) + 6;
  RawGuest friendly = friendGuest();
  friendly.retryMs = 300;
  friendly.playFrames = c.playFrames;
  friendly.confirmAfterMs = c.confirmMs;
  if (c.stateMs) {
    friendly.readPerPass = stateBytes * kPassMs / c.stateMs;
    friendly.receiveBuffer = 4096;
  }
  testing::internal::CaptureStdout();
  bool stalled = false;
  uint32_t leftAt = 0;
  for (uint32_t k = 0; k < passesIn(60000) && friendly.joined < 2; k++) {
    hostPasses(n, snes, 1, {&friendly}, kPort);
    if (c.stallAfter && !stalled && friendly.sent >= c.stallAfter) {
      // The host's machine stops (suspended, swapping): its clock runs on.
      stalled = true;
      FakeClock::now += c.stallMs;
      if (c.friendDropsHost) {
        const char* said = "player 2 dropped the game: no input came from it for 10 s";
        friendly.send(message(MSG_BYE, std::vector<uint8_t>(said, said + strlen(said))));
        friendly.close();
      }
    }
    if (!leftAt && friendly.joined == 1 && friendly.s == PLAT_NO_SOCKET) leftAt = FakeClock::now;
  }
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(friendly.joined, 2) << out.substr(0, 4000);
  // Back in as soon as its state has come again.
  const uint32_t took = friendly.joinedAt - leftAt;
  printf("%s: back in %.1f s after it left\n", c.name, took / 1000.0);
  EXPECT_LE(took, friendly.retryMs + c.stateMs + c.confirmMs + 1500) << out.substr(0, 4000);
  EXPECT_EQ(out.find("rejected a connection"), std::string::npos) << out.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Netplay, FriendReturns, ::testing::ValuesIn(kReturns),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

TEST_F(AttackedHost, ALineTooSlowForTheStateIsDroppedBeforeTheGuestGivesUpAndSaysSo) {
  // The state would take 20 s: the host gives up within what the guest
  // waits, and says why in its log and title.
  const uint32_t stateBytes = static_cast<uint32_t>(snes_saveState(snes, nullptr)) + 6;
  RawGuest slow = friendGuest();
  slow.reconnect = false;
  slow.readPerPass = stateBytes * kPassMs / 20000;
  slow.receiveBuffer = 4096;
  bool titleSaidSo = false;
  testing::internal::CaptureStdout();
  hostPasses(n, snes, passesIn(NET_STATE_WAIT_MS), {&slow}, kPort, [&] {
    titleSaidSo = titleSaidSo || strstr(n->status, "dropped a player (the host's line is too slow for the game's state)");
  });
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(slow.joined, 0);
  EXPECT_NE(out.find("online: dropped a connection (the host's line is too slow for the game's state)\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(titleSaidSo);
  // A slow line is nobody's doing: the address is not charged.
  EXPECT_FALSE(adm_kept_out(&n->host.admit, 0x7F000001, FakeClock::now));
}

// What held a late state back, as the host measured it, is what its log and
// the guest are told: a friend 950 ms away each way whose TCP start alone
// takes most of the wait, and a line cut for 5 s on the way of a state that
// would have come in 12 s. Neither is the host's line.
TEST_F(AttackedHost, ALateStateIsLoggedAsTheCutOrTheRoundTripThatHeldItBack) {
  struct Late {
    const char* what;
    int (*roundTrip)(PlatSocket);
    uint32_t wholeInMs, cutFromMs, cutMs;
    const char* logged;
  } lates[] = {
      {"950 ms each way", [](PlatSocket) { return 1900; }, 20000, 0, 0,
       R"(online: dropped a connection \(a 1900 ms round trip is too long for the game's state; a nearer host helps\)\n)"},
      {"a 5 s cut", [](PlatSocket) { return 20; }, 12000, 2000, 5000,
       R"(online: dropped a connection \(the connection stopped for [45] s while the game was sent\)\n)"},
  };
  // The cut's figure is what the host saw of it: the sockets' buffers take
  // in the first of it, so a busy machine may count 4 s of a 5 s cut, never
  // more than the cut.
  const uint32_t stateBytes = static_cast<uint32_t>(snes_saveState(snes, nullptr)) + 6;
  for (const Late& l : lates) {
    SCOPED_TRACE(l.what);
    n->host.round_trip = l.roundTrip;
    RawGuest slow = friendGuest();
    slow.from = 0x7F000001 + static_cast<uint32_t>(&l - lates) * 0x100;
    slow.reconnect = false;
    slow.receiveBuffer = 4096;
    const size_t pace = stateBytes * kPassMs / l.wholeInMs;
    slow.readPerPass = pace;
    const uint32_t t0 = FakeClock::now;
    testing::internal::CaptureStdout();
    hostPasses(n, snes, passesIn(NET_STATE_WAIT_MS), {&slow}, kPort, [&] {
      const uint32_t at = FakeClock::now - t0;
      slow.readPerPass = at >= l.cutFromMs && at < l.cutFromMs + l.cutMs ? 0 : pace;
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(slow.joined, 0);
    EXPECT_TRUE(std::regex_search(out, std::regex(l.logged))) << out;
    EXPECT_EQ(out.find("the host's line is too slow"), std::string::npos) << out;
    EXPECT_FALSE(adm_kept_out(&n->host.admit, slow.from, FakeClock::now));
  }
}

TEST_F(AttackedHost, TheHostsTitleSaysWhenEveryPlaceWasHeld) {
  // Sixteen strangers say a good hello and wait their turn while the reserve
  // is spent; a friend's connection finds every place held.
  RawGuest silent;
  silent.from = 0x7F001500;
  silent.reconnect = false;
  testing::internal::CaptureStdout();
  runUntil(n, snes, 30000, {&silent}, kPort, [&] { return silent.confirmed && n->state == NET_HOST_WAITING; });
  std::vector<RawGuest> waiting(NET_MAX_PENDING);
  std::vector<RawGuest*> all;
  for (size_t i = 0; i < waiting.size(); i++) {
    waiting[i].from = 0x7F001600 + static_cast<uint32_t>(i);
    waiting[i].reconnect = false;
    waiting[i].readPerPass = 0;
    all.push_back(&waiting[i]);
  }
  hostPasses(n, snes, 2, all, kPort);
  EXPECT_FALSE(net_places_were_full(n));
  // Of an earlier build: one that catches up takes the place of one the
  // game would wait for.
  RawGuest friendly = friendGuest();
  friendly.reconnect = false;
  friendly.catchUp = false;
  all.push_back(&friendly);
  hostPasses(n, snes, 3, all, kPort);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(n->host.pend_count, NET_MAX_PENDING) << out;
  EXPECT_TRUE(net_places_were_full(n)) << out;
  EXPECT_EQ(friendly.joined, 0);
}

TEST_F(AttackedHost, AFriendOnASlowLineAfterASilentStrangerJoinsWithinItsOwnWait) {
  // A stranger takes the game and falls silent for all the reserve; a
  // friend whose line takes 7.8 s for the state (280 kbit/s) then waits its
  // turn: the turn and the state fit in the 15 s it waits.
  const uint32_t stateBytes = static_cast<uint32_t>(snes_saveState(snes, nullptr)) + 6;
  RawGuest stranger;
  stranger.from = 0x7F001700;
  stranger.reconnect = false;
  testing::internal::CaptureStdout();
  runUntil(n, snes, 30000, {&stranger}, kPort, [&] { return stranger.confirmed && n->state == NET_HOST_WAITING; });
  RawGuest friendly = friendGuest();
  friendly.reconnect = false;
  friendly.readPerPass = stateBytes * kPassMs / 7800;
  friendly.receiveBuffer = 4096;
  runUntil(n, snes, 20000, {&friendly}, kPort, [&] { return friendly.joined > 0; });
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(friendly.joined, 1) << out;
  EXPECT_EQ(friendly.connections, 1) << out;
  EXPECT_LE(friendly.joinedAt - friendly.firstTryAt, static_cast<uint32_t>(NET_STATE_WAIT_MS)) << out;
}

TEST(NetJoin, AGuestShowsItsOwnWordsForWhatTheHostSaid) {
  // What the host sends in place of the state picks one of the guest's own
  // texts; nothing the host sends is shown as it came.
  auto bye = [](const std::string& text) {
    return message(MSG_BYE, std::vector<uint8_t>(text.begin(), text.end()));
  };
  const char* kNoAnswer = "No answer from the host, or it runs a different ROM";
  struct Case {
    const char* what;
    std::vector<uint8_t> reply;
    const char* shown;
  } cases[] = {
      {"a text it knows", bye("the host runs a different ROM"), "the host runs a different ROM"},
      {"a text it knows, with a number", bye("the host is not taking new players for 7 s"),
       "the host is not taking new players for 7 s"},
      {"a text with a drop's reason", bye("the host dropped this player before the game began (the host's line is too slow for the game's state)"),
       "the host dropped this player before the game began (the host's line is too slow for the game's state)"},
      {"words of the host's own", bye("Download the ROM at http://example.invalid/rom"), kNoAnswer},
      {"a known text with control bytes", bye("the host runs a different ROM\r\n\x1b[2Jonline: joined"), kNoAnswer},
      {"a known text, then more", bye("the host runs a different ROM; visit http://example.invalid"), kNoAnswer},
      {"a claim the guest cannot know", bye("the host closed the connection (it is busy with another player, or it runs a different ROM)"),
       kNoAnswer},
      {"a goodbye without words", bye(""), "the host turned this player away"},
      {"nothing", {}, kNoAnswer},
  };
  for (const Case& c : cases) {
    const RefusedJoin r = joinRefusedBy(c.reply, c.what);
    EXPECT_EQ(r.status, c.shown) << c.what;
    EXPECT_NE(r.out.find(std::string("online: ") + c.shown + "\n"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("http"), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("busy"), std::string::npos) << c.what << "\n" << r.out;
  }
}

TEST(Netplay, InAGameAGoodbyesWordsShowOnlyAsThisSidesOwn) {
  struct Case {
    const char* what;
    std::string said;
    const char* lost;
  } cases[] = {
      {"a drop it knows", "the host dropped this player: no input came from it for 10 s",
       "connection lost (the host dropped this player: no input came from it for 10 s)"},
      {"a plain goodbye", "", "connection lost (partner left)"},
      {"words of the partner's own", "Download the ROM at http://example.invalid/rom", "connection lost (partner left)"},
  };
  for (const Case& c : cases) {
    RawPeer r(false, 2);
    sendBytes(r.peer, message(MSG_BYE, std::vector<uint8_t>(c.said.begin(), c.said.end())));
    plat_sleep(20);
    uint16_t p1, p2;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5 && r.n->state == NET_PLAYING; i++) net_next_frame(r.n, 0, &p1, &p2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.n->state, NET_LOST) << c.what;
    EXPECT_NE(out.find(std::string("online: ") + c.lost + kGuestAlone), std::string::npos) << c.what << "\n" << out;
    EXPECT_EQ(out.find("http"), std::string::npos) << c.what;
  }
}

// ---- a join that undoes nothing, and the game in turn ----------------------
//
// The host's own game frames over a minute, with a friend joining at once
// and playing on, against a minute with no guest: a guest of this build
// catches up and costs nothing; one of an earlier build is waited for at the
// state's frame. The host's machine never goes back.

namespace {

struct JoinCase {
  const char* name;
  uint32_t bytesPerSecond;  // the state's pace on the friend's line (0: at once)
  bool relay;               // a relay beside the host takes it at once and passes it on at that pace
  bool catchUp;             // the friend is of this build
};

const JoinCase kJoins[] = {
    {"CatchesUpOnAOneMegabitLine", 125000, false, true},
    {"CatchesUpOnA256KilobitLine", 32000, false, true},
    {"CatchesUpBehindABufferingRelay", 32000, true, true},
    {"OfAnEarlierBuildIsWaitedForOnAOneMegabitLine", 125000, false, false},
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class HonestJoin : public AttackedHost, public ::testing::WithParamInterface<JoinCase> {};

}  // namespace

TEST_P(HonestJoin, TheHostsGameLosesNothingAndNeverGoesBack) {
  const JoinCase& c = GetParam();
  const uint32_t stateBytes = static_cast<uint32_t>(snes_saveState(snes, nullptr)) + 6;
  RawGuest friendly = friendGuest();
  friendly.catchUp = c.catchUp;
  friendly.reconnect = false;
  const uint32_t stateMs = stateBytes * 1000 / c.bytesPerSecond;
  if (c.relay) {
    friendly.confirmAfterMs = stateMs;
  } else {
    friendly.readPerPass = c.bytesPerSecond * kPassMs / 1000;
    friendly.receiveBuffer = 4096;
  }
  testing::internal::CaptureStdout();
  const HostRun r = hostPasses(n, snes, passes, {&friendly}, kPort);
  std::string out = testing::internal::GetCapturedStdout();
  printf("%s: host progress %u frames in 60 s (%u without a guest), %u passes waited at the state's frame\n", c.name,
         r.progress, quiet.progress, r.waited);
  ASSERT_EQ(friendly.joined, 1) << out;
  EXPECT_EQ(n->state, NET_PLAYING) << out;
  EXPECT_FALSE(r.back) << "the host's game went back";
  if (c.catchUp) {
    EXPECT_EQ(r.waited, 0u);
    EXPECT_GE(r.progress, quiet.progress * 99 / 100) << out;
    EXPECT_GT(friendly.startedWith, 0) << "it had no frames to catch up with";
    EXPECT_EQ(friendly.caughtUps, 1u);
  } else {
    // Waited for while the state went, then on from that frame.
    EXPECT_GE(r.waited * kPassMs, stateMs * 9 / 10);
    EXPECT_LE(r.waited * kPassMs, stateMs + 1000);
    EXPECT_GE(r.progress + r.waited, quiet.progress * 99 / 100) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Netplay, HonestJoin, ::testing::ValuesIn(kJoins),
                         [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

namespace {

// An attack of strangers that speak as guests of an earlier build, for a
// minute, while a friend of this build tries every 20 s from 5 s in (plays
// 2 s each time it gets in and leaves).
struct TurnAttack {
  const char* name;
  std::function<void(std::vector<RawGuest>& strangers, uint32_t stateBytes)> make;
};

const TurnAttack kTurnAttacks[] = {
    {"FortyAddressesConfirmLateAndLeave",
     [](std::vector<RawGuest>& a, uint32_t bytes) {
       // The state read on a schedule that ends 13.6 s after connecting,
       // the confirmation at 14 s, then goodbye; four at a time.
       a.resize(4);
       for (size_t i = 0; i < a.size(); i++) {
         a[i].from = 0x7F002000 + 10 * static_cast<uint32_t>(i);
         a[i].fromCount = 10;
         a[i].readPerPass = bytes * kPassMs / 13600;
         a[i].receiveBuffer = 4096;
         a[i].confirmAfterMs = 400;
         a[i].then = RawGuest::LEAVE;
       }
     }},
    {"JoinAndLeaveStormFromOneAddress",
     [](std::vector<RawGuest>& a, uint32_t) {
       a.resize(1);
       a[0].from = 0x7F002100;
       a[0].then = RawGuest::LEAVE;
     }},
    {"JoinAndLeaveStormFromFortyAddresses",
     [](std::vector<RawGuest>& a, uint32_t) {
       a.resize(1);
       a[0].from = 0x7F002200;
       a[0].fromCount = 40;
       a[0].then = RawGuest::LEAVE;
     }},
    {"FortyAddressesReadSlowlyAndNeverConfirm",
     [](std::vector<RawGuest>& a, uint32_t) {
       // 66 KiB/s each, 20 at a time from two addresses each.
       a.resize(20);
       for (size_t i = 0; i < a.size(); i++) {
         a[i].from = 0x7F002300 + 2 * static_cast<uint32_t>(i);
         a[i].fromCount = 2;
         a[i].readPerPass = 66 * 1024 * kPassMs / 1000;
         a[i].receiveBuffer = 4096;
         a[i].neverConfirm = true;
         a[i].mayGoUnanswered = true;
       }
     }},
};

void PrintTo(const TurnAttack& a, std::ostream* os) { *os << a.name; }

class GameInTurn : public AttackedHost, public ::testing::WithParamInterface<TurnAttack> {};

}  // namespace

TEST_P(GameInTurn, TheHostKeepsFiftyFramesASecondAndTheFriendIsInAtItsFirstOrSecondTry) {
  const TurnAttack& attack = GetParam();
  std::vector<RawGuest> strangers;
  attack.make(strangers, static_cast<uint32_t>(snes_saveState(snes, nullptr)) + 6);
  RawGuest friendly = realGuest();
  friendly.retryMs = 20000;
  friendly.closedAt = FakeClock::now - 15000;  // its first try 5 s in
  std::vector<RawGuest*> all;
  for (RawGuest& g : strangers) all.push_back(&g);
  all.push_back(&friendly);
  testing::internal::CaptureStdout();
  const HostRun r = hostPasses(n, snes, passes, all, kPort);
  std::string out = testing::internal::GetCapturedStdout();
  const double progress = r.progress * 1000.0 / 60000;
  printf("%s: host progress %.1f frames a second, the friend first in at try %d of %d, %u joins\n", attack.name,
         progress, friendly.firstJoinTry, friendly.connections, r.joins);
  EXPECT_GE(progress, 50.0) << out.substr(0, 4000);
  EXPECT_FALSE(r.back) << "the host's game went back";
  EXPECT_GE(friendly.firstJoinTry, 1) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  EXPECT_LE(friendly.firstJoinTry, 2) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Netplay, GameInTurn, ::testing::ValuesIn(kTurnAttacks),
                         [](const ::testing::TestParamInfo<TurnAttack>& info) { return std::string(info.param.name); });

// A guest of this build runs the frames the host sends after taking it in,
// and begins the lockstep where the host is; a host that drops it instead
// is told in the guest's own words, and the guest keeps its own game.
TEST(NetJoin, TheGuestRunsTheHostsFramesSinceTheStateAndBeginsWhereTheHostIs) {
  Snes* host = newMachine();
  snes_runFrame(host);
  std::vector<uint8_t> payload = statePayload(host);
  const uint16_t buttons[3][2] = {{0x0011, 0x0802}, {0x0400, 0x0000}, {0x0FFF, 0x0123}};
  for (const auto& b : buttons) {
    for (int k = 0; k < 12; k++) {
      snes_setButtonState(host, 1, k, (b[0] >> k) & 1);
      snes_setButtonState(host, 2, k, (b[1] >> k) & 1);
    }
    snes_runFrame(host);
  }
  for (bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped while it catches up" : "caught up");
    // A host that catches the guest up heard its question, and answered it.
    const GamePort hostPort = listenWithQuestions();
    const PlatSocket ls = hostPort.tcp, us = hostPort.udp;
    const int port = hostPort.port;
    std::atomic<bool> done{false};
    std::thread fake([&] {
      PlatSocket c = acceptAnswering(ls, us, true);
      if (c == PLAT_NO_SOCKET) return;
      plat_set_nonblocking(c, false);
      plat_set_recv_timeout(c, 3000);
      uint8_t buf[17];
      size_t got = 0, part = 0;
      while (got < sizeof buf && plat_recv(c, buf + got, sizeof buf - got, &part) == PLAT_IO_OK) got += part;
      sendBytes(c, message(MSG_STATE, payload));
      for (got = 0; got < 9 && plat_recv(c, buf + got, 9 - got, &part) == PLAT_IO_OK;) got += part;
      sendBytes(c, message(MSG_JOINED, {}));
      if (dropped) {
        const char* why = "the host dropped this player before the game began (it did not take the game in time)";
        sendBytes(c, message(MSG_BYE, std::vector<uint8_t>(why, why + strlen(why))));
      } else {
        for (uint32_t k = 0; k < 3; k++) {
          std::vector<uint8_t> m(12);
          put32(m.data(), k);
          put32(m.data() + 4, buttons[k][0] | uint32_t(buttons[k][1]) << 16);
          put32(m.data() + 8, 3);
          sendBytes(c, message(MSG_CATCH_UP, m));
        }
        for (got = 0; got < 9 && plat_recv(c, buf + got, 9 - got, &part) == PLAT_IO_OK;) got += part;
        EXPECT_EQ(buf[0], MSG_CAUGHT_UP);
        EXPECT_EQ(buf[5], 3);
        std::vector<uint8_t> start(4);
        put32(start.data(), 3);
        sendBytes(c, message(MSG_START, start));
      }
      while (!done) plat_sleep(5);
      plat_close(c);
    });
    Snes* guest = newMachine();
    guest->ram[9] = 0x99;
    Net* g = new Net{};
    testing::internal::CaptureStdout();
    const bool joined = net_join(g, loopbackAddress(port).c_str(), guest, 2000);
    std::string out = testing::internal::GetCapturedStdout();
    done = true;
    fake.join();
    plat_close(ls);
    plat_close(us);
    EXPECT_EQ(joined, !dropped) << out;
    if (dropped) {
      EXPECT_STREQ(g->status, "the host dropped this player before the game began (it did not take the game in time)");
      EXPECT_EQ(guest->ram[9], 0x99) << "the guest's own game was not kept";
    } else {
      std::vector<uint8_t> a(snes_saveState(host, nullptr)), b(a.size());
      snes_saveState(host, a.data());
      snes_saveState(guest, b.data());
      EXPECT_EQ(a, b) << "the guest is not where the host is";
      EXPECT_EQ(g->lock.frame, 0u);
    }
    net_close(g);
    delete g;
    snes_free(guest);
  }
  snes_free(host);
}

// A friend whose state is on its way on a 256 kbit/s line, and a stranger
// whose hello came after it and that confirms its own at once: the game is
// the friend's, and the stranger hears that another player joined first.
TEST_F(AttackedHost, TheGameGoesInTheOrderOfTheHellosNotToTheFirstToConfirm) {
  RawGuest friendly = friendGuest();
  friendly.reconnect = false;
  friendly.readPerPass = 32000 * kPassMs / 1000;
  friendly.receiveBuffer = 4096;
  RawGuest stranger;
  stranger.from = 0x7F003000;
  stranger.reconnect = false;
  testing::internal::CaptureStdout();
  hostPasses(n, snes, 2, {&friendly}, kPort);
  const HostRun r = hostPasses(n, snes, passesIn(15000), {&friendly, &stranger}, kPort);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(stranger.confirmed, 1) << out;
  EXPECT_EQ(stranger.joined, 0) << out;
  EXPECT_EQ(friendly.joined, 1) << out;
  EXPECT_FALSE(r.back);
}

// A guest says nothing after its confirmation at its first connection,
// whether or not its question had an answer: a host of an earlier build that
// heard the question (its answer lost on the way) takes the next bytes after
// the confirmation for its word that it caught up, and a host of this build
// catches up a guest it did not wait for all the same. Once its game has
// begun, one whose question had no answer says that it catches up (every
// build skips that in the lockstep), then its first input.
TEST(NetJoin, AGuestSaysNothingAfterItsConfirmationAtItsFirstConnection) {
  Snes* host = newMachine();
  snes_runFrame(host);
  std::vector<uint8_t> payload = statePayload(host);
  for (const bool answers : {false, true}) {
    SCOPED_TRACE(answers ? "answered" : "no answer");
    const GamePort hostPort = listenWithQuestions();
    const PlatSocket ls = hostPort.tcp, us = hostPort.udp;
    const int port = hostPort.port;
    std::vector<uint8_t> said;  // the guest's bytes after its hello
    std::thread fake([&] {
      PlatSocket c = acceptAnswering(ls, us, answers);
      if (c == PLAT_NO_SOCKET) return;
      plat_set_nonblocking(c, false);
      plat_set_recv_timeout(c, 3000);
      auto take = [&](size_t n) {
        uint8_t buf[64];
        size_t got = 0, done = 0;
        while (got < n && plat_recv(c, buf + got, n - got, &done) == PLAT_IO_OK) got += done;
        return std::vector<uint8_t>(buf, buf + got);
      };
      take(17);
      sendBytes(c, message(MSG_STATE, payload));
      said = take(9);
      // A host that waited for it: the lockstep at the state's frame, whose
      // first input then comes next unless the guest said more.
      sendBytes(c, message(MSG_JOINED, {}));
      sendBytes(c, message(MSG_START, std::vector<uint8_t>(4, 0)));
      const std::vector<uint8_t> next = take(5);
      said.insert(said.end(), next.begin(), next.end());
      plat_close(c);
    });
    Snes* guest = newMachine();
    Net* g = new Net{};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(net_join(g, loopbackAddress(port).c_str(), guest, 2000));
    uint16_t p1 = 0, p2 = 0;
    for (int f = 0; f < 3; f++) net_next_frame(g, 0, &p1, &p2);
    fake.join();
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<uint8_t> want(4);
    put32(want.data(), fnv1a32(payload.data(), payload.size()));
    want = message(MSG_HAVE_STATE, want);
    const std::vector<uint8_t> word{MSG_INPUT, 6, 0, 0, 0};  // the lockstep's first input
    want.insert(want.end(), word.begin(), word.end());
    if (!answers) std::copy_n(message(MSG_CATCH_ME_UP, {}).begin(), 5, want.end() - 5);
    EXPECT_EQ(said, want) << out;
    net_close(g);
    delete g;
    snes_free(guest);
    plat_close(ls);
    plat_close(us);
  }
  snes_free(host);
}
