#include "dsp.h"

#include <cstdlib>
#include <cstring>

#include "statehandler.h"

Dsp* dsp_init(Apu* apu) {
  Dsp* dsp = static_cast<Dsp*>(malloc(sizeof(Dsp)));
  if (!dsp) return nullptr;
  dsp->apu = apu;
  return dsp;
}

void dsp_free(Dsp* dsp) { free(dsp); }

void dsp_reset(Dsp* dsp) {
  Apu* apu = dsp->apu;
  memset(dsp, 0, sizeof(Dsp));
  dsp->apu = apu;
  dsp->ram[0x7C] = 0xFF;
  dsp->evenCycle = dsp->mute = dsp->reset = true;
  dsp->noiseSample = 0x4000;
}

uint8_t dsp_read(Dsp* dsp, uint8_t adr) { return dsp->ram[adr & 0x7F]; }
void dsp_write(Dsp* dsp, uint8_t adr, uint8_t val) { dsp->ram[adr & 0x7F] = val; }

void dsp_cycle(Dsp* dsp) {
  dsp->sampleBuffer[(dsp->sampleOffset & 0x3FF) * 2] = 0;
  dsp->sampleBuffer[(dsp->sampleOffset & 0x3FF) * 2 + 1] = 0;
  dsp->sampleOffset++;
}

void dsp_getSamples(Dsp*, int16_t* sampleData, int samplesPerFrame) {
  if (samplesPerFrame < 1) return;
  memset(sampleData, 0, sizeof(int16_t) * 2 * samplesPerFrame);
}

void dsp_handleState(Dsp*, StateHandler*) {}
