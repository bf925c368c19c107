#include "kernel_rig.h"

#include "cpu.h"

namespace kern {

// The kernel pages: every listing of banks $00 and $55 and the kernel pages of bank $80.
Rig::Rig(bool recompiled)
    : pagerig::Rig(recompiled, {.bank = 0x80, .title = "QVZ KERNEL TEST      ", .stop = 0x800000 | STUB_STOP,
                                .reset = 0xE060,
                                .listings = {"00/8c00.s", "00/c800.s", "00/f800.s", "55/5800.s", "80/8000.s",
                                             "80/8400.s", "80/8800.s", "80/8c00.s", "80/c000.s", "80/c800.s",
                                             "80/f400.s"}}) {
  // Test stubs (bank $80; bank $00 reads the same bytes).
  pokeBytes(0x800000 | STUB_FRAME_COUNT, {0xEE, 0x00, 0x01, 0x5C, 0x06, 0x80, 0x80});  // INC $0100; JML $808006
  pokeBytes(0x800000 | STUB_FRAME_SPIN, {0xEE, 0x02, 0x01, 0x80, 0xFB});               // INC $0102; BRA
  pokeBytes(0x800000 | STUB_HOOK_COUNT, {0xEE, 0x04, 0x01, 0x6B});                     // INC $0104; RTL
  pokeBytes(0x800000 | STUB_WAIT, {0xCB, 0x80, 0xFD});                                 // WAI; BRA
  stopStub(0x800000 | STUB_BRK);
  pokeBytes(0x80E060, {0x78, 0xDB});  // reset: SEI; STP
  poke16(0x00FFE6, STUB_BRK);         // native BRK
  poke16(0x00FFEA, 0xCA45);           // native NMI
  poke16(0x00FFEE, 0xCA6E);           // native IRQ
}

void Rig::setMode(int m) {
  cpu->mf = m & 1;
  cpu->xf = (m >> 1) & 1;
  if (cpu->xf) {
    cpu->x &= 0xFF;
    cpu->y &= 0xFF;
  }
}

int Rig::mode() const { return (cpu->xf ? 2 : 0) | (cpu->mf ? 1 : 0); }

bool Rig::call(uint32_t target, int m, bool longCall, long maxSteps) {
  pushReturn(stubStop, longCall);
  setMode(m);
  return run(target, maxSteps, m & 1, (m >> 1) & 1);
}

}  // namespace kern
