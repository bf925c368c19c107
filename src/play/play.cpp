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
#include "online_glue.h"
#include "play.h"
#include "platform.h"
#include "ppu.h"
#include "pacing.h"
#include "rc_runtime.h"
#include "settings.h"
#include "snes.h"
#include "ui.h"

const char* g_romArg;
int g_hiddenTest;
int g_virtualPads;
bool g_audioOld;
bool g_consoleFilter = true;

namespace {

// The output chain, how the window was placed, and its title.
struct Video {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  SDL_Texture* tex = nullptr;
  bool fullscreen = false;
  bool redraw = true;  // the window wants drawing though no new picture came (drawn at once)
  int placedBar = 0;   // the menu bar's height, and the window manager's frame, when last placed
  WindowBorders placedFrame{};
  uint32_t placedAt = 0;
  TitlePace title;
};

// The sound device and the sound of the frames.
struct Sound {
  SDL_AudioDeviceID dev = 0;
  int rate = 48000;       // output frames a second
  int deviceFrames = 0;   // the device's buffer (0 without a device)
  double target = 0;      // the queue's target, output frames
  Resampler rs;
  uint32_t underruns = 0, drops = 0;
  int16_t samples[4096 * 2];  // stereo output frames of one machine frame (both paths), or of fill
  SoundFill fill;
  SoundReport report;
};

// The loop: what it runs, where it stands, and how it ends.
struct Loop {
  bool interp, bot, hidden;
  bool guest = false;  // joined a game at start-up: the game is the host's
  CpuExecHook hook = nullptr;
  Snes* snes = nullptr;
  MenuBar* menu = nullptr;
  uint64_t freq = 0, last = 0;  // the performance counter's rate, and its value at the last pass
  Pace pace{};
  uint32_t frame = 0;  // frames run by this loop (not the machine's own count)
  uint64_t played = 0;  // the machine's frames those runs took it on (a run may take more than one)
  bool running = true, relaunch = false, testPosted = false;
  char relaunchArgs[192] = "";
};

// ---------------------------------------------------------------- set-up

void attachVirtualPads(int count) {
  for (int i = 0; i < count; i++)
    if (SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0) < 0)
      printf("no virtual joystick: %s\n", SDL_GetError());
}

bool startSdl(bool hidden) {
  if (hidden && g_virtualPads) onlyVirtualPads();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    printf("SDL init failed: %s\n", SDL_GetError());
    return false;
  }
  // Without sound the game plays silently, paced by the clock.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) printf("audio: no sound (%s); the game keeps its pace by the clock\n", SDL_GetError());
  return true;
}

// Twice the picture, centred, or the largest of its shape that the
// display's usable area holds: a window taller than a laptop's screen would
// put its title and the menu bar out of reach.
// It is made hidden: SDL makes a window anew for an OpenGL renderer, and keys
// typed into the first one while the renderer is made would be lost.
SDL_Window* openWindow(bool interp) {
  const char* fixedTitle = interp ? "QVZ3 (interpreter)" : "Quillmoor 3 - native";
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  WindowRect area{0, 0, 2 * PICTURE_W, 2 * PICTURE_H};
  usableArea(0, &area);
  WindowRect first = windowFit(area, {0, 0, 0, 0}, 0);
  return SDL_CreateWindow(fixedTitle, first.x, first.y, first.w, first.h, flags);
}

// An accelerated renderer presented with the vertical sync, else (no GPU, a
// virtual display) one that draws in software.
SDL_Renderer* openRenderer(SDL_Window* win) {
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (ren) return ren;
  printf("window: no accelerated renderer (%s), using software\n", SDL_GetError());
  return SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
}

bool openVideo(Video* v, bool interp, bool hidden) {
  v->win = openWindow(interp);
  if (v->win) v->ren = openRenderer(v->win);
  if (!v->ren) {
    printf("window: %s\n", SDL_GetError());
    SDL_Quit();
    return false;
  }
  if (!hidden) SDL_ShowWindow(v->win);
  SDL_RenderSetLogicalSize(v->ren, PICTURE_W, PICTURE_H);
  v->tex = SDL_CreateTexture(v->ren, SDL_PIXELFORMAT_RGBX8888, SDL_TEXTUREACCESS_STREAMING, ppu_outputWidth,
                             ppu_outputHeight);
  return true;
}

// Without a device the game plays silently, paced by the clock.
void openSound(Sound* s) {
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 512;
  s->dev = SDL_WasInit(SDL_INIT_AUDIO) ? SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0) : 0;
  if (s->dev) SDL_PauseAudioDevice(s->dev, 0);
  else if (SDL_WasInit(SDL_INIT_AUDIO)) printf("audio: no sound device (%s); the game keeps its pace by the clock\n", SDL_GetError());
  if (s->dev) {
    s->rate = have.freq;
    s->deviceFrames = have.samples;
  }
}

void openControls(bool hidden) {
  if (hidden) attachVirtualPads(g_virtualPads);
  SDL_version v;
  SDL_GetVersion(&v);
  printf("SDL %d.%d.%d, %d joystick device(s) at start\n", v.major, v.minor, v.patch, SDL_NumJoysticks());
  controls_init();
}

// Saved games that could not be loaded are told before a session played
// without them; a guest's session is the host's game. A host listens while
// the box is open: its loop answers the connections between its frames.
void tellStartNote(const Loop& l, const Video& v) {
  if (l.guest || l.hidden) return;
  if (const std::string note = sramStartNote(); !note.empty()) showNotice(v.win, note.c_str(), onlineWhileStartBox);
}

// Hosting or joining as asked; the menu bar and the window placed for it;
// what start-up has to tell.
void startOnline(Loop* l, Video* v) {
  char fail[400] = "";
  onlineSetFrameHook(l->interp ? hookTrace : hookRecomp);
  l->guest = onlineStart(l->snes, v->win, l->hidden, fail, sizeof fail);
  // A host tells it once it listens: the box holds the loop that sends a
  // guest the game, so a guest that comes while the player reads it is told
  // so at once, where it would wait in vain until its join gave up.
  if (g_netHost) tellStartNote(*l, *v);
  l->menu = menuAttach(v->win, onlineState() != ONLINE_OFF, onlineIsHost());
  // The bar is added to the window's height, so that the picture keeps its
  // scale; the frame of a window manager is known once the window is shown.
  v->placedBar = menuHeight(l->menu);
  v->placedFrame = placeWindow(v->win, v->placedBar);
  v->placedAt = SDL_GetTicks();
  if (fail[0]) {
    printf("online: %s\n", fail);
    if (l->menu && !l->hidden) showWarning(v->win, fail);
  }
  // Offline, and a join that failed (which plays offline), tell it now.
  if (!g_netHost) tellStartNote(*l, *v);
}

void startSound(Sound* s, Snes* snes) {
  rs_init(&s->rs, snes, s->rate);
  s->rs.console = g_consoleFilter;
  s->target = s->rate * 0.05;
  sf_init(&s->fill);
}

void startLoop(Loop* l, const Sound& s) {
  l->freq = SDL_GetPerformanceFrequency();
  l->last = SDL_GetPerformanceCounter();
  l->pace = Pace{s.dev && !g_audioOld, 0, s.target, s.rate, s.deviceFrames};
  l->hook = l->interp ? hookTrace : hookRecomp;
}

// ---------------------------------------------------------------- events

enum KeyAction { KEY_NONE, KEY_QUIT, KEY_FULLSCREEN, KEY_RESET, KEY_FILTER };

// What a key pressed does in the loop (the keyboard player's buttons are
// read as a whole elsewhere).
KeyAction keyAction(const SDL_Keysym& key) {
  if (key.sym == SDLK_ESCAPE) return KEY_QUIT;
  if (key.sym == SDLK_RETURN && (key.mod & KMOD_ALT)) return KEY_FULLSCREEN;
  if (key.sym == SDLK_F1) return KEY_RESET;
  if (key.sym == SDLK_F2) return KEY_FILTER;
  return KEY_NONE;
}

void toggleFullscreen(Loop* l, Video* v) {
  if (v->fullscreen) {
    menuShow(l->menu, true);
    SDL_SetWindowFullscreen(v->win, 0);
  } else {
    SDL_SetWindowFullscreen(v->win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    menuShow(l->menu, false);
  }
  v->fullscreen = !v->fullscreen;
  v->redraw = true;
}

void pressKey(Loop* l, Video* v, Sound* s, KeyAction action) {
  switch (action) {
    case KEY_QUIT:
      l->running = false;
      break;
    case KEY_FULLSCREEN:
      toggleFullscreen(l, v);
      break;
    case KEY_RESET:
      if (onlineMayReset()) snes_reset(l->snes, false);
      else if (onlineState() != ONLINE_PLAYING) puts("online: F1 does nothing while player 2 takes the game");
      break;
    case KEY_FILTER:
      s->rs.console = !s->rs.console;
      printf("console DAC filter %s\n", s->rs.console ? "on" : "off");
      break;
    case KEY_NONE:
      break;
  }
}

// The Controllers menu: choice 0 is automatic, 1 the keyboard, 2 on the
// pads in their order.
void chooseController(Loop* l, int player, int choice) {
  if (choice == 0) controls_choose(player, SRC_AUTO, 0);
  else if (choice == 1) controls_choose(player, SRC_KEYBOARD, 0);
  else controls_choose(player, SRC_PAD, choice - 2);
  menuRefreshControllers(l->menu);
  if (!l->hidden) cfgSave(sramFolders(), g_settings);
}

// The events of a pass; returns the menu's command among them (the last
// one wins).
int takeEvents(Loop* l, Video* v, Sound* s) {
  int menuCmd = MENU_NONE;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (pace_redraws(e, menuHeight(l->menu))) v->redraw = true;
    if (menuEvent(l->menu, &e)) continue;
    int player = 0, choice = 0;
    const int cmd = menuCommand(&e, &player, &choice);
    if (cmd == MENU_TESTCMD) puts("window: menu command reached the game loop");
    else if (cmd == MENU_CONTROLLER) chooseController(l, player, choice);
    else if (cmd != MENU_NONE) menuCmd = cmd;
    else if (e.type == SDL_QUIT) l->running = false;
    else if (e.type == SDL_KEYDOWN) pressKey(l, v, s, keyAction(e.key.keysym));
    else controls_event(&e);
  }
  return menuCmd;
}

// The battery file is written as the game plays; what stopped it is told.
void keepBattery(const Loop& l, const Video& v) {
  if (l.guest || l.hidden) return;
  plat_save_begins();
  sramTick(l.snes, SDL_GetTicks());
  plat_save_ends();
  const std::string stopped = sramTakePlayNote();
  if (!stopped.empty()) showNotice(v.win, stopped.c_str());
}

// The menu's command: Leave relaunches offline; Host or Join opens its
// dialog, whose OK relaunches with its choice. True when the loop ends.
bool obeyMenu(Loop* l, Video* v, int cmd) {
  if (cmd == MENU_LEAVE) {
    l->relaunch = true;
    l->relaunchArgs[0] = 0;
    return true;
  }
  if (cmd == MENU_END_PARTNER) return onlineEndPartner(), false;
  if (cmd != MENU_HOST && cmd != MENU_JOIN) return false;
  if (menuDialog(v->win, cmd == MENU_JOIN, l->relaunchArgs, sizeof l->relaunchArgs)) {
    l->relaunch = true;
    return true;
  }
  // The time spent in the dialog is not owed; it was drawn over the picture.
  l->last = SDL_GetPerformanceCounter();
  l->pace.owed = 0;
  v->redraw = true;
  return false;
}

// A hidden test posts the menu's test commands after a second of frames
// and ends at its frame count. True when it ends.
bool driveHiddenTest(Loop* l) {
  if (!l->hidden) return false;
  if (l->menu && !l->testPosted && l->frame > 59) {
    menuPostTestCmd(l->menu, g_virtualPads ? 1 : -1, 2);
    l->testPosted = true;
  }
  if ((int64_t)l->frame < g_hiddenTest) return false;
  if (l->menu && g_virtualPads) menuPostTestCmd(l->menu, -1, 0);
  return true;
}

// ---------------------------------------------------------------- frames

enum FrameGo { FRAME_NOT_DUE, FRAME_HELD, FRAME_RUNS };

int queuedFrames(const Sound& s) { return s.dev ? (int)(SDL_GetQueuedAudioSize(s.dev) / 4) : 0; }

// Whether the next frame runs, with both players' buttons: when it is due,
// and online when the partner's input for it is there.
FrameGo nextFrame(Loop* l, int queued, uint16_t* p1, uint16_t* p2) {
  if (!pace_takeFrame(&l->pace, queued)) return FRAME_NOT_DUE;
  const uint16_t local = l->bot ? botButtons(l->frame)
                         : onlineState() == ONLINE_PLAYING ? controls_everything()
                                                           : controls_player(0);
  *p1 = local;
  *p2 = controls_player(1);
  // A host's game waits at the state's frame while a guest takes it.
  const bool held = onlineIsHost() && onlineState() == ONLINE_WAITING && onlineHostPoll(l->snes);
  if (held || (onlineState() == ONLINE_PLAYING && !onlineNextFrame(local, p1, p2))) {
    pace_giveBack(&l->pace);
    return FRAME_HELD;
  }
  return FRAME_RUNS;
}

void runOneFrame(Loop* l, uint16_t p1, uint16_t p2) {
  applyButtons(l->snes, 1, p1);
  applyButtons(l->snes, 2, p2);
  uint32_t before = l->snes->frames;
  runFrame(l->snes, l->hook);
  onlineAfterFrame(l->snes);
  pace_ranFrames(&l->pace, l->snes->frames - before);
  l->played += l->snes->frames - before;
  l->frame++;
}

// Every 600th frame: the lowest the queue was, and the rates since the line
// before.
void reportQueue(const Loop& l, Sound* s, int queued) {
  char line[200];
  if (audio_report(&s->report, queued, l.frame, l.played, l.snes->frames, SDL_GetPerformanceCounter(), l.freq, s->rate,
                   s->target, line, sizeof line))
    puts(line);
}

// The frame's sound into the queue: the old path's fixed block, or the
// resampler's, a little stretched where the pacing asks for it.
void queueSound(Loop* l, Sound* s, int queued) {
  if (!s->dev) return;
  if (g_audioOld) {
    snes_setSamples(l->snes, s->samples, 800);
    if (queued <= 4800) SDL_QueueAudio(s->dev, s->samples, 3200);
    else s->drops++;
    return;
  }
  l->pace.steered = onlineState() == ONLINE_PLAYING;
  pace_soundQueued(&l->pace, queued);
  int n = rs_pull(&s->rs, l->snes, pace_soundRatio(&l->pace), s->samples, 4096);
  sf_frame(&s->fill, s->samples, n);
  SDL_QueueAudio(s->dev, s->samples, (Uint32)n * 4);
  s->report.sent += (uint64_t)n;
  if (l->frame > 120) reportQueue(*l, s, queued);
}

void copyPicture(const Loop& l, const Video& v) {
  void* pixels;
  int pitch;
  if (SDL_LockTexture(v.tex, nullptr, &pixels, &pitch) != 0) return;
  // The texture rows are exactly what the PPU writes.
  if (pitch == ppu_outputPitch) snes_setPixels(l.snes, (uint8_t*)pixels);
  SDL_UnlockTexture(v.tex);
}

// ---------------------------------------------------------------- title

enum TitleKind { TITLE_NONE, TITLE_OFFLINE, TITLE_ONLINE };

// Which title a moment shows: none in the interpreter's window, whose title
// stays fixed; offline, after every 300th frame, the share recompiled;
// online, after each pass, the status line (also while a frame waits for
// the partner's input).
TitleKind titleKind(bool interp, bool afterFrame, OnlineState online, uint32_t frame) {
  if (interp) return TITLE_NONE;
  if (afterFrame) return online == ONLINE_OFF && frame % 300 == 0 ? TITLE_OFFLINE : TITLE_NONE;
  return online != ONLINE_OFF ? TITLE_ONLINE : TITLE_NONE;
}

void showTitle(const Loop& l, Video* v, bool afterFrame) {
  const TitleKind kind = titleKind(l.interp, afterFrame, onlineState(), l.frame);
  if (kind == TITLE_NONE) return;
  char title[200];
  if (kind == TITLE_ONLINE) {
    snprintf(title, sizeof title, "Quillmoor 3 - native - %s", onlineStatus());
  } else {
    uint64_t total = rc_icount + g_missRom + g_missRam;
    // While the saves cannot go to the battery file, the title says where
    // they are (the box at the first failure may be long gone).
    const std::string saves = sramTitleNote();
    snprintf(title, sizeof title, "Quillmoor 3 - native (%.2f%% recompiled)%s%s",
             total ? 100.0 * (double)rc_icount / (double)total : 0.0, saves.empty() ? "" : " - ", saves.c_str());
  }
  if (pace_titleChange(&v->title, (double)SDL_GetPerformanceCounter() / (double)l.freq,
                       strcmp(title, SDL_GetWindowTitle(v->win)) != 0))
    SDL_SetWindowTitle(v->win, title);
}

// Up to four frames, as the pacing and the partner's input allow; returns
// how many ran.
int runFrames(Loop* l, Video* v, Sound* s) {
  int ran = 0;
  for (int k = 0; k < pace_framesPerPass; k++) {
    // A hidden test runs exactly its N frames, not up to three more.
    if (l->hidden && (int64_t)l->frame >= g_hiddenTest) break;
    const int queued = queuedFrames(*s);
    uint16_t p1, p2;
    if (nextFrame(l, queued, &p1, &p2) != FRAME_RUNS) break;
    if (s->dev && l->frame > 120 && queued == 0) {
      s->underruns++;
      printf("audio underrun at frame %u (video frame %u)\n", l->frame, l->snes->frames);
    }
    runOneFrame(l, p1, p2);
    ran++;
    queueSound(l, s, queued);
    copyPicture(*l, *v);
    showTitle(*l, v, true);
  }
  return ran;
}

// ---------------------------------------------------------------- present

// The window manager's frame is known only once the window is shown, and
// the bar may come out another height than expected: fit again, in the
// first seconds only, so that a size the user chose is kept.
void refitWindow(const Loop& l, Video* v) {
  if (v->fullscreen || SDL_GetTicks() - v->placedAt >= 3000) return;
  if (menuHeight(l.menu) == v->placedBar && windowBorders(v->win) == v->placedFrame) return;
  v->placedBar = menuHeight(l.menu);
  v->placedFrame = placeWindow(v->win, v->placedBar);
}

void present(const Loop& l, Video* v) {
  v->redraw = false;
  SDL_RenderClear(v->ren);
  SDL_Rect src{0, PICTURE_TOP, PICTURE_W, PICTURE_H};
  if (int bar = menuHeight(l.menu)) {
    // The menu bar takes the top of the window, as a native menu bar takes
    // it from the client area: the picture is fitted into the rest.
    int ww = 0, wh = 0, winW = 0, winH = 0;
    SDL_GetRendererOutputSize(v->ren, &ww, &wh);
    SDL_GetWindowSize(v->win, &winW, &winH);
    if (winW > 0) bar = bar * ww / winW;  // window points to renderer pixels
    SDL_RenderSetLogicalSize(v->ren, 0, 0);
    double scale = std::min(ww / (double)PICTURE_W, (wh - bar) / (double)PICTURE_H);
    int dw = (int)(PICTURE_W * scale), dh = (int)(PICTURE_H * scale);
    SDL_Rect dst{(ww - dw) / 2, bar + (wh - bar - dh) / 2, dw, dh};
    SDL_RenderCopy(v->ren, v->tex, &src, &dst);
    SDL_RenderSetLogicalSize(v->ren, PICTURE_W, PICTURE_H);
  } else {
    SDL_RenderCopy(v->ren, v->tex, &src, nullptr);
  }
  menuDraw(l.menu);
  refitWindow(l, v);
  SDL_RenderPresent(v->ren);
}

// A pass that ran no frame waits until the next is due, or an event comes
// first (left in the queue for the next pass). While the frame waits for
// the partner, the device plays sound continued from the last, not silence
// between clicks.
void waitForFrame(Loop* l, Sound* s) {
  int queued = queuedFrames(*s);
  if (s->dev && !g_audioOld) {
    const int fill = std::min(pace_fillFrames(&l->pace, queued), 4096);
    if (fill > 0) {
      sf_fill(&s->fill, s->samples, fill);
      SDL_QueueAudio(s->dev, s->samples, (Uint32)fill * 4);
      queued += fill;
    }
  }
  SDL_WaitEventTimeout(nullptr, pace_waitMs(&l->pace, queued));
}

// One pass of the loop; false when the loop ends.
bool pass(Loop* l, Video* v, Sound* s) {
  const int menuCmd = takeEvents(l, v, s);
  if (g_quitSignal) l->running = false;
  if (controls_takeChanged()) menuRefreshControllers(l->menu);
  keepBattery(*l, *v);
  if (obeyMenu(l, v, menuCmd) || driveHiddenTest(l)) return false;
  const uint64_t now = SDL_GetPerformanceCounter();
  pace_addTime(&l->pace, (double)(now - l->last) / (double)l->freq);
  const int ran = runFrames(l, v, s);
  if (menuOpen(l->menu)) v->redraw = true;
  if (pace_present(ran, v->redraw)) present(*l, v);
  l->last = now;
  showTitle(*l, v, false);
  if (!ran) waitForFrame(l, s);
  return l->running;
}

// ---------------------------------------------------------------- the end

// The online goodbye, then the battery file.
void endGame(const Loop& l, const Video& v) {
  onlineFinish(l.snes);
  if (l.guest || l.hidden) return;
  // In a read-only folder the log cannot be written either: the box is the
  // only place a window user sees this.
  char note[4000];
  plat_save_begins();
  saveSram(l.snes, note, sizeof note);
  plat_save_ends();
  // Nothing is written to the folder after this: it is let go before the
  // box, which may outlive this process (SDL's X11 box is a child).
  sramUnlockFolder();
  if (note[0]) showNotice(v.win, note);
}

// The underruns count only where sound played; the fill is told apart from
// the game's own sound.
void reportSound(const Sound& s, uint32_t frames) {
  printf("audio (%s): %s%u underruns, %u dropped blocks in %u frames", g_audioOld ? "old" : "new",
         s.dev ? "" : "no sound played (no sound device), ", s.underruns, s.drops, frames);
  if (s.fill.filled) printf("; %.1f s of sound filled in while frames waited for the partner", (double)s.fill.filled / s.rate);
  printf("\n");
}

// The list is developer output: only when its folder is there.
void writeCoverage(bool hidden) {
  if (hidden || g_covNew <= 0) return;
  char path[1200], why[600];
  if (!writeCoverageList("play", path, sizeof path, why, sizeof why) && errno == LINK_UNTRUSTED)
    printf("coverage not written: %scoverage is %s\n", printable(sramFolders().base).c_str(),
           fileProblem(LINK_UNTRUSTED));
}

void closeAll(const Loop& l, const Video& v, const Sound& s) {
  menuDetach(l.menu);
  controls_closeAll();
  if (s.dev) SDL_CloseAudioDevice(s.dev);
  snes_free(l.snes);
  SDL_DestroyTexture(v.tex);
  SDL_DestroyRenderer(v.ren);
  SDL_DestroyWindow(v.win);
  SDL_Quit();
}

// The program again with the menu's arguments, and the ROM it was given.
void relaunchWith(const char* relaunchArgs) {
  char args[1500];
  if (g_romArg && strchr(g_romArg, '"')) {
    // A quote in the path would end the quoted value early on the new line.
    printf("can't relaunch with --rom %s\n", g_romArg);
    return;
  }
  int n = g_romArg ? snprintf(args, sizeof args, "%s --rom \"%s\"", relaunchArgs, g_romArg)
                   : snprintf(args, sizeof args, "%s", relaunchArgs);
  // A cut-off line would name another ROM file.
  if (n < 0 || n >= (int)sizeof args) {
    printf("can't relaunch: the arguments are longer than %d characters\n", (int)sizeof args - 1);
    return;
  }
  relaunchSelf(args);
}

}  // namespace

void onlyVirtualPads() {
  for (const char* hint : {"SDL_JOYSTICK_HIDAPI", "SDL_JOYSTICK_RAWINPUT", "SDL_XINPUT_ENABLED",
                           "SDL_DIRECTINPUT_ENABLED", "SDL_JOYSTICK_WGI"})
    SDL_SetHint(hint, "0");
}

int modePlay(bool interp, bool bot) {
  Loop l{interp, bot, g_hiddenTest != 0};
  Video v;
  Sound s;
  if (!startSdl(l.hidden) || !openVideo(&v, interp, l.hidden)) return 1;
  openSound(&s);
  openControls(l.hidden);
  l.snes = newSnes();
  loadSram(l.snes);
  startOnline(&l, &v);
  startSound(&s, l.snes);
  startLoop(&l, s);
  while (pass(&l, &v, &s)) {
  }
  endGame(l, v);
  reportSound(s, l.frame);
  writeCoverage(l.hidden);
  closeAll(l, v, s);
  if (l.relaunch) relaunchWith(l.relaunchArgs);
  return 0;
}
