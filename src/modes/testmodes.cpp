// The test-controls mode: the controls module checked end to end with
// virtual game controllers, through to the joypad words the game reads.
#include <SDL.h>

#include <cstdio>

#include "controls.h"
#include "frame.h"
#include "modes.h"
#include "play.h"
#include "rc_runtime.h"
#include "snes.h"

namespace {

struct VirtualPad {
  SDL_Joystick* js = nullptr;
  SDL_JoystickID id = -1;
};

// The run: its two virtual controllers and the count of failed checks.
struct ControlsRun {
  VirtualPad pad1, pad2;
  int failed = 0;
};

bool attachVirtual(VirtualPad* p) {
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0);
  if (device < 0) return false;
  p->js = SDL_JoystickOpen(device);
  p->id = p->js ? SDL_JoystickInstanceID(p->js) : -1;
  return p->js != nullptr;
}

void detachVirtual(VirtualPad* p) {
  for (int i = 0; i < SDL_NumJoysticks(); i++) {
    if (SDL_JoystickGetDeviceInstanceID(i) == p->id) {
      if (p->js) SDL_JoystickClose(p->js);
      p->js = nullptr;
      SDL_JoystickDetachVirtual(i);
      return;
    }
  }
}

void passEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) controls_event(&e);
}

// One button down (or none: -1), everything else up, all six axes at 0 and
// then the given axis at value.
void padPress(VirtualPad* p, int button, int axis = -1, int value = 0) {
  for (int b = 0; b < 21; b++) SDL_JoystickSetVirtualButton(p->js, b, b == button);
  for (int a = 0; a < 6; a++) SDL_JoystickSetVirtualAxis(p->js, a, 0);
  if (axis >= 0) SDL_JoystickSetVirtualAxis(p->js, axis, (Sint16)value);
}

void bothAutomatic() {
  controls_choose(0, SRC_AUTO, 0);
  controls_choose(1, SRC_AUTO, 0);
}

void expectPlayers(ControlsRun& run, const char* text, uint16_t want1, uint16_t want2) {
  SDL_GameControllerUpdate();
  uint16_t p1 = controls_player(0), p2 = controls_player(1);
  bool ok = p1 == want1 && p2 == want2;
  run.failed += !ok;
  printf("%-58s player1=%03x player2=%03x  %s\n", text, p1, p2, ok ? "OK" : "FAIL");
}

// Mask bit i is console serial bit 15 - i.
uint16_t consoleOrder(uint16_t mask) {
  uint16_t w = 0;
  for (int i = 0; i < 12; i++)
    if (mask & (1 << i)) w |= (uint16_t)(0x8000 >> i);
  return w;
}

// SDL with only virtual controllers, the first one attached, the controls
// module started on it. False (said why) when SDL or the pad is not there.
bool startWithOnePad(ControlsRun& run) {
  SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
  onlyVirtualPads();
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
    printf("SDL init failed: %s\n", SDL_GetError());
    return false;
  }
  if (!attachVirtual(&run.pad1)) {
    printf("no virtual joystick: %s\n", SDL_GetError());
    SDL_Quit();
    return false;
  }
  controls_init();
  passEvents();
  return true;
}

// Player 2 on the pad: each of its buttons reaches the game as the console's
// joypad 2 word, in the console's bit order, and nothing reaches joypad 1.
void checkButtonsReachGame(ControlsRun& run) {
  controls_choose(1, SRC_PAD, 0);
  OwnedSnes snes(newSnes());
  for (int f = 0; f < 400; f++) runFrame(snes, hookRecomp);
  struct { const char* text; int button, axis, value; uint16_t mask; } rows[] = {
      {"pad A (bottom) -> SNES B", SDL_CONTROLLER_BUTTON_A, -1, 0, 0x001},
      {"pad B (right) -> SNES A", SDL_CONTROLLER_BUTTON_B, -1, 0, 0x100},
      {"pad X (left) -> SNES Y", SDL_CONTROLLER_BUTTON_X, -1, 0, 0x002},
      {"pad Start -> SNES Start", SDL_CONTROLLER_BUTTON_START, -1, 0, 0x008},
      {"pad D-pad right -> SNES Right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0, 0x080},
      {"left stick left -> SNES Left", -1, SDL_CONTROLLER_AXIS_LEFTX, -32768, 0x040},
  };
  for (const auto& r : rows) {
    padPress(&run.pad1, r.button, r.axis, r.value);
    SDL_GameControllerUpdate();
    uint16_t p1 = controls_player(0), p2 = controls_player(1);
    applyButtons(snes, 1, p1);
    applyButtons(snes, 2, p2);
    runFrame(snes, hookRecomp);
    uint16_t port1 = snes->portAutoRead[0], port2 = snes->portAutoRead[1];
    bool ok = p2 == r.mask && p1 == 0 && port1 == 0 && port2 == consoleOrder(r.mask);
    run.failed += !ok;
    printf("%-32s player2=%03x player1=%03x  game reads port2=%04x port1=%04x  %s\n", r.text, p2, p1, port2, port1,
           ok ? "OK" : "FAIL");
  }
}

// The second pad attached: which player each pad drives as the players'
// choices change.
void checkTwoPadChoices(ControlsRun& run) {
  if (!attachVirtual(&run.pad2)) printf("no virtual joystick: %s\n", SDL_GetError());
  passEvents();
  const char* n1 = controls_padName(0);
  const char* n2 = controls_padName(1);
  printf("controllers: 1 = %s, 2 = %s\n", n1 ? n1 : "-", n2 ? n2 : "-");
  if (controls_padCount() != 2) run.failed++;
  padPress(&run.pad1, SDL_CONTROLLER_BUTTON_A);
  if (run.pad2.js) padPress(&run.pad2, SDL_CONTROLLER_BUTTON_B);
  struct { int player; InputKind kind; int slot; const char* text; uint16_t p1, p2; } checks[] = {
      {-1, SRC_AUTO, 0, "two same pads, both automatic: pad 1 -> P1, pad 2 -> P2", 0x001, 0x100},
      {0, SRC_PAD, 1, "player 1 picks controller 2: P2 (automatic) gets pad 1", 0x100, 0x001},
      {1, SRC_PAD, 1, "player 2 picks controller 2 too: P1 back on automatic", 0x001, 0x100},
      {0, SRC_KEYBOARD, 0, "player 1 keyboard only: pad 1 unused", 0, 0x100},
      {1, SRC_KEYBOARD, 0, "player 2 takes the keyboard: P1 automatic, pad 1", 0x001, 0},
  };
  for (const auto& c : checks) {
    if (c.player < 0) bothAutomatic();
    else controls_choose(c.player, c.kind, c.slot);
    expectPlayers(run, c.text, c.p1, c.p2);
  }
}

void checkOnlineTakesBoth(ControlsRun& run) {
  controls_choose(0, SRC_PAD, 0);
  controls_choose(1, SRC_PAD, 1);
  SDL_GameControllerUpdate();
  uint16_t all = controls_everything();
  run.failed += all != 0x101;
  printf("%-58s everything=%03x          %s\n", "online: both chosen devices drive this PC's player", all,
         all == 0x101 ? "OK" : "FAIL");
}

// The players' choices written as settings text and read back.
void checkSettingsText(ControlsRun& run) {
  char t1[32], t2[32];
  controls_toText(0, t1, sizeof t1);
  controls_toText(1, t2, sizeof t2);
  bothAutomatic();
  controls_fromText(0, t1);
  controls_fromText(1, t2);
  bool same = g_playerInput[0].kind == SRC_PAD && g_playerInput[0].pad == 0 && g_playerInput[1].kind == SRC_PAD &&
              g_playerInput[1].pad == 1;
  run.failed += !same;
  printf("settings text \"%s\" / \"%s\" reads back the same: %s\n", t1, t2, same ? "OK" : "FAIL");
}

void checkAllUnplugged(ControlsRun& run) {
  detachVirtual(&run.pad2);
  passEvents();
  SDL_GameControllerUpdate();
  bool idle = controls_padCount() == 0 && controls_player(0) == 0 && controls_player(1) == 0;
  run.failed += !idle;
  printf("all controllers unplugged -> both players idle: %s\n", idle ? "OK" : "FAIL");
}

}  // namespace

int modeTestControls() {
  ControlsRun run;
  if (!startWithOnePad(run)) return 1;

  bothAutomatic();
  padPress(&run.pad1, SDL_CONTROLLER_BUTTON_A);
  expectPlayers(run, "one pad, both automatic: pad -> player 1", 0x001, 0);
  checkButtonsReachGame(run);
  checkTwoPadChoices(run);
  checkOnlineTakesBoth(run);
  detachVirtual(&run.pad1);
  passEvents();
  expectPlayers(run, "pad 1 unplugged: P2 keeps controller 2, P1 has none", 0, 0x100);
  checkSettingsText(run);
  checkAllUnplugged(run);

  if (run.failed) printf("controls test FAILED (%d)\n", run.failed);
  else printf("controls test passed\n");
  controls_closeAll();
  SDL_Quit();
  return run.failed ? 1 : 0;
}
