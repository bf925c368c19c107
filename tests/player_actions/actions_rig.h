#pragma once
// A machine with the player action pages of bank $B8 ($CC00-$DFFF) in a
// synthetic 4 MiB LoROM image. The bytes come from the test assembler
// (opcodes and compiled-in operands fixed, immediates and tables seeded); a
// test then writes the immediates and table words its case needs, as the
// cartridge would hold them. A case runs either in the interpreter or
// through the generated page functions; both must end in the same state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace actions {

// Where calls return to: an STP in an unlisted page of bank $B8, so that a
// JSR from the bank returns there.
constexpr uint32_t STUB_STOP = 0xB8FF00;

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;  // set when the listings could not be assembled
  uint64_t nativeInsns = 0;  // rc_icount gained during call()

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Image bytes (before boot) through the LoROM map.
  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  // The immediate of the instruction at adr24 (its operand bytes).
  void imm16(uint32_t adr24, uint16_t v) { poke16(adr24 + 1, v); }
  // Loads the image into a fresh machine: native mode, m0, D = 0, DB = $80.
  bool boot();

  uint16_t ram16(uint32_t a) const;
  void setRam16(uint32_t a, uint16_t v);

  // Enters target in m0 as if called by JSR from bank $B8, returning into
  // STUB_STOP; steps until the CPU stops.
  bool call(uint32_t target, long maxSteps = 100000);
  std::vector<uint8_t> state() const;
};

// Builds the same image twice, runs the scenario once in the interpreter and
// once through the page functions; both must end in the same machine state,
// and the page functions must have run natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace actions
