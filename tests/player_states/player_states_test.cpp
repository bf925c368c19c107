// Player-state and lower bank $B2 behaviour routines on the synthetic image:
// each case runs in the interpreter and through the page functions, which
// must end in the same machine state, and the results the routines state are
// checked on both.

#include <gtest/gtest.h>

#include "cpu.h"
#include "ps_rig.h"

namespace ps {

namespace {

constexpr uint16_t LEAD = 0x0A00;
constexpr uint16_t PARTNER = 0x0C00;
constexpr uint16_t OTHER = 0x0E00;
constexpr uint16_t BLOCK = 0x0B00;

// The lead and the partner as the pair pointers name them.
void players(Rig& r) { r.setRam16({{0x04F9, LEAD}, {0x04FD, PARTNER}}); }
// The object continuation vector into the rig's stop of bank $B8.
void continueToStop(Rig& r) { r.setRam16({{0x04F5, ps::STOP}, {0x04F7, 0x00B8}}); }

// ---- player_apply_gravity: the sign test comes before the cap ----

struct Gravity {
  uint16_t vel, accel, cap, want;
};

TEST(PlayerGravity, NegativeSumSkipsTheCapAndTheCapIsUnsigned) {
  const Gravity cases[] = {
      {0x7F00, 0x0200, 0x0400, 0x8100},  // passes $7FFF: negative, stored without the cap
      {0x0100, 0x0100, 0x0200, 0x0200},  // equal to the cap: the cap
      {0x0100, 0x0050, 0x0200, 0x0150},  // below the cap
      {0x0300, 0x0100, 0x0200, 0x0200},  // above the cap
      {0x0300, 0x0100, 0x8000, 0x0400},  // a cap of $8000 or more never limits
      {0xFF00, 0x0080, 0x0200, 0xFF80},  // still rising
  };
  bothPaths([&](Rig& r) {
    for (const Gravity& c : cases) {
      SCOPED_TRACE(c.vel);
      r.setRam16(0x70, LEAD);
      r.setRam16(0x72, BLOCK);
      r.setRam16(LEAD + 0x2E, c.vel);
      r.setRam16(BLOCK + 0x08, c.accel);
      r.setRam16(BLOCK + 0x0A, c.cap);
      ASSERT_TRUE(r.call(0xB8A035, false));
      EXPECT_EQ(r.ram16(LEAD + 0x2E), c.want);
    }
  });
}

// ---- player_mul_div_signed: 8-bit index and accumulator sections ----

struct MulDiv {
  uint16_t a, x, y, want;
};

TEST(PlayerMulDiv, ScalesThroughTheHardwareWithModeSwitches) {
  const MulDiv cases[] = {
      {100, 3, 4, 75},
      {uint16_t(-100), 3, 4, uint16_t(-75)},  // negated before and after
      {0x0300, 3, 4, 0x0240},                 // two normalising shifts, shifted back
      {0x0040, 0x0105, 0x0208, 0x0028},       // only the low bytes reach the hardware
  };
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB8BA6B, 0xFFFF);  // AND mask
        r.poke16(0xB8BA70, 0xFFFF);  // EOR before
        r.poke16(0xB8BA78, 0xFFFF);  // EOR after
        r.poke8(0xB8BA80, 0x00);     // start of the shift count
        r.poke16(0xB8BA82, 0x0100);  // normalising bound
      },
      [&](Rig& r) {
        for (const MulDiv& c : cases) {
          SCOPED_TRACE(c.a);
          r.cpu->a = c.a;
          r.cpu->x = c.x;
          r.cpu->y = c.y;
          ASSERT_TRUE(r.call(0xB8BA6A, true));
          EXPECT_EQ(r.cpu->a, c.want);
          EXPECT_FALSE(r.cpu->xf) << "returns with 16-bit index registers";
          EXPECT_FALSE(r.cpu->mf);
        }
      });
}

// ---- obj_player_pair_handler: block choice, state table, draw orders ----

struct Pair {
  uint16_t record, leadY, partnerY, wantBlock;
};

TEST(PlayerPairHandler, DispatchesThroughItsTableAndSwapsTheDrawOrders) {
  const Pair cases[] = {
      {LEAD, 0x0080, 0x0090, 0x1000},     // the lead's block
      {PARTNER, 0x0090, 0x0080, 0x1100},  // the partner's
      {OTHER, 0x0080, 0x0080, 0x1100},    // any other record: the partner's; equal heights
  };
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB2BFBA, 0xBFDF);  // state 1: the state without work
        r.poke8(0xB9E000, 0x6B);     // motion_run: RTL
        r.poke8(0xB9A00C, 0x6B);     // script_step_keep_state: RTL
      },
      [&](Rig& r) {
        for (const Pair& c : cases) {
          SCOPED_TRACE(c.record);
          players(r);
          continueToStop(r);
          r.setRam16({
              {0x04FB, 0x1000},
              {0x04FF, 0x1100},
              {0x70, c.record},
              {LEAD + 0x16, c.leadY},
              {PARTNER + 0x16, c.partnerY},
              {LEAD + 0x0E, 0x1111},
              {PARTNER + 0x0E, 0x2222},
          });
          r.cpu->y = c.record;
          r.cpu->x = 2;
          ASSERT_TRUE(r.call(0xB2BF9A, true));
          EXPECT_EQ(r.ram16(0x72), c.wantBlock);
          EXPECT_EQ(r.ram16(LEAD + 0x0E), 0x2222);
          EXPECT_EQ(r.ram16(PARTNER + 0x0E), 0x1111);
        }
      });
}

// ---- obj_entry_region_contains: minimum inside, maximum outside ----

struct Region {
  uint16_t x, y;
  bool inside;
};

TEST(EntryRegion, MinimumBoundsAreInsideAndMaximumBoundsOutside) {
  const Region cases[] = {
      {0x0110, 0x0080, true},   // X min and Y min (pos_x - field_52)
      {0x020F, 0x00FF, true},   // one below both maximums
      {0x0210, 0x0090, false},  // X max
      {0x0150, 0x0100, false},  // Y max
      {0x0008, 0x0090, false},  // pos_x - field_52 wraps below 0
  };
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB2C7BC, 0x0100);  // X min
        r.poke16(0xB2C7BE, 0x0080);  // Y min
        r.poke16(0xB2C7C0, 0x0200);  // X max
        r.poke16(0xB2C7C2, 0x0100);  // Y max
      },
      [&](Rig& r) {
        for (const Region& c : cases) {
          SCOPED_TRACE(c.x);
          r.setRam16(OTHER + 0x12, c.x);
          r.setRam16(OTHER + 0x16, c.y);
          r.setRam16(OTHER + 0x52, 0x0010);
          r.cpu->x = 0;
          r.cpu->y = OTHER;
          ASSERT_TRUE(r.call(0xB2C70E, false));
          EXPECT_EQ(r.cpu->c, !c.inside);
        }
      });
}

// ---- player_clamp_to_view_x: the two bounds and the stop of the speed ----

struct Clamp {
  uint16_t x, vel, wantX;
  bool stopped;
};

TEST(PlayerViewClamp, LeftBoundIsOutsideRightBoundInside) {
  // camera $0200: left bound $0210, right bound $0310
  const Clamp cases[] = {
      {0x0210, 0xFF00, 0x0210, true},   // at the left bound: stored, a leftward speed stopped
      {0x0200, 0x0100, 0x0210, false},  // left of it moving right: moved, speed kept
      {0x0310, 0x0100, 0x0310, false},  // at the right bound: inside
      {0x0311, 0x0000, 0x0310, true},   // beyond it: a speed of 0 counts as not negative
      {0x0400, 0xFF00, 0x0310, false},  // beyond it moving left: speed kept
  };
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB8B730, 0x0010);  // left offset
        r.poke16(0xB8B742, 0x0100);  // width
      },
      [&](Rig& r) {
        for (const Clamp& c : cases) {
          SCOPED_TRACE(c.x);
          r.setRam16(0x70, LEAD);
          r.setRam16(0x196D, 0x0200);
          r.setRam16(LEAD + 0x12, c.x);
          r.setRam16(LEAD + 0x2A, c.vel);
          r.setRam16(LEAD + 0x30, 0x1234);
          ASSERT_TRUE(r.call(0xB8B729, false));
          EXPECT_EQ(r.ram16(LEAD + 0x12), c.wantX);
          EXPECT_EQ(r.ram16(LEAD + 0x2A), c.stopped ? 0 : c.vel);
          EXPECT_EQ(r.ram16(LEAD + 0x30), c.stopped ? 0 : 0x1234);
        }
      });
}

// ---- player_span_move_clamp: span ends, the zone drift and the X move ----

struct Span {
  uint16_t x, vel, zoneOn;
  bool carry;
  uint16_t wantX, wantSide, wantDrift;
  bool stopped;
};

TEST(PlayerSpanClamp, EndsAreInsideAndADriftKeepsTheSpeedsAtAClamp) {
  // span $0100..$0200 from the cell probe; pos_y $0080; zones in bank $FF at
  // $C000: +0 Y, +2 X, +4 drift, stride 6
  constexpr uint16_t KEEP = 0xFFFF;
  const Span cases[] = {
      {0x0100, 0x0000, 0, true, 0x0100, KEEP, 0x0000, false},    // at the left end: nothing clamped
      {0x0150, 0x0000, 0, true, 0x0150, KEEP, 0x0000, false},    // inside
      {0x0200, 0x0000, 0, true, 0x0200, KEEP, 0x0000, false},    // at the right end: inside
      {0x00F0, 0x0000, 0, false, 0x0100, 0x0011, 0x0000, true},  // left of the span: stopped
      {0x0200, 0x0100, 0, false, 0x0200, 0x0022, 0x0000, true},  // moved past the right end: stopped
      {0x0240, 0x0100, 1, true, 0x0200, 0x0022, 0x0040, false},  // zone X equal: its drift, speeds kept
      {0x0230, 0x0100, 1, true, 0x0200, 0x0022, 0x0020, false},  // left of the zone: the default drift
  };
  bothPaths(
      [](Rig& r) {
        r.poke8(0xB8C959, 0x60);     // player_probe_cell_span: RTS (DP $3A/$3C set by the case)
        r.poke16({
            {0xB8A49C, 0x0004},  // field_1c flag
            {0xB8A4A1, 0x0011},  // left side code
            {0xB8A4AC, 0x0022},  // right side code
            {0xB8A4CD, 0x0001},  // $0777 zone enable mask
            {0xB8A4D4, 0x0000},  // group of the compared area
            {0xB8A4D7, 0x0005},  // compared area
            {0xB8A4F8, 0x0006},  // stride
            {0xB8A50D, 0x0020},  // default drift
            {0xFFB3E1, 0xC000},  // the group's first zone
        });
        const uint16_t zones[] = {0x0070, 0x0000, 0x0011, 0x0080, 0x0240, 0x0040, 0x0090, 0x0000, 0x0033};
        for (int i = 0; i < 9; i++) r.poke16(0xFFC000 + 2 * i, zones[i]);
      },
      [&](Rig& r) {
        for (const Span& c : cases) {
          SCOPED_TRACE(c.x);
          r.setRam16({
              {0x70, LEAD},
              {0xC0, 0x0005},
              {0x0777, c.zoneOn},
              {0x0507, 0x1234},
              {0x3A, 0x0100},
              {0x3C, 0x0200},
              {LEAD + 0x10, 0x00CD},  // field_10 and a zero fraction byte
              {LEAD + 0x12, c.x},
              {LEAD + 0x16, 0x0080},
              {LEAD + 0x1C, 0x0000},
              {LEAD + 0x2A, c.vel},
              {LEAD + 0x30, 0x0300},
              {LEAD + 0x5C, KEEP},
          });
          ASSERT_TRUE(r.call(0xB8A493, false));
          EXPECT_EQ(r.cpu->c, c.carry);
          EXPECT_EQ(r.ram16(LEAD + 0x12), c.wantX);
          EXPECT_EQ(r.ram16(LEAD + 0x5C), c.wantSide);
          EXPECT_EQ(r.ram16(LEAD + 0x36), c.wantDrift);
          EXPECT_EQ(r.ram16(LEAD + 0x54), c.x) << "prev_x is the position before the move";
          EXPECT_EQ(r.ram16(LEAD + 0x1C), 0x0004);
          const bool clamped = c.wantSide != KEEP;
          EXPECT_EQ(r.ram16(LEAD + 0x10), clamped ? 0 : 0x00CD);
          EXPECT_EQ(r.ram16(0x0507), clamped ? 0 : c.wantDrift);
          EXPECT_EQ(r.ram16(LEAD + 0x2A), c.stopped ? 0 : c.vel);
          EXPECT_EQ(r.ram16(LEAD + 0x30), c.stopped ? 0 : 0x0300);
        }
      });
}

}  // namespace

namespace {

// ---- obj_entry_walk_partner_follow: the trail shift by block move ----

TEST(EntryWalkFollow, BlockMoveShiftsTheTrailAndThePartnerTakesTheOldestRecord) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB2C567, 0x0005);  // lead state that may stand still
        r.poke16(0xB2C571, 0xA25E);  // source: the second record
        r.poke16(0xB2C574, 0xA258);  // destination: the oldest
        r.poke16(0xB2C577, 0x00EF);  // count: 240 bytes
        r.poke16(0xB2C586, 0x0006);  // lead state that keeps the newest x word
        r.poke16(0xB2C58B, 0x0000);
        r.poke8(0xB9A00C, 0x6B);     // script_step_keep_state: RTL
      },
      [](Rig& r) {
        players(r);
        continueToStop(r);
        r.setRam16(LEAD + 0x38, 0x0006);
        for (uint16_t i = 0; i < 0xF6; i += 2) r.setRam16(0xA258 + i, uint16_t(0x4000 + i));
        ASSERT_TRUE(r.call(0xB2C561, true));
        EXPECT_EQ(r.ram16(PARTNER + 0x12), 0x4008);  // x of the record that was second
        EXPECT_EQ(r.ram16(PARTNER + 0x60), 0x4006);
        EXPECT_EQ(r.ram16(PARTNER + 0x16), 0x400A);
        EXPECT_EQ(r.ram16(0xA346), 0x40F4);  // the newest record moved down by one
        EXPECT_EQ(r.cpu->db, 0x80) << "the data bank is restored after the move";
      });
}

// ---- player_test_rising_above_level: the branch to the next instruction ----

TEST(PlayerRisingTest, ZeroDisplacementBranchKeepsBothPathsInStep) {
  const uint16_t levels[] = {0x0100, 0x0080, 0x0050};  // carry set, equal, carry clear
  bothPaths([&](Rig& r) {
    for (uint16_t level : levels) {
      SCOPED_TRACE(level);
      r.setRam16(0x70, LEAD);
      r.setRam16(LEAD + 0x2E, 0xFF00);  // rising
      r.setRam16(LEAD + 0x16, 0x0080);
      r.setRam16(0x050F, level);
      ASSERT_TRUE(r.call(0xB8A8D2, false));
      EXPECT_EQ(r.cpu->c, level >= 0x0080);
    }
  });
}

}  // namespace

namespace {

// ---- obj_phase_step_to_terrain: the first take, the slow and the fast path ----

struct Phase {
  const char* what;
  uint16_t phase, target4a, field1a, velY, timer;
  uint16_t wantPhase, want4a, wantTimer;
  bool scratchWritten;  // DP $1A gets the target on every path but the first take
};

TEST(PhaseStep, FirstTakeTimerRunOutAndTheTwoStepsOfTheFastPath) {
  // The terrain flags select the target $0010; timer reloads $0030 / $0020.
  const Phase cases[] = {
      {"first take", 0x8000, 0x0003, 0x0000, 0x0000, 0x0005, 0x0010, 0x0003, 0x0020, false},
      {"slow, timer 0 runs out", 0x0005, 0x0000, 0x0000, 0x0000, 0x0000, 0x0006, 0x0010, 0x0020, true},
      {"slow, timer $8000 does not", 0x0005, 0x0000, 0x0000, 0x0000, 0x8000, 0x0005, 0x0010, 0x7FFF, true},
      {"slow, middle difference", 0x000B, 0x0000, 0x0000, 0x0000, 0x0007, 0x000C, 0x0010, 0x0020, true},
      {"fast, rising: two steps to the old target", 0x0005, 0x0007, 0x0001, 0xFF00, 0x0009, 0x0007, 0x0007,
       0x0020, true},
      {"fast, field_1a at its bound: frames only", 0x0005, 0x0007, 0x0100, 0x0000, 0x0009, 0x0005, 0x0007,
       0x0000, true},
  };
  bothPaths(
      [](Rig& r) {
        r.poke16({
            {0xB2B956, 0x000E},  // field_1c mask
            {0xB2B959, 0x0008},  // bound of the low index bit
            {0xB2B961, 0x00FF},  // target mask
            {0xB2B9D9, 0x0010},  // phase_target_table word 0
            {0xB2B976, 0x0100},  // fast path: field_1a bound
            {0xB2B982, 0x0008},  // fast path: difference bound
            {0xB2B993, 0x0004},  // slow path: first difference bound
            {0xB2B998, 0x0008},  // slow path: second difference bound
            {0xB2B9B5, 0x0002},  // timer reload: field_1a bound
            {0xB2B9B8, 0x0030},
            {0xB2B9BD, 0x0020},
            {0xB2B9CB, 0x0100},  // frame base
            {0xB2B9D3, 0x0002},  // frame offset of linked record A
        });
      },
      [&](Rig& r) {
        for (const Phase& c : cases) {
          SCOPED_TRACE(c.what);
          r.setRam16({
              {0x70, OTHER},
              {0x1A, 0x5A5A},
              {OTHER + 0x1C, 0x0000},
              {OTHER + 0x40, c.phase},
              {OTHER + 0x4A, c.target4a},
              {OTHER + 0x1A, c.field1a},
              {OTHER + 0x2E, c.velY},
              {OTHER + 0x44, c.timer},
              {OTHER + 0x5C, 0x0D00},
          });
          ASSERT_TRUE(r.call(0xB2B94F, false));
          EXPECT_EQ(r.ram16(OTHER + 0x40), c.wantPhase);
          EXPECT_EQ(r.ram16(OTHER + 0x4A), c.want4a);
          EXPECT_EQ(r.ram16(OTHER + 0x44), c.wantTimer);
          EXPECT_EQ(r.ram16(0x1A), c.scratchWritten ? 0x0010 : 0x5A5A);
          const uint16_t frame = uint16_t(5 * c.wantPhase + 0x0100);
          EXPECT_EQ(r.ram16(OTHER + 0x24), frame);
          EXPECT_EQ(r.ram16(0x0D24), uint16_t(frame + 2));
          EXPECT_EQ(r.cpu->db, 0xB2);
          EXPECT_EQ(r.cpu->y, 0x0D00);
        }
      });
}

// ---- obj_entry_walk_fall_to_edge: the edge test by direction ----

struct Edge {
  uint16_t record, velX, x;
  bool crossed;
};

TEST(EntryWalkFall, EdgeTestFollowsTheDirectionAndOnlyThePartnerEmits) {
  const Edge cases[] = {
      {PARTNER, 0xFF00, 0x00FF, true},   // moving left, past the edge
      {PARTNER, 0xFF00, 0x0100, false},  // moving left, on the edge: not yet
      {LEAD, 0x0000, 0x0100, true},      // standing takes the rightward test; the lead emits nothing
      {PARTNER, 0x0100, 0x00FF, false},  // moving right, short of the edge
      {PARTNER, 0x0100, 0x0100, true},   // moving right, on the edge
  };
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB2C229, 0x0020);  // vel_y step
        r.poke16(0xB2C238, 0x0009);  // state after the crossing
        r.poke16(0xB2C24F, 0x0004);  // entry_walk_flags bit cleared by the partner
        r.poke8(0xB9A000, 0x6B);     // script_start: RTL
        r.pokeBytes(0xB48012, {0x8D, 0x02, 0x03, 0x6B});  // mode_entry_emit: STA $0302, RTL
      },
      [&](Rig& r) {
        for (const Edge& c : cases) {
          SCOPED_TRACE(c.x + (c.velX << 16) + (c.record == LEAD ? 1ull << 32 : 0));
          const bool emits = c.crossed && c.record == PARTNER;
          players(r);
          r.setRam16({
              {0x05FB, 0x0007},
              {0x0302, 0x0000},
              {0x70, c.record},
              {c.record + 0x38, 0x0003},
              {c.record + 0x2E, 0x0100},
              {c.record + 0x2A, c.velX},
              {c.record + 0x12, c.x},
              {c.record + 0x4C, 0x0100},  // the edge
              {c.record + 0x4E, 0x00E5},  // entry code
          });
          r.cpu->y = c.record;
          ASSERT_TRUE(r.call(0xB2C224, false));
          EXPECT_EQ(r.ram16(c.record + 0x2E), 0x0120);
          EXPECT_EQ(r.ram16(c.record + 0x38), c.crossed ? 0x0009 : 0x0003);
          EXPECT_EQ(r.ram16(0x0302), emits ? 0x00E5 : 0x0000);
          EXPECT_EQ(r.ram16(0x05FB), emits ? 0x0003 : 0x0007);
        }
      });
}

// ---- obj_entry_walk_partner_follow through the handler: no motion step ----

TEST(EntryWalkFollow, BothPathsDropTheReturnAddressAndSkipTheMotionStep) {
  struct Follow {
    uint16_t oldestX;
    bool ends;
  };
  const Follow cases[] = {{0x1234, false}, {0x0000, true}};
  bothPaths(
      [](Rig& r) {
        r.poke16({
            {0xB2C0B0, 0xC561},  // state 1 of the walk handler: the partner follows
            {0xB2C567, 0x0005},  // lead state that may stand still
            {0xB2C571, 0xA25E},  // source: the second record
            {0xB2C574, 0xA258},  // destination: the oldest
            {0xB2C577, 0x0005},  // count: one record
            {0xB2C586, 0x0006},  // lead state that keeps the newest x word
            {0xB2C5AD, 0x0102},  // partner motion type at the end
            {0xB2C5B3, 0x0007},  // partner state at the end
            {0xB2C5BD, 0x0010},  // motion_anchor_x step
        });
        r.pokeBytes(0xB9E000, {0xA9, 0x01, 0x00, 0x0C, 0x00, 0x03, 0x6B});  // TSB $0300, RTL
        r.poke8(0xB9A00C, 0x6B);  // script_step_keep_state: RTL
      },
      [&](Rig& r) {
        for (const Follow& c : cases) {
          SCOPED_TRACE(c.oldestX);
          players(r);
          continueToStop(r);
          r.setRam16({
              {0x05FB, 0x0000},
              {0x0300, 0x0000},
              {0x70, PARTNER},
              {LEAD + 0x38, 0x0006},
              {PARTNER + 0x38, 0x0002},
              {PARTNER + 0x5A, 0x0000},
              {PARTNER + 0x5C, 0x0100},
              {PARTNER + 0x12, 0x0050},
              {0xA25E, 0x4444},
              {0xA260, c.oldestX},
              {0xA262, 0x5555},
          });
          const uint16_t sp = r.cpu->sp;
          r.cpu->y = PARTNER;
          r.cpu->x = 2;
          ASSERT_TRUE(r.call(0xB2C08E, true));
          EXPECT_EQ(r.ram16(0x0300), 0x0000) << "the handler's motion step ran";
          EXPECT_EQ(r.cpu->sp, uint16_t(sp - 3)) << "only the caller's long return address is left";
          EXPECT_EQ(r.cpu->db, 0x80);
          EXPECT_EQ(r.ram16(PARTNER + 0x12), c.ends ? 0x0050 : 0x1234);
          EXPECT_EQ(r.ram16(PARTNER + 0x38), c.ends ? 0x0007 : 0x0002);
          EXPECT_EQ(r.ram16(PARTNER + 0x5A), c.ends ? 0x0102 : 0x0000);
          EXPECT_EQ(r.ram16(PARTNER + 0x5C), c.ends ? 0x0110 : 0x0100);
          if (!c.ends) {
            EXPECT_EQ(r.ram16(PARTNER + 0x60), 0x4444);
            EXPECT_EQ(r.ram16(PARTNER + 0x16), 0x5555);
          }
        }
      });
}

}  // namespace

}  // namespace ps
