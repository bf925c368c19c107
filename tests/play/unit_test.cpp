// The play loop's parts that need no machine: the resampler, the WAV
// header, the bot's input and the resolution of the controls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio.h"
#include "bot.h"
#include "controls.h"

namespace {

// ---------------------------------------------------------------- resampler

struct Ring {
  int16_t s[2 * RS_RING_FRAMES] = {};
  uint16_t offset = 0;
  // Appends n frames made by f(position) as the S-DSP would.
  template <class F> void produce(int n, F f) {
    for (int i = 0; i < n; i++, offset++) {
      s[2 * (offset & 0x3FF)] = f(offset, 0);
      s[2 * (offset & 0x3FF) + 1] = f(offset, 1);
    }
  }
};

TEST(Resampler, NothingUntilANewSourceFrameExists) {
  Ring ring;
  ring.produce(1000, [](uint16_t, int) { return (int16_t)100; });
  Resampler rs;
  rs_initRing(&rs, ring.offset, 48000);
  int16_t out[64];
  EXPECT_EQ(rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 32), 0);
  ring.produce(1, [](uint16_t, int) { return (int16_t)100; });
  EXPECT_GT(rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 32), 0);
}

TEST(Resampler, ConstantInput) {
  // Filter off: exactly the constant. On: the taps sum to 0.999998, so the
  // result truncates one step towards zero (and zero stays zero).
  struct { int16_t left, right; bool console; int16_t wantL, wantR; } cases[] = {
      {1000, -1000, false, 1000, -1000}, {1000, -1000, true, 999, -999},
      {32767, -32768, false, 32767, -32768}, {32767, -32768, true, 32766, -32767},
      {0, 1, true, 0, 0},
  };
  for (const auto& c : cases) {
    Ring ring;
    auto f = [&](uint16_t, int ch) { return ch ? c.right : c.left; };
    ring.produce(100, f);
    Resampler rs;
    rs_initRing(&rs, ring.offset, 48000);
    rs.console = c.console;
    ring.produce(534, f);
    int16_t out[2 * 1000];
    int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 1000);
    ASSERT_GT(n, 700);
    for (int i = 0; i < n; i++) {
      ASSERT_EQ(out[2 * i], c.wantL) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], c.wantR) << "frame " << i;
    }
  }
}

TEST(Resampler, OvershootIsClampedNotWrapped) {
  // Two frames at +full scale, two at -full scale: the cubic overshoots
  // beyond 16 bits between equal neighbours.
  Ring ring;
  auto f = [](uint16_t pos, int) { return (int16_t)((pos & 2) ? -32768 : 32767); };
  ring.produce(16, f);
  Resampler rs;
  rs_initRing(&rs, ring.offset, 64080);  // step 0.5: every other point is a midpoint
  rs.console = false;
  ring.produce(200, f);
  int16_t out[2 * 512];
  int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 512);
  ASSERT_GT(n, 300);
  int clampedHigh = 0, clampedLow = 0;
  for (int i = 0; i < n; i++) {
    clampedHigh += out[2 * i] == 32767;
    clampedLow += out[2 * i] == -32768;
  }
  // Without clamping the midpoints between +A,+A come out near -24578
  // (40958 wrapped) and those between -A,-A near +24577.
  EXPECT_GT(clampedHigh, n / 4 + 10);
  EXPECT_GT(clampedLow, n / 4 + 10);
}

TEST(Resampler, BacklogResumesFromTheNewest900Frames) {
  Ring ring;
  auto ramp = [](uint16_t pos, int ch) { return (int16_t)(ch ? -(pos & 0x3FF) : (pos & 0x3FF)); };
  Resampler rs;
  rs_initRing(&rs, ring.offset, 48000);
  rs.console = false;
  ring.produce(1000, ramp);  // more than the ring after a long pause... of the pull
  int16_t out[2 * 4096];
  int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 4096);
  // The first output frame is the source frame 900 back from the newest.
  uint16_t first = (uint16_t)(ring.offset - 900);
  EXPECT_EQ(out[0], (int16_t)(first & 0x3FF));
  EXPECT_EQ(out[1], (int16_t)-(first & 0x3FF));
  EXPECT_NEAR(n, (900 - 5) / (32040.0 / 48000), 2);
}

TEST(Resampler, SampleCounterWrapsAt16Bits) {
  Ring ring;
  ring.offset = 0xFFC0;
  ring.produce(16, [](uint16_t, int) { return (int16_t)7; });
  Resampler rs;
  rs_initRing(&rs, ring.offset, 48000);
  ring.produce(0x40, [](uint16_t, int) { return (int16_t)7; });  // crosses 0xFFFF -> 0
  ASSERT_LT(ring.offset, 0x100);
  int16_t out[2 * 512];
  int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 512);
  EXPECT_EQ(rs.write, 10u + 0x40);
  EXPECT_NEAR(n, 0x40 / (32040.0 / 48000), 2);
}

TEST(Resampler, ConsumesWhatIsProducedAt48k) {
  Ring ring;
  Resampler rs;
  rs_initRing(&rs, ring.offset, 48000);
  int16_t out[2 * 4096];
  long total = 0, produced = 0;
  for (int frame = 0; frame < 600; frame++) {
    int k = frame % 3 ? 534 : 535;  // ~32040 / 60.0988
    ring.produce(k, [](uint16_t p, int) { return (int16_t)(p * 37); });
    produced += k;
    int n = rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 4096);
    EXPECT_GT(n, 790);
    EXPECT_LT(n, 810);
    total += n;
  }
  EXPECT_NEAR(total, produced * 48000.0 / 32040, 3);
  EXPECT_EQ(rs_pullRing(&rs, ring.s, ring.offset, 1.0, out, 0), 0);
}

// The running counts wrap after 2^32 source frames (37 hours of play): the
// pulls across the wrap give what the same pulls give far from it, frame for
// frame, pulled as the play loop pulls.
TEST(Resampler, RunningCountsGiveTheSameSoundAcrossTheirWrap) {
  struct {
    const char* what;
    uint32_t shortOfWrap;  // write's distance from 2^32 at the start
    int pause;             // frames produced before the first pull, as after a stall
  } cases[] = {
      {"the wrap a few seconds into play", 67296, 534},
      {"the wrap in the first pull", 300, 534},
      {"the wrap in a pull after a stall", 300, 1000},
      {"read just short of the wrap too", 6, 534},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ring ring;
    Resampler far, near;
    rs_initRing(&far, ring.offset, 48000);
    rs_initRing(&near, ring.offset, 48000);
    const uint32_t shift = 0u - c.shortOfWrap - near.write;
    near.read += shift;
    near.write += shift;
    int16_t outFar[2 * 4096], outNear[2 * 4096];
    bool wrapped = false;
    for (int frame = 0; frame < 200; frame++) {
      int k = frame ? (frame % 3 ? 534 : 535) : c.pause;
      ring.produce(k, [](uint16_t p, int ch) { return (int16_t)(p * (ch ? 37 : -91)); });
      const uint32_t before = near.write;
      int n = rs_pullRing(&far, ring.s, ring.offset, 1.0, outFar, 4096);
      ASSERT_EQ(rs_pullRing(&near, ring.s, ring.offset, 1.0, outNear, 4096), n) << "frame " << frame;
      ASSERT_EQ(memcmp(outFar, outNear, sizeof(int16_t) * 2 * n), 0) << "frame " << frame;
      ASSERT_GT(n, frame ? 790 : 0) << "frame " << frame;
      wrapped |= near.write < before;
    }
    EXPECT_TRUE(wrapped) << "the counts did not reach the wrap";
  }
}

// ---------------------------------------------------------------- fill

// The game's sound at 48 kHz: a chord, as music is.
int16_t chord(uint32_t i, int ch) {
  const double t = i / 48000.0;
  return (int16_t)(6000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * (ch ? 660 : 550) * t));
}

// The largest step between two neighbouring output frames of a channel.
int largestStep(const std::vector<int16_t>& s) {
  int most = 0;
  for (size_t i = 2; i < s.size(); i++) most = std::max(most, std::abs(s[i] - s[i - 2]));
  return most;
}

TEST(SoundFill, AWaitIsFilledWithSoundThatJoinsTheGamesWithoutAStep) {
  struct Case {
    const char* name;
    int frameSound;  // output frames a frame makes
    int wait;        // output frames between two frames' sound
  };
  const Case cases[] = {
      {"held to 30 frames a second", 800, 800},
      {"held to 15 frames a second", 800, 2400},
      {"a wait of a device buffer", 800, 512},
      {"a wait of a second", 800, 48000},
  };
  std::vector<int16_t> own;
  for (uint32_t i = 0; i < 48000; i++) own.insert(own.end(), {chord(i, 0), chord(i, 1)});
  const int natural = largestStep(own);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundFill f;
    sf_init(&f);
    std::vector<int16_t> out, buf(2 * 48000);
    uint32_t made = 0;  // the game's sound goes on where it stopped
    uint64_t filled = 0;
    for (int frame = 0; frame < 12; frame++) {
      for (int i = 0; i < c.frameSound; i++, made++) {
        buf[2 * i] = chord(made, 0);
        buf[2 * i + 1] = chord(made, 1);
      }
      sf_frame(&f, buf.data(), c.frameSound);
      out.insert(out.end(), buf.begin(), buf.begin() + 2 * c.frameSound);
      for (int left = c.wait; left > 0; left -= 512) {
        const int k = std::min(left, 512);
        sf_fill(&f, buf.data(), k);
        out.insert(out.end(), buf.begin(), buf.begin() + 2 * k);
        filled += k;
      }
    }
    // Silence between the frames would step by the sound's whole height.
    EXPECT_LE(largestStep(out), natural * 3 / 2) << "the sound's own largest step is " << natural;
    EXPECT_EQ(f.filled, filled);
    if (c.wait >= SF_FADE_FRAMES) {
      // A long wait fades to silence, rather than repeating a note for ever.
      const size_t end = out.size() - 2;
      EXPECT_EQ(out[end], 0);
      EXPECT_EQ(out[end + 1], 0);
    }
  }
}

TEST(SoundFill, TheGamesOwnSoundPassesUnchanged) {
  SoundFill f;
  sf_init(&f);
  uint32_t made = 0;
  for (int frame = 0; frame < 10; frame++) {
    int16_t buf[2 * 801];
    for (int i = 0; i < 801; i++, made++) buf[2 * i] = chord(made, 0), buf[2 * i + 1] = chord(made, 1);
    int16_t before[2 * 801];
    memcpy(before, buf, sizeof buf);
    sf_frame(&f, buf, 801);
    ASSERT_EQ(memcmp(buf, before, sizeof buf), 0) << "frame " << frame;
  }
  EXPECT_EQ(f.filled, 0u);
}

// ---------------------------------------------------------------- WAV header

// The audio queue's line: the video rate counts the frames really played
// in the span, and a going back of the game (the host's, when a guest
// joins) is named by its frames, never folded into the rate.
TEST(QueueLine, TheVideoRateCountsFramesPlayedAndAGoingBackIsNamed) {
  struct Case {
    const char* what;
    double seconds;
    uint64_t played;
    int64_t moved;
    const char* line;
  } cases[] = {
      {"a plain span", 10, 601, 601,
       "audio queue: lowest 480 (10.0 ms), target 2400 | 60.100 video fps, 48000.0 samples/s"},
      {"runs that took the machine two frames each", 10, 1202, 1202,
       "audio queue: lowest 480 (10.0 ms), target 2400 | 120.200 video fps, 48000.0 samples/s"},
      {"the game went back 524 frames in it", 10, 601, 77,
       "audio queue: lowest 480 (10.0 ms), target 2400 | 60.100 video fps, 48000.0 samples/s; the game went back 524 "
       "frames"},
      {"it went back further than it played", 10, 601, -3000,
       "audio queue: lowest 480 (10.0 ms), target 2400 | 60.100 video fps, 48000.0 samples/s; the game went back "
       "3601 frames"},
      {"no time", 0, 0, 0, "audio queue: lowest 480 (10.0 ms), target 2400 | 0.000 video fps, 0.0 samples/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QueueSpan span{480, 48000, 2400, c.seconds, c.played, c.moved, static_cast<uint64_t>(48000 * c.seconds)};
    char line[200];
    audio_queueLine(span, line, sizeof line);
    EXPECT_STREQ(line, c.line);
  }
  // A short buffer cuts the line, never past its end.
  const QueueSpan span{480, 48000, 2400, 10, 601, 77, 480000};
  char small[40];
  audio_queueLine(span, small, sizeof small);
  EXPECT_EQ(strlen(small), sizeof small - 1);
}

// The loop's spans: each line's video rate counts the frames the loop
// played in it, also over a soft reset (F1), which puts the machine's own
// frame count back to 0 in the middle of the second span.
TEST(QueueLine, EachSpanCountsTheFramesPlayedAlsoOverAReset) {
  SoundReport r;
  const uint64_t freq = 601000;
  uint64_t played = 0, now = 0;
  uint32_t machine = 5000;
  std::vector<std::string> lines;
  for (uint32_t frame = 1; frame <= 1800; frame++) {
    played++;
    machine = frame == 700 ? 0 : machine + 1;
    now += 10000;  // 60.1 frames a second
    r.sent += 800;
    char line[200];
    if (frame > 120 && audio_report(&r, 480, frame, played, machine, now, freq, 48000, 2400, line, sizeof line))
      lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_NE(line.find("| 60.100 video fps, "), std::string::npos) << line;
}

TEST(Wav, HeaderBytes) {
  uint8_t h[44];
  wavHeaderRate(h, 800, 48000);
  const uint8_t want[44] = {'R', 'I', 'F', 'F', 0xA4, 0x0C, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0,
                            4, 0, 16, 0, 'd', 'a', 't', 'a', 0x80, 0x0C, 0, 0};
  EXPECT_EQ(memcmp(h, want, 44), 0);
  wavHeaderRate(h, 0, 32040);
  EXPECT_EQ(h[4] | h[5] << 8, 36);
  EXPECT_EQ(h[24] | h[25] << 8 | h[26] << 16, 32040);
  EXPECT_EQ(h[40] | h[41] << 8, 0);
}

// ---------------------------------------------------------------- bot input

constexpr uint16_t M(int b) { return (uint16_t)(1u << b); }

TEST(Bot, ScriptedPartsArePureFunctionsOfTheFrame) {
  struct { uint32_t frame; uint16_t want; } cases[] = {
      {0, 0}, {599, 0}, {600, M(BTN_START)}, {601, M(BTN_START)}, {602, 0},
      {660, M(BTN_B)}, {720, M(BTN_START)}, {1499, 0}, {1500, M(BTN_B)}, {1501, M(BTN_B)},
      {1502, 0}, {1699, 0}, {3900, 0}, {3900 + 460, M(BTN_B)}, {3900 + 463, M(BTN_B)},
      {3900 + 464, 0}, {3900 + 1708, M(BTN_RIGHT)}, {3900 + 1767, M(BTN_RIGHT)},
      {3900 + 1768, M(BTN_DOWN)}, {3900 + 1900, M(BTN_DOWN) | M(BTN_RIGHT)},
      {3900 + 2623, M(BTN_B)}, {6923, 0},
      {7400, M(BTN_START)}, {7440, M(BTN_START)},
      {7500, M(BTN_B)}, {7516, M(BTN_A)}, {7502, 0},
  };
  for (int pass = 0; pass < 2; pass++) {
    botReset(pass ? 999 : 12345);
    for (const auto& c : cases) EXPECT_EQ(botButtons(c.frame), c.want) << "frame " << c.frame;
  }
}

TEST(Bot, RandomRunsFollowTheSeed) {
  auto run = [](uint32_t seed) {
    botReset(seed);
    std::vector<uint16_t> v;
    for (uint32_t f = 1700; f < 3900; f++) v.push_back(botButtons(f));
    return v;
  };
  std::vector<uint16_t> a = run(12345), b = run(12345), c = run(777);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (size_t i = 0; i < a.size(); i++) {
    uint32_t f = 1700 + (uint32_t)i;
    bool run = f % 1500 >= 120 && f % 3000 != 1400 && f % 3000 != 1440;
    if (!run) continue;
    EXPECT_TRUE(a[i] & M(BTN_Y)) << "a run always holds Y, frame " << f;
    if (f % 24 < 4) {
      EXPECT_FALSE(a[i] & M(BTN_B)) << "B not released at frame " << f;
    }
  }
}

// ---------------------------------------------------------------- controls

struct Devices { bool kb; int slot; };

TEST(Controls, ResolutionFollowsTheChoices) {
  // Each step makes a choice (player -1: none) with a number of connected
  // controllers and checks what both players then use.
  struct { int player; InputKind kind; int pad; int connected; Devices p1, p2; } steps[] = {
      {-1, SRC_AUTO, 0, 1, {true, 0}, {false, -1}},
      {-1, SRC_AUTO, 0, 2, {true, 0}, {false, 1}},
      {0, SRC_PAD, 1, 2, {false, 1}, {false, 0}},
      {1, SRC_PAD, 1, 2, {true, 0}, {false, 1}},
      {0, SRC_KEYBOARD, 0, 2, {true, -1}, {false, 1}},
      {1, SRC_KEYBOARD, 0, 2, {false, 0}, {true, -1}},
      {1, SRC_PAD, 9, 2, {false, 0}, {true, -1}},   // out of range: ignored
      {2, SRC_KEYBOARD, 0, 2, {false, 0}, {true, -1}},  // no such player
      {1, SRC_PAD, 1, 0, {true, -1}, {false, 1}},   // chosen pad unplugged: choice stays
      {-1, SRC_AUTO, 0, 0, {true, -1}, {false, 1}},
  };
  g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    if (s.player >= 0 || s.player < -1) controls_choose(s.player, s.kind, s.pad);
    bool open[CONTROLS_SLOTS] = {};
    for (int k = 0; k < s.connected; k++) open[k] = true;
    for (int p = 0; p < 2; p++) {
      bool kb;
      int slot;
      controls_resolveWith(g_playerInput, open, p, &kb, &slot);
      const Devices& want = p ? s.p2 : s.p1;
      EXPECT_EQ(kb, want.kb) << "player " << p + 1;
      EXPECT_EQ(slot, want.slot) << "player " << p + 1;
    }
  }
  g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
}

TEST(Controls, TextsReadBackAndOppositeDirectionsCancel) {
  const InputSource choices[][2] = {
      {{SRC_AUTO, 0}, {SRC_AUTO, 0}},    {{SRC_KEYBOARD, 0}, {SRC_PAD, 7}},
      {{SRC_PAD, 0}, {SRC_PAD, 1}},      {{SRC_PAD, 3}, {SRC_KEYBOARD, 0}},
  };
  for (const auto& c : choices) {
    g_playerInput[0] = c[0];
    g_playerInput[1] = c[1];
    char t1[32], t2[32];
    controls_toText(0, t1, sizeof t1);
    controls_toText(1, t2, sizeof t2);
    g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
    controls_fromText(0, t1);
    controls_fromText(1, t2);
    for (int p = 0; p < 2; p++) {
      EXPECT_EQ(g_playerInput[p].kind, c[p].kind) << t1 << " / " << t2;
      EXPECT_EQ(g_playerInput[p].pad, c[p].pad) << t1 << " / " << t2;
    }
  }
  g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
  controls_fromText(0, "controller 9");
  controls_fromText(0, "gamepad");
  EXPECT_EQ(g_playerInput[0].kind, SRC_AUTO);

  const uint16_t L = M(BTN_LEFT), R = M(BTN_RIGHT), U = M(BTN_UP), D = M(BTN_DOWN), B = M(BTN_B);
  struct { uint16_t in, out; } masks[] = {
      {L | R, 0}, {U | D, 0}, {L | R | U, U}, {L | R | U | D | B, B}, {L | U, L | U}, {0xFFF, 0xFFF & ~(L | R | U | D)},
  };
  for (const auto& m : masks) EXPECT_EQ(controls_clean(m.in), m.out) << std::hex << m.in;
}

}  // namespace
