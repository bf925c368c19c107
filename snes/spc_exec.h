#pragma once
// The SPC700 interpreter, built once for each bus it runs on. Bus gives
// three static functions, each one APU cycle:
//   uint8_t read(Spc*, uint16_t adr); void write(Spc*, uint16_t adr, uint8_t val);
//   void idle(Spc*, bool waiting);
// spc.cpp builds it over the handlers in Spc (spc_runOpcode); the sound unit
// builds it over its own bus, so that every bus cycle of an instruction
// inlines instead of calling through a pointer. The helpers are forced
// inline for the same reason: each case of execute becomes one straight run
// of bus cycles, its addressing mode and operation known, instead of calls
// through the mode and operation pointers that the shapes take.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "spc.h"

template <class Bus>
struct SpcExec {
  // ---- bus ----------------------------------------------------------------

  [[gnu::always_inline]] static inline uint8_t rd(Spc* s, uint16_t adr) {
    return Bus::read(s, adr);
  }
  [[gnu::always_inline]] static inline void wr(Spc* s, uint16_t adr, uint8_t val) {
    Bus::write(s, adr, val);
  }
  [[gnu::always_inline]] static inline void idl(Spc* s) { Bus::idle(s, false); }
  [[gnu::always_inline]] static inline uint8_t fetch(Spc* s) { return rd(s, s->pc++); }
  [[gnu::always_inline]] static inline uint16_t fetchWord(Spc* s) {
    uint8_t lo = fetch(s);
    return lo | fetch(s) << 8;
  }
  // a read at pc without advancing it; the value is discarded
  [[gnu::always_inline]] static inline void dummy(Spc* s) { rd(s, s->pc); }
  [[gnu::always_inline]] static inline uint16_t dp(Spc* s, uint8_t d) {
    return static_cast<uint16_t>(s->p << 8 | d);
  }

  [[gnu::always_inline]] static inline void push(Spc* s, uint8_t val) {
    wr(s, 0x100 | s->sp--, val);
  }
  [[gnu::always_inline]] static inline uint8_t pull(Spc* s) { return rd(s, 0x100 | ++s->sp); }
  [[gnu::always_inline]] static inline void pushWord(Spc* s, uint16_t val) {
    push(s, val >> 8);
    push(s, val & 0xFF);
  }
  [[gnu::always_inline]] static inline uint16_t pullWord(Spc* s) {
    uint8_t lo = pull(s);
    return lo | pull(s) << 8;
  }

  [[gnu::always_inline]] static inline void setZN(Spc* s, uint8_t val) {
    s->z = val == 0;
    s->n = val & 0x80;
  }
  [[gnu::always_inline]] static inline void setZN16(Spc* s, uint16_t val) {
    s->z = val == 0;
    s->n = val & 0x8000;
  }

  // ---- addressing: each returns the operand address -------------------------

  [[gnu::always_inline]] static inline uint16_t adrDp(Spc* s) { return dp(s, fetch(s)); }
  [[gnu::always_inline]] static inline uint16_t adrDpx(Spc* s) {
    uint8_t d = fetch(s);
    idl(s);
    return dp(s, d + s->x);
  }
  [[gnu::always_inline]] static inline uint16_t adrDpy(Spc* s) {
    uint8_t d = fetch(s);
    idl(s);
    return dp(s, d + s->y);
  }
  [[gnu::always_inline]] static inline uint16_t adrAbs(Spc* s) { return fetchWord(s); }
  [[gnu::always_inline]] static inline uint16_t adrAbsx(Spc* s) {
    uint16_t a = fetchWord(s);
    idl(s);
    return a + s->x;
  }
  [[gnu::always_inline]] static inline uint16_t adrAbsy(Spc* s) {
    uint16_t a = fetchWord(s);
    idl(s);
    return a + s->y;
  }
  [[gnu::always_inline]] static inline uint16_t adrIndx(Spc* s) {  // (X)
    dummy(s);
    return dp(s, s->x);
  }
  [[gnu::always_inline]] static inline uint16_t adrIdx(Spc* s) {  // [dp+X]
    uint8_t d = fetch(s);
    idl(s);
    uint8_t lo = rd(s, dp(s, d + s->x));
    uint8_t hi = rd(s, dp(s, d + s->x + 1));
    return lo | hi << 8;
  }
  [[gnu::always_inline]] static inline uint16_t adrIdy(Spc* s) {  // [dp]+Y
    uint8_t d = fetch(s);
    uint8_t lo = rd(s, dp(s, d));
    uint8_t hi = rd(s, dp(s, d + 1));
    idl(s);
    return static_cast<uint16_t>((lo | hi << 8) + s->y);
  }

  // ---- arithmetic -----------------------------------------------------------

  [[gnu::always_inline]] static inline uint8_t opOr(Spc* s, uint8_t a, uint8_t b) {
    uint8_t r = a | b;
    setZN(s, r);
    return r;
  }
  [[gnu::always_inline]] static inline uint8_t opAnd(Spc* s, uint8_t a, uint8_t b) {
    uint8_t r = a & b;
    setZN(s, r);
    return r;
  }
  [[gnu::always_inline]] static inline uint8_t opEor(Spc* s, uint8_t a, uint8_t b) {
    uint8_t r = a ^ b;
    setZN(s, r);
    return r;
  }
  [[gnu::always_inline]] static inline uint8_t opAdc(Spc* s, uint8_t a, uint8_t b) {
    int r = a + b + s->c;
    s->v = (~(a ^ b) & (a ^ r) & 0x80) != 0;
    s->h = (a & 0x0F) + (b & 0x0F) + s->c > 0x0F;
    s->c = r > 0xFF;
    setZN(s, r & 0xFF);
    return r & 0xFF;
  }
  [[gnu::always_inline]] static inline uint8_t opSbc(Spc* s, uint8_t a, uint8_t b) {
    return opAdc(s, a, b ^ 0xFF);
  }
  // compare: the destination keeps its value
  [[gnu::always_inline]] static inline uint8_t opCmp(Spc* s, uint8_t a, uint8_t b) {
    s->c = a >= b;
    setZN(s, static_cast<uint8_t>(a - b));
    return a;
  }

  [[gnu::always_inline]] static inline uint8_t opAsl(Spc* s, uint8_t v) {
    s->c = v & 0x80;
    v <<= 1;
    setZN(s, v);
    return v;
  }
  [[gnu::always_inline]] static inline uint8_t opLsr(Spc* s, uint8_t v) {
    s->c = v & 1;
    v >>= 1;
    setZN(s, v);
    return v;
  }
  [[gnu::always_inline]] static inline uint8_t opRol(Spc* s, uint8_t v) {
    bool c = s->c;
    s->c = v & 0x80;
    v = static_cast<uint8_t>(v << 1 | c);
    setZN(s, v);
    return v;
  }
  [[gnu::always_inline]] static inline uint8_t opRor(Spc* s, uint8_t v) {
    bool c = s->c;
    s->c = v & 1;
    v = static_cast<uint8_t>(v >> 1 | c << 7);
    setZN(s, v);
    return v;
  }
  [[gnu::always_inline]] static inline uint8_t opInc(Spc* s, uint8_t v) {
    setZN(s, ++v);
    return v;
  }
  [[gnu::always_inline]] static inline uint8_t opDec(Spc* s, uint8_t v) {
    setZN(s, --v);
    return v;
  }

  typedef uint8_t (*AluOp)(Spc*, uint8_t, uint8_t);
  typedef uint8_t (*RmwOp)(Spc*, uint8_t);
  typedef uint16_t (*AdrMode)(Spc*);

  // ---- instruction shapes ---------------------------------------------------

  // register <- register op memory
  [[gnu::always_inline]] static inline void aluReg(Spc* s, uint8_t* reg, AluOp op, AdrMode mode) {
    uint16_t adr = mode(s);
    *reg = op(s, *reg, rd(s, adr));
  }
  [[gnu::always_inline]] static inline void aluImm(Spc* s, uint8_t* reg, AluOp op) {
    *reg = op(s, *reg, fetch(s));
  }
  // destination memory op source value; compare idles instead of writing
  [[gnu::always_inline]] static inline void aluMem(Spc* s, uint16_t dst, uint8_t src, AluOp op) {
    uint8_t r = op(s, rd(s, dst), src);
    if (op == opCmp)
      idl(s);
    else
      wr(s, dst, r);
  }
  [[gnu::always_inline]] static inline void aluDpDp(Spc* s, AluOp op) {
    uint8_t src = rd(s, adrDp(s));
    aluMem(s, adrDp(s), src, op);
  }
  [[gnu::always_inline]] static inline void aluDpImm(Spc* s, AluOp op) {
    uint8_t src = fetch(s);
    aluMem(s, adrDp(s), src, op);
  }
  [[gnu::always_inline]] static inline void aluXY(Spc* s, AluOp op) {
    dummy(s);
    uint8_t src = rd(s, dp(s, s->y));
    aluMem(s, dp(s, s->x), src, op);
  }
  [[gnu::always_inline]] static inline void load(Spc* s, uint8_t* reg, AdrMode mode) {
    uint16_t adr = mode(s);
    *reg = rd(s, adr);
    setZN(s, *reg);
  }
  [[gnu::always_inline]] static inline void loadImm(Spc* s, uint8_t* reg) {
    *reg = fetch(s);
    setZN(s, *reg);
  }
  // stores read the destination first (a timer counter read there clears)
  [[gnu::always_inline]] static inline void store(Spc* s, uint8_t val, AdrMode mode) {
    uint16_t adr = mode(s);
    rd(s, adr);
    wr(s, adr, val);
  }
  [[gnu::always_inline]] static inline void rmw(Spc* s, RmwOp op, AdrMode mode) {
    uint16_t adr = mode(s);
    wr(s, adr, op(s, rd(s, adr)));
  }
  [[gnu::always_inline]] static inline void rmwReg(Spc* s, uint8_t* reg, RmwOp op) {
    dummy(s);
    *reg = op(s, *reg);
  }
  [[gnu::always_inline]] static inline void transfer(Spc* s, uint8_t* dst, uint8_t src) {
    dummy(s);
    *dst = src;
    setZN(s, src);
  }
  [[gnu::always_inline]] static inline void setFlag(Spc* s, bool* flag, bool val) {
    dummy(s);
    *flag = val;
  }

  [[gnu::always_inline]] static inline void branchTaken(Spc* s, uint8_t off) {
    idl(s);
    idl(s);
    s->pc += static_cast<int8_t>(off);
  }
  [[gnu::always_inline]] static inline void branch(Spc* s, bool taken) {
    uint8_t off = fetch(s);
    if (taken) branchTaken(s, off);
  }
  [[gnu::always_inline]] static inline void bbx(Spc* s, int bit, bool set) {
    uint8_t val = rd(s, adrDp(s));
    idl(s);
    uint8_t off = fetch(s);
    if (((val >> bit) & 1) == set) branchTaken(s, off);
  }
  [[gnu::always_inline]] static inline void cbne(Spc* s, AdrMode mode) {
    uint8_t val = rd(s, mode(s));
    idl(s);
    uint8_t off = fetch(s);
    if (s->a != val) branchTaken(s, off);
  }
  [[gnu::always_inline]] static inline void bitSet(Spc* s, int bit, bool set) {
    uint16_t adr = adrDp(s);
    uint8_t val = rd(s, adr);
    wr(s, adr, set ? val | 1 << bit : val & ~(1 << bit));
  }
  [[gnu::always_inline]] static inline void testSet(Spc* s, bool set) {  // TSET1 / TCLR1 !abs
    uint16_t adr = adrAbs(s);
    uint8_t val = rd(s, adr);
    rd(s, adr);
    setZN(s, static_cast<uint8_t>(s->a - val));
    wr(s, adr, set ? val | s->a : val & ~s->a);
  }

  // mem.bit: 13-bit address, bit number in the top three bits
  struct MemBit {
    uint16_t adr;
    int bit;
  };
  [[gnu::always_inline]] static inline MemBit adrMemBit(Spc* s) {
    uint16_t w = fetchWord(s);
    return {static_cast<uint16_t>(w & 0x1FFF), w >> 13};
  }
  [[gnu::always_inline]] static inline bool readBit(Spc* s, MemBit mb) {
    return (rd(s, mb.adr) >> mb.bit) & 1;
  }

  [[gnu::always_inline]] static inline void pushReg(Spc* s, uint8_t val) {
    dummy(s);
    push(s, val);
    idl(s);
  }
  [[gnu::always_inline]] static inline uint8_t popReg(Spc* s) {
    dummy(s);
    idl(s);
    return pull(s);
  }
  [[gnu::always_inline]] static inline void tcall(Spc* s, int n) {
    dummy(s);
    idl(s);
    pushWord(s, s->pc);
    idl(s);
    uint16_t vec = static_cast<uint16_t>(0xFFDE - 2 * n);
    uint8_t lo = rd(s, vec);
    s->pc = lo | rd(s, vec + 1) << 8;
  }

  // word operations on a direct-page word, high byte page-wrapped
  [[gnu::always_inline]] static inline uint16_t readDpWord(Spc* s, uint8_t d, bool idleBetween) {
    uint8_t lo = rd(s, dp(s, d));
    if (idleBetween) idl(s);
    return lo | rd(s, dp(s, d + 1)) << 8;
  }
  [[gnu::always_inline]] static inline void incDecWord(Spc* s, int delta) {
    uint8_t d = fetch(s);
    uint16_t val = rd(s, dp(s, d));
    val = static_cast<uint16_t>(val + delta);
    wr(s, dp(s, d), val & 0xFF);
    val = static_cast<uint16_t>(val + (rd(s, dp(s, d + 1)) << 8));
    wr(s, dp(s, d + 1), val >> 8);
    setZN16(s, val);
  }
  [[gnu::always_inline]] static inline void addWord(Spc* s, bool subtract) {
    uint8_t d = fetch(s);
    uint16_t w = readDpWord(s, d, true);
    uint16_t ya = static_cast<uint16_t>(s->y << 8 | s->a);
    uint16_t m = subtract ? static_cast<uint16_t>(~w) : w;
    int in = subtract ? 1 : 0;
    int r = ya + m + in;
    s->v = (~(ya ^ m) & (ya ^ r) & 0x8000) != 0;
    s->h = (ya & 0x0FFF) + (m & 0x0FFF) + in > 0x0FFF;
    s->c = r > 0xFFFF;
    setZN16(s, static_cast<uint16_t>(r));
    s->a = r & 0xFF;
    s->y = (r >> 8) & 0xFF;
  }

  [[gnu::always_inline]] static inline void div(Spc* s) {
    dummy(s);
    for (int k = 0; k < 10; k++) idl(s);
    s->h = (s->y & 0x0F) >= (s->x & 0x0F);
    // The divider's own shift-subtract loop: it yields quotient and remainder
    // in ordinary cases and the console's values on overflow and X = 0.
    uint32_t w = static_cast<uint32_t>(s->y << 8 | s->a);
    uint32_t sub = static_cast<uint32_t>(s->x) << 9;
    for (int k = 0; k < 9; k++) {
      w = ((w << 1) | (w >> 16)) & 0x1FFFF;
      if (w >= sub) w ^= 1;
      if (w & 1) w = (w - sub) & 0x1FFFF;
    }
    s->a = w & 0xFF;
    s->y = (w >> 9) & 0xFF;
    s->v = w & 0x100;
    setZN(s, s->a);
  }

  [[gnu::always_inline]] static inline void daa(Spc* s) {
    dummy(s);
    idl(s);
    if (s->a > 0x99 || s->c) {
      s->a += 0x60;
      s->c = true;
    }
    if ((s->a & 0x0F) > 9 || s->h) s->a += 6;
    setZN(s, s->a);
  }
  [[gnu::always_inline]] static inline void das(Spc* s) {
    dummy(s);
    idl(s);
    if (s->a > 0x99 || !s->c) {
      s->a -= 0x60;
      s->c = false;
    }
    if ((s->a & 0x0F) > 9 || !s->h) s->a -= 6;
    setZN(s, s->a);
  }

  // ---- step -----------------------------------------------------------------

  static void step(Spc* s) {
    if (s->resetWanted) {
      s->resetWanted = false;
      rd(s, s->pc);
      rd(s, s->pc);
      for (int k = 0; k < 3; k++) rd(s, 0x100 | s->sp--);
      idl(s);
      s->i = false;
      uint8_t lo = rd(s, 0xFFFE);
      s->pc = lo | rd(s, 0xFFFF) << 8;
      return;
    }
    if (s->stopped) {
      Bus::idle(s, true);
      return;
    }
    opTable[fetch(s)](s);
  }

  // One function per opcode, each the one case of the switch below: an
  // instruction saves only the registers its own case needs.
  typedef void (*OpFn)(Spc*);
  template <size_t... ops>
  static constexpr std::array<OpFn, 256> makeOpTable(std::index_sequence<ops...>) {
    return {&execute<ops>...};
  }
  static constexpr std::array<OpFn, 256> opTable = makeOpTable(std::make_index_sequence<256>());

  template <size_t opcode>
  static void execute(Spc* s) {
    constexpr uint8_t op = opcode;
    uint8_t* A = &s->a;
    uint8_t* X = &s->x;
    uint8_t* Y = &s->y;
    switch (op) {
      // clang-format off
      // ---- column 1: TCALL n; columns 2 and 3: SET1/CLR1 d.bit, BBS/BBC d.bit,rel
      case 0x01: case 0x11: case 0x21: case 0x31: case 0x41: case 0x51: case 0x61: case 0x71:
      case 0x81: case 0x91: case 0xA1: case 0xB1: case 0xC1: case 0xD1: case 0xE1: case 0xF1:
        tcall(s, op >> 4); break;
      case 0x02: case 0x22: case 0x42: case 0x62: case 0x82: case 0xA2: case 0xC2: case 0xE2:
        bitSet(s, op >> 5, true); break;
      case 0x12: case 0x32: case 0x52: case 0x72: case 0x92: case 0xB2: case 0xD2: case 0xF2:
        bitSet(s, op >> 5, false); break;
      case 0x03: case 0x23: case 0x43: case 0x63: case 0x83: case 0xA3: case 0xC3: case 0xE3:
        bbx(s, op >> 5, true); break;
      case 0x13: case 0x33: case 0x53: case 0x73: case 0x93: case 0xB3: case 0xD3: case 0xF3:
        bbx(s, op >> 5, false); break;

      // ---- row 0
      case 0x00: dummy(s); break;                                   // NOP
      case 0x04: aluReg(s, A, opOr, adrDp); break;                  // OR A,d
      case 0x05: aluReg(s, A, opOr, adrAbs); break;                 // OR A,!a
      case 0x06: aluReg(s, A, opOr, adrIndx); break;                // OR A,(X)
      case 0x07: aluReg(s, A, opOr, adrIdx); break;                 // OR A,[d+X]
      case 0x08: aluImm(s, A, opOr); break;                         // OR A,#i
      case 0x09: aluDpDp(s, opOr); break;                           // OR dd,ds
      case 0x0A: { MemBit mb = adrMemBit(s); bool b = readBit(s, mb); idl(s); s->c = s->c || b; break; }  // OR1 C,m.b
      case 0x0B: rmw(s, opAsl, adrDp); break;                       // ASL d
      case 0x0C: rmw(s, opAsl, adrAbs); break;                      // ASL !a
      case 0x0D: pushReg(s, spc_getFlags(s)); break;                // PUSH PSW
      case 0x0E: testSet(s, true); break;                           // TSET1 !a
      case 0x0F: {                                                  // BRK
        dummy(s); pushWord(s, s->pc); push(s, spc_getFlags(s)); idl(s);
        s->i = false; s->b = true;
        uint8_t lo = rd(s, 0xFFDE); s->pc = lo | rd(s, 0xFFDF) << 8; break;
      }
      // ---- row 1
      case 0x10: branch(s, !s->n); break;                           // BPL
      case 0x14: aluReg(s, A, opOr, adrDpx); break;                 // OR A,d+X
      case 0x15: aluReg(s, A, opOr, adrAbsx); break;                // OR A,!a+X
      case 0x16: aluReg(s, A, opOr, adrAbsy); break;                // OR A,!a+Y
      case 0x17: aluReg(s, A, opOr, adrIdy); break;                 // OR A,[d]+Y
      case 0x18: aluDpImm(s, opOr); break;                          // OR d,#i
      case 0x19: aluXY(s, opOr); break;                             // OR (X),(Y)
      case 0x1A: incDecWord(s, -1); break;                          // DECW d
      case 0x1B: rmw(s, opAsl, adrDpx); break;                      // ASL d+X
      case 0x1C: rmwReg(s, A, opAsl); break;                        // ASL A
      case 0x1D: rmwReg(s, X, opDec); break;                        // DEC X
      case 0x1E: aluReg(s, X, opCmp, adrAbs); break;                // CMP X,!a
      case 0x1F: {                                                  // JMP [!a+X]
        uint16_t a = static_cast<uint16_t>(fetchWord(s) + s->x); idl(s);
        uint8_t lo = rd(s, a); s->pc = lo | rd(s, a + 1) << 8; break;
      }
      // ---- row 2
      case 0x20: setFlag(s, &s->p, false); break;                   // CLRP
      case 0x24: aluReg(s, A, opAnd, adrDp); break;                 // AND A,d
      case 0x25: aluReg(s, A, opAnd, adrAbs); break;                // AND A,!a
      case 0x26: aluReg(s, A, opAnd, adrIndx); break;               // AND A,(X)
      case 0x27: aluReg(s, A, opAnd, adrIdx); break;                // AND A,[d+X]
      case 0x28: aluImm(s, A, opAnd); break;                        // AND A,#i
      case 0x29: aluDpDp(s, opAnd); break;                          // AND dd,ds
      case 0x2A: { MemBit mb = adrMemBit(s); bool b = readBit(s, mb); idl(s); s->c = s->c || !b; break; }  // OR1 C,/m.b
      case 0x2B: rmw(s, opRol, adrDp); break;                       // ROL d
      case 0x2C: rmw(s, opRol, adrAbs); break;                      // ROL !a
      case 0x2D: pushReg(s, s->a); break;                           // PUSH A
      case 0x2E: cbne(s, adrDp); break;                             // CBNE d,r
      case 0x2F: branch(s, true); break;                            // BRA
      // ---- row 3
      case 0x30: branch(s, s->n); break;                            // BMI
      case 0x34: aluReg(s, A, opAnd, adrDpx); break;                // AND A,d+X
      case 0x35: aluReg(s, A, opAnd, adrAbsx); break;               // AND A,!a+X
      case 0x36: aluReg(s, A, opAnd, adrAbsy); break;               // AND A,!a+Y
      case 0x37: aluReg(s, A, opAnd, adrIdy); break;                // AND A,[d]+Y
      case 0x38: aluDpImm(s, opAnd); break;                         // AND d,#i
      case 0x39: aluXY(s, opAnd); break;                            // AND (X),(Y)
      case 0x3A: incDecWord(s, 1); break;                           // INCW d
      case 0x3B: rmw(s, opRol, adrDpx); break;                      // ROL d+X
      case 0x3C: rmwReg(s, A, opRol); break;                        // ROL A
      case 0x3D: rmwReg(s, X, opInc); break;                        // INC X
      case 0x3E: aluReg(s, X, opCmp, adrDp); break;                 // CMP X,d
      case 0x3F: {                                                  // CALL !a
        uint16_t a = fetchWord(s); idl(s); pushWord(s, s->pc); idl(s); idl(s);
        s->pc = a; break;
      }
      // ---- row 4
      case 0x40: setFlag(s, &s->p, true); break;                    // SETP
      case 0x44: aluReg(s, A, opEor, adrDp); break;                 // EOR A,d
      case 0x45: aluReg(s, A, opEor, adrAbs); break;                // EOR A,!a
      case 0x46: aluReg(s, A, opEor, adrIndx); break;               // EOR A,(X)
      case 0x47: aluReg(s, A, opEor, adrIdx); break;                // EOR A,[d+X]
      case 0x48: aluImm(s, A, opEor); break;                        // EOR A,#i
      case 0x49: aluDpDp(s, opEor); break;                          // EOR dd,ds
      case 0x4A: { MemBit mb = adrMemBit(s); bool b = readBit(s, mb); s->c = s->c && b; break; }   // AND1 C,m.b
      case 0x4B: rmw(s, opLsr, adrDp); break;                       // LSR d
      case 0x4C: rmw(s, opLsr, adrAbs); break;                      // LSR !a
      case 0x4D: pushReg(s, s->x); break;                           // PUSH X
      case 0x4E: testSet(s, false); break;                          // TCLR1 !a
      case 0x4F: {                                                  // PCALL u
        uint8_t u = fetch(s); idl(s); pushWord(s, s->pc); idl(s);
        s->pc = 0xFF00 | u; break;
      }
      // ---- row 5
      case 0x50: branch(s, !s->v); break;                           // BVC
      case 0x54: aluReg(s, A, opEor, adrDpx); break;                // EOR A,d+X
      case 0x55: aluReg(s, A, opEor, adrAbsx); break;               // EOR A,!a+X
      case 0x56: aluReg(s, A, opEor, adrAbsy); break;               // EOR A,!a+Y
      case 0x57: aluReg(s, A, opEor, adrIdy); break;                // EOR A,[d]+Y
      case 0x58: aluDpImm(s, opEor); break;                         // EOR d,#i
      case 0x59: aluXY(s, opEor); break;                            // EOR (X),(Y)
      case 0x5A: {                                                  // CMPW YA,d
        uint8_t d = fetch(s); uint16_t w = readDpWord(s, d, false);
        uint16_t ya = static_cast<uint16_t>(s->y << 8 | s->a);
        s->c = ya >= w; setZN16(s, static_cast<uint16_t>(ya - w)); break;
      }
      case 0x5B: rmw(s, opLsr, adrDpx); break;                      // LSR d+X
      case 0x5C: rmwReg(s, A, opLsr); break;                        // LSR A
      case 0x5D: transfer(s, X, s->a); break;                       // MOV X,A
      case 0x5E: aluReg(s, Y, opCmp, adrAbs); break;                // CMP Y,!a
      case 0x5F: s->pc = fetchWord(s); break;                       // JMP !a
      // ---- row 6
      case 0x60: setFlag(s, &s->c, false); break;                   // CLRC
      case 0x64: aluReg(s, A, opCmp, adrDp); break;                 // CMP A,d
      case 0x65: aluReg(s, A, opCmp, adrAbs); break;                // CMP A,!a
      case 0x66: aluReg(s, A, opCmp, adrIndx); break;               // CMP A,(X)
      case 0x67: aluReg(s, A, opCmp, adrIdx); break;                // CMP A,[d+X]
      case 0x68: aluImm(s, A, opCmp); break;                        // CMP A,#i
      case 0x69: aluDpDp(s, opCmp); break;                          // CMP dd,ds
      case 0x6A: { MemBit mb = adrMemBit(s); bool b = readBit(s, mb); s->c = s->c && !b; break; }  // AND1 C,/m.b
      case 0x6B: rmw(s, opRor, adrDp); break;                       // ROR d
      case 0x6C: rmw(s, opRor, adrAbs); break;                      // ROR !a
      case 0x6D: pushReg(s, s->y); break;                           // PUSH Y
      case 0x6E: {                                                  // DBNZ d,r
        uint16_t a = adrDp(s); uint8_t v = static_cast<uint8_t>(rd(s, a) - 1); wr(s, a, v);
        branch(s, v != 0); break;
      }
      case 0x6F: dummy(s); idl(s); s->pc = pullWord(s); break;      // RET
      // ---- row 7
      case 0x70: branch(s, s->v); break;                            // BVS
      case 0x74: aluReg(s, A, opCmp, adrDpx); break;                // CMP A,d+X
      case 0x75: aluReg(s, A, opCmp, adrAbsx); break;               // CMP A,!a+X
      case 0x76: aluReg(s, A, opCmp, adrAbsy); break;               // CMP A,!a+Y
      case 0x77: aluReg(s, A, opCmp, adrIdy); break;                // CMP A,[d]+Y
      case 0x78: aluDpImm(s, opCmp); break;                         // CMP d,#i
      case 0x79: aluXY(s, opCmp); break;                            // CMP (X),(Y)
      case 0x7A: addWord(s, false); break;                          // ADDW YA,d
      case 0x7B: rmw(s, opRor, adrDpx); break;                      // ROR d+X
      case 0x7C: rmwReg(s, A, opRor); break;                        // ROR A
      case 0x7D: transfer(s, A, s->x); break;                       // MOV A,X
      case 0x7E: aluReg(s, Y, opCmp, adrDp); break;                 // CMP Y,d
      case 0x7F: dummy(s); idl(s); spc_setFlags(s, pull(s)); s->pc = pullWord(s); break;  // RETI
      // ---- row 8
      case 0x80: setFlag(s, &s->c, true); break;                    // SETC
      case 0x84: aluReg(s, A, opAdc, adrDp); break;                 // ADC A,d
      case 0x85: aluReg(s, A, opAdc, adrAbs); break;                // ADC A,!a
      case 0x86: aluReg(s, A, opAdc, adrIndx); break;               // ADC A,(X)
      case 0x87: aluReg(s, A, opAdc, adrIdx); break;                // ADC A,[d+X]
      case 0x88: aluImm(s, A, opAdc); break;                        // ADC A,#i
      case 0x89: aluDpDp(s, opAdc); break;                          // ADC dd,ds
      case 0x8A: { MemBit mb = adrMemBit(s); bool b = readBit(s, mb); idl(s); s->c = s->c != b; break; }  // EOR1 C,m.b
      case 0x8B: rmw(s, opDec, adrDp); break;                       // DEC d
      case 0x8C: rmw(s, opDec, adrAbs); break;                      // DEC !a
      case 0x8D: loadImm(s, Y); break;                              // MOV Y,#i
      case 0x8E: spc_setFlags(s, popReg(s)); break;                 // POP PSW
      case 0x8F: { uint8_t v = fetch(s); uint16_t a = adrDp(s); rd(s, a); wr(s, a, v); break; }  // MOV d,#i
      // ---- row 9
      case 0x90: branch(s, !s->c); break;                           // BCC
      case 0x94: aluReg(s, A, opAdc, adrDpx); break;                // ADC A,d+X
      case 0x95: aluReg(s, A, opAdc, adrAbsx); break;               // ADC A,!a+X
      case 0x96: aluReg(s, A, opAdc, adrAbsy); break;               // ADC A,!a+Y
      case 0x97: aluReg(s, A, opAdc, adrIdy); break;                // ADC A,[d]+Y
      case 0x98: aluDpImm(s, opAdc); break;                         // ADC d,#i
      case 0x99: aluXY(s, opAdc); break;                            // ADC (X),(Y)
      case 0x9A: addWord(s, true); break;                           // SUBW YA,d
      case 0x9B: rmw(s, opDec, adrDpx); break;                      // DEC d+X
      case 0x9C: rmwReg(s, A, opDec); break;                        // DEC A
      case 0x9D: transfer(s, X, s->sp); break;                      // MOV X,SP
      case 0x9E: div(s); break;                                     // DIV YA,X
      case 0x9F: {                                                  // XCN
        dummy(s); idl(s); idl(s); idl(s);
        s->a = static_cast<uint8_t>(s->a >> 4 | s->a << 4); setZN(s, s->a); break;
      }
      // ---- row A
      case 0xA0: dummy(s); idl(s); s->i = true; break;              // EI
      case 0xA4: aluReg(s, A, opSbc, adrDp); break;                 // SBC A,d
      case 0xA5: aluReg(s, A, opSbc, adrAbs); break;                // SBC A,!a
      case 0xA6: aluReg(s, A, opSbc, adrIndx); break;               // SBC A,(X)
      case 0xA7: aluReg(s, A, opSbc, adrIdx); break;                // SBC A,[d+X]
      case 0xA8: aluImm(s, A, opSbc); break;                        // SBC A,#i
      case 0xA9: aluDpDp(s, opSbc); break;                          // SBC dd,ds
      case 0xAA: { MemBit mb = adrMemBit(s); s->c = readBit(s, mb); break; }                    // MOV1 C,m.b
      case 0xAB: rmw(s, opInc, adrDp); break;                       // INC d
      case 0xAC: rmw(s, opInc, adrAbs); break;                      // INC !a
      case 0xAD: aluImm(s, Y, opCmp); break;                        // CMP Y,#i
      case 0xAE: s->a = popReg(s); break;                           // POP A
      case 0xAF: dummy(s); idl(s); wr(s, dp(s, s->x++), s->a); break;  // MOV (X)+,A
      // ---- row B
      case 0xB0: branch(s, s->c); break;                            // BCS
      case 0xB4: aluReg(s, A, opSbc, adrDpx); break;                // SBC A,d+X
      case 0xB5: aluReg(s, A, opSbc, adrAbsx); break;               // SBC A,!a+X
      case 0xB6: aluReg(s, A, opSbc, adrAbsy); break;               // SBC A,!a+Y
      case 0xB7: aluReg(s, A, opSbc, adrIdy); break;                // SBC A,[d]+Y
      case 0xB8: aluDpImm(s, opSbc); break;                         // SBC d,#i
      case 0xB9: aluXY(s, opSbc); break;                            // SBC (X),(Y)
      case 0xBA: {                                                  // MOVW YA,d
        uint16_t w = readDpWord(s, fetch(s), true);
        s->a = w & 0xFF; s->y = w >> 8; setZN16(s, w); break;
      }
      case 0xBB: rmw(s, opInc, adrDpx); break;                      // INC d+X
      case 0xBC: rmwReg(s, A, opInc); break;                        // INC A
      case 0xBD: dummy(s); s->sp = s->x; break;                     // MOV SP,X
      case 0xBE: das(s); break;                                     // DAS
      case 0xBF: {                                                  // MOV A,(X)+
        dummy(s); s->a = rd(s, dp(s, s->x++)); idl(s); setZN(s, s->a); break;
      }
      // ---- row C
      case 0xC0: dummy(s); idl(s); s->i = false; break;             // DI
      case 0xC4: store(s, s->a, adrDp); break;                      // MOV d,A
      case 0xC5: store(s, s->a, adrAbs); break;                     // MOV !a,A
      case 0xC6: store(s, s->a, adrIndx); break;                    // MOV (X),A
      case 0xC7: store(s, s->a, adrIdx); break;                     // MOV [d+X],A
      case 0xC8: aluImm(s, X, opCmp); break;                        // CMP X,#i
      case 0xC9: store(s, s->x, adrAbs); break;                     // MOV !a,X
      case 0xCA: {                                                  // MOV1 m.b,C
        MemBit mb = adrMemBit(s); uint8_t v = rd(s, mb.adr); idl(s);
        v = static_cast<uint8_t>((v & ~(1 << mb.bit)) | s->c << mb.bit); wr(s, mb.adr, v); break;
      }
      case 0xCB: store(s, s->y, adrDp); break;                      // MOV d,Y
      case 0xCC: store(s, s->y, adrAbs); break;                     // MOV !a,Y
      case 0xCD: loadImm(s, X); break;                              // MOV X,#i
      case 0xCE: s->x = popReg(s); break;                           // POP X
      case 0xCF: {                                                  // MUL YA
        dummy(s); for (int k = 0; k < 7; k++) idl(s);
        uint16_t r = static_cast<uint16_t>(s->y * s->a);
        s->a = r & 0xFF; s->y = r >> 8; setZN(s, s->y); break;
      }
      // ---- row D
      case 0xD0: branch(s, !s->z); break;                           // BNE
      case 0xD4: store(s, s->a, adrDpx); break;                     // MOV d+X,A
      case 0xD5: store(s, s->a, adrAbsx); break;                    // MOV !a+X,A
      case 0xD6: store(s, s->a, adrAbsy); break;                    // MOV !a+Y,A
      case 0xD7: store(s, s->a, adrIdy); break;                     // MOV [d]+Y,A
      case 0xD8: store(s, s->x, adrDp); break;                      // MOV d,X
      case 0xD9: store(s, s->x, adrDpy); break;                     // MOV d+Y,X
      case 0xDA: {                                                  // MOVW d,YA
        uint8_t d = fetch(s); rd(s, dp(s, d));
        wr(s, dp(s, d), s->a); wr(s, dp(s, d + 1), s->y); break;
      }
      case 0xDB: store(s, s->y, adrDpx); break;                     // MOV d+X,Y
      case 0xDC: rmwReg(s, Y, opDec); break;                        // DEC Y
      case 0xDD: transfer(s, A, s->y); break;                       // MOV A,Y
      case 0xDE: cbne(s, adrDpx); break;                            // CBNE d+X,r
      case 0xDF: daa(s); break;                                     // DAA
      // ---- row E
      case 0xE0: dummy(s); s->v = false; s->h = false; break;       // CLRV
      case 0xE4: load(s, A, adrDp); break;                          // MOV A,d
      case 0xE5: load(s, A, adrAbs); break;                         // MOV A,!a
      case 0xE6: load(s, A, adrIndx); break;                        // MOV A,(X)
      case 0xE7: load(s, A, adrIdx); break;                         // MOV A,[d+X]
      case 0xE8: loadImm(s, A); break;                              // MOV A,#i
      case 0xE9: load(s, X, adrAbs); break;                         // MOV X,!a
      case 0xEA: {                                                  // NOT1 m.b
        MemBit mb = adrMemBit(s); uint8_t v = rd(s, mb.adr);
        wr(s, mb.adr, static_cast<uint8_t>(v ^ (1 << mb.bit))); break;
      }
      case 0xEB: load(s, Y, adrDp); break;                          // MOV Y,d
      case 0xEC: load(s, Y, adrAbs); break;                         // MOV Y,!a
      case 0xED: dummy(s); idl(s); s->c = !s->c; break;             // NOTC
      case 0xEE: s->y = popReg(s); break;                           // POP Y
      case 0xEF: dummy(s); idl(s); s->stopped = true; break;        // SLEEP
      // ---- row F
      case 0xF0: branch(s, s->z); break;                            // BEQ
      case 0xF4: load(s, A, adrDpx); break;                         // MOV A,d+X
      case 0xF5: load(s, A, adrAbsx); break;                        // MOV A,!a+X
      case 0xF6: load(s, A, adrAbsy); break;                        // MOV A,!a+Y
      case 0xF7: load(s, A, adrIdy); break;                         // MOV A,[d]+Y
      case 0xF8: load(s, X, adrDp); break;                          // MOV X,d
      case 0xF9: load(s, X, adrDpy); break;                         // MOV X,d+Y
      case 0xFA: { uint8_t v = rd(s, adrDp(s)); wr(s, adrDp(s), v); break; }  // MOV dd,ds
      case 0xFB: load(s, Y, adrDpx); break;                         // MOV Y,d+X
      case 0xFC: rmwReg(s, Y, opInc); break;                        // INC Y
      case 0xFD: transfer(s, Y, s->a); break;                       // MOV Y,A
      case 0xFE: {                                                  // DBNZ Y,r
        dummy(s); idl(s); s->y--; branch(s, s->y != 0); break;
      }
      case 0xFF: dummy(s); idl(s); s->stopped = true; break;        // STOP
        // clang-format on
    }
  }
};
