// bench_frames: whole frames of the machine as the play loop runs them
// (snes_runFrame, snes_setPixels, snes_setSamples), in frames per second.
//
//   bench_frames [--frames N] [--hash] [--single-step] [--input FRAME=BUTTONS]... IMAGE...
//
// IMAGE is a ROM file, "synthetic" for tools/mkrom's image or "level" for
// its moving level screen. --input holds BUTTONS on pad 1 from frame FRAME
// (0 the first) until a later --input: names joined by '+' (B Y Select
// Start Up Down Left Right A X L R), or "none"; a still demo then moves as
// a player would make it. --hash prints
// instead a running FNV-1a over the save state, the picture and the samples
// of every frame, so that two builds can be shown to run alike.
// --single-step turns every batching path of the scheduler off. The rate is
// given by the wall clock and by the thread's processor time.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "mkrom.h"
#include "snes.h"

namespace {

bool readImage(const std::string& name, std::vector<uint8_t>* out) {
  if (name == "synthetic") {
    *out = mkrom_build(0x12345678);
    return true;
  }
  if (name == "level") {
    *out = mkrom_buildLevel();
    return true;
  }
  FILE* f = fopen(name.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  fclose(f);
  return !out->empty();
}

uint32_t fnvMore(uint32_t h, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; i++) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

// The thread's own processor time: on a shared machine it counts less of
// the other processes' load than the wall clock.
double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// From frame `from` on, pad 1 holds `buttons` (bits as snes_setButtonState
// numbers them).
struct HeldFrom {
  int from;
  uint16_t buttons;
};

// "FRAME=NAME+NAME..." or "FRAME=none"; false when it is neither.
bool parseInput(const char* text, HeldFrom* out) {
  static const char* const names[12] = {"B", "Y", "Select", "Start", "Up", "Down",
                                        "Left", "Right", "A", "X", "L", "R"};
  char* end = nullptr;
  long from = strtol(text, &end, 10);
  if (end == text || *end != '=' || from < 0) return false;
  std::string rest(end + 1);
  out->from = static_cast<int>(from);
  out->buttons = 0;
  if (rest == "none") return true;
  size_t at = 0;
  while (true) {
    size_t plus = rest.find('+', at);
    std::string name = rest.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
    int bit = -1;
    for (int b = 0; b < 12; b++)
      if (name == names[b]) bit = b;
    if (bit < 0) return false;
    out->buttons = static_cast<uint16_t>(out->buttons | 1u << bit);
    if (plus == std::string::npos) return true;
    at = plus + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 6000;
  bool hash = false;
  bool singleStep = false;
  std::vector<std::string> images;
  std::vector<HeldFrom> script;
  std::string scriptLabel;
  const char* usage =
      "usage: bench_frames [--frames N] [--hash] [--single-step] [--input FRAME=BUTTONS]... IMAGE...\n";
  if (argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
    fputs(usage, stdout);
    return 0;
  }
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--hash")) {
      hash = true;
    } else if (!strcmp(argv[i], "--single-step")) {
      singleStep = true;
    } else if (!strcmp(argv[i], "--input") && i + 1 < argc) {
      HeldFrom held;
      if (!parseInput(argv[++i], &held)) {
        fprintf(stderr, "bench_frames: --input %s: not FRAME=BUTTONS\n", argv[i]);
        return 2;
      }
      script.push_back(held);
      scriptLabel += std::string(scriptLabel.empty() ? "@" : ",") + argv[i];
    } else if (argv[i][0] == '-') {
      fputs(usage, stderr);
      return 2;
    } else {
      images.push_back(argv[i]);
    }
  }
  if (images.empty() || frames <= 0) {
    fputs(usage, stderr);
    return 2;
  }
  std::vector<uint8_t> pixels(512 * 480 * 4);
  std::vector<int16_t> samples(2 * 800);
  std::vector<uint8_t> state;
  for (const std::string& name : images) {
    std::vector<uint8_t> rom;
    if (!readImage(name, &rom)) {
      fprintf(stderr, "%s: cannot read\n", name.c_str());
      return 1;
    }
    Snes* snes = snes_init();
    if (!snes) return 1;
    fflush(stdout);
    // The loader reports on standard output; keep the figures clean.
    FILE* keep = stdout;
    stdout = fopen("/dev/null", "w");
    bool loaded = snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()));
    fclose(stdout);
    stdout = keep;
    if (!loaded) {
      fprintf(stderr, "%s: not loadable\n", name.c_str());
      snes_free(snes);
      return 1;
    }
    snes->singleStep = singleStep;
    snes_setPixelFormat(snes, pixelFormatRGBX);
    int perFrame = snes->palTiming ? 641 : 534;
    uint32_t h = 0x811C9DC5u;
    auto start = std::chrono::steady_clock::now();
    double cpuStart = cpuSeconds();
    for (int f = 0; f < frames; f++) {
      for (const HeldFrom& held : script) {
        if (held.from != f) continue;
        for (int b = 0; b < 12; b++) snes_setButtonState(snes, 1, b, (held.buttons >> b) & 1);
      }
      snes_runFrame(snes);
      snes_setPixels(snes, pixels.data());
      snes_setSamples(snes, samples.data(), perFrame);
      if (hash) {
        state.resize(static_cast<size_t>(snes_saveState(snes, nullptr)));
        snes_saveState(snes, state.data());
        h = fnvMore(h, state.data(), state.size());
        h = fnvMore(h, pixels.data(), pixels.size());
        h = fnvMore(h, samples.data(), static_cast<size_t>(perFrame) * 4);
      }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = cpuSeconds() - cpuStart;
    const char* base = strrchr(name.c_str(), '/');
    base = base ? base + 1 : name.c_str();
    // the script in the name, so that a held direction reads as its own workload
    const std::string label = base + scriptLabel;
    if (hash) {
      printf("%s %d frames hash %08x\n", label.c_str(), frames, h);
    } else {
      printf("%s %d frames %.3f s wall %.1f frames/s cpu %.1f frames/s\n", label.c_str(), frames, seconds,
             frames / seconds, frames / cpu);
    }
    snes_free(snes);
  }
  return 0;
}
