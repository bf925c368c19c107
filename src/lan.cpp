/*
 * Makes a waiting host visible to nearby machines and collects the hosts heard from them, over two
 * separate UDP sockets. lan_announce is called repeatedly: it opens its socket when needed, limits
 * its own rate and sends one datagram to several destinations. lan_listen binds the other socket
 * and empties the table; after that each lan_poll reads the waiting datagrams, files them by
 * sender address and port, drops silent games and hands back a sorted copy. All state sits in
 * file-level variables without locks, so the calls belong on one thread.
 */
#include "lan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform.h"

int lan_loopback_only = 0;
int lan_port = LAN_PORT;

namespace {

struct Iface {
  uint32_t ip;
  uint32_t mask;
  int radmin;
};

constexpr uint32_t kLoopback = 0x7F000001;
// The first 4 bytes of an announcement.
constexpr char kAnnounceMagic[] = "QVZ3";

PlatSocket as = PLAT_NO_SOCKET;  // announcer
PlatSocket ls = PLAT_NO_SOCKET;  // listener
bool wsa_up = false;
Iface f[16];
int c = 0;
char name[32];
// Tick values are compared only by unsigned subtraction, which stays right when the counter wraps:
// 5 - 0xFFFFFFFB gives 10.
uint32_t last = 0, last_scan = 0;
lan_game games[LAN_MAX_GAMES];
int ngames = 0;

void startup() {
  if (!wsa_up) wsa_up = plat_net_startup();
}

// Prefix 24 gives 0xFFFFFF00. The ends are handled apart because shifting a 32-bit value by 32 is
// undefined.
uint32_t maskOf(int prefix) {
  if (prefix <= 0) return 0;
  if (prefix >= 32) return 0xFFFFFFFFu;
  return 0xFFFFFFFFu << (32 - prefix);
}

int ifaces(Iface* out, int max) {
  startup();
  PlatIface raw[16];
  int n = plat_ifaces(raw, 16);
  int count = 0;
  for (int i = 0; i < n && count < max; i++) {
    uint32_t first = raw[i].ip >> 24;
    // Skipped addresses take no place in out, so the result can be smaller than n.
    if (first == 169 || first == 127) continue;
    out[count].ip = raw[i].ip;
    out[count].mask = maskOf(raw[i].prefix);
    out[count].radmin = strstr(raw[i].description, "Radmin") != nullptr || first == 26;
    count++;
  }
  return count;
}

void formatIp(char* buf, int size, uint32_t ip) {
  snprintf(buf, size, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
}

int group(const lan_game& g) {
  if (g.radmin) return 0;
  if (strncmp(g.addr, "127.", 4) == 0) return 2;
  return 1;
}

}  // namespace

int lan_best_address(char* buf, int size, int* radmin) {
  Iface list[16];
  int n = ifaces(list, 16);
  if (n == 0) {
    snprintf(buf, size, "127.0.0.1");
    if (radmin) *radmin = 0;
    return 0;
  }
  int pick = -1;
  for (int i = 0; i < n && pick < 0; i++)
    if (list[i].radmin) pick = i;
  // Without a Radmin address, the first one in 10.x, 192.x or 172.16.x to 172.31.x wins; failing
  // that, the first in the list.
  for (int i = 0; i < n && pick < 0; i++) {
    uint32_t a = list[i].ip >> 24, b = (list[i].ip >> 16) & 255;
    if (a == 10 || a == 192 || (a == 172 && b >= 16 && b <= 31)) pick = i;
  }
  if (pick < 0) pick = 0;
  formatIp(buf, size, list[pick].ip);
  if (radmin) *radmin = list[pick].radmin;
  return 1;
}

void lan_build_announce(uint8_t* out, int port, int total, int joined, const char* nm) {
  // Zeroing first also ends the name, since at most 31 of its 32 bytes are copied.
  memset(out, 0, LAN_ANNOUNCE_SIZE);
  memcpy(out, kAnnounceMagic, 4);
  // The port goes low byte first, as lan_poll reads it: 7847 (0x1EA7) becomes A7 1E.
  out[4] = static_cast<uint8_t>(port);
  out[5] = static_cast<uint8_t>(port >> 8);
  out[6] = static_cast<uint8_t>(total);
  out[7] = static_cast<uint8_t>(joined);
  size_t len = strnlen(nm, 31);
  memcpy(out + 8, nm, len);
}

void lan_announce(int port, int total, int joined) {
  uint32_t now = plat_ticks();
  // The limit holds only while the socket is open, so the first call after lan_announce_stop sends
  // at once.
  if (as != PLAT_NO_SOCKET && now - last < 500) return;
  if (as == PLAT_NO_SOCKET) {
    startup();
    as = plat_udp_socket();
    if (as == PLAT_NO_SOCKET) return;
    plat_set_broadcast(as);
    plat_set_nonblocking(as, true);
    plat_computer_name(name, sizeof name);
    c = ifaces(f, 16);
    last_scan = now;
  }
  last = now;
  if (now - last_scan > 4999) {
    c = ifaces(f, 16);
    last_scan = now;
  }
  uint8_t msg[LAN_ANNOUNCE_SIZE];
  lan_build_announce(msg, port, total, joined, name);
  // With the loopback-only setting nothing leaves the machine.
  if (!lan_loopback_only) {
    plat_sendto(as, msg, sizeof msg, 0xFFFFFFFFu, lan_port);
    for (int i = 0; i < c; i++) plat_sendto(as, msg, sizeof msg, f[i].ip | ~f[i].mask, lan_port);
  }
  plat_sendto(as, msg, sizeof msg, kLoopback, lan_port);
}

void lan_announce_stop() {
  plat_close(as);
  as = PLAT_NO_SOCKET;
}

int lan_listen() {
  startup();
  if (ls != PLAT_NO_SOCKET) return 0;
  ls = plat_udp_socket();
  if (ls == PLAT_NO_SOCKET) return -1;
  plat_set_reuse(ls);
  plat_set_nonblocking(ls, true);
  // Set before the bind, so the filter is in place when the first datagrams can arrive.
  plat_set_datagram_filter(ls, kAnnounceMagic, LAN_ANNOUNCE_SIZE);
  if (!plat_bind(ls, lan_loopback_only ? kLoopback : 0, lan_port)) {
    plat_close(ls);
    ls = PLAT_NO_SOCKET;
    return -1;
  }
  // From here on the announcer in this process sends to the port the system picked, too.
  if (lan_port == 0) lan_port = plat_local_port(ls);
  ngames = 0;
  return 0;
}

void lan_sort(lan_game* list, int count) {
  std::sort(list, list + count, [](const lan_game& a, const lan_game& b) {
    int ga = group(a), gb = group(b);
    if (ga != gb) return ga < gb;
    return strcmp(a.addr, b.addr) < 0;
  });
}

int lan_poll(lan_game* out, int max) {
  uint32_t now = plat_ticks();
  if (ls != PLAT_NO_SOCKET) {
    uint8_t buf[256];
    size_t got;
    uint32_t from;
    for (int k = 0; k < LAN_MAX_DATAGRAMS_PER_POLL && plat_recvfrom(ls, buf, sizeof buf, &got, &from); k++) {
      if (got < LAN_ANNOUNCE_SIZE || memcmp(buf, kAnnounceMagic, 4) != 0) continue;
      int port = buf[4] | buf[5] << 8;
      // The magic alone proves nothing: a game no one can join is not listed.
      if (port == 0 || buf[6] < 1 || buf[6] > LAN_MAX_PLAYERS || buf[7] > buf[6]) continue;
      char addr[32];
      formatIp(addr, sizeof addr, from);
      lan_game* g = nullptr;
      lan_game* stalest = nullptr;          // of the whole table
      lan_game* sendersStalest = nullptr;  // of this sender's entries
      int fromSender = 0;
      // The search ends early on a match, leaving the count and both stalest pointers partial;
      // they are used only when no entry matched.
      for (int i = 0; i < ngames && !g; i++) {
        lan_game* e = &games[i];
        bool same = strcmp(e->addr, addr) == 0;
        if (same && e->port == port) g = e;
        if (!stalest || now - e->seen > now - stalest->seen) stalest = e;
        if (same) {
          fromSender++;
          if (!sendersStalest || now - e->seen > now - sendersStalest->seen) sendersStalest = e;
        }
      }
      if (!g) {
        // The sender's limit is tested before free room, so a fifth game from one address replaces
        // that address's own stalest even in a half-empty table.
        if (fromSender >= LAN_MAX_GAMES_PER_SENDER)
          g = sendersStalest;
        else if (ngames < LAN_MAX_GAMES)
          g = &games[ngames++];
        else
          g = stalest;
      }
      snprintf(g->addr, sizeof g->addr, "%s", addr);
      // The received name may lack a terminator, so 31 bytes are taken and the last is set by
      // hand.
      memcpy(g->name, buf + 8, 31);
      g->name[31] = 0;
      // Shown in a list and printed one game a line: a control byte could
      // forge a line or move the cursor.
      for (char* ch = g->name; *ch; ch++)
        if (*ch < 0x20 || *ch > 0x7E) *ch = '?';
      g->port = port;
      g->total = buf[6];
      g->joined = buf[7];
      g->seen = now;
      g->radmin = (from >> 24) == 26;
    }
  }
  for (int i = 0; i < ngames;) {
    if (now - games[i].seen > 4000) {
      // The last entry fills the gap and i stays put, so the moved entry gets its own age check.
      games[i] = games[--ngames];
    } else {
      i++;
    }
  }
  int n = std::min(max, ngames);
  if (n < 0) n = 0;
  std::copy(games, games + n, out);
  lan_sort(out, n);
  return n;
}

void lan_listen_stop() {
  plat_close(ls);
  ls = PLAT_NO_SOCKET;
}
