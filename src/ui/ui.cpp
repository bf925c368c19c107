// The boxes, the ROM picker, the start dialog and the menu bar: the menus'
// own, or SDL's boxes in a build without the menus (QVZ_WITH_MPMENU comes
// from the build).
#include "ui.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "battery.h"
#include "files.h"
#include "online_glue.h"
#include "romfile.h"
#include "settings.h"
#ifdef QVZ_WITH_MPMENU
#include "mpmenu.h"
#endif

// ---------------------------------------------------------------- start-up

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
           printable(sramFolders().base).c_str(), kRomName);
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

void showNotice(SDL_Window* owner, const char* text, void (*between)()) {
#ifdef QVZ_WITH_MPMENU
  // The menus' box, which takes the keyboard.
  (void)owner;
  mp_box("Quillmoor 3", text, false, between);
#else
  (void)between;
  nativeBox(SDL_MESSAGEBOX_WARNING, "Quillmoor 3", text, owner);
#endif
}

void startDialog(bool join) {
#ifdef QVZ_WITH_MPMENU
  static char texts[200];  // outlives the start-up: g_netHost or g_netJoin point here
  mp_choice c{};
  if (mp_dialog(nullptr, join, g_settings.port, g_settings.delay, g_settings.lastHost, &c) != 1) return;
  char args[200];
  choiceArgs(&c, args, sizeof args);
  if (c.mode == MENU_HOST) {
    snprintf(texts, sizeof texts, "%d", c.port);
    g_netHost = texts;
    g_netDelay = c.delay;
  } else if (c.mode == MENU_JOIN) {
    const char* a = args;
    if (!strncmp(a, "--join ", 7)) a += 7;
    snprintf(texts, sizeof texts, "%s", a);
    g_netJoin = texts;
  }
#else
  (void)join;
#endif
}

// ---------------------------------------------------------------- menu bar

#ifdef QVZ_WITH_MPMENU
struct MenuBar {
  MpWindow* w;
};

MenuBar* menuAttach(SDL_Window* win, bool online, bool host) {
  static MenuBar bar;
  bar.w = mp_attach(win, online, host);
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
  if (mp_dialog(owner, join, g_settings.port, g_settings.delay, g_settings.lastHost, &c) != 1) return false;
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
MenuBar* menuAttach(SDL_Window*, bool, bool) { return nullptr; }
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
