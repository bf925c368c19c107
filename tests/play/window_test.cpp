// The game window on a desktop: its size and place against displays of
// given sizes, with and without a window manager's frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include "frame.h"

namespace {

// want is the window without its frame, in desktop coordinates; its height includes bar.
struct FitCase {
  const char* what;
  WindowRect usable;
  WindowBorders frame;
  int bar;
  WindowRect want;
};

}  // namespace

// Sizes go in whole 8:7 steps: with 914 lines and a 19-line bar, 895 / 7 gives 127 steps, so a
// 1016x889 picture and a window 908 high.
TEST(WindowFit, TwiceThePictureWhereItFitsElseTheLargestOfItsShape) {
  // The order is top, left, bottom, right: under openbox at 1080 lines, y is (1080 - 915 - 25) / 2
  // + 21 = 91.
  const WindowBorders none{0, 0, 0, 0}, openbox{21, 1, 4, 1};
  const FitCase cases[] = {
      {"1920x1080: twice the picture, the bar added", {0, 0, 1920, 1080}, none, 19, {448, 82, 1024, 915}},
      {"1920x1080 with a frame", {0, 0, 1920, 1080}, openbox, 19, {448, 91, 1024, 915}},
      {"exactly enough room", {0, 0, 1024, 915}, none, 19, {0, 0, 1024, 915}},
      {"one line short", {0, 0, 1024, 914}, none, 19, {4, 3, 1016, 908}},
      {"1280x800 without a window manager", {0, 0, 1280, 800}, none, 19, {196, 2, 888, 796}},
      {"1280x800 under a window manager", {0, 0, 1280, 800}, openbox, 19, {208, 21, 864, 775}},
      {"1366x768 with a panel at the bottom", {0, 0, 1366, 738}, openbox, 19, {287, 21, 792, 712}},
      {"a second display to the right, a panel at its top", {1920, 30, 1280, 770}, none, 19, {2132, 31, 856, 768}},
      {"no menu bar", {0, 0, 1280, 800}, none, 0, {184, 1, 912, 798}},
      {"a narrow display", {0, 0, 800, 1200}, none, 19, {0, 240, 800, 719}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRect r = windowFit(c.usable, c.frame, c.bar);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
    // Inside the usable area with its frame, the picture of the game's shape.
    EXPECT_GE(r.x - c.frame.left, c.usable.x);
    EXPECT_GE(r.y - c.frame.top, c.usable.y);
    EXPECT_LE(r.x + r.w + c.frame.right, c.usable.x + c.usable.w);
    EXPECT_LE(r.y + r.h + c.frame.bottom, c.usable.y + c.usable.h);
    // Cross-multiplied so that no division can round a wrong shape into a match; the bar comes off
    // the height first.
    EXPECT_EQ(r.w * PICTURE_H, (r.h - c.bar) * PICTURE_W);
  }
}

TEST(WindowFit, PlacesTheWindowOnItsDisplay) {
  // Must precede the start of video, when SDL picks its driver; the dummy driver needs no real
  // display.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  WindowRect area;
  ASSERT_TRUE(usableArea(0, &area));
  // The height leaves out the bar, and 896 - 19 = 877 is no multiple of 7, so the checks pass only
  // if placeWindow resizes the window.
  SDL_Window* win = SDL_CreateWindow("fit", 0, 0, 1024, 896, SDL_WINDOW_HIDDEN);
  ASSERT_NE(win, nullptr);
  WindowBorders used = placeWindow(win, 19);
  // Uses the borders placeWindow returned, so the expectation follows whatever frame it counted.
  WindowRect want = windowFit(area, used, 19);
  int x, y, w, h;
  SDL_GetWindowPosition(win, &x, &y);
  SDL_GetWindowSize(win, &w, &h);
  EXPECT_EQ(w, want.w);
  EXPECT_EQ(h, want.h);
  EXPECT_EQ(x, want.x);
  EXPECT_EQ(y, want.y);
  EXPECT_LE(h, area.h) << "display " << area.w << "x" << area.h;
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
