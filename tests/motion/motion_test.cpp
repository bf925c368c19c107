// Edge cases of the motion library pages: the 24-bit position add, the order
// and the record of motion_move, the gravity cap, and the type dispatch with
// its two ways back to the long caller. Each case runs in the interpreter and
// through the page functions; the case's own expectations hold on both, and
// both machines must end in the same state.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "motion_rig.h"
#include "rc_rt.h"
#include "rc_runtime.h"
#include "snes.h"

namespace motion {
namespace {

constexpr uint16_t REC = 0x0A00;    // the record handed to the routine
constexpr uint16_t OTHER = 0x0B00;  // current_object_ptr where a case needs it distinct
constexpr uint32_t DATA = 0x80;     // data bank: maps the records at $0000-$1FFF

// Image changes (immediates, table words) happen before boot; the scenario
// then sets up RAM and registers, calls, and checks.

int countAccess(const Rig& r, char kind, uint32_t adr) {
  int n = 0;
  for (const auto& a : r.log) n += a.kind == kind && a.adr == adr;
  return n;
}

// Index of the first (or last) write to [lo, hi] of bank DATA; -1 if none.
int writeIndex(const Rig& r, uint16_t lo, uint16_t hi, bool last) {
  int found = -1;
  for (size_t i = 0; i < r.log.size(); i++) {
    const auto& a = r.log[i];
    if (a.kind != 'w' || a.adr < (DATA << 16 | lo) || a.adr > (DATA << 16 | hi)) continue;
    found = static_cast<int>(i);
    if (!last) break;
  }
  return found;
}

// ---- 24-bit position add ----

struct MoveCase {
  const char* name;
  uint8_t frac;
  uint16_t pixel;
  uint16_t vel;
  uint8_t fracAfter;
  uint16_t pixelAfter;
  bool carryOut;  // out of the top byte, and lost
};

const MoveCase kMoveCases[] = {
    {"carry from the word into the top byte", 0x80, 0x12FF, 0x0080, 0x00, 0x1300, false},
    {"carry out of the top byte is lost", 0x80, 0xFFFF, 0x0080, 0x00, 0x0000, true},
    {"negative velocity borrows from the top byte", 0x00, 0x0500, 0xFF00, 0x00, 0x04FF, true},
    {"negative velocity with a carry out of the word", 0x40, 0x0501, 0xFF80, 0xC0, 0x0500, true},
    {"negative velocity below pixel 0 wraps", 0x00, 0x0000, 0xFF00, 0x00, 0xFFFF, false},
    {"zero velocity", 0x7F, 0x4321, 0x0000, 0x7F, 0x4321, false},
};

struct Axis {
  const char* name;
  uint32_t entry;
  uint32_t extOperand;  // the LDX # of the extension value
  uint16_t pos, vel, above;
};
const Axis kAxes[] = {{"x", 0xB9E0EC, 0xB9E0ED, 0x11, 0x2A, 0x14}, {"y", 0xB9E108, 0xB9E109, 0x15, 0x2E, 0x18}};

TEST(MotionMove, TwentyFourBitAddKeepsTheCarryInsideThePosition) {
  for (const Axis& ax : kAxes) {
    for (const MoveCase& c : kMoveCases) {
      SCOPED_TRACE(std::string(ax.name) + ": " + c.name);
      bothPaths([&](Rig& r) { r.poke16(ax.extOperand, 0x0000); },
                [&](Rig& r) {
                  r.setRam8(REC + ax.pos, c.frac);
                  r.setRam16(REC + ax.pos + 1, c.pixel);
                  r.setRam8(REC + ax.above, 0x5A);
                  r.setRam16(REC + ax.vel, c.vel);
                  r.cpu->y = REC;
                  r.cpu->db = DATA;
                  ASSERT_TRUE(r.call(ax.entry, false));
                  EXPECT_EQ(r.ram8(REC + ax.pos), c.fracAfter);
                  EXPECT_EQ(r.ram16(REC + ax.pos + 1), c.pixelAfter);
                  EXPECT_EQ(r.ram8(REC + ax.above), 0x5A) << "the byte above the position is not written";
                  EXPECT_EQ(r.cpu->c, c.carryOut);
                  EXPECT_EQ(r.cpu->y, REC);
                  EXPECT_EQ(r.cpu->x, c.vel & 0x8000 ? 0xFFFF : 0x0000) << "X = the extension value";
                });
    }
  }
}

TEST(MotionMove, MovesYBeforeXOnTheRecordInY) {
  bothPaths(
      [](Rig& r) {
        r.poke16(0xB9E0ED, 0x0000);
        r.poke16(0xB9E109, 0x0000);
      },
      [](Rig& r) {
        for (uint16_t rec : {REC, OTHER}) {
          r.setRam16(rec + 0x11, 0x1000);
          r.setRam8(rec + 0x13, 0x00);
          r.setRam16(rec + 0x15, 0x2000);
          r.setRam8(rec + 0x17, 0x00);
          r.setRam16(rec + 0x2A, 0x0180);  // +1.5 pixels
          r.setRam16(rec + 0x2E, 0xFF00);  // -1 pixel
        }
        r.setRam16(0x70, OTHER);  // current_object_ptr names another record
        r.cpu->y = REC;
        r.cpu->db = DATA;
        ASSERT_TRUE(r.call(0xB9E0E9, false));
        EXPECT_EQ(r.ram16(REC + 0x12), 0x0011);
        EXPECT_EQ(r.ram8(REC + 0x11), 0x80);
        EXPECT_EQ(r.ram16(REC + 0x16), 0x001F);
        EXPECT_EQ(r.ram16(OTHER + 0x12), 0x0010) << "current_object_ptr's record is not moved";
        EXPECT_EQ(r.ram16(OTHER + 0x16), 0x0020);
        int lastY = writeIndex(r, REC + 0x15, REC + 0x17, true);
        int firstX = writeIndex(r, REC + 0x11, REC + 0x13, false);
        ASSERT_GE(lastY, 0);
        ASSERT_GE(firstX, 0);
        EXPECT_LT(lastY, firstX) << "Y is finished before X is written";
      });
}

// ---- gravity with a cap ----

struct GravityCase {
  const char* name;
  uint16_t vel, step, cap;
  uint16_t velAfter;
  int capReads;  // reads of the cap's low byte: the compare, and the load when capped
};

const GravityCase kGravityCases[] = {
    {"sum below the cap is stored", 0x0100, 0x0040, 0x0200, 0x0140, 1},
    {"sum equal to the cap stores the cap", 0x01C0, 0x0040, 0x0200, 0x0200, 2},
    {"sum above the cap stores the cap", 0x01F0, 0x0040, 0x0200, 0x0200, 2},
    {"rising object: bit 15 set, the cap is not looked at", 0xFE00, 0x0040, 0x0100, 0xFE40, 0},
    {"overflow past $7FFF is stored uncapped", 0x7FF0, 0x0020, 0x0400, 0x8010, 0},
    {"unsigned compare: a cap with bit 15 set never limits", 0x6000, 0x1000, 0x9000, 0x7000, 1},
};

constexpr uint32_t BLOCK = 0x7E1C00;  // the parameter block behind object_data_ptr
constexpr uint16_t STEP_OFF = 0x0004, CAP_OFF = 0x0006;

TEST(MotionGravity, CapRules) {
  for (const GravityCase& c : kGravityCases) {
    SCOPED_TRACE(c.name);
    bothPaths(
        [](Rig& r) {
          r.poke16(0xB9EE7B, STEP_OFF);
          r.poke16(0xB9EE80, CAP_OFF);
        },
        [&](Rig& r) {
          r.setRam16(0x6A, BLOCK & 0xFFFF);
          r.setRam8(0x6C, BLOCK >> 16);
          r.setRam16((BLOCK & 0xFFFF) + STEP_OFF, c.step);
          r.setRam16((BLOCK & 0xFFFF) + CAP_OFF, c.cap);
          r.setRam16(0x70, REC);
          r.setRam16(REC + 0x2E, c.vel);
          r.cpu->y = OTHER;
          r.cpu->db = DATA;
          ASSERT_TRUE(r.call(0xB9EE78, false));
          EXPECT_EQ(r.ram16(REC + 0x2E), c.velAfter);
          EXPECT_EQ(r.cpu->a, c.velAfter);
          EXPECT_EQ(r.cpu->x, REC);
          EXPECT_EQ(r.cpu->y, CAP_OFF) << "Y is left at the cap's offset";
          EXPECT_EQ(countAccess(r, 'r', BLOCK + CAP_OFF), c.capReads);
        });
  }
}

// ---- type dispatch ----

constexpr uint32_t RUN = 0xB9E000, RUN_TYPE = 0xB9E003;
constexpr uint32_t TYPE_TABLE = 0xB9E042;
constexpr uint32_t BACK_IN_DISPATCHER = 0xB9E03F;  // where a type's RTS returns

// The cartridge side of the dispatch: the two masks and the table words the
// cases use, and the phase table and mask of the exchanged-field Y patrol.
void dispatchImage(Rig& r) {
  r.poke16({
      {0xB9E030, 0x007F},            // type mask
      {0xB9E037, 0x80FF},            // phase mask: keeps bit 15 of the exchanged word
      {TYPE_TABLE + 2 * 2, 0xE0E8},  // type 2: motion_none
      {TYPE_TABLE + 5 * 2, 0xE6A5},  // type 5: motion_move_x_to_stop
      {TYPE_TABLE + 7 * 2, 0xE629},  // type 7: motion_patrol_y_alt
      {0xB9E62D, 0x80FF},            // its phase mask
      {0xB9E634, 0xE638},            // its phases: set-up, run
      {0xB9E636, 0xE649},
      {0xB9E0ED, 0x0000},            // motion_move_x extension value
  });
}

struct DispatchCase {
  const char* name;
  uint32_t entry;
  uint16_t a;           // type word in A (motion_run_type)
  uint16_t recordType;  // the word at +5A (motion_run reads it)
  bool normalReturn;    // back through the dispatcher's LDX $70 / RTL
  bool carry;
  std::function<void(Rig&)> setup;
  std::function<void(Rig&)> check;
};

void stopLine(Rig& r, uint16_t pos, uint16_t vel, uint16_t stop) {
  r.setRam16(REC + 0x12, pos);
  r.setRam16(REC + 0x2A, vel);
  r.setRam16(REC + 0x30, vel);
  r.setRam16(REC + 0x5E, stop);
}

const DispatchCase kDispatchCases[] = {
    {"motion_none by RTS: carry from the phase shift clear", RUN_TYPE, 0x0002, 0x0000, true, false, nullptr, nullptr},
    {"motion_none by RTS: carry from the phase shift set", RUN_TYPE, 0x0082, 0x0000, true, true, nullptr, nullptr},
    {"motion_run reads the type word at +5A", RUN, 0xFFFF, 0x0082, true, true, nullptr, nullptr},
    {"stop line passed: drops the return, RTL with carry set", RUN_TYPE, 0x0005, 0x0000, false, true,
     [](Rig& r) { stopLine(r, 0x0100, 0x0200, 0x0101); },
     [](Rig& r) { EXPECT_EQ(r.ram16(REC + 0x12), 0x0101) << "put on the stop"; }},
    {"stop line not reached: RTL with carry clear", RUN_TYPE, 0x0005, 0x0000, false, false,
     [](Rig& r) { stopLine(r, 0x0100, 0x0200, 0x0200); },
     [](Rig& r) { EXPECT_EQ(r.ram16(REC + 0x12), 0x0102); }},
    {"stop line equal after the move counts as not arrived", RUN_TYPE, 0x0005, 0x0000, false, false,
     [](Rig& r) { stopLine(r, 0x0100, 0x0200, 0x0102); },
     [](Rig& r) { EXPECT_EQ(r.ram16(REC + 0x12), 0x0102); }},
    {"exchanged-field patrol set-up: RTL with the carry of its own phase shift", RUN_TYPE, 0x0007, 0x0000, false,
     true,
     [](Rig& r) {
       r.setRam16(REC + 0x5B, 0x8000);  // phase 0; bit 15 of the masked word set
       r.setRam16(REC + 0x16, 0x0345);
       r.setRam16(REC + 0x34, 0xFF80);
     },
     [](Rig& r) {
       EXPECT_EQ(r.ram16(REC + 0x5C), 0x0345) << "anchor from pos_y";
       EXPECT_EQ(r.ram16(REC + 0x60), 0xFF80) << "speed from target_vel_y";
       EXPECT_EQ(r.ram8(REC + 0x5B), 0x01) << "16-bit INC of +5B";
     }},
};

TEST(MotionDispatch, TypesReturnByRtsOrStraightToTheLongCaller) {
  for (const DispatchCase& c : kDispatchCases) {
    SCOPED_TRACE(c.name);
    bothPaths(dispatchImage, [&](Rig& r) {
      r.setRam16(0x70, REC);
      r.setRam16(REC + 0x5A, c.recordType);
      if (c.setup) c.setup(r);
      uint16_t sp = r.cpu->sp;
      r.cpu->a = c.a;
      r.cpu->x = 0x1111;
      r.cpu->y = 0x2222;
      r.cpu->db = DATA;
      r.cpu->c = !c.carry;
      ASSERT_TRUE(r.call(c.entry, true));
      EXPECT_EQ(r.cpu->k, motion::STUB_STOP >> 16);
      EXPECT_EQ(r.cpu->pc, (motion::STUB_STOP + 1) & 0xFFFF) << "returned to the long caller";
      EXPECT_EQ(r.cpu->sp, sp) << "stack as the long caller left it";
      EXPECT_EQ(r.cpu->x, REC);
      EXPECT_FALSE(r.cpu->mf || r.cpu->xf) << "16-bit registers on return";
      EXPECT_EQ(r.cpu->c, c.carry);
      EXPECT_EQ(countAccess(r, 'r', BACK_IN_DISPATCHER) > 0, c.normalReturn);
      if (c.entry == RUN) {
        EXPECT_EQ(r.ram16(REC + 0x5A), c.recordType) << "the dispatcher writes no type word";
      }
      if (c.check) c.check(r);
    });
  }
}

// The seven pages sit in entries 56 to 62 of bank $B9's page table; the
// untranslated top page has none.
TEST(MotionPages, BankTableEntries) {
  const RcChunkFn* b9 = rcGameTables().banks[0xB9];
  ASSERT_NE(b9, nullptr);
  for (int e = 56; e <= 62; e++) EXPECT_NE(b9[e], nullptr) << "entry " << e;
  EXPECT_EQ(b9[63], nullptr);
}

}  // namespace
}  // namespace motion
