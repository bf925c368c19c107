// The ROM file: the check of its digest and size, the import beside the
// executable, and the atomic writes and stale temporary files the import
// relies on.
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crcforce.h"
#include "battery.h"
#include "files.h"
#include "options.h"
#include "romfile.h"
#include "../support/shell_files.h"
#include "../support/temp_dir.h"

namespace {

// ---------------------------------------------------------------- ROM files

std::vector<uint8_t> withCopierHeader(const std::vector<uint8_t>& img) {
  // The 512 bytes in front are 0xEE and not zeros, so a load that kept them would show up when its
  // image is compared with img.
  std::vector<uint8_t> h(512 + img.size(), 0xEE);
  memcpy(h.data() + 512, img.data(), img.size());
  return h;
}

// A stand-alone image that passes the digest check without the real ROM: a fixed pattern of the
// right size, then adjusted so that its CRC-32 is kRomDigest.
std::vector<uint8_t> acceptedImage() {
  std::vector<uint8_t> img(ROM_SIZE);
  // The cast keeps bits 24 to 31 of the product, so neighbouring bytes differ: i = 1 gives 0x9E, i
  // = 2 gives 0x3C. A copy shifted by a few bytes would then not compare equal.
  for (size_t i = 0; i < img.size(); i++) img[i] = (uint8_t)(i * 2654435761u >> 24);
  // This has to come last, as the CRC covers the whole buffer and a byte changed afterwards would
  // spoil it.
  mkrom_forceCrc(img.data(), img.size(), 0x1000, kRomDigest);
  return img;
}

// The ASSERT returns from this helper only, not from the test that called it. It also needs the
// helper to return void.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

TEST(RomFile, AcceptsOnlyTheExpectedImage) {
  std::string dir = tempDir();
  std::vector<uint8_t> img = acceptedImage();
  // If the forced CRC were wrong, the accepted cases below would fail for a reason that has
  // nothing to do with loadRom.
  ASSERT_EQ(crc32(img.data(), img.size()), kRomDigest);
  std::vector<uint8_t> headered = withCopierHeader(img);
  std::vector<uint8_t> longer = img;
  longer.push_back(0);
  std::vector<uint8_t> changed = img;
  // One flipped bit leaves the size right, so only the digest can refuse this image; a CRC-32
  // changes with any single bit.
  changed[0x200000] ^= 1;
  std::vector<uint8_t> shorter(img.begin(), img.end() - 1);
  char changedCrc[80];
  snprintf(changedCrc, sizeof changedCrc, " Its CRC-32 is 0x%08X; the ROM's is 0x%08X.", crc32(changed.data(), changed.size()),
           kRomDigest);
  const std::string sizes = "; the ROM has 4 MiB (4194304 bytes, or 4194816 with a 512-byte copier header).";
  // Each reason begins with a space because it is appended straight after the first sentence of
  // the printed line.
  struct { const char* name; const std::vector<uint8_t>* bytes; bool ok; std::string why; } cases[] = {
      {"plain.sfc", &img, true, ""},
      {"headered.smc", &headered, true, ""},
      {"longer.sfc", &longer, false, " It has 4194305 bytes" + sizes},
      {"changed.sfc", &changed, false, changedCrc},
      {"shorter.sfc", &shorter, false, " It has 4194303 bytes" + sizes},
  };
  // One RomLoad serves all the cases, so a refusal is also tried on an object that already holds
  // an accepted image.
  RomLoad rom;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + c.name;
    writeBytes(path, *c.bytes);
    testing::internal::CaptureStdout();
    bool ok = loadRom(sramFolders(), rom, path.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(out, "");
      EXPECT_EQ(memcmp(rom.image.data(), img.data(), ROM_SIZE), 0) << "copier header not dropped";
    } else {
      EXPECT_EQ(out, path + " is not the Quillmoor 3 (USA) ROM." + c.why + "\n");
    }
  }
  EXPECT_EQ(rom.problem, "") << "a file that was read but is not the image";
}

TEST(RomFile, WhatCannotBeReadIsRefusedAtOnceWithTheReason) {
  // A FIFO without a writer would hold a plain fopen for ever.
  std::string dir = tempDir();
  ASSERT_EQ(mkfifo((dir + "fifo.sfc").c_str(), 0644), 0);
  mkdir((dir + "folder.sfc").c_str(), 0755);
  writeBytes(dir + "locked.sfc", acceptedImage());
  // Mode 0 keeps out the owner but not root, which is why the locked case has no expected reason,
  // and is skipped, under root.
  chmod((dir + "locked.sfc").c_str(), 0);
  struct { const char* name; const char* why; } cases[] = {
      {"missing.sfc", "No such file or directory"},
      {"fifo.sfc", "not a regular file"},
      {"folder.sfc", "a folder, not a file"},
      {"locked.sfc", geteuid() == 0 ? nullptr : "Permission denied"},  // root reads it anyway
  };
  RomLoad rom;
  for (const auto& c : cases) {
    if (!c.why) continue;
    SCOPED_TRACE(c.name);
    std::string path = dir + c.name;
    // A read that waited for a writer of the FIFO would wait for ever: past
    // a time that only such a wait reaches, one comes, and the test fails.
    std::mutex m;
    std::condition_variable cv;
    bool ended = false, waitedForAWriter = false;
    // The predicate is checked before sleeping and after each wakeup, so a load that ends before
    // this thread starts waiting is noticed too, and a spurious wakeup does not end the wait.
    std::thread watch([&] {
      std::unique_lock<std::mutex> lock(m);
      if (cv.wait_for(lock, std::chrono::seconds(120), [&] { return ended; })) return;
      // Opening a FIFO for writing with O_NONBLOCK fails unless a reader has it open. A descriptor
      // here therefore means the load is stuck on the FIFO, and opening then closing it lets that
      // load go on.
      int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      waitedForAWriter = writer >= 0;
      if (writer >= 0) close(writer);
    });
    testing::internal::CaptureStdout();
    // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable, which
    // ends the whole program.
    EXPECT_FALSE(loadRom(sramFolders(), rom, path.c_str()));
    {
      // Setting the flag under the mutex keeps the notification from falling between the watcher's
      // check and its sleep.
      std::lock_guard<std::mutex> lock(m);
      ended = true;
    }
    cv.notify_one();
    // The join makes waitedForAWriter readable without the lock, and keeps the thread from
    // outliving the locals it refers to.
    watch.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't open ROM: " + path + " (" + c.why + ")\n");
    EXPECT_FALSE(waitedForAWriter) << "the read waited for a writer of the FIFO";
    EXPECT_EQ(rom.problem, c.why);
  }
}

TEST(RomFile, ImportWritesTheImageWithoutHeader) {
  std::string dir = tempDir();
  setBase(dir);
  std::vector<uint8_t> img = acceptedImage();
  std::vector<uint8_t> headered = withCopierHeader(img);
  writeBytes(dir + "in.smc", headered);
  RomLoad rom;
  ASSERT_TRUE(loadRom(sramFolders(), rom, (dir + "in.smc").c_str()));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(importRom(sramFolders(), rom.image.data()));
  std::string target = dir + kRomName;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ROM copied to " + target + "\n");
  std::string copied = readFile(target);
  // The size is asserted first because memcmp would read past the end of a shorter copy.
  ASSERT_EQ(copied.size(), ROM_SIZE);
  EXPECT_EQ(memcmp(copied.data(), img.data(), ROM_SIZE), 0);
  // An unwritable folder.
  setBase(dir + "no/such/folder/");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(importRom(sramFolders(), rom.image.data()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "can't write " + dir + "no/such/folder/" + kRomName + " (No such file or directory)\n");
}

TEST(RomFile, AtomicWriteReplacesWholeOrNotAtAll) {
  std::string dir = tempDir();
  std::string path = dir + "f.bin";
  ASSERT_TRUE(writeFileAtomic(path.c_str(), "first", 5));
  ASSERT_TRUE(writeFileAtomic(path.c_str(), "second!", 7));
  EXPECT_EQ(readFile(path), "second!");
  // A folder at the temporary file's name: another name is taken.
  ASSERT_EQ(mkdir((path + "." + std::to_string(getpid()) + ".tmp").c_str(), 0755), 0);
  ASSERT_TRUE(writeFileAtomic(path.c_str(), "second!", 7));
  EXPECT_EQ(readFile(path), "second!");
  // rmdir succeeds only on an empty folder that is still there, so this also shows the write left
  // it alone.
  EXPECT_EQ(rmdir((path + "." + std::to_string(getpid()) + ".tmp").c_str()), 0);
  blockTemporaryNames(path);
  // With its temporary names blocked the write has to fail, not fall back to writing over f.bin in
  // place.
  EXPECT_FALSE(writeFileAtomic(path.c_str(), "third", 5));
  EXPECT_EQ(readFile(path), "second!");
  EXPECT_FALSE(writeFileAtomic((dir + "nope/f.bin").c_str(), "x", 1));
}

TEST(RomFile, AWriteToANameNothingHoldsNeverReplacesWhatCameThere) {
  std::string dir = tempDir();
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(writeFileAtomicNew(fd, "f.bin", "first", 5));
  EXPECT_EQ(readFile(dir + "f.bin"), "first");
  // Cleared so that the EEXIST below can only come from this call.
  errno = 0;
  EXPECT_FALSE(writeFileAtomicNew(fd, "f.bin", "second", 6));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readFile(dir + "f.bin"), "first");
  // Nor a link there, nor what it leads to.
  ASSERT_EQ(symlink("f.bin", (dir + "g.bin").c_str()), 0);
  EXPECT_FALSE(writeFileAtomicNew(fd, "g.bin", "third", 5));
  EXPECT_EQ(readFile(dir + "f.bin"), "first");
  // The refused writes must not leave their temporary file behind either.
  EXPECT_NE(access((dir + "f.bin." + std::to_string(getpid()) + ".tmp").c_str(), F_OK), 0);
  close(fd);
}

TEST(RomFile, AStaleTemporaryFileIsRemovedOnceItIsOldWhateverHoldsItsNumber) {
  // A copy that is writing its file holds the temporary file's number and
  // touches it within the write; pid 1 (or any reused number) runs for
  // ever, so the number alone would keep a crashed copy's file for good.
  std::string dir = tempDir();
  setBase(dir);
  // A child that has ended and been reaped gives a process number that no longer runs; without the
  // waitpid it would remain a zombie still holding the number.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const time_t now = time(nullptr);
  // A dead number goes even when its file is new, while a running one keeps its file only if that
  // is fresh: 5 seconds old stays, TEMP_FRESH_SECONDS + 60 goes. A time one day ahead does not
  // count as fresh.
  struct { std::string name; time_t mtime; bool kept; } cases[] = {
      {"settings.ini." + std::to_string(dead) + ".tmp", now, false},
      {"settings.ini." + std::to_string(getpid()) + ".tmp", now - 5, true},
      {"qvz3.srm.1.tmp", now, true},
      {"qvz3.srm.1.tmp.x", now - 3600, true},  // not a name of ours
      {"settings.ini.1.tmp", now - TEMP_FRESH_SECONDS - 60, false},
      {"qvz3.srm." + std::to_string(getpid()) + ".tmp", now - 86400, false},
      {std::string(kRomName) + ".1.tmp", now + 86400, false},  // another computer's clock
  };
  for (const auto& c : cases) {
    writeFile(dir + c.name, "x");
    // The time is set after the file is written, as writing would set it back to now.
    struct timespec times[2] = {{c.mtime, 0}, {c.mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir + c.name).c_str(), times, 0), 0);
  }
  const char* const names[] = {"qvz3.srm", "settings.ini", kRomName};
  testing::internal::CaptureStdout();
  int removed = removeStaleTemps(sramFolders(), names, 3);
  testing::internal::GetCapturedStdout();
  int expected = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(access((dir + c.name).c_str(), F_OK) == 0, c.kept) << c.name;
    expected += !c.kept;
  }
  // Four of the seven cases are to go, and the returned count must agree with what is gone from
  // the folder.
  EXPECT_EQ(removed, expected);
}

}  // namespace
