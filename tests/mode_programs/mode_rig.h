#pragma once
// A machine with the mode program pages of bank $B4 in a synthetic 4 MiB
// LoROM image. The bytes come from the test assembler (opcodes and
// compiled-in operands fixed, immediates and tables seeded); a case writes the
// immediates, tables and stubs it needs, as the cartridge would hold them. A
// case runs either in the interpreter or through the generated page
// functions; both must end in the same machine state.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace mode {

// Calls return to an STP at $B4:FF00 (no listing covers it).
constexpr uint32_t STUB_STOP = 0xB4FF00;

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
  void pokeBytes(uint32_t adr24, const std::vector<uint8_t>& bytes);
  // The operand of the immediate instruction at adr24: 16-bit or 8-bit.
  void imm16(uint32_t adr24, uint16_t v) { poke16(adr24 + 1, v); }
  void imm8(uint32_t adr24, uint8_t v) { poke8(adr24 + 1, v); }
  // A long-called service that only returns (RTL), or stops the run (STP).
  void rtlStub(uint32_t adr24) { poke8(adr24, 0x6B); }
  void rtsStub(uint32_t adr24) { poke8(adr24, 0x60); }
  void stopStub(uint32_t adr24) { poke8(adr24, 0xDB); }
  // Loads the image into a fresh machine: native mode, m0, D = 0, DB = $B4.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);
  uint16_t vram(uint16_t wordAdr) const;

  // Enters target with 16-bit registers as if called by JSR from bank $B4
  // (sub) or entered by a jump (frame routine: nothing pushed), returning into
  // STUB_STOP; steps until the CPU stops.
  bool call(uint32_t target, bool sub, long maxSteps = 400000);
  std::vector<uint8_t> state() const;
};

// Builds the same image twice (image runs before boot), then runs the
// scenario once in the interpreter and once through the page functions; both
// must end in the same machine state, and the page functions must have run
// natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace mode
