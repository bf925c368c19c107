// Player-object events of bank $B8 on a synthetic image assembled from their
// listings: the request post and its priority rule, the request run through
// the request table, the straight trail path with its divide step (an 8-bit
// stretch in the middle) and the command-list dispatch. Each case runs in the
// interpreter and through the page functions and must end in the same
// machine state on both, with the results the routines promise.

#include <gtest/gtest.h>

#include "cpu.h"
#include "pev_rig.h"
#include "snes.h"

namespace pev {

namespace {

constexpr uint16_t LEAD = 0x1000;
constexpr uint16_t PARTNER = 0x1080;
constexpr uint16_t POSTER = 0x1200;

constexpr uint32_t POST = 0xB882B6;
constexpr uint32_t RUN = 0xB882E6;

// Cells.
constexpr uint16_t REQUEST = 0x17C6;
constexpr uint16_t REQUEST_OBJECT = 0x17C8;
constexpr uint16_t STATE_FLAGS = 0x05AF;
constexpr uint16_t BRIGHTNESS = 0x04EC;

void pairPointers(Rig& r) {
  r.setRam16(0x04F9, LEAD);
  r.setRam16(0x04FD, PARTNER);
  r.setRam16(0x70, POSTER);
}

// The priority rule's constants: urgent from 20 on; lower numbers need the
// lead's masked attribute below $10. The lead's state 2 has its attribute
// word at $B8:A193 + 8.
void postImage(Rig& r, uint16_t attr) {
  r.poke16(0xB882BE, 20);
  r.poke16(0xB882D1, 0x00FF);
  r.poke16(0xB882D4, 0x0010);
  r.poke16(0xB8A19B, attr);
}

struct PostCase {
  const char* name;
  uint16_t pending;
  uint16_t number;
  uint16_t attr;
  bool accepted;
};

const PostCase kPosts[] = {
    {"zero is never accepted", 0, 0, 0x0000, false},
    {"the pending number itself is refused", 5, 5, 0x0000, false},
    {"a lower number is refused", 5, 4, 0x0000, false},
    {"a higher number replaces the pending one", 5, 6, 0x000F, true},
    {"the attribute at the limit refuses", 0, 3, 0x0010, false},
    {"the mask hides the high attribute bits", 0, 3, 0xFF0F, true},
    {"an urgent number enters whatever the lead does", 0, 20, 0x00FF, true},
    {"one below urgent obeys the rule", 0, 19, 0x00FF, false},
};

class PostRequest : public testing::TestWithParam<PostCase> {};

TEST_P(PostRequest, AcceptsByNumberAndLeadState) {
  const PostCase& pc = GetParam();
  bothPaths([&](Rig& r) { postImage(r, pc.attr); },
            [&](Rig& r) {
              pairPointers(r);
              r.setRam16(LEAD + 0x38, 2);
              r.setRam16(REQUEST, pc.pending);
              r.setRam16(REQUEST_OBJECT, 0x4321);
              r.cpu->a = pc.number;
              r.cpu->x = 0x1357;
              r.cpu->y = 0x2468;
              ASSERT_TRUE(r.call(POST, true));
              EXPECT_EQ(r.cpu->c, !pc.accepted);
              EXPECT_EQ(r.cpu->x, 0x1357);
              EXPECT_EQ(r.cpu->y, 0x2468);
              if (pc.accepted) {
                EXPECT_EQ(r.ram16(REQUEST), pc.number);
                EXPECT_EQ(r.ram16(REQUEST_OBJECT), POSTER);
                EXPECT_EQ(r.cpu->a, POSTER);
              } else {
                EXPECT_EQ(r.ram16(REQUEST), pc.pending);
                EXPECT_EQ(r.ram16(REQUEST_OBJECT), 0x4321);
                EXPECT_EQ(r.cpu->a, pc.number);
              }
            });
}

INSTANTIATE_TEST_SUITE_P(Cases, PostRequest, testing::ValuesIn(kPosts), pagerig::caseName<PostCase>);

// The run: request 2 names the pair reset, whose event bit is already set so
// that it ends without the brightness call. The area-change path stands in a
// stub that only returns.
void runImage(Rig& r) {
  r.poke16(0xB882EA, 0x0100);  // area-change bit of state_flags
  r.poke16(0xB88002, 0x8368);  // request 2: player_reset_pair_state
  r.poke16(0xB8836C, 0x0011);  // lead state
  r.poke16(0xB88376, 0x0022);  // partner state
  r.poke16(0xB8837B, 0x0040);  // event bit
  r.poke8(0xBB85C7, 0x6B);     // scene_area_start: RTL
}

struct RunCase {
  const char* name;
  uint16_t flags;
  uint16_t brightness;
  bool runs;
};

const RunCase kRuns[] = {
    {"runs_the_handler", 0x0040, 0x0000, true},
    {"runs_while_the_screen_is_lit", 0x0140, 0x000F, true},
    {"waits_while_the_area_changes", 0x0140, 0x0000, false},
};

class RunRequest : public testing::TestWithParam<RunCase> {};

TEST_P(RunRequest, TakesThePendingRequestOnce) {
  const RunCase& rc = GetParam();
  bothPaths(runImage, [&](Rig& r) {
    pairPointers(r);
    r.setRam16({
        {LEAD + 0x38, 0x0005},
        {LEAD + 0x5C, 0x7777},
        {PARTNER + 0x38, 0x0006},
        {STATE_FLAGS, rc.flags},
        {BRIGHTNESS, rc.brightness},
        {REQUEST, 2},
        {REQUEST_OBJECT, POSTER},
    });
    ASSERT_TRUE(r.call(RUN, true));
    EXPECT_EQ(r.ram16(REQUEST_OBJECT), POSTER);
    if (rc.runs) {
      EXPECT_EQ(r.ram16(REQUEST), 0);
      EXPECT_EQ(r.cpu->db, 0xB8);
      EXPECT_EQ(r.ram16(LEAD + 0x38), 0x0011);
      EXPECT_EQ(r.ram16(LEAD + 0x5C), 0x0000);
      EXPECT_EQ(r.ram16(PARTNER + 0x38), 0x0022);
    } else {
      EXPECT_EQ(r.ram16(REQUEST), 2);
      EXPECT_EQ(r.ram16(LEAD + 0x38), 0x0005);
      EXPECT_EQ(r.ram16(PARTNER + 0x38), 0x0006);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, RunRequest, testing::ValuesIn(kRuns), pagerig::caseName<RunCase>);

// A post and the run of the next walk together: a second, lower post in the
// same frame is refused, and the handler sees the first poster.
TEST(RequestMechanism, PostThenRunPutsThePlayersIntoTheirNewStates) {
  bothPaths(
      [](Rig& r) {
        postImage(r, 0x0000);
        runImage(r);
      },
      [](Rig& r) {
        pairPointers(r);
        r.setRam16(LEAD + 0x38, 2);
        r.setRam16(PARTNER + 0x38, 0x0006);
        r.setRam16(STATE_FLAGS, 0x0040);
        r.cpu->a = 2;
        ASSERT_TRUE(r.call(POST, true));
        EXPECT_FALSE(r.cpu->c);
        r.setRam16(0x70, 0x1300);
        r.cpu->a = 1;
        ASSERT_TRUE(r.call(POST, true));
        EXPECT_TRUE(r.cpu->c);
        ASSERT_TRUE(r.call(RUN, true));
        EXPECT_EQ(r.ram16(REQUEST), 0);
        EXPECT_EQ(r.ram16(REQUEST_OBJECT), POSTER);
        EXPECT_EQ(r.ram16(LEAD + 0x38), 0x0011);
        EXPECT_EQ(r.ram16(PARTNER + 0x38), 0x0022);
      });
}

// The straight path: 8 entries between the partner and the lead, the divide
// step running its divisor write with an 8-bit accumulator. A step whose top
// byte is 0 (Y constant 0) and a clamp above the distance.
void trailImage(Rig& r) {
  r.poke16({
      {0xB8F062, 0x0000},  // first index
      {0xB8F09A, 0x003E},  // ring mask
      {0xB8F0A8, 0x0004},  // state_flags bit
      {0xB8F0B1, 0xFFFF},  // magnitude
      {0xB8F0B8, 0xFFFF},  // negation
      {0xB8F0BE, 0x0100},  // clamp limit
      {0xB8F0C3, 0x00FF},  // clamp value
      {0xB8F0DA, 0x0000},  // top byte of a positive step
  });
}

struct TrailCase {
  const char* name;
  uint16_t from;
  uint16_t to;
  uint16_t expect[8];
};

const TrailCase kTrails[] = {
    {"forward", 100, 150, {100, 107, 114, 121, 128, 135, 142, 149}},
    {"backward", 150, 100, {150, 142, 135, 128, 121, 114, 107, 100}},
    {"standing", 80, 80, {80, 80, 80, 80, 80, 80, 80, 80}},
};

class TrailReset : public testing::TestWithParam<TrailCase> {};

TEST_P(TrailReset, WritesAStraightPathFromThePartnerToTheLead) {
  const TrailCase& tc = GetParam();
  bothPaths(trailImage, [&](Rig& r) {
    pairPointers(r);
    r.setRam16(PARTNER + 0x12, tc.from);
    r.setRam16(PARTNER + 0x16, 200);
    r.setRam16(LEAD + 0x12, tc.to);
    r.setRam16(LEAD + 0x16, 200);
    r.setRam16(0x1925, 0x0010);
    r.cpu->a = 8;
    r.cpu->x = 0x0033;
    r.cpu->y = 0x4444;
    ASSERT_TRUE(r.call(0xB8F028, true));
    for (int k = 0; k < 8; k++) {
      EXPECT_EQ(r.ram16(0x4080 + 2 * k), tc.expect[k]) << "entry " << k;
      EXPECT_EQ(r.ram16(0x40C0 + 2 * k), 200) << "entry " << k;
      EXPECT_EQ(r.ram16(0x4140 + 2 * k), 0x0033) << "entry " << k;
      EXPECT_EQ(r.ram16(0x4100 + 2 * k), 0x4444) << "entry " << k;
    }
    EXPECT_EQ(r.ram16(0x1923), 16);  // trail_head after the last entry
    EXPECT_EQ(r.ram16(0x1925), 0);
    EXPECT_EQ(r.ram16(STATE_FLAGS) & 0x0004, 0x0004);
    EXPECT_FALSE(r.cpu->mf);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, TrailReset, testing::ValuesIn(kTrails), pagerig::caseName<TrailCase>);

// The command list: the start dispatches through the entry's routine word
// into the entry routine of page $F800, which returns by the RTS of the
// advance; the target speed and the script start stand in stubs.
TEST(CommandList, StartEntersTheFirstEntryAndAdvances) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB8F3F5 + 2 * 3, 0xC000);  // list 3 at $B8:C000
        r.poke16(0xB8C000, 0x00A5);          // parameter
        r.poke16(0xB8C002, 0xF9AE);          // routine
        r.poke8(0xB8D448, 0x60);             // player_set_target_speed: RTS
        r.poke8(0xB9A018, 0x6B);             // script_start_player_if_new: RTL
        r.poke16(0xB8F9BE, 0x0031);          // state
        r.poke16(0xB8F9C8, 0x0006);          // position step
        r.poke16(0xB8F630, 0x0200);          // state_flags mask
        r.poke16(0xB8F63C, 0x0044);          // partner state
      },
      [](Rig& r) {
        pairPointers(r);
        r.setRam16(0x70, LEAD);
        r.setRam16(LEAD + 0x2E, 0x0123);
        r.setRam16(PARTNER + 0x38, 0x0007);
        r.setRam16(STATE_FLAGS, 0x0200);
        r.setRam16(0x7E, 0);
        r.setRam16(0x1941, 0x5555);
        r.cpu->a = 3;
        r.cpu->y = 0x1500;  // the lead's companion block
        ASSERT_TRUE(r.call(0xB8F39B, false));
        pagerig::expectRam16(r, {
            {0x193B, 3},
            {0x193D, 6},
            {0x193F, 0x00A5},
            {0x1941, 0},
            {0x1506, 0x00A5},
            {LEAD + 0x38, 0x0031},
            {LEAD + 0x2E, 0},
            {PARTNER + 0x38, 0x0044},
        });
        EXPECT_EQ(r.cpu->db, 0xB8);
      });
}

}  // namespace

namespace {

// obj_damp_velocity: each halving takes the carry of its own comparison into
// bit 15; X is kept and both target velocities end at 0.
uint16_t dampOnce(uint16_t v, uint16_t c) { return uint16_t((v >= c ? 0x8000 : 0) | (v >> 1)); }

struct DampCase {
  const char* name;
  uint16_t velX, velY;
};

const DampCase kDamps[] = {
    {"small_positive", 0x0040, 0x0010},
    {"negative_keeps_its_sign", 0xFF00, 0xF800},
    {"between_the_limits", 0x9000, 0x4000},
};

class DampVelocity : public testing::TestWithParam<DampCase> {};

TEST_P(DampVelocity, HalvesTwiceWithTheComparisonCarry) {
  const DampCase& dc = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB88648, 0x8000);
        r.poke16(0xB8864C, 0xC000);
        r.poke16(0xB88656, 0x8000);
        r.poke16(0xB8865A, 0xA000);
      },
      [&](Rig& r) {
        r.setRam16(LEAD + 0x2A, dc.velX);
        r.setRam16(LEAD + 0x2E, dc.velY);
        r.setRam16(LEAD + 0x30, 0x1111);
        r.setRam16(LEAD + 0x34, 0x2222);
        r.cpu->x = LEAD;
        r.cpu->y = 0x0BAD;
        ASSERT_TRUE(r.call(0xB88643, false));
        EXPECT_EQ(r.ram16(LEAD + 0x2A), dampOnce(dampOnce(dc.velX, 0x8000), 0xC000));
        EXPECT_EQ(r.ram16(LEAD + 0x2E), dampOnce(dampOnce(dc.velY, 0x8000), 0xA000));
        EXPECT_EQ(r.ram16(LEAD + 0x30), 0);
        EXPECT_EQ(r.ram16(LEAD + 0x34), 0);
        EXPECT_EQ(r.cpu->x, LEAD);
        EXPECT_EQ(r.cpu->y, 0x0BAD);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, DampVelocity, testing::ValuesIn(kDamps), pagerig::caseName<DampCase>);

}  // namespace


namespace {

// The release look-up: the table walk steps Y by the stride and stops at the
// limit. The TAY comes before the limit test (the not-found exit is the
// branch-always at $B8:EEAB), so a kind not in the table leaves the limit in
// Y. Both ways go on into the wait state, whose hit test stands in a stop
// here.
struct LookupCase {
  const char* name;
  uint16_t kind;
  uint16_t yAfter, rangeAfter;
};

constexpr uint16_t kReleaseRecord = 0x1200, kReleaseTable = 0x1400, kFoundRange = 0x0055;

const LookupCase kLookups[] = {
    {"not_found_leaves_the_limit_in_y", 0x0009, kReleaseTable + 6, 0},
    {"found_in_the_middle", 0x0002, kReleaseTable + 2, kFoundRange},
};

class ReleaseLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(ReleaseLookup, WalksTheTableUpToTheLimit) {
  const LookupCase& lc = GetParam();
  bothPaths(
      [](Rig& r) {
        r.imm16({{0xB8EE94, kReleaseTable}, {0xB8EEA0, 2}, {0xB8EEA3, kReleaseTable + 6}, {0xB8EEAD, kFoundRange},
                 {0xB8EEB5, 0x0001}});
        r.stopStub(0xBEC006);  // obj_hit_take: the wait state's first call
      },
      [&](Rig& r) {
        r.setRam16({{kReleaseTable, 0x0001}, {kReleaseTable + 2, 0x0002}, {kReleaseTable + 4, 0x0003}});
        r.setRam16({{kReleaseRecord + 0x38, 0x0000}, {kReleaseRecord + 0x5C, lc.kind}, {kReleaseRecord + 0x60, 0x7777},
                    {0x0777, 0x0000}});
        r.cpu->y = kReleaseRecord;
        ASSERT_TRUE(r.run(0xB8EE91, 10000));
        EXPECT_EQ(r.cpu->y, lc.yAfter);
        EXPECT_EQ(r.ram16(kReleaseRecord + 0x60), lc.rangeAfter);
        EXPECT_EQ(r.ram16(kReleaseRecord + 0x38), 1);
        EXPECT_EQ(r.cpu->x, kReleaseRecord);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, ReleaseLookup, testing::ValuesIn(kLookups), pagerig::caseName<LookupCase>);

}  // namespace

}  // namespace pev
