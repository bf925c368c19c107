// The blended edges of a transition region (cam_clamp_blend): which two
// edges are replaced, from which neighbours (near region in X, far region in
// Y at the blend calls), and the two forms of the blend (the share taken from
// or added to the near region's edge). The blend routines are stubbed to note
// X and Y and return a fixed share. Each case runs in the interpreter and
// through the page functions; both must end in the same state.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "cpu.h"
#include "page_rig.h"

namespace {

const char* const kPages[] = {"b7/dc00.s"};
const pagerig::Spec kSpec = {kPages, sizeof kPages / sizeof kPages[0], 0xB7, "QVZ CAMERA BLEND TEST", false};

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

// camera_region_table columns, indexed by twice the region number.
constexpr uint16_t X_MIN = 0x995A, X_MAX = 0x9A5A, Y_MIN = 0x9B5A, Y_MAX = 0x9C5A, FLAGS = 0x9D5A, LEFT = 0x9E5A,
                   UP = 0x9F5A, DOWN = 0xA05A;
constexpr uint16_t EDGE_LEFT = 0x0466, EDGE_RIGHT = 0x0468, EDGE_TOP = 0x046A, EDGE_BOTTOM = 0x046C;
constexpr uint16_t DELTA = 0x1B5D;  // cam_blend_delta
constexpr uint16_t SHARE = 0x0010;  // what the stubbed blend returns
constexpr uint16_t NOTE_X = 0x0300, NOTE_Y = 0x0302;

void blendImage(Rig& r) {
  // Every neighbour mask keeps the low byte; the XOR immediates are all ones,
  // so (s XOR imm) + 1 + e is e - s.
  for (uint32_t a : {0xB7DE14u, 0xB7DE24u, 0xB7DE2Cu, 0xB7DE66u, 0xB7DE78u, 0xB7DE80u, 0xB7DEB1u, 0xB7DEB9u,
                     0xB7DEF0u, 0xB7DEF8u})
    r.poke16(a, 0x00FF);
  for (uint32_t a : {0xB7DE3Eu, 0xB7DE54u, 0xB7DECBu, 0xB7DEE1u}) r.poke16(a, 0xFFFF);
  // cam_blend_vertical ($DF69) and cam_blend_horizontal ($DF8A): note X and
  // Y, return the share.
  for (uint32_t a : {0xB7DF69u, 0xB7DF8Au})
    r.pokeBytes(a, {0x8E, 0x00, 0x03, 0x8C, 0x02, 0x03, 0xA9, uint8_t(SHARE), uint8_t(SHARE >> 8), 0x60});
}

void region(Rig& r, int n, uint16_t xmin, uint16_t xmax, uint16_t ymin, uint16_t ymax) {
  const uint32_t i = 2u * uint32_t(n);
  r.setRam16(X_MIN + i, xmin);
  r.setRam16(X_MAX + i, xmax);
  r.setRam16(Y_MIN + i, ymin);
  r.setRam16(Y_MAX + i, ymax);
}

TEST(CameraBlend, EdgesFromTheNearAndFarRegions) {
  constexpr int R = 1, NEAR = 2, FAR = 3;
  const struct {
    const char* name;
    bool horizontal;
    bool sameEdge;  // the near region's far edge equals the region's own
    uint16_t first, second, delta;  // the two replaced edges, the last delta
  } cases[] = {
      // y_min[N] = $40, y_max[N] = $C0; y_min[F] = $60, y_max[F] = $E0
      {"horizontal, same bottom: the share taken from the near edges", true, true, 0x0040 - SHARE, 0x00C0 - SHARE,
       uint16_t(0x00C0 - 0x00E0)},
      {"horizontal, other bottom: the share added to the near edges", true, false, 0x0040 + SHARE, 0x00C0 + SHARE,
       0x00E0 - 0x00C0},
      // x_min[N] = $100, x_max[N] = $300; x_min[F] = $180, x_max[F] = $380
      {"vertical, same right: the share taken from the near edges", false, true, 0x0100 - SHARE, 0x0300 - SHARE,
       uint16_t(0x0300 - 0x0380)},
      {"vertical, other right: the share added to the near edges", false, false, 0x0100 + SHARE, 0x0300 + SHARE,
       0x0380 - 0x0300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pagerig::bothPaths<Rig>(blendImage, [&](Rig& r) {
      r.setRam16(0x0478, 2 * R);  // camera_block.region
      region(r, NEAR, 0x0100, 0x0300, 0x0040, 0x00C0);
      region(r, FAR, 0x0180, 0x0380, 0x0060, 0x00E0);
      region(r, R, 0x0100, c.sameEdge ? 0x0300 : 0x0280, 0x0040, c.sameEdge ? 0x00C0 : 0x00B0);
      r.setRam16(LEFT + 2 * R, c.horizontal ? NEAR : 0);
      r.setRam16(FLAGS + 2 * R, uint16_t(FAR << 8));  // the right neighbour in the high byte
      r.setRam16(UP + 2 * R, NEAR);
      r.setRam16(DOWN + 2 * R, FAR);
      for (uint16_t e : {EDGE_LEFT, EDGE_RIGHT, EDGE_TOP, EDGE_BOTTOM}) r.setRam16(e, 0x7777);
      r.cpu->dp = 0x0400;
      r.cpu->db = 0x7E;
      ASSERT_TRUE(r.call(0xB7DE0B, false));
      const uint16_t first = c.horizontal ? EDGE_TOP : EDGE_LEFT, second = c.horizontal ? EDGE_BOTTOM : EDGE_RIGHT;
      const uint16_t kept[2] = {c.horizontal ? EDGE_LEFT : EDGE_TOP, c.horizontal ? EDGE_RIGHT : EDGE_BOTTOM};
      EXPECT_EQ(r.ram16(first), c.first);
      EXPECT_EQ(r.ram16(second), c.second);
      for (uint16_t e : kept) EXPECT_EQ(r.ram16(e), 0x7777);
      EXPECT_EQ(r.ram16(DELTA), c.delta);
      EXPECT_EQ(r.ram16(NOTE_X), 2 * NEAR) << "the near region in X";
      EXPECT_EQ(r.ram16(NOTE_Y), 2 * FAR) << "the far region in Y";
    });
  }
}

}  // namespace
