// This user's home folder: where the rescue files are kept, and for a
// user who does not own the game's folder, that user's settings and log.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files.h"

// $HOME, else the user's entry: the one place the player is sure to find
// and to be allowed to write.
std::string homeFolder() {
  const char* home = getenv("HOME");
  if (!home || !home[0]) {
    struct passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || !home[0]) return "";
  std::string dir = home;
  if (dir.back() != '/') dir += '/';
  return dir;
}

// The home folder held in folders (as the game's folder is: as root, not
// through a link another user could have put on the way), or -1
// (homeProblem says why). A folder held that no name leads to any more (its
// disk was unmounted lazily, or it was removed) keeps no file that can be
// found after the game: the home folder is then opened anew by its path.
int homeFd(Folders& folders) {
  HeldFolder& held = folders.homeHeld;
  const std::string home = homeFolder();
  if (home.empty()) {
    releaseFolder(&held);
    held.why = "no home folder is known";
    return -1;
  }
  int fd = holdFolder(&held, home);
  std::string name;
  if (fd < 0 || heldName(fd).empty() || reachedByName(fd, &name)) return fd;
  releaseFolder(&held);
  fd = holdFolder(&held, home);
  if (fd >= 0 && !reachedByName(fd, &name)) {
    releaseFolder(&held);
    held.why = "no name leads to it any more";
    return -1;
  }
  return fd;
}

const char* homeProblem(Folders& folders) {
  homeFd(folders);
  return folders.homeHeld.why.c_str();
}
