#pragma once
// The files beside the executable: the game's folder held open, atomic
// writes, opening only what is a regular file, links followed only where no
// other user could have put them, and names printed escaped.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The names of the files beside the executable, and LINK_HOPS_MAX, as
// scripts/setup knows them too.
#include "player_copy.h"

// The game's folder and the folders held open (below): the calls that
// reach a file through one, or name one, are handed them.
struct Folders;

// Whether what is written to fd reaches anyone: a terminal, a pipe, a socket
// or a regular file does; a closed descriptor, /dev/null, a pipe whose reader
// went away and a terminal whose other end was closed do not.
bool outputReachesSomeone(int fd);
// out = the game's folder + name; false when it does not fit (nothing is
// truncated).
// For what is printed: the files themselves are reached through baseFd.
bool basePath(Folders& folders, char* out, size_t size, const char* name);
// The game's folder (Folders::base), opened at the first call and held in
// folders: every file of the game is reached from it, never by its path
// again. -1 when it could not be opened (baseProblem says why).
int baseFd(Folders& folders);
const char* baseProblem(Folders& folders);
// Lets go of it (the next baseFd opens the game's folder anew).
void baseRelease(Folders& folders);
// This user's home folder: $HOME, else the user's entry, with a trailing
// '/' ("" when none is known). homeFd holds it open as baseFd holds the
// game's folder (one no name leads to any more is opened anew by its path);
// -1 when it cannot be held, and homeProblem says why.
std::string homeFolder();
int homeFd(Folders& folders);
const char* homeProblem(Folders& folders);
// The game's folder is another user's (folderOwnerOther): this user's
// settings and log go to the home folder, under these names, and nothing of
// the folder is written.
bool baseIsAnotherUsers(Folders& folders);
constexpr char HOME_SETTINGS_FILE[] = "qvz3-settings.ini";
constexpr char HOME_LOG_FILE[] = "qvz3.log";
// Whose the folder fd holds is when it is not this user's (as a player is
// told it: the user's name, else "user N"); "" when it is this user's, or
// when this user is root.
std::string folderOwnerOther(int fd);
// Whose st (a file, or a link) is when it is not the player's ("" when it
// is): a user's own, and for root (who plays as the folder's owner would)
// its own and the owner's. Root's is no other player's: the player's own
// start as root made it (or setup, for the player).
std::string othersOwner(Folders& folders, const struct stat& st);
// What the name in dirFd holds when it is another player's, as a line says
// it ("a file of bob's", "a link of user 4242's"), or, for a write that
// goes through links (throughLink), where a link of the player's there
// leads to another's file ("a link to a file of bob's"); "" when the name is
// free or what would be replaced is the player's. A settings file or ROM of
// another's is never replaced.
std::string othersThingAt(Folders& folders, int dirFd, const char* name, bool throughLink);
// The folder held is removed, or no longer reached by any name (its disk
// was unmounted while the game held it): what is written there is lost.
bool baseFolderUnreachable(Folders& folders);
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
// The folders the game's files are reached from, each held once first
// needed: the game's folder (baseFd) and the home folder (homeFd). Whoever
// calls holds them (the program's are the battery state's, sramFolders) and
// hands them to each call that reaches a file through them.
struct Folders {
  // The executable's folder with a trailing '/', or "" (set at start).
  char base[1024] = "";
  HeldFolder baseHeld, homeHeld;
};
// Where the tests kill a copy at each moment of a sequence of writes: a
// hook the writes below (and the battery file's steps) call after each step
// that changes a file (a temporary file written, renamed onto its name, a
// name linked or removed by the battery file's saves), when one is given.
// The program gives none.
using FileStepHook = void (*)(const char* step);
inline void afterFileStep(FileStepHook after, const char* step) {
  if (after) after(step);
}
// Writes data to a new temporary file named for tempFor ("<tempFor>.<pid>.tmp",
// as removeStaleTemps knows them), flushed to disk and left there for the
// caller to put in place; tmp receives its name. False with errno set, and
// nothing left.
bool writeTempFileAt(int dirFd, const char* tempFor, const void* data, size_t size, char* tmp, size_t tmpSize,
                     FileStepHook after = nullptr);
// Writes data to a new file "<path>.<pid>.tmp", flushes it to disk and
// renames it over path, so a crash or a full disk leaves the previous file
// intact. A path that is a symbolic link is written at the link's target.
// False with errno set.
bool writeFileAtomic(const char* path, const void* data, size_t size);
// The same with path relative to the folder dirFd holds open (AT_FDCWD: the
// current one), so the file is written in that folder even after it was
// renamed.
bool writeFileAtomicAt(int dirFd, const char* path, const void* data, size_t size, FileStepHook after = nullptr);
// The same at path itself: a link there is replaced by the file, never
// followed (for a name that must hold only what this process wrote).
bool writeFileAtomicNoFollow(int dirFd, const char* path, const void* data, size_t size, FileStepHook after = nullptr);
// The same only in place of what is this user's and no folder (a file, a
// link, a FIFO of this user's): what another user has at path stays as it
// is, with no moment between the look and the replacing (false, errno
// EEXIST).
bool writeFileAtomicOwn(int dirFd, const char* path, const void* data, size_t size, FileStepHook after = nullptr);
// Renames from to to (both relative to dirFd) only where to holds nothing:
// never over a file (false, errno EEXIST).
bool renameNoReplaceAt(int dirFd, const char* from, const char* to);
// The same at a name nothing holds: never in place of what came there
// meanwhile (false, errno EEXIST).
bool writeFileAtomicNew(int dirFd, const char* path, const void* data, size_t size, FileStepHook after = nullptr);
// The same, its temporary file named as beside's would be ("<beside>.<pid>.tmp"):
// one left by a copy killed meanwhile is removed with beside's leftovers.
bool writeFileNewBeside(int dirFd, const char* beside, const char* path, const void* data, size_t size,
                        FileStepHook after = nullptr);
// Creates name (relative to dirFd) as a new file, open for writing; never
// opens what holds the name already. -1 with errno set (EEXIST: taken).
int createNewFileAt(int dirFd, const char* name, mode_t mode);
// A new, empty file put in place of whatever holds name (only the name is
// replaced: a link is not followed, another file's hard link keeps that
// file), made beside it as "<name>.<pid>.tmp". -1 with errno set.
int createReplacingAt(int dirFd, const char* name, mode_t mode);
// The same only in place of what is this user's and no folder (a file, a
// link, a FIFO of this user's): what another user has at name stays as it
// is, with no moment between the look and the replacing (-1, errno EEXIST).
int createReplacingOwnAt(int dirFd, const char* name, mode_t mode);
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
// Whether st (looked at without following a link) is a regular file of the
// user this process runs as: only such a file at one of the game's names is
// the player's, to be written over, renamed or removed. Anything else there
// (another user's file, or a hard link to one; a FIFO, a link, a folder) is
// left as it is.
bool ownRegularFile(const struct stat& st);
// Removes name (relative to dirFd) only where it is such a file: false,
// with nothing removed, where it is anything else or nothing.
bool removeOwnFileAt(int dirFd, const char* name);
// Removes the temporary files "<name>.<pid>.tmp" of killed copies beside the
// named files; never one a running copy may be writing (its process runs and
// it changed within TEMP_FRESH_SECONDS), nor anything but this user's own
// regular file. Returns how many were removed.
constexpr int TEMP_FRESH_SECONDS = 600;
int removeStaleTemps(Folders& folders, const char* const* names, int count);
// Whether a temporary file of name's stands in dirFd that a running copy
// may be writing still (one removeStaleTemps would leave).
bool tempBeingWritten(int dirFd, const char* name);
// The names in the folder held open as dirFd ("." and ".." among them);
// none when it cannot be listed.
std::vector<std::string> folderEntriesAt(int dirFd);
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
// What a name holds that is no regular file, as the player is told it ("a
// folder", "a FIFO", "a device", ...).
const char* noFileKind(mode_t mode);
// Opens a regular file for reading; anything else (a folder, a FIFO, a
// device) is refused without waiting on it. On failure why receives the
// reason.
FILE* openRegularFile(const char* path, char* why, size_t whySize);
FILE* openRegularFileAt(int dirFd, const char* path, char* why, size_t whySize);
