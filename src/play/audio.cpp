// Resampler and WAV header (the parts that need no machine).
#include "audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Symmetric 7-tap approximation of the console's DAC output filter; the taps
// sum to 0.999998, so a constant comes out one step nearer zero.
static const double zohTaps[7] = {0.005946, -0.016621, 0.074294, 0.87276,
                                  0.074294, -0.016621, 0.005946};

// Frames count as new only from the ring's present count; with the difference starting at 5, one
// more source frame is enough for the first output.
void rs_initRing(Resampler* rs, uint16_t sampleOffset, int outRate) {
  // write - read must exceed 5 before anything is produced, so that every
  // filter tap reads a frame the S-DSP has already written.
  rs->read = 5;
  rs->write = 10;
  rs->lastOffset = sampleOffset;
  rs->frac = 0;
  // For a 48,000 Hz device this is 0.6675 source frames per output frame.
  rs->step = 32040.0 / outRate;
  rs->console = true;
}

static inline double sampleAt(const int16_t* ring, uint16_t pos, int ch) {
  // The mask wraps the position only because the ring's length is a power of two; 1024 also
  // divides 65536, so the 16-bit count can overflow without a jump in the ring.
  return ring[2 * (pos & (RS_RING_FRAMES - 1)) + ch];
}

static inline double filtered(const int16_t* ring, uint16_t pos, int ch) {
  double sum = 0;
  for (int k = 0; k < 7; k++) sum += zohTaps[k] * sampleAt(ring, (uint16_t)(pos + k - 3), ch);
  return sum;
}

// The Catmull-Rom cubic: it gives y1 at t = 0 and y2 at t = 1, with y0 and y3 shaping the slopes
// there. The ramp 0, 1, 2, 3 at t = 0.5 gives 1.5.
static inline double hermite(double y0, double y1, double y2, double y3, double t) {
  double c1 = 0.5 * (y2 - y0);
  double c2 = y0 - 2.5 * y1 + 2 * y2 - 0.5 * y3;
  double c3 = 0.5 * (y3 - y0) + 1.5 * (y1 - y2);
  return ((c3 * t + c2) * t + c1) * t + y1;
}

// The limits come before the cast, since converting an out-of-range double to int16_t is
// undefined; the cast drops the fraction towards zero.
static inline int16_t clamp16(double v) { return v > 32767 ? 32767 : v < -32768 ? -32768 : (int16_t)v; }

int rs_pullRing(Resampler* rs, const int16_t* ring, uint16_t sampleOffset, double ratio,
                int16_t* out, int maxOut) {
  // The 16-bit difference survives a wrap of the ring's count: from 65530 to 4 is 10 new frames.
  // It holds as long as fewer than 65536 frames pass between two pulls.
  rs->write += (uint16_t)(sampleOffset - rs->lastOffset);
  rs->lastOffset = sampleOffset;
  // A reader left too far behind skips its oldest frames. At 900 behind, the earliest filter tap
  // is 904 back, still inside the 1024 frames the writer has not yet overwritten.
  if (rs->write - rs->read > RS_MAX_BACKLOG) rs->read = rs->write - RS_MAX_BACKLOG;
  if (maxOut <= 0) return 0;
  double inc = rs->step * ratio;
  int n = 0;
  // read and write are running counts that wrap after 2^32 source frames:
  // only their difference means anything.
  while (rs->write - rs->read > 5) {
    // With a difference of 6, the last Hermite point is base + 2 and its last tap base + 5, which
    // is the newest frame written.
    uint16_t base = (uint16_t)(sampleOffset - (rs->write - rs->read));
    for (int ch = 0; ch < 2; ch++) {
      double y[4];
      for (int j = 0; j < 4; j++) {
        uint16_t pos = (uint16_t)(base + j - 1);
        y[j] = rs->console ? filtered(ring, pos, ch) : sampleAt(ring, pos, ch);
      }
      out[2 * n + ch] = clamp16(hermite(y[0], y[1], y[2], y[3], rs->frac));
    }
    rs->frac += inc;
    // A loop, because a step above 1 passes several source frames at once: at 16,000 Hz the step
    // is 2.0025.
    while (rs->frac >= 1) {
      rs->frac -= 1;
      rs->read += 1;
    }
    // A full output stops here with read and frac already moved on, so the next pull continues
    // without a gap.
    if (++n == maxOut) break;
  }
  return n;
}

void sf_init(SoundFill* f) { memset(f, 0, sizeof *f); }

// SF_HISTORY divides 2^32, so an index that wraps, even below zero while little has been queued,
// still finds its slot.
static int16_t histAt(const SoundFill* f, uint32_t i, int ch) { return f->hist[2 * (i % SF_HISTORY) + ch]; }

static void remember(SoundFill* f, int16_t left, int16_t right) {
  f->hist[2 * (f->end % SF_HISTORY)] = left;
  f->hist[2 * (f->end % SF_HISTORY) + 1] = right;
  f->end++;
}

// The fill's frame k after its start, both channels, faded.
static void fillAt(const SoundFill* f, uint32_t k, double* left, double* right) {
  // Halfway, at k = 4800, the gain is 0.5; from 9600 on the fill is silence.
  const double gain = k >= (uint32_t)SF_FADE_FRAMES ? 0 : 1 - (double)k / SF_FADE_FRAMES;
  const int i = (int)(k % (uint32_t)f->period);
  *left = f->loop[2 * i] * gain;
  *right = f->loop[2 * i + 1] * gain;
}

// The length of past sound whose repetition continues the sound as it
// ended: the one whose last SF_MATCH frames before its start are most like
// the last SF_MATCH frames queued.
static int bestPeriod(const SoundFill* f) {
  int best = SF_MIN_PERIOD;
  double bestDiff = -1;
  for (int p = SF_MIN_PERIOD; p <= SF_MAX_PERIOD; p++) {
    double diff = 0;
    // The sum only grows, so a candidate is dropped once it reaches the best so far. The furthest
    // frame read is 1200 + 48 back, well within the history.
    for (int k = 1; k <= SF_MATCH && (bestDiff < 0 || diff < bestDiff); k++)
      for (int ch = 0; ch < 2; ch++) {
        const double d = histAt(f, f->end - k, ch) - histAt(f, f->end - p - k, ch);
        diff += d * d;
      }
    // Strictly less, so equal matches keep the shortest period; pure silence gives SF_MIN_PERIOD.
    if (bestDiff < 0 || diff < bestDiff) {
      bestDiff = diff;
      best = p;
    }
  }
  return best;
}

void sf_frame(SoundFill* f, int16_t* samples, int n) {
  if (f->period) {
    for (int i = 0; i < n && i < SF_CROSSFADE; i++) {
      double left, right;
      // The fill goes on from where sf_fill stopped, so the first mixed frame is 64 parts fill to
      // 1 part game.
      fillAt(f, f->into + i, &left, &right);
      const double w = (i + 1.0) / (SF_CROSSFADE + 1);
      samples[2 * i] = clamp16(left * (1 - w) + samples[2 * i] * w);
      samples[2 * i + 1] = clamp16(right * (1 - w) + samples[2 * i + 1] * w);
    }
    f->period = 0;
  }
  // Remembered after the mixing, so the history holds what is really queued and a later fill joins
  // on to that.
  for (int i = 0; i < n; i++) remember(f, samples[2 * i], samples[2 * i + 1]);
}

void sf_fill(SoundFill* f, int16_t* out, int count) {
  // Later calls during the same wait skip this and carry on with the stretch and the fade already
  // begun.
  if (!f->period) {
    f->period = bestPeriod(f);
    f->into = 0;
    // Copied out, oldest frame first, before the loop below writes to the history: a long fill
    // would otherwise overwrite the stretch it repeats.
    for (int i = 0; i < f->period; i++)
      for (int ch = 0; ch < 2; ch++) f->loop[2 * i + ch] = histAt(f, f->end - f->period + i, ch);
  }
  for (int k = 0; k < count; k++, f->into++) {
    double left, right;
    fillAt(f, f->into, &left, &right);
    out[2 * k] = clamp16(left);
    out[2 * k + 1] = clamp16(right);
    remember(f, out[2 * k], out[2 * k + 1]);
  }
  f->filled += (uint64_t)count;
}

// Byte by byte, so the header is little-endian on any host.
static void put16(uint8_t* p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
static void put32(uint8_t* p, uint32_t v) {
  put16(p, (uint16_t)v);
  put16(p + 2, (uint16_t)(v >> 16));
}

void wavHeaderRate(uint8_t out[44], uint32_t frames, uint32_t rate) {
  // Two channels of two bytes each. The sizes fit their 32-bit fields up to 1,073,741,814 frames.
  uint32_t bytes = frames * 4;
  memcpy(out, "RIFF", 4);
  // The size leaves out the first 8 bytes of the 44: one second at 48,000 Hz gives 192,000 + 36.
  put32(out + 4, bytes + 36);
  memcpy(out + 8, "WAVEfmt ", 8);
  put32(out + 16, 16);
  put16(out + 20, 1);
  put16(out + 22, 2);
  put32(out + 24, rate);
  put32(out + 28, rate * 4);
  put16(out + 32, 4);
  put16(out + 34, 16);
  memcpy(out + 36, "data", 4);
  put32(out + 40, bytes);
}

void audio_queueLine(const QueueSpan& s, char* out, size_t size) {
  // A span of no length reports rates of 0 instead of dividing by zero.
  const double secs = s.seconds > 0 ? s.seconds : 0;
  const double vfps = secs > 0 ? s.played / secs : 0, sps = secs > 0 ? s.sent / secs : 0;
  const int n = snprintf(out, size, "audio queue: lowest %d (%.1f ms), target %.0f | %.3f video fps, %.1f samples/s",
                         s.lowest, s.lowest * 1000.0 / s.rate, s.target, vfps, sps);
  // 600 frames played while the count moved by 540 means 60 went back. The addition is written
  // only if the first part fitted whole.
  const int64_t back = static_cast<int64_t>(s.played) - s.moved;
  if (back > 0 && n >= 0 && static_cast<size_t>(n) < size)
    snprintf(out + n, size - n, "; the game went back %lld frames", static_cast<long long>(back));
}

bool audio_report(SoundReport* r, int queued, uint32_t frame, uint64_t played, uint32_t machineFrames, uint64_t now,
                  uint64_t freq, int rate, double target, char* out, size_t size) {
  // The figures of the first report count from here, not from 0.
  if (!r->t0) {
    r->t0 = now;
    r->sent0 = r->sent;
    r->vfs = machineFrames;
    r->played0 = played;
  }
  r->minQueued = std::min(r->minQueued, queued);
  if (frame % 600 != 0) return false;
  // The signed cast turns a count that fell from 1000 to 940 into -60.
  const QueueSpan span{r->minQueued, rate, target, (double)(now - r->t0) / (double)freq, played - r->played0,
                       (int32_t)(machineFrames - r->vfs), r->sent - r->sent0};
  audio_queueLine(span, out, size);
  // Higher than a real queue, so the next call's figure becomes the new lowest.
  r->minQueued = 0x40000000;
  r->t0 = now;
  r->sent0 = r->sent;
  r->vfs = machineFrames;
  r->played0 = played;
  return true;
}
