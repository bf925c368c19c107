// The battery-RAM file "qvz3.srm" beside the executable: loaded at the start
// of the play loop, written at its end and whenever the game has changed the
// battery RAM and then left it alone for a while, and guarded against a
// second copy of the game in the same folder and against other programs.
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
#include <set>
#include <string>
#include <vector>

#include "files.h"
#include "frame.h"
#include "options.h"
#include "snes.h"

bool sramPath(char* out, int size) { return basePath(out, (size_t)size, "qvz3.srm"); }

namespace {

// Which file a name led to when this process last read or wrote it. The
// change time is part of it: no program can set that back, so a file
// renamed away and another put in its place (even on the same inode
// number) is not taken for the same.
struct FileId {
  bool present;
  bool link;  // the name itself is a symbolic link (looked at without following)
  bool regular;
  dev_t dev;
  ino_t ino;
  struct timespec ctime;
};

// flags: 0 for the file a name leads to, AT_SYMLINK_NOFOLLOW for the name.
FileId fileIdAt(int dirFd, const char* name, int flags) {
  FileId id{};
  struct stat st;
  if (fstatat(dirFd, name, &st, flags) != 0) return id;
  id.present = true;
  id.link = S_ISLNK(st.st_mode);
  id.regular = S_ISREG(st.st_mode);
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.ctime = st.st_ctim;
  return id;
}

bool sameFile(const FileId& a, const FileId& b) {
  if (a.present != b.present) return false;
  return !a.present || (a.dev == b.dev && a.ino == b.ino && a.ctime.tv_sec == b.ctime.tv_sec &&
                        a.ctime.tv_nsec == b.ctime.tv_nsec);
}

// The battery file's name in the game's folder, held open since the start
// (baseFd): the battery file is read and written through it, so a folder
// renamed while the game runs keeps getting its saves, and a removed one is
// noticed.
char g_sramName[1200] = "qvz3.srm";
bool g_sramNameFits;

int folderFd() { return baseFd(); }

// The folder as it is called now, with a trailing '/': g_base while it is
// still there, else the name the system knows it by (after a rename).
std::string folderNow() {
  const int fd = baseFd();
  if (fd < 0) return g_base;
  struct stat held, named;
  if (fstat(fd, &held) == 0 && stat(g_base[0] ? g_base : ".", &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino)
    return g_base;
  char link[64], name[1200];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, name, sizeof name - 1);
  if (n <= 0) return g_base;
  name[n] = 0;
  std::string dir = name;
  const std::string deleted = " (deleted)";
  if (dir.size() > deleted.size() && dir.compare(dir.size() - deleted.size(), deleted.size(), deleted) == 0)
    dir.resize(dir.size() - deleted.size());
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// A name relative to the folder as the user finds it now, as it is printed
// and shown in a box: with its control characters escaped.
std::string shown(const char* name) { return printable((name[0] == '/' ? std::string(name) : folderNow() + name).c_str()); }

// Removed while the game runs (with the battery file in it), or no longer
// reached by any name (its disk unmounted while the game held it).
bool folderGone() { return baseFolderUnreachable(); }

bool folderRemovedForGood() {
  struct stat st;
  return baseFd() >= 0 && (fstat(baseFd(), &st) != 0 || st.st_nlink == 0);
}

// A "qvz3.srm" that was there at start but could not be used. It holds the
// player's saved games as far as we know, so it is moved aside before the
// first write instead of being replaced.
bool g_sramRefused;
// A battery path that is no file at all (a folder, a link to one, a FIFO, a
// loop of links): nothing is ever renamed or written there.
bool g_sramBlocked;
// This copy does not write the battery file: another copy runs from this
// folder, or the folder could not be locked against one. Why, for the log.
bool g_sramShared;
const char* g_sramSharedWhy = "";
char g_sramWhy[200];
// What the player is told when the game starts: saved games that are there
// but could not be loaded ("" when none).
std::string g_sramStartNote;
// Whether the battery file was there when it was last read or written.
FileId g_sramOnDisk;
// The name "qvz3.srm" itself at that time: a link found there later that is
// not this one was put there while the game ran.
FileId g_sramNameId;
// The bytes the file held when it was last read or written (while
// g_sramOnDisk.present), and the machine's clock at that write (0 for bytes
// that were there before the machine began, or before its last reset).
std::vector<uint8_t> g_sramFileBytes;
uint64_t g_sramFileCycles, g_sramLastCycles;
// The battery RAM of a state the machine went back to that is older than the
// file: not written while the game leaves it so.
std::vector<uint8_t> g_sramHeld;
// The battery RAM as last written (or loaded), and as last looked at by the
// periodic save with the time it last changed.
std::vector<uint8_t> g_sramWritten, g_sramSeen;
uint32_t g_sramChangedMs, g_sramLookedMs;
bool g_sramLooked;
// Where the saves go once the folder was removed (chosen at the first one),
// the file this process made there (until its first write, an empty one of
// its own), and where the player has been told they are.
std::string g_rescuePath, g_rescueName, g_rescueTold, g_rescueNote;
FileId g_rescueId;
bool g_rescueEmpty, g_goneSeen;

// What the saves had to tell, in order; the save at the end shows it. A
// failure that a later successful save made good is dropped.
struct Note {
  bool failure;
  std::string text;
};
std::vector<Note> g_notes;

void addNote(bool failure, const char* text) {
  // The same failure again is told once.
  for (const Note& n : g_notes)
    if (n.failure == failure && n.text == text) return;
  g_notes.push_back({failure, text});
}

void dropFailures() {
  std::erase_if(g_notes, [](const Note& n) { return n.failure; });
}

int g_lockFd = -1;
// The folder was locked by another copy at start: tried once more at the
// first save (that copy may have been one that ended at once, or setup's
// install).
bool g_lockRetry;
// This copy has not saved since the start for want of the lock: the box at
// its end says what became of its play.
bool g_sharedAtStart;
// What the player must be told during play (saving stopped); "" when nothing.
std::string g_playNote;
// What was told during play already: each is told once.
std::set<std::string> g_toldInPlay;
// Where the saves are while they cannot go to the battery file, for the
// window's title ("" while they go there).
std::string g_titleNote;

// The first of "<path>.bad", "<path>.bad2", ... that does not exist.
bool freeBadName(const char* path, char* out, size_t size) {
  for (int i = 1; i < 1000; i++) {
    int n = i == 1 ? snprintf(out, size, "%s.bad", path) : snprintf(out, size, "%s.bad%d", path, i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    if (fstatat(folderFd(), out, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return true;
  }
  return false;
}

const char* linkProblem(int err) {
  if (err == ELOOP) return "a loop of links";
  if (err == ENAMETOOLONG) return "the path is too long";
  return fileProblem(err);
}

std::vector<uint8_t> batteryRam(Snes* snes) {
  std::vector<uint8_t> ram((size_t)snes_saveBattery(snes, nullptr));
  snes_saveBattery(snes, ram.data());
  return ram;
}

// The file at name (relative to the folder) holds what the game last read
// or wrote there: a program that only touched it (its time) or wrote the
// same bytes again has not changed the saved games.
bool holdsWhatWasWritten(const char* name) {
  if (!g_sramOnDisk.present) return false;
  char why[128];
  FILE* f = openRegularFileAt(folderFd(), name, why, sizeof why);
  if (!f) return false;
  std::vector<uint8_t> bytes(g_sramFileBytes.size() + 1);
  size_t n = fread(bytes.data(), 1, bytes.size(), f);
  bool ok = !ferror(f) && n == g_sramFileBytes.size() && memcmp(bytes.data(), g_sramFileBytes.data(), n) == 0;
  fclose(f);
  return ok;
}

// The home folder, where the saves go when the game's folder is gone: the
// one place the player is sure to find and to be allowed to write.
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

// The home folder held open once it was first needed, as the game's folder
// is (as root, not through a link another user could have put on the way);
// -1 when it cannot be opened, with why.
HeldFolder g_homeHeld;

int homeFd() {
  const std::string home = homeFolder();
  if (home.empty()) {
    releaseFolder(&g_homeHeld);
    g_homeHeld.why = "no home folder is known";
    return -1;
  }
  return holdFolder(&g_homeHeld, home);
}

// Whether the home folder can take a rescue file of bytes now: it is there
// (not a link to nowhere), it may be written, and it has room. "" when so,
// else why not.
std::string homeRefuses(size_t bytes) {
  const int home = homeFd();
  if (home < 0) return g_homeHeld.why;
  if (faccessat(home, ".", W_OK, AT_EACCESS) != 0) return strerror(errno);
  struct statvfs fs;
  int probe = openat(home, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool told = probe >= 0 && fstatvfs(probe, &fs) == 0;
  if (probe >= 0) close(probe);
  if (told) {
    if (fs.f_flag & ST_RDONLY) return strerror(EROFS);
    const unsigned long long room =
        (unsigned long long)(geteuid() == 0 ? fs.f_bfree : fs.f_bavail) * (unsigned long long)fs.f_frsize;
    // Room for the file and its temporary copy, side by side.
    if (room < 2ull * bytes + 4096 || (fs.f_files && (geteuid() == 0 ? fs.f_ffree : fs.f_favail) < 2))
      return strerror(ENOSPC);
  }
  return "";
}

// The rescue file is still the regular file this process made or wrote
// last: anything else at its name (a link put there, another program's file)
// is never written over.
bool rescueStillOurs() {
  if (homeFd() < 0) return false;
  FileId now = fileIdAt(homeFd(), g_rescueName.c_str(), AT_SYMLINK_NOFOLLOW);
  return now.present && now.regular && sameFile(now, g_rescueId);
}

// The names a rescue file takes in the home folder, the first free one.
constexpr int kRescueNames = 99;
std::string rescueName(int i) {
  return i == 1 ? std::string("qvz3-rescued.srm") : "qvz3-rescued" + std::to_string(i) + ".srm";
}

// Why the saves cannot go where they belong, as the box and the output say.
struct RescueWhy {
  std::string because;  // the box's sentence up to its ", and ..."
  std::string printed;  // the output line's start
  std::string putBack;  // how to play on from the rescue file
  // What follows the sentence when the saves were kept elsewhere.
  std::string so = ", so your saved games could not be written there";
};

// The folder was removed (and the battery file with it), or its disk was
// unmounted while the game held it: the box says which.
RescueWhy folderRemoved() {
  std::string folder = folderNow();
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (!folderRemovedForGood()) {
    folder = printable(g_base);
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return {"The game's folder " + folder + " can no longer be reached (its disk was unmounted while the game ran?)",
            folder + ": no longer reached", "put that file beside the game as qvz3.srm to play on from them."};
  }
  folder = printable(folder.c_str());
  return {"The game's folder " + folder + " was removed while the game ran", folder + ": removed",
          "put that file beside the game as qvz3.srm to play on from them."};
}

// The battery file's own place refused the write (a read-only or full disk,
// an error): err is why.
RescueWhy placeRefused(const std::string& realShown, int err) {
  return {"The battery file " + realShown + " could not be written (" + strerror(err) + ")",
          "can't write " + realShown + " (" + strerror(err) + ")",
          "once " + realShown + " can be written again, put that file there to play on from them.", ""};
}

// The saves' note is told during play, not only in the box at the end: a
// player who keeps playing on saves that are not kept loses the session.
void tellDuringPlay(const std::string& text) {
  if (g_toldInPlay.count(text)) return;
  g_toldInPlay.insert(text);
  g_playNote = g_playNote.empty() ? text : g_playNote + "\n\n" + text;
}

// The battery file's place cannot take the saves: ram goes to a file of its
// own in the home folder, never over one that is there.
bool rescue(const std::vector<uint8_t>& ram, const RescueWhy& why) {
  char text[4400];
  if (!g_rescuePath.empty() && !rescueStillOurs()) {
    printf("%s: not the file this game wrote any more; the battery RAM goes to a file of its own\n",
           printable(g_rescuePath.c_str()).c_str());
    g_rescuePath.clear();
  }
  int err = 0;
  std::string tried, failure;
  const std::string home = homeFolder();
  if (g_rescuePath.empty()) {
    if (home.empty()) {
      snprintf(text, sizeof text,
               "%s, and no home folder is known to keep your saved games in instead.\nThey were not written.",
               why.because.c_str());
      addNote(true, text);
      tellDuringPlay(text);
      g_titleNote = "saved games NOT saved";
      printf("%s; no home folder to keep the battery RAM in\n", why.printed.c_str());
      return false;
    }
    const std::string refused = homeRefuses(ram.size());
    if (!refused.empty()) {
      const std::string homeShown = printable(home.c_str());
      snprintf(text, sizeof text,
               "%s, and the home folder %s cannot keep your saved games instead (%s).\nThey were not written.",
               why.because.c_str(), homeShown.c_str(), refused.c_str());
      addNote(true, text);
      tellDuringPlay(text);
      g_titleNote = "saved games NOT saved";
      printf("%s; the home folder %s can't keep the battery RAM either (%s)\n", why.printed.c_str(),
             homeShown.c_str(), refused.c_str());
      return false;
    }
    for (int i = 1; i <= kRescueNames; i++) {
      tried = home + rescueName(i);
      // O_EXCL: a name that is taken, by a file or a link, is passed over.
      int fd = createNewFileAt(homeFd(), rescueName(i).c_str(), 0644);
      if (fd >= 0) {
        close(fd);
        g_rescuePath = tried;
        g_rescueName = rescueName(i);
        g_rescueId = fileIdAt(homeFd(), g_rescueName.c_str(), AT_SYMLINK_NOFOLLOW);
        g_rescueEmpty = true;
        break;
      }
      err = errno;
      if (err != EEXIST) break;
    }
    if (g_rescuePath.empty() && err == EEXIST) {
      const std::string homeShown = printable(home.c_str());
      failure = "every name from " + homeShown + rescueName(1) + " to " + homeShown + rescueName(kRescueNames) +
                " is taken already, by the saves of earlier sessions or by other files";
    }
  }
  bool ok = !g_rescuePath.empty() &&
            writeFileAtomicNoFollow(homeFd(), g_rescueName.c_str(), ram.data(), ram.size());
  if (!g_rescuePath.empty()) {
    err = errno;
    tried = g_rescuePath;
  }
  const std::string triedShown = printable(tried.c_str());
  if (!ok) {
    // The empty file made for this write holds nothing of the player's; a
    // file that holds an earlier save is kept.
    if (g_rescueEmpty && !g_rescuePath.empty()) {
      if (rescueStillOurs()) unlinkat(homeFd(), g_rescueName.c_str(), 0);
      g_rescuePath.clear();
    }
    if (failure.empty()) {
      snprintf(text, sizeof text,
               "%s, and your saved games could not be written to %s either (%s).\nThey were not written.",
               why.because.c_str(), triedShown.c_str(), strerror(err ? err : EEXIST));
      printf("%s; can't write %s (%s)\n", why.printed.c_str(), triedShown.c_str(), strerror(err ? err : EEXIST));
    } else {
      snprintf(text, sizeof text,
               "%s, and your saved games could not be written to the home folder either: %s.\nThey were not "
               "written. Move those files elsewhere to make room for the next saves.",
               why.because.c_str(), failure.c_str());
      printf("%s; can't write the battery RAM to the home folder: %s\n", why.printed.c_str(), failure.c_str());
    }
    addNote(true, text);
    tellDuringPlay(text);
    g_titleNote = "saved games NOT saved";
    return false;
  }
  g_rescueId = fileIdAt(homeFd(), g_rescueName.c_str(), AT_SYMLINK_NOFOLLOW);
  g_titleNote = "saved games kept in " + printable(g_rescuePath.c_str());
  g_rescueEmpty = false;
  if (g_rescueTold != g_rescuePath) {
    // Only where they are now: a box naming a file the saves no longer go
    // to would send the player to the wrong one.
    std::erase_if(g_notes, [](const Note& n) { return !n.failure && n.text == g_rescueNote; });
    snprintf(text, sizeof text,
             "%s%s.\nThey were written to %s instead: %s", why.because.c_str(), why.so.c_str(), triedShown.c_str(),
             why.putBack.c_str());
    addNote(false, text);
    tellDuringPlay(text);
    g_rescueNote = text;
    printf("%s; the battery RAM is written to %s\n", why.printed.c_str(), triedShown.c_str());
    g_rescueTold = g_rescuePath;
  }
  return true;
}

// Whether the folder of name (relative to the game's folder) is there.
bool folderOf(const char* name) {
  const char* slash = strrchr(name, '/');
  if (!slash) return true;
  std::string dir(name, (size_t)(slash - name) + 1);
  struct stat st;
  return fstatat(folderFd(), dir.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The battery file is a link into a folder that is not there.
RescueWhy placeMissing(const char* real) {
  const std::string link = shown(g_sramName), target = shown(real);
  return {"The battery file " + link + " leads to " + target + ", in a folder that is not there (a disk that is not "
          "mounted?)",
          target + ": its folder is not there",
          "once that folder is back, put that file at " + target + " to play on from them."};
}

// The file a rescue would take now (the first free name), for the start
// note; "" when none can be made there (no home folder, or one that cannot
// take a file: why says so).
std::string nextRescuePath(std::string* why) {
  const std::string home = homeFolder();
  *why = homeRefuses(0x20000);
  if (!why->empty()) return "";
  for (int i = 1; i <= kRescueNames; i++) {
    struct stat st;
    if (fstatat(homeFd(), rescueName(i).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      return home + rescueName(i);
  }
  *why = "every rescue name there is taken";
  return "";
}

// The lock file, made new when there is none; one that is there is opened
// only once it is seen to be no link (folders whose lock files lead to one
// file, /dev/null, would lock each other out) and no device (whose opening
// alone may do something). A lock file this user may not write (another
// user's, or one a start as root left), a folder or a FIFO of that name is
// opened for reading, which takes the lock as well: every copy then locks
// the same file. It is locked without waiting: the descriptor that holds the
// lock, or -1 with errno set (EWOULDBLOCK: another copy holds it). names
// receives how many names the file has (more than one: a copy of the folder
// made with hard links shares it).
int takeLock(int dirFd, const char* name, nlink_t* names = nullptr) {
  struct stat st {};
  int fd = createNewFileAt(dirFd, name, 0644);
  if (fd >= 0) st.st_nlink = 1;
  else if (errno == EEXIST) fd = openExistingAt(dirFd, name, O_RDONLY, true, &st);
  if (names) *names = fd >= 0 && S_ISREG(st.st_mode) ? st.st_nlink : 1;
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  int err = errno;
  close(fd);
  errno = err;
  return -1;
}

const char* lockProblem(int err) {
  if (err == ELOOP) return "it is a link; the game locks only a file of its own";
  if (err == ENODEV) return "it is a device; the game locks only a file of its own";
  return strerror(err);
}

// Setup holds this file locked (beside qvz3.lock, which it locks too) while
// it installs the game into the folder. Only looked at: never made, never a
// link followed, never a FIFO or a device opened for use.
bool setupInstalls() {
  if (folderFd() < 0) return false;
  // Looked at before it is opened: only a regular file of that name is.
  struct stat st;
  int fd = openExistingAt(folderFd(), ".qvz3-setup.lock", O_RDONLY, false, &st);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// The lock file can be removed (or replaced) while the game runs, and a copy
// started after that locks a new one: at each save the file at the name is
// checked to be the one held, and locked again when it is not. When another
// copy holds it already, that copy is the one that writes from now on.
bool lockStillHeld() {
  if (g_lockFd < 0) return true;  // never locked (a hidden test)
  // Named as the battery file is: in the folder held open.
  const char* name = "qvz3.lock";
  struct stat held, named, led;
  if (fstat(g_lockFd, &held) == 0 && fstatat(folderFd(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    return true;
  // A link put there that leads to the very file held: a copy started now
  // refuses the link and does not write, so this one still holds the folder.
  if (S_ISLNK(named.st_mode) && fstatat(folderFd(), name, &led, 0) == 0 && held.st_dev == led.st_dev &&
      held.st_ino == led.st_ino)
    return true;
  const std::string path = shown(name);
  int fd = takeLock(folderFd(), name);
  int err = errno;
  if (fd >= 0) {
    close(g_lockFd);
    g_lockFd = fd;
    printf("%s: removed or replaced while the game ran; locked again\n", path.c_str());
    return true;
  }
  g_sramShared = true;
  char text[4400];
  if (err == EWOULDBLOCK && setupInstalls()) {
    g_sramSharedWhy = "setup took the folder after its lock file was removed";
    snprintf(text, sizeof text,
             "The lock file %s was removed while the game ran, and setup, installing the game in this folder, has "
             "locked a new one since.\nThis copy stopped saving the battery RAM: the saved games stay as setup "
             "leaves them.",
             path.c_str());
  } else if (err == EWOULDBLOCK) {
    g_sramSharedWhy = "another copy of the game took the folder after its lock file was removed";
    snprintf(text, sizeof text,
             "The lock file %s was removed while the game ran, and another copy of Quillmoor 3 in this folder has "
             "locked a new one since.\nThis copy stopped saving the battery RAM: the saved games stay as the other "
             "copy writes them.",
             path.c_str());
  } else {
    g_sramSharedWhy = "the folder could not be locked again after its lock file was removed";
    snprintf(text, sizeof text,
             "The lock file %s was removed while the game ran and cannot be used again (%s), so a second copy of "
             "Quillmoor 3 in this folder could not be told from this one.\nThis copy stopped saving the battery RAM: "
             "the saved games stay as they are.",
             path.c_str(), lockProblem(err));
  }
  addNote(false, text);
  g_playNote = text;
  printf("%s: removed or replaced while the game ran; battery RAM not saved: %s\n", path.c_str(), g_sramSharedWhy);
  return false;
}

const char* const kWhySetup = "setup is installing the game in this folder";
const char* const kWhyOther = "another copy of the game runs from this folder";
const char* const kWhyOtherSaved =
    "the other copy of the game saved the battery file while this one played, from older saved games";
const char* const kWhySetupChanged = "setup changed the battery file while this copy played, from older saved games";

// When this copy took the folder over from another (0 while it has not).
time_t g_tookOverAt;

std::string clockText(time_t at) {
  char text[32];
  struct tm local {};
  localtime_r(&at, &local);
  strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// A copy that found the folder locked at start tries again at each save:
// the other copy may have ended since (or have been setup's install of a
// few seconds). It takes over only when that loses nothing: when the
// battery file still holds what this copy loaded. True when this copy holds
// the folder now.
bool lockRetried() {
  if (!g_lockRetry) return false;
  const std::string path = shown("qvz3.lock");
  int fd = folderFd() >= 0 ? takeLock(folderFd(), "qvz3.lock") : -1;
  if (fd < 0) {
    // Whose the lock is now (a lock file shared with another folder keeps
    // its own reason).
    const bool busy = errno == EWOULDBLOCK;
    if (busy && (g_sramSharedWhy == kWhyOther || g_sramSharedWhy == kWhySetup))
      g_sramSharedWhy = setupInstalls() ? kWhySetup : kWhyOther;
    return false;
  }
  // A copy that wrote the battery file meanwhile played on from newer saved
  // games than this one loaded: this one stays out of its way for good.
  char real[1300];
  const bool same = resolveLinksAt(folderFd(), g_sramName, real, sizeof real) &&
                    (g_sramOnDisk.present ? holdsWhatWasWritten(real)
                                          : !fileIdAt(folderFd(), real, AT_SYMLINK_NOFOLLOW).present);
  if (!same) {
    close(fd);
    g_lockRetry = false;
    // Setup's install puts the saved games of an older place here.
    g_sramSharedWhy = g_sramSharedWhy == kWhySetup ? kWhySetupChanged : kWhyOtherSaved;
    printf("%s: free now, but the battery file changed since this copy loaded it; this copy does not save\n",
           path.c_str());
    return false;
  }
  g_lockRetry = false;
  g_lockFd = fd;
  g_sramShared = g_sharedAtStart = false;
  g_tookOverAt = time(nullptr);
  printf("%s: free now; this copy saves the battery RAM from now on\n", path.c_str());
  char text[1400];
  snprintf(text, sizeof text,
           "The other copy of Quillmoor 3 in this folder had ended by %s, so this copy saved the battery RAM from then "
           "on, with all of its play.",
           clockText(g_tookOverAt).c_str());
  addNote(false, text);
  return true;
}

// What the box at the end tells a copy that never saved.
std::string notSavedNote(bool changed) {
  std::string why;
  if (g_sramSharedWhy == kWhySetup)
    why = "Setup was still installing Quillmoor 3 in this folder when this copy ended, so this copy did not save the "
          "battery RAM";
  else if (g_sramSharedWhy == kWhyOther)
    why = "Another copy of Quillmoor 3 still ran from this folder when this copy ended, so this copy did not save the "
          "battery RAM: the saved games are as that copy wrote them";
  else if (g_sramSharedWhy == kWhySetupChanged)
    why = "Setup changed the saved games in this folder while this copy played, so this copy, which started from the "
          "older saved games, did not save the battery RAM: it would have written over them";
  else if (g_sramSharedWhy == kWhyOtherSaved)
    why = "The other copy of Quillmoor 3 in this folder saved the game while this one played, so this copy, which "
          "started from the older saved games, did not save the battery RAM: it would have written over those saves";
  else
    why = std::string("This copy did not save the battery RAM: ") + g_sramSharedWhy;
  return why + (changed ? ".\nWhat was played in this copy is not saved." : ".\nIts play had not changed the saved games.");
}

// Writes ram as the battery file, moving a file that is not the game's aside
// first; what the player must be told goes to the notes. False when the
// battery RAM was not written.
bool writeBattery(Snes* snes, const std::vector<uint8_t>& ram) {
  g_sramHeld.clear();
  if (folderGone()) {
    if (!rescue(ram, folderRemoved())) return false;
    dropFailures();
    return true;
  }
  if (!lockStillHeld()) return false;
  char text[4400];
  if (!g_sramNameFits) {
    snprintf(text, sizeof text, "Your saved games could not be written to %sqvz3.srm (the path is too long).",
             printable(g_base).c_str());
    addNote(true, text);
    printf("can't write %sqvz3.srm (the path is too long)\n", printable(g_base).c_str());
    return false;
  }
  // A link put in place of the battery file while the game ran, or one that
  // no longer leads to a file, may point anywhere (a folder, /dev/null): the
  // link itself is set aside, and what it points to is never renamed or
  // written.
  std::string linkWhy;
  FileId name = fileIdAt(folderFd(), g_sramName, AT_SYMLINK_NOFOLLOW);
  if (!g_sramBlocked && name.link) {
    FileId target = fileIdAt(folderFd(), g_sramName, 0);
    const bool swapped = !sameFile(name, g_sramNameId), noFile = target.present && !target.regular;
    if (swapped || noFile) {
      char to[PATH_MAX];
      ssize_t n = readlinkat(folderFd(), g_sramName, to, sizeof to - 1);
      to[n > 0 ? n : 0] = 0;
      linkWhy = std::string(swapped ? "it became a link to " : "it is a link to ") + printable(to) +
                (noFile ? ", which is not a file" : "") + (swapped ? ", while the game ran" : "") +
                "; only the link is moved";
    }
  }
  char real[1300];
  if (!linkWhy.empty()) {
    snprintf(real, sizeof real, "%s", g_sramName);
  } else if (g_sramBlocked || !resolveLinksAt(folderFd(), g_sramName, real, sizeof real)) {
    if (!g_sramBlocked) snprintf(g_sramWhy, sizeof g_sramWhy, "%s", linkProblem(errno));
    std::string path = shown(g_sramName);
    snprintf(text, sizeof text, "Your saved games could not be written: %s is %s.\nNothing was renamed or replaced.",
             path.c_str(), g_sramWhy);
    addNote(true, text);
    printf("can't write %s (%s)\n", path.c_str(), g_sramWhy);
    return false;
  }
  std::string realShown = shown(real);
  // A file that does not hold what the game last read or wrote there
  // (another program, or another copy of the game from elsewhere, wrote it
  // meanwhile) is kept as a refused one is. Its bytes are compared, not its
  // times: an editor or rsync can put those back.
  FileId now = fileIdAt(folderFd(), real, 0);
  const char* aside = nullptr;
  if (!linkWhy.empty()) aside = linkWhy.c_str();
  else if (g_sramRefused && now.present) aside = g_sramWhy;
  else if (now.present && !holdsWhatWasWritten(real)) aside = "it was changed by another program since the game read it";
  char bad[1320];
  if (aside) {
    if (!freeBadName(real, bad, sizeof bad) || renameat(folderFd(), real, folderFd(), bad) != 0) {
      snprintf(text, sizeof text,
               "The battery file %s could not be used (%s), and it could not be moved aside either.\n"
               "It was left as it is, so the saved games of this session were not written.",
               realShown.c_str(), aside);
      addNote(true, text);
      printf("%s: could not be moved aside; this session's battery RAM is not saved\n", realShown.c_str());
      return false;
    }
    printf("%s: kept as %s\n", realShown.c_str(), shown(bad).c_str());
    g_sramFileBytes.clear();
  }
  g_sramRefused = false;
  // At the file the name led to when it was looked at above: a link put in
  // its place since is replaced, not followed.
  bool ok = writeFileAtomicNoFollow(folderFd(), real, ram.data(), ram.size());
  int err = errno;
  // Whatever is there now is ours or nothing: a failed write leaves no file
  // of someone else's behind either (it was moved aside above).
  g_sramOnDisk = fileIdAt(folderFd(), real, 0);
  g_sramNameId = fileIdAt(folderFd(), g_sramName, AT_SYMLINK_NOFOLLOW);
  if (aside) {
    // Told after the write, so the box never says a file was written that
    // was not.
    snprintf(text, sizeof text, "The battery file %s could not be used (%s).\nIt was kept as %s%s%s%s", realShown.c_str(),
             aside, shown(bad).c_str(), ok ? ", and a new " : ".", ok ? realShown.c_str() : "", ok ? " was written." : "");
    addNote(false, text);
  }
  if (!ok && (err == ENOENT || err == ENOTDIR) && linkWhy.empty() && !folderOf(real)) {
    // Where the battery file belongs is not there (a link to a disk that
    // is not mounted): the saves go where a removed folder's go.
    if (!rescue(ram, placeMissing(real))) return false;
    dropFailures();
    return true;
  }
  if (!ok && linkWhy.empty()) {
    // The battery file's own place refuses the write (a read-only or full
    // disk, an error): the saves are kept in the home folder meanwhile, and
    // the player is told now, not when play ends.
    if (!rescue(ram, placeRefused(realShown, err))) return false;
    dropFailures();
    return true;
  }
  if (!ok) {
    snprintf(text, sizeof text, "Your saved games could not be written to %s (%s).", realShown.c_str(), strerror(err));
    addNote(true, text);
    tellDuringPlay(text);
    printf("can't write %s (%s)\n", realShown.c_str(), strerror(err));
    return false;
  }
  g_sramFileBytes = ram;
  g_sramFileCycles = snes->cycles;
  dropFailures();
  g_titleNote.clear();
  if (!g_rescueTold.empty()) {
    // Its place is back (the disk was mounted): the saves are where they
    // belong again, and the box no longer sends the player elsewhere.
    std::erase_if(g_notes, [](const Note& n) { return !n.failure && n.text == g_rescueNote; });
    printf("%s: written there again\n", realShown.c_str());
    g_rescueTold.clear();
    g_rescuePath.clear();
  }
  return true;
}

// A box may be shown by a child process (SDL's X11 message box forks): the
// child lets go of its copy of the lock, so that a box left up by a game
// that ended cannot keep the folder locked. Closing the copy does not unlock
// the parent's.
void forgetLockInChild() {
  if (g_lockFd >= 0) close(g_lockFd);
  g_lockFd = -1;
}

}  // namespace

bool sramLockFolder(char* notice, size_t noticeSize) {
  static bool childHandler = pthread_atfork(nullptr, nullptr, forgetLockInChild) == 0;
  (void)childHandler;
  g_sramShared = g_lockRetry = g_sharedAtStart = false;
  char path[1200];
  int err = ENAMETOOLONG;
  nlink_t names = 1;
  g_tookOverAt = 0;
  if (folderFd() < 0) {
    err = EACCES;
    snprintf(path, sizeof path, "%sqvz3.lock", g_base);
  } else if (basePath(path, sizeof path, "qvz3.lock")) {
    int fd = takeLock(folderFd(), "qvz3.lock", &names);
    if (fd >= 0) {
      g_lockFd = fd;
      return true;
    }
    err = errno;
  } else {
    snprintf(path, sizeof path, "%sqvz3.lock", g_base);
  }
  if (err == EWOULDBLOCK) {
    g_sramShared = g_lockRetry = g_sharedAtStart = true;
    g_sramSharedWhy = kWhyOther;
    if (setupInstalls()) {
      g_sramSharedWhy = kWhySetup;
      snprintf(notice, noticeSize,
               "Setup is installing Quillmoor 3 in this folder right now.\n"
               "This copy plays, but it does not save the battery RAM while setup runs. Once setup is done, this "
               "copy saves from its next save on, unless the saved games changed meanwhile.");
      return false;
    }
    if (names > 1) {
      // One lock file under two names: the copy that holds it may run from
      // the other folder just as well.
      g_sramSharedWhy = "another copy of the game holds the lock file, which is also another folder's";
      snprintf(notice, noticeSize,
               "The lock file %s is also another folder's (a copy of the folder made with hard links shares it), "
               "and another copy of Quillmoor 3 holds it: one in this folder or in that one.\n"
               "This copy plays, but it does not save the battery RAM unless that copy ends before the first save. "
               "Remove %s to give this folder a lock of its own.",
               printable(path).c_str(), printable(path).c_str());
      return false;
    }
    snprintf(notice, noticeSize,
             "Another copy of Quillmoor 3 is running from this folder.\n"
             "This copy plays, but it does not save the battery RAM: the saved games stay as the other copy writes "
             "them. Should that copy end while this one plays without having saved meanwhile, this one saves from "
             "its next save on.");
    return false;
  }
  // Unlocked, a second copy could not be told from this one: both would
  // write the battery file and set each other's aside.
  g_sramShared = g_sharedAtStart = true;
  g_sramSharedWhy = "the folder could not be locked against a second copy";
  std::string shownPath = printable(path);
  snprintf(notice, noticeSize,
           "The lock file %s cannot be used (%s), so a second copy of Quillmoor 3 in this folder could not be told "
           "from this one.\n"
           "This copy plays, but it does not save the battery RAM: the saved games stay as they are.",
           shownPath.c_str(), folderFd() < 0 ? baseProblem() : lockProblem(err));
  return false;
}

void sramUnlockFolder() {
  if (g_lockFd >= 0) {
    flock(g_lockFd, LOCK_UN);
    close(g_lockFd);
  }
  g_lockFd = -1;
  g_sramShared = false;
}

void loadSram(Snes* snes) {
  g_sramRefused = g_sramBlocked = false;
  g_notes.clear();
  g_playNote.clear();
  g_toldInPlay.clear();
  g_titleNote.clear();
  g_sramLooked = false;
  g_sramOnDisk = g_sramNameId = FileId{};
  g_sramStartNote.clear();
  g_sramWritten.clear();
  g_sramFileBytes.clear();
  g_sramHeld.clear();
  g_sramFileCycles = g_sramLastCycles = 0;
  g_rescuePath.clear();
  g_rescueTold.clear();
  g_rescueNote.clear();
  g_rescueEmpty = g_goneSeen = false;
  // The folder held since the start; one that could not be held (as root, a
  // link on the way that another user could have put there) is not used.
  g_sramNameFits = true;
  const int dir = folderFd();
  const std::string path = shown(g_sramName);
  if (dir < 0) {
    g_sramBlocked = true;
    snprintf(g_sramWhy, sizeof g_sramWhy, "in a folder that cannot be used (%.150s)", baseProblem());
    printf("%s: %s; the battery RAM is not loaded, and it will not be saved there\n", path.c_str(), g_sramWhy);
    g_sramStartNote = "Your saved games could not be loaded: " + path + " is " + g_sramWhy +
                      ".\nThe game plays, but it cannot save there; nothing there is renamed or replaced.";
    return;
  }
  g_sramNameId = fileIdAt(dir, g_sramName, AT_SYMLINK_NOFOLLOW);
  // Saved games that are there but cannot be loaded are told when the game
  // starts, not only in the box at its end, after a session without saves.
  auto blocked = [&] {
    g_sramBlocked = true;
    printf("%s: %s; the battery RAM is not loaded, and it will not be saved there\n", path.c_str(), g_sramWhy);
    g_sramStartNote = "Your saved games could not be loaded: " + path + " is " + g_sramWhy +
                      ".\nThe game plays, but it cannot save there; nothing there is renamed or replaced.";
  };
  char real[1300];
  if (!resolveLinksAt(dir, g_sramName, real, sizeof real)) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "%s", linkProblem(errno));
    blocked();
    return;
  }
  struct stat st;
  if (fstatat(dir, real, &st, 0) == 0 && !S_ISREG(st.st_mode)) {
    // Renaming it would move a folder (or a device) that may not even be
    // the game's: it is left as it is, and nothing is written.
    struct stat lst;
    bool link = fstatat(dir, g_sramName, &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
    const char* what = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    if (link)
      snprintf(g_sramWhy, sizeof g_sramWhy, "a link to %s (%.150s)", S_ISDIR(st.st_mode) ? "a folder" : "something that is not a file",
               shown(real).c_str());
    else
      snprintf(g_sramWhy, sizeof g_sramWhy, "%s, not a file", what);
    blocked();
    return;
  }
  g_sramOnDisk = fileIdAt(dir, real, 0);
  auto refused = [&] {
    g_sramRefused = true;
    printf("%s: %s; the file is not used and is kept\n", path.c_str(), g_sramWhy);
    char bad[1320];
    std::string aside = freeBadName(real, bad, sizeof bad) ? "moves it to " + shown(bad) : "moves it aside";
    g_sramStartNote = "Your saved games in " + path + " could not be loaded (" + g_sramWhy +
                      ").\nThe game starts without them. The file is kept: the first save " + aside +
                      " and writes a new " + shown(real) + ".";
  };
  char why[128];
  FILE* f = openRegularFileAt(dir, g_sramName, why, sizeof why);
  if (!f) {
    if (g_sramOnDisk.present) {
      snprintf(g_sramWhy, sizeof g_sramWhy, "%s", why);
      refused();
    } else if (g_sramNameId.link) {
      // A link whose file is gone (moved, or on a disk that is not there):
      // the saved games may well be elsewhere.
      const std::string target = shown(real);
      if (!folderOf(real)) {
        // Not a file that is yet to be made: the disk it is on is not there.
        std::string cannot;
        const std::string to = nextRescuePath(&cannot);
        const std::string home = printable(homeFolder().c_str());
        printf("%s: a link to %s, whose folder is not there; no battery RAM is loaded\n", path.c_str(), target.c_str());
        g_sramStartNote = path + " is a link to " + target +
                          ", in a folder that is not there (a disk that is not mounted?): the game starts without "
                          "saved games.\n" +
                          (to.empty() ? "The saves of this session cannot be written while that folder is not "
                                        "there: " +
                                            (home.empty() ? std::string("no home folder is known to keep them in instead.")
                                                          : "the home folder " + home +
                                                                " cannot keep them instead (" + cannot + ").")
                                      : "While that folder is not there, the saves of this session are written to " +
                                            printable(to.c_str()) + " instead.");
        return;
      }
      printf("%s: a link to %s, where there is no file; no battery RAM is loaded\n", path.c_str(), target.c_str());
      g_sramStartNote = path + " is a link to " + target +
                        ", where there is no file: the game starts without saved games.\nThe saves of this session "
                        "are written there.";
    }
    return;
  }
  // Its own buffer: the cartridge RAM of this game is at most 128 KiB. One
  // byte more tells a longer file from one of exactly that size.
  static uint8_t buf[0x20001];
  size_t n = fread(buf, 1, sizeof buf, f);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "it could not be read");
  } else if (n > 0x20000) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "more than 131072 bytes, not the size of this game's battery RAM");
  } else if (!snes_loadBattery(snes, buf, (int)n)) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "%zu bytes, not the size of this game's battery RAM", n);
  } else {
    g_sramWritten.assign(buf, buf + n);
    g_sramFileBytes = g_sramWritten;
    return;
  }
  refused();
}

std::string sramStartNote() { return g_sramStartNote; }

std::string sramTitleNote() { return g_titleNote; }

std::string sramTakePlayNote() {
  std::string note;
  note.swap(g_playNote);
  return note;
}

void sramRemoveStaleLinkedTemps() {
  // A battery file that is a link: a save killed during its write left its
  // temporary file beside the file the link leads to, which may be in
  // another folder (reached as the link is, by the rules for root's links).
  const int dir = folderFd();
  char real[1300];
  if (dir < 0 || !resolveLinksAt(dir, g_sramName, real, sizeof real) || !strcmp(real, g_sramName)) return;
  const char* slash = strrchr(real, '/');
  const std::string folder = slash ? std::string(real, (size_t)(slash - real) + 1) : std::string();
  const std::string name = slash ? slash + 1 : real;
  const char* names[] = {name.c_str()};
  int fd = folder.empty() ? dir : openFolderAt(dir, folder.c_str(), nullptr, 0);
  if (fd < 0) return;
  const std::string shownDir = folder[0] == '/' ? folder : folderNow() + folder;
  removeStaleTempsAt(fd, shownDir.c_str(), names, 1);
  if (fd != dir) close(fd);
}

void sramRemoveStaleRescues() {
  const std::string home = homeFolder();
  if (home.empty()) return;
  std::vector<std::string> names;
  for (int i = 1; i < kRescueNames + 1; i++) names.push_back(rescueName(i));
  std::vector<const char*> list;
  for (const std::string& n : names) list.push_back(n.c_str());
  removeStaleTempsAt(homeFd(), home.c_str(), list.data(), (int)list.size());
}

bool saveSram(Snes* snes, char* note, size_t noteSize) {
  bool ok = true;
  if (snes_saveBattery(snes, nullptr) > 0) {
    std::vector<uint8_t> ram = batteryRam(snes);
    if (g_sramShared && !lockRetried()) {
      printf("battery RAM not saved: %s\n", g_sramSharedWhy);
      // The start box said this copy might save; the end says whether it did.
      if (g_sharedAtStart) addNote(false, notSavedNote(ram != g_sramWritten).c_str());
    } else if (!g_sramHeld.empty() && ram == g_sramHeld) {
      puts("battery RAM not saved: the game went back to a state older than the battery file, and left it so");
    } else {
      ok = writeBattery(snes, ram);
      if (ok) g_sramWritten = ram;
    }
  }
  std::string all;
  for (const Note& n : g_notes) all += (all.empty() ? "" : "\n\n") + n.text;
  g_notes.clear();
  if (noteSize) snprintf(note, noteSize, "%s", all.c_str());
  return ok;
}

void sramTick(Snes* snes, uint32_t nowMs) {
  // A reset sets the machine's clock back: whatever the file holds was
  // written before anything the machine does from now on.
  if (snes->cycles < g_sramLastCycles) g_sramFileCycles = 0;
  g_sramLastCycles = snes->cycles;
  if (g_sramLooked && nowMs - g_sramLookedMs < SRAM_LOOK_MS) return;
  int n = snes_saveBattery(snes, nullptr);
  if (n <= 0 || (g_sramShared && !g_lockRetry) || g_sramBlocked) return;
  std::vector<uint8_t> ram = batteryRam(snes);
  g_sramLookedMs = nowMs;
  if (!g_sramShared && !g_goneSeen && folderGone()) {
    // The battery file went with the folder: the battery RAM is the only
    // copy of the saved games now, so it is kept elsewhere at once.
    g_goneSeen = true;
    if (writeBattery(snes, ram)) g_sramWritten = ram;
  }
  if (!g_sramLooked || ram != g_sramSeen) {
    if (!g_sramLooked && g_sramWritten.empty()) g_sramWritten = ram;  // as the machine began
    g_sramSeen.swap(ram);
    g_sramChangedMs = nowMs;
    g_sramLooked = true;
    return;
  }
  if (g_sramSeen == g_sramWritten || nowMs - g_sramChangedMs < SRAM_SETTLE_MS) return;
  if (g_sramShared && !lockRetried()) return;
  if (writeBattery(snes, g_sramSeen)) printf("battery RAM saved (the game changed it)\n");
  // A failure is not tried again until the game changes its battery RAM
  // once more.
  g_sramWritten = g_sramSeen;
}

void sramRewound(Snes* snes) {
  g_sramLastCycles = snes->cycles;
  // A state from after the file's last write holds all that the file does.
  if (snes->cycles >= g_sramFileCycles || snes_saveBattery(snes, nullptr) <= 0) return;
  std::vector<uint8_t> ram = batteryRam(snes);
  if (g_sramOnDisk.present && ram == g_sramFileBytes) return;
  // The file holds what the game saved after this state was taken: the
  // battery RAM the machine went back to is older and does not replace it,
  // until the game changes it again.
  printf("battery RAM: the game went back to a state older than the battery file; the file is kept until the game "
         "saves again\n");
  g_sramHeld = ram;
  g_sramWritten = ram;
  g_sramSeen = ram;
  g_sramLooked = true;
}
