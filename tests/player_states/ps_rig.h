#pragma once
// A machine with the player-state pages of bank $B8 ($A000-$BFFF) and the
// behaviour pages of bank $B2 ($A000-$C7FF) in a synthetic 4 MiB LoROM image.
// Opcodes and compiled-in operands come from the listings, immediates and
// tables are seeded; a test writes the immediates, tables and stubs its case
// needs before boot. A case runs either in the interpreter or through the
// generated page functions; both must end in the same machine state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace ps {

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;
  uint64_t nativeInsns = 0;  // rc_icount gained during call()

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  // Loads the image: native mode, m0, D = 0, DB = $80, SP = $1FF0.
  bool boot();

  uint16_t ram16(uint32_t a) const;
  void setRam16(uint32_t a, uint16_t v);

  // Enters target in mode 0 as if called by JSR (from the target's bank) or
  // by JSL; the return lands on an STP at $FF00 of the target's bank (or of
  // bank $B8 for a long call). Steps until the CPU stops.
  bool call(uint32_t target, bool longCall, long maxSteps = 200000);
  std::vector<uint8_t> state() const;
};

// The STP that calls return to, in banks $B2 and $B8.
constexpr uint16_t STOP = 0xFF00;

// Same image twice, one scenario through the interpreter and through the page
// functions; same end state, and the page functions must have run natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace ps
