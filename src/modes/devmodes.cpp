// Developer modes: trace, verify, bench, sprites and wav. Headless: no window,
// no audio device; both joypads follow the bot input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "apu.h"
#include "audio.h"
#include "bot.h"
#include "cpu.h"
#include "dsp.h"
#include "battery.h"
#include "files.h"
#include "frame.h"
#include "modes.h"
#include "play.h"
#include "ppu.h"
#include "rc_runtime.h"
#include "snes.h"

bool g_shots;

// Processor seconds since start; never 0, since the run report divides by it
// (a run of no frames can take less than the clock's resolution).
static double cpuSeconds(clock_t start) {
  double s = (double)(clock() - start) / CLOCKS_PER_SEC;
  return s > 1e-6 ? s : 1e-6;
}

static void writeCoverage(const char* kind) {
  if (g_covNew == 0) return;
  char path[1200], why[600] = "";
  if (!writeCoverageList(kind, path, sizeof path, why, sizeof why))
    printf("can't write %s (%s)\n", printable(path).c_str(), why);
}

int modeTrace(uint32_t frames) {
  OwnedSnes snes(newSnes());
  clock_t start = clock();
  for (uint32_t f = 0; f < frames; f++) {
    applyBot(snes, f);
    runFrame(snes, hookTrace);
    if (f % 3600 == 0) printf("frame %u, %llu entries\n", f, (unsigned long long)g_covNew);
    if (g_shots && f % 600 == 0) saveShot(snes, f);
  }
  printf("traced %u frames in %.1fs\n", frames, cpuSeconds(start));
  writeCoverage("trace_bot");
  return 0;
}

int modeBench(uint32_t frames) {
  OwnedSnes snes(newSnes());
  clock_t start = clock();
  for (uint32_t f = 0; f < frames; f++) {
    applyBot(snes, f);
    runFrame(snes, hookRecomp);
    if (g_shots && f % 1200 == 0) saveShot(snes, f);
  }
  report(snes, cpuSeconds(start), frames);
  writeCoverage("bench");
  return 0;
}

int modeVerify(uint32_t frames) {
  // Nothing compared is nothing verified.
  if (frames == 0) {
    puts("verify: no frames to compare (the count must be 1 or more)");
    return 1;
  }
  OwnedSnes a(newSnes());
  OwnedSnes b(newSnes());
  int size = snes_saveState(a, nullptr);
  if (size <= 0 || snes_saveState(b, nullptr) != size) {
    puts("verify: no machine state");
    return 1;
  }
  std::vector<uint8_t> sa((size_t)size), sb((size_t)size);
  clock_t start = clock();
  for (uint32_t f = 0; f < frames; f++) {
    uint16_t mask = botButtons(f);
    applyButtons(a, 1, mask);
    applyButtons(a, 2, mask);
    applyButtons(b, 1, mask);
    applyButtons(b, 2, mask);
    runFrame(a, nullptr);
    runFrame(b, hookRecomp);
    snes_saveState(a, sa.data());
    snes_saveState(b, sb.data());
    if (memcmp(sa.data(), sb.data(), (size_t)size) != 0) {
      int at = 0;
      while (sa[(size_t)at] == sb[(size_t)at]) at++;
      printf("MISMATCH after frame %u at state offset %d (cpu a: k=%02x pc=%04x  b: k=%02x pc=%04x)\n", f, at,
             a->cpu->k, a->cpu->pc, b->cpu->k, b->cpu->pc);
      return 1;
    }
  }
  printf("verify OK: %u frames identical to the interpreter (full machine state)\n", frames);
  report(b, cpuSeconds(start), frames);
  return 0;
}

namespace {

// Frame f shot twice from the same state, which is then put back: the full
// picture, and the sprites alone (the layers of layerMask kept, on a magenta
// backdrop).
void shootSprites(Snes* snes, uint32_t f, int layerMask, uint8_t* state, int size) {
  snes_saveState(snes, state);
  runFrame(snes, hookRecomp);
  g_shotTag = "full";
  saveShot(snes, f);
  snes_loadState(snes, state, size);
  applyBot(snes, f);

  Ppu* ppu = snes->ppu;
  for (int j = 0; j < 5; j++) {
    ppu->layer[j].subScreenEnabled = false;
    ppu->layer[j].mainScreenEnabled = ppu->layer[j].mainScreenEnabled && ((layerMask >> j) & 1);
  }
  ppu->cgram[0] = 0x7C1F;  // magenta backdrop
  ppu_forgetLines(ppu);
  runFrame(snes, hookRecomp);
  g_shotTag = "obj";
  saveShot(snes, f);
  snes_loadState(snes, state, size);
  applyBot(snes, f);
}

}  // namespace

int modeSprites(uint32_t frames) {
  OwnedSnes snes(newSnes());
  static uint8_t state[1 << 20];
  int size = snes_saveState(snes, nullptr);
  if (size <= 0 || size > (int)sizeof state) {
    puts("sprites: machine state does not fit");
    return 1;
  }
  const char* env = getenv("QVZ_SHOT_LAYERS");
  int mask = env ? (int)strtol(env, nullptr, 0) : 16;
  for (uint32_t f = 0; f < frames; f++) {
    applyBot(snes, f);
    if (f >= 600 && f % 60 == 0) shootSprites(snes, f, mask, state, size);
    runFrame(snes, hookRecomp);
  }
  return 0;
}

namespace {

struct WavFile {
  FILE* f = nullptr;
  uint32_t frames = 0;
  uint32_t rate = 0;
  void append(const int16_t* s, int n) {
    // 16-bit little-endian on disk, whatever the host order.
    for (int i = 0; i < 2 * n; i++) {
      uint8_t b[2] = {(uint8_t)s[i], (uint8_t)((uint16_t)s[i] >> 8)};
      fwrite(b, 1, 2, f);
    }
    frames += (uint32_t)n;
  }
  void header() {
    uint8_t h[44];
    wavHeaderRate(h, frames, rate);
    fseek(f, 0, SEEK_SET);
    fwrite(h, 1, 44, f);
  }
};

}  // namespace

// A new file in place of whatever holds the name (never written through),
// in the folder dirFd holds.
static FILE* createReplacing(int dirFd, const char* name) {
  int fd = dirFd >= 0 ? createReplacingAt(dirFd, name, 0666) : -1;
  FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!f && fd >= 0) close(fd);
  return f;
}

namespace {

// The three captures: the old 800-samples-a-frame path, the resampler, and
// the S-DSP's own samples at its own rate.
constexpr int WAV_OLD = 0, WAV_NEW = 1, WAV_RAW = 2;
const char* const WAV_NAMES[3] = {"audio_old.wav", "audio_new.wav", "audio_raw.wav"};
const uint32_t WAV_RATES[3] = {48000, 48000, 32040};

// Each capture's file made in build/ of the game's folder held since the
// start, its header written; false (every file closed) when one cannot be.
bool openCaptures(WavFile (&wav)[3]) {
  const int base = baseFd(sramFolders());
  int build = base >= 0 ? openFolderAt(base, "build", nullptr, 0) : -1;
  bool ok = build >= 0;
  for (int i = 0; i < 3; i++) {
    wav[i].rate = WAV_RATES[i];
    ok = ok && (wav[i].f = createReplacing(build, WAV_NAMES[i]));
  }
  if (build >= 0) close(build);
  if (!ok) {
    for (auto& w : wav)
      if (w.f) fclose(w.f);
    return false;
  }
  for (auto& w : wav) w.header();
  return true;
}

// One frame's audio into each capture; lastOffset is where the raw capture
// stopped reading the S-DSP's ring.
void captureFrame(Snes* snes, Resampler* rs, WavFile (&wav)[3], uint16_t* lastOffset) {
  static int16_t buf[4096 * 2];
  const Dsp* dsp = snes->apu->dsp;
  // Raw: every S-DSP frame since the last look, straight from the ring.
  uint16_t newOffset = dsp->sampleOffset;
  for (uint16_t p = *lastOffset; p != newOffset; p++) wav[WAV_RAW].append(&dsp->sampleBuffer[2 * (p & 0x3FF)], 1);
  *lastOffset = newOffset;
  snes_setSamples(snes, buf, 800);
  wav[WAV_OLD].append(buf, 800);
  int n = rs_pull(rs, snes, 1.0, buf, 4096);
  wav[WAV_NEW].append(buf, n);
}

void closeCaptures(WavFile (&wav)[3]) {
  for (auto& w : wav) {
    w.header();
    fclose(w.f);
  }
}

// The machine's pace against a real console's, and what was written.
void reportCaptures(const Snes* snes, uint32_t frames, const WavFile (&wav)[3]) {
  double perFrame = snes->frames ? (double)snes->cycles / snes->frames : 0;
  double rawPerFrame = snes->frames ? (double)wav[WAV_RAW].frames / snes->frames : 0;
  // S-DSP frames a real console makes in that many master cycles; none
  // without a video frame.
  double realPerFrame = perFrame > 0 ? 32040 / (21477272.7 / perFrame) : 0;
  printf("%u video frames in %u runFrame calls; per video frame: %.1f master cycles (real NTSC ~357366), %.3f S-DSP samples (real %.3f)\n",
         snes->frames, frames, perFrame, rawPerFrame, realPerFrame);
  const std::string old = std::string(sramFolders().base) + "build/" + WAV_NAMES[WAV_OLD];
  const std::string fresh = std::string(sramFolders().base) + "build/" + WAV_NAMES[WAV_NEW];
  printf("wrote %s (%u samples) and %s (%u samples, %.2f per frame)\n", old.c_str(), frames * 800, fresh.c_str(),
         wav[WAV_NEW].frames, frames ? (double)wav[WAV_NEW].frames / frames : 0.0);
}

}  // namespace

int modeWav(uint32_t frames) {
  OwnedSnes snes(newSnes());
  Resampler rs;
  rs_init(&rs, snes, 48000);
  rs.console = g_consoleFilter;
  WavFile wav[3];
  if (!openCaptures(wav)) {
    puts("can't write wav files");
    return 1;
  }
  uint16_t lastOffset = snes->apu->dsp->sampleOffset;
  for (uint32_t f = 0; f < frames; f++) {
    applyBot(snes, f);
    runFrame(snes, hookRecomp);
    captureFrame(snes, &rs, wav, &lastOffset);
  }
  closeCaptures(wav);
  reportCaptures(snes, frames, wav);
  return 0;
}
