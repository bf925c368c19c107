// The mote walk over a small table: the timer's stream switch, the window
// around the camera (left bound kept, right bound freed), the sprite slot and
// the count. Each case runs in the interpreter and through the page functions
// and must end in the same state.
#include <gtest/gtest.h>

#include <cstdint>

#include "b6_rig.h"
#include "cpu.h"

namespace b6 {
namespace {

constexpr uint16_t kTable = 0x1D00;  // two entries of $14 bytes
constexpr uint16_t kStream = 0xFE00;  // a frame record in bank $B6
constexpr uint16_t kTimerStream = 0xFE10;

void moteImage(Rig& r) {
  r.poke16({
      {0xB6E028, kTable},         // first entry
      {0xB6E032, 0x0014},         // stride
      {0xB6E036, kTable + 0x28},  // end
      {0xB6E00E, 0x0020},         // window: top margin, height
      {0xB6E014, 0x0140},
      {0xB6E01D, 0x0020},         // left margin, width
      {0xB6E023, 0x0140},
      {0xB6E049, kTimerStream},   // the stream after the timer
      {0xB6E04E, 0x0110},         // its rate and phase
      {0xB6E055, 0x0800},         // flag bits ORed in
      {0xB6E05F, 0xFFFF},         // sign bytes and velocity steps
      {0xB6E062, 0x0000},
      {0xB6E06B, 0x0000},
      {0xB6E06E, 0x0000},
      {0xB6E094, 0x0000},
      {0xB6E09A, 0x0000},
      {0xB6E0D3, 0x0003},         // stream step (4 with the carry)
      {0xB6E0DE, 0xFFFF},         // command mask and threshold: no commands
      {0xB6E0E1, 0xFFFF},
      {0xB6E0F6, 0x0000},         // screen offsets
      {0xB6E103, 0x0000},
      {0xB6E176, 0x01FF},         // X mask, threshold, high bits
      {0xB6E179, 0x0100},
      {0xB6E17E, 0xFE00},
      {0xB6E191, 0x001F},         // high-table masks
      {0xB6E196, 0x000E},
      {0xB6E1B2, 0xFFFF},         // tile word mask
      {0xB6E1BC, 0xFFFF},         // no stream-selected high bits
      {0xB6E1C6, 0x001F},
      {0xB6E1CB, 0x000E},
      {0xB6E1DC, 0x0004},
      {0xB6E1F8, 0x0002},         // mote_hi_masks_by_x, slot 0
  });
  // Frame records: tile and attribute bytes; bytes 1-2 masked ($01FF) give
  // the X offset ($31); byte 2 is the Y offset.
  r.pokeBytes(0xB6FE00, {0x24, 0x31, 0x08, 0x00});
  r.pokeBytes(0xB6FE10, {0x26, 0x31, 0x04, 0x00});
  r.poke8(0xB88069, 0x6B);            // player_post_request: RTL
}

TEST(B6Motes, WalkTimerWindowAndSlot) {
  const struct {
    const char* name;
    uint16_t stream, x, timer;
    uint16_t streamAfter, count;
  } cases[] = {
      {"a free table draws nothing", 0, 0x0100, 5, 0, 0},
      {"inside the window", kStream, 0x0100, 5, kStream, 1},
      {"on the left bound: kept", kStream, 0x0080, 5, kStream, 1},
      {"on the right bound: freed", kStream, 0x01C0, 5, 0, 0},
      {"the timer ends: the new stream", kStream, 0x0100, 1, kTimerStream, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(moteImage, [&](Rig& r) {
      r.cpu->db = 0xB6;
      r.setRam16({
          {0x196D, 0x00A0},  // camera_x: window $0080-$01BF
          {0x1973, 0x0040},  // camera_y: window $0020-$015F
          {0x1B6B, 0x1000},  // mote_attr_record
          {0x1000 + 0x1E, 0x0200},
          {0x1B6D, 0x7777},
          {0x82, 0x0300},    // oam_fill_ptr
          {0x1804, 0x0000},  // box 0 empty: no touch
      });
      uint16_t e = kTable;
      r.setRam16({
          {e + 0x00, c.stream},
          {e + 0x04, c.x},
          {e + 0x08, 0x0080},
          {e + 0x0A, 0x0010},  // rate $10, phase 0: no stream step
          {e + 0x0C, c.timer},
          {e + 0x0E, 0x0000},
          {e + 0x10, 0x0000},
          {e + 0x12, 0x8000},  // no touch test
      });
      ASSERT_TRUE(r.call(0xB6DFF9, true));
      EXPECT_EQ(r.cpu->db, 0xB6);
      EXPECT_EQ(r.ram16(e), c.streamAfter);
      EXPECT_EQ(r.ram16(0x1B6D), c.count);
      EXPECT_EQ(r.ram16(0x82), 0x0300 + 4 * c.count);
      if (c.timer == 1) {
        EXPECT_EQ(r.ram16(e + 0x0A), 0x1110);  // the new phase already stepped by the new rate
        EXPECT_EQ(r.ram16(e + 0x12), 0x8800);
      }
      if (c.count) {
        // X = x - camera_x + the record's offset, Y = y - camera_y + byte 2,
        // tile word + attr.
        EXPECT_EQ(r.ram8(0x0300), static_cast<uint8_t>(c.x - 0xA0 + 0x31));
        EXPECT_EQ(r.ram8(0x0301), 0x80 - 0x40 + (c.timer == 1 ? 4 : 8));
        EXPECT_EQ(r.ram16(0x0302), static_cast<uint16_t>((c.timer == 1 ? 0x3126 : 0x3124) + 0x0200));
      }
    });
  }
}

}  // namespace
}  // namespace b6
