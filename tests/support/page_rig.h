#pragma once
// The page rig of the behaviour tests: a machine with a set of game page
// listings in a synthetic 4 MiB image. The bytes come from the test assembler
// (opcodes and compiled-in operands fixed, immediates and tables seeded); a
// test writes the immediates, table words and service stubs its case needs, as
// the cartridge would hold them. A case runs either in the interpreter or
// through the generated page functions; both must end in the same state.
//
// A new behaviour test folder names its listings, bank and stops in a Spec
// and its Rig and bothPaths after it (tests/motion/motion_rig.h is one):
//   struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };
//   inline constexpr pagerig::BothPaths<Rig> bothPaths{};
//   Rig::Rig(bool recompiled)
//       : pagerig::Rig(recompiled, {.bank = 0xB9, .title = "QVZ MOTION TEST      ",
//                                   .listings = {"b9/e000.s", "b9/e400.s"}}) {}
// Each case is bothPaths(image, scenario): `image` pokes the cartridge bytes
// before boot, `scenario` sets RAM, calls the routine and checks the result.
// A folder's rig adds only what its area really differs in (an entry
// convention of its own, a stub it always needs).

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct Snes;
struct Cpu;

namespace pagerig {

// One bus access seen through the CPU's callbacks.
struct Access {
  char kind;  // 'r' or 'w'
  uint32_t adr;
  uint8_t val;
};

// An address and a value of type T there, converted as poke16 and setRam16
// (poke8, setRam8) convert theirs. Word and Byte tables are what an image's
// operands and a case's RAM set-up write; Expected tables what a case checks,
// compared as EXPECT_EQ compares (a value outside the cell's range never
// matches).
template <class T>
struct At {
  template <class A, class V>
  constexpr At(A adr_, V v_) : adr(static_cast<uint32_t>(adr_)), v(static_cast<T>(v_)) {}
  uint32_t adr;
  T v;
};
using Word = At<uint16_t>;
using Byte = At<uint8_t>;
using Expected = At<int64_t>;

// What differs between the rigs of two areas.
struct Spec {
  const char* const* pages = nullptr;  // listing files below gen/asm (none: see listings, pageDir)
  size_t pageCount = 0;
  uint8_t bank = 0x80;  // the bank the CPU starts in; calls return into an STP at $FF00 of it
  const char* title = "QVZ PAGE TEST        ";  // 21 characters of header title
  bool breakStop = false;  // BRK and COP land on an STP at $00:FF00
  // Without pages or listings: every listing of this directory below gen/asm
  // ("b7"), or of every bank when null.
  const char* pageDir = nullptr;
  uint32_t stop = 0;  // the STP calls return into, when not $FF00 of `bank`
  // A long call returns into the stop's offset of the called routine's bank
  // (a near one always returns into the bank it was called in).
  bool stopInCalledBank = false;
  std::vector<uint32_t> moreStops = {};  // further STP bytes (the stops of other banks)
  uint8_t dataBank = 0x80;               // DB at boot
  uint16_t reset = 0xFF00;               // the reset vector (0: the image's bytes stay)
  bool logBus = false;                   // call() records every bus access in `log`
  // A HiROM image with 8 KiB of battery RAM ($B0:6000 + n is byte n of it).
  // The test assembler lays its bytes out by 32 KiB halves of banks $80-$BF;
  // the rig copies each half to where a HiROM cartridge shows it (bank $00
  // and bank $80 then see the same bytes).
  bool hirom = false;
  long maxSteps = 100000;  // how far call() steps at the most, unless told
  std::vector<const char*> listings = {};  // listing files below gen/asm, in place of pages
};

struct Rig {
  std::vector<uint8_t> rom;
  Snes* snes = nullptr;
  Cpu* cpu = nullptr;
  bool recompiled = false;
  std::string error;         // set when the listings could not be assembled
  uint64_t nativeInsns = 0;  // rc_icount gained during the last run
  long steps = 0;            // cpu_runOpcode calls of the last run
  uint32_t stubStop = 0;     // the STP that calls return into
  bool logging = false;      // set during a run when the Spec logs the bus
  std::vector<Access> log;   // the accesses of the last run

  Rig(bool recompiled, const Spec& spec);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Image bytes (before boot) through the cartridge's map.
  void poke8(uint32_t adr24, uint8_t v);
  void poke16(uint32_t adr24, uint16_t v);
  void pokeBytes(uint32_t adr24, const std::vector<uint8_t>& bytes);
  uint8_t peek8(uint32_t adr24) const;
  // The operand of the immediate instruction at adr24: 16-bit or 8-bit.
  void imm16(uint32_t adr24, uint16_t v) { poke16(adr24 + 1, v); }
  void imm8(uint32_t adr24, uint8_t v) { poke8(adr24 + 1, v); }
  // A service that only returns (RTL, RTS), or stops the run (STP).
  // The same for a table of places, in its order.
  void poke16(std::initializer_list<Word> words);
  void poke8(std::initializer_list<Byte> bytes);
  void imm16(std::initializer_list<Word> operands);
  void imm8(std::initializer_list<Byte> operands);
  void rtlStub(uint32_t adr24) { poke8(adr24, 0x6B); }
  void rtsStub(uint32_t adr24) { poke8(adr24, 0x60); }
  void stopStub(uint32_t adr24) { poke8(adr24, 0xDB); }
  // Loads the image into a fresh machine: native mode, m0, D = 0, SP = $1FF0,
  // DB and K from the Spec, PC on the stop; with the page functions, the
  // image guard switches off every body whose bytes the image does not hold
  // (the pages of other areas, the stubs a case wrote).
  bool boot();

  uint8_t ram8(uint32_t a) const;
  uint16_t ram16(uint32_t a) const;
  uint32_t ram32(uint32_t a) const;
  void setRam8(uint32_t a, uint8_t v);
  void setRam16(uint32_t a, uint16_t v);
  void setRam32(uint32_t a, uint32_t v);
  void setRam16(std::initializer_list<Word> words);
  void setRam8(std::initializer_list<Byte> bytes);
  uint16_t vram(uint16_t wordAdr) const;
  // Battery RAM bytes (HiROM spec).
  uint8_t sram8(uint32_t n) const;
  uint16_t sram16(uint32_t n) const;
  void setSram16(uint32_t n, uint16_t v);
  uint32_t sramSize() const;
  // A bus write as the CPU would make it (hardware registers).
  void busWrite(uint32_t adr24, uint8_t v);
  bool carry() const;
  // The object dispatch's continuation vector (the long pointer at $04F5)
  // pointed at adr24: an object handler that leaves through it ends there.
  void setContinuation(uint32_t adr24);

  // The stack as a caller leaves it: a byte, a word, a return into stop as
  // JSL (longCall, three bytes) or JSR (two) would push it.
  void push8(uint8_t v);
  void push16(uint16_t v);
  void pushReturn(uint32_t stop, bool longCall);
  // The stop that call() returns a call of target into.
  uint32_t returnFor(uint32_t target) const;
  // Starts at target with the given register widths and steps until the CPU
  // stops; false when it did not within maxSteps.
  bool run(uint32_t target, long maxSteps, bool m8 = false, bool x8 = false);
  // Enters target with 16-bit registers as if called by JSL (longCall) or by
  // JSR, returning into returnFor(target); steps until the CPU stops (at
  // most maxSteps, or the Spec's when 0).
  bool call(uint32_t target, bool longCall, long maxSteps = 0);
  // One instruction, and whole frames of the machine, with the page
  // functions when the rig runs them.
  void step();
  void runFrames(int n);
  std::vector<uint8_t> state() const;

 private:
  Spec spec_;
  bool build(const Spec& spec);
  void buildHirom(const std::vector<uint8_t>& asmRom);
  void writeHeader();
};

// Checks every RAM word (byte) of the table; a failure names the address.
void expectRam16(const Rig& r, std::initializer_list<Expected> words);
void expectRam8(const Rig& r, std::initializer_list<Expected> bytes);

// The test name of a parameterised case: its `name`, every character other
// than a letter or a digit made '_'.
std::string caseName(const char* name);
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  return caseName(info.param.name);
}
// The test name of a case whose row has no name: the values it is run with,
// each a label and its value in hex ({{"area", 0x10}, {"camera", 0x100}}
// gives area10_camera100), so that a name says which row it is and stays
// the same from build to build.
std::string valuesName(std::initializer_list<std::pair<const char*, uint32_t>> values);

// Builds the same image twice (image runs before boot, unless null), then runs
// the scenario once in the interpreter and once through the page functions;
// check (unless null) runs on each machine after its scenario. Both must end
// in the same machine state, and, when mustRunNatively, the page functions
// must have run natively.
template <class R>
void bothPaths(const std::function<void(R&)>& image, const std::function<void(R&)>& scenario,
               const std::function<void(R&)>& check = nullptr, bool mustRunNatively = true) {
  R interp(false), pages(true);
  ASSERT_TRUE(interp.error.empty()) << interp.error;
  if (image) {
    image(interp);
    image(pages);
  }
  ASSERT_TRUE(interp.boot()) << interp.error;
  ASSERT_TRUE(pages.boot()) << pages.error;
  {
    SCOPED_TRACE("interpreter");
    scenario(interp);
    if (check) check(interp);
  }
  {
    SCOPED_TRACE("page functions");
    scenario(pages);
    if (check) check(pages);
    if (mustRunNatively) {
      EXPECT_GT(pages.nativeInsns, 0u) << "no instruction ran natively";
    }
  }
  EXPECT_TRUE(interp.state() == pages.state()) << "interpreter and page functions end in different states";
}

// bothPaths for one area's Rig, as the object its folder names:
//   inline constexpr pagerig::BothPaths<Rig> bothPaths{};
template <class R>
struct BothPaths {
  // A case whose image needs no bytes of its own.
  void operator()(const std::function<void(R&)>& scenario) const { bothPaths<R>(nullptr, scenario); }
  void operator()(const std::function<void(R&)>& image, const std::function<void(R&)>& scenario,
                  const std::function<void(R&)>& check = nullptr) const {
    bothPaths<R>(image, scenario, check);
  }
};

}  // namespace pagerig
