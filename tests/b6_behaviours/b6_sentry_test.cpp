// The linked-object spawner, the sentry family and their shared subroutines
// ($B6:A000-$B6:A7FF): the per-stage bit field, the patrol bound, the aim
// through the hardware divider, the defeat that never returns to its caller
// and the spawner's clean-up. Each case runs in the interpreter and through
// the page functions and must end in the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "b6_rig.h"
#include "cpu.h"

namespace b6 {
namespace {

constexpr uint16_t kSelf = 0x1000;  // current_object_ptr
constexpr uint16_t kLead = 0x1100;  // player_lead_ptr
constexpr uint16_t kB = 0x1200;     // a record linked through motion_anchor_y
constexpr uint16_t kC = 0x1300;     // a record linked through motion_anchor_x

// Stage fields: base stage 16, four two-bit fields to a byte index step.
void stageBitsImmediates(Rig& r) {
  for (uint32_t a : {0xB6A5E1u, 0xB6A5F0u, 0xB6A610u, 0xB6A61Au}) r.poke16(a, 0x0010);  // base stage
  for (uint32_t a : {0xB6A5F3u, 0xB6A61Du}) r.poke16(a, 0x0003);                      // field number mask
  r.poke16(0xB6A601, 0x0003);                                                          // field mask
  r.poke16(0xB6A607, 0xFFFC);                                                          // keep mask
}

// The writer shifts the value and rolls the keep mask with a set carry; the
// value is not masked, the reader masks it.
TEST(B6Sentry, StageBitsWriteThenRead) {
  const struct {
    const char* name;
    uint16_t stage, value, before, after, read;
    uint16_t index;
  } cases[] = {
      {"field 0 of byte 0", 16, 3, 0x0000, 0x0003, 3, 0},
      {"field 1 of byte 1: only its two bits change", 21, 2, 0xFFFF, 0xFFFB, 2, 1},
      {"field 3: the mask rolled three times", 19, 1, 0x0000, 0x0040, 1, 0},
      {"an unmasked value reaches the next field", 16, 5, 0x00F0, 0x00F5, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stageBitsImmediates, [&](Rig& r) {
      r.setRam16(0x05B9, c.stage);
      r.setRam16(0x0697 + c.index, c.before);
      r.cpu->a = c.value;
      r.cpu->x = kSelf;
      ASSERT_TRUE(r.call(0xB6A604, false));
      EXPECT_EQ(r.ram16(0x0697 + c.index), c.after);
      ASSERT_TRUE(r.call(0xB6A5DC, false));
      EXPECT_EQ(r.cpu->a, c.read);
      EXPECT_EQ(r.cpu->z, c.read == 0);
      EXPECT_EQ(r.cpu->y, c.index);
      EXPECT_EQ(r.cpu->x, kSelf);  // the defeat path relies on X after the read
    });
  }
}

// The patrol bound: right of home by the low extent (reached once pos_x is
// past bound - 1, never for a bound of 0), left by the byte at +61.
TEST(B6Sentry, PatrolBoundBothDirections) {
  const struct {
    const char* name;
    uint16_t targetVel, home, pos;
    bool reached;
    uint16_t bound;
  } cases[] = {
      {"right, one short", 0x0100, 0x0100, 0x010F, false, 0x0110},
      {"right, on the bound", 0x0100, 0x0100, 0x0110, true, 0x0110},
      {"right, bound 0 never reached", 0x0000, 0xFFF0, 0x8000, false, 0x0000},
      {"left, on the bound", 0xFF00, 0x0100, 0x00E0, true, 0x00E0},
      {"left, one inside", 0xFF00, 0x0100, 0x00E1, false, 0x00E0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB6A461, 0x00FF);  // right extent mask
          r.poke16(0xB6A475, 0x00FF);  // left extent mask
          r.poke16(0xB6A478, 0xFFFF);  // negation
        },
        [&](Rig& r) {
          r.setRam16(kSelf + 0x30, c.targetVel);
          r.setRam16(kSelf + 0x60, 0x2010);  // motion_range_x: right extent $10, left $20
          r.setRam16(kSelf + 0x62, 0x77AB);  // motion_speed_x: its low byte is masked off
          r.setRam16(kSelf + 0x64, c.home);
          r.setRam16(kSelf + 0x12, c.pos);
          r.cpu->x = kSelf;
          ASSERT_TRUE(r.call(0xB6A45A, false));
          EXPECT_EQ(r.cpu->c, c.reached);
          EXPECT_EQ(r.cpu->y, static_cast<uint16_t>(c.bound));
        });
  }
}

// The aim: the smaller distance over the larger through the divider (the
// divisor written with an 8-bit accumulator), the key clamped, then the
// first table entry whose key is not below it. With the carry set on entry
// the facing of the object and of its linked record follows the side bits.
TEST(B6Sentry, AimThroughTheDividerAndTheTable) {
  const struct {
    const char* name;
    uint16_t selfX, selfY, leadX, leadY;
    bool turn;
    uint16_t linked;
    uint16_t value, entry, attr, linkedAttr;
  } cases[] = {
      {"dy below dx: first table, key $41", 0x0100, 0x0100, 0x0140, 0x0110, false, 0, 0xCC03, 0x1806, 0x0000, 0x0000},
      {"equal distances: second table, key 257 clamped", 0x0100, 0x0100, 0x0120, 0x0120, false, 0, 0xDD03, 0x1846, 0x0000, 0x0000},
      {"both zero: divisor 0, key 0, first entry", 0x0100, 0x0100, 0x0100, 0x0100, false, 0, 0xDD01, 0x1840, 0x0000, 0x0000},
      {"turn, side bits 3: set on both", 0x0100, 0x0100, 0x0140, 0x0110, true, kC, 0xCC03, 0x1806, 0x4000, 0x4000},
      {"turn, side bits 0: cleared on the object only", 0x0140, 0x0110, 0x0100, 0x0100, true, 0, 0xCC03, 0x1806, 0x0000, 0x4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16({
              {0xB6A65E, 0x0004},  // side bits limit: all four pass
              {0xB6A696, 0x0000},  // side bits that clear the facing
              {0xB6A69B, 0x0000},  // no linked record
              {0xB6A6B0, 0x0000},
              {0xB6A6A3, 0xBFFF},
              {0xB6A6AB, 0xBFFF},
              {0xB6A6B8, 0x4000},
              {0xB6A6C0, 0x4000},
              {0xB6A6DC, 0x1800},  // first table
              {0xB6A6F4, 0x1840},  // second table
              {0xB6A6FB, 0x00FF},  // key limit
              {0xB6A700, 0x00FF},  // clamped key
              {0xB6A708, 0x00FF},  // entry key mask
              {0xB5F1CA, 0xFFFF},  // util_object_delta: negation
              {0xB5F1DA, 0xFFFF},
          });
        },
        [&](Rig& r) {
          // Entries: key byte, value word.
          const std::vector<uint8_t> first = {0x10, 0x01, 0xCC, 0x40, 0x02, 0xCC, 0xFF, 0x03, 0xCC};
          const std::vector<uint8_t> second = {0x00, 0x01, 0xDD, 0x80, 0x02, 0xDD, 0xFF, 0x03, 0xDD};
          for (size_t i = 0; i < first.size(); i++) r.setRam8(0x1800 + i, first[i]);
          for (size_t i = 0; i < second.size(); i++) r.setRam8(0x1840 + i, second[i]);
          r.setRam16({
              {0x70, kSelf},
              {0x04F9, kLead},
              {kSelf + 0x12, c.selfX},
              {kSelf + 0x16, c.selfY},
              {kLead + 0x12, c.leadX},
              {kLead + 0x16, c.leadY},
              {kSelf + 0x1E, c.turn && c.attr == 0 ? 0x4000 : 0x0000},
              {kSelf + 0x5C, c.linked},
              {kC + 0x1E, 0x0000},
          });
          r.cpu->c = c.turn;
          ASSERT_TRUE(r.call(0xB6A651, false));
          EXPECT_FALSE(r.cpu->c);
          EXPECT_FALSE(r.cpu->mf);
          EXPECT_EQ(r.cpu->a, c.value);
          EXPECT_EQ(r.cpu->y, c.entry);
          EXPECT_EQ(r.cpu->x, kSelf);
          EXPECT_EQ(r.ram16(kSelf + 0x1E), c.attr);
          if (c.linked) {
            EXPECT_EQ(r.ram16(kC + 0x1E), c.linkedAttr);
          }
        });
  }
}

// The defeat: the return address of the caller's JSR is pulled, the owner
// record is told, and by the stage's field either the linked record is
// started (and the field recorded) or the owner's state set; the routine
// then leaves for the defeat sequence (a stop here). A hit that does not
// qualify returns to the caller.
TEST(B6Sentry, DefeatPullsTheReturnAndTellsTheLinkedRecords) {
  const struct {
    const char* name;
    uint16_t hitA;  // what obj_hit_take leaves in A (carry set)
    uint16_t field;
    bool defeated;
  } cases[] = {
      {"field 0: the linked record started, the field recorded", 0, 0, true},
      {"field 1: the owner's state set", 0, 1, true},
      {"a hit with A non-zero returns", 5, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          stageBitsImmediates(r);
          r.pokeBytes(0xBEC006, {0xA9, static_cast<uint8_t>(c.hitA), 0x00, 0x38, 0x6B});  // obj_hit_take
          r.poke8(0xB28012, 0x6B);                                                       // snd_queue_effect
          r.pokeBytes(0xB9A003, {0x8D, 0x00, 0x03, 0xA6, 0x70, 0x6B});  // script_start_new_object: notes A
          r.poke8(0xB6878E, 0xDB);                                      // obj_defeat_sequence: stop
          r.poke16({
              {0xB6A516, 0x0001},  // contact mask
              {0xB6A519, 0x0001},  // contact that passes the height test
              {0xB6A548, 0x0009},  // defeated state
              {0xB6A551, 0x0077},  // the owner's link word
              {0xB6A566, 0x8001},  // script, bit 15 set: + 1
              {0xB6A571, 0x0002},  // field value recorded
              {0xB6A57B, 0x0005},  // the owner's state
              {0xB6A581, 0x0033},  // defeat script
          });
        },
        [&](Rig& r) {
          r.setRam16({
              {0x70, kSelf},
              {0x78, kLead},
              {0x05B9, 16},
              {0x0697, c.field},
              {kLead + 0x28, 0x0001},
              {kLead + 0x12, 0x00F0},
              {kSelf + 0x12, 0x0100},
              {kSelf + 0x5C, kC},
              {kSelf + 0x5E, kB},
              {kC + 0x38, 0x0004},
          });
          r.cpu->x = kSelf;
          const uint16_t sp = r.cpu->sp;
          ASSERT_TRUE(r.call(0xB6A4FE, false));
          if (!c.defeated) {
            EXPECT_EQ(r.cpu->pc, static_cast<uint16_t>(STUB_STOP + 1));
            EXPECT_EQ(r.ram16(kSelf + 0x38), 0);
            return;
          }
          EXPECT_EQ(r.cpu->pc, 0x878F);
          EXPECT_EQ(r.cpu->sp, sp);  // the JSR's return address is gone
          EXPECT_EQ(r.cpu->a, 0x0033);
          EXPECT_EQ(r.ram16(kSelf + 0x38), 0x0009);
          EXPECT_EQ(r.ram16(kB + 0x5C), 0x0077);
          if (c.field == 0) {
            EXPECT_EQ(r.ram16(0x76), kC);
            EXPECT_EQ(r.ram16(kC + 0x38), 0x0005);
            EXPECT_EQ(r.ram16(0x0300), 0x8002);
            EXPECT_EQ(r.ram16(0x0697), 0x0002);
          } else {
            EXPECT_EQ(r.ram16(kB + 0x38), 0x0005);
            EXPECT_EQ(r.ram16(kC + 0x38), 0x0004);
          }
        });
  }
}

// The spawner's tail: the state advances; a spawner deleted in this frame
// deletes the record in its motion_anchor_x, then the one in its
// motion_anchor_y, each only when the word is non-zero.
TEST(B6Sentry, SpawnerDeletedTakesItsLinksInOrder) {
  const struct {
    const char* name;
    bool gone;
    uint16_t ax, ay;
    std::vector<uint16_t> deleted;
  } cases[] = {
      {"stays", false, kB, kC, {}},
      {"gone: both links, anchor_x first", true, kB, kC, {kB, kC}},
      {"gone: only anchor_y set", true, 0, kC, {kC}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          r.pokeBytes(0xBBAB52, {static_cast<uint8_t>(c.gone ? 0x38 : 0x18), 0x6B});  // obj_despawn_check
          // obj_delete: appends current_object_ptr to a log at $0312.
          r.pokeBytes(0xBB8591, {0xA5, 0x70, 0xAE, 0x10, 0x03, 0x9D, 0x12, 0x03, 0xE8, 0xE8, 0x8E, 0x10, 0x03, 0xA6,
                                 0x70, 0x6B});
        },
        [&](Rig& r) {
          r.setContinuation(STUB_STOP);
          r.setRam16(0x70, kSelf);
          r.setRam16(0x0310, 0);
          r.setRam16(kSelf + 0x38, 0x0001);
          r.setRam16(kSelf + 0x5C, c.ax);
          r.setRam16(kSelf + 0x5E, c.ay);
          r.cpu->x = kSelf;
          ASSERT_TRUE(r.call(0xB6A0C1, false));
          EXPECT_EQ(r.ram16(kSelf + 0x38), 0x0002);
          ASSERT_EQ(r.ram16(0x0310), 2 * c.deleted.size());
          for (size_t i = 0; i < c.deleted.size(); i++) EXPECT_EQ(r.ram16(0x0312 + 2 * i), c.deleted[i]);
          EXPECT_EQ(r.ram16(0x70), kSelf);
        });
  }
}

// The stop near the lead: with the distances close enough the sentry takes
// one motion step with target_vel_x held at 0; while vel_x is still fast it
// only steps its script, else it stops, keeps the aim value and starts the
// sixth immediate, or that script + 2, or steps a script that already runs.
TEST(B6Sentry, StopNearTheLeadPicksItsScript) {
  const struct {
    const char* name;
    uint16_t script, velX;
    uint16_t started, steps, velAfter, speedY;
  } cases[] = {
      {"script of the first test: stepping end only", 0x0050, 0x0010, 0, 1, 0x0010, 0},
      {"still fast: stepping end, vel_x kept", 0x0007, 0x0100, 0, 1, 0x0100, 0},
      {"no script: the sixth immediate started", 0x0000, 0xFFF0, 0x0020, 0, 0x0000, 0xDD02},
      {"that script + 2 already runs: stepped", 0x0022, 0xFFF0, 0, 1, 0x0000, 0xDD02},
      {"another script: + 2 started", 0x0030, 0x0008, 0x0022, 0, 0x0000, 0xDD02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.pokeBytes(0xBEC006, {0x18, 0x6B});                          // obj_hit_take: no hit
          r.pokeBytes(0xB9E000, {0xA6, 0x70, 0x6B});                    // motion_run
          r.pokeBytes(0xB9A000, {0x8D, 0x00, 0x03, 0xA6, 0x70, 0x6B});  // script_start: notes A
          r.pokeBytes(0xB9A006, {0xEE, 0x02, 0x03, 0xA6, 0x70, 0x6B});  // script_step: counts
          r.pokeBytes(0xBBAB52, {0x18, 0x6B});                          // obj_despawn_check: stays
          r.poke16({
              {0xB6A432, 0xFFFF},  // refresh: frame range never met
              {0xB6A351, 0x0050},
              {0xB6A356, 0x0051},
              {0xB6A368, 0x0010},  // |dx| limit
              {0xB6A385, 0xFFFF},
              {0xB6A389, 0x0040},  // still-fast limit
              {0xB6A398, 0x0020},  // the sixth immediate
              {0xB5F1CA, 0xFFFF},
              {0xB5F1DA, 0xFFFF},
              {0xB6A65E, 0x0004},
              {0xB6A6DC, 0x1800},
              {0xB6A6F4, 0x1840},
              {0xB6A6FB, 0x00FF},
              {0xB6A700, 0x00FF},
              {0xB6A708, 0x00FF},
          });
        },
        [&](Rig& r) {
          const std::vector<uint8_t> second = {0x00, 0x01, 0xDD, 0x80, 0x02, 0xDD, 0xFF, 0x03, 0xDD};
          for (size_t i = 0; i < second.size(); i++) r.setRam8(0x1840 + i, second[i]);
          r.setContinuation(STUB_STOP);
          r.setRam16({
              {0x70, kSelf},
              {0x04F9, kLead},
              {0x0300, 0},
              {0x0302, 0},
              {kSelf + 0x12, 0x0100},
              {kSelf + 0x16, 0x0100},
              {kLead + 0x12, 0x0108},
              {kLead + 0x16, 0x0120},
              {kSelf + 0x68, 5},  // cool-down running: no attack
              {kSelf + 0x40, c.script},
              {kSelf + 0x2A, c.velX},
              {kSelf + 0x30, 0x0123},
              {kSelf + 0x66, 0},
          });
          r.cpu->y = kSelf;
          r.cpu->x = 0x0010;
          ASSERT_TRUE(r.call(0xB6A34B, true));
          EXPECT_EQ(r.ram16(kSelf + 0x68), 4);
          EXPECT_EQ(r.ram16(0x0300), c.started);
          EXPECT_EQ(r.ram16(0x0302), c.steps);
          EXPECT_EQ(r.ram16(kSelf + 0x2A), c.velAfter);
          EXPECT_EQ(r.ram16(kSelf + 0x66), c.speedY);
          EXPECT_EQ(r.ram16(kSelf + 0x30), 0x0123);  // target_vel_x back after the step
        });
  }
}

}  // namespace
}  // namespace b6
