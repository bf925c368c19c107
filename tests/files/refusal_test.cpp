// The box shown when the picked file is not the game: the refusal, the
// file's name and why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crcforce.h"
#include "mkrom.h"
#include "battery.h"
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
  RomLoad rom;
  testing::internal::CaptureStdout();
  bool ok = loadRom(sramFolders(), rom, path.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ok) << path;
  char text[1600];
  romRefusalText(rom, path.c_str(), text, sizeof text);
  // Standard output gives the same reason as the box, on one line.
  char why[200];
  romRefusalReason(rom, why, sizeof why);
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
  RomLoad rom;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(loadRom(sramFolders(), rom, missing.c_str()));
  testing::internal::GetCapturedStdout();
  char text[1600];
  romRefusalText(rom, missing.c_str(), text, sizeof text);
  EXPECT_STREQ(text, ("That file cannot be read: No such file or directory.\nPick another file.\n\n" + missing).c_str());
}

// A ROM is usually downloaded packed: such a file is told as one to unpack
// first, in the box and the output alike; bytes that only begin like a
// signature are a file of the wrong size, and the image itself is accepted
// even where its first bytes read as one.
TEST(RomRefusal, APackedFileIsToBeUnpackedFirst) {
  auto file = [](std::initializer_list<uint8_t> head) {
    std::vector<uint8_t> bytes(head);
    bytes.resize(4820, 0x5A);
    return bytes;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* kind;  // null: not packed
  } cases[] = {
      {"rom.zip", file({'P', 'K', 3, 4, 20, 0}), "a zip archive"},
      {"empty.zip", file({'P', 'K', 5, 6, 0, 0}), "a zip archive"},
      {"spanned.zip", file({'P', 'K', 7, 8, 'P', 'K', 3, 4}), "a zip archive"},
      {"rom.sfc.gz", file({0x1F, 0x8B, 8, 0}), "a gzip-compressed file"},
      {"rom.7z", file({'7', 'z', 0xBC, 0xAF, 0x27, 0x1C}), "a 7z archive"},
      {"rom.xz", file({0xFD, '7', 'z', 'X', 'Z', 0}), "an xz-compressed file"},
      {"rom.bz2", file({'B', 'Z', 'h', '9', '1', 'A', 'Y'}), "a bzip2-compressed file"},
      {"pk-text.sfc", file({'P', 'K', 3, 3}), nullptr},
      {"bzh-text.sfc", file({'B', 'Z', 'h', 'x'}), nullptr},
      {"half-gzip.sfc", file({0x1F, 0x8C}), nullptr},
      {"one-byte.sfc", {0x1F}, nullptr},
  };
  RomLoad rom;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = writeTemp(c.name, c.bytes);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadRom(sramFolders(), rom, path.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    char text[1600];
    romRefusalText(rom, path.c_str(), text, sizeof text);
    if (c.kind) {
      EXPECT_EQ(out, path + " is not the Quillmoor 3 (USA) ROM. It is " + c.kind +
                         ": unpack it first and use the ROM file that comes out of it.\n");
      EXPECT_EQ(std::string(text), std::string("That file is ") + c.kind +
                                       ".\nUnpack it first, then pick the ROM file that comes out of it.\n\n" + path);
    } else {
      char size[32];
      snprintf(size, sizeof size, "It has %zu bytes;", c.bytes.size());
      EXPECT_NE(out.find(size), std::string::npos) << out;
      EXPECT_EQ(std::string(text).rfind("That file is not Quillmoor 3 (USA).\nPick another file.\n\n", 0), 0u) << text;
    }
  }

  // The image, beginning with a zip signature, and a refusal after a packed
  // file that is again told by its size.
  std::vector<uint8_t> image(ROM_SIZE, 0);
  memcpy(image.data(), "PK\x03\x04", 4);
  mkrom_forceCrc(image.data(), image.size(), 0x1000, kRomDigest);
  std::string accepted = writeTemp("pk-image.sfc", image);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(loadRom(sramFolders(), rom, accepted.c_str()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::string zip = writeTemp("again.zip", file({'P', 'K', 3, 4}));
  std::string small = writeTemp("again.sfc", std::vector<uint8_t>(1000, 0xAA));
  testing::internal::CaptureStdout();
  loadRom(sramFolders(), rom, zip.c_str());
  loadRom(sramFolders(), rom, small.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(small + " is not the Quillmoor 3 (USA) ROM. It has 1000 bytes;"), std::string::npos) << out;
}
