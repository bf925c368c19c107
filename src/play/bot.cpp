// The scripted bot input: the same button sequence for every headless run, so
// that developer modes and two-process tests see identical games.
#include "bot.h"
#include "controls.h"

namespace {

// The random walk's state: its random sequence, and the buttons it holds
// until a frame.
struct BotWalk {
  uint32_t rng = 12345;
  uint16_t held = 0;
  uint32_t until = 0;
};
BotWalk g_walk;

uint32_t rnd() {
  g_walk.rng = g_walk.rng * 1103515245u + 12345u;
  return g_walk.rng >> 16;
}

constexpr uint16_t B(int button) { return (uint16_t)(1u << button); }

// Frames counted from 3900: a fixed walk through the first area.
const struct { uint16_t start, end, buttons; } route[] = {
    {460, 464, B(BTN_B)},      {764, 768, B(BTN_B)},    {888, 892, B(BTN_B)},
    {1012, 1016, B(BTN_B)},    {1136, 1140, B(BTN_B)},  {1260, 1264, B(BTN_B)},
    {1384, 1388, B(BTN_B)},    {1708, 1768, B(BTN_RIGHT)}, {1768, 1828, B(BTN_DOWN)},
    {1828, 1988, B(BTN_DOWN) | B(BTN_RIGHT)},           {1988, 1992, B(BTN_B)},
    {2192, 2196, B(BTN_B)},    {2496, 2500, B(BTN_RIGHT)}, {2620, 2624, B(BTN_B)},
};

// Frames 600..1499: Start and B in turn, two frames of every 60.
uint16_t titleButtons(uint32_t frame) {
  if (frame % 60 >= 2) return 0;
  return (frame / 60) % 2 == 0 ? B(BTN_START) : B(BTN_B);
}

uint16_t routeButtons(uint32_t t) {
  for (const auto& r : route)
    if (r.start <= t && t < r.end) return r.buttons;
  return 0;
}

// Frame b of the first 120 of every 1500: B and A in turn, two frames of
// every 16.
uint16_t tapButtons(uint32_t b) {
  if ((b & 0x0E) != 0) return 0;
  return (b & 0x10) == 0 ? B(BTN_B) : B(BTN_A);
}

// A new direction (mostly right), always running, sometimes with B or A,
// held for 8 to 47 frames.
uint16_t newHold(uint32_t frame) {
  uint32_t r = rnd() % 100;
  uint16_t d = r < 72 ? B(BTN_RIGHT) | B(BTN_Y)
             : r < 82 ? B(BTN_LEFT) | B(BTN_Y)
             : r < 89 ? B(BTN_UP) | B(BTN_Y)
             : r < 95 ? B(BTN_DOWN) | B(BTN_Y)
                      : B(BTN_Y);
  if (rnd() % 3 == 0) d |= B(BTN_B);
  if (rnd() % 12 == 0) d |= B(BTN_A);
  g_walk.held = d;
  g_walk.until = frame + 8 + rnd() % 40;
  return d;
}

// Outside the title and the route: taps, Start twice every 3000 frames,
// and otherwise the random walk, B let go now and then so it presses again.
uint16_t walkButtons(uint32_t frame) {
  uint32_t b = frame % 1500;
  if (b < 120) return tapButtons(b);
  if (frame % 3000 == 1400 || frame % 3000 == 1440) return B(BTN_START);
  uint16_t d = frame < g_walk.until ? g_walk.held : newHold(frame);
  if ((d & B(BTN_B)) && frame % 24 < 4) d &= ~B(BTN_B);
  return d;
}

}  // namespace

void botReset(uint32_t seed) { g_walk = BotWalk{seed, 0, 0}; }

uint16_t botButtons(uint32_t frame) {
  if (frame < 600) return 0;
  if (frame < 1500) return titleButtons(frame);
  if (frame < 1700) return frame % 60 < 2 ? B(BTN_B) : 0;
  if (frame >= 3900 && frame <= 6923) return routeButtons(frame - 3900);
  return walkButtons(frame);
}
