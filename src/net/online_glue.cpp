// The shell's calls into the online modules and the menus, or SDL's own boxes
// in a build without the menus (QVZ_WITH_MPMENU comes from the build).
#include "online_glue.h"

#include <fcntl.h>
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "battery.h"
#include "files.h"
#include "frame.h"
#include "lan.h"
#include "netplay.h"
#include "options.h"
#include "romfile.h"
#include "settings.h"
#include "snes.h"
#ifdef QVZ_WITH_MPMENU
#include "mpmenu.h"
#endif

// ---------------------------------------------------------------- start-up

void onlineSetLoopback(bool on) {
  net_loopback_only = on;
  lan_loopback_only = on;
}

void onlineSetRomDigest(uint32_t d) {
  net_rom_crc = d;
}

void onlineSetDiscoveryPort(int port) {
  lan_port = port;
}

int modeMpSelftest(int port, int delay) {
#ifdef QVZ_WITH_MPMENU
  return mp_selftest(port, delay);
#else
  (void)port, (void)delay;
  puts("mp-selftest: the menus are not part of this build");
  return 1;
#endif
}

static bool g_boxes = true;

void setMessageBoxes(bool on) {
  g_boxes = on;
#ifdef QVZ_WITH_MPMENU
  mp_boxes_enabled = on;
#endif
}

#ifndef QVZ_WITH_MPMENU
// SDL's own box, where the menus' box is not part of the build. As the
// menus' box does, it writes its text to the log, shown or not (unless its
// caller has logged it), and says when no box could be shown.
// True when the box was shown.
static bool nativeBox(Uint32 kind, const char* caption, const char* text, SDL_Window* owner, bool logged = false) {
  if (!logged) printf("%s\n", text);
  if (!g_boxes) return false;
  if (SDL_ShowSimpleMessageBox(kind, caption, text, owner) == 0) return true;
  printf("window: no box could be shown (%s)\n", SDL_GetError());
  return false;
}
#endif

int askRom(std::string* path) {
#ifdef QVZ_WITH_MPMENU
  return mp_ask_rom(path);
#else
  // Without the picker's file browser the first box explains where the file
  // goes; the user copies it there and starts again.
  (void)path;
  char text[1600];
  snprintf(text, sizeof text,
           "Quillmoor 3 needs your own game ROM.\n\nCopy your Quillmoor 3 (USA) ROM file into\n%s\nas \"%s\" and start the game again.",
           printable(g_base).c_str(), kRomName);
  return nativeBox(SDL_MESSAGEBOX_INFORMATION, "Quillmoor 3", text, nullptr) ? 0 : -1;
#endif
}

void showWarning(SDL_Window* owner, const char* text) {
#ifdef QVZ_WITH_MPMENU
  mp_message(owner, text);
#else
  nativeBox(SDL_MESSAGEBOX_WARNING, "Quillmoor 3 - online co-op", text, owner, true);
#endif
}

void showNotice(SDL_Window* owner, const char* text) {
#ifdef QVZ_WITH_MPMENU
  // The menus' box, which takes the keyboard.
  (void)owner;
  mp_box("Quillmoor 3", text, false);
#else
  nativeBox(SDL_MESSAGEBOX_WARNING, "Quillmoor 3", text, owner);
#endif
}

void openLogFile(int dirFd, const char* path, bool fresh) {
  if (dirFd == -1) return;  // the folder could not be held
  // Never opened through what else may hold the name (a FIFO would hold the
  // start-up for ever, a link or another file's hard link lead to a file
  // that is not the log): only the log itself, a regular file of one name,
  // is emptied or added to; anything else is replaced by a new file for a
  // fresh log, and left alone (no log) by a copy that would add to it.
  struct stat st;
  int fd = openExistingAt(dirFd, path, O_WRONLY | O_APPEND, false, &st);
  const int err = errno;
  if (fd >= 0 && st.st_nlink != 1) {
    close(fd);
    fd = -1;
  }
  if (fd >= 0 && fresh && ftruncate(fd, 0) != 0) {
    close(fd);
    fd = -1;
  }
  if (fd < 0 && (fresh || err == ENOENT)) {
    fd = fresh ? createReplacingAt(dirFd, path, 0666) : createNewFileAt(dirFd, path, 0666);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND);
  }
  if (fd < 0) return;
  fflush(stdout);
  if (dup2(fd, STDOUT_FILENO) >= 0) {
    clearerr(stdout);
    setvbuf(stdout, nullptr, _IONBF, 0);
  }
  close(fd);
}

void startDialog() {
#ifdef QVZ_WITH_MPMENU
  static char texts[200];  // outlives the start-up: g_netHost or g_netJoin point here
  mp_choice c{};
  bool join = g_mpStart == 2;
  if (mp_dialog(nullptr, join, g_cfgPort, g_cfgDelay, g_lastHost, &c) != 1) return;
  char args[200];
  choiceArgs(&c, args, sizeof args);
  if (c.mode == MP_HOST) {
    snprintf(texts, sizeof texts, "%d", c.port);
    g_netHost = texts;
    g_netDelay = c.delay;
  } else if (c.mode == MP_JOIN) {
    const char* a = args;
    if (!strncmp(a, "--join ", 7)) a += 7;
    snprintf(texts, sizeof texts, "%s", a);
    g_netJoin = texts;
  }
#endif
}

// ---------------------------------------------------------------- online game

static Net g_net;
static bool g_host;

// Hosting on the port asked for (the settings' when none was): nothing to
// tell, or why not.
static void hostGame(char* fail, size_t failSize) {
  int port = g_cfgPort;
  if (g_netHost[0] && !net_port_number(g_netHost, &port)) {
    snprintf(fail, failSize, "Could not host: \"%.32s\" is not a port number (%d to %d).\nPlaying offline.",
             g_netHost, NET_MIN_PORT, NET_MAX_PORT);
    return;
  }
  g_host = true;
  if (!net_host_listen(&g_net, port, g_netDelay))
    snprintf(fail, failSize, "Could not host: port %d is already in use (is another copy hosting?).\nPlaying offline.", port);
}

// Joining the game at g_netJoin; the address it answered at is remembered
// for the Join dialog.
static void joinGame(Snes* snes, SDL_Window* win, bool hidden, char* fail, size_t failSize) {
  if (win) SDL_SetWindowTitle(win, "Quillmoor 3 - native - connecting ...");
  if (!net_join(&g_net, g_netJoin, snes, 10000)) {
    net_join_failure_text(&g_net, g_netJoin, fail, failSize);
    return;
  }
  if (hidden) return;
  // The address without its port.
  const char* colon = strrchr(g_netJoin, ':');
  int n = colon ? (int)(colon - g_netJoin) : (int)strlen(g_netJoin);
  snprintf(g_lastHost, sizeof g_lastHost, "%.*s", n, g_netJoin);
  cfgSave();
}

bool onlineStart(Snes* snes, SDL_Window* win, bool hidden, char* fail, size_t failSize) {
  memset(&g_net, 0, sizeof g_net);
  g_host = false;
  if (!g_netHost && !g_netJoin) return false;
  if (g_netHost) {
    hostGame(fail, failSize);
    return false;
  }
  joinGame(snes, win, hidden, fail, failSize);
  return g_net.state == NET_PLAYING;
}

OnlineState onlineState() { return (OnlineState)g_net.state; }
bool onlineIsHost() { return g_host; }
void onlineHostPoll(Snes* snes) {
  // A guest that joins puts the host's machine back to the state it was
  // sent, which may be older than a battery file written meanwhile.
  if (net_host_poll(&g_net, snes)) sramRewound(snes);
}
bool onlineNextFrame(uint16_t local, uint16_t* p1, uint16_t* p2) { return net_next_frame(&g_net, local, p1, p2); }
void onlineAfterFrame(Snes* snes) { net_after_frame(&g_net, snes); }
const char* onlineStatus() {
  static char line[sizeof g_net.status + 64];
  if (g_net.state != NET_HOST_WAITING || !net_places_were_full(&g_net)) return g_net.status;
  snprintf(line, sizeof line, "%s - a player could not get in: every place was held", g_net.status);
  return line;
}

void onlineFinish(Snes* snes) {
  if (g_net.state != NET_OFF)
    printf("online: %s, %u lockstep frames, %u desyncs, final RAM hash %08x\n", g_net.status, g_net.frame,
           g_net.desyncs, ram_hash(snes->ram));
  net_close(&g_net);
}

// ---------------------------------------------------------------- menu bar

#ifdef QVZ_WITH_MPMENU
struct MenuBar {
  MpWindow* w;
};

MenuBar* menuAttach(SDL_Window* win, bool online) {
  static MenuBar bar;
  bar.w = mp_attach(win, online);
  return bar.w ? &bar : nullptr;
}
void menuShow(MenuBar* m, bool show) {
  if (m) mp_show_menu(m->w, show);
}
int menuCommand(const SDL_Event* e, int* player, int* choice) { return mp_event_command(e, player, choice); }
bool menuEvent(MenuBar* m, const SDL_Event* e) { return m && mp_menu_event(m->w, e); }
void menuDraw(MenuBar* m) {
  if (m) mp_menu_draw(m->w);
}
bool menuOpen(MenuBar* m) { return m && mp_menu_open(m->w); }
void menuRefreshControllers(MenuBar* m) {
  if (m) mp_refresh_controllers(m->w);
}
int menuHeight(MenuBar* m) { return m ? mp_menu_height(m->w) : 0; }
void menuPostTestCmd(MenuBar* m, int player, int choice) {
  if (m) mp_post_testcmd(m->w, player, choice);
}
bool menuDialog(SDL_Window* owner, bool join, char* args, size_t size) {
  mp_choice c{};
  if (mp_dialog(owner, join, g_cfgPort, g_cfgDelay, g_lastHost, &c) != 1) return false;
  choiceArgs(&c, args, size);
  return true;
}
bool relaunchSelf(const char* args) {
  // The new copy takes over the folder (and its battery file).
  sramUnlockFolder();
  return mp_relaunch(args) == 1;
}
void menuDetach(MenuBar* m) {
  if (m) mp_detach(m->w);
}
#else
MenuBar* menuAttach(SDL_Window*, bool) { return nullptr; }
void menuShow(MenuBar*, bool) {}
int menuCommand(const SDL_Event*, int*, int*) { return MENU_NONE; }
bool menuEvent(MenuBar*, const SDL_Event*) { return false; }
void menuDraw(MenuBar*) {}
bool menuOpen(MenuBar*) { return false; }
int menuHeight(MenuBar*) { return 0; }
void menuRefreshControllers(MenuBar*) {}
void menuPostTestCmd(MenuBar*, int, int) {}
bool menuDialog(SDL_Window*, bool, char*, size_t) { return false; }
bool relaunchSelf(const char*) { return false; }
void menuDetach(MenuBar*) {}
#endif
