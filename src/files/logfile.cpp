// The log file: standard output pointed at it.
#include "logfile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files.h"

namespace {

// What the log's name holds when it is another user's (what it is and
// whose, as a line says it); "" when it holds nothing or something of this
// user's. Another user's file, link, FIFO or folder there is never replaced
// nor written: only the name of something of this user's is ever taken.
std::string othersAt(int dirFd, const char* name) {
  struct stat st;
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid == geteuid()) return "";
  const struct passwd* pw = getpwuid(st.st_uid);
  const std::string who = pw && pw->pw_name ? printable(pw->pw_name) : "user " + std::to_string(st.st_uid);
  const std::string what = S_ISREG(st.st_mode) ? "a file" : noFileKind(st.st_mode);
  return what + " of " + who + "'s";
}

// The log at name in dirFd, open for adding to its end; -1 when there is
// none to write (see openLogFile). What is opened is looked at through its
// descriptor, and what is replaced is swapped out and looked at then
// (createReplacingOwnAt): another user cannot slip a thing of theirs in
// between.
int openLogAt(int dirFd, const char* path, bool fresh) {
  // (Looked at first, so that another user's FIFO is not even opened.)
  if (!othersAt(dirFd, path).empty()) return -1;
  // Never opened through what else may hold the name (a FIFO would hold the
  // start-up for ever, a link or another file's hard link lead to a file
  // that is not the log): only the log itself, a regular file of one name
  // and this user's, is emptied or added to; anything else of this user's
  // is replaced by a new file for a fresh log, and left alone (no log) by a
  // copy that would add to it.
  struct stat st;
  int fd = openExistingAt(dirFd, path, O_WRONLY | O_APPEND, false, &st);
  const int err = errno;
  if (fd >= 0 && (st.st_nlink != 1 || st.st_uid != geteuid())) {
    close(fd);
    fd = -1;
  }
  if (fd >= 0 && fresh && ftruncate(fd, 0) != 0) {
    close(fd);
    fd = -1;
  }
  if (fd < 0 && (fresh || err == ENOENT)) {
    fd = fresh ? createReplacingOwnAt(dirFd, path, 0666) : createNewFileAt(dirFd, path, 0666);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND);
  }
  return fd;
}

void pointOutputAt(int fd) {
  fflush(stdout);
  if (dup2(fd, STDOUT_FILENO) >= 0) {
    clearerr(stdout);
    setvbuf(stdout, nullptr, _IONBF, 0);
  }
  close(fd);
}

}  // namespace

bool openLogFile(int dirFd, const char* path, bool fresh) {
  if (dirFd == -1) return false;  // the folder could not be held
  const int fd = openLogAt(dirFd, path, fresh);
  if (fd < 0) return false;
  pointOutputAt(fd);
  return true;
}

namespace {

// The log of this user's in the home folder, when the one the game would
// write is not this user's to write (taken: what holds its name, shown: its
// whole name): its first line says why it is kept there. Where the home
// folder's is another user's too, there is no log, said on standard error
// with both names where tell is.
void logInHome(Folders& f, bool fresh, const std::string& shown, const std::string& taken, bool tell) {
  const int home = homeFd(f);
  const std::string there = homeFolder() + HOME_LOG_FILE;
  if (home < 0 || !openLogFile(home, HOME_LOG_FILE, fresh)) {
    if (!tell) return;
    const std::string homeTaken = home < 0 ? "" : othersAt(home, HOME_LOG_FILE);
    if (homeTaken.empty())
      fprintf(stderr, "%s: %s, left as it is; no log is written\n", printable(shown.c_str()).c_str(), taken.c_str());
    else
      fprintf(stderr, "%s: %s, and %s: %s, left as they are; no log is written\n", printable(shown.c_str()).c_str(),
              taken.c_str(), printable(there.c_str()).c_str(), homeTaken.c_str());
    return;
  }
  printf("%s: %s, left as it is; the log is kept in %s instead\n", printable(shown.c_str()).c_str(), taken.c_str(),
         printable(there.c_str()).c_str());
}

}  // namespace

// The game's log, as openGameLog has it; where there is none to write
// because another user's things hold its names, that is said on standard
// error where tell is.
static void pointAtGameLog(Folders& f, bool fresh, bool playing, bool tell) {
  // Another user's folder is its owner's for every file: this user's log is
  // kept in the home folder, new at each play.
  if (baseIsAnotherUsers(f)) {
    if (homeFd(f) < 0 || openLogFile(homeFd(f), HOME_LOG_FILE, playing)) return;
    if (const std::string taken = othersAt(homeFd(f), HOME_LOG_FILE); !taken.empty() && tell)
      fprintf(stderr, "%s: %s, left as it is; no log is written\n",
              printable((homeFolder() + HOME_LOG_FILE).c_str()).c_str(), taken.c_str());
    return;
  }
  if (openLogFile(baseFd(f), LOG_FILE, fresh) || baseFd(f) < 0) return;
  // Not written for being another user's: the player's own log instead.
  if (const std::string taken = othersAt(baseFd(f), LOG_FILE); !taken.empty())
    logInHome(f, fresh, std::string(f.base) + LOG_FILE, taken, tell);
}

void openGameLog(Folders& f, bool fresh, bool playing) { pointAtGameLog(f, fresh, playing, true); }

void reopenGameLog(Folders& f) { pointAtGameLog(f, false, false, false); }

bool gameLogInHome(Folders& f) {
  return baseIsAnotherUsers(f) || (baseFd(f) >= 0 && !othersAt(baseFd(f), LOG_FILE).empty());
}
