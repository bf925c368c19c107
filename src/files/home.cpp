// This user's home folder: where the rescue files are kept, and for a
// user who does not own the game's folder, that user's settings and log.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files.h"

// The home folder held open once it was first needed, as the game's folder
// is (as root, not through a link another user could have put on the way).
static HeldFolder g_homeHeldFolder;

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

// The home folder held, or -1 (homeProblem says why). A folder held that no
// name leads to any more (its disk was unmounted lazily, or it was removed)
// keeps no file that can be found after the game: the home folder is then
// opened anew by its path.
int homeFd() {
  const std::string home = homeFolder();
  if (home.empty()) {
    releaseFolder(&g_homeHeldFolder);
    g_homeHeldFolder.why = "no home folder is known";
    return -1;
  }
  int fd = holdFolder(&g_homeHeldFolder, home);
  std::string name;
  if (fd < 0 || heldName(fd).empty() || reachedByName(fd, &name)) return fd;
  releaseFolder(&g_homeHeldFolder);
  fd = holdFolder(&g_homeHeldFolder, home);
  if (fd >= 0 && !reachedByName(fd, &name)) {
    releaseFolder(&g_homeHeldFolder);
    g_homeHeldFolder.why = "no name leads to it any more";
    return -1;
  }
  return fd;
}

const char* homeProblem() {
  homeFd();
  return g_homeHeldFolder.why.c_str();
}
