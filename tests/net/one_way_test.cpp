// The parts of the online game used one way: the lockstep runs from a
// started game alone and ends in its outcome; the host settles a visit as
// that outcome gives it.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_clock.h"
#include "online.h"
#include "snes.h"
#include "../support/tiny_rom.h"

namespace {

std::vector<uint8_t> msg(uint8_t type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> m(5 + payload.size(), 0);
  m[0] = type;
  net_put32(m.data() + 1, static_cast<uint32_t>(payload.size()));
  for (size_t i = 0; i < payload.size(); i++) m[5 + i] = payload[i];
  return m;
}

std::vector<uint8_t> input(uint32_t frame, uint16_t buttons) {
  std::vector<uint8_t> p(6);
  net_put32(p.data(), frame);
  p[4] = static_cast<uint8_t>(buttons), p[5] = static_cast<uint8_t>(buttons >> 8);
  return msg(MSG_INPUT, p);
}

void put(PlatSocket s, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  ASSERT_EQ(plat_send(s, bytes.data(), bytes.size(), &done), PLAT_IO_OK);
  ASSERT_EQ(done, bytes.size());
}

// What has come on s so far (it waits a little for the first byte).
std::string drain(PlatSocket s) {
  std::string got;
  plat_set_nonblocking(s, true);
  plat_wait_readable(s, 200);
  uint8_t buf[4096];
  for (size_t n = 0; plat_recv(s, buf, sizeof buf, &n) == PLAT_IO_OK && n;) got.append(reinterpret_cast<char*>(buf), n);
  return got;
}

// The goodbye among what came, its words ("" none).
std::string goodbye(const std::string& bytes) {
  for (size_t at = 0; at + 5 <= bytes.size();) {
    const uint32_t len = net_get32(reinterpret_cast<const uint8_t*>(bytes.data() + at + 1));
    if (bytes[at] == MSG_BYE) return bytes.substr(at + 5, len);
    at += 5 + len;
  }
  return "";
}

constexpr uint32_t kPeer = 0x7F0000AA;

// The log captured from here to take() (or to the end of the scope, a failed ASSERT's too).
struct Quiet {
  bool taken = false;
  Quiet() { testing::internal::CaptureStdout(); }
  ~Quiet() {
    if (!taken) testing::internal::GetCapturedStdout();
  }
  std::string take() { return taken = true, testing::internal::GetCapturedStdout(); }
};

}  // namespace

// A host's lockstep and nothing else: no Net, no listening socket, no
// places. The bytes the join read with its answer (a first handshake's first
// input) are played as the partner's; the end is a value.
TEST(NetParts, TheLockstepRunsFromAStartedGameAloneAndEndsInItsOutcome) {
  FakeClock clock;
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  auto lock = std::make_unique<NetLockstep>();
  const std::vector<uint8_t> first = input(2, 0x0042);
  Quiet quiet;
  net_lock_begin(lock.get(), {sv[0], true, 2, first.data(), static_cast<uint32_t>(first.size()), kPeer, false, {}});
  for (uint32_t f = 3; f < 10; f++) put(sv[1], input(f, static_cast<uint16_t>(f)));
  uint16_t p1 = 0, p2 = 0, seen[10] = {};
  for (uint32_t f = 0; f < 10; f++) {
    ASSERT_TRUE(net_lock_next_frame(lock.get(), 0x0100, &p1, &p2)) << "frame " << f;
    seen[f] = p2;
    FakeClock::now += 16;
  }
  EXPECT_EQ(seen[2], 0x0042) << "the input read by the join is the partner's for its frame";
  EXPECT_EQ(seen[3], 3);
  EXPECT_EQ(p1, 0x0100);
  put(sv[1], msg(MSG_BYE, {}));
  EXPECT_FALSE(net_lock_next_frame(lock.get(), 0, &p1, &p2));
  const std::string out = quiet.take();
  EXPECT_FALSE(lock->playing);
  const NetOutcome& o = lock->outcome;
  EXPECT_TRUE(o.left);
  EXPECT_FALSE(o.dropped);
  EXPECT_EQ(o.frames, 10u);
  EXPECT_EQ(o.at_ms, FakeClock::now);
  EXPECT_EQ(o.bye_sock, PLAT_NO_SOCKET);
  EXPECT_NE(out.find("online: connection lost (partner left) - continuing single-player\n"), std::string::npos) << out;
  plat_close(sv[1]);
}

// A silent partner: the lockstep leaves the goodbye to its owner, the
// connection with it (sent by whoever owns the goodbyes that linger). A
// newcomer's silence draws on the reserve it was handed, and what it spent
// is left to the owner too: the lockstep writes no admission.
TEST(NetParts, ASilentPartnersGoodbyeIsLeftToTheOwnerAndANewcomersSilenceDrawsOnTheReserveAlone) {
  struct Case {
    const char* what;
    bool newcomer;
  } cases[] = {{"a partner", false}, {"a host's newcomer", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    auto lock = std::make_unique<NetLockstep>();
    NetAdmit admit{};
    adm_begin(&admit, FakeClock::now);
    Quiet quiet;
    net_lock_begin(lock.get(), {sv[0], true, 2, nullptr, 0, kPeer, c.newcomer, admit.reserve});
    const uint32_t began = FakeClock::now;
    uint16_t p1, p2;
    while (lock->playing && FakeClock::now - began < 2 * NET_SILENCE_MS) {
      net_lock_next_frame(lock.get(), 0, &p1, &p2);
      FakeClock::now += 16;
    }
    const uint32_t took = FakeClock::now - began;
    ASSERT_FALSE(lock->playing);
    const NetOutcome& o = lock->outcome;
    EXPECT_FALSE(o.left);
    EXPECT_EQ(o.kind, NET_DROP_SILENT);
    EXPECT_EQ(o.frames, 2u);
    if (c.newcomer) {
      EXPECT_GE(took, NET_RESERVE_MS);
      EXPECT_LT(took, NET_SILENCE_MS);
      // The silence was paid from all the reserve held, and nothing of its link's wait into a debt.
      EXPECT_GE(lock->spent, NET_RESERVE_MS);
      const int32_t left = bucket_level(&lock->reserve, BUCKET_RESERVE, FakeClock::now);
      EXPECT_LE(left, 0) << "the reserve was spent";
      EXPECT_GT(left, -32) << "into a debt of no more than the last step of the wait";
    } else {
      EXPECT_GT(took, NET_SILENCE_MS);
      EXPECT_EQ(lock->spent, 0u) << "nothing was drawn on";
    }
    EXPECT_EQ(adm_reserve(&admit, FakeClock::now), int32_t(NET_RESERVE_MS)) << "the admission is its owner's";
    // Told nothing yet: the connection and the words are the owner's to send.
    ASSERT_EQ(o.bye_sock, sv[0]);
    EXPECT_EQ(o.bye, net_told_drop(true, TOLD_HOST_SILENT));
    const std::string before = drain(sv[1]);
    EXPECT_EQ(goodbye(before), "");
    auto host = std::make_unique<NetHost>();
    net_hosting_end_connection(host.get(), o.bye_sock, 0, o.bye, o.bye_args);
    char words[NET_REASON_MAX + 1];
    net_told_text(o.bye, o.bye_args, words, sizeof words);
    EXPECT_EQ(goodbye(drain(sv[1])), words);
    net_hosting_close(host.get());
    plat_close(sv[1]);
  }
}

// The host's admission hears of a visit as the lockstep's outcome gives it:
// its address and how it ended. What the admission then makes of it is its
// own (here: what adm_settle makes of that visit).
TEST(NetParts, TheHostSettlesTheVisitAsTheLockstepsOutcomeGivesIt) {
  struct Case {
    const char* what;
    uint32_t frames;   // the partner's inputs sent before it ends
    int end;           // 0: it says goodbye, 1: it falls silent, 2: the host's player ends the game
    AdmVisit visit;    // what the admission should hear (ip filled in below)
    const char* title;  // how the host's title begins then
  } cases[] = {
      {"a partner that leaves at once", 3, 0, {0, true, NET_DROP_OTHER}, "partner left"},
      {"a partner that leaves after its first frames", NET_PLAYED_FRAMES + 10, 0, {0, true, NET_DROP_OTHER},
       "partner left"},
      {"a partner that falls silent", NET_PLAYED_FRAMES + 10, 1, {0, false, NET_DROP_SILENT}, "partner not responding"},
      {"a partner the host's player ends the game with", NET_PLAYED_FRAMES + 10, 2, {0, true, NET_DROP_OTHER},
       "ended the game with player 2, not let in again"},
  };
  net_loopback_only = true;  // as every hosting test sets it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    auto n = std::make_unique<Net>();
    Quiet quiet;
    ASSERT_TRUE(net_host_listen(n.get(), 0, 2));
    NetAdmit want = n->host.admit;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    const uint32_t joined = FakeClock::now;
    net_begin_lockstep(n.get(), {sv[0], true, 2, nullptr, 0, kPeer, false, {}});
    uint16_t p1, p2;
    for (uint32_t f = 2; f < c.frames + 2; f++) put(sv[1], input(f, 0));
    while (n->lock.frame < c.frames + 2) {
      ASSERT_EQ(n->state, NET_PLAYING) << n->status;
      net_next_frame(n.get(), 0, &p1, &p2);
      FakeClock::now += 16;
      drain(sv[1]);  // what the host sends is read
    }
    if (c.end == 0) put(sv[1], msg(MSG_BYE, {}));
    if (c.end == 2) net_end_partner(n.get());
    while (n->state == NET_PLAYING && FakeClock::now - joined < 60000) {
      net_next_frame(n.get(), 0, &p1, &p2);
      FakeClock::now += 16;
    }
    ASSERT_EQ(n->state, NET_HOST_WAITING);
    EXPECT_EQ(std::string(n->status), c.title + std::string(" - ") + n->host.wait_status);
    AdmVisit v = c.visit;
    v.ip = kPeer;
    EXPECT_EQ(n->lock.outcome.frames, c.frames + 2);
    if (c.end == 2) adm_bar(&want, kPeer);
    adm_settle(&want, v, n->lock.outcome.at_ms);
    const NetPeer* mine = adm_peer(&n->host.admit, kPeer, FakeClock::now);
    const NetPeer* theirs = adm_peer(&want, kPeer, FakeClock::now);
    ASSERT_EQ(!mine, !theirs);
    if (mine) {
      EXPECT_EQ(mine->cost_ms, theirs->cost_ms);
      EXPECT_EQ(mine->acts, theirs->acts);
      EXPECT_EQ(mine->wait_until, theirs->wait_until);
    }
    EXPECT_EQ(adm_kept_out(&n->host.admit, kPeer, FakeClock::now), adm_kept_out(&want, kPeer, FakeClock::now));
    EXPECT_EQ(adm_barred(&n->host.admit, kPeer), c.end == 2);
    EXPECT_EQ(adm_line_at(&n->host.admit, kPeer, FakeClock::now), adm_line_at(&want, kPeer, FakeClock::now));
    // The goodbye of a game this side ended reaches the partner.
    const std::string words = goodbye(drain(sv[1]));
    const NetTold told[] = {TOLD_NOTHING, net_told_drop(true, TOLD_HOST_SILENT), TOLD_ENDED_BY_HOST};
    char want_words[NET_REASON_MAX + 1];
    net_told_text(told[c.end], {NET_SILENCE_MS / 1000, 0, 0}, want_words, sizeof want_words);
    EXPECT_EQ(words, want_words);
    net_close(n.get());
    plat_close(sv[1]);
  }
}

// The guest's join ends in a started game and begins no lockstep itself:
// what it read that is the lockstep's (a first handshake's host answers the
// confirmation with its first input) goes with it, and a lockstep begun from
// that value alone plays it.
TEST(NetParts, TheGuestsJoinHandsOverWhatItReadOfTheLockstep) {
  static std::vector<uint8_t> rom = tinyRom();
  Snes* host = snes_init();
  Snes* guest = snes_init();
  ASSERT_TRUE(snes_loadRom(host, rom.data(), static_cast<int>(rom.size())));
  ASSERT_TRUE(snes_loadRom(guest, rom.data(), static_cast<int>(rom.size())));
  std::vector<uint8_t> state(snes_saveState(host, nullptr) + 1);
  state[0] = 2;  // the input delay
  snes_saveState(host, state.data() + 1);
  PlatSocket ls = plat_tcp_socket();
  ASSERT_TRUE(plat_bind(ls, 0x7F000001, 0) && plat_listen(ls, 1));
  const int port = plat_local_port(ls);
  std::atomic<bool> done{false};
  PlatSocket c = PLAT_NO_SOCKET;
  std::thread earlierHost([&] {
    if (!plat_wait_readable(ls, 5000)) return;
    c = plat_accept(ls);
    plat_set_nonblocking(c, false);
    plat_set_recv_timeout(c, 3000);
    uint8_t buf[17];
    size_t got = 0, part = 0;
    while (got < 17 && plat_recv(c, buf + got, 17 - got, &part) == PLAT_IO_OK) got += part;  // the hello
    put(c, msg(MSG_STATE, state));
    for (got = 0; got < 9 && plat_recv(c, buf + got, 9 - got, &part) == PLAT_IO_OK;) got += part;  // confirmed
    put(c, input(2, 0x0123));
    while (!done) plat_sleep(5);
  });
  struct Ends {  // the host's thread, however the test ends
    std::atomic<bool>& done;
    std::thread& host;
    ~Ends() { done = true, host.join(); }
  } ends{done, earlierHost};
  Quiet quiet;
  NetGuest g;
  NetGuestPhase phase = net_guest_begin(&g, ("127.0.0.1:" + std::to_string(port)).c_str(), guest, 200) ? g.phase
                                                                                                         : GUEST_FAILED;
  for (int i = 0; i < 1000 && phase != GUEST_IN && phase != GUEST_FAILED; i++) phase = net_guest_step(&g, guest, 16);
  ASSERT_EQ(phase, GUEST_IN) << g.why;
  NetStarted started;
  ASSERT_TRUE(net_guest_started(&g, &started));
  EXPECT_FALSE(started.is_host);
  EXPECT_EQ(started.delay, 2);
  EXPECT_FALSE(started.newcomer);
  EXPECT_EQ(started.read_len, 11u);
  auto lock = std::make_unique<NetLockstep>();
  net_lock_begin(lock.get(), started);
  net_guest_handed_over(&g);
  EXPECT_FALSE(net_guest_started(&g, &started)) << "handed over once";
  uint16_t p1 = 0, p2 = 0;
  bool ran = true;
  for (int f = 0; f < 3; f++) ran = ran && net_lock_next_frame(lock.get(), 0, &p1, &p2);
  EXPECT_TRUE(ran);
  EXPECT_EQ(p1, 0x0123) << "the host's first input, read by the join, is played at its frame";
  plat_close(c);
  net_lock_close(lock.get());
  plat_close(ls);
  snes_free(host);
  snes_free(guest);
}
