#include "dsp.h"

#include <array>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "apu.h"
#include "snes.h"
#include "statehandler.h"

// ---- tables ---------------------------------------------------------------

// Period and phase of each envelope/noise rate against the global counter.
constexpr uint16_t dsp_rateValues[32] = {0,   2048, 1536, 1280, 1024, 768, 640, 512, 384, 320, 256,
                                     192, 160,  128,  96,   80,   64,  48,  40,  32,  24,  20,
                                     16,  12,   10,   8,    6,    5,   4,   3,   2,   1};
const uint16_t dsp_rateOffsets[32] = {0,    0,   1040, 536, 0,    1040, 536, 0,    1040, 536, 0,
                                      1040, 536, 0,    1040, 536, 0,    1040, 536, 0,    1040, 536,
                                      0,    1040, 536, 0,    1040, 536, 0,    1040, 536, 0};

// The S-DSP's gaussian interpolation table as dumped from the chip's ROM and
// published in the public hardware documentation (nocash's fullsnes lists
// the same 512 values). tests/apu checks the properties that pin it down:
// non-decreasing 0..1305, the four weights of every phase summing to
// 2047-2049, and the landmark entries.
const int16_t dsp_gaussValues[512] = {
    0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000,
    0x001, 0x001, 0x001, 0x001, 0x001, 0x001, 0x001, 0x001, 0x001, 0x001, 0x001, 0x002, 0x002, 0x002, 0x002, 0x002,
    0x002, 0x002, 0x003, 0x003, 0x003, 0x003, 0x003, 0x004, 0x004, 0x004, 0x004, 0x004, 0x005, 0x005, 0x005, 0x005,
    0x006, 0x006, 0x006, 0x006, 0x007, 0x007, 0x007, 0x008, 0x008, 0x008, 0x009, 0x009, 0x009, 0x00A, 0x00A, 0x00A,
    0x00B, 0x00B, 0x00B, 0x00C, 0x00C, 0x00D, 0x00D, 0x00E, 0x00E, 0x00F, 0x00F, 0x00F, 0x010, 0x010, 0x011, 0x011,
    0x012, 0x013, 0x013, 0x014, 0x014, 0x015, 0x015, 0x016, 0x017, 0x017, 0x018, 0x018, 0x019, 0x01A, 0x01B, 0x01B,
    0x01C, 0x01D, 0x01D, 0x01E, 0x01F, 0x020, 0x020, 0x021, 0x022, 0x023, 0x024, 0x024, 0x025, 0x026, 0x027, 0x028,
    0x029, 0x02A, 0x02B, 0x02C, 0x02D, 0x02E, 0x02F, 0x030, 0x031, 0x032, 0x033, 0x034, 0x035, 0x036, 0x037, 0x038,
    0x03A, 0x03B, 0x03C, 0x03D, 0x03E, 0x040, 0x041, 0x042, 0x043, 0x045, 0x046, 0x047, 0x049, 0x04A, 0x04C, 0x04D,
    0x04E, 0x050, 0x051, 0x053, 0x054, 0x056, 0x057, 0x059, 0x05A, 0x05C, 0x05E, 0x05F, 0x061, 0x063, 0x064, 0x066,
    0x068, 0x06A, 0x06B, 0x06D, 0x06F, 0x071, 0x073, 0x075, 0x076, 0x078, 0x07A, 0x07C, 0x07E, 0x080, 0x082, 0x084,
    0x086, 0x089, 0x08B, 0x08D, 0x08F, 0x091, 0x093, 0x096, 0x098, 0x09A, 0x09C, 0x09F, 0x0A1, 0x0A3, 0x0A6, 0x0A8,
    0x0AB, 0x0AD, 0x0AF, 0x0B2, 0x0B4, 0x0B7, 0x0BA, 0x0BC, 0x0BF, 0x0C1, 0x0C4, 0x0C7, 0x0C9, 0x0CC, 0x0CF, 0x0D2,
    0x0D4, 0x0D7, 0x0DA, 0x0DD, 0x0E0, 0x0E3, 0x0E6, 0x0E9, 0x0EC, 0x0EF, 0x0F2, 0x0F5, 0x0F8, 0x0FB, 0x0FE, 0x101,
    0x104, 0x107, 0x10B, 0x10E, 0x111, 0x114, 0x118, 0x11B, 0x11E, 0x122, 0x125, 0x129, 0x12C, 0x130, 0x133, 0x137,
    0x13A, 0x13E, 0x141, 0x145, 0x148, 0x14C, 0x150, 0x153, 0x157, 0x15B, 0x15F, 0x162, 0x166, 0x16A, 0x16E, 0x172,
    0x176, 0x17A, 0x17D, 0x181, 0x185, 0x189, 0x18D, 0x191, 0x195, 0x19A, 0x19E, 0x1A2, 0x1A6, 0x1AA, 0x1AE, 0x1B2,
    0x1B7, 0x1BB, 0x1BF, 0x1C3, 0x1C8, 0x1CC, 0x1D0, 0x1D5, 0x1D9, 0x1DD, 0x1E2, 0x1E6, 0x1EB, 0x1EF, 0x1F3, 0x1F8,
    0x1FC, 0x201, 0x205, 0x20A, 0x20F, 0x213, 0x218, 0x21C, 0x221, 0x226, 0x22A, 0x22F, 0x233, 0x238, 0x23D, 0x241,
    0x246, 0x24B, 0x250, 0x254, 0x259, 0x25E, 0x263, 0x267, 0x26C, 0x271, 0x276, 0x27B, 0x280, 0x284, 0x289, 0x28E,
    0x293, 0x298, 0x29D, 0x2A2, 0x2A6, 0x2AB, 0x2B0, 0x2B5, 0x2BA, 0x2BF, 0x2C4, 0x2C9, 0x2CE, 0x2D3, 0x2D8, 0x2DC,
    0x2E1, 0x2E6, 0x2EB, 0x2F0, 0x2F5, 0x2FA, 0x2FF, 0x304, 0x309, 0x30E, 0x313, 0x318, 0x31D, 0x322, 0x326, 0x32B,
    0x330, 0x335, 0x33A, 0x33F, 0x344, 0x349, 0x34E, 0x353, 0x357, 0x35C, 0x361, 0x366, 0x36B, 0x370, 0x374, 0x379,
    0x37E, 0x383, 0x388, 0x38C, 0x391, 0x396, 0x39B, 0x39F, 0x3A4, 0x3A9, 0x3AD, 0x3B2, 0x3B7, 0x3BB, 0x3C0, 0x3C5,
    0x3C9, 0x3CE, 0x3D2, 0x3D7, 0x3DC, 0x3E0, 0x3E5, 0x3E9, 0x3ED, 0x3F2, 0x3F6, 0x3FB, 0x3FF, 0x403, 0x408, 0x40C,
    0x410, 0x415, 0x419, 0x41D, 0x421, 0x425, 0x42A, 0x42E, 0x432, 0x436, 0x43A, 0x43E, 0x442, 0x446, 0x44A, 0x44E,
    0x452, 0x455, 0x459, 0x45D, 0x461, 0x465, 0x468, 0x46C, 0x470, 0x473, 0x477, 0x47A, 0x47E, 0x481, 0x485, 0x488,
    0x48C, 0x48F, 0x492, 0x496, 0x499, 0x49C, 0x49F, 0x4A2, 0x4A6, 0x4A9, 0x4AC, 0x4AF, 0x4B2, 0x4B5, 0x4B7, 0x4BA,
    0x4BD, 0x4C0, 0x4C3, 0x4C5, 0x4C8, 0x4CB, 0x4CD, 0x4D0, 0x4D2, 0x4D5, 0x4D7, 0x4D9, 0x4DC, 0x4DE, 0x4E0, 0x4E3,
    0x4E5, 0x4E7, 0x4E9, 0x4EB, 0x4ED, 0x4EF, 0x4F1, 0x4F3, 0x4F5, 0x4F6, 0x4F8, 0x4FA, 0x4FB, 0x4FD, 0x4FF, 0x500,
    0x502, 0x503, 0x504, 0x506, 0x507, 0x508, 0x50A, 0x50B, 0x50C, 0x50D, 0x50E, 0x50F, 0x510, 0x511, 0x511, 0x512,
    0x513, 0x514, 0x514, 0x515, 0x516, 0x516, 0x517, 0x517, 0x517, 0x518, 0x518, 0x518, 0x518, 0x518, 0x519, 0x519,
};

// ---- helpers --------------------------------------------------------------

static inline int clamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

static inline uint16_t ramWord(const uint8_t* ram, uint16_t adr) {
  return static_cast<uint16_t>(ram[adr] | ram[static_cast<uint16_t>(adr + 1)] << 8);
}

// Divisibility by each rate's period without a division (up to nine tests
// per sample): period = odd << shift; x is a multiple when its low `shift`
// bits are 0 and (x >> shift) times the odd part's inverse mod 2^32 is at
// most 0xFFFFFFFF / odd.
struct RateTest {
  uint32_t shift, lowMask, inverse, limit;
};
static constexpr RateTest makeRateTest(uint32_t period) {
  uint32_t shift = 0;
  while (!(period & 1)) {
    period >>= 1;
    shift++;
  }
  uint32_t inv = period;  // Newton's iteration: each step doubles the correct bits
  for (int i = 0; i < 5; i++) inv *= 2 - period * inv;
  return {shift, (1u << shift) - 1, inv, 0xFFFFFFFFu / period};
}
static constexpr auto rateTests = [] {
  std::array<RateTest, 32> t{};
  for (int r = 1; r < 32; r++) t[r] = makeRateTest(dsp_rateValues[r]);
  return t;
}();

// A rate fires when the global counter, shifted by the rate's phase, is a
// multiple of its period. Rate 0 never fires (and never divides).
static bool dsp_checkCounter(const Dsp* dsp, int rate) {
  if (rate == 0) return false;
  uint32_t x = dsp->counter + dsp_rateOffsets[rate];
  const RateTest& t = rateTests[rate];
  return (x & t.lowMask) == 0 && (x >> t.shift) * t.inverse <= t.limit;
}

// ---- voices ---------------------------------------------------------------

// The four samples from the ring's offset plus the counter's whole part
// (at most 8 + 7: the counter stays below 0x8000) lie in a row in the
// doubled ring.
static int dsp_getSample(const DspChannel* ch) {
  int f = (ch->pitchCounter >> 4) & 0xFF;
  const int16_t* b = ch->decodeBuffer + ch->bufferOffset + (ch->pitchCounter >> 12);
  const int16_t* g = dsp_gaussValues;
  int s = (g[255 - f] * b[0]) >> 11;
  s += (g[511 - f] * b[1]) >> 11;
  s += (g[256 + f] * b[2]) >> 11;
  s = static_cast<int16_t>(s);  // the hardware sum wraps before the last weight
  s += (g[f] * b[3]) >> 11;
  return clamp16(s) & ~1;
}

// The sustain test: in decay, reaching the level's top bits switches to
// sustain at once, whether or not the rate fires on this sample.
static bool sustainReached(DspChannel* ch, int n, int level) {
  if (ch->adsrState != 1 || (n >> 8) != level) return false;
  ch->adsrState = 2;
  ch->preclampGain = static_cast<uint16_t>(n);
  return true;
}

static void toDecay(DspChannel* ch) {
  if (ch->adsrState == 0) ch->adsrState = 1;
}

static void dsp_handleGain(Dsp* dsp, DspChannel* ch) {
  int g = ch->gain;
  if (ch->adsrState == 3) {  // release: every sample, no rate
    int n = g - 8;
    ch->preclampGain = static_cast<uint16_t>(n);
    ch->gain = static_cast<uint16_t>(n >= 0 && n <= 0x7FF ? n : 0);
    return;
  }
  int n;
  int rate;
  int result;
  if (!ch->useGain) {
    rate = ch->adsrRates[ch->adsrState];
    if (ch->adsrState == 0) {
      if (rate == 31) {  // fastest attack: 1024 per sample, no rate test
        n = g + 1024;
        ch->preclampGain = static_cast<uint16_t>(n);
        if (n <= 0x7FF) {
          ch->gain = static_cast<uint16_t>(n);
        } else {
          ch->gain = 0x7FF;
          ch->adsrState = 1;
        }
        return;
      }
      n = g + 32;
      ch->preclampGain = static_cast<uint16_t>(n);
      result = n;
      if (n > 0x7FF) {
        result = 0x7FF;
        toDecay(ch);
      }
    } else {
      n = (g - 1) - ((g - 1) >> 8);
      if (sustainReached(ch, n, ch->sustainLevel)) {
        result = n < 0x7FF ? n : 0x7FF;
      } else {
        ch->preclampGain = static_cast<uint16_t>(n);
        result = n < 0 ? 0 : n > 0x7FF ? 0x7FF : n;
      }
    }
  } else if (ch->directGain) {
    rate = 31;
    n = ch->gainValue;
    if (sustainReached(ch, n, ch->gainSustainLevel)) {
      result = n < 0x7FF ? n : 0x7FF;
    } else {
      ch->preclampGain = static_cast<uint16_t>(n);
      result = n;
    }
  } else {
    rate = ch->adsrRates[3];
    switch (ch->gainMode) {
      case 0: n = g - 32; break;                        // linear decrease
      case 1: n = (g - 1) - ((g - 1) >> 8); break;      // exponential decrease
      case 2: n = g + 32; break;                        // linear increase
      default:                                          // bent increase, by the
        n = ch->preclampGain < 0x600 ? g + 32 : g + 8;  // previous unclamped value
        break;
    }
    if (sustainReached(ch, n, ch->gainSustainLevel)) {
      result = n < 0x7FF ? n : 0x7FF;
    } else {
      ch->preclampGain = static_cast<uint16_t>(n);
      result = n;
      if (n < 0 || n > 0x7FF) {
        result = n < 0 ? 0 : 0x7FF;
        toDecay(ch);
      }
    }
  }
  if (dsp_checkCounter(dsp, rate)) ch->gain = static_cast<uint16_t>(result);
}

static void setEndFlag(Dsp* dsp, int v, bool set) {
  if (set) dsp->ram[0x7C] |= 1 << v;
  else dsp->ram[0x7C] &= ~(1 << v);
}

static void dsp_decodeBrr(Dsp* dsp, DspChannel* ch, int v, uint16_t next) {
  const uint8_t* aram = dsp->apu->ram;
  int h = ch->brrHeader;
  int shift = h >> 4;
  int filter = (h >> 2) & 3;
  int bo = ch->bufferOffset;
  int old = ch->decodeBuffer[bo + 11] >> 1;
  int older = ch->decodeBuffer[bo + 10] >> 1;
  for (int j = 0; j < 4; j++) {
    uint8_t byte = aram[static_cast<uint16_t>(ch->decodeOffset + ch->blockOffset + (j >> 1))];
    int nib = j & 1 ? byte & 0x0F : byte >> 4;
    nib = (nib ^ 8) - 8;
    // shifts 13-15 are invalid on the chip: only the sign survives
    int s = shift <= 12 ? (nib * (1 << shift)) >> 1 : (nib >> 3) * 4096;
    switch (filter) {
      case 1: s += old + ((-old) >> 4); break;
      case 2: s += 2 * old + ((-3 * old) >> 5) - older + (older >> 4); break;
      case 3: s += 2 * old + ((-13 * old) >> 6) - older + ((3 * older) >> 4); break;
    }
    s = clamp16(s);
    int16_t stored = static_cast<int16_t>(s * 2);  // 16-bit wrap of the doubled value
    ch->decodeBuffer[bo + j] = ch->decodeBuffer[bo + j + 12] = stored;
    older = old;
    old = stored >> 1;
  }
  ch->bufferOffset = static_cast<uint8_t>(bo + 4 == 12 ? 0 : bo + 4);
  if (ch->blockOffset < 7) {
    ch->blockOffset += 2;
    return;
  }
  if (h & 1) {
    setEndFlag(dsp, v, true);
    ch->decodeOffset = next;
  } else {
    ch->decodeOffset += 9;
  }
  ch->blockOffset = 1;
}

static int dsp_fullStep(Dsp* dsp, DspChannel* ch, int v, int pitch, bool exact);

// The main and echo mixes of a sample, kept in registers over the voices.
struct VoiceMix {
  int l, r, echoL, echoR;
};

// exact: every voice takes every step (the machine's single-step switch);
// otherwise a voice at gain 0 skips the interpolation and the mix, which
// could only give and add 0.
[[gnu::always_inline]] static inline void dsp_cycleChannel(Dsp* dsp, int v, bool exact,
                                                           VoiceMix& mix) {
  DspChannel* ch = &dsp->channel[v];
  const uint8_t* aram = dsp->apu->ram;
  int pitch = ch->pitch;
  if (v > 0 && ch->pitchModulation) {
    int prev = dsp->channel[v - 1].sampleOut;
    pitch = static_cast<uint16_t>(pitch + (((prev >> 5) * ch->pitch) >> 10));
  }
  if (!exact && (ch->gain | ch->startDelay | ch->keyOn) == 0 && ch->adsrState == 3) {
    // A released voice at gain 0 with no key-on waiting: the steps below
    // give out 0 and gain 0 (release from 0 clamps at once), and only the
    // header, the unclamped gain, the decoder and the pitch counter move.
    ch->brrHeader = aram[ch->decodeOffset];
    ch->preclampGain = static_cast<uint16_t>(-8);
    if (ch->pitchCounter >= 0x4000) {
      uint16_t entry = static_cast<uint16_t>(dsp->dirPage + ch->srcn * 4);
      dsp_decodeBrr(dsp, ch, v, ramWord(aram, static_cast<uint16_t>(entry + 2)));
    }
    int pc = ((ch->pitchCounter & 0x3FFF) + pitch) & 0xFFFF;
    ch->pitchCounter = static_cast<uint16_t>(pc & 0x8000 ? 0x7FFF : pc);
    dsp->ram[v * 16 + 8] = 0;
    dsp->ram[v * 16 + 9] = 0;
    ch->sampleOut = 0;
    return;
  }
  int out = dsp_fullStep(dsp, ch, v, pitch, exact);
  // 11: mix
  if (out == 0 && !exact) return;
  mix.l = clamp16(mix.l + ((ch->volumeL * out) >> 7));
  mix.r = clamp16(mix.r + ((ch->volumeR * out) >> 7));
  if (ch->echoEnable) {
    mix.echoL = clamp16(mix.echoL + ((ch->volumeL * out) >> 7));
    mix.echoR = clamp16(mix.echoR + ((ch->volumeR * out) >> 7));
  }
}

// Out of line, so that the short steps of the other voices save no
// registers for it.
[[gnu::noinline]] static int dsp_fullStep(Dsp* dsp, DspChannel* ch, int v, int pitch, bool exact) {
  const uint8_t* aram = dsp->apu->ram;
  // 1-2: header, directory entry, key-on delay
  ch->brrHeader = aram[ch->decodeOffset];
  uint16_t entry = static_cast<uint16_t>(dsp->dirPage + ch->srcn * 4);
  // the block after an end: the loop address, read only when a block is
  // decoded (a voice writes no audio RAM, so it reads the same then)
  uint16_t next = 0;
  bool delayed = ch->startDelay != 0;
  if (delayed) {
    next = ramWord(aram, entry);  // the start address
    pitch = 0;
    ch->gain = 0;
    if (ch->startDelay == 5) {
      ch->bufferOffset = 0;
      ch->decodeOffset = next;
      ch->blockOffset = 1;
      ch->brrHeader = 0;
      setEndFlag(dsp, v, false);
      ch->pitchCounter = 0;
      ch->startDelay = 4;
    } else if (ch->startDelay > 1) {
      ch->startDelay--;
      ch->pitchCounter = 0x4000;  // forces a decode: the first 12 samples
    } else {
      ch->startDelay = 0;
      ch->pitchCounter = 0;
    }
  }
  // 3-4: sample and output with the envelope from before this step
  int out = 0;
  if (ch->gain != 0 || exact) {
    int sample = ch->useNoise ? static_cast<int16_t>(dsp->noiseSample * 2) : dsp_getSample(ch);
    out = ((ch->gain * sample) >> 11) & ~1;
  }
  // 5-7: release conditions, key-on/key-off, envelope
  if (dsp->reset || (ch->brrHeader & 3) == 1) {
    ch->adsrState = 3;
    ch->gain = 0;
  }
  bool keyedOn = false;
  if (dsp->evenCycle) {
    if (ch->keyOff) ch->adsrState = 3;
    if (ch->keyOn) {
      ch->startDelay = 5;
      ch->adsrState = 0;
      ch->keyOn = false;
      keyedOn = true;
    }
  }
  if (!keyedOn && ch->startDelay == 0) dsp_handleGain(dsp, ch);
  // 8-9: decode and advance
  if (ch->pitchCounter >= 0x4000) {
    dsp_decodeBrr(dsp, ch, v, delayed ? next : ramWord(aram, static_cast<uint16_t>(entry + 2)));
  }
  int pc = (ch->pitchCounter & 0x3FFF) + pitch;
  pc &= 0xFFFF;
  ch->pitchCounter = static_cast<uint16_t>(pc & 0x8000 ? 0x7FFF : pc);
  // 10: ENVX, OUTX
  dsp->ram[v * 16 + 8] = static_cast<uint8_t>(ch->gain >> 4);
  dsp->ram[v * 16 + 9] = static_cast<uint8_t>(out >> 8);
  ch->sampleOut = static_cast<int16_t>(out);
  return out;
}

// ---- echo, noise, sample --------------------------------------------------

// taps: the history from the oldest sample on, eight in a row. Each
// product is shifted on its own, the seven older ones summed and wrapped to
// 16 bits before the newest is added.
static int firSide(const Dsp* dsp, const int16_t* taps) {
#if defined(__SSE2__)
  // the eight 16 x 16-bit products at once, exact in 32 bits
  __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dsp->firValues));
  c = _mm_srai_epi16(_mm_unpacklo_epi8(c, c), 8);
  const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps));
  const __m128i lo = _mm_mullo_epi16(h, c), hi = _mm_mulhi_epi16(h, c);
  const __m128i p0 = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 6);  // taps 0-3
  __m128i p1 = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 6);        // taps 4-7
  const int newest = _mm_cvtsi128_si32(_mm_shuffle_epi32(p1, 3));
  p1 = _mm_and_si128(p1, _mm_set_epi32(0, -1, -1, -1));
  __m128i v = _mm_add_epi32(p0, p1);
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
  int sum = _mm_cvtsi128_si32(v);
#else
  int sum = 0;
  for (int i = 0; i < 7; i++) sum += (dsp->firValues[i] * taps[i]) >> 6;
  const int newest = (dsp->firValues[7] * taps[7]) >> 6;
#endif
  sum = static_cast<int16_t>(sum);  // wraps like the hardware accumulator
  sum += newest;
  return clamp16(sum) & ~1;
}

// exact: the filter is computed on every sample (the machine's single-step
// switch); otherwise a side whose result nobody takes (echo volume 0 and no
// echo writes) is not, while its history moves on all the same.
[[gnu::always_inline]] static inline void dsp_handleEcho(Dsp* dsp, bool exact) {
  uint8_t* aram = dsp->apu->ram;
  uint16_t a = static_cast<uint16_t>(dsp->echoBufferAdr + dsp->echoBufferIndex);
  const int i = (dsp->firBufferIndex + 1) & 7;
  dsp->firBufferIndex = static_cast<uint8_t>(i);
  dsp->firBufferL[i] = dsp->firBufferL[i + 8] = static_cast<int16_t>(ramWord(aram, a)) >> 1;
  dsp->firBufferR[i] = dsp->firBufferR[i + 8] =
      static_cast<int16_t>(ramWord(aram, static_cast<uint16_t>(a + 2))) >> 1;
  const bool used = exact || dsp->echoWrites;
  int firL = used || dsp->echoVolumeL != 0 ? firSide(dsp, dsp->firBufferL + i + 1) : 0;
  int firR = used || dsp->echoVolumeR != 0 ? firSide(dsp, dsp->firBufferR + i + 1) : 0;
  dsp->sampleOutL = static_cast<int16_t>(
      clamp16(((dsp->sampleOutL * dsp->masterVolumeL) >> 7) + ((firL * dsp->echoVolumeL) >> 7)));
  dsp->sampleOutR = static_cast<int16_t>(
      clamp16(((dsp->sampleOutR * dsp->masterVolumeR) >> 7) + ((firR * dsp->echoVolumeR) >> 7)));
  if (dsp->echoWrites) {
    int eL = clamp16(dsp->echoOutL + static_cast<int16_t>((firL * dsp->feedbackVolume) >> 7)) & ~1;
    int eR = clamp16(dsp->echoOutR + static_cast<int16_t>((firR * dsp->feedbackVolume) >> 7)) & ~1;
    aram[a] = eL & 0xFF;
    aram[static_cast<uint16_t>(a + 1)] = (eL >> 8) & 0xFF;
    aram[static_cast<uint16_t>(a + 2)] = eR & 0xFF;
    aram[static_cast<uint16_t>(a + 3)] = (eR >> 8) & 0xFF;
  }
  // a new delay takes effect only at the start of the buffer
  if (dsp->echoBufferIndex == 0) dsp->echoLength = static_cast<uint16_t>(dsp->echoDelay * 4);
  dsp->echoBufferIndex += 4;
  if (dsp->echoBufferIndex >= dsp->echoLength) dsp->echoBufferIndex = 0;
}

static void dsp_handleNoise(Dsp* dsp) {
  if (!dsp_checkCounter(dsp, dsp->noiseRate)) return;
  int n = dsp->noiseSample;
  dsp->noiseSample = static_cast<int16_t>(((n ^ (n >> 1)) & 1) << 14 | ((n >> 1) & 0x3FFF));
}

// One sample with the voices in the mask.
[[gnu::always_inline]] static inline void dsp_sample(Dsp* dsp, bool exact, unsigned voices) {
  VoiceMix mix = {0, 0, 0, 0};
  if (voices == 0xFF) {
    for (int v = 0; v < 8; v++) dsp_cycleChannel(dsp, v, exact, mix);
  } else {
    for (unsigned m = voices; m != 0; m &= m - 1) {
      dsp_cycleChannel(dsp, __builtin_ctz(m), exact, mix);
    }
  }
  dsp->sampleOutL = static_cast<int16_t>(mix.l);
  dsp->sampleOutR = static_cast<int16_t>(mix.r);
  dsp->echoOutL = static_cast<int16_t>(mix.echoL);
  dsp->echoOutR = static_cast<int16_t>(mix.echoR);
  dsp_handleEcho(dsp, exact);
  dsp->counter = dsp->counter == 0 ? 0x7800 : dsp->counter - 1;
  dsp_handleNoise(dsp);
  dsp->evenCycle = !dsp->evenCycle;
  if (dsp->mute) dsp->sampleOutL = dsp->sampleOutR = 0;
  int slot = dsp->sampleOffset & 0x3FF;
  dsp->sampleBuffer[slot * 2] = dsp->sampleOutL;
  dsp->sampleBuffer[slot * 2 + 1] = dsp->sampleOutR;
  dsp->sampleOffset++;
}

static bool dsp_exact(const Dsp* dsp) { return dsp->apu->snes && dsp->apu->snes->singleStep; }

void dsp_cycle(Dsp* dsp) { dsp_sample(dsp, dsp_exact(dsp), 0xFF); }

void dsp_runSamples(Dsp* dsp, uint32_t n) {
  if (n == 0) return;
  const bool exact = dsp_exact(dsp);
  // Frozen: released at gain 0 with no key-on waiting (the short step) and
  // pitch 0 (modulation scales the voice's own pitch). After its first step
  // such a voice has no block left to decode, and every further step leaves
  // it as it was, but for the header that it reads, which the echo writes
  // may change on the way.
  unsigned frozen = 0;
  for (int v = 0; v < 8 && !exact; v++) {
    const DspChannel* ch = &dsp->channel[v];
    if ((ch->gain | ch->startDelay | ch->keyOn | ch->pitch) == 0 && ch->adsrState == 3) frozen |= 1u << v;
  }
  // The first sample takes every voice's step (a frozen voice's sampleOut,
  // which the next voice's modulation reads, becomes 0 there), and so does
  // the last: the header is the one read then, before that sample's echo
  // write.
  dsp_sample(dsp, exact, 0xFF);
  for (uint32_t i = 2; i < n; i++) dsp_sample(dsp, exact, ~frozen & 0xFF);
  if (n > 1) dsp_sample(dsp, exact, 0xFF);
}

// ---- lifecycle, registers -------------------------------------------------

Dsp* dsp_init(Apu* apu) {
  Dsp* dsp = static_cast<Dsp*>(calloc(1, sizeof(Dsp)));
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

void dsp_write(Dsp* dsp, uint8_t adr, uint8_t val) {
  adr &= 0x7F;
  int v = adr >> 4;
  DspChannel* ch = &dsp->channel[v];
  switch (adr & 0x0F) {
    case 0x0: ch->volumeL = static_cast<int8_t>(val); break;
    case 0x1: ch->volumeR = static_cast<int8_t>(val); break;
    case 0x2: ch->pitch = (ch->pitch & 0x3F00) | val; break;
    case 0x3: ch->pitch = static_cast<uint16_t>(((val << 8) & 0x3F00) | (ch->pitch & 0xFF)); break;
    case 0x4: ch->srcn = val; break;
    case 0x5:
      ch->adsrRates[0] = static_cast<uint8_t>((val & 0x0F) * 2 + 1);
      ch->adsrRates[1] = static_cast<uint8_t>(((val >> 4) & 7) * 2 + 16);
      ch->useGain = !(val & 0x80);
      break;
    case 0x6:
      ch->adsrRates[2] = val & 0x1F;
      ch->sustainLevel = val >> 5;
      break;
    case 0x7:
      ch->directGain = !(val & 0x80);
      ch->gainMode = (val >> 5) & 3;
      ch->adsrRates[3] = val & 0x1F;
      ch->gainValue = static_cast<uint16_t>((val & 0x7F) << 4);
      ch->gainSustainLevel = val >> 5;
      break;
    case 0xC:
      switch (v) {
        case 0: dsp->masterVolumeL = static_cast<int8_t>(val); break;
        case 1: dsp->masterVolumeR = static_cast<int8_t>(val); break;
        case 2: dsp->echoVolumeL = static_cast<int8_t>(val); break;
        case 3: dsp->echoVolumeR = static_cast<int8_t>(val); break;
        case 4:
          for (int i = 0; i < 8; i++) dsp->channel[i].keyOn = (val >> i) & 1;
          break;
        case 5:
          for (int i = 0; i < 8; i++) dsp->channel[i].keyOff = (val >> i) & 1;
          break;
        case 6:
          dsp->reset = val & 0x80;
          dsp->mute = val & 0x40;
          dsp->echoWrites = !(val & 0x20);
          dsp->noiseRate = val & 0x1F;
          break;
        case 7: val = 0; break;  // ENDX: any write clears every end flag
      }
      break;
    case 0xD:
      switch (v) {
        case 0: dsp->feedbackVolume = static_cast<int8_t>(val); break;
        case 2:
          for (int i = 0; i < 8; i++) dsp->channel[i].pitchModulation = (val >> i) & 1;
          break;
        case 3:
          for (int i = 0; i < 8; i++) dsp->channel[i].useNoise = (val >> i) & 1;
          break;
        case 4:
          for (int i = 0; i < 8; i++) dsp->channel[i].echoEnable = (val >> i) & 1;
          break;
        case 5: dsp->dirPage = static_cast<uint16_t>(val << 8); break;
        case 6: dsp->echoBufferAdr = static_cast<uint16_t>(val << 8); break;
        case 7: dsp->echoDelay = static_cast<uint16_t>((val & 0x0F) << 9); break;
      }
      break;
    case 0xF: dsp->firValues[v] = static_cast<int8_t>(val); break;
  }
  dsp->ram[adr] = val;
}

// ---- output ---------------------------------------------------------------

void dsp_getSamples(Dsp* dsp, int16_t* sampleData, int samplesPerFrame) {
  if (samplesPerFrame < 1) return;
  // a stand-alone APU (tests, tools) has no machine and counts as NTSC
  bool pal = dsp->apu->snes && dsp->apu->snes->palTiming;
  float wanted = pal ? 641.0f : 534.0f;
  float step = wanted / static_cast<float>(samplesPerFrame);
  // signed: right after reset the start lies before frame 0
  double location = static_cast<float>(dsp->sampleOffset) - wanted;
  for (int i = 0; i < samplesPerFrame; i++) {
    int slot = static_cast<int>(location) & 0x3FF;
    sampleData[i * 2] = dsp->sampleBuffer[slot * 2];
    sampleData[i * 2 + 1] = dsp->sampleBuffer[slot * 2 + 1];
    location += step;
  }
}

// A loaded state may come from a peer over the network: keep every value
// that indexes a table or buffer inside its range. A state this code saved
// is never changed by this.
static void sanitizeLoaded(Dsp* dsp) {
  dsp->firBufferIndex &= 7;
  dsp->noiseRate &= 0x1F;
  for (DspChannel& c : dsp->channel) {
    if (c.bufferOffset != 4 && c.bufferOffset != 8) c.bufferOffset = 0;
    if (c.pitchCounter > 0x7FFF) c.pitchCounter = 0x7FFF;
    c.adsrState &= 3;
    for (uint8_t& r : c.adsrRates) r &= 0x1F;
    c.gainMode &= 3;
    c.sustainLevel &= 7;
    c.gainSustainLevel &= 7;
  }
}

void dsp_handleState(Dsp* dsp, StateHandler* sh) {
  sh_handleBools(sh, &dsp->evenCycle, &dsp->mute, &dsp->reset, &dsp->echoWrites, nullptr);
  sh_handleBytes(sh, &dsp->noiseRate, &dsp->firBufferIndex, nullptr);
  sh_handleBytesS(sh, &dsp->masterVolumeL, &dsp->masterVolumeR, &dsp->echoVolumeL,
                  &dsp->echoVolumeR, &dsp->feedbackVolume, &dsp->firValues[0], &dsp->firValues[1],
                  &dsp->firValues[2], &dsp->firValues[3], &dsp->firValues[4], &dsp->firValues[5],
                  &dsp->firValues[6], &dsp->firValues[7], nullptr);
  sh_handleWords(sh, &dsp->counter, &dsp->dirPage, &dsp->echoBufferAdr, &dsp->echoDelay,
                 &dsp->echoLength, &dsp->echoBufferIndex, nullptr);
  sh_handleWordsS(sh, &dsp->sampleOutL, &dsp->sampleOutR, &dsp->echoOutL, &dsp->echoOutR,
                  &dsp->noiseSample, nullptr);
  for (int i = 0; i < 8; i++) sh_handleWordsS(sh, &dsp->firBufferL[i], nullptr);
  for (int i = 0; i < 8; i++) sh_handleWordsS(sh, &dsp->firBufferR[i], nullptr);
  for (DspChannel& c : dsp->channel) {
    sh_handleBools(sh, &c.pitchModulation, &c.useNoise, &c.useGain, &c.directGain, &c.keyOn,
                   &c.keyOff, &c.echoEnable, nullptr);
    sh_handleBytes(sh, &c.bufferOffset, &c.srcn, &c.blockOffset, &c.brrHeader, &c.startDelay,
                   &c.adsrRates[0], &c.adsrRates[1], &c.adsrRates[2], &c.adsrRates[3],
                   &c.adsrState, &c.sustainLevel, &c.gainSustainLevel, &c.gainMode, nullptr);
    sh_handleBytesS(sh, &c.volumeL, &c.volumeR, nullptr);
    sh_handleWords(sh, &c.pitch, &c.pitchCounter, &c.decodeOffset, &c.gainValue, &c.preclampGain,
                   &c.gain, nullptr);
    for (int i = 0; i < 12; i++) sh_handleWordsS(sh, &c.decodeBuffer[i], nullptr);
    sh_handleWordsS(sh, &c.sampleOut, nullptr);
  }
  sh_handleByteArray(sh, dsp->ram, 0x80);
  if (sh->saving) return;
  sanitizeLoaded(dsp);
  // the second copies of the echo history and the decoded samples
  for (int i = 0; i < 8; i++) {
    dsp->firBufferL[i + 8] = dsp->firBufferL[i];
    dsp->firBufferR[i + 8] = dsp->firBufferR[i];
  }
  for (DspChannel& c : dsp->channel) {
    for (int i = 0; i < 12; i++) c.decodeBuffer[i + 12] = c.decodeBuffer[i];
  }
}
