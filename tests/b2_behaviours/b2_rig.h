#pragma once
// A machine with the object-behaviour pages of bank $B2 from $C800 on in a
// synthetic 4 MiB LoROM image. The bytes come from the test assembler
// (opcodes and compiled-in operands fixed, immediates and tables seeded); a
// test writes the immediates, tables and service stubs its case needs. A
// case runs either in the interpreter or through the generated page
// functions; both must end in the same machine state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace b2beh {

// Where runs end: an STP in the page $B2:F000, which no listing fills.
constexpr uint32_t STUB_STOP = 0xB2F100;

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;
  uint64_t nativeInsns = 0;

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  // Loads the image: native mode, m0, D = 0, DB = $B2, and the object
  // continuation vector at $04F5 pointing to STUB_STOP.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);

  // Enters target in m0 by JSR from bank $B2 (returning into STUB_STOP), or
  // as the object dispatch does (handler: no return address; the handler
  // leaves through the continuation vector); steps until the CPU stops.
  bool call(uint32_t target, bool handler, long maxSteps = 200000);
  std::vector<uint8_t> state() const;
};

// Builds the same image twice, runs the scenario in the interpreter and
// through the page functions, and compares the end states.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace b2beh
