#pragma once
// Dsp: the S-DSP. Eight voices decode BRR samples from audio RAM, resample
// them with gaussian interpolation, shape them with ADSR or GAIN envelopes
// and feed the main and echo mixes; the echo runs through an 8-tap FIR. One
// stereo frame every 32 APU cycles goes into a 1,024-frame ring.

#include <cstdint>

struct Apu;
struct StateHandler;

struct DspChannel {
  uint16_t pitch;         // 14 bits, 0x1000 = the sample's own rate
  uint16_t pitchCounter;  // bits 0-11 fraction, 12-14 whole samples
  bool pitchModulation;
  // the last 12 decoded samples, each times 2, and again at i + 12, so that
  // the interpolation reads its four in a row; the saved state holds the
  // first 12
  int16_t decodeBuffer[24];
  uint8_t bufferOffset;      // 0, 4 or 8
  uint8_t srcn;
  uint16_t decodeOffset;  // current 9-byte BRR block
  uint8_t blockOffset;    // 1, 3, 5, 7
  uint8_t brrHeader;
  bool useNoise;
  uint8_t startDelay;   // 5 when keyed on, counting down to 0
  uint8_t adsrRates[4];  // attack, decay, sustain, gain
  uint8_t adsrState;     // 0 attack, 1 decay, 2 sustain, 3 release
  uint8_t sustainLevel;
  uint8_t gainSustainLevel;
  bool useGain;
  uint8_t gainMode;  // 0 linear dec, 1 exponential dec, 2 linear inc, 3 bent inc
  bool directGain;
  uint16_t gainValue;
  uint16_t preclampGain;
  uint16_t gain;  // 0-0x7FF
  bool keyOn;
  bool keyOff;
  int16_t sampleOut;
  int8_t volumeL;
  int8_t volumeR;
  bool echoEnable;
};

struct Dsp {
  Apu* apu;
  uint8_t ram[0x80];  // register file as written
  DspChannel channel[8];
  uint16_t counter;  // global rate counter, 0x7800 down to 0
  uint16_t dirPage;
  bool evenCycle;
  bool mute;
  bool reset;
  int8_t masterVolumeL;
  int8_t masterVolumeR;
  int16_t sampleOutL;
  int16_t sampleOutR;
  int16_t echoOutL;
  int16_t echoOutR;
  int16_t noiseSample;
  uint8_t noiseRate;
  bool echoWrites;
  int8_t echoVolumeL;
  int8_t echoVolumeR;
  int8_t feedbackVolume;
  uint16_t echoBufferAdr;
  uint16_t echoDelay;
  uint16_t echoLength;
  uint16_t echoBufferIndex;
  uint8_t firBufferIndex;
  int8_t firValues[8];
  // the last eight echo samples, each twice (at i and i + 8), so that the
  // taps read one straight run; the saved state holds the first eight
  int16_t firBufferL[16];
  int16_t firBufferR[16];
  int16_t sampleBuffer[0x800];  // 1,024 stereo frames, left then right
  uint16_t sampleOffset;        // frames written since reset, free running
};

// lifecycle
Dsp* dsp_init(Apu* apu);
void dsp_free(Dsp* dsp);
void dsp_reset(Dsp* dsp);

// register file ($00-$7F)
uint8_t dsp_read(Dsp* dsp, uint8_t adr);
void dsp_write(Dsp* dsp, uint8_t adr, uint8_t val);

// one stereo sample: voices, echo, rate counter, noise, ring
void dsp_cycle(Dsp* dsp);
// n samples, as n calls of dsp_cycle, for a stretch in which nothing else
// touches the S-DSP's registers or audio RAM (a skipped wait of the SPC700)
void dsp_runSamples(Dsp* dsp, uint32_t n);

// the last video frame's worth of samples (534 NTSC, 641 PAL) stretched to
// samplesPerFrame stereo frames in sampleData; nothing when < 1
void dsp_getSamples(Dsp* dsp, int16_t* sampleData, int samplesPerFrame);

// serialization (681 bytes)
void dsp_handleState(Dsp* dsp, StateHandler* sh);

// tables exposed for their tests
extern const int16_t dsp_gaussValues[512];
extern const uint16_t dsp_rateValues[32];
extern const uint16_t dsp_rateOffsets[32];
