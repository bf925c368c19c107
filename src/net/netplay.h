#pragma once
// Online co-op: two PCs run the same machine in lockstep over TCP once a
// guest has joined (join.h): both sides exchange their buttons a few frames
// ahead and compare a work-RAM hash every 120 frames. The lockstep begins
// from the started game a join hands over and ends in an outcome its owner
// (online.h) acts on; it knows nothing of the host's places.

#include "fnv.h"
#include "join.h"
#include "numbers.h"

struct Snes;

constexpr int NET_RX_SIZE = 65536;
// A partner whose awaited input has not come this long is gone; other
// messages do not count, so a peer that only keeps the line alive cannot
// freeze the game. It outlasts a cut of the line shorter than 10 s by the
// longest the connection's resends then take to carry the line again (a
// second where the kernel bounds them, and a margin): a cut of 9.8 s played
// on only once this was past 10 s.
constexpr uint32_t NET_SILENCE_MS = 12000;
// The shortest a partner of any build waits for a silent side (earlier
// builds wait 10 s): a side back from a stop longer than this may have been
// dropped meanwhile.
constexpr uint32_t NET_SILENCE_LEAST_MS = 10000;
// Fewer than NET_SLOW_MIN_FPS frames a second over NET_SLOW_WINDOW_MS, most
// of it waiting for the partner (its longest wait aside, the silence bound's
// to judge), is no game: it ends, the link named. Any pace above that is the
// link's, and plays on.
// A host's newcomer (its first NET_TRUSTED_FRAMES) is below that floor
// sooner: once a wait for its input outlasts its link's (adm_link_wait_ms),
// or its game, since it began and over NET_SLOW_WINDOW_MS at most, ran fewer
// frames than the floor's pace brings in that time less one round of the
// delay's frames (2 x delay, which a link at the floor brings at once) and
// the part of its longest wait beyond its link's (a silence's, not its
// pace's), once an input of its has come (one none of whose inputs came is
// silent).
// Whoever's link it is, no game is played there: the time judged on beyond
// that is the reserve's at once, and the time after as it passes; once the
// reserve is spent the newcomer is let go (its words the floor's, with the
// delay that would help, or its silence's), and where it was below the
// floor's pace, the round it was given is paid too, into a debt (a
// silence's link's wait is its link's, never paid). The lockstep spends its own copy of the reserve and
// hands what it spent back to its owner, so that newcomers one after the
// other cost the host's game no more than the reserve pays.
constexpr uint32_t NET_SLOW_WINDOW_MS = 20000;
constexpr uint32_t NET_SLOW_MIN_FPS = 4;
// A gap between two calls of net_lock_next_frame beyond NET_OWN_GAP_MS
// (join.h) is this side's own: it counts neither in a wait for the partner's
// input nor in what the partner's visit cost. Beyond two frame times (the
// play loop's rhythm) is a stall of this side's, set apart from the round
// trips however short: a ping or an answer read after it may have waited
// through it.
constexpr double NET_RHYTHM_MS = 2 * FRAME_MS;
// The status line: a wait for the partner shows after NET_HOLD_SHOWN_MS; a
// hold is named (net_pace) below NET_HELD_FPS over NET_PACE_WINDOW_MS, and
// stays named until NET_CLEAR_FPS for NET_CLEAR_MS, so that the line does not flicker; the
// first NET_SETTLE_MS are the join itself (both windows opening, both sound
// devices starting) and not looked at, and a hold is named only over a
// whole window after them.
constexpr uint32_t NET_HOLD_SHOWN_MS = 1000;
constexpr uint32_t NET_PACE_WINDOW_MS = 5000;
constexpr double NET_HELD_FPS = 54;
constexpr double NET_CLEAR_FPS = 57;
constexpr double NET_FULL_FPS = 60;  // the game's own pace, to the shown figure's tenth
constexpr uint32_t NET_CLEAR_MS = 20000;  // and so long on end
constexpr uint32_t NET_SETTLE_MS = 3000;
constexpr int NET_PINGS = 128;  // the round trips kept

// The last frames the lockstep ran, when and after how long a wait: enough
// for the slow rule's window at full pace.
constexpr int NET_RATE_FRAMES = 2048;
constexpr uint32_t NET_NO_TRIP = 0xFFFFFFFFu;

// What holds the lockstep below full pace, as the status line names it.
// NET_PACE_CUT: one wait the link itself stopped for (a cut), which no input delay would have helped.
// NET_PACE_UNHEARD: one such wait, but whether the partner waited through it too is not known yet
// (its answers come behind what the stop held): nothing is named until it is.
enum NetPaceCause : uint8_t { NET_PACE_FULL, NET_PACE_PARTNER, NET_PACE_LINK, NET_PACE_CUT, NET_PACE_UNHEARD };

// How the lockstep ended, for its owner to act on: the visit's figures, the
// words of the end, and a goodbye to the partner still to send and linger.
struct NetOutcome {
  bool left;         // the partner said goodbye or hung up; otherwise this side dropped it
  NetDrop kind;      // how it was dropped
  bool dropped;      // the partner's goodbye said it dropped this side
  uint32_t away_s;   // this side's own stop in what the partner looked at, in s (0: none)
  uint32_t frames;   // lockstep frames played
  uint32_t at_ms;    // when it ended
  bool catches_up;   // the partner said it catches up (MSG_CATCH_ME_UP: a guest the host waited for)
  char why[NET_REASON_MAX + 80];  // the words of the end, as the log gives them
  PlatSocket bye_sock = PLAT_NO_SOCKET;  // the connection, when the partner is told why
  NetTold bye;
  NetToldArgs bye_args;
};

// The lockstep of one game with one partner, from its started game to its outcome.
struct NetLockstep {
  bool playing;   // it runs (else: it ended, said in outcome, or never began)
  bool is_host;
  int delay;
  uint32_t frame, sent_upto;
  uint32_t remote_upto;  // the frame whose input the partner sends next
  uint16_t local[256], remote[256];
  bool have_remote[256];
  uint32_t desyncs, hash_frame;
  char status[176];
  PlatSocket sock = PLAT_NO_SOCKET;
  uint8_t rx[NET_RX_SIZE];
  int rx_len;
  struct { uint32_t frame, hash; } mine[64], theirs[64];  // the work-RAM hashes, by frame / 120 % 64
  bool waiting;            // the awaited frame's input is missing (lockstep)
  uint32_t wait_since_ms;  // since when, less the time this side was away
  uint32_t silence_ms, silence_end_ms;  // the last wait of NET_HOLD_SHOWN_MS or more, and when it ended (0: none)
  uint32_t last_call_ms;   // the last call of net_lock_next_frame
  char play_status[128];   // the status line while the game is not held
  uint32_t lock_since_ms;  // when the lockstep began
  uint32_t ran_at[NET_RATE_FRAMES], waited_ms[NET_RATE_FRAMES], ran_count;
  bool pace_held;             // the status names a hold
  bool link_named;            // the hold named is the link's ...
  int named_delay;            // ... with this delay (NetPace)
  double named_fps;           // ... at this pace
  uint32_t full_since_ms;     // since when the pace is full again while it names the link (0: it is not)
  uint32_t stop_named_ms;     // when the pace window last showed a stop, the link's or the partner's (0: never)
  NetPaceCause stop_cause;    // what that stop was named as, when it was first judged
  int cut_before;             // the delay the link was named with before that stop (-1: the link was not named)
  int need;                   // the input delay the link's round trips call for (net_link_need; 0: none yet)
  uint32_t late_share;        // of the answers, the share that came a resend late, in millionths (NET_LATE_MEMORY)
  uint32_t late_upto;         // the answers counted in it (of rtt_count)
  uint32_t ping_ms, pong_ms;  // the last MSG_PING and MSG_PONG sent
  bool ping_asked;            // the partner's MSG_PING waits for its answer
  uint32_t ping_token;        // its token
  uint32_t answered_token;    // the token of this side's last ping answered
  uint32_t rtt_at[NET_PINGS], rtt_ms[NET_PINGS], rtt_count;  // the round trips the answers took, and when
  uint32_t own_gap_ms, own_gap_len;  // when this side's last own gap (beyond NET_OWN_GAP_MS) ended, how long (0: none)
  int partner_waited;         // its last MSG_PONG's figure (-1: none)
  uint32_t partner_said_ms;   // when the ping it answered went out (its figure is of a time after)
  uint32_t peer_ip;     // the partner
  bool newcomer;        // the partner is a host's newcomer (NetStarted)
  Bucket reserve;       // then the host's reserve, as its time below the floor spends it
  uint32_t paid_from, paid_to;  // the stretch of its time the reserve paid (this side's own gaps aside)
  uint32_t spent;       // what it spent that the owner has not taken yet
  uint32_t credit;      // of the reserve, its address's credit back from a silence: spent first
  uint32_t credit_spent;  // what it spent of that, which the owner's shared pool has not taken yet
  bool again;             // its address is back from its own silence: let go silent, it pays its link's wait
  uint32_t paid_all;    // what the reserve paid of this game, all told
  uint32_t local_at[256];       // when each of this side's inputs went out, by frame % 256
  uint32_t quickest_trip;       // the quickest round trip the partner's inputs showed (NET_NO_TRIP: none yet)
  uint32_t input_by[NET_RATE_FRAMES];  // of each frame run, when its input could first come, less a round trip
  NetLog joins;         // "connected" and "connection lost"
  NetRoundTrip round_trip;  // the connection's round trip (NetStarted)
  NetOutcome outcome;
};

// The lockstep begins from the game a join started (its connection is the lockstep's then).
void net_lock_begin(NetLockstep* l, const NetStarted& started);
// False when the frame must wait for the partner's input, or the lockstep ended (l->outcome says how).
bool net_lock_next_frame(NetLockstep* l, uint16_t local, uint16_t* p1, uint16_t* p2);
void net_lock_after_frame(NetLockstep* l, struct Snes* snes);
// This side ends the game, the partner told `told` (a goodbye for the owner to send), the log saying `why`.
void net_lock_end(NetLockstep* l, NetTold told, const char* why);
// The program leaves: a goodbye the partner reads, then the connection closes.
void net_lock_close(NetLockstep* l);
// The partner as the host's title names it: its address and, once measured, its pace.
void net_lock_partner_text(const NetLockstep* l, char* out, size_t size);

// What this side knows of the last NET_PACE_WINDOW_MS after the lockstep settled.
constexpr int NET_PARTNER_UNHEARD = -2;
struct NetPaceFigures {
  uint32_t window;       // the ms looked at
  uint32_t frames;       // the frames run in them
  uint32_t waited;       // the ms spent waiting for the partner's input
  uint32_t longest;      // the longest of those waits, one input's
  uint32_t whole;        // that wait whole, where it began before the window (0: as longest)
  uint32_t away;         // the ms this side itself was away
  int rtt;               // the link's usual round trip in ms (-1: unknown)
  int slowest;           // the longest round trip of the answers in the window (-1: none came)
  int need;              // the input delay the link's round trips call for (net_link_need; 0: unknown)
  int partner_waited;    // thousandths of its time the partner waited for this side (-1: it does not say,
                         // NET_PARTNER_UNHEARD: it says, but has said nothing in the window)
  int delay;             // the input delay
  bool held;             // a hold is named now
};
struct NetPace {
  NetPaceCause cause;
  double fps;  // the frames a second, where a hold is named
  // The input delay that brings the game nearest full pace on this link: 0 when none is named (the
  // delay covers what the link takes), NET_MAX_DELAY + 1 when the delay is already the largest that
  // would help and the link still needs more.
  int delay;
  uint32_t stopped_ms;  // a stop (NET_PACE_CUT, or NET_PACE_PARTNER's): the whole wait (0: no stop)
};
// An answer came a resend late when it took the usual round trip and half
// of it more, at least NET_LATE_MS; a link resends once NET_RESENDS_ON
// percent of the answers came so late, and no longer below NET_RESENDS_OFF,
// the share taken over the last NET_LATE_MEMORY answers or so (a share that
// moves by 1 / NET_LATE_MEMORY of the difference with each answer: two
// minutes' answers), so that losses that come in bunches do not make it go
// back and forth; the bounds lie close, so that two sides whose shares lie
// between them seldom stay at odds. A share of many answers is the same on
// both sides of a link, where the longest answer one side happened to get,
// or a count of a few, is not.
constexpr int NET_LATE_MS = 100;
constexpr uint32_t NET_LATE_MEMORY = 480;
constexpr int NET_RESENDS_ON = 8;
constexpr int NET_RESENDS_OFF = 6;
// The input delay a link's round trips call for, from its usual round trip,
// the percent of the answers that came a resend late, and the need it had:
// the delay that covers the round trip, or where the link resends one that
// covers a resend on it too. It rises at once and falls only by more than
// one, so that a usual round trip about the edge of a delay does not make
// the advice go back and forth; of two sides whose figures lie about an
// edge, the one below comes to the higher once its own figure passes it.
int net_link_need(int rtt, int late_percent, int was);
// The advice stands on what both sides of a link measure alike: its round
// trips, the delay and the waits; a wait far longer than any answer took is
// the partner's stop, never the link's.
NetPace net_pace(const NetPaceFigures& f);
