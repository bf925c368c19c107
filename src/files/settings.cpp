// "settings.ini" beside the executable: what the Multiplayer and Controllers
// menus chose. Read once at start-up, written whole when a choice changes.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls.h"
#include "files.h"
#include "settings.h"

void cfgDefaults(OnlineSettings& settings) {
  settings = OnlineSettings{};
  controls_choose(0, SRC_AUTO, 0);
  controls_choose(1, SRC_AUTO, 0);
}

namespace {

// A value ends at the end of the line or at one of stops; one that would go
// on past its 63 characters is not cut but ignored.
bool endsHere(const char* line, int at, const char* stops) {
  return at >= 0 && (line[at] == 0 || strchr(stops, line[at]) != nullptr);
}

// A value runs to its comment or the end of the line, without the blanks
// around it. A number is used whole or not at all: "3333abc" is not port
// 3333. A player's device is read by its beginning, as the menus write it,
// and what follows that is named as ignored.
std::string valueAt(const char* start) {
  start += strspn(start, " \t");
  size_t len = strcspn(start, ";\r\n");
  while (len > 0 && (start[len - 1] == ' ' || start[len - 1] == '\t')) len--;
  return std::string(start, len);
}

// Named as the command line names its values: cut short, with its control
// characters escaped.
std::string shownValue(const std::string& value) { return printable(value.substr(0, 40).c_str()); }

// A player's device: what is read of the value is chosen, and what is not is
// named.
void setPlayer(int num, const std::string& value) {
  const size_t used = controls_fromText(num - 1, value.c_str());
  if (!used) {
    printf("settings.ini: player%d \"%s\" is not auto, keyboard or controller 1 to %d; ignored\n", num,
           shownValue(value).c_str(), CONTROLS_SLOTS);
  } else if (used < value.size()) {
    char chosen[32];
    controls_toText(num - 1, chosen, sizeof chosen);
    printf("settings.ini: player%d \"%s\" is read as %s; \"%s\" after it is ignored\n", num,
           shownValue(value).c_str(), chosen, shownValue(valueAt(value.c_str() + used)).c_str());
  }
}

// The online numbers settings.ini may hold; a line of any other name is
// passed over without a word.
enum class NetNumber { None, Port, Delay };

NetNumber netNumberNamed(const char* name) {
  if (!strcmp(name, "net_port")) return NetNumber::Port;
  if (!strcmp(name, "net_delay")) return NetNumber::Delay;
  return NetNumber::None;
}

void setNetNumber(OnlineSettings& settings, NetNumber which, const std::string& value) {
  int n = 0;
  if (which == NetNumber::Port && net_port_number(value.c_str(), &n)) {
    settings.port = n;
  } else if (which == NetNumber::Delay && net_delay_number(value.c_str(), &n)) {
    settings.delay = n;
  } else if (which == NetNumber::Port) {
    printf("settings.ini: net_port \"%s\" is not a port number (%d to %d); ignored\n", shownValue(value).c_str(),
           NET_MIN_PORT, NET_MAX_PORT);
  } else if (which == NetNumber::Delay) {
    printf("settings.ini: net_delay \"%s\" is not %d to %d; ignored\n", shownValue(value).c_str(), NET_MIN_DELAY,
           NET_MAX_DELAY);
  }
}

void cfgLine(OnlineSettings& settings, const char* line) {
  int num = 0, end = -1;
  char text[64];
  if (sscanf(line, " player%d =%n", &num, &end) == 1 && end >= 0) {
    if (num == 1 || num == 2) setPlayer(num, valueAt(line + end));
    return;
  }
  end = -1;
  if (sscanf(line, " last_host = %63[^ ;\r\n]%n", text, &end) == 1) {
    if (endsHere(line, end, " ;\r\n")) snprintf(settings.lastHost, sizeof settings.lastHost, "%s", text);
    return;
  }
  end = -1;
  if (sscanf(line, " %63[a-z_] =%n", text, &end) == 1 && end >= 0)
    setNetNumber(settings, netNumberNamed(text), valueAt(line + end));
}

// Longer than any line the file can usefully hold; such a line is ignored.
constexpr size_t kMaxLine = 4096;
// The file is six short lines; what lies beyond this is not read at all, so
// a huge file cannot hold the start-up.
constexpr long kMaxRead = 1024 * 1024;

}  // namespace

// Where the settings are read and written: settings.ini in the game's
// folder, or for a user who does not own it, a file of this user's own in
// the home folder (read from the folder until there is one: the owner's
// settings are where the install starts from). theirs: what another user
// has at that name, as a line says it ("" when it is free or this user's),
// which is never replaced nor read as this user's settings.
struct SettingsPlace {
  int dir;
  std::string name, shown, theirs;
};

// Where this user's settings are read from and written: the folder's
// settings.ini, unless the folder is another user's or that name holds
// another user's thing (why: what it holds), which is never replaced; the
// home folder's then.
static SettingsPlace ownPlace(Folders& f, std::string* why = nullptr) {
  const bool foreign = baseIsAnotherUsers(f);
  const std::string theirs = foreign ? "" : othersThingAt(f, baseFd(f), SETTINGS_FILE, true);
  if (why) *why = theirs;
  if (!foreign && theirs.empty()) return {baseFd(f), SETTINGS_FILE, f.base + std::string(SETTINGS_FILE), ""};
  return {homeFd(f), HOME_SETTINGS_FILE, homeFolder() + HOME_SETTINGS_FILE,
          homeFd(f) >= 0 ? othersThingAt(f, homeFd(f), HOME_SETTINGS_FILE, true) : ""};
}

// The place, as the messages name it.
static std::string shownPath(const SettingsPlace& place) { return printable(place.shown.c_str()); }

// Where the settings are read from at start: this user's own place, or
// while the home folder holds no settings of this user's, the folder's
// settings.ini of another user's install (its owner's, where the install
// starts from). Another user's thing at settings.ini in this user's own
// folder is not read either.
static SettingsPlace readPlace(Folders& f) {
  std::string folderTheirs;
  SettingsPlace place = ownPlace(f, &folderTheirs);
  struct stat st;
  const bool noneAtHome = place.dir >= 0 && place.dir != baseFd(f) &&
                          fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
  if (!noneAtHome) return place;
  return {baseFd(f), SETTINGS_FILE, f.base + std::string(SETTINGS_FILE), folderTheirs};
}

// Another user's settings read as this user's are none of this user's: the
// file opened is looked at itself, whatever led to it.
static std::string othersFile(Folders& folders, FILE* f) {
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0) return "";
  const std::string whose = othersOwner(folders, st);
  return whose.empty() ? "" : "a file of " + whose + "'s";
}

// Each line of the file f is read as a setting. Lines are read whole,
// whatever their length, so the tail of a long line is never taken for a
// line of its own; a line holding a NUL byte is not text and is ignored.
static void readLines(OnlineSettings& settings, const SettingsPlace& place, FILE* f) {
  std::string line;
  bool usable = true;
  for (long read = 0;; read++) {
    int c = getc(f);
    if (read == kMaxRead && c != EOF) {
      // The line cut off here is not taken for a whole one.
      printf("%s: only the first %ld bytes are read\n", shownPath(place).c_str(), kMaxRead);
      break;
    }
    if (c == EOF || c == '\n') {
      if (usable && !line.empty()) cfgLine(settings, line.c_str());
      if (c == EOF) break;
      line.clear();
      usable = true;
      continue;
    }
    if (c == 0 || line.size() >= kMaxLine) usable = false;
    if (usable) line += (char)c;
  }
}

void cfgLoad(Folders& folders, OnlineSettings& settings) {
  char why[128];
  SettingsPlace place = readPlace(folders);
  // The owner's settings.ini of another user's install is read as the
  // install's; anything else of another user's is not.
  const bool installs = place.dir == baseFd(folders) && baseIsAnotherUsers(folders);
  FILE* f = place.dir >= 0 && place.theirs.empty() ? openRegularFileAt(place.dir, place.name.c_str(), why, sizeof why)
                                                   : nullptr;
  if (!installs && place.theirs.empty()) place.theirs = othersFile(folders, f);
  if (!place.theirs.empty()) {
    if (f) fclose(f);
    printf("%s: %s, left as it is and not read; the settings start from their defaults\n", shownPath(place).c_str(),
           place.theirs.c_str());
    return;
  }
  if (!f) return;
  readLines(settings, place, f);
  fclose(f);
}

// Tells why the settings could not be written at place (err).
static void tellUnwritten(Folders& f, const SettingsPlace& place, int err) {
  // Not put in place of what came there since it was looked at: another
  // user's thing, or a folder.
  const std::string came =
      err == EEXIST && place.dir != baseFd(f) ? othersThingAt(f, place.dir, place.name.c_str(), true) : "";
  if (!came.empty()) {
    printf("%s: %s, left as it is; the settings are kept only until the game ends\n", shownPath(place).c_str(),
           came.c_str());
    return;
  }
  struct stat st;
  if (err == EEXIST && fstatat(place.dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
    err = EISDIR;
  printf("can't write %s (%s)\n", shownPath(place).c_str(), fileProblem(err));
}

bool cfgSave(Folders& f, const OnlineSettings& settings, FileStepHook after) {
  char p1[32], p2[32];
  controls_toText(0, p1, sizeof p1);
  controls_toText(1, p2, sizeof p2);
  // Only the part of the address that reads back: a blank, ';' or line end in
  // it would otherwise end the value or start a line of its own.
  char host[64];
  snprintf(host, sizeof host, "%.*s", (int)strcspn(settings.lastHost, " \t;\r\n"), settings.lastHost);
  char text[600];
  int n = snprintf(text, sizeof text,
                   "%s\n"
                   "net_port = %d    ; TCP port a hosted game listens on\n"
                   "net_delay = %d      ; frames of input delay (2 = same city, 3-4 = far away)\n"
                   "last_host = %s\n"
                   "player1 = %s      ; auto (keyboard + first free controller), keyboard, controller N\n"
                   "player2 = %s      ; auto (next free controller), keyboard, controller N\n",
                   SETTINGS_HEADER, settings.port, settings.delay, host, p1, p2);
  std::string theirs;
  const SettingsPlace place = ownPlace(f, &theirs);
  const std::string folderShown = printable((f.base + std::string(SETTINGS_FILE)).c_str());
  if (!place.theirs.empty()) {
    // Neither name is the player's to write: the settings are the ones in
    // memory, for this run.
    if (!theirs.empty()) printf("%s: %s, left as it is\n", folderShown.c_str(), theirs.c_str());
    printf("%s: %s, left as it is; the settings are kept only until the game ends\n", shownPath(place).c_str(),
           place.theirs.c_str());
    return false;
  }
  if (!theirs.empty())
    printf("%s: %s, left as it is; the settings are kept in %s instead\n", folderShown.c_str(), theirs.c_str(),
           shownPath(place).c_str());
  if (place.dir < 0) {
    printf("can't write %s (%s)\n", shownPath(place).c_str(), place.dir == baseFd(f) ? baseProblem(f) : homeProblem(f));
    return false;
  }
  // This user's own file is written at its name itself: a link of this
  // user's there is replaced, never followed, and what another user put
  // there since it was looked at stays.
  const bool fits = n >= 0 && n < (int)sizeof text;
  const bool written =
      fits && (place.dir == baseFd(f) ? writeFileAtomicAt(place.dir, SETTINGS_FILE, text, (size_t)n, after)
                                     : writeFileAtomicOwn(place.dir, place.name.c_str(), text, (size_t)n, after));
  if (!written) {
    tellUnwritten(f, place, fits ? errno : ENAMETOOLONG);
    return false;
  }
  return true;
}
