// The bank $BE object routines and the bank $BF keyed lookup: each case runs
// in the interpreter and through the page functions and must end in the same
// state, with the result the routine is meant to give.
#include <gtest/gtest.h>

#include <cstdint>

#include "be_rig.h"
#include "cpu.h"

namespace be {
namespace {

constexpr uint16_t kRecord = 0x1000;
constexpr uint16_t kLead = 0x1200;
constexpr uint16_t kPartner = 0x1300;

// ---- obj_solid_register, entered as bank $B6 enters it: JSL to the slot ----

constexpr uint32_t kSolidSlot = 0xBEC048;

// One placement of the record and the two players. Registration needs both players outside the box
// and pos_y close enough to its rest position: a distance of 20 against a bound of 10 fails, a
// distance of 5 passes.
struct SolidCase {
  const char* name;
  uint16_t posY, restY, bound;  // pos_y, motion_anchor_x, motion_anchor_y
  uint16_t leadX, partnerX;
  uint16_t stateFlags;
  uint16_t solidBefore;
  bool registers;
  uint16_t solidAfter;
};

TEST(SolidRegister, RegistersUnlessAPlayerStandsInItsRange) {
  // The box runs from x = 100 to x = 140. A lead at 100 blocks the registration and one at 139
  // does not, so the upper limit of the range test is not simply the box edge.
  const SolidCase cases[] = {
      {"at rest, both players outside the box", 60, 60, 10, 50, 200, 0, 0, true, kRecord},
      {"a lead at the left edge stands inside", 60, 60, 10, 100, 200, 0, 0, false, 0},
      {"a lead at the right edge minus one is outside", 60, 60, 10, 139, 200, 0x0004, 0, true, kRecord},
      {"away from rest and past the bound: unregistered", 40, 60, 10, 50, 200, 0x0004, kRecord, false, 0},
      {"away from rest within the bound: registers again", 55, 60, 10, 300, 200, 0x0004, kRecord, true, kRecord},
  };
  for (const SolidCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke8(0xBCE43C, 0x6B);      // obj_box_build_fixed: RTL (the box is preset)
          r.poke16(0xBEE930, 0x0000);   // offset before the range test
          r.poke16(0xBEE938, 0x0003);   // box index
          r.poke16(0xBEE957, 0x0004);   // state_flags mask
          r.poke16(0xBEE961, 0x0001);   // class mask of the partner test
          r.poke16(0xBEE98C, 0x0100);   // class bits set at registration
        },
        [&](Rig& r) {
          // The box words at $1840 are left, top, right, bottom. The $7777 in field $4C is a
          // marker that shows whether the routine wrote the box to the record.
          r.setRam16({
              {0x70, kRecord},
              {0xCC, c.solidBefore},
              {0x04F9, kLead},
              {0x04FD, kPartner},
              {0x05AF, c.stateFlags},
              {0x1840, 100},
              {0x1842, 50},
              {0x1844, 140},
              {0x1846, 80},
              {kRecord + 0x16, c.posY},
              {kRecord + 0x5C, c.restY},
              {kRecord + 0x5E, c.bound},
              {kRecord + 0x3A, 0x0001},
              {kRecord + 0x68, 2},  // countdown: the contact steps wait
              {kRecord + 0x4C, 0x7777},
              {kLead + 0x12, c.leadX},
              {kPartner + 0x12, c.partnerX},
          });
          // The second argument picks the kind of call: true is a JSL with a three-byte return
          // address, false further down is a JSR. It has to fit the return instruction of the
          // routine.
          ASSERT_TRUE(r.call(kSolidSlot, true));
          EXPECT_EQ(r.ram16(0xCC), c.solidAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x68), 1);
          EXPECT_EQ(r.cpu->x, kRecord);
          if (c.registers) {
            // The record takes the box in another order than $1840 holds it: left 100, right 140,
            // top 50, bottom 80.
            EXPECT_EQ(r.ram16(kRecord + 0x4C), 100);
            EXPECT_EQ(r.ram16(kRecord + 0x4E), 140);
            EXPECT_EQ(r.ram16(kRecord + 0x50), 50);
            EXPECT_EQ(r.ram16(kRecord + 0x52), 80);
            EXPECT_EQ(r.ram16(kRecord + 0x3A), 0x0101);
          } else {
            EXPECT_EQ(r.ram16(kRecord + 0x4C), 0x7777);
            EXPECT_EQ(r.ram16(kRecord + 0x3A), 0x0001);
          }
        });
  }
}

// ---- bf_keyed_lookup through its slot ----

struct LookupCase {
  const char* name;
  uint16_t list;
  uint8_t key;
  uint8_t db;
  uint16_t value;
  // Carry comes from the last compare of a list entry with the key. For key 9 that is 5 - 9, which
  // borrows and clears it; for key 4 it is 5 - 4, which sets it although the key was not found.
  // Carry alone therefore does not mean a hit.
  bool carry, zero;
};

TEST(KeyedLookup, FindsTheKeyOrGivesTheDefault) {
  const LookupCase cases[] = {
      {"second entry matches", 0, 5, 0x80, 0x2222, true, false},
      {"first entry matches", 0, 3, 0x80, 0x1111, true, false},
      {"missing key above the last: default, carry clear", 0, 9, 0x80, 0xDEAD, false, false},
      {"missing key between: default, carry of the last compare", 0, 4, 0x80, 0xDEAD, true, false},
      {"a key with bit 7 never matches", 0, 0x85, 0x80, 0xDEAD, false, false},
      {"list ended at once: carry is bit 15 of the list number", 1, 3, 0x80, 0xBEEF, false, false},
      {"list number $8001 is list 1", 0x8001, 3, 0x80, 0xBEEF, true, false},
      {"zero flag follows the restored data bank", 0, 5, 0x00, 0x2222, true, true},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          // The list number is doubled to index this table of 16-bit addresses. With $8001 the
          // doubling gives $0002 and pushes bit 15 into the carry, which is still there when the
          // list ends before any compare.
          r.poke16(0xBFF09D, 0xF100);  // list table
          r.poke16(0xBFF09F, 0xF110);
          // An entry is a key byte and a value word, low byte first. A key byte with bit 7 set
          // ends the list, and the word behind it is the default: 3 gives $1111, 5 gives $2222,
          // the end mark $80 gives $DEAD.
          r.pokeBytes(0xBFF100, {0x03, 0x11, 0x11, 0x05, 0x22, 0x22, 0x80, 0xAD, 0xDE});
          r.pokeBytes(0xBFF110, {0xFF, 0xEF, 0xBE});
        },
        [&](Rig& r) {
          r.setRam16(0x08, 0xAA00 | c.key);  // only the low byte is the key
          r.cpu->db = c.db;
          r.cpu->a = c.list;
          r.cpu->x = 0x4321;
          r.cpu->y = 0x1234;
          ASSERT_TRUE(r.call(0xBFF000, true));
          EXPECT_EQ(r.cpu->a, c.value);
          EXPECT_EQ(r.cpu->c, c.carry);
          // With a data bank of 0 the zero flag is set next to a value of $2222, so a caller
          // cannot use it to test the value.
          EXPECT_EQ(r.cpu->z, c.zero);
          EXPECT_EQ(r.cpu->x, 0x4321);
          EXPECT_EQ(r.cpu->y, 0x1234);
          EXPECT_EQ(r.cpu->db, c.db);
          EXPECT_FALSE(r.cpu->mf);
        });
  }
}

// ---- one turning frame of the mover: pause, reach (both signs), short ----

struct TurnCase {
  // One frame of turning. The pause word holds the frames left in its high byte and the reload
  // value in its low byte: $0305 counts down to $0205 and nothing else moves, while $0005 has no
  // frames left and lets the direction change.
  const char* name;
  uint16_t pause, direction, step;
  bool reached;
  uint16_t directionAfter, stepAfter, targetAfter, pauseAfter;
};

TEST(MoverTurn, TurnsTowardsTheTargetAndStartsTheNextLeg) {
  // In the second case $1F00 + $0800 = $2700 has passed $2040, so the direction is set to $2040
  // itself, the step is negated to $F800, the target's bytes change places to $4020, and the pause
  // restarts as $0505. The fourth case mirrors it: $2500 - $0800 = $1D00 is past the target from
  // the other side.
  const TurnCase cases[] = {
      {"pausing: only the pause word moves", 0x0305, 0x1000, 0x0800, false, 0x1000, 0x0800, 0x2040, 0x0205},
      {"positive step passes the target", 0x0005, 0x1F00, 0x0800, true, 0x2040, 0xF800, 0x4020, 0x0505},
      {"positive step short of the target", 0x0005, 0x1000, 0x0800, false, 0x1800, 0x0800, 0x2040, 0x0005},
      {"negative step passes the target", 0x0005, 0x2500, 0xF800, true, 0x2040, 0x0800, 0x4020, 0x0505},
      {"negative step short of the target", 0x0005, 0x3000, 0xF800, false, 0x2800, 0xF800, 0x2040, 0x0005},
      {"a zero step never reaches, even on the target", 0x0005, 0x2040, 0x0000, false, 0x2040, 0x0000, 0x2040, 0x0005},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xBECE92, 0xFFFF);  // target mask
          r.poke16(0xBECE9A, 0x0100);  // pause decrement
          r.poke16(0xBECEE5, 0xFFFF);  // step reversal
        },
        [&](Rig& r) {
          r.setRam16(0x70, kRecord);
          r.setRam16(kRecord + 0x6C, c.pause);
          r.setRam16(kRecord + 0x48, c.direction);
          r.setRam16(kRecord + 0x44, c.step);
          r.setRam16(kRecord + 0x46, 0x2040);
          ASSERT_TRUE(r.call(0xBECE8D, false));
          EXPECT_EQ(r.cpu->c, c.reached);
          EXPECT_EQ(r.ram16(kRecord + 0x48), c.directionAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x44), c.stepAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x46), c.targetAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x6C), c.pauseAfter);
          EXPECT_EQ(r.cpu->y, kRecord);
        });
  }
}

// ---- the staged behaviour's snap and finish, entered by JSR with X = the record ----

struct SnapCase {
  // One run with prepared answers from the two helpers that return a carry. The delete cases give
  // postCarry and deleteCarry different values, which shows which of them reaches the caller.
  const char* name;
  uint16_t direction, drift, attr, selector, field4c;
  bool postCarry, deleteCarry;
  bool carry;
  uint16_t directionAfter, selectorAfter, timerAfter, stateAfter, anchorAfter;
  uint8_t sounds;
};

TEST(SnapFinish, EachWayOutReturnsItsOwnCarry) {
  // $2050 and $1FB0 both round to $2000 and lie $50 away, inside the window of $100, so they snap.
  // $2400 rounds to $2000 as well but is $400 away and leaves the record untouched.
  const SnapCase cases[] = {
      {"too far to snap: carry set, nothing changes", 0x2400, 1, 0x4000, 0x0001, 0, false, false, true, 0x2400, 0x0001, 5, 3, 0x11, 0},
      {"request refused: selector extended, timer set, carry set", 0x2050, 1, 0x4000, 0x0001, 0, true, false, true, 0x2000, 0x0081, 0x40, 3, 0x11, 0},
      {"request accepted, selector already at its value", 0x2050, 1, 0x4000, 0x0003, 0, false, false, false, 0x2000, 0x0003, 0x40, 3, 0x11, 0},
      {"no attr bit: request, then delete; the delete's carry", 0x2050, 1, 0, 0x0001, 0, false, true, true, 0x2000, 0x0001, 5, 3, 0x11, 0},
      {"no attr bit, the delete clears the carry", 0x1FB0, 1, 0, 0x0001, 0, true, false, false, 0x2000, 0x0001, 5, 3, 0x11, 0},
      {"no drift, parameter bit: state and countdown set, two sounds", 0x2050, 0, 0x4000, 0x0001, 0x0010, false, false, false, 0x2000, 0x0001, 5, 7, 0x30, 2},
      {"no drift, no parameter bit: state set, two sounds", 0x2050, 0, 0x4000, 0x0001, 0, false, false, false, 0x2000, 0x0001, 5, 9, 0x11, 2},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          // Drift, the attr bit and the field_4c bit choose the way out: drift with attr $4000
          // goes to the request, drift without it to request and delete, and no drift to one of
          // the two state changes. On the request path selector 1 becomes 1 | $80 = $81, while 3
          // stays as it is.
          r.poke16({
              {0xBECA68, 0xF000},  // rounding mask
              {0xBECA6E, 0xFFFF},
              {0xBECA7D, 0x0100},  // snap window: within $100 of the rounded direction
              {0xBECA80, 0x0200},
              {0xBECA94, 0x4000},  // attr bit of the request path
              {0xBECA9B, 0x0003},  // selector left as it is
              {0xBECAA0, 0x0080},  // selector bits added
              {0xBECAA5, 0x0040},  // timer
              {0xBECAC2, 0x0010},  // field_4c bit
              {0xBECAD3, 0x0007},  // state with the parameter bit
              {0xBECAD8, 0x0030},  // motion_anchor_x
              {0xBECAED, 0x0009},  // state without it
          });
          r.poke8(0xB88069, c.postCarry ? 0x38 : 0x18);  // player_post_request: SEC or CLC; RTL
          r.poke8(0xB8806A, 0x6B);
          // The stub reloads X from $70 before it sets the carry, so X holds the record again
          // after the delete, as the check below expects.
          r.pokeBytes(0xBB8597, {0xA6, 0x70, uint8_t(c.deleteCarry ? 0x38 : 0x18), 0x6B});  // obj_delete_with_block
          r.poke8(0xBB85D0, 0x6B);                        // obj_freeze_set: RTL
          // The stub is INC $0100, so the setup below has to zero that word before the call for
          // the count to be right.
          r.pokeBytes(0xB28012, {0xEE, 0x00, 0x01, 0x6B});  // snd_queue_effect: count the call; RTL
        },
        [&](Rig& r) {
          r.setRam16({
              {0x70, kRecord},
              {0x0100, 0},
              {kRecord + 0x48, c.direction},
              {kRecord + 0x36, c.drift},
              {kRecord + 0x1E, c.attr},
              {kRecord + 0x5A, c.selector},
              {kRecord + 0x4C, c.field4c},
              {kRecord + 0x42, 5},
              {kRecord + 0x38, 3},
              {kRecord + 0x5C, 0x11},
              {kRecord + 0x24, 0x7777},
          });
          r.cpu->x = kRecord;
          ASSERT_TRUE(r.call(0xBECA67, false));
          EXPECT_EQ(r.cpu->c, c.carry);
          EXPECT_EQ(r.cpu->x, kRecord);
          EXPECT_EQ(r.ram16(kRecord + 0x48), c.directionAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x5A), c.selectorAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x42), c.timerAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x38), c.stateAfter);
          EXPECT_EQ(r.ram16(kRecord + 0x5C), c.anchorAfter);
          EXPECT_EQ(r.ram8(0x0100), c.sounds);
          if (c.directionAfter == c.direction) {
            EXPECT_EQ(r.ram16(kRecord + 0x24), 0x7777);  // no new frame
          }
        });
  }
}

// ---- the stray block move of page $B000: one byte per execution ----

TEST(StrayRuns, BlockMoveRunsToItsEndThenBreaks) {
  // A block move handles A + 1 bytes, so a count of 0 still moves one. Both pointers step
  // downwards: from $8100 and $0400 they end at $80FF and $03FF for 0, and at $80FC and $03FC for
  // 3.
  const uint16_t counts[] = {0x0000, 0x0003};
  for (uint16_t count : counts) {
    SCOPED_TRACE(testing::Message() << "A = " << count);
    bothPaths([&](Rig& r) {
      r.cpu->a = count;
      r.cpu->x = 0x8100;
      r.cpu->y = 0x0400;
      ASSERT_TRUE(r.call(0xBEB019, false));
      EXPECT_EQ(r.cpu->x, static_cast<uint16_t>(0x8100 - count - 1));
      EXPECT_EQ(r.cpu->y, static_cast<uint16_t>(0x0400 - count - 1));
      // The block move leaves its destination bank in DB. The break behind it clears K and sets
      // the interrupt-disable flag, which shows that the run went on to the break.
      EXPECT_EQ(r.cpu->db, 0xD0);
      EXPECT_EQ(r.cpu->k, 0x00);  // the break at $B03B took its vector
      EXPECT_TRUE(r.cpu->i);
    });
  }
}


// ---- the stopping distance: divider and multiplier between two mode changes ----

TEST(StoppingDistance, ModeChangesAndTheHardwareArithmeticMatch) {
  const struct {
    uint16_t speed, step;
    // The hardware divider answers a zero divisor with $FFFF, so q + 1 has a low byte of 0 and the
    // distance is 0. A step of $0100 counts as zero too, because the divisor is one byte wide. The
    // flag itself only labels the failure message.
    bool zeroDivisor;
    // d is the speed and q the quotient of d and the step, both taken without their signs. For
    // $0400 and $0010: d >> 4 = $40, q = $40, and $40 * $41 >> 5 = $82. For $1234 and $0030: $123
    // is cut to $23, q = 97, and 35 * 98 >> 5 = 107 = $6B.
    uint16_t distance;  // ((d >> 4) & $FF) * ((q + 1) & $FF) >> 5
  } cases[] = {{0x0400, 0x0010, false, 0x82}, {0xFC00, 0xFFF0, false, 0x82}, {0x7FFF, 0x0001, false, 0},
               {0x0400, 0x0000, true, 0},     {0x0400, 0x0100, true, 0},      {0x1234, 0x0030, false, 0x06B}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "speed " << c.speed << " step " << c.step
                                    << (c.zeroDivisor ? " (zero divisor byte)" : ""));
    bothPaths(
        [](Rig& r) {
          r.poke16(0xBECDB2, 0x8000);  // negative speeds are made positive
          r.poke16(0xBECDB7, 0xFFFF);
          r.poke16(0xBECDC2, 0xFFFF);
        },
        [&](Rig& r) {
          r.cpu->a = c.speed;
          r.cpu->x = 0x2222;
          r.cpu->y = c.step;
          ASSERT_TRUE(r.call(0xBECDB1, false));
          // The two mode changes must cancel out: the caller gets back a 16-bit accumulator, and X
          // and Y as it passed them.
          EXPECT_FALSE(r.cpu->mf);
          EXPECT_EQ(r.cpu->x, 0x2222);
          EXPECT_EQ(r.cpu->y, c.step);
          EXPECT_EQ(r.cpu->a, c.distance);  // a quotient low byte of $FF wraps the factor to 0
        });
  }
}


// ---- obj_take_hit: the one hit that changes state, the ones that only count ----

struct HitCase {
  // carry and reacts are separate results: a hit in bits 3 to 5 sets the carry without a reaction,
  // and it also suppresses the reaction when the named bit $0040 comes with it, as in $0048.
  const char* name;
  uint16_t hitFlags, mountKind;
  bool carry, reacts;
  uint16_t state, script;
};

TEST(TakeHit, OnlyTheNamedHitChangesStateAndEveryHitIsConsumed) {
  const HitCase cases[] = {
      {"no hit bits: carry clear, nothing written", 0x0000, 0, false, false, 0x0003, 0xFFFF},
      {"the named hit: state and script from the block", 0x0040, 0, true, true, 0x0007, 0x0011},
      {"the named hit while mounted: the other pair", 0x0040, 2, true, true, 0x0009, 0x0022},
      {"a bit of 3 to 5: carry set, no reaction", 0x0008, 0, true, false, 0x0003, 0xFFFF},
      {"a bit of 3 to 5 next to the named bit: no reaction", 0x0048, 0, true, false, 0x0003, 0xFFFF},
      {"bits outside 3 to 5: carry clear", 0x0100, 0, false, false, 0x0003, 0xFFFF},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          // The stub stores A at $1500, so that word shows the script number passed on; $FFFF
          // there means that script_start was not called.
          r.pokeBytes(0xB9A000, {0x8D, 0x00, 0x15, 0x6B});  // script_start: STA $1500, RTL
          r.poke16(0xBEDB82, 0x0040);  // the named hit
          r.poke16(0xBEDB90, 0x00F0);  // class mask
          r.poke16(0xBEDB99, 0x00FF);  // contact mask
          // The parameter block at $1400 holds pairs of state and script. Offset 4 gives 7 and
          // $11, and a mount kind of 2 selects offset 8, which gives 9 and $22.
          r.poke16(0xBEDB9E, 0x0004);  // block offset
          r.poke16(0xBEDBA3, 0x0002);  // mount kind with its own offset
          r.poke16(0xBEDBA8, 0x0008);
        },
        [&](Rig& r) {
          r.setRam16({
              {0x70, kRecord},
              {0x6A, 0x1400},  // parameter block at $00:1400
              {0x6C, 0x0000},
              {0x7E, c.mountKind},
              {0x1404, 0x0007},
              {0x1406, 0x0011},
              {0x1408, 0x0009},
              {0x140A, 0x0022},
              {0x1500, 0xFFFF},
              {kRecord + 0x3C, c.hitFlags},
              {kRecord + 0x38, 0x0003},
              {kRecord + 0x3A, 0x0155},
              {kRecord + 0x2A, 0x1234},
              {kRecord + 0x28, 0xABCD},
          });
          ASSERT_TRUE(r.call(0xBEDB77, false));
          EXPECT_EQ(r.cpu->c, c.carry);
          EXPECT_EQ(r.cpu->x, kRecord);
          EXPECT_EQ(r.ram16(kRecord + 0x3C), 0);
          EXPECT_EQ(r.ram16(kRecord + 0x38), c.state);
          EXPECT_EQ(r.ram16(0x1500), c.script);
          // A reaction trims two words with the masks set above: class $0155 & $00F0 = $0050 and
          // contact $ABCD & $00FF = $00CD.
          EXPECT_EQ(r.ram16(kRecord + 0x3A), c.reacts ? 0x0050 : 0x0155);
          EXPECT_EQ(r.ram16(kRecord + 0x2A), c.reacts ? 0 : 0x1234);
          EXPECT_EQ(r.ram16(kRecord + 0x28), c.reacts ? 0x00CD : 0xABCD);
        });
  }
}

// ---- obj_damp_below_level: the line, its wrap, and the rotated speed word ----

struct LineCase {
  // The record counts as below when pos_y is greater than line + offset + $10. With $0100 and
  // $0020 that is $0130, so $0130 is still above and $0131 is below.
  const char* name;
  uint16_t line, offset, posY, velX;
  bool below;
};

TEST(LevelLine, BelowTheLineTheSpeedWordIsRotatedInMemory) {
  // In the last case $FFF0 + $0020 + $0010 wraps to $0020, which puts $0030 below the line; a sum
  // kept wider than 16 bits would put it above.
  const LineCase cases[] = {
      {"on the line counts as above", 0x0100, 0x0020, 0x0130, 0x0400, false},
      {"above the line", 0x0100, 0x0020, 0x0100, 0x0400, false},
      {"below, speed at least the bound: bit 15 set", 0x0100, 0x0020, 0x0131, 0x0400, true},
      {"below, speed under the bound: bit 0 drops out", 0x0100, 0x0020, 0x0131, 0x0101, true},
      {"the line sum wraps at 16 bits", 0xFFF0, 0x0020, 0x0030, 0x0200, true},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xBED8F2, 0x0010);  // added to the line
          r.poke16(0xBED8FD, 0x0200);  // speed bound
        },
        [&](Rig& r) {
          r.setRam16(0x70, kRecord);
          r.setRam16(0x050F, c.line);
          r.setRam16(0x0515, c.offset);
          r.setRam16(kRecord + 0x16, c.posY);
          r.setRam16(kRecord + 0x2A, c.velX);
          r.setRam16(kRecord + 0x30, 0x5555);
          ASSERT_TRUE(r.call(0xBED8E7, false));
          const uint16_t sum = static_cast<uint16_t>(c.line + c.offset + 0x0010);
          EXPECT_EQ(r.cpu->c, !c.below);
          EXPECT_EQ(r.cpu->x, kRecord);
          if (c.below) {
            // The rotation shifts the word right by one and brings the carry of the comparison
            // with $0200 in at bit 15: $0400 becomes $8200, $0200 becomes $8100, and $0101, under
            // the bound, becomes $0080.
            const uint16_t rotated = static_cast<uint16_t>((c.velX >> 1) | (c.velX >= 0x0200 ? 0x8000 : 0));
            // What A holds on return depends on the way out: the speed from before the rotation
            // here, the line sum in the other branch.
            EXPECT_EQ(r.cpu->a, c.velX);
            EXPECT_EQ(r.ram16(kRecord + 0x2A), rotated);
            EXPECT_EQ(r.ram16(kRecord + 0x30), 0);
          } else {
            EXPECT_EQ(r.cpu->a, sum);
            EXPECT_EQ(r.ram16(kRecord + 0x2A), c.velX);
            EXPECT_EQ(r.ram16(kRecord + 0x30), 0x5555);
          }
        });
  }
}

}  // namespace
}  // namespace be
