/*
 * Configures the shared page rig for banks $B8 and $B2 and calls one routine at a time, checking
 * where it ends.
 */
#include "ps_rig.h"

#include "cpu.h"

namespace ps {

Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0xB8, .title = "QVZ PLAYER STATES    ", .moreStops = {0xB2FF00}, .reset = 0,
                                .listings = {"b8/a000.s", "b8/a400.s", "b8/a800.s", "b8/ac00.s", "b8/b000.s",
                                             "b8/b400.s", "b8/b800.s", "b8/bc00.s", "b2/a000.s", "b2/ac00.s",
                                             "b2/b400.s", "b2/b800.s", "b2/bc00.s", "b2/c000.s", "b2/c400.s"}}) {}

bool Rig::call(uint32_t target, bool longCall, long maxSteps) {
  // RTS stays in the routine's bank, so $B2C70E called near must end in $B2, hence the extra stop
  // there; a long call returns to $B8.
  uint8_t bank = longCall ? 0xB8 : static_cast<uint8_t>(target >> 16);
  pushReturn(stubStop, longCall);
  return run(target, maxSteps) && cpu->k == bank && cpu->pc == STOP + 1;
}

}  // namespace ps
