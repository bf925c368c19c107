#pragma once
// A host's game port as the game opens one when given port 0: a listening
// connection socket and a datagram socket (the guests' questions) on one
// loopback port. The free port the kernel gives the listener may be held for
// datagrams by a socket of another process running beside this one, so it
// takes another until one is free for both; the ports it passed over stay
// held until then, so none comes round again.

#include <vector>

#include "platform.h"

struct GamePort {
  PlatSocket tcp = PLAT_NO_SOCKET;  // listening, blocking
  PlatSocket udp = PLAT_NO_SOCKET;  // bound to the same port, blocking
  int port = 0;
};

inline GamePort openGamePort(uint32_t ip = 0x7F000001, int backlog = 4) {
  GamePort g;
  std::vector<PlatSocket> passed;
  for (int tries = 0; tries < 64 && g.port == 0; tries++) {
    PlatSocket tcp = plat_tcp_socket(), udp = plat_udp_socket();
    plat_set_reuse(tcp);
    if (plat_bind(tcp, ip, 0) && plat_listen(tcp, backlog) && plat_bind(udp, ip, plat_local_port(tcp))) {
      g = {tcp, udp, plat_local_port(tcp)};
    } else {
      passed.push_back(tcp);
      plat_close(udp);
    }
  }
  for (PlatSocket s : passed) plat_close(s);
  return g;
}
