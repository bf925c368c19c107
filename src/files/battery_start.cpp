// Loading the battery file at the start: what is found at its name, which
// rescue the game plays on from, and what the start tells of every rescue it
// does not play on from.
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

// What a battery file at real that could not be opened (why) is found to be.
static Found foundUnopened(Battery& b, const char* real, const char* why) {
  Folders& f = *b.folders;
  if (b.onDisk.present) {
    b.why = why;
    return Found::Refused;
  }
  if (!b.nameId.link) return Found::Nothing;
  // A link whose file is gone (moved, or on a disk that is not there):
  // the saved games may well be elsewhere. A folder that is there may be
  // the bare mount point of a disk that is away.
  const int err = folderProblem(f, real);
  b.awaits = err == 0 ? Awaits::File : Awaits::Folder;
  if (err == 0) return Found::LinkToNoFile;
  if (err == ENOENT || err == ENOTDIR) return Found::LinkToNoFolder;
  b.why = strerror(err);
  return Found::LinkUnreachable;
}

// Reads the battery file at real into the machine.
static Found readBatteryFile(Battery& b, Snes* snes, const char* real) {
  char why[128];
  std::vector<uint8_t> bytes;
  FILE* f = openRegularFileAt(baseFd(*b.folders), kBatteryName, why, sizeof why);
  if (b.onDisk.present) notePlace(b, real);
  if (!f) return foundUnopened(b, real, why);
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
    b.lastHeld = heldOf(b.fileBytes);
    return Found::Loaded;
  }
  return Found::Refused;
}

// What the start tells of what was found (before any rescue is looked at).
// A second copy (saves false) does not save at all while the other one
// runs: it is promised nothing of where its saves go.
static void tellFound(Battery& b, Found found, const char* real, bool saves) {
  Folders& f = *b.folders;
  const std::string path = shown(f, kBatteryName), target = shown(f, real);
  switch (found) {
    case Found::Refused: {
      b.refused = true;
      printf("%s: %s; the file is not used and is kept\n", path.c_str(), b.why.c_str());
      char bad[1320];
      const std::string aside =
          asideName(f, real, false, bad, sizeof bad) ? "moves it to " + shown(f, bad) : "moves it aside";
      b.startNote = "Your saved games in " + path + " could not be loaded (" + b.why +
                    ").\nThe game starts without them. The file is kept" +
                    (saves ? ": the first save " + aside + " and writes a new " + shown(f, real) + "." : ".");
      break;
    }
    case Found::LinkToNoFolder:
      // Not a file that is yet to be made: the disk it is on is not there.
      printf("%s: a link to %s, whose folder is not there; no battery RAM is loaded\n", path.c_str(), target.c_str());
      b.startNote =
          path + " is a link to " + target +
          ", in a folder that is not there (a disk that is not mounted?): the game starts without saved games." +
          (saves ? std::string("\n") + savesMeanwhile(f, "that folder is not there") : "");
      break;
    case Found::LinkUnreachable:
      printf("%s: a link to %s, in a folder this user cannot reach (%s); no battery RAM is loaded\n", path.c_str(),
             target.c_str(), b.why.c_str());
      b.startNote = path + " is a link to " + target + ", in a folder this user cannot reach (" + b.why +
                    "): the game starts without saved games." +
                    (saves ? std::string("\n") + savesMeanwhile(f, "that folder cannot be reached") : "");
      break;
    case Found::NoFile: {
      // Renaming it would move a folder (or a device) that may not even be
      // the game's: it is left as it is, and the saves go elsewhere.
      b.blocked = true;
      printf("%s: %s; the battery RAM is not loaded, and nothing there is renamed or written\n", path.c_str(),
             b.why.c_str());
      // Another user's file (or link) there holds none of the player's saved
      // games: the game does not play from it, and says only that.
      const bool others = !b.foreign && !othersAt(f, real).empty();
      b.startNote = (others ? path + " is " + b.why + ": the game starts without saved games"
                            : "Your saved games could not be loaded: " + path + " is " + b.why) +
                    ".\nThe game plays, but it cannot save there; nothing there is renamed or replaced." +
                    (saves ? std::string(" ").append(savesMeanwhile(f, blockedWhile(b, real))) : std::string());
      break;
    }
    case Found::LinkToNoFile:
      printf("%s: a link to %s, where there is no file; no battery RAM is loaded\n", path.c_str(), target.c_str());
      // Its folder may be a disk's mount point, left bare while the disk is
      // away: a file made there would be hidden once the disk is back.
      b.startNote =
          path + " is a link to " + target + ", where there is no file: the game starts without saved games." +
          (saves ? "\n" +
                       savesMeanwhile(f, "no file is there (a disk that is not mounted, its mount point left bare?)") +
                       " Once " + target + " is there again, the game writes them to it, keeping what it holds then "
                       "aside."
                 : "");
      break;
    case Found::Nothing:
    case Found::Loaded: break;
  }
}

// The older file beside a battery file that is not there holds what the
// rescue's record says the battery file held: a file of the player's, of that
// size and CRC-32.
static bool olderHoldsRecorded(Folders& f, const RescueRecord& r) {
  const std::string older = olderName(kBatteryName, 1);
  struct stat st;
  std::vector<uint8_t> bytes;
  char why[128];
  return r.held && baseFd(f) >= 0 && ownRegularAt(baseFd(f), older.c_str(), &st) && (size_t)st.st_size == r.heldSize &&
         readSmallFile(baseFd(f), older.c_str(), kBatteryMax, &bytes, why, sizeof why) &&
         crc32(bytes.data(), bytes.size()) == r.heldCrc;
}

// The rescue's record says the battery file held the rescue's own saves.
static bool takenBack(const FoundRescue& r) {
  return r.problem.empty() && !r.bytes.empty() && r.record.held && r.bytes.size() == r.record.heldSize &&
         crc32(r.bytes.data(), r.bytes.size()) == r.record.heldCrc;
}

// What the start weighs, the battery file at real being there (present) and
// loaded (usable), for a cartridge RAM of ramSize bytes.
static SramStartLook lookAt(Folders& f, const FoundRescue& rescue, size_t ramSize, bool present, bool usable,
                            bool foreign, const char* real) {
  SramStartLook l{};
  l.rescueFound = rescue.found;
  l.rescueUsable = rescue.problem.empty() && rescue.bytes.size() == ramSize;
  l.notOurs = foreign;
  l.filePresent = present;
  l.fileUsable = usable;
  std::vector<uint8_t> bytes;
  char why[128];
  const bool read = l.filePresent && readSmallFile(baseFd(f), real, kBatteryMax, &bytes, why, sizeof why);
  l.sameBytes = read && bytes == rescue.bytes;
  l.fileAsRecorded = read && rescue.record.held && bytes.size() == rescue.record.heldSize &&
                     crc32(bytes.data(), bytes.size()) == rescue.record.heldCrc;
  l.recordHeld = rescue.record.held;
  l.rescueTakenBack = l.rescueUsable && takenBack(rescue);
  struct stat name;
  l.nothingThere =
      baseFd(f) >= 0 && fstatat(baseFd(f), kBatteryName, &name, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
  l.olderAsRecorded = l.nothingThere && olderHoldsRecorded(f, rescue.record);
  struct stat st;
  l.fileWrittenLater = fstatat(baseFd(f), real, &st, 0) == 0 &&
                       (st.st_mtim.tv_sec > rescue.written.tv_sec ||
                        (st.st_mtim.tv_sec == rescue.written.tv_sec && st.st_mtim.tv_nsec > rescue.written.tv_nsec));
  const bool link = baseFd(f) >= 0 && fstatat(baseFd(f), kBatteryName, &name, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(name.st_mode);
  l.fileCameBack = read && !bytes.empty() && !rescue.record.held && link && !l.fileWrittenLater &&
                   rescue.record.battery == printable(batteryFor(f, real).c_str());
  return l;
}

static SramStartLook lookAtStart(const Battery& b, Snes* snes, const FoundRescue& rescue, Found found, const char* real) {
  Folders& f = *b.folders;
  return lookAt(f, rescue, (size_t)snes_saveBattery(snes, nullptr), found == Found::Loaded || found == Found::Refused,
                found == Found::Loaded, b.foreign, real);
}

// A rescue whose record names this folder by a path that leads here: the
// start weighs it against the battery file (which tells whether it is of
// this very folder, sramPlanStart).
static bool namesThisFolder(const FoundRescue& r) {
  return r.of == RescueOf::ThisFolder || r.of == RescueOf::NotAsRecorded;
}

// The newest rescue of this folder's, by the one rule.
static FoundRescue newestOfThisFolder(const std::vector<FoundRescue>& all) {
  for (const FoundRescue& r : all)
    if (namesThisFolder(r)) return r;
  return FoundRescue{};
}

std::string startsRescuePath(Folders& f, std::string* why) {
  // Before the machine is made: a battery file that holds a save is of the
  // cartridge RAM's size, and so is a rescue the start plays on from. The
  // battery file is read only where a rescue names this folder: whether it
  // is of this very folder hangs on what the file holds.
  std::string real;
  std::vector<uint8_t> bytes;
  FoundRescue newest = newestOfThisFolder(findRescues(f, rescueOwnerNow(f, &real, nullptr)));
  if (newest.found) newest = newestOfThisFolder(findRescues(f, rescueOwnerNow(f, &real, &bytes)));
  struct stat st;
  const bool present = fstatat(baseFd(f), real.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
  const bool usable = !bytes.empty() && bytes.size() == newest.bytes.size();
  if (newest.found && !newest.bytes.empty() &&
      sramPlanStart(lookAt(f, newest, newest.bytes.size(), present, usable, folderNotOurs(f), real.c_str())).from ==
          SramStartFrom::TheRescue) {
    why->clear();
    return newest.path;
  }
  return nextRescuePath(f, why);
}

// The rescue stands in while the battery file cannot be written at all (its
// name holds no file, or leads into a folder that is not there or cannot be
// reached): the saves go on to it, and the first save that finds the battery
// file's place ends it. False when the file is there (loaded or not).
static bool tellStandsInMeanwhile(Folders& f, Battery& b, const FoundRescue& found, Found was, bool saves,
                                  const char* real) {
  const std::string rescueShown = printable(found.path.c_str()), path = shown(f, kBatteryName), file = shown(f, real);
  if (was == Found::NoFile) {
    // Nothing there is written while it is no file.
    const std::string blocked = blockedWhile(b, real);
    printf("%s: saved games of this folder while %s; the game plays on from them\n", rescueShown.c_str(),
           blocked.c_str());
    b.rescueTold = found.path;
    b.startNote = path + " is " + b.why + ", so your saved games are kept in " + rescueShown +
                  ", by an earlier session.\nThe game plays on from them" +
                  (saves ? " and saves there while " + blocked + "; nothing there is renamed or replaced."
                         : ".");
    return true;
  }
  if (was != Found::LinkToNoFolder && was != Found::LinkUnreachable && was != Found::LinkToNoFile) return false;
  // Nothing to write to until that folder (or that file, on a disk whose
  // mount point is left bare) is back; what the file held is what the
  // rescue's record says.
  b.lastHeld = {found.record.held, found.record.heldSize, found.record.heldCrc};
  const bool gone = was == Found::LinkToNoFolder, noFile = was == Found::LinkToNoFile;
  printf("%s: saved games of this folder while %s %s; the game plays on from them\n", rescueShown.c_str(),
         file.c_str(), gone ? "is not there" : noFile ? "is not there (its folder is)" : "cannot be reached");
  b.rescueTold = found.path;
  const std::string until = gone     ? ", and saves there until that folder is back."
                            : noFile ? ", and saves there until " + file + " is there again."
                                     : ", and saves there until it can be reached.";
  b.startNote = path + " is a link to " + file +
                (gone     ? ", in a folder that is not there (a disk that is not mounted?)"
                 : noFile ? ", where there is no file (a disk that is not mounted, its mount point left bare?)"
                          : ", in a folder this user cannot reach (" + b.why + ")") +
                ".\nThe game plays on from your saved games in " + rescueShown + ", kept there by an earlier session" +
                (saves ? until : ".");
  return true;
}

// What is known of the battery file beside a rescue played on from, for the
// box and for the log: its bytes say more than its time.
static std::pair<std::string, std::string> besideRescue(Folders& f, const Battery& b, Found was,
                                                        const SramStartLook& look, const std::string& file) {
  if (was == Found::Refused) return {"; " + file + " cannot be used (" + b.why + ")", ", beside the unusable " + file};
  if (was == Found::Loaded && look.sameBytes) return {"; " + file + " holds the same saved games", ", the same as " + file};
  if (was == Found::Loaded) return {"; they are newer than " + file, ", newer than " + file};
  if (look.olderAsRecorded) {
    const std::string older = shown(f, olderName(kBatteryName, 1).c_str());
    return {"; " + file + " is not there, as a start of the game kept it as " + older +
                " to write them in its place, and was cut off before it did",
            ", whose battery file a start cut off kept as " + older};
  }
  return {"", ""};
}

// The game plays on from the rescue an earlier session left: it is the
// battery RAM now, the file the saves go to while the battery file cannot
// take them, and (for a user who may write the folder) what the first look
// writes to the battery file.
// saves is false for a second copy, which does not save while the other
// copy runs: it is promised nothing of where its saves go.
static void playFromRescue(Battery& b, Snes* snes, const FoundRescue& found, const SramStartPlan& plan, Found was,
                           const SramStartLook& look, bool saves, const char* real) {
  Folders& f = *b.folders;
  snes_loadBattery(snes, found.bytes.data(), (int)found.bytes.size());
  b.written = found.bytes;
  b.rescue = {found.path, found.name, found.id, recordText(found.record)};
  b.titleNote = "saved games kept in " + printable(found.path.c_str());
  const std::string rescueShown = printable(found.path.c_str()), file = shown(f, real);
  if (b.foreign) {
    printf("%s: this user's saved games of this folder; the game plays on from them\n", rescueShown.c_str());
    b.rescueTold = found.path;
    b.startNote = notOursSentence(f) + ", so it keeps your saved games in a file of your own, " + rescueShown +
                      ".\nThe game plays on from them, and saves there; the saved games in " + file +
                      " stay as they are.";
    return;
  }
  if (tellStandsInMeanwhile(f, b, found, was, saves, real)) return;
  const auto [beside, besideLog] = besideRescue(f, b, was, look, file);
  printf("%s: saved games of this folder%s; the game plays on from them\n", rescueShown.c_str(), besideLog.c_str());
  b.carry = true;
  b.olderAside = plan.fileAside && was == Found::Loaded;
  std::string aside;
  char name[1320];
  if ((b.olderAside || b.refused) && asideName(f, real, !b.refused, name, sizeof name))
    aside = ", keeping the " + std::string(b.refused ? "unusable " : "older ") + file + " as " + shown(f, name);
  const std::string kept = "Your saved games in " + rescueShown + " were kept there by an earlier session, as " + file +
                           " could not be written then" + beside + ".\n";
  if (!saves) {
    b.startNote = kept + "The game plays on from them.";
    return;
  }
  if (folderReadOnly(f)) {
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
static void addStartNote(Battery& b, const std::string& text) {
  b.startNote = b.startNote.empty() ? text : b.startNote + "\n\n" + text;
}

// Where this user's saves of the game belong, as the player finds it, by
// its whole path: the battery file, or for a user who may not write the
// game's folder, that user's own rescue file ("" while none can be made).
static std::string ownSavePlace(const Battery& b, const char* real) {
  Folders& f = *b.folders;
  if (!b.foreign) return real[0] == '/' ? std::string(real) : folderNow(f) + real;
  return b.rescue.path.empty() ? b.rescueTold : b.rescue.path;
}

// What the player does, once the game has ended, to play on from the saved
// games at path (a whole path) after all and lose nothing. "" when this
// user's saves have no place.
static std::string playOnFromAdvice(const Battery& b, const char* real, const std::string& path) {
  const std::string own = ownSavePlace(b, real);
  if (own.empty()) return "";
  return playOnStep(own, path);
}

// Why the saves in a rescue cannot be played on from at all ("" when they
// can): unreadable, or not of the cartridge RAM's size.
static std::string unusableWhy(const FoundRescue& r, size_t ramSize) {
  if (!r.problem.empty()) return "they cannot be read (" + r.problem + ")";
  if (r.bytes.size() != ramSize)
    return "they are " + std::to_string(r.bytes.size()) + " bytes, not the size of this game's battery RAM";
  return "";
}

// A rescue of this folder that is not played on from: kept as it is, and
// told with what to do to play on from it after all. One the game cannot use
// (unusable) is given no step: copied to the battery file, it would put a
// file the game cannot load in place of one it can.
static void tellRescueKept(Folders& f, Battery& b, const FoundRescue& rescue, const char* real, const std::string& why,
                           bool unusable = false) {
  const std::string rescueShown = printable(rescue.path.c_str()), file = shown(f, real);
  const std::string advice = unusable ? "" : playOnFromAdvice(b, real, rescue.path);
  printf("%s: not played on from, as %s; kept as it is\n", rescueShown.c_str(), why.c_str());
  addStartNote(b, "Your saved games in " + rescueShown + " were kept there by an earlier session" +
               (b.foreign ? std::string(" of yours") : ", as " + file + " could not be written then") +
               ". The game does not play on from them, as " + why + ".\nThey are kept as they are" +
               (unusable ? "; the game cannot play on from them."
                         : advice.empty() ? "." : ": to play on from them, " + advice + "."));
}

// A rescue whose record names this folder by its path, beside a battery file
// that does not hold what that one held: why it is not played on from.
static std::string notAsRecordedWhy(Folders& f, const FoundRescue& r, const char* real) {
  std::string folder = r.record.folder;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return shown(f, real) + " does not hold what the battery file of " + folder + " held when they were kept: it was " +
         "changed since, or this is another folder at that path (a disk mounted there, or a new copy of the game " +
         "where one was moved away)";
}

// Why the game started from the folder a record names would not play on
// from its rescue: no copy of the game played there (no lock file, no battery
// file), or its battery file does not hold what the record says. "" when it
// would.
static std::string whatIsThere(const RescueRecord& r) {
  std::string folder = r.folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  struct stat st;
  const bool lockThere = lstat((folder + kLockName).c_str(), &st) == 0;
  const bool nameThere = lstat((folder + kBatteryName).c_str(), &st) == 0;
  const bool fileThere = lstat(r.battery.c_str(), &st) == 0;
  if (!lockThere && !nameThere && !fileThere)
    return "holds no copy of the game that played there (no lock file, no battery file)";
  // What it holds cannot be told (not there: a disk that is not mounted,
  // unreadable): the game there weighs it.
  std::vector<uint8_t> bytes;
  char why[128];
  if (!fileThere || !readSmallFile(AT_FDCWD, r.battery.c_str(), kBatteryMax, &bytes, why, sizeof why)) return "";
  const bool held = !bytes.empty();
  if (held == r.held && (!held || (bytes.size() == r.heldSize && crc32(bytes.data(), bytes.size()) == r.heldCrc)))
    return "";
  return "holds a battery file that is not the one they were kept beside (it does not hold what that one held)";
}

// A rescue whose record names another folder: that folder's start plays on
// from it. Where that folder is gone, or out of this user's reach, it may be
// this folder's all the same (the folder moved here, its file as it was), or
// another's (this folder a copy of it): never played on from, and named with
// the step that plays on from it here.
static void tellOtherFoldersRescue(Folders& f, Battery& b, const FoundRescue& r, const char* real) {
  const std::string path = printable(r.path.c_str());
  std::string folder = r.record.folder;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string kept = "Your home folder holds saved games in " + path +
                           ", kept there by an earlier session of the game's folder " + folder;
  const int err = r.folderProblem;
  const std::string advice = playOnFromAdvice(b, real, r.path);
  const std::string step = advice.empty() ? "." : ": to play on from them here, " + advice + ".";
  if (err == 0) {
    // Only where a copy of the game played from that folder, beside the
    // battery file the record says, does one play on from them there.
    const std::string there = whatIsThere(r.record);
    if (!there.empty()) {
      printf("%s: saved games of the folder %s, which %s; not played on from, and kept\n", path.c_str(),
             folder.c_str(), there.c_str());
      addStartNote(b, kept + ", which " + there + ". The game does not play on from them, and keeps them as they are" +
                   step);
      return;
    }
    printf("%s: saved games of the folder %s; not played on from here, and kept\n", path.c_str(), folder.c_str());
    addStartNote(b, kept + ". The game started from that folder plays on from them; this one keeps them as they are.");
    return;
  }
  if (err != ENOENT && err != ENOTDIR) {
    printf("%s: saved games of the folder %s, which this user cannot reach (%s); not played on from, and kept\n",
           path.c_str(), folder.c_str(), strerror(err));
    addStartNote(b, kept + ", which this user cannot reach now (" + strerror(err) + "). The game started from that "
                 "folder plays on from them; this one does not, and keeps them as they are" + step);
    return;
  }
  if (r.of == RescueOf::CouldBeOther) {
    printf("%s: saved games of the folder %s, which is not there, and %s holds what its battery file held then; not "
           "played on from, as they may be that folder's, and kept\n",
           path.c_str(), folder.c_str(), shown(f, real).c_str());
    addStartNote(b, kept + ", which is not there now, and " + shown(f, real) + " holds what that folder's battery file "
                 "held when they were kept: this folder may be that one moved here, or a copy of it. The game does "
                 "not play on from them, as they may be that folder's, and keeps them as they are" + step);
    return;
  }
  printf("%s: saved games of the folder %s, which is not there; not played on from, and kept\n", path.c_str(),
         folder.c_str());
  addStartNote(b, kept + ", which is not there any more. The game does not play on from them, and keeps them as "
               "they are" + step);
}

// A rescue without a record of the folder it stands in for (an earlier
// version kept none, and a save cut off before its record was written left
// none): never played on from (it may be another folder's), never removed,
// and named at each start, with what to do to play on from it when it is of
// the size of this game's battery RAM.
static void tellUnrecordedRescue(const Battery& b, const FoundRescue& r, const char* real, size_t ramSize,
                                 std::vector<UnrecordedRescue>* unrecorded) {
  if (ramSize == 0) return;
  const std::string path = printable(r.path.c_str());
  const std::string kept =
      r.recordProblem.empty()
          ? "Your home folder holds saved games in " + path +
                " that were kept there with no record of the game's folder they are of (by an earlier version of "
                "Quillmoor 3, or by a save cut off before its record was written)."
          : "Your home folder holds saved games in " + path + " with no record of the game's folder they are of: " +
                r.recordProblem + ", which the game never writes.";
  if (!r.problem.empty() || r.bytes.size() != ramSize) {
    const std::string why = !r.problem.empty() ? "they cannot be read (" + r.problem + ")"
                                               : "they are " + std::to_string(r.bytes.size()) +
                                                     " bytes, not the size of this game's battery RAM";
    printf("%s: saved games with no record of the folder they are of, and %s; kept\n", path.c_str(), why.c_str());
    unrecorded->push_back({kept + " The game cannot play on from them, as " + why + ", and keeps them as they are.",
                           false});
    return;
  }
  const std::string advice = playOnFromAdvice(b, real, r.path);
  printf("%s: saved games with no record of the folder they are of; not played on from, and kept\n", path.c_str());
  unrecorded->push_back({kept + " The game does not play on from them, and keeps them as they are." +
                             (advice.empty() ? "" : "\nIf they are this folder's, " + advice + " to play on from them."),
                         true});
}

// The game's folder is read-only now (and no rescue of it is played on
// from): where this session's saves go.
static void tellReadOnly(Battery& b, const char* real) {
  Folders& f = *b.folders;
  std::string folder = printable(folderNow(f).c_str());
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  printf("%s: read-only; the battery RAM is kept in the home folder while it is so\n", folder.c_str());
  std::string cannot;
  b.rescueTold = nextRescuePath(f, &cannot);
  addStartNote(b, "The game's folder " + folder + " is read-only now, so the game cannot save to " + shown(f, real) +
               ". " + savesMeanwhile(f, "it is read-only"));
}

// A user who may not write the folder and has no saves of it yet: told
// where this play is kept.
static void tellNotOurs(Battery& b, Found found) {
  Folders& f = *b.folders;
  const std::string file = shown(f, b.realAtStart.c_str());
  std::string cannot;
  const std::string to = nextRescuePath(f, &cannot);
  printf("%s: %s; the battery RAM is kept in the home folder\n", printable(folderNow(f).c_str()).c_str(),
         notOursForLog(f).c_str());
  if (to.empty()) {
    b.startNote = notOursSentence(f) + ", and " +
                      (homeFolder().empty() ? std::string("no home folder is known to keep your saved games in")
                                            : "the home folder " + printable(homeNow(f).c_str()) +
                                                  " cannot keep your saved games (" + cannot + ")") +
                      ".\nThe game plays, but it does not save." +
                      (homeFolder().empty() ? std::string() : " " + homeStep(f));
    return;
  }
  b.rescueTold = to;
  b.startNote = notOursSentence(f) + ", so it keeps your saved games in a file of your own, " + printable(to.c_str()) +
                    ".\nThe game starts " +
                    (found == Found::Loaded ? "from the saved games in " + file : std::string("without saved games")) +
                    "; from your next start on, it plays on from yours. The saved games in " + file +
                    " stay as they are.";
}

// What is at the battery file's name as the start finds it, loaded into the
// machine when it is a save; real receives the file it leads to (relative to
// the folder held). Saved games that are there but cannot be loaded are told
// when the game starts, not only in the box at its end, after a session
// without saves.
static Found findBatteryFile(Battery& b, Snes* snes, char* real, size_t realSize) {
  Folders& f = *b.folders;
  // The folder held since the start; one that could not be held (as root, a
  // link on the way that another user could have put there) is not used.
  const int dir = baseFd(f);
  b.nameId = fileIdAt(dir, kBatteryName, AT_SYMLINK_NOFOLLOW);
  if (dir < 0) {
    snprintf(real, realSize, "%s", kBatteryName);
    b.why = std::string("in a folder that cannot be used (") + std::string(baseProblem(f)).substr(0, 150) + ")";
    return Found::NoFile;
  }
  if (!resolveLinksAt(dir, kBatteryName, real, realSize)) {
    snprintf(real, realSize, "%s", kBatteryName);
    b.why = linkProblem(errno);
    return Found::NoFile;
  }
  b.why = noFileAt(b, real);
  if (!b.why.empty()) return Found::NoFile;
  b.onDisk = fileIdAt(dir, real, 0);
  return readBatteryFile(b, snes, real);
}

// A rescue whose saves the battery file took already, which the save that
// wrote them there could not remove: removed now with its record. Where it
// still cannot be, it is named with no step: its play is the file's, or
// older than what the file holds since.
static void finishTakeBack(Battery& b, const FoundRescue& r, const char* real) {
  Folders& f = *b.folders;
  const std::string path = printable(r.path.c_str()), file = shown(f, real);
  const int err = removeTakenBack(f, r);
  if (err == 0) {
    printf("%s: its saved games were written to %s already; removed, with its record\n", path.c_str(), file.c_str());
    return;
  }
  printf("%s: its saved games were written to %s already; it cannot be removed (%s), and is kept\n", path.c_str(),
         file.c_str(), strerror(err));
  addStartNote(b, "Your saved games in " + path + " were written to " + file + " by an earlier session, which could "
               "not remove " + path + " then, nor can this start (" + strerror(err) + "). The game plays from " +
               file + ", which holds them or what was saved there since: " + path + " holds nothing more, and can "
               "be removed with " + printable(recordName(r.path).c_str()) + ".");
}

// Every rescue the start does not play on from is named, so that none is
// left unsaid: this folder's (the newest one kept, the older ones, those the
// game cannot use), and every other one of this user's.
static void tellRescuesKept(Battery& b, const std::vector<FoundRescue>& all, const std::vector<FoundRescue>& ours,
                            const SramStartPlan& plan, const char* real, size_t ramSize,
                            std::vector<UnrecordedRescue>* unrecorded) {
  Folders& f = *b.folders;
  const FoundRescue& newest = ours.empty() ? FoundRescue{} : ours[0];
  if (newest.found && !unusableWhy(newest, ramSize).empty())
    tellRescueKept(f, b, newest, real, unusableWhy(newest, ramSize), true);
  if (plan.rescueOlderKept) tellRescueKept(f, b, newest, real, shown(f, real) + " was changed since");
  if (plan.rescueNotAsRecorded) tellRescueKept(f, b, newest, real, notAsRecordedWhy(f, newest, real));
  if (plan.rescueTakenBack) finishTakeBack(b, newest, real);
  for (size_t i = 1; i < ours.size(); i++) {
    if (!b.foreign && takenBack(ours[i])) {
      finishTakeBack(b, ours[i], real);
      continue;
    }
    const std::string unusable = unusableWhy(ours[i], ramSize);
    tellRescueKept(f, b, ours[i], real,
                   unusable.empty() ? "they are older than those in " + printable(newest.path.c_str()) : unusable,
                   !unusable.empty());
  }
  for (const FoundRescue& r : all) {
    switch (r.of) {
      case RescueOf::OtherFolder:
      case RescueOf::CouldBeOther: tellOtherFoldersRescue(f, b, r, real); break;
      case RescueOf::NoRecord: tellUnrecordedRescue(b, r, real, ramSize, unrecorded); break;
      case RescueOf::NotYet: removeUnwrittenRescue(f, r); break;
      case RescueOf::ThisFolder:
      case RescueOf::NotAsRecorded: break;  // told above
    }
  }
}

// Saved games an earlier session set aside rather than write over (the
// battery file held other saves than it had read there: another copy's, or
// another program's) are named at each start with the step that plays on
// from them, while they are of this game's size and not what the game plays
// from now. Only the player's own files at the names the game gives them.
static void tellSetAsideSaves(Battery& b, const char* real, size_t ramSize) {
  Folders& f = *b.folders;
  if (b.foreign || ramSize == 0 || baseFd(f) < 0) return;
  const std::string file = shown(f, real);
  for (int i = 1; i <= ASIDE_NAMES_MAX; i++) {
    const std::string name = std::string(real) + ASIDE_SUFFIX + (i == 1 ? std::string() : std::to_string(i));
    struct stat st;
    std::vector<uint8_t> bytes;
    char why[128];
    if (!ownRegularAt(baseFd(f), name.c_str(), &st) || (size_t)st.st_size != ramSize ||
        !readSmallFile(baseFd(f), name.c_str(), kBatteryMax, &bytes, why, sizeof why) || bytes == b.written)
      continue;
    const std::string bad = shown(f, name.c_str()),
                      advice = playOnFromAdvice(b, real, name[0] == '/' ? name : folderNow(f) + name);
    printf("%s: saved games set aside by an earlier session; not played on from, and kept\n", bad.c_str());
    addStartNote(b, "Your saved games in " + bad + " were set aside by an earlier session rather than written over: " +
                        file + " held them in place of those the game had read there, or could not be read then. "
                        "The game does not play on from them, and keeps them as they are" +
                        (advice.empty() ? "." : ": to play on from them, " + advice + "."));
  }
}

void loadBattery(Battery& b, const Lock& k, Snes* snes) {
  Folders& f = *b.folders;
  const FileStepHook after = b.afterFileStep;
  Folders* const folders = b.folders;
  b = Battery{};
  b.afterFileStep = after;
  b.folders = folders;
  b.foreign = folderNotOurs(f);
  char real[1300];
  const Found found = findBatteryFile(b, snes, real, sizeof real);
  b.realAtStart = real;
  tellFound(b, found, real, !k.shared);
  // The newest rescue of this battery file is weighed against it; every
  // other one is kept as it is and told.
  b.rescuesFor = rescueOwner(batteryFor(f, found == Found::NoFile ? kBatteryName : real),
                             found == Found::Loaded ? &b.fileBytes : nullptr, found == Found::Nothing);
  const std::vector<FoundRescue> all = findRescues(f, b.rescuesFor);
  std::vector<FoundRescue> ours;
  for (const FoundRescue& r : all)
    if (namesThisFolder(r)) {
      ours.push_back(r);
      b.rescuesAtStart.push_back(r.id);
    }
  const FoundRescue newest = newestOfThisFolder(all);
  const SramStartLook look = lookAtStart(b, snes, newest, found, real);
  const SramStartPlan plan = sramPlanStart(look);
  if (plan.from == SramStartFrom::TheRescue)
    playFromRescue(b, snes, newest, plan, found, look, !k.shared, real);
  else if (b.foreign) tellNotOurs(b, found);
  else if (found != Found::NoFile && !k.shared && folderReadOnly(f)) tellReadOnly(b, real);
  std::vector<UnrecordedRescue> unrecorded;
  tellRescuesKept(b, all, ours, plan, real, (size_t)snes_saveBattery(snes, nullptr), &unrecorded);
  if (found != Found::NoFile) tellSetAsideSaves(b, real, (size_t)snes_saveBattery(snes, nullptr));
  // Files that may not be this folder's at all come last, and many of them
  // in one paragraph: what this start did and what to do first stay on top.
  if (const std::string note = unrecordedRescuesNote(f, unrecorded, ownSavePlace(b, real)); !note.empty())
    addStartNote(b, note);
}

}  // namespace sram
