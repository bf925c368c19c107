// The bank $B2 screen routines on an image built from the listings: the black
// frame of the still screen with its chain of mode_flags tests, its time
// limit and press, and the demo draw of the lead-in screen with its
// overlapping stores and the frame limit from the demo records, and the sprite
// row of the wave-row screen with its start offset and slots. Each case runs
// in the interpreter and through the page functions; the stated results hold
// on both and the machines end alike.

#include <gtest/gtest.h>

#include <cstdint>

#include "cpu.h"
#include "flow_rig.h"

namespace flow {
namespace {

constexpr uint32_t STUBS = 0x80E100;  // no listing covers this part of bank $80
constexpr uint16_t MODE_FLAGS = 0x06AB, ONCE_FLAGS = 0xBC, SETUP_INDEX = 0xBA;
constexpr uint16_t BRIGHTNESS = 0x04EC, PAD1 = 0x04CE, AUX_FRAMES = 0xF4;
constexpr uint16_t BRIGHTNESS_ARG = 0x0700, BRIGHTNESS_CALLS = 0x0702;

// The kernel and queue services the screens call, as small stand-ins: the
// frame ends and hand-overs stop the CPU, kern_set_brightness records its
// argument and counts its calls, the rest return at once.
void serviceStubs(Rig& r) {
  const uint8_t rtl = 0x6B, stp = 0xDB;
  for (uint32_t slot : {0x808021u, 0x808015u, 0x80801Eu, 0xB38006u}) r.poke8(slot, rtl);
  for (uint32_t slot : {0x808006u, 0x80803Cu, 0x808003u}) r.poke8(slot, stp);
  r.poke8(0x808024, 0x4C);  // JMP to the brightness stand-in
  r.poke16(0x808025, static_cast<uint16_t>(STUBS));
  r.pokeBytes(STUBS, {0x8D, 0x00, 0x07, 0xEE, 0x02, 0x07, 0x6B});  // STA $0700, INC $0702, RTL
}

// Where the run stopped: the address of the STP it ran into.
uint32_t stopAt(const Rig& r) { return uint32_t(r.cpu->k) << 16 | uint16_t(r.cpu->pc - 1); }

// ---- still screen ----

constexpr uint16_t K1 = 0x0001, K2 = 0x0002, K3 = 0x0004, K4 = 0x0008, PRESS = 0x0100;
constexpr uint16_t W1 = 0x9ABC, W2 = 0x00B2, W3 = 3, W4 = 4, LIMIT = 0x0200, ONCE = 0x0001, FADE_OUT = 0x0F80;

// The fade-out start that both screens share: its once flag and its target.
void fadeOutImage(Rig& r) { r.imm16({{0xB28603, ONCE}, {0xB2860A, FADE_OUT}}); }

void stillImage(Rig& r) {
  serviceStubs(r);
  r.imm16({
      {0xB28F0F, PRESS},
      {0xB28F1C, LIMIT},
      {0xB28F28, K1},
      {0xB28F30, K2},
      {0xB28F38, K3},
      {0xB28F40, W3},
      {0xB28F46, K4},
      {0xB28F4C, W4},
      {0xB28F52, W1},
      {0xB28F55, W2},
  });
  fadeOutImage(r);
}

TEST(StillScreen, BlackFrameChainAndTimeLimit) {
  struct Case {
    const char* name;
    uint16_t flags, pad, brightness, frames, once;
    uint32_t stop;  // the hand-over reached
    uint16_t flagsAfter, setup, brightnessCalls;
  };
  const Case cases[] = {
      {"first pass: K1 was clear, so K1 and K4 are set and W4 follows", 0, 0, 0, 0, 0, 0x80803C, K1 | K4, W4, 0},
      {"K2 clear: K4 exit too, K3 is not tested", K1 | K3, 0, 0, 0, 0, 0x80803C, K1 | K2 | K3 | K4, W4, 0},
      {"K1 and K2 set, K3 clear: mode_switch with W3", K1 | K2, 0, 0, 0, 0, 0x80803C, K1 | K2, W3, 0},
      {"K3 set: the frame routine from W1 and W2", K1 | K2 | K3, 0, 0, 0, 0, 0x808003, K1 | K2 | K3, 0xFFFF, 0},
      {"a press in the black frame only marks mode_flags", K1 | K2, 0x8000, 0, 0, 0, 0x80803C, K1 | K2 | PRESS, W3, 0},
      {"not black, below the limit: the frame just ends", 0, 0x0080, 0x000F, LIMIT - 1, 0, 0x808006, PRESS, 0xFFFF, 0},
      {"not black, at the limit: the fade-out starts", 0, 0, 0x000F, LIMIT, 0, 0x808006, 0, 0xFFFF, 1},
      {"at the limit with the fade already started once", 0, 0, 0x000F, 0xFFFF, ONCE, 0x808006, 0, 0xFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stillImage, [&](Rig& r) {
      r.setRam16({
          {MODE_FLAGS, c.flags},
          {PAD1, c.pad},
          {BRIGHTNESS, c.brightness},
          {BRIGHTNESS + 2, 0},
          {AUX_FRAMES, c.frames},
          {ONCE_FLAGS, c.once},
          {SETUP_INDEX, 0xFFFF},
          {0x04E4, 0},  // no DMA channel started
      });
      ASSERT_TRUE(r.call(0xB28EE5, true));
      EXPECT_EQ(stopAt(r), c.stop);
      EXPECT_EQ(r.ram16(MODE_FLAGS), c.flagsAfter);
      EXPECT_EQ(r.ram16(SETUP_INDEX), c.setup);
      EXPECT_EQ(r.ram16(BRIGHTNESS_CALLS), c.brightnessCalls);
      if (c.brightnessCalls) {
        EXPECT_EQ(r.ram16(BRIGHTNESS_ARG), FADE_OUT);
        EXPECT_EQ(r.ram16(ONCE_FLAGS), ONCE);
      }
      if (c.stop == 0x808003) {
        EXPECT_EQ(r.cpu->a, W1);
        EXPECT_EQ(r.cpu->x, W2);
      }
      EXPECT_FALSE(r.cpu->mf) << "the mode 1 stretch ends with a 16-bit accumulator";
    });
  }
}

// ---- mode 7 screen frame ----

constexpr uint16_t QUEUE_OR = 0x4000, QUEUE_STRIDE = 7, M7_PRESS = 0x0200, M7_PAD_MASK = 0x9080;
constexpr uint16_t MASK1 = 0x0010, MASK2 = 0x0020, FIRST = 1, SECOND = 2, THIRD = 3;

void m7Image(Rig& r) {
  serviceStubs(r);
  for (uint32_t slot : {0xBB85C1u, 0xB7800Cu, 0xB7800Fu, 0x808012u}) r.poke8(slot, 0x6B);  // objects and sprites: RTL
  r.imm16({
      {0xB28757, 0},
      {0xB28762, QUEUE_OR},
      {0xB2876A, QUEUE_STRIDE},
      {0xB2879C, M7_PAD_MASK},
      {0xB287A1, M7_PRESS},
      {0xB287CF, 0xFFFF},
      {0xB287DB, MASK1},
      {0xB287E3, FIRST},
      {0xB287EC, MASK2},
      {0xB287F4, SECOND},
      {0xB287FA, THIRD},
  });
  fadeOutImage(r);
}

TEST(Mode7Screen, QueueWalkScaleAndTheThreeExits) {
  struct Case {
    const char* name;
    uint16_t flags, pad, fade;
    uint16_t flagsAfter, setup, brightnessCalls;
  };
  const Case cases[] = {
      {"mask 1 clear: the first number", 0x0001, 0, 0, 0x0001, FIRST, 0},
      {"mask 1 and 2 set: mask 1 is cleared, the second number", MASK1 | MASK2, 0, 0, MASK2, SECOND, 0},
      {"mask 1 set, mask 2 clear: the third number", MASK1, 0, 0, 0, THIRD, 0},
      {"a press with mode_flags set marks it and starts the fade", 0x0001, 0x1000, 0, 0x0001 | M7_PRESS, FIRST, 1},
      {"mode_flags 0: the pads are not read", 0, 0x1000, 0, 0, FIRST, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(m7Image, [&](Rig& r) {
      // Three queued records: the middle one ends the walk, so the third keeps its address.
      const uint16_t banks[] = {0x807E, 0x0000, 0x807F};
      for (uint16_t i = 0; i < 3; i++) {
        r.setRam16(0x1568 + i * QUEUE_STRIDE, banks[i]);
        r.setRam16(0x1564 + i * QUEUE_STRIDE, static_cast<uint16_t>(0x0123 + i));
      }
      r.setRam16({
          {MODE_FLAGS, c.flags},
          {PAD1, c.pad},
          {BRIGHTNESS, 0},
          {BRIGHTNESS + 2, 0},
          {ONCE_FLAGS, 0},
          {SETUP_INDEX, 0xFFFF},
          {0x04E4, 0},
          {0x5E, 0x0100},
          {0x1989, 0xFFF0},  // camera_dx, negative
      });
      r.setRam8(0x66, 0x20);
      ASSERT_TRUE(r.call(0xB28751, true));
      EXPECT_EQ(stopAt(r), 0x80803Cu);
      EXPECT_EQ(r.ram16(0x1564), 0x0123 | QUEUE_OR);
      EXPECT_EQ(r.ram16(0x1564 + QUEUE_STRIDE), 0x0124) << "the first record without bit 15 is not relocated";
      EXPECT_EQ(r.ram16(0x1564 + 2 * QUEUE_STRIDE), 0x0125) << "nor anything after it";
      EXPECT_EQ(r.ram16(0x5E), 0x00F0);
      EXPECT_EQ(r.ram16(0x5C), 0x00F0);
      EXPECT_EQ(r.ram16(MODE_FLAGS), c.flagsAfter);
      EXPECT_EQ(r.ram16(SETUP_INDEX), c.setup);
      EXPECT_EQ(r.ram16(BRIGHTNESS_CALLS), c.brightnessCalls);
    });
  }
}

// ---- lead-in demo draw ----

constexpr uint16_t LEFT_MASK = 0x00FF, LEFT_MATCH = 0x0010, REFILL_MARK = 0x4040, START_TIME = 0x1000;
constexpr uint8_t ROTATION_MASK = 0x03, DRAWN = 0x80;
constexpr uint32_t DEMO_BANK = 0xFE, RECORD_OFFSET = 4;
constexpr uint32_t PICK_STUB = STUBS + 0x10, PICK_COUNTER = 0x0710;

uint16_t demoWord(int entry) { return static_cast<uint16_t>(0x0111 * (entry + 1)); }

void leadInImage(Rig& r) {
  serviceStubs(r);
  r.poke8(0x808063, 0x4C);  // kern_random_pick: JMP to a stand-in that counts by $1101
  r.poke16(0x808064, static_cast<uint16_t>(PICK_STUB));
  r.pokeBytes(PICK_STUB, {0xAD, 0x10, 0x07, 0x18, 0x69, 0x01, 0x11, 0x8D, 0x10, 0x07, 0x6B});
  r.imm16(0xB28D85, LEFT_MASK);
  r.imm16(0xB28D88, LEFT_MATCH);
  r.imm16(0xB28D8D, REFILL_MARK);
  r.imm8(0xB28DA8, ROTATION_MASK);
  r.imm8(0xB28DAE, DRAWN);
  r.imm16(0xB28DD3, 2);  // three sums: k = 2, 1, 0
  r.imm16(0xB28DDB, 0x0003);
  r.imm16(0xB28DE6, DEMO_BANK);
  r.imm16(0xB28DEB, RECORD_OFFSET);
  r.imm16(0xB28DFB, START_TIME);
  for (int e = 0; e < 4; e++) {
    uint16_t rec = static_cast<uint16_t>(0x9000 + 0x10 * e);
    r.poke16(DEMO_BANK << 16 | (0x8406 + 2 * e), rec);
    r.poke16(DEMO_BANK << 16 | (rec + RECORD_OFFSET), demoWord(e));
  }
}

TEST(LeadIn, DrawOverlapsItsStoresAndSumsTheDemoRecords) {
  struct Case {
    const char* name;
    uint16_t left;
    uint8_t rotation;
    uint16_t counter;  // the stand-in returns counter + $1101, + $2202, + $3303
  };
  const Case cases[] = {
      {"table in the refill state: entries 0-3 marked, four taken off", 0x0310, 0x00, 0x9900},
      {"other state: no marks, the count stays", 0x0311, 0x01, 0x9900},
      {"rotation wraps from $FF and excludes entry 3", 0x0005, 0xFF, 0x10FE},
      {"draw results whose low bytes carry into the high byte", 0x0010, 0x06, 0xEEFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(leadInImage, [&](Rig& r) {
      r.setRam16(0x06AD, c.left);
      for (uint16_t i = 0; i < 8; i++) r.setRam8(0x06AF + i, static_cast<uint8_t>(i));
      r.setRam8(0x06D5, c.rotation);
      r.setRam16(PICK_COUNTER, c.counter);
      r.setRam16(0x06D1, 0xFFFF);
      r.setRam16(0x06D3, 0xFFFF);
      ASSERT_TRUE(r.call(0xB28D82));
      bool refill = (c.left & LEFT_MASK) == LEFT_MATCH;
      uint8_t excluded = c.rotation & ROTATION_MASK;
      EXPECT_EQ(r.ram16(0x06AD), static_cast<uint16_t>(refill ? c.left - 4 : c.left));
      for (uint16_t i = 0; i < 8; i++) {
        uint8_t want = static_cast<uint8_t>(i);
        if (refill && i < 4) want |= static_cast<uint8_t>(i % 2 ? REFILL_MARK >> 8 : REFILL_MARK);
        if (i == excluded) want = static_cast<uint8_t>(excluded | DRAWN);
        EXPECT_EQ(r.ram8(0x06AF + i), want) << "random_pick_table " << i;
      }
      EXPECT_EQ(r.ram8(0x06D4), excluded);
      EXPECT_EQ(r.ram8(0x06D5), static_cast<uint8_t>(c.rotation + 1));
      uint8_t picks[3];
      uint16_t v = c.counter;
      for (int k = 0; k < 3; k++) {
        v = static_cast<uint16_t>(v + 0x1101);
        picks[k] = static_cast<uint8_t>(v);
      }
      for (int k = 0; k < 3; k++) EXPECT_EQ(r.ram8(0x06D1 + k), picks[k]) << "the low byte of draw " << k;
      uint16_t sum = 0;
      for (int k = 0; k < 3; k++) sum = static_cast<uint16_t>(sum + demoWord(picks[k] & 3));
      EXPECT_EQ(r.ram16(0x1D37), static_cast<uint16_t>(START_TIME - sum)) << "lead_in_time_limit";
      EXPECT_FALSE(r.cpu->mf);
    });
  }
}


// ---- wave-row screen: the sprite row ----

constexpr uint16_t EMIT_LIST = 0x0541, ROW_LIST = 0x0B00, ROW_OBJ = 0x0A00, OAM_FILL = 0x82;
constexpr uint16_t ROW_SLOTS = 0x0200, ROW_STEP = 0x0008, ROW_ATTR = 0x3120, ROW_HIGH = 0x0400;
constexpr uint16_t ROW_X = 0x0080, ROW_Y = 0x0040, ROW_HIGH_BITS = 0x0003;

void spriteRowImage(Rig& r) {
  r.imm16({
      {0xB29834, 0x00FF},  // X byte of the start position
      {0xB2984B, ROW_STEP},
      {0xB29851, 0xFFFF},  // no row skip for these tiles
      {0xB29858, 0x0000},
      {0xB2985F, 0x01F0},  // high-table byte of the slot
      {0xB29868, 0x0400},
      {0xB2986D, 0x0000},  // always the first high-bits word
      {0xB2988D, 0x000E},
      {0xB29898, 0x00FF},
  });
  r.poke16(0xB298A2, ROW_HIGH_BITS);
  for (uint32_t i = 0; i < 16; i += 2) r.poke16(0xB298AA + i, 0);  // a flat wave
}

TEST(WaveRow, SpriteRowStartsFourTimesTheLengthFieldLeftOfTheObject) {
  struct Case {
    const char* name;
    uint16_t object, field, sprites;
  };
  const Case cases[] = {
      {"even length field", ROW_OBJ, 4, 2},
      {"odd length field: the offset is still four times the field", ROW_OBJ, 5, 2},
      {"odd length field of one sprite", ROW_OBJ, 3, 1},
      {"no object in the list word: nothing drawn, DB kept", 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(spriteRowImage, [&](Rig& r) {
      r.setRam16({
          {EMIT_LIST, ROW_LIST},
          {ROW_LIST, c.object},
          {ROW_OBJ + 0x1E, ROW_ATTR},
          {ROW_OBJ + 0x5C, c.field},
          {ROW_OBJ + 0x12, ROW_X},
          {ROW_OBJ + 0x16, ROW_Y},
          {OAM_FILL, ROW_SLOTS},
          {0x00, 0},  // frame_tick
          {0x3E, 0x5A5A},
      });
      for (uint16_t i = 0; i < 16; i += 2) r.setRam16(ROW_SLOTS + i, 0xE0E0);
      r.setRam16(ROW_HIGH, 0);
      ASSERT_TRUE(r.call(0xB29816, true));
      EXPECT_EQ(stopAt(r), 0xB2E000u) << "returns by RTL";
      if (c.object == 0) {
        EXPECT_EQ(r.cpu->db, 0x80);
        EXPECT_EQ(r.ram16(OAM_FILL), ROW_SLOTS);
        EXPECT_EQ(r.ram16(0x3E), 0x5A5A);
        EXPECT_EQ(r.ram16(ROW_SLOTS), 0xE0E0);
        return;
      }
      EXPECT_EQ(r.cpu->db, 0xB2);
      EXPECT_EQ(r.ram16(0x3E), static_cast<uint16_t>(4 * c.field));
      EXPECT_EQ(r.ram16(0x3A), 0) << "the count runs down to 0";
      for (uint16_t i = 0; i < c.sprites; i++) {
        uint16_t x = static_cast<uint16_t>((ROW_X - 4 * c.field + i * ROW_STEP) & 0xFF);
        EXPECT_EQ(r.ram16(ROW_SLOTS + 4 * i), static_cast<uint16_t>(ROW_Y << 8 | x)) << "position of sprite " << i;
        EXPECT_EQ(r.ram16(ROW_SLOTS + 4 * i + 2), static_cast<uint16_t>(ROW_ATTR + 2 * i)) << "tile of sprite " << i;
      }
      EXPECT_EQ(r.ram16(ROW_SLOTS + 4 * c.sprites), 0xE0E0) << "no slot past the row";
      EXPECT_EQ(r.ram16(OAM_FILL), static_cast<uint16_t>(ROW_SLOTS + 4 * c.sprites));
      EXPECT_EQ(r.ram16(ROW_HIGH), ROW_HIGH_BITS);
    });
  }
}

}  // namespace
}  // namespace flow
