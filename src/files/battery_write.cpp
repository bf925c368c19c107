// A save: the look at the battery file's place before it, the file there
// moved aside when it must not be written over, and the write in place (or
// to a rescue file when the place refuses it).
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

// Why this user cannot read the file at real ("" when it can).
static std::string unreadableWhy(Folders& f, const char* real) {
  if (faccessat(baseFd(f), real, R_OK, AT_EACCESS) == 0 || (errno != EACCES && errno != EPERM)) return "";
  return strerror(errno);
}

// ---------------------------------------------------------------- a save

// Why the link at the battery file's name is set aside itself ("" when it
// is not): one put there while the game ran, or one that leads to no file.
static std::string linkAsideWhy(const Battery& b) {
  Folders& f = *b.folders;
  FileId name = fileIdAt(baseFd(f), kBatteryName, AT_SYMLINK_NOFOLLOW);
  if (!name.link) return "";
  FileId target = fileIdAt(baseFd(f), kBatteryName, 0);
  const bool swapped = !sameFile(name, b.nameId), noFile = target.present && !target.regular;
  // The link that was there at start is the player's: left as it is.
  if (!swapped && (!noFile || b.blocked)) return "";
  char to[PATH_MAX];
  ssize_t n = readlinkat(baseFd(f), kBatteryName, to, sizeof to - 1);
  to[n > 0 ? n : 0] = 0;
  return std::string(swapped ? "it became a link to " : "it is a link to ") + printable(to) +
         (noFile ? ", which is not a file" : "") + (swapped ? ", while the game ran" : "") + "; only the link is moved";
}

// Whether the battery file's place is the one the game knows, for a file
// there (l.real, l.present).
static void lookAtPlace(const Battery& b, SramSaveLook& l) {
  Folders& f = *b.folders;
  l.away = placeSwapped(b, l.real.c_str()) || (b.awaits == Awaits::File && !l.present);
  l.cameBack = b.awaits != Awaits::Nothing && l.present;
  if (l.present && !l.holdsWritten) l.unreadable = unreadableWhy(f, l.real.c_str());
}

static SramSaveLook lookBeforeSave(const Battery& b) {
  Folders& f = *b.folders;
  SramSaveLook l{};
  l.refused = b.refused;
  l.refusedWhy = b.why;
  l.olderAside = b.olderAside;
  // Another user's link is not the player's to move aside (noFileAt).
  l.linkAside = othersLink(f).empty() ? linkAsideWhy(b) : "";
  char real[1300];
  l.real = kBatteryName;
  if (baseFd(f) < 0) {
    l.noFile = b.why.empty() ? std::string("in a folder that cannot be used") : b.why;
    return l;
  }
  if (l.linkAside.empty()) {
    if (!resolveLinksAt(baseFd(f), kBatteryName, real, sizeof real)) {
      l.noFile = linkProblem(errno);
      return l;
    }
    l.real = real;
    l.noFile = noFileAt(b, real);
  }
  l.present = fileIdAt(baseFd(f), l.real.c_str(), 0).present;
  l.holdsWritten = l.present && l.noFile.empty() && holdsWhatWasWritten(b, l.real.c_str());
  l.lockWasGone = b.lockRetaken;
  if (l.noFile.empty() && l.linkAside.empty()) lookAtPlace(b, l);
  return l;
}

// A save that goes to the rescue file: once written there, the failures of
// earlier saves are made good.
static bool saveToRescue(Battery& b, const std::vector<uint8_t>& ram, const RescueWhy& why) {
  if (!writeRescueFile(b, ram, why)) return false;
  dropFailures(b);
  return true;
}

// A name relative to the folder, by its whole path as the folder is called
// now.
static std::string whole(Folders& f, const char* name) {
  return name[0] == '/' ? std::string(name) : folderNow(f) + name;
}

// A file set aside keeps its bytes for the player to take back: one of the
// player's own that the player could not read (what made it unusable) is
// made readable and writable by its owner, so that the step that copies it
// back works as worded. Another user's is left as it is.
static void keepReadableByOwner(Folders& f, const char* name) {
  struct stat st;
  if (fstatat(baseFd(f), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & S_IRUSR))
    return;
  if (fchmodat(baseFd(f), name, (st.st_mode & 07777) | S_IRUSR | S_IWUSR, 0) == 0)
    printf("%s: made readable by its owner, so that its saved games can be copied back\n", shown(f, name).c_str());
}

// Moves the file at real aside as plan says; bad receives its new name.
// False with errno set when it stays where it is.
static bool moveAside(Battery& b, const char* real, const SramSavePlan& plan, char* bad, size_t badSize) {
  Folders& f = *b.folders;
  // Older saves stay at the battery file's name, as read, until the newer
  // ones are renamed onto it (setOlderAside).
  if (plan.older) return setOlderAside(f, real, bad, badSize, b.afterFileStep);
  if (!asideName(f, real, plan.older, bad, badSize)) {
    errno = EEXIST;
    return false;
  }
  // The file stays at its name, as found, until the write replaces it.
  if (!keepAlsoAt(f, real, bad, b.afterFileStep)) return false;
  printf("%s: kept as %s\n", shown(f, real).c_str(), shown(f, bad).c_str());
  // Kept aside now: a write that fails leaves it at the name, and the next
  // save writes over it.
  char why[128];
  if (!readSmallFile(baseFd(f), real, kBatteryMax, &b.fileBytes, why, sizeof why)) b.fileBytes.clear();
  b.lastHeld = heldOf(b.fileBytes);
  return true;
}

// The battery file at real that could not be used (why) was set aside at
// bad before a write of size bytes there (ok: it was written). Told after
// the write, so the box never says a file was written that was not. Saves
// of this game's size set aside (another copy's play) are told with the
// step that plays on from them. Only once the write took the name is the
// set-aside file's mode changed: before, it may be the battery file itself,
// under a second name.
static void tellUnusableAside(Battery& b, size_t size, const char* real, const char* why, const char* bad, bool ok) {
  Folders& f = *b.folders;
  if (ok) keepReadableByOwner(f, bad);
  struct stat st;
  const bool save = ok && fstatat(baseFd(f), bad, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                    (size_t)st.st_size == size;
  const std::string step = save ? " To play on from the saved games in " + shown(f, bad) + " instead, " +
                                      moveAndCopyStep(whole(f, real), whole(f, bad)) + "."
                                : "";
  const std::string realShown = shown(f, real);
  char text[4400];
  snprintf(text, sizeof text, "The battery file %s could not be used (%s).\nIt was kept as %s%s%s%s%s",
           realShown.c_str(), why, shown(f, bad).c_str(), ok ? ", and a new " : ".", ok ? realShown.c_str() : "",
           ok ? " was written." : "", step.c_str());
  addNote(b, false, text);
}

// Writes ram at real (moved aside to bad before, when plan says so).
static bool writeInPlace(Battery& b, const std::vector<uint8_t>& ram, const SramSaveLook& look,
               const SramSavePlan& plan, const char* bad) {
  Folders& f = *b.folders;
  const char* real = look.real.c_str();
  const std::string realShown = shown(f, real);
  b.refused = false;
  // At the file the name led to when it was looked at: a link put in its
  // place since is replaced, not followed.
  bool ok = writeFileAtomicNoFollow(baseFd(f), real, ram.data(), ram.size(), b.afterFileStep);
  int err = errno;
  // Whatever is there now is ours or nothing: a failed write leaves no file
  // of someone else's behind either (it was moved aside before).
  b.onDisk = fileIdAt(baseFd(f), real, 0);
  b.nameId = fileIdAt(baseFd(f), kBatteryName, AT_SYMLINK_NOFOLLOW);
  if (plan.aside && !plan.older) tellUnusableAside(b, ram.size(), real, plan.aside, bad, ok);
  char text[4400];
  if (plan.older && look.cameBack && ok)
    addNote(b, false, ("The battery file " + realShown + ", which was not there when the game started, was there "
                       "again: what it held was kept as " + shown(f, bad) + ", and " + realShown +
                       " holds the saved games of this session.").c_str());
  if (plan.older) b.olderAside = false;
  if (!ok) {
    switch (sramPlanAfterFailure(err, !look.linkAside.empty(), folderOf(f, real))) {
      case SramAfterFailure::RescueMissing: return saveToRescue(b, ram, becausePlaceMissing(f, real));
      case SramAfterFailure::RescueRefused: return saveToRescue(b, ram, becausePlaceRefused(f, real, err));
      case SramAfterFailure::Fail: break;
    }
    snprintf(text, sizeof text, "Your saved games could not be written to %s (%s).", realShown.c_str(), strerror(err));
    addNote(b, true, text);
    tellDuringPlay(b, text);
    printf("can't write %s (%s)\n", realShown.c_str(), strerror(err));
    return false;
  }
  b.fileBytes = ram;
  b.lastHeld = heldOf(ram);
  notePlace(b, real);
  b.away = false;
  b.lockRetaken = false;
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
bool writeBattery(Battery& b, Lock& k, const std::vector<uint8_t>& ram) {
  Folders& f = *b.folders;
  if (folderGone(f)) return saveToRescue(b, ram, becauseFolderRemoved(f));
  if (b.foreign) return saveToRescue(b, ram, becauseNotOurs(f, b.realAtStart.c_str()));
  if (!lockStillHeld(b, k)) return saveKeptOut(b, k, ram);
  const SramSaveLook look = lookBeforeSave(b);
  const SramSavePlan plan = sramPlanSave(look);
  if (plan.step == SramSaveStep::Rescue) return saveToRescue(b, ram, becauseNoFile(f, look));
  if (plan.step == SramSaveStep::Away) {
    b.away = true;
    return saveToRescue(b, ram, becausePlaceAway(f, look.real.c_str(), b.awaits == Awaits::File));
  }
  if (plan.step == SramSaveStep::Unreadable)
    return saveToRescue(b, ram, becauseUnreadable(f, look.real.c_str(), look.unreadable));
  // Only where a rescue stands and the battery file's folder takes a file
  // now: a place that refuses the write sends the saves to the rescue as
  // they are.
  if (!b.rescue.name.empty()) {
    const size_t slash = look.real.rfind('/');
    const std::string place = slash == std::string::npos ? "." : look.real.substr(0, slash + 1);
    if (faccessat(baseFd(f), place.c_str(), W_OK, AT_EACCESS) == 0) rescueTakesFirst(b, ram);
  }
  char bad[1320] = "";
  if (plan.aside && !moveAside(b, look.real.c_str(), plan, bad, sizeof bad)) {
    // Older saves than those played on from, with no name to keep them
    // under: the newer play still goes to the battery file.
    if (!plan.older || errno != EEXIST)
      return saveToRescue(b, ram, becauseAsideRefused(f, look.real.c_str(), plan.aside, errno));
    const std::string realShown = shown(f, look.real.c_str());
    const std::string one = shown(f, olderName(look.real.c_str(), 1).c_str()),
                      two = shown(f, olderName(look.real.c_str(), 2).c_str());
    printf("%s: no name to keep it aside under (%s and %s are no files); written over\n", realShown.c_str(),
           one.c_str(), two.c_str());
    addNote(b, false, ("The older saved games in " + realShown + " could not be kept aside: " + one + " and " + two +
                    " are no files. " + realShown + " holds the newer saved games the game played on from.")
                       .c_str());
    b.olderAside = false;
    return writeInPlace(b, ram, look, SramSavePlan{SramSaveStep::Write}, bad);
  }
  return writeInPlace(b, ram, look, plan, bad);
}

// The one place left for the play of a copy that may not write the battery
// file, where no rescue can be made: the battery file, only where none is
// there (written to a name nothing holds, never over a file that came
// meanwhile), or the one this copy made so and nothing changed since.
static bool writeWhereNone(Battery& b, const std::vector<uint8_t>& ram, const char* real) {
  Folders& f = *b.folders;
  if (baseFd(f) < 0 || folderGone(f)) return false;
  const FileId there = fileIdAt(baseFd(f), real, AT_SYMLINK_NOFOLLOW);
  const bool ours = b.keptMade && there.present && sameFile(there, b.onDisk) && holdsWhatWasWritten(b, real);
  if (there.present && !ours) return false;
  if (!(ours ? writeFileAtomicNoFollow(baseFd(f), real, ram.data(), ram.size(), b.afterFileStep)
             : writeFileAtomicNew(baseFd(f), real, ram.data(), ram.size(), b.afterFileStep)))
    return false;
  b.keptMade = true;
  b.onDisk = fileIdAt(baseFd(f), real, AT_SYMLINK_NOFOLLOW);
  b.nameId = fileIdAt(baseFd(f), kBatteryName, AT_SYMLINK_NOFOLLOW);
  b.fileBytes = ram;
  b.lastHeld = heldOf(ram);
  return true;
}

bool saveKeptOut(Battery& b, const Lock& k, const std::vector<uint8_t>& ram) {
  Folders& f = *b.folders;
  const char* real = b.realAtStart.empty() ? kBatteryName : b.realAtStart.c_str();
  RescueWhy why = becauseKeptOut(f, k.why, real);
  const std::string cannot = b.rescue.name.empty() ? rescueCannotBeMade(f, ram.size()) : "";
  if (cannot.empty()) return saveToRescue(b, ram, why);
  // The folder an uninstall leaves may go as setup ends, with anything
  // written there.
  if (!setupUninstalls(k.why) && writeWhereNone(b, ram, real)) {
    printf("%s; no rescue file can be made (%s), and no file was there: the battery RAM is written there\n",
           why.printed.c_str(), cannot.c_str());
    const std::string text = "This copy does not write " + shown(f, real) + " (" + keptWhy(k.why) +
                             "), and no rescue file can be made (" + cannot + ").\nAs there was no file at " +
                             shown(f, real) + ", your saved games were written there.";
    dropFailures(b);
    addNote(b, false, text.c_str());
    tellDuringPlay(b, text);
    b.titleNote.clear();
    return true;
  }
  // The step that keeps the play, while it can still be taken: not in the
  // words of the save at the end, after which there is none.
  if (!b.ending) why.keep = setupUninstalls(k.why) ? homeStep(f) : keepStep(f, real);
  return saveToRescue(b, ram, why);
}

}  // namespace sram
