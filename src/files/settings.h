#pragma once
// settings.ini beside the executable: the online port, the input delay, the
// last host joined and each player's input device.

#include "files.h"
#include "numbers.h"

// The online numbers the file holds, as the menus chose them: the caller
// holds them (the program's are online_glue's g_settings) and hands them to
// each call. The players' devices are the controls' (controls.h).
struct OnlineSettings {
  int port = NET_DEFAULT_PORT;    // net_port, NET_MIN_PORT..NET_MAX_PORT
  int delay = NET_DEFAULT_DELAY;  // net_delay, NET_MIN_DELAY..NET_MAX_DELAY
  char lastHost[64] = "";         // last_host
};
void cfgDefaults(OnlineSettings& settings);
void cfgLoad(Folders& folders, OnlineSettings& settings);
// Writes the whole file through a temporary file; false (and a message) when
// it could not be written, the previous file then stays as it was.
// (after: the tests' hook, files.h).
bool cfgSave(Folders& folders, const OnlineSettings& settings, FileStepHook after = nullptr);
