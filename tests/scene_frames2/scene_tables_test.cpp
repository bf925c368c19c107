// Table builders and services of bank $B3 from $CC00 to $DBFF, run once in the
// interpreter and once through the page functions on the same image:
// byte-identical machine states, and the results the routines are meant to
// leave. The multiplier and divider are the machine's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu.h"
#include "scene_rig.h"

namespace scene_frames2 {
namespace {

constexpr uint32_t kSlantTables = 0xB3CFBE;
constexpr uint32_t kWindowRectFixed = 0xB3D23C;
constexpr uint32_t kWindowRect = 0xB3D257;
constexpr uint32_t kStretchTables = 0xB3D305;
constexpr uint32_t kDriftRamp = 0xB3D75B;
constexpr uint32_t kHalveSigned = 0xB3D80F;
constexpr uint32_t kQueueFlush = 0xB3D843;
constexpr uint32_t kQueueCgram = 0xB3CF20;
constexpr uint32_t kFlashStep = 0xB3CBF1;
constexpr uint32_t kRandom = 0x808018;
constexpr uint32_t kSndQueueEffect = 0xB28012;
constexpr uint32_t kUploadPiece = 0xB3CF3A;
constexpr uint32_t kQueueVramDma = 0xB78012;

// The slant window builder's step c from a and b, and the worked example of
// a = $80, b = $60 on an even frame in full.
struct SlantCase {
  uint8_t a, b;
  uint16_t c;
};

class SlantWindows : public ::testing::TestWithParam<SlantCase> {};

// The builder's inputs: the camera X, the two edge words, the countdown and
// the frame counter.
void slantInputs(Rig& r, uint16_t camera, uint16_t a, uint16_t b, uint16_t countdown, uint16_t tick) {
  r.setRam16({{0x196D, camera}, {0x1BA1, a}, {0x1BA3, b}, {0x15E2, countdown}, {0x0000, tick}});
}

TEST_P(SlantWindows, StepFromTheProductAndTheFloorOfHalf) {
  const SlantCase k = GetParam();
  bothPaths([&](Rig& r) {
    slantInputs(r, 0x0300, static_cast<uint16_t>(0x0300 + k.a), static_cast<uint16_t>(0x0300 + k.b), 2, 1);
    ASSERT_TRUE(r.call(kSlantTables, false));
    EXPECT_EQ(r.ram16(0x001C), k.c);
    EXPECT_EQ(r.ram16(0x15E2), 1);
    EXPECT_EQ(r.ram16(0x15E4), k.a);
    EXPECT_EQ(r.ram16(0x15E6), k.b);
    EXPECT_EQ(r.ram16(0x001A), static_cast<uint16_t>(k.c - 5));
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, SlantWindows,
                         ::testing::Values(SlantCase{0x81, 0x80, 0x0001}, SlantCase{0x80, 0x81, 0xFFFD},
                                           SlantCase{0xFF, 0x00, 0x01AC}, SlantCase{0x00, 0xFF, 0xFE52},
                                           SlantCase{0x40, 0x40, 0x0000}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"a", i.param.a}, {"b", i.param.b}});
                         });

TEST(SlantWindows, WorkedExampleOnAnEvenFrame) {
  bothPaths([](Rig& r) {
    slantInputs(r, 0, 0x80, 0x60, 1, 0);
    r.setRam8(0x7EA1D1, 0x5A);
    ASSERT_TRUE(r.call(kSlantTables, false));
    EXPECT_EQ(r.ram16(0x001C), 0x35);
    pagerig::expectRam8(r, {
        {0x7EA45A, 0x7A},  // WH0, first line
        {0x7EA4F2, 0x58},  // WH0, last line
        {0x7EA459, 0x11},  // the last sum's fraction
        {0x7EA4FA, 0x83},
        {0x7EA592, 0x67},
        {0x7EA59A, 0x7A},
        {0x7EA5EE, 0x6E},
        {0x7EA63A, 0x84},
        {0x7EA68E, 0x6E},
    });
    const uint8_t edges[] = {0x58, 0x59, 0x5B, 0x5E, 0x00, 0x5A, 0x66, 0x65, 0x63, 0x60, 0x00};
    for (unsigned i = 0; i < sizeof edges; i++) EXPECT_EQ(r.ram8(0x7EA1CC + i), edges[i]) << i;
    EXPECT_EQ(r.ram8(0x7EA1DA), 0x00) << "the odd copy is not touched";
  });
}

TEST(SlantWindows, StoppedCountdownWritesNothing) {
  bothPaths([](Rig& r) {
    r.setRam16(0x15E2, 0);
    r.setRam16(0x15E4, 0x1234);
    r.setRam16(0x15E6, 0x5678);
    r.setRam16(0x1BA1, 0x80);
    ASSERT_TRUE(r.call(kSlantTables, false));
    EXPECT_EQ(r.ram16(0x15E4), 0x1234);
    EXPECT_EQ(r.ram16(0x15E6), 0x5678);
    EXPECT_EQ(r.ram8(0x7EA45A), 0x00);
    EXPECT_EQ(r.ram8(0x7EA1CC), 0x00);
  });
}

// The window rectangle: the edge word clipped to the screen and the two bands
// by the rectangle's top and bottom lines; ten bytes, the one after them kept.
struct RectCase {
  uint16_t x, y;
  uint16_t edges;
  uint8_t table[10];
};

class WindowRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(WindowRect, ClipsToTheScreen) {
  const RectCase k = GetParam();
  bothPaths([&](Rig& r) {
    r.setRam16(0x0088, k.x);
    r.setRam16(0x008A, k.y);
    r.setRam16(0x0026, 0x0200);
    r.setRam8(0x7EA37A + 10, 0xA5);
    ASSERT_TRUE(r.call(kWindowRect, false));
    EXPECT_EQ(r.ram16(0x001A), k.edges);
    for (unsigned i = 0; i < 10; i++) EXPECT_EQ(r.ram8(0x7EA37A + i), k.table[i]) << i;
    EXPECT_EQ(r.ram8(0x7EA37A + 10), 0xA5);
    EXPECT_EQ(r.cpu->x, 0x0200);
    EXPECT_FALSE(r.cpu->mf);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowRect,
    ::testing::Values(RectCase{0x0040, 0x0010, 0xC000, {0x59, 0x00, 0xC0, 0x59, 0x00, 0xC0, 0x01, 0xFF, 0x00, 0x00}},
                      RectCase{0x0000, 0x0010, 0xFF00, {0x59, 0x00, 0xFF, 0x59, 0x00, 0xFF, 0x01, 0xFF, 0x00, 0x00}},
                      RectCase{0xFF80, 0x0010, 0xFF80, {0x59, 0x80, 0xFF, 0x59, 0x80, 0xFF, 0x01, 0xFF, 0x00, 0x00}},
                      RectCase{0x0100, 0x0010, 0x0000, {0x59, 0x00, 0x00, 0x59, 0x00, 0x00, 0x01, 0xFF, 0x00, 0x00}},
                      RectCase{0x0101, 0x0010, 0x00FF, {0x59, 0xFF, 0x00, 0x59, 0xFF, 0x00, 0x01, 0xFF, 0x00, 0x00}},
                      RectCase{0xFF01, 0x0010, 0x00FF, {0x59, 0xFF, 0x00, 0x59, 0xFF, 0x00, 0x01, 0xFF, 0x00, 0x00}},
                      RectCase{0x0080, 0xFFE0, 0x8000, {0x01, 0xFF, 0x00, 0x01, 0xFF, 0x00, 0x01, 0x00, 0x80, 0x00}},
                      RectCase{0x0080, 0xFFE1, 0x8000, {0x70, 0x00, 0x80, 0x70, 0x00, 0x80, 0x01, 0xFF, 0x00, 0x00}},
                      RectCase{0x0080, 0x00C0, 0x8000, {0x01, 0x00, 0x80, 0x01, 0x00, 0x80, 0x01, 0xFF, 0x00, 0x00}},
                      RectCase{0x0080, 0x00C1, 0x8000, {0x71, 0xFF, 0x00, 0x71, 0xFF, 0x00, 0x01, 0x00, 0x80, 0x00}}),
    [](const auto& i) {
      return pagerig::valuesName({{"x", i.param.x}, {"y", i.param.y}, {"edges", i.param.edges}});
    });

// Entered by JSL, the fixed-position entry leaves through the table's RTS:
// two bytes pulled, the bank byte stays and S is one lower.
TEST(WindowRect, LongEntryLeavesTheBankByte) {
  bothPaths([](Rig& r) {
    r.setRam16(0x1B77, 0x0140);
    r.setRam16(0x1B79, 0x0110);
    r.setRam16(0x0000, 3);
    const uint16_t sp = r.cpu->sp;
    ASSERT_TRUE(r.call(kWindowRectFixed, true));
    EXPECT_EQ(r.cpu->sp, sp - 1);
    EXPECT_EQ(r.ram8(sp), 0xB3);
    EXPECT_EQ(r.ram16(0x0026), 0x0200);
    EXPECT_EQ(r.ram16(0x0088), 0x0040);
    EXPECT_EQ(r.ram16(0x001A), 0xC000);
    EXPECT_EQ(r.ram8(0x7EA37A), 0x59);
  });
}

// The stretch tables' indirect entries: top entries, the band from row -c,
// the final entry and the end byte.
struct StretchCase {
  uint16_t originY, height;
  std::vector<uint8_t> entries;
};

class StretchScroll : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchScroll, BuildsTheIndirectEntries) {
  const StretchCase k = GetParam();
  bothPaths([&](Rig& r) {
    r.setRam16({
        {0x1B77, 0x0010},
        {0x1B79, k.originY},
        {0x1B87, k.height},
        {0x1BA1, 0xFF00},
        {0x1BA5, 0x0004},
        {0x15E4, 0},
        {0x15E6, 0x0013},
        {0x15E2, 1},
        {0x0000, 0},
    });
    ASSERT_TRUE(r.call(kStretchTables, false));
    for (unsigned i = 0; i < k.entries.size(); i++)
      EXPECT_EQ(r.ram8(0x7EA15A + i), k.entries[i]) << i;
    EXPECT_EQ(r.ram16(0x0028), 4 * k.height);
    EXPECT_EQ(r.ram16(0x7EA2DA), 0x0014) << "the final row's X word";
    EXPECT_EQ(r.ram16(0x7EA2DC), static_cast<uint16_t>(0x36 - k.height + k.originY));
    EXPECT_EQ(r.ram16(0x001A), static_cast<uint16_t>(-(0x100 / k.height)));
    EXPECT_EQ(r.cpu->x, 0x0050);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StretchScroll,
    ::testing::Values(StretchCase{0x0020, 0x20, {0x13, 0xDA, 0xA1, 0x14, 0xDA, 0xA1, 0xA0, 0xDA, 0xA1, 0x01, 0xDA, 0xA2, 0x00}},
                      StretchCase{0x0046, 0x10, {0x01, 0xDA, 0xA1, 0x90, 0xDA, 0xA1, 0x01, 0xDA, 0xA2, 0x00}},
                      StretchCase{0x004C, 0x20, {0x9B, 0xEE, 0xA1, 0x01, 0xDA, 0xA2, 0x00}},
                      StretchCase{0xFF47, 0x10, {0x70, 0xDA, 0xA1, 0x70, 0xDA, 0xA1, 0x90, 0xDA, 0xA1, 0x01, 0xDA, 0xA2, 0x00}}),
    [](const auto& i) {
      return pagerig::valuesName({{"originY", i.param.originY}, {"height", i.param.height}});
    });

// The drift ramp: phase and speed, the negated speed published, the offset
// from the divider's remainder and the ramp in this frame's buffer.
struct DriftCase {
  uint16_t phase, speed, target, camera, tick;
  uint16_t expectPhase, expectSpeed;
};

class DriftRamp : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftRamp, RampsFromTheRemainder) {
  const DriftCase k = GetParam();
  bothPaths([&](Rig& r) {
    r.setRam16(0x15E4, k.phase);
    r.setRam16(0x15E2, k.speed);
    r.setRam16(0x15E8, k.target);
    r.setRam16(0x196D, k.camera);
    r.setRam16(0x0000, k.tick);
    ASSERT_TRUE(r.call(kDriftRamp, false));
    EXPECT_EQ(r.ram16(0x15E4), k.expectPhase);
    EXPECT_EQ(r.ram16(0x15E2), k.expectSpeed);
    EXPECT_EQ(r.ram16(0x0507), static_cast<uint16_t>(-k.expectSpeed));
    const int offset = static_cast<int>(((k.expectPhase >> 8) + k.camera) % 43) - 0x16;
    const int d = static_cast<int16_t>(static_cast<uint16_t>(offset + 0x180 - k.camera));
    const int q = (7 * d / 2) / 2;  // halved twice, toward zero
    const uint16_t slope = static_cast<uint16_t>(~q) & 0xFFFE;
    const uint16_t base = static_cast<uint16_t>((offset + 0x80) << 8);
    const uint32_t buffer = (k.tick & 1) ? 0x7EA16C : 0x7EA1AC;
    const uint32_t other = (k.tick & 1) ? 0x7EA1AC : 0x7EA16C;
    EXPECT_EQ(r.ram16(0x001E), static_cast<uint16_t>(offset));
    EXPECT_EQ(r.ram16(0x001A), slope);
    for (int w = 0; w <= 24; w++)
      EXPECT_EQ(r.ram16(buffer + 2 * w), static_cast<uint16_t>(base + (24 - w) * slope)) << w;
    EXPECT_EQ(r.ram16(other + 0x30), 0) << "the other buffer is not touched";
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, DriftRamp,
                         ::testing::Values(DriftCase{0x2AF0, 0x0020, 0x0020, 0x0100, 0, 0x0010, 0x0020},  // wrap up
                                           DriftCase{0x0010, 0xFFE0, 0xFFE0, 0x0150, 1, 0x2AF0, 0xFFE0},  // wrap down
                                           DriftCase{0x1000, 0x0008, 0x0020, 0x0200, 0, 0x1008, 0x0018},  // speeds up
                                           DriftCase{0x1000, 0x0030, 0x0020, 0x0190, 1, 0x1030, 0x0020},
                                           DriftCase{0x0000, 0x0000, 0x0000, 0x0000, 0, 0x0000, 0x0000}),
                         [](const auto& i) {
                           return pagerig::valuesName({{"phase", i.param.phase}, {"speed", i.param.speed},
                                                       {"target", i.param.target}, {"camera", i.param.camera},
                                                       {"tick", i.param.tick}});
                         });

// The signed halving rounds toward zero.
TEST(HalveSigned, TowardZero) {
  const uint16_t cases[][2] = {{7, 3},           {0xFFF9, 0xFFFD}, {0xFFFF, 0},      {1, 0},
                               {0xFFFE, 0xFFFF}, {0xFFFD, 0xFFFF}, {0x8000, 0xC000}, {0x7FFF, 0x3FFF}};
  for (const auto& c : cases) {
    bothPaths([&](Rig& r) {
      r.cpu->a = c[0];
      ASSERT_TRUE(r.call(kHalveSigned, false));
      EXPECT_EQ(r.cpu->a, c[1]) << std::hex << c[0];
    });
  }
}

// The queue flush: three valid records in order, each freed; the terminator
// ends the walk and a record behind it keeps its valid bit.
TEST(VramQueueFlush, SendsUpToTheTerminator) {
  bothPaths([](Rig& r) {
    for (int i = 0; i < 3; i++) {
      const uint32_t rec = 0x1562 + 8 * i;
      r.setRam16(rec + 0, 4);
      r.setRam16(rec + 2, static_cast<uint16_t>(0x1000 + 0x100 * i));
      r.setRam16(rec + 4, static_cast<uint16_t>(0x0200 + 0x10 * i));
      r.setRam16(rec + 6, 0x807E);
      r.setRam16(0x0200 + 0x10 * i, static_cast<uint16_t>(0x1111 * (i + 1)));
    }
    r.setRam16(0x1562 + 0x18 + 6, 0x0000);
    r.setRam16(0x1562 + 0x20 + 6, 0x807E);
    r.setRam16(0x155E, 0x0018);
    r.setRam16(0x1560, 0x0123);
    r.cpu->db = 0x80;
    ASSERT_TRUE(r.call(kQueueFlush, true));
    for (int i = 0; i < 3; i++) EXPECT_EQ(r.ram16(0x1568 + 8 * i), 0) << i;
    EXPECT_EQ(r.ram16(0x1568 + 0x20), 0x807E);
    EXPECT_EQ(r.cpu->x, 0x18);
    EXPECT_EQ(r.cpu->y, 1);
    EXPECT_FALSE(r.cpu->xf);
    EXPECT_EQ(r.ram16(0x155E), 0x0018);
    EXPECT_EQ(r.ram16(0x1560), 0x0123);
  });
}

// The piecewise upload: nothing below $3C of room, else the rest when it
// fits, or the limit made even; the caller's stage moves on with the last
// piece.
struct PieceCase {
  uint16_t budget, booked, done;
  uint16_t expectDone, expectStage, expectCount;
};

class UploadPiece : public ::testing::TestWithParam<PieceCase> {};

TEST_P(UploadPiece, QueuesWhatTheBudgetLeaves) {
  const PieceCase k = GetParam();
  bothPaths(
      [](Rig& r) {
        r.poke8(kQueueVramDma, 0x18);  // CLC
        r.poke8(kQueueVramDma + 1, 0x6B);  // RTL
      },
      [&](Rig& r) {
        r.setRam16({
            {0x0080, k.budget},
            {0x1560, k.booked},
            {0x15E2, k.done},
            {0x15E4, 5},
            {0x0024, 0x5F40},
            {0x0026, 0x00F4},
            {0x0028, 0x1740},
            {0x002A, 0x6000},
            {0x001D, 0xAAAA},
        });
        ASSERT_TRUE(r.call(kUploadPiece, false));
        EXPECT_EQ(r.ram16(0x15E2), k.expectDone);
        EXPECT_EQ(r.ram16(0x15E4), k.expectStage);
        EXPECT_EQ(r.ram16(0x001D), k.expectCount);
        if (k.expectCount != 0xAAAA) {
          EXPECT_EQ(r.ram16(0x001A), static_cast<uint16_t>(0x5F40 + k.done));
          EXPECT_EQ(r.ram8(0x001C), 0xF4);
        }
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadPiece,
                         ::testing::Values(PieceCase{0x1000, 0x0FC5, 0x0000, 0x0000, 5, 0xAAAA},  // room $3B: nothing
                                           PieceCase{0x1000, 0x1001, 0x0000, 0x0000, 5, 0xAAAA},  // over the budget
                                           PieceCase{0x1000, 0x0FC4, 0x0000, 0x0002, 5, 0x0002},  // room 0: limit 2
                                           PieceCase{0x1000, 0x0801, 0x0100, 0x08C4, 5, 0x07C4},  // odd limit made even
                                           PieceCase{0x1000, 0x0000, 0x1700, 0x0000, 6, 0x0040}),  // the last piece
                         [](const auto& i) {
                           return pagerig::valuesName({{"budget", i.param.budget}, {"booked", i.param.booked},
                                                       {"done", i.param.done}});
                         });

// The palette record goes to the write index, and the index wraps at 16.
TEST(QueueCgram, AppendsAndWraps) {
  bothPaths([](Rig& r) {
    r.setRam16(0x00E8, 15);
    r.setRam16(0x04F1, 0xCEE4);
    r.setRam16(0x04F3, 0x11B3);
    ASSERT_TRUE(r.call(kQueueCgram, false));
    EXPECT_EQ(r.ram16(0x06FC + 0x3C), 0xCEE4);
    EXPECT_EQ(r.ram16(0x06FE + 0x3C), 0x11B3);
    EXPECT_EQ(r.ram16(0x00E8), 0);
  });
}

// The flash step on odd frames: a two-part request whose second part finds
// the queue full keeps the word at 1 and sends part 2 alone on the next call;
// a stage 5 call queues the palette, moves to 6 and sends the first piece of
// the stage 6 block at once.
void countingQueue(Rig& r) {
  // gfx_queue_vram_dma: DEC $1F00 / BMI refuse / CLC / RTL / SEC / RTL.
  r.pokeBytes(kQueueVramDma, {0xCE, 0x00, 0x1F, 0x30, 0x02, 0x18, 0x6B, 0x38, 0x6B});
  r.poke8(kRandom, 0x6B);
  r.poke8(kSndQueueEffect, 0x6B);
}

void oddFrame(Rig& r, uint16_t stage) {
  r.setRam16({
      {0x0000, 0x0003},
      {0x15E4, stage},
      {0x15E6, 1},
      {0x15E2, 0},
      {0x0080, 0x1000},
      {0x1560, 0},
      {0x00E8, 2},
  });
}

TEST(FlashStep, RefusedSecondPartIsSentAloneNextTime) {
  bothPaths(countingQueue, [](Rig& r) {
    oddFrame(r, 7);
    r.setRam16(0x7EA15C, 2);
    r.setRam16(0x1F00, 10);  // room for the ten rows of part 1 only
    ASSERT_TRUE(r.call(kFlashStep, false));
    EXPECT_EQ(r.ram16(0x7EA15C), 1);
    EXPECT_EQ(r.ram16(0x0026), 0x0050) << "odd frames build the table at $7E:A1CA";
    EXPECT_EQ(r.ram16(0x00E8), 3) << "the palette block is sent every frame";
    r.setRam16(0x1F00, 100);
    ASSERT_TRUE(r.call(kFlashStep, false));
    EXPECT_EQ(r.ram16(0x7EA15C), 0);
    EXPECT_EQ(r.ram16(0x1F00), 100 - 11) << "part 2 alone: eleven rows";
  });
}

TEST(FlashStep, StageFivePassesToTheFirstPieceOfStageSix) {
  bothPaths(countingQueue, [](Rig& r) {
    oddFrame(r, 5);
    r.setRam16(0x1F00, 100);
    ASSERT_TRUE(r.call(kFlashStep, false));
    EXPECT_EQ(r.ram16(0x15E4), 6);
    EXPECT_EQ(r.ram16(0x15E2), 0x0FC6);
    EXPECT_EQ(r.ram16(0x06FC + 4 * 3), 0xCF02) << "the stage 5 palette after the block's record";
    EXPECT_EQ(r.ram16(0x06FE + 4 * 3), 0x11B3);
    EXPECT_EQ(r.ram16(0x00E8), 4);
  });
}

}  // namespace
}  // namespace scene_frames2
