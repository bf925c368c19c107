// Kernel services called the way the game calls them (long call in mode 0),
// in the interpreter and through the page functions, on an image built from
// the kernel listings. Where a listing's immediate matters, the listing gives
// a test value: fade maximum $0F, fade-down period mask $7F, CGRAM ring mask
// $000F with 32-byte entries to CGDATA, random-pick marker $0080 and result
// mask $007F.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "dma.h"
#include "kernel_paths.h"
#include "ppu.h"
#include "snes.h"

namespace kern {
namespace {


// Drives kernel routines through Rig::call with seeded work RAM, then checks CPU registers, work
// RAM, CGRAM and DMA channel state. Each scenario is run by bothPaths once per execution path, so
// it seeds the state it depends on and must leave no write hook behind. State carries over between
// calls inside one scenario; the sequence, refill and fade timer checks rely on that. A failing
// ASSERT leaves only the scenario lambda it stands in, not the whole test.
constexpr uint32_t kRandom = 0x808C60;
constexpr uint32_t kRandomPick = 0x808EBA;
constexpr uint32_t kResetRandomPick = 0x808EA4;
constexpr uint32_t kFadeStep = 0x808508;
constexpr uint32_t kSetBrightness = 0x808501;
constexpr uint32_t kCgramQueueStep = 0x808799;
constexpr uint32_t kDma0Transfer = 0x8087E0;

TEST(KernelRandom, StatedSequence) {
  bothPaths([](Rig& r) {
    // $02 and $04 are the two state words. A call moves the old $02 into $04 and leaves the new
    // value in both $02 and A.
    r.setRam16(0x02, 0x1234);
    r.setRam16(0x04, 0x5678);
    const uint16_t expected[] = {0xD4E2, 0x10BD, 0x4BD4, 0x9C31};
    for (int i = 0; i < 4; i++) {
      ASSERT_TRUE(r.call(kRandom, kern::M16));
      EXPECT_EQ(r.cpu->a, expected[i]) << "call " << i;
      EXPECT_EQ(r.ram16(0x02), expected[i]);
      // The first call also pins the scratch words: $1A holds the old $04 doubled, 0x5678 * 2 =
      // 0xACF0, and $1C the old $02. Bit 15 of 0x5678 is 0, so the carry is clear.
      if (i == 0) {
        EXPECT_EQ(r.ram16(0x04), 0x1234);
        EXPECT_EQ(r.ram16(0x1A), 0xACF0);
        EXPECT_EQ(r.ram16(0x1C), 0x1234);
        EXPECT_FALSE(r.cpu->c) << "carry is bit 15 of the old s1";
      }
    }
  });
}

TEST(KernelRandom, ZeroStateStaysZero) {
  bothPaths([](Rig& r) {
    // Clears $02 and $04 with one 32-bit store; both words must be zero for the state to be a
    // fixed point.
    r.setRam32(0x02, 0);
    for (int i = 0; i < 3; i++) {
      ASSERT_TRUE(r.call(kRandom, kern::M16));
      EXPECT_EQ(r.cpu->a, 0);
      EXPECT_TRUE(r.cpu->z);
    }
    EXPECT_EQ(r.ram32(0x02), 0u);
  });
}

TEST(KernelRandom, PickDrawsEveryEntryOnceThenRefills) {
  // The index is the random value AND the mask, so the mask is a power of two
  // minus one; other masks leave entries that are never drawn.
  for (uint16_t mask : {0, 1, 3, 7}) {
    SCOPED_TRACE(mask);
    bothPaths([&](Rig& r) {
      r.setRam16(0x02, 0x1234);
      r.setRam16(0x04, 0x5678);
      r.setRam16(0x6CF, mask);
      // The reset copies the highest index from $6CF to $6AD, so a mask of 7 means eight entries,
      // 0 to 7.
      ASSERT_TRUE(r.call(kResetRandomPick, kern::M16));
      EXPECT_EQ(r.ram16(0x6AD), mask);
      EXPECT_EQ(r.cpu->x, 0xFFFF);
      // There is no reset between the rounds: the second one works only if the draw that emptied
      // the table also refilled it.
      for (int round = 0; round < 2; round++) {
        unsigned seen = 0;
        for (int draw = 0; draw <= mask; draw++) {
          ASSERT_TRUE(r.call(kRandomPick, kern::M16, true, 2000000));
          uint16_t v = r.cpu->a;
          // Must stop the scenario on failure, because v is the shift count below; with the
          // largest mask it stays within 0 to 7.
          ASSERT_LE(v, mask);
          EXPECT_EQ(r.cpu->y, v);
          EXPECT_FALSE(seen >> v & 1) << "entry " << v << " drawn twice";
          seen |= 1u << v;
          // With mask 0 the single entry is also the last one, so the carry is set on both rounds'
          // draws.
          EXPECT_EQ(r.cpu->c, draw == mask) << "carry only on the draw that empties the table";
        }
        for (int i = 0; i <= mask; i++) EXPECT_EQ(r.ram8(0x6AF + i), i) << "refilled and unmarked";
        EXPECT_EQ(r.ram16(0x6AD), mask);
      }
    });
  }
}

// The first three values seed $4EC, $4ED and $4EE; the After values are expected once all calls
// are done. In step, bit 7 selects down and the low seven bits are the period.
struct FadeCase {
  const char* name;
  uint8_t bright, step, timer;
  int calls;
  uint8_t brightAfter, stepAfter, timerAfter;
};

// The timer counts up by one per call as a byte, and brightness moves only when it equals the
// period, which also zeroes it. With period 3, seven calls step on calls 3 and 6 and leave the
// timer at 1. A timer of 5 with period 2 has to wrap: 5 + 253 = 258, which is 2 as a byte, so call
// 253 steps.
const FadeCase kFadeCases[] = {
    {"no fade changes nothing", 0x05, 0x00, 0x09, 3, 0x05, 0x00, 0x09},
    {"up, one step per call, to the maximum", 0x00, 0x01, 0x00, 15, 0x0F, 0x01, 0x00},
    {"up, the step past the maximum ends the fade", 0x00, 0x01, 0x00, 16, 0x0F, 0x00, 0x00},
    {"up from forced blank stores the maximum", 0x80, 0x01, 0x00, 1, 0x0F, 0x00, 0x00},
    {"up every third call", 0x03, 0x03, 0x00, 7, 0x05, 0x03, 0x01},
    {"down from $8F ends at 0 at once", 0x8F, 0x81, 0x00, 1, 0x00, 0x00, 0x00},
    {"down to zero ends the fade", 0x02, 0x81, 0x00, 2, 0x00, 0x00, 0x00},
    {"down with period 0 steps every 256 calls", 0x05, 0x80, 0x00, 255, 0x05, 0x80, 0xFF},
    {"down with period 0: the 256th call steps", 0x05, 0x80, 0x00, 256, 0x04, 0x80, 0x00},
    {"timer above the period wraps first", 0x03, 0x02, 0x05, 252, 0x03, 0x02, 0x01},
    {"timer above the period: steps on meeting it", 0x03, 0x02, 0x05, 253, 0x04, 0x02, 0x00},
};

TEST(KernelFade, FadeStep) {
  for (const FadeCase& c : kFadeCases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      r.setRam16(0x1D89, 0);  // no overlay request
      r.setRam8(0x4EC, c.bright);
      r.setRam8(0x4ED, c.step);
      r.setRam8(0x4EE, c.timer);
      for (int i = 0; i < c.calls; i++) {
        ASSERT_TRUE(r.call(kFadeStep, kern::M16));
        EXPECT_EQ(r.cpu->a, 0);
        EXPECT_EQ(r.mode(), kern::M16);
      }
      EXPECT_EQ(r.ram8(0x4EC), c.brightAfter);
      EXPECT_EQ(r.ram8(0x4ED), c.stepAfter);
      EXPECT_EQ(r.ram8(0x4EE), c.timerAfter);
    });
  }
}

TEST(KernelFade, SetBrightnessStartsWithTimerZero) {
  bothPaths([](Rig& r) {
    r.setRam8(0x4EC, 0x0F);
    r.setRam8(0x4ED, 0x00);
    r.setRam8(0x4EE, 0x33);
    // The low byte of A goes to the brightness at $4EC and the high byte to the step at $4ED. The
    // old timer value 0x33 shows that $4EE is really cleared.
    r.cpu->a = 0x0100;
    r.cpu->x = 0x1111;
    r.cpu->y = 0x2222;
    ASSERT_TRUE(r.call(kSetBrightness, kern::M16));
    EXPECT_EQ(r.ram8(0x4EC), 0x00);
    EXPECT_EQ(r.ram8(0x4ED), 0x01);
    EXPECT_EQ(r.ram8(0x4EE), 0x00);
    EXPECT_EQ(r.cpu->a, 0x0100);
    EXPECT_EQ(r.cpu->x, 0x1111);
    EXPECT_EQ(r.cpu->y, 0x2222);
  });
}

// Counts writes to the PPU and DMA registers.
int g_regWrites = 0;
// Stands in for the CPU write callback, a plain function pointer, hence the global counter. Banks
// with bit 22 set have no registers at these offsets and are not counted. The write is still
// forwarded, so the machine behaves as usual.
void countingWrite(void* mem, uint32_t adr, uint8_t val) {
  uint16_t a = adr & 0xFFFF;
  if (!(adr & 0x400000) && ((a >= 0x2100 && a < 0x2200) || (a >= 0x4200 && a < 0x4400))) g_regWrites++;
  snes_cpuWrite(mem, adr, val);
}

TEST(KernelCgramQueue, EmptyQueueWritesNoRegister) {
  bothPaths([](Rig& r) {
    r.setRam16(0x1D8B, 0);
    // Equal read ($E6) and write ($E8) indices mean an empty queue; 5 shows that it is equality
    // that counts, not zero.
    r.setRam16(0xE6, 5);
    r.setRam16(0xE8, 5);
    g_regWrites = 0;
    r.cpu->write = countingWrite;
    bool ok = r.call(kCgramQueueStep, kern::M16);
    // Restored before the ASSERT, which would otherwise return with the counting callback still
    // installed.
    r.cpu->write = snes_cpuWrite;
    ASSERT_TRUE(ok);
    EXPECT_EQ(g_regWrites, 0);
    EXPECT_EQ(r.ram16(0xE6), 5);
  });
}

TEST(KernelCgramQueue, StepSendsOldestEntryAndWrapsTheReadIndex) {
  struct Case {
    uint16_t read, write;
    uint8_t colour;
  };
  for (Case c : {Case{15, 0, 0x10}, Case{3, 7, 0xF0}}) {
    SCOPED_TRACE(c.read);
    bothPaths([&](Rig& r) {
      r.setRam16(0x1D8B, 0);
      r.setRam16(0xE6, c.read);
      r.setRam16(0xE8, c.write);
      for (int i = 0; i < 32; i++) r.setRam8(0x2000 + i, static_cast<uint8_t>(0x40 + i));
      // An entry is four bytes: source address, source bank, first colour. Index 15 is at 0x6FC +
      // 60 = 0x738, and the read index then wraps to 0.
      uint32_t entry = 0x6FC + 4u * c.read;
      r.setRam16(entry, 0x2000);
      r.setRam8(entry + 2, 0x7E);
      r.setRam8(entry + 3, c.colour);
      ASSERT_TRUE(r.call(kCgramQueueStep, kern::M16));
      EXPECT_EQ(r.ram16(0xE6), (c.read + 1) & 15);
      for (int i = 0; i < 16; i++)
        EXPECT_EQ(r.snes->ppu->cgram[(c.colour + i) & 0xFF], (0x40 + 2 * i) | (0x41 + 2 * i) << 8) << i;
    });
  }
}

TEST(KernelCgramQueue, OverlayLeavesTheQueueAlone) {
  bothPaths([](Rig& r) {
    r.setRam16(0x1D8B, 0x8003);
    r.setRam16(0x5B1, 0);  // no overlay request: only the fixed upload runs
    r.setRam16(0xE6, 2);
    r.setRam16(0xE8, 6);
    // Entry 2 is pending, since the indices differ, yet it must be neither sent nor altered while
    // $1D8B is nonzero.
    r.setRam32(0x6FC + 8, 0x11227E00);
    ASSERT_TRUE(r.call(kCgramQueueStep, kern::M16));
    EXPECT_EQ(r.ram16(0xE6), 2);
    EXPECT_EQ(r.ram16(0xE8), 6);
    EXPECT_EQ(r.ram32(0x6FC + 8), 0x11227E00u);
  });
}

TEST(KernelDma0, TransferClearsIndexHighBytes) {
  bothPaths([](Rig& r) {
    r.cpu->a = 0x0000;
    r.cpu->x = 0x1234;
    r.cpu->y = 0x0040;
    ASSERT_TRUE(r.call(kDma0Transfer, kern::M16));
    // Switching the 65816 to 8-bit index registers zeroes their high bytes, and going back to 16
    // bits does not restore them. Callers therefore lose the high byte of X, whose low byte 0x34
    // became the source bank.
    EXPECT_EQ(r.cpu->x, 0x0034);
    EXPECT_EQ(r.cpu->y, 0x0040);
    EXPECT_EQ(r.cpu->a & 0xFF, 0x01) << "the MDMAEN value";
    EXPECT_EQ(r.mode(), kern::M16);
    EXPECT_EQ(r.snes->dma->channel[0].aBank, 0x34);
    EXPECT_EQ(r.snes->dma->channel[0].bAdr, 0x18);
  });
}

}  // namespace
}  // namespace kern
