#pragma once
// The battery-RAM file "qvz3.srm" beside the executable, its folder's lock
// against a second copy, and the rescue files in the home folder that stand
// in for it while it cannot be written.
//
// Order of use: sramLockFolder at start, loadSram with the machine, then
// sramTick each pass of the play loop, saveSram at the end, sramUnlockFolder
// last.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files.h"

struct Snes;

// "qvz3.srm" beside the executable.
bool sramPath(char* out, int size);

// Whether this user's saved games are kept in the home folder rather than
// beside the executable: the game's folder is another user's (owner
// receives whose), or one this user may not write. home receives the home
// folder ("" when none is known).
bool sramKeptInHome(std::string* home, std::string* owner);

// ---- the folder's lock ----
// Locks "qvz3.lock" beside the executable for the life of the process (never
// kept by a forked child). False when this copy must not write the battery
// file (docs/files.md, "The lock and a second copy"); notice then receives
// what to tell the player ("" when loadSram tells it). sramUnlockFolder lets
// go (before a relaunch, and before the last box).
bool sramLockFolder(char* notice, size_t noticeSize);
void sramUnlockFolder();

// The folders the program's files are reached from (files.h), held with
// its battery state: the program hands them to each call that takes them.
Folders& sramFolders();

// For the tests: the hook the battery file's steps call after each step
// that changes a file (files.h), from now on (a start keeps it); none by
// default.
void sramSetAfterFileStep(FileStepHook after);

// ---- loading ----
// Loads the battery file, or the rescue sramPlanStart chooses, through the
// folder held open. A file of the wrong size is left alone and remembered
// for saveSram; a path that is no file is never written.
void loadSram(Snes* snes);
// Whether the game plays from the battery file or from a rescue an earlier
// session left for it, by what loadSram found.
struct SramStartLook {
  bool rescueFound = false;       // a rescue of this battery file
  bool rescueUsable = false;      // ... of the cartridge RAM's size
  bool notOurs = false;           // this user may not write the folder: the rescue is this user's own play
  bool filePresent = false;       // a battery file is there (usable or not)
  bool fileUsable = false;        // ... and it was loaded (not empty, of the right size, readable)
  bool sameBytes = false;         // it holds what the rescue does
  bool fileAsRecorded = false;    // it holds what the rescue's record says it held when the rescue began
  bool fileWrittenLater = false;  // it was changed after the rescue's last write (by its time)
  bool recordHeld = false;        // the rescue's record says the battery file held a save then
  bool nothingThere = false;      // nothing is at the battery file's name (no file, no link)
  // ... and the older file beside it holds what the record says: a start
  // had set the battery file aside to write the rescue's play there, and was
  // cut off before it did (an earlier version renamed it so).
  bool olderAsRecorded = false;
  // The record says no file was there, the battery file is a link to the
  // very file the record names, and the file there now was not written
  // after the rescue: its disk was away when the rescue began, and is back.
  bool fileCameBack = false;
  // The record says the battery file held the rescue's own saves: it took
  // them at a save that could not remove the rescue then, or held them
  // already when the rescue was written. Either way the rescue holds no play
  // the file did not hold.
  bool rescueTakenBack = false;
};
enum class SramStartFrom { TheFile, TheRescue };
struct SramStartPlan {
  SramStartFrom from = SramStartFrom::TheFile;
  bool fileAside = false;        // the battery file there, older, is moved aside at the first save
  bool rescueOlderKept = false;  // the battery file is newer than the rescue, which is left as it is
  // The battery file does not hold what the rescue's record says it held,
  // nor was it changed since: this may be another folder at the same path (a
  // disk mounted there, a new copy of the game where one was moved away).
  // The rescue is left as it is, and named.
  bool rescueNotAsRecorded = false;
  // The battery file took the rescue's saves already (rescueTakenBack): the
  // game plays from the file, and the rescue is removed with its record.
  bool rescueTakenBack = false;
};
SramStartPlan sramPlanStart(const SramStartLook& look);
// What the player must be told as the game starts about the saves loadSram
// found; "" when nothing.
std::string sramStartNote();

// ---- during play ----
// What the player must be told during play, once (saving stopped); "" when
// nothing.
std::string sramTakePlayNote();
// A few words for the window's title while the saves do not go where they
// belong ("" when they do).
std::string sramTitleNote();
// Once a pass of the play loop: looks at the battery RAM every SRAM_LOOK_MS
// and writes it SRAM_SETTLE_MS after the game last changed it, so that a
// crash loses little; a rescue played on from is written at the first look.
constexpr uint32_t SRAM_LOOK_MS = 1000;
constexpr uint32_t SRAM_SETTLE_MS = 3000;
void sramTick(Snes* snes, uint32_t nowMs);

// ---- saving ----
// What the battery file's place looks like when a save is due, and what
// this copy knows of the file there.
struct SramSaveLook {
  // A link put in place of the battery file while the game ran, or one that
  // no longer leads to a file, may point anywhere (a folder, /dev/null): the
  // link itself is set aside, and what it points to is never renamed or
  // written. Why, "" when it is no such link.
  std::string linkAside{};
  std::string real{};  // the file it leads to, relative to the folder
  // Why the name leads to no file, nor to where one can be made (a folder, a
  // FIFO, a loop of links): "" when it does.
  std::string noFile{};
  bool present = false;       // a file is there
  bool holdsWritten = false;  // it holds what this copy last read or wrote there
  bool refused = false;       // the file there at start could not be used ...
  std::string refusedWhy{};   // ... for this reason
  bool olderAside = false;    // it holds older saves than the rescue the game played on from
  // The folder the name leads into is not the one the game last read or
  // wrote the file in (a disk unmounted, its mount point left bare; another
  // disk mounted there), or the start found no file behind the link and
  // none is there yet: a file made there would be hidden once the disk is
  // back, where the player would not find it.
  bool away = false;
  // The start found no file there (a link to a disk that was away): one
  // found there now holds saves the game did not play on from.
  bool cameBack = false;
  // The file there cannot be read by this user ("": it can), so whether
  // another program changed it cannot be told.
  std::string unreadable{};
  // The folder's lock file was gone (removed in play) until this save locked
  // it again: another copy of the game may have played and saved meanwhile.
  bool lockWasGone = false;
};
enum class SramSaveStep {
  Rescue,      // the battery path is no file (a folder, a FIFO, a loop of links): to the home folder
  Away,        // its place is away (look.away): to the home folder until it is back
  Unreadable,  // the file there cannot be read by this user: to the home folder until it can
  Write,       // written there, the file there moved aside first when aside says why
};
struct SramSavePlan {
  SramSaveStep step = SramSaveStep::Write;
  const char* aside = nullptr;  // why the file there is moved aside (null: it is not); points into the look
  bool older = false;           // it is moved aside as older saves ("qvz3.srm.older"), not as bad ones
};
// What a save does, by what the battery file's place looks like (the
// folder's removal, another user's folder and the lock are looked at
// before).
SramSavePlan sramPlanSave(const SramSaveLook& look);
// Where the saves go when the write to the battery file failed (err).
enum class SramAfterFailure {
  RescueMissing,  // where the battery file belongs is not there (a link to a disk that is not mounted)
  RescueRefused,  // its own place refused the write (a read-only or full disk, an error)
  Fail,           // a link was set aside: nothing is rescued, the failure is told
};
SramAfterFailure sramPlanAfterFailure(int err, bool linkAside, bool folderThere);

// Writes the battery RAM, first moving aside a file that must not be written
// over ("qvz3.srm.bad", "qvz3.srm.older"); where the file cannot be written,
// to a rescue file in the home folder. note receives what the player must be
// told ("" when nothing). False when the battery RAM could not be written.
bool saveSram(Snes* snes, char* note, size_t noteSize);

// ---- whose a rescue is ----
// A rescue file's record, as it is kept beside it: the game's folder and the
// battery file it stands in for (both by their whole paths, as printed), and
// what that file held when the rescue began (its size and CRC-32).
struct SramRescueRecord {
  std::string folder{}, battery{};
  bool held = false;
  size_t heldSize = 0;
  uint32_t heldCrc = 0;
};
// What a record is weighed against: the battery file the name leads to now,
// by its whole path, and what it holds now (held: a save was loaded from it).
struct SramRescueHere {
  std::string battery{};
  bool held = false;
  size_t heldSize = 0;
  uint32_t heldCrc = 0;
  // What the battery file holds is known: a save was read from it (held),
  // or nothing is at its name. Not so for a file that cannot be read or
  // cannot be a save, nor where its name leads to no place that is there.
  bool looked = false;
};
enum class SramRescueOf {
  NotYet,       // empty: its name was taken for a write that did not happen
  ThisFolder,   // its record names this folder or this battery file, by whatever path leads there now,
                // and the battery file here holds what the record says that one held
  NotAsRecorded, // its record names this folder or file by a path that leads here, but the battery file here
                // does not hold what that one held: changed since, or another folder at the same path (a disk
                // mounted there, a new copy of the game where one was moved away)
  CouldBeOther, // its record's folder and file are gone, and the battery file here holds what that one held:
                // this folder moved there, or a copy of it holding the same saves
  OtherFolder,  // a whole record of another folder: there, gone, or out of this user's reach
  NoRecord,     // no record beside it, or one that is not a record
};
// The one rule of whose a rescue is (docs/files.md, "Which rescues are this
// folder's"), seen from the game's folder held and here: only ThisFolder is
// ever played on from, written or removed by this folder's game. record is
// null when the rescue has none; bytes is the rescue file's size.
SramRescueOf sramRescueWhose(Folders& folders, const SramRescueRecord* record, size_t bytes, const SramRescueHere& here);
// Why the place at path cannot be looked at: 0 when it is there, ENOENT or
// ENOTDIR when it is not, EACCES when this user may not reach it, ...
int sramPlaceProblem(const std::string& path);
// Every rescue file in the home folder and whose it is, by the same rule,
// seen from the game's folder and its battery file as they are now.
struct SramHomeRescue {
  // The rescue file and its record, by their whole paths; path "" for a
  // record with no rescue beside it (a save or its removal cut off).
  std::string path, record;
  SramRescueOf of = SramRescueOf::NoRecord;
  // For one not a rescue yet (NotYet): whose its record says it is, as if
  // it held saves (NoRecord without one). An empty rescue of this folder's
  // holds no play, but is this folder's to remove at a purge.
  SramRescueOf recordOf = SramRescueOf::NoRecord;
  // Not a rescue of this user's at all (a FIFO, a link, a folder, another
  // user's file at a rescue's or a record's name, path): what it is and
  // whose; "" for a rescue.
  std::string leftWords{};
};
std::vector<SramHomeRescue> sramHomeRescues(Folders& folders);

// ---- leftovers of killed copies ----
// Removes what a rescue write in the home folder left in a process that
// did not end.
void sramRemoveStaleRescues(Folders& folders);
// The same beside the file a battery file that is a link leads to (by the
// copy that holds the folder's lock).
void sramRemoveStaleLinkedTemps();
