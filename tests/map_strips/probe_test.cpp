// The map probe from its entry through the solid-box test into the row-map
// ground probe, the probe step and the cell-type handlers, on a synthetic map
// with four block kinds, interpreted and through the page functions.
//
// The probe point ($0040, $0020) lands on the map word at $7E:21E4; the cells
// below it are 10 bytes on each, the one above 10 bytes back. Block 1 answers
// the constant that sends the probe to the cell above, block 2 a quarter
// level, block 3 the diagonal edge, block 4 has an attribute word of type 0.

#include <gtest/gtest.h>

#include "cpu.h"
#include "strips_rig.h"

namespace strips {
namespace {

constexpr uint16_t MAP = 0x2000, BLOCKS = 0x3000, PROBER = 0x0B00, SOLID = 0x0A00;
constexpr uint16_t POINT = 0x21E4, BELOW1 = POINT + 10, BELOW2 = POINT + 20, ABOVE = POINT - 10;
constexpr uint16_t LEVEL = 0x0060, FINAL = 0x0100, NOTHING = 0xFFFF;

void probeImage(Rig& r) {
  // The box test and the box answer.
  r.poke16({{0xB7C775, 0x0000}, {0xB7C786, 0x0000}, {0xB7C78F, 0x0001}, {0xB7C7AC, 0x0000}, {0xB7C7BD, 0x0000},
            {0xB7C7C6, 0x0001}, {0xB7C7EB, 0x0000}, {0xB7C7F0, 0xFFFF}, {0xB7C7F4, 0x0000}, {0xB7C7FB, 0x0000},
            {0xB7C812, 0x0000}, {0xB7C815, 0xFFFF}});
  // The row-map ground probe.
  r.poke16({{0xB7CB2E, 0x000F}, {0xB7CB38, 0x0000}, {0xB7CB3B, 0xFFFF}, {0xB7CB3F, 0x0070}, {0xB7CB46, 0x00E0},
            {0xB7CB51, 0x0000}, {0xB7CB69, 0x0005}, {0xB7CB78, 0x000A}, {0xB7CB7C, 0x0123}, {0xB7CB84, 0x0010},
            {0xB7CB8C, 0x0000}, {0xB7CB93, 0x000A}, {0xB7CB9A, 0x0010}, {0xB7CBA2, 0x0000}, {0xB7CC00, 0x000A},
            {0xB7CC0B, 0x0000}, {0xB7CC11, 0x0000}, {0xB7CC1D, 0x0007}});
  r.poke16({{0xB7CBAD, 0x00F0}, {0xB7CBB1, 0x0010}, {0xB7CBB4, 0x0020}, {0xB7CBB9, 0x0100}, {0xB7CBC2, 0x0003},
            {0xB7CBCC, 0xFFFF}, {0xB7CBD1, 0x0005}, {0xB7CBD6, 0x00FF}, {0xB7CBDD, 0x00F0}, {0xB7CBE1, 0x0010},
            {0xB7CBE4, 0x0020}, {0xB7CBE9, 0x0100}, {0xB7CBF2, FINAL}, {0xB7CBF6, NOTHING}});
  // The probe step: types 1 to 3, the answer limit and the empty answer.
  r.poke16({{0xB7CF7B, 0x000F}, {0xB7CF82, 0x03FF}, {0xB7CF8E, 0x0008}, {0xB7CF9E, 0x0007}, {0xB7CFAA, 0x4000},
            {0xB7CFAF, 0x0003}, {0xB7CFBE, 0x0007}, {0xB7CFC4, 0x0010}, {0xB7CFC9, 0x000F}, {0xB7CFCD, 0x8000}});
  r.poke16({{0xB7CFD0, 0x0000}, {0xB7CFD2, 0x0200}, {0xB7CFD4, 0x8400}, {0xB7CFD6, 0x0800}});  // flag words
  r.poke16({{0xB7D07D, 0xD2E2}, {0xB7D07F, 0xD42A}, {0xB7D081, 0xD123}});                     // handlers
  r.poke16({{0xB7D2E3, 0x0005}, {0xB7D42E, 0x0002}});
  r.poke16({{0xB7D129, 0x00FF}, {0xB7D12C, 0x0000}, {0xB7D133, 0x8000}, {0xB7D13B, 0xFFFF}, {0xB7D13F, 0x0001},
            {0xB7D146, 0x00F0}, {0xB7D149, 0x0002}, {0xB7D14E, 0x0003}});
}

struct ProbeCase {
  const char* name;
  uint16_t point, below1, below2, above;  // map words
  bool box;
  bool checkAnswer;
  uint16_t answer;
};

const ProbeCase kCases[] = {
    {"the point's cell answers", 2, 0, 0, 0, false, true, uint16_t((2 | LEVEL) + FINAL)},
    {"empty cell, the next one answers", 0, 2, 0, 0, false, true, uint16_t((2 | (LEVEL - 0x10)) + FINAL)},
    {"block out of range, then type 0, then the diagonal", 0x0020, 4, 3, 0, false, false, 0},
    {"three cells without a surface", 0, 0, 0x4004, 0, false, true, NOTHING},
    {"the preceding cell answers", 1, 0, 0, 2, false, false, 0},
    {"the preceding cell has no surface", 1, 0, 0, 0, false, false, 0},
    {"mirrored block", 0x4002, 0, 0, 0, false, false, 0},
    {"solid box over an empty map", 0, 0, 0, 0, true, false, 0},
    {"solid box over a map surface", 2, 0, 0, 0, true, false, 0},
};

class MapProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(MapProbe, AnswersOnBothPaths) {
  const ProbeCase& c = GetParam();
  strips::bothPaths(probeImage, [&](Rig& r) {
    r.setRam16({
        {0x1963, c.box ? 0xC76D : 0xCB2B},
        {0x1965, 0xCB2B},
        {0x8C, MAP},
        {0x8E, 0x7E7E},
        {0x90, BLOCKS},
        {0x92, 0x007E},
        {0x94, 0x0010},  // bg_block_count
    });
    for (uint16_t n = 1; n < 5; n++) {
      uint16_t type = n == 4 ? 0 : n;
      r.setRam16(0x7E0000u + BLOCKS + 4 * n, uint16_t(0x0030 | type));
      r.setRam16(0x7E0000u + BLOCKS + 4 * n + 2, uint16_t(0x8040 | type));
    }
    r.setRam16({
        {0x7E0000u + POINT, c.point},
        {0x7E0000u + BELOW1, c.below1},
        {0x7E0000u + BELOW2, c.below2},
        {0x7E0000u + ABOVE, c.above},
        {0xCC, c.box ? SOLID : 0},
        {0xCE, 0},
        {SOLID + 0x4C, 0x0030},
        {SOLID + 0x4E, 0x0050},
        {SOLID + 0x50, 0x0018},
        {SOLID + 0x52, 0x0040},
        {SOLID + 0x3A, 0x0001},
        {0xA4, 0x0042},  // probe_aux_level from an earlier probe
        {0x1A, 0x0040},
        {0x1C, 0x0020},
    });
    r.cpu->x = PROBER;
    ASSERT_TRUE(r.call(0xB7C766, true));
    EXPECT_EQ(r.cpu->x, PROBER);
    EXPECT_EQ(r.cpu->db, 0xB7);
    if (c.checkAnswer) {
      EXPECT_EQ(r.cpu->a, c.answer);
    }
    if (c.checkAnswer && c.answer == NOTHING) {
      EXPECT_EQ(r.ram16(0xA0), 0u);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Cells, MapProbe, ::testing::ValuesIn(kCases), pagerig::caseName<ProbeCase>);

}  // namespace
}  // namespace strips
