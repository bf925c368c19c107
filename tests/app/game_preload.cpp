// Preloaded into the game by tests that need what no file system here does.
//
// QVZ_TEST_HANG_MARK: the first fsync of a file of the saves (".srm" in its
// name: the battery file, a rescue, their temporary files) never returns, as on a
// network disk that stopped answering. The thread waits with every signal
// blocked, as a process waits in the kernel for such a disk: a signal
// handler never runs in it. Before it waits it makes the file the variable
// names, so that the test knows. With QVZ_TEST_HANG_TAKES_SIGNALS=1 it
// waits with its signal mask as it was, as a wait that runs handlers does.
//
// QVZ_TEST_HANG_WORDS=1 (with QVZ_TEST_HANG_MARK): the game's own write of
// the words that tell a save given up, to descriptor 1 or 2, never returns
// either, as where the output goes to the disk that stopped answering. It
// waits with its signal mask as it was; before it waits it makes the file
// the mark names with "-words" after it.
//
// QVZ_TEST_STD_CLOSES: each close of descriptor 0, 1 or 2 by the game's
// own code (not by the C library within itself) is noted in the file the
// variable names, one line each, before it is done.
//
// QVZ_TEST_SLOW_RENDERER_MS: each SDL_CreateRenderer begins that many
// milliseconds late, as on a machine busy with other work.
//
// QVZ_TEST_ALARMS: each alarm the game sets is noted in the file the
// variable names ("alarm N", N its seconds, a line each) before it is set:
// how long it is is the game's figure, which no clock of a test's could
// bound from above on a busy machine.
//
// QVZ_TEST_MENU_COMMANDS: a file of menu commands the test appends to, an
// item's number a line; each new line is the event the menu bar posts when
// its player clicks that item, taken by the play loop at its next look at
// its events. The event's kind is the one the game registers for its
// menu's commands, its only one.
#include <dlfcn.h>
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  char link[64], name[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, name, sizeof name - 1);
  name[n > 0 ? n : 0] = 0;
  const char* mark = getenv("QVZ_TEST_HANG_MARK");
  if (mark && strstr(name, ".srm")) {
    if (!getenv("QVZ_TEST_HANG_TAKES_SIGNALS")) {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
    }
    close(open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    for (;;) pause();
  }
  static const auto realFsync = real<int (*)(int)>("fsync");
  return realFsync(fd);
}

extern "C" ssize_t write(int fd, const void* buf, size_t size) {
  static const auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
  const char* mark = getenv("QVZ_TEST_HANG_MARK");
  static const char kWords[] = "save had been going on";
  if (mark && getenv("QVZ_TEST_HANG_WORDS") && (fd == 1 || fd == 2) &&
      memmem(buf, size, kWords, sizeof kWords - 1)) {
    char words[4096];
    snprintf(words, sizeof words, "%s-words", mark);
    close(open(words, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    for (;;) pause();
  }
  return realWrite(fd, buf, size);
}

// Appends "what N" as a line to the file the variable notes names (a
// descriptor above the standard ones, which a close being noted may be).
static void noteLine(const char* notes, const char* what, unsigned n) {
  static const auto realClose = real<int (*)(int)>("close");
  const int out = open(notes, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (out < 0) return;
  if (out > 2) {
    char line[48];
    const int len = snprintf(line, sizeof line, "%s %u\n", what, n);
    const ssize_t wrote = write(out, line, (size_t)len);
    (void)wrote;
  }
  realClose(out);
}

extern "C" int close(int fd) {
  static const auto realClose = real<int (*)(int)>("close");
  const char* notes = getenv("QVZ_TEST_STD_CLOSES");
  if (notes && fd >= 0 && fd <= 2) noteLine(notes, "closed", static_cast<unsigned>(fd));
  return realClose(fd);
}

extern "C" unsigned alarm(unsigned seconds) {
  static const auto realAlarm = real<unsigned (*)(unsigned)>("alarm");
  if (const char* notes = getenv("QVZ_TEST_ALARMS")) noteLine(notes, "alarm", seconds);
  return realAlarm(seconds);
}

extern "C" SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  if (const char* ms = getenv("QVZ_TEST_SLOW_RENDERER_MS")) usleep(static_cast<useconds_t>(atoi(ms)) * 1000);
  return real<SDL_Renderer* (*)(SDL_Window*, int, Uint32)>("SDL_CreateRenderer")(window, index, flags);
}

// The game's one kind of event of its own, registered once: by the game, or
// here first when a command comes before the game has looked at an event.
extern "C" Uint32 SDL_RegisterEvents(int count) {
  static Uint32 kind = 0;
  if (!kind) kind = real<Uint32 (*)(int)>("SDL_RegisterEvents")(count);
  return kind;
}

namespace {

// The next command appended to the file, or -1.
int nextMenuCommand(const char* path) {
  static off_t taken = 0;
  struct stat st {};
  if (stat(path, &st) != 0 || st.st_size <= taken) return -1;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char line[32] = "";
  const ssize_t n = pread(fd, line, sizeof line - 1, taken);
  close(fd);
  const char* end = n > 0 ? static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(n))) : nullptr;
  if (!end) return -1;  // the line is not whole yet
  taken += end - line + 1;
  return atoi(line);
}

}  // namespace

extern "C" int SDL_PollEvent(SDL_Event* e) {
  static const auto realPoll = real<int (*)(SDL_Event*)>("SDL_PollEvent");
  const char* commands = getenv("QVZ_TEST_MENU_COMMANDS");
  if (commands && e) {
    const int id = nextMenuCommand(commands);
    if (id >= 0) {
      SDL_Event ev{};
      ev.type = SDL_RegisterEvents(1);
      ev.user.code = id;
      *e = ev;
      return 1;
    }
  }
  return realPoll(e);
}
