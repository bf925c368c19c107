// The log file: standard output pointed at it.
#include "logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files.h"

void openLogFile(int dirFd, const char* path, bool fresh) {
  if (dirFd == -1) return;  // the folder could not be held
  // Never opened through what else may hold the name (a FIFO would hold the
  // start-up for ever, a link or another file's hard link lead to a file
  // that is not the log): only the log itself, a regular file of one name,
  // is emptied or added to; anything else is replaced by a new file for a
  // fresh log, and left alone (no log) by a copy that would add to it.
  struct stat st;
  int fd = openExistingAt(dirFd, path, O_WRONLY | O_APPEND, false, &st);
  const int err = errno;
  if (fd >= 0 && st.st_nlink != 1) {
    close(fd);
    fd = -1;
  }
  if (fd >= 0 && fresh && ftruncate(fd, 0) != 0) {
    close(fd);
    fd = -1;
  }
  if (fd < 0 && (fresh || err == ENOENT)) {
    fd = fresh ? createReplacingAt(dirFd, path, 0666) : createNewFileAt(dirFd, path, 0666);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND);
  }
  if (fd < 0) return;
  fflush(stdout);
  if (dup2(fd, STDOUT_FILENO) >= 0) {
    clearerr(stdout);
    setvbuf(stdout, nullptr, _IONBF, 0);
  }
  close(fd);
}

void openGameLog(bool fresh, bool playing) {
  // Another user's folder is its owner's for every file: this user's log is
  // kept in the home folder, new at each play.
  if (baseIsAnotherUsers()) {
    if (homeFd() >= 0) openLogFile(homeFd(), HOME_LOG_FILE, playing);
    return;
  }
  openLogFile(baseFd(), LOG_FILE, fresh);
}
