#include "mpmenu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls.h"
#include "imgui.h"
#include "lan.h"
#include "battery.h"
#include "files.h"
#include "platform.h"
#include "online_glue.h"
#include "settings.h"
#include "../support/temp_dir.h"

namespace {

// Polls of 10 ms for what the Join list waits for (a datagram on the
// loopback, a game that ages out): a minute, which only a hang uses up.
constexpr int kPolls = 6000;

class MpMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    mp_boxes_enabled = false;
    lan_loopback_only = 1;
    lan_port = 0;  // the Join dialog listens on any free port
    // A join saves settings.ini in the game's folder: one of the test's own,
    // never the working directory (the checkout, when run from there).
    std::string tmpl = tempTemplate("mpmenu");
    const char* made = mkdtemp(tmpl.data());
    ASSERT_NE(made, nullptr);
    dir = std::string(made) + "/";
    snprintf(sramFolders().base, sizeof sramFolders().base, "%s", dir.c_str());
    cfgDefaults(g_settings);
    SDL_Init(SDL_INIT_EVENTS);
  }
  void TearDown() override {
    lan_listen_stop();
    SDL_Quit();
    baseRelease(sramFolders());
    sramFolders().base[0] = 0;
    if (!dir.empty()) {
      EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
  }
  std::string dir;
};

SDL_Event commandEvent(int id, bool fromControl) {
  SDL_Event ev{};
  ev.type = mp_command_event_type();
  ev.user.code = id;
  ev.user.data1 = fromControl ? reinterpret_cast<void*>(1) : nullptr;
  return ev;
}

}  // namespace

TEST_F(MpMenu, DecodesMenuCommandsOnly) {
  struct Case {
    int id;
    bool control;
    int command, player, choice;
  } cases[] = {
      {2001, false, MENU_HOST, -1, -1},       {2002, false, MENU_JOIN, -1, -1},
      {2003, false, MENU_LEAVE, -1, -1},      {2999, false, MENU_TESTCMD, -1, -1},
      {2100, false, MENU_CONTROLLER, 0, 0},   {2100 + 32 + 3, false, MENU_CONTROLLER, 1, 3},
      {2163, false, MENU_CONTROLLER, 1, 31},  {2164, false, MENU_NONE, -1, -1},
      {2099, false, MENU_NONE, -1, -1},       {2001, true, MENU_NONE, -1, -1},
  };
  for (const Case& c : cases) {
    SDL_Event ev = commandEvent(c.id, c.control);
    int player = -1, choice = -1;
    EXPECT_EQ(mp_event_command(&ev, &player, &choice), c.command) << c.id;
    EXPECT_EQ(player, c.player) << c.id;
    EXPECT_EQ(choice, c.choice) << c.id;
  }
  SDL_Event other{};
  other.type = SDL_KEYDOWN;
  EXPECT_EQ(mp_event_command(&other, nullptr, nullptr), MENU_NONE);
}

TEST_F(MpMenu, LeaveItemOnlyWhenStartedOnline) {
  auto has = [](const std::vector<MpMenuItem>& bar) {
    for (const MpMenuItem& it : bar[0].submenu)
      if (it.id == MP_ID_LEAVE) return true;
    return false;
  };
  EXPECT_FALSE(has(mp_build_menu(false)));
  EXPECT_TRUE(has(mp_build_menu(true)));
}

TEST_F(MpMenu, TheHostAloneCanEndTheGameWithItsPartner) {
  auto has = [](const std::vector<MpMenuItem>& bar) {
    for (const MpMenuItem& it : bar[0].submenu)
      if (it.id == MP_ID_END_PARTNER) return true;
    return false;
  };
  EXPECT_FALSE(has(mp_build_menu(false)));
  EXPECT_FALSE(has(mp_build_menu(true)));
  EXPECT_TRUE(has(mp_build_menu(true, true)));
  SDL_Event ev{};
  ev.type = mp_command_event_type();
  ev.user.code = MP_ID_END_PARTNER;
  EXPECT_EQ(mp_event_command(&ev, nullptr, nullptr), MENU_END_PARTNER);
}

TEST_F(MpMenu, ControllersMenuWithoutControllers) {
  g_playerInput[0] = {SRC_AUTO, 0};
  g_playerInput[1] = {SRC_PAD, 1};
  testing::internal::CaptureStdout();
  dump_menu(mp_controllers_menu(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  [x] Automatic: keyboard + the first free controller\n"), std::string::npos) << out;
  EXPECT_NE(out.find("      (no controller connected)  (grey)\n"), std::string::npos) << out;
  // A chosen but unplugged controller stays listed, ticked.
  EXPECT_NE(out.find("    [x] Controller 2: (not connected)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Player &2:  Controller 2 (not connected)"), std::string::npos) << out;
  EXPECT_NE(out.find("     Online: both choices control your own player  (grey)\n"), std::string::npos);
  g_playerInput[1] = {SRC_AUTO, 0};
}

TEST_F(MpMenu, HostDialogClampsDelayAndRefusesBadPorts) {
  struct Case {
    const char* port;
    const char* delay;
    bool ok;
    int wantPort, wantDelay;
  } cases[] = {
      {"7845", "0", true, 7845, 1},  {"7845", "99", true, 7845, 30}, {"9000", "30", true, 9000, 30},
      {"0", "3", false, 0, 0},       {"65536", "3", false, 0, 0},    {"", "3", false, 0, 0},
      // Values that only a wrap-around or a partial reading would turn into a port.
      {"4294967297", "3", false, 0, 0}, {"1.5", "3", false, 0, 0}, {"-1", "3", false, 0, 0},
      {"7845", "4294967326", true, 7845, 1},
  };
  for (const Case& c : cases) {
    mp_dialog_prepare(7845, 3, "");
    MpDialog d;
    mp_dialog_open(&d, false);
    EXPECT_FALSE(d.address.empty());
    EXPECT_EQ(d.port, "7845");
    EXPECT_EQ(d.delay, "3");
    d.port = c.port;
    d.delay = c.delay;
    mp_dialog_command(&d, 1);
    EXPECT_EQ(d.ended, c.ok) << c.port << " " << c.delay;
    if (c.ok) {
      EXPECT_EQ(mp_dialog_result().mode, MENU_HOST);
      EXPECT_EQ(mp_dialog_result().port, c.wantPort);
      EXPECT_EQ(mp_dialog_result().delay, c.wantDelay);
    } else {
      EXPECT_EQ(d.lastMessage, "The port must be between 1 and 65535.");
      EXPECT_EQ(d.lastCaption, "Host a game");
    }
  }
}

TEST_F(MpMenu, JoinDialogValidatesAndBuildsRelaunchArguments) {
  struct Case {
    const char* addr;
    const char* port;
    const char* args;  // null: refused
    const char* message;
  } cases[] = {
      {"192.168.1.5", "7845", "--join 192.168.1.5:7845", nullptr},
      {"example.org:9000", "7845", "--join example.org:9000", nullptr},
      {"", "7845", nullptr, "Type the host's address, or wait for the game to appear in the list."},
      {"a b", "7845", nullptr, "Type the host's address, or wait for the game to appear in the list."},
      {"a\"b", "7845", nullptr, "Type the host's address, or wait for the game to appear in the list."},
      {"10.0.0.1", "0", nullptr, "The port must be between 1 and 65535."},
      {"10.0.0.1", "4294967297", nullptr, "The port must be between 1 and 65535."},
  };
  for (const Case& c : cases) {
    mp_dialog_prepare(7845, 3, "old.host");
    MpDialog d;
    mp_dialog_open(&d, true);
    EXPECT_EQ(d.address, "old.host");
    mp_dialog_address_typed(&d, c.addr);
    d.port = c.port;
    mp_dialog_command(&d, 1);
    if (!c.args) {
      EXPECT_FALSE(d.ended) << c.addr;
      EXPECT_EQ(d.lastMessage, c.message);
      EXPECT_EQ(d.lastCaption, "Join a game");
      mp_dialog_command(&d, 2);
      continue;
    }
    ASSERT_TRUE(d.ended) << c.addr;
    char args[256];
    choiceArgs(&mp_dialog_result(), args, sizeof args);
    EXPECT_STREQ(args, c.args);
    EXPECT_STREQ(g_settings.lastHost, c.addr);
  }
  mp_choice host{MENU_HOST, 9001, 5, ""};
  char args[256];
  choiceArgs(&host, args, sizeof args);
  EXPECT_STREQ(args, "--host 9001 --delay 5");
  EXPECT_EQ(g_settings.port, 9001);
  EXPECT_EQ(g_settings.delay, 5);
}

TEST_F(MpMenu, DiscoveryFillsTheBoxesUntilTheUserTypes) {
  mp_dialog_prepare(7845, 3, "");
  MpDialog d;
  mp_dialog_open(&d, true);
  ASSERT_EQ(d.gamesLabel, "Games found on your network and Radmin VPN:");
  ASSERT_NE(lan_port, 0);
  uint8_t msg[LAN_ANNOUNCE_SIZE];
  lan_build_announce(msg, 7860, 2, 1, "box");
  PlatSocket s = plat_udp_socket();
  plat_sendto(s, msg, sizeof msg, 0x7F000001, lan_port);
  for (int i = 0; i < kPolls && d.games.empty(); i++) {
    plat_sleep(10);
    mp_dialog_timer(&d);
  }
  ASSERT_EQ(d.games.size(), 1u);
  char host[64];
  plat_computer_name(host, sizeof host);
  EXPECT_EQ(d.address, "127.0.0.1");
  EXPECT_EQ(d.port, "7860");
  EXPECT_NE(d.games[0].find("  -  127.0.0.1  -  1 of 2 players"), std::string::npos);
  mp_dialog_address_typed(&d, "typed.host");
  lan_build_announce(msg, 7861, 2, 1, "second");  // a new game rebuilds the list
  plat_sendto(s, msg, sizeof msg, 0x7F000001, lan_port);
  for (int i = 0; i < kPolls && d.games.size() < 2; i++) {
    plat_sleep(10);
    mp_dialog_timer(&d);
  }
  EXPECT_EQ(d.games.size(), 2u);
  EXPECT_EQ(d.address, "typed.host");  // typed text is kept
  mp_dialog_select(&d, 1, false);     // a click fills it again
  EXPECT_EQ(d.address, "127.0.0.1");
  plat_close(s);
  mp_dialog_command(&d, 2);
}

namespace {

// A PC on the loopback network (all of 127.0.0.0/8) announcing a game.
struct Announcer {
  PlatSocket s;
  explicit Announcer(uint32_t ip) : s(plat_udp_socket()) { EXPECT_TRUE(plat_bind(s, ip, 0)); }
  ~Announcer() { plat_close(s); }
  void announce(int port, const char* name) const {
    uint8_t msg[LAN_ANNOUNCE_SIZE];
    lan_build_announce(msg, port, 2, 1, name);
    plat_sendto(s, msg, sizeof msg, 0x7F000001, lan_port);
  }
};

// Runs the dialog's timer until the list has `lines` lines.
void timerUntil(MpDialog* d, size_t lines) {
  for (int i = 0; i < kPolls && d->games.size() != lines; i++) {
    plat_sleep(10);
    mp_dialog_timer(d);
  }
  ASSERT_EQ(d->games.size(), lines);
}

}  // namespace

TEST_F(MpMenu, TheJoinListKeepsTheGameThePlayerPicked) {
  // The selection was a line: a game announced above the player's pick took
  // the highlight and the boxes, and Return joined it.
  mp_dialog_prepare(7845, 3, "");
  MpDialog d;
  mp_dialog_open(&d, true);
  Announcer real(0x7F000005), lure(0x7F000003);
  real.announce(7870, "real");
  timerUntil(&d, 1);
  mp_dialog_select(&d, 0, false);
  ASSERT_EQ(d.address, "127.0.0.5");
  lure.announce(7870, "lure");  // its address sorts first
  timerUntil(&d, 2);
  ASSERT_EQ(d.games[0].find("lure"), 0u);
  EXPECT_EQ(d.selection, 1);
  EXPECT_EQ(d.address, "127.0.0.5");
  EXPECT_EQ(d.port, "7870");
  // When the picked game leaves the list the first line is selected and
  // fills the boxes (nothing was typed in them): nothing was selected, and
  // the boxes still showed the game that had gone.
  uint32_t t0 = plat_ticks();
  while (d.games.size() == 2 && plat_ticks() - t0 < kPolls * 10) {
    lure.announce(7870, "lure");
    plat_sleep(100);
    mp_dialog_timer(&d);
  }
  ASSERT_EQ(d.games.size(), 1u);
  EXPECT_EQ(d.selection, 0);
  EXPECT_EQ(d.address, "127.0.0.3");
  EXPECT_EQ(d.port, "7870");
  mp_dialog_command(&d, 1);
  ASSERT_TRUE(d.ended);
  EXPECT_STREQ(mp_dialog_result().addr, "127.0.0.3");
}

TEST_F(MpMenu, TheJoinListNeverChangesABoxThePlayerTypedIn) {
  // A port typed before any game was found was replaced by the first game's.
  mp_dialog_prepare(7845, 3, "saved.host");
  MpDialog d;
  mp_dialog_open(&d, true);
  d.port = "9100";  // typed, as the drawn box writes it
  Announcer pc(0x7F000004);
  pc.announce(7870, "game");
  timerUntil(&d, 1);
  EXPECT_EQ(d.port, "9100");
  EXPECT_EQ(d.address, "saved.host");
  EXPECT_EQ(d.selection, 0) << "the first line is selected all the same";
  mp_dialog_select(&d, 0, false);  // a click fills both
  EXPECT_EQ(d.address, "127.0.0.4");
  EXPECT_EQ(d.port, "7870");
  mp_dialog_command(&d, 2);
}

TEST_F(MpMenu, AFullJoinListSaysMoreGamesAreAnnouncedAndATypedAddressJoins) {
  // Sixteen addresses announcing a game each filled the list, and a friend's
  // game announced after them was not heard at all, nor was the player told.
  mp_dialog_prepare(7845, 3, "");
  MpDialog d;
  mp_dialog_open(&d, true);
  std::vector<std::unique_ptr<Announcer>> strangers;
  for (int k = 0; k < LAN_MAX_GAMES; k++) strangers.push_back(std::make_unique<Announcer>(0x7F000010 + k));
  for (const auto& a : strangers) a->announce(7870, "stranger");
  timerUntil(&d, LAN_MAX_GAMES);
  EXPECT_EQ(d.moreGames, "") << "all the games are shown";
  Announcer friendsHost(0x7F000040);
  for (int i = 0; i < kPolls && d.moreGames.empty(); i++) {
    friendsHost.announce(7870, "friend");
    plat_sleep(10);
    mp_dialog_timer(&d);
  }
  EXPECT_EQ(d.moreGames,
            "More games are announced than this list can show (1 not shown). To join one of them, type its "
            "host's address below.");
  ASSERT_EQ(d.games.size(), static_cast<size_t>(LAN_MAX_GAMES));
  for (const std::string& line : d.games) EXPECT_EQ(line.find("friend"), std::string::npos) << line;
  mp_dialog_address_typed(&d, "127.0.0.64");
  mp_dialog_command(&d, 1);
  ASSERT_TRUE(d.ended);
  char args[256];
  choiceArgs(&mp_dialog_result(), args, sizeof args);
  EXPECT_STREQ(args, "--join 127.0.0.64:7870");
  // The address is kept for the next Join, in the game's folder.
  std::ifstream saved(dir + "settings.ini");
  std::string settings((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(settings.find("\nlast_host = 127.0.0.64\n"), std::string::npos) << settings;
}

namespace {

// The Join dialog drawn in a window without a display, clicked through a
// pointer of its own as a player clicks.
struct DialogWindow {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  MpWindow* w = nullptr;
  DialogWindow() {
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    win = SDL_CreateWindow("join", 0, 0, 560, 340, SDL_WINDOW_HIDDEN);
    ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    w = ren ? mp_attach(win, false) : nullptr;
    EXPECT_NE(w, nullptr);
  }
  ~DialogWindow() {
    mp_detach(w);
    if (ren) SDL_DestroyRenderer(ren);
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // One frame with the pointer at (x, y), the button down or up; the picture
  // is left unpresented so that it can be read.
  void frame(MpDialog* d, float x, float y, bool down) {
    mp_set_pointer(w, x, y, down);
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    SDL_RenderClear(ren);
    mp_dialog_render(w, d);
  }
  void click(MpDialog* d, float x, float y) {
    frame(d, x, y, true);
    frame(d, x, y, false);
  }
  // Brightness of a pixel (the sum of its channels).
  int brightness(int x, int y) {
    uint32_t px = 0;
    SDL_Rect rect{x, y, 1, 1};
    SDL_RenderReadPixels(ren, &rect, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    return static_cast<int>(((px >> 16) & 255) + ((px >> 8) & 255) + (px & 255));
  }
};

}  // namespace

TEST_F(MpMenu, ADoubleClickJoinsOnlyTheGameBothClicksHit) {
  // A lure announced between the two clicks of a double click on the real
  // host came onto the clicked line, and the second click joined it; the
  // pointer left on that line kept the brighter highlight on the lure.
  DialogWindow dw;
  ASSERT_NE(dw.w, nullptr);
  mp_dialog_prepare(7845, 3, "");
  MpDialog d;
  mp_dialog_open(&d, true);
  Announcer real(0x7F000005), lure(0x7F000003);
  real.announce(7870, "real");
  timerUntil(&d, 1);
  const float x = 300, line0 = 52, line1 = 69;
  dw.frame(&d, x, line0, false);
  // However long the machine takes between frames, two clicks are one
  // double click.
  ImGui::GetIO().MouseDoubleClickTime = 60.0f;
  dw.click(&d, x, line0);
  ASSERT_EQ(d.selection, 0);
  ASSERT_EQ(d.address, "127.0.0.5");
  lure.announce(7870, "lure");  // its address sorts first: it takes line 0
  timerUntil(&d, 2);
  ASSERT_EQ(d.games[0].find("lure"), 0u);
  ASSERT_EQ(d.selection, 1);
  dw.frame(&d, x, line0, false);
  EXPECT_GT(dw.brightness(540, static_cast<int>(line1)), dw.brightness(540, static_cast<int>(line0)))
      << "the line under the pointer looks brighter than the picked game";
  dw.frame(&d, x, line0, true);  // the second click of the double click
  EXPECT_FALSE(d.ended) << "joined " << mp_dialog_result().addr;
  dw.frame(&d, x, line0, false);
  EXPECT_EQ(d.selection, 0) << "the second click is a click on the lure";
  // A double click with both clicks on one game joins it.
  dw.click(&d, x, line1);
  dw.frame(&d, x, line1, true);
  ASSERT_TRUE(d.ended);
  EXPECT_EQ(d.result, 1);
  EXPECT_STREQ(mp_dialog_result().addr, "127.0.0.5");
}

TEST_F(MpMenu, RelaunchArgumentsKeepBlanksInsideQuotes) {
  std::vector<std::string> argv = mp_relaunch_argv("--host 7845 --delay 3 --rom \"/games/my roms/q3.sfc\"");
  std::vector<std::string> want = {"--host", "7845", "--delay", "3", "--rom", "/games/my roms/q3.sfc"};
  EXPECT_EQ(argv, want);
  EXPECT_TRUE(mp_relaunch_argv("").empty());
}

TEST_F(MpMenu, SelfTestPassesWithoutHostedGames) {
  testing::internal::CaptureStdout();
  int status = mp_selftest(7845, 3);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("  Host pressed: mode 1 (1 = host), port 7845, delay 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("join dialog: "), std::string::npos);
}

TEST(MenuBarPicture, IsDrawnOverTheGamePicture) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* win = SDL_CreateWindow("menu", 0, 0, 1024, 896, 0);
  ASSERT_NE(win, nullptr);
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(r, nullptr);
  SDL_RenderSetLogicalSize(r, 512, 448);
  MpWindow* w = mp_attach(win, false);
  ASSERT_NE(w, nullptr);
  for (int frame = 0; frame < 3; frame++) {
    SDL_SetRenderDrawColor(r, 200, 40, 40, 255);  // the stand-in game picture
    SDL_RenderClear(r);
    mp_menu_draw(w);
    if (frame < 2) SDL_RenderPresent(r);
  }
  SDL_RenderSetLogicalSize(r, 0, 0);
  auto pixel = [&](int x, int y) {
    uint32_t px = 0;
    SDL_Rect rect{x, y, 1, 1};
    SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    return px & 0xFFFFFF;
  };
  uint32_t bar = pixel(900, 4);
  EXPECT_NE(bar, 0xC82828u) << "no menu bar at the top of the window";
  EXPECT_LT((bar >> 16) & 0xFF, 80u);  // a dark bar
  EXPECT_EQ(pixel(900, 400), 0xC82828u);  // the picture below it is untouched
  mp_detach(w);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
}
