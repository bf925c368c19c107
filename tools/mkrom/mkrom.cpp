#include "mkrom.h"

#include <cstring>
#include <map>
#include <string>

#include "crcforce.h"

namespace {

// A byte emitter with labels for the few branches and addresses the program
// needs. Code and data live in bank $00 at $8000-$FFFF (file offset = address).
struct Asm {
  std::vector<uint8_t>& rom;
  uint32_t pc;
  std::map<std::string, uint32_t> labels;
  struct Fix { uint32_t at; std::string label; int kind; };  // 1 rel8, 2 abs16
  std::vector<Fix> fixes;

  void b(std::initializer_list<int> bytes) {
    for (int v : bytes) rom[pc++] = (uint8_t)v;
  }
  void w(uint32_t v) { b({(int)(v & 0xFF), (int)((v >> 8) & 0xFF)}); }
  void label(const std::string& name) { labels[name] = pc; }
  void rel(int op, const std::string& target) {
    b({op, 0});
    fixes.push_back({pc - 1, target, 1});
  }
  void abs(int op, const std::string& target) {
    b({op});
    fixes.push_back({pc, target, 2});
    w(0);
  }
  void resolve() {
    for (const Fix& f : fixes) {
      uint32_t t = labels.at(f.label);
      if (f.kind == 1) rom[f.at] = (uint8_t)(int8_t)((int)t - (int)(f.at + 1));
      else rom[f.at] = (uint8_t)t, rom[f.at + 1] = (uint8_t)(t >> 8);
    }
  }
  // 8-bit accumulator store of an immediate to an absolute address.
  void set8(uint32_t addr, int value) {
    b({0xA9, value});
    b({0x8D}), w(addr);
  }
  // length bytes from one place of bank $00 to another: MVN with A = length
  // - 1, X = source, Y = destination; the accumulator is left 8 bits wide.
  void copyInBank0(uint32_t from, uint32_t to, uint32_t length) {
    b({0xC2, 0x20, 0xA9}), w(length - 1);
    b({0xA2}), w(from);
    b({0xA0}), w(to);
    b({0x54, 0x00, 0x00});  // MVN $00,$00
    b({0xE2, 0x20});
  }
  // The whole OAM (544 bytes) from a copy in bank $00 by DMA channel 0; the
  // accumulator is left 8 bits wide.
  void oamFromShadow(uint32_t shadow) {
    b({0x9C, 0x02, 0x21, 0x9C, 0x03, 0x21});
    b({0x9C, 0x00, 0x43}), set8(0x4301, 0x04);
    b({0xC2, 0x20, 0xA9}), w(shadow), b({0x8D, 0x02, 0x43});
    b({0xA9}), w(544), b({0x8D, 0x05, 0x43});
    b({0xE2, 0x20, 0x9C, 0x04, 0x43});
    set8(0x420B, 0x01);
  }
  // The interrupt vectors: NMI (native and emulation) and reset to their
  // labels, every other one to "rti".
  void vectors() const {
    auto vec = [&](uint32_t at, const char* l) {
      uint32_t t = labels.at(l);
      rom[at] = (uint8_t)t;
      rom[at + 1] = (uint8_t)(t >> 8);
    };
    for (uint32_t v : {0xFFE4u, 0xFFE6u, 0xFFE8u, 0xFFEEu, 0xFFF4u, 0xFFF8u, 0xFFFEu}) vec(v, "rti");
    vec(0xFFEA, "nmi");
    vec(0xFFFA, "nmi");
    vec(0xFFFC, "reset");
  }
};

// The sound program, loaded at $0200 of audio RAM: it sets up voice 0 to loop
// a square-wave BRR block, keys it on, and then counts on port 1.
std::vector<uint8_t> soundProgram() {
  static const uint8_t regs[][2] = {
      {0x6C, 0x20}, {0x0C, 0x7F}, {0x1C, 0x7F}, {0x2C, 0x00}, {0x3C, 0x00},
      {0x5D, 0x03}, {0x4D, 0x00}, {0x3D, 0x00}, {0x2D, 0x00}, {0x00, 0x40},
      {0x01, 0x40}, {0x02, 0x00}, {0x03, 0x08}, {0x04, 0x00}, {0x05, 0x00},
      {0x07, 0x7F}, {0x5C, 0x00}, {0x4C, 0x01},
  };
  std::vector<uint8_t> p;
  for (const auto& r : regs) {
    // MOV $F2,#reg ; MOV $F3,#value
    p.insert(p.end(), {0x8F, r[0], 0xF2, 0x8F, r[1], 0xF3});
  }
  // loop: INC A ; MOV $F5,A ; BRA loop
  p.insert(p.end(), {0xBC, 0xC4, 0xF5, 0x2F, 0xFB});
  p.resize(0x100, 0x00);
  // $0300: sample directory entry 0 (start, loop) = $0304
  p.insert(p.end(), {0x04, 0x03, 0x04, 0x03});
  // $0304: one BRR block, shift 11, loop + end: 8 samples of 7, 8 of -8
  p.insert(p.end(), {0xB3, 0x77, 0x77, 0x77, 0x77, 0x88, 0x88, 0x88, 0x88});
  return p;
}

// 32 tiles of 4bpp: two rows of 16, columns 2k and 2k+1 solid in colour
// 1 + k % 4, so a 16 x 16 sprite on tile 2k is one colour.
std::vector<uint8_t> spriteTiles() {
  std::vector<uint8_t> t;
  for (int tile = 0; tile < 32; tile++) {
    int colour = 1 + ((tile % 16) / 2) % 4;
    uint8_t plane[4];
    for (int p = 0; p < 4; p++) plane[p] = (colour >> p) & 1 ? 0xFF : 0x00;
    for (int row = 0; row < 8; row++) t.insert(t.end(), {plane[0], plane[1]});
    for (int row = 0; row < 8; row++) t.insert(t.end(), {plane[2], plane[3]});
  }
  return t;
}

std::vector<uint8_t> oamTable() {
  std::vector<uint8_t> o(544, 0);
  for (int s = 0; s < 128; s++) o[4 * s + 1] = 0xF0;  // off screen
  const uint8_t shown[4][3] = {{120, 100, 0}, {40, 40, 2}, {200, 60, 4}, {80, 160, 6}};
  for (int s = 0; s < 4; s++) {
    o[4 * s] = shown[s][0];
    o[4 * s + 1] = shown[s][1];
    o[4 * s + 2] = shown[s][2];
    o[4 * s + 3] = 0x30;  // priority 3, palette 0
  }
  o[512] = 0xAA;  // sprites 0-3 large (16 x 16)
  return o;
}

}  // namespace

std::vector<uint8_t> mkrom_build(uint32_t digest) {
  std::vector<uint8_t> rom(0x400000, 0);
  Asm a{rom, 0x8000, {}, {}};

  // ---- data, at fixed places in bank $00 ----
  const uint32_t SPC = 0xA000, TILES = 0xA400, OAM = 0xA800, PAL0 = 0xAA40, PAL1 = 0xAA44;
  std::vector<uint8_t> spc = soundProgram(), tiles = spriteTiles(), oam = oamTable();
  memcpy(&rom[SPC], spc.data(), spc.size());
  memcpy(&rom[TILES], tiles.data(), tiles.size());
  memcpy(&rom[OAM], oam.data(), oam.size());
  const uint8_t pal0[] = {0x00, 0x50};  // backdrop: dark blue
  const uint8_t pal1[] = {0x1F, 0x00, 0xE0, 0x03, 0xFF, 0x03, 0xFF, 0x7F};  // red green yellow white
  memcpy(&rom[PAL0], pal0, sizeof pal0);
  memcpy(&rom[PAL1], pal1, sizeof pal1);

  // ---- reset ----
  a.label("reset");
  a.b({0x78, 0x18, 0xFB});        // SEI ; CLC ; XCE
  a.b({0xC2, 0x38});              // REP #$38
  a.b({0xA2, 0xFF, 0x1F, 0x9A});  // LDX #$1FFF ; TXS
  a.b({0xA9, 0x00, 0x00, 0x5B});  // LDA #0 ; TCD
  a.b({0xE2, 0x20});              // SEP #$20
  a.set8(0x2100, 0x8F);           // forced blank
  a.b({0x9C, 0x00, 0x42});        // STZ $4200
  // Count this start in battery RAM ($30:6002).
  a.b({0xAF, 0x02, 0x60, 0x30, 0x1A, 0x8F, 0x02, 0x60, 0x30});
  a.b({0x9C, 0x00, 0x00, 0x9C, 0x01, 0x00, 0x9C, 0x20, 0x00});  // STZ frame count, spc flag
  a.copyInBank0(OAM, MKROM_OAM_SHADOW, 544);  // the OAM shadow from ROM
  // Sprite tiles to VRAM word 0 on DMA channel 1 (mode 1: $2118/$2119).
  a.set8(0x2101, 0x00);
  a.set8(0x2115, 0x80);
  a.b({0x9C, 0x16, 0x21, 0x9C, 0x17, 0x21});
  a.set8(0x4310, 0x01);
  a.set8(0x4311, 0x18);
  a.b({0xC2, 0x20, 0xA9}), a.w(TILES), a.b({0x8D, 0x12, 0x43});
  a.b({0xA9}), a.w((uint32_t)tiles.size()), a.b({0x8D, 0x15, 0x43});
  a.b({0xE2, 0x20});
  a.b({0x9C, 0x14, 0x43});  // source bank $00
  a.set8(0x420B, 0x02);
  // Palettes on channel 1 (mode 0 to $2122): backdrop, then sprite colours 129-132.
  struct { uint32_t src; int cg; int len; } pals[] = {{PAL0, 0, 2}, {PAL1, 129, 8}};
  for (auto& p : pals) {
    a.set8(0x2121, p.cg);
    a.set8(0x4310, 0x00);
    a.set8(0x4311, 0x22);
    a.b({0xC2, 0x20, 0xA9}), a.w(p.src), a.b({0x8D, 0x12, 0x43});
    a.b({0xA9}), a.w((uint32_t)p.len), a.b({0x8D, 0x15, 0x43});
    a.b({0xE2, 0x20});
    a.set8(0x420B, 0x02);
  }
  a.set8(0x2105, 0x01);  // mode 1
  a.set8(0x212C, 0x10);  // sprites on the main screen
  a.set8(0x2100, 0x0F);  // full brightness
  a.set8(0x4200, 0x81);  // NMI and joypad auto-read

  // Sound program upload through the ports (the IPL's transfer protocol);
  // the NMI keeps the frames going meanwhile.
  a.label("waitReady");
  a.b({0xAD, 0x40, 0x21, 0xC9, 0xAA}), a.rel(0xD0, "waitReady");
  a.b({0xAD, 0x41, 0x21, 0xC9, 0xBB}), a.rel(0xD0, "waitReady");
  a.b({0x9C, 0x42, 0x21}), a.set8(0x2143, 0x02);  // destination $0200
  a.set8(0x2141, 0x01);
  a.set8(0x2140, 0xCC);
  a.label("waitCC");
  a.b({0xCD, 0x40, 0x21}), a.rel(0xD0, "waitCC");
  a.b({0xA2, 0x00, 0x00});
  a.label("upload");
  a.b({0xBF}), a.w(SPC), a.b({0x00});  // LDA $00:SPC,X
  a.b({0x8D, 0x41, 0x21, 0x8A, 0x8D, 0x40, 0x21});
  a.label("waitByte");
  a.b({0xCD, 0x40, 0x21}), a.rel(0xD0, "waitByte");
  a.b({0xE8, 0xE0}), a.w((uint32_t)spc.size()), a.rel(0xD0, "upload");
  a.b({0x9C, 0x42, 0x21}), a.set8(0x2143, 0x02);  // run at $0200
  a.b({0x9C, 0x41, 0x21});
  a.b({0x8A, 0x1A, 0x8D, 0x40, 0x21});  // kick: last index + 2
  a.set8(MKROM_SPC_DONE, 0x01);
  a.label("idle");
  a.b({0xCB}), a.rel(0x80, "idle");  // WAI ; BRA

  // ---- NMI: read the joypads, move sprite 0, send OAM ----
  a.label("nmi");
  a.b({0xC2, 0x30, 0x48, 0xDA, 0x5A, 0x8B, 0x0B});  // REP #$30 ; PHA PHX PHY PHB PHD
  a.b({0xA9, 0x00, 0x00, 0x5B});                    // LDA #0 ; TCD
  a.b({0xE2, 0x20, 0xA9, 0x00, 0x48, 0xAB});        // SEP #$20 ; DB = 0
  a.b({0xAD, 0x10, 0x42});                          // LDA $4210 (acknowledge)
  a.label("waitJoy");
  a.b({0xAD, 0x12, 0x42, 0x29, 0x01}), a.rel(0xD0, "waitJoy");
  a.b({0xC2, 0x20});
  a.b({0xAD, 0x18, 0x42, 0x8D}), a.w(MKROM_JOY1);
  a.b({0xAD, 0x1A, 0x42, 0x8D}), a.w(MKROM_JOY2);
  a.b({0xEE}), a.w(MKROM_FRAME_COUNT);
  a.b({0xAD}), a.w(MKROM_FRAME_COUNT), a.b({0x8F, 0x00, 0x60, 0x30});  // battery copy
  a.b({0xE2, 0x20});
  // High byte of the pad word: bit 0 Right, 1 Left, 2 Down, 3 Up.
  a.b({0xAD}), a.w(MKROM_JOY1 + 1);
  struct { int op; uint32_t cell; const char* skip; } moves[] = {
      {0xEE, MKROM_OAM_SHADOW, "m1"}, {0xCE, MKROM_OAM_SHADOW, "m2"},
      {0xEE, MKROM_OAM_SHADOW + 1, "m3"}, {0xCE, MKROM_OAM_SHADOW + 1, "m4"}};
  for (auto& m : moves) {
    a.b({0x4A}), a.rel(0x90, m.skip);  // LSR ; BCC
    a.b({m.op}), a.w(m.cell);
    a.label(m.skip);
  }
  a.b({0xEE}), a.w(MKROM_OAM_SHADOW + 4);  // sprite 1 drifts right
  // OAM from the shadow on channel 0.
  a.oamFromShadow(MKROM_OAM_SHADOW);
  a.b({0xC2, 0x30, 0x2B, 0xAB, 0x7A, 0xFA, 0x68, 0x40});  // REP #$30 ; PLD PLB PLY PLX PLA ; RTI
  a.label("rti");
  a.b({0x40});
  a.resolve();

  // ---- vectors ----
  a.vectors();

  // ---- header at $00:FFC0 ----
  const char* title = "QVZ3 SYNTHETIC TEST  ";  // 21 characters
  memcpy(&rom[0xFFC0], title, 21);
  rom[0xFFD5] = 0x21;  // HiROM, slow
  rom[0xFFD6] = 0x02;  // ROM, RAM, battery
  rom[0xFFD7] = 12;    // 4 MiB
  rom[0xFFD8] = 3;     // 8 KiB of RAM
  rom[0xFFD9] = 1;     // USA
  rom[0xFFDA] = 0;
  rom[0xFFDB] = 0;
  // Checksum over the image with the four CRC bytes at the end still zero;
  // forcing them afterwards leaves the sum a little off, which only costs
  // the header a few points of plausibility.
  rom[0xFFDC] = 0xFF, rom[0xFFDD] = 0xFF, rom[0xFFDE] = 0, rom[0xFFDF] = 0;
  uint32_t sum = 0;
  for (uint8_t v : rom) sum += v;
  uint16_t chk = (uint16_t)sum;
  rom[0xFFDE] = (uint8_t)chk, rom[0xFFDF] = (uint8_t)(chk >> 8);
  rom[0xFFDC] = (uint8_t)~chk, rom[0xFFDD] = (uint8_t)(~chk >> 8);

  mkrom_forceCrc(rom.data(), rom.size(), rom.size() - 4, digest);
  return rom;
}

namespace {

// A small linear congruential generator: the level's data is the same on
// every build and host.
struct Lcg {
  uint32_t s;
  uint32_t next() {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// A tile of depth bits (2 or 4) from colour indices 0 - (2^depth - 1), in
// the SNES planar layout: plane pairs of 8 rows each.
void planarTile(const uint8_t pixels[64], int depth, std::vector<uint8_t>* out) {
  for (int pair = 0; pair < depth / 2; pair++) {
    for (int row = 0; row < 8; row++) {
      uint8_t lo = 0, hi = 0;
      for (int col = 0; col < 8; col++) {
        int v = pixels[row * 8 + col] >> (2 * pair);
        lo = static_cast<uint8_t>(lo | ((v & 1) << (7 - col)));
        hi = static_cast<uint8_t>(hi | (((v >> 1) & 1) << (7 - col)));
      }
      out->insert(out->end(), {lo, hi});
    }
  }
}

// count tiles of 4 bits: tile 0 clear, the rest shapes of a few colours
// with a share of clear pixels (one in `clear`, 0 for none).
std::vector<uint8_t> levelTiles(Lcg* rng, int count, int depth, int clear) {
  std::vector<uint8_t> t;
  uint8_t px[64];
  const int colours = 1 << depth;
  for (int tile = 0; tile < count; tile++) {
    for (int i = 0; i < 64; i++) {
      // runs of one colour along a row, as drawn tiles have
      bool run = i % 8 != 0 && rng->below(3) != 0;
      int v = run ? px[i - 1] : 1 + rng->below(colours - 1);
      if (!run && clear && rng->below(clear) == 0) v = 0;
      px[i] = static_cast<uint8_t>(tile == 0 ? 0 : v);
    }
    planarTile(px, depth, &t);
  }
  return t;
}

void put16(std::vector<uint8_t>* v, int value) {
  v->push_back(static_cast<uint8_t>(value));
  v->push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

std::vector<uint8_t> mkrom_buildLevel() {
  std::vector<uint8_t> rom(0x80000, 0);
  Asm a{rom, 0x8000, {}, {}};
  Lcg rng{0x51A7E5u};

  // ---- data: the large blocks in bank $C1 (file offset $10000 on), the
  // tables the CPU reads in bank $00 ----
  // VRAM word addresses: BG1/BG2 characters $0000, BG1 map $2000, BG2 map
  // $2800, BG3 map $3000, BG3 characters $4000, sprite characters $6000.
  std::vector<uint8_t> bgChars = levelTiles(&rng, 128, 4, 4);
  std::vector<uint8_t> bg3Chars = levelTiles(&rng, 16, 2, 0);
  std::vector<uint8_t> objChars = levelTiles(&rng, 256, 4, 3);
  std::vector<uint8_t> bg1Map, bg2Map, bg3Map, colours;
  for (int half = 0; half < 2; half++) {
    for (int row = 0; row < 32; row++) {
      for (int col = 0; col < 32; col++) {
        // BG1: ground from row 20 down, platforms above it, sky between
        // (one draw a statement: the order of the draws is fixed)
        int tile = row >= 20 || (row % 5 == 3 && rng.below(3) == 0) ? 1 + rng.below(127) : 0;
        int e = tile | rng.below(8) << 10;
        e |= rng.below(4) == 0 ? 0x2000 : 0;
        e |= rng.below(4) == 0 ? 0x4000 : 0;
        put16(&bg1Map, tile ? e : 0);
        // BG2: hills and clouds all over, some tiles repeated
        int far = rng.below(4) == 0 ? 5 : 1 + rng.below(127);
        far |= rng.below(8) << 10;
        far |= rng.below(2) ? 0x4000 : 0;
        far |= rng.below(8) == 0 ? 0x8000 : 0;
        put16(&bg2Map, far);
      }
    }
  }
  for (int row = 0; row < 32; row++) {
    for (int col = 0; col < 32; col++) {
      // the status bar: the top four rows, in front of everything
      int e = 0;
      if (row < 4) {
        e = 1 + rng.below(15);
        e |= rng.below(8) << 10 | 0x2000;
      }
      put16(&bg3Map, e);
    }
  }
  for (int i = 0; i < 256; i++) put16(&colours, rng.below(0x8000));
  struct Block {
    const std::vector<uint8_t>* data;
    int vramWord;  // -1: CGRAM
  };
  const Block blocks[] = {{&bgChars, 0x0000}, {&bg1Map, 0x2000}, {&bg2Map, 0x2800}, {&bg3Map, 0x3000},
                          {&bg3Chars, 0x4000}, {&objChars, 0x6000}, {&colours, -1}};
  uint32_t at = 0x10000;
  std::vector<uint32_t> blockAt;
  for (const Block& b : blocks) {
    memcpy(&rom[at], b.data->data(), b.data->size());
    blockAt.push_back(at);
    at += static_cast<uint32_t>(b.data->size());
  }

  // Sprites: 64 of 8 x 8 and 64 of 16 x 16, spread over the screen, each
  // with its own step across and down.
  const uint32_t OAM = 0xC000, STEPX = 0xC300, STEPY = 0xC380, GRADIENT = 0xC400;
  const uint32_t SHADOW = 0x0200, FRAME = 0x0100, BG1H = 0x0102, BG2H = 0x0104;
  std::vector<uint8_t> oam(544, 0);
  for (int s = 0; s < 128; s++) {
    oam[4 * s] = static_cast<uint8_t>(rng.below(256));
    oam[4 * s + 1] = static_cast<uint8_t>(rng.below(224));
    oam[4 * s + 2] = static_cast<uint8_t>(s & 1 ? 2 * rng.below(120) : rng.below(256));
    // palette, priority 1-3, now and then flipped
    int attr = rng.below(8) << 1;
    attr |= (1 + rng.below(3)) << 4;
    attr |= rng.below(4) == 0 ? 0x40 : 0;
    oam[4 * s + 3] = static_cast<uint8_t>(attr);
    rom[STEPX + s] = static_cast<uint8_t>(1 + rng.below(3));
    rom[STEPY + s] = static_cast<uint8_t>(rng.below(2) ? 1 : 0xFF);
  }
  for (int s = 1; s < 128; s += 2) oam[512 + s / 4] |= static_cast<uint8_t>(2 << (2 * (s & 3)));  // large
  memcpy(&rom[OAM], oam.data(), oam.size());
  // The gradient: colour 0 every 4 lines, from dark blue to light (HDMA
  // mode 3: $2121 twice, $2122 twice).
  uint32_t g = GRADIENT;
  for (int band = 0; band < 56; band++) {
    int colour = (band / 4) | (band / 3) << 5 | (8 + band / 3) << 10;
    const uint8_t entry[5] = {4, 0, 0, static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8)};
    memcpy(&rom[g], entry, 5);
    g += 5;
  }
  rom[g] = 0;

  // ---- reset ----
  a.label("reset");
  a.b({0x78, 0x18, 0xFB});        // SEI ; CLC ; XCE
  a.b({0xC2, 0x38});              // REP #$38
  a.b({0xA2, 0xFF, 0x1F, 0x9A});  // LDX #$1FFF ; TXS
  a.b({0xA9, 0x00, 0x00, 0x5B});  // LDA #0 ; TCD
  a.b({0xE2, 0x20});              // SEP #$20
  a.set8(0x2100, 0x8F);           // forced blank
  a.b({0x9C, 0x00, 0x42});        // STZ $4200
  a.b({0x9C, 0x00, 0x01, 0x9C, 0x01, 0x01});  // STZ frame count
  a.copyInBank0(OAM, SHADOW, 544);  // the OAM shadow from ROM
  // The blocks on DMA channel 0 from bank $C1: VRAM (mode 1 to $2118) or
  // CGRAM (mode 0 to $2122).
  a.set8(0x2115, 0x80);
  a.set8(0x4304, 0xC1);
  for (size_t i = 0; i < sizeof blocks / sizeof blocks[0]; i++) {
    const Block& b = blocks[i];
    if (b.vramWord < 0) {
      a.b({0x9C, 0x21, 0x21});  // STZ $2121
      a.set8(0x4300, 0x00);
      a.set8(0x4301, 0x22);
    } else {
      a.b({0xC2, 0x20, 0xA9}), a.w(static_cast<uint32_t>(b.vramWord)), a.b({0x8D, 0x16, 0x21});
      a.b({0xE2, 0x20});
      a.set8(0x4300, 0x01);
      a.set8(0x4301, 0x18);
    }
    a.b({0xC2, 0x20, 0xA9}), a.w(blockAt[i] & 0xFFFF), a.b({0x8D, 0x02, 0x43});
    a.b({0xA9}), a.w(static_cast<uint32_t>(b.data->size())), a.b({0x8D, 0x05, 0x43});
    a.b({0xE2, 0x20});
    a.set8(0x420B, 0x01);
  }
  const int settings[][2] = {
      {0x2101, 0x03},                  // sprites 8 x 8 and 16 x 16, characters at $6000
      {0x2105, 0x09},                  // mode 1, BG3 in front
      {0x2107, 0x21}, {0x2108, 0x29},  // BG1, BG2 maps, 64 x 32
      {0x2109, 0x30},                  // BG3 map, 32 x 32
      {0x210B, 0x00}, {0x210C, 0x04},  // characters
      {0x2123, 0x22},                  // window 1 on BG1 and BG2
      {0x2126, 0x00}, {0x2127, 0x07},  // window 1: columns 0-7
      {0x212C, 0x17},                  // main screen: BG1-BG3, sprites
      {0x212E, 0x03},                  // windowed there: BG1, BG2
      {0x2130, 0x00},                  // math always, with the fixed colour
      {0x2131, 0x42},                  // half add, on BG2
      {0x2132, 0x28}, {0x2132, 0x48}, {0x2132, 0x90},  // fixed colour
      {0x4310, 0x03}, {0x4311, 0x21},  // HDMA 1: mode 3 to $2121
      {0x4312, static_cast<int>(GRADIENT & 0xFF)}, {0x4313, static_cast<int>(GRADIENT >> 8)}, {0x4314, 0x00},
      {0x420C, 0x02},
  };
  for (const auto& s : settings) a.set8(static_cast<uint32_t>(s[0]), s[1]);
  a.b({0x9C, 0x10, 0x21, 0x9C, 0x10, 0x21});  // BG2 vertical scroll 0
  a.b({0x9C, 0x12, 0x21, 0x9C, 0x12, 0x21});  // BG3 scroll 0, 0
  a.b({0x9C, 0x11, 0x21, 0x9C, 0x11, 0x21});
  a.set8(0x2100, 0x0F);  // full brightness
  a.set8(0x4200, 0x80);  // NMI
  a.label("idle");
  a.b({0xCB}), a.rel(0x80, "idle");  // WAI ; BRA

  // ---- NMI: scroll, move the sprites, send OAM ----
  a.label("nmi");
  a.b({0xC2, 0x30});                          // REP #$30
  a.b({0xAD, 0x10, 0x42});                    // LDA $4210 (acknowledge)
  a.b({0xEE}), a.w(FRAME);                    // INC frame
  a.b({0xAD}), a.w(FRAME), a.b({0x8D}), a.w(BG2H);  // BG2 one pixel a frame
  a.b({0x0A, 0x8D}), a.w(BG1H);               // BG1 two
  a.b({0xE2, 0x20});                          // SEP #$20
  a.b({0xAD}), a.w(BG1H), a.b({0x8D, 0x0D, 0x21});
  a.b({0xAD}), a.w(BG1H + 1), a.b({0x8D, 0x0D, 0x21});
  a.b({0xAD}), a.w(BG2H), a.b({0x8D, 0x0F, 0x21});
  a.b({0xAD}), a.w(BG2H + 1), a.b({0x8D, 0x0F, 0x21});
  // BG1 rises and falls over 32 lines: frame / 4 mod 32
  a.b({0xAD}), a.w(FRAME), a.b({0x4A, 0x4A, 0x29, 0x1F, 0x8D, 0x0E, 0x21, 0x9C, 0x0E, 0x21});
  // every sprite by its steps: X the OAM offset, Y the sprite
  a.b({0xA2, 0x00, 0x00, 0xA0, 0x00, 0x00});  // LDX #0 ; LDY #0
  a.label("move");
  a.b({0xBD}), a.w(SHADOW), a.b({0x18, 0x79}), a.w(STEPX), a.b({0x9D}), a.w(SHADOW);
  a.b({0xBD}), a.w(SHADOW + 1), a.b({0x18, 0x79}), a.w(STEPY), a.b({0x9D}), a.w(SHADOW + 1);
  a.b({0xE8, 0xE8, 0xE8, 0xE8, 0xC8, 0xC0, 0x80, 0x00}), a.rel(0xD0, "move");  // INX x4 ; INY ; CPY #128 ; BNE
  // OAM from the shadow on channel 0.
  a.oamFromShadow(SHADOW);
  a.b({0x40});  // RTI
  a.label("rti");
  a.b({0x40});
  a.resolve();

  a.vectors();

  const char* title = "QVZ3 LEVEL SCREEN    ";  // 21 characters
  memcpy(&rom[0xFFC0], title, 21);
  rom[0xFFD5] = 0x21;  // HiROM, slow
  rom[0xFFD6] = 0x00;  // ROM only
  rom[0xFFD7] = 9;     // 512 KiB
  rom[0xFFD8] = 0;
  rom[0xFFD9] = 1;     // USA
  uint32_t sum = 0;
  rom[0xFFDC] = 0xFF, rom[0xFFDD] = 0xFF, rom[0xFFDE] = 0, rom[0xFFDF] = 0;
  for (uint8_t v : rom) sum += v;
  uint16_t chk = (uint16_t)sum;
  rom[0xFFDE] = (uint8_t)chk, rom[0xFFDF] = (uint8_t)(chk >> 8);
  rom[0xFFDC] = (uint8_t)~chk, rom[0xFFDD] = (uint8_t)(~chk >> 8);
  return rom;
}
