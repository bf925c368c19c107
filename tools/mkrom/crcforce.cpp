#include "crcforce.h"

static uint32_t g_table[256];
static uint8_t g_byTop[256];  // index whose table entry has this top byte

static void tables() {
  if (g_table[1]) return;
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    g_table[i] = c;
    g_byTop[c >> 24] = (uint8_t)i;  // the top bytes of the table are all distinct
  }
}

static uint32_t run(uint32_t s, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; i++) s = g_table[(s ^ p[i]) & 0xFF] ^ (s >> 8);
  return s;
}

uint32_t mkrom_crc32(const uint8_t* data, size_t size) {
  tables();
  return ~run(0xFFFFFFFFu, data, size);
}

// One step back: s' = T[(s ^ b) & 0xFF] ^ (s >> 8) gives s.
static uint32_t unstep(uint32_t s2, uint8_t b) {
  uint8_t idx = g_byTop[s2 >> 24];
  return ((s2 ^ g_table[idx]) << 8) | (uint8_t)(idx ^ b);
}

void mkrom_forceCrc(uint8_t* data, size_t size, size_t at, uint32_t target) {
  tables();
  uint32_t before = run(0xFFFFFFFFu, data, at);
  // The register value wanted right after the four bytes.
  uint32_t after = ~target;
  for (size_t i = size; i > at + 4; i--) after = unstep(after, data[i - 1]);
  // The table index used by each of the four steps follows from the top bytes
  // alone; the bytes are then whatever selects those indices going forward.
  uint8_t idx[4];
  uint32_t s = after;
  for (int k = 3; k >= 0; k--) {
    idx[k] = g_byTop[s >> 24];
    s = (s ^ g_table[idx[k]]) << 8;
  }
  s = before;
  for (int k = 0; k < 4; k++) {
    data[at + k] = (uint8_t)((s ^ idx[k]) & 0xFF);
    s = g_table[idx[k]] ^ (s >> 8);
  }
}
