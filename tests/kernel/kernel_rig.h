#pragma once
// A machine with the kernel pages in a synthetic 4 MiB LoROM image: the
// test assembler's bytes of the kernel listings (seeded immediates, literal
// test values where the listing gives them), a header with the NMI, IRQ and
// BRK vectors, and a few test stubs at $80:E000. Every scenario runs either in
// the interpreter or through the generated page functions (hookRecomp).

#include <cstdint>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace kern {

// Test stubs in bank $80 (also visible in bank $00).
constexpr uint16_t STUB_STOP = 0xE000;        // STP: where calls return to
constexpr uint16_t STUB_FRAME_COUNT = 0xE010; // frame routine: counts in $0100, ends the frame
constexpr uint16_t STUB_FRAME_SPIN = 0xE020;  // frame routine: counts in $0102 for ever
constexpr uint16_t STUB_HOOK_COUNT = 0xE030;  // NMI hook: counts in $0104, RTL
constexpr uint16_t STUB_WAIT = 0xE040;        // WAI / BRA loop for any mode
constexpr uint16_t STUB_BRK = 0xE050;         // break handler: STP

// Processor modes of the page contract.
constexpr int M16 = 0, M8A = 1, M8X = 2, M8 = 3;

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;  // set when the listings could not be assembled

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Image bytes through the LoROM map (bank & $7F, offset & $7FFF).
  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  uint8_t peek8(uint32_t adr24) const;
  // Loads the image into a fresh machine; the CPU is left at no instruction
  // in particular (reset sequence skipped), native mode, D = 0, DB = $80.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  uint32_t ram32(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);
  void setRam32(uint32_t a, uint32_t v);

  void setMode(int mode);
  int mode() const;
  // Enters target (24-bit) as if called by JSL (longCall) or JSR from bank
  // target >> 16, with a return into STUB_STOP; steps until the CPU stops.
  // False when it did not return within maxSteps steps.
  bool call(uint32_t target, int mode, bool longCall = true, long maxSteps = 200000);
  // Steps from the current state until pred holds; false after maxSteps.
  template <typename Pred>
  bool stepUntil(Pred pred, long maxSteps = 2000000);
  void step();
  // One snes_runFrame with this rig's hook.
  void runFrame();
  // The whole machine state as a save-state stream (for interpreter vs pages).
  std::vector<uint8_t> state() const;
};

template <typename Pred>
bool Rig::stepUntil(Pred pred, long maxSteps) {
  for (long i = 0; i < maxSteps; i++) {
    if (pred()) return true;
    step();
  }
  return pred();
}

}  // namespace kern
