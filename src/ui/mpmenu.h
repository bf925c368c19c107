#pragma once
// Menus and dialogs of the game window: the menu bar (Multiplayer,
// Controllers), the Host and Join dialogs, the ROM picker, message boxes and
// relaunching. The models here hold every item, id, text, tick and grey
// state; mpmenu_ui.cpp draws them and turns clicks into the same commands.

#include <SDL.h>

#include <string>
#include <vector>

#include "lan.h"
#include "ui.h"  // MenuCommand

// Command ids of the menu items.
constexpr int MP_ID_HOST = 2001;
constexpr int MP_ID_JOIN = 2002;
constexpr int MP_ID_LEAVE = 2003;
constexpr int MP_ID_END_PARTNER = 2004;  // the host ends its game with player 2, who is not let in again
constexpr int MP_ID_CONTROLLER_BASE = 2100;  // + 32 * player + choice
constexpr int MP_ID_TESTCMD = 2999;

struct MpMenuItem {
  std::string text;
  int id = 0;
  bool separator = false;
  bool ticked = false;
  bool grey = false;
  std::vector<MpMenuItem> submenu;
};

// The native window the menu is attached to (an SDL window with its drawing
// state); null when there is none.
struct MpWindow;

// SDL event type of menu commands; code = command id, data1 = non-null for a
// command from a dialog control (which is not a menu command).
Uint32 mp_command_event_type();
void mp_post_command(int id, bool fromControl);

MpWindow* mp_attach(SDL_Window* window, bool online, bool host = false);
void mp_show_menu(MpWindow* w, bool show);
int mp_event_command(const SDL_Event* ev, int* player, int* choice);
void mp_refresh_controllers(MpWindow* w);
void dump_menu(const std::vector<MpMenuItem>& menu, int depth);
void mp_post_testcmd(MpWindow* w, int player, int choice);
// Drawing and input of the attached menu bar: the play loop passes every
// event and draws the bar before presenting. mp_menu_event returns true when
// the event was taken by the menu.
bool mp_menu_event(MpWindow* w, const SDL_Event* ev);
void mp_menu_draw(MpWindow* w);
// A menu of the bar is open: Esc then closes it instead of ending the game.
bool mp_menu_open(MpWindow* w);
// The UI library reads each key's state once a frame, so a key pressed and
// released between two frames would be lost: key and text events are queued,
// and the next frame takes this many from the head (a key changes at most
// once a frame; text waits for the frame after a key press).
int mp_input_batch(const SDL_Event* events, int count);
// Queues a key or text event (false for any other event). A key repeat is
// queued as a release and a press: keys repeat at the system's rate, the
// UI library's own repeat is off.
bool mp_input_queue(std::vector<SDL_Event>* queue, const SDL_Event& ev);
void mp_detach(MpWindow* w);
// Height of the shown bar in window pixels (0 when hidden): the picture goes
// below it, as below a native menu bar. Known from attaching on, measured
// again at each drawing.
int mp_menu_height(MpWindow* w);
// For pictures of the menus without a user: a pointer position and button
// state that replace the mouse from the next drawing on, and one frame of a
// dialog drawn into the window.
void mp_set_pointer(MpWindow* w, float x, float y, bool down);
struct MpDialog;
void mp_dialog_render(MpWindow* w, MpDialog* d);

// The menu bar model (built by mp_attach; exposed for tests).
std::vector<MpMenuItem> mp_build_menu(bool online, bool host = false);
std::vector<MpMenuItem> mp_controllers_menu();

// Host and Join dialogs.
struct mp_choice {
  int mode;
  int port;
  int delay;
  char addr[64];
};

int mp_dialog(SDL_Window* owner, int join, int port, int delay, const char* lasthost,
              mp_choice* out);
void choiceArgs(const mp_choice* choice, char* args, size_t size);
int mp_relaunch(const char* args);
// The argument vector a relaunch passes (split as the command line will be
// read; an address never holds blanks, a ROM path may).
std::vector<std::string> mp_relaunch_argv(const char* args);

// The dialog's controls and behaviour, without any drawing: the self-test and
// the tests drive these directly.
struct MpDialog {
  int resource;  // 100 host, 101 join
  std::string title;
  // The address box (the host's own, read only; the address to join), the
  // port and the delay boxes, the note on the host's address, the label of
  // the join list and its lines.
  std::string address, port, delay, addressNote, gamesLabel;
  std::vector<std::string> games;
  std::string listHint;  // shown in the list while it is empty
  std::string moreGames;  // under the list while more games are heard than it shows
  int selection = -1;
  bool timer = false;
  bool ended = false;
  int result = 0;  // 1 OK
  std::string lastMessage, lastCaption;  // the validation box shown last
};
void mp_dialog_open(MpDialog* d, bool join);
void mp_dialog_command(MpDialog* d, int id);  // 1 OK, 2 Cancel, 1007 Copy
void mp_dialog_timer(MpDialog* d);
void mp_dialog_select(MpDialog* d, int line, bool doubleClick);
void mp_dialog_address_typed(MpDialog* d, const std::string& text);
// Resets the choice being edited (mode 0, port, delay, empty address).
void mp_dialog_prepare(int port, int delay, const char* lasthost);
const mp_choice& mp_dialog_result();

// A box in a window of its own that takes the keyboard: the text, OK (and
// Cancel). Return and the OK button give 1; Esc, Cancel, closing the box or
// a quit give 0 (Esc is OK without Cancel). -1 when no box can be shown:
// boxes are off, the video driver shows nothing, or no window opens. The
// text is printed in every case, and why no box was shown. between, where
// given, is called once a frame while the box is open, after its events.
int mp_box(const char* caption, const char* text, bool cancel, void (*between)() = nullptr);
// mp_box for a caller that has logged the text in words of its own: only
// why no box was shown is printed.
int mp_box_show(const char* caption, const char* text, bool cancel, void (*between)() = nullptr);
// The same box on any video driver (the tests drive it with queued keys).
int mp_box_window(const char* caption, const char* text, bool cancel, void (*between)() = nullptr);

// The keys that answer a box (Return, keypad Enter, Esc) count only once the
// box has seen them up. On X11 a key held since before the box comes as a
// fresh press at its first repeat, so a key not seen released counts as up
// only after MP_BOX_SETTLE_MS (longer than the usual 660 ms repeat delay).
enum { MP_BOX_RETURN = 0, MP_BOX_KP_ENTER = 1, MP_BOX_ESC = 2, MP_BOX_KEYS = 3 };
constexpr uint32_t MP_BOX_SETTLE_MS = 700;
struct MpBoxKeys {
  bool armed[MP_BOX_KEYS];
  uint32_t upSince[MP_BOX_KEYS];  // ticks since the key has been up
};
// state: SDL's keyboard state (pressed keys) when the box opens.
void mp_box_keys_open(MpBoxKeys* keys, const Uint8* state, uint32_t now);
// A key event of the box's window box: the answering key (MP_BOX_*), or -1.
int mp_box_keys_event(MpBoxKeys* keys, const SDL_Event& ev, Uint32 box);
// Once a frame, after its events.
void mp_box_keys_tick(MpBoxKeys* keys, const Uint8* state, uint32_t now);

// 1 and the path when a file was picked, 0 when the player cancelled, -1
// when no box or window could be shown to ask. The introduction box comes
// at the first call only: after a refused file the picker opens again at
// once, in the folder it showed last and with the filter chosen last.
int mp_ask_rom(std::string* path);

// The picker's folder view, without any drawing.
struct MpPickerEntry {
  std::string name;
  bool dir;
};
struct MpPicker {
  std::string folder;  // shown folder, absolute
  int filter = 0;      // index into MP_PICKER_FILTERS
  std::vector<MpPickerEntry> entries;  // folders first, then files, by name
  std::string path;    // the File box: a name in the folder, or a path
  bool focusFile = false;  // the File box takes the keyboard at the next drawing
};
extern const char* const MP_PICKER_FILTERS[2];  // ROM files, all files
// Shows folder, or the root when it cannot be opened, with the filter.
void mp_picker_init(MpPicker* p, const std::string& folder, int filter = 0);
// Where the picker opens: the folder it showed last (last, when it is
// still a folder), else the home folder, else the working directory.
std::string mp_picker_start_folder(const std::string& last);
void mp_picker_list(MpPicker* p);
// Lists the folder anew with the filter; the File box takes the keyboard.
void mp_picker_set_filter(MpPicker* p, int filter);
// One frame of the picker drawn into w: 1 when a file was chosen (its path
// in p->path), 0 on Cancel, -1 while it stays open.
int mp_picker_render(MpWindow* w, MpPicker* p);
// Shows a folder (absolute, "~/...", or relative to the one shown); false
// when it is not a folder.
bool mp_picker_enter(MpPicker* p, const std::string& folder);
// Open with the File box: a folder is shown (0); anything else is chosen
// (1, path = its full path); an empty box does nothing (0).
int mp_picker_open(MpPicker* p);
// A click on entry index of the list: a file's name goes to the File box,
// and a double click (twice) enters a folder or opens the file as Open does,
// also one that became a folder since it was listed. 1 when a file was
// chosen, else -1.
int mp_picker_click(MpPicker* p, size_t index, bool twice);
// The warning box of online play. Its caller logs the message ("online: "
// and the text); the box prints only why it could not be shown.
void mp_message(SDL_Window* owner, const char* text);
int mp_selftest(int port, int delay);

// Message boxes are shown only when this is true (tests and hidden runs turn
// it off); the text is always printed.
extern bool mp_boxes_enabled;
