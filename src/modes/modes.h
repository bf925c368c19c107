#pragma once
// The developer and test modes, each returning the process exit status.

#include <cstddef>
#include <cstdint>

// --shots: the trace and verify modes save screenshots now and then.
extern bool g_shots;

int modeTrace(uint32_t frames);
int modeVerify(uint32_t frames);
int modeBench(uint32_t frames);
int modeWav(uint32_t frames);
int modeSprites(uint32_t frames);
int modeTestControls();
