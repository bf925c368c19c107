#pragma once
// Player controls: the keyboard and up to eight game controllers turned into
// the two console players' 12-bit joypad masks (bit 0 B ... bit 11 R).

#include <cstddef>
#include <cstdint>

union SDL_Event;

enum {
  BTN_B = 0, BTN_Y, BTN_SELECT, BTN_START, BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT,
  BTN_A, BTN_X, BTN_L, BTN_R
};

enum InputKind { SRC_AUTO = 0, SRC_KEYBOARD = 1, SRC_PAD = 2 };

struct InputSource {
  InputKind kind;
  int pad;  // controller slot 0..7 for SRC_PAD, else 0
};

constexpr int CONTROLS_SLOTS = 8;
extern InputSource g_playerInput[2];

void controls_init();
void controls_event(const SDL_Event* e);
bool controls_takeChanged();
int controls_padCount();
const char* controls_padName(int slot);
void controls_resolve(int player, bool* keyboard, int* pad);
void controls_choose(int player, InputKind kind, int pad);
void controls_toText(int player, char* buf, size_t size);
// A choice from a text that begins (after blanks and tabs) with one that
// controls_toText writes: "auto", "keyboard", or "controller" and a number
// N 1..CONTROLS_SLOTS ("controller2" too). Returns how many characters of
// the text it read, so that the caller can say what follows them is
// ignored; 0, and nothing changed, for any other text.
size_t controls_fromText(int player, const char* text);
uint16_t controls_player(int player);
uint16_t controls_everything();
// Closes every open controller (end of a mode).
void controls_closeAll();

// The resolution rule on its own: which devices a player uses, given both
// choices and which controller slots are open.
void controls_resolveWith(const InputSource choice[2], const bool open[CONTROLS_SLOTS],
                          int player, bool* keyboard, int* pad);
// Left with Right, or Up with Down, cancel each other.
uint16_t controls_clean(uint16_t mask);
