// Display helpers shared by the mode programs: the palette drift (a countdown
// that wraps, an unsigned compare that steps the level either way), the
// window selection with its signed limit test and its 8-bit part, and the
// HDMA table pieces copied by an 8-bit byte count. Each case runs in the
// interpreter and through the page functions; both must end in the same state.

#include <gtest/gtest.h>

#include "cpu.h"
#include "mode_rig.h"

namespace mode {
namespace {

constexpr uint32_t COUNTDOWN = 0x7EA75A, LEVEL = 0x7EA75C, TARGET = 0x7EA75E;
constexpr uint16_t RANDOM = 0x1234, TARGET_EOR = 0x0005, TARGET_MASK = 0x000F, COUNT_MASK = 0x00F0,
                   COUNT_ADD = 0x0008;

void driftImage(Rig& r) {
  r.pokeBytes(0x808018, {0xA9, RANDOM & 0xFF, RANDOM >> 8, 0x6B});  // kern_random: lda #$1234; rtl
  r.imm16(0xB49F76, TARGET_EOR);
  r.imm16(0xB49F79, TARGET_MASK);
  r.imm16(0xB49F84, COUNT_MASK);
  r.imm16(0xB49F88, COUNT_ADD);
}

struct DriftCase {
  const char* name;
  uint16_t countdown, level, target, tick;
  uint16_t countdownAfter, levelAfter, targetAfter;
};

const DriftCase kDrift[] = {
    {"level below target steps up", 9, 3, 7, 0, 8, 4, 7},
    {"level above target steps down", 9, 7, 3, 0, 8, 6, 3},
    {"equal: no step", 9, 5, 5, 0, 8, 5, 5},
    {"odd frame: only the countdown", 9, 3, 7, 1, 8, 3, 7},
    {"countdown 0 wraps, no new target", 0, 3, 7, 0, 0xFFFF, 4, 7},
    {"the compare is unsigned", 9, 0xFFFF, 2, 0, 8, 0xFFFE, 2},
    {"run out: new target and countdown", 1, 2, 0x000A, 0, (RANDOM & COUNT_MASK) + COUNT_ADD, 3,
     (0x000A ^ TARGET_EOR) & TARGET_MASK},
};

TEST(ModeDisplay, PaletteDriftLevel) {
  bothPaths(driftImage, [](Rig& r) {
    for (const DriftCase& c : kDrift) {
      SCOPED_TRACE(c.name);
      r.setRam16(COUNTDOWN, c.countdown);
      r.setRam16(LEVEL, c.level);
      r.setRam16(TARGET, c.target);
      r.setRam16(0x00, c.tick);
      r.cpu->x = 0x1111;
      r.cpu->y = 0x2222;
      ASSERT_TRUE(r.call(0xB49F63, true));
      EXPECT_EQ(r.ram16(COUNTDOWN), c.countdownAfter);
      EXPECT_EQ(r.ram16(LEVEL), c.levelAfter);
      EXPECT_EQ(r.ram16(TARGET), c.targetAfter);
      EXPECT_EQ(r.cpu->x, 0x1111);
      EXPECT_EQ(r.cpu->y, 0x2222);
    }
  });
}

constexpr uint16_t LIMIT = 0x9000, DEFAULT_SEL = 0x3322;
constexpr uint8_t MATCH = 0x5A, STORED = 0xC3;

void windowImage(Rig& r) {
  r.imm16(0xB48905, LIMIT);
  r.imm16(0xB4890A, DEFAULT_SEL);
  r.imm8(0xB4A850, 0x00);  // the fixed VRAM transfer starts no channel
  r.imm8(0xB48928, MATCH);
  r.imm8(0xB4892C, STORED);
}

struct WindowCase {
  const char* name;
  uint16_t a;
  uint8_t ramp;
  bool stored;
};

const WindowCase kWindow[] = {
    {"equal to the limit: caller's selection", LIMIT, MATCH, true},
    {"sign of the difference, not unsigned: $0000 keeps the caller's", 0x0000, MATCH, true},
    {"negative difference: the default", 0xA000, 0x00, false},
    {"no match: no work RAM written", 0x9001, 0x11, false},
};

TEST(ModeDisplay, WindowSelectionAndScroll) {
  bothPaths(windowImage, [](Rig& r) {
    for (const WindowCase& c : kWindow) {
      SCOPED_TRACE(c.name);
      r.setRam8(0x7EA171, c.ramp);
      r.setRam8(0x7EA193, 0);
      r.setRam16(0x1C37, 0x0123);
      r.cpu->a = c.a;
      r.cpu->y = 0x4455;
      ASSERT_TRUE(r.call(0xB48905, true));
      EXPECT_FALSE(r.cpu->mf) << "back to 16-bit A";
      EXPECT_EQ(r.ram8(0x7EA193), c.stored ? STORED : 0);
      EXPECT_EQ(r.cpu->a & 0xFF, c.stored ? STORED : c.ramp);
    }
  });
}

TEST(ModeDisplay, HdmaPiecesCopyByByteCount) {
  bothPaths(
      [](Rig& r) {
        std::vector<uint8_t> src(300);
        for (size_t i = 0; i < src.size(); i++) src[i] = static_cast<uint8_t>(i * 7 + 1);
        r.pokeBytes(0xB4F100, src);
        // Two pieces: 3 bytes from $F100, then 256 (count 0) from $F103; end.
        r.pokeBytes(0xB4F000, {0x00, 0xF1, 0x03, 0x03, 0xF1, 0x00, 0x00, 0x00, 0x99});
      },
      [](Rig& r) {
        for (uint32_t a = 0x7EA15A; a < 0x7EA15A + 0x110; a++) r.setRam8(a, 0);
        r.setRam16(0x1A, 0x0002);
        r.cpu->x = 0xF000;
        ASSERT_TRUE(r.call(0xB4A89E, true));
        EXPECT_EQ(r.ram16(0x1A), 0x0002 + 3 + 256);
        EXPECT_EQ(r.cpu->x, 0xF006) << "the terminating entry";
        EXPECT_FALSE(r.cpu->mf);
        EXPECT_EQ(r.ram8(0x7EA15A + 2), 1);
        EXPECT_EQ(r.ram8(0x7EA15A + 2 + 3 + 255), static_cast<uint8_t>((3 + 255) * 7 + 1));
        EXPECT_EQ(r.ram8(0x7EA15A + 2 + 3 + 256), 0) << "nothing after the last piece";
      });
}

}  // namespace
}  // namespace mode
