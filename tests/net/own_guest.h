// The game's own guest (net_join_begin and net_join_step, then the lockstep
// of net_next_frame) on a line of adversary.h, on the test's clock: a proxy
// of the test takes the guest's connection and its question on a port of
// its own and moves their bytes through the line to the host, so that the
// host sees the line's address, delay and rate, and the guest its answers.
#pragma once

#include "../support/game_port.h"
#include "adversary.h"

namespace own {

using adv::g_now;

// A resend on a line that loses packets: what follows a lost one waits for it.
struct Resends {
  uint32_t pct = 0, extraMs = 0;
  uint32_t lastRelease = 0;
  std::deque<std::pair<uint32_t, std::vector<uint8_t>>> held;
  void put(const uint8_t* p, size_t len, adv::Rng* rng) {
    if (!len) return;
    uint32_t at = g_now + (pct && rng->chance(pct) ? extraMs : 0);
    if (!held.empty() && static_cast<int32_t>(at - lastRelease) < 0) at = lastRelease;
    lastRelease = at;
    held.emplace_back(at, std::vector<uint8_t>());
    held.back().second.assign(p, p + len);
  }
  void reset() {
    lastRelease = 0;
    held.clear();
  }
  bool take(std::vector<uint8_t>* out) {
    out->clear();
    while (!held.empty() && static_cast<int32_t>(g_now - held.front().first) >= 0) {
      out->insert(out->end(), held.front().second.begin(), held.front().second.end());
      held.pop_front();
    }
    return !out->empty();
  }
};

// The game's guest's side of a line: its connection and datagrams, in and out.
struct Proxy {
  adv::Line line;
  adv::Rng rng{7};
  PlatSocket listener = PLAT_NO_SOCKET, udp = PLAT_NO_SOCKET, conn = PLAT_NO_SOCKET;
  int port = 0;
  int guestUdpPort = 0;
  uint32_t lossPct = 0;  // of the connection's packets, each way (a resend each)
  Resends up, down;
  std::vector<uint8_t> toGuest;
  int connections = 0;
  // A cut of the line until then: nothing passes either way, and what each
  // end sent meanwhile waits in its own side's buffers (TCP's resends bring
  // it once the line is back).
  uint32_t cutUntil = 0;
  // The guest's word that it reads MSG_HELD does not pass: what a guest of
  // an earlier build, which says no such word, is.
  bool tellsDropped = false;

  Proxy(uint32_t ip, int hostPort, adv::Shape shape) {
    // The connection and the question on one port, as a host has them.
    const GamePort g = openGamePort(adv::kHostIp);
    EXPECT_NE(g.port, 0);
    listener = g.tcp, udp = g.udp, port = g.port;
    plat_set_nonblocking(listener, true);
    plat_set_nonblocking(udp, true);
    lossPct = shape.lossPct;
    // One packet resent: the usual round trip and 200 ms more.
    up.pct = down.pct = lossPct;
    up.extraMs = down.extraMs = 2 * shape.delayMs + 200;
    line.begin(ip, hostPort, shape, &rng);
    adv::g_lines.push_back(&line);
  }
  ~Proxy() {
    adv::g_lines.erase(std::find(adv::g_lines.begin(), adv::g_lines.end(), &line));
    line.end();
    for (PlatSocket s : {listener, udp, conn})
      if (s != PLAT_NO_SOCKET) plat_close(s);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }

  void datagrams() {
    uint8_t d[64];
    size_t got = 0;
    uint32_t from = 0;
    // The guest's question goes out from the line's address, naming its port there.
    while (plat_recvfrom(udp, d, sizeof d, &got, &from)) {
      if (got != 14 || (tellsDropped && memcmp(d, NET_TELL_MAGIC, 8) == 0)) continue;
      guestUdpPort = d[12] | d[13] << 8;
      std::vector<uint8_t> q(d, d + got);
      q[12] = static_cast<uint8_t>(line.udpPort), q[13] = static_cast<uint8_t>(line.udpPort >> 8);
      line.sendDatagram(q);
    }
    std::vector<uint8_t> a;
    while (line.takeDatagram(&a))
      if (guestUdpPort) plat_sendto(udp, a.data(), a.size(), adv::kHostIp, guestUdpPort);
  }
  void fromGuest() {
    uint8_t buf[16384];
    for (;;) {
      size_t got = 0;
      const PlatIo r = plat_recv(conn, buf, sizeof buf, &got);
      if (r == PLAT_IO_WOULD_BLOCK) return;
      if (r != PLAT_IO_OK) {  // the guest closed: what it sent still goes
        plat_close(conn);
        conn = PLAT_NO_SOCKET;
        line.hangUp();
        return;
      }
      up.put(buf, got, &rng);
    }
  }
  void toTheGuest() {
    down.put(line.inbox.data(), line.inbox.size(), &rng);
    line.inbox.clear();
    std::vector<uint8_t> more;
    if (down.take(&more)) toGuest.insert(toGuest.end(), more.begin(), more.end());
    while (!toGuest.empty()) {
      size_t done = 0;
      if (plat_send(conn, toGuest.data(), toGuest.size(), &done) != PLAT_IO_OK) break;
      toGuest.erase(toGuest.begin(), toGuest.begin() + static_cast<long>(done));
    }
  }
  // One pass of the line.
  void move() {
    if (static_cast<int32_t>(g_now - cutUntil) < 0) return;
    datagrams();
    PlatSocket c = plat_accept(listener);
    if (c != PLAT_NO_SOCKET) {
      if (conn != PLAT_NO_SOCKET) plat_close(conn);
      conn = c;
      plat_set_nonblocking(conn, true);
      plat_set_nodelay(conn);
      line.connect();
      up.reset();
      down.reset();
      toGuest.clear();
      connections++;
    }
    if (conn != PLAT_NO_SOCKET) fromGuest();
    std::vector<uint8_t> bytes;
    if (up.take(&bytes)) line.write(bytes);
    line.move();
    if (conn == PLAT_NO_SOCKET) return;
    toTheGuest();
    // The host ended the connection and all it sent has come.
    if (line.ended() && toGuest.empty() && down.held.empty()) {
      plat_close(conn);
      conn = PLAT_NO_SOCKET;
    }
  }
};

// The guest's own connection's round trip is the line's too.
inline const Proxy* g_proxy = nullptr;
inline PlatSocket g_guestSock = PLAT_NO_SOCKET;
inline int roundTrip(PlatSocket s) {
  if (g_proxy && s == g_guestSock) return static_cast<int>(2 * g_proxy->line.shape.delayMs);
  return adv::lineRoundTrip(s);
}

// The game's own guest: its join a step a pass, then its play loop's frames.
struct Friend {
  Snes* snes = nullptr;
  Net* n = new Net{};
  NetGuest join;
  std::string where;
  bool joining = false, playing = false;
  int tries = 0, inAt = 0;
  uint32_t nextTry = 0, owed = 0, retryMs = 3000;
  std::vector<std::string> told;  // how each try that failed ended
  std::vector<uint32_t> perSecond;  // the lockstep frames it ran, by second of the run
  uint32_t t0 = 0, joinedAt = 0;
  std::string dropped;  // the status line once its lockstep ended

  explicit Friend(std::string address) : where(std::move(address)) {
    static std::vector<uint8_t> rom = tinyRom();
    snes = snes_init();
    EXPECT_TRUE(snes_loadRom(snes, rom.data(), static_cast<int>(rom.size())));
    snes_runFrame(snes);
    t0 = nextTry = g_now;
    join.round_trip = roundTrip;  // its connection's round trip is the line's, and its lockstep's
  }
  ~Friend() {
    net_close(n);
    delete n;
    snes_free(snes);
  }
  // A player told when the host takes new players again tries then; else in retryMs.
  uint32_t backIn(const char* status) const {
    NetToldArgs said;
    const auto len = static_cast<uint32_t>(strlen(status));
    if (net_told_read(reinterpret_cast<const uint8_t*>(status), len, &said) == TOLD_SHORT_OF_TIME)
      return std::max(retryMs, said.a * 1000);
    return retryMs;
  }
  void count() {
    const size_t s = (g_now - t0) / 1000;
    if (perSecond.size() <= s) perSecond.resize(s + 1, 0);
    perSecond[s]++;
  }
  // One pass of the play loop: at most 0.1 s of frames owed, at most 4 run a pass.
  void step() {
    if (playing) return play();
    if (!joining && !inAt && static_cast<int32_t>(g_now - nextTry) >= 0) {
      tries++;
      joining = net_join_begin(n, &join, where.c_str(), snes, NET_CONNECT_MS);
      if (!joining) told.push_back(n->status), nextTry = g_now + retryMs;
    }
    if (!joining) return;
    const NetGuestPhase phase = net_join_step(n, &join, snes, 0);
    if (phase == GUEST_FAILED) told.push_back(n->status), joining = false, nextTry = g_now + backIn(n->status);
    if (phase == GUEST_IN) joining = false, playing = true, inAt = tries, joinedAt = g_now, owed = 0;
  }
  void play() {
    owed = std::min(owed + 1, 6u);
    for (int k = 0; k < 4 && owed; k++) {
      uint16_t p1 = 0, p2 = 0;
      if (!net_next_frame(n, 0, &p1, &p2)) break;
      snes_runFrame(snes);
      net_after_frame(n, snes);
      owed--;
      count();
    }
    if (n->state != NET_PLAYING && dropped.empty()) dropped = n->status[0] ? n->status : "(lost)";
  }
  // The fewest lockstep frames it ran in a window of `seconds` after its first `settle` s in the game.
  uint32_t fewestIn(uint32_t seconds, uint32_t settle, uint32_t end) const {
    uint32_t fewest = UINT32_MAX;
    const size_t from = (joinedAt - t0) / 1000 + settle;
    for (size_t s = from; s + seconds <= end; s++) {
      uint32_t sum = 0;
      for (size_t i = s; i < s + seconds; i++) sum += i < perSecond.size() ? perSecond[i] : 0;
      fewest = std::min(fewest, sum);
    }
    return fewest;
  }
  uint32_t frames() const {
    uint32_t sum = 0;
    for (uint32_t f : perSecond) sum += f;
    return sum;
  }
};

}  // namespace own
