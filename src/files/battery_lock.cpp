// The folder's lock against a second copy: taking "qvz3.lock", finding it
// removed or replaced in play, setup's lock beside it, and a copy that found
// the folder locked taking it over once that loses nothing.
#include "battery_parts.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "files.h"
#include "romfile.h"
#include "snes.h"

namespace sram {

// ---------------------------------------------------------------- the lock

// Why a lock file is not taken: another user's thing is at its name.
constexpr int kOthersLock = EPERM;

// The lock file found at name, opened where it is no other user's thing
// (kOthersLock: it is).
static int openFoundLock(Folders& f, int dirFd, const char* name, struct stat* st) {
  if (fstatat(dirFd, name, st, AT_SYMLINK_NOFOLLOW) == 0 && !othersOwner(f, *st).empty()) {
    errno = kOthersLock;
    return -1;
  }
  int fd = openExistingAt(dirFd, name, O_RDONLY, true, st);
  // What was opened is looked at itself: the name may hold another thing
  // by now.
  if (fd >= 0 && !othersOwner(f, *st).empty()) {
    close(fd);
    errno = kOthersLock;
    return -1;
  }
  return fd;
}

// The lock file, made new when there is none; one that is there is opened
// only once it is seen to be no link (folders whose lock files lead to one
// file, /dev/null, would lock each other out), no device (whose opening
// alone may do something) and nothing of another user's: their thing of
// any kind there (a file, a hard link to one, a FIFO, a folder, a link,
// whether one of their processes holds it locked or not) is not the game's
// lock, and is left as it is (-1, errno kOthersLock). A lock file of the
// player's this user may not write (one a start as root left), a folder or
// a FIFO of that name is opened for reading, which takes the lock as well:
// every copy then locks the same file. It is locked without waiting: the
// descriptor that holds the lock, or -1 with errno set (EWOULDBLOCK:
// another copy holds it). names receives how many names the file has (more
// than one: a copy of the folder made with hard links shares it).
static int takeLock(Folders& f, int dirFd, const char* name, nlink_t* names = nullptr) {
  struct stat st {};
  int fd = createNewFileAt(dirFd, name, 0644);
  if (fd >= 0) st.st_nlink = 1;
  else if (errno == EEXIST) fd = openFoundLock(f, dirFd, name, &st);
  if (names) *names = fd >= 0 && S_ISREG(st.st_mode) ? st.st_nlink : 1;
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  int err = errno;
  close(fd);
  errno = err;
  return -1;
}

// Why the lock file cannot be used, as the player is told it: what another
// user has there named as theirs (the game locks only a file of its own).
static std::string lockFileProblem(Folders& f, int err) {
  const std::string theirs = err == kOthersLock && baseFd(f) >= 0 ? othersThingAt(f, baseFd(f), kLockName, false) : "";
  if (theirs.empty()) return lockProblem(err);
  return "it is " + theirs + ", left as it is; the game locks only a file of its own";
}

// The step that gives the folder a lock of its own again, where another
// user's thing holds the lock's name ("" where it does not): the game never
// renames nor removes it, the player (or its owner) may.
static std::string lockWayOn(Folders& f, int err, const std::string& path) {
  struct stat st;
  if (err != kOthersLock || baseFd(f) < 0 || fstatat(baseFd(f), kLockName, &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
  const std::string whose = othersOwner(f, st);
  if (whose.empty()) return "";
  return "To give this folder a lock of its own again, rename or remove " + path + ", or have " + whose +
         " do so: the next start then locks a new one.";
}

// A folder on a read-only disk that has no lock file cannot be given one:
// the folder itself is locked instead, so that copies of the game there
// still tell each other apart (none of them can write the battery file, and
// each one's saves go to a rescue file of its own).
static int takeFolderLock(Folders& f, int dirFd, nlink_t* names = nullptr) {
  int fd = takeLock(f, dirFd, kLockName, names);
  if (fd >= 0 || errno != EROFS) return fd;
  fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  int err = errno;
  close(fd);
  errno = err;
  return -1;
}

// The lock held is the folder's own (takeFolderLock on a read-only disk).
static bool lockIsTheFolder(int fd) {
  struct stat held;
  return fd >= 0 && fstat(fd, &held) == 0 && S_ISDIR(held.st_mode);
}

// What setup does in the folder, by the one line of its lock file.
enum class SetupDoes { Nothing, Installs, Uninstalls, Purges };

// Setup holds this file locked (beside qvz3.lock, which it locks too) while
// it changes the folder, and its line says how. Only looked at: never made,
// never a link followed, never a FIFO or a device opened for use.
static SetupDoes setupDoes(Folders& f) {
  if (baseFd(f) < 0) return SetupDoes::Nothing;
  // Looked at before it is opened: only a regular file of that name is.
  struct stat st;
  int fd = openExistingAt(baseFd(f), SETUP_LOCK_FILE, O_RDONLY, false, &st);
  if (fd < 0) return SetupDoes::Nothing;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  char line[64];
  const ssize_t n = held ? pread(fd, line, sizeof line, 0) : 0;
  close(fd);
  if (!held) return SetupDoes::Nothing;
  std::string said(line, n > 0 ? (size_t)n : 0);
  said.resize(std::min(said.size(), said.find('\n')));
  if (said == SETUP_LOCK_PURGE) return SetupDoes::Purges;
  if (said == SETUP_LOCK_UNINSTALL) return SetupDoes::Uninstalls;
  // An earlier setup leaves the file empty, and installs; a later one's
  // word this build does not know is taken as the same.
  return SetupDoes::Installs;
}

// Why a copy that finds setup in the folder does not write: at start (or at
// a retry), or after its lock file was removed in play (lost).
static Kept keptBy(SetupDoes setup, bool lost) {
  switch (setup) {
    case SetupDoes::Uninstalls: return lost ? Kept::LostToSetupUninstalling : Kept::SetupUninstalls;
    case SetupDoes::Purges: return lost ? Kept::LostToSetupPurging : Kept::SetupPurges;
    case SetupDoes::Installs:
    case SetupDoes::Nothing: break;
  }
  return lost ? Kept::LostToSetup : Kept::Setup;
}

// Where no rescue can be made: the battery file takes the play while no file
// is at its name (not in a folder setup uninstalls); else the one step that
// keeps it, told while it can still be taken ("" where there is none).
static std::string keptWhereNone(Folders& f, Kept why) {
  // The folder an uninstall leaves may go as setup ends, with anything
  // written there: only the home folder is named.
  if (setupUninstalls(why)) return homeStep(f);
  char real[1300];
  if (baseFd(f) < 0 || !resolveLinksAt(baseFd(f), kBatteryName, real, sizeof real))
    snprintf(real, sizeof real, "%s", kBatteryName);
  struct stat st;
  if (baseFd(f) >= 0 && fstatat(baseFd(f), kBatteryName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    return "While no file is at " + shown(f, real) + ", they are written there.";
  return keepStep(f, real);
}

// Where the saves of a copy that may not write the battery file go, as it
// is told when it finds so (at start, b null: the rescue the start will play
// on from, or a new one): promised only when the home folder can take a
// file.
static std::string keptMeanwhile(Folders& f, Kept why, const Battery* b = nullptr) {
  std::string cannot;
  const std::string to = !b ? startsRescuePath(f, &cannot) : !b->rescue.name.empty() ? b->rescue.path
                                                                                    : nextRescuePath(f, &cannot);
  const std::string step = to.empty() ? keptWhereNone(f, why) : "";
  if (!to.empty())
    return "the saves of this session are written to " + printable(to.c_str()) + " instead, and " +
           keptAfter(why, "the battery file");
  return "the saves of this session cannot be kept elsewhere either: " +
         (homeFolder().empty() ? std::string("no home folder is known to keep them in.")
                               : "the home folder " + printable(homeNow(f).c_str()) + " cannot keep them (" + cannot +
                                     ").") +
         (step.empty() ? "" : " " + step);
}

// The lock file can be removed (or replaced) while the game runs, and a copy
// started after that locks a new one: at each save the file at the name is
// checked to be the one held, and locked again when it is not. When another
// copy holds it already, that copy is the one that writes from now on.
bool lockStillHeld(Battery& b, Lock& k) {
  Folders& f = *b.folders;
  if (k.fd < 0) return true;  // never locked (a hidden test)
  // Named as the battery file is: in the folder held open.
  const char* name = kLockName;
  struct stat held {}, named {}, led {};
  if (fstat(k.fd, &held) == 0 && fstatat(baseFd(f), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    return true;
  // A link put there that leads to the very file held: a copy started now
  // refuses the link and does not write, so this one still holds the folder.
  if (S_ISLNK(named.st_mode) && fstatat(baseFd(f), name, &led, 0) == 0 && held.st_dev == led.st_dev &&
      held.st_ino == led.st_ino)
    return true;
  const std::string path = shown(f, name);
  const bool folderHeld = lockIsTheFolder(k.fd);
  int fd = takeLock(f, baseFd(f), name);
  int err = errno;
  // The folder itself is held while its disk is read-only and no lock file
  // can be made.
  if (fd < 0 && err == EROFS && folderHeld) return true;
  if (fd >= 0) {
    close(k.fd);
    k.fd = fd;
    printf("%s: removed or replaced while the game ran; locked again\n", path.c_str());
    b.lockRetaken = true;
    return true;
  }
  k.shared = true;
  const SetupDoes setup = err == EWOULDBLOCK ? setupDoes(f) : SetupDoes::Nothing;
  k.why = err != EWOULDBLOCK ? Kept::LostLock : setup != SetupDoes::Nothing ? keptBy(setup, true) : Kept::LostToOther;
  const std::string text =
      lockText({.what = LockSays::Found, .why = k.why, .path = path, .problem = lockFileProblem(f, err),
                .meanwhile = keptMeanwhile(f, k.why, &b), .wayOn = lockWayOn(f, err, path)});
  // The play kept in a rescue is told by the rescue's own note at the end.
  b.playNote = text;
  printf("%s: removed or replaced while the game ran; the battery file is not written: %s\n", path.c_str(),
         keptWhy(k.why).c_str());
  return false;
}

// The folder is still locked by another: whose the lock is now (a lock
// file shared with another folder keeps its own reason).
static void noteWhoseNow(Folders& f, Lock& k) {
  if (k.why != Kept::Other && k.why != Kept::Setup) return;
  const SetupDoes setup = setupDoes(f);
  k.why = setup != SetupDoes::Nothing ? keptBy(setup, false) : Kept::Other;
  k.retry = !setupUninstalls(k.why);
}

// The folder is free, but the battery file changed since this copy loaded
// it (savedAside "": in the folder, else the rescue written since): this
// copy stays out of the way for good.
static void staysOut(Lock& k, const std::string& path, const std::string& savedAside) {
  k.retry = false;
  // Setup's install puts the saved games of an older place here.
  k.why = k.why == Kept::Setup ? Kept::SetupChanged : Kept::OtherSaved;
  if (savedAside.empty())
    printf("%s: free now, but the battery file changed since this copy loaded it; this copy does not write it, "
           "and its saves go on to its rescue file\n", path.c_str());
  else
    printf("%s: free now, but %s was written since this copy started; this copy does not write the battery file, "
           "and its saves go on to its rescue file\n", path.c_str(), savedAside.c_str());
}

// A copy that found the folder locked at start tries again at each save:
// the other copy may have ended since (or have been setup's install of a
// few seconds). It takes over only when that loses nothing: when the
// battery file still holds what this copy loaded. True when this copy holds
// the folder now.
bool lockRetried(Battery& b, Lock& k) {
  Folders& f = *b.folders;
  if (!k.retry) return false;
  const std::string path = shown(f, kLockName);
  int fd = baseFd(f) >= 0 ? takeFolderLock(f, baseFd(f)) : -1;
  if (fd < 0) {
    if (errno == EWOULDBLOCK) noteWhoseNow(f, k);
    return false;
  }
  // A copy that wrote the battery file meanwhile played on from newer saved
  // games than this one loaded: this one stays out of its way for good.
  char real[1300];
  const bool same = resolveLinksAt(baseFd(f), kBatteryName, real, sizeof real) &&
                    (b.onDisk.present ? holdsWhatWasWritten(b, real)
                                          : !fileIdAt(baseFd(f), real, AT_SYMLINK_NOFOLLOW).present);
  // Its saves may have gone to a rescue file instead (the battery file's
  // disk not mounted, or read-only): saved just as well.
  const std::string savedAside = same ? rescueWrittenSinceStart(b) : "";
  if (!same || !savedAside.empty()) {
    close(fd);
    staysOut(k, path, savedAside);
    return false;
  }
  k.retry = false;
  k.fd = fd;
  k.shared = k.sharedAtStart = false;
  k.tookOverAt = time(nullptr);
  printf("%s: free now; this copy saves the battery RAM from now on\n", path.c_str());
  addNote(b, false,
          lockText({.what = LockSays::TookOver, .why = k.why, .at = clockText(k.tookOverAt)}).c_str());
  return true;
}

// Who holds the lock found taken, its file having names names: setup, or
// another copy of the game.
static Kept takenBy(Folders& f, nlink_t names) {
  const SetupDoes setup = setupDoes(f);
  if (setup != SetupDoes::Nothing) return keptBy(setup, false);
  return names > 1 ? Kept::SharedLockFile : Kept::Other;
}

bool lockFolder(Folders& f, Lock& k, char* notice, size_t noticeSize) {
  const int held = k.fd;
  k = Lock{};
  k.fd = held;
  if (noticeSize) notice[0] = 0;
  // Another user's install: its lock is its owner's copy's, and this copy
  // never writes there (loadSram tells the player where its saves go).
  if (folderNotOurs(f)) return false;
  char path[1200];
  int err = ENAMETOOLONG;
  nlink_t names = 1;
  if (baseFd(f) < 0) {
    err = EACCES;
    snprintf(path, sizeof path, "%s%s", f.base, kLockName);
  } else if (basePath(f, path, sizeof path, kLockName)) {
    int fd = takeFolderLock(f, baseFd(f), &names);
    if (fd >= 0) {
      k.fd = fd;
      return true;
    }
    err = errno;
  } else {
    snprintf(path, sizeof path, "%s%s", f.base, kLockName);
  }
  if (err == EWOULDBLOCK) {
    k.shared = k.sharedAtStart = true;
    k.why = takenBy(f, names);
    // A copy that outlives an uninstall never takes the folder over: no
    // program is left there, and setup may remove the folder (with a
    // purge, the saved games first) right after it lets the lock go, so
    // a save there could be lost. Its play stays in its rescue in the
    // home folder, which the game names at its first start once it is
    // installed in that folder again.
    k.retry = !setupUninstalls(k.why);
  } else {
    // Unlocked, a second copy could not be told from this one: both would
    // write the battery file and set each other's aside.
    k.shared = k.sharedAtStart = true;
    k.why = Kept::Unlockable;
  }
  const std::string text =
      lockText({.what = LockSays::Found, .why = k.why, .path = printable(path),
                .problem = k.why != Kept::Unlockable ? "" : baseFd(f) < 0 ? baseProblem(f) : lockFileProblem(f, err),
                .meanwhile = keptMeanwhile(f, k.why), .wayOn = lockWayOn(f, err, printable(path))});
  snprintf(notice, noticeSize, "%s", text.c_str());
  return false;
}

void unlockFolder(Lock& k) {
  if (k.fd >= 0) {
    flock(k.fd, LOCK_UN);
    close(k.fd);
  }
  k.fd = -1;
  k.shared = false;
}

}  // namespace sram
