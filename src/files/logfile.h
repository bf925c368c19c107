#pragma once
// The log file beside the executable, where the play modes write their
// output.

// Points standard output at the log file name in the folder dirFd holds: a
// new one (fresh), else the end of the one there; anything but a regular
// file there sends output nowhere. Nothing is done when dirFd is -1.
void openLogFile(int dirFd, const char* name, bool fresh);
