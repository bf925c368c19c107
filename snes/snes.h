#pragma once
// Snes: the console as one object. It owns every component, holds the
// 128 KiB work RAM and the CPU-side I/O registers, and advances the whole
// console in master cycles, two at a time, from inside the CPU's bus
// callbacks and from DMA/HDMA. The front end steps it one video frame at a
// time with snes_runFrame.
//
// The PPU and APU read hPos, vPos, openBus and palTiming directly; the
// recompiled pages read inVblank and frames. The save-state order of the
// fields is the list in snes_handleState (snes.cpp).

#include <cstdint>

struct Cpu;
struct Apu;
struct Ppu;
struct Dma;
struct Cart;
struct Input;
struct StateHandler;

struct Snes {
  // components, owned
  Cpu* cpu;
  Apu* apu;
  Ppu* ppu;
  Dma* dma;
  Cart* cart;
  bool palTiming;  // 312/313 lines and the PAL APU ratio; survives reset
  Input* input1;
  Input* input2;
  // work RAM and its B-bus port ($2180-$2183)
  uint8_t ram[0x20000];
  uint32_t ramAdr;  // 17 bits
  // scheduler position
  uint16_t hPos;  // master cycle within the line, always even
  uint16_t vPos;  // line, 0 at the top of the frame
  uint32_t frames;
  uint64_t cycles;
  uint64_t syncCycle;  // cycles at the start of the current DMA/HDMA alignment
  double apuCatchupCycles;  // APU cycles owed and not yet run
  // Not part of the state: the fast window of the inline bus (snes_bus.h).
  // An access of plain memory that ends at or before fastLimit crosses no
  // event, refresh, DMA/HDMA start, auto-joypad count or IRQ edge: it is
  // the memory operation plus its time. 0 closes the window; every access
  // through the callbacks sets it anew.
  uint16_t fastLimit;
  // Not part of the state: the same window while the auto-joypad read
  // counts (fastLimit then 0). Each access there counts the timer down as
  // well, which the inline bus leaves out; the callbacks serve its plain
  // accesses with the memory operation, the time and the count alone.
  uint16_t busyLimit;
  // Not part of the state: the window of DMA and HDMA slots. A slot that
  // ends at or before dmaLimit crosses no event, refresh or IRQ edge: it is
  // its time and the auto-joypad count alone. 0 closes it; closed as each
  // transfer begins, opened by its slots that run the steps (snes_dmaCycles).
  uint16_t dmaLimit;
  // Not part of the state: steps whose APU cycles are not yet added to
  // apuCatchupCycles; added, exactly as one by one, before anything reads it.
  uint32_t apuSteps;
  // interrupts and timers ($4200, $4207-$420A, $4210, $4211)
  bool hIrqEnabled;
  bool vIrqEnabled;
  bool nmiEnabled;
  uint16_t hTimer;  // 9 bits
  uint16_t vTimer;  // 9 bits
  bool inNmi;
  bool irqCondition;  // the H/V condition in the previous step (edge detect)
  bool inIrq;
  bool inVblank;
  // automatic joypad read
  uint16_t portAutoRead[4];  // port 1 line 1, port 2 line 1, port 1 line 2, port 2 line 2
  bool autoJoyRead;
  uint16_t autoJoyTimer;  // master cycles left of the busy period
  bool ppuLatch;          // $4201 bit 7
  // multiplier and divider
  uint8_t multiplyA;
  uint16_t multiplyResult;  // product, or the remainder of the last division
  uint16_t divideA;
  uint16_t divideResult;
  bool fastMem;    // $420D bit 0
  uint8_t openBus;  // last value carried by the CPU data bus
  // Not part of the state: every step one at a time, with no batching
  // anywhere; the identity tests compare a machine with it against one
  // without.
  bool singleStep;
  // Not part of the state: set while snes_runFrame runs the CPU, the one
  // loop in which a CPU in WAI or STP idles on in batches (up to the next
  // step that can wake it or end the loop); a call of cpu_runOpcode from
  // anywhere else is one step.
  bool inFrame;
  // Not part of the state: the plain memory of the inline bus by 8 KiB
  // page (CPU address >> 13), rebuilt by snes_mapPages. A page of work RAM
  // or plain ROM reads pages[page][adr & 0x1FFF] in readTimes[page] master
  // cycles; a page of work RAM takes writes there in writeTimes[page]. Every
  // other page has snes_closedTime, which no window admits.
  uint8_t* pages[2048];
  uint16_t readTimes[2048];
  uint16_t writeTimes[2048];
};

// The time of a page that is not plain memory: past any window.
constexpr uint16_t snes_closedTime = 0x4000;

// APU cycles per master cycle: 32,040 x 32 APU cycles per second against
// the NTSC (21,477,272.7 Hz) and PAL (21,281,370 Hz) master clocks.
constexpr double apuCyclesPerMaster = 32040.0 * 32 / 21477272.7;
constexpr double apuCyclesPerMasterPal = 32040.0 * 32 / 21281370.0;

// Pixel formats of snes_setPixelFormat; the front end uses RGBX.
constexpr int pixelFormatXRGB = 0;
constexpr int pixelFormatRGBX = 1;

// ---- machine and scheduler (snes.cpp) ----
// Returns null when memory is exhausted. Usable only after snes_reset,
// which snes_loadRom performs.
Snes* snes_init();
void snes_free(Snes* snes);
void snes_reset(Snes* snes, bool hard);
void snes_handleState(Snes* snes, StateHandler* sh);
// Runs the CPU until the next start of vertical blank; returns after the
// instruction in which it began, then catches the APU up.
void snes_runFrame(Snes* snes);
// One two-master-cycle step with all line and frame events.
void snes_runCycle(Snes* snes);
// cycles (even) master cycles, plus 40 when they cross the refresh point.
void snes_runCycles(Snes* snes, int cycles);
// Aligns to a grid of syncCycles master cycles (DMA and HDMA).
void snes_syncCycles(Snes* snes, bool start, int syncCycles);
// The same two for DMA and HDMA, leaving the APU balance's steps pending
// (apuSteps), as every access does: whatever reads the balance settles it.
// Inside dmaLimit their time alone (snes_dmaTime); otherwise they run the
// steps and open the window anew.
void snes_dmaCycles(Snes* snes, int cycles);
void snes_dmaSyncCycles(Snes* snes, bool start, int syncCycles);
// The time of DMA or HDMA slots that end inside dmaLimit: their master
// cycles and the auto-joypad count.
void snes_dmaTime(Snes* snes, int cycles);
// Automatic joypad read at the start of vertical blank.
void snes_doAutoJoypad(Snes* snes);
void snes_runCpuCycle(Snes* snes);
void snes_runSpcCycle(Snes* snes);

// ---- memory map (snes.cpp) ----
// The Cpu bus callbacks; mem is the Snes.
uint8_t snes_cpuRead(void* mem, uint32_t adr);
void snes_cpuWrite(void* mem, uint32_t adr, uint8_t val);
void snes_cpuIdle(void* mem, bool waiting);
int snes_getAccessTime(Snes* snes, uint32_t adr);
// Routing without time: rread leaves openBus alone, read and write set it.
uint8_t snes_rread(Snes* snes, uint32_t adr);
uint8_t snes_read(Snes* snes, uint32_t adr);
void snes_write(Snes* snes, uint32_t adr, uint8_t val);
// B bus: adr stands for $2100 + adr.
uint8_t snes_readBBus(Snes* snes, uint8_t adr);
void snes_writeBBus(Snes* snes, uint8_t adr, uint8_t val);
// CPU registers $4200-$421F.
uint8_t snes_readReg(Snes* snes, uint16_t adr);
void snes_writeReg(Snes* snes, uint16_t adr, uint8_t val);
// Runs the APU up to the CPU's time.
void snes_catchupApu(Snes* snes);
// Adds the pending steps (apuSteps) to apuCatchupCycles.
void snes_settleApu(Snes* snes);
// Rebuilds the page tables of the inline bus from the cartridge layout and
// the ROM access time ($420D).
void snes_mapPages(Snes* snes);

// ---- front-end operations (snes_other.cpp) ----
// Finds the header and mapping, loads the cartridge and hard-resets.
// False (machine untouched) for an image that cannot be loaded.
bool snes_loadRom(Snes* snes, const uint8_t* data, int length);
// player 1 addresses port 1, any other port 2; button 0-11 (B Y Select
// Start Up Down Left Right A X L R).
void snes_setButtonState(Snes* snes, int player, int button, bool pressed);
void snes_setPixelFormat(Snes* snes, int pixelFormat);
// 512 x 480 pixels of 4 bytes.
void snes_setPixels(Snes* snes, uint8_t* pixelData);
// samplesPerFrame stereo frames of 16-bit samples.
void snes_setSamples(Snes* snes, int16_t* sampleData, int samplesPerFrame);
// Returns the cartridge RAM size; copies the RAM when data is not null.
int snes_saveBattery(Snes* snes, uint8_t* data);
// Accepts only an image of exactly the RAM size.
bool snes_loadBattery(Snes* snes, const uint8_t* data, int size);
// Returns the stream length; copies the stream when data is not null.
// 0 when memory is exhausted.
int snes_saveState(Snes* snes, uint8_t* data);
// False, with the machine unchanged, for a stream that does not fit this
// machine or would put it in an impossible state.
bool snes_loadState(Snes* snes, const uint8_t* data, int size);
