#pragma once
// The shell's operations on the machine: creating it from the accepted ROM,
// running one frame under a hook, joypad buttons, the work-RAM hash and
// screenshots.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cpu.h"

struct Snes;
struct SDL_Window;

// The accepted image the machines are made from (ROM_SIZE bytes), which
// the program read (romfile.h).
extern uint8_t* g_rom;
// The machine of a mode from g_rom; a refused image ends the process with
// status 1.
Snes* newSnes();
// A mode's machine, freed when the mode returns by any path:
// OwnedSnes snes(newSnes());
struct OwnedSnes {
  Snes* snes;
  explicit OwnedSnes(Snes* s) : snes(s) {}
  OwnedSnes(const OwnedSnes&) = delete;
  OwnedSnes& operator=(const OwnedSnes&) = delete;
  ~OwnedSnes();
  operator Snes*() const { return snes; }
  Snes* operator->() const { return snes; }
};
void runFrame(Snes* snes, CpuExecHook hook);
void applyButtons(Snes* snes, int player, uint16_t mask);
// Both ports get botButtons(frame).
void applyBot(Snes* snes, uint32_t frame);
// Tag of the screenshot folder "build/shots_<tag>/".
extern const char* g_shotTag;
void saveShot(Snes* snes, uint32_t frame);
// Writes the coverage list "<kind>_<time>.txt" into coverage/ beside the
// program, reached from the game's folder held since the start (as root, a
// link there that another user could have made is not followed). False when
// the folder cannot be opened: errno and why say why, path names the list.
bool writeCoverageList(const char* kind, char* path, size_t pathSize, char* why, size_t whySize);

// ---- the game window ----
// The picture is 512 x 448 (the visible lines, from PICTURE_TOP of the
// PPU's 512 x 480 frame), shown at twice that size when the display has
// room; the menu bar sits above it.
constexpr int PICTURE_W = 512, PICTURE_H = 448;
constexpr int PICTURE_TOP = 16;
struct WindowBorders {
  int top, left, bottom, right;  // the window manager's frame
  bool operator==(const WindowBorders&) const = default;
};
struct WindowRect {
  int x, y, w, h;  // client area, screen coordinates
};
// Client area of the game window inside a display's usable area (without
// panels and docks): 1024 x (896 + bar) when that fits with the frame, else
// the largest picture of the same 8:7 shape that does, plus the bar; centred
// in the usable area.
WindowRect windowFit(WindowRect usable, WindowBorders frame, int bar);
// A display's usable area (without panels), or its whole area where the
// system does not tell; false without a display.
bool usableArea(int display, WindowRect* out);
// The window manager's frame as far as it is known (zeros until it is).
WindowBorders windowBorders(SDL_Window* win);
// Sizes and places the window by windowFit on the display it is on, and
// returns the frame it counted with.
WindowBorders placeWindow(SDL_Window* win, int bar);
