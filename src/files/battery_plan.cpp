// The battery file's decisions as values: where a start plays on from, what a
// save does with the file at the battery file's name, and where the saves go
// when a write fails. No file is looked at here: the looks are made by the
// start and the save, and the tests drive these with looks of their own.
#include "battery_parts.h"

#include <errno.h>

SramSavePlan sramPlanSave(const SramSaveLook& l) {
  using S = SramSaveStep;
  if (!l.linkAside.empty()) return {S::Write, l.linkAside.c_str()};
  // Renaming it would move a folder (or a device) that may not even be the
  // game's: it is left as it is, and the saves are kept elsewhere.
  if (!l.noFile.empty()) return {S::Rescue};
  // A file made on a bare mount point is hidden by the disk once it is back,
  // and the disk's own file is not the one written.
  if (l.away) return {S::Away};
  // No file there: the battery file is written.
  if (!l.present) return {S::Write};
  // A file that does not hold what the game last read or wrote there
  // (another program, or another copy of the game from elsewhere, wrote it
  // meanwhile) is kept as a refused one is. Its bytes are compared, not its
  // times: an editor or rsync can put those back.
  if (l.refused) return {S::Write, l.refusedWhy.c_str()};
  if (l.cameBack)
    return {S::Write,
            "it was not there when the game started (its disk was away?), and holds saved games the game did not "
            "play on from",
            true};
  // Unread, it may hold another copy's newer play as well as the game's own:
  // it is neither written over nor renamed.
  if (!l.holdsWritten && !l.unreadable.empty()) return {S::Unreadable};
  if (!l.holdsWritten && l.lockWasGone)
    return {S::Write,
            "it was changed since the game read it, while the folder's lock file was gone: by another copy of "
            "Quillmoor 3 that played from this folder meanwhile, or by another program"};
  if (!l.holdsWritten) return {S::Write, "it was changed by another program since the game read it"};
  if (l.olderAside)
    return {S::Write, "it holds older saved games than those the game played on from", true};
  return {S::Write};
}

SramAfterFailure sramPlanAfterFailure(int err, bool linkAside, bool folderThere) {
  if (linkAside) return SramAfterFailure::Fail;
  if ((err == ENOENT || err == ENOTDIR) && !folderThere) return SramAfterFailure::RescueMissing;
  return SramAfterFailure::RescueRefused;
}

SramStartPlan sramPlanStart(const SramStartLook& l) {
  using F = SramStartFrom;
  if (!l.rescueFound || !l.rescueUsable) return {F::TheFile};
  // The file took the rescue's saves already, and holds them or what was
  // saved there since: the rescue holds no newer play.
  if (!l.notOurs && l.rescueTakenBack && l.filePresent && l.fileUsable)
    return {.from = F::TheFile, .rescueTakenBack = true};
  // A user's own play of another user's folder, or a file that holds it
  // already.
  if (l.notOurs || l.sameBytes) return {F::TheRescue};
  // The file the record says held a save is not there: this folder set up
  // anew, or another one at its path (a new copy of the game where one was
  // moved away). The rescue is never taken from a folder that may be there
  // still.
  // Unless the game itself set it aside, to write the rescue's play in its
  // place: that start is finished.
  if (l.nothingThere && l.recordHeld && l.olderAsRecorded) return {F::TheRescue};
  if (l.nothingThere && l.recordHeld) return {.from = F::TheFile, .rescueNotAsRecorded = true};
  // A file that cannot be a save (empty, the wrong size, unreadable), or a
  // name that leads to no file (a link to a disk that is not there), holds
  // no play to weigh against the rescue's; it is kept aside as it is.
  if (!l.filePresent || !l.fileUsable) return {F::TheRescue};
  // The record says what the file held at the rescue's last write.
  if (l.fileAsRecorded || l.fileCameBack) return {F::TheRescue, true};
  // Played on elsewhere since (by another copy, or put there by the player)
  // after the rescue's last save: the newer play is the file's.
  if (l.fileWrittenLater) return {.from = F::TheFile, .rescueOlderKept = true};
  // Changed, but not since: not the file the rescue was made beside (a disk
  // mounted over the path, with another copy of the game on it).
  return {.from = F::TheFile, .rescueNotAsRecorded = true};
}

