// "settings.ini" beside the executable: what the Multiplayer and Controllers
// menus chose. Read once at start-up, written whole when a choice changes.
#include <cstdio>
#include <cstring>

#include "controls.h"
#include "shell.h"

int g_cfgPort = 7845;
int g_cfgDelay = 3;
char g_lastHost[64];

void cfgDefaults() {
  g_cfgPort = 7845;
  g_cfgDelay = 3;
  g_lastHost[0] = 0;
  controls_choose(0, SRC_AUTO, 0);
  controls_choose(1, SRC_AUTO, 0);
}

static void cfgLine(const char* line) {
  int num = 0;
  char text[64];
  if (sscanf(line, " player%d = %63[^;\r\n]", &num, text) == 2) {
    if (num == 1 || num == 2) controls_fromText(num - 1, text);
    return;
  }
  if (sscanf(line, " last_host = %63[^ ;\r\n]", text) == 1) {
    snprintf(g_lastHost, sizeof g_lastHost, "%s", text);
    return;
  }
  if (sscanf(line, " %63[a-z_] = %d", text, &num) == 2) {
    if (!strcmp(text, "net_port") && num >= 1 && num <= 65535) g_cfgPort = num;
    if (!strcmp(text, "net_delay") && num >= 1 && num <= 30) g_cfgDelay = num;
  }
}

void cfgLoad() {
  char path[1200];
  if (!basePath(path, sizeof path, "settings.ini")) return;
  FILE* f = fopen(path, "r");
  if (!f) return;
  char line[200];
  bool continuation = false;
  while (fgets(line, sizeof line, f)) {
    bool whole = strchr(line, '\n') != nullptr || feof(f);
    // The tail of an overlong line is not a line of its own.
    if (!continuation) cfgLine(line);
    continuation = !whole;
  }
  fclose(f);
}

bool cfgSave() {
  char path[1200];
  if (!basePath(path, sizeof path, "settings.ini")) {
    printf("can't write %ssettings.ini\n", g_base);
    return false;
  }
  char p1[32], p2[32];
  controls_toText(0, p1, sizeof p1);
  controls_toText(1, p2, sizeof p2);
  // Only the part of the address that reads back: a blank, ';' or line end in
  // it would otherwise end the value or start a line of its own.
  char host[64];
  snprintf(host, sizeof host, "%.*s", (int)strcspn(g_lastHost, " \t;\r\n"), g_lastHost);
  char text[600];
  int n = snprintf(text, sizeof text,
                   "; Quillmoor 3 - native: settings (Multiplayer and Controllers menus)\n"
                   "net_port = %d    ; TCP port a hosted game listens on\n"
                   "net_delay = %d      ; frames of input delay (2 = same city, 3-4 = far away)\n"
                   "last_host = %s\n"
                   "player1 = %s      ; auto (keyboard + first free controller), keyboard, controller N\n"
                   "player2 = %s      ; auto (next free controller), keyboard, controller N\n",
                   g_cfgPort, g_cfgDelay, host, p1, p2);
  if (n < 0 || n >= (int)sizeof text || !writeFileAtomic(path, text, (size_t)n)) {
    printf("can't write %s\n", path);
    return false;
  }
  return true;
}
