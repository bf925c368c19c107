#pragma once
// The host shell's process-wide values and the operations its modules share:
// the command line, the settings file, the ROM and battery-RAM files, paths
// beside the executable and the scripted bot input.

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- process-wide values (set by start-up, read by the modes) ----
extern char g_base[1024];        // executable folder with trailing '/', or ""
extern const char* g_romArg;     // --rom value (points into argv)
extern const char* g_netHost;    // --host value, "" without one
extern const char* g_netJoin;    // --join value
extern int g_netDelay;           // --delay
extern int g_mpStart;            // --mp: 1 host, 2 join
extern int g_hiddenTest;         // --hidden-test frames
extern int g_virtualPads;        // --virtual-pads count
extern bool g_shots;             // --shots
extern bool g_audioOld;          // --audio-old
extern bool g_consoleFilter;     // cleared by --no-console-filter
extern bool g_loopback;          // --loopback (handed to the online code)
// The signal (SIGHUP, SIGTERM, SIGINT) that asked the play loop to end as Esc
// does; 0 while none came.
extern volatile sig_atomic_t g_quitSignal;

// ---- command line ----
constexpr int CMDLINE_MAX_WARNINGS = 8;
struct CmdLine {
  const char* mode;        // "play" unless a mode option was given
  int frames;              // count of the last counted option (never negative)
  const char* romPath;     // --rom value, null without one
  const char* importPath;  // --import value
  bool help;               // --help: the usage text, and nothing else is done
  bool version;            // --version
  // One line per ignored argument or unusable value, for start-up to print
  // once standard output has its place.
  char warnings[CMDLINE_MAX_WARNINGS][160];
  int warningCount;
};
// Puts every option value back to its default (start of the process).
void resetOptions();
// Reads argv[1..argc-1] strictly left to right; unknown arguments and options
// whose value is missing are ignored, each with a warning line.
CmdLine parseCommandLine(int argc, const char* const* argv);
// What --help prints: the options and keys in short.
const char* usageText();
// The play modes write their output to the log file beside the executable.
bool isPlayMode(const char* mode);
// A whole decimal number in int's range: blanks, an optional sign and digits,
// nothing after them. Every number the user gives, on the command line or in
// settings.ini, is used whole by this rule or not at all.
bool wholeNumber(const char* text, long* out);

// ---- settings.ini ----
extern int g_cfgPort;       // net_port, 1..65535
extern int g_cfgDelay;      // net_delay, 1..30
extern char g_lastHost[64]; // last_host
void cfgDefaults();
void cfgLoad();
// Writes the whole file through a temporary file; false (and a message) when
// it could not be written, the previous file then stays as it was.
bool cfgSave();

// ---- files beside the executable ----
// Whether what is written to fd reaches anyone: a terminal, a pipe, a socket
// (a session journal) or a regular file does; a closed descriptor and a
// device that is not a terminal (/dev/null, which a desktop entry's start
// gives) do not.
bool outputReachesSomeone(int fd);
// out = g_base + name; false when it does not fit (nothing is truncated).
// For what is printed: the files themselves are reached through baseFd().
bool basePath(char* out, size_t size, const char* name);
// The game's folder (g_base), opened when first asked for (at start) and
// held from then on: every file of the game is reached from it, never by
// its path again, so a folder on the way renamed or swapped for a link
// later changes nothing. -1 when it could not be opened (baseProblem says
// why).
int baseFd();
const char* baseProblem();
// Lets go of it (the next baseFd() opens g_base anew).
void baseRelease();
// The folder held is removed, or no longer reached by any name (its disk
// was unmounted while the game held it): what is written there is lost.
bool baseFolderUnreachable();
// Opens the folder at path (relative to dirFd unless absolute) for use as
// the dirFd of other calls. As root, one folder at a time: a link on the way
// is followed only when no other user could have put or changed it (it is
// root's, in a folder only root may change), else -1 with errno
// LINK_UNTRUSTED. why receives the reason of a failure.
int openFolderAt(int dirFd, const char* path, char* why, size_t whySize);
// A folder opened with openFolderAt when first asked for and held from then
// on, opened anew only when asked for by another path (tests point the
// game's folder elsewhere between cases); why says why fd is -1.
struct HeldFolder {
  int fd = -1;
  std::string heldFor, why;
};
int holdFolder(HeldFolder* held, const std::string& path);
void releaseFolder(HeldFolder* held);
// Writes data to a new file "<path>.<pid>.tmp", flushes it to disk and
// renames it over path, so a crash or a full disk leaves the previous file
// intact. A path that is a symbolic link is written at the link's target.
// False with errno set.
bool writeFileAtomic(const char* path, const void* data, size_t size);
// The same with path relative to the folder dirFd holds open (AT_FDCWD: the
// current one), so the file is written in that folder even after it was
// renamed.
bool writeFileAtomicAt(int dirFd, const char* path, const void* data, size_t size);
// The same at path itself: a link there is replaced by the file, never
// followed (for a name that must hold only what this process wrote).
bool writeFileAtomicNoFollow(int dirFd, const char* path, const void* data, size_t size);
// Creates name (relative to dirFd) as a new file, open for writing; never
// opens what holds the name already. -1 with errno set (EEXIST: taken).
int createNewFileAt(int dirFd, const char* name, mode_t mode);
// A new, empty file put in place of whatever holds name (only the name is
// replaced: a link is not followed, another file's hard link keeps that
// file), made beside it as "<name>.<pid>.tmp". -1 with errno set.
int createReplacingAt(int dirFd, const char* name, mode_t mode);
// Opens the file at name (relative to dirFd) with flags, only once it is
// seen to be a regular file (with anyKind also a folder or a FIFO): never a
// link (ELOOP) nor a device (ENODEV), which is not even opened. st receives
// what it is. -1 with errno set.
int openExistingAt(int dirFd, const char* name, int flags, bool anyKind, struct stat* st);
// The name the system knows what fd holds by now (after a rename, its new
// one; "" without /proc). AT_FDCWD: the current folder.
std::string heldName(int fd);
// Whether what fd holds is still reached by a name, and by which: not when
// it was removed, nor when its disk was unmounted (lazily) while held or its
// name now leads to something else.
bool reachedByName(int fd, std::string* name);
// A walk along symbolic links: each one followed by follow, at most
// LINK_HOPS_MAX on one walk (as the system allows), so a loop of links ends
// (ELOOP). As root a link is followed only when root owns it and no other
// user may replace it in its folder (LINK_UNTRUSTED).
constexpr int LINK_HOPS_MAX = 40;
struct LinkWalk {
  int hops = 0;
  // target receives what the link at name (relative to at; "" for at
  // itself) points to; link is its lstat, folder the stat of its folder.
  bool follow(int at, const char* name, const struct stat& link, const struct stat& folder, std::string* target);
};
// Why resolveLinks refused a link as root: it is another user's, or in a
// folder another user may write (who could point it at any file).
constexpr int LINK_UNTRUSTED = ENOLINK;
// What a failed write or open tells the player: strerror, or for
// LINK_UNTRUSTED what that means.
const char* fileProblem(int err);
// Removes the temporary files "<name>.<pid>.tmp" that writeFileAtomic left
// beside the named files (file names in the game's folder) in a process that
// did not end; never one that a running copy may be writing now (its
// process runs and the file was modified within TEMP_FRESH_SECONDS), never
// anything but a regular file. Returns how many were removed.
constexpr int TEMP_FRESH_SECONDS = 600;
int removeStaleTemps(const char* const* names, int count);
// The same in the folder dirFd holds, named shownDir (with its trailing
// '/') in what is printed; names are file names in it.
int removeStaleTempsAt(int dirFd, const char* shownDir, const char* const* names, int count);
// text with its control characters escaped as in C ("\\n", "\\x1b"): a
// file name printed this way cannot forge or break a line of output.
std::string printable(const char* text);
// The file a chain of symbolic links ends at (path itself when it is none,
// also when that file does not exist yet). As root, a link another user
// could have put or changed is not followed (false, errno LINK_UNTRUSTED).
bool resolveLinks(const char* path, char* out, size_t size);
// The same for a path relative to the folder dirFd; out is relative to it
// too unless a link pointed to an absolute path.
bool resolveLinksAt(int dirFd, const char* path, char* out, size_t size);
// Opens a regular file for reading; anything else (a folder, a FIFO, a
// device) is refused without waiting on it. On failure why receives the
// reason.
FILE* openRegularFile(const char* path, char* why, size_t whySize);
FILE* openRegularFileAt(int dirFd, const char* path, char* why, size_t whySize);

// ---- ROM image ----
constexpr size_t ROM_SIZE = 0x400000;
constexpr size_t ROM_HEADERED = 0x400200;
constexpr size_t ROM_BUFFER = 0x400201;
extern uint8_t* g_rom;
extern const uint32_t kRomDigest;  // CRC-32 the accepted image must have
extern const char* const kRomName; // default file name beside the executable
uint32_t crc32(const uint8_t* data, size_t size);
bool loadRom(const char* path);
// The same for name relative to the folder dirFd holds; path is how it is
// printed.
bool loadRomAt(int dirFd, const char* name, const char* path);
// Why the last loadRom could not read its file ("" when the file was read
// but is not the expected image).
const char* romProblem();
bool importRom();
// Why loadRom refused the file it read: its size against 4 MiB, or its
// CRC-32 against the ROM's (one sentence, as the box and the output give it).
void romRefusalReason(char* out, size_t size);
// The warning box's text after loadRom refused path: the refusal, the
// file's name and why (its size or its CRC-32 against the ROM's).
void romRefusalText(const char* path, char* out, size_t size);

// ---- scripted input ----
extern uint32_t g_rng;
// Puts the bot's random sequence back to its start with the given seed.
void botReset(uint32_t seed);
uint16_t botButtons(uint32_t frame);
