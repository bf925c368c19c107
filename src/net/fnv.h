#pragma once
// 32-bit FNV-1a, the hash of work RAM that the play loop's statistics, the
// online hash exchange and nettest all print and compare.

#include <cstddef>
#include <cstdint>

inline uint32_t fnv1a32(const uint8_t* data, size_t size) {
  uint32_t h = 0x811C9DC5u;
  for (size_t i = 0; i < size; i++) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

inline uint32_t ram_hash(const uint8_t* ram) { return fnv1a32(ram, 0x20000); }  // the 131,072 bytes of work RAM
