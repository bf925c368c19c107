/*
 * Writes random but well-formed page listings to disk. synthListings chooses the pages, removes
 * its own earlier output, seeds one Rng per page and lets a PageGen append routines until the page
 * has its share of bodies or runs out of room. Inside a page, routine draws opcodes until one
 * fits, operand makes its text, and body writes the line and counts it. The page's text stays in
 * memory until the end because its totals come before it in the file. The choices within a page
 * share one random stream, so adding or moving a draw changes what follows on that page.
 */
#include "synth.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cpu_optable.h"
#include "listing.h"

namespace rcgen {

namespace fs = std::filesystem;

namespace {

// This is the start of every file written here and also the mark by which a later run recognises
// files it may delete. After a change to it, listings written earlier are refused.
const char* const kSynthHeader = "; Synthetic listing";

struct Rng {
  uint64_t s;
  // The added constant keeps seed 0 from giving a zero state, from which the xorshift in next
  // would return 0 for ever.
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return uint32_t(s >> 16);
  }
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }
  // The argument is in thousandths: chance(20) holds in about 2% of calls.
  bool chance(int percentTenths) { return int(below(1000)) < percentTenths; }
};

// pre $v post, v in `digits` hex digits
std::string h(uint32_t v, int digits, const char* pre = "", const char* post = "") {
  char b[32];
  snprintf(b, sizeof b, "%s$%0*x%s", pre, digits, v, post);
  return b;
}

std::string mnName(CpuMnemonic mn) {
  // The table's names must be all capital letters, since the loop below shifts every character by
  // the same distance.
  std::string s = cpu_mnemonicNames[mn];
  for (char& c : s) c = char(c - 'A' + 'a');
  return s;
}

// Run enders (and BRA / JMP / BRL, which do not fall through either).
bool ends(CpuMnemonic mn, CpuMode am) {
  switch (mn) {
    case cpu_mnJSR: case cpu_mnJSL: case cpu_mnRTS: case cpu_mnRTL: case cpu_mnRTI: case cpu_mnJML:
    case cpu_mnBRK: case cpu_mnCOP: case cpu_mnWAI: case cpu_mnSTP: case cpu_mnJMP: case cpu_mnBRL:
    case cpu_mnBRA:
      return true;
    default:
      return am == cpu_modeIab || am == cpu_modeIax || am == cpu_modeIal;
  }
}

struct PageGen {
  Rng& rng;
  uint16_t start;
  std::ostringstream lines;
  std::vector<uint16_t> starts;  // every instruction start so far, ascending
  int perMode[4] = {0, 0, 0, 0};
  int bodies = 0, unknown = 0;

  // A start at most `reach` bytes back from `from`, or -1.
  int backTarget(uint32_t from, uint32_t reach) {
    // Targets come from starts already laid down, so a branch never lands in the middle of an
    // instruction. The current instruction is not in the list yet, so it can't pick itself.
    std::vector<uint16_t> c;
    for (uint16_t s : starts)
      if (s < from && from - s <= reach) c.push_back(s);
    if (c.empty()) return -1;
    return c[rng.below(uint32_t(c.size()))];
  }
  // Flipping bit 14 gives a target in another 1 KiB page: for start $8000 it lies in $C000 to
  // $C3FF.
  uint16_t outside() { return uint16_t(((start ^ 0x4000) & 0xFC00) | rng.below(0x400)); }

  // The operand text of opcode `op` at `addr` in mode `m`; empty optional
  // when no valid operand can be made here (a branch with no target).
  bool operand(uint8_t op, uint16_t addr, int m, std::string& text, int& next) {
    const CpuOpInfo& info = cpu_opTable[op];
    // Bit 0 of the mode is the M flag and bit 1 the X flag, as in routine's REP/SEP handling. The
    // length of an immediate depends on them.
    int len = cpu_opLength(op, m & 1, (m >> 1) & 1);
    next = -1;
    switch (info.mode) {
      case cpu_modeImp:
        text.clear();
        // The flags these two leave behind can't be read from the text, so a mode is drawn and
        // routine appends it as "-> mN".
        if (info.mnemonic == cpu_mnXCE || info.mnemonic == cpu_mnPLP) next = int(rng.below(4));
        return true;
      case cpu_modeAcc: text.assign(1, 'a'); return true;
      case cpu_modeImm:
        if (info.mnemonic == cpu_mnREP || info.mnemonic == cpu_mnSEP) {
          text = h(rng.below(256), 2, "#");
        } else if (info.mnemonic == cpu_mnBIT) {
          // The literal must be as wide as the mode makes it: two digits for a two-byte
          // instruction, otherwise four.
          text = len == 2 ? h(rng.below(0x100), 2, "#") : h(rng.below(0x10000), 4, "#");
        } else if (info.mnemonic == cpu_mnBRK || info.mnemonic == cpu_mnCOP || info.mnemonic == cpu_mnWDM) {
          text.clear();
        } else {
          text = "#imm";
        }
        return true;
      case cpu_modeDp: text = h(rng.below(256), 2); return true;
      case cpu_modeDpx: text = h(rng.below(256), 2, "", ",x"); return true;
      case cpu_modeDpy: text = h(rng.below(256), 2, "", ",y"); return true;
      case cpu_modeIdp: text = h(rng.below(256), 2, "(", ")"); return true;
      case cpu_modeIdx: text = h(rng.below(256), 2, "(", ",x)"); return true;
      case cpu_modeIdy: text = h(rng.below(256), 2, "(", "),y"); return true;
      case cpu_modeIdl: text = h(rng.below(256), 2, "[", "]"); return true;
      case cpu_modeIly: text = h(rng.below(256), 2, "[", "],y"); return true;
      case cpu_modeSr: text = h(rng.below(256), 2, "", ",s"); return true;
      case cpu_modeIsy: text = h(rng.below(256), 2, "(", ",s),y"); return true;
      case cpu_modeAbs:
        if (info.mnemonic == cpu_mnJMP) {
          // About half of the jumps try for a target up to $400 bytes back. The rest, and those
          // that find none, leave the page.
          int t = rng.chance(500) ? backTarget(addr, 0x400) : -1;
          text = h(t >= 0 ? uint32_t(t) : outside(), 4);
        } else {
          text = h(rng.below(0x10000), 4);
        }
        return true;
      case cpu_modeAbx: text = h(rng.below(0x10000), 4, "", ",x"); return true;
      case cpu_modeAby: text = h(rng.below(0x10000), 4, "", ",y"); return true;
      case cpu_modeAbl: text = h(rng.below(0x1000000), 6); return true;
      case cpu_modeAlx: text = h(rng.below(0x1000000), 6, "", ",x"); return true;
      case cpu_modeIab: text = h(rng.below(0x10000), 4, "(", ")"); return true;
      case cpu_modeIax: text = h(rng.below(0x10000), 4, "(", ",x)"); return true;
      case cpu_modeIal: text = h(rng.below(0x10000), 4, "[", "]"); return true;
      case cpu_modeRel: {
        // Branch distances count from the next instruction, hence addr + 2, and 128 is the
        // furthest a one-byte displacement reaches back.
        int t = backTarget(uint32_t(addr) + 2, 128);
        if (t < 0) {
          // BRA closes a routine, so nothing is sure to start at addr + 2 and the caller must draw
          // another opcode. A conditional branch is never the last instruction, so there the next
          // body does start at that address.
          if (info.mnemonic == cpu_mnBRA) return false;
          t = addr + 2;  // the next instruction
        }
        text = h(uint32_t(t), 4);
        return true;
      }
      case cpu_modeRll:
        if (info.mnemonic == cpu_mnBRL) {
          int t = rng.chance(500) ? backTarget(addr, 0x400) : -1;
          text = h(t >= 0 ? uint32_t(t) : outside(), 4);
        } else {
          text = h(rng.below(0x10000), 4);
        }
        return true;
      case cpu_modeBlk: text = h(rng.below(256), 2, "", ",") + h(rng.below(256), 2); return true;
      default: return false;
    }
  }

  // Body lines are written just here, together with their counters, which keeps the .total and
  // .modes figures equal to the lines below them.
  void body(uint16_t addr, int m, bool keyless, const std::string& what) {
    lines << hex(addr, 4) << "  m" << m << (keyless ? "*" : " ") << "  " << what << "\n";
    perMode[m]++;
    bodies++;
  }

  // One routine from `addr`; returns the address after it (0 when nothing fit).
  uint32_t routine(uint32_t addr, int n, int index) {
    // From this address on, the next instruction is the closing one. With start $8000 the limit is
    // $83F8: a four-byte instruction at $83F7 leaves addr at $83FB, and a four-byte closing one
    // then ends at $83FE, still inside the page.
    uint32_t limit = uint32_t(start) + 0x400 - 8;  // room for the closing instruction
    int mode = int(rng.below(20));
    // Out of 20 draws, 11 give mode 0, 3 give mode 1, 2 give mode 2 and 4 give mode 3.
    mode = mode < 11 ? 0 : mode < 14 ? 1 : mode < 16 ? 2 : 3;
    int count = 0, per[4] = {0, 0, 0, 0};
    uint32_t first = addr;
    bool fellThrough = false, afterUnknown = false;
    std::ostringstream saved;
    // The .routine line needs the end address and the counts, known only after the loop. The
    // earlier text is set aside here, the routine's lines collect alone in `lines`, and the two
    // are joined around that header afterwards.
    saved << lines.str();
    lines.str("");
    for (int i = 0;; i++) {
      bool last = i + 1 >= n || addr >= limit;
      // About 0.4% of bodies become unknown, but neither the first nor the closing one, so a
      // routine begins and ends with a real instruction.
      if (!last && i > 0 && rng.chance(4)) {
        // not determinable: the next start is one to three bytes on
        body(uint16_t(addr), mode, false, "???            ; not determinable: synthetic");
        unknown++;
        count++;
        per[mode]++;
        starts.push_back(uint16_t(addr));
        addr += 1 + rng.below(3);
        fellThrough = false;
        afterUnknown = true;
        continue;
      }
      uint8_t op;
      std::string text;
      int next = -1;
      for (;;) {
        op = uint8_t(rng.below(256));
        const CpuOpInfo& info = cpu_opTable[op];
        bool ender = ends(info.mnemonic, info.mode);
        // An ender is accepted in the last place and nowhere else, so a routine has exactly one.
        if (last != ender) continue;
        // WAI and STP stop the machine; keep them rare
        if ((info.mnemonic == cpu_mnWAI || info.mnemonic == cpu_mnSTP) && !rng.chance(100)) continue;
        if (!operand(op, uint16_t(addr), mode, text, next)) continue;
        break;
      }
      const CpuOpInfo& info = cpu_opTable[op];
      int len = cpu_opLength(op, mode & 1, (mode >> 1) & 1);
      // The star needs a known predecessor that falls through into this body. After an unknown
      // body the start was a guess, so it doesn't qualify.
      bool keyless = fellThrough && !afterUnknown && rng.chance(20);
      std::string what = mnName(info.mnemonic);
      if (!text.empty()) what.append(" ").append(text);
      if (next >= 0) what.append(" -> m").append(std::to_string(next));
      body(uint16_t(addr), mode, keyless, what);
      count++;
      per[mode]++;
      starts.push_back(uint16_t(addr));
      afterUnknown = false;
      fellThrough = !ends(info.mnemonic, info.mode);
      // the mode the next body is built for
      if (info.mnemonic == cpu_mnREP || info.mnemonic == cpu_mnSEP || next >= 0) {
        uint32_t mask = 0;
        if (next < 0) {
          // The text has the form #$30, so dropping two characters leaves the hex digits. $30 sets
          // both bits: REP then leads to mode 0 and SEP to mode 3.
          std::string v = text.substr(2);
          mask = uint32_t(std::stoul(v, nullptr, 16));
        }
        int bits = (mask & 0x20 ? 1 : 0) | (mask & 0x10 ? 2 : 0);
        if (info.mnemonic == cpu_mnREP) mode &= ~bits;
        else if (info.mnemonic == cpu_mnSEP) mode |= bits;
        else mode = next;
      } else if (!fellThrough && rng.chance(150)) {
        mode = int(rng.below(4));  // a return site entered in another mode
      }
      addr += uint32_t(len);
      if (last) break;
    }
    std::string routineLines = lines.str();
    lines.str("");
    lines << saved.str();
    lines << ".routine r" << index << " " << hex(first, 4) << " " << hex(addr - 1, 4) << " " << count;
    for (int m = 0; m < 4; m++)
      if (per[m]) lines << " m" << m << "=" << per[m];
    lines << "\n" << routineLines;
    return addr;
  }
};

}  // namespace

bool synthListings(const std::string& dir, const SynthOptions& opt, SynthResult& res, std::string& err) {
  std::vector<std::pair<uint8_t, int>> pages;
  for (int b = 0; b < 256; b++)
    for (int p = 0; p < 64; p++)
      if (isGamePage(uint8_t(b), p)) pages.push_back({uint8_t(b), p});
  // The list is in bank order, so a smaller count drops the highest banks first. A negative count
  // leaves no pages.
  if (opt.pages < int(pages.size())) pages.resize(size_t(std::max(opt.pages, 0)));
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Earlier synthetic listings are replaced; real ones (gen/asm given by
  // mistake) are never touched.
  std::vector<fs::path> old;
  for (const auto& bank : fs::directory_iterator(dir, ec)) {
    if (!bank.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(bank.path(), ec)) {
      if (f.path().extension() != ".s") continue;
      std::string first;
      std::ifstream in(f.path());
      std::getline(in, first);
      if (first.rfind(kSynthHeader, 0) != 0) {
        err = f.path().string() + " is not a synthetic listing; refusing to write into " + dir;
        return false;
      }
      old.push_back(f.path());
    }
  }
  // Deletion waits until all listings found have passed the header test, so a refusal halfway
  // through the scan has removed nothing.
  for (const fs::path& f : old) fs::remove(f, ec);
  res = SynthResult{};
  double perPage = pages.empty() ? 0 : double(opt.bodies) / double(pages.size());
  for (auto [bank, page] : pages) {
    uint16_t start = uint16_t(page << 10);
    // Bank $00 shows the ROM of bank $80: the same seed gives the same bytes.
    Rng rng(uint64_t(opt.seed) << 16 ^ uint64_t(bank & 0x7F) << 8 ^ uint64_t(page));
    // Pages vary from 0.6 to about 1.4 times the average. With 55000 bodies on 242 pages the
    // average is 227, so targets run from about 136 to 318.
    int target = int(perPage * (0.6 + 0.8 * double(rng.below(1000)) / 1000.0));
    PageGen g{rng, start, {}, {}, {}, 0, 0};
    uint32_t addr = start + rng.below(16);
    int index = 0;
    // The target is tested between routines, so a page can exceed it by up to 26 bodies, a routine
    // having at most 27. The margin of 16 is wider than routine's own 8, so a routine never opens
    // with its closing instruction.
    while (g.bodies < target && addr < uint32_t(start) + 0x400 - 16) {
      uint32_t end = g.routine(addr, 4 + int(rng.below(24)), index++);
      uint32_t gap = rng.below(12);
      // Some gaps of two bytes or more are declared as .data, with an inclusive end address. Other
      // gaps are left unmentioned.
      if (gap >= 2 && rng.chance(300) && end + gap < uint32_t(start) + 0x400) {
        g.lines << ".data " << hex(end, 4) << " " << hex(end + gap - 1, 4) << "\n";
      }
      addr = end + gap;
    }
    std::ostringstream o;
    o << kSynthHeader << " for the full-scale rehearsal (rcgen --synth); not game code.\n"
      << ".page " << hex(bank, 2) << ":" << hex(start, 4) << "\n"
      << ".total " << g.bodies << "\n.modes";
    for (int m = 0; m < 4; m++) o << " m" << m << "=" << g.perMode[m];
    o << "\n" << g.lines.str();
    fs::path bankDir = fs::path(dir) / hex(bank, 2);
    fs::create_directories(bankDir, ec);
    std::ofstream f(bankDir / (hex(start, 4) + ".s"));
    f << o.str();
    if (!f) {
      // Pages written before the failure stay on disk, and res counts just those.
      err = "can't write " + (bankDir / (hex(start, 4) + ".s")).string();
      return false;
    }
    res.pages++;
    res.bodies += g.bodies;
    res.unknown += g.unknown;
    for (int m = 0; m < 4; m++) res.perMode[m] += g.perMode[m];
  }
  return true;
}

}  // namespace rcgen
