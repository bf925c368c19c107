// Object templates of bank $BB: a spawner takes the first free slot and runs
// the kind's template from bank $FF. Field items store through the direct page
// set to their offset; commands are dispatched by their code through the
// command table and must find the record again before they write it.
#include <gtest/gtest.h>

#include "cpu.h"
#include "snes.h"
#include "so_rig.h"

namespace so {
namespace {

constexpr uint32_t OBJ_SPAWN_NOBLOCK = 0xBB8F12;
constexpr uint32_t TEMPLATE_COMMAND_TABLE = 0xBB9018;
constexpr uint32_t OBJECT_TEMPLATE_TABLE = 0xFF218C;
constexpr uint16_t RECORD = 0x0878;
constexpr uint16_t KIND = 0x0002;
constexpr uint32_t TEMPLATE = 0xFFC000;

// The codes the cases use; the command table maps code c to word $FF - c.
constexpr uint8_t CMD_END = 0xFF;
constexpr uint8_t CMD_END_PRIORITY = 0xFE;
constexpr uint8_t CMD_BEHAVIOUR = 0xFD;
constexpr uint8_t CMD_ATTR_FLAGS_AREA = 0xFC;
constexpr uint8_t CMD_ATTR_FLAGS = 0xFB;

void templateImage(Rig& r, const std::vector<uint8_t>& tmpl) {
  const uint16_t entries[] = {0x9041, 0x9048, 0x9062, 0x9071, 0x9096};
  for (unsigned i = 0; i < 5; i++) r.poke16(TEMPLATE_COMMAND_TABLE + 2 * i, entries[i]);
  r.poke16(OBJECT_TEMPLATE_TABLE + KIND, TEMPLATE & 0xFFFF);
  r.pokeBytes(TEMPLATE, tmpl);
  r.poke16(0xBB81AC, 0x9ABC);  // behaviour $0128: handler address minus one
  r.poke8(0xBB81AE, 0xB6);     // and its bank
}

// The record the spawner takes keeps the attr, draw order and behaviour fields
// of its previous occupant unless an item writes them.
void freeRecord(Rig& r, uint16_t attr, uint16_t drawOrder) {
  for (uint16_t i = 0; i < 0x6E; i += 2) r.setRam16(RECORD + i, 0x5555);
  r.setRam16(RECORD, 0);  // behaviour: free
  r.setRam16(RECORD + 0x1E, attr);
  r.setRam16(RECORD + 0x0E, drawOrder);
  for (uint16_t a = 0; a < 0x40; a++) r.setRam8(a, 0xA5);  // what a command hitting its index would change
}

void spawn(Rig& r) {
  r.cpu->db = 0x80;
  ASSERT_TRUE(r.call(OBJ_SPAWN_NOBLOCK, true, 0, 0, KIND));
}

void endedCleanly(Rig& r) {
  EXPECT_FALSE(r.cpu->c) << "carry";
  EXPECT_EQ(r.cpu->dp, 0u);
  EXPECT_EQ(r.cpu->db, 0x80);
  EXPECT_EQ(r.ram16(0x0076), RECORD);  // slot_ptr
  for (uint16_t a = 0; a < 0x40; a++) EXPECT_EQ(r.ram8(a), 0xA5) << a;
}

struct AttrCase {
  const char* name;
  uint8_t command;
  bool areaBit1;
  uint16_t expectAttr;
};

TEST(Templates, FieldItemThenAttrFlagsMergeIntoTheRecord) {
  const std::vector<AttrCase> cases = {
      {"area flags, bit 1 clear", CMD_ATTR_FLAGS_AREA, false, 0x4ABC},
      {"area flags, bit 1 set", CMD_ATTR_FLAGS_AREA, true, 0x7ABC},
      {"plain flags ignore the area", CMD_ATTR_FLAGS, true, 0x4ABC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) { templateImage(r, {0x12, 0x40, 0x01, c.command, 0x00, 0x40, CMD_END}); },
              [&](Rig& r) {
                freeRecord(r, 0x3ABC, 0x00C0);
                r.setRam16(0x0775, c.areaBit1 ? 0x0002 : 0x0000);
                spawn(r);
              },
              [&](Rig& r) {
                EXPECT_EQ(r.ram16(RECORD + 0x12), 0x0140);  // the field item's pos_x
                EXPECT_EQ(r.ram16(RECORD + 0x1E), c.expectAttr);
                EXPECT_EQ(r.ram16(RECORD + 0x0A), 0x0005);  // placement_flags
                EXPECT_EQ(r.ram16(RECORD + 0x26), 0u);      // attr2
                endedCleanly(r);
              });
  }
}

TEST(Templates, BehaviourThenEndWithPriority) {
  bothPaths([](Rig& r) { templateImage(r, {CMD_BEHAVIOUR, 0x28, 0x01, CMD_END_PRIORITY}); },
            [](Rig& r) {
              freeRecord(r, 0x1234, 0x00C0);
              spawn(r);
            },
            [](Rig& r) {
              EXPECT_EQ(r.ram16(RECORD), 0x0128);
              EXPECT_EQ(r.ram16(RECORD + 0x02), 0x9ABC);
              EXPECT_EQ(r.ram8(RECORD + 0x04), 0xB6);
              EXPECT_EQ(r.ram8(RECORD + 0x05), 0xB6);
              EXPECT_EQ(r.ram16(RECORD + 0x0E), 0x0080);  // draw_order AND $FFBF
              EXPECT_EQ(r.ram16(RECORD + 0x1E), 0x2234);  // priority 2
              endedCleanly(r);
            });
}

}  // namespace
}  // namespace so
