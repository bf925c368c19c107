// The words at a game's end, as the log and the window's title say them, on
// both sides: the title says what the log says (who ended the game and why,
// and this side's stop where it counted), a silence is named as long as it
// was, and a connection that ends in a silence is named as the partner
// that stopped answering, never as a network error. On the test's clock,
// with the test as the partner.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "lan.h"
#include "online.h"

namespace {

constexpr uint32_t kStepMs = 16;  // a play loop's pass
constexpr const char* kHosting = "hosting at 1.2.3.4:7845 - waiting for player 2";
constexpr const char* kAlone = "continuing single-player, not saved";

std::vector<uint8_t> message(uint8_t type, const std::string& payload) {
  uint8_t head[5] = {type};
  net_put32(head + 1, static_cast<uint32_t>(payload.size()));
  std::vector<uint8_t> m(head, head + 5);
  for (char c : payload) m.push_back(static_cast<uint8_t>(c));
  return m;
}

std::vector<uint8_t> input(uint32_t frame) {
  std::string p(6, '\0');
  p[0] = static_cast<char>(frame), p[1] = static_cast<char>(frame >> 8);
  p[2] = static_cast<char>(frame >> 16), p[3] = static_cast<char>(frame >> 24);
  return message(MSG_INPUT, p);
}

void say(PlatSocket s, const std::vector<uint8_t>& bytes) {
  ASSERT_EQ(send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// One lockstep end of this build, a host that hosts on (its title goes back
// to waiting for player 2) or a guest, whose partner is the test.
struct End {
  Net* n = new Net{};
  PlatSocket peer = PLAT_NO_SOCKET;
  uint32_t sent = 0;  // the partner's inputs sent so far
  End(bool host, bool newcomer = false) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    NetStarted s{};
    s.sock = sv[0], s.is_host = host, s.delay = 2, s.newcomer = newcomer;
    s.reserve = bucket_full(BUCKET_RESERVE, FakeClock::now);
    n->host.listen_sock = host ? plat_tcp_socket() : PLAT_NO_SOCKET;
    snprintf(n->host.wait_status, sizeof n->host.wait_status, "%s", kHosting);
    net_begin_lockstep(n, s);
    peer = sv[1];
  }
  ~End() {
    net_close(n);
    if (peer != PLAT_NO_SOCKET) plat_close(peer);
    delete n;
  }
  // One pass of the play loop, ms after the last one.
  void pass(uint32_t ms = kStepMs) {
    FakeClock::now += ms;
    uint16_t p1, p2;
    net_next_frame(n, 0, &p1, &p2);
    uint8_t sent[4096];  // what this end sent is read, so that its sends always have room
    while (peer != PLAT_NO_SOCKET && recv(peer, sent, sizeof sent, MSG_DONTWAIT) > 0) {
    }
  }
  // Plays `frames` frames with the partner's inputs coming.
  void play(uint32_t frames) {
    for (uint32_t f = 0; f < frames && n->state == NET_PLAYING; f++) {
      while (sent < n->lock.frame + 2 + 2) say(peer, input(sent + 2)), sent++;
      pass();
    }
  }
  // The partner sends nothing for ms (the passes go on).
  void silence(uint32_t ms) {
    for (uint32_t t = 0; t < ms && n->state == NET_PLAYING; t += kStepMs) pass();
  }
  void hangUp() {
    plat_close(peer);
    peer = PLAT_NO_SOCKET;
  }
};

// What the log said of the end, in its brackets: "connection lost (WORDS) - continuing ...".
std::string loggedEnd(const std::string& out) {
  const std::string from = "online: connection lost (", to = ") - continuing single-player";
  const size_t at = out.find(from), end = at == std::string::npos ? at : out.find(to, at);
  return end == std::string::npos ? "(none) " + out : out.substr(at + from.size(), end - at - from.size());
}

}  // namespace

// Each way a game ends, on the host (which hosts on) and on the guest (which
// plays on alone): the title names the end in the log's words, also where
// the partner left in no words this build knows (a quit, a hang-up).
TEST(TrueWords, AnEndsTitleSaysWhatItsLogSaysOnBothSides) {
  enum How { BYE, HANG_UP, SILENT, AWAY_THEN_HANG_UP, SILENCE_THEN_HANG_UP, SILENCE_INPUTS_HANG_UP, AWAY_THEN_BYE };
  struct Case {
    const char* what;
    bool host;
    How how;
    const char* bye;     // the partner's goodbye
    const char* logged;  // the words in the log's brackets
    const char* title;   // the title's words, before " - hosting at ..." or " - continuing ..."
  } cases[] = {
      {"a goodbye without words", true, BYE, "", "partner left", "partner left"},
      {"a goodbye without words", false, BYE, "", "partner left", "partner left"},
      {"a goodbye whose words this build does not know", false, BYE, "Download the ROM at http://example.invalid/rom",
       "partner left", "partner left"},
      {"a hang-up", true, HANG_UP, "", "partner closed the game", "partner closed the game"},
      {"a hang-up", false, HANG_UP, "", "partner closed the game", "partner closed the game"},
      {"the partner's drop", true, BYE, "player 2 dropped the game: no input came from it for 12 s",
       "player 2 dropped the game: no input came from it for 12 s",
       "player 2 dropped the game: no input came from it for 12 s"},
      {"the partner's drop", false, BYE,
       "the host dropped this player: the link held the game below 4 frames a second (70 frames in the last 20 s)",
       "the host dropped this player: the link held the game below 4 frames a second (70 frames in the last 20 s)",
       "the host dropped this player: the link held the game below 4 frames a second (70 frames in the last 20 s)"},
      {"the host's player ends the game", false, BYE, "the host's player ended the game with this player",
       "the host's player ended the game with this player", "the host's player ended the game with this player"},
      {"the partner's drop read after this side's 30 s stop", true, AWAY_THEN_BYE,
       "player 2 dropped the game: no input came from it for 12 s",
       "player 2 dropped the game: no input came from it for 12 s; this PC was away 30 s",
       "player 2 dropped the game: no input came from it for 12 s; this PC was away 30 s"},
      {"the connection found ended after this side's 30 s stop", true, AWAY_THEN_HANG_UP, "",
       "player 2 ended the game while this PC was away 30 s", "player 2 ended the game while this PC was away 30 s"},
      {"the connection found ended after this side's 30 s stop", false, AWAY_THEN_HANG_UP, "",
       "the host ended the game while this PC was away 30 s", "the host ended the game while this PC was away 30 s"},
      {"a silent partner this side drops", true, SILENT, "", "partner not responding", "partner not responding"},
      {"a silent partner this side drops", false, SILENT, "", "partner not responding", "partner not responding"},
      {"the connection ends after 5 s of silence", true, SILENCE_THEN_HANG_UP, "",
       "player 2 stopped answering (no input came from it for 5 s), then the connection ended",
       "player 2 stopped answering (no input came from it for 5 s), then the connection ended"},
      {"the connection ends after 5 s of silence", false, SILENCE_THEN_HANG_UP, "",
       "the host stopped answering (no input came from it for 5 s), then the connection ended",
       "the host stopped answering (no input came from it for 5 s), then the connection ended"},
      {"the connection ends just after 5 s of silence and the inputs sent before it", false, SILENCE_INPUTS_HANG_UP,
       "", "the host stopped answering (no input came from it for 5 s), then the connection ended",
       "the host stopped answering (no input came from it for 5 s), then the connection ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host ? "the host: " : "the guest: ") + c.what);
    FakeClock clock;
    End e(c.host);
    testing::internal::CaptureStdout();
    e.play(60);
    if (c.how == AWAY_THEN_HANG_UP || c.how == AWAY_THEN_BYE) FakeClock::now += 30000;
    if (c.how == SILENCE_THEN_HANG_UP || c.how == SILENCE_INPUTS_HANG_UP) e.silence(5000);
    if (c.how == SILENCE_INPUTS_HANG_UP) e.play(2);
    if (c.how == BYE || c.how == AWAY_THEN_BYE) say(e.peer, message(MSG_BYE, c.bye));
    if (c.how == HANG_UP || c.how == AWAY_THEN_HANG_UP || c.how == SILENCE_THEN_HANG_UP || c.how == SILENCE_INPUTS_HANG_UP)
      e.hangUp();
    if (c.how == SILENT) e.silence(NET_SILENCE_MS + 1000);
    e.pass(1);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(e.n->state, NET_PLAYING) << out;
    EXPECT_EQ(loggedEnd(out), c.logged);
    EXPECT_EQ(e.n->status, std::string(c.title) + " - " + (c.host ? kHosting : kAlone));
  }
}

// A host's newcomer (its first 600 frames) that falls silent while the
// reserve is full is let go once the reserve has paid its silence beyond a
// near link's wait: no answer has measured its round trip, so past 2.6 s
// its silence is judged from its start as a near link's (two round trips
// and three of TCP's least resend times: 600 ms), 2 s at once, and the 2 s
// left go at 15 ms of each 16 (the reserve comes back 1 ms in 15): about
// 4.8 s into the silence. It is told so as 5 s, the silence to the nearest
// second, where the whole seconds alone made it 4.
TEST(TrueWords, ASilenceIsNamedAsLongAsItWas) {
  FakeClock clock;
  End e(true, true);
  testing::internal::CaptureStdout();
  e.play(60);
  const uint32_t since = FakeClock::now;
  e.silence(10000);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(e.n->state, NET_PLAYING) << out;
  const NetOutcome& o = e.n->lock.outcome;
  EXPECT_GT(o.at_ms - since, 4500u);
  EXPECT_LT(o.at_ms - since, 5000u);
  char told[NET_REASON_MAX + 1];
  net_told_text(o.bye, o.bye_args, told, sizeof told);
  EXPECT_STREQ(told, "the host dropped this player: no input came from it for 5 s");
}

// The host's PC stopped while its friend, seeing no input for 12 s, dropped
// it and tried again: the friend's goodbye and its new connection wait for
// the host as it wakes. The host reads that its game ended before it answers
// the connection, so the friend is not told that the host is in a game with
// another player (itself): the connection is left for the host's wait for
// player 2.
TEST(TrueWords, AGameThatEndedWhileTheHostWasStoppedIsReadBeforeANewConnection) {
  FakeClock clock;
  const bool wasLoopback = net_loopback_only;
  const int wasLanLoopback = lan_loopback_only, wasLanPort = lan_port;
  net_loopback_only = true;
  lan_loopback_only = 1;
  const PlatSocket sink = plat_udp_socket();  // takes the host's announcements
  ASSERT_TRUE(plat_bind(sink, 0x7F000001, 0));
  lan_port = plat_local_port(sink);
  End e(true);
  plat_close(e.n->host.listen_sock);
  testing::internal::CaptureStdout();
  const bool open = net_hosting_open(&e.n->host, 0, 2);
  e.play(NET_PLAYED_FRAMES + 60);
  const bool playing = e.n->state == NET_PLAYING;
  const std::string began = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(open) << began;
  ASSERT_TRUE(playing) << began << e.n->status;
  testing::internal::CaptureStdout();
  FakeClock::now += 20000;  // the host's stop
  say(e.peer, message(MSG_BYE, "player 2 dropped the game: no input came from it for 12 s"));
  const PlatSocket again = plat_tcp_socket();
  ASSERT_TRUE(plat_connect(again, 0x7F000001, e.n->host.port, 2000));
  e.pass();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(e.n->state, NET_HOST_WAITING) << out;
  uint32_t ip = 0;
  const PlatSocket waiting = plat_accept(e.n->host.listen_sock, &ip);
  EXPECT_NE(waiting, PLAT_NO_SOCKET) << "the friend's connection was answered in the game: " << out;
  if (waiting != PLAT_NO_SOCKET) plat_close(waiting);
  plat_close(again);
  plat_close(sink);
  net_loopback_only = wasLoopback, lan_loopback_only = wasLanLoopback, lan_port = wasLanPort;
}

// This side's own stop (its PC suspended, say), then the partner's goodbye
// or the connection found ended: the stop is named to the nearest second,
// as a silence is (13.9 s is "14 s"), and only a stop of a second or more.
TEST(TrueWords, ThisSidesStopIsNamedToTheNearestSecond) {
  struct Case {
    uint32_t stopMs;
    bool bye;            // the partner's drop comes; else the connection is found ended
    const char* logged;  // the words in the log's brackets
  } cases[] = {
      {800, true, "player 2 dropped the game: no input came from it for 12 s"},
      {1400, true, "player 2 dropped the game: no input came from it for 12 s; this PC was away 1 s"},
      {1600, true, "player 2 dropped the game: no input came from it for 12 s; this PC was away 2 s"},
      {13900, true, "player 2 dropped the game: no input came from it for 12 s; this PC was away 14 s"},
      {13900, false, "player 2 ended the game while this PC was away 14 s"},
      {10600, false, "player 2 ended the game while this PC was away 11 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a stop of " << c.stopMs << " ms, " << (c.bye ? "a goodbye" : "a hang-up"));
    FakeClock clock;
    End e(true);
    testing::internal::CaptureStdout();
    e.play(60);
    FakeClock::now += c.stopMs - 1;
    if (c.bye) say(e.peer, message(MSG_BYE, "player 2 dropped the game: no input came from it for 12 s"));
    else e.hangUp();
    e.pass(1);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(e.n->state, NET_PLAYING) << out;
    EXPECT_EQ(loggedEnd(out), c.logged);
    EXPECT_EQ(e.n->status, std::string(c.logged) + " - " + kHosting);
  }
}

// A connection that ends while this side waits through a silence of the
// partner's of 1 to 4 s, or within 2 s after it (the partner's inputs from
// before it came first, as the resends brought them), is named as the
// partner that stopped answering, the silence to the nearest second; one
// that ends later, or after a wait under a second, is the partner's close.
TEST(TrueWords, AnEndDuringOrJustAfterASilenceNamesTheSilence) {
  struct Case {
    uint32_t silenceMs;
    int afterMs;  // when the connection ends after the silence (-1: during it)
    const char* named;  // the silence named ("": the partner's close)
  } cases[] = {
      {1200, -1, "1 s"}, {2300, -1, "2 s"}, {3400, -1, "3 s"}, {4000, -1, "4 s"},
      {1200, 200, "1 s"}, {2300, 200, "2 s"}, {3400, 200, "3 s"}, {4000, 200, "4 s"},
      {1200, 1800, "1 s"}, {2300, 1800, "2 s"}, {3400, 1800, "3 s"}, {4000, 1800, "4 s"},
      {2300, 1000, "2 s"},
      {2300, 3000, ""},  // long after it
      {700, -1, ""},     // under a second: no silence
      {700, 200, ""},
  };
  for (bool host : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (host ? "the host: " : "the guest: ") << "a silence of " << c.silenceMs
                                      << " ms, the end " << c.afterMs << " ms after it");
      FakeClock clock;
      End e(host);
      testing::internal::CaptureStdout();
      e.play(60);
      e.silence(c.silenceMs);
      if (c.afterMs >= 0) e.play(static_cast<uint32_t>(c.afterMs) / kStepMs);
      e.hangUp();
      e.pass(1);
      const std::string out = testing::internal::GetCapturedStdout();
      ASSERT_NE(e.n->state, NET_PLAYING) << out;
      const std::string words =
          c.named[0] ? std::string(host ? "player 2" : "the host") + " stopped answering (no input came from it for " +
                           c.named + "), then the connection ended"
                     : "partner closed the game";
      EXPECT_EQ(loggedEnd(out), words);
    }
  }
}
