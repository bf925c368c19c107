#pragma once
// Audio: the resampler from the S-DSP's 32,040 Hz sample ring to the output
// device rate (4-point cubic Hermite, optionally through an approximation of
// the console's DAC output filter) and the WAV header of the captures.

#include <cstddef>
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

// Sound for the time no frame makes any (a frame waiting for the online
// partner), so that a held game does not click: a stretch of what played
// just before, starting where it joins the end, repeated and fading out over
// SF_FADE_FRAMES; the next frame takes over over SF_CROSSFADE frames.
constexpr int SF_HISTORY = 2048;    // stereo frames kept of what was queued
constexpr int SF_MIN_PERIOD = 240;  // the stretch repeated: 5 to 25 ms at 48 kHz
constexpr int SF_MAX_PERIOD = 1200;
constexpr int SF_MATCH = 48;        // frames compared to find where it starts
constexpr int SF_FADE_FRAMES = 9600;
constexpr int SF_CROSSFADE = 64;

struct SoundFill {
  int16_t hist[SF_HISTORY * 2];     // the last frames queued (a ring)
  uint32_t end;                     // running count of the frames queued
  int16_t loop[SF_MAX_PERIOD * 2];  // the stretch being repeated
  int period;                       // its length, 0 when the last frames were the game's
  uint32_t into;                    // frames of fill since the game's last
  uint64_t filled;                  // frames of fill in all
};

void sf_init(SoundFill* f);
// A frame's sound of n stereo frames, in place, before it is queued: after a
// fill it takes over from it.
void sf_frame(SoundFill* f, int16_t* samples, int n);
// count stereo frames of fill into out.
void sf_fill(SoundFill* f, int16_t* out, int count);

// 44-byte RIFF header of 16-bit stereo PCM with the given frame count.
void wavHeaderRate(uint8_t out[44], uint32_t frames, uint32_t rate);

// The audio queue's line over one span of play: the lowest the queue was,
// its target, and the rates of the span. The machine ran `played` frames in
// it; its frame count moved `moved` (less, when the game went back to an
// earlier state, as a host's does when a guest joins): the video rate counts
// the frames played, and a going back is named by its frames.
struct QueueSpan {
  int lowest;       // output frames
  int rate;         // output frames a second
  double target;    // output frames
  double seconds;
  uint64_t played;  // machine frames run
  int64_t moved;    // how far the machine's frame count moved
  uint64_t sent;    // output frames queued
};
void audio_queueLine(const QueueSpan& s, char* out, size_t size);

// The spans of the audio queue's line: the lowest the queue was, the output
// frames queued, and where the span began.
struct SoundReport {
  int minQueued = 0x40000000;
  uint64_t sent = 0, sent0 = 0, t0 = 0;
  uint32_t vfs = 0;      // the machine's frame count at the span's start
  uint64_t played0 = 0;  // the machine frames played before it
};
// A frame's sound goes out with `queued` output frames waiting, after
// `frame` frames of the loop: every 600th ends a span and writes its line
// into out (true). played: the machine frames the loop's runs took it on;
// machineFrames: the machine's own count (which a reset or a loaded state
// moves); now and freq: the performance counter and its rate.
bool audio_report(SoundReport* r, int queued, uint32_t frame, uint64_t played, uint32_t machineFrames, uint64_t now,
                  uint64_t freq, int rate, double target, char* out, size_t size);
