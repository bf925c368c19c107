// The menu pointer object of bank $80, state 1: its frame is the base frame
// + 5 x menu_list_base, a plain sum whatever the list base's high bits.
// Each case runs in the interpreter and through the page functions; both
// must end in the same state.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "cpu.h"
#include "page_rig.h"

namespace {

const char* const kPages[] = {"80/ac00.s"};
const pagerig::Spec kSpec = {kPages, sizeof kPages / sizeof kPages[0], 0x80, "QVZ SCREEN PTR TEST  ", false};

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

constexpr uint16_t kRecord = 0x1100;

TEST(ScreenPointer, FrameIsBasePlusFiveTimesListBase) {
  const struct {
    const char* name;
    uint16_t listBase, base;
  } cases[] = {
      {"list base 0", 0x0000, 0x0120},
      {"list base 3", 0x0003, 0x0120},
      {"bit 14 of the list base", 0x4001, 0x0120},
      {"bits 14 and 15", 0xC000, 0x0007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pagerig::bothPaths<Rig>(
        [](Rig&) {},
        [&](Rig& r) {
          r.setRam16(0x04F5, 0xFF00);  // object_continuation_vector: the stop
          r.setRam8(0x04F7, 0x80);
          r.setRam16(0x1C3B, c.listBase);  // menu_list_base
          r.setRam16(0x1C37, 0x0000);      // menu_cursor_index
          r.setRam16(kRecord + 0x5C, c.base);
          r.cpu->x = 0x7777;
          r.cpu->y = kRecord;
          ASSERT_TRUE(r.call(0x80ADF5, false));
          EXPECT_EQ(r.ram16(kRecord + 0x24), static_cast<uint16_t>(c.base + 5 * c.listBase));
          EXPECT_EQ(r.cpu->x, kRecord);
        });
  }
}

}  // namespace
