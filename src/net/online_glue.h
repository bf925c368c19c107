#pragma once
// What start-up and the play loop use of online play, in one place: the
// online modules' settings, and the one online game of the play loop.

#include <cstddef>
#include <cstdint>

#include "cpu.h"
#include "settings.h"

struct Snes;
struct SDL_Window;

// ---- what the command line and the start dialog set for it ----
extern const char* g_netHost;    // --host value, "" without one
extern const char* g_netJoin;    // --join value
extern int g_netDelay;           // --delay
// The program's settings.ini values, which start-up reads and the menus and
// a join change and write (settings.h).
extern OnlineSettings g_settings;

// ---- start-up ----
void onlineSetLoopback(bool on);       // net_loopback_only, lan_loopback_only
void onlineSetRomDigest(uint32_t d);   // net_rom_crc (the handshake's ROM check)
void onlineSetDiscoveryPort(int port); // lan_port (0: any free port)
void onlineSetFrameHook(CpuExecHook h);  // what a guest's catching up runs under

// ---- the online game of the play loop ----
enum OnlineState { ONLINE_OFF = 0, ONLINE_WAITING = 1, ONLINE_PLAYING = 2, ONLINE_LOST = 3 };
// Starts hosting or joining as g_netHost / g_netJoin ask; fail receives the
// message to show when that did not work. Returns true for a guest that joined.
bool onlineStart(Snes* snes, SDL_Window* win, bool hidden, char* fail, size_t failSize);
// What a box of the host's start calls between its frames while the host
// listens (the box's own loop, on the main thread, draws it): a guest that
// comes meanwhile is told at once that the player is reading a message.
// Without a game hosted it does nothing.
void onlineWhileStartBox();
OnlineState onlineState();
bool onlineIsHost();
// True when the host's frame waits while a guest takes the game.
bool onlineHostPoll(Snes* snes);
bool onlineMayReset();  // net_may_reset
// False when the frame must wait for the partner's input.
bool onlineNextFrame(uint16_t local, uint16_t* p1, uint16_t* p2);
void onlineAfterFrame(Snes* snes);
// The host player ends the game with player 2, whose address is not let in again; hosting goes on.
void onlineEndPartner();
const char* onlineStatus();
// The closing statistics line and the goodbye.
void onlineFinish(Snes* snes);
