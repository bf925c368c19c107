#pragma once
// The recompiled-code runtime of the front end: the exec hooks that run the
// page functions and record coverage, the counters, the coverage list and the
// run report, and the image guard that switches off every body whose bytes
// differ from the loaded ROM.

#include <cstdint>

#include "rc_rt.h"

struct Cpu;
struct Snes;

// ---- counters and coverage (zero at start; they only grow) ----
extern uint64_t g_missRom;   // hook calls that ended in the interpreter at a ROM address
extern uint64_t g_missRam;   // ... at any other address
extern uint8_t* g_cov;       // 16 MiB: one byte per 24-bit address, one bit per mode
extern uint64_t g_covNew;    // coverage bits set in this process

// Allocates the zeroed coverage bitmap once; false when memory is exhausted.
// covMark records nothing while there is no bitmap.
bool covAlloc();

// ROM as the game's cartridge maps it: banks $40-$7D, $C0-$FF, and the upper
// half ($8000-$FFFF) of every other bank except $7E and $7F.
bool isRomAddress(uint8_t bank, uint16_t adr);

// The exec hooks (CpuExecHook).
bool hookRecomp(Cpu* cpu);   // runs the page function of (k, pc) when there is one
bool hookTrace(Cpu* cpu);    // only records coverage; always false

// Records (k, pc, e * 4 + xf * 2 + mf) when (k, pc) is ROM.
void covMark(Cpu* cpu);
// Writes "%06x %d" lines for every recorded (address, mode), sorted; nothing
// at all when nothing is new in this process.
void covWrite(const char* path);
// The same for name in the folder dirFd holds; path is how it is printed.
void covWriteAt(int dirFd, const char* name, const char* path);
// Prints the run statistics.
void report(Snes* snes, double secs, uint32_t frames);

// ---- tables the hook dispatches through ----
struct RcTables {
  const RcChunkFn* const* banks;
  int32_t insnCount;
  const RcBodyBytes* bodyBytes;  // insnCount entries
  uint8_t* bodyOff;              // insnCount entries
};
// The generated pages of gen/asm (rc_banks and its companions).
RcTables rcGameTables();
// From now on hookRecomp dispatches through these (tests use sample pages).
void rcUseTables(const RcTables& tables);
const RcTables& rcActiveTables();

// ---- image guard ----
struct RcGuardResult {
  int bodies = 0, bodiesAgree = 0;
  int insns = 0, insnsAgree = 0;  // instructions = distinct addresses
};
// Compares every body's compiled-in bytes with a LoROM image (the game's
// mapping) and switches off each body that differs, so that the interpreter
// runs it. Prints one line with the counts.
RcGuardResult rcGuardImage(const RcTables& tables, const uint8_t* rom, uint32_t size);
