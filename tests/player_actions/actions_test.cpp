// The controller dispatcher and a few action routines of bank $B8, each case
// run in the interpreter and again through the page functions.
#include <gtest/gtest.h>

#include "actions_rig.h"
#include "cpu.h"
#include "dispatcher_image.h"
#include "rc_runtime.h"
#include "snes.h"

namespace actions {
namespace {

constexpr uint16_t kLead = 0x1000, kPartner = 0x1100, kBlock = 0x1200;
using dispatch::kRow;

using dispatch::dispatcherImage;

struct PadCase {
  const char* name;
  uint16_t current;     // current_object_ptr
  uint16_t brightness;  // the word at $04EC
  uint16_t held, pressed;
  bool dispatched;
  uint16_t state, targetVx, targetVy;  // of the lead after the call
};

class Dispatcher : public ::testing::TestWithParam<PadCase> {};

TEST_P(Dispatcher, RunsTheActionsOfTheHeldButtons) {
  const PadCase& c = GetParam();
  bothPaths(dispatcherImage, [&](Rig& r) {
    r.setRam16({
        {0x0000, 0x1234},         // frame_tick
        {0x0070, c.current},
        {0x0072, kBlock},
        {0x04F9, kLead},
        {0x04FD, kPartner},
        {0x04EC, c.brightness},
        {0x04D6, c.held},
        {0x04DA, c.pressed},
        {0x04E0, 0xAAAA},         // the copies of an earlier dispatch
        {0x04E2, 0x5555},
        {0x05B1, 0xFFFF},
        {kBlock + 0x1A, 0x0777},  // on_change_tick
        {kLead + 0x38, 0x0009},
        {kLead + 0x30, 0x7777},
        {kLead + 0x34, 0x6666},
    });
    r.cpu->a = kRow;
    ASSERT_TRUE(r.call(0xB8CC29));
    EXPECT_EQ(r.ram16(0x04DE), 2 * kRow);
    EXPECT_EQ(r.ram16(0x05B1), 0xFFFC);
    EXPECT_EQ(r.cpu->x, c.current);
    EXPECT_EQ(r.ram16(kLead + 0x38), c.state);
    EXPECT_EQ(r.ram16(kLead + 0x30), c.targetVx);
    EXPECT_EQ(r.ram16(kLead + 0x34), c.targetVy);
    if (c.dispatched) {
      EXPECT_EQ(r.ram16(0x04E0), c.held);
      EXPECT_EQ(r.ram16(0x04E2), c.pressed);
      EXPECT_EQ(r.ram16(kBlock + 0x04), c.held);
      EXPECT_EQ(r.ram16(kBlock + 0x02), c.pressed);
      EXPECT_EQ(r.ram16(kBlock + 0x18), c.held);  // a watched change was recorded
      if (c.held & 0x0080) {
        EXPECT_EQ(r.ram16(kBlock + 0x1A), 0x1234);
        EXPECT_EQ(r.ram16(kBlock + 0x1C), 0x0777);
      } else {
        EXPECT_EQ(r.ram16(kBlock + 0x1E), 0x1234);
      }
    } else {
      EXPECT_EQ(r.ram16(0x04E0), 0xAAAA);
      EXPECT_EQ(r.ram16(0x04E2), 0x5555);
      EXPECT_FALSE(r.cpu->c);
    }
  });
}

// Held words: $30F0 is A, X, L, R, Select and Start; $8000 B; $4200 Y and
// Left; $0100 Right.
INSTANTIATE_TEST_SUITE_P(
    Pads, Dispatcher,
    ::testing::Values(
        PadCase{"PartnerIsSkipped", kPartner, 0x0000, 0x30F0, 0x0080, false, 0x0009, 0x7777, 0x6666},
        PadCase{"FadeBitSkipsBelowTheLimit", kLead, 0x8005, 0x30F0, 0x0080, false, 0x0009, 0x7777, 0x6666},
        PadCase{"SecondLimitSkips", kLead, 0x0120, 0x30F0, 0x0080, false, 0x0009, 0x7777, 0x6666},
        PadCase{"SecondLimitPasses", kLead, 0x0140, 0x0100, 0x0000, true, 0x0009, 0x0404, 0x0303},
        PadCase{"NothingHeldRunsTheFourEmptyGroups", kLead, 0x0000, 0x0010, 0x0000, true, 0x0009, 0x0505, 0x0303},
        PadCase{"GroupsWithTheirSecondMasks", kLead, 0x000F, 0xC200, 0x4000, true, 0x0021, 0x0505, 0x0303},
        PadCase{"AllSixButtonsInOrder", kLead, 0x0000, 0x30F0, 0x00F0, true, 0x0009, 0x0505, 0x0303}),
    [](const ::testing::TestParamInfo<PadCase>& i) { return std::string(i.param.name); });

// The page holds no entry at the return points after the X, L, R and Select
// actions, at the operand bytes of the previous page's last load, in the
// tables, or in modes 1 to 3: entered there it declines, and the page takes
// over again at the next test.
TEST(ControllerPage, DeclinesWhereItHoldsNoEntry) {
  Rig r(true);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.boot()) << r.error;
  struct Entry {
    uint16_t pc;
    bool mf, xf;
    bool runs;
  };
  const Entry entries[] = {
      {0xCC99, false, false, false}, {0xCCAA, false, false, false}, {0xCCBB, false, false, false},
      {0xCCCC, false, false, false}, {0xCC00, false, false, false}, {0xCD67, false, false, false},
      {0xCFFE, false, false, false}, {0xCC29, true, false, false},  {0xCC29, false, true, false},
      {0xCC29, true, true, false},   {0xCC9C, false, false, true},  {0xCCAD, false, false, true},
      {0xCCBE, false, false, true},  {0xCCCF, false, false, true},
  };
  for (const Entry& e : entries) {
    r.cpu->k = 0xB8;
    r.cpu->pc = e.pc;
    r.cpu->mf = e.mf;
    r.cpu->xf = e.xf;
    r.cpu->a = 0;  // no button bit set: a test that runs skips its action
    uint64_t before = rc_icount;
    EXPECT_EQ(hookRecomp(r.cpu), e.runs) << std::hex << e.pc;
    if (!e.runs) {
      EXPECT_EQ(r.cpu->pc, e.pc) << std::hex << e.pc;
      EXPECT_EQ(rc_icount, before) << std::hex << e.pc;
    }
  }
}

// player_pick_target_speed through player_set_target_speed: the offset by
// the carried object, the flag and the mount kind, with the doubling of
// (mount kind - m) that wraps at 16 bits.
struct SpeedCase {
  const char* name;
  uint16_t carried, flags, mountKind;
  uint16_t offset;  // the offset the word comes from
};

class TargetSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(TargetSpeed, TakesTheWordAtTheChosenOffset) {
  const SpeedCase& c = GetParam();
  auto image = [](Rig& r) {
    r.imm16({
        {0xB8D4CC, 0x0010},  // k3
        {0xB8D4D6, 0x0012},  // k4
        {0xB8D4DC, 0x0014},  // k5
        {0xB8D4E7, 0x0100},  // flag mask
        {0xB8D4F0, 0x0016},  // k1
        {0xB8D4F7, 0x0004},  // m1
        {0xB8D503, 0x0018},  // k2
        {0xB8D50A, 0x0006},  // m2
    });
  };
  bothPaths(image, [&](Rig& r) {
    r.setRam16({
        {0x0070, kLead},
        {0x0072, kBlock},
        {0x04FD, kPartner},
        {0x186B, c.carried},
        {kBlock + 0x06, c.flags},
        {0x007E, c.mountKind},
        {0x006A, 0x3000},  // parameter block at $7E:3000
        {0x006C, 0x007E},
    });
    for (uint16_t o = 0; o < 0x40; o += 2) r.setRam16(0x3000 + o, static_cast<uint16_t>(0xA000 + o));
    r.setRam16(0x3000 + 0xFFFE, 0xBEEF);  // the wrapped offset of a kind below m2
    ASSERT_TRUE(r.call(0xB8D448));
    EXPECT_EQ(r.cpu->y, c.offset);
    uint16_t expect = c.offset == 0xFFFE ? 0xBEEF : static_cast<uint16_t>(0xA000 + c.offset);
    EXPECT_EQ(r.ram16(kLead + 0x30), expect);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, TargetSpeed,
    ::testing::Values(SpeedCase{"PartnerCarried", kPartner, 0x0100, 0x0008, 0x0010},
                      SpeedCase{"OtherCarriedOnFoot", 0x1400, 0x0100, 0x0000, 0x0012},
                      SpeedCase{"OtherCarriedMounted", 0x1400, 0x0000, 0x0008, 0x0014},
                      SpeedCase{"OnFoot", 0x0000, 0x0000, 0x0000, 0x0016},
                      SpeedCase{"MountedFlagClear", 0x0000, 0x0000, 0x0009, 0x000A},
                      SpeedCase{"OnFootFlagSet", 0x0000, 0x0100, 0x0000, 0x0018},
                      SpeedCase{"MountedFlagSetWraps", 0x0000, 0x0100, 0x0005, 0xFFFE}),
    [](const ::testing::TestParamInfo<SpeedCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace actions
