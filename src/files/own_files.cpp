// The files of this folder's: those the game keeps beside itself, and the
// rescues in the home folder that the game takes for this folder's
// (findRescues decides that, as it does at every start).
#include "own_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "battery_parts.h"
#include "files.h"

namespace {

bool presentAt(int dir, const char* name) {
  struct stat st;
  return dir >= 0 && fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The battery file's older copies and those set aside as unusable, by
// their names: the battery file's name, the suffix, and whatever the game
// numbered or stamped it with.
std::vector<std::string> setAside(int dir) {
  std::vector<std::string> names;
  const int fd = dir >= 0 ? openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) close(fd);
    return names;
  }
  const std::string older = std::string(BATTERY_FILE) + OLDER_SUFFIX, bad = std::string(BATTERY_FILE) + ASIDE_SUFFIX;
  while (const dirent* e = readdir(d))
    if (!strncmp(e->d_name, older.c_str(), older.size()) || !strncmp(e->d_name, bad.c_str(), bad.size()))
      names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// What the rescues are weighed against, as loadSram weighs them: the file
// the battery file's name leads to, and what it holds.
sram::RescueOwner ownerNow() {
  const int dir = baseFd();
  char real[1300];
  if (!resolveLinksAt(dir, sram::kBatteryName, real, sizeof real)) snprintf(real, sizeof real, "%s", sram::kBatteryName);
  std::vector<uint8_t> bytes;
  char why[128];
  const bool read = sram::readSmallFile(dir, real, sram::kBatteryMax, &bytes, why, sizeof why) && !bytes.empty();
  return sram::rescueOwner(sram::batteryFor(real), read ? &bytes : nullptr);
}

}  // namespace

std::vector<OwnFile> ownFiles() {
  std::vector<OwnFile> files;
  const int dir = baseFd();
  std::string folder = printable(g_base);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  auto add = [&](OwnKind kind, const char* name, const std::string& words) {
    if (presentAt(dir, name)) files.push_back({kind, g_base + std::string(name), words});
  };
  add(OwnKind::Player, BATTERY_FILE, "the saved games");
  for (const std::string& name : setAside(dir))
    add(OwnKind::Player, name.c_str(),
        name.rfind(std::string(BATTERY_FILE) + OLDER_SUFFIX, 0) == 0 ? "older saved games, kept when newer ones were saved"
                                                                     : "saved games the game could not use, set aside");
  add(OwnKind::Player, SETTINGS_FILE, "the settings");
  add(OwnKind::Player, ROM_FILE, "the ROM");
  add(OwnKind::Game, LOG_FILE, "the game's log");
  if (homeFd() < 0) return files;
  const std::string home = sram::homeNow();
  for (const sram::FoundRescue& r : sram::findRescues(ownerNow())) {
    if (r.of != sram::RescueOf::ThisFolder) continue;
    files.push_back({OwnKind::Player, home + r.name,
                     "saved games of " + folder + ", kept in the home folder while the game could not save there"});
    const std::string record = sram::recordName(r.name);
    if (presentAt(homeFd(), record.c_str()))
      files.push_back({OwnKind::Player, home + record, "which folder the saved games in " + printable((home + r.name).c_str()) + " are of"});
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
