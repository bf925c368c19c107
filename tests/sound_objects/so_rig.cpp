/*
 * Builds the machine with a stop address per bank and calls routines that return onto one.
 */
#include "so_rig.h"

#include "apu.h"
#include "cpu.h"
#include "snes.h"

namespace so {

Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB2, .title = "QVZ SOUND OBJ TEST   ", .stop = STOP_B2,
                                .moreStops = {STOP_BB}}) {}

uint8_t Rig::apuIn(int port) const { return snes->apu->inPorts[port & 3]; }

bool Rig::call(uint32_t target, bool longCall, uint16_t a, uint16_t x, uint16_t y, long maxSteps) {
  // A short return stays in its bank, so target 0xBB8F12 needs STOP_BB.
  pushReturn((target >> 16) == 0xBB ? STOP_BB : STOP_B2, longCall);
  cpu->a = a;
  cpu->x = x;
  cpu->y = y;
  // Saved so the count from earlier calls can be added back after run().
  uint64_t before = nativeInsns;
  bool stopped = run(target, maxSteps);
  nativeInsns += before;
  return stopped;
}

}  // namespace so
