// A guest's question before it connects ("QVZ3CAN?": does the host catch it
// up?), what a guest says when it had no answer, and what the host keeps of
// the questions: each on the test's clock, against the game's own host
// (adversary.h) or a host of the test that reads a guest as the host of an
// earlier build does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "own_guest.h"
#include "settle.h"
#include "tiny_machine.h"

namespace {

using adv::g_now;

// A host of the build before the one that reads MSG_CATCH_ME_UP, as its join
// reads a guest whose question it heard: it answers the question (the
// answer may be lost on the way), does not wait for the guest, reads exactly
// the confirmation, gives it the game with the frames it ran since the state
// and reads the next 9 bytes as the guest's word that it caught up. Any
// other word there has the guest dropped ("it did not answer the game as a
// guest does") and its address charged.
struct EarlierHost {
  PlatSocket ls = PLAT_NO_SOCKET, us = PLAT_NO_SOCKET, c = PLAT_NO_SOCKET;
  int port = 0;
  bool answerLost = false;
  // A host of the builds since: it reads MSG_CATCH_ME_UP with the
  // confirmation, and turns away as an earlier build a guest that did not say it.
  bool readsCatchMeUp = false;
  // A host of this build that did not wait for the guest: it catches up any
  // guest that confirmed, with its frames and no word before them.
  bool framesOnly = false;
  bool heard = false, dropped = false, started = false;
  int connections = 0;
  std::vector<std::vector<uint8_t>> confirmations;
  enum Phase { ACCEPT, HELLO, CONFIRM, CAUGHT_UP, PLAYING } phase = ACCEPT;
  std::vector<uint8_t> in, out, state, word;  // word: the bytes read where it awaits MSG_CAUGHT_UP
  std::vector<uint8_t> played;                // the guest's first bytes once the game began
  uint32_t ran = 5;                           // the frames it ran while the state went

  explicit EarlierHost(Snes* machine) {
    const GamePort g = openGamePort(adv::kHostIp);
    EXPECT_NE(g.port, 0);
    ls = g.tcp, us = g.udp, port = g.port;
    plat_set_nonblocking(ls, true);
    plat_set_nonblocking(us, true);
    state.assign(snes_saveState(machine, nullptr) + 1, 0);
    state[0] = 3;
    snes_saveState(machine, state.data() + 1);
  }
  ~EarlierHost() {
    for (PlatSocket s : {ls, us, c})
      if (s != PLAT_NO_SOCKET) plat_close(s);
  }
  void send(uint8_t type, std::initializer_list<uint32_t> fields) {
    const size_t at = out.size();
    out.resize(at + 5 + 4 * fields.size());
    out[at] = type;
    adv::put32(&out[at + 1], static_cast<uint32_t>(4 * fields.size()));
    size_t k = at + 5;
    for (uint32_t f : fields) adv::put32(&out[k], f), k += 4;
  }
  // Reads what has come, up to `upto` bytes held.
  void read(size_t upto) {
    while (in.size() < upto) {
      uint8_t buf[64];
      size_t got = 0;
      if (plat_recv(c, buf, std::min(sizeof buf, upto - in.size()), &got) != PLAT_IO_OK) return;
      in.insert(in.end(), buf, buf + got);
    }
  }
  void questions() {
    uint8_t q[32];
    size_t got = 0;
    uint32_t from = 0;
    while (plat_recvfrom(us, q, sizeof q, &got, &from)) {
      if (got != 14 || memcmp(q, "QVZ3CAN?", 8) != 0) continue;
      heard = true;
      q[7] = '!';
      if (!answerLost) plat_sendto(us, q, 12, from, q[12] | q[13] << 8);
    }
  }
  void bye(const char* why) { out = adv::wireMsg(MSG_BYE, std::vector<uint8_t>(why, why + strlen(why))); }
  void confirmed() {
    read(readsCatchMeUp ? 14 : 9);
    if (readsCatchMeUp && in.size() == 9) {
      // Nothing more with the confirmation: an earlier build, which it cannot catch up.
      confirmations.push_back(in);
      char why[NET_REASON_MAX + 1];
      net_told_text(TOLD_EARLIER_BUILD, {0, 0, 0}, why, sizeof why);
      bye(why);
      flush();
      plat_close(c);
      c = PLAT_NO_SOCKET;
      in.clear(), out.clear();
      phase = ACCEPT;
    } else if (in.size() == (readsCatchMeUp ? 14u : 9u)) {
      confirmations.push_back(in);
      in.clear();
      if (!framesOnly) send(MSG_JOINED, {});
      for (uint32_t k = 0; k < ran; k++) send(MSG_CATCH_UP, {k, 0, ran});
      phase = CAUGHT_UP;
    }
  }
  void caughtUp() {
    read(9);
    if (in.size() < 5) return;
    word = in;
    if (in[0] != MSG_CAUGHT_UP || adv::get32(&in[1]) != 4) {
      bye("the host dropped this player before the game began (it did not answer the game as a guest does)");
      dropped = true;
      phase = PLAYING;
    } else if (in.size() == 9) {
      send(MSG_START, {ran});
      started = true;
      in.clear();
      phase = PLAYING;
    }
  }
  void step() {
    questions();
    if (phase == ACCEPT && (c = plat_accept(ls)) != PLAT_NO_SOCKET) plat_set_nonblocking(c, true), phase = HELLO, connections++;
    if (c == PLAT_NO_SOCKET) return;
    if (phase == HELLO) read(17);
    if (phase == HELLO && in.size() == 17) {
      in.clear();
      out = adv::wireMsg(MSG_STATE, state);
      phase = CONFIRM;
    }
    if (phase == CONFIRM) confirmed();
    if (phase == CAUGHT_UP) caughtUp();
    if (phase == PLAYING && started) read(in.size() + 5), played = in;
    if (c != PLAT_NO_SOCKET) flush();
  }
  void flush() {
    while (!out.empty()) {
      size_t done = 0;
      if (plat_send(c, out.data(), out.size(), &done) != PLAT_IO_OK) break;
      out.erase(out.begin(), out.begin() + static_cast<long>(done));
    }
  }
};

// A join of the game's own guest against the host, a step a pass on the test's clock: its last phase.
struct StepJoin {
  uint32_t (*oldClock)() = net_clock;
  uint32_t oldRom = net_rom_crc;
  Snes* hostMachine;
  Snes* guestMachine;
  Net* n = new Net{};
  NetGuest join;
  std::string out;
  StepJoin() {
    g_now = 1000000;
    net_clock = adv::clockNow;
    net_rom_crc = adv::kRom;
    hostMachine = tinyMachine();
    guestMachine = tinyMachine();
  }
  ~StepJoin() {
    net_close(n);
    delete n;
    snes_free(hostMachine);
    snes_free(guestMachine);
    net_clock = oldClock;
    net_rom_crc = oldRom;
  }
  NetGuestPhase run(EarlierHost* host) {
    testing::internal::CaptureStdout();
    NetGuestPhase phase = GUEST_FAILED;
    if (net_join_begin(n, &join, ("127.0.0.1:" + std::to_string(host->port)).c_str(), guestMachine, NET_CONNECT_MS))
      for (int pass = 0; pass < 20 * 60; pass++) {
        g_now += 17;
        host->step();
        phase = net_join_step(n, &join, guestMachine, 0);
        if (phase == GUEST_IN || phase == GUEST_FAILED) break;
      }
    for (int pass = 0; pass < 10; pass++) host->step();
    out = testing::internal::GetCapturedStdout();
    return phase;
  }
};

// A guest of this build whose question that host heard: whether its answer
// came or was lost, the guest is caught up and plays, and says nothing after
// its confirmation but that it caught up. So too with a host that neither
// heard its question nor waited for it (a relay that carries only the
// connection), which catches it up with its frames and no MSG_JOINED before
// them: the guest plays at its first connection.
TEST(Questions, AGuestWhoseAnswerWasLostIsCaughtUpByAHostOfTheBuildBefore) {
  struct Case {
    const char* what;
    bool lost, framesOnly;
  } cases[] = {{"answered", false, false}, {"the answer lost", true, false}, {"frames with no word before", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepJoin j;
    EarlierHost host(j.hostMachine);
    host.answerLost = c.lost;
    host.framesOnly = c.framesOnly;
    const NetGuestPhase phase = j.run(&host);
    EXPECT_TRUE(host.heard);
    EXPECT_EQ(phase, GUEST_IN) << j.n->status << "\n" << j.out;
    EXPECT_FALSE(host.dropped) << j.out;
    EXPECT_TRUE(host.started) << j.out;
    EXPECT_EQ(host.connections, 1) << j.out;
    ASSERT_EQ(host.confirmations.size(), 1u) << j.out;
    EXPECT_EQ(host.confirmations[0].size(), 9u);
    EXPECT_EQ(host.word, adv::u32Msg(MSG_CAUGHT_UP, host.ran)) << j.out;
  }
}

// Once its game has begun, a guest whose question was not answered and that
// did not say it catches up tells the host so (a host that waited for it at
// the state's frame need not wait for its address again); one answered says
// nothing of it. Its first message in the game is that word.
TEST(Questions, AGuestUnansweredSaysAsItsGameBeginsThatItCatchesUp) {
  for (const bool lost : {false, true}) {
    SCOPED_TRACE(lost);
    StepJoin j;
    EarlierHost host(j.hostMachine);
    host.answerLost = lost;
    ASSERT_EQ(j.run(&host), GUEST_IN) << j.out;
    const std::vector<uint8_t>& p = host.played;
    EXPECT_EQ(p.size() >= 5 && p[0] == MSG_CATCH_ME_UP && adv::get32(&p[1]) == 0, lost) << j.out;
  }
}

// A host that reads MSG_CATCH_ME_UP, whose game could not wait, turns away a
// guest that did not say it, as an earlier build: the guest connects again
// at once, says it with its confirmation, and is in within the same join.
TEST(Questions, AGuestTakenForAnEarlierBuildConnectsAgainSayingItCatchesUp) {
  StepJoin j;
  EarlierHost host(j.hostMachine);
  host.answerLost = true;
  host.readsCatchMeUp = true;
  const NetGuestPhase phase = j.run(&host);
  EXPECT_EQ(phase, GUEST_IN) << j.n->status << "\n" << j.out;
  EXPECT_EQ(host.connections, 2) << j.out;
  ASSERT_EQ(host.confirmations.size(), 2u) << j.out;
  EXPECT_EQ(host.confirmations[0].size(), 9u);
  std::vector<uint8_t> with = host.confirmations[0], catchMeUp = adv::wireMsg(MSG_CATCH_ME_UP);
  with.insert(with.end(), catchMeUp.begin(), catchMeUp.end());
  EXPECT_EQ(host.confirmations[1], with);
  EXPECT_TRUE(host.started) << j.out;
  EXPECT_NE(j.out.find("connecting again, saying that this side catches up"), std::string::npos) << j.out;
}

// ---- what the game's own host keeps of the questions (adversary.h's Host)

// An address's datagram socket, asking the host as a guest does.
struct Asker {
  PlatSocket u = PLAT_NO_SOCKET;
  uint32_t ip;
  explicit Asker(uint32_t from) : ip(from) {
    u = plat_udp_socket();
    EXPECT_TRUE(plat_bind(u, from, 0));
    plat_set_nonblocking(u, true);
  }
  ~Asker() { plat_close(u); }
  Asker(const Asker&) = delete;
  void ask(int hostPort) {
    const std::vector<uint8_t> q = adv::question(plat_local_port(u));
    plat_sendto(u, q.data(), q.size(), adv::kHostIp, hostPort);
  }
  bool answered() {
    bool yes = false;
    uint8_t a[64];
    size_t got = 0;
    uint32_t from = 0;
    while (plat_recvfrom(u, a, sizeof a, &got, &from)) yes = yes || (got == 12 && memcmp(a, "QVZ3CAN!", 8) == 0);
    return yes;
  }
};

// The host's passes for `ms` of the test's clock.
void passes(adv::Host* host, uint32_t ms, std::vector<adv::Guest*> guests = {}) {
  for (uint32_t end = g_now + ms; static_cast<int32_t>(g_now - end) < 0;) {
    g_now += 17;
    host->frame();
    for (adv::Guest* g : guests) g->step();
  }
}

// Whether the host answers a question from each of these, asked now.
std::vector<bool> askAll(adv::Host* host, std::vector<std::unique_ptr<Asker>>& who) {
  for (auto& a : who) a->ask(host->port);
  passes(host, 100);
  std::vector<bool> r;
  for (auto& a : who) r.push_back(a->answered());
  return r;
}

// The host keeps one question an address, NET_ASKED of them (64, as the
// documents say), each for NET_ASKED_MS, and never one in another's place
// within its time: the NET_ASKED-th address is kept, the next is not while
// the others are in time, and once the oldest's time is over the next takes
// that place, and only that one.
TEST(Questions, TheHostKeepsItsQuestionsUpToTheLastPlaceAndNoneInAnotherAddresssTime) {
  EXPECT_EQ(NET_ASKED, 64);
  testing::internal::CaptureStdout();
  std::string failures;
  {
    adv::Host host;
    std::vector<std::unique_ptr<Asker>> first, rest, next, after;
    first.push_back(std::make_unique<Asker>(0x7F001000));
    for (int i = 1; i < NET_ASKED; i++) rest.push_back(std::make_unique<Asker>(0x7F001000 + static_cast<uint32_t>(i)));
    next.push_back(std::make_unique<Asker>(0x7F001000 + NET_ASKED));
    after.push_back(std::make_unique<Asker>(0x7F001000 + NET_ASKED + 1));
    auto say = [&](bool ok, const std::string& what) {
      if (!ok) failures += what + "\n";
    };
    say(askAll(&host, first) == std::vector<bool>{true}, "the first address's question was not kept");
    passes(&host, 5000);
    const std::vector<bool> r = askAll(&host, rest);
    for (size_t i = 0; i < r.size(); i++) say(r[i], "the question of address " + std::to_string(i + 2) + " was not kept");
    say(askAll(&host, next) == std::vector<bool>{false}, "a question past the last place was kept in another's time");
    // One of them asks again: its own place.
    std::vector<std::unique_ptr<Asker>> again;
    again.push_back(std::make_unique<Asker>(0x7F001000 + 1));
    say(askAll(&host, again) == std::vector<bool>{true}, "an address kept was not answered again");
    // The first's time is over, the others' not.
    passes(&host, NET_ASKED_MS - 5000 - 300 + 400);
    say(askAll(&host, next) == std::vector<bool>{true}, "the oldest place, its time over, was not taken");
    say(askAll(&host, after) == std::vector<bool>{false}, "a place whose time was not over was taken");
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(failures, "") << log;
}

// A guest turned away as an earlier build (on a line that carries only the
// connection and too slow for the state within the game's waits, it
// confirmed, and hung up at the first frame it was sent to catch up): from
// the host's word on, its address's questions are neither kept nor answered
// for NET_MEMORY_MS, then they are again.
TEST(Questions, AnEarlierBuildsAddressIsNotAnsweredForFiveMinutes) {
  testing::internal::CaptureStdout();
  std::string told;
  std::vector<bool> answers;
  {
    adv::Host host;
    adv::Shape line = adv::kbits(256, 20);
    line.datagrams = false;
    adv::Plan earlier = adv::friendOf(adv::EARLIER_BUILD, line, 0x7F002000);
    earlier.tries = 1;
    adv::Guest guest(earlier, "earlier", host.port, 1);
    for (int k = 0; k < 60 * 60 && !adm_earlier(&host.n->host.admit, 0x7F002000, g_now); k++) passes(&host, 17, {&guest});
    told = guest.tries.empty() ? "" : guest.tries.back().told;
    const uint32_t turned = g_now;
    std::vector<std::unique_ptr<Asker>> from;
    from.push_back(std::make_unique<Asker>(0x7F002000));
    answers.push_back(askAll(&host, from)[0]);
    passes(&host, NET_MEMORY_MS - (g_now - turned) - 5000);
    answers.push_back(askAll(&host, from)[0]);
    passes(&host, 10000);
    answers.push_back(askAll(&host, from)[0]);
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("dropped a connection (an earlier version of the game"), std::string::npos) << told << "\n" << log;
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true})) << "at once, 5 s before its 5 minutes end, 5 s after" << "\n" << log;
}

// A confirmation of a length no MSG_HAVE_STATE has (NET_MSGS) is refused at
// once: the guest is not given the game, and its connection ends within a
// second. The one of the table's length is taken.
// What the host did with a guest that confirmed its state with a
// MSG_HAVE_STATE of `len` bytes (the state's FNV-1a first, where it fits).
struct ConfirmedWith {
  bool joined = false, ended = false, playing = false;
  uint32_t endedAfter = 0;  // ms after the confirmation
  std::string log;
};
ConfirmedWith confirmWith(uint32_t len) {
  ConfirmedWith r;
  testing::internal::CaptureStdout();
  {
    adv::Host host;
    PlatSocket s = plat_tcp_socket();
    EXPECT_TRUE(plat_bind(s, 0x7F003000, 0));
    EXPECT_TRUE(plat_connect(s, adv::kHostIp, host.port, 1000));
    plat_set_nonblocking(s, true);
    const std::vector<uint8_t> hello = adv::helloMsg();
    size_t done = 0;
    plat_send(s, hello.data(), hello.size(), &done);
    std::vector<uint8_t> in;
    uint32_t confirmedAt = 0;
    for (int k = 0; k < 20 * 60 && !r.ended && !r.joined; k++) {
      passes(&host, 17);
      uint8_t buf[65536];
      size_t got = 0;
      PlatIo io;
      while ((io = plat_recv(s, buf, sizeof buf, &got)) == PLAT_IO_OK) in.insert(in.end(), buf, buf + got);
      r.ended = io == PLAT_IO_CLOSED || io == PLAT_IO_ERROR;
      const bool whole = in.size() >= 5 && in.size() >= 5 + adv::get32(&in[1]);
      if (!confirmedAt && whole) {
        const uint32_t stateLen = adv::get32(&in[1]);
        std::vector<uint8_t> have(len, 0);
        if (len >= 4) adv::put32(have.data(), fnv1a32(in.data() + 5, stateLen));
        const std::vector<uint8_t> m = adv::wireMsg(MSG_HAVE_STATE, have);
        plat_send(s, m.data(), m.size(), &done);
        in.erase(in.begin(), in.begin() + 5 + stateLen);
        confirmedAt = g_now;
      }
      r.playing = r.playing || host.n->state == NET_PLAYING;
      r.joined = in.size() >= 5 && in[0] == MSG_JOINED;
    }
    r.endedAfter = g_now - confirmedAt;
    plat_close(s);
  }
  r.log = testing::internal::GetCapturedStdout();
  return r;
}

// A confirmation of a length no MSG_HAVE_STATE has (NET_MSGS) is refused at
// once: the guest is not given the game, and its connection ends within a
// second. The one of the table's length is taken.
TEST(Questions, AConfirmationOfALengthTheTableRefusesIsRefused) {
  EXPECT_TRUE(confirmWith(4).joined);
  for (const uint32_t len : {0u, 3u, 5u, 8u}) {
    SCOPED_TRACE("a confirmation of " + std::to_string(len) + " bytes");
    const ConfirmedWith r = confirmWith(len);
    EXPECT_FALSE(r.joined) << r.log;
    EXPECT_FALSE(r.playing) << r.log;
    EXPECT_TRUE(r.ended) << r.log;
    EXPECT_LE(r.endedAfter, 1000u) << r.log;
  }
}

// A friend's question kept, and 65 ms after it a flood of questions from
// 64 other addresses; the friend's connection and hello come 300 ms after
// its question. Its question is not pushed out within its time, so the game
// does not wait at the state's frame while the friend's state goes. Failing,
// the test says why.
TEST(Questions, AFriendsQuestionIsNotPushedOutByAFloodWithinItsTime) {
  testing::internal::CaptureStdout();
  bool answered = false, sent = false, held = false;
  {
    adv::Host host;
    Asker friendly(0x7F004000);
    friendly.ask(host.port);
    passes(&host, 17);
    answered = friendly.answered();
    adv::Flood flood;
    passes(&host, 65 - 17);
    flood.begin(host.port);
    PlatSocket s = PLAT_NO_SOCKET;
    for (uint32_t t = 65; t < 3000; t += 17) {
      g_now += 17;
      host.frame();
      flood.step();
      if (t >= 300 && s == PLAT_NO_SOCKET) {
        s = plat_tcp_socket();
        EXPECT_TRUE(plat_bind(s, 0x7F004000, 0));
        EXPECT_TRUE(plat_connect(s, adv::kHostIp, host.port, 1000));
        const std::vector<uint8_t> hello = adv::helloMsg();
        size_t done = 0;
        plat_send(s, hello.data(), hello.size(), &done);
        plat_set_nonblocking(s, true);
      }
      // Its state read as it comes.
      uint8_t buf[65536];
      size_t got = 0;
      while (s != PLAT_NO_SOCKET && plat_recv(s, buf, sizeof buf, &got) == PLAT_IO_OK) sent = true;
      held = held || net_host_holds(host.n);
    }
    if (s != PLAT_NO_SOCKET) plat_close(s);
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(answered) << "the friend's question had no answer\n" << log;
  EXPECT_TRUE(sent) << "the friend's state did not go out\n" << log;
  EXPECT_FALSE(held) << "the game waited for the friend's state: the flood pushed its question out within its time\n"
                     << log;
}

// A question stands for the one connection that follows it from its
// address, not for every one: an address asks once and connects twice within
// the question's time, each connection reading its state as it comes. The
// game does not wait for the first one's state; it does for the second's,
// as for any guest that did not ask.
TEST(Questions, AQuestionStandsForTheOneConnectionThatFollowsIt) {
  testing::internal::CaptureStdout();
  bool answered = false;
  std::vector<bool> held, sent;
  {
    adv::Host host;
    const Settle settle;
    Asker asker(0x7F004100);
    asker.ask(host.port);
    passes(&host, 17);
    settle();
    answered = asker.answered();
    for (int k = 0; k < 2; k++) {
      PlatSocket s = plat_tcp_socket();
      EXPECT_TRUE(plat_bind(s, 0x7F004100, 0));
      EXPECT_TRUE(plat_connect(s, adv::kHostIp, host.port, 60000));
      const std::vector<uint8_t> hello = adv::helloMsg();
      size_t done = 0;
      plat_send(s, hello.data(), hello.size(), &done);
      plat_set_nonblocking(s, true);
      bool waited = false, came = false;
      // Well within the question's time, both connections.
      for (uint32_t t = 0; t < 1000; t += 17) {
        g_now += 17;
        host.frame();
        settle();
        uint8_t buf[65536];
        size_t got = 0;
        while (plat_recv(s, buf, sizeof buf, &got) == PLAT_IO_OK && got) came = true;
        waited = waited || net_host_holds(host.n);
      }
      held.push_back(waited);
      sent.push_back(came);
      plat_close(s);
      passes(&host, 100);
      settle();
    }
  }
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(answered) << "the question had no answer\n" << log;
  EXPECT_EQ(sent, (std::vector<bool>{true, true})) << "a state did not go out\n" << log;
  EXPECT_EQ(held, (std::vector<bool>{false, true})) << "the game waits for a connection that did not ask (true)\n"
                                                   << log;
}

}  // namespace
