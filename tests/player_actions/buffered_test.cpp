// The buffered button action ($D65E) and pick-up-or-act ($DF20), each case
// run in the interpreter and again through the page functions. The services
// they call are small stubs outside the listed pages that leave a mark in
// work RAM: the script starts keep the number they were given, the gravity
// loaders and the box builder count their calls.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "actions_rig.h"
#include "cpu.h"
#include "snes.h"

namespace actions {
namespace {

constexpr uint16_t kLead = 0x1000, kPartner = 0x1100, kBlock = 0x1200, kOther = 0x1400;

// Marks left by the stubs.
constexpr uint16_t kScriptPlayer = 0x1F00, kScriptMount = 0x1F02, kScriptPlain = 0x1F04;
constexpr uint16_t kAccelCalls = 0x1F06, kCapCalls = 0x1F08, kBoxCalls = 0x1F0A;

void bytes(Rig& r, uint32_t at, std::initializer_list<uint8_t> code) {
  for (uint8_t b : code) r.poke8(at++, b);
}

void serviceStubs(Rig& r) {
  bytes(r, 0xB9A009, {0x8D, 0x00, 0x1F, 0x6B});  // script_start_player: STA $1F00, RTL
  bytes(r, 0xB9A015, {0x8D, 0x02, 0x1F, 0x6B});  // script_start_player_mount: STA $1F02, RTL
  bytes(r, 0xB9A000, {0x8D, 0x04, 0x1F, 0x6B});  // script_start: STA $1F04, RTL
  // player_load_accel_y and player_load_vel_y_cap return Y = the companion block.
  bytes(r, 0xB8E15A, {0xA4, 0x72, 0xEE, 0x06, 0x1F, 0x6B});  // LDY $72, INC $1F06, RTL
  bytes(r, 0xB8E198, {0xA4, 0x72, 0xEE, 0x08, 0x1F, 0x6B});  // LDY $72, INC $1F08, RTL
  bytes(r, 0xBCE43C, {0xEE, 0x0A, 0x1F, 0x6B});              // obj_box_build_fixed: INC $1F0A, RTL
  bytes(r, 0xBCE75E, {0x18, 0x6B});                          // obj_find_box_overlap_first: none (CLC, RTL)
}

void clearMarks(Rig& r) {
  for (uint16_t a = 0x1F00; a < 0x1F0C; a += 2) r.setRam16(a, 0);
}

// ---- player_start_buffered_action ----

void bufferedImage(Rig& r) {
  serviceStubs(r);
  r.imm16({
      {0xB8D665, 0x0080},  // the buffered button
      {0xB8D678, 0x0008},  // window
      {0xB8D680, 0x0001},  // blocking script flag
      {0xB8D687, 0x0001},  // contact
      {0xB8D68E, 0x00FF},  // field_1c, compared with DP $AC
      {0xB8D6A2, 0x000F},  // carry state mask
      {0xB8D6A5, 0x0004},  // and its limit
      {0xB8D6C6, 0x0010},  // below the level line
      {0xB8D6CF, 0x0042},  // behaviour of the special start
      {0xB8D6D6, 0x0002},  // its script flag
      {0xB8D6EA, 0x0033},  // its state
      {0xB8D6F1, 0x0044},  // its script
      {0xB8D711, 0x0051},  // script: nothing carried
      {0xB8D71E, 0x0052},  // the partner carried
      {0xB8D726, 0x0053},  // another object carried
      {0xB8D732, 0x0061},  // S1
      {0xB8D737, 0x0062},  // S2
      {0xB8D73C, 0x0071},  // mounted, other states
      {0xB8D744, 0x0072},  // mounted, S1
      {0xB8D74E, 0x00C0},  // held bits made pressed in S1
      {0xB8D755, 0x0073},  // S2 plain script
      {0xB8D75D, 0x0100},  // carry state bits
      {0xB8D76C, 0x0007},  // draw offset, first character
      {0xB8D773, 0x0009},  // second character
      {0xB8D77A, 0x000B},  // mounted
  });
}

struct BufferedCase {
  const char* name;
  uint16_t frame, tapTick, pressed;
  uint16_t scriptFlags, contact, field1c;
  uint16_t carried, carryState, mountKind, levelY, state;
  // After the call (0 = no script of that service started).
  uint16_t tapAfter, actionTick, stateAfter, anchorAfter;
  uint16_t scriptPlayer, scriptMount, scriptPlain, pressedAfter;
  uint16_t gravityCalls, carryStateAfter, drawOffset;
};

constexpr uint16_t kNoStamp = 0x0BAD, kAnchor = 0x8000, kOffset = 0x5555;

const BufferedCase kBufferedCases[] = {
    // name, frame, tap, pressed, flags, contact, 1c, carried, carry, mount, level, state,
    //   tap after, action, state after, anchor, player, mount, plain, pressed after, calls, carry after, offset
    {"PressOnFootStartsTheCommonAction", 0x1234, 0x1000, 0x0080, 0, 1, 0, 0, 0, 0, 0x8000, 9,  //
     0x1234, 0x1234, 9, kAnchor, 0x0051, 0, 0, 0x0080, 1, 0, kOffset},
    {"PressExactlyTheWindowOldIsOutside", 0x1234, 0x122C, 0, 0, 1, 0, 0, 0, 0, 0x8000, 9,  //
     0x122C, kNoStamp, 9, kAnchor, 0, 0, 0, 0, 0, 0, kOffset},
    {"WindowAcrossTheTickWrapIsOpen", 0x0003, 0xFFFE, 0, 0, 1, 0, 0, 0, 0, 0x8000, 9,  //
     0xFFFE, 0x0003, 9, kAnchor, 0x0051, 0, 0, 0, 1, 0, kOffset},
    {"ScriptFlagKeepsOnlyTheStamp", 0x1234, 0x1000, 0x0080, 0x0001, 1, 0, 0, 0, 0, 0x8000, 9,  //
     0x1234, kNoStamp, 9, kAnchor, 0, 0, 0, 0x0080, 0, 0, kOffset},
    {"NoContactAtHeightKeepsOnlyTheStamp", 0x1234, 0x1000, 0x0080, 0, 0, 0x0020, 0, 0, 0, 0x8000, 9,  //
     0x1234, kNoStamp, 9, kAnchor, 0, 0, 0, 0x0080, 0, 0, kOffset},
    {"NoContactBelowTheMarkActs", 0x1234, 0x1000, 0x0080, 0, 0, 0x0008, 0, 0, 0, 0x8000, 9,  //
     0x1234, 0x1234, 9, kAnchor, 0x0051, 0, 0, 0x0080, 1, 0, kOffset},
    {"HeldBackWhileCarryingMovesTheStampOn", 0x1234, 0x1000, 0x0080, 0, 1, 0, kOther, 0x0003, 0, 0x8000, 9,  //
     0x1235, kNoStamp, 9, kAnchor, 0, 0, 0, 0x0080, 0, 0x0003, kOffset},
    {"CarryingAnotherObjectSetsTheDrawOffset", 0x1234, 0x1000, 0x0080, 0, 1, 0, kOther, 0x0004, 0, 0x8000, 9,  //
     0x1234, 0x1234, 9, kAnchor, 0x0053, 0, 0, 0x0080, 1, 0x0104, 0x0007},
    {"PartnerCarried", 0x1234, 0x1000, 0x0080, 0, 1, 0, kPartner, 0, 0, 0x8000, 9,  //
     0x1234, 0x1234, 9, kAnchor, 0x0052, 0, 0, 0x0080, 1, 0, kOffset},
    {"SpecialStartBelowTheLevelLine", 0x1234, 0x1000, 0x0080, 0x0002, 1, 0, 0, 0, 0, 0x0100, 9,  //
     0x1234, 0x1234, 0x0033, 0, 0x0044, 0, 0, 0x0080, 1, 0, kOffset},
    {"MountedFirstStateMakesHeldBitsPressed", 0x1234, 0x1000, 0x0080, 0, 1, 0, 0, 0, 0x0010, 0x8000, 0x0061,  //
     0x1234, 0x1234, 0x0061, kAnchor, 0, 0x0072, 0, 0x00C0, 1, 0, kOffset},
    {"MountedSecondStateStartsThePlainScript", 0x1234, 0x1000, 0x0080, 0, 1, 0, 0, 0, 0x0010, 0x8000, 0x0062,  //
     0x1234, 0x1234, 0x0062, kAnchor, 0, 0, 0x0073, 0x0080, 1, 0, kOffset},
    {"MountedOtherState", 0x1234, 0x1000, 0x0080, 0, 1, 0, 0, 0, 0x0010, 0x8000, 9,  //
     0x1234, 0x1234, 9, kAnchor, 0, 0x0071, 0, 0x0080, 1, 0, kOffset},
};

class BufferedAction : public ::testing::TestWithParam<BufferedCase> {};

TEST_P(BufferedAction, ActsOnAPressWhileItsWindowIsOpen) {
  const BufferedCase& c = GetParam();
  bothPaths(bufferedImage, [&](Rig& r) {
    clearMarks(r);
    r.setRam16({
        {0x0000, c.frame},
        {0x0070, kLead},
        {0x0072, kBlock},
        {0x007E, c.mountKind},
        {0x00AC, 0x0010},
        {0x04D6, 0x00C3},        // active_pad_held
        {0x04E2, c.pressed},
        {0x04FD, kPartner},
        {0x050F, c.levelY},
        {0x05B5, 0},             // lead_index
        {0x186B, c.carried},
        {0x1871, kOffset},
        {0x1877, c.carryState},
        {kBlock + 0x12, kNoStamp},
        {kBlock + 0x22, c.tapTick},
        {kLead + 0x00, 0x0042},  // behaviour
        {kLead + 0x16, 0x0120},  // pos_y
        {kLead + 0x1C, c.field1c},
        {kLead + 0x28, c.contact},
        {kLead + 0x38, c.state},
        {kLead + 0x4A, c.scriptFlags},
        {kLead + 0x5C, kAnchor},
    });
    ASSERT_TRUE(r.call(0xB8D65E));
    pagerig::expectRam16(r, {
        {kBlock + 0x22, c.tapAfter},
        {kBlock + 0x12, c.actionTick},
        {kLead + 0x38, c.stateAfter},
        {kLead + 0x5C, c.anchorAfter},
        {kScriptPlayer, c.scriptPlayer},
        {kScriptMount, c.scriptMount},
        {kScriptPlain, c.scriptPlain},
        {0x04E2, c.pressedAfter},
        {kAccelCalls, c.gravityCalls},
        {kCapCalls, c.gravityCalls},
        {0x1877, c.carryStateAfter},
        {0x1871, c.drawOffset},
    });
  });
}

INSTANTIATE_TEST_SUITE_P(Presses, BufferedAction, ::testing::ValuesIn(kBufferedCases), pagerig::caseName<BufferedCase>);

// ---- $DF20, pick-up or act ----

void pickUpImage(Rig& r) {
  serviceStubs(r);
  r.imm16({
      {0xB8DA54, 0x0080},  // held bit mirrored into the flags
      {0xB8DA5C, 0x0100},
      {0xB8DA66, 0xFEFF},
      {0xB8DF26, 0x0004},  // area bit: pick up
      {0xB8DF37, 0x0010},  // the button
      {0xB8DF46, 0x0005},  // the action that sets the flag
      {0xB8DF4E, 0x0066},  // script
      {0xB8DF56, 0x0800},  // player_lead_flags bit
  });
}

struct PickUpCase {
  const char* name;
  uint16_t areaFlags, pressed, carried, action;
  uint16_t boxCalls, scriptMount, leadFlags;
};

const PickUpCase kPickUpCases[] = {
    {"AreaBitSearchesWhenNothingIsCarried", 0x0004, 0x0010, 0, 0x0003, 1, 0, 0x0001},
    {"AreaBitWhileCarryingDoesNothing", 0x0004, 0x0010, kOther, 0x0003, 0, 0, 0x0001},
    {"PressStartsTheScript", 0x0000, 0x0010, 0, 0x0003, 0, 0x0066, 0x0001},
    {"PressInTheFlagActionSetsTheFlag", 0x0000, 0x0010, 0, 0x0005, 0, 0, 0x0801},
    {"NoPressDoesNothing", 0x0000, 0x0000, 0, 0x0003, 0, 0, 0x0001},
    {"PressWhileCarryingDoesNothing", 0x0000, 0x0010, kOther, 0x0003, 0, 0, 0x0001},
};

class PickUpOrAct : public ::testing::TestWithParam<PickUpCase> {};

TEST_P(PickUpOrAct, SearchesOrActsByTheAreaBit) {
  const PickUpCase& c = GetParam();
  bothPaths(pickUpImage, [&](Rig& r) {
    clearMarks(r);
    r.setRam16({
        {0x0070, kLead},
        {0x0072, kBlock},
        {0x04E2, c.pressed},
        {0x0777, c.areaFlags},
        {0x186B, c.carried},
        {0x1957, 0x0001},
        {kBlock + 0x00, c.action},
        {kBlock + 0x04, 0x0080},  // companion_block.pad_held
        {kBlock + 0x06, 0x0001},
        {kLead + 0x38, 0x0009},
    });
    ASSERT_TRUE(r.call(0xB8DF20));
    EXPECT_EQ(r.ram16(kBlock + 0x06), 0x0101) << "the hold bits are updated first";
    EXPECT_EQ(r.ram16(kBoxCalls), c.boxCalls);
    EXPECT_EQ(r.ram16(kScriptMount), c.scriptMount);
    EXPECT_EQ(r.ram16(0x1957), c.leadFlags);
    EXPECT_EQ(r.ram16(kLead + 0x38), 0x0009) << "the state is not changed";
  });
}

INSTANTIATE_TEST_SUITE_P(Paths, PickUpOrAct, ::testing::ValuesIn(kPickUpCases), pagerig::caseName<PickUpCase>);

}  // namespace
}  // namespace actions
