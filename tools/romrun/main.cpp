// romrun: runs any ROM image headless on the core and writes the last
// frame as a PNG, with its hash, for a person to look at.
//
//   romrun ROM [--frames N] [--out FILE.png] [--every K]
//              [--hold FIRST-LAST:BUTTON[+BUTTON...]]... [--hold2 ...]
//              [--min-colours C]
//
// Frames count from 1. --hold presses buttons of pad 1 (--hold2: pad 2)
// during frames FIRST to LAST inclusive; names: b y select start up down
// left right a x l r. --every K also writes every K-th frame as
// FILE-NNNNN.png. --min-colours makes the run fail when the last frame has
// fewer distinct colours (a blank or stuck picture). The run stops early,
// and says why, when the CPU can never run again.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "cpu.h"
#include "ppu.h"
#include "pngout.h"
#include "snes.h"

namespace {

constexpr long maxRomSize = 8 * 1024 * 1024;  // larger images are refused unread

struct Hold {
  int player;
  int first, last;
  int mask;  // bit n = button n
};

const char* const buttonNames[12] = {"b",    "y",    "select", "start", "up", "down",
                                     "left", "right", "a",      "x",     "l",  "r"};

bool parseHold(const char* arg, int player, Hold* out) {
  int first, last, used = 0;
  if (std::sscanf(arg, "%d-%d:%n", &first, &last, &used) != 2 || used == 0 || first > last) {
    return false;
  }
  out->player = player;
  out->first = first;
  out->last = last;
  out->mask = 0;
  std::string names(arg + used);
  size_t pos = 0;
  while (pos <= names.size()) {
    size_t end = names.find('+', pos);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(pos, end - pos);
    int found = -1;
    for (int i = 0; i < 12; i++)
      if (name == buttonNames[i]) found = i;
    if (found < 0) return false;
    out->mask |= 1 << found;
    pos = end + 1;
  }
  return true;
}

bool readFile(const char* path, std::vector<uint8_t>* data) {
  FILE* fp = std::fopen(path, "rb");
  if (!fp) return false;
  data->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0) {
    data->insert(data->end(), buf, buf + n);
    if (static_cast<long>(data->size()) > maxRomSize) break;
  }
  bool ok = !std::ferror(fp);
  std::fclose(fp);
  return ok;
}

// A CPU that is stopped, or waits with every interrupt source off, never
// runs another instruction.
const char* deadlock(const Snes* snes) {
  const Cpu* cpu = snes->cpu;
  if (cpu->stopped) return "the CPU executed STP";
  if (cpu->waiting && !snes->nmiEnabled && !snes->hIrqEnabled && !snes->vIrqEnabled) {
    return "the CPU waits (WAI) with NMI and IRQ sources disabled";
  }
  return nullptr;
}

int usage(FILE* to = stderr, int status = 2) {
  std::fprintf(to,
               "usage: romrun ROM [--frames N] [--out FILE.png] [--every K]\n"
               "              [--hold FIRST-LAST:BUTTON[+BUTTON...]]... [--hold2 ...]\n"
               "              [--min-colours C]\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) return usage(stdout, 0);
  if (argc < 2) return usage();
  const char* romPath = argv[1];
  int frames = 60, every = 0, minColours = 0;
  std::string out;
  std::vector<Hold> holds;
  for (int i = 2; i < argc; i++) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--frames" && hasValue) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--out" && hasValue) {
      out = argv[++i];
    } else if (a == "--every" && hasValue) {
      every = std::atoi(argv[++i]);
    } else if (a == "--min-colours" && hasValue) {
      minColours = std::atoi(argv[++i]);
    } else if ((a == "--hold" || a == "--hold2") && hasValue) {
      Hold h;
      if (!parseHold(argv[++i], a == "--hold" ? 1 : 2, &h)) {
        std::fprintf(stderr, "bad %s value: %s\n", a.c_str(), argv[i]);
        return 2;
      }
      holds.push_back(h);
    } else {
      return usage();
    }
  }
  if (frames < 1) return usage();

  std::vector<uint8_t> rom;
  if (!readFile(romPath, &rom)) {
    std::fprintf(stderr, "cannot read %s\n", romPath);
    return 1;
  }
  if (static_cast<long>(rom.size()) > maxRomSize) {
    std::fprintf(stderr, "%s is larger than %ld bytes\n", romPath, maxRomSize);
    return 1;
  }
  Snes* snes = snes_init();
  if (!snes) {
    std::fprintf(stderr, "out of memory\n");
    return 1;
  }
  if (!snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) {
    std::fprintf(stderr, "%s is not a loadable ROM image\n", romPath);
    snes_free(snes);
    return 1;
  }
  snes_setPixelFormat(snes, pixelFormatRGBX);
  std::vector<uint8_t> pixels(ppu_outputPitch * ppu_outputHeight);
  std::string base = out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0
                         ? out.substr(0, out.size() - 4)
                         : out;
  int status = 0;
  int frame = 0;
  const char* stop = nullptr;
  while (frame < frames) {
    frame++;
    int mask[2] = {0, 0};
    for (const Hold& h : holds)
      if (frame >= h.first && frame <= h.last) mask[h.player - 1] |= h.mask;
    for (int p = 0; p < 2; p++)
      for (int b = 0; b < 12; b++) snes_setButtonState(snes, p + 1, b, (mask[p] >> b) & 1);
    snes_runFrame(snes);
    if (every > 0 && !out.empty() && frame % every == 0) {
      snes_setPixels(snes, pixels.data());
      char name[32];
      std::snprintf(name, sizeof(name), "-%05d.png", frame);
      if (!png_writeFrame((base + name).c_str(), pixels.data(), ppu_outputWidth,
                          ppu_outputHeight, 1)) {
        status = 1;
      }
    }
    if ((stop = deadlock(snes)) != nullptr) break;
  }
  snes_setPixels(snes, pixels.data());
  uint64_t hash = png_hash(pixels.data(), static_cast<int>(pixels.size()));
  std::unordered_set<uint32_t> colours;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    colours.insert(pixels[i + 1] | (pixels[i + 2] << 8) | (pixels[i + 3] << 16));
  }
  if (stop) std::printf("stopped after frame %d: %s\n", frame, stop);
  std::printf("frame %d hash %016llx colours %zu\n", frame, static_cast<unsigned long long>(hash),
              colours.size());
  if (!out.empty() && !png_writeFrame(out.c_str(), pixels.data(), ppu_outputWidth,
                                      ppu_outputHeight, 1)) {
    status = 1;
  }
  if (static_cast<int>(colours.size()) < minColours) {
    std::printf("only %zu colours in the last frame, expected at least %d\n", colours.size(),
                minColours);
    status = 1;
  }
  if (stop) status = 1;
  snes_free(snes);
  return status;
}
