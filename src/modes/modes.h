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
// The online developer modes: find-hosts listens for the games announced
// nearby for the given seconds; nettest plays frames in lockstep as role
// ("host", with the port at where, or "join", with the address there).
int modeFindHosts(int seconds);
int modeNetTest(const char* role, const char* where, int frames);
