/*
 * Manages the sound CPU's lifetime, flag byte and saved state, and runs it by building the
 * interpreter over the callbacks stored in each Spc. Call spc_reset after spc_init and before the
 * first spc_runOpcode: the reset only raises a request, and the next step spends its bus cycles
 * and loads pc from 0xFFFE.
 */
#include "spc.h"

#include <cstdlib>

#include "spc_exec.h"
#include "statehandler.h"

// ---- bus ----------------------------------------------------------------

// The handlers the Spc was given, called through their pointers.
struct SpcHandlerBus {
  static uint8_t read(Spc* s, uint16_t adr) { return s->read(s->mem, adr); }
  static void write(Spc* s, uint16_t adr, uint8_t val) { s->write(s->mem, adr, val); }
  static void idle(Spc* s, bool waiting) { s->idle(s->mem, waiting); }
};

// ---- lifecycle ------------------------------------------------------------

Spc* spc_init(void* mem, SpcReadHandler read, SpcWriteHandler write, SpcIdleHandler idle) {
  Spc* spc = static_cast<Spc*>(calloc(1, sizeof(Spc)));
  if (!spc) return nullptr;
  spc->mem = mem;
  spc->read = read;
  spc->write = write;
  spc->idle = idle;
  return spc;
}

void spc_free(Spc* spc) { free(spc); }

void spc_reset(Spc* spc, bool hard) {
  if (hard) {
    // The pending reset sequence lowers sp three times, so a hard reset leaves it at 0xFD.
    spc->a = spc->x = spc->y = spc->sp = 0;
    spc->pc = 0;
    spc->c = spc->z = spc->v = spc->n = spc->i = spc->h = spc->p = spc->b = false;
  }
  // Cleared on soft resets too, ending SLEEP or STOP.
  spc->stopped = false;
  spc->resetWanted = true;
}

uint8_t spc_getFlags(const Spc* spc) {
  return static_cast<uint8_t>(spc->n << 7 | spc->v << 6 | spc->p << 5 | spc->b << 4 | spc->h << 3 |
                              spc->i << 2 | spc->z << 1 | spc->c);
}

void spc_setFlags(Spc* spc, uint8_t val) {
  // Conversion to bool turns any nonzero mask result into true, so 0x80 isn't truncated.
  spc->n = val & 0x80;
  spc->v = val & 0x40;
  spc->p = val & 0x20;
  spc->b = val & 0x10;
  spc->h = val & 0x08;
  spc->i = val & 0x04;
  spc->z = val & 0x02;
  spc->c = val & 0x01;
}

void spc_handleState(Spc* spc, StateHandler* sh) {
  // Callbacks and mem stay out of the state, so loading keeps the current bus.
  sh_handleBools(sh, &spc->c, &spc->z, &spc->v, &spc->n, &spc->i, &spc->h, &spc->p, &spc->b,
                 &spc->stopped, &spc->resetWanted, nullptr);
  sh_handleBytes(sh, &spc->a, &spc->x, &spc->y, &spc->sp, nullptr);
  sh_handleWords(sh, &spc->pc, nullptr);
}

// ---- step -----------------------------------------------------------------

void spc_runOpcode(Spc* s) { SpcExec<SpcHandlerBus>::step(s); }
