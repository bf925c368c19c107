#pragma once
// A machine with the scene set-up pages in a synthetic 4 MiB LoROM image. The
// bytes come from the test assembler (opcodes and compiled-in operands fixed,
// immediates and tables seeded); a test writes the immediates, table words and
// stub routines its case needs before boot. A case runs either in the
// interpreter or through the page functions; both must end in the same state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace scene {

// Calls return to an STP at $xx:FF00 of the called routine's bank (no listed
// page holds those bytes).
constexpr uint16_t STOP_OFFSET = 0xFF00;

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

  // Enters target in mode 0 as if called by JSL (longCall) or by JSR from the
  // target's bank; steps until the CPU stops at the return STP.
  bool call(uint32_t target, bool longCall, long maxSteps = 2000000);
  // Runs whole frames of the machine (the CPU included) from where it stands.
  void runFrames(int n);
  std::vector<uint8_t> state() const;
};

// Builds the same image twice, runs the scenario once in the interpreter and
// once through the page functions; both must end in the same machine state
// and the page functions must have run natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace scene
