// The page contract on the flow samples of listings/c1: where a run goes on,
// where it ends, and what it leaves in pc. Every case also runs the
// interpreter beside it (harnessRun), so the state is the interpreter's too.

#include <gtest/gtest.h>

#include "harness.h"
#include "listing.h"
#include "rcasm.h"
#include "samples.h"

namespace {

// Loads and assembles the sample listings once, then copies each page and the assembled ROM bytes
// into the memory that the cases below run against.
struct Samples {
  HMemory mem{77};
  Samples() {
    std::vector<rcgen::Page> pages;
    std::vector<rcgen::Diag> diags;
    EXPECT_TRUE(rcgen::loadListings(QVZ_SAMPLE_DIR, pages, diags));
    rcgen::AsmImage img;
    // The same 77 that mem is built from; change both together.
    img.seed = 77;
    EXPECT_TRUE(rcgen::assemble(pages, img, diags));
    // Has to follow assemble, which fills the img.rom read here.
    for (const auto& p : pages) mem.loadPage(p, img.rom);
  }
};

const Samples& samples() {
  // Built on the first call and shared by both tests, so a listing that fails to load or assemble
  // is reported under whichever test calls first.
  static Samples s;
  return s;
}

struct FlowCase {
  const char* what;
  uint16_t addr;
  int mode;
  bool e, z;
  uint16_t a;
  // -1 in the cases that run without an interrupt.
  int64_t nmiAt;
  bool ran;
  // Each pass of a block move counts as one, so a move stopped in its second pass gives 2.
  uint64_t insns;
  // Equals addr when the run is declined.
  uint16_t pc;
};

}  // namespace

TEST(Contract, RunsEndWhereThePagesSay) {
  // The two rows at 0x9bfe differ only in z: clear, the branch goes to 0x9bf0; set, it falls
  // through its two bytes to 0x9c00.
  const FlowCase cases[] = {
      {"no body for the mode: declined, nothing done", 0x9010, 2, false, false, 0, -1, false, 0, 0x9010},
      {"no body at the address: declined", 0x9011, 0, false, false, 0, -1, false, 0, 0x9011},
      {"rep/sep/plp/xce chain continues in the expected modes up to the jsr", 0x9000, 3, false, false, 0, -1, true, 9,
       0x9010},
      {"rep #$30 in emulation mode leaves mode 3: the run ends", 0x9000, 3, true, false, 0, -1, true, 1, 0x9002},
      {"jsr to the same page ends the run at the target", 0x900c, 0, false, false, 0, -1, true, 1, 0x9010},
      {"taken branch to a start without a body in this mode", 0x9012, 1, false, true, 0, -1, true, 1, 0x9020},
      {"the page's last instruction ends the run though the next page has a body", 0x93fe, 0, false, false, 0, -1,
       true, 1, 0x9400},
      {"branch with its operand on the page's last byte, taken", 0x9bfe, 0, false, false, 0, -1, true, 1, 0x9bf0},
      {"branch with its operand on the page's last byte, not taken", 0x9bfe, 0, false, true, 0, -1, true, 1, 0x9c00},
      {"block move interrupted in its second pass ends after that pass", 0x9021, 0, false, false, 2, 10, true, 2,
       0x9021},
      {"operand bytes wrap within the bank", 0xfffe, 0, false, false, 0, -1, true, 1, 0x0001},
      {"jmp to a body of this page goes on there", 0x9017, 1, false, false, 0, 4, true, 2, 0x9012},
      {"jmp to a body of this page runs the exit test first", 0x9017, 1, false, false, 0, 1, true, 1, 0x9010},
      {"bodies without a case run on from the sep before them", 0xa400, 0, false, false, 0, -1, true, 4, 0x9000},
      {"a body without a case, entered at its address: declined", 0xa402, 1, false, false, 0, -1, false, 0, 0xa402},
      {"the body before a not-determinable entry ends the run at it", 0xa800, 0, false, false, 0, -1, true, 2, 0xa805},
      {"a not-determinable entry, entered at its address: declined", 0xa805, 1, false, false, 0, -1, false, 0, 0xa805},
      {"a not-determinable entry in the other mode: declined", 0xa813, 0, false, false, 0, -1, false, 0, 0xa813},
  };
  // The selection outlives this call, so the game's tables are put back at the end; the checks
  // between are EXPECTs, which don't return early and skip that.
  rcUseTables(sampleTables());
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.what);
    HState st;
    st.e = c.e;
    st.z = c.z;
    st.a = c.a;
    st.sp = 0x1F80;
    HInject inj;
    inj.nmiAt = c.nmiAt;
    HResult r = harnessRun(samples().mem, 0xC1, c.addr, c.mode, st, inj);
    EXPECT_EQ(r.ran, c.ran);
    EXPECT_EQ(r.insns, c.insns);
    EXPECT_EQ(r.cpu.pc, c.pc);
    EXPECT_EQ(r.mismatch, "");
    // A declined run must also leave the log empty, not just pc and the count untouched.
    if (!c.ran) {
      EXPECT_TRUE(r.log.empty());
    }
  }
  rcUseTables(rcGameTables());
}

// A holds the byte count less one, so 2 moves three bytes.
TEST(Contract, BlockMoveCountsEveryByte) {
  rcUseTables(sampleTables());
  HState st;
  st.a = 2;
  st.x = 0x1000;
  st.y = 0x2000;
  // Stop the run right after the move: the bra that follows loops forever on
  // the sample's seeded data otherwise; the cap flips inVblank.
  HInject inj;
  // 20, one short of three passes of seven, so the cap falls inside the last pass and the move
  // still completes.
  inj.capAt = 3 * 7 - 1;
  HResult r = harnessRun(samples().mem, 0xC1, 0x9021, 0, st, inj);
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.insns, 3u);
  // A counts 2, 1, 0 and then wraps, which is what ends the move.
  EXPECT_EQ(r.cpu.a, 0xFFFF);
  EXPECT_EQ(r.cpu.x, 0x1003);
  // The move leaves its destination bank in the data bank register.
  EXPECT_EQ(r.cpu.db, 0x7F);
  EXPECT_EQ(r.mismatch, "");
  rcUseTables(rcGameTables());
}
