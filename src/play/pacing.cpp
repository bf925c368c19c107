#include "pacing.h"

#include <algorithm>
#include <cmath>

void pace_addTime(Pace* p, double seconds) { p->owed = std::min(pace_maxOwed, p->owed + seconds); }

bool pace_takeFrame(Pace* p, double queued) {
  if (p->audioPaced) return queued < p->target;
  if (p->owed < pace_frameSeconds - pace_earlySlack) return false;
  p->owed -= pace_frameSeconds;
  return true;
}

void pace_giveBack(Pace* p) {
  if (!p->audioPaced) p->owed += pace_frameSeconds;
  p->heldBack = true;
}

void pace_ranFrames(Pace* p, uint32_t d) {
  if (!p->audioPaced && d > 1) p->owed -= (d - 1) * pace_frameSeconds;
}

double pace_soundRatio(const Pace* p) {
  if (!p->audioPaced || !p->steered) return 1;
  // The whole stretch once the frames that waited find the queue an eighth
  // of its target short on average: a clock 0.1% faster than the
  // partner's needs a fifth of it.
  return 1 - pace_maxStretch * std::min(1.0, p->shortfall / (p->target / 8));
}

void pace_soundQueued(Pace* p, double queued) {
  // Only a frame that waited for the partner says the side is short: one
  // that ran when the queue asked for it is where the queue alone puts it.
  // Smoothed over about half a second of frames: one late input does not
  // bend the pitch, a side that keeps waiting does, until it waits no more.
  const double shortBy = p->heldBack ? std::max(0.0, p->target - queued) : 0;
  p->heldBack = false;
  p->shortfall += (shortBy - p->shortfall) / 30;
}

int pace_fillFrames(const Pace* p, double queued) {
  const double low = 2.0 * p->deviceFrames;
  return p->audioPaced && p->heldBack && queued < low ? static_cast<int>(low - queued) : 0;
}

int pace_waitMs(const Pace* p, double queued) {
  double seconds = p->audioPaced ? (queued - p->target - p->deviceFrames) / p->rate
                                 : pace_frameSeconds - pace_earlySlack - p->owed;
  // Rounded up: the slack takes a clock-paced frame that starts up to a
  // millisecond after its time, as the passes of 1 ms did.
  double ms = std::ceil(seconds * 1000);
  // No longer than the owed-time cap, should the device stop taking sound.
  return ms < 1 ? 1 : ms > 100 ? 100 : static_cast<int>(ms);
}

bool pace_present(int framesRan, bool redraw) { return framesRan > 0 || redraw; }

bool pace_redraws(const SDL_Event& e, int barHeight) {
  bool menuShown = barHeight > 0;
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      Uint8 w = e.window.event;
      // The bar's highlight follows the pointer in and out.
      if (w == SDL_WINDOWEVENT_ENTER || w == SDL_WINDOWEVENT_LEAVE) return menuShown;
      return w == SDL_WINDOWEVENT_SHOWN || w == SDL_WINDOWEVENT_EXPOSED || w == SDL_WINDOWEVENT_RESIZED ||
             w == SDL_WINDOWEVENT_SIZE_CHANGED || w == SDL_WINDOWEVENT_MAXIMIZED || w == SDL_WINDOWEVENT_RESTORED;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      return true;
    case SDL_MOUSEMOTION:
      // Below the bar the pointer changes nothing the bar shows, and it
      // moves up to a thousand times a second; an open menu is drawn every
      // pass anyway.
      return e.motion.y < barHeight;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return menuShown;
    default:
      return false;
  }
}

bool pace_titleChange(TitlePace* t, double now, bool differs) {
  if (!differs || now - t->shownAt < pace_titleSeconds) return false;
  t->shownAt = now;
  return true;
}
