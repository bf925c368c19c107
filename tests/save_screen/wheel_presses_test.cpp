// The option wheels write battery RAM at the end of every turn. Here the
// selector object of the save-file screen is run frame by frame, as the
// object dispatch enters it, on a HiROM image with real battery RAM, with a
// scripted pad word per frame: the cursor state picks a wheel, the wheel
// turns over its frames and stores the new option. The cartridge RAM must
// come out the same interpreted and through the page functions.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "flow_rig.h"

using flow::bothPaths;
using flow::Rig;

namespace {

constexpr uint16_t SELECTOR = 0x1000;  // the selector's record
constexpr uint16_t WHEELS = 0x1D00;    // the four wheel entries
constexpr uint16_t LABEL = 0x1100;     // the label object's record

constexpr uint16_t UP = 0x0800, DOWN = 0x0400, CONFIRM = 0x0080, NONE = 0;

void screenImage(Rig& r) {
  // Selector handler: the per-frame bit, and a hold-back mask no state sets,
  // so that a state runs every frame.
  r.imm16(0x80974E, 0x0001);
  r.imm16(0x809757, 0x8000);
  const uint16_t states[] = {0x9C9F, 0x9ACE, 0x9B38, 0x9BA2, 0x9C0A};
  for (uint32_t n = 0; n < 5; n++) r.poke16(0x809762 + 2 * n, states[n]);

  // Cursor state: no hidden-sequence rows, hand-overs only far below the
  // list, confirm on rows 0-3 reads the next state from the table.
  r.imm16({
      {0x809CA8, 0x0000},  // B1
      {0x809CB0, 0x0100},  // screen_flags bits cleared each step
      {0x809CC3, 0x0010},  // B2
      {0x809CCF, 0x0010},  // B3
      {0x809CD4, 0x0000},  // B3'
      {0x809CDD, 0x0021},  // Up sound
      {0x809CF1, 0x0010},  // B4
      {0x809D04, 0x0009},  // B5
      {0x809D0C, 0x0022},  // Down sound
      {0x809D3F, 0x0008},  // B6
      {0x809D4C, 0x000F},  // next-state mask
      {0x809D56, 0x0010},  // B7
  });
  for (uint32_t n = 0; n < 4; n++) r.poke8(0x809DA7 + n, static_cast<uint8_t>(n + 1));
  r.imm16(0x809DBA, 0x1111);  // row looks, rows below the limit only
  r.imm16(0x809DBD, 0x0020);
  r.imm16(0x809DD3, 0x2222);
  r.imm16(0x809DD6, 0x0020);

  // The four wheels: wrap value, effect, turn length, lit-bit masks, first
  // entry, lit bit after a wrap, pause, XOR of the option.
  struct Wheel {
    uint32_t base;
    uint16_t wrap, effect, length, litMask, keepMask, litAfterWrap, flip;
  };
  const Wheel wheels[] = {
      {0x809ACE, 0x0007, 0x0011, 3, 0x0F00, 0xF0FF, 0x0800, 0x0001},  // sound down
      {0x809B38, 0x0007, 0x0012, 4, 0x0F00, 0xF0FF, 0x0100, 0x0002},  // sound up
      {0x809BA2, 0x0006, 0x0013, 2, 0x000F, 0xFFF0, 0x0008, 0x0005},  // option down
      {0x809C0A, 0x0006, 0x0014, 3, 0x00F0, 0xFF0F, 0x0010, 0x0010},  // option up
  };
  // Offsets of the immediates from each member's entry (the four share one
  // shape).
  const uint32_t wrapAt = 0x00, effectAt = 0x0A, lengthAt = 0x11, litAt = 0x1A, keepAt = 0x22, entryAt = 0x28;
  const uint32_t wrapBitAt[] = {0x40, 0x40, 0x3B, 0x40};
  const uint32_t pauseAt[] = {0x4F, 0x4F, 0x4A, 0x4F};
  const uint32_t flipAt[] = {0x5B, 0x5B, 0x56, 0x5B};
  for (int i = 0; i < 4; i++) {
    const Wheel& w = wheels[i];
    r.imm16({
        {w.base + wrapAt, w.wrap},
        {w.base + effectAt, w.effect},
        {w.base + lengthAt, w.length},
        {w.base + litAt, w.litMask},
        {w.base + keepAt, w.keepMask},
        {w.base + entryAt, WHEELS},
        {w.base + wrapBitAt[i], w.litAfterWrap},
        {w.base + pauseAt[i], 0x0010},
        {w.base + flipAt[i], w.flip},
    });
  }
  r.imm8(0x809C7C, 0x01);     // lowest step of an entry going down
  r.imm8(0x809C94, 0x01);     // the value an entry going up wraps to
  r.imm16(0x80A3EC, 0x0004);  // the pause bit of screen_flags

  // The label refresh of the option wheels: the span tables and the object
  // allocator belong to other areas and return at once here.
  r.poke8(0xB7802A, 0x6B);  // RTL
  r.poke8(0xBB8588, 0x6B);  // RTL
  r.imm16({
      {0x809E0C, 0x0002},
      {0x809E0F, 0x0008},
      {0x809E1B, 0x0005},
      {0x809E24, 0x0040},
      {0x809E29, 0x0050},
      {0x809E2E, 0x0001},
      {0x809E34, 0x1E00},
      {0x809F35, 0x3000},  // the text source: empty RAM
      {0x809F40, 0x00FF},
  });
}

// One frame of the selector: the pad word, then the handler as the object
// dispatch enters it; the handler leaves through object_continuation_vector,
// which points at the stop.
bool selectorFrame(Rig& r, uint16_t pad) {
  r.setRam16(0x04DA, pad);  // active_pad_pressed
  r.setRam16(0x04F5, flow::STUB_STOP);
  r.setRam16(0x04F7, 0x0080);
  r.cpu->sp = 0x1FF0;
  r.cpu->db = 0x80;
  r.cpu->y = SELECTOR;
  r.cpu->x = static_cast<uint16_t>((r.ram16(SELECTOR + 0x38) & 0x000F) * 2);
  return r.call(0x80974E);
}

TEST(SaveScreenPresses, WheelTurnsWriteTheSameBatteryRam) {
  // Confirm picks the wheel of the row under the cursor; each turn runs for
  // its length in frames, then the next press comes.
  const std::vector<uint16_t> script = {
      CONFIRM,   NONE,    NONE, NONE,              // row 0: sound down, 3 frames
      DOWN,      CONFIRM, NONE, NONE, NONE, NONE,  // row 1: sound up, 4 frames
      DOWN,      CONFIRM, NONE, NONE,              // row 2: option down, 2 frames
      DOWN,      CONFIRM, NONE, NONE, NONE,        // row 3: option up, 3 frames
      UP,        CONFIRM, NONE, NONE,              // row 2 again: option down
      UP | DOWN,                                   // Up is tested first: row 1
  };
  // The frame each turn ends on and the byte it leaves in battery RAM.
  struct Store {
    size_t frame;
    uint32_t byte;
    uint8_t value;
  };
  const Store stores[] = {{3, 9, 0x01}, {9, 9, 0x03}, {13, 8, 0x05}, {18, 8, 0x15}, {22, 8, 0x10}};
  bothPaths(screenImage, [&](Rig& r) {
    for (uint32_t n = 0; n < r.sramSize(); n += 2) r.setSram16(n, static_cast<uint16_t>(0xA55A ^ n));
    r.setRam16({
        {0x0432, 0x0000},  // sound_option
        {0x06D6, 0x0000},  // option_setting
        {0x1C83, 0x0000},  // wheel_step_count
        {0x1CB0, 0x0841},  // menu_overlay_mask: one lit bit per wheel
        {0x1C37, 0x0000},  // menu_cursor_index
        {0x1C39, 0x0003},  // menu_cursor_last
        {0x1C3B, 0x0000},  // menu_list_base
        {0x1D93, LABEL},   // label_object_ptr
        {0x0076, LABEL},   // slot_ptr, as the allocator would leave it
        {SELECTOR + 0x38, 0x0000},
    });
    for (uint32_t e = 0; e < 4; e++) r.setRam8(WHEELS + 4 * e + 1, static_cast<uint8_t>(2 + e));

    std::vector<uint8_t> sound, option;
    for (size_t f = 0; f < script.size(); f++) {
      SCOPED_TRACE(f);
      ASSERT_TRUE(selectorFrame(r, script[f]));
      sound.push_back(r.sram8(9));
      option.push_back(r.sram8(8));
    }
    // Each turn stores once, on its last frame, only the low byte of the
    // option.
    std::vector<uint8_t> soundWant, optionWant;
    uint8_t sw = 0xA5, ow = 0x52;  // the pattern's bytes 9 and 8
    for (size_t f = 0; f < script.size(); f++) {
      for (const Store& st : stores) {
        if (st.frame == f) (st.byte == 9 ? sw : ow) = st.value;
      }
      soundWant.push_back(sw);
      optionWant.push_back(ow);
    }
    EXPECT_EQ(sound, soundWant);
    EXPECT_EQ(option, optionWant);
    EXPECT_EQ(r.ram16(0x0432), 0x0003);
    EXPECT_EQ(r.ram16(0x06D6), 0x0010);
    EXPECT_EQ(r.ram16(0x1C83), 0x0000) << "no turn left running";
    EXPECT_EQ(r.ram16(0x1C37), 0x0001) << "the last Up moved the cursor";
    EXPECT_EQ(r.ram16(SELECTOR + 0x38), 0x0000);
    for (uint32_t n = 0; n < r.sramSize(); n++) {
      if (n == 8 || n == 9) continue;
      uint16_t w = static_cast<uint16_t>(0xA55A ^ (n & ~1u));
      ASSERT_EQ(r.sram8(n), static_cast<uint8_t>(n & 1 ? w >> 8 : w)) << "battery RAM byte " << n;
    }
  });
}

}  // namespace
