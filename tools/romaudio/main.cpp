// romaudio: runs any ROM image headless on the core and writes what the
// S-DSP produced as a WAV file, with its peak and RMS, for a person to
// listen to or measure.
//
//   romaudio ROM [--frames N] [--out FILE.wav]
//
// Every frame's new samples are taken straight from the S-DSP's ring (the
// 16-bit difference of sampleOffset since the previous frame), so the file
// holds each sample exactly once, at the S-DSP's own 32,040 Hz.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apu.h"
#include "dsp.h"
#include "snes.h"

namespace {

constexpr long maxRomSize = 8 * 1024 * 1024;  // larger images are refused unread
constexpr int sampleRate = 32040;

bool readFile(const char* path, std::vector<uint8_t>* out) {
  FILE* fp = std::fopen(path, "rb");
  if (!fp) return false;
  uint8_t buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0) {
    // The test comes before the append, so the vector never grows past the limit. A file of
    // exactly maxRomSize bytes is accepted.
    if (out->size() + n > static_cast<size_t>(maxRomSize)) {
      ok = false;
      break;
    }
    out->insert(out->end(), buf, buf + n);
  }
  // fread returns 0 at the end of the file and on an error alike, and ferror tells them apart.
  if (std::ferror(fp)) ok = false;
  std::fclose(fp);
  return ok;
}

// Low byte first, as WAV requires, whatever the host's byte order: $1234 becomes $34 $12.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

bool writeWav(const char* path, const std::vector<int16_t>& samples) {
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> h;
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data chunk's header make 36.
  put32(h, 36 + dataBytes);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, 2);
  put32(h, sampleRate);
  // Bytes per second: two channels of two bytes make 4 per sample pair, so 128160.
  put32(h, sampleRate * 4);
  put16(h, 4);
  put16(h, 16);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  put32(h, dataBytes);
  for (int16_t s : samples) put16(h, static_cast<uint16_t>(s));
  FILE* fp = std::fopen(path, "wb");
  if (!fp) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return false;
  }
  bool ok = std::fwrite(h.data(), 1, h.size(), fp) == h.size();
  // fclose stands first so that the file is closed even after a short write. Buffered data may
  // fail to reach the disk only at this point.
  ok = std::fclose(fp) == 0 && ok;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path);
  return ok;
}

int usage(FILE* to = stderr, int status = 2) {
  std::fprintf(to, "usage: romaudio ROM [--frames N] [--out FILE.wav]\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char* romPath = nullptr;
  const char* outPath = "romaudio.wav";
  int frames = 600;
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) return usage(stdout, 0);
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      char* end;
      long n = std::strtol(argv[++i], &end, 10);
      // *end catches trailing characters as in "60x". An empty argument parses as 0 and falls to
      // the lower bound.
      if (*end || n < 1 || n > 1000000) return usage();
      frames = static_cast<int>(n);
    } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      outPath = argv[++i];
    } else if (argv[i][0] != '-' && !romPath) {
      romPath = argv[i];
    } else {
      return usage();
    }
  }
  if (!romPath) return usage();
  std::vector<uint8_t> rom;
  if (!readFile(romPath, &rom) || rom.empty()) {
    std::fprintf(stderr, "cannot read %s (or larger than %ld bytes)\n", romPath, maxRomSize);
    return 1;
  }
  Snes* snes = snes_init();
  if (!snes) {
    std::fprintf(stderr, "out of memory\n");
    return 1;
  }
  if (!snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) {
    std::fprintf(stderr, "%s is not a ROM image the core accepts\n", romPath);
    snes_free(snes);
    return 1;
  }
  const Dsp* dsp = snes->apu->dsp;
  std::vector<int16_t> samples;
  // Counting starts from the offset after loading, so samples from before the first frame are left
  // out.
  uint16_t last = dsp->sampleOffset;
  for (int f = 0; f < frames; f++) {
    snes_runFrame(snes);
    uint16_t now = dsp->sampleOffset;
    // The cast makes the difference right across the counter's wrap: from $FFF0 to $0204 it is
    // $0214, or 532 new pairs.
    uint16_t fresh = static_cast<uint16_t>(now - last);
    for (uint16_t k = 0; k < fresh; k++) {
      // The ring is indexed by 1024 slots of one left/right pair, so a frame must not produce more
      // than that or its oldest samples would be overwritten before this copy.
      int slot = (last + k) & 0x3FF;
      samples.push_back(dsp->sampleBuffer[slot * 2]);
      samples.push_back(dsp->sampleBuffer[slot * 2 + 1]);
    }
    last = now;
  }
  snes_free(snes);

  int peak = 0;
  double sum = 0;
  for (int16_t s : samples) {
    // Widening to int first lets -32768 count as a peak of 32768, which int16_t can't hold.
    peak = std::max(peak, std::abs(static_cast<int>(s)));
    sum += static_cast<double>(s) * s;
  }
  // Both channels are pooled in the sum and the count. An empty run gives 0 instead of a division
  // by zero.
  double rms = samples.empty() ? 0 : std::sqrt(sum / samples.size());
  std::printf("%d frames, %zu samples at %d Hz, peak %d, rms %.1f\n", frames, samples.size() / 2,
              sampleRate, peak, rms);
  return writeWav(outPath, samples) ? 0 : 1;
}
