// Start-up: the executable's folder, the command line, standard output, the
// settings, the ROM, the coverage bitmap, and then exactly one mode.
#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "battery.h"
#include "files.h"
#include "frame.h"
#include "logfile.h"
#include "modes.h"
#include "online_glue.h"
#include "options.h"
#include "own_files.h"
#include "platform.h"
#include "play.h"
#include "program.h"
#include "rc_runtime.h"
#include "romfile.h"
#include "settings.h"
#include "ui.h"
#include "version.h"

namespace {

// The exit status of a play mode that ended because the player chose no ROM
// (cancelled the picker); 1 stays the status of a ROM that was refused.
constexpr int kExitNoRom = NO_ROM_STATUS;
// A command line that cannot be carried out, as scripts/setup ends on one.
constexpr int kExitUsage = 2;

// The program's ROM: the image expected and the one read, handed to each
// call of romfile's.
RomLoad& programRom() {
  static RomLoad rom;
  return rom;
}

// The box of a file that loadRom refused, with the reason.
void showRefusal(const char* path) {
  char text[1600];
  romRefusalText(programRom(), path, text, sizeof text);
  showNotice(nullptr, text);
}

// The picker of the play modes, until an accepted file has been copied
// beside the executable. 1 then, 0 when the player gives up, -1 when the
// picker could not be shown.
int pickRom() {
  for (;;) {
    std::string picked;
    if (int asked = askRom(&picked); asked != 1) return asked;
    if (!loadRom(sramFolders(), programRom(), picked.c_str())) {
      showRefusal(picked.c_str());
      continue;
    }
    if (importRom(sramFolders(), programRom().image.data())) return 1;
    // The image is right but the game folder cannot take the copy: asking
    // for another file would not help. Play from memory this time.
    char text[1600];
    snprintf(text, sizeof text,
             "That file is Quillmoor 3 (USA), but it could not be copied into the game folder\n%s\n"
             "The game runs now; it will ask for the file again next time.",
             printable(sramFolders().base).c_str());
    showNotice(nullptr, text);
    return 1;
  }
}

// ---- the quit signals ----
// SIGHUP (the terminal closed), SIGTERM and SIGINT end the game as Esc does,
// with its play saved, however many come: a closed terminal sends SIGHUP
// twice (the shell's and the terminal's own), timeout signals the game and
// then its group, and Ctrl-C is pressed twice. They are blocked in every
// thread but one of their own, which takes them even while the play loop
// waits in the kernel (a thread waiting there for a network disk runs no
// handler). A save is given up only at a quit signal after the first that
// comes once it has been going on for kSaveHangMs: the player can still end
// a game whose save hangs, and is told what is lost.
constexpr int64_t kSaveHangMs = 5000;

// The quit signals taken (those ignored at start stay ignored).
sigset_t g_quitSet;

// A thread of a library that does not block them may still receive one.
void onQuitSignal(int sig) {
  int none = 0;
  g_quitSignal.compare_exchange_strong(none, sig);
}

// A forked child (SDL's X11 box) ends at a quit signal, as any program does.
void childTakesQuitSignals() {
  for (int sig : {SIGHUP, SIGTERM, SIGINT})
    if (sigismember(&g_quitSet, sig)) signal(sig, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &g_quitSet, nullptr);
}

void writeAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= (size_t)n;
  }
}

// The save that hangs is given up: the words go to standard error, and to
// the log when standard output is another file, then sig ends the process.
[[noreturn]] void endWithoutTheSave(int sig, int64_t savingMs) {
  // Writing to a disk that hangs too must not keep the game from ending.
  signal(SIGALRM, SIG_DFL);
  alarm(3);
  char text[600];
  const int n = snprintf(text, sizeof text,
                         "The game's save had been going on for %lld s without finishing (does the disk of its files "
                         "answer?), and the game ended without it at a quit signal.\n"
                         "What was played since the last save that finished is in no file; what was saved before it is "
                         "kept.\n",
                         (long long)(savingMs / 1000));
  const size_t size = n > 0 ? std::min((size_t)n, sizeof text - 1) : 0;
  struct stat out {}, err {};
  writeAll(STDERR_FILENO, text, size);
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0 || out.st_dev != err.st_dev ||
      out.st_ino != err.st_ino)
    writeAll(STDOUT_FILENO, text, size);
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void* takeQuitSignals(void*) {
  for (;;) {
    int sig = 0;
    if (sigwait(&g_quitSet, &sig) != 0) continue;
    int none = 0;
    const bool again = !g_quitSignal.compare_exchange_strong(none, sig);
    const int64_t saving = plat_save_ms();
    if (again && saving >= kSaveHangMs) endWithoutTheSave(sig, saving);
  }
}

// Before any other thread is made: every thread made later inherits the
// mask. Without the thread of their own the handler takes them.
void catchQuitSignals() {
  struct sigaction sa {};
  sa.sa_handler = onQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigemptyset(&g_quitSet);
  // One that was ignored when the program started (as nohup ignores SIGHUP)
  // stays ignored.
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
    sigaddset(&g_quitSet, sig);
  }
  pthread_atfork(nullptr, nullptr, childTakesQuitSignals);
  pthread_sigmask(SIG_BLOCK, &g_quitSet, nullptr);
  pthread_t taker;
  if (pthread_create(&taker, nullptr, takeQuitSignals, nullptr) == 0) pthread_detach(taker);
  else pthread_sigmask(SIG_UNBLOCK, &g_quitSet, nullptr);
}

// Descriptors 0 to 2 that are closed are opened on /dev/null: otherwise the
// first files and sockets the program (or a library) opens would take their
// numbers, and output meant for the log would go into them.
void fillStandardDescriptors() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got >= 0 && got != fd) {
      dup2(got, fd);
      close(got);
    }
  }
}

// Without a display SDL still opens its off-screen video driver, and the game
// would run where no one sees it, for ever. A driver asked for by name (the
// tests ask for "dummy") is taken as it is.
bool displayMissing(char* why, size_t size) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (!(asked && asked[0]) && !(wayland && wayland[0])) {
    // No Wayland display is set: its probe could only fail, and its library
    // says so on standard error ("XDG_RUNTIME_DIR is invalid ...") as the
    // first line a player without a display would read. The other drivers
    // are tried in their usual order.
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); i++) {
      const char* name = SDL_GetVideoDriver(i);
      if (!name || !strcmp(name, "wayland")) continue;
      if (!others.empty()) others += ',';
      others += name;
    }
    if (!others.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    snprintf(why, size, "%s", SDL_GetError());
    return true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  bool none = !(asked && asked[0]) && driver && (!strcmp(driver, "offscreen") || !strcmp(driver, "dummy"));
  if (none) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    snprintf(why, size, "no display was found");
  }
  // Otherwise video stays up for the boxes, the dialog and the game: an X
  // server with no other client (a kiosk session, xinit, xvfb-run) resets
  // when its last client leaves, and a second connection made then fails.
  return none;
}

// This program by its whole path, quoted for a shell where it needs that:
// "qvz3" alone is on the PATH of the user who installed it at most (not on
// root's, nor on a fresh login's).
// self: the program's own path (argv[0] only when the system does not tell
// it: argv[0] may be a link's name, or any text at all).
std::string selfCommand(const char* self) {
  const char* slash = strrchr(self, '/');
  const std::string path = printable((std::string(sramFolders().base) + (slash ? slash + 1 : self)).c_str());
  if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@%") ==
      std::string::npos)
    return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Says that a display is needed, and how the ROM can be put in place
// without one when none was found.
int needDisplay(const char* why, bool haveRom, const char* self) {
  printf("Quillmoor 3 needs a display to show the game, and none could be opened (%s).\n", why);
  if (!haveRom)
    printf("To put your ROM beside the game without a display: %s --import PATH (the path of your ROM file).\n",
           selfCommand(self).c_str());
  return 1;
}

// The ROM named on the command line, else the one beside the executable,
// else the one in the folder above it. Each place tried that cannot be
// opened says so in its line; *none (no file in either, as every install
// starts) tells the caller to add the plain line that there is none yet.
bool acquireRom(const CmdLine& cl, bool* none) {
  *none = false;
  if (cl.romPath) return loadRom(sramFolders(), programRom(), cl.romPath);
  const std::string parent = std::string("../") + kRomName;
  bool found = false;
  for (const char* name : {kRomName, parent.c_str()}) {
    struct stat st;
    Folders& folders = sramFolders();
    if (!(fstatat(baseFd(folders), name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)) found = true;
    if (loadRomAt(folders, programRom(), baseFd(folders), name, (folders.base + std::string(name)).c_str()))
      return true;
  }
  *none = !found;
  return false;
}

void sayNoRom(bool boxAsks) {
  printf("No ROM yet: there is no \"%s\" beside the program (in %s) or in the folder above it%s\n", kRomName,
         printable(sramFolders().base).c_str(), boxAsks ? "; a box will ask for it." : ".");
}

// ---- the steps of start-up, in the order main takes them ----

// Closed descriptors 0 to 2 filled, and a write to a closed pipe (the
// reader of our output went away) no reason to end the game. Whether
// standard output went somewhere is told before the descriptors are filled.
bool prepareProcess() {
  const bool hadStdout = outputReachesSomeone(STDOUT_FILENO);
  fillStandardDescriptors();
  signal(SIGPIPE, SIG_IGN);
  return hadStdout;
}

// The executable's path as the system tells it, read once ("" when it
// cannot: a path longer than 4095 bytes it does not tell).
std::string programPath() {
  char exe[PATH_MAX];
  plat_exe_path(exe, sizeof exe);
  return exe;
}

// The folder of the executable at exe with its trailing '/' ("" when exe is
// not known), copied into the program's folders (sramFolders) when it fits.
std::string findGameFolder(const std::string& exe) {
  const size_t slash = exe.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
  Folders& folders = sramFolders();
  if (folder.size() < sizeof folders.base) snprintf(folders.base, sizeof folders.base, "%s", folder.c_str());
  return folder;
}

// --help and --version print and end, before any file is looked at.
int printHelpOrVersion(const CmdLine& cl, const std::string& folder) {
  std::string home, owner;
  if (cl.help && !folder.empty() && folder.size() < sizeof sramFolders().base && sramKeptInHome(&home, &owner)) {
    // Another user's install: this user's saves are this user's own.
    std::string shownFolder = printable(folder.c_str());
    if (shownFolder.size() > 1 && shownFolder.back() == '/') shownFolder.pop_back();
    // In another user's folder this user's settings and log are their own
    // too.
    printf("%s\nThe %s kept beside the program, in\n%s%s.\n%s%s\n", usageText(),
           owner.empty() ? "settings and the imported ROM are" : "imported ROM is", shownFolder.c_str(),
           owner.empty() ? "" : (", " + owner + "'s folder").c_str(),
           owner.empty() || home.empty() ? "" : "Your settings and your log are kept apart from the owner's, in your home folder.\n",
           home.empty() ? "Your saved games are not kept: no home folder is known to keep them in."
                        : ("Your saved games are kept in your home folder,\n" + home).c_str());
  } else if (cl.help) {
    printf("%s\nThe saved games, the settings and the imported ROM are kept beside the\nprogram, in %s\n", usageText(),
           folder.empty() ? "the folder of the program" : printable(folder.c_str()).c_str());
  } else {
    printf("qvz3 %s (commit %s)\n", kProgramVersion, kBuildCommit);
  }
  return fflush(stdout) == 0 ? 0 : 1;
}

// Why the game cannot keep its files in its folder, "" when it can. A
// folder cut short would put the ROM, the battery file and the lock in the
// folder above it, under names run together with the cut one; one not
// known at all (the system tells no path longer than 4095 bytes) in the
// current folder. Once the folder is held (baseFd) every file of the game
// is reached from it, never by its path again; as root a folder reached
// through a link that another user could have put on the way is not used.
std::string gameFolderProblem(const std::string& folder) {
  if (folder.empty())
    return "The game's folder could not be found: the system tells no path longer than 4095 bytes, and the game keeps "
           "its files beside itself.\nMove the game to a folder with a shorter path.";
  if (folder.size() >= sizeof sramFolders().base)
    return "The game's folder is a path of " + std::to_string(folder.size()) + " bytes, longer than the " +
           std::to_string(sizeof sramFolders().base - 1) + " it can use:\n" + printable(folder.c_str()) +
           "\nMove the game to a folder with a shorter path.";
  if (baseFd(sramFolders()) < 0)
    return "The game's folder " + printable(sramFolders().base) + " cannot be used: " + baseProblem(sramFolders()) +
           ".\nThe game keeps its files there, so it does not start.";
  return "";
}

// --list-own-files, for scripts/setup, which reads standard output: before
// the folder is locked or cleared, as setup asks while it holds the folder.
int listOwnFiles(const std::string& problem) {
  if (problem.empty()) return printOwnFiles(sramFolders(), stdout) ? 0 : 1;
  fprintf(stderr, "%s\n", problem.c_str());
  return 1;
}

// Before the folder is touched: the lines say what is missing, and the
// program ends as it began.
int refuseCommandLine(const CmdLine& cl, const char* self) {
  for (int i = 0; i < cl.warningCount; i++) fprintf(stderr, "%s\n", cl.warnings[i]);
  fprintf(stderr, "%s --help lists the options.\n", selfCommand(self).c_str());
  return kExitUsage;
}

// There is no log yet to write it to: a play mode shows it in a box (which
// prints its text too), the other modes print it.
int refuseGameFolder(const CmdLine& cl, const std::string& text) {
  if (isPlayMode(cl.mode)) showNotice(nullptr, text.c_str());
  else printf("%s\n", text.c_str());
  return 1;
}

// What the folder's lock decided: whether this copy plays (and saves), and
// when it does not hold the lock, the notice that says why.
struct FolderHold {
  bool playing;
  bool locked;
  char notice[1600];
};

// The folder's lock comes first: only the copy that holds it starts a new
// log (another copy's lines go after those of the copy that plays) and
// clears temporary files (none of them is then being written by a copy of
// the game in this folder). The other modes hold it only for the clearing.
// Then standard output has its place, and the command line's warnings go
// there.
void takeFolder(const CmdLine& cl, bool hadStdout, FolderHold* hold) {
  hold->playing = isPlayMode(cl.mode) && !g_hiddenTest;
  hold->notice[0] = 0;
  hold->locked = sramLockFolder(hold->notice, sizeof hold->notice);
  if (isPlayMode(cl.mode) && !hadStdout) openGameLog(sramFolders(), hold->locked && hold->playing, hold->playing);
  setvbuf(stdout, nullptr, _IONBF, 0);
  for (int i = 0; i < cl.warningCount; i++) printf("%s\n", cl.warnings[i]);
  if (hold->locked) {
    const char* const ownFiles[] = {BATTERY_FILE, SETTINGS_FILE, ROM_FILE, LOG_FILE};
    removeStaleTemps(sramFolders(), ownFiles, 4);
    sramRemoveStaleLinkedTemps();
  }
  sramRemoveStaleRescues(sramFolders());
  if (!hold->playing) sramUnlockFolder();
}

// settings.ini, and what start-up derives from it and from the command line
// and the environment.
void readSettings(const CmdLine& cl) {
  cfgLoad(sramFolders(), g_settings);
  if (g_netDelay < NET_MIN_DELAY || g_netDelay > NET_MAX_DELAY) g_netDelay = g_settings.delay;
  onlineSetLoopback(g_loopback || g_hiddenTest != 0 || cl.mode == Mode::NetTest);
  // Another discovery port than the usual one, 0 for any free port: copies
  // of the test suite that run side by side each search on a port of their own.
  if (const char* p = getenv("QVZ3_DISCOVERY_PORT")) {
    long port = 0;
    if (numberIn(p, 0, NET_MAX_PORT, &port)) onlineSetDiscoveryPort((int)port);
    else printf("QVZ3_DISCOVERY_PORT \"%.20s\" is not a port number (0 to %d); ignored\n", p, NET_MAX_PORT);
  }
  if (g_hiddenTest) setMessageBoxes(false);
}

// The modes that need no ROM; their result ends the process.
std::optional<int> runModeWithoutRom(const CmdLine& cl) {
  switch (cl.mode) {
    case Mode::FindHosts: return modeFindHosts(cl.frames);
    case Mode::MpSelftest: return modeMpSelftest(g_settings.port, g_settings.delay);
    case Mode::Import:
      return loadRom(sramFolders(), programRom(), cl.importPath) && importRom(sramFolders(), programRom().image.data())
                 ? 0
                 : 1;
    default: return std::nullopt;
  }
}

// An accepted image in g_rom, asked for with the picker in a play mode
// that has a display; else the status the process ends with. A play mode
// also needs the display when the image was found at once.
std::optional<int> obtainRom(const CmdLine& cl, const char* self) {
  char noDisplay[300] = "";
  bool noRom = false;
  if (acquireRom(cl, &noRom)) {
    if (isPlayMode(cl.mode) && displayMissing(noDisplay, sizeof noDisplay)) return needDisplay(noDisplay, true, self);
    return std::nullopt;
  }
  const bool asks = isPlayMode(cl.mode) && !g_hiddenTest && !displayMissing(noDisplay, sizeof noDisplay);
  if (noRom) sayNoRom(asks);
  if (!isPlayMode(cl.mode) || g_hiddenTest) return 1;
  if (!asks) return needDisplay(noDisplay, false, self);
  // The file named on the command line was refused: the box says why
  // before the picker asks for another.
  if (cl.romPath) showRefusal(cl.romPath);
  if (int picked = pickRom(); picked != 1) {
    if (picked < 0) return 1;
    // The one line a launcher (scripts/setup) shows, and a status of its
    // own: the game ended because no ROM was chosen, not because it failed.
    printf("no ROM chosen: start the game again to pick one, or run %s --import FILE\n", selfCommand(self).c_str());
    return kExitNoRom;
  }
  return std::nullopt;
}

// What the machines are made with besides the image: its digest for the
// online handshake, the recompiled bodies that match it, the coverage bitmap.
bool prepareForImage() {
  g_rom = programRom().image.data();
  onlineSetRomDigest(programRom().digest);
  // Recompiled bodies whose bytes differ from this image stay interpreted.
  rcGuardImage(rcActiveTables(), g_rom, (uint32_t)ROM_SIZE);
  if (covAlloc()) return true;
  puts("out of memory for the coverage bitmap");
  return false;
}

// The modes that need the image; the others ended before it was looked for.
int runMode(const CmdLine& cl) {
  const uint32_t frames = (uint32_t)cl.frames;
  switch (cl.mode) {
    case Mode::Play: return modePlay(false, false);
    case Mode::Interp: return modePlay(true, false);
    case Mode::Bot: return modePlay(false, true);
    case Mode::Trace: return modeTrace(frames);
    case Mode::Verify: return modeVerify(frames);
    case Mode::Bench: return modeBench(frames);
    case Mode::Wav: return modeWav(frames);
    case Mode::Sprites: return modeSprites(frames);
    case Mode::TestControls: return modeTestControls();
    // g_netJoin holds the role and g_netHost the target of a nettest.
    case Mode::NetTest: return modeNetTest(g_netJoin, g_netHost, cl.frames);
    case Mode::Import:
    case Mode::FindHosts:
    case Mode::MpSelftest: break;
  }
  return modePlay(false, false);
}

}  // namespace

int runProgram(int argc, char** argv, uint32_t romDigest) {
  programRom().digest = romDigest;
  const bool hadStdout = prepareProcess();
  const std::string exe = programPath();
  const std::string folder = findGameFolder(exe);
  const char* self = !exe.empty() ? exe.c_str() : argc > 0 && argv[0] ? argv[0] : "qvz3";
  const CmdLine cl = parseCommandLine(argc, argv);
  if (cl.help || cl.version) return printHelpOrVersion(cl, folder);
  if (cl.usageError) return refuseCommandLine(cl, self);
  const std::string problem = gameFolderProblem(folder);
  if (cl.listOwnFiles) return listOwnFiles(problem);
  if (!problem.empty()) return refuseGameFolder(cl, problem);
  FolderHold hold;
  takeFolder(cl, hadStdout, &hold);
  readSettings(cl);
  // From here on a quit signal ends the program as Esc does, also from a box,
  // the picker or the start dialog (the play loop then saves on its way out).
  if (isPlayMode(cl.mode)) catchQuitSignals();
  if (auto ended = runModeWithoutRom(cl)) return *ended;
  if (auto ended = obtainRom(cl, self)) return *ended;
  if (!prepareForImage()) return 1;
  if (g_mpStart && !g_netHost && !g_netJoin && cl.mode == Mode::Play) startDialog(g_mpStart == 2);
  if (isPlayMode(cl.mode)) {
    if (hold.playing && !hold.locked && hold.notice[0]) showNotice(nullptr, hold.notice);
    // Asked to end while start-up asked something: nothing was played yet.
    if (g_quitSignal) return 0;
  }
  return runMode(cl);
}
