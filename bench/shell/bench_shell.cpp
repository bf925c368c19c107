// The shell's own per-frame work: resampling one machine frame of audio, the
// ROM check, and whole frames of the synthetic image under each exec hook.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "audio.h"
#include "cpu.h"
#include "mkrom.h"
#include "rc_runtime.h"
#include "romfile.h"
#include "snes.h"

static void BM_ResampleOneFrame(benchmark::State& state) {
  static int16_t ring[2 * RS_RING_FRAMES];
  for (int i = 0; i < 2 * RS_RING_FRAMES; i++) ring[i] = (int16_t)(i * 977);
  Resampler rs;
  uint16_t offset = 0;
  rs_initRing(&rs, offset, 48000);
  rs.console = state.range(0) != 0;
  static int16_t out[2 * 4096];
  int64_t frames = 0;
  for (auto _ : state) {
    offset = (uint16_t)(offset + 534);  // one NTSC machine frame of S-DSP output
    int n = rs_pullRing(&rs, ring, offset, 1.0, out, 4096);
    benchmark::DoNotOptimize(out[0]);
    frames += n;
  }
  state.SetItemsProcessed(frames);  // output frames
  state.SetLabel(rs.console ? "DAC filter on" : "DAC filter off");
}
BENCHMARK(BM_ResampleOneFrame)->Arg(0)->Arg(1);

static void BM_RomCrc32(benchmark::State& state) {
  std::vector<uint8_t> rom = mkrom_build(0x12345678);
  for (auto _ : state) benchmark::DoNotOptimize(crc32(rom.data(), rom.size()));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)rom.size());
}
BENCHMARK(BM_RomCrc32)->Unit(benchmark::kMillisecond);

// Emulated frames per second of the synthetic image: 0 no hook (pure
// interpreter), 1 hookTrace (interpreter recording coverage), 2 hookRecomp.
static void BM_SyntheticFrame(benchmark::State& state) {
  static std::vector<uint8_t> rom = mkrom_build(0x12345678);
  covAlloc();
  Snes* snes = snes_init();
  if (!snes || !snes_loadRom(snes, rom.data(), (int)rom.size())) {
    state.SkipWithError("machine");
    return;
  }
  for (int f = 0; f < 120; f++) snes_runFrame(snes);  // past the sound upload
  const CpuExecHook hooks[] = {nullptr, hookTrace, hookRecomp};
  for (auto _ : state) {
    cpu_execHook = hooks[state.range(0)];
    snes_runFrame(snes);
    cpu_execHook = nullptr;
  }
  state.SetItemsProcessed(state.iterations());  // frames
  static const char* const names[] = {"interpreter", "interpreter + coverage hook", "recompiled-page hook"};
  state.SetLabel(names[state.range(0)]);
  snes_free(snes);
}
BENCHMARK(BM_SyntheticFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
