// A signal that lands in a blocking wait of the platform layer (a handler
// installed without SA_RESTART, as a stop and continue acts on a socket with
// a time-out) does not end the wait: it goes on until its data or its time.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform.h"

namespace {

std::atomic<int> g_landed{0};
void onSignal(int) { g_landed++; }

// SIGUSR1 with a handler that does not restart what it interrupts.
struct NoRestartSignal {
  struct sigaction old {};
  NoRestartSignal() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGUSR1, &sa, &old);
  }
  ~NoRestartSignal() { sigaction(SIGUSR1, &old, nullptr); }
};

// Runs `wait` on a thread and signals that thread while it waits: `signals`
// times once it is in the wait, then `after` (on this thread).
template <class Wait, class After>
void interrupted(Wait wait, int signals, After after) {
  NoRestartSignal handler;
  std::atomic<bool> in{false}, done{false};
  std::thread t([&] {
    in = true;
    wait();
    done = true;
  });
  while (!in) plat_sleep(1);
  const int start = g_landed;
  for (int i = 0; !done && g_landed - start < signals; i++) {
    pthread_kill(t.native_handle(), SIGUSR1);
    plat_sleep(2);
  }
  after();
  t.join();
}

struct Case {
  const char* what;
  int timeoutMs;  // 0: no time-out, the data ends the wait
};

class SignalDuringAWait : public ::testing::TestWithParam<Case> {};

// A receive with data to come takes the data; one with a time-out and no
// data ends at its time, not at the first signal.
TEST_P(SignalDuringAWait, ABlockingReceiveGoesOnUntilItsDataOrItsTime) {
  const Case c = GetParam();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  const int waitMs = c.timeoutMs;
  if (waitMs) {
    ASSERT_TRUE(plat_set_recv_timeout(sv[0], waitMs));
  }
  PlatIo r = PLAT_IO_ERROR;
  size_t got = 0;
  uint8_t byte = 0;
  uint32_t took = 0;
  interrupted(
      [&] {
        const uint32_t t0 = plat_ticks();
        r = plat_recv(sv[0], &byte, 1, &got);
        took = plat_ticks() - t0;
      },
      5,
      [&] {
        if (!waitMs) {
          size_t done = 0;
          plat_send(sv[1], "x", 1, &done);
        }
      });
  if (waitMs) {
    EXPECT_EQ(r, PLAT_IO_WOULD_BLOCK);
    EXPECT_GE(took + 1, static_cast<uint32_t>(waitMs)) << "the wait ended before its time";
  } else {
    EXPECT_EQ(r, PLAT_IO_OK);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(byte, 'x');
  }
  plat_close(sv[0]);
  plat_close(sv[1]);
}

INSTANTIATE_TEST_SUITE_P(Receives, SignalDuringAWait,
                         ::testing::Values(Case{"DataToCome", 0}, Case{"TimeOut", 400}),
                         [](const auto& info) { return std::string(info.param.what); });

// A send that finds no room waits for its time-out; one that finds room once
// the other end reads sends all it can.
TEST(SignalInAWait, ABlockingSendGoesOnUntilItsTime) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // Fill the way so that the next send blocks.
  plat_set_nonblocking(sv[0], true);
  static uint8_t block[65536];
  size_t done = 0;
  while (plat_send(sv[0], block, sizeof block, &done) == PLAT_IO_OK) {
  }
  plat_set_nonblocking(sv[0], false);
  ASSERT_TRUE(plat_set_send_timeout(sv[0], 400));
  PlatIo r = PLAT_IO_ERROR;
  uint32_t took = 0;
  interrupted(
      [&] {
        const uint32_t t0 = plat_ticks();
        r = plat_send(sv[0], block, sizeof block, &done);
        took = plat_ticks() - t0;
      },
      5, [] {});
  EXPECT_EQ(r, PLAT_IO_WOULD_BLOCK);
  EXPECT_GE(took + 1, 400u) << "the wait ended before its time";
  plat_close(sv[0]);
  plat_close(sv[1]);
}

// A wait for a readable socket ends when it is readable.
TEST(SignalInAWait, AWaitForReadingEndsWhenThereIsSomethingToRead) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  bool readable = false;
  interrupted([&] { readable = plat_wait_readable(sv[0], -1); }, 5, [&] {
    size_t done = 0;
    plat_send(sv[1], "x", 1, &done);
  });
  EXPECT_TRUE(readable);
  plat_close(sv[0]);
  plat_close(sv[1]);
}

}  // namespace
