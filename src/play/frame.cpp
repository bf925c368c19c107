// Machine operations shared by the play loop and the developer modes.
#include "frame.h"

#include <SDL.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "apu.h"
#include "audio.h"
#include "bot.h"
#include "dsp.h"
#include "battery.h"
#include "files.h"
#include "ppu.h"
#include "rc_runtime.h"
#include "romfile.h"
#include "snes.h"

// Creates and runs the emulated machine, feeds its joypads, places the game window and writes
// screenshots and coverage lists. The machine helpers need g_rom set before newSnes, and pass the
// Snes pointer on from there. Window placement measures the borders and the display first, then
// leaves the arithmetic to windowFit, which calls no SDL. Both file writers reach their folder
// through the descriptor from baseFd, which they borrow and leave open, closing only what they
// open themselves.
const char* g_shotTag = "run";
uint8_t* g_rom;

Snes* newSnes() {
  Snes* snes = snes_init();
  if (!snes || !snes_loadRom(snes, g_rom, (int)ROM_SIZE)) exit(1);
  // saveShot reads the picture as RGBX8888, so the two formats have to change together.
  snes_setPixelFormat(snes, pixelFormatRGBX);
  return snes;
}

OwnedSnes::~OwnedSnes() { snes_free(snes); }

void runFrame(Snes* snes, CpuExecHook hook) {
  cpu_execHook = hook;
  snes_runFrame(snes);
  // The hook is a global, so it is cleared again to keep it from firing in frames run without one.
  cpu_execHook = nullptr;
}

void applyButtons(Snes* snes, int player, uint16_t mask) {
  // Each of the 12 buttons is set either way, so one missing from the mask is released; bits 12 to
  // 15 are ignored.
  for (int b = 0; b < 12; b++) snes_setButtonState(snes, player, b, (mask >> b) & 1);
}

void applyBot(Snes* snes, uint32_t frame) {
  // The bot keeps a random state that moves on as it is asked, so a repeatable run needs the same
  // frames in the same order.
  uint16_t mask = botButtons(frame);
  applyButtons(snes, 1, mask);
  applyButtons(snes, 2, mask);
}

// A usable area of 1366 x 768 with a 30-pixel title bar and a menu bar of 20 leaves 738 lines: k =
// min(170, 102) = 102, so the client area is 816 x 734 at (275, 32).
WindowRect windowFit(WindowRect usable, WindowBorders frame, int bar) {
  int availW = usable.w - frame.left - frame.right;
  int availH = usable.h - frame.top - frame.bottom;
  int w = 2 * PICTURE_W, h = 2 * PICTURE_H + bar;
  if (w > availW || h > availH) {
    // 512:448 is 8:7; whole steps keep the shape exact.
    int k = std::min(availW / 8, (availH - bar) / 7);
    // Keeps the size positive on a tiny area, even though the window then may not fit.
    k = std::max(k, 1);
    w = 8 * k;
    h = 7 * k + bar;
  }
  return {usable.x + frame.left + (availW - w) / 2, usable.y + frame.top + (availH - h) / 2, w, h};
}

WindowBorders windowBorders(SDL_Window* win) {
  WindowBorders frame{0, 0, 0, 0};
  if (SDL_GetWindowBordersSize(win, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0)
    frame = {0, 0, 0, 0};
  return frame;
}

bool usableArea(int display, WindowRect* out) {
  SDL_Rect a;
  // The whole display is asked for only when the usable area is refused.
  if (SDL_GetDisplayUsableBounds(display, &a) != 0 && SDL_GetDisplayBounds(display, &a) != 0) return false;
  *out = {a.x, a.y, a.w, a.h};
  return true;
}

WindowBorders placeWindow(SDL_Window* win, int bar) {
  WindowBorders frame = windowBorders(win);
  WindowRect area;
  // SDL answers a negative index when it cannot tell the display; the first one is used then.
  if (!usableArea(std::max(SDL_GetWindowDisplayIndex(win), 0), &area)) {
    // No display to measure: the size the picture wants.
    SDL_SetWindowSize(win, 2 * PICTURE_W, 2 * PICTURE_H + bar);
    return frame;
  }
  WindowRect r = windowFit(area, frame, bar);
  SDL_SetWindowSize(win, r.w, r.h);
  SDL_SetWindowPosition(win, r.x, r.y);
  return frame;
}

void saveShot(Snes* snes, uint32_t frame) {
  // Static because the surface made below only points at these pixels, and a whole frame is large
  // for the stack.
  static uint8_t pixels[ppu_outputPitch * ppu_outputHeight];
  snes_setPixels(snes, pixels);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, ppu_outputWidth, ppu_outputHeight, 32, ppu_outputPitch,
                                                      SDL_PIXELFORMAT_RGBX8888);
  if (!s) return;
  char name[32];
  snprintf(name, sizeof name, "f%06u.bmp", frame);
  const std::string folder = std::string("build/shots_") + g_shotTag;
  const std::string path = sramFolders().base + folder + "/" + name;
  // A new file in place of whatever holds the name (never written through),
  // in the folder reached from the game's folder held since the start.
  const int base = baseFd(sramFolders());
  int dir = base >= 0 ? openFolderAt(base, folder.c_str(), nullptr, 0) : -1;
  int fd = dir >= 0 ? createReplacingAt(dir, name, 0666) : -1;
  // The new file's descriptor stays valid without its folder's.
  if (dir >= 0) close(dir);
  FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!f && fd >= 0) close(fd);
  // Ownership passes from fd to f to rw, and SDL_SaveBMP_RW closes rw; each failed step closes
  // what the step before had opened.
  SDL_RWops* rw = f ? SDL_RWFromFP(f, SDL_TRUE) : nullptr;
  if (!rw && f) fclose(f);
  if (!rw || SDL_SaveBMP_RW(s, rw, 1) != 0) {
    // The folders are not created: say once which one is missing, or the
    // run would end without a word and without pictures.
    static const char* told[8];
    // The tags are kept as pointers, so a tag's string must live as long as the program. After
    // eight different tags, further failures are silent.
    static int toldCount;
    bool known = false;
    for (int i = 0; i < toldCount; i++) known = known || !strcmp(told[i], g_shotTag);
    if (!known && toldCount < 8) {
      told[toldCount++] = g_shotTag;
      const std::string shown = sramFolders().base + folder;
      // This check only picks the message; the failure has already happened.
      struct stat st;
      if (stat(shown.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        printf("no screenshots: the folder %s/ does not exist\n", shown.c_str());
      else
        printf("no screenshots: can't write %s\n", path.c_str());
    }
  }
  SDL_FreeSurface(s);
}

void rs_init(Resampler* rs, Snes* snes, int outRate) {
  rs_initRing(rs, snes->apu->dsp->sampleOffset, outRate);
}

// The count is read afresh on each pull, which is how the resampler learns of new frames.
int rs_pull(Resampler* rs, Snes* snes, double ratio, int16_t* out, int maxOut) {
  const Dsp* dsp = snes->apu->dsp;
  return rs_pullRing(rs, dsp->sampleBuffer, dsp->sampleOffset, ratio, out, maxOut);
}

bool writeCoverageList(const char* kind, char* path, size_t pathSize, char* why, size_t whySize) {
  char name[64];
  snprintf(name, sizeof name, "%s_%u.txt", kind, (unsigned)time(nullptr));
  // Filled in before anything can fail, so the caller can name the file in its message.
  snprintf(path, pathSize, "%scoverage/%s", sramFolders().base, name);
  if (baseFd(sramFolders()) < 0) {
    snprintf(why, whySize, "%s", baseProblem(sramFolders()));
    return false;
  }
  int dir = openFolderAt(baseFd(sramFolders()), "coverage", why, whySize);
  if (dir < 0) return false;
  covWriteAt(dir, name, path);
  close(dir);
  return true;
}
