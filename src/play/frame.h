#pragma once
// The shell's operations on the machine: creating it from the accepted ROM,
// running one frame under a hook, joypad buttons, the work-RAM hash, battery
// RAM files and screenshots.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cpu.h"

struct Snes;
struct SDL_Window;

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
// 32-bit FNV-1a over the 128 KiB of work RAM in address order.
uint32_t ramHash(const Snes* snes);
// ---- battery RAM (battery.cpp) ----
// "qvz3.srm" beside the executable.
bool sramPath(char* out, int size);
// An advisory lock on "qvz3.lock" beside the executable for the life of the
// process (taken through a read-only open where the file cannot be written,
// and never kept by a forked child). False when this copy must not write the
// battery file: another copy holds the lock, or it cannot be taken at all;
// notice then receives what to tell the player. sramUnlockFolder lets go
// (before the program starts itself again, and before the last box).
bool sramLockFolder(char* notice, size_t noticeSize);
void sramUnlockFolder();
// Opens the executable's folder and keeps it open: the battery file is read
// and written through it, also once the folder is renamed. A file of the
// wrong size is left alone and remembered for saveSram; a path that is no
// file (a folder, a link to one, a loop of links) is never written.
void loadSram(Snes* snes);
// What the player must be told as the game starts about the battery file
// loadSram found (one it could not use, a link that leads to no file); ""
// when nothing.
std::string sramStartNote();
// What the player must be told during play, once (saving stopped); "" when
// nothing.
std::string sramTakePlayNote();
// A few words for the window's title while the saves do not go where they
// belong ("" when they do).
std::string sramTitleNote();
// Removes what a rescue write in the home folder left in a process that
// did not end.
void sramRemoveStaleRescues();
// The same beside the file a battery file that is a link leads to (by the
// copy that holds the folder's lock).
void sramRemoveStaleLinkedTemps();
// Moves a file that loadSram could not use aside ("qvz3.srm.bad", never over
// an earlier one), and so a file whose bytes changed on disk since they were
// loaded or written, then writes the battery RAM; in a folder that was
// removed, to a file of its own in the home folder. note receives what the
// user must be told (the move, where the saves went, a failure with the
// path, also those of the periodic saves unless a later save succeeded);
// empty when nothing. False when the battery RAM could not be written.
bool saveSram(Snes* snes, char* note, size_t noteSize);
// Called once a pass of the play loop: looks at the battery RAM every
// SRAM_LOOK_MS and writes it once the game changed it and then left it alone
// for SRAM_SETTLE_MS, so a crash or a power cut loses little.
constexpr uint32_t SRAM_LOOK_MS = 1000;
constexpr uint32_t SRAM_SETTLE_MS = 3000;
void sramTick(Snes* snes, uint32_t nowMs);
// The machine was put back to an earlier state (a host's join): when the
// battery file was written after that state was taken, the battery RAM the
// machine went back to is older than the file and is not written over it
// until the game changes it again.
void sramRewound(Snes* snes);
// Tag of the screenshot folder "build/shots_<tag>/".
extern const char* g_shotTag;
void saveShot(Snes* snes, uint32_t frame);

// ---- the game window ----
// The picture is 512 x 448 (the visible lines), shown at twice that size
// when the display has room; the menu bar sits above it.
constexpr int PICTURE_W = 512, PICTURE_H = 448;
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
