#pragma once
// settings.ini beside the executable: the online port, the input delay, the
// last host joined and each player's input device.

#include "files.h"
#include "numbers.h"

extern int g_cfgPort;       // net_port, NET_MIN_PORT..NET_MAX_PORT
extern int g_cfgDelay;      // net_delay, NET_MIN_DELAY..NET_MAX_DELAY
extern char g_lastHost[64]; // last_host
void cfgDefaults();
void cfgLoad();
// Writes the whole file through a temporary file; false (and a message) when
// it could not be written, the previous file then stays as it was.
// (after: the tests' hook, files.h).
bool cfgSave(FileStepHook after = nullptr);
