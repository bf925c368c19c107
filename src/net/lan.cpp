#include "lan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform.h"

int lan_loopback_only = 0;
int lan_port = LAN_PORT;
uint32_t (*lan_clock)() = plat_ticks;

namespace {

// lan_poll reads at most this many datagrams a call: enough to empty a
// socket queue of LAN_RECV_BUFFER bytes, few enough not to hold up its caller.
constexpr int LAN_MAX_DATAGRAMS_PER_POLL = 2048;
constexpr int LAN_RECV_BUFFER = 512 * 1024;
// A sender that floods the port is not heard for LAN_BLOCK_MS and its games
// give way. LAN_MAX_SENDERS are followed and LAN_MAX_BLOCKED blocked at a
// time, the stalest giving way.
constexpr int LAN_MAX_SENDERS = 64;
constexpr uint32_t LAN_BLOCK_MS = 10000;
constexpr int LAN_MAX_BLOCKED = 64;

struct Iface {
  uint32_t ip, mask;
  int radmin;
};

constexpr uint32_t kLoopback = 0x7F000001;
// The first 4 bytes of an announcement.
constexpr char kAnnounceMagic[] = "QVZ3";

// A game heard, its sender's address and since when it has been heard.
struct Entry {
  lan_game game;
  uint32_t ip, since;
};

// What each sender may still send (BUCKET_LAN_SENDER, in thousandths of a
// datagram), as of the poll that last heard it (the bucket's time, and which
// poll it was).
struct Sender {
  uint32_t ip, look;
  Bucket credit;
};

// The socket that announces a hosted game, the computer's name it sends and
// the interfaces it broadcasts on (scanned again every five seconds).
struct Announcer {
  PlatSocket socket = PLAT_NO_SOCKET;
  Iface ifaces[16] = {};
  int nifaces = 0;
  char name[32] = {};
  uint32_t sentAt = 0, scannedAt = 0;
};

// The socket that hears announcements and what it keeps of its senders.
struct Listener {
  PlatSocket socket = PLAT_NO_SOCKET;
  Sender senders[LAN_MAX_SENDERS] = {};
  int nsenders = 0;
  // The polls: this one's number, the time of the one before (or of
  // lan_listen), and how long the socket went unread before this one.
  uint32_t looks = 0, lookedAt = 0, unread = 0;
  // Senders whose datagrams the socket drops, and since when.
  uint32_t blocked[LAN_MAX_BLOCKED] = {};
  uint32_t blockedSince[LAN_MAX_BLOCKED] = {};
  int nblocked = 0;
};

// The games heard; they outlive the listener's socket until they age out.
struct Heard {
  Entry games[LAN_MAX_HEARD] = {};
  int count = 0;
};

Announcer announcer;
Listener listener;
Heard heard;

uint32_t maskOf(int prefix) {
  if (prefix <= 0) return 0;
  if (prefix >= 32) return 0xFFFFFFFFu;
  return 0xFFFFFFFFu << (32 - prefix);
}

int ifaces(Iface* out, int max) {
  PlatIface raw[16];
  int n = plat_ifaces(raw, 16), count = 0;
  for (int i = 0; i < n && count < max; i++) {
    uint32_t first = raw[i].ip >> 24;
    if (first == 169 || first == 127) continue;
    out[count++] = {raw[i].ip, maskOf(raw[i].prefix), strstr(raw[i].description, "Radmin") != nullptr || first == 26};
  }
  return count;
}

bool isPrivate(uint32_t ip) {
  const uint32_t a = ip >> 24, b = (ip >> 16) & 255;
  return a == 10 || a == 192 || (a == 172 && b >= 16 && b <= 31);
}

// The address a host gives: a Radmin one first, then a private one, else the first.
int preference(const Iface& f) {
  if (f.radmin) return 0;
  return isPrivate(f.ip) ? 1 : 2;
}

int group(const lan_game& g) {
  if (g.radmin) return 0;
  return strncmp(g.addr, "127.", 4) == 0 ? 2 : 1;
}

// The order of lan_sort.
bool listedBefore(const lan_game& a, const lan_game& b) {
  return group(a) != group(b) ? group(a) < group(b) : strcmp(a.addr, b.addr) < 0;
}

// What no host sends is dropped before it takes room in the listener's
// queue: a game one cannot join (port 0), player counts out of range, and
// whatever comes from a sender that floods the port.
void setFilter(Listener& l) {
  static constexpr PlatField kFields[] = {
      {4, 2, 1, 0xFFFF, -1},           // port (either byte order: not 0)
      {6, 1, 1, LAN_MAX_PLAYERS, -1},  // total
      {7, 1, 0, LAN_MAX_PLAYERS, 6},   // joined, at most total
  };
  PlatDatagramFilter filter{{kAnnounceMagic[0], kAnnounceMagic[1], kAnnounceMagic[2], kAnnounceMagic[3]},
                            LAN_ANNOUNCE_SIZE, kFields, 3, l.blocked, l.nblocked};
  plat_set_datagram_filter(l.socket, filter);
}

bool isBlocked(const Listener& l, uint32_t ip) {
  return std::find(l.blocked, l.blocked + l.nblocked, ip) != l.blocked + l.nblocked;
}

// Where a new record goes in a list of `count` records of at most `max`: a
// free place, else that of the record whose time (at(k)) is the oldest.
template <class At>
int placeOfNew(int& count, int max, uint32_t now, At at) {
  if (count < max) return count++;
  int pick = 0;
  for (int k = 1; k < count; k++)
    if (now - at(k) > now - at(pick)) pick = k;
  return pick;
}

// Hears again the senders blocked for LAN_BLOCK_MS; true when any was.
bool unblockExpired(Listener& l, uint32_t now) {
  const int before = l.nblocked;
  for (int i = 0; i < l.nblocked;) {
    if (now - l.blockedSince[i] < LAN_BLOCK_MS) {
      i++;
      continue;
    }
    l.blocked[i] = l.blocked[--l.nblocked];
    l.blockedSince[i] = l.blockedSince[l.nblocked];
  }
  return l.nblocked != before;
}

// Whether the sender may send this datagram, at the rate of BUCKET_LAN_SENDER
// (LAN_SENDER_BURST at once). The datagrams a poll reads came at times it
// cannot tell, somewhere in the while the socket went unread: a sender may
// have spent its burst and all that it earned in that while (a listener that
// stopped polling, as the Join dialog does while a message box is open, finds
// an honest host's announcements of several seconds at once, and that is no
// flood). A sender not followed yet has earned the whole burst before that
// while, in the record of the one heard from least recently when all are taken.
bool withinRate(Listener& l, uint32_t ip, uint32_t now) {
  const int32_t earned = static_cast<int32_t>(l.unread / BUCKET_LAN_SENDER.every_ms) * BUCKET_LAN_SENDER.gain;
  Sender* s = std::find_if(l.senders, l.senders + l.nsenders, [ip](const Sender& o) { return o.ip == ip; });
  if (s == l.senders + l.nsenders) {
    s = &l.senders[placeOfNew(l.nsenders, LAN_MAX_SENDERS, now, [&l](int k) { return l.senders[k].credit.at; })];
    *s = {ip, l.looks, {BUCKET_LAN_SENDER.cap + earned, now}};
  } else if (s->look != l.looks) {
    // What it had by the poll before (heard at or before it), within the
    // burst, and what it may have sent while the socket went unread.
    bucket_level(&s->credit, BUCKET_LAN_SENDER, l.lookedAt);
    s->credit.level += earned;
    s->credit.at = now;
    s->look = l.looks;
  }
  return bucket_take(&s->credit, 1000);
}

int heldBy(const Heard& h, uint32_t ip) {
  return static_cast<int>(std::count_if(h.games, h.games + h.count, [ip](const Entry& e) { return e.ip == ip; }));
}

// Of the games whose weight (held(e)) is the largest and not 0, the stalest
// (the first of those as stale), and that weight; null and 0 where none weighs.
struct Pick {
  Entry* e;
  int held;
};
template <class Held>
Pick stalestOfMost(Heard& h, uint32_t now, Held held) {
  Pick p{nullptr, 0};
  for (Entry* e = h.games; e < h.games + h.count; e++) {
    const int n = held(*e);
    if (n && (!p.e || n > p.held || (n == p.held && now - e->game.seen > now - p.e->game.seen))) p = {e, n};
  }
  return p;
}

// The entry a new game takes: a free one, else its sender's own stalest when
// the sender holds its share, else one of a sender that is no longer heard
// because it flooded the port, else the stalest of the sender that holds the
// most when that is at least two more than this sender holds (among senders
// that hold as many, the stalest game); null when the new game finds no place.
Entry* placeFor(Heard& h, const Listener& l, uint32_t ip, uint32_t now) {
  const int own = heldBy(h, ip);
  if (own >= LAN_MAX_GAMES_PER_SENDER) return stalestOfMost(h, now, [ip](const Entry& e) { return int(e.ip == ip); }).e;
  if (h.count < LAN_MAX_HEARD) return &h.games[h.count++];
  Entry* const end = h.games + h.count;
  Entry* flooded = std::find_if(h.games, end, [&l](const Entry& e) { return isBlocked(l, e.ip); });
  if (flooded != end) return flooded;
  const Pick most = stalestOfMost(h, now, [&h](const Entry& e) { return heldBy(h, e.ip); });
  return most.held >= own + 2 ? most.e : nullptr;
}

int portOf(const uint8_t* buf) { return buf[4] | buf[5] << 8; }

void describe(lan_game* g, const uint8_t* buf, uint32_t from, uint32_t now) {
  lan_format_ip(g->addr, sizeof g->addr, from);
  memcpy(g->name, buf + 8, 31);
  g->name[31] = 0;
  // Shown in a list and printed one game a line: a control byte could
  // forge a line or move the cursor.
  std::replace_if(g->name, g->name + strlen(g->name), [](char c) { return c < 0x20 || c > 0x7E; }, '?');
  g->port = portOf(buf);
  g->total = buf[6];
  g->joined = buf[7];
  g->seen = now;
  g->radmin = (from >> 24) == 26;
}

// The sender's datagrams are dropped from now on, in the place of the one
// blocked longest when all are taken.
void block(Listener& l, uint32_t ip, uint32_t now) {
  const int i = placeOfNew(l.nblocked, LAN_MAX_BLOCKED, now, [&l](int k) { return l.blockedSince[k]; });
  l.blocked[i] = ip;
  l.blockedSince[i] = now;
}

// The magic alone proves nothing: a game no one can join is not listed.
bool joinable(const uint8_t* buf) {
  return portOf(buf) != 0 && buf[6] >= 1 && buf[6] <= LAN_MAX_PLAYERS && buf[7] <= buf[6];
}

// The entry of the sender's game on that port: the one it has, else a new
// one heard from now (placeFor; null when there is no place).
Entry* entryFor(Heard& h, const Listener& l, uint32_t from, int port, uint32_t now) {
  Entry* const end = h.games + h.count;
  Entry* e = std::find_if(h.games, end, [from, port](const Entry& o) { return o.ip == from && o.game.port == port; });
  if (e != end) return e;
  e = placeFor(h, l, from, now);
  if (e) e->since = now;
  return e;
}

// Lists the game of one datagram read from the socket; true when the
// datagram blocked its sender instead.
bool take(Listener& l, Heard& h, const uint8_t* buf, size_t got, uint32_t from, uint32_t now) {
  if (got < LAN_ANNOUNCE_SIZE || memcmp(buf, kAnnounceMagic, 4) != 0 || isBlocked(l, from)) return false;
  if (!withinRate(l, from, now)) return block(l, from, now), true;
  if (!joinable(buf)) return false;
  Entry* e = entryFor(h, l, from, portOf(buf), now);
  if (e) e->ip = from, describe(&e->game, buf, from, now);
  return false;
}

// Reads what the socket holds, after hearing again the senders whose block
// ran out; the socket's filter follows the list of blocked senders.
void readQueue(Listener& l, Heard& h, uint32_t now) {
  // A minute unread earns any sender more than the socket's queue holds.
  l.unread = std::min<uint32_t>(now - l.lookedAt, 60000);
  l.looks++;
  bool changed = unblockExpired(l, now);
  uint8_t buf[256];
  size_t got;
  uint32_t from;
  for (int k = 0; k < LAN_MAX_DATAGRAMS_PER_POLL && plat_recvfrom(l.socket, buf, sizeof buf, &got, &from); k++)
    changed |= take(l, h, buf, got, from, now);
  if (changed) setFilter(l);
  l.lookedAt = now;
}

// A game not heard for four seconds has ended or gone out of reach.
void forgetSilent(Heard& h, uint32_t now) {
  for (int i = 0; i < h.count;) {
    if (now - h.games[i].game.seen <= 4000) {
      i++;
      continue;
    }
    h.games[i] = h.games[--h.count];
  }
}

// Whether game a was heard longer than game b (of two heard as long, the one listed first).
bool heardLonger(const Heard& h, int a, int b, uint32_t now) {
  const uint32_t sinceA = h.games[a].since, sinceB = h.games[b].since;
  return now - sinceA > now - sinceB || (sinceA == sinceB && a < b);
}

// The round game i shows in: one of each sender's games a round, the sender's
// game heard longest first, those of senders that flooded the port after all others.
int roundOf(const Heard& h, const Listener& l, int i, uint32_t now) {
  const uint32_t ip = h.games[i].ip;
  int round = isBlocked(l, ip) ? LAN_MAX_HEARD : 0;
  for (int k = 0; k < h.count; k++)
    if (k != i && h.games[k].ip == ip && heardLonger(h, k, i, now)) round++;
  return round;
}

// A short list shows the games round by round (roundOf), and in each round
// the games heard longest first: a sender shows no more games than others
// while they have games to show, and a game shown is not pushed off by games
// heard after it.
void pickShown(const Heard& h, const Listener& l, uint32_t now, lan_game* out, int n) {
  int order[LAN_MAX_HEARD], round[LAN_MAX_HEARD];
  for (int i = 0; i < h.count; i++) order[i] = i, round[i] = roundOf(h, l, i, now);
  std::sort(order, order + h.count, [&](int a, int b) {
    return round[a] != round[b] ? round[a] < round[b] : heardLonger(h, a, b, now);
  });
  for (int i = 0; i < n; i++) out[i] = h.games[order[i]].game;
}

// Whether an announcement is due: at once from a socket opened now (false
// where none opens), else every half second.
bool announceDue(Announcer& a, uint32_t now) {
  if (a.socket != PLAT_NO_SOCKET) return now - a.sentAt >= 500;
  if ((a.socket = plat_udp_socket()) == PLAT_NO_SOCKET) return false;
  plat_set_broadcast(a.socket);
  plat_set_nonblocking(a.socket, true);
  plat_computer_name(a.name, sizeof a.name);
  a.scannedAt = now - 5000;  // its interfaces are scanned at once
  return true;
}

// The announcement to every network the machine is on; with the
// loopback-only setting nothing leaves the machine.
void broadcast(const Announcer& a, const uint8_t* msg) {
  if (!lan_loopback_only) {
    plat_sendto(a.socket, msg, LAN_ANNOUNCE_SIZE, 0xFFFFFFFFu, lan_port);
    for (int i = 0; i < a.nifaces; i++)
      plat_sendto(a.socket, msg, LAN_ANNOUNCE_SIZE, a.ifaces[i].ip | ~a.ifaces[i].mask, lan_port);
  }
  plat_sendto(a.socket, msg, LAN_ANNOUNCE_SIZE, kLoopback, lan_port);
}

}  // namespace

void lan_format_ip(char* buf, int size, uint32_t ip) {
  snprintf(buf, size, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
}

int lan_best_address(char* buf, int size, int* radmin) {
  Iface list[16] = {{kLoopback, 0, 0}};  // the address when no interface has another
  const int n = ifaces(list, 16);
  const Iface* pick = std::min_element(list, list + std::max(n, 1),
                                       [](const Iface& x, const Iface& y) { return preference(x) < preference(y); });
  lan_format_ip(buf, size, pick->ip);
  if (radmin) *radmin = pick->radmin;
  return n > 0;
}

void lan_build_announce(uint8_t* out, int port, int total, int joined, const char* nm) {
  memset(out, 0, LAN_ANNOUNCE_SIZE);
  memcpy(out, kAnnounceMagic, 4);
  const uint8_t head[4] = {uint8_t(port), uint8_t(port >> 8), uint8_t(total), uint8_t(joined)};  // the port is LE
  memcpy(out + 4, head, 4);
  memcpy(out + 8, nm, strnlen(nm, 31));
}

void lan_announce(int port, int total, int joined) {
  Announcer& a = announcer;
  const uint32_t now = lan_clock();
  if (!announceDue(a, now)) return;
  a.sentAt = now;
  if (now - a.scannedAt > 4999) a.nifaces = ifaces(a.ifaces, 16), a.scannedAt = now;
  uint8_t msg[LAN_ANNOUNCE_SIZE];
  lan_build_announce(msg, port, total, joined, a.name);
  broadcast(a, msg);
}

void lan_announce_stop() {
  plat_close(announcer.socket);
  announcer = Announcer{};
}

int lan_listen() {
  if (listener.socket != PLAT_NO_SOCKET) return 0;
  const PlatSocket s = plat_udp_socket();
  if (s == PLAT_NO_SOCKET) return -1;
  plat_set_reuse(s);
  plat_set_nonblocking(s, true);
  plat_set_recv_buffer(s, LAN_RECV_BUFFER);
  listener = Listener{};
  listener.socket = s;
  listener.lookedAt = lan_clock();
  setFilter(listener);
  if (!plat_bind(s, lan_loopback_only ? kLoopback : 0, lan_port)) return lan_listen_stop(), -1;
  if (lan_port == 0) lan_port = plat_local_port(s);
  heard = Heard{};
  return 0;
}

void lan_sort(lan_game* list, int count) {
  std::sort(list, list + count, listedBefore);
}

int lan_poll(lan_game* out, int max) {
  const uint32_t now = lan_clock();
  if (listener.socket != PLAT_NO_SOCKET) readQueue(listener, heard, now);
  forgetSilent(heard, now);
  const int n = std::clamp(max, 0, heard.count);
  if (n == heard.count)
    for (int i = 0; i < n; i++) out[i] = heard.games[i].game;
  else
    pickShown(heard, listener, now, out, n);
  lan_sort(out, n);
  return n;
}

int lan_heard() { return heard.count; }

void lan_listen_stop() {
  plat_close(listener.socket);
  listener.socket = PLAT_NO_SOCKET;
}
