// The play loop's pacing on a simulated clock: the loop's passes (events,
// up to four frames, the present, the wait) with displays whose present
// waits for the vertical sync and ones whose present does not, paced by the
// clock and by an audio device that takes its buffers on its own schedule.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "pacing.h"

namespace {

struct PaceCase {
  const char* name;
  bool audioPaced;
  double vsyncHz;      // the present waits for the next vertical sync; 0: it does not
  double stallAt;      // one frame takes half a second here (0: none)
  double holdAt;       // the partner's input is 50 ms late here (0: never)
  double exposeEvery;  // the window is exposed this often (0: never)
};

struct Figures {
  int frames = 0, presents = 0, passes = 0, waits = 0, mostInAPass = 0;
  int presentsWhileHeld = 0;
  double lowestQueue = 1e9;  // at a frame's start after the first seconds, as the loop's statistics
  double longestGap = 0;     // between two frames' starts, after the first second
  double latestRedraw = 0;   // from an expose to the present that answers it
};

constexpr double kSeconds = 60;
constexpr int kRate = 48000, kDeviceFrames = 512;
constexpr double kFrameCost = 0.0002, kPresentCost = 0.0003;
constexpr double kHold = 0.05;

// The play loop's pass, step by step, on the clock t.
Figures simulate(const PaceCase& c) {
  Pace pace{c.audioPaced, 0, kRate * 0.05, kRate, c.audioPaced ? kDeviceFrames : 0};
  Figures f;
  double t = 0, last = 0, queued = 0, nextPull = 0, lastStart = -1, nextExpose = c.exposeEvery;
  double exposedAt = -1;
  bool redraw = true;
  // The device takes a buffer every 512 output frames' time, whatever the
  // loop does.
  auto drain = [&] {
    while (c.audioPaced && nextPull <= t) {
      queued = std::max(0.0, queued - kDeviceFrames);
      nextPull += double(kDeviceFrames) / kRate;
    }
  };
  while (t < kSeconds) {
    f.passes++;
    if (c.exposeEvery > 0 && nextExpose <= t) {
      if (exposedAt < 0) exposedAt = nextExpose;
      nextExpose += c.exposeEvery;
      redraw = true;
    }
    double now = t;
    pace_addTime(&pace, now - last);
    bool held = c.holdAt > 0 && t >= c.holdAt && t < c.holdAt + kHold;
    int ran = 0;
    for (int k = 0; k < pace_framesPerPass; k++) {
      drain();
      if (!pace_takeFrame(&pace, queued)) break;
      if (held) {
        pace_giveBack(&pace);
        break;
      }
      if (lastStart >= 1) f.longestGap = std::max(f.longestGap, t - lastStart);
      lastStart = t;
      if (t > 2) f.lowestQueue = std::min(f.lowestQueue, queued);
      bool stall = c.stallAt > 0 && t >= c.stallAt && t < c.stallAt + 0.5;
      t += stall ? 0.5 : kFrameCost;
      if (c.audioPaced) queued += 800;
      pace_ranFrames(&pace, 1);
      ran++;
      f.frames++;
    }
    f.mostInAPass = std::max(f.mostInAPass, ran);
    if (pace_present(ran, redraw)) {
      redraw = false;
      if (held) f.presentsWhileHeld++;
      if (exposedAt >= 0) f.latestRedraw = std::max(f.latestRedraw, t - exposedAt);
      exposedAt = -1;
      t += kPresentCost;
      if (c.vsyncHz > 0) t = std::ceil(t * c.vsyncHz) / c.vsyncHz;
      f.presents++;
    }
    last = now;
    if (!ran) {
      drain();
      // SDL_WaitEventTimeout: the timeout, or the first event before it.
      double until = t + pace_waitMs(&pace, queued) / 1000.0;
      if (c.exposeEvery > 0) until = std::min(until, std::max(t, nextExpose));
      t = until;
      f.waits++;
    }
  }
  return f;
}

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class Pacing : public testing::TestWithParam<PaceCase> {};

TEST_P(Pacing, PresentsOnlyNewPicturesAndKeepsThePace) {
  const PaceCase& c = GetParam();
  Figures f = simulate(c);
  SCOPED_TRACE(testing::Message() << f.frames << " frames, " << f.presents << " presents, " << f.passes
                                  << " passes, " << f.waits << " waits");
  // The rate: the clock's 60.0988 a second, or the sound's 48,000 output
  // frames a second at 800 a frame, with the queue's 50 ms. A stall of half a second loses what is
  // beyond the 0.1 s that may be owed (clock), or the sound the queue did
  // not hold (audio); a late input loses nothing.
  double expected = c.audioPaced ? (kSeconds + 0.05) * kRate / 800 : kSeconds / pace_frameSeconds;
  if (c.stallAt > 0) expected -= c.audioPaced ? (0.5 - 0.05) * kRate / 800 : (0.5 - pace_maxOwed) / pace_frameSeconds;
  EXPECT_NEAR(f.frames, expected, 3);
  EXPECT_LE(f.mostInAPass, pace_framesPerPass);
  if (c.stallAt > 0) {
    EXPECT_EQ(f.mostInAPass, pace_framesPerPass) << "the owed frames come at most 4 a pass";
  }
  // A present for each new picture, one for each expose that no new picture
  // answered, none while the frames are held.
  int exposes = c.exposeEvery > 0 ? static_cast<int>(kSeconds / c.exposeEvery) : 0;
  EXPECT_LE(f.presents, f.frames + exposes + 1);
  EXPECT_GE(f.presents, f.frames * 0.99 - 10);
  EXPECT_EQ(f.presentsWhileHeld, 0);
  // An expose is drawn at once, not when the next frame is due; one that
  // comes while a present waits for the vertical sync, at the next.
  if (exposes) {
    EXPECT_LT(f.latestRedraw, 0.001 + (c.vsyncHz > 0 ? 1 / c.vsyncHz + kPresentCost : 0));
  }
  if (!c.audioPaced) {
    // Clock-paced, a pass that runs no frame waits until the next is due:
    // about one wait a frame, 1 ms polls only while the frame is held back.
    int holdPolls = c.holdAt > 0 ? static_cast<int>(kHold * 1000) + 2 : 0;
    EXPECT_LE(f.waits, f.frames + exposes + holdPolls + 1);
  } else if (c.stallAt == 0) {
    // The queue stays at its target, less the buffer the device may take
    // while the loop waits and the millisecond of a poll, or the wait of a
    // present for the vertical sync.
    double late = c.vsyncHz > 0 ? 1 / c.vsyncHz : 0.001;
    EXPECT_GE(f.lowestQueue, kRate * 0.05 - kDeviceFrames - kRate * late);
  }
  // Each frame starts when it is due, within the millisecond of the old
  // passes (and a present, where an expose drew the window just before):
  // the input read at its start is as old as ever.
  if (c.vsyncHz == 0 && c.stallAt == 0 && c.holdAt == 0 && !c.audioPaced) {
    EXPECT_LE(f.longestGap, pace_frameSeconds + 0.001 + kPresentCost + 1e-6);
  }
}

const PaceCase kPaceCases[] = {
    {"ClockPresentWithoutVsync", false, 0, 0, 0, 0},
    {"ClockVsync60", false, 60, 0, 0, 0},
    {"ClockVsync144", false, 144, 0, 0, 0},
    {"ClockStall", false, 0, 10, 0, 0},
    {"ClockInputHeld", false, 0, 0, 20, 0},
    {"ClockExposed", false, 0, 0, 0, 0.2503},
    {"ClockVsync60Exposed", false, 60, 0, 0, 0.2503},
    {"AudioPresentWithoutVsync", true, 0, 0, 0, 0},
    {"AudioVsync60", true, 60, 0, 0, 0},
    {"AudioStall", true, 0, 10, 0, 0},
    {"AudioExposed", true, 0, 0, 0, 0.2503},
};

INSTANTIATE_TEST_SUITE_P(Pacing, Pacing, testing::ValuesIn(kPaceCases),
                         [](const testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// ---- two sides in lockstep, each paced by its own sound device ------------

namespace {

// One play loop of an online game on a modelled machine: its sound device
// takes a buffer every 512 output frames of its own clock; the loop's passes
// run up to four frames as the queue asks and as the partner's inputs allow,
// and wait as the loop does; now and then the machine keeps the loop from
// running for a while (a loaded PC). Each frame's sound is the resampler's
// 533.1 source frames a frame at the ratio the pacing asks for.
struct Side {
  Pace pace{true, 0, kRate * 0.05, kRate, kDeviceFrames};
  double clock = 1;        // the device's rate, relative to 48,000
  double next = 0;         // the loop's next pass
  double nextPull = 0;     // the device's next buffer
  double queued = 0, soundOwed = 0;
  double nextStall = 0, pullLate = 0;
  uint32_t frame = 0, seed = 1;
  std::vector<double> sentAt;  // when each of its inputs was sent (frame number)
  int underruns = 0;

  double random() {
    seed = seed * 1103515245 + 12345;
    return ((seed >> 8) & 0xFFFF) / 65536.0;
  }
  // The device's thread takes each buffer up to 4 ms after its time.
  void drain(double t) {
    while (nextPull + pullLate <= t) {
      queued = std::max(0.0, queued - kDeviceFrames);
      nextPull += kDeviceFrames / (kRate * clock);
      pullLate = 0.004 * random();
    }
  }
  // One pass at time t (partner null: single player); returns when the next is due.
  double pass(double t, const Side* partner, int delay) {
    int ran = 0;
    for (int k = 0; k < pace_framesPerPass; k++) {
      drain(t);
      if (!pace_takeFrame(&pace, queued)) break;
      if (partner) {
        // The input for frame + delay goes out at the first call for the frame.
        if (sentAt.size() < frame + delay + 1u) sentAt.resize(frame + delay + 1, t);
        pace.steered = true;
        // Loopback: the partner's input is there 0.2 ms after it went out.
        if (frame >= static_cast<uint32_t>(delay) &&
            (partner->sentAt.size() <= frame || partner->sentAt[frame] + 0.0002 > t)) {
          pace_giveBack(&pace);
          break;
        }
      }
      if (frame > 120 && queued < 1) underruns++;
      pace_soundQueued(&pace, queued);
      t += kFrameCost;
      soundOwed += 32040 / 60.0988 / (32040.0 / kRate * pace_soundRatio(&pace));
      queued += std::floor(soundOwed);
      soundOwed -= std::floor(soundOwed);
      drain(t);
      frame++;
      ran++;
    }
    t += ran ? kPresentCost : pace_waitMs(&pace, queued) / 1000.0;
    // A loaded machine: twice a second on average, the loop gets no
    // processor for 5 to 35 ms.
    if (t >= nextStall) {
      t += 0.005 + 0.03 * random();
      nextStall = t + 1.0 * random();
    }
    return t;
  }
};

struct LockstepCase {
  const char* name;
  double guestClock;  // the guest's sound clock against the host's
  double guestLate;   // the guest's loop starts this long after the host's lockstep
};

// Both sides for five minutes of lockstep (or each alone) after the host
// played alone for two seconds; the guest's queue is empty when its loop
// starts, as after a join. The underruns of each side.
struct LockstepRun {
  int host, guest;
  uint32_t frames;
};

LockstepRun lockstep(const LockstepCase& c, bool online) {
  Side host, guest;
  host.seed = 7;
  guest.seed = 99;
  guest.clock = c.guestClock;
  const double start = 2, end = start + 300;
  double t = 0;
  // The host alone.
  while (host.next < start) host.next = host.pass(host.next, nullptr, 0);
  host.frame = 0;
  host.underruns = 0;
  guest.next = start + c.guestLate;
  guest.nextPull = 0.003;
  guest.drain(guest.next);
  const int delay = 3;
  while (t < end) {
    t = std::min(host.next, guest.next);
    if (host.next <= t) host.next = host.pass(t, online ? &guest : nullptr, delay);
    if (guest.next <= t) guest.next = guest.pass(t, online ? &host : nullptr, delay);
  }
  return {host.underruns, guest.underruns, std::min(host.frame, guest.frame)};
}

class LockstepSound : public testing::TestWithParam<LockstepCase> {};

void PrintTo(const LockstepCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

TEST_P(LockstepSound, UnderrunsNoMoreOftenThanSinglePlayer) {
  const LockstepCase& c = GetParam();
  const LockstepRun alone = lockstep(c, false), together = lockstep(c, true);
  SCOPED_TRACE(testing::Message() << together.frames << " lockstep frames; underruns alone: host " << alone.host
                                  << ", guest " << alone.guest << "; online: host " << together.host << ", guest "
                                  << together.guest);
  // Both ran the five minutes at the sound's pace.
  EXPECT_NEAR(together.frames, 300 * 60.0988 * std::min(1.0, c.guestClock), 300 * 60 * 0.006);
  // At most one in five minutes beyond what each side does alone.
  EXPECT_LE(together.host, alone.host + 1);
  EXPECT_LE(together.guest, alone.guest + 1);
}

// Sound cards' clocks differ by up to a few hundred parts in a million; the
// side whose clock runs faster waits for every frame and, before its sound
// was stretched, underran every few seconds.
const LockstepCase kLockstepCases[] = {
    {"OneClockTheGuestStartsLate", 1, 0.15},
    {"OneClockTheGuestStartsAtOnce", 1, 0},
    {"TheGuestsClock100ppmFaster", 1.0001, 0.02},
    {"TheHostsClock100ppmFaster", 0.9999, 0.02},
    {"TheGuestsClock300ppmFaster", 1.0003, 0.02},
    {"TheGuestsClock500ppmFaster", 1.0005, 0.02},
    {"TheHostsClock500ppmFaster", 0.9995, 0.02},
    {"TheGuestsClock1000ppmFaster", 1.001, 0.02},
};

INSTANTIATE_TEST_SUITE_P(Pacing, LockstepSound, testing::ValuesIn(kLockstepCases),
                         [](const testing::TestParamInfo<LockstepCase>& info) { return std::string(info.param.name); });

// ---- a game held below full pace by the partner ----------------------------

namespace {

struct HeldRun {
  int frames = 0, underruns = 0, starved = 0;  // starved: the device took a buffer the queue did not hold
  double filled = 0, played = 0;              // output frames of fill, and all the device took
};

// An audio-paced loop whose partner's input lets a frame run only every
// 1/fps s, for a minute: the device takes a buffer every 512 output frames'
// time, the loop fills what the pacing asks while a frame waits.
HeldRun heldTo(double fps) {
  Pace pace{true, 0, kRate * 0.05, kRate, kDeviceFrames};
  HeldRun r;
  double t = 0, last = 0, queued = 0, nextPull = 0, nextInput = 0;
  auto drain = [&] {
    while (nextPull <= t) {
      if (queued < kDeviceFrames) r.starved++;
      r.played += std::min(queued, double(kDeviceFrames));
      queued = std::max(0.0, queued - kDeviceFrames);
      nextPull += double(kDeviceFrames) / kRate;
    }
  };
  while (t < 60) {
    pace_addTime(&pace, t - last);
    last = t;
    int ran = 0;
    for (int k = 0; k < pace_framesPerPass; k++) {
      drain();
      if (!pace_takeFrame(&pace, queued)) break;
      if (t < nextInput) {
        pace_giveBack(&pace);
        break;
      }
      nextInput = std::max(nextInput + 1 / fps, t - 0.1);
      if (r.frames > 120 && queued == 0) r.underruns++;
      pace_soundQueued(&pace, queued);
      t += kFrameCost;
      queued += 800;
      r.frames++;
      ran++;
    }
    if (!ran) {
      drain();
      const int fill = pace_fillFrames(&pace, queued);
      queued += fill;
      r.filled += fill;
      t += pace_waitMs(&pace, queued) / 1000.0;
    } else {
      t += kPresentCost;
    }
  }
  return r;
}

}  // namespace

TEST(Pacing, HeldBelowFullPaceTheDeviceAlwaysHasSoundAndTheFillIsCounted) {
  struct Case {
    double fps;  // what the partner allows
    double fillShare;  // of what the device played, about
  };
  const Case cases[] = {{60.0988, 0}, {50, 1 - 50 / 60.0}, {30, 0.5}, {15, 0.75}};
  for (const Case& c : cases) {
    const HeldRun r = heldTo(c.fps);
    SCOPED_TRACE(testing::Message() << c.fps << " frames a second: " << r.frames << " frames, " << r.underruns
                                    << " underruns, " << r.starved << " buffers short, " << r.filled / kRate
                                    << " s filled");
    EXPECT_NEAR(r.frames, 60 * std::min(c.fps, kRate / 800.0), 60 * 0.6);
    // Before the fill, a game held to 30 frames a second underran at every
    // other frame.
    EXPECT_EQ(r.underruns, 0);
    EXPECT_LE(r.starved, 1);
    // The fill is what the game did not make, no more: at full pace none.
    EXPECT_NEAR(r.filled / r.played, c.fillShare, 0.03);
  }
}

// The title on a simulated clock, a pass a millisecond for ten seconds, as
// the status line it follows changes.
TEST(Pacing, TheTitleChangesAtMostOnceASecondAndShowsALastingChange) {
  struct Case {
    const char* name;
    int (*line)(int pass);  // which of the status lines the pass finds
    int most;               // changes of the title at most
  };
  const Case cases[] = {
      {"a figure that moves with every frame", [](int pass) { return pass / 16; }, 10},
      {"two lines back and forth at every frame", [](int pass) { return pass / 16 % 2; }, 10},
      {"one change, at 4.2 s", [](int pass) { return pass >= 4200 ? 1 : 0; }, 2},
  };
  for (const Case& c : cases) {
    TitlePace title;
    int shown = -1, changes = 0;
    double lastingShownAt = -1;
    for (int pass = 0; pass < 10000; pass++) {
      const double now = pass / 1000.0;
      const int wanted = c.line(pass);
      if (pace_titleChange(&title, now, wanted != shown)) {
        shown = wanted;
        changes++;
        if (pass >= 4200 && lastingShownAt < 0) lastingShownAt = now;
      }
    }
    EXPECT_LE(changes, c.most) << c.name;
    EXPECT_GE(changes, 2) << c.name << ": the first line, and a change after it";
    if (c.most == 2) {
      EXPECT_LE(lastingShownAt - 4.2, pace_titleSeconds) << c.name;
    }
  }
}

// Which events make the window be drawn again with no new picture.
TEST(Pacing, RedrawsForWhatChangesTheWindowAndForTheMenuBarsInput) {
  struct EventCase {
    const char* name;
    Uint32 type;
    Uint8 windowEvent;
    bool withBar, withoutBar;  // with the menu bar shown, and without
  };
  const EventCase cases[] = {
      {"exposed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, true, true},
      {"shown", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, true, true},
      {"resized", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESIZED, true, true},
      {"size changed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, true, true},
      {"maximized", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MAXIMIZED, true, true},
      {"restored", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, true, true},
      {"pointer in", SDL_WINDOWEVENT, SDL_WINDOWEVENT_ENTER, true, false},
      {"pointer out", SDL_WINDOWEVENT, SDL_WINDOWEVENT_LEAVE, true, false},
      {"moved", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED, false, false},
      {"focus", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false, false},
      {"minimized", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, false, false},
      {"render targets reset", SDL_RENDER_TARGETS_RESET, 0, true, true},
      {"render device reset", SDL_RENDER_DEVICE_RESET, 0, true, true},
      {"pointer moves on the bar", SDL_MOUSEMOTION, 0, true, false},
      {"pointer moves below the bar", SDL_MOUSEMOTION, 0, false, false},
      {"click", SDL_MOUSEBUTTONDOWN, 0, true, false},
      {"release", SDL_MOUSEBUTTONUP, 0, true, false},
      {"wheel", SDL_MOUSEWHEEL, 0, true, false},
      {"key", SDL_KEYDOWN, 0, true, false},
      {"key up", SDL_KEYUP, 0, true, false},
      {"text", SDL_TEXTINPUT, 0, true, false},
      {"pad button", SDL_CONTROLLERBUTTONDOWN, 0, false, false},
      {"pad axis", SDL_CONTROLLERAXISMOTION, 0, false, false},
      {"pad added", SDL_CONTROLLERDEVICEADDED, 0, false, false},
      {"quit", SDL_QUIT, 0, false, false},
  };
  constexpr int bar = 19;
  for (const EventCase& c : cases) {
    SDL_Event e{};
    e.type = c.type;
    if (c.type == SDL_WINDOWEVENT) e.window.event = c.windowEvent;
    if (c.type == SDL_MOUSEMOTION) e.motion.y = strstr(c.name, "below") ? bar : bar - 1;
    EXPECT_EQ(pace_redraws(e, bar), c.withBar) << c.name << ", menu bar shown";
    EXPECT_EQ(pace_redraws(e, 0), c.withoutBar) << c.name << ", no menu bar";
  }
}

}  // namespace
