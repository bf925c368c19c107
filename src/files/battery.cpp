// The battery-RAM file "qvz3.srm" beside the executable: loaded at the start
// of the play loop, written at its end and whenever the game has changed the
// battery RAM and then left it alone for a while, and guarded against a
// second copy of the game in the same folder and against other programs.
// Where it cannot be written, a rescue file in the home folder stands in for
// it, with a record of the folder and file it stands in for: the next start
// plays on from it, and the first save that reaches the battery file again
// removes it.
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
#include "logfile.h"
#include "romfile.h"
#include "snes.h"

bool sramPath(char* out, int size) { return basePath(sramFolders(), out, (size_t)size, BATTERY_FILE); }

namespace sram {

static std::vector<uint8_t> batteryRam(Snes* snes) {
  std::vector<uint8_t> ram((size_t)snes_saveBattery(snes, nullptr));
  snes_saveBattery(snes, ram.data());
  return ram;
}

// A look writes the battery RAM at once, changed or not: when the battery
// file went with the folder (the battery RAM is the only copy of the saved
// games now, so it is kept elsewhere), and when the game plays on from a
// rescue (the battery file gets its saves).
static bool dueAtOnce(Battery& b, Lock& k) {
  Folders& f = *b.folders;
  if (!k.shared && !b.goneSeen && folderGone(f)) return b.goneSeen = true;
  if (b.carry && (!k.shared || lockRetried(b, k))) {
    b.carry = false;
    return true;
  }
  return false;
}

// What a save tells goes where someone finds it: standard output that
// reaches no one any more (the reader of a pipe went away, a terminal's
// window was closed) is pointed at the log, added to at its end.
static void keepOutputFound(Folders& f) {
  if (!outputReachesSomeone(STDOUT_FILENO)) reopenGameLog(f);
}

// The save at the end of the game, of the battery RAM ram.
static bool saveAtEnd(Battery& b, Lock& k, const std::vector<uint8_t>& ram) {
  const bool kept = k.shared && !lockRetried(b, k);
  bool ok = true;
  if (kept && (ram != b.written || b.keptUnsaved)) {
    ok = saveKeptOut(b, k, ram);
    if (ok) b.written = ram;
  } else if (kept) {
    // Nothing played since the last save to the rescue (or since the
    // start): the start box said this copy might save, the end says that
    // nothing was left to.
    printf("battery RAM not saved: %s\n", keptWhy(k.why).c_str());
    if (k.sharedAtStart && b.rescue.name.empty()) addNote(b, false, notSavedNote(k).c_str());
  } else {
    ok = writeBattery(b, k, ram);
    if (ok) b.written = ram;
  }
  return ok;
}

static State& programState();

// A box may be shown by a child process (SDL's X11 message box forks): the
// child lets go of its copy of the lock, so that a box left up by a game
// that ended cannot keep the folder locked. Closing the copy does not unlock
// the parent's.
static void forgetLockInChild() {
  Lock& k = programState().lock;
  if (k.fd >= 0) close(k.fd);
  k.fd = -1;
}

// The program's one battery file and lock, with the child's letting go of
// the lock set up before the lock is first taken. Only the entry points
// below reach it; each hands the steps what they need of it.
struct ProgramState {
  State state;
  ProgramState() { pthread_atfork(nullptr, nullptr, forgetLockInChild); }
};

static State& programState() {
  static ProgramState held;
  return held.state;
}

}  // namespace sram

using namespace sram;

bool sramLockFolder(char* notice, size_t noticeSize) {
  State& s = programState();
  return lockFolder(s.folders, s.lock, notice, noticeSize);
}

void sramUnlockFolder() { unlockFolder(programState().lock); }

Folders& sramFolders() { return programState().folders; }

void sramSetAfterFileStep(FileStepHook after) { programState().bat.afterFileStep = after; }

void loadSram(Snes* snes) {
  State& s = programState();
  loadBattery(s.bat, s.lock, snes);
}

bool sramKeptInHome(std::string* home, std::string* owner) {
  Folders& f = programState().folders;
  if (!folderNotOurs(f)) return false;
  *owner = folderOwnerOther(baseFd(f));
  *home = printable(homeFolder().c_str());
  return true;
}

std::string sramStartNote() { return programState().bat.startNote; }

std::string sramTitleNote() { return programState().bat.titleNote; }

std::string sramTakePlayNote() {
  Battery& b = programState().bat;
  std::string note;
  note.swap(b.playNote);
  return note;
}

void sramRemoveStaleLinkedTemps() {
  Folders& f = programState().folders;
  // A battery file that is a link: a save killed during its write left its
  // temporary file beside the file the link leads to, which may be in
  // another folder (reached as the link is, by the rules for root's links).
  const int dir = baseFd(f);
  char real[1300];
  if (dir < 0 || !resolveLinksAt(dir, kBatteryName, real, sizeof real) || !strcmp(real, kBatteryName)) return;
  const char* slash = strrchr(real, '/');
  const std::string folder = slash ? std::string(real, (size_t)(slash - real) + 1) : std::string();
  const std::string name = slash ? slash + 1 : real;
  const char* names[] = {name.c_str()};
  int fd = folder.empty() ? dir : openFolderAt(dir, folder.c_str(), nullptr, 0);
  if (fd < 0) return;
  const std::string shownDir = folder[0] == '/' ? folder : folderNow(f) + folder;
  removeStaleTempsAt(fd, shownDir.c_str(), names, 1);
  if (fd != dir) close(fd);
}

bool saveSram(Snes* snes, char* note, size_t noteSize) {
  Folders& f = programState().folders;
  Battery& b = programState().bat;
  Lock& k = programState().lock;
  bool ok = true;
  b.ending = true;
  keepOutputFound(f);
  // What earlier saves told of play not written (with the step to take
  // before the end) gives way to what this one tells: the play is written
  // now, or told as not written, with no step left to take.
  dropFailures(b);
  if (snes_saveBattery(snes, nullptr) > 0) ok = saveAtEnd(b, k, batteryRam(snes));
  std::string all;
  for (const Note& n : b.notes) all += (all.empty() ? "" : "\n\n") + n.text;
  b.notes.clear();
  if (noteSize) snprintf(note, noteSize, "%s", all.c_str());
  return ok;
}

void sramTick(Snes* snes, uint32_t nowMs) {
  Folders& f = programState().folders;
  Battery& b = programState().bat;
  Lock& k = programState().lock;
  if (b.looked && nowMs - b.lookedMs < SRAM_LOOK_MS) return;
  int n = snes_saveBattery(snes, nullptr);
  if (n <= 0) return;
  std::vector<uint8_t> ram = batteryRam(snes);
  b.lookedMs = nowMs;
  if (dueAtOnce(b, k)) {
    keepOutputFound(f);
    if (writeBattery(b, k, ram)) b.written = ram;
  }
  if (!b.looked || ram != b.seen) {
    if (!b.looked && b.written.empty()) b.written = ram;  // as the machine began
    b.seen.swap(ram);
    b.changedMs = nowMs;
    b.looked = true;
    return;
  }
  if (b.seen == b.written || nowMs - b.changedMs < SRAM_SETTLE_MS) return;
  keepOutputFound(f);
  if (k.shared && !lockRetried(b, k)) {
    b.keptUnsaved = !saveKeptOut(b, k, b.seen);
    b.written = b.seen;
    return;
  }
  if (writeBattery(b, k, b.seen)) printf("battery RAM saved (the game changed it)\n");
  // A failure is not tried again until the game changes its battery RAM
  // once more.
  b.written = b.seen;
}

