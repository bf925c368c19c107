/*
 * Holds the constant facts about each 65816 opcode and derives instruction lengths and disassembly
 * text from them. Small constexpr builders fill the table, which is indexed directly by the opcode
 * byte. The length function takes an entry's mode and width, resolves the width with the caller's
 * mf and xf flags and adds the opcode byte to the operand length. The disassembler uses that
 * length to decide which operand bytes it may read, then picks the syntax by mode. There is no
 * mutable state, so the functions can be called in any order.
 */
#include "cpu_optable.h"

#include <cstdio>

namespace {

// Data width follows mf unless the entry says otherwise; the index register loads and compares
// pass WX. The false at the end means an indexed read takes its extra idle cycle only for a 16-bit
// index or a page cross.
constexpr CpuOpInfo rd(CpuMnemonic m, CpuMode md, CpuWidth w = cpu_widthM) { return {m, md, w, cpu_kindRead, false}; }
constexpr CpuOpInfo st(CpuMnemonic m, CpuMode md, CpuWidth w = cpu_widthM) { return {m, md, w, cpu_kindStore, false}; }
// For stores through abs,X, abs,Y and (dp),Y, such as $9D, where the extra idle cycle is
// unconditional. Stores through long,X or (sr,S),Y stay with st, because writeFlag does not
// concern those modes.
constexpr CpuOpInfo stw(CpuMnemonic m, CpuMode md) { return {m, md, cpu_widthM, cpu_kindStore, true}; }
constexpr CpuOpInfo rmw(CpuMnemonic m, CpuMode md) { return {m, md, cpu_widthM, cpu_kindRmw, false}; }
// The same unconditional idle cycle for read-modify-write; in the table only the abs,X forms need
// it.
constexpr CpuOpInfo rmww(CpuMnemonic m, CpuMode md) { return {m, md, cpu_widthM, cpu_kindRmw, true}; }
// Register transfers pass the width of their destination: TXA goes by mf, TAX by xf, and TXS is 16
// bits wide. Flag operations keep the default, no width.
constexpr CpuOpInfo imp(CpuMnemonic m, CpuWidth w = cpu_widthNone) { return {m, cpu_modeImp, w, cpu_kindImplied, false}; }
// Shifts, INC and DEC on the accumulator touch no data in memory, so they are classed as implied
// rather than read-modify-write.
constexpr CpuOpInfo acc(CpuMnemonic m) { return {m, cpu_modeAcc, cpu_widthM, cpu_kindImplied, false}; }
// Only the branches with an 8-bit displacement; BRL has a 16-bit one and is entered through sp.
constexpr CpuOpInfo br(CpuMnemonic m) { return {m, cpu_modeRel, cpu_widthNone, cpu_kindBranch, false}; }
// The width here is the size of the value pushed or pulled, or of the immediate byte. Jumps and
// returns have none.
constexpr CpuOpInfo sp(CpuMnemonic m, CpuMode md, CpuWidth w = cpu_widthNone) { return {m, md, w, cpu_kindSpecial, false}; }

constexpr CpuMode IMP = cpu_modeImp, IMM = cpu_modeImm, DP = cpu_modeDp, DPX = cpu_modeDpx, DPY = cpu_modeDpy,
                  IDP = cpu_modeIdp, IDX = cpu_modeIdx, IDY = cpu_modeIdy, IDL = cpu_modeIdl, ILY = cpu_modeIly,
                  SR = cpu_modeSr, ISY = cpu_modeIsy, ABS = cpu_modeAbs, ABX = cpu_modeAbx, ABY = cpu_modeAby,
                  ABL = cpu_modeAbl, ALX = cpu_modeAlx, IAB = cpu_modeIab, IAX = cpu_modeIax, IAL = cpu_modeIal,
                  RLL = cpu_modeRll, BLK = cpu_modeBlk;
constexpr CpuWidth W8 = cpu_width8, W16 = cpu_width16, WM = cpu_widthM, WX = cpu_widthX;

}  // namespace

// Position is the opcode: each block is one high digit, in four rows of four. $B6 is therefore
// block $B0, second row, third entry: LDX dp,Y. Dropping an entry would shift all later ones and
// still compile, with the last element zeroed, which reads as ADC without an operand.
const CpuOpInfo cpu_opTable[256] = {
    // $00
    sp(cpu_mnBRK, IMM, W8), rd(cpu_mnORA, IDX), sp(cpu_mnCOP, IMM, W8), rd(cpu_mnORA, SR),
    rmw(cpu_mnTSB, DP), rd(cpu_mnORA, DP), rmw(cpu_mnASL, DP), rd(cpu_mnORA, IDL),
    sp(cpu_mnPHP, IMP, W8), rd(cpu_mnORA, IMM), acc(cpu_mnASL), sp(cpu_mnPHD, IMP, W16),
    rmw(cpu_mnTSB, ABS), rd(cpu_mnORA, ABS), rmw(cpu_mnASL, ABS), rd(cpu_mnORA, ABL),
    // $10
    br(cpu_mnBPL), rd(cpu_mnORA, IDY), rd(cpu_mnORA, IDP), rd(cpu_mnORA, ISY),
    rmw(cpu_mnTRB, DP), rd(cpu_mnORA, DPX), rmw(cpu_mnASL, DPX), rd(cpu_mnORA, ILY),
    imp(cpu_mnCLC), rd(cpu_mnORA, ABY), acc(cpu_mnINC), imp(cpu_mnTCS, W16),
    rmw(cpu_mnTRB, ABS), rd(cpu_mnORA, ABX), rmww(cpu_mnASL, ABX), rd(cpu_mnORA, ALX),
    // $20
    sp(cpu_mnJSR, ABS), rd(cpu_mnAND, IDX), sp(cpu_mnJSL, ABL), rd(cpu_mnAND, SR),
    rd(cpu_mnBIT, DP), rd(cpu_mnAND, DP), rmw(cpu_mnROL, DP), rd(cpu_mnAND, IDL),
    sp(cpu_mnPLP, IMP, W8), rd(cpu_mnAND, IMM), acc(cpu_mnROL), sp(cpu_mnPLD, IMP, W16),
    rd(cpu_mnBIT, ABS), rd(cpu_mnAND, ABS), rmw(cpu_mnROL, ABS), rd(cpu_mnAND, ABL),
    // $30
    br(cpu_mnBMI), rd(cpu_mnAND, IDY), rd(cpu_mnAND, IDP), rd(cpu_mnAND, ISY),
    rd(cpu_mnBIT, DPX), rd(cpu_mnAND, DPX), rmw(cpu_mnROL, DPX), rd(cpu_mnAND, ILY),
    imp(cpu_mnSEC), rd(cpu_mnAND, ABY), acc(cpu_mnDEC), imp(cpu_mnTSC, W16),
    rd(cpu_mnBIT, ABX), rd(cpu_mnAND, ABX), rmww(cpu_mnROL, ABX), rd(cpu_mnAND, ALX),
    // $40
    sp(cpu_mnRTI, IMP), rd(cpu_mnEOR, IDX), sp(cpu_mnWDM, IMM, W8), rd(cpu_mnEOR, SR),
    sp(cpu_mnMVP, BLK), rd(cpu_mnEOR, DP), rmw(cpu_mnLSR, DP), rd(cpu_mnEOR, IDL),
    sp(cpu_mnPHA, IMP, WM), rd(cpu_mnEOR, IMM), acc(cpu_mnLSR), sp(cpu_mnPHK, IMP, W8),
    sp(cpu_mnJMP, ABS), rd(cpu_mnEOR, ABS), rmw(cpu_mnLSR, ABS), rd(cpu_mnEOR, ABL),
    // $50
    br(cpu_mnBVC), rd(cpu_mnEOR, IDY), rd(cpu_mnEOR, IDP), rd(cpu_mnEOR, ISY),
    sp(cpu_mnMVN, BLK), rd(cpu_mnEOR, DPX), rmw(cpu_mnLSR, DPX), rd(cpu_mnEOR, ILY),
    imp(cpu_mnCLI), rd(cpu_mnEOR, ABY), sp(cpu_mnPHY, IMP, WX), imp(cpu_mnTCD, W16),
    sp(cpu_mnJML, ABL), rd(cpu_mnEOR, ABX), rmww(cpu_mnLSR, ABX), rd(cpu_mnEOR, ALX),
    // $60
    sp(cpu_mnRTS, IMP), rd(cpu_mnADC, IDX), sp(cpu_mnPER, RLL, W16), rd(cpu_mnADC, SR),
    st(cpu_mnSTZ, DP), rd(cpu_mnADC, DP), rmw(cpu_mnROR, DP), rd(cpu_mnADC, IDL),
    sp(cpu_mnPLA, IMP, WM), rd(cpu_mnADC, IMM), acc(cpu_mnROR), sp(cpu_mnRTL, IMP),
    sp(cpu_mnJMP, IAB), rd(cpu_mnADC, ABS), rmw(cpu_mnROR, ABS), rd(cpu_mnADC, ABL),
    // $70
    br(cpu_mnBVS), rd(cpu_mnADC, IDY), rd(cpu_mnADC, IDP), rd(cpu_mnADC, ISY),
    st(cpu_mnSTZ, DPX), rd(cpu_mnADC, DPX), rmw(cpu_mnROR, DPX), rd(cpu_mnADC, ILY),
    imp(cpu_mnSEI), rd(cpu_mnADC, ABY), sp(cpu_mnPLY, IMP, WX), imp(cpu_mnTDC, W16),
    sp(cpu_mnJMP, IAX), rd(cpu_mnADC, ABX), rmww(cpu_mnROR, ABX), rd(cpu_mnADC, ALX),
    // $80
    br(cpu_mnBRA), st(cpu_mnSTA, IDX), sp(cpu_mnBRL, RLL), st(cpu_mnSTA, SR),
    st(cpu_mnSTY, DP, WX), st(cpu_mnSTA, DP), st(cpu_mnSTX, DP, WX), st(cpu_mnSTA, IDL),
    imp(cpu_mnDEY, WX), rd(cpu_mnBIT, IMM), imp(cpu_mnTXA, WM), sp(cpu_mnPHB, IMP, W8),
    st(cpu_mnSTY, ABS, WX), st(cpu_mnSTA, ABS), st(cpu_mnSTX, ABS, WX), st(cpu_mnSTA, ABL),
    // $90
    br(cpu_mnBCC), stw(cpu_mnSTA, IDY), st(cpu_mnSTA, IDP), st(cpu_mnSTA, ISY),
    st(cpu_mnSTY, DPX, WX), st(cpu_mnSTA, DPX), st(cpu_mnSTX, DPY, WX), st(cpu_mnSTA, ILY),
    imp(cpu_mnTYA, WM), stw(cpu_mnSTA, ABY), imp(cpu_mnTXS, W16), imp(cpu_mnTXY, WX),
    st(cpu_mnSTZ, ABS), stw(cpu_mnSTA, ABX), stw(cpu_mnSTZ, ABX), st(cpu_mnSTA, ALX),
    // $A0
    rd(cpu_mnLDY, IMM, WX), rd(cpu_mnLDA, IDX), rd(cpu_mnLDX, IMM, WX), rd(cpu_mnLDA, SR),
    rd(cpu_mnLDY, DP, WX), rd(cpu_mnLDA, DP), rd(cpu_mnLDX, DP, WX), rd(cpu_mnLDA, IDL),
    imp(cpu_mnTAY, WX), rd(cpu_mnLDA, IMM), imp(cpu_mnTAX, WX), sp(cpu_mnPLB, IMP, W8),
    rd(cpu_mnLDY, ABS, WX), rd(cpu_mnLDA, ABS), rd(cpu_mnLDX, ABS, WX), rd(cpu_mnLDA, ABL),
    // $B0
    br(cpu_mnBCS), rd(cpu_mnLDA, IDY), rd(cpu_mnLDA, IDP), rd(cpu_mnLDA, ISY),
    rd(cpu_mnLDY, DPX, WX), rd(cpu_mnLDA, DPX), rd(cpu_mnLDX, DPY, WX), rd(cpu_mnLDA, ILY),
    imp(cpu_mnCLV), rd(cpu_mnLDA, ABY), imp(cpu_mnTSX, WX), imp(cpu_mnTYX, WX),
    rd(cpu_mnLDY, ABX, WX), rd(cpu_mnLDA, ABX), rd(cpu_mnLDX, ABY, WX), rd(cpu_mnLDA, ALX),
    // $C0
    rd(cpu_mnCPY, IMM, WX), rd(cpu_mnCMP, IDX), sp(cpu_mnREP, IMM, W8), rd(cpu_mnCMP, SR),
    rd(cpu_mnCPY, DP, WX), rd(cpu_mnCMP, DP), rmw(cpu_mnDEC, DP), rd(cpu_mnCMP, IDL),
    imp(cpu_mnINY, WX), rd(cpu_mnCMP, IMM), imp(cpu_mnDEX, WX), sp(cpu_mnWAI, IMP),
    rd(cpu_mnCPY, ABS, WX), rd(cpu_mnCMP, ABS), rmw(cpu_mnDEC, ABS), rd(cpu_mnCMP, ABL),
    // $D0
    br(cpu_mnBNE), rd(cpu_mnCMP, IDY), rd(cpu_mnCMP, IDP), rd(cpu_mnCMP, ISY),
    sp(cpu_mnPEI, IDP, W16), rd(cpu_mnCMP, DPX), rmw(cpu_mnDEC, DPX), rd(cpu_mnCMP, ILY),
    imp(cpu_mnCLD), rd(cpu_mnCMP, ABY), sp(cpu_mnPHX, IMP, WX), sp(cpu_mnSTP, IMP),
    sp(cpu_mnJML, IAL), rd(cpu_mnCMP, ABX), rmww(cpu_mnDEC, ABX), rd(cpu_mnCMP, ALX),
    // $E0
    rd(cpu_mnCPX, IMM, WX), rd(cpu_mnSBC, IDX), sp(cpu_mnSEP, IMM, W8), rd(cpu_mnSBC, SR),
    rd(cpu_mnCPX, DP, WX), rd(cpu_mnSBC, DP), rmw(cpu_mnINC, DP), rd(cpu_mnSBC, IDL),
    imp(cpu_mnINX, WX), rd(cpu_mnSBC, IMM), imp(cpu_mnNOP), sp(cpu_mnXBA, IMP),
    rd(cpu_mnCPX, ABS, WX), rd(cpu_mnSBC, ABS), rmw(cpu_mnINC, ABS), rd(cpu_mnSBC, ABL),
    // $F0
    br(cpu_mnBEQ), rd(cpu_mnSBC, IDY), rd(cpu_mnSBC, IDP), rd(cpu_mnSBC, ISY),
    sp(cpu_mnPEA, ABS, W16), rd(cpu_mnSBC, DPX), rmw(cpu_mnINC, DPX), rd(cpu_mnSBC, ILY),
    imp(cpu_mnSED), rd(cpu_mnSBC, ABY), sp(cpu_mnPLX, IMP, WX), imp(cpu_mnXCE),
    sp(cpu_mnJSR, IAX), rd(cpu_mnSBC, ABX), rmww(cpu_mnINC, ABX), rd(cpu_mnSBC, ALX),
};

// Indexed by CpuMnemonic, so the order must match the enum exactly. A surplus name fails to
// compile, but a missing one leaves a null pointer at the end and a swapped pair goes unnoticed.
const char* const cpu_mnemonicNames[cpu_mnCount] = {
    "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRA", "BRK", "BRL", "BVC",
    "BVS", "CLC", "CLD", "CLI", "CLV", "CMP", "COP", "CPX", "CPY", "DEC", "DEX", "DEY", "EOR", "INC",
    "INX", "INY", "JML", "JMP", "JSL", "JSR", "LDA", "LDX", "LDY", "LSR", "MVN", "MVP", "NOP", "ORA",
    "PEA", "PEI", "PER", "PHA", "PHB", "PHD", "PHK", "PHP", "PHX", "PHY", "PLA", "PLB", "PLD", "PLP",
    "PLX", "PLY", "REP", "ROL", "ROR", "RTI", "RTL", "RTS", "SBC", "SEC", "SED", "SEI", "SEP", "STA",
    "STP", "STX", "STY", "STZ", "TAX", "TAY", "TCD", "TCS", "TDC", "TRB", "TSB", "TSC", "TSX", "TXA",
    "TXS", "TXY", "TYA", "TYX", "WAI", "WDM", "XBA", "XCE",
};

// Every mode is listed and there is no default, so a compiler with switch warnings on can report a
// mode added to the enum but not here.
int cpu_modeOperandLength(CpuMode mode, int immBytes) {
  switch (mode) {
    case cpu_modeImp:
    case cpu_modeAcc:
      return 0;
    case cpu_modeImm:
      return immBytes;
    // The indirect forms need one byte too, even [dp]: the pointer itself lies in memory, and the
    // instruction holds only its offset.
    case cpu_modeDp: case cpu_modeDpx: case cpu_modeDpy: case cpu_modeIdp: case cpu_modeIdx:
    case cpu_modeIdy: case cpu_modeIdl: case cpu_modeIly: case cpu_modeSr: case cpu_modeIsy:
    case cpu_modeRel:
      return 1;
    // A 16-bit address, pointer address or displacement, or the two bank bytes of a block move.
    case cpu_modeAbs: case cpu_modeAbx: case cpu_modeAby: case cpu_modeIab: case cpu_modeIax:
    case cpu_modeIal: case cpu_modeRll: case cpu_modeBlk:
      return 2;
    case cpu_modeAbl: case cpu_modeAlx:
      return 3;
    case cpu_modeCount:
      break;
  }
  // Reached for cpu_modeCount or a value outside the enum, neither of which occurs in the table.
  return 0;
}

// mf and xf must be the flags in force when the instruction runs, or decoding of the following
// bytes goes out of step. $A9 (LDA #) is 2 bytes with mf set and 3 with it clear; $A5 (LDA dp) is
// 2 either way.
int cpu_opLength(uint8_t opcode, bool mf, bool xf) {
  const CpuOpInfo& op = cpu_opTable[opcode];
  // Stands for the fixed-width immediates, which are all one byte: BRK, COP, WDM, REP and SEP. For
  // other modes the value is ignored.
  int immBytes = 1;
  if (op.width == cpu_widthM) immBytes = mf ? 1 : 2;
  if (op.width == cpu_widthX) immBytes = xf ? 1 : 2;
  return 1 + cpu_modeOperandLength(op.mode, immBytes);
}

// Returns the instruction's length, not the number of characters, so a caller can step to the next
// opcode with it. Text that does not fit in size is cut short by snprintf.
int cpu_disassemble(char* out, int size, uint32_t adr, const uint8_t* bytes, bool mf, bool xf) {
  const CpuOpInfo& op = cpu_opTable[bytes[0]];
  int length = cpu_opLength(bytes[0], mf, xf);
  const char* name = cpu_mnemonicNames[op.mnemonic];
  // Bytes beyond the instruction are taken as 0 without being read, so the last instruction in a
  // buffer causes no read past its end.
  unsigned b1 = length > 1 ? bytes[1] : 0, b2 = length > 2 ? bytes[2] : 0, b3 = length > 3 ? bytes[3] : 0;
  // Operands are little-endian: bytes $34 $12 $7E give w = $1234 and l = $7E1234.
  unsigned w = b1 | (b2 << 8), l = w | (b3 << 16);
  // Displacements count from the following instruction, and pc wraps inside its bank: a 2-byte
  // instruction at $01FFFE is followed by $010000, not $020000.
  uint32_t next = (adr & 0xFF0000) | ((adr + length) & 0xFFFF);
  switch (op.mode) {
    case cpu_modeImp: snprintf(out, size, "%s", name); break;
    case cpu_modeAcc: snprintf(out, size, "%s A", name); break;
    case cpu_modeImm:
      // Three bytes in all means a 16-bit immediate, which prints four digits, so the text shows
      // the width assumed.
      if (length == 3) {
        snprintf(out, size, "%s #$%04X", name, w);
      } else {
        snprintf(out, size, "%s #$%02X", name, b1);
      }
      break;
    case cpu_modeDp: snprintf(out, size, "%s $%02X", name, b1); break;
    case cpu_modeDpx: snprintf(out, size, "%s $%02X,X", name, b1); break;
    case cpu_modeDpy: snprintf(out, size, "%s $%02X,Y", name, b1); break;
    case cpu_modeIdp: snprintf(out, size, "%s ($%02X)", name, b1); break;
    case cpu_modeIdx: snprintf(out, size, "%s ($%02X,X)", name, b1); break;
    case cpu_modeIdy: snprintf(out, size, "%s ($%02X),Y", name, b1); break;
    // Square brackets mark a 24-bit pointer, parentheses a 16-bit one.
    case cpu_modeIdl: snprintf(out, size, "%s [$%02X]", name, b1); break;
    case cpu_modeIly: snprintf(out, size, "%s [$%02X],Y", name, b1); break;
    case cpu_modeSr: snprintf(out, size, "%s $%02X,S", name, b1); break;
    case cpu_modeIsy: snprintf(out, size, "%s ($%02X,S),Y", name, b1); break;
    case cpu_modeAbs: snprintf(out, size, "%s $%04X", name, w); break;
    case cpu_modeAbx: snprintf(out, size, "%s $%04X,X", name, w); break;
    case cpu_modeAby: snprintf(out, size, "%s $%04X,Y", name, w); break;
    case cpu_modeAbl: snprintf(out, size, "%s $%06X", name, l); break;
    case cpu_modeAlx: snprintf(out, size, "%s $%06X,X", name, l); break;
    case cpu_modeIab: snprintf(out, size, "%s ($%04X)", name, w); break;
    case cpu_modeIax: snprintf(out, size, "%s ($%04X,X)", name, w); break;
    case cpu_modeIal: snprintf(out, size, "%s [$%04X]", name, w); break;
    // The displacement is signed: at $8000, $10 gives $8002 + $10 = $8012, and $FE gives $8002 - 2
    // = $8000. The cast drops the bank and wraps the target within it.
    case cpu_modeRel: snprintf(out, size, "%s $%04X", name, unsigned(uint16_t(next + int8_t(b1)))); break;
    // No sign extension is needed, as the sum is cut to 16 bits: BRL at $8000 with $FFFD gives
    // $8003 + $FFFD = $8000.
    case cpu_modeRll: snprintf(out, size, "%s $%04X", name, unsigned(uint16_t(next + w))); break;
    // Operands are swapped against memory order: $54 $7F $7E prints as MVN $7E,$7F.
    case cpu_modeBlk: snprintf(out, size, "%s $%02X,$%02X", name, b2, b1); break;
    case cpu_modeCount: snprintf(out, size, "???"); break;
  }
  return length;
}
