#pragma once
// The log file beside the executable, where the play modes write their
// output.

// Points standard output at the log file name in the folder dirFd holds: a
// new one (fresh), else the end of the one there; anything but a regular
// file there sends output nowhere. Nothing is done when dirFd is -1.
void openLogFile(int dirFd, const char* name, bool fresh);
// The game's log: qvz3.log in its folder (fresh: this copy holds the
// folder's lock), or for a user who does not own the folder, HOME_LOG_FILE
// in that user's home folder (fresh when this copy plays).
void openGameLog(bool fresh, bool playing);
