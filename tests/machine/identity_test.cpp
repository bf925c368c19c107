// The scheduler's batching paths against single steps: whole images run
// frame by frame on two machines, one of them with every batching path
// off, and the save state, the picture and the samples of every frame must
// hash alike. The running hash over all frames is also pinned in
// frame_hashes.txt, recorded from the machine before any batching of idle
// waits, the APU balance or the renderer's inner loops, so a change that
// alters behaviour in both modes at once still shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame_hashes.h"
#include "machine_test_util.h"
#include "mkrom.h"
#include "testdata.h"

namespace {

// One frame as the play loop takes it, hashed: the save state after the
// frame, the 512 x 480 picture and the frame's samples.
struct FrameHasher {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(512 * 480 * 4);
  std::vector<int16_t> samples = std::vector<int16_t>(2 * 641);
  std::vector<uint8_t> state;

  uint32_t frame(Snes* snes) {
    int perFrame = snes->palTiming ? 641 : 534;
    snes_runFrame(snes);
    snes_setPixels(snes, pixels.data());
    snes_setSamples(snes, samples.data(), perFrame);
    state.resize(static_cast<size_t>(snes_saveState(snes, nullptr)));
    snes_saveState(snes, state.data());
    uint32_t h = fh_fnv(0x811C9DC5u, state.data(), state.size());
    h = fh_fnv(h, pixels.data(), pixels.size());
    return fh_fnv(h, samples.data(), static_cast<size_t>(perFrame) * 4);
  }
};

// frame_hashes.txt: "image frames hash" per line, # for comments.
bool pinnedHash(const std::string& image, int* frames, uint32_t* hash) {
  std::ifstream in(QVZ_FRAME_HASHES);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, hex;
    if (fields >> name >> *frames >> hex && name == image) {
      *hash = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
      return true;
    }
  }
  return false;
}

// held: buttons of pad 1 held from power-on (snes_setButtonState's bits), so
// that a still demo moves.
void runIdentity(const std::string& image, const std::vector<uint8_t>& rom, uint16_t held = 0) {
  ASSERT_FALSE(rom.empty()) << image << ": no image";
  int frames = 0;
  uint32_t pinned = 0;
  ASSERT_TRUE(pinnedHash(image, &frames, &pinned)) << image << " is not in " << QVZ_FRAME_HASHES;
  Machine batched(rom), single(rom);
  single->singleStep = true;
  for (int button = 0; button < 12; button++) {
    snes_setButtonState(batched, 1, button, (held >> button) & 1);
    snes_setButtonState(single, 1, button, (held >> button) & 1);
  }
  FrameHasher a, b;
  uint32_t running = 0x811C9DC5u;
  for (int f = 1; f <= frames; f++) {
    uint32_t ha = a.frame(batched), hb = b.frame(single);
    ASSERT_EQ(ha, hb) << image << ": frame " << f << " differs"
                      << (a.state != b.state ? " in the state" : a.pixels != b.pixels ? " in the picture" : " in the samples");
    int perFrame = batched->palTiming ? 641 : 534;
    running = fh_fnv(running, a.state.data(), a.state.size());
    running = fh_fnv(running, a.pixels.data(), a.pixels.size());
    running = fh_fnv(running, a.samples.data(), static_cast<size_t>(perFrame) * 4);
  }
  char got[16];
  snprintf(got, sizeof got, "%08x", running);
  char want[16];
  snprintf(want, sizeof want, "%08x", pinned);
  EXPECT_STREQ(got, want) << image << ": both modes run alike but not as pinned";
}

TEST(Identity, ModeSevenDemo) {
  QVZ_NEED_TESTDATA("roms/dizworld.sfc");
  runIdentity("dizworld.sfc", fh_readFile(td_path("roms/dizworld.sfc")));
}

// Right held: the plane turns every frame, so no line is drawn alike twice.
TEST(Identity, ModeSevenDemoTurning) {
  QVZ_NEED_TESTDATA("roms/dizworld.sfc");
  runIdentity("dizworld.sfc@0=Right", fh_readFile(td_path("roms/dizworld.sfc")), 1 << 7);
}

TEST(Identity, MusicDemo) {
  QVZ_NEED_TESTDATA("roms/SNES_13.sfc");
  runIdentity("SNES_13.sfc", fh_readFile(td_path("roms/SNES_13.sfc")));
}

TEST(Identity, SyntheticImage) { runIdentity("synthetic", mkrom_build(0x12345678)); }

TEST(Identity, MovingLevelScreen) { runIdentity("level", mkrom_buildLevel()); }

}  // namespace
