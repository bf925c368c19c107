#pragma once
// A machine with every page listing in a synthetic 4 MiB LoROM image: the
// test assembler's bytes (seeded immediates and tables), a header and an STP
// at $80:E000 that calls return to. A case writes the immediates and table
// words it needs, then runs one routine of the save-file screen either in
// the interpreter or through the generated page functions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace screen {

constexpr uint16_t STUB_STOP = 0xE000;  // STP in untranslated ROM of bank $80

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;
  uint64_t nativeInsns = 0;  // instructions the page functions ran during call()

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  // The immediate operand of the instruction at insn.
  void imm8(uint32_t insn, uint8_t v) { poke8(insn + 1, v); }
  void imm16(uint32_t insn, uint16_t v) { poke16(insn + 1, v); }
  // A fresh machine on the image: native mode, 16-bit registers, D = 0, DB = $80.
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);

  // Enters target in bank $80 as if called by JSR (or JSL when longCall) with
  // 16-bit registers, returning into STUB_STOP; false when it does not return.
  bool call(uint16_t target, bool longCall = false, long maxSteps = 200000);
  bool carry() const;
  std::vector<uint8_t> state() const;
};

// Builds the image twice (image runs before boot), runs the case in the
// interpreter and through the page functions; the case's own expectations
// hold on both, the machines end in the same state, and the page functions
// ran natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace screen
