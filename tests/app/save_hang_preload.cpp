// Preloaded into the game by the tests of a save that hangs: the first fsync
// of a battery file ("qvz3.srm" in its name, the temporary file of a save
// included) never returns, as on a network disk that stopped answering. The
// thread waits with every signal blocked, as a process waits in the kernel
// for such a disk: a signal handler never runs in it. Before it waits it
// makes the file QVZ_TEST_HANG_MARK names, so that the test knows.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fsync(int fd) {
  char link[64], name[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, name, sizeof name - 1);
  name[n > 0 ? n : 0] = 0;
  const char* mark = getenv("QVZ_TEST_HANG_MARK");
  if (mark && strstr(name, "qvz3.srm")) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    close(open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    for (;;) pause();
  }
  using Fsync = int (*)(int);
  static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}
