// What the player is told of the battery file, the rescues and the lock:
// the texts of the boxes and the output lines that more than one file of the
// module gives, built here from the values the steps give. Calls only the
// primitives (battery_folder.cpp, files.cpp, home.cpp).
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
#include "own_files.h"
#include "platform.h"
#include "romfile.h"
#include "snes.h"

namespace sram {

// Why a copy that never saved did not (LockSays::NotSaved).
static std::string notSavedWhy(Kept kept) {
  if (kept == Kept::Setup)
    return "Setup was still installing Quillmoor 3 in this folder when this copy ended, so this copy did not save "
           "the battery RAM";
  if (kept == Kept::Other)
    return "Another copy of Quillmoor 3 still ran from this folder when this copy ended, so this copy did not save "
           "the battery RAM: the saved games are as that copy wrote them";
  // Such a copy does not try again, so it cannot tell whether setup was
  // still at it at the end.
  if (kept == Kept::SetupUninstalls || kept == Kept::SetupPurges)
    return "Setup was uninstalling Quillmoor 3" +
           std::string(kept == Kept::SetupPurges ? " and the player's files" : "") +
           " from this folder while this copy ran, so this copy did not save the battery RAM";
  if (kept == Kept::SetupChanged)
    return "Setup changed the saved games in this folder while this copy played, so this copy, which started from "
           "the older saved games, did not save the battery RAM: it would have written over them";
  if (kept == Kept::OtherSaved)
    return "The other copy of Quillmoor 3 in this folder saved the game while this one played, so this copy, which "
           "started from the older saved games, did not save the battery RAM: it would have written over those "
           "saves";
  return "This copy did not save the battery RAM: " + lockText({.what = LockSays::Why, .why = kept});
}

// Why this copy keeps from the battery file, as a part of a sentence.
static std::string whyText(Kept why) {
  switch (why) {
    case Kept::Other: return "another copy of the game runs from this folder";
    case Kept::Setup: return "setup is installing the game in this folder";
    case Kept::OtherSaved:
      return "the other copy of the game saved the battery file while this one played, from older saved games";
    case Kept::SetupChanged: return "setup changed the battery file while this copy played, from older saved games";
    case Kept::SharedLockFile:
      return "another copy of the game holds the lock file, which is also another folder's";
    case Kept::Unlockable: return "the folder could not be locked against a second copy";
    case Kept::LostToSetup: return "setup took the folder after its lock file was removed";
    case Kept::SetupUninstalls: return "setup is uninstalling the game from this folder";
    case Kept::SetupPurges: return "setup is uninstalling the game and the player's files from this folder";
    case Kept::LostToSetupUninstalling:
      return "setup took the folder after its lock file was removed, to uninstall the game";
    case Kept::LostToSetupPurging:
      return "setup took the folder after its lock file was removed, to uninstall the game and the player's files";
    case Kept::LostToOther: return "another copy of the game took the folder after its lock file was removed";
    case Kept::LostLock: return "the folder could not be locked again after its lock file was removed";
  }
  return "";
}

// What a start tells of the lock it found taken or unusable.
static std::string foundText(const LockTextOf& t) {
  const std::string whileRuns = "This copy does not write the battery file while that copy runs: ";
  const std::string takesOver = " Should that copy end while this one plays, and the saved games not change "
                                "meanwhile, this copy saves there from its next save on.";
  const std::string untold = ", so a second copy of Quillmoor 3 in this folder could not be told from this one.\n";
  const std::string removed = "The lock file " + t.path + " was removed while the game ran";
  const std::string wayOn = t.wayOn.empty() ? "" : " " + t.wayOn;
  switch (t.why) {
    case Kept::Other:
      return "Another copy of Quillmoor 3 is running from this folder.\n" + whileRuns + t.meanwhile + takesOver;
    case Kept::Setup:
      return "Setup is installing Quillmoor 3 in this folder right now.\nThis copy does not write the battery "
             "file while setup runs: " + t.meanwhile + " Once setup is done, this copy saves there from its next "
             "save on, unless the saved games changed meanwhile.";
    case Kept::SetupUninstalls:
    case Kept::SetupPurges:
      // No copy takes the folder over once setup is done: no program is
      // left there to.
      return "Setup is uninstalling Quillmoor 3 from this folder right now" +
             std::string(t.why == Kept::SetupPurges ? ", and the player's files with it" : "") +
             ".\nThis copy does not write the battery file: " + t.meanwhile;
    case Kept::SharedLockFile:
      // One lock file under two names: the copy that holds it may run
      // from the other folder just as well.
      return "The lock file " + t.path +
             " is also another folder's (a copy of the folder made with hard links shares it), and another copy "
             "of Quillmoor 3 holds it: one in this folder or in that one.\n" + whileRuns + t.meanwhile + takesOver +
             " Remove " + t.path + " to give this folder a lock of its own.";
    case Kept::Unlockable:
      return "The lock file " + t.path + " cannot be used (" + t.problem + ")" + untold +
             "This copy does not write the battery file: " + t.meanwhile + wayOn;
    case Kept::LostToSetup:
      return removed + ", and setup, installing the game in this folder, has locked a new one since.\n" +
             "This copy stopped writing the battery file: " + t.meanwhile;
    case Kept::LostToSetupUninstalling:
    case Kept::LostToSetupPurging:
      return removed + ", and setup, uninstalling the game" +
             (t.why == Kept::LostToSetupPurging ? " and the player's files" : "") +
             " from this folder, has locked a new one since.\nThis copy stopped writing the battery file: " +
             t.meanwhile;
    case Kept::LostToOther:
      return removed + ", and another copy of Quillmoor 3 in this folder has locked a new one since.\n" +
             "This copy stopped writing the battery file: " + t.meanwhile;
    case Kept::LostLock:
      return removed + " and cannot be used again (" + t.problem + ")" + untold +
             "This copy stopped writing the battery file: " + t.meanwhile + wayOn;
    case Kept::OtherSaved:
    case Kept::SetupChanged: break;  // found later, at a save: told at the end
  }
  return "";
}

std::string lockText(const LockTextOf& t) {
  switch (t.what) {
    case LockSays::Why: return whyText(t.why);
    case LockSays::Found: return foundText(t);
    case LockSays::NotSaved: return notSavedWhy(t.why) + ".\nIts play had not changed the saved games.";
    case LockSays::TookOver:
      // The one that held the folder last: a copy that waited for setup saw
      // no other copy of the game.
      return (t.why == Kept::Setup    ? "Setup had finished installing Quillmoor 3 in this folder by "
              : setupUninstalls(t.why) ? "Setup had finished uninstalling Quillmoor 3 from this folder by "
                                       : "The other copy of Quillmoor 3 in this folder had ended by ") +
             t.at + ", so this copy saved the battery RAM from then on, with all of its play.";
  }
  return "";
}

// For the log.
std::string keptWhy(Kept k) { return lockText({.what = LockSays::Why, .why = k}); }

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

// The folder as it is called now, with a trailing '/': the one given at start
// (f.base) while it is still there, else the name the system knows it by
// (after a rename).
std::string folderNow(Folders& f) { return namedNow(baseFd(f), f.base); }

// A name relative to the folder as the user finds it now, as it is printed
// and shown in a box: with its control characters escaped.
std::string shown(Folders& f, const char* name) {
  return printable((name[0] == '/' ? std::string(name) : folderNow(f) + name).c_str());
}

// The battery file a rescue stands in for, by its whole path: real is the
// file the battery file's name leads to, relative to the game's folder.
std::string batteryFor(Folders& f, const char* real) {
  return real[0] == '/' ? std::string(real) : std::string(f.base) + real;
}

// "This copy of Quillmoor 3 may not write in its folder D (it is U's)", or
// "does not" for a folder of another user's that it could write.
std::string notOursSentence(Folders& f) {
  std::string folder = printable(folderNow(f).c_str());
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  // A folder this user could write is still its owner's: this copy keeps
  // out of it all the same.
  const bool writable = faccessat(baseFd(f), ".", W_OK, AT_EACCESS) == 0;
  std::string text =
      std::string("This copy of Quillmoor 3 ") + (writable ? "does" : "may") + " not write in its folder " + folder;
  if (const std::string owner = folderOwnerOther(baseFd(f)); !owner.empty()) text += " (it is " + owner + "'s)";
  return text;
}

// The same for the log.
std::string notOursForLog(Folders& f) {
  return faccessat(baseFd(f), ".", W_OK, AT_EACCESS) == 0 ? "another user's folder, not written by this user"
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

const char* linkProblem(int err) {
  if (err == ELOOP) return "a loop of links";
  if (err == ENAMETOOLONG) return "the path is too long";
  return fileProblem(err);
}

// The folder was removed (and the battery file with it), or its disk was
// unmounted while the game held it: the box says which.
RescueWhy becauseFolderRemoved(Folders& f) {
  std::string folder = folderNow(f);
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  const std::string battery = batteryFor(f, kBatteryName);
  const std::string again = "the game plays on from them when it is started from that folder again.";
  if (!folderRemovedForGood(f)) {
    folder = printable(f.base);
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
RescueWhy becausePlaceRefused(Folders& f, const char* real, int err) {
  const std::string realShown = shown(f, real);
  return {"The battery file " + realShown + " could not be written (" + strerror(err) + ")",
          "can't write " + realShown + " (" + strerror(err) + ")",
          "the game plays on from them at its next start, and writes them to " + realShown + " once it can.", "",
          batteryFor(f, real)};
}

// The battery file is a link into a folder that is not there.
RescueWhy becausePlaceMissing(Folders& f, const char* real) {
  const std::string link = shown(f, kBatteryName), target = shown(f, real);
  return {"The battery file " + link + " leads to " + target + ", in a folder that is not there (a disk that is not "
          "mounted?)",
          target + ": its folder is not there",
          "the game plays on from them, and writes them to " + target + " once that folder is back.",
          ", so your saved games could not be written there", batteryFor(f, real)};
}

// The battery file is a link into a folder that is not the one the game
// read it in (a disk unmounted, its mount point left bare), or, where the
// start found no file there (noFileAtStart), still none: a file written
// there would be hidden once the disk is back.
RescueWhy becausePlaceAway(Folders& f, const char* real, bool noFileAtStart) {
  const std::string link = shown(f, kBatteryName), target = shown(f, real);
  std::string folder = target.substr(0, target.rfind('/') + 1);
  const std::string where =
      noFileAtStart ? ", where there is no file (a disk that is not mounted, its mount point left bare?)"
                    : ", in a folder " + folder + " that is not the one the game read it in (its disk unmounted, the "
                                                  "mount point left bare?)";
  return {"The battery file " + link + " leads to " + target + where,
          target + (noFileAtStart ? ": no file there" : ": its folder is not the one the game read it in"),
          "the game plays on from them, and writes them to " + target + " once it is there again: mount its disk "
          "again, and the next save or start puts them there.",
          ", so the game did not write your saved games there, where they would be hidden once the disk is back",
          batteryFor(f, real)};
}

// The battery file there cannot be read by this user now (why): whether
// another program changed it since the game read it cannot be told, so it
// is neither written over nor moved.
RescueWhy becauseUnreadable(Folders& f, const char* real, const std::string& why) {
  const std::string realShown = shown(f, real);
  return {"The battery file " + realShown + " cannot be read by this user now (" + why +
              "), so the game cannot tell whether another program changed it since the game read it",
          realShown + ": unreadable (" + why + ")",
          "make " + realShown + " readable to this user again, and the game writes them to it at its next save, or "
          "plays on from them at its next start.",
          ", and it was left as it is", batteryFor(f, real)};
}

// This user may not write in the game's folder: the saves are this user's
// own, kept in the home folder.
RescueWhy becauseNotOurs(Folders& f, const char* real) {
  return {notOursSentence(f), printable(folderNow(f).c_str()) + ": " + notOursForLog(f),
          "this copy plays on from them at its next start.", "", batteryFor(f, real)};
}

const char* lockProblem(int err) {
  if (err == ELOOP) return "it is a link; the game locks only a file of its own";
  if (err == ENODEV) return "it is a device; the game locks only a file of its own";
  return strerror(err);
}

std::string clockText(time_t at) {
  char text[32];
  struct tm local {};
  localtime_r(&at, &local);
  strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// What the box at the end tells a copy that never saved, as its play changed
// nothing (a play that did is in its rescue, told by the rescue's note).
std::string notSavedNote(const Lock& k) { return lockText({.what = LockSays::NotSaved, .why = k.why}); }

// The battery path holds no file (l.noFile says what it is): nothing there
// is renamed or written. The rescue stands in for the name itself, which
// takes the saves back once it is free.
RescueWhy becauseNoFile(Folders& f, const SramSaveLook& l) {
  const std::string path = shown(f, kBatteryName);
  return {"Your saved games could not be written: " + path + " is " + l.noFile, path + ": " + l.noFile,
          "the game plays on from them at its next start, and writes them to " + path +
              (othersAt(f, l.real.c_str()).empty() ? " once it is a file again"
                                                 : " once it is no other user's " + othersAt(f, l.real.c_str())) +
              "; nothing there was renamed or replaced.",
          "", batteryFor(f, kBatteryName)};
}

// The file at real was to be moved aside (why) and could not be (err): it
// stays as it is, and the saves are kept in the home folder.
RescueWhy becauseAsideRefused(Folders& f, const char* real, const char* why, int err) {
  const std::string realShown = shown(f, real);
  return {"The battery file " + realShown + " could not be used (" + why + "), and it could not be moved aside (" +
              strerror(err) + ")",
          realShown + ": could not be moved aside (" + strerror(err) + ")",
          "the game plays on from them at its next start, and writes them to " + realShown + " once it can.",
          ", so it was left as it is", batteryFor(f, real)};
}

// Setup's uninstall may have moved the folder into a folder of its own on
// the way out, where it is removed: the battery file is named by the path
// the game was started from, which the player knows and a new install
// takes.
static std::string keptOutName(Folders& f, Kept why, const char* real) {
  return setupUninstalls(why) ? printable(batteryFor(f, real).c_str()) : shown(f, real);
}

// A copy that may not write the battery file keeps its play in a rescue.
// Where another copy may write the battery file meanwhile, the next start
// weighs the two.
RescueWhy becauseKeptOut(Folders& f, Kept why, const char* real) {
  const std::string realShown = keptOutName(f, why, real);
  return {"Your saved games could not be written to " + realShown + ": " + keptWhy(why),
          realShown + ": not written, " + keptWhy(why), keptAfter(why, realShown), "", batteryFor(f, real)};
}

// After an uninstall the game plays on only once it is installed there
// again; after a purge the battery file is gone, and the new install's
// start names the rescue as what it is (docs/files.md).
std::string keptAfter(Kept why, const std::string& battery) {
  if (anotherCopyWrites(why))
    return "the next start plays on from whichever of them and " + battery + " was saved last, and keeps the other.";
  if (setupPurges(why)) return "a new install of the game in this folder names them at its first start.";
  if (setupUninstalls(why))
    return "the game plays on from them at its first start once it is installed in this folder again.";
  return "the game plays on from them at its next start.";
}

// A path as a shell command takes it: in single quotes where it holds
// anything but letters, digits and "/._+-".
std::string shellWord(const std::string& path) {
  const bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("/._+-", c);
  });
  if (plain) return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return printable((quoted + "'").c_str());
}

// The folder that holds path (with no trailing '/').
static std::string folderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the mount that folder is reached through is: the one a write there
// goes through, a bind mount of the folder on itself included, so that its
// remount is the one that makes the folder writable. Without the table of
// mounts, the last folder up from it on the same disk.
static std::string mountPointOf(const std::string& folder) {
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real))
    if (std::string at = plat_mount_point_of(real); !at.empty()) return at;
  struct stat st, up;
  if (stat(folder.c_str(), &st) != 0) return folder;
  std::string at = folder;
  while (at != "/") {
    const std::string parent = folderOfPath(at);
    if (stat(parent.c_str(), &up) != 0 || up.st_dev != st.st_dev) break;
    at = parent;
  }
  return at;
}

// What the player does first so that a file can be made in folder, as the
// command that does it; "" when one can be now. A read-only disk is made
// writable by root; a folder of the player's own that the player took the
// right to write from, by the player.
static std::string makeWritableFirst(const std::string& folder) {
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0) return "";
  const int err = errno;
  struct stat st;
  if (err == EROFS)
    return "make the disk that holds " + printable(folder.c_str()) + " writable again (as root: mount -o remount,rw " +
           shellWord(mountPointOf(folder)) + "), ";
  if (err == EACCES && stat(folder.c_str(), &st) == 0 && st.st_uid == geteuid())
    return "make " + printable(folder.c_str()) + " writable (chmod u+w " + shellWord(folder) + "), ";
  return "";
}

// What the player does first so that the file at from can be read: a file
// of the player's own that the player (or another program) took the right
// to read from.
static std::string makeReadableFirst(const std::string& from) {
  struct stat st;
  if (faccessat(AT_FDCWD, from.c_str(), R_OK, AT_EACCESS) == 0 || errno != EACCES || stat(from.c_str(), &st) != 0 || st.st_uid != geteuid())
    return "";
  return "make " + printable(from.c_str()) + " readable (chmod u+r " + shellWord(from) + "), ";
}

// The step that puts the saved games at from (a whole path) where this
// user's saves go (own, a whole path), losing none: own moved elsewhere
// first, then from copied there. Each part works as worded where the player
// takes it: a folder the player cannot write or a file the player cannot
// read now is made so first, with the command that does it.
std::string moveAndCopyStep(const std::string& own, const std::string& from) {
  const std::string ownShown = printable(own.c_str()), fromShown = printable(from.c_str());
  return makeWritableFirst(folderOfPath(own)) + makeReadableFirst(from) + "move " + ownShown +
         " elsewhere and copy " + fromShown + " to " + ownShown;
}

// The same, taken once the game has ended (it writes own at its end).
std::string playOnStep(const std::string& own, const std::string& from) {
  return "end the game, " + moveAndCopyStep(own, from);
}

// The rescues with no record of their folder, in the start box: one is
// told whole; more are told in one paragraph, by their count and folder,
// with the step that plays on from any of them (own: where this user's
// saves go, "" when they have none). The game's output names each one.
std::string unrecordedRescuesNote(Folders& f, const std::vector<UnrecordedRescue>& all, const std::string& own) {
  if (all.empty()) return "";
  if (all.size() == 1) return all[0].paragraph;
  const size_t usable = (size_t)std::count_if(all.begin(), all.end(), [](const UnrecordedRescue& r) { return r.usable; });
  std::string home = printable(homeNow(f).c_str());
  if (home.size() > 1 && home.back() == '/') home.pop_back();
  std::string text = "Your home folder " + home + " holds " + std::to_string(all.size()) +
                     " files of saved games with no record of the game's folder they are of (by an earlier version "
                     "of Quillmoor 3, or by saves cut off before their record was written); the game's output names "
                     "each one.";
  if (usable == 0)
    return text + " The game cannot play on from any of them (they cannot be read, or are not of the size of this "
                  "game's battery RAM), and keeps them as they are.";
  text += " The game does not play on from them, and keeps them as they are";
  if (usable < all.size())
    text += " (" + std::to_string(all.size() - usable) +
            " of them it cannot play on from: they cannot be read, or are not of the size of this game's battery RAM)";
  text += ".";
  if (own.empty()) return text;
  const std::string ownShown = printable(own.c_str());
  return text + "\nIf one of them is this folder's, end the game, " + makeWritableFirst(folderOfPath(own)) + "move " +
         ownShown + " elsewhere and copy that file to " + ownShown + " to play on from it.";
}

// The home folder by the name it has now, with a trailing '/'.
std::string homeNow(Folders& f) { return namedNow(homeFd(f), homeFolder()); }

bool setupUninstalls(Kept why) {
  return why == Kept::SetupUninstalls || why == Kept::LostToSetupUninstalling || setupPurges(why);
}

bool setupPurges(Kept why) { return why == Kept::SetupPurges || why == Kept::LostToSetupPurging; }

bool anotherCopyWrites(Kept why) {
  return why == Kept::Other || why == Kept::OtherSaved || why == Kept::SharedLockFile || why == Kept::LostToOther;
}

}  // namespace sram

// What is left at a name that holds no file of this user's (own_files.h).
std::string notOwnWords(const struct stat& st) {
  if (S_ISREG(st.st_mode) && st.st_uid != geteuid()) {
    const struct passwd* pw = getpwuid(st.st_uid);
    const std::string who = pw && pw->pw_name ? printable(pw->pw_name) : "user " + std::to_string(st.st_uid);
    return "a file of " + who + "'s, not yours; left as it is";
  }
  if (S_ISREG(st.st_mode)) return "";
  return std::string(noFileKind(st.st_mode)) + ", not a file of the game's; left as it is";
}
