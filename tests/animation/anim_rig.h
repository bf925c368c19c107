#pragma once
// A machine with the animation-script pages of bank $B9 and the palette
// variant page of bank $BB in a synthetic 4 MiB LoROM image. The bytes come
// from the test assembler (opcodes and compiled-in operands fixed, immediates
// and tables seeded); a test then writes the immediates, tables and script
// streams its case needs, as the cartridge would hold them. A case runs
// either in the interpreter or through the generated page functions; both
// must end in the same machine state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace anim {

// Calls return to an STP at $FF00 of the called bank (banks $B9 and $BB):
// a near call returns within its bank, a long call to $B9:FF00.
constexpr uint16_t STUB_STOP = 0xFF00;

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;         // set when the listings could not be assembled
  uint64_t nativeInsns = 0;  // rc_icount gained during call()

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Image bytes (before boot) through the LoROM map.
  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  void pokeBytes(uint32_t adr24, const std::vector<uint8_t>& bytes);
  // Loads the image into a fresh machine: native mode, m0, D = 0, DB = $80.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);

  // Enters target as if called by JSL (longCall) or by JSR from the target's
  // bank, with the bytes of `above` pushed after the return address (first
  // byte first) and the accumulator 8 bits wide when a8; steps until the CPU
  // stops at the return stub.
  bool call(uint32_t target, bool longCall, const std::vector<uint8_t>& above = {}, bool a8 = false,
            long maxSteps = 100000);
  std::vector<uint8_t> state() const;
};

// Builds the same image twice (image runs before boot), then runs the
// scenario once in the interpreter and once through the page functions; both
// must end in the same machine state, and the page functions must have run
// natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace anim
