#pragma once
// The scripted input of the bot and the self-tests.

#include <cstdint>

// Puts the bot's random sequence back to its start with the given seed.
void botReset(uint32_t seed);
uint16_t botButtons(uint32_t frame);
