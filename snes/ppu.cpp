#include "ppu.h"

#include <cstdlib>
#include <cstring>

#include "statehandler.h"

// First cut: the life cycle and frame events only, so that the machine links.

Ppu* ppu_init(Snes* snes) {
  Ppu* ppu = static_cast<Ppu*>(std::malloc(sizeof(Ppu)));
  if (!ppu) return nullptr;
  ppu->snes = snes;
  ppu->pixelOutputFormat = ppu_pixelOutputFormatRGBX;
  return ppu;
}

void ppu_free(Ppu* ppu) { std::free(ppu); }

void ppu_reset(Ppu* ppu) {
  Snes* snes = ppu->snes;
  uint8_t format = ppu->pixelOutputFormat;
  std::memset(static_cast<void*>(ppu), 0, sizeof(Ppu));
  ppu->snes = snes;
  ppu->pixelOutputFormat = format;
  ppu->vramIncrement = 1;
  ppu->mosaicSize = 1;
  ppu->mosaicStartLine = 1;
  ppu->forcedBlank = true;
}

void ppu_handleState(Ppu*, StateHandler*) {}
void ppu_handleFrameStart(Ppu* ppu) {
  ppu->evenFrame = !ppu->evenFrame;
  ppu->mosaicStartLine = 1;
  ppu->timeOver = false;
  ppu->rangeOver = false;
}
void ppu_runLine(Ppu*, int) {}
bool ppu_checkOverscan(Ppu* ppu) {
  ppu->frameOverscan = ppu->overscan;
  return ppu->frameOverscan;
}
void ppu_handleVblank(Ppu* ppu) { ppu->frameInterlace = ppu->interlace; }
uint8_t ppu_read(Ppu*, uint8_t) { return 0; }
void ppu_write(Ppu*, uint8_t, uint8_t) {}
void ppu_latchHV(Ppu*) {}
void ppu_putPixels(Ppu*, uint8_t* pixels) { std::memset(pixels, 0, ppu_outputPitch * ppu_outputHeight); }
void ppu_setPixelOutputFormat(Ppu* ppu, int format) { ppu->pixelOutputFormat = format ? 1 : 0; }
