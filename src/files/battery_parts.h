#pragma once
// What the files of the battery module share: the battery file and the lock
// as a program knows them (State, which the entry points own and hand
// down), and the functions each file offers the files above it. The entry
// points are in battery.h; nothing else of the program includes this.
//
// The files are in layers, and each calls only the files of the levels
// below its own, never one of its own level or above (tests/files/layers.sh
// checks this on the objects' symbols, with this table):
//
//   (a) the primitives
//    0  files.cpp           the folder held open, names, links, reads and
//                           atomic writes through the folder's fd
//    1  home.cpp, romfile.cpp
//    2  battery_folder.cpp  which file a name leads to and whose, the folder
//                           as this copy may use it, a small file read whole
//       (logfile.cpp and settings.cpp are at this level too)
//   (c) the words
//    3  battery_words.cpp   what the player is told, built from the values
//                           the callers give: no file is changed there
//   (b) the plan and its steps
//    4  battery_plan.cpp    the decisions of a start and of a save, as values
//    5  battery_look.cpp    what is at the battery file's place, whose it is,
//                           what it holds, the folder it is in
//    6  battery_older.cpp   the names a file is moved aside under, and the
//                           older files kept
//    7  battery_rescue.cpp  the home folder, the rescue files and their
//                           records, the steps that keep the play there
//    8  battery_start.cpp   the start: what it finds and tells
//    9  battery_lock.cpp    the folder's lock against a second copy
//   10  battery_write.cpp   a save: moving a file aside, the write in place
//   the entry points
//   11  battery.cpp         battery.h, with the program's one State; and
//       own_files.cpp       own_files.h
//
// The words are below the steps, not above them: a step builds what it
// tells as it goes, from its own values, and keeps it in the state.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "battery.h"
#include "files.h"

struct Snes;

namespace sram {

// The battery file's and the lock's names in the game's folder, which is
// held open since the start (baseFd): the files are read and written
// through it, so a folder renamed while the game runs keeps getting its
// saves, and a removed one is noticed.
const char* const kBatteryName = BATTERY_FILE;
const char* const kLockName = LOCK_FILE;
// This game's cartridge RAM is at most 128 KiB.
constexpr size_t kBatteryMax = 0x20000;
// The names a rescue file takes in the home folder (rescueName), the first
// free one.
constexpr int kRescueNames = 99;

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

// What the saves had to tell, in order; the save at the end shows it. A
// failure that a later successful save made good is dropped.
struct Note {
  bool failure;
  std::string text;
};

// What a battery file held: a save's size and CRC-32, or none.
struct Held {
  bool save = false;
  size_t size = 0;
  uint32_t crc = 0;
};

// What the start that found no battery file behind a link waits for before
// the saves go there.
enum class Awaits {
  Nothing,  // the file was found, or its name is no link
  Folder,   // the link's folder was not there (a disk that is not mounted): a save goes there once it is
  File,     // its folder was there without the file (the disk away, its mount point left bare?): a save
            // goes there only once a file is there again
};

// What a rescue's record is weighed against (battery.h).
using RescueOwner = SramRescueHere;
using RescueRecord = SramRescueRecord;
using RescueOf = SramRescueOf;

// A file in the home folder that holds the saves while the battery file
// cannot take them.
struct Rescue {
  std::string path;  // as it is told: the home folder's name now and name
  std::string name;  // its name in the home folder ("" while there is none)
  FileId id;         // what this process made, wrote or loaded there last
  std::string record{};  // the record's text as last written or found ("" when not known)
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
  RescueOwner rescuesFor;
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
  // onDisk.present).
  std::vector<uint8_t> fileBytes;
  // What the battery file held when the game last read or wrote it,
  // whatever became of it since (a rescue's record says this where the file
  // cannot be read again); for a start that plays on from a rescue while
  // that file is away, what the rescue's record said.
  Held lastHeld;
  // The folder the battery file lies in, where a link leads out of the
  // game's folder (relative to it, with its trailing '/'; "" for the game's
  // folder), and which folder it was when the game last read or wrote the
  // file there: another at that path (a disk away, its mount point left
  // bare) is never written.
  std::string placeDir;
  FileId placeId;
  Awaits awaits;
  // The last save found the battery file's place away: what is at that path
  // now says nothing of the file the rescue stands in for.
  bool away;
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
  bool lockRetaken;  // the lock file was gone and locked again since the last write
  // The last save of a copy that may not write the battery file failed: the
  // save at the end tries again, changed or not.
  bool keptUnsaved;
  // This copy may not write the battery file and wrote it all the same, as
  // the one place left for its play (no rescue could be made, and no file
  // was there): it is the only file this copy writes there.
  bool keptMade;
  // The save at the end of the game is under way: no step that the player
  // would take before ending the game is told any more.
  bool ending;
  std::vector<Note> notes;
  // What the player must be told during play ("" when nothing), what was
  // told during play already (each is told once), and where the saves are
  // for the window's title while they cannot go to the battery file.
  std::string playNote;
  std::set<std::string> toldInPlay;
  std::string titleNote;
  // The tests' hook, called after each step that changes a file (files.h):
  // set by sramSetAfterFileStep, and kept by a start, which makes the rest
  // of this anew.
  FileStepHook afterFileStep;
  // The folders the files are reached from (files.h), the program's as its
  // State holds them: set with the State, and kept by a start too.
  Folders* folders = nullptr;
};

// Why a copy that does not hold the folder's lock does not write.
enum class Kept {
  Other,                    // another copy of the game runs from this folder
  Setup,                    // setup is installing the game here
  SetupUninstalls,          // setup is uninstalling the game from here, leaving the player's files
  SetupPurges,              // ... and removing the player's files too
  OtherSaved,               // the other copy saved meanwhile, from newer saves than this one loaded
  SetupChanged,             // setup changed the battery file meanwhile
  SharedLockFile,           // the lock file is also another folder's, and held
  Unlockable,               // the lock file cannot be used
  LostToSetup,              // the lock file was removed in play, and setup locked a new one
  LostToSetupUninstalling,  // ... to uninstall the game
  LostToSetupPurging,       // ... to uninstall the game and the player's files
  LostToOther,              // the lock file was removed in play, and another copy locked a new one
  LostLock,                 // ... and it cannot be locked again
};

// What the player is told of the folder's lock: every text of it is built
// by lockText alone.
enum class LockSays {
  Why,       // the output's few words for why this copy does not write
  Found,     // the box when this copy finds it may not write: at start, or when its lock file was removed in play
  NotSaved,  // the box at the end of a copy that never saved, its play having changed nothing
  TookOver,  // the box at the end of a copy that took the folder over
};
struct LockTextOf {
  LockSays what;
  Kept why;
  std::string path{};     // the lock file, as shown (Found)
  std::string problem{};  // why the lock file cannot be used (Found: Unlockable, LostLock)
  std::string at{};       // the clock when this copy took over (TookOver)
  std::string meanwhile{};  // where this copy's saves go instead (Found, for a copy whose play is kept aside)
  std::string wayOn{};      // the step that gives the folder its lock again (Found: Unlockable, LostLock), or ""
};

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
// A rescue file of an earlier session, and whose it is.
struct FoundRescue {
  bool found = false;
  RescueOf of = RescueOf::ThisFolder;
  RescueOf recordOf = RescueOf::NoRecord;  // NotYet: whose its record says it is (SramHomeRescue)
  int folderProblem = 0;  // OtherFolder, CouldBeOther: why the folder its record names cannot be looked at (0: it is there)
  std::string name, path;
  RescueRecord record{};
  std::vector<uint8_t> bytes;
  struct timespec written {};
  FileId id{};
  std::string problem;  // why it cannot be played on from ("" when it can)
  // A record of this form that names no place the game can find (a folder
  // that is not a whole path): what it names ("" when it is whole or none).
  std::string recordProblem{};
};

// Why the saves cannot go where they belong, as the box and the output say.
struct RescueWhy {
  std::string because;  // the box's sentence up to its ", and ..."
  std::string printed;  // the output line's start
  std::string after;    // what becomes of the rescue file's saves
  // What follows the sentence when the saves were kept elsewhere.
  std::string so = ", so your saved games could not be written there";
  std::string battery;  // the battery file the rescue stands in for
  // What keeps the play where the home folder cannot take it either ("":
  // nothing this copy can say).
  std::string keep{};
};

// ---------------------------------------------------------------- the start

// What loadSram found at the battery file's name.
enum class Found {
  Nothing,          // no file (it is made at the first save)
  LinkToNoFolder,   // a link into a folder that is not there (a disk that is not mounted)
  LinkToNoFile,     // a link to where there is no file
  LinkUnreachable,  // a link into a folder this user cannot reach (Battery::why says why)
  Refused,          // a file that cannot be used (Battery::why says why)
  NoFile,           // no file at all: a folder, a FIFO, a loop of links (Battery::why says what)
  Loaded,           // loaded into the machine
};

// The state of one program: the battery file and the lock as it knows them.
// The entry points (battery.cpp) own it and hand each step what it needs.
struct State {
  Folders folders;
  Battery bat;
  Lock lock;
  State() { bat.folders = &folders; }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

// ================================================ (a) the primitives
// ---- level 2 battery_folder.cpp: which file a name leads to, the folder as
// this copy may use it, a small file read whole
FileId fileIdAt(int dirFd, const char* name, int flags);
bool sameFile(const FileId& a, const FileId& b);
bool folderGone(Folders& f);
bool folderRemovedForGood(Folders& f);
bool folderNotOurs(Folders& f);
bool folderReadOnly(Folders& f);
bool readSmallFile(int dirFd, const char* name, size_t max, std::vector<uint8_t>* out, char* why, size_t whySize);
bool earlier(const struct timespec& a, const struct timespec& b);
bool ownRegularAt(int dir, const char* name, struct stat* st);
// Whose the link at the battery file's name is when it is another user's
// ("" when it is the player's, or no link).
std::string othersLink(Folders& f);
// What of another user's keeps the saves from the battery file (noFileAt):
// "link" (at its name), "file" (the one real leads to), or "" when none.
std::string othersAt(Folders& f, const char* real);

// ================================================ (c) the words
// ---- level 3 battery_words.cpp: what the player is told, from values
std::string homeNow(Folders& f);
std::string lockText(const LockTextOf& t);
std::string keptWhy(Kept k);
std::string namedNow(int fd, const std::string& given);
std::string folderNow(Folders& f);
std::string shown(Folders& f, const char* name);
std::string batteryFor(Folders& f, const char* real);
std::string notOursSentence(Folders& f);
std::string notOursForLog(Folders& f);
void addNote(Battery& b, bool failure, const char* text);
void dropFailures(Battery& b);
void tellDuringPlay(Battery& b, const std::string& text);
const char* linkProblem(int err);
std::string shellWord(const std::string& path);
std::string moveAndCopyStep(const std::string& own, const std::string& from);
std::string playOnStep(const std::string& own, const std::string& from);
// A rescue with no record of the folder it is of, as the start box tells
// it alone; usable: of this game's size and readable.
struct UnrecordedRescue {
  std::string paragraph;
  bool usable;
};
std::string unrecordedRescuesNote(Folders& f, const std::vector<UnrecordedRescue>& all, const std::string& own);
RescueWhy becauseFolderRemoved(Folders& f);
RescueWhy becausePlaceRefused(Folders& f, const char* real, int err);
RescueWhy becausePlaceMissing(Folders& f, const char* real);
RescueWhy becausePlaceAway(Folders& f, const char* real, bool noFileAtStart);
RescueWhy becauseUnreadable(Folders& f, const char* real, const std::string& why);
RescueWhy becauseNotOurs(Folders& f, const char* real);
RescueWhy becauseNoFile(Folders& f, const SramSaveLook& l);
RescueWhy becauseAsideRefused(Folders& f, const char* real, const char* why, int err);
RescueWhy becauseKeptOut(Folders& f, Kept why, const char* real);
// What becomes of the saves such a copy keeps in its rescue, as the rest of
// a sentence (battery: the battery file as the sentence names it).
std::string keptAfter(Kept why, const std::string& battery);
const char* lockProblem(int err);
std::string clockText(time_t at);
std::string notSavedNote(const Lock& k);
// This copy may not write the battery file because another copy of the game
// may be writing it (else setup holds the folder, or the lock cannot be
// used): the next start weighs this copy's rescue against that copy's saves.
bool anotherCopyWrites(Kept why);
// Setup uninstalls the game from the folder (purges: with the player's
// files): no program is left there to take the folder over for, and the
// folder itself may go once setup lets it go.
bool setupUninstalls(Kept why);
bool setupPurges(Kept why);
// own_files.h: notOwnWords, the words for what is left at a name.

// ================================================ (b) the plan and its steps
// ---- level 4 battery_plan.cpp: the decisions, as values (battery.h)
// ---- level 5 battery_look.cpp: what is at the battery file's place
std::string noFileAt(const Battery& b, const char* real);
// What keeps the saves from the battery file at real while its name is
// blocked, as "while ..." goes on: "qvz3.srm is no file", or "... is
// another user's file".
std::string blockedWhile(const Battery& b, const char* real);
bool holdsWhatWasWritten(const Battery& b, const char* name);
// Why the folder of name (relative to the game's folder) cannot be looked
// at: 0 when it is there, ENOENT or ENOTDIR when it is not, EACCES when this
// user may not reach it, ...; folderOf: it is there, or may be.
int folderProblem(Folders& f, const char* name);
bool folderOf(Folders& f, const char* name);
Held heldOf(const std::vector<uint8_t>& bytes);
// The battery file at real was read or written just now: its folder is the
// one it was, from now on.
void notePlace(Battery& b, const char* real);
// The folder real is in is there, but is not the one the game last read or
// wrote the battery file in (a disk unmounted leaves its mount point bare).
bool placeSwapped(const Battery& b, const char* real);

// ---- level 6 battery_older.cpp: names aside, and the older files kept
bool freeAsideName(Folders& f, const char* path, const char* suffix, char* out, size_t size);
std::string olderName(const char* path, int i);
// Keeps the battery file at path aside as older saves, keeping the two newest
// older files (docs/files.md); out receives the name it is kept under. The
// file stays at path as well, for the newer saves to be renamed onto: at no
// moment is no file at the battery file's name. False with errno set when it
// is not kept aside (EEXIST: no name to keep it under).
bool setOlderAside(Folders& f, const char* path, char* out, size_t size, FileStepHook after);
// The name the battery file at path is moved aside under (older: as older
// saves, else as a file that could not be used: the "<path>.bad" ... that
// is a second name of it already, else the first free one).
bool asideName(Folders& f, const char* path, bool older, char* out, size_t size);
// What is at from (relative to the folder) is kept at to as well, a name
// nothing holds, and stays at from until a write is renamed onto it: a copy
// killed at any moment leaves the battery file's name holding what it held.
// A second name of the very file where the disk allows one (it keeps its
// times and its owner), else a copy with its time; renamed only where it
// can be neither (unreadable on a disk without second names). False with
// errno set when nothing was kept (EEXIST: to was taken meanwhile). A
// second name of the file that to is already keeps it there.
bool keepAlsoAt(Folders& f, const char* from, const char* to, FileStepHook after);

// ---- level 7 battery_rescue.cpp: the home folder's rescue files and records
std::string rescueName(int i);
std::string recordName(const std::string& rescue);
std::string recordText(const RescueRecord& r);
void retireRescue(Battery& b, const char* batteryShown);
// Before the battery file takes ram where a rescue stands in for it: the
// rescue takes it first, so that a copy cut off before the rescue is removed
// leaves the two holding the same saves (the next start plays on from them
// and removes the rescue), never a rescue of older saves beside the file
// that the next start would name as a play to go back to.
void rescueTakesFirst(Battery& b, const std::vector<uint8_t>& ram);
std::vector<FoundRescue> findRescues(Folders& f, const RescueOwner& owner);
// holds: what a save read from the battery file holds (null: none was);
// nothingThere: no file is at its name, in a folder that is there.
RescueOwner rescueOwner(const std::string& battery, const std::vector<uint8_t>* holds, bool nothingThere);
// The same for the battery file as it is now; real receives the file its
// name leads to (relative to the folder), holds what it holds (null: it is
// not read, and no rescue is taken for one that may be a copy's).
RescueOwner rescueOwnerNow(Folders& f, std::string* real, std::vector<uint8_t>* holds);
void removeUnwrittenRescue(Folders& f, const FoundRescue& r);
// A rescue whose saves the battery file took already (its record says it
// held them), as found: removed, then its record. 0 when it is gone, else
// why not (EEXIST: another file is at its name now).
int removeTakenBack(Folders& f, const FoundRescue& r);
bool writeRescueFile(Battery& b, const std::vector<uint8_t>& ram, const RescueWhy& why);
std::string nextRescuePath(Folders& f, std::string* why);
// Why no rescue file of bytes can be made now ("" when one can): why the
// home folder cannot take a file, or that every rescue name is taken.
std::string rescueCannotBeMade(Folders& f, size_t bytes);
std::string rescueWrittenSinceStart(const Battery& b);
std::string savesMeanwhile(Folders& f, const std::string& whileText);
// The one step that keeps such a copy's play where no rescue can be made and
// a file is at the battery file's name (real): told at start and in play.
std::string keepStep(Folders& f, const char* real);
// The step that keeps the play where only the home folder can take it and
// cannot now: free one of the rescue names where every one is taken, else
// make it one this user may write ("" with no home folder known).
std::string homeStep(Folders& f);

// ---- level 8 battery_start.cpp: the start
// The rescue file a start of this copy would write its saves to: the one of
// this folder it plays on from, else the first free name ("" when none can
// be made: why says why).
std::string startsRescuePath(Folders& f, std::string* why);
// What the start finds and tells (loadSram): b made anew, k as locked.
void loadBattery(Battery& b, const Lock& k, Snes* snes);

// ---- level 9 battery_lock.cpp: the folder's lock
bool lockStillHeld(Battery& b, Lock& k);
bool lockRetried(Battery& b, Lock& k);
// The folder's lock taken at start (sramLockFolder), and let go.
bool lockFolder(Folders& f, Lock& k, char* notice, size_t noticeSize);
void unlockFolder(Lock& k);

// ---- level 10 battery_write.cpp: a save
bool writeBattery(Battery& b, Lock& k, const std::vector<uint8_t>& ram);
// A save of a copy that may not write the battery file: to this copy's
// rescue file; where the home folder cannot take one, to the battery file
// when there is none, or told with what keeps the play.
bool saveKeptOut(Battery& b, const Lock& k, const std::vector<uint8_t>& ram);

}  // namespace sram
