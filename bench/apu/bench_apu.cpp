// APU speed on a music workload: the SNES_13 demo's sound driver playing
// its song with echo. The whole machine runs until the music has started;
// from then on only the APU runs, so the figures are SPC700 plus S-DSP (and
// the S-DSP alone) without the main CPU or the PPU. The real-time factor
// compares against the 1,025,280 APU cycles of one emulated second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "apu.h"
#include "dsp.h"
#include "snes.h"
#include "testdata_bench.h"

namespace {

constexpr int warmFrames = 150;  // the driver is running and the song has begun

Snes* musicMachine() {
  static Snes* snes = [] {
    std::vector<uint8_t> rom;
    if (FILE* fp = std::fopen(td_path("roms/SNES_13.sfc").c_str(), "rb")) {
      uint8_t buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0) rom.insert(rom.end(), buf, buf + n);
      std::fclose(fp);
    }
    Snes* s = snes_init();
    if (!s || rom.empty() || !snes_loadRom(s, rom.data(), static_cast<int>(rom.size()))) {
      if (rom.empty()) fprintf(stderr, "%s\n", td_missing("roms/SNES_13.sfc").c_str());
      td_benchCannotRun = true;
      snes_free(s);
      return static_cast<Snes*>(nullptr);
    }
    for (int f = 0; f < warmFrames; f++) snes_runFrame(s);
    return s;
  }();
  return snes;
}

void BM_ApuMusic(benchmark::State& state) {
  Snes* snes = musicMachine();
  if (!snes) {
    state.SkipWithError("SNES_13.sfc not available");
    return;
  }
  Apu* apu = snes->apu;
  const int perFrame = apu_cyclesPerSecond / 60;
  int64_t cycles = 0;
  for (auto _ : state) cycles += apu_runCycles(apu, perFrame);
  state.counters["apu_cycles/s"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(cycles) / apu_cyclesPerSecond,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApuMusic)->Unit(benchmark::kMicrosecond);

void BM_DspSample(benchmark::State& state) {
  Snes* snes = musicMachine();
  if (!snes) {
    state.SkipWithError("SNES_13.sfc not available");
    return;
  }
  Dsp* dsp = snes->apu->dsp;
  int64_t samples = 0;
  for (auto _ : state) {
    for (int i = 0; i < 534; i++) dsp_cycle(dsp);
    samples += 534;
  }
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(samples) / 32040,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DspSample)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return td_benchMain(argc, argv); }
