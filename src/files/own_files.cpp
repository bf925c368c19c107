// The files of this folder's: those the game keeps beside itself, and the
// rescues in the home folder that are this folder's by the one rule of
// whose a rescue is (sramHomeRescues). Only a regular file of this user's
// under a name the game gives is the player's; anything else at such a
// name (a FIFO, a link, a folder, another user's file) is named as what it
// is and whose, and left.
#include "own_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "battery.h"
#include "files.h"
#include "logfile.h"

namespace {

// Digits only, at least one; a leading zero only in "0" itself (no game name
// holds one).
bool plainNumber(const std::string& s, size_t at, size_t end, long long* value) {
  if (at >= end || end - at > 18 || (s[at] == '0' && end - at > 1)) return false;
  long long v = 0;
  for (size_t i = at; i < end; i++) {
    if (!isdigit((unsigned char)s[i])) return false;
    v = v * 10 + (s[i] - '0');
  }
  *value = v;
  return true;
}

// "-T-P-I": the name made of the time, the process and a count when every
// numbered one was taken.
bool stampedTail(const std::string& tail) {
  if (tail.empty() || tail[0] != '-') return false;
  size_t at = 1;
  for (int part = 0; part < 3; part++) {
    const size_t end = part == 2 ? tail.size() : tail.find('-', at);
    long long v = 0;
    if (end == std::string::npos || !plainNumber(tail, at, end, &v)) return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

bool ownAsideName(const std::string& name, const char* suffix) {
  const std::string stem = std::string(BATTERY_FILE) + suffix;
  if (name.compare(0, stem.size(), stem) != 0) return false;
  const std::string tail = name.substr(stem.size());
  long long n = 0;
  if (tail.empty()) return true;
  if (plainNumber(tail, 0, tail.size(), &n)) return n >= 2 && n <= ASIDE_NAMES_MAX;
  return stampedTail(tail);
}

namespace {

// What a name holds, looked at without following a link: "" for a regular
// file of this user's, else the words for what is left there; false when the
// name holds nothing.
bool lookAt(int dir, const char* name, std::string* left) {
  struct stat st;
  if (dir == -1 || fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  *left = notOwnWords(st);
  return true;
}

// The battery file's older copies and those set aside as unusable, by the
// names the game gives them: the battery file's name, the suffix, and a
// number or the stamp it took when every number was taken.
std::vector<std::string> setAside(int dir) {
  std::vector<std::string> names;
  if (dir < 0) return names;
  for (const std::string& name : folderEntriesAt(dir))
    if (ownAsideName(name, OLDER_SUFFIX) || ownAsideName(name, ASIDE_SUFFIX)) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

struct Lister {
  std::vector<OwnFile> own, left;
  void add(int dir, const std::string& whole, const char* name, OwnKind kind, const std::string& words) {
    std::string leftWords;
    if (!lookAt(dir, name, &leftWords)) return;
    if (leftWords.empty()) own.push_back({kind, whole, words});
    else left.push_back({OwnKind::Left, whole, leftWords});
  }
};

void listFolder(Folders& f, Lister& l) {
  const int dir = baseFd(f);
  auto add = [&](OwnKind kind, const char* name, const std::string& words) {
    l.add(dir, f.base + std::string(name), name, kind, words);
  };
  add(OwnKind::Player, BATTERY_FILE, "the saved games");
  for (const std::string& name : setAside(dir))
    add(OwnKind::Player, name.c_str(),
        ownAsideName(name, OLDER_SUFFIX) ? "older saved games, kept when newer ones were saved"
                                         : "saved games the game could not use, set aside");
  add(OwnKind::Player, SETTINGS_FILE, "the settings");
  add(OwnKind::Player, ROM_FILE, "the ROM");
  add(OwnKind::Game, LOG_FILE, "the game's log");
}

// One rescue in the home folder named by this folder's path, and its
// record: the player's, or left and said why.
void listHomeRescue(Lister& l, const SramHomeRescue& r, const std::string& folder) {
  if (!r.leftWords.empty()) {
    l.left.push_back({OwnKind::Left, r.path, r.leftWords});
    return;
  }
  std::string leftWords;
  const bool recordThere = lookAt(AT_FDCWD, r.record.c_str(), &leftWords);
  if (recordThere && !leftWords.empty()) l.left.push_back({OwnKind::Left, r.record, leftWords});
  if (r.path.empty()) {
    // A record with no rescue beside it: the next start removes it, and so
    // does a purge where it names this folder by its path (it holds no saves
    // to weigh).
    if (!recordThere || !leftWords.empty()) return;
    const bool ours = r.recordOf == SramRescueOf::ThisFolder || r.recordOf == SramRescueOf::NotAsRecorded;
    (ours ? l.own : l.left)
        .push_back({ours ? OwnKind::Player : OwnKind::Left, r.record,
                    ours ? "the record of a rescue of " + folder + " that is not there (a save or its removal was cut off)"
                         : "the record of a rescue of another folder that is not there; left as it is, for a start "
                           "of the game to remove"});
    return;
  }
  if (r.of == SramRescueOf::NotAsRecorded) {
    // Named by this folder's path, but beside a battery file that does not
    // hold what that one held: maybe another folder's at the same path.
    l.left.push_back({OwnKind::Left, r.path,
                      "saved games kept for a folder at the path " + folder + ", which may be another folder than "
                      "this one (its battery file does not hold what that one held); left as it is"});
    if (recordThere && leftWords.empty())
      l.left.push_back({OwnKind::Left, r.record,
                        "which folder the saved games in " + printable(r.path.c_str()) + " are of; left with them"});
    return;
  }
  const bool empty = r.of == SramRescueOf::NotYet && r.recordOf == SramRescueOf::ThisFolder;
  if (r.of != SramRescueOf::ThisFolder && !empty) return;
  l.own.push_back({OwnKind::Player, r.path,
                   empty ? "an empty rescue of " + folder + ", taken for saves of it that were cut off before they were written"
                         : "saved games of " + folder + ", kept in the home folder while the game could not save there"});
  if (recordThere && leftWords.empty())
    l.own.push_back({OwnKind::Player, r.record, "which folder the saved games in " + printable(r.path.c_str()) + " are of"});
}

void listHome(Folders& f, Lister& l) {
  std::string folder = printable(f.base);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The log kept there for this folder; only as a regular file of this
  // user's, as every name.
  if (gameLogInHome(f))
    l.add(homeFd(f), homeFolder() + HOME_LOG_FILE, HOME_LOG_FILE, OwnKind::Game,
          "the game's log, kept in the home folder for " + folder);
  for (const SramHomeRescue& r : sramHomeRescues(f)) listHomeRescue(l, r, folder);
}

Lister listAll(Folders& f) {
  Lister l;
  listFolder(f, l);
  listHome(f, l);
  return l;
}

bool print(FILE* out, const std::vector<OwnFile>& files) {
  for (const OwnFile& f : files) {
    const char* kind = f.kind == OwnKind::Player ? "player" : f.kind == OwnKind::Game ? "game" : "left";
    fprintf(out, "%s\t%s\t", kind, f.words.c_str());
    fwrite(f.path.data(), 1, f.path.size(), out);
    fputc('\0', out);
  }
  return fflush(out) == 0 && !ferror(out);
}

}  // namespace

std::vector<OwnFile> ownFiles(Folders& f) { return listAll(f).own; }

std::vector<OwnFile> leftFiles(Folders& f) { return listAll(f).left; }

bool printOwnFiles(Folders& f, FILE* out) {
  const char* left = getenv(LIST_LEFT_VARIABLE);
  return left && !strcmp(left, "1") ? printGameNames(f, out) : print(out, ownFiles(f));
}

bool printGameNames(Folders& f, FILE* out) {
  Lister l = listAll(f);
  l.own.insert(l.own.end(), l.left.begin(), l.left.end());
  return print(out, l.own);
}
