// An object handler of the bank $B2 screens on an image built from the
// listings: the rising move that counts while its object moves up and asks
// for one sound at its mark and another below it. Each case runs in the
// interpreter and through the page functions; the results hold on both and
// the machines end alike.

#include <gtest/gtest.h>

#include <cstdint>

#include "cpu.h"
#include "flow_rig.h"

namespace flow {
namespace {

constexpr uint32_t kRise = 0xB2932B;
constexpr uint32_t kSoundStub = 0x80E140;  // no listing covers this part of bank $80
constexpr uint16_t kRecord = 0x1000, kCounter = kRecord + 0x4C, kVelY = kRecord + 0x2E;
constexpr uint16_t kSoundArg = 0x0700, kSoundCalls = 0x0702, kMotionCalls = 0x0704;
constexpr uint16_t kStep = 0x0010, kMark = 0x0040, kE1 = 0x1234, kE2 = 0x5678, kMask = 0x00F0;

void riseImage(Rig& r, uint16_t step) {
  // snd_queue_effect: a long jump to a stand-in that records the request.
  r.poke8(0xB28012, 0x5C);
  r.poke16(0xB28013, static_cast<uint16_t>(kSoundStub));
  r.poke8(0xB28015, static_cast<uint8_t>(kSoundStub >> 16));
  r.pokeBytes(kSoundStub, {0x8D, 0x00, 0x07, 0xEE, 0x02, 0x07, 0x6B});  // STA $0700, INC $0702, RTL
  // motion_run: counts its calls.
  r.pokeBytes(0xB9E000, {0xEE, 0x04, 0x07, 0x6B});  // INC $0704, RTL
  r.imm16(0xB29336, step);
  r.imm16(0xB2933B, kMark);
  r.imm16(0xB29340, kE1);
  r.imm16(0xB29347, kE2);
  r.imm16(0xB29350, kMask);
}

TEST(RiseWithSounds, CountsAndSoundsOnlyWhileRising) {
  struct Case {
    const char* name;
    uint16_t velY, counter, step;
    uint16_t counterAfter, soundCalls, sound;
  };
  const Case cases[] = {
      {"rising below the mark: counted, the second sound", 0xFF00, 0x0010, kStep, 0x0020, 1, kE2},
      {"rising onto the mark: the first sound", 0x8000, kMark - kStep, kStep, kMark, 1, kE1},
      {"rising past the mark: counted, no sound", 0xFFFF, kMark, kStep, kMark + kStep, 0, 0},
      {"rising with bit 15 of the counter set: neither counted nor sounded", 0xFF00, 0x8005, kStep, 0x8005, 0, 0},
      {"counted into the high half: compared unsigned, so no sound", 0xFF00, 0x7FF0, 0x0100, 0x80F0, 0, 0},
      {"standing still: the counter is masked", 0x0000, 0x80F7, kStep, 0x00F0, 0, 0},
      {"falling: the counter is masked", 0x0100, 0x0035, kStep, 0x0030, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) { riseImage(r, c.step); }, [&](Rig& r) {
      r.setRam16(kVelY, c.velY);
      r.setRam16(kCounter, c.counter);
      r.setRam16(kSoundArg, 0);
      r.setRam16(kSoundCalls, 0);
      r.setRam16(kMotionCalls, 0);
      r.setContinuation(0xB20000 | flow::STUB_STOP);  // the STP of bank $B2
      r.cpu->y = kRecord;
      ASSERT_TRUE(r.call(kRise, true));
      EXPECT_EQ(r.cpu->k, 0xB2);
      EXPECT_EQ(r.cpu->pc, flow::STUB_STOP + 1) << "left through the continuation vector";
      EXPECT_EQ(r.ram16(kCounter), c.counterAfter);
      EXPECT_EQ(r.ram16(kSoundCalls), c.soundCalls);
      if (c.soundCalls) {
        EXPECT_EQ(r.ram16(kSoundArg), c.sound);
      }
      EXPECT_EQ(r.ram16(kMotionCalls), 1) << "the motion type runs in every case";
      EXPECT_EQ(r.ram16(kVelY), c.velY);
    });
  }
}

}  // namespace
}  // namespace flow
