// The animation channels' random timers: a running timer counts down and is
// stored as it is; only one that runs out takes the random reload. Below the
// threshold the timer value is the frame that is queued.
#include <gtest/gtest.h>

#include <cstdint>

#include "cpu.h"
#include "scene_rig.h"

namespace scene_frames {
namespace {

constexpr uint32_t kTileAnimations = 0xB3B42E;
constexpr uint16_t kQueued = 0x0100;  // the queue stub keeps A and DP $1A-$1E here

struct TimerCase {
  const char* name;
  uint16_t timer, stored;
  bool queued;
};

class AnimationTimer : public ::testing::TestWithParam<TimerCase> {};

TEST_P(AnimationTimer, CountsDownAndQueuesTheFrameBelowTheThreshold) {
  const TimerCase c = GetParam();
  bothPaths(
      [](Rig& r) {
        // kern_random: A := $1234, RTL.
        r.pokeBytes(0x808018, {0xA9, 0x34, 0x12, 0x6B});
        // gfx_queue_vram_dma: keeps A and the argument block, RTL.
        r.pokeBytes(0xB78012, {0x8D, 0x00, 0x01, 0xA5, 0x1A, 0x8D, 0x02, 0x01, 0xA5, 0x1C,
                               0x8D, 0x04, 0x01, 0xA5, 0x1D, 0x8D, 0x06, 0x01, 0x6B});
        r.poke16(0xB3B438, 0x0003);  // phase reload
        r.poke16(0xB3B44E, 0x0007);  // channel 0: reload mask
        r.poke16(0xB3B452, 0x0002);  // and base
        r.poke16(0xB3B459, 0x0008);  // threshold
        for (uint16_t k = 0; k < 8; k++) r.poke16(0xB3B519 + 2 * k, static_cast<uint16_t>(0x9000 + 0x40 * k));
        r.poke16(0xB3B466, 0x007E);  // bank
        r.poke16(0xB3B46B, 0x0080);  // byte count
        r.poke16(0xB3B470, 0x4000);  // VRAM word address
      },
      [&](Rig& r) {
        r.setRam16(0x15E6, 0x0001);  // the phase comes to channel 0 in this call
        r.setRam16(0x15E2, 0x0000);
        r.setRam16(0x7EA15A, c.timer);
        r.setRam16(kQueued, 0xEEEE);
        r.cpu->db = 0x80;
        r.cpu->sp = 0x1FF0;
        ASSERT_TRUE(r.call(kTileAnimations, false));
        EXPECT_EQ(r.ram16(0x15E6), 0x0000);
        EXPECT_EQ(r.ram16(0x15E2), 0x0000) << "no phase reload";
        EXPECT_EQ(r.ram16(0x7EA15A), c.stored);
        if (c.queued) {
          EXPECT_EQ(r.ram16(kQueued), 0x4000);
          EXPECT_EQ(r.ram16(kQueued + 2), static_cast<uint16_t>(0x9000 + 0x40 * c.stored)) << "frame = the timer";
          EXPECT_EQ(r.ram8(kQueued + 4), 0x7E);
          EXPECT_EQ(r.ram16(kQueued + 6), 0x0080);
        } else {
          EXPECT_EQ(r.ram16(kQueued), 0xEEEE) << "nothing queued";
        }
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimationTimer,
                         ::testing::Values(TimerCase{"RunningBelowTheThreshold", 5, 4, true},
                                           TimerCase{"RunningAboveTheThreshold", 20, 19, false},
                                           TimerCase{"RunOutTakesTheRandomReload", 0, 6, true},
                                           TimerCase{"Bit15AfterTheDecrementReloads", 0x8001, 6, true},
                                           TimerCase{"Timer8000IsNotReloaded", 0x8000, 0x7FFF, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scene_frames
