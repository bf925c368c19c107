// Every frame pinned: whole images run from power-on as the play loop runs
// them, and the hash of each frame (save state, picture, samples; see
// tests/support/frame_hashes.h) must equal the list recorded in frames/
// from the machine before the fast bus path and the per-body timing of the
// pages, once with every batching path on and once with all of them off
// (Snes::singleStep). The page image of bench/rc runs with its pages and
// without them.
//
// QVZ_RECORD_FRAMES=1 in the environment writes the lists from this build
// instead of checking them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cpu.h"
#include "frame_hashes.h"
#include "mkrom.h"
#include "page_image.h"
#include "rc_runtime.h"
#include "snes.h"
#include "testdata.h"
#include "../support/temp_dir.h"

namespace rc_identity {
extern const RcChunkFn* const rc_banks[256];
extern const int32_t rc_insn_count;
extern const RcBodyBytes rc_bodyBytes[];
extern uint8_t rc_bodyOff[];
}  // namespace rc_identity

namespace {

constexpr int kFrames = 300;

struct ImageRun {
  const char* name;  // the list: frames/<name>.txt
  std::vector<uint8_t> (*image)();
  bool pages;        // the page image's pages installed
  const char* data;  // the file of the public test data it runs, if any
};
void PrintTo(const ImageRun& run, std::ostream* os) { *os << run.name; }

std::vector<uint8_t> modeSevenDemo() { return fh_readFile(td_path("roms/dizworld.sfc")); }
std::vector<uint8_t> musicDemo() { return fh_readFile(td_path("roms/SNES_13.sfc")); }
std::vector<uint8_t> synthetic() { return mkrom_build(0x12345678); }
std::vector<uint8_t> pageImage() { return rcBench_pageImage(QVZ_RC_BENCH_DIR); }

std::vector<uint32_t> runHashes(const ImageRun& run, bool singleStep) {
  std::vector<uint8_t> rom = run.image();
  if (rom.empty()) return {};
  Snes* snes = fh_machine(rom);
  if (!snes) return {};
  snes->singleStep = singleStep;
  if (run.pages) {
    rcUseTables(RcTables{rc_identity::rc_banks, rc_identity::rc_insn_count, rc_identity::rc_bodyBytes,
                         rc_identity::rc_bodyOff});
    cpu_execHook = hookRecomp;
  }
  std::vector<uint32_t> hashes = fh_frameHashes(snes, kFrames);
  cpu_execHook = nullptr;
  snes_free(snes);
  return hashes;
}

class FrameIdentity : public testing::TestWithParam<ImageRun> {};

TEST_P(FrameIdentity, EveryFrameAsRecorded) {
  const ImageRun& run = GetParam();
  if (run.data) {
    QVZ_NEED_TESTDATA(run.data);
  }
  std::string path = std::string(QVZ_FRAME_DIR) + "/" + run.name + ".txt";
  std::vector<uint32_t> batched = runHashes(run, false);
  ASSERT_EQ(batched.size(), size_t(kFrames)) << run.name << ": the image did not load";
  const char* record = getenv("QVZ_RECORD_FRAMES");
  if (record && *record == '1') {
    ASSERT_TRUE(fh_saveHashes(path, batched,
                              std::string("Per-frame hashes of ") + run.name +
                                  " from power-on (tests/support/frame_hashes.h), one per line.\n"
                                  "Recorded by frame_identity_test with QVZ_RECORD_FRAMES=1."));
    GTEST_SKIP() << "recorded " << path;
  }
  std::vector<uint32_t> pinned;
  ASSERT_TRUE(fh_loadHashes(path, &pinned)) << "no list at " << path;
  EXPECT_EQ(fh_firstDifference(batched, pinned), 0) << run.name << ": first frame unlike the recorded one";
  std::vector<uint32_t> single = runHashes(run, true);
  EXPECT_EQ(fh_firstDifference(single, pinned), 0)
      << run.name << ": first frame with every batching path off unlike the recorded one";
}

INSTANTIATE_TEST_SUITE_P(Images, FrameIdentity,
                         testing::Values(ImageRun{"dizworld", modeSevenDemo, false, "roms/dizworld.sfc"},
                                         ImageRun{"music_demo", musicDemo, false, "roms/SNES_13.sfc"},
                                         ImageRun{"synthetic", synthetic, false, nullptr},
                                         ImageRun{"page_image_interpreted", pageImage, false, nullptr},
                                         ImageRun{"page_image_recompiled", pageImage, true, nullptr}),
                         [](const testing::TestParamInfo<ImageRun>& info) { return std::string(info.param.name); });

// The list helpers themselves: a malformed list is an error, not a short
// one, and the first difference is found at either end.
TEST(FrameHashList, LoadsWhatItSavesAndRejectsJunk) {
  std::string dir = tempTemplate("hashlist");
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string path = dir + "/frame_hash_list.txt";
  std::vector<uint32_t> hashes = {0x00000000u, 0xDEADBEEFu, 0x0000FFFFu};
  ASSERT_TRUE(fh_saveHashes(path, hashes, "two\ncomment lines"));
  std::vector<uint32_t> back;
  ASSERT_TRUE(fh_loadHashes(path, &back));
  EXPECT_EQ(back, hashes);
  FILE* f = fopen(path.c_str(), "a");
  ASSERT_NE(f, nullptr);
  fputs("12345g78\n", f);
  fclose(f);
  EXPECT_FALSE(fh_loadHashes(path, &back));
  EXPECT_FALSE(fh_loadHashes(path + ".missing", &back));
  EXPECT_EQ(fh_firstDifference({1, 2, 3}, {1, 2, 3}), 0);
  EXPECT_EQ(fh_firstDifference({1, 2, 3}, {1, 5, 3}), 2);
  EXPECT_EQ(fh_firstDifference({1, 2}, {1, 2, 3}), 3);
  EXPECT_EQ(fh_firstDifference({}, {7}), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
