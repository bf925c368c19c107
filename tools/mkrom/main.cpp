// mkrom OUT [DIGEST] [--copier-header]: writes the synthetic test image.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mkrom.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: mkrom OUT [DIGEST] [--copier-header]\n");
    return 2;
  }
  uint32_t digest = MKROM_DEFAULT_DIGEST;
  bool header = false;
  for (int i = 2; i < argc; i++) {
    if (!strcmp(argv[i], "--copier-header")) header = true;
    else digest = (uint32_t)strtoul(argv[i], nullptr, 0);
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
