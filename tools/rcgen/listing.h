#pragma once
// The page listings as a model: what gen/asm/<bank>/<page>.s says, parsed and
// resolved against the one 65816 opcode table (snes/cpu_optable.h). The
// checker, the generator and the test assembler all work from this model.

#include <cstdint>
#include <string>
#include <vector>

#include "cpu_optable.h"

namespace rcgen {

// One problem, reported as "file:line: message".
struct Diag {
  std::string file;
  int line = 0;
  std::string msg;
};

// One instruction line: one body per mode bit in `modes`.
struct Insn {
  int line = 0;
  uint16_t addr = 0;         // opcode byte, in the page's bank
  uint8_t modes = 0;         // bit m set: a body for mode m (m = xf * 2 + mf)
  uint8_t keyless = 0;       // bit m set: that body has no case of its own (`m1*`); it is
                             // reached only by running on from a body before it
  uint8_t opcode = 0;
  CpuMnemonic mn = cpu_mnNOP;
  CpuMode am = cpu_modeImp;
  // The operand as written: dp / stack offset (8 bits), absolute address (16),
  // long address (24), branch / PER target (16, the target address, not the
  // offset), block move source << 8 | destination, an immediate literal, or
  // the signature byte of BRK, COP and WDM.
  uint32_t value = 0;
  bool hasValue = false;     // false: `#imm` or a signature left to the seed
  int valueBytes = 0;        // bytes of a literal immediate as written (1 or 2)
  int next = -1;             // `-> MODE`: the mode the following body was built for
  std::string text;          // the line's instruction text, for generated comments
  // `???`: an entry whose address is known but whose instruction is not. It
  // counts as a body per listed mode in every figure, but no code is generated
  // for it; its length runs to the next listed start (or the enclosing
  // routine's LAST + 1, or the page end).
  bool unknown = false;
  int unknownLength = 0;
};

struct Routine {
  int line = 0;
  std::string name;
  uint32_t first = 0, last = 0;  // 24-bit
  int count = 0;
  int perMode[4] = {-1, -1, -1, -1};
  // `except ADDR ...`: lines that start in FIRST..LAST but are not the
  // routine's (entries decoded from inside its instructions); they count in
  // neither its figures nor its closure.
  std::vector<uint32_t> except;  // 24-bit
};

// `.unknown COUNT MODES FIRST LAST [FIRST LAST ...]`: COUNT not-determinable
// entries, each with a body in MODES, lie in the given byte ranges (a run
// from its first entry's opcode to its last entry's last byte). The first
// address of each range is listed; the lines in the ranges are among the
// COUNT, and the entries whose addresses are not given (`hidden`) count in
// every figure as `???` lines do.
struct UnknownRun {
  int line = 0;
  int count = 0;
  uint8_t modes = 0;
  std::vector<std::pair<uint32_t, uint32_t>> ranges;  // 24-bit, inclusive
  int listed = 0;  // lines starting in the ranges
  int hidden = 0;  // count - listed (0 when the lines outnumber the count)
};

// `.share NAME FIRST LAST COUNT [m0=N ...]` or `.share NAME pending`: one
// piece's part of a page that two pieces fill.
struct Share {
  int line = 0;
  std::string name;
  bool pending = false;
  uint32_t first = 0, last = 0;  // 24-bit; the lines starting in FIRST..LAST
  int count = 0;
  int perMode[4] = {-1, -1, -1, -1};
};

struct InMode {
  int line = 0;
  int mode = 0;
  uint32_t first = 0, last = 0;
};

struct Pin {
  int line = 0;
  uint32_t adr = 0;  // 24-bit
  // `.insn ADDR MNEMONIC`: the instruction there is this one (a text names its
  // kind: "the RTS at $B3:CB14"); without one only its start is held.
  bool hasKind = false;
  CpuMnemonic kind = cpu_mnNOP;
};

struct Range {
  int line = 0;
  uint32_t first = 0, last = 0;  // 24-bit, inclusive
  std::string name;
  int fill = -1;                 // .fill: the byte; .data: -1 (seeded)
  // `.noentry`: code rather than a table (an instruction starts at FIRST), but
  // the page has no entry in it; held as `.data` is (no line starts inside, it
  // counts in no figure, it covers a routine's bytes, its bytes are seeded).
  bool code = false;
};

struct Page {
  std::string path;          // the file as opened
  std::string name;          // "b9/e000.s"
  uint8_t bank = 0;
  uint16_t start = 0;        // page start offset (multiple of $400)
  bool hasPageLine = false;
  int total = -1;            // .total, -1 when not stated
  int totalLine = 0, modesLine = 0;
  bool hasModes = false;
  int modeCount[4] = {0, 0, 0, 0};
  std::vector<Insn> insns;   // sorted by address (stable for equal addresses)
  std::vector<Routine> routines;
  std::vector<Share> shares;
  std::vector<InMode> inmodes;
  std::vector<Pin> insnPins;
  std::vector<Pin> operandPins;
  std::vector<Range> data;  // .data and .noentry
  std::vector<Range> fills;
  std::vector<UnknownRun> unknownRuns;
  int choices = 0;           // comments starting with "choice:"
  int conflicts = 0;         // comments starting with "conflict:"

  uint32_t base() const { return uint32_t(bank) << 16 | start; }
  int pageIndex() const { return start >> 10; }
  // The checker's figures: one body per listed mode of every line, `???`
  // entries and the unlisted entries of `.unknown` runs included.
  int bodies() const;
  int bodiesIn(int mode) const;
  // The bodies the generator writes code for (rc_insn_count sums these).
  int generatedBodies() const;
  // `???` entries (lines and unlisted run entries) and their bodies.
  int unknownEntries() const;
  int unknownBodies() const;
  // A share is still pending: .total and .modes are not held.
  bool incomplete() const;
};

// The 242 ROM pages that hold the game's routines, the pages its listings
// fill: bank and page number (offset >> 10).
bool isGamePage(uint8_t bank, int page);
constexpr int kGamePages = 242;

// Instruction length in bytes (opcode included) for a body in `mode`.
int insnLength(const Insn& in, int mode);
// The address after the instruction; 16-bit, wraps within the bank.
uint16_t insnNext(const Insn& in, int mode);
// Whether the address lies in the page.
bool inPage(const Page& p, uint32_t adr24);

// The mode after a REP or SEP with the listing's mask, or the `-> MODE` of
// PLP and XCE; -1 for instructions that do not change the mode.
int successorMode(const Insn& in, int mode);
bool changesMode(const Insn& in);
// Control flow classes the checker and the generator agree on.
bool endsRun(const Insn& in);        // JSR, JSL, RTS, RTL, RTI, JML, indirect jumps, BRK, COP, WAI, STP
bool isBranch(const Insn& in);       // conditional branches and BRA (8-bit offset)
bool isJump(const Insn& in);         // JMP absolute and BRL: may continue at an in-page target
bool fallsThrough(const Insn& in);   // the following instruction can run next in this run
uint16_t branchTarget(const Insn& in);  // branches, BRL, JMP abs

// Parses one listing. The path's last two components must be <bank>/<page>.s.
bool parseListing(const std::string& path, Page& out, std::vector<Diag>& diags);
// Parses every <dir>/*/*.s in sorted order.
bool loadListings(const std::string& dir, std::vector<Page>& pages, std::vector<Diag>& diags);
// Holds every listing to its stated figures and to the flow rules; diagnostics
// for every failure. Cross-page figures (.insn, .operand) look in `pages`.
bool checkPages(const std::vector<Page>& pages, std::vector<Diag>& diags);

// Where the listings stand, in one line: game pages listed of the 242,
// bodies by mode, `???` entries, choice: and conflict: marks and the pages
// with a share still pending. `rcgen --check` prints it last.
std::string coverageLine(const std::vector<Page>& pages);

std::string formatDiag(const Diag& d);
std::string hex(uint32_t v, int digits);

}  // namespace rcgen
