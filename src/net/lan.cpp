#include "lan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform.h"

int lan_loopback_only = 0;
int lan_port = LAN_PORT;
uint32_t (*lan_clock)() = plat_ticks;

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
Iface f[16];
int c = 0;
char name[32];
uint32_t last = 0, last_scan = 0;
// A game heard, its sender's address and since when it has been heard.
struct Entry {
  lan_game game;
  uint32_t ip;
  uint32_t since;
};
Entry games[LAN_MAX_HEARD];
int ngames = 0;
// What each sender may still send (BUCKET_LAN_SENDER, in thousandths of a
// datagram), as of the poll that last heard it (the bucket's time, and which
// poll it was).
struct Sender {
  uint32_t ip;
  uint32_t look;
  Bucket credit;
};
Sender senders[LAN_MAX_SENDERS];
int nsenders = 0;
// The listener's polls: this one's number, the time of the one before (or of
// lan_listen), and how long the socket went unread before this one.
uint32_t looks = 0;
uint32_t lookedAt = 0;
uint32_t unread = 0;
// Senders whose datagrams the listener's socket drops, and since when.
uint32_t blocked[LAN_MAX_BLOCKED];
uint32_t blockedSince[LAN_MAX_BLOCKED];
int nblocked = 0;

uint32_t maskOf(int prefix) {
  if (prefix <= 0) return 0;
  if (prefix >= 32) return 0xFFFFFFFFu;
  return 0xFFFFFFFFu << (32 - prefix);
}

int ifaces(Iface* out, int max) {
  PlatIface raw[16];
  int n = plat_ifaces(raw, 16);
  int count = 0;
  for (int i = 0; i < n && count < max; i++) {
    uint32_t first = raw[i].ip >> 24;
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
  memset(out, 0, LAN_ANNOUNCE_SIZE);
  memcpy(out, kAnnounceMagic, 4);
  out[4] = static_cast<uint8_t>(port);
  out[5] = static_cast<uint8_t>(port >> 8);
  out[6] = static_cast<uint8_t>(total);
  out[7] = static_cast<uint8_t>(joined);
  size_t len = strnlen(nm, 31);
  memcpy(out + 8, nm, len);
}

void lan_announce(int port, int total, int joined) {
  uint32_t now = plat_ticks();
  if (as != PLAT_NO_SOCKET && now - last < 500) return;
  if (as == PLAT_NO_SOCKET) {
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

namespace {

// What no host sends is dropped before it takes room in the listener's
// queue: a game one cannot join (port 0), player counts out of range, and
// whatever comes from a sender that floods the port.
void setFilter() {
  static constexpr PlatField kFields[] = {
      {4, 2, 1, 0xFFFF, -1},           // port (either byte order: not 0)
      {6, 1, 1, LAN_MAX_PLAYERS, -1},  // total
      {7, 1, 0, LAN_MAX_PLAYERS, 6},   // joined, at most total
  };
  PlatDatagramFilter filter{{kAnnounceMagic[0], kAnnounceMagic[1], kAnnounceMagic[2], kAnnounceMagic[3]},
                            LAN_ANNOUNCE_SIZE, kFields, 3, blocked, nblocked};
  plat_set_datagram_filter(ls, filter);
}

bool isBlocked(uint32_t ip) {
  for (int i = 0; i < nblocked; i++)
    if (blocked[i] == ip) return true;
  return false;
}

// Stops hearing a sender for LAN_BLOCK_MS; a full list gives up its oldest.
void block(uint32_t ip, uint32_t now) {
  int i = 0;
  if (nblocked < LAN_MAX_BLOCKED) {
    i = nblocked++;
  } else {
    for (int k = 1; k < nblocked; k++)
      if (now - blockedSince[k] > now - blockedSince[i]) i = k;
  }
  blocked[i] = ip;
  blockedSince[i] = now;
}

}  // namespace

int lan_listen() {
  if (ls != PLAT_NO_SOCKET) return 0;
  ls = plat_udp_socket();
  if (ls == PLAT_NO_SOCKET) return -1;
  plat_set_reuse(ls);
  plat_set_nonblocking(ls, true);
  plat_set_recv_buffer(ls, LAN_RECV_BUFFER);
  nblocked = 0;
  nsenders = 0;
  lookedAt = lan_clock();
  setFilter();
  if (!plat_bind(ls, lan_loopback_only ? kLoopback : 0, lan_port)) {
    plat_close(ls);
    ls = PLAT_NO_SOCKET;
    return -1;
  }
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

namespace {

// Whether the sender may send this datagram: it earns
// LAN_SENDER_DATAGRAMS_PER_S a second, up to LAN_SENDER_BURST at once. The
// datagrams a poll reads came at times it cannot tell, somewhere in the
// while the socket went unread: a sender may have spent its burst and all
// that it earned in that while (a listener that stopped polling, as the Join
// dialog does while a message box is open, finds an honest host's
// announcements of several seconds at once, and that is no flood). A sender
// not followed yet has earned the whole burst before that while, in the
// record of the one heard from least recently when all are taken.
bool withinRate(uint32_t ip, uint32_t now) {
  const int32_t earned = static_cast<int32_t>(unread / BUCKET_LAN_SENDER.every_ms) * BUCKET_LAN_SENDER.gain;
  Sender* s = nullptr;
  for (int i = 0; i < nsenders && !s; i++)
    if (senders[i].ip == ip) s = &senders[i];
  if (!s) {
    if (nsenders < LAN_MAX_SENDERS) {
      s = &senders[nsenders++];
    } else {
      s = &senders[0];
      for (int i = 1; i < nsenders; i++)
        if (now - senders[i].credit.at > now - s->credit.at) s = &senders[i];
    }
    *s = {ip, looks, {BUCKET_LAN_SENDER.cap + earned, now}};
  } else if (s->look != looks) {
    // What it had by the poll before (heard at or before it), within the
    // burst, and what it may have sent while the socket went unread.
    bucket_level(&s->credit, BUCKET_LAN_SENDER, lookedAt);
    s->credit.level += earned;
    s->credit.at = now;
    s->look = looks;
  }
  return bucket_take(&s->credit, 1000);
}

int heldBy(uint32_t ip) {
  int n = 0;
  for (int i = 0; i < ngames; i++) n += games[i].ip == ip;
  return n;
}

// The entry a new game takes: a free one, else its sender's own stalest when
// the sender holds its share, else one of a sender that is no longer heard
// because it flooded the port, else the stalest of the sender that holds the
// most when that is at least two more than this sender holds (among senders
// that hold as many, the stalest game); null when the new game finds no place.
Entry* placeFor(uint32_t ip, uint32_t now) {
  const int own = heldBy(ip);
  if (own < LAN_MAX_GAMES_PER_SENDER && ngames < LAN_MAX_HEARD) return &games[ngames++];
  if (own < LAN_MAX_GAMES_PER_SENDER)
    for (int i = 0; i < ngames; i++)
      if (isBlocked(games[i].ip)) return &games[i];
  Entry* pick = nullptr;
  int pickHeld = 0;
  for (int i = 0; i < ngames; i++) {
    Entry* e = &games[i];
    int held = own >= LAN_MAX_GAMES_PER_SENDER ? (e->ip == ip ? 1 : 0) : heldBy(e->ip);
    if (held == 0) continue;
    if (pick && (held < pickHeld || (held == pickHeld && now - e->game.seen <= now - pick->game.seen)))
      continue;
    pick = e;
    pickHeld = held;
  }
  if (own >= LAN_MAX_GAMES_PER_SENDER) return pick;
  return pickHeld >= own + 2 ? pick : nullptr;
}

// One datagram read from the socket; true when the list of blocked senders
// changed.
bool take(const uint8_t* buf, size_t got, uint32_t from, uint32_t now) {
  if (got < LAN_ANNOUNCE_SIZE || memcmp(buf, kAnnounceMagic, 4) != 0 || isBlocked(from)) return false;
  if (!withinRate(from, now)) {
    block(from, now);
    return true;
  }
  int port = buf[4] | buf[5] << 8;
  // The magic alone proves nothing: a game no one can join is not listed.
  if (port == 0 || buf[6] < 1 || buf[6] > LAN_MAX_PLAYERS || buf[7] > buf[6]) return false;
  Entry* e = nullptr;
  for (int i = 0; i < ngames && !e; i++)
    if (games[i].ip == from && games[i].game.port == port) e = &games[i];
  if (!e) {
    e = placeFor(from, now);
    if (!e) return false;
    e->since = now;
  }
  e->ip = from;
  lan_game* g = &e->game;
  formatIp(g->addr, sizeof g->addr, from);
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
  return false;
}

}  // namespace

int lan_poll(lan_game* out, int max) {
  uint32_t now = lan_clock();
  if (ls != PLAT_NO_SOCKET) {
    // A minute unread earns any sender more than the socket's queue holds.
    unread = std::min<uint32_t>(now - lookedAt, 60000);
    looks++;
    bool changed = false;
    for (int i = 0; i < nblocked;) {
      if (now - blockedSince[i] >= LAN_BLOCK_MS) {
        blocked[i] = blocked[--nblocked];
        blockedSince[i] = blockedSince[nblocked];
        changed = true;
      } else {
        i++;
      }
    }
    uint8_t buf[256];
    size_t got;
    uint32_t from;
    for (int k = 0; k < LAN_MAX_DATAGRAMS_PER_POLL && plat_recvfrom(ls, buf, sizeof buf, &got, &from); k++)
      changed |= take(buf, got, from, now);
    if (changed) setFilter();
    lookedAt = now;
  }
  for (int i = 0; i < ngames;) {
    if (now - games[i].game.seen > 4000) {
      games[i] = games[--ngames];
    } else {
      i++;
    }
  }
  int n = std::min(max, ngames);
  if (n < 0) n = 0;
  if (n == ngames) {
    for (int i = 0; i < n; i++) out[i] = games[i].game;
  } else {
    // A short list shows the games round by round, one of each sender's a
    // round (the sender's game heard longest first, and in each round the
    // games heard longest first), those of senders that flooded the port
    // last: a sender shows no more games than others while they have games
    // to show, and a game shown is not pushed off by games heard after it.
    int order[LAN_MAX_HEARD], rank[LAN_MAX_HEARD];
    for (int i = 0; i < ngames; i++) {
      order[i] = i;
      rank[i] = 0;
      for (int k = 0; k < ngames; k++)
        if (k != i && games[k].ip == games[i].ip &&
            (now - games[k].since > now - games[i].since || (games[k].since == games[i].since && k < i)))
          rank[i]++;
      if (isBlocked(games[i].ip)) rank[i] += LAN_MAX_HEARD;
    }
    std::sort(order, order + ngames, [&](int a, int b) {
      if (rank[a] != rank[b]) return rank[a] < rank[b];
      uint32_t ageA = now - games[a].since, ageB = now - games[b].since;
      return ageA != ageB ? ageA > ageB : a < b;
    });
    for (int i = 0; i < n; i++) out[i] = games[order[i]].game;
  }
  lan_sort(out, n);
  return n;
}

int lan_heard() { return ngames; }

void lan_listen_stop() {
  plat_close(ls);
  ls = PLAT_NO_SOCKET;
}
