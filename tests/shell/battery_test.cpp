// The periodic battery-RAM save: written once the game has changed its
// battery RAM and then left it alone, never while it keeps changing, and
// not again for the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame.h"
#include "mkrom.h"
#include "shell.h"
#include "snes.h"

namespace {

std::string fileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class PeriodicSave : public ::testing::Test {
 protected:
  std::vector<uint8_t> rom = mkrom_build(QVZ_TEST_DIGEST);
  std::string dir, srm;
  Snes* snes = nullptr;
  void SetUp() override {
    char tmpl[] = "/tmp/qvz3srmXXXXXX";
    dir = std::string(mkdtemp(tmpl)) + "/";
    srm = dir + "qvz3.srm";
    snprintf(g_base, sizeof g_base, "%s", dir.c_str());
    g_rom = rom.data();
    snes = newSnes();
    testing::internal::CaptureStdout();
    loadSram(snes);
  }
  void TearDown() override {
    testing::internal::GetCapturedStdout();
    snes_free(snes);
    g_rom = nullptr;
    g_base[0] = 0;
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  // The game writes one byte of its battery RAM.
  void gameWrites(size_t at, uint8_t value) {
    std::vector<uint8_t> ram(snes_saveBattery(snes, nullptr));
    snes_saveBattery(snes, ram.data());
    ram[at] = value;
    ASSERT_TRUE(snes_loadBattery(snes, ram.data(), (int)ram.size()));
  }
  bool written() { return access(srm.c_str(), F_OK) == 0; }
};

TEST_F(PeriodicSave, WrittenOnceTheGameLeftItsBatteryRamAlone) {
  uint32_t t = 100000;
  sramTick(snes, t);
  sramTick(snes, t += SRAM_LOOK_MS);
  EXPECT_FALSE(written()) << "nothing changed, nothing to write";
  gameWrites(5, 0x66);
  sramTick(snes, t += SRAM_LOOK_MS);  // the change is seen
  for (uint32_t waited = SRAM_LOOK_MS; waited < SRAM_SETTLE_MS; waited += SRAM_LOOK_MS) {
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_FALSE(written()) << waited << " ms after the change";
  }
  sramTick(snes, t += SRAM_LOOK_MS);
  ASSERT_TRUE(written());
  std::string saved = fileText(srm);
  ASSERT_EQ(saved.size(), MKROM_SRAM_SIZE);
  EXPECT_EQ((uint8_t)saved[5], 0x66);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "battery RAM saved (the game changed it)\n");
  testing::internal::CaptureStdout();
  // The same bytes are not written again.
  remove(srm.c_str());
  for (int i = 0; i < 10; i++) sramTick(snes, t += SRAM_LOOK_MS);
  EXPECT_FALSE(written());
}

TEST_F(PeriodicSave, NotWrittenWhileTheGameKeepsChangingIt) {
  uint32_t t = 5;
  sramTick(snes, t);
  for (int i = 0; i < 20; i++) {
    gameWrites(0, (uint8_t)i);
    sramTick(snes, t += SRAM_LOOK_MS);
    EXPECT_FALSE(written()) << i;
  }
  // Looks come no more often than SRAM_LOOK_MS, so a loop calling every
  // frame costs one look a second.
  gameWrites(0, 0xEE);
  for (int i = 0; i < 200; i++) sramTick(snes, t += 10);
  EXPECT_FALSE(written());
  for (int i = 0; i < 5; i++) sramTick(snes, t += SRAM_LOOK_MS);
  EXPECT_TRUE(written());
}

}  // namespace
