// The picture unit's cost: whole frames of the machine running the public
// Mode 7 demo (emulated frames per second), and the line renderer alone on
// busy synthetic screens in several modes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "ppu.h"
#include "snes.h"
#include "testdata_bench.h"

namespace {

std::vector<uint8_t> readRom(const char* path) {
  std::vector<uint8_t> data;
  FILE* fp = std::fopen(path, "rb");
  if (!fp) return data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(fp);
  return data;
}

// demo: the button that selects one of the demo's four scenes
void machineFrames(benchmark::State& state, int demoButton) {
  std::vector<uint8_t> rom = readRom(td_path("roms/dizworld.sfc").c_str());
  Snes* snes = snes_init();
  if (rom.empty() || !snes || !snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) {
    if (rom.empty() && !td_benchCannotRun) fprintf(stderr, "%s\n", td_missing("roms/dizworld.sfc").c_str());
    td_benchCannotRun = true;
    state.SkipWithError("dizworld.sfc not available");
    if (snes) snes_free(snes);
    return;
  }
  snes_setPixelFormat(snes, pixelFormatRGBX);
  std::vector<uint8_t> pixels(ppu_outputPitch * ppu_outputHeight);
  // select the scene and let it settle
  for (int f = 0; f < 120; f++) {
    snes_setButtonState(snes, 1, demoButton, f >= 60 && f < 64);
    snes_runFrame(snes);
  }
  snes_setButtonState(snes, 1, 7, true);  // keep the view moving (right)
  for (auto _ : state) {
    snes_runFrame(snes);
    snes_setPixels(snes, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  snes_free(snes);
}

void BM_MachineDizworldFlyer(benchmark::State& state) { machineFrames(state, 1); }   // Y
void BM_MachineDizworldBoss(benchmark::State& state) { machineFrames(state, 8); }    // A
BENCHMARK(BM_MachineDizworldFlyer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MachineDizworldBoss)->Unit(benchmark::kMillisecond);

// The renderer alone: random memories, every layer and the sprites on both
// screens, colour math with the sub screen; 224 lines per iteration. A line
// drawn again from the same settings and memories is kept as it was (a
// still picture costs a compare a line), so each case makes every line be
// drawn every frame: the "still" cases drop the rows' records (and only
// those: the colour and sprite tables built from the memories stay, as
// nothing changed them) and draw the same picture again, the "scrolling"
// cases move every layer by a pixel right and down a frame, as the game's
// screens scroll.
Ppu* busyPpu(int mode) {
  static Snes snes{};
  Ppu* ppu = ppu_init(&snes);
  ppu_reset(ppu);
  std::mt19937 rng(1);
  for (auto& w : ppu->vram) w = static_cast<uint16_t>(rng());
  for (auto& w : ppu->cgram) w = static_cast<uint16_t>(rng());
  for (auto& w : ppu->oam) w = static_cast<uint16_t>(rng());
  for (auto& b : ppu->highOam) b = static_cast<uint8_t>(rng());
  for (int i = 0; i < 0x8000; i += 2) ppu->vram[i] &= rng();  // some transparency
  ppu_forgetLines(ppu);  // the memories were written directly
  ppu_write(ppu, 0x00, 0x0F);
  ppu_write(ppu, 0x05, mode);
  ppu_write(ppu, 0x2C, 0x1F);
  ppu_write(ppu, 0x2D, 0x1F);
  ppu_write(ppu, 0x30, 0x02);
  ppu_write(ppu, 0x31, 0x3F);
  ppu_write(ppu, 0x1B, 0xC0);  // mode 7: a rotated, scaled plane
  ppu_write(ppu, 0x1B, 0x00);
  ppu_write(ppu, 0x1C, 0x40);
  ppu_write(ppu, 0x1C, 0x00);
  ppu_write(ppu, 0x1D, 0xC0);
  ppu_write(ppu, 0x1D, 0xFF);
  ppu_write(ppu, 0x1E, 0xC0);
  ppu_write(ppu, 0x1E, 0x00);
  return ppu;
}

void renderFrames(benchmark::State& state, bool scrolling) {
  Ppu* ppu = busyPpu(static_cast<int>(state.range(0)));
  unsigned frame = 0;
  for (auto _ : state) {
    if (scrolling) {
      frame++;
      // BG1HOFS to BG4VOFS, each written low byte then high (in mode 7 the
      // first two are the plane's scroll too).
      for (int reg = 0x0D; reg <= 0x14; reg++) {
        ppu_write(ppu, static_cast<uint8_t>(reg), static_cast<uint8_t>(frame));
        ppu_write(ppu, static_cast<uint8_t>(reg), static_cast<uint8_t>((frame >> 8) & 3));
      }
    } else {
      memset(ppu->lineKept, 0, sizeof ppu->lineKept);
    }
    ppu_handleFrameStart(ppu);
    for (int line = 1; line <= 224; line++) ppu_runLine(ppu, line);
    benchmark::DoNotOptimize(ppu->pixelBuffer);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  ppu_free(ppu);
}

void BM_RenderFrame(benchmark::State& state) { renderFrames(state, false); }
void BM_RenderFrameScrolling(benchmark::State& state) { renderFrames(state, true); }
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->Arg(3)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameScrolling)->Arg(0)->Arg(1)->Arg(3)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return td_benchMain(argc, argv); }
