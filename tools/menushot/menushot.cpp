// menushot OUT.bmp WHAT: opens a window of the game's size (twice the
// picture, the menu bar added above it) with a stand-in picture, draws the
// menu bar with WHAT open (bar, multiplayer, controllers, host, join) and
// saves what the renderer shows as a BMP.

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "controls.h"
#include "mpmenu.h"
#include "online_glue.h"
#include "settings.h"

namespace {

void drawPicture(SDL_Renderer* r, SDL_Texture* t, int bar) {
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_Rect below{0, bar, 1024, 896};
  SDL_RenderCopy(r, t, nullptr, &below);
}

SDL_Texture* standIn(SDL_Renderer* r) {
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBX8888, SDL_TEXTUREACCESS_STREAMING, 512, 448);
  void* px;
  int pitch;
  SDL_LockTexture(t, nullptr, &px, &pitch);
  for (int y = 0; y < 448; y++)
    for (int x = 0; x < 512; x++) {
      uint32_t* p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(px) + y * pitch) + x;
      *p = (static_cast<uint32_t>(x / 2) << 24) | (static_cast<uint32_t>(y / 2) << 16) | (0x80u << 8);
    }
  SDL_UnlockTexture(t);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const bool help = argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"));
  if (argc < 3 || help) {
    fprintf(help ? stdout : stderr, "usage: menushot OUT.bmp bar|multiplayer|controllers|host|join\n");
    return help ? 0 : 2;
  }
  const char* what = argv[2];
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    printf("SDL init failed: %s\n", SDL_GetError());
    return 1;
  }
  mp_boxes_enabled = false;
  SDL_Window* win = SDL_CreateWindow("Quillmoor 3 - native", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     1024, 896, 0);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (win && !r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    printf("window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* picture = standIn(r);
  MpWindow* w = mp_attach(win, true);
  if (!w) {
    puts("window: menu bar could not be attached");
    return 1;
  }
  const int bar = mp_menu_height(w);
  SDL_SetWindowSize(win, 1024, 896 + bar);
  cfgDefaults(g_settings);
  MpDialog dialog;
  bool isDialog = !strcmp(what, "host") || !strcmp(what, "join");
  if (isDialog) {
    mp_dialog_prepare(g_settings.port, g_settings.delay, "192.168.1.20");
    mp_dialog_open(&dialog, !strcmp(what, "join"));
  }
  // Menu titles sit in the bar's first row; a press and a release open one.
  float x = !strcmp(what, "multiplayer") ? 40.0f : !strcmp(what, "controllers") ? 130.0f : -100.0f;
  for (int frame = 0; frame < 8; frame++) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) mp_menu_event(w, &ev);
    mp_set_pointer(w, x, 8.0f, frame == 2);
    if (frame >= 4 && !strcmp(what, "controllers")) mp_set_pointer(w, 170.0f, 32.0f, false);
    drawPicture(r, picture, bar);
    if (isDialog)
      mp_dialog_render(w, &dialog);
    else
      mp_menu_draw(w);
    if (frame < 7) SDL_RenderPresent(r);
  }
  int width, height;
  SDL_GetRendererOutputSize(r, &width, &height);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
  bool ok = SDL_SaveBMP(shot, argv[1]) == 0;
  printf("menushot: %s %dx%d -> %s\n", what, width, height, ok ? argv[1] : SDL_GetError());
  SDL_FreeSurface(shot);
  mp_detach(w);
  SDL_Quit();
  return ok ? 0 : 1;
}
