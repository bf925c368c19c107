#pragma once
// Forcing the standard CRC-32 of a buffer to a chosen value by rewriting four
// of its bytes (the CRC is linear, so four free bytes reach any value).

#include <cstddef>
#include <cstdint>

uint32_t mkrom_crc32(const uint8_t* data, size_t size);
// Rewrites data[at .. at+3] so that the CRC-32 of all size bytes is target.
void mkrom_forceCrc(uint8_t* data, size_t size, size_t at, uint32_t target);
