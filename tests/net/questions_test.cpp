// A guest's question before it connects ("QVZ3CAN?": does the host catch it
// up?), what a guest says when it had no answer, and what the host keeps of
// the questions: each on the test's clock, against the game's own host
// (adversary.h) or a host of the test that reads a guest as the host of an
// earlier build does.

#include <gtest/gtest.h>

#include <string>

#include "own_guest.h"

namespace {

using adv::g_now;

Snes* newMachine() {
  static std::vector<uint8_t> rom = tinyRom();
  Snes* s = snes_init();
  EXPECT_TRUE(snes_loadRom(s, rom.data(), static_cast<int>(rom.size())));
  snes_runFrame(s);
  return s;
}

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
  bool heard = false, dropped = false, started = false;
  int connections = 0;
  std::vector<std::vector<uint8_t>> confirmations;
  enum Phase { ACCEPT, HELLO, CONFIRM, CAUGHT_UP, PLAYING } phase = ACCEPT;
  std::vector<uint8_t> in, out, state, word;  // word: the bytes read where it awaits MSG_CAUGHT_UP
  uint32_t ran = 5;                           // the frames it ran while the state went

  explicit EarlierHost(Snes* machine) {
    ls = plat_tcp_socket();
    EXPECT_TRUE(plat_bind(ls, adv::kHostIp, 0));
    port = plat_local_port(ls);
    EXPECT_TRUE(plat_listen(ls, 4));
    plat_set_nonblocking(ls, true);
    us = plat_udp_socket();
    EXPECT_TRUE(plat_bind(us, adv::kHostIp, port));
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
  void step() {
    uint8_t q[32];
    size_t got = 0;
    uint32_t from = 0;
    while (plat_recvfrom(us, q, sizeof q, &got, &from)) {
      if (got != 14 || memcmp(q, "QVZ3CAN?", 8) != 0) continue;
      heard = true;
      q[7] = '!';
      if (!answerLost) plat_sendto(us, q, 12, from, q[12] | q[13] << 8);
    }
    if (phase == ACCEPT && (c = plat_accept(ls)) != PLAT_NO_SOCKET) plat_set_nonblocking(c, true), phase = HELLO, connections++;
    if (c == PLAT_NO_SOCKET) return;
    if (phase == HELLO) read(17);
    if (phase == HELLO && in.size() == 17) {
      in.clear();
      out = adv::wireMsg(MSG_STATE, state);
      phase = CONFIRM;
    }
    if (phase == CONFIRM) read(readsCatchMeUp ? 14 : 9);
    if (phase == CONFIRM && readsCatchMeUp && in.size() == 9) {
      // Nothing more with the confirmation: an earlier build, which it cannot catch up.
      confirmations.push_back(in);
      char why[NET_REASON_MAX + 1];
      net_told_text(TOLD_EARLIER_BUILD, {0, 0}, why, sizeof why);
      out = adv::wireMsg(MSG_BYE, std::vector<uint8_t>(why, why + strlen(why)));
      flush();
      plat_close(c);
      c = PLAT_NO_SOCKET;
      in.clear(), out.clear();
      phase = ACCEPT;
      return;
    }
    if (phase == CONFIRM && in.size() == (readsCatchMeUp ? 14u : 9u)) {
      confirmations.push_back(in);
      in.clear();
      send(MSG_JOINED, {});
      for (uint32_t k = 0; k < ran; k++) send(MSG_CATCH_UP, {k, 0, ran});
      phase = CAUGHT_UP;
    }
    if (phase == CAUGHT_UP) read(9);
    if (phase == CAUGHT_UP && in.size() >= 5) {
      word = in;
      if (in[0] != MSG_CAUGHT_UP || adv::get32(&in[1]) != 4) {
        const char* why = "the host dropped this player before the game began (it did not answer the game as a guest does)";
        out = adv::wireMsg(MSG_BYE, std::vector<uint8_t>(why, why + strlen(why)));
        dropped = true;
        phase = PLAYING;
      } else if (in.size() == 9) {
        send(MSG_START, {ran});
        started = true;
        phase = PLAYING;
      }
    }
    flush();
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
    hostMachine = newMachine();
    guestMachine = newMachine();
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
// its confirmation but that it caught up.
TEST(Questions, AGuestWhoseAnswerWasLostIsCaughtUpByAHostOfTheBuildBefore) {
  for (const bool lost : {false, true}) {
    SCOPED_TRACE(lost ? "the answer lost" : "answered");
    StepJoin j;
    EarlierHost host(j.hostMachine);
    host.answerLost = lost;
    const NetGuestPhase phase = j.run(&host);
    EXPECT_TRUE(host.heard);
    EXPECT_EQ(phase, GUEST_IN) << j.n->status << "\n" << j.out;
    EXPECT_FALSE(host.dropped) << j.out;
    EXPECT_TRUE(host.started) << j.out;
    EXPECT_EQ(host.word, adv::u32Msg(MSG_CAUGHT_UP, host.ran)) << j.out;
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

}  // namespace
