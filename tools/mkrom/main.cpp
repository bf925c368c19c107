// mkrom OUT [DIGEST] [--copier-header]: writes the synthetic test image.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mkrom.h"

namespace {
const char kUsage[] =
    "usage: mkrom OUT [DIGEST] [--copier-header]\n"
    "Writes the synthetic 4 MiB test image to OUT: DIGEST (default the test build's)\n"
    "is the CRC-32 it is made to have; --copier-header puts a 512-byte header first.\n";

int usage(FILE* to, int status) {
  fputs(kUsage, to);
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) return usage(stdout, 0);
  // An option where the file name goes is a mistake, not a file to write.
  if (argc < 2 || argv[1][0] == '-' || !argv[1][0]) return usage(stderr, 2);
  uint32_t digest = MKROM_DEFAULT_DIGEST;
  bool header = false;
  for (int i = 2; i < argc; i++) {
    char* end = nullptr;
    if (!strcmp(argv[i], "--copier-header")) {
      header = true;
      continue;
    }
    unsigned long value = strtoul(argv[i], &end, 0);
    if (argv[i][0] == '-' || !argv[i][0] || *end || value > 0xFFFFFFFFul) {
      fprintf(stderr, "mkrom: \"%s\" is neither a digest (a number such as 0x7E57C0DE) nor --copier-header\n", argv[i]);
      return usage(stderr, 2);
    }
    digest = (uint32_t)value;
  }
  std::vector<uint8_t> rom = mkrom_build(digest);
  FILE* f = fopen(argv[1], "wb");
  if (!f) {
    fprintf(stderr, "can't write %s\n", argv[1]);
    return 1;
  }
  static const uint8_t zeros[512] = {};
  bool ok = (!header || fwrite(zeros, 1, 512, f) == 512) &&
            fwrite(rom.data(), 1, rom.size(), f) == rom.size();
  ok = fclose(f) == 0 && ok;
  if (!ok) fprintf(stderr, "can't write %s\n", argv[1]);
  return ok ? 0 : 1;
}
