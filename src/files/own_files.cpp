// The files of this folder's: those the game keeps beside itself, and the
// rescues in the home folder that are this folder's by the one rule of
// whose a rescue is (sramHomeRescues).
#include "own_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "battery.h"
#include "files.h"

namespace {

bool presentAt(int dir, const char* name) {
  struct stat st;
  return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The battery file's older copies and those set aside as unusable, by
// their names: the battery file's name, the suffix, and whatever the game
// numbered or stamped it with.
std::vector<std::string> setAside(int dir) {
  std::vector<std::string> names;
  const std::string older = std::string(BATTERY_FILE) + OLDER_SUFFIX, bad = std::string(BATTERY_FILE) + ASIDE_SUFFIX;
  for (const std::string& name : folderEntriesAt(dir))
    if (!name.compare(0, older.size(), older) || !name.compare(0, bad.size(), bad)) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<OwnFile> ownFiles() {
  std::vector<OwnFile> files;
  const int dir = baseFd();
  std::string folder = printable(g_base);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  auto add = [&](OwnKind kind, const char* name, const std::string& words) {
    if (dir >= 0 && presentAt(dir, name)) files.push_back({kind, g_base + std::string(name), words});
  };
  add(OwnKind::Player, BATTERY_FILE, "the saved games");
  for (const std::string& name : setAside(dir))
    add(OwnKind::Player, name.c_str(),
        name.rfind(std::string(BATTERY_FILE) + OLDER_SUFFIX, 0) == 0 ? "older saved games, kept when newer ones were saved"
                                                                     : "saved games the game could not use, set aside");
  add(OwnKind::Player, SETTINGS_FILE, "the settings");
  add(OwnKind::Player, ROM_FILE, "the ROM");
  add(OwnKind::Game, LOG_FILE, "the game's log");
  for (const SramHomeRescue& r : sramHomeRescues()) {
    if (r.of != SramRescueOf::ThisFolder) continue;
    files.push_back({OwnKind::Player, r.path,
                     "saved games of " + folder + ", kept in the home folder while the game could not save there"});
    if (presentAt(AT_FDCWD, r.record.c_str()))
      files.push_back({OwnKind::Player, r.record, "which folder the saved games in " + printable(r.path.c_str()) + " are of"});
  }
  return files;
}

bool printOwnFiles(FILE* out) {
  for (const OwnFile& f : ownFiles()) {
    fprintf(out, "%s\t%s\t", f.kind == OwnKind::Player ? "player" : "game", f.words.c_str());
    fwrite(f.path.data(), 1, f.path.size(), out);
    fputc('\0', out);
  }
  return fflush(out) == 0 && !ferror(out);
}
