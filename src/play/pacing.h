#pragma once
// The play loop's pacing: when a frame is due, how long a pass that ran none
// may wait for events before one is, and when a pass draws the window. No
// clock of its own, so that a simulated one can drive it.
//
// A pass draws only a new picture, or the old one again where the window
// needs it: where the present does not wait for the vertical sync (a driver
// with it turned off, a virtual machine's or a remote desktop's renderer,
// the dummy video driver) a pass that presented every time would draw the
// same picture hundreds of times a second.

#include <SDL.h>

#include <cstdint>

#include "numbers.h"

// The NTSC frame rate; a clock-paced frame may start 2 ms early, and no more
// than 0.1 s (six frames) is ever owed, so that a stall never brings a burst
// of more than 4 frames a pass.
constexpr double pace_frameSeconds = 1 / FRAME_RATE;
constexpr double pace_earlySlack = 0.002;
constexpr double pace_maxOwed = 0.1;
constexpr int pace_framesPerPass = 4;

// Online, the partner's input decides when a frame runs as much as the
// queue does. A side whose sound wants its frames earlier than the partner
// sends their inputs (its game began later than the partner's, or its sound
// clock runs a little faster) waits for each of them with its queue short by
// the same amount, for the whole game: nothing but an underrun's silence
// would ever move its sound back, as the lockstep holds both sides to one
// frame rate. So a steered side whose frames wait for the partner's input
// with the queue short of its target makes a little more sound of each
// frame, stretched by up to pace_maxStretch (under 9 cents of pitch), until
// its sound wants its frames no earlier than the inputs come and its queue
// is back; a side whose frames do not wait is not stretched at all.
constexpr double pace_maxStretch = 0.005;

struct Pace {
  bool audioPaced;  // the audio queue paces the frames, else the clock
  double owed;      // seconds of emulation owed (clock pacing)
  double target;    // audio queue target, output frames
  int rate;         // output frames a second
  int deviceFrames; // the audio device's buffer: the queue drains in steps of it
  bool steered = false;  // the lockstep decides when frames run (online)
  bool heldBack = false;  // the next frame waited for the partner
  double shortfall = 0;   // how far the queue was short when frames that waited ran, smoothed
};

// The time since the last pass, up to the cap.
void pace_addTime(Pace* p, double seconds);
// Whether the next frame runs now, queued output frames waiting (audio
// pacing); a clock-paced frame takes its time from what is owed.
bool pace_takeFrame(Pace* p, double queued);
// A frame that was due but held back (the partner's input not there yet):
// its time is owed again, and its sound is steered when it runs.
void pace_giveBack(Pace* p);
// One run of the machine that ended d frames on: the frames past the first
// are time already spent.
void pace_ranFrames(Pace* p, uint32_t d);
// The resampler's ratio for the next frame's sound: 1, or a little less
// (more sound) while steered and short.
double pace_soundRatio(const Pace* p);
// A frame runs, with this many output frames queued at its start.
void pace_soundQueued(Pace* p, double queued);
// Output frames of fill (see SoundFill) that a pass which ran no frame
// queues: while frames wait for the partner, the queue is kept at two of
// the device's buffers, so that the device never finds it empty and a frame
// that may run finds it short of its target.
int pace_fillFrames(const Pace* p, double queued);
// How long a pass that ran no frame waits for events, in whole milliseconds
// (at least 1): clock-paced, until the next frame is due; audio-paced, until
// the queue can first have fallen below its target, from where the passes
// look every millisecond, as the device takes its buffers at times of its own.
int pace_waitMs(const Pace* p, double queued);
// Whether a pass presents: when it ran a frame, or the window must be drawn
// again.
bool pace_present(int framesRan, bool redraw);
// Whether an event means the window must be drawn again: it was exposed,
// shown, resized or restored, the renderer lost its targets, or, with the
// menu bar shown (barHeight window pixels, 0 when hidden), the pointer or
// the keyboard may have changed what the bar shows.
bool pace_redraws(const SDL_Event& e, int barHeight);

// The window title changes at most once in pace_titleSeconds: a figure that
// moves with every frame, or a line that goes to and fro, is shown calmly.
constexpr double pace_titleSeconds = 1.0;

struct TitlePace {
  double shownAt = -1e9;  // when the title last changed
};

// Whether a title that differs from the one shown (differs) is shown now,
// at time now in seconds; the change is then counted as made.
bool pace_titleChange(TitlePace* t, double now, bool differs);
