// The area-exit object's countdown and closing phases and its linked update:
// each case runs in the interpreter and through the page functions and must
// end in the same state, with the fields the phase writes.
#include <gtest/gtest.h>

#include <cstdint>

#include "bb_rig.h"
#include "cpu.h"

namespace bb {
namespace {

// Runs one call of a phase on an object at $1000 that is linked through +5C to a partner at $1100,
// then checks the fields of both records. Each case first gets the stubs, then placeObject's
// records and registers, then its own overrides, and only then the call, since a later placeObject
// would overwrite those overrides. The partner's position is derived from the object's, so an
// error in the object's position also shows in the partner's checks.
constexpr uint32_t kCountdown = 0xBBC939;
constexpr uint32_t kClosing = 0xBBC956;
constexpr uint16_t kObject = 0x1000;
constexpr uint16_t kPartner = 0x1100;

void stubs(Rig& r) {
  r.poke8(0xB8807E, 0x6B);  // player_flag_event: RTL
  r.poke8(0xB9E000, 0x6B);  // motion_run: RTL, nothing moves
}

void placeObject(Rig& r, uint16_t h, uint16_t attr) {
  r.setRam16(0x70, kObject);
  r.setContinuation(STUB_STOP);
  r.setRam16({
      {kObject + 0x46, h},
      {kObject + 0x1E, attr},
      {kObject + 0x12, 0x0180},
      {kObject + 0x16, 0x00C0},
      {kObject + 0x38, 0x0200},  // state 0, state_aux 2 (the byte at +39)
      {kObject + 0x5C, kPartner},
      {kPartner + 0x5C, kObject},
  });
  r.cpu->y = kObject;
  r.cpu->x = 0x0004;
}

struct CountdownCase {
  const char* name;
  uint16_t h, attr;
  // In these rows weight is the starting H halved ($78 gives $3C, $23 gives $11), except that a
  // start of 1 expects 1 and not 0.
  uint16_t weight, stateAux;
  // listY is $7F minus the lowered H: $22 gives $5D. In these rows listCount equals (listY - 1) >>
  // 4, so $5D gives 5 and $10 still gives 0.
  uint8_t listY, listCount, extraY;
  uint16_t partnerX;
};

TEST(BbAreaExit, CountdownWeighsThePartnerAndDrawsThePieces) {
  const CountdownCase cases[] = {
      {"H becomes $77: list 2 empty", 0x78, 0x0000, 0x3C, 0x0200, 0x08, 0, 8, 0x0188},
      {"H becomes $6F: extra offset 0", 0x70, 0x0000, 0x38, 0x0200, 0x10, 0, 0, 0x0188},
      {"H runs out: weight 1 and the next phase", 0x01, 0x0000, 0x01, 0x0300, 0x7F, 7, 8, 0x0188},
      {"facing left puts the partner 8 pixels left", 0x23, 0x4000, 0x11, 0x0200, 0x5D, 5, 8, 0x0178},
  };
  for (const CountdownCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      placeObject(r, c.h, c.attr);
      ASSERT_TRUE(r.call(kCountdown, false));
      uint16_t h = uint16_t(c.h - 1);
      EXPECT_EQ(r.ram16(kObject + 0x46), h);
      EXPECT_EQ(r.ram16(kPartner + 0x5E), c.weight);
      EXPECT_EQ(r.ram16(kObject + 0x38), c.stateAux);
      // The low two bits of the lowered H pick the high byte: $77 gives $85, so the word is $8581.
      EXPECT_EQ(r.ram16(kObject + 0x58), uint16_t((0x82 + (h & 3)) << 8 | 0x81));
      EXPECT_EQ(r.ram16(kObject + 0x68), uint16_t((0x22 + (h & 4) / 2) << 8 | 0x07));
      EXPECT_EQ(r.ram8(kObject + 0x6B), c.listY);
      EXPECT_EQ(r.ram8(kObject + 0x6C), c.listCount);
      EXPECT_EQ(r.ram8(kObject + 0x62), c.extraY);
      EXPECT_EQ(r.ram16(kPartner + 0x12), c.partnerX);
      // The cast keeps the sum in 16 bits when H is below $5B: H = 0 gives $0065.
      EXPECT_EQ(r.ram16(kPartner + 0x16), uint16_t(h - 0x5B + 0x00C0));
      EXPECT_FALSE(r.cpu->mf) << "the linked update returns with a 16-bit accumulator";
    });
  }
}

TEST(BbAreaExit, ClosingEndsTheAreaOnlyWhenTheCountGoesNegative) {
  const struct {
    uint16_t count;
    // The sign is tested after the decrement, so 0 becomes $FFFF and ends the area, while 1
    // becomes 0 and needs one more call.
    bool ends;
  } cases[] = {{0x0000, true}, {0x0001, false}, {0x7FFF, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "motion_range_x = " << std::hex << c.count);
    bothPaths(stubs, [&](Rig& r) {
      placeObject(r, 0x40, 0x0000);
      r.setRam16(kObject + 0x60, c.count);
      r.setRam16(kObject + 0x2C, 0x0200);
      r.setRam16(kObject + 0x32, 0x0090);
      r.setRam16(0x194B, 0x0000);
      r.setRam16(0x195B, 0x1234);
      ASSERT_TRUE(r.call(kClosing, false));
      EXPECT_EQ(r.ram16(kObject + 0x60), uint16_t(c.count - 1));
      EXPECT_EQ(r.ram16(0x194B), c.ends ? 0x001F : 0x0000);
      EXPECT_EQ(r.ram16(0x195B), c.ends ? 0x0000 : 0x1234);
      EXPECT_EQ(r.ram16(kObject + 0x38), c.ends ? 0x0300 : 0x0200);
      EXPECT_EQ(r.ram16(kObject + 0x54), 0x0180) << "prev_x holds the position before the move";
      EXPECT_EQ(r.ram16(kObject + 0x12), 0x0200) << "the drawn position is the motion position";
      EXPECT_EQ(r.ram16(kPartner + 0x12), 0x0208);
    });
  }
}

}  // namespace
}  // namespace bb
