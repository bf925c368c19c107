/*
 * Reduces each emulated frame to one 32-bit hash and keeps lists of such hashes as text. A machine
 * from fh_machine goes through fh_frameHashes, whose list can be saved, loaded again and compared
 * with a later one. The machine carries its state from call to call, so a second call hashes the
 * frames that follow.
 */
#include "frame_hashes.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "snes.h"

// Passing the result back as h continues the hash: two pieces hashed in turn give the same value
// as both joined.
uint32_t fh_fnv(uint32_t h, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; i++) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}

std::vector<uint8_t> fh_readFile(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return out;
}

// The caller owns the machine and releases it with snes_free.
Snes* fh_machine(const std::vector<uint8_t>& rom) {
  Snes* snes = snes_init();
  if (!snes) return nullptr;
  // Earlier text must leave the buffer before stdout is swapped.
  fflush(stdout);
  FILE* keep = stdout;
  stdout = fopen("/dev/null", "w");
  bool loaded = snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()));
  if (stdout) fclose(stdout);
  stdout = keep;
  if (!loaded) {
    snes_free(snes);
    return nullptr;
  }
  return snes;
}

std::vector<uint32_t> fh_frameHashes(Snes* snes, int frames) {
  std::vector<uint8_t> pixels(512 * 480 * 4);
  // Room for 641 stereo pairs, the larger of the two frame lengths.
  std::vector<int16_t> samples(2 * 641);
  std::vector<uint8_t> state;
  std::vector<uint32_t> hashes;
  for (int f = 0; f < frames; f++) {
    int perFrame = snes->palTiming ? 641 : 534;
    snes_runFrame(snes);
    snes_setPixels(snes, pixels.data());
    snes_setSamples(snes, samples.data(), perFrame);
    // The call with null gives the size, the second one writes the bytes. Both come after the
    // picture and samples are fetched; another order could change the recorded hashes.
    state.resize(static_cast<size_t>(snes_saveState(snes, nullptr)));
    snes_saveState(snes, state.data());
    uint32_t h = fh_fnv(0x811C9DC5u, state.data(), state.size());
    h = fh_fnv(h, pixels.data(), pixels.size());
    hashes.push_back(fh_fnv(h, samples.data(), static_cast<size_t>(perFrame) * 4));
  }
  return hashes;
}

bool fh_loadHashes(const std::string& path, std::vector<uint32_t>* hashes) {
  std::ifstream in(path);
  if (!in) return false;
  hashes->clear();
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t used = 0;
    unsigned long v;
    try {
      v = std::stoul(line, &used, 16);
    } catch (...) {
      return false;
    }
    // Refuses text after the number and values above 32 bits, which an unsigned long may hold.
    // Entries read before a bad line stay in the list.
    if (used != line.size() || v > 0xFFFFFFFFul) return false;
    hashes->push_back(static_cast<uint32_t>(v));
  }
  return true;
}

bool fh_saveHashes(const std::string& path, const std::vector<uint32_t>& hashes, const std::string& comment) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) return false;
  std::istringstream lines(comment);
  std::string line;
  while (std::getline(lines, line)) out << "# " << line << "\n";
  char hex[16];
  for (uint32_t h : hashes) {
    snprintf(hex, sizeof hex, "%08x", h);
    out << hex << "\n";
  }
  return static_cast<bool>(out);
}

int fh_firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; i++)
    if (a[i] != b[i]) return static_cast<int>(i + 1);
  // With equal starts of lengths 2 and 3 the answer is 3, the first frame that one list lacks.
  return a.size() == b.size() ? 0 : static_cast<int>(n + 1);
}
