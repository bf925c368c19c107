// A patrolling object's motion call, motion_run_type of the two-axis patrol:
// the type dispatch, both turn tests, the move and both velocity approaches
// with their fraction routine. Interpreted first, then with the page
// functions; the recompiled run reports its speed-up.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "cpu.h"
#include "motion_rig.h"
#include "rc_rt.h"
#include "snes.h"

namespace {

constexpr uint16_t REC = 0x0A00;
double g_interpretedCall = 0;

void image(motion::Rig& r) {
  r.poke16(0xB9E030, 0x007F);            // type mask
  r.poke16(0xB9E037, 0x00FF);            // phase mask
  r.poke16(0xB9E042 + 2 * 3, 0xE1DB);    // type 3: motion_patrol_xy
  r.poke16(0xB9E1DF, 0x0001);            // its phase mask
  r.poke16(0xB9E1EF, 0xE1F3);            // its phases
  r.poke16(0xB9E1F1, 0xE207);
  for (uint32_t a : {0xB9E157u, 0xB9E177u, 0xB9E1ADu, 0xB9E1CFu}) r.poke16(a, 0x00FF);
  for (uint32_t a : {0xB9E15Au, 0xB9E169u, 0xB9E1B0u, 0xB9E1C1u, 0xB9F486u, 0xB9F48Fu, 0xB9F4C2u, 0xB9F4CBu})
    r.poke16(a, 0xFFFF);
  r.poke16(0xB9E0ED, 0x0000);            // move extension values
  r.poke16(0xB9E109, 0x0000);
  r.poke16(0xB9EE65, 0x0000);            // parameter-block offsets of the rates
  r.poke16(0xB9EE6F, 0x0002);
  r.poke16(0xB9F4F0 + 2 * 7, 0xF584);    // rate 7: motion_frac_1_8
}

void run(benchmark::State& state, bool recompiled) {
  motion::Rig r(recompiled);
  if (!r.error.empty()) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  image(r);
  if (!r.boot()) {
    state.SkipWithError("boot failed");
    return;
  }
  r.setRam16(0x70, REC);
  r.setRam16(0x6A, 0x1C00);
  r.setRam8(0x6C, 0x7E);
  r.setRam16(0x1C00, 7);
  r.setRam16(0x1C02, 7);
  r.setRam16(REC + 0x12, 0x0400);
  r.setRam16(REC + 0x16, 0x0300);
  r.setRam8(REC + 0x60, 0x40);
  r.setRam8(REC + 0x61, 0x40);
  r.setRam8(REC + 0x64, 0x20);
  r.setRam8(REC + 0x65, 0x20);
  r.setRam16(REC + 0x30, 0x0180);
  r.setRam16(REC + 0x34, 0xFF00);
  r.setRam16(REC + 0x5A, 0x0003);
  uint64_t steps = 0, native = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    r.cpu->a = 0x0003;
    r.cpu->db = 0x80;
    if (!r.call(0xB9E003, true)) {
      state.SkipWithError("the call did not return");
      break;
    }
    native += r.nativeInsns;
    steps += uint64_t(r.steps);
  }
  double perCall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   double(state.iterations() ? state.iterations() : 1);
  state.counters["native/call"] = double(native) / double(state.iterations() ? state.iterations() : 1);
  // Interpreted, every step is one instruction (the closing STP included).
  if (!recompiled) state.counters["insn/call"] = double(steps) / double(state.iterations() ? state.iterations() : 1);
  if (!recompiled) g_interpretedCall = perCall;
  else if (g_interpretedCall > 0) state.counters["speedup"] = g_interpretedCall / perCall;
}

void BM_PatrolCallInterpreted(benchmark::State& state) { run(state, false); }
void BM_PatrolCallRecompiled(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_PatrolCallInterpreted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatrolCallRecompiled)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
