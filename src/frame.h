#pragma once
// The shell's operations on the machine: creating it from the accepted ROM,
// running one frame under a hook, joypad buttons, the work-RAM hash, battery
// RAM files and screenshots.

#include <cstdint>

#include "cpu.h"

struct Snes;

// The machine of a mode from g_rom; a refused image ends the process with
// status 1.
Snes* newSnes();
void runFrame(Snes* snes, CpuExecHook hook);
void applyButtons(Snes* snes, int player, uint16_t mask);
// Both ports get botButtons(frame).
void applyBot(Snes* snes, uint32_t frame);
// 32-bit FNV-1a over the 128 KiB of work RAM in address order.
uint32_t ramHash(const Snes* snes);
// "qvz3.srm" beside the executable.
bool sramPath(char* out, int size);
void loadSram(Snes* snes);
// False (and a message) when the file could not be written.
bool saveSram(Snes* snes);
// Tag of the screenshot folder "build/shots_<tag>/".
extern const char* g_shotTag;
void saveShot(Snes* snes, uint32_t frame);
