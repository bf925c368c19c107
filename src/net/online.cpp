// The online game: the join (the host's or the guest's) and the lockstep,
// each with its state of its own, used one way. A join ends in a started
// game, which goes to the lockstep; the lockstep ends in an outcome, which
// goes to the host's admission and its title. Neither part calls the other.
// docs/online.md.
#include "online.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "lan.h"

void (*net_pump)() = nullptr;

namespace {

// The line shown is the part's in charge: the lockstep's while it runs, the
// host's while it waits for player 2.
void show(Net* n) {
  if (n->state == NET_PLAYING) snprintf(n->status, sizeof n->status, "%s", n->lock.status);
  else if (n->state == NET_HOST_WAITING) snprintf(n->status, sizeof n->status, "%s", n->host.status);
}

void begin(Net* n, const NetStarted& started) {
  n->is_host = started.is_host;
  n->state = NET_PLAYING;
  lan_announce_stop();
  net_lock_begin(&n->lock, started);
  show(n);
}

// How a title says the game ended: as the log says it, in its brackets (who
// ended it and why, and this side's stop where the partner's drop looked at
// it), on either side.
void ended_how(const NetOutcome& o, char* out, size_t size) {
  if (o.away_s) snprintf(out, size, "%s; this PC was away %u s", o.why, o.away_s);
  else snprintf(out, size, "%s", o.why);
}

// A host that listens on: the visit settled with its admission, and player 2
// waited for again under a title that says how the game ended (the host
// player's own step as that step).
void host_waits_again(Net* n, const NetOutcome& o) {
  // A guest the game waited for that said it catches up is caught up next time.
  if (o.catches_up) adm_caught_up(&n->host.admit, n->lock.peer_ip, o.at_ms, true);
  const AdmVisit visit{n->lock.peer_ip, o.left, o.kind, n->lock.paid_all};
  adm_settle(&n->host.admit, visit, o.at_ms);
  char how[sizeof o.why + 40];
  if (o.bye == TOLD_ENDED_BY_HOST) snprintf(how, sizeof how, "ended the game with player 2, not let in again");
  else ended_how(o, how, sizeof how);
  net_hosting_game_ended(&n->host, how);
  n->state = NET_HOST_WAITING;
}

// The online game is over: a host that listens no more plays on alone; the
// guest's game was the host's, and this play is not kept.
void game_lost(Net* n, const NetOutcome& o) {
  n->state = NET_LOST;
  char how[sizeof o.why + 40];
  ended_how(o, how, sizeof how);
  snprintf(n->status, sizeof n->status, "%.200s%s", how, n->lock.is_host ? "" : " - continuing single-player, not saved");
}

// Once the lockstep has ended (called in the game only): its goodbye sent
// and lingering, then a host that listens waits on, or the game is lost.
void settle(Net* n) {
  if (n->lock.playing) return;
  NetOutcome& o = n->lock.outcome;
  net_hosting_end_connection(&n->host, std::exchange(o.bye_sock, PLAT_NO_SOCKET), n->lock.peer_ip, o.bye, o.bye_args);
  if (n->lock.is_host && n->host.listen_sock != PLAT_NO_SOCKET) host_waits_again(n, o);
  else game_lost(n, o);
  show(n);
}

// What the guest's join leaves: the lockstep begun from its started game, or its reason to fail shown.
NetGuestPhase took_step(Net* n, NetGuest* g, NetGuestPhase phase) {
  NetStarted started;
  if (net_guest_started(g, &started)) begin(n, started), net_guest_handed_over(g);
  if (phase == GUEST_FAILED) {
    snprintf(n->status, sizeof n->status, "%s", g->why);
    n->join_unanswered = g->unanswered;
  } else if (const uint32_t held = net_guest_held_s(g)) {
    snprintf(n->status, sizeof n->status,
             "connecting ... - the host is short of time for new guests; the game begins within %u s", held);
  }
  return phase;
}

}  // namespace

bool net_host_listen(Net* n, int port, int delay) {
  *n = Net{};
  n->is_host = true;
  if (!net_hosting_open(&n->host, port, delay)) return false;
  n->state = NET_HOST_WAITING;
  show(n);
  return true;
}

bool net_host_poll(Net* n, Snes* snes) {
  if (n->state != NET_HOST_WAITING) return n->state == NET_PLAYING;
  NetStarted started;
  const bool in = net_hosting_poll(&n->host, snes, &started);
  if (in) begin(n, started);
  show(n);
  return in;
}

bool net_host_holds(const Net* n) { return n->state == NET_HOST_WAITING && n->host.holding; }
bool net_may_reset(const Net* n) { return n->state != NET_PLAYING && !net_hosting_sending(&n->host); }
bool net_places_were_full(const Net* n) {
  return n->host.admit.full_ms && net_clock() - n->host.admit.full_ms < NET_FULL_SHOWN_MS;
}

bool net_join_begin(Net* n, NetGuest* g, const char* address, Snes* snes, int timeout_ms) {
  *n = Net{};
  const bool begun = net_guest_begin(g, address, snes, timeout_ms);
  took_step(n, g, g->phase);
  return begun;
}

NetGuestPhase net_join_step(Net* n, NetGuest* g, Snes* snes, int wait_ms) {
  return took_step(n, g, net_guest_step(g, snes, wait_ms));
}

bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms) {
  NetGuest g;
  if (!net_join_begin(n, &g, address, snes, timeout_ms)) return false;
  // A frame at a time, the window pumped between.
  for (;;) {
    const NetGuestPhase phase = net_join_step(n, &g, snes, NET_JOIN_SLICE_MS);
    if (phase == GUEST_IN || phase == GUEST_FAILED) return phase == GUEST_IN;
    if (net_pump) net_pump();
  }
}

// "No answer from the host, or it runs a different ROM." where that may be
// true; where the host answered, what it said (or what this side saw) in its
// place, as a sentence of its own.
void net_join_failure_text(const Net* n, const char* address, char* out, size_t size) {
  if (n->join_unanswered || !n->status[0]) {
    snprintf(out, size, "Could not join the game at %.64s.\nNo answer from the host, or it runs a different ROM.\n"
             "Playing offline.", address);
    return;
  }
  char why[sizeof n->status];
  snprintf(why, sizeof why, "%.127s", n->status);
  why[0] = static_cast<char>(toupper(static_cast<unsigned char>(why[0])));
  // Either side's line may be the one too slow for the state: a line beside says so.
  const bool slow = strstr(n->status, net_told_reason(TOLD_LINE_TOO_SLOW));
  snprintf(out, size, "Could not join the game at %.64s.\n%s.\n%sPlaying offline.", address, why,
           slow ? "The slow line may be this PC's as well as the host's.\n" : "");
}

bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2) {
  if (n->state != NET_PLAYING) return false;
  const uint32_t frame = n->lock.frame;
  const bool ran = net_lock_next_frame(&n->lock, local, p1, p2);
  // What a newcomer's game spent of the reserve is the host's admission's.
  if (n->lock.spent) adm_spend_waits(&n->host.admit, std::exchange(n->lock.spent, 0u), net_clock());
  if (n->lock.credit_spent) adm_spend_comeback(&n->host.admit, std::exchange(n->lock.credit_spent, 0u), net_clock());
  settle(n);
  // Beside the game, the host's join: its goodbyes, and the connections that come meanwhile. After
  // the game's own messages: a game that ended while this PC was stopped is read as ended before a
  // connection that came meanwhile (its friend's again, maybe) is told that a game runs.
  if (n->state == NET_PLAYING) net_hosting_in_game(&n->host, frame);
  show(n);
  return ran;
}

void net_after_frame(Net* n, Snes* snes) {
  if (n->state != NET_PLAYING) return;
  // Guests waiting to have the game should this one not keep it catch up with these frames too.
  if (n->host.pend_count) net_hosting_keep_frame(&n->host, snes);
  net_lock_after_frame(&n->lock, snes);
  show(n);
}

void net_end_partner(Net* n) {
  if (!n->lock.is_host || n->state != NET_PLAYING) return;
  adm_bar(&n->host.admit, n->lock.peer_ip);
  char ip[16], line[120];
  lan_format_ip(ip, sizeof ip, n->lock.peer_ip);
  snprintf(line, sizeof line, "the host's player ended the game with player 2 (%s), not let in again", ip);
  net_log_line(&n->lock.joins, line);
  net_lock_end(&n->lock, TOLD_ENDED_BY_HOST, "the host's player ended it");
  settle(n);
}

void net_partner_text(const Net* n, char* out, size_t size) { net_lock_partner_text(&n->lock, out, size); }

void net_close(Net* n) {
  net_lock_close(&n->lock);
  net_hosting_close(&n->host);
  n->state = NET_OFF;
  lan_announce_stop();
}

void net_begin_lockstep(Net* n, const NetStarted& started) { begin(n, started); }
void net_begin_lockstep(Net* n, PlatSocket sock, bool is_host, int delay) {
  begin(n, {sock, is_host, delay, nullptr, 0, 0, false, {}});
}
