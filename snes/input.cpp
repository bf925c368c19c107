#include "input.h"

#include <cstdlib>

#include "statehandler.h"

Input* input_init(Snes* snes) {
  Input* input = static_cast<Input*>(calloc(1, sizeof(Input)));
  if (!input) return nullptr;
  input->snes = snes;
  input->type = 1;
  return input;
}

void input_free(Input* input) { free(input); }

void input_reset(Input* input) {
  input->latchLine = false;
  input->latchedState = 0;
}

void input_latch(Input* input, bool value) {
  input->latchLine = value;
  if (value) input->latchedState = input->currentState;
}

uint8_t input_read(Input* input) {
  // While the latch line is high the register keeps reloading, so every
  // read sees the B button.
  uint16_t s = input->latchLine ? input->currentState : input->latchedState;
  // The pad's serial input is tied high: after 16 bits it reads 1s.
  input->latchedState = static_cast<uint16_t>((s >> 1) | 0x8000);
  return s & 1;
}

void input_handleState(Input* input, StateHandler* sh) {
  sh_handleBytes(sh, &input->type, nullptr);
  sh_handleBools(sh, &input->latchLine, nullptr);
  sh_handleWords(sh, &input->currentState, &input->latchedState, nullptr);
}
