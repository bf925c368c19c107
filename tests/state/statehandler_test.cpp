/*
 * Checks the state stream in both directions: one handler saves fields into its growing buffer,
 * and a second one reads the bytes back. The offsets show that fields lie bare, without tags or
 * padding, so the load calls must repeat the save calls in the same order and with the same types.
 * The later tests cover buffer growth, writes at a fixed place and streams that end too early.
 */
#include "statehandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

TEST(StateHandler, RoundTripsEveryFieldKindLittleEndian) {
  bool b1 = true, b2 = false;
  uint8_t u8 = 0xAB;
  int8_t s8 = -2;
  uint16_t u16 = 0x1234;
  int16_t s16 = -300;
  uint32_t u32 = 0xDEADBEEF;
  int32_t s32 = -70000;
  uint64_t u64 = 0x0102030405060708ull;
  float f = 1.5f;
  double d = -0.25;
  uint8_t arr[3] = {1, 2, 3};
  uint16_t warr[2] = {0xBEEF, 0x0102};

  StateHandler* sh = sh_init(true, nullptr, 0);
  sh_handleBools(sh, &b1, &b2, nullptr);
  sh_handleBytes(sh, &u8, nullptr);
  sh_handleBytesS(sh, &s8, nullptr);
  sh_handleWords(sh, &u16, nullptr);
  sh_handleWordsS(sh, &s16, nullptr);
  sh_handleInts(sh, &u32, nullptr);
  sh_handleIntsS(sh, &s32, nullptr);
  sh_handleLongLongs(sh, &u64, nullptr);
  sh_handleFloats(sh, &f, nullptr);
  sh_handleDoubles(sh, &d, nullptr);
  sh_handleByteArray(sh, arr, 3);
  sh_handleWordArray(sh, warr, 2);
  // One byte for each bool, then the plain size of each field: 43 in all.
  ASSERT_EQ(sh->offset, 2 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 4 + 8 + 3 + 4);
  // Offset 4 follows two bools and two single bytes.
  EXPECT_EQ(sh->data[4], 0x34);  // u16 low byte first
  EXPECT_EQ(sh->data[5], 0x12);
  // Copied before sh_free, so that the load does not depend on the first handler's buffer.
  std::vector<uint8_t> bytes(sh->data, sh->data + sh->offset);
  sh_free(sh);

  // Each bool starts as the opposite of its saved value, so a load that leaves it alone fails.
  bool lb1 = false, lb2 = true;
  uint8_t lu8 = 0;
  int8_t ls8 = 0;
  uint16_t lu16 = 0;
  int16_t ls16 = 0;
  uint32_t lu32 = 0;
  int32_t ls32 = 0;
  uint64_t lu64 = 0;
  float lf = 0;
  double ld = 0;
  uint8_t larr[3] = {};
  uint16_t lwarr[2] = {};
  sh = sh_init(false, bytes.data(), static_cast<int>(bytes.size()));
  sh_handleBools(sh, &lb1, &lb2, nullptr);
  sh_handleBytes(sh, &lu8, nullptr);
  sh_handleBytesS(sh, &ls8, nullptr);
  sh_handleWords(sh, &lu16, nullptr);
  sh_handleWordsS(sh, &ls16, nullptr);
  sh_handleInts(sh, &lu32, nullptr);
  sh_handleIntsS(sh, &ls32, nullptr);
  sh_handleLongLongs(sh, &lu64, nullptr);
  sh_handleFloats(sh, &lf, nullptr);
  sh_handleDoubles(sh, &ld, nullptr);
  sh_handleByteArray(sh, larr, 3);
  sh_handleWordArray(sh, lwarr, 2);
  sh_free(sh);
  EXPECT_TRUE(lb1);
  EXPECT_FALSE(lb2);
  EXPECT_EQ(lu8, u8);
  EXPECT_EQ(ls8, s8);
  EXPECT_EQ(lu16, u16);
  EXPECT_EQ(ls16, s16);
  EXPECT_EQ(lu32, u32);
  EXPECT_EQ(ls32, s32);
  EXPECT_EQ(lu64, u64);
  EXPECT_EQ(lf, f);
  EXPECT_EQ(ld, d);
  EXPECT_EQ(larr[2], 3);
  EXPECT_EQ(lwarr[0], 0xBEEF);
}

TEST(StateHandler, GrowsPastTheFirstBufferAndPlacesInts) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  for (int i = 0; i < 5000; i++) sh_writeByte(sh, static_cast<uint8_t>(i));
  EXPECT_EQ(sh->offset, 5000);
  EXPECT_EQ(sh->data[4999], static_cast<uint8_t>(4999));
  // Overwrites bytes 8 to 11, low byte first; being inside the written part, it leaves the offset
  // alone.
  sh_placeInt(sh, 8, 0x11223344);
  EXPECT_EQ(sh->data[8], 0x44);
  EXPECT_EQ(sh->data[11], 0x11);
  EXPECT_EQ(sh->offset, 5000);
  // Bytes 5000 to 5999 become zero and the int takes 6000 to 6003, hence the offset 6004.
  sh_placeInt(sh, 6000, 7);  // pads with zeros up to the location
  EXPECT_EQ(sh->offset, 6004);
  EXPECT_EQ(sh->data[5500], 0);
  sh_free(sh);
}

TEST(StateHandler, ShortStreamLoadsMissingBytesAsZero) {
  const uint8_t in[3] = {0x78, 0x56, 0x02};
  StateHandler* sh = sh_init(false, in, 3);
  uint16_t w = 0xFFFF;
  uint32_t v = 0xFFFFFFFF;
  bool b = false;
  sh_handleWords(sh, &w, nullptr);
  // The word took 0x78 and 0x56, so 0x02 becomes the int's low byte. The offset then stays at 3.
  sh_handleInts(sh, &v, nullptr);  // one byte left: keeps it, rest reads 0
  sh_handleBools(sh, &b, nullptr);
  EXPECT_EQ(w, 0x5678);
  EXPECT_EQ(v, 0x02u);
  EXPECT_FALSE(b);
  EXPECT_EQ(sh->offset, 3);
  sh_free(sh);
  const uint8_t two = 2;
  sh = sh_init(false, &two, 1);
  sh_handleBools(sh, &b, nullptr);  // any non-zero byte is true
  EXPECT_TRUE(b);
  sh_free(sh);
}

TEST(StateHandler, ByteArraysCopyWholeAndShortStreamsZeroFill) {
  uint8_t big[3000];
  for (int i = 0; i < 3000; i++) big[i] = static_cast<uint8_t>(i * 7);
  StateHandler* sh = sh_init(true, nullptr, 0);
  sh_writeByte(sh, 0x42);
  sh_handleByteArray(sh, big, 3000);  // grows past the first buffer in one go
  ASSERT_EQ(sh->offset, 3001);
  EXPECT_EQ(sh->data[0], 0x42);
  // 2999 * 7 is 20993, which is 1 in a byte.
  EXPECT_EQ(sh->data[3000], static_cast<uint8_t>(2999 * 7));
  sh_free(sh);

  const uint8_t in[4] = {9, 8, 7, 6};
  sh = sh_init(false, in, 4);
  uint8_t out[6];
  // The filler shows that the last two zeros were written by the handler.
  memset(out, 0xEE, sizeof out);
  // Takes the 9, so the array starts in mid-stream with three bytes left for six places.
  sh_readByte(sh);
  sh_handleByteArray(sh, out, 6);
  const uint8_t want[6] = {8, 7, 6, 0, 0, 0};
  EXPECT_EQ(memcmp(out, want, 6), 0);
  EXPECT_EQ(sh->offset, 4);
  sh_free(sh);
}
