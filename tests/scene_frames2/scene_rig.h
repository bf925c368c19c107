#pragma once
// A machine with the scene pages of bank $B3 ($B3:C000-$B3:E3FF) in a
// synthetic 4 MiB LoROM image. The bytes come from the test assembler (opcodes
// and compiled-in operands fixed, immediates and tables seeded); a test then
// writes the immediates, table words and service stubs its case needs, as the
// cartridge would hold them. A case runs either in the interpreter or through
// the generated page functions; both must end in the same machine state.

#include <cstdint>
#include <string>
#include <functional>
#include <vector>

struct Snes;
struct Cpu;

namespace scene_frames2 {

// Where calls return to: an STP in the untranslated top of bank $B3, so
// that both JSR (from the scene pages) and JSL returns can use it.
constexpr uint32_t STUB_STOP = 0xB3FF00;

// One bus access seen through the CPU's callbacks.
struct Access {
  char kind;  // 'r' or 'w'
  uint32_t adr;
  uint8_t val;
};

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;  // set when the listings could not be assembled
  bool logging = false;
  std::vector<Access> log;
  uint64_t nativeInsns = 0;  // rc_icount gained during call()
  long steps = 0;            // cpu_runOpcode calls of call()

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Image bytes (before boot) through the LoROM map.
  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  // Loads the image into a fresh machine: native mode, m0, D = 0, DB = $80.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);

  // Enters target with 16-bit registers as if called by JSL (longCall) or by
  // JSR from bank $B3, returning into STUB_STOP; steps until the CPU stops.
  bool call(uint32_t target, bool longCall, long maxSteps = 100000);
  std::vector<uint8_t> state() const;
};

// Builds the same image twice (image runs before boot), then runs the
// scenario once in the interpreter and once through the page functions; both
// must end in the same machine state, and the page functions must have run
// natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace scene_frames2
