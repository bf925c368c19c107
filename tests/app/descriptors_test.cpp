// The game closes only descriptors it opened: never standard input, output
// or error, which are its caller's (a descriptor closed twice is, after the
// first close, whatever was opened next, in any thread).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "online_glue.h"

namespace {

// An offline game to its end, as Esc ends it (the battery RAM is saved) and
// as a hidden test ends at its last frame.
TEST(Descriptors, AnOfflineGameClosesNoStandardDescriptor) {
  for (bool quitAsEsc : {true, false}) {
    SCOPED_TRACE(quitAsEsc ? "ended as Esc ends it" : "a hidden test to its last frame");
    Folder f;
    const std::string srm = putGame(f);
    const std::string notes = f.dir + "closes.txt";
    const std::vector<std::string> args = quitAsEsc ? std::vector<std::string>{"--bot"}
                                                    : std::vector<std::string>{"--hidden-test", "30"};
    const pid_t pid = startGame(f, args, "run.txt", withPreload({"QVZ_TEST_STD_CLOSES=" + notes}));
    EXPECT_TRUE(waitForText(f.dir + "run.txt", "Loaded "));
    if (quitAsEsc) kill(pid, SIGTERM);
    const Ended e = waitEnd(pid);
    const std::string out = readFile(f.dir + "run.txt");
    EXPECT_TRUE(e.exited && e.code == 0) << out;
    EXPECT_TRUE(has(out, "dropped blocks in ")) << "the game did not reach its end\n" << out;
    EXPECT_EQ(readFile(notes), "") << out;
    if (quitAsEsc) {
      EXPECT_EQ((uint8_t)readFile(srm)[MKROM_SRAM_STARTS], 42) << out;
    }
  }
}

// What descriptor fd is, compared by its device and inode.
struct Held {
  bool open;
  dev_t dev;
  ino_t ino;
};

Held held(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return {false, 0, 0};
  return {true, st.st_dev, st.st_ino};
}

TEST(Descriptors, TheOnlineGluesEndWithoutAGameClosesNoStandardDescriptor) {
  int kept[3];
  Held before[3];
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int null = open("/dev/null", O_RDWR);
      if (null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
    before[fd] = held(fd);
    ASSERT_TRUE(before[fd].open);
    kept[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 3);  // to put back what a fault closed
  }
  char fail[400] = "";
  EXPECT_FALSE(onlineStart(nullptr, nullptr, false, fail, sizeof fail));
  EXPECT_EQ(onlineState(), ONLINE_OFF);
  onlineFinish(nullptr);
  for (int fd = 0; fd <= 2; fd++) {
    const Held now = held(fd);
    EXPECT_TRUE(now.open && now.dev == before[fd].dev && now.ino == before[fd].ino) << "descriptor " << fd << " was closed";
    dup2(kept[fd], fd);
    close(kept[fd]);
  }
}

}  // namespace
