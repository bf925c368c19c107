// The entry-list mode starting a move: a small entry list (a header, three
// entries, one link with a three-point path) in the image, a link code handed
// to the emit service, and the path list, the stops and both player objects
// as the move starts, followed forwards and from the link's other end.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "display_rig.h"
#include "snes.h"

namespace display {
namespace {

constexpr uint32_t HEADER = 0xB4D000, ENTRIES = 0xB4D100, LINKS = 0xB4D200, PATH = 0xB4D300;
constexpr uint16_t LIST = 0x1E00;  // the path list, in bank $7E
constexpr uint16_t LEAD = 0x0A00, PARTNER = 0x0B00;
constexpr uint16_t POINTS[3][2] = {{0x0110, 0x0090}, {0x0140, 0x00A0}, {0x0170, 0x00B0}};
constexpr uint16_t ENTRY1[2] = {0x0100, 0x0080}, ENTRY2[2] = {0x0180, 0x00C0};

void putEntry(Rig& r, int n, uint8_t string, uint8_t kind, const uint16_t pos[2]) {
  uint32_t e = ENTRIES + 11u * uint32_t(n);
  r.poke8(e, string);
  r.poke8(e + 1, kind);
  r.poke16(e + 2, pos[0]);
  r.poke16(e + 4, pos[1]);
  for (int i = 6; i <= 10; i++) r.poke8(e + uint32_t(i), 0);
}

void entryListImage(Rig& r) {
  r.poke16({
      {0xB4B858, 0x003F}, {0xB4B86B, 0x0040},  // link number and end bit of the code
      {0xB4BA66, 0x00FF},                      // end byte mask
      {0xB4B977, 0x00FF}, {0xB4B97A, 0x00F0},  // kinds below $F0 are never marked
      {0xB4B9F7, 0x00FF}, {0xB4B9FA, 0x00FE}, {0xB4BA03, 0x00FD}, {0xB4BA11, 0x00FC},
      {0xB4BAAF, 0x0007},                      // the limit acts in sub-list 7 only
      {0xB4BADA, 0x003F}, {0xB4BAF0, 0x00FF}, {0xB4BB44, 0x00FF},
      {0xB4BB59, 0x0004},                      // the partner stops one point short
      {0xB4BB62, 0x0011}, {0xB4BB99, 0x0A0B}, {0xB4BBA1, 0x0005},
      {0xB4BBC5, 0x0004}, {0xB4BBCA, 0x007E},  // the last point of the list
      {0xB4B7EC, 0x007E}, {0xB4B7F1, LIST},    // list bank and start
      {0xB4B7AA, LIST}, {0xB4B7AF, 0x007E},    // the reversal's front pointer
  });
  r.poke16(HEADER + 6, uint16_t(ENTRIES));
  r.poke16(HEADER + 8, uint16_t(LINKS));
  const uint16_t none[2] = {0, 0};
  putEntry(r, 0, 0x01, 0x20, none);
  putEntry(r, 1, 0x03, 0x10, ENTRY1);
  putEntry(r, 2, 0x04, 0x11, ENTRY2);
  r.poke8(LINKS, 2);  // end_a: entry 2
  r.poke8(LINKS + 1, 1);  // end_b: entry 1
  r.poke16(LINKS + 2, uint16_t(PATH));
  r.poke16(LINKS + 4, uint16_t(PATH + 15));
  for (int p = 0; p < 3; p++) {
    r.poke8(PATH + 5u * uint32_t(p), 0);  // a point item
    r.poke16(PATH + 5u * uint32_t(p) + 1, POINTS[p][0]);
    r.poke16(PATH + 5u * uint32_t(p) + 3, POINTS[p][1]);
  }
}

uint16_t list(Rig& r, int word) { return r.ram16(0x7E0000u + LIST + 2u * uint32_t(word)); }

void emit(Rig& r, uint16_t code) {
  r.setRam16({
      {0x1C3F, uint16_t(HEADER)},
      {0x1C4F, uint16_t(LINKS)},
      {0x05E5, 1},
      {0x05E7, 1},
      {0x04F9, LEAD},
      {0x04FD, PARTNER},
      {LEAD + 0x18, 0},  // no linked object
      {0x1C41, 0},
      {0x1C57, 0},       // no previous stop
  });
  r.setRam8(0x0632 + 0x10, 0x01);
  r.setRam8(0x0632 + 0x11, 0x01);  // both ends may be followed
  r.cpu->db = 0x80;
  r.cpu->a = code;
  ASSERT_TRUE(r.call(0xB4B826, true));  // the emit service
  EXPECT_EQ(r.cpu->db, 0x80) << "the caller's data bank comes back";
}

struct Direction {
  const char* name;
  uint16_t code;
  int far;
  const uint16_t* farPos;
  int order[3];  // which path point lands in each place of the list
};

const Direction kDirections[] = {
    {"forwards", 0x0001, 2, ENTRY2, {0, 1, 2}},
    {"from the other end", 0x0041, 1, ENTRY1, {2, 1, 0}},
};

TEST(DisplayPath, AMoveStartsAlongTheLinkPath) {
  for (const Direction& d : kDirections) {
    SCOPED_TRACE(d.name);
    display::bothPaths(entryListImage, [&](Rig& r) {
      emit(r, d.code);
      EXPECT_EQ(r.ram16(0x05E7), d.far) << "the far entry is current";
      for (int p = 0; p < 3; p++) {
        EXPECT_EQ(list(r, 2 * p), POINTS[d.order[p]][0]) << "point " << p << " X";
        EXPECT_EQ(list(r, 2 * p + 1), POINTS[d.order[p]][1]) << "point " << p << " Y";
      }
      EXPECT_EQ(list(r, 6), d.farPos[0]) << "the destination's X closes the list";
      EXPECT_EQ(list(r, 7), d.farPos[1]);
      EXPECT_EQ(r.ram16(0x1C41), d.farPos[0]) << "stop X";
      EXPECT_EQ(r.ram16(0x1C57), d.farPos[1]) << "stop Y";
      EXPECT_EQ(r.ram16(0x46), LIST) << "the write pointer is back at the start";
      EXPECT_EQ(r.ram16(LEAD + 0x6A), LIST + 16) << "the lead stops at the list end";
      EXPECT_EQ(r.ram16(PARTNER + 0x6A), LIST + 12) << "the partner stops one point short";
      EXPECT_EQ(r.ram16(LEAD + 0x5C), LIST);
      EXPECT_EQ(r.ram16(LEAD + 0x68), LIST);
      EXPECT_EQ(r.ram16(PARTNER + 0x5C), LIST) << "no previous stop: the partner starts at the list start";
      EXPECT_EQ(r.ram16(LEAD + 0x5A), 0x0A0B);
      EXPECT_EQ(r.ram16(PARTNER + 0x5A), 0);
      EXPECT_EQ(r.ram16(PARTNER + 0x38), 5);
      EXPECT_EQ(r.ram16(PARTNER + 0x1C), 0x11);
      EXPECT_EQ(r.ram16(LEAD + 0x1A), d.far == 2 ? 0x04 : 0x03) << "the destination's string number";
      EXPECT_EQ(r.ram16(0x1C55), d.code) << "the code is kept for the next move";
    });
  }
}

}  // namespace
}  // namespace display
