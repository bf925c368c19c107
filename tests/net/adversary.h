// A hosted game tried against strangers: the host's own admission and join
// (net_host_listen, net_host_poll and the play loop's frame) on real loopback
// sockets, on a clock of the test's own, against guests written here that do
// at chosen times what a stranger may do, and an honest friend on a chosen
// line (the game's own guest, trial.h, where it does what the game's guest
// does). Every line is a proxy of the test that moves bytes on that clock
// (its delay, its rate, lost datagrams, a relay that buffers), so a run is
// fast and the same each time, and never waits real time.
#pragma once

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fnv.h"
#include "lan.h"
#include "online.h"
#include "platform.h"
#include "snes.h"
#include "../support/tiny_rom.h"

namespace adv {

// The test's clock (ms); net_clock reads it while a Host is up.
inline uint32_t g_now = 0;
inline uint32_t clockNow() { return g_now; }

constexpr uint32_t kRom = 0x5EED0C0D;  // the ROM digest of the host and of every guest of this game
constexpr uint32_t kHostIp = 0x7F000001;
constexpr uint32_t kNever = 0xFFFFFFFFu;

inline void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t get32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline std::vector<uint8_t> wireMsg(uint8_t type, const std::vector<uint8_t>& payload = {}) {
  std::vector<uint8_t> m(5 + payload.size());
  m[0] = type;
  put32(m.data() + 1, static_cast<uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), m.begin() + 5);
  return m;
}
inline std::vector<uint8_t> u32Msg(uint8_t type, uint32_t v) {
  std::vector<uint8_t> p(4);
  put32(p.data(), v);
  return wireMsg(type, p);
}
inline std::vector<uint8_t> helloMsg(uint32_t rom = kRom) {
  std::vector<uint8_t> p(12);
  memcpy(p.data(), "QVZ3NET1", 8);
  put32(p.data() + 8, rom);
  return wireMsg(MSG_HELLO, p);
}
inline std::vector<uint8_t> inputMsg(uint32_t frame, uint16_t buttons = 0) {
  std::vector<uint8_t> p(6);
  put32(p.data(), frame);
  p[4] = static_cast<uint8_t>(buttons);
  p[5] = static_cast<uint8_t>(buttons >> 8);
  return wireMsg(MSG_INPUT, p);
}
// The question a guest of this build asks before it connects.
inline std::vector<uint8_t> question(int answerPort, uint32_t rom = kRom) {
  std::vector<uint8_t> q(14);
  memcpy(q.data(), "QVZ3CAN?", 8);
  put32(q.data() + 8, rom);
  q[12] = static_cast<uint8_t>(answerPort);
  q[13] = static_cast<uint8_t>(answerPort >> 8);
  return q;
}

// A small generator of its own, so that a seed means the same run anywhere.
struct Rng {
  uint64_t s;
  bool rateFirst = false;  // a line's rate drawn before its delay
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }
  uint32_t in(uint32_t lo, uint32_t hi) { return lo + below(hi - lo + 1); }
  bool chance(uint32_t pct) { return below(100) < pct; }
};

// ---- a line

struct Shape {
  uint32_t delayMs = 1;   // one way
  uint32_t downBps = 0;   // host to guest, bytes a second (0: as fast as loopback)
  uint32_t upBps = 0;     // guest to host
  uint32_t lossPct = 0;   // of datagrams, each way
  bool datagrams = true;  // false: only the connection passes (a relay, a port forward of TCP alone)
  bool relay = false;     // a relay that takes the host's bytes at once and forwards them at the rate
  uint32_t relayRttMs = 10;  // a relay: the round trip between the host and it, all its TCP sees
  // Of the connection's segments, each way: a lost one comes a round trip
  // and TCP's least resend time late, and holds back all behind it.
  uint32_t tcpLossPct = 0;
};

inline Shape clean() { return {}; }
inline Shape kbits(uint32_t k, uint32_t delayMs = 20) {
  Shape s;
  s.delayMs = delayMs;
  s.downBps = s.upBps = k * 1000 / 8;
  return s;
}

// One direction's bytes on their way: taken from the sender, out to the
// receiver at the line's rate and after its delay.
struct Flow {
  std::deque<std::pair<uint32_t, std::vector<uint8_t>>> flight;  // release time, bytes
  std::vector<uint8_t> relayHeld;  // a relay's buffer, before the rate
  size_t inFlight = 0;
  double credit = 0;
  uint32_t at = 0;
  // Bytes the rate lets go now.
  size_t allowance(uint32_t bps) {
    if (!bps) return SIZE_MAX / 4;
    credit = std::min(credit + double(g_now - at) * bps / 1000.0, bps / 20.0 + 1500);
    at = g_now;
    return static_cast<size_t>(credit);
  }
  void spend(size_t n, uint32_t bps) {
    if (bps) credit -= double(n);
  }
  void push(std::vector<uint8_t> bytes, uint32_t delay) {
    inFlight += bytes.size();
    flight.emplace_back(g_now + delay, std::move(bytes));
  }
  bool due() const { return !flight.empty() && static_cast<int32_t>(g_now - flight.front().first) >= 0; }
};

// The guest's end of its connection and its datagrams, through the line.
struct Line {
  Shape shape;
  uint32_t ip = 0;
  int hostPort = 0;
  PlatSocket tcp = PLAT_NO_SOCKET, udp = PLAT_NO_SOCKET;
  int udpPort = 0;
  Rng* rng = nullptr;
  Flow down, up;
  std::vector<uint8_t> inbox;   // come to the guest, not read yet
  std::vector<uint8_t> toHost;  // released towards the host, not taken by its socket yet
  size_t window = 256 * 1024;   // what the guest's side holds unread before the line stops taking
  bool hostEnded = false, closing = false, open = false, connecting = false;
  int tcpPort = 0;  // the connection's own port, as the host sees it
  uint32_t hostEndedAt = 0, connectAt = 0;
  std::deque<std::pair<uint32_t, std::vector<uint8_t>>> dgOut, dgIn;

  void begin(uint32_t from, int port, Shape s, Rng* r) {
    ip = from;
    hostPort = port;
    shape = s;
    rng = r;
    udp = plat_udp_socket();
    EXPECT_TRUE(plat_bind(udp, ip, 0));
    plat_set_nonblocking(udp, true);
    udpPort = plat_local_port(udp);
    dgIn.clear();  // answers on their way to the last try's socket find it closed
  }
  // The connection opens after the line's delay.
  void connect() {
    closeTcp();
    down = Flow{};
    up = Flow{};
    down.at = up.at = g_now;
    inbox.clear();
    toHost.clear();
    hostEnded = closing = connecting = false;
    open = true;
    connectAt = g_now + shape.delayMs;
  }
  void closeTcp() {
    if (tcp != PLAT_NO_SOCKET) plat_close(tcp);
    tcp = PLAT_NO_SOCKET;
    open = false;
  }
  void end() {
    closeTcp();
    if (udp != PLAT_NO_SOCKET) plat_close(udp);
    udp = PLAT_NO_SOCKET;
  }
  void write(const std::vector<uint8_t>& m) {
    if (open && !closing) up.relayHeld.insert(up.relayHeld.end(), m.begin(), m.end());
  }
  // The guest hangs up: what it wrote still goes, then the connection ends.
  void hangUp() { closing = true; }
  // All the host sent has come and the host has ended the connection.
  bool ended() const {
    return open && hostEnded && inbox.empty() && down.flight.empty() && down.relayHeld.empty() &&
           static_cast<int32_t>(g_now - hostEndedAt) >= 0;
  }
  void sendDatagram(const std::vector<uint8_t>& d) {
    if (shape.datagrams && !rng->chance(shape.lossPct)) dgOut.emplace_back(g_now + shape.delayMs, d);
  }
  bool takeDatagram(std::vector<uint8_t>* d) {
    if (dgIn.empty() || static_cast<int32_t>(g_now - dgIn.front().first) < 0) return false;
    *d = std::move(dgIn.front().second);
    dgIn.pop_front();
    return true;
  }

  // One pass of the line.
  void move() {
    while (!dgOut.empty() && static_cast<int32_t>(g_now - dgOut.front().first) >= 0) {
      plat_sendto(udp, dgOut.front().second.data(), dgOut.front().second.size(), kHostIp, hostPort);
      dgOut.pop_front();
    }
    for (;;) {
      uint8_t d[64];
      size_t got = 0;
      uint32_t from = 0;
      if (!plat_recvfrom(udp, d, sizeof d, &got, &from)) break;
      if (shape.datagrams && !rng->chance(shape.lossPct))
        dgIn.emplace_back(g_now + shape.delayMs, std::vector<uint8_t>(d, d + got));
    }
    if (!open) return;
    if (tcp == PLAT_NO_SOCKET) {
      if (static_cast<int32_t>(g_now - connectAt) < 0) return;
      tcp = plat_tcp_socket();
      // A small receive queue: what the host sees acknowledged is what the
      // line took.
      plat_set_recv_buffer(tcp, 4096);
      EXPECT_TRUE(plat_bind(tcp, ip, 0));
      tcpPort = plat_local_port(tcp);
      plat_set_nonblocking(tcp, true);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(kHostIp);
      to.sin_port = htons(static_cast<uint16_t>(hostPort));
      connecting = ::connect(tcp, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0;
    }
    if (connecting) {
      // Never waited for in real time: a host whose listen queue is full
      // leaves it unanswered, and after 3 s of the test's clock it is.
      pollfd pf{tcp, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      if (poll(&pf, 1, 0) == 1 && getsockopt(tcp, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
        connecting = false;
      else if (g_now - connectAt < 3000 && (poll(&pf, 1, 0) == 0 || err == EINPROGRESS))
        return;
      else {
        hostEnded = true;
        hostEndedAt = g_now;
        return;
      }
    }
    moveDown();
    moveUp();
  }
  uint32_t segmentDelay() {
    return shape.delayMs + (shape.tcpLossPct && rng->chance(shape.tcpLossPct) ? 2 * shape.delayMs + 200 : 0);
  }
  void moveDown() {
    // From the host: a relay takes all it can hold; a plain line what its
    // rate and the guest's unread window let through.
    const size_t unread = inbox.size() + down.inFlight;
    size_t take = shape.relay ? (8u << 20) - std::min(down.relayHeld.size(), size_t(8u << 20))
                              : std::min(down.allowance(shape.downBps), window > unread ? window - unread : 0);
    while (take > 0 && !hostEnded) {
      uint8_t buf[16384];
      size_t got = 0;
      const PlatIo r = plat_recv(tcp, buf, std::min(take, sizeof buf), &got);
      if (r == PLAT_IO_WOULD_BLOCK) break;
      if (r != PLAT_IO_OK || got == 0) {
        hostEnded = true;
        hostEndedAt = g_now + shape.delayMs;
        break;
      }
      take -= got;
      if (shape.relay) {
        down.relayHeld.insert(down.relayHeld.end(), buf, buf + got);
      } else {
        down.spend(got, shape.downBps);
        down.push(std::vector<uint8_t>(buf, buf + got), segmentDelay());
      }
    }
    if (shape.relay && !down.relayHeld.empty()) {
      const size_t unreadNow = inbox.size() + down.inFlight;
      const size_t n = std::min({down.allowance(shape.downBps), down.relayHeld.size(),
                                 window > unreadNow ? window - unreadNow : size_t(0)});
      if (n) {
        down.spend(n, shape.downBps);
        down.push(std::vector<uint8_t>(down.relayHeld.begin(), down.relayHeld.begin() + static_cast<long>(n)),
                  shape.delayMs);
        down.relayHeld.erase(down.relayHeld.begin(), down.relayHeld.begin() + static_cast<long>(n));
      }
    }
    if (hostEnded) hostEndedAt = std::max(hostEndedAt, g_now + shape.delayMs);
    while (down.due()) {
      auto& f = down.flight.front().second;
      down.inFlight -= f.size();
      inbox.insert(inbox.end(), f.begin(), f.end());
      down.flight.pop_front();
    }
  }
  void moveUp() {
    if (!up.relayHeld.empty()) {
      const size_t n = std::min(up.allowance(shape.upBps), up.relayHeld.size());
      if (n) {
        up.spend(n, shape.upBps);
        up.push(std::vector<uint8_t>(up.relayHeld.begin(), up.relayHeld.begin() + static_cast<long>(n)),
                segmentDelay());
        up.relayHeld.erase(up.relayHeld.begin(), up.relayHeld.begin() + static_cast<long>(n));
      }
    }
    while (up.due()) {
      auto& f = up.flight.front().second;
      up.inFlight -= f.size();
      toHost.insert(toHost.end(), f.begin(), f.end());
      up.flight.pop_front();
    }
    // What the guest wrote before it saw the host's end still goes: the host
    // has only shut its own side.
    while (!toHost.empty()) {
      size_t done = 0;
      const PlatIo r = plat_send(tcp, toHost.data(), toHost.size(), &done);
      if (r != PLAT_IO_OK) break;
      toHost.erase(toHost.begin(), toHost.begin() + static_cast<long>(done));
    }
    if (closing && up.relayHeld.empty() && up.flight.empty() && toHost.empty()) closeTcp();
  }
};

// The lines of the guests up now: the host's TCP sees only loopback behind
// them, so the round trip it asks for is the line's (a relay's own).
inline std::vector<const Line*> g_lines;
inline int lineRoundTrip(PlatSocket s) {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &len) == 0)
    for (const Line* l : g_lines)
      if (l->tcp != PLAT_NO_SOCKET && l->ip == ntohl(peer.sin_addr.s_addr) && l->tcpPort == ntohs(peer.sin_port))
        return static_cast<int>(l->shape.relay ? l->shape.relayRttMs : 2 * l->shape.delayMs);
  return plat_round_trip_ms(s);
}

// ---- a guest

enum Build : uint8_t { THIS_BUILD, EARLIER_BUILD };
enum Confirm : uint8_t { CONFIRM_AT_ONCE, CONFIRM_NEVER, CONFIRM_WRONG, CONFIRM_EARLY };  // EARLY: before it has the state
enum Then : uint8_t { THEN_PLAY, THEN_SILENT, THEN_DRIP, THEN_LEAVE, THEN_HANG_UP };

// What a guest does on each try. An honest guest is the defaults of its
// build: it asks (this build), reads as the line brings, confirms at once,
// catches up, plays and leaves with a goodbye, and tries again a few
// seconds after a try that failed.
struct Plan {
  Build build = THIS_BUILD;
  uint32_t ip = 0x7F000002;
  uint32_t ips = 1;             // each try from the next of this many addresses
  Shape line;
  uint32_t startMs = 0;         // its first try, from the run's start
  int tries = 1;                // 0: no end
  uint32_t retryMs = 3000;      // after a try that ended
  bool ask = true;              // this build: asks the question first
  bool hello = true;
  uint32_t readBps = 0;         // 0: all that comes; kNever: reads nothing
  size_t window = 256 * 1024;   // its unread bytes that fill its side
  Confirm confirm = CONFIRM_AT_ONCE;
  uint32_t confirmAfterMs = 0;  // after the whole state came
  bool catchUp = true;          // this build: runs the frames sent and says so
  Then then = THEN_PLAY;
  uint32_t playMs = 3000;       // THEN_PLAY: then goodbye (0: plays on)
  uint32_t dripMs = 200;        // THEN_DRIP: an input each
  uint32_t hangUpAfterMs = 0;   // hangs up this long into each try (0: never)
  uint32_t catchUpPerMs = 1;    // frames it runs a ms while it catches up
  bool untilIn = false;         // tries no more once it has been in
  uint32_t stoppedMs = 0;       // stopped this long of every 100 ms (its system still takes bytes for it)
  // THEN_PLAY, counted in its own inputs: sends none after stopAfterInputs
  // (and stays, silent); from slowAfterInputs on, slowFps a second; says
  // goodbye after leaveAfterInputs (0: none of these).
  uint32_t stopAfterInputs = 0, slowAfterInputs = 0, slowFps = 0, leaveAfterInputs = 0;
  uint32_t pongLateMs = 0;      // answers each ping this late (its link looks far)
};

inline Plan friendOf(Build b, Shape line, uint32_t ip = 0x7F000002) {
  Plan p;
  p.build = b;
  p.ask = b == THIS_BUILD;
  p.line = line;
  p.ip = ip;
  p.tries = 0;
  p.untilIn = true;
  return p;
}

// A guest is in once the host has sent the inputs of this many frames of
// the game with it.
constexpr uint32_t kInFrames = 30;

// How a try ended.
struct Try {
  uint32_t at = 0;
  bool started = false;  // the lockstep began
  bool in = false;       // and the host's game ran half a second with it (its inputs came)
  bool byPlay = false;   // turned away while a stranger played the game as a guest does
  std::string told;     // what the host said, or what this guest saw
};

struct Guest {
  Plan plan;
  std::string name;
  Line line;
  Rng rng;
  enum Phase { IDLE, ASKING, STATE, CONFIRMING, CATCHING, LOCKSTEP, DONE } phase = IDLE;
  std::vector<Try> tries;
  uint32_t nextTryAt = 0, phaseAt = 0, deadline = 0, askedAt = 0, lastAsk = 0;
  std::vector<uint8_t> in;  // read from the line, not handled yet
  uint32_t stateLen = 0, ran = 0, sentSoFar = 0, frame = 0, sentUpto = 0, hostUpto = 0, lastInput = 0;
  uint32_t startedAt = 0, readCredit = 0, owed = 0;
  bool answered = false, saidCaught = false, saidEarly = false;
  std::vector<uint8_t> stateCopy;
  std::deque<std::pair<uint32_t, std::vector<uint8_t>>> latePongs;

  Guest(const Plan& p, std::string n, int hostPort, uint64_t seed) : plan(p), name(std::move(n)), rng(seed) {
    line.begin(p.ip, hostPort, p.line, &rng);
    nextTryAt = g_now + p.startMs;
    g_lines.push_back(&line);
  }
  ~Guest() {
    line.end();
    g_lines.erase(std::find(g_lines.begin(), g_lines.end(), &line));
  }
  uint32_t tryIp() const { return plan.ip + static_cast<uint32_t>(tries.size()) % plan.ips; }
  int firstIn() const {
    for (size_t i = 0; i < tries.size(); i++)
      if (tries[i].in) return static_cast<int>(i) + 1;
    return 0;
  }
  bool thisBuild() const { return plan.build == THIS_BUILD; }
  // A player at its pace: at least NET_SLOW_MIN_FPS inputs a second.
  bool sendsInputs() const {
    if (plan.then == THEN_PLAY) return !plan.stopAfterInputs || ownInputs() < plan.stopAfterInputs;
    return plan.then == THEN_DRIP && plan.dripMs * NET_SLOW_MIN_FPS <= 1000;
  }
  uint32_t ownInputs() const { return sentUpto - 3; }  // past the delay's frames
  // Whether a player's next input goes now.
  bool mayInput() const {
    const uint32_t k = ownInputs();
    if ((plan.stopAfterInputs && k >= plan.stopAfterInputs) || (plan.leaveAfterInputs && k >= plan.leaveAfterInputs))
      return false;
    return !plan.slowAfterInputs || k < plan.slowAfterInputs || g_now - lastInput >= 1000 / plan.slowFps;
  }
  void input() {
    line.write(inputMsg(sentUpto++));
    lastInput = g_now;
  }

  void finish(const std::string& told) {
    if (phase == DONE || phase == IDLE) return;
    if (!tries.empty() && tries.back().told.empty()) tries.back().told = told;
    trace(("ends: " + told + " (inputs " + std::to_string(sentUpto) + ", frame " + std::to_string(frame) + ", host " + std::to_string(hostUpto) + ")").c_str());
    line.hangUp();  // what it wrote still goes
    phase = DONE;
    nextTryAt = g_now + plan.retryMs;
    // Told when the host takes new players again, a player comes back then.
    NetToldArgs a{0, 0, 0};
    if (net_told_read(reinterpret_cast<const uint8_t*>(told.data()), static_cast<uint32_t>(told.size()), &a) ==
        TOLD_SHORT_OF_TIME)
      nextTryAt = std::max(nextTryAt, g_now + a.a * 1000);
  }
  // QVZ_ADVERSARY_LOG: each guest's steps in the host's log, on the test's clock.
  void trace(const char* what) const {
    if (getenv("QVZ_ADVERSARY_LOG")) printf("%7.3f s %s (%08x) try %zu %s\n", (g_now - 1000000) / 1000.0, name.c_str(), line.ip, tries.size(), what);
  }
  void startTry() {
    tries.push_back(Try{});
    tries.back().at = g_now;
    line.ip = tryIp();
    line.end();
    line.begin(tryIp(), line.hostPort, plan.line, &rng);
    in.clear();
    stateLen = ran = sentSoFar = frame = 0;
    answered = saidCaught = saidEarly = false;
    latePongs.clear();
    askedAt = g_now;
    lastAsk = g_now - 1000;
    phase = thisBuild() && plan.ask ? ASKING : STATE;
    trace("starts");
    if (phase == STATE) openConnection();
  }
  void openConnection() {
    line.connect();
    line.window = plan.window;
    phase = STATE;
    // The whole wait after the connection: the state and the host's word.
    deadline = g_now + NET_STATE_WAIT_MS;
    if (plan.hello) line.write(helloMsg());
    trace("connects");
    phaseAt = g_now;
  }
  // The bytes this pass lets it read.
  void read() {
    if (plan.readBps == kNever) return;
    size_t n = line.inbox.size();
    if (plan.readBps) {
      readCredit = std::min<uint32_t>(readCredit + plan.readBps / 60, plan.readBps);
      n = std::min<size_t>(n, readCredit);
      readCredit -= static_cast<uint32_t>(n);
    }
    in.insert(in.end(), line.inbox.begin(), line.inbox.begin() + static_cast<long>(n));
    line.inbox.erase(line.inbox.begin(), line.inbox.begin() + static_cast<long>(n));
  }
  std::string byeText(const uint8_t* p, uint32_t len) {
    NetToldArgs a;
    const NetTold code = net_told_read(p, len, &a);
    if (code == TOLD_NOTHING) return len ? "(words this build does not know)" : "(a goodbye)";
    char text[NET_REASON_MAX + 80];
    net_told_text(code, a, text, sizeof text);
    return text;
  }
  // The host ended the connection in the middle of a message: a goodbye
  // after the part that came, as a guest of this build reads it.
  std::string cutOff() {
    for (uint32_t k = 0; k <= NET_REASON_MAX && k + 5 <= in.size(); k++) {
      const size_t at = in.size() - k - 5;
      NetToldArgs a;
      if (in[at] == MSG_BYE && get32(&in[at + 1]) == k && net_told_read(&in[at + 5], k, &a) != TOLD_NOTHING)
        return byeText(&in[at + 5], k);
    }
    return "(cut off)";
  }
  // One whole message at the start of `in`, or none yet.
  bool nextMessage(uint8_t* type, std::vector<uint8_t>* payload) {
    if (in.size() < 5) return false;
    const uint32_t len = get32(&in[1]);
    if (in.size() - 5 < len) return false;
    *type = in[0];
    payload->assign(in.begin() + 5, in.begin() + 5 + len);
    in.erase(in.begin(), in.begin() + 5 + len);
    return true;
  }

  void step() {
    line.move();
    // The play loop's frames owed: at most 0.1 s, at most 4 run a pass.
    owed = std::min(owed + 1, 6u);
    if (g_now % 100 < plan.stoppedMs) return;
    if (phase == IDLE || phase == DONE) {
      if (plan.tries && static_cast<int>(tries.size()) >= plan.tries) return;
      if (plan.untilIn && firstIn()) return;
      if (static_cast<int32_t>(g_now - nextTryAt) >= 0) startTry();
      return;
    }
    if (phase == ASKING) {
      std::vector<uint8_t> d;
      while (line.takeDatagram(&d))
        answered = answered || (d.size() == 12 && memcmp(d.data(), "QVZ3CAN!", 8) == 0 && get32(&d[8]) == kRom);
      if (!answered && g_now - askedAt < static_cast<uint32_t>(NET_ASK_WAIT_MS)) {
        if (g_now - lastAsk >= 100) line.sendDatagram(question(line.udpPort)), lastAsk = g_now;
        return;
      }
      openConnection();
      return;
    }
    if (plan.hangUpAfterMs && g_now - tries.back().at >= plan.hangUpAfterMs && phase != LOCKSTEP)
      return finish("(hung up)");
    read();
    if (phase == STATE) return stepState();
    if (phase == CONFIRMING) return stepConfirming();
    if (phase == CATCHING) return stepCatching();
    if (phase == LOCKSTEP) return stepLockstep();
  }
  bool timedOut(const char* what) {
    if (static_cast<int32_t>(g_now - deadline) < 0) return false;
    finish(what);
    return true;
  }
  void stepState() {
    if (plan.confirm == CONFIRM_EARLY && g_now - phaseAt >= plan.confirmAfterMs && !saidEarly) {
      line.write(wireMsg(MSG_HAVE_STATE, {0, 0, 0, 0}));
      saidEarly = true;
    }
    if (in.size() >= 5 && in[0] == MSG_BYE && get32(&in[1]) <= NET_REASON_MAX) {
      uint8_t type;
      std::vector<uint8_t> p;
      if (nextMessage(&type, &p)) return finish(byeText(p.data(), static_cast<uint32_t>(p.size())));
    }
    if (in.size() >= 5 && in[0] != MSG_STATE) return finish("(not a game)");
    if (in.size() >= 5) stateLen = get32(&in[1]);
    if (in.size() >= 5 && in.size() - 5 >= stateLen) {
      stateCopy.assign(in.begin() + 5, in.begin() + 5 + stateLen);
      in.erase(in.begin(), in.begin() + 5 + stateLen);
      phase = CONFIRMING, trace("has the whole state");
      phaseAt = g_now;
      return stepConfirming();
    }
    if (line.ended()) return finish(cutOff());
    timedOut("(no whole state in time)");
  }
  void confirmNow() {
    if (plan.confirm == CONFIRM_NEVER || plan.confirm == CONFIRM_EARLY || stateLen == 0) return;
    std::vector<uint8_t> have(4);
    put32(have.data(), fnv1a32(stateCopy.data(), stateCopy.size()) ^ (plan.confirm == CONFIRM_WRONG ? 1 : 0));
    line.write(wireMsg(MSG_HAVE_STATE, have));
    stateLen = 0;  // said
  }
  void stepConfirming() {
    if (stateLen && g_now - phaseAt >= plan.confirmAfterMs) confirmNow();
    uint8_t type;
    std::vector<uint8_t> p;
    while (nextMessage(&type, &p)) {
      if (type == MSG_BYE) return finish(byeText(p.data(), static_cast<uint32_t>(p.size())));
      if (type == MSG_JOINED && p.empty()) {
        if (!thisBuild()) return beginLockstep();
        phase = CATCHING, trace("catches up");  // within the join's one wait
        return stepCatching();
      }
      // A host that did not wait for it catches it up with no word first: an
      // earlier build hangs up there.
      if (type == MSG_CATCH_UP && thisBuild()) {
        in.insert(in.begin(), p.begin(), p.end());
        in.insert(in.begin(), 5, 0);
        in[0] = MSG_CATCH_UP;
        put32(&in[1], static_cast<uint32_t>(p.size()));
        phase = CATCHING, trace("catches up");
        return stepCatching();
      }
      return finish("(not a game)");
    }
    if (line.ended()) return finish(cutOff());
    timedOut("(not taken in in time)");
  }
  void stepCatching() {
    uint8_t type;
    std::vector<uint8_t> p;
    uint32_t budget = plan.catchUpPerMs * 17;
    while (budget && in.size() >= 5 && (in[0] != MSG_CATCH_UP || budget--) && nextMessage(&type, &p)) {
      if (type == MSG_CATCH_UP && p.size() == 12 && get32(p.data()) == ran) {
        ran++;
        sentSoFar = get32(&p[8]);
        continue;
      }
      if (type == MSG_START && p.size() == 4 && get32(p.data()) == ran) return beginLockstep();
      if (type == MSG_BYE) return finish(byeText(p.data(), static_cast<uint32_t>(p.size())));
      return finish("(not a game)");
    }
    if (plan.catchUp && !saidCaught && sentSoFar && ran == sentSoFar && in.empty() && line.inbox.empty()) {
      line.write(u32Msg(MSG_CAUGHT_UP, ran));
      saidCaught = true;
    }
    if (line.ended()) return finish("(closed before the game began)");
    timedOut("(not started in time)");
  }
  void beginLockstep() {
    phase = LOCKSTEP;
    trace("lockstep");
    tries.back().started = true;
    startedAt = lastInput = g_now;
    frame = 0;
    sentUpto = hostUpto = 3;  // the host's input delay
    // As the game's own guest does where its question was not answered: the
    // host that waited for it hears that it catches up.
    if (thisBuild() && plan.catchUp && !answered) line.write(wireMsg(MSG_CATCH_ME_UP));
    if (plan.then == THEN_LEAVE) line.write(wireMsg(MSG_BYE)), finish("(left at once)");
    if (plan.then == THEN_HANG_UP) finish("(hung up at once)");
    if (plan.then == THEN_DRIP || plan.then == THEN_SILENT) line.write(inputMsg(sentUpto++));
  }
  void stepLockstep() {
    uint8_t type;
    std::vector<uint8_t> p;
    while (nextMessage(&type, &p)) {
      if (type == MSG_INPUT && p.size() == 6) hostUpto = get32(p.data()) + 1;
      if (hostUpto >= 3 + kInFrames) tries.back().in = true;
      if (type == MSG_PING && p.size() == 4 && thisBuild()) {
        std::vector<uint8_t> pong(8);
        put32(pong.data(), get32(p.data()));
        latePongs.emplace_back(g_now + plan.pongLateMs, wireMsg(MSG_PONG, pong));
      }
      if (type == MSG_BYE) return finish(byeText(p.data(), static_cast<uint32_t>(p.size())));
    }
    for (; !latePongs.empty() && static_cast<int32_t>(g_now - latePongs.front().first) >= 0; latePongs.pop_front())
      line.write(latePongs.front().second);
    if (line.ended()) return finish("(the host ended the game)");
    if (plan.then == THEN_DRIP && g_now - lastInput >= plan.dripMs) {
      line.write(inputMsg(sentUpto++));
      lastInput = g_now;
    }
    if (plan.then != THEN_PLAY) return;
    if ((plan.playMs && g_now - startedAt >= plan.playMs) ||
        (plan.leaveAfterInputs && ownInputs() >= plan.leaveAfterInputs)) {
      line.write(wireMsg(MSG_BYE));
      return finish("(played and left)");
    }
    // The frames owed that the host's inputs let run, each input the delay
    // ahead of its frame.
    for (int k = 0; k < 4; k++) {
      while (sentUpto - frame <= 3 && mayInput()) input();
      if (frame >= hostUpto || frame >= sentUpto || !owed) break;
      frame++;
      owed--;
    }
    while (sentUpto - frame <= 3 && mayInput()) input();
  }
};

// Datagrams of the question's shape from many addresses, at a rate.
struct Flood {
  uint32_t ip = 0x7F000C00, ips = 64;
  uint32_t perSecond = 2000;
  uint32_t startMs = 0, endMs = kNever;
  uint32_t forgeFrom = 0;       // else: one question every everyMs from this address, naming its port
  uint32_t everyMs = 3000;
  int claimPort = 0;            // the port the forged question names (0: its own)
  std::vector<PlatSocket> socks;
  double owed = 0;
  uint32_t begun = 0, k = 0, last = 0;
  int hostPort = 0;
  void begin(int port) {
    hostPort = port;
    begun = g_now;
    last = g_now;
    const uint32_t count = forgeFrom ? 1 : ips;
    for (uint32_t i = 0; i < count; i++) {
      PlatSocket s = plat_udp_socket();
      EXPECT_TRUE(plat_bind(s, forgeFrom ? forgeFrom : ip + i, 0));
      plat_set_nonblocking(s, true);
      socks.push_back(s);
    }
  }
  ~Flood() {
    for (PlatSocket s : socks) plat_close(s);
  }
  void step() {
    const uint32_t t = g_now - begun;
    if (t < startMs || t >= endMs) return;
    drain();
    if (forgeFrom) {
      if (g_now - last >= everyMs || k == 0) {
        plat_sendto(socks[0], question(claimPort ? claimPort : plat_local_port(socks[0])).data(), 14, kHostIp,
                    hostPort);
        last = g_now;
        k++;
      }
      return;
    }
    owed += double(g_now - last) * perSecond / 1000.0;
    last = g_now;
    for (; owed >= 1; owed--, k++) {
      PlatSocket s = socks[k % socks.size()];
      // Each names a port of its own, so that each is a question of its own.
      const std::vector<uint8_t> q = question(1024 + static_cast<int>(k % 60000));
      plat_sendto(s, q.data(), q.size(), kHostIp, hostPort);
    }
  }
  void drain() {
    for (PlatSocket s : socks) {
      uint8_t d[64];
      size_t got = 0;
      uint32_t from = 0;
      while (plat_recvfrom(s, d, sizeof d, &got, &from)) {
      }
    }
  }
};

// ---- the host and a run

// What a run did, and whether it met the goal: the host's game kept 50
// frames a second over every minute (a second with no frame counts as 0),
// the friend of this build was in at its first or second try and never
// charged, an honest guest of this build alone at its first.
struct Verdict {
  std::vector<uint32_t> perSecond;  // the host's frames in each second of the run
  uint32_t worstMinute = 0;         // the fewest frames in a minute
  int friendIn = 0;                 // the try the friend was first in at (0: never)
  int friendTries = 0;
  int friendWorst = 0;              // the most tries one of its visits took (tries that failed at the end: one more)
  bool friendCharged = false;
  std::string friendTold;           // how its tries ended
  std::string friendLast;           // how its last try ended, in or not ("": it goes on)
  uint32_t lockFrames = 0;          // the host's lockstep frames at the end (of the game then under way)
  int friendByPlay = 0;             // its tries turned away while a stranger played as a guest does
  bool held = true;
  std::string why;
  std::string log;                  // the host's log
};

struct Host {
  Net* n = new Net{};
  Snes* snes = nullptr;
  PlatSocket sink = PLAT_NO_SOCKET;
  int port = 0;
  // What the process had before, put back when the host goes.
  uint32_t (*oldClock)() = net_clock;
  bool oldLoopback = net_loopback_only;
  int oldLanLoopback = lan_loopback_only, oldLanPort = lan_port;
  uint32_t oldRom = net_rom_crc;
  Host() {
    g_now = 1000000;
    net_clock = clockNow;
    net_loopback_only = true;
    lan_loopback_only = 1;
    net_rom_crc = kRom;
    sink = plat_udp_socket();
    EXPECT_TRUE(plat_bind(sink, kHostIp, 0));
    lan_port = plat_local_port(sink);
    static std::vector<uint8_t> rom = tinyRom();
    snes = snes_init();
    EXPECT_TRUE(snes_loadRom(snes, rom.data(), static_cast<int>(rom.size())));
    // The machine's first frame after power-on ends no frame of its count.
    snes_runFrame(snes);
    EXPECT_TRUE(net_host_listen(n, 0, 3));
    n->host.round_trip = lineRoundTrip;  // its connections' round trips are their lines'
    port = n->host.port;
  }
  ~Host() {
    net_close(n);
    snes_free(snes);
    delete n;
    plat_close(sink);
    net_clock = oldClock;
    net_loopback_only = oldLoopback;
    lan_loopback_only = oldLanLoopback;
    lan_port = oldLanPort;
    net_rom_crc = oldRom;
  }
  // One pass of the play loop: poll and the frame (true when it ran).
  bool frame() {
    bool ran = true;
    if (n->state == NET_HOST_WAITING) {
      net_host_poll(n, snes);
      ran = !net_host_holds(n);
    }
    if (n->state == NET_PLAYING) {
      uint16_t p1, p2;
      ran = net_next_frame(n, 0, &p1, &p2);
    }
    if (!ran) return false;
    snes_runFrame(snes);
    net_after_frame(n, snes);
    return true;
  }
};

// A trial: the host, a friend (or none) and strangers, for `ms` of the test's
// clock.
struct Trial {
  uint32_t ms = 70000;
  std::vector<Plan> strangers;
  std::vector<Flood> floods;
  bool hasFriend = true;
  Plan friendPlan = friendOf(THIS_BUILD, clean());
  bool alone = false;  // the friend is an honest guest alone: in at its first try
  // A friend of an earlier build is in at its first or second try too
  // (where no stranger spends the game's waits before it).
  bool earlierGetsIn = true;
  uint64_t seed = 1;
  // The host's player, each pass: what the host's window shows it and what it
  // does (ms: the run's time so far).
  std::function<void(Net*, uint32_t ms)> hostPlayer;
};

// The host's player ends a game with an address other than `friendIp`
// once it has run `ms`, as its title names the partner.
inline std::function<void(Net*, uint32_t)> hostEndsStrangersAfter(uint32_t ms, uint32_t friendIp) {
  return [=](Net* n, uint32_t) {
    if (n->state == NET_PLAYING && n->lock.peer_ip != friendIp && g_now - n->host.joined_ms >= ms) net_end_partner(n);
  };
}

}  // namespace adv
