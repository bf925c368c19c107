// A side that quits its game (the window closed, Esc) says goodbye; the
// partner's title then says what its log says, in the same words: the guest
// of a host that quit, and a host that listens no more whose guest quit.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <thread>

#include "online.h"

namespace {

// The words in the log's brackets: "online: connection lost (WORDS) - continuing ...".
std::string loggedEnd(const std::string& out) {
  const std::string from = "online: connection lost (", to = ") - continuing single-player";
  const size_t at = out.find(from), end = at == std::string::npos ? at : out.find(to, at);
  return end == std::string::npos ? "(none) " + out : out.substr(at + from.size(), end - at - from.size());
}

}  // namespace

TEST(QuitTitle, ThePartnerOfASideThatQuitsIsTitledAsItsLogSaysIt) {
  struct Case {
    const char* what;
    bool hostQuits;
    const char* title;  // the title of the side that plays on
  } cases[] = {
      {"the host quits", true, "partner left - continuing single-player, not saved"},
      {"the guest quits, its host listening no more", false, "partner left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    Net* host = new Net{};
    Net* guest = new Net{};
    host->host.listen_sock = guest->host.listen_sock = PLAT_NO_SOCKET;
    net_begin_lockstep(host, sv[0], true, 2);
    net_begin_lockstep(guest, sv[1], false, 2);
    // A few frames played on both sides.
    uint16_t p1, p2;
    for (int f = 0; f < 10; f++) {
      bool h = false, g = false;
      while (!(h && g) && host->state == NET_PLAYING && guest->state == NET_PLAYING) {
        h = h || net_next_frame(host, 0, &p1, &p2);
        g = g || net_next_frame(guest, 0, &p1, &p2);
        if (!(h && g)) plat_sleep(1);
      }
    }
    ASSERT_EQ(host->state, NET_PLAYING);
    ASSERT_EQ(guest->state, NET_PLAYING);
    Net* quits = c.hostQuits ? host : guest;
    Net* stays = c.hostQuits ? guest : host;
    testing::internal::CaptureStdout();
    // The one that quits is another program: its goodbye waits for the
    // partner to read it, which this thread does meanwhile.
    std::thread quit([quits] { net_close(quits); });
    while (stays->state == NET_PLAYING) {
      net_next_frame(stays, 0, &p1, &p2);
      plat_sleep(1);
    }
    quit.join();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loggedEnd(out), "partner left") << out;
    EXPECT_STREQ(stays->status, c.title) << out;
    net_close(stays);
    delete host;
    delete guest;
  }
}
