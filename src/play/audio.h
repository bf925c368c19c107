#pragma once
// Audio: the resampler from the S-DSP's 32,040 Hz sample ring to the output
// device rate (4-point cubic Hermite, optionally through an approximation of
// the console's DAC output filter) and the WAV header of the captures.

#include <cstdint>

struct Snes;

constexpr int RS_RING_FRAMES = 1024;  // stereo frames in the S-DSP ring
constexpr uint32_t RS_MAX_BACKLOG = 900;

struct Resampler {
  uint32_t read;        // running count of the next source frame
  uint32_t write;       // running count of source frames produced
  uint16_t lastOffset;  // ring write count when last looked
  double frac;          // 0 <= frac < 1 between read and read + 1
  double step;          // source frames per output frame
  bool console;         // DAC filter on
};

// The ring itself: 1,024 interleaved stereo frames and the 16-bit free-running
// count of frames written into it.
void rs_initRing(Resampler* rs, uint16_t sampleOffset, int outRate);
int rs_pullRing(Resampler* rs, const int16_t* ring, uint16_t sampleOffset, double ratio,
                int16_t* out, int maxOut);

// The same on a machine's S-DSP (Dsp.sampleBuffer, Dsp.sampleOffset).
void rs_init(Resampler* rs, Snes* snes, int outRate);
int rs_pull(Resampler* rs, Snes* snes, double ratio, int16_t* out, int maxOut);

// 44-byte RIFF header of 16-bit stereo PCM with the given frame count.
void wavHeaderRate(uint8_t out[44], uint32_t frames, uint32_t rate);
