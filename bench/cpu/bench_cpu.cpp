// Interpreter speed on tight synthetic loops over the flat test bus (no
// cycle recording): the baseline the recompiled path is measured against.
// items_per_second is instructions per second, bus_cycles the callback
// cycles (reads, writes, idles) per second.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cpu.h"
#include "testbus.h"

namespace {

struct Program {
  bool mf, xf;
  std::vector<uint8_t> code;  // at $00:8000
};

// 16-bit registers: add 1 to each word of a 128-word table, forever.
//   loop: LDA $10,X ; CLC ; ADC #$0001 ; STA $10,X
//         INX ; INX ; CPX #$0100 ; BNE loop ; LDX #$0000 ; BRA loop
const Program wordLoop = {false, false,
                          {0xB5, 0x10, 0x18, 0x69, 0x01, 0x00, 0x95, 0x10, 0xE8, 0xE8, 0xE0, 0x00, 0x01, 0xD0, 0xF1,
                           0xA2, 0x00, 0x00, 0x80, 0xEC}};

// 8-bit registers, a mix of absolute, long and stack work and a subroutine:
//   loop: LDA $1200,Y ; EOR #$5A ; STA $7F0000,X ; JSR sub ; INX ; INY ; BNE loop ; BRA loop
//   sub:  PHA ; LSR A ; ROL $20 ; PLA ; RTS
const Program byteLoop = {true, true,
                          {0xB9, 0x00, 0x12, 0x49, 0x5A, 0x9F, 0x00, 0x00, 0x7F, 0x20, 0x14, 0x80, 0xE8, 0xC8, 0xD0,
                           0xF0, 0x80, 0xEE, 0x00, 0x00, 0x48, 0x4A, 0x26, 0x20, 0x68, 0x60}};

void runLoop(benchmark::State& state, const Program& program) {
  TestBus* bus = testbus_create();
  bus->record = false;
  Cpu* cpu = bus->cpu;
  testbus_load(bus, 0x8000, program.code);
  cpu->pc = 0x8000;
  cpu->sp = 0x1FF0;
  cpu->db = 0x7E;
  testbus_setMode(cpu, false, program.mf, program.xf);
  int64_t instructions = 0;
  for (auto _ : state) {
    for (int n = 0; n < 1000; n++) cpu_runOpcode(cpu);
    instructions += 1000;
  }
  benchmark::DoNotOptimize(cpu->a);
  state.SetItemsProcessed(instructions);
  state.counters["bus_cycles"] = benchmark::Counter(double(bus->cycleCount), benchmark::Counter::kIsRate);
  testbus_destroy(bus);
}

void BM_WordLoop(benchmark::State& state) { runLoop(state, wordLoop); }
void BM_ByteLoop(benchmark::State& state) { runLoop(state, byteLoop); }

BENCHMARK(BM_WordLoop);
BENCHMARK(BM_ByteLoop);

}  // namespace

// Accepts --benchmark_min_time=<seconds>s as newer library versions do; the
// Debian 12 library wants a plain number and refuses the suffix.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::vector<char*> pointers;
  for (std::string& arg : args) {
    const std::string flag = "--benchmark_min_time=";
    if (arg.rfind(flag, 0) == 0 && arg.size() > flag.size() && arg.back() == 's') arg.pop_back();
    pointers.push_back(arg.data());
  }
  int count = int(pointers.size());
  benchmark::Initialize(&count, pointers.data());
  if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
