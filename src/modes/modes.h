#pragma once
// The modes of the program, each returning the process exit status.

#include <cstddef>
#include <cstdint>

int modePlay(bool interp, bool bot);
int modeTrace(uint32_t frames);
int modeVerify(uint32_t frames);
int modeBench(uint32_t frames);
int modeWav(uint32_t frames);
int modeSprites(uint32_t frames);
int modeTestControls();
// Writes the coverage list "<kind>_<time>.txt" into coverage/ beside the
// program, reached from the game's folder held since the start (as root, a
// link there that another user could have made is not followed). False when
// the folder cannot be opened: errno and why say why, path names the list.
bool writeCoverageList(const char* kind, char* path, size_t pathSize, char* why, size_t whySize);
// SDL sees only virtual joysticks (self-tests with attached virtual pads).
void onlyVirtualPads();
