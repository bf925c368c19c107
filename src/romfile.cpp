// The user's ROM image: read, check against the one expected digest, copy it
// beside the executable.
#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell.h"

// The standard CRC-32 of the 4 MiB Quillmoor 3 (USA) image without a copier
// header. The test configuration builds the same program for the synthetic
// image of tools/mkrom instead.
#ifdef QVZ_TEST_DIGEST
const uint32_t kRomDigest = QVZ_TEST_DIGEST;
#else
const uint32_t kRomDigest = 0x448EEC19;
#endif
const char* const kRomName = "Quillmoor 3 (USA).sfc";

uint8_t* g_rom;

// Reflected polynomial 0xEDB88320, initial value and final complement
// 0xFFFFFFFF; a byte table gives the same result as the bitwise loop.
uint32_t crc32(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  if (!table[1]) {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      table[i] = c;
    }
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

static char g_romProblem[160];

const char* romProblem() { return g_romProblem; }

bool loadRom(const char* path) {
  g_romProblem[0] = 0;
  // A FIFO or a device would hold fopen or fread for ever.
  FILE* f = openRegularFile(path, g_romProblem, sizeof g_romProblem);
  if (!f) {
    printf("can't open ROM: %s (%s)\n", printable(path).c_str(), g_romProblem);
    return false;
  }
  if (!g_rom) g_rom = (uint8_t*)malloc(ROM_BUFFER);
  if (!g_rom) {
    fclose(f);
    snprintf(g_romProblem, sizeof g_romProblem, "out of memory");
    printf("can't open ROM: %s (%s)\n", printable(path).c_str(), g_romProblem);
    return false;
  }
  size_t got = fread(g_rom, 1, ROM_BUFFER, f);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) {
    snprintf(g_romProblem, sizeof g_romProblem, "it could not be read");
    printf("can't open ROM: %s (%s)\n", printable(path).c_str(), g_romProblem);
    return false;
  }
  if (got == ROM_HEADERED) {
    memmove(g_rom, g_rom + 512, ROM_SIZE);
  } else if (got != ROM_SIZE) {
    printf("%s is not the Quillmoor 3 (USA) ROM\n", printable(path).c_str());
    return false;
  }
  if (crc32(g_rom, ROM_SIZE) != kRomDigest) {
    printf("%s is not the Quillmoor 3 (USA) ROM\n", printable(path).c_str());
    return false;
  }
  return true;
}

bool importRom() {
  char path[1200];
  if (!basePath(path, sizeof path, kRomName)) {
    printf("can't write %s%s\n", g_base, kRomName);
    return false;
  }
  if (!writeFileAtomic(path, g_rom, ROM_SIZE)) {
    printf("can't write %s (%s)\n", path, strerror(errno));
    return false;
  }
  printf("ROM copied to %s\n", path);
  return true;
}
