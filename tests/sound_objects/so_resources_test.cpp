// The resource page of bank $BB: the ends of the facing-store and axis-range
// template commands, object deletion with the hand-over of shared sprite
// blocks, the block allocators, the palette slots with their uploads, and the
// empty-area exit of the area record loader.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cpu.h"
#include "snes.h"
#include "so_rig.h"

namespace so {
namespace {

constexpr uint32_t TEMPLATE_RUN_NOCLEAR = 0xBB8FF1;
constexpr uint32_t COMMAND_TABLE = 0xBB9018;
constexpr uint32_t OBJ_DELETE_X = 0xBB9474;
constexpr uint32_t OBJ_DELETE = 0xBB9482;
constexpr uint32_t OBJ_DELETE_WITH_BLOCK = 0xBB948D;
constexpr uint32_t OBJ_BLOCK_ALLOC_LONG = 0xBB9503;
constexpr uint32_t OBJ_BLOCK_ALLOC_RUN = 0xBB9529;
constexpr uint32_t OBJ_PALETTE_ACQUIRE_LONG = 0xBB95C4;
constexpr uint32_t OBJ_PALETTE_CHANGE = 0xBB9785;
constexpr uint32_t OBJ_PALETTE_RELOAD_PLAYERS = 0xBB9772;
constexpr uint32_t SCENE_FD_LIST_LOAD = 0xBB97AE;

constexpr uint16_t BLOCK_OWNER = 0x06D8;
constexpr uint16_t SLOT_IDS = 0x073C;
constexpr uint16_t SLOT_REFS = 0x074C;
constexpr uint16_t CGRAM_QUEUE = 0x06FC;
constexpr uint16_t FIRST_RECORD = 0x0878;
constexpr uint16_t RECORD_STRIDE = 0x6E;

void clearRecords(Rig& r) {
  for (uint16_t rec = FIRST_RECORD; rec < 0x1480; rec = uint16_t(rec + RECORD_STRIDE)) r.setRam16(rec, 0);
}

void setOwners(Rig& r, const std::array<uint16_t, 16>& owners) {
  for (uint16_t i = 0; i < 16; i++) r.setRam16(uint16_t(BLOCK_OWNER + 2 * i), owners[i]);
}

// ---- templates -----------------------------------------------------------

// Command codes of the test templates: the command table is ROM data, so the
// image gets the three entries the cases use.
constexpr uint8_t CODE_END = 0xFF;
constexpr uint8_t CODE_STORE_FACING = 0xFE;
constexpr uint8_t CODE_AXIS_RANGE = 0xFD;

void commandTable(Rig& r) {
  r.poke16(COMMAND_TABLE + 0, 0x9041);  // template_cmd_end
  r.poke16(COMMAND_TABLE + 2, 0x9452);  // template_cmd_store_facing
  r.poke16(COMMAND_TABLE + 4, 0x936B);  // template_cmd_axis_range
}

// Runs the template at $FF:8000 on the record $0878, spawned by $0954.
void runTemplate(Rig& r) {
  r.setRam16(0x0076, 0x0878);  // slot_ptr
  r.setRam16(0x0070, 0x0954);  // current_object_ptr: the spawner
  r.cpu->db = 0x80;
  ASSERT_TRUE(r.call(TEMPLATE_RUN_NOCLEAR, true, 0, 0x0878, 0x8000));
}

void endsCleanly(Rig& r) {
  EXPECT_FALSE(r.cpu->c);
  EXPECT_EQ(r.cpu->dp, 0u);
  EXPECT_EQ(r.cpu->db, 0x80);
}

struct FacingCase {
  const char* name;
  uint16_t spawnerAttr;
  uint16_t stored;
};

TEST(Templates, StoreFacingNegatesForAFlippedSpawnerAndAFieldItemFollows) {
  const std::vector<FacingCase> cases = {
      {"spawner facing right", 0x0000, 0x0100},
      {"spawner facing left", 0x4000, 0xFF00},
      {"only bit 14 counts", 0xBFFF, 0x0100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          commandTable(r);
          // store $0100 at +30 by the facing, then the field item $12 <- $0140
          r.pokeBytes(0xFF8000, {CODE_STORE_FACING, 0x30, 0x00, 0x01, 0x12, 0x40, 0x01, CODE_END});
        },
        [&](Rig& r) {
          r.setRam16(0x0954 + 0x1E, c.spawnerAttr);
          r.setRam16(0x0878 + 0x30, 0x5555);
          r.setRam16(0x0878 + 0x12, 0x5555);
          runTemplate(r);
        },
        [&](Rig& r) {
          EXPECT_EQ(r.ram16(0x0878 + 0x30), c.stored);
          EXPECT_EQ(r.ram16(0x0878 + 0x12), 0x0140);
          endsCleanly(r);
        });
  }
}

struct AxisCase {
  const char* name;
  uint8_t flags;        // byte f, ORed into data_ptr
  uint16_t anchorX;     // +5C
  uint16_t anchorY;     // +5E
  uint16_t targetOff;   // +30 (X axis) or +34 (Y axis)
  uint16_t velOff;      // +2A or +2E
  uint16_t attr2;       // +26 after
};

// lo = 4, hi = 6, v = $FE, d = 3, a2 = 5, b2 = 7, n = $21, r = $F0 on a
// record at pos_x 100, pos_y 300.
TEST(Templates, AxisRangeSetsBoundsVelocityAndRatesOnTheChosenAxis) {
  const std::vector<AxisCase> cases = {
      {"X axis", 0x00, 68, 148, 0x30, 0x2A, 0x1234},
      {"Y axis, with bit 2 the drawing pair", 0x84, 268, 348, 0x34, 0x2E, 0xC000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) {
          commandTable(r);
          r.pokeBytes(0xFF8000, {CODE_AXIS_RANGE, 0x00, 0x81, c.flags, 0x21, 0xF0, 4, 6, 0xFE, 3, 5, 7, CODE_END});
          r.pokeBytes(0xFF8100, {CODE_END});  // the sub-template
        },
        [&](Rig& r) {
          uint16_t rec = 0x0878;
          for (uint16_t off = 0; off < RECORD_STRIDE; off += 2) r.setRam16(rec + off, 0x7777);
          r.setRam16(rec + 0x06, 0x0000);  // data_ptr
          r.setRam16(rec + 0x12, 100);     // pos_x
          r.setRam16(rec + 0x16, 300);     // pos_y
          r.setRam16(rec + 0x26, 0x1234);  // attr2
          runTemplate(r);
        },
        [&](Rig& r) {
          uint16_t rec = 0x0878;
          EXPECT_EQ(r.ram16(rec + 0x06), c.flags);
          EXPECT_EQ(r.ram16(rec + 0x26), c.attr2);
          EXPECT_EQ(r.ram16(rec + 0x5C), c.anchorX);
          EXPECT_EQ(r.ram16(rec + 0x5E), c.anchorY);
          EXPECT_EQ(r.ram16(rec + c.targetOff), 0xFFE0);  // 16 x -2
          EXPECT_EQ(r.ram16(rec + c.velOff), 0u);
          uint16_t otherTarget = c.targetOff == 0x30 ? 0x34 : 0x30;
          uint16_t otherVel = c.velOff == 0x2A ? 0x2E : 0x2A;
          pagerig::expectRam16(r, {
              {rec + otherTarget, 0x7777},
              {rec + otherVel, 0x7777},
              {rec + 0x36, 48u},     // drift_vel_x: 16 x 3
              {rec + 0x18, 5u},      // field_18
              {rec + 0x1A, 12u},     // field_1a
              {rec + 0x48, 0x1000},  // script_callback
              {rec + 0x46, 0x2010},  // script_pos
              {rec + 0x6A, 0x2010},  // work_6a
              {rec + 0x44, 0xFF00},  // script_rate: 16 x -16
          });
          for (uint16_t off : {0x4C, 0x4A, 0x38, 0x6C, 0x5A, 0x58}) EXPECT_EQ(r.ram16(rec + off), 0u) << off;
          endsCleanly(r);
        });
  }
}

// ---- sprite blocks -------------------------------------------------------

struct AllocCase {
  const char* name;
  int count;                      // 0: the single-block allocator
  std::array<uint16_t, 16> owners;
  bool carry;
  std::array<uint16_t, 16> after;
  uint16_t attr;                  // the owner's attr after ($5A5F before)
};

constexpr uint16_t T = 0x0001;  // reserved entry
constexpr uint16_t O = 0x0878;  // the owner

TEST(SpriteBlocks, AllocatorsTakeTheHighestFreeStretch) {
  const std::vector<AllocCase> cases = {
      {"single: every entry 0-13 taken, 14 and 15 free", 0,
       {T, T, T, T, T, T, T, T, T, T, T, T, T, T, 0, 0}, true,
       {T, T, T, T, T, T, T, T, T, T, T, T, T, T, 0, 0}, 0x5A5F},
      {"single: entry 12 is the highest free below 14", 0,
       {0, 0, T, T, T, T, T, T, T, T, T, T, 0, T, 0, 0}, false,
       {0, 0, T, T, T, T, T, T, T, T, T, T, O, T, 0, 0}, 0x5A00 | 384},
      {"run of 3 past a taken entry", 3,
       {T, T, T, T, T, T, T, 0, 0, 0, T, 0, 0, T, T, T}, false,
       {T, T, T, T, T, T, T, O, O, O, T, 0, 0, T, T, T}, 0x5A00 | 224},
      {"run of 3 in entries 0-2", 3,
       {0, 0, 0, T, T, T, T, T, T, T, T, T, T, T, T, T}, false,
       {O, O, O, T, T, T, T, T, T, T, T, T, T, T, T, T}, 0x5A00},
      {"run of 3 with only entries 0 and 1 free", 3,
       {0, 0, T, T, T, T, T, T, T, T, T, T, T, T, T, T}, true,
       {0, 0, T, T, T, T, T, T, T, T, T, T, T, T, T, T}, 0x5A5F},
      {"run of 2 with entry 1 free and 0 taken", 2,
       {T, 0, T, T, T, T, T, T, T, T, T, T, T, T, T, T}, true,
       {T, 0, T, T, T, T, T, T, T, T, T, T, T, T, T, T}, 0x5A5F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([](Rig&) {},
              [&](Rig& r) {
                setOwners(r, c.owners);
                r.setRam16(O + 0x1E, 0x5A5F);
                r.setRam16(0x06D6, 0);  // the word below the table
                r.cpu->db = 0x80;
                if (c.count == 0) ASSERT_TRUE(r.call(OBJ_BLOCK_ALLOC_LONG, true, 0, O, 0));
                else ASSERT_TRUE(r.call(OBJ_BLOCK_ALLOC_RUN, false, uint16_t(c.count), O, 0));
              },
              [&](Rig& r) {
                EXPECT_EQ(r.cpu->c, c.carry);
                for (uint16_t i = 0; i < 16; i++) EXPECT_EQ(r.ram16(uint16_t(BLOCK_OWNER + 2 * i)), c.after[i]) << i;
                EXPECT_EQ(r.ram16(O + 0x1E), c.attr);
                EXPECT_EQ(r.cpu->x, O);
              });
  }
}

// ---- deletion ------------------------------------------------------------

// The deleted record D = $0954 holds palette slot 3 (ids $0055, two
// references) and block 5 (attr $06A0); the entries 5-7 start as given.
struct DeleteCase {
  const char* name;
  uint16_t behaviour;
  std::vector<uint16_t> sharers;   // other live records with the same behaviour
  std::array<uint16_t, 3> before;  // entries 5, 6, 7
  std::array<uint16_t, 3> after;
  uint16_t refs;                   // of slot 3 after
};

constexpr uint16_t D = 0x0954;
constexpr uint16_t H1 = 0x08E6;
constexpr uint16_t H2 = 0x0A30;

TEST(Deletion, ReleasesByBehaviourRangeOrHandsTheBlockOn) {
  const std::vector<DeleteCase> cases = {
      {"free record: nothing", 0x0000, {}, {D, D, D}, {D, D, D}, 2},
      {"$0128: nothing released", 0x0128, {}, {D, D, D}, {D, D, D}, 2},
      {"$020F: nothing released", 0x020F, {}, {D, D, D}, {D, D, D}, 2},
      {"$0210: palette and one block", 0x0210, {}, {D, D, D}, {0, D, D}, 1},
      {"$0127: palette and the run", 0x0127, {}, {D, D, D}, {0, 0, 0}, 1},
      {"$00D4 alone: the run", 0x00D4, {}, {D, D, D}, {0, 0, 0}, 1},
      {"$00D0 alone: the run of two", 0x00D0, {}, {D, D, 0x2222}, {0, 0, 0x2222}, 1},
      {"$00CF alone: one block", 0x00CF, {}, {D, D, D}, {0, D, D}, 1},
      {"$0040 shared: the lowest heir takes the block", 0x0040, {H2, H1}, {D, 0x1111, D}, {H1, 0x1111, D}, 1},
      {"$0040 shared: the run's next entry goes too", 0x0040, {H2}, {D, D, 0x2222}, {H2, H2, 0x2222}, 1},
      {"$00D4 shared: three entries handed on", 0x00D4, {H1}, {D, D, D}, {H1, H1, H1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([](Rig&) {},
              [&](Rig& r) {
                clearRecords(r);
                setOwners(r, {});
                r.setRam16({
                    {BLOCK_OWNER + 10, c.before[0]},
                    {BLOCK_OWNER + 12, c.before[1]},
                    {BLOCK_OWNER + 14, c.before[2]},
                    {SLOT_IDS + 6, 0x0055},
                    {SLOT_REFS + 6, 2},
                    {D, c.behaviour},
                    {D + 0x1E, 0x06A0},
                    {D + 0x26, 0x0000},
                });
                for (uint16_t h : c.sharers) {
                  r.setRam16(h, c.behaviour);
                  r.setRam16(h + 0x1E, 0x06A0);
                }
                r.setRam16(0x0070, D);
                r.cpu->db = 0x80;
                ASSERT_TRUE(r.call(OBJ_DELETE, true, 0, 0, 0));
              },
              [&](Rig& r) {
                EXPECT_EQ(r.ram16(D), 0u);
                EXPECT_EQ(r.ram16(BLOCK_OWNER + 10), c.after[0]);
                EXPECT_EQ(r.ram16(BLOCK_OWNER + 12), c.after[1]);
                EXPECT_EQ(r.ram16(BLOCK_OWNER + 14), c.after[2]);
                EXPECT_EQ(r.ram16(SLOT_REFS + 6), c.refs);
                EXPECT_EQ(r.ram16(SLOT_IDS + 6), 0x0055);
                EXPECT_EQ(r.cpu->x, D);
                for (uint16_t h : c.sharers) EXPECT_EQ(r.ram16(h), c.behaviour);
              });
  }
}

// obj_delete_x on another record: the palette pair of attr2 is released with
// attr's slot (both to 0: the slots become free), current_object_ptr is kept.
TEST(Deletion, DeleteXKeepsTheCurrentObjectAndReleasesAPalettePair) {
  bothPaths([](Rig&) {},
            [](Rig& r) {
              clearRecords(r);
              setOwners(r, {});
              r.setRam16({
                  {BLOCK_OWNER + 4, D},
                  {D, 0x0300},
                  {D + 0x1E, 0x0A40},  // slot 5, block 2
                  {D + 0x26, 0xC202},  // pair: slot 1
                  {SLOT_IDS + 10, 0x0011},
                  {SLOT_REFS + 10, 1},
                  {SLOT_IDS + 2, 0x0022},
                  {SLOT_REFS + 2, 1},
                  {0x0070, H1},
              });
              r.cpu->db = 0x80;
              ASSERT_TRUE(r.call(OBJ_DELETE_X, true, 0, D, 0));
            },
            [](Rig& r) {
              pagerig::expectRam16(r, {
                  {D, 0u},
                  {BLOCK_OWNER + 4, 0u},
                  {SLOT_IDS + 10, 0u},
                  {SLOT_REFS + 10, 0u},
                  {SLOT_IDS + 2, 0u},
                  {SLOT_REFS + 2, 0u},
                  {0x0070, H1},
              });
              EXPECT_EQ(r.cpu->x, H1);
              EXPECT_EQ(r.cpu->a, H1);
            });
}

// A run holder (behaviour $0100) frees its block and the next one or two
// entries that hold the same owner word, never past entry 15: the words after
// the table hold the owner too and stay.
struct RunFreeCase {
  const char* name;
  uint16_t attr;                    // block index in bits 5-8, palette slot 3
  std::array<uint16_t, 4> before;   // entries 13, 14, 15 and the word after the table
  std::array<uint16_t, 4> after;
};

TEST(Deletion, BlockRunFreeStopsAtTheEndOfTheTable) {
  constexpr uint16_t W = 0x2222;  // another owner
  const std::vector<RunFreeCase> cases = {
      {"block 15: the words after the table are not part of the run", 0x07E0, {W, W, D, D}, {W, W, 0, D}},
      {"block 14: two entries, the third would be past the table", 0x07C0, {W, D, D, D}, {W, 0, 0, D}},
      {"block 13: a run of three", 0x07A0, {D, D, D, D}, {0, 0, 0, D}},
      {"block 13, next entry another owner's: only the first", 0x07A0, {D, W, D, D}, {0, W, D, D}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([](Rig&) {},
              [&](Rig& r) {
                clearRecords(r);
                setOwners(r, {});
                for (uint16_t i = 0; i < 4; i++) r.setRam16(uint16_t(BLOCK_OWNER + 26 + 2 * i), c.before[i]);
                r.setRam16({
                    {BLOCK_OWNER + 34, D},  // the second word after the table
                    {SLOT_IDS + 6, 0x0055},
                    {SLOT_REFS + 6, 2},
                    {D, 0x0100},
                    {D + 0x1E, c.attr},
                    {D + 0x26, 0x0000},
                    {0x0070, D},
                });
                r.cpu->db = 0x80;
                ASSERT_TRUE(r.call(OBJ_DELETE, true, 0, 0, 0));
              },
              [&](Rig& r) {
                for (uint16_t i = 0; i < 4; i++)
                  EXPECT_EQ(r.ram16(uint16_t(BLOCK_OWNER + 26 + 2 * i)), c.after[i]) << "entry " << 13 + i;
                EXPECT_EQ(r.ram16(BLOCK_OWNER + 34), D);
                EXPECT_EQ(r.ram16(SLOT_REFS + 6), 1u);
                EXPECT_EQ(r.ram16(D), 0u);
                EXPECT_EQ(r.cpu->x, D);
              });
  }
}

// obj_delete_with_block on a record whose behaviour is already 0 still gives
// back attr's slot and block; attr2's slot goes too only for a palette pair
// (bit 15 set and drawing command 2).
struct WithBlockCase {
  const char* name;
  uint16_t attr2;
  bool pairReleased;
};

TEST(Deletion, WithBlockReleasesAttr2sSlotOnlyForAPalettePair) {
  const std::vector<WithBlockCase> cases = {
      {"pair: $C202", 0xC202, true},
      {"drawing command 3: $8203", 0x8203, false},
      {"bit 15 clear: $0202", 0x0202, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([](Rig&) {},
              [&](Rig& r) {
                clearRecords(r);
                setOwners(r, {});
                r.setRam16({
                    {BLOCK_OWNER + 4, D},
                    {BLOCK_OWNER + 6, D},
                    {D, 0x0000},
                    {D + 0x1E, 0x0A40},   // slot 5, block 2
                    {D + 0x26, c.attr2},  // slot 1 when it is a pair
                    {SLOT_IDS + 10, 0x0011},
                    {SLOT_REFS + 10, 2},
                    {SLOT_IDS + 2, 0x0022},
                    {SLOT_REFS + 2, 1},
                    {0x0070, D},
                });
                r.cpu->db = 0x80;
                ASSERT_TRUE(r.call(OBJ_DELETE_WITH_BLOCK, true, 0, 0, 0));
              },
              [&](Rig& r) {
                pagerig::expectRam16(r, {
                    {D, 0u},
                    {BLOCK_OWNER + 4, 0u},
                    {BLOCK_OWNER + 6, D},  // one block only
                    {SLOT_IDS + 10, 0x0011},
                    {SLOT_REFS + 10, 1u},
                    {SLOT_IDS + 2, c.pairReleased ? 0u : 0x0022u},
                    {SLOT_REFS + 2, c.pairReleased ? 0u : 1u},
                });
                EXPECT_EQ(r.cpu->x, D);
                EXPECT_EQ(r.ram16(0x0070), D);
              });
  }
}

// ---- palette slots -------------------------------------------------------

struct AcquireCase {
  const char* name;
  uint16_t id;
  std::array<uint16_t, 8> ids;
  uint16_t flags;        // area_flags
  uint16_t padMode, activePlayer, options, leadIndex;
  uint8_t state1959, state195a;
  uint16_t tableWord;    // sprite_palette_table[id]
  uint16_t slot;
  bool queued;
  uint16_t source;       // expected upload address
  uint8_t bank;
  bool carry;
};

constexpr uint16_t X_ = 0x0099;  // another palette id

TEST(PaletteSlots, AcquireFindsLoadsOrFallsBackAndPicksTheVariant) {
  const std::vector<AcquireCase> cases = {
      {"loaded in slot 5 wins over free slot 2", 0x0077, {X_, X_, 0, X_, X_, 0x0077, X_, X_},
       0, 0, 0, 0, 0, 0, 0, 0x8000, 5, false, 0, 0, false},
      {"new id into slot 7", 0x0030, {X_, X_, X_, X_, X_, X_, X_, 0},
       0, 0, 0, 0, 0, 0, 0, 0x8000, 7, true, 0x8000, 0xFD, false},
      {"every slot taken", 0x0030, {X_, X_, X_, X_, X_, X_, X_, X_},
       0, 0, 0, 0, 0, 0, 0, 0x8000, 0, false, 0, 0, true},
      {"variant copy in work RAM", 0x0030, {0, X_, X_, X_, X_, X_, X_, X_},
       0x8000, 0, 0, 0, 0, 0, 0, 0x3500, 0, true, 0x3265, 0x7E, false},
      {"id 4, second player active", 0x0004, {0, X_, X_, X_, X_, X_, X_, X_},
       0, 2, 1, 0, 0, 0, 0, 0x8000, 0, true, 0x803C, 0xFD, false},
      {"id 7, the option bit: half the step", 0x0007, {0, X_, X_, X_, X_, X_, X_, X_},
       0, 0, 0, 0x0040, 0, 0, 0, 0x8000, 0, true, 0x801E, 0xFD, false},
      {"id 1, lead 0, $1959 bit 7", 0x0001, {0, X_, X_, X_, X_, X_, X_, X_},
       0, 0, 0, 0, 0, 0x80, 0, 0x8000, 0, true, 0x8078, 0xFD, false},
      {"id 1, lead 0, $1959 = 3", 0x0001, {0, X_, X_, X_, X_, X_, X_, X_},
       0, 0, 0, 0, 0, 0x03, 0, 0x8000, 0, true, 0x8096, 0xFD, false},
      {"id 0, lead 0: $195A = 0 adds 30 and the step", 0x0000, {X_, 0, X_, X_, X_, X_, X_, X_},
       0, 0, 0, 0x0040, 0, 0x03, 0x00, 0x8000, 1, true, 0x805A, 0xFD, false},
      {"id 2, lead 1: $1959 = 2 adds the step", 0x0002, {0, X_, X_, X_, X_, X_, X_, X_},
       0, 0, 0, 0x0040, 1, 0x02, 0x05, 0x8000, 0, true, 0x803C, 0xFD, false},
      {"id 12: the base palette", 0x000C, {0, X_, X_, X_, X_, X_, X_, X_},
       0, 0, 0, 0x0040, 0, 0, 0, 0x8000, 0, true, 0x8000, 0xFD, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [&](Rig& r) { r.poke16(0xFD3201 + 2 * c.id, c.tableWord); },
        [&](Rig& r) {
          for (uint16_t s = 0; s < 8; s++) {
            r.setRam16(uint16_t(SLOT_IDS + 2 * s), c.ids[s]);
            r.setRam16(uint16_t(SLOT_REFS + 2 * s), c.ids[s] ? 1 : 0);
          }
          r.setRam16(0x0775, c.flags);
          r.setRam16(0x04C4, c.padMode);
          r.setRam16(0x04C6, c.activePlayer);
          r.setRam16(0x053B, c.options);
          r.setRam16(0x05B5, c.leadIndex);
          r.setRam8(0x1958, 0);
          r.setRam8(0x1959, c.state1959);
          r.setRam8(0x195A, c.state195a);
          r.setRam16(0x00E8, 15);  // cgram_queue_write: the next entry wraps the ring
          r.setRam16(0x1D4B, 0);
          for (uint16_t i = 0; i < 4; i++) r.setRam8(uint16_t(CGRAM_QUEUE + 60 + i), 0xEE);
          r.cpu->db = 0x80;
          ASSERT_TRUE(r.call(OBJ_PALETTE_ACQUIRE_LONG, true, c.id, 0, 0x4321));
        },
        [&](Rig& r) {
          EXPECT_EQ(r.cpu->c, c.carry);
          EXPECT_EQ(r.cpu->x, 2 * c.slot);
          EXPECT_EQ(r.cpu->a, c.carry ? 0 : c.slot << 9);
          EXPECT_EQ(r.cpu->y, 0x4321);
          uint16_t refsBefore = c.ids[c.slot] ? 1 : 0;
          EXPECT_EQ(r.ram16(uint16_t(SLOT_REFS + 2 * c.slot)), refsBefore + 1);
          EXPECT_EQ(r.ram16(0x1D4B), c.carry ? c.id : 0);
          if (c.queued) {
            EXPECT_EQ(r.ram16(uint16_t(SLOT_IDS + 2 * c.slot)), c.id);
            EXPECT_EQ(r.ram16(CGRAM_QUEUE + 60), c.source);
            EXPECT_EQ(r.ram8(CGRAM_QUEUE + 62), c.bank);
            EXPECT_EQ(r.ram8(CGRAM_QUEUE + 63), 0x81 + 16 * c.slot);
            EXPECT_EQ(r.ram16(0x00E8), 0u);
          } else {
            EXPECT_EQ(r.ram16(uint16_t(SLOT_IDS + 2 * c.slot)), c.ids[c.slot]);
            EXPECT_EQ(r.ram8(CGRAM_QUEUE + 63), 0xEE);
            EXPECT_EQ(r.ram16(0x00E8), 15u);
          }
        });
  }
}

// A slot holding the reserved id $38CB only loses a reference; the new id
// takes the lowest free slot and its bits replace attr's palette bits.
TEST(PaletteSlots, ChangeFromTheReservedIdKeepsItsSlot) {
  bothPaths([](Rig& r) { r.poke16(0xFD3201 + 2 * 0x42, 0x9000); },
            [](Rig& r) {
              for (uint16_t s = 0; s < 8; s++) {
                r.setRam16(uint16_t(SLOT_IDS + 2 * s), s == 4 ? 0x38CB : (s == 6 ? 0 : X_));
                r.setRam16(uint16_t(SLOT_REFS + 2 * s), s == 4 ? 2 : (s == 6 ? 0 : 1));
              }
              r.setRam16(0x0775, 0);
              r.setRam16(0x00E8, 3);
              r.setRam16(D + 0x1E, 0xC8A0);  // slot 4
              r.cpu->db = 0x80;
              ASSERT_TRUE(r.call(OBJ_PALETTE_CHANGE, true, 0x0042, D, 0));
            },
            [](Rig& r) {
              EXPECT_EQ(r.ram16(SLOT_IDS + 8), 0x38CB);
              EXPECT_EQ(r.ram16(SLOT_REFS + 8), 1u);
              EXPECT_EQ(r.ram16(SLOT_IDS + 12), 0x0042);
              EXPECT_EQ(r.ram16(SLOT_REFS + 12), 1u);
              EXPECT_EQ(r.ram16(D + 0x1E), 0xCCA0);  // slot 6
              EXPECT_EQ(r.cpu->a, 0xCCA0);
              EXPECT_EQ(r.cpu->x, D);
              EXPECT_EQ(r.cpu->y, D);
              EXPECT_FALSE(r.cpu->c);
              EXPECT_EQ(r.ram16(CGRAM_QUEUE + 12), 0x9000);
              EXPECT_EQ(r.ram8(CGRAM_QUEUE + 15), 0xE1);
              EXPECT_EQ(r.ram16(0x00E8), 4u);
            });
}

// Reloading the players' palettes: the partner first, then the lead, each
// with the id its slot holds. A sole holder frees its slot and takes the
// lowest free one again, with a new upload queued; a shared slot only sees its
// count go down and up again.
struct ReloadCase {
  const char* name;
  uint16_t leadRefs;           // references on the lead's slot 3
  uint16_t leadAttr;           // after
  uint16_t queueWrite;         // after (from 5)
};

TEST(PaletteSlots, ReloadPlayersTakesThePartnerThenTheLead) {
  constexpr uint16_t P = H1;  // partner record, slot 2 (id $31)
  constexpr uint16_t L = D;   // lead record, slot 3 (id $32)
  const std::vector<ReloadCase> cases = {
      {"both sole holders: partner into slot 1, lead into slot 2", 1, 0x4420, 7},
      {"the lead's slot shared: only its count moves", 2, 0x4620, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xFD3201 + 2 * 0x31, 0x8100);
          r.poke16(0xFD3201 + 2 * 0x32, 0x8200);
        },
        [&](Rig& r) {
          const std::array<uint16_t, 8> ids = {X_, 0, 0x0031, 0x0032, X_, X_, X_, X_};
          for (uint16_t s = 0; s < 8; s++) {
            r.setRam16(uint16_t(SLOT_IDS + 2 * s), ids[s]);
            r.setRam16(uint16_t(SLOT_REFS + 2 * s), ids[s] ? 1 : 0);
          }
          r.setRam16({
              {SLOT_REFS + 6, c.leadRefs},
              {0x04FD, P},
              {0x04F9, L},
              {P + 0x1E, 0x8520},  // slot 2
              {L + 0x1E, 0x4620},  // slot 3
              {0x0775, 0},
              {0x00E8, 5},
          });
          r.cpu->db = 0x80;
          ASSERT_TRUE(r.call(OBJ_PALETTE_RELOAD_PLAYERS, true, 0, 0, 0));
        },
        [&](Rig& r) {
          EXPECT_EQ(r.ram16(P + 0x1E), 0x8320);  // slot 1
          EXPECT_EQ(r.ram16(SLOT_IDS + 2), 0x0031);
          EXPECT_EQ(r.ram16(SLOT_REFS + 2), 1u);
          EXPECT_EQ(r.ram16(CGRAM_QUEUE + 20), 0x8100);
          EXPECT_EQ(r.ram8(CGRAM_QUEUE + 22), 0xFD);
          EXPECT_EQ(r.ram8(CGRAM_QUEUE + 23), 0x91);
          EXPECT_EQ(r.ram16(L + 0x1E), c.leadAttr);
          EXPECT_EQ(r.ram16(0x00E8), c.queueWrite);
          if (c.leadRefs == 1) {
            EXPECT_EQ(r.ram16(SLOT_IDS + 4), 0x0032);  // the partner's old slot
            EXPECT_EQ(r.ram16(SLOT_REFS + 4), 1u);
            EXPECT_EQ(r.ram16(SLOT_IDS + 6), 0u);
            EXPECT_EQ(r.ram16(SLOT_REFS + 6), 0u);
            EXPECT_EQ(r.ram16(CGRAM_QUEUE + 24), 0x8200);
            EXPECT_EQ(r.ram8(CGRAM_QUEUE + 27), 0xA1);
          } else {
            EXPECT_EQ(r.ram16(SLOT_IDS + 4), 0u);
            EXPECT_EQ(r.ram16(SLOT_IDS + 6), 0x0032);
            EXPECT_EQ(r.ram16(SLOT_REFS + 6), 2u);
          }
          EXPECT_EQ(r.cpu->a, c.leadAttr);
          EXPECT_EQ(r.cpu->x, L);
          EXPECT_EQ(r.cpu->y, L);
          EXPECT_FALSE(r.cpu->c);
        });
  }
}

// ---- area record ---------------------------------------------------------

TEST(AreaRecord, AnEmptyAreaWritesOnlyItsKindAndReturnsCarrySet) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xFD0000 + 2 * 0x12, 0x6000);  // area $12's list
        r.poke16(0xFD6000, 0x0000);             // kind 0: no area
      },
      [](Rig& r) {
        r.setRam16(0x075C, 0x5555);
        r.setRam16(0x075E, 0x6666);
        r.setRam16(0x0775, 0x7777);
        r.cpu->db = 0x80;
        ASSERT_TRUE(r.call(SCENE_FD_LIST_LOAD, true, 0x0312, 0, 0));
      },
      [](Rig& r) {
        EXPECT_EQ(r.ram16(0x075C), 0u);
        EXPECT_EQ(r.ram16(0x075E), 0x6666);
        EXPECT_EQ(r.ram16(0x0775), 0x7777);
        EXPECT_EQ(r.ram16(0x001A), 0x0003);  // the start entry selector
        EXPECT_EQ(r.ram16(0x001C), 0x0312);
        EXPECT_TRUE(r.cpu->c);
        EXPECT_EQ(r.cpu->x, 0x075C);
        EXPECT_EQ(r.cpu->db, 0x80);
      });
}

// The final step, entered as the list body leaves it: DB = $FD over the
// caller's pushed data bank, X = the record. A caller in ROM bytes that no
// listing compiles sets that up and jumps there.
constexpr uint32_t FINAL_STEP_CALLER = 0xBB8530;

struct FinalCase {
  const char* name;
  uint16_t mode, select, flags05fd;  // $05E5, $05E7, $05FD
  bool replaced;
};

TEST(AreaRecord, FinalStepReplacesTheBackgroundPaletteOnlyInsideItsWindow) {
  const std::vector<FinalCase> cases = {
      {"mode 8, bit 8, select 3: the first byte", 8, 3, 0x0100, true},
      {"select 8: the last byte", 8, 8, 0x0101, true},
      {"select 9: above the window", 8, 9, 0x0100, false},
      {"select 2: below the window", 8, 2, 0x0100, false},
      {"mode 7", 7, 3, 0x0100, false},
      {"bit 8 clear", 8, 3, 0x00FF, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.pokeBytes(FINAL_STEP_CALLER, {0x8B,                    // phb
                                          0xF4, 0xFD, 0xFD,        // pea $fdfd
                                          0xAB, 0xAB,              // plb / plb
                                          0xA2, 0x5C, 0x07,        // ldx #$075c
                                          0x5C, 0xD9, 0x97, 0xBB});  // jml $bb97d9
          r.pokeBytes(0xFD54E3, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x99});
          // The flag the end part sets, as the game has it (the image seeds
          // it); that body then runs in the interpreter.
          r.poke16(0xBB9809, 0x8000);
        },
        [&](Rig& r) {
          r.setRam16(0x05E5, c.mode);
          r.setRam16(0x05E7, c.select);
          r.setRam16(0x05FD, c.flags05fd);
          r.setRam16(0x1B57, 0x0007);
          r.setRam16(0x0775, 0x0012);
          r.cpu->db = 0x80;
          ASSERT_TRUE(r.call(FINAL_STEP_CALLER, true, 0, 0, 0));
        },
        [&](Rig& r) {
          if (c.replaced) {
            EXPECT_EQ(r.ram16(0x1B57), 0x21 + (c.select - 3));
            EXPECT_EQ(r.ram16(0x0775), 0x8012);
          } else {
            EXPECT_EQ(r.ram16(0x1B57), 0x0007);
            EXPECT_EQ(r.ram16(0x0775), 0x0012);
          }
          EXPECT_FALSE(r.cpu->c);
          EXPECT_EQ(r.cpu->db, 0x80);
          EXPECT_EQ(r.cpu->x, 0x075C);
        });
  }
}

}  // namespace
}  // namespace so
