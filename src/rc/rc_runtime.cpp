/*
 * Sends each instruction at the hook either to a recompiled page function or back to the caller
 * with false, and counts which way it went. What the pages did not take is also marked in a
 * coverage map by address and processor mode, which can later be written out as a list. The active
 * tables are copied into a local bank array before main runs, so the hook works without a set-up
 * call. The image check compares the bytes each body was built for with a ROM image and switches
 * off those that differ, through an array the pages read too.
 */
#include "rc_runtime.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "cpu.h"
#include "snes.h"

uint64_t rc_icount = 0;
uint64_t g_missRom = 0;
uint64_t g_missRam = 0;
uint8_t* g_cov = nullptr;
uint64_t g_covNew = 0;

// One byte for each 24-bit address, with one bit in it for each of the eight modes.
static constexpr uint32_t covBytes = 1u << 24;

// The hook's copy of the bank tables: one load for the bank, one for the
// page, then the call.
static const RcChunkFn* g_banks[256];
static RcTables g_tables;

RcTables rcGameTables() { return RcTables{rc_banks, rc_insn_count, rc_bodyBytes, rc_bodyOff}; }

void rcUseTables(const RcTables& tables) {
  g_tables = tables;
  for (int b = 0; b < 256; b++) g_banks[b] = tables.banks[b];
}

const RcTables& rcActiveTables() { return g_tables; }

// The game's tables from the start; rc_banks is constant-initialised, so it
// is complete before this runs.
static const bool g_tablesReady = (rcUseTables(rcGameTables()), true);

bool covAlloc() {
  if (!g_cov) g_cov = static_cast<uint8_t*>(calloc(covBytes, 1));
  return g_cov != nullptr;
}

bool isRomAddress(uint8_t bank, uint16_t adr) {
  // Tested first, because the upper halves of these two RAM banks would otherwise pass the 0x8000
  // test below.
  if (bank == 0x7E || bank == 0x7F) return false;
  return (bank >= 0x40 && bank <= 0x7D) || adr >= 0x8000 || bank >= 0xC0;
}

void covMark(Cpu* cpu) {
  if (!g_cov || !isRomAddress(cpu->k, cpu->pc)) return;
  uint32_t mode = cpu->e * 4 + cpu->xf * 2 + cpu->mf;
  // The low three bits pick the bit and the rest is the address: 0x008000 in mode 3 sets bit 3 of
  // byte 0x8000, written later as "008000 3".
  uint32_t key = ((uint32_t(cpu->k) << 16 | cpu->pc) << 3) | mode;
  uint8_t bit = uint8_t(1 << (key & 7));
  uint8_t& byte = g_cov[key >> 3];
  if (byte & bit) return;
  byte |= bit;
  g_covNew++;
}

bool hookRecomp(Cpu* cpu) {
  const RcChunkFn* t = g_banks[cpu->k];
  if (t) {
    RcChunkFn f = t[cpu->pc >> 10];
    // False from a page means it did nothing, so falling through cannot run an instruction twice.
    if (f && f(cpu)) return true;
  }
  if (isRomAddress(cpu->k, cpu->pc)) g_missRom++;
  else g_missRam++;
  covMark(cpu);
  return false;
}

bool hookTrace(Cpu* cpu) {
  covMark(cpu);
  return false;
}

void covWrite(const char* path) { covWriteAt(AT_FDCWD, path, path); }

void covWriteAt(int dirFd, const char* name, const char* path) {
  // With nothing newly marked, no file is created and nothing is printed.
  if (g_covNew == 0 || !g_cov) return;
  // Created new, as every file the program writes: never opened through a
  // link, a FIFO or another file's hard link that holds the name already.
  int fd = dirFd == -1 ? -1 : openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd);
    printf("can't write %s\n", path);
    return;
  }
  int lines = 0;
  for (uint32_t i = 0; i < covBytes; i++) {
    uint8_t b = g_cov[i];
    if (!b) continue;
    for (int m = 0; m < 8; m++) {
      if (b >> m & 1) {
        fprintf(f, "%06x %d\n", i, m);
        lines++;
      }
    }
  }
  fclose(f);
  printf("wrote %d coverage entries to %s\n", lines, path);
}

void report(Snes* snes, double secs, uint32_t frames) {
  (void)snes;
  uint64_t total = rc_icount + g_missRom + g_missRam;
  double rc = 0, rom = 0, ram = 0;
  if (total) {
    rc = 100.0 * double(rc_icount) / double(total);
    rom = 100.0 * double(g_missRom) / double(total);
    ram = 100.0 * double(g_missRam) / double(total);
  }
  printf(
      "%u frames in %.2fs (%.1f fps); %d recompiled bodies built in\ninstructions executed: %.3f%% recompiled, "
      "%.3f%% interpreted from ROM, %.3f%% interpreted from RAM; %llu new coverage entries\n",
      frames, secs, secs > 0 ? frames / secs : 0.0, int(rc_insn_count), rc, rom, ram,
      (unsigned long long)g_covNew);
}

RcGuardResult rcGuardImage(const RcTables& t, const uint8_t* rom, uint32_t size) {
  RcGuardResult r;
  // The size must be a power of two, since size - 1 serves as the address mask below.
  if (!rom || size == 0 || (size & (size - 1)) != 0) {
    // Nothing to compare against: every body stays off rather than running
    // code that may not be in the image.
    for (int i = 0; i < t.insnCount; i++) t.bodyOff[i] = 1;
    r.bodies = t.insnCount;
    printf("rc: no usable image; all %d bodies disabled\n", int(t.insnCount));
    return r;
  }
  std::unordered_map<uint32_t, bool> insns;  // address -> every body agrees
  insns.reserve(size_t(t.insnCount));
  for (int i = 0; i < t.insnCount; i++) {
    const RcBodyBytes& b = t.bodyBytes[i];
    bool agree = true;
    for (int j = 0; j < b.length && j < 4; j++) {
      if (!(b.mask >> j & 1)) continue;
      // Operand bytes wrap within the bank: byte 1 of a body at 0x00FFFF is looked up at 0x000000.
      uint32_t a = (b.adr & 0xFF0000) | ((b.adr + j) & 0xFFFF);
      // Each bank supplies 32 KiB and its top bit is dropped, so 0x018000 and 0x818000 both give
      // offset 0x8000.
      uint32_t off = (((a >> 16) & 0x7F) << 15 | (a & 0x7FFF)) & (size - 1);
      if (rom[off] != b.bytes[j]) agree = false;
    }
    t.bodyOff[i] = agree ? 0 : 1;
    r.bodies++;
    r.bodiesAgree += agree;
    auto [it, fresh] = insns.emplace(b.adr, agree);
    // An address with bodies for several modes agrees only if all of them do.
    if (!fresh) it->second = it->second && agree;
  }
  r.insns = int(insns.size());
  for (const auto& [adr, agree] : insns) r.insnsAgree += agree;
  printf("rc: %d of %d bodies and %d of %d instructions agree with the image\n", r.bodiesAgree, r.bodies,
         r.insnsAgree, r.insns);
  return r;
}
