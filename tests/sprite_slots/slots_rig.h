#pragma once
// A machine with every listed page in a synthetic 4 MiB LoROM image (opcodes
// and compiled-in operands fixed, immediates and tables seeded). A test
// writes the immediates and tables its case needs, as the cartridge would
// hold them, then runs the case either in the interpreter or through the
// page functions; both must end in the same machine state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace slots {

// Where calls return to: an STP in an unlisted part of bank $B7, so that
// both JSR and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xB7FF00;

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
  // Loads the image into a fresh machine: native mode, m0, D = 0, DB = $B7.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);
  // A bus write as the CPU would make it (hardware registers).
  void busWrite(uint32_t adr24, uint8_t v);

  // Enters target with 16-bit registers as if called by JSL (longCall) or by
  // JSR from bank $B7, returning into STUB_STOP; steps until the CPU stops.
  bool call(uint32_t target, bool longCall, long maxSteps = 200000);
  std::vector<uint8_t> state() const;
};

// Builds the image twice, runs the scenario once in the interpreter and once
// through the page functions; both must end in the same machine state, and
// the page functions must have run natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace slots
