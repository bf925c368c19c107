// Machine operations shared by the play loop and the developer modes.
#include "frame.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu.h"
#include "audio.h"
#include "dsp.h"
#include "fnv.h"
#include "shell.h"
#include "snes.h"

const char* g_shotTag = "run";

Snes* newSnes() {
  Snes* snes = snes_init();
  if (!snes || !snes_loadRom(snes, g_rom, (int)ROM_SIZE)) exit(1);
  snes_setPixelFormat(snes, pixelFormatRGBX);
  return snes;
}

void runFrame(Snes* snes, CpuExecHook hook) {
  cpu_execHook = hook;
  snes_runFrame(snes);
  cpu_execHook = nullptr;
}

void applyButtons(Snes* snes, int player, uint16_t mask) {
  for (int b = 0; b < 12; b++) snes_setButtonState(snes, player, b, (mask >> b) & 1);
}

void applyBot(Snes* snes, uint32_t frame) {
  uint16_t mask = botButtons(frame);
  applyButtons(snes, 1, mask);
  applyButtons(snes, 2, mask);
}

uint32_t ramHash(const Snes* snes) { return fnv1a32(snes->ram, sizeof snes->ram); }

void saveShot(Snes* snes, uint32_t frame) {
  static uint8_t pixels[512 * 480 * 4];
  snes_setPixels(snes, pixels);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 512, 480, 32, 2048, SDL_PIXELFORMAT_RGBX8888);
  if (!s) return;
  char path[1400];
  int n = snprintf(path, sizeof path, "%sbuild/shots_%s/f%06u.bmp", g_base, g_shotTag, frame);
  if (n > 0 && (size_t)n < sizeof path) SDL_SaveBMP(s, path);
  SDL_FreeSurface(s);
}

void rs_init(Resampler* rs, Snes* snes, int outRate) {
  rs_initRing(rs, snes->apu->dsp->sampleOffset, outRate);
}

int rs_pull(Resampler* rs, Snes* snes, double ratio, int16_t* out, int maxOut) {
  const Dsp* dsp = snes->apu->dsp;
  return rs_pullRing(rs, dsp->sampleBuffer, dsp->sampleOffset, ratio, out, maxOut);
}
