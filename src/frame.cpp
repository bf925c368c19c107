// Machine operations shared by the play loop and the developer modes.
#include "frame.h"

#include <SDL.h>

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu.h"
#include "audio.h"
#include "dsp.h"
#include "fnv.h"
#include "shell.h"
#include "snes.h"

// Drives the emulated machine for its callers: creates it, runs it, feeds it buttons and takes
// memory hashes, pictures and sound from it. Battery RAM spans two calls: loadSram records in
// g_sramRefused and g_sramWhy that a file was there but unusable, and saveSram reads both to move
// that file aside before writing, so loadSram has to come first. Window placement stands apart
// from the machine: placeWindow measures the borders and the display, windowFit computes the
// rectangle from those numbers alone, and placeWindow applies it.
const char* g_shotTag = "run";

Snes* newSnes() {
  Snes* snes = snes_init();
  if (!snes || !snes_loadRom(snes, g_rom, (int)ROM_SIZE)) exit(1);
  snes_setPixelFormat(snes, pixelFormatRGBX);
  return snes;
}

void runFrame(Snes* snes, CpuExecHook hook) {
  // The hook is a global, so it is taken out again after the frame; left in, it would stay in
  // force for later runs that asked for none.
  cpu_execHook = hook;
  snes_runFrame(snes);
  cpu_execHook = nullptr;
}

void applyButtons(Snes* snes, int player, uint16_t mask) {
  // Bit b of mask is button b. Released buttons are sent too, or one once pressed would stay down:
  // mask 0x009 presses 0 and 3 and releases the other ten.
  for (int b = 0; b < 12; b++) snes_setButtonState(snes, player, b, (mask >> b) & 1);
}

void applyBot(Snes* snes, uint32_t frame) {
  uint16_t mask = botButtons(frame);
  applyButtons(snes, 1, mask);
  applyButtons(snes, 2, mask);
}

uint32_t ramHash(const Snes* snes) { return fnv1a32(snes->ram, sizeof snes->ram); }

bool sramPath(char* out, int size) { return basePath(out, (size_t)size, "qvz3.srm"); }

namespace {

// A "qvz3.srm" that was there at start but could not be used. It holds the
// player's saved games as far as we know, so it is moved aside before the
// first write instead of being replaced.
bool g_sramRefused;
char g_sramWhy[160];

// The first of "<path>.bad", "<path>.bad2", ... that does not exist.
bool freeBadName(const char* path, char* out, size_t size) {
  for (int i = 1; i < 1000; i++) {
    int n = i == 1 ? snprintf(out, size, "%s.bad", path) : snprintf(out, size, "%s.bad%d", path, i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    // lstat looks at the name itself, so a link whose target is gone still counts as taken. Only
    // ENOENT means free: after another error, such as a folder that can't be searched, the name
    // may well exist.
    if (lstat(out, &st) != 0 && errno == ENOENT) return true;
  }
  return false;
}

}  // namespace

void loadSram(Snes* snes) {
  g_sramRefused = false;
  char path[1200];
  if (!sramPath(path, sizeof path)) return;
  char why[128];
  FILE* f = openRegularFile(path, why, sizeof why);
  if (!f) {
    struct stat st;
    // stat follows links, so a link to a missing file counts as no saved games. Any other failure
    // to open is a refusal, which makes saveSram move the file aside first.
    if (stat(path, &st) != 0 && errno == ENOENT) return;  // no saved games yet
    g_sramRefused = true;
    snprintf(g_sramWhy, sizeof g_sramWhy, "%s", why);
    printf("%s: %s; the file is not used and is kept\n", path, why);
    return;
  }
  // Its own buffer: the cartridge RAM of this game is at most 128 KiB. One
  // byte more tells a longer file from one of exactly that size.
  static uint8_t buf[0x20001];
  size_t n = fread(buf, 1, sizeof buf, f);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "it could not be read");
  } else if (n > 0x20000) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "more than 131072 bytes, not the size of this game's battery RAM");
  } else if (!snes_loadBattery(snes, buf, (int)n)) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "%zu bytes, not the size of this game's battery RAM", n);
  } else {
    return;
  }
  g_sramRefused = true;
  printf("%s: %s; the file is not used and is kept\n", path, g_sramWhy);
}

bool saveSram(Snes* snes, char* note, size_t noteSize) {
  if (noteSize) note[0] = 0;
  // With a null buffer the call gives only the size to allocate; the second call fills the buffer.
  // A size of zero or less means nothing to save and counts as success.
  int n = snes_saveBattery(snes, nullptr);
  if (n <= 0) return true;
  char path[1200], real[1300];
  // real is the file at the end of any links. The rename works on that one, so the player's link
  // stays in place and the .bad file lands beside the real file.
  if (!sramPath(path, sizeof path) || !resolveLinks(path, real, sizeof real)) {
    snprintf(note, noteSize, "Your saved games could not be written to %sqvz3.srm (the path is too long).", g_base);
    printf("can't write %sqvz3.srm\n", g_base);
    return false;
  }
  if (g_sramRefused) {
    char bad[1320];
    struct stat st;
    if (lstat(real, &st) == 0) {
      if (!freeBadName(real, bad, sizeof bad) || rename(real, bad) != 0) {
        snprintf(note, noteSize,
                 "The battery file %s could not be used (%s), and it could not be moved aside either.\n"
                 "It was left as it is, so the saved games of this session were not written.",
                 real, g_sramWhy);
        printf("%s: could not be moved aside; this session's battery RAM is not saved\n", real);
        return false;
      }
      snprintf(note, noteSize,
               "The battery file %s could not be used (%s).\nIt was kept as %s, and a new %s was written.",
               real, g_sramWhy, bad, real);
      printf("%s: kept as %s\n", real, bad);
    }
    // Cleared once the old file is out of the way; otherwise the next save would move aside the
    // file this one writes.
    g_sramRefused = false;
  }
  uint8_t* buf = (uint8_t*)malloc((size_t)n);
  if (!buf) {
    snprintf(note, noteSize, "Your saved games could not be written to %s (out of memory).", real);
    printf("can't write %s\n", real);
    return false;
  }
  snes_saveBattery(snes, buf);
  bool ok = writeFileAtomic(path, buf, (size_t)n);
  // Taken before free, which may change errno.
  int err = errno;
  free(buf);
  if (!ok) {
    size_t used = note[0] ? strlen(note) : 0;
    snprintf(note + used, noteSize - used, "%sYour saved games could not be written to %s (%s).", used ? "\n\n" : "",
             real, strerror(err));
    printf("can't write %s (%s)\n", real, strerror(err));
  }
  return ok;
}

// Wants twice the picture plus the bar, and shrinks in steps of 8 by 7 when that does not fit
// inside the borders. For a usable area of 800x450 without borders and a bar of 20, 468 rows are
// too many, so k = min(100, 61) = 61, giving 488x447 at offset 156,1.
WindowRect windowFit(WindowRect usable, WindowBorders frame, int bar) {
  int availW = usable.w - frame.left - frame.right;
  int availH = usable.h - frame.top - frame.bottom;
  int w = 2 * PICTURE_W, h = 2 * PICTURE_H + bar;
  if (w > availW || h > availH) {
    // 512:448 is 8:7; whole steps keep the shape exact.
    int k = std::min(availW / 8, (availH - bar) / 7);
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
  if (SDL_GetDisplayUsableBounds(display, &a) != 0 && SDL_GetDisplayBounds(display, &a) != 0) return false;
  *out = {a.x, a.y, a.w, a.h};
  return true;
}

WindowBorders placeWindow(SDL_Window* win, int bar) {
  WindowBorders frame = windowBorders(win);
  WindowRect area;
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
  static uint8_t pixels[512 * 480 * 4];
  snes_setPixels(snes, pixels);
  // The surface borrows pixels instead of copying them, with rows of 2048 bytes (512 pixels of 4
  // bytes). Freeing the surface leaves the buffer alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 512, 480, 32, 2048, SDL_PIXELFORMAT_RGBX8888);
  if (!s) return;
  char path[1400];
  int n = snprintf(path, sizeof path, "%sbuild/shots_%s/f%06u.bmp", g_base, g_shotTag, frame);
  if (n > 0 && (size_t)n < sizeof path && SDL_SaveBMP(s, path) != 0) {
    // The folders are not created: say once which one is missing, or the
    // run would end without a word and without pictures.
    static const char* told[8];
    static int toldCount;
    bool known = false;
    for (int i = 0; i < toldCount; i++) known = known || !strcmp(told[i], g_shotTag);
    if (!known && toldCount < 8) {
      // Only the pointer is kept, so a tag's text must stay alive and unchanged for as long as
      // shots are taken.
      told[toldCount++] = g_shotTag;
      char dir[1300];
      snprintf(dir, sizeof dir, "%sbuild/shots_%s", g_base, g_shotTag);
      struct stat st;
      if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
        printf("no screenshots: the folder %s/ does not exist\n", dir);
      else
        printf("no screenshots: can't write %s\n", path);
    }
  }
  SDL_FreeSurface(s);
}

void rs_init(Resampler* rs, Snes* snes, int outRate) {
  rs_initRing(rs, snes->apu->dsp->sampleOffset, outRate);
}

int rs_pull(Resampler* rs, Snes* snes, double ratio, int16_t* out, int maxOut) {
  const Dsp* dsp = snes->apu->dsp;
  return rs_pullRing(rs, dsp->sampleBuffer, dsp->sampleOffset, ratio, out, maxOut);
}
