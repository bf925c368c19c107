// The image guard: a body whose bytes differ from the loaded image is
// switched off, so the interpreter runs that instruction and the machine
// state stays the interpreter's.

#include <gtest/gtest.h>

#include "harness.h"
#include "listing.h"
#include "rcasm.h"
#include "samples.h"

namespace {

struct Image {
  std::vector<rcgen::Page> pages;
  rcgen::AsmImage img;
  Image() {
    std::vector<rcgen::Diag> diags;
    EXPECT_TRUE(rcgen::loadListings(QVZ_SAMPLE_DIR, pages, diags));
    img.seed = 99;
    EXPECT_TRUE(rcgen::assemble(pages, img, diags));
  }
  uint8_t& at(uint32_t adr) { return img.rom[rcgen::asmRomOffset(adr, img.size)]; }
  HMemory memory() const {
    HMemory mem(99);
    for (const auto& p : pages) mem.loadPage(p, img.rom);
    return mem;
  }
};

int offCount() {
  int n = 0;
  for (int i = 0; i < rc_samples::rc_insn_count; i++) n += rc_samples::rc_bodyOff[i];
  return n;
}

}  // namespace

TEST(Guard, MatchingImageKeepsEveryBody) {
  Image im;
  testing::internal::CaptureStdout();
  RcGuardResult r = rcGuardImage(sampleTables(), im.img.rom.data(), im.img.size);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(r.bodies, rc_samples::rc_insn_count);
  EXPECT_EQ(r.bodiesAgree, r.bodies);
  EXPECT_EQ(r.insnsAgree, r.insns);
  EXPECT_EQ(offCount(), 0);
  EXPECT_EQ(out, "rc: " + std::to_string(r.bodies) + " of " + std::to_string(r.bodies) + " bodies and " +
                     std::to_string(r.insns) + " of " + std::to_string(r.insns) + " instructions agree with the image\n");
}

TEST(Guard, NoUsableImageSwitchesEveryBodyOff) {
  Image im;
  testing::internal::CaptureStdout();
  RcGuardResult r = rcGuardImage(sampleTables(), im.img.rom.data(), im.img.size - 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "rc: no usable image; all " + std::to_string(rc_samples::rc_insn_count) + " bodies disabled\n");
  EXPECT_EQ(r.bodiesAgree, 0);
  EXPECT_EQ(offCount(), rc_samples::rc_insn_count);
  testing::internal::CaptureStdout();
  rcGuardImage(sampleTables(), im.img.rom.data(), im.img.size);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(offCount(), 0);
}

TEST(Guard, DifferingBytesSwitchBodiesOffAndTheInterpreterRunsThem) {
  struct FlipCase {
    const char* what;
    uint32_t flip;       // image byte changed
    uint8_t to;
    int disabled;        // bodies switched off
    uint16_t start;      // where the run starts (bank $C1, mode m0 unless noted)
    int mode;
    bool zero;
  } cases[] = {
      // the opcode of the sep after rep #$30: the rep runs natively, then the
      // interpreter runs whatever the image holds
      {"opcode of a successor", 0xC19002, 0xEA, 1, 0x9000, 3, false},
      // the dp operand of lda $12 at $9010 (bodies in m0 and m1)
      {"operand of an entry", 0xC19011, 0x34, 2, 0x9010, 0, false},
      // the branch offset of bne at $9014: taken, the image sends it elsewhere
      {"branch offset", 0xC19015, 0x02, 2, 0x9010, 0, false},
      // an immediate is read at run time: nothing is switched off
      {"immediate operand", 0xC19005, 0x77, 0, 0x9004, 1, false},
  };
  for (const FlipCase& c : cases) {
    SCOPED_TRACE(c.what);
    Image im;
    im.at(c.flip) = c.to;
    testing::internal::CaptureStdout();
    RcGuardResult r = rcGuardImage(sampleTables(), im.img.rom.data(), im.img.size);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.bodies - r.bodiesAgree, c.disabled);
    EXPECT_EQ(offCount(), c.disabled);
    HMemory mem = im.memory();
    rcUseTables(sampleTables());
    uint32_t rng = 5;
    for (int s = 0; s < 20; s++) {
      HState st = harnessRandomState(rng, c.mode);
      st.e = false;
      HResult res = harnessSteps(mem, 0xC1, c.start, c.mode, st, 12);
      EXPECT_EQ(res.mismatch, "") << harnessFormat(st, c.mode);
    }
    rcUseTables(rcGameTables());
  }
  // Without the guard the changed operand is not seen by the page: the run
  // differs from the interpreter. This is what the guard is for.
  Image im;
  im.at(0xC19011) = 0x34;
  testing::internal::CaptureStdout();
  rcGuardImage(sampleTables(), im.img.rom.data(), im.img.size);
  testing::internal::GetCapturedStdout();
  for (int i = 0; i < rc_samples::rc_insn_count; i++) rc_samples::rc_bodyOff[i] = 0;
  HMemory mem = im.memory();
  rcUseTables(sampleTables());
  HState st;
  st.dp = 0x1000;
  HResult res = harnessRun(mem, 0xC1, 0x9010, 0, st, HInject{});
  EXPECT_NE(res.mismatch, "");
  rcUseTables(rcGameTables());
}
