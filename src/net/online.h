#pragma once
// The online game: the host's join or the guest's, and the lockstep of the
// game either starts. Each part keeps its own state; this one hands the
// started game from the join to the lockstep, the lockstep's outcome to the
// host's admission, and shows the title of the part in charge.

#include "join.h"
#include "netplay.h"

struct Snes;

enum NetState { NET_OFF = 0, NET_HOST_WAITING = 1, NET_PLAYING = 2, NET_LOST = 3 };

// Usable zero-filled (the play loop holds a static one).
struct Net {
  NetState state;
  bool is_host;
  char status[256];      // the line shown: the part's in charge, or how the game ended
  bool join_unanswered;  // a failed join's reason: no answer from the host, or a different ROM
  NetHost host;          // hosting: its join (listening, places, admission, lingering goodbyes)
  NetLockstep lock;      // the game with the partner
};

// Port 0 listens on any free port, which n->host.port then holds.
bool net_host_listen(Net* n, int port, int delay);
bool net_host_poll(Net* n, Snes* snes);
// Whether the host's frame waits while a state goes out (a guest that does
// not catch up starts from the state's frame).
bool net_host_holds(const Net* n);
bool net_may_reset(const Net* n);  // F1: never in the lockstep, nor while a state is on its way
bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms);
// Called about once a frame while net_join waits, so that the window stays alive (null: nothing).
extern void (*net_pump)();
// Resolves the address and starts the join (*n zeroed): false when it failed at once (said).
bool net_join_begin(Net* n, NetGuest* g, const char* address, Snes* snes, int timeout_ms);
// Waits at most wait_ms for what the phase waits for (0: not at all); GUEST_IN: the lockstep has begun.
NetGuestPhase net_join_step(Net* n, NetGuest* g, Snes* snes, int wait_ms);
// The player's text for a join that failed: the plain one for no answer or a different ROM; for
// any other, the reason (the status line) in place of its line of no answer.
void net_join_failure_text(const Net* n, const char* address, char* out, size_t size);
bool net_next_frame(Net* n, uint16_t local, uint16_t* p1, uint16_t* p2);
// Whether a connection found every place held in the last NET_FULL_SHOWN_MS
// (the host's title says so).
constexpr uint32_t NET_FULL_SHOWN_MS = 10000;
bool net_places_were_full(const Net* n);
void net_after_frame(Net* n, Snes* snes);
void net_close(Net* n);
// The host's player ends the game with its partner, whose address is not let
// in again while the program runs; the host goes on waiting for player 2.
void net_end_partner(Net* n);
// The host's partner as its title names it: its address and, once measured, its pace.
void net_partner_text(const Net* n, char* out, size_t size);
// Starts the lockstep from a started game as a join hands it over, or on an
// already connected socket as a join would with no host behind it (for tests
// that build the connection themselves).
void net_begin_lockstep(Net* n, const NetStarted& started);
void net_begin_lockstep(Net* n, PlatSocket sock, bool is_host, int delay);
