// Player controls over SDL's keyboard state and game-controller API.
#include "controls.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>


// Turns the keyboard and the connected controllers into one button mask per player. SDL's device
// events fill and empty the slots in g_pads, while g_playerInput holds what each player chose; the
// two are matched again at every read, so a controller plugged in or pulled out counts at once
// without touching the choice. A read goes from controls_resolve to the keyboard and controller
// readers, and controls_clean comes last. SDL's game-controller support must be running before
// controls_init, which picks up what is already connected.
InputSource g_playerInput[2] = {{SRC_AUTO, 0}, {SRC_AUTO, 0}};

// An open handle belongs to its slot until removePad or controls_closeAll closes it; null marks a
// free slot. Controllers never move between slots, so a chosen number keeps its meaning when
// another one is unplugged.
static SDL_GameController* g_pads[CONTROLS_SLOTS];
static bool g_changed;

static int lowestOpenExcept(const bool open[CONTROLS_SLOTS], int except) {
  for (int s = 0; s < CONTROLS_SLOTS; s++)
    if (open[s] && s != except) return s;
  return -1;
}

// Works only from its arguments, and either result pointer may be null. With both choices
// automatic and slots 0 and 2 open, player 0 gets the keyboard and slot 0, player 1 gets slot 2
// and no keyboard.
void controls_resolveWith(const InputSource choice[2], const bool open[CONTROLS_SLOTS],
                          int player, bool* keyboard, int* pad) {
  bool kb = false;
  int slot = -1;
  const InputSource& c1 = choice[0];
  const InputSource& c2 = choice[1];
  // Player 1's devices first: player 2's automatic choice depends on them.
  bool kb1 = false;
  int slot1 = -1;
  switch (c1.kind) {
    case SRC_KEYBOARD: kb1 = true; break;
    // A chosen slot is given even while it is empty: the player then has no buttons from it,
    // rather than another player's controller. rawPlayer checks for the handle.
    case SRC_PAD: slot1 = c1.pad; break;
    default:
      kb1 = c2.kind != SRC_KEYBOARD;
      slot1 = lowestOpenExcept(open, c2.kind == SRC_PAD ? c2.pad : -1);
      break;
  }
  if (player == 0) {
    kb = kb1;
    slot = slot1;
  } else if (player == 1) {
    switch (c2.kind) {
      case SRC_KEYBOARD: kb = true; break;
      case SRC_PAD: slot = c2.pad; break;
      default: slot = lowestOpenExcept(open, slot1); break;
    }
  }
  if (keyboard) *keyboard = kb;
  if (pad) *pad = slot;
}

uint16_t controls_clean(uint16_t mask) {
  const uint16_t lr = 1 << BTN_LEFT | 1 << BTN_RIGHT, ud = 1 << BTN_UP | 1 << BTN_DOWN;
  if ((mask & lr) == lr) mask &= ~lr;
  if ((mask & ud) == ud) mask &= ~ud;
  return mask;
}

static void openSlots(bool open[CONTROLS_SLOTS]) {
  for (int s = 0; s < CONTROLS_SLOTS; s++) open[s] = g_pads[s] != nullptr;
}

static void addPad(int device) {
  // A device index shifts as devices come and go, but the instance id stays with the controller.
  // Comparing ids keeps a controller opened by controls_init from taking a second slot when SDL
  // also reports it as added.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
  int free = -1;
  for (int s = 0; s < CONTROLS_SLOTS; s++) {
    if (g_pads[s] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pads[s])) == id)
      return;
    if (!g_pads[s] && free < 0) free = s;
  }
  if (free < 0) return;
  SDL_GameController* gc = SDL_GameControllerOpen(device);
  if (!gc) return;
  g_pads[free] = gc;
  g_changed = true;
  printf("controller %d connected: %s\n", free + 1, controls_padName(free));
}

static void removePad(SDL_JoystickID id) {
  for (int s = 0; s < CONTROLS_SLOTS; s++) {
    if (g_pads[s] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pads[s])) == id) {
      printf("controller %d disconnected\n", s + 1);
      SDL_GameControllerClose(g_pads[s]);
      g_pads[s] = nullptr;
      g_changed = true;
      return;
    }
  }
}

void controls_init() {
  for (int i = 0; i < SDL_NumJoysticks(); i++)
    if (SDL_IsGameController(i)) addPad(i);
}

void controls_event(const SDL_Event* e) {
  if (e->type == SDL_CONTROLLERDEVICEADDED) {
    // SDL gives a device index in which for an added controller, but an instance id for a removed
    // one, so the two must not be swapped.
    if (SDL_IsGameController(e->cdevice.which)) addPad(e->cdevice.which);
  } else if (e->type == SDL_CONTROLLERDEVICEREMOVED) {
    removePad(e->cdevice.which);
  }
}

bool controls_takeChanged() {
  bool c = g_changed;
  g_changed = false;
  return c;
}

int controls_padCount() {
  int n = 0;
  for (auto* p : g_pads) n += p != nullptr;
  return n;
}

const char* controls_padName(int slot) {
  if (slot < 0 || slot >= CONTROLS_SLOTS || !g_pads[slot]) return nullptr;
  const char* name = SDL_GameControllerName(g_pads[slot]);
  return name ? name : "controller";
}

void controls_resolve(int player, bool* keyboard, int* pad) {
  bool open[CONTROLS_SLOTS];
  openSlots(open);
  controls_resolveWith(g_playerInput, open, player, keyboard, pad);
}

void controls_choose(int player, InputKind kind, int pad) {
  if (player != 0 && player != 1) return;
  if (kind == SRC_PAD && (pad < 0 || pad >= CONTROLS_SLOTS)) return;
  g_playerInput[player].kind = kind;
  g_playerInput[player].pad = kind == SRC_PAD ? pad : 0;
  InputSource& other = g_playerInput[1 - player];
  // One device cannot serve both players, and the latest choice wins. If player 1 picks slot 0
  // while player 0 has it, player 0 goes back to automatic.
  if ((kind == SRC_PAD && other.kind == SRC_PAD && other.pad == pad) ||
      (kind == SRC_KEYBOARD && other.kind == SRC_KEYBOARD))
    other = {SRC_AUTO, 0};
}

void controls_toText(int player, char* buf, size_t size) {
  if (!size) return;
  if (player != 0 && player != 1) {
    buf[0] = 0;
    return;
  }
  const InputSource& c = g_playerInput[player];
  if (c.kind == SRC_KEYBOARD) snprintf(buf, size, "keyboard");
  else if (c.kind == SRC_PAD) snprintf(buf, size, "controller %d", c.pad + 1);
  else snprintf(buf, size, "auto");
}

// Returns how many characters were used, leading blanks included, or 0 with the choice unchanged.
// "controller 2 abc" chooses slot 1 and returns 12, which lets the caller name the rest as
// ignored.
size_t controls_fromText(int player, const char* text) {
  if (player != 0 && player != 1) return 0;
  const char* p = text + strspn(text, " \t");
  const char* end = nullptr;
  if (!strncmp(p, "keyboard", 8)) {
    controls_choose(player, SRC_KEYBOARD, 0);
    end = p + 8;
  } else if (!strncmp(p, "controller", 10)) {
    char* digits = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    long n = strtol(p + 10, &digits, 10);
    if (digits == p + 10 || errno == ERANGE || n < 1 || n > CONTROLS_SLOTS) return 0;
    controls_choose(player, SRC_PAD, (int)n - 1);
    end = digits;
  } else if (!strncmp(p, "auto", 4)) {
    controls_choose(player, SRC_AUTO, 0);
    end = p + 4;
  } else {
    return 0;
  }
  return (size_t)(end - text);
}

static uint16_t keyboardButtons() {
  static const struct { SDL_Scancode key; int button; } map[] = {
      {SDL_SCANCODE_Z, BTN_B},          {SDL_SCANCODE_X, BTN_A},
      {SDL_SCANCODE_A, BTN_Y},          {SDL_SCANCODE_S, BTN_X},
      {SDL_SCANCODE_D, BTN_L},          {SDL_SCANCODE_C, BTN_R},
      {SDL_SCANCODE_RSHIFT, BTN_SELECT}, {SDL_SCANCODE_RETURN, BTN_START},
      {SDL_SCANCODE_UP, BTN_UP},        {SDL_SCANCODE_DOWN, BTN_DOWN},
      {SDL_SCANCODE_LEFT, BTN_LEFT},    {SDL_SCANCODE_RIGHT, BTN_RIGHT},
  };
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  if (!keys) return 0;
  // Alt+Return is the full-screen key, not Start.
  bool alt = keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT];
  uint16_t mask = 0;
  for (const auto& m : map) {
    if (!keys[m.key]) continue;
    if (m.key == SDL_SCANCODE_RETURN && alt) continue;
    mask |= 1 << m.button;
  }
  return mask;
}

static uint16_t padButtons(SDL_GameController* gc) {
  // Matched by position, not by letter: SDL's A is the bottom button, where the SNES pad has B, so
  // A and B, and X and Y, trade places.
  static const struct { SDL_GameControllerButton b; int button; } map[] = {
      {SDL_CONTROLLER_BUTTON_A, BTN_B},
      {SDL_CONTROLLER_BUTTON_B, BTN_A},
      {SDL_CONTROLLER_BUTTON_X, BTN_Y},
      {SDL_CONTROLLER_BUTTON_Y, BTN_X},
      {SDL_CONTROLLER_BUTTON_BACK, BTN_SELECT},
      {SDL_CONTROLLER_BUTTON_START, BTN_START},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, BTN_L},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, BTN_R},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, BTN_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, BTN_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, BTN_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, BTN_RIGHT},
  };
  uint16_t mask = 0;
  for (const auto& m : map)
    if (SDL_GameControllerGetButton(gc, m.b)) mask |= 1 << m.button;
  // The stick adds to the directional pad once it is pushed about halfway, as an axis runs from
  // -32768 to 32767. SDL's y grows downwards, so negative is up.
  int x = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX);
  int y = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY);
  if (x < -16000) mask |= 1 << BTN_LEFT;
  if (x > 16000) mask |= 1 << BTN_RIGHT;
  if (y < -16000) mask |= 1 << BTN_UP;
  if (y > 16000) mask |= 1 << BTN_DOWN;
  return mask;
}

static uint16_t rawPlayer(int player) {
  bool kb;
  int slot;
  controls_resolve(player, &kb, &slot);
  uint16_t mask = kb ? keyboardButtons() : 0;
  if (slot >= 0 && slot < CONTROLS_SLOTS && g_pads[slot]) mask |= padButtons(g_pads[slot]);
  return mask;
}

uint16_t controls_player(int player) { return controls_clean(rawPlayer(player)); }

// Cleaned after joining, because two clean masks can still clash: left from one player and right
// from the other cancel out.
uint16_t controls_everything() { return controls_clean(rawPlayer(0) | rawPlayer(1)); }

void controls_closeAll() {
  for (auto*& p : g_pads) {
    if (p) SDL_GameControllerClose(p);
    // An emptied slot reads as no controller, and a second call finds nothing left to close.
    p = nullptr;
  }
}
