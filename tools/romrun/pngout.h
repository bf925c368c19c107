#pragma once
// PNG output of the core's 512 x 480 picture.

#include <cstdint>

// Writes width x height pixels of 4 bytes with blue, green and red at byte
// offsets f, f + 1, f + 2 (f = 0 or 1, as the PPU's pixel formats) as an
// 8-bit RGB PNG. Returns false, with a message on stderr, when the file
// cannot be written.
bool png_writeFrame(const char* path, const uint8_t* pixels, int width, int height, int blueOffset);

// 64-bit FNV-1a of a byte range: the picture hash romrun prints.
uint64_t png_hash(const uint8_t* data, int size);
