#pragma once
// A machine with the sprite drawing pages of bank $B7 and the contact page of
// bank $BE in a synthetic 4 MiB LoROM image. The bytes come from the test
// assembler (opcodes and compiled-in operands fixed, immediates and tables
// seeded); a case writes the immediates, tables and frame definitions it
// needs, as the cartridge would hold them. A case runs either in the
// interpreter or through the generated page functions; both must end in the
// same machine state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace sprite {

// Calls return to an STP at $xx:FF00 of the called routine's bank (no
// listing covers it), so that JSR and JSL returns both stop the run.
constexpr uint16_t STUB_STOP = 0xFF00;

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;         // set when the listings could not be assembled
  uint64_t nativeInsns = 0;  // rc_icount gained during call()
  long steps = 0;            // cpu_runOpcode calls of call()

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Image bytes (before boot) through the LoROM map.
  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  // The operand of the immediate instruction at adr24: 16-bit or 8-bit.
  void imm16(uint32_t adr24, uint16_t v) { poke16(adr24 + 1, v); }
  void imm8(uint32_t adr24, uint8_t v) { poke8(adr24 + 1, v); }
  // Loads the image into a fresh machine: native mode, m0, D = 0, DB = $80.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);

  // Enters target with 16-bit registers as if called by JSL (longCall) or by
  // JSR from the target's bank, returning into the STP of that bank; pushes
  // the extra words given first (the caller's pushes before a jump). Steps
  // until the CPU stops.
  bool call(uint32_t target, bool longCall, const std::vector<uint16_t>& pushed = {}, long maxSteps = 200000);
  std::vector<uint8_t> state() const;
};

// Builds the same image twice (image runs before boot), then runs the
// scenario once in the interpreter and once through the page functions; both
// must end in the same machine state, and the page functions must have run
// natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace sprite
