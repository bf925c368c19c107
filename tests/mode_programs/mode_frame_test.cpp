// The menu frame routine: its step machine (timer, index, the dispatch
// through the step table), the blink word and the hand-over once the screen
// has faded out. Each case runs in the interpreter and through the page
// functions; both must end in the same state.

#include <gtest/gtest.h>

#include "cpu.h"
#include "mode_rig.h"

namespace mode {
namespace {

constexpr uint16_t FLAGS = 0x1C35, TIMER = 0x1C39, INDEX = 0x1C3B;
constexpr uint16_t END_BIT = 0x8000, FADE_BIT = 0x0400, FADE_WORD = 0x0F81;
constexpr uint16_t BLINK[4] = {0x1110, 0x2220, 0x3330, 0x4440};

void menuImage(Rig& r) {
  for (uint32_t a : {0xB38006u, 0x80801Eu, 0x808015u, 0xBB85C1u, 0xB7800Cu, 0xB7800Fu, 0x808012u, 0x808021u,
                     0xBCF84Du})
    r.rtlStub(a);
  r.stopStub(0x808003);  // kern_set_frame_routine: the hand-over
  r.stopStub(0x808006);  // kern_end_frame
  r.rtsStub(0xB4B00B);   // the raster ramp step
  r.pokeBytes(0xB4B043, {0x18, 0x60});  // mode_test_press_after_ramp: carry clear
  r.pokeBytes(0xB4B063, {0x18, 0x60});  // mode_test_release_window: carry clear
  r.imm16(0xB4813F, 0x00FF);  // MDMAEN/HDMAEN mask
  r.imm16(0xB48142, 0x0000);
  r.imm16(0xB48156, 0x0000);  // no upload request
  r.imm8(0xB4A850, 0x00);     // the fixed VRAM transfer starts no channel
  r.imm16({
      {0xB48180, 0x0001},  // dma_enable_mirror, usual value
      {0xB48183, 0x0000},  // no ramp request
      {0xB481B4, 0x0000},  // input never suspended
      {0xB481BC, 0x0000},  // no pace phase
      {0xB481F2, END_BIT},
      {0xB48201, 0x9001},  // hand-over with state_flags bit 15
      {0xB48229, 0x9002},  // the normal hand-over
      {0xB48241, BLINK[0]},
      {0xB4824C, BLINK[3]},
      {0xB48254, BLINK[1]},
      {0xB48260, BLINK[2]},
  });
  // Cursor, side keys and slide masks: nothing pressed, nothing set.
  for (uint32_t a : {0xB4833Bu, 0xB4835Fu, 0xB48398u, 0xB483C7u, 0xB4831Fu}) r.imm16(a, 0x0000);
  // The step table: entry 0 is mode_step_start_fade.
  r.poke16(0xB483F3, 0x86A9);
  r.imm16(0xB486A9, FADE_BIT);
  r.imm16(0xB486B2, FADE_WORD);
}

struct FrameCase {
  const char* name;
  uint16_t timer, index, flags, brightness, tick;
  uint16_t timerAfter, indexAfter;
  bool stepRan, handOver;
  uint16_t blink;
};

const FrameCase kFrames[] = {
    {"timer 0: no step", 0, 0, 0, 0x000F, 0, 0, 0, false, false, BLINK[3]},
    {"timer 1: the step runs", 1, 0, 0, 0x000F, 0, 1, 0xFFFF, true, false, BLINK[3]},
    {"timer 3 counts down", 3, 0, 0, 0x000F, 0, 2, 0, false, false, BLINK[3]},
    {"negative index: held at 1", 1, 0xFFFF, 0, 0x000F, 0, 1, 0xFFFF, false, false, BLINK[3]},
    {"bit 9 wins over bit 8", 0, 0, 0x0300, 0x000F, 2, 0, 0, false, false, BLINK[0]},
    {"bit 8 alone, tick bit 1 clear", 0, 0, 0x0100, 0x000F, 0, 0, 0, false, false, BLINK[1]},
    {"bit 8 alone, tick bit 1 set", 0, 0, 0x0100, 0x000F, 2, 0, 0, false, false, BLINK[2]},
    {"end bit while a fade runs", 0, 0, END_BIT, 0x0100, 0, 0, 0, false, false, BLINK[3]},
    {"end bit, faded out: hand-over", 0, 0, END_BIT, 0x0000, 0, 0, 0, false, true, 0},
};

TEST(ModeMenuFrame, StepMachineBlinkAndHandOver) {
  bothPaths(menuImage, [](Rig& r) {
    for (const FrameCase& c : kFrames) {
      SCOPED_TRACE(c.name);
      r.cpu->sp = 0x1FF0;
      r.cpu->db = 0x80;
      r.setRam16({
          {TIMER, c.timer},
          {INDEX, c.index},
          {FLAGS, c.flags},
          {0x04EC, c.brightness},
          {0x00, static_cast<uint16_t>(c.tick | 1)},  // odd: no tile animation
          {0x04DA, 0},
          {0x05AF, 0},
          {0x1C49, 0},
          {0x1C65, 0xFFFF},
          {0x7EA18F, 0},
      });
      ASSERT_TRUE(r.call(0xB4813A, false));
      EXPECT_EQ(r.cpu->db, 0xB4);
      EXPECT_EQ(r.ram16(TIMER), c.timerAfter);
      EXPECT_EQ(r.ram16(INDEX), c.indexAfter);
      EXPECT_EQ((r.ram16(FLAGS) & FADE_BIT) != 0, c.stepRan);
      if (c.stepRan) {
        EXPECT_EQ(r.ram16(0x04EC), FADE_WORD);
      }
      EXPECT_EQ(r.ram16(0x04E4), 0x0001) << "dma_enable_mirror";
      if (c.handOver) {
        EXPECT_EQ(r.cpu->pc, 0x8004) << "stopped in kern_set_frame_routine";
        EXPECT_EQ(r.cpu->a, 0x9002);
        EXPECT_EQ(r.ram16(0x05E5), 0) << "mode_handler_select";
      } else {
        EXPECT_EQ(r.cpu->pc, 0x8007) << "stopped in kern_end_frame";
        EXPECT_EQ(r.ram16(0x7EA18F), c.blink);
      }
    }
  });
}

}  // namespace
}  // namespace mode
