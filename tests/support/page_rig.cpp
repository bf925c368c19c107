/*
 * Assembles listing pages into a cartridge image, boots it in an emulated machine and runs single
 * routines until they return into an STP. The constructor builds the image, pokes change it,
 * boot() loads it and sets the CPU, and only then can RAM be filled and a routine called. Failures
 * in building or booting are kept in error. The bus log and the execution hook go through
 * process-wide variables, so rigs that run side by side would disturb each other.
 */
#include "page_rig.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cart.h"
#include "cpu.h"
#include "listing.h"
#include "ppu.h"
#include "rc_rt.h"
#include "rc_runtime.h"
#include "rcasm.h"
#include "snes.h"

namespace pagerig {

namespace {

constexpr uint32_t kRomSize = 0x400000;

// Each bank gives 64 KiB, chosen by its low six bits: $B7:8000 becomes 0x378000, and $F7:8000
// lands on the same byte.
uint32_t hiromOffset(uint32_t adr24) { return ((adr24 >> 16 & 0x3F) << 16 | (adr24 & 0xFFFF)) & (kRomSize - 1); }

// The rig whose run is being logged, and the handlers the logging ones wrap.
Rig* g_logRig = nullptr;
// The hooks receive just mem and an address, so the wrapped handlers and the logging rig must be
// reachable as globals.
CpuReadHandler g_read = nullptr;
CpuWriteHandler g_write = nullptr;

uint8_t logRead(void* mem, uint32_t adr) {
  uint8_t v = g_read(mem, adr);
  if (g_logRig && g_logRig->logging) g_logRig->log.push_back({'r', adr, v});
  return v;
}

void logWrite(void* mem, uint32_t adr, uint8_t val) {
  // Entered before the write happens, so bus accesses made from within g_write would follow it in
  // the log.
  if (g_logRig && g_logRig->logging) g_logRig->log.push_back({'w', adr, val});
  g_write(mem, adr, val);
}

// The listing files an area's Spec names, as paths.
std::vector<std::string> listingFiles(const Spec& spec) {
  std::string dir = QVZ_PAGE_RIG_ASM_DIR;
  std::vector<std::string> files;
  for (size_t i = 0; i < spec.pageCount; i++) files.push_back(dir + "/" + spec.pages[i]);
  for (const char* name : spec.listings) files.push_back(dir + "/" + name);
  // The folder is searched when no single file is named. With ec set by a missing folder the loop
  // finds nothing, and build() reports "no listings".
  if (files.empty() && spec.pageDir) {
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(dir + "/" + spec.pageDir, ec))
      if (f.is_regular_file() && f.path().extension() == ".s") files.push_back(f.path().string());
    // Directory order is unspecified; sorting gives the same page order on each run.
    std::sort(files.begin(), files.end());
  }
  return files;
}

}  // namespace

// Without a stop of its own, bank $B7 gets $B7FF00. The pokes must follow build(), which fills
// rom; if it fails, rom stays empty and boot() refuses to run.
Rig::Rig(bool recompiled_, const Spec& spec)
    : recompiled(recompiled_),
      stubStop(spec.stop ? spec.stop : uint32_t(spec.bank) << 16 | 0xFF00),
      spec_(spec) {
  if (!build(spec)) return;
  poke8(stubStop, 0xDB);  // STP
  for (uint32_t at : spec.moreStops) poke8(at, 0xDB);
  writeHeader();
  if (spec.reset) poke16(0x00FFFC, spec.reset);  // the rig skips the reset sequence
  // These are the native-mode vectors, which apply because boot() clears the emulation flag.
  if (spec.breakStop) {
    poke8(0x00FF00, 0xDB);     // STP where a break or co-processor call lands
    poke16(0x00FFE6, 0xFF00);  // BRK vector
    poke16(0x00FFE4, 0xFF00);  // COP vector
  }
}

// With no page, listing or folder named, the whole assembly directory is taken; otherwise just the
// chosen pages are parsed, checked together and assembled.
bool Rig::build(const Spec& spec) {
  rcgen::AsmImage img;
  std::vector<rcgen::Diag> diags;
  // Holds diags by reference, so it reports the first diagnostic present at the time of the
  // failure.
  auto failed = [&](const std::string& what) {
    error = what + (diags.empty() ? "assembly failed" : rcgen::formatDiag(diags.front()));
    return false;
  };
  if (spec.pageCount == 0 && spec.listings.empty() && !spec.pageDir) {
    if (!rcgen::assembleDir(QVZ_PAGE_RIG_ASM_DIR, img, diags)) return failed("");
  } else {
    std::vector<rcgen::Page> pages;
    for (const std::string& file : listingFiles(spec)) {
      rcgen::Page page;
      if (!rcgen::parseListing(file, page, diags)) return failed(file + ": ");
      pages.push_back(page);
    }
    if (pages.empty()) {
      error = "no listings";
      return false;
    }
    if (!rcgen::checkPages(pages, diags) || !rcgen::assemble(pages, img, diags)) return failed("");
  }
  if (spec.hirom)
    buildHirom(img.rom);
  else
    rom = std::move(img.rom);
  return true;
}

// Moves the upper halves of banks $80 to $BF to their HiROM places: $81:8000 goes to 0x018000. The
// lower halves stay zero.
void Rig::buildHirom(const std::vector<uint8_t>& asmRom) {
  rom.assign(kRomSize, 0);
  for (uint32_t bank = 0x80; bank < 0xC0; bank++) {
    for (uint32_t adr = 0x8000; adr < 0x10000; adr++) {
      uint32_t a = bank << 16 | adr;
      rom[hiromOffset(a)] = asmRom[rcgen::asmRomOffset(a, uint32_t(asmRom.size()))];
    }
  }
}

void Rig::writeHeader() {
  // FastROM, 4 MiB, checksum pair $1234 / $EDCB; LoROM without RAM, or HiROM
  // with 8 KiB of battery RAM.
  uint8_t* h = rom.data() + (spec_.hirom ? 0xFFC0 : 0x7FC0);
  // Exactly 21 bytes are copied, so the title must be padded to that length; the field has no
  // terminator.
  memcpy(h, spec_.title, 21);
  h[21] = spec_.hirom ? 0x31 : 0x30;
  h[22] = spec_.hirom ? 0x02 : 0x00;
  h[23] = 0x0C;
  h[24] = spec_.hirom ? 0x03 : 0x00;
  h[25] = 0x01;
  // Sizes are powers of two in KiB: 12 gives 4 MiB, and 3 below gives 8 KiB.
  h[26] = 0x00;
  h[27] = 0x00;
  h[28] = 0xCB;
  h[29] = 0xED;
  h[30] = 0x34;
  h[31] = 0x12;
}

Rig::~Rig() {
  // Keeps the log hooks from reaching a rig that is gone.
  if (g_logRig == this) g_logRig = nullptr;
  if (snes) snes_free(snes);
  cpu_execHook = nullptr;
}

// Does nothing while there is no image, so pokes after a failed build do no harm.
void Rig::poke8(uint32_t adr24, uint8_t v) {
  if (rom.empty()) return;
  rom[spec_.hirom ? hiromOffset(adr24) : rcgen::asmRomOffset(adr24, uint32_t(rom.size()))] = v;
}
void Rig::poke16(uint32_t adr24, uint16_t v) {
  poke8(adr24, static_cast<uint8_t>(v));
  // The address wraps within its bank: a word at $B7FFFF has its high byte at $B70000.
  poke8((adr24 & 0xFF0000) | ((adr24 + 1) & 0xFFFF), static_cast<uint8_t>(v >> 8));
}
void Rig::poke16(std::initializer_list<Word> words) {
  for (const Word& w : words) poke16(w.adr, w.v);
}
void Rig::poke8(std::initializer_list<Byte> bytes) {
  for (const Byte& b : bytes) poke8(b.adr, b.v);
}
void Rig::imm16(std::initializer_list<Word> operands) {
  for (const Word& w : operands) imm16(w.adr, w.v);
}
void Rig::imm8(std::initializer_list<Byte> operands) {
  for (const Byte& b : operands) imm8(b.adr, b.v);
}
void Rig::pokeBytes(uint32_t adr24, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) poke8((adr24 & 0xFF0000) | ((adr24 + i) & 0xFFFF), bytes[i]);
}
uint8_t Rig::peek8(uint32_t adr24) const {
  if (rom.empty()) return 0;
  return rom[spec_.hirom ? hiromOffset(adr24) : rcgen::asmRomOffset(adr24, uint32_t(rom.size()))];
}

// May be called again: the earlier machine is freed, and with it the RAM contents and the old cpu
// pointer.
bool Rig::boot() {
  if (!error.empty()) return false;
  if (snes) snes_free(snes);
  snes = snes_init();
  if (!snes || !snes_loadRom(snes, rom.data(), static_cast<int>(rom.size()))) {
    error = "the image did not load";
    return false;
  }
  // The loader judges the layout for itself, so a wrong guess is caught here, before a test runs
  // on it.
  if (spec_.hirom && (snes->cart->type != cart_typeHirom || snes->cart->ramSize != 0x2000)) {
    error = "the image did not load as HiROM with 8 KiB of RAM";
    return false;
  }
  cpu = snes->cpu;
  if (spec_.logBus) {
    g_read = cpu->read;
    g_write = cpu->write;
    cpu->read = logRead;
    cpu->write = logWrite;
  }
  // Without this the first step would carry out a reset instead of the routine's opcode.
  cpu->resetWanted = false;
  cpu->e = false;
  cpu->i = true;
  cpu->d = false;
  cpu->mf = false;
  cpu->xf = false;
  // The stack lies in the low 8 KiB of work RAM, which lets push8 write it through setRam8.
  cpu->sp = 0x1FF0;
  cpu->dp = 0;
  cpu->db = spec_.dataBank;
  cpu->k = spec_.bank;
  cpu->pc = static_cast<uint16_t>(stubStop);
  if (recompiled) {
    rcUseTables(rcGameTables());
    if (!spec_.hirom) {
      rcGuardImage(rcGameTables(), rom.data(), uint32_t(rom.size()));
    } else {
      // The guard compares each body with the bytes the CPU fetches at its
      // address, given here in the 32 KiB-half layout it reads.
      std::vector<uint8_t> seen(kRomSize, 0);
      // Half 0x37 is the upper half of bank $B7 and goes to 0x1B8000 in the packed layout.
      for (uint32_t half = 0; half < 0x80; half++)
        for (uint32_t adr = 0x8000; adr < 0x10000; adr++)
          seen[half << 15 | (adr & 0x7FFF)] = rom[hiromOffset((half | 0x80) << 16 | adr)];
      rcGuardImage(rcGameTables(), seen.data(), uint32_t(seen.size()));
    }
  }
  return true;
}

// The mask accepts full addresses and plain offsets: $7E1234 and 0x1234 are the same byte, and
// $7F0000 is 0x10000.
uint8_t Rig::ram8(uint32_t a) const { return snes->ram[a & 0x1FFFF]; }
uint16_t Rig::ram16(uint32_t a) const { return static_cast<uint16_t>(ram8(a) | ram8(a + 1) << 8); }
uint32_t Rig::ram32(uint32_t a) const { return ram16(a) | uint32_t(ram16(a + 2)) << 16; }
void Rig::setRam8(uint32_t a, uint8_t v) { snes->ram[a & 0x1FFFF] = v; }
void Rig::setRam16(uint32_t a, uint16_t v) {
  setRam8(a, static_cast<uint8_t>(v));
  setRam8(a + 1, static_cast<uint8_t>(v >> 8));
}
void Rig::setRam32(uint32_t a, uint32_t v) {
  setRam16(a, static_cast<uint16_t>(v));
  setRam16(a + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t Rig::vram(uint16_t wordAdr) const { return snes->ppu->vram[wordAdr & 0x7FFF]; }

// Wraps n within the cartridge RAM, which must have a power-of-two size: with 8 KiB, 0x2001 reads
// byte 1.
uint8_t Rig::sram8(uint32_t n) const { return snes->cart->ram[n & (snes->cart->ramSize - 1)]; }
void Rig::setRam16(std::initializer_list<Word> words) {
  for (const Word& w : words) setRam16(w.adr, w.v);
}
void Rig::setRam8(std::initializer_list<Byte> bytes) {
  for (const Byte& b : bytes) setRam8(b.adr, b.v);
}

// Stored as a low word and a bank byte: $B79BCC puts $9BCC at $04F5 and $B7 at $04F7.
void Rig::setContinuation(uint32_t adr24) {
  setRam16(0x04F5, static_cast<uint16_t>(adr24));
  setRam8(0x04F7, static_cast<uint8_t>(adr24 >> 16));
}

void expectRam16(const Rig& r, std::initializer_list<Expected> words) {
  for (const Expected& w : words) EXPECT_EQ(r.ram16(w.adr), w.v) << "RAM word at $" << std::hex << w.adr;
}
void expectRam8(const Rig& r, std::initializer_list<Expected> bytes) {
  for (const Expected& b : bytes) EXPECT_EQ(r.ram8(b.adr), b.v) << "RAM byte at $" << std::hex << b.adr;
}

// Google Test names allow letters, digits and underscores. Names differing just in other
// characters become equal: "a b" and "a-b" both give "a_b".
std::string caseName(const char* name) {
  std::string n;
  for (const char* p = name; *p; p++) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

// Labels with 16 and 2 as in {"x", 16}, {"n", 2} give "x10_n2".
std::string valuesName(std::initializer_list<std::pair<const char*, uint32_t>> values) {
  std::string n;
  for (const auto& [label, value] : values) {
    char hex[16];
    snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(value));
    if (!n.empty()) n += '_';
    n += label;
    n += hex;
  }
  return n;
}

uint16_t Rig::sram16(uint32_t n) const { return static_cast<uint16_t>(sram8(n) | sram8(n + 1) << 8); }
void Rig::setSram16(uint32_t n, uint16_t v) {
  snes->cart->ram[n & (snes->cart->ramSize - 1)] = static_cast<uint8_t>(v);
  snes->cart->ram[(n + 1) & (snes->cart->ramSize - 1)] = static_cast<uint8_t>(v >> 8);
}
uint32_t Rig::sramSize() const { return snes->cart->ramSize; }
// Takes the CPU's own write path, so hardware registers respond, unlike with setRam8.
void Rig::busWrite(uint32_t adr24, uint8_t v) { cpu->write(cpu->mem, adr24, v); }
bool Rig::carry() const { return cpu->c; }

void Rig::push8(uint8_t v) { setRam8(cpu->sp--, v); }
// High byte first, as the CPU pushes, so the word lies low byte first in memory.
void Rig::push16(uint16_t v) {
  push8(static_cast<uint8_t>(v >> 8));
  push8(static_cast<uint8_t>(v));
}
// RTS and RTL add one to the address they pull, so $B7FF00 is pushed as $FEFF, above the bank byte
// for a long call. longCall must match the routine's return instruction.
void Rig::pushReturn(uint32_t stop, bool longCall) {
  if (longCall) push8(static_cast<uint8_t>(stop >> 16));
  push16(static_cast<uint16_t>(stop - 1));
}

// JSR pushes no bank, so RTS stays in the routine's bank: target $BEC400 with stop $B7FF00 returns
// to $BEFF00, where an STP must have been poked.
uint32_t Rig::returnFor(uint32_t target) const {
  return spec_.stopInCalledBank ? (target & 0xFF0000) | (stubStop & 0xFFFF) : stubStop;
}

// Registers and RAM not set here carry over from the previous run, the stack pointer included.
// False means that the step limit came first.
bool Rig::run(uint32_t target, long maxSteps, bool m8, bool x8) {
  cpu->k = static_cast<uint8_t>(target >> 16);
  cpu->pc = static_cast<uint16_t>(target);
  // The STP of an earlier run leaves this set, and the loop would end at once.
  cpu->stopped = false;
  cpu->mf = m8;
  cpu->xf = x8;
  if (spec_.logBus) {
    g_logRig = this;
    logging = true;
    log.clear();
  }
  // The counter is shared and keeps running, so the difference gives this run's share.
  uint64_t before = rc_icount;
  long i = 0;
  for (; i < maxSteps && !cpu->stopped; i++) step();
  logging = false;
  nativeInsns = rc_icount - before;
  steps = i;
  return cpu->stopped;
}

bool Rig::call(uint32_t target, bool longCall, long maxSteps) {
  pushReturn(returnFor(target), longCall);
  // Zero selects the limit from the Spec.
  return run(target, maxSteps ? maxSteps : spec_.maxSteps);
}

void Rig::step() {
  // Set around each opcode and cleared again, so that an interpreter rig in the same process does
  // not inherit the generated code.
  cpu_execHook = recompiled ? hookRecomp : nullptr;
  cpu_runOpcode(cpu);
  cpu_execHook = nullptr;
}

void Rig::runFrames(int n) {
  cpu_execHook = recompiled ? hookRecomp : nullptr;
  for (int i = 0; i < n; i++) snes_runFrame(snes);
  cpu_execHook = nullptr;
}

std::vector<uint8_t> Rig::state() const {
  // The call with null yields the size needed for the buffer.
  int n = snes_saveState(snes, nullptr);
  std::vector<uint8_t> s(static_cast<size_t>(n));
  snes_saveState(snes, s.data());
  return s;
}

}  // namespace pagerig
