// The shell's calls into the online modules.
#include "online_glue.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "lan.h"
#include "online.h"
#include "battery.h"
#include "settings.h"
#include "snes.h"

// Passes the shell's start-up choices and its per-frame calls on to one static Net, which the
// functions below share. onlineStart clears it and hosts or joins; while it waits for player 2,
// onlineHostPoll moves it on, and once it plays, onlineNextFrame and onlineAfterFrame go around
// each emulated frame. onlineFinish prints the figures and closes it.
const char* g_netHost;
const char* g_netJoin;
int g_netDelay;
OnlineSettings g_settings;

// ---------------------------------------------------------------- start-up

void onlineSetLoopback(bool on) { net_loopback_only = on; lan_loopback_only = on; }
void onlineSetRomDigest(uint32_t d) { net_rom_crc = d; }
void onlineSetDiscoveryPort(int port) { lan_port = port; }
void onlineSetFrameHook(CpuExecHook h) { net_frame_hook = h; }

// ---------------------------------------------------------------- online game

static Net g_net;

// Hosting on the port asked for (the settings' when none was): nothing to
// tell, or why not.
static void hostGame(char* fail, size_t failSize) {
  // An empty g_netHost skips the parse and keeps the settings' port; it must not be null here,
  // which onlineStart checks.
  int port = g_settings.port;
  if (g_netHost[0] && !net_port_number(g_netHost, &port))
    snprintf(fail, failSize, "Could not host: \"%.32s\" is not a port number (%d to %d).\nPlaying offline.",
             g_netHost, NET_MIN_PORT, NET_MAX_PORT);
  else if (!net_host_listen(&g_net, port, g_netDelay))
    snprintf(fail, failSize, "Could not host: port %d is already in use (is another copy hosting?).\nPlaying offline.", port);
}

// Joining the game at g_netJoin; the address it answered at is remembered
// for the Join dialog.
static void joinGame(Snes* snes, SDL_Window* win, bool hidden, char* fail, size_t failSize) {
  static SDL_Window* joining;
  // net_pump is a plain function pointer, so its lambda can capture nothing and reaches the window
  // through this static.
  joining = win;
  if (win) SDL_SetWindowTitle(win, "Quillmoor 3 - native - connecting ...");
  // The window stays alive while the join waits, its title what the join says meanwhile.
  net_pump = win ? +[] {
    SDL_PumpEvents();
    static char shown[sizeof g_net.status + 32];
    char title[sizeof shown];
    snprintf(title, sizeof title, "Quillmoor 3 - native - %s", g_net.status[0] ? g_net.status : "connecting ...");
    // The title is set only when its text changed. The copy fits, both buffers being the same
    // size.
    if (strcmp(title, shown) != 0) SDL_SetWindowTitle(joining, strcpy(shown, title));
  } : nullptr;
  const bool joined = net_join(&g_net, g_netJoin, snes, NET_CONNECT_MS);
  // Cleared on success and failure alike, so that no later wait calls into this window.
  net_pump = nullptr;
  if (!joined) return net_join_failure_text(&g_net, g_netJoin, fail, failSize);
  if (hidden) return;
  char port[64];
  net_split_address(g_netJoin, g_settings.lastHost, sizeof g_settings.lastHost, port, sizeof port);  // the address without its port
  cfgSave(sramFolders(), g_settings);
}

bool onlineStart(Snes* snes, SDL_Window* win, bool hidden, char* fail, size_t failSize) {
  // With neither host nor join asked for, the state stays NET_OFF. A host that listens also
  // returns false, so failure shows only in fail, which is written on failure alone: the caller
  // empties it first.
  g_net = Net{};
  if (g_netHost)
    hostGame(fail, failSize);
  else if (g_netJoin)
    joinGame(snes, win, hidden, fail, failSize);
  return g_net.state == NET_PLAYING;
}

void onlineWhileStartBox() {
  if (g_net.state == NET_HOST_WAITING) net_hosting_not_yet(&g_net.host);
}

// The cast holds only while OnlineState and NetState keep the same values, 0 to 3.
OnlineState onlineState() { return (OnlineState)g_net.state; }
bool onlineIsHost() { return g_net.is_host; }
bool onlineHostPoll(Snes* snes) {
  net_host_poll(&g_net, snes);
  // Read after the poll: a guest let in just now has made the state NET_PLAYING, which no longer
  // holds the frame.
  return net_host_holds(&g_net);
}
bool onlineMayReset() { return net_may_reset(&g_net); }
bool onlineNextFrame(uint16_t local, uint16_t* p1, uint16_t* p2) { return net_next_frame(&g_net, local, p1, p2); }
void onlineAfterFrame(Snes* snes) { net_after_frame(&g_net, snes); }
void onlineEndPartner() { net_end_partner(&g_net); }
const char* onlineStatus() {
  // The text returned is this buffer or g_net.status itself, so it may change with later calls;
  // copy it to keep it.
  static char line[sizeof g_net.status + 128];
  if (g_net.state == NET_PLAYING && g_net.is_host) {
    char partner[96];
    net_partner_text(&g_net, partner, sizeof partner);
    snprintf(line, sizeof line, "%s - %s", g_net.status, partner);
    return line;
  }
  if (g_net.state != NET_HOST_WAITING || !net_places_were_full(&g_net)) return g_net.status;
  snprintf(line, sizeof line, "%s - a player could not get in: every place was held", g_net.status);
  return line;
}

void onlineFinish(Snes* snes) {
  // Printed before net_close, which sets the state to NET_OFF.
  if (g_net.state != NET_OFF)
    printf("online: %s, %u lockstep frames, %u desyncs, final RAM hash %08x\n", g_net.status, g_net.lock.frame,
           g_net.lock.desyncs, ram_hash(snes->ram));
  net_close(&g_net);
}
