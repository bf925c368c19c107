// The host's player ends its game with player 2 through the play loop: the
// menu's command, as the menu bar posts it when the item is clicked, taken
// by the loop of the program as shipped (tests/app/game_preload.cpp hands it
// the event), and a guest of the program on the other side.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "mpmenu.h"

namespace {

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

TEST(HostPlayer, EndsTheGameWithPlayer2InOneStepAndHostingGoesOnWithoutIt) {
  Game host, guest, again;
  for (Game* g : {&host, &guest, &again}) g->f.rom(g->f.dir + kRomFile);
  const std::string commands = host.f.dir + "menu.txt";
  std::ofstream(commands).close();
  // Frames enough never to end by themselves: each game ends when the test
  // has seen what it waits for.
  const std::string forever = "100000000";
  std::string port;
  for (int k = 0; k < 5 && port.empty(); k++) {
    port = std::to_string(freePort());
    host.pid = startGame(host.f, {"--host", port, "--hidden-test", forever}, "run.txt",
                         withPreload({"QVZ_TEST_MENU_COMMANDS=" + commands, "QVZ3_DISCOVERY_PORT=0"}));
    ASSERT_TRUE(host.says("online: hosting on port ")) << host.log();
    if (has(host.log(), "already in use")) host.quit(), port.clear();
  }
  ASSERT_FALSE(port.empty());
  const std::string address = "127.0.0.1:" + port;
  guest.pid = startGame(guest.f, {"--join", address, "--hidden-test", forever}, "run.txt", {"QVZ3_DISCOVERY_PORT=0"});
  ASSERT_TRUE(guest.says("online: connected, playing as player 2")) << guest.log() << host.log();
  ASSERT_TRUE(host.says("online: connected, playing as player 1")) << host.log();

  // The one step: the item clicked once.
  std::ofstream(commands, std::ios::app) << MP_ID_END_PARTNER << "\n";
  EXPECT_TRUE(host.says("online: the host's player ended the game with player 2 (127.0.0.1), not let in again"))
      << host.log();
  EXPECT_TRUE(guest.says("the host's player ended the game with this player")) << guest.log();

  // Hosting goes on: the host still answers a guest, and that address is the
  // one it ended the game with.
  again.pid = startGame(again.f, {"--join", address, "--hidden-test", "30"}, "run.txt", {"QVZ3_DISCOVERY_PORT=0"});
  const Ended e = waitEnd(again.pid);
  again.pid = -1;
  EXPECT_TRUE(e.exited && e.code == 0) << again.log();
  EXPECT_TRUE(has(again.log(), "The host's player does not take this player again.")) << again.log();
  EXPECT_FALSE(has(again.log(), "playing as player 2")) << again.log();
  EXPECT_FALSE(has(again.log(), "ended the game with this player")) << again.log();
  EXPECT_TRUE(host.says("(the host's player does not take this address again)")) << host.log();
  host.quit();
  guest.quit();
  const std::string out = host.log();
  // Counted by the log's own line: the menu bar's listing names its item,
  // "(not let in again)", too.
  EXPECT_EQ(count(out, "the host's player ended the game with player 2 (127.0.0.1), not let in again"), 1u) << out;
  EXPECT_EQ(count(out, "connected, playing as player 1"), 1u) << "the barred address played again\n" << out;
}

}  // namespace
