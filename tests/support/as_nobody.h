// A part of a test run as a player who is not root: where the suite runs as
// root, a forked child takes the user "nobody", so that the rights of a
// folder and its files count as they do for a player.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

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
// runs as root).
inline std::string inChild(bool asUser, const std::function<std::string()>& f) {
  int p[2];
  if (pipe(p) != 0) return "no pipe";
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    std::string out = !asUser || NobodyUser().become() ? f() : "could not become another user";
    for (size_t done = 0; done < out.size();) {
      ssize_t n = write(p[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += (size_t)n;
    }
    _exit(0);
  }
  close(p[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(p[0]);
  waitpid(pid, nullptr, 0);
  return out;
}
