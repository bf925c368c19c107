// A host whose start shows a box (saves that could not be loaded) listens
// while its player reads it, its connections answered between the box's
// frames: a guest that comes then is told so at once, in the host's own
// words, and its next try once the box is answered is in.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "online.h"
#include "online_glue.h"
#include "platform.h"
#include "settings.h"
#include "snes.h"
#include "tiny_machine.h"

namespace {

// The port in the host's title, "hosting at ADDRESS:PORT - ...".
int portOfTitle(const std::string& title) {
  const size_t at = title.find(" - ");
  const size_t colon = title.rfind(':', at);
  return at == std::string::npos || colon == std::string::npos ? 0 : std::stoi(title.substr(colon + 1, at - colon - 1));
}

struct Joined {
  bool in;
  std::string text;  // the failed join's box
};

Joined join(int port) {
  Snes* machine = tinyMachine();
  Net* net = new Net{};
  const std::string address = "127.0.0.1:" + std::to_string(port);
  const bool in = net_join(net, address.c_str(), machine, 3000);
  char text[400] = "";
  if (!in) net_join_failure_text(net, "192.0.2.7:7845", text, sizeof text);
  net_close(net);
  delete net;
  snes_free(machine);
  return {in, text};
}

// The box of the host's start as the game draws it: a loop of the main
// thread, a frame about every 16 ms, the host's connections answered between
// its frames, until its player answers it (here: once `answered` says so).
void showBox(const std::atomic<bool>& answered) {
  while (!answered) {
    onlineWhileStartBox();
    plat_sleep(16);
  }
}

// Strangers that connect from addresses of their own and say nothing, a
// few ms apart (all in one ms would only fill the kernel's queue of the port,
// and the rest would come again a second later). Their connections go on
// by themselves: each is one the host has, or will have, to answer.
std::vector<PlatSocket> strangersAt(int port, int count) {
  std::vector<PlatSocket> all;
  for (int i = 0; i < count; i++) {
    PlatSocket s = plat_tcp_socket();
    plat_bind(s, 0x7F000100 + static_cast<uint32_t>(i), 0);
    plat_connect(s, 0x7F000001, port, 0);
    all.push_back(s);
    plat_sleep(3);
  }
  return all;
}

}  // namespace

// The host's side runs on this thread alone, as in the game: the guest (and
// the strangers before it, where there are any) is another program, here a
// thread of the test that touches only its own connection.
TEST(StartBox, AGuestThatComesWhileTheHostsStartBoxIsOpenIsToldSoAndItsNextTryIsIn) {
  for (int strangers : {0, 120}) {
    SCOPED_TRACE(std::to_string(strangers) + " strangers connected first");
    testing::internal::CaptureStdout();
    onlineSetLoopback(true);
    g_netHost = "";
    g_netJoin = nullptr;
    g_settings.port = 0;
    g_netDelay = 3;
    Snes* host = tinyMachine();
    char fail[400] = "";
    EXPECT_FALSE(onlineStart(host, nullptr, true, fail, sizeof fail));
    ASSERT_EQ(onlineState(), ONLINE_WAITING) << fail;
    const int port = portOfTitle(onlineStatus());
    ASSERT_GT(port, 0) << onlineStatus();

    // The box stays open for as long as its player reads it: here, until the
    // guest's join has ended.
    std::atomic<bool> ended{false};
    Joined whileOpen{};
    std::vector<PlatSocket> held;
    std::thread early([&] {
      held = strangersAt(port, strangers);
      whileOpen = join(port);
      ended = true;
    });
    showBox(ended);
    early.join();
    EXPECT_FALSE(whileOpen.in);
    EXPECT_EQ(whileOpen.text,
              "Could not join the game at 192.0.2.7:7845.\nThe host's player is reading a message at the game's start; "
              "try again in a few seconds.\nPlaying offline.");

    // Answered: the host's loop runs, and the next try has the game.
    std::atomic<bool> done{false};
    Joined after{};
    std::thread guest([&] {
      after = join(port);
      done = true;
    });
    bool playing = false;
    while (!done) {
      playing = playing || (onlineHostPoll(host), onlineState() == ONLINE_PLAYING);
      if (!playing) snes_runFrame(host);
      plat_sleep(1);
    }
    guest.join();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(after.in) << after.text << "\n" << out;
    EXPECT_TRUE(playing) << out;
    EXPECT_NE(out.find("its player is reading a message"), std::string::npos) << out;
    for (PlatSocket s : held) plat_close(s);
    onlineFinish(host);
    snes_free(host);
    g_netHost = nullptr;
  }
}

// Without a game hosted a box's frames touch nothing online.
TEST(StartBox, WithoutAGameHostedTheBoxIsOnlyShown) {
  g_netHost = nullptr;
  g_netJoin = nullptr;
  Snes* machine = tinyMachine();
  char fail[400] = "";
  EXPECT_FALSE(onlineStart(machine, nullptr, true, fail, sizeof fail));
  for (int frame = 0; frame < 3; frame++) onlineWhileStartBox();
  EXPECT_EQ(onlineState(), ONLINE_OFF);
  EXPECT_STREQ(fail, "");
  onlineFinish(machine);
  snes_free(machine);
}
