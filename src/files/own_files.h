#pragma once
// Which files of the game's folder and of the home folder are this
// folder's, as the game itself decides it: scripts/setup asks the installed
// program (qvz3 --list-own-files) rather than deciding it again.

#include <cstdio>
#include <string>
#include <vector>

// What becomes of a file at an uninstall: the player's own (saved games,
// settings, the ROM, the saves kept in the home folder) stays unless a
// purge is asked for; the game's own (its log) goes.
enum class OwnKind { Player, Game };

struct OwnFile {
  OwnKind kind;
  std::string path;   // the whole path, exactly as it is
  std::string words;  // what it is, as the player is told it (names in it escaped)
};

// The files there are now, the folder's first, then those in the home
// folder; needs the game's folder held (baseFd).
std::vector<OwnFile> ownFiles();

// Prints them to out, each as "KIND<tab>WORDS<tab>PATH" ended by a NUL, KIND
// "player" or "game": a name may hold a line break or a tab, and the path
// comes last, whole. False when out could not take it all.
bool printOwnFiles(FILE* out);
