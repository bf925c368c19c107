#pragma once
// The one table of 65816 opcode facts: mnemonic, addressing mode, which flag
// sets the operand width, and the bus-pattern class. The interpreter's tests,
// the page generator and the test assembler all read it; nothing else should
// keep its own copy of these facts.

#include <cstdint>

enum CpuMnemonic : uint8_t {
  cpu_mnADC, cpu_mnAND, cpu_mnASL, cpu_mnBCC, cpu_mnBCS, cpu_mnBEQ, cpu_mnBIT, cpu_mnBMI,
  cpu_mnBNE, cpu_mnBPL, cpu_mnBRA, cpu_mnBRK, cpu_mnBRL, cpu_mnBVC, cpu_mnBVS, cpu_mnCLC,
  cpu_mnCLD, cpu_mnCLI, cpu_mnCLV, cpu_mnCMP, cpu_mnCOP, cpu_mnCPX, cpu_mnCPY, cpu_mnDEC,
  cpu_mnDEX, cpu_mnDEY, cpu_mnEOR, cpu_mnINC, cpu_mnINX, cpu_mnINY, cpu_mnJML, cpu_mnJMP,
  cpu_mnJSL, cpu_mnJSR, cpu_mnLDA, cpu_mnLDX, cpu_mnLDY, cpu_mnLSR, cpu_mnMVN, cpu_mnMVP,
  cpu_mnNOP, cpu_mnORA, cpu_mnPEA, cpu_mnPEI, cpu_mnPER, cpu_mnPHA, cpu_mnPHB, cpu_mnPHD,
  cpu_mnPHK, cpu_mnPHP, cpu_mnPHX, cpu_mnPHY, cpu_mnPLA, cpu_mnPLB, cpu_mnPLD, cpu_mnPLP,
  cpu_mnPLX, cpu_mnPLY, cpu_mnREP, cpu_mnROL, cpu_mnROR, cpu_mnRTI, cpu_mnRTL, cpu_mnRTS,
  cpu_mnSBC, cpu_mnSEC, cpu_mnSED, cpu_mnSEI, cpu_mnSEP, cpu_mnSTA, cpu_mnSTP, cpu_mnSTX,
  cpu_mnSTY, cpu_mnSTZ, cpu_mnTAX, cpu_mnTAY, cpu_mnTCD, cpu_mnTCS, cpu_mnTDC, cpu_mnTRB,
  cpu_mnTSB, cpu_mnTSC, cpu_mnTSX, cpu_mnTXA, cpu_mnTXS, cpu_mnTXY, cpu_mnTYA, cpu_mnTYX,
  cpu_mnWAI, cpu_mnWDM, cpu_mnXBA, cpu_mnXCE,
  cpu_mnCount
};

// Operand syntax and length; the data-operand modes carry the names of the
// interpreter's addressing functions (cpu_adrDp ... cpu_adrAlx).
enum CpuMode : uint8_t {
  cpu_modeImp,  // implied: no operand
  cpu_modeAcc,  // accumulator: ASL A ...
  cpu_modeImm,  // #imm, 1 or 2 bytes by the entry's width
  cpu_modeDp,   // dp
  cpu_modeDpx,  // dp,X
  cpu_modeDpy,  // dp,Y
  cpu_modeIdp,  // (dp)
  cpu_modeIdx,  // (dp,X)
  cpu_modeIdy,  // (dp),Y
  cpu_modeIdl,  // [dp]
  cpu_modeIly,  // [dp],Y
  cpu_modeSr,   // sr,S
  cpu_modeIsy,  // (sr,S),Y
  cpu_modeAbs,  // abs (also JMP/JSR targets in bank k and PEA's word)
  cpu_modeAbx,  // abs,X
  cpu_modeAby,  // abs,Y
  cpu_modeAbl,  // long
  cpu_modeAlx,  // long,X
  cpu_modeIab,  // (abs)   JMP
  cpu_modeIax,  // (abs,X) JMP, JSR
  cpu_modeIal,  // [abs]   JML
  cpu_modeRel,  // 8-bit relative
  cpu_modeRll,  // 16-bit relative (BRL, PER)
  cpu_modeBlk,  // MVN/MVP: destination bank, source bank
  cpu_modeCount
};

// Which flag selects 8-bit width, for the operand (immediates) and the data.
enum CpuWidth : uint8_t {
  cpu_widthNone,  // no data width (jumps, flag ops, ...)
  cpu_width8,     // always one byte (REP, SEP, BRK, COP, WDM signature/mask; PHB, PLB ...)
  cpu_width16,    // always a word (PEA, PEI, PER, PHD, PLD ...)
  cpu_widthM,     // 8 bits when mf is set
  cpu_widthX,     // 8 bits when xf is set
};

// Bus-pattern class.
enum CpuKind : uint8_t {
  cpu_kindRead,     // addressing cycles, then poll before the last read
  cpu_kindStore,    // addressing cycles, then poll before the last write
  cpu_kindRmw,      // read(s), idle, write(s); 16-bit writes high first
  cpu_kindImplied,  // the one cpu_adrImp cycle, then a register change
  cpu_kindBranch,   // conditional branch or BRA
  cpu_kindSpecial,  // its own sequence (stack, jumps, block moves, ...)
};

struct CpuOpInfo {
  CpuMnemonic mnemonic;
  CpuMode mode;
  CpuWidth width;
  CpuKind kind;
  // Indexed abs,X / abs,Y / (dp),Y: the extra idle cycle is taken always
  // (stores and read-modify-writes), not only for 16-bit index or a page cross.
  bool writeFlag;
};

extern const CpuOpInfo cpu_opTable[256];
extern const char* const cpu_mnemonicNames[cpu_mnCount];  // "ADC" ...

// Bytes of the instruction including the opcode, for the given flag state.
int cpu_opLength(uint8_t opcode, bool mf, bool xf);
// Operand bytes of an addressing mode with the given data width in bytes
// (1 or 2, used only by cpu_modeImm).
int cpu_modeOperandLength(CpuMode mode, int immBytes);

// Writes one instruction in the data sheet's syntax ("LDA $12,X", "BNE $8012",
// "MVN $7E,$7F" with the source bank first, as the data sheet writes it,
// although the object code holds the destination bank first) and returns its
// length. adr is the 24-bit address of the opcode (for branch targets),
// bytes the opcode and at least cpu_opLength bytes after it.
int cpu_disassemble(char* out, int size, uint32_t adr, const uint8_t* bytes, bool mf, bool xf);
