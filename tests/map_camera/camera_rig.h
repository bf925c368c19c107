#pragma once
// A machine on a synthetic 4 MiB LoROM image assembled from every listing
// (opcodes and compiled-in operands fixed, immediates and tables seeded); a
// test writes the immediates, table words and stubs its case needs before
// boot. A case runs either in the interpreter or through the generated page
// functions; both must end in the same machine state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace mapcam {

// Calls return to an STP at $FF00 of the called routine's own bank (no
// listing covers it), so that both JSR and JSL returns stop the run.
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
  // Loads the image into a fresh machine: native mode, m0, D = 0, DB = $80;
  // with the page functions, the image guard runs on the image as poked.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);

  // Enters target in mode 0 as if called by JSL (longCall) or by JSR from its
  // own bank, returning into the stop of that bank; steps until the CPU stops.
  bool call(uint32_t target, bool longCall, long maxSteps = 200000);
  std::vector<uint8_t> state() const;
};

// Builds the same image twice (image runs before boot), then runs the
// scenario once in the interpreter and once through the page functions; both
// must end in the same machine state, and the page functions must have run
// natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace mapcam
