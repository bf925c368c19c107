#pragma once
// Per-frame hashes of a whole machine, for the identity tests of speed work:
// frames run as the play loop runs them (snes_runFrame, snes_setPixels,
// snes_setSamples), each hashed over the save state after the frame, the
// 512 x 480 picture and the frame's samples. A recorded list pins the
// behaviour of a known build; a change that keeps every frame alike keeps
// the list.

#include <cstdint>
#include <string>
#include <vector>

struct Snes;

// FNV-1a, continued from h.
uint32_t fh_fnv(uint32_t h, const void* data, size_t size);

// A whole file, empty when it cannot be read.
std::vector<uint8_t> fh_readFile(const std::string& path);

// A machine with the image loaded (the loader's report kept off standard
// output), or null when it does not load.
Snes* fh_machine(const std::vector<uint8_t>& rom);

// The next frames frames of snes, one hash each.
std::vector<uint32_t> fh_frameHashes(Snes* snes, int frames);

// The list file: '#' lines are comments, every other line one hash in hex.
// Loading fails (false) on a missing file or a malformed line.
bool fh_loadHashes(const std::string& path, std::vector<uint32_t>* hashes);
bool fh_saveHashes(const std::string& path, const std::vector<uint32_t>& hashes, const std::string& comment);

// The first frame (1-based) at which two lists differ, 0 when they are
// alike; a shorter list differs at its end.
int fh_firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
