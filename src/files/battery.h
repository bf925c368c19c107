#pragma once
// The battery-RAM file "qvz3.srm" beside the executable, its folder's lock
// against a second copy, and the rescue files in the home folder that stand
// in for it while it cannot be written.
//
// Order of use: sramLockFolder at start, loadSram with the machine, then
// sramTick each pass of the play loop (and sramRewound after a host's join),
// saveSram at the end, sramUnlockFolder last.

#include <cstddef>
#include <cstdint>
#include <string>

struct Snes;

// "qvz3.srm" beside the executable.
bool sramPath(char* out, int size);

// ---- the folder's lock ----
// An advisory lock on "qvz3.lock" beside the executable for the life of the
// process (taken through a read-only open where the file cannot be written,
// and never kept by a forked child). False when this copy must not write the
// battery file: another copy holds the lock, it cannot be taken at all, or
// this user may not write in the folder (another user's install, whose lock
// is never taken: its owner's copy needs it); notice then receives what to
// tell the player ("" when loadSram tells it). sramUnlockFolder lets go
// (before the program starts itself again, and before the last box).
bool sramLockFolder(char* notice, size_t noticeSize);
void sramUnlockFolder();

// ---- loading ----
// Opens the executable's folder and keeps it open: the battery file is read
// and written through it, also once the folder is renamed. A file of the
// wrong size is left alone and remembered for saveSram; a path that is no
// file (a folder, a link to one, a loop of links) is never written. A rescue
// file of this folder that is newer than its battery file (or, for a user
// who may not write the folder, the rescue file of that user's own) is what
// the game plays from.
void loadSram(Snes* snes);
// Whether the game plays from the battery file or from a rescue an earlier
// session left for it: decided by loadSram from what it found.
struct SramStartLook {
  bool rescueFound, rescueUsable;  // a rescue of this battery file, of the cartridge RAM's size
  bool notOurs;           // this user may not write the folder: the rescue is this user's own play
  bool filePresent;       // a battery file is there (usable or not)
  bool sameBytes;         // it holds what the rescue does
  bool fileAsRecorded;    // it holds what the rescue's record says it held when the rescue began
  bool fileWrittenLater;  // it was changed after the rescue's last write
};
enum class SramStartFrom { TheFile, TheRescue };
struct SramStartPlan {
  SramStartFrom from;
  bool fileAside;        // the battery file there, older, is moved aside at the first save
  bool rescueOlderKept;  // the battery file is newer than the rescue, which is left as it is
};
SramStartPlan sramPlanStart(const SramStartLook& look);
// What the player must be told as the game starts about the saves loadSram
// found (one it could not use, a link that leads to no file, a rescue played
// on from, a folder this user may not write); "" when nothing.
std::string sramStartNote();

// ---- during play ----
// What the player must be told during play, once (saving stopped); "" when
// nothing.
std::string sramTakePlayNote();
// A few words for the window's title while the saves do not go where they
// belong ("" when they do).
std::string sramTitleNote();
// Called once a pass of the play loop: looks at the battery RAM every
// SRAM_LOOK_MS and writes it once the game changed it and then left it alone
// for SRAM_SETTLE_MS, so a crash or a power cut loses little. A rescue
// played on from is written to the battery file at the first look.
constexpr uint32_t SRAM_LOOK_MS = 1000;
constexpr uint32_t SRAM_SETTLE_MS = 3000;
void sramTick(Snes* snes, uint32_t nowMs);
// The machine was put back to an earlier state (a host's join): when the
// battery file was written after that state was taken, the battery RAM the
// machine went back to is older than the file and is not written over it
// until the game changes it again.
void sramRewound(Snes* snes);

// ---- saving ----
// Moves a file that loadSram could not use aside ("qvz3.srm.bad", never over
// an earlier one), and so a file whose bytes changed on disk since they were
// loaded or written, or one older than the rescue the game played on from
// ("qvz3.srm.older"), then writes the battery RAM; where that cannot be
// done, to a rescue file in the home folder, which is removed once the
// battery file holds its saves. note receives what the user must be told
// (the move, where the saves went, a failure with the path, also those of
// the periodic saves unless a later save succeeded); empty when nothing.
// False when the battery RAM could not be written.
bool saveSram(Snes* snes, char* note, size_t noteSize);

// ---- leftovers of killed copies ----
// Removes what a rescue write in the home folder left in a process that
// did not end.
void sramRemoveStaleRescues();
// The same beside the file a battery file that is a link leads to (by the
// copy that holds the folder's lock).
void sramRemoveStaleLinkedTemps();
