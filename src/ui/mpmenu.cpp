#include "mpmenu.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files.h"
#include "platform.h"
#include "online_glue.h"
#include "battery.h"
#include "settings.h"

bool mp_boxes_enabled = true;

namespace {

// The choice the Host or Join dialog edits, and the address the Join dialog
// starts with (the host joined last).
struct DialogChoice {
  mp_choice choice;
  char lastHost[64];
};
DialogChoice g_choice;

// What the Join dialog keeps of its list between the list's updates and the
// player's clicks.
struct JoinList {
  lan_game found[LAN_MAX_GAMES];
  int count = 0;
  bool edited = false;  // the player typed an address since the last pick
  // The selection is a game, not a line: a list rebuilt with a game above
  // it keeps that game selected at its new line. One rebuilt without it
  // selects the first line and fills the boxes from it, unless the player
  // has typed in them.
  char pickedAddr[32] = "";
  int pickedPort = 0;     // 0: no game selected
  std::string portShown;  // what the dialog last put into the port box
  // The game the last click on the list hit: a double click joins only
  // when both its clicks hit the same game, not a game that came onto the
  // line between them.
  char clickedAddr[32] = "";
  int clickedPort = 0;  // 0: no click yet
};
JoinList g_join;

std::string portRangeText() {
  return "The port must be between " + std::to_string(NET_MIN_PORT) + " and " + std::to_string(NET_MAX_PORT) + ".";
}

void box(MpDialog* d, const char* text, const char* caption) {
  d->lastMessage = text;
  d->lastCaption = caption;
  // The menus' own box, as every other box: its text goes to the log, only a
  // key pressed in it answers it, and a quit signal ends it (SDL's box waits
  // in a process of its own, through any signal).
  mp_box(caption, text, false);
}

std::string gameLine(const lan_game& g) {
  char line[160];
  snprintf(line, sizeof line, "%.31s  -  %.31s%s  -  %d of %d players", g.name, g.addr,
           g.radmin ? " (Radmin)" : "", g.joined, g.total);
  return line;
}

bool sameGame(const lan_game& g, const char* addr, int port) {
  return port != 0 && g.port == port && strcmp(g.addr, addr) == 0;
}

// Selects the game of a line and, with fill, fills the boxes from it.
void pick(MpDialog* d, int line, bool fill) {
  const lan_game& g = g_join.found[line];
  d->selection = line;
  snprintf(g_join.pickedAddr, sizeof g_join.pickedAddr, "%s", g.addr);
  g_join.pickedPort = g.port;
  if (!fill) return;
  d->address = g.addr;
  d->port = std::to_string(g.port);
  g_join.portShown = d->port;
}

bool sameList(const lan_game* a, int na, const lan_game* b, int nb) {
  if (na != nb) return false;
  for (int i = 0; i < na; i++)
    if (strcmp(a[i].addr, b[i].addr) != 0 || a[i].port != b[i].port || a[i].joined != b[i].joined)
      return false;
  return true;
}

// The line of the list that holds the picked game, or -1.
int pickedLine(const JoinList& list) {
  int line = -1;
  for (int i = 0; i < list.count; i++)
    if (sameGame(list.found[i], list.pickedAddr, list.pickedPort)) line = i;
  return line;
}

// The list's lines can all be taken by games that are not the player's
// (strangers can announce as many): the player is told, and the address box
// still joins any host.
std::string moreGamesText(int hidden) {
  return hidden > 0 ? "More games are announced than this list can show (" + std::to_string(hidden) +
                          " not shown). To join one of them, type its host's address below."
                    : "";
}

void endDialog(MpDialog* d, int result) {
  if (d->resource == 101) {
    d->timer = false;
    lan_listen_stop();
  }
  d->ended = true;
  d->result = result;
}

// What the Host dialog's boxes ask for.
struct HostAnswer {
  bool portRead;
  int port;
  int delay;
};

HostAnswer hostAnswer(const MpDialog& d) {
  HostAnswer a{false, 0, 0};
  a.portRead = net_port_number(d.port.c_str(), &a.port);
  // A delay beyond its range takes the nearer end of it; what is not a
  // number of 32 bits reads as 0, so no wrap-around makes it one.
  long delay = 0;
  numberIn(d.delay.c_str(), 0, 0xFFFFFFFFL, &delay);
  a.delay = static_cast<int>(std::clamp(delay, long{NET_MIN_DELAY}, long{NET_MAX_DELAY}));
  return a;
}

enum class JoinProblem { NONE, NO_ADDRESS, BAD_PORT };

// What the Join dialog's boxes ask for, or what is wrong with them (the
// address first).
struct JoinAnswer {
  JoinProblem problem;
  std::string addr;
  int port;
};

JoinAnswer joinAnswer(const MpDialog& d) {
  JoinAnswer a{JoinProblem::NONE, d.address.substr(0, 63), 0};
  const bool portRead = net_port_number(d.port.c_str(), &a.port);
  if (a.addr.empty() || a.addr.find(' ') != std::string::npos || a.addr.find('"') != std::string::npos)
    a.problem = JoinProblem::NO_ADDRESS;
  else if (!portRead)
    a.problem = JoinProblem::BAD_PORT;
  return a;
}

void hostPressed(MpDialog* d) {
  const HostAnswer a = hostAnswer(*d);
  if (!a.portRead) {
    box(d, portRangeText().c_str(), "Host a game");
    return;
  }
  g_choice.choice.mode = MENU_HOST;
  g_choice.choice.port = a.port;
  g_choice.choice.delay = a.delay;
  endDialog(d, 1);
}

void joinPressed(MpDialog* d) {
  const JoinAnswer a = joinAnswer(*d);
  switch (a.problem) {
    case JoinProblem::NO_ADDRESS:
      box(d, "Type the host's address, or wait for the game to appear in the list.", "Join a game");
      return;
    case JoinProblem::BAD_PORT:
      box(d, portRangeText().c_str(), "Join a game");
      return;
    case JoinProblem::NONE:
      break;
  }
  mp_choice& ch = g_choice.choice;
  ch.mode = MENU_JOIN;
  ch.port = a.port;
  snprintf(ch.addr, sizeof ch.addr, "%s", a.addr.c_str());
  endDialog(d, 1);
}

void openHost(MpDialog* d) {
  d->resource = 100;
  d->title = "Multiplayer - Host a game";
  char addr[64];
  int radmin = 0;
  lan_best_address(addr, sizeof addr, &radmin);
  d->address = addr;
  d->addressNote = radmin
                    ? "Radmin VPN found: your partner will see this game in the Join list."
                    : "No Radmin VPN found: this is your network address. A partner on another "
                      "network needs Radmin VPN or a forwarded TCP port.";
  d->port = std::to_string(static_cast<unsigned>(g_choice.choice.port));
  d->delay = std::to_string(static_cast<unsigned>(g_choice.choice.delay));
}

void openJoin(MpDialog* d) {
  d->resource = 101;
  d->title = "Multiplayer - Join a game";
  d->gamesLabel = "Games found on your network and Radmin VPN:";
  d->address = g_choice.lastHost;
  d->port = std::to_string(static_cast<unsigned>(g_choice.choice.port));
  g_join = JoinList{};
  g_join.portShown = d->port;
  if (lan_listen() != 0)
    d->gamesLabel = "Games found: (search not available - another copy is already searching)";
  else
    d->listHint = "Looking for games... Games on your local network appear here as they are found.";
  d->timer = true;
}

// A list that differs from the one shown: its lines, and the picked game
// selected again where it is now.
void showList(MpDialog* d, const lan_game* games, int n) {
  d->games.clear();
  for (int i = 0; i < n; i++) d->games.push_back(gameLine(games[i]));
  memcpy(g_join.found, games, sizeof(lan_game) * n);
  g_join.count = n;
  d->selection = pickedLine(g_join);
  if (d->selection >= 0) return;
  g_join.pickedPort = 0;
  // The picked game has gone (or none was picked yet): the first line takes
  // its place, and fills the boxes unless the player has typed in them.
  bool typed = g_join.edited || d->port != g_join.portShown;
  if (n > 0) pick(d, 0, !typed);
}

}  // namespace

void mp_dialog_prepare(int port, int delay, const char* lasthost) {
  memset(&g_choice.choice, 0, sizeof g_choice.choice);
  g_choice.choice.port = port;
  g_choice.choice.delay = delay;
  snprintf(g_choice.lastHost, sizeof g_choice.lastHost, "%s", lasthost ? lasthost : "");
}

const mp_choice& mp_dialog_result() { return g_choice.choice; }

void mp_dialog_open(MpDialog* d, bool join) {
  *d = MpDialog{};
  if (join) openJoin(d);
  else openHost(d);
}

void mp_dialog_timer(MpDialog* d) {
  if (d->resource != 101 || !d->timer) return;
  lan_game g[LAN_MAX_GAMES];
  int n = lan_poll(g, LAN_MAX_GAMES);
  d->moreGames = moreGamesText(lan_heard() - n);
  if (!sameList(g, n, g_join.found, g_join.count)) showList(d, g, n);
}

void mp_dialog_select(MpDialog* d, int line, bool doubleClick) {
  if (line < 0 || line >= g_join.count) return;
  bool again = sameGame(g_join.found[line], g_join.clickedAddr, g_join.clickedPort);
  snprintf(g_join.clickedAddr, sizeof g_join.clickedAddr, "%s", g_join.found[line].addr);
  g_join.clickedPort = g_join.found[line].port;
  pick(d, line, true);
  g_join.edited = false;
  if (doubleClick && again) mp_dialog_command(d, 1);
}

void mp_dialog_address_typed(MpDialog* d, const std::string& text) {
  d->address = text.substr(0, 63);
  g_join.edited = true;
}

void mp_dialog_command(MpDialog* d, int id) {
  if (d->ended) return;
  if (id == 2) {
    endDialog(d, 0);
  } else if (d->resource == 100 && id == 1007) {
    std::string text = d->address.substr(0, 63);
    SDL_SetClipboardText(text.c_str());  // nothing happens when there is no clipboard
  } else if (id == 1) {
    if (d->resource == 100) hostPressed(d);
    else joinPressed(d);
  }
}

void choiceArgs(const mp_choice* c, char* args, size_t size) {
  size_t cap = size < 200 ? size : 200;  // at most 199 characters
  if (cap == 0) return;
  args[0] = 0;
  if (c->mode == MENU_HOST) {
    g_settings.port = c->port;
    g_settings.delay = c->delay;
    snprintf(args, cap, "--host %d --delay %d", c->port, c->delay);
  } else if (c->mode == MENU_JOIN) {
    snprintf(g_settings.lastHost, 64, "%s", c->addr);
    if (strchr(c->addr, ':'))
      snprintf(args, cap, "--join %s", c->addr);
    else
      snprintf(args, cap, "--join %s:%d", c->addr, c->port);
  }
  cfgSave(sramFolders(), g_settings);
}

std::vector<std::string> mp_relaunch_argv(const char* args) {
  // The texts built here are options and values separated by single blanks;
  // a --rom value is quoted so that blanks in it survive.
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (const char* p = args; *p; p++) {
    if (*p == '"') {
      quoted = !quoted;
      any = true;
    } else if (*p == ' ' && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += *p;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

int mp_relaunch(const char* args) {
  if (strlen(args) > 2047) return 0;
  std::vector<std::string> argv = mp_relaunch_argv(args);
  std::vector<const char*> ptrs;
  for (const std::string& a : argv) ptrs.push_back(a.c_str());
  return plat_spawn_self(ptrs.data(), static_cast<int>(ptrs.size())) ? 1 : 0;
}

void mp_message(SDL_Window* owner, const char* text) {
  // The box is a window of its own over the owner.
  (void)owner;
  mp_box_show("Quillmoor 3 - online co-op", text, false);
}

int mp_selftest(int port, int delay) {
  bool fail = false;
  mp_boxes_enabled = false;
  mp_dialog_prepare(port, delay, "");
  MpDialog d;
  mp_dialog_open(&d, false);
  printf("host dialog: address %s, port %s, delay %s\n  note: %s\n", d.address.c_str(),
         d.port.c_str(), d.delay.c_str(), d.addressNote.c_str());
  mp_dialog_command(&d, 1);
  const mp_choice& r = mp_dialog_result();
  printf("  Host pressed: mode %d (1 = host), port %d, delay %d\n", r.mode, r.port, r.delay);
  if (r.mode != MENU_HOST || r.port != port || r.delay != delay || d.address.empty()) fail = true;

  mp_dialog_prepare(port, delay, "");
  mp_dialog_open(&d, true);
  for (int i = 0; i < 10; i++) {
    plat_sleep(300);
    mp_dialog_timer(&d);
  }
  printf("join dialog: %d game(s) in the list\n", static_cast<int>(d.games.size()));
  for (const std::string& line : d.games) printf("  %s\n", line.c_str());
  printf("  address field: \"%s\", port field: %s\n", d.address.c_str(), d.port.c_str());
  if (!d.address.empty()) {
    mp_dialog_command(&d, 1);
    const mp_choice& j = mp_dialog_result();
    printf("  Join pressed: mode %d (2 = join), address %s, port %d\n", j.mode, j.addr, j.port);
    if (j.mode != MENU_JOIN || !j.addr[0]) fail = true;
  } else {
    mp_dialog_command(&d, 2);
  }
  lan_listen_stop();
  return fail ? 1 : 0;
}

// ---- menu model -----------------------------------------------------------

#include "controls.h"

namespace {

MpMenuItem item(const char* text, int id) {
  MpMenuItem it;
  it.text = text;
  it.id = id;
  return it;
}

MpMenuItem separator() {
  MpMenuItem it;
  it.separator = true;
  return it;
}

std::string describe(int p) {
  bool keyboard = false;
  int pad = -1;
  controls_resolve(p, &keyboard, &pad);
  char buf[128];
  const char* name = pad >= 0 ? controls_padName(pad) : nullptr;
  if (name) {
    snprintf(buf, sizeof buf, "%sController %d (%s)", keyboard ? "keyboard + " : "", pad + 1, name);
  } else if (keyboard) {
    snprintf(buf, sizeof buf, "keyboard");
  } else if (g_playerInput[p].kind == SRC_PAD) {
    snprintf(buf, sizeof buf, "Controller %d (not connected)", g_playerInput[p].pad + 1);
  } else {
    snprintf(buf, sizeof buf, "no controller");
  }
  return buf;
}

}  // namespace

namespace {

// A player's submenu: automatic, keyboard, and each controller connected or
// chosen, the player's choice ticked.
MpMenuItem playerMenu(int p) {
  const int base = MP_ID_CONTROLLER_BASE + 32 * p;
  char title[192];
  snprintf(title, sizeof title, "Player &%d:  %s", p + 1, describe(p).c_str());
  MpMenuItem sub = item(title, 0);
  const InputSource& in = g_playerInput[p];
  MpMenuItem a = item(p == 0 ? "Automatic: keyboard + the first free controller" : "Automatic: the next free controller",
                      base + 0);
  a.ticked = in.kind == SRC_AUTO;
  sub.submenu.push_back(a);
  MpMenuItem k = item("Keyboard", base + 1);
  k.ticked = in.kind == SRC_KEYBOARD;
  sub.submenu.push_back(k);
  sub.submenu.push_back(separator());
  bool added = false;
  for (int slot = 0; slot < 8; slot++) {
    const char* name = controls_padName(slot);
    bool chosen = in.kind == SRC_PAD && in.pad == slot;
    if (!name && !chosen) continue;
    char text[160];
    snprintf(text, sizeof text, "Controller %d: %s", slot + 1, name ? name : "(not connected)");
    MpMenuItem c = item(text, base + 2 + slot);
    c.ticked = chosen;
    sub.submenu.push_back(c);
    added = true;
  }
  if (!added) {
    MpMenuItem none = item("(no controller connected)", 0);
    none.grey = true;
    sub.submenu.push_back(none);
  }
  return sub;
}

}  // namespace

std::vector<MpMenuItem> mp_controllers_menu() {
  std::vector<MpMenuItem> menu;
  for (int p = 0; p < 2; p++) menu.push_back(playerMenu(p));
  menu.push_back(separator());
  MpMenuItem note = item("Online: both choices control your own player", 0);
  note.grey = true;
  menu.push_back(note);
  return menu;
}

std::vector<MpMenuItem> mp_build_menu(bool online, bool host) {
  std::vector<MpMenuItem> bar;
  MpMenuItem mp = item("&Multiplayer", 0);
  mp.submenu.push_back(item("&Host a game...", MP_ID_HOST));
  mp.submenu.push_back(item("&Join a game...", MP_ID_JOIN));
  if (online) {
    mp.submenu.push_back(separator());
    // The host player's one step with a partner it does not want: the game
    // ends, hosting goes on, and that address is not let in again.
    if (host) mp.submenu.push_back(item("&End the game with player 2 (not let in again)", MP_ID_END_PARTNER));
    mp.submenu.push_back(item("&Leave and play offline", MP_ID_LEAVE));
  }
  bar.push_back(mp);
  MpMenuItem ctl = item("&Controllers", 0);
  ctl.submenu = mp_controllers_menu();
  bar.push_back(ctl);
  return bar;
}

void dump_menu(const std::vector<MpMenuItem>& menu, int depth) {
  for (const MpMenuItem& it : menu) {
    if (it.separator) continue;
    printf("  %*s%s %s%s\n", 2 * depth, "", it.ticked ? "[x]" : "   ", it.text.c_str(),
           it.grey ? "  (grey)" : "");
    if (!it.submenu.empty()) dump_menu(it.submenu, depth + 1);
  }
}

Uint32 mp_command_event_type() {
  static Uint32 type = SDL_RegisterEvents(1);
  return type;
}

void mp_post_command(int id, bool fromControl) {
  SDL_Event ev{};
  ev.type = mp_command_event_type();
  ev.user.code = id;
  ev.user.data1 = fromControl ? reinterpret_cast<void*>(1) : nullptr;
  SDL_PushEvent(&ev);
}

int mp_event_command(const SDL_Event* ev, int* player, int* choice) {
  if (ev->type != mp_command_event_type() || ev->user.data1 != nullptr) return MENU_NONE;
  int id = ev->user.code & 0xFFFF;
  int rel = id - MP_ID_CONTROLLER_BASE;
  if (rel >= 0 && rel < 64) {
    if (player) *player = rel / 32;
    if (choice) *choice = rel % 32;
    return MENU_CONTROLLER;
  }
  switch (id) {
    case MP_ID_HOST: return MENU_HOST;
    case MP_ID_JOIN: return MENU_JOIN;
    case MP_ID_LEAVE: return MENU_LEAVE;
    case MP_ID_END_PARTNER: return MENU_END_PARTNER;
    case MP_ID_TESTCMD: return MENU_TESTCMD;
    default: return MENU_NONE;
  }
}

// ---- keyboard input of the UI -------------------------------------------------

bool mp_input_queue(std::vector<SDL_Event>* queue, const SDL_Event& ev) {
  if (ev.type != SDL_KEYDOWN && ev.type != SDL_KEYUP && ev.type != SDL_TEXTINPUT) return false;
  // Only a key held down for ever could fill this; beyond it keys are lost.
  if (queue->size() >= 1024) return true;
  if (ev.type == SDL_KEYDOWN && ev.key.repeat) {
    // The system's key repeat (and quick presses of one key that the X11
    // driver takes for it) are presses of their own: a release and a press.
    SDL_Event up = ev;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    up.key.repeat = 0;
    SDL_Event down = ev;
    down.key.repeat = 0;
    queue->push_back(up);
    queue->push_back(down);
    return true;
  }
  queue->push_back(ev);
  return true;
}

int mp_input_batch(const SDL_Event* events, int count) {
  std::vector<SDL_Scancode> changed;
  bool pressed = false;
  for (int i = 0; i < count; i++) {
    const SDL_Event& e = events[i];
    if (e.type == SDL_TEXTINPUT) {
      if (pressed) return i;
      continue;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) continue;
    SDL_Scancode key = e.key.keysym.scancode;
    if (std::find(changed.begin(), changed.end(), key) != changed.end()) return i;
    changed.push_back(key);
    if (e.type == SDL_KEYDOWN) pressed = true;
  }
  return count;
}

// ---- keys of a box ----------------------------------------------------------

namespace {

constexpr SDL_Scancode kBoxKeys[MP_BOX_KEYS] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_ESCAPE};
constexpr uint32_t kNotUp = 0xFFFFFFFFu;

int boxKey(SDL_Scancode sc) {
  for (int k = 0; k < MP_BOX_KEYS; k++)
    if (kBoxKeys[k] == sc) return k;
  return -1;
}

}  // namespace

void mp_box_keys_open(MpBoxKeys* keys, const Uint8* state, uint32_t now) {
  for (int k = 0; k < MP_BOX_KEYS; k++) {
    keys->armed[k] = false;
    keys->upSince[k] = state && state[kBoxKeys[k]] ? kNotUp : now;
  }
}

int mp_box_keys_event(MpBoxKeys* keys, const SDL_Event& ev, Uint32 box) {
  if (ev.type != SDL_KEYDOWN && ev.type != SDL_KEYUP) return -1;
  int k = boxKey(ev.key.keysym.scancode);
  if (k < 0) return -1;
  if (ev.type == SDL_KEYUP) {
    // A release that SDL makes up when the keyboard leaves the game window
    // comes in that window's name; only one in the box's is the key's own.
    if (ev.key.windowID == box) keys->armed[k] = true;
    return -1;
  }
  if (keys->armed[k] && !ev.key.repeat) return k;
  keys->upSince[k] = kNotUp;  // held: it answers only once it is let go
  return -1;
}

void mp_box_keys_tick(MpBoxKeys* keys, const Uint8* state, uint32_t now) {
  for (int k = 0; k < MP_BOX_KEYS; k++) {
    if (keys->armed[k]) continue;
    if (state && state[kBoxKeys[k]]) {
      keys->upSince[k] = kNotUp;
    } else if (keys->upSince[k] == kNotUp) {
      keys->upSince[k] = now;
    } else if (now - keys->upSince[k] >= MP_BOX_SETTLE_MS) {
      keys->armed[k] = true;
    }
  }
}

// ---- ROM picker ---------------------------------------------------------------

namespace {

bool hasRomSuffix(const std::string& n) {
  if (n.size() < 4) return false;
  std::string ext = n.substr(n.size() - 4);
  for (char& c : ext) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return ext == ".sfc" || ext == ".smc";
}

bool isFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A typed path: "~" is the home folder, a relative path is taken from the
// folder shown.
std::string typedPath(const MpPicker& p, const std::string& typed) {
  if (typed.empty() || typed[0] == '/') return typed;
  if (typed[0] == '~' && (typed.size() == 1 || typed[1] == '/')) {
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + typed.substr(1);
  }
  return p.folder + (p.folder.empty() || p.folder.back() != '/' ? "/" : "") + typed;
}

}  // namespace

const char* const MP_PICKER_FILTERS[2] = {"SNES ROM (*.sfc;*.smc)", "All files"};

void mp_picker_list(MpPicker* p) {
  p->entries.clear();
  DIR* dir = opendir(p->folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    // Hidden entries (".git", ".config") are not offered; a typed path
    // still opens them.
    if (n == "." || (n[0] == '.' && n != "..")) continue;
    bool isDir = isFolder(p->folder + "/" + n);
    if (isDir || p->filter == 1 || hasRomSuffix(n)) p->entries.push_back({n, isDir});
  }
  closedir(dir);
  std::sort(p->entries.begin(), p->entries.end(), [](const MpPickerEntry& a, const MpPickerEntry& b) {
    if (a.dir != b.dir) return a.dir;
    return a.name < b.name;
  });
}

bool mp_picker_enter(MpPicker* p, const std::string& folder) {
  char resolved[PATH_MAX];
  std::string full = typedPath(*p, folder);
  if (!isFolder(full)) return false;
  p->folder = realpath(full.c_str(), resolved) ? resolved : full;
  p->path.clear();
  p->focusFile = true;
  mp_picker_list(p);
  return true;
}

void mp_picker_init(MpPicker* p, const std::string& folder, int filter) {
  *p = MpPicker{};
  p->filter = filter == 1 ? 1 : 0;
  if (!mp_picker_enter(p, folder)) mp_picker_enter(p, "/");
}

std::string mp_picker_start_folder(const std::string& last) {
  if (!last.empty() && isFolder(last)) return last;
  // Nobody keeps a ROM in the game's own folder (which the working directory
  // often is): the player's home is where a search begins.
  const char* home = getenv("HOME");
  if (home && *home && isFolder(home)) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && isFolder(pw->pw_dir)) return pw->pw_dir;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? cwd : "/";
}

void mp_picker_set_filter(MpPicker* p, int filter) {
  p->filter = filter == 1 ? 1 : 0;
  mp_picker_list(p);
  // The filter is chosen with the mouse, which takes the keyboard from the
  // File box: typing goes on there.
  p->focusFile = true;
}

int mp_picker_click(MpPicker* p, size_t index, bool twice) {
  if (index >= p->entries.size()) return -1;
  const MpPickerEntry e = p->entries[index];  // entering a folder lists anew
  if (e.dir) {
    if (twice) mp_picker_enter(p, e.name);
    return -1;
  }
  p->path = e.name;
  return twice && mp_picker_open(p) ? 1 : -1;
}

int mp_picker_open(MpPicker* p) {
  if (p->path.empty()) return 0;
  std::string full = typedPath(*p, p->path);
  if (mp_picker_enter(p, full)) return 0;
  // Anything but a folder is handed to the ROM check, which refuses what is
  // not a regular file with the reason (a FIFO, a device, a missing file).
  p->path = full;
  return 1;
}
