#pragma once
// What start-up and the play loop show the player: the boxes, the ROM
// picker, the start dialog and the menu bar. Without the menus (QVZ_MENUS
// off) there is no menu bar, the boxes are SDL's own and the ROM picker is a
// box that says where the ROM goes.

#include <cstddef>
#include <string>

struct SDL_Window;
union SDL_Event;

// ---- start-up ----
// The menus' self-test (mp-selftest), returning the process exit status.
int modeMpSelftest(int port, int delay);
// The ROM picker: 1 and the path when the user picked a file, 0 when the
// user chose none, -1 when nothing could be shown to ask.
int askRom(std::string* path);
// The warning box of online play, for a message its caller has logged.
void showWarning(SDL_Window* owner, const char* text);
// A warning about the game's own files (title "Quillmoor 3"); where no box
// can be shown the text goes to standard output. between, where given, is
// called between the box's frames while it is open (the menus' box, drawn
// by a loop of its own; SDL's box, in a build without the menus, holds the
// thread until it is answered and calls nothing).
void showNotice(SDL_Window* owner, const char* text, void (*between)() = nullptr);
void setMessageBoxes(bool on);
// The Host (join false) or Join dialog of --mp: on OK sets g_netHost or
// g_netJoin and g_netDelay.
void startDialog(bool join);

// ---- the menu bar ----
// The commands of the menu bar and of the dialogs' choice.
enum MenuCommand { MENU_NONE = 0, MENU_HOST = 1, MENU_JOIN = 2, MENU_LEAVE = 3, MENU_CONTROLLER = 4, MENU_TESTCMD = 5,
                   MENU_END_PARTNER = 6 };
struct MenuBar;
// host: the host's items too (ending the game with its partner).
MenuBar* menuAttach(SDL_Window* win, bool online, bool host = false);
void menuShow(MenuBar* m, bool show);
// The menu command an event carries (MENU_NONE for any other event).
int menuCommand(const SDL_Event* e, int* player, int* choice);
// True when the menu bar took the event (a click on it).
bool menuEvent(MenuBar* m, const SDL_Event* e);
void menuDraw(MenuBar* m);
// A menu of the bar is open: the window is drawn every pass while it is.
bool menuOpen(MenuBar* m);
// Window pixels the shown menu bar takes at the top (0 without one).
int menuHeight(MenuBar* m);
void menuRefreshControllers(MenuBar* m);
void menuPostTestCmd(MenuBar* m, int player, int choice);
// The Host (join false) or Join dialog from the menu: true on OK with the
// relaunch arguments in args (the settings are saved).
bool menuDialog(SDL_Window* owner, bool join, char* args, size_t size);
bool relaunchSelf(const char* args);
void menuDetach(MenuBar* m);
