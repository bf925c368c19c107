#pragma once
// Which files of the game's folder and of the home folder are this
// folder's, as the game itself decides it: scripts/setup asks the installed
// program (qvz3 --list-own-files) rather than deciding it again.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

struct Folders;

// What becomes of a file at an uninstall: the player's own (saved games,
// settings, the ROM, the saves kept in the home folder) stays unless a
// purge is asked for; the game's own (its log) goes. Anything else at one of
// the game's names (Left: a FIFO, a link, a folder, another user's file) is
// never the game's to remove.
enum class OwnKind { Player, Game, Left };

struct OwnFile {
  OwnKind kind;
  std::string path;   // the whole path, exactly as it is
  std::string words;  // what it is, as the player is told it (names in it escaped)
};

// The files there are now, the folder's first, then those in the home
// folder: only regular files of this user's, under the names the game gives
// them; needs the game's folder held (baseFd).
std::vector<OwnFile> ownFiles(Folders& folders);
// What is at those names and is not the player's own (kind Left), with what
// it is and whose.
std::vector<OwnFile> leftFiles(Folders& folders);

// Whether name is one the game gives a battery file set aside with suffix
// (OLDER_SUFFIX, ASIDE_SUFFIX): the bare suffix, a number 2 to ASIDE_NAMES_MAX, or the
// stamp "-T-P-I" taken when every number is.
bool ownAsideName(const std::string& name, const char* suffix);
// The words for what st is when it is not a regular file of this user's
// (what it is, and whose); "" when it is one.
std::string notOwnWords(const struct stat& st);

// Prints the own files to out (qvz3 --list-own-files), each as
// "KIND<tab>WORDS<tab>PATH" ended by a NUL, KIND "player" or "game": a name
// may hold a line break or a tab, and the path comes last, whole. False when
// out could not take it all. With LIST_LEFT_VARIABLE set to "1" in the
// environment, as printGameNames: an earlier setup, which removes every
// entry it is given, never sets it.
constexpr char LIST_LEFT_VARIABLE[] = "QVZ3_LIST_LEFT";
bool printOwnFiles(Folders& folders, FILE* out);
// The own files followed by what else is at the game's names, KIND "left",
// never to be removed.
bool printGameNames(Folders& folders, FILE* out);
