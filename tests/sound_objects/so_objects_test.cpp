// The object page of bank $BB: binding a behaviour from the behaviour table,
// the freeze control, and the deferred calls run newest first, each for its
// own record.
#include <gtest/gtest.h>

#include "cpu.h"
#include "snes.h"
#include "so_rig.h"

namespace so {
namespace {

constexpr uint32_t OBJ_SET_BEHAVIOUR = 0xBBB880;
constexpr uint32_t OBJ_FREEZE_SET = 0xBBB9DD;
constexpr uint32_t OBJ_FREEZE_CLEAR = 0xBBB9E4;
constexpr uint32_t OBJ_RUN_DEFERRED = 0xBBBA8F;
constexpr uint32_t OBJ_DEFER_CALL = 0xBBBA95;
// A deferred routine placed in ROM bytes that no listing compiles: it appends
// X (its record) to a list at $0304 counted by $0302.
constexpr uint32_t RECORDER = 0xBB8510;

TEST(Objects, SetBehaviourTakesHandlerAndBanksFromTheTable) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xBB81AC, 0x9ABC);  // handler address minus one of behaviour $0128
        r.poke8(0xBB81AE, 0xB6);     // its bank
      },
      [](Rig& r) {
        r.cpu->db = 0x80;
        ASSERT_TRUE(r.call(OBJ_SET_BEHAVIOUR, true, 0x0128, 0x0878, 0x4321));
      },
      [](Rig& r) {
        EXPECT_EQ(r.ram16(0x0878), 0x0128);
        EXPECT_EQ(r.ram16(0x087A), 0x9ABC);
        EXPECT_EQ(r.ram8(0x087C), 0xB6);
        EXPECT_EQ(r.ram8(0x087D), 0xB6);
        EXPECT_EQ(r.cpu->x, 0x0878);
        EXPECT_EQ(r.cpu->y, 0x4321);
        EXPECT_EQ(r.cpu->db, 0x80);
        EXPECT_FALSE(r.cpu->mf);
      });
}

TEST(Objects, FreezeSetAndClear) {
  bothPaths([](Rig&) {},
            [](Rig& r) {
              ASSERT_TRUE(r.call(OBJ_FREEZE_SET, true, 0x001C, 0, 0x0014));
              EXPECT_EQ(r.ram16(0x194B), 0x001C);
              EXPECT_EQ(r.ram16(0x194D), 0x0014);
              ASSERT_TRUE(r.call(OBJ_FREEZE_CLEAR, true, 0, 0, 0));
            },
            [](Rig& r) {
              EXPECT_EQ(r.ram16(0x194B), 0u);
              EXPECT_EQ(r.ram16(0x194D), 0u);
            });
}

TEST(Objects, DeferredCallsRunNewestFirstEachForItsRecord) {
  bothPaths(
      [](Rig& r) {
        r.pokeBytes(RECORDER, {0xAC, 0x02, 0x03,   // ldy $0302
                               0x8A,               // txa
                               0x99, 0x04, 0x03,   // sta $0304,y
                               0xC8, 0xC8,         // iny / iny
                               0x8C, 0x02, 0x03,   // sty $0302
                               0x6B});             // rtl
      },
      [](Rig& r) {
        r.setRam16(0x17D6, 0);
        r.setRam16(0x0302, 0);
        r.cpu->db = 0x80;
        for (uint16_t rec : {0x0878, 0x08E6, 0x0954}) {
          r.setRam16(0x0070, rec);
          ASSERT_TRUE(r.call(OBJ_DEFER_CALL, true, RECORDER & 0xFFFF, 0, 0));
        }
        EXPECT_EQ(r.ram16(0x17D6), 15u);
        EXPECT_EQ(r.ram8(0x17DA), 0xBB);  // the bank of the long call
        ASSERT_TRUE(r.call(OBJ_RUN_DEFERRED, false, 0, 0, 0));
      },
      [](Rig& r) {
        EXPECT_EQ(r.ram16(0x17D6), 0u);
        EXPECT_EQ(r.ram16(0x0302), 6u);
        EXPECT_EQ(r.ram16(0x0304), 0x0954);
        EXPECT_EQ(r.ram16(0x0306), 0x08E6);
        EXPECT_EQ(r.ram16(0x0308), 0x0878);
        EXPECT_EQ(r.ram16(0x0070), 0x0878);
      });
}

}  // namespace
}  // namespace so
