#include "listing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace rcgen {

namespace fs = std::filesystem;

std::string hex(uint32_t v, int digits) {
  char buf[16];
  snprintf(buf, sizeof buf, "%0*x", digits, v);
  return buf;
}

std::string formatDiag(const Diag& d) {
  if (d.line > 0) return d.file + ":" + std::to_string(d.line) + ": " + d.msg;
  return d.file + ": " + d.msg;
}

static std::string adrText(uint32_t a) { return "$" + hex(a >> 16, 2) + ":" + hex(a & 0xFFFF, 4); }

int Page::bodies() const {
  int n = 0;
  for (const Insn& in : insns) n += __builtin_popcount(in.modes);
  for (const UnknownRun& r : unknownRuns) n += r.hidden * __builtin_popcount(r.modes);
  return n;
}

int Page::bodiesIn(int mode) const {
  int n = 0;
  for (const Insn& in : insns) n += (in.modes >> mode) & 1;
  for (const UnknownRun& r : unknownRuns) n += r.hidden * ((r.modes >> mode) & 1);
  return n;
}

int Page::generatedBodies() const {
  int n = 0;
  for (const Insn& in : insns)
    if (!in.unknown) n += __builtin_popcount(in.modes);
  return n;
}

int Page::unknownEntries() const {
  int n = 0;
  for (const Insn& in : insns) n += in.unknown;
  for (const UnknownRun& r : unknownRuns) n += r.hidden;
  return n;
}

int Page::unknownBodies() const { return bodies() - generatedBodies(); }

bool Page::incomplete() const {
  for (const Share& s : shares)
    if (s.pending) return true;
  return false;
}

namespace {

struct PageRun {
  int first, last;  // page numbers (offset >> 10), inclusive
};

struct BankPages {
  uint8_t bank;
  std::vector<PageRun> runs;
};

const BankPages kGameBanks[] = {
    {0x00, {{0x23, 0x23}, {0x2E, 0x2F}, {0x32, 0x32}, {0x3E, 0x3E}}},
    {0x55, {{0x16, 0x16}}},
    {0x80, {{0x20, 0x30}, {0x32, 0x32}, {0x3D, 0x3D}}},
    {0xB2, {{0x20, 0x28}, {0x2B, 0x2B}, {0x2D, 0x3B}, {0x3D, 0x3F}}},
    {0xB3, {{0x20, 0x21}, {0x23, 0x3C}, {0x3E, 0x3E}}},
    {0xB4, {{0x20, 0x22}, {0x26, 0x33}, {0x39, 0x39}, {0x3F, 0x3F}}},
    {0xB5, {{0x20, 0x20}, {0x3C, 0x3C}}},
    {0xB6, {{0x20, 0x21}, {0x24, 0x25}, {0x27, 0x2B}, {0x2D, 0x2F}, {0x31, 0x32}, {0x34, 0x34}, {0x36, 0x38},
            {0x3A, 0x3E}}},
    {0xB7, {{0x20, 0x27}, {0x2A, 0x2A}, {0x2C, 0x3D}}},
    {0xB8, {{0x20, 0x2F}, {0x31, 0x39}, {0x3B, 0x3E}}},
    {0xB9, {{0x25, 0x25}, {0x28, 0x2F}, {0x38, 0x3E}}},
    {0xBB, {{0x20, 0x2F}, {0x32, 0x37}}},
    {0xBC, {{0x38, 0x3A}, {0x3E, 0x3E}}},
    {0xBE, {{0x26, 0x26}, {0x29, 0x29}, {0x2B, 0x2D}, {0x2F, 0x3A}}},
    {0xBF, {{0x3C, 0x3C}}},
};

}  // namespace

bool isGamePage(uint8_t bank, int page) {
  for (const BankPages& b : kGameBanks)
    if (b.bank == bank)
      for (const PageRun& r : b.runs)
        if (page >= r.first && page <= r.last) return true;
  return false;
}

int insnLength(const Insn& in, int mode) {
  if (in.unknown) return in.unknownLength;
  return cpu_opLength(in.opcode, mode & 1, (mode >> 1) & 1);
}

uint16_t insnNext(const Insn& in, int mode) { return uint16_t(in.addr + insnLength(in, mode)); }

bool inPage(const Page& p, uint32_t adr24) {
  return (adr24 >> 16) == p.bank && ((adr24 & 0xFFFF) >> 10) == uint32_t(p.pageIndex());
}

bool changesMode(const Insn& in) {
  return in.mn == cpu_mnREP || in.mn == cpu_mnSEP || in.mn == cpu_mnPLP || in.mn == cpu_mnXCE;
}

// P bit 5 (mf) is mode bit 0, P bit 4 (xf) mode bit 1.
static int maskModeBits(uint32_t mask) { return (mask & 0x20 ? 1 : 0) | (mask & 0x10 ? 2 : 0); }

int successorMode(const Insn& in, int mode) {
  if (in.mn == cpu_mnREP) return mode & ~maskModeBits(in.value);
  if (in.mn == cpu_mnSEP) return mode | maskModeBits(in.value);
  if (in.mn == cpu_mnPLP || in.mn == cpu_mnXCE) return in.next;
  return -1;
}

bool endsRun(const Insn& in) {
  switch (in.mn) {
    case cpu_mnJSR: case cpu_mnJSL: case cpu_mnRTS: case cpu_mnRTL: case cpu_mnRTI:
    case cpu_mnJML: case cpu_mnBRK: case cpu_mnCOP: case cpu_mnWAI: case cpu_mnSTP:
      return true;
    case cpu_mnJMP:
      return in.am != cpu_modeAbs;
    default:
      return false;
  }
}

bool isBranch(const Insn& in) { return in.am == cpu_modeRel; }

bool isJump(const Insn& in) { return (in.mn == cpu_mnJMP && in.am == cpu_modeAbs) || in.mn == cpu_mnBRL; }

bool fallsThrough(const Insn& in) { return !endsRun(in) && !isJump(in) && in.mn != cpu_mnBRA; }

uint16_t branchTarget(const Insn& in) { return uint16_t(in.value); }

// ---- parsing ---------------------------------------------------------------

namespace {

struct Ctx {
  Page* page;
  std::vector<Diag>* diags;
  int line = 0;
  bool ok = true;
  void err(const std::string& m) {
    diags->push_back({page->path, line, m});
    ok = false;
  }
};

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream is(s);
  std::string t;
  while (is >> t) out.push_back(t);
  return out;
}

// Hex number with optional '$'; digits returns the number of hex digits.
bool parseHex(const std::string& s, uint32_t& v, int* digits = nullptr) {
  size_t i = (!s.empty() && s[0] == '$') ? 1 : 0;
  if (i >= s.size() || s.size() - i > 8) return false;
  v = 0;
  for (size_t j = i; j < s.size(); j++) {
    if (!std::isxdigit(static_cast<unsigned char>(s[j]))) return false;
    v = v * 16 + uint32_t(std::stoul(std::string(1, s[j]), nullptr, 16));
  }
  if (digits) *digits = int(s.size() - i);
  return true;
}

// Decimal count (or $hex).
bool parseCount(const std::string& s, int& v) {
  if (!s.empty() && s[0] == '$') {
    uint32_t h;
    if (!parseHex(s, h)) return false;
    v = int(h);
    return true;
  }
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  v = std::stoi(s);
  return true;
}

// "b9:e0ec", "$b9:e0ec" or a bare offset "e0ec" in the page's bank.
bool parseAdr(const Page& p, const std::string& s, uint32_t& a) {
  size_t colon = s.find(':');
  uint32_t off;
  int digits;
  if (colon == std::string::npos) {
    if (!parseHex(s, off, &digits) || digits > 4) return false;
    a = uint32_t(p.bank) << 16 | off;
    return true;
  }
  uint32_t bank;
  if (!parseHex(s.substr(0, colon), bank, &digits) || digits > 2) return false;
  if (!parseHex(s.substr(colon + 1), off, &digits) || digits > 4) return false;
  a = bank << 16 | off;
  return true;
}

bool parseMode(const std::string& s, int& m) {
  if (s.size() != 2 || s[0] != 'm' || s[1] < '0' || s[1] > '3') return false;
  m = s[1] - '0';
  return true;
}

void countMarks(Page& p, const std::string& comment) {
  std::string c = trim(comment);
  while (!c.empty() && c[0] == ';') c = trim(c.substr(1));
  if (c.rfind("choice:", 0) == 0) p.choices++;
  if (c.rfind("conflict:", 0) == 0) p.conflicts++;
}

// Operand syntax classes as written; the opcode table decides the mode.
enum Syn { synNone, synAcc, synImm, synNum, synNumX, synNumY, synNumS, synInd, synIndX, synIndY,
           synLong, synLongY, synIsy, synBlk };

struct Operand {
  Syn syn = synNone;
  uint32_t value = 0;
  int digits = 0;
  bool hasValue = false;
  uint32_t value2 = 0;  // block moves: destination bank
};

bool parseOperand(const Page& p, std::string s, Operand& o, std::string& why) {
  s = lower(s);
  if (s.empty()) return true;
  if (s == "a") {
    o.syn = synAcc;
    return true;
  }
  auto num = [&](const std::string& t) -> bool {
    if (t.find(':') != std::string::npos) {
      uint32_t a;
      if (!parseAdr(p, t, a)) return false;
      o.value = a;
      o.digits = 6;
      o.hasValue = true;
      return true;
    }
    if (!parseHex(t, o.value, &o.digits) || o.digits > 6) return false;
    o.hasValue = true;
    return true;
  };
  auto strip = [&](const std::string& suffix) {
    if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0) {
      s = s.substr(0, s.size() - suffix.size());
      return true;
    }
    return false;
  };
  if (s[0] == '#') {
    o.syn = synImm;
    std::string t = s.substr(1);
    if (t == "imm") return true;
    if (!num(t) || o.digits > 4) {
      why = "bad immediate '" + s + "'";
      return false;
    }
    return true;
  }
  if (s[0] == '(') {
    if (strip(",s),y")) {
      o.syn = synIsy;
      if (!num(s.substr(1))) return why = "bad operand", false;
      return true;
    }
    if (strip("),y")) o.syn = synIndY;
    else if (strip(",x)")) o.syn = synIndX;
    else if (strip(")")) o.syn = synInd;
    else return why = "bad indirect operand '" + s + "'", false;
    if (!num(s.substr(1))) return why = "bad indirect operand", false;
    return true;
  }
  if (s[0] == '[') {
    if (strip("],y")) o.syn = synLongY;
    else if (strip("]")) o.syn = synLong;
    else return why = "bad indirect long operand '" + s + "'", false;
    if (!num(s.substr(1))) return why = "bad indirect long operand", false;
    return true;
  }
  size_t comma = s.find(',');
  if (comma != std::string::npos) {
    std::string idx = s.substr(comma + 1);
    std::string base = s.substr(0, comma);
    if (idx == "x") o.syn = synNumX;
    else if (idx == "y") o.syn = synNumY;
    else if (idx == "s") o.syn = synNumS;
    else {
      // block move: source bank, destination bank
      uint32_t src, dst;
      int d1, d2;
      if (!parseHex(base, src, &d1) || !parseHex(idx, dst, &d2) || d1 > 2 || d2 > 2)
        return why = "bad operand '" + s + "'", false;
      o.syn = synBlk;
      o.value = src;
      o.value2 = dst;
      o.hasValue = true;
      return true;
    }
    if (!num(base)) return why = "bad operand '" + s + "'", false;
    return true;
  }
  o.syn = synNum;
  if (!num(s)) return why = "bad operand '" + s + "'", false;
  return true;
}

// Candidate addressing modes for a syntax class and operand size.
std::vector<CpuMode> candidates(const Operand& o) {
  int sz = o.digits <= 2 ? 1 : o.digits <= 4 ? 2 : 3;
  switch (o.syn) {
    case synNone: return {cpu_modeImp, cpu_modeAcc, cpu_modeImm};
    case synAcc: return {cpu_modeAcc};
    case synImm: return {cpu_modeImm};
    case synNum:
      if (sz == 1) return {cpu_modeDp};
      if (sz == 2) return {cpu_modeAbs, cpu_modeRel, cpu_modeRll};
      return {cpu_modeAbl, cpu_modeAbs, cpu_modeRel, cpu_modeRll};
    case synNumX:
      if (sz == 1) return {cpu_modeDpx};
      if (sz == 2) return {cpu_modeAbx};
      return {cpu_modeAlx};
    case synNumY:
      if (sz == 1) return {cpu_modeDpy};
      if (sz == 2) return {cpu_modeAby};
      return {};
    case synNumS: return sz == 1 ? std::vector<CpuMode>{cpu_modeSr} : std::vector<CpuMode>{};
    case synInd:
      if (sz == 1) return {cpu_modeIdp, cpu_modeDp};
      if (sz == 2) return {cpu_modeIab};
      return {};
    case synIndX:
      if (sz == 1) return {cpu_modeIdx};
      if (sz == 2) return {cpu_modeIax};
      return {};
    case synIndY: return sz == 1 ? std::vector<CpuMode>{cpu_modeIdy} : std::vector<CpuMode>{};
    case synLong:
      if (sz == 1) return {cpu_modeIdl};
      if (sz == 2) return {cpu_modeIal};
      return {};
    case synLongY: return sz == 1 ? std::vector<CpuMode>{cpu_modeIly} : std::vector<CpuMode>{};
    case synIsy: return sz == 1 ? std::vector<CpuMode>{cpu_modeIsy} : std::vector<CpuMode>{};
    case synBlk: return {cpu_modeBlk};
  }
  return {};
}

bool findMnemonic(const std::string& m, CpuMnemonic& out) {
  for (int i = 0; i < cpu_mnCount; i++) {
    if (lower(cpu_mnemonicNames[i]) == m) {
      out = CpuMnemonic(i);
      return true;
    }
  }
  return false;
}

bool findOpcode(CpuMnemonic mn, CpuMode am, uint8_t& op) {
  for (int i = 0; i < 256; i++) {
    if (cpu_opTable[i].mnemonic == mn && cpu_opTable[i].mode == am) {
      op = uint8_t(i);
      return true;
    }
  }
  return false;
}

bool isSignatureOp(CpuMnemonic mn) { return mn == cpu_mnBRK || mn == cpu_mnCOP || mn == cpu_mnWDM; }

void parseInsn(Ctx& c, const std::vector<std::string>& tok, const std::string& body) {
  Page& p = *c.page;
  Insn in;
  in.line = c.line;
  uint32_t a;
  if (!parseAdr(p, tok[0], a)) return c.err("bad address '" + tok[0] + "'");
  if (!inPage(p, a)) return c.err(adrText(a) + " is not in this page");
  in.addr = uint16_t(a);
  if (tok.size() < 3) return c.err("instruction line needs address, modes and mnemonic");
  std::stringstream ms(tok[1]);
  std::string m;
  while (std::getline(ms, m, ',')) {
    int mode;
    bool keyless = !m.empty() && m.back() == '*';
    if (keyless) m.pop_back();
    if (!parseMode(m, mode)) return c.err("bad mode '" + m + "' (m0..m3, m1* for a body without a case)");
    if (in.modes & (1 << mode)) return c.err("mode " + m + " given twice");
    in.modes |= uint8_t(1 << mode);
    if (keyless) in.keyless |= uint8_t(1 << mode);
  }
  std::string mnText = lower(tok[2]);
  if (mnText == "???") {
    // Not determinable: the address is known, the instruction is not.
    if (tok.size() > 3) return c.err("??? takes no operand and no '->'");
    if (in.keyless) return c.err("??? has no code, so no body can run on to it: drop the '*'");
    in.unknown = true;
    in.text = "???";
    p.insns.push_back(in);
    return;
  }
  if (!findMnemonic(mnText, in.mn)) return c.err("unknown mnemonic '" + tok[2] + "'");
  std::string opText;
  size_t i = 3;
  for (; i < tok.size() && tok[i] != "->"; i++) opText += tok[i];
  if (i < tok.size()) {
    if (i + 2 != tok.size() || !parseMode(lower(tok[i + 1]), in.next))
      return c.err("'->' needs one mode (m0..m3)");
  }
  Operand o;
  std::string why;
  if (!parseOperand(p, opText, o, why)) return c.err(why);
  bool found = false;
  for (CpuMode cm : candidates(o)) {
    if (findOpcode(in.mn, cm, in.opcode)) {
      in.am = cm;
      found = true;
      break;
    }
  }
  if (!found) return c.err("'" + mnText + (opText.empty() ? "" : " " + opText) + "' is no 65816 instruction");
  in.hasValue = o.hasValue;
  in.value = o.value;
  if (o.syn == synImm && o.hasValue) in.valueBytes = o.digits <= 2 ? 1 : 2;
  if (o.syn == synBlk) in.value = o.value << 8 | o.value2;
  if (o.digits == 6 && (in.am == cpu_modeRel || in.am == cpu_modeRll || in.am == cpu_modeAbs ||
                        in.am == cpu_modeIab || in.am == cpu_modeIax || in.am == cpu_modeIal)) {
    // bank:offset written for an operand that names an address in bank k
    if ((in.value >> 16) != p.bank && in.am != cpu_modeIab && in.am != cpu_modeIal)
      return c.err("target " + adrText(in.value) + " is not in bank $" + hex(p.bank, 2));
    in.value &= 0xFFFF;
  }
  // Values that are compiled in must be written.
  if ((in.mn == cpu_mnREP || in.mn == cpu_mnSEP) && (!in.hasValue || in.value > 0xFF))
    return c.err(mnText + " needs its mask as a literal byte (" + mnText + " #$30)");
  if (in.mn == cpu_mnBIT && in.am == cpu_modeImm && !in.hasValue)
    return c.err("bit # needs its value as a literal (bit #$4000)");
  if (in.am == cpu_modeImm && in.hasValue && isSignatureOp(in.mn) && in.value > 0xFF)
    return c.err("signature byte out of range");
  if (in.mn == cpu_mnPLP || in.mn == cpu_mnXCE) {
    if (in.next < 0) return c.err(mnText + " needs '-> MODE', the mode its following body was built for");
  } else if (in.mn == cpu_mnREP || in.mn == cpu_mnSEP) {
    for (int md = 0; md < 4; md++)
      if ((in.modes >> md & 1) && in.next >= 0 && successorMode(in, md) != in.next)
        return c.err("'-> m" + std::to_string(in.next) + "' disagrees with the mask from mode m" +
                     std::to_string(md));
  } else if (in.next >= 0) {
    return c.err("'->' belongs only to plp and xce (rep and sep derive it)");
  }
  if (in.am == cpu_modeRel) {
    int off = int(in.value) - int(uint16_t(in.addr + 2));
    if (off > 0x7FFF) off -= 0x10000;
    if (off < -0x8000) off += 0x10000;
    if (off < -128 || off > 127) return c.err("branch target $" + hex(in.value, 4) + " out of reach");
  }
  in.text = mnText + (opText.empty() ? "" : " " + lower(opText));
  (void)body;
  p.insns.push_back(in);
}

void parseDirective(Ctx& c, const std::vector<std::string>& tok) {
  Page& p = *c.page;
  const std::string d = lower(tok[0]);
  auto adr = [&](size_t i, uint32_t& a) {
    if (i >= tok.size() || !parseAdr(p, tok[i], a)) {
      c.err(d + ": bad or missing address" + (i < tok.size() ? " '" + tok[i] + "'" : ""));
      return false;
    }
    return true;
  };
  auto modeCounts = [&](size_t from, int* out, size_t to = std::string::npos) {
    for (size_t i = from; i < std::min(to, tok.size()); i++) {
      size_t eq = tok[i].find('=');
      int m, n;
      if (eq == std::string::npos || !parseMode(lower(tok[i].substr(0, eq)), m) ||
          !parseCount(tok[i].substr(eq + 1), n)) {
        c.err(d + ": bad mode count '" + tok[i] + "' (m0=N)");
        return false;
      }
      out[m] = n;
    }
    return true;
  };
  if (d == ".page") {
    uint32_t a;
    if (tok.size() != 2 || !adr(1, a)) return c.err(".page needs one address");
    if (tok[1].find(':') == std::string::npos) return c.err(".page needs bank:offset");
    if ((a >> 16) != p.bank || (a & 0xFFFF) != p.start)
      return c.err(".page " + adrText(a) + " does not match the file name " + p.name);
    p.hasPageLine = true;
  } else if (d == ".total") {
    if (tok.size() != 2 || !parseCount(tok[1], p.total)) return c.err(".total needs one count");
    p.totalLine = c.line;
  } else if (d == ".modes") {
    int counts[4] = {0, 0, 0, 0};
    if (!modeCounts(1, counts)) return;
    p.hasModes = true;
    p.modesLine = c.line;
    std::copy(counts, counts + 4, p.modeCount);
  } else if (d == ".routine") {
    Routine r;
    r.line = c.line;
    if (tok.size() < 5) return c.err(".routine NAME FIRST LAST COUNT [m0=N ...] [except ADDR ...]");
    r.name = tok[1];
    if (!adr(2, r.first) || !adr(3, r.last)) return;
    if (!parseCount(tok[4], r.count)) return c.err(".routine: bad count '" + tok[4] + "'");
    size_t ex = 5;
    while (ex < tok.size() && lower(tok[ex]) != "except") ex++;
    if (!modeCounts(5, r.perMode, ex)) return;
    if (ex < tok.size()) {
      if (ex + 1 == tok.size()) return c.err(".routine: 'except' needs at least one address");
      for (size_t i = ex + 1; i < tok.size(); i++) {
        uint32_t a;
        if (!adr(i, a)) return;
        r.except.push_back(a);
      }
    }
    if (r.last < r.first) return c.err(".routine: LAST before FIRST");
    p.routines.push_back(r);
  } else if (d == ".share") {
    Share sh;
    sh.line = c.line;
    if (tok.size() == 3 && lower(tok[2]) == "pending") {
      sh.name = tok[1];
      sh.pending = true;
    } else {
      if (tok.size() < 5) return c.err(".share NAME FIRST LAST COUNT [m0=N ...] or .share NAME pending");
      sh.name = tok[1];
      if (!adr(2, sh.first) || !adr(3, sh.last)) return;
      if (!parseCount(tok[4], sh.count)) return c.err(".share: bad count '" + tok[4] + "'");
      if (!modeCounts(5, sh.perMode)) return;
      if (sh.last < sh.first) return c.err(".share: LAST before FIRST");
    }
    for (const Share& o : p.shares)
      if (o.name == sh.name) return c.err(".share " + sh.name + " is already on line " + std::to_string(o.line));
    p.shares.push_back(sh);
  } else if (d == ".unknown") {
    UnknownRun u;
    u.line = c.line;
    if (tok.size() < 5 || tok.size() % 2 != 1)
      return c.err(".unknown COUNT MODES FIRST LAST [FIRST LAST ...]");
    if (!parseCount(tok[1], u.count) || u.count < 1) return c.err(".unknown: bad count '" + tok[1] + "'");
    std::stringstream ms(tok[2]);
    std::string m;
    while (std::getline(ms, m, ',')) {
      int mode;
      if (!parseMode(lower(m), mode)) return c.err(".unknown: bad mode '" + m + "' (m0..m3, comma separated)");
      if (u.modes & (1 << mode)) return c.err(".unknown: mode " + m + " given twice");
      u.modes |= uint8_t(1 << mode);
    }
    for (size_t i = 3; i + 1 < tok.size(); i += 2) {
      uint32_t first, last;
      if (!adr(i, first) || !adr(i + 1, last)) return;
      if (last < first) return c.err(".unknown: LAST before FIRST");
      u.ranges.push_back({first, last});
    }
    p.unknownRuns.push_back(u);
  } else if (d == ".inmode") {
    InMode m;
    m.line = c.line;
    if (tok.size() != 4 || !parseMode(lower(tok[1]), m.mode)) return c.err(".inmode MODE FIRST LAST");
    if (!adr(2, m.first) || !adr(3, m.last)) return;
    if (m.last < m.first) return c.err(".inmode: LAST before FIRST");
    p.inmodes.push_back(m);
  } else if (d == ".insn" || d == ".operand") {
    if (tok.size() < 2) return c.err(d + " needs at least one address");
    std::vector<Pin>& pins = d == ".insn" ? p.insnPins : p.operandPins;
    for (size_t i = 1; i < tok.size(); i++) {
      // `.insn ADDR MNEMONIC ...`: a mnemonic after an address is that
      // instruction's kind. Mnemonics are read first: `bcc` or `adc` would
      // also read as a short hex offset, which no pin is written as.
      CpuMnemonic mn;
      if (findMnemonic(lower(tok[i]), mn)) {
        if (d != ".insn") return c.err(".operand takes addresses only, not '" + tok[i] + "'");
        if (i == 1 || pins.back().hasKind)
          return c.err(".insn: mnemonic '" + tok[i] + "' does not follow an address");
        pins.back().hasKind = true;
        pins.back().kind = mn;
        continue;
      }
      Pin pin;
      pin.line = c.line;
      if (!adr(i, pin.adr)) return;
      pins.push_back(pin);
    }
  } else if (d == ".data" || d == ".noentry" || d == ".fill") {
    Range r;
    r.line = c.line;
    if (tok.size() < 3) return c.err(d + " FIRST LAST ...");
    if (!adr(1, r.first) || !adr(2, r.last)) return;
    if (r.last < r.first) return c.err(d + ": LAST before FIRST");
    if (d != ".fill") {
      if (tok.size() > 4) return c.err(d + " FIRST LAST [NAME]");
      if (tok.size() == 4) r.name = tok[3];
      r.code = d == ".noentry";
      p.data.push_back(r);
    } else {
      uint32_t v;
      int digits;
      if (tok.size() != 4 || !parseHex(tok[3], v, &digits) || v > 0xFF)
        return c.err(".fill FIRST LAST $xx");
      r.fill = int(v);
      p.fills.push_back(r);
    }
  } else {
    c.err("unknown directive '" + tok[0] + "'");
  }
}

}  // namespace

bool parseListing(const std::string& path, Page& out, std::vector<Diag>& diags) {
  out = Page{};
  out.path = path;
  fs::path fp(path);
  std::string bankName = fp.parent_path().filename().string();
  std::string pageName = fp.stem().string();
  out.name = bankName + "/" + fp.filename().string();
  Ctx c{&out, &diags};
  uint32_t bank, start;
  int d1, d2;
  if (fp.extension() != ".s" || !parseHex(bankName, bank, &d1) || d1 != 2 || !parseHex(pageName, start, &d2) ||
      d2 != 4 || (start & 0x3FF) != 0 || lower(bankName) != bankName || lower(pageName) != pageName) {
    c.err("listing names must be <bank>/<page start>.s in lower-case hex (b9/e000.s)");
    return false;
  }
  out.bank = uint8_t(bank);
  out.start = uint16_t(start);
  // Below $8000 banks $00-$3F and $80-$BF show work RAM and I/O, and $7E/$7F
  // are work RAM: no ROM page lives there.
  bool rom = bank != 0x7E && bank != 0x7F && ((bank >= 0x40 && bank <= 0x7D) || bank >= 0xC0 || start >= 0x8000);
  if (!rom) {
    c.err("$" + hex(bank, 2) + ":" + hex(start, 4) + " is not ROM: no page function can live there");
    return false;
  }
  std::ifstream f(path);
  if (!f) {
    c.err("can't read the listing");
    return false;
  }
  std::string raw;
  while (std::getline(f, raw)) {
    c.line++;
    std::string code = raw, comment;
    size_t semi = raw.find(';');
    if (semi != std::string::npos) {
      code = raw.substr(0, semi);
      comment = raw.substr(semi + 1);
      countMarks(out, comment);
    }
    code = trim(code);
    if (code.empty()) continue;
    std::vector<std::string> tok = split(code);
    if (tok[0][0] == '.') parseDirective(c, tok);
    else parseInsn(c, tok, code);
  }
  c.line = 0;
  if (!out.hasPageLine) c.err("missing .page");
  std::stable_sort(out.insns.begin(), out.insns.end(),
                   [](const Insn& a, const Insn& b) { return a.addr < b.addr; });
  // The entries of a `.unknown` run that no line gives.
  for (UnknownRun& u : out.unknownRuns) {
    u.listed = 0;
    for (const Insn& in : out.insns)
      for (const auto& [first, last] : u.ranges)
        if ((uint32_t(out.bank) << 16 | in.addr) >= first && (uint32_t(out.bank) << 16 | in.addr) <= last) u.listed++;
    u.hidden = std::max(0, u.count - u.listed);
  }
  // A `???` entry runs to the next listed start or the next `.data`; inside
  // a routine or a `.unknown` range at most to its LAST + 1, elsewhere at
  // most to the page end.
  for (size_t i = 0; i < out.insns.size(); i++) {
    Insn& in = out.insns[i];
    if (!in.unknown) continue;
    uint32_t end = uint32_t(out.start) + 0x400;
    bool inRoutine = false;
    for (const Routine& r : out.routines) {
      uint32_t lo = r.first & 0xFFFF, hi = r.last & 0xFFFF;
      if ((r.first >> 16) != out.bank || in.addr < lo || in.addr > hi) continue;
      end = inRoutine ? std::min(end, hi + 1) : hi + 1;
      inRoutine = true;
    }
    for (const UnknownRun& u : out.unknownRuns)
      for (const auto& [first, last] : u.ranges)
        if ((first >> 16) == out.bank && in.addr >= (first & 0xFFFF) && in.addr <= (last & 0xFFFF))
          end = std::min(end, (last & 0xFFFF) + 1);
    for (const Range& d : out.data)
      if ((d.first >> 16) == out.bank && (d.first & 0xFFFF) > in.addr) end = std::min(end, d.first & 0xFFFF);
    for (size_t j = i + 1; j < out.insns.size(); j++) {
      if (out.insns[j].addr > in.addr) {
        end = std::min(end, uint32_t(out.insns[j].addr));
        break;
      }
    }
    in.unknownLength = int(end - in.addr);
  }
  return c.ok;
}

bool loadListings(const std::string& dir, std::vector<Page>& pages, std::vector<Diag>& diags) {
  std::vector<std::string> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    diags.push_back({dir, 0, "not a directory"});
    return false;
  }
  for (const auto& bankDir : fs::directory_iterator(dir, ec)) {
    if (!bankDir.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(bankDir.path(), ec))
      if (f.is_regular_file() && f.path().extension() == ".s") files.push_back(f.path().string());
  }
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const std::string& f : files) {
    Page p;
    if (!parseListing(f, p, diags)) ok = false;
    pages.push_back(std::move(p));
  }
  return ok;
}

// ---- checking --------------------------------------------------------------

namespace {

// The directive a `.data` or `.noentry` range was given by, for messages.
const char* rangeDirective(const Range& d) { return d.code ? ".noentry" : ".data"; }

struct Checker {
  const std::vector<Page>& pages;
  std::vector<Diag>& diags;
  bool ok = true;
  // (bank << 16 | addr) -> insn, per page index in `pages`
  std::map<uint32_t, const Page*> byBase;

  void err(const Page& p, int line, const std::string& m) {
    diags.push_back({p.path, line, m});
    ok = false;
  }

  static const Insn* at(const Page& p, uint16_t addr) {
    auto it = std::lower_bound(p.insns.begin(), p.insns.end(), addr,
                               [](const Insn& i, uint16_t a) { return i.addr < a; });
    return it != p.insns.end() && it->addr == addr ? &*it : nullptr;
  }
  static bool hasBody(const Page& p, uint16_t addr, int mode) {
    for (auto it = std::lower_bound(p.insns.begin(), p.insns.end(), addr,
                                    [](const Insn& i, uint16_t a) { return i.addr < a; });
         it != p.insns.end() && it->addr == addr; ++it)
      if (it->modes >> mode & 1) return true;
    return false;
  }
  const Page* pageOf(uint32_t adr24) const {
    auto it = byBase.find(adr24 & 0xFFFC00);
    return it == byBase.end() ? nullptr : it->second;
  }

  void checkPage(const Page& p) {
    uint16_t pageEnd = uint16_t(p.start + 0x3FF);
    // one instruction per address; one body per (mode, address)
    for (size_t i = 1; i < p.insns.size(); i++) {
      const Insn& a = p.insns[i - 1];
      const Insn& b = p.insns[i];
      if (a.addr != b.addr) continue;
      if (a.unknown != b.unknown || a.opcode != b.opcode || a.value != b.value || a.hasValue != b.hasValue)
        err(p, b.line, "$" + hex(b.addr, 4) + " holds a different instruction on line " + std::to_string(a.line));
      if (a.modes & b.modes) err(p, b.line, "a body for $" + hex(b.addr, 4) + " in this mode is already on line " +
                                              std::to_string(a.line));
    }
    for (const Range& d : p.data) {
      for (const Insn& in : p.insns) {
        uint32_t a = uint32_t(p.bank) << 16 | in.addr;
        if (a >= d.first && a <= d.last)
          err(p, in.line, "instruction at $" + hex(in.addr, 4) + " starts inside " + rangeDirective(d) +
                              " on line " + std::to_string(d.line));
      }
    }
    // flow: fall-through and in-page targets; `reached` collects the bodies
    // some other body continues at, which a body without a case needs
    std::set<uint32_t> reached;
    for (const Insn& in : p.insns) {
      if (in.unknown) continue;  // where it goes is as unknown as what it is
      for (int m = 0; m < 4; m++) {
        if (!(in.modes >> m & 1)) continue;
        std::string where = " (m" + std::to_string(m) + ")";
        int len = insnLength(in, m);
        uint32_t nextLinear = uint32_t(in.addr) + uint32_t(len);
        bool nextInPage = nextLinear <= pageEnd;
        if (isBranch(in) || isJump(in)) {
          uint16_t t = branchTarget(in);
          // In the page the target must be an instruction start; a start
          // without a body in this mode is legal (the run ends there).
          if ((t >> 10) == uint32_t(p.pageIndex()) && !at(p, t))
            err(p, in.line, "target $" + hex(t, 4) + " is no instruction start");
          if (isJump(in) || nextInPage) reached.insert(uint32_t(m) << 16 | t);
        }
        if (!fallsThrough(in) || !nextInPage) continue;
        int s = changesMode(in) ? successorMode(in, m) : m;
        if (s < 0) continue;
        reached.insert(uint32_t(s) << 16 | uint16_t(nextLinear));
        // PLP and XCE set the mode from run-time values: the run may end
        // after them (the interpreter goes on), so no body need follow.
        bool mayEnd = in.mn == cpu_mnPLP || in.mn == cpu_mnXCE;
        if (!mayEnd && !hasBody(p, uint16_t(nextLinear), s)) {
          std::string what = changesMode(in) ? " in its following mode m" + std::to_string(s) : "";
          err(p, in.line, "falls through to $" + hex(uint32_t(nextLinear), 4) + ", which has no body" +
                              (what.empty() ? " in m" + std::to_string(m) : what) + where);
        }
      }
    }
    for (const Insn& in : p.insns)
      for (int m = 0; m < 4; m++)
        if ((in.keyless >> m & 1) && !reached.count(uint32_t(m) << 16 | in.addr))
          err(p, in.line, "$" + hex(in.addr, 4) + " m" + std::to_string(m) +
                              " has no case of its own and no body runs on to it");
    // stated figures: the whole page's only when every share is in
    for (const Share& sh : p.shares) checkShare(p, sh);
    if (!p.shares.empty()) {
      for (const Insn& in : p.insns) {
        bool inShare = false;
        for (const Share& sh : p.shares)
          if (!sh.pending && (uint32_t(p.bank) << 16 | in.addr) >= sh.first &&
              (uint32_t(p.bank) << 16 | in.addr) <= sh.last)
            inShare = true;
        if (!inShare) err(p, in.line, "$" + hex(in.addr, 4) + " starts in no share's range");
      }
    }
    if (p.incomplete()) {
      // .total and .modes cover the pending share too; nothing to hold yet
    } else if (p.total >= 0 && p.total != p.bodies())
      err(p, p.totalLine, ".total says " + std::to_string(p.total) + " bodies, the lines hold " + std::to_string(p.bodies()));
    if (p.hasModes && !p.incomplete()) {
      for (int m = 0; m < 4; m++)
        if (p.modeCount[m] != p.bodiesIn(m))
          err(p, p.modesLine, ".modes says m" + std::to_string(m) + "=" + std::to_string(p.modeCount[m]) + ", the lines hold " +
                        std::to_string(p.bodiesIn(m)));
    }
    for (const UnknownRun& u : p.unknownRuns) checkUnknownRun(p, u);
    // A `???` line outside a `.unknown` run is one entry, and no instruction
    // is longer than four bytes: a longer stretch holds several entries and
    // is given as a run with its count.
    for (const Insn& in : p.insns) {
      if (!in.unknown || in.unknownLength <= 4) continue;
      bool inRun = false;
      uint32_t a = uint32_t(p.bank) << 16 | in.addr;
      for (const UnknownRun& u : p.unknownRuns)
        for (const auto& [first, last] : u.ranges) inRun = inRun || (a >= first && a <= last);
      if (!inRun)
        err(p, in.line, "??? at $" + hex(in.addr, 4) + " covers " + std::to_string(in.unknownLength) +
                            " bytes, more than one instruction can: give the stretch as a .unknown run");
    }
    for (const Routine& r : p.routines) checkRoutine(p, r);
    for (const InMode& im : p.inmodes) {
      if (!inPage(p, im.first) || !inPage(p, im.last)) {
        err(p, im.line, ".inmode range is not in this page");
        continue;
      }
      if (!at(p, uint16_t(im.first))) err(p, im.line, ".inmode: no instruction starts at " + adrText(im.first));
      if (!at(p, uint16_t(im.last))) err(p, im.line, ".inmode: no instruction starts at " + adrText(im.last));
      for (const Insn& in : p.insns) {
        uint32_t a = uint32_t(p.bank) << 16 | in.addr;
        if (a >= im.first && a <= im.last && in.modes != (1 << im.mode))
          err(p, in.line, "$" + hex(in.addr, 4) + " has bodies outside m" + std::to_string(im.mode) +
                              " (.inmode on line " + std::to_string(im.line) + ")");
      }
    }
    for (const Pin& pin : p.insnPins) {
      const Page* q = pageOf(pin.adr);
      if (!q) {
        // Not an error of this page: no listing holds that page yet.
        printf("%s:%d: note: no listing holds %s; pin not checked\n", p.path.c_str(), pin.line, adrText(pin.adr).c_str());
        continue;
      }
      const Insn* in = at(*q, uint16_t(pin.adr));
      if (!in) {
        err(p, pin.line, ".insn: no instruction starts at " + adrText(pin.adr));
      } else if (pin.hasKind && (in->unknown || in->mn != pin.kind)) {
        std::string want = lower(cpu_mnemonicNames[pin.kind]);
        err(p, pin.line, ".insn: the instruction at " + adrText(pin.adr) + " is " +
                             (in->unknown ? std::string("???") : lower(cpu_mnemonicNames[in->mn])) +
                             ", not " + want);
      }
    }
    for (const Pin& pin : p.operandPins) {
      uint32_t op = (pin.adr & 0xFF0000) | ((pin.adr - 1) & 0xFFFF);
      const Page* q = pageOf(op);
      if (!q) {
        printf("%s:%d: note: no listing holds %s; pin not checked\n", p.path.c_str(), pin.line, adrText(op).c_str());
        continue;
      }
      const Insn* in = at(*q, uint16_t(op));
      bool good = false;
      if (in)
        for (int m = 0; m < 4; m++)
          if ((in->modes >> m & 1) && insnLength(*in, m) > 1) good = true;
      if (!good) err(p, pin.line, ".operand: " + adrText(pin.adr) + " is not the first operand byte of an instruction");
    }
  }

  static bool inRange(const Page& p, const Insn& in, uint32_t first, uint32_t last) {
    uint32_t a = uint32_t(p.bank) << 16 | in.addr;
    return a >= first && a <= last;
  }

  void checkUnknownRun(const Page& p, const UnknownRun& u) {
    int bytes = 0, least = 0;
    for (size_t i = 0; i < u.ranges.size(); i++) {
      auto [first, last] = u.ranges[i];
      if (!inPage(p, first) || (last >> 16) != p.bank || (last & 0xFFFF) > uint32_t(p.start) + 0x3FF + 3)
        return err(p, u.line, ".unknown: " + adrText(first) + "-" + adrText(last) + " is not in this page");
      bytes += int(last - first + 1);
      least += int(last - first + 4) / 4;  // a range is whole instructions of at most 4 bytes
      if (!at(p, uint16_t(first)))
        err(p, u.line, ".unknown: no line starts at " + adrText(first) + ", the run's first entry");
      for (size_t j = 0; j < i; j++)
        if (first <= u.ranges[j].second && u.ranges[j].first <= last)
          err(p, u.line, ".unknown: the ranges from " + adrText(u.ranges[j].first) + " and " + adrText(first) + " overlap");
      for (const UnknownRun& o : p.unknownRuns) {
        if (o.line >= u.line) continue;
        for (const auto& [of, ol] : o.ranges)
          if (first <= ol && of <= last)
            err(p, u.line, ".unknown: " + adrText(first) + "-" + adrText(last) + " overlaps the run on line " +
                               std::to_string(o.line));
      }
      for (const Range& d : p.data)
        if (first <= d.last && d.first <= last)
          err(p, u.line, ".unknown: " + adrText(first) + "-" + adrText(last) + " overlaps " + rangeDirective(d) +
                             " on line " + std::to_string(d.line));
      for (const Insn& in : p.insns) {
        if (!inRange(p, in, first, last)) continue;
        if (in.modes != u.modes)
          err(p, in.line, "$" + hex(in.addr, 4) + " lies in the .unknown run on line " + std::to_string(u.line) +
                              " but has other modes than the run's");
        for (int m = 0; m < 4; m++) {
          if (!(in.modes >> m & 1)) continue;
          uint32_t end = uint32_t(in.addr) + uint32_t(insnLength(in, m)) - 1;
          if (end > (last & 0xFFFF))
            err(p, in.line, "$" + hex(in.addr, 4) + " (m" + std::to_string(m) + ") ends at $" + hex(end, 4) +
                                ", past the run's last byte $" + hex(last & 0xFFFF, 4));
        }
      }
    }
    if (u.listed > u.count)
      err(p, u.line, ".unknown says " + std::to_string(u.count) + " entries, the lines in its ranges are " +
                         std::to_string(u.listed));
    if (u.count > bytes)
      err(p, u.line, ".unknown says " + std::to_string(u.count) + " entries in " + std::to_string(bytes) +
                         " bytes: each entry takes one at least");
    if (u.count < least)
      err(p, u.line, ".unknown says " + std::to_string(u.count) + " entries, but its ranges need " +
                         std::to_string(least) + " at least: an instruction takes four bytes at most");
  }

  // The unlisted entries of the `.unknown` runs whose ranges lie in
  // FIRST..LAST, added to `count` and `per`; a run with ranges on both sides
  // of the bounds cannot be placed.
  void addHidden(const Page& p, int line, const std::string& what, uint32_t first, uint32_t last, int& count,
                 int* per) {
    for (const UnknownRun& u : p.unknownRuns) {
      size_t inside = 0;
      for (const auto& [f, l] : u.ranges) inside += f >= first && f <= last;
      if (inside == 0) continue;
      if (inside != u.ranges.size() || u.ranges.back().second > last + 3) {
        err(p, line, what + ": the .unknown run on line " + std::to_string(u.line) + " lies partly outside it");
        continue;
      }
      for (int m = 0; m < 4; m++)
        if (u.modes >> m & 1) {
          count += u.hidden;
          per[m] += u.hidden;
        }
    }
  }

  void checkShare(const Page& p, const Share& sh) {
    if (sh.pending) return;
    if (!inPage(p, sh.first) || !inPage(p, sh.last))
      return err(p, sh.line, ".share " + sh.name + ": FIRST..LAST is not in this page");
    for (const Share& o : p.shares) {
      if (&o == &sh || o.pending || o.line > sh.line) continue;
      if (sh.first <= o.last && o.first <= sh.last)
        err(p, sh.line, ".share " + sh.name + " overlaps .share " + o.name + " on line " + std::to_string(o.line));
    }
    int count = 0, per[4] = {0, 0, 0, 0};
    for (const Insn& in : p.insns) {
      uint32_t a = uint32_t(p.bank) << 16 | in.addr;
      if (a < sh.first || a > sh.last) continue;
      for (int m = 0; m < 4; m++)
        if (in.modes >> m & 1) {
          count++;
          per[m]++;
        }
    }
    addHidden(p, sh.line, ".share " + sh.name, sh.first, sh.last, count, per);
    if (count != sh.count)
      err(p, sh.line, ".share " + sh.name + " says " + std::to_string(sh.count) + " bodies, the lines hold " +
                          std::to_string(count));
    for (int m = 0; m < 4; m++)
      if (sh.perMode[m] >= 0 && sh.perMode[m] != per[m])
        err(p, sh.line, ".share " + sh.name + " says m" + std::to_string(m) + "=" + std::to_string(sh.perMode[m]) +
                            ", the lines hold " + std::to_string(per[m]));
  }

  void checkRoutine(const Page& p, const Routine& r) {
    if (!inPage(p, r.first)) return err(p, r.line, ".routine " + r.name + ": FIRST is not in this page");
    if ((r.last >> 16) != p.bank || (r.last & 0xFFFF) > uint32_t(p.start) + 0x3FF + 3)
      return err(p, r.line, ".routine " + r.name + ": LAST is not in this page");
    if (!at(p, uint16_t(r.first))) err(p, r.line, ".routine " + r.name + ": no instruction starts at " + adrText(r.first));
    int count = 0, per[4] = {0, 0, 0, 0};
    uint32_t maxEnd = 0;
    uint32_t lo = r.first & 0xFFFF, hi = r.last & 0xFFFF;
    std::vector<bool> covered(hi - lo + 1, false);
    for (const Range& d : p.data)
      for (uint32_t a = std::max(lo, d.first & 0xFFFF); a <= std::min(hi, d.last & 0xFFFF) && (d.first >> 16) == p.bank; a++)
        covered[a - lo] = true;
    for (uint32_t ex : r.except) {
      bool found = (ex >> 16) == p.bank && (ex & 0xFFFF) >= lo && (ex & 0xFFFF) <= hi && at(p, uint16_t(ex));
      if (!found) err(p, r.line, ".routine " + r.name + ": except " + adrText(ex) + " is no line in its range");
    }
    for (const UnknownRun& u : p.unknownRuns)
      for (const auto& [f, l] : u.ranges)
        for (uint32_t a = std::max(lo, f & 0xFFFF); a <= std::min(hi, l & 0xFFFF) && (f >> 16) == p.bank; a++)
          covered[a - lo] = true;
    addHidden(p, r.line, ".routine " + r.name, r.first, r.last, count, per);
    for (const Insn& in : p.insns) {
      if (in.addr < lo || in.addr > hi) continue;
      if (std::find(r.except.begin(), r.except.end(), uint32_t(p.bank) << 16 | in.addr) != r.except.end()) continue;
      for (int m = 0; m < 4; m++) {
        if (!(in.modes >> m & 1)) continue;
        count++;
        per[m]++;
        uint32_t end = uint32_t(in.addr) + uint32_t(insnLength(in, m)) - 1;
        if (end > hi)
          err(p, in.line, "$" + hex(in.addr, 4) + " (m" + std::to_string(m) + ") ends at $" + hex(end, 4) +
                              ", past the routine's last byte $" + hex(hi, 4));
        maxEnd = std::max(maxEnd, end);
        for (uint32_t a = in.addr; a <= std::min(end, hi); a++) covered[a - lo] = true;
      }
    }
    if (count != r.count)
      err(p, r.line, ".routine " + r.name + " says " + std::to_string(r.count) + " bodies, the lines hold " +
                         std::to_string(count));
    for (int m = 0; m < 4; m++)
      if (r.perMode[m] >= 0 && r.perMode[m] != per[m])
        err(p, r.line, ".routine " + r.name + " says m" + std::to_string(m) + "=" + std::to_string(r.perMode[m]) +
                           ", the lines hold " + std::to_string(per[m]));
    if (count > 0 && maxEnd != hi)
      err(p, r.line, ".routine " + r.name + ": the instructions end at $" + hex(maxEnd, 4) + ", not at LAST $" +
                         hex(hi, 4));
    for (uint32_t a = lo; a <= hi; a++) {
      if (!covered[a - lo]) {
        err(p, r.line, ".routine " + r.name + ": instruction lengths leave $" + hex(a, 4) +
                           " uncovered (a length is off, a line is missing, or it is .data)");
        break;
      }
    }
  }
};

}  // namespace

std::string coverageLine(const std::vector<Page>& pages) {
  int game = 0, others = 0, per[4] = {0, 0, 0, 0}, bodies = 0, unknown = 0, unknownBodies = 0, choices = 0,
      conflicts = 0, incomplete = 0;
  std::set<uint32_t> seen;
  for (const Page& p : pages) {
    if (!seen.insert(p.base()).second) continue;
    if (isGamePage(p.bank, p.pageIndex())) game++;
    else others++;
    bodies += p.bodies();
    for (int m = 0; m < 4; m++) per[m] += p.bodiesIn(m);
    unknown += p.unknownEntries();
    unknownBodies += p.unknownBodies();
    choices += p.choices;
    conflicts += p.conflicts;
    incomplete += p.incomplete();
  }
  char b[320];
  snprintf(b, sizeof b,
           "coverage: %d of %d game pages listed%s, %d bodies (m0=%d m1=%d m2=%d m3=%d), %d not determinable "
           "(%d bodies), %d choice:, %d conflict:, %d incomplete shared page%s",
           game, kGamePages, others ? (" (+" + std::to_string(others) + " other)").c_str() : "", bodies, per[0],
           per[1], per[2], per[3], unknown, unknownBodies, choices, conflicts, incomplete, incomplete == 1 ? "" : "s");
  return b;
}

bool checkPages(const std::vector<Page>& pages, std::vector<Diag>& diags) {
  Checker ck{pages, diags, true, {}};
  for (const Page& p : pages) {
    auto [it, fresh] = ck.byBase.emplace(p.base(), &p);
    if (!fresh) ck.err(p, 0, "a second listing for the page of " + it->second->path);
  }
  for (const Page& p : pages) ck.checkPage(p);
  return ck.ok;
}

}  // namespace rcgen
