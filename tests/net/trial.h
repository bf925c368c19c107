// A run of the simulation (adversary.h): the host, the strangers and the
// friend for a while of the test's clock, and whether the goal held. The
// friend of this build is the game's own guest (own_guest.h) unless the
// trial asks for the simulation's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "own_guest.h"
#include "settle.h"

namespace adv {

// Whether a friend's plan is what the game's own guest does: it asks, runs
// the frames it is sent, tries again 3 s after a try that failed until it is
// in, from one address, never stopped. (Its game then plays on, where the
// simulation's says goodbye after a while.)
inline bool gamesOwn(const Plan& p) {
  Plan f = friendOf(THIS_BUILD, p.line, p.ip);
  return p.build == THIS_BUILD && p.ips == 1 && p.tries == f.tries && p.untilIn && p.retryMs == f.retryMs &&
         p.ask && p.hello && p.catchUp && p.readBps == f.readBps && p.confirm == f.confirm &&
         p.confirmAfterMs == f.confirmAfterMs && p.then == f.then && !p.hangUpAfterMs && !p.stoppedMs &&
         !p.pongLateMs && !p.stopAfterInputs && !p.slowAfterInputs && !p.leaveAfterInputs;
}

// The game's own guest as the friend: its tries, as the simulation's friend
// keeps them.
struct OwnFriend {
  own::Proxy proxy;
  own::Friend guest;
  std::vector<bool> byPlay;  // each failed try: turned away while a stranger played
  OwnFriend(const Plan& plan, int hostPort) : proxy(plan.ip, hostPort, plan.line), guest(proxy.address()) {
    // The line's losses as the simulation has them: its datagrams', and
    // its connection's segments (tcpLossPct), none besides.
    proxy.lossPct = proxy.up.pct = proxy.down.pct = 0;
    guest.nextTry = g_now + plan.startMs;
    own::g_proxy = &proxy;
  }
  ~OwnFriend() {
    own::g_proxy = nullptr;
    own::g_guestSock = PLAT_NO_SOCKET;
  }
  void step(bool playing) {
    proxy.move();
    guest.step();
    own::g_guestSock = guest.n->lock.sock;
    while (byPlay.size() < guest.told.size())
      byPlay.push_back(playing && guest.told[byPlay.size()] == "the host is in a game with another player");
  }
  bool inLockstep() const { return guest.playing && guest.n->state == NET_PLAYING; }
  std::vector<Try> tries() const {
    std::vector<Try> all;
    size_t failed = 0;
    for (int k = 1; k <= guest.tries; k++) {
      Try t;
      t.in = t.started = k == guest.inAt;
      if (!t.in && failed < guest.told.size()) t.told = guest.told[failed], t.byPlay = byPlay[failed], failed++;
      all.push_back(t);
    }
    return all;
  }
};

namespace trial {

// The friend's part of the verdict, from its tries.
inline void judgeFriend(Verdict* v, const std::vector<Try>& tries, const Plan& plan, NetAdmit* admit) {
  for (size_t i = 0; i < tries.size() && !v->friendIn; i++)
    if (tries[i].in) v->friendIn = static_cast<int>(i) + 1;
  v->friendTries = static_cast<int>(tries.size());
  v->friendByPlay = 0;
  int run = 0;
  // A try turned away while another plays is the game's one place taken,
  // as the host tells it: the tries a visit takes are the others.
  for (const Try& t : tries) {
    v->friendByPlay += t.byPlay;
    run += !t.byPlay;
    if (t.in) v->friendWorst = std::max(v->friendWorst, run), run = 0;
  }
  // A try still under way at the end (nothing told yet) may get in yet.
  if (run) v->friendWorst = std::max(v->friendWorst, run + (tries.back().told.empty() ? 0 : 1));
  for (const Try& t : tries) v->friendTold += (t.in ? "in; " : t.told + "; ");
  if (!tries.empty()) v->friendLast = tries.back().told;
  for (uint32_t i = 0; i < plan.ips; i++) {
    NetPeer* peer = adm_peer(admit, plan.ip + i, g_now);
    v->friendCharged = v->friendCharged || (peer && peer->cost_ms);
  }
  for (const Try& t : tries) v->friendCharged = v->friendCharged || t.told.find("from this address") != std::string::npos;
}

inline void judge(Verdict* v, const Trial& run) {
  v->worstMinute = kNever;
  for (size_t s = 0; s + 60 <= v->perSecond.size(); s++) {
    uint32_t sum = 0;
    for (size_t i = s; i < s + 60; i++) sum += v->perSecond[i];
    v->worstMinute = std::min(v->worstMinute, sum);
  }
  auto fail = [&](const std::string& w) {
    v->held = false;
    v->why += (v->why.empty() ? "" : "; ") + w;
  };
  if (v->worstMinute < 50 * 60)
    fail("the host's game ran " + std::to_string(v->worstMinute) + " frames in its worst minute");
  if (run.hasFriend && run.friendPlan.build == THIS_BUILD) {
    const int most = run.alone ? 1 : 2;
    if (v->friendIn == 0 || v->friendWorst > most)
      fail("the friend was first in at try " + std::to_string(v->friendIn) + " of " + std::to_string(v->friendTries) +
           (v->friendIn ? ", and a visit took " + std::to_string(v->friendWorst) : ""));
    if (v->friendCharged) fail("the friend's address was charged");
  }
  // An honest guest alone costs the host's game 1% where its question is
  // answered, and no more than the game's waits where it is not: 4 s and
  // what comes back while they are spent, 1 ms in 15 (the passes' rounding:
  // 2 frames).
  const Shape& on = run.friendPlan.line;
  const bool asks = run.friendPlan.build == THIS_BUILD && on.datagrams && on.lossPct == 0;
  const uint32_t mayLose = (asks ? 60 * 60 / 100 : 4000 * 15 / 14 * 60 / 1000) + 2;
  if (run.alone && run.hasFriend && 60 * 60 - std::min(v->worstMinute, 3600u) > mayLose)
    fail("the honest guest cost the host's game " + std::to_string(3600 - v->worstMinute) + " frames in a minute");
  if (run.hasFriend && run.earlierGetsIn && run.friendPlan.build == EARLIER_BUILD &&
      (v->friendIn == 0 || v->friendWorst > 2))
    fail("the earlier build's friend was first in at try " + std::to_string(v->friendIn) + " of " +
         std::to_string(v->friendTries));
}

}  // namespace trial

inline Verdict play(Trial run) {
  Verdict v;
  testing::internal::CaptureStdout();
  {
    Host host;
    Rng seeds(run.seed);
    std::vector<std::unique_ptr<Guest>> all;
    for (size_t i = 0; i < run.strangers.size(); i++)
      all.push_back(std::make_unique<Guest>(run.strangers[i], "stranger " + std::to_string(i), host.port, seeds.next()));
    Guest* friendly = nullptr;
    std::unique_ptr<OwnFriend> ownFriend;
    const bool own = run.hasFriend && gamesOwn(run.friendPlan);
    if (own) {
      ownFriend = std::make_unique<OwnFriend>(run.friendPlan, host.port);
      host.n->host.round_trip = own::roundTrip;
    } else if (run.hasFriend) {
      all.push_back(std::make_unique<Guest>(run.friendPlan, "friend", host.port, seeds.next()));
      friendly = all.back().get();
    }
    for (Flood& f : run.floods) f.begin(host.port);
    const uint32_t t0 = g_now;
    size_t judged = 0;  // the simulated friend's tries looked at
    v.perSecond.assign((run.ms + 999) / 1000, 0);
    const Settle settle;
    // Passes of 17, 17 and 16 ms: 60 a second.
    for (uint32_t k = 0; g_now - t0 < run.ms; k++) {
      g_now += k % 3 == 2 ? 16 : 17;
      if (run.hostPlayer) run.hostPlayer(host.n, g_now - t0);
      // The frames the host's game ran: a stranger that plays slowly holds
      // it as surely as one that waits. In a game with the friend, the
      // game's pace is the friend's link's and the delay's, no stranger's
      // doing: each pass of it counts as a frame.
      const bool ran = host.frame();
      settle();
      const bool withFriend = host.n->state == NET_PLAYING && run.hasFriend &&
                              host.n->lock.peer_ip - run.friendPlan.ip < run.friendPlan.ips &&
                              ((ownFriend && ownFriend->inLockstep()) || (friendly && friendly->phase == Guest::LOCKSTEP));
      // A guest that sends its inputs at a pace a game is played at plays
      // the game: a friend turned away meanwhile was turned away by a game.
      const bool playing = host.n->state == NET_PLAYING &&
                           ((ownFriend && ownFriend->inLockstep()) || std::any_of(all.begin(), all.end(), [](auto& g) {
                              return g->phase == Guest::LOCKSTEP && g->sendsInputs();
                            }));
      if (ran || withFriend) v.perSecond[std::min<size_t>((g_now - t0) / 1000, v.perSecond.size() - 1)]++;
      for (auto& g : all) g->step();
      if (ownFriend) ownFriend->step(playing);
      for (Flood& f : run.floods) f.step();
      settle();
      for (; friendly && judged < friendly->tries.size() && !friendly->tries[judged].told.empty(); judged++) {
        Try& t = friendly->tries[judged];
        t.byPlay = playing && t.told == "the host is in a game with another player";
      }
    }
    v.lockFrames = host.n->state == NET_PLAYING ? host.n->lock.frame : 0;
    if (ownFriend) trial::judgeFriend(&v, ownFriend->tries(), run.friendPlan, &host.n->host.admit);
    if (friendly) trial::judgeFriend(&v, friendly->tries, friendly->plan, &host.n->host.admit);
  }
  v.log = testing::internal::GetCapturedStdout();
  trial::judge(&v, run);
  return v;
}

inline std::string summary(const Verdict& v) {
  char s[260];
  snprintf(s, sizeof s,
           "worst minute %u frames (%.1f a second), friend in at try %d of %d (a visit took at most %d, %d turned "
           "away while a stranger played)%s",
           v.worstMinute, v.worstMinute / 60.0, v.friendIn, v.friendTries, v.friendWorst, v.friendByPlay,
           v.friendCharged ? ", charged" : "");
  return s;
}

}  // namespace adv
