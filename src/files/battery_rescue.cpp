// The home folder and the rescue files in it: their names, the records
// beside them, finding those of an earlier session, and writing one while
// the battery file cannot be written.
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
#include "romfile.h"
#include "snes.h"

namespace sram {

// ---------------------------------------------------------------- the home folder

// Whether the home folder can take a rescue file of bytes now: it is there
// (not a link to nowhere), it may be written, and it has room. "" when so,
// else why not.
static std::string homeRefuses(Folders& f, size_t bytes) {
  const int home = homeFd(f);
  if (home < 0) return homeProblem(f);
  if (faccessat(home, ".", W_OK, AT_EACCESS) != 0) return strerror(errno);
  struct statvfs fs;
  int probe = openat(home, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool told = probe >= 0 && fstatvfs(probe, &fs) == 0;
  if (probe >= 0) close(probe);
  if (!told) return "";
  if (fs.f_flag & ST_RDONLY) return strerror(EROFS);
  const unsigned long long room =
      (unsigned long long)(geteuid() == 0 ? fs.f_bfree : fs.f_bavail) * (unsigned long long)fs.f_frsize;
  // Room for the file and its temporary copy, side by side.
  if (room < 2ull * bytes + 4096 || (fs.f_files && (geteuid() == 0 ? fs.f_ffree : fs.f_favail) < 2))
    return strerror(ENOSPC);
  return "";
}

// ---------------------------------------------------------------- rescue files

// Nothing at all is at name: a rescue takes a name only where its record's
// name is free too, so that neither ever goes in place of what is there.
static bool nameFree(int dir, const std::string& name) {
  struct stat st;
  return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

std::string rescueName(int i) {
  return std::string(RESCUE_STEM) + (i == 1 ? "" : std::to_string(i)) + ".srm";
}

// Beside each rescue file, a few lines of text that say what it stands in
// for: the game's folder, the battery file (both by their whole paths, with
// their control characters escaped), and what that file held when the game
// last read or wrote it (its size and CRC-32, or "nothing"). The rescue file
// itself holds the battery RAM only, as the battery file does.
std::string recordName(const std::string& rescue) { return rescue + RESCUE_RECORD_SUFFIX; }

const char* const kRecordHead = RESCUE_RECORD_HEAD;
// The record's second line: the folder's key, a blank, its path.
static std::string recordFolderKey() { return std::string(RESCUE_RECORD_FOLDER) + " "; }

std::string recordText(const RescueRecord& r) {
  char held[64] = "nothing";
  if (r.held) snprintf(held, sizeof held, "%zu bytes, CRC-32 %08x", r.heldSize, (unsigned)r.heldCrc);
  return std::string(kRecordHead) + "\n" + recordFolderKey() + r.folder + "\nbattery file: " + r.battery + "\nwhich held: " + held +
         "\n";
}

static bool parseRecord(const std::string& text, RescueRecord* r) {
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
static bool rescueStillOurs(const Battery& b) {
  Folders& f = *b.folders;
  if (homeFd(f) < 0 || b.rescue.name.empty()) return false;
  FileId now = fileIdAt(homeFd(f), b.rescue.name.c_str(), AT_SYMLINK_NOFOLLOW);
  return now.present && now.regular && sameFile(now, b.rescue.id);
}

// What the rescue stands in for: the battery file (by its whole path), and
// what it holds now (another copy may have saved there meanwhile); where
// that cannot be looked at (the folder gone, the file unreadable, its place
// away), what the game last read or wrote there, whatever became of it
// since. A start weighs the battery file against it: the same, and the
// rescue is the newer play of this very folder; another, and the file was
// saved after the rescue's last write, or is another folder's at the same
// path.
static RescueRecord recordFor(const Battery& b, const std::string& battery) {
  Folders& f = *b.folders;
  RescueRecord r{printable(f.base), printable(battery.c_str()), b.lastHeld.save, b.lastHeld.size, b.lastHeld.crc};
  // What is at the path now is another disk's, or a bare mount point's.
  if (folderGone(f) || b.away) return r;
  std::vector<uint8_t> bytes;
  const RescueOwner now = rescueOwnerNow(f, nullptr, &bytes);
  if (now.looked) {
    r.held = now.held;
    r.heldSize = now.heldSize;
    r.heldCrc = now.heldCrc;
  }
  return r;
}

// After a write of the saves to the rescue: its record says what the battery
// file holds now, so that a save of another copy's before this write is not
// taken for a newer play. Written after the saves: cut off between the two,
// the record says less than it could (the rescue is then named at the next
// start, with the step that plays on from it), never more.
// Only the player's own record is written over (or a name that is free by
// now): another user's file put at its name meanwhile stays as it is.
static void refreshRecord(Folders& f, Rescue& r, const std::string& text, FileStepHook after) {
  if (text == r.record) return;
  const std::string name = recordName(r.name);
  struct stat st;
  const bool ours = ownRegularAt(homeFd(f), name.c_str(), &st);
  if (!ours && !nameFree(homeFd(f), name)) return;
  if (ours ? writeFileAtomicNoFollow(homeFd(f), name.c_str(), text.data(), text.size(), after)
           : writeFileAtomicNew(homeFd(f), name.c_str(), text.data(), text.size(), after))
    r.record = text;
}

void rescueTakesFirst(Battery& b, const std::vector<uint8_t>& ram) {
  Folders& f = *b.folders;
  Rescue& r = b.rescue;
  if (r.name.empty() || ram == b.written || !rescueStillOurs(b)) return;
  if (writeFileAtomicNoFollow(homeFd(f), r.name.c_str(), ram.data(), ram.size(), b.afterFileStep))
    r.id = fileIdAt(homeFd(f), r.name.c_str(), AT_SYMLINK_NOFOLLOW);
}

// A rescue the battery file took the saves of, that could not be removed
// (err): it stays with its record, which from now on says that the battery
// file held the rescue's own saves, so that no later start takes it for a
// newer play than the file's (takenBack).
static void keepTakenBack(Battery& b, int err, const char* batteryShown) {
  Folders& f = *b.folders;
  Rescue& r = b.rescue;
  std::vector<uint8_t> bytes;
  char why[128];
  RescueRecord rec;
  if (!parseRecord(r.record, &rec)) rec = recordFor(b, b.rescuesFor.battery);
  if (readSmallFile(homeFd(f), r.name.c_str(), kBatteryMax, &bytes, why, sizeof why) && !bytes.empty()) {
    rec.held = true;
    rec.heldSize = bytes.size();
    rec.heldCrc = crc32(bytes.data(), bytes.size());
    r.record.clear();  // written again, whatever this copy wrote last
    refreshRecord(f, r, recordText(rec), b.afterFileStep);
  }
  printf("%s: written there again; %s could not be removed (%s), and is kept with its record, which says %s took "
         "its saves\n",
         batteryShown, printable(r.path.c_str()).c_str(), strerror(err), batteryShown);
}

// The battery file holds the rescue's saves now: the rescue file and its
// record go (only the file this copy knows: another put at its name stays).
// The rescue before its record, and the record only once the rescue is
// gone: one cut off between the two leaves a record of no rescue, which the
// next start removes (sramRemoveStaleRescues), never a rescue without its
// record.
void retireRescue(Battery& b, const char* batteryShown) {
  Folders& f = *b.folders;
  Rescue& r = b.rescue;
  if (r.name.empty()) return;
  if (!rescueStillOurs(b)) {
    printf("%s: written there again\n", batteryShown);
  } else if (unlinkat(homeFd(f), r.name.c_str(), 0) == 0) {
    afterFileStep(b.afterFileStep, "the rescue removed");
    removeOwnFileAt(homeFd(f), recordName(r.name).c_str());
    afterFileStep(b.afterFileStep, "the rescue's record removed");
    printf("%s: written there again; %s removed\n", batteryShown, printable(r.path.c_str()).c_str());
  } else {
    const int err = errno;
    afterFileStep(b.afterFileStep, "the rescue not removed");
    keepTakenBack(b, err, batteryShown);
  }
  std::erase_if(b.notes, [&b](const Note& n) { return !n.failure && n.text == b.rescueNote; });
  b.rescue = Rescue{};
  b.rescueTold.clear();
  b.titleNote.clear();
}

RescueOwner rescueOwnerNow(Folders& f, std::string* real, std::vector<uint8_t>* holds) {
  // The battery file as a start finds it: where its name leads, and what it
  // holds when that is a file.
  char to[1300], why[128];
  std::vector<uint8_t> bytes;
  const int dir = baseFd(f);
  struct stat st;
  // Another user's file in the player's folder is as good as none (noFileAt):
  // what it holds says nothing of the player's saves.
  const bool file = dir >= 0 && resolveLinksAt(dir, kBatteryName, to, sizeof to) && fstatat(dir, to, &st, 0) == 0 &&
                    S_ISREG(st.st_mode) && (folderNotOurs(f) || othersAt(f, to).empty());
  const bool read = file && holds && readSmallFile(dir, to, kBatteryMax, &bytes, why, sizeof why);
  // Nothing at the name: known to hold nothing.
  const bool none = holds && dir >= 0 && fstatat(dir, kBatteryName, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
  if (real) *real = file ? to : kBatteryName;
  if (holds) *holds = bytes;
  return rescueOwner(batteryFor(f, file ? to : kBatteryName), read && !bytes.empty() ? &bytes : nullptr, none);
}

RescueOwner rescueOwner(const std::string& battery, const std::vector<uint8_t>* holds, bool nothingThere) {
  RescueOwner o{battery};
  o.looked = nothingThere;
  if (holds && !holds->empty()) {
    o.held = o.looked = true;
    o.heldSize = holds->size();
    o.heldCrc = crc32(holds->data(), holds->size());
  }
  return o;
}

// Whether the path a record names (as printed: a name with control
// characters in it matches by its text alone) leads to what st is.
static bool leadsTo(const std::string& path, const struct stat& st) {
  struct stat there;
  return !path.empty() && stat(path.c_str(), &there) == 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino;
}

static std::string folderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Whether the battery file a record names is the battery file here by
// another path (a link on the way, "./" or "../"). A file of several names
// is so only in this same folder: a copy of the folder made with hard links
// (cp -al) holds the very file under its own name until either copy saves.
static bool sameBatteryFile(const std::string& recorded, const std::string& here) {
  struct stat a, b;
  if (recorded.empty() || stat(recorded.c_str(), &a) != 0 || stat(here.c_str(), &b) != 0 || a.st_dev != b.st_dev ||
      a.st_ino != b.st_ino)
    return false;
  if (a.st_nlink <= 1) return true;
  struct stat folder;
  return stat(folderPart(here).c_str(), &folder) == 0 && leadsTo(folderPart(recorded), folder) &&
         recorded.substr(recorded.rfind('/') + 1) == here.substr(here.rfind('/') + 1);
}

// A path leads here, but is this the place the rescue was made for? A disk
// mounted over the path, or a new copy of the game where one was moved away,
// is reached by the very same path. The battery file here tells: it holds
// what the record says that one held when the rescue was last written, or it
// is not the same file. A file that cannot be read or cannot be a save tells
// nothing, nor does a user's own rescue of another user's folder (their play,
// whatever the owner's file holds since).
static bool notAsRecorded(Folders& f, const RescueRecord& r, const RescueOwner& o) {
  if (!o.looked || folderNotOurs(f)) return false;
  if (r.held != o.held) return true;
  return r.held && (r.heldSize != o.heldSize || r.heldCrc != o.heldCrc);
}

// Whether a record's folder is this folder as it was called before the home
// folder holding both it and the rescue was renamed (mv h1 h1b): the path
// the record names ends with the same way down from a home as this folder's
// does from the home now, and the home that path then begins with is gone.
// The rescue moved with the folder: a copy of the folder made elsewhere has
// no rescue in this home, and a copy of the whole home has a rescue of its
// own. The battery file weighs it as it weighs a path that leads here.
static bool movedWithTheHome(Folders& f, const std::string& recorded) {
  const std::string home = printable(homeNow(f).c_str()), base = printable(f.base);
  if (home.size() < 2 || base.size() <= home.size() || base.compare(0, home.size(), home) != 0) return false;
  const std::string down = base.substr(home.size());
  if (recorded.size() <= down.size() || recorded.compare(recorded.size() - down.size(), down.size(), down) != 0) return false;
  const std::string homeThen = recorded.substr(0, recorded.size() - down.size());
  if (homeThen.empty() || homeThen[0] != '/' || homeThen.back() != '/' || homeThen == home) return false;
  const int err = sramPlaceProblem(homeThen);
  return err == ENOENT || err == ENOTDIR;
}

}  // namespace sram

using namespace sram;

int sramPlaceProblem(const std::string& path) {
  struct stat st;
  // A path that is not whole names no place: it would lead wherever the
  // game happens to be started from.
  if (path.empty() || path[0] != '/') return ENOENT;
  return stat(path.c_str(), &st) == 0 ? 0 : errno;
}

SramRescueOf sramRescueWhose(Folders& f, const SramRescueRecord* r, size_t bytes, const SramRescueHere& o) {
  if (bytes == 0) return RescueOf::NotYet;
  if (!r) return RescueOf::NoRecord;
  struct stat folder;
  const bool folderKnown = baseFd(f) >= 0 && fstat(baseFd(f), &folder) == 0;
  if (r->folder == printable(f.base) || (folderKnown && leadsTo(r->folder, folder)) ||
      (!r->battery.empty() && r->battery[0] == '/' &&
       (r->battery == printable(o.battery.c_str()) || sameBatteryFile(r->battery, o.battery))) ||
      movedWithTheHome(f, r->folder))
    return notAsRecorded(f, *r, o) ? RescueOf::NotAsRecorded : RescueOf::ThisFolder;
  // A folder this user may not reach is there for all this copy knows:
  // another folder's, whatever its file held.
  auto gone = [](const std::string& path) {
    const int err = sramPlaceProblem(path);
    return err == ENOENT || err == ENOTDIR;
  };
  if (gone(r->folder) && gone(r->battery) && r->held && o.held && r->heldSize == o.heldSize &&
      r->heldCrc == o.heldCrc)
    return RescueOf::CouldBeOther;
  return RescueOf::OtherFolder;
}

// The rescue file at name in the home folder, a file of this user's (st),
// with its record and whose it is.
static FoundRescue rescueAt(Folders& f, int home, const std::string& name, const struct stat& st,
                            const RescueOwner& owner) {
  char why[128];
  std::vector<uint8_t> text;
  FoundRescue r;
  r.found = true;
  r.name = name;
  r.path = homeNow(f) + name;
  r.written = st.st_mtim;
  r.id = fileIdAt(home, name.c_str(), AT_SYMLINK_NOFOLLOW);
  // A record counts only as a file of this user's: a link or another
  // user's file at its name says nothing of whose the saves are.
  struct stat recordSt;
  bool recorded = ownRegularAt(home, recordName(name).c_str(), &recordSt) &&
                  readSmallFile(home, recordName(name).c_str(), 8192, &text, why, sizeof why) &&
                  parseRecord(std::string(text.begin(), text.end()), &r.record);
  // The game writes whole paths: a folder that is not one leads wherever
  // the game happens to be started from, which says nothing of whose the
  // saves are (a battery file that is not one is never matched).
  if (recorded && (r.record.folder.empty() || r.record.folder[0] != '/')) {
    r.recordProblem = "its record names the folder " + r.record.folder + ", not a whole path";
    recorded = false;
  }
  r.of = sramRescueWhose(f, recorded ? &r.record : nullptr, (size_t)st.st_size, owner);
  if (r.of == RescueOf::NotYet && recorded) r.recordOf = sramRescueWhose(f, &r.record, 1, owner);
  if (r.of == RescueOf::OtherFolder || r.of == RescueOf::CouldBeOther)
    r.folderProblem = sramPlaceProblem(r.record.folder);
  if (!readSmallFile(home, name.c_str(), kBatteryMax, &r.bytes, why, sizeof why)) r.problem = why;
  return r;
}

namespace sram {

// Every rescue file in the home folder, the newest first, each with whose
// it is: the newest of this folder's is the one weighed against the battery
// file, and every other one is told at start.
std::vector<FoundRescue> findRescues(Folders& f, const RescueOwner& owner) {
  std::vector<FoundRescue> all;
  const int home = homeFd(f);
  if (home < 0) return all;
  for (int i = 1; i <= kRescueNames; i++) {
    const std::string name = rescueName(i);
    struct stat st;
    if (!ownRegularAt(home, name.c_str(), &st)) continue;
    all.push_back(rescueAt(f, home, name, st, owner));
  }
  // Of two written at the same time, the first name stays first.
  std::stable_sort(all.begin(), all.end(),
                   [](const FoundRescue& a, const FoundRescue& b) { return earlier(b.written, a.written); });
  return all;
}

}  // namespace sram

// What is at a rescue's name and at its record's name, where it is
// not this user's.
static void addNotOursAt(Folders& f, std::vector<SramHomeRescue>& all, int home, const std::string& name) {
  const std::string whole = homeNow(f) + name;
  struct stat st;
  if (fstatat(home, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    const std::string words = notOwnWords(st);
    if (words.empty()) return;  // a rescue: its record is named with it
    all.push_back({whole, recordName(whole), RescueOf::NoRecord, RescueOf::NoRecord, words});
  }
  if (fstatat(home, recordName(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  const std::string words = notOwnWords(st);
  if (!words.empty()) all.push_back({recordName(whole), recordName(whole), RescueOf::NoRecord, RescueOf::NoRecord, words});
}

// What is at the rescue names and the records' names that is not this
// user's: named as what it is and whose, never taken for a rescue.
static void addNotOurs(Folders& f, std::vector<SramHomeRescue>& all) {
  const int home = homeFd(f);
  if (home < 0) return;
  for (int i = 1; i <= kRescueNames; i++) addNotOursAt(f, all, home, rescueName(i));
}

// A record of the player's at the record's name of rescue name, with no
// rescue of the player's beside it nor a copy writing one: a first save cut
// off after its record was put in place, or a removal of the rescue cut off
// before the record's (takeRescueName, retireRescue). It names no saves.
// Looked at in this order (the record, the copy's temporary file, the
// rescue): a copy that writes one makes its temporary file before the
// record, and renames it onto the rescue's name only after.
static bool loneRecord(int home, const std::string& name) {
  struct stat st;
  return ownRegularAt(home, recordName(name).c_str(), &st) && !tempBeingWritten(home, name.c_str()) &&
         !ownRegularAt(home, name.c_str(), &st);
}

std::vector<SramHomeRescue> sramHomeRescues(Folders& f) {
  std::vector<SramHomeRescue> all;
  addNotOurs(f, all);
  std::vector<uint8_t> bytes;
  const RescueOwner owner = rescueOwnerNow(f, nullptr, &bytes);
  for (const FoundRescue& r : findRescues(f, owner)) all.push_back({r.path, recordName(r.path), r.of, r.recordOf});
  const int home = homeFd(f);
  for (int i = 1; i <= kRescueNames && home >= 0; i++) {
    const std::string name = rescueName(i);
    if (!loneRecord(home, name)) continue;
    std::vector<uint8_t> text;
    char why[128];
    RescueRecord rec;
    const bool parsed = readSmallFile(home, recordName(name).c_str(), 8192, &text, why, sizeof why) &&
                        parseRecord(std::string(text.begin(), text.end()), &rec);
    all.push_back({"", recordName(homeNow(f) + name), RescueOf::NotYet,
                   parsed ? sramRescueWhose(f, &rec, 1, owner) : RescueOf::NoRecord});
  }
  return all;
}

namespace sram {

// A name taken for a rescue write that was cut off (an empty file, with its
// record or without): removed once no copy can be writing it any more.
void removeUnwrittenRescue(Folders& f, const FoundRescue& r) {
  if (r.of != RescueOf::NotYet || time(nullptr) - r.written.tv_sec < TEMP_FRESH_SECONDS) return;
  const int home = homeFd(f);
  FileId now = fileIdAt(home, r.name.c_str(), AT_SYMLINK_NOFOLLOW);
  struct stat st;
  if (!sameFile(now, r.id) || fstatat(home, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_size != 0) return;
  unlinkat(home, r.name.c_str(), 0);
  removeOwnFileAt(home, recordName(r.name).c_str());
  printf("%s: removed, an empty rescue file left by a save that was cut off\n", printable(r.path.c_str()).c_str());
}

int removeTakenBack(Folders& f, const FoundRescue& r) {
  const int home = homeFd(f);
  if (!sameFile(fileIdAt(home, r.name.c_str(), AT_SYMLINK_NOFOLLOW), r.id)) return EEXIST;
  if (unlinkat(home, r.name.c_str(), 0) != 0) return errno;
  removeOwnFileAt(home, recordName(r.name).c_str());
  return 0;
}

// A rescue failed: what the player is told (at once and at the end).
static bool rescueFailed(Battery& b, const char* text) {
  addNote(b, true, text);
  tellDuringPlay(b, text);
  b.titleNote = "saved games NOT saved";
  return false;
}

// The record of a rescue about to be put in place, before its saves are:
// no rescue holds saves without it. False when it could not be written.
static bool writeFirstRecord(Folders& f, Rescue& r, const std::string& record, FileStepHook after) {
  if (writeFileAtomicNew(homeFd(f), recordName(r.name).c_str(), record.data(), record.size(), after)) {
    r.record = record;
    return true;
  }
  const int err = errno;
  // Taken meanwhile: the rescue takes another name (takeRescueName).
  if (err == EEXIST) return false;
  printf("%s: can't write %s (%s); a later start will not find these saves by itself\n",
         printable(r.path.c_str()).c_str(), printable(recordName(r.path).c_str()).c_str(), strerror(err));
  errno = err;
  return false;
}

// A name a first rescue passes over that holds what is not the player's (as
// --list-own-files names it): said once, so that the player knows why the
// rescue is not at the first name.
static void tellPassedOver(Folders& f, const std::string& name) {
  struct stat st;
  if (fstatat(homeFd(f), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  const std::string words = notOwnWords(st);
  if (!words.empty()) printf("%s: %s\n", printable((homeNow(f) + name).c_str()).c_str(), words.c_str());
}

// What became of one rescue name a first rescue tried.
enum class Took { Made, Taken, Failed };

// The rescue name i taken for ram with its record beside it: the saves to a
// temporary file of the rescue's first, then the record put at its name, and
// only then the saves renamed onto the rescue's. A copy cut off at any moment
// of it leaves a temporary file (removed at the next start), or a record
// with no rescue beside it and no copy writing one (removed at the next
// start, sramRemoveStaleRescues), or the rescue with its record: never a rescue
// without its record, nor an empty one. A name that is taken, by a file or a
// link of anyone's, is passed over, and so is one whose record's name is
// taken (neither is ever written in place of what is there). A record that
// cannot be written for another reason leaves the rescue without one, as a
// later start then tells.
static Took takeRescueName(Battery& b, int i, const std::vector<uint8_t>& ram, const std::string& record, int* err) {
  Folders& f = *b.folders;
  const std::string name = rescueName(i), home = homeNow(f);
  for (const std::string& n : {recordName(name), name})
    if (!nameFree(homeFd(f), n)) {
      tellPassedOver(f, n);
      return Took::Taken;
    }
  char tmp[1300];
  if (!writeTempFileAt(homeFd(f), name.c_str(), ram.data(), ram.size(), tmp, sizeof tmp, b.afterFileStep)) {
    *err = errno;
    return Took::Failed;
  }
  Rescue r{home + name, name, FileId{}};
  const bool recorded = writeFirstRecord(f, r, record, b.afterFileStep);
  if (!recorded && errno == EEXIST) {
    unlinkat(homeFd(f), tmp, 0);
    return Took::Taken;
  }
  if (!renameNoReplaceAt(homeFd(f), tmp, name.c_str())) {
    *err = errno;
    unlinkat(homeFd(f), tmp, 0);
    if (recorded) removeOwnFileAt(homeFd(f), recordName(name).c_str());
    if (*err == EEXIST) tellPassedOver(f, name);
    return *err == EEXIST ? Took::Taken : Took::Failed;
  }
  afterFileStep(b.afterFileStep, "the temporary file renamed onto its name");
  r.id = fileIdAt(homeFd(f), name.c_str(), AT_SYMLINK_NOFOLLOW);
  b.rescue = r;
  return Took::Made;
}

// The rescue file a first rescue makes: the first name free with its
// record's. False with failure or err set when none could be made; tried is
// the last name tried.
static bool makeRescueFile(Battery& b, const std::vector<uint8_t>& ram, const std::string& record, std::string* tried,
                           std::string* failure, int* err) {
  Folders& f = *b.folders;
  const std::string home = homeNow(f);
  for (int i = 1; i <= kRescueNames; i++) {
    *tried = home + rescueName(i);
    const Took took = takeRescueName(b, i, ram, record, err);
    if (took == Took::Made) return true;
    if (took == Took::Failed) return false;
  }
  const std::string homeShown = printable(home.c_str());
  *failure = "every name from " + homeShown + rescueName(1) + " to " + homeShown + rescueName(kRescueNames) +
             " is taken already, by the saves of earlier sessions or by other files";
  return false;
}

// Tells, when a first rescue cannot even be tried, why not: no home folder
// is known, or it cannot take a file now. True when so.
static bool homeCannotTake(Battery& b, size_t bytes, const RescueWhy& why) {
  Folders& f = *b.folders;
  char text[4400];
  // The step that keeps the play, while the game runs.
  const std::string keep = !why.keep.empty() || b.ending ? why.keep : homeStep(f);
  if (homeFolder().empty()) {
    snprintf(text, sizeof text,
             "%s, and no home folder is known to keep your saved games in instead.\nThey were not written.%s%s",
             why.because.c_str(), why.keep.empty() ? "" : " ", why.keep.c_str());
    printf("%s; no home folder to keep the battery RAM in\n", why.printed.c_str());
    return !rescueFailed(b, text);
  }
  const std::string refused = homeRefuses(f, bytes);
  if (refused.empty()) return false;
  const std::string homeShown = printable(homeNow(f).c_str());
  snprintf(text, sizeof text,
           "%s, and the home folder %s cannot keep your saved games instead (%s).\nThey were not written.%s%s",
           why.because.c_str(), homeShown.c_str(), refused.c_str(), keep.empty() ? "" : " ", keep.c_str());
  printf("%s; the home folder %s can't keep the battery RAM either (%s)\n", why.printed.c_str(), homeShown.c_str(),
         refused.c_str());
  return !rescueFailed(b, text);
}

// The rescue write to tried failed (err), or no name was free (failure).
static bool rescueWriteFailed(Battery& b, const RescueWhy& why, const std::string& tried, const std::string& failure,
                       int err) {
  Folders& f = *b.folders;
  char text[4400];
  const std::string triedShown = printable(tried.c_str());
  if (failure.empty()) {
    snprintf(text, sizeof text,
             "%s, and your saved games could not be written to %s either (%s).\nThey were not written.",
             why.because.c_str(), triedShown.c_str(), strerror(err ? err : EEXIST));
    printf("%s; can't write %s (%s)\n", why.printed.c_str(), triedShown.c_str(), strerror(err ? err : EEXIST));
  } else {
    // While the game runs, the step that keeps this play; at its end, the
    // one that makes room for the next.
    const std::string step = b.ending ? "Move those files elsewhere to make room for the next saves." : homeStep(f);
    snprintf(text, sizeof text,
             "%s, and your saved games could not be written to the home folder either: %s.\nThey were not "
             "written. %s",
             why.because.c_str(), failure.c_str(), step.c_str());
    printf("%s; can't write the battery RAM to the home folder: %s\n", why.printed.c_str(), failure.c_str());
  }
  return rescueFailed(b, text);
}

// The saves were written to the rescue file: told when the player has not
// been told of that file yet, and only where they are now (a box naming a
// file the saves no longer go to would send the player to the wrong one).
static void tellSavedInRescue(Battery& b, const RescueWhy& why) {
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
  Folders& f = *b.folders;
  Rescue& r = b.rescue;
  if (!r.name.empty() && !rescueStillOurs(b)) {
    printf("%s: not the file this game wrote any more; the battery RAM goes to a file of its own\n",
           printable(r.path.c_str()).c_str());
    r = Rescue{};
  }
  // Named by where it is now (the home folder may have been renamed).
  if (!r.name.empty()) r.path = homeNow(f) + r.name;
  int err = 0;
  std::string failure, tried = r.path;
  const std::string record = recordText(recordFor(b, why.battery));
  if (r.name.empty()) {
    if (homeCannotTake(b, ram.size(), why)) return false;
    if (!makeRescueFile(b, ram, record, &tried, &failure, &err))
      return rescueWriteFailed(b, why, tried, failure, err);
  } else if (!writeFileAtomicNoFollow(homeFd(f), r.name.c_str(), ram.data(), ram.size(), b.afterFileStep)) {
    // The file holds an earlier save, and is kept.
    return rescueWriteFailed(b, why, tried, failure, errno);
  }
  r.id = fileIdAt(homeFd(f), r.name.c_str(), AT_SYMLINK_NOFOLLOW);
  refreshRecord(f, r, record, b.afterFileStep);
  tellSavedInRescue(b, why);
  return true;
}

// What rescueCannotBeMade says when every name is taken (homeStep knows it by this).
const char* const kEveryNameTaken = "every rescue name there is taken";

// The file a rescue would take now (the first free name), for the start
// note; "" when none can be made there (no home folder, or one that cannot
// take a file: why says so).
static std::string freeRescuePath(Folders& f, size_t bytes, std::string* why) {
  *why = homeRefuses(f, bytes);
  if (!why->empty()) return "";
  const std::string home = homeNow(f);
  for (int i = 1; i <= kRescueNames; i++)
    if (nameFree(homeFd(f), rescueName(i)) && nameFree(homeFd(f), recordName(rescueName(i))))
      return home + rescueName(i);
  *why = kEveryNameTaken;
  return "";
}

std::string nextRescuePath(Folders& f, std::string* why) { return freeRescuePath(f, kBatteryMax, why); }

std::string rescueCannotBeMade(Folders& f, size_t bytes) {
  std::string why;
  freeRescuePath(f, bytes, &why);
  return why;
}

// A rescue of this battery file that another copy made or wrote since this
// one started (as this copy's own are none while it does not save), by the
// name it is told by; "" when there is none.
std::string rescueWrittenSinceStart(const Battery& b) {
  Folders& f = *b.folders;
  for (const FoundRescue& r : findRescues(f, b.rescuesFor)) {
    // One that may be this folder's, its file changed since, counts too.
    if (r.of != RescueOf::ThisFolder && r.of != RescueOf::NotAsRecorded) continue;
    bool known = !b.rescue.name.empty() && sameFile(b.rescue.id, r.id);
    for (const FileId& id : b.rescuesAtStart) known |= sameFile(id, r.id);
    if (!known) return printable(r.path.c_str());
  }
  return "";
}

// Where the saves of this session go while (whileText) the battery file
// cannot take them, as the start tells it: promised only when the home
// folder can take a file.
std::string savesMeanwhile(Folders& f, const std::string& whileText) {
  std::string cannot;
  const std::string to = nextRescuePath(f, &cannot);
  if (!to.empty())
    return "While " + whileText + ", the saves of this session are written to " + printable(to.c_str()) + " instead.";
  return "The saves of this session cannot be written while " + whileText + ": " +
         (homeFolder().empty() ? std::string("no home folder is known to keep them in instead.")
                               : "the home folder " + printable(homeNow(f).c_str()) + " cannot keep them instead (" +
                                     cannot + "). " + homeStep(f));
}

std::string keepStep(Folders& f, const char* real) {
  // The home folder made able to take a file (or, with none known, no file
  // left at the battery file's name) before the save at the end tries again.
  if (homeFolder().empty())
    return "To keep them, move " + shown(f, real) + " elsewhere before you end the game: its end writes them to " +
           shown(f, real) + " then.";
  return homeStep(f);
}

std::string homeStep(Folders& f) {
  if (homeFolder().empty()) return "";
  const std::string home = printable(homeNow(f).c_str());
  // The home folder takes files: making it writable would change nothing.
  if (rescueCannotBeMade(f, kBatteryMax) == kEveryNameTaken)
    return "To keep them, move one of the files " + home + rescueName(1) + " to " + home + rescueName(kRescueNames) +
           " elsewhere before you end the game: its end writes them there then.";
  return "To keep them, make the home folder " + home +
         " one this user may write, with room for a file, before you end the game: its end writes them there then.";
}

}  // namespace sram

using namespace sram;

void sramRemoveStaleRescues(Folders& f) {
  const int home = homeFolder().empty() ? -1 : homeFd(f);
  if (home < 0) return;
  for (int i = 1; i <= kRescueNames; i++) {
    const std::string name = rescueName(i), record = recordName(name);
    if (loneRecord(home, name) && removeOwnFileAt(home, record.c_str()))
      printf("%s: removed, the record of a rescue that is not there (a save or its removal was cut off)\n",
             printable((homeNow(f) + record).c_str()).c_str());
  }
  std::vector<std::string> names;
  for (int i = 1; i < kRescueNames + 1; i++) {
    names.push_back(rescueName(i));
    names.push_back(recordName(rescueName(i)));
  }
  std::vector<const char*> list;
  for (const std::string& n : names) list.push_back(n.c_str());
  removeStaleTempsAt(homeFd(f), homeNow(f).c_str(), list.data(), (int)list.size());
}

