#pragma once
// The operating-system services the online and menu code needs: sockets, the
// local IPv4 interfaces, a millisecond clock, sleeping, the computer name,
// starting a new copy of this program and the signal that asked it to end;
// and the mount a folder is reached through, for the files' steps
// (platform_posix.cpp).

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

// The signal (SIGHUP, SIGTERM, SIGINT) that asked the play loop to end as Esc
// does, and a box or dialog with it; 0 while none came (start-up takes them,
// in a thread of its own).
extern std::atomic<int> g_quitSignal;

// The play loop's save of the battery RAM, marked while it goes on: a quit
// signal that comes after the first gives up a save that has been going on
// for a while (a disk that stopped answering), and only such a save.
void plat_save_begins();
void plat_save_ends();
// How long the save under way has been going on, in ms; -1 while none is.
int64_t plat_save_ms();

typedef int PlatSocket;
constexpr PlatSocket PLAT_NO_SOCKET = -1;

// Result of a non-blocking send or receive.
enum PlatIo { PLAT_IO_OK = 0, PLAT_IO_WOULD_BLOCK = 1, PLAT_IO_CLOSED = 2, PLAT_IO_ERROR = 3 };

PlatSocket plat_tcp_socket();
PlatSocket plat_udp_socket();
void plat_close(PlatSocket s);
// Ends the sending direction (what was sent still arrives, then the end).
void plat_shutdown_send(PlatSocket s);
int plat_last_error();
bool plat_set_reuse(PlatSocket s);
bool plat_set_broadcast(PlatSocket s);
bool plat_set_nonblocking(PlatSocket s, bool on);
bool plat_set_nodelay(PlatSocket s);
// The longest a connection waits between two resends of a lost segment, in
// ms: its resend times double up to that and no further, so that it is back
// within about that of a cut's end rather than up to as long again as the cut.
// Linux takes it from 6.15 on, from 1,000 ms up; an earlier kernel refuses
// it (PLAT_RESEND_UNBOUNDED), as does a system with no such setting. A socket
// that is no TCP socket gives PLAT_RESEND_FAILED.
enum PlatResendCap { PLAT_RESEND_CAPPED, PLAT_RESEND_UNBOUNDED, PLAT_RESEND_FAILED };
PlatResendCap plat_cap_resend_time(PlatSocket s, int ms);
// The cap in force on a connection, in ms; -1 where the system cannot tell.
int plat_resend_cap_ms(PlatSocket s);
bool plat_set_recv_timeout(PlatSocket s, int ms);
// Asks for a receive queue of about this many bytes; the system may give
// less (or, as Linux does, twice what it grants for its own bookkeeping).
bool plat_set_recv_buffer(PlatSocket s, int bytes);
// A blocking send that finds no room for this long reports PLAT_IO_WOULD_BLOCK.
bool plat_set_send_timeout(PlatSocket s, int ms);
// ip in host byte order; 0 = any address.
bool plat_bind(PlatSocket s, uint32_t ip, int port);
// The port a bound socket holds (the one the system chose after a bind to
// port 0); 0 when it cannot be told.
int plat_local_port(PlatSocket s);
bool plat_listen(PlatSocket s, int backlog);
// Bytes sent on a connected stream socket that its other end has not yet
// acknowledged; -1 where the system cannot tell.
int plat_send_unacked(PlatSocket s);
// The system's smoothed round-trip time of a connected stream socket, in
// milliseconds; -1 where the system cannot tell (or it is no TCP socket).
int plat_round_trip_ms(PlatSocket s);
// The time a connected stream socket waits before its first resend of a
// lost segment, as the system reckons it from the round trips it has seen
// (Linux: the smoothed round trip and four times its deviation, 200 ms of
// that at least), before any doubling or cap, in ms; -1 where it cannot
// tell (no round trip seen yet, or no TCP socket).
int plat_own_resend_ms(PlatSocket s);
// Non-blocking accept: PLAT_NO_SOCKET when none is pending; *peer_ip (when
// given) the other end's IPv4 address (host byte order, 0: none), as the
// accept has it: the system forgets it once the other end resets.
PlatSocket plat_accept(PlatSocket s, uint32_t* peer_ip = nullptr);
// Resolves host and port text to an IPv4 address (host byte order).
bool plat_resolve(const char* host, const char* port, uint32_t* ip, int* portOut);
// Non-blocking connect that waits at most timeoutMs until the socket is
// writable and its pending error (SO_ERROR) is clear; ETIMEDOUT then, and a
// call again on the same socket goes on with the same connection.
bool plat_connect(PlatSocket s, uint32_t ip, int port, int timeoutMs);
// Sends up to len bytes; *done receives the count sent.
PlatIo plat_send(PlatSocket s, const void* data, size_t len, size_t* done);
PlatIo plat_recv(PlatSocket s, void* data, size_t len, size_t* done);
bool plat_sendto(PlatSocket s, const void* data, size_t len, uint32_t ip, int port);
// Receives one datagram; false when none is pending. *from = sender address.
bool plat_recvfrom(PlatSocket s, void* data, size_t len, size_t* got, uint32_t* from);
// A field of a datagram that a filter checks: the value of `size` bytes (1,
// or 2 read in network order) at offset `at` lies in lo..hi and, when
// atMost is not -1, is at most the byte at that offset.
struct PlatField {
  int at;
  int size;
  uint32_t lo, hi;
  int atMost;
};
// What a datagram socket lets into its queue: at least minLen bytes that
// begin with the 4 bytes of magic, whose fields all check out, from none of
// the blocked sender addresses (host byte order).
struct PlatDatagramFilter {
  char magic[4];
  int minLen;
  const PlatField* fields;
  int nfields;
  const uint32_t* blocked;
  int nblocked;
};
// Sets (or replaces) the filter of a datagram socket: the datagrams it
// refuses are dropped before they take room in the queue. False where the
// system cannot filter (every datagram is then queued, and the caller's own
// checks are all there is).
bool plat_set_datagram_filter(PlatSocket s, const PlatDatagramFilter& filter);
// Waits up to ms for the socket to become readable.
bool plat_wait_readable(PlatSocket s, int ms);

struct PlatIface {
  uint32_t ip;  // host byte order
  int prefix;   // on-link prefix length
  char description[256];
};
// The IPv4 unicast addresses of the adapters that are up and not loopback.
int plat_ifaces(PlatIface* out, int max);

uint32_t plat_ticks();  // milliseconds, wrapping
void plat_sleep(int ms);
void plat_computer_name(char* buf, size_t size);

// Starts a new process of this executable with the given arguments (an
// argument vector, never a shell command line). True when it started.
bool plat_spawn_self(const char* const* args, int count);
// Full path of this executable; empty when unknown.
void plat_exe_path(char* buf, size_t size);

// The mount point that path (a whole path with no link on the way, as
// realpath gives it) is reached through, by the table of mounts in mountinfo
// (the text of /proc/self/mountinfo): the mount a write there goes through,
// a bind mount of the folder on itself or of a folder above it included,
// down from the root mount one mount point at a time, as the system walks
// a path (a mount hidden by one made later over a folder above it is not
// the one). "mount -o remount,rw" of that point makes it writable, whether
// the mount itself or its disk was read-only. "" where the table has no
// root mount that holds path.
std::string plat_mount_point_in(const std::string& mountinfo, const std::string& path);
// The same by this process's mounts now; "" where they cannot be read.
std::string plat_mount_point_of(const std::string& path);
