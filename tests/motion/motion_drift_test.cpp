// Surface drift: which row set the area flags, the game-state word and the
// area index choose, the direction bit of the terrain flags, the contact
// test, the area-wide drift, and a row's lower limit on the direction-clear
// path. Rows are placed in the untranslated top of bank $B9.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "motion_rig.h"
#include "snes.h"

namespace motion {
namespace {

constexpr uint16_t REC = 0x0A00;
constexpr uint32_t SLOT = 0xB9E018, DEFAULT = 0xB9F65E;
constexpr uint16_t BASE_STATE_5 = 0xFD40, BASE_STATE_OTHER = 0xFD00, BASE_AREA_FLAG = 0xFD80,
                   BASE_DEFAULT_FLAG = 0xFDC0, BASE_DEFAULT = 0xFE00;
constexpr uint16_t AREA = 0x0042, AREA_DRIFT = 0x0123;

// Row n of a set: drift word (the base's low 12 bits plus n), no limits;
// row 5 of the default set has a lower limit of $0100.
void driftImage(Rig& r) {
  r.poke16({
      {0xB9F632, 0x0001}, {0xB9F63A, 0x0002}, {0xB9F648, 0x0005},
      {0xB9F64D, BASE_STATE_OTHER}, {0xB9F652, BASE_STATE_5}, {0xB9F657, BASE_AREA_FLAG},
      {0xB9F662, 0x0400},  // its low byte is the BRK decoded there
      {0xB9F667, BASE_DEFAULT_FLAG}, {0xB9F66C, BASE_DEFAULT},
      {0xB9F673, AREA}, {0xB9F67C, 0x00FF}, {0xB9F67F, 0x0001}, {0xB9F686, 0x000F},
      {0xB9F6A2, 0xFFFF}, {0xB9F6A9, 0xFFFF},
      {0xB9F617, 0x00FF}, {0xB9F61A, 0x0001}, {0xB9F621, 0x0100},
  });
  for (uint16_t base : {BASE_STATE_OTHER, BASE_STATE_5, BASE_AREA_FLAG, BASE_DEFAULT_FLAG, BASE_DEFAULT}) {
    for (int n = 0; n < 8; n++) {
      uint32_t row = 0xB90000u | uint16_t(base + 6 * n);
      r.poke16(row, uint16_t((base & 0x0FFF) + n));
      r.poke16(row + 2, 0);
      r.poke16(row + 4, 0);
    }
  }
  r.poke16(0xB90000u | uint16_t(BASE_DEFAULT + 6 * 5 + 2), 0x0100);
}

struct DriftCase {
  const char* name;
  uint32_t entry;
  uint16_t areaFlags, areaFlags2, state, field1a, areaIndex, contact, field1c, posY, velX;
  uint16_t drift, velXAfter;
  int dp1c;  // -1: DP $1C untouched
};

constexpr uint16_t X = 0x0000;  // unused input

const DriftCase kDriftCases[] = {
    {"the area flag picks its set whatever the rest holds", SLOT, 0x0001, 0x0002, 5, 7, 0, 1, 0x8003, 0x0100,
     0x0040, 0x0D83, 0x0040, BASE_AREA_FLAG},
    {"second flag word with field_1a set: no drift, nothing else", SLOT, 0, 0x0002, 5, 7, 0, 1, 0x8003, 0x0100,
     0x0040, 0x0000, 0x0040, -1},
    {"game state 5 picks its set", SLOT, 0, 0x0002, 5, 0, 0, 1, 0x8002, 0x0100, 0x0040, 0x0D42, 0x0040,
     BASE_STATE_5},
    {"other game states pick the other set", SLOT, 0, 0x0002, 6, 0, 0, 1, 0x8002, 0x0100, 0x0040, 0x0D02, 0x0040,
     BASE_STATE_OTHER},
    {"without the second flag the first entry is the second", SLOT, 0, 0, 5, 7, 0, 1, 0x8001, 0x0100, 0x0040,
     0x0E01, 0x0040, BASE_DEFAULT},
    {"second entry with its area flag", DEFAULT, 0x0400, X, X, X, 0, 1, 0x8001, 0x0100, 0x0040, 0x0DC1, 0x0040,
     BASE_DEFAULT_FLAG},
    {"direction bit clear: 0 minus the row's drift", DEFAULT, 0, X, X, X, 0, 1, 0x0001, 0x0100, 0x0040,
     uint16_t(-0x0E01), 0x0040, BASE_DEFAULT},
    {"contact not as required: no drift, the base is kept", DEFAULT, 0, X, X, X, 0, 2, 0x8001, 0x0100, 0x0040,
     0x0000, 0x0040, BASE_DEFAULT},
    {"direction clear, lower limit in the direction frame", DEFAULT, 0, X, X, X, 0, 1, 0x0005, 0x0100, 0xFF80,
     uint16_t(-0x0E05), 0xFF00, BASE_DEFAULT},
    {"the area's own drift", DEFAULT, 0, X, X, X, AREA, 1, 0x8001, 0x0100, 0x0040, AREA_DRIFT, 0x0040,
     BASE_DEFAULT},
    {"the area's drift needs pos_y not below the immediate", DEFAULT, 0, X, X, X, AREA, 1, 0x8001, 0x00FF, 0x0040,
     0x0000, 0x0040, BASE_DEFAULT},
};

TEST(MotionDrift, RowSetsDirectionAndContact) {
  for (const DriftCase& c : kDriftCases) {
    SCOPED_TRACE(c.name);
    bothPaths(driftImage, [&](Rig& r) {
      r.setRam16({
          {0x0775, c.areaFlags},
          {0x0777, c.areaFlags2},
          {0x05B9, c.state},
          {0x0507, AREA_DRIFT},
          {0xC0, c.areaIndex},
          {0x1C, 0x9999},
          {0x70, REC},
          {REC + 0x16, c.posY},
          {REC + 0x1A, c.field1a},
          {REC + 0x1C, c.field1c},
          {REC + 0x28, c.contact},
          {REC + 0x2A, c.velX},
          {REC + 0x36, 0x5555},
      });
      r.cpu->db = 0x80;
      ASSERT_TRUE(r.call(c.entry, true));
      EXPECT_EQ(r.ram16(REC + 0x36), c.drift);
      EXPECT_EQ(r.ram16(REC + 0x2A), c.velXAfter);
      EXPECT_EQ(r.ram16(0x1C), c.dp1c < 0 ? 0x9999 : c.dp1c);
      EXPECT_EQ(r.cpu->db, 0x80);
      EXPECT_EQ(r.cpu->x, REC);
    });
  }
}

}  // namespace
}  // namespace motion
