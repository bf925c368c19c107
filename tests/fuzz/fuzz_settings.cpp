// libFuzzer target: settings.ini as the input holds it. What is read must
// be in range, and the file the game writes of it must read back as itself:
// a second load and save writes the same text.

#include <cstring>

#include "fuzz_files.h"
#include "numbers.h"
#include "battery.h"
#include "settings.h"

using namespace fuzzfiles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setUp("settings"), true);
  (void)ready;
  const std::string path = game() + "settings.ini";
  writeFile(path, std::vector<uint8_t>(data, data + size));
  OnlineSettings settings;
  cfgDefaults(settings);
  cfgLoad(sramFolders(), settings);
  if (settings.port < NET_MIN_PORT || settings.port > NET_MAX_PORT || settings.delay < NET_MIN_DELAY ||
      settings.delay > NET_MAX_DELAY || memchr(settings.lastHost, 0, sizeof settings.lastHost) == nullptr)
    __builtin_trap();
  if (!cfgSave(sramFolders(), settings)) __builtin_trap();
  const std::vector<uint8_t> written = readFile(path);
  cfgDefaults(settings);
  cfgLoad(sramFolders(), settings);
  if (!cfgSave(sramFolders(), settings)) __builtin_trap();
  if (readFile(path) != written) __builtin_trap();
  return 0;
}
