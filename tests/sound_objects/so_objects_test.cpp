// The object page of bank $BB: binding a behaviour from the behaviour table,
// the freeze control, the deferred calls run newest first, each for its own
// record, and the frame-set loader.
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

constexpr uint32_t GFX_LOAD_FRAME_SET_SLOT = 0xBB85E2;

// A packed stream: a header of zeros (run byte A = 0) and the given nibbles.
std::vector<uint8_t> zeroHeaderStream(std::vector<uint8_t> nibbles) {
  std::vector<uint8_t> s(39, 0x00);
  if (nibbles.size() % 2) nibbles.push_back(0);
  for (size_t i = 0; i < nibbles.size(); i += 2) s.push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
  return s;
}

// Set 1: two frames unpacked one by one, two entries passed over, a new
// destination, then three frames of one group unpacked at once and measured,
// ended by a code byte $80.
TEST(FrameSets, PerFrameSkipNewDestinationAndGroup) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB9B777, 0xC000);  // frame_set_table, set 1
        r.pokeBytes(0xB9C000, {0x00, 0x20,              // base $2000
                               0x00, 0x40, 0x7F,        // destination $7F:4000
                               0x34, 0x12,              // frame_set_param
                               0x02, 0x00, 0x01,        // 2 frames from record $0100
                               0xFF, 0x02,              // 2 entries passed over
                               0xFE, 0x00, 0x60, 0x7F, 0x78, 0x56,  // to $7F:6000
                               0x03, 0x00, 0x07,        // a group of 3 from record $0700
                               0x80});
        r.pokeBytes(0xBC8100, {0x00, 0x90, 0xE0, 0x11, 0x11,    // record $0100
                               0x00, 0x91, 0xE0, 0x22, 0x22});  // record $0105
        r.pokeBytes(0xBC8700, {0x00, 0x92, 0xE0, 0x33, 0x33,    // record $0700
                               0xFF, 0xFF, 0xFF, 0x44, 0x44,    // later records: box words only
                               0xFF, 0xFF, 0xFF, 0x55, 0x55});
        r.pokeBytes(0xE09000, zeroHeaderStream({0x1, 0xA, 0xB, 0x0, 0x0}));            // $AB
        r.pokeBytes(0xE09100, zeroHeaderStream({0x2, 0xC, 0xD, 0xE, 0xF, 0x0, 0x0}));  // $CD $EF
        r.pokeBytes(0xE09200, zeroHeaderStream({0x4, 0xF, 0x4, 0xF, 0x0, 0x0}));       // 36 zeros
        // The game's +8 of the first header form, over the seeded immediate of
        // the size routine's next page (that body then runs interpreted).
        r.poke16(0xBBBC31, 0x0008);
      },
      [](Rig& r) {
        for (uint32_t a = 0x7F2000; a < 0x7F2030; a++) r.setRam8(a, 0xEE);
        for (uint32_t a = 0x7F6000; a < 0x7F6030; a++) r.setRam8(a, 0x99);
        r.cpu->db = 0x7E;
        ASSERT_TRUE(r.call(GFX_LOAD_FRAME_SET_SLOT, true, 0x0001, 0, 0));
      },
      [](Rig& r) {
        EXPECT_EQ(r.ram16(0x7FFFFE), 0x2000);
        struct Entry {
          uint32_t at;
          uint32_t dest;
          int box;  // -1: bytes 3-4 not written
        };
        const Entry entries[] = {
            {0x7F2000, 0x7F4000, -1},     {0x7F2005, 0x7F4000, 0x1111}, {0x7F200A, 0x7F4001, 0x2222},
            {0x7F2019, 0x7F6000, 0x3333}, {0x7F201E, 0x7F6008, 0x4444}, {0x7F2023, 0x7F6010, 0x5555},
        };
        for (const Entry& e : entries) {
          SCOPED_TRACE(e.at);
          EXPECT_EQ(r.ram16(e.at) | r.ram8(e.at + 2) << 16, e.dest);
          EXPECT_EQ(r.ram16(e.at + 3), e.box < 0 ? 0xEEEE : e.box);
        }
        for (uint32_t a = 0x7F200F; a < 0x7F2019; a++) EXPECT_EQ(r.ram8(a), 0xEE) << a;  // passed over
        EXPECT_EQ(r.ram8(0x7F4000), 0xAB);
        EXPECT_EQ(r.ram16(0x7F4001), 0xEFCD);
        EXPECT_EQ(r.ram8(0x7F6023), 0x00);  // the group's 36 bytes
        EXPECT_EQ(r.ram8(0x7F6024), 0x99);
        EXPECT_EQ(r.ram16(0x0450), 40u);  // frame_set_next_entry
        EXPECT_EQ(r.ram16(0x0452), 0x6018);
        EXPECT_EQ(r.ram8(0x0454), 0x7F);
        EXPECT_EQ(r.ram16(0x0456), 0x5678);
        EXPECT_EQ(r.ram16(0x045E), 8u);  // the first header form's size
        EXPECT_EQ(r.cpu->a, 0x0080);     // the end code
        EXPECT_EQ(r.cpu->db, 0x80);
        EXPECT_FALSE(r.cpu->mf);
        EXPECT_FALSE(r.cpu->xf);
      });
}

TEST(FrameSets, SetZeroAndSet8000ReturnAtOnce) {
  for (uint16_t set : {0x0000, 0x8000}) {
    SCOPED_TRACE(set);
    bothPaths([](Rig&) {},
              [set](Rig& r) {
                r.setRam16(0x7FFFFE, 0x1357);
                r.setRam16(0x0450, 0x2468);
                r.cpu->db = 0x7E;
                ASSERT_TRUE(r.call(GFX_LOAD_FRAME_SET_SLOT, true, set, 0, 0));
              },
              [](Rig& r) {
                EXPECT_EQ(r.ram16(0x7FFFFE), 0x1357);
                EXPECT_EQ(r.ram16(0x0450), 0x2468);
                EXPECT_EQ(r.cpu->db, 0x7E);
              });
  }
}

}  // namespace
}  // namespace so
