#pragma once
// The modes of the program, each returning the process exit status.

#include <cstdint>

int modePlay(bool interp, bool bot);
int modeTrace(uint32_t frames);
int modeVerify(uint32_t frames);
int modeBench(uint32_t frames);
int modeWav(uint32_t frames);
int modeSprites(uint32_t frames);
int modeTestControls();
// SDL sees only virtual joysticks (self-tests with attached virtual pads).
void onlyVirtualPads();
