// The menus and dialogs as a user drives them: Esc, quick typing, the Join
// list while it is empty, and the ROM picker's folder view.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "controls.h"
#include "mpmenu.h"
#include "platform.h"
#include "files.h"
#include "../support/temp_dir.h"

namespace {

// A window with the menu bar attached, drawn without a display.
struct MenuWindow {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  MpWindow* w = nullptr;
  MenuWindow() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    win = SDL_CreateWindow("menus", 0, 0, 1024, 915, SDL_WINDOW_HIDDEN);
    ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    w = ren ? mp_attach(win, false) : nullptr;
    EXPECT_NE(w, nullptr);
    mp_boxes_enabled = false;
  }
  ~MenuWindow() {
    mp_detach(w);
    if (ren) SDL_DestroyRenderer(ren);
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // What the play loop does with each event: the menu first.
  bool send(const SDL_Event& ev) { return mp_menu_event(w, &ev); }
  void frames(int n, MpDialog* d = nullptr) {
    for (int i = 0; i < n; i++) {
      SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
      SDL_RenderClear(ren);
      if (d) mp_dialog_render(w, d);
      else mp_menu_draw(w);
      SDL_RenderPresent(ren);
    }
  }
};

SDL_Event key(Uint32 type, SDL_Scancode sc, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event text(const char* t) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  snprintf(e.text.text, sizeof e.text.text, "%s", t);
  return e;
}

// A press and its release, as quick typing gives them: both before the
// next frame.
void tap(MenuWindow& m, SDL_Scancode sc) {
  m.send(key(SDL_KEYDOWN, sc));
  m.send(key(SDL_KEYUP, sc));
}

void typeChar(MenuWindow& m, SDL_Scancode sc, const char* t) {
  m.send(key(SDL_KEYDOWN, sc));
  m.send(text(t));
  m.send(key(SDL_KEYUP, sc));
}

}  // namespace

TEST(MenuKeys, EscClosesAnOpenMenuAndOnlyThenQuits) {
  MenuWindow m;
  ASSERT_NE(m.w, nullptr);
  m.frames(2);
  EXPECT_FALSE(mp_menu_open(m.w));
  EXPECT_FALSE(m.send(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE))) << "in play Esc goes on to the loop, which quits";
  // A click on "Multiplayer" opens it.
  mp_set_pointer(m.w, 40, 8, false);
  m.frames(2);
  mp_set_pointer(m.w, 40, 8, true);
  m.frames(1);
  mp_set_pointer(m.w, 40, 8, false);
  m.frames(2);
  ASSERT_TRUE(mp_menu_open(m.w));
  EXPECT_TRUE(m.send(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE))) << "the menu takes Esc: the game goes on";
  m.send(key(SDL_KEYUP, SDL_SCANCODE_ESCAPE));
  m.frames(3);
  EXPECT_FALSE(mp_menu_open(m.w)) << "Esc closed the menu";
  EXPECT_FALSE(m.send(key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE))) << "with the menu closed Esc quits again";
}

TEST(MenuKeys, EscCancelsADialog) {
  MenuWindow m;
  ASSERT_NE(m.w, nullptr);
  mp_dialog_prepare(7845, 3, "");
  MpDialog d;
  mp_dialog_open(&d, false);
  m.frames(2, &d);
  tap(m, SDL_SCANCODE_ESCAPE);
  m.frames(3, &d);
  EXPECT_TRUE(d.ended);
  EXPECT_EQ(d.result, 0);
}

TEST(MenuKeys, QuickTypingInAPortBoxLosesNoKey) {
  MenuWindow m;
  ASSERT_NE(m.w, nullptr);
  mp_dialog_prepare(7845, 3, "");
  MpDialog d;
  mp_dialog_open(&d, false);
  m.frames(2, &d);
  // Tab to the port box (the address box comes first), six BackSpaces and
  // "9001", all between two frames.
  tap(m, SDL_SCANCODE_TAB);
  tap(m, SDL_SCANCODE_TAB);
  for (int i = 0; i < 3; i++) tap(m, SDL_SCANCODE_BACKSPACE);
  // Three more as the X11 driver gives presses of one key in the same
  // millisecond: as repeats of the first.
  SDL_Event repeat = key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE);
  m.send(repeat);
  repeat.key.repeat = 1;
  m.send(repeat);
  m.send(repeat);
  m.send(key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE));
  typeChar(m, SDL_SCANCODE_9, "9");
  typeChar(m, SDL_SCANCODE_0, "0");
  typeChar(m, SDL_SCANCODE_0, "0");
  typeChar(m, SDL_SCANCODE_1, "1");
  m.frames(40, &d);
  EXPECT_EQ(d.port, "9001");
  EXPECT_EQ(d.delay, "3");
  mp_dialog_command(&d, 2);
}

TEST(MenuKeys, AFrameTakesOneChangeOfEachKeyAndTextAfterAPressWaits) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    int take;
  };
  SDL_Event bsDown = key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), bsUp = key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE);
  SDL_Event aDown = key(SDL_KEYDOWN, SDL_SCANCODE_A), aUp = key(SDL_KEYUP, SDL_SCANCODE_A);
  SDL_Event a = text("a");
  const Case cases[] = {
      {"nothing queued", {}, 0},
      {"a press and its release: the release waits", {bsDown, bsUp}, 1},
      {"presses of two keys", {bsDown, aDown, aUp}, 2},
      {"text after a press waits (text goes before keys)", {aDown, a, aUp}, 1},
      {"a release, then text", {aUp, a, text("b")}, 3},
      {"text, then a press", {a, bsDown, bsUp}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mp_input_batch(c.events.data(), static_cast<int>(c.events.size())), c.take);
  }
}

TEST(MenuKeys, ARepeatIsQueuedAsAReleaseAndAPress) {
  std::vector<SDL_Event> q;
  SDL_Event down = key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), repeat = down;
  repeat.key.repeat = 1;
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  EXPECT_FALSE(mp_input_queue(&q, click)) << "not a key";
  for (const SDL_Event& e : {down, repeat, text("x"), key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE)})
    EXPECT_TRUE(mp_input_queue(&q, e));
  ASSERT_EQ(q.size(), 5u);
  const Uint32 types[] = {SDL_KEYDOWN, SDL_KEYUP, SDL_KEYDOWN, SDL_TEXTINPUT, SDL_KEYUP};
  for (size_t i = 0; i < q.size(); i++) {
    EXPECT_EQ(q[i].type, types[i]) << i;
    if (q[i].type != SDL_TEXTINPUT) {
      EXPECT_EQ(q[i].key.repeat, 0) << i;
    }
  }
}

namespace {

// What a person types at a box (or a dialog) that opens, in two parts by
// the box's own time: the events of a step before MP_BOX_SETTLE_MS come as
// the box opens (queued before it is called, so that its first look takes
// them, before it could count a key as let go); the later ones once the box
// has been open that long and has looked at its keys since. The box's loop
// is watched through events of a kind of the typist's own, which the box
// takes and ignores. A quit closes the box once the script is typed and the
// box has not answered in kWaitSeconds, so that a box that missed its key
// does not wait for ever (quitSent() tells it).
struct Timed {
  Uint32 at;
  SDL_Event ev;
  // The event is sent in the name of the window of this title (key and
  // window events keep the window's id in the same place): the next window
  // made, which the box or dialog makes first.
  const char* window = nullptr;
};

constexpr Uint32 kWaitSeconds = 120;

struct Typist {
  static Uint32 markType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
  }
  std::atomic<bool> done{false}, quit{false};
  Uint32 nextWindow = 0;
  std::thread t;
  explicit Typist(std::vector<Timed> script) {
    // Window ids are given in turn: the next window's is one past this one's.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    EXPECT_NE(probe, nullptr) << SDL_GetError();
    nextWindow = probe ? SDL_GetWindowID(probe) + 1 : 0;
    if (probe) SDL_DestroyWindow(probe);
    std::vector<Timed> later;
    const char* title = nullptr;
    for (Timed step : script) {
      if (step.window) step.ev.key.windowID = nextWindow, title = step.window;
      if (step.at < MP_BOX_SETTLE_MS) SDL_PushEvent(&step.ev);
      else later.push_back(step);
    }
    mark();
    t = std::thread([this, later, title] {
      // The box has opened and looked at what came before it.
      if (!taken()) return;
      if (title) {
        SDL_Window* w = SDL_GetWindowFromID(nextWindow);
        EXPECT_TRUE(w && !strcmp(SDL_GetWindowTitle(w), title)) << "the events went to another window than " << title;
      }
      if (!later.empty()) {
        const Uint32 opened = SDL_GetTicks();
        while (!done && SDL_GetTicks() - opened <= MP_BOX_SETTLE_MS) SDL_Delay(5);
        // Looked at its keys since, twice: a whole pass of its loop in between.
        for (int i = 0; i < 2; i++) {
          mark();
          if (!taken()) return;
        }
        for (Timed step : later) SDL_PushEvent(&step.ev);
      }
      const Uint32 typed = SDL_GetTicks();
      while (!done && SDL_GetTicks() - typed < kWaitSeconds * 1000) SDL_Delay(5);
      if (done) return;
      SDL_Event q{};
      q.type = SDL_QUIT;
      quit = true;
      SDL_PushEvent(&q);
    });
  }
  // Once the box has answered, the rest of the script is not typed; what
  // is left of the typist's own events is taken away.
  ~Typist() {
    done = true;
    t.join();
    SDL_FlushEvent(markType());
  }
  bool quitSent() const { return quit; }
  void mark() {
    SDL_Event e{};
    e.type = markType();
    SDL_PushEvent(&e);
  }
  // Whether the box took the typist's events from the queue (false when the
  // box ended first, or after kWaitSeconds).
  bool taken() {
    for (Uint32 start = SDL_GetTicks(); !done && SDL_GetTicks() - start < kWaitSeconds * 1000; SDL_Delay(1))
      if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, markType(), markType()) == 0) return true;
    return false;
  }
};

SDL_Event repeated(SDL_Scancode sc) {
  SDL_Event e = key(SDL_KEYDOWN, sc);
  e.key.repeat = 1;
  return e;
}

// Counts and drops what the queue holds of one kind.
int drain(Uint32 type, Uint32 windowID = 0) {
  int n = 0;
  // A round of polling ends where the box's last round ended: two rounds.
  for (SDL_Event left; SDL_PollEvent(&left) || SDL_PollEvent(&left);)
    n += left.type == type && (type != SDL_WINDOWEVENT || left.window.windowID == windowID);
  return n;
}

}  // namespace

// The box is answered by a key pressed while it is open (Return, Esc), never
// by a key that was down before it opened: Esc held to quit, whose repeats
// and release follow, or Return held since the start, which X11 gives the
// box as a fresh press at its first repeat. What belongs to other windows,
// and a quit, stays queued for the caller's loop.
TEST(MessageBox, OnlyAKeyPressedInTheBoxAnswersItAndOtherWindowsKeepTheirEvents) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const Uint32 later = MP_BOX_SETTLE_MS + 800;  // a person who has read the box
  auto press = [](Uint32 at, SDL_Scancode sc) {
    return std::vector<Timed>{{at, key(SDL_KEYDOWN, sc)}, {at + 80, key(SDL_KEYUP, sc)}};
  };
  auto join = [](std::vector<Timed> a, const std::vector<Timed>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<Timed> escHeld = {{0, repeated(SDL_SCANCODE_ESCAPE)}, {40, repeated(SDL_SCANCODE_ESCAPE)},
                                {80, repeated(SDL_SCANCODE_ESCAPE)}, {300, key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)}};
  std::vector<Timed> returnHeld = {{300, key(SDL_KEYDOWN, SDL_SCANCODE_RETURN)}, {340, repeated(SDL_SCANCODE_RETURN)},
                                   {380, repeated(SDL_SCANCODE_RETURN)}, {900, key(SDL_KEYUP, SDL_SCANCODE_RETURN)}};
  struct {
    const char* name;
    std::vector<Timed> script;
    bool cancel;
    int answer;
  } cases[] = {
      {"Return is OK", press(later, SDL_SCANCODE_RETURN), true, 1},
      {"keypad Enter is OK", press(later, SDL_SCANCODE_KP_ENTER), true, 1},
      {"Esc is Cancel", press(later, SDL_SCANCODE_ESCAPE), true, 0},
      {"Esc closes a box without Cancel", press(later, SDL_SCANCODE_ESCAPE), false, 1},
      {"Esc held when the box opens, then Return", join(escHeld, press(later, SDL_SCANCODE_RETURN)), true, 1},
      {"Return held since the start, then Esc", join(returnHeld, press(later, SDL_SCANCODE_ESCAPE)), true, 0},
      {"a key pressed as the box opens waits for its release",
       join(press(100, SDL_SCANCODE_RETURN), press(later, SDL_SCANCODE_ESCAPE)), true, 0},
      {"Esc held, let go in the box and pressed again",
       {{0, repeated(SDL_SCANCODE_ESCAPE)}, {200, key(SDL_KEYUP, SDL_SCANCODE_ESCAPE), "Quillmoor 3"},
        {300, key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), "Quillmoor 3"}},
       false, 1},
      {"the release SDL makes up as the game window loses the keyboard",
       join({{0, repeated(SDL_SCANCODE_ESCAPE)}, {100, key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)},
             {200, key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), "Quillmoor 3"}},
            press(later, SDL_SCANCODE_RETURN)),
       true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    other.window.event = SDL_WINDOWEVENT_CLOSE;
    other.window.windowID = 999;  // the game's window, say
    SDL_PushEvent(&other);
    int answer;
    {
      Typist typist(c.script);
      answer = mp_box_window("Quillmoor 3", "A line.\nAnother line.", c.cancel);
      EXPECT_FALSE(typist.quitSent()) << "the box waited for the quit";
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(drain(SDL_WINDOWEVENT, 999), 1);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(mp_box_window("Quillmoor 3", "text", true), 0);
  EXPECT_EQ(drain(SDL_QUIT), 1);
  // On the dummy driver nobody sees a box: none is opened, the caller prints.
  EXPECT_EQ(mp_box("Quillmoor 3", "text", true), -1);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(JoinDialog, AnEmptyListSaysGamesAppearAsTheyAreFound) {
  mp_boxes_enabled = false;
  const int port = lan_port;
  lan_port = 0;  // any free port: no other listener is disturbed
  mp_dialog_prepare(7845, 3, "");
  MpDialog d;
  mp_dialog_open(&d, true);
  EXPECT_EQ(d.gamesLabel, "Games found on your network and Radmin VPN:");
  EXPECT_EQ(d.listHint, "Looking for games... Games on your local network appear here as they are found.");
  mp_dialog_command(&d, 2);
  lan_port = port;
}

namespace {

std::string pickerFolder() {
  std::string tmpl = tempTemplate("pick");
  std::string dir = mkdtemp(tmpl.data());
  for (const char* sub : {".git", ".ci", "roms", "roms/.hidden"}) mkdir((dir + "/" + sub).c_str(), 0755);
  for (const char* file : {"a.sfc", "B.SMC", "notes.txt", ".secret.sfc", "roms/game.sfc"}) {
    FILE* f = fopen((dir + "/" + file).c_str(), "w");
    if (f) fclose(f);
  }
  return dir;
}

std::vector<std::string> shown(const MpPicker& p) {
  std::vector<std::string> out;
  for (const MpPickerEntry& e : p.entries) out.push_back(e.dir ? "[" + e.name + "]" : e.name);
  return out;
}

}  // namespace

TEST(RomPicker, HidesDotEntriesAndOffersBothFilters) {
  std::string dir = pickerFolder();
  MpPicker p;
  mp_picker_init(&p, dir);
  EXPECT_EQ(p.folder, dir);
  EXPECT_EQ(shown(p), (std::vector<std::string>{"[..]", "[roms]", "B.SMC", "a.sfc"}));
  EXPECT_STREQ(MP_PICKER_FILTERS[0], "SNES ROM (*.sfc;*.smc)");
  EXPECT_STREQ(MP_PICKER_FILTERS[1], "All files");
  mp_picker_set_filter(&p, 1);
  EXPECT_EQ(shown(p), (std::vector<std::string>{"[..]", "[roms]", "B.SMC", "a.sfc", "notes.txt"}));
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(RomPicker, OpenShowsATypedFolderAndChoosesAFile) {
  std::string dir = pickerFolder();
  MpPicker p;
  mp_picker_init(&p, dir);
  struct Case {
    std::string typed;
    int result;
    std::string folder, path;  // after Open
  };
  setenv("HOME", (dir + "/roms").c_str(), 1);
  const Case cases[] = {
      {"", 0, dir, ""},
      {"roms", 0, dir + "/roms", ""},                 // relative to the folder shown
      {"..", 0, dir, ""},
      {"~", 0, dir + "/roms", ""},                    // the home folder
      {dir + "/.git", 0, dir + "/.git", ""},  // hidden, but typed
      {"../a.sfc", 1, dir + "/.git", dir + "/.git/../a.sfc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    p.path = c.typed;
    EXPECT_EQ(mp_picker_open(&p), c.result);
    EXPECT_EQ(p.folder, c.folder);
    EXPECT_EQ(p.path, c.path);
  }
  // A name picked from the list is taken from the folder shown.
  mp_picker_enter(&p, dir + "/roms");
  p.path = "game.sfc";
  EXPECT_EQ(mp_picker_open(&p), 1);
  EXPECT_EQ(p.path, dir + "/roms/game.sfc");
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A click on a listed entry: once puts a file's name in the File box, twice
// chooses it or enters a folder, also a file that became a folder after the
// list was made (the list is then made anew under the click).
TEST(RomPicker, AClickOnAnEntryChoosesAFileOrEntersAFolder) {
  std::string dir = pickerFolder();
  MpPicker p;
  mp_picker_init(&p, dir);
  ASSERT_EQ(shown(p), (std::vector<std::string>{"[..]", "[roms]", "B.SMC", "a.sfc"}));
  EXPECT_EQ(mp_picker_click(&p, 3, false), -1);
  EXPECT_EQ(p.path, "a.sfc");
  EXPECT_EQ(mp_picker_click(&p, 3, true), 1);
  EXPECT_EQ(p.path, dir + "/a.sfc");
  EXPECT_EQ(mp_picker_click(&p, 4, true), -1) << "past the list";
  EXPECT_EQ(p.folder, dir);

  ASSERT_EQ(unlink((dir + "/B.SMC").c_str()), 0);
  ASSERT_EQ(mkdir((dir + "/B.SMC").c_str(), 0755), 0);
  EXPECT_EQ(mp_picker_click(&p, 2, true), -1);
  EXPECT_EQ(p.folder, dir + "/B.SMC");
  EXPECT_EQ(shown(p), (std::vector<std::string>{"[..]"}));
  EXPECT_EQ(mp_picker_click(&p, 0, true), -1);
  EXPECT_EQ(p.folder, dir);
  ASSERT_EQ(shown(p), (std::vector<std::string>{"[..]", "[B.SMC]", "[roms]", "a.sfc"}));
  EXPECT_EQ(mp_picker_click(&p, 2, false), -1);
  EXPECT_EQ(p.folder, dir) << "one click on a folder only marks it";
  EXPECT_EQ(mp_picker_click(&p, 2, true), -1);
  EXPECT_EQ(p.folder, dir + "/roms");
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

namespace {

// Types text as a person does: each character a press, its text and a release.
void typeText(MenuWindow& m, const std::string& s) {
  for (char c : s) {
    char t[2] = {c, 0};
    typeChar(m, SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(c)), t);
  }
}

// Frames of the picker; the first answer it gives (-1 for none).
int pickerFrames(MenuWindow& m, MpPicker* p, int n) {
  int answer = -1;
  for (int i = 0; i < n; i++) {
    SDL_RenderClear(m.ren);
    int r = mp_picker_render(m.w, p);
    if (answer < 0) answer = r;
    SDL_RenderPresent(m.ren);
  }
  return answer;
}

}  // namespace

// Nothing is clicked: the File box has the keyboard when the picker opens,
// and again once Return on a typed folder has shown it.
TEST(RomPicker, TypingGoesToTheFileBoxFromTheStartAndAfterAFolderChange) {
  std::string dir = pickerFolder();
  MenuWindow m;
  ASSERT_NE(m.w, nullptr);
  MpPicker p;
  mp_picker_init(&p, dir);
  EXPECT_EQ(pickerFrames(m, &p, 2), -1);
  typeText(m, "roms");
  tap(m, SDL_SCANCODE_RETURN);
  EXPECT_EQ(pickerFrames(m, &p, 40), -1);
  EXPECT_EQ(p.folder, dir + "/roms") << "typed: \"" << p.path << "\"";
  typeText(m, "game.sfc");
  tap(m, SDL_SCANCODE_RETURN);
  EXPECT_EQ(pickerFrames(m, &p, 40), 1);
  EXPECT_EQ(p.path, dir + "/roms/game.sfc");
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// "All files" chosen with the mouse (which takes the keyboard from the File
// box): what is typed next still goes to the File box.
TEST(RomPicker, TypingGoesToTheFileBoxAfterTheFilterIsChosenWithTheMouse) {
  std::string dir = pickerFolder();
  MenuWindow m;
  ASSERT_NE(m.w, nullptr);
  MpPicker p;
  mp_picker_init(&p, dir);
  // A press and a release at (x, y), the pointer there a frame before and
  // after.
  auto click = [&](float x, float y) {
    for (bool down : {false, true, false, false}) {
      mp_set_pointer(m.w, x, y, down);
      EXPECT_EQ(pickerFrames(m, &p, 1), -1);
    }
  };
  EXPECT_EQ(pickerFrames(m, &p, 2), -1);
  click(100, 53);  // the filter's box, below the folder's line
  ASSERT_TRUE(mp_menu_open(m.w)) << "the filters are not shown";
  click(100, 93);  // its second line
  ASSERT_EQ(p.filter, 1);
  EXPECT_EQ(pickerFrames(m, &p, 2), -1);
  typeText(m, "notes.txt");
  tap(m, SDL_SCANCODE_RETURN);
  EXPECT_EQ(pickerFrames(m, &p, 40), 1) << "typed: \"" << p.path << "\"";
  EXPECT_EQ(p.path, dir + "/notes.txt");
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}


// Closing the start dialog's own window is Cancel, and leaves no quit behind
// for the game that follows; a quit signal ends a dialog and a box at once.
TEST(Modal, ClosingADialogsOwnWindowCancelsAndAQuitSignalEndsDialogsAndBoxes) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  mp_boxes_enabled = false;
  const int port = lan_port;
  lan_port = 0;
  auto quitHint = [] {
    const char* h = SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE);
    return std::string(h ? h : "(unset)");
  };
  const std::string hintBefore = quitHint();
  mp_choice c{};
  {
    // What SDL gives when the window manager closes the dialog's window (the
    // typist's quit follows, had the close been missed).
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    Typist closer({{500, close, "Multiplayer - Host a game"}});
    EXPECT_EQ(mp_dialog(nullptr, 0, 7845, 3, "", &c), 0);
    EXPECT_FALSE(closer.quitSent()) << "the close was not seen";
  }
  EXPECT_EQ(drain(SDL_QUIT), 0) << "closing the dialog's window was taken as a quit";
  EXPECT_EQ(quitHint(), hintBefore) << "the game window's close is a quit again";

  g_quitSignal = SIGTERM;
  for (int join = 0; join < 2; join++) {
    SCOPED_TRACE(join ? "Join dialog" : "Host dialog");
    Typist fallback({});
    EXPECT_EQ(mp_dialog(nullptr, join, 7845, 3, "", &c), 0);
    EXPECT_FALSE(fallback.quitSent()) << "the dialog waited on";
  }
  {
    Typist fallback({});
    EXPECT_EQ(mp_box_window("Quillmoor 3", "text", false), 0);
    EXPECT_FALSE(fallback.quitSent()) << "the box waited on";
  }
  g_quitSignal = 0;
  drain(SDL_QUIT);
  lan_port = port;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A controller plugged in while a dialog or a box is open gets its slot at
// once, one unplugged frees it, and the next one takes the lowest free slot,
// as in play (virtual controllers under the dummy drivers).
TEST(Modal, ControllersPluggedInOrOutWhileADialogOrBoxIsOpenKeepTheirSlots) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  controls_closeAll();
  controls_init();
  ASSERT_EQ(controls_padCount(), 0);
  mp_boxes_enabled = false;
  const int port = lan_port;
  lan_port = 0;
  auto esc = [] {
    return std::vector<Timed>{{MP_BOX_SETTLE_MS + 300, key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)},
                              {MP_BOX_SETTLE_MS + 380, key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)}};
  };
  int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0);
  int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0);
  ASSERT_GE(second, 0) << SDL_GetError();
  SDL_JoystickID secondId = SDL_JoystickGetDeviceInstanceID(second);
  (void)first;
  mp_choice c{};
  {
    Typist typist(esc());
    EXPECT_EQ(mp_dialog(nullptr, 0, 7845, 3, "", &c), 0);
  }
  EXPECT_EQ(controls_padCount(), 2) << "controllers plugged in during the dialog";
  EXPECT_NE(controls_padName(1), nullptr);
  // The first one is unplugged while a box is open: its slot is free again.
  for (int i = 0; i < SDL_NumJoysticks(); i++)
    if (SDL_JoystickGetDeviceInstanceID(i) != secondId) SDL_JoystickDetachVirtual(i);
  {
    Typist typist(esc());
    EXPECT_EQ(mp_box_window("Quillmoor 3", "text", false), 1);
  }
  EXPECT_EQ(controls_padCount(), 1) << "a controller unplugged during the box";
  EXPECT_EQ(controls_padName(0), nullptr);
  SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0);
  {
    Typist typist(esc());
    EXPECT_EQ(mp_box_window("Quillmoor 3", "text", false), 1);
  }
  EXPECT_EQ(controls_padCount(), 2);
  EXPECT_NE(controls_padName(0), nullptr) << "the new controller took the lowest free slot";
  controls_closeAll();
  while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
  drain(SDL_QUIT);
  lan_port = port;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}
