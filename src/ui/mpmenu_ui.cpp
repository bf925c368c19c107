// Drawing of the menu bar, the dialogs and the ROM picker inside SDL windows,
// with Dear ImGui on the SDL renderer. The behaviour lives in mpmenu.cpp; this
// file only shows its models and turns clicks into the same commands.

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backends/imgui_impl_sdl.h"
#include "backends/imgui_impl_sdlrenderer.h"
#include "controls.h"
#include "imgui.h"
#include "mpmenu.h"
#include "platform.h"

struct MpWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ImGuiContext* imgui = nullptr;
  bool ownsWindow = false;
  // A window of its own (a box, the picker, a dialog without an owner):
  // closing it answers it, and SDL must not take that for a quit of the
  // program where it is the only window. The hint is put back on detaching.
  std::string quitHint;
  bool quitHintSet = false;
  bool online = false;
  bool shown = true;
  std::vector<MpMenuItem> bar;
  // A pointer set by a tool that takes pictures of the menus (no real mouse).
  bool pointerSet = false;
  float pointerX = 0, pointerY = 0;
  bool pointerDown = false;
  int barHeight = 0;  // window pixels, measured when the bar is drawn
  // Key and text events not yet given to the UI (see mp_input_batch).
  std::vector<SDL_Event> keys;
  bool closeMenus = false;  // Esc was pressed with a menu open
};

namespace {

MpWindow* g_attached = nullptr;

bool initImgui(MpWindow* w) {
  w->renderer = SDL_GetRenderer(w->window);
  if (!w->renderer) return false;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  w->imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(w->imgui);
  ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the program
  // Held keys repeat as the system repeats them (see mp_input_queue).
  ImGui::GetIO().KeyRepeatDelay = FLT_MAX;
  ImGui::StyleColorsDark();
  bool ok = ImGui_ImplSDL2_InitForSDLRenderer(w->window) && ImGui_ImplSDLRenderer_Init(w->renderer);
  if (previous) ImGui::SetCurrentContext(previous);
  return ok;
}

void shutdownImgui(MpWindow* w) {
  if (!w->imgui) return;
  ImGui::SetCurrentContext(w->imgui);
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(w->imgui);
  w->imgui = nullptr;
}

// ImGui draws in window pixels; the game picture uses a logical size, which
// is lifted for the overlay and put back afterwards.
struct WindowPixels {
  SDL_Renderer* r;
  int lw = 0, lh = 0;
  explicit WindowPixels(SDL_Renderer* renderer) : r(renderer) {
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    if (lw) SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetScale(r, 1.0f, 1.0f);
  }
  ~WindowPixels() {
    if (lw) SDL_RenderSetLogicalSize(r, lw, lh);
  }
};

// Every event of the window goes to the UI through here.
void feed(MpWindow* w, const SDL_Event* ev) {
  ImGui::SetCurrentContext(w->imgui);
  if (!mp_input_queue(&w->keys, *ev)) ImGui_ImplSDL2_ProcessEvent(ev);
}

// The queued key and text events that this frame takes.
void releaseKeys(MpWindow* w) {
  int take = mp_input_batch(w->keys.data(), static_cast<int>(w->keys.size()));
  ImGuiIO& io = ImGui::GetIO();
  for (int i = 0; i < take; i++) {
    const SDL_Event& e = w->keys[i];
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type != SDL_TEXTINPUT) {
      // The modifiers as they were with this key, not as they are now.
      Uint16 mod = e.key.keysym.mod;
      io.KeyShift = (mod & KMOD_SHIFT) != 0;
      io.KeyCtrl = (mod & KMOD_CTRL) != 0;
      io.KeyAlt = (mod & KMOD_ALT) != 0;
      io.KeySuper = (mod & KMOD_GUI) != 0;
    }
  }
  w->keys.erase(w->keys.begin(), w->keys.begin() + take);
}

void beginFrame(MpWindow* w) {
  ImGui::SetCurrentContext(w->imgui);
  releaseKeys(w);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  if (w->pointerSet) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(w->pointerX, w->pointerY);
    io.MouseDown[0] = w->pointerDown;
  }
  ImGui::NewFrame();
}

void endFrame(MpWindow* w) {
  ImGui::Render();
  WindowPixels px(w->renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void clearModalFrame(MpWindow* w) {
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer);
}

void showModalFrame(MpWindow* w) {
  SDL_RenderPresent(w->renderer);
  SDL_Delay(16);
}

// A frame of a window that shows only a modal dialog: a black background
// under the dialog, then about 60 frames a second.
void presentModalFrame(MpWindow* w) {
  clearModalFrame(w);
  endFrame(w);
  showModalFrame(w);
}

// Menu labels keep their '&' accelerator marks in the model; ImGui shows the
// text without them.
std::string label(const std::string& text, int uniq) {
  std::string out;
  for (char c : text)
    if (c != '&') out += c;
  return out + "##" + std::to_string(uniq);
}

void drawItems(const std::vector<MpMenuItem>& items, int& uniq) {
  for (const MpMenuItem& it : items) {
    uniq++;
    if (it.separator) {
      ImGui::Separator();
    } else if (!it.submenu.empty()) {
      if (ImGui::BeginMenu(label(it.text, uniq).c_str(), !it.grey)) {
        drawItems(it.submenu, uniq);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(label(it.text, uniq).c_str(), nullptr, it.ticked, !it.grey) &&
               it.id != 0) {
      mp_post_command(it.id, false);
    }
  }
}

bool runModal(MpWindow* w, MpDialog* d);

// What a modal loop (a dialog, a box, the picker) does with the events that
// are not its own, so that none is lost while it is open: controllers
// plugged in or out take or free their slots as in play; a quit, the other
// windows' window events and the audio devices' events are kept, in order,
// for the loop that comes after. True when the event was taken here.
bool modalPassOn(const SDL_Event& ev, Uint32 ownWindow, std::vector<SDL_Event>* later) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      controls_event(&ev);
      return true;
    case SDL_QUIT:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
      later->push_back(ev);
      return true;
    case SDL_WINDOWEVENT:
      if (ev.window.windowID == ownWindow) return false;
      later->push_back(ev);
      return true;
    default:
      return false;
  }
}

// A modal loop ends at a quit, and at a quit signal (Ctrl-C, SIGTERM, the
// terminal closed): the game then ends as after Esc.
bool modalQuit(const std::vector<SDL_Event>& later) {
  if (g_quitSignal) return true;
  for (const SDL_Event& ev : later)
    if (ev.type == SDL_QUIT) return true;
  return false;
}

void keepForLater(std::vector<SDL_Event>* later) {
  for (SDL_Event& ev : *later) SDL_PushEvent(&ev);
  later->clear();
}

// Closing a window of its own answers the loop; closing the game window
// (where a dialog is drawn in it) is a quit, which SDL sends after it.
bool closedOwnWindow(const MpWindow* w, const SDL_Event& ev) {
  return w->ownsWindow && ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE &&
         ev.window.windowID == SDL_GetWindowID(w->window);
}

MpWindow* tempWindow(const char* title, int width, int height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  MpWindow* w = new MpWindow;
  const char* hint = SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE);
  w->quitHintSet = hint != nullptr;
  w->quitHint = hint ? hint : "";
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Shown only once it has its renderer: SDL makes the window anew for one
  // that draws with OpenGL, and the first one, shown meanwhile (long enough
  // on a busy machine), would take the keyboard and the keys typed into it
  // with it when it went.
  w->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
  if (w->window) {
    SDL_Renderer* r = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) r = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    (void)r;
  }
  w->ownsWindow = true;
  if (!w->window || !initImgui(w)) {
    mp_detach(w);
    return nullptr;
  }
  SDL_ShowWindow(w->window);
  return w;
}

// The number boxes take digits only (ImGui's decimal filter would also let
// '.', '+', '-', '*' and '/' through, typed or pasted).
int digitsOnly(ImGuiInputTextCallbackData* data) {
  return data->EventChar >= '0' && data->EventChar <= '9' ? 0 : 1;
}

void inputText(const char* id, std::string& value, size_t max, ImGuiInputTextFlags flags,
               bool* typed = nullptr) {
  char buf[256];
  snprintf(buf, sizeof buf, "%s", value.c_str());
  ImGuiInputTextCallback filter = nullptr;
  if (flags & ImGuiInputTextFlags_CharsDecimal) {
    flags = (flags & ~ImGuiInputTextFlags_CharsDecimal) | ImGuiInputTextFlags_CallbackCharFilter;
    filter = digitsOnly;
  }
  if (ImGui::InputText(id, buf, std::min(max + 1, sizeof buf), flags, filter)) {
    value = buf;
    if (typed) *typed = true;
  }
}

constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse;

// A UI window that fills the whole SDL window (a dialog, a box, the picker).
void beginWholeWindow(const char* title, ImGuiWindowFlags flags) {
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin(title, nullptr, flags);
}

bool keyPressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); }

void drawHostControls(MpDialog* d) {
  ImGui::TextWrapped("You are player 1. Your partner joins as player 2 (the game's own 2-player Team mode).");
  ImGui::Text("Your address (give it to your partner):");
  inputText("##1003", d->address, 63, ImGuiInputTextFlags_ReadOnly);
  ImGui::SameLine();
  if (ImGui::Button("Copy")) mp_dialog_command(d, 1007);
  ImGui::TextWrapped("%s", d->addressNote.c_str());
  ImGui::Text("Port:");
  ImGui::SameLine();
  inputText("##1004", d->port, 5, ImGuiInputTextFlags_CharsDecimal);
  ImGui::Text("Input delay (frames):");
  ImGui::SameLine();
  inputText("##1005", d->delay, 5, ImGuiInputTextFlags_CharsDecimal);
  if (ImGui::Button("Host") || keyPressed(ImGuiKey_Enter)) mp_dialog_command(d, 1);
}

// The Join list's lines; a click selects the game of a line.
void drawGameList(MpDialog* d) {
  if (!ImGui::BeginListBox("##1008", ImVec2(-1, 90))) return;
  if (d->games.empty() && !d->listHint.empty()) ImGui::TextDisabled("%s", d->listHint.c_str());
  // The selected game is the brightest line, brighter than the one under
  // the pointer: a pointer left on the line just clicked must not keep the
  // look of the pick on a game that moves onto that line.
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec4 dim = style.Colors[ImGuiCol_Header];
  const ImVec4 held = style.Colors[ImGuiCol_HeaderHovered];
  const ImVec4 bright = style.Colors[ImGuiCol_HeaderActive];
  for (int i = 0; i < static_cast<int>(d->games.size()); i++) {
    bool selected = i == d->selection;
    ImGui::PushStyleColor(ImGuiCol_Header, bright);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, selected ? bright : dim);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, selected ? bright : held);
    if (ImGui::Selectable((d->games[i] + "##" + std::to_string(i)).c_str(), selected,
                          ImGuiSelectableFlags_AllowDoubleClick)) {
      mp_dialog_select(d, i, ImGui::IsMouseDoubleClicked(0));
    }
    ImGui::PopStyleColor(3);
  }
  ImGui::EndListBox();
}

void drawJoinControls(MpDialog* d) {
  ImGui::Text("%s", d->gamesLabel.c_str());
  drawGameList(d);
  if (!d->moreGames.empty()) ImGui::TextWrapped("%s", d->moreGames.c_str());
  ImGui::TextWrapped("Host address (filled in when a game is found, you can type another):");
  bool typed = false;
  std::string addr = d->address;
  inputText("##1003", addr, 63, 0, &typed);
  if (typed) mp_dialog_address_typed(d, addr);
  ImGui::Text("Port:");
  ImGui::SameLine();
  inputText("##1004", d->port, 5, ImGuiInputTextFlags_CharsDecimal);
  if (ImGui::Button("Join") || keyPressed(ImGuiKey_Enter)) mp_dialog_command(d, 1);
}

void drawDialog(MpDialog* d) {
  beginWholeWindow(d->title.c_str(), kFixedWindow);
  if (d->resource == 100) drawHostControls(d);
  else drawJoinControls(d);
  ImGui::SameLine();
  if (ImGui::Button("Cancel") || keyPressed(ImGuiKey_Escape)) mp_dialog_command(d, 2);
  ImGui::End();
}

bool runModal(MpWindow* w, MpDialog* d) {
  uint32_t lastTimer = plat_ticks();
  const Uint32 own = SDL_GetWindowID(w->window);
  std::vector<SDL_Event> later;
  while (!d->ended) {
    SDL_Event ev;
    while (!d->ended && SDL_PollEvent(&ev)) {
      if (closedOwnWindow(w, ev)) mp_dialog_command(d, 2);
      else if (!modalPassOn(ev, own, &later)) feed(w, &ev);
    }
    if (!d->ended && modalQuit(later)) mp_dialog_command(d, 2);
    if (d->ended) break;
    if (plat_ticks() - lastTimer >= 300) {
      lastTimer = plat_ticks();
      mp_dialog_timer(d);
    }
    beginFrame(w);
    drawDialog(d);
    presentModalFrame(w);
  }
  keepForLater(&later);
  return d->result == 1;
}

}  // namespace

MpWindow* mp_attach(SDL_Window* window, bool online, bool host) {
  if (!window) return nullptr;
  MpWindow* w = new MpWindow;
  w->window = window;
  w->online = online;
  if (!initImgui(w)) {
    mp_detach(w);
    return nullptr;
  }
  w->bar = mp_build_menu(online, host);
  // The bar is one row of the default font with its padding; known before
  // the first drawing so that the window can be sized for it.
  ImGui::SetCurrentContext(w->imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Build();
  float font = io.Fonts->Fonts.empty() ? 13.0f : io.Fonts->Fonts[0]->FontSize;
  w->barHeight = static_cast<int>(font + 2 * ImGui::GetStyle().FramePadding.y + 0.5f);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  g_attached = w;
  return w;
}

void mp_detach(MpWindow* w) {
  if (!w) return;
  shutdownImgui(w);
  if (w->ownsWindow) {
    if (w->renderer) SDL_DestroyRenderer(w->renderer);
    if (w->window) SDL_DestroyWindow(w->window);
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, w->quitHintSet ? w->quitHint.c_str() : nullptr);
  }
  if (g_attached == w) g_attached = nullptr;
  delete w;
}

void mp_show_menu(MpWindow* w, bool show) {
  if (w) w->shown = show;
}

void mp_refresh_controllers(MpWindow* w) {
  MpWindow* target = w ? w : g_attached;
  if (!target || target->bar.size() < 2) return;
  target->bar[1].submenu = mp_controllers_menu();
}

bool mp_menu_event(MpWindow* w, const SDL_Event* ev) {
  if (!w || !w->shown) return false;
  if (ev->type == SDL_KEYDOWN && ev->key.keysym.sym == SDLK_ESCAPE && mp_menu_open(w)) {
    // Esc closes the open menu, as in any menu bar; it quits only in play.
    w->closeMenus = true;
    return true;
  }
  feed(w, ev);
  ImGuiIO& io = ImGui::GetIO();
  bool mouse = ev->type == SDL_MOUSEBUTTONDOWN || ev->type == SDL_MOUSEBUTTONUP ||
               ev->type == SDL_MOUSEWHEEL;
  return mouse && io.WantCaptureMouse;
}

void mp_menu_draw(MpWindow* w) {
  if (!w || !w->shown) return;
  beginFrame(w);
  if (ImGui::BeginMainMenuBar()) {
    w->barHeight = static_cast<int>(ImGui::GetWindowSize().y + 0.5f);
    int uniq = 0;
    for (const MpMenuItem& top : w->bar) {
      uniq++;
      if (ImGui::BeginMenu(label(top.text, uniq).c_str())) {
        // Closing a menu closes the submenus open under it.
        if (w->closeMenus) ImGui::CloseCurrentPopup();
        drawItems(top.submenu, uniq);
        ImGui::EndMenu();
      }
    }
    ImGui::EndMainMenuBar();
  }
  w->closeMenus = false;
  endFrame(w);
}

bool mp_menu_open(MpWindow* w) {
  if (!w || !w->imgui || !w->shown || w->closeMenus) return false;
  ImGui::SetCurrentContext(w->imgui);
  return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

int mp_menu_height(MpWindow* w) { return w && w->shown ? w->barHeight : 0; }

void mp_set_pointer(MpWindow* w, float x, float y, bool down) {
  if (!w) return;
  w->pointerSet = true;
  w->pointerX = x;
  w->pointerY = y;
  w->pointerDown = down;
}

void mp_dialog_render(MpWindow* w, MpDialog* d) {
  beginFrame(w);
  drawDialog(d);
  endFrame(w);
}

void mp_post_testcmd(MpWindow* w, int player, int choice) {
  bool attached = w && w->shown && !w->bar.empty();
  // Like a native menu bar, the bar is not part of the client area.
  int width = 0, height = 0;
  if (w) SDL_GetWindowSize(w->window, &width, &height);
  height -= mp_menu_height(w);
  printf("window: menu bar %s, client area %ldx%ld\n", attached ? "attached" : "MISSING",
         static_cast<long>(width), static_cast<long>(height));
  if (attached) dump_menu(w->bar, 0);
  mp_post_command(MP_ID_TESTCMD, false);
  if (player >= 0) mp_post_command(MP_ID_CONTROLLER_BASE + 32 * player + choice, false);
}

int mp_dialog(SDL_Window* owner, int join, int port, int delay, const char* lasthost,
              mp_choice* out) {
  mp_dialog_prepare(port, delay, lasthost);
  MpWindow* w = (g_attached && owner && g_attached->window == owner) ? g_attached : nullptr;
  MpWindow* temp = nullptr;
  if (!w) {
    temp = tempWindow(join ? "Multiplayer - Join a game" : "Multiplayer - Host a game", 560, 340);
    w = temp;
  }
  MpDialog d;
  mp_dialog_open(&d, join != 0);
  bool ok = false;
  if (w) {
    ok = runModal(w, &d);
  } else {
    puts("window: cannot show the dialog");
    mp_dialog_command(&d, 2);
  }
  mp_detach(temp);
  if (ok) *out = mp_dialog_result();
  return ok ? 1 : 0;
}

// ---- message boxes ----------------------------------------------------------

namespace {

struct BoxSize {
  int width, height;
};

// The default font is 7 x 13 pixels a character; long lines are wrapped.
BoxSize boxSize(const char* text) {
  int longest = 0, lines = 1, run = 0;
  for (const char* p = text; *p; p++) {
    if (*p == '\n') {
      lines += run / 90;
      longest = std::max(longest, std::min(run, 100));
      run = 0;
      lines++;
    } else {
      run++;
    }
  }
  lines += run / 90;
  longest = std::max(longest, std::min(run, 100));
  return {std::max(320, 7 * longest + 40), 14 * lines + 56};
}

// What one event does to the box: its answer (1 OK, 0 Cancel), or -1.
int boxEvent(MpWindow* w, const SDL_Event& ev, MpBoxKeys* keys, bool cancel, std::vector<SDL_Event>* later) {
  const Uint32 own = SDL_GetWindowID(w->window);
  if (closedOwnWindow(w, ev)) return 0;
  if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
    // The keys answer the box here, not in the UI, which would take a
    // repeat of a key held since before the box for a press.
    int key = mp_box_keys_event(keys, ev, own);
    if (key == MP_BOX_ESC) return cancel ? 0 : 1;
    return key >= 0 ? 1 : -1;
  }
  if (ev.type != SDL_TEXTINPUT && !modalPassOn(ev, own, later)) feed(w, &ev);
  return -1;
}

// One frame of the box: its answer when a button was clicked, or -1.
int drawBox(MpWindow* w, const char* text, bool cancel) {
  int result = -1;
  beginFrame(w);
  beginWholeWindow("##box", ImGuiWindowFlags_NoTitleBar | kFixedWindow);
  ImGui::TextWrapped("%s", text);
  ImGui::Spacing();
  if (ImGui::Button("OK")) result = 1;
  if (cancel) {
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) result = 0;
  }
  ImGui::End();
  presentModalFrame(w);
  return result;
}

// The box's frames until it is answered, between called after each frame's
// events; the events not its own are kept in later.
int runBox(MpWindow* w, const char* text, bool cancel, std::vector<SDL_Event>* later, void (*between)()) {
  MpBoxKeys keys;
  mp_box_keys_open(&keys, SDL_GetKeyboardState(nullptr), SDL_GetTicks());
  int result = -1;
  while (result < 0) {
    SDL_Event ev;
    while (result < 0 && SDL_PollEvent(&ev)) result = boxEvent(w, ev, &keys, cancel, later);
    if (result < 0 && modalQuit(*later)) result = 0;
    if (result >= 0) break;
    if (between) between();
    mp_box_keys_tick(&keys, SDL_GetKeyboardState(nullptr), SDL_GetTicks());
    result = drawBox(w, text, cancel);
  }
  return result;
}

}  // namespace

int mp_box_window(const char* caption, const char* text, bool cancel, void (*between)()) {
  const BoxSize size = boxSize(text);
  // A box opened from a dialog (its check of what was typed) comes in the
  // middle of the dialog's frame: the dialog's UI and its keyboard are given
  // back as they were.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  SDL_Window* keyboard = SDL_GetKeyboardFocus();
  MpWindow* w = tempWindow(caption, size.width, size.height);
  if (!w) {
    ImGui::SetCurrentContext(previous);
    return -1;
  }
  // The box takes the keyboard: without a window manager nothing else gives
  // it, and Return would go nowhere until the box was clicked.
  SDL_RaiseWindow(w->window);
  SDL_SetWindowInputFocus(w->window);
  std::vector<SDL_Event> later;
  const int result = runBox(w, text, cancel, &later, between);
  mp_detach(w);
  ImGui::SetCurrentContext(previous);
  if (keyboard) SDL_SetWindowInputFocus(keyboard);
  keepForLater(&later);
  return result;
}

int mp_box(const char* caption, const char* text, bool cancel, void (*between)()) {
  // The log keeps what each box said, shown or not.
  puts(text);
  return mp_box_show(caption, text, cancel, between);
}

int mp_box_show(const char* caption, const char* text, bool cancel, void (*between)()) {
  if (!mp_boxes_enabled) return -1;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    printf("window: no box could be shown (%s)\n", SDL_GetError());
    return -1;
  }
  // A video driver that shows nothing (the tests' dummy driver) has no one
  // to ask.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (!strcmp(driver, "dummy") || !strcmp(driver, "offscreen"))) {
    printf("window: no box could be shown (the %s video driver shows no windows)\n", driver);
    return -1;
  }
  int answer = mp_box_window(caption, text, cancel, between);
  if (answer < 0) printf("window: no box could be shown (%s)\n", SDL_GetError());
  return answer;
}

// ---- ROM picker -------------------------------------------------------------

namespace {

// The folder's entries, and what a click on one of them does once they are
// all drawn (acting on it may list the folder anew): 1 when a file was
// chosen, -1 while none is.
int drawPickerEntries(MpPicker& picker) {
  int clicked = -1;
  bool twice = false;
  for (size_t i = 0; i < picker.entries.size(); i++) {
    const MpPickerEntry& e = picker.entries[i];
    std::string shown = e.dir ? "[" + e.name + "]" : e.name;
    if (ImGui::Selectable(shown.c_str(), false, ImGuiSelectableFlags_AllowDoubleClick)) {
      clicked = static_cast<int>(i);
      twice = ImGui::IsMouseDoubleClicked(0);
    }
  }
  return clicked < 0 ? -1 : mp_picker_click(&picker, static_cast<size_t>(clicked), twice);
}

// The File box and Open: true when what it names was chosen.
bool drawFileBox(MpPicker& picker) {
  char box[1024];
  snprintf(box, sizeof box, "%s", picker.path.c_str());
  // Typing goes to the File box from the start and after each change of
  // folder (Return in the box leaves it otherwise).
  if (picker.focusFile) {
    ImGui::SetKeyboardFocusHere();
    picker.focusFile = false;
  }
  bool enter = ImGui::InputText("File", box, sizeof box, ImGuiInputTextFlags_EnterReturnsTrue);
  picker.path = box;
  return (ImGui::Button("Open") || enter) && mp_picker_open(&picker);
}

}  // namespace

int mp_picker_render(MpWindow* w, MpPicker* p) {
  MpPicker& picker = *p;
  int result = -1;
  beginFrame(w);
  beginWholeWindow("Pick your Quillmoor 3 (USA) ROM", kFixedWindow);
  ImGui::TextWrapped("Folder: %s", picker.folder.c_str());
  ImGui::SetNextItemWidth(220);
  int filter = picker.filter;
  if (ImGui::Combo("##filter", &filter, MP_PICKER_FILTERS, 2)) mp_picker_set_filter(&picker, filter);
  ImGui::SameLine();
  ImGui::TextDisabled("or drop a file on this window");
  if (ImGui::BeginListBox("##files", ImVec2(-1, ImGui::GetIO().DisplaySize.y - 140))) {
    result = drawPickerEntries(picker);
    ImGui::EndListBox();
  }
  if (drawFileBox(picker)) result = 1;
  ImGui::SameLine();
  if (ImGui::Button("Cancel") || keyPressed(ImGuiKey_Escape)) result = 0;
  ImGui::End();
  endFrame(w);
  return result;
}

namespace {

// The introduction box, at the first call only: 1 when the player goes on
// to pick, 0 when they cancelled, -1 when no box could ask.
int explainRomOnce() {
  static bool explained = false;
  if (explained) return 1;
  const char* text =
      "Quillmoor 3 needs your own game ROM.\n\nPick your Quillmoor 3 (USA) ROM file (.sfc or .smc).\n"
      "It is checked and copied into the game folder.";
  // Without a box there is no way to ask either: nothing can be picked.
  int answer = mp_box("Quillmoor 3", text, true);
  if (answer != 1) return answer < 0 ? -1 : 0;
  explained = true;
  return 1;
}

// What one event does to the picker's window: 1 a dropped file was chosen,
// 0 the window was closed, -1 nothing yet.
int pickerEvent(MpWindow* w, MpPicker* picker, SDL_Event& ev, std::vector<SDL_Event>* later) {
  if (closedOwnWindow(w, ev)) return 0;
  if (ev.type == SDL_DROPFILE) {
    picker->path = ev.drop.file;
    SDL_free(ev.drop.file);
    return mp_picker_open(picker) ? 1 : -1;
  }
  if (!modalPassOn(ev, SDL_GetWindowID(w->window), later)) feed(w, &ev);
  return -1;
}

// The picker's frames until a file is chosen (1) or it is left (0).
int runPicker(MpWindow* w, MpPicker* picker, std::vector<SDL_Event>* later) {
  int result = -1;
  while (result < 0) {
    SDL_Event ev;
    while (result < 0 && SDL_PollEvent(&ev)) result = pickerEvent(w, picker, ev, later);
    if (result < 0 && modalQuit(*later)) result = 0;
    if (result >= 0) break;
    clearModalFrame(w);
    result = mp_picker_render(w, picker);
    showModalFrame(w);
  }
  return result;
}

}  // namespace

int mp_ask_rom(std::string* path) {
  const int go = explainRomOnce();
  if (go != 1) return go;
  path->clear();
  MpWindow* w = tempWindow("Pick your Quillmoor 3 (USA) ROM", 640, 480);
  if (!w) return -1;
  // After a refused file the picker opens as the player left it.
  static std::string lastFolder;
  static int lastFilter = 0;
  MpPicker picker;
  mp_picker_init(&picker, mp_picker_start_folder(lastFolder), lastFilter);
  std::vector<SDL_Event> later;
  const int result = runPicker(w, &picker, &later);
  mp_detach(w);
  keepForLater(&later);
  lastFolder = picker.folder;
  lastFilter = picker.filter;
  if (result != 1) return 0;
  *path = picker.path;
  return 1;
}
