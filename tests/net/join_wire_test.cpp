// What the host's join does, as a guest sees it on the wire: the answer to
// the question, the catch-up's limit, the time the game may wait for guests
// and the word that another player joined first. On the test's clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adversary.h"

using namespace adv;

namespace {

// A guest by hand: a connection and a datagram socket from its own address.
struct WireGuest {
  uint32_t ip;
  PlatSocket tcp = PLAT_NO_SOCKET, udp = PLAT_NO_SOCKET;
  std::vector<uint8_t> in;
  bool closed = false;
  explicit WireGuest(uint32_t from) : ip(from) {
    udp = plat_udp_socket();
    EXPECT_TRUE(plat_bind(udp, ip, 0));
    plat_set_nonblocking(udp, true);
  }
  ~WireGuest() {
    plat_close(tcp);
    plat_close(udp);
  }
  void ask(int hostPort) {
    const std::vector<uint8_t> q = question(plat_local_port(udp));
    EXPECT_TRUE(plat_sendto(udp, q.data(), q.size(), kHostIp, hostPort));
  }
  void connect(int hostPort, bool hello = true) {
    tcp = plat_tcp_socket();
    EXPECT_TRUE(plat_bind(tcp, ip, 0));
    ASSERT_TRUE(plat_connect(tcp, kHostIp, hostPort, 1000));
    plat_set_nonblocking(tcp, true);
    if (hello) send(helloMsg());
  }
  // A connection with a receive buffer of 4 KiB, and its hello: what it does
  // not read holds the host's state back.
  void connectNarrow(int hostPort) {
    int rcv = 4096;
    tcp = plat_tcp_socket();
    setsockopt(tcp, SOL_SOCKET, SO_RCVBUF, &rcv, sizeof rcv);
    EXPECT_TRUE(plat_bind(tcp, ip, 0));
    EXPECT_TRUE(plat_connect(tcp, kHostIp, hostPort, 1000));
    send(helloMsg());
  }
  void send(const std::vector<uint8_t>& m) {
    size_t done = 0;
    EXPECT_EQ(plat_send(tcp, m.data(), m.size(), &done), PLAT_IO_OK);
    EXPECT_EQ(done, m.size());
  }
  // What has come, or at most `most` bytes of it.
  void read(size_t most = SIZE_MAX) {
    for (;;) {
      uint8_t buf[65536];
      size_t got = 0;
      const PlatIo r = most ? plat_recv(tcp, buf, std::min(sizeof buf, most), &got) : PLAT_IO_WOULD_BLOCK;
      most -= std::min(most, got);
      if (r == PLAT_IO_WOULD_BLOCK) return;
      if (r != PLAT_IO_OK || !got) {
        closed = true;
        return;
      }
      in.insert(in.end(), buf, buf + got);
    }
  }
  // The messages read so far, whole ones only, from `at`: type and payload.
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> messages(size_t at = 0) const {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> out;
    while (in.size() - at >= 5 && in.size() - at - 5 >= get32(&in[at + 1])) {
      const uint32_t len = get32(&in[at + 1]);
      out.emplace_back(in[at], std::vector<uint8_t>(in.begin() + static_cast<long>(at) + 5,
                                                    in.begin() + static_cast<long>(at + 5 + len)));
      at += 5 + len;
    }
    return out;
  }
  // The state's payload, once it is whole (empty before).
  std::vector<uint8_t> state() const {
    const auto m = messages();
    return !m.empty() && m[0].first == MSG_STATE ? m[0].second : std::vector<uint8_t>{};
  }
  void confirm() {
    std::vector<uint8_t> have(4);
    const std::vector<uint8_t> s = state();
    put32(have.data(), fnv1a32(s.data(), s.size()));
    send(wireMsg(MSG_HAVE_STATE, have));
  }
};

std::string text(const std::vector<uint8_t>& p) { return std::string(p.begin(), p.end()); }

const std::string kAnotherJoined = "another player joined the host first";

}  // namespace

// The host answers a question that names this ROM, to the port it names,
// with fewer bytes than came; anything else gets no answer.
TEST(JoinWire, TheQuestionIsAnsweredOnlyForThisRomAndNeverWithMoreBytesThanCame) {
  testing::internal::CaptureStdout();
  Host h;
  struct Asked {
    const char* what;
    std::vector<uint8_t> datagram;  // its port filled in below
    bool answered;
  };
  std::vector<Asked> table = {
      {"this ROM", question(0), true},
      {"another ROM", question(0, kRom ^ 0x100), false},
      {"cut short", question(0), false},
      {"a byte more", question(0), false},
      {"another game's words", question(0), false},
  };
  table[2].datagram.pop_back();
  table[3].datagram.push_back(0);
  table[4].datagram[3] = '2';
  std::vector<PlatSocket> back;
  PlatSocket from = plat_udp_socket();
  ASSERT_TRUE(plat_bind(from, 0x7F000B01, 0));
  for (Asked& a : table) {
    PlatSocket b = plat_udp_socket();
    ASSERT_TRUE(plat_bind(b, 0x7F000B01, 0));
    plat_set_nonblocking(b, true);
    a.datagram[12] = static_cast<uint8_t>(plat_local_port(b));
    a.datagram[13] = static_cast<uint8_t>(plat_local_port(b) >> 8);
    back.push_back(b);
    ASSERT_TRUE(plat_sendto(from, a.datagram.data(), a.datagram.size(), kHostIp, h.port));
  }
  for (int k = 0; k < 3; k++) g_now += 17, h.frame();
  for (size_t i = 0; i < table.size(); i++) {
    uint8_t d[256];
    size_t got = 0;
    uint32_t sender = 0;
    const bool came = plat_recvfrom(back[i], d, sizeof d, &got, &sender);
    EXPECT_EQ(came, table[i].answered) << table[i].what;
    if (came && table[i].answered) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(d), 8), "QVZ3CAN!") << table[i].what;
      EXPECT_EQ(got, 12u) << table[i].what;
      EXPECT_LE(got, table[i].datagram.size()) << table[i].what;
      EXPECT_EQ(get32(d + 8), kRom) << table[i].what;
      EXPECT_EQ(sender, kHostIp);
    }
    plat_close(back[i]);
  }
  plat_close(from);
  testing::internal::GetCapturedStdout();
}

// A guest catching up is sent the host's frames since its state, 2,048 of
// them at most: with 2,048 it begins at frame 2,048; the 2,049th ends it.
// It confirms three frames before the host has run them.
TEST(JoinWire, TheCatchUpTakesAGuestUpTo2048FramesBehindAndNoFurther) {
  for (const uint32_t behind : {2048u, 2049u}) {
    SCOPED_TRACE(behind);
    testing::internal::CaptureStdout();
    Host h;
    WireGuest g(0x7F000B02);
    g.ask(h.port);
    net_host_poll(h.n, h.snes);
    g.connect(h.port);
    uint32_t upto = 0, frames = 0;  // what the last catch-up said the host had run; the catch-ups come
    bool confirmed = false, said = false;
    size_t after = 0;  // where the messages after the state begin
    for (int pass = 0; pass < 20000 && !g.closed; pass++) {
      g_now += 1;
      net_host_poll(h.n, h.snes);
      if (h.n->state == NET_PLAYING) break;
      g.read();
      const uint32_t since = h.n->host.pend_count ? h.n->host.solo_count - h.n->host.pend[0].out_solo : 0;
      if (!confirmed && !g.state().empty() && since + 3 >= behind) {
        g.confirm();
        confirmed = true;
        after = 5 + g.state().size();
      }
      if (confirmed) {
        frames = 0;
        for (const auto& m : g.messages(after))
          if (m.first == MSG_CATCH_UP && m.second.size() == 12) frames++, upto = get32(&m.second[8]);
      }
      // The host runs on until the guest has `behind` frames to catch up
      // with; then it has run them all and says so.
      if (since < behind) {
        snes_runFrame(h.snes);
      } else if (!said && upto >= behind && frames == upto) {
        g.send(u32Msg(MSG_CAUGHT_UP, frames));
        said = true;
      }
    }
    g.read();
    const std::string out = testing::internal::GetCapturedStdout();
    const auto m = g.messages(after);
    ASSERT_FALSE(m.empty()) << out;
    if (behind == 2048) {
      EXPECT_EQ(h.n->state, NET_PLAYING) << out;
      EXPECT_EQ(frames, 2048u);
      EXPECT_EQ(m.back().first, MSG_START) << out;
      EXPECT_EQ(get32(m.back().second.data()), 2048u);
    } else {
      EXPECT_NE(h.n->state, NET_PLAYING) << out;
      EXPECT_EQ(frames, 2048u);
      EXPECT_EQ(m.back().first, MSG_BYE) << out;
      EXPECT_EQ(text(m.back().second), "the host dropped this player before the game began (it did not take the game in time)");
    }
  }
}

// The time the host's game may wait at a state's frame for guests that do
// not catch up: 4 s full, and 1 ms back for every 15 ms played.
TEST(JoinWire, TheGamesWaitsForGuestsAre4sFullAndComeBack1msEvery15ms) {
  testing::internal::CaptureStdout();
  Host h;
  // A guest of an earlier build that reads its state slowly (51 KiB/s):
  // the game waits for it until the time for waits is spent.
  auto holdFor = [&](uint32_t from, uint32_t* began) {
    WireGuest g(from);
    g.connectNarrow(h.port);
    uint32_t start = 0, end = 0;
    for (int pass = 0; pass < 2000 && !end; pass++) {
      g_now += 10;
      g.read(512);
      net_host_poll(h.n, h.snes);
      const bool held = net_host_holds(h.n);
      if (held && !start) start = g_now;
      if (!held && start) end = g_now;
      if (!held) snes_runFrame(h.snes);
    }
    *began = start;
    return end - start;
  };
  uint32_t began = 0;
  const uint32_t full = holdFor(0x7F000B03, &began);
  const uint32_t spentAt = g_now;
  for (int pass = 0; pass < 3000; pass++) g_now += 10, net_host_poll(h.n, h.snes), snes_runFrame(h.snes);
  const uint32_t again = holdFor(0x7F000B04, &began);
  const uint32_t played = began - spentAt;
  const std::string out = testing::internal::GetCapturedStdout();
  // Full, it holds 4 s and what comes back while they are spent.
  EXPECT_GE(full, 4000u) << out;
  EXPECT_LE(full, 4300u) << out;
  // After `played` ms it holds what came back, at the same pace.
  EXPECT_NEAR(double(again) / full, played / 15.0 / 4000, 0.03) << again << " ms after " << played << " ms played\n"
                                                                 << out;
}

// A question counts for a connection that comes as late as a guest may take
// to connect (its SYN lost twice on the way: 3 s), not for one after that.
TEST(JoinWire, AQuestionCountsForAConnectionAsLateAsAGuestMayConnect) {
  for (const uint32_t after : {3000u, uint32_t(NET_CONNECT_MS) - 100, uint32_t(NET_CONNECT_MS) + 100}) {
    SCOPED_TRACE(after);
    testing::internal::CaptureStdout();
    Host h;
    WireGuest g(0x7F000B09);
    g.ask(h.port);
    for (uint32_t t = 0; t < after; t += 20) g_now += 20, h.frame();
    g.connect(h.port);
    bool held = false;
    for (int k = 0; k < 30; k++) g_now += 17, h.frame(), held = held || net_host_holds(h.n), g.read();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(g.state().empty()) << out;
    EXPECT_EQ(held, after > uint32_t(NET_CONNECT_MS)) << out;
  }
}

// A guest that stops taking its state (a hello, then nothing read) holds the
// game only until a second has gone with nothing of it acknowledged, and
// leaves the rest of the waits to the next guest.
TEST(JoinWire, AGuestThatStopsTakingItsStateHoldsTheGameASecond) {
  testing::internal::CaptureStdout();
  Host h;
  WireGuest g(0x7F000B08);
  g.connectNarrow(h.port);
  uint32_t start = 0, end = 0;
  for (int pass = 0; pass < 2000 && !end; pass++) {
    g_now += 10;
    net_host_poll(h.n, h.snes);
    const bool held = net_host_holds(h.n);
    if (held && !start) start = g_now;
    if (!held && start) end = g_now;
    if (!held) snes_runFrame(h.snes);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_GT(start, 0u) << out;
  EXPECT_LE(end - start, NET_STALLED_MS + 200) << out;
  EXPECT_GE(adm_reserve(&h.n->host.admit, g_now), BUCKET_RESERVE.cap - int32_t(NET_STALLED_MS) - 200) << out;
}

// One whose turn has not come hears that another player joined first when
// the game goes to another; one with its whole state not confirmed yet keeps
// its place while the game's guest catches up.
TEST(JoinWire, AnotherPlayerJoinedFirstIsToldBeforeTheStateAndAWholeOneKeepsItsPlace) {
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "after a whole state" : "before the state");
    testing::internal::CaptureStdout();
    Host h;
    auto pass = [&](int k = 1) {
      for (; k > 0; k--) g_now += 17, h.frame();
    };
    if (!whole) {
      // The game's waits spent first, on a guest that reads nothing: the
      // turn of an address known to run an earlier build then waits for
      // them to come back.
      adm_earlier(&h.n->host.admit, 0x7F000B07, g_now, true);
      WireGuest spender(0x7F000B05);
      spender.connectNarrow(h.port);
      pass(2);
      for (int k = 0; k < 1000 && net_host_holds(h.n); k++) pass();
    }
    // The one that gets the game, first in hello order, catching up.
    WireGuest first(0x7F000B06);
    first.ask(h.port);
    pass();
    first.connect(h.port);
    pass();
    WireGuest other(0x7F000B07);
    other.connect(h.port);
    for (int k = 0; k < 300 && (first.state().empty() || (whole && other.state().empty())); k++) {
      pass();
      first.read();
      other.read();
    }
    ASSERT_FALSE(first.state().empty());
    if (whole) {
      ASSERT_FALSE(other.state().empty());
    } else {
      ASSERT_TRUE(other.in.empty()) << "its turn came";
    }
    first.confirm();
    for (int k = 0; k < 20; k++) pass(), other.read();
    const std::string out = testing::internal::GetCapturedStdout();
    const auto m = other.messages();
    ASSERT_EQ(m.size(), 1u) << out;
    if (whole) {
      EXPECT_EQ(m[0].first, MSG_STATE);
      EXPECT_FALSE(other.closed);
      continue;
    }
    EXPECT_EQ(m.back().first, MSG_BYE) << out;
    EXPECT_EQ(text(m.back().second), kAnotherJoined) << out;
  }
}

// A guest whose turn comes too late to catch up in its own wait, behind
// others' turns none of which became a game (each taken, then dropped for not
// catching up), is told that others were ahead of it, never that another
// joined: no game began.
TEST(JoinWire, AGuestLetGoBehindTurnsThatBecameNoGameIsToldOthersWereAheadNotThatAnotherJoined) {
  testing::internal::CaptureStdout();
  Host h;
  std::vector<std::unique_ptr<WireGuest>> ahead;
  for (uint32_t k = 0; k < 4; k++) {
    ahead.push_back(std::make_unique<WireGuest>(0x7F000B40 + k));
    ahead.back()->ask(h.port);
    g_now += 17, h.frame();
    ahead.back()->connect(h.port);
    g_now += 17, h.frame();
  }
  WireGuest behind(0x7F000B4F);
  behind.ask(h.port);
  g_now += 17, h.frame();
  behind.connect(h.port);
  std::vector<bool> confirmed(ahead.size(), false);
  bool behindConfirmed = false, gameBegan = false;
  std::string told;
  for (int pass = 0; pass < 2000 && told.empty() && !behind.closed; pass++) {
    g_now += 17, h.frame();
    gameBegan = gameBegan || h.n->state == NET_PLAYING;
    for (size_t k = 0; k < ahead.size(); k++) {
      ahead[k]->read();
      if (!confirmed[k] && !ahead[k]->state().empty()) ahead[k]->confirm(), confirmed[k] = true;
    }
    behind.read();
    if (!behindConfirmed && !behind.state().empty()) behind.confirm(), behindConfirmed = true;
    for (const auto& m : behind.messages())
      if (m.first == MSG_BYE) told = text(m.second);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(gameBegan) << out;
  ASSERT_FALSE(told.empty()) << out;
  EXPECT_NE(told, kAnotherJoined) << out;
  EXPECT_EQ(told, "other players were ahead of this one at the host; try again in a few seconds") << out;
}

namespace {

bool hasMessage(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& m, uint8_t type) {
  return std::any_of(m.begin(), m.end(), [type](const auto& e) { return e.first == type; });
}

const std::string kEarlier =
    "the host dropped this player before the game began (an earlier version of the game, which cannot catch up, on "
    "a line the game could not wait for)";

}  // namespace

// A guest that did not ask, on a line too slow for the game's waits: the
// game waits for its state while they last, then runs on, and catches it up
// whether or not it said it catches up with its confirmation (a guest of
// this build may not know that this host reads the word). One of an earlier
// build is turned away at no cost to its address, before any word that it
// joined: told why when it answers with its first input, or once it hangs
// up at the first frame it cannot read; its address is then known to run an
// earlier build.
TEST(JoinWire, OnALineTooSlowForTheWaitsAGuestThatCatchesUpGetsInAndAnEarlierOneIsTurnedAway) {
  enum Answer { SAYS_IT_CATCHES_UP, CONFIRMS_AND_CATCHES_UP, CONFIRMS_AND_HANGS_UP, FIRST_INPUT };
  for (const Answer answer : {SAYS_IT_CATCHES_UP, CONFIRMS_AND_CATCHES_UP, CONFIRMS_AND_HANGS_UP, FIRST_INPUT}) {
    SCOPED_TRACE(answer);
    testing::internal::CaptureStdout();
    Host h;
    WireGuest g(0x7F000C02);
    g.connectNarrow(h.port);
    plat_set_nonblocking(g.tcp, true);
    size_t after = 0;
    bool confirmed = false, said = false, hungUp = false;
    uint32_t upto = 0, frames = 0, heldMs = 0, ranOn = 0;
    for (int pass = 0; pass < 3000 && !g.closed && !hungUp && h.n->state != NET_PLAYING; pass++) {
      g_now += 17;
      const bool ran = h.frame();
      if (!confirmed) heldMs += ran ? 0 : 17, ranOn += ran && heldMs;
      // 600 bytes a pass until the state is whole: about 35 KB/s.
      uint8_t buf[600];
      size_t got = 0;
      if (plat_recv(g.tcp, buf, confirmed ? 0 : sizeof buf, &got) == PLAT_IO_OK) g.in.insert(g.in.end(), buf, buf + got);
      if (confirmed) g.read();
      if (!confirmed && !g.state().empty()) {
        after = 5 + g.state().size();
        std::vector<uint8_t> have(4), m;
        put32(have.data(), fnv1a32(g.state().data(), g.state().size()));
        m = answer == FIRST_INPUT ? inputMsg(3) : wireMsg(MSG_HAVE_STATE, have);
        if (answer == SAYS_IT_CATCHES_UP) m.insert(m.end(), {MSG_CATCH_ME_UP, 0, 0, 0, 0});
        g.send(m);
        confirmed = true;
      }
      frames = 0;
      for (const auto& m : g.messages(after))
        if (m.first == MSG_CATCH_UP && m.second.size() == 12) frames++, upto = get32(&m.second[8]);
      if (frames && answer == CONFIRMS_AND_HANGS_UP) {
        plat_close(g.tcp), g.tcp = PLAT_NO_SOCKET, hungUp = true;
        continue;
      }
      if (!said && frames && frames == upto) g.send(u32Msg(MSG_CAUGHT_UP, frames)), said = true;
    }
    for (int pass = 0; pass < 10 && hungUp; pass++) g_now += 17, h.frame();
    if (!hungUp) g.read();
    const std::string out = testing::internal::GetCapturedStdout();
    const auto m = g.messages(after);
    ASSERT_TRUE(confirmed) << "its state never came\n" << out;
    // The game waited as long as the waits last, then ran on.
    EXPECT_GE(heldMs, 3900u) << out;
    EXPECT_LE(heldMs, 4300u) << out;
    EXPECT_GT(ranOn, 30u) << out;
    EXPECT_FALSE(hasMessage(m, MSG_JOINED) && answer != SAYS_IT_CATCHES_UP) << out;
    if (answer == SAYS_IT_CATCHES_UP || answer == CONFIRMS_AND_CATCHES_UP) {
      EXPECT_EQ(h.n->state, NET_PLAYING) << out;
      EXPECT_TRUE(hasMessage(m, MSG_CATCH_UP)) << out;
      continue;
    }
    EXPECT_NE(h.n->state, NET_PLAYING) << out;
    EXPECT_EQ(h.n->host.pend_count, 0) << out;
    EXPECT_FALSE(adm_kept_out(&h.n->host.admit, g.ip, g_now)) << out;
    EXPECT_TRUE(adm_earlier(&h.n->host.admit, g.ip, g_now)) << out;
    if (answer == FIRST_INPUT) {
      ASSERT_FALSE(m.empty()) << out;
      EXPECT_EQ(m.back().first, MSG_BYE) << out;
      EXPECT_EQ(text(m.back().second), kEarlier) << out;
    }
  }
}

// A question from the address of a friend of an earlier build (a second
// player behind its NAT, or a forged one) spares the friend the wait, and
// the friend cannot catch up: it is dropped, told why. Its address's
// questions then count for nothing, so at its next try, asked for again,
// the game waits for it and it plays.
TEST(JoinWire, AnEarlierGuestBehindAnAddressThatAskedIsDroppedOnceThenWaitedFor) {
  testing::internal::CaptureStdout();
  Host h;
  std::vector<std::string> told;
  for (int attempt = 0; attempt < 2 && h.n->state != NET_PLAYING; attempt++) {
    WireGuest asker(0x7F000C03), g(0x7F000C03);
    asker.ask(h.port);
    g_now += 17, h.frame();
    g.connect(h.port);
    bool confirmed = false, joined = false;
    size_t after = 0;
    for (int pass = 0; pass < 3000 && !g.closed && h.n->state != NET_PLAYING; pass++) {
      g_now += 17, h.frame();
      g.read();
      if (!confirmed && !g.state().empty()) g.confirm(), confirmed = true, after = 5 + g.state().size();
      // Taken in, it begins its lockstep: its first input.
      if (confirmed && !joined && hasMessage(g.messages(after), MSG_JOINED)) g.send(inputMsg(3)), joined = true;
    }
    g.read();
    const auto m = g.messages(after);
    told.push_back(!m.empty() && m.back().first == MSG_BYE ? text(m.back().second) : "");
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(told.size(), 2u) << out;
  EXPECT_EQ(told[0], kEarlier) << out;
  EXPECT_EQ(h.n->state, NET_PLAYING) << "dropped again: " << told[1] << "\n" << out;
}

// The host keeps one question an address, NET_ASKED in all, each for its
// time: as many other addresses as it keeps push none out, and a question
// that finds every entry held is neither kept nor answered.
TEST(JoinWire, QuestionsAreKeptOneAnAddressAndNoFloodPushesOneOut) {
  testing::internal::CaptureStdout();
  Host h;
  WireGuest friendG(0x7F000D01);
  // The friend asks again from other ports: still one entry.
  std::vector<PlatSocket> ports(4);
  for (PlatSocket& s : ports) {
    s = plat_udp_socket();
    EXPECT_TRUE(plat_bind(s, friendG.ip, 0));
    const std::vector<uint8_t> q = question(plat_local_port(s));
    EXPECT_TRUE(plat_sendto(s, q.data(), q.size(), kHostIp, h.port));
  }
  friendG.ask(h.port);
  g_now += 17, h.frame();
  std::vector<std::unique_ptr<WireGuest>> flood;
  for (uint32_t i = 0; i < NET_ASKED; i++) {
    flood.push_back(std::make_unique<WireGuest>(0x7F000E00 + i));
    for (int k = 0; k < 3; k++) flood.back()->ask(h.port);
    g_now += 1, h.frame();
  }
  for (uint32_t i = 0; i < NET_ASKED; i++) {
    uint8_t d[64];
    size_t got = 0;
    uint32_t sender = 0;
    EXPECT_EQ(plat_recvfrom(flood[i]->udp, d, sizeof d, &got, &sender), i < NET_ASKED - 1) << i;
  }
  friendG.connect(h.port);
  bool held = false;
  for (int pass = 0; pass < 300 && friendG.state().empty(); pass++)
    g_now += 17, h.frame(), held = held || net_host_holds(h.n), friendG.read();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(friendG.state().empty()) << out;
  EXPECT_FALSE(held) << "the friend's question was pushed out\n" << out;
  for (PlatSocket s : ports) plat_close(s);
}

namespace {

// A guest that asked, takes its state at once and confirms it `confirmAfterMs`
// later, the host's game running on; then, the game its, it says it caught
// up `saysAfterMs` after the host's word (0: never). What it saw, on the
// test's clock.
struct TakenGuest {
  uint32_t takenAt = 0, endedAt = 0;  // the host's word that it has the game; its end
  std::string told;                   // the host's goodbye, if any
  bool playing = false;
};
TakenGuest takeAndCatchUp(Host& h, uint32_t ip, uint32_t confirmAfterMs, uint32_t saysAfterMs) {
  TakenGuest t;
  WireGuest g(ip);
  g.ask(h.port);
  g_now += 17, h.frame();
  g.connect(h.port);
  uint32_t stateAt = 0;
  size_t after = 0;
  bool said = false;
  for (int pass = 0; pass < 2000 && !g.closed && h.n->state != NET_PLAYING; pass++) {
    g_now += 17, h.frame();
    g.read();
    if (!stateAt && !g.state().empty()) stateAt = g_now, after = 5 + g.state().size();
    if (stateAt && !after) continue;
    if (stateAt && g_now - stateAt >= confirmAfterMs && !t.takenAt && after && !said) g.confirm(), said = true;
    uint32_t frames = 0;
    for (const auto& m : g.messages(after)) {
      if (m.first == MSG_JOINED && !t.takenAt) t.takenAt = g_now;
      if (m.first == MSG_CATCH_UP) frames++;
      if (m.first == MSG_BYE) t.told = text(m.second);
    }
    if (saysAfterMs && t.takenAt && g_now - t.takenAt >= saysAfterMs && frames) {
      g.send(u32Msg(MSG_CAUGHT_UP, frames));
      saysAfterMs = 0;
    }
  }
  t.endedAt = g_now;
  t.playing = h.n->state == NET_PLAYING;
  return t;
}

}  // namespace

// Taken while the game ran on, a guest says it has caught up within the time
// those frames took and NET_CONFIRM_MS more (one of this build runs them at
// twice the game's pace, at the least); one that does not is dropped then,
// not at the end of its own wait. A machine or a line that slow is nobody's
// doing: its address is not charged.
TEST(JoinWire, ATakenGuestThatDoesNotCatchUpInTimeIsDroppedAndNotCharged) {
  for (const uint32_t saysAfter : {3000u, 0u}) {
    SCOPED_TRACE(saysAfter);
    testing::internal::CaptureStdout();
    Host h;
    const uint32_t ip = 0x7F000B10, began = g_now;
    const TakenGuest t = takeAndCatchUp(h, ip, 1500, saysAfter);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(t.takenAt, 0u) << out;
    const bool charged = adm_kept_out(&h.n->host.admit, ip, g_now);
    if (saysAfter) {
      EXPECT_TRUE(t.playing) << out;
      continue;
    }
    EXPECT_EQ(t.told, "the host dropped this player before the game began (it did not take the game in time)") << out;
    EXPECT_GE(t.endedAt - t.takenAt, NET_CONFIRM_MS);
    EXPECT_LE(t.endedAt - t.takenAt, NET_CONFIRM_MS + (t.takenAt - began) + 100) << out;
    EXPECT_FALSE(charged);
  }
}

// In the reserve's debt a guest has its state at once and catches up, and its
// game begins once the debt is paid; one whose own wait would end first is
// told when the host takes new players again, at no cost to its address.
TEST(JoinWire, InTheReservesDebtAGuestCatchesUpAndPlaysOnceItIsPaidOrIsToldWhen) {
  for (const int32_t debt : {-200, -int32_t(NET_TURN_MS)}) {
    SCOPED_TRACE(debt);
    testing::internal::CaptureStdout();
    Host h;
    adm_spend_waits(&h.n->host.admit, NET_RESERVE_MS - debt, g_now);
    const uint32_t paidAt = g_now + uint32_t(-debt) * NET_RESERVE_RATE;
    const uint32_t ip = 0x7F000B11;
    const TakenGuest t = takeAndCatchUp(h, ip, 0, 500);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(t.takenAt, 0u) << "its state and the game's word came at once\n" << out;
    EXPECT_LT(t.takenAt, paidAt);
    if (debt == -200) {
      EXPECT_TRUE(t.playing) << out;
      EXPECT_GE(t.endedAt, paidAt);
      EXPECT_LE(t.endedAt, paidAt + 100);
      continue;
    }
    EXPECT_FALSE(t.playing);
    // Paid back 19.5 s on: later than the guest's own wait.
    char want[120];
    snprintf(want, sizeof want, "the host is not taking new players for %u s", (paidAt - t.endedAt + 999) / 1000);
    EXPECT_EQ(t.told, want) << out;
    EXPECT_LT(t.endedAt - t.takenAt, uint32_t(NET_STATE_WAIT_MS));
    EXPECT_FALSE(adm_kept_out(&h.n->host.admit, ip, g_now));
  }
}

// A guest told when to come back, in the reserve's debt, keeps its place in
// the line till then: back in time, it has the game before a stranger that
// came after it, though the stranger's try came first this time.
TEST(JoinWire, AGuestToldWhenToComeBackKeepsItsPlaceInTheLineTillThen) {
  testing::internal::CaptureStdout();
  Host h;
  adm_spend_waits(&h.n->host.admit, NET_RESERVE_MS + NET_TURN_MS, g_now);
  const uint32_t paidAt = g_now + NET_TURN_MS * NET_RESERVE_RATE;
  const uint32_t friendIp = 0x7F000B12;
  const TakenGuest first = takeAndCatchUp(h, friendIp, 0, 500);
  ASSERT_EQ(first.told.rfind("the host is not taking new players for ", 0), 0u) << first.told;
  const uint32_t back = first.endedAt + 1000 * static_cast<uint32_t>(std::stoul(first.told.substr(39)));
  ASSERT_GT(back - first.endedAt, NET_LINE_MS) << "its place would be kept without being told";
  WireGuest stranger(0x7F000B13), back_(friendIp);
  while (static_cast<int32_t>(g_now - (back - 500)) < 0) g_now += 17, h.frame();
  ASSERT_LT(static_cast<int32_t>(g_now - paidAt), 0) << "the debt is paid only once both are here";
  stranger.ask(h.port);
  g_now += 17, h.frame();
  stranger.connect(h.port);
  for (int pass = 0; pass < 20; pass++) g_now += 17, h.frame(), stranger.read();
  back_.ask(h.port);
  g_now += 17, h.frame();
  back_.connect(h.port);
  WireGuest* both[] = {&stranger, &back_};
  bool confirmed[2] = {false, false}, said[2] = {false, false};
  size_t after[2] = {0, 0};
  for (int pass = 0; pass < 2000 && h.n->state != NET_PLAYING; pass++) {
    g_now += 17, h.frame();
    for (int k = 0; k < 2; k++) {
      WireGuest& g = *both[k];
      g.read();
      if (!confirmed[k] && !g.state().empty()) g.confirm(), confirmed[k] = true, after[k] = 5 + g.state().size();
      uint32_t frames = 0;
      for (const auto& m : g.messages(after[k] ? after[k] : g.in.size())) frames += m.first == MSG_CATCH_UP;
      if (!said[k] && frames) g.send(u32Msg(MSG_CAUGHT_UP, frames)), said[k] = true;
    }
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(h.n->state, NET_PLAYING) << out;
  EXPECT_EQ(h.n->lock.peer_ip, friendIp) << "the stranger had the game\n" << out;
  EXPECT_TRUE(confirmed[0]) << "the stranger's state never came\n" << out;
}

// A guest that confirmed and is still behind another's turn when its own
// wait ends is told so before that wait is over, at no cost: in the
// reserve's debt, when to come back.
TEST(JoinWire, AGuestStillBehindAnothersTurnWhenItsWaitEndsIsToldWhenToComeBack) {
  testing::internal::CaptureStdout();
  Host h;
  const uint32_t behindIp = 0x7F000B14, aheadIp = 0x7F000B15;
  // The address ahead was turned away in a game just now: its place in the line comes first, its hello later.
  adm_line_try(&h.n->host.admit, aheadIp, g_now);
  adm_spend_waits(&h.n->host.admit, NET_RESERVE_MS + NET_TURN_MS, g_now);
  WireGuest behind(behindIp), ahead(aheadIp);
  behind.ask(h.port);
  g_now += 17, h.frame();
  behind.connect(h.port);
  const uint32_t connectedAt = g_now;
  ahead.ask(h.port);
  g_now += 17, h.frame();
  ahead.connect(h.port);
  size_t afterBehind = 0, afterAhead = 0;
  bool said = false, behindSaid = false;
  std::string told;
  for (; g_now - connectedAt <= NET_STATE_WAIT_MS && told.empty(); g_now += 17) {
    h.frame();
    behind.read();
    ahead.read();
    if (!afterBehind && !behind.state().empty()) behind.confirm(), afterBehind = 5 + behind.state().size();
    if (!afterAhead && !ahead.state().empty()) ahead.confirm(), afterAhead = 5 + ahead.state().size();
    uint32_t frames = 0, behindFrames = 0;
    for (const auto& m : ahead.messages(afterAhead ? afterAhead : ahead.in.size())) frames += m.first == MSG_CATCH_UP;
    if (!said && frames) ahead.send(u32Msg(MSG_CAUGHT_UP, frames)), said = true;
    for (const auto& m : behind.messages(afterBehind ? afterBehind : behind.in.size())) {
      if (m.first == MSG_BYE) told = text(m.second);
      behindFrames += m.first == MSG_CATCH_UP;
    }
    // Given the game in its turn, it catches up as a guest of this build does.
    if (!behindSaid && behindFrames) behind.send(u32Msg(MSG_CAUGHT_UP, behindFrames)), behindSaid = true;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(said) << "the guest ahead was not taken\n" << out;
  EXPECT_EQ(told.rfind("the host is not taking new players for ", 0), 0u) << told << "\n" << out;
  EXPECT_LT(g_now - connectedAt, static_cast<uint32_t>(NET_STATE_WAIT_MS));
  EXPECT_FALSE(adm_kept_out(&h.n->host.admit, behindIp, g_now));
  // Told at no cost, it keeps its place in the line.
  EXPECT_NE(adm_line_at(&h.n->host.admit, behindIp, g_now), 0u);
}

// A connection whose hello is still on its way when the game begins hears
// that the host is in a game, as one that comes during it does; its hello,
// read as the connection lingers, puts its address in the line, before the
// game's player once that game ends.
TEST(JoinWire, AConnectionWhoseHelloIsOnItsWayAsTheGameBeginsHearsSoAndStandsInTheLine) {
  testing::internal::CaptureStdout();
  Host h;
  WireGuest a(0x7F000B16), b(0x7F000B17);
  a.ask(h.port);
  g_now += 17, h.frame();
  a.connect(h.port);
  size_t after = 0;
  bool bConnected = false, said = false;
  for (int pass = 0; pass < 2000 && h.n->state != NET_PLAYING; pass++) {
    g_now += 17, h.frame();
    a.read();
    if (!after && !a.state().empty()) a.confirm(), after = 5 + a.state().size();
    if (!after) continue;
    uint32_t frames = 0;
    for (const auto& m : a.messages(after)) frames += m.first == MSG_CATCH_UP;
    if (!bConnected && frames) {
      b.connect(h.port, false);  // its hello comes later
      bConnected = true;
      g_now += 17, h.frame();
    }
    if (bConnected && !said && frames) a.send(u32Msg(MSG_CAUGHT_UP, frames)), said = true;
  }
  ASSERT_EQ(h.n->state, NET_PLAYING);
  b.send(helloMsg());
  for (int pass = 0; pass < 30; pass++) g_now += 17, h.frame(), b.read();
  std::string told;
  for (const auto& m : b.messages())
    if (m.first == MSG_BYE) told = text(m.second);
  EXPECT_EQ(told, "the host is in a game with another player");
  // One of another ROM turned away in the game is not in the line.
  WireGuest c(0x7F000B18);
  c.connect(h.port, false);
  c.send(helloMsg(kRom ^ 0x100));
  for (int pass = 0; pass < 30; pass++) g_now += 17, h.frame();
  EXPECT_EQ(adm_line_at(&h.n->host.admit, c.ip, g_now), 0u);
  plat_close(a.tcp);  // the game's guest hangs up
  a.tcp = PLAT_NO_SOCKET;
  for (int pass = 0; pass < 60 && h.n->state == NET_PLAYING; pass++) g_now += 17, h.frame();
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(h.n->state, NET_HOST_WAITING) << out;
  const uint32_t bAt = adm_line_at(&h.n->host.admit, b.ip, g_now);
  EXPECT_NE(bAt, 0u) << out;
  EXPECT_TRUE(adm_line_before(bAt, adm_line_at(&h.n->host.admit, a.ip, g_now))) << out;
}

// A host whose clock has run past 2^31 ms (24.8 days) waits for nobody in
// its line, whether it never had one or one stood in it long ago: a guest
// gets in as on its first day.
TEST(JoinWire, AHostUp25DaysStillTakesAGuestIn) {
  for (const bool claimed : {false, true}) {
    SCOPED_TRACE(claimed);
    testing::internal::CaptureStdout();
    Host h;
    if (claimed) adm_line_try(&h.n->host.admit, 0x7F000BFF, g_now);
    g_now += 0x90000000u;
    const TakenGuest t = takeAndCatchUp(h, 0x7F000B19, 0, 500);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(t.playing) << t.told << "\n" << out;
  }
}

namespace {

// A game of `player` that ran 58 s and has just ended: `gone` was turned
// away in it first and last tried 3 s before the end, `waited` 1 s before it
// (with `outside`, when given, turned away at no cost at that moment, not in
// the game). `gone` stands first in the line for 3 s more.
void endAGameWithALine(Host& h, uint32_t player, uint32_t waited, uint32_t gone, uint32_t outside = 0) {
  g_now += 50000, adm_line_try(&h.n->host.admit, gone, g_now);
  g_now += 5000, adm_line_try(&h.n->host.admit, gone, g_now);
  g_now += 2000, adm_line_try(&h.n->host.admit, waited, g_now);
  if (outside) adm_line_try(&h.n->host.admit, outside, g_now);
  g_now += 1000;
  adm_settle(&h.n->host.admit, {player, true, NET_DROP_OTHER}, g_now);
}

}  // namespace

// After a game, the address that played it stands behind those turned away
// in it, even once the first of them (one that does not come back) has left
// the line: the one that waited has the game, though the player's place
// confirmed first. With none of them back, the player's place has the game
// once their places in the line are over.
TEST(JoinWire, ThePlayerOfTheLastGameWaitsWhileOneTurnedAwayInItIsBack) {
  for (const bool waitedBack : {true, false}) {
    SCOPED_TRACE(waitedBack);
    testing::internal::CaptureStdout();
    Host h;
    const uint32_t playerIp = 0x7F000B1A, waitedIp = 0x7F000B1B, goneIp = 0x7F000B1C;
    endAGameWithALine(h, playerIp, waitedIp, goneIp);
    ASSERT_NE(adm_line_at(&h.n->host.admit, goneIp, g_now), 0u);
    while (adm_line_at(&h.n->host.admit, goneIp, g_now)) g_now += 17, h.frame();
    WireGuest player(playerIp), waited(waitedIp);
    player.ask(h.port);
    g_now += 17, h.frame();
    player.connect(h.port);
    if (waitedBack) waited.ask(h.port), g_now += 17, h.frame(), waited.connect(h.port);
    bool playerConfirmed = false, waitedConfirmed = false;
    for (int pass = 0; pass < 300; pass++) {
      g_now += 17, h.frame();
      player.read(), waited.read();
      if (hasMessage(player.messages(), MSG_JOINED) || hasMessage(waited.messages(), MSG_JOINED)) break;
      if (!playerConfirmed && !player.state().empty()) player.confirm(), playerConfirmed = true;
      // It confirms a second after the player's place.
      if (waitedBack && !waitedConfirmed && !waited.state().empty() && pass > 60) waited.confirm(), waitedConfirmed = true;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(playerConfirmed) << out;
    EXPECT_EQ(hasMessage(player.messages(), MSG_JOINED), !waitedBack) << out;
    EXPECT_EQ(hasMessage(waited.messages(), MSG_JOINED), waitedBack) << out;
  }
}

// Nor does its state on the way hold back the game of another that came
// after it: while one turned away in its game is back, the other has the
// game before the player's state is whole.
TEST(JoinWire, ThePlayerOfTheLastGameHoldsNoOtherBackWhileItWaits) {
  testing::internal::CaptureStdout();
  Host h;
  const uint32_t playerIp = 0x7F000B1D, waitedIp = 0x7F000B1E, otherIp = 0x7F000B1F, goneIp = 0x7F000B20;
  endAGameWithALine(h, playerIp, waitedIp, goneIp, otherIp);
  while (adm_line_at(&h.n->host.admit, goneIp, g_now)) g_now += 17, h.frame();
  WireGuest player(playerIp), other(otherIp), waited(waitedIp);
  player.connectNarrow(h.port);  // it reads its state at 30 KiB/s
  g_now += 17, h.frame();
  other.ask(h.port);
  g_now += 17, h.frame();
  other.connect(h.port);
  g_now += 17, h.frame();
  waited.connect(h.port);  // back, and it never reads its state
  bool confirmed = false;
  for (int pass = 0; pass < 400 && !hasMessage(other.messages(), MSG_JOINED); pass++) {
    g_now += 17, player.read(512), h.frame(), other.read();
    if (!confirmed && !other.state().empty()) other.confirm(), confirmed = true;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(confirmed) << out;
  EXPECT_TRUE(hasMessage(other.messages(), MSG_JOINED)) << out;
  EXPECT_TRUE(player.state().empty()) << "the other waited for the player's whole state\n" << out;
}

// A try turned away while a game runs stands in the line for the address it
// came from, even when its guest has reset the connection by the time the
// host reads its hello: at once (a guest that gives up), or once it has the
// goodbye (the game's own guest closes then, and a close with the goodbye
// unread is a reset). Both ways a host turns one away in a game: in its
// first frames, from a place on the way in, and after them, at once.
TEST(JoinWire, ATryTurnedAwayInAGameStandsInTheLineForItsAddressThoughItsGuestReset) {
  struct When {
    const char* what;
    uint32_t frames;
    bool atOnce;
  };
  const When kWhen[] = {{"in the first frames, reset at once", 0, true},
                        {"in the first frames, reset once told", 0, false},
                        {"after them, reset at once", NET_PLAYED_FRAMES, true},
                        {"after them, reset once told", NET_PLAYED_FRAMES, false}};
  for (const When& w : kWhen) {
    SCOPED_TRACE(w.what);
    testing::internal::CaptureStdout();
    Host h;
    NetHost* host = &h.n->host;
    host->in_game = true;  // the host's part of a game under way, as its lockstep has it
    WireGuest g(0x7F000B21);
    g.connect(h.port);
    const linger reset{1, 0};
    if (w.atOnce) setsockopt(g.tcp, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    // Until the host has said why (read, the goodbye stays in the guest's queue).
    uint32_t frames = w.frames;
    bool told = w.atOnce;
    for (int pass = 0; pass < 400 && !told; pass++)
      g_now += 17, net_hosting_in_game(host, frames++), told = plat_wait_readable(g.tcp, 0);
    plat_close(g.tcp);
    g.tcp = PLAT_NO_SOCKET;
    for (int pass = 0; pass < 400 && !adm_line_at(&host->admit, g.ip, g_now); pass++)
      g_now += 17, net_hosting_in_game(host, frames++);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(told) << out;
    EXPECT_NE(adm_line_at(&host->admit, g.ip, g_now), 0u) << out;
    EXPECT_EQ(adm_line_at(&host->admit, 0, g_now), 0u) << "the try stood for address 0\n" << out;
  }
}

// A guest whose state came so late that it cannot run the frames since
// within its own wait is told why, at no cost to its address, never that
// another player joined first with nobody else there: its line is too slow
// where its TCP round trip is a loopback's, and its round trip is too long
// where that is 1.9 s (a friend 950 ms away each way, its state slowed by
// TCP's start on such a line).
TEST(JoinWire, AGuestWhoseStateCameTooLateToCatchUpIsToldItsLineIsTooSlow) {
  struct Case {
    int (*roundTrip)(PlatSocket);  // null: the test's lines'
    const char* told;
  } cases[] = {
      {nullptr,
       "the host dropped this player before the game began (the host's line is too slow for the game's state)"},
      {[](PlatSocket) { return 1900; },
       "the host dropped this player before the game began (a 1900 ms round trip is too long for the game's state; "
       "a nearer host helps)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    testing::internal::CaptureStdout();
    Host h;
    if (c.roundTrip) h.n->host.round_trip = c.roundTrip;
    WireGuest g(0x7F000B22);
    g.ask(h.port);
    g_now += 17, h.frame();
    g.connect(h.port);
    const uint32_t connectedAt = g_now;
    bool confirmed = false;
    std::string told;
    for (; g_now - connectedAt <= NET_STATE_WAIT_MS && told.empty(); g_now += 17) {
      h.frame();
      g.read();
      // It has the state 12 s after it connected (the host played on meanwhile).
      if (!confirmed && !g.state().empty() && g_now - connectedAt >= 12000) g.confirm(), confirmed = true;
      if (confirmed)
        for (const auto& m : g.messages())
          if (m.first == MSG_BYE) told = text(m.second);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(confirmed) << out;
    EXPECT_EQ(told, c.told) << out;
    EXPECT_FALSE(adm_kept_out(&h.n->host.admit, g.ip, g_now));
  }
}

// A guest whose question the host never heard (behind a relay of the
// connection alone) is waited for at the state's frame; once it has said in
// its game that it catches up, its address's next guest is not waited for:
// the host plays on while that state goes. One that says nothing is waited
// for again.
TEST(JoinWire, AGuestWaitedForThatSaysInItsGameThatItCatchesUpIsNotWaitedForAgain) {
  for (const bool says : {true, false}) {
    SCOPED_TRACE(says);
    testing::internal::CaptureStdout();
    Host h;
    WireGuest g(0x7F000B23);
    g.connect(h.port);
    bool held = false, started = false;
    for (int pass = 0; pass < 400 && !started; pass++) {
      g_now += 17, h.frame(), g.read();
      held = held || net_host_holds(h.n);
      if (!g.state().empty() && g.messages().size() == 1) g.confirm();
      started = hasMessage(g.messages(), MSG_START);
    }
    if (says) g.send(wireMsg(MSG_CATCH_ME_UP));
    g.send(wireMsg(MSG_BYE));
    for (int pass = 0; pass < 60 && h.n->state == NET_PLAYING; pass++) g_now += 17, h.frame();
    plat_close(g.tcp);
    g.tcp = PLAT_NO_SOCKET;
    const bool ended = h.n->state == NET_HOST_WAITING;
    WireGuest again(g.ip);
    again.connect(h.port);
    bool heldAgain = false;
    for (int pass = 0; pass < 60 && again.state().empty(); pass++)
      g_now += 17, h.frame(), again.read(), heldAgain = heldAgain || net_host_holds(h.n);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(held && started && ended) << out;
    EXPECT_EQ(heldAgain, !says) << out;
  }
}
