// What a box's caller runs while the box is open: the box's own loop calls
// it between its frames, until the box has its answer (a host answers its
// connections so while its start box is read, on the one thread).
#include <gtest/gtest.h>

#include <SDL.h>

#include <thread>

#include "mpmenu.h"

namespace {

int g_steps = 0;

void eachFrame() { g_steps++; }

}  // namespace

// The box is watched through events of a kind of the test's own, which the
// box takes from the queue and ignores: five taken one after the other are
// five passes of its loop; then a quit closes it.
TEST(BoxFrames, AnOpenBoxCallsItsCallersStepBetweenItsFramesUntilItIsAnswered) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const Uint32 mark = SDL_RegisterEvents(1);
  std::thread watcher([mark] {
    for (int pass = 0; pass < 5; pass++) {
      SDL_Event e{};
      e.type = mark;
      SDL_PushEvent(&e);
      while (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, mark, mark) > 0) SDL_Delay(1);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  const int answer = mp_box_window("Quillmoor 3", "A line.", false, eachFrame);
  watcher.join();
  EXPECT_EQ(answer, 0) << "the quit did not close the box";
  EXPECT_GE(g_steps, 5) << "the box's passes went by without its caller's step";
  // What the box kept for the program's loop: the quit, once.
  int quits = 0;
  for (SDL_Event left; SDL_PollEvent(&left) || SDL_PollEvent(&left);) quits += left.type == SDL_QUIT;
  EXPECT_EQ(quits, 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
