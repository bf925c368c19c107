// The box shown when the picked file is not the game: the refusal, the
// file's name and why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mkrom.h"
#include "romfile.h"
#include "../support/temp_dir.h"

namespace {

// The files of these tests (13 MB of them), removed when the tests end.
struct RefuseDir {
  std::string path;
  RefuseDir() {
    std::string tmpl = tempTemplate("refuse");
    path = std::string(mkdtemp(tmpl.data())) + "/";
  }
  ~RefuseDir() { (void)!system(("rm -rf '" + path + "'").c_str()); }
};
const std::string& refuseDir() {
  static RefuseDir dir;
  return dir.path;
}

std::string writeTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = refuseDir() + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  return path;
}

std::string refusal(const std::string& path) {
  testing::internal::CaptureStdout();
  bool ok = loadRom(path.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ok) << path;
  char text[1600];
  romRefusalText(path.c_str(), text, sizeof text);
  // Standard output gives the same reason as the box, on one line.
  char why[200];
  romRefusalReason(why, sizeof why);
  EXPECT_EQ(out, path + " is not the Quillmoor 3 (USA) ROM. " + why + "\n");
  EXPECT_EQ(std::string(text).substr(std::string(text).size() - strlen(why)), why);
  return text;
}

}  // namespace

TEST(RomRefusal, SaysTheFileAndItsSizeOrItsCrc) {
  const std::string head = "That file is not Quillmoor 3 (USA).\nPick another file.\n\n";
  const std::string sizes = "; the ROM has 4 MiB (4194304 bytes, or 4194816 with a 512-byte copier header).";

  std::string small = writeTemp("small.sfc", std::vector<uint8_t>(1000, 0xAA));
  EXPECT_EQ(refusal(small), head + small + "\nIt has 1000 bytes" + sizes);

  std::string big = writeTemp("big.sfc", std::vector<uint8_t>(0x500000, 0));
  EXPECT_EQ(refusal(big), head + big + "\nIt has more than 4194816 bytes" + sizes);

  // The synthetic image has a CRC-32 of its own, also behind a copier header.
  std::vector<uint8_t> other = mkrom_build(0x12345678);
  std::vector<uint8_t> headered(512 + other.size(), 0);
  memcpy(headered.data() + 512, other.data(), other.size());
  std::string hdr = writeTemp("headered.smc", headered);
  EXPECT_EQ(refusal(hdr), head + hdr +
                              "\nIts CRC-32 is 0x12345678 (without its 512-byte copier header); the ROM's is 0x448EEC19.");

  std::string zeros = writeTemp("zeros.sfc", std::vector<uint8_t>(0x400000, 0));
  std::vector<uint8_t> z(0x400000, 0);
  char crc[16];
  snprintf(crc, sizeof crc, "0x%08X", crc32(z.data(), z.size()));
  EXPECT_EQ(refusal(zeros), head + zeros + "\nIts CRC-32 is " + crc + "; the ROM's is 0x448EEC19.");
}

TEST(RomRefusal, AFileThatCannotBeReadSaysWhyAndItsName) {
  std::string missing = refuseDir() + "no-such-folder/rom.sfc";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(loadRom(missing.c_str()));
  testing::internal::GetCapturedStdout();
  char text[1600];
  romRefusalText(missing.c_str(), text, sizeof text);
  EXPECT_STREQ(text, ("That file cannot be read: No such file or directory.\nPick another file.\n\n" + missing).c_str());
}
