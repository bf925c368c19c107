#pragma once
// Apu: the sound unit. The SPC700 with 64 KiB of audio RAM, the boot ROM
// overlay, the $F0-$FF registers, three timers, the four ports to the main
// CPU and the S-DSP. It runs only when the machine asks it to catch up.
//
// Main-CPU side: the machine catches the APU up (apu_runCycles) and then
// reads outPorts[adr & 3] or stores into inPorts[adr & 3] directly; it
// touches no other field.

#include <cstdint>

struct Snes;
struct Spc;
struct Dsp;
struct StateHandler;

struct Timer {
  uint8_t cycles;   // APU cycles left until the next tick
  uint8_t divider;  // ticks since the last counter step
  uint8_t target;   // ticks per counter step; 0 means 256
  uint8_t counter;  // 4-bit output counter
  bool enabled;
};

struct Apu {
  Snes* snes;
  Spc* spc;
  Dsp* dsp;
  uint8_t ram[0x10000];
  bool romReadable;
  uint8_t dspAdr;
  uint32_t cycles;
  uint8_t inPorts[6];  // [0..3] from the main CPU ($2140-$2143), [4..5] $F8, $F9
  uint8_t outPorts[4];
  Timer timer[3];
  // Not part of the state: the SPC700's bus cycles leave the timers alone;
  // the three have been stepped up to APU cycle timerSync and are brought
  // up to the clock where one can be seen (a read of a counter, a write of
  // the control or a target, the end of apu_runCycles and of apu_cycle, so
  // that the fields are exact between runs), or after every cycle with
  // timersEachCycle (the machine's single-step switch, taken at each
  // apu_runCycles).
  uint32_t timerSync;
  bool timersEachCycle;
  // the bus cycles c with (c & eventMask) == 0 have events: 31 (the S-DSP's
  // sample), or 0 with timersEachCycle (every cycle)
  uint32_t eventMask;
  // Not part of the state: the busy-wait skip of apu_runCycles (apu.cpp).
  // The target of the last backward jump and the cycle it was taken; the
  // watched pass's findings; the number of skips taken (for the tests and
  // benchmarks, which show that a skip happened).
  uint16_t loopHead;
  uint32_t loopSeen;
  bool watchSpoiled;
  uint8_t watchTimers;
  uint32_t waitSkips;
};

// APU cycles per second: 32,040 samples x 32 cycles, NTSC and PAL alike.
constexpr int apu_cyclesPerSecond = 32040 * 32;

// lifecycle
Apu* apu_init(Snes* snes);
void apu_free(Apu* apu);
void apu_reset(Apu* apu);

// catch-up: runs whole SPC700 instructions until at least wantedCycles APU
// cycles have passed; returns the cycles actually run (0 when wanted <= 0).
// A loop that only waits for the ports or a timer is run once and then
// jumped over (off with the machine's single-step switch).
int apu_runCycles(Apu* apu, int wantedCycles);

// serialization: the APU block, then the SPC700 and S-DSP blocks
void apu_handleState(Apu* apu, StateHandler* sh);

// SPC700 bus callbacks (mem is the Apu); each is one APU cycle
uint8_t apu_spcRead(void* mem, uint16_t adr);
void apu_spcWrite(void* mem, uint16_t adr, uint8_t val);
void apu_spcIdle(void* mem, bool waiting);

// the SPC700 address space without the clock
uint8_t apu_read(Apu* apu, uint16_t adr);
void apu_write(Apu* apu, uint16_t adr, uint8_t val);

// one APU cycle: S-DSP sample every 32 cycles, timers
void apu_cycle(Apu* apu);
// brings the three timers up to the APU clock
void apu_settleTimers(Apu* apu);

// the 64-byte IPL boot ROM, overlaid on $FFC0-$FFFF while romReadable
extern const uint8_t apu_bootRom[64];
