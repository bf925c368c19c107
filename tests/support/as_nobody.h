// A part of a test run as a player who is not root: where the suite runs as
// root, a forked child takes the user "nobody", so that the rights of a
// folder and its files count as they do for a player.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

// The leak sanitizer's check of a process that goes on (null where it is not
// built in).
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

// Ends a forked child with status. _exit() skips the leak check that exit()
// runs, and exit() would run the destructors of the test's whole process in
// the child: the check runs here first, and a leak (which it reports as it
// does at any exit) ends the child with status 23, as it would end a program.
[[noreturn]] inline void childExit(int status) {
  if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check()) status = 23;
  _exit(status);
}

// "" when the child ended with status 0, else how it ended.
inline std::string childEnd(pid_t pid) {
  int st = 0;
  if (waitpid(pid, &st, 0) != pid) return "the child could not be waited for";
  if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return "";
  if (WIFEXITED(st)) return "the child ended with status " + std::to_string(WEXITSTATUS(st));
  return "the child ended by signal " + std::to_string(WTERMSIG(st));
}

// "nobody"'s ids where the suite runs as root, else this user's own.
struct NobodyUser {
  uid_t uid = geteuid();
  gid_t gid = getegid();
  NobodyUser() {
    if (geteuid() != 0) return;
    if (struct passwd* pw = getpwnam("nobody")) uid = pw->pw_uid, gid = pw->pw_gid;
  }
  // Takes the user for good (in a child): true where it is done or nothing
  // needs doing.
  bool become() const { return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0); }
};

// What f returned in a forked child (as "nobody" when asUser and the suite
// runs as root). A child that does not end with status 0 (a leak, a fault)
// fails the test.
inline std::string inChild(bool asUser, const std::function<std::string()>& f) {
  int p[2];
  if (pipe(p) != 0) return "no pipe";
  fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    close(p[0]);
    close(p[1]);
    return "no child";
  }
  if (pid == 0) {
    close(p[0]);
    std::string out = !asUser || NobodyUser().become() ? f() : "could not become another user";
    for (size_t done = 0; done < out.size();) {
      ssize_t n = write(p[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += (size_t)n;
    }
    childExit(0);
  }
  close(p[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(p[0]);
  if (std::string ended = childEnd(pid); !ended.empty()) ADD_FAILURE() << ended << ", having said:\n" << out;
  return out;
}
