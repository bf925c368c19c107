// Overlay timers, VRAM and sprite services, palette tables, colour adjust,
// angle scaling, game and scene start, the restart path and the stray pages,
// on images built from the kernel listings. Routines of other subsystems
// that these call are replaced by small stand-ins written into the image.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cpu.h"
#include "kernel_paths.h"
#include "ppu.h"
#include "snes.h"

namespace kern {
namespace {

// ---- kern_overlay_frame ----

void overlayImage(Rig& r) { r.rtlStub(0xBBC80F); }  // colour blend: RTL

// Builds the object record that the frame routine finds through $76. The stop stub is the handler,
// so a call ends as soon as the handler is entered. The word $8080 gives both the data bank and
// the program bank, which is why the test expects DB to be $80.
void overlayRecord(Rig& r) {
  r.setRam16(0x76, 0x1000);                    // slot_ptr
  r.setRam16(0x1002, kern::STUB_STOP - 1);     // handler - 1
  r.setRam16(0x1004, 0x8080);                  // handler_db, handler_bank
  r.setRam16(0x1006, 0x2468);                  // data_ptr
  r.setRam16(0x1038, 0x0003);                  // state
}

// Each case gives the two timers' starting values and what they hold after every frame. The first
// timer drops by one, the second by three, and a result without bit 15 is stored as zero: $8004 -
// 3 = $8001 stays, $8001 - 3 = $7FFE becomes 0. A timer already at zero stays there.
TEST(KernelOverlay, FrameTimersCountDownWhileBit15IsSet) {
  struct Case {
    const char* name;
    uint16_t a, b;
    // Both lists need the same length, because the frame loop takes its count from seqA and
    // indexes seqB with it.
    std::vector<uint16_t> seqA, seqB;
  };
  const Case cases[] = {
      {"$8003 lasts three frames", 0x8003, 0, {0x8002, 0x8001, 0x8000, 0, 0}, {0, 0, 0, 0, 0}},
      {"by three: $8004 gives $8001, then $7FFE stored as 0", 0, 0x8004, {0, 0, 0}, {0x8001, 0, 0}},
      {"without bit 15 a timer lasts one frame", 0x0005, 0x0005, {0, 0}, {0, 0}},
      {"below three the second timer goes negative and keeps counting", 0, 0x0002, {0, 0}, {0xFFFF, 0xFFFC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      overlayRecord(r);
      // The timers are set once, before the loop, so each frame carries on from the value the
      // previous one stored.
      r.setRam16(0x1D8B, c.a);
      r.setRam16(0x1D8F, c.b);
      for (size_t i = 0; i < c.seqA.size(); i++) {
        // A failed ASSERT returns from the lambda only, so the test goes on with the next path or
        // case.
        ASSERT_TRUE(r.call(0x8086C9, kern::M16));
        EXPECT_EQ(r.ram16(0x1D8B), c.seqA[i]) << "frame " << i;
        EXPECT_EQ(r.ram16(0x1D8F), c.seqB[i]) << "frame " << i;
        // the object's handler was entered like the object walk enters it
        EXPECT_EQ(r.ram16(0x70), 0x1000);
        EXPECT_EQ(r.ram16(0x6A), 0x2468);
        EXPECT_EQ(r.cpu->db, 0x80);
        // Entering the stop stub is not a normal return, so the stack is put back by hand. Without
        // this, whatever the handler entry left there would add up from frame to frame.
        r.cpu->sp = 0x1FF0;
      }
    }, overlayImage);
  }
}

// ---- kern_overlay_start, reached from kern_fade_step ----

struct OverlayStartCase {
  const char* name;
  const char* text;          // in bank $80 at $E100
  uint16_t textStart;        // X before the copy: the first byte lands at $7E:FFE0 + X + 1
  uint16_t slotStart, slotLimit;  // the loop runs while X >= the limit (unsigned)
  // The limit is tested after the body, so at least one copy is made: start 2 with limit 4 still
  // copies once. X drops by 2 per pass, so start 6 with limit 2 copies for 6, 4 and 2, three
  // times.
  int slotCopies;
};

// Fills in the operands and tables that the start routine reads. The operand addresses are those
// of the instructions, and each case supplies its own text position and slot range, so the image
// has to be built per case.
void overlayStartImage(Rig& r, const OverlayStartCase& c) {
  r.rtlStub(0xB28018);  // snd_send_effect: RTL
  // obj_spawn_multiblock: no free record, the fallback $1000 in slot_ptr, carry set
  r.pokeBytes(0xBB8588, {0xA9, 0x00, 0x10, 0x85, 0x76, 0x38, 0x6B});
  // Lead records are 8 bytes long. Record 1 is filled because the test sets the index at $5E3 to
  // 1, and its first word is the text address.
  r.poke16(0x80C679 + 8 * 1, 0xE100);  // lead_record_table record 1: the text
  for (int i = 0; c.text[i]; i++) r.poke8(0x80E100 + uint32_t(i), static_cast<uint8_t>(c.text[i]));
  r.poke8(0x80E100 + uint32_t(strlen(c.text)), 0);
  // A sentinel right after the terminator. A 16-bit read of the last position gives $9900, and the
  // $00FF mask has to turn that into zero; if the mask were not applied, $99 would show up in the
  // final stored word.
  r.poke8(0x80E101 + uint32_t(strlen(c.text)), 0x99);
  r.imm16({
      {0x8085C0, c.textStart},
      {0x8085C9, 0x00FF},  // one byte per position
      {0x8085D6, 0x0002},  // overlay_palette_buffer words 0-1
      {0x8085D9, 0x1234},  // overlay_colour_a
      {0x8085ED, c.slotStart},
      {0x8085F0, 0x3000},  // first destination
      {0x8085F5, 0x007E},  // destination and source bank
      {0x808608, 0x0000},
      {0x80860C, 0x0000},
      {0x808617, 0x0020},  // next destination 32 bytes lower
      {0x80861E, c.slotLimit},
      {0x808623, 0x0000},
      {0x80862E, 0x007E},
      {0x808633, 0x4000},
      {0x80863B, 0x0002},
      {0x808646, 0x007E},
      {0x80864B, 0x4100},
      {0x80865A, 0x0002},  // kern_copy_palette: words 2 down to 2
      {0x808653, 0x0004},  // the display request in state_flags_2
  });
  // Pointer table indexed by palette id. The word at offset 2 differs between the two palettes
  // ($AAAA and $BBBB), so the value found in a slot copy tells which palette it came from.
  r.poke16(0xFD3201, 0x5000);           // palette 0 data at $7E:5000
  r.poke16(0xFD3203, 0x5100);           // palette 1
}

TEST(KernelOverlay, StartCopiesTextAndPalettes) {
  const OverlayStartCase cases[] = {
      {"text of two bytes", "AB", 0x0010, 0x0002, 0x0004, 1},
      {"empty text: one zero word", "", 0x0010, 0x0006, 0x0002, 3},
      {"text running into bank $7F", "XYZ", 0x001E, 0x0004, 0x0002, 2},
  };
  for (const OverlayStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      r.setRam8(0x4ED, 0);  // no fade
      r.setRam16(0x1D89, 1);
      r.setRam16(0x5E3, 1);
      r.setRam16(0x5B1, 0);
      // Slots get palette ids 0, 1, 0, 1 and so on, so neighbouring slots must yield different
      // colours and a slot index off by one is noticed.
      for (uint32_t a = 0; a < 8; a++) r.setRam16(0x73C + 2 * a, static_cast<uint16_t>(a & 1));
      // The text area and the copy destinations are filled with $EE first, so a byte the routine
      // leaves alone can be told from one it sets to zero. Work RAM is addressed here as one 128
      // KiB range, with bank $7F starting at $10000.
      for (uint32_t a = 0x1FF80; a < 0x1FFFF; a++) r.setRam8(a - 0x10000, 0xEE);  // $7E:FF80-$7E:FFFE
      for (uint32_t a = 0x10000; a < 0x10010; a++) r.setRam8(a, 0xEE);
      for (uint32_t a = 0x2F00; a < 0x3010; a++) r.setRam8(a, 0xEE);
      r.setRam16(0x5000, 0xCCCC);
      r.setRam16(0x5002, 0xAAAA);
      r.setRam16(0x5100, 0xDDDD);
      r.setRam16(0x5102, 0xBBBB);
      r.cpu->db = 0x00;
      ASSERT_TRUE(r.call(0x808508, kern::M16));
      EXPECT_EQ(r.ram16(0x1D89), 0) << "request taken";
      EXPECT_EQ(r.ram16(0x5E3), 2) << "next record next time";
      EXPECT_EQ(r.cpu->db, 0x00) << "caller's DB restored";
      EXPECT_EQ(r.ram16(0x5B1), 4);
      // For the start $001E this gives $FFFF, so X lands on the last byte of bank $7E, Y and Z at
      // $7F:0000 and $7F:0001, and the zero word at $7F:0002. The linear address simply carries on
      // into the next bank.
      uint32_t first = 0xFFE0u + c.textStart + 1;
      size_t n = strlen(c.text);
      for (size_t i = 0; i < n; i++) EXPECT_EQ(r.ram8(first + i), static_cast<uint8_t>(c.text[i])) << i;
      EXPECT_EQ(r.ram16(first + n), 0) << "the final zero word is stored too";
      EXPECT_EQ(r.ram8(first + n + 2), 0xEE) << "and nothing after it";
      EXPECT_EQ(r.ram8(first - 1), 0xEE);
      // slot copies: destination $3000 - $20 * k gets word 0 := 0 and word 2 from the palette
      for (int k = 0; k < 4; k++) {
        // Four destinations are checked, $3000, $2FE0, $2FC0 and $2FA0, although the longest case
        // copies three. The extra one must still hold $EEEE, which catches a loop that runs once
        // too often.
        uint32_t d = 0x3000u - 0x20u * uint32_t(k);
        bool copied = k < c.slotCopies;
        EXPECT_EQ(r.ram16(d), copied ? 0 : 0xEEEE) << "slot copy " << k;
        if (copied) {
          // X is a byte offset into a table of words, so the slot number is X / 2 and its lowest
          // bit is the palette id. Start 2 means slot 1 and $BBBB; start 4 means slot 2 and $AAAA.
          uint16_t slot = static_cast<uint16_t>(c.slotStart - 2 * k);
          EXPECT_EQ(r.ram16(d + 2), (slot >> 1 & 1) ? 0xBBBB : 0xAAAA);
        }
      }
      EXPECT_EQ(r.ram16(0x4000), 0);
      EXPECT_EQ(r.ram16(0x4002), 0xCCCC) << "fixed copy: the palette's first word lands at offset 2";
      EXPECT_EQ(r.ram16(0x4102), 0xDDDD);
      EXPECT_EQ(r.ram16(0x1D8D), 0x1234);
      EXPECT_EQ(r.ram16(0x2F80), 0x1234);
      EXPECT_EQ(r.ram16(0x2F82), 0x1234);
    }, [&](Rig& r) { overlayStartImage(r, c); });
  }
}

// ---- overlay display path (kern_cgram_queue_step with overlay_timer_a set) ----

// The last value written to every CPU-side address of banks $00-$3F/$80-$BF
// below $8000, and how many register writes there were.
struct WriteLog {
  // Indexed by the 16-bit address, so the mirrors in different banks share one entry. -1 means
  // never written, which keeps a register that received zero apart from one that was left alone.
  std::vector<int> last = std::vector<int>(0x8000, -1);
  int regWrites = 0;
};
// The CPU's write callback has no room for a test argument, so the active log is reached through
// this pointer. While it is null, logWrite only passes writes on.
WriteLog* g_log = nullptr;

// Stands in for the CPU's write callback, notes the write and then forwards it, so the emulated
// hardware still sees everything. Bit 22 of the address separates the banks: $80:2116 is logged,
// while $7E:2116 is work RAM and is skipped.
void logWrite(void* mem, uint32_t adr, uint8_t val) {
  uint16_t a = adr & 0xFFFF;
  if (g_log && !(adr & 0x400000) && a < 0x8000) {
    g_log->last[a] = val;
    // Only the PPU and B-bus page and the CPU and DMA register pages are counted. Work RAM writes
    // below $2000 still reach the last-value table but not this counter.
    if ((a >= 0x2100 && a < 0x2200) || (a >= 0x4200 && a < 0x4400)) g_log->regWrites++;
  }
  snes_cpuWrite(mem, adr, val);
}

// The two area numbers are arbitrary; they are written into the routine's compares and also used
// as the current area at $C0. The ordinary case uses 5, which matches neither.
constexpr uint16_t kAreaA = 0x0021, kAreaB = 0x0022;

void displayImage(Rig& r) {
  r.imm16({
      {0x8087F9, 0x0010},  // overlay request in state_flags_2
      {0x80882A, 0x0020},  // the set-up's own mark
      {0x808832, kAreaA},
      {0x808837, kAreaB},
      {0x80883C, 0x2211},  // w1
      {0x808845, 0x4433},  // w2
      {0x80884B, 0x6655},  // w3
      {0x808890, 0x0080},  // dma_enable_mirror bits
      {0x808898, 0x1713},  // TM / TS
  });
  // The twelve transfers are unrolled code blocks of 19 bytes each, with their operands at the
  // same offsets in every block.
  for (int k = 0; k < 12; k++) {
    uint32_t base = 0x80889E + 19u * uint32_t(k);
    // Each transfer gets its own VRAM address, so the last one can be recognised: 11 * $1000 =
    // $B000, whose high byte $B0 is what must remain in $2117.
    r.imm16(base, static_cast<uint16_t>(0x1000 * k));  // VMADD
    r.imm16(base + 6, 0x007E);
    r.imm16(base + 9, 0x2000);
    r.imm16(base + 12, 0x0010);
  }
}

// The three outcomes are separated by which registers were written at all. A request always brings
// the VRAM transfers; the area then decides between the window set-up and the screen designations,
// never both.
TEST(KernelOverlay, DisplayPathSetUpOncePerRequest) {
  struct Case {
    const char* name;
    uint16_t flags2, area;
    bool setup, windows;
  };
  const Case cases[] = {
      {"no request: only the CGRAM upload", 0x0000, 0x0005, false, false},
      {"request, ordinary area: windows, HDMA table and channel 7", 0x0010, 0x0005, true, true},
      {"request, first listed area: screen designations", 0x0010, kAreaA, true, false},
      {"request, second listed area: screen designations", 0x0010, kAreaB, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bothPaths([&](Rig& r) {
      WriteLog log;
      // A nonzero first overlay timer selects the overlay path instead of the normal queue step.
      // The queue words at $E6 and $E8 are filled so the test can see that $E6 stays as it was.
      r.setRam16(0x1D8B, 0x8000);
      r.setRam16(0x5B1, c.flags2);
      r.setRam16(0xC0, c.area);
      r.setRam16(0x4E4, 0x0001);
      r.setRam16(0xE6, 1);
      r.setRam16(0xE8, 4);
      for (uint32_t a = 0xA15A; a <= 0xA162; a++) r.setRam8(a, 0xEE);
      g_log = &log;
      r.cpu->write = logWrite;
      bool ok = r.call(0x808799, kern::M16);
      // The normal callback and the null pointer come back before the result is asserted. A failed
      // ASSERT leaves the lambda at once, and the hook would then keep pointing at a log that no
      // longer exists.
      r.cpu->write = snes_cpuWrite;
      g_log = nullptr;
      ASSERT_TRUE(ok);
      EXPECT_EQ(r.ram16(0x5B1), c.setup ? 0x0020 : 0x0000) << "request taken, set-up mark set";
      EXPECT_EQ(r.ram16(0xE6), 1) << "the queue waits";
      if (!c.setup) {
        // The CPU writes a word as two bytes, so three word stores and three byte stores make 3 *
        // 2 + 3 = 9 logged writes.
        EXPECT_EQ(log.regWrites, 9) << "three word stores and three byte stores";
      }
      EXPECT_EQ(log.last[0x2116] >= 0, c.setup) << "the twelve VRAM transfers";
      EXPECT_EQ(log.last[0x2117], c.setup ? 0xB0 : -1) << "the last transfer's VMADD";
      // The word $1713 covers two neighbouring registers: the low byte $13 goes to $212C and the
      // high byte $17 to $212D.
      EXPECT_EQ(log.last[0x212C], c.setup && !c.windows ? 0x13 : -1);
      EXPECT_EQ(log.last[0x212D], c.setup && !c.windows ? 0x17 : -1);
      // w1, w2 and w3 are built from six different byte values, so the value left in a register
      // shows which half of which word reached it last. That matters where word stores overlap, as
      // at $2124 and $2125.
      EXPECT_EQ(log.last[0x2123], c.windows ? 0x11 : -1);
      EXPECT_EQ(log.last[0x2124], c.windows ? 0x11 : -1) << "W34SEL written twice, low byte of w1 last";
      EXPECT_EQ(log.last[0x2125], c.windows ? 0x33 : -1) << "WOBJSEL written twice, low byte of w2 last";
      EXPECT_EQ(log.last[0x2126], c.windows ? 0x44 : -1);
      EXPECT_EQ(log.last[0x212E], c.windows ? 0x55 : -1);
      EXPECT_EQ(log.last[0x212F], c.windows ? 0x66 : -1);
      // The HDMA enable bits are merged into the mirror: $0001 with $0080 added gives $0081, so a
      // channel that was already on stays on.
      EXPECT_EQ(r.ram16(0x4E4), c.windows ? 0x0081 : 0x0001);
      EXPECT_EQ(r.ram8(0xA15A) != 0xEE, c.windows) << "hdma_table_buffer only in the window variant";
      EXPECT_GE(log.last[0x420B], 0) << "the fixed CGRAM upload runs every time";
    }, displayImage);
  }
}

// ---- kern_vram_dma, kern_clear_unused_sprites ----

TEST(KernelVram, DmaWritesBackTheWordAtItsAddress) {
  auto image = [](Rig& r) {
    r.imm8(0x808CF9, 0x18);     // B-bus: VMDATA
    r.imm8(0x808CFE, 0x80);     // VMAIN: increment after the high byte
    r.imm16(0x808D08, 0x0001);  // enable value
    r.imm16(0x808D0B, 0x1000);  // VRAM word address
  };
  bothPaths([](Rig& r) {
    // A recognisable word is placed at the transfer's own target address. It must still be there
    // after the call and must also come back in X, which shows that the routine reads it first and
    // puts it back after the transfer.
    r.snes->ppu->vram[0x1000] = 0xBEEF;
    r.snes->ppu->vram[0x1001] = 0x1357;
    r.cpu->a = 0x0010;
    r.cpu->x = 0x2000;
    r.cpu->y = 0x007E;
    ASSERT_TRUE(r.call(0x808CEC, kern::M16));
    EXPECT_EQ(r.snes->ppu->vram[0x1000], 0xBEEF);
    EXPECT_EQ(r.cpu->x, 0xBEEF) << "the word read before the transfer";
    EXPECT_EQ(r.cpu->y, 0x1000);
    EXPECT_EQ(r.cpu->a, 0x0001);
    EXPECT_EQ(r.mode(), kern::M16);
  }, image);
}

TEST(KernelVram, ClearRegionsRestoresTheCallersDataBank) {
  auto image = [](Rig& r) {
    // The four transfers are unrolled blocks 13 bytes apart, each with its own source, bank and
    // count, so all four need small values here.
    for (int k = 0; k < 4; k++) {  // four small transfers
      uint32_t base = 0x808CB6 + 13u * uint32_t(k);
      r.imm16(base, 0x3000);      // source address
      r.imm16(base + 3, 0x007E);  // source bank
      r.imm16(base + 6, 0x0020);  // byte count
    }
  };
  // In each of these banks $044A is a mirror of low work RAM, so the mute word can be checked
  // alike whichever bank the caller had. What differs is the value that has to be restored.
  for (uint8_t db : {0x00, 0x3F, 0xB4}) {
    SCOPED_TRACE(db);
    bothPaths([&](Rig& r) {
      r.setRam16(0x44A, 0x8000);  // sound_mute
      r.cpu->db = db;
      ASSERT_TRUE(r.call(0x808CB0, kern::M16));
      EXPECT_EQ(r.cpu->db, db);
      EXPECT_EQ(r.ram16(0x44A), 0);
    }, image);
  }
}

TEST(KernelSprites, FillFromTheFillPointerToTheEnd) {
  auto image = [](Rig& r) {
    r.imm16(0x808996, 0x0600);
    r.imm16(0x80899B, 0xF0E0);
    r.imm16(0x8089A4, 0x0600);
  };
  struct Case {
    uint16_t fill;
    int slots;
  };
  // The end $0600 is exclusive and a sprite takes 4 bytes, so the slot count is ($0600 - fill) /
  // 4: $05F0 gives 4, and $0600 gives none.
  for (Case c : {Case{0x0600, 0}, Case{0x05FC, 1}, Case{0x05F0, 4}}) {
    SCOPED_TRACE(c.slots);
    bothPaths([&](Rig& r) {
      // Each byte holds the low byte of its own address, so any byte that was not meant to change
      // can be checked without a saved copy.
      for (uint32_t a = 0x5E0; a < 0x600; a++) r.setRam8(a, static_cast<uint8_t>(a));
      r.setRam16(0x82, c.fill);
      r.cpu->a = 0x1234;
      r.cpu->y = 0x4321;
      r.cpu->db = 0x00;
      ASSERT_TRUE(r.call(0x80898C, kern::M16));
      for (uint32_t a = 0x5E0; a < 0x600; a += 4) {
        bool filled = a >= c.fill;
        // Rebuilds the untouched word in little-endian order: at $05E0 the bytes $E0 and $E1 read
        // back as $E1E0.
        auto pattern = [](uint32_t b) { return static_cast<uint16_t>((b + 1) << 8 & 0xFF00) | (b & 0xFF); };
        EXPECT_EQ(r.ram16(a), filled ? 0xF0E0 : pattern(a)) << std::hex << a;
        EXPECT_EQ(r.ram16(a + 2), pattern(a + 2)) << "tile and attribute bytes stay";
      }
      // With nothing to fill, the routine leaves before it loads the fill value, so A keeps the
      // caller's $1234. X ends at $0600 in either case.
      EXPECT_EQ(r.cpu->a, c.slots ? 0xF0E0 : 0x1234);
      EXPECT_EQ(r.cpu->x, 0x0600);
      EXPECT_EQ(r.cpu->y, 0x4321);
      EXPECT_EQ(r.cpu->db, 0x00) << "caller's DB restored";
    }, image);
  }
}

// ---- palette_slot_ids ----

TEST(KernelPalette, IdsFillOnlyEmptyAndClearOnlyBit15) {
  auto image = [](Rig& r) {
    // Both loops count a byte offset down to zero, so $000E covers the offsets $0E to $00, which
    // are 8 words. The ninth entry in the test lies outside and must stay zero after the fill.
    r.imm16(0x80C0F1, 0x000E);  // fill: start offset (8 entries)
    r.imm16(0x80C0F9, 0x8005);  // fill value
    r.imm16(0x80C104, 0x000E);  // clear: start offset
  };
  bothPaths([](Rig& r) {
    const uint16_t before[9] = {0, 3, 0, 0x8001, 0, 0x7FFF, 7, 0, 0};
    for (int i = 0; i < 9; i++) r.setRam16(0x73C + 2u * i, before[i]);
    ASSERT_TRUE(r.call(0x80C0F1, kern::M16));
    const uint16_t filled[9] = {0x8005, 3, 0x8005, 0x8001, 0x8005, 0x7FFF, 7, 0x8005, 0};
    for (int i = 0; i < 9; i++) EXPECT_EQ(r.ram16(0x73C + 2u * i), filled[i]) << "fill " << i;
    // Runs on the table the fill just left. An entry with bit 15 set becomes zero whether the fill
    // wrote it or it was there before, like the $8001 at index 3; $7FFF has bit 15 clear and
    // survives.
    ASSERT_TRUE(r.call(0x80C104, kern::M16));
    const uint16_t cleared[9] = {0, 3, 0, 0, 0, 0x7FFF, 7, 0, 0};
    for (int i = 0; i < 9; i++) EXPECT_EQ(r.ram16(0x73C + 2u * i), cleared[i]) << "clear " << i;
  }, image);
}

// ---- kern_cgram_colour_adjust ----

void colourImage(Rig& r) {
  r.imm16(0x80C05D, 0x000C);  // component field of $1C5F
  r.imm16(0x80C068, 0x7FFF);  // rest-of-colour mask = component XOR this
  r.imm16(0x80C070, 0x0003);  // routine field of $1C5F
  r.imm16(0x80C0BE, 0xFFFF);  // reduce: c - (c >> 2)
  // One 5-bit field per component: red, green and blue. The selector holds the component in bits
  // 2-3, so selector $6 means component 1 (green) with routine 2. The cases use components 0 to 2
  // only.
  const uint16_t masks[4] = {0x001F, 0x03E0, 0x7C00, 0x001F};
  for (int i = 0; i < 4; i++) r.poke16(0x80C0A8 + 2u * i, masks[i]);
}

// The sums are done on the 5-bit field alone, and the other two fields must stay unchanged.
// Reduce: 20 - 5 = 15, so $7FF4 becomes $7FEF. Add half: 22 + 11 = 33 is capped at 31. Add quarter
// in green: 28 + 7 = 35 is capped as well. Halving drops the remainder, so blue 9 becomes 4.
TEST(KernelColour, ComponentRoutines) {
  struct Case {
    const char* name;
    uint16_t selector;  // $1C5F: component index * 4 + routine
    uint16_t before, after;
  };
  const Case cases[] = {
      {"reduce red", 0x0, 0x7FF4, 0x7FEF},
      {"add half, below the maximum", 0x1, 0x0294, 0x029E},
      {"add half saturates", 0x1, 0x0296, 0x029F},
      {"add half at the maximum stays", 0x1, 0x029F, 0x029F},
      {"add quarter saturates in green", 0x4 | 0x2, 0x7F9F, 0x7FFF},
      {"add quarter, below the maximum in green", 0x4 | 0x2, 0x0100, 0x0140},
      {"halve blue", 0x8 | 0x3, 0x24AB, 0x10AB},
      {"halve: 1 becomes 0", 0x3, 0x7FE1, 0x7FE0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = [](Rig& r) {
      colourImage(r);
      r.imm16(0x80C075, 0x0010);  // first colour
      r.imm8(0x80C0A1, 0x12);     // end, exclusive
    };
    bothPaths([&](Rig& r) {
      r.setRam16(0x1C5F, c.selector);
      // The neighbours on both sides of the two-colour range get a fixed value, so a start or end
      // that is off by one shows up.
      for (int i = 0; i < 256; i++) r.snes->ppu->cgram[i] = 0x1111;
      r.snes->ppu->cgram[0x10] = c.before;
      r.snes->ppu->cgram[0x11] = c.before;
      ASSERT_TRUE(r.call(0x80C05A, kern::M16));
      EXPECT_EQ(r.snes->ppu->cgram[0x10], c.after);
      EXPECT_EQ(r.snes->ppu->cgram[0x11], c.after);
      EXPECT_EQ(r.snes->ppu->cgram[0x0F], 0x1111);
      EXPECT_EQ(r.snes->ppu->cgram[0x12], 0x1111);
      EXPECT_EQ(r.mode(), kern::M16);
    }, image);
  }
}

// The end is compared after the index has moved on, and the index wraps at 256. Starting at $40
// with end $40, the loop goes up to $FF, on from 0 and stops after $3F, so every colour is handled
// once: 20 becomes 10.
TEST(KernelColour, StartEqualToEndRewritesAllColours) {
  auto image = [](Rig& r) {
    colourImage(r);
    r.imm16(0x80C075, 0x0040);
    r.imm8(0x80C0A1, 0x40);
  };
  bothPaths([](Rig& r) {
    r.setRam16(0x1C5F, 0x3);  // halve red
    for (int i = 0; i < 256; i++) r.snes->ppu->cgram[i] = 0x0014;
    ASSERT_TRUE(r.call(0x80C05A, kern::M16));
    for (int i = 0; i < 256; i++) EXPECT_EQ(r.snes->ppu->cgram[i], 0x000A) << i;
  }, image);
}

// ---- kern_angle_scale ----

constexpr uint16_t kBound = 0x0100, kReplace = 0x00FF, kMirror = 0x3F;
// The one table index that skips the multiplication. The first product is then 0 and the second is
// the bounded length itself.
constexpr uint8_t kSpecial = 0x40;

// Since 3 is odd, the 256 values modulo 256 are all different, so reading the wrong table entry
// always gives a different multiplier.
uint8_t table(int n) { return static_cast<uint8_t>(n * 3 + 1); }

void angleImage(Rig& r) {
  r.imm16(0x808D63, kBound);
  r.imm16(0x808D68, kReplace);
  r.imm8(0x808D6F, kSpecial);
  r.imm16(0x808D86, 0x00FF);
  r.imm8(0x808D94, kMirror);
  r.imm16(0x808DAB, 0x00FF);
  r.imm16(0x808DC1, 0x0003);
  r.imm16(0x808DC6, 0x0001);
  r.imm16(0x808DCB, 0x0002);
  for (uint32_t a : {0x808DD4u, 0x808DE2u, 0x808DE9u, 0x808DF1u}) r.imm16(a, 0xFFFF);
  for (int n = 0; n < 256; n++) r.poke8(0xB4FCD2 + uint32_t(n), table(n));
}

// The expected values are worked out here independently of the routine. Length $0200 with angle
// $0105 has index 5 and partner 59: p1 = 16 * 512 / 256 = 32 and p2 = 178 * 512 / 256 = 356.
// Quadrant 1 negates both, so A is $FE9C and X is $FFE0.
TEST(KernelAngle, ScalesByTheTableAndRotatesByQuadrant) {
  struct Case {
    uint16_t length, angle;
  };
  const Case cases[] = {
      {0x0200, 0x0005}, {0x0200, 0x0105}, {0x0200, 0x0205}, {0x0200, 0x0305},
      {0x1234, 0x00C0},  // i XOR mirror = $FF: the partner index wraps to 0
      {0x0080, 0x0010},  // below the bound: p1 uses the replacement, p2 the length
      {0x0300, 0x0040},  // the special index: no multiplier
      {0x0050, 0x0340},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.length << " " << c.angle);
    // The bound test is a signed one on the 16-bit difference: $0080 - $0100 is negative, so the
    // length is replaced by $00FF.
    uint16_t l1 = static_cast<int16_t>(c.length - kBound) < 0 ? kReplace : c.length;
    int i = c.angle & 0xFF, q = c.angle >> 8 & 3;
    // For indexes 1 to 63 this equals 64 - i, the mirrored position within a quarter turn: 5 gives
    // ($3F - 5) + 1 = 59. The mask then keeps the result inside the 256-byte table.
    int partner = ((i ^ kMirror) + 1) & 0xFF;
    uint16_t p1 = i == kSpecial ? 0 : static_cast<uint16_t>(table(i) * l1 / 256);
    uint16_t p2 = i == kSpecial ? l1 : static_cast<uint16_t>(table(partner) * c.length / 256);
    auto neg = [](uint16_t v) { return static_cast<uint16_t>(-v); };
    // Each quadrant is a quarter turn of the pair (p2, p1): quadrants 0 and 1 differ only in sign,
    // while 2 and 3 swap the two products between A and X.
    const uint16_t wantA[4] = {p2, neg(p2), p1, neg(p1)};
    const uint16_t wantX[4] = {p1, neg(p1), neg(p2), p2};
    bothPaths([&](Rig& r) {
      r.cpu->a = c.length;
      r.cpu->x = c.angle;
      r.cpu->y = 0x7777;
      r.cpu->db = 0x12;
      ASSERT_TRUE(r.call(0x808D5A, kern::M16));
      EXPECT_EQ(r.ram16(0x1A), p1);
      EXPECT_EQ(r.ram16(0x1C), p2);
      EXPECT_EQ(r.cpu->a, wantA[q]);
      EXPECT_EQ(r.cpu->x, wantX[q]);
      EXPECT_EQ(r.cpu->y, 0x7777);
      EXPECT_EQ(r.cpu->db, 0x12);
      EXPECT_EQ(r.cpu->sp, 0x1FF0) << "three words pushed and pulled, and the return";
    }, angleImage);
  }
}

// ---- game and scene start ----

TEST(KernelGameState, BlockClearIsOneByteLonger) {
  for (uint16_t count : {1, 4}) {
    SCOPED_TRACE(count);
    auto image = [&](Rig& r) {
      r.rtsStub(0x80912F);  // kern_reset_05d5_count: RTS
      r.rtlStub(0xB4800C);  // mode_mark_all_entries: RTL
      // The operand address is also the routine's entry point, because the first instruction loads
      // the start of the block.
      r.imm16(0x808411, 0x0300);
      r.imm16(0x808414, count);
    };
    bothPaths([&](Rig& r) {
      for (uint32_t a = 0x2FE; a < 0x310; a++) r.setRam8(a, 0xAA);
      r.setRam32(0xC2, 0x12345678);
      r.setRam16(0x53B, 0x4242);
      ASSERT_TRUE(r.call(0x808411, kern::M16));
      EXPECT_EQ(r.ram8(0x2FF), 0xAA);
      // The upper bound is inclusive: count 4 clears $0300 to $0304, five bytes, and the byte at
      // $0305 must still be $AA.
      for (uint32_t a = 0x300; a <= 0x300u + count; a++) EXPECT_EQ(r.ram8(a), 0) << std::hex << a;
      EXPECT_EQ(r.ram8(0x301 + count), 0xAA);
      EXPECT_EQ(r.ram32(0xC2), 0u);
      EXPECT_EQ(r.ram16(0x6A1), 0x4242);
      EXPECT_EQ(r.ram16(0x5B9), r.ram16(0xC0));
    }, image);
  }
}

// In these cases bit 15 clear picks allocator 1. With bit 15 set, bit 13 picks allocator 2
// whatever bit 14 holds; with bit 13 clear, bit 14 chooses between 3 and 4.
TEST(KernelGameState, LeadSpawnChoosesTheAllocatorByFlagBits) {
  struct Case {
    uint16_t word;
    int allocator;  // 1 obj_spawn, 2 multiblock_n, 3 noblock, 4 noblock_reset
    uint16_t state;
  };
  const Case cases[] = {
      {0x6012, 1, 0x0001}, {0xE012, 2, 0x0001}, {0xC012, 3, 0x8004}, {0x8012, 4, 0x0001},
      {0xA012, 2, 0x8004},
  };
  auto image = [](Rig& r) {
    const uint32_t entries[4] = {0xBB8585, 0xBB85F7, 0xBB85B8, 0xBB85B5};
    for (int n = 0; n < 4; n++) {  // slot: JMP to STY $0124; LDA #n; STA $0120; RTL
      uint8_t lo = static_cast<uint8_t>(0x10 * n);
      // Some entry points lie only 3 bytes apart, just enough for a jump. The recording code
      // therefore sits elsewhere in the same bank, in 16-byte slots of which it uses 10.
      r.pokeBytes(entries[n], {0x4C, lo, 0x90});
      r.pokeBytes(0xBB9000 + lo, {0x8C, 0x24, 0x01, 0xA9, uint8_t(n + 1), 0x00, 0x8D, 0x20, 0x01, 0x6B});
    }
    // gfx_load_frame_set: records A, leaves DB at $7F
    r.pokeBytes(0xBB85E2, {0x8D, 0x22, 0x01, 0xE2, 0x20, 0xA9, 0x7F, 0x48, 0xAB, 0xC2, 0x20, 0x6B});
    r.imm16(0x80867A, 0x00FF);  // object kind mask
    // The two companion values differ, so the check of $72 can tell which branch was taken. All
    // the cases expect this first one.
    r.imm16(0x8086AC, 0x1111);  // companion block of player 1
    r.imm16(0x8086B4, 0x2222);  // the other one
    r.imm16(0x8086BE, 0xFFFF);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    auto img = [&](Rig& r) {
      image(r);
      // Record 2 belongs to the index 2 stored at $5E3. The tested word is the second of the
      // record, after the text address that the overlay start test uses.
      r.poke16(0x80C67B + 8 * 2, c.word);
    };
    bothPaths([&](Rig& r) {
      r.setRam16({
          {0x5E3, 2},  // lead_record_index
          {0x76, 0x1000},
          {0x1038, c.state},
          {0x501, 0x1000},
          {0x5B5, 9},
          {0x120, 0},
          {0x122, 0},
      });
      r.cpu->db = 0x80;
      ASSERT_TRUE(r.call(0x808669, kern::M16));
      EXPECT_EQ(r.ram16(0x120), c.allocator);
      EXPECT_EQ(r.ram16(0x124), c.word & 0xFF) << "object kind in Y";
      EXPECT_EQ(r.ram16(0x5B5), 0);
      EXPECT_EQ(r.ram16(0x4F9), 0x1000);
      EXPECT_EQ(r.ram16(0x72), 0x1111);
      bool frames = c.state & 0x8000;
      EXPECT_EQ(r.ram16(0x122), frames ? static_cast<uint16_t>(-c.state) : 0);
      EXPECT_EQ(r.cpu->db, 0x80) << (frames ? "set again after the frame set" : "as the allocator left it");
    }, img);
  }
}

TEST(KernelGameState, StartSceneCopiesSelectorLowBytes) {
  auto image = [](Rig& r) {
    r.rtlStub(0xBB8576);  // scene_setup_run: RTL
    r.imm16(0x8084BA, 0xE010);
    r.imm16(0x8084BD, 0x0080);
    r.imm16(0x8084A5, 0x010F);
  };
  bothPaths([](Rig& r) {
    r.setRam16(0x771, 0x0103);
    r.setRam16(0x773, 0x0205);
    r.setRam16(0x56, 0xEEEE);
    r.setRam16(0x58, 0xDDDD);
    r.setRam16(0x4C, 0x8362);
    // The code ends in a wait for an interrupt and does not return, so it is started by setting
    // the program counter and stepped until the CPU waits. The step limit ends the run if that
    // point is not reached.
    r.cpu->k = 0x80;
    r.cpu->pc = 0x8493;
    r.cpu->db = 0x00;
    ASSERT_TRUE(r.stepUntil([&] { return r.cpu->waiting; }, 20000));
    // Only the low byte of the selector $0103 is stored, as a byte, so the high byte $EE set
    // beforehand survives in $57.
    EXPECT_EQ(r.ram16(0x56), 0xEE03) << "DP $57 keeps its byte";
    EXPECT_EQ(r.ram16(0x58), 0xDD05);
    EXPECT_EQ(r.ram16(0x4E), 0xE010);
    EXPECT_EQ(r.ram16(0x50), 0x0080);
    // One 16-bit store of $010F fills two byte variables: the low byte goes to $4EC and the high
    // byte to $4ED.
    EXPECT_EQ(r.ram8(0x4EC), 0x0F);
    EXPECT_EQ(r.ram8(0x4ED), 0x01);
    EXPECT_EQ(r.cpu->pc, 0x839B);
  }, image);
}

// ---- restart and boot ----

// ---- register reset and VRAM clear ----

void resetImage(Rig& r) {
  r.imm8({
      {0x8081C7, 0x33},  // PPU registers $2102-$2134 (two zero bytes each)
      {0x8081D0, 0x00},
      {0x8081D4, 0x0B},  // CPU-side registers $4202-$420D
      {0x8081DA, 0xFF},
      {0x8081DE, 0x8F},  // INIDISP
      {0x8081E3, 0x80},  // VMAIN, M7SEL
      {0x80821F, 0x4C},  // the vertical scroll, both halves
  });
  r.imm16(0x808237, 0x000A);
}

TEST(KernelRestart, RegisterResetClearsMathScreenAndInterruptSettings) {
  bothPaths([](Rig& r) {
    // The registers start with bits set so the reset has something to clear. $FF turns on
    // subtract, half and all six layer flags; $0D below turns on interlace, overscan and
    // pseudo-hires.
    snes_write(r.snes, 0x002131, 0xFF);  // CGADSUB
    snes_write(r.snes, 0x002133, 0x0D);  // SETINI
    snes_write(r.snes, 0x004200, 0x31);  // NMITIMEN: IRQs (masked) and auto-read
    // Horizontal and vertical scroll of the first three layers. Each register takes its value as
    // two successive byte writes, so both halves are written.
    for (uint16_t reg : {0x210D, 0x210E, 0x210F, 0x2110, 0x2111, 0x2112})
      for (int i = 0; i < 2; i++) snes_write(r.snes, reg, 0x77);
    ASSERT_TRUE(r.call(0x808258, kern::M16));
    Ppu* ppu = r.snes->ppu;
    for (int i = 0; i < 6; i++) EXPECT_FALSE(ppu->mathEnabled[i]) << i;
    EXPECT_FALSE(ppu->subtractColor);
    EXPECT_FALSE(ppu->halfColor);
    EXPECT_FALSE(ppu->interlace);
    EXPECT_FALSE(ppu->overscan);
    EXPECT_FALSE(ppu->pseudoHires);
    EXPECT_FALSE(r.snes->nmiEnabled);
    EXPECT_FALSE(r.snes->hIrqEnabled);
    EXPECT_FALSE(r.snes->vIrqEnabled);
    EXPECT_FALSE(r.snes->autoJoyRead);
    for (int l = 0; l < 3; l++) {
      EXPECT_EQ(ppu->bgLayer[l].hScroll, 0) << l;
      EXPECT_EQ(ppu->bgLayer[l].vScroll, ppu->bgLayer[0].vScroll) << l;
    }
    EXPECT_NE(ppu->bgLayer[0].vScroll, 0);
    EXPECT_TRUE(ppu->forcedBlank);
    EXPECT_EQ(r.mode(), kern::M16);
  }, resetImage);
}

TEST(KernelRestart, VramClearWritesAll64KiBFromWordZero) {
  auto image = [](Rig& r) {
    r.imm16(0x808261, 0x3000);  // A1T0 and A2A0
    r.imm16(0x80826D, 0x1809);  // fixed source, two registers, to VMDATA
    r.imm8(0x808275, 0x7E);     // A1B0
    r.imm8(0x80827A, 0x01);     // MDMAEN
  };
  bothPaths([](Rig& r) {
    // The caller leaves the VRAM address at $1234. The clear must set its own start address,
    // otherwise the words below that would not be the first ones written.
    snes_write(r.snes, 0x002115, 0x80);  // the caller's port mode
    snes_write(r.snes, 0x002116, 0x34);
    snes_write(r.snes, 0x002117, 0x12);
    for (int i = 0; i < 0x8000; i++) r.snes->ppu->vram[i] = static_cast<uint16_t>(i * 7 + 1);
    // The transfer reads this one byte over and over because its source is fixed, so both halves
    // of every VRAM word become $5A.
    r.setRam8(0x3000, 0x5A);
    ASSERT_TRUE(r.call(0x808282, kern::M16));
    // Mismatches are counted and checked once, so a failure gives one message instead of up to
    // 32,768.
    int wrong = 0;
    for (int i = 0; i < 0x8000; i++) wrong += r.snes->ppu->vram[i] != 0x5A5A;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(r.snes->ppu->vramPointer, 0x8000) << "32,768 word steps from word address 0";
  }, image);
}

TEST(KernelRestart, KeepsTheCallersDataBank) {
  auto image = [](Rig& r) {
    r.rtlStub(0xBB8564);  // gfx_reset_display: RTL
    r.imm8(0x8081C7, 0x33);
    r.imm8(0x8081D0, 0x00);
    r.imm8(0x8081D4, 0x0B);
    r.imm8(0x8081DA, 0xFF);
    r.imm16(0x808237, 0x000A);
    r.imm16(0x808313, 0xE010);  // frame routine
    r.imm16(0x808316, 0x0080);
    r.imm16(0x808319, 0x8348);  // continuation
    r.imm16(0x808308, 0x0003);  // random_pick_mask
  };
  for (uint8_t db : {0x00, 0x80, 0xBF}) {
    SCOPED_TRACE(db);
    bothPaths([&](Rig& r) {
      r.setRam16(0x4C8, 0x5555);
      r.cpu->db = db;
      r.cpu->k = 0x80;
      r.cpu->pc = 0x82EC;
      ASSERT_TRUE(r.stepUntil([&] { return r.cpu->waiting; }, 200000));
      EXPECT_EQ(r.cpu->db, db);
      EXPECT_EQ(r.cpu->pc, 0x83C1) << "waits in kern_start_mode";
      EXPECT_EQ(r.ram16(0x4E), 0xE010);
      EXPECT_EQ(r.ram16(0x4A), 0x8348);
      EXPECT_EQ(r.ram16(0x4C8), 0);
      EXPECT_EQ(r.ram16(0x6CF), 3);
      EXPECT_EQ(r.ram16(0x6AD), 3);
      // With the mask 3 there are four bytes holding 0, 1, 2 and 3 in order, read here as one
      // little-endian value.
      EXPECT_EQ(r.ram32(0x6AF), 0x03020100u);
      EXPECT_EQ(r.cpu->sp, 0x1FFF) << "the stack kern_boot_vram_init leaves";
    }, image);
  }
}

// A long call pushes the address of its own last byte, so the place to return to is one higher.
// The increment stays within 16 bits: $FFFF becomes $0000 and the bank remains $80.
TEST(KernelRestart, BootVramInitReturnsPastTheCallThroughDp1A) {
  struct Case {
    uint16_t ret;   // the address the long call pushed (its last byte)
    uint16_t stop;  // where the STP that ends the test sits
  };
  for (Case c : {Case{0xE07F, 0xE080}, Case{0xFFFF, 0x0000}}) {
    SCOPED_TRACE(c.ret);
    auto image = [](Rig& r) { r.pokeBytes(0x80E080, {0xDB}); };
    bothPaths([&](Rig& r) {
      r.setRam8(0x0000, 0xDB);  // $80:0000 is work RAM: STP there for the wrapped case
      // Builds the stack as the long call would leave it: with SP at $1FED, the next pulls give
      // the low byte, the high byte and then the bank.
      r.setRam8(0x1FF0, 0x80);
      r.setRam16(0x1FEE, c.ret);
      r.cpu->sp = 0x1FED;
      r.cpu->k = 0x80;
      r.cpu->pc = 0x8C77;
      // The flag is cleared first; if it were still set, stepUntil could end before any
      // instruction ran.
      r.cpu->stopped = false;
      ASSERT_TRUE(r.stepUntil([&] { return r.cpu->stopped; }, 200000));
      EXPECT_EQ(r.cpu->k, 0x80);
      // The CPU has already moved past the one-byte STP when it stops, hence the added 1.
      EXPECT_EQ(r.cpu->pc, static_cast<uint16_t>(c.stop + 1));
      EXPECT_EQ(r.ram16(0x1A), c.stop);
      EXPECT_EQ(r.ram8(0x1C), 0x80);
      // The routine leaves the stack at a new place, so the return address cannot simply be pulled
      // from it at the end. It is kept in $1A to $1C instead.
      EXPECT_EQ(r.cpu->sp, 0x1FFF);
    }, image);
  }
}

// ---- stray pages ----

TEST(KernelStray, F6bbPushesAHundredBytesStoresOnceAndBreaks) {
  bothPaths([](Rig& r) {
    r.cpu->sp = 0x1F00;
    r.cpu->db = 0x7E;
    r.cpu->a = 0xC0DE;
    r.cpu->k = 0x80;
    r.cpu->pc = 0xF6BB;
    r.cpu->d = true;
    ASSERT_TRUE(r.stepUntil([&] { return r.cpu->stopped; }, 1000));
    // 100 bytes come from the pushes and 4 from the break, which saves the program bank, the
    // 16-bit address and P.
    EXPECT_EQ(r.cpu->sp, 0x1F00 - 104);
    EXPECT_EQ(r.ram16(0xF4F4), 0xC0DE) << "the store lands in work RAM through DB $7E";
    EXPECT_EQ(r.cpu->k, 0x00);
    EXPECT_FALSE(r.cpu->d);
    EXPECT_TRUE(r.cpu->i);
    EXPECT_EQ(r.ram8(0x1F00 - 100), 0x80) << "program bank pushed by the break";
    // The break saves the address two bytes past its opcode, so $F756 means the BRK sits at $F754.
    EXPECT_EQ(r.ram16(0x1F00 - 102), 0xF756);
  });
}

TEST(KernelStray, F800InEveryModeAndsSetsDecimalAndBreaks) {
  for (int mode : {kern::M16, kern::M8A, kern::M8X, kern::M8}) {
    SCOPED_TRACE(mode);
    bothPaths([&](Rig& r) {
      r.cpu->sp = 0x1F00;
      r.cpu->k = 0x00;
      r.cpu->pc = 0xF800;
      r.setMode(mode);
      r.cpu->a = 0xFFFF;
      r.cpu->x = 0x0002;
      r.cpu->d = false;
      r.setRam16(0x25, 0x5A3C);
      ASSERT_TRUE(r.stepUntil([&] { return r.cpu->stopped; }, 1000));
      EXPECT_EQ(r.cpu->sp, 0x1F00 - 10) << "three PEA and the break";
      EXPECT_EQ(r.ram16(0x1F00 - 5), 0xF4F4);
      // A starts with all bits set, so the AND leaves exactly the operand. With an 8-bit
      // accumulator only the low byte takes part and the high byte keeps its $FF.
      EXPECT_EQ(r.cpu->a, (mode & 1) ? 0xFF3C : 0x5A3C);
      // After the 6 bytes of the three PEA, the break pushes bank, address and P, so P lies 9
      // below the starting stack pointer. Decimal is bit 3 of P.
      EXPECT_TRUE(r.ram8(0x1F00 - 9) & 0x08) << "decimal set when the break pushed P";
      EXPECT_FALSE(r.cpu->d) << "the break clears it again";
      EXPECT_EQ(r.ram16(0x1F00 - 8), 0xF80E);
    });
  }
}

}  // namespace
}  // namespace kern
