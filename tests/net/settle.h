#pragma once
// What a test sent on the loopback, delivered before its next step. A step
// that reads what another sent a step before reads it only once the kernel
// has carried it, and on a busy machine the kernel carries loopback packets
// when it gets a processor, steps later: a test on its own clock would see a
// line slower than its own, and a verdict by the machine's load. Here each
// step waits for the kernel instead: the thread keeps to one processor, so
// that the kernel takes its packets in the order they were sent, and a
// packet of the test's own, sent after them, has come only once every
// packet before it has been taken. The answers those packets called for
// (a connection's reply, the last step of its handshake) go the same way,
// one round each.
#include <poll.h>
#include <pthread.h>
#include <sched.h>

#include <cstdint>

#include "platform.h"

struct Settle {
  PlatSocket from = PLAT_NO_SOCKET, to = PLAT_NO_SOCKET;
  int toPort = 0;
  cpu_set_t was{};
  bool pinned = false;
  Settle() {
    if (pthread_getaffinity_np(pthread_self(), sizeof was, &was) == 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(sched_getcpu(), &one);
      pinned = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
    }
    from = plat_udp_socket();
    to = plat_udp_socket();
    plat_bind(from, 0x7F000001, 0);
    plat_bind(to, 0x7F000001, 0);
    toPort = plat_local_port(to);
    plat_set_nonblocking(to, true);
  }
  ~Settle() {
    plat_close(from);
    plat_close(to);
    if (pinned) pthread_setaffinity_np(pthread_self(), sizeof was, &was);
  }
  Settle(const Settle&) = delete;
  Settle& operator=(const Settle&) = delete;
  // Waits until the packets sent so far, and the answers to them the kernel
  // sends itself (to a connection's handshake: three rounds), have come. A
  // wait that outlasts a minute goes on without it: only a kernel that lost
  // the packet takes so long, and the test says what it then saw.
  void operator()() const {
    for (int round = 0; round < 3; round++) {
      const uint8_t mark = static_cast<uint8_t>(round);
      plat_sendto(from, &mark, 1, 0x7F000001, toPort);
      pollfd pf{to, POLLIN, 0};
      if (poll(&pf, 1, 60000) != 1) return;
      uint8_t got[4];
      size_t n = 0;
      uint32_t ip = 0;
      while (plat_recvfrom(to, got, sizeof got, &n, &ip)) {
      }
    }
  }
};
