// The set-piece pickup of page $BB:CC00: the icon glide (start and step, the
// overshoot and the snap, the arrival report), the finale's blink and release
// cascade, and the row move-out. Each case runs in the interpreter and through
// the page functions and must end in the same state, with the words the
// routine writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bb_rig.h"
#include "cpu.h"

namespace bb {
namespace {

// Calls three routines on one object whose row of four icons lives in parallel sets of fields,
// reached through entryWord, xAcc, yAcc and target. An entry word packs the whole pixels of both
// axes, y in the high byte and x in the low byte, while the accumulators add eight fraction bits;
// a zero word means no icon. The glide cases work on a single entry, the finale cases expect an
// arriving entry to be cleared, and the move-out cases check only the words.
constexpr uint32_t kGlide = 0xBBCF16;
constexpr uint32_t kFinale = 0xBBCE6B;
constexpr uint32_t kMoveOut = 0xBBCE2E;

constexpr uint16_t kObject = 0x1000;
constexpr uint16_t kOther = 0x1400;

constexpr uint16_t kSound = 0x031C;   // snd_queue_effect: last A
constexpr uint16_t kDeletes = 0x0310;  // obj_delete_with_block: count

// Entry k of the icon row: its word at +5C + 2k, its x and y accumulators at
// +70 + 4k and +72 + 4k, its target at +80 + 2k.
uint16_t entryWord(int k) { return uint16_t(kObject + 0x5C + 2 * k); }
// The x and y accumulators are interleaved, hence the stride of 4: entry 2 has x at +78 and y at
// +7A, while its word is at +60 and its target at +84.
uint16_t xAcc(int k) { return uint16_t(kObject + 0x70 + 4 * k); }
uint16_t yAcc(int k) { return uint16_t(kObject + 0x72 + 4 * k); }
uint16_t target(int k) { return uint16_t(kObject + 0x80 + 2 * k); }

void stubs(Rig& r) {
  r.pokeBytes(0xB28012, {0x8D, 0x1C, 0x03, 0x6B});  // snd_queue_effect: A noted
  r.pokeBytes(0xBB8597, {0xEE, 0x10, 0x03, 0x6B});  // obj_delete_with_block: count
  // Each table entry is four bytes, the offsets of the word, x accumulator, y accumulator and
  // target inside the record. They must agree with the address helpers above, or the routine and
  // the checks would look at different fields.
  for (int k = 0; k < 4; k++) {
    r.poke8(0xBBCFB0 + 4 * k, uint8_t(0x5C + 2 * k));
    r.poke8(0xBBCFB1 + 4 * k, uint8_t(0x70 + 4 * k));
    r.poke8(0xBBCFB2 + 4 * k, uint8_t(0x72 + 4 * k));
    r.poke8(0xBBCFB3 + 4 * k, uint8_t(0x80 + 2 * k));
  }
}

void enter(Rig& r) {
  enterObject(r, kObject);
  // A value the cases do not expect as a sound, so finding it afterwards means the sound stub was
  // not called.
  r.setRam16(kSound, 0xFFFF);
}

TEST(BbCollectGlide, StartAndStepReportThroughYAndN) {
  // The target $20E8 stands for x = $E800 and y = $2000. A step is a sixteenth of the distance,
  // but at least $200 in x and $40 in y; a distance below $100 snaps. From x = $1000 the distance
  // $D800 gives a step of $D80, hence $1D80. From x = $E6B0 the distance is only $150, so the $200
  // floor carries it past the target to $E8B0, and the following case snaps it back.
  const struct {
    const char* name;
    bool start;
    uint16_t word, xa, ya, tgt;
    // For a stepped word y is 1, less one for each axis that was already on target: 1 when both
    // move, 0 when one does, $FFFF when neither does, which is also the only result with N set. A
    // start gives 1 and a zero word gives 2.
    uint16_t wordAfter, xaAfter, yaAfter, tgtAfter, y;
    bool n;
  } cases[] = {
      {"a start copies the word into both accumulators", true, 0x4030, 0x1111, 0x2222, 0x3333,
       0x4030, 0x3000, 0x4000, 0x20E8, 0x0001, false},
      {"a start does not look at a zero word", true, 0x0000, 0x1111, 0x2222, 0x3333,
       0x0000, 0x0000, 0x0000, 0x20E8, 0x0001, false},
      {"a zero word is not stepped", false, 0x0000, 0x1111, 0x2222, 0x20E8,
       0x0000, 0x1111, 0x2222, 0x20E8, 0x0002, false},
      {"less than a pixel snaps; y already there", false, 0x20E7, 0xE7C0, 0x2000, 0x20E8,
       0x20E8, 0xE800, 0x2000, 0x20E8, 0x0000, false},
      {"both on target: arrived, the word kept", false, 0x20E8, 0xE800, 0x2000, 0x20E8,
       0x20E8, 0xE800, 0x2000, 0x20E8, 0xFFFF, true},
      {"x between one and two pixels overshoots by the floor", false, 0x30E6, 0xE6B0, 0x3000, 0x20E8,
       0x2FE8, 0xE8B0, 0x2F00, 0x20E8, 0x0001, false},
      {"the overshoot is closed by the snap", false, 0x2FE8, 0xE8B0, 0x2040, 0x20E8,
       0x20E8, 0xE800, 0x2000, 0x20E8, 0x0001, false},
      {"far away: a sixteenth, above the floors", false, 0x8010, 0x1000, 0x8000, 0x20E8,
       0x7A1D, 0x1D80, 0x7A00, 0x20E8, 0x0001, false},
      {"far in y below the quarter-pixel floor", false, 0x20E8, 0xE800, 0x2300, 0x20E8,
       0x22E8, 0xE800, 0x22C0, 0x20E8, 0x0000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enter(r);
      r.setRam16(entryWord(2), c.word);
      r.setRam16(xAcc(2), c.xa);
      r.setRam16(yAcc(2), c.ya);
      r.setRam16(target(2), c.tgt);
      // The entry index goes in A, the target in Y, and the carry chooses between a start (set)
      // and a step (clear).
      r.cpu->a = 2;
      r.cpu->y = 0x20E8;
      r.cpu->c = c.start;
      ASSERT_TRUE(r.call(kGlide, false));
      EXPECT_EQ(r.ram16(entryWord(2)), c.wordAfter);
      EXPECT_EQ(r.ram16(xAcc(2)), c.xaAfter);
      EXPECT_EQ(r.ram16(yAcc(2)), c.yaAfter);
      EXPECT_EQ(r.ram16(target(2)), c.tgtAfter);
      EXPECT_EQ(r.cpu->y, c.y);
      EXPECT_EQ(r.cpu->n, c.n);
      // X ends just past the four table bytes of entry 2, at offset 12.
      EXPECT_EQ(r.cpu->x, 4 * 2 + 4);
      EXPECT_EQ(r.ram16(0x1A), entryWord(2)) << "the pointers stay on the entry";
    });
  }
}

TEST(BbCollectFinale, BlinksThenReleasesWithTheSoundOfTheFrame) {
  // The routine raises the counter first, so w = $002E is frame 47. Bit 15 of attr hides the row:
  // in the rows before frame 47 it is set on frame 1 and clear on frames 8 and 46. From 47 on attr
  // is left as it was, and the sounds fall 28 frames apart, on 47, 75 and 103.
  const struct {
    const char* name;
    uint16_t w, attr;
    uint16_t entry0, entry1;  // words (accumulators and targets put them on target)
    uint16_t attrAfter, sound, entry0After, entry1After;
  } cases[] = {
      {"frame 1 hides the row", 0x0000, 0x0123, 0x20E8, 0x20E8, 0x8123, 0xFFFF, 0x20E8, 0x20E8},
      {"frame 8 shows it", 0x0007, 0x8123, 0x20E8, 0x20E8, 0x0123, 0xFFFF, 0x20E8, 0x20E8},
      {"frame 46 leaves it shown", 0x002D, 0x8123, 0x20E8, 0x20E8, 0x0123, 0xFFFF, 0x20E8, 0x20E8},
      {"frame 47: first sound, entry 0 arrives and vanishes, attr kept", 0x002E, 0x8123, 0x20E8,
       0x20E8, 0x8123, 0x0710, 0x0000, 0x20E8},
      {"frame 48: no sound", 0x002F, 0x0123, 0x20E8, 0x20E8, 0x0123, 0xFFFF, 0x0000, 0x20E8},
      {"frame 75: second sound, entry 1 arrives, entry 0 not stepped", 0x004A, 0x0123, 0x20E8,
       0x20E8, 0x0123, 0x0711, 0x20E8, 0x0000},
      {"an absent entry 1 passes the step on to entry 0", 0x0050, 0x0123, 0x20E8, 0x0000, 0x0123,
       0xFFFF, 0x0000, 0x0000},
      {"frame 103: the third sound", 0x0066, 0x0123, 0x0000, 0x0000, 0x0123, 0x0712, 0x0000, 0x0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enter(r);
      r.setRam16(kObject + 0x6C, c.w);
      r.setRam16(kObject + 0x1E, c.attr);
      r.setRam16(kObject + 0x38, 0x0006);
      r.setRam16(0x18D5, 0x0001);
      const uint16_t words[4] = {c.entry0, c.entry1, 0x0000, 0x0000};
      for (int k = 0; k < 4; k++) {
        r.setRam16(entryWord(k), words[k]);
        // Accumulators and targets agree for all four entries, so the first step of a present
        // entry already reports arrival. An entry word that stays $20E8 was therefore not stepped
        // in that frame.
        r.setRam16(xAcc(k), 0xE800);
        r.setRam16(yAcc(k), 0x2000);
        r.setRam16(target(k), 0x20E8);
      }
      ASSERT_TRUE(r.call(kFinale, false));
      EXPECT_EQ(r.ram16(kObject + 0x6C), uint16_t(c.w + 1));
      EXPECT_EQ(r.ram16(kObject + 0x1E), c.attrAfter);
      EXPECT_EQ(r.ram16(kSound), c.sound);
      EXPECT_EQ(r.ram16(entryWord(0)), c.entry0After);
      EXPECT_EQ(r.ram16(entryWord(1)), c.entry1After);
      EXPECT_EQ(r.ram16(kObject + 0x38), 0x0006) << "only entry 3 raises the state";
      EXPECT_EQ(r.ram16(0x18D5), 0x0078);
    });
  }
}

TEST(BbCollectMoveOut, WaitsThenMovesTheRowAwayAndReleasesTheOverlay) {
  // The wait is lowered first and the row moves only if the result is negative. That is why $8000
  // still waits, as it becomes $7FFF, while $8001 becomes $8000 and acts.
  const struct {
    const char* name;
    uint16_t wait, overlay;
    // A move takes 2 from the high byte, so $5010 becomes $4E10. Words whose high byte has reached
    // the departure row $40, or whose x byte is 0, stay put; the object is deleted only in a call
    // where no entry had to move.
    uint16_t e0, e1, e2, e3;
    uint16_t waitAfter, e0After, e1After, e2After, e3After, overlayAfter, deletes;
  } cases[] = {
      {"still waiting", 0x0001, kObject, 0x5010, 0x5020, 0x0000, 0x5040, 0x0000, 0x5010, 0x5020, 0x0000,
       0x5040, kObject, 0},
      {"the first move: two rows up, x 0 stays", 0x0000, kObject, 0x5010, 0x4820, 0x5000, 0x4040,
       0xFFFF, 0x4E10, 0x4620, 0x5000, 0x4040, kObject, 0},
      {"all at the row: deleted and the overlay released", 0xFFF0, kObject, 0x4010, 0x4020, 0x0000,
       0x4040, 0xFFEF, 0x4010, 0x4020, 0x0000, 0x4040, 0x0000, 1},
      {"another record's overlay is kept", 0x8000, kOther, 0x4010, 0x0000, 0x0000, 0x0000, 0x7FFF,
       0x4010, 0x0000, 0x0000, 0x0000, kOther, 0},
      {"the same, once below zero", 0x8001, kOther, 0x4010, 0x0000, 0x0000, 0x0000, 0x8000,
       0x4010, 0x0000, 0x0000, 0x0000, kOther, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enter(r);
      r.setRam16(kObject + 0x6C, c.wait);
      r.setRam8(kObject + 0x59, 0x40);  // the departure row
      // The overlay word holds the address of the record that owns it. It is cleared on deletion
      // only if it names this object, so the kOther cases expect it unchanged.
      r.setRam16(0x18DD, c.overlay);
      r.setRam16(kObject + 0x5C, c.e0);
      r.setRam16(kObject + 0x5E, c.e1);
      r.setRam16(kObject + 0x60, c.e2);
      r.setRam16(kObject + 0x62, c.e3);
      ASSERT_TRUE(r.call(kMoveOut, false));
      pagerig::expectRam16(r, {
          {kObject + 0x6C, c.waitAfter},
          {kObject + 0x5C, c.e0After},
          {kObject + 0x5E, c.e1After},
          {kObject + 0x60, c.e2After},
          {kObject + 0x62, c.e3After},
          {0x18DD, c.overlayAfter},
          {kDeletes, c.deletes},
      });
    });
  }
}

}  // namespace
}  // namespace bb
