// The frame protocol of the kernel pages: NMI entry and prologue, the frame
// starts and their counters, end of frame, start of mode, change of frame
// routine, the busy path, and the service slots. Each scenario runs in the
// interpreter and through the page functions; both must end in the same
// machine state.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "kernel_paths.h"
#include "rc_rt.h"
#include "rc_runtime.h"
#include "snes.h"

namespace kern {
namespace {


// Enters kern_start_mode through its slot with the continuation in A and the
// frame routine in frame_handler_ptr, then runs frames until pred holds.
void startMode(Rig& r, uint16_t continuation, uint16_t frameRoutine) {
  r.setRam16(0x4E, frameRoutine);
  r.setRam16(0x50, 0x0080);
  r.cpu->a = continuation;
  r.cpu->k = 0x80;
  r.cpu->pc = 0x803C;
  r.setMode(kern::M16);
}

template <typename Pred>
bool framesUntil(Rig& r, Pred pred, int maxFrames = 12) {
  for (int i = 0; i < maxFrames; i++) {
    if (pred()) return true;
    r.runFrame();
  }
  return pred();
}

struct CounterCase {
  const char* name;
  uint16_t frameStart;  // kern_frame_start_a / _b / _c
  uint32_t playBefore, playAfter;  // play_frame_count, DP $C2
  uint32_t auxBefore, auxAfter;    // aux_frame_count, DP $F4
};

const CounterCase kCounterCases[] = {
    {"a: play count holds at $FFFF0000 after wrap", 0x8348, 0xFFFFFFFF, 0xFFFF0000, 7, 7},
    {"a: carry into the high word", 0x8348, 0x0000FFFF, 0x00010000, 7, 7},
    {"a: above the floor counts on", 0x8348, 0xFFFF0000, 0xFFFF0001, 7, 7},
    {"b: no 32-bit counter", 0x8362, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    {"c: aux count wraps to 0", 0x8370, 5, 5, 0xFFFFFFFF, 0},
    {"c: carry into the high word", 0x8370, 5, 5, 0x0001FFFF, 0x00020000},
};

TEST(KernelFrame, FrameStartCounters) {
  for (const CounterCase& c : kCounterCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      r.setRam16(0x00, 0);  // frame_tick
      r.setRam16(0x100, 0);
      r.setRam32(0xC2, c.playBefore);
      r.setRam32(0xF4, c.auxBefore);
      startMode(r, c.frameStart, kern::STUB_FRAME_COUNT);
      ASSERT_TRUE(framesUntil(r, [&] { return r.ram16(0x100) == 1; }));
      EXPECT_EQ(r.ram32(0xC2), c.playAfter);
      EXPECT_EQ(r.ram32(0xF4), c.auxAfter);
      EXPECT_EQ(r.ram16(0x00), 1);
      EXPECT_EQ(r.ram16(0x4A), c.frameStart) << "the frame ended: idle continuation back";
    });
  }
}

TEST(KernelFrame, SetFrameRoutineStoresBankAsWord) {
  bothPaths([](Rig& r) {
    r.setRam16(0x4C, 0x8362);
    r.setRam16(0x4A, 0x0000);
    r.cpu->a = 0xE010;
    r.cpu->x = 0x1234;
    r.cpu->db = 0x00;
    r.cpu->k = 0x80;
    r.cpu->pc = 0x8003;
    r.setMode(kern::M16);
    ASSERT_TRUE(r.stepUntil([&] { return r.cpu->waiting; }, 10000));
    EXPECT_EQ(r.ram16(0x4E), 0xE010);
    EXPECT_EQ(r.ram8(0x50), 0x34);
    EXPECT_EQ(r.ram8(0x51), 0x12);
    EXPECT_EQ(r.ram16(0x4A), 0x8362) << "idle continuation restored";
    EXPECT_EQ(r.cpu->db, 0x80);
    EXPECT_EQ(r.cpu->pc, 0x839B) << "waits in kern_end_frame's loop";
  });
}

// Reads of RDNMI after the acknowledging one report bit 7 set `forced` times.
struct RdnmiTap {
  int forced = 0;
  int reads = 0;          // RDNMI reads
  int readsBeforeEnable = -1;
  int enableWrites = 0;   // NMITIMEN writes
};
RdnmiTap* g_tap = nullptr;

bool isCpuReg(uint32_t adr, uint16_t reg) { return (adr & 0x40FFFF) == reg; }

uint8_t tapRead(void* mem, uint32_t adr) {
  uint8_t v = snes_cpuRead(mem, adr);
  if (g_tap && isCpuReg(adr, 0x4210)) {
    g_tap->reads++;
    v = static_cast<uint8_t>(g_tap->reads >= 2 && g_tap->reads < 2 + g_tap->forced ? v | 0x80 : v & 0x7F);
  }
  return v;
}

void tapWrite(void* mem, uint32_t adr, uint8_t val) {
  if (g_tap && isCpuReg(adr, 0x4200)) {
    if (g_tap->enableWrites++ == 0) g_tap->readsBeforeEnable = g_tap->reads;
  }
  snes_cpuWrite(mem, adr, val);
}

TEST(KernelFrame, StartModePollsRdnmiUntilBit7Clear) {
  for (int forced : {0, 1, 5}) {
    SCOPED_TRACE(forced);
    bothPaths([&](Rig& r) {
      RdnmiTap tap;
      tap.forced = forced;
      g_tap = &tap;
      r.cpu->read = tapRead;
      r.cpu->write = tapWrite;
      startMode(r, 0x832B, kern::STUB_FRAME_COUNT);
      bool waited = r.stepUntil([&] { return r.cpu->waiting; }, 10000);
      r.cpu->read = snes_cpuRead;
      r.cpu->write = snes_cpuWrite;
      g_tap = nullptr;
      ASSERT_TRUE(waited);
      // one acknowledging read, `forced` reads with bit 7 set, one clear read
      EXPECT_EQ(tap.reads, 2 + forced);
      EXPECT_EQ(tap.readsBeforeEnable, 2 + forced) << "NMITIMEN written only after the clear read";
      EXPECT_EQ(tap.enableWrites, 1);
      EXPECT_EQ(r.cpu->pc, 0x83C1);
    });
  }
}

TEST(KernelFrame, OverrunningFrameCallsHookOncePerNmi) {
  auto image = [](Rig& r) { r.imm16(0x8083A1, kern::STUB_HOOK_COUNT); };  // kern_start_mode's hook
  bothPaths([](Rig& r) {
    r.setRam16(0x00, 0);
    r.setRam16(0x5A, 0);
    r.setRam16(0x102, 0);
    r.setRam16(0x104, 0);
    startMode(r, 0x8362, kern::STUB_FRAME_SPIN);
    ASSERT_TRUE(framesUntil(r, [&] { return r.ram16(0x102) != 0; }));
    uint16_t nmis = r.ram16(0x5A);
    for (int i = 0; i < 5; i++) {
      uint16_t spins = r.ram16(0x102);
      r.runFrame();
      EXPECT_NE(r.ram16(0x102), spins) << "the frame routine resumes after each hook call";
    }
    EXPECT_EQ(r.ram16(0x5A), nmis + 5);
    EXPECT_EQ(r.ram16(0x104), nmis + 5 - 1) << "every NMI after the frame start runs the hook once";
    EXPECT_EQ(r.ram16(0x00), 1) << "frame_tick counts only the frame start";
    EXPECT_EQ(r.mode(), kern::M16);
  }, image);
}

TEST(KernelFrame, NmiInAnyModeRunsEntryAndPrologueNatively) {
  // kern_nmi_entry 1, prologue 17, busy path 3, kern_hook_brightness 5, exit 5
  const uint64_t kPerNmi = 31;
  for (int mode : {kern::M16, kern::M8A, kern::M8X, kern::M8}) {
    SCOPED_TRACE(mode);
    bothPaths([&](Rig& r) {
      r.setRam16(0x4A, 0x832B);
      r.setRam16(0x52, 0x8337);
      r.setRam16(0x54, 0x0080);
      r.setRam16(0x5A, 0);
      r.setRam8(0x4EC, 0x0F);
      snes_write(r.snes, 0x004200, 0x80);
      r.cpu->k = 0x80;
      r.cpu->pc = kern::STUB_WAIT;
      r.setMode(mode);
      r.cpu->a = 0xA5A5;
      uint64_t before = rc_icount;
      for (int i = 0; i < 3; i++) r.runFrame();
      uint16_t nmis = r.ram16(0x5A);
      EXPECT_GE(nmis, 2);
      EXPECT_EQ(rc_icount - before, r.recompiled ? kPerNmi * nmis : 0);
      EXPECT_EQ(r.mode(), mode) << "RTI restores the interrupted mode";
      EXPECT_EQ(r.cpu->a, 0xA5A5);
      EXPECT_EQ(r.cpu->k, 0x80);
    });
  }
}

TEST(KernelServiceTable, SlotsHaveBodiesInModeZeroOnly) {
  struct Slot {
    uint16_t at, target;
  };
  const Slot slots[] = {
      {0x8003, 0x83C3}, {0x8006, 0x8384}, {0x8009, 0x8258}, {0x800C, 0x8282}, {0x8012, 0x898C},
      {0x8015, 0x89CA}, {0x8018, 0x8C60}, {0x801B, 0x8CB0}, {0x801E, 0x8799}, {0x8021, 0x8508},
      {0x8024, 0x8501}, {0x8027, 0x84EC}, {0x802A, 0x91A3}, {0x8030, 0x8CEC}, {0x8033, 0x8D2B},
      {0x8036, 0x8D5A}, {0x803C, 0x839D}, {0x8042, 0x8411}, {0x8045, 0x9489}, {0x804B, 0x9399},
      {0x804E, 0x86C9}, {0x8054, 0x87E0}, {0x8057, 0x8669}, {0x805D, 0xB4C8}, {0x8060, 0x8EA4},
      {0x8063, 0x8EBA}, {0x806F, 0xBCDC}, {0x807B, 0xC05A}, {0x807E, 0xC0F1}, {0x8081, 0xC104},
      {0x808A, 0x87D5},
  };
  ASSERT_NE(rc_banks[0x80], nullptr);
  RcChunkFn page = rc_banks[0x80][0x20];
  ASSERT_NE(page, nullptr);
  Rig r(true);
  ASSERT_TRUE(r.boot()) << r.error;
  for (const Slot& s : slots) {
    for (int mode : {kern::M8A, kern::M8X, kern::M8}) {
      r.cpu->k = 0x80;
      r.cpu->pc = s.at;
      r.setMode(mode);
      uint64_t before = rc_icount;
      EXPECT_FALSE(page(r.cpu)) << std::hex << s.at << " mode " << mode;
      EXPECT_EQ(rc_icount, before);
      EXPECT_EQ(r.cpu->pc, s.at);
      // the interpreter runs the jump and lands on the target all the same
      r.step();
      EXPECT_EQ(r.cpu->pc, s.target);
    }
    r.cpu->pc = s.at;
    r.setMode(kern::M16);
    EXPECT_TRUE(page(r.cpu)) << std::hex << s.at;
    // a target in this page continues natively, any other ends the run on it
    if ((s.target >> 10) != 0x20) {
      EXPECT_EQ(r.cpu->pc, s.target);
    }
    r.cpu->waiting = false;
  }
}

// The generated tables hold every kernel body: per page, the bodies whose
// opcode lies in it, by mode.
TEST(KernelPages, GeneratedBodiesMatchThePageTotals) {
  struct PageTotal {
    uint32_t base;
    int modes[4];
  };
  const PageTotal pages[] = {
      {0x00C800, {3, 3, 3, 3}},   {0x808000, {123, 35, 0, 43}}, {0x808400, {330, 39, 0, 4}},
      {0x808800, {344, 33, 0, 0}}, {0x808C00, {277, 25, 0, 26}}, {0x008C00, {4, 5, 0, 0}},
      {0x80C000, {32, 0, 42, 14}}, {0x80C800, {13, 5, 1, 1}},    {0x00F800, {6, 6, 6, 6}},
      {0x555800, {1, 0, 0, 0}},    {0x80F400, {52, 0, 0, 0}},
  };
  int all = 0;
  for (const PageTotal& p : pages) {
    int got[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < rc_insn_count; i++)
      if ((rc_bodyBytes[i].adr & 0xFFFC00) == p.base) got[rc_bodyBytes[i].mode & 3]++;
    for (int m = 0; m < 4; m++) {
      EXPECT_EQ(got[m], p.modes[m]) << std::hex << p.base << " mode " << m;
      all += got[m];
    }
  }
  EXPECT_EQ(all, 1485);
}

}  // namespace
}  // namespace kern
