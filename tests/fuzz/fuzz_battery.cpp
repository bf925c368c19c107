// libFuzzer target: the battery file, the files beside it and the rescue
// files with their records in the home folder, as the input makes them: a
// session starts on them, plays (the game changing its battery RAM, the
// play loop's looks), and saves at its end. A save that says it succeeded
// must have put the battery RAM in a file, and the next start must play on
// from exactly that.

#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <ctime>

#include "battery.h"
#include "fuzz_files.h"
#include "player_copy.h"
#include "romfile.h"
#include "snes.h"

using namespace fuzzfiles;

namespace {

// A 64 KiB LoROM image with 8 KiB of battery RAM.
std::vector<uint8_t> image() {
  std::vector<uint8_t> rom(0x10000, 0xEA);
  uint8_t* h = rom.data() + 0x7FC0;
  memcpy(h, "QVZ FUZZ BATTERY     ", 21);
  h[21] = 0x20;
  h[22] = 0x02;  // RAM + battery
  h[23] = 0x06;
  h[24] = 0x03;  // 8 KiB
  h[28] = 0xFF;
  h[29] = 0xFF;
  h[60] = 0x00;
  h[61] = 0x80;
  return rom;
}

struct Fixture {
  Snes* snes = snes_init();
  size_t ramSize = 0;
  Fixture() {
    setUp("battery");
    std::vector<uint8_t> rom = image();
    if (!snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) __builtin_trap();
    ramSize = static_cast<size_t>(snes_saveBattery(snes, nullptr));
    if (ramSize == 0) __builtin_trap();
  }
  std::vector<uint8_t> ram() const {
    std::vector<uint8_t> r(ramSize);
    snes_saveBattery(snes, r.data());
    return r;
  }
  void setRam(const std::vector<uint8_t>& r) { snes_loadBattery(snes, r.data(), static_cast<int>(r.size())); }
};

// Bytes of a file: of the battery RAM's size (most of them one value), or of
// any size up to three times it.
std::vector<uint8_t> contents(FuzzedDataProvider& in, size_t ramSize) {
  const size_t size = in.ConsumeBool() ? ramSize : in.ConsumeIntegralInRange<size_t>(0, 3 * ramSize);
  std::vector<uint8_t> bytes(size, in.ConsumeIntegral<uint8_t>());
  const std::vector<uint8_t> some = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
  const size_t at = size ? in.ConsumeIntegralInRange<size_t>(0, size - 1) : 0;
  for (size_t i = 0; i < some.size() && at + i < size; i++) bytes[at + i] = some[i];
  return bytes;
}

// Sets a file's times to seconds before now.
void age(const std::string& path, unsigned seconds) {
  struct timespec t[2];
  clock_gettime(CLOCK_REALTIME, &t[0]);
  t[0].tv_sec -= seconds;
  t[1] = t[0];
  utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW);
}

// What the name of a file the game reads or writes holds.
void makeAt(FuzzedDataProvider& in, const std::string& path, size_t ramSize, std::vector<uint8_t>* held) {
  removeAll(path);
  // A link in the game's folder leads on relative to it, one in the home
  // folder by the whole path.
  const std::string there = path.rfind(game(), 0) == 0 ? "elsewhere/" : game() + "elsewhere/";
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      break;
    case 1:
    case 2:
      *held = contents(in, ramSize);
      writeFile(path, *held);
      age(path, in.ConsumeIntegral<uint16_t>());
      break;
    case 3:
      // A link to a file in a folder of the game's folder.
      mkdir((game() + "elsewhere").c_str(), 0755);
      *held = contents(in, ramSize);
      writeFile(game() + "elsewhere/real", *held);
      if (symlink((there + "real").c_str(), path.c_str()) != 0) __builtin_trap();
      break;
    case 4:
      // A link to nothing, in a folder that may not be there.
      if (in.ConsumeBool()) mkdir((game() + "elsewhere").c_str(), 0755);
      if (symlink((there + "missing").c_str(), path.c_str()) != 0) __builtin_trap();
      break;
    case 5:
      mkdir(path.c_str(), 0755);
      break;
    case 6:
      mkfifo(path.c_str(), 0644);
      break;
    case 7:
      if (symlink(path.c_str(), path.c_str()) != 0) __builtin_trap();
      break;
  }
}

// A rescue file of an earlier session and its record.
void makeRescue(FuzzedDataProvider& in, size_t ramSize, const std::vector<uint8_t>& battery) {
  const int i = in.ConsumeIntegralInRange<int>(1, 4);
  const std::string name = std::string(RESCUE_STEM) + (i == 1 ? "" : std::to_string(i)) + ".srm";
  std::vector<uint8_t> unused;
  makeAt(in, home() + name, ramSize, &unused);
  std::string held = "nothing";
  char text[64];
  switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
      break;
    case 1:
      snprintf(text, sizeof text, "%zu bytes, CRC-32 %08x", battery.size(),
               (unsigned)crc32(battery.data(), battery.size()));
      held = text;
      break;
    case 2:
      held = in.ConsumeRandomLengthString(40);
      break;
    case 3: {
      const std::string raw = in.ConsumeRandomLengthString(200);
      writeFile(home() + name + RESCUE_RECORD_SUFFIX, std::vector<uint8_t>(raw.begin(), raw.end()));
      return;
    }
    case 4:
      return;
  }
  const std::string base = sramFolders().base;
  const std::string record = std::string(RESCUE_RECORD_HEAD) + "\n" + RESCUE_RECORD_FOLDER + " " +
                             printable(base.c_str()) + "\nbattery file: " + printable((base + BATTERY_FILE).c_str()) +
                             "\nwhich held: " + held + "\n";
  writeFile(home() + name + RESCUE_RECORD_SUFFIX, std::vector<uint8_t>(record.begin(), record.end()));
  age(home() + name + RESCUE_RECORD_SUFFIX, in.ConsumeIntegral<uint16_t>());
}

// Whether a regular file in the folder (or one below it) holds bytes.
bool anyFileHolds(const std::string& dir, const std::vector<uint8_t>& bytes) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    const std::string path = dir + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) && anyFileHolds(path + "/", bytes)) found = true;
    if (S_ISREG(st.st_mode) && (size_t)st.st_size == bytes.size() && readFile(path) == bytes) found = true;
  }
  closedir(d);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  FuzzedDataProvider in(data, size);
  empty(game());
  empty(home());
  std::vector<uint8_t> battery;
  makeAt(in, game() + BATTERY_FILE, f.ramSize, &battery);
  for (const char* suffix : {ASIDE_SUFFIX, OLDER_SUFFIX}) {
    std::vector<uint8_t> unused;
    if (in.ConsumeBool()) makeAt(in, game() + BATTERY_FILE + suffix, f.ramSize, &unused);
  }
  const int rescues = in.ConsumeIntegralInRange<int>(0, 3);
  for (int i = 0; i < rescues; i++) makeRescue(in, f.ramSize, battery);

  // The session: started, played, saved.
  f.setRam(std::vector<uint8_t>(f.ramSize, 0));
  char note[4096];
  const bool locked = sramLockFolder(note, sizeof note);
  loadSram(f.snes);
  sramStartNote();
  sramTitleNote();
  uint32_t now = 0;
  const int steps = in.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < steps; i++) {
    if (in.ConsumeBool()) {
      std::vector<uint8_t> ram = f.ram();
      ram[in.ConsumeIntegralInRange<size_t>(0, f.ramSize - 1)] = in.ConsumeIntegral<uint8_t>();
      f.setRam(ram);
    }
    now += in.ConsumeIntegralInRange<uint32_t>(0, 5000);
    sramTick(f.snes, now);
    sramTakePlayNote();
    sramTitleNote();
  }
  const std::vector<uint8_t> played = f.ram();
  const bool saved = saveSram(f.snes, note, sizeof note);
  sramUnlockFolder();
  if (!saved || !locked) return 0;
  if (!anyFileHolds(game(), played) && !anyFileHolds(home(), played)) __builtin_trap();

  // The next start plays on from what was saved.
  f.setRam(std::vector<uint8_t>(f.ramSize, 0xA5));
  if (!sramLockFolder(note, sizeof note)) __builtin_trap();
  loadSram(f.snes);
  if (f.ram() != played) __builtin_trap();
  saveSram(f.snes, note, sizeof note);
  sramUnlockFolder();
  return 0;
}
