/*
 * Turns parsed listing pages into C++ source that runs the same 65816 instructions natively.
 * emitAll first builds a PageModel for each page, numbering its bodies (one instruction in one
 * register-width mode) and collecting the goto targets, and then writes one unit per page, one
 * table per bank and table.cpp. Within a page, Emitter appends to a shared stream: body() writes
 * an instruction's accesses and effects, and successor() writes how control leaves it. bodyBytes
 * feeds both the constants in the page code and the rows of table.cpp, so the two agree. Numbers,
 * labels and table rows all follow PageModel::order, so a change to that order must reach every
 * consumer.
 */
#include "emit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace rcgen {

namespace fs = std::filesystem;

namespace {

// The longest result, 0xffffffff, takes 10 characters and a terminator, so the 16-byte buffer is
// never short.
std::string hx(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "0x%x", v);
  return b;
}

// Shifts each character from upper to lower case without testing it, so the mnemonic table may
// hold nothing but A to Z.
std::string lowerName(CpuMnemonic mn) {
  std::string s = cpu_mnemonicNames[mn];
  for (char& c : s) c = char(c - 'A' + 'a');
  return s;
}

// One body's key in the page function's switch.
uint32_t keyOf(int mode, uint16_t addr) { return uint32_t(mode) << 16 | addr; }

// The numbering of one page. order and page point into the caller's pages, which must stay alive
// and unmoved until emitAll returns.
struct PageModel {
  const Page* page;
  std::string fn;                    // rc_chunk_XXXX
  std::vector<std::pair<const Insn*, int>> order;  // bodies in emission order
  std::map<uint32_t, int> index;     // key -> body index in the page (rc_off[index])
  // A body's global number is base plus its index; the page's own code uses the index alone.
  int base = 0;                      // the page's first body in rc_bodyBytes / rc_bodyOff
  std::set<uint32_t> labelled;       // keys some body continues at
};

// Must list the same modes as adrHelper: body() builds a std::string from the helper's name when
// this returns true, and a null pointer there is undefined behaviour.
bool isData(CpuMode am) {
  switch (am) {
    case cpu_modeDp: case cpu_modeDpx: case cpu_modeDpy: case cpu_modeIdp: case cpu_modeIdx: case cpu_modeIdy:
    case cpu_modeIdl: case cpu_modeIly: case cpu_modeSr: case cpu_modeIsy: case cpu_modeAbs: case cpu_modeAbx:
    case cpu_modeAby: case cpu_modeAbl: case cpu_modeAlx:
      return true;
    default:
      return false;
  }
}

const char* adrHelper(CpuMode am) {
  switch (am) {
    case cpu_modeDp: return "rc_adrDp";
    case cpu_modeDpx: return "rc_adrDpx";
    case cpu_modeDpy: return "rc_adrDpy";
    case cpu_modeIdp: return "rc_adrIdp";
    case cpu_modeIdx: return "rc_adrIdx";
    case cpu_modeIdy: return "rc_adrIdy";
    case cpu_modeIdl: return "rc_adrIdl";
    case cpu_modeIly: return "rc_adrIly";
    case cpu_modeSr: return "rc_adrSr";
    case cpu_modeIsy: return "rc_adrIsy";
    case cpu_modeAbs: return "rc_adrAbs";
    case cpu_modeAbx: return "rc_adrAbx";
    case cpu_modeAby: return "rc_adrAby";
    case cpu_modeAbl: return "rc_adrAbl";
    case cpu_modeAlx: return "rc_adrAlx";
    default: return nullptr;
  }
}

// The memory operation at the width the body was built for: cpu_lda is
// rc_opLda<mf>, and the mode fixes mf (xf for the index operations).
std::string opCall(const Insn& in, int mode) {
  std::string n = lowerName(in.mn);
  n[0] = char(n[0] - 'a' + 'A');
  // Mode bit 1 is the index width and bit 0 the accumulator width, set meaning 8 bits. In mode 2
  // an index operation gets <true> and an accumulator operation <false>.
  bool byte = cpu_opTable[in.opcode].width == cpu_widthX ? (mode & 2) : (mode & 1);
  return "rc_op" + n + (byte ? "<true>" : "<false>");
}

// The helpers of these three modes take one more argument, which body() fills from the opcode
// table's writeFlag.
bool takesWriteFlag(CpuMode am) { return am == cpu_modeIdy || am == cpu_modeAbx || am == cpu_modeAby; }

// Whether the immediate of this instruction is compiled in (and so guarded).
bool immCompiled(const Insn& in) {
  // body() writes these operands into the generated code as constants. Other immediates are passed
  // as addresses, so their values needn't match the listing.
  return in.am == cpu_modeImm && (in.mn == cpu_mnREP || in.mn == cpu_mnSEP || in.mn == cpu_mnBIT);
}

// Tells whether the immediate takes two bytes in this mode. A clear mode bit means a 16-bit
// register, hence the negations.
bool immWide(const Insn& in, int mode) {
  switch (cpu_opTable[in.opcode].width) {
    case cpu_widthM: return !(mode & 1);
    case cpu_widthX: return !(mode & 2);
    case cpu_width16: return true;
    default: return false;
  }
}

}  // namespace

// The bytes a body was built for, with the mask of those that are compiled in.
RcBytes bodyBytes(const Page& p, const Insn& in, int mode) {
  RcBytes b;
  b.length = insnLength(in, mode);
  b.bytes[0] = in.opcode;
  // The opcode is covered in every body, because the whole body was chosen by it.
  b.mask = 1;
  uint32_t v = in.value;
  uint16_t next = insnNext(in, mode);
  bool guarded = true;
  switch (in.am) {
    // The listing holds the branch target and the machine code a displacement from the next
    // instruction. For target 0x8000 and next 0x8012 the byte is 0xee, which is -18.
    case cpu_modeRel: v = uint8_t(in.value - next); break;
    case cpu_modeRll: v = uint16_t(in.value - next); break;
    case cpu_modeBlk: v = (in.value & 0xFF) | (in.value >> 8 & 0xFF) << 8; break;  // machine order: dst, src
    case cpu_modeImm: guarded = immCompiled(in); break;
    default: break;
  }
  (void)p;
  // Operand bytes go low byte first. A four-byte instruction with value 0xc08123 gives 0x23, 0x81,
  // 0xc0 and, when guarded, mask 0xf; an unguarded immediate leaves the mask at 1.
  for (int i = 1; i < b.length && i < 4; i++) {
    b.bytes[i] = uint8_t(v >> (8 * (i - 1)));
    if (guarded) b.mask |= uint8_t(1 << i);
  }
  return b;
}

namespace {

// Writes the code of one page. For each body, call body() and then successor(): the second relies
// on cpu->pc as the first one's code leaves it.
struct Emitter {
  const PageModel& pm;
  const EmitOptions& opt;
  std::ostringstream& o;

  const Page& p() const { return *pm.page; }
  // Addresses above 0xFFFF are refused before the cast, which would otherwise wrap them onto a
  // body at the start of the bank.
  bool has(int mode, uint32_t addr) const {
    return addr <= 0xFFFF && inPage(p(), uint32_t(p().bank) << 16 | addr) && pm.index.count(keyOf(mode, uint16_t(addr)));
  }
  std::string label(int mode, uint16_t addr) const {
    char b[24];
    snprintf(b, sizeof b, "b%d_%04x", mode, addr);
    return b;
  }
  // Continue at (mode, addr): the body must exist.
  std::string cont(int mode, uint16_t addr) const {
    // at() throws if the body doesn't exist, so callers ask has() first. A switched-off target
    // returns true, not false, because the body before it has already run.
    int j = pm.index.at(keyOf(mode, addr));
    return "if (__builtin_expect(rc_off[" + std::to_string(j) + "], 0)) return true;\n      goto " + label(mode, addr) +
           ";";
  }
  // Uses the locals that emitAll declares at the top of the page function; rc_v0 and rc_f0 hold
  // the vertical-blank state and frame count from the page's entry.
  static constexpr const char* exitTest = "if (rc_exit(cpu, rc_s, rc_v0, rc_f0)) return true;";

  void line(const std::string& s) { o << "      " << s << "\n"; }

  // Writes the instruction's fetches, idle cycles, stack and data accesses in the order the
  // processor makes them, so reordering lines changes the emulated timing. Where cpu_checkInt is
  // written out, it stands just before the last access or idle cycle, since the 65816 samples
  // interrupts ahead of its final cycle.
  void body(const Insn& in, int m) {
    const Page& pg = p();
    uint32_t bank = uint32_t(pg.bank) << 16;
    uint16_t next = insnNext(in, m);
    uint32_t op = bank | in.addr;
    // The 16-bit cast keeps operand fetches inside the bank: the operand of an instruction at
    // 0xffff comes from 0x0000 of the same bank.
    auto faAt = [&](int i) { return hx(bank | uint16_t(in.addr + 1 + i)); };
    std::string FA = faAt(0), FA1 = faAt(1), FA2 = faAt(2);
    const CpuOpInfo& info = cpu_opTable[in.opcode];
    bool m8 = m & 1, x8 = m & 2;
    uint32_t v = in.value;
    std::string name = lowerName(in.mn);

    // Emitted ahead of the pc update and the first fetch, so the hook sees the registers as they
    // were before the instruction.
    if (opt.trace) {
      line("snes_spanFlush(cpu.span);");
      line("if (rc_traceHook) rc_traceHook(cpu, " + hx(op) + ", " + std::to_string(m) + ");");
    }
    // The fetch of the body's byte j (0: the opcode), with its value when
    // the image guard covers it.
    const RcBytes bytes = bodyBytes(pg, in, m);
    auto fetch = [&](int j) {
      std::string adr = hx(bank | uint16_t(in.addr + j));
      if (bytes.mask >> j & 1) return "rc_fetch(cpu, " + adr + ", " + hx(bytes.bytes[j]) + ");";
      return "rc_fetch(cpu, " + adr + ");";
    };
    // Sets pc to the following instruction up front. Straight-line bodies then need no more, and
    // jumps, returns and block moves overwrite it later.
    line("cpu->pc = " + hx(next) + ";");
    line(fetch(0));

    auto read2 = [&]() {
      line(fetch(1));
      line(fetch(2));
    };
    // The pointer of the (abs,X) forms lies in the program bank, and the sum wraps at 16 bits:
    // operand 0xfffe with X = 4 reads from 0x0002 of that bank.
    auto kPtr = [&](const std::string& plus) {
      return hx(bank) + " | ((" + hx(v & 0xFFFF) + " + cpu->x" + plus + ") & 0xffff)";
    };

    switch (in.mn) {
      // The pushed address is that of the instruction's last byte, and RTS adds one: a JSR at
      // 0x8000 pushes 0x8002 and returns to 0x8003.
      case cpu_mnJSR:
        if (in.am == cpu_modeAbs) {
          read2();
          line("cpu_idle(cpu);");
          line("cpu_pushWord(cpu, " + hx(uint16_t(in.addr + 2)) + ", true);");
          line("cpu->pc = " + hx(v & 0xFFFF) + ";");
        } else {
          // The indexed form pushes the return address between its two operand fetches, as the
          // 65816 does; merging them with read2() would change the bus order.
          line(fetch(1));
          line("cpu_pushWord(cpu, " + hx(uint16_t(in.addr + 2)) + ", false);");
          line(fetch(2));
          line("cpu_idle(cpu);");
          line("cpu->pc = cpu_readWord(cpu, " + kPtr("") + ", " + kPtr(" + 1") + ", true);");
        }
        return;
      // The caller's bank is pushed before k is replaced at the end. RTL undoes this in reverse:
      // the word plus one, then the bank.
      case cpu_mnJSL:
        read2();
        line("cpu_pushByte(cpu, cpu->k);");
        line("cpu_idle(cpu);");
        line(fetch(3));
        line("cpu_pushWord(cpu, " + hx(uint16_t(in.addr + 3)) + ", true);");
        line("cpu->pc = " + hx(v & 0xFFFF) + ";");
        line("cpu->k = " + hx(v >> 16 & 0xFF) + ";");
        return;
      case cpu_mnRTS:
        line("cpu_idle(cpu);");
        line("cpu_idle(cpu);");
        line("cpu->pc = uint16_t(cpu_pullWord(cpu, false) + 1);");
        line("cpu_checkInt(cpu);");
        line("cpu_idle(cpu);");
        return;
      case cpu_mnRTL:
        line("cpu_idle(cpu);");
        line("cpu_idle(cpu);");
        line("cpu->pc = uint16_t(cpu_pullWord(cpu, false) + 1);");
        line("cpu_checkInt(cpu);");
        line("cpu->k = cpu_pullByte(cpu);");
        return;
      // Pulls what BRK and COP push, in reverse. The address is used as it stands, without the +1
      // of RTS and RTL.
      case cpu_mnRTI:
        line("cpu_idle(cpu);");
        line("cpu_idle(cpu);");
        line("cpu_setFlags(cpu, cpu_pullByte(cpu));");
        line("cpu->pc = cpu_pullWord(cpu, false);");
        line("cpu_checkInt(cpu);");
        line("cpu->k = cpu_pullByte(cpu);");
        return;
      case cpu_mnJML:
        if (in.am == cpu_modeAbl) {
          read2();
          line("cpu_checkInt(cpu);");
          line(fetch(3));
          line("cpu->pc = " + hx(v & 0xFFFF) + ";");
          line("cpu->k = " + hx(v >> 16 & 0xFF) + ";");
        } else {  // [abs]
          // The three pointer bytes come from bank 0, each address wrapped at 16 bits: for operand
          // 0xffff they are 0xffff, 0x0000 and 0x0001.
          read2();
          line("cpu->pc = cpu_readWord(cpu, " + hx(v & 0xFFFF) + ", " + hx(uint16_t(v + 1)) + ", false);");
          line("cpu_checkInt(cpu);");
          line("cpu->k = cpu_read(cpu, " + hx(uint16_t(v + 2)) + ");");
        }
        return;
      case cpu_mnJMP:
        if (in.am == cpu_modeAbs) {
          line(fetch(1));
          line("cpu_checkInt(cpu);");
          line(fetch(2));
          line("cpu->pc = " + hx(v & 0xFFFF) + ";");
        } else if (in.am == cpu_modeIab) {
          read2();
          // This pointer is read from bank 0, unlike the indexed form below, which reads through
          // kPtr in the program bank.
          line("cpu->pc = cpu_readWord(cpu, " + hx(v & 0xFFFF) + ", " + hx(uint16_t(v + 1)) + ", true);");
        } else if (in.am == cpu_modeIax) {
          read2();
          line("cpu_idle(cpu);");
          line("cpu->pc = cpu_readWord(cpu, " + kPtr("") + ", " + kPtr(" + 1") + ", true);");
        } else {  // JMP [abs] spelled as jmp
          read2();
          line("cpu->pc = cpu_readWord(cpu, " + hx(v & 0xFFFF) + ", " + hx(uint16_t(v + 1)) + ", false);");
          line("cpu_checkInt(cpu);");
          line("cpu->k = cpu_read(cpu, " + hx(uint16_t(v + 2)) + ");");
        }
        return;
      // The native-mode sequence: the bank is pushed as well, and the vectors are those at 0xffe6
      // and 0xffe4. The flags are pushed before i is set and d cleared, so RTI brings back the old
      // values.
      case cpu_mnBRK:
      case cpu_mnCOP:
        line(fetch(1));
        line("cpu_pushByte(cpu, cpu->k);");
        line("cpu_pushWord(cpu, " + hx(next) + ", false);");
        line("cpu_pushByte(cpu, cpu_getFlags(cpu));");
        line("cpu->k = 0;");
        line("cpu->i = true;");
        line("cpu->d = false;");
        line(in.mn == cpu_mnBRK ? "cpu->pc = cpu_readWord(cpu, 0xffe6, 0xffe7, true);"
                                : "cpu->pc = cpu_readWord(cpu, 0xffe4, 0xffe5, true);");
        return;
      case cpu_mnWAI:
      case cpu_mnSTP:
        line(in.mn == cpu_mnWAI ? "cpu->waiting = true;" : "cpu->stopped = true;");
        line("cpu_idle(cpu);");
        line("cpu_idle(cpu);");
        return;
      case cpu_mnBRL:
        // in.value is already the target address, so no displacement is added here; bodyBytes
        // derives the encoded one.
        read2();
        line("cpu->pc = " + hx(v & 0xFFFF) + ";");
        line("cpu_checkInt(cpu);");
        line("cpu_idle(cpu);");
        return;
      case cpu_mnBRA: case cpu_mnBPL: case cpu_mnBMI: case cpu_mnBVC: case cpu_mnBVS:
      case cpu_mnBCC: case cpu_mnBCS: case cpu_mnBNE: case cpu_mnBEQ: {
        const char* cond = in.mn == cpu_mnBRA ? "true"
                           : in.mn == cpu_mnBPL ? "!cpu->n"
                           : in.mn == cpu_mnBMI ? "cpu->n"
                           : in.mn == cpu_mnBVC ? "!cpu->v"
                           : in.mn == cpu_mnBVS ? "cpu->v"
                           : in.mn == cpu_mnBCC ? "!cpu->c"
                           : in.mn == cpu_mnBCS ? "cpu->c"
                           : in.mn == cpu_mnBNE ? "!cpu->z"
                                                : "cpu->z";
        // Recovers the signed displacement from the target: target 0x8000 with next 0x8012 gives
        // -18. The outcome of the branch shows up in cpu->pc, which successor() compares.
        int off = int8_t(uint8_t(v - next));
        line(std::string("rc_branch(cpu, ") + cond + ", " + FA + ", " + std::to_string(off) + ");");
        return;
      }
      case cpu_mnPHP: case cpu_mnPHB: case cpu_mnPHK: case cpu_mnPHD: case cpu_mnPHA: case cpu_mnPHX:
      case cpu_mnPHY: {
        std::string val;
        bool word = false;
        // PHP, PHB and PHK push a byte and PHD a word in every mode; A, X and Y follow the mode's
        // widths.
        switch (in.mn) {
          case cpu_mnPHP: val = "cpu_getFlags(cpu)"; break;
          case cpu_mnPHB: val = "cpu->db"; break;
          case cpu_mnPHK: val = "cpu->k"; break;
          case cpu_mnPHD: val = "cpu->dp"; word = true; break;
          case cpu_mnPHA: val = "cpu->a"; word = !m8; break;
          case cpu_mnPHX: val = "cpu->x"; word = !x8; break;
          default: val = "cpu->y"; word = !x8; break;
        }
        line("cpu_idle(cpu);");
        if (word) {
          line("cpu_pushWord(cpu, " + val + ", true);");
        } else {
          line("cpu_checkInt(cpu);");
          // With an 8-bit accumulator the cast drops the high half of a, which still holds a
          // value.
          line("cpu_pushByte(cpu, uint8_t(" + val + "));");
        }
        return;
      }
      case cpu_mnPLP: case cpu_mnPLB: case cpu_mnPLD: case cpu_mnPLA: case cpu_mnPLX: case cpu_mnPLY: {
        line("cpu_idle(cpu);");
        line("cpu_idle(cpu);");
        // The register widths are settled here, at generation time, so a body is right for its own
        // mode alone.
        bool word = in.mn == cpu_mnPLD || (in.mn == cpu_mnPLA && !m8) ||
                    ((in.mn == cpu_mnPLX || in.mn == cpu_mnPLY) && !x8);
        std::string reg = in.mn == cpu_mnPLA ? "a" : in.mn == cpu_mnPLX ? "x" : in.mn == cpu_mnPLY ? "y" : "dp";
        if (word) {
          line("cpu->" + reg + " = cpu_pullWord(cpu, true);");
          line("cpu_setZN(cpu, cpu->" + reg + ", false);");
          return;
        }
        line("cpu_checkInt(cpu);");
        if (in.mn == cpu_mnPLP) {
          line("cpu_setFlags(cpu, cpu_pullByte(cpu));");
        } else if (in.mn == cpu_mnPLB) {
          line("cpu->db = cpu_pullByte(cpu);");
          line("cpu_setZN(cpu, cpu->db, true);");
        } else if (in.mn == cpu_mnPLA) {
          // An 8-bit pull leaves the accumulator's high byte as it was. X and Y below are assigned
          // whole, which clears theirs.
          line("cpu->a = uint16_t((cpu->a & 0xff00) | cpu_pullByte(cpu));");
          line("cpu_setZN(cpu, cpu->a, true);");
        } else {
          line("cpu->" + reg + " = cpu_pullByte(cpu);");
          line("cpu_setZN(cpu, cpu->" + reg + ", true);");
        }
        return;
      }
      case cpu_mnPEA:
        read2();
        line("cpu_pushWord(cpu, " + hx(v & 0xFFFF) + ", true);");
        return;
      case cpu_mnPEI:
        line("{");
        line("  uint32_t lo;");
        // The helper returns the address of the high byte and stores that of the low byte in lo.
        // The word read there is what gets pushed, not the address.
        line("  uint32_t hi = rc_adrDp(cpu, " + FA + ", " + hx(v & 0xFF) + ", &lo);");
        line("  cpu_pushWord(cpu, cpu_readWord(cpu, lo, hi, false), true);");
        line("}");
        return;
      case cpu_mnPER:
        read2();
        line("cpu_idle(cpu);");
        line("cpu_pushWord(cpu, " + hx(v & 0xFFFF) + ", true);");
        return;
      case cpu_mnREP:
      case cpu_mnSEP:
        line(fetch(1));
        // The check comes before the flags change, so it still runs under the old
        // interrupt-disable flag.
        line("cpu_checkInt(cpu);");
        // The mask is a constant in the generated code, which is why immCompiled counts this
        // operand as guarded.
        line(in.mn == cpu_mnREP ? "cpu_setFlags(cpu, cpu_getFlags(cpu) & ~" + hx(v & 0xFF) + ");"
                                : "cpu_setFlags(cpu, cpu_getFlags(cpu) | " + hx(v & 0xFF) + ");");
        line("cpu_idle(cpu);");
        return;
      case cpu_mnXBA:
        line("cpu->a = uint16_t(cpu->a >> 8 | cpu->a << 8);");
        // Z and N come from the new low byte, whatever the accumulator's width.
        line("cpu_setZN(cpu, cpu->a, true);");
        line("cpu_idle(cpu);");
        line("cpu_checkInt(cpu);");
        line("cpu_idle(cpu);");
        return;
      case cpu_mnWDM:
        line("cpu_checkInt(cpu);");
        line(fetch(1));
        return;
      case cpu_mnMVN:
      case cpu_mnMVP:
        // Passes the source bank, the destination bank, the step and the instruction's own
        // address. The address is needed because pc already points past the instruction, and an
        // unfinished move has to come back to it.
        line("rc_blockMove(cpu, " + FA + ", " + hx(v >> 8 & 0xFF) + ", " + hx(v & 0xFF) + ", " +
             (in.mn == cpu_mnMVN ? "1" : "-1") + ", " + hx(in.addr) + ");");
        return;
      default:
        break;
    }
    if (info.kind == cpu_kindImplied) {
      line("cpu_adrImp(cpu);");
      switch (in.mn) {
        case cpu_mnCLC: line("cpu->c = false;"); break;
        case cpu_mnSEC: line("cpu->c = true;"); break;
        case cpu_mnCLI: line("cpu->i = false;"); break;
        case cpu_mnSEI: line("cpu->i = true;"); break;
        case cpu_mnCLV: line("cpu->v = false;"); break;
        case cpu_mnCLD: line("cpu->d = false;"); break;
        case cpu_mnSED: line("cpu->d = true;"); break;
        case cpu_mnNOP: break;
        case cpu_mnASL: case cpu_mnLSR: case cpu_mnROL: case cpu_mnROR: case cpu_mnINC: case cpu_mnDEC:
          // The accumulator forms have names of their own, with an A at the end, such as rc_aslA
          // for ASL.
          line("rc_" + name + "A(cpu);");
          break;
        default:
          // The helper's name is the mnemonic in lower case, so a new implied instruction needs a
          // matching rc_ function or the generated page won't compile.
          line("rc_" + name + "(cpu);");
          break;
      }
      return;
    }
    if (in.am == cpu_modeImm) {
      bool wide = immWide(in, m);
      // Immediate BIT changes Z alone, while the memory forms also set N and V, so it is written
      // out here instead of going through opCall.
      if (in.mn == cpu_mnBIT) {
        if (wide) {
          line(fetch(1));
          line("cpu_checkInt(cpu);");
          line(fetch(2));
          line("cpu->z = (cpu->a & " + hx(v & 0xFFFF) + ") == 0;");
        } else {
          line("cpu_checkInt(cpu);");
          line(fetch(1));
          line("cpu->z = (cpu->a & " + hx(v & 0xFF) + ") == 0;");
        }
        return;
      }
      // Passes the operand's addresses, not its value, so the helper reads the immediate from the
      // bus. An 8-bit operand has no second byte, and 0 fills that argument.
      line(opCall(in, m) + "(cpu, " + FA + ", " + (wide ? FA1 : std::string("0")) + ");");
      return;
    }
    if (isData(in.am)) {
      line("{");
      line("  uint32_t lo;");
      std::string w = takesWriteFlag(in.am) ? (info.writeFlag ? ", true" : ", false") : "";
      // The low byte's address comes back through lo and the high byte's as the result, so each
      // helper can apply its own wrapping between the two.
      line("  uint32_t hi = " + std::string(adrHelper(in.am)) + "(cpu, " + FA + ", " + hx(v) + ", &lo" + w + ");");
      line("  " + opCall(in, m) + "(cpu, lo, hi);");
      line("}");
      return;
    }
    // An instruction that no case handles stops the build of the generated page instead of
    // silently doing nothing.
    line("#error unhandled instruction " + in.text);
  }

  // What follows the count: the exit test and the successor.
  void successor(const Insn& in, int m) {
    const Page& pg = p();
    // Kept in 32 bits on purpose. A two-byte instruction at 0xfffe gives 0x10000, beyond the page
    // end 0xffff; wrapped to 0x0000 it would pass the test below.
    uint32_t nextLinear = uint32_t(in.addr) + uint32_t(insnLength(in, m));
    uint32_t pageEnd = uint32_t(pg.start) + 0x3FF;
    bool nextIn = nextLinear <= pageEnd;
    uint16_t next = uint16_t(nextLinear);
    // Emitted ahead of every exit, so a body is counted whichever way control leaves it. Each path
    // after this ends in a return or a goto, and no body falls into the next one's case.
    line("rc_icount++;");
    if (endsRun(in)) {
      line("return true;");
      return;
    }
    if (isJump(in)) {
      uint16_t t = branchTarget(in);
      // A jump stays in the page function if its target has a body here in the same mode.
      // Otherwise pc is already set and the page returns.
      if (has(m, t)) {
        line(exitTest);
        line(cont(m, t));
      } else {
        line("return true;");
      }
      return;
    }
    if (isBranch(in)) {
      if (!nextIn) {  // the operand byte is the page's last byte
        line("return true;");
        return;
      }
      uint16_t t = branchTarget(in);
      line(exitTest);
      if (in.mn == cpu_mnBRA) {
        line(has(m, t) ? cont(m, t) : "return true;");
        return;
      }
      // The generated code learns from pc whether the branch was taken. A branch to the very next
      // instruction has one destination either way and needs no comparison.
      if (t != next && has(m, t)) {
        line("if (cpu->pc == " + hx(t) + ") {");
        line("  if (__builtin_expect(rc_off[" + std::to_string(pm.index.at(keyOf(m, t))) + "], 0)) return true;");
        line("  goto " + label(m, t) + ";");
        line("}");
      } else if (t != next) {
        line("if (cpu->pc == " + hx(t) + ") return true;");
      }
      line(has(m, next) ? cont(m, next) : "return true;");
      return;
    }
    if (changesMode(in)) {
      // The expected mode after the instruction, for example 2 after REP #0x20 in mode 3; a
      // negative result can't be followed, so the page returns.
      int s = successorMode(in, m);
      if (!nextIn || s < 0 || !has(s, next)) {
        line("return true;");
        return;
      }
      line(exitTest);
      // Bodies are built for fixed register widths, so the real flags are compared with the
      // expected mode before going on; a mismatch leaves the page with pc at the next instruction.
      line("if (rc_mode(cpu) != " + std::to_string(s) + ") return true;");
      line(cont(s, next));
      return;
    }
    if (in.mn == cpu_mnMVN || in.mn == cpu_mnMVP) {
      line(exitTest);
      // While bytes remain, pc is back at the instruction and the body repeats. The exit test
      // above runs between rounds, so a long move can be interrupted.
      line("if (cpu->pc == " + hx(in.addr) + ") goto " + label(m, in.addr) + ";");
      line(nextIn && has(m, next) ? cont(m, next) : "return true;");
      return;
    }
    if (!nextIn || !has(m, next)) {
      line("return true;");
      return;
    }
    line(exitTest);
    line(cont(m, next));
  }
};

// Successor keys, so that only real targets get labels.
void collectLabels(PageModel& pm) {
  // Has to follow the same cases as Emitter::successor(). A target missed here leaves a goto
  // without its label, and the page won't compile.
  const Page& pg = *pm.page;
  auto add = [&](int mode, uint32_t addr) {
    if (addr <= 0xFFFF && inPage(pg, uint32_t(pg.bank) << 16 | addr) && pm.index.count(keyOf(mode, uint16_t(addr))))
      pm.labelled.insert(keyOf(mode, uint16_t(addr)));
  };
  for (auto [in, m] : pm.order) {
    uint32_t next = uint32_t(in->addr) + uint32_t(insnLength(*in, m));
    if (endsRun(*in)) continue;
    if (isJump(*in)) {
      add(m, branchTarget(*in));
      continue;
    }
    if (isBranch(*in)) {
      // A branch ending on the page's last byte is emitted as a plain return, so neither of its
      // targets needs a label.
      if (next > uint32_t(pg.start) + 0x3FF) continue;
      add(m, branchTarget(*in));
      if (in->mn != cpu_mnBRA) add(m, next);
      continue;
    }
    if (changesMode(*in)) {
      if (next <= uint32_t(pg.start) + 0x3FF && successorMode(*in, m) >= 0) add(successorMode(*in, m), next);
      continue;
    }
    // A block move jumps back to itself, so its own body is labelled wherever the next instruction
    // lies.
    if (in->mn == cpu_mnMVN || in->mn == cpu_mnMVP) pm.labelled.insert(keyOf(m, in->addr));
    if (next <= uint32_t(pg.start) + 0x3FF) add(m, next);
  }
}

// Leaves a file with identical contents untouched, which keeps its modification time and spares
// the build a recompile. Both streams are binary, so the comparison is byte for byte. On failure
// err is set and the result is false.
bool writeIfChanged(const fs::path& path, const std::string& text, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream old;
    old << in.rdbuf();
    if (old.str() == text) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    err = "can't write " + path.string();
    return false;
  }
  out << text;
  if (!out) {
    err = "can't write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

// A bank holds 64 pages of 1 KiB, so the number is the page's address divided by 0x400: bank 0xc0,
// page 0x20 gives 0xc0 * 64 + 0x20 = 0x3020. Page numbers must stay below 64 to keep names unique.
std::string chunkName(uint8_t bank, int page) {
  char b[24];
  snprintf(b, sizeof b, "rc_chunk_%04x", bank * 64 + page);
  return b;
}

bool emitAll(const std::vector<Page>& pagesIn, const std::string& outDir, const EmitOptions& opt, std::string& err) {
  std::vector<const Page*> pages;
  for (const Page& p : pagesIn) pages.push_back(&p);
  // Sorting by address makes the numbering independent of the order in which the caller lists the
  // pages.
  std::sort(pages.begin(), pages.end(), [](const Page* a, const Page* b) { return a->base() < b->base(); });

  // Global body numbering: pages by address, then mode, then address.
  std::vector<PageModel> models;
  int next = 0;
  for (const Page* p : pages) {
    PageModel pm;
    pm.page = p;
    pm.fn = chunkName(p->bank, p->pageIndex());
    pm.base = next;
    for (int m = 0; m < 4; m++)
      for (const Insn& in : p->insns)
        if ((in.modes >> m & 1) && !in.unknown) {  // `???`: no code, the page declines there
          // Recorded before the push, so the index equals the body's place in order. Each set bit
          // of modes makes a body of its own: an instruction with modes 0 and 3 gets two.
          pm.index[keyOf(m, in.addr)] = int(pm.order.size());
          pm.order.push_back({&in, m});
          next++;
        }
    // Runs after all bodies of the page are indexed, because branches may point forward.
    collectLabels(pm);
    models.push_back(std::move(pm));
  }

  std::error_code ec;
  // A failure here isn't reported by itself; it surfaces when the first file can't be opened.
  fs::create_directories(outDir, ec);
  const std::string nsOpen = opt.ns.empty() ? "" : "namespace " + opt.ns + " {\n\n";
  const std::string nsClose = opt.ns.empty() ? "" : "\n}  // namespace " + opt.ns + "\n";
  std::set<std::string> written;
  auto write = [&](const std::string& name, const std::string& text) {
    // Unchanged files are recorded too, or the clean-up at the end would delete them.
    written.insert(name);
    return writeIfChanged(fs::path(outDir) / name, text, err);
  };

  // One unit per page, so the build spreads over every core and a changed
  // listing recompiles its own page only: nothing in it depends on another
  // page (its bodies' switches are rc_off[i], i counted from the page's own
  // first body).
  for (const PageModel& pm : models) {
    const Page& p = *pm.page;
    std::ostringstream o;
    o << "// Generated by rcgen from " << p.name << "; edit the listing, not this file.\n"
      << "#include \"rc_helpers.h\"\n\n"
      << nsOpen;
    if (opt.trace) o << "extern void (*rc_traceHook)(Cpu* cpu, uint32_t adr, int mode);\n";
    o << "extern uint8_t* const " << pm.fn << "_off;\n";
    o << "\n// $" << hex(p.bank, 2) << ":" << hex(p.start, 4) << "-$" << hex(p.bank, 2) << ":" << hex(p.start + 0x3FF, 4)
      << " (" << p.name << ", " << pm.order.size() << " bodies)\n";
    o << "bool " << pm.fn << "(Cpu* cpu);\n";
    o << "bool " << pm.fn << "(Cpu* cpu) {\n";
    // Every access of the run through one span of the machine's bus; below,
    // cpu is the span's handle.
    const std::string base = hx(uint32_t(p.bank) << 16 | p.start);
    o << "  SnesSpanRun rc_run;\n";
    o << "  SnesSpan rc_span = snes_spanBegin(&rc_run, cpu, " << base << ");\n";
    // The inner block is needed because its cpu hides the parameter of the same name, which C++
    // doesn't allow in the function's outermost scope.
    o << "  {\n";
    o << "  const RcBus<" << base << "> cpu{&rc_span};\n";
    o << "  [[maybe_unused]] const Snes* const rc_s = static_cast<const Snes*>(cpu->mem);\n";
    o << "  [[maybe_unused]] const bool rc_v0 = rc_s->inVblank;\n";
    o << "  [[maybe_unused]] const uint32_t rc_f0 = rc_s->frames;\n";
    o << "  [[maybe_unused]] const uint8_t* const rc_off = " << pm.fn << "_off;\n";
    // This expression must build the same number as keyOf(): mode in the upper half, pc in the
    // lower.
    o << "  switch (uint32_t(cpu->xf * 2 + cpu->mf) << 16 | cpu->pc) {\n";
    o << "    default:\n      return false;\n";
    Emitter e{pm, opt, o};
    for (auto [in, m] : pm.order) {
      uint32_t key = keyOf(m, in->addr);
      int li = pm.index.at(key);
      // Such a body has no case of its own, so it can't be entered from outside; another body's
      // goto reaches it.
      bool keyless = in->keyless >> m & 1;
      o << "    // $" << hex(in->addr, 4) << " m" << m << ": " << in->text << (keyless ? " (no case)" : "") << "\n";
      if (!keyless) {
        o << "    case " << hx(key) << ":\n";
        // Returns false because nothing has run yet; once a body has executed, the page returns
        // true.
        o << "      if (rc_off[" << li << "]) return false;\n";
      }
      // The label stands below the case's switch test, since cont() has already made that test
      // before its goto.
      if (pm.labelled.count(key)) o << "    " << e.label(m, in->addr) << ":\n";
      // The body's accesses go through a copy of the span: a helper that
      // the compiler leaves out of line takes the copy's address alone, so
      // that the page's span stays in registers (snes_bus.h).
      o << "    {\n";
      o << "      {\n      SnesSpan rc_body = rc_span;\n      const RcBus<" << base << "> cpu{&rc_body};\n";
      e.body(*in, m);
      // The span is copied back before successor() writes its lines: they lie outside this block
      // and use the page's own handle, which would otherwise miss what the body did.
      o << "      rc_span = rc_body;\n      }\n";
      e.successor(*in, m);
      o << "    }\n";
    }
    o << "  }\n";
    // Every return writes the span's time back first, from one place for
    // each result.
    std::string text = o.str();
    // Works on the finished text, so a return must be spelled exactly as "return true;" or "return
    // false;" to be redirected; any other spelling would skip rc_leave.
    for (const char* r : {"true", "false"}) {
      std::string from = std::string("return ") + r + ";", to = std::string("goto rc_") + r + ";";
      for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    }
    // These labels stay inside the inner block, so rc_leave gets the span's handle and not the
    // plain pointer. The attribute quiets the warning in a page that has no jump to one of them.
    text += "  rc_true: __attribute__((unused));\n  return rc_leave(cpu, true);\n";
    text += "  rc_false: __attribute__((unused));\n  return rc_leave(cpu, false);\n";
    text += "  }\n}\n" + nsClose;
    if (!write("bank_" + hex(p.bank, 2) + "_" + hex(p.start, 4) + ".cpp", text)) return false;
  }

  // Per bank: the pages' declarations and the bank's page table.
  std::map<int, std::vector<const PageModel*>> byBank;
  for (const PageModel& pm : models) byBank[pm.page->bank].push_back(&pm);
  for (auto& [bank, list] : byBank) {
    std::ostringstream o;
    std::string b2 = hex(uint32_t(bank), 2);
    o << "// Generated by rcgen from " << b2 << "/*.s: the page table of bank $" << b2
      << "; the pages are in bank_" << b2 << "_XXXX.cpp.\n"
      << "#include \"rc_rt.h\"\n\n"
      << nsOpen;
    for (const PageModel* pm : list) o << "bool " << pm->fn << "(Cpu* cpu);\n";
    // The extern declaration is needed because a const at namespace scope has internal linkage in
    // C++, and table.cpp couldn't refer to it.
    o << "\nextern const RcChunkFn rc_bank_" << b2 << "[64];\n";
    o << "const RcChunkFn rc_bank_" << b2 << "[64] = {\n";
    for (int pg = 0; pg < 64; pg++) {
      // Pages without a listing keep a null entry.
      std::string fn = "nullptr";
      for (const PageModel* pm : list)
        if (pm->page->pageIndex() == pg) fn = pm->fn;
      o << "    " << fn << ",  // $" << hex(uint32_t(pg) << 10, 4) << "\n";
    }
    o << "};\n" << nsClose;
    if (!write("bank_" + b2 + ".cpp", o.str())) return false;
  }

  // table.cpp
  std::ostringstream t;
  t << "// Generated by rcgen: the dispatch tables and the bodies' image bytes.\n"
    << "#include <cstdint>\n\n#include \"rc_rt.h\"\n\n";
  if (!opt.ns.empty()) {
    t << "namespace " << opt.ns << " {\n\n"
      << "extern const RcChunkFn* const rc_banks[256];\nextern const int32_t rc_insn_count;\n"
      << "extern const RcBodyBytes rc_bodyBytes[];\nextern uint8_t rc_bodyOff[];\n"
      << "extern void (*rc_traceHook)(Cpu* cpu, uint32_t adr, int mode);\n\n";
  } else {
    t << "extern void (*rc_traceHook)(Cpu* cpu, uint32_t adr, int mode);\n\n";
  }
  for (auto& [bank, list] : byBank) t << "extern const RcChunkFn rc_bank_" << hex(uint32_t(bank), 2) << "[64];\n";
  t << "\nconst RcChunkFn* const rc_banks[256] = {\n";
  for (int b = 0; b < 256; b++)
    t << "    " << (byBank.count(b) ? "rc_bank_" + hex(uint32_t(b), 2) : std::string("nullptr")) << ",  // $"
      << hex(uint32_t(b), 2) << "\n";
  // Counts bodies, not instructions: one listed for two modes counts twice.
  t << "};\n\nconst int32_t rc_insn_count = " << next << ";\n\n";
  // C++ has no arrays of length zero, so an empty listing gets one filler row while rc_insn_count
  // stays 0.
  t << "const RcBodyBytes rc_bodyBytes[" << std::max(next, 1) << "] = {\n";
  for (const PageModel& pm : models) {
    // Walks models and order just as the numbering did, so row base + i describes the body behind
    // rc_off[i] of that page.
    for (auto [in, m] : pm.order) {
      RcBytes b = bodyBytes(*pm.page, *in, m);
      t << "    {" << hx(uint32_t(pm.page->bank) << 16 | in->addr) << ", " << m << ", " << b.length << ", " << hx(b.mask)
        << ", {";
      for (int i = 0; i < 4; i++) t << (i ? ", " : "") << hx(i < b.length ? b.bytes[i] : 0);
      t << "}},\n";
    }
  }
  if (next == 0) t << "    {0, 0, 0, 0, {0, 0, 0, 0}},\n";
  t << "};\n\nuint8_t rc_bodyOff[" << std::max(next, 1) << "];\n\n";
  t << "// Each page's switches: rc_bodyOff from its first body on.\n";
  for (const PageModel& pm : models) {
    t << "extern uint8_t* const " << pm.fn << "_off;\n";
    // Pages of 10 and 5 bodies get bases 0 and 10, so rc_off[2] in the second is rc_bodyOff[12].
    // Keeping the base here means a shift in numbering changes this file and not the page units.
    t << "uint8_t* const " << pm.fn << "_off = rc_bodyOff + " << pm.base << ";\n";
  }
  t << "\nvoid (*rc_traceHook)(Cpu* cpu, uint32_t adr, int mode) = nullptr;\n";
  if (!opt.ns.empty()) t << "\n}  // namespace " << opt.ns << "\n";
  if (!write("table.cpp", t.str())) return false;
  // Page units of pages no longer listed would only confuse a reader.
  for (const auto& f : fs::directory_iterator(outDir, ec)) {
    std::string n = f.path().filename().string();
    // Matches page units alone: bank_c0_8000.cpp has 16 characters with '_' at index 7, while
    // bank_c0.cpp has 11. The length test comes first because the index and substr depend on it.
    if (n.size() == 16 && n.rfind("bank_", 0) == 0 && n[7] == '_' && n.substr(12) == ".cpp" && !written.count(n))
      fs::remove(f.path(), ec);
  }
  return true;

}

}  // namespace rcgen
