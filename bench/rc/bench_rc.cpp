// Recompiled against interpreted: the same synthetic image (assembled from
// listings/), the same flat bus, the same number of bus accesses per
// "frame"; one run with hookRecomp, one with no hook; then the same on the
// whole machine. The ratio counter of
// the recompiled run is its instructions per second over the interpreter's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "cpu.h"
#include "listing.h"
#include "page_image.h"
#include "rc_runtime.h"
#include "rcasm.h"
#include "snes.h"

namespace rc_bench {
extern const RcChunkFn* const rc_banks[256];
extern const int32_t rc_insn_count;
extern const RcBodyBytes rc_bodyBytes[];
extern uint8_t rc_bodyOff[];
}  // namespace rc_bench

namespace {

// Snes first: the pages read inVblank and frames through cpu->mem.
struct Bench {
  Snes snes;
  Cpu* cpu;
  uint8_t* mem;
  uint32_t accesses;
  uint32_t frameLength;
};

inline void tick(Bench* b) {
  if (++b->accesses >= b->frameLength) {
    b->accesses = 0;
    b->snes.inVblank = !b->snes.inVblank;
  }
}
uint8_t bRead(void* m, uint32_t adr) {
  Bench* b = static_cast<Bench*>(m);
  tick(b);
  return b->mem[adr & 0xFFFFFF];
}
void bWrite(void* m, uint32_t adr, uint8_t v) {
  Bench* b = static_cast<Bench*>(m);
  tick(b);
  b->mem[adr & 0xFFFFFF] = v;
}
void bIdle(void* m, bool) { tick(static_cast<Bench*>(m)); }

Bench* makeBench() {
  Bench* b = static_cast<Bench*>(calloc(1, sizeof(Bench)));
  b->mem = static_cast<uint8_t*>(calloc(1 << 24, 1));
  b->frameLength = 100000;
  std::vector<rcgen::Diag> diags;
  rcgen::AsmImage img;
  if (!rcgen::assembleDir(QVZ_BENCH_DIR, img, diags)) abort();
  // the page's bytes at $C2:8000
  for (uint32_t a = 0; a < 0x400; a++) b->mem[0xC28000 + a] = img.rom[rcgen::asmRomOffset(0xC28000 + a, img.size)];
  b->cpu = cpu_init(b, bRead, bWrite, bIdle);
  b->cpu->k = 0xC2;
  b->cpu->pc = 0x8000;
  b->cpu->sp = 0x1FF;
  return b;
}

// Seconds per frame of the interpreted run (registered first, so it runs
// first); the recompiled run reports its speed-up over it.
double g_interpretedFrame = 0;

const RcChunkFn* const g_noBanks[256] = {};

void run(benchmark::State& state, bool recompiled, bool hookOnly = false) {
  Bench* b = makeBench();
  if (hookOnly) {
    covAlloc();
    rcUseTables(RcTables{g_noBanks, 0, rc_bench::rc_bodyBytes, rc_bench::rc_bodyOff});
  } else {
    rcUseTables(RcTables{rc_bench::rc_banks, rc_bench::rc_insn_count, rc_bench::rc_bodyBytes, rc_bench::rc_bodyOff});
  }
  cpu_execHook = recompiled || hookOnly ? hookRecomp : nullptr;
  uint64_t steps = 0, native0 = rc_icount;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    bool v0 = b->snes.inVblank;
    while (b->snes.inVblank == v0) {
      uint64_t before = rc_icount;
      cpu_runOpcode(b->cpu);
      steps += rc_icount == before;
    }
  }
  uint64_t insns = steps + (rc_icount - native0);
  cpu_execHook = nullptr;
  state.counters["insn/s"] = benchmark::Counter(double(insns), benchmark::Counter::kIsRate);
  state.counters["native"] = double(rc_icount - native0) / double(insns ? insns : 1);
  double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                    double(state.iterations());
  if (!recompiled && !hookOnly) g_interpretedFrame = perFrame;
  else if (g_interpretedFrame > 0) state.counters["speedup"] = g_interpretedFrame / perFrame;
  state.counters["insn/frame"] = double(insns) / double(state.iterations());
  cpu_free(b->cpu);
  free(b->mem);
  free(b);
}

void BM_Interpreted(benchmark::State& state) { run(state, false); }
void BM_Recompiled(benchmark::State& state) { run(state, true); }
// Every instruction a miss: the cost of the hook's lookup, classification
// and coverage on interpreted code.
void BM_InterpretedThroughTheHook(benchmark::State& state) { run(state, false, true); }

// The same loop on the whole machine (scheduler, PPU, APU catch-up behind the
// bus callbacks): the page image (page_image.h); one iteration is one
// snes_runFrame.
std::vector<uint8_t> machineImage() {
  std::vector<uint8_t> rom = rcBench_pageImage(QVZ_BENCH_DIR);
  if (rom.empty()) abort();
  return rom;
}

double g_machineInterpretedFrame = 0;

void runMachine(benchmark::State& state, bool recompiled) {
  std::vector<uint8_t> rom = machineImage();
  Snes* snes = snes_init();
  if (!snes || !snes_loadRom(snes, rom.data(), int(rom.size()))) {
    state.SkipWithError("machine not available");
    return;
  }
  rcUseTables(RcTables{rc_bench::rc_banks, rc_bench::rc_insn_count, rc_bench::rc_bodyBytes, rc_bench::rc_bodyOff});
  snes_runFrame(snes);  // reset and reach the loop
  uint64_t native0 = rc_icount;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    cpu_execHook = recompiled ? hookRecomp : nullptr;
    snes_runFrame(snes);
    cpu_execHook = nullptr;
  }
  double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                    double(state.iterations());
  state.counters["native insn/frame"] = double(rc_icount - native0) / double(state.iterations());
  if (!recompiled) g_machineInterpretedFrame = perFrame;
  else if (g_machineInterpretedFrame > 0) state.counters["speedup"] = g_machineInterpretedFrame / perFrame;
  snes_free(snes);
}

void BM_MachineInterpreted(benchmark::State& state) { runMachine(state, false); }
void BM_MachineRecompiled(benchmark::State& state) { runMachine(state, true); }

// The image guard over every game page of the build, as at ROM load: once
// against an image assembled from the listings (every body agrees), once
// against a blank image (every body is switched off).
void runGuard(benchmark::State& state, bool listingsImage) {
  std::vector<uint8_t> rom(0x400000, 0);
  if (listingsImage) {
    rcgen::AsmImage img;
    std::vector<rcgen::Diag> diags;
    if (!rcgen::assembleDir(QVZ_GAME_ASM_DIR, img, diags)) abort();
    std::copy(img.rom.begin(), img.rom.begin() + std::min(img.rom.size(), rom.size()), rom.begin());
  }
  RcTables t = rcGameTables();
  RcGuardResult r;
  for (auto _ : state) {
    r = rcGuardImage(t, rom.data(), uint32_t(rom.size()));
    benchmark::DoNotOptimize(r);
  }
  state.counters["bodies"] = r.bodies;
  state.counters["agree"] = r.bodiesAgree;
  state.counters["ns/body"] =
      benchmark::Counter(double(r.bodies), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GuardGameTablesAgree(benchmark::State& state) { runGuard(state, true); }
void BM_GuardGameTablesBlank(benchmark::State& state) { runGuard(state, false); }

}  // namespace

BENCHMARK(BM_Interpreted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recompiled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterpretedThroughTheHook)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MachineInterpreted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MachineRecompiled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuardGameTablesAgree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuardGameTablesBlank)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
