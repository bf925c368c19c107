#pragma once
// Input: one joypad port with a standard pad, a 16-bit parallel-in,
// serial-out shift register latched through $4016 bit 0.
//
// Button bits, bit 0 first: B, Y, Select, Start, Up, Down, Left, Right, A,
// X, L, R; bits 12-15 are always 0 on a standard pad. The first bit shifted
// out is bit 0, so the automatic read puts B in bit 15 of its result word.

#include <cstdint>

struct Snes;
struct StateHandler;

struct Input {
  Snes* snes;
  uint8_t type;  // 1: standard pad (the only device)
  bool latchLine;
  uint16_t currentState;  // buttons held now
  uint16_t latchedState;  // shift register; bit 0 is the next bit out
};

Input* input_init(Snes* snes);
void input_free(Input* input);
// Releases the latch and empties the register; held buttons stay held.
void input_reset(Input* input);
void input_latch(Input* input, bool value);
// The next bit on data line 1 (bit 0); data line 2 (bit 1) is always 0.
uint8_t input_read(Input* input);
void input_handleState(Input* input, StateHandler* sh);
