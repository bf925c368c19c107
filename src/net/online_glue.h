#pragma once
// What start-up and the play loop use of online play and of the menus, in
// one place. Without the menus (QVZ_MENUS off) there is no menu bar, the
// boxes are SDL's own and the ROM picker is a box that says where the ROM goes.

#include <cstddef>
#include <cstdint>
#include <string>

struct Snes;
struct SDL_Window;
union SDL_Event;

// ---- start-up ----
void onlineSetLoopback(bool on);       // net_loopback_only, lan_loopback_only
void onlineSetRomDigest(uint32_t d);   // net_rom_crc (the handshake's ROM check)
void onlineSetDiscoveryPort(int port); // lan_port (0: any free port)
int modeFindHosts(int seconds);
int modeMpSelftest(int port, int delay);
int modeNetTest(const char* role, const char* where, int frames);
// The ROM picker: 1 and the path when the user picked a file, 0 when the
// user chose none, -1 when nothing could be shown to ask.
int askRom(std::string* path);
// The warning box of online play, for a message its caller has logged.
void showWarning(SDL_Window* owner, const char* text);
// A warning about the game's own files (title "Quillmoor 3"); where no box
// can be shown the text goes to standard output.
void showNotice(SDL_Window* owner, const char* text);
void setMessageBoxes(bool on);
// Points standard output at the log file: a new one (fresh), else the end of
// the one there; anything but a regular file there sends output nowhere.
void openLogFile(int dirFd, const char* name, bool fresh);
// The Host or Join dialog of --mp (start-up): on OK sets g_netHost or
// g_netJoin and g_netDelay.
void startDialog();

// ---- the online game of the play loop ----
enum OnlineState { ONLINE_OFF = 0, ONLINE_WAITING = 1, ONLINE_PLAYING = 2, ONLINE_LOST = 3 };
// Starts hosting or joining as g_netHost / g_netJoin ask; fail receives the
// message to show when that did not work. Returns true for a guest that joined.
bool onlineStart(Snes* snes, SDL_Window* win, bool hidden, char* fail, size_t failSize);
OnlineState onlineState();
bool onlineIsHost();
void onlineHostPoll(Snes* snes);
// False when the frame must wait for the partner's input.
bool onlineNextFrame(uint16_t local, uint16_t* p1, uint16_t* p2);
void onlineAfterFrame(Snes* snes);
const char* onlineStatus();
// The closing statistics line and the goodbye.
void onlineFinish(Snes* snes);

// ---- the menu bar ----
enum MenuCommand { MENU_NONE = 0, MENU_HOST = 1, MENU_JOIN = 2, MENU_LEAVE = 3, MENU_CONTROLLER = 4, MENU_TESTCMD = 5 };
struct MenuBar;
MenuBar* menuAttach(SDL_Window* win, bool online);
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
