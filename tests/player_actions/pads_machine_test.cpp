// The controller dispatcher fed from the pads on the whole machine: the
// console's automatic read latches the held buttons at the start of the
// vertical blank, the kernel's joypad routine turns them into the active pad
// words, and the dispatcher runs the actions of those words. The frames are
// the same interpreted and through the page functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "dispatcher_image.h"
#include "flow_rig.h"
#include "snes.h"

using flow::bothPaths;
using flow::Rig;

namespace {

constexpr uint16_t kLead = 0x1000, kPartner = 0x1100, kBlock = 0x1200;
using dispatch::kRow;
constexpr int B = 0, Y = 1, LEFT = 6;  // console button numbers

using dispatch::dispatcherImage;

// Bank $B8 has no free stop at flow::STUB_STOP, so the dispatcher returns
// into an STP in an unlisted stretch of the bank.
constexpr uint16_t kB8Stop = 0xFF00;

void machineImage(Rig& r) {
  dispatcherImage(r);
  r.poke8(0xB80000 | kB8Stop, 0xDB);  // STP
  // kern_read_joypads: wait on bit 0 of HVBJOY; the controller check masks
  // bits no standard pad sets, so both ports pass.
  r.imm8(0x8089CE, 0x01);
  r.imm16(0x808B2D, 0x000F);
  r.imm16(0x808B5C, 0x000F);
}

// One frame: the buttons held during it, the frame itself (the automatic
// read at its vertical blank), then the joypad routine and the dispatcher.
void padFrame(Rig& r, std::initializer_list<int> held) {
  for (int b = 0; b < 12; b++) snes_setButtonState(r.snes, 1, b, false);
  for (int b : held) snes_setButtonState(r.snes, 1, b, true);
  snes_runFrame(r.snes);
  r.cpu->sp = 0x1FF0;
  r.cpu->db = 0x80;
  ASSERT_TRUE(r.call(0x8089CA, true)) << "kern_read_joypads";
  // The lead as the dispatcher first finds it, every frame.
  r.setRam16(kLead + 0x38, 0x0009);
  r.setRam16(kLead + 0x30, 0x7777);
  r.setRam16(kLead + 0x34, 0x6666);
  r.cpu->sp = 0x1FF0;
  r.cpu->a = kRow;
  ASSERT_TRUE(r.call(0xB8CC29, false, 400000, kB8Stop)) << "the dispatcher";
}

TEST(PadsOnTheMachine, HeldAndNewButtonsReachTheDispatcher) {
  bothPaths(machineImage, [&](Rig& r) {
    snes_write(r.snes, 0x4200, 0x01);  // automatic joypad read, no NMI
    r.setRam16({
        {0x0000, 0x1234},  // frame_tick
        {0x0070, kLead},
        {0x0072, kBlock},
        {0x04F9, kLead},
        {0x04FD, kPartner},
        {0x04EC, 0x000F},
        {0x04C4, 0x0000},  // pad_assign_mode: pad 1 plays
        {0x0523, 0x0000},  // input_source: the pads
        {0x05AF, 0x0000},
        {0x05B1, 0x0000},
        {kBlock + 0x1A, 0x0777},
    });

    padFrame(r, {B, LEFT});
    EXPECT_EQ(r.ram16(0x04D6), 0x8200) << "B and Left held";
    EXPECT_EQ(r.ram16(0x04DA), 0x8200) << "both new";
    padFrame(r, {B, LEFT, Y});
    EXPECT_EQ(r.ram16(0x04D6), 0xC200);
    EXPECT_EQ(r.ram16(0x04DA), 0x4000) << "only Y is new";
    // The actions of B (target_vel_y), Y (the state) and Left (target_vel_x).
    EXPECT_EQ(r.ram16(kLead + 0x38), 0x0021);
    EXPECT_EQ(r.ram16(kLead + 0x30), 0x0505);
    EXPECT_EQ(r.ram16(kLead + 0x34), 0x0303);
    EXPECT_EQ(r.ram16(0x04E0), 0xC200) << "the dispatcher's copy of the held word";
    EXPECT_EQ(r.ram16(0x04E2), 0x4000);
    padFrame(r, {});
    EXPECT_EQ(r.ram16(0x04D6), 0x0000);
    EXPECT_EQ(r.ram16(0x04DA), 0x0000);
    EXPECT_EQ(r.ram16(0x04D2), 0xC200) << "pad_released";
  });
}

}  // namespace
