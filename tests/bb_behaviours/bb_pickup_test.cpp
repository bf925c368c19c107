// The pickup families of page $BB:D000: the cluster's contact and payout, the
// spawner's draw and placement, the timed pickup's life, blink and collection,
// and the flying pickup's waiting and flight. Each case runs in the
// interpreter and through the page functions and must end in the same state,
// with the fields and counters the routine writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bb_rig.h"
#include "cpu.h"

namespace bb {
namespace {

// Checks pickups and their spawner one call at a time, with outside routines replaced by stubs
// that count calls, note a register or return a chosen flag. The spawner cases form a cycle:
// spawning moves the state at +38 from 1 to 2, an expired or collected pickup sets it to 3 and the
// delay at +60 to $20, and the delay falling below zero brings back 1. The flying cases carry an
// amount at +5C from collection to arrival. Counts are expected to start at zero, so each run
// needs cleared work RAM.
constexpr uint32_t kClusterWaiting = 0xBBD01C;
constexpr uint32_t kClusterPayout = 0xBBD046;
constexpr uint32_t kSpawn = 0xBBD09D;
constexpr uint32_t kDelay = 0xBBD103;
constexpr uint32_t kPickupLive = 0xBBD132;
constexpr uint32_t kFlyingWaiting = 0xBBD1C2;
constexpr uint32_t kFlyingOnce = 0xBBD213;
constexpr uint32_t kFlight = 0xBBD234;

constexpr uint16_t kObject = 0x1000;
constexpr uint16_t kSpawner = 0x1100;
constexpr uint16_t kNew = 0x1200;

// Counters and inputs of the service stubs, in low work RAM.
constexpr uint16_t kPickIndex = 0x0300;   // kern_random_pick returns this minus one, after lowering it
// The stubs hold these addresses as literal bytes, low byte first, so $0310 appears there as 0x10,
// 0x03. A constant moved here without its stub leaves the checks reading a word that the stub no
// longer writes.
constexpr uint16_t kBlockDeletes = 0x0310;
constexpr uint16_t kScriptSteps = 0x0312;
constexpr uint16_t kTouched = 0x0314;     // bit 0: the contact check's carry
constexpr uint16_t kPointX = 0x0316;
constexpr uint16_t kPoints = 0x0318;
constexpr uint16_t kDeletes = 0x031A;
constexpr uint16_t kSound = 0x031C;
constexpr uint16_t kCountAdd = 0x0320;
constexpr uint16_t kCountSub = 0x0322;
constexpr uint16_t kMotions = 0x0324;
constexpr uint16_t kOutsideTests = 0x0326;
constexpr uint16_t kGlideResult = 0x0328;  // bit 15: the glide's N flag
constexpr uint16_t kTarget = 0x032A;
constexpr uint16_t kDespawnChecks = 0x032C;
constexpr uint16_t kNoSlot = 0x0330;       // bit 0: the spawn's carry

void stubs(Rig& r) {
  auto at = [&](uint32_t a, std::vector<uint8_t> b) { r.pokeBytes(a, b); };
  at(0xB9A006, {0xEE, 0x12, 0x03, 0xA6, 0x70, 0x6B});        // script_step: count, X := record
  at(0xB9A000, {0x8D, 0x1E, 0x03, 0x6B});                    // script_start: A noted
  at(0xBCE425, {0x6B});                                      // obj_box_build
  // The stub shifts bit 0 of kTouched into the carry, so a case chooses contact or no contact by
  // storing 1 or 0 before the call.
  at(0xBEC012, {0xA6, 0x70, 0xAD, 0x14, 0x03, 0x4A, 0x6B});  // obj_contact_check: carry from kTouched
  at(0xB7E4A2, {0x8E, 0x16, 0x03, 0xEE, 0x18, 0x03, 0xA2, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x6B});  // spr_points_add
  at(0xB7E4A8, {0x6B});                                      // spr_batch_raise_level
  at(0xBB8591, {0xEE, 0x1A, 0x03, 0x6B});                    // obj_delete: count
  at(0xBB8597, {0xEE, 0x10, 0x03, 0x6B});                    // obj_delete_with_block: count
  // The address of kNew is written into this stub as 0x00, 0x12, and must change together with the
  // constant. Bit 0 of kNoSlot becomes the carry, and a set carry means that no slot was free.
  at(0xBB85B5, {0xA9, 0x00, 0x12, 0x85, 0x76, 0xAD, 0x30, 0x03, 0x4A, 0x6B});  // spawn: slot_ptr, carry
  at(0xB28012, {0x8D, 0x1C, 0x03, 0x6B});                    // snd_queue_effect: A noted
  at(0x808060, {0x6B});                                      // kern_reset_random_pick
  at(0x808063, {0xCE, 0x00, 0x03, 0xAD, 0x00, 0x03, 0x6B});  // kern_random_pick
  // The add and sub entries are only three bytes apart, enough for a jump but not for a four-byte
  // stub. Each therefore jumps to a body at $9000 or $9010 in the same bank, which notes A.
  at(0xB88084, {0x4C, 0x00, 0x90});                          // player_count_18d3_add
  at(0xB88087, {0x4C, 0x10, 0x90});                          // player_count_18d3_sub
  at(0xB89000, {0x8D, 0x20, 0x03, 0x6B});
  at(0xB89010, {0x8D, 0x22, 0x03, 0x6B});
  at(0xB9E000, {0xEE, 0x24, 0x03, 0x6B});                    // motion_run: count
  at(0xBBAB46, {0xEE, 0x26, 0x03, 0x6B});                    // obj_despawn_if_outside: count
  at(0xBBAB52, {0xEE, 0x2C, 0x03, 0x6B});                    // obj_despawn_check: count
  at(0xBBD64E, {0x8D, 0x2A, 0x03, 0xA6, 0x70, 0x6B});        // obj_make_screen_relative: A noted
  at(0xBBD68C, {0xA6, 0x70, 0xAD, 0x28, 0x03, 0x6B});        // obj_glide_to_target: N from kGlideResult
  // Blink masks of the timed pickup: entries 0, 1 and 2.
  r.poke16(0xBBD181, 0x0001);
  // The entry is the lowered life divided by 16, and the blink falls on frames where tick AND mask
  // is 0. A life of $2F uses entry 2 with mask 7, so tick 8 toggles and tick 4 does not; $10 uses
  // entry 1 with mask 3, where tick 4 does toggle.
  r.poke16(0xBBD183, 0x0003);
  r.poke16(0xBBD185, 0x0007);
  // A position list in bank $FF: entry i at $FF:8000 + 4i.
  for (int i = 0; i < 8; i++) {
    // Each position is an x word followed by a y word. Entry 2, the one the spawn test draws, is x
    // = $0120 and y = $0090.
    r.poke16(0xFF8000 + 4 * i, uint16_t(0x0100 + 0x10 * i));
    r.poke16(0xFF8002 + 4 * i, uint16_t(0x0080 + 0x08 * i));
  }
}

// Count and worth are packed decimal, one digit in each four bits, so $0999 plus $0001 must give
// $1000 and not $099A. Contact also sets the state to 1 and clears the word at +26, and it takes
// the place of the despawn check that an untouched cluster gets.
TEST(BbPickupCluster, ContactAddsTheWholeWorthInDecimal) {
  const struct {
    const char* name;
    bool touched;
    uint16_t count, worth, expected;
  } cases[] = {
      {"not touched: the common exit", false, 0x1234, 0x0015, 0x1234},
      {"a plain decimal sum", true, 0x0000, 0x0015, 0x0015},
      {"the carry goes through all four digits", true, 0x0999, 0x0001, 0x1000},
      {"the carry out of the fourth digit is lost", true, 0x9990, 0x0015, 0x0005},
      {"a worth of 0 adds nothing", true, 0x1234, 0x0000, 0x1234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enterObject(r, kObject);
      r.setRam16(kTouched, c.touched);
      r.setRam16(0x05D3, c.count);
      r.setRam16(kObject + 0x68, c.worth);
      r.setRam16(kObject + 0x26, 0xC000);
      r.setRam16(kObject + 0x38, 0x0000);
      ASSERT_TRUE(r.call(kClusterWaiting, false));
      EXPECT_EQ(r.ram16(0x05D3), c.expected);
      EXPECT_EQ(r.ram16(kObject + 0x38), c.touched ? 1 : 0);
      EXPECT_EQ(r.ram16(kObject + 0x26), c.touched ? 0x0000 : 0xC000);
      EXPECT_EQ(r.ram16(kDespawnChecks), c.touched ? 0 : 1);
      EXPECT_EQ(r.ram16(kScriptSteps), 1) << "the script steps before the box is built";
      EXPECT_EQ(r.ram16(kPoints), 0) << "no point in the contact frame";
      // A decimal flag left on would turn later additions and subtractions into decimal ones, so
      // the routine must clear it before it returns.
      EXPECT_FALSE(r.cpu->d) << "decimal mode is off again";
    });
  }
}

// Ticks 0, 4, 8 and $0C pay a point and tick 1 does not. A payment takes one from the worth in
// decimal, so $0010 becomes $0009 and $0100 becomes $0099. The end is tested after the
// subtraction: a worth of 1 reaches 0 and deletes the object, while a worth that is already 0
// wraps to $9999 and carries on.
TEST(BbPickupCluster, PayoutCountsDownInDecimalAndBlinks) {
  const struct {
    const char* name;
    uint16_t tick, worth, attr2;
    // The toggle flips the two top bits and drops the others: $5234 with $C000 flipped is $9234,
    // of which $8000 remains.
    uint16_t worthAfter, attr2After;
    bool point, deleted;
  } cases[] = {
      {"a frame off the beat only steps the script", 0x0001, 0x0005, 0x0000, 0x0005, 0x0000, false, false},
      {"the first point hides the object", 0x0004, 0x0010, 0x0000, 0x0009, 0xC000, true, false},
      {"the second shows it again", 0x0008, 0x0009, 0xC000, 0x0008, 0x0000, true, false},
      {"only the two top bits survive the toggle", 0x0000, 0x0100, 0x5234, 0x0099, 0x8000, true, false},
      {"a worth of 0 goes on from 9999", 0x0000, 0x0000, 0x0000, 0x9999, 0xC000, true, false},
      {"the last point deletes the object, no script step", 0x000C, 0x0001, 0xC000, 0x0000, 0x0000, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enterObject(r, kObject);
      r.setRam16(0x00, c.tick);
      r.setRam16(kObject + 0x68, c.worth);
      r.setRam16(kObject + 0x26, c.attr2);
      r.setRam16(kObject + 0x38, 0x0001);
      ASSERT_TRUE(r.call(kClusterPayout, false));
      EXPECT_EQ(r.ram16(kObject + 0x68), c.worthAfter);
      EXPECT_EQ(r.ram16(kObject + 0x26), c.attr2After);
      EXPECT_EQ(r.ram16(kPoints), c.point ? 1 : 0);
      // The point's X is noted only when the points stub runs, so it is not checked on a frame
      // without a point.
      if (c.point) {
        EXPECT_EQ(r.ram16(kPointX), 0xF8F8);
      }
      EXPECT_EQ(r.ram16(kBlockDeletes), c.deleted ? 1 : 0);
      EXPECT_EQ(r.ram16(kScriptSteps), c.deleted ? 0 : 1);
      EXPECT_EQ(r.ram16(kObject + 0x38), 0x0001) << "the payout keeps its state";
      EXPECT_FALSE(r.cpu->d);
    });
  }
}

// Puts the spawner in its spawning state with a list of three positions, and fills the new
// record's position bytes with a different value for each pair. Those fill values let the test
// tell the bytes the spawn writes from the ones it leaves alone. The spawner must be entered
// first, and the slot flag and pick index are left to the case.
void placeSpawner(Rig& r, uint16_t count, uint16_t relative) {
  r.setRam16({
      {kSpawner + 0x38, 0x0001},
      {kSpawner + 0x5C, 0x8000},  // the list at $FF:8000
      {kSpawner + 0x5E, count},
      {kSpawner + 0x60, 0x0000},
      {kSpawner + 0x62, relative},
      {kSpawner + 0x64, 0x0123},
      {0x1C3F, 3},
      {0x1973, 0x0200},           // camera_y
      {kNew + 0x11, 0xAAAA},
      {kNew + 0x13, 0xBBBB},
      {kNew + 0x15, 0xCCCC},
      {kNew + 0x17, 0xDDDD},
  });
}

// The pick stub lowers its word before returning it, so a start of 6 yields 5, 4, 3 and then 2.
// The draw repeats until the pick is below the length 3, which makes the final stub value 2 and
// proves that exactly four picks were made.
TEST(BbPickupSpawner, SpawnDrawsBelowTheListLengthAndPlacesThePickup) {
  const struct {
    const char* name;
    uint16_t count, relative, noSlot;
  } cases[] = {
      {"world position", 2, 0, 0},
      {"Y relative to the camera", 2, 0x8000, 0},
      {"no free slot: tried again next frame", 2, 0, 1},
      {"a count of 0 deletes the spawner", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enterObject(r, kSpawner);
      placeSpawner(r, c.count, c.relative);
      r.setRam16(kNoSlot, c.noSlot);
      r.setRam16(kPickIndex, 6);  // picks 5, 4, 3, then 2: the first below 3
      ASSERT_TRUE(r.call(kSpawn, false));
      // Checked ahead of the early returns, so it also covers the paths that delete the spawner or
      // find no slot. The position list lies in bank $FF, while the routine's own bank is $BB.
      EXPECT_EQ(r.cpu->db, 0xBB) << "the data bank is restored";
      if (c.count == 0) {
        EXPECT_EQ(r.ram16(kDeletes), 1);
        EXPECT_EQ(r.ram16(kPickIndex), 6) << "no draw";
        // Leaves only the current run of the lambda; the remaining cases still execute.
        return;
      }
      EXPECT_EQ(r.ram16(kPickIndex), 2);
      // The drawn index is stored even when no slot is free. A later try draws again and
      // overwrites it.
      EXPECT_EQ(r.ram16(0x1C41), 2);
      if (c.noSlot) {
        EXPECT_EQ(r.ram16(kSpawner + 0x38), 1);
        EXPECT_EQ(r.ram16(kSound), 0);
        // Still the fill pattern, $AA at +12 and $BB at +13, so the new record was not touched.
        EXPECT_EQ(r.ram16(kNew + 0x12), 0xBBAA);
        return;
      }
      EXPECT_EQ(r.ram16(kSound), 0x071A);
      // The pickup keeps the address of its spawner at +5C, through which it later reports its
      // end. Its life at +5E is copied from the spawner's +64.
      EXPECT_EQ(r.ram16(kNew + 0x5C), kSpawner);
      EXPECT_EQ(r.ram16(kNew + 0x5E), 0x0123);
      EXPECT_EQ(r.ram16(kNew + 0x60), c.relative);
      EXPECT_EQ(r.ram16(kNew + 0x12), 0x0120);
      // With the relative flag set, camera_y is added to the list's y: $0090 + $0200 = $0290. The
      // x coordinate is the same in both cases.
      EXPECT_EQ(r.ram16(kNew + 0x16), c.relative ? 0x0290 : 0x0090);
      EXPECT_EQ(r.ram8(kNew + 0x11), 0xAA) << "the fraction bytes are not written";
      EXPECT_EQ(r.ram8(kNew + 0x15), 0xCC);
      EXPECT_EQ(r.ram8(kNew + 0x14), 0xBB) << "nor the high bytes";
      EXPECT_EQ(r.ram8(kNew + 0x18), 0xDD);
      EXPECT_EQ(r.ram16(kSpawner + 0x38), 2);
    });
  }
}

// The delay is lowered first and the sign of the result decides: 0 becomes $FFFF and returns the
// spawner to state 1, while $8000 becomes $7FFF and goes on waiting. A delay of $20 therefore
// lasts 33 calls.
TEST(BbPickupSpawner, DelaySetsTheSpawnStateOnlyBelowZero) {
  const struct {
    uint16_t delay, state;
  } cases[] = {{0x0020, 3}, {0x0001, 3}, {0x0000, 1}, {0x8000, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "motion_range_x = " << std::hex << c.delay);
    bothPaths(stubs, [&](Rig& r) {
      enterObject(r, kSpawner);
      r.setRam16(kSpawner + 0x38, 3);
      r.setRam16(kSpawner + 0x60, c.delay);
      ASSERT_TRUE(r.call(kDelay, false));
      EXPECT_EQ(r.ram16(kSpawner + 0x60), uint16_t(c.delay - 1));
      EXPECT_EQ(r.ram16(kSpawner + 0x38), c.state);
    });
  }
}

// Life is lowered before anything else is decided, and a result below zero expires the pickup even
// if it is being touched, so that frame gives no point and leaves the count alone. Both endings
// delete the pickup, set the spawner's state to 3 and its delay to $20. Only a collection lowers
// the spawner's count at +5E, and only an expiry clears the pool bit.
TEST(BbTimedPickup, LiveBlinksExpiresAndCollects) {
  const struct {
    const char* name;
    uint16_t life, tick;
    bool touched;
    // A collection adds step plus one in four decimal digits. With a step of $9998 that is 9999,
    // the same as taking one away: 5 becomes 4. From 0 the sum is 9999, which is stored as 0, so
    // the count does not wrap below zero.
    uint16_t step, count;
    uint16_t attr2After, countAfter;
    bool expired;
    // The pool has one byte for each position, and expiry clears bit 7 of the drawn one: $83
    // becomes $03. The upper byte $5A belongs to the neighbour and must survive, which catches a
    // 16-bit write that is too wide.
    uint16_t pool, poolAfter;  // the word at the drawn position's entry, before and after
  } cases[] = {
      {"$30 left: no blink yet", 0x0031, 0x0000, false, 0, 0x0041, 0x0000, 0x0041, false, 0x5A83, 0x5A83},
      {"$2F left: entry 2 of the masks, on the beat", 0x0030, 0x0008, false, 0, 0x0041, 0xC000, 0x0041, false, 0x5A83, 0x5A83},
      {"$2F left: entry 2, off the beat", 0x0030, 0x0004, false, 0, 0x0041, 0x0000, 0x0041, false, 0x5A83, 0x5A83},
      {"$10 left: entry 1", 0x0011, 0x0004, false, 0, 0x0041, 0xC000, 0x0041, false, 0x5A83, 0x5A83},
      {"$0F left: entry 0", 0x0010, 0x0001, false, 0, 0x0041, 0x0000, 0x0041, false, 0x5A83, 0x5A83},
      {"collected with a step of 0 adds one", 0x0040, 0x0000, true, 0x0000, 0x0041, 0x0000, 0x0042, false, 0x5A83, 0x5A83},
      {"a step of 9998 takes one away", 0x0040, 0x0000, true, 0x9998, 0x0005, 0x0000, 0x0004, false, 0x5A83, 0x5A83},
      {"from 0 that gives 9999, stored as 0", 0x0040, 0x0000, true, 0x9998, 0x0000, 0x0000, 0x0000, false, 0x5A83, 0x5A83},
      {"the run after the last expires it, touched or not", 0x0000, 0x0000, true, 0x0000, 0x0041, 0x0000, 0x0041, true, 0x5A83, 0x5A03},
      {"expired after the pick that refilled the pool: the bit stays clear", 0x0000, 0x0000, false, 0, 0x0041, 0x0000, 0x0041, true, 0x5A03, 0x5A03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enterObject(r, kObject);
      r.setRam16({
          {0x00, c.tick},
          {kTouched, c.touched},
          {0x18EF, c.step},
          {0x05D3, c.count},
          {kObject + 0x26, 0x0000},
          {kObject + 0x5C, kSpawner},
          {kObject + 0x5E, c.life},
          {kSpawner + 0x38, 2},
          {kSpawner + 0x5E, 5},
          {kSpawner + 0x60, 0xFFFF},
          {0x1C41, 3},
          {0x06AF + 3, c.pool},  // the entry of position 3 and the byte after it
      });
      ASSERT_TRUE(r.call(kPickupLive, false));
      EXPECT_EQ(r.ram16(kObject + 0x5E), uint16_t(c.life - 1));
      EXPECT_EQ(r.ram16(kObject + 0x26), c.attr2After);
      EXPECT_EQ(r.ram16(0x05D3), c.countAfter);
      bool ended = c.expired || c.touched;
      EXPECT_EQ(r.ram16(kDeletes), ended ? 1 : 0);
      EXPECT_EQ(r.ram16(kSpawner + 0x38), ended ? 3 : 2);
      EXPECT_EQ(r.ram16(kSpawner + 0x5E), c.touched && !c.expired ? 4 : 5);
      EXPECT_EQ(r.ram16(kSpawner + 0x60), ended ? 0x0020 : 0xFFFF);
      EXPECT_EQ(r.ram16(0x06AF + 3), c.poolAfter);
      EXPECT_EQ(r.ram16(kPoints), c.touched && !c.expired ? 1 : 0);
      EXPECT_FALSE(r.cpu->d);
    });
  }
}

// Bit 2 of the freeze word stops the whole routine, so $0004 freezes and $0003 does not. A count
// that is already negative stays as it is and leads to the despawn check. Otherwise it is lowered:
// 1 becomes 0 and the pickup still stands, 0 becomes $FFFF and it moves, followed by the outside
// test instead of the despawn check.
TEST(BbFlyingPickup, WaitingStandsCountsDownOrMoves) {
  const struct {
    const char* name;
    uint16_t freeze, count;
    bool touched;
    uint16_t countAfter, motions, despawnChecks;
  } cases[] = {
      {"frozen: nothing at all", 0x0004, 0x0005, true, 0x0005, 0, 0},
      {"standing for good: the common exit", 0x0003, 0x8000, false, 0x8000, 0, 1},
      {"counting down, still standing", 0x0000, 0x0001, false, 0x0000, 0, 0},
      {"the count-down runs out: it moves", 0x0000, 0x0000, false, 0xFFFF, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enterObject(r, kObject);
      r.setRam16(0x194B, c.freeze);
      r.setRam16(kTouched, c.touched);
      r.setRam16(kObject + 0x6C, c.count);
      ASSERT_TRUE(r.call(kFlyingWaiting, false));
      EXPECT_EQ(r.ram16(kObject + 0x6C), c.countAfter);
      EXPECT_EQ(r.ram16(kMotions), c.motions);
      EXPECT_EQ(r.ram16(kOutsideTests), c.motions);
      EXPECT_EQ(r.ram16(kDespawnChecks), c.despawnChecks);
      EXPECT_EQ(r.ram16(kScriptSteps), c.freeze & 4 ? 0 : 1);
    });
  }
}

// Both routines share the same collection: a sound, the amount from +5C handed to the add stub,
// state 2 and the flight target. The one-time routine also looks at bit 4 of $05D7. If the bit is
// set, the object is deleted at once, although kTouched is 1; if it is clear, collecting sets it
// and keeps the other bits, so $0003 becomes $0013.
TEST(BbFlyingPickup, CollectionStartsTheFlightOnceOnly) {
  const struct {
    const char* name;
    uint32_t routine;
    uint16_t bits;
    bool deleted, collected;
  } cases[] = {
      {"waiting: collected", kFlyingWaiting, 0x0000, false, true},
      {"one-time: collected, bit 4 set", kFlyingOnce, 0x0003, false, true},
      {"one-time: bit 4 already set", kFlyingOnce, 0x0010, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths(stubs, [&](Rig& r) {
      enterObject(r, kObject);
      r.setRam16(kTouched, 1);
      r.setRam16(0x194B, 0x0000);
      r.setRam16(0x05D7, c.bits);
      r.setRam16(kObject + 0x38, 0x0000);
      r.setRam16(kObject + 0x5C, 0x0105);
      ASSERT_TRUE(r.call(c.routine, false));
      EXPECT_EQ(r.ram16(kBlockDeletes), c.deleted ? 1 : 0);
      EXPECT_EQ(r.ram16(kSound), c.collected ? 0x0714 : 0);
      EXPECT_EQ(r.ram16(kCountAdd), c.collected ? 0x0105 : 0);
      EXPECT_EQ(r.ram16(kObject + 0x38), c.collected ? 2 : 0);
      EXPECT_EQ(r.ram16(kTarget), c.collected ? 0x28D4 : 0);
      EXPECT_EQ(r.ram16(kScriptSteps), c.collected ? 1 : 0) << "one script step, after the flight set-up";
      EXPECT_EQ(r.ram16(0x05D7), c.routine == kFlyingOnce ? (c.bits | 0x0010) : c.bits);
    });
  }
}

// The glide stub's N flag stands for arrival. On arrival the amount at +5C, the same field that
// collection handed to the add stub, goes to the sub stub and the object is deleted without a
// script step. Under way only the script step happens and the amount is kept.
TEST(BbFlyingPickup, FlightHandsTheAmountBackOnArrival) {
  for (bool arrived : {false, true}) {
    SCOPED_TRACE(arrived ? "arrived" : "under way");
    bothPaths(stubs, [&](Rig& r) {
      enterObject(r, kObject);
      r.setRam16(kGlideResult, arrived ? 0xFFFF : 0x0001);
      r.setRam16(kObject + 0x5C, 0x0105);
      ASSERT_TRUE(r.call(kFlight, false));
      EXPECT_EQ(r.ram16(kCountSub), arrived ? 0x0105 : 0);
      EXPECT_EQ(r.ram16(kBlockDeletes), arrived ? 1 : 0);
      EXPECT_EQ(r.ram16(kScriptSteps), arrived ? 0 : 1);
    });
  }
}

}  // namespace
}  // namespace bb
