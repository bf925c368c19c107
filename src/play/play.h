#pragma once
// The play loop: the game in its window, paced by its sound, with the
// players' controls, the battery RAM and the online partner.

// ---- what the command line sets for it ----
extern const char* g_romArg;     // --rom value (points into argv)
extern int g_hiddenTest;         // --hidden-test frames
extern int g_virtualPads;        // --virtual-pads count
extern bool g_audioOld;          // --audio-old
extern bool g_consoleFilter;     // cleared by --no-console-filter (also the developer modes')

// The play modes (play, interp, bot), returning the process exit status.
int modePlay(bool interp, bool bot);
// SDL sees only virtual joysticks (self-tests with attached virtual pads).
void onlyVirtualPads();
