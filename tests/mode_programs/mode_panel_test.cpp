// A message panel with both kinds of token, laid out into the tile buffer and
// sent to VRAM by the block upload; and the panel list that steps through its
// elements. Each case runs in the interpreter and through the page functions;
// both must end in the same state.

#include <gtest/gtest.h>

#include "cpu.h"
#include "mode_rig.h"

namespace mode {
namespace {

constexpr uint32_t TEXT = 0x7EB100;  // the message's text block
constexpr uint16_t NUMBER_TOKEN = 0x0201, NAME_TOKEN = 0x0403;
constexpr uint16_t ATTR = 0x2000, CHAR_BASE = 0x0020, VRAM_AT = 0x1000;

// kern_dma0_transfer: A = source, Y = byte count, X = bank; a general DMA of
// channel 0 into VMDATA, VRAM address steps after the high byte.
const std::vector<uint8_t> kDmaStub = {
    0x8D, 0x02, 0x43,  // sta $4302
    0x8C, 0x05, 0x43,  // sty $4305
    0xE2, 0x20,        // sep #$20
    0x8A,              // txa
    0x8D, 0x04, 0x43,  // sta $4304
    0xA9, 0x80,        // lda #$80
    0x8D, 0x15, 0x21,  // sta $2115
    0xA9, 0x01,        // lda #$01
    0x8D, 0x00, 0x43,  // sta $4300
    0xA9, 0x18,        // lda #$18
    0x8D, 0x01, 0x43,  // sta $4301
    0xA9, 0x01,        // lda #$01
    0x8D, 0x0B, 0x42,  // sta $420B
    0xC2, 0x20,        // rep #$20
    0x6B,              // rtl
};

void panelImage(Rig& r) {
  r.imm8(0xB4A6C2, 0x7E);     // tile buffer bank
  r.imm16({
      {0xB4A6C8, 0xF000},  // tile buffer address
      {0xB4A06B, 0x0001},  // fixed colour already set: skipped
      {0xB4A07B, 0xB000},  // text blocks from $7E:B000
      {0xB4A080, 0x0040},  // panel's first cell
      {0xB4A0EC, 0x00FF},  // count mask
      {0xB4A101, NUMBER_TOKEN},
      {0xB4A106, NAME_TOKEN},
      {0xB4A10B, 0},       // first name record
      {0xB4A116, 5},       // second
      {0xB4A11E, 10},      // third
  });
  r.pokeBytes(0xB4A14A, {'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'A', 'B', 'C', 'D', 'E'});
  r.imm16(0xB4A13C, 0x0030);  // digit base
  r.imm16(0xB4A140, 0x0041);  // second byte of the number word
  r.imm16(0xB4A08D, 0x0002);  // the panel-shown bit
  r.imm16(0xB4A5FE, 0x00FF);  // line count mask
  r.imm8(0xB4A612, 0x04);     // lines of a full panel
  r.imm16(0xB4A663, 0x00FF);  // character mask
  r.imm16(0xB4A669, CHAR_BASE);
  r.imm16(0xB4A67A, 0x0040);  // distance between line starts
  r.imm16(0xB4A689, 0x0004);  // slot index base
  r.pokeBytes(0xB4A6AE, {0, 0, 2, 0, 4, 0, 6, 0});
  r.imm16(0xB4A3FF, VRAM_AT);  // upload: VRAM word address
  r.imm16(0xB4A405, 0xF000);   // source address
  r.imm16(0xB4A408, 0x007E);   // source bank
  r.pokeBytes(0x808054, kDmaStub);
}

// Four lines: "HI " with the name token, "N" with the number token and "!",
// then two empty lines. The count byte 4 covers the two replacements and the
// first two line ends.
void writeText(Rig& r) {
  const uint8_t text[] = {4,    'H', 'I', ' ', 0x03, 0x04, 'x', 'x', 'x', 0, 'N', 0x01, 0x02, '!', 0, 0, 0};
  for (size_t i = 0; i < sizeof text; i++) r.setRam8(TEXT + i, text[i]);
  r.setRam16(0x7EA7BA + 2, 0x0100);  // message 2 -> $7E:B100
}

uint16_t tile(char c) { return static_cast<uint16_t>((uint8_t(c) - CHAR_BASE) | ATTR); }

TEST(ModePanel, SubstitutedMessageReachesVram) {
  bothPaths(panelImage, [](Rig& r) {
    writeText(r);
    r.setRam16(0x1C35, 0x0001);  // mode_control_flags
    r.setRam16(0x1C49, 2);       // mode_cursor: the number shown is '2'
    r.setRam16(0x05AF, 0);       // state_flags bit 14 clear
    r.setRam16(0x05B5, 0);       // lead_index 0: third record
    r.cpu->x = 2;
    r.cpu->a = ATTR;
    r.cpu->y = 0;  // no script
    ASSERT_TRUE(r.call(0xB4A063, true));
    EXPECT_EQ(r.ram16(0x1C35), 0x0003) << "panel bit set";
    EXPECT_EQ(r.ram16(0x1C6B), 0) << "mode_panel_script";
    // The name record replaced the token and the three reserved bytes.
    EXPECT_EQ(r.ram8(TEXT + 4), 'A');
    EXPECT_EQ(r.ram8(TEXT + 8), 'E');
    // The number word: (cursor + base) in the first byte.
    EXPECT_EQ(r.ram16(TEXT + 11), 0x4132);
    r.cpu->y = 0x0100;
    ASSERT_TRUE(r.call(0xB4A3FF, true));
    // Line 1 starts at the panel's first cell ($F040 = word $20 of the buffer).
    EXPECT_EQ(r.vram(VRAM_AT + 0x20), tile('H'));
    EXPECT_EQ(r.vram(VRAM_AT + 0x23), tile('A'));
    EXPECT_EQ(r.vram(VRAM_AT + 0x27), tile('E'));
    // Line 2 one line distance further: 'N', then the number's two characters.
    EXPECT_EQ(r.vram(VRAM_AT + 0x40), tile('N'));
    EXPECT_EQ(r.vram(VRAM_AT + 0x41), tile('2'));
    EXPECT_EQ(r.vram(VRAM_AT + 0x42), tile('A'));
    EXPECT_EQ(r.vram(VRAM_AT + 0x43), tile('!'));
    EXPECT_EQ(r.ram16(0x1E), 8) << "longest line";
  });
}

TEST(ModePanel, ShortCountLeavesSecondTokenInPlace) {
  bothPaths(panelImage, [](Rig& r) {
    writeText(r);
    r.setRam8(TEXT, 2);  // the name replacement and the first line end use it up
    r.setRam16(0x1C35, 0x0001);
    r.setRam16(0x1C49, 2);
    r.cpu->x = 2;
    r.cpu->a = ATTR;
    r.cpu->y = 0;
    ASSERT_TRUE(r.call(0xB4A063, true));
    EXPECT_EQ(r.ram8(TEXT + 4), 'A');
    EXPECT_EQ(r.ram16(TEXT + 11), NUMBER_TOKEN) << "the token of the second line stays";
  });
}

// mode_show_next_list_entry over a list of two elements: two panels shown
// (carry clear, positions 1 and 2), then the end (carry set, flag bits in the
// mode's flag word, position 0), then element 0 again.
TEST(ModePanel, ListStepsThroughItsElementsAndEnds) {
  bothPaths(
      [](Rig& r) {
        panelImage(r);
        r.rtlStub(0x80806F);          // kern_fill_rows
        r.imm16(0xB4A579, 0x0100);    // end bits ORed into the mode's flag word
        r.imm16(0xB4A56C, ATTR);      // attribute bits of the list's panels
        r.pokeBytes(0xB4F000, {2, 0x02, 0x00, 0x04, 0x00});  // count 2: messages 2 and 4
      },
      [](Rig& r) {
        writeText(r);
        r.setRam16(0x7EA7BA + 4, 0x0100);  // message 4: the same text
        r.setRam16(0x1C73, 0xF000);        // mode_list_table_base
        r.setRam16(0xB8, 0x1D00);          // mode_flags_ptr
        r.setRam16(0x1D00, 0x0001);
        r.setRam16(0x15E2, 0);
        const struct {
          bool carry;
          uint16_t position;
        } kSteps[] = {{false, 1}, {false, 2}, {true, 0}, {false, 1}};
        for (const auto& s : kSteps) {
          r.setRam16(0x1C35, 0x0001);
          r.cpu->a = 0;
          r.cpu->y = 0;
          ASSERT_TRUE(r.call(0xB4A545, true));
          EXPECT_EQ(r.cpu->c, s.carry);
          EXPECT_EQ(r.ram16(0x15E2), s.position);
          if (!s.carry) {
            EXPECT_EQ(r.cpu->a, s.position);
          }
        }
        EXPECT_EQ(r.ram16(0x1D00), 0x0101) << "the end set the flag bits";
      });
}

}  // namespace
}  // namespace mode
