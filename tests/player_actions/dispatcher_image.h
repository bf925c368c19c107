#pragma once
// The dispatcher's immediates and one row of every input table, pointing at
// short action routines whose effects tell which ran, and in what order: the
// image of the dispatcher cases of this folder, on either rig.

#include <cstdint>

#include "page_rig.h"

namespace dispatch {

// The table row the cases dispatch through.
constexpr uint16_t kRow = 3;

// Word r of input table t (1 to 16).
inline uint32_t tableWord(int t, int r) { return 0xB8CD67 + 76 * (t - 1) + 2 * r; }

inline void dispatcherImage(pagerig::Rig& r) {
  r.imm16({
      {0xB8CC2D, 0x0003},  // bits cleared in state_flags_2
      {0xB8CC3F, 0x0010},  // first brightness limit
      {0xB8CC44, 0x00FF},
      {0xB8CC47, 0x0030},  // second limit
      {0xB8CCE5, 0x0003},
      {0xB8CCE8, 0x0001},
      {0xB8CCF2, 0xFFF0},  // watched buttons
      {0xB8CCFC, 0x0080},  // on mask: A
      {0xB8CD19, 0x0F00},  // group 1: the pad
      {0xB8CD21, 0x0300},  // left or right
      {0xB8CD32, 0x8000},  // group 2: B
      {0xB8CD3A, 0x8000},
      {0xB8CD4B, 0x4000},  // group 3: Y
      {0xB8CD5C, 0x0800},  // group 4: Up
  });
  // The three bytes after the X, L, R and Select actions: reload the held word.
  for (uint32_t a : {0xB8CC99u, 0xB8CCAAu, 0xB8CCBBu, 0xB8CCCCu}) {
    r.poke8(a, 0xAD);
    r.poke16(a + 1, 0x04E0);
  }
  r.imm16(0xB8D622, 0x0021);  // state of the state-only action
  r.imm16(0xB8D33A, 0x0303);  // target_vel_y of its setter
  r.imm16(0xB8D42F, 0x0404);  // target_vel_x, first fixed speed
  r.imm16(0xB8D484, 0x0505);  // target_vel_x, second fixed speed
  const uint16_t none = 0xD227, state = 0xD620, setVy = 0xD338, zeroVy = 0xD659;
  const uint16_t speedA = 0xD42D, speedB = 0xD482, zeroVx = 0xD5BE;
  uint16_t word[17] = {};
  word[1] = speedA;   // group 1, pad without left or right
  word[2] = speedB;   // group 1, left or right
  word[3] = none;
  word[4] = setVy;    // group 2, B
  word[5] = zeroVy;   // A
  word[6] = state;    // group 3, Y
  word[7] = setVy;    // X
  word[8] = none;
  word[9] = speedA;   // L
  word[10] = speedB;  // R
  word[11] = speedB;  // Start
  word[12] = zeroVx;  // Select
  word[13] = none;    // group 1, nothing held
  word[14] = setVy;   // group 2, nothing held
  word[15] = speedA;  // group 3, nothing held
  word[16] = none;
  for (int t = 1; t <= 16; t++) r.poke16(tableWord(t, kRow), word[t]);
}

}  // namespace dispatch
