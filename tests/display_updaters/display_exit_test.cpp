// The exit choice of the entry-list frame program: which of its seven frame
// routine changes is taken, chosen by the request bits and by the kind of
// the current entry, with the cells each exit leaves for the next mode. The
// kernel's frame routine slot is a stop here, so the run ends at the jump.

#include <gtest/gtest.h>

#include <functional>

#include "cpu.h"
#include "display_rig.h"
#include "snes.h"

namespace display {
namespace {

constexpr uint32_t HEADER = 0xB4D000, ENTRIES = 0xB4D100;
constexpr uint16_t LEAD = 0x0A00, PARTNER = 0x0B00;
constexpr uint16_t NMI_IDLE = 0x8123;

// Each exit loads its own A immediate before the jump: $E001 to $E007.
const uint32_t kExitLoads[8] = {0, 0xB4B2A2, 0xB4B2B4, 0xB4B335, 0xB4B34B, 0xB4B309, 0xB4B372, 0xB4B388};

void exitImage(Rig& r, uint8_t kind) {
  r.poke16({
      {0xB4B2AC, 0x0001},                                          // $05FD: exit 2
      {0xB4B2C0, 0x0100}, {0xB4B2C6, 0x0002}, {0xB4B2CE, 0x0200},  // the exit-3 masks
      {0xB4B2E4, 0x00FF}, {0xB4B2E7, 0x0010},                      // K and the first threshold
      {0xB4B2F6, 0x0080}, {0xB4B2FC, 0x0010}, {0xB4B300, 0x0001},  // the main list
      {0xB4B31F, 0x000F},                                          // sub-list number
      {0xB4B313, 0x0020}, {0xB4B318, 0x0014},                      // the sub-lists
      {0xB4B35A, 0x0777}, {0xB4B35F, 0x0024}, {0xB4B365, 0x0002},  // step 10
      {0xB4B36B, NMI_IDLE}, {0xB4B381, NMI_IDLE},
  });
  for (int e = 1; e <= 7; e++) r.poke16(kExitLoads[e], uint16_t(0xE000 + e));
  r.poke8(0x808003, 0xDB);  // STP in the frame routine slot
  r.poke16(HEADER + 6, uint16_t(ENTRIES));
  r.poke8(ENTRIES + 11 + 1, kind);  // entry 1
}

struct ExitCase {
  const char* name;
  uint16_t stateFlags, requests, sub;
  uint8_t kind;
  int exit;
  uint16_t nextMode;  // $05E3, where the exit sets it
};

const ExitCase kExits[] = {
    {"state_flags bit 15 wins", 0x8000, 0x0001, 0, 0x05, 1, 0},
    {"a $05FD request", 0, 0x0001, 0, 0x05, 2, 0},
    {"a kind below the first threshold", 0, 0, 0, 0x05, 5, 0x000A},
    {"a main-list kind with bit 6 opens a sub-list", 0, 0, 0, 0x45, 4, 0},
    {"a main-list kind above the threshold", 0, 0, 0, 0x30, 5, 0x2001},
    {"a kind with bit 7", 0, 0, 0, 0x90, 6, 0x0777},
    {"a sub-list kind at the area threshold", 0, 0, 3, 0x28, 7, 0},
    {"a sub-list kind between the step-10 thresholds", 0, 0, 3, 0x22, 6, 0x2202},
    {"a sub-list kind in the second range", 0, 0, 3, 0x18, 5, 0x0801},
    {"a sub-list kind below the second range", 0, 0, 3, 0x12, 5, 0x0024},
};

TEST(DisplayExit, TheExitFollowsTheRequestsAndTheEntryKind) {
  for (const ExitCase& c : kExits) {
    SCOPED_TRACE(c.name);
    display::bothPaths([&](Rig& r) { exitImage(r, c.kind); },
                       [&](Rig& r) {
                         r.setRam16({
                             {0x05AF, c.stateFlags},
                             {0x05FD, c.requests},
                             {0x05FB, 0x0000},
                             {0x05E5, c.sub},
                             {0x05E7, 1},
                             {0x05E9, 0x0009},
                             {0x05E3, 0xEEEE},
                             {0x05F1, 0x1234},
                             {0x1C3F, uint16_t(HEADER)},
                             {0x04F9, LEAD},
                             {0x04FD, PARTNER},
                             {LEAD + 0x12, 0x0150},
                             {0x00C0, 0},
                         });
                         r.cpu->db = 0xB4;
                         ASSERT_TRUE(r.call(0xB4B29C, false));
                         EXPECT_EQ(r.cpu->a, 0xE000 + c.exit) << "exit " << c.exit;
                         EXPECT_EQ(r.cpu->k, 0x80) << "the run ends at the frame routine slot";
                         if (c.exit <= 2) {
                           EXPECT_EQ(r.ram16(0x05F1), 0x1234) << "the saved positions are untouched";
                           EXPECT_EQ(r.ram16(0x05FD), c.exit == 2 ? 0 : c.requests);
                           return;
                         }
                         if (c.nextMode) {
                           EXPECT_EQ(r.ram16(0x05E3), c.nextMode);
                         }
                         if (c.exit == 4) {
                           EXPECT_EQ(r.ram16(0x05E5), c.kind & 0x0F) << "the sub-list of the kind";
                           EXPECT_EQ(r.ram16(0x05E9), 1) << "the main-list entry is kept";
                           EXPECT_EQ(r.ram16(0x05E7), 0);
                         }
                         if (c.exit >= 6) {
                           EXPECT_EQ(r.ram16(0x4A), NMI_IDLE);
                           EXPECT_EQ(r.ram16(0x4C), NMI_IDLE);
                         }
                         if (c.exit == 7) {
                           EXPECT_EQ(r.ram16(0xC0), c.kind) << "area_index := K";
                           EXPECT_EQ(r.ram16(0x05F1), 0x0150) << "the lead's X is saved";
                         } else {
                           EXPECT_EQ(r.ram16(0x05F1), 0) << "nothing saved";
                         }
                       });
  }
}

}  // namespace
}  // namespace display
