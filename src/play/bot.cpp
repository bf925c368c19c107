// The scripted bot input: the same button sequence for every headless run, so
// that developer modes and two-process tests see identical games.
#include "bot.h"
#include "controls.h"

uint32_t g_rng = 12345;
static uint16_t g_held;
static uint32_t g_until;

void botReset(uint32_t seed) {
  g_rng = seed;
  g_held = 0;
  g_until = 0;
}

static uint32_t rnd() {
  g_rng = g_rng * 1103515245u + 12345u;
  return g_rng >> 16;
}

constexpr uint16_t B(int button) { return (uint16_t)(1u << button); }

// Frames counted from 3900: a fixed walk through the first area.
static const struct { uint16_t start, end, buttons; } route[] = {
    {460, 464, B(BTN_B)},      {764, 768, B(BTN_B)},    {888, 892, B(BTN_B)},
    {1012, 1016, B(BTN_B)},    {1136, 1140, B(BTN_B)},  {1260, 1264, B(BTN_B)},
    {1384, 1388, B(BTN_B)},    {1708, 1768, B(BTN_RIGHT)}, {1768, 1828, B(BTN_DOWN)},
    {1828, 1988, B(BTN_DOWN) | B(BTN_RIGHT)},           {1988, 1992, B(BTN_B)},
    {2192, 2196, B(BTN_B)},    {2496, 2500, B(BTN_RIGHT)}, {2620, 2624, B(BTN_B)},
};

uint16_t botButtons(uint32_t frame) {
  if (frame < 600) return 0;
  if (frame < 1500) {
    if (frame % 60 >= 2) return 0;
    return (frame / 60) % 2 == 0 ? B(BTN_START) : B(BTN_B);
  }
  if (frame < 1700) return frame % 60 < 2 ? B(BTN_B) : 0;
  if (frame >= 3900 && frame <= 6923) {
    uint32_t t = frame - 3900;
    for (const auto& r : route)
      if (r.start <= t && t < r.end) return r.buttons;
    return 0;
  }
  uint32_t b = frame % 1500;
  uint16_t d;
  if (b < 120) {
    if ((b & 0x0E) != 0) return 0;
    return (b & 0x10) == 0 ? B(BTN_B) : B(BTN_A);
  }
  if (frame % 3000 == 1400 || frame % 3000 == 1440) return B(BTN_START);
  if (frame < g_until) {
    d = g_held;
  } else {
    uint32_t r = rnd() % 100;
    d = r < 72 ? B(BTN_RIGHT) | B(BTN_Y)
      : r < 82 ? B(BTN_LEFT) | B(BTN_Y)
      : r < 89 ? B(BTN_UP) | B(BTN_Y)
      : r < 95 ? B(BTN_DOWN) | B(BTN_Y)
               : B(BTN_Y);
    if (rnd() % 3 == 0) d |= B(BTN_B);
    if (rnd() % 12 == 0) d |= B(BTN_A);
    g_held = d;
    g_until = frame + 8 + rnd() % 40;
  }
  if ((d & B(BTN_B)) && frame % 24 < 4) d &= ~B(BTN_B);
  return d;
}
