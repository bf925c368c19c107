// The online developer modes: nettest (two processes in lockstep over the
// loopback network) and find-hosts (list the games announced nearby).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bot.h"
#include "frame.h"
#include "lan.h"
#include "modes.h"
#include "online.h"
#include "online_glue.h"
#include "platform.h"
#include "rc_runtime.h"
#include "snes.h"

int modeNetTest(const char* role, const char* where, int frames) {
  OwnedSnes snes(newSnes());
  net_loopback_only = true;
  static Net net;
  bool host = strcmp(role, "host") == 0;
  if (host) {
    long port = 0;
    // Port 0 listens on any free port (the line "hosting on port N" names it),
    // so that tests running side by side never meet on one.
    if (!numberIn(where, 0, NET_MAX_PORT, &port)) {
      printf("nettest host: \"%.64s\" is not a port number (0..%d)\n", where, NET_MAX_PORT);
      return 1;
    }
    if (!net_host_listen(&net, static_cast<int>(port), g_netDelay)) return 1;
    for (uint32_t f = 0; !net_host_poll(&net, snes); f++) {
      // At the console's pace, so that a guest can catch up; at the state's
      // frame while a guest takes it.
      plat_sleep(16);
      if (net_host_holds(&net)) continue;
      applyBot(snes, f);
      runFrame(snes, hookRecomp);
    }
  } else {
    botReset(777);  // the guest's random input differs from the host's
    net_frame_hook = hookRecomp;
    if (!net_join(&net, where, snes, NET_CONNECT_MS)) return 1;
  }
  uint32_t local = 600;
  uint16_t p1 = 0, p2 = 0;
  while (net.state == NET_PLAYING && net.lock.frame < static_cast<uint32_t>(frames)) {
    if (!net_next_frame(&net, botButtons(local), &p1, &p2)) {
      plat_sleep(0);
      continue;
    }
    local++;
    applyButtons(snes, 1, p1);
    applyButtons(snes, 2, p2);
    runFrame(snes, hookRecomp);
    net_after_frame(&net, snes);
  }
  printf("nettest %s: %u lockstep frames, %u desyncs, final RAM hash %08x\n", role, net.lock.frame,
         net.lock.desyncs, ram_hash(snes->ram));
  // A run cut short by a lost connection is a failure too, not only a desync.
  bool complete = net.lock.frame >= static_cast<uint32_t>(frames < 0 ? 0 : frames);
  plat_sleep(1500);  // so the partner can finish its last frames
  net_close(&net);
  return net.lock.desyncs == 0 && complete ? 0 : 1;
}

int modeFindHosts(int seconds) {
  char addr[32];
  int radmin = 0;
  lan_best_address(addr, sizeof addr, &radmin);
  printf("this PC: %s%s\n", addr, radmin ? " (Radmin VPN)" : "");
  if (lan_listen() != 0) {
    puts("cannot listen for games (another copy is searching)");
    return 1;
  }
  if (lan_port != LAN_PORT) printf("listening for games on UDP port %d\n", lan_port);
  // Every game heard, not only as many as the Join list shows.
  lan_game games[LAN_MAX_HEARD];
  int n = 0;
  // Ten polls a second until the time is up, measured on the clock, so time
  // spent in the polls is not added to it. A negative count listens not at
  // all rather than wrapping into a long wait; a huge one is counted wide
  // enough not to wrap into a short one.
  const long long total = seconds > 0 ? seconds * 1000LL : 0;
  long long elapsed = 0;
  uint32_t last = plat_ticks();
  while (elapsed < total) {
    plat_sleep(static_cast<int>(std::min(100LL, total - elapsed)));
    n = lan_poll(games, LAN_MAX_HEARD);
    uint32_t now = plat_ticks();
    elapsed += now - last;
    last = now;
  }
  for (int i = 0; i < n; i++)
    printf("found: %s at %s:%d, %d of %d players\n", games[i].name, games[i].addr, games[i].port,
           games[i].joined, games[i].total);
  if (n == 0) puts("no games found");
  lan_listen_stop();
  return 0;
}
