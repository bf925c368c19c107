#pragma once
// A whole machine (CPU, PPU, APU with the SPC700 and its boot ROM) on a
// synthetic 4 MiB LoROM image assembled from every page listing. The sound
// and unpacker pages of banks $B2 and $BB are called directly; a case writes
// the ROM data it needs (tables, packed data, a sound receiver) over the
// seeded bytes before boot, and runs either in the interpreter or through the
// page functions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace so {

// STP bytes in ROM that no listing compiles: calls return there.
constexpr uint32_t STOP_B2 = 0xB28060;
constexpr uint32_t STOP_BB = 0xBB8500;

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;
  uint64_t nativeInsns = 0;  // rc_icount gained by call()
  long steps = 0;

  explicit Rig(bool recompiled);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  void pokeBytes(uint32_t adr24, const std::vector<uint8_t>& bytes);
  bool boot();  // native mode, m0, D = 0, DB = $80

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);
  uint8_t apuIn(int port) const;  // what the CPU last wrote to $2140 + port

  // Enters target in m0 as if by JSL (longCall) or JSR from the target's bank;
  // registers A, X, Y as given; steps until the STP in that bank stops the CPU.
  bool call(uint32_t target, bool longCall, uint16_t a, uint16_t x, uint16_t y, long maxSteps = 4000000);
  std::vector<uint8_t> state() const;
};

// Runs the case on two machines built from the same image: in the interpreter
// and through the page functions; both must end in the same state, and the
// page functions must have run natively. check() runs on both afterwards.
void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario,
               const std::function<void(Rig&)>& check);

}  // namespace so
