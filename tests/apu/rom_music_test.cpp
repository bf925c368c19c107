// A public homebrew music demo (SNES_13: music with echo) on the whole
// machine: the game side uploads its sound driver through the boot ROM, and
// the S-DSP must then make sound that is neither silent nor clipped.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "apu.h"
#include "dsp.h"
#include "snes.h"
#include "testdata.h"

namespace {

std::vector<uint8_t> readRom(const char* path) {
  std::vector<uint8_t> data;
  FILE* fp = std::fopen(path, "rb");
  if (!fp) return data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), fp)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(fp);
  return data;
}

TEST(RomMusic, Snes13PlaysWithEchoNeitherSilentNorClipped) {
  QVZ_NEED_TESTDATA("roms/SNES_13.sfc");
  std::vector<uint8_t> rom = readRom(td_path("roms/SNES_13.sfc").c_str());
  ASSERT_EQ(rom.size(), 262144u);
  Snes* snes = snes_init();
  ASSERT_TRUE(snes_loadRom(snes, rom.data(), static_cast<int>(rom.size())));
  const Apu* apu = snes->apu;
  const Dsp* dsp = apu->dsp;

  // The driver is uploaded and running within ~60 frames and the music
  // starts near frame 95; measure frames 120-400 from the ring.
  std::vector<int16_t> left, right;
  uint16_t last = dsp->sampleOffset;
  int frames = 400;
  for (int f = 1; f <= frames; f++) {
    snes_runFrame(snes);
    uint16_t now = dsp->sampleOffset;
    uint16_t fresh = static_cast<uint16_t>(now - last);
    ASSERT_LT(fresh, 1024) << "the ring would have overrun in frame " << f;
    if (f > 120) {
      for (uint16_t k = 0; k < fresh; k++) {
        int slot = (last + k) & 0x3FF;
        left.push_back(dsp->sampleBuffer[slot * 2]);
        right.push_back(dsp->sampleBuffer[slot * 2 + 1]);
      }
    }
    last = now;
  }
  // 32,040 Hz over 280 NTSC frames
  EXPECT_NEAR(static_cast<double>(left.size()), 280 * 32040 / 60.0988, 600);

  for (const std::vector<int16_t>* side : {&left, &right}) {
    double sum = 0;
    int peak = 0, atRail = 0;
    for (int16_t s : *side) {
      sum += static_cast<double>(s) * s;
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      atRail += s >= 32767 || s <= -32767;
    }
    double rms = std::sqrt(sum / side->size());
    EXPECT_GT(rms, 500.0) << "silent";
    EXPECT_LT(peak, 32000) << "clipped";
    EXPECT_EQ(atRail, 0) << "clipped";
  }

  // The echo is in use: writes on, a non-zero return volume, and the echo
  // region of audio RAM holds signal.
  EXPECT_FALSE(dsp->mute);
  EXPECT_TRUE(dsp->echoWrites);
  EXPECT_NE(dsp->echoVolumeL, 0);
  int nonZero = 0;
  for (int i = 0; i < dsp->echoLength; i++)
    nonZero += apu->ram[static_cast<uint16_t>(dsp->echoBufferAdr + i)] != 0;
  EXPECT_GT(nonZero, dsp->echoLength / 4);
  snes_free(snes);
}

// Collects the frames the S-DSP produced during one machine frame.
void runFrameCollect(Snes* snes, std::vector<int16_t>* out) {
  const Dsp* dsp = snes->apu->dsp;
  uint16_t last = dsp->sampleOffset;
  snes_runFrame(snes);
  uint16_t fresh = static_cast<uint16_t>(dsp->sampleOffset - last);
  for (uint16_t k = 0; k < fresh; k++) {
    int slot = (last + k) & 0x3FF;
    out->push_back(dsp->sampleBuffer[slot * 2]);
    out->push_back(dsp->sampleBuffer[slot * 2 + 1]);
  }
}

TEST(RomMusic, SaveStateMidSongContinuesWithTheSameSound) {
  QVZ_NEED_TESTDATA("roms/SNES_13.sfc");
  std::vector<uint8_t> rom = readRom(td_path("roms/SNES_13.sfc").c_str());
  ASSERT_FALSE(rom.empty());
  Snes* a = snes_init();
  Snes* b = snes_init();
  ASSERT_TRUE(snes_loadRom(a, rom.data(), static_cast<int>(rom.size())));
  ASSERT_TRUE(snes_loadRom(b, rom.data(), static_cast<int>(rom.size())));
  for (int f = 0; f < 180; f++) snes_runFrame(a);
  std::vector<uint8_t> state(snes_saveState(a, nullptr));
  snes_saveState(a, state.data());
  ASSERT_TRUE(snes_loadState(b, state.data(), static_cast<int>(state.size())));
  std::vector<int16_t> soundA, soundB;
  for (int f = 0; f < 90; f++) {
    runFrameCollect(a, &soundA);
    runFrameCollect(b, &soundB);
  }
  ASSERT_GT(soundA.size(), 80 * 534u);
  EXPECT_EQ(soundA, soundB);
  EXPECT_EQ(memcmp(a->apu->ram, b->apu->ram, 0x10000), 0);
  snes_free(a);
  snes_free(b);
}

}  // namespace
