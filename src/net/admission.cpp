#include "admission.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Times are kept odd so that 0 means never: t may stand 1 ms past now.
uint32_t age(uint32_t now, uint32_t t) { return now - (t & ~1u); }
bool within(uint32_t now, uint32_t t, uint32_t span) { return t && age(now, t) < span; }

// The whole seconds until the reserve is back at `want`.
uint32_t seconds_until(int32_t reserve, int32_t want) {
  return (static_cast<uint32_t>(std::max(want - reserve, 0)) * NET_RESERVE_RATE + 999) / 1000;
}

// The texts, by code. A drop in a game is "<who>: <why>".
constexpr const char* kHostDropped = "the host dropped this player";
constexpr const char* kGuestDropped = "player 2 dropped the game";
constexpr const char* kBeforeGame = "the host dropped this player before the game began (%s)";
struct ToldText {
  const char* prefix;  // kHostDropped, kGuestDropped, kBeforeGame or null
  const char* text;
};
constexpr ToldText kTold[TOLD_COUNT] = {
    {nullptr, ""},
    {nullptr, "the host runs a different ROM"},
    {nullptr, "the host is in a game with another player"},
    {nullptr, "the host is not taking new players for %u s"},
    {nullptr, "the host is not taking new players from this address for %u s"},
    {nullptr, "another player joined the host first"},
    {nullptr, "the host had too many connections at once; try again in a few seconds"},
    {nullptr, "the host had too many connections from this address at once"},
    {nullptr, "other players were ahead of this one at the host; try again in a few seconds"},
    {nullptr, "the host's player ended the game with this player"},
    {nullptr, "the host's player does not take this player again"},
    {nullptr, "this version of the game cannot catch up, and the line is too slow for the host to wait for its state; "
              "a newer version catches up"},
    {nullptr, "the host's player is reading a message at the game's start; try again in a few seconds"},
    {kBeforeGame, "the host's line is too slow for the game's state"},
    {kBeforeGame, "it did not take the game in time"},
    {kBeforeGame, "the connection failed while the game was sent"},
    {kBeforeGame, "it did not answer the game as a guest does"},
    {kBeforeGame, "it answered before it had the whole game"},
    {kBeforeGame, "it did not confirm the game in time"},
    {kBeforeGame, "the game it got differs from the one sent"},
    {kBeforeGame, "an earlier version of the game, which cannot catch up, on a line the game could not wait for"},
    {kBeforeGame, "a %u ms round trip is too long for the game's state; a nearer host helps"},
    {kBeforeGame, "the connection stopped for %u s while the game was sent"},
    {kHostDropped, "no input came from it for %u s"},
    {kHostDropped, "partner too slow: %u frames in the last %u s"},
    {kHostDropped, "partner sent the input of frame %u where frame %u was due"},
    {kHostDropped, "partner sent the input of frame %u while this side plays frame %u: more than 255 frames ahead"},
    {kHostDropped, "the link held the game below 4 frames a second (%u frames in the last %u s)"},
    {kHostDropped, "the link held the game below 4 frames a second (%u frames in the last %u s); input delay %u would help"},
    {kGuestDropped, "no input came from it for %u s"},
    {kGuestDropped, "partner too slow: %u frames in the last %u s"},
    {kGuestDropped, "partner sent the input of frame %u where frame %u was due"},
    {kGuestDropped, "partner sent the input of frame %u while this side plays frame %u: more than 255 frames ahead"},
    {kGuestDropped, "the link held the game below 4 frames a second (%u frames in the last %u s)"},
    {kGuestDropped, "the link held the game below 4 frames a second (%u frames in the last %u s); input delay %u would help"},
};

// The whole format of a code: the prefix and the text.
void told_format(NetTold code, char* out, size_t size) {
  const ToldText& t = kTold[code];
  if (!t.prefix)
    snprintf(out, size, "%s", t.text);
  else if (t.prefix == kBeforeGame)
    snprintf(out, size, kBeforeGame, t.text);
  else
    snprintf(out, size, "%s: %s", t.prefix, t.text);
}

// A decimal number below 2^32 without leading zeros at text[*i], read past.
bool read_number(const uint8_t* text, uint32_t len, uint32_t* i, uint32_t* out) {
  uint64_t v = 0;
  const uint32_t start = *i;
  while (*i < len && text[*i] >= '0' && text[*i] <= '9' && *i - start < 10) v = v * 10 + (text[(*i)++] - '0');
  if (*i == start || v > 0xFFFFFFFFu || (text[start] == '0' && *i - start > 1)) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Whether text is exactly the format, each %u such a number.
bool matches(const char* format, const uint8_t* text, uint32_t len, NetToldArgs* args) {
  uint32_t nums[3] = {0, 0, 0};
  uint32_t i = 0;
  for (int k = 0;; k++) {
    // The words up to the next number, then the number.
    const char* number = strstr(format, "%u");
    const uint32_t words = static_cast<uint32_t>(number ? number - format : strlen(format));
    if (len - i < words || memcmp(text + i, format, words) != 0) return false;
    i += words;
    if (!number) break;
    if (!read_number(text, len, &i, &nums[std::min(k, 2)])) return false;
    format = number + 2;
  }
  if (i != len) return false;
  *args = {nums[0], nums[1], nums[2]};
  return true;
}

// Whether an entry tells something of its address: seen in the memory, and
// it cost or showed an earlier build in it.
bool tells(const NetPeer& q, uint32_t now) {
  return within(now, q.seen_ms, NET_MEMORY_MS) &&
         (within(now, q.cost_ms, NET_MEMORY_MS) || within(now, q.earlier_ms, NET_MEMORY_MS));
}

// A free entry, else the stalest of those that tell nothing: addresses that
// cost nothing make room among themselves (null: none).
NetPeer* peer_room(NetAdmit* a, uint32_t now) {
  NetPeer* p = nullptr;
  for (NetPeer& q : a->peers) {
    if (!q.seen_ms) return &q;
    if (!tells(q, now) && (!p || age(now, q.seen_ms) > age(now, p->seen_ms))) p = &q;
  }
  return p;
}

NetPeer* find_peer(NetAdmit* a, uint32_t ip) {
  NetPeer* const end = a->peers + NET_PEERS;
  NetPeer* p = std::find_if(a->peers, end, [ip](const NetPeer& q) { return q.seen_ms && q.ip == ip; });
  return p == end ? nullptr : p;
}

// An entry made for the address, or null where none is free of what it tells.
NetPeer* new_peer(NetAdmit* a, uint32_t ip, uint32_t now) {
  NetPeer* p = peer_room(a, now);
  if (!p) return nullptr;
  *p = NetPeer{};
  p->ip = ip;
  return p;
}

}  // namespace

void adm_begin(NetAdmit* a, uint32_t now) {
  *a = NetAdmit{};
  a->reserve = bucket_full(BUCKET_RESERVE, now);
  a->comeback = bucket_full(BUCKET_COMEBACK, now);
}

NetPeer* adm_peer(NetAdmit* a, uint32_t ip, uint32_t now, bool hello) {
  NetPeer* p = find_peer(a, ip);
  if (!p && hello) p = new_peer(a, ip, now);
  if (p && hello) p->seen_ms = now | 1;
  return p;
}

int32_t adm_reserve(NetAdmit* a, uint32_t now) { return bucket_level(&a->reserve, BUCKET_RESERVE, now); }
int32_t adm_spend_waits(NetAdmit* a, uint32_t ms, uint32_t now) { return a->reserve.level = adm_reserve(a, now) - int32_t(ms); }

uint32_t adm_link_wait_ms(int rtt) {
  return 2 * static_cast<uint32_t>(rtt < 0 ? NET_FAR_RTT_MS : std::min(rtt, NET_FAR_RTT_MS)) + 3 * NET_RESEND_MS;
}

namespace {

// Whether an address waits now for what its guests did.
bool under_penalty(const NetPeer* p, uint32_t now) {
  return p && within(now, p->cost_ms, NET_MEMORY_MS) && static_cast<int32_t>(p->wait_until - now) > 0;
}

}  // namespace

bool adm_kept_out(NetAdmit* a, uint32_t ip, uint32_t now) {
  return adm_barred(a, ip) || under_penalty(adm_peer(a, ip, now), now);
}

namespace {

// The entry of an address in the line, or -1.
int in_line(const NetAdmit* a, uint32_t ip, uint32_t now) {
  for (int i = 0; i < NET_LINE; i++)
    if (a->line[i].first_ms && a->line[i].ip == ip && static_cast<int32_t>(a->line[i].until_ms - now) > 0) return i;
  return -1;
}

}  // namespace

namespace {

// Whether the address's place in the line (entry i) was taken within
// NET_LINE_MS of the end of its own last game.
bool straight_back(NetAdmit* a, int i, uint32_t ip, uint32_t now) {
  const NetPeer* p = adm_peer(a, ip, now);
  return p && within(now, p->ended_ms, NET_MEMORY_MS) && a->line[i].first_ms - (p->ended_ms & ~1u) < NET_LINE_MS;
}

}  // namespace

namespace {

// A free entry, else the one that leaves first (the line is longer than
// the places and the questions kept: the oldest has gone by then).
AdmInLine* line_room(NetAdmit* a, uint32_t now) {
  AdmInLine* e = a->line;
  for (AdmInLine& q : a->line) {
    if (!q.first_ms || static_cast<int32_t>(q.until_ms - now) <= 0) return &q;
    if (static_cast<int32_t>(q.until_ms - e->until_ms) < 0) e = &q;
  }
  return e;
}

// The address's entry in the line, a new one at its tail where it is not
// in it (one that leaves now, till its try keeps it).
int line_entry(NetAdmit* a, uint32_t ip, uint32_t now) {
  if (const int i = in_line(a, ip, now); i >= 0) return i;
  adm_line_leave(a, ip);
  AdmInLine* e = line_room(a, now);
  *e = {ip, now | 1, now | 1, now};
  return static_cast<int>(e - a->line);
}

}  // namespace

uint32_t adm_line_try(NetAdmit* a, uint32_t ip, uint32_t now, uint32_t back_ms) {
  if (adm_kept_out(a, ip, now)) return adm_line_leave(a, ip), 0;
  const int i = line_entry(a, ip, now);
  AdmInLine& e = a->line[i];
  const uint32_t until = now + (straight_back(a, i, ip, now) ? 0 : back_ms) + NET_LINE_MS;
  e.last_ms = now | 1;
  if (static_cast<int32_t>(until - e.until_ms) > 0) e.until_ms = until;
  return e.first_ms;
}

bool adm_had_game(NetAdmit* a, uint32_t ip, uint32_t now) {
  const NetPeer* p = adm_peer(a, ip, now);
  return p && within(now, p->ended_ms, NET_MEMORY_MS);
}

void adm_line_keep(NetAdmit* a, uint32_t ip, uint32_t now) {
  const int i = in_line(a, ip, now);
  if (i >= 0 && static_cast<int32_t>(now + NET_LINE_MS - a->line[i].until_ms) > 0) a->line[i].until_ms = now + NET_LINE_MS;
}

uint32_t adm_line_at(const NetAdmit* a, uint32_t ip, uint32_t now) {
  const int i = in_line(a, ip, now);
  return i >= 0 ? a->line[i].first_ms : 0;
}

void adm_line_leave(NetAdmit* a, uint32_t ip) {
  for (AdmInLine& e : a->line)
    if (e.ip == ip) e.first_ms = 0;
}

namespace {

// Whether the game waits for entry e, absent, before one that can be given
// the game no later than waits_until (0: no end): while it may be on its
// way, NET_LINE_MS after its last try, or after the time it was told to come
// back. One told when to come back is not on its way before then: one here
// whose wait is over by then is served, and e is next after it.
bool waited_for(const AdmInLine& e, uint32_t waits_until, uint32_t now) {
  if (static_cast<int32_t>(e.until_ms - now) <= 0) return false;
  const uint32_t its_time = e.until_ms - NET_LINE_MS;
  const bool told = static_cast<int32_t>(its_time - (e.last_ms & ~1u)) > 0;
  return !waits_until || !told || static_cast<int32_t>(its_time - waits_until) <= 0;
}

}  // namespace

bool adm_line_absent_ahead(const NetAdmit* a, uint32_t at, const uint32_t* here, int count, uint32_t now,
                           uint32_t waits_until) {
  for (const AdmInLine& e : a->line)
    if (e.first_ms && adm_line_before(e.first_ms, at) && waited_for(e, waits_until, now) &&
        std::find(here, here + count, e.ip) == here + count)
      return true;
  return false;
}

// Its next turns wait NET_ACT_WAIT_MS for each act in the memory.
void adm_misdone(NetAdmit* a, uint32_t ip, uint32_t now) {
  NetPeer* p = adm_peer(a, ip, now, true);
  if (!p) return;
  if (!within(now, p->cost_ms, NET_MEMORY_MS)) p->acts = 0;
  p->acts = std::min(p->acts + 1, NET_MAX_ACTS);
  p->cost_ms = now | 1;
  p->wait_until = now + p->acts * NET_ACT_WAIT_MS;
  p->told = false;
  adm_line_leave(a, ip);
}

void adm_places_full(NetAdmit* a, uint32_t now) { a->full_ms = now | 1; }

void adm_bar(NetAdmit* a, uint32_t ip) {
  adm_line_leave(a, ip);
  if (adm_barred(a, ip)) return;
  if (a->barred_count == NET_BARRED) std::copy(a->barred + 1, a->barred + NET_BARRED, a->barred), a->barred_count--;
  a->barred[a->barred_count++] = ip;
}
bool adm_barred(const NetAdmit* a, uint32_t ip) { return std::count(a->barred, a->barred + a->barred_count, ip) > 0; }

// What an address's guest showed of its build: the later showing counts.
static bool shown(NetAdmit* a, uint32_t ip, uint32_t now, bool mark, uint32_t NetPeer::*mine, uint32_t NetPeer::*other) {
  NetPeer* p = adm_peer(a, ip, now, mark);
  if (p && mark) p->*mine = now | 1;
  return p && within(now, p->*mine, NET_MEMORY_MS) && (!within(now, p->*other, NET_MEMORY_MS) || age(now, p->*mine) <= age(now, p->*other));
}
bool adm_earlier(NetAdmit* a, uint32_t ip, uint32_t now, bool mark) { return shown(a, ip, now, mark, &NetPeer::earlier_ms, &NetPeer::caught_ms); }
bool adm_caught_up(NetAdmit* a, uint32_t ip, uint32_t now, bool mark) { return shown(a, ip, now, mark, &NetPeer::caught_ms, &NetPeer::earlier_ms); }
void adm_unwaitable(NetAdmit* a, uint32_t ip, uint32_t now) {
  if (NetPeer* p = adm_peer(a, ip, now, true)) p->unwaitable_ms = now | 1;
}

AdmBuild adm_build(NetAdmit* a, uint32_t ip, bool asked, uint32_t now) {
  // A question from an address that last showed an earlier build catches
  // nobody up (another PC behind it may run one), but tells this build.
  if (adm_earlier(a, ip, now)) return asked ? ADM_BUILD_WAITED : ADM_BUILD_EARLIER;
  return asked || adm_caught_up(a, ip, now) ? ADM_BUILD_CATCHES_UP : ADM_BUILD_WAITED;
}

void adm_turned_away_earlier(NetAdmit* a, uint32_t ip, bool shown, AdmBuild came, uint32_t took_ms, uint32_t now) {
  // A full reserve's waits last its 4 s and what comes back while they pass.
  constexpr uint32_t kWaitsLast = NET_RESERVE_MS * NET_RESERVE_RATE / (NET_RESERVE_RATE - 1);
  if (shown) {
    adm_earlier(a, ip, now, true);
    if (took_ms > kWaitsLast) adm_unwaitable(a, ip, now);
  } else if (NetPeer* p = adm_peer(a, ip, now); p && came == ADM_BUILD_EARLIER) {
    p->earlier_ms = 0;  // what another connection of the address showed since this one came stands
  }
}

void adm_place_ended(NetAdmit* a, uint32_t ip, uint32_t ms, uint32_t now) {
  NetPeer* p = adm_peer(a, ip, now, true);
  if (!p) return;
  if (!within(now, p->held_ms, NET_SHARE_MS)) p->held = 0, p->held_ms = now | 1;
  p->held += ms;
}

uint32_t adm_places_held(NetAdmit* a, uint32_t ip, uint32_t now) {
  const NetPeer* p = adm_peer(a, ip, now);
  return p && within(now, p->held_ms, NET_SHARE_MS) ? p->held : 0;
}

NetHello adm_hello(const uint8_t* h, int len, bool ended, uint32_t rom_crc, bool late) {
  if (len >= 5 && (h[0] != 1 || net_get32(h + 1) != 12)) return HELLO_NOT_THIS_GAME;
  if (len > 5 && memcmp(h + 5, NET_MAGIC, std::min(len - 5, 8)) != 0) return HELLO_NOT_THIS_GAME;
  if (len >= 17) return net_get32(h + 13) == rom_crc ? HELLO_GOOD : HELLO_DIFFERENT_ROM;
  if (ended) return HELLO_NOT_THIS_GAME;
  return late ? HELLO_LATE : HELLO_INCOMPLETE;
}

void net_told_text(NetTold code, NetToldArgs args, char* out, size_t size) {
  char format[200];
  told_format(code < TOLD_COUNT ? code : TOLD_NOTHING, format, sizeof format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(out, size, format, args.a, args.b, args.c);
#pragma GCC diagnostic pop
}

NetTold net_told_read(const uint8_t* p, uint32_t len, NetToldArgs* args) {
  for (int code = TOLD_NOTHING + 1; code < TOLD_COUNT; code++) {
    char format[200];
    told_format(static_cast<NetTold>(code), format, sizeof format);
    if (matches(format, p, len, args)) return static_cast<NetTold>(code);
  }
  *args = {0, 0, 0};
  return TOLD_NOTHING;
}

NetTold net_told_drop(bool by_host, NetTold host_kind) {
  if (by_host) return host_kind;
  return static_cast<NetTold>(host_kind - TOLD_HOST_SILENT + TOLD_GUEST_SILENT);
}

namespace {

// What a turn's situation is, as adm_turn measures it.
enum AdmTurnFact : uint8_t {
  ADM_TURN_BARRED = 1,      // the host's player does not take the address again
  ADM_TURN_PENALTY = 2,     // its address waits for what its guests did (adm_misdone)
  ADM_TURN_UNWAITABLE = 4,  // an earlier build (ADM_BUILD_EARLIER), its address's line one the waits ran
                            // out for in the memory
  ADM_TURN_SENDS = 8,       // NET_SENDS_PER_ADDR states on their way to its address
  ADM_TURN_PAID = 16,       // the game does not wait for it, or the reserve holds what the waits need
  ADM_TURN_UNHELD = 32,     // it needs no more than a turn's worth: not an earlier build
  ADM_TURN_EARLY = 64,      // its hello is less than NET_TURN_WAIT_MS old
  ADM_TURN_BACK = 128,      // the reserve's debt is paid by NET_TURN_LAST_MS after its hello
};
// The number a refusal carries, in whole seconds.
enum AdmTurnSeconds : uint8_t {
  ADM_SECONDS_NONE,
  ADM_SECONDS_PENALTY,    // until its address's wait is over
  ADM_SECONDS_FORGOTTEN,  // until the host forgets the earlier build or the line too slow for it
  ADM_SECONDS_RESERVE,    // until the reserve holds what the waits for an earlier build need, all of it
};
// What the log says of it.
enum AdmTurnLog : uint8_t {
  ADM_LOG_NOTHING,
  ADM_LOG_EVERY,           // the reason, each time
  ADM_LOG_ONCE_A_PENALTY,  // the reason, once for each wait of the address
  ADM_LOG_ONCE_SHORT,      // the reason, once for each time the reserve runs short
  ADM_LOG_SHORT_OVER,      // nothing, and the reserve is no longer short
};
struct AdmTurnRule {
  uint8_t when;  // the AdmTurnFact the row is for (0: every situation)
  AdmTurnKind kind;
  NetTold told;
  AdmTurnSeconds seconds;
  const char* reason;
  AdmTurnLog log;
  bool unheld, gone;
};

// First match wins. No row spends the reserve or charges an address: the
// game's waits are paid as they pass (adm_spend_waits).
constexpr AdmTurnRule kTurnRules[] = {
    // Barred by the host's player.
    {ADM_TURN_BARRED, TURN_REFUSE, TOLD_NOT_AGAIN, ADM_SECONDS_NONE,
     "the host's player does not take this address again", ADM_LOG_EVERY, false, false},
    // Its address waits for what its guests did.
    {ADM_TURN_PENALTY, TURN_REFUSE, TOLD_ADDRESS_WAITS, ADM_SECONDS_PENALTY,
     "its guests did what no guest of the game does", ADM_LOG_ONCE_A_PENALTY, false, false},
    // An earlier build on a line the waits cannot pay for would be waited
    // for and turned away again: the address is not taken while the host
    // remembers both, told in words every earlier build's guest knows, and
    // leaves the line. A guest that asked the catch-up question is none of
    // that (adm_build): the earlier build's penalty is not its.
    {ADM_TURN_UNWAITABLE, TURN_REFUSE, TOLD_ADDRESS_WAITS, ADM_SECONDS_FORGOTTEN,
     "an earlier version on a line too slow to wait for", ADM_LOG_EVERY, false, true},
    // Its address has its share of the states on their way.
    {ADM_TURN_SENDS, TURN_REFUSE, TOLD_ADDRESS_CONNECTIONS, ADM_SECONDS_NONE, "too many connections at once",
     ADM_LOG_EVERY, false, false},
    // Its state goes at once, and the game is its once the reserve has its
    // visit (adm_may_visit), within its own wait: a debt does not eat the
    // time a slow line needs for the state.
    {ADM_TURN_PAID, TURN_GO, TOLD_NOTHING, ADM_SECONDS_NONE, nullptr, ADM_LOG_SHORT_OVER, false, false},
    // Short of the waits, one not known to run an earlier build is not
    // waited for: what it says once it has its state decides whether it
    // catches up.
    {ADM_TURN_UNHELD, TURN_GO, TOLD_NOTHING, ADM_SECONDS_NONE, nullptr, ADM_LOG_SHORT_OVER, true, false},
    // One the game must wait for waits on through its own wait, and in a
    // debt while the reserve is back by NET_TURN_LAST_MS.
    {ADM_TURN_EARLY, TURN_WAIT, TOLD_NOTHING, ADM_SECONDS_NONE, nullptr, ADM_LOG_NOTHING, false, false},
    {ADM_TURN_BACK, TURN_WAIT, TOLD_NOTHING, ADM_SECONDS_NONE, nullptr, ADM_LOG_NOTHING, false, false},
    // Else it is told when the reserve has what the waits for it need (one
    // that comes here is waited for, and needs more than a turn's worth).
    {0, TURN_REFUSE, TOLD_SHORT_OF_TIME, ADM_SECONDS_RESERVE, "the host is short of time for new guests",
     ADM_LOG_ONCE_SHORT, false, false},
};

const AdmTurnRule& turn_rule(uint8_t facts) {
  for (const AdmTurnRule& r : kTurnRules)
    if ((facts & r.when) == r.when) return r;
  return kTurnRules[std::size(kTurnRules) - 1];
}

// The earlier-build rule of a turn, decided here alone from the build the
// connection came as: an earlier build needs all of the reserve for the
// waits, and is refused at once where its address's line is one they ran
// out for; one waited for needs a turn's worth, and goes unheld short of
// that; one that catches up needs nothing. By AdmBuild:
constexpr int32_t kWaitsNeed[] = {INT32_MIN, NET_TURN_MS, BUCKET_RESERVE.cap};

uint8_t turn_facts(NetAdmit* a, const NetPeer* p, const AdmWaiting& w, int32_t reserve, uint32_t now) {
  const uint32_t waited = now - w.hello_ms;
  const uint32_t back = static_cast<uint32_t>(std::max(-reserve, 0)) * NET_RESERVE_RATE;
  const bool barred = adm_barred(a, w.ip), penalty = under_penalty(p, now);
  const bool earlier = w.build == ADM_BUILD_EARLIER;
  const bool unwaitable = earlier && p && within(now, p->unwaitable_ms, NET_MEMORY_MS);
  const bool sends = w.sending_to_addr >= NET_SENDS_PER_ADDR;
  const bool paid = reserve >= kWaitsNeed[w.build];
  const bool early = waited < NET_TURN_WAIT_MS, back_in_time = waited + back < NET_TURN_LAST_MS;
  return static_cast<uint8_t>(ADM_TURN_BARRED * barred | ADM_TURN_PENALTY * penalty |
                              ADM_TURN_UNWAITABLE * unwaitable | ADM_TURN_SENDS * sends | ADM_TURN_PAID * paid |
                              ADM_TURN_UNHELD * !earlier | ADM_TURN_EARLY * early | ADM_TURN_BACK * back_in_time);
}

uint32_t turn_seconds(AdmTurnSeconds how, const NetPeer* p, int32_t reserve, uint32_t now) {
  switch (how) {
    case ADM_SECONDS_PENALTY:
      return (p->wait_until - now + 999) / 1000;
    case ADM_SECONDS_FORGOTTEN:
      return (NET_MEMORY_MS - std::max(age(now, p->earlier_ms), age(now, p->unwaitable_ms)) + 999) / 1000;
    case ADM_SECONDS_RESERVE:
      return seconds_until(reserve, BUCKET_RESERVE.cap);
    case ADM_SECONDS_NONE:
      break;
  }
  return 0;
}

// The log's reason, said once where the row says so.
const char* turn_logged(NetAdmit* a, NetPeer* p, const AdmTurnRule& r) {
  switch (r.log) {
    case ADM_LOG_EVERY:
      return r.reason;
    case ADM_LOG_ONCE_A_PENALTY:
      return std::exchange(p->told, true) ? nullptr : r.reason;
    case ADM_LOG_ONCE_SHORT:
      return std::exchange(a->short_told, true) ? nullptr : r.reason;
    case ADM_LOG_SHORT_OVER:
      a->short_told = false;
      break;
    case ADM_LOG_NOTHING:
      break;
  }
  return nullptr;
}

}  // namespace

AdmTurn adm_turn(NetAdmit* a, const AdmWaiting& w, uint32_t now) {
  NetPeer* peer = adm_peer(a, w.ip, now);
  const int32_t reserve = adm_reserve(a, now);
  const AdmTurnRule& r = turn_rule(turn_facts(a, peer, w, reserve, now));
  return {r.kind, r.told, turn_seconds(r.seconds, peer, reserve, now), turn_logged(a, peer, r), r.unheld, r.gone};
}

namespace {

// Whether the address is back from its own silence: a game of its ended,
// within the memory, in its newcomer let go for its silence.
bool back_from_silence(const NetPeer* p, uint32_t now) { return p && within(now, p->owed_ms, NET_MEMORY_MS); }

// What an address's next game has back from its own silence: what it is
// owed, as far as the shared pool holds it.
uint32_t credit_of(NetAdmit* a, const NetPeer* p, uint32_t now) {
  if (!back_from_silence(p, now)) return 0;
  return std::min(p->owed, static_cast<uint32_t>(std::max(bucket_level(&a->comeback, BUCKET_COMEBACK, now), 0)));
}

// The reserve a newcomer of the address has: the host's, and its credit.
int32_t visit_reserve(NetAdmit* a, uint32_t ip, uint32_t now) {
  return adm_reserve(a, now) + static_cast<int32_t>(credit_of(a, find_peer(a, ip), now));
}

}  // namespace

bool adm_may_visit(NetAdmit* a, uint32_t ip, uint32_t hello_ms, uint32_t now) {
  const int32_t reserve = visit_reserve(a, ip, now);
  return reserve >= static_cast<int32_t>(NET_TURN_MS) || (now - hello_ms >= NET_TURN_WAIT_MS && reserve >= 0);
}

uint32_t adm_visit_in_ms(NetAdmit* a, uint32_t ip, uint32_t hello_ms, uint32_t now) {
  const int32_t reserve = visit_reserve(a, ip, now);
  const uint32_t debt = static_cast<uint32_t>(std::max(-reserve, 0)) * NET_RESERVE_RATE;
  const uint32_t turn = static_cast<uint32_t>(int32_t(NET_TURN_MS) - reserve) * NET_RESERVE_RATE;
  const uint32_t waited = now - hello_ms, aged = waited < NET_TURN_WAIT_MS ? NET_TURN_WAIT_MS - waited : 0;
  return std::min(std::max(debt, aged), turn);
}

bool adm_visits_by(NetAdmit* a, uint32_t ip, uint32_t hello_ms, uint32_t by, uint32_t now) {
  return static_cast<int32_t>(by - (now + adm_visit_in_ms(a, ip, hello_ms, now))) >= 0;
}

uint32_t adm_debt_seconds(NetAdmit* a, uint32_t now) { return std::max(seconds_until(adm_reserve(a, now), 0), 1u); }

uint32_t adm_state_by(uint32_t came_ms) { return came_ms + NET_STATE_WAIT_MS - NET_JOINED_MARGIN_MS; }

bool adm_on_pace(uint32_t came_ms, uint32_t out_ms, uint32_t acked, uint32_t acked_ms, uint32_t len, uint32_t now,
                 bool catches_up) {
  if (acked >= len) return true;
  // Its side stopped taking it.
  if (now - acked_ms >= NET_STALLED_MS) return false;
  uint32_t window = adm_state_by(came_ms) - out_ms, age = now - out_ms;
  // One the game does not wait for then runs the frames since at four times the game's pace, and says so.
  if (catches_up) window = static_cast<int32_t>(window) > int32_t(NET_CONFIRM_MS) ? (window - NET_CONFIRM_MS) * 4 / 5 : 0;
  if (static_cast<int32_t>(window) <= 0) return false;
  // Too early to tell.
  if (uint64_t(age) * 4 < window) return true;
  if (acked == 0) return false;
  return uint64_t(age) * len / acked <= window;
}

uint32_t adm_round_trips_ms(uint32_t bytes, int rtt) {
  if (rtt <= 0) return 0;
  constexpr uint32_t kStart = 10 * 1448, kMost = 65536;
  uint32_t rounds = 1, window = kStart;
  for (uint64_t sent = kStart; sent < bytes; sent += window) rounds++, window = std::min(window * 2, kMost);
  return rounds * static_cast<uint32_t>(rtt);
}

NetTold adm_late_state(uint32_t acked_ms, uint32_t now, const AdmStateWay& way, NetToldArgs* args) {
  NetToldArgs said{0, 0, 0};
  NetTold why = TOLD_LINE_TOO_SLOW;
  // A cut the line came back from; one still on can't be told from a side
  // that stopped reading.
  const uint32_t cut = std::max<uint32_t>(NET_CUT_MS, 2 * static_cast<uint32_t>(std::max(way.rtt_ms, 0)) + 1000);
  if (now - acked_ms >= NET_STALLED_MS)
    why = TOLD_NOT_TAKEN;
  else if (way.still_ms >= cut)
    why = TOLD_CUT, said.a = way.still_ms / 1000;
  else if (way.rtt_ms > 0 && uint64_t(adm_round_trips_ms(way.acked, way.rtt_ms)) * 2 >= way.took_ms)
    why = TOLD_ROUND_TRIP, said.a = static_cast<uint32_t>(way.rtt_ms);
  if (args) *args = said;
  return why;
}

namespace {

// The first of the places before `upto` that is so (-1: none).
template <class Is>
int first_place(const AdmPlace* places, int upto, Is is) {
  const AdmPlace* p = std::find_if(places, places + upto, is);
  return p == places + upto ? -1 : static_cast<int>(p - places);
}

int places_of(const AdmPlace* places, int count, uint32_t ip) {
  return static_cast<int>(std::count_if(places, places + count, [ip](const AdmPlace& p) { return p.ip == ip; }));
}

// The best of the places before `upto` that are so, the first of equals,
// where one better than `best` (-1: none) must be found.
template <class Is, class Better>
int best_place(const AdmPlace* places, int upto, int best, Is is, Better better) {
  for (int i = 0; i < upto; i++)
    if (is(places[i]) && (best < 0 || better(places[i], places[best]))) best = i;
  return best;
}

// Of an address that holds several places whose hello is still on its way:
// its oldest of those before `upto` (-1: none).
int oldest_of_the_most_unread(const AdmPlace* places, int count, int upto) {
  auto held = [&](const AdmPlace& p) { return places_of(places, count, p.ip); };
  auto unread = [&](const AdmPlace& p) { return !p.hello_done && held(p) > 1; };
  return best_place(places, upto, -1, unread, [&](const AdmPlace& x, const AdmPlace& y) { return held(x) > held(y); });
}

// Of the good hellos, one out of the line, else the one last in it, if
// behind the newcomer's place (-1: none).
int last_in_line(const AdmPlace* places, int upto, uint32_t mine) {
  auto behind = [mine](const AdmPlace& p) { return p.hello_done && adm_line_before(mine, p.line_at); };
  auto later = [](const AdmPlace& x, const AdmPlace& y) { return adm_line_before(y.line_at, x.line_at); };
  return best_place(places, upto, -1, behind, later);
}

// The slowest state that will not reach its guest in time at its pace, else
// the longest idle (a guest of this build confirms a state it has within
// NET_CONFIRM_MS), if longer idle than it (-1: none).
int slowest_or_idlest(const AdmPlace* places, int upto, uint32_t now) {
  auto late = [now](const AdmPlace& p) {
    return p.sending && !p.delivered && !adm_on_pace(p.came_ms, p.out_ms, p.acked, p.acked_ms, p.out_len, now);
  };
  auto pace = [now](const AdmPlace& p) { return uint64_t(p.acked) * 1000 / std::max(now - p.out_ms, 1u); };
  const int slowest = best_place(places, upto, -1, late,
                                 [&](const AdmPlace& x, const AdmPlace& y) { return pace(x) < pace(y); });
  auto idle = [now](const AdmPlace& p) { return p.idle && now - p.acked_ms >= NET_CONFIRM_MS; };
  auto idler = [now](const AdmPlace& x, const AdmPlace& y) { return now - x.acked_ms > now - y.acked_ms; };
  return best_place(places, upto, slowest, idle, idler);
}

// The oldest place of an address whose places held the host more than the
// newcomer's, by a guest's whole wait (-1: none).
int oldest_of_more_than_a_share(const AdmPlace* places, int upto, uint32_t mine_held) {
  auto more = [mine_held](const AdmPlace& p) { return p.held > mine_held + uint32_t(NET_STATE_WAIT_MS); };
  auto older = [](const AdmPlace& x, const AdmPlace& y) { return static_cast<int32_t>(x.came_ms - y.came_ms) < 0; };
  return best_place(places, upto, -1, more, older);
}

// A new connection when every place is held, as the places' table reads it.
struct AdmComer {
  const AdmPlace* places;
  int count, upto;  // the places; those before upto may go
  uint32_t ip, mine, now, mine_held;
  bool catches_up;
};
constexpr int kRefused = -2;  // a row's pick: the connection is refused, no row after it is read

int most_unread(const AdmComer& c) { return oldest_of_the_most_unread(c.places, c.count, c.upto); }
// A hello that has not come whole in time (an honest one is whole in a round trip).
int late_hello(const AdmComer& c) {
  const uint32_t now = c.now;
  return first_place(c.places, c.upto,
                     [now](const AdmPlace& p) { return !p.hello_done && now - p.hello_ms >= NET_HELLO_GIVE_UP_MS; });
}
// A guest that catches up costs the game nothing: the oldest that would hold
// it, and has not had the whole state, makes room for it.
int held_for_one_that_catches_up(const AdmComer& c) {
  return c.catches_up ? first_place(c.places, c.upto, [](const AdmPlace& p) { return !p.catch_up && !p.delivered; })
                      : -1;
}
int behind_in_line(const AdmComer& c) { return last_in_line(c.places, c.upto, c.mine); }
int its_address_holds_one(const AdmComer& c) { return places_of(c.places, c.count, c.ip) > 0 ? kRefused : -1; }
int too_slow_or_idle(const AdmComer& c) { return slowest_or_idlest(c.places, c.upto, c.now); }
int more_than_a_share(const AdmComer& c) { return oldest_of_more_than_a_share(c.places, c.upto, c.mine_held); }

// Which place a new connection takes when every place is held: the pick of
// the first row that has one. None: it is refused.
constexpr int (*kPlaceRules[])(const AdmComer&) = {
    most_unread,                   // 1. several hellos of one address on their way: its oldest
    late_hello,                    // 2. a hello not whole in NET_HELLO_GIVE_UP_MS
    held_for_one_that_catches_up,  // 3. for one that catches up: one the game would wait for
    behind_in_line,                // 4. a good hello behind the newcomer's address in the line
    its_address_holds_one,         // 5. its address holds a place already: refused
    too_slow_or_idle,              // 6. a state too slow for its wait, else a guest idle
    more_than_a_share,             // 7. an address that held more than its share
};

}  // namespace

int adm_victim(const AdmPlace* places, int count, int before, uint32_t ip, uint32_t mine, uint32_t now,
               bool catches_up, uint32_t mine_held) {
  const AdmComer c{places, count, std::clamp(before, 0, count), ip, mine, now, mine_held, catches_up};
  for (auto pick : kPlaceRules)
    if (const int v = pick(c); v != -1) return v == kRefused ? -1 : v;
  return -1;
}

namespace {

// First match wins. Nothing here is charged to an address (adm_settle).
constexpr AdmPartnerRule kPartnerRules[] = {
    // A newcomer that leaves pays what its stay held the game beyond its link.
    {ADM_NEWCOMER | ADM_LEFT, 0, false, NET_DROP_OTHER, ADM_WORDS_NONE, ADM_PAY_HELD},
    // A partner that leaves pays nothing.
    {ADM_LEFT, 0, false, NET_DROP_OTHER, ADM_WORDS_NONE, ADM_PAY_NOTHING},
    // A newcomer of an address back from its own silence, silent past its link's wait, the reserve
    // spent: let go, its link's wait paid too, as any newcomer's was before the comeback.
    {ADM_NEWCOMER | ADM_SILENT | ADM_SPENT | ADM_AGAIN, 0, true, NET_DROP_SILENT, ADM_WORDS_NEWCOMER, ADM_PAY_ROUND},
    // A newcomer silent past its link's wait, the reserve spent: let go, nothing of its link's wait paid.
    {ADM_NEWCOMER | ADM_SILENT | ADM_SPENT, 0, true, NET_DROP_SILENT, ADM_WORDS_NEWCOMER, ADM_PAY_NOTHING},
    // A newcomer below the floor, the reserve spent: let go, the round it was given paid too.
    {ADM_NEWCOMER | ADM_SLOW | ADM_SPENT, 0, true, NET_DROP_SLOW, ADM_WORDS_FLOOR_SO_FAR, ADM_PAY_ROUND},
    // A partner past its first frames silent 12 s: let go.
    {ADM_LONG_SILENT, ADM_NEWCOMER, true, NET_DROP_SILENT, ADM_WORDS_SILENT, ADM_PAY_NOTHING},
    // Anyone below the floor over 20 s: let go.
    {ADM_FLOOR, 0, true, NET_DROP_SLOW, ADM_WORDS_FLOOR, ADM_PAY_NOTHING},
    // Anything else plays on (a silent or slow newcomer paid from the reserve as it passes).
    {0, 0, false, NET_DROP_OTHER, ADM_WORDS_NONE, ADM_PAY_NOTHING},
};

}  // namespace

const AdmPartnerRule& adm_partner_rule(uint8_t facts) {
  for (const AdmPartnerRule& r : kPartnerRules)
    if ((facts & r.all_of) == r.all_of && !(facts & r.none_of)) return r;
  return kPartnerRules[std::size(kPartnerRules) - 1];
}

AdmSettled adm_settle(NetAdmit* a, const AdmVisit& v, uint32_t now) {
  // Only an input no guest sends counts against an address: a silence, a
  // pace below the floor, a leave, however early, are what a lid, a cut or
  // a far link do, and what they cost the host the reserve paid.
  const AdmSettled r{!v.left && v.kind == NET_DROP_OTHER};
  if (r.charged) return adm_misdone(a, v.ip, now), r;
  // Its game over, its next try stands behind every one before it.
  adm_line_leave(a, v.ip);
  NetPeer* p = adm_peer(a, v.ip, now, true);
  if (!p) return r;
  p->ended_ms = now | 1;
  // Once for each interruption: an address back from its own silence in
  // the memory is owed nothing for the next; any other end owes nothing.
  const bool silence = !v.left && v.kind == NET_DROP_SILENT;
  p->owed = 0;
  if (silence && !back_from_silence(p, now)) p->owed = std::min(v.paid, NET_RESERVE_MS), p->owed_ms = now | 1;
  return r;
}

AdmComeback adm_comeback(NetAdmit* a, uint32_t ip, uint32_t now) {
  const NetPeer* p = adm_peer(a, ip, now);
  return {credit_of(a, p, now), back_from_silence(p, now)};
}

void adm_spend_comeback(NetAdmit* a, uint32_t ms, uint32_t now) {
  a->comeback.level = bucket_level(&a->comeback, BUCKET_COMEBACK, now) - static_cast<int32_t>(ms);
}

const char* net_told_reason(NetTold code) { return kTold[code < TOLD_COUNT ? code : TOLD_NOTHING].text; }

void net_told_reason_text(NetTold code, NetToldArgs args, char* out, size_t size) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(out, size, net_told_reason(code), args.a, args.b, args.c);
#pragma GCC diagnostic pop
}
