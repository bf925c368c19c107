/*
 * Wraps POSIX and Linux calls so that callers deal in host-order IPv4 addresses, millisecond times
 * and plain results. Socket calls report failure through their return value and leave the cause in
 * errno, so plat_last_error has to be read before another call changes it. The waits with a
 * time-out go through poll_for and io_for, which measure with plat_ticks and resume after a
 * signal. Queries that rest on Linux's own socket interfaces answer -1 or a refusal where those
 * are lacking. The last part parses mountinfo text into PlatMount rows and follows a path down
 * through them.
 */
#include "platform.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#ifdef __linux__
#include <linux/filter.h>
#include <linux/sockios.h>
#endif
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

std::atomic<int> g_quitSignal;

// When the save under way began (plat_ticks), and whether one is.
static std::atomic<uint32_t> g_saveSince;
static std::atomic<bool> g_saving;

void plat_save_begins() {
  // Stored before the flag, so that a thread which sees the flag set reads this save's start and
  // not the one before.
  g_saveSince = plat_ticks();
  g_saving = true;
}
void plat_save_ends() { g_saving = false; }
// The unsigned difference stays right when the clock wraps: a start at 0xFFFFFFF0 and a reading of
// 0x10 give 32 ms.
int64_t plat_save_ms() { return g_saving ? static_cast<int64_t>(plat_ticks() - g_saveSince) : -1; }

extern char** environ;

static sockaddr_in makeAddr(uint32_t ip, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(ip);
  return a;
}


// SOCK_CLOEXEC keeps the socket out of the process that plat_spawn_self starts; a copy held there
// would keep the connection or port open after plat_close here.
PlatSocket plat_tcp_socket() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
PlatSocket plat_udp_socket() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

void plat_close(PlatSocket s) {
  if (s != PLAT_NO_SOCKET) close(s);
}

void plat_shutdown_send(PlatSocket s) {
  if (s != PLAT_NO_SOCKET) shutdown(s, SHUT_WR);
}

int plat_last_error() { return errno; }

bool plat_set_reuse(PlatSocket s) {
  int on = 1;
  return setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

bool plat_set_broadcast(PlatSocket s) {
  int on = 1;
  return setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool plat_set_nonblocking(PlatSocket s, bool on) {
  // The flags are read first so that the others survive: F_SETFL replaces the whole set.
  int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(s, F_SETFL, flags) == 0;
}

// Turns off Nagle's algorithm, so a small piece of data goes out at once instead of waiting for
// the acknowledgement of earlier data.
bool plat_set_nodelay(PlatSocket s) {
  int on = 1;
  return setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

#ifdef __linux__
// Linux 6.15's socket option; headers older than the kernel lack its name.
#ifndef TCP_RTO_MAX_MS
#define TCP_RTO_MAX_MS 44
#endif
#endif

PlatResendCap plat_cap_resend_time(PlatSocket s, int ms) {
#ifdef TCP_RTO_MAX_MS
  if (setsockopt(s, IPPROTO_TCP, TCP_RTO_MAX_MS, &ms, sizeof ms) == 0) return PLAT_RESEND_CAPPED;
  // An unknown option, or a value out of this kernel's range: it cannot.
  return errno == ENOPROTOOPT || errno == EINVAL ? PLAT_RESEND_UNBOUNDED : PLAT_RESEND_FAILED;
#else
  (void)s, (void)ms;
  return PLAT_RESEND_UNBOUNDED;
#endif
}

int plat_resend_cap_ms(PlatSocket s) {
#ifdef TCP_RTO_MAX_MS
  int ms = 0;
  socklen_t len = sizeof ms;
  return getsockopt(s, IPPROTO_TCP, TCP_RTO_MAX_MS, &ms, &len) == 0 && len == sizeof ms ? ms : -1;
#else
  (void)s;
  return -1;
#endif
}

// SO_RCVTIMEO or SO_SNDTIMEO of ms milliseconds (0: none).
static bool set_timeout(PlatSocket s, int option, int ms) {
  timeval tv{};
  // 1500 ms becomes 1 s and 500000 µs; the microsecond part has to stay below a million.
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  return setsockopt(s, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// A signal ends a blocking wait early with EINTR: a stop and continue (Ctrl-Z
// and fg, a debugger) does so to a socket with a time-out even under
// SA_RESTART. Every wait here goes on for the rest of its own time then.

// poll of one descriptor for ms (negative: without end).
static int poll_for(pollfd* p, int ms) {
  const uint32_t t0 = plat_ticks();
  for (;;) {
    // The time gone is capped at ms so that the rest never drops below 0, which poll would take as
    // a wait without end. With ms = 100 and 130 ms gone, left is 0 and poll just looks once.
    const int left = ms < 0 ? -1 : ms - static_cast<int>(std::min<uint32_t>(plat_ticks() - t0, ms));
    const int r = poll(p, 1, left);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// A send or receive (`call`) on a socket whose time-out is `option`.
template <class Call>
static ssize_t io_for(PlatSocket s, int option, Call call) {
  const uint32_t t0 = plat_ticks();
  ssize_t n = call();
  if (n >= 0 || errno != EINTR) return n;
  timeval tv{};
  socklen_t len = sizeof tv;
  const int total = getsockopt(s, SOL_SOCKET, option, &tv, &len) == 0
                        ? static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000) : 0;
  while (n < 0 && errno == EINTR) {
    const uint32_t spent = plat_ticks() - t0;
    if (total && spent >= static_cast<uint32_t>(total)) {
      // EAGAIN is what the system itself gives when the time-out runs out, so callers see an
      // ordinary one. Stopping here also keeps a remainder of 0 from reaching set_timeout, where
      // it would mean no time-out at all.
      errno = EAGAIN;
      break;
    }
    if (total) set_timeout(s, option, total - static_cast<int>(spent));
    n = call();
  }
  const int err = errno;
  // Puts the socket's own time-out back for the next call. errno is saved around it, since
  // setsockopt may change it and the callers judge the result by it.
  if (total) setsockopt(s, SOL_SOCKET, option, &tv, sizeof tv);
  errno = err;
  return n;
}

bool plat_set_recv_timeout(PlatSocket s, int ms) { return set_timeout(s, SO_RCVTIMEO, ms); }

bool plat_set_recv_buffer(PlatSocket s, int bytes) {
  return setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool plat_set_send_timeout(PlatSocket s, int ms) { return set_timeout(s, SO_SNDTIMEO, ms); }

bool plat_bind(PlatSocket s, uint32_t ip, int port) {
  sockaddr_in a = makeAddr(ip, port);
  return bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

int plat_local_port(PlatSocket s) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET) return 0;
  return ntohs(a.sin_port);
}

bool plat_listen(PlatSocket s, int backlog) { return listen(s, backlog) == 0; }

int plat_send_unacked(PlatSocket s) {
#ifdef __linux__
  int queued = 0;
  // On a TCP socket the count covers bytes still waiting in the send queue as well as those
  // already on the wire.
  return ioctl(s, SIOCOUTQ, &queued) == 0 ? queued : -1;
#else
  (void)s;
  return -1;
#endif
}

int plat_round_trip_ms(PlatSocket s) {
#ifdef __linux__
  tcp_info info{};
  socklen_t len = sizeof info;
  // The kernel may fill in less of the structure than the headers describe, so the length has to
  // reach past tcpi_rtt, the field just before tcpi_rttvar.
  if (getsockopt(s, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 || len < offsetof(tcp_info, tcpi_rttvar)) return -1;
  // A connection that has not timed a round trip yet reports 0.
  return info.tcpi_rtt ? static_cast<int>((info.tcpi_rtt + 500) / 1000) : -1;
#else
  (void)s;
  return -1;
#endif
}

int plat_own_resend_ms(PlatSocket s) {
#ifdef __linux__
  tcp_info info{};
  socklen_t len = sizeof info;
  if (getsockopt(s, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 || len < offsetof(tcp_info, tcpi_rttvar) + sizeof info.tcpi_rttvar ||
      !info.tcpi_rtt)
    return -1;
  // Linux's TCP_RTO_MIN.
  const uint32_t least_us = 200000;
  // Rounded up to whole milliseconds. A round trip of 50000 µs with a deviation of 10000 gives 50
  // + 200 = 250 ms, as four deviations are below the floor; a deviation of 60000 gives 50 + 240 =
  // 290 ms.
  return static_cast<int>((info.tcpi_rtt + std::max(4 * info.tcpi_rttvar, least_us) + 999) / 1000);
#else
  (void)s;
  return -1;
#endif
}

PlatSocket plat_accept(PlatSocket s, uint32_t* peer_ip) {
  PlatSocket c;
  sockaddr_in a{};
  socklen_t len;
  // len is set again before each try because accept4 writes to it. On Linux the new socket does
  // not take over O_NONBLOCK from the listening one, so it starts out blocking.
  do len = sizeof a, c = accept4(s, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
  while (c < 0 && errno == EINTR);
  if (peer_ip) *peer_ip = c >= 0 && a.sin_family == AF_INET ? ntohl(a.sin_addr.s_addr) : 0;
  return c < 0 ? PLAT_NO_SOCKET : c;
}

bool plat_resolve(const char* host, const char* port, uint32_t* ip, int* portOut) {
  addrinfo hints{};
  // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid. The first result
  // is used, and the list is freed after the values have been copied out.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, port, &hints, &res) != 0 || !res) return false;
  const sockaddr_in* a = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
  *ip = ntohl(a->sin_addr.s_addr);
  *portOut = ntohs(a->sin_port);
  freeaddrinfo(res);
  return true;
}

bool plat_connect(PlatSocket s, uint32_t ip, int port, int timeoutMs) {
  // The socket stays non-blocking on return, on success too; a caller that wants blocking calls
  // afterwards has to switch it back.
  if (!plat_set_nonblocking(s, true)) return false;
  sockaddr_in a = makeAddr(ip, port);
  // Called again on a connection under way: it goes on waiting.
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 || errno == EISCONN) return true;
  if (errno != EINPROGRESS && errno != EALREADY) return false;
  pollfd p{s, POLLOUT, 0};
  const int r = poll_for(&p, timeoutMs);
  // poll sets no errno when its time runs out, so the one left from connect would otherwise be
  // reported.
  if (r == 0) errno = ETIMEDOUT;
  if (r <= 0) return false;
  int err = 0;
  socklen_t len = sizeof err;
  // A failed connection makes the socket writable as well, so SO_ERROR has to tell the two apart.
  // Reading it also clears it, hence the copy into errno.
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
    errno = err;
    return false;
  }
  return true;
}

PlatIo plat_send(PlatSocket s, const void* data, size_t len, size_t* done) {
  *done = 0;
  // Without MSG_NOSIGNAL, sending on a connection the other end has closed raises SIGPIPE, which
  // by default ends the process; with it the call fails with EPIPE and gives PLAT_IO_ERROR. A send
  // may take fewer than len bytes, so the caller goes on from *done.
  const ssize_t n = io_for(s, SO_SNDTIMEO, [&] { return send(s, data, len, MSG_NOSIGNAL); });
  if (n >= 0) {
    *done = static_cast<size_t>(n);
    return PLAT_IO_OK;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK) return PLAT_IO_WOULD_BLOCK;
  return PLAT_IO_ERROR;
}

PlatIo plat_recv(PlatSocket s, void* data, size_t len, size_t* done) {
  *done = 0;
  const ssize_t n = io_for(s, SO_RCVTIMEO, [&] { return recv(s, data, len, 0); });
  if (n > 0) {
    *done = static_cast<size_t>(n);
    return PLAT_IO_OK;
  }
  // On a stream, 0 means that the other end has finished sending. A request for 0 bytes would look
  // the same, so len has to be above 0.
  if (n == 0) return PLAT_IO_CLOSED;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return PLAT_IO_WOULD_BLOCK;
  return PLAT_IO_ERROR;
}

// Builds a classic BPF program that checks length, magic, fields and sender in that order. Each
// check loads a value into the accumulator and jumps to the common drop instruction at the end
// when it fails, and falls through to the next check otherwise.
bool plat_set_datagram_filter(PlatSocket s, const PlatDatagramFilter& f) {
#ifdef __linux__
  // A socket filter of a UDP socket sees the datagram from its 8-byte UDP
  // header on: the length is the whole datagram's, the payload at offset 8;
  // the IP header (the sender's address at 12) is reached by SKF_NET_OFF.
  constexpr uint32_t kPayload = 8;
  std::vector<sock_filter> code;
  std::vector<std::pair<size_t, bool>> toDrop;  // jumps to the end, on true or on false
  auto jump = [&](uint16_t op, uint32_t k, bool dropOnTrue) {
    // Both jump offsets start at 0, which means the next instruction. The drop side is filled in
    // at the end, once the position of the drop instruction is known.
    code.push_back(BPF_JUMP(BPF_JMP | op, k, 0, 0));
    toDrop.push_back({code.size() - 1, dropOnTrue});
  };
  auto load = [&](int size, uint32_t at) {
    code.push_back(BPF_STMT(BPF_LD | (size == 2 ? BPF_H : size == 4 ? BPF_W : BPF_B) | BPF_ABS, at));
  };
  code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0));
  // A minLen of 12 asks for a length of at least 20, as the UDP header is counted too.
  jump(BPF_JGE | BPF_K, kPayload + static_cast<uint32_t>(f.minLen), false);
  load(4, kPayload);
  // BPF loads a word in network order as a number, so the first byte of magic goes on top: 'A',
  // 'B', 'C', 'D' would be 0x41424344.
  uint32_t word = static_cast<uint32_t>(static_cast<uint8_t>(f.magic[0])) << 24 |
                  static_cast<uint8_t>(f.magic[1]) << 16 | static_cast<uint8_t>(f.magic[2]) << 8 |
                  static_cast<uint8_t>(f.magic[3]);
  jump(BPF_JEQ | BPF_K, word, false);
  for (int i = 0; i < f.nfields; i++) {
    const PlatField& field = f.fields[i];
    if (field.atMost >= 0) {
      load(1, kPayload + static_cast<uint32_t>(field.atMost));
      // Loads go to the accumulator, so the limiting byte is moved to X before the field itself is
      // loaded over it.
      code.push_back(BPF_STMT(BPF_MISC | BPF_TAX, 0));
    }
    // A load that lies beyond the datagram's end makes the filter return 0, so a datagram too
    // short for one of its fields is dropped as well.
    load(field.size, kPayload + static_cast<uint32_t>(field.at));
    jump(BPF_JGE | BPF_K, field.lo, false);
    jump(BPF_JGT | BPF_K, field.hi, true);
    // Jumps leave the accumulator alone, so it still holds the field's value for this comparison
    // with X.
    if (field.atMost >= 0) jump(BPF_JGT | BPF_X, 0, true);
  }
  // Loaded once for the whole list, since the comparisons that follow do not change it.
  if (f.nblocked > 0) load(4, static_cast<uint32_t>(SKF_NET_OFF + 12));
  for (int i = 0; i < f.nblocked; i++) jump(BPF_JEQ | BPF_K, f.blocked[i], true);
  // The return value is the number of bytes to keep: the largest one keeps the whole datagram, and
  // 0 drops it.
  code.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu));
  code.push_back(BPF_STMT(BPF_RET | BPF_K, 0));
  const size_t drop = code.size() - 1;
  for (auto [at, onTrue] : toDrop) {
    // An offset counts from the instruction after the jump: from position 1 to a drop at position
    // 9 it is 7. The field has 8 bits, and as the first jump is at position 1, this limit also
    // keeps the program to 258 instructions.
    size_t distance = drop - at - 1;
    if (distance > 255) return false;  // beyond a jump's reach: the filter is too long
    (onTrue ? code[at].jt : code[at].jf) = static_cast<uint8_t>(distance);
  }
  sock_fprog prog{static_cast<unsigned short>(code.size()), code.data()};
  return setsockopt(s, SOL_SOCKET, SO_ATTACH_FILTER, &prog, sizeof prog) == 0;
#else
  (void)s;
  (void)f;
  return false;
#endif
}

bool plat_sendto(PlatSocket s, const void* data, size_t len, uint32_t ip, int port) {
  sockaddr_in a = makeAddr(ip, port);
  return sendto(s, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
         static_cast<ssize_t>(len);
}

bool plat_recvfrom(PlatSocket s, void* data, size_t len, size_t* got, uint32_t* from) {
  sockaddr_in a{};
  socklen_t alen = sizeof a;
  ssize_t n;
  // A datagram longer than len is cut to len and the rest of it is lost, so the buffer has to hold
  // the largest one expected.
  do n = recvfrom(s, data, len, 0, reinterpret_cast<sockaddr*>(&a), &alen);
  while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  *got = static_cast<size_t>(n);
  *from = ntohl(a.sin_addr.s_addr);
  return true;
}

bool plat_wait_readable(PlatSocket s, int ms) {
  pollfd p{s, POLLIN, 0};
  // poll also returns for an error or a hang-up, which counts as readable here; the receive that
  // follows then reports it.
  return poll_for(&p, ms) > 0;
}

int plat_ifaces(PlatIface* out, int max) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  int n = 0;
  for (ifaddrs* i = list; i && n < max; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr. One with several IPv4 addresses comes
    // up once for each and takes as many entries of out.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    PlatIface& f = out[n++];
    f.ip = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    uint32_t mask =
        i->ifa_netmask ? ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr) : 0;
    f.prefix = __builtin_popcount(mask);
    snprintf(f.description, sizeof f.description, "%s", i->ifa_name ? i->ifa_name : "");
  }
  freeifaddrs(list);
  return n;
}

uint32_t plat_ticks() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  // Reckoned in 64 bits and then cut to 32, so it wraps after about 49.7 days; times are to be
  // compared by unsigned difference, not by which is larger.
  return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u + t.tv_nsec / 1000000);
}

void plat_sleep(int ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  // nanosleep writes the time left into t, so an interrupted sleep goes on for the rest and not
  // from the start.
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

void plat_computer_name(char* buf, size_t size) {
  if (size == 0) return;
  if (gethostname(buf, size) != 0) buf[0] = 0;
  // gethostname may leave a name that was cut short without its ending zero.
  buf[size - 1] = 0;
}

void plat_exe_path(char* buf, size_t size) {
  if (size == 0) return;
  // readlink adds no ending zero, so one byte is held back for it; a failure gives n = -1 and thus
  // an empty string.
  ssize_t n = readlink("/proc/self/exe", buf, size - 1);
  buf[n > 0 ? n : 0] = 0;
}

bool plat_spawn_self(const char* const* args, int count) {
  char exe[PATH_MAX];
  plat_exe_path(exe, sizeof exe);
  if (!exe[0]) return false;
  std::vector<char*> argv;
  argv.push_back(exe);
  // The cast is there for posix_spawn's parameter type; it does not change the strings. The path
  // itself goes in front as argv[0], and the list has to end with a null pointer.
  for (int i = 0; i < count; i++) argv.push_back(const_cast<char*>(args[i]));
  argv.push_back(nullptr);
  pid_t pid;
  return posix_spawn(&pid, exe, nullptr, nullptr, argv.data(), environ) == 0;
}

namespace {

// The ids stay text because they are only compared for equality.
struct PlatMount {
  std::string id, parent, point;
};

// A mount point as mountinfo writes it: a space, tab, newline or backslash
// as '\' and three octal digits.
std::string unescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); i++) {
    const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal digits
      // after it is copied as it stands.
      out += (char)((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The mounts of the table, in its order: "ID PARENT MAJOR:MINOR ROOT POINT
// ..." a line.
std::vector<PlatMount> parseMountinfo(const std::string& text) {
  std::vector<PlatMount> all;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    // Reads no further than the fifth field: "36 25 0:32 / /mnt/usb rw" gives id 36, parent 25 and
    // point /mnt/usb. A line with fewer than five fields is left out.
    for (size_t f = at; f < end && fields.size() < 5;) {
      size_t stop = text.find(' ', f);
      if (stop == std::string::npos || stop > end) stop = end;
      if (stop > f) fields.push_back(text.substr(f, stop - f));
      f = stop + 1;
    }
    if (fields.size() == 5) all.push_back({fields[0], fields[1], unescapeMountField(fields[4])});
    at = end + 1;
  }
  return all;
}

}  // namespace

std::string plat_mount_point_in(const std::string& mountinfo, const std::string& path) {
  const std::vector<PlatMount> all = parseMountinfo(mountinfo);
  // The root mount: the one at "/" whose parent is outside the table (this
  // process's root, a chroot's or a container's, is no other mount's child).
  const PlatMount* at = nullptr;
  for (const PlatMount& m : all)
    if (m.point == "/" && std::none_of(all.begin(), all.end(), [&](const PlatMount& p) {
          return &p != &m && p.id == m.parent;
        }))
      at = &m;
  if (!at || path.empty() || path[0] != '/') return "";
  // Each folder on the way, "/" first, then path itself; at each, the mount
  // made on the one reached so far, and one made on that, as long as any is
  // (no more often than the table has mounts).
  for (size_t end = 1;;) {
    // The path is cut at its slashes: /mnt/usb/a is tried as /, /mnt, /mnt/usb and /mnt/usb/a.
    // Whole names are compared this way, so a mount at /mnt/usb does not match /mnt/usb2.
    const std::string upTo = end == 1 ? "/" : path.substr(0, end);
    for (size_t steps = 0; steps < all.size(); steps++) {
      // Searched from the end so that the later of two mounts on the same parent and point wins.
      // Leaving out the current one keeps a mount listed as its own parent from being found again.
      const auto on = std::find_if(all.rbegin(), all.rend(), [&](const PlatMount& m) {
        return &m != at && m.parent == at->id && m.point == upTo;
      });
      if (on == all.rend()) break;
      at = &*on;
    }
    if (end >= path.size()) break;
    // When no slash is left, find gives npos and min turns it into the path's length, so the last
    // round tests the whole path.
    end = std::min(path.find('/', end + 1), path.size());
  }
  return at->point;
}

std::string plat_mount_point_of(const std::string& path) {
  FILE* f = fopen("/proc/self/mountinfo", "re");
  if (!f) return "";
  std::string text;
  char buf[4096];
  // Read piece by piece until the end, because files under /proc do not tell their size
  // beforehand.
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  const bool failed = ferror(f) != 0;
  fclose(f);
  // A table read only in part could lack the mount that matters and name the wrong one, so a read
  // error gives no answer at all.
  return failed ? "" : plat_mount_point_in(text, path);
}
