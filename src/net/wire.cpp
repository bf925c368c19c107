// The wire the host's join, the guest's and the lockstep share (join.h, "shared with the
// lockstep"): the clock of the bounds, a connection's mode, its messages and the online log.
// Each part calls these, and none of them calls another part.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "join.h"

uint32_t net_rom_crc = 0;
bool net_loopback_only = false;
uint32_t (*net_clock)() = plat_ticks;
CpuExecHook net_frame_hook = nullptr;

PlatResendCap net_set_mode(PlatSocket s, bool nonblocking, int timeoutMs) {
  plat_set_nodelay(s);
  plat_set_nonblocking(s, nonblocking);
  plat_set_recv_timeout(s, timeoutMs);
  return plat_cap_resend_time(s, net_resend_cap_ms(plat_own_resend_ms(s)));
}

int net_resend_cap_ms(int own_ms) { return std::clamp(own_ms, NET_RESEND_CAP_MS, 120000); }

// With a deadline (a tick count, not 0), a peer that stops reading cannot hold the sender past it.
bool net_send_all(PlatSocket s, const uint8_t* data, size_t len, uint32_t deadline) {
  while (len > 0) {
    size_t done = 0;
    PlatIo r = plat_send(s, data, len, &done);
    if (r == PLAT_IO_WOULD_BLOCK && (!deadline || static_cast<int32_t>(deadline - plat_ticks()) > 0)) plat_sleep(1);
    else if (r != PLAT_IO_OK) return false;
    data += done;
    len -= done;
  }
  return true;
}

bool net_send_msg(PlatSocket s, uint8_t type, const uint8_t* payload, uint32_t len, uint32_t deadline) {
  uint8_t head[5] = {type};
  net_put32(head + 1, len);
  return net_send_all(s, head, 5, deadline) && (len == 0 || net_send_all(s, payload, len, deadline));
}

// What the other side said in a goodbye, in this side's own text of the one
// the words match (none shown), or `otherwise`; the match (TOLD_NOTHING: none).
NetTold net_partner_reason(const uint8_t* p, uint32_t len, const char* otherwise, char* out, size_t size) {
  NetToldArgs args;
  const NetTold code = net_told_read(p, len, &args);
  if (code == TOLD_NOTHING) snprintf(out, size, "%s", otherwise);
  else net_told_text(code, args, out, size);
  return code;
}

// One line of a kind, unless its rate is spent (then it is counted).
void net_log_line(NetLog* log, const char* text) {
  bucket_level(&log->bucket, BUCKET_LOG_LINES, net_clock());
  if (!bucket_take(&log->bucket, 1))
    log->skipped++;
  else if (log->skipped)
    printf("online: %s; %u more not logged\n", text, std::exchange(log->skipped, 0u));
  else
    printf("online: %s\n", text);
}

bool net_split_address(const char* address, char* host, size_t hostSize, char* port, size_t portSize) {
  char buf[256];
  if (snprintf(buf, sizeof buf, "%s", address) >= static_cast<int>(sizeof buf)) return false;
  char* colon = strrchr(buf, ':');
  if (colon) *colon = 0;
  if (snprintf(host, hostSize, "%s", buf) >= static_cast<int>(hostSize)) return false;
  const int len = colon ? snprintf(port, portSize, "%s", colon + 1) : snprintf(port, portSize, "%d", NET_DEFAULT_PORT);
  return len < static_cast<int>(portSize);
}

bool net_msg_is(const uint8_t* m, NetMsg type) {
  const uint32_t len = net_get32(m + 1);
  return m[0] == type && len >= NET_MSGS[type].min && len <= NET_MSGS[type].max;
}

uint32_t net_msg_put(uint8_t* out, NetMsg type, std::initializer_list<uint32_t> fields) {
  const uint32_t len = std::min(NET_MSGS[type].min, 12u);  // the table's: a kind of u32 fields has one length
  out[0] = type;
  net_put32(out + 1, len);
  const uint32_t* f = fields.begin();
  for (uint32_t at = 0; at < len; at += 4) net_put32(out + 5 + at, f < fields.end() ? *f++ : 0);
  return 5 + len;
}

bool net_send(PlatSocket s, NetMsg type, std::initializer_list<uint32_t> fields, uint32_t deadline) {
  uint8_t m[5 + 12];
  return net_send_all(s, m, net_msg_put(m, type, fields), deadline);
}
