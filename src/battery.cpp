// The battery-RAM file "qvz3.srm" beside the executable: loaded at the start
// of the play loop, written at its end and whenever the game has changed the
// battery RAM and then left it alone for a while, and guarded against a
// second copy of the game in the same folder and against other programs.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame.h"
#include "shell.h"
#include "snes.h"

bool sramPath(char* out, int size) { return basePath(out, (size_t)size, "qvz3.srm"); }

namespace {

// What the battery file was when it was last read or written, so that a file
// another program changed meanwhile is never overwritten.
struct FileId {
  bool present;
  dev_t dev;
  ino_t ino;
  off_t size;
  struct timespec mtime;
};

FileId fileId(const char* path) {
  FileId id{};
  struct stat st;
  if (stat(path, &st) != 0) return id;
  id.present = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  return id;
}

bool sameFile(const FileId& a, const FileId& b) {
  if (a.present != b.present) return false;
  return !a.present || (a.dev == b.dev && a.ino == b.ino && a.size == b.size &&
                        a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec);
}

// A "qvz3.srm" that was there at start but could not be used. It holds the
// player's saved games as far as we know, so it is moved aside before the
// first write instead of being replaced.
bool g_sramRefused;
// A battery path that is no file at all (a folder, a link to one, a FIFO, a
// loop of links): nothing is ever renamed or written there.
bool g_sramBlocked;
// Another copy of the game runs from this folder: it keeps the battery file.
bool g_sramShared;
char g_sramWhy[200];
FileId g_sramOnDisk;
// The battery RAM as last written (or loaded), and as last looked at by the
// periodic save with the time it last changed.
std::vector<uint8_t> g_sramWritten, g_sramSeen;
uint32_t g_sramChangedMs, g_sramLookedMs;
bool g_sramLooked;
// What the periodic saves had to tell; the save at the end adds it to its own.
char g_sramNotes[1600];
int g_lockFd = -1;

// The first of "<path>.bad", "<path>.bad2", ... that does not exist.
bool freeBadName(const char* path, char* out, size_t size) {
  for (int i = 1; i < 1000; i++) {
    int n = i == 1 ? snprintf(out, size, "%s.bad", path) : snprintf(out, size, "%s.bad%d", path, i);
    if (n < 0 || (size_t)n >= size) return false;
    struct stat st;
    if (lstat(out, &st) != 0 && errno == ENOENT) return true;
  }
  return false;
}

const char* linkProblem(int err) {
  if (err == ELOOP) return "a loop of links";
  if (err == ENAMETOOLONG) return "the path is too long";
  return strerror(err);
}

// Appends text to note as a paragraph of its own, cut where note ends.
void addNote(char* note, size_t noteSize, const char* text) {
  if (noteSize == 0) return;
  size_t used = strlen(note);
  if (used > 0 && used + 3 < noteSize) {
    memcpy(note + used, "\n\n", 2);
    used += 2;
  }
  size_t len = strnlen(text, noteSize - used - 1);
  memcpy(note + used, text, len);
  note[used + len] = 0;
}

}  // namespace

bool sramLockFolder() {
  g_sramShared = false;
  char path[1200];
  if (!basePath(path, sizeof path, "qvz3.lock")) return true;
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A folder where not even the lock can be made cannot take saves either;
  // the save says so when it fails.
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    g_lockFd = fd;
    return true;
  }
  close(fd);
  g_sramShared = errno == EWOULDBLOCK;
  return !g_sramShared;
}

void sramUnlockFolder() {
  if (g_lockFd >= 0) close(g_lockFd);
  g_lockFd = -1;
}

void loadSram(Snes* snes) {
  g_sramRefused = g_sramBlocked = false;
  g_sramNotes[0] = 0;
  g_sramLooked = false;
  g_sramOnDisk = FileId{};
  g_sramWritten.clear();
  char path[1200], real[1300];
  if (!sramPath(path, sizeof path)) return;
  if (!resolveLinks(path, real, sizeof real)) {
    g_sramBlocked = true;
    snprintf(g_sramWhy, sizeof g_sramWhy, "%s", linkProblem(errno));
    printf("%s: %s; the battery RAM is not loaded, and it will not be saved there\n", path, g_sramWhy);
    return;
  }
  struct stat st;
  if (stat(real, &st) == 0 && !S_ISREG(st.st_mode)) {
    // Renaming it would move a folder (or a device) that may not even be
    // the game's: it is left as it is, and nothing is written.
    struct stat lst;
    bool link = lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode);
    const char* what = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
    if (link)
      snprintf(g_sramWhy, sizeof g_sramWhy, "a link to %s (%.150s)", S_ISDIR(st.st_mode) ? "a folder" : "something that is not a file",
               real);
    else
      snprintf(g_sramWhy, sizeof g_sramWhy, "%s, not a file", what);
    g_sramBlocked = true;
    printf("%s: %s; the battery RAM is not loaded, and it will not be saved there\n", path, g_sramWhy);
    return;
  }
  g_sramOnDisk = fileId(real);
  char why[128];
  FILE* f = openRegularFile(path, why, sizeof why);
  if (!f) {
    if (!g_sramOnDisk.present) return;  // no saved games yet
    g_sramRefused = true;
    snprintf(g_sramWhy, sizeof g_sramWhy, "%s", why);
    printf("%s: %s; the file is not used and is kept\n", path, why);
    return;
  }
  // Its own buffer: the cartridge RAM of this game is at most 128 KiB. One
  // byte more tells a longer file from one of exactly that size.
  static uint8_t buf[0x20001];
  size_t n = fread(buf, 1, sizeof buf, f);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "it could not be read");
  } else if (n > 0x20000) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "more than 131072 bytes, not the size of this game's battery RAM");
  } else if (!snes_loadBattery(snes, buf, (int)n)) {
    snprintf(g_sramWhy, sizeof g_sramWhy, "%zu bytes, not the size of this game's battery RAM", n);
  } else {
    g_sramWritten.assign(buf, buf + n);
    return;
  }
  g_sramRefused = true;
  printf("%s: %s; the file is not used and is kept\n", path, g_sramWhy);
}

bool saveSram(Snes* snes, char* note, size_t noteSize) {
  if (noteSize) snprintf(note, noteSize, "%s", g_sramNotes);
  g_sramNotes[0] = 0;
  int n = snes_saveBattery(snes, nullptr);
  if (n <= 0) return true;
  if (g_sramShared) {
    // Told at start; the other copy keeps the file.
    puts("battery RAM not saved: another copy of the game runs from this folder");
    return true;
  }
  char path[1200], real[1300], text[4400];
  if (!sramPath(path, sizeof path)) {
    snprintf(text, sizeof text, "Your saved games could not be written to %sqvz3.srm (the path is too long).", g_base);
    addNote(note, noteSize, text);
    printf("can't write %sqvz3.srm (the path is too long)\n", g_base);
    return false;
  }
  if (g_sramBlocked || !resolveLinks(path, real, sizeof real)) {
    if (!g_sramBlocked) snprintf(g_sramWhy, sizeof g_sramWhy, "%s", linkProblem(errno));
    snprintf(text, sizeof text, "Your saved games could not be written: %s is %s.\nNothing was renamed or replaced.", path,
             g_sramWhy);
    addNote(note, noteSize, text);
    printf("can't write %s (%s)\n", path, g_sramWhy);
    return false;
  }
  // A file that is not the one loaded (another program, or another copy of
  // the game from elsewhere, wrote it meanwhile) is kept as a refused one is.
  FileId now = fileId(real);
  const char* aside = nullptr;
  if (g_sramRefused && now.present) aside = g_sramWhy;
  else if (!sameFile(now, g_sramOnDisk) && now.present) aside = "it was changed by another program since the game read it";
  if (aside) {
    char bad[1320];
    if (!freeBadName(real, bad, sizeof bad) || rename(real, bad) != 0) {
      snprintf(text, sizeof text,
               "The battery file %s could not be used (%s), and it could not be moved aside either.\n"
               "It was left as it is, so the saved games of this session were not written.",
               real, aside);
      addNote(note, noteSize, text);
      printf("%s: could not be moved aside; this session's battery RAM is not saved\n", real);
      return false;
    }
    snprintf(text, sizeof text, "The battery file %s could not be used (%s).\nIt was kept as %s, and a new %s was written.",
             real, aside, bad, real);
    addNote(note, noteSize, text);
    printf("%s: kept as %s\n", real, bad);
  }
  g_sramRefused = false;
  std::vector<uint8_t> buf((size_t)n);
  snes_saveBattery(snes, buf.data());
  bool ok = writeFileAtomic(path, buf.data(), buf.size());
  int err = errno;
  // Whatever is there now is ours or nothing: a failed write leaves no file
  // of someone else's behind either (it was moved aside above).
  g_sramOnDisk = fileId(real);
  if (!ok) {
    snprintf(text, sizeof text, "Your saved games could not be written to %s (%s).", real, strerror(err));
    addNote(note, noteSize, text);
    printf("can't write %s (%s)\n", real, strerror(err));
    return false;
  }
  g_sramWritten = buf;
  return true;
}

void sramTick(Snes* snes, uint32_t nowMs) {
  if (g_sramLooked && nowMs - g_sramLookedMs < SRAM_LOOK_MS) return;
  int n = snes_saveBattery(snes, nullptr);
  if (n <= 0 || g_sramShared || g_sramBlocked) return;
  std::vector<uint8_t> ram((size_t)n);
  snes_saveBattery(snes, ram.data());
  g_sramLookedMs = nowMs;
  if (!g_sramLooked || ram != g_sramSeen) {
    if (!g_sramLooked && g_sramWritten.empty()) g_sramWritten = ram;  // as the machine began
    g_sramSeen.swap(ram);
    g_sramChangedMs = nowMs;
    g_sramLooked = true;
    return;
  }
  if (g_sramSeen == g_sramWritten || nowMs - g_sramChangedMs < SRAM_SETTLE_MS) return;
  char note[1600];
  bool ok = saveSram(snes, note, sizeof note);
  // Kept for the box at the end; a failure is not tried again until the
  // game changes its battery RAM once more.
  if (note[0]) addNote(g_sramNotes, sizeof g_sramNotes, note);
  if (ok) printf("battery RAM saved (the game changed it)\n");
  else g_sramWritten = g_sramSeen;
}
