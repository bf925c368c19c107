#pragma once
// The shell's operations on the machine: creating it from the accepted ROM,
// running one frame under a hook, joypad buttons, the work-RAM hash, battery
// RAM files and screenshots.

#include <cstddef>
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
// A file that is there but cannot be used (wrong size, not a regular file)
// is left alone and remembered for saveSram.
void loadSram(Snes* snes);
// Moves a file that loadSram could not use aside ("qvz3.srm.bad", never over
// an earlier one), then writes the battery RAM. note receives what the user
// must be told (the move, or a failure with the path); empty when nothing.
// False when the battery RAM could not be written.
bool saveSram(Snes* snes, char* note, size_t noteSize);
// Tag of the screenshot folder "build/shots_<tag>/".
extern const char* g_shotTag;
void saveShot(Snes* snes, uint32_t frame);
