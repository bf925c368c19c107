#pragma once
// A machine with every page listing in a synthetic 4 MiB HiROM image with
// 8 KiB of battery RAM, so that $B0:6000 + n is byte n of the cartridge RAM.
// The test assembler lays its bytes out by 32 KiB halves of banks $80-$BF;
// the rig copies each half to where a HiROM cartridge shows it (bank $00 and
// bank $80 then see the same bytes), and the image guard is given the bytes
// the CPU sees at $8000-$FFFF of every bank. Calls return to an STP at $E000
// of the calling bank, which no listing covers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace flow {

constexpr uint16_t STUB_STOP = 0xE000;

struct Rig {
  std::vector<uint8_t> rom;  // HiROM layout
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
  // Battery RAM bytes.
  uint8_t sram8(uint32_t n) const;
  uint16_t sram16(uint32_t n) const;
  void setSram16(uint32_t n, uint16_t v);
  uint32_t sramSize() const;

  // Enters target (24-bit) as if called by JSR from its bank (or by JSL when
  // longCall) with 16-bit registers, returning into STUB_STOP of that bank;
  // false when it does not return.
  bool call(uint32_t target, bool longCall = false, long maxSteps = 400000);
  bool carry() const;
  std::vector<uint8_t> state() const;
};

// Builds the image twice (image runs before boot), runs the case in the
// interpreter and through the page functions; the case's own expectations
// hold on both, the machines end in the same state, and the page functions
// ran natively.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario);

}  // namespace flow
