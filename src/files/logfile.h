#pragma once
// The log file beside the executable, where the play modes write their
// output.

struct Folders;

// Points standard output at the log file name in the folder dirFd holds: a
// new one (fresh), else the end of the one there; anything but a regular
// file of this user's there sends output nowhere, and what another user
// has at the name is never replaced. Nothing is done when dirFd is -1.
// False when standard output was left where it was.
bool openLogFile(int dirFd, const char* name, bool fresh);
// The game's log: qvz3.log in its folder (fresh: this copy holds the
// folder's lock), or for a user who does not own the folder, HOME_LOG_FILE
// in that user's home folder (fresh when this copy plays). Where another
// user has something at qvz3.log, it is left as it is and the log goes to
// HOME_LOG_FILE, its first line saying why; where that is another user's
// too, there is no log, said on standard error with both names.
void openGameLog(Folders& folders, bool fresh, bool playing);
// Standard output that reaches no one any more (the reader of a pipe went
// away, a terminal's window was closed) pointed at the game's log, added to
// at its end, as openGameLog(folders, false, false) does it. Where there is
// no log to write, nothing is said: a start whose output reached no one said
// so already, and would say it again at every save; standard error mostly
// went with standard output otherwise.
void reopenGameLog(Folders& folders);
// Whether this folder's log is HOME_LOG_FILE in the home folder: the folder
// is another user's, or its qvz3.log is.
bool gameLogInHome(Folders& folders);
