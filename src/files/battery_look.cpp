// The look at the battery file's place: what is at its name and whose it
// is, what it holds, and the folder it lies in. Called by the steps above;
// calls only the words and the primitives.
#include "battery_parts.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "romfile.h"

namespace sram {

// Why the battery path is no file at all ("" when it is one, or none). A
// file of another user's in the player's own folder (or behind the
// player's link, on a disk others share) is as good as none: never played
// from, renamed nor written, its saves are none of the player's; so is
// another user's link at the name, never followed nor moved aside. In
// another user's folder (foreign), the owner's file is what a first start
// plays from, and is never written either.
std::string noFileAt(const Battery& b, const char* real) {
  Folders& f = *b.folders;
  const std::string link = b.foreign ? "" : othersLink(f);
  if (!link.empty()) return "a link of " + link + "'s, not yours";
  struct stat st;
  if (fstatat(baseFd(f), real, &st, 0) != 0) return "";
  if (S_ISREG(st.st_mode)) {
    const std::string whose = b.foreign ? "" : othersOwner(f, st);
    if (whose.empty()) return "";
    if (b.nameId.link) return "a link to a file of " + whose + "'s, not yours (" + shown(f, real).substr(0, 150) + ")";
    return "a file of " + whose + "'s, not yours";
  }
  // Renaming it would move a folder (or a device) that may not even be the
  // game's: it is left as it is, and nothing is written.
  if (b.nameId.link)
    return std::string("a link to ") + noFileKind(st.st_mode) + " (" + shown(f, real).substr(0, 150) + ")";
  return std::string(noFileKind(st.st_mode)) + ", not a file";
}

std::string blockedWhile(const Battery& b, const char* real) {
  Folders& f = *b.folders;
  const std::string others = b.foreign ? "" : othersAt(f, real);
  return shown(f, kBatteryName) + (others.empty() ? " is no file" : " is another user's " + others);
}

// The file at name (relative to the folder) holds what the game last read
// or wrote there: a program that only touched it (its time) or wrote the
// same bytes again has not changed the saved games.
bool holdsWhatWasWritten(const Battery& b, const char* name) {
  Folders& f = *b.folders;
  if (!b.onDisk.present) return false;
  char why[128];
  std::vector<uint8_t> bytes;
  return readSmallFile(baseFd(f), name, b.fileBytes.size(), &bytes, why, sizeof why) &&
         bytes == b.fileBytes;
}

int folderProblem(Folders& f, const char* name) {
  const char* slash = strrchr(name, '/');
  if (!slash) return 0;
  // A folder this user may not look into tells only by its files.
  struct stat st;
  if (fstatat(baseFd(f), name, &st, 0) == 0) return 0;
  if (errno != ENOENT) return errno;
  std::string dir(name, (size_t)(slash - name) + 1);
  if (fstatat(baseFd(f), dir.c_str(), &st, 0) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// A folder this user cannot reach is there for all this copy knows.
bool folderOf(Folders& f, const char* name) {
  const int err = folderProblem(f, name);
  return err != ENOENT && err != ENOTDIR;
}

Held heldOf(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return Held{};
  return {true, bytes.size(), crc32(bytes.data(), bytes.size())};
}

// The folder part of real, with its trailing '/' ("" for a name in the
// game's folder itself, which is held open).
static std::string placeDirOf(const char* real) {
  const char* slash = strrchr(real, '/');
  return slash ? std::string(real, (size_t)(slash - real) + 1) : std::string();
}

void notePlace(Battery& b, const char* real) {
  Folders& f = *b.folders;
  b.placeDir = placeDirOf(real);
  b.placeId = b.placeDir.empty() ? FileId{} : fileIdAt(baseFd(f), b.placeDir.c_str(), 0);
  b.awaits = Awaits::Nothing;
}

// The folder real is in is there, but is not the one the game last read or
// wrote the battery file in: by its device and inode (its time changes with
// every file made in it), as a disk unmounted leaves its mount point bare
// at the very same path.
bool placeSwapped(const Battery& b, const char* real) {
  Folders& f = *b.folders;
  if (!b.placeId.present || b.placeDir != placeDirOf(real)) return false;
  const FileId now = fileIdAt(baseFd(f), b.placeDir.c_str(), 0);
  return now.present && (now.dev != b.placeId.dev || now.ino != b.placeId.ino);
}

}  // namespace sram
