/*
 * Runs one starting state on two pooled machines, one through hookRecomp and the other through the
 * plain interpreter, and reports differences in bus log, CPU state and machine flags as text. The
 * growth of rc_icount during the native part tells how many instructions the interpreter must then
 * run. The bus callbacks append an event first and apply injections by its index afterwards, so
 * both machines get a request at the same point as long as their logs agree. The page sweep is
 * built on these runs, and the group functions divide a listing directory among tests. The machine
 * pool, rc_icount and cpu_execHook are shared state, so runs must not overlap.
 */
#include "harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "rcasm.h"

namespace {

// The bus side of one machine. Writes go to an overlay, which leaves the 16 MiB base untouched, so
// two machines can start from the same memory without copying it.
struct HBus {
  const HMemory* mem;
  // XORed into bytes read from outside ROM, which gives each state other data without rebuilding
  // the base.
  uint8_t memKey;
  std::unordered_map<uint32_t, uint8_t> written;
  std::vector<HEvent> log;
  HInject inj;
};

// Standard layout, Snes first: the page functions read cpu->mem as a Snes,
// the callbacks read it as this.
struct HMachine {
  Snes snes;
  Cpu* cpu;
  HBus* bus;
};

// Reads and writes share this test: ROM bytes are returned without the key and writes to them are
// dropped, so code bytes are the same for every state.
bool isRomLike(uint32_t adr) {
  uint8_t bank = uint8_t(adr >> 16);
  return isRomAddress(bank, uint16_t(adr));
}

// Must run after the event has been logged: the last index is then the access just made. That
// index is at least 0, so an injection position of -1 never matches.
void afterAccess(HMachine* m) {
  HBus& b = *m->bus;
  int64_t i = int64_t(b.log.size()) - 1;
  if (i == b.inj.irqAt) m->cpu->irqWanted = true;
  if (i == b.inj.nmiAt) m->cpu->nmiWanted = true;
  if (i == b.inj.vblankAt) m->snes.inVblank = !m->snes.inVblank;
  if (i == b.inj.frameAt) m->snes.frames++;
  // Flips at every multiple of capAt: with 400, after events 400, 800, 1200 and so on. Index 0 is
  // left out because 0 % capAt is 0 as well.
  if (b.inj.capAt > 0 && i > 0 && i % b.inj.capAt == 0) m->snes.inVblank = !m->snes.inVblank;
}

// Masking to 24 bits keeps the index inside the base, which has one byte per address.
uint8_t hRead(void* mem, uint32_t adr) {
  HMachine* m = static_cast<HMachine*>(mem);
  HBus& b = *m->bus;
  adr &= 0xFFFFFF;
  uint8_t v;
  auto it = b.written.find(adr);
  // A written byte is already the value the CPU stored, so the key must not be applied to it
  // again.
  if (it != b.written.end()) v = it->second;
  else v = uint8_t(b.mem->base[adr] ^ (isRomLike(adr) ? 0 : b.memKey));
  b.log.push_back({'r', adr, v});
  afterAccess(m);
  return v;
}

void hWrite(void* mem, uint32_t adr, uint8_t val) {
  HMachine* m = static_cast<HMachine*>(mem);
  HBus& b = *m->bus;
  adr &= 0xFFFFFF;
  // ROM ignores writes, as the cartridge does; the pages' own bytes stay put.
  if (!isRomLike(adr)) b.written[adr] = val;
  // A write to ROM is logged although it changes nothing, because it still takes a place in the
  // bus sequence.
  b.log.push_back({'w', adr, val});
  afterAccess(m);
}

// Idle cycles are events too, so an index in the log stands for time. Address and value are fixed
// at 0, which leaves only the kind to compare.
void hIdle(void* mem, bool waiting) {
  HMachine* m = static_cast<HMachine*>(mem);
  m->bus->log.push_back({uint8_t(waiting ? 'W' : 'i'), 0, 0});
  afterAccess(m);
}

// Two machines, allocated once: a Snes is 128 KiB and only its inVblank and
// frames matter here.
HMachine* pooled(int which) {
  static HMachine* pool[2];
  if (!pool[which]) {
    pool[which] = static_cast<HMachine*>(calloc(1, sizeof(HMachine)));
  }
  return pool[which];
}

// Sets up a pooled machine for one run. The pooled part points back at this object's bus, so a
// Machine must not be copied or moved, and two live ones need different values of `which`.
struct Machine {
  HMachine* m;
  HBus bus;
  Machine(int which, const HMemory& mem, uint8_t bank, uint16_t addr, int mode, const HState& st,
          const HInject& inj)
      : m(pooled(which)) {
    // The pool keeps what the last run left behind, so the two fields that get compared are reset
    // here.
    m->snes.inVblank = false;
    m->snes.frames = 0;
    bus.mem = &mem;
    bus.memKey = st.memKey;
    bus.inj = inj;
    bus.log.reserve(256);
    m->bus = &bus;
    m->cpu = cpu_init(m, hRead, hWrite, hIdle);
    Cpu* c = m->cpu;
    c->a = st.a;
    c->x = st.x;
    c->y = st.y;
    c->sp = st.sp;
    c->pc = addr;
    c->dp = st.dp;
    c->k = bank;
    c->db = st.db;
    c->c = st.c;
    c->z = st.z;
    c->v = st.v;
    c->n = st.n;
    c->i = st.i;
    c->d = st.d;
    // Mode bit 0 is mf and bit 1 is xf: mode 2 means a 16-bit accumulator with 8-bit index
    // registers.
    c->mf = mode & 1;
    c->xf = (mode >> 1) & 1;
    c->e = st.e;
    // Emulation mode forces both widths to 8 bits and the stack into page 1: an sp of $FFFF
    // becomes $01FF.
    if (c->e) {
      c->mf = c->xf = true;
      c->sp = 0x100 | (c->sp & 0xFF);
    }
    // With 8-bit index registers the high bytes are zero. This comes after the emulation block
    // because that block may have set xf.
    if (c->xf) {
      c->x &= 0xFF;
      c->y &= 0xFF;
    }
    c->waiting = c->stopped = c->irqWanted = c->nmiWanted = c->intWanted = c->resetWanted = false;
  }
  ~Machine() { cpu_free(m->cpu); }
};

std::string cpuText(const Cpu* c) {
  char b[256];
  snprintf(b, sizeof b,
           "a=%04x x=%04x y=%04x sp=%04x pc=%02x:%04x dp=%04x db=%02x nvmxdizc=%d%d%d%d%d%d%d%d e=%d wait=%d stop=%d "
           "irq=%d nmi=%d int=%d",
           c->a, c->x, c->y, c->sp, c->k, c->pc, c->dp, c->db, c->n, c->v, c->mf, c->xf, c->d, c->i, c->z, c->c, c->e,
           c->waiting, c->stopped, c->irqWanted, c->nmiWanted, c->intWanted);
  return b;
}

// Compares field by field because the two CPUs differ in their mem pointer by design. A new field
// in Cpu takes part only once it is added here.
bool sameCpu(const Cpu* a, const Cpu* b) {
  return a->a == b->a && a->x == b->x && a->y == b->y && a->sp == b->sp && a->pc == b->pc && a->dp == b->dp &&
         a->k == b->k && a->db == b->db && a->c == b->c && a->z == b->z && a->v == b->v && a->n == b->n &&
         a->i == b->i && a->d == b->d && a->xf == b->xf && a->mf == b->mf && a->e == b->e &&
         a->waiting == b->waiting && a->stopped == b->stopped && a->irqWanted == b->irqWanted &&
         a->nmiWanted == b->nmiWanted && a->intWanted == b->intWanted && a->resetWanted == b->resetWanted;
}

// A read of $A5 at $C19010 becomes "rc19010=a5".
std::string eventText(const HEvent& e) {
  char b[32];
  if (e.kind == 'r' || e.kind == 'w') snprintf(b, sizeof b, "%c%06x=%02x", e.kind, e.adr, e.val);
  else snprintf(b, sizeof b, "%s", e.kind == 'W' ? "iw" : "i");
  return b;
}

}  // namespace

HMemory::HMemory(uint32_t seed) : base(1u << 24) {
  for (uint32_t a = 0; a < base.size(); a++) base[a] = rcgen::asmSeedByte(seed ^ 0x5A5A5A5A, a);
}

void HMemory::loadPage(const rcgen::Page& page, const std::vector<uint8_t>& rom) {
  for (uint32_t i = 0; i < 0x403; i++) {
    // The cast wraps within the bank: for a page at $FC00, i = $400 gives $0000 of the same bank,
    // not the next bank.
    uint32_t adr = uint32_t(page.bank) << 16 | uint16_t(page.start + i);
    base[adr] = rom[rcgen::asmRomOffset(adr, uint32_t(rom.size()))];
  }
}

std::string harnessFormat(const HState& st, int mode) {
  char b[200];
  snprintf(b, sizeof b, "m%d a=%04x x=%04x y=%04x sp=%04x dp=%04x db=%02x nvdizc=%d%d%d%d%d%d e=%d memKey=%02x", mode,
           st.a, st.x, st.y, st.sp, st.dp, st.db, st.n, st.v, st.d, st.i, st.z, st.c, st.e, st.memKey);
  return b;
}

// Returns an empty string on agreement. Otherwise the bus, CPU and flag differences are appended
// one after the other, so one message can hold all three.
static std::string compare(const std::vector<HEvent>& la, const std::vector<HEvent>& lb, const HMachine* ra,
                           const HMachine* ib, uint64_t insns) {
  size_t n = std::min(la.size(), lb.size());
  size_t k = 0;
  while (k < n && la[k] == lb[k]) k++;
  std::string msg;
  // When one log is merely the start of the other, k reaches n without a difference and only the
  // sizes tell them apart.
  if (k < n || la.size() != lb.size()) {
    msg = "bus differs at access " + std::to_string(k) + " (recompiled " + std::to_string(la.size()) +
          " accesses, interpreted " + std::to_string(lb.size()) + ")\n  recompiled:";
    // Shows up to three events before the first difference and three after it: for k = 10, events
    // 7 to 13.
    for (size_t j = k >= 3 ? k - 3 : 0; j < std::min(la.size(), k + 4); j++) msg.append(" ").append(eventText(la[j]));
    msg += "\n  interpreted:";
    for (size_t j = k >= 3 ? k - 3 : 0; j < std::min(lb.size(), k + 4); j++) msg.append(" ").append(eventText(lb[j]));
  }
  if (!sameCpu(ra->cpu, ib->cpu)) {
    if (!msg.empty()) msg += "\n";
    msg += "cpu differs after " + std::to_string(insns) + " instructions\n  recompiled:  " + cpuText(ra->cpu) +
           "\n  interpreted: " + cpuText(ib->cpu);
  }
  if (ra->snes.inVblank != ib->snes.inVblank || ra->snes.frames != ib->snes.frames) {
    if (!msg.empty()) msg += "\n";
    msg += "machine flags differ";
  }
  return msg;
}

// The native side goes first because only its instruction count says how far to run the
// interpreter. A caller must look at `ran` as well as `mismatch`, since a page that declines
// without a trace leaves the mismatch empty.
HResult harnessRun(const HMemory& mem, uint8_t bank, uint16_t addr, int mode, const HState& st, const HInject& inj) {
  HResult r;
  Machine rc(0, mem, bank, addr, mode, st, inj);
  Machine in(1, mem, bank, addr, mode, st, inj);
  uint64_t before = rc_icount;
  r.ran = hookRecomp(rc.m->cpu);
  r.insns = rc_icount - before;
  CpuExecHook saved = cpu_execHook;
  // With a hook installed cpu_runOpcode could enter the page function again, and the code would be
  // compared with itself.
  cpu_execHook = nullptr;
  for (uint64_t i = 0; i < r.insns; i++) cpu_runOpcode(in.m->cpu);
  cpu_execHook = saved;
  r.events = rc.bus.log.size();
  // Copied because the CPU is freed when the Machine goes out of scope.
  r.cpu = *rc.m->cpu;
  r.log = rc.bus.log;
  const auto& la = rc.bus.log;
  const auto& lb = in.bus.log;
  // A decline must count no instruction and touch no bus, since the interpreter then takes over
  // from the same state.
  if (!r.ran) {
    if (r.insns || !la.empty()) r.mismatch = "declined after doing something";
    return r;
  }
  r.mismatch = compare(la, lb, rc.m, in.m, r.insns);
  return r;
}

HResult harnessSteps(const HMemory& mem, uint8_t bank, uint16_t addr, int mode, const HState& st, int steps) {
  HResult r;
  HInject inj;
  inj.capAt = 2000;
  Machine rc(0, mem, bank, addr, mode, st, inj);
  Machine in(1, mem, bank, addr, mode, st, inj);
  CpuExecHook saved = cpu_execHook;
  uint64_t total = 0;
  for (int i = 0; i < steps; i++) {
    uint64_t before = rc_icount;
    cpu_execHook = hookRecomp;
    cpu_runOpcode(rc.m->cpu);
    uint64_t native = rc_icount - before;
    r.insns += native;
    // When nothing was counted natively, the step stands for one interpreted opcode. Steps
    // counting 3, 0 and 5 give a total of 9, while r.insns is 8.
    total += native ? native : 1;
  }
  cpu_execHook = nullptr;
  for (uint64_t i = 0; i < total; i++) cpu_runOpcode(in.m->cpu);
  cpu_execHook = saved;
  r.ran = true;
  r.events = rc.bus.log.size();
  r.cpu = *rc.m->cpu;
  r.log = rc.bus.log;
  r.mismatch = compare(rc.bus.log, in.bus.log, rc.m, in.m, total);
  return r;
}

// Advances the caller's rng in place, so one seed fixes the whole series of states. The seed must
// not be 0: these shifts and XORs would then yield 0 forever.
HState harnessRandomState(uint32_t& rng, int mode) {
  auto next = [&]() {
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return rng;
  };
  HState s;
  s.a = uint16_t(next());
  // index values around page edges half of the time, so indexed modes cross
  static const uint16_t edges[] = {0x0000, 0x00FF, 0x0001, 0x0080, 0xFFFF, 0x0100};
  s.x = (next() & 1) ? edges[next() % 6] : uint16_t(next());
  s.y = (next() & 1) ? edges[next() % 6] : uint16_t(next());
  static const uint16_t stacks[] = {0x01FF, 0x0100, 0x0101, 0x1FFF, 0x0000, 0xFFFF};
  s.sp = (next() & 1) ? stacks[next() % 6] : uint16_t(next());
  // Direct page is zero, page-aligned, arbitrary or in the last page of bank 0, where an offset
  // wraps: $FF80 + $90 gives $0010.
  switch (next() % 4) {
    case 0: s.dp = 0; break;
    case 1: s.dp = uint16_t(next()) & 0xFF00; break;
    case 2: s.dp = uint16_t(next()); break;
    default: s.dp = 0xFF00 | uint16_t(next() & 0xFF); break;
  }
  s.db = uint8_t(next());
  uint32_t f = next();
  s.c = f & 1;
  s.z = f & 2;
  s.v = f & 4;
  s.n = f & 8;
  s.i = f & 16;
  s.d = (f & 0x60) == 0x60;  // decimal a quarter of the time
  // Machine forces both widths to 8 bits when e is set, so in another mode the run would not start
  // in the mode asked for.
  s.e = mode == 3 && (f & 0x80);
  s.memKey = uint8_t(next());
  return s;
}

void harnessPages(const std::vector<rcgen::Page>& pages, uint32_t seed, int states, int sweeps, HStats& stats) {
  HMemory mem(seed);
  rcgen::AsmImage img;
  img.seed = seed;
  for (const rcgen::Page& p : pages) {
    std::vector<rcgen::Diag> diags;
    std::vector<rcgen::Page> one{p};
    // Each page is assembled by itself, so one that fails costs one failure and the rest still
    // run.
    if (!rcgen::assemble(one, img, diags)) {
      stats.failures++;
      stats.messages.push_back(p.path + ": does not assemble");
      continue;
    }
    mem.loadPage(p, img.rom);
    stats.pages++;
    // Seeded from the page base, so a page draws the same states whichever other pages are in the
    // list.
    uint32_t rng = seed * 2654435761u + p.base();
    for (const rcgen::Insn& in : p.insns) {
      for (int m = 0; m < 4; m++) {
        // One bit per mode: a mask of binary 1001 means bodies in m0 and m3.
        if (!(in.modes >> m & 1)) continue;
        stats.bodies++;
        if ((in.keyless >> m & 1) || in.unknown) {
          // No case of its own: entered at its address the page declines; the
          // body runs (and is proven) from the body before it. A `???` entry
          // has no code at all: the page declines and the interpreter runs it.
          uint32_t krng = rng;
          // Draws from a copy of rng, so this probe does not shift the states of the bodies that
          // follow.
          HResult r = harnessRun(mem, p.bank, in.addr, m, harnessRandomState(krng, m), HInject{});
          stats.cases++;
          if (r.ran || !r.log.empty()) {
            stats.failures++;
            stats.messages.push_back(p.path + ":" + std::to_string(in.line) + ": $" + rcgen::hex(in.addr, 4) + " m" +
                                     std::to_string(m) + (in.unknown ? " is not determinable" : " has no case") +
                                     " but the page ran it");
          }
          continue;
        }
        for (int s = 0; s < states; s++) {
          HState st = harnessRandomState(rng, m);
          HInject plain;
          HResult r = harnessRun(mem, p.bank, in.addr, m, st, plain);
          stats.cases++;
          stats.events += r.events;
          auto fail = [&](const HResult& res, const std::string& what) {
            stats.failures++;
            // Every failure is counted, but once eight messages are stored this adds no more text.
            if (stats.messages.size() < 8)
              stats.messages.push_back(p.path + ":" + std::to_string(in.line) + ": $" + rcgen::hex(in.addr, 4) +
                                       " m" + std::to_string(m) + " " + in.text + " " + what + " from " +
                                       harnessFormat(st, m) + "\n  " + res.mismatch);
          };
          if (!r.ran) {
            fail(r, "declined");
            continue;
          }
          if (!r.mismatch.empty()) {
            fail(r, "plain run");
            continue;
          }
          if (s >= sweeps) continue;
          // Every bus access of the run, four ways: the poll position and the
          // exit test must agree with the interpreter wherever the request
          // or the flip lands.
          // Runs that loop end at the cap; their first accesses are enough.
          size_t sweep = std::min<size_t>(r.events, 160);
          for (size_t j = 0; j < sweep; j++) {
            for (int kind = 0; kind < 4; kind++) {
              HInject inj;
              // Lies beyond the last swept index, 159, so the cap flip cannot land on the vblank
              // flip and cancel it.
              inj.capAt = 400;
              if (kind == 0) inj.irqAt = int64_t(j);
              if (kind == 1) inj.nmiAt = int64_t(j);
              if (kind == 2) inj.vblankAt = int64_t(j);
              if (kind == 3) inj.frameAt = int64_t(j);
              HResult q = harnessRun(mem, p.bank, in.addr, m, st, inj);
              stats.cases++;
              stats.events += q.events;
              // A decline is a failure here even with an empty mismatch, because the plain run
              // from this state was accepted.
              if (!q.mismatch.empty() || !q.ran) {
                static const char* names[] = {"IRQ", "NMI", "vblank flip", "frame flip"};
                fail(q, std::string(names[kind]) + " at access " + std::to_string(j));
                // Leaves only the loop over kinds; the next access position is still tried.
                break;
              }
            }
          }
        }
      }
    }
  }
}

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the test
// parameter.
void PrintTo(const HPageGroup& g, std::ostream* os) { *os << g.name; }

std::vector<HPageGroup> harnessGroups(const std::string& dir, size_t perGroup) {
  // From the file names alone: every test process registers the groups, so
  // this must stay cheap at full scale. Misnamed files fail the build and the
  // tests that load the listings.
  namespace fs = std::filesystem;
  std::vector<uint32_t> bases;
  std::error_code ec;
  // With an error code, a directory that cannot be opened gives an empty range instead of an
  // exception, and so no groups.
  for (const auto& bank : fs::directory_iterator(dir, ec)) {
    if (!bank.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(bank.path(), ec)) {
      if (f.path().extension() != ".s") continue;
      char* e1 = nullptr;
      char* e2 = nullptr;
      std::string b = bank.path().filename().string(), pg = f.path().stem().string();
      unsigned long bv = strtoul(b.c_str(), &e1, 16), pv = strtoul(pg.c_str(), &e2, 16);
      // The end pointers must reach the terminator, so the whole name is hexadecimal: "c1/9000.s"
      // gives $C19000, and other names are skipped.
      if (b.size() == 2 && pg.size() == 4 && *e1 == 0 && *e2 == 0) bases.push_back(uint32_t(bv << 16 | pv));
    }
  }
  // Directory order is unspecified. Sorting keeps the groups the same in every process and puts
  // the pages of a bank side by side.
  std::sort(bases.begin(), bases.end());
  std::vector<HPageGroup> groups;
  for (uint32_t base : bases) {
    // A group ends when it is full or the bank changes. With perGroup 2, the bases c19000, c19400,
    // c19800 and c20000 form groups of two, one and one.
    if (groups.empty() || groups.back().bases.size() >= perGroup || (groups.back().bases[0] >> 16) != (base >> 16))
      groups.push_back({"", {}});
    groups.back().bases.push_back(base);
  }
  for (auto& g : groups)
    g.name = rcgen::hex(g.bases.front() >> 16, 2) + "_" + rcgen::hex(g.bases.front() & 0xFFFF, 4) + "_" +
             rcgen::hex(g.bases.back() & 0xFFFF, 4);
  return groups;
}

bool harnessLoadGroup(const std::string& dir, const HPageGroup& group, std::vector<rcgen::Page>& pages,
                      std::vector<rcgen::Diag>& diags) {
  bool ok = true;
  for (uint32_t base : group.bases) {
    rcgen::Page p;
    // The parse stands left of `&& ok`, so later files are still parsed after a failure and their
    // diagnostics collected.
    ok = rcgen::parseListing(dir + "/" + rcgen::hex(base >> 16, 2) + "/" + rcgen::hex(base & 0xFFFF, 4) + ".s", p,
                             diags) && ok;
    // Appended even when the parse failed, so the result must be checked before the pages are
    // used.
    pages.push_back(std::move(p));
  }
  return ok;
}
