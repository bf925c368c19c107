#pragma once
// A machine with a set of game page listings in a synthetic 4 MiB LoROM
// image. The bytes come from the test assembler (opcodes and compiled-in
// operands fixed, immediates and tables seeded); a test writes the
// immediates, table words and service stubs its case needs, as the cartridge
// would hold them. A case runs either in the interpreter or through the
// generated page functions; both must end in the same state.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;
struct Cpu;

namespace pagerig {

// What differs between the rigs of two areas.
struct Spec {
  const char* const* pages;  // listing files below gen/asm
  size_t pageCount;
  uint8_t bank;       // calls return into an STP at $FF00 of this bank
  const char* title;  // 21 characters of header title
  bool breakStop;     // BRK and COP land on an STP at $00:FF00
};

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;         // set when the listings could not be assembled
  uint64_t nativeInsns = 0;  // rc_icount gained during call()
  uint32_t stubStop = 0;     // the STP that calls return into

  Rig(bool recompiled, const Spec& spec);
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

  // Enters target with 16-bit registers as if called by JSL (longCall) or by
  // JSR from the spec's bank, returning into the stop; steps until the CPU
  // stops.
  bool call(uint32_t target, bool longCall, long maxSteps = 100000);
  std::vector<uint8_t> state() const;

 private:
  uint8_t bank_ = 0;
};

// Builds the same image twice (image runs before boot), then runs the
// scenario once in the interpreter and once through the page functions; both
// must end in the same machine state, and the page functions must have run
// natively.
template <class R>
void bothPaths(const std::function<void(R&)>& image, const std::function<void(R&)>& scenario) {
  R interp(false), pages(true);
  ASSERT_TRUE(interp.error.empty()) << interp.error;
  image(interp);
  image(pages);
  ASSERT_TRUE(interp.boot()) << interp.error;
  ASSERT_TRUE(pages.boot()) << pages.error;
  {
    SCOPED_TRACE("interpreter");
    scenario(interp);
  }
  {
    SCOPED_TRACE("page functions");
    scenario(pages);
    EXPECT_GT(pages.nativeInsns, 0u) << "no instruction ran natively";
  }
  EXPECT_TRUE(interp.state() == pages.state()) << "interpreter and page functions end in different states";
}

}  // namespace pagerig
