// The sound interface: the boot transfer and the command port on the whole
// machine (a small receiver in the boot image echoes every handshake), and the
// effect queue and channel requests on the CPU side.
#include <gtest/gtest.h>

#include "apu.h"
#include "cpu.h"
#include "snes.h"
#include "so_rig.h"

namespace so {
namespace {

constexpr uint32_t SND_PLAY = 0xB2800F;
constexpr uint32_t SND_QUEUE_EFFECT = 0xB28012;
constexpr uint32_t SND_FRAME_SERVICE = 0xB28015;
constexpr uint32_t SND_SEND_EFFECT = 0xB28018;
constexpr uint32_t SND_SEND_PARAM_A = 0xB28021;
constexpr uint32_t SND_REQUEST_STATE = 0xB28024;
constexpr uint32_t SND_SEND_RAW = 0xB28027;
constexpr uint32_t SND_CLEAR_QUEUE = 0xB2802A;
constexpr uint32_t SND_IPL_UPLOAD = 0xB28273;

constexpr uint32_t COUNTER = 0x0006;
constexpr uint32_t OPTION = 0x0432;
constexpr uint32_t BUSY = 0x0430;
constexpr uint32_t MUTE = 0x044A;
constexpr uint32_t QUEUE_READ = 0x0434;
constexpr uint32_t QUEUE_WRITE = 0x0436;
constexpr uint32_t QUEUE = 0x043A;

// The receiver the boot transfer places at audio RAM $04D8: it echoes port 0
// for a while (the boot's last handshake), then shows 0 (ready) and, once the
// CPU has moved on from the boot value $89, echoes every new port-0 value.
const std::vector<uint8_t> kReceiver = {
    0x8D, 0x00,              // mov y,#0
    0xE4, 0xF4, 0xC4, 0xF4,  // mov a,$f4 / mov $f4,a
    0xFE, 0xFA,              // dbnz y,-6
    0x8F, 0x00, 0xF4,        // mov $f4,#0
    0xE4, 0xF4, 0x68, 0x89,  // mov a,$f4 / cmp a,#$89
    0xF0, 0xFA,              // beq -6
    0xE4, 0xF4, 0xC4, 0xF4,  // mov a,$f4 / mov $f4,a
    0x2F, 0xFA,              // bra -6
};

void soundImage(Rig& r) {
  std::vector<uint8_t> loader(136, 0);
  for (size_t i = 0; i < kReceiver.size(); i++) loader[i] = kReceiver[i];
  r.pokeBytes(0xED0000, loader);
  r.pokeBytes(0xB281F3, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});  // channel masks
}

uint16_t portWord(const Rig& r) { return static_cast<uint16_t>(r.apuIn(1) | r.apuIn(2) << 8); }

void bootSound(Rig& r) {
  ASSERT_TRUE(r.call(SND_IPL_UPLOAD, false, 0, 0, 0)) << "the boot transfer did not finish";
  EXPECT_EQ(r.ram16(COUNTER), 0u);
  EXPECT_EQ(r.apuIn(0), 0x89);
}

TEST(SoundPort, BootTransferPlacesTheReceiverAndStartsIt) {
  bothPaths(soundImage, bootSound, [](Rig& r) {
    for (size_t i = 0; i < kReceiver.size(); i++) EXPECT_EQ(r.snes->apu->ram[0x04D8 + i], kReceiver[i]) << i;
    EXPECT_EQ(r.cpu->a, 0x0089);
    EXPECT_EQ(r.cpu->x, 0x0089);
  });
}

// One command-port case after the boot transfer: set-up cells, one call, the
// last word in ports 1/2 and how far the counter moved.
struct PortCase {
  const char* name;
  uint32_t entry;
  uint16_t a;
  uint16_t option, busy, mute;
  uint16_t lastWord;  // ports 1/2 after the call (the boot leaves $D800)
  int sends;
};

const PortCase kPortCases[] = {
    {"play ignores the high byte, option 1", SND_PLAY, 0x0305, 1, 0, 0, 0x01FA, 3},
    {"play with option 0", SND_PLAY, 0x0002, 0, 0, 0, 0x00FA, 3},
    {"effect on a busy channel moves to channel 4", SND_SEND_EFFECT, 0x0612, 0, 0x40, 0, 0x0412, 1},
    {"effect dropped when channel 4 is busy too", SND_SEND_EFFECT, 0x0612, 0, 0x50, 0, 0xD800, 0},
    {"effect on a free channel goes out unchanged", SND_SEND_EFFECT, 0x0733, 0, 0x10, 0, 0x0733, 1},
    {"parameter A", SND_SEND_PARAM_A, 0x1234, 0, 0, 0, 0x34FC, 1},
    {"parameter A muted", SND_SEND_PARAM_A, 0x1234, 0, 0, 0x8000, 0xD800, 0},
    {"raw word sent while muted", SND_SEND_RAW, 0x0716, 0, 0, 0x8000, 0x0716, 1},
};

class SoundPortCases : public ::testing::TestWithParam<PortCase> {};

TEST_P(SoundPortCases, SendsThroughTheHandshake) {
  const PortCase& c = GetParam();
  bothPaths(
      soundImage,
      [&](Rig& r) {
        bootSound(r);
        r.setRam16(OPTION, c.option);
        r.setRam8(BUSY, static_cast<uint8_t>(c.busy));
        r.setRam16(MUTE, c.mute);
        r.cpu->db = 0x80;
        ASSERT_TRUE(r.call(c.entry, true, c.a, 0x1111, 0x2222)) << "the call did not return";
      },
      [&](Rig& r) {
        EXPECT_EQ(portWord(r), c.lastWord);
        EXPECT_EQ(r.ram8(COUNTER), c.sends);
        EXPECT_EQ(r.apuIn(0), c.sends == 0 ? 0x89 : c.sends);
        EXPECT_EQ(r.cpu->db, 0x80);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundPortCases, ::testing::ValuesIn(kPortCases),
                         pagerig::caseName<PortCase>);

TEST(SoundPort, FrameServiceSendsOneQueuedEffectThenAChannelChange) {
  bothPaths(
      soundImage,
      [](Rig& r) {
        bootSound(r);
        ASSERT_TRUE(r.call(SND_CLEAR_QUEUE, true, 0, 0, 0));
        ASSERT_TRUE(r.call(SND_QUEUE_EFFECT, true, 0x0503, 0, 0));
        r.setRam16(0x0000, 0x0107);  // frame_tick
        r.setRam8(0x042F, 0x2C);     // request for channel 7
        ASSERT_TRUE(r.call(SND_FRAME_SERVICE, true, 0, 0, 0));
        EXPECT_EQ(portWord(r), 0x0503);
        ASSERT_TRUE(r.call(SND_FRAME_SERVICE, true, 0, 0, 0));  // same tick: the channel
      },
      [](Rig& r) {
        EXPECT_EQ(portWord(r), 0x072C);
        EXPECT_EQ(r.ram8(0x0427), 0x2C);
        EXPECT_EQ(r.ram8(BUSY), 0x80);
        EXPECT_EQ(r.ram16(QUEUE_READ), 4u);
        EXPECT_EQ(r.ram16(QUEUE + 2), 0u);
        EXPECT_EQ(r.ram8(COUNTER), 2);
      });
}

// Queue cases: words queued in a row after the queue was cleared.
struct QueueCase {
  const char* name;
  std::vector<uint16_t> words;
  std::vector<uint16_t> slots;  // the eight slots afterwards
  uint16_t write;
};

const QueueCase kQueueCases[] = {
    {"nine different: the ninth is dropped",
     {0x0401, 0x0402, 0x0403, 0x0404, 0x0405, 0x0406, 0x0407, 0x0408, 0x0409},
     {0x0408, 0x0401, 0x0402, 0x0403, 0x0404, 0x0405, 0x0406, 0x0407},
     0},
    {"a repeat while waiting is dropped", {0x0510, 0x0510}, {0, 0x0510, 0, 0, 0, 0, 0, 0}, 2},
    {"A, B, A are all stored", {0x0510, 0x0611, 0x0510}, {0, 0x0510, 0x0611, 0x0510, 0, 0, 0, 0}, 6},
    {"the word 0 moves the write index on", {0x0510, 0x0000}, {0, 0x0510, 0, 0, 0, 0, 0, 0}, 4},
};

class SoundQueueCases : public ::testing::TestWithParam<QueueCase> {};

TEST_P(SoundQueueCases, StoresByTheDropRules) {
  const QueueCase& c = GetParam();
  bothPaths(
      soundImage,
      [&](Rig& r) {
        ASSERT_TRUE(r.call(SND_CLEAR_QUEUE, true, 0, 0, 0));
        for (uint16_t w : c.words) ASSERT_TRUE(r.call(SND_QUEUE_EFFECT, true, w, 0x3333, 0x4444));
      },
      [&](Rig& r) {
        for (int i = 0; i < 8; i++) EXPECT_EQ(r.ram16(QUEUE + 2 * i), c.slots[i]) << "slot " << i;
        EXPECT_EQ(r.ram16(QUEUE_WRITE), c.write);
        EXPECT_EQ(r.ram16(QUEUE_READ), 2u);
        EXPECT_EQ(r.cpu->x, 0x3333);
        EXPECT_EQ(r.cpu->y, 0x4444);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundQueueCases, ::testing::ValuesIn(kQueueCases),
                         pagerig::caseName<QueueCase>);

TEST(SoundChannels, RequestKeepsTheCurrentStateOverAnOther) {
  struct Row {
    uint8_t state5;
    uint8_t expected;
  };
  for (Row row : {Row{0x6B, 0x6B}, Row{0x00, 0x69}}) {
    SCOPED_TRACE(row.state5);
    bothPaths(
        soundImage,
        [&](Rig& r) {
          for (int ch = 0; ch < 8; ch++) r.setRam8(0x0428 + ch, 0);
          r.setRam8(0x0425, row.state5);
          ASSERT_TRUE(r.call(SND_REQUEST_STATE, true, 0x0569, 0x5555, 0x6666));
          ASSERT_TRUE(r.call(SND_REQUEST_STATE, true, 0x056B, 0x5555, 0x6666));
        },
        [&](Rig& r) {
          EXPECT_EQ(r.ram8(0x042D), row.expected);
          EXPECT_EQ(r.cpu->x, 0x5555);
          EXPECT_EQ(r.cpu->y, 0x6666);
          EXPECT_FALSE(r.cpu->mf);
          EXPECT_FALSE(r.cpu->xf);
        });
  }
}

}  // namespace
}  // namespace so
