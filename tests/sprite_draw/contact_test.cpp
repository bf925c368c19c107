// The contact page of bank $BE: the decision tree every kind handler runs,
// the side test with its wrapping centre, and the request response with its
// two ways out. Each case runs in the interpreter and through the page
// functions; the case's own expectations hold on both, and both machines must
// end in the same state.

#include <gtest/gtest.h>

#include <string>

#include "cpu.h"
#include "sprite_rig.h"

namespace sprite {
namespace {

constexpr uint16_t TOUCHED = 0x1000;  // other_object_ptr (DP $78)
constexpr uint16_t CURRENT = 0x1100;  // current_object_ptr (DP $70)

// ---- the decision tree of obj_contact_kind_plain ----

constexpr uint16_t kCodes[5] = {0x0011, 0x0022, 0x0033, 0x0044, 0x0055};  // R1 .. R5

void treeImage(Rig& r) {
  r.imm16({
      {0xBEC4BD, 0x8000},  // TRB mask of DP $3E
      {0xBEC4C5, 0x0030},  // T2: mask and value of the overlap bits
      {0xBEC4C8, 0x0010},
      {0xBEC4CF, 0x0400},  // T2: script_flags mask
      {0xBEC4E4, 0x0001},  // T4: the three compare values
      {0xBEC4ED, 0x0002},
      {0xBEC4F2, 0x0003},
  });
  const uint32_t ret[5] = {0xBEC509, 0xBEC50D, 0xBEC511, 0xBEC515, 0xBEC519};
  for (int i = 0; i < 5; i++) r.imm16(ret[i], kCodes[i]);
}

struct TreeCase {
  const char* name;
  uint16_t overlap;  // $1852
  uint16_t param;    // DP $3E before the TRB
  uint16_t countdown;  // DP $CA
  uint16_t flags;    // touched object's script_flags
  int result;        // 1 .. 5
};

const TreeCase kTree[] = {
    {"mask test holds, script_flags bit set", 0x0010, 0x0002, 0, 0x0400, 5},
    {"mask test holds, parameter 0", 0x0010, 0x0000, 0, 0x0000, 1},
    {"mask test holds, parameter cleared by the TRB", 0x0010, 0x8000, 0, 0x0000, 1},
    {"first compare value", 0x0010, 0x0001, 0, 0x0000, 1},
    {"second compare value", 0x0010, 0x0002, 0, 0x0000, 3},
    {"third compare value", 0x0010, 0x0003, 0, 0x0000, 4},
    {"no compare value", 0x0010, 0x0007, 0, 0x0000, 2},
    {"countdown running: R3 before the compares", 0x0010, 0x0007, 0x0005, 0x0000, 3},
    {"countdown running, first compare value still R1", 0x0010, 0x8001, 0x0005, 0x0000, 1},
    {"mask test fails, bit 2: the compares", 0x0034, 0x0002, 0, 0x0000, 3},
    {"mask test fails, bit 1, parameter 0", 0x0002, 0x0000, 0, 0x0000, 2},
    {"mask test fails, bit 1, parameter set", 0x0002, 0x0005, 0, 0x0000, 1},
    {"mask test fails, bit 1, countdown running", 0x0002, 0x0000, 0x0001, 0x0000, 1},
    {"mask test fails, neither bit", 0x0001, 0x0002, 0, 0x0400, 1},
};

TEST(ContactTree, EveryPathReturnsItsCode) {
  bothPaths(treeImage, [](Rig& r) {
    for (const TreeCase& c : kTree) {
      SCOPED_TRACE(c.name);
      r.cpu->db = 0x80;
      r.setRam16(0x78, TOUCHED);
      r.setRam16(0x1852, c.overlap);
      r.setRam16(0x3E, c.param);
      r.setRam16(0xCA, c.countdown);
      r.setRam16(TOUCHED + 0x4A, c.flags);
      ASSERT_TRUE(r.call(0xBEC4BB, false));
      EXPECT_EQ(r.cpu->a, kCodes[c.result - 1]);
      EXPECT_EQ(r.ram16(0x3E), c.param & 0x7FFF) << "the TRB clears only its mask";
      EXPECT_EQ(r.cpu->x, TOUCHED);
      EXPECT_EQ(r.ram16(0x1852), c.overlap) << "the tree only reads the overlap bits";
    }
  });
}

// ---- obj_contact_side_test ----

struct SideCase {
  const char* name;
  uint16_t contact, velY;
  uint16_t d0, d2, d4, d6, d8, dc, de;
  bool carry;
};

const SideCase kSide[] = {
    {"contact bit set", 0x0001, 0x0000, 0, 0, 0, 0, 0, 0, 0, true},
    {"falling upward", 0x0000, 0x8000, 0, 0, 0, 0, 0, 0, 0, true},
    {"centre at or below the other box's bottom", 0, 0, 0, 0x0040, 0, 0x0080, 0, 0, 0x0050, false},
    {"centre sum wraps past $FFFF", 0, 0, 0x0050, 0xFF00, 0x0040, 0x0200, 0x0050, 0x0040, 0x0090, false},
    {"centre sum wraps, the other side is wide", 0, 0, 0x0050, 0xFF00, 0x0040, 0x0200, 0x0070, 0x0040, 0x0090, true},
    {"left edge borrows: the difference is kept", 0, 0, 0x0040, 0, 0, 0, 0x0000, 0x0050, 0x0010, true},
};

TEST(ContactSideTest, CarryFollowsTheBoxes) {
  bothPaths(
      [](Rig& r) {
        r.imm16(0xBEC59E, 0x0001);  // contact mask
        r.imm16(0xBEC5BC, 0x0020);  // overlap bound
      },
      [](Rig& r) {
        for (const SideCase& c : kSide) {
          SCOPED_TRACE(c.name);
          r.setRam16({
              {TOUCHED + 0x28, c.contact},
              {TOUCHED + 0x2E, c.velY},
              {0xD0, c.d0},
              {0xD2, c.d2},
              {0xD4, c.d4},
              {0xD6, c.d6},
              {0xD8, c.d8},
              {0xDC, c.dc},
              {0xDE, c.de},
          });
          r.cpu->x = TOUCHED;
          ASSERT_TRUE(r.call(0xBEC59C, false));
          EXPECT_EQ(r.cpu->c, c.carry);
        }
      });
}

// ---- obj_contact_resp_request: accepted and refused ----

TEST(ContactResponse, RequestNamesTheTouchedObjectOrEndsWithNoContact) {
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted" : "refused");
    bothPaths(
        [accepted](Rig& r) {
          r.poke8(0xBEC1E4, 0x60);  // obj_hit_effect: RTS
          r.poke8(0xBEC38F, 0x18);  // obj_contact_exit_none: CLC; RTL
          r.poke8(0xBEC390, 0x6B);
          r.poke8(0xB88069, accepted ? 0x18 : 0x38);  // player_post_request: CLC or SEC; RTL
          r.poke8(0xB8806A, 0x6B);
          r.poke8(0xB8FF00, 0xDB);
          r.imm16(0xBEC722, 0x0007);  // request number
          r.imm16(0xBEC733, 0x0042);  // the routine's code
        },
        [accepted](Rig& r) {
          r.cpu->db = 0x80;
          r.setRam16(0x78, TOUCHED);
          r.setRam16(0x70, CURRENT);
          r.setRam16(TOUCHED + 0x3A, 0x0000);  // class word, bit 8 clear
          r.setRam16(0x17C8, 0xBEEF);
          ASSERT_TRUE(r.call(0xBEC716, true));
          if (accepted) {
            EXPECT_TRUE(r.cpu->c);
            EXPECT_EQ(r.cpu->a, 0x0042);
            EXPECT_EQ(r.cpu->x, CURRENT);
            EXPECT_EQ(r.ram16(0x17C8), TOUCHED) << "the request names the touched object";
          } else {
            EXPECT_FALSE(r.cpu->c) << "a refused request ends with no contact";
            EXPECT_EQ(r.ram16(0x17C8), 0xBEEF);
          }
        });
  }
}

}  // namespace
}  // namespace sprite
