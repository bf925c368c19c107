#pragma once
// Equivalence harness: runs a page function through hookRecomp on one
// machine and the interpreter for the same number of instructions on an
// identical second machine, then compares the whole recorded bus sequence
// (kind, address, value, and its position, which is the time) and the whole
// CPU state. Interrupt requests and vertical-blank / frame flips can be
// injected at any bus access.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cpu.h"
#include "listing.h"
#include "rc_runtime.h"
#include "snes.h"

struct HEvent {
  uint8_t kind;  // 'r', 'w', 'i' (idle), 'W' (idle while waiting)
  uint32_t adr;
  uint8_t val;
  bool operator==(const HEvent&) const = default;
};

// What to do at a bus access (event index; -1 = never).
struct HInject {
  int64_t irqAt = -1;
  int64_t nmiAt = -1;
  int64_t vblankAt = -1;  // inVblank flips
  int64_t frameAt = -1;   // frames + 1
  int64_t capAt = 4000;   // inVblank flips once here, so endless loops end
};

// Registers and flags a case starts from; memory outside the images is a
// seeded pattern XORed with memKey.
struct HState {
  uint16_t a = 0, x = 0, y = 0, sp = 0x1FF, dp = 0;
  uint8_t db = 0;
  bool c = false, z = false, v = false, n = false, i = false, d = false, e = false;
  uint8_t memKey = 0;
};

// The flat 16 MiB base memory both machines start from.
struct HMemory {
  std::vector<uint8_t> base;
  explicit HMemory(uint32_t seed);
  // Copies a page's own bytes (and the 3 bytes an instruction may run past
  // its end) from an assembled LoROM image into the flat memory.
  void loadPage(const rcgen::Page& page, const std::vector<uint8_t>& rom);
};

struct HResult {
  bool ran = false;          // the page function returned true
  uint64_t insns = 0;        // instructions it counted
  size_t events = 0;
  std::string mismatch;      // empty when both machines agree
  Cpu cpu{};                 // the recompiled machine's CPU afterwards
  std::vector<HEvent> log;   // and its bus accesses
};

// One case: body (mode, address) of bank `bank`, entered with `st`.
HResult harnessRun(const HMemory& mem, uint8_t bank, uint16_t addr, int mode, const HState& st, const HInject& inj);

// A random state for a mode (e only in mode 3, sometimes).
HState harnessRandomState(uint32_t& rng, int mode);

struct HStats {
  int pages = 0, bodies = 0;
  uint64_t cases = 0, events = 0;
  int failures = 0;
  std::vector<std::string> messages;  // the first few failures
};

// Every body of every page: `states` random states each, plus an IRQ, an NMI,
// a vertical-blank flip and a frame flip at every bus access of `sweeps` of
// them. The active tables (rcUseTables) must hold the pages' functions.
void harnessPages(const std::vector<rcgen::Page>& pages, uint32_t seed, int states, int sweeps, HStats& stats);

std::string harnessFormat(const HState& st, int mode);

// The pages of a listing directory in groups of at most `perGroup` pages of
// one bank, named "b9_e000_f400" (bank, first and last page), so that one
// test per group lets ctest prove them in parallel.
struct HPageGroup {
  std::string name;
  std::vector<uint32_t> bases;  // page bases (bank << 16 | start)
};
void PrintTo(const HPageGroup& g, std::ostream* os);
std::vector<HPageGroup> harnessGroups(const std::string& dir, size_t perGroup);
// Parses the group's own listings (the build has checked them all); false
// with diagnostics when one does not parse.
bool harnessLoadGroup(const std::string& dir, const HPageGroup& group, std::vector<rcgen::Page>& pages,
                      std::vector<rcgen::Diag>& diags);

// A stretch of the machine's ordinary stepping: `steps` calls of
// cpu_runOpcode with hookRecomp installed on one machine, then the same
// number of instructions interpreted on the other, compared as above.
HResult harnessSteps(const HMemory& mem, uint8_t bank, uint16_t addr, int mode, const HState& st, int steps);
