// The battery-RAM file "qvz3.srm" beside the executable: loaded at the start
// of the play loop, written at its end and whenever the game has changed the
// battery RAM and then left it alone for a while, and guarded against a
// second copy of the game in the same folder and against other programs.
// Where it cannot be written, a rescue file in the home folder stands in for
// it, with a record of the folder and file it stands in for: the next start
// plays on from it, and the first save that reaches the battery file again
// removes it.
#include "battery.h"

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

bool sramPath(char* out, int size) { return basePath(out, (size_t)size, BATTERY_FILE); }

namespace {

// The battery file's and the lock's names in the game's folder, which is
// held open since the start (baseFd): the files are read and written
// through it, so a folder renamed while the game runs keeps getting its
// saves, and a removed one is noticed.
const char* const kBatteryName = BATTERY_FILE;
const char* const kLockName = LOCK_FILE;
// This game's cartridge RAM is at most 128 KiB.
constexpr size_t kBatteryMax = 0x20000;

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

// What the saves had to tell, in order; the save at the end shows it. A
// failure that a later successful save made good is dropped.
struct Note {
  bool failure;
  std::string text;
};

// A file in the home folder that holds the saves while the battery file
// cannot take them.
struct Rescue {
  std::string path;  // as it is told: the home folder's name now and name
  std::string name;  // its name in the home folder ("" while there is none)
  FileId id;         // what this process made, wrote or loaded there last
  bool empty;        // made by this process for a write not done yet
};

// The battery file as this copy knows it: what loadSram found, what the
// saves wrote, where they went and what the player is to be told. One
// value, made anew by each loadSram.
struct Battery {
  // A "qvz3.srm" that was there at start but could not be used. It holds
  // the player's saved games as far as we know, so it is moved aside before
  // the first write instead of being replaced.
  bool refused;
  // A battery path that was no file at all at start (a folder, a link to
  // one, a FIFO, a loop of links): nothing there is ever renamed or
  // written, and the saves go to a rescue file while it is so.
  bool blocked;
  std::string why;  // why it was refused or blocked
  // This user may not write in the game's folder (another user's install):
  // every save goes to this user's own rescue file.
  bool foreign;
  // The file the battery file's name led to at start, relative to the
  // folder; the battery file a rescue stands in for, by its whole path, and
  // the rescues of it there were at start.
  std::string realAtStart;
  std::string rescuesFor;
  std::vector<FileId> rescuesAtStart;
  // The game plays on from a rescue file an earlier session left: it is
  // written to the battery file at the first look, and the file there,
  // which holds older saves, is moved aside first (olderAside).
  bool carry, olderAside;
  // What the player is told when the game starts ("" when nothing).
  std::string startNote;
  // Whether the battery file was there when it was last read or written,
  // and the name "qvz3.srm" itself at that time: a link found there later
  // that is not this one was put there while the game ran.
  FileId onDisk, nameId;
  // The bytes the file held when it was last read or written (while
  // onDisk.present), and the machine's clock at that write (0 for bytes
  // that were there before the machine began, or before its last reset).
  std::vector<uint8_t> fileBytes;
  uint64_t fileCycles, lastCycles;
  // The battery RAM of a state the machine went back to that is older than
  // the file: not written while the game leaves it so.
  std::vector<uint8_t> heldBack;
  // The battery RAM as last written (or loaded), and as last looked at by
  // the periodic save with the time it last changed.
  std::vector<uint8_t> written, seen;
  uint32_t changedMs, lookedMs;
  bool looked;
  // Where the saves go while the battery file cannot take them, where the
  // player has been told they are, and the note that told it.
  Rescue rescue;
  std::string rescueTold, rescueNote;
  bool goneSeen;  // the folder's removal was seen (and the saves kept at once)
  std::vector<Note> notes;
  // What the player must be told during play ("" when nothing), what was
  // told during play already (each is told once), and where the saves are
  // for the window's title while they cannot go to the battery file.
  std::string playNote;
  std::set<std::string> toldInPlay;
  std::string titleNote;
};

// Why a copy that does not hold the folder's lock does not write.
enum class Kept {
  Other,           // another copy of the game runs from this folder
  Setup,           // setup is installing the game here
  OtherSaved,      // the other copy saved meanwhile, from newer saves than this one loaded
  SetupChanged,    // setup changed the battery file meanwhile
  SharedLockFile,  // the lock file is also another folder's, and held
  Unlockable,      // the lock file cannot be used
  LostToSetup,     // the lock file was removed in play, and setup locked a new one
  LostToOther,     // ... and another copy locked a new one
  LostLock,        // ... and it cannot be locked again
};

// What the player is told of the folder's lock: every text of it is built
// by lockText alone.
enum class LockSays {
  Why,       // the output's few words for why this copy does not write
  Found,     // the box when this copy finds it may not write: at start, or when its lock file was removed in play
  NotSaved,  // the box at the end of a copy that never saved
  TookOver,  // the box at the end of a copy that took the folder over
};
struct LockTextOf {
  LockSays what;
  Kept why;
  std::string path{};     // the lock file, as shown (Found)
  std::string problem{};  // why the lock file cannot be used (Found: Unlockable, LostLock)
  std::string at{};       // the clock when this copy took over (TookOver)
  bool changed = false;   // this copy's play changed the saved games (NotSaved)
};

std::string lockText(const LockTextOf& t) {
  const std::string plays = "This copy plays, but it does not save the battery RAM";
  const std::string stopped = "This copy stopped saving the battery RAM: the saved games stay as ";
  const std::string untold = ", so a second copy of Quillmoor 3 in this folder could not be told from this one.\n";
  const std::string removed = "The lock file " + t.path + " was removed while the game ran";
  switch (t.what) {
    case LockSays::Why:
      switch (t.why) {
        case Kept::Other: return "another copy of the game runs from this folder";
        case Kept::Setup: return "setup is installing the game in this folder";
        case Kept::OtherSaved:
          return "the other copy of the game saved the battery file while this one played, from older saved games";
        case Kept::SetupChanged: return "setup changed the battery file while this copy played, from older saved games";
        case Kept::SharedLockFile:
          return "another copy of the game holds the lock file, which is also another folder's";
        case Kept::Unlockable: return "the folder could not be locked against a second copy";
        case Kept::LostToSetup: return "setup took the folder after its lock file was removed";
        case Kept::LostToOther: return "another copy of the game took the folder after its lock file was removed";
        case Kept::LostLock: return "the folder could not be locked again after its lock file was removed";
      }
      return "";
    case LockSays::Found:
      switch (t.why) {
        case Kept::Other:
          return "Another copy of Quillmoor 3 is running from this folder.\n" + plays +
                 ": the saved games stay as the other copy writes them. Should that copy end while this one plays "
                 "without having saved meanwhile, this one saves from its next save on.";
        case Kept::Setup:
          return "Setup is installing Quillmoor 3 in this folder right now.\n" + plays +
                 " while setup runs. Once setup is done, this copy saves from its next save on, unless the saved "
                 "games changed meanwhile.";
        case Kept::SharedLockFile:
          // One lock file under two names: the copy that holds it may run
          // from the other folder just as well.
          return "The lock file " + t.path +
                 " is also another folder's (a copy of the folder made with hard links shares it), and another copy "
                 "of Quillmoor 3 holds it: one in this folder or in that one.\n" + plays +
                 " unless that copy ends before the first save. Remove " + t.path +
                 " to give this folder a lock of its own.";
        case Kept::Unlockable:
          return "The lock file " + t.path + " cannot be used (" + t.problem + ")" + untold + plays +
                 ": the saved games stay as they are.";
        case Kept::LostToSetup:
          return removed + ", and setup, installing the game in this folder, has locked a new one since.\n" +
                 stopped + "setup leaves them.";
        case Kept::LostToOther:
          return removed + ", and another copy of Quillmoor 3 in this folder has locked a new one since.\n" +
                 stopped + "the other copy writes them.";
        case Kept::LostLock:
          return removed + " and cannot be used again (" + t.problem + ")" + untold + stopped + "they are.";
        case Kept::OtherSaved:
        case Kept::SetupChanged: break;  // found later, at a save: told at the end
      }
      return "";
    case LockSays::NotSaved: {
      std::string why;
      if (t.why == Kept::Setup)
        why = "Setup was still installing Quillmoor 3 in this folder when this copy ended, so this copy did not save "
              "the battery RAM";
      else if (t.why == Kept::Other)
        why = "Another copy of Quillmoor 3 still ran from this folder when this copy ended, so this copy did not save "
              "the battery RAM: the saved games are as that copy wrote them";
      else if (t.why == Kept::SetupChanged)
        why = "Setup changed the saved games in this folder while this copy played, so this copy, which started from "
              "the older saved games, did not save the battery RAM: it would have written over them";
      else if (t.why == Kept::OtherSaved)
        why = "The other copy of Quillmoor 3 in this folder saved the game while this one played, so this copy, which "
              "started from the older saved games, did not save the battery RAM: it would have written over those "
              "saves";
      else
        why = "This copy did not save the battery RAM: " + lockText({.what = LockSays::Why, .why = t.why});
      return why + (t.changed ? ".\nWhat was played in this copy is not saved."
                              : ".\nIts play had not changed the saved games.");
    }
    case LockSays::TookOver:
      // The one that held the folder last: a copy that waited for setup saw
      // no other copy of the game.
      return (t.why == Kept::Setup ? "Setup had finished installing Quillmoor 3 in this folder by "
                                   : "The other copy of Quillmoor 3 in this folder had ended by ") +
             t.at + ", so this copy saved the battery RAM from then on, with all of its play.";
  }
  return "";
}

// For the log.
std::string keptWhy(Kept k) { return lockText({.what = LockSays::Why, .why = k}); }

// The folder's lock as this copy holds it (or does not), made anew by each
// sramLockFolder.
struct Lock {
  int fd = -1;
  // This copy does not write the battery file: another copy runs from this
  // folder, or the folder could not be locked against one. why: for the log.
  bool shared = false;
  Kept why = Kept::Other;
  // The folder was locked by another copy at start: tried once more at each
  // save (that copy may have been one that ended at once, or setup's
  // install).
  bool retry = false;
  // This copy has not saved since the start for want of the lock: the box
  // at its end says what became of its play.
  bool sharedAtStart = false;
  // When this copy took the folder over from another (0 while it has not).
  time_t tookOverAt = 0;
};

// The one battery file and lock of the process: only the functions of
// battery.h reach them, and hand them on to the rest.
Battery g_bat;
Lock g_lock;
// The home folder held open once it was first needed, as the game's folder
// is (as root, not through a link another user could have put on the way).
HeldFolder g_homeHeld;

// What fd holds, named as given while that name still leads to it, else by
// the name the system knows it by now (after a rename), with a trailing '/'.
std::string namedNow(int fd, const std::string& given) {
  if (fd < 0) return given;
  struct stat held, named;
  if (fstat(fd, &held) == 0 && stat(given.empty() ? "." : given.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    return given;
  std::string dir = heldName(fd);
  if (dir.empty()) return given;
  const std::string deleted = " (deleted)";
  if (dir.size() > deleted.size() && dir.compare(dir.size() - deleted.size(), deleted.size(), deleted) == 0)
    dir.resize(dir.size() - deleted.size());
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The folder as it is called now, with a trailing '/': g_base while it is
// still there, else the name the system knows it by (after a rename).
std::string folderNow() { return namedNow(baseFd(), g_base); }

// A name relative to the folder as the user finds it now, as it is printed
// and shown in a box: with its control characters escaped.
std::string shown(const char* name) { return printable((name[0] == '/' ? std::string(name) : folderNow() + name).c_str()); }

// The battery file a rescue stands in for, by its whole path: real is the
// file the battery file's name leads to, relative to the game's folder.
std::string batteryFor(const char* real) { return real[0] == '/' ? std::string(real) : std::string(g_base) + real; }

// Removed while the game runs (with the battery file in it), or no longer
// reached by any name (its disk unmounted while the game held it).
bool folderGone() { return baseFolderUnreachable(); }

bool folderRemovedForGood() {
  struct stat st;
  return baseFd() >= 0 && (fstat(baseFd(), &st) != 0 || st.st_nlink == 0);
}

// The game's folder is another user's (writable by this one or not), or
// this user may not make files in it (one no user but root may change): the
// battery file there is its owner's, and this copy never writes it nor
// moves it. Not so for a read-only disk, which may be writable again at the
// next start, nor for root.
bool folderNotOurs() {
  const int fd = baseFd();
  if (fd < 0 || geteuid() == 0) return false;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_uid != geteuid()) return true;
  if (faccessat(fd, ".", W_OK, AT_EACCESS) == 0) return false;
  return errno == EACCES || errno == EPERM;
}

// The game's folder is on a disk that is read-only now.
bool folderReadOnly() {
  const int fd = baseFd();
  return fd >= 0 && faccessat(fd, ".", W_OK, AT_EACCESS) != 0 && errno == EROFS;
}

// "This copy of Quillmoor 3 may not write in its folder D (it is U's)", or
// "does not" for a folder of another user's that it could write.
std::string notOursSentence() {
  std::string folder = printable(folderNow().c_str());
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  // A folder this user could write is still its owner's: this copy keeps
  // out of it all the same.
  const bool writable = faccessat(baseFd(), ".", W_OK, AT_EACCESS) == 0;
  std::string text =
      std::string("This copy of Quillmoor 3 ") + (writable ? "does" : "may") + " not write in its folder " + folder;
  if (const std::string owner = folderOwnerOther(baseFd()); !owner.empty()) text += " (it is " + owner + "'s)";
  return text;
}

// The same for the log.
std::string notOursForLog() {
  return faccessat(baseFd(), ".", W_OK, AT_EACCESS) == 0 ? "another user's folder, not written by this user"
                                                           : "not writable by this user";
}

void addNote(Battery& b, bool failure, const char* text) {
  // The same failure again is told once.
  for (const Note& n : b.notes)
    if (n.failure == failure && n.text == text) return;
  b.notes.push_back({failure, text});
}

void dropFailures(Battery& b) {
  std::erase_if(b.notes, [](const Note& n) { return n.failure; });
}

// The saves' note is told during play, not only in the box at the end: a
// player who keeps playing on saves that are not kept loses the session.
void tellDuringPlay(Battery& b, const std::string& text) {
  if (b.toldInPlay.count(text)) return;
  b.toldInPlay.insert(text);
  b.playNote = b.playNote.empty() ? text : b.playNote + "\n\n" + text;
}

// The first of "<path><suffix>", "<path><suffix>2", ... that does not
// exist.
bool freeAsideName(const char* path, const char* suffix, char* out, size_t size) {
  for (int i = 1; i < 1000; i++) {
    int n = i == 1 ? snprintf(out, size, "%s%s", path, suffix) : snprintf(out, size, "%s%s%d", path, suffix, i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    if (fstatat(baseFd(), out, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return true;
  }
  // Every numbered name taken: one made of the time and this process, so
  // that no set of names there keeps a file from being set aside.
  for (int i = 0; i < 100; i++) {
    int n = snprintf(out, size, "%s%s-%lld-%d-%d", path, suffix, (long long)time(nullptr), (int)getpid(), i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    if (fstatat(baseFd(), out, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return true;
  }
  return false;
}

// The older battery files kept aside are at most two, the newest: a third
// takes the name of the older of the two ("<path>.older", "<path>.older2"),
// and any other "<path>.olderN" an earlier version kept goes once a newer
// one is set aside.
constexpr int kOlderKept = 2;
constexpr int kOlderNames = 999;
std::string olderName(const char* path, int i) {
  return std::string(path) + OLDER_SUFFIX + (i == 1 ? std::string() : std::to_string(i));
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The name the older battery file takes: a free one of the two names kept,
// else the one of them that holds the older file (it is replaced); where
// neither is free nor a file (a folder, a link: never replaced), the first
// free name after them.
bool olderAsideName(const char* path, char* out, size_t size) {
  int pick = -1;
  struct timespec pickTime {};
  for (int i = 1; i <= kOlderKept; i++) {
    const std::string name = olderName(path, i);
    struct stat st;
    if (fstatat(baseFd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) continue;
      pick = i;
      break;
    }
    if (!S_ISREG(st.st_mode)) continue;
    if (pick < 0 || earlier(st.st_mtim, pickTime)) {
      pick = i;
      pickTime = st.st_mtim;
    }
  }
  if (pick < 0) return freeAsideName(path, OLDER_SUFFIX, out, size);
  const std::string name = olderName(path, pick);
  if (name.size() >= size) return false;
  snprintf(out, size, "%s", name.c_str());
  return true;
}

// Once the file at kept was set aside as older saves: of the other older
// files beside it (regular files only), the newest stays, and the rest go.
void keepNewestOlder(const char* path, const char* kept) {
  struct Older {
    std::string name;
    struct timespec written;
  };
  std::vector<Older> others;
  for (int i = 1; i <= kOlderNames; i++) {
    const std::string name = olderName(path, i);
    struct stat st;
    if (name == kept || fstatat(baseFd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    others.push_back({name, st.st_mtim});
  }
  if ((int)others.size() < kOlderKept) return;
  size_t newest = 0;
  for (size_t i = 1; i < others.size(); i++)
    if (earlier(others[newest].written, others[i].written)) newest = i;
  for (size_t i = 0; i < others.size(); i++) {
    if (i == newest || unlinkat(baseFd(), others[i].name.c_str(), 0) != 0) continue;
    printf("%s: removed, older than the two older battery files kept\n", shown(others[i].name.c_str()).c_str());
  }
}

// Where a battery file is moved aside: as older saves, or as a file that
// could not be used (the first free "<path>.bad", "<path>.bad2", ...).
bool asideName(const char* path, bool older, char* out, size_t size) {
  return older ? olderAsideName(path, out, size) : freeAsideName(path, ASIDE_SUFFIX, out, size);
}

const char* linkProblem(int err) {
  if (err == ELOOP) return "a loop of links";
  if (err == ENAMETOOLONG) return "the path is too long";
  return fileProblem(err);
}

// Why the battery path is no file at all ("" when it is one, or none).
std::string noFileAt(const Battery& b, const char* real) {
  struct stat st;
  if (fstatat(baseFd(), real, &st, 0) != 0 || S_ISREG(st.st_mode)) return "";
  // Renaming it would move a folder (or a device) that may not even be the
  // game's: it is left as it is, and nothing is written.
  if (b.nameId.link)
    return std::string("a link to ") + noFileKind(st.st_mode) + " (" + shown(real).substr(0, 150) + ")";
  return std::string(noFileKind(st.st_mode)) + ", not a file";
}

std::vector<uint8_t> batteryRam(Snes* snes) {
  std::vector<uint8_t> ram((size_t)snes_saveBattery(snes, nullptr));
  snes_saveBattery(snes, ram.data());
  return ram;
}

// At most max bytes of the regular file at name (relative to dirFd); false
// when it cannot be read, or holds more.
bool readSmallFile(int dirFd, const char* name, size_t max, std::vector<uint8_t>* out, char* why, size_t whySize) {
  FILE* f = openRegularFileAt(dirFd, name, why, whySize);
  if (!f) return false;
  out->resize(max + 1);
  size_t n = fread(out->data(), 1, out->size(), f);
  const bool ok = !ferror(f) && n <= max;
  fclose(f);
  out->resize(n);
  if (!ok) snprintf(why, whySize, "%s", n > max ? "it is too big" : "it could not be read");
  return ok;
}

// The file at name (relative to the folder) holds what the game last read
// or wrote there: a program that only touched it (its time) or wrote the
// same bytes again has not changed the saved games.
bool holdsWhatWasWritten(const Battery& b, const char* name) {
  if (!b.onDisk.present) return false;
  char why[128];
  std::vector<uint8_t> bytes;
  return readSmallFile(baseFd(), name, b.fileBytes.size(), &bytes, why, sizeof why) &&
         bytes == b.fileBytes;
}

// ---------------------------------------------------------------- the home folder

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

// The home folder held, or -1 with why in g_homeHeld. A folder held that no
// name leads to any more (its disk was unmounted lazily, or it was removed)
// keeps no file that can be found after the game: the home folder is then
// opened anew by its path.
int homeFd() {
  const std::string home = homeFolder();
  if (home.empty()) {
    releaseFolder(&g_homeHeld);
    g_homeHeld.why = "no home folder is known";
    return -1;
  }
  int fd = holdFolder(&g_homeHeld, home);
  std::string name;
  if (fd < 0 || heldName(fd).empty() || reachedByName(fd, &name)) return fd;
  releaseFolder(&g_homeHeld);
  fd = holdFolder(&g_homeHeld, home);
  if (fd >= 0 && !reachedByName(fd, &name)) {
    releaseFolder(&g_homeHeld);
    g_homeHeld.why = "no name leads to it any more";
    return -1;
  }
  return fd;
}

// The home folder by the name it has now, with a trailing '/'.
std::string homeNow() { return namedNow(homeFd(), homeFolder()); }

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

// ---------------------------------------------------------------- rescue files

// The names a rescue file takes in the home folder, the first free one.
constexpr int kRescueNames = 99;
std::string rescueName(int i) {
  return std::string(RESCUE_STEM) + (i == 1 ? "" : std::to_string(i)) + ".srm";
}

// Beside each rescue file, a few lines of text that say what it stands in
// for: the game's folder, the battery file (both by their whole paths, with
// their control characters escaped), and what that file held when the game
// last read or wrote it (its size and CRC-32, or "nothing"). The rescue file
// itself holds the battery RAM only, as the battery file does.
std::string recordName(const std::string& rescue) { return rescue + RESCUE_RECORD_SUFFIX; }

struct RescueRecord {
  std::string folder, battery;
  bool held;
  size_t heldSize;
  uint32_t heldCrc;
};

const char* const kRecordHead = RESCUE_RECORD_HEAD;
// The record's second line: the folder's key, a blank, its path.
std::string recordFolderKey() { return std::string(RESCUE_RECORD_FOLDER) + " "; }

std::string recordText(const RescueRecord& r) {
  char held[64] = "nothing";
  if (r.held) snprintf(held, sizeof held, "%zu bytes, CRC-32 %08x", r.heldSize, (unsigned)r.heldCrc);
  return std::string(kRecordHead) + "\n" + recordFolderKey() + r.folder + "\nbattery file: " + r.battery + "\nwhich held: " + held +
         "\n";
}

bool parseRecord(const std::string& text, RescueRecord* r) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  auto value = [&](size_t i, const char* key, std::string* out) {
    const size_t n = strlen(key);
    if (i >= lines.size() || lines[i].compare(0, n, key) != 0) return false;
    *out = lines[i].substr(n);
    return true;
  };
  std::string held;
  if (lines.size() != 4 || lines[0] != kRecordHead || !value(1, recordFolderKey().c_str(), &r->folder) ||
      !value(2, "battery file: ", &r->battery) || !value(3, "which held: ", &held))
    return false;
  r->held = held != "nothing";
  if (!r->held) return true;
  unsigned crc = 0;
  if (sscanf(held.c_str(), "%zu bytes, CRC-32 %8x", &r->heldSize, &crc) != 2) return false;
  r->heldCrc = crc;
  return true;
}

// The rescue file is still the regular file this process made, wrote or
// loaded last: anything else at its name (a link put there, another
// program's file) is never written over.
bool rescueStillOurs(const Battery& b) {
  if (homeFd() < 0 || b.rescue.name.empty()) return false;
  FileId now = fileIdAt(homeFd(), b.rescue.name.c_str(), AT_SYMLINK_NOFOLLOW);
  return now.present && now.regular && sameFile(now, b.rescue.id);
}

// What the rescue that is being made stands in for: the battery file at
// real, which held fileBytes as far as this copy knows.
RescueRecord recordFor(const Battery& b, const std::string& battery) {
  RescueRecord r{printable(g_base), printable(battery.c_str()), b.onDisk.present && !b.fileBytes.empty(), 0,
                 0};
  if (r.held) {
    r.heldSize = b.fileBytes.size();
    r.heldCrc = crc32(b.fileBytes.data(), b.fileBytes.size());
  }
  return r;
}

// The battery file holds the rescue's saves now: the rescue file and its
// record go (only the file this copy knows: another put at its name stays).
void retireRescue(Battery& b, const char* batteryShown) {
  Rescue& r = b.rescue;
  if (r.name.empty()) return;
  if (rescueStillOurs(b)) {
    unlinkat(homeFd(), r.name.c_str(), 0);
    unlinkat(homeFd(), recordName(r.name).c_str(), 0);
    printf("%s: written there again; %s removed\n", batteryShown, printable(r.path.c_str()).c_str());
  } else {
    printf("%s: written there again\n", batteryShown);
  }
  std::erase_if(b.notes, [&b](const Note& n) { return !n.failure && n.text == b.rescueNote; });
  b.rescue = Rescue{};
  b.rescueTold.clear();
  b.titleNote.clear();
}

// A rescue file of an earlier session that stands in for the battery file
// at battery, as its record says.
struct FoundRescue {
  bool found = false;
  std::string name, path;
  RescueRecord record{};
  std::vector<uint8_t> bytes;
  struct timespec written {};
  FileId id{};
  std::string problem;  // why it cannot be played on from ("" when it can)
};

// Every rescue file that stands in for the battery file at battery, the
// newest first: the newest is the one weighed against the battery file,
// and the others are each told at start.
std::vector<FoundRescue> findRescues(const std::string& battery) {
  std::vector<FoundRescue> all;
  const int home = homeFd();
  if (home < 0) return all;
  const std::string folder = printable(g_base), file = printable(battery.c_str());
  for (int i = 1; i <= kRescueNames; i++) {
    const std::string name = rescueName(i);
    char why[128];
    std::vector<uint8_t> text;
    RescueRecord record{};
    if (!readSmallFile(home, recordName(name).c_str(), 8192, &text, why, sizeof why) ||
        !parseRecord(std::string(text.begin(), text.end()), &record) || record.folder != folder ||
        record.battery != file)
      continue;
    struct stat st;
    if (fstatat(home, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    FoundRescue r;
    r.found = true;
    r.name = name;
    r.path = homeNow() + name;
    r.record = record;
    r.written = st.st_mtim;
    r.id = fileIdAt(home, name.c_str(), AT_SYMLINK_NOFOLLOW);
    if (!readSmallFile(home, name.c_str(), kBatteryMax, &r.bytes, why, sizeof why)) r.problem = why;
    all.push_back(std::move(r));
  }
  // Of two written at the same time, the first name stays first.
  std::stable_sort(all.begin(), all.end(),
                   [](const FoundRescue& a, const FoundRescue& b) { return earlier(b.written, a.written); });
  return all;
}

// Why the saves cannot go where they belong, as the box and the output say.
struct RescueWhy {
  std::string because;  // the box's sentence up to its ", and ..."
  std::string printed;  // the output line's start
  std::string after;    // what becomes of the rescue file's saves
  // What follows the sentence when the saves were kept elsewhere.
  std::string so = ", so your saved games could not be written there";
  std::string battery;  // the battery file the rescue stands in for
};

// The folder was removed (and the battery file with it), or its disk was
// unmounted while the game held it: the box says which.
RescueWhy becauseFolderRemoved() {
  std::string folder = folderNow();
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  const std::string battery = batteryFor(kBatteryName);
  const std::string again = "the game plays on from them when it is started from that folder again.";
  if (!folderRemovedForGood()) {
    folder = printable(g_base);
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return {"The game's folder " + folder + " can no longer be reached (its disk was unmounted while the game ran?)",
            folder + ": no longer reached", again, ", so your saved games could not be written there", battery};
  }
  folder = printable(folder.c_str());
  return {"The game's folder " + folder + " was removed while the game ran", folder + ": removed", again,
          ", so your saved games could not be written there", battery};
}

// The battery file's own place refused the write (a read-only or full disk,
// an error): err is why.
RescueWhy becausePlaceRefused(const char* real, int err) {
  const std::string realShown = shown(real);
  return {"The battery file " + realShown + " could not be written (" + strerror(err) + ")",
          "can't write " + realShown + " (" + strerror(err) + ")",
          "the game plays on from them at its next start, and writes them to " + realShown + " once it can.", "",
          batteryFor(real)};
}

// The battery file is a link into a folder that is not there.
RescueWhy becausePlaceMissing(const char* real) {
  const std::string link = shown(kBatteryName), target = shown(real);
  return {"The battery file " + link + " leads to " + target + ", in a folder that is not there (a disk that is not "
          "mounted?)",
          target + ": its folder is not there",
          "the game plays on from them, and writes them to " + target + " once that folder is back.",
          ", so your saved games could not be written there", batteryFor(real)};
}

// This user may not write in the game's folder: the saves are this user's
// own, kept in the home folder.
RescueWhy becauseNotOurs(const char* real) {
  return {notOursSentence(), printable(folderNow().c_str()) + ": " + notOursForLog(),
          "this copy plays on from them at its next start.", "", batteryFor(real)};
}

// A rescue failed: what the player is told (at once and at the end).
bool rescueFailed(Battery& b, const char* text) {
  addNote(b, true, text);
  tellDuringPlay(b, text);
  b.titleNote = "saved games NOT saved";
  return false;
}

// The rescue file a first rescue makes: the first free name, made new
// (O_EXCL: a name that is taken, by a file or a link, is passed over).
// False with failure or err set when none could be made; tried is the last
// name tried.
bool makeRescueFile(Battery& b, std::string* tried, std::string* failure, int* err) {
  const std::string home = homeNow();
  for (int i = 1; i <= kRescueNames; i++) {
    *tried = home + rescueName(i);
    int fd = createNewFileAt(homeFd(), rescueName(i).c_str(), 0644);
    if (fd >= 0) {
      close(fd);
      b.rescue = {home + rescueName(i), rescueName(i),
                      fileIdAt(homeFd(), rescueName(i).c_str(), AT_SYMLINK_NOFOLLOW), true};
      return true;
    }
    *err = errno;
    if (*err != EEXIST) return false;
  }
  const std::string homeShown = printable(home.c_str());
  *failure = "every name from " + homeShown + rescueName(1) + " to " + homeShown + rescueName(kRescueNames) +
             " is taken already, by the saves of earlier sessions or by other files";
  return false;
}

// Tells, when a first rescue cannot even be tried, why not: no home folder
// is known, or it cannot take a file now. True when so.
bool homeCannotTake(Battery& b, size_t bytes, const RescueWhy& why) {
  char text[4400];
  if (homeFolder().empty()) {
    snprintf(text, sizeof text,
             "%s, and no home folder is known to keep your saved games in instead.\nThey were not written.",
             why.because.c_str());
    printf("%s; no home folder to keep the battery RAM in\n", why.printed.c_str());
    return !rescueFailed(b, text);
  }
  const std::string refused = homeRefuses(bytes);
  if (refused.empty()) return false;
  const std::string homeShown = printable(homeNow().c_str());
  snprintf(text, sizeof text,
           "%s, and the home folder %s cannot keep your saved games instead (%s).\nThey were not written.",
           why.because.c_str(), homeShown.c_str(), refused.c_str());
  printf("%s; the home folder %s can't keep the battery RAM either (%s)\n", why.printed.c_str(), homeShown.c_str(),
         refused.c_str());
  return !rescueFailed(b, text);
}

// The rescue write to tried failed (err), or no name was free (failure).
bool rescueWriteFailed(Battery& b, const RescueWhy& why, const std::string& tried, const std::string& failure,
                       int err) {
  char text[4400];
  const std::string triedShown = printable(tried.c_str());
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
  return rescueFailed(b, text);
}

// The saves were written to the rescue file: told when the player has not
// been told of that file yet, and only where they are now (a box naming a
// file the saves no longer go to would send the player to the wrong one).
void tellSavedInRescue(Battery& b, const RescueWhy& why) {
  const Rescue& r = b.rescue;
  b.titleNote = "saved games kept in " + printable(r.path.c_str());
  if (b.rescueTold == r.path) return;
  std::erase_if(b.notes, [&b](const Note& n) { return !n.failure && n.text == b.rescueNote; });
  const std::string shownPath = printable(r.path.c_str());
  char text[4400];
  snprintf(text, sizeof text, "%s%s.\nThey were written to %s instead: %s", why.because.c_str(), why.so.c_str(),
           shownPath.c_str(), why.after.c_str());
  addNote(b, false, text);
  tellDuringPlay(b, text);
  b.rescueNote = text;
  printf("%s; the battery RAM is written to %s\n", why.printed.c_str(), shownPath.c_str());
  b.rescueTold = r.path;
}

// The battery file's place cannot take the saves: ram goes to a file of its
// own in the home folder, never over one that is there.
bool writeRescueFile(Battery& b, const std::vector<uint8_t>& ram, const RescueWhy& why) {
  Rescue& r = b.rescue;
  if (!r.name.empty() && !rescueStillOurs(b)) {
    printf("%s: not the file this game wrote any more; the battery RAM goes to a file of its own\n",
           printable(r.path.c_str()).c_str());
    r = Rescue{};
  }
  // Named by where it is now (the home folder may have been renamed).
  if (!r.name.empty()) r.path = homeNow() + r.name;
  int err = 0;
  std::string failure, tried = r.path;
  if (r.name.empty()) {
    if (homeCannotTake(b, ram.size(), why)) return false;
    makeRescueFile(b, &tried, &failure, &err);
  }
  const bool ok = !r.name.empty() && writeFileAtomicNoFollow(homeFd(), r.name.c_str(), ram.data(), ram.size());
  if (!r.name.empty()) err = errno;
  if (!ok) {
    // The empty file made for this write holds nothing of the player's; a
    // file that holds an earlier save is kept.
    if (r.empty && !r.name.empty()) {
      if (rescueStillOurs(b)) unlinkat(homeFd(), r.name.c_str(), 0);
      r = Rescue{};
    }
    return rescueWriteFailed(b, why, tried, failure, err);
  }
  if (r.empty) {
    // What it stands in for, so that a later start finds it again.
    const std::string record = recordText(recordFor(b, why.battery));
    if (!writeFileAtomicNoFollow(homeFd(), recordName(r.name).c_str(), record.data(), record.size()))
      printf("%s: can't write %s (%s); a later start will not find these saves by itself\n",
             printable(r.path.c_str()).c_str(), printable(recordName(r.path).c_str()).c_str(), strerror(errno));
  }
  r.id = fileIdAt(homeFd(), r.name.c_str(), AT_SYMLINK_NOFOLLOW);
  r.empty = false;
  tellSavedInRescue(b, why);
  return true;
}

// Whether the folder of name (relative to the game's folder) is there.
bool folderOf(const char* name) {
  const char* slash = strrchr(name, '/');
  if (!slash) return true;
  std::string dir(name, (size_t)(slash - name) + 1);
  struct stat st;
  return fstatat(baseFd(), dir.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The file a rescue would take now (the first free name), for the start
// note; "" when none can be made there (no home folder, or one that cannot
// take a file: why says so).
std::string nextRescuePath(std::string* why) {
  *why = homeRefuses(kBatteryMax);
  if (!why->empty()) return "";
  const std::string home = homeNow();
  for (int i = 1; i <= kRescueNames; i++) {
    struct stat st;
    if (fstatat(homeFd(), rescueName(i).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      return home + rescueName(i);
  }
  *why = "every rescue name there is taken";
  return "";
}

// ---------------------------------------------------------------- the lock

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

// A folder on a read-only disk that has no lock file cannot be given one:
// the folder itself is locked instead, so that copies of the game there
// still tell each other apart (none of them can write the battery file, and
// each one's saves go to a rescue file of its own).
int takeFolderLock(int dirFd, nlink_t* names = nullptr) {
  int fd = takeLock(dirFd, kLockName, names);
  if (fd >= 0 || errno != EROFS) return fd;
  fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  int err = errno;
  close(fd);
  errno = err;
  return -1;
}

// The lock held is the folder's own (takeFolderLock on a read-only disk).
bool lockIsTheFolder(int fd) {
  struct stat held;
  return fd >= 0 && fstat(fd, &held) == 0 && S_ISDIR(held.st_mode);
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
  if (baseFd() < 0) return false;
  // Looked at before it is opened: only a regular file of that name is.
  struct stat st;
  int fd = openExistingAt(baseFd(), SETUP_LOCK_FILE, O_RDONLY, false, &st);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// The lock file can be removed (or replaced) while the game runs, and a copy
// started after that locks a new one: at each save the file at the name is
// checked to be the one held, and locked again when it is not. When another
// copy holds it already, that copy is the one that writes from now on.
bool lockStillHeld(Battery& b, Lock& k) {
  if (k.fd < 0) return true;  // never locked (a hidden test)
  // Named as the battery file is: in the folder held open.
  const char* name = kLockName;
  struct stat held {}, named {}, led {};
  if (fstat(k.fd, &held) == 0 && fstatat(baseFd(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    return true;
  // A link put there that leads to the very file held: a copy started now
  // refuses the link and does not write, so this one still holds the folder.
  if (S_ISLNK(named.st_mode) && fstatat(baseFd(), name, &led, 0) == 0 && held.st_dev == led.st_dev &&
      held.st_ino == led.st_ino)
    return true;
  const std::string path = shown(name);
  const bool folderHeld = lockIsTheFolder(k.fd);
  int fd = takeLock(baseFd(), name);
  int err = errno;
  // The folder itself is held while its disk is read-only and no lock file
  // can be made.
  if (fd < 0 && err == EROFS && folderHeld) return true;
  if (fd >= 0) {
    close(k.fd);
    k.fd = fd;
    printf("%s: removed or replaced while the game ran; locked again\n", path.c_str());
    return true;
  }
  k.shared = true;
  k.why = err != EWOULDBLOCK ? Kept::LostLock : setupInstalls() ? Kept::LostToSetup : Kept::LostToOther;
  const std::string text =
      lockText({.what = LockSays::Found, .why = k.why, .path = path, .problem = lockProblem(err)});
  addNote(b, false, text.c_str());
  b.playNote = text;
  printf("%s: removed or replaced while the game ran; battery RAM not saved: %s\n", path.c_str(),
         keptWhy(k.why).c_str());
  return false;
}


std::string clockText(time_t at) {
  char text[32];
  struct tm local {};
  localtime_r(&at, &local);
  strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// A rescue of this battery file that another copy made or wrote since this
// one started (as this copy's own are none while it does not save), by the
// name it is told by; "" when there is none.
std::string rescueWrittenSinceStart(const Battery& b) {
  for (const FoundRescue& r : findRescues(b.rescuesFor)) {
    bool known = false;
    for (const FileId& id : b.rescuesAtStart) known |= sameFile(id, r.id);
    if (!known) return printable(r.path.c_str());
  }
  return "";
}

// A copy that found the folder locked at start tries again at each save:
// the other copy may have ended since (or have been setup's install of a
// few seconds). It takes over only when that loses nothing: when the
// battery file still holds what this copy loaded. True when this copy holds
// the folder now.
bool lockRetried(Battery& b, Lock& k) {
  if (!k.retry) return false;
  const std::string path = shown(kLockName);
  int fd = baseFd() >= 0 ? takeFolderLock(baseFd()) : -1;
  if (fd < 0) {
    // Whose the lock is now (a lock file shared with another folder keeps
    // its own reason).
    const bool busy = errno == EWOULDBLOCK;
    if (busy && (k.why == Kept::Other || k.why == Kept::Setup))
      k.why = setupInstalls() ? Kept::Setup : Kept::Other;
    return false;
  }
  // A copy that wrote the battery file meanwhile played on from newer saved
  // games than this one loaded: this one stays out of its way for good.
  char real[1300];
  const bool same = resolveLinksAt(baseFd(), kBatteryName, real, sizeof real) &&
                    (b.onDisk.present ? holdsWhatWasWritten(b, real)
                                          : !fileIdAt(baseFd(), real, AT_SYMLINK_NOFOLLOW).present);
  // Its saves may have gone to a rescue file instead (the battery file's
  // disk not mounted, or read-only): saved just as well.
  const std::string savedAside = same ? rescueWrittenSinceStart(b) : "";
  if (!same || !savedAside.empty()) {
    close(fd);
    k.retry = false;
    // Setup's install puts the saved games of an older place here.
    k.why = k.why == Kept::Setup ? Kept::SetupChanged : Kept::OtherSaved;
    if (!same)
      printf("%s: free now, but the battery file changed since this copy loaded it; this copy does not save\n",
             path.c_str());
    else
      printf("%s: free now, but %s was written since this copy started; this copy does not save\n", path.c_str(),
             savedAside.c_str());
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

// What the box at the end tells a copy that never saved.
std::string notSavedNote(const Lock& k, bool changed) {
  return lockText({.what = LockSays::NotSaved, .why = k.why, .changed = changed});
}

// ---------------------------------------------------------------- a save

SramSaveLook lookBeforeSave(const Battery& b) {
  SramSaveLook l{};
  l.refused = b.refused;
  l.refusedWhy = b.why;
  l.olderAside = b.olderAside;
  FileId name = fileIdAt(baseFd(), kBatteryName, AT_SYMLINK_NOFOLLOW);
  if (name.link) {
    FileId target = fileIdAt(baseFd(), kBatteryName, 0);
    const bool swapped = !sameFile(name, b.nameId), noFile = target.present && !target.regular;
    // The link that was there at start is the player's: left as it is.
    if (swapped || (noFile && !b.blocked)) {
      char to[PATH_MAX];
      ssize_t n = readlinkat(baseFd(), kBatteryName, to, sizeof to - 1);
      to[n > 0 ? n : 0] = 0;
      l.linkAside = std::string(swapped ? "it became a link to " : "it is a link to ") + printable(to) +
                    (noFile ? ", which is not a file" : "") + (swapped ? ", while the game ran" : "") +
                    "; only the link is moved";
    }
  }
  char real[1300];
  l.real = kBatteryName;
  if (baseFd() < 0) {
    l.noFile = b.why.empty() ? std::string("in a folder that cannot be used") : b.why;
    return l;
  }
  if (l.linkAside.empty()) {
    if (!resolveLinksAt(baseFd(), kBatteryName, real, sizeof real)) {
      l.noFile = linkProblem(errno);
      return l;
    }
    l.real = real;
    l.noFile = noFileAt(b, real);
  }
  l.present = fileIdAt(baseFd(), l.real.c_str(), 0).present;
  l.holdsWritten = l.present && l.noFile.empty() && holdsWhatWasWritten(b, l.real.c_str());
  return l;
}

}  // namespace

SramSavePlan sramPlanSave(const SramSaveLook& l) {
  using S = SramSaveStep;
  if (!l.linkAside.empty()) return {S::Write, l.linkAside.c_str()};
  // Renaming it would move a folder (or a device) that may not even be the
  // game's: it is left as it is, and the saves are kept elsewhere.
  if (!l.noFile.empty()) return {S::Rescue};
  // A file that does not hold what the game last read or wrote there
  // (another program, or another copy of the game from elsewhere, wrote it
  // meanwhile) is kept as a refused one is. Its bytes are compared, not its
  // times: an editor or rsync can put those back.
  if (l.refused && l.present) return {S::Write, l.refusedWhy.c_str()};
  if (l.present && !l.holdsWritten) return {S::Write, "it was changed by another program since the game read it"};
  if (l.present && l.olderAside)
    return {S::Write, "it holds older saved games than those the game played on from", true};
  return {S::Write};
}

SramAfterFailure sramPlanAfterFailure(int err, bool linkAside, bool folderThere) {
  if (linkAside) return SramAfterFailure::Fail;
  if ((err == ENOENT || err == ENOTDIR) && !folderThere) return SramAfterFailure::RescueMissing;
  return SramAfterFailure::RescueRefused;
}

namespace {

// A save that goes to the rescue file: once written there, the failures of
// earlier saves are made good.
bool saveToRescue(Battery& b, const std::vector<uint8_t>& ram, const RescueWhy& why) {
  if (!writeRescueFile(b, ram, why)) return false;
  dropFailures(b);
  return true;
}

// The battery path holds no file (l.noFile says what it is): nothing there
// is renamed or written. The rescue stands in for the name itself, which
// takes the saves back once it is free.
RescueWhy becauseNoFile(const SramSaveLook& l) {
  const std::string path = shown(kBatteryName);
  return {"Your saved games could not be written: " + path + " is " + l.noFile, path + ": " + l.noFile,
          "the game plays on from them at its next start, and writes them to " + path +
              " once it is a file again; nothing there was renamed or replaced.",
          "", batteryFor(kBatteryName)};
}

// Moves the file at real aside as plan says; bad receives its new name.
// False with errno set when it stays where it is.
bool moveAside(Battery& b, const char* real, const SramSavePlan& plan, char* bad, size_t badSize) {
  if (!asideName(real, plan.older, bad, badSize)) {
    errno = EEXIST;
    return false;
  }
  if (renameat(baseFd(), real, baseFd(), bad) != 0) return false;
  printf("%s: kept as %s\n", shown(real).c_str(), shown(bad).c_str());
  if (plan.older) keepNewestOlder(real, bad);
  b.fileBytes.clear();
  return true;
}

// The file at real was to be moved aside (why) and could not be (err): it
// stays as it is, and the saves are kept in the home folder.
RescueWhy becauseAsideRefused(const char* real, const char* why, int err) {
  const std::string realShown = shown(real);
  return {"The battery file " + realShown + " could not be used (" + why + "), and it could not be moved aside (" +
              strerror(err) + ")",
          realShown + ": could not be moved aside (" + strerror(err) + ")",
          "the game plays on from them at its next start, and writes them to " + realShown + " once it can.",
          ", so it was left as it is", batteryFor(real)};
}

// Writes ram at real (moved aside to bad before, when plan says so).
bool writeInPlace(Battery& b, Snes* snes, const std::vector<uint8_t>& ram, const SramSaveLook& look,
               const SramSavePlan& plan, const char* bad) {
  const char* real = look.real.c_str();
  const std::string realShown = shown(real);
  b.refused = false;
  // At the file the name led to when it was looked at: a link put in its
  // place since is replaced, not followed.
  bool ok = writeFileAtomicNoFollow(baseFd(), real, ram.data(), ram.size());
  int err = errno;
  // Whatever is there now is ours or nothing: a failed write leaves no file
  // of someone else's behind either (it was moved aside before).
  b.onDisk = fileIdAt(baseFd(), real, 0);
  b.nameId = fileIdAt(baseFd(), kBatteryName, AT_SYMLINK_NOFOLLOW);
  char text[4400];
  if (plan.aside && !plan.older) {
    // Told after the write, so the box never says a file was written that
    // was not.
    snprintf(text, sizeof text, "The battery file %s could not be used (%s).\nIt was kept as %s%s%s%s",
             realShown.c_str(), plan.aside, shown(bad).c_str(), ok ? ", and a new " : ".", ok ? realShown.c_str() : "",
             ok ? " was written." : "");
    addNote(b, false, text);
  }
  if (plan.older) b.olderAside = false;
  if (!ok) {
    switch (sramPlanAfterFailure(err, !look.linkAside.empty(), folderOf(real))) {
      case SramAfterFailure::RescueMissing: return saveToRescue(b, ram, becausePlaceMissing(real));
      case SramAfterFailure::RescueRefused: return saveToRescue(b, ram, becausePlaceRefused(real, err));
      case SramAfterFailure::Fail: break;
    }
    snprintf(text, sizeof text, "Your saved games could not be written to %s (%s).", realShown.c_str(), strerror(err));
    addNote(b, true, text);
    tellDuringPlay(b, text);
    printf("can't write %s (%s)\n", realShown.c_str(), strerror(err));
    return false;
  }
  b.fileBytes = ram;
  b.fileCycles = snes->cycles;
  b.carry = false;
  dropFailures(b);
  b.titleNote.clear();
  // Its place is back (the disk was mounted, or made writable): the saves
  // are where they belong again, and the rescue that stood in for them goes.
  if (!b.rescue.name.empty() || !b.rescueTold.empty()) retireRescue(b, realShown.c_str());
  return true;
}

// Writes ram as the battery file, moving a file that is not the game's aside
// first; what the player must be told goes to the notes. False when the
// battery RAM was not written.
bool writeBattery(Battery& b, Lock& k, Snes* snes, const std::vector<uint8_t>& ram) {
  b.heldBack.clear();
  if (folderGone()) return saveToRescue(b, ram, becauseFolderRemoved());
  if (b.foreign) return saveToRescue(b, ram, becauseNotOurs(b.realAtStart.c_str()));
  if (!lockStillHeld(b, k)) return false;
  const SramSaveLook look = lookBeforeSave(b);
  const SramSavePlan plan = sramPlanSave(look);
  if (plan.step == SramSaveStep::Rescue) return saveToRescue(b, ram, becauseNoFile(look));
  char bad[1320] = "";
  if (plan.aside && !moveAside(b, look.real.c_str(), plan, bad, sizeof bad)) {
    // Older saves than those played on from, with no name to keep them
    // under: the newer play still goes to the battery file.
    if (!plan.older || errno != EEXIST)
      return saveToRescue(b, ram, becauseAsideRefused(look.real.c_str(), plan.aside, errno));
    const std::string realShown = shown(look.real.c_str());
    const std::string one = shown(olderName(look.real.c_str(), 1).c_str()),
                      two = shown(olderName(look.real.c_str(), 2).c_str());
    printf("%s: no name to keep it aside under (%s and %s are no files); written over\n", realShown.c_str(),
           one.c_str(), two.c_str());
    addNote(b, false, ("The older saved games in " + realShown + " could not be kept aside: " + one + " and " + two +
                    " are no files. " + realShown + " holds the newer saved games the game played on from.")
                       .c_str());
    b.olderAside = false;
    return writeInPlace(b, snes, ram, look, SramSavePlan{SramSaveStep::Write}, bad);
  }
  return writeInPlace(b, snes, ram, look, plan, bad);
}

// A box may be shown by a child process (SDL's X11 message box forks): the
// child lets go of its copy of the lock, so that a box left up by a game
// that ended cannot keep the folder locked. Closing the copy does not unlock
// the parent's.
void forgetLockInChild() {
  if (g_lock.fd >= 0) close(g_lock.fd);
  g_lock.fd = -1;
}

// ---------------------------------------------------------------- the start

// What loadSram found at the battery file's name.
enum class Found {
  Nothing,          // no file (it is made at the first save)
  LinkToNoFolder,   // a link into a folder that is not there (a disk that is not mounted)
  LinkToNoFile,     // a link to where there is no file
  Refused,          // a file that cannot be used (g_bat.why says why)
  NoFile,           // no file at all: a folder, a FIFO, a loop of links (g_bat.why says what)
  Loaded,           // loaded into the machine
};

// Reads the battery file at real into the machine.
Found readBatteryFile(Battery& b, Snes* snes, const char* real) {
  char why[128];
  std::vector<uint8_t> bytes;
  FILE* f = openRegularFileAt(baseFd(), kBatteryName, why, sizeof why);
  if (!f) {
    if (b.onDisk.present) {
      b.why = why;
      return Found::Refused;
    }
    if (!b.nameId.link) return Found::Nothing;
    // A link whose file is gone (moved, or on a disk that is not there):
    // the saved games may well be elsewhere.
    return folderOf(real) ? Found::LinkToNoFile : Found::LinkToNoFolder;
  }
  // One byte more tells a longer file from one of exactly that size.
  bytes.resize(kBatteryMax + 1);
  size_t n = fread(bytes.data(), 1, bytes.size(), f);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) {
    b.why = "it could not be read";
  } else if (n > kBatteryMax) {
    b.why = "more than 131072 bytes, not the size of this game's battery RAM";
  } else if (!snes_loadBattery(snes, bytes.data(), (int)n)) {
    b.why = std::to_string(n) + " bytes, not the size of this game's battery RAM";
  } else {
    b.written.assign(bytes.begin(), bytes.begin() + (long)n);
    b.fileBytes = b.written;
    return Found::Loaded;
  }
  return Found::Refused;
}

// Where the saves of this session go while (whileText) the battery file
// cannot take them, as the start tells it: promised only when the home
// folder can take a file.
std::string savesMeanwhile(const std::string& whileText) {
  std::string cannot;
  const std::string to = nextRescuePath(&cannot);
  if (!to.empty())
    return "While " + whileText + ", the saves of this session are written to " + printable(to.c_str()) + " instead.";
  return "The saves of this session cannot be written while " + whileText + ": " +
         (homeFolder().empty() ? std::string("no home folder is known to keep them in instead.")
                               : "the home folder " + printable(homeNow().c_str()) + " cannot keep them instead (" +
                                     cannot + ").");
}

// What the start tells of what was found (before any rescue is looked at).
// A second copy (saves false) does not save at all while the other one
// runs: it is promised nothing of where its saves go.
void tellFound(Battery& b, Found found, const char* real, bool saves) {
  const std::string path = shown(kBatteryName), target = shown(real);
  if (found == Found::Refused) {
    b.refused = true;
    printf("%s: %s; the file is not used and is kept\n", path.c_str(), b.why.c_str());
    char bad[1320];
    const std::string aside =
        freeAsideName(real, ASIDE_SUFFIX, bad, sizeof bad) ? "moves it to " + shown(bad) : "moves it aside";
    b.startNote = "Your saved games in " + path + " could not be loaded (" + b.why +
                  ").\nThe game starts without them. The file is kept" +
                  (saves ? ": the first save " + aside + " and writes a new " + shown(real) + "." : ".");
  } else if (found == Found::LinkToNoFolder) {
    // Not a file that is yet to be made: the disk it is on is not there.
    printf("%s: a link to %s, whose folder is not there; no battery RAM is loaded\n", path.c_str(), target.c_str());
    b.startNote =
        path + " is a link to " + target +
        ", in a folder that is not there (a disk that is not mounted?): the game starts without saved games." +
        (saves ? "\n" + savesMeanwhile("that folder is not there") : "");
  } else if (found == Found::NoFile) {
    // Renaming it would move a folder (or a device) that may not even be
    // the game's: it is left as it is, and the saves go elsewhere.
    b.blocked = true;
    printf("%s: %s; the battery RAM is not loaded, and nothing there is renamed or written\n", path.c_str(),
           b.why.c_str());
    b.startNote = "Your saved games could not be loaded: " + path + " is " + b.why +
                  ".\nThe game plays, but it cannot save there; nothing there is renamed or replaced." +
                  (saves ? " " + savesMeanwhile(path + " is no file") : "");
  } else if (found == Found::LinkToNoFile) {
    printf("%s: a link to %s, where there is no file; no battery RAM is loaded\n", path.c_str(), target.c_str());
    b.startNote = path + " is a link to " + target + ", where there is no file: the game starts without saved games." +
                  (saves ? "\nThe saves of this session are written there." : "");
  }
}

}  // namespace

SramStartPlan sramPlanStart(const SramStartLook& l) {
  if (!l.rescueFound || !l.rescueUsable) return {SramStartFrom::TheFile, false, false};
  // A file that cannot be a save (empty, the wrong size, unreadable) holds
  // no play to weigh against the rescue's; it is kept aside as it is.
  if (l.notOurs || !l.filePresent || !l.fileUsable || l.sameBytes) return {SramStartFrom::TheRescue, false, false};
  // Played on elsewhere since (by another copy, or put there by the player)
  // after the rescue's last save: the newer play is the file's.
  if (!l.fileAsRecorded && l.fileWrittenLater) return {SramStartFrom::TheFile, false, true};
  return {SramStartFrom::TheRescue, true, false};
}

namespace {

SramStartLook lookAtStart(const Battery& b, Snes* snes, const FoundRescue& rescue, Found found, const char* real) {
  SramStartLook l{};
  l.rescueFound = rescue.found;
  l.rescueUsable = rescue.problem.empty() && rescue.bytes.size() == (size_t)snes_saveBattery(snes, nullptr);
  l.notOurs = b.foreign;
  l.filePresent = found == Found::Loaded || found == Found::Refused;
  l.fileUsable = found == Found::Loaded;
  std::vector<uint8_t> bytes;
  char why[128];
  const bool read = l.filePresent && readSmallFile(baseFd(), real, kBatteryMax, &bytes, why, sizeof why);
  l.sameBytes = read && bytes == rescue.bytes;
  l.fileAsRecorded = read && rescue.record.held && bytes.size() == rescue.record.heldSize &&
                     crc32(bytes.data(), bytes.size()) == rescue.record.heldCrc;
  struct stat st;
  l.fileWrittenLater = fstatat(baseFd(), real, &st, 0) == 0 &&
                       (st.st_mtim.tv_sec > rescue.written.tv_sec ||
                        (st.st_mtim.tv_sec == rescue.written.tv_sec && st.st_mtim.tv_nsec > rescue.written.tv_nsec));
  return l;
}

// The game plays on from the rescue an earlier session left: it is the
// battery RAM now, the file the saves go to while the battery file cannot
// take them, and (for a user who may write the folder) what the first look
// writes to the battery file.
// saves is false for a second copy, which does not save while the other
// copy runs: it is promised nothing of where its saves go.
void playFromRescue(Battery& b, Snes* snes, const FoundRescue& found, const SramStartPlan& plan, Found was, bool same,
                    bool saves, const char* real) {
  snes_loadBattery(snes, found.bytes.data(), (int)found.bytes.size());
  b.written = found.bytes;
  b.rescue = {found.path, found.name, found.id, false};
  b.titleNote = "saved games kept in " + printable(found.path.c_str());
  const std::string rescueShown = printable(found.path.c_str()), path = shown(kBatteryName), file = shown(real);
  if (b.foreign) {
    printf("%s: this user's saved games of this folder; the game plays on from them\n", rescueShown.c_str());
    b.rescueTold = found.path;
    b.startNote = notOursSentence() + ", so it keeps your saved games in a file of your own, " + rescueShown +
                      ".\nThe game plays on from them, and saves there; the saved games in " + file +
                      " stay as they are.";
    return;
  }
  if (was == Found::NoFile) {
    // Nothing there is written while it is no file: the saves go on to the
    // same rescue file, and the first save that finds a file's place there
    // ends it.
    printf("%s: saved games of this folder while %s is no file; the game plays on from them\n", rescueShown.c_str(),
           path.c_str());
    b.rescueTold = found.path;
    b.startNote = path + " is " + b.why + ", so your saved games are kept in " + rescueShown +
                  ", by an earlier session.\nThe game plays on from them" +
                  (saves ? " and saves there while " + path + " is no file; nothing there is renamed or replaced."
                         : ".");
    return;
  }
  if (was == Found::LinkToNoFolder) {
    // Nothing to write to until that folder is back: the saves go on to the
    // same rescue file, and the first save that reaches the folder ends it.
    printf("%s: saved games of this folder while %s is not there; the game plays on from them\n",
           rescueShown.c_str(), file.c_str());
    b.rescueTold = found.path;
    b.startNote = path + " is a link to " + file +
                  ", in a folder that is not there (a disk that is not mounted?).\nThe game plays on from your "
                  "saved games in " + rescueShown + ", kept there by an earlier session" +
                  (saves ? ", and saves there until that folder is back." : ".");
    return;
  }
  // What is known of the battery file beside them: its bytes say more
  // than its time.
  std::string beside, besideLog;
  if (was == Found::Refused) {
    beside = "; " + file + " cannot be used (" + b.why + ")";
    besideLog = ", beside the unusable " + file;
  } else if (was == Found::Loaded && same) {
    beside = "; " + file + " holds the same saved games";
    besideLog = ", the same as " + file;
  } else if (was == Found::Loaded) {
    beside = "; they are newer than " + file;
    besideLog = ", newer than " + file;
  }
  printf("%s: saved games of this folder%s; the game plays on from them\n", rescueShown.c_str(), besideLog.c_str());
  b.carry = true;
  b.olderAside = plan.fileAside && was == Found::Loaded;
  std::string aside;
  char name[1320];
  if ((b.olderAside || b.refused) && asideName(real, !b.refused, name, sizeof name))
    aside = ", keeping the " + std::string(b.refused ? "unusable " : "older ") + file + " as " + shown(name);
  const std::string kept = "Your saved games in " + rescueShown + " were kept there by an earlier session, as " + file +
                           " could not be written then" + beside + ".\n";
  if (!saves) {
    b.startNote = kept + "The game plays on from them.";
    return;
  }
  if (folderReadOnly()) {
    // Nothing can be written there now: one promise, the one that holds.
    b.rescueTold = found.path;
    b.startNote = kept + "The game's folder is read-only now: the game plays on from them and saves there, and " +
                      "once it can write " + file + " it writes them to it" + aside + ", and removes " + rescueShown +
                      " then.";
    return;
  }
  b.startNote = kept + "The game plays on from them and writes them to " + file + " at its first save" + aside +
                    ", and removes " + rescueShown + " then.";
}

// A paragraph more for the box at the start.
void addStartNote(Battery& b, const std::string& text) {
  b.startNote = b.startNote.empty() ? text : b.startNote + "\n\n" + text;
}

// Where this user's saves of the game belong, as the player finds it: the
// battery file, or for a user who may not write the game's folder, that
// user's own rescue file ("" while none can be made).
std::string ownSavePlace(const Battery& b, const char* real) {
  if (!b.foreign) return shown(real);
  return printable((b.rescue.path.empty() ? b.rescueTold : b.rescue.path).c_str());
}

// What the player does, once the game has ended, to play on from the saved
// games at path after all and lose nothing: the file this user's saves go
// to is moved elsewhere first, then path copied there. "" when this user's
// saves have no place.
std::string playOnFromAdvice(const Battery& b, const char* real, const std::string& path) {
  const std::string own = ownSavePlace(b, real);
  if (own.empty()) return "";
  return "end the game, move " + own + " elsewhere and copy " + path + " to " + own;
}

// Why the saves in a rescue cannot be played on from at all ("" when they
// can): unreadable, or not of the cartridge RAM's size.
std::string unusableWhy(const FoundRescue& r, size_t ramSize) {
  if (!r.problem.empty()) return "they cannot be read (" + r.problem + ")";
  if (r.bytes.size() != ramSize)
    return "they are " + std::to_string(r.bytes.size()) + " bytes, not the size of this game's battery RAM";
  return "";
}

// A rescue of this folder that is not played on from: kept as it is, and
// told with what to do to play on from it after all.
void tellRescueKept(Battery& b, const FoundRescue& rescue, const char* real, const std::string& why) {
  const std::string rescueShown = printable(rescue.path.c_str()), file = shown(real);
  const std::string advice = playOnFromAdvice(b, real, rescueShown);
  printf("%s: not played on from, as %s; kept as it is\n", rescueShown.c_str(), why.c_str());
  addStartNote(b, "Your saved games in " + rescueShown + " were kept there by an earlier session" +
               (b.foreign ? std::string(" of yours") : ", as " + file + " could not be written then") +
               ". The game does not play on from them, as " + why + ".\nThey are kept as they are" +
               (advice.empty() ? "." : ": to play on from them, " + advice + "."));
}

// Rescue files an earlier version left, without a record of the folder they
// stand in for: never played on from (they may be another folder's), never
// removed, and named at each start with what to do to play on from them.
void tellUnrecordedRescues(Battery& b, const char* real, size_t ramSize) {
  const int home = homeFd();
  if (home < 0 || ramSize == 0) return;
  for (int i = 1; i <= kRescueNames; i++) {
    const std::string name = rescueName(i);
    struct stat st, record;
    if (fstatat(home, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        (size_t)st.st_size != ramSize ||
        !(fstatat(home, recordName(name).c_str(), &record, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT))
      continue;
    const std::string path = printable((homeNow() + name).c_str());
    const std::string advice = playOnFromAdvice(b, real, path);
    printf("%s: saved games with no record of the folder they are of; not played on from, and kept\n", path.c_str());
    addStartNote(b, "Your home folder holds saved games in " + path +
                 " that an earlier version of Quillmoor 3 kept there, with no record of the game's folder they are "
                 "of. The game does not play on from them, and keeps them as they are." +
                 (advice.empty() ? "" : "\nIf they are this folder's, " + advice + " to play on from them."));
  }
}

// The game's folder is read-only now (and no rescue of it is played on
// from): where this session's saves go.
void tellReadOnly(Battery& b, const char* real) {
  std::string folder = printable(folderNow().c_str());
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  printf("%s: read-only; the battery RAM is kept in the home folder while it is so\n", folder.c_str());
  std::string cannot;
  b.rescueTold = nextRescuePath(&cannot);
  addStartNote(b, "The game's folder " + folder + " is read-only now, so the game cannot save to " + shown(real) +
               ". " + savesMeanwhile("it is read-only"));
}

// A user who may not write the folder and has no saves of it yet: told
// where this play is kept.
void tellNotOurs(Battery& b, Found found) {
  const std::string file = shown(b.realAtStart.c_str());
  std::string cannot;
  const std::string to = nextRescuePath(&cannot);
  printf("%s: %s; the battery RAM is kept in the home folder\n", printable(folderNow().c_str()).c_str(),
         notOursForLog().c_str());
  if (to.empty()) {
    b.startNote = notOursSentence() + ", and " +
                      (homeFolder().empty() ? std::string("no home folder is known to keep your saved games in")
                                            : "the home folder " + printable(homeNow().c_str()) +
                                                  " cannot keep your saved games (" + cannot + ")") +
                      ".\nThe game plays, but it does not save.";
    return;
  }
  b.rescueTold = to;
  b.startNote = notOursSentence() + ", so it keeps your saved games in a file of your own, " + printable(to.c_str()) +
                    ".\nThe game starts " +
                    (found == Found::Loaded ? "from the saved games in " + file : std::string("without saved games")) +
                    "; from your next start on, it plays on from yours. The saved games in " + file +
                    " stay as they are.";
}



// A look writes the battery RAM at once, changed or not: when the battery
// file went with the folder (the battery RAM is the only copy of the saved
// games now, so it is kept elsewhere), and when the game plays on from a
// rescue (the battery file gets its saves).
bool dueAtOnce(Battery& b, Lock& k) {
  if (!k.shared && !b.goneSeen && folderGone()) return b.goneSeen = true;
  if (b.carry && (!k.shared || lockRetried(b, k))) {
    b.carry = false;
    return true;
  }
  return false;
}

}  // namespace

bool sramKeptInHome(std::string* home, std::string* owner) {
  if (!folderNotOurs()) return false;
  *owner = folderOwnerOther(baseFd());
  *home = printable(homeFolder().c_str());
  return true;
}

bool sramLockFolder(char* notice, size_t noticeSize) {
  Lock& k = g_lock;
  static bool childHandler = pthread_atfork(nullptr, nullptr, forgetLockInChild) == 0;
  (void)childHandler;
  const int held = k.fd;
  k = Lock{};
  k.fd = held;
  if (noticeSize) notice[0] = 0;
  // Another user's install: its lock is its owner's copy's, and this copy
  // never writes there (loadSram tells the player where its saves go).
  if (folderNotOurs()) return false;
  char path[1200];
  int err = ENAMETOOLONG;
  nlink_t names = 1;
  if (baseFd() < 0) {
    err = EACCES;
    snprintf(path, sizeof path, "%s%s", g_base, kLockName);
  } else if (basePath(path, sizeof path, kLockName)) {
    int fd = takeFolderLock(baseFd(), &names);
    if (fd >= 0) {
      k.fd = fd;
      return true;
    }
    err = errno;
  } else {
    snprintf(path, sizeof path, "%s%s", g_base, kLockName);
  }
  if (err == EWOULDBLOCK) {
    k.shared = k.retry = k.sharedAtStart = true;
    k.why = setupInstalls() ? Kept::Setup : names > 1 ? Kept::SharedLockFile : Kept::Other;
  } else {
    // Unlocked, a second copy could not be told from this one: both would
    // write the battery file and set each other's aside.
    k.shared = k.sharedAtStart = true;
    k.why = Kept::Unlockable;
  }
  const std::string text =
      lockText({.what = LockSays::Found, .why = k.why, .path = printable(path),
                .problem = k.why != Kept::Unlockable ? "" : baseFd() < 0 ? baseProblem() : lockProblem(err)});
  snprintf(notice, noticeSize, "%s", text.c_str());
  return false;
}

void sramUnlockFolder() {
  Lock& k = g_lock;
  if (k.fd >= 0) {
    flock(k.fd, LOCK_UN);
    close(k.fd);
  }
  k.fd = -1;
  k.shared = false;
}

void loadSram(Snes* snes) {
  Battery& b = g_bat;
  Lock& k = g_lock;
  b = Battery{};
  // The folder held since the start; one that could not be held (as root, a
  // link on the way that another user could have put there) is not used.
  const int dir = baseFd();
  b.foreign = folderNotOurs();
  b.nameId = fileIdAt(dir, kBatteryName, AT_SYMLINK_NOFOLLOW);
  // Saved games that are there but cannot be loaded are told when the game
  // starts, not only in the box at its end, after a session without saves.
  char real[1300];
  Found found = Found::NoFile;
  if (dir < 0) {
    snprintf(real, sizeof real, "%s", kBatteryName);
    b.why = std::string("in a folder that cannot be used (") + std::string(baseProblem()).substr(0, 150) + ")";
  } else if (!resolveLinksAt(dir, kBatteryName, real, sizeof real)) {
    snprintf(real, sizeof real, "%s", kBatteryName);
    b.why = linkProblem(errno);
  } else {
    b.why = noFileAt(b, real);
    if (b.why.empty()) {
      b.onDisk = fileIdAt(dir, real, 0);
      found = readBatteryFile(b, snes, real);
    }
  }
  b.realAtStart = real;
  tellFound(b, found, real, !k.shared);
  // The newest rescue of this battery file is weighed against it; every
  // other one is kept as it is and told, so that none is left unsaid.
  b.rescuesFor = batteryFor(found == Found::NoFile ? kBatteryName : real);
  const std::vector<FoundRescue> rescues = findRescues(b.rescuesFor);
  for (const FoundRescue& r : rescues) b.rescuesAtStart.push_back(r.id);
  const FoundRescue newest = rescues.empty() ? FoundRescue{} : rescues.front();
  const SramStartLook look = lookAtStart(b, snes, newest, found, real);
  const SramStartPlan plan = sramPlanStart(look);
  if (plan.from == SramStartFrom::TheRescue)
    playFromRescue(b, snes, newest, plan, found, look.sameBytes, !k.shared, real);
  else if (b.foreign) tellNotOurs(b, found);
  else if (found != Found::NoFile && !k.shared && folderReadOnly()) tellReadOnly(b, real);
  const size_t ramSize = (size_t)snes_saveBattery(snes, nullptr);
  if (newest.found && !unusableWhy(newest, ramSize).empty())
    tellRescueKept(b, newest, real, unusableWhy(newest, ramSize));
  if (plan.rescueOlderKept) tellRescueKept(b, newest, real, shown(real) + " was changed since");
  for (size_t i = 1; i < rescues.size(); i++) {
    const std::string unusable = unusableWhy(rescues[i], ramSize);
    tellRescueKept(b, rescues[i], real,
                   unusable.empty() ? "they are older than those in " + printable(newest.path.c_str()) : unusable);
  }
  tellUnrecordedRescues(b, real, ramSize);
}

std::string sramStartNote() { return g_bat.startNote; }

std::string sramTitleNote() { return g_bat.titleNote; }

std::string sramTakePlayNote() {
  Battery& b = g_bat;
  std::string note;
  note.swap(b.playNote);
  return note;
}

void sramRemoveStaleLinkedTemps() {
  // A battery file that is a link: a save killed during its write left its
  // temporary file beside the file the link leads to, which may be in
  // another folder (reached as the link is, by the rules for root's links).
  const int dir = baseFd();
  char real[1300];
  if (dir < 0 || !resolveLinksAt(dir, kBatteryName, real, sizeof real) || !strcmp(real, kBatteryName)) return;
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
  if (homeFolder().empty() || homeFd() < 0) return;
  std::vector<std::string> names;
  for (int i = 1; i < kRescueNames + 1; i++) {
    names.push_back(rescueName(i));
    names.push_back(recordName(rescueName(i)));
  }
  std::vector<const char*> list;
  for (const std::string& n : names) list.push_back(n.c_str());
  removeStaleTempsAt(homeFd(), homeNow().c_str(), list.data(), (int)list.size());
}

bool saveSram(Snes* snes, char* note, size_t noteSize) {
  Battery& b = g_bat;
  Lock& k = g_lock;
  bool ok = true;
  if (snes_saveBattery(snes, nullptr) > 0) {
    std::vector<uint8_t> ram = batteryRam(snes);
    if (k.shared && !lockRetried(b, k)) {
      printf("battery RAM not saved: %s\n", keptWhy(k.why).c_str());
      // The start box said this copy might save; the end says whether it did.
      if (k.sharedAtStart) addNote(b, false, notSavedNote(k, ram != b.written).c_str());
    } else if (!b.heldBack.empty() && ram == b.heldBack) {
      puts("battery RAM not saved: the game went back to a state older than the battery file, and left it so");
    } else {
      ok = writeBattery(b, k, snes, ram);
      if (ok) b.written = ram;
    }
  }
  std::string all;
  for (const Note& n : b.notes) all += (all.empty() ? "" : "\n\n") + n.text;
  b.notes.clear();
  if (noteSize) snprintf(note, noteSize, "%s", all.c_str());
  return ok;
}

void sramTick(Snes* snes, uint32_t nowMs) {
  Battery& b = g_bat;
  Lock& k = g_lock;
  // A reset sets the machine's clock back: whatever the file holds was
  // written before anything the machine does from now on.
  if (snes->cycles < b.lastCycles) b.fileCycles = 0;
  b.lastCycles = snes->cycles;
  if (b.looked && nowMs - b.lookedMs < SRAM_LOOK_MS) return;
  int n = snes_saveBattery(snes, nullptr);
  if (n <= 0 || (k.shared && !k.retry)) return;
  std::vector<uint8_t> ram = batteryRam(snes);
  b.lookedMs = nowMs;
  if (dueAtOnce(b, k)) {
    if (writeBattery(b, k, snes, ram)) b.written = ram;
  }
  if (!b.looked || ram != b.seen) {
    if (!b.looked && b.written.empty()) b.written = ram;  // as the machine began
    b.seen.swap(ram);
    b.changedMs = nowMs;
    b.looked = true;
    return;
  }
  if (b.seen == b.written || nowMs - b.changedMs < SRAM_SETTLE_MS) return;
  if (k.shared && !lockRetried(b, k)) return;
  if (writeBattery(b, k, snes, b.seen)) printf("battery RAM saved (the game changed it)\n");
  // A failure is not tried again until the game changes its battery RAM
  // once more.
  b.written = b.seen;
}

void sramRewound(Snes* snes) {
  Battery& b = g_bat;
  b.lastCycles = snes->cycles;
  // A state from after the file's last write holds all that the file does.
  if (snes->cycles >= b.fileCycles || snes_saveBattery(snes, nullptr) <= 0) return;
  std::vector<uint8_t> ram = batteryRam(snes);
  if (b.onDisk.present && ram == b.fileBytes) return;
  // The file holds what the game saved after this state was taken: the
  // battery RAM the machine went back to is older and does not replace it,
  // until the game changes it again.
  printf("battery RAM: the game went back to a state older than the battery file; the file is kept until the game "
         "saves again\n");
  b.heldBack = ram;
  b.written = ram;
  b.seen = ram;
  b.looked = true;
}
