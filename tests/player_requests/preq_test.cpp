// The player request handlers, the player selection and dispatch, and the
// support routines of the player actions, on a synthetic image assembled
// from their listings: the roles of the two players, the state dispatch
// through the handler table, the level-line bands and crossing, the
// below-view check, the ground walk of the swap request, the touch rectangle tests, the fall start, the
// player reset request and the command-list request that ends on the next
// page.
// Each case runs in the interpreter and through the page functions and must
// end in the same machine state on both, with the results the routines
// promise. Routines of other areas that these call stand in stubs that only
// return (or return a fixed probe value).

#include <gtest/gtest.h>

#include <string>

#include "cpu.h"
#include "preq_rig.h"
#include "snes.h"

namespace preq {
namespace {

constexpr uint16_t LEAD = 0x1000;
constexpr uint16_t PARTNER = 0x1080;
constexpr uint16_t LEAD_BLOCK = 0x0A00;
constexpr uint16_t PARTNER_BLOCK = 0x0A40;
constexpr uint16_t PARAMS = 0x1400;  // parameter block, bank $7E

// Cells.
constexpr uint16_t LEAD_PTR = 0x04F9;
constexpr uint16_t LEAD_BLOCK_PTR = 0x04FB;
constexpr uint16_t PARTNER_PTR = 0x04FD;
constexpr uint16_t PARTNER_BLOCK_PTR = 0x04FF;
constexpr uint16_t LEAD_PAD = 0x05B3;
constexpr uint16_t LEAD_INDEX = 0x05B5;
constexpr uint16_t LEVEL_Y = 0x050F;
constexpr uint16_t CARRIED = 0x186B;

// Field offsets of the object record.
constexpr uint16_t POS_X = 0x12, POS_Y = 0x16, FIELD_18 = 0x18, ATTR = 0x1E, VEL_Y = 0x2E;
constexpr uint16_t TARGET_VEL_Y = 0x34, STATE = 0x38, CLASS = 0x3A, SCRIPT_FLAGS = 0x4A;

constexpr uint8_t RTS = 0x60, RTL = 0x6B, CLC = 0x18, SEC = 0x38;

// The two players as the selection routines name them, the lead current.
void pairCells(Rig& r) {
  r.setRam16({
      {LEAD_PTR, LEAD},
      {LEAD_BLOCK_PTR, LEAD_BLOCK},
      {PARTNER_PTR, PARTNER},
      {PARTNER_BLOCK_PTR, PARTNER_BLOCK},
      {0x70, LEAD},
      {0x72, LEAD_BLOCK},
      {0x6A, PARAMS},
  });
  r.setRam8(0x6C, 0x7E);
}

// ---------------------------------------------------------------------------
// Roles: player_set_lead takes its four role words from one of two sets by
// whether the index is 0; the pad number is the index + 1; the swap toggles
// the index through an exclusive-or.

constexpr uint32_t SWAP_LEAD = 0xB89C5C;
constexpr uint32_t SET_LEAD = 0xB89C62;

void rolesImage(Rig& r) {
  const uint16_t first[4] = {LEAD, LEAD_BLOCK, PARTNER, PARTNER_BLOCK};
  const uint16_t second[4] = {PARTNER, PARTNER_BLOCK, LEAD, LEAD_BLOCK};
  for (int i = 0; i < 4; i++) {
    r.poke16(0xB89C6D + 6 * i, first[i]);
    r.poke16(0xB89C87 + 6 * i, second[i]);
  }
  r.poke16(0xB89C60, 0x0001);  // the swap's toggle
  r.poke8(0xB8829F, RTS);      // obj_merge_draw_order_bits
}

struct RoleCase {
  const char* name;
  uint16_t index;
  bool firstSet;
  uint16_t pad;
};

const RoleCase kRoles[] = {
    {"index zero takes the first set", 0x0000, true, 0x0001},
    {"index one takes the second set", 0x0001, false, 0x0002},
    {"index FFFF takes the second set and pad zero", 0xFFFF, false, 0x0000},
};

class SetLead : public testing::TestWithParam<RoleCase> {};

TEST_P(SetLead, RolesFollowTheIndex) {
  const RoleCase& rc = GetParam();
  bothPaths(rolesImage, [&](Rig& r) {
    r.cpu->a = rc.index;
    r.cpu->x = 0x1357;
    ASSERT_TRUE(r.call(SET_LEAD, true));
    EXPECT_EQ(r.ram16(LEAD_INDEX), rc.index);
    EXPECT_EQ(r.ram16(LEAD_PAD), rc.pad);
    EXPECT_EQ(r.ram16(LEAD_PTR), rc.firstSet ? LEAD : PARTNER);
    EXPECT_EQ(r.ram16(LEAD_BLOCK_PTR), rc.firstSet ? LEAD_BLOCK : PARTNER_BLOCK);
    EXPECT_EQ(r.ram16(PARTNER_PTR), rc.firstSet ? PARTNER : LEAD);
    EXPECT_EQ(r.ram16(PARTNER_BLOCK_PTR), rc.firstSet ? PARTNER_BLOCK : LEAD_BLOCK);
    EXPECT_EQ(r.cpu->x, 0x1357);  // X kept across the role set-up
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, SetLead, testing::ValuesIn(kRoles), pagerig::caseName<RoleCase>);

TEST(SwapLead, TwoSwapsRestoreTheRoles) {
  bothPaths(rolesImage, [&](Rig& r) {
    r.setRam16(LEAD_INDEX, 0);
    ASSERT_TRUE(r.call(SWAP_LEAD, true));
    EXPECT_EQ(r.ram16(LEAD_INDEX), 1);
    EXPECT_EQ(r.ram16(LEAD_PTR), PARTNER);
    ASSERT_TRUE(r.call(SWAP_LEAD, true));
    EXPECT_EQ(r.ram16(LEAD_INDEX), 0);
    EXPECT_EQ(r.ram16(LEAD_PTR), LEAD);
    EXPECT_EQ(r.ram16(PARTNER_BLOCK_PTR), PARTNER_BLOCK);
  });
}

// ---------------------------------------------------------------------------
// The object handlers of the two characters: each loads its own block and
// word, sets the data bank to $B8 and jumps through the handler table by
// state * 4 (the shift wraps in 16 bits).

constexpr uint32_t DISPATCH_A = 0xB89F2C;
constexpr uint32_t DISPATCH_B = 0xB89F34;

struct DispatchCase {
  const char* name;
  uint32_t entry;
  uint16_t block;
  uint16_t word;
  uint16_t state;
};

const DispatchCase kDispatches[] = {
    {"first character state 5", DISPATCH_A, 0x0A00, 0x1111, 0x0005},
    {"second character state 9", DISPATCH_B, 0x0A40, 0x2222, 0x0009},
    {"a state of 4000 wraps to the first record", DISPATCH_B, 0x0A40, 0x2222, 0x4000},
};

class Dispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, JumpsThroughTheHandlerTable) {
  const DispatchCase& dc = GetParam();
  bothPaths(
      [&](Rig& r) {
        r.poke16(0xB89F2D, 0x0A00);
        r.poke16(0xB89F30, 0x1111);
        r.poke16(0xB89F35, 0x0A40);
        r.poke16(0xB89F38, 0x2222);
        r.poke16(0xB8A191 + ((dc.state * 4) & 0xFFFF), 0xFF00);  // the handler: the rig's STP
      },
      [&](Rig& r) {
        r.setRam16(0x70, LEAD);
        r.setRam16(LEAD + 0x06, 0x5678);  // data_ptr
        r.setRam16(LEAD + STATE, dc.state);
        r.cpu->db = 0x7E;
        ASSERT_TRUE(r.call(dc.entry, true));
        EXPECT_EQ(r.cpu->pc, 0xFF01);
        EXPECT_EQ(r.cpu->db, 0xB8);
        EXPECT_EQ(r.ram16(0x72), dc.block);
        EXPECT_EQ(r.ram16(0x74), dc.word);
        EXPECT_EQ(r.ram16(0x6A), 0x5678);
        EXPECT_EQ(r.cpu->x, static_cast<uint16_t>(dc.state * 4));
        EXPECT_EQ(r.cpu->y, LEAD);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, Dispatch, testing::ValuesIn(kDispatches), pagerig::caseName<DispatchCase>);

// ---------------------------------------------------------------------------
// The level line. The zone bands test bit 15 of differences: d = level - pos_y;
// d - $10 negative gives zone 2, d - $40 not negative zone 0, else zone 1. A
// crossing needs zone 2, or zone 1 with the mount kind $7E equal to 0; in
// states 7 and 8 only while vel_y + $80 is not negative. It cancels the
// partner's carry (nothing to cancel here), releases nothing and puts the
// player into state $33 with the gravity words of its parameter block.

constexpr uint32_t CHECK_CROSSING = 0xB8C681;
constexpr uint16_t CROSS_STATE = 0x0033;

void crossingImage(Rig& r) {
  r.poke16({
      {0xB8C745, 0x0010},  // zone bands
      {0xB8C74A, 0x0040},
      {0xB8C74F, 0x0001},
      {0xB8C753, 0x0000},
      {0xB8C757, 0x0002},
      {0xB8C690, 0x0001},  // the zone that needs the mount test
      {0xB8C69B, 0x0000},  // the mount kind it needs
      {0xB8C6A2, 0x0007},  // the two states that test vel_y
      {0xB8C6A7, 0x0008},
      {0xB8C6AF, 0x0080},
      {0xB898BD, 0x0000},  // the partner's state attribute mask: never carried
      {0xB8C6DF, 0x0002},  // the parameter offsets of the gravity words
      {0xB8C6E9, 0x0004},
      {0xB8C6CF, CROSS_STATE},
  });
  r.poke8(0xB9A009, RTL);  // script_start_player
}

struct CrossCase {
  const char* name;
  uint16_t level;
  uint16_t posY;
  uint16_t mountKind;
  uint16_t state;
  uint16_t velY;
  bool crosses;
};

const CrossCase kCrossings[] = {
    {"no level line", 0x8000, 0x0100, 0, 3, 0, false},
    {"far above the line is zone 0", 0x0200, 0x0100, 0, 3, 0, false},
    {"zone 1 without a mount crosses", 0x0100, 0x00E0, 0, 3, 0, true},
    {"zone 1 with a mount kind does not", 0x0100, 0x00E0, 4, 3, 0, false},
    {"zone 2 rising in state 7 does not", 0x0100, 0x00FB, 0, 7, 0xFF00, false},
    {"zone 2 falling in state 8 crosses", 0x0100, 0x00FB, 0, 8, 0x0100, true},
    {"a difference of 9000 wraps into zone 2", 0x7000, 0xE000, 0, 3, 0, true},
};

class LevelCrossing : public testing::TestWithParam<CrossCase> {};

TEST_P(LevelCrossing, CarryTellsTheCrossing) {
  const CrossCase& cc = GetParam();
  bothPaths(crossingImage, [&](Rig& r) {
    pairCells(r);
    r.setRam16({
        {LEVEL_Y, cc.level},
        {0x7E, cc.mountKind},
        {CARRIED, 0},
        {LEAD + POS_Y, cc.posY},
        {LEAD + STATE, cc.state},
        {LEAD + VEL_Y, cc.velY},
        {PARAMS + 2, 0x0123},
        {PARAMS + 4, 0x0456},
        {0x04AA, 0x7777},
    });
    r.cpu->c = !cc.crosses;
    ASSERT_TRUE(r.call(CHECK_CROSSING, false));
    EXPECT_EQ(r.cpu->c, cc.crosses);
    EXPECT_EQ(r.ram16(LEAD + STATE), cc.crosses ? CROSS_STATE : cc.state);
    if (cc.crosses) {
      EXPECT_EQ(r.ram16(LEAD_BLOCK + 0x08), 0x0123);  // accel_y
      EXPECT_EQ(r.ram16(LEAD_BLOCK + 0x0A), 0x0456);  // vel_y_cap
      EXPECT_EQ(r.ram16(0x04AA), 0);
    } else {
      EXPECT_EQ(r.ram16(0x04AA), 0x7777);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelCrossing, testing::ValuesIn(kCrossings), pagerig::caseName<CrossCase>);

// ---------------------------------------------------------------------------
// The below-view check: d = pos_y - camera_y - $C0 (here); with bit 15 of d
// clear the partner is put into the standard state and the lead posts a
// request (another request and the freeze mask in the scene $075C = 5),
// unless its state 9 has the motion flag; with bit 15 set only the ground-flag
// request is tried (the cell flags here are 0, so nothing is posted). The
// difference is exact: a player above camera_y does not lose a borrow.

constexpr uint32_t BELOW_VIEW = 0xB8C4F8;
constexpr uint16_t REQUEST_SEEN = 0x0320;
constexpr uint16_t FREEZE_MASK = 0x194B;
constexpr uint16_t STANDARD_STATE = 0x0027;

void belowViewImage(Rig& r) {
  r.poke16({
      {0xB8C508, 0xFFFF},  // the ground-flag cell mask
      {0xB8C53D, 0x0009},  // the state that the motion flag protects
      {0xB8C544, 0x0001},
      {0xB8C54D, 0x0005},  // the scene with the freeze
      {0xB8C552, 0x0032},
      {0xB8C559, 0x0040},
      {0xB8C560, 0x0031},
      {0xB89F21, STANDARD_STATE},
  });
  // player_post_request: STA $0320, CLC, RTL
  r.poke8(0xB882B6, 0x8D);
  r.poke16(0xB882B7, REQUEST_SEEN);
  r.poke8(0xB882B9, CLC);
  r.poke8(0xB882BA, RTL);
}

struct BelowCase {
  const char* name;
  bool partner;
  uint16_t cameraY, posY, limit;
  uint16_t scene;  // $075C
  uint16_t state, motionFlags;
  uint16_t request;  // what reached the request post, UNSEEN for none
  uint16_t freeze;
};

constexpr uint16_t UNSEEN = 0xEEEE;

const BelowCase kBelow[] = {
    {"far below the view posts the request", false, 0x0100, 0x0200, 0x00C0, 0, 3, 0, 0x0031, 0},
    {"inside the view posts nothing", false, 0x0100, 0x0150, 0x00C0, 0, 3, 0, UNSEEN, 0},
    {"exactly at the limit posts", false, 0x0100, 0x01C0, 0x00C0, 0, 3, 0, 0x0031, 0},
    {"one short of the limit posts nothing", false, 0x0100, 0x01BF, 0x00C0, 0, 3, 0, UNSEEN, 0},
    {"above camera_y the limit loses no borrow", false, 0x0100, 0x0080, 0xFF80, 0, 3, 0, 0x0031, 0},
    {"the freeze scene posts its own request and the mask", false, 0x0100, 0x0200, 0x00C0, 5, 3, 0, 0x0032,
     0x0040},
    {"the protected state with its flag does nothing", false, 0x0100, 0x0200, 0x00C0, 0, 9, 1, UNSEEN, 0},
    {"the partner takes the standard state", true, 0x0100, 0x0200, 0x00C0, 0, 3, 0, UNSEEN, 0},
};

class BelowView : public testing::TestWithParam<BelowCase> {};

TEST_P(BelowView, ActsOnlyBelowTheLimit) {
  const BelowCase& bc = GetParam();
  bothPaths(
      [&](Rig& r) {
        belowViewImage(r);
        r.poke16(0xB8C501, bc.limit);
      },
      [&](Rig& r) {
        pairCells(r);
        const uint16_t who = bc.partner ? PARTNER : LEAD;
        r.setRam16({
            {0x70, who},
            {0x1973, bc.cameraY},
            {0x075C, bc.scene},
            {FREEZE_MASK, 0},
            {REQUEST_SEEN, UNSEEN},
            {who + POS_Y, bc.posY},
            {who + STATE, bc.state},
            {who + CLASS, 0x0044},
            {who + 0x1C, 0x0000},  // no flagged cell for the ground-flag request
            {who + 0x62, bc.motionFlags},
        });
        ASSERT_TRUE(r.call(BELOW_VIEW, false));
        EXPECT_EQ(r.ram16(REQUEST_SEEN), bc.request);
        EXPECT_EQ(r.ram16(FREEZE_MASK), bc.freeze);
        EXPECT_EQ(r.ram16(who + STATE), bc.partner ? STANDARD_STATE : bc.state);
        EXPECT_EQ(r.ram16(who + CLASS), bc.partner ? 0 : 0x0044);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, BelowView, testing::ValuesIn(kBelow), pagerig::caseName<BelowCase>);

// ---------------------------------------------------------------------------
// The ground walk of the swap request: DP $5E signed steps from DP $88/$8A,
// one probe per step through the probe of the other page and the map probe
// (here a stub that returns the raw word at $0300). The new Y is raw + 1; a
// step fails on a raw value with bit 15 set or a Y outside [-8, 8) of the
// previous one.

constexpr uint32_t WALK = 0xB89B7B;

void walkImage(Rig& r) {
  r.poke16({
      {0xB89B80, 0xFFFF},  // count complement
      {0xB89B86, 0xFFF0},  // step to the left
      {0xB89B8D, 0x0010},  // step to the right
      {0xB89BA1, 0x0000},  // no ground: raw value negative
      {0xB89BA6, 0x0000},  // height: (raw EOR 0) + 0 + 1
      {0xB89BAA, 0x0000},
      {0xB89BB2, 0x0008},  // the height window
      {0xB89BB5, 0x0010},
      {0xB8C951, 0x0008},  // the probe's X offset
  });
  // bg_probe_map: LDA $0300, RTL
  r.poke8(0xB7C766, 0xAD);
  r.poke16(0xB7C767, 0x0300);
  r.poke8(0xB7C769, RTL);
}

struct WalkCase {
  const char* name;
  uint16_t count;
  uint16_t startY;
  uint16_t raw;
  bool fails;
  uint16_t endX;
  uint16_t endY;
};

const WalkCase kWalks[] = {
    {"three steps right on level ground", 3, 0x0101, 0x0100, false, 0x0230, 0x0101},
    {"two steps left", 0xFFFE, 0x0101, 0x0100, false, 0x01E0, 0x0101},
    {"a rise of seven passes", 1, 0x0101, 0x0107, false, 0x0210, 0x0108},
    {"a rise of eight fails", 1, 0x0101, 0x0108, true, 0x0210, 0x0101},
    {"no ground fails at once", 4, 0x0101, 0x8000, true, 0x0210, 0x0101},
};

class GroundWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(GroundWalk, StepsUntilTheGroundEnds) {
  const WalkCase& wc = GetParam();
  bothPaths(walkImage, [&](Rig& r) {
    pairCells(r);
    r.setRam16(0x0300, wc.raw);
    r.setRam16(0x5E, wc.count);
    r.setRam16(0x88, 0x0200);
    r.setRam16(0x8A, wc.startY);
    ASSERT_TRUE(r.call(WALK, false));
    EXPECT_EQ(r.cpu->c, wc.fails);
    EXPECT_EQ(r.ram16(0x88), wc.endX);
    EXPECT_EQ(r.ram16(0x8A), wc.endY);
    EXPECT_EQ(r.ram16(0x1A), static_cast<uint16_t>(wc.endX - 8));  // the probe X
    EXPECT_EQ(r.cpu->db, 0x80);  // the stub keeps the data bank
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, GroundWalk, testing::ValuesIn(kWalks), pagerig::caseName<WalkCase>);

// ---------------------------------------------------------------------------
// The touch rectangle: the touch routine (a stub that returns at once, so the
// rectangle is the one the test leaves in DP $D8-$DE) is called through the
// long pointer of the companion block; a short rectangle is tested on the
// first page and closed on the next, a tall one is tested by the second.

constexpr uint32_t RUN_TOUCH = 0xB8C793;
constexpr uint16_t TOUCHER = 0x1100;

struct TouchCase {
  const char* name;
  uint16_t left, top, right, bottom;
  uint16_t posX, posY;
  bool flipped;
  bool accept;  // what the request post answers
  bool contact;
  uint16_t paramX, paramY;  // $17CA, $17CC on contact
};

constexpr uint16_t UNTOUCHED = 0xEEEE;

const TouchCase kTouches[] = {
    {"the sum of the edges drops its carry", 0xC000, 0x00E0, 0xC000, 0x00F8, 0xC000, 0x0100, false, true, true,
     0x4000, 0x00E0},
    {"far right counts while facing right", 0x0240, 0x00E0, 0x0260, 0x00F8, 0x0200, 0x0100, false, true, true,
     0x0250, 0x00E0},
    {"far right is missed while facing left", 0x0240, 0x00E0, 0x0260, 0x00F8, 0x0200, 0x0100, true, true, false,
     UNTOUCHED, UNTOUCHED},
    {"near left counts", 0x01F0, 0x00E0, 0x01FE, 0x00F8, 0x0200, 0x0100, false, true, true, 0x01F7, 0x00E0},
    {"a rectangle below the player is missed", 0x01F0, 0x00F1, 0x0210, 0x0108, 0x0200, 0x0100, false, true, false,
     UNTOUCHED, UNTOUCHED},
    {"a refused request is no contact", 0x01F0, 0x00E0, 0x0210, 0x00F8, 0x0200, 0x0100, false, false, false,
     UNTOUCHED, UNTOUCHED},
    {"a tall rectangle passes the routine words on", 0x01F0, 0x00C0, 0x0210, 0x0100, 0x0200, 0x0100, false, true,
     true, 0xFF10, 0x00B8},
};

class TouchRecord : public testing::TestWithParam<TouchCase> {};

TEST_P(TouchRecord, PostsTheTouchAsARequest) {
  const TouchCase& tc = GetParam();
  bothPaths(
      [&](Rig& r) {
        r.poke8(0xB8FF10, RTL);  // the touch routine
        // player_post_request: accepts (carry clear) or refuses (carry set)
        r.poke8(0xB882B6, tc.accept ? CLC : SEC);
        r.poke8(0xB882B7, RTL);
        r.poke16(0xB8C7AD, 0x0020);  // tall from a height of $20
        for (uint32_t at : {0xB8C7BAu, 0xB8C81Du}) r.poke16(at, 0x0010);  // pos_y - $10 at or below top
        for (uint32_t at : {0xB8C7C1u, 0xB8C824u}) r.poke16(at, 0x0008);  // and - 8 above bottom
        for (uint32_t at : {0xB8C7D3u, 0xB8C836u}) r.poke16(at, 0x0020);  // far to the right
        for (uint32_t at : {0xB8C7E9u, 0xB8C84Cu}) r.poke16(at, 0xFFE0);  // far to the left
      },
      [&](Rig& r) {
        pairCells(r);
        r.setRam16({
            {LEAD + POS_X, tc.posX},
            {LEAD + POS_Y, tc.posY},
            {LEAD + ATTR, tc.flipped ? 0x4000 : 0x0000},
            {LEAD_BLOCK + 0x2A, 0xFF10},
            {LEAD_BLOCK + 0x2C, 0x00B8},
            {0xD8, tc.left},
            {0xDA, tc.top},
            {0xDC, tc.right},
            {0xDE, tc.bottom},
        });
        for (uint16_t a : {0x17C8, 0x17CA, 0x17CC, 0x17CE}) r.setRam16(a, UNTOUCHED);
        r.cpu->a = TOUCHER;
        r.cpu->y = LEAD_BLOCK;
        ASSERT_TRUE(r.call(RUN_TOUCH, false));
        EXPECT_EQ(r.cpu->c, tc.contact);
        EXPECT_EQ(r.ram16(0x78), TOUCHER);
        EXPECT_EQ(r.ram16(0x17CA), tc.paramX);
        EXPECT_EQ(r.ram16(0x17CC), tc.paramY);
        bool tall = static_cast<uint16_t>(tc.bottom - tc.top) >= 0x20;
        EXPECT_EQ(r.ram16(0x17CE), tc.contact && !tall ? TOUCHER : UNTOUCHED);
        EXPECT_EQ(r.ram16(0x17C8), tc.contact && tall ? TOUCHER : UNTOUCHED);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchRecord, testing::ValuesIn(kTouches), pagerig::caseName<TouchCase>);

// ---------------------------------------------------------------------------
// The fall start of a player on foot that carries nothing: blocked by a
// script flag; started when the terrain step found no ground (bit 15) or
// ground at least $10 below pos_y; a ground Y above pos_y (the unsigned test)
// or nearer keeps the state.

constexpr uint32_t START_FALL_IF = 0xB8CBB2;
constexpr uint16_t FALL_STATE = 0x0021;

void fallImage(Rig& r) {
  r.poke16(0xB8CBB7, 0x0100);  // the script flag that blocks it
  r.poke16(0xB8CBC6, 0x0010);
  r.poke16(0xB8CBE2, FALL_STATE);
  r.poke16(0xB8CBE7, 0x0200);
  r.poke8(0xB8E198, RTL);  // player_load_vel_y_cap
  r.poke8(0xB8E15A, RTL);  // player_load_accel_y
  r.poke8(0xB9A009, RTL);  // script_start_player
}

struct FallCase {
  const char* name;
  uint16_t scriptFlags;
  uint16_t ground;
  bool falls;
};

const FallCase kFalls[] = {
    {"no ground starts the fall", 0x0000, 0x8000, true},
    {"the script flag blocks it", 0x0100, 0x8000, false},
    {"ground above the player keeps it", 0x0000, 0x00FF, false},
    {"ground fifteen below keeps it", 0x0000, 0x010F, false},
    {"ground sixteen below starts it", 0x0000, 0x0110, true},
};

class FallStart : public testing::TestWithParam<FallCase> {};

TEST_P(FallStart, StartsOnlyWithoutNearGround) {
  const FallCase& fc = GetParam();
  bothPaths(fallImage, [&](Rig& r) {
    pairCells(r);
    r.setRam16({
        {0x7E, 0},
        {CARRIED, 0},
        {LEAD + SCRIPT_FLAGS, fc.scriptFlags},
        {LEAD + FIELD_18, fc.ground},
        {LEAD + POS_Y, 0x0100},
        {LEAD + STATE, 0x0005},
        {LEAD + VEL_Y, 0x0040},
        {LEAD + TARGET_VEL_Y, 0x0033},
        {LEAD + CLASS, 0x0044},
    });
    ASSERT_TRUE(r.call(START_FALL_IF, false));
    EXPECT_EQ(r.ram16(LEAD + STATE), fc.falls ? FALL_STATE : 0x0005);
    EXPECT_EQ(r.ram16(LEAD + VEL_Y), fc.falls ? 0x0200 : 0x0040);
    EXPECT_EQ(r.ram16(LEAD + TARGET_VEL_Y), fc.falls ? 0 : 0x0033);
    EXPECT_EQ(r.ram16(LEAD + CLASS), 0x0044);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, FallStart, testing::ValuesIn(kFalls), pagerig::caseName<FallCase>);

// ---------------------------------------------------------------------------
// Request handlers. The player reset acts on the lead when $17CC names it and
// on the partner for any other value; each side settles the other by a flag
// test. The command-list request ends on the next page: its list returns to
// the RTL at $B8:9C00. Neither finds a carry to cancel or release.

constexpr uint32_t REQ_RESET = 0xB898ED;
constexpr uint32_t REQ_PARAM_LIST = 0xB89BEA;
constexpr uint16_t ANCHOR_X = 0x5C;
constexpr uint16_t LEAD_STATE = 0x0041, PARTNER_STATE = 0x0042, LEAD_STATE_2 = 0x0043, RESTART_CLASS = 0x0055;

void requestImage(Rig& r) {
  r.poke16({
      {0xB898BD, 0x0000},  // the partner's state attribute mask: never carried
      {0xB89917, PARTNER_STATE},
      {0xB8991E, 0x0004},  // the partner's class bit that wakes the lead
      {0xB89927, LEAD_STATE_2},
      {0xB89938, 0x0020},  // glide steps
      {0xB8993F, LEAD_STATE},
      {0xB89947, 0x0100},  // the state_flags bit that restarts the partner
      {0xB89952, 0x0007},  // the partner state that is left alone
      {0xB89957, RESTART_CLASS},
      {0xB89BF6, LEAD_STATE},
  });
  r.poke8(0xB9A009, RTL);  // script_start_player
  r.poke8(0xB8B946, RTS);  // player_restart_on_trail
  // player_run_command_list: STA $0310, RTS
  r.poke8(0xB8F39B, 0x8D);
  r.poke16(0xB8F39C, 0x0310);
  r.poke8(0xB8F39E, RTS);
}

struct ResetCase {
  const char* name;
  uint16_t named;  // $17CC
  uint16_t flags;  // state_flags
  uint16_t partnerClass;
  uint16_t partnerState;
  uint16_t leadStateAfter, partnerStateAfter, partnerClassAfter;
  uint16_t anchored;  // the record whose anchor takes $17CA
  bool glide;
};

const ResetCase kResets[] = {
    {"the lead without the flag", LEAD, 0x0000, 0x0000, 0x0009, LEAD_STATE, 0x0009, 0x0000, LEAD, false},
    {"the lead with the flag restarts the partner", LEAD, 0x0100, 0x0000, 0x0009, LEAD_STATE, 0x0009,
     RESTART_CLASS, LEAD, false},
    {"the lead with the flag leaves a partner in state 7", LEAD, 0x0100, 0x0000, 0x0007, LEAD_STATE, 0x0007,
     0x0000, LEAD, false},
    {"zero names the partner", 0x0000, 0x0100, 0x0000, 0x0009, 0x0001, PARTNER_STATE, 0x0000, PARTNER, false},
    {"the partner with its class bit wakes the lead", PARTNER, 0x0000, 0x0004, 0x0009, LEAD_STATE_2,
     PARTNER_STATE, 0x0004, PARTNER, true},
};

class ResetPlayer : public testing::TestWithParam<ResetCase> {};

TEST_P(ResetPlayer, SettlesTheOtherPlayer) {
  const ResetCase& rc = GetParam();
  bothPaths(requestImage, [&](Rig& r) {
    pairCells(r);
    r.setRam16({
        {CARRIED, 0},
        {0x05AF, rc.flags},
        {0x17CA, 0x0ABC},
        {0x17CC, rc.named},
        {LEAD + STATE, 0x0001},
        {LEAD + CLASS, 0x0000},
        {PARTNER + STATE, rc.partnerState},
        {PARTNER + CLASS, rc.partnerClass},
        {0x1929, 0x7777},
        {0x192B, 0x7777},
        {0x04AA, 0x1111},
        {0x04AE, 0x2222},
    });
    ASSERT_TRUE(r.call(REQ_RESET, true));
    pagerig::expectRam16(r, {
        {LEAD + STATE, rc.leadStateAfter},
        {PARTNER + STATE, rc.partnerStateAfter},
        {PARTNER + CLASS, rc.partnerClassAfter},
        {rc.anchored + ANCHOR_X, 0x0ABC},
        {0x04AA, 0},
        {0x04AE, 0},
        {0x1929, rc.glide ? 0x0000 : 0x7777},
        {0x192B, rc.glide ? 0x0020 : 0x7777},
    });
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetPlayer, testing::ValuesIn(kResets), pagerig::caseName<ResetCase>);

TEST(ParamCommandList, ReturnsThroughTheNextPage) {
  bothPaths(requestImage, [&](Rig& r) {
    pairCells(r);
    r.setRam16(CARRIED, 0);
    r.setRam16(0x17CA, 0x0006);
    r.setRam16(LEAD + STATE, 0x0001);
    r.setRam16(0x70, PARTNER);
    ASSERT_TRUE(r.call(REQ_PARAM_LIST, true));
    EXPECT_EQ(r.ram16(LEAD + STATE), LEAD_STATE);
    EXPECT_EQ(r.ram16(0x0310), 0x0006);  // the list number the list runner got
    EXPECT_EQ(r.ram16(0x70), LEAD);      // the lead selected
    EXPECT_EQ(r.cpu->sp, 0x1FF0);        // the RTL at $9C00 took the handler's return
  });
}

}  // namespace
}  // namespace preq
