// The unpackers of bank $BB: the byte-code unpacker against a decoder of the
// stream format written from its description, at both nibble alignments, and
// the block unpacker on the two worked examples of its format.
#include <gtest/gtest.h>

#include "apu.h"
#include "cpu.h"
#include "snes.h"
#include "so_rig.h"

namespace so {
namespace {

constexpr uint32_t GFX_UNPACK_TO_7F = 0xBB8632;
constexpr uint32_t GFX_UNPACK_BLOCK = 0xBB8A6F;
constexpr uint32_t STREAM = 0xE08000;
constexpr uint16_t OUT = 0x1000;  // output offset in bank $7F

// Header: run bytes $AA / $BB, single bytes $11 / $22, single word $4433,
// dictionary word k = $D000 + k.
std::vector<uint8_t> header() {
  std::vector<uint8_t> h = {0x00, 0xAA, 0xBB, 0x11, 0x22, 0x33, 0x44};
  for (int k = 0; k < 16; k++) {
    h.push_back(static_cast<uint8_t>(k));
    h.push_back(0xD0);
  }
  return h;
}

// Every code, some at the start of a byte and some after a high nibble; the
// second stream puts one nibble in front, which moves every code to the other
// position.
const std::vector<uint8_t> kCommands = {
    0x1, 0x5, 0x6,                 // literal $56
    0x4, 0x0,                      // run byte A x 3
    0x6,                           // single word
    0x7,                           // single byte A
    0xF, 0x2,                      // dictionary word 2
    0x9, 0x1,                      // the word 3 back
    0xC, 0x2, 0x0, 0x0, 0x0, 0x1,  // distance 1: the last byte 5 times
    0xA, 0x0, 0x0, 0x3,            // 3 bytes from 6 back
    0xB, 0x0, 0x0, 0x0, 0x0,       // 3 bytes from $103 back (before the output)
    0x3, 0x0, 0x7, 0x7,            // $77 x 3
    0xD,                           // the byte before, once
    0xE,                           // the word before, once
    0x0, 0x2, 0x1, 0x2, 0x3, 0x4,  // literals $12 $34
    0x2, 0x5, 0x6, 0x7, 0x8,       // literals $56 $78
    0x5, 0x1,                      // run byte B x 4
    0x8,                           // single byte B
    0xC, 0x0, 0x1, 0x2, 0x3, 0x4,  // 3 bytes from $1234 back
    0xC, 0xF, 0x0, 0x0, 0x0, 0x0,  // distance 0: 18 bytes left as they are
    0x0, 0x0,                      // end
};

std::vector<uint8_t> packed(const std::vector<uint8_t>& nibbles) {
  std::vector<uint8_t> s = header();
  std::vector<uint8_t> n = nibbles;
  if (n.size() % 2) n.push_back(0);
  for (size_t i = 0; i < n.size(); i += 2) s.push_back(static_cast<uint8_t>(n[i] << 4 | n[i + 1]));
  return s;
}

uint8_t fill(uint32_t offset) { return static_cast<uint8_t>(offset * 7 + 3); }

// The stream format as described: returns the bank after the job and the
// number of bytes written.
std::vector<uint8_t> decode(const std::vector<uint8_t>& s, size_t& written) {
  std::vector<uint8_t> bank(0x10000);
  for (uint32_t i = 0; i < 0x10000; i++) bank[i] = i < 0x3000 ? fill(i) : 0;
  size_t p = 0;
  auto nib = [&](size_t i) { return static_cast<uint8_t>((s[39 + i / 2] >> (i % 2 ? 0 : 4)) & 0xF); };
  auto byte = [&]() {
    uint8_t v = static_cast<uint8_t>(nib(p) << 4 | nib(p + 1));
    p += 2;
    return v;
  };
  uint16_t x = OUT;
  auto out = [&](uint8_t v) { bank[x++] = v; };
  auto copy = [&](uint16_t from, int count) {
    for (int i = 0; i < count; i++) out(bank[static_cast<uint16_t>(from + i)]);
  };
  for (;;) {
    uint8_t code = nib(p++);
    if (code == 0) {
      uint8_t n = nib(p++);
      if (n == 0) break;
      for (int i = 0; i < n; i++) out(byte());
    } else if (code == 1) {
      out(byte());
    } else if (code == 2) {
      out(byte());
      out(byte());
    } else if (code == 3) {
      uint8_t n = nib(p++);
      uint8_t v = byte();
      for (int i = 0; i < n + 3; i++) out(v);
    } else if (code == 4 || code == 5) {
      uint8_t n = nib(p++);
      for (int i = 0; i < n + 3; i++) out(s[code == 4 ? 1 : 2]);
    } else if (code == 6) {
      out(s[5]);
      out(s[6]);
    } else if (code == 7 || code == 8) {
      out(s[code == 7 ? 3 : 4]);
    } else if (code == 9) {
      uint8_t n = nib(p++);
      uint16_t from = static_cast<uint16_t>(x - (n + 2));
      uint8_t lo = bank[from], hi = bank[static_cast<uint16_t>(from + 1)];
      out(lo);
      out(hi);
    } else if (code == 0xA) {
      uint8_t n = nib(p++);
      uint8_t d = byte();
      copy(static_cast<uint16_t>(x - (n + 3) - d), n + 3);
    } else if (code == 0xB) {
      uint8_t n = nib(p++);
      int d = nib(p) << 8 | nib(p + 1) << 4 | nib(p + 2);
      p += 3;
      copy(static_cast<uint16_t>(x - (d + 0x103)), n + 3);
    } else if (code == 0xC) {
      uint8_t n = nib(p++);
      int d = nib(p) << 12 | nib(p + 1) << 8 | nib(p + 2) << 4 | nib(p + 3);
      p += 4;
      copy(static_cast<uint16_t>(x - d), n + 3);
    } else if (code == 0xD) {
      out(bank[static_cast<uint16_t>(x - 1)]);
    } else if (code == 0xE) {
      uint16_t from = static_cast<uint16_t>(x - 2);
      uint8_t lo = bank[from], hi = bank[static_cast<uint16_t>(from + 1)];
      out(lo);
      out(hi);
    } else {
      uint8_t n = nib(p++);
      out(s[7 + 2 * n]);
      out(s[8 + 2 * n]);
    }
  }
  written = static_cast<uint16_t>(x - OUT);
  return bank;
}

class UnpackAlignment : public ::testing::TestWithParam<bool> {};

TEST_P(UnpackAlignment, ByteCodeStreamDecodesAsDescribed) {
  std::vector<uint8_t> nibbles = kCommands;
  if (GetParam()) nibbles.insert(nibbles.begin(), 0x7);  // single byte A moves every code by a nibble
  std::vector<uint8_t> stream = packed(nibbles);
  size_t written = 0;
  std::vector<uint8_t> expected = decode(stream, written);
  bothPaths(
      [&](Rig& r) { r.pokeBytes(STREAM, stream); },
      [&](Rig& r) {
        for (uint32_t i = 0; i < 0x3000; i++) r.setRam8(0x10000 + i, fill(i));
        r.cpu->db = 0x80;
        ASSERT_TRUE(r.call(GFX_UNPACK_TO_7F, true, OUT, STREAM & 0xFFFF, STREAM >> 16));
      },
      [&](Rig& r) {
        EXPECT_EQ(r.cpu->x, written);
        EXPECT_EQ(r.cpu->y, STREAM >> 16);
        EXPECT_EQ(r.cpu->a, 0xFFFF);
        EXPECT_EQ(r.cpu->db, 0x80);
        for (uint32_t i = 0; i < 0x3000; i++) ASSERT_EQ(r.ram8(0x10000 + i), expected[i]) << "at $7F:" << std::hex << i;
        for (int i = 0; i < 256; i++) {
          ASSERT_EQ(r.ram8(0x2000 + i), i >> 4);
          ASSERT_EQ(r.ram8(0x2100 + i), (i & 0xF) << 4);
        }
      });
}

INSTANTIATE_TEST_SUITE_P(Positions, UnpackAlignment, ::testing::Values(false, true), [](const auto& i) {
  return std::string(i.param ? "shifted_a_nibble" : "byte_aligned");
});

TEST(UnpackByteCode, FirstByteZeroEndsAtOnce) {
  std::vector<uint8_t> stream = packed({0x0, 0x0});
  bothPaths([&](Rig& r) { r.pokeBytes(STREAM, stream); },
            [&](Rig& r) { ASSERT_TRUE(r.call(GFX_UNPACK_TO_7F, true, OUT, STREAM & 0xFFFF, STREAM >> 16)); },
            [&](Rig& r) { EXPECT_EQ(r.cpu->x, 0u); });
}

// The block unpacker's two worked examples.
struct BlockCase {
  std::vector<uint8_t> block;
  std::vector<uint16_t> words;
};

TEST(UnpackBlock, WorkedExamplesGiveTheirWords) {
  const BlockCase cases[] = {
      {{0x00, 0x04, 0x00, 0xA4, 0x80, 0x81, 0x03, 0x12, 0x34, 0x00, 0x00}, {0x0810, 0x0811, 0x0812, 0x0923}},
      {{0x01, 0x03, 0x00, 0xC2, 0x20, 0x20, 0x10, 0x14, 0x34, 0x00, 0x00}, {0x2005, 0x2005, 0x0005}},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.words.size());
    bothPaths(
        [&](Rig& r) {
          r.pokeBytes(0xE18000, c.block);
          r.pokeBytes(0xBB8CBC, {0x03, 0x00, 0x0F, 0x00, 0x3F, 0x00, 0xFF, 0x00});  // masks of 2, 4, 6, 8 bits
        },
        [&](Rig& r) { ASSERT_TRUE(r.call(GFX_UNPACK_BLOCK, true, 0x8000, 0x0000, 0x00E1)); },
        [&](Rig& r) {
          for (size_t i = 0; i < c.words.size(); i++) EXPECT_EQ(r.ram16(0x10000 + 2 * i), c.words[i]) << i;
          EXPECT_EQ(r.cpu->a, 0u);
        });
  }
}

}  // namespace
}  // namespace so
