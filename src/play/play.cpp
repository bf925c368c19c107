// The play loop: window, audio-paced emulation, controls, battery RAM.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "audio.h"
#include "bot.h"
#include "controls.h"
#include "battery.h"
#include "files.h"
#include "frame.h"
#include "modes.h"
#include "online_glue.h"
#include "options.h"
#include "pacing.h"
#include "rc_runtime.h"
#include "settings.h"
#include "snes.h"

namespace {

int16_t g_samples[4096 * 2];

// Audio statistics survive for the process.
int g_minQueued = 0x40000000;
uint64_t g_sent, g_sent0, g_t0;
uint32_t g_vfs;

void attachVirtualPads(int count) {
  for (int i = 0; i < count; i++)
    if (SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0) < 0)
      printf("no virtual joystick: %s\n", SDL_GetError());
}

}  // namespace

void onlyVirtualPads() {
  for (const char* hint : {"SDL_JOYSTICK_HIDAPI", "SDL_JOYSTICK_RAWINPUT", "SDL_XINPUT_ENABLED",
                           "SDL_DIRECTINPUT_ENABLED", "SDL_JOYSTICK_WGI"})
    SDL_SetHint(hint, "0");
}

int modePlay(bool interp, bool bot) {
  const bool hidden = g_hiddenTest != 0;
  if (hidden && g_virtualPads) onlyVirtualPads();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    printf("SDL init failed: %s\n", SDL_GetError());
    return 1;
  }
  // Without sound the game plays silently, paced by the clock.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) printf("audio: no sound (%s); the game keeps its pace by the clock\n", SDL_GetError());
  const char* fixedTitle = interp ? "QVZ3 (interpreter)" : "Quillmoor 3 - native";
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (hidden ? SDL_WINDOW_HIDDEN : 0);
  // Twice the picture, centred, or the largest of its shape that the
  // display's usable area holds: a window taller than a laptop's screen
  // would put its title and the menu bar out of reach.
  WindowRect area{0, 0, 2 * PICTURE_W, 2 * PICTURE_H};
  usableArea(0, &area);
  WindowRect first = windowFit(area, {0, 0, 0, 0}, 0);
  SDL_Window* win = SDL_CreateWindow(fixedTitle, first.x, first.y, first.w, first.h, flags);
  if (!win) {
    printf("window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!ren) {
    // No accelerated vsync renderer (no GPU, a virtual display): draw in software.
    printf("window: no accelerated renderer (%s), using software\n", SDL_GetError());
    ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!ren) {
    printf("window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_RenderSetLogicalSize(ren, 512, 448);
  SDL_Texture* tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGBX8888, SDL_TEXTUREACCESS_STREAMING, 512, 480);

  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 512;
  SDL_AudioDeviceID audio = SDL_WasInit(SDL_INIT_AUDIO) ? SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0) : 0;
  if (audio) SDL_PauseAudioDevice(audio, 0);
  else if (SDL_WasInit(SDL_INIT_AUDIO)) printf("audio: no sound device (%s); the game keeps its pace by the clock\n", SDL_GetError());
  if (hidden) attachVirtualPads(g_virtualPads);

  SDL_version v;
  SDL_GetVersion(&v);
  printf("SDL %d.%d.%d, %d joystick device(s) at start\n", v.major, v.minor, v.patch, SDL_NumJoysticks());
  controls_init();

  Snes* snes = newSnes();
  loadSram(snes);

  char fail[400] = "";
  bool guest = onlineStart(snes, win, hidden, fail, sizeof fail);
  MenuBar* menu = menuAttach(win, onlineState() != ONLINE_OFF);
  // The bar is added to the window's height, so that the picture keeps its
  // scale; the frame of a window manager is known once the window is shown.
  int placedBar = menuHeight(menu);
  WindowBorders placedFrame = placeWindow(win, placedBar);
  const uint32_t placedAt = SDL_GetTicks();
  if (fail[0]) {
    printf("online: %s\n", fail);
    if (menu && !hidden) showWarning(win, fail);
  }
  // Saved games that could not be loaded are told now, before a session
  // played without them.
  if (!guest && !hidden && !sramStartNote().empty()) showNotice(win, sramStartNote().c_str());

  Resampler rs;
  const int rate = audio ? have.freq : 48000;
  rs_init(&rs, snes, rate);
  rs.console = g_consoleFilter;
  const double target = rate * 0.05;

  const uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t last = SDL_GetPerformanceCounter();
  Pace pace{audio && !g_audioOld, 0, target, rate, audio ? have.samples : 0};
  uint32_t frame = 0;
  uint32_t underruns = 0, drops = 0;
  const CpuExecHook hook = interp ? hookTrace : hookRecomp;
  bool running = true, fullscreen = false, relaunch = false, testPosted = false;
  // The window wants drawing though no new picture came (drawn at once).
  bool redraw = true;
  char relaunchArgs[192] = "";

  while (running) {
    int menuCmd = MENU_NONE;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (pace_redraws(e, menuHeight(menu))) redraw = true;
      if (menuEvent(menu, &e)) continue;
      int player = 0, choice = 0;
      int cmd = menuCommand(&e, &player, &choice);
      if (cmd == MENU_TESTCMD) {
        puts("window: menu command reached the game loop");
      } else if (cmd == MENU_CONTROLLER) {
        if (choice == 0) controls_choose(player, SRC_AUTO, 0);
        else if (choice == 1) controls_choose(player, SRC_KEYBOARD, 0);
        else controls_choose(player, SRC_PAD, choice - 2);
        menuRefreshControllers(menu);
        if (!hidden) cfgSave();
      } else if (cmd != MENU_NONE) {
        menuCmd = cmd;
      } else if (e.type == SDL_QUIT) {
        running = false;
      } else if (e.type == SDL_KEYDOWN) {
        SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_ESCAPE) {
          running = false;
        } else if (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)) {
          if (fullscreen) {
            menuShow(menu, true);
            SDL_SetWindowFullscreen(win, 0);
          } else {
            SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
            menuShow(menu, false);
          }
          fullscreen = !fullscreen;
          redraw = true;
        } else if (key == SDLK_F1) {
          if (onlineState() != ONLINE_PLAYING) snes_reset(snes, false);
        } else if (key == SDLK_F2) {
          rs.console = !rs.console;
          printf("console DAC filter %s\n", rs.console ? "on" : "off");
        }
      } else {
        controls_event(&e);
      }
    }
    if (g_quitSignal) running = false;
    if (controls_takeChanged()) menuRefreshControllers(menu);
    if (!guest && !hidden) {
      sramTick(snes, SDL_GetTicks());
      const std::string stopped = sramTakePlayNote();
      if (!stopped.empty()) showNotice(win, stopped.c_str());
    }

    if (menuCmd == MENU_LEAVE) {
      relaunch = true;
      relaunchArgs[0] = 0;
      break;
    }
    if (menuCmd == MENU_HOST || menuCmd == MENU_JOIN) {
      if (menuDialog(win, menuCmd == MENU_JOIN, relaunchArgs, sizeof relaunchArgs)) {
        relaunch = true;
        break;
      }
      // The time spent in the dialog is not owed; it was drawn over the
      // picture.
      last = SDL_GetPerformanceCounter();
      pace.owed = 0;
      redraw = true;
    }

    if (hidden) {
      if (menu && !testPosted && frame > 59) {
        menuPostTestCmd(menu, g_virtualPads ? 1 : -1, 2);
        testPosted = true;
      }
      if ((int64_t)frame >= g_hiddenTest) {
        if (menu && g_virtualPads) menuPostTestCmd(menu, -1, 0);
        break;
      }
    }

    uint64_t now = SDL_GetPerformanceCounter();
    pace_addTime(&pace, (double)(now - last) / (double)freq);
    int ran = 0;
    for (int k = 0; k < pace_framesPerPass; k++) {
      // A hidden test runs exactly its N frames, not up to three more.
      if (hidden && (int64_t)frame >= g_hiddenTest) break;
      int queued = audio ? (int)(SDL_GetQueuedAudioSize(audio) / 4) : 0;
      if (!pace_takeFrame(&pace, queued)) break;
      uint16_t local = bot ? botButtons(frame)
                     : onlineState() == ONLINE_PLAYING ? controls_everything()
                                                       : controls_player(0);
      uint16_t p1 = local, p2 = controls_player(1);
      if (onlineIsHost() && onlineState() == ONLINE_WAITING) onlineHostPoll(snes);
      if (onlineState() == ONLINE_PLAYING && !onlineNextFrame(local, &p1, &p2)) {
        pace_giveBack(&pace);
        break;
      }
      if (audio && frame > 120 && queued == 0) {
        underruns++;
        printf("audio underrun at frame %u (video frame %u)\n", frame, snes->frames);
      }
      applyButtons(snes, 1, p1);
      applyButtons(snes, 2, p2);
      uint32_t before = snes->frames;
      runFrame(snes, hook);
      onlineAfterFrame(snes);
      pace_ranFrames(&pace, snes->frames - before);
      frame++;
      ran++;

      if (audio) {
        if (g_audioOld) {
          snes_setSamples(snes, g_samples, 800);
          if (queued <= 4800) SDL_QueueAudio(audio, g_samples, 3200);
          else drops++;
        } else {
          pace.steered = onlineState() == ONLINE_PLAYING;
          pace_soundQueued(&pace, queued);
          int n = rs_pull(&rs, snes, pace_soundRatio(&pace), g_samples, 4096);
          SDL_QueueAudio(audio, g_samples, (Uint32)n * 4);
          g_sent += (uint64_t)n;
          if (frame > 120) {
            // The figures of the first report count from here, not from 0.
            if (!g_t0) {
              g_t0 = SDL_GetPerformanceCounter();
              g_sent0 = g_sent;
              g_vfs = snes->frames;
            }
            g_minQueued = std::min(g_minQueued, queued);
            if (frame % 600 == 0) {
              uint64_t t = SDL_GetPerformanceCounter();
              double secs = g_t0 ? (double)(t - g_t0) / (double)freq : 0;
              double vfps = secs > 0 ? (snes->frames - g_vfs) / secs : 0;
              double sps = secs > 0 ? (double)(g_sent - g_sent0) / secs : 0;
              printf("audio queue: lowest %d (%.1f ms), target %.0f | %.3f video fps, %.1f samples/s\n",
                     g_minQueued, g_minQueued * 1000.0 / rate, target, vfps, sps);
              g_minQueued = 0x40000000;
              g_t0 = t;
              g_sent0 = g_sent;
              g_vfs = snes->frames;
            }
          }
        }
      }

      void* pixels;
      int pitch;
      if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) == 0) {
        // The texture rows are 2,048 bytes, exactly what the PPU writes.
        if (pitch == 2048) snes_setPixels(snes, (uint8_t*)pixels);
        SDL_UnlockTexture(tex);
      }

      if (!interp) {
        char title[200];
        if (onlineState() != ONLINE_OFF) {
          if (frame % 30 == 0) {
            snprintf(title, sizeof title, "Quillmoor 3 - native - %s", onlineStatus());
            SDL_SetWindowTitle(win, title);
          }
        } else if (frame % 300 == 0) {
          uint64_t total = rc_icount + g_missRom + g_missRam;
          // While the saves cannot go to the battery file, the title says
          // where they are (the box at the first failure may be long gone).
          const std::string saves = sramTitleNote();
          snprintf(title, sizeof title, "Quillmoor 3 - native (%.2f%% recompiled)%s%s",
                   total ? 100.0 * (double)rc_icount / (double)total : 0.0, saves.empty() ? "" : " - ", saves.c_str());
          SDL_SetWindowTitle(win, title);
        }
      }
    }
    if (menuOpen(menu)) redraw = true;
    if (pace_present(ran, redraw)) {
      redraw = false;
      SDL_RenderClear(ren);
      SDL_Rect src{0, 16, 512, 448};
      if (int bar = menuHeight(menu)) {
        // The menu bar takes the top of the window, as a native menu bar
        // takes it from the client area: the picture is fitted into the rest.
        int ww = 0, wh = 0, winW = 0, winH = 0;
        SDL_GetRendererOutputSize(ren, &ww, &wh);
        SDL_GetWindowSize(win, &winW, &winH);
        if (winW > 0) bar = bar * ww / winW;  // window points to renderer pixels
        SDL_RenderSetLogicalSize(ren, 0, 0);
        double scale = std::min(ww / 512.0, (wh - bar) / 448.0);
        int dw = (int)(512 * scale), dh = (int)(448 * scale);
        SDL_Rect dst{(ww - dw) / 2, bar + (wh - bar - dh) / 2, dw, dh};
        SDL_RenderCopy(ren, tex, &src, &dst);
        SDL_RenderSetLogicalSize(ren, 512, 448);
      } else {
        SDL_RenderCopy(ren, tex, &src, nullptr);
      }
      menuDraw(menu);
      if (!fullscreen && SDL_GetTicks() - placedAt < 3000 &&
          (menuHeight(menu) != placedBar || !(windowBorders(win) == placedFrame))) {
        // The window manager's frame is known only once the window is
        // shown, and the bar may come out another height than expected: fit
        // again, in the first seconds only, so that a size the user chose
        // is kept.
        placedBar = menuHeight(menu);
        placedFrame = placeWindow(win, placedBar);
      }
      SDL_RenderPresent(ren);
    }
    last = now;
    if (!ran) {
      // A frame held for the partner's input: the status says for how long,
      // and the title has to follow it while no frame runs.
      if (!interp && onlineState() == ONLINE_PLAYING) {
        char title[200];
        snprintf(title, sizeof title, "Quillmoor 3 - native - %s", onlineStatus());
        if (strcmp(title, SDL_GetWindowTitle(win)) != 0) SDL_SetWindowTitle(win, title);
      }
      // Until the next frame is due, or an event comes first (left in the
      // queue for the next pass).
      int queued = audio ? (int)(SDL_GetQueuedAudioSize(audio) / 4) : 0;
      SDL_WaitEventTimeout(nullptr, pace_waitMs(&pace, queued));
    }
  }

  onlineFinish(snes);
  if (!guest && !hidden) {
    // In a read-only folder the log cannot be written either: the box is
    // the only place a window user sees this.
    char note[4000];
    saveSram(snes, note, sizeof note);
    // Nothing is written to the folder after this: it is let go before the
    // box, which may outlive this process (SDL's X11 box is a child).
    sramUnlockFolder();
    if (note[0]) showNotice(win, note);
  }
  printf("audio (%s): %u underruns, %u dropped blocks in %u frames\n", g_audioOld ? "old" : "new", underruns,
         drops, frame);
  if (!hidden && g_covNew > 0) {
    // The list is developer output: only when its folder is there.
    char path[1200], why[600];
    if (!writeCoverageList("play", path, sizeof path, why, sizeof why) && errno == LINK_UNTRUSTED)
      printf("coverage not written: %scoverage is %s\n", printable(g_base).c_str(), fileProblem(LINK_UNTRUSTED));
  }
  menuDetach(menu);
  controls_closeAll();
  if (audio) SDL_CloseAudioDevice(audio);
  snes_free(snes);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_Quit();
  if (relaunch) {
    char args[1500];
    if (g_romArg && strchr(g_romArg, '"')) {
      // A quote in the path would end the quoted value early on the new line.
      printf("can't relaunch with --rom %s\n", g_romArg);
      return 0;
    }
    int n = g_romArg ? snprintf(args, sizeof args, "%s --rom \"%s\"", relaunchArgs, g_romArg)
                     : snprintf(args, sizeof args, "%s", relaunchArgs);
    // A cut-off line would name another ROM file.
    if (n < 0 || n >= (int)sizeof args) {
      printf("can't relaunch: the arguments are longer than %d characters\n", (int)sizeof args - 1);
      return 0;
    }
    relaunchSelf(args);
  }
  return 0;
}
