// Headless machine on a synthetic LoROM: a CPU loop over work RAM and the
// multiplier, an NMI handler that uploads 2 KiB to VRAM and 512 bytes to
// WRAM by DMA every frame, and HDMA on one channel. Reports emulated frames
// per second, plus the bus callback and save-state costs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "cpu.h"
#include "snes.h"

namespace {

std::vector<uint8_t> benchRom() {
  std::vector<uint8_t> rom(0x20000);
  for (size_t i = 0; i < rom.size(); i++) rom[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
  uint8_t* h = rom.data() + 0x7FC0;
  memcpy(h, "QVZ MACHINE BENCH    ", 21);
  h[21] = 0x20;
  h[22] = 0x00;
  h[23] = 0x07;
  h[24] = 0x00;
  h[25] = 0x01;
  h[28] = 0xFF;
  h[29] = 0xFF;
  h[30] = 0x00;
  h[31] = 0x00;
  h[60] = 0x00;  // reset $8000
  h[61] = 0x80;
  h[42] = 0x00;  // native NMI $8100
  h[43] = 0x81;
  const uint8_t reset[] = {
      0x78, 0x18, 0xFB,  // SEI; CLC; XCE
      0xC2, 0x10,        // REP #$10      16-bit X
      0xE2, 0x20,        // SEP #$20      8-bit A
      0xA9, 0x0F,        // LDA #$0F
      0x8D, 0x00, 0x21,  // STA $2100     screen on, full brightness
      0x9C, 0x10, 0x43,  // STZ $4310     HDMA channel 1: mode 0
      0xA9, 0x0D,        // LDA #$0D
      0x8D, 0x11, 0x43,  // STA $4311     to $210D (BG1 horizontal scroll)
      0x9C, 0x12, 0x43,  // STZ $4312
      0xA9, 0xA0,        // LDA #$A0
      0x8D, 0x13, 0x43,  // STA $4313     table at $00:A000
      0x9C, 0x14, 0x43,  // STZ $4314
      0xA9, 0x02,        // LDA #$02
      0x8D, 0x0C, 0x42,  // STA $420C
      0xA9, 0x81,        // LDA #$81      NMI and automatic joypad read
      0x8D, 0x00, 0x42,  // STA $4200
      0xC2, 0x20,        // REP #$20
      0xA2, 0x00, 0x00,  // LDX #$0000
      // loop:
      0xAD, 0x00, 0x02,        // LDA $0200
      0x18,                    // CLC
      0x69, 0x03, 0x00,        // ADC #$0003
      0x8D, 0x00, 0x02,        // STA $0200
      0xE2, 0x20,              // SEP #$20
      0x8D, 0x02, 0x42,        // STA $4202
      0x8D, 0x03, 0x42,        // STA $4203
      0xC2, 0x20,              // REP #$20
      0xAD, 0x16, 0x42,        // LDA $4216
      0x9F, 0x00, 0x10, 0x7E,  // STA $7E1000,X
      0xE8,                    // INX
      0xE8,                    // INX
      0x80, 0xE1,              // BRA loop (-31)
  };
  memcpy(rom.data(), reset, sizeof reset);
  const uint8_t nmi[] = {
      0xC2, 0x30,        // REP #$30
      0x48,              // PHA
      0xA9, 0x01, 0x18,  // LDA #$1801    mode 1 to $2118
      0x8D, 0x00, 0x43,  // STA $4300
      0xA9, 0x00, 0x90,  // LDA #$9000
      0x8D, 0x02, 0x43,  // STA $4302
      0xA9, 0x00, 0x08,  // LDA #$0800    2 KiB
      0x8D, 0x05, 0x43,  // STA $4305
      0xA9, 0x00, 0x80,  // LDA #$8000    channel 2: mode 0 to $2180
      0x8D, 0x20, 0x43,  // STA $4320
      0xA9, 0x00, 0xB0,  // LDA #$B000
      0x8D, 0x22, 0x43,  // STA $4322
      0xA9, 0x00, 0x02,  // LDA #$0200    512 bytes
      0x8D, 0x25, 0x43,  // STA $4325
      0xE2, 0x20,        // SEP #$20
      0x9C, 0x04, 0x43,  // STZ $4304
      0x9C, 0x24, 0x43,  // STZ $4324
      0x9C, 0x81, 0x21,  // STZ $2181     WRAM port to $7E:4000, clear of the stack
      0xA9, 0x40,        // LDA #$40
      0x8D, 0x82, 0x21,  // STA $2182
      0x9C, 0x83, 0x21,  // STZ $2183
      0xA9, 0x80,        // LDA #$80
      0x8D, 0x15, 0x21,  // STA $2115
      0xA9, 0x05,        // LDA #$05      channels 0 and 2
      0x8D, 0x0B, 0x42,  // STA $420B
      0xAD, 0x10, 0x42,  // LDA $4210
      0xC2, 0x20,        // REP #$20
      0x68,              // PLA
      0x40,              // RTI
  };
  memcpy(rom.data() + 0x100, nmi, sizeof nmi);
  // HDMA table at $A000: one plain entry of 100 lines, one repeat entry
  // of 112 lines with a byte per line, then the end.
  uint8_t* table = rom.data() + 0x2000;
  table[0] = 100;
  table[1] = 0x10;
  table[2] = 0x80 | 112;
  for (int i = 0; i < 112; i++) table[3 + i] = static_cast<uint8_t>(i);
  table[115] = 0x00;
  return rom;
}

Snes* newMachine() {
  std::vector<uint8_t> rom = benchRom();
  Snes* snes = snes_init();
  fflush(stdout);
  snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()));
  snes_setPixelFormat(snes, pixelFormatRGBX);
  return snes;
}

// The program must be running as written: its NMI moves 512 bytes
// through the WRAM port to $7E:4000 every frame.
bool programRuns(Snes* snes) {
  snes->ramAdr = 0;
  snes_runFrame(snes);
  return !snes->cpu->stopped && snes->ramAdr == 0x4200;
}

void BM_RunFrame(benchmark::State& state) {
  Snes* snes = newMachine();
  for (int i = 0; i < 5; i++) snes_runFrame(snes);
  if (!programRuns(snes)) state.SkipWithError("benchmark program does not run");
  for (auto _ : state) snes_runFrame(snes);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  snes_free(snes);
}
BENCHMARK(BM_RunFrame)->Unit(benchmark::kMillisecond);

// The same program in forced blank: machine, CPU, DMA and APU without the
// renderer.
void BM_RunFrameForcedBlank(benchmark::State& state) {
  Snes* snes = newMachine();
  for (int i = 0; i < 5; i++) {
    snes_runFrame(snes);
    snes_writeBBus(snes, 0x00, 0x80);
  }
  if (!programRuns(snes)) state.SkipWithError("benchmark program does not run");
  for (auto _ : state) {
    snes_runFrame(snes);
    snes_writeBBus(snes, 0x00, 0x80);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  snes_free(snes);
}
BENCHMARK(BM_RunFrameForcedBlank)->Unit(benchmark::kMillisecond);

// One bus callback: a ROM read of 8 master cycles (four scheduler steps).
void BM_CpuReadRom(benchmark::State& state) {
  Snes* snes = newMachine();
  uint32_t adr = 0x008000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(snes_cpuRead(snes, adr));
    adr = 0x008000 | ((adr + 1) & 0x7FFF);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  snes_free(snes);
}
BENCHMARK(BM_CpuReadRom);

// A work RAM read through the low mirror (8 master cycles).
void BM_CpuReadWram(benchmark::State& state) {
  Snes* snes = newMachine();
  uint32_t adr = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(snes_cpuRead(snes, adr));
    adr = (adr + 1) & 0x1FFF;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  snes_free(snes);
}
BENCHMARK(BM_CpuReadWram);

// An internal operation cycle (6 master cycles), as in a waiting CPU.
void BM_CpuIdle(benchmark::State& state) {
  Snes* snes = newMachine();
  for (auto _ : state) snes_cpuIdle(snes, true);
  benchmark::DoNotOptimize(snes->cycles);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  snes_free(snes);
}
BENCHMARK(BM_CpuIdle);

void BM_SaveState(benchmark::State& state) {
  Snes* snes = newMachine();
  std::vector<uint8_t> buffer(static_cast<size_t>(snes_saveState(snes, nullptr)));
  for (auto _ : state) benchmark::DoNotOptimize(snes_saveState(snes, buffer.data()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
  snes_free(snes);
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMicrosecond);

void BM_LoadState(benchmark::State& state) {
  Snes* snes = newMachine();
  std::vector<uint8_t> buffer(static_cast<size_t>(snes_saveState(snes, nullptr)));
  snes_saveState(snes, buffer.data());
  for (auto _ : state) benchmark::DoNotOptimize(snes_loadState(snes, buffer.data(), static_cast<int>(buffer.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
  snes_free(snes);
}
BENCHMARK(BM_LoadState)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
